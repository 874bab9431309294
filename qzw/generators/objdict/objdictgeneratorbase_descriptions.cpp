// Object descriptions (od_description) and the assignment table (od_assign) of gen_objdict.c.

#include "objdictgeneratorbase.h"

#include "database/valueranges.h"

#include "odlane/cohelper.h"

#include <QTextStream>

namespace {

// Writes the od_description and od_assign arrays of the generated object dictionary, and answers
// the lookups those rows need. writeObjectDescriptions walks every line with objects and each
// object's sub-indices. It writes one description row per described sub-object through
// writeObjectDescription and records in descriptionIndexMap the row where each object's
// descriptions begin. writeOdAssignTable then writes one row per object through
// writeObjectTypeEntries, whose last column reads that map, so the descriptions must be written
// first; a missing key gives 0. Two tables of communication-object ranges drive serviceSuffix and
// getValueTableIndex: the first range that contains the index decides, and a sub-index that fails
// its condition ends the search.
struct IndexRange
{
    quint16 first;
    quint16 last;
    int subCondition; // -1 any sub-index, 0 every sub-index but 0, else exactly this one
    const char *suffix;
};

// Data type macro suffixes of the communication objects; the first matching row decides.
const IndexRange suffixRows[] = {
    {0x1005, 0x1005, -1, "_SYNC"},     {0x1006, 0x1006, -1, "_SYNC"},     {0x1019, 0x1019, -1, "_SYNC"},
    {0x1003, 0x1003, -1, "_EMCY"},     {0x1014, 0x1014, -1, "_EMCY"},     {0x1015, 0x1015, -1, "_EMCY"},
    {0x1032, 0x1032, -1, "_EMCY"},     {0x1028, 0x1028, 0, "_EMCY"},      {0x100C, 0x100C, -1, "_ERRCTRL"},
    {0x100D, 0x100D, -1, "_ERRCTRL"},  {0x1017, 0x1017, -1, "_ERRCTRL"},  {0x1016, 0x1016, 0, "_ERRCTRL"},
    {0x1029, 0x1029, 1, "_ERRCTRL"},   {0x1010, 0x1011, 0, "_STORE"},     {0x1012, 0x1012, -1, "_TIME"},
    {0x102A, 0x102A, -1, "_NMT"},      {0x1F80, 0x1F82, -1, "_NMT"},      {0x1200, 0x127F, 0, "_SDO_SERVER"},
    {0x1280, 0x12FF, 0, "_SDO_CLIENT"}, {0x1300, 0x1300, -1, "_GFC"},     {0x1301, 0x13F0, 0, "_SRDO"},
    {0x13FE, 0x13FF, -1, "_SRDO"},     {0x1400, 0x15FF, 0, "_RPDO"},      {0x1600, 0x17FF, -1, "_RMAP"},
    {0x1800, 0x19FF, 0, "_TPDO"},      {0x1A00, 0x1BFF, -1, "_TMAP"},     {0x1F10, 0x1F11, -1, "_SRD"},
    {0x1F2C, 0x1F2C, 0, "_NETWORK"},   {0x1F90, 0x1F90, -1, "_FLYMA"},
};

// Value references of the communication objects: the index itself or a service number.
struct ValueRow
{
    quint16 first;
    quint16 last;
    int subCondition;
    quint16 base; // result = index - base (0: the index itself)
};

// getValueTableIndex uses the first row whose range contains the index. Example: 0x1401 sub 1
// falls in {0x1400, 0x15FF, 0, 0x13FF} and gives 0x1401 - 0x13FF = 2. 0x1601 sub 0 gives 0x1601 -
// 0x15FF = 2, because that row accepts any sub-index.
const ValueRow valueRows[] = {
    {0x1003, 0x1003, -1, 0}, {0x1005, 0x1006, -1, 0}, {0x100C, 0x100D, -1, 0}, {0x1014, 0x1015, -1, 0},
    {0x1017, 0x1017, -1, 0}, {0x1019, 0x1019, -1, 0}, {0x102A, 0x102A, -1, 0}, {0x1032, 0x1032, -1, 0},
    {0x1F80, 0x1F82, -1, 0}, {0x1301, 0x13FF, -1, 0}, {0x1010, 0x1011, 0, 0},  {0x1016, 0x1016, 0, 0},
    {0x1028, 0x1028, 0, 0},  {0x1F2C, 0x1F2C, 0, 0},  {0x1F90, 0x1F90, 0, 0},  {0x1029, 0x1029, 1, 0},
    {0x1200, 0x127F, 0, 0x11FF}, {0x1280, 0x12FF, 0, 0x127F}, {0x1400, 0x15FF, 0, 0x13FF},
    {0x1600, 0x17FF, -1, 0x15FF}, {0x1800, 0x19FF, 0, 0x17FF}, {0x1A00, 0x1BFF, -1, 0x19FF},
};

// Example: condition 1 accepts only sub-index 1, so 0x1029 sub 2 fails, while condition 0 rejects
// sub-index 0 alone.
bool subMatches(int condition, quint8 sub)
{
    if (condition < 0)
        return true;
    if (condition == 0)
        return sub != 0;
    return sub == condition;
}

} // namespace

