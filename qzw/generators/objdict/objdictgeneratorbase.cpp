/*
 * Holds the run shared by the object dictionary writers and the helpers they query. doJob reads
 * settings, fixes single- or multi-line mode, collects statically stored SRDO variables and opens
 * the output file. It then writes the sections in file order, skipping each one once an earlier
 * one has set error, and finishOutputFile commits the new file or cancels it so the old one stays.
 * The helpers derive table counts, od_assign offsets, line suffixes, typed array groups and C
 * references of mapped variables from the object database. RPDO mapping tables compare by value so
 * identical mappings can share one table, which findRpdoMapTable looks up later.
 */
#include "objdictgeneratorbase.h"

#include <algorithm>

#include "atomicfile.h"
#include "helper.h"
#include "odlane/cohelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Highest object index range of the generated dictionary.
constexpr quint16 firstObject = 0x1000;
// objectsOf takes every index from 0x1000 through 0xFFFF, so indices below 0x1000 never appear in
// the generated tables.
constexpr quint16 lastObject = 0xFFFF;

} // namespace

// The valid flag is not compared and entries beyond count are ignored, so tables that differ only
// in unused slots still match.
bool PDOMappingTable::operator==(const PDOMappingTable &other) const
{
    if (count != other.count || declaredCount != other.declaredCount)
        return false;
    for (int i = 0; i < count && i < int(entries.size()); ++i) {
        const Entry &a = entries[i];
        const Entry &b = other.entries[i];
        if (a.variable != b.variable || a.bitLength != b.bitLength || a.mappingValue != b.mappingValue)
            return false;
    }
    return true;
}

ObjDictGeneratorBase::ObjDictGeneratorBase(bool compactArrayDescription, bool coreNames)
    : coreNames(coreNames), compactArrayDescription(compactArrayDescription)
{
}

ObjDictGeneratorBase::~ObjDictGeneratorBase() = default;

// ---- the run -------------------------------------------------------------------------------

void ObjDictGeneratorBase::doJob()
{
    busy = true;
    // Line mode is decided before SRDO collection because collectSrdoVariables reads lineList.
    readGenerateMLSetting();
    decideLineMode();
    // The V4 stack takes the SRDO-mapped variables of the multi-line list only.
    collectSrdoVariables(!coreNames);
    if (decimalSetting(QStringLiteral("canfd_supported")) > 0)
        canFdSupported = true;

    // When the file cannot be prepared nothing is written and finishOutputFile is never reached;
    // resetting outputFile drops the partly opened file.
    if (!prepareOutputFile()) {
        outputFile.reset();
        return;
    }
    // Sections report a failure through the run's error; the sections after it are left out
    // and the old file stays.
    const bool stringDefaults = decimalSetting(QStringLiteral("generate_string_defaults")) > 0;
    writeManagedVariables();
    if (!error)
        writeConstants();
    if (stringDefaults && !error)
        writeStringDefaultValues();
    if (!error)
        writeApplicationVariables();
    // Progress is reported at fixed points even when an error has made the run skip sections.
    Q_EMIT progress(25);
    if (!error)
        writeObjectDescriptions();
    Q_EMIT progress(50);
    if (!error)
        writeOdAssignTable();
    Q_EMIT progress(75);
    // In camSdoServerMode no PDO tables, COB-ID overwrite or string overwrite functions are
    // written, and writeJ1939OdInit takes the place of the stack start function.
    if (!camSdoServerMode && !error)
        writePdoMappingTables();
    if (!error)
        writeOdDataVariables();
    if (!error) {
        if (camSdoServerMode)
            writeJ1939OdInit();
        else if (isMultiLineOutput())
            writeStackInitMultiLine();
        else
            writeStackInitSingleLine();
    }
    if (!camSdoServerMode && !error)
        writeUserOverwriteCobIdSettings();
    if (stringDefaults && !camSdoServerMode && !error)
        writeUserOverwriteStringDefaults();

    finishOutputFile();
}

