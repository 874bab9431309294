#include "databasetextconverter.h"

#include "atomicfile.h"
#include "eightbittext.h"
#include "helper.h"
#include "objectdatabase.h"
#include "projectfilereader.h"
#include "projectschema.h"
#include "valueranges.h"
#include "workingcopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QDataStream>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <memory_resource>

namespace {

const QString nodesTable = QStringLiteral("Nodes");
const QString stringsTable = QStringLiteral("Strings");
const QString directionColumn = QStringLiteral("direction");
const QString metadataColumn = QStringLiteral("metadata");

// The white space of trim() and of the stored normal form: space, tab, LF, VT, FF and CR.
constexpr bool isBlankChar(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

const QStringList settingsTables = {
    QStringLiteral("DescriptionSettings"), QStringLiteral("EnergyBusSettings"),
    QStringLiteral("GeneralSettings"),     QStringLiteral("J1939Settings"),
    QStringLiteral("MiscSettings"),
};
// Global tables without a key of their own: written row by row, numbered.
const QStringList rowTables = {
    QStringLiteral("Connections"),  QStringLiteral("Groups"),  QStringLiteral("LockedMappings"),
    QStringLiteral("LockedPDOs"),   QStringLiteral("SignalGroups"), QStringLiteral("Signals"),
    QStringLiteral("VirtualNodes"),
};

// A table of the schema: one of the fixed names, followed by the line for per-line tables.
struct TableName
{
    QString kind;   // empty: not a table of the schema
    int line = -1;  // -1 for global tables

    QString name() const { return line < 0 ? kind : kind + QString::number(line); }
};

TableName classify(const QString &name)
{
    int line = -1;
    const ProjectSchema::Table *table = ProjectSchema::tableOf(name, &line);
    if (!table)
        return {};
    return {QLatin1String(table->name), line};
}

// The key columns of the four tables whose rows are identified by a number, an optional
// inner number and the direction.
struct DirectedKeys
{
    QString outer;
    QString inner;
};

DirectedKeys directedKeys(const QString &kind)
{
    if (kind == QLatin1String("PGNs"))
        return {QStringLiteral("number"), QString()};
    if (kind == QLatin1String("SPNs"))
        return {QStringLiteral("pgnnumber"), QStringLiteral("spnnumber")};
    if (kind == QLatin1String("CANIDs"))
        return {QStringLiteral("id"), QString()};
    if (kind == QLatin1String("DataElements"))
        return {QStringLiteral("canid"), QStringLiteral("number")};
    return {};
}

// Columns holding ids of the string table, as the schema says.
bool isStringIdColumn(const QString &kind, const QString &column)
{
    const ProjectSchema::Table *table = ProjectSchema::table(kind);
    return table && table->isStringId(column);
}

QString quoted(const QString &column)
{
    return ProjectSchema::quoteIdentifier(column);
}

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// A decimal group name as the writer makes it (no sign, no leading zeros).
bool parseDecimal(const QString &text, quint64 max, quint64 &value)
{
    static const QRegularExpression decimal(QStringLiteral("^(0|[1-9][0-9]*)$"));
    if (!decimal.match(text).hasMatch())
        return false;
    bool ok = false;
    value = Helper::toUInt64(text, &ok);
    return ok && value <= max;
}

// Index groups are written as "0x" hexadecimal; decimal is accepted as well.
bool parseIndex(const QString &text, quint64 max, quint64 &value)
{
    static const QRegularExpression index(QStringLiteral("^(0[xX][0-9a-fA-F]+|0|[1-9][0-9]*)$"));
    if (!index.match(text).hasMatch())
        return false;
    bool ok = false;
    value = Helper::toUInt64(text, &ok);
    return ok && value <= max;
}

// The largest number a key column named by a group takes, from its range.
quint64 keyMaximum(const QString &table, const char *column)
{
    const ColumnRange *range = ValueRanges::storedColumn(table, QLatin1String(column));
    return range ? range->maximum : 0xFFFFFFFFu;
}

// A key or section as QSettings decodes it: "\" separates groups, "%XX" and "%UXXXX" are
// escaped characters.
QString decodeIniKey(QByteArrayView raw)
{
    const QString text = QString::fromUtf8(raw);
    QString key;
    key.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            key += QLatin1Char('/');
        } else if (c == QLatin1Char('%')) {
            bool ok = false;
            if (text.mid(i + 1, 1) == QLatin1String("U")) {
                const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok && text.mid(i + 2, 4).size() == 4) {
                    key += QChar(char16_t(code));
                    i += 5;
                    continue;
                }
            }
            const uint code = text.mid(i + 1, 2).toUInt(&ok, 16);
            if (ok && text.mid(i + 1, 2).size() == 2) {
                key += QChar(char16_t(code));
                i += 2;
            } else {
                key += c;
            }
        } else {
            key += c;
        }
    }
    return key;
}

// Keeps beginGroup/endGroup balanced on every way out.
template<typename Groups>
class Scope
{
public:
    Scope(Groups *groups, const QString &group) : groups(groups) { groups->beginGroup(group); }
    ~Scope() { groups->endGroup(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    Groups *groups;
};

} // namespace

DatabaseTextConverter::DatabaseTextConverter(QObject *parent) : QObject(parent)
{
}

void DatabaseTextConverter::setObjectDataBase(ObjectDataBase *database)
{
    objectDataBase = database;
}

void DatabaseTextConverter::setOutputFile(const QString &path)
{
    outputPath = path;
}

void DatabaseTextConverter::setInputFile(const QString &path)
{
    inputPath = path;
}

bool DatabaseTextConverter::fail(const QString &message)
{
    if (error.isEmpty())
        error = location() + message;
    qCDebug(lcDatabase) << Q_FUNC_INFO << message;
    return false;
}

void DatabaseTextConverter::progressTo(int percent)
{
    if (percent == lastPercent || !objectDataBase)
        return;
    lastPercent = percent;
    Q_EMIT objectDataBase->fileProgress(percent);
}

void DatabaseTextConverter::warn(const QString &message)
{
    warningList.append(message);
    qCDebug(lcDatabase) << Q_FUNC_INFO << message;
}

bool DatabaseTextConverter::run(SqlRows &query, const QString &sql, const QVariantList &values)
{
    if (objectDataBase->execBound(query, sql, values))
        return true;
    return fail(QStringLiteral("Statement failed: %1: %2").arg(sql, query.lastError().text()));
}

QList<DatabaseTextConverter::ColumnInfo> DatabaseTextConverter::columnInfo(const QString &table)
{
    // The schema's columns, not the working copy's: no name from a file reaches a statement.
    QList<ColumnInfo> columns;
    if (const ProjectSchema::Table *known = ProjectSchema::tableOf(table, nullptr)) {
        for (const ProjectSchema::Column &column : known->columns)
            columns.append({QLatin1String(column.name), ProjectSchema::baseType(column), column.stringId,
                            ValueRanges::storedColumn(table, QLatin1String(column.name))});
    }
    return columns;
}

bool DatabaseTextConverter::findColumn(const QString &table, const QString &key, ColumnInfo &column)
{
    // Asked once per value of the file: each key of a table is looked up once.
    QHash<QString, ColumnInfo> &columns = foundColumns[table];
    const auto cached = columns.constFind(key);
    if (cached != columns.cend()) {
        column = cached.value();
        return true;
    }
    const ProjectSchema::Table *known = ProjectSchema::tableOf(table, nullptr);
    const ProjectSchema::Column *found = known ? known->column(key) : nullptr;
    if (!found || !objectDataBase->isColumnOf(table, key))
        return false;
    column = {QLatin1String(found->name), ProjectSchema::baseType(*found), found->stringId,
              ValueRanges::storedColumn(table, QLatin1String(found->name))};
    columns.insert(key, column);
    return true;
}


bool DatabaseTextConverter::startRun(const QString &path)
{
    error.clear();
    warningList.clear();
    foundColumns.clear();
    keyColumnsTable.clear();
    keyColumnOf.clear();
    keyColumns.clear();
    metadataName.clear();
    lastPercent = -1;
    tree.reset();
    currentKey.clear();
    if (!objectDataBase)
        return fail(tr("No project database given."));
    if (path.isEmpty())
        return fail(tr("No text file given."));
    return true;
}

// Earlier versions wrote through a settings file in such folders; killed runs left them.
void DatabaseTextConverter::sweepLeftovers()
{
    WorkingCopies::sweep(QDir::tempPath(), QStringLiteral("qzwtext-*"));
}


// The INI text QSettings would write for the same keys and values: one section per first key
// part in the order of their names, the keys of a section in the order of their names, keys
// with "\\" for "/" and "%XX" escapes, values with C escapes, quoted when they hold ';', ','
// or '=' or begin or end with a blank. Kept as text, so a save needs no settings file of its own.
class DatabaseTextConverter::IniWriter
{
public:
    void beginGroup(const QString &group)
    {
        // The groups joined by '/', kept as one text: a row's group costs no join.
        depths.append(prefix.size());
        if (depths.size() > 1)
            prefix += QLatin1Char('/');
        prefix += group;
        prefixChanged = true;
    }
    void endGroup()
    {
        prefix.truncate(depths.takeLast());
        prefixChanged = true;
    }

    void setValue(const QString &key, const QVariant &value)
    {
        const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0) {
            beginGroup(key.left(slash));
            setValue(key.mid(slash + 1), value);
            endGroup();
            return;
        }
        // The keys of one group form one block of lines in its section's text. Rows come with
        // their keys in order, so the lines are written final at once; a block given out of
        // order is sorted when it is closed.
        if (!blockOpen || (prefixChanged && openPrefix != prefix))
            startBlock();
        prefixChanged = false;
        if (!openHasKeys) {
            openFirst = key;
            openHasKeys = true;
        } else if (openSorted && !(openLast < key)) {
            openSorted = false;
        }
        openLast = key;
        QByteArray &out = sections[openSection].chunks.last();
        // The escapes resize the text by what they add, which would copy it each time: room for
        // the usual line is made ahead (only a block larger than its piece grows it).
        const qsizetype room = openBase.size() + 256;
        if (out.capacity() - out.size() < room)
            out.reserve(std::max(2 * out.capacity(), out.size() + room));
        out += openBase;
        escapeKey(key, out);
        out += '=';
        escapeValue(value, out);
        out += '\n';
    }

