/*
 * Tests an EDS/DCF INI reader (EdsIniFile) and the parser built on it (EdsParser). Most cases hand
 * bytes to EdsIniFile::parse or write them to a temporary file for EdsParser::LoadEds. They then
 * check lookups, the parser's remarks (numbered notes on skipped or repeated lines), error strings
 * and the objects it emits. record() attaches the parser's newIndex and newSubIndex signals to a
 * Delivery, so it must run before LoadEds for the order to be captured. Data-driven slots pair
 * each X_data table with X, and corpusFiles repeats the structural checks over every EDS/DCF file
 * of a corpus directory.
 */
#include "odlane/edsinifile.h"
#include "corpuspath.h"
#include "odlane/edsparser.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>
#include <QStringEncoder>

namespace {

// Succeeds only when the file opens for writing, truncated, and every byte is written; a short
// write counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Everything one LoadEds delivered, in order.
struct Delivery
{
    // Each emitted object in emission order; the tests index it by position, e.g. at(2) is the
    // third object delivered.
    QList<CANopen::CANopenIndex> objects;
    // Each emitted sub-object, in emission order.
    QList<CANopenSubindex> subs;
    QStringList order; // "o1000", "s1000.0", ...
};

} // namespace

// One test object serves every slot, so the temporary directory and its files live as long as the
// whole run.
class tst_EdsParser : public QObject
{
    Q_OBJECT

private:
    // Every load() call writes to the same t.eds here, so each case overwrites the previous file.
    QTemporaryDir dir;

    // The lambdas hold delivery by reference, so the Delivery must outlive the parser's emissions.
    // Each call adds another pair of connections, so calling it twice for one parser would record
    // every entry twice.
    void record(EdsParser &parser, Delivery &delivery)
    {
        connect(&parser, &EdsParser::newIndex, this, [&delivery](const CANopen::CANopenIndex &o) {
            delivery.objects.append(o);
            // Field width 4, base 16 and '0' fill give lowercase hex padded to four digits, e.g.
            // index 0x1A00 becomes "o1a00" and 0x5 becomes "o0005".
            delivery.order.append(QStringLiteral("o%1").arg(o.index, 4, 16, QLatin1Char('0')));
        });
        connect(&parser, &EdsParser::newSubIndex, this, [&delivery](const CANopenSubindex &s) {
            delivery.subs.append(s);
            // The sub-index is printed in decimal after the dot, so sub-index 10 of 0x1A00 reads
            // "s1a00.10".
            delivery.order.append(QStringLiteral("s%1.%2").arg(s.index, 4, 16, QLatin1Char('0')).arg(s.subIndex));
        });
    }
    // Returns false without connecting anything when the file can't be written. Otherwise it
    // connects first, because the tests read delivery right after LoadEds returns and so expect
    // the signals during loading.
    bool load(const QByteArray &content, Delivery &delivery, EdsParser &parser)
    {
        const QString path = dir.filePath(QStringLiteral("t.eds"));
        if (!writeFile(path, content))
            return false;
        record(parser, delivery);
        return parser.LoadEds(path);
    }

private Q_SLOTS:
    // Qt Test runs each X_data before X and then runs X once per row it added.
    void iniReader_data();
    void iniReader();
    void iniReaderFailures();
    void iniReaderRepeats_data();
    void iniReaderRepeats();
    void nodeIdExpressions_data();
    void nodeIdExpressions();
    void deliveryOrderAndObjects();
    void subObjectFields();
    void compactNames();
    void compactStorageKeepsItsEntries_data();
    void compactStorageKeepsItsEntries();
    void wideEncodingsNamed_data();
    void wideEncodingsNamed();
    void corpusFiles_data();
    void corpusFiles();
};

