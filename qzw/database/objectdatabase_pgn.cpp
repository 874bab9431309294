// J1939 parameter groups (PGNs<n>) and their suspect parameters (SPNs<n>).

#include "objectdatabase.h"
#include "projectschema.h"

#include "odlane/cohelper.h"

#include <QDebug>
#include <QSqlError>

#include <iterator>

namespace {

// Columns every PGN table has today beyond the nine of the first format.
ObjectDataBase::ChangeSet pgnChange(qint32 type, quint8 line, quint32 pgn, quint32 spn,
                                    quint8 direction)
{
    // Fills the five fields that announce reads for PGN and SPN changes. addPGN and deletePGN pass
    // spn 0, writeSPN passes direction 0, and deleteSPN passes the real direction.
    ObjectDataBase::ChangeSet change;
    change.type = type;
    change.line = line;
    change.pgn = pgn;
    change.spn = spn;
    change.direction = direction;
    return change;
}

} // namespace

namespace {

// Positions never set: recalculateSPNPositions lays such a PGN out one SPN after another.
bool positionsUnset(const ObjectDataBase::SPN &first, const ObjectDataBase::SPN &second)
{
    // Only the first two SPNs are checked. First at 0 and second at 8 gives false, so the stored
    // positions are kept even if later SPNs are still 0.
    return first.bitposition == 0 && second.bitposition == 0;
}

} // namespace

// A non-zero length from COHelper wins over the stored bitsize. A type whose length comes back as
// 0 takes its bitsize instead, so a 64-bit string still moves the next start by 64.
quint16 ObjectDataBase::packedLengthBits(quint16 datatype, quint16 bitsize)
{
    // A string takes its space whatever its kind: counted as 0 bits, the next SPN would land
    // on it.
    const quint16 typeBits = COHelper::getDataLengthBits(datatype);
    return typeBits != 0 ? typeBits : bitsize;
}

bool ObjectDataBase::generatesForV4()
{
    // This is an exact string comparison, so any setting other than "V4", including an empty or
    // missing one, counts as not V4.
    return getGeneralSetting(QStringLiteral("use_core_headers")) == QLatin1String("V4");
}

ObjectDataBase::SpnLayout ObjectDataBase::j1939SpnLayout()
{
    // V4 output uses the stored bit positions. Any other output packs the SPNs one after another
    // in list order.
    return generatesForV4() ? SpnLayout::Positioned : SpnLayout::Packed;
}

// Returns one start bit per SPN, in the order of spns. Packed lengths 8, 16 and 4 give starts 0, 8
// and 24. The offset is a quint16, so it wraps past 65535 bits.
QList<quint16> ObjectDataBase::spnStartBits(const QList<SPN> &spns, SpnLayout layout)
{
    QList<quint16> starts;
    starts.reserve(spns.size());
    // In Positioned layout, a list with a single SPN is never treated as packed, so that SPN
    // always keeps its own bitposition.
    const bool packed = layout == SpnLayout::Packed || (spns.size() > 1 && positionsUnset(spns.at(0), spns.at(1)));
    quint16 offset = 0;
    for (const SPN &spn : spns) {
        // The classic table knows no positions at all. Repacked positions: as
        // packElementPositions, SPN 0 keeps its hand-set position, its length still counts.
        const bool ownPosition = !packed || (layout == SpnLayout::Positioned && spn.spnnumber == 0);
        starts << (ownPosition ? spn.bitposition : offset);
        offset = quint16(offset + packedLengthBits(spn.datatype, spn.bitsize));
    }
    return starts;
}

// The order follows getSPNList, so it is by pos or by cache order. A number whose getSPN fails is
// skipped rather than returned half-filled.
QList<ObjectDataBase::SPN> ObjectDataBase::getSPNRecords(quint8 line, quint32 pgnNumber, quint8 direction)
{
    QList<SPN> records;
    for (const quint32 number : getSPNList(line, pgnNumber, direction)) {
        SPN spn;
        if (!getSPN(line, pgnNumber, direction, number, spn))
            continue;
        // spnnumber is set explicitly so each record carries the number it was listed under,
        // whichever path getSPN took.
        spn.spnnumber = number;
        records << spn;
    }
    return records;
}