    // Writes the text to file, each section's text freed once it is written: the text is not
    // held twice.
    bool writeTo(AtomicFile &file)
    {
        closeBlock();
        std::sort(sections.begin(), sections.end(),
                  [](const Section &a, const Section &b) { return a.name < b.name; });
        sectionIndex.clear();
        openSection = -1;
        Output output(file);
        bool first = true;
        for (Section &section : sections) {
            QByteArray header;
            escapeKey(section.name, header);
            if (header.isEmpty())
                header = "General";
            else if (header.compare("general", Qt::CaseInsensitive) == 0)
                header = "%General";
            if (!first)
                output.append("\n");
            first = false;
            output.append('[' + header + "]\n");
            appendSectionText(section, output);
            section = Section();
            if (!output.ok)
                return false;
        }
        return output.flush();
    }

private:
    struct Block
    {
        QString group;       // below the section
        QString firstKey;    // full keys below the section, for the order of the blocks
        QString lastKey;
        qsizetype chunk = 0; // the block's lines in the section's text
        qsizetype at = 0;
        qsizetype size = 0;
    };
    struct Section
    {
        QString name;
        QList<Block> blocks;
        // The text in pieces that keep their place once made: a growing text is not copied.
        // Each block lies within one piece.
        QList<QByteArray> chunks;
    };
    // The file's text gathered into writes of a fair size.
    struct Output
    {
        explicit Output(AtomicFile &file) : file(file) { chunk.reserve(chunkSize); }
        void append(QByteArrayView text)
        {
            if (chunk.size() + text.size() > chunkSize && !flush())
                return;
            if (text.size() >= chunkSize) {
                if (ok)
                    ok = file.write(QByteArray::fromRawData(text.data(), text.size()));
                return;
            }
            chunk.append(text);
        }
        bool flush()
        {
            if (ok && !chunk.isEmpty())
                ok = file.write(chunk);
            chunk.truncate(0);
            return ok;
        }
        static constexpr qsizetype chunkSize = 1 << 16;
        AtomicFile &file;
        QByteArray chunk;
        bool ok = true;
    };

    void startBlock()
    {
        closeBlock();
        const qsizetype slash = prefix.indexOf(QLatin1Char('/'));
        const QStringView section = slash < 0 ? QStringView(prefix) : QStringView(prefix).left(slash);
        // Rows of one table follow each other: their section is the last one's.
        if (openSection < 0 || sections.at(openSection).name != section) {
            const QString name = section.toString();
            auto found = sectionIndex.constFind(name);
            if (found == sectionIndex.cend()) {
                found = sectionIndex.insert(name, sections.size());
                sections.append({name, {}, {}});
            }
            openSection = *found;
        }
        Section &open = sections[openSection];
        constexpr qsizetype firstChunk = 4096;
        constexpr qsizetype largestChunk = 1 << 20;
        if (open.chunks.isEmpty()) {
            open.chunks.append(QByteArray());
            open.chunks.last().reserve(firstChunk);
        } else if (open.chunks.last().capacity() - open.chunks.last().size() < largestChunk / 16) {
            const qsizetype size = std::min(2 * open.chunks.last().capacity(), largestChunk);
            open.chunks.append(QByteArray());
            open.chunks.last().reserve(size);
        }
        Block block;
        block.group = slash < 0 ? QString() : prefix.mid(slash + 1);
        block.chunk = open.chunks.size() - 1;
        block.at = open.chunks.last().size();
        openBase.truncate(0);
        if (!block.group.isEmpty()) {
            escapeKey(block.group, openBase);
            openBase += '\\';
        }
        open.blocks.append(std::move(block));
        openPrefix.resize(0);
        openPrefix.append(QStringView(prefix));
        openFirst = QString();
        openLast = QString();
        openHasKeys = false;
        openSorted = true;
        blockOpen = true;
    }

    void closeBlock()
    {
        if (!blockOpen)
            return;
        Section &section = sections[openSection];
        Block &block = section.blocks.last();
        QByteArray &text = section.chunks[block.chunk];
        if (openSorted) {
            const QString base = block.group.isEmpty() ? QString() : block.group + QLatin1Char('/');
            block.firstKey = base + openFirst;
            block.lastKey = base + openLast;
        } else {
            // The last value of a key set twice counts, as in QSettings.
            const QByteArray lines = text.mid(block.at);
            text.truncate(block.at);
            const QList<Line> sorted = sortedLines(lines);
            for (const Line &line : sorted) {
                text += line.text;
                text += '\n';
            }
            block.firstKey = sorted.first().key;
            block.lastKey = sorted.last().key;
        }
        block.size = text.size() - block.at;
        blockOpen = false;
    }

    struct Line
    {
        QString key;           // in full below the section
        QByteArrayView text;   // without its line end
    };
    // The lines in the order of their keys, of a key given more than once only the last.
    static QList<Line> sortedLines(QByteArrayView text)
    {
        QList<Line> lines;   // in the order they were given
        qsizetype from = 0;
        while (from < text.size()) {
            qsizetype end = text.indexOf('\n', from);
            if (end < 0)
                end = text.size();
            const QByteArrayView line = text.sliced(from, end - from);
            if (!line.isEmpty())
                lines.append({decodeIniKey(line.first(line.indexOf('='))), line});
            from = end + 1;
        }
        std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.key < b.key; });
        QList<Line> kept;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i + 1 < lines.size() && lines.at(i + 1).key == lines.at(i).key)
                continue;
            kept.append(lines.at(i));
        }
        return kept;
    }

    // The section's lines in the order of their keys. Blocks of different groups do not
    // interleave (all keys of a group sort together); should they (a key of a group given
    // apart from it, or a group given twice), the lines are sorted one by one.
    static void appendSectionText(Section &section, Output &out)
    {
        QList<Block> &blocks = section.blocks;
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](const Block &a, const Block &b) { return a.firstKey < b.firstKey; });
        bool ordered = true;
        for (qsizetype i = 1; i < blocks.size() && ordered; ++i)
            ordered = blocks.at(i - 1).lastKey < blocks.at(i).firstKey;
        const QList<QByteArray> &chunks = section.chunks;
        if (ordered) {
            // Blocks that follow each other in the text as well are written in one piece.
            for (qsizetype i = 0; i < blocks.size();) {
                const Block &block = blocks.at(i);
                qsizetype end = block.at + block.size;
                for (++i; i < blocks.size() && blocks.at(i).chunk == block.chunk && blocks.at(i).at == end; ++i)
                    end += blocks.at(i).size;
                out.append(QByteArrayView(chunks.at(block.chunk)).sliced(block.at, end - block.at));
            }
            return;
        }
        QByteArray lines;
        for (const Block &block : std::as_const(blocks))
            lines += QByteArrayView(chunks.at(block.chunk)).sliced(block.at, block.size);
        for (const Line &line : sortedLines(lines)) {
            out.append(line.text);
            out.append("\n");
        }
    }
    static void escapeKey(const QString &key, QByteArray &out)
    {
        // Letters, digits and "_-./" are written straight into the buffer; the first other
        // character hands the rest to the escaping loop.
        const qsizetype start = out.size();
        out.resize(start + key.size());
        char *to = out.data() + start;
        qsizetype i = 0;
        for (; i < key.size(); ++i) {
            const char16_t code = key.at(i).unicode();
            if ((code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z')
                || (code >= u'0' && code <= u'9') || code == u'_' || code == u'-' || code == u'.')
                *to++ = char(code);
            else if (code == u'/')
                *to++ = '\\';
            else
                break;
        }
        if (i == key.size())
            return;
        out.truncate(start + i);
        for (; i < key.size(); ++i) {
            const char16_t code = key.at(i).unicode();
            if ((code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z')
                || (code >= u'0' && code <= u'9') || code == u'_' || code == u'-' || code == u'.') {
                out += char(code);
            } else if (code == u'/') {
                out += '\\';
            } else if (code <= 0xFF) {
                out += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
            } else {
                out += "%U" + QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
            }
        }
    }

    static void escapeValue(const QVariant &value, QByteArray &out)
    {
        // Integers and texts that need no marker, nearly every value of a project, go in as
        // they are, without a text made of them first.
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int: {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, value.toLongLong()).ptr;
            out.append(digits, end - digits);
            return;
        }
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(value.constData());
            if (!text.startsWith(QLatin1Char('@')) && !text.contains(QChar::Null)) {
                escapeText(text, false, out);
                return;
            }
            break;
        }
        default:
            break;
        }
        QString text;
        if (!value.isValid())
            text = QStringLiteral("@Invalid()");
        else if (value.typeId() == QMetaType::QByteArray)
            text = QLatin1String("@ByteArray(") + QLatin1String(value.toByteArray()) + QLatin1Char(')');
        else if ((text = value.toString()).contains(QChar::Null))
            text = QLatin1String("@String(") + text + QLatin1Char(')');
        else if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        const bool plainBytes = text.startsWith(QLatin1String("@ByteArray("))
                                || text.startsWith(QLatin1String("@Variant("))
                                || text.startsWith(QLatin1String("@DateTime("));
        escapeText(text, plainBytes, out);
    }

    static void escapeText(QStringView text, bool plainBytes, QByteArray &out)
    {
        // Quoted when it holds ';', ',' or '=' or begins or ends with a blank (which no escape
        // does).
        const bool quote = std::any_of(text.cbegin(), text.cend(),
                                       [](QChar c) { return c == u';' || c == u',' || c == u'='; })
                           || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
        if (quote)
            out += '"';
        const qsizetype start = out.size();
        bool escapeDigit = false;
        // Printable ASCII, the bulk of every project, stands for itself and is written straight
        // into the buffer; the first other character hands the rest to the escaping loop.
        out.resize(start + text.size());
        char *to = out.data() + start;
        qsizetype plain = 0;
        for (; plain < text.size(); ++plain) {
            const char16_t code = text.at(plain).unicode();
            if (code < 0x20 || code >= 0x7F || code == u'"' || code == u'\\')
                break;
            *to++ = char(code);
        }
        if (plain < text.size())
            out.truncate(start + plain);
        for (const QChar c : text.sliced(plain)) {
            const char16_t code = c.unicode();
            const bool hex = (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'f')
                             || (code >= u'A' && code <= u'F');
            // A digit after a numeric escape would extend it.
            if (escapeDigit && hex) {
                out += "\\x" + QByteArray::number(code, 16);
                continue;
            }
            escapeDigit = false;
            if (code >= 0x20 && code < 0x7F && code != u'"' && code != u'\\') {
                out.append(char(code));
                continue;
            }
            switch (code) {
            case u'\0': out += "\\0"; escapeDigit = true; break;
            case u'\a': out += "\\a"; break;
            case u'\b': out += "\\b"; break;
            case u'\f': out += "\\f"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            case u'\t': out += "\\t"; break;
            case u'\v': out += "\\v"; break;
            case u'"':
            case u'\\':
                out += '\\';
                out += char(code);
                break;
            default:
                if (code <= 0x1F || (code >= 0x7F && plainBytes)) {
                    out += "\\x" + QByteArray::number(code, 16);
                    escapeDigit = true;
                } else if (code < 0x80) {
                    out += char(code);
                } else if (!c.isSurrogate()) {
                    if (code < 0x800) {
                        out += char(0xC0 | (code >> 6));
                    } else {
                        out += char(0xE0 | (code >> 12));
                        out += char(0x80 | ((code >> 6) & 0x3F));
                    }
                    out += char(0x80 | (code & 0x3F));
                } else {
                    // One code unit at a time: half of a surrogate pair becomes '?', as it
                    // always has.
                    out += QStringView(&c, 1).toUtf8();
                }
            }
        }
        if (quote)
            out += '"';
    }

    QList<qsizetype> depths;   // the length of prefix before each group
    QString prefix;
    bool prefixChanged = false;
    QList<Section> sections;
    QHash<QString, qsizetype> sectionIndex;
    // The section of the last block; the block being written, when open, is its last one.
    qsizetype openSection = -1;
    bool blockOpen = false;
    QString openPrefix;
    QByteArray openBase;   // its group, escaped, that begins each of its lines
    QString openFirst;
    QString openLast;
    bool openHasKeys = false;
    bool openSorted = true;
};

