/*
 * Reads an EDS or DCF file, an INI text, into one decoded string, `content`, that every entry
 * refers to by offsets of its key and value. Each section's entries form a chain in `entries`
 * through their `next` indices. Sections are found through a hash of lower-case names, and keys by
 * a case-blind scan, or through a per-section hash once a section reaches `indexedFrom` keys.
 * `parse` fills all of this and records repeated sections, repeated keys and skipped lines in
 * `notes`. The lookups read it afterwards, and each views or pointer they return stays valid only
 * until the next `parse`, `load` or `clear`.
 */
#include "edsinifile.h"

#include <algorithm>

#include "eightbittext.h"

#include <QFile>
#include <QSet>

namespace {

// Sections up to this many keys are searched key by key: a hash per section would cost more
// memory than the whole section holds, and a large file has tens of thousands of sections.
constexpr qsizetype indexedFrom = 12;

// Gives true for an empty text; any code unit from 0x80 up makes it false.
bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Calls use with the text as toLower() gives it; an ASCII text (every name of a real file)
// without making a copy of it.
template<typename Use>
auto withLowerCase(QStringView text, Use &&use)
{
    // An ASCII text of up to 64 characters is lowered into a stack buffer and passed through
    // `fromRawData`, so the string `use` gets lives only during the call; `use` must copy anything
    // it keeps.
    constexpr qsizetype onStack = 64;
    if (text.size() <= onStack && isAscii(text)) {
        QChar lower[onStack];
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // Adding 32 turns 'A'..'Z' into 'a'..'z', the same result `toLower` gives for ASCII.
            lower[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        }
        return use(QString::fromRawData(lower, text.size()));
    }
    return use(text.toString().toLower());
}

// Whether two ASCII texts of the same length are equal without regard to case.
bool sameAsciiText(const QChar *a, const QChar *b, qsizetype size)
{
    // Only 'A'..'Z' are folded, so "PdoMapping" and "PDOMAPPING" compare equal, while non-ASCII
    // characters must match exactly.
    for (qsizetype i = 0; i < size; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= u'A' && x <= u'Z')
            x += 32;
        if (y >= u'A' && y <= u'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// A file that cannot be opened still drops the previous content; otherwise `parse` does the
// clearing.
bool EdsIniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        error = file.errorString();
        return false;
    }
    return parse(file.readAll());
}

// Decides whether a ';' in the value of this key starts a trailing comment; texts such as names
// keep their ';'.
bool EdsIniFile::holdsNumber(QStringView section, QStringView key)
{
    // Keys whose values are numbers or keywords; names, texts, default and parameter values
    // may hold a ';' of their own.
    static const QSet<QString> numberKeys = {
        QStringLiteral("objecttype"), QStringLiteral("datatype"), QStringLiteral("accesstype"),
        QStringLiteral("pdomapping"), QStringLiteral("objflags"), QStringLiteral("subnumber"),
        QStringLiteral("compactsubobj"), QStringLiteral("lowlimit"), QStringLiteral("highlimit"),
        QStringLiteral("nrofentries"), QStringLiteral("supportedobjects"), QStringLiteral("nrofrxpdo"),
        QStringLiteral("nroftxpdo"), QStringLiteral("granularity"), QStringLiteral("lss_supported"),
        QStringLiteral("simplebootupmaster"), QStringLiteral("simplebootupslave"),
        QStringLiteral("dynamicchannelssupported"), QStringLiteral("groupmessaging"),
        QStringLiteral("compactpdo"), QStringLiteral("vendornumber"), QStringLiteral("productnumber"),
        QStringLiteral("revisionnumber"), QStringLiteral("fileversion"), QStringLiteral("filerevision"),
        QStringLiteral("edsversion")};
    return withLowerCase(key, [section](const QString &lowerKey) {
        return withLowerCase(section, [&lowerKey](const QString &lowerSection) {
            if (numberKeys.contains(lowerKey) || lowerKey.startsWith(QLatin1String("baudrate_"))
                || lowerSection == QLatin1String("dummyusage"))
                return true;
            // In the comments section only the line count is a number; the numbered comment lines
            // are free text.
            if (lowerSection == QLatin1String("comments"))
                return lowerKey == QLatin1String("lines");
            // The entries of the object lists are indices.
            return lowerSection.endsWith(QLatin1String("objects"));
        });
    });
}

// "\r\n" is replaced first so that it becomes one '\n' and not two; a lone '\r' is replaced
// afterwards.
QString EdsIniFile::unifyLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Makes a real copy, because `withLowerCase` may hand over a view of a stack buffer that is gone
// once it returns.
QString EdsIniFile::lowerKeyOf(const Entry &entry) const
{
    return withLowerCase(keyOf(entry), [](const QString &lower) { return QString(lower.constData(), lower.size()); });
}

qsizetype EdsIniFile::entryAt(const Section &section, QStringView key) const
{
    // The index is filled only from `indexedFrom` keys on and is keyed by lower-case names;
    // smaller sections are scanned along their chain.
    if (!section.index.isEmpty())
        return withLowerCase(key, [&section](const QString &lower) { return section.index.value(lower, -1); });
    // Both ASCII (the names of every real file): equal without regard to case at equal length;
    // otherwise as their toLower() texts compare.
    if (isAscii(key)) {
        for (qsizetype i = section.first; i >= 0; i = entries.at(i).next) {
            const Entry &entry = entries.at(i);
            // `asciiKey` was set while parsing, so only keys with non-ASCII characters pay for a
            // `toLower` copy.
            if (entry.asciiKey) {
                // ASCII case folding keeps the length, so a size mismatch rules an entry out
                // before any character is compared.
                if (entry.keySize == key.size() && sameAsciiText(content.constData() + entry.keyAt, key.data(), key.size()))
                    return i;
            } else if (lowerKeyOf(entry) == key.toString().toLower()) {
                return i;
            }
        }
        return -1;
    }
    const QString lower = key.toString().toLower();
    for (qsizetype i = section.first; i >= 0; i = entries.at(i).next) {
        if (lowerKeyOf(entries.at(i)) == lower)
            return i;
    }
    return -1;
}

const EdsIniFile::Entry *EdsIniFile::findEntry(const Section &section, QStringView key) const
{
    // The pointer refers into `entries` and is valid only until `entries` changes.
    const qsizetype at = entryAt(section, key);
    return at < 0 ? nullptr : &entries.at(at);
}

// `error` and `notes` are kept here; `parse` clears them itself, and `load` sets `error` after
// clearing.
void EdsIniFile::clear()
{
    content.clear();
    entries.clear();
    sections.clear();
    sectionIndex.clear();
}

bool EdsIniFile::parse(const QByteArray &data)
{
    clear();
    error.clear();
    notes.clear();

    // A text in a wide encoding is refused before decoding, leaving the object empty with the
    // reason in `error`.
    if (const QString note = EightBitText::wideTextNote(data); !note.isEmpty()) {
        error = QStringLiteral("The file is %1; EDS and DCF files are read as UTF-8 or Windows-1252 text: save it "
                               "in UTF-8.")
                    .arg(note);
        return false;
    }
    // `readAs` receives the 8-bit encoding that `decode` chose.
    content = EightBitText::decode(data, &readAs);
    const QStringView text = content;
    // Room for the sections at once: a large file has tens of thousands, and growing the list
    // and the index step by step moves and rehashes them again and again. A line of its own
    // that starts with '[' may be a section; no real section is shorter than 32 characters,
    // which bounds what a file of nothing but headers can make us reserve.
    qsizetype headers = text.startsWith(QLatin1Char('[')) ? 1 : 0;
    for (qsizetype at = text.indexOf(QLatin1Char('['), 1); at > 0; at = text.indexOf(QLatin1Char('['), at + 1)) {
        const char16_t before = text[at - 1].unicode();
        if (before == u'\n' || before == u'\r')
            ++headers;
    }
    // The count is capped at one section per 32 characters: a 100-character text with 10 such
    // lines reserves room for 3.
    headers = qMin(headers, text.size() / 32);
    sections.reserve(headers);
    sectionIndex.reserve(headers);
    // Stays -1 until the first header, so key lines before it are noted and skipped.
    int current = -1;
    int lineNumber = 0;
    forEachLine(text, [&](QStringView rawLine) {
        ++lineNumber;
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            return;
        if (line.startsWith(QLatin1Char('['))) {
            // A header without ']' takes the rest of the line as its name: "[1000" names section
            // "1000".
            qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                close = line.size();
            const QString name = line.sliced(1, close - 1).trimmed().toString();
            // Section names match without regard to case, so a repeated header reopens the earlier
            // section and its keys join those already read.
            const int known = withLowerCase(name, [this](const QString &lower) {
                return sectionIndex.value(lower, -1);
            });
            if (known < 0) {
                current = int(sections.size());
                // The name is lowered again with `toLower` because the text `withLowerCase` passed
                // to the lambda may not outlive the call.
                sectionIndex.insert(name.toLower(), current);
                Section section;
                section.name = name;
                section.line = lineNumber;
                sections.append(std::move(section));
            } else {
                current = known;
                notes << QStringLiteral("line %1: section [%2] repeats line %3; its keys were joined to it.")
                             .arg(lineNumber)
                             .arg(name)
                             .arg(sections.at(current).line);
            }
            return;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line with no '=', or one starting with '=' (an empty key), is no key line.
        if (current < 0 || equals <= 0) {
            notes << (current >= 0 ? QStringLiteral("line %1: neither a section, a key nor a comment; skipped.")
                                   : QStringLiteral("line %1: stands before the first section; skipped."))
                         .arg(lineNumber);
            return;
        }
        Section &section = sections[current];
        const QStringView key = line.first(equals).trimmed();
        QStringView value = line.sliced(equals + 1).trimmed();
        // A comment after a number or keyword ("PDOMapping=1 ; mappable") is no part of it.
        if (const qsizetype comment = value.indexOf(QLatin1Char(';'));
            comment >= 0 && holdsNumber(section.name, key))
            value = value.first(comment).trimmed();
        const qsizetype seen = entryAt(section, key);
        if (seen >= 0) {
            Entry &entry = entries[seen];
            // An identical repeat is only noted. A differing one replaces the value and its line,
            // and keeps the key and its place in the chain.
            if (valueOf(entry) == value) {
                notes << QStringLiteral("line %1: repeats line %2 and was read once.").arg(lineNumber).arg(entry.line);
                return;
            }
            notes << QStringLiteral("line %1: %2 was given before, on line %3, with another value; the value "
                                    "of line %1 was taken.")
                         .arg(lineNumber)
                         .arg(key.toString())
                         .arg(entry.line);
            // Offsets are taken from `text.data()`, which is `content`'s data, so they stay right
            // however the views are copied.
            entry.valueAt = value.data() - text.data();
            entry.valueSize = value.size();
            entry.line = lineNumber;
            return;
        }
        Entry entry;
        entry.keyAt = key.data() - text.data();
        entry.keySize = key.size();
        entry.valueAt = value.data() - text.data();
        entry.valueSize = value.size();
        entry.line = lineNumber;
        entry.asciiKey = isAscii(key);
        const qsizetype at = entries.size();
        entries.append(entry);
        // New entries go to the end of the chain: the first one sets `first`, and every later one
        // is linked from the previous `last`.
        if (section.last >= 0)
            entries[section.last].next = at;
        else
            section.first = at;
        section.last = at;
        ++section.size;
        // At exactly `indexedFrom` keys, the whole chain is hashed at once; each later key is
        // added as it arrives.
        if (section.size == indexedFrom) {
            for (qsizetype i = section.first; i >= 0; i = entries.at(i).next)
                section.index.insert(lowerKeyOf(entries.at(i)), i);
        } else if (section.size > indexedFrom) {
            section.index.insert(lowerKeyOf(entry), at);
        }
    });

    // A text that parses but holds no section still fails, with the reason in `error`.
    if (sections.isEmpty()) {
        error = QStringLiteral("The file holds no section.");
        return false;
    }
    return true;
}

// Line numbers count from 1, so 0 means the section does not exist.
int EdsIniFile::sectionLine(const QString &section) const
{
    const Section *s = findSection(section);
    return s ? s->line : 0;
}

int EdsIniFile::keyLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    const Entry *entry = s ? findEntry(*s, key) : nullptr;
    return entry ? entry->line : 0;
}

// Index of the section in file order, or -1 when the file has no section of that name.
int EdsIniFile::section(const QString &name) const
{
    return withLowerCase(name, [this](const QString &lower) { return sectionIndex.value(lower, -1); });
}

const EdsIniFile::Section *EdsIniFile::findSection(const QString &section) const
{
    const int at = this->section(section);
    return at < 0 ? nullptr : &sections.at(at);
}

QStringList EdsIniFile::sectionNames() const
{
    QStringList names;
    names.reserve(sections.size());
    for (const Section &s : sections)
        names.append(s.name);
    return names;
}

bool EdsIniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool EdsIniFile::contains(const QString &section, const QString &key) const
{
    return contains(this->section(section), key);
}

bool EdsIniFile::contains(int section, const QString &key) const
{
    // The range check also covers the -1 that `section` returns for an unknown name.
    return section >= 0 && section < sections.size() && findEntry(sections.at(section), key);
}

QString EdsIniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return value(this->section(section), key, fallback);
}

QString EdsIniFile::value(int section, const QString &key, const QString &fallback) const
{
    if (section < 0 || section >= sections.size())
        return fallback;
    const Entry *entry = findEntry(sections.at(section), key);
    return entry ? valueOf(*entry).toString() : fallback;
}

// Unlike `value`, this returns a view into `content`, valid only until the next `parse`, `load` or
// `clear`.
QStringView EdsIniFile::valueView(int section, QStringView key) const
{
    if (section < 0 || section >= sections.size())
        return QStringView();
    const Entry *entry = findEntry(sections.at(section), key);
    return entry ? valueOf(*entry) : QStringView();
}

// Keys come in order of first appearance and keep the case they were written in.
QStringList EdsIniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section)) {
        names.reserve(s->size);
        for (qsizetype i = s->first; i >= 0; i = entries.at(i).next)
            names.append(keyOf(entries.at(i)).toString());
    }
    return names;
}
