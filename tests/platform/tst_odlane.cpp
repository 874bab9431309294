/*
 * Unit tests for COHelper's data-type tables, value checking, node-id expressions, object-code and
 * access-type parsing, and generator naming helpers, plus PDOMapping's number and text
 * conversions. Most checks are data-driven: each _data slot declares columns and adds rows, and
 * QtTest runs the slot of the same name once per row, which reads the row with QFETCH and compares
 * each helper's answer against it. The slots call static helpers and build local values only, so
 * no slot changes anything another slot reads and they can run in any order. Rows give raw numeric
 * type codes, so each row also pins the code number a type name stands for.
 */
#include "odlane/cohelper.h"
#include "odlane/pdomapping.h"

#include <QSet>
#include <QTest>

#include <limits>

// Test class whose private slots QtTest discovers through moc; a slot ending in _data supplies the
// rows for the slot without that suffix.
class tst_Odlane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dataTypeTable_data();
    void dataTypeTable();
    void namesRoundTripForEveryCode();
    void unknownCodesAndNames();
    void defaultLimits_data();
    void defaultLimits();
    void valueFits_data();
    void valueFits();
    void nodeIdTerms_data();
    void nodeIdTerms();
    void objectCodes();
    void accessTypes_data();
    void accessTypes();
    void pdoMappingNumberRoundTrip();
    void pdoMappingTexts();
    void typeForBits_data();
    void typeForBits();
    void storageAndValueMacros_data();
    void storageAndValueMacros();
    void signalTypes_data();
    void signalTypes();
    void settingAndClassNames_data();
    void settingAndClassNames();
};

// One row per data type with its long name, short name, bit length, and whether it counts as
// numeric and as signed, covering the standard codes and the 100+ range of odd-width unsigned
// types and string variants.
void tst_Odlane::dataTypeTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<bool>("isSigned");

    QTest::newRow("BOOLEAN") << 1 << "BOOLEAN" << "B" << 1 << true << false;
    QTest::newRow("INTEGER8") << 2 << "INTEGER8" << "I8" << 8 << true << true;
    QTest::newRow("INTEGER32") << 4 << "INTEGER32" << "I32" << 32 << true << true;
    QTest::newRow("UNSIGNED8") << 5 << "UNSIGNED8" << "U8" << 8 << true << false;
    QTest::newRow("UNSIGNED16") << 6 << "UNSIGNED16" << "U16" << 16 << true << false;
    QTest::newRow("UNSIGNED32") << 7 << "UNSIGNED32" << "U32" << 32 << true << false;
    QTest::newRow("REAL32") << 8 << "REAL32" << "R32" << 32 << true << true;
    // String and domain types report 0 bits because their length is not fixed by the type.
    QTest::newRow("VISIBLE_STRING") << 9 << "VISIBLE_STRING" << "VS" << 0 << false << false;
    QTest::newRow("OCTET_STRING") << 10 << "OCTET_STRING" << "OS" << 0 << false << false;
    // TIME_OF_DAY has a fixed 48-bit length yet is not numeric, so bit length alone does not
    // decide numeric.
    QTest::newRow("TIME_OF_DAY") << 12 << "TIME_OF_DAY" << "TOD" << 48 << false << false;
    QTest::newRow("DOMAIN") << 15 << "DOMAIN" << "D" << 0 << false << false;
    QTest::newRow("INTEGER24") << 16 << "INTEGER24" << "I24" << 24 << true << true;
    QTest::newRow("INTEGER64") << 21 << "INTEGER64" << "I64" << 64 << true << true;
    QTest::newRow("UNSIGNED24") << 22 << "UNSIGNED24" << "U24" << 24 << true << false;
    QTest::newRow("UNSIGNED40") << 24 << "UNSIGNED40" << "U40" << 40 << true << false;
    QTest::newRow("UNSIGNED48") << 25 << "UNSIGNED48" << "U48" << 48 << true << false;
    QTest::newRow("UNSIGNED64") << 27 << "UNSIGNED64" << "U64" << 64 << true << false;
    // Rows for the odd widths are named by width rather than by type, while the name column still
    // pins the UNSIGNEDn text the helper returns.
    QTest::newRow("2 bits") << 100 << "UNSIGNED2" << "U2" << 2 << true << false;
    QTest::newRow("7 bits") << 105 << "UNSIGNED7" << "U7" << 7 << true << false;
    QTest::newRow("9 bits") << 106 << "UNSIGNED9" << "U9" << 9 << true << false;
    QTest::newRow("13 bits") << 110 << "UNSIGNED13" << "U13" << 13 << true << false;
    QTest::newRow("15 bits") << 112 << "UNSIGNED15" << "U15" << 15 << true << false;
    QTest::newRow("19 bits") << 117 << "UNSIGNED19" << "U19" << 19 << true << false;
    // Code 118 is 18 bits and code 117 is 19 bits, so codes in this range do not rise with width;
    // the table is checked code by code, not by formula.
    QTest::newRow("18 bits") << 118 << "UNSIGNED18" << "U18" << 18 << true << false;
    QTest::newRow("21 bits") << 119 << "UNSIGNED21" << "U21" << 21 << true << false;
    QTest::newRow("29 bits") << 129 << "UNSIGNED29" << "U29" << 29 << true << false;
    QTest::newRow("NUL string") << 120 << "VIS_STRING_NULL" << "VSN" << 0 << false << false;
    QTest::newRow("asterisk string") << 121 << "VIS_STRING_ASTERIKS" << "VSA" << 0 << false
                                     << false;
    QTest::newRow("UTF-8 string") << 124 << "UTF8_STRING" << "UTF8" << 0 << false << false;
}