// The rows show that section and key names match regardless of case and that values are trimmed.
// An inline comment is cut from PDOMapping, from a listed index and from the Lines count, but kept
// in Name and Line1 values.
void tst_EdsParser::iniReader_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("key case") << QByteArray("[DeviceInfo]\nNrOfRxPDO=4\n") << "deviceinfo" << "NrOfRXPDO" << "4";
    QTest::newRow("semicolon kept") << QByteArray("[A]\nName=x; y ;z\n") << "A" << "Name" << "x; y ;z";
    QTest::newRow("comma list kept") << QByteArray("[A]\nName=a, b,,c\n") << "A" << "Name" << "a, b,,c";
    QTest::newRow("quotes kept") << QByteArray("[A]\nName=\"q\"\n") << "A" << "Name" << "\"q\"";
    // Blanks around key and value are dropped, and only the first '=' splits, so the value is
    // "a=b".
    QTest::newRow("equals in value") << QByteArray("[A]\nName = a=b \n") << "A" << "Name" << "a=b";
    QTest::newRow("comment line") << QByteArray("[A]\n;Name=no\nName=yes\n") << "A" << "Name" << "yes";
    QTest::newRow("empty value") << QByteArray("[A]\nName=\n") << "A" << "Name" << "";
    // A bare CR ends a line as well, so [B] is a separate section and its Name is "y".
    QTest::newRow("CR line ends") << QByteArray("[A]\rName=x\r[B]\rName=y\r") << "B" << "Name" << "y";
    QTest::newRow("CRLF line ends") << QByteArray("[A]\r\nName=x\r\n") << "A" << "Name" << "x";
    // [a] repeats [A] by case, so its key Y is joined to A rather than forming a new section.
    QTest::newRow("repeated section") << QByteArray("[A]\nX=1\n[B]\n[a]\nY=2\n") << "A" << "Y" << "2";
    QTest::newRow("last key wins") << QByteArray("[A]\nX=1\nx=2\n") << "A" << "X" << "2";
    // The UTF-8 byte-order mark is skipped and C3 A4 decodes to one character.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[A]\nX=\xC3\xA4\n") << "A" << "X" << "\u00e4";
    // A lone E4 is no valid UTF-8, so the bytes are read as 8-bit text and give the same
    // character.
    QTest::newRow("latin-1") << QByteArray("[A]\nX=\xE4\n") << "A" << "X" << "\u00e4";
    // The mark alone does not force UTF-8: invalid UTF-8 behind it still falls back to 8-bit
    // reading.
    QTest::newRow("byte-order mark before latin-1")
        << QByteArray("\xEF\xBB\xBF[A]\nX=\xE4\n") << "A" << "X" << "\u00e4";
    QTest::newRow("comment after a number") << QByteArray("[A]\nPDOMapping=1 ; mappable\n") << "A" << "PDOMapping" << "1";
    QTest::newRow("comment after a listed index")
        << QByteArray("[OptionalObjects]\n1=0x2000;first\n") << "OptionalObjects" << "1" << "0x2000";
    QTest::newRow("comment line count") << QByteArray("[Comments]\nLines=2 ; two\n") << "Comments" << "Lines" << "2";
    QTest::newRow("comment line kept") << QByteArray("[Comments]\nLine1=a ; b\n") << "Comments" << "Line1" << "a ; b";
    // An absent key yields a null QString, unlike the empty but present value in the "empty value"
    // row.
    QTest::newRow("missing key") << QByteArray("[A]\nX=1\n") << "A" << "Y" << QString();
    // A key before the first section is not stored under any section.
    QTest::newRow("before any section") << QByteArray("X=1\n[A]\n") << "A" << "X" << QString();
}

void tst_EdsParser::iniReader()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    EdsIniFile ini;
    QVERIFY(ini.parse(content));
    QCOMPARE(ini.value(section, key), value);
    // contains() must agree with nullness: the empty value of "empty value" counts as present,
    // while a null value means absent.
    QCOMPARE(ini.contains(section, key), !value.isNull());
}