// Returns null in two cases: when no row covers the index, and when the covering row rejects the
// sub-index; later rows are not tried. Example: 0x1400 sub 0 hits the _RPDO row with condition 0
// and gets null, while 0x1400 sub 1 gets "_RPDO".
const char *ObjDictGeneratorBase::serviceSuffix(quint16 index, quint8 subIndex)
{
    for (const IndexRange &row : suffixRows) {
        if (index < row.first || index > row.last)
            continue;
        return subMatches(row.subCondition, subIndex) ? row.suffix : nullptr;
    }
    return nullptr;
}

// Builds the attribute as a C bitwise OR of macros. The numeric flag leads for type codes up to
// DT_REAL32 and for DT_UNSIGNED24, and the access type then picks the read/write flags and the PDO
// direction. Example: a numeric "rww" object with a mapping and a default gives "CO_ATTR_NUM |
// CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_MAP_REC | CO_ATTR_DEFVAL".
QString ObjDictGeneratorBase::getAttributeMacro(quint16 dataType, const QString &accessType,
                                            const PDOMapping &mapping, bool defaultInEds,
                                            bool limitInEds, bool nvStorage, bool compact)
{
    QString attr;
    if (dataType <= CAN::DT_REAL32 || dataType == CAN::DT_UNSIGNED24)
        attr = QStringLiteral("CO_ATTR_NUM | ");
    bool transmit = false;
    bool receive = false;
    if (accessType == QLatin1String("const") || accessType == QLatin1String("ro")) {
        attr += QLatin1String("CO_ATTR_READ");
        transmit = true;
    } else if (accessType == QLatin1String("wo")) {
        attr += QLatin1String("CO_ATTR_WRITE");
        receive = true;
    } else if (accessType == QLatin1String("rwr")) {
        attr += QLatin1String("CO_ATTR_READ | CO_ATTR_WRITE");
        transmit = true;
    } else if (accessType == QLatin1String("rww")) {
        attr += QLatin1String("CO_ATTR_READ | CO_ATTR_WRITE");
        receive = true;
    } else {
        attr += QLatin1String("CO_ATTR_READ | CO_ATTR_WRITE");
        transmit = true;
        receive = true;
    }
    // The direction booleans add flags only for an object that has a mapping; without one they add
    // nothing.
    if (!mapping.isEqualToType(PDOMapping::NoMapping)) {
        if (transmit)
            attr += QLatin1String(" | CO_ATTR_MAP_TR");
        if (receive)
            attr += QLatin1String(" | CO_ATTR_MAP_REC");
    }
    if (defaultInEds)
        attr += QLatin1String(" | CO_ATTR_DEFVAL");
    if (limitInEds)
        attr += QLatin1String(" | CO_ATTR_LIMIT");
    if (nvStorage)
        attr += QLatin1String(" | CO_ATTR_STORE");
    if (compact)
        attr += QLatin1String(" | CO_ATTR_COMPACT");
    return attr;
}

// Fixed service numbers are tried first. When the covering row's sub-index condition fails, the
// loop breaks and falls through to the variable lookup instead of trying later rows.
quint16 ObjDictGeneratorBase::getValueTableIndex(quint8 lineNumber, quint16 index, quint8 subIndex)
{
    for (const ValueRow &row : valueRows) {
        if (index < row.first || index > row.last)
            continue;
        if (subMatches(row.subCondition, subIndex))
            return row.base == 0 ? index : quint16(index - row.base);
        break;
    }
    if (isStaticSrdoVariable(lineNumber, index, subIndex))
        return index;
    ObjectDataBase::SUBINDEX_DATA_T sub;
    dataBase->getSubIndex(lineNumber, index, subIndex, sub);
    const quint8 keyLine = sub.sharedlines ? 0 : lineNumber;
    return variableIndexMap.value(subKey(keyLine, index, subIndex), 0);
}