using GroupScope = Scope<DatabaseTextConverter::IniWriter>;

// ---- Writer ----------------------------------------------------------------------------------

namespace {

// Where a column stands in a statement's columns, its name compared without regard to case
// as SQLite does.
qsizetype columnAt(const QStringList &names, const QString &column)
{
    const qsizetype exact = names.indexOf(column);
    if (exact >= 0)
        return exact;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// Whether normalizeEmptyValues would give the value its normal form: NULL, and for integers
// the empty text, for texts one of blanks only (as SQLite reads a blob, bytes).
bool DatabaseTextConverter::isBlank(const QVariant &value, ColumnInfo::NormalForm form)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (form == ColumnInfo::Zero)
            return text.isEmpty();
        return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isBlankChar(c.unicode()); });
    }
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        return form == ColumnInfo::EmptyText && !bytes.isEmpty() && std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return isBlankChar(uchar(c)); });
    }
    default:
        return false;
    }
}

QVariant DatabaseTextConverter::RowView::value(const QString &column) const
{
    const qsizetype at = columnAt(names, column);
    return at < 0 ? QVariant() : values.value(at);
}

// The columns of a table's rows as they are written: every column but the key columns that
// name the row's group, in the order of their names (the order of the file).
QList<DatabaseTextConverter::OutColumn> DatabaseTextConverter::outColumns(const QString &kind,
                                                                          const QStringList &names,
                                                                          const QStringList &keyColumns) const
{
    const bool objects = kind == QLatin1String("Objects") || kind == QLatin1String("SubObjects");
    QList<OutColumn> columns;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &column = names.at(i);
        if (keyColumns.contains(column, Qt::CaseInsensitive))
            continue;
        OutColumn out{int(i), column, OutColumn::Plain};
        if (objects && column == metadataColumn)
            out.kind = kind == QLatin1String("Objects") ? OutColumn::ObjectMetadata : OutColumn::Metadata;
        else if (isStringIdColumn(kind, column))
            out.kind = OutColumn::StringId;
        columns.append(out);
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const OutColumn &a, const OutColumn &b) { return a.name < b.name; });
    return columns;
}

// The row's columns; string ids are written as their texts.
void DatabaseTextConverter::writeRow(const QList<OutColumn> &columns, const QVariantList &row)
{
    static const QVariant none;
    for (const OutColumn &column : columns) {
        const QVariant &value = column.index < row.size() ? row.at(column.index) : none;
        switch (column.kind) {
        case OutColumn::Metadata:
        case OutColumn::ObjectMetadata: {
            // "0" stands for no metadata; of an object only a map with entries is worth keeping.
            const QByteArray blob = value.isNull() ? QByteArray() : value.toByteArray();
            bool useful = !blob.isEmpty();
            if (useful && column.kind == OutColumn::ObjectMetadata) {
                ObjectDataBase::MetadataMap map;
                useful = ObjectDataBase::decodeMetadata(blob, map) && !map.isEmpty();
            }
            writer->setValue(column.name, useful ? blob : QByteArray("0"));
            break;
        }
        case OutColumn::StringId:
            writer->setValue(column.name, objectDataBase->getString(value.toUInt()));
            break;
        case OutColumn::Plain:
            // As text; integers and texts are written as they come.
            if (!value.isNull() && (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::QString))
                writer->setValue(column.name, value);
            else
                writer->setValue(column.name, textOf(value));
            break;
        }
    }
}

// Every row of table in a group of its own, named by groupOf.
bool DatabaseTextConverter::exportRecords(const QString &table, const QStringList &order,
                                          const QStringList &keyColumns,
                                          const std::function<QString(const RowView &)> &groupOf)
{
    const QString kind = classify(table).kind;
    GroupScope group(writer.get(), table);
    // Read in pages, so that a large table is not held twice, as rows and as text. A page goes
    // on after the order columns of the last row before it (the order is unique), so no page
    // steps over the earlier rows again; those the table's columns lack (rowid) are read after
    // them. One transaction keeps the pages one state of the table, as a single read would.
    constexpr int pageRows = 4096;
    const ProjectSchema::Table *known = ProjectSchema::tableOf(table, nullptr);
    QStringList extra;
    for (const QString &column : order) {
        if (!known || !known->column(column))
            extra.append(column);
    }
    const QString selected = (QStringList{QStringLiteral("*")} + extra).join(QStringLiteral(", "));
    const QString orderList = order.join(QStringLiteral(", "));
    const QString marks = QStringList(order.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    const QString firstPage = QStringLiteral("SELECT %2 FROM %1 ORDER BY %3 LIMIT %4").arg(table, selected, orderList).arg(pageRows);
    const QString nextPage = QStringLiteral("SELECT %2 FROM %1 WHERE (%3) > (%4) ORDER BY %3 LIMIT %5")
                                 .arg(table, selected, orderList, marks)
                                 .arg(pageRows);
    QList<qsizetype> orderAt;   // where the order columns are in a row
    QList<OutColumn> columns;
    QStringList columnNames;
    // Blank values are written in their normal form, which the table is given as well when it
    // has any (as normalizeEmptyValues does for the other tables before they are written): a
    // save of a project without blanks does not go over every row twice.
    struct Normalized
    {
        qsizetype at;
        QString name;
        ColumnInfo::NormalForm form;
        bool blanks = false;
    };
    QList<Normalized> normalized;
    return objectDataBase->runInTransaction([&]() {
        QVariantList after;
        QVariantList normal;
        for (;;) {
            SqlRows query;
            if (!run(query, after.isEmpty() ? firstPage : nextPage, after))
                return false;
            const QStringList names = query.columnNames().mid(0, query.columnNames().size() - extra.size());
            if (names != columnNames) {
                columnNames = names;
                columns = outColumns(kind, columnNames, keyColumns);
                orderAt.clear();
                for (const QString &column : order) {
                    const qsizetype at = extra.indexOf(column);
                    orderAt.append(at >= 0 ? columnNames.size() + at : columnAt(columnNames, column));
                }
                normalized.clear();
                for (const ColumnInfo &column : columnInfo(table)) {
                    const qsizetype at = columnAt(columnNames, column.name);
                    if (at >= 0 && column.normalForm() != ColumnInfo::Kept)
                        normalized.append({at, column.name, column.normalForm()});
                }
            }
            for (const QVariantList &values : query.rows()) {
                const QVariantList *row = &values;
                for (Normalized &column : normalized) {
                    const ColumnInfo::NormalForm form = column.form;
                    if (column.at >= row->size() || !isBlank(row->at(column.at), form))
                        continue;
                    if (row != &normal) {
                        // Copied into the list of the rows before: no new list for each row.
                        normal.resize(values.size());
                        std::copy(values.cbegin(), values.cend(), normal.begin());
                        row = &normal;
                    }
                    normal[column.at] = form == ColumnInfo::Zero ? QVariant(qlonglong(0)) : QVariant(QString(QLatin1String("")));
                    column.blanks = true;
                }
                GroupScope rowGroup(writer.get(), groupOf(RowView{columnNames, *row}));
                writeRow(columns, *row);
            }
            if (query.size() < pageRows) {
                // Only the columns that have blanks are looked at.
                QStringList blankColumns;
                for (const Normalized &column : std::as_const(normalized)) {
                    if (column.blanks)
                        blankColumns.append(column.name);
                }
                return blankColumns.isEmpty() || normalizeEmptyValues({table}, blankColumns);
            }
            after.clear();
            for (const qsizetype at : std::as_const(orderAt))
                after.append(query.rows().last().value(at));
        }
    });
}

bool DatabaseTextConverter::convertSqlToText()
{
    if (!startRun(outputPath))
        return false;

    // The text is made in memory and replaces the target only once complete, so a failure
    // leaves the previous file as it was.
    writer = std::make_unique<IniWriter>();

    SqlRows query;
    if (!run(query,
             QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")))
        return false;
    QList<TableName> tables;
    while (query.next()) {
        const QString name = query.value(0).toString();
        const TableName table = classify(name);
        if (table.kind.isEmpty())
            warn(tr("Table %1 is not part of a project and was not written.").arg(name));
        else
            tables.append(table);
    }
    if (!run(query, QStringLiteral("SELECT nodeId FROM Nodes")))
        return false;
    QSet<int> lines;
    while (query.next())
        lines.insert(query.value(0).toInt());

    // The texts of Strings are names and descriptions as the user wrote them; a blank one is
    // a text of its own (and turning it into '' would collide with the empty text's row).
    // The tables written row by row get it as they are written (see exportRecords).
    QStringList names;
    for (const TableName &table : std::as_const(tables)) {
        const bool records = table.kind == nodesTable || rowTables.contains(table.kind)
                             || table.kind == QLatin1String("Objects") || table.kind == QLatin1String("SubObjects")
                             || table.kind == QLatin1String("UDSSettings");
        if (table.kind != stringsTable && !(records && (table.line < 0 || lines.contains(table.line))))
            names.append(table.name());
    }
    if (!normalizeEmptyValues(names))
        return false;

    qsizetype tablesDone = 0;
    for (const TableName &table : std::as_const(tables)) {
        progressTo(int(tablesDone++ * 90 / tables.size()));
        const QString name = table.name();
        if (table.line >= 0 && !lines.contains(table.line)) {
            // The reader creates a line's tables only with its node.
            warn(tr("Table %1 belongs to no line of the project and was not written.").arg(name));
            continue;
        }
        bool ok = true;
        const DirectedKeys keys = directedKeys(table.kind);
        if (table.kind == stringsTable)
            continue;   // its texts appear in place of their ids
        if (table.kind == nodesTable)
            ok = exportNodes();
        else if (settingsTables.contains(table.kind))
            ok = exportSettingsTable(name);
        else if (rowTables.contains(table.kind))
            ok = exportRows(name);
        else if (table.kind == QLatin1String("Objects"))
            ok = exportObjects(name);
        else if (table.kind == QLatin1String("SubObjects"))
            ok = exportSubObjects(name);
        else if (table.kind == QLatin1String("UDSSettings"))
            ok = exportUDSSettings(name);
        else if (!keys.outer.isEmpty())
            ok = exportDirectedTable(name, keys.outer, keys.inner);
        if (!ok)
            return false;
    }

    QString writeError;
    // As the SQLite save does, the previous file is kept as a complete ".bak" before the
    // target is replaced.
    const QString backup = outputPath + QLatin1String(".bak");
    const bool hadFile = QFileInfo(outputPath).isFile();
    if (hadFile) {
        QFile previous(outputPath);
        if (!previous.open(QIODevice::ReadOnly))
            return fail(tr("Could not read %1 to keep it as %2: %3")
                            .arg(outputPath, backup, previous.errorString()));
        QByteArray old = previous.read(previous.size());
        if (!previous.atEnd() && previous.error() == QFileDevice::NoError)
            old += previous.readAll();
        previous.close();
        if (!AtomicFile::writeFile(backup, old, &writeError))
            return fail(tr("Could not write %1: %2").arg(backup, writeError));
    }
    // The text goes from the writer straight into the file, which replaces the target only
    // once complete.
    AtomicFile file(outputPath);
    const bool written = file.open() && writer->writeTo(file) && file.commit();
    writer.reset();
    if (!written)
        return fail(tr("Could not write %1: %2").arg(outputPath, file.errorString()));
    if (!hadFile)
        QFile::remove(backup);   // a backup of an earlier file of that name is stale
    return true;
}

// NULL and blank values are stored as 0 or '' in the project itself, so that file and project
// agree and every integer in the file is a number.
bool DatabaseTextConverter::normalizeEmptyValues(const QStringList &tables, const QStringList &onlyColumns)
{
    static const QString whiteSpace = QStringLiteral(" \t\n\r\v\f");
    SqlRows query;
    for (const QString &table : tables) {
        // The open merges settings rows whose items are blank; rows that came in since (a
        // statement of the debug console) are refused here by name, not by the table's
        // constraint when they would become one.
        if (settingsTables.contains(table) && (onlyColumns.isEmpty() || onlyColumns.contains(QStringLiteral("item")))) {
            if (!run(query, QStringLiteral("SELECT count(*) FROM %1 WHERE item IS NULL OR trim(item, ?) = ''").arg(table),
                     {whiteSpace}))
                return false;
            const qlonglong blanks = query.next() ? query.value(0).toLongLong() : 0;
            if (blanks > 1)
                return fail(tr("%1 holds %2 rows for the item \"\" (empty, blank or none), which the text form "
                               "would make one; the project was not saved.")
                                .arg(table)
                                .arg(blanks));
        }
        // One pass over the table for all its columns: each column takes its normal form where
        // it has none, and rows without any such column are not written at all.
        QStringList sets;
        QStringList conditions;
        QVariantList values;
        QVariantList conditionValues;
        for (const ColumnInfo &column : columnInfo(table)) {
            if (!onlyColumns.isEmpty() && !onlyColumns.contains(column.name))
                continue;
            const QString name = quoted(column.name);
            if (column.normalForm() == ColumnInfo::Zero) {
                const QString empty = QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name);
                sets.append(QStringLiteral("%1 = CASE WHEN %2 THEN 0 ELSE %1 END").arg(name, empty));
                conditions.append(empty);
            } else if (column.normalForm() == ColumnInfo::EmptyText) {
                // Only a text that begins with a blank can be blank: the first character is
                // looked at before trim() copies the text.
                const QString empty = QStringLiteral("(%1 IS NULL OR (%1 <> '' AND unicode(%1) IN (9, 10, 11, 12, 13, 32) "
                                                     "AND trim(%1, ?) = ''))")
                                          .arg(name);
                sets.append(QStringLiteral("%1 = CASE WHEN %2 THEN '' ELSE %1 END").arg(name, empty));
                conditions.append(empty);
                values.append(whiteSpace);
                conditionValues.append(whiteSpace);
            }
        }
        if (sets.isEmpty())
            continue;
        if (!run(query, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(table, sets.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" OR "))),
                 values + conditionValues))
            return false;
    }
    return true;
}

