/*
 * Stores each line's object dictionary in the tables Objects<line> and SubObjects<line>. Names,
 * descriptions, device classes and denotations are kept as ids into the string table. Writers
 * check isBlockUpdates, write the row, patch any cache entry already present and then announce the
 * change; deletions and batch writes run in runInTransaction, and deleting also removes
 * Connections rows that refer to the object. Readers use fixed column lists decoded by
 * indexFromQuery and subIndexFromQuery. Full sub-object records and display names are cached under
 * cacheMutex, and cache fills and row writes hold the statement path so they cannot interleave.
 */
#include "objectdatabase.h"

#include <QDebug>
#include <QSqlError>

// Object dictionary store: objects, sub-objects, their read caches and the connections table.

namespace {

// Column order of every sub-object read; subIndexFromQuery relies on it.
const char subObjectColumns[] =
    "name,datatype,accesstype,allowedaccesstypes,currentvalue,defaultineds,defaultvalue,"
    "description,implementation,limitineds,lowlimit,pdomapping,refuseread,refusewrite,size,"
    "uplimit,varname,category,writedefaulttoeds,cyclicread,dcfcomponent,changedbyuser,"
    "wizardsource,denotation,sharedlines,managedbyqyk,signalid,nvstorage,metadata";
// Must equal the number of names in subObjectColumns (29); cacheAllSubs reads objectindex and
// subindex at positions 29 and 30.
constexpr int subObjectColumnCount = 29;

// Column order of every object read; indexFromQuery relies on it.
const char objectColumns[] =
    "name,datatype,objecttype,description,category,device_class,fwsupported,metadata";
// Must equal the number of names in objectColumns; getAllIndices reads objectindex at position 8.
constexpr int objectColumnCount = 8;

// Key within one line's sub cache: object 0x1018, sub 2 gives 0x101802. Keys are unique because
// sub is always below 256.
inline quint32 subCacheKey(quint16 index, quint8 subIndex)
{
    return quint32(index) * 256u + subIndex;
}

// The index fills the high 16 bits, the line bits 8 to 15 and the sub bits 0 to 7. removeNode
// relies on this layout to pick out one line's entries.
inline quint32 nameCacheKey(quint8 line, quint16 index, quint8 subIndex)
{
    return quint32(index) * 65536u + quint32(line) * 256u + subIndex;
}

QString objectsTable(quint8 line)
{
    return QLatin1String("Objects") + QString::number(line);
}

QString subObjectsTable(quint8 line)
{
    return QLatin1String("SubObjects") + QString::number(line);
}

// A NULL or empty metadata column is not decoded: the caller's map stays as it was.
void readMetadataColumn(const QVariant &column, ObjectDataBase::MetadataMap &metadata)
{
    const QByteArray blob = column.toByteArray();
    if (!blob.isEmpty())
        ObjectDataBase::decodeMetadata(blob, metadata);
}

} // namespace

// Packs the change into a ChangeSet and announces it. The callers in this file call it only after
// a write or deletion succeeded.
void ObjectDataBase::notifyChange(ChangeType type, quint8 line, quint16 index, quint8 subIndex)
{
    ChangeSet change;
    change.type = type;
    change.line = line;
    change.index = index;
    change.subIndex = subIndex;
    announce(change);
}

// ---- Records ------------------------------------------------------------------------------

bool ObjectDataBase::SUBINDEX_DATA_T::operator==(const SUBINDEX_DATA_T &other) const
{
    // Compares most fields, with varname compared after whitespace simplification, so "my  var"
    // equals "my var ". allowedaccesstypes, denotation, managedbyqyk and signalid take no part in
    // the comparison.
    return name == other.name && datatype == other.datatype && accesstype == other.accesstype
           && defaultvalue == other.defaultvalue && currentvalue == other.currentvalue
           && pdomapping == other.pdomapping && lowlimit == other.lowlimit
           && uplimit == other.uplimit && size == other.size
           && defaultineds == other.defaultineds && limitineds == other.limitineds
           && refuseread == other.refuseread && refusewrite == other.refusewrite
           && implementation == other.implementation && sharedlines == other.sharedlines
           && description == other.description
           && varname.simplified() == other.varname.simplified() && category == other.category
           && writedefaulttoeds == other.writedefaulttoeds
           && changedbyuser == other.changedbyuser && wizardsource == other.wizardsource
           && nvstorage == other.nvstorage && dcfcomponent == other.dcfcomponent
           && cyclicread == other.cyclicread && metadata == other.metadata;
}