// A failed query and a query with no rows both give an empty list, and callers cannot tell them
// apart.
QList<quint32> ObjectDataBase::readNumberList(const QString &sql, const QVariantList &values)
{
    QList<quint32> list;
    SqlRows query;
    if (!execBound(query, sql, values))
        return list;
    while (query.next())
        list.append(query.value(0).toUInt());
    return list;
}

// A failing query returns false just like a missing row. Passing a null caller suppresses the
// debug line.
bool ObjectDataBase::hasRow(const QString &select, const QVariantList &key, const char *caller)
{
    SqlRows query;
    if (!execBound(query, select, key)) {
        if (caller)
            qCDebug(lcDatabase) << caller << query.lastError().text();
        return false;
    }
    return query.next();
}

// There are three distinct results: "--" when the query fails, "-" when no row matches, otherwise
// the text looked up by the stored string id.
QString ObjectDataBase::readNameOrDash(const QString &select, const QVariantList &key)
{
    SqlRows query;
    if (!execBound(query, select, key))
        return QStringLiteral("--");
    if (!query.next())
        return QStringLiteral("-");
    return getString(query.value(0).toUInt());
}

// On false, name is left untouched, both when the query fails and when no row matches.
bool ObjectDataBase::readName(const QString &select, const QVariantList &key, QString &name)
{
    SqlRows query;
    if (!execBound(query, select, key) || !query.next())
        return false;
    name = getString(query.value(0).toUInt());
    return true;
}

// The select only decides between update and insert, and the same query object then runs the
// chosen statement. The two value lists are separate because update and insert bind their columns
// in different orders. A failing write is logged whether or not trace is set.
bool ObjectDataBase::writeKeyedRow(const QString &select, const QVariantList &key,
                                   const QString &update, const QVariantList &updateValues,
                                   const QString &insert, const QVariantList &insertValues,
                                   const char *caller, bool trace)
{
    SqlRows query;
    if (trace)
        qCDebug(lcDatabase) << caller << select << key;
    if (!execBound(query, select, key)) {
        if (trace)
            qCDebug(lcDatabase) << caller << select << query.lastError().text();
        return false;
    }
    const bool exists = query.next();
    const QString &sql = exists ? update : insert;
    const QVariantList &values = exists ? updateValues : insertValues;
    if (trace)
        qCDebug(lcDatabase) << caller << sql << values;
    if (!execBound(query, sql, values)) {
        qCDebug(lcDatabase) << caller << sql << query.lastError().text();
        return false;
    }
    return true;
}

// Both statements bind the same key list. The && stops before the parent delete when the children
// delete fails, and runInTransaction receives that false.
bool ObjectDataBase::deleteWithChildren(const QString &children, const QString &parent,
                                        const QVariantList &key)
{
    // Children and parent go together: a parent that cannot be deleted keeps its children.
    return runInTransaction([&]() {
        SqlRows query;
        return execBound(query, children, key) && execBound(query, parent, key);
    });
}

// Reads eight consecutive columns starting at first: datatype, implementation, varname,
// defaultvalue, name id, desc id, pos, bitsize. getSPN starts at 0 and spnFromRow at 2. Name and
// desc are stored as string ids and resolved through getString.
void ObjectDataBase::elementFromQuery(const SqlRows &query, int first, SPN &element)
{
    element.datatype = quint16(query.value(first).toUInt());
    element.implementation = quint8(query.value(first + 1).toUInt());
    element.varname = query.value(first + 2).toString();
    element.defaultvalue = query.value(first + 3).toString();
    element.name = getString(query.value(first + 4).toUInt());
    element.desc = getString(query.value(first + 5).toUInt());
    element.pos = quint16(query.value(first + 6).toUInt());
    element.bitsize = quint16(query.value(first + 7).toUInt());
}

