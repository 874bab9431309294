// Variable and constant tables of gen_objdict.c and the structure that hands them to the stack.

#include "objdictgeneratorbase.h"

#include "database/valueranges.h"
#include "helper.h"
#include "odlane/cohelper.h"

#include <QRegularExpression>
#include <QTextStream>

namespace {

using TypeGroup = ObjDictGeneratorBase::TypeGroup;

// One value of a numeric array: the integer groups compare their bits, REAL32 its float.
struct NumericValue
{
    // Unsigned bit pattern; for signed groups it holds signedValue as two's complement, so -1
    // gives all 64 bits set.
    quint64 bits = 0;
    // Filled only for the signed groups and read by numericElement to write signed literals.
    qint64 signedValue = 0;
    // Filled only for R32, whose comparison and output use this field alone.
    float real = 0.0f;

    // Decides whether writeConstants can reuse an existing constant slot instead of appending a
    // new one.
    bool sameAs(const NumericValue &other, TypeGroup group) const
    {
        if (group == TypeGroup::R32)
            return real == other.real; // a NaN never matches (and is never stored)
        return bits == other.bits;
    }
};

// Conversion of a default value or limit of type dataType through the one value reader, so the
// sources hold exactly the project's value; false when the type does not hold it (the run then
// refuses). "$NODEID" terms count as 0: the stack adds the node-id at run time.
bool convertValue(const QString &text, quint16 dataType, TypeGroup group, NumericValue &v)
{
    v = NumericValue();
    // An empty default or limit converts to 0 in every field and counts as valid.
    if (text.trimmed().isEmpty())
        return true;
    COHelper::Value value;
    COHelper::ValueFit fit = COHelper::checkValue(dataType, text, 0, &value);
    // A type without numbers of its own (TIME_OF_DAY) is read as the type of its array.
    if (fit == COHelper::ValueFit::Unchecked)
        fit = COHelper::checkValue(ObjDictGeneratorBase::groupDataType(group), text, 0, &value);
    if (fit == COHelper::ValueFit::NotANumber || fit == COHelper::ValueFit::OutOfRange)
        return false;
    if (group == TypeGroup::R32) {
        v.real = float(value.real);
        return true;
    }
    // Groups from I8 to I32 in TypeGroup order keep the signed value, and their bits are derived
    // from it; all others take the unsigned bits.
    if (group >= TypeGroup::I8 && group <= TypeGroup::I32) {
        v.signedValue = value.signedValue;
        v.bits = quint64(v.signedValue);
    } else {
        v.bits = value.bits;
    }
    return true;
}

// Why convertValue refused text: in the terms of the type itself, or of the type that holds its
// values where the type has no numbers of its own (TIME_OF_DAY).
QString reasonOfRefusal(quint16 dataType, TypeGroup group, const QString &text)
{
    // Repeats the checks of convertValue without keeping a value, so the reason names the same
    // type that refused the text.
    const COHelper::ValueFit fit = COHelper::checkValue(dataType, text, 0);
    if (fit != COHelper::ValueFit::Unchecked)
        return COHelper::valueFitReason(dataType, text, fit);
    const quint16 holder = ObjDictGeneratorBase::groupDataType(group);
    return COHelper::valueFitReason(holder, text, COHelper::checkValue(holder, text, 0));
}

QString notGenerated(quint8 lineNumber, quint16 index, quint8 subIndex, const QString &what, const QString &reason)
{
    return ObjDictGeneratorBase::tr("The %1 of the sub-object 0x%2:%3 of line %4 was not generated: %5")
        .arg(what)
        .arg(index, 4, 16, QLatin1Char('0'))
        .arg(subIndex)
        .arg(lineNumber)
        .arg(reason)
        .trimmed();
}

// Only the node-id terms the stack computes as written are generated: it adds the node-id once
// to the number written here, so "0x100 + 2 * $NODEID" would reach the device as 0x100 + id.
bool nodeIdTermGenerated(quint8 lineNumber, quint16 index, quint8 subIndex, const QString &what,
                         const QString &text, QString &failure)
{
    if (COHelper::nodeIdTermSupported(index, subIndex, text))
        return true;
    failure = notGenerated(lineNumber, index, subIndex, what,
                           COHelper::nodeIdTermReason(index, subIndex, text.toHtmlEscaped()));
    return false;
}

// convertValue for a sub-object of a line; failure names it, the value and the reason.
bool convertNumber(quint8 lineNumber, quint16 index, quint8 subIndex, quint16 dataType, const QString &what,
                   const QString &text, TypeGroup group, NumericValue &value, QString &failure)
{
    // The node-id term is checked first, so an unsupported term is reported as such rather than as
    // a bad number.
    if (!nodeIdTermGenerated(lineNumber, index, subIndex, what, text, failure))
        return false;
    if (convertValue(text, dataType, group, value))
        return true;
    failure = notGenerated(lineNumber, index, subIndex, what, reasonOfRefusal(dataType, group, text.toHtmlEscaped()));
    return false;
}

// C type name of a numeric group's arrays ("UNSIGNED8" ...).
QString typeName(TypeGroup group)
{
    return COHelper::index2DataTypeString(ObjDictGeneratorBase::groupDataType(group));
}

// Writes "head<count>] = {\n" and the elements, one a line.
void writeArray(QTextStream &s, const QString &head, const QStringList &elements)
{
    // With head "static X od_a[" and elements "\tA" and "\tB", the output is "static X od_a[2] =
    // {\n\tA,\n\tB};\n". The count is written here, so every head ends at the open bracket.
    s << head << elements.size() << "] = {\n" << elements.join(QStringLiteral(",\n")) << "};\n";
}

// "\t<size><suffix>" for every size.
QStringList sizeElements(const QList<quint32> &sizes, const char *suffix)
{
    QStringList elements;
    for (quint32 size : sizes)
        elements << QStringLiteral("\t%1%2").arg(size).arg(QLatin1String(suffix));
    return elements;
}

// Sub-objects of the communication objects that the stack keeps itself.
bool isStackManaged(quint16 index, quint8 sub)
{
    // Objects listed in full are kept by the stack for every sub-index. Those in the second list
    // keep sub-index 0 as a variable of their own, and 0x1029 hands only sub-index 1 to the stack.
    // For example 0x1010 sub-index 0 returns false and sub-index 1 true.
    switch (index) {
    case 0x1005: case 0x1006: case 0x100C: case 0x100D: case 0x1012: case 0x1016:
    case 0x1017: case 0x1019: case 0x102A: case 0x1300: case 0x1F10: case 0x1F11:
        return true;
    case 0x1010: case 0x1011: case 0x1028: case 0x1F81: case 0x1F82:
        return sub != 0;
    case 0x1029:
        return sub == 1;
    default:
        break;
    }
    // In the SDO, SRDO and PDO ranges only sub-index 0 gets a managed variable; 0x1300 is covered
    // by the switch above.
    if ((index >= 0x1200 && index <= 0x12FF) || (index >= 0x1301 && index <= 0x13FF)
        || (index >= 0x1400 && index <= 0x1BFF))
        return sub != 0;
    return false;
}

// Pairs of getSubIndexListWhere: index in the low 16 bits, sub-index in bits 16..23.
quint16 pairIndex(quint32 pair)
{
    // For example, pair 0x00021017 gives index 0x1017 and sub-index 2.
    return quint16(pair & 0xFFFF);
}
quint8 pairSub(quint32 pair)
{
    return quint8((pair >> 16) & 0xFF);
}

// Body of a visible string constant: "|x" texts are hexadecimal byte strings.
QString visibleStringBody(const QString &text)
{
    // Hexadecimal texts become one \x escape per byte, so bytes 0x01 and 0xFF become \x01\xff;
    // plain texts go through cStringBody.
    if (!text.startsWith(QLatin1String("|x")))
        return ObjDictGeneratorBase::cStringBody(text);
    QString body;
    for (const char byte : ObjectDataBase::defaultValueBytes(text))
        body += QStringLiteral("\\x%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
    return body;
}

} // namespace

QString ObjDictGeneratorBase::numericElement(TypeGroup group, quint64 bits, qint64 signedValue, float real,
                                         int realPrecision) const
{
    // Each element starts with a tab and a cast to the group's C type, and U32 and I32 add a long
    // suffix. For example, U32 bits 5 give \t(UNSIGNED32)5UL, and R32 1.5 with precision 8 gives
    // \t(REAL32)1.50000000f.
    switch (group) {
    case TypeGroup::U8:
        return QStringLiteral("\t(UNSIGNED8)%1u").arg(bits);
    case TypeGroup::U16:
        return QStringLiteral("\t(UNSIGNED16)%1u").arg(bits);
    case TypeGroup::U32:
        return QStringLiteral("\t(UNSIGNED32)%1UL").arg(bits);
    case TypeGroup::I8:
        return QStringLiteral("\t(INTEGER8)%1").arg(signedValue);
    case TypeGroup::I16:
        return QStringLiteral("\t(INTEGER16)%1").arg(signedValue);
    case TypeGroup::I32:
        return QStringLiteral("\t(INTEGER32)%1L").arg(signedValue);
    case TypeGroup::R32:
        return QStringLiteral("\t(REAL32)%1f").arg(double(real), 0, 'f', realPrecision);
    // Groups without a case of their own are written through formatValueMacro for the type that
    // holds them.
    default:
        return QStringLiteral("\t") + formatValueMacro(groupDataType(group), bits, signedValue);
    }
}

QString ObjDictGeneratorBase::formatVariableComment(quint32 key) const
{
    const QString index = QStringLiteral("%1").arg((key >> 8) & 0xFFFF, 4, 16, QLatin1Char('0'));
    if (isMultiLineOutput())
        return QStringLiteral(" /* %1-0x%2:%3 */").arg(key >> 24).arg(index).arg(key & 0xFF);
    return QStringLiteral(" /* 0x%2:%3 */").arg(index).arg(key & 0xFF);
}

// Fills constIndexMap, lowLimitIndexMap and highLimitIndexMap with positions in the per-group
// constant arrays, and sets the written flags that writeOdDataVariables turns into pointers or
// NULL. The service blocks read constIndexMap, so this must run before them. On a value that does
// not convert, error and errorText are set and only the header comment has been written.
bool ObjDictGeneratorBase::writeConstants()
{
    QTextStream &s = out();
    s << "\n/* definition of constants */" << "\n";
    const bool limits = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("limit_check"));

