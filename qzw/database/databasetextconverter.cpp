#include "databasetextconverter.h"

#include "atomicfile.h"
#include "helper.h"
#include "objectdatabase.h"
#include "projectfilereader.h"
#include "projectschema.h"
#include "workingcopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString nodesTable = QStringLiteral("Nodes");
const QString stringsTable = QStringLiteral("Strings");
const QString directionColumn = QStringLiteral("direction");
const QString metadataColumn = QStringLiteral("metadata");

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

// Keeps beginGroup/endGroup balanced on every way out.
class GroupScope
{
public:
    GroupScope(QSettings *settings, const QString &group) : settings(settings)
    {
        settings->beginGroup(group);
    }
    ~GroupScope() { settings->endGroup(); }
    GroupScope(const GroupScope &) = delete;
    GroupScope &operator=(const GroupScope &) = delete;

private:
    QSettings *settings;
};

} // namespace

DatabaseTextConverter::DatabaseTextConverter(QObject *parent) : QObject(parent)
{
}

DatabaseTextConverter::~DatabaseTextConverter()
{
    releaseWorkDir();
}

void DatabaseTextConverter::releaseWorkDir()
{
    // The settings object must let go of its file before the folder holding it is removed.
    delete settings;
    if (!workDir.isEmpty())
        WorkingCopies::release(workDir);
    workDir.clear();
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
            columns.append({QLatin1String(column.name), ProjectSchema::baseType(column)});
    }
    return columns;
}

bool DatabaseTextConverter::findColumn(const QString &table, const QString &key, ColumnInfo &column)
{
    // Asked once per value of the file: the one column is looked up, no list is built.
    const ProjectSchema::Table *known = ProjectSchema::tableOf(table, nullptr);
    const ProjectSchema::Column *found = known ? known->column(key) : nullptr;
    if (!found || !objectDataBase->isColumnOf(table, key))
        return false;
    column = {QLatin1String(found->name), ProjectSchema::baseType(*found)};
    return true;
}

QString DatabaseTextConverter::location() const
{
    if (!settings || lineOfPath.isEmpty())
        return QString();
    const QString group = settings->group();
    int line = currentKey.isEmpty() ? 0 : lineOfPath.value(group + QLatin1Char('/') + currentKey);
    if (line == 0)
        line = lineOfPath.value(group);
    if (line == 0)
        return QString();
    return tr("%1, line %2: ").arg(inputPath).arg(line);
}

bool DatabaseTextConverter::startRun(const QString &path)
{
    error.clear();
    warningList.clear();
    lineOfPath.clear();
    currentKey.clear();
    scannedKeys = 0;
    if (!objectDataBase)
        return fail(tr("No project database given."));
    if (path.isEmpty())
        return fail(tr("No text file given."));
    return true;
}

void DatabaseTextConverter::sweepLeftovers()
{
    WorkingCopies::sweep(QDir::tempPath(), QStringLiteral("qzwtext-*"));
}

