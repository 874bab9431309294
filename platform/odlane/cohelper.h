#pragma once

#include "canopentypes.h"
#include "pdomapping.h"

#include <QList>
#include <QMap>
#include <QString>

// The one place of data-type knowledge: codes, names, short names, widths and value classes
// of every data type the tool knows, plus the small CANopen texts (object codes, access types,
// implementation types, PDO mappings) that go with them.
class COHelper
{
public:
    enum class ValueClass : quint8 {
        Boolean,
        Unsigned,
        Signed,
        Real,
        String, // visible, octet, unicode and UTF-8 strings; no fixed width
        Domain,
        Time,   // TIME_OF_DAY, TIME_DIFFERENCE
    };

    struct DataTypeInfo
    {
        quint16 code;
        const char *name;      // CANopen name, as in EDS files and the stack's C types
        const char *shortName; // upper case; tables and macros of the generated sources
        quint8 bits;           // width of one value, 0 when the type has none
        ValueClass valueClass;
        quint16 storage;       // type whose generated arrays hold its values, 0 for none
    };

    // Row of the table for code, nullptr for an unknown code.
    static const DataTypeInfo *dataTypeInfo(quint16 code);
    // Every known code, ascending.
    static QList<quint16> dataTypeCodes();
    static bool isKnownDataType(quint16 code) { return dataTypeInfo(code) != nullptr; }

    // Width in bits of one value; 0 for types without a fixed width and for unknown codes.
    static quint8 getDataLengthBits(quint16 code);
    // CANopen name ("UNSIGNED8"); empty for an unknown code.
    static QString index2DataTypeString(quint16 code);
    // Short name ("U8", "B", "VS", "D"); empty for an unknown code.
    static QString index2DataTypeShortString(quint16 code);
    // Code of a CANopen name or short name, ignoring case and surrounding blanks; 0 if unknown.
    static quint16 mapDataTypeString(const QString &name);
    // Code → CANopen name of every known type, for data-type selections.
    static const QMap<quint16, QString> &stringDataTypeIndexMap();

    static bool isNumeric(quint16 code);  // boolean, integer and real types
    static bool isSigned(quint16 code);   // INTEGERn and REALn
    static bool isUnsigned(quint16 code); // UNSIGNEDn and BOOLEAN
    static bool isReal(quint16 code);
    static bool isString(quint16 code);

    // Code of the type whose typed arrays in the generated sources hold values of code
    // (BOOLEAN and UNSIGNED2..7 as UNSIGNED8, TIME_OF_DAY as UNSIGNED48); 0 when the stack keeps
    // no values of the type.
    static quint16 storageDataType(quint16 code);
    // Types whose width is the element's own bit size (octet strings, terminated strings).
    static bool hasElementWidth(quint16 code);
    // Integer type of exactly bits bits: the signed one when isSigned and one exists, else the
    // unsigned one; BOOLEAN for one bit; 0 when no type has that width.
    static quint16 dataTypeForBits(quint16 bits, bool isSigned);
    // Value of a type without a C integer type of its own, written byte by byte, most
    // significant first: "U24_SET(0x01,0x02,0x03)", "I24_SET(...)" from the signed value,
    // U40, U48 (also TIME_OF_DAY), U64. "0" for every other type.
    static QString valueMacro(quint16 code, quint64 unsignedValue, qint64 signedValue);

    // ---- values of J1939 and raw CAN signals -------------------------------------------------
    // A signal whose width has no data type of its own (17, 20, 28 bits ...) is imported with the
    // code 0 and keeps its width in its bit size; the answers below read such a signal as an
    // unsigned value of that width. bitSize is looked at for the code 0 only.

    // Width in bits of a signal's value: its type's, or the bit size for the code 0.
    static quint16 signalBits(quint16 code, quint16 bitSize = 0);
    // The smallest of UNSIGNED8, UNSIGNED16, UNSIGNED32 and UNSIGNED64 that holds bits bits;
    // 0 for 0 bits and above 64.
    static quint16 unsignedTypeHolding(quint16 bits);
    // Type of the C variable that holds a signal's value: the unsigned bit fields (BOOLEAN, the
    // codes from 100 on, the code 0) as the unsigned type holding them, as the stack has no
    // type of their width; every other type as itself.
    static quint16 signalVariableType(quint16 code, quint16 bitSize = 0);
    // Whether the stacks declare a C type for an application variable of the signal's type:
    // numbers and the strings held as byte arrays do; times, UNICODE_STRING and DOMAIN do not.
    static bool hasSignalVariableCType(quint16 code, quint16 bitSize = 0);
    // Element type of the J1939 stack's managed-variable array that holds a signal's value:
    // integers by width in UNSIGNED8/16/32/64 or INTEGER8/16/32; 0 for every other type
    // (reals, strings, times, signed values above 32 bits).
    static quint16 managedArrayType(quint16 code, quint16 bitSize = 0);
    // Managed-variable array of a J1939 signal of a PGN: the unsigned arrays only, as the stacks
    // keep signed values in managed variables for raw CAN data elements alone; 0 when none.
    static quint16 managedSpnArrayType(quint16 code, quint16 bitSize = 0);
    // Name behind "CORE_DTYPE_" of a mapping entry's type tag: "U1" for BOOLEAN; for unsigned
    // values of 9 to 31 bits other than 16 that of their variable type ("U16", "U32"), as the
    // stack has tags up to 7 bits only; every other type its short name.
    static QString mappingTagName(quint16 code, quint16 bitSize = 0);

