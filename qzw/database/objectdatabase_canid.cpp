// Raw CAN identifiers (CANIDs<n>) and their data elements (DataElements<n>).

#include "objectdatabase.h"
#include "projectschema.h"

#include <QDebug>

namespace {

// Packs the identifying fields of a CAN-ID or data-element change into a ChangeSet for announce();
// fields not passed here keep the ChangeSet's defaults.
ObjectDataBase::ChangeSet canIdChange(qint32 type, quint8 line, quint32 canId,
                                      quint32 element, quint8 direction)
{
    ObjectDataBase::ChangeSet change;
    change.type = type;
    change.line = line;
    change.canId = canId;
    change.dataElement = element;
    change.direction = direction;
    return change;
}

} // namespace

// Writes the CAN-ID row keyed by id and direction, so the same id may exist once per direction as
// two separate rows. While updates are blocked nothing is written, no string id is requested and
// false comes back.
bool ObjectDataBase::addCANID(quint8 line, quint32 canId, const CANID &canid)
{
    if (isBlockUpdates())
        return false;

    // Name and description are stored as string ids, so both ids are fetched before the row is
    // written, for the update and the insert alike.
    const quint32 nameId = getStringId(canid.name);
    const quint32 descId = getStringId(canid.desc);

    // The insert binds its values in the column order of ProjectSchema's CANIDs statement (id,
    // cycle time, inhibit time, mapping count, direction, name, description), which differs from
    // the update's order; reordering either list swaps columns without any error.
    if (!writeKeyedRow(
            QStringLiteral("select id from CANIDs%1 where id = ? and direction = ?").arg(line),
            {canId, canid.direction},
            QStringLiteral("update CANIDs%1 set name = ?, desc = ?, cycletime_ms = ?, "
                           "inhibittime_ms = ?, mappingcount = ? where id = ? and "
                           "direction = ?")
                .arg(line),
            {nameId, descId, canid.cycletime_ms, canid.inhibittime_ms, canid.mappingcount, canId,
             canid.direction},
            ProjectSchema::insertStatement("CANIDs", line),
            {canId, canid.cycletime_ms, canid.inhibittime_ms, canid.mappingcount,
             canid.direction, nameId, descId},
            Q_FUNC_INFO))
        return false;
    // The change is announced only after the write succeeded.
    announce(canIdChange(CANIDChanged, line, canId, 0, canid.direction));
    return true;
}

// Fills canid from the row with this id and direction; if the statement fails or no row matches,
// false comes back and canid stays as the caller passed it, which the comparison code relies on
// when a record is missing.
bool ObjectDataBase::getCANID(quint8 line, quint32 canId, quint8 direction, CANID &canid)
{
    SqlRows query;
    if (!execBound(query,
                   QStringLiteral("select cycletime_ms,inhibittime_ms,mappingcount,direction,"
                                  "name,desc  from CANIDs%1 where id = ? and direction = ?")
                       .arg(line),
                   {canId, direction})
        || !query.next())
        return false;

    canid.id = canId;
    // Stored numbers are cut to the struct's widths: a stored cycle time of 70000 comes back as
    // 4464 in the quint16.
    canid.cycletime_ms = quint16(query.value(0).toUInt());
    canid.inhibittime_ms = quint16(query.value(1).toUInt());
    canid.mappingcount = quint16(query.value(2).toUInt());
    canid.direction = quint8(query.value(3).toUInt());
    // The name and desc columns hold string ids, turned back into text through getString.
    canid.name = getString(query.value(4).toUInt());
    canid.desc = getString(query.value(5).toUInt());
    return true;
}

QString ObjectDataBase::getCANIDName(quint8 line, quint32 canId, quint8 direction)
{
    return readNameOrDash(
        QStringLiteral("select name from CANIDs%1 where id = ? and direction = ?").arg(line),
        {canId, direction});
}

// A direction of 0 lists the CAN-IDs of every direction; an id present in two directions then
// appears twice, as neighbouring entries because of the ordering.
QList<quint32> ObjectDataBase::getCANIDList(quint8 line, quint8 direction)
{
    QString sql;
    QVariantList values;
    if (direction != 0) {
        sql = QStringLiteral("select id from CANIDs%1 where direction = ? order by id asc")
                  .arg(line);
        values = {direction};
    } else {
        sql = QStringLiteral("select id from CANIDs%1 order by id asc").arg(line);
    }
    return readNumberList(sql, values);
}

bool ObjectDataBase::hasCANID(quint8 line, quint32 canId, quint8 direction)
{
    return hasRow(
        QStringLiteral("select id from CANIDs%1 where id = ? and direction = ?").arg(line),
        {canId, direction}, Q_FUNC_INFO);
}

// Removes the CAN-ID together with its data elements of the same direction; elements stored under
// the same id in another direction stay.
bool ObjectDataBase::deleteCANID(quint8 line, quint32 canId, quint8 direction)
{
    if (isBlockUpdates())
        return false;

    // A CAN-ID without elements is fine; only the CAN-ID row decides the result.
    if (!deleteWithChildren(
            QStringLiteral("delete from DataElements%1 where canid = ? and direction = ?")
                .arg(line),
            QStringLiteral("delete from CANIDs%1 where id = ? and direction = ?").arg(line),
            {canId, direction}))
        return false;
    announce(canIdChange(CANIDDeleted, line, canId, 0, direction));
    return true;
}