    QList<NumericValue> values[NumericGroupCount];
    QStringList visStrings, utf8Strings;
    QList<quint32> visSizes, utf8Sizes;

    // First equal element of the group's list, or a new one; its position.
    auto place = [&](TypeGroup group, const NumericValue &value) -> quint16 {
        QList<NumericValue> &list = values[int(group)];
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).sameAs(value, group))
                return quint16(i);
        }
        list.append(value);
        return quint16(list.size() - 1);
    };

    static const QRegularExpression nodeIdPlus(QStringLiteral("\\$nodeid\\+"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (quint8 l : linesWithObjects(1)) {
        for (quint32 pair : dataBase->getSubIndexListWhere(l, QStringLiteral("1"), QStringLiteral("1"))) {
            const quint16 index = pairIndex(pair);
            const quint8 sub = pairSub(pair);
            ObjectDataBase::SUBINDEX_DATA_T record;
            if (!dataBase->getSubIndex(l, index, sub, record))
                continue;
            const quint32 key = subKey(l, index, sub);
            // Stripping "$nodeid+" applies only to string constants; numbers convert the raw text,
            // in which node-id terms count as 0.
            const QString defaultValue = QString(record.defaultvalue).remove(nodeIdPlus);
            const TypeGroup group = typeGroup(record.datatype);
            if (isNumericGroup(group)) {
                NumericValue value;
                if (!convertNumber(l, index, sub, record.datatype, tr("default value"), record.defaultvalue, group, value, errorText)) {
                    error = true;
                    return false;
                }
                constIndexMap.insert(key, place(group, value));
                // Limits are kept for every group except the four extended unsigned ones. They are
                // written only when limit_check is on, the record has limits and its access type
                // is writable, and they share the pool with the defaults.
                const bool withLimits = group != TypeGroup::U24 && group != TypeGroup::U40
                                        && group != TypeGroup::U48 && group != TypeGroup::U64;
                if (withLimits && limits && record.limitineds && isWritableAccessType(record.accesstype)) {
                    NumericValue low;
                    NumericValue high;
                    if (!convertNumber(l, index, sub, record.datatype, tr("lower limit"), record.lowlimit, group, low, errorText)
                        || !convertNumber(l, index, sub, record.datatype, tr("upper limit"), record.uplimit, group, high, errorText)) {
                        error = true;
                        return false;
                    }
                    lowLimitIndexMap.insert(key, place(group, low));
                    highLimitIndexMap.insert(key, place(group, high));
                }
            } else if (record.implementation == 1
                       && (group == TypeGroup::VisibleString || group == TypeGroup::OctetString)) {
                visStrings.append(defaultValue);
                visSizes.append(record.size);
                constIndexMap.insert(key, quint16(visStrings.size() - 1));
            } else if (record.implementation == 1 && group == TypeGroup::Utf8String) {
                utf8Strings.append(defaultValue);
                utf8Sizes.append(record.size);
                constIndexMap.insert(key, quint16(utf8Strings.size() - 1));
            }
        }
    }

    // Arrays are written in this fixed order, and empty groups are skipped, so an array exists
    // only where some position was handed out.
    static const TypeGroup order[] = {TypeGroup::U8,  TypeGroup::U16, TypeGroup::U32, TypeGroup::U24,
                                      TypeGroup::U40, TypeGroup::U48, TypeGroup::U64, TypeGroup::I8,
                                      TypeGroup::I16, TypeGroup::I24, TypeGroup::I32, TypeGroup::R32};
    for (TypeGroup group : order) {
        const QList<NumericValue> &list = values[int(group)];
        if (list.isEmpty())
            continue;
        QStringList elements;
        for (const NumericValue &v : list)
            elements << numericElement(group, v.bits, v.signedValue, v.real, 8);
        writeArray(s, specifiers(QStringLiteral("static CO_CONST %1 CO_CONST_STORAGE_CLASS\tod_const_%2[")
                                     .arg(typeName(group), groupSuffix(group))),
                   elements);
        constWritten[int(group)] = true;
    }

    if (!visStrings.isEmpty()) {
        QStringList elements;
        for (const QString &text : visStrings)
            elements << QStringLiteral("\t\"%1\"").arg(visibleStringBody(text));
        // Each string array has a length array beside it with the record sizes, at the same
        // position that constIndexMap holds.
        writeArray(s, specifiers(QStringLiteral("static CO_CONST VIS_STRING CO_CONST_STORAGE_CLASS\tod_const_vis_string[")),
                   elements);
        writeArray(s, specifiers(QStringLiteral("static CO_CONST UNSIGNED32 CO_CONST_STORAGE_CLASS\tod_const_vis_string_len[")),
                   sizeElements(visSizes, ""));
        constVisStringWritten = true;
    }
    if (!utf8Strings.isEmpty()) {
        QStringList elements;
        for (const QString &text : utf8Strings)
            elements << QStringLiteral("\t") + Helper::UTF8String2ArrayString(text);
        writeArray(s, specifiers(QStringLiteral("static CO_CONST UTF8_STRING CO_CONST_STORAGE_CLASS\tod_const_utf8_string[")),
                   elements);
        writeArray(s, specifiers(QStringLiteral("static CO_CONST UNSIGNED32 CO_CONST_STORAGE_CLASS\tod_const_utf8_string_len[")),
                   sizeElements(utf8Sizes, ""));
        constUtf8StringWritten = true;
    }
    return true;
}

// Unlike constants, every managed variable gets its own slot, since its value can change at run
// time; variableIndexMap records the slot within the variable's group.
bool ObjDictGeneratorBase::writeManagedVariables()
{
    QTextStream &s = out();
    s << "\n/* definition of managed variables */" << "\n";

    QList<NumericValue> values[NumericGroupCount];
    QList<quint32> keys[NumericGroupCount];
    for (quint8 l : linesWithObjects(1)) {
        for (quint32 pair : dataBase->getSubIndexListWhere(l, QStringLiteral("implementation"), QStringLiteral("0"))) {
            const quint16 index = pairIndex(pair);
            const quint8 sub = pairSub(pair);
            if (isStackManaged(index, sub))
                continue;
            ObjectDataBase::SUBINDEX_DATA_T record;
            if (!dataBase->getSubIndex(l, index, sub, record))
                continue;
            // A sub-object shared by all lines has one variable, entered under line 0.
            if (record.sharedlines && l != 0)
                continue;
            const TypeGroup group = typeGroup(record.datatype);
            if (!isNumericGroup(group))
                continue;
            const quint32 key = subKey(l, index, sub);
            // A node-id-dependent value is set by the stack at start-up.
            NumericValue value;
            // A node-id-dependent default is only checked for a supported term and then stored as
            // 0, which the stack replaces at start-up.
            const bool nodeIdDependent = record.defaultvalue.contains(QLatin1String("$NODEID"), Qt::CaseInsensitive);
            if (nodeIdDependent
                    ? !nodeIdTermGenerated(l, index, sub, tr("default value"), record.defaultvalue, errorText)
                    : !convertNumber(l, index, sub, record.datatype, tr("default value"), record.defaultvalue, group, value, errorText)) {
                error = true;
                return false;
            }
            values[int(group)].append(value);
            keys[int(group)].append(key);
            variableIndexMap.insert(key, quint16(values[int(group)].size() - 1));
        }
    }

    // With init_static_variables off, the arrays are declared without initializers. A non-empty
    // static_memory_specifier is wrapped in spaces and placed after the size.
    const bool initialise = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("init_static_variables"));
    QString specifier = dataBase->getGeneralSetting(QStringLiteral("static_memory_specifier"));
    if (!specifier.isEmpty())
        specifier = QLatin1Char(' ') + specifier + QLatin1Char(' ');

    for (int g = 0; g < NumericGroupCount; ++g) {
        const TypeGroup group = TypeGroup(g);
        if (values[g].isEmpty())
            continue;
        s << "static " << typeName(group) << (group == TypeGroup::I8 ? "  " : " ") << specifiers(QStringLiteral("CO_STORAGE_CLASS")) << "\tod_"
          << groupSuffix(group) << "[" << values[g].size() << "]" << specifier;
        if (initialise) {
            s << "= {\n";
            const QString separator = group == TypeGroup::I32 ? QStringLiteral(",\n ") : QStringLiteral(",\n");
            for (int i = 0; i < values[g].size(); ++i) {
                if (i > 0)
                    s << separator;
                const NumericValue &v = values[g].at(i);
                s << numericElement(group, v.bits, v.signedValue, v.real, 7) << formatVariableComment(keys[g].at(i));
            }
            s << "};\n";
        } else {
            s << ";\n";
        }
        managedWritten[g] = true;
    }
    return true;
}

