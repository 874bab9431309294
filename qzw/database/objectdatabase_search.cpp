/*
 * Implements the searches, PDO-mapping checks and single-value reads and writes of ObjectDataBase
 * over the per-line tables "Objects<line>" and "SubObjects<line>". Column names that arrive as
 * text are checked with isColumnOf or isSearchColumn and then spelled through columnSql before
 * they are put into SQL; values are bound with execBound. The multi-column writers take a fixed
 * path: lineOfTable finds the line, knownColumnSql resolves the column list, collectRowColumns
 * builds the bound texts, rowUpsertSql and upsertSql give one insert-or-update statement, and
 * metadata is written afterwards through the metadata setters. knownColumnSql and rowUpsertSql
 * share the rowShapes and upsertStatements caches under cacheMutex, and every writer returns early
 * while isBlockUpdates is set.
 */
#include "objectdatabase.h"
#include "projectschema.h"

#include "helper.h"
#include "odlane/cohelper.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>

// Object searches, PDO-mapping lookups and single-column access.

namespace {

// The index fills the low 16 bits and the sub-index bits 16 to 23. For example, index 0x1600 with
// sub-index 2 gives 0x00021600. The search functions return lists of these values and also use
// them as de-duplication keys.
inline quint32 packPair(quint16 index, quint8 subIndex)
{
    return quint32(index) | (quint32(subIndex) << 16);
}

// "^[0-9]+$" as a regular expression reads it: digits, optionally followed by one line end.
bool isPlainNumber(const QString &text)
{
    // Only one trailing '\n' is dropped. So "12\n" passes, while "12\n\n", "" and "-1" fail. Only
    // the ASCII digits 0 to 9 count.
    QStringView digits(text);
    if (digits.endsWith(QLatin1Char('\n')))
        digits.chop(1);
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return true;
}

// A value compared "as written": the number an SQL literal of that text would be, bound as a
// number. Texts that are no number give an invalid variant.
QVariant sqlNumber(const QString &text)
{
    // Decimal is tried first, then "0x" hex, then a real number. After trimming, " 42 " gives 42,
    // "0x1A" gives 26 (the base-10 parse rejects the prefix), and "1e3" gives 1000.0.
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong integer = t.toLongLong(&ok, 10);
    if (ok)
        return integer;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const qlonglong hex = t.mid(2).toLongLong(&ok, 16);
        if (ok)
            return hex;
    }
    const double real = t.toDouble(&ok);
    if (ok)
        return real;
    return QVariant();
}

// Line of a table name "<prefix><line>" (prefix without regard to case), -1 otherwise.
int lineOfTable(const QString &table, const QString &prefix)
{
    // With the prefix "Objects", "objects12" gives 12, while "Objects", "Objects256" and
    // "SubObjects3" give -1. The bound of 255 keeps the result a valid quint8 line and a valid
    // index for lineTableName.
    if (!table.startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    const QString number = table.mid(prefix.size());
    if (!isPlainNumber(number))
        return -1;
    bool ok = false;
    const uint line = number.toUInt(&ok);
    return ok && line <= 255 ? int(line) : -1;
}

// "Objects<line>" / "SubObjects<line>", formatted once: the text form names one for every row.
const QString &lineTableName(bool subObjects, int line)
{
    // Built once, on first use, by a function-local static. line must be 0 to 255, which callers
    // get from lineOfTable. The returned reference stays valid for the life of the program.
    static const QList<QStringList> names = [] {
        QList<QStringList> lists(2);
        for (int i = 0; i <= 255; ++i) {
            lists[0].append(QStringLiteral("Objects%1").arg(i));
            lists[1].append(QStringLiteral("SubObjects%1").arg(i));
        }
        return lists;
    }();
    return names.at(subObjects ? 1 : 0).at(line);
}

} // namespace

// A plain number passes without any lookup, so SQL such as "5 = ?" compares a literal. columnSql
// then returns that number unquoted.
bool ObjectDataBase::isSearchColumn(const QString &table, const QString &column)
{
    return isPlainNumber(column) || isColumnOf(table, column);
}