// Checks every per-code query against the same row, so the separate lookups cannot disagree for a
// listed type.
void tst_Odlane::dataTypeTable()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(QString, shortName);
    QFETCH(int, bits);
    QFETCH(bool, numeric);
    QFETCH(bool, isSigned);

    QCOMPARE(COHelper::index2DataTypeString(quint16(code)), name);
    QCOMPARE(COHelper::index2DataTypeShortString(quint16(code)), shortName);
    QCOMPARE(int(COHelper::getDataLengthBits(quint16(code))), bits);
    QCOMPARE(COHelper::isNumeric(quint16(code)), numeric);
    QCOMPARE(COHelper::isSigned(quint16(code)), isSigned);
    // The name map must give the same long name as index2DataTypeString for the code.
    QCOMPARE(COHelper::stringDataTypeIndexMap().value(quint16(code)), name);
}

// Walks every code the helper publishes and requires unique long and short names, and that mapping
// either name back yields the code, so names can be stored in files and read back without loss.
void tst_Odlane::namesRoundTripForEveryCode()
{
    const QList<quint16> codes = COHelper::dataTypeCodes();
    // The published list must be in ascending order; the comparison with the map's keys at the end
    // relies on that order.
    QVERIFY(std::is_sorted(codes.cbegin(), codes.cend()));
    QSet<QString> names;
    QSet<QString> shortNames;
    for (const quint16 code : codes) {
        const QString name = COHelper::index2DataTypeString(code);
        const QString shortName = COHelper::index2DataTypeShortString(code);
        QVERIFY2(!names.contains(name), qPrintable(name));
        QVERIFY2(!shortNames.contains(shortName), qPrintable(shortName));
        names.insert(name);
        shortNames.insert(shortName);
        QCOMPARE(COHelper::mapDataTypeString(name), code);
        // Padding with blanks and lowercasing still maps back, so mapDataTypeString trims and
        // ignores case.
        QCOMPARE(COHelper::mapDataTypeString(QLatin1Char(' ') + name.toLower() + QLatin1Char(' ')),
                 code);
        // Short names are accepted as input too, again in lower case.
        QCOMPARE(COHelper::mapDataTypeString(shortName.toLower()), code);
    }
    // The name map has exactly the published codes as keys, in the same order, with no extra or
    // missing entry.
    QCOMPARE(COHelper::stringDataTypeIndexMap().keys(), codes);
}

// Codes with no table entry fall back to zero bits, an empty name and non-numeric, and an unknown
// or empty name maps to code 0, so 0 serves as the not-found result in both directions.
void tst_Odlane::unknownCodesAndNames()
{
    // 14 and 113 sit in gaps between listed codes, 0 is below the table and 9999 far above it.
    for (const quint16 code : {quint16(0), quint16(14), quint16(113), quint16(9999)}) {
        QCOMPARE(int(COHelper::getDataLengthBits(code)), 0);
        QVERIFY(COHelper::index2DataTypeString(code).isEmpty());
        QVERIFY(!COHelper::isNumeric(code));
    }
    QCOMPARE(COHelper::mapDataTypeString(QStringLiteral("UNSIGNED99")), quint16(0));
    QCOMPARE(COHelper::mapDataTypeString(QString()), quint16(0));
}

// Expected low and high limits as decimal text; signed types span -2^(n-1) to 2^(n-1)-1, unsigned
// ones 0 to 2^n-1, e.g. INTEGER24 gives -8388608 to 8388607 and code 103 (5 bits) gives 0 to 31.
void tst_Odlane::defaultLimits_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");

    QTest::newRow("BOOLEAN") << 1 << true << "0" << "1";
    QTest::newRow("UNSIGNED8") << 5 << true << "0" << "255";
    QTest::newRow("INTEGER8") << 2 << true << "-128" << "127";
    QTest::newRow("INTEGER24") << 16 << true << "-8388608" << "8388607";
    QTest::newRow("UNSIGNED64") << 27 << true << "0" << "18446744073709551615";
    QTest::newRow("INTEGER64") << 21 << true << "-9223372036854775808" << "9223372036854775807";
    QTest::newRow("5 bits") << 103 << true << "0" << "31";
    // Non-numeric and unknown codes return false, yet the outputs still read "0", so callers
    // always get a value.
    QTest::newRow("VISIBLE_STRING") << 9 << false << "0" << "0";
    QTest::newRow("unknown") << 999 << false << "0" << "0";
}

// Both outputs start as "x" so the comparison proves the helper overwrites them on every path,
// including the false ones.
void tst_Odlane::defaultLimits()
{
    QFETCH(int, code);
    QFETCH(bool, result);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QString gotLow = QStringLiteral("x");
    QString gotHigh = QStringLiteral("x");
    QCOMPARE(COHelper::getDefaultLimits(quint16(code), gotLow, gotHigh), result);
    QCOMPARE(gotLow, low);
    QCOMPARE(gotHigh, high);
}

