/*
 * Decides whether an index, a PGN or a raw CAN-ID of this database equals one in another database,
 * possibly on another line and under another number. Each test reads both headers through the
 * getters, compares header fields, then compares the ordered lists of child numbers (sub-indices,
 * SPNs or data elements) and finally each pair of children read under the same number on both
 * sides. The getters' return values are ignored, so a missing record or child is compared in its
 * default state. A null other database always counts as unequal.
 */
#include "objectdatabase.h"

// Equality tests of the project comparison: an item of this database against the item of
// another one. A missing item compares as the default record, so an item in neither database
// is equal and an item on one side only is unequal unless it holds exactly the defaults.

bool ObjectDataBase::SUBINDEX_DATA_T::isEqualForComparison(const SUBINDEX_DATA_T &other) const
{
    // Lighter sub-index test: only these fields count, and the variable name is compared after
    // simplified(), so "my  var" with two spaces or with a leading blank equals "my var".
    return name == other.name && datatype == other.datatype && accesstype == other.accesstype
           && pdomapping == other.pdomapping && lowlimit == other.lowlimit
           && uplimit == other.uplimit && size == other.size
           && defaultineds == other.defaultineds && limitineds == other.limitineds
           && implementation == other.implementation
           && varname.simplified() == other.varname.simplified() && nvstorage == other.nvstorage
           && defaultvalue == other.defaultvalue && writedefaulttoeds == other.writedefaulttoeds;
}

// Shared by the isIndexEqual variants: datatype, object type and name must always match, while
// fullCompare adds category, description, device class, firmware support and metadata and switches
// sub-objects from isEqualForComparison to the struct's own operator==.
bool ObjectDataBase::compareIndex(ObjectDataBase *other, quint8 line, quint8 otherLine,
                                  quint16 index, quint16 otherIndex, bool fullCompare)
{
    if (!other)
        return false;

    INDEX_DATA_T mine;
    INDEX_DATA_T theirs;
    getIndex(line, index, mine);
    other->getIndex(otherLine, otherIndex, theirs);
    if (mine.datatype != theirs.datatype || mine.objecttype != theirs.objecttype
        || mine.name != theirs.name)
        return false;
    if (fullCompare
        && (mine.category != theirs.category || mine.description != theirs.description
            || mine.device_class != theirs.device_class || mine.fwsupported != theirs.fwsupported
            || mine.metadata != theirs.metadata))
        return false;

    // Different sub-index sets decide without reading a single sub-object.
    const QList<quint8> subs = getSubIndexList(line, index, 0);
    // List equality checks count and order, so sub-indices 0, 1, 2 against 0, 2 fail here.
    if (subs != other->getSubIndexList(otherLine, otherIndex, 0))
        return false;

    for (const quint8 sub : subs) {
        SUBINDEX_DATA_T mySub;
        SUBINDEX_DATA_T theirSub;
        getSubIndex(line, index, sub, mySub);
        // Both sides are read with the same sub number, so sub-indices are paired by number, not
        // by their place in the list.
        other->getSubIndex(otherLine, otherIndex, sub, theirSub);
        const bool equal = fullCompare ? mySub == theirSub : mySub.isEqualForComparison(theirSub);
        if (!equal)
            return false;
    }
    return true;
}

bool ObjectDataBase::isIndexEqual(ObjectDataBase *other, quint8 line, quint8 otherLine,
                                  quint16 index, quint16 otherIndex)
{
    return compareIndex(other, line, otherLine, index, otherIndex, true);
}

// Compares without fullCompare: name, datatype and object type in the header plus the lighter
// sub-index test; isIndexEqualWithBothOptions makes the same call and gives the same result.
bool ObjectDataBase::isIndexEqualWithOption(ObjectDataBase *other, quint8 line, quint8 otherLine,
                                            quint16 index, quint16 otherIndex)
{
    return compareIndex(other, line, otherLine, index, otherIndex, false);
}

bool ObjectDataBase::isIndexEqualWithBothOptions(ObjectDataBase *other, quint8 line,
                                                 quint8 otherLine, quint16 index,
                                                 quint16 otherIndex)
{
    // The default value is already part of the comparison fields, so expert handling
    // compares the same as the wizard mode.
    return compareIndex(other, line, otherLine, index, otherIndex, false);
}

