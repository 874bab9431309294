#include "projectfilereader.h"

#include "objectdatabase.h"
#include "projectschema.h"
#include "perlinelist.h"
#include "valueranges.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

std::atomic<int> connectionCounter{0};

// A named connection that is removed again with the object.
class Connection
{
public:
    explicit Connection(const QString &purpose)
        : name(QStringLiteral("%1%2").arg(purpose).arg(++connectionCounter))
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    }
    ~Connection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase db;

private:
    QString name;
};

// Why a value of an integer column cannot be taken over; empty when it can. Keys must be
// whole numbers; a value outside its column's range would be read back as another value or
// as one nothing expects, a fraction cut.
QString integerFault(const ColumnRange *range, const QVariant &value, const QString &type, bool key)
{
    qint64 number = 0;
    if (type == QLatin1String("integer")) {
        number = value.toLongLong();
    } else if (type == QLatin1String("real")) {
        const double real = value.toDouble();
        if (real != double(qint64(real)))
            return QStringLiteral("no whole number");
        number = qint64(real);
    } else if (!key && (type == QLatin1String("null")
                        || (type == QLatin1String("text") && value.toString().isEmpty()))) {
        return QString(); // read as 0, as the records' defaults are, which every range holds
    } else {
        return QStringLiteral("no whole number");
    }
    if (range && !range->accepts(number))
        return range->refusal();
    if (!range && key && (number < 0 || number > qint64(0xFFFFFFFF)))
        return QStringLiteral("outside 0 to %1").arg(0xFFFFFFFFLL);
    return QString();
}

// The white space of the blank values the text form stores as empty texts.
bool isBlankText(const QVariant &value)
{
    if (value.isNull())
        return true;
    const QString text = value.toString();
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
    });
}

// The columns that name a row of table once blank values take their normal form (the settings
// item, a signal's numbers and direction), as both project forms key it; empty for the tables
// whose keys hold whole numbers only, which their unique constraints keep apart.
QStringList identityColumns(const ProjectSchema::Table &table)
{
    const QLatin1String name(table.name);
    if (table.keyColumns == QStringList{QStringLiteral("item")})
        return table.keyColumns;
    if (name == QLatin1String("PGNs") || name == QLatin1String("SPNs") || name == QLatin1String("CANIDs")
        || name == QLatin1String("DataElements"))
        return table.keyColumns + QStringList{QStringLiteral("direction")};
    return {};
}

struct FileColumn
{
    QString name;
    int hidden = 0; // 0 ordinary, 1 hidden (virtual tables), 2 and 3 generated
};

} // namespace

bool ProjectFileReader::fail(const QString &message)
{
    if (error.isEmpty())
        error = message;
    qCDebug(lcDatabase) << "project file:" << message;
    return false;
}

QString ProjectFileReader::oversizeCondition(const QString &quotedColumn)
{
    // Bytes of the stored form; length() of a text would count characters only up to a NUL.
    return QStringLiteral("(typeof(%1) IN ('text','blob') AND length(CAST(%1 AS BLOB)) > %2)")
        .arg(quotedColumn)
        .arg(MaxValueSize);
}