// Collects the application variables (implementation 2), except static SRDO ones, into pointer
// tables. Numeric, string and domain positions go into variableIndexMap, each counted within its
// own table, so the same position number can appear in several tables.
bool ObjDictGeneratorBase::writeApplicationVariables()
{
    QTextStream &s = out();
    s << "\n/* definition of application variables */" << "\n";

    QStringList names[NumericGroupCount];
    QList<quint32> keys[NumericGroupCount];
    QStringList visNames, utf8Names, octetNames;
    QList<quint32> visSizes, utf8Sizes, octetSizes;
    int domainCount = 0;

    for (quint8 l : linesWithObjects(1)) {
        for (quint32 pair : dataBase->getSubIndexListWhere(l, QStringLiteral("implementation"), QStringLiteral("2"))) {
            const quint16 index = pairIndex(pair);
            const quint8 sub = pairSub(pair);
            if (isStaticSrdoVariable(l, index, sub))
                continue;
            ObjectDataBase::SUBINDEX_DATA_T record;
            if (!dataBase->getSubIndex(l, index, sub, record))
                continue;
            const QString name = Helper::substituteVariables(record.varname, index, sub, l);
            const quint32 key = subKey(l, index, sub);
            const TypeGroup group = typeGroup(record.datatype);
            if (isNumericGroup(group)) {
                names[int(group)].append(name);
                keys[int(group)].append(key);
                variableIndexMap.insert(key, quint16(names[int(group)].size() - 1));
            } else if (group == TypeGroup::VisibleString) {
                visNames.append(name);
                visSizes.append(record.size);
                variableIndexMap.insert(key, quint16(visNames.size() - 1));
            } else if (group == TypeGroup::Utf8String) {
                utf8Names.append(name);
                utf8Sizes.append(record.size);
                variableIndexMap.insert(key, quint16(utf8Names.size() - 1));
            } else if (group == TypeGroup::OctetString) {
                octetNames.append(name);
                octetSizes.append(record.size);
                variableIndexMap.insert(key, quint16(octetNames.size() - 1));
            } else if (group == TypeGroup::Domain) {
                variableIndexMap.insert(key, quint16(domainCount++));
            }
        }
    }

    for (int g = 0; g < NumericGroupCount; ++g) {
        const TypeGroup group = TypeGroup(g);
        if (names[g].isEmpty())
            continue;
        s << "static " << typeName(group) << (group == TypeGroup::I8 ? "  " : " ")
          << specifiers(QStringLiteral("CO_CONST_STORAGE_CLASS * CO_CONST ")) << "\tod_ptr_" << groupSuffix(group) << "["
          << names[g].size() << "] = {\n";
        for (int i = 0; i < names[g].size(); ++i) {
            const QString &name = names[g].at(i);
            // A name containing a parenthesis is written as it stands, without taking its address,
            // except in the U24 group; every other name becomes &(name).
            if (name.contains(QLatin1Char('(')) && group != TypeGroup::U24)
                s << "\t" << name;
            else
                s << "\t&(" << name << ")";
            s << formatVariableComment(keys[g].at(i));
            if (i + 1 < names[g].size())
                s << ",\n";
        }
        s << "};\n";
        pointerWritten[g] = true;
    }

    // String variables are referenced through their first element, so each named variable must be
    // an array.
    auto pointers = [](const QStringList &list) {
        QStringList elements;
        for (const QString &name : list)
            elements << QStringLiteral("\t&(%1[0])").arg(name);
        return elements;
    };
    if (!visNames.isEmpty()) {
        writeArray(s, QStringLiteral("static VIS_STRING\tod_vis_string["), pointers(visNames));
        writeArray(s, QStringLiteral("static UNSIGNED32\tod_vis_string_len["), sizeElements(visSizes, "ul"));
        // The maximum length and the current length both start at the variable size.
        writeArray(s, QStringLiteral("static UNSIGNED32\tod_vis_string_actLen["), sizeElements(visSizes, "ul"));
        visStringWritten = true;
    }
    if (!utf8Names.isEmpty()) {
        writeArray(s, QStringLiteral("static VIS_STRING\tod_utf8_string["), pointers(utf8Names));
        writeArray(s, QStringLiteral("static UNSIGNED32\tod_utf8_string_len["), sizeElements(utf8Sizes, "ul"));
        writeArray(s, QStringLiteral("static UNSIGNED32\tod_utf8_string_actLen["), sizeElements(utf8Sizes, "ul"));
        utf8StringWritten = true;
    }
    if (!octetNames.isEmpty()) {
        writeArray(s, QStringLiteral("static OCTET_STRING\t*od_octet_string["), pointers(octetNames));
        writeArray(s, specifiers(QStringLiteral("static UNSIGNED32 CO_STORAGE_CLASS\tod_octet_string_len[")),
                   sizeElements(octetSizes, "ul"));
        writeArray(s, specifiers(QStringLiteral("static UNSIGNED32 CO_STORAGE_CLASS\tod_octet_string_actLen[")),
                   sizeElements(octetSizes, "ul"));
        octetStringWritten = true;
    }
    if (domainCount > 0) {
        // Domains start without a buffer: NULL pointers and zero lengths, with variableIndexMap
        // giving only their position.
        const QStringList nulls(domainCount, QStringLiteral("\tNULL"));
        const QStringList zeros(domainCount, QStringLiteral("\t0ul"));
        writeArray(s, QStringLiteral("static CO_DOMAIN_PTR\tod_domain["), nulls);
        writeArray(s, specifiers(QStringLiteral("static UNSIGNED32 CO_STORAGE_CLASS\tod_domain_len[")), zeros);
        writeArray(s, specifiers(QStringLiteral("static UNSIGNED32 CO_STORAGE_CLASS\tod_domain_actLen[")), zeros);
        domainWritten = true;
    }
    return true;
}