// position is a member pointer, so the same loop can fill bitposition or another quint16 field.
// read runs for every number, including 0, so the placeholder's length shifts the rest. With
// lengths 8 (number 0), 16 and 4, the second gets 8 and the third gets 24.
void ObjectDataBase::packElementPositions(const QList<quint32> &numbers, quint16 SPN::*position,
                                          const std::function<void(quint32, SPN &)> &read,
                                          const std::function<void(quint32, const SPN &)> &write)
{
    quint16 offset = 0;
    for (const quint32 number : numbers) {
        SPN element;
        read(number, element);
        // Number 0 is a placeholder whose position is set by hand; its length still counts.
        if (number != 0) {
            element.*position = offset;
            write(number, element);
        }
        offset = quint16(offset + packedLengthBits(element.datatype, element.bitsize));
    }
}

// A count of 0, meaning no such table or no readable columns, adds nothing. Only a table that
// exists with fewer columns than the schema is extended.
void ObjectDataBase::checkPGNColumns(quint8 line)
{
    const int count = int(tableColumns(QStringLiteral("PGNs%1").arg(line)).size());
    // Compare with the full current column set, not an older threshold: a table that lacks
    // only the newest columns would otherwise refuse every insert.
    if (count > 0 && count < int(ProjectSchema::table(QStringLiteral("PGNs"))->columns.size()))
        addMissingPGNColumns(line);
}

// Each schema column whose name is not found, compared case-insensitively, is added with the
// schema's base type. Existing columns are never altered or dropped.
void ObjectDataBase::addMissingPGNColumns(quint8 line)
{
    const QString table = QStringLiteral("PGNs%1").arg(line);
    const QStringList existing = tableColumns(table);
    SqlRows query;
    for (const ProjectSchema::Column &column : ProjectSchema::table(QStringLiteral("PGNs"))->columns) {
        const QString name = QString::fromLatin1(column.name);
        if (existing.contains(name, Qt::CaseInsensitive))
            continue;
        // A failure here only means the column is there already.
        execQuery(query, QStringLiteral("alter table %1 add %2 %3")
                             .arg(table, ProjectSchema::quoteIdentifier(name), ProjectSchema::baseType(column)));
    }
}

// Returns false without touching the database while updates are blocked. Missing columns are added
// first, so the full-width insert also works on an older table. The notification goes out only
// after the row was written.
bool ObjectDataBase::addPGN(quint8 line, quint32 number, const PGN &pgn)
{
    if (isBlockUpdates())
        return false;

    checkPGNColumns(line);

    // String ids are taken before the write and stay taken even if the write later fails.
    const quint32 nameId = getStringId(pgn.name);
    const quint32 descId = getStringId(pgn.desc);

    const QString update =
        QStringLiteral("update PGNs%1 set name = ?, desc = ?, edp_dp_key = ?, priority = ?, "
                       "cycletime_ms = ?, inhibittime_ms = ?, mappingcount = ?, issafe = ?, "
                       "srvt_ms = ?, FD_TrailerFormat = ?, FD_AssuranceType = ?, "
                       "multisourceaddress = ?, FD_AssuranceDataSize = ?, safetytype = ?, "
                       "FD_DataID = ? where number = ? and direction = ?")
            .arg(line);
    // The order follows the set clause, and the last two values are the where key.
    const QVariantList updateValues = {
        nameId, descId, pgn.edp_dp_key, pgn.priority, pgn.cycletime_ms, pgn.inhibittime_ms,
        pgn.mappingcount, pgn.issafe ? 1 : 0, pgn.srvt_ms, pgn.FD_TrailerFormat,
        pgn.FD_AssuranceType, pgn.multisourceaddress, pgn.FD_AssuranceDataSize, pgn.safetytype,
        pgn.FD_DataID, number, pgn.direction};
    // Bound by position to ProjectSchema::insertStatement("PGNs"), so this order must follow that
    // statement's columns, not the update's.
    const QVariantList insertValues = {
        number, pgn.edp_dp_key, pgn.priority, pgn.cycletime_ms, pgn.inhibittime_ms,
        pgn.mappingcount, pgn.direction, nameId, descId, pgn.issafe ? 1 : 0, pgn.srvt_ms,
        pgn.FD_TrailerFormat, pgn.FD_AssuranceType, pgn.FD_AssuranceDataSize,
        pgn.multisourceaddress, pgn.safetytype, pgn.FD_DataID};

    if (!writeKeyedRow(
            QStringLiteral("select number from PGNs%1 where number = ? and direction = ?")
                .arg(line),
            {number, pgn.direction}, update, updateValues,
            ProjectSchema::insertStatement("PGNs", line),
            insertValues, Q_FUNC_INFO))
        return false;
    announce(pgnChange(PGNChanged, line, number, 0, pgn.direction));
    return true;
}