bool DatabaseTextConverter::newWorkDir()
{
    releaseWorkDir();
    // Folders of runs that were killed are removed; the lock comes before the folder, so a
    // sweep of another instance never takes a folder in use.
    const QString tempRoot = QDir::tempPath();
    sweepLeftovers();
    for (int attempt = 0; attempt < 100 && workDir.isEmpty(); ++attempt) {
        const QString candidate = tempRoot + QStringLiteral("/qzwtext-%1-%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(QRandomGenerator::global()->generate());
        if (QFileInfo::exists(candidate) || !WorkingCopies::claim(candidate))
            continue;
        // Private: it holds a full copy of the project.
        if (!QDir().mkdir(candidate, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            WorkingCopies::release(candidate);
            return fail(tr("Could not create a temporary folder in %1.").arg(tempRoot));
        }
        workDir = candidate;
    }
    if (workDir.isEmpty())
        return fail(tr("Could not create a temporary folder in %1.").arg(tempRoot));
    return true;
}

// ---- Writer ----------------------------------------------------------------------------------

// Every column of a row but the key columns that name its group; string ids are written as
// their texts.
void DatabaseTextConverter::writeRecord(const QString &kind, const QSqlRecord &record,
                                        const QStringList &keyColumns)
{
    for (int i = 0; i < record.count(); ++i) {
        const QString column = record.fieldName(i);
        const QVariant value = record.value(i);
        if (keyColumns.contains(column, Qt::CaseInsensitive))
            continue;
        if (column == metadataColumn
            && (kind == QLatin1String("Objects") || kind == QLatin1String("SubObjects"))) {
            // "0" stands for no metadata; of an object only a map with entries is worth keeping.
            const QByteArray blob = value.isNull() ? QByteArray() : value.toByteArray();
            bool useful = !blob.isEmpty();
            if (useful && kind == QLatin1String("Objects")) {
                ObjectDataBase::MetadataMap map;
                useful = ObjectDataBase::decodeMetadata(blob, map) && !map.isEmpty();
            }
            settings->setValue(column, useful ? blob : QByteArray("0"));
        } else if (isStringIdColumn(kind, column)) {
            settings->setValue(column, objectDataBase->getString(value.toUInt()));
        } else {
            settings->setValue(column, textOf(value));
        }
    }
}

// Every row of table in a group of its own, named by groupOf.
bool DatabaseTextConverter::exportRecords(const QString &table, const QString &order,
                                          const QStringList &keyColumns,
                                          const std::function<QString(const QSqlRecord &)> &groupOf)
{
    SqlRows query;
    if (!run(query, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order)))
        return false;
    const QString kind = classify(table).kind;
    GroupScope group(settings, table);
    while (query.next()) {
        const QSqlRecord record = query.record();
        GroupScope row(settings, groupOf(record));
        writeRecord(kind, record, keyColumns);
    }
    return true;
}

bool DatabaseTextConverter::convertSqlToText()
{
    if (!startRun(outputPath))
        return false;

    // QSettings writes a file of its own making; it goes to a private folder and replaces
    // the target only once complete, so a failure leaves the previous file as it was.
    if (!newWorkDir())
        return false;
    const QString tempPath = workDir + QStringLiteral("/project.zvqt");
    settings = new QSettings(tempPath, QSettings::IniFormat, this);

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
    QStringList names;
    for (const TableName &table : std::as_const(tables)) {
        if (table.kind != stringsTable)
            names.append(table.name());
    }
    if (!normalizeEmptyValues(names))
        return false;

    for (const TableName &table : std::as_const(tables)) {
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

    settings->sync();
    const bool written = settings->status() == QSettings::NoError;
    delete settings;
    if (!written)
        return fail(tr("Could not write the temporary file %1.").arg(tempPath));
    QFile temp(tempPath);
    if (!temp.open(QIODevice::ReadOnly))
        return fail(tr("Could not read the temporary file %1: %2")
                        .arg(tempPath, temp.errorString()));
    const QByteArray content = temp.readAll();
    temp.close();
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
        const QByteArray old = previous.readAll();
        previous.close();
        if (!AtomicFile::writeFile(backup, old, &writeError))
            return fail(tr("Could not write %1: %2").arg(backup, writeError));
    }
    if (!AtomicFile::writeFile(outputPath, content, &writeError))
        return fail(tr("Could not write %1: %2").arg(outputPath, writeError));
    if (!hadFile)
        QFile::remove(backup);   // a backup of an earlier file of that name is stale
    return true;
}

// NULL and blank values are stored as 0 or '' in the project itself, so that file and project
// agree and every integer in the file is a number.
bool DatabaseTextConverter::normalizeEmptyValues(const QStringList &tables)
{
    static const QString whiteSpace = QStringLiteral(" \t\n\r\v\f");
    SqlRows query;
    for (const QString &table : tables) {
        for (const ColumnInfo &column : columnInfo(table)) {
            const QString name = quoted(column.name);
            if (column.type.contains(QLatin1String("integer"))) {
                if (!run(query, QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 IS NULL OR %2 = ''")
                                    .arg(table, name)))
                    return false;
            } else if (column.type.contains(QLatin1String("text"))) {
                if (!run(query,
                         QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 IS NULL "
                                        "OR (%2 <> '' AND trim(%2, ?) = '')")
                             .arg(table, name),
                         {whiteSpace}))
                    return false;
            }
        }
    }
    return true;
}