// Writes the initializer of od_data_variables by position: every member call adds one entry, NULL
// where the array was not written. This must run after writeConstants, writeManagedVariables and
// writeApplicationVariables, and moving one call shifts every later member.
bool ObjDictGeneratorBase::writeOdDataVariables()
{
    QTextStream &s = out();
    s << "\n/**********************************************************************/\n";
    s << "/* Structure for all OD variables */\n";
    s << specifiers(QStringLiteral("CO_CONST CO_OD_DATA_VARIABLES_T od_data_variables = {\n"));
    bool first = true;
    auto member = [&](const char *array, bool written) {
        // Only the first member has no leading comma. od_const_u8 is always first and never inside
        // an #ifdef, so the commas stay right when the extended or UTF-8 sections are compiled
        // out.
        if (written)
            s << (first ? "   &" : "    , &") << array << "[0]\n";
        else
            s << (first ? "   NULL\n" : "    , NULL\n");
        first = false;
    };
    auto group = [](TypeGroup g) { return int(g); };
    const QString extended = QStringLiteral("#ifdef CO_EXTENDED_DATA_TYPES\n");
    const QString extendedEnd = QStringLiteral("#endif /* CO_EXTENDED_DATA_TYPES */\n");

    member("od_const_u8", constWritten[group(TypeGroup::U8)]);
    member("od_const_u16", constWritten[group(TypeGroup::U16)]);
    member("od_const_u32", constWritten[group(TypeGroup::U32)]);
    member("od_const_r32", constWritten[group(TypeGroup::R32)]);
    s << extended;
    member("od_const_u24", constWritten[group(TypeGroup::U24)]);
    member("od_const_u40", constWritten[group(TypeGroup::U40)]);
    member("od_const_u48", constWritten[group(TypeGroup::U48)]);
    member("od_const_u64", constWritten[group(TypeGroup::U64)]);
    s << extendedEnd;
    member("od_u8", managedWritten[group(TypeGroup::U8)]);
    member("od_u16", managedWritten[group(TypeGroup::U16)]);
    member("od_u32", managedWritten[group(TypeGroup::U32)]);
    member("od_r32", managedWritten[group(TypeGroup::R32)]);
    s << extended;
    member("od_u24", managedWritten[group(TypeGroup::U24)]);
    member("od_u40", managedWritten[group(TypeGroup::U40)]);
    member("od_u48", managedWritten[group(TypeGroup::U48)]);
    member("od_u64", managedWritten[group(TypeGroup::U64)]);
    s << extendedEnd;
    member("od_const_i8", constWritten[group(TypeGroup::I8)]);
    member("od_const_i16", constWritten[group(TypeGroup::I16)]);
    member("od_const_i32", constWritten[group(TypeGroup::I32)]);
    member("od_i8", managedWritten[group(TypeGroup::I8)]);
    member("od_i16", managedWritten[group(TypeGroup::I16)]);
    member("od_i32", managedWritten[group(TypeGroup::I32)]);
    member("od_ptr_u8", pointerWritten[group(TypeGroup::U8)]);
    member("od_ptr_u16", pointerWritten[group(TypeGroup::U16)]);
    member("od_ptr_u32", pointerWritten[group(TypeGroup::U32)]);
    s << extended;
    member("od_ptr_u24", pointerWritten[group(TypeGroup::U24)]);
    member("od_ptr_u40", pointerWritten[group(TypeGroup::U40)]);
    member("od_ptr_u48", pointerWritten[group(TypeGroup::U48)]);
    member("od_ptr_u64", pointerWritten[group(TypeGroup::U64)]);
    s << extendedEnd;
    member("od_ptr_i8", pointerWritten[group(TypeGroup::I8)]);
    member("od_ptr_i16", pointerWritten[group(TypeGroup::I16)]);
    member("od_ptr_i32", pointerWritten[group(TypeGroup::I32)]);
    member("od_ptr_r32", pointerWritten[group(TypeGroup::R32)]);
    // Each string kind sets several entries from one flag, since its arrays are always written
    // together.
    member("od_const_vis_string", constVisStringWritten);
    member("od_const_vis_string_len", constVisStringWritten);
    member("od_vis_string", visStringWritten);
    member("od_vis_string_len", visStringWritten);
    member("od_vis_string_actLen", visStringWritten);
    s << "#ifdef CO_UTF8_DATA_TYPE\n";
    member("od_const_utf8_string", constUtf8StringWritten);
    member("od_const_utf8_string_len", constUtf8StringWritten);
    member("od_utf8_string", utf8StringWritten);
    member("od_utf8_string_len", utf8StringWritten);
    member("od_utf8_string_actLen", utf8StringWritten);
    s << "#endif\n";
    member("od_octet_string", octetStringWritten);
    member("od_octet_string_len", octetStringWritten);
    member("od_octet_string_actLen", octetStringWritten);
    member("od_domain", domainWritten);
    member("od_domain_len", domainWritten);
    member("od_domain_actLen", domainWritten);
    s << "};\n" << "\n";
    return true;
}