// Rows for checkValue: the type code, the input text, the expected ValueFit, and for accepted
// integer values the signed reading and the raw bit pattern cut to the type's width.
void tst_Odlane::valueFits_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fit");          // COHelper::ValueFit
    QTest::addColumn<qint64>("signedValue"); // signed types: the value; others: unused
    QTest::addColumn<quint64>("bits");

    const int fits = int(COHelper::ValueFit::Fits);
    const int nan = int(COHelper::ValueFit::NotANumber);
    const int out = int(COHelper::ValueFit::OutOfRange);
    const int unchecked = int(COHelper::ValueFit::Unchecked);

    // Each width at its bounds and one past, in decimal and hexadecimal.
    struct Width
    {
        // Type code, row-name prefix, width in bits and signedness of one integer type whose
        // bounds are generated below.
        int code;
        const char *name;
        int bits;
        bool isSigned;
    };
    const Width widths[] = {{5, "U8", 8, false},   {6, "U16", 16, false}, {22, "U24", 24, false},
                            {7, "U32", 32, false}, {24, "U40", 40, false}, {25, "U48", 48, false},
                            {26, "U56", 56, false}, {27, "U64", 64, false}, {103, "U5", 5, false},
                            {2, "I8", 8, true},    {3, "I16", 16, true},  {16, "I24", 24, true},
                            {4, "I32", 32, true},  {18, "I40", 40, true}, {21, "I64", 64, true}};
    for (const Width &w : widths) {
        // Builds each row name as the width's name plus the case, e.g. "U8 max+1", and returns the
        // row so the column values can be streamed onto it.
        const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s %s", w.name, what); };
        // Mask of the type's width, e.g. 0xff for 8 bits; 64 bits is taken apart because shifting
        // a 64-bit value by 64 is undefined.
        const quint64 allBits = w.bits == 64 ? ~quint64(0) : (quint64(1) << w.bits) - 1;
        const QString hexAll = QStringLiteral("0x") + QString::number(allBits, 16);
        // The first value needing one more bit, e.g. 0x100 for 8 bits; for 64 bits allBits + 1
        // would wrap to 0, so the 65-bit text is written out.
        const QString hexPast = w.bits == 64 ? QStringLiteral("0x10000000000000000")
                                             : QStringLiteral("0x") + QString::number(allBits + 1, 16);
        if (w.isSigned) {
            // Largest signed value, e.g. 127 for 8 bits; the 64-bit case uses the library maximum
            // since 1 << 63 would overflow qint64.
            const qint64 max = w.bits == 64 ? std::numeric_limits<qint64>::max() : (qint64(1) << (w.bits - 1)) - 1;
            const qint64 min = -max - 1;
            row("max") << w.code << QString::number(max) << fits << max << quint64(max);
            // The expected bit pattern is the two's complement cut to the width, e.g. -128 in 8
            // bits gives 0x80.
            row("min") << w.code << QString::number(min) << fits << min << (quint64(min) & allBits);
            // For 64 bits max + 1 would overflow qint64, so the decimal text is given directly.
            row("max+1") << w.code << (w.bits == 64 ? QStringLiteral("9223372036854775808") : QString::number(max + 1))
                         << out << qint64(0) << quint64(0);
            row("min-1") << w.code << (w.bits == 64 ? QStringLiteral("-9223372036854775809") : QString::number(min - 1))
                         << out << qint64(0) << quint64(0);
            // A hexadecimal value filling every bit of a signed type is read as a raw bit pattern,
            // so it fits and means -1 rather than being refused as above the signed maximum.
            row("hex all bits is -1") << w.code << hexAll << fits << qint64(-1) << allBits;
            row("hex one bit past") << w.code << hexPast << out << qint64(0) << quint64(0);
        } else {
            row("max") << w.code << QString::number(allBits) << fits << qint64(allBits) << allBits;
            row("hex max") << w.code << hexAll << fits << qint64(allBits) << allBits;
            row("0") << w.code << "0" << fits << qint64(0) << quint64(0);
            row("max+1") << w.code
                         << (w.bits == 64 ? QStringLiteral("18446744073709551616") : QString::number(allBits + 1))
                         << out << qint64(0) << quint64(0);
            row("hex max+1") << w.code << hexPast << out << qint64(0) << quint64(0);
            // A negative value never fits an unsigned type, even one as small as -1.
            row("-1") << w.code << "-1" << out << qint64(0) << quint64(0);
        }
    }
    QTest::newRow("BOOLEAN 1") << 1 << "1" << fits << qint64(1) << quint64(1);
    QTest::newRow("BOOLEAN 2") << 1 << "2" << out << qint64(0) << quint64(0);
    QTest::newRow("BOOLEAN true") << 1 << "true" << nan << qint64(0) << quint64(0);
    QTest::newRow("U8 300") << 5 << "300" << out << qint64(0) << quint64(0);
    QTest::newRow("I8 -200") << 2 << "-200" << out << qint64(0) << quint64(0);
    QTest::newRow("U32 0x123456789") << 7 << "0x123456789" << out << qint64(0) << quint64(0);
    QTest::newRow("U8 hello") << 5 << "hello" << nan << qint64(0) << quint64(0);
    // A leading 0 makes the text octal, so "010" is 8 and "08" is refused as not a number because
    // 8 is not an octal digit.
    QTest::newRow("U8 octal 010") << 5 << "010" << fits << qint64(8) << quint64(8);
    QTest::newRow("U8 08 no number") << 5 << "08" << nan << qint64(0) << quint64(0);
    QTest::newRow("U8 blanks") << 5 << " 7 " << fits << qint64(7) << quint64(7);
    // A minus sign before a hexadecimal value negates it: -0x10 is -16, whose 16-bit pattern is
    // 0xFFF0.
    QTest::newRow("I16 -0x10") << 3 << "-0x10" << fits << qint64(-16) << quint64(0xFFF0);
    // checkValue is called with node-id 2 below, so "$NODEID+0x180" evaluates to 0x182, and the
    // term may stand on either side and in any case.
    QTest::newRow("U32 $NODEID+0x180") << 7 << "$NODEID+0x180" << fits << qint64(0x182) << quint64(0x182);
    QTest::newRow("U32 0x180+$nodeid") << 7 << "0x180+$nodeid" << fits << qint64(0x182) << quint64(0x182);
    // 0xFE + 2 = 0x100 is one past the U8 maximum, while 0xFD + 2 = 0xFF just fits.
    QTest::newRow("U8 $NODEID+0xFE past") << 5 << "$NODEID+0xFE" << out << qint64(0) << quint64(0);
    QTest::newRow("U8 $NODEID+0xFD") << 5 << "$NODEID+0xFD" << fits << qint64(0xFF) << quint64(0xFF);
    // A trailing operator with nothing after it is not a number.
    QTest::newRow("U32 $NODEID+") << 7 << "$NODEID+" << nan << qint64(0) << quint64(0);
    // The forms the SRDO creator and device descriptions write (node-id 2).
    QTest::newRow("U32 0xff + 2 * $NODEID") << 7 << "0xff + 2 * $NODEID" << fits << qint64(0x103) << quint64(0x103);
    // One factor times the node-id plus an offset is accepted: 0x100 + 2 * 2 = 0x104, and
    // "$NODEID*2+1" gives 2 * 2 + 1 = 5.
    QTest::newRow("U32 0x100 + 2 * $NODEID") << 7 << "0x100 + 2 * $NODEID" << fits << qint64(0x104) << quint64(0x104);
    QTest::newRow("U32 $NODEID*2+1") << 7 << "$NODEID*2+1" << fits << qint64(5) << quint64(5);
    // Subtraction is evaluated, and the result is checked against the range afterwards: 0x600 - 2
    // = 0x5FE fits, but 1 - 2 = -1 is out of range for U8.
    QTest::newRow("U32 0x600 - $NODEID") << 7 << "0x600 - $NODEID" << fits << qint64(0x5FE) << quint64(0x5FE);
    QTest::newRow("U8 1 - $NODEID below 0") << 5 << "1 - $NODEID" << out << qint64(0) << quint64(0);
    // Signed results keep their two's complement pattern: -2 in 8 bits is 0xFE, whether from
    // "-$NODEID" or from "-5+3".
    QTest::newRow("I8 -$NODEID") << 2 << "-$NODEID" << fits << qint64(-2) << quint64(0xFE);
    QTest::newRow("I8 -5+3") << 2 << "-5+3" << fits << qint64(-2) << quint64(0xFE);
    // 0x7F * 2 + 2 = 0x100 is past 0xFF, so a valid expression can still be out of range.
    QTest::newRow("U8 0x7F * $NODEID past") << 5 << "0x7F * $NODEID + 2" << out << qint64(0) << quint64(0);
    // These forms are refused as not a number: a product with no node-id, the node-id times
    // itself, two factors, parentheses, a doubled or leading plus and two numbers without an
    // operator.
    QTest::newRow("U32 2 * 3") << 7 << "2 * 3" << nan << qint64(0) << quint64(0);
    QTest::newRow("U32 $NODEID * $NODEID") << 7 << "$NODEID * $NODEID" << nan << qint64(0) << quint64(0);
    QTest::newRow("U32 2 * $NODEID * 2") << 7 << "2 * $NODEID * 2" << nan << qint64(0) << quint64(0);
    QTest::newRow("U32 (0x100 + $NODEID)") << 7 << "(0x100 + $NODEID)" << nan << qint64(0) << quint64(0);
    QTest::newRow("U32 $NODEID++1") << 7 << "$NODEID++1" << nan << qint64(0) << quint64(0);
    QTest::newRow("U32 +1") << 7 << "+1" << nan << qint64(0) << quint64(0);
    QTest::newRow("U32 1 2") << 7 << "1 2" << nan << qint64(0) << quint64(0);
    // Multiplying the 64-bit maximum by the node-id overflows 64 bits and is reported as out of
    // range rather than wrapping.
    QTest::newRow("U64 factor past 64 bits") << 27 << "0xFFFFFFFFFFFFFFFF * $NODEID" << out << qint64(0) << quint64(0);
    QTest::newRow("U64 past 64 bits") << 27 << "0x10000000000000000" << out << qint64(0) << quint64(0);
    // REAL32 values are checked against the float range: the largest finite float fits, 3.5e38 and
    // infinity are out; the bit pattern and signed value are not compared for reals.
    QTest::newRow("REAL32 1.5") << 8 << "1.5" << fits << qint64(0) << quint64(0);
    QTest::newRow("REAL32 max") << 8 << "3.40282347e+38" << fits << qint64(0) << quint64(0);
    QTest::newRow("REAL32 past max") << 8 << "3.5e38" << out << qint64(0) << quint64(0);
    QTest::newRow("REAL32 -3.5e38") << 8 << "-3.5e38" << out << qint64(0) << quint64(0);
    QTest::newRow("REAL32 inf") << 8 << "inf" << out << qint64(0) << quint64(0);
    QTest::newRow("REAL32 abc") << 8 << "abc" << nan << qint64(0) << quint64(0);
    // Code 17 takes the double range instead, so 3.5e38 fits and only 1e309, past the largest
    // double, is out.
    QTest::newRow("REAL64 3.5e38") << 17 << "3.5e38" << fits << qint64(0) << quint64(0);
    QTest::newRow("REAL64 1e309") << 17 << "1e309" << out << qint64(0) << quint64(0);
    // Strings and unknown codes are not checked at all and report Unchecked.
    QTest::newRow("VISIBLE_STRING") << 9 << "text" << unchecked << qint64(0) << quint64(0);
    QTest::newRow("unknown code") << 999 << "1" << unchecked << qint64(0) << quint64(0);
}