void tst_EdsParser::iniReaderFailures()
{
    EdsIniFile ini;
    // A missing file makes load() fail and leaves a non-empty error string.
    QVERIFY(!ini.load(dir.filePath(QStringLiteral("missing.eds"))));
    QVERIFY(!ini.errorString().isEmpty());
    // Text without any section, and empty input, both fail to parse. A later successful parse on
    // the same object still works.
    QVERIFY(!ini.parse("no sections here\nX=1\n"));
    QVERIFY(!ini.parse(QByteArray()));
    QVERIFY(ini.parse("[A]\nX=1\n"));
    // keys() takes the section name in any case and returns keys as spelled in the file.
    QCOMPARE(ini.keys(QStringLiteral("a")), QStringList{QStringLiteral("X")});

    EdsParser parser(nullptr);
    QSignalSpy objects(&parser, &EdsParser::newIndex);
    // The parser fails the same way on a missing file and emits no objects before failing.
    QVERIFY(!parser.LoadEds(dir.filePath(QStringLiteral("missing.eds"))));
    QVERIFY(!parser.errorString().isEmpty());
    QCOMPARE(objects.size(), 0);
}

void tst_EdsParser::iniReaderRepeats_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("keys");
    // line is what keyLine() reports: the line of the value finally taken, counted from 1.
    QTest::addColumn<QString>("key"); // looked up as written here
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("remarks");

    QTest::newRow("joined section keeps file order")
        << QByteArray("[A]\nX=1\n[B]\nZ=0\n[a]\nY=2\n") << "a" << QStringList{"X", "Y"} << "y" << "2" << 6
        << QStringList{"line 5: section [a] repeats line 1; its keys were joined to it."};
    QTest::newRow("key repeated in a joined section")
        << QByteArray("[A]\nX=1\n[B]\nZ=0\n[a]\nx=2\n") << "A" << QStringList{"X"} << "X" << "2" << 6
        << QStringList{"line 5: section [a] repeats line 1; its keys were joined to it.",
                       "line 6: x was given before, on line 2, with another value; the value of line 6 was taken."};
    // On an ordinary key " ; c" stays in the value, so "1 ; c" and "1" differ and the later line
    // counts as another value.
    QTest::newRow("same line twice")
        << QByteArray("[A]\nX=1 ; c\nx = 1\n") << "A" << QStringList{"X"} << "X" << "1" << 3
        << QStringList{"line 3: x was given before, on line 2, with another value; the value of line 3 was taken."};
    QTest::newRow("same value twice") << QByteArray("[A]\nX=1\r\nx = 1\r\n") << "A" << QStringList{"X"} << "x" << "1" << 2
                                      << QStringList{"line 3: repeats line 2 and was read once."};
    // Sections of many keys are looked up through an index of their own.
    QByteArray many = "[Many]\n";
    QStringList manyKeys;
    for (int i = 1; i <= 14; ++i) {
        many += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
        manyKeys << QStringLiteral("Key%1").arg(i);
    }
    QTest::newRow("many keys") << many + "[B]\n[MANY]\nKEY13=new\nKEY13=new\n" << "many" << manyKeys << "key13" << "new" << 18
                               << QStringList{"line 17: section [MANY] repeats line 1; its keys were joined to it.",
                                              "line 18: KEY13 was given before, on line 14, with another value; the "
                                              "value of line 18 was taken.",
                                              "line 19: repeats line 18 and was read once."};
    QTest::newRow("many keys, one more") << many + "Last=x\n" << "Many" << manyKeys + QStringList{"Last"} << "LAST" << "x"
                                         << 16 << QStringList();
    // toLower() makes the Kelvin sign a 'k'.
    QTest::newRow("non-ASCII key") << QByteArray("[A]\n\xE2\x84\xAA" "ey=1\n") << "A" << QStringList{"\u212Aey"} << "KEY"
                                   << "1" << 2 << QStringList();
    QTest::newRow("skipped lines") << QByteArray("X=1\n[A]\nplain\n=1\nY=\n") << "A" << QStringList{"Y"} << "y" << ""
                                   << 5
                                   << QStringList{"line 1: stands before the first section; skipped.",
                                                  "line 3: neither a section, a key nor a comment; skipped.",
                                                  "line 4: neither a section, a key nor a comment; skipped."};
}

