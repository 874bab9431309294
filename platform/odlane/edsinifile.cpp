#include "edsinifile.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace {

// Sections up to this many keys are searched key by key: a hash per section would cost more
// memory than the whole section holds, and a large file has tens of thousands of sections.
constexpr qsizetype indexedFrom = 12;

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
    constexpr qsizetype onStack = 64;
    if (text.size() <= onStack && isAscii(text)) {
        QChar lower[onStack];
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            lower[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        }
        return use(QString::fromRawData(lower, text.size()));
    }
    return use(text.toString().toLower());
}

// One copy of each key name and short value: a large file repeats the same few dozen of them
// in every section.
class TextPool
{
public:
    QString text(QStringView view)
    {
        if (view.size() > 32)
            return view.toString();
        const auto found = pool.constFind(QString::fromRawData(view.data(), view.size()));
        if (found != pool.cend())
            return *found;
        const QString copy = view.toString();
        pool.insert(copy);
        return copy;
    }

private:
    QSet<QString> pool;
};

} // namespace

bool EdsIniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        sections.clear();
        sectionIndex.clear();
        error = file.errorString();
        return false;
    }
    return parse(file.readAll());
}

QString EdsIniFile::decode(const QByteArray &data)
{
    // The byte-order mark goes whatever the rest is: a file that marks itself UTF-8 and then
    // holds Latin-1 bytes would otherwise start with its three bytes as text.
    const QByteArrayView bytes = QByteArrayView(data).startsWith("\xEF\xBB\xBF") ? QByteArrayView(data).sliced(3)
                                                                                    : QByteArrayView(data);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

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
    const QString lowerKey = key.toString().toLower();
    const QString lowerSection = section.toString().toLower();
    if (numberKeys.contains(lowerKey) || lowerKey.startsWith(QLatin1String("baudrate_"))
        || lowerSection == QLatin1String("dummyusage"))
        return true;
    if (lowerSection == QLatin1String("comments"))
        return lowerKey == QLatin1String("lines");
    // The entries of the object lists are indices.
    return lowerSection.endsWith(QLatin1String("objects"));
}

QString EdsIniFile::unifyLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QList<QStringView> EdsIniFile::lines(QStringView text)
{
    QList<QStringView> result;
    const QChar *data = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        result.append(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    result.append(text.sliced(start));
    return result;
}

qsizetype EdsIniFile::entryAt(const Section &section, QStringView key)
{
    return withLowerCase(key, [&section](const QString &lower) -> qsizetype {
        if (!section.index.isEmpty())
            return section.index.value(lower, -1);
        for (qsizetype i = 0; i < section.entries.size(); ++i) {
            if (section.entries.at(i).lower == lower)
                return i;
        }
        return -1;
    });
}

const EdsIniFile::Entry *EdsIniFile::findEntry(const Section &section, QStringView key)
{
    const qsizetype at = entryAt(section, key);
    return at < 0 ? nullptr : &section.entries.at(at);
}

bool EdsIniFile::parse(const QByteArray &data)
{
    sections.clear();
    sectionIndex.clear();
    error.clear();
    notes.clear();

    TextPool pool;
    int current = -1;
    const QString text = decode(data);
    int lineNumber = 0;
    for (const QStringView rawLine : lines(text)) {
        ++lineNumber;
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                close = line.size();
            const QString name = line.sliced(1, close - 1).trimmed().toString();
            const int known = withLowerCase(name, [this](const QString &lower) {
                return sectionIndex.value(lower, -1);
            });
            if (known < 0) {
                current = int(sections.size());
                sectionIndex.insert(name.toLower(), current);
                sections.append(Section{name, {}, {}, lineNumber});
            } else {
                current = known;
                notes << QStringLiteral("line %1: section [%2] repeats line %3; its keys were joined to it.")
                             .arg(lineNumber)
                             .arg(name)
                             .arg(sections.at(current).line);
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (current < 0 || equals <= 0) {
            notes << (current >= 0 ? QStringLiteral("line %1: neither a section, a key nor a comment; skipped.")
                                   : QStringLiteral("line %1: stands before the first section; skipped."))
                         .arg(lineNumber);
            continue;
        }
        Section &section = sections[current];
        const QStringView key = line.first(equals).trimmed();
        QStringView value = line.sliced(equals + 1).trimmed();
        // A comment after a number or keyword ("PDOMapping=1 ; mappable") is no part of it.
        if (const qsizetype comment = value.indexOf(QLatin1Char(';'));
            comment >= 0 && holdsNumber(sections.at(current).name, key))
            value = value.first(comment).trimmed();
        const qsizetype seen = entryAt(section, key);
        if (seen >= 0) {
            Entry &entry = section.entries[seen];
            if (entry.value == value) {
                notes << QStringLiteral("line %1: repeats line %2 and was read once.").arg(lineNumber).arg(entry.line);
                continue;
            }
            notes << QStringLiteral("line %1: %2 was given before, on line %3, with another value; the value "
                                    "of line %1 was taken.")
                         .arg(lineNumber)
                         .arg(key.toString())
                         .arg(entry.line);
            entry.value = pool.text(value);
            entry.line = lineNumber;
            continue;
        }
        const QString name = pool.text(key);
        const QString lower = withLowerCase(key, [&pool](const QString &text) { return pool.text(text); });
        section.entries.append(Entry{name, lower, pool.text(value), lineNumber});
        if (section.entries.size() == indexedFrom) {
            for (qsizetype i = 0; i < section.entries.size(); ++i)
                section.index.insert(section.entries.at(i).lower, i);
        } else if (section.entries.size() > indexedFrom) {
            section.index.insert(lower, section.entries.size() - 1);
        }
    }

    if (sections.isEmpty()) {
        error = QStringLiteral("The file holds no section.");
        return false;
    }
    return true;
}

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
    return entry ? entry->value : fallback;
}

QStringList EdsIniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section)) {
        names.reserve(s->entries.size());
        for (const Entry &entry : s->entries)
            names.append(entry.key);
    }
    return names;
}