// pgn is left untouched when no row matches or the query fails. The indices 0 to 15 follow the
// select list.
bool ObjectDataBase::getPGN(quint8 line, quint32 number, quint8 direction, PGN &pgn)
{
    SqlRows query;
    if (!execBound(query,
                   QStringLiteral("select edp_dp_key,priority,cycletime_ms,inhibittime_ms,"
                                  "mappingcount,direction,name,desc,issafe,srvt_ms,"
                                  "FD_TrailerFormat,FD_AssuranceType,FD_AssuranceDataSize,"
                                  "multisourceaddress,safetytype,FD_DataID from PGNs%1 "
                                  "where number = ? and direction = ?")
                       .arg(line),
                   {number, direction})
        || !query.next())
        return false;

    pgn.number = number;
    // The casts keep only the low bits, so a stored priority of 300 reads back as 44. FD_DataID
    // alone keeps all 32 bits.
    pgn.edp_dp_key = quint8(query.value(0).toUInt());
    pgn.priority = quint8(query.value(1).toUInt());
    pgn.cycletime_ms = quint16(query.value(2).toUInt());
    pgn.inhibittime_ms = quint16(query.value(3).toUInt());
    pgn.mappingcount = quint16(query.value(4).toUInt());
    pgn.direction = quint8(query.value(5).toUInt());
    pgn.name = getString(query.value(6).toUInt());
    pgn.desc = getString(query.value(7).toUInt());
    pgn.issafe = query.value(8).toUInt() != 0;
    pgn.srvt_ms = quint16(query.value(9).toUInt());
    pgn.FD_TrailerFormat = quint8(query.value(10).toUInt());
    pgn.FD_AssuranceType = quint8(query.value(11).toUInt());
    pgn.FD_AssuranceDataSize = quint8(query.value(12).toUInt());
    pgn.multisourceaddress = quint8(query.value(13).toUInt());
    pgn.safetytype = quint8(query.value(14).toUInt());
    pgn.FD_DataID = query.value(15).toUInt();
    return true;
}

// The value is narrowed to quint8, so only the low eight bits of the stored count are returned.
quint8 ObjectDataBase::getPGNMappingCount(quint8 line, quint32 number, quint8 direction)
{
    return quint8(readValue(QStringLiteral("select mappingcount from PGNs%1 where number = ? and "
                                           "direction = ?")
                                .arg(line),
                            {number, direction})
                      .toUInt());
}

// Returns "-" for an unknown PGN and "--" when the query itself fails.
QString ObjectDataBase::getPGNName(quint8 line, quint32 number, quint8 direction)
{
    return readNameOrDash(
        QStringLiteral("select name from PGNs%1 where number = ? and direction = ?").arg(line),
        {number, direction});
}

// Direction 0 means every direction. The safe filter is joined with AND after the direction
// condition, or becomes the WHERE clause when there is none. Rows with issafe NULL count as not
// safe.
QList<quint32> ObjectDataBase::getPGNList(quint8 line, quint8 direction, bool leaveOutSafe)
{
    QString sql;
    QVariantList values;
    if (direction != 0) {
        sql = QStringLiteral("select number from PGNs%1 where direction = ? %2 order by number asc")
                  .arg(line)
                  .arg(leaveOutSafe ? QStringLiteral("AND (issafe = 0 or issafe is NULL)")
                                    : QString());
        values = {direction};
    } else {
        sql = QStringLiteral("select number from PGNs%1 %2 order by number asc")
                  .arg(line)
                  .arg(leaveOutSafe ? QStringLiteral("where issafe = 0 or issafe is NULL")
                                    : QString());
    }
    return readNumberList(sql, values);
}

// Called without a caller name, so a failing query is not logged here.
bool ObjectDataBase::hasPGN(quint8 line, quint32 number, quint8 direction)
{
    return hasRow(
        QStringLiteral("select number from PGNs%1 where number = ? and direction = ?").arg(line),
        {number, direction});
}