// The lookups by section name and through the section() handle must agree. valueView of a missing
// key is null, and remarks come back in file order.
void tst_EdsParser::iniReaderRepeats()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QStringList, keys);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, line);
    QFETCH(QStringList, remarks);
    EdsIniFile ini;
    QVERIFY(ini.parse(content));
    QCOMPARE(ini.keys(section), keys);
    QCOMPARE(ini.value(section, key), value);
    QVERIFY(!ini.value(section, key).isNull());
    QCOMPARE(ini.value(ini.section(section), key), value);
    QCOMPARE(ini.valueView(ini.section(section), key), QStringView(value));
    QVERIFY(ini.valueView(ini.section(section), QStringLiteral("missing")).isNull());
    QCOMPARE(ini.keyLine(section, key), line);
    QCOMPARE(ini.remarks(), remarks);
}

// Normalization upper-cases $NODEID, drops blanks and puts the offset after it. Text without
// $NODEID comes back unchanged, blanks included.
void tst_EdsParser::nodeIdExpressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("standard") << "$NODEID+0x180" << "$NODEID+0x180";
    QTest::newRow("lower case") << "$nodeid+0x180" << "$NODEID+0x180";
    QTest::newRow("mixed with blanks") << "$NodeId + 512" << "$NODEID+512";
    QTest::newRow("offset first") << "1280+$NODEID" << "$NODEID+1280";
    QTest::newRow("hex offset first") << "0x80000200 + $nodeid" << "$NODEID+0x80000200";
    QTest::newRow("alone") << "$NODEID" << "$NODEID";
    QTest::newRow("plain number") << "0x180" << "0x180";
    QTest::newRow("text with blanks") << "a b" << "a b";
}

void tst_EdsParser::nodeIdExpressions()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(EdsParser::normalizeNodeIdExpression(text), normalized);
}

// Objects are emitted by ascending index whatever their file order, each followed by its
// sub-objects in sub-index order. [1018SUB0] and [1018sub2] thus join 0x1018 as sub-indices 0 and
// 2.
void tst_EdsParser::deliveryOrderAndObjects()
{
    const QByteArray content = "[OptionalObjects]\nSupportedObjects=1\n1=0x1018\n"
                               "[2000]\nParameterName=Unlisted\nDataType=0x0005\nAccessType=RW\nDefaultValue=7\nPDOMapping=0x1\n"
                               "[1018sub2]\nParameterName=Product\nDataType=7\n"
                               "[1018]\nParameterName=Identity\nObjectType=0x09\nSubNumber=3\n"
                               "[1018SUB0]\nParameterName=Count\nDataType=5\n"
                               "[1018sub1]\nParameterName=Vendor\nDataType=7\n"
                               "[1a00suba]\nParameterName=Ten\n"
                               "[1A00]\nParameterName=Mapping\nObjectType=9\n"
                               "[2001]\nParameterName=Compact\nObjectType=0x8\nDataType=6\nCompactSubObj=300\nDefaultValue=1\n"
                               "[0005]\nParameterName=UNSIGNED8\nObjectType=7\n"
                               "[2002sub0]\nParameterName=Orphan\n";
    Delivery delivery;
    EdsParser parser(nullptr);
    QVERIFY(load(content, delivery, parser));
    // Entries without a data type and the orphan sub-section are left out, each named with
    // its line; so is a compact count cut to 254, and the RECORD left without sub-objects.
    QCOMPARE(delivery.order,
             (QStringList{"o1018", "s1018.0", "s1018.1", "s1018.2", "o1a00", "o2000", "s2000.0", "o2001"}));
    const QStringList remarks = parser.remarks();
    QCOMPARE(remarks.size(), 5);
    for (const char *start : {"line 23: section [1a00suba]", "line 34: section [0005]", "line 37: section [2002sub0]",
                              "line 28: section [2001] has CompactSubObj=300",
                              "line 25: section [1A00] is a RECORD without sub-objects"})
        QVERIFY2(remarks.join(QLatin1Char('\n')).contains(QLatin1String(start)), qPrintable(remarks.join(QLatin1Char('\n'))));

    // With the order above, position 0 is 0x1018, 1 is 0x1a00, 2 is 0x2000 and 3 is 0x2001.
    const CANopen::CANopenIndex &identity = delivery.objects.at(0);
    // ObjectType=0x09 is read as hex and gives RECORD.
    QCOMPARE(identity.objectType, qint32(CANopen::OC_RECORD));
    QCOMPARE(identity.parameterName, QStringLiteral("Identity"));
    QCOMPARE(identity.subNumber, quint8(3));

    const CANopen::CANopenIndex &unlisted = delivery.objects.at(2);
    QCOMPARE(unlisted.objectType, qint32(CANopen::OC_VAR)); // none given
    QCOMPARE(unlisted.dataType, quint16(5));
    // AccessType "RW" is stored lower-cased.
    QCOMPARE(unlisted.accessType, QStringLiteral("rw"));
    QCOMPARE(unlisted.defaultValue, QStringLiteral("7"));
    // PDOMapping=0x1 is read as a hex number and gives true.
    QVERIFY(unlisted.pdoMapping);

    const CANopen::CANopenIndex &compact = delivery.objects.at(3);
    QCOMPARE(compact.objectType, qint32(CANopen::OC_ARRAY));
    QCOMPARE(compact.compactSubObj, quint8(254)); // no more entries fit behind sub-index 0
    QCOMPARE(compact.dataType, quint16(6));
}