namespace {

// The schema's own spelling of a checked column (or the number itself), quoted for SQL.
QString columnSql(ObjectDataBase *odb, const QString &table, const QString &column)
{
    // A number goes into the SQL as it is. The empty result for an unknown column must not reach
    // SQL, so every caller checks isColumnOf or isSearchColumn first.
    if (isPlainNumber(column))
        return column;
    const QStringList columns = odb->tableColumns(table);
    // Mostly spelled as the schema spells it: compared exactly first.
    if (columns.contains(column))
        return ProjectSchema::quoteIdentifier(column);
    // The case-insensitive fallback still returns the schema's own spelling. For example, "NAME"
    // becomes the quoted form of "name".
    for (const QString &real : columns) {
        if (real.compare(column, Qt::CaseInsensitive) == 0)
            return ProjectSchema::quoteIdentifier(real);
    }
    return QString();
}

// The text a text-form value is stored as: name and description columns hold a Strings id.
QString storedText(ObjectDataBase *odb, const QString &column, const QVariant &value)
{
    // The column test is case-sensitive, so only exactly "name" or "description" has its text
    // replaced by the number of its Strings id. Every other column keeps the text, which is then
    // run through Helper::simplified.
    QString text = value.toString();
    if (column == QLatin1String("name") || column == QLatin1String("description"))
        text = QString::number(odb->getStringId(text));
    return Helper::simplified(text);
}

// The given columns of one text-form row, each checked against the table and given once; the
// metadata blob is set aside for the metadata setters.
struct RowColumns
{
    // Quoted SQL names of the written columns, in the order they were given. Each name appears at
    // most once.
    QStringList sqlNames;
    // Values bound by the upsert: first the row's keys, added by the caller, then one text per
    // entry of sqlNames, in the same order.
    QVariantList texts;
    QByteArray metadata;
    // Set whenever a "metadata" column is given, even when its blob is empty. If "metadata" is
    // given more than once, the last one wins.
    bool hasMetadata = false;
};

// False with an empty error for a value without content, else with the reason. skipEmpty
// leaves out columns whose text is empty (they stay as they are).
// known: the SQL names of the columns as far as they are known columns of the table (see
// ObjectDataBase::knownColumnSql); the others are checked here. distinct: known names them all,
// each once, so none can be given twice. row.texts may hold the row's keys already; the
// columns' texts follow them. The row is named "index" or "index subIndex" in errors.
bool collectRowColumns(ObjectDataBase *odb, const QString &tableName, const QString &index,
                       const QString &subIndex, const QStringList &columns, const QStringList &known,
                       bool distinct, const QVariantList &values, const QStringList &exact, bool skipEmpty,
                       RowColumns &row, QString &error)
{
    row.sqlNames.reserve(columns.size());
    row.texts.reserve(row.texts.size() + columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString &column = columns.at(i);
        // The metadata column is never checked against the table and never becomes part of the
        // SQL.
        if (column == QLatin1String("metadata")) {
            row.metadata = values.at(i).toByteArray();
            row.hasMetadata = true;
            continue;
        }
        // An invalid value stops with error left empty. Callers then return plain false without
        // setting a last error.
        if (!values.at(i).isValid())
            return false;
        // known may be shorter than columns; value() then gives an empty name, and the column is
        // checked here instead.
        QString sqlName = known.value(i);
        if (sqlName.isEmpty()) {
            if (!odb->isColumnOf(tableName, column)) {
                error = ObjectDataBase::tr("%1 has no column %2.").arg(tableName, column);
                return false;
            }
            sqlName = columnSql(odb, tableName, column);
        }
        // Duplicates are compared by SQL name, so "Name" and "name" count as the same column. When
        // knownColumnSql reported distinct, this check is skipped because it already proved
        // uniqueness.
        if (!distinct && row.sqlNames.contains(sqlName)) {
            const QString rowName = subIndex.isNull() ? index : index + QLatin1Char(' ') + subIndex;
            error = ObjectDataBase::tr("%1 is given twice for %2 %3.").arg(column, tableName, rowName);
            return false;
        }
        // Columns listed in exact are bound as given: no Strings-id lookup and no simplifying.
        const QString text = exact.contains(column) ? values.at(i).toString() : storedText(odb, column, values.at(i));
        // A skipped column is not added to sqlNames, so it plays no part in the given-twice check
        // for later columns.
        if (skipEmpty && text.isEmpty())
            continue;
        row.sqlNames.append(sqlName);
        row.texts.append(text);
    }
    return true;
}

// One insert-or-update of a row: a new row gets 0 in the not-given columns of zeroed, an
// existing row only the given columns.
QString upsertSql(const QString &tableName, const QStringList &keys, const QStringList &given,
                  std::initializer_list<const char *> zeroed)
{
    // For example, keys [objectindex], given [Q(datatype)] and zeroed {name, datatype} give
    // "insert into T (objectindex,Q(datatype),Q(name)) values(?,?,0) on conflict(objectindex) do
    // update set Q(datatype)=excluded.Q(datatype)". The bound values must follow the same order:
    // keys first, then given.
    QStringList inserted = keys;
    QStringList marks;
    for (qsizetype k = 0; k < keys.size(); ++k)
        marks.append(QStringLiteral("?"));
    QStringList updates;
    // given must not be empty, or the statement would end in an empty "set". Both callers only
    // build it when sqlNames is not empty.
    for (const QString &column : given) {
        inserted.append(column);
        marks.append(QStringLiteral("?"));
        updates.append(QStringLiteral("%1=excluded.%1").arg(column));
    }
    for (const char *column : zeroed) {
        const QString quoted = ProjectSchema::quoteIdentifier(QLatin1String(column));
        // A zeroed column is left out only when given holds the same quoted spelling, which is the
        // spelling columnSql produces.
        if (!given.contains(quoted)) {
            inserted.append(quoted);
            marks.append(QStringLiteral("0"));
        }
    }
    // The conflict target names the key columns. The statement therefore needs a unique key or
    // index over exactly those columns in the table.
    return QStringLiteral("insert into %1 (%2) values(%3) on conflict(%4) do update set %5")
        .arg(tableName, inserted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')),
             keys.join(QStringLiteral(", ")), updates.join(QLatin1Char(',')));
}

} // namespace

// ---- Searches -----------------------------------------------------------------------------