// The same direction is used on both sides; only the line and the PGN number may differ between
// the two databases.
bool ObjectDataBase::isPGNEqual(ObjectDataBase *other, quint8 line, quint8 otherLine,
                                quint32 number, quint32 otherNumber, quint8 direction)
{
    if (!other)
        return false;

    PGN mine;
    PGN theirs;
    getPGN(line, number, direction, mine);
    other->getPGN(otherLine, otherNumber, direction, theirs);
    // Every listed PGN field must match exactly, text included, with no whitespace normalising as
    // in the sub-index test.
    if (mine.number != theirs.number || mine.edp_dp_key != theirs.edp_dp_key
        || mine.priority != theirs.priority || mine.cycletime_ms != theirs.cycletime_ms
        || mine.inhibittime_ms != theirs.inhibittime_ms
        || mine.mappingcount != theirs.mappingcount || mine.direction != theirs.direction
        || mine.srvt_ms != theirs.srvt_ms || mine.issafe != theirs.issafe
        || mine.name != theirs.name || mine.FD_TrailerFormat != theirs.FD_TrailerFormat
        || mine.FD_AssuranceType != theirs.FD_AssuranceType
        || mine.FD_AssuranceDataSize != theirs.FD_AssuranceDataSize
        || mine.multisourceaddress != theirs.multisourceaddress
        || mine.safetytype != theirs.safetytype || mine.FD_DataID != theirs.FD_DataID
        || mine.desc != theirs.desc)
        return false;

    // Ordered by position: the same SPNs in another order are a different layout.
    const QList<quint32> spns = getSPNList(line, number, direction);
    if (spns != other->getSPNList(otherLine, otherNumber, direction))
        return false;

    for (const quint32 spnNumber : spns) {
        SPN a;
        SPN b;
        // The SPN is read under the same number on both sides; pos and bitposition are both
        // compared, so an SPN moved inside the PGN makes the PGNs unequal.
        getSPN(line, number, direction, spnNumber, a);
        other->getSPN(otherLine, otherNumber, direction, spnNumber, b);
        if (a.pos != b.pos || a.name != b.name || a.desc != b.desc
            || a.defaultvalue != b.defaultvalue || a.datatype != b.datatype
            || a.spnnumber != b.spnnumber || a.implementation != b.implementation
            || a.varname != b.varname || a.bitsize != b.bitsize
            || a.bitposition != b.bitposition)
            return false;
    }
    return true;
}

bool ObjectDataBase::isCANIDEqual(ObjectDataBase *other, quint8 line, quint8 otherLine,
                                  quint32 canId, quint32 otherCanId, quint8 direction)
{
    if (!other)
        return false;

    CANID mine;
    CANID theirs;
    getCANID(line, canId, direction, mine);
    other->getCANID(otherLine, otherCanId, direction, theirs);
    // getCANID stores the requested id into id on success, so two existing CAN-IDs with different
    // numbers, such as 256 against 257, are never equal.
    if (mine.id != theirs.id || mine.cycletime_ms != theirs.cycletime_ms
        || mine.inhibittime_ms != theirs.inhibittime_ms
        || mine.mappingcount != theirs.mappingcount || mine.direction != theirs.direction
        || mine.name != theirs.name || mine.desc != theirs.desc)
        return false;

    const QList<quint32> elements = getDataElementList(line, canId, direction);
    if (elements != other->getDataElementList(otherLine, otherCanId, direction))
        return false;

    for (const quint32 number : elements) {
        SPN a;
        SPN b;
        getDataElement(line, canId, direction, number, a);
        other->getDataElement(otherLine, otherCanId, direction, number, b);
        // Data elements compare slot_df, the stored bit position, but not the element number
        // field, which getDataElement fills from the number used for both reads.
        if (a.pos != b.pos || a.name != b.name || a.desc != b.desc
            || a.defaultvalue != b.defaultvalue || a.datatype != b.datatype
            || a.implementation != b.implementation || a.varname != b.varname
            || a.bitsize != b.bitsize || a.slot_df != b.slot_df)
            return false;
    }
    return true;
}