bool DatabaseTextConverter::exportSettingsTable(const QString &table)
{
    SqlRows query;
    if (!run(query, QStringLiteral("SELECT item, value FROM %1 ORDER BY item").arg(table)))
        return false;
    GroupScope group(settings, table);
    while (query.next()) {
        const QString item = query.value(0).toString();
        // A backslash would be read back as a group separator.
        if (item.isEmpty() || item.contains(QLatin1Char('\\'))) {
            warn(tr("Item \"%1\" of %2 cannot be written in the text form.").arg(item, table));
            continue;
        }
        settings->setValue(item, textOf(query.value(1)));
    }
    return true;
}

bool DatabaseTextConverter::exportNodes()
{
    return exportRecords(nodesTable, QStringLiteral("nodeId"), {QStringLiteral("nodeId")},
                         [](const QSqlRecord &record) {
                             return QString::number(record.value(QStringLiteral("nodeId")).toUInt());
                         });
}

bool DatabaseTextConverter::exportObjects(const QString &table)
{
    return exportRecords(table, QStringLiteral("objectindex"), {QStringLiteral("objectindex")},
                         [](const QSqlRecord &record) {
                             const uint index = record.value(QStringLiteral("objectindex")).toUInt();
                             return QStringLiteral("0x") + QString::number(index, 16);
                         });
}