// Writes data element number of the given CAN-ID and direction; as in addCANID, blocked updates
// return false before anything is written.
bool ObjectDataBase::addDataElement(quint8 line, quint32 canId, quint8 direction, quint32 number,
                                    const SPN &element)
{
    if (isBlockUpdates())
        return false;

    // The update stores element.slot_df in the bitpos column, the same column getDataElement reads
    // back into slot_df.
    const quint32 nameId = getStringId(element.name);
    const quint32 descId = getStringId(element.desc);

    // pos and bitsize belong to the element's creation; an update moves only its bit.
    if (!writeKeyedRow(
            QStringLiteral("select number from DataElements%1 where canid = ? AND number = ? and "
                           "direction = ?")
                .arg(line),
            {canId, number, direction},
            QStringLiteral("update DataElements%1 set name = ?, desc = ?, defaultvalue = ?, "
                           "datatype = ?, implementation = ?, varname = ?, bitpos = ? where "
                           "canid = ? and number = ? and direction = ?")
                .arg(line),
            {nameId, descId, element.defaultvalue, element.datatype, element.implementation,
             element.varname, element.slot_df, canId, number, direction},
            ProjectSchema::insertStatement("DataElements", line),
            {canId, number, element.datatype, element.implementation, element.varname,
             element.defaultvalue, nameId, descId, element.pos, element.bitsize, direction,
             element.slot_df},
            Q_FUNC_INFO, true))
        return false;
    announce(canIdChange(DataElementChanged, line, canId, number, 0));
    return true;
}

// Fields of element are set only after a row was found, so on a failed statement or no match it
// returns false with element untouched.
bool ObjectDataBase::getDataElement(quint8 line, quint32 canId, quint8 direction, quint32 number,
                                    SPN &element)
{
    SqlRows query;
    if (!execBound(query,
                   QStringLiteral("select datatype,implementation,varname,defaultvalue,name,"
                                  "desc,pos,bitsize,bitpos  from DataElements%1 where canid = ? "
                                  "AND number = ? and direction = ?")
                       .arg(line),
                   {canId, number, direction})
        || !query.next())
        return false;

    // The CAN-ID and element number go into the SPN's pgnnumber and spnnumber fields, so raw data
    // elements reuse the SPN struct.
    element.pgnnumber = canId;
    element.spnnumber = number;
    element.direction = direction;
    // elementFromQuery gets the row with column offset 0; bitpos, column 8 of the select, is read
    // separately into slot_df below.
    elementFromQuery(query, 0, element);
    element.slot_df = quint16(query.value(8).toUInt());
    return true;
}

bool ObjectDataBase::getDataElementName(quint8 line, quint32 canId, quint8 direction,
                                        quint32 number, QString &name)
{
    return readName(QStringLiteral("select name from DataElements%1 where canid = ? AND "
                                   "number = ? and direction = ?")
                        .arg(line),
                    {canId, number, direction}, name);
}

// Element numbers of one CAN-ID and direction in ascending order; recalculateDataElementPositions
// and isCANIDEqual both work on this order.
QList<quint32> ObjectDataBase::getDataElementList(quint8 line, quint32 canId, quint8 direction)
{
    return readNumberList(QStringLiteral("select number from DataElements%1 where canid = ? and "
                                         "direction= ? order by number asc")
                              .arg(line),
                          {canId, direction});
}

// Succeeds whenever the delete statement runs, so deleting an element that does not exist still
// returns true and still announces a change.
bool ObjectDataBase::deleteDataElement(quint8 line, quint32 canId, quint8 direction,
                                       quint32 number)
{
    if (isBlockUpdates())
        return false;

    const QString sql = QStringLiteral("delete from DataElements%1 where canid = ? AND "
                                       "number = ? and direction = ?")
                            .arg(line);
    qCDebug(lcDatabase) << Q_FUNC_INFO << sql << canId << number << direction;
    SqlRows query;
    if (!execBound(query, sql, {canId, number, direction}))
        return false;
    announce(
        canIdChange(SPNOrDataElementDeleted, line, canId, number, direction));
    return true;
}

void ObjectDataBase::recalculateDataElementPositions(quint8 line, quint8 direction,
                                                     quint32 canId)
{
    const QList<quint32> list = getDataElementList(line, canId, direction);
    // With no element or a single one there is nothing to order, so nothing is read or written.
    if (list.size() < 2)
        return;

    // Elements 0 and 1 decide, whatever the list holds; a missing one counts as position 0.
    SPN first;
    SPN second;
    getDataElement(line, canId, direction, 0, first);
    getDataElement(line, canId, direction, 1, second);
    // A nonzero position in element 0 or 1 is taken as a sign that positions were already
    // assigned, and the whole list is left as it is: slot_df values 0 and 8 stop here, 0 and 0 go
    // on to packing.
    if (first.slot_df != 0 || second.slot_df != 0)
        return;

    // packElementPositions gets the element list, the field to fill and a read and a write
    // callback; each write goes through addDataElement, whose update stores slot_df as bitpos and
    // announces one change per element.
    packElementPositions(
        list, &SPN::slot_df,
        [&](quint32 n, SPN &element) { getDataElement(line, canId, direction, n, element); },
        [&](quint32 n, const SPN &element) {
            // A failed store, including one refused because updates are blocked, is only logged
            // with the database's last error; nothing is reported to the caller.
            if (!addDataElement(line, canId, direction, n, element))
                qCWarning(lcDatabase) << "position of data element" << n << "of CAN-ID" << canId
                                      << "not stored:" << getLastError();
        });
}