// Covers reading one sub-object: names trimmed, data types by number or name, access types
// lower-cased or mapped, presence flags set, ObjFlags bits applied and limits completed.
void tst_EdsParser::subObjectFields()
{
    const QByteArray content = "[2000]\nParameterName=R\nObjectType=9\n"
                               "[2000sub1]\nParameterName= Spaced name \nDataType=0x0003\nAccessType=RWW\n"
                               "DefaultValue=\nParameterValue=$nodeid+1\nDenotation=Shown\nHighLimit=0x7F\n"
                               "ObjFlags=0x2\nPDOMapping=1\n"
                               "[2000sub2]\nParameterName=Typed by name\nDataType=UNSIGNED16\nAccessType=ReadOnly\n"
                               "LowLimit=-1\nHighLimit=1\nObjFlags=1\n"
                               "[2000sub3]\nParameterName=Bare\nDataType=0x0007\n";
    Delivery delivery;
    EdsParser parser(nullptr);
    QVERIFY(load(content, delivery, parser));
    QCOMPARE(delivery.subs.size(), 3);

    const CANopenSubindex &first = delivery.subs.at(0);
    QCOMPARE(first.index, quint16(0x2000));
    QCOMPARE(first.subIndex, quint8(1));
    // Blanks around ParameterName are trimmed.
    QCOMPARE(first.parameterName, QStringLiteral("Spaced name"));
    QCOMPARE(first.dataType, quint16(3));
    QCOMPARE(first.accessType, QStringLiteral("rww"));
    // An empty DefaultValue= still counts as given; only an absent key clears the flag.
    QVERIFY(first.hasDefaultValue);
    QCOMPARE(first.defaultValue, QString());
    QVERIFY(first.hasParameterValue);
    // ParameterValue goes through the same $NODEID normalization as normalizeNodeIdExpression.
    QCOMPARE(first.parameterValue, QStringLiteral("$NODEID+1"));
    QCOMPARE(first.denotation, QStringLiteral("Shown"));
    QVERIFY(first.hasLimits);
    // Only HighLimit is given, so the missing low limit is filled from data type 3, whose lower
    // bound is -32768.
    QCOMPARE(first.lowLimit, QStringLiteral("-32768")); // the type's bound
    QCOMPARE(first.highLimit, QStringLiteral("0x7F"));
    // ObjFlags=0x2 sets refuseRead alone; ObjFlags=1 in the next section sets refuseWrite alone.
    QVERIFY(first.refuseRead);
    QVERIFY(!first.refuseWrite);
    QVERIFY(first.pdoMapping);

    const CANopenSubindex &second = delivery.subs.at(1);
    // The type name UNSIGNED16 resolves to data type 6, and ReadOnly maps to "ro".
    QCOMPARE(second.dataType, quint16(6));
    QCOMPARE(second.accessType, QStringLiteral("ro"));
    QCOMPARE(second.lowLimit, QStringLiteral("-1"));
    QVERIFY(second.refuseWrite);
    QVERIFY(!second.refuseRead);

    const CANopenSubindex &bare = delivery.subs.at(2);
    // No DefaultValue, ParameterValue, limits or PDOMapping leaves every flag false.
    QVERIFY(!bare.hasDefaultValue);
    QVERIFY(!bare.hasParameterValue);
    QVERIFY(!bare.hasLimits);
    QVERIFY(!bare.pdoMapping);
    QCOMPARE(bare.dataType, quint16(7));
}