bool ObjDictGeneratorBase::writeObjectDescriptions()
{
    QTextStream &s = out();
    s << "\n/* description of the objects */\n";
    s << specifiers(QStringLiteral("CO_CONST CO_OBJECT_DESC_T CO_CONST_STORAGE_CLASS od_description[CO_OBJ_DESC_CNT] = {\n"));
    // counter is the position of the next row in od_description. It advances only for rows
    // actually written, so skipped sub-objects leave no gap.
    quint16 counter = 0;
    for (quint8 l : linesWithObjects(1)) {
        for (quint16 index : objectsOf(l)) {
            // The compact entry ends the object also when it is not described on this line,
            // as the count in the file head expects.
            const quint8 limit = getCompactArrayStartSubIndex(l, index);
            // 255 means no compact entry yet. Once writeObjectDescription writes one, it sets this
            // to that sub-index, and the next higher sub-index ends the object.
            quint8 compactStart = 255;
            bool first = true;
            for (quint8 sub : dataBase->getSubIndexList(l, index, 0)) {
                if (sub > compactStart || sub > limit)
                    break;
                // The object's descriptions begin here, also for an object without sub-index 0.
                if (first)
                    descriptionIndexMap.insert(objectKey(l, index), counter);
                first = false;
                if (writeObjectDescription(s, l, index, sub, compactStart))
                    ++counter;
            }
        }
    }
    s << "};\n";
    return true;
}

bool ObjDictGeneratorBase::writeObjectDescription(QTextStream &stream, quint8 lineNumber, quint16 index,
                                              quint8 subIndex, quint8 &compactStart)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    dataBase->getSubIndex(lineNumber, index, subIndex, sub);
    // A sub-object not described on this line writes nothing and leaves compactStart as it was.
    if (!isDescribed(lineNumber, sub))
        return false;
    // When the limit_check switch is on, each row gets two more columns: the low and high limit
    // table positions.
    const bool limits = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("limit_check"));
    const quint32 key = subKey(lineNumber, index, subIndex);

    // A type the stack has no name for (a complex type of the device description, say)
    // would leave a macro name without its type; its value is a block of bytes to the stack.
    if (COHelper::index2DataTypeShortString(sub.datatype).isEmpty()) {
        warnings.append(tr("The sub-object 0x%1:%2 of line %3 has the data type 0x%4, which the stack does "
                           "not know; it is described as DOMAIN.")
                            .arg(index, 4, 16, QLatin1Char('0'))
                            .arg(subIndex)
                            .arg(lineNumber)
                            .arg(sub.datatype, 4, 16, QLatin1Char('0')));
        // Only the local copy changes; the database keeps the original type, and the row is
        // written as DOMAIN.
        sub.datatype = CAN::DT_DOMAIN;
    }
    if (!coreNames
        && (COHelper::storageDataType(sub.datatype) == 0
            || (sub.implementation == 0 && COHelper::isString(sub.datatype))
            || (sub.implementation == 1 && sub.datatype == CAN::DT_DOMAIN))) {
        // The classic stack has no data-type class for it (nor managed string variables or
        // constant domains); a made-up name would not compile.
        error = true;
        // kind names the managed form in the message; it is empty for other implementations.
        const QString kind = sub.implementation == 0   ? tr(" as managed variable")
                             : sub.implementation == 1 ? tr(" as managed constant")
                                                       : QString();
        errorText = tr("The sub-object 0x%1:%2 of line %3 has the data type %4%5, which the stack cannot store.")
                        .arg(index, 4, 16, QLatin1Char('0'))
                        .arg(subIndex)
                        .arg(lineNumber)
                        .arg(COHelper::index2DataTypeString(sub.datatype), kind);
        return false;
    }
    const QString columns = descriptionTypeColumns(sub, lineNumber, index, subIndex);
    stream << "\t{ (UNSIGNED8)" << subIndex << "u, " << columns << ", ";
    // A managed constant (implementation 1) points into the constant table; every other sub-object
    // gets its value reference from getValueTableIndex.
    const quint16 value = sub.implementation == 1 ? constIndexMap.value(key, 0)
                                                  : getValueTableIndex(lineNumber, index, subIndex);
    stream << QStringLiteral("(UNSIGNED16)%1u, ").arg(value);

    // compactStart is rewritten on every written row, so only the compact sub-index itself leaves
    // a stop value for the caller's loop.
    const bool compact = getCompactArrayStartSubIndex(lineNumber, index) == subIndex;
    compactStart = compact ? subIndex : 255;
    stream << getAttributeMacro(sub.datatype, sub.accesstype, sub.pdomapping, sub.defaultineds,
                                sub.limitineds, sub.nvstorage, compact)
           << ", ";
    // The constant-table position is written for every row, 0 when the sub-object has none, so a
    // managed constant carries it twice.
    stream << " (UNSIGNED16)" << constIndexMap.value(key, 0) << "u";
    if (limits) {
        stream << ", (UNSIGNED16)" << lowLimitIndexMap.value(key, 0) << "u, (UNSIGNED16)"
               << highLimitIndexMap.value(key, 0) << "u";
    }
    stream << "},";
    // The index as four lower-case hex digits, e.g. 0x1a00 gives "1a00".
    const QString hexIndex = QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
    stream << "/* ";
    if (isMultiLineOutput())
        stream << QStringLiteral("%1-0x%2").arg(lineNumber).arg(hexIndex);
    else
        stream << QStringLiteral("0x%2").arg(hexIndex);
    stream << ":" << subIndex << "*/ \n";
    return true;
}