// Runs checkValue with node-id 2 and compares the result, then the decoded value where it applies,
// then the text of the refusal reason.
void tst_Odlane::valueFits()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, fit);
    QFETCH(qint64, signedValue);
    QFETCH(quint64, bits);

    COHelper::Value value;
    const COHelper::ValueFit result = COHelper::checkValue(quint16(code), text, 2, &value);
    QCOMPARE(int(result), fit);
    // Value fields are compared only for integer types that fit; signedValue only for signed
    // types, since unsigned rows leave it unused.
    if (result == COHelper::ValueFit::Fits && !COHelper::isReal(quint16(code))) {
        QCOMPARE(value.bits, bits);
        if (COHelper::isSigned(quint16(code)))
            QCOMPARE(value.signedValue, signedValue);
    }
    // The reason names the value and the type whenever the value is refused.
    const QString reason = COHelper::valueFitReason(quint16(code), text, result);
    // The reason is empty exactly when the value is accepted or unchecked; every refusal has a
    // reason.
    QCOMPARE(reason.isEmpty(), fit == int(COHelper::ValueFit::Fits) || fit == int(COHelper::ValueFit::Unchecked));
    if (!reason.isEmpty()) {
        // A refusal reason quotes both the input text and the type's long name.
        QVERIFY(reason.contains(text));
        QVERIFY(reason.contains(COHelper::index2DataTypeString(quint16(code))));
    }
}