bool DatabaseTextConverter::exportSubObjects(const QString &table)
{
    return exportRecords(table, QStringLiteral("objectindex, subindex"),
                         {QStringLiteral("objectindex"), QStringLiteral("subindex")},
                         [](const QSqlRecord &record) {
                             const uint index = record.value(QStringLiteral("objectindex")).toUInt();
                             const uint subIndex = record.value(QStringLiteral("subindex")).toUInt();
                             return QStringLiteral("0x%1/0x%2").arg(QString::number(index, 16),
                                                                    QString::number(subIndex, 16));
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
    QList<QSqlRecord> rows;
    QHash<qint64, QSet<qint64>> directions;
    while (query.next()) {
        rows.append(query.record());
        directions[rows.last().value(outerColumn).toLongLong()].insert(
            rows.last().value(directionColumn).toLongLong());
    }

    const QString kind = classify(table).kind;
    GroupScope group(settings, table);
    QSet<QString> written;
    for (const QSqlRecord &record : std::as_const(rows)) {
        const qint64 outer = record.value(outerColumn).toLongLong();
        QString path = QString::number(outer);
        if (directions.value(outer).size() > 1)
            path += QLatin1Char('_') + QString::number(record.value(directionColumn).toLongLong());
        if (!innerColumn.isEmpty())
            path += QLatin1Char('/') + QString::number(record.value(innerColumn).toLongLong());
        if (written.contains(path)) {
            warn(tr("%1 holds two rows for %2 in the same direction; only the first was written.")
                     .arg(table, path));
            continue;
        }
        written.insert(path);
        GroupScope row(settings, path);
        writeRecord(kind, record, {outerColumn, innerColumn});
    }
    return true;
}

bool DatabaseTextConverter::exportUDSSettings(const QString &table)
{
    return exportRecords(table, QStringLiteral("sid"), {QStringLiteral("sid")},
                         [](const QSqlRecord &record) {
                             return QStringLiteral("sid/") + textOf(record.value(QStringLiteral("sid")));
                         });
}

// Tables without a key: every row in a group of its own, numbered from 1 in stored order.
bool DatabaseTextConverter::exportRows(const QString &table)
{
    int number = 0;
    return exportRecords(table, QStringLiteral("rowid"), {}, [&number](const QSqlRecord &) {
        return QString::number(++number);
    });
}

// ---- Reader ----------------------------------------------------------------------------------

namespace {

// A key or section as QSettings decodes it: "\" separates groups, "%XX" and "%UXXXX" are
// escaped characters.
QString decodeIniKey(const QByteArray &raw)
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

QList<QByteArray> splitLines(const QByteArray &content)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = content.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = content.at(i);
        if (c != '\n' && c != '\r')
            continue;
        lines.append(content.mid(start, i - start));
        if (c == '\r' && i + 1 < size && content.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(content.mid(start));
    return lines;
}

struct ScannedRow
{
    QString path;
    int line = 0;
    QSet<QString> keys;
};

} // namespace

bool DatabaseTextConverter::scanText(const QByteArray &content, QByteArray &clean)
{
    QByteArray text = content;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const QList<QByteArray> lines = splitLines(text);

    const auto reject = [this](int line, const QString &reason) {
        return fail(tr("%1, line %2: %3").arg(inputPath).arg(line).arg(reason));
    };
    QString section;
    QHash<QString, QPair<QByteArray, int>> valueOf;   // key path -> value as written, line
    QSet<QString> sections;
    QHash<QString, QList<ScannedRow>> rowsOf;   // section -> rows in file order
    QHash<QString, qsizetype> rowIndex;          // section/row path -> index in rowsOf

    clean.clear();
    clean.reserve(text.size() + 64);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNumber = int(n + 1);
        const QByteArray line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const QByteArray name = line.mid(1, line.size() - 2);
            if (!line.endsWith(']') || name.trimmed().isEmpty() || name.contains('[')
                || name.contains(']') || name.contains('"'))
                return reject(lineNumber, tr("incomplete or malformed group header %1.")
                                              .arg(QString::fromUtf8(line)));
            section = decodeIniKey(name.trimmed());
            if (section == QLatin1String("General"))
                section.clear();
            if (sections.contains(section))
                warn(tr("%1, line %2: group [%3] appears a second time; its keys were read as "
                        "one group.")
                         .arg(inputPath)
                         .arg(lineNumber)
                         .arg(section));
            sections.insert(section);
            clean += line + '\n';
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            return reject(lineNumber, tr("the line is neither a group header nor a key with a "
                                         "value."));
        const QByteArray rawKey = line.left(equals).trimmed();
        QByteArray value = line.mid(equals + 1).trimmed();
        if (rawKey.isEmpty() || rawKey.contains('"'))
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
            if (value.contains(',') || value.contains(';'))
                value = '"' + value + '"';
        }

        const QString key = decodeIniKey(rawKey);
        const QString path = section.isEmpty() ? key : section + QLatin1Char('/') + key;
        const auto seen = valueOf.constFind(path);
        if (seen != valueOf.cend()) {
            if (seen->first != value)
                return reject(lineNumber, tr("key %1 was given before, on line %2, with another "
                                             "value.")
                                              .arg(key)
                                              .arg(seen->second));
            warn(tr("%1, line %2: repeats line %3 and was read once.")
                     .arg(inputPath)
                     .arg(lineNumber)
                     .arg(seen->second));
            continue;
        }
        valueOf.insert(path, {value, lineNumber});
        ++scannedKeys;
        lineOfPath.insert(path, lineNumber);
        for (qsizetype at = path.lastIndexOf(QLatin1Char('/')); at > 0;
             at = path.lastIndexOf(QLatin1Char('/'), at - 1)) {
            const QString group = path.left(at);
            if (lineOfPath.contains(group))
                break;   // its parents were entered with it
            lineOfPath.insert(group, lineNumber);
        }

        // Rows: the key path without its last part.
        const qsizetype lastSlash = key.lastIndexOf(QLatin1Char('/'));
        const QString row = lastSlash < 0 ? QString() : key.left(lastSlash);
        const QString rowPath = section + QLatin1Char('/') + row;
        auto index = rowIndex.constFind(rowPath);
        if (index == rowIndex.cend()) {
            QList<ScannedRow> &rows = rowsOf[section];
            index = rowIndex.insert(rowPath, rows.size());
            rows.append({row, lineNumber, {}});
        }
        rowsOf[section][*index].keys.insert(key.mid(lastSlash + 1));

        clean += rawKey + '=' + value + '\n';
    }

    // Every row of a table carries the same columns; one lacking some was cut or lost in a
    // merge, and reading it would fill in defaults without a word.
    for (auto it = rowsOf.cbegin(); it != rowsOf.cend(); ++it) {
        const QList<ScannedRow> &rows = it.value();
        if (rows.size() < 2)
            continue;
        QSet<QString> all;
        for (const ScannedRow &row : rows)
            all.unite(row.keys);
        for (const ScannedRow &row : rows) {
            if (row.keys.size() == all.size())
                continue;
            QStringList missing = (all - row.keys).values();
            missing.sort();
            return reject(row.line, tr("row %1 of [%2] lacks %3, which the other rows have.")
                                        .arg(row.path.isEmpty() ? tr("(top)") : row.path,
                                             it.key(), missing.join(QStringLiteral(", "))));
        }
    }
    return true;
}