    // Texts of the full value range of a numeric type (decimal); false and "0"/"0" otherwise.
    static bool getDefaultLimits(quint16 code, QString &low, QString &high);

    // ---- values of object dictionary entries -----------------------------------------------
    enum class ValueFit : quint8 {
        Fits,
        NotANumber, // text that is no number of the type's class
        OutOfRange, // a number the type cannot hold
        Unchecked,  // a type without numeric values (strings, domains, times, unknown codes)
    };
    struct Value
    {
        quint64 bits = 0;       // unsigned value, or the two's complement pattern of a signed one
        qint64 signedValue = 0; // signed types
        double real = 0.0;      // reals
    };
    // Reads the text of a default, limit or current value as a value of type code and tells
    // whether the type holds it. Integers in C notation ("0x" hexadecimal, leading "0" octal,
    // decimal); a minus sign for signed types only; a hexadecimal or octal number of a signed
    // type is its bit pattern, so "0xFF" of an INTEGER8 is -1. BOOLEAN holds 0 and 1. Reals are
    // decimal and finite; REAL32 values within its range. Integers may be a sum of terms joined
    // by '+' and '-', where "$NODEID" (any case), alone or times a number, counts as nodeId
    // ("$NODEID+0x180", "0x180+$NODEID", "0xff + 2 * $NODEID").
    static ValueFit checkValue(quint16 code, const QString &text, quint8 nodeId, Value *value = nullptr);
    // The one reason text of a value that does not fit ("The value 300 does not fit the data
    // type UNSIGNED8 (0 to 255)."); empty for Fits and Unchecked.
    static QString valueFitReason(quint16 code, const QString &text, ValueFit fit);

    // How a value text uses the node-id. Offset is the sum of CiA 306, "$NODEID+offset", also
    // written "offset + $NODEID" or "$NODEID" alone; Scaled is a multiple of the node-id plus
    // at most one number ("0xff + 2 * $NODEID", as the SRDO creator writes); Other is every
    // further use ("0x200 - $NODEID", "0x100 + 0x80 + $NODEID").
    enum class NodeIdTerm : quint8 { None, Offset, Scaled, Other };
    // offset gets the number of an Offset or Scaled form as written ("0x180"), "0" without one.
    static NodeIdTerm nodeIdTerm(const QString &text, QString *offset = nullptr);
    // Whether every generator writes the node-id term of a value of index:subIndex as the sum
    // it is: the object dictionary, the overwrite function and the EDS know Offset alone (the
    // stack adds the node-id to the number); the SRDO COB-IDs (0x1301-0x1340, sub-indices 5
    // and 6), which the SRDO generator computes, take Scaled too.
    static bool nodeIdTermSupported(quint16 index, quint8 subIndex, const QString &text);
    // The one reason text of a node-id term that is not supported there.
    static QString nodeIdTermReason(quint16 index, quint8 subIndex, const QString &text);

    // One of "ro", "wo", "rw", "rww", "rwr", "const"; an unknown text gives "ro" and clears
    // known (an empty one too).
    static QString normalizeAccessType(const QString &text, bool *known = nullptr);

    // Object code of a text ("VAR", "Variable", "ARRAY", "0x8", ...); VAR when unknown, which
    // clears known (an empty text too).
    static CANopen::ObjectCode string2objectCode(const QString &text, bool *known = nullptr);
    static QString objectCode2String(qint32 code);

    // Category text of a profile database ("mandatory", "optional", "conditional" or their
    // first letter, any case, blanks around allowed); optional when unknown.
    static CANopen::ObjectCategory convertCategory(const QString &text);

    // 0 Managed Variable, 1 Managed Const, 2 Application Variable, 3 Virtual Object.
    static QString implementation2String(quint8 code);
    static QString pdoMapping2String(const PDOMapping &mapping);
    // The receive and transmit PDO mapping objects, 0x1600-0x17FF and 0x1A00-0x1BFF.
    static bool isPdoMappingIndex(quint16 index)
    {
        return (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
    }

    // Whether a sub-object of the access type may be mapped into a transmit (or receive) PDO:
    // a TPDO reads it, so write-only and rww are refused; an RPDO writes it, so ro, const and
    // rwr are.
    static bool accessFitsPdo(const QString &access, bool transmit)
    {
        if (transmit)
            return access != QLatin1String("wo") && access != QLatin1String("rww");
        return access != QLatin1String("ro") && access != QLatin1String("const") && access != QLatin1String("rwr");
    }

    // Display text of a settings item key: words and numbers apart, first letter upper case
    // ("line0type" gives "Line 0 type", "hwTargetName" gives "Hw Target Name").
    static QString convertDbNames(const QString &key);
    // Class key of an EnergyBus device class name ("Battery" gives "bat"); empty for a text
    // that names no class.
    static QString convertEBType(const QString &className);
};