// Where each node-id term may stand: "ordinary" is any object but an SRDO COB-ID.
void tst_Odlane::nodeIdTerms_data()
{
    // Each row gives the text, its NodeIdTerm class, the offset text nodeIdTerm reports, and
    // whether the form is allowed in an ordinary object and in an SRDO COB-ID.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("term");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("ordinary");
    QTest::addColumn<bool>("srdoCobId");

    const int none = int(COHelper::NodeIdTerm::None);
    const int offset = int(COHelper::NodeIdTerm::Offset);
    const int scaled = int(COHelper::NodeIdTerm::Scaled);
    const int other = int(COHelper::NodeIdTerm::Other);
    // What the creators write (PDO, SDO and EMCY COB-IDs; the SRDO creator's pair) and what
    // device descriptions bring.
    QTest::newRow("PDO COB-ID") << "$NODEID+0x180" << offset << "0x180" << true << true;
    QTest::newRow("SDO COB-ID") << "$NODEID+0x600" << offset << "0x600" << true << true;
    QTest::newRow("lower case") << "$nodeid+0x80" << offset << "0x80" << true << true;
    QTest::newRow("offset first, blanks") << "0x180 + $NODEID" << offset << "0x180" << true << true;
    QTest::newRow("decimal offset") << "1280+$NodeId" << offset << "1280" << true << true;
    QTest::newRow("node-id alone") << "$NODEID" << offset << "0" << true << true;
    // Scaled forms, a factor times the node-id plus an offset, are allowed only in an SRDO COB-ID,
    // and the reported offset is the added number, not the factor.
    QTest::newRow("SRDO creator first") << "0xff + 2 * $NODEID" << scaled << "0xff" << false << true;
    QTest::newRow("SRDO creator second") << "0x100 + 2 * $NODEID" << scaled << "0x100" << false << true;
    QTest::newRow("factor after") << "$NODEID * 2 + 0x100" << scaled << "0x100" << false << true;
    // Other forms are allowed nowhere, although checkValue still evaluates some of them, such as
    // "0x600 - $NODEID", to a number.
    QTest::newRow("difference") << "0x200 - $NODEID" << other << "" << false << false;
    QTest::newRow("node-id minus") << "$NODEID-1" << other << "" << false << false;
    QTest::newRow("two numbers") << "0x100 + 0x80 + $NODEID" << other << "" << false << false;
    QTest::newRow("node-id twice") << "$NODEID + $NODEID" << other << "" << false << false;
    QTest::newRow("product of node-ids") << "$NODEID * $NODEID" << other << "" << false << false;
    QTest::newRow("dangling plus") << "$NODEID+" << other << "" << false << false;
    // "$NODEIDX" is not the node-id name, so the text falls into Other rather than None.
    QTest::newRow("longer name") << "$NODEIDX+1" << other << "" << false << false;
    // Text without the node-id, including a sum of plain numbers and the empty string, is None and
    // allowed everywhere, with an empty offset.
    QTest::newRow("plain number") << "0x180" << none << "" << true << true;
    QTest::newRow("sum without node-id") << "0x100 + 0x80" << none << "" << true << true;
    QTest::newRow("empty") << "" << none << "" << true << true;
}