bool DatabaseTextConverter::convertTextToSql()
{
    if (!startRun(inputPath))
        return false;

    // QSettings may answer from an earlier parse of the same path; a private copy is read
    // fresh, and a file that cannot be read is told apart from an empty one.
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly))
        return fail(tr("Could not read %1: %2").arg(inputPath, input.errorString()));
    const QByteArray content = input.readAll();
    input.close();
    QByteArray clean;
    if (!scanText(content, clean))
        return false;
    if (!newWorkDir())
        return false;
    const QString copyPath = workDir + QStringLiteral("/input.zvqt");
    QString copyError;
    if (!AtomicFile::writeFile(copyPath, clean, &copyError))
        return fail(tr("Could not copy %1: %2").arg(inputPath, copyError));
    settings = new QSettings(copyPath, QSettings::IniFormat, this);
    if (settings->status() != QSettings::NoError)
        return fail(tr("%1 is not a text form of a project: its format is broken.").arg(inputPath));
    // The scan and QSettings must agree on every key; otherwise part of the file is lost.
    if (settings->allKeys().size() != scannedKeys)
        return fail(tr("%1 could not be read whole: %2 keys were found, %3 read.")
                        .arg(inputPath)
                        .arg(scannedKeys)
                        .arg(settings->allKeys().size()));

    if (!expectNoKeys(QString()))
        return false;
    QStringList groups = settings->childGroups();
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
    const QStringList keys = settings->childKeys();
    if (keys.isEmpty())
        return true;
    if (where.isEmpty())
        return fail(tr("Key %1 stands outside of any table group.").arg(keys.first()));
    return fail(tr("Unexpected key %1 in [%2].").arg(keys.first(), where));
}

bool DatabaseTextConverter::expectNoGroups(const QString &where)
{
    const QStringList groups = settings->childGroups();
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
        bool ok = false;
        const qint64 number = Helper::toInt64(text, &ok);
        if (!ok)
            return fail(tr("Value \"%1\" of %2 in [%3] is no number.")
                            .arg(text, column.name, where));
        // A number wider than its field in the project's records would be read back as
        // another value.
        const qint64 maximum = ProjectSchema::valueMaximum(column.name);
        if (maximum >= 0 && (number < 0 || number > maximum))
            return fail(tr("Value %1 of %2 in [%3] is outside 0 to %4.")
                            .arg(text, column.name, where)
                            .arg(maximum));
        value = qlonglong(number);
    } else {
        value = text;
    }
    return true;
}