// ---- Writers ------------------------------------------------------------------------------

bool ObjectDataBase::addIndex(quint8 line, quint16 index, INDEX_DATA_T data)
{
    // Writes or updates one object row. Returns false while updates are blocked or when the lookup
    // or the write fails, and only a successful write announces IndexChanged.
    if (isBlockUpdates())
        return false;

    // The text fields are stored as string ids, resolved before the statement is built.
    const quint32 descriptionId = getStringId(data.description);
    const quint32 nameId = getStringId(data.name);
    const quint32 deviceClassId = getStringId(data.device_class);
    const QString table = objectsTable(line);

    bool result = false;
    SqlRows query;
    QString sql = QStringLiteral("select objectindex from %1 where objectindex = ?").arg(table);
    if (!execBound(query, sql, {index})) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
    } else {
        const bool exists = query.next();
        QVariantList values;
        if (exists) {
            // An empty map keeps the metadata already stored.
            sql = QStringLiteral("update %1 set name = ?, datatype = ?, objecttype = ?, "
                                 "description = ?, category = ?, device_class = ?, "
                                 "fwsupported = ?%2 where objectindex = ?")
                      .arg(table, data.metadata.isEmpty() ? QString()
                                                          : QStringLiteral(", metadata = ?"));
            // The values follow the placeholders in order; the metadata blob, when present, comes
            // before the index of the where clause.
            values = {nameId, data.datatype, data.objecttype, descriptionId,
                      quint8(data.category), deviceClassId, data.fwsupported ? 1 : 0};
            if (!data.metadata.isEmpty())
                values.append(encodeMetadata(data.metadata));
            values.append(index);
        } else {
            sql = QStringLiteral("insert into %1 (objectindex, name, datatype, objecttype, "
                                 "description, category, device_class, fwsupported, metadata) "
                                 "values(?,?,?,?,?,?,?,?,?)")
                      .arg(table);
            // A new row gets 0 in the metadata column when the map is empty.
            values = {index, nameId, data.datatype, data.objecttype, descriptionId,
                      quint8(data.category), deviceClassId, data.fwsupported ? 1 : 0,
                      data.metadata.isEmpty() ? QVariant(0)
                                              : QVariant(encodeMetadata(data.metadata))};
        }
        SqlRows write;
        result = execBound(write, sql, values);
        if (!result) {
            qCDebug(lcDatabase) << Q_FUNC_INFO << sql << write.lastError().text();
            // The index is shown as four hex digits, so 0x80 appears as "0x0080".
            setLastError(tr("Object 0x%1 of line %2 could not be written: %3")
                             .arg(index, 4, 16, QLatin1Char('0'))
                             .arg(line)
                             .arg(write.lastError().text()));
        }
    }

    // A failed write changed nothing, so nothing is announced.
    if (result)
        notifyChange(IndexChanged, line, index);
    return result;
}