bool DatabaseTextConverter::exportSettingsTable(const QString &table)
{
    SqlRows query;
    if (!run(query, QStringLiteral("SELECT item, value FROM %1 ORDER BY item").arg(table)))
        return false;
    GroupScope group(writer.get(), table);
    while (query.next()) {
        const QString item = query.value(0).toString();
        // A backslash would be read back as a group separator.
        if (item.isEmpty() || item.contains(QLatin1Char('\\'))) {
            warn(tr("Item \"%1\" of %2 cannot be written in the text form.").arg(item, table));
            continue;
        }
        writer->setValue(item, textOf(query.value(1)));
    }
    return true;
}

bool DatabaseTextConverter::exportNodes()
{
    return exportRecords(nodesTable, {QStringLiteral("nodeId")}, {QStringLiteral("nodeId")},
                         [](const RowView &record) {
                             return QString::number(record.value(QStringLiteral("nodeId")).toUInt());
                         });
}

bool DatabaseTextConverter::exportObjects(const QString &table)
{
    return exportRecords(table, {QStringLiteral("objectindex")}, {QStringLiteral("objectindex")},
                         [](const RowView &record) {
                             const uint index = record.value(QStringLiteral("objectindex")).toUInt();
                             return QStringLiteral("0x") + QString::number(index, 16);
                         });
}

bool DatabaseTextConverter::exportSubObjects(const QString &table)
{
    return exportRecords(table, {QStringLiteral("objectindex"), QStringLiteral("subindex")},
                         {QStringLiteral("objectindex"), QStringLiteral("subindex")},
                         [](const RowView &record) {
                             const uint index = record.value(QStringLiteral("objectindex")).toUInt();
                             const uint subIndex = record.value(QStringLiteral("subindex")).toUInt();
                             return QStringLiteral("0x") + QString::number(index, 16) + QStringLiteral("/0x")
                                    + QString::number(subIndex, 16);
                         });
}

// Rows are grouped by their number (and inner number). A number present in both directions
// gets the direction appended to its group name ("65226_85"), so that neither row is lost.
bool DatabaseTextConverter::exportDirectedTable(const QString &table, const QString &outerColumn,
                                                const QString &innerColumn)
{
    SqlRows query;
    QString order = quoted(outerColumn);
    if (!innerColumn.isEmpty())
        order += QStringLiteral(", ") + quoted(innerColumn);
    if (!run(query, QStringLiteral("SELECT * FROM %1 ORDER BY %2, direction").arg(table, order)))
        return false;
    const QStringList &names = query.columnNames();
    const qsizetype outerAt = columnAt(names, outerColumn);
    const qsizetype innerAt = innerColumn.isEmpty() ? -1 : columnAt(names, innerColumn);
    const qsizetype directionAt = columnAt(names, directionColumn);
    QHash<qint64, QSet<qint64>> directions;
    for (const QVariantList &row : query.rows())
        directions[row.value(outerAt).toLongLong()].insert(row.value(directionAt).toLongLong());

    const QString kind = classify(table).kind;
    const QList<OutColumn> columns = outColumns(kind, names, {outerColumn, innerColumn});
    GroupScope group(writer.get(), table);
    QSet<QString> written;
    for (const QVariantList &row : query.rows()) {
        const qint64 outer = row.value(outerAt).toLongLong();
        QString path = QString::number(outer);
        if (directions.value(outer).size() > 1)
            path += QLatin1Char('_') + QString::number(row.value(directionAt).toLongLong());
        if (!innerColumn.isEmpty())
            path += QLatin1Char('/') + QString::number(row.value(innerAt).toLongLong());
        if (written.contains(path)) {
            warn(tr("%1 holds two rows for %2 in the same direction; only the first was written.")
                     .arg(table, path));
            continue;
        }
        written.insert(path);
        GroupScope rowGroup(writer.get(), path);
        writeRow(columns, row);
    }
    return true;
}

bool DatabaseTextConverter::exportUDSSettings(const QString &table)
{
    return exportRecords(table, {QStringLiteral("sid")}, {QStringLiteral("sid")},
                         [](const RowView &record) {
                             return QStringLiteral("sid/") + textOf(record.value(QStringLiteral("sid")));
                         });
}

// Tables without a key: every row in a group of its own, numbered from 1 in stored order.
bool DatabaseTextConverter::exportRows(const QString &table)
{
    int number = 0;
    return exportRecords(table, {QStringLiteral("rowid")}, {}, [&number](const RowView &) {
        return QString::number(++number);
    });
}

// ---- Reader ----------------------------------------------------------------------------------

namespace {


int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QVariant typedIniValue(const QString &text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
            QByteArray data = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&data, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant value;
            stream >> value;
            return value;
        }
        if (text == QLatin1String("@Invalid()"))
            return QVariant();
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

// A value as the INI format of QSettings reads it: double quotes group, backslash escapes as
// in C (with \x hexadecimal and octal codes), an unquoted comma separates list items, and a
// leading '@' marks a typed value. wrapped reads it as if it stood in quotes.
QVariant decodeIniValue(QByteArrayView raw, bool wrapped)
{
    // Most values hold none of the characters that need reading and no blanks at their ends.
    const auto special = [](char c) { return c == '\\' || c == '"' || c == ','; };
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (!raw.isEmpty() && !blank(raw.front()) && !blank(raw.back())
        && std::none_of(raw.begin(), raw.end(), special))
        return typedIniValue(QString::fromUtf8(raw));

    QString text;
    text.reserve(raw.size());
    QStringList items;
    bool isList = false;
    bool inQuotes = wrapped;
    bool itemQuoted = wrapped;
    bool chop = true;
    qsizetype chopLimit = 0;
    const qsizetype size = raw.size();
    const auto skipBlanks = [&](qsizetype &at) {
        while (at < size && (raw.at(at) == ' ' || raw.at(at) == '\t'))
            ++at;
    };
    const auto chopTrailing = [&]() {
        while (text.size() > chopLimit
               && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t')))
            text.chop(1);
    };
    qsizetype i = 0;
    skipBlanks(i);
    while (i < size) {
        const char c = raw.at(i);
        if (c == '\\') {
            if (++i >= size) {
                chop = false;
                break;
            }
            const char escaped = raw.at(i++);
            static const char plain[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                            {'?', '?'},   {'\'', '\''}, {'\\', '\\'}};
            const char *hit = nullptr;
            for (const auto &code : plain) {
                if (code[0] == escaped) {
                    hit = code;
                    break;
                }
            }
            if (hit) {
                text += QLatin1Char(hit[1]);
            } else if (escaped == 'x') {
                if (i >= size) {
                    chop = false;
                    break;
                }
                if (hexDigit(raw.at(i)) >= 0) {
                    char16_t code = 0;
                    while (i < size && hexDigit(raw.at(i)) >= 0)
                        code = char16_t((code << 4) + hexDigit(raw.at(i++)));
                    text += QChar(code);
                }
            } else if (escaped >= '0' && escaped <= '7') {
                char16_t code = char16_t(escaped - '0');
                while (i < size && raw.at(i) >= '0' && raw.at(i) <= '7')
                    code = char16_t((code << 3) + (raw.at(i++) - '0'));
                text += QChar(code);
            }
            // Any other escaped character is dropped.
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            itemQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks(i);
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!itemQuoted)
                chopTrailing();
            isList = true;
            items.append(text);
            text.clear();
            itemQuoted = false;
            ++i;
            skipBlanks(i);
            chopLimit = 0;
        } else {
            qsizetype end = i + 1;
            while (end < size && raw.at(end) != '\\' && raw.at(end) != '"' && raw.at(end) != ',')
                ++end;
            text += QString::fromUtf8(raw.sliced(i, end - i));
            i = end;
        }
    }
    if (chop && !itemQuoted)
        chopTrailing();
    if (!isList)
        return typedIniValue(text);
    items.append(text);
    for (QString &item : items) {
        if (item.startsWith(QLatin1String("@@")))
            item.remove(0, 1);
    }
    return items;
}

QByteArrayView trimmedView(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankChar(uchar(text.at(begin))))
        ++begin;
    while (end > begin && isBlankChar(uchar(text.at(end - 1))))
        --end;
    return text.sliced(begin, end - begin);
}