// The [3004name] section names compact entries by sub-index and is kept apart from the emitted
// objects.
void tst_EdsParser::compactNames()
{
    const QByteArray content = "[3004]\nParameterName=Status\nObjectType=8\nCompactSubObj=3\n"
                               "[3004name]\nNrOfEntries=2\n1=Status one\n3=Status three\n0=ignored\n";
    Delivery delivery;
    EdsParser parser(nullptr);
    QVERIFY(load(content, delivery, parser));
    QCOMPARE(delivery.order, QStringList{QStringLiteral("o3004")});
    const QMap<QString, QString> names = parser.getCompactSubObjNames(0x3004);
    // NrOfEntries and the 0 key are not names, so only entries 1 and 3 remain. An index without
    // such a section gives an empty map.
    QCOMPARE(names, (QMap<QString, QString>{{"1", "Status one"}, {"3", "Status three"}}));
    QVERIFY(parser.getCompactSubObjNames(0x3005).isEmpty());
}

void tst_EdsParser::compactStorageKeepsItsEntries_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("compactSubObj"); // of the first object delivered
    QTest::addColumn<QStringList>("remarks");
    const QByteArray array = "[3004]\nParameterName=S\nObjectType=8\nDataType=6\nAccessType=rw\nCompactSubObj=2\n";
    const QByteArray own = "ParameterName=E\nDataType=6\nAccessType=ro\nDefaultValue=7\n";
    QTest::newRow("own section of an entry")
        << array + "[3004sub1]\n" + own << QStringList{"o3004"} << 2
        << QStringList{"line 7: section [3004sub1] gives sub-index 1 again, which its compact ARRAY [3004] "
                       "(CompactSubObj=2) gives first; the compact entry was kept and the section left out."};
    QTest::newRow("own section beyond the count")
        << array + "[3004sub3]\n" + own << QStringList{"o3004"} << 2
        << QStringList{"line 7: section [3004sub3] lies beyond the 2 entries of its compact ARRAY [3004] "
                       "(CompactSubObj=2), whose sub-index 0 holds 2, and was left out."};
    // A count that is no number drops [3004] and its sub-section with it. The first object is then
    // the VAR 0x3005, with count 0.
    QTest::newRow("count that is no number")
        << QByteArray(array).replace("CompactSubObj=2", "CompactSubObj=three") + "[3004sub1]\n" + own
               + "[3005]\nParameterName=V\nDataType=6\n"
        << QStringList{"o3005", "s3005.0"} << 0
        << QStringList{"line 1: section [3004] was left out: CompactSubObj \"three\" is no number of entries.",
                       "line 7: section [3004sub1] belongs to the object [3004], which was left out, and was left out "
                       "with it."};
    // 0x100000000 exceeds 32 bits and is clamped to 254 like any other oversized count.
    QTest::newRow("count beyond 32 bits")
        << QByteArray(array).replace("CompactSubObj=2", "CompactSubObj=0x100000000") << QStringList{"o3004"} << 254
        << QStringList{"line 1: section [3004] has CompactSubObj=0x100000000, more than the 254 entries an array can "
                       "hold; 254 were read."};
    // A count on a VAR is ignored with a remark, and the VAR is emitted with its sub-index 0.
    QTest::newRow("count of a VAR")
        << QByteArray("[3005]\nParameterName=V\nDataType=6\nCompactSubObj=2\n") << QStringList{"o3005", "s3005.0"} << 0
        << QStringList{"line 1: section [3005] has CompactSubObj=2, which only an ARRAY or RECORD has; it was not read."};
    // Plain paths: a count of 0 or none leaves the sections as they are.
    QTest::newRow("count 0")
        << QByteArray(array).replace("CompactSubObj=2", "CompactSubObj=0 ; none") + "[3004sub1]\n" + own
        << QStringList{"o3004", "s3004.1"} << 0 << QStringList();
    // A name section alone, with no sub-sections to conflict, raises no remark.
    QTest::newRow("compact alone") << array + "[3004Name]\n1=First\n" << QStringList{"o3004"} << 2 << QStringList();
}