QList<quint16> ObjectDataBase::getIndexListWhere(quint8 line, const QString &column,
                                                 const QString &value)
{
    // Returns the object indices of one line whose column equals the value. Returns an empty list
    // on an unknown column, on a value that is neither a number nor a column, or on a query error.
    QList<quint16> list;
    const QString table = QStringLiteral("Objects%1").arg(line);
    if (!isSearchColumn(table, column)) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << "no column" << column << "in" << table;
        return list;
    }
    // The value stands unquoted: a number, or another column of the table.
    QString right = QStringLiteral("?");
    QVariantList values;
    const QVariant number = sqlNumber(value);
    if (number.isValid())
        values.append(number);
    else if (isColumnOf(table, value))
        right = columnSql(this, table, value);
    else
        return list;

    SqlRows query;
    // A plain-number column is inlined as a literal. For example, column "1" with value "1"
    // selects every row of the table.
    const QString sql = QStringLiteral("select objectindex from %1 where %2 = %3")
                            .arg(table, columnSql(this, table, column), right);
    if (!execBound(query, sql, values)) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        return list;
    }
    // Each objectindex is cut to 16 bits.
    while (query.next())
        list.append(quint16(query.value(0).toUInt()));
    return list;
}

QList<quint32> ObjectDataBase::getSubIndexListWhere(quint8 line, const QString &column,
                                                    const QString &value)
{
    // Returns packed index/sub-index pairs of the sub-objects whose column matches the value. Only
    // sub-objects whose object exists in the Objects table of the same line are included.
    QList<quint32> list;
    const QString table = QStringLiteral("SubObjects%1").arg(line);
    if (!isSearchColumn(table, column)) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << "no column" << column << "in" << table;
        return list;
    }
    const QString left = columnSql(this, table, column);
    const QString objects = QStringLiteral("Objects%1").arg(line);
    // Shared by every pass of collect, so a row matched by more than one comparison is listed
    // once.
    QSet<quint32> seen;

    // A failed query only logs and adds nothing. Rows are sorted within each pass, but rows first
    // found in a later pass are appended after the earlier ones, so the whole list need not be in
    // ascending order.
    const auto collect = [&](const QString &right, const QVariantList &values) {
        SqlRows query;
        const QString sql =
            QStringLiteral("select objectindex,subindex from %1 where %2 = %3 and objectindex "
                           "in (select objectindex from %4) order by objectindex,subindex ASC")
                .arg(table, left, right, objects);
        if (!execBound(query, sql, values)) {
            qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
            return;
        }
        while (query.next()) {
            const quint32 pair = packPair(quint16(query.value(0).toUInt()),
                                          quint8(query.value(1).toUInt()));
            if (!seen.contains(pair)) {
                seen.insert(pair);
                list.append(pair);
            }
        }
    };

    // First compared as written (a number or another column), then as a text.
    const QVariant number = sqlNumber(value);
    if (number.isValid())
        collect(QStringLiteral("?"), {number});
    else if (isColumnOf(table, value))
        collect(columnSql(this, table, value), {});
    // The text pass always runs, after any numeric or column pass. For example, "10" matches a
    // stored integer 10 in the first pass and a stored text "10" in this one.
    collect(QStringLiteral("?"), {value});
    return list;
}

QList<quint32> ObjectDataBase::getMappableSubIndices(quint8 line, quint16 minimumIndex)
{
    // Returns every sub-object of existing objects at or above minimumIndex whose pdomapping is
    // not 0, ordered by index and sub-index.
    QList<quint32> list;
    SqlRows query;
    const QString sql =
        QStringLiteral("select objectindex,subindex from SubObjects%1 where pdomapping != ? and "
                       "objectindex >= ? and objectindex in (select objectindex from Objects%1) "
                       "order by objectindex, subindex")
            .arg(line);
    // A NULL pdomapping makes the condition "!= ?" NULL in SQL, so such rows are left out as well.
    if (!execBound(query, sql, {0, minimumIndex})) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        return list;
    }
    while (query.next())
        list.append(packPair(quint16(query.value(0).toUInt()), quint8(query.value(1).toUInt())));
    return list;
}

namespace {

// Entries (sub-index 1 and up) of the existing RPDO and TPDO mapping objects of a line, in
// ascending order of mapping object and sub-index.
bool forEachMappingEntry(ObjectDataBase *odb, quint8 line,
                         const std::function<bool(quint16, quint8, quint32)> &visit, bool withSrdo = false)
{
    // visit returns false to stop the walk early; the function still returns true then. It returns
    // false only when the query fails. Entries past the count held in sub-index 0 are visited too.
    SqlRows query;
    const QString sql =
        QStringLiteral("select objectindex, subindex, defaultvalue from SubObjects%1 where "
                       "subindex >= 1 and ((objectindex >= ? and objectindex <= ?) or "
                       "(objectindex >= ? and objectindex <= ?) or (objectindex >= ? and objectindex <= ?)) "
                       "and objectindex in (select objectindex from Objects%1) order by objectindex, subindex")
            .arg(line);
    // The SRDO mapping objects, or an empty range.
    const int srdoFirst = withSrdo ? 0x1381 : 1;
    // The range from 1 to 0 matches no objectindex.
    const int srdoLast = withSrdo ? 0x13C0 : 0;
    if (!odb->execBound(query, sql, {0x1600, 0x17FF, 0x1A00, 0x1BFF, srdoFirst, srdoLast})) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        return false;
    }
    while (query.next()) {
        // Text that is no number counts as 0 (maps nothing).
        const quint32 entry = Helper::toUInt32(query.value(2).toString());
        // The value columns are read as unsigned numbers and cut to 16 and 8 bits before visit
        // sees them.
        if (!visit(quint16(query.value(0).toUInt()), quint8(query.value(1).toUInt()), entry))
            return true;
    }
    return true;
}