void tst_Odlane::nodeIdTerms()
{
    QFETCH(QString, text);
    QFETCH(int, term);
    QFETCH(QString, offset);
    QFETCH(bool, ordinary);
    QFETCH(bool, srdoCobId);

    // Starts empty so a None or Other result must leave the offset text empty.
    QString number;
    QCOMPARE(int(COHelper::nodeIdTerm(text, &number)), term);
    QCOMPARE(number, offset);
    // 0x2000 and 0x1800 stand for ordinary objects, whose rule is the same whatever the index.
    QCOMPARE(COHelper::nodeIdTermSupported(0x2000, 1, text), ordinary);
    QCOMPARE(COHelper::nodeIdTermSupported(0x1800, 1, text), ordinary);
    // Only sub-indices 5 and 6 of 0x1301-0x1340 are the COB-IDs the SRDO generator computes.
    QCOMPARE(COHelper::nodeIdTermSupported(0x1301, 5, text), srdoCobId);
    QCOMPARE(COHelper::nodeIdTermSupported(0x1340, 6, text), srdoCobId);
    // Neighbours of the SRDO slots, sub-index 4 and index 0x1341, follow the ordinary rule, fixing
    // both edges of the range.
    QCOMPARE(COHelper::nodeIdTermSupported(0x1301, 4, text), ordinary);
    QCOMPARE(COHelper::nodeIdTermSupported(0x1341, 5, text), ordinary);
    // Whenever a form is refused in an ordinary object, the reason quotes the text.
    if (!ordinary)
        QVERIFY(COHelper::nodeIdTermReason(0x2000, 1, text).contains(text));
}

// Object-code text conversion: each listed code survives a round trip through its string, names
// and hexadecimal text are both read, and unknown input falls back to OC_VAR with the known flag
// cleared.
void tst_Odlane::objectCodes()
{
    for (const qint32 code : {7, 8, 9, 2, 5, 6, 0})
        QCOMPARE(qint32(COHelper::string2objectCode(COHelper::objectCode2String(code))), code);
    QCOMPARE(COHelper::string2objectCode(QStringLiteral("Variable")), CANopen::OC_VAR);
    QCOMPARE(COHelper::string2objectCode(QStringLiteral("Record")), CANopen::OC_RECORD);
    QCOMPARE(COHelper::string2objectCode(QStringLiteral("Array")), CANopen::OC_ARRAY);
    QCOMPARE(COHelper::string2objectCode(QStringLiteral("0x8")), CANopen::OC_ARRAY);
    // Starts true so the false after "FOOBAR" proves string2objectCode writes the flag.
    bool known = true;
    QCOMPARE(COHelper::string2objectCode(QStringLiteral("FOOBAR"), &known), CANopen::OC_VAR);
    QVERIFY(!known);
    // A well-formed hexadecimal number is still unknown if it is not an object code.
    QCOMPARE(COHelper::string2objectCode(QStringLiteral("0x99"), &known), CANopen::OC_VAR);
    QVERIFY(!known);
    // Lower-case "var" is recognised, so name matching ignores case.
    QCOMPARE(COHelper::string2objectCode(QStringLiteral("var"), &known), CANopen::OC_VAR);
    QVERIFY(known);
}

// Access types are trimmed, compared without case and "ReadOnly" is folded to "ro"; unknown or
// empty text falls back to "ro" and is reported as unknown.
void tst_Odlane::accessTypes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("known");
    QTest::newRow("ro") << " RO " << "ro" << true;
    QTest::newRow("readonly") << "ReadOnly" << "ro" << true;
    QTest::newRow("rw") << "rw" << "rw" << true;
    QTest::newRow("wo") << "wo" << "wo" << true;
    QTest::newRow("rww") << "RWW" << "rww" << true;
    QTest::newRow("rwr") << "rwr" << "rwr" << true;
    QTest::newRow("const") << "Const" << "const" << true;
    QTest::newRow("unknown") << "xyz" << "ro" << false;
    QTest::newRow("empty") << "" << "ro" << false;
}

void tst_Odlane::accessTypes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, known);
    // Starts opposite to the expected value so the comparison proves the helper writes the flag.
    bool isKnown = !known;
    QCOMPARE(COHelper::normalizeAccessType(text, &isKnown), expected);
    QCOMPARE(isKnown, known);
}

// toUInt gives back the byte the mapping was built from for each value 0 to 255, including numbers
// past the named types; only 0 is NoMapping and toBinary collapses the rest to 1.
void tst_Odlane::pdoMappingNumberRoundTrip()
{
    // The project database stores toUInt and rebuilds from the number: every byte survives.
    for (int n = 0; n <= 255; ++n) {
        const PDOMapping value{PDOMapping::PDOMappingType(n)};
        QCOMPARE(int(value.toUInt()), n);
        QCOMPARE(PDOMapping(PDOMapping::PDOMappingType(value.toUInt())), value);
        QCOMPARE(value.isEqualToType(PDOMapping::NoMapping), n == 0);
        QCOMPARE(int(value.toBinary()), n == 0 ? 0 : 1);
    }
    QVERIFY(PDOMapping().isEqualToType(PDOMapping::NoMapping));
    // The bool constructor maps true to a mapping and false to the default NoMapping.
    QVERIFY(PDOMapping(true) != PDOMapping());
    QVERIFY(PDOMapping(false) == PDOMapping());
    PDOMapping changed;
    changed.setValue(PDOMapping::RPDO);
    // RPDO is stored as number 3.
    QCOMPARE(int(changed.toUInt()), 3);
}