qsizetype indexIn(QByteArrayView text, char c, qsizetype from = 0)
{
    if (from >= text.size())
        return -1;
    const void *hit = std::memchr(text.data() + from, c, size_t(text.size() - from));
    return hit ? static_cast<const char *>(hit) - text.data() : -1;
}

// Groups in the order QSettings lists them: by their full key paths, so "a/x" before "a-b/x".
bool groupBefore(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i) < b.at(i);
    }
    const QChar afterA = a.size() > common ? a.at(common) : QLatin1Char('/');
    const QChar afterB = b.size() > common ? b.at(common) : QLatin1Char('/');
    return afterA < afterB;
}

} // namespace

// The text form as read: groups and keys as QSettings would list them, each value kept as its
// bytes in the file and decoded when asked for, each with the line it came from.
struct DatabaseTextConverter::TextTree
{
    // Small: a large project has hundreds of thousands of keys.
    struct Key
    {
        int name = 0;   // in names
        int line = 0;
        qsizetype start = 0;
        quint64 length : 63;
        quint64 wrapped : 1;
    };
    // Taken from the tree's pool: a malloc for each of tens of thousands of rows is slow.
    using Keys = std::pmr::vector<Key>;
    struct Group
    {
        explicit Group(std::pmr::memory_resource *memory) : keys(memory) { }
        QString name;
        int parent = -1;
        int line = 0;   // of the first key below it
        Keys keys;
        QList<int> groups;
        QHash<QString, int> groupIndex;   // only for groups with many children
    };
    // Groups up to this many children are searched child by child.
    static constexpr qsizetype indexedFrom = 12;

    TextTree() { nodes.emplace_back(&keyMemory); }

    QByteArray text;
    QStringList names;   // of the keys
    // Outlives the nodes, whose keys it holds.
    std::pmr::monotonic_buffer_resource keyMemory;
    // A deque: a large project has tens of thousands of groups, which are not moved as it grows.
    std::deque<Group> nodes;
    QList<int> path{0};
    QStringList pathNames;
    // Told how far the reading has come, in groups entered.
    std::function<void(int)> progress;
    qsizetype entered = 0;

    const QString &nameOf(const Key &key) const { return names.at(key.name); }

    int childGroup(int node, const QString &name) const
    {
        if (node < 0)
            return -1;
        const Group &group = nodes[size_t(node)];
        if (!group.groupIndex.isEmpty())
            return group.groupIndex.value(name, -1);
        for (const int child : group.groups) {
            if (nodes[size_t(child)].name == name)
                return child;
        }
        return -1;
    }

    int addGroup(int node, const QString &name, int line)
    {
        const int found = childGroup(node, name);
        if (found >= 0)
            return found;
        const int added = int(nodes.size());
        Group &group = nodes.emplace_back(&keyMemory);
        group.name = name;
        group.parent = node;
        group.line = line;
        Group &parentGroup = nodes[size_t(node)];
        parentGroup.groups.append(added);
        if (parentGroup.groups.size() == indexedFrom) {
            for (const int child : std::as_const(parentGroup.groups))
                parentGroup.groupIndex.insert(nodes[size_t(child)].name, child);
        } else if (parentGroup.groups.size() > indexedFrom) {
            parentGroup.groupIndex.insert(name, added);
        }
        return added;
    }

    // Keys by name, groups as QSettings lists them.
    void sort()
    {
        // A written file lists both in this order already.
        const auto keyBefore = [this](const Key &a, const Key &b) { return nameOf(a) < nameOf(b); };
        const auto childBefore = [this](int a, int b) {
            return groupBefore(nodes[size_t(a)].name, nodes[size_t(b)].name);
        };
        for (Group &group : nodes) {
            if (!std::is_sorted(group.keys.cbegin(), group.keys.cend(), keyBefore))
                std::stable_sort(group.keys.begin(), group.keys.end(), keyBefore);
            if (!std::is_sorted(group.groups.cbegin(), group.groups.cend(), childBefore))
                std::sort(group.groups.begin(), group.groups.end(), childBefore);
        }
    }

    QByteArrayView rawValue(const Key &key) const { return QByteArrayView(text).sliced(key.start, qsizetype(key.length)); }

    int current() const { return path.last(); }

    void beginGroup(const QString &name)
    {
        int node = current();
        if (!name.contains(QLatin1Char('/'))) {
            // A child's name, the usual case.
            if (!name.isEmpty())
                node = childGroup(node, name);
        } else {
            for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
                node = childGroup(node, part);
        }
        path.append(node);
        pathNames.append(name);
        if (progress && (++entered & 0xFF) == 0)
            progress(int(std::min<qsizetype>(99, entered * 100 / qsizetype(nodes.size()))));
    }

    void endGroup()
    {
        if (path.size() > 1) {
            path.removeLast();
            pathNames.removeLast();
        }
    }

    QString group() const { return pathNames.join(QLatin1Char('/')); }

    QStringList childGroups() const
    {
        QStringList names;
        if (current() >= 0) {
            for (const int child : nodes[size_t(current())].groups)
                names.append(nodes[size_t(child)].name);
        }
        return names;
    }

    QStringList childKeys() const
    {
        QStringList names;
        if (current() >= 0) {
            for (const Key &key : nodes[size_t(current())].keys)
                names.append(nameOf(key));
        }
        return names;
    }

    QStringList allKeys() const
    {
        QStringList names;
        const std::function<void(int, const QString &)> collect = [&](int node, const QString &prefix) {
            for (const Key &key : nodes[size_t(node)].keys)
                names.append(prefix + nameOf(key));
            for (const int child : nodes[size_t(node)].groups)
                collect(child, prefix + nodes[size_t(child)].name + QLatin1Char('/'));
        };
        if (current() >= 0)
            collect(current(), QString());
        std::sort(names.begin(), names.end());
        return names;
    }

    const Key *findKey(const QString &relative) const
    {
        if (!relative.isEmpty() && !relative.contains(QLatin1Char('/'))) {
            // A key of the current group, the usual question.
            const int node = current();
            if (node < 0)
                return nullptr;
            const Keys &keys = nodes[size_t(node)].keys;
            const auto at = std::lower_bound(keys.begin(), keys.end(), relative,
                                             [this](const Key &key, const QString &wanted) { return nameOf(key) < wanted; });
            return at != keys.end() && nameOf(*at) == relative ? &*at : nullptr;
        }
        int node = current();
        QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return nullptr;
        const QString name = parts.takeLast();
        for (const QString &part : std::as_const(parts))
            node = childGroup(node, part);
        if (node < 0)
            return nullptr;
        const Keys &keys = nodes[size_t(node)].keys;
        const auto at = std::lower_bound(keys.begin(), keys.end(), name,
                                         [this](const Key &key, const QString &wanted) { return nameOf(key) < wanted; });
        return at != keys.end() && nameOf(*at) == name ? &*at : nullptr;
    }

    QVariant value(const QString &relative) const
    {
        const Key *key = findKey(relative);
        return key ? decodeIniValue(rawValue(*key), bool(key->wrapped)) : QVariant();
    }

    // File line of a key of the current group, or of the group's first key.
    int lineOf(const QString &relative) const
    {
        if (!relative.isEmpty()) {
            if (const Key *key = findKey(relative))
                return key->line;
        }
        return current() > 0 ? nodes[size_t(current())].line : 0;
    }

    // The path of node below the group ancestor.
    QString pathBelow(int node, int ancestor) const
    {
        QStringList parts;
        for (; node > 0 && node != ancestor; node = nodes[size_t(node)].parent)
            parts.prepend(nodes[size_t(node)].name);
        return parts.join(QLatin1Char('/'));
    }
};

using TreeScope = Scope<DatabaseTextConverter::TextTree>;

