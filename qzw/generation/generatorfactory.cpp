/*
 * Keeps one process-wide table of generator slots and one C++ output function; the static calls of
 * GeneratorFactory look these up and forward to them. The table fills itself on first use:
 * filledRegistry() calls restoreBuiltins() when nothing has filled it yet. A create() or
 * setEntry() before setBuiltins() therefore works on a filled table, whose entries are empty while
 * no built-in source is set. setBuiltins() records the source and refills at once.
 * restoreBuiltins() undoes every setEntry() and setCppOutput().
 */
#include "generatorfactory.h"

namespace {

struct Registry
{
    // Set by restoreBuiltins(); keeps the lazy fill from overwriting entries that setEntry() put
    // in later.
    bool filled = false;
    GeneratorFactory::Entry entries[GeneratorFactory::KindCount];
    GeneratorFactory::CppOutputFunction cppOutput;
    GeneratorFactory::BuiltinEntries builtinEntries = nullptr;
    GeneratorFactory::CppOutputFunction builtinCppOutput;
};

// Used from the driver's thread only.
Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

static Registry &filledRegistry()
{
    Registry &r = registry();
    if (!r.filled)
        GeneratorFactory::restoreBuiltins();
    return r;
}

AbstractGenerator *GeneratorFactory::create(Kind kind, const GeneratorSetup &setup)
{
    // An out-of-range kind, KindCount included, answers nullptr, as an empty slot does.
    if (kind < 0 || kind >= KindCount)
        return nullptr;
    // An Entry without a create function stands for a slot that has no generator.
    const Entry &entry = filledRegistry().entries[kind];
    return entry.create ? entry.create(setup) : nullptr;
}

bool GeneratorFactory::hasVirtualObjects(Kind kind, AbstractGenerator *generator)
{
    if (kind < 0 || kind >= KindCount || !generator)
        return false;
    const Entry &entry = filledRegistry().entries[kind];
    return entry.hasVirtualObjects ? entry.hasVirtualObjects(generator) : false;
}

QByteArray GeneratorFactory::userSection(Kind kind, AbstractGenerator *generator)
{
    if (kind < 0 || kind >= KindCount || !generator)
        return QByteArray();
    const Entry &entry = filledRegistry().entries[kind];
    return entry.userSection ? entry.userSection(generator) : QByteArray();
}

bool GeneratorFactory::generateCppOutput(const QString &outputDir, const QStringList &writtenFiles,
                                         QString *errorText)
{
    // An empty function means no C++ output. errorText is optional, so the reason is only stored
    // when the caller passes a place for it.
    const auto &function = filledRegistry().cppOutput;
    if (!function) {
        if (errorText)
            *errorText = QStringLiteral("The C++ output is not available.");
        return false;
    }
    return function(outputDir, writtenFiles, errorText);
}

void GeneratorFactory::setEntry(Kind kind, const Entry &entry)
{
    if (kind < 0 || kind >= KindCount)
        return;
    filledRegistry().entries[kind] = entry;
}

void GeneratorFactory::setCppOutput(const CppOutputFunction &function)
{
    filledRegistry().cppOutput = function;
}

void GeneratorFactory::setBuiltins(BuiltinEntries entries, const CppOutputFunction &cppOutput)
{
    Registry &r = registry();
    r.builtinEntries = entries;
    r.builtinCppOutput = cppOutput;
    // Refills every slot at once, so entries set earlier with setEntry() are replaced.
    restoreBuiltins();
}

void GeneratorFactory::restoreBuiltins()
{
    Registry &r = registry();
    for (int kind = 0; kind < KindCount; ++kind)
        r.entries[kind] = r.builtinEntries ? r.builtinEntries(static_cast<Kind>(kind)) : Entry();
    r.cppOutput = r.builtinCppOutput;
    r.filled = true;
}