// Text forms of the five values 0 to 4: the CSV form reads back even in upper case, and every
// value has a display string.
void tst_Odlane::pdoMappingTexts()
{
    for (int n = 0; n <= 4; ++n) {
        const PDOMapping value{PDOMapping::PDOMappingType(n)};
        QCOMPARE(PDOMapping::fromCSVString(value.getCSVStringValue().toUpper()), value);
        QVERIFY(!COHelper::pdoMapping2String(value).isEmpty());
    }
    // Values 1 and 2 share the XDD text "tr", so the XDD form does not tell them apart on reading
    // back.
    const QStringList xdd = {QStringLiteral("no"), QStringLiteral("tr"), QStringLiteral("tr"),
                             QStringLiteral("r"), QStringLiteral("t")};
    for (int n = 0; n <= 4; ++n)
        QCOMPARE(PDOMapping(PDOMapping::PDOMappingType(n)).getXDDStringValue(), xdd.at(n));
    QCOMPARE(PDOMapping::fromXDDString(QStringLiteral("t")), PDOMapping(PDOMapping::TPDO));
    QCOMPARE(PDOMapping::fromXDDString(QStringLiteral("r")), PDOMapping(PDOMapping::RPDO));
    // Unknown XDD text reads as the default NoMapping.
    QCOMPARE(PDOMapping::fromXDDString(QStringLiteral("bogus")), PDOMapping());
}

// Expected type code for a width and sign: 1 bit gives BOOLEAN, and a signed width with no signed
// type falls back to the unsigned type, e.g. 12 bits gives code 109.
void tst_Odlane::typeForBits_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("code");
    QTest::newRow("1 bit") << 1 << false << 1;
    QTest::newRow("7 bits") << 7 << false << 105;
    QTest::newRow("9 bits") << 9 << false << 106;
    QTest::newRow("15 bits") << 15 << false << 112;
    QTest::newRow("signed 8") << 8 << true << 2;
    QTest::newRow("signed 24") << 24 << true << 16;
    QTest::newRow("unsigned 24") << 24 << false << 22;
    QTest::newRow("signed 40") << 40 << true << 18;
    QTest::newRow("signed 48") << 48 << true << 19;
    QTest::newRow("unsigned 48") << 48 << false << 25;
    QTest::newRow("signed 12: no signed type") << 12 << true << 109;
    // A width with no type, here 20, gives 0.
    QTest::newRow("20 bits: none") << 20 << false << 0;
}

void tst_Odlane::typeForBits()
{
    QFETCH(int, bits);
    QFETCH(bool, isSigned);
    QFETCH(int, code);
    QCOMPARE(int(COHelper::dataTypeForBits(quint16(bits), isSigned)), code);
    // Codes above 1 must also report the requested width back; the row for code 0 has no type, and
    // the BOOLEAN row is not cross-checked.
    if (code > 1)
        QCOMPARE(int(COHelper::getDataLengthBits(quint16(code))), bits);
}

// Storage type and C initialiser text per type, built from the unsigned value 0x0807060504030201
// and the signed value -2.
void tst_Odlane::storageAndValueMacros_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("storage");
    QTest::addColumn<QString>("macro");
    // BOOLEAN and UNSIGNED4 are stored as UNSIGNED8 (code 5), and types without a _SET form give
    // the plain text "0".
    QTest::newRow("BOOLEAN") << 1 << 5 << "0";
    QTest::newRow("UNSIGNED4") << 102 << 5 << "0";
    QTest::newRow("UNSIGNED32") << 7 << 7 << "0";
    // The _SET forms list the low bytes of the value, most significant first: 24 bits give
    // 0x03,0x02,0x01.
    QTest::newRow("UNSIGNED24") << 22 << 22 << "U24_SET(0x03,0x02,0x01)";
    QTest::newRow("UNSIGNED40") << 24 << 24 << "U40_SET(0x05,0x04,0x03,0x02,0x01)";
    // TIME_OF_DAY is stored as UNSIGNED48 (code 25) and uses its six-byte form.
    QTest::newRow("TIME_OF_DAY") << 12 << 25 << "U48_SET(0x06,0x05,0x04,0x03,0x02,0x01)";
    QTest::newRow("UNSIGNED64") << 27 << 27 << "U64_SET(0x08,0x07,0x06,0x05,0x04,0x03,0x02,0x01)";
    // Signed types take the signed value: -2 in 24 bits is 0xff,0xff,0xfe.
    QTest::newRow("INTEGER24 from the signed value") << 16 << 16 << "I24_SET(0xff,0xff,0xfe)";
    // UNSIGNED56 and UNSIGNED9 have no storage type (0) and give "0".
    QTest::newRow("UNSIGNED56: no form") << 26 << 0 << "0";
    QTest::newRow("VISIBLE_STRING") << 9 << 9 << "0";
    QTest::newRow("UNSIGNED9: no storage") << 106 << 0 << "0";
}

void tst_Odlane::storageAndValueMacros()
{
    QFETCH(int, code);
    QFETCH(int, storage);
    QFETCH(QString, macro);
    QCOMPARE(int(COHelper::storageDataType(quint16(code))), storage);
    QCOMPARE(COHelper::valueMacro(quint16(code), Q_UINT64_C(0x0807060504030201), -2), macro);
}