// The SPNs go first and the PGN second, inside one transaction. Listeners hear of the deletion
// only after both statements succeeded.
bool ObjectDataBase::deletePGN(quint8 line, quint32 number, quint8 direction)
{
    if (isBlockUpdates())
        return false;

    // A PGN without SPNs is fine; only the PGN row decides the result.
    if (!deleteWithChildren(
            QStringLiteral("delete from SPNs%1 where pgnnumber = ? and direction = ?").arg(line),
            QStringLiteral("delete from PGNs%1 where number = ? and direction = ?").arg(line),
            {number, direction}))
        return false;
    announce(pgnChange(PGNDeleted, line, number, 0, direction));
    return true;
}

// Always takes the select-then-update-or-insert path, so an existing SPN is overwritten rather
// than duplicated.
bool ObjectDataBase::addSPN(quint8 line, quint32 pgnNumber, quint8 direction, quint32 spnNumber,
                            const SPN &spn)
{
    return writeSPN(line, pgnNumber, direction, spnNumber, spn, false);
}

// With fresh set, the existence check is skipped and the row is inserted directly. Otherwise
// writeKeyedRow decides between update and insert.
bool ObjectDataBase::writeSPN(quint8 line, quint32 pgnNumber, quint8 direction, quint32 spnNumber,
                              const SPN &spn, bool fresh)
{
    if (isBlockUpdates())
        return false;

    const quint32 nameId = getStringId(spn.name);
    const quint32 descId = getStringId(spn.desc);
    // Bound by position to insertStatement("SPNs"). This is also the column order that spnFromRow
    // reads back from select *.
    const QVariantList insertValues = {pgnNumber, spnNumber, spn.datatype, spn.implementation, spn.varname,
                                       spn.defaultvalue, nameId, descId, spn.pos, spn.bitsize, direction,
                                       spn.slot_df, spn.bitposition};

    if (fresh) {
        SqlRows query;
        if (!execBound(query, ProjectSchema::insertStatement("SPNs", line), insertValues)) {
            qCDebug(lcDatabase) << Q_FUNC_INFO << query.lastError().text();
            return false;
        }
    } else if (!writeKeyedRow(
            QStringLiteral("select spnnumber from SPNs%1 where pgnnumber = ? AND spnnumber = ? "
                           "and direction = ?")
                .arg(line),
            {pgnNumber, spnNumber, direction},
            QStringLiteral("update SPNs%1 set name = ?, desc = ?, defaultvalue = ?, "
                           "datatype = ?, implementation = ?, varname = ?, pos = ?, "
                           "bitsize = ?, slot_df = ?, bitposition = ? where pgnnumber = ? "
                           "and spnnumber = ? and direction = ?")
                .arg(line),
            {nameId, descId, spn.defaultvalue, spn.datatype, spn.implementation, spn.varname,
             spn.pos, spn.bitsize, spn.slot_df, spn.bitposition, pgnNumber, spnNumber, direction},
            ProjectSchema::insertStatement("SPNs", line), insertValues, Q_FUNC_INFO)) {
        return false;
    }
    // spnCache and spnListCache are left as they are, so while a cache is filled, getSPN and
    // getSPNList keep returning the values from before this write.
    announce(pgnChange(SPNChanged, line, pgnNumber, spnNumber, 0));
    return true;
}

// A cache hit returns the stored struct whole, and the database is not asked. The lock is released
// before any query runs.
bool ObjectDataBase::getSPN(quint8 line, quint32 pgnNumber, quint8 direction, quint32 spnNumber,
                            SPN &spn)
{
    {
        CacheLock locker(cacheMutex);
        const auto it = spnCache.constFind({line, pgnNumber, spnNumber, direction});
        if (it != spnCache.constEnd()) {
            spn = it.value();
            return true;
        }
    }

    SqlRows query;
    if (!execBound(query,
                   QStringLiteral("select datatype,implementation,varname,defaultvalue,name,"
                                  "desc,pos,bitsize,slot_df,bitposition  from SPNs%1 where "
                                  "pgnnumber = ? AND spnnumber = ? and direction = ?")
                       .arg(line),
                   {pgnNumber, spnNumber, direction})
        || !query.next())
        return false;

    // The key fields come from the arguments because the select does not return them.
    spn.pgnnumber = pgnNumber;
    spn.spnnumber = spnNumber;
    spn.direction = direction;
    elementFromQuery(query, 0, spn);
    // Columns 8 and 9 follow the eight that elementFromQuery reads.
    spn.slot_df = quint16(query.value(8).toUInt());
    spn.bitposition = quint16(query.value(9).toUInt());
    return true;
}