// Every row emits at least one object, which first() needs. The remarks are compared in full, so
// an unexpected extra note fails the row.
void tst_EdsParser::compactStorageKeepsItsEntries()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, order);
    QFETCH(int, compactSubObj);
    QFETCH(QStringList, remarks);
    Delivery delivery;
    EdsParser parser(nullptr);
    QVERIFY(load(content, delivery, parser));
    QCOMPARE(delivery.order, order);
    QCOMPARE(int(delivery.objects.first().compactSubObj), compactSubObj);
    QCOMPARE(parser.remarks(), remarks);
}

// Each wide encoding appears with and without a byte-order mark. The last rows are 8-bit or UTF-8
// inputs that must not be taken for wide text.
void tst_EdsParser::wideEncodingsNamed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("encoding"); // empty: read
    QTest::addColumn<bool>("marked");
    const QString text = QStringLiteral("[A]\nX=\u00e4\n");
    // QByteArray(...) turns the encoder's result into the row's byte column.
    for (const auto &[name, encoding] : {std::pair{"UTF-16 little-endian", QStringConverter::Utf16LE},
                                         std::pair{"UTF-16 big-endian", QStringConverter::Utf16BE},
                                         std::pair{"UTF-32 little-endian", QStringConverter::Utf32LE},
                                         std::pair{"UTF-32 big-endian", QStringConverter::Utf32BE}}) {
        QStringEncoder marking(encoding, QStringConverter::Flag::WriteBom);
        QTest::newRow(name) << QByteArray(marking.encode(text)) << QString::fromLatin1(name) << true;
        // Without the mark the NULs between the characters tell it.
        QStringEncoder plain(encoding);
        QTest::addRow("%s without a mark", name) << QByteArray(plain.encode(text)) << QString::fromLatin1(name)
                                                 << false;
    }
    // An odd byte count, as the last byte of a file cut short leaves it.
    QStringEncoder cut(QStringConverter::Utf16BE);
    QTest::newRow("UTF-16 big-endian without a mark, odd length")
        << QByteArray(cut.encode(QStringLiteral("[Device]\nName=x\n"))).chopped(1) << "UTF-16 big-endian" << false;
    // Latin-1 bytes that look like the start of a mark, and UTF-8 with its own.
    QTest::newRow("Latin-1 \u00ff") << QByteArray("[A]\nX=\xFF\xFE\n") << QString() << false;
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF[A]\nX=\xC3\xA4\n") << QString() << false;
    // A stray NUL is no pattern.
    QTest::newRow("UTF-8 with a NUL") << QByteArray("[A]\nX=1\0\n[B]\nY=2\n", 17) << QString() << false;
}