inline bool entryMaps(quint32 entry, quint16 index, quint8 subIndex)
{
    // A mapping entry holds the index in bits 16 to 31 and the sub-index in bits 8 to 15; the low
    // byte is not compared. For example, 0x60000108 maps object 0x6000, sub-index 1.
    return (entry >> 16) == index && ((entry >> 8) & 0xFF) == subIndex;
}

} // namespace

QList<QPair<quint16, quint8>> ObjectDataBase::getPDOMappingsOf(quint8 line, quint16 index,
                                                               quint8 subIndex)
{
    // Returns every RPDO and TPDO mapping entry of the line that points at the given sub-object.
    // SRDO entries are not included, because withSrdo stays false.
    QList<QPair<quint16, quint8>> list;
    forEachMappingEntry(this, line, [&](quint16 mapIndex, quint8 mapSub, quint32 entry) {
        if (entryMaps(entry, index, subIndex))
            list.append(qMakePair(mapIndex, mapSub));
        return true;
    });
    return list;
}

bool ObjectDataBase::isMappedInPDO(quint8 line, quint16 index, quint8 subIndex)
{
    // Objects below 0x2000 return false without running a query.
    if (index < 0x2000)
        return false;
    bool found = false;
    // found is overwritten on each entry, but the walk stops at the first match, so a true value
    // stays.
    forEachMappingEntry(this, line, [&](quint16, quint8, quint32 entry) {
        found = entryMaps(entry, index, subIndex);
        return !found;
    });
    return found;
}

quint8 ObjectDataBase::valueNodeId(quint8 line)
{
    // A setting that is not a number, or that lies outside 1 to 127, gives 127. For example, "200"
    // gives 127.
    bool numeric = false;
    const qint64 nodeId = Helper::toInt64(getGeneralSettingForLine(QStringLiteral("co_node_id"), line), &numeric);
    return numeric && nodeId >= 1 && nodeId <= 127 ? quint8(nodeId) : 127;
}