// The stored datatype is converted with toInt; the conversion result is returned as is.
int ObjectDataBase::getSPNDataType(quint8 line, quint32 pgnNumber, quint32 spnNumber,
                                   quint8 direction)
{
    return readValue(QStringLiteral("select datatype from SPNs%1 where pgnnumber = ? AND "
                                    "spnnumber = ? AND direction = ?")
                         .arg(line),
                     {pgnNumber, spnNumber, direction})
        .toInt();
}

// On false, name keeps whatever it held before.
bool ObjectDataBase::getSPNName(quint8 line, quint32 pgnNumber, quint8 direction,
                                quint32 spnNumber, QString &name)
{
    return readName(QStringLiteral("select name from SPNs%1 where pgnnumber = ? AND "
                                   "spnnumber = ? and direction = ?")
                        .arg(line),
                    {pgnNumber, spnNumber, direction}, name);
}

// A cached list already has the pos order that the query below produces, because cacheAllSPNs
// reads by pgnnumber and pos. A PGN missing from a filled line cache still falls through to the
// database.
QList<quint32> ObjectDataBase::getSPNList(quint8 line, quint32 pgnNumber, quint8 direction)
{
    {
        CacheLock locker(cacheMutex);
        const auto lineIt = spnListCache.constFind(line);
        if (lineIt != spnListCache.constEnd()) {
            const auto it = lineIt->constFind(qMakePair(pgnNumber, direction));
            if (it != lineIt->constEnd())
                return it.value();
        }
    }

    return readNumberList(QStringLiteral("select spnnumber from SPNs%1 where pgnnumber = ? and "
                                         "direction= ? order by pos asc")
                              .arg(line),
                          {pgnNumber, direction});
}

// Unlike getSPN, spnNumber comes before direction here.
bool ObjectDataBase::hasSPN(quint8 line, quint32 pgnNumber, quint32 spnNumber, quint8 direction)
{
    return hasRow(QStringLiteral("select spnnumber from SPNs%1 where pgnnumber = ? AND "
                                 "spnnumber = ? and direction = ?")
                      .arg(line),
                  {pgnNumber, spnNumber, direction});
}

// The row is removed from the table only. Any filled cache keeps its entry until it is rebuilt or
// cleared.
bool ObjectDataBase::deleteSPN(quint8 line, quint32 pgnNumber, quint8 direction,
                               quint32 spnNumber)
{
    if (isBlockUpdates())
        return false;

    SqlRows query;
    if (!execBound(query,
                   QStringLiteral("delete from SPNs%1 where pgnnumber = ? AND spnnumber = ? "
                                  "and direction = ?")
                       .arg(line),
                   {pgnNumber, spnNumber, direction}))
        return false;
    announce(pgnChange(SPNOrDataElementDeleted, line, pgnNumber, spnNumber, direction));
    return true;
}

// Relies on the column order of select *: pgnnumber, spnnumber, the eight element columns, then
// direction, slot_df and bitposition.
ObjectDataBase::SPN ObjectDataBase::spnFromRow(const SqlRows &query)
{
    SPN spn;
    spn.pgnnumber = query.value(0).toUInt();
    spn.spnnumber = query.value(1).toUInt();
    elementFromQuery(query, 2, spn);
    spn.direction = quint8(query.value(10).toUInt());
    spn.slot_df = quint16(query.value(11).toUInt());
    spn.bitposition = quint16(query.value(12).toUInt());
    return spn;
}