// What the J1939 and raw CAN generators write for a signal: its variable's type, its
// managed-variable array, its mapping tag and length.
void tst_Odlane::signalTypes_data()
{
    // Per signal: type code and bit size in, then the variable's type, its managed array type, the
    // mapping tag and the signal's length out.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("bitSize");
    QTest::addColumn<int>("variable");
    QTest::addColumn<int>("array");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("bits");
    // Unsigned widths are rounded up to 8, 16, 32 or 64-bit storage: 7 bits use U8, 11 and 15 use
    // U16, 21 to 29 use the U32 array.
    QTest::newRow("BOOLEAN") << 1 << 0 << 5 << 5 << "U1" << 1;
    QTest::newRow("UNSIGNED7") << 105 << 0 << 5 << 5 << "U7" << 7;
    QTest::newRow("UNSIGNED8") << 5 << 0 << 5 << 5 << "U8" << 8;
    QTest::newRow("UNSIGNED11") << 108 << 0 << 6 << 6 << "U16" << 11;
    QTest::newRow("UNSIGNED15") << 112 << 0 << 6 << 6 << "U16" << 15;
    QTest::newRow("UNSIGNED21") << 119 << 0 << 7 << 7 << "U32" << 21;
    // Odd whole-byte types keep their own variable type but share a wider array: UNSIGNED24 uses
    // U32 (7), UNSIGNED40 and UNSIGNED56 use U64 (27), INTEGER24 uses INTEGER32 (4).
    QTest::newRow("UNSIGNED24") << 22 << 0 << 22 << 7 << "U32" << 24;
    QTest::newRow("UNSIGNED29") << 129 << 0 << 7 << 7 << "U32" << 29;
    QTest::newRow("UNSIGNED40") << 24 << 0 << 24 << 27 << "U40" << 40;
    QTest::newRow("UNSIGNED56") << 26 << 0 << 26 << 27 << "U56" << 56;
    QTest::newRow("INTEGER16") << 3 << 0 << 3 << 3 << "I16" << 16;
    QTest::newRow("INTEGER24") << 16 << 0 << 16 << 4 << "I24" << 24;
    // INTEGER40 and REAL32 have no managed array, shown by 0.
    QTest::newRow("INTEGER40: no array") << 18 << 0 << 18 << 0 << "I40" << 40;
    QTest::newRow("REAL32: no array") << 8 << 0 << 8 << 0 << "R32" << 32;
    // For a string type the bit size is ignored and the length is 0.
    QTest::newRow("string: bit size unused") << 121 << 40 << 121 << 0 << "VSA" << 0;
    // With no type code the bit size chooses the type: 28 bits give U32 and 36 bits give U64,
    // keeping 28 and 36 as the length.
    QTest::newRow("no type, 28 bits") << 0 << 28 << 7 << 7 << "U32" << 28;
    QTest::newRow("no type, 36 bits") << 0 << 36 << 27 << 27 << "U64" << 36;
    QTest::newRow("no type, no width") << 0 << 0 << 0 << 0 << "" << 0;
    // An unknown non-zero code gives zeros and an empty tag even with a bit size, so the bit size
    // is used only when the code is 0.
    QTest::newRow("unknown code") << 200 << 28 << 0 << 0 << "" << 0;
}

void tst_Odlane::signalTypes()
{
    QFETCH(int, code);
    QFETCH(int, bitSize);
    QFETCH(int, variable);
    QFETCH(int, array);
    QFETCH(QString, tag);
    QFETCH(int, bits);
    QCOMPARE(int(COHelper::signalVariableType(quint16(code), quint16(bitSize))), variable);
    QCOMPARE(int(COHelper::managedArrayType(quint16(code), quint16(bitSize))), array);
    QCOMPARE(COHelper::mappingTagName(quint16(code), quint16(bitSize)), tag);
    QCOMPARE(int(COHelper::signalBits(quint16(code), quint16(bitSize))), bits);
}

// Setting keys are split into words at digits and capitals with the first letter raised;
// energy-bus class texts map to short names only on an exact, case-sensitive match.
void tst_Odlane::settingAndClassNames_data()
{
    QTest::addColumn<bool>("energyBus");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("line key") << false << "line0type" << "Line 0 type";
    QTest::newRow("camel case") << false << "hwTargetName" << "Hw Target Name";
    QTest::newRow("battery") << true << "Battery" << "bat";
    QTest::newRow("display") << true << "Display" << "hmi";
    QTest::newRow("security") << true << "Security Device/Extension" << "sec";
    QTest::newRow("passive") << true << "Manufacturer specific device (passive)" << "manup";
    QTest::newRow("active") << true << "Manufacturer specific device (active)" << "manua";
    // Lower-case "battery" has no class and gives an empty name.
    QTest::newRow("no class") << true << "battery" << "";
}

void tst_Odlane::settingAndClassNames()
{
    QFETCH(bool, energyBus);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The energyBus column picks which converter the row tests.
    QCOMPARE(energyBus ? COHelper::convertEBType(text) : COHelper::convertDbNames(text), expected);
}

// Runs the tests with a non-GUI application object; the moc include supplies the meta-object code
// for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(tst_Odlane)
#include "tst_odlane.moc"
