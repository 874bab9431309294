/*
 * Answers data type questions from one constant table sorted by code: names in both directions,
 * width, value class, default limits, the type that stores or holds a value in generated C, and
 * the byte-wise value macro. checkValue parses value texts, including sums with $NODEID terms,
 * against a type's width, and nodeIdTerm sorts such terms into the forms the generators handle.
 * The remaining functions translate access types, categories, object codes, implementation and PDO
 * mapping codes. No function keeps state; the only shared data are the constant tables and maps
 * built once on first use.
 */
#include "cohelper.h"

#include "helper.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

using VC = COHelper::ValueClass;

// Sorted by code (dataTypeInfo searches it by halving).
const COHelper::DataTypeInfo dataTypes[] = {
    {1, "BOOLEAN", "B", 1, VC::Boolean, 5},
    {2, "INTEGER8", "I8", 8, VC::Signed, 2},
    {3, "INTEGER16", "I16", 16, VC::Signed, 3},
    {4, "INTEGER32", "I32", 32, VC::Signed, 4},
    {5, "UNSIGNED8", "U8", 8, VC::Unsigned, 5},
    {6, "UNSIGNED16", "U16", 16, VC::Unsigned, 6},
    {7, "UNSIGNED32", "U32", 32, VC::Unsigned, 7},
    {8, "REAL32", "R32", 32, VC::Real, 8},
    {9, "VISIBLE_STRING", "VS", 0, VC::String, 9},
    {10, "OCTET_STRING", "OS", 0, VC::String, 10},
    {11, "UNICODE_STRING", "US", 0, VC::String, 0},
    {12, "TIME_OF_DAY", "TOD", 48, VC::Time, 25},
    {13, "TIME_DIFFERENCE", "TD", 48, VC::Time, 0},
    {15, "DOMAIN", "D", 0, VC::Domain, 15},
    {16, "INTEGER24", "I24", 24, VC::Signed, 16},
    {17, "REAL64", "R64", 64, VC::Real, 0},
    {18, "INTEGER40", "I40", 40, VC::Signed, 0},
    {19, "INTEGER48", "I48", 48, VC::Signed, 0},
    {20, "INTEGER56", "I56", 56, VC::Signed, 0},
    {21, "INTEGER64", "I64", 64, VC::Signed, 0},
    {22, "UNSIGNED24", "U24", 24, VC::Unsigned, 22},
    {24, "UNSIGNED40", "U40", 40, VC::Unsigned, 24},
    {25, "UNSIGNED48", "U48", 48, VC::Unsigned, 25},
    {26, "UNSIGNED56", "U56", 56, VC::Unsigned, 0},
    {27, "UNSIGNED64", "U64", 64, VC::Unsigned, 27},
    {100, "UNSIGNED2", "U2", 2, VC::Unsigned, 5},
    {101, "UNSIGNED3", "U3", 3, VC::Unsigned, 5},
    {102, "UNSIGNED4", "U4", 4, VC::Unsigned, 5},
    {103, "UNSIGNED5", "U5", 5, VC::Unsigned, 5},
    {104, "UNSIGNED6", "U6", 6, VC::Unsigned, 5},
    {105, "UNSIGNED7", "U7", 7, VC::Unsigned, 5},
    {106, "UNSIGNED9", "U9", 9, VC::Unsigned, 0},
    {107, "UNSIGNED10", "U10", 10, VC::Unsigned, 0},
    {108, "UNSIGNED11", "U11", 11, VC::Unsigned, 0},
    {109, "UNSIGNED12", "U12", 12, VC::Unsigned, 0},
    {110, "UNSIGNED13", "U13", 13, VC::Unsigned, 0},
    {111, "UNSIGNED14", "U14", 14, VC::Unsigned, 0},
    {112, "UNSIGNED15", "U15", 15, VC::Unsigned, 0},
    {117, "UNSIGNED19", "U19", 19, VC::Unsigned, 0},
    {118, "UNSIGNED18", "U18", 18, VC::Unsigned, 0},
    {119, "UNSIGNED21", "U21", 21, VC::Unsigned, 0},
    {120, "VIS_STRING_NULL", "VSN", 0, VC::String, 0},
    {121, "VIS_STRING_ASTERIKS", "VSA", 0, VC::String, 0},
    {124, "UTF8_STRING", "UTF8", 0, VC::String, 124},
    {129, "UNSIGNED29", "U29", 29, VC::Unsigned, 0},
};