// The old cache is dropped first, so a failed read leaves no cache rather than a stale one. On
// success, only this line is cached and entries of any other line are gone.
bool ObjectDataBase::cacheAllSPNs(quint8 line)
{
    clearSPNCache();

    SqlRows query;
    if (!execQuery(query, QStringLiteral("SELECT * from SPNs%1 order by pgnnumber asc, pos asc")
                              .arg(line))) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << query.lastError().text();
        // The query error is both logged and stored as the last error, and setLastError's result
        // is returned.
        return setLastError(tr("The SPNs of line %1 could not be read: %2")
                                .arg(line)
                                .arg(query.lastError().text()));
    }

    // Built aside and swapped in, so readers on other threads never see a half-filled cache.
    QMap<SPNCacheKey, SPN> spns;
    QMap<QPair<quint32, quint8>, QList<quint32>> lists;
    while (query.next()) {
        const SPN spn = spnFromRow(query);
        spns.insert({line, spn.pgnnumber, spn.spnnumber, spn.direction}, spn);
        lists[qMakePair(spn.pgnnumber, spn.direction)].append(spn.spnnumber);
    }
    // The lock is held only for the swap, not while rows are read.
    CacheLock locker(cacheMutex);
    spnCache = spns;
    spnListCache.clear();
    spnListCache.insert(line, lists);
    return true;
}

void ObjectDataBase::clearSPNCache()
{
    CacheLock locker(cacheMutex);
    spnCache.clear();
    spnListCache.clear();
}

// Unless forced, only a PGN with at least two SPNs whose first two both sit at bit 0 is repacked.
// A single-SPN PGN is touched only with force.
void ObjectDataBase::recalculateSPNPositions(quint8 line, quint8 direction, quint32 pgnNumber,
                                             bool force)
{
    const QList<quint32> list = getSPNList(line, pgnNumber, direction);

    bool recalc = force;
    if (!recalc && list.size() > 1) {
        SPN first;
        SPN second;
        getSPN(line, pgnNumber, direction, list.at(0), first);
        getSPN(line, pgnNumber, direction, list.at(1), second);
        recalc = positionsUnset(first, second);
    }
    if (!recalc)
        return;

    // Reads go through getSPN, so a filled cache supplies the lengths. Each write goes through
    // addSPN and therefore sends its own SPNChanged.
    packElementPositions(
        list, &SPN::bitposition,
        [&](quint32 number, SPN &spn) { getSPN(line, pgnNumber, direction, number, spn); },
        [&](quint32 number, const SPN &spn) {
            if (!addSPN(line, pgnNumber, direction, number, spn))
                qCWarning(lcDatabase) << "position of SPN" << number << "of PGN" << pgnNumber
                                      << "not stored:" << getLastError();
        });
}

// Visits lines in getNodeList order, then receive before transmit, then PGNs by ascending number.
// The first false from visit stops the whole walk and is returned. A failed cacheAllSPNs is
// ignored, and reads then go to the database.
bool ObjectDataBase::visitPGNs(bool cacheSPNs,
                               const std::function<bool(quint8, quint8, quint32)> &visit)
{
    bool completed = true;
    const auto lines = getNodeList();
    for (const auto line : lines) {
        if (cacheSPNs)
            cacheAllSPNs(line);
        for (const quint8 direction : {DirectionReceive, DirectionTransmit}) {
            // The PGN list is read once per direction, so rows added while visiting are not
            // visited in the same pass.
            const QList<quint32> pgns = getPGNList(line, direction, false);
            for (const quint32 number : pgns) {
                completed = visit(line, direction, number);
                if (!completed)
                    break;
            }
            if (!completed)
                break;
        }
        if (!completed)
            break;
    }
    // The cache is cleared whether the walk completed or stopped early.
    if (cacheSPNs)
        clearSPNCache();
    return completed;
}

void ObjectDataBase::updatePGNMappingCounts()
{
    visitPGNs(true, [this](quint8 line, quint8 direction, quint32 number) {
        // The count comes from the cached list of the current line, which holds the SPNs as they
        // were when that line was cached.
        const int count = int(getSPNList(line, number, direction).size());
        if (count == getPGNMappingCount(line, number, direction))
            return true;
        SqlRows query;
        // A bookkeeping correction: no notification, and a failure changes nothing.
        execBound(query,
                  QStringLiteral("update PGNs%1 SET mappingcount = ? where number = ? "
                                 "AND direction = ? ")
                      .arg(line),
                  {count, number, direction});
        return true;
    });
}