QString ObjectDataBase::subIndexEntryProblem(quint8 line, quint16 index, quint8 subIndex,
                                             const SUBINDEX_DATA_T &record)
{
    // Returns the first problem found, as a message, or an empty string when there is none. The
    // checks run in this order: the values' type and range, then the order of the limits, then the
    // access right of each PDO that maps the sub-object.
    const quint8 nodeId = valueNodeId(line);
    COHelper::Value low;
    COHelper::Value high;
    // The limits are checked only when limitineds is set. low and high are passed to checkValue
    // for the two limits and are read by the order check below.
    const struct
    {
        QString what;
        QString text;
        COHelper::Value *value;
    } values[] = {
        {tr("default value"), record.defaultvalue, nullptr},
        {tr("current value"), record.currentvalue, nullptr},
        {tr("lower limit"), record.limitineds ? record.lowlimit : QString(), &low},
        {tr("upper limit"), record.limitineds ? record.uplimit : QString(), &high},
    };
    for (const auto &v : values) {
        // An empty text is not checked at all.
        if (v.text.isEmpty())
            continue;
        const COHelper::ValueFit fit = COHelper::checkValue(record.datatype, v.text, nodeId, v.value);
        // Only these two fit results are reported here; every other result passes this check.
        if (fit == COHelper::ValueFit::NotANumber || fit == COHelper::ValueFit::OutOfRange) {
            // The index is printed as four hex digits and the sub-index as unpadded hex. For
            // example: "Object 0x1a00-0x1: …".
            return tr("Object 0x%1-0x%2: %3: %4")
                .arg(index, 4, 16, QLatin1Char('0'))
                .arg(subIndex, 0, 16)
                .arg(v.what, COHelper::valueFitReason(record.datatype, v.text, fit));
        }
        if (!COHelper::nodeIdTermSupported(index, subIndex, v.text)) {
            return tr("Object 0x%1-0x%2: %3: %4")
                .arg(index, 4, 16, QLatin1Char('0'))
                .arg(subIndex, 0, 16)
                .arg(v.what, COHelper::nodeIdTermReason(index, subIndex, v.text));
        }
    }
    // This check runs only when both limits are given and the lower one fits its type. It compares
    // as real, signed or unsigned bits, by data type. For example, an unsigned lower limit of 10
    // with an upper limit of 5 is reported.
    if (record.limitineds && !record.lowlimit.isEmpty() && !record.uplimit.isEmpty()
        && COHelper::checkValue(record.datatype, record.lowlimit, nodeId) == COHelper::ValueFit::Fits) {
        const bool inverted = COHelper::isReal(record.datatype) ? low.real > high.real
                              : COHelper::isSigned(record.datatype) ? low.signedValue > high.signedValue
                                                                    : low.bits > high.bits;
        if (inverted) {
            return tr("Object 0x%1-0x%2: The lower limit %3 is above the upper limit %4.")
                .arg(index, 4, 16, QLatin1Char('0'))
                .arg(subIndex, 0, 16)
                .arg(record.lowlimit, record.uplimit);
        }
    }
    const QList<QPair<quint16, quint8>> mappings = getPDOMappingsOf(line, index, subIndex);
    for (const auto &mapping : mappings) {
        // The mappings come from the RPDO and TPDO ranges only, so an index of 0x1A00 or more is a
        // TPDO.
        const bool transmit = mapping.first >= 0x1A00;
        if (!COHelper::accessFitsPdo(record.accesstype, transmit)) {
            return transmit
                       ? tr("Object 0x%1: The access right of the mapped object 0x%2:%3 does not fit for a TPDO.")
                             .arg(mapping.first, 4, 16, QLatin1Char('0'))
                             .arg(index, 4, 16, QLatin1Char('0'))
                             .arg(subIndex, 2, 16, QLatin1Char('0'))
                       : tr("Object 0x%1: The access right of the mapped object 0x%2:%3 does not fit for an RPDO.")
                             .arg(mapping.first, 4, 16, QLatin1Char('0'))
                             .arg(index, 4, 16, QLatin1Char('0'))
                             .arg(subIndex, 2, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

QList<ObjectDataBase::MappingEntryRef> ObjectDataBase::getDanglingMappingEntries(quint8 line,
                                                                                 const QList<quint16> &indices)
{
    // Returns the RPDO, TPDO and SRDO entries that point into the given objects at a sub-index
    // that does not exist.
    QList<MappingEntryRef> list;
    QList<MappingEntryRef> candidates;
    // Candidates are gathered first. hasSubIndex then runs after the mapping query has finished,
    // so no lookups run while its rows are being read.
    forEachMappingEntry(
        this, line,
        [&](quint16 mapIndex, quint8 mapSub, quint32 entry) {
            const quint16 index = quint16(entry >> 16);
            // Indices below 8 are data-type placeholders (dummy mapping); 0 maps nothing.
            if (index >= 8 && indices.contains(index))
                candidates.append({mapIndex, mapSub, index, quint8((entry >> 8) & 0xFF)});
            return true;
        },
        true);
    for (const MappingEntryRef &ref : std::as_const(candidates)) {
        if (!hasSubIndex(line, ref.index, ref.subIndex))
            list.append(ref);
    }
    return list;
}

bool ObjectDataBase::removeMappingEntries(quint8 line, quint16 mapIndex, QList<quint8> subIndices)
{
    // An SRDO maps each object twice, plain (odd sub-index) and inverted (the even one after).
    const bool srdo = mapIndex >= 0x1381 && mapIndex <= 0x13C0;
    if (srdo) {
        // The loop walks a copy, because partners are appended to subIndices. For example,
        // removing {3} from an SRDO also removes 4, and removing {4} also removes 3.
        for (const quint8 s : QList<quint8>(subIndices)) {
            const quint8 partner = (s % 2) ? quint8(s + 1) : quint8(s - 1);
            // 255 is odd and would wrap to partner 0, which is the count; the test keeps sub-index
            // 0 out of the list.
            if (partner != 0 && !subIndices.contains(partner))
                subIndices.append(partner);
        }
    }
    // The mapping entries from sub-index 1, as getSubIndexList gives them. Their order sets the
    // order in which kept values are moved up.
    const QList<quint8> subs = getSubIndexList(line, mapIndex, 1);
    bool countRead = false;
    // If the count in sub-index 0 cannot be read as a number, entries are still compacted, but the
    // count is left as it is.
    const quint32 count = Helper::toUInt32(getSubIndexDefaultValue(line, mapIndex, 0), &countRead);
    QStringList kept;
    quint32 removedActive = 0;
    for (const quint8 s : subs) {
        if (subIndices.contains(s)) {
            // Only removed entries at or below the old count lower the count.
            if (s <= count)
                ++removedActive;
            continue;
        }
        kept.append(getSubIndexDefaultValue(line, mapIndex, s));
    }
    // The entries after a removed one move up; the freed ones at the end map nothing.
    for (int i = 0; i < subs.size(); ++i) {
        // For example, entries 1 to 4 holding A, B, C, D with 2 removed become A, C, D,
        // 0x00000000, and a count of 3 becomes 2. Only values that change are written. On a failed
        // write the function stops, and the writes before it remain.
        const QString value = i < kept.size() ? kept.at(i) : QStringLiteral("0x00000000");
        if (getSubIndexDefaultValue(line, mapIndex, subs.at(i)) != value
            && !setSubIndexDefaultValue(line, mapIndex, subs.at(i), value))
            return false;
    }
    if (countRead && removedActive > 0
        && !setSubIndexDefaultValue(line, mapIndex, 0, QString::number(count - qMin(count, removedActive))))
        return false;
    return true;
}

quint16 ObjectDataBase::getNextFreeIndex(quint8 line, quint16 startIndex)
{
    // Returns startIndex when it is free. Otherwise it returns the first used index, in the order
    // getIndexList gives them, whose next index is free. For example, used {0x2000, 0x2001,
    // 0x2003} from 0x2000 gives 0x2002. 0xFFFF is returned when no such gap is found.
    const QList<quint16> used = getIndexList(line, startIndex, 0xFFFF);
    if (!used.contains(startIndex))
        return startIndex;
    const QSet<quint16> usedSet(used.cbegin(), used.cend());
    for (const quint16 index : used) {
        if (index < 0xFFFF && !usedSet.contains(quint16(index + 1)))
            return quint16(index + 1);
    }
    return 0xFFFF;
}

quint8 ObjectDataBase::getNextFreeSubIndex(quint8 line, quint16 index, quint8 startSubIndex)
{
    // Returns the first free successor of a used sub-index at or above startSubIndex; a free
    // startSubIndex itself is not returned. For example, used {0, 1, 2, 5} from 1 gives 3, and
    // from 3 it gives 6. 0xFF is returned when nothing is found.
    const QList<quint8> used = getSubIndexList(line, index, 0);
    const QSet<quint8> usedSet(used.cbegin(), used.cend());
    for (const quint8 subIndex : used) {
        if (subIndex < startSubIndex)
            continue;
        if (subIndex == 0xFF)
            break;
        if (!usedSet.contains(quint8(subIndex + 1)))
            return quint8(subIndex + 1);
    }
    return 0xFF;
}

// ---- Single values ------------------------------------------------------------------------

QVariant ObjectDataBase::readValue(const QString &select, const QVariantList &key)
{
    // Gives the first column of the first row. The result is an invalid QVariant when the query
    // fails or finds no row.
    SqlRows query;
    if (execBound(query, select, key) && query.next())
        return query.value(0);
    return QVariant();
}

QString ObjectDataBase::getIndexName(quint8 line, quint16 index)
{
    const QVariant name =
        readValue(QStringLiteral("select name from Objects%1 where objectindex = ?").arg(line),
                  {index});
    // The name column holds a Strings id, which getString turns into text. A missing object gives
    // an empty string.
    return name.isValid() ? getString(name.toUInt()) : QString();
}

quint16 ObjectDataBase::getSubIndexDataType(quint8 line, quint16 index, quint8 subIndex)
{
    // A missing sub-object gives 0.
    return quint16(readValue(QStringLiteral("select datatype from SubObjects%1 where "
                                            "objectindex = ? and subindex = ?")
                                 .arg(line),
                             {index, subIndex})
                       .toUInt());
}

QString ObjectDataBase::getSubIndexDefaultValue(quint8 line, quint16 index, quint8 subIndex)
{
    // A missing sub-object gives an empty string.
    return readValue(QStringLiteral("select defaultvalue from SubObjects%1 where objectindex = ? "
                                    "and subindex = ?")
                         .arg(line),
                     {index, subIndex})
        .toString();
}

void ObjectDataBase::setIndexName(quint8 line, quint16 index, const QString &name)
{
    // Does nothing while updates are blocked or when the object does not exist. A failed update is
    // only logged. The name is stored as its Strings id.
    if (isBlockUpdates() || !hasIndex(line, index))
        return;
    SqlRows query;
    const QString sql =
        QStringLiteral("update Objects%1 set name=? where ((objectindex = ?))").arg(line);
    if (!execBound(query, sql, {getStringId(name), index}))
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
}

void ObjectDataBase::setSubIndexName(quint8 line, quint16 index, quint8 subIndex,
                                     const QString &name)
{
    if (isBlockUpdates() || !hasSubIndex(line, index, subIndex))
        return;
    SqlRows query;
    const QString sql =
        QStringLiteral("update SubObjects%1 set name=? where ((objectindex = ?) and (subindex = ?))")
            .arg(line);
    if (!execBound(query, sql, {getStringId(name), index, subIndex}))
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
    // Runs even when the update failed, so the cache is reloaded from whatever the table now
    // holds.
    refreshCachedSub(line, index, subIndex);
}

bool ObjectDataBase::setSubIndexDefaultValue(quint8 line, quint16 index, quint8 subIndex,
                                             const QString &value)
{
    // There is no existence check. An update that matches no row still succeeds in SQL and returns
    // true.
    if (isBlockUpdates())
        return false;
    SqlRows query;
    const QString sql = QStringLiteral("update SubObjects%1 set defaultvalue=? where objectindex "
                                       "= ? and subindex = ?")
                            .arg(line);
    const bool ok = execBound(query, sql, {value, index, subIndex});
    if (!ok) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        setLastError(tr("The default value of sub-index %1 of object 0x%2 of line %3 could not be written: %4")
                         .arg(subIndex)
                         .arg(index, 4, 16, QLatin1Char('0'))
                         .arg(line)
                         .arg(query.lastError().text()));
    }
    // Refreshed whether or not the write succeeded.
    refreshCachedSub(line, index, subIndex);
    return ok;
}

bool ObjectDataBase::setObjectIndexSqlValue(const QString &table, const QString &index,
                                            const QString &column, const QVariant &value)
{
    // Writes one column of one object. table is text such as "Objects3" (any case) and index is
    // number text. Errors are reported through setLastError, and its result is returned.
    if (isBlockUpdates() || !value.isValid())
        return false;
    const int line = lineOfTable(table, QStringLiteral("Objects"));
    bool ok = false;
    const quint32 objectIndex = Helper::toUInt32(index, &ok);
    if (line < 0 || !ok || objectIndex > 0xFFFF) {
        return setLastError(tr("%1 %2 names no object of a line.").arg(table, index));
    }
    const QString tableName = QStringLiteral("Objects%1").arg(line);

    // Metadata is handled before any existence or column check and never creates the row. A blob
    // that decodes to an empty map returns true and writes nothing.
    if (column == QLatin1String("metadata")) {
        MetadataMap metadata;
        decodeMetadata(value.toByteArray(), metadata);
        return metadata.isEmpty() || setIndexMetadata(quint8(line), quint16(objectIndex), metadata);
    }
    if (!isColumnOf(tableName, column)) {
        return setLastError(tr("%1 has no column %2.").arg(tableName, column));
    }

    SqlRows query;
    QString sql = QStringLiteral("select objectindex from %1 where objectindex = ?").arg(tableName);
    if (!execBound(query, sql, {objectIndex})) {
        qCWarning(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        return setLastError(query.lastError().text());
    }
    const bool exists = query.next();

    // Computed before the insert. For name and description this already looks up or adds the
    // Strings id.
    const QString text = storedText(this, column, value);

    if (!exists) {
        // A new row gets 0 in every other column. The update below then sets the requested column.
        sql = QStringLiteral("insert into %1 (objectindex, name, datatype, objecttype, "
                             "description, category, device_class, fwsupported, metadata) "
                             "values(?,0,0,0,0,0,0,0,0)")
                  .arg(tableName);
        if (!execBound(query, sql, {objectIndex})) {
            qCWarning(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
            return setLastError(query.lastError().text());
        }
    }
    sql = QStringLiteral("update %1 set %2=? where objectindex = ?")
              .arg(tableName, columnSql(this, tableName, column));
    if (!execBound(query, sql, {text, objectIndex})) {
        qCWarning(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        return setLastError(query.lastError().text());
    }
    return true;
}

// Resolves each column to its quoted SQL name, or to an empty name for "metadata", empty or
// unknown columns. It also reports whether every other column is known and all their names differ.
// For example, [name, Name] gives distinct false, and collectRowColumns then checks for duplicates
// itself.
QStringList ObjectDataBase::knownColumnSql(const QString &table, const QStringList &columns, bool &distinct)
{
    {
        // The lock is held only for the lookup. The names are computed without it and stored under
        // a second lock.
        CacheLock locker(cacheMutex);
        for (const RowShape &shape : std::as_const(rowShapes)) {
            if (shape.table == table && shape.columns == columns) {
                distinct = shape.distinct;
                return shape.sqlNames;
            }
        }
    }
    const QStringList tableNames = tableColumns(table);
    QStringList sqlNames;
    sqlNames.reserve(columns.size());
    for (const QString &column : columns) {
        // Found either exactly or regardless of case, as columnSql resolves it.
        const bool known = !column.isEmpty() && column != QLatin1String("metadata")
                           && (tableNames.contains(column) || tableNames.contains(column, Qt::CaseInsensitive));
        sqlNames.append(known ? columnSql(this, table, column) : QString());
    }
    distinct = true;
    QSet<QString> seen;
    for (qsizetype i = 0; i < columns.size() && distinct; ++i) {
        if (columns.at(i) == QLatin1String("metadata"))
            continue;
        const QString &sqlName = sqlNames.at(i);
        distinct = !sqlName.isEmpty() && !seen.contains(sqlName);
        seen.insert(sqlName);
    }
    // Two threads may both store the same shape. Lookups return the first match, so a duplicate
    // entry does no harm.
    CacheLock locker(cacheMutex);
    // Readers of a project write a few tables with the same columns, row after row.
    if (rowShapes.size() >= 8)
        rowShapes.removeFirst();
    rowShapes.append({table, columns, sqlNames, distinct});
    return sqlNames;
}

QString ObjectDataBase::rowUpsertSql(const QString &table, const QStringList &sqlNames,
                                     const std::function<QString()> &make)
{
    // The key is the table name plus the SQL names in their given order. It holds neither keys nor
    // zeroed columns, so each table name must always be built with the same upsertSql arguments;
    // both callers use one fixed set per Objects or SubObjects table. make runs only on a miss,
    // and outside the lock.
    const std::pair<QString, QStringList> key(table, sqlNames);
    {
        CacheLock locker(cacheMutex);
        const auto found = upsertStatements.constFind(key);
        if (found != upsertStatements.cend())
            return *found;
    }
    const QString sql = make();
    CacheLock locker(cacheMutex);
    // The whole cache is dropped once it reaches MaxPreparedStatements entries.
    if (upsertStatements.size() >= MaxPreparedStatements)
        upsertStatements.clear();
    upsertStatements.insert(key, sql);
    return sql;
}

bool ObjectDataBase::setObjectIndexSqlValues(const QString &table, const QString &index,
                                             const QStringList &columns, const QVariantList &values,
                                             const QStringList &exact)
{
    // A size mismatch returns false without setting a last error.
    if (isBlockUpdates() || columns.size() != values.size())
        return false;
    const int line = lineOfTable(table, QStringLiteral("Objects"));
    bool ok = false;
    const quint32 objectIndex = Helper::toUInt32(index, &ok);
    if (line < 0 || !ok || objectIndex > 0xFFFF) {
        return setLastError(tr("%1 %2 names no object of a line.").arg(table, index));
    }
    const QString &tableName = lineTableName(false, line);

    // A new row gets 0 in every column the text does not give, as setObjectIndexSqlValue
    // creates it; an existing row keeps those columns.
    RowColumns row;
    // The key goes first, because upsertSql puts the key columns first.
    row.texts.append(objectIndex);
    QString error;
    bool distinct = false;
    const QStringList known = knownColumnSql(tableName, columns, distinct);
    // Empty texts are written here, because skipEmpty is false.
    if (!collectRowColumns(this, tableName, index, QString(), columns, known, distinct, values, exact, false, row,
                           error))
        return error.isEmpty() ? false : setLastError(error);
    // When only metadata is given, no row is written or created.
    if (!row.sqlNames.isEmpty()) {
        SqlRows query;
        const QString sql = rowUpsertSql(tableName, row.sqlNames, [&]() {
            return upsertSql(tableName, {QStringLiteral("objectindex")}, row.sqlNames,
                             {"name", "datatype", "objecttype", "description", "category", "device_class",
                              "fwsupported", "metadata"});
        });
        if (!execBound(query, sql, row.texts)) {
            qCWarning(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
            return setLastError(query.lastError().text());
        }
    }
    // Metadata is written after the row. A new object without any other column therefore gets no
    // row from this call.
    if (row.hasMetadata) {
        MetadataMap metadata;
        decodeMetadata(row.metadata, metadata);
        return metadata.isEmpty() || setIndexMetadata(quint8(line), quint16(objectIndex), metadata);
    }
    return true;
}

bool ObjectDataBase::setSubindexSqlValue(const QString &table, const QString &index,
                                         const QString &subIndex, const QString &column,
                                         const QVariant &value)
{
    // Writes one column of one sub-object, with checks like those in setObjectIndexSqlValue, using
    // both index and sub-index.
    if (isBlockUpdates() || !value.isValid())
        return false;
    const int line = lineOfTable(table, QStringLiteral("SubObjects"));
    bool indexOk = false;
    bool subOk = false;
    const quint32 objectIndex = Helper::toUInt32(index, &indexOk);
    const quint32 sub = Helper::toUInt32(subIndex, &subOk);
    if (line < 0 || !indexOk || !subOk || objectIndex > 0xFFFF || sub > 0xFF) {
        return setLastError(tr("%1 %2 %3 names no sub-object of a line.").arg(table, index, subIndex));
    }
    const QString tableName = QStringLiteral("SubObjects%1").arg(line);

    if (column == QLatin1String("metadata")) {
        MetadataMap metadata;
        decodeMetadata(value.toByteArray(), metadata);
        return metadata.isEmpty()
               || setSubIndexMetadata(quint8(line), quint16(objectIndex), quint8(sub), metadata);
    }
    if (!isColumnOf(tableName, column)) {
        return setLastError(tr("%1 has no column %2.").arg(tableName, column));
    }

    SqlRows query;
    QString sql = QStringLiteral("select objectindex from %1 where objectindex = ? and subindex = ?")
                      .arg(tableName);
    if (!execBound(query, sql, {objectIndex, sub})) {
        qCWarning(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        return setLastError(query.lastError().text());
    }
    const bool exists = query.next();

    const QString text = storedText(this, column, value);
    // An empty text changes nothing, and a missing row is not created.
    if (text.isEmpty())
        return true;

    if (!exists) {
        // Only the columns that may not be NULL get a value; all others stay NULL.
        sql = QStringLiteral("insert into %1 (objectindex, subindex, datatype, accesstype, "
                             "implementation) values(?,?,0,0,0)")
                  .arg(tableName);
        if (!execBound(query, sql, {objectIndex, sub})) {
            qCWarning(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
            return setLastError(query.lastError().text());
        }
    }
    sql = QStringLiteral("update %1 set %2=? where objectindex = ? and subindex = ?")
              .arg(tableName, columnSql(this, tableName, column));
    const bool ok = execBound(query, sql, {text, objectIndex, sub});
    if (!ok) {
        qCWarning(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        setLastError(query.lastError().text());
    }
    // Refreshed even after a failed update.
    refreshCachedSub(quint8(line), quint16(objectIndex), quint8(sub));
    return ok;
}

bool ObjectDataBase::setSubindexSqlValues(const QString &table, const QString &index,
                                          const QString &subIndex, const QStringList &columns,
                                          const QVariantList &values, const QStringList &exact)
{
    // A size mismatch returns false without setting a last error.
    if (isBlockUpdates() || columns.size() != values.size())
        return false;
    const int line = lineOfTable(table, QStringLiteral("SubObjects"));
    bool indexOk = false;
    bool subOk = false;
    const quint32 objectIndex = Helper::toUInt32(index, &indexOk);
    const quint32 sub = Helper::toUInt32(subIndex, &subOk);
    if (line < 0 || !indexOk || !subOk || objectIndex > 0xFFFF || sub > 0xFF) {
        return setLastError(tr("%1 %2 %3 names no sub-object of a line.").arg(table, index, subIndex));
    }
    const QString &tableName = lineTableName(true, line);

    RowColumns row;
    // Keys in the order objectindex, subindex, as upsertSql expects.
    row.texts.append(objectIndex);
    row.texts.append(sub);
    QString error;
    bool distinct = false;
    const QStringList known = knownColumnSql(tableName, columns, distinct);
    // skipEmpty is true, so an empty text leaves that column of an existing row as it is, just as
    // in setSubindexSqlValue.
    if (!collectRowColumns(this, tableName, index, subIndex, columns, known, distinct,
                           values, exact, true, row, error))
        return error.isEmpty() ? false : setLastError(error);

    bool ok = true;
    if (!row.sqlNames.isEmpty()) {
        // One statement: a new row gets 0 in the columns that may not be NULL (all others stay
        // NULL), an existing row only the given columns.
        const QString sql = rowUpsertSql(tableName, row.sqlNames, [&]() {
            return upsertSql(tableName, {QStringLiteral("objectindex"), QStringLiteral("subindex")}, row.sqlNames,
                             {"datatype", "accesstype", "implementation"});
        });
        SqlRows query;
        ok = execBound(query, sql, row.texts);
        if (!ok) {
            qCWarning(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
            setLastError(query.lastError().text());
        }
        // The cache is refreshed only when a row statement was run, whether or not it succeeded.
        refreshCachedSub(quint8(line), quint16(objectIndex), quint8(sub));
    }
    // Metadata is written only after a successful row write, or when only metadata was given.
    if (ok && row.hasMetadata) {
        MetadataMap metadata;
        decodeMetadata(row.metadata, metadata);
        ok = metadata.isEmpty() || setSubIndexMetadata(quint8(line), quint16(objectIndex), quint8(sub), metadata);
    }
    return ok;
}