bool DatabaseTextConverter::scanText(const QByteArray &content)
{
    tree = std::make_unique<TextTree>();
    tree->text = content;
    if (tree->text.startsWith("\xEF\xBB\xBF"))
        tree->text.remove(0, 3);
    const QByteArrayView text(tree->text);

    const auto reject = [this](int line, const QString &reason) {
        return fail(tr("%1, line %2: %3").arg(inputPath).arg(line).arg(reason));
    };
    QSet<QString> sections;
    QStringList sectionParts;
    int sectionId = 0;
    int sectionNode = -1;   // created with the section's first key
    // Rows (groups holding keys) per section, in file order.
    struct Row
    {
        int node;
        int line;
        int sectionNode;
    };
    // Keys before the first group header stand at the top.
    QList<QList<Row>> rowsOf{QList<Row>()};
    QList<QString> sectionNames{QString()};
    std::vector<int> rowSectionOf;   // by node: the section id it was listed under, or -1
    // The row of the previous key: a row's keys follow each other in a written file.
    QByteArray lastRawRow;
    int lastRowNode = -1;
    QHash<QByteArray, int> names;   // key names in the tree's list, shared between the rows
    // The groups of the previous row's plain parts: where each part ends and its node.
    std::vector<std::pair<qsizetype, int>> lastRowParts;
    // The name the last row had at each place, as written and in the tree's list.
    std::vector<std::pair<QByteArrayView, int>> nameHints;

    qsizetype position = 0;
    int lineNumber = 0;
    const qsizetype size = text.size();
    while (position < size) {
        ++lineNumber;
        // The line ends at the first LF or CR.
        qsizetype end = indexIn(text, '\n', position);
        if (end < 0)
            end = size;
        if (const qsizetype cr = indexIn(text.first(end), '\r', position); cr >= 0)
            end = cr;
        const QByteArrayView lineText = text.sliced(position, end - position);
        position = end;
        if (position < size && text.at(position) == '\r' && position + 1 < size && text.at(position + 1) == '\n')
            ++position;
        if (position < size)
            ++position;

        const QByteArrayView line = trimmedView(lineText);
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const QByteArrayView name = line.sliced(1, line.size() - (line.endsWith(']') ? 2 : 1));
            if (!line.endsWith(']') || trimmedView(name).isEmpty() || indexIn(name, '[') >= 0
                || indexIn(name, ']') >= 0 || indexIn(name, '"') >= 0)
                return reject(lineNumber, tr("incomplete or malformed group header %1.")
                                              .arg(QString::fromUtf8(line)));
            const QByteArrayView raw = trimmedView(name);
            QString section;
            if (raw.size() == 7 && qstrnicmp(raw.data(), "general", 7) == 0)
                section.clear();
            else if (raw.size() == 8 && qstrnicmp(raw.data(), "%general", 8) == 0)
                section = QString::fromLatin1(raw.sliced(1));
            else
                section = decodeIniKey(raw);
            if (sections.contains(section))
                warn(tr("%1, line %2: group [%3] appears a second time; its keys were read as "
                        "one group.")
                         .arg(inputPath)
                         .arg(lineNumber)
                         .arg(section));
            sections.insert(section);
            sectionParts = section.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            sectionId = int(sectionNames.indexOf(section));
            if (sectionId < 0) {
                sectionId = int(sectionNames.size());
                sectionNames.append(section);
                rowsOf.append(QList<Row>());
            }
            sectionNode = -1;
            lastRowNode = -1;
            continue;
        }
        const qsizetype equals = indexIn(line, '=');
        if (equals < 0)
            return reject(lineNumber, tr("the line is neither a group header nor a key with a "
                                         "value."));
        const QByteArrayView rawKey = trimmedView(line.first(equals));
        const QByteArrayView value = trimmedView(line.sliced(equals + 1));
        if (rawKey.isEmpty() || indexIn(rawKey, '"') >= 0)
            return reject(lineNumber, tr("the line has no valid key."));

        // QSettings escapes a quote inside a value as \" and quotes a value as a whole; a
        // quote of neither kind is a damaged or hand-broken line.
        qsizetype firstQuote = -1;
        bool trailingEscape = false;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value.at(i) == '\\') {
                trailingEscape = ++i == value.size();
            } else if (value.at(i) == '"') {
                firstQuote = i;
                break;
            }
        }
        bool wrapped = false;
        if (firstQuote > 0)
            return reject(lineNumber, tr("stray double quote in the value; a value holding "
                                         "a quote must be quoted as a whole."));
        if (firstQuote == 0) {
            // A quoted value ends on its own line, with the closing quote as last character.
            qsizetype closing = -1;
            for (qsizetype i = 1; i < value.size(); ++i) {
                if (value.at(i) == '\\') {
                    ++i;
                } else if (value.at(i) == '"') {
                    closing = i;
                    break;
                }
            }
            if (closing < 0)
                return reject(lineNumber, tr("the quoted value is not closed on its line."));
            if (closing != value.size() - 1)
                return reject(lineNumber, tr("stray double quote after the quoted value."));
        } else {
            // QSettings would join the following line to it.
            if (trailingEscape)
                return reject(lineNumber, tr("the value ends in a single backslash."));
            // What the user sees is the value: a comma is no list and ';' no comment.
            wrapped = indexIn(value, ',') >= 0 || indexIn(value, ';') >= 0;
        }

        // The row: the key path without its last part.
        if (sectionNode < 0) {
            sectionNode = 0;
            for (const QString &part : std::as_const(sectionParts))
                sectionNode = tree->addGroup(sectionNode, part, lineNumber);
        }
        qsizetype lastSeparator = rawKey.size() - 1;
        while (lastSeparator >= 0 && rawKey.at(lastSeparator) != '\\')
            --lastSeparator;
        const QByteArrayView rawRow = lastSeparator < 0 ? QByteArrayView() : rawKey.first(lastSeparator);
        const QByteArrayView rawName = rawKey.sliced(lastSeparator + 1);
        int rowNode = sectionNode;
        int name = -1;
        if (indexIn(rawName, '%') >= 0) {
            // An escaped separator or character: decoded with the whole key.
            const QString key = decodeIniKey(rawKey);
            QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            if (parts.isEmpty())
                return reject(lineNumber, tr("the line has no valid key."));
            name = int(tree->names.size());
            tree->names.append(parts.takeLast());
            for (const QString &part : std::as_const(parts))
                rowNode = tree->addGroup(rowNode, part, lineNumber);
            lastRowNode = -1;
        } else {
            if (lastRowNode >= 0 && rawRow == QByteArrayView(lastRawRow)) {
                rowNode = lastRowNode;
            } else if (indexIn(rawRow, '%') < 0) {
                // Plain parts: the groups this row shares with the previous one are known.
                const auto separator = [](char c) { return c == '\\' || c == '/'; };
                size_t shared = 0;
                if (lastRowNode >= 0) {
                    for (; shared < lastRowParts.size(); ++shared) {
                        const qsizetype partEnd = lastRowParts[shared].first;
                        if (partEnd > rawRow.size()
                            || (partEnd < rawRow.size() && !separator(rawRow.at(partEnd)))
                            || rawRow.first(partEnd) != QByteArrayView(lastRawRow).first(partEnd))
                            break;
                    }
                }
                qsizetype at = 0;
                if (shared > 0) {
                    at = lastRowParts[shared - 1].first;
                    rowNode = lastRowParts[shared - 1].second;
                }
                lastRowParts.resize(shared);
                while (at < rawRow.size()) {
                    if (separator(rawRow.at(at))) {
                        ++at;
                        continue;
                    }
                    qsizetype end = at + 1;
                    while (end < rawRow.size() && !separator(rawRow.at(end)))
                        ++end;
                    rowNode = tree->addGroup(rowNode, QString::fromUtf8(rawRow.sliced(at, end - at)), lineNumber);
                    lastRowParts.emplace_back(end, rowNode);
                    at = end;
                }
                lastRawRow = rawRow.toByteArray();
                lastRowNode = rowNode;
            } else {
                for (const QString &part : decodeIniKey(rawRow).split(QLatin1Char('/'), Qt::SkipEmptyParts))
                    rowNode = tree->addGroup(rowNode, part, lineNumber);
                lastRowParts.clear();
                lastRawRow = rawRow.toByteArray();
                lastRowNode = rowNode;
            }
            // Rows of a table list the same keys in the same order: most names are the one the
            // previous row had at this place.
            const size_t place = size_t(tree->nodes[size_t(rowNode)].keys.size());
            if (place < nameHints.size() && nameHints[place].first == rawName) {
                name = nameHints[place].second;
            } else {
                const QByteArray lookup = QByteArray::fromRawData(rawName.data(), rawName.size());
                auto known = names.constFind(lookup);
                if (known == names.cend()) {
                    known = names.insert(rawName.toByteArray(), int(tree->names.size()));
                    tree->names.append(decodeIniKey(rawName));
                }
                name = known.value();
                if (place >= nameHints.size())
                    nameHints.resize(place + 1);
                nameHints[place] = {rawName, name};
            }
        }
        if (tree->names.at(name).isEmpty())
            return reject(lineNumber, tr("the line has no valid key."));

        TextTree::Group &row = tree->nodes[size_t(rowNode)];
        if (rowSectionOf.size() < tree->nodes.size())
            rowSectionOf.resize(tree->nodes.size(), -1);
        if (row.keys.empty() || rowSectionOf[size_t(rowNode)] != sectionId) {
            rowSectionOf[size_t(rowNode)] = sectionId;
            QList<Row> &sectionRows = rowsOf[sectionId];
            // The rows of a table carry the same keys: room for as many as the last one had.
            if (row.keys.empty() && !sectionRows.isEmpty())
                row.keys.reserve(tree->nodes[size_t(sectionRows.last().node)].keys.size());
            sectionRows.append(Row{rowNode, lineNumber, sectionNode});
        }
        TextTree::Key key;
        key.name = name;
        key.line = lineNumber;
        key.start = value.data() - text.data();
        key.length = quint64(value.size());
        key.wrapped = wrapped;
        row.keys.push_back(key);
    }
    tree->sort();

    // A key given twice is read once when both agree, and refuses the file when they differ.
    struct Repeat
    {
        int line;
        int first;
        bool same;
        QString name;
    };
    QList<Repeat> repeats;
    for (TextTree::Group &group : tree->nodes) {
        std::vector<TextTree::Key> kept;
        kept.reserve(group.keys.size());
        for (const TextTree::Key &key : std::as_const(group.keys)) {
            if (!kept.empty() && tree->nameOf(kept.back()) == tree->nameOf(key)) {
                const TextTree::Key &first = kept.back();
                repeats.append({key.line, first.line,
                                first.wrapped == key.wrapped && tree->rawValue(first) == tree->rawValue(key),
                                tree->nameOf(key)});
                continue;
            }
            kept.push_back(key);
        }
        if (kept.size() != group.keys.size())
            group.keys.assign(kept.begin(), kept.end());
    }
    std::sort(repeats.begin(), repeats.end(), [](const Repeat &a, const Repeat &b) { return a.line < b.line; });
    for (const Repeat &repeat : std::as_const(repeats)) {
        if (!repeat.same)
            return reject(repeat.line, tr("key %1 was given before, on line %2, with another value.")
                                           .arg(repeat.name)
                                           .arg(repeat.first));
        warn(tr("%1, line %2: repeats line %3 and was read once.").arg(inputPath).arg(repeat.line).arg(repeat.first));
    }

    // Every row of a table carries the same columns; one lacking some was cut or lost in a
    // merge, and reading it would fill in defaults without a word.
    for (qsizetype s = 0; s < rowsOf.size(); ++s) {
        const QList<Row> &rows = rowsOf.at(s);
        if (rows.size() < 2)
            continue;
        QSet<QString> all;
        for (const Row &row : rows) {
            for (const TextTree::Key &key : std::as_const(tree->nodes[size_t(row.node)].keys))
                all.insert(tree->nameOf(key));
        }
        for (const Row &row : rows) {
            const TextTree::Keys &keys = tree->nodes[size_t(row.node)].keys;
            if (qsizetype(keys.size()) == all.size())
                continue;
            QSet<QString> missing = all;
            for (const TextTree::Key &key : keys)
                missing.remove(tree->nameOf(key));
            QStringList names = missing.values();
            names.sort();
            const QString path = tree->pathBelow(row.node, row.sectionNode);
            return reject(row.line, tr("row %1 of [%2] lacks %3, which the other rows have.")
                                        .arg(path.isEmpty() ? tr("(top)") : path, sectionNames.at(s),
                                             names.join(QStringLiteral(", "))));
        }
    }
    return true;
}

QString DatabaseTextConverter::location() const
{
    if (!tree)
        return QString();
    const int line = tree->lineOf(currentKey);
    if (line == 0)
        return QString();
    return tr("%1, line %2: ").arg(inputPath).arg(line);
}