// A match makes the visitor return false, which stops the walk. The negated result is then true. A
// PGN that cannot be read counts as no match.
bool ObjectDataBase::hasPGNWithSafetyType(quint8 safetyType)
{
    return !visitPGNs(false, [this, safetyType](quint8 line, quint8 direction, quint32 number) {
        PGN pgn;
        return !(getPGN(line, number, direction, pgn) && pgn.safetytype == safetyType);
    });
}

// The visitor always returns true, so every PGN is tried even after a failed move. The result
// reports whether all moves succeeded.
bool ObjectDataBase::fixEdpDpPGNNumbers()
{
    bool allMoved = true;
    // The SPNs are read from the cache, so they stay readable after their PGN moved.
    visitPGNs(true, [this, &allMoved](quint8 line, quint8 direction, quint32 oldNumber) {
        PGN pgn;
        if (!getPGN(line, oldNumber, direction, pgn) || pgn.edp_dp_key == 0)
            return true;
        // Key 1 and PGN 61440 give 65536 + 61440 = 126976, and the key is then cleared in the
        // moved row.
        const quint32 newNumber = quint32(pgn.edp_dp_key) * 65536u + oldNumber;
        pgn.number = newNumber;
        pgn.edp_dp_key = 0;
        // The new PGN with its SPNs and the removal of the old one form one transaction: a
        // failure half-way leaves the PGN where it was, never in two places or in none.
        const bool moved = runInTransaction([&]() {
            if (!addPGN(line, newNumber, pgn))
                return false;
            // The old SPN list and each SPN come from the cache, which the writes inside this
            // transaction do not change.
            for (const quint32 spnNumber : getSPNList(line, oldNumber, direction)) {
                SPN spn;
                if (!getSPN(line, oldNumber, direction, spnNumber, spn)
                    || !addSPN(line, newNumber, direction, spnNumber, spn))
                    return false;
            }
            // Deleting the old PGN also removes its SPNs, which by this point have been copied to
            // the new number.
            return deletePGN(line, oldNumber, direction);
        });
        if (!moved) {
            allMoved = false;
            setLastError(tr("PGN %1 of line %2 could not be moved to %3.")
                             .arg(oldNumber)
                             .arg(line)
                             .arg(newNumber));
            qCWarning(lcDatabase) << getLastError();
        }
        return true;
    });
    return allMoved;
}

// A safe PGN with safety type 0 is rewritten with type 1 through addPGN's update path. Every other
// PGN is left alone, and the walk never stops early.
void ObjectDataBase::fixSafePGNSafetyTypes()
{
    visitPGNs(true, [this](quint8 line, quint8 direction, quint32 number) {
        PGN pgn;
        if (getPGN(line, number, direction, pgn) && pgn.issafe && pgn.safetytype == 0) {
            pgn.safetytype = 1;
            if (!addPGN(line, number, pgn))
                qCWarning(lcDatabase) << "safety type of PGN" << number << "not stored";
        }
        return true;
    });
}

QList<QVariantMap> ObjectDataBase::getStoredSignalRows(quint8 line, const QString &table)
{
    QList<QVariantMap> rows;
    static const QStringList tables{QStringLiteral("PGNs"), QStringLiteral("SPNs"), QStringLiteral("CANIDs"),
                                    QStringLiteral("DataElements")};
    if (!tables.contains(table))
        return rows;
    SqlRows query;
    if (!execQuery(query, QStringLiteral("select * from %1%2").arg(table).arg(line)))
        return rows;
    const QStringList columns = query.columnNames();
    for (const QVariantList &values : query.rows()) {
        QVariantMap row;
        // Pairs columns and values only up to the shorter of the two, so a short row leaves its
        // last columns out of the map.
        for (qsizetype c = 0; c < columns.size() && c < values.size(); ++c)
            row.insert(columns.at(c), values.at(c));
        rows.append(row);
    }
    return rows;
}