bool ProjectFileReader::build(const QString &sourcePath, const QString &targetPath)
{
    error.clear();
    warningList.clear();
    const QString fileName = QFileInfo(sourcePath).fileName();
    // SQLite reads real files only: a template shipped as a resource is read from a private copy.
    QString readPath = sourcePath;
    QTemporaryFile resourceCopy;
    if (sourcePath.startsWith(QLatin1Char(':'))) {
        QFile resource(sourcePath);
        if (!resource.open(QIODevice::ReadOnly) || !resourceCopy.open()
            || resourceCopy.write(resource.readAll()) != resource.size() || !resourceCopy.flush())
            return fail(tr("%1 cannot be opened: %2").arg(fileName, resource.errorString()));
        readPath = resourceCopy.fileName();
    }
    bool targetCreated = false;
    // The connections end with the lambda, before a refused working copy is removed.
    const bool ok = [&]() -> bool {
        Connection source(QStringLiteral("projectsource"));
        Connection target(QStringLiteral("projecttarget"));

        // Read-only and immutable: no journal, no lock, not a byte of the file is written.
        QUrl uri = QUrl::fromLocalFile(QFileInfo(readPath).absoluteFilePath());
        uri.setQuery(QStringLiteral("immutable=1"));
        source.db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        source.db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (!QFileInfo(readPath).isFile() || !source.db.open())
            return fail(tr("%1 cannot be opened: %2").arg(fileName, source.db.lastError().databaseText()));
        QSqlQuery read(source.db);
        read.setForwardOnly(true);
        // Functions of the file's schema may not run, and extensions are never loaded (the
        // driver leaves loading off).
        if (!read.exec(QStringLiteral("PRAGMA trusted_schema = OFF"))
            || !read.exec(QStringLiteral("PRAGMA query_only = ON")))
            return fail(tr("%1 cannot be read: %2").arg(fileName, read.lastError().databaseText()));

        // What SQLite itself holds the objects for, after parsing the file's schema.
        struct FileTable
        {
            QString name;
            QString kind;
        };
        QList<FileTable> fileTables;
        if (!read.exec(QStringLiteral("SELECT name, type FROM pragma_table_list WHERE schema = 'main'")))
            return fail(tr("%1 is no project file: %2").arg(fileName, read.lastError().databaseText()));
        while (read.next())
            fileTables.append({read.value(0).toString(), read.value(1).toString()});

        // Tables of the schema only; anything else is reported and left behind.
        QMap<QString, const ProjectSchema::Table *> kept; // stored name -> schema table
        QHash<QString, int> lineOf;
        for (const FileTable &t : std::as_const(fileTables)) {
            if (t.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue; // SQLite's own bookkeeping
            int line = -1;
            const ProjectSchema::Table *table = ProjectSchema::tableOf(t.name, &line);
            if (!table) {
                warningList.append(tr("Table %1 of %2 is not part of a project and was not taken over.")
                                       .arg(t.name, fileName));
                continue;
            }
            if (t.kind != QLatin1String("table")) {
                warningList.append(tr("%1 of %2 is a %3, not a table, and was not taken over.")
                                       .arg(t.name, fileName, t.kind));
                continue;
            }
            kept.insert(t.name, table);
            lineOf.insert(t.name, line);
        }
        if (!kept.contains(QStringLiteral("Nodes")))
            return fail(tr("%1 is no project file: it has no table of lines.").arg(fileName));

        // Lines first: they name the per-line tables.
        QList<int> lines;
        if (!read.exec(QStringLiteral("SELECT nodeId, typeof(nodeId) FROM \"Nodes\" ORDER BY nodeId")))
            return fail(tr("%1 cannot be read: %2").arg(fileName, read.lastError().databaseText()));
        while (read.next()) {
            const qint64 line = read.value(0).toLongLong();
            // 254 and 255 (clipboard, staging) are never saved: a file holding them would be
            // saved without them, and a project kept there lost.
            if (read.value(1).toString() != QLatin1String("integer") || line < 0
                || line >= ProjectLines::MaxLines)
                return fail(tr("%1 is no valid project file: table Nodes holds the line number %2 "
                               "(lines are numbered from 0 to %3).")
                                .arg(fileName, read.value(0).toString())
                                .arg(ProjectLines::MaxLines - 1));
            // Every per-line step would run once per copy of the row.
            if (!lines.isEmpty() && lines.last() == int(line))
                return fail(tr("%1 is no valid project file: table Nodes holds line %2 more than once.")
                                .arg(fileName)
                                .arg(line));
            lines.append(int(line));
        }
        if (lines.isEmpty())
            return fail(tr("%1 is no project file: it has no line.").arg(fileName));

        // The working copy: created empty from the schema.
        target.db.setDatabaseName(targetPath);
        // The caller may have created it empty, with the permissions it wants.
        if (QFileInfo(targetPath).size() != 0 || !target.db.open())
            return fail(tr("The working copy %1 cannot be created: %2").arg(targetPath, target.db.lastError().databaseText()));
        targetCreated = true;
        QSqlQuery write(target.db);
        write.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        write.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        for (const ProjectSchema::Table &table : ProjectSchema::tables()) {
            const QList<int> targets = table.perLine ? lines : QList<int>{-1};
            for (int line : targets) {
                for (const QString &statement : ProjectSchema::createStatements(table, line)) {
                    if (!write.exec(statement))
                        return fail(tr("The working copy cannot be created: %1").arg(write.lastError().databaseText()));
                }
            }
        }

        if (!target.db.transaction())
            return fail(tr("The working copy cannot be written: %1").arg(target.db.lastError().databaseText()));
        bool copied = true;
        // Strings first: older files may hold one text in several rows, which are folded onto
        // the first row's id; the string id columns of every later table are rewritten to it.
        QStringList order = kept.keys();
        const QString stringsName = QStringLiteral("Strings");
        if (order.removeAll(stringsName) > 0)
            order.prepend(stringsName);
        QHash<qint64, qint64> foldedIds; // id of a repeated row -> id of the text's first row
        for (auto name = order.cbegin(); copied && name != order.cend(); ++name) {
            const QString &stored = *name;
            const ProjectSchema::Table &table = *kept.value(stored);
            const int line = lineOf.value(stored);
            if (table.perLine && !lines.contains(line)) {
                warningList.append(tr("Table %1 of %2 belongs to no line of the project and was not taken over.")
                                       .arg(stored, fileName));
                continue;
            }

            // The file's columns as SQLite reports them; only the schema's ordinary ones are read.
            QList<FileColumn> fileColumns;
            QSqlQuery info(source.db);
            if (!info.prepare(QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?)"))) {
                copied = fail(tr("%1 cannot be read: %2").arg(fileName, info.lastError().databaseText()));
                break;
            }
            info.addBindValue(stored);
            if (!info.exec()) {
                copied = fail(tr("%1 cannot be read: %2").arg(fileName, info.lastError().databaseText()));
                break;
            }
            while (info.next())
                fileColumns.append({info.value(0).toString(), info.value(1).toInt()});
            QStringList columns;
            for (const FileColumn &c : std::as_const(fileColumns)) {
                const ProjectSchema::Column *known = table.column(c.name);
                if (!known) {
                    warningList.append(tr("Column %1 of table %2 in %3 is not part of a project and was not taken over.")
                                           .arg(c.name, stored, fileName));
                } else if (c.hidden != 0) {
                    warningList.append(tr("Column %1 of table %2 in %3 is computed by the file and was not taken over.")
                                           .arg(c.name, stored, fileName));
                } else if (!columns.contains(QLatin1String(known->name))) {
                    columns.append(QLatin1String(known->name));
                }
            }
            if (columns.isEmpty())
                continue;

            // Required columns an older file lacks get an empty value.
            QStringList insertColumns = columns;
            QVariantList fillers;
            for (const ProjectSchema::Column &c : table.columns) {
                const QString type = QString::fromLatin1(c.type);
                if (type.contains(QLatin1String("not null")) && !columns.contains(QLatin1String(c.name))) {
                    insertColumns.append(QLatin1String(c.name));
                    fillers.append(ProjectSchema::baseType(c) == QLatin1String("integer") ? QVariant(0)
                                                                                         : QVariant(QString()));
                }
            }

            // Only names of the schema reach the statements; values are bounded before they
            // are fetched.
            QStringList selected;
            for (const QString &column : std::as_const(columns)) {
                const QString q = ProjectSchema::quoteIdentifier(column);
                selected.append(QStringLiteral("CASE WHEN typeof(%1) IN ('text','blob') THEN substr(%1, 1, %2) ELSE %1 END, "
                                               "CASE WHEN %3 THEN 'oversize' ELSE typeof(%1) END")
                                    .arg(q)
                                    .arg(MaxValueSize)
                                    .arg(oversizeCondition(q)));
            }
            QStringList quotedInsert;
            QStringList marks;
            for (const QString &column : std::as_const(insertColumns)) {
                quotedInsert.append(ProjectSchema::quoteIdentifier(column));
                marks.append(QStringLiteral("?"));
            }
            const QString targetName = ProjectSchema::quoteIdentifier(table.nameFor(line));
            QSqlQuery rows(source.db);
            rows.setForwardOnly(true);
            if (!rows.exec(QStringLiteral("SELECT %1 FROM %2")
                               .arg(selected.join(QStringLiteral(", ")), ProjectSchema::quoteIdentifier(stored)))) {
                copied = fail(tr("Table %1 of %2 cannot be read: %3").arg(stored, fileName, rows.lastError().databaseText()));
                break;
            }
            QSqlQuery insert(target.db);
            // A later row with the same key replaces an earlier one (older files lack the
            // unique constraints); the count below reports it.
            if (!insert.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                    .arg(targetName, quotedInsert.join(QLatin1Char(',')), marks.join(QLatin1Char(','))))) {
                copied = fail(tr("The working copy cannot be written: %1").arg(insert.lastError().databaseText()));
                break;
            }
            // Folding needs both columns of Strings; without them the rows come over as they are.
            const bool folding = stored == stringsName && columns.contains(QLatin1String("id"))
                                 && columns.contains(QLatin1String("string"));
            const int idColumn = columns.indexOf(QLatin1String("id"));
            const int textColumn = columns.indexOf(QLatin1String("string"));
            QHash<QString, qint64> idOfText;
            QHash<qint64, QString> textOfId;
            QList<bool> remapped;
            for (const QString &column : std::as_const(columns))
                remapped.append(!folding && table.isStringId(column));
            // Each column's range and type, looked up once for the table, not for every value.
            QList<const ColumnRange *> ranges;
            QList<bool> integers;
            for (const QString &column : std::as_const(columns)) {
                const ProjectSchema::Column *c = table.column(column);
                ranges.append(ValueRanges::storedColumn(QLatin1String(table.name), column));
                integers.append(c && ProjectSchema::baseType(*c) == QLatin1String("integer"));
            }
            // Rows whose keys are equal once blanks are empty texts or 0 would be one row in the
            // text form: the last is kept, as for rows with the same key, and each key is named.
            const QStringList identity = identityColumns(table);
            QList<int> identityAt;
            for (const QString &column : identity)
                identityAt.append(int(columns.indexOf(column)));
            const bool textKey = identity == QStringList{QStringLiteral("item")};
            QHash<QString, qint64> rowOfKey;   // normal key -> rowid of the row kept so far
            QSet<QString> mergedKeys;
            QStringList mergedNames;           // in file order, the first few
            QSqlQuery removeEarlier(target.db);
            if (!identity.isEmpty() && !textKey
                && !removeEarlier.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(targetName))) {
                copied = fail(tr("The working copy cannot be written: %1").arg(removeEarlier.lastError().databaseText()));
                break;
            }
            qint64 rowCount = 0;
            while (copied && rows.next()) {
                QVariantList rowValues;
                rowValues.reserve(columns.size());
                for (int i = 0; i < columns.size(); ++i) {
                    const QVariant value = rows.value(2 * i);
                    const QString type = rows.value(2 * i + 1).toString();
                    const QString &column = columns.at(i);
                    if (type == QLatin1String("oversize")) {
                        copied = fail(tr("%1 is no valid project file: a value of column %2 in table %3 is too large.")
                                          .arg(fileName, column, stored));
                        break;
                    }
                    if (integers.at(i)) {
                        const QString fault = integerFault(ranges.at(i), value, type, table.keyColumns.contains(column));
                        if (!fault.isEmpty()) {
                            copied = fail(tr("%1 is no valid project file: table %2 holds %3 = %4, %5.")
                                              .arg(fileName, stored, column, value.toString(), fault));
                            break;
                        }
                    } else if (ranges.at(i) && !ranges.at(i)->accepts(value.toString())) {
                        copied = fail(tr("%1 is no valid project file: table %2 holds %3 = \"%4\", %5.")
                                          .arg(fileName, stored, column, value.toString(), ranges.at(i)->refusal()));
                        break;
                    }
                    if (remapped.at(i) && type == QLatin1String("integer"))
                        rowValues.append(foldedIds.value(value.toLongLong(), value.toLongLong()));
                    else
                        rowValues.append(value);
                }
                if (!copied)
                    break;
                if (folding) {
                    const qint64 id = rowValues.at(idColumn).toLongLong();
                    // A NULL text is the empty text, as the system stores it now.
                    const QString text = rowValues.at(textColumn).isNull() ? QStringLiteral("")
                                                                           : rowValues.at(textColumn).toString();
                    const auto first = idOfText.constFind(text);
                    if (first != idOfText.constEnd() && first.value() != id) {
                        foldedIds.insert(id, first.value());
                        continue;
                    }
                    // A repeated id (a file without the primary key) replaces the earlier row.
                    const auto replaced = textOfId.constFind(id);
                    if (replaced != textOfId.constEnd() && replaced.value() != text)
                        idOfText.remove(replaced.value());
                    idOfText.insert(text, id);
                    textOfId.insert(id, text);
                    rowValues[textColumn] = text;
                }
                QString key;
                if (!identity.isEmpty()) {
                    for (const int at : std::as_const(identityAt)) {
                        const QVariant value = at < 0 ? QVariant() : rowValues.at(at);
                        if (textKey) {
                            // The item in its normal form: the settings table's constraint
                            // then keeps the last row of the key.
                            if (isBlankText(value) && at >= 0)
                                rowValues[at] = QStringLiteral("");
                            key = rowValues.value(at).toString();
                        } else {
                            key += QString::number(value.toLongLong()) + QLatin1Char(',');
                        }
                    }
                    const auto earlier = rowOfKey.constFind(key);
                    if (earlier != rowOfKey.constEnd()) {
                        if (!mergedKeys.contains(key)) {
                            mergedKeys.insert(key);
                            if (mergedNames.size() < 10) {
                                QStringList parts;
                                const QStringList numbers = key.split(QLatin1Char(','));
                                for (int k = 0; k < identity.size(); ++k)
                                    parts.append(QStringLiteral("%1 = %2").arg(
                                        identity.at(k), textKey ? QLatin1Char('"') + key + QLatin1Char('"')
                                                                : numbers.value(k)));
                                mergedNames.append(parts.join(QStringLiteral(", ")));
                            }
                        }
                        if (!textKey) {
                            removeEarlier.addBindValue(earlier.value());
                            if (!removeEarlier.exec()) {
                                copied = fail(tr("Table %1 of %2 cannot be taken over: %3")
                                                  .arg(stored, fileName, removeEarlier.lastError().databaseText()));
                                break;
                            }
                        }
                    }
                }
                ++rowCount;
                for (const QVariant &value : std::as_const(rowValues))
                    insert.addBindValue(value);
                for (const QVariant &filler : std::as_const(fillers))
                    insert.addBindValue(filler);
                if (!insert.exec()) {
                    copied = fail(tr("Table %1 of %2 cannot be taken over: %3").arg(stored, fileName, insert.lastError().databaseText()));
                    break;
                }
                if (!identity.isEmpty())
                    rowOfKey.insert(key, insert.lastInsertId().toLongLong());
            }
            if (!copied)
                break;
            if (rows.lastError().isValid()) {
                copied = fail(tr("Table %1 of %2 cannot be read: %3").arg(stored, fileName, rows.lastError().databaseText()));
                break;
            }
            if (!mergedKeys.isEmpty()) {
                QString listed = mergedNames.join(QStringLiteral("; "));
                if (mergedKeys.size() > mergedNames.size())
                    listed += tr(" and %n more", nullptr, int(mergedKeys.size() - mergedNames.size()));
                warningList.append(tr("Table %1 of %2 held more than one row for %3 (a blank value counts as "
                                      "empty, or as 0 in a number column); the last row of each was kept.")
                                       .arg(stored, fileName, listed));
                continue;
            }
            QSqlQuery count(target.db);
            if (count.exec(QStringLiteral("SELECT count(*) FROM %1").arg(targetName)) && count.next()
                && count.value(0).toLongLong() < rowCount)
                warningList.append(tr("Table %1 of %2 held %3 rows with the same key; the last of each was kept.")
                                       .arg(stored, fileName)
                                       .arg(rowCount - count.value(0).toLongLong()));
        }
        if (!copied) {
            target.db.rollback();
        } else if (!target.db.commit()) {
            copied = fail(tr("The working copy cannot be written: %1").arg(target.db.lastError().databaseText()));
        }
        return copied;
    }();
    if (!ok && targetCreated)
        QFile::remove(targetPath);
    return ok;
}