// Runs the table sections of doJob in the same order, but without string defaults, progress
// signals or any opening, commit or cancel of the output file.
void ObjDictGeneratorBase::writeDictionaryTables()
{
    writeManagedVariables();
    if (!error)
        writeConstants();
    if (!error)
        writeApplicationVariables();
    if (!error)
        writeObjectDescriptions();
    if (!error)
        writeOdAssignTable();
    if (!error)
        writePdoMappingTables();
    if (!error)
        writeOdDataVariables();
}

void ObjDictGeneratorBase::finishOutputFile()
{
    // On error, cancel leaves the previous file in place; in both cases outputFile is released so
    // a later run starts without one.
    if (error)
        outputFile->cancel();
    else
        commitOutputFile(*outputFile);
    outputFile.reset();
}

// ---- pieces of the head ------------------------------------------------------------------------

void ObjDictGeneratorBase::writeHeadComment(QTextStream &stream, const QString &title)
{
    stream << "/*\n";
    stream << commentText(title) << "\n";
    // The current time makes each generated file differ from the previous one even when nothing
    // else changed.
    stream << " * " << QDateTime::currentDateTime().toString(Qt::TextDate) << "\n";
    stream << " */\n";
}

void ObjDictGeneratorBase::writeApplicationHeaders(QTextStream &stream, ObjectDataBase *database,
                                                   bool angleBrackets)
{
    if (!database->hasGeneralSetting(QStringLiteral("applicationheader")))
        return;
    const QString value = database->getGeneralSetting(QStringLiteral("applicationheader")).trimmed();
    if (value.isEmpty())
        return;
    stream << "/* application header file(s) */\n";
    // Example: "a.h  b.h" splits into a.h, an empty part and b.h, which gives two include lines.
    for (const QString &name : value.split(QLatin1Char(' '))) {
        // An empty part (two blanks) names no file; a quote or line break would end the
        // header name early.
        if (name.isEmpty() || name.contains(QLatin1Char(angleBrackets ? '>' : '"'))
            || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
            continue;
        if (angleBrackets)
            stream << "#include <" << name << ">\n";
        else
            stream << "#include \"" << name << "\"\n";
    }
    stream << "\n";
}

void ObjDictGeneratorBase::writeObjectCounts(QTextStream &stream)
{
    // Both counts come from countTableEntries, so the defines match the tables that the same rules
    // produce.
    quint32 assignCount = 0;
    quint32 descriptionCount = 0;
    countTableEntries(assignCount, descriptionCount);
    stream << "\n/* number of objects */\n";
    stream << "#define CO_OD_ASSIGN_CNT " << assignCount << "u\n";
    stream << "#define CO_OBJ_DESC_CNT " << descriptionCount << "u\n";
}

bool ObjDictGeneratorBase::writeUserHeader(bool blankAfterIncludes)
{
    QString text;
    // The header text is assembled in memory and written in one go by writeOutputFile, whose
    // result is returned.
    QTextStream s(&text);
    s << "/*\n";
    s << commentText(QStringLiteral(" * gen_user.h for %1 - generated by %2 %3")
                         .arg(projectName, QCoreApplication::applicationName(), appVersion))
      << "\n";
    s << " */\n\n";
    s << "/* protect against multiple inclusion of the file */\n";
    s << "#ifndef GEN_USER_H\n";
    s << "#define GEN_USER_H 1\n\n";
    s << "#include <gen_define.h>\n";
    s << "#include <co_canopen.h>\n";
    if (blankAfterIncludes)
        s << "\n";
    s << "/* prototype for function to overwrite predefined connection set */\n";
    s << "RET_T userOverwriteCobIdSettings(void);\n";
    // The per-line prototype is added only for multi-line output.
    if (isMultiLineOutput())
        s << "RET_T userOverwriteCobIdSettingsLine(UNSIGNED8 canLine);\n";
    s << "\n";
    s << "/* prototype for function to set default values of strings */\n";
    s << "RET_T userOverwriteStringDefaultvalues(void);\n";
    s << "\n#endif /* GEN_USER */\n";
    s.flush();
    return writeOutputFile(QStringLiteral("%1/gen_user.h").arg(outputDir), text);
}

bool ObjDictGeneratorBase::includeUserHeader(QTextStream &stream)
{
    // A global overwrite_predef of 0 falls back to the sum of the per-line list, so "0 1" gives 1
    // and the header is still included.
    int overwrite = decimalSetting(QStringLiteral("overwrite_predef"));
    if (overwrite == 0) {
        const PerLineList perLine = dataBase->getGeneralSettingList(QStringLiteral("overwrite_predef"));
        for (const QString &element : perLine.elements())
            overwrite += int(Helper::toDecimal(element));
    }
    // gen_user.h is needed when either predefined-connection overwriting or string defaults are
    // requested; otherwise any existing one is deleted and nothing is included.
    if (overwrite + decimalSetting(QStringLiteral("generate_string_defaults")) < 1) {
        // An absent file is fine; a stale one is no longer included.
        QFile::remove(QStringLiteral("%1/gen_user.h").arg(outputDir));
        return true;
    }
    stream << "#include <gen_user.h>\n";
    return writeUserHeader(true);
}

void ObjDictGeneratorBase::lineTableCounts(quint8 lineNumber, quint16 &objects, quint16 &subObjects)
{
    // The objects as od_assign holds them (none for a virtual sub-index 0); the sub-objects all.
    objects = 0;
    subObjects = 0;
    for (quint16 index : objectsOf(lineNumber)) {
        if (hasAssignEntry(lineNumber, index))
            ++objects;
        // Counts every sub-index from 0, including virtual ones, and wraps at 65536 through the
        // quint16 cast.
        subObjects = quint16(subObjects + dataBase->getSubIndexList(lineNumber, index, 0).size());
    }
}

bool ObjDictGeneratorBase::udsIncluded()
{
    // Both settings must equal exactly 1; other positive values do not count here.
    return decimalSetting(QStringLiteral("udsserver_supported")) == 1
           || decimalSetting(QStringLiteral("udsclient_supported")) == 1;
}

QString ObjDictGeneratorBase::specifiers(const QString &text) const
{
    if (!coreNames)
        return text;
    // The pattern is static so it is built once. The word boundaries keep CO_CONST from matching
    // inside CO_CONST_STORAGE_CLASS, which is replaced whole by CORE_CONST_STORAGE_CLASS.
    static const QRegularExpression names(QStringLiteral("\\bCO_(CONST|STORAGE_CLASS|CONST_STORAGE_CLASS)\\b"));
    return QString(text).replace(names, QStringLiteral("CORE_\\1"));
}

qint64 ObjDictGeneratorBase::prefixedSetting(const QString &item)
{
    // Reads the general setting exactly as named and converts it to a signed 64-bit number.
    return Helper::toInt64(dataBase->getGeneralSetting(item));
}

// ---- run decisions ---------------------------------------------------------------------------

QList<quint16> ObjDictGeneratorBase::objectsOf(quint8 lineNumber)
{
    return dataBase->getIndexList(lineNumber, firstObject, lastObject);
}

QList<quint8> ObjDictGeneratorBase::linesWithObjects(int minObjects)
{
    QList<quint8> lines;
    for (quint8 l : dataBase->getLineList()) {
        // A minObjects of 1 lists every line with any object; 2 lists the lines that get PDO
        // tables and start functions of their own.
        if (objectsOf(l).size() >= minObjects)
            lines.append(l);
    }
    return lines;
}

void ObjDictGeneratorBase::decideLineMode()
{
    multiLine = false;
    if (!objectsOf(1).isEmpty()) {
        multiLine = true;
        lineList.clear();
        for (quint8 node : dataBase->getLineList()) {
            if (objectsOf(node).size() > 1)
                lineList.append(node);
        }
    } else if (generateML) {
        lineList.append(0);
    }
}

void ObjDictGeneratorBase::collectSrdoVariables(bool zeroWhenEmpty)
{
    // Only a setting of exactly 1 enables static SRDO data; the variable list is rebuilt on each
    // call.
    if (decimalSetting(QStringLiteral("static_srdo_data")) != 1)
        return;
    staticSrdoData = true;
    srdoMappedVariables.clear();
    QList<quint8> lines = lineList;
    if (lines.isEmpty() && zeroWhenEmpty)
        lines.append(0);
    for (quint8 l : lines) {
        // Each sub-index from 1 of objects 0x1380..0x13B0 is read as a mapping value, with the
        // index taken from the upper 16 bits and the sub-index from bits 8..15.
        for (quint16 index : dataBase->getIndexList(l, 0x1380, 0x13B0)) {
            for (quint8 sub : dataBase->getSubIndexList(l, index, 1)) {
                const quint32 value = mappingValue(l, index, sub);
                srdoMappedVariables.append({l, quint16(value >> 16), quint8((value >> 8) & 0xFF)});
            }
        }
    }
}

QString ObjDictGeneratorBase::lineSuffix(quint8 lineNumber) const
{
    if (!isMultiLineOutput())
        return QString();
    // Beyond 'z' the letters would turn into punctuation, which is no part of a C name.
    if (lineNumber < 26)
        return QChar(QLatin1Char(char('a' + lineNumber)));
    return QChar(QLatin1Char(char('B' + (lineNumber - 26))));
}

// ---- data types ----------------------------------------------------------------------------

ObjDictGeneratorBase::TypeGroup ObjDictGeneratorBase::typeGroup(quint16 dataType)
{
    // COHelper knows which typed array holds a type's values; the groups only name them.
    const quint16 storage = COHelper::storageDataType(dataType);
    // Numeric groups are matched first by storage type, then the string and domain types; any
    // other type has no array.
    for (int g = 0; g < NumericGroupCount; ++g) {
        if (groupDataType(TypeGroup(g)) == storage)
            return TypeGroup(g);
    }
    switch (storage) {
    case CAN::DT_VISIBLE_STRING:
        return TypeGroup::VisibleString;
    case CAN::DT_OCTET_STRING:
        return TypeGroup::OctetString;
    case CAN::DT_UTF8_STRING:
        return TypeGroup::Utf8String;
    case CAN::DT_DOMAIN:
        return TypeGroup::Domain;
    default:
        return TypeGroup::None;
    }
}

quint16 ObjDictGeneratorBase::groupDataType(TypeGroup group)
{
    static const quint16 dataTypes[NumericGroupCount] = {
        CAN::DT_UNSIGNED8,  CAN::DT_UNSIGNED16, CAN::DT_UNSIGNED24, CAN::DT_UNSIGNED32,
        CAN::DT_UNSIGNED40, CAN::DT_UNSIGNED48, CAN::DT_UNSIGNED64, CAN::DT_INTEGER8,
        CAN::DT_INTEGER16,  CAN::DT_INTEGER24,  CAN::DT_INTEGER32,  CAN::DT_REAL32};
    // The table is indexed by the group's enum value, so its order must follow the numeric groups
    // of TypeGroup for the loop in typeGroup to map back correctly.
    return isNumericGroup(group) ? dataTypes[int(group)] : 0;
}

QString ObjDictGeneratorBase::groupSuffix(TypeGroup group)
{
    if (!isNumericGroup(group))
        return QString();
    // Gives the lowercased short type name, which builds array names such as od_ and od_const_
    // followed by the suffix.
    return COHelper::index2DataTypeShortString(groupDataType(group)).toLower();
}

QString ObjDictGeneratorBase::dataTypeMacroName(quint16 dataType)
{
    // TIME_OF_DAY and the small unsigned types are described as the type that holds their
    // values; BOOLEAN keeps its own macro.
    const quint16 storage = COHelper::storageDataType(dataType);
    // A storage type of 0 means COHelper gives no storage type, and the type is used as given.
    if (storage != 0 && dataType != CAN::DT_BOOLEAN)
        dataType = storage;
    const QString name = COHelper::index2DataTypeShortString(dataType).toUpper();
    // The short names D and B are spelled out in full for the macro.
    if (name == QLatin1String("D"))
        return QStringLiteral("DOMAIN");
    if (name == QLatin1String("B"))
        return QStringLiteral("BOOL");
    return name;
}

// ---- C text ----------------------------------------------------------------------------------

QString ObjDictGeneratorBase::commentText(const QString &text)
{
    return Helper::cCommentText(text);
}

QString ObjDictGeneratorBase::cStringBody(const QString &text)
{
    return Helper::cStringBody(text);
}

// ---- shared predicates ---------------------------------------------------------------------

bool ObjDictGeneratorBase::isStaticSrdoVariable(quint8 lineNumber, quint16 index, quint8 subIndex) const
{
    if (!staticSrdoData)
        return false;
    // A linear scan over the collected list; duplicates in the list do no harm because the first
    // match returns.
    for (const SrdoVariable &v : srdoMappedVariables) {
        if (v.line == lineNumber && v.index == index && v.subIndex == subIndex)
            return true;
    }
    return false;
}

bool ObjDictGeneratorBase::isWritableAccessType(const QString &accessType)
{
    // Only these four access strings count as writable; any other text, including an empty one,
    // does not.
    return accessType == QLatin1String("rw") || accessType == QLatin1String("rwr")
           || accessType == QLatin1String("rww") || accessType == QLatin1String("wo");
}

quint8 ObjDictGeneratorBase::getCompactArrayStartSubIndex(quint8 lineNumber, quint16 index)
{
    // 255 means no compaction, so every sub-index is described. Objects below 0x1200, or with
    // fewer than three sub-indices or fewer than two from sub-index 1, are never compacted.
    if (!compactArrayDescription || index < 0x1200)
        return 255;
    const QList<quint8> all = dataBase->getSubIndexList(lineNumber, index, 0);
    if (quint8(all.size()) < 3)
        return 255;
    const QList<quint8> subs = dataBase->getSubIndexList(lineNumber, index, 1);
    if (subs.size() < 2)
        return 255;
    const quint8 last = subs.last();
    ObjectDataBase::SUBINDEX_DATA_T lastSub;
    dataBase->getSubIndex(lineNumber, index, last, lastSub);

    // Walks down from the last sub-index while each lower neighbour has identical attributes. A
    // gap in the numbering cancels compaction, and a differing record stops the walk. Example:
    // sub-indices 1..4 with 2..4 equal and 1 different give 2, so 0..2 are described and 2 stands
    // for the rest; if 3 already differs from 4 the result stays 255.
    quint8 result = 255;
    quint8 above = last;
    for (int i = subs.size() - 2; i >= 0; --i) {
        const quint8 sub = subs.at(i);
        if (sub + 1 != above)
            return 255;
        ObjectDataBase::SUBINDEX_DATA_T record;
        dataBase->getSubIndex(lineNumber, index, sub, record);
        const bool same = record.datatype == lastSub.datatype && record.accesstype == lastSub.accesstype
                          && record.pdomapping == lastSub.pdomapping && record.lowlimit == lastSub.lowlimit
                          && record.uplimit == lastSub.uplimit && record.size == lastSub.size
                          && record.defaultineds == lastSub.defaultineds
                          && record.limitineds == lastSub.limitineds
                          && record.implementation == lastSub.implementation
                          && record.varname.simplified() == lastSub.varname.simplified()
                          && record.nvstorage == lastSub.nvstorage
                          && record.defaultvalue == lastSub.defaultvalue
                          && record.writedefaulttoeds == lastSub.writedefaulttoeds;
        if (!same)
            return result;
        result = sub;
        above = sub;
    }
    return result;
}

// Sub-objects with implementation 3 are never described, on any line.
bool ObjDictGeneratorBase::isDescribed(quint8 lineNumber, const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    // A sub-object shared by all lines is described once, on line 0.
    return sub.implementation != 3 && !(lineNumber != 0 && sub.sharedlines);
}

bool ObjDictGeneratorBase::hasAssignEntry(quint8 lineNumber, quint16 index)
{
    // An object without sub-indices has no entry; a missing sub-index 0 record still counts, and
    // only an existing sub-index 0 with implementation 3 removes the entry.
    if (dataBase->getSubIndexList(lineNumber, index, 0).isEmpty())
        return false;
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    return !dataBase->getSubIndex(lineNumber, index, 0, sub0) || sub0.implementation != 3;
}

quint16 ObjDictGeneratorBase::assignOffset(quint8 lineNumber)
{
    // od_assign holds the assigned objects of every line with objects, in line order, also
    // those of a line with a single object, which gets no start function of its own.
    quint16 offset = 0;
    for (quint8 l : linesWithObjects(1)) {
        if (l >= lineNumber)
            break;
        for (quint16 index : objectsOf(l)) {
            if (hasAssignEntry(l, index))
                ++offset;
        }
    }
    return offset;
}

QList<quint8> ObjDictGeneratorBase::initFunctionLines()
{
    // The union of lines with at least two objects and the lines of lineList, sorted so the
    // functions appear in ascending line order.
    QList<quint8> lines = linesWithObjects(2);
    for (quint8 l : lineList) {
        if (!lines.contains(l))
            lines.append(l);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

void ObjDictGeneratorBase::countTableEntries(quint32 &assignCount, quint32 &descriptionCount)
{
    assignCount = 0;
    descriptionCount = 0;
    for (quint8 l : linesWithObjects(1)) {
        for (quint16 index : objectsOf(l)) {
            if (hasAssignEntry(l, index))
                ++assignCount;
            // Sub-indices above the compact start are not counted because one description covers
            // them; a limit of 255 counts them all.
            const quint8 limit = getCompactArrayStartSubIndex(l, index);
            for (quint8 sub : dataBase->getSubIndexList(l, index, 0)) {
                if (sub > limit)
                    break;
                ObjectDataBase::SUBINDEX_DATA_T record;
                if (dataBase->getSubIndex(l, index, sub, record) && isDescribed(l, record))
                    ++descriptionCount;
            }
        }
    }
}

// ---- PDO mapping -----------------------------------------------------------------------------

bool ObjDictGeneratorBase::hasStaticMapping(quint8 lineNumber, quint16 communicationIndex)
{
    ObjectDataBase::SUBINDEX_DATA_T record;
    // The mapping is static unless sub-index 0 of the mapping object is rw; a missing sub-index 0
    // also counts as static.
    if (dataBase->getSubIndex(lineNumber, quint16(communicationIndex + 0x200), 0, record))
        return record.accesstype != QLatin1String("rw");
    return true;
}

quint32 ObjDictGeneratorBase::mappingValue(quint8 lineNumber, quint16 mappingIndex, quint8 subIndex)
{
    return Helper::toUInt32(dataBase->getSubIndexDefaultValue(lineNumber, mappingIndex, subIndex));
}

quint8 ObjDictGeneratorBase::mappingCount(quint8 lineNumber, quint16 mappingIndex)
{
    // Only the low byte of sub-index 0's default value is kept, so 0x105 becomes 5.
    return quint8(Helper::toInt32(dataBase->getSubIndexDefaultValue(lineNumber, mappingIndex, 0)) & 0xFF);
}

QString ObjDictGeneratorBase::getVariableReference(quint8 lineNumber, quint16 index, quint8 subIndex)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    if (!dataBase->getSubIndex(lineNumber, index, subIndex, sub))
        return QStringLiteral("NULL");
    // The same grouping as the arrays themselves; a type without an array has no storage.
    const QString suffix = groupSuffix(typeGroup(sub.datatype));
    switch (sub.implementation) {
    case 0: {
        if (suffix.isEmpty())
            return QStringLiteral("NULL");
        const quint8 keyLine = sub.sharedlines ? 0 : lineNumber;
        return QStringLiteral("&od_%1[%2]")
            .arg(suffix)
            .arg(variableIndexMap.value(subKey(keyLine, index, subIndex), 0));
    }
    case 1:
        if (suffix.isEmpty())
            return QStringLiteral("NULL");
        return QStringLiteral("&od_const_%1[%2]")
            .arg(suffix)
            .arg(constIndexMap.value(subKey(lineNumber, index, subIndex), 0));
    case 2: {
        const QString name = Helper::substituteVariables(sub.varname, index, subIndex, lineNumber);
        if (name.contains(QLatin1Char('(')))
            return name;
        return QStringLiteral("&(%1)").arg(name);
    }
    default:
        return QStringLiteral("0");
    }
}

quint16 ObjDictGeneratorBase::findTpdoNumber(quint8 lineNumber, quint32 value)
{
    quint16 number = 0;
    // Every TPDO mapping entry is scanned and the last match wins; 0 means no TPDO on the line
    // maps this value, and 0x1A00 gives TPDO 1.
    for (quint16 index : dataBase->getIndexList(lineNumber, 0x1A00, 0x1BFF)) {
        for (quint8 sub : dataBase->getSubIndexList(lineNumber, index, 1)) {
            if (mappingValue(lineNumber, index, sub) == value)
                number = quint16(index - 0x19FF);
        }
    }
    return number;
}

PDOMappingTable ObjDictGeneratorBase::buildRpdoMapTable(quint8 lineNumber, quint16 communicationIndex)
{
    const quint16 mappingIndex = quint16(communicationIndex + 0x200);
    PDOMappingTable table;
    table.declaredCount = mappingCount(lineNumber, mappingIndex);
    // Above 64 declared entries only the first is kept, matching what writePdoMappingTables
    // writes.
    table.count = table.declaredCount <= 64 ? table.declaredCount : 1;
    for (int j = 1; j <= table.count; ++j) {
        const quint32 v = mappingValue(lineNumber, mappingIndex, quint8(j));
        PDOMappingTable::Entry &entry = table.entries[j - 1];
        entry.variable = getVariableReference(lineNumber, quint16(v >> 16), quint8((v >> 8) & 0xFF));
        entry.bitLength = quint8(v & 0xFF);
        entry.valid = 1;
        entry.mappingValue = v;
    }
    return table;
}

bool ObjDictGeneratorBase::findRpdoMapTable(quint8 lineNumber, quint16 communicationIndex, QString &reference,
                                            bool *found)
{
    if (found)
        *found = false;
    // Lines at or beyond the project line limit report not found without touching reference; the
    // return value is always true.
    if (lineNumber >= ObjectDataBase::MaxProjectLines)
        return true;
    const PDOMappingTable table = buildRpdoMapTable(lineNumber, communicationIndex);
    // Depends on rpdoMapTables having been filled by writePdoMappingTables, since the list
    // position is the table number written there.
    const int position = rpdoMapTables[lineNumber].indexOf(table);
    if (position >= 0) {
        reference = QStringLiteral("&mapTableRPDO%1%2").arg(lineSuffix(lineNumber)).arg(position);
        if (found)
            *found = true;
    }
    return true;
}

// The NMT and LSS role statements that end a single-line start function: a fixed role, or
// both roles behind the run-time master flag (nmtmaster 2).
void ObjDictGeneratorBase::writeNmtRoleInit(QTextStream &s, int nmtMaster, bool lss,
                                            void (*check)(QTextStream &, quint8))
{
    // In the dynamic role the generated code tests pCoOptions->master: one branch starts the LSS
    // and NMT master, the other the LSS and NMT slave, with each call checked at indent 4.
    if (nmtMaster == 2) {
        s << "\n" << "    /* Check dynamic options for master flag */\n" << "    if (pCoOptions->master == 1) {\n";
        if (lss) {
            s << "        /* initialize LSS Master */\n" << "        retVal = coLssMasterInit();\n";
            check(s, 4);
        }
        s << "        /* initialize NMT master */ \n" << "        retVal = coNmtInit(1u);\n";
        check(s, 4);
        s << "    } else {\n";
        if (lss) {
            s << "        /* initialize LSS Slave */\n" << "        retVal = coLssInit();\n";
            check(s, 4);
        }
        s << "        /* initialize NMT slave */ \n" << "        retVal = coNmtInit(0u);\n";
        check(s, 4);
        s << "    }\n";
    } else {
        // In a fixed role, nmtMaster 1 picks the LSS master and any other value the LSS slave,
        // while any positive value makes the NMT side master.
        if (lss) {
            s << "\n";
            if (nmtMaster == 1)
                s << "    /* initialize LSS Master */\n" << "    retVal = coLssMasterInit();\n";
            else
                s << "    /* initialize LSS Slave */\n" << "    retVal =  coLssInit();\n";
            check(s, 0);
        }
        if (nmtMaster > 0)
            s << "    /* initialize NMT master */ \n" << "    retVal = coNmtInit(1u);\n";
        else
            s << "    /* initialize NMT slave */ \n" << "    retVal = coNmtInit(0u);\n";
        check(s, 0);
    }
}