bool ObjDictGeneratorBase::writeOdAssignTable()
{
    // With no line holding objects, nothing is written and false is returned.
    const QList<quint8> lines = linesWithObjects(1);
    if (lines.isEmpty())
        return false;
    QTextStream &s = out();
    s << "\n/* object dictionary assignment */\n";
    s << specifiers(QStringLiteral("CO_CONST CO_OD_ASSIGN_T CO_CONST_STORAGE_CLASS od_assign[CO_OD_ASSIGN_CNT] = {\n"));
    for (quint8 l : lines) {
        for (quint16 index : objectsOf(l)) {
            // Any entry writer can set the error flag; the loop then returns at once, before the
            // closing brace is written.
            writeObjectTypeEntries(s, l, index, compactArrayDescription);
            if (error)
                return false;
        }
    }
    s << "};\n";
    return true;
}

// Writes one od_assign row with five columns: the index, the description count, the highest
// sub-index, the object type macro, and the position of the first row in od_description. Returns
// false without writing when the object gets no assign entry or its type cannot be named.
bool ObjDictGeneratorBase::writeObjectTypeEntries(QTextStream &stream, quint8 lineNumber, quint16 index,
                                              bool compact)
{
    // The same rule as the count in the file head.
    if (!hasAssignEntry(lineNumber, index))
        return false;
    ObjectDataBase::INDEX_DATA_T object;
    dataBase->getIndex(lineNumber, index, object);
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    dataBase->getSubIndex(lineNumber, index, 0, sub0);
    const QList<quint8> subs = dataBase->getSubIndexList(lineNumber, index, 0);

    // With compact arrays, only sub-indices up to the compact start are counted. Example: subs 0
    // to 5 with a compact start of 1 give 2 descriptions and a highest sub-index of 5.
    const quint8 limit = compact ? getCompactArrayStartSubIndex(lineNumber, index) : 255;
    quint8 descriptions = 0;
    for (quint8 sub : subs) {
        if (sub > limit)
            break;
        ObjectDataBase::SUBINDEX_DATA_T record;
        dataBase->getSubIndex(lineNumber, index, sub, record);
        // Sub-objects with implementation 3 are not counted.
        if (record.implementation != 3)
            ++descriptions;
    }
    // The highest sub-index is the last of the list, even when counting stopped earlier.
    const quint8 highest = subs.isEmpty() ? 0 : subs.last();

    QString type;
    switch (object.objecttype) {
    case CANopen::OC_DOMAIN:
        type = QStringLiteral("CO_ODTYPE_DOM");
        break;
    case CANopen::OC_VAR:
        type = QStringLiteral("CO_ODTYPE_VAR");
        break;
    case CANopen::OC_ARRAY:
        type = QStringLiteral("CO_ODTYPE_ARRAY");
        break;
    case CANopen::OC_RECORD:
        type = QStringLiteral("CO_ODTYPE_STRUCT");
        break;
    default:
        // The V4 stack has no name for it, so the object cannot be described; the classic
        // table takes 0, as an empty field would not compile.
        if (coreNames) {
            error = true;
            errorText = tr("The object 0x%1 of line %2 has the object type %3, which the stack cannot "
                           "describe; gen_objdict.c was not written.")
                            .arg(index, 4, 16, QLatin1Char('0'))
                            .arg(lineNumber)
                            .arg(object.objecttype);
            return false;
        }
        type = QStringLiteral("0");
        break;
    }
    const quint8 firstLine = sub0.sharedlines ? 0 : lineNumber;
    const quint16 first = descriptionIndexMap.value(objectKey(firstLine, index), 0);
    stream << QStringLiteral("\t{ 0x%1u, %2u, %3u, %4, %5u },\n")
                  .arg(index, 4, 16, QLatin1Char('0'))
                  .arg(descriptions)
                  .arg(highest)
                  .arg(type)
                  .arg(first);
    return true;
}