struct ObjectCodeName
{
    qint32 code;
    const char *name;
};

// Each code and each keyword appears once, so a search's first match is its only one.
const ObjectCodeName objectCodes[] = {
    {CANopen::OC_NULL, "NULL"},         {CANopen::OC_DOMAIN, "DOMAIN"},
    {CANopen::OC_DEFTYPE, "DEFTYPE"},   {CANopen::OC_DEFSTRUCT, "DEFSTRUCT"},
    {CANopen::OC_VAR, "VAR"},           {CANopen::OC_ARRAY, "ARRAY"},
    {CANopen::OC_RECORD, "RECORD"},
};

} // namespace

// lower_bound stops at the first row whose code is not below the wanted one; for 23, which has no
// row, it lands on 24 and the code check returns nullptr. A row added out of order breaks lookups.
const COHelper::DataTypeInfo *COHelper::dataTypeInfo(quint16 code)
{
    const auto end = std::end(dataTypes);
    const auto it = std::lower_bound(std::begin(dataTypes), end, code,
                                     [](const DataTypeInfo &row, quint16 c) { return row.code < c; });
    return (it != end && it->code == code) ? it : nullptr;
}

QList<quint16> COHelper::dataTypeCodes()
{
    QList<quint16> codes;
    for (const DataTypeInfo &row : dataTypes)
        codes.append(row.code);
    return codes;
}

// 0 for an unknown code and for the types with no fixed width, such as the strings and DOMAIN.
quint8 COHelper::getDataLengthBits(quint16 code)
{
    const DataTypeInfo *info = dataTypeInfo(code);
    return info ? info->bits : 0;
}

QString COHelper::index2DataTypeString(quint16 code)
{
    const DataTypeInfo *info = dataTypeInfo(code);
    return info ? QString::fromLatin1(info->name) : QString();
}

QString COHelper::index2DataTypeShortString(quint16 code)
{
    const DataTypeInfo *info = dataTypeInfo(code);
    return info ? QString::fromLatin1(info->shortName) : QString();
}