// Writes one sub-object row with insert-or-replace and brings any cached copy up to date. It
// checks no update block and announces nothing; addSubIndex and addSubIndices do that.
bool ObjectDataBase::writeSubIndexRow(quint8 line, quint16 index, quint8 subIndex,
                                      const SUBINDEX_DATA_T &data, const char *caller)
{
    const quint32 descriptionId = getStringId(data.description);
    const quint32 nameId = getStringId(data.name);
    const quint32 denotationId = getStringId(data.denotation);

    // Debug trace kept for sub-index 1 of object 0x1000 only.
    if (index == 0x1000 && subIndex == 1)
        qCDebug(lcDatabase) << "ODB:aSI 0x1000:1 = " << data.defaultvalue;

    // Named columns rather than positions: tables of older files got columns appended. Joined
    // rather than formatted: one statement per sub-object of an import.
    const QString sql = QLatin1String("insert or replace into ") + subObjectsTable(line)
                        + QLatin1String(" (objectindex, subindex, name, datatype, "
                                        "accesstype, defaultvalue, currentvalue, pdomapping, lowlimit, uplimit, "
                                        "size, defaultineds, limitineds, refuseread, refusewrite, "
                                        "allowedaccesstypes, implementation, varname, description, category, "
                                        "writedefaulttoeds, cyclicread, dcfcomponent, changedbyuser, "
                                        "wizardsource, denotation, sharedlines, managedbyqyk, signalid, "
                                        "nvstorage, metadata) "
                                        "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The 31 values must follow the column list above in order; pdomapping is stored as its
    // unsigned value.
    const QVariantList values = {
        index,
        subIndex,
        nameId,
        data.datatype,
        data.accesstype,
        data.defaultvalue,
        data.currentvalue,
        data.pdomapping.toUInt(),
        data.lowlimit,
        data.uplimit,
        data.size,
        data.defaultineds ? 1 : 0,
        data.limitineds ? 1 : 0,
        data.refuseread ? 1 : 0,
        data.refusewrite ? 1 : 0,
        data.allowedaccesstypes,
        data.implementation,
        data.varname,
        descriptionId,
        quint8(data.category),
        data.writedefaulttoeds,
        data.cyclicread ? 1 : 0,
        data.dcfcomponent ? 1 : 0,
        data.changedbyuser ? 1 : 0,
        data.wizardsource,
        denotationId,
        data.sharedlines ? 1 : 0,
        data.managedbyqyk ? 1 : 0,
        data.signalid,
        data.nvstorage ? 1 : 0,
        data.metadata.isEmpty() ? QVariant(0) : QVariant(encodeMetadata(data.metadata)),
    };
    // The statement path stays held until the caches agree with the row, so no refill on
    // another thread can read the table between the write and the cache update.
    acquireStatementPath();
    SqlRows query;
    const bool ok = execBound(query, sql, values);
    if (ok) {
        // Entries already cached take the record as written; uncached ones are not added.
        CacheLock locker(cacheMutex);
        const auto line_it = subCache.find(line);
        if (line_it != subCache.end()) {
            const auto it = line_it->find(subCacheKey(index, subIndex));
            if (it != line_it->end())
                *it = data;
        }
        // The display name is replaced only when a name is already cached for this sub-object.
        setCachedSubName(line, index, subIndex, data);
    }
    releaseStatementPath();
    // The error is reported after the statement path is released, so logging does not hold it.
    if (!ok) {
        qCDebug(lcDatabase) << caller << sql << query.lastError().text();
        return setLastError(tr("Sub-index %1 of object 0x%2 of line %3 could not be written: %4")
                                .arg(subIndex)
                                .arg(index, 4, 16, QLatin1Char('0'))
                                .arg(line)
                                .arg(query.lastError().text()));
    }
    return true;
}

// Writes one sub-object and announces SubIndexChanged only when the write succeeded.
bool ObjectDataBase::addSubIndex(quint8 line, quint16 index, quint8 subIndex, SUBINDEX_DATA_T data)
{
    if (isBlockUpdates())
        return false;

    const bool result = writeSubIndexRow(line, index, subIndex, data, Q_FUNC_INFO);

    if (result)
        notifyChange(SubIndexChanged, line, index, subIndex);
    return result;
}

// Writes a batch of sub-objects in one transaction. An empty list returns true without starting
// one, and writeSubIndexRow sends no change notice for the entries.
bool ObjectDataBase::addSubIndices(const QList<SubEntry> &entries)
{
    if (isBlockUpdates())
        return false;
    if (entries.isEmpty())
        return true;

    // All or nothing: one entry that cannot be written takes back the others.
    return runInTransaction([&]() {
        for (const SubEntry &entry : entries) {
            if (!writeSubIndexRow(entry.line, entry.index, entry.subIndex, entry.data,
                                  Q_FUNC_INFO))
                return setLastError(tr("Object 0x%1 sub-index %2 of line %3 could not be written.")
                                        .arg(entry.index, 4, 16, QLatin1Char('0'))
                                        .arg(entry.subIndex)
                                        .arg(entry.line));
        }
        return true;
    });
}

// ---- Readers ------------------------------------------------------------------------------

bool ObjectDataBase::getIndex(quint8 line, quint16 index, INDEX_DATA_T &data)
{
    // Returns false, leaving data untouched, when the query fails or the object has no row.
    SqlRows query;
    const QString sql = QLatin1String("select ") + QLatin1String(objectColumns)
                        + QLatin1String(" from ") + objectsTable(line)
                        + QLatin1String(" where objectindex = ?");
    if (!execBound(query, sql, {index}) || !query.next())
        return false;
    indexFromQuery(query, data);
    return true;
}

// Rows are collected into a local map and swapped in only on success, so a failed read leaves the
// caller's map as it was.
bool ObjectDataBase::getAllIndices(quint8 line, QHash<quint16, INDEX_DATA_T> &objects)
{
    QHash<quint16, INDEX_DATA_T> read;
    SqlRows query;
    const QString sql = QLatin1String("select ") + QLatin1String(objectColumns)
                        + QLatin1String(", objectindex from ") + objectsTable(line);
    const RowSink eachRow = [&](const SqlRows &row) {
        // The index is the table's row id: always an integer, each at most once.
        const uint index = row.value(objectColumnCount).toUInt();
        // An index above 0xFFFF is skipped rather than cut to 16 bits.
        if (index > 0xFFFF)
            return;
        INDEX_DATA_T data;
        indexFromQuery(row, data);
        read.insert(quint16(index), data);
    };
    if (!runStatement(query, sql, nullptr, &eachRow)) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    objects.swap(read);
    return true;
}

bool ObjectDataBase::getAllSubIndexLists(quint8 line, QHash<quint16, QList<quint8>> &lists)
{
    QHash<quint16, QList<quint8>> read;
    SqlRows query;
    const QString sql = QLatin1String("select objectindex, subindex from ") + subObjectsTable(line)
                        + QLatin1String(" order by objectindex asc, subindex asc");
    const RowSink eachRow = [&](const SqlRows &row) {
        // Only what "objectindex = ?" with an index would find: an integer of the range.
        const QVariant index = row.value(0);
        // A text value such as '4096', or a number outside 0 to 0xFFFF such as 70000, is skipped.
        if (index.typeId() != QMetaType::LongLong || index.toLongLong() < 0
            || index.toLongLong() > 0xFFFF)
            return;
        // The object gets an entry before its sub-index is checked, so a sub-index above 0xFF
        // still leaves an empty list for that object.
        QList<quint8> &list = read[quint16(index.toLongLong())];
        const uint subIndex = row.value(1).toUInt();
        if (subIndex <= 0xFF)
            list.append(quint8(subIndex));
    };
    if (!runStatement(query, sql, nullptr, &eachRow)) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    lists.swap(read);
    return true;
}

void ObjectDataBase::indexFromQuery(const SqlRows &query, INDEX_DATA_T &data)
{
    // Positions follow objectColumns; the text columns hold string ids resolved through getString.
    data.name = getString(query.value(0).toUInt());
    data.datatype = quint16(query.value(1).toUInt());
    data.objecttype = query.value(2).toInt();
    data.description = getString(query.value(3).toUInt());
    data.category = query.value(4).toInt();
    data.device_class = getString(query.value(5).toUInt());
    data.fwsupported = query.value(6).toInt() != 0;
    readMetadataColumn(query.value(7), data.metadata);
}

void ObjectDataBase::subIndexFromQuery(const SqlRows &query, SUBINDEX_DATA_T &data)
{
    data.name = getString(query.value(0).toUInt());
    data.datatype = quint16(query.value(1).toUInt());
    data.accesstype = query.value(2).toString();
    data.allowedaccesstypes = query.value(3).toString();
    data.currentvalue = query.value(4).toString();
    data.defaultineds = query.value(5).toInt() != 0;
    data.defaultvalue = query.value(6).toString();
    data.description = getString(query.value(7).toUInt());
    data.implementation = quint8(query.value(8).toUInt());
    data.limitineds = query.value(9).toInt() != 0;
    data.lowlimit = query.value(10).toString();
    // Only the low 8 bits are kept, so a stored 0x105 is read as mapping type 0x05.
    data.pdomapping = PDOMapping(PDOMapping::PDOMappingType(quint8(query.value(11).toUInt())));
    data.refuseread = query.value(12).toInt() != 0;
    data.refusewrite = query.value(13).toInt() != 0;
    data.size = query.value(14).toUInt();
    data.uplimit = query.value(15).toString();
    data.varname = query.value(16).toString();
    data.category = query.value(17).toInt();
    data.writedefaulttoeds = quint8(query.value(18).toUInt());
    data.cyclicread = query.value(19).toInt() != 0;
    data.dcfcomponent = query.value(20).toInt() != 0;
    data.changedbyuser = query.value(21).toInt() != 0;
    data.wizardsource = quint16(query.value(22).toUInt());
    data.denotation = getString(query.value(23).toUInt());
    data.sharedlines = query.value(24).toInt() != 0;
    data.managedbyqyk = query.value(25).toInt() != 0;
    data.signalid = query.value(26).toUInt();
    data.nvstorage = query.value(27).toInt() != 0;
    readMetadataColumn(query.value(28), data.metadata);
}

// Reads straight from the table, bypassing the caches. Returns false when the statement fails or
// the row is missing.
bool ObjectDataBase::readSubIndexRow(quint8 line, quint16 index, quint8 subIndex,
                                     SUBINDEX_DATA_T &data)
{
    SqlRows query;
    const QString sql =
        QStringLiteral("select %1 from %2 where objectindex = ? and subindex = ?")
            .arg(QLatin1String(subObjectColumns), subObjectsTable(line));
    if (!execBound(query, sql, {index, subIndex}) || !query.next())
        return false;
    subIndexFromQuery(query, data);
    return true;
}

// Answers from subCache when the line and entry are cached. A database hit is not added to the
// cache, which only cacheAllSubs fills.
bool ObjectDataBase::getSubIndex(quint8 line, quint16 index, quint8 subIndex,
                                 SUBINDEX_DATA_T &data)
{
    {
        CacheLock locker(cacheMutex);
        const auto line_it = subCache.constFind(line);
        if (line_it != subCache.constEnd()) {
            const auto it = line_it->constFind(subCacheKey(index, subIndex));
            if (it != line_it->constEnd()) {
                data = it.value();
                return true;
            }
        }
    }
    return readSubIndexRow(line, index, subIndex, data);
}

bool ObjectDataBase::hasIndex(quint8 line, quint16 index)
{
    return hasRow(QStringLiteral("select objectindex from %1 where objectindex = ?")
                      .arg(objectsTable(line)),
                  {index});
}

bool ObjectDataBase::hasSubIndex(quint8 line, quint16 index, quint8 subIndex)
{
    return hasRow(QStringLiteral("select subindex from %1 where objectindex = ? and subindex = ?")
                      .arg(subObjectsTable(line)),
                  {index, subIndex});
}

// Reads every index of the line and filters in code, both ends inclusive; when from is greater
// than to, the list is empty.
QList<quint16> ObjectDataBase::getIndexList(quint8 line, quint16 from, quint16 to)
{
    QList<quint16> list;
    SqlRows query;
    if (!execQuery(query, QStringLiteral("select objectindex from %1 order by objectindex asc")
                              .arg(objectsTable(line))))
        return list;
    while (query.next()) {
        const uint index = query.value(0).toUInt();
        if (index >= from && index <= to)
            list.append(quint16(index));
    }
    return list;
}

// from is inclusive, so from = 1 leaves out sub-index 0.
QList<quint8> ObjectDataBase::getSubIndexList(quint8 line, quint16 index, quint8 from)
{
    QList<quint8> list;
    SqlRows query;
    if (!execBound(query,
                   QStringLiteral("select subindex from %1 where objectindex = ? "
                                  "order by subindex asc")
                       .arg(subObjectsTable(line)),
                   {index}))
        return list;
    while (query.next()) {
        const uint subIndex = query.value(0).toUInt();
        if (subIndex >= from && subIndex <= 0xFF)
            list.append(quint8(subIndex));
    }
    return list;
}

// ---- Deleting -----------------------------------------------------------------------------

bool ObjectDataBase::deleteIndex(quint8 line, quint16 index, bool keepConnections)
{
    // Deletes the sub-objects first, then the object, then (unless keepConnections) every
    // connection on either side. All of it runs in one transaction, and the caches are dropped
    // only after success.
    if (isBlockUpdates())
        return false;

    // The object, its sub-objects and its connections go together or not at all.
    const bool result = runInTransaction([&]() {
        SqlRows query;
        QString sql = QStringLiteral("delete from %1 where objectindex = ?").arg(subObjectsTable(line));
        if (execBound(query, sql, {index})) {
            sql = QStringLiteral("delete from %1 where objectindex = ?").arg(objectsTable(line));
            if (execBound(query, sql, {index}))
                return keepConnections || removeIndexConnections(line, index);
        }
        qCWarning(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        return setLastError(tr("Object 0x%1 of line %2 could not be deleted: %3")
                                .arg(index, 4, 16, QLatin1Char('0'))
                                .arg(line)
                                .arg(query.lastError().text()));
    });
    if (result) {
        // -1 drops all 256 possible sub-indices of the object from both caches.
        dropCachedSubs(line, index, -1);
        notifyChange(IndexDeleted, line, index);
    }
    return result;
}

bool ObjectDataBase::deleteSubIndex(quint8 line, quint16 index, quint8 subIndex,
                                    bool keepConnections)
{
    if (isBlockUpdates())
        return false;

    // Checked before the deletion, because afterwards the row is gone and the two cases could no
    // longer be told apart.
    const bool existed = hasSubIndex(line, index, subIndex);
    const bool result = runInTransaction([&]() {
        SqlRows query;
        QString sql = QStringLiteral("delete from %1 where objectindex = ? and subindex = ?")
                          .arg(subObjectsTable(line));
        bool ok = execBound(query, sql, {index, subIndex});
        if (ok && !keepConnections) {
            sql = QStringLiteral("delete from Connections where prodnode = ? AND prodindex = ? "
                                 "AND prodsub = ?");
            // Producer-side rows are deleted here, and consumer-side rows through
            // removeConsumerConnection, all inside the same transaction.
            ok = execBound(query, sql, {line, index, subIndex})
                 && removeConsumerConnection(line, index, subIndex);
        }
        if (!ok) {
            qCWarning(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
            return setLastError(tr("Sub-index %1 of object 0x%2 of line %3 could not be deleted: %4")
                                    .arg(subIndex)
                                    .arg(index, 4, 16, QLatin1Char('0'))
                                    .arg(line)
                                    .arg(query.lastError().text()));
        }
        return true;
    });
    if (result) {
        dropCachedSubs(line, index, subIndex);
        // A deletion that found nothing changed nothing.
        if (existed)
            notifyChange(SubIndexDeleted, line, index, subIndex);
    }
    return result;
}

// ---- Caches -------------------------------------------------------------------------------

bool ObjectDataBase::forEachSubObjectRow(quint8 line, quint16 index, const QString &columns,
                                         const RowSink &eachRow, const char *caller)
{
    // Index 0 reads the whole line, so object 0 cannot be read on its own through this helper.
    QString sql = QStringLiteral("select %1 from %2").arg(columns, subObjectsTable(line));
    QVariantList values;
    if (index != 0) {
        sql += QStringLiteral(" where objectindex = ?");
        values.append(index);
    }
    SqlRows query;
    if (runStatement(query, sql, &values, &eachRow))
        return true;
    qCDebug(lcDatabase) << caller << query.lastError().text();
    return false;
}

void ObjectDataBase::cacheAllSubs(quint8 line, quint16 index, bool withNames)
{
    // Read first, swap in afterwards: readers on other threads keep what they copied, and the
    // held statement path keeps writers from landing between the read and the swap. Each row
    // goes into its record as it is stepped, so the line is never held twice over.
    acquireStatementPath();
    QHash<quint32, SUBINDEX_DATA_T> entries;
    QHash<quint32, QString> names;
    const bool ok = forEachSubObjectRow(
        line, index, QLatin1String(subObjectColumns) + QStringLiteral(", objectindex, subindex"),
        [&](const SqlRows &row) {
            SUBINDEX_DATA_T data;
            subIndexFromQuery(row, data);
            const quint16 rowIndex = quint16(row.value(subObjectColumnCount).toUInt());
            const quint8 rowSub = quint8(row.value(subObjectColumnCount + 1).toUInt());
            if (withNames) {
                names.insert(nameCacheKey(line, rowIndex, rowSub),
                             data.denotation.isEmpty() ? data.name : data.denotation);
            }
            entries[subCacheKey(rowIndex, rowSub)] = std::move(data);
        },
        Q_FUNC_INFO);
    {
        CacheLock locker(cacheMutex);
        // The whole line entry is replaced, so with a nonzero index the line's cache then holds
        // only that object. A failed read removes the line's entry rather than leaving it half
        // refreshed.
        if (ok)
            subCache.insert(line, entries);
        else
            subCache.remove(line);
        if (ok && withNames)
            subIndexNameCache.insert(names);
    }
    releaseStatementPath();
}

void ObjectDataBase::clearSubCache(quint8 line)
{
    CacheLock locker(cacheMutex);
    subCache.remove(line);
}

void ObjectDataBase::clearAllSubCaches()
{
    CacheLock locker(cacheMutex);
    subCache.clear();
}

// Fills the name cache for one object, or for the whole line when index is 0. Each name prefers
// the denotation and falls back to the name, and nothing is cached when the read fails.
void ObjectDataBase::cacheSubIndexNames(quint8 line, quint16 index)
{
    acquireStatementPath();
    QHash<quint32, QString> names;
    const bool ok = forEachSubObjectRow(
        line, index, QStringLiteral("denotation, name, objectindex, subindex"),
        [&](const SqlRows &row) {
            QString text = getString(row.value(0).toUInt());
            if (text.isEmpty())
                text = getString(row.value(1).toUInt());
            names.insert(nameCacheKey(line, quint16(row.value(2).toUInt()),
                                      quint8(row.value(3).toUInt())),
                         text);
        },
        Q_FUNC_INFO);
    if (ok) {
        CacheLock locker(cacheMutex);
        subIndexNameCache.insert(names);
    }
    releaseStatementPath();
}

void ObjectDataBase::clearSubIndexNameCache()
{
    CacheLock locker(cacheMutex);
    subIndexNameCache.clear();
}

QString ObjectDataBase::getSubIndexName(quint8 line, quint16 index, quint8 subIndex,
                                        bool useDenotation)
{
    {
        CacheLock locker(cacheMutex);
        const auto it = subIndexNameCache.constFind(nameCacheKey(line, index, subIndex));
        // A cached name already prefers the denotation, so useDenotation matters only for the
        // uncached read below, whose result is not cached.
        if (it != subIndexNameCache.constEnd())
            return it.value();
    }

    SqlRows query;
    if (!execBound(query,
                   QStringLiteral("select denotation, name from %1 where objectindex = ? and "
                                  "subindex = ?")
                       .arg(subObjectsTable(line)),
                   {index, subIndex})
        || !query.next())
        return QString();
    if (useDenotation) {
        const QString denotation = getString(query.value(0).toUInt());
        if (!denotation.isEmpty())
            return denotation;
    }
    return getString(query.value(1).toUInt());
}

// Caller holds cacheMutex.
void ObjectDataBase::setCachedSubName(quint8 line, quint16 index, quint8 subIndex,
                                      const SUBINDEX_DATA_T &data)
{
    // Only an existing entry is replaced; a missing one is not created.
    const auto it = subIndexNameCache.find(nameCacheKey(line, index, subIndex));
    if (it != subIndexNameCache.end())
        *it = data.denotation.isEmpty() ? data.name : data.denotation;
}

// Re-reads a sub-object only if either cache holds it. If the row has gone, both cache entries are
// dropped; otherwise each cache is updated only where it already had the entry.
void ObjectDataBase::refreshCachedSub(quint8 line, quint16 index, quint8 subIndex)
{
    acquireStatementPath();
    bool inSubCache = false;
    bool inNameCache = false;
    {
        CacheLock locker(cacheMutex);
        const auto line_it = subCache.constFind(line);
        inSubCache = line_it != subCache.constEnd()
                     && line_it->contains(subCacheKey(index, subIndex));
        inNameCache = subIndexNameCache.contains(nameCacheKey(line, index, subIndex));
    }
    if (inSubCache || inNameCache) {
        SUBINDEX_DATA_T data;
        if (!readSubIndexRow(line, index, subIndex, data)) {
            dropCachedSubs(line, index, subIndex);
        } else {
            CacheLock locker(cacheMutex);
            const auto line_it = subCache.find(line);
            if (inSubCache && line_it != subCache.end())
                line_it->insert(subCacheKey(index, subIndex), data);
            setCachedSubName(line, index, subIndex, data);
        }
    }
    releaseStatementPath();
}

void ObjectDataBase::dropCachedSubs(quint8 line, quint16 index, int subIndex)
{
    CacheLock locker(cacheMutex);
    const auto line_it = subCache.find(line);
    // A negative subIndex covers 0 to 255; any other value covers just that sub-index, so 5
    // touches only sub 5.
    for (int sub = subIndex < 0 ? 0 : subIndex; sub <= (subIndex < 0 ? 255 : subIndex); ++sub) {
        if (line_it != subCache.end())
            line_it->remove(subCacheKey(index, quint8(sub)));
        subIndexNameCache.remove(nameCacheKey(line, index, quint8(sub)));
    }
}

// ---- Connections --------------------------------------------------------------------------

bool ObjectDataBase::removeIndexConnections(quint8 line, quint16 index)
{
    // Deletes the connections where this object is the producer and where it is the consumer, as
    // one transaction; the second delete runs only if the first one succeeded.
    if (isBlockUpdates())
        return false;
    SqlRows query;
    return runInTransaction([&]() {
        return execBound(query,
                         QStringLiteral("delete from Connections where prodnode = ? AND prodindex = ?"),
                         {line, index})
               && execBound(query,
                            QStringLiteral("delete from Connections where connode = ? AND conindex = ?"),
                            {line, index});
    });
}

// Deletes only the consumer-side connection of one sub-object; a failure is logged and returned.
bool ObjectDataBase::removeConsumerConnection(quint8 line, quint16 index, quint8 subIndex)
{
    if (isBlockUpdates())
        return false;
    SqlRows query;
    const bool ok = execBound(
        query,
        QStringLiteral("delete from Connections where connode = ? AND conindex = ? AND consub = ?"),
        {line, index, subIndex});
    if (!ok)
        qCDebug(lcDatabase) << Q_FUNC_INFO << query.lastError().text();
    return ok;
}