bool DatabaseTextConverter::collectRowValues(const QString &table, const QString &where,
                                             QStringList &columns, QVariantList &values)
{
    const QStringList keys = settings->childKeys();
    for (const QString &key : keys) {
        currentKey = key;
        ColumnInfo column;
        if (!findColumn(table, key, column))
            return fail(tr("Table %1 has no column %2 (in [%3]).").arg(table, key, where));
        if (columns.contains(column.name, Qt::CaseInsensitive))
            return fail(tr("Column %1 is given twice in [%2].").arg(column.name, where));
        QVariant value;
        if (!columnValue(column, where, settings->value(key),
                         isStringIdColumn(classify(table).kind, column.name), value))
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
    GroupScope group(settings, nodesTable);
    if (!expectNoKeys(nodesTable))
        return false;
    SqlRows query;
    const QStringList nodes = settings->childGroups();
    for (const QString &node : nodes) {
        quint64 line = 0;
        // The clipboard and staging nodes (254, 255) are never saved; a file holding them
        // would lose them on its next save.
        if (!parseDecimal(node, ObjectDataBase::MaxProjectLines - 1, line))
            return fail(tr("[Nodes/%1] is no line number from 0 to %2.")
                            .arg(node)
                            .arg(ObjectDataBase::MaxProjectLines - 1));
        const QString where = nodesTable + QLatin1Char('/') + node;
        GroupScope nodeGroup(settings, node);
        if (!expectNoGroups(where))
            return false;
        if (!objectDataBase->addNode(quint8(line), ObjectDataBase::NODE_DATA_T()))
            return fail(tr("Line %1 could not be created.").arg(line));
        // Each column is stored exactly as saved: empty texts stay empty.
        const QStringList keys = settings->childKeys();
        for (const QString &key : keys) {
            currentKey = key;
            ColumnInfo column;
            if (!findColumn(nodesTable, key, column))
                return fail(tr("Table Nodes has no column %1 (in [%2]).").arg(key, where));
            if (column.name.compare(QLatin1String("nodeId"), Qt::CaseInsensitive) == 0)
                return fail(tr("Unexpected key %1 in [%2].").arg(key, where));
            QVariant value;
            if (!columnValue(column, where, settings->value(key), false, value))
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
    GroupScope group(settings, table);
    // Description items carry their line suffix already.
    if (table == QLatin1String("DescriptionSettings"))
        objectDataBase->setCurrentLine(0);
    const QStringList keys = settings->allKeys();
    for (const QString &key : keys) {
        currentKey = key;
        const QVariant raw = settings->value(key);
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

QStringList DatabaseTextConverter::keysMetadataLast() const
{
    QStringList keys = settings->childKeys();
    // The metadata needs the row, which the other columns create.
    std::stable_partition(keys.begin(), keys.end(), [](const QString &key) {
        return key.compare(metadataColumn, Qt::CaseInsensitive) != 0;
    });
    return keys;
}

bool DatabaseTextConverter::objectColumnValue(const QString &table, const QString &key,
                                              const QString &where, QString &column,
                                              QVariant &value, bool &exactText)
{
    ColumnInfo info;
    if (!findColumn(table, key, info) || info.name == QLatin1String("objectindex")
        || info.name == QLatin1String("subindex"))
        return fail(tr("Table %1 has no column %2 (in [%3]).").arg(table, key, where));
    column = info.name;
    exactText = false;
    const QVariant raw = settings->value(key);
    if (info.name == metadataColumn) {
        value = raw.toByteArray();
    } else if (info.name == QLatin1String("name") || info.name == QLatin1String("description")) {
        value = raw.toString();   // the setter turns these into string ids itself
    } else {
        // What remains of the string id columns: device_class or denotation.
        const bool stringId = isStringIdColumn(classify(table).kind, info.name);
        if (!columnValue(info, where, raw, stringId, value))
            return false;
        value = value.toString();
        // The setters simplify white space; a text such as a string default value is kept
        // exactly as saved.
        const QString text = value.toString();
        exactText = !info.isInteger() && !stringId
                    && text != text.simplified();
    }
    return true;
}

bool DatabaseTextConverter::importObjects(const QString &table)
{
    GroupScope group(settings, table);
    if (!expectNoKeys(table))
        return false;
    const QStringList objects = settings->childGroups();
    for (const QString &object : objects) {
        const QString where = table + QLatin1Char('/') + object;
        quint64 index = 0;
        if (!parseIndex(object, 0xFFFF, index))
            return fail(tr("[%1] is no object index.").arg(where));
        GroupScope objectGroup(settings, object);
        if (!expectNoGroups(where))
            return false;
        // The whole row in one write: per column statements make large projects slow.
        QStringList columns;
        QVariantList values;
        QStringList exact;
        for (const QString &key : keysMetadataLast()) {
            QString column;
            QVariant value;
            bool exactText = false;
            currentKey = key;
            if (!objectColumnValue(table, key, where, column, value, exactText))
                return false;
            if (columns.contains(column))
                return fail(tr("Column %1 is given twice in [%2].").arg(column, where));
            columns.append(column);
            values.append(value);
            if (exactText)
                exact.append(column);
        }
        currentKey.clear();
        if (!objectDataBase->setObjectIndexSqlValues(table, QString::number(index), columns, values, exact))
            return fail(tr("Values of [%1] could not be stored: %2")
                            .arg(where, objectDataBase->getLastError()));
    }
    return true;
}

bool DatabaseTextConverter::importSubObjects(const QString &table)
{
    GroupScope group(settings, table);
    if (!expectNoKeys(table))
        return false;
    const QStringList objects = settings->childGroups();
    for (const QString &object : objects) {
        quint64 index = 0;
        if (!parseIndex(object, 0xFFFF, index))
            return fail(tr("[%1/%2] is no object index.").arg(table, object));
        GroupScope objectGroup(settings, object);
        if (!expectNoKeys(table + QLatin1Char('/') + object))
            return false;
        const QStringList subObjects = settings->childGroups();
        for (const QString &subObject : subObjects) {
            const QString where = table + QLatin1Char('/') + object + QLatin1Char('/') + subObject;
            quint64 subIndex = 0;
            if (!parseIndex(subObject, 0xFF, subIndex))
                return fail(tr("[%1] is no sub-index.").arg(where));
            GroupScope subGroup(settings, subObject);
            if (!expectNoGroups(where))
                return false;
            // The whole row in one write: per column statements make large projects slow.
            QStringList columns;
            QVariantList values;
            QStringList exact;
            for (const QString &key : keysMetadataLast()) {
                QString column;
                QVariant value;
                bool exactText = false;
                currentKey = key;
                if (!objectColumnValue(table, key, where, column, value, exactText))
                    return false;
                if (columns.contains(column))
                    return fail(tr("Column %1 is given twice in [%2].").arg(column, where));
                columns.append(column);
                values.append(value);
                if (exactText)
                    exact.append(column);
            }
            currentKey.clear();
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
    GroupScope group(settings, table);
    if (!expectNoKeys(table))
        return false;
    const QStringList outers = settings->childGroups();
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
        GroupScope outerGroup(settings, outer);

        QStringList rows;
        if (innerColumn.isEmpty()) {
            rows.append(QString());
        } else {
            if (!expectNoKeys(outerWhere))
                return false;
            rows = settings->childGroups();
        }
        for (const QString &inner : std::as_const(rows)) {
            const QString where =
                inner.isEmpty() ? outerWhere : outerWhere + QLatin1Char('/') + inner;
            QStringList columns{outerColumn};
            QVariantList values{qlonglong(number)};
            std::unique_ptr<GroupScope> innerGroup;
            if (!inner.isEmpty()) {
                quint64 innerNumber = 0;
                if (!parseDecimal(inner, 0xFFFFFFFFu, innerNumber))
                    return fail(tr("[%1] is no number.").arg(where));
                columns.append(innerColumn);
                values.append(qlonglong(innerNumber));
                innerGroup = std::make_unique<GroupScope>(settings, inner);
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
    GroupScope group(settings, table);
    if (!expectNoKeys(table))
        return false;
    if (settings->childGroups() != QStringList{QStringLiteral("sid")})
        return fail(tr("[%1] must hold exactly one group, sid.").arg(table));
    // The saved services replace the defaults that the new line received.
    SqlRows query;
    if (!run(query, QStringLiteral("DELETE FROM %1").arg(table)))
        return false;
    GroupScope sidGroup(settings, QStringLiteral("sid"));
    if (!expectNoKeys(table + QStringLiteral("/sid")))
        return false;
    const QStringList services = settings->childGroups();
    for (const QString &service : services) {
        const QString where = table + QStringLiteral("/sid/") + service;
        quint64 sid = 0;
        if (!parseDecimal(service, 0xFF, sid))
            return fail(tr("[%1] is no UDS service identifier.").arg(where));
        GroupScope serviceGroup(settings, service);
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
    GroupScope group(settings, table);
    if (!expectNoKeys(table))
        return false;
    // Rows are numbered from 1; the file lists their groups in text order ("10" before "2").
    QList<QPair<quint64, QString>> rows;
    const QStringList groups = settings->childGroups();
    for (const QString &row : groups) {
        quint64 number = 0;
        if (!parseDecimal(row, 0xFFFFFFFFu, number))
            return fail(tr("[%1/%2] is no row number.").arg(table, row));
        rows.append({number, row});
    }
    std::sort(rows.begin(), rows.end());
    for (const auto &row : std::as_const(rows)) {
        const QString where = table + QLatin1Char('/') + row.second;
        GroupScope rowGroup(settings, row.second);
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