bool DatabaseTextConverter::convertTextToSql()
{
    if (!startRun(inputPath))
        return false;

    // The file is read whole and checked line by line before anything is stored, since
    // QSettings would run an unterminated quote on into the following lines, read an unquoted
    // comma as a list and an unquoted ';' as a comment; a file that cannot be read is told
    // apart from an empty one.
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly))
        return fail(tr("Could not read %1: %2").arg(inputPath, input.errorString()));
    // Read to the size the file has: a buffer grown while reading would be up to twice as large.
    QByteArray content = input.read(input.size());
    if (!input.atEnd() && input.error() == QFileDevice::NoError)
        content += input.readAll();
    if (input.error() != QFileDevice::NoError)
        return fail(tr("Could not read %1: %2").arg(inputPath, input.errorString()));
    input.close();
    // Written by the program in UTF-8, the file may have been saved by an editor since: it is
    // read as every outside file of 8-bit text is.
    if (const QString refusal = EightBitText::wideRefusal(inputPath, content); !refusal.isEmpty())
        return fail(refusal);
    EightBitText::Encoding encoding = EightBitText::Encoding::Utf8;
    content = EightBitText::toUtf8(content, &encoding);
    if (encoding == EightBitText::Encoding::Windows1252)
        warn(EightBitText::windows1252Remark(inputPath));
    if (!scanText(content))
        return false;

    tree->progress = [this](int percent) { progressTo(percent); };
    if (!expectNoKeys(QString()))
        return false;
    QStringList groups = tree->childGroups();
    if (groups.isEmpty())
        return fail(tr("%1 holds no project.").arg(inputPath));

    // Each table is written in one transaction: one commit instead of one per row.
    const auto inTransaction = [this](const std::function<bool()> &step) {
        return objectDataBase->runInTransaction(step);
    };
    // The node records come first: adding a node creates the tables of its line.
    if (groups.removeAll(nodesTable) > 0 && !inTransaction([this]() { return importNodes(); }))
        return false;

    for (const QString &group : std::as_const(groups)) {
        const TableName table = classify(group);
        if (table.kind.isEmpty() || table.kind == stringsTable)
            return fail(tr("[%1] is no table of a project.").arg(group));
        const QString name = table.name();
        if (objectDataBase->tableColumns(name).isEmpty()) {
            return fail(table.line >= 0
                            ? tr("[%1] belongs to line %2, which the Nodes group does not hold.")
                                  .arg(group)
                                  .arg(table.line)
                            : tr("The project has no table %1.").arg(group));
        }
        const DirectedKeys keys = directedKeys(table.kind);
        const bool ok = inTransaction([&]() {
            if (settingsTables.contains(table.kind))
                return importSettings(name);
            if (rowTables.contains(table.kind))
                return importRows(name);
            if (table.kind == QLatin1String("Objects"))
                return importObjects(name);
            if (table.kind == QLatin1String("SubObjects"))
                return importSubObjects(name);
            if (table.kind == QLatin1String("UDSSettings"))
                return importUDSSettings(name);
            if (!keys.outer.isEmpty())
                return importDirectedTable(name, keys.outer, keys.inner);
            return true;
        });
        if (!ok) {
            // A failed commit has no reason of the reader's own.
            if (error.isEmpty())
                return fail(objectDataBase->getLastError());
            return false;
        }
    }
    // Texts stored past the setters are not in the sub-object cache yet.
    objectDataBase->clearAllSubCaches();
    return true;
}

bool DatabaseTextConverter::expectNoKeys(const QString &where)
{
    const QStringList keys = tree->childKeys();
    if (keys.isEmpty())
        return true;
    if (where.isEmpty())
        return fail(tr("Key %1 stands outside of any table group.").arg(keys.first()));
    return fail(tr("Unexpected key %1 in [%2].").arg(keys.first(), where));
}

bool DatabaseTextConverter::expectNoGroups(const QString &where)
{
    const QStringList groups = tree->childGroups();
    if (groups.isEmpty())
        return true;
    return fail(tr("Unexpected group %1 in [%2].").arg(groups.first(), where));
}

bool DatabaseTextConverter::columnValue(const ColumnInfo &column, const QString &where,
                                        const QVariant &raw, bool toStringId, QVariant &value)
{
    QString text;
    if (raw.typeId() == QMetaType::QStringList)
        text = raw.toStringList().join(QLatin1Char(','));   // an unquoted list in a hand-made file
    else if (raw.canConvert<QString>())
        text = raw.toString();
    else
        return fail(tr("Value of %1 in [%2] is no text.").arg(column.name, where));
    // The limit of the other project form, in bytes of UTF-8, so that either form opens what
    // the other saved.
    constexpr qsizetype limit = ProjectFileReader::MaxValueSize;
    if (text.size() > limit || (text.size() > limit / 3 && text.toUtf8().size() > limit))
        return fail(tr("Value of %1 in [%2] is larger than %3 MiB, more than a project may hold.")
                        .arg(column.name, where)
                        .arg(limit / (1024 * 1024)));

    if (toStringId) {
        const quint32 id = objectDataBase->getStringId(text);
        if (id == ObjectDataBase::InvalidId)
            return fail(tr("Text of %1 in [%2] could not be stored.").arg(column.name, where));
        value = qlonglong(id);
    } else if (column.isInteger()) {
        // The writer writes integers in decimal, so "010" is ten; a "0x" number of a hand-made
        // file is unambiguous and read as such.
        const QString trimmed = text.trimmed();
        const QStringView digits = QStringView(trimmed).sliced(
            trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+')) ? 1 : 0);
        const bool hex = digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        bool ok = false;
        const qint64 number = hex ? Helper::toInt64(trimmed, &ok) : Helper::toDecimal(trimmed, &ok);
        if (!ok)
            return fail(tr("Value \"%1\" of %2 in [%3] is no number.")
                            .arg(text, column.name, where));
        // A number outside its column's range would be read back as another value, or as one
        // that nothing expects.
        if (column.range && !column.range->accepts(number))
            return fail(tr("Value %1 of %2 in [%3] is %4.").arg(text, column.name, where, column.range->refusal()));
        value = qlonglong(number);
    } else {
        if (column.range && !column.range->accepts(text))
            return fail(tr("Value \"%1\" of %2 in [%3] is %4.").arg(text, column.name, where, column.range->refusal()));
        value = text;
    }
    return true;
}

bool DatabaseTextConverter::collectRowValues(const QString &table, const QString &where,
                                             QStringList &columns, QVariantList &values)
{
    const QStringList keys = tree->childKeys();
    for (const QString &key : keys) {
        currentKey = key;
        ColumnInfo column;
        if (!findColumn(table, key, column))
            return fail(tr("Table %1 has no column %2 (in [%3]).").arg(table, key, where));
        if (columns.contains(column.name, Qt::CaseInsensitive))
            return fail(tr("Column %1 is given twice in [%2].").arg(column.name, where));
        QVariant value;
        if (!columnValue(column, where, tree->value(key), column.stringId, value))
            return false;
        columns.append(column.name);
        values.append(value);
    }
    return true;
}

bool DatabaseTextConverter::insertRow(const QString &table, const QStringList &columns,
                                      const QVariantList &values, bool replace)
{
    QStringList names;
    for (const QString &column : columns)
        names.append(quoted(column));
    const QStringList placeholders(columns.size(), QStringLiteral("?"));
    SqlRows query;
    const QString verb = replace ? QStringLiteral("INSERT OR REPLACE") : QStringLiteral("INSERT");
    return run(query,
               QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                   .arg(verb, table, names.join(QStringLiteral(", ")),
                        placeholders.join(QStringLiteral(", "))),
               values);
}

bool DatabaseTextConverter::importNodes()
{
    TreeScope group(tree.get(), nodesTable);
    if (!expectNoKeys(nodesTable))
        return false;
    SqlRows query;
    const QStringList nodes = tree->childGroups();
    for (const QString &node : nodes) {
        quint64 line = 0;
        // The clipboard and staging nodes (254, 255) are never saved; a file holding them
        // would lose them on its next save.
        if (!parseDecimal(node, ObjectDataBase::MaxProjectLines - 1, line))
            return fail(tr("[Nodes/%1] is no line number from 0 to %2.")
                            .arg(node)
                            .arg(ObjectDataBase::MaxProjectLines - 1));
        const QString where = nodesTable + QLatin1Char('/') + node;
        TreeScope nodeGroup(tree.get(), node);
        if (!expectNoGroups(where))
            return false;
        if (!objectDataBase->addNode(quint8(line), ObjectDataBase::NODE_DATA_T()))
            return fail(tr("Line %1 could not be created.").arg(line));
        // Each column is stored exactly as saved: empty texts stay empty.
        const QStringList keys = tree->childKeys();
        for (const QString &key : keys) {
            currentKey = key;
            ColumnInfo column;
            if (!findColumn(nodesTable, key, column))
                return fail(tr("Table Nodes has no column %1 (in [%2]).").arg(key, where));
            if (column.name.compare(QLatin1String("nodeId"), Qt::CaseInsensitive) == 0)
                return fail(tr("Unexpected key %1 in [%2].").arg(key, where));
            QVariant value;
            if (!columnValue(column, where, tree->value(key), false, value))
                return false;
            const QString sql =
                QStringLiteral("UPDATE Nodes SET %1 = ? WHERE nodeId = ?").arg(quoted(column.name));
            if (!run(query, sql, {value, line}))
                return false;
        }
    }
    return true;
}

bool DatabaseTextConverter::importSettings(const QString &table)
{
    TreeScope group(tree.get(), table);
    // Description items carry their line suffix already.
    if (table == QLatin1String("DescriptionSettings"))
        objectDataBase->setCurrentLine(0);
    const QStringList keys = tree->allKeys();
    for (const QString &key : keys) {
        currentKey = key;
        const QVariant raw = tree->value(key);
        const QString value = raw.typeId() == QMetaType::QStringList
                                  ? raw.toStringList().join(QLatin1Char(','))
                                  : raw.toString();
        bool ok = false;
        if (table == QLatin1String("DescriptionSettings"))
            ok = objectDataBase->setDescriptionSetting(key, value);
        else if (table == QLatin1String("GeneralSettings"))
            ok = objectDataBase->setGeneralSetting(key, value);
        else if (table == QLatin1String("EnergyBusSettings"))
            ok = objectDataBase->setEnergyBusSetting(key, value);
        else if (table == QLatin1String("J1939Settings"))
            ok = objectDataBase->setJ1939Setting(key, value);
        else if (table == QLatin1String("MiscSettings"))
            ok = objectDataBase->setMiscSetting(key, value);
        if (!ok)
            return fail(tr("Item %1 of [%2] could not be stored.").arg(key, table));
    }
    return true;
}

const std::vector<int> &DatabaseTextConverter::keysMetadataLast()
{
    // The metadata needs the row, which the other columns create.
    if (metadataName.size() != size_t(tree->names.size())) {
        metadataName.resize(size_t(tree->names.size()));
        for (qsizetype i = 0; i < tree->names.size(); ++i)
            metadataName[size_t(i)] = tree->names.at(i).compare(metadataColumn, Qt::CaseInsensitive) == 0;
    }
    keyOrder.clear();
    if (tree->current() < 0)
        return keyOrder;
    const TextTree::Keys &keys = tree->nodes[size_t(tree->current())].keys;
    for (const bool metadata : {false, true}) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (bool(metadataName[size_t(keys.at(i).name)]) == metadata)
                keyOrder.push_back(int(i));
        }
    }
    return keyOrder;
}