void tst_EdsParser::wideEncodingsNamed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, encoding);
    QFETCH(bool, marked);
    EdsIniFile ini;
    // Parsing succeeds exactly when no wide encoding is expected.
    QCOMPARE(ini.parse(content), encoding.isEmpty());
    // byMark starts at the opposite of the expected answer, so the later comparison proves
    // wideEncodingOf wrote it.
    bool byMark = !marked;
    QCOMPARE(EightBitText::wideEncodingOf(content, &byMark), encoding);
    if (encoding.isEmpty())
        return;
    QCOMPARE(byMark, marked);
    const QString note = marked ? QStringLiteral("%1 text (by its byte-order mark)").arg(encoding)
                                : QStringLiteral("%1 text without a byte-order mark (by its NUL bytes)").arg(encoding);
    QCOMPARE(ini.errorString(), QStringLiteral("The file is %1; EDS and DCF files are read as UTF-8 or Windows-1252 "
                                               "text: save it in UTF-8.")
                                    .arg(note));
    Delivery delivery;
    EdsParser parser(nullptr);
    // The parser refuses the file with the reader's message and emits nothing.
    QVERIFY(!load(content, delivery, parser));
    QCOMPARE(parser.errorString(), ini.errorString());
    QVERIFY(delivery.order.isEmpty());
}

void tst_EdsParser::corpusFiles_data()
{
    QTest::addColumn<QString>("path");
    // Searches subdirectories too, for files ending in .eds or .dcf.
    QDirIterator it(qzwCorpusPath("/eds"), {QStringLiteral("*.eds"), QStringLiteral("*.dcf")},
                    QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
        ++count;
    }
    // Skipping from the data function skips the whole corpusFiles test when no file was found.
    if (count == 0)
        QSKIP("The EDS corpus is not available");
}

// Loads each corpus file and checks its structure: which remarks appear, how many objects there
// are, that indices ascend, and the default value and access type forms.
void tst_EdsParser::corpusFiles()
{
    QFETCH(QString, path);
    Delivery delivery;
    EdsParser parser(nullptr);
    record(parser, delivery);
    QVERIFY(parser.LoadEds(path));
    // The one ARRAY of the corpus that has lost its entries ("Valve % open") is named.
    if (QFileInfo(path).fileName() == QLatin1String("sample.eds"))
        QCOMPARE(parser.remarks().size(), 1);
    else
        QCOMPARE(parser.remarks(), QStringList());

    // Only sections named by exactly four hex digits are objects; sub-sections and sections like
    // [DeviceInfo] don't match.
    const QRegularExpression objectName(QStringLiteral("^[0-9a-f]{4}$"), QRegularExpression::CaseInsensitiveOption);
    int sections = 0;
    for (const QString &section : parser.iniFile().sectionNames())
        sections += objectName.match(section).hasMatch() ? 1 : 0;
    // Every object section of the file must have produced exactly one emitted object.
    QCOMPARE(delivery.objects.size(), sections);

    // Indices ascend, and every sub-object follows its own object.
    quint16 current = 0;
    for (const QString &entry : std::as_const(delivery.order)) {
        // Characters 1 to 4 are the hex index in both "oXXXX" and "sXXXX.n" entries.
        const quint16 index = quint16(entry.mid(1, 4).toUInt(nullptr, 16));
        if (entry.startsWith(QLatin1Char('o'))) {
            // The first object is accepted at any index, and each later one must be strictly
            // larger.
            QVERIFY2(current == 0 || index > current, qPrintable(entry));
            current = index;
        } else {
            QCOMPARE(index, current);
        }
    }
    for (const CANopenSubindex &sub : std::as_const(delivery.subs)) {
        // After normalization $NODEID is upper case and has the form "$NODEID+offset"; a bare
        // $NODEID default would fail here.
        QVERIFY(!sub.defaultValue.contains(QLatin1String("$nodeid"), Qt::CaseSensitive));
        if (sub.defaultValue.contains(QLatin1String("$NODEID")))
            QVERIFY2(sub.defaultValue.startsWith(QLatin1String("$NODEID+")), qPrintable(sub.defaultValue));
        // Every access type must be one of the six normalized spellings.
        QVERIFY(QStringList({"ro", "wo", "rw", "rww", "rwr", "const"}).contains(sub.accessType));
    }
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application object. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_EdsParser)
#include "tst_edsparser.moc"