// Every full name is tried, case-insensitively, before any short name, so "u8" gives 5; blank or
// unknown text gives 0.
quint16 COHelper::mapDataTypeString(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return 0;
    for (const DataTypeInfo &row : dataTypes) {
        if (wanted.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.code;
    }
    for (const DataTypeInfo &row : dataTypes) {
        if (wanted.compare(QLatin1String(row.shortName), Qt::CaseInsensitive) == 0)
            return row.code;
    }
    return 0;
}

const QMap<quint16, QString> &COHelper::stringDataTypeIndexMap()
{
    static const QMap<quint16, QString> map = [] {
        QMap<quint16, QString> m;
        for (const DataTypeInfo &row : dataTypes)
            m.insert(row.code, QString::fromLatin1(row.name));
        return m;
    }();
    return map;
}

// BOOLEAN and the REAL types count as numeric; time, string and domain types do not.
bool COHelper::isNumeric(quint16 code)
{
    const DataTypeInfo *info = dataTypeInfo(code);
    return info
           && (info->valueClass == VC::Boolean || info->valueClass == VC::Unsigned
               || info->valueClass == VC::Signed || info->valueClass == VC::Real);
}

// The REAL types count as signed, BOOLEAN as unsigned, and unknown codes as neither.
bool COHelper::isSigned(quint16 code)
{
    const DataTypeInfo *info = dataTypeInfo(code);
    return info && (info->valueClass == VC::Signed || info->valueClass == VC::Real);
}

bool COHelper::isUnsigned(quint16 code)
{
    const DataTypeInfo *info = dataTypeInfo(code);
    return info && (info->valueClass == VC::Unsigned || info->valueClass == VC::Boolean);
}

bool COHelper::isReal(quint16 code)
{
    const DataTypeInfo *info = dataTypeInfo(code);
    return info && info->valueClass == VC::Real;
}

bool COHelper::isString(quint16 code)
{
    const DataTypeInfo *info = dataTypeInfo(code);
    return info && info->valueClass == VC::String;
}

// Both outputs are set to "0" first, so they stay defined when false is returned for an unknown,
// widthless or time type. UNSIGNED12 gives 0 to 4095, INTEGER24 gives -8388608 to 8388607.
bool COHelper::getDefaultLimits(quint16 code, QString &low, QString &high)
{
    low = QStringLiteral("0");
    high = QStringLiteral("0");
    const DataTypeInfo *info = dataTypeInfo(code);
    if (!info || info->bits == 0)
        return false;
    const int bits = info->bits;
    switch (info->valueClass) {
    case VC::Boolean:
    case VC::Unsigned:
        // Shifting a 64-bit one by 64 is undefined, so 64-bit types take the limit directly.
        high = bits >= 64 ? QString::number(std::numeric_limits<quint64>::max())
                          : QString::number((quint64(1) << bits) - 1);
        return true;
    case VC::Signed:
        if (bits >= 64) {
            low = QString::number(std::numeric_limits<qint64>::min());
            high = QString::number(std::numeric_limits<qint64>::max());
        } else {
            low = QString::number(-(qint64(1) << (bits - 1)));
            high = QString::number((qint64(1) << (bits - 1)) - 1);
        }
        return true;
    case VC::Real:
        if (bits == 32) {
            // Nine significant digits read back to the same float, seventeen to the same double.
            low = QString::number(double(-FLT_MAX), 'g', 9);
            high = QString::number(double(FLT_MAX), 'g', 9);
        } else {
            low = QString::number(-DBL_MAX, 'g', 17);
            high = QString::number(DBL_MAX, 'g', 17);
        }
        return true;
    default:
        return false;
    }
}

namespace {

// One integer term in C notation, sign apart: its magnitude; false for no number, and
// *tooLarge for a number beyond 64 bits.
bool readMagnitude(const QString &term, quint64 &magnitude, bool &bitPattern, bool &tooLarge)
{
    // Takes an unsigned hexadecimal, octal (any text starting with 0, "0" included) or decimal
    // literal without sign or suffix; bitPattern marks the hexadecimal and octal forms longer than
    // one character.
    static const QRegularExpression syntax(QStringLiteral("^(0[xX][0-9A-Fa-f]+|0[0-7]*|[1-9][0-9]*)$"));
    if (!syntax.match(term).hasMatch())
        return false;
    bool ok = false;
    magnitude = Helper::toUInt64(term, &ok);
    tooLarge = !ok;
    bitPattern = term.size() > 1 && term.startsWith(QLatin1Char('0'));
    return true;
}

// Widths up to 64 bits: the largest unsigned value.
quint64 unsignedMax(int bits)
{
    return bits >= 64 ? std::numeric_limits<quint64>::max() : (quint64(1) << bits) - 1;
}

} // namespace

COHelper::ValueFit COHelper::checkValue(quint16 code, const QString &text, quint8 nodeId, Value *value)
{
    const DataTypeInfo *info = dataTypeInfo(code);
    // Unknown codes and types without a fixed width are not checked, and *value is left untouched.
    if (!info || info->bits == 0)
        return ValueFit::Unchecked;
    Value result;
    const QString trimmed = text.trimmed();
    const int bits = info->bits;

    if (info->valueClass == VC::Real) {
        static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
        bool ok = false;
        const double real = trimmed.toDouble(&ok);
        if (!ok) // a decimal number that is no double is beyond its range
            return decimal.match(trimmed).hasMatch() ? ValueFit::OutOfRange : ValueFit::NotANumber;
        // REAL32 holds what rounds to a finite float: up to FLT_MAX plus half its last step.
        if (!std::isfinite(real) || (bits == 32 && std::fabs(real) >= double(FLT_MAX) + std::ldexp(1.0, 103)))
            return ValueFit::OutOfRange;
        result.real = real;
        // The output is written only when the value fits; a null pointer skips it.
        if (value)
            *value = result;
        return ValueFit::Fits;
    }
    // The time types have a width but are no integers, so they stay unchecked as well.
    if (info->valueClass != VC::Boolean && info->valueClass != VC::Unsigned && info->valueClass != VC::Signed)
        return ValueFit::Unchecked;

    // Terms joined by '+' and '-', each a number, the node-id, or a number times the node-id
    // ("$NODEID+0x180", "0xff + 2 * $NODEID", "$NODEID - 1"); the first may carry a sign.
    // Positive and negative terms are summed apart, so no step wraps.
    quint64 positive = 0;
    quint64 negativeSum = 0;
    bool bitPattern = false;
    bool overflow = false;
    int termCount = 0;
    int pos = 0;
    const int length = trimmed.size();
    // For "$NODEID+0x180" at node 5, the first pass reads up to the '+' and adds 5 to positive;
    // the second skips the '+', reads 384 and reaches the end, giving 389. An empty text yields
    // one empty factor and so NotANumber, as does a trailing sign.
    while (pos <= length) {
        bool minus = false;
        if (pos < length && (trimmed.at(pos) == QLatin1Char('-') || trimmed.at(pos) == QLatin1Char('+'))) {
            // A leading '+' is refused while a leading '-' makes the first term negative; each
            // later term begins at the sign that ended the term before it.
            if (termCount == 0 && trimmed.at(pos) == QLatin1Char('+'))
                return ValueFit::NotANumber;
            minus = trimmed.at(pos) == QLatin1Char('-');
            ++pos;
        } else if (termCount > 0) {
            return ValueFit::NotANumber;
        }
        int next = pos;
        while (next < length && trimmed.at(next) != QLatin1Char('+') && trimmed.at(next) != QLatin1Char('-'))
            ++next;
        const QStringList factors = trimmed.mid(pos, next - pos).split(QLatin1Char('*'));
        if (factors.size() > 2)
            return ValueFit::NotANumber;
        quint64 magnitude = 1;
        int nodeIds = 0;
        bool pattern = false;
        for (const QString &raw : factors) {
            const QString factor = raw.trimmed();
            quint64 number = 0;
            bool tooLarge = false;
            if (factor.compare(QLatin1String("$NODEID"), Qt::CaseInsensitive) == 0) {
                ++nodeIds;
                number = nodeId;
            } else if (!readMagnitude(factor, number, pattern, tooLarge)) {
                return ValueFit::NotANumber;
            }
            // magnitude > max / number means the product would pass 2^64 − 1, so it is tested
            // before it is formed. Once overflow is set, nothing more is accumulated but parsing
            // goes on, so a malformed later term still gives NotANumber.
            overflow = overflow || tooLarge || (number != 0 && magnitude > std::numeric_limits<quint64>::max() / number);
            if (!overflow)
                magnitude *= number;
        }
        // A factor multiplies the node-id only: "2 * 3" is no value a device description writes.
        if (factors.size() == 2 && nodeIds != 1)
            return ValueFit::NotANumber;
        quint64 &sum = minus ? negativeSum : positive;
        overflow = overflow || magnitude > std::numeric_limits<quint64>::max() - sum;
        if (!overflow)
            sum += magnitude;
        ++termCount;
        // Only one unsigned literal with no node-ID keeps the bit-pattern reading: "0xFF" does,
        // "0xF0+0x0F" and "-0xFF" do not.
        bitPattern = termCount == 1 && !minus && nodeIds == 0 && pattern;
        if (next >= length)
            break;
        pos = next;
    }
    if (overflow)
        return ValueFit::OutOfRange;
    if (termCount > 1)
        bitPattern = false;
    // The sides are compared rather than subtracted, so nothing wraps: "$NODEID - 1" at node 0 has
    // positive 0 and negativeSum 1, giving a negative result of magnitude 1.
    const bool negative = negativeSum > positive;
    const quint64 sum = negative ? negativeSum - positive : positive - negativeSum;

    if (info->valueClass == VC::Signed) {
        if (bitPattern && !negative) {
            // Hexadecimal and octal numbers are the value's bits.
            if (sum > unsignedMax(bits))
                return ValueFit::OutOfRange;
            result.bits = sum;
            // Sign-extends the low bits: for INTEGER8, "0xFF" is shifted left by 56 and back right
            // by 56, giving signedValue -1 with bits 0xFF; at 64 bits the shift is 0 and the
            // pattern is taken as it is.
            const int shift = 64 - bits;
            result.signedValue = shift > 0 ? qint64(sum << shift) >> shift : qint64(sum);
        } else {
            const quint64 maxPositive = quint64(1) << (bits - 1); // magnitude of the minimum
            // For INTEGER8 the bound is 128, so "-128" fits and "128" is OutOfRange.
            if (negative ? sum > maxPositive : sum >= maxPositive)
                return ValueFit::OutOfRange;
            result.signedValue = negative ? qint64(0 - sum) : qint64(sum);
            // bits holds the two's complement in the type's width, so -1 in INTEGER16 becomes
            // 0xFFFF.
            result.bits = quint64(result.signedValue) & unsignedMax(bits);
        }
    } else {
        // Negative results never fit unsigned types or BOOLEAN, whose width of 1 leaves only 0 and
        // 1.
        if (negative && sum != 0)
            return ValueFit::OutOfRange;
        if (sum > unsignedMax(bits))
            return ValueFit::OutOfRange;
        result.bits = sum;
        result.signedValue = qint64(sum);
    }
    if (value)
        *value = result;
    return ValueFit::Fits;
}

// NotANumber names the text and type; OutOfRange adds the type's default limits, which for REAL
// are the ±FLT_MAX or ±DBL_MAX texts; any other result gives an empty string.
QString COHelper::valueFitReason(quint16 code, const QString &text, ValueFit fit)
{
    const QString type = index2DataTypeString(code);
    if (fit == ValueFit::NotANumber) {
        return QCoreApplication::translate("COHelper", "The value \"%1\" is no number of the data type %2.")
            .arg(text, type);
    }
    if (fit != ValueFit::OutOfRange)
        return QString();
    QString low;
    QString high;
    getDefaultLimits(code, low, high);
    return QCoreApplication::translate("COHelper", "The value %1 does not fit the data type %2 (%3 to %4).")
        .arg(text, type, low, high);
}

namespace {

// The COB-IDs of the SRDOs, which the SRDO generator writes as C expressions.
bool isSrdoCobId(quint16 index, quint8 subIndex)
{
    // Sub-indices 5 and 6 of the 64 objects 0x1301 to 0x1340.
    return index >= 0x1301 && index <= 0x1340 && (subIndex == 5 || subIndex == 6);
}

} // namespace

// Returns None without "$NODEID", Offset for $NODEID plus at most one number, Scaled for factor *
// $NODEID plus at most one number, and Other for anything else; *offset gets the number as
// written, or "0". "0x180+$NODEID" is Offset with offset "0x180", "2*$NODEID+0x100" is Scaled with
// offset "0x100", and "$NODEID+$NODEID" or "$NODEID+1+2" are Other. The factor of a Scaled term is
// not passed back.
COHelper::NodeIdTerm COHelper::nodeIdTerm(const QString &text, QString *offset)
{
    static const QLatin1String variable("$NODEID");
    if (!text.contains(variable, Qt::CaseInsensitive))
        return NodeIdTerm::None;
    // A difference is Other, so only '+' joins terms here.
    if (text.contains(QLatin1Char('-')))
        return NodeIdTerm::Other;
    int plain = 0;
    int scaled = 0;
    QString number;
    for (const QString &raw : text.split(QLatin1Char('+'))) {
        const QStringList factors = raw.split(QLatin1Char('*'));
        quint64 magnitude = 0;
        bool pattern = false;
        bool tooLarge = false;
        int nodeIds = 0;
        for (const QString &factor : factors) {
            // "$NODEID*$NODEID" counts two node-IDs and so falls to Other below; an empty factor,
            // as in "$NODEID+", fails readMagnitude.
            if (factor.trimmed().compare(variable, Qt::CaseInsensitive) == 0)
                ++nodeIds;
            else if (!readMagnitude(factor.trimmed(), magnitude, pattern, tooLarge))
                return NodeIdTerm::Other;
        }
        if (factors.size() == 1 && nodeIds == 1) {
            ++plain;
        } else if (factors.size() == 2 && nodeIds == 1) {
            ++scaled;
        } else if (factors.size() == 1 && number.isNull()) {
            number = raw.trimmed();
        } else {
            return NodeIdTerm::Other;
        }
    }
    if (plain + scaled != 1)
        return NodeIdTerm::Other;
    if (offset)
        *offset = number.isNull() ? QStringLiteral("0") : number;
    return plain == 1 ? NodeIdTerm::Offset : NodeIdTerm::Scaled;
}

// A text without $NODEID or with a plain offset passes anywhere, a scaled term only at the SRDO
// COB-IDs, an Other form nowhere.
bool COHelper::nodeIdTermSupported(quint16 index, quint8 subIndex, const QString &text)
{
    const NodeIdTerm term = nodeIdTerm(text);
    if (term == NodeIdTerm::None || term == NodeIdTerm::Offset)
        return true;
    return term == NodeIdTerm::Scaled && isSrdoCobId(index, subIndex);
}

// The hint offers the scaled form only where nodeIdTermSupported accepts it.
QString COHelper::nodeIdTermReason(quint16 index, quint8 subIndex, const QString &text)
{
    return isSrdoCobId(index, subIndex)
               ? QCoreApplication::translate("COHelper", "The value \"%1\" is no node-ID term the generated sources compute; "
                                                         "write $NODEID+offset or offset + factor * $NODEID.").arg(text)
               : QCoreApplication::translate("COHelper", "The value \"%1\" is no node-ID term the generated sources compute; "
                                                         "write $NODEID+offset.").arg(text);
}

quint16 COHelper::storageDataType(quint16 code)
{
    const DataTypeInfo *info = dataTypeInfo(code);
    return info ? info->storage : 0;
}

bool COHelper::hasElementWidth(quint16 code)
{
    return code == CAN::DT_OCTET_STRING || code == CAN::DT_VIS_STRING_NULL
           || code == CAN::DT_VIS_STRING_ASTERIKS;
}

// Walks the table in order: 24 bits signed reaches INTEGER24 before UNSIGNED24; 12 bits signed
// finds no signed row and returns UNSIGNED12; widths with no row, such as 0 or 17, give 0.
quint16 COHelper::dataTypeForBits(quint16 bits, bool isSigned)
{
    if (bits == 1)
        return CAN::DT_BOOLEAN;
    // The exact width of the wanted signedness; an unsigned one where no signed type exists.
    quint16 unsignedCode = 0;
    for (const DataTypeInfo &row : dataTypes) {
        if (row.bits != bits)
            continue;
        if (row.valueClass == VC::Signed && isSigned)
            return row.code;
        if (row.valueClass == VC::Unsigned && unsignedCode == 0)
            unsignedCode = row.code;
    }
    return unsignedCode;
}

// UNKNOWN takes the signal's own bit size; a known code takes the table width, 0 for widthless
// types.
quint16 COHelper::signalBits(quint16 code, quint16 bitSize)
{
    return code == CAN::DT_UNKNOWN ? bitSize : getDataLengthBits(code);
}

// The smallest 8-, 16-, 32- or 64-bit unsigned type holding the width: 12 gives UNSIGNED16, 33
// gives UNSIGNED64; 0 and widths above 64 give 0.
quint16 COHelper::unsignedTypeHolding(quint16 bits)
{
    if (bits == 0 || bits > 64)
        return 0;
    if (bits <= 8)
        return CAN::DT_UNSIGNED8;
    if (bits <= 16)
        return CAN::DT_UNSIGNED16;
    return bits <= 32 ? CAN::DT_UNSIGNED32 : CAN::DT_UNSIGNED64;
}

// BOOLEAN and codes from UNSIGNED2 up widen to a whole C type, so UNSIGNED12 becomes UNSIGNED16
// and BOOLEAN UNSIGNED8; other known codes such as UNSIGNED24 stay as they are, and unknown codes
// give 0.
quint16 COHelper::signalVariableType(quint16 code, quint16 bitSize)
{
    if (code == CAN::DT_UNKNOWN)
        return unsignedTypeHolding(bitSize);
    const DataTypeInfo *info = dataTypeInfo(code);
    if (!info)
        return 0;
    // The bit fields are the library's own codes; the CiA 301 widths have a C type each.
    const bool bitField = info->valueClass == VC::Boolean
                          || (info->valueClass == VC::Unsigned && code >= CAN::DT_UNSIGNED2);
    return bitField ? unsignedTypeHolding(info->bits) : code;
}

// INTEGER24 becomes INTEGER32 and UNSIGNED24 UNSIGNED32; signed types above 32 bits, REAL, strings
// and the rest give 0.
quint16 COHelper::managedArrayType(quint16 code, quint16 bitSize)
{
    if (code == CAN::DT_UNKNOWN)
        return unsignedTypeHolding(bitSize);
    const DataTypeInfo *info = dataTypeInfo(code);
    if (!info)
        return 0;
    switch (info->valueClass) {
    case VC::Boolean:
    case VC::Unsigned:
        return unsignedTypeHolding(info->bits);
    case VC::Signed:
        if (info->bits <= 8)
            return CAN::DT_INTEGER8;
        if (info->bits <= 16)
            return CAN::DT_INTEGER16;
        return info->bits <= 32 ? CAN::DT_INTEGER32 : 0;
    default:
        return 0;
    }
}

quint16 COHelper::managedSpnArrayType(quint16 code, quint16 bitSize)
{
    const quint16 type = managedArrayType(code, bitSize);
    // A signed type gives 0; 0 itself has no table row, so it passes through unchanged.
    return isSigned(type) ? 0 : type;
}

// Among the non-numeric types only VISIBLE_STRING and the three element-width strings have a C
// type, so UNICODE_STRING, UTF8_STRING, the time types and DOMAIN do not.
bool COHelper::hasSignalVariableCType(quint16 code, quint16 bitSize)
{
    if (code == CAN::DT_UNKNOWN)
        return unsignedTypeHolding(bitSize) != 0;
    const DataTypeInfo *info = dataTypeInfo(code);
    if (!info)
        return false;
    switch (info->valueClass) {
    case VC::Boolean:
    case VC::Unsigned:
    case VC::Signed:
    case VC::Real:
        return true;
    default:
        return code == CAN::DT_VISIBLE_STRING || hasElementWidth(code);
    }
}

// BOOLEAN is tagged "U1", not its table short name. Unsigned widths between 9 and 31 bits other
// than 16 take the tag of the type holding them, so UNSIGNED12 gives "U16" and UNSIGNED24 "U32",
// while U2 to U7, U8, U16, U32 and wider keep their own; an unknown code with bitSize 12 also
// gives "U16".
QString COHelper::mappingTagName(quint16 code, quint16 bitSize)
{
    if (code == CAN::DT_BOOLEAN)
        return QStringLiteral("U1");
    if (code == CAN::DT_UNKNOWN)
        return index2DataTypeShortString(unsignedTypeHolding(bitSize));
    const quint16 bits = getDataLengthBits(code);
    if (isUnsigned(code) && bits > 8 && bits < 32 && bits != 16)
        return index2DataTypeShortString(unsignedTypeHolding(bits));
    return index2DataTypeShortString(code);
}

// UNSIGNED24 with 0x123456 gives "U24_SET(0x12,0x34,0x56)", most significant byte first, and
// INTEGER24 with -1 gives "I24_SET(0xff,0xff,0xff)". A storage code of 0 also leads to "0".
QString COHelper::valueMacro(quint16 code, quint64 unsignedValue, qint64 signedValue)
{
    const DataTypeInfo *stored = dataTypeInfo(storageDataType(code));
    // Widths the C compilers have no integer type for are set byte by byte.
    if (!stored || (stored->valueClass != VC::Unsigned && stored->valueClass != VC::Signed)
        || stored->bits == 8 || stored->bits == 16 || stored->bits == 32)
        return QStringLiteral("0");
    const int bytes = stored->bits / 8;
    // A signed value goes in as its two's complement bytes.
    const quint64 value = stored->valueClass == VC::Signed ? quint64(signedValue) : unsignedValue;
    QStringList parts;
    for (int i = bytes - 1; i >= 0; --i)
        parts << QStringLiteral("0x%1").arg((value >> (i * 8)) & 0xFF, 2, 16, QLatin1Char('0'));
    return QStringLiteral("%1_SET(%2)").arg(QLatin1String(stored->shortName), parts.join(QLatin1Char(',')));
}

// The short forms and spelled-out aliases map to ro, wo, rw, rww, rwr or const; any other text,
// empty included, falls back to "ro" with *known false.
QString COHelper::normalizeAccessType(const QString &text, bool *known)
{
    const QString t = text.trimmed().toLower();
    if (known)
        *known = true;
    if (t == QLatin1String("wo") || t == QLatin1String("writeonly"))
        return QStringLiteral("wo");
    if (t == QLatin1String("rw") || t == QLatin1String("readwrite"))
        return QStringLiteral("rw");
    if (t == QLatin1String("rww"))
        return QStringLiteral("rww");
    if (t == QLatin1String("rwr"))
        return QStringLiteral("rwr");
    if (t == QLatin1String("const") || t == QLatin1String("constant"))
        return QStringLiteral("const");
    if (known)
        *known = t == QLatin1String("ro") || t == QLatin1String("readonly");
    return QStringLiteral("ro");
}

// Full words or first letters in any case; anything else, empty text included, is Optional.
CANopen::ObjectCategory COHelper::convertCategory(const QString &text)
{
    const QString category = text.trimmed().toLower();
    if (category == QLatin1String("mandatory") || category == QLatin1String("m"))
        return CANopen::Mandatory;
    if (category == QLatin1String("conditional") || category == QLatin1String("c"))
        return CANopen::Conditional;
    return CANopen::Optional;
}

// Tries the alias VARIABLE, then the table keywords, both case-insensitively, then a number
// Helper::toInt32 reads as a listed code; anything else, such as 3, gives VAR with *known false.
CANopen::ObjectCode COHelper::string2objectCode(const QString &text, bool *known)
{
    const QString t = text.trimmed();
    if (known)
        *known = true;
    if (t.compare(QLatin1String("VARIABLE"), Qt::CaseInsensitive) == 0)
        return CANopen::OC_VAR;
    for (const ObjectCodeName &row : objectCodes) {
        if (t.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return CANopen::ObjectCode(row.code);
    }
    bool ok = false;
    const qint32 number = Helper::toInt32(t, &ok);
    if (ok) {
        for (const ObjectCodeName &row : objectCodes) {
            if (row.code == number)
                return CANopen::ObjectCode(row.code);
        }
    }
    if (known)
        *known = false;
    return CANopen::OC_VAR;
}

// An unlisted code becomes its decimal number, so 3 gives "3".
QString COHelper::objectCode2String(qint32 code)
{
    for (const ObjectCodeName &row : objectCodes) {
        if (row.code == code)
            return QString::fromLatin1(row.name);
    }
    return QString::number(code);
}

// Codes above 3 keep their number, as in "Unknown (7)".
QString COHelper::implementation2String(quint8 code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Managed Variable");
    case 1:
        return QStringLiteral("Managed Const");
    case 2:
        return QStringLiteral("Application Variable");
    case 3:
        return QStringLiteral("Virtual Object");
    default:
        return QStringLiteral("Unknown (%1)").arg(code);
    }
}

QString COHelper::pdoMapping2String(const PDOMapping &mapping)
{
    switch (mapping.toUInt()) {
    case PDOMapping::NoMapping:
        return QStringLiteral("no");
    case PDOMapping::Optional:
        return QStringLiteral("optional");
    case PDOMapping::Default:
        return QStringLiteral("default");
    case PDOMapping::RPDO:
        return QStringLiteral("RPDO");
    case PDOMapping::TPDO:
        return QStringLiteral("TPDO");
    default:
        return QString::number(mapping.toUInt());
    }
}

// Each '_' becomes a space, and a space goes where an uppercase letter follows a lowercase one or
// digits meet non-digits; the first character is uppercased and simplified() trims and collapses
// spaces. "cell12Temp" gives "Cell 12 Temp", "max_Voltage" gives "Max Voltage".
QString COHelper::convertDbNames(const QString &key)
{
    QString text;
    text.reserve(key.size() + 8);
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c == u'_') {
            text += QLatin1Char(' ');
            continue;
        }
        if (i > 0 && !text.endsWith(QLatin1Char(' '))) {
            const QChar before = key.at(i - 1);
            const bool wordStart = c.isUpper() && before.isLower();
            const bool numberEdge = c.isDigit() != before.isDigit() && before != u'_';
            if (wordStart || numberEdge)
                text += QLatin1Char(' ');
        }
        text += c;
    }
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text.simplified();
}

// Matches the exact class name, case and spacing included; an unknown name gives an empty string.
QString COHelper::convertEBType(const QString &className)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("Battery"), QStringLiteral("bat")},
        {QStringLiteral("Display"), QStringLiteral("hmi")},
        {QStringLiteral("Voltage Converter"), QStringLiteral("vc")},
        {QStringLiteral("Motor Controller Unit"), QStringLiteral("mcu")},
        {QStringLiteral("EnergyBus Controller"), QStringLiteral("ebc")},
        {QStringLiteral("Load Monitoring Device"), QStringLiteral("lmd")},
        {QStringLiteral("Security Device/Extension"), QStringLiteral("sec")},
        {QStringLiteral("Manufacturer specific device (passive)"), QStringLiteral("manup")},
        {QStringLiteral("Manufacturer specific device (active)"), QStringLiteral("manua")}};
    return keys.value(className);
}