bool DatabaseTextConverter::objectRowValues(const QString &table, const QString &where,
                                            QStringList &columns, QVariantList &values,
                                            QStringList &exact)
{
    // Each key name is looked up once per table, not once per row.
    if (keyColumnsTable != table || keyColumnOf.size() != size_t(tree->names.size())) {
        keyColumnsTable = table;
        keyColumnOf.assign(size_t(tree->names.size()), -1);
        keyColumns.clear();
        slotSeenInRow.clear();
    }
    ++rowNumber;
    const std::vector<int> &order = keysMetadataLast();
    columns.reserve(qsizetype(order.size()));
    values.reserve(qsizetype(order.size()));
    for (const int position : order) {
        const TextTree::Key &key = tree->nodes[size_t(tree->current())].keys[size_t(position)];
        currentKey = tree->nameOf(key);
        int &known = keyColumnOf[size_t(key.name)];
        if (known < 0) {
            ColumnInfo info;
            if (!findColumn(table, currentKey, info) || info.name == QLatin1String("objectindex")
                || info.name == QLatin1String("subindex"))
                return fail(tr("Table %1 has no column %2 (in [%3]).").arg(table, currentKey, where));
            KeyColumn column;
            column.slot = int(slotSeenInRow.size());
            for (const KeyColumn &other : std::as_const(keyColumns)) {
                if (other.info.name == info.name)
                    column.slot = other.slot;
            }
            if (column.slot == int(slotSeenInRow.size()))
                slotSeenInRow.push_back(0);
            if (info.name == metadataColumn)
                column.kind = KeyColumn::Metadata;
            else if (info.name == QLatin1String("name") || info.name == QLatin1String("description"))
                column.kind = KeyColumn::SetterText;
            else if (info.stringId)
                column.kind = KeyColumn::StringId;
            else if (info.isInteger())
                column.kind = KeyColumn::Integer;
            column.info = info;
            known = int(keyColumns.size());
            keyColumns.append(column);
        }
        const KeyColumn &column = keyColumns.at(known);
        QVariant value;
        bool exactText = false;
        if (!objectColumnValue(column, position, where, value, exactText))
            return false;
        if (slotSeenInRow[size_t(column.slot)] == rowNumber)
            return fail(tr("Column %1 is given twice in [%2].").arg(column.info.name, where));
        slotSeenInRow[size_t(column.slot)] = rowNumber;
        columns.append(column.info.name);
        values.append(value);
        if (exactText)
            exact.append(column.info.name);
    }
    currentKey.clear();
    return true;
}

namespace {

// A number as the writer writes it (decimal, no sign, no leading zeros) that fits a qint64.
bool isPlainDecimal(QStringView text, qint64 &number)
{
    if (text.isEmpty() || text.size() > 18 || (text.size() > 1 && text.front() == QLatin1Char('0')))
        return false;
    number = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        number = number * 10 + (c.unicode() - '0');
    }
    return true;
}

} // namespace

bool DatabaseTextConverter::objectColumnValue(const KeyColumn &column, int position,
                                              const QString &where, QVariant &value,
                                              bool &exactText)
{
    const TextTree::Key &key = tree->nodes[size_t(tree->current())].keys[size_t(position)];
    exactText = false;
    const QVariant raw = decodeIniValue(tree->rawValue(key), bool(key.wrapped));
    switch (column.kind) {
    case KeyColumn::Metadata:
        value = raw.toByteArray();
        return true;
    case KeyColumn::SetterText:
        value = raw.toString();   // the setter turns these into string ids itself
        return true;
    case KeyColumn::Integer:
        // Most numbers stand as the writer wrote them, which is the text the setter is given.
        if (raw.typeId() == QMetaType::QString) {
            qint64 number = 0;
            if (isPlainDecimal(*static_cast<const QString *>(raw.constData()), number)
                && (!column.info.range || column.info.range->accepts(number))) {
                value = raw;
                return true;
            }
        }
        break;
    case KeyColumn::Text:
    case KeyColumn::StringId:
        break;
    }
    // What remains of the string id columns: device_class or denotation.
    const bool stringId = column.kind == KeyColumn::StringId;
    if (!columnValue(column.info, where, raw, stringId, value))
        return false;
    if (column.kind != KeyColumn::Text) {
        value = value.toString();
        return true;
    }
    // The setters simplify white space; a text such as a string default value is kept
    // exactly as saved.
    const QString &text = *static_cast<const QString *>(value.constData());
    exactText = text != Helper::simplified(text);
    return true;
}

bool DatabaseTextConverter::importObjects(const QString &table)
{
    TreeScope group(tree.get(), table);
    if (!expectNoKeys(table))
        return false;
    const QStringList objects = tree->childGroups();
    for (const QString &object : objects) {
        const QString where = table + QLatin1Char('/') + object;
        quint64 index = 0;
        if (!parseIndex(object, keyMaximum(table, "objectindex"), index))
            return fail(tr("[%1] is no object index.").arg(where));
        TreeScope objectGroup(tree.get(), object);
        if (!expectNoGroups(where))
            return false;
        // The whole row in one write: per column statements make large projects slow.
        QStringList columns;
        QVariantList values;
        QStringList exact;
        if (!objectRowValues(table, where, columns, values, exact))
            return false;
        if (!objectDataBase->setObjectIndexSqlValues(table, QString::number(index), columns, values, exact))
            return fail(tr("Values of [%1] could not be stored: %2")
                            .arg(where, objectDataBase->getLastError()));
    }
    return true;
}

bool DatabaseTextConverter::importSubObjects(const QString &table)
{
    TreeScope group(tree.get(), table);
    if (!expectNoKeys(table))
        return false;
    const QStringList objects = tree->childGroups();
    for (const QString &object : objects) {
        quint64 index = 0;
        if (!parseIndex(object, keyMaximum(table, "objectindex"), index))
            return fail(tr("[%1/%2] is no object index.").arg(table, object));
        TreeScope objectGroup(tree.get(), object);
        if (!expectNoKeys(table + QLatin1Char('/') + object))
            return false;
        const QStringList subObjects = tree->childGroups();
        for (const QString &subObject : subObjects) {
            const QString where = table + QLatin1Char('/') + object + QLatin1Char('/') + subObject;
            quint64 subIndex = 0;
            if (!parseIndex(subObject, keyMaximum(table, "subindex"), subIndex))
                return fail(tr("[%1] is no sub-index.").arg(where));
            TreeScope subGroup(tree.get(), subObject);
            if (!expectNoGroups(where))
                return false;
            // The whole row in one write: per column statements make large projects slow.
            QStringList columns;
            QVariantList values;
            QStringList exact;
            if (!objectRowValues(table, where, columns, values, exact))
                return false;
            if (!objectDataBase->setSubindexSqlValues(table, QString::number(index),
                                                      QString::number(subIndex), columns, values, exact))
                return fail(tr("Values of [%1] could not be stored: %2")
                                .arg(where, objectDataBase->getLastError()));
        }
    }
    return true;
}

bool DatabaseTextConverter::importDirectedTable(const QString &table, const QString &outerColumn,
                                                const QString &innerColumn)
{
    TreeScope group(tree.get(), table);
    if (!expectNoKeys(table))
        return false;
    const QStringList outers = tree->childGroups();
    for (const QString &outer : outers) {
        const QString outerWhere = table + QLatin1Char('/') + outer;
        // "number" or "number_direction" (a number present in both directions).
        const QStringList parts = outer.split(QLatin1Char('_'));
        quint64 number = 0;
        quint64 direction = 0;
        const bool hasDirection = parts.size() == 2;
        if (parts.size() > 2 || !parseDecimal(parts.first(), 0xFFFFFFFFu, number)
            || (hasDirection && !parseDecimal(parts.last(), 0xFF, direction)))
            return fail(tr("[%1] is no number (with an optional direction).").arg(outerWhere));
        TreeScope outerGroup(tree.get(), outer);
        currentKey.clear();
        // The numbers of the group names keep to their columns' ranges as the values do.
        const auto inRange = [&](const QString &column, quint64 value, const QString &at) {
            const ColumnRange *range = ValueRanges::storedColumn(table, column);
            if (!range || range->accepts(qint64(value)))
                return true;
            return fail(tr("The %1 %2 of [%3] is %4.").arg(column).arg(value).arg(at, range->refusal()));
        };
        if (!inRange(outerColumn, number, outerWhere) || (hasDirection && !inRange(directionColumn, direction, outerWhere)))
            return false;

        QStringList rows;
        if (innerColumn.isEmpty()) {
            rows.append(QString());
        } else {
            if (!expectNoKeys(outerWhere))
                return false;
            rows = tree->childGroups();
        }
        for (const QString &inner : std::as_const(rows)) {
            const QString where =
                inner.isEmpty() ? outerWhere : outerWhere + QLatin1Char('/') + inner;
            QStringList columns{outerColumn};
            QVariantList values{qlonglong(number)};
            std::unique_ptr<TreeScope> innerGroup;
            if (!inner.isEmpty()) {
                quint64 innerNumber = 0;
                if (!parseDecimal(inner, 0xFFFFFFFFu, innerNumber))
                    return fail(tr("[%1] is no number.").arg(where));
                columns.append(innerColumn);
                values.append(qlonglong(innerNumber));
                innerGroup = std::make_unique<TreeScope>(tree.get(), inner);
                currentKey.clear();
                if (!inRange(innerColumn, innerNumber, where))
                    return false;
            }
            if (!expectNoGroups(where) || !collectRowValues(table, where, columns, values))
                return false;
            if (hasDirection) {
                const qsizetype at = columns.indexOf(directionColumn);
                if (at < 0) {
                    columns.append(directionColumn);
                    values.append(qlonglong(direction));
                } else if (values.at(at).toLongLong() != qlonglong(direction)) {
                    return fail(tr("Direction in [%1] differs from its group name.").arg(where));
                }
            }
            if (!insertRow(table, columns, values, true))
                return false;
        }
    }
    return true;
}

bool DatabaseTextConverter::importUDSSettings(const QString &table)
{
    TreeScope group(tree.get(), table);
    if (!expectNoKeys(table))
        return false;
    if (tree->childGroups() != QStringList{QStringLiteral("sid")})
        return fail(tr("[%1] must hold exactly one group, sid.").arg(table));
    // The saved services replace the defaults that the new line received.
    SqlRows query;
    if (!run(query, QStringLiteral("DELETE FROM %1").arg(table)))
        return false;
    TreeScope sidGroup(tree.get(), QStringLiteral("sid"));
    if (!expectNoKeys(table + QStringLiteral("/sid")))
        return false;
    const QStringList services = tree->childGroups();
    for (const QString &service : services) {
        const QString where = table + QStringLiteral("/sid/") + service;
        quint64 sid = 0;
        if (!parseDecimal(service, keyMaximum(table, "sid"), sid))
            return fail(tr("[%1] is no UDS service identifier.").arg(where));
        TreeScope serviceGroup(tree.get(), service);
        QStringList columns{QStringLiteral("sid")};
        QVariantList values{qlonglong(sid)};
        if (!expectNoGroups(where) || !collectRowValues(table, where, columns, values)
            || !insertRow(table, columns, values, true))
            return false;
    }
    return true;
}

bool DatabaseTextConverter::importRows(const QString &table)
{
    TreeScope group(tree.get(), table);
    if (!expectNoKeys(table))
        return false;
    // Rows are numbered from 1; the file lists their groups in text order ("10" before "2").
    QList<QPair<quint64, QString>> rows;
    const QStringList groups = tree->childGroups();
    for (const QString &row : groups) {
        quint64 number = 0;
        if (!parseDecimal(row, 0xFFFFFFFFu, number))
            return fail(tr("[%1/%2] is no row number.").arg(table, row));
        rows.append({number, row});
    }
    std::sort(rows.begin(), rows.end());
    for (const auto &row : std::as_const(rows)) {
        const QString where = table + QLatin1Char('/') + row.second;
        TreeScope rowGroup(tree.get(), row.second);
        QStringList columns;
        QVariantList values;
        if (!expectNoGroups(where) || !collectRowValues(table, where, columns, values))
            return false;
        if (columns.isEmpty())
            continue;
        if (!insertRow(table, columns, values, false))
            return false;
    }
    return true;
}

// Here, where the reader's and the writer's parts are complete types.
DatabaseTextConverter::~DatabaseTextConverter() = default;
