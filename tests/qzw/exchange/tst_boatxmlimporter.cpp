/*
 * Runs BoatXMLImporter on XML PGN lists and checks what ends up in node Staging of a fresh
 * ObjectDataBase. The lists are small documents written to a temporary file, two fixture files in
 * the source tree, and a corpus list when one is present. init() gives each test slot and each
 * data row a new database, and cleanup() drops it, so no row sees another row's PGNs. import()
 * writes the bytes to one fixed path and hands that path to the shared run() helper, whose Run
 * result carries succeeded, lastProgress and the remark texts in errors. Most checks compare the
 * describeSPNs text of one PGN and the exact remark strings.
 */
#include "annextestsupport.h"
#include "corpuspath.h"

#include "exchange/boatxmlimporter.h"

#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

using namespace AnnexTest;

// QtTest object whose private slots run as test functions in declaration order; each slot ending
// in _data fills the rows for the slot of the same name without that suffix, and init()/cleanup()
// wrap every row.
class tst_BoatXMLImporter : public QObject
{
    Q_OBJECT

private:
    // Writes the given bytes to pgns.xml in the temporary directory and imports that file into db;
    // every call uses the same path, so each call replaces the previous document.
    Run import(const QByteArray &xml)
    {
        // The full path of this file appears inside the remark texts, which is why several tests
        // replace it with "F" before comparing.
        const QString path = dir.filePath(QStringLiteral("pgns.xml"));
        QFile file(path);
        // Truncate drops any content left from an earlier row; if the file cannot be opened, a
        // default-constructed Run is returned and the importer never runs.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Run();
        file.write(xml);
        file.close();
        // A new importer per call, so no importer state carries over from one document to the
        // next.
        BoatXMLImporter importer;
        return run(importer, db.get(), path);
    }

    // Created once for the whole test object and shared by every row; QTemporaryDir removes it
    // when the object is destroyed.
    QTemporaryDir dir;
    // Owned here and replaced for each row by init(); the raw pointer handed to run() and
    // describeSPNs is only valid until cleanup() resets it.
    std::unique_ptr<ObjectDataBase> db;

private Q_SLOTS:
    // Runs before every test function and every data row: a new database, created empty, with node
    // Staging added before anything is imported into it.
    void init()
    {
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        // The imports and every query below address node Staging, so the node has to exist before
        // the first import.
        QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    }
    // Destroys the database after each row, so the next init() starts from nothing.
    void cleanup() { db.reset(); }

    void groupsAndFields();
    void fieldsStayInTheirGroup_data();
    void fieldsStayInTheirGroup();
    void remarksFixture_data();
    void remarksFixture();
    void typesAndLosses_data();
    void typesAndLosses();
    void priorityAndInterval_data();
    void priorityAndInterval();
    void timingFixture_data();
    void timingFixture();
    void definitionReplacesTheLinesOwn();
    void brokenDocumentsChangeNothing_data();
    void brokenDocumentsChangeNothing();
    void corpus();
};

// Covers one document with four groups: a normal one, one with a 17-bit field, one without fields,
// and one without a PGN. It also checks that a TX group already in the line but absent from the
// file is removed and named.
void tst_BoatXMLImporter::groupsAndFields()
{
    // A group the line had before, without SPNs, goes too.
    ObjectDataBase::PGN old;
    old.name = QStringLiteral("Old");
    old.direction = TX;
    // 0xEF00 is 61184, the number the third remark gives for this removed group.
    QVERIFY(db->addPGN(Staging, 0xEF00, old));

    const Run result = import(
        "<?xml version=\"1.0\"?><PGNDefinitions><PGNs>"
        "<PGNInfo><PGN>59392</PGN><Description>ISO Acknowledgement</Description><Fields>"
        "<Field><Order>1</Order><Name>Control</Name><BitLength>8</BitLength><Signed>false</Signed></Field>"
        "<Field><Name>Reserved</Name><BitLength>16</BitLength></Field>"
        "<Field><Name>No length</Name><Signed>false</Signed><BitLength>8</BitLength></Field>"
        "<Field><Name>Group Function</Name><BitLength>0x20</BitLength></Field>"
        "</Fields></PGNInfo>"
        "<PGNInfo><PGN>60928</PGN><Description>Odd</Description><Fields>"
        "<Field><Name>Seventeen</Name><BitLength>17</BitLength></Field></Fields></PGNInfo>"
        "<PGNInfo><PGN>126208</PGN><Description>Empty</Description></PGNInfo>"
        "<PGNInfo><Description>No number</Description><Fields>"
        "<Field><Name>Lost</Name><BitLength>8</BitLength></Field></Fields></PGNInfo>"
        "</PGNs></PGNDefinitions>");
    QVERIFY(result.succeeded);
    QCOMPARE(result.lastProgress, 100);
    // Only the groups that got SPNs remain: 126208 has no fields, the group without a PGN is
    // dropped, and 61184 is gone from the list.
    QCOMPARE(db->getPGNList(Staging, TX), (QList<quint32>{59392, 60928}));
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 59392, TX, pgn));
    QCOMPARE(pgn.name, QStringLiteral("ISO Acknowledgement"));
    // SPN numbers and positions follow the fields; "Reserved" is managed and unnamed.
    // A field's elements count in any order.
    QCOMPARE(describeSPNs(db.get(), 59392),
             QStringLiteral("1 0 Control 5 8 2 control\n2 1 Reserved 6 16 0 \n3 2 No length 5 8 2 nolength\n"
                            "4 3 Group Function 7 32 2 groupfunction"));
    ObjectDataBase::SPN spn;
    QVERIFY(db->getSPN(Staging, 59392, TX, 4, spn));
    // Reads back the SPN built from the hexadecimal width 0x20 and checks its slot_df.
    QCOMPARE(spn.slot_df, quint16(55));
    // A width without a type of its own is split; the removed groups are named, the old one
    // included.
    QCOMPARE(describeSPNs(db.get(), 60928), QStringLiteral("1 0 Seventeen 6 16 2 seventeen\n2 1 Seventeen part 2 1 1 2 seventeenpart2"));
    // Three remarks in this order: groups without a usable PGN, fields split because their width
    // has no type, and groups removed with their source.
    QCOMPARE(result.errors.size(), 3);
    QVERIFY2(result.errors.at(0).endsWith(QLatin1String("were not imported:\nline 1: no PGN (No number)")),
             qPrintable(result.errors.at(0)));
    QVERIFY2(result.errors.at(1).contains(QLatin1String("line 1: 60928 Seventeen (field 1, 17 bits)")), qPrintable(result.errors.at(1)));
    for (const char *name : {"line 1: 126208 (Empty)", "61184 (Old), which the line held before"})
        QVERIFY2(result.errors.at(2).contains(QLatin1String(name)), qPrintable(result.errors.at(2)));
}

// Each row names one PGN of the shared document below and its expected describeSPNs text. Together
// the rows check that fields stay in their own group when a neighbour is irregular or defined
// twice.
void tst_BoatXMLImporter::fieldsStayInTheirGroup_data()
{
    QTest::addColumn<quint32>("pgn");
    QTest::addColumn<QString>("fields"); // describeSPNs, or "removed"

    // The STRING_LAU field has no BitLength. It still takes position 1, with width 0 in the
    // expected text, and "After" follows it in the same group.
    QTest::newRow("variable-length field in the middle") << 129041u
        << "1 0 Before 5 8 2 before\n2 1 Text 121 0 2 text\n3 2 After 5 8 2 after";
    QTest::newRow("the group after it") << 129044u << "1 0 Own 6 16 2 own";
    QTest::newRow("field without any length or sign at the end") << 129045u
        << "1 0 Lead 5 8 2 lead\n2 1 Data 121 0 2 data";
    QTest::newRow("group without a description") << 129046u << "1 0 Solo 5 8 2 solo";
    QTest::newRow("description before the number") << 129047u << "1 0 Late 5 8 2 late";
    // 126720 is defined twice. Only the second, with field "Good", survives, so the 17-bit "Odd"
    // of the first never reaches the database.
    QTest::newRow("untyped field replaced by a later definition") << 126720u << "1 0 Good 5 8 2 good";
    QTest::newRow("later definition with fewer fields") << 65285u << "1 0 Only 6 16 2 only";
    // Here the split definition is the later one, so its two SPNs replace "Fine". The expected
    // keys end in _ff06, and 65286 is 0xFF06 in hexadecimal.
    QTest::newRow("split field of the last definition") << 65286u << "1 0 Odd 6 16 2 odd_ff06\n2 1 Odd part 2 1 1 2 oddpart2_ff06";
}

// Imports the same document for every row and checks the row's PGN, the full PGN list, and the
// first remark naming the fields without a bit length.
void tst_BoatXMLImporter::fieldsStayInTheirGroup()
{
    QFETCH(quint32, pgn);
    QFETCH(QString, fields);
    // The document has ten PGNInfo elements but only eight distinct numbers, because 126720, 65285
    // and 65286 each appear twice.
    const Run result = import(
        "<PGNDefinitions><PGNs>"
        "<PGNInfo><PGN>129041</PGN><Description>A</Description><Fields>"
        "<Field><Name>Before</Name><BitLength>8</BitLength></Field>"
        "<Field><Name>Text</Name><Signed>false</Signed><FieldType>STRING_LAU</FieldType></Field>"
        "<Field><Name>After</Name><BitLength>8</BitLength></Field></Fields></PGNInfo>"
        "<PGNInfo><PGN>129044</PGN><Description>B</Description><Fields>"
        "<Field><Name>Own</Name><BitLength>16</BitLength></Field></Fields></PGNInfo>"
        "<PGNInfo><PGN>129045</PGN><Description>C</Description><Fields>"
        "<Field><Name>Lead</Name><BitLength>8</BitLength></Field>"
        "<Field><Name>Data</Name><FieldType>BINARY</FieldType></Field></Fields></PGNInfo>"
        "<PGNInfo><PGN>129046</PGN><Fields><Field><Name>Solo</Name><BitLength>8</BitLength></Field></Fields></PGNInfo>"
        "<PGNInfo><Description>E</Description><PGN>129047</PGN><Fields>"
        "<Field><Name>Late</Name><BitLength>8</BitLength></Field></Fields></PGNInfo>"
        "<PGNInfo><PGN>126720</PGN><Description>F</Description><Fields>"
        "<Field><Name>Odd</Name><BitLength>17</BitLength></Field></Fields></PGNInfo>"
        "<PGNInfo><PGN>126720</PGN><Description>F</Description><Fields>"
        "<Field><Name>Good</Name><BitLength>8</BitLength></Field></Fields></PGNInfo>"
        "<PGNInfo><PGN>65285</PGN><Description>G</Description><Fields>"
        "<Field><Name>X</Name><BitLength>8</BitLength></Field><Field><Name>Y</Name><BitLength>8</BitLength></Field>"
        "</Fields></PGNInfo>"
        "<PGNInfo><PGN>65285</PGN><Description>G</Description><Fields>"
        "<Field><Name>Only</Name><BitLength>16</BitLength></Field></Fields></PGNInfo>"
        "<PGNInfo><PGN>65286</PGN><Description>H</Description><Fields>"
        "<Field><Name>Fine</Name><BitLength>8</BitLength></Field></Fields></PGNInfo>"
        "<PGNInfo><PGN>65286</PGN><Description>H</Description><Fields>"
        "<Field><Name>Odd</Name><BitLength>17</BitLength></Field></Fields></PGNInfo>"
        "</PGNs></PGNDefinitions>");
    QVERIFY(result.succeeded);
    // The list comes back in ascending order, with each repeated number listed once.
    QCOMPARE(db->getPGNList(Staging, TX),
             (QList<quint32>{65285, 65286, 126720, 129041, 129044, 129045, 129046, 129047}));
    QCOMPARE(describeSPNs(db.get(), pgn), fields);
    // Fields without a bit length are named.
    QVERIFY2(result.errors.first().startsWith(QLatin1String("2 field(s) of ") + dir.filePath(QStringLiteral("pgns.xml"))
                                              + QLatin1String(" have no bit length"))
                 && result.errors.first().endsWith(QLatin1String(":\nline 1: 129041 Text (field 2)\nline 1: 129045 Data (field 2)")),
             qPrintable(result.errors.first()));
}

// Each row picks one PGN of fixtures/remarks.xml, its expected SPNs, and a piece of remark text
// that some remark must contain. The line numbers in the remarks refer to that fixture file.
void tst_BoatXMLImporter::remarksFixture_data()
{
    // One file with every case in which a definition would be changed or dropped.
    QTest::addColumn<quint32>("pgn");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("remark");
    QTest::newRow("a later definition replaces the earlier")
        << 65280u << "1 0 Manufacturer Code 108 11 2 manufacturercode_ff00\n2 1 Mode 6 16 2 mode"
        << "1 definition(s) of " QZW_TEST_SOURCE_DIR "/fixtures/remarks.xml were replaced by a later definition of "
           "the same PGN:\nline 4: 65280 (Vendor A: Settings), by line 13";
    QTest::newRow("repeating fields")
        << 129540u << "1 0 Sats in View 5 8 2 satsinview\n2 1 PRN 5 8 2 prn\n3 2 Elevation 6 16 2 elevation"
        << "line 22: 129540 (GNSS Sats in View: 2 field(s))";
    QTest::newRow("repeating field set")
        << 126208u << "1 0 Function Code 5 8 2 functioncode\n2 1 Number of Parameters 5 8 2 numberofparameters\n"
                      "3 2 Parameter 5 8 2 parameter\n4 3 Value 6 16 2 value"
        << "line 32: 126208 (Request group function: 2 field(s))";
    // A 34-bit Reserved field is expected as SPN 4 of 32 bits plus SPN 5 "Reserved part 2" of 2
    // bits, in the same group.
    QTest::newRow("width without a type is split, the group kept")
        << 126993u << "1 0 Data transmit offset 6 16 2 datatransmitoffset\n2 1 Sequence Counter 5 8 2 sequencecounter\n"
                      "3 2 Controller State 104 6 2 controllerstate\n4 3 Reserved 7 32 0 \n5 4 Reserved part 2 100 2 0 "
        << "split into several SPNs that cover it:\nline 52: 126993 Reserved (field 4, 34 bits)";
}

// Imports the fixture directly by its path in the source tree, without going through import(), so
// the remark paths match the QZW_TEST_SOURCE_DIR text in the rows.
void tst_BoatXMLImporter::remarksFixture()
{
    QFETCH(quint32, pgn);
    QFETCH(QString, fields);
    QFETCH(QString, remark);
    BoatXMLImporter importer;
    const Run result = run(importer, db.get(), QStringLiteral(QZW_TEST_SOURCE_DIR "/fixtures/remarks.xml"));
    QVERIFY(result.succeeded);
    QCOMPARE(describeSPNs(db.get(), pgn), fields);
    // The row's remark may be inside any of the remark texts, so the test looks through all of
    // them instead of checking a fixed index.
    QVERIFY2(std::any_of(result.errors.cbegin(), result.errors.cend(),
                         [&remark](const QString &text) { return text.contains(remark); }),
             qPrintable(result.errors.join(QLatin1Char('\n'))));
    // Split fields, the replaced definition and the repeating sets: one remark each.
    QCOMPARE(result.errors.size(), 3);
}

// Each row gives the groups placed between a fixed document head and tail, whether the import
// should succeed, the describeSPNs text of PGN 130000, and the exact remark list.
void tst_BoatXMLImporter::typesAndLosses_data()
{
    // The groups start in line 2; "F" stands for the file's path in the remarks.
    QTest::addColumn<QByteArray>("groups");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("spns");    // describeSPNs of PGN 130000
    QTest::addColumn<QStringList>("remarks");
    const QByteArray head = "<PGNInfo><PGN>130000</PGN><Description>T</Description><Fields>\n";
    const QByteArray tail = "</Fields></PGNInfo>\n";

    QTest::newRow("plain unsigned fields, resolution 1")
        << head + "<Field><Name>A</Name><BitLength>8</BitLength><Signed>false</Signed><Resolution>1</Resolution></Field>\n" + tail
        << true << "1 0 A 5 8 2 a" << QStringList();
    QTest::newRow("signed fields keep a signed type")
        << head + "<Field><Name>A</Name><BitLength>16</BitLength><Signed>true</Signed></Field>\n"
                  "<Field><Name>B</Name><BitLength>8</BitLength><Signed>true</Signed></Field>\n" + tail
        << true << "1 0 A 3 16 2 a\n2 1 B 2 8 2 b" << QStringList();
    // 12 bits with Signed true is expected as an unsigned type of width 12, together with a remark
    // naming the field and its width.
    QTest::newRow("signed width without a signed type")
        << head + "<Field><Name>Rate</Name><BitLength>12</BitLength><Signed>true</Signed></Field>\n" + tail
        << true << "1 0 Rate 109 12 2 rate"
        << QStringList{"1 signed field(s) of F have a width without a signed data type and were imported as "
                       "unsigned:\nline 3: 130000 Rate (field 1, 12 bits)"};
    QTest::newRow("floating-point fields are real")
        << head + "<Field><Name>F</Name><BitLength>32</BitLength><Signed>true</Signed><FieldType>FLOAT</FieldType></Field>\n"
                  "<Field><Name>D</Name><BitLength>64</BitLength><FieldType>FLOAT</FieldType></Field>\n" + tail
        << true << "1 0 F 8 32 2 f\n2 1 D 17 64 2 d" << QStringList();
    QTest::newRow("floating-point of another width")
        << head + "<Field><Name>H</Name><BitLength>16</BitLength><FieldType>FLOAT</FieldType></Field>\n" + tail
        << true << "1 0 H 6 16 2 h"
        << QStringList{"1 floating-point field(s) of F have a width of neither 32 nor 64 bits and were imported as "
                       "integers:\nline 3: 130000 H (field 1, 16 bits)"};
    // Only the SPNs' raw layout is kept. The remark counts two fields for each lost kind: Speed
    // and Temp for resolution/offset and unit, Mode and Yes for value texts. Temp is listed with
    // resolution 1 because it gives none.
    QTest::newRow("resolution, unit and value texts")
        << head + "<Field><Name>Speed</Name><BitLength>16</BitLength><Resolution>0.01</Resolution><Unit>m/s</Unit></Field>\n"
                  "<Field><Name>Mode</Name><BitLength>8</BitLength><EnumValues><EnumPair Value='0' Name='Off' /></EnumValues></Field>\n"
                  "<Field><Name>Yes</Name><BitLength>8</BitLength><LookupEnumeration>YES_NO</LookupEnumeration></Field>\n"
                  "<Field><Name>Temp</Name><BitLength>16</BitLength><Offset>-273.15</Offset><Units>K</Units></Field>\n" + tail
        << true << "1 0 Speed 6 16 2 speed\n2 1 Mode 5 8 2 mode\n3 2 Yes 5 8 2 yes\n4 3 Temp 6 16 2 temp"
        << QStringList{"A line keeps raw values only; these were not imported from F: the resolution and offset of 2 "
                       "field(s), the unit of 2 field(s), the value descriptions of 2 field(s).\n"
                       "line 3: 130000 Speed (resolution 0.01, unit m/s)\nline 4: 130000 Mode (value descriptions)\n"
                       "line 5: 130000 Yes (value descriptions)\nline 6: 130000 Temp (resolution 1, offset -273.15, unit K)"};
    // What a group says of itself (its transport, that it is incomplete, wherever that stands)
    // and the value a field must have for the definition.
    QTest::newRow("transport, incompleteness and match values")
        << QByteArray("<PGNInfo><PGN>130000</PGN><Description>T</Description><Type>Fast</Type>\n"
                      "<Fields><Field><Name>Code</Name><BitLength>16</BitLength><Match>1857</Match></Field>\n"
                      "<Field><Name>A</Name><BitLength>8</BitLength></Field></Fields>\n<Complete>false</Complete>"
                      "<Missing><MissingAttribute>Fields</MissingAttribute><MissingAttribute>Interval</MissingAttribute></Missing>"
                      "</PGNInfo>\n")
        << true << "1 0 Code 6 16 2 code\n2 1 A 5 8 2 a"
        << QStringList{"A line keeps raw values only; these were not imported from F: the match values of 1 field(s), "
                       "the transport of 1 group(s), the notes that 1 group(s) are incomplete.\n"
                       "line 2: 130000 T (transport Fast, incomplete: Fields, Interval)\nline 3: 130000 Code (match 1857)"};
    QTest::newRow("repeating set in the newer layout")
        << QByteArray("<PGNInfo><PGN>130000</PGN><Description>T</Description>\n"
                      "<RepeatingFieldSet1Size>2</RepeatingFieldSet1Size><RepeatingFieldSet1StartField>2</RepeatingFieldSet1StartField>\n"
                      "<Fields><Field><Name>N</Name><BitLength>8</BitLength></Field></Fields></PGNInfo>\n")
        << true << "1 0 N 5 8 2 n"
        << QStringList{"1 PGN(s) of F have a set of fields that repeats as often as the message says; each set was "
                       "imported once:\nline 2: 130000 (T: 2 field(s))"};
    // A field without an offset follows the field before it in the file.
    QTest::newRow("fields placed by their bit offset, the gap kept")
        << head + "<Field><Order>2</Order><Name>B</Name><BitLength>8</BitLength><BitOffset>24</BitOffset></Field>\n"
                  "<Field><Order>1</Order><Name>A</Name><BitLength>8</BitLength><BitOffset>0</BitOffset></Field>\n"
                  "<Field><Name>C</Name><BitLength>8</BitLength></Field>\n" + tail
        << true << "2 0 A 5 8 2 a\n3 1 C 5 8 2 c\n4 2 Reserved 5 8 0 \n1 3 B 5 8 2 b" << QStringList();
    // B claims bit 8 inside A's 16 bits (0 to 15), so it is moved to bit 16, directly behind A,
    // and named with both bit numbers.
    QTest::newRow("fields sharing bits")
        << head + "<Field><Name>A</Name><BitLength>16</BitLength><BitOffset>0</BitOffset></Field>\n"
                  "<Field><Name>B</Name><BitLength>8</BitLength><BitOffset>8</BitOffset></Field>\n" + tail
        << true << "1 0 A 6 16 2 a\n2 1 B 5 8 2 b"
        << QStringList{"1 field(s) of F share bits with the field before them and were placed behind it:\n"
                       "line 4: 130000 B (bit 8, behind bit 16)"};
    // Bit length 0 takes no bits: the fields behind keep their offsets, gaps and overlaps as
    // with any other width; the same file with 8 bits is the plain path.
    const QByteArray zeroRemark = "1 field(s) of F have a bit length of 0, or one that is no number, and were taken as "
                                  "texts of variable length; the fields behind them were placed by their BitOffset:\n";
    // Z takes no bits at bit 8, and B asks for bit 16. The 8 bits from 8 to 16 become Reserved SPN
    // 4 ahead of B at position 3.
    QTest::newRow("bit length 0, a gap behind it")
        << head + "<Field><Name>A</Name><BitLength>8</BitLength><BitOffset>0</BitOffset></Field>\n"
                  "<Field><Name>Z</Name><BitLength>0</BitLength><BitOffset>8</BitOffset></Field>\n"
                  "<Field><Name>B</Name><BitLength>8</BitLength><BitOffset>16</BitOffset></Field>\n" + tail
        << true << "1 0 A 5 8 2 a\n2 1 Z 121 0 2 z\n4 2 Reserved 5 8 0 \n3 3 B 5 8 2 b"
        << QStringList{zeroRemark + "line 4: 130000 Z (field 2, bit length \"0\")"};
    // B asks for bit 4 inside A (0 to 8) and is moved behind A to bit 8, where it ends at 16. Z's
    // offset 8 then falls inside B, so Z is moved behind bit 16 and ends up last.
    QTest::newRow("bit length 0, an overlap behind it")
        << head + "<Field><Name>A</Name><BitLength>8</BitLength><BitOffset>0</BitOffset></Field>\n"
                  "<Field><Name>Z</Name><BitLength>0</BitLength><BitOffset>8</BitOffset></Field>\n"
                  "<Field><Name>B</Name><BitLength>8</BitLength><BitOffset>4</BitOffset></Field>\n" + tail
        << true << "1 0 A 5 8 2 a\n3 1 B 5 8 2 b\n2 2 Z 121 0 2 z"
        << QStringList{zeroRemark + "line 4: 130000 Z (field 2, bit length \"0\")",
                       "2 field(s) of F share bits with the field before them and were placed behind it:\n"
                       "line 5: 130000 B (bit 4, behind bit 8)\nline 4: 130000 Z (bit 8, behind bit 16)"};
    // "n/a" is treated like 0: Z takes no bits at 0, B is placed at its offset 8, and the bits
    // from 0 to 8 become Reserved.
    QTest::newRow("a bit length that is no number")
        << head + "<Field><Name>Z</Name><BitLength>n/a</BitLength><BitOffset>0</BitOffset></Field>\n"
                  "<Field><Name>B</Name><BitLength>8</BitLength><BitOffset>8</BitOffset></Field>\n" + tail
        << true << "1 0 Z 121 0 2 z\n3 1 Reserved 5 8 0 \n2 2 B 5 8 2 b"
        << QStringList{zeroRemark + "line 3: 130000 Z (field 1, bit length \"n/a\")"};
    // Same offsets as the zero-length rows but with Z at 8 bits. A and Z fill bits 0 to 16, and
    // bits 16 to 24 are the Reserved gap before B.
    QTest::newRow("bit length 8 in its place")
        << head + "<Field><Name>A</Name><BitLength>8</BitLength><BitOffset>0</BitOffset></Field>\n"
                  "<Field><Name>Z</Name><BitLength>8</BitLength><BitOffset>8</BitOffset></Field>\n"
                  "<Field><Name>B</Name><BitLength>8</BitLength><BitOffset>24</BitOffset></Field>\n" + tail
        << true << "1 0 A 5 8 2 a\n2 1 Z 5 8 2 z\n4 2 Reserved 5 8 0 \n3 3 B 5 8 2 b" << QStringList();
    // Without a bit length the end is known only when sent: the fields behind follow it.
    QTest::newRow("no bit length, the fields behind follow")
        << head + "<Field><Name>A</Name><BitLength>8</BitLength><BitOffset>0</BitOffset></Field>\n"
                  "<Field><Name>V</Name><BitOffset>8</BitOffset></Field>\n"
                  "<Field><Name>B</Name><BitLength>8</BitLength><BitOffset>24</BitOffset></Field>\n" + tail
        << true << "1 0 A 5 8 2 a\n2 1 V 121 0 2 v\n3 2 B 5 8 2 b"
        << QStringList{"1 field(s) of F have no bit length and were taken as texts of variable length:\n"
                       "line 4: 130000 V (field 2)"};
    QTest::newRow("text of fixed length")
        << head + "<Field><Name>Callsign</Name><BitLength>56</BitLength><FieldType>STRING_FIX</FieldType></Field>\n" + tail
        << true << "1 0 Callsign 10 56 2 callsign" << QStringList();
    QTest::newRow("field that holds no number")
        << head + "<Field><Name>Bits</Name><BitLength>8</BitLength><FieldType>BINARY</FieldType></Field>\n" + tail
        << true << "1 0 Bits 5 8 2 bits"
        << QStringList{"1 field(s) of F hold no number and were imported as unsigned integers of their width:\n"
                       "line 3: 130000 Bits (field 1, BINARY, 8 bits)"};
    // Both the second BitLength and the second Name are dropped, so the field keeps name A and 8
    // bits. The remark lists both under A.
    QTest::newRow("an element of a field given twice keeps the first")
        << head + "<Field><Name>A</Name><BitLength>8</BitLength><BitLength>16</BitLength><Name>B</Name></Field>\n"
                  "<Field><Name>C</Name><BitLength>8</BitLength></Field>\n" + tail
        << true << "1 0 A 5 8 2 a\n2 1 C 5 8 2 c"
        << QStringList{"2 element(s) of F are given again in their parameter group or field; the first of each was "
                       "taken, these were not:\nline 3: 130000 A, BitLength \"16\" (first \"8\")\n"
                       "line 3: 130000 A, Name \"B\" (first \"A\")"};
    QTest::newRow("a group's number and description given twice keep the first")
        << QByteArray("<PGNInfo><PGN>130000</PGN><Description>T</Description>\n<PGN>130001</PGN><Description>U</Description>\n"
                      "<Fields><Field><Name>N</Name><BitLength>8</BitLength></Field></Fields></PGNInfo>\n")
        << true << "1 0 N 5 8 2 n"
        << QStringList{"2 element(s) of F are given again in their parameter group or field; the first of each was "
                       "taken, these were not:\nline 3: PGN \"130001\" (first \"130000\")\n"
                       "line 3: Description \"U\" (first \"T\")"};
    QTest::newRow("a field outside any group")
        << head + "<Field><Name>A</Name><BitLength>8</BitLength></Field>\n" + tail
               + "<Field><Name>Stray</Name><BitLength>8</BitLength></Field>\n"
        << true << "1 0 A 5 8 2 a"
        << QStringList{"1 field(s) of F stand outside any parameter group and were not imported:\nline 5"};
    QTest::newRow("a PGN that is no number")
        << head + "<Field><Name>A</Name><BitLength>8</BitLength></Field>\n" + tail
               + "<PGNInfo><PGN>abc</PGN><Description>Bad</Description><Fields>\n"
                 "<Field><Name>B</Name><BitLength>8</BitLength></Field></Fields></PGNInfo>\n"
        << true << "1 0 A 5 8 2 a"
        << QStringList{"1 parameter group(s) of F have no PGN number that can be used and were not imported:\n"
                       "line 5: \"abc\" (Bad)"};
    // The only group has an unusable PGN. The import fails with two remarks and leaves no PGN
    // behind.
    QTest::newRow("no group with a number")
        << QByteArray("<PGNInfo><PGN>abc</PGN><Description>Bad</Description></PGNInfo>\n") << false << QString()
        << QStringList{"1 parameter group(s) of F have no PGN number that can be used and were not imported:\n"
                       "line 2: \"abc\" (Bad)",
                       "The file F holds no parameter group with a PGN number; nothing was imported."};
    // An empty PGNs element gives only the remark that the file holds no group with a number.
    QTest::newRow("an empty list") << QByteArray() << false << QString()
        << QStringList{"The file F holds no parameter group with a PGN number; nothing was imported."};
}

// Wraps each row's groups in PGNDefinitions/PGNs, imports them, and compares success, the SPNs of
// 130000, the PGN list and the remarks, with the temporary path shown as F.
void tst_BoatXMLImporter::typesAndLosses()
{
    QFETCH(QByteArray, groups);
    QFETCH(bool, succeeded);
    QFETCH(QString, spns);
    QFETCH(QStringList, remarks);
    Run result = import("<PGNDefinitions><PGNs>\n" + groups + "</PGNs></PGNDefinitions>\n");
    QCOMPARE(result.succeeded, succeeded);
    // On failure no SPNs of 130000 exist, so the expected text for those rows is empty.
    QCOMPARE(describeSPNs(db.get(), 130000), spns);
    if (succeeded)
        QCOMPARE(db->getPGNList(Staging, TX), QList<quint32>{130000});
    // Replaces the temporary path in every remark with F, so the rows can spell out the exact
    // messages.
    result.errors.replaceInStrings(dir.filePath(QStringLiteral("pgns.xml")), QStringLiteral("F"));
    QCOMPARE(result.errors, remarks);
    if (!succeeded)
        QVERIFY(db->getPGNList(Staging, TX).isEmpty());
}

// Each row builds one group for PGN 130000 and gives the expected priority, cycle time and
// remarks. The comparison in priorityAndInterval() reads pgn.cycletime_ms for the cycle time.
void tst_BoatXMLImporter::priorityAndInterval_data()
{
    // The group starts in line 2; "F" stands for the file's path in the remarks.
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("cycleTime");
    QTest::addColumn<QStringList>("remarks");
    const auto group = [](const char *before, const char *between = "", const char *behind = "") {
        return QByteArray("<PGNInfo><PGN>130000</PGN><Description>T</Description>") + before
               + "\n<Fields><Field><Name>A</Name><BitLength>8</BitLength></Field>" + between
               + "\n<Field><Name>B</Name><BitLength>8</BitLength></Field></Fields>" + behind + "</PGNInfo>\n";
    };

    // Kept as given, wherever they stand.
    QTest::newRow("before the fields")
        << group("<Priority>2</Priority><TransmissionInterval>100</TransmissionInterval>") << 2 << 100 << QStringList();
    QTest::newRow("between and behind the fields")
        << group("", "<TransmissionInterval>1000</TransmissionInterval>", "<Priority>3</Priority>") << 3 << 1000
        << QStringList();
    QTest::newRow("the largest values")
        << group("<Priority>7</Priority><TransmissionInterval>65535</TransmissionInterval>") << 7 << 65535
        << QStringList();
    QTest::newRow("priority 0 and no interval")
        << group("<Priority>0</Priority><TransmissionInterval>0</TransmissionInterval>") << 0 << 0 << QStringList();
    // TransmissionIrregular gives no cycle time, so 0 is expected.
    QTest::newRow("sent irregularly") << group("<Priority>6</Priority><TransmissionIrregular>true</TransmissionIrregular>")
                                      << 6 << 0 << QStringList();
    QTest::newRow("neither given") << group("") << 0 << 0 << QStringList();

    // Not taken as given, and named.
    const QString refused = "1 priority(ies) of F are no number from 0 to 7 and were not imported; the groups "
                            "concerned have priority 0, as a group without one:\n";
    // 9 does not fit in 0 to 7, so the priority falls back to 0 while the valid interval 100 is
    // still taken.
    QTest::newRow("priority above 3 bits")
        << group("<Priority>9</Priority><TransmissionInterval>100</TransmissionInterval>") << 0 << 100
        << QStringList{refused + "line 2: 130000 (T): \"9\""};
    QTest::newRow("priority that is no number") << group("", "", "\n<Priority>high</Priority>") << 0 << 0
                                                << QStringList{refused + "line 5: 130000 (T): \"high\""};
    // "1 s" is not a whole number, so the cycle time stays 0 while priority 2 is kept.
    QTest::newRow("interval that is no number")
        << group("<Priority>2</Priority><TransmissionInterval>1 s</TransmissionInterval>") << 2 << 0
        << QStringList{"1 transmission interval(s) of F are no whole number of milliseconds and were not imported; "
                       "the groups concerned have no cycle time:\nline 2: 130000 (T): \"1 s\""};
    // 100000 ms is over 65535, so it is clamped to 65535 and named; with no Priority given, the
    // priority is 0.
    QTest::newRow("interval longer than 65535 ms")
        << group("<TransmissionInterval>100000</TransmissionInterval>") << 0 << 65535
        << QStringList{"1 transmission interval(s) of F are longer than 65535 ms, the longest a line holds, and were "
                       "imported as 65535 ms:\nline 2: 130000 (T): \"100000\""};
    QTest::newRow("given twice")
        << group("<Priority>2</Priority>", "", "<Priority>5</Priority>") << 2 << 0
        << QStringList{"1 element(s) of F are given again in their parameter group or field; the first of each was "
                       "taken, these were not:\nline 4: Priority \"5\" (first \"2\")"};
    // A definition replaced by a later one has no say in the group.
    QTest::newRow("refused in a replaced definition")
        << QByteArray("<PGNInfo><PGN>130000</PGN><Description>T</Description><Priority>9</Priority></PGNInfo>\n")
               + group("<Priority>2</Priority>")
        << 2 << 0
        << QStringList{"1 definition(s) of F were replaced by a later definition of the same PGN:\n"
                       "line 2: 130000 (T), by line 3"};
}

// A group keeps its priority and transmission interval as its priority and cycle time.
void tst_BoatXMLImporter::priorityAndInterval()
{
    // Every row is expected to import, so success is asserted rather than fetched from the row.
    QFETCH(QByteArray, group);
    QFETCH(int, priority);
    QFETCH(int, cycleTime);
    QFETCH(QStringList, remarks);
    Run result = import("<PGNDefinitions><PGNs>\n" + group + "</PGNs></PGNDefinitions>\n");
    QVERIFY(result.succeeded);
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 130000, TX, pgn));
    QCOMPARE(pgn.name, QStringLiteral("T"));
    QCOMPARE(int(pgn.priority), priority);
    QCOMPARE(int(pgn.cycletime_ms), cycleTime);
    // The fields are the same in every row, so the two SPNs must not depend on where Priority or
    // TransmissionInterval appear.
    QCOMPARE(describeSPNs(db.get(), 130000), QStringLiteral("1 0 A 5 8 2 a\n2 1 B 5 8 2 b"));
    result.errors.replaceInStrings(dir.filePath(QStringLiteral("pgns.xml")), QStringLiteral("F"));
    QCOMPARE(result.errors, remarks);
}

// Expected priority and cycle time for each PGN of fixtures/timing.xml.
void tst_BoatXMLImporter::timingFixture_data()
{
    QTest::addColumn<quint32>("pgn");
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("cycleTime");
    QTest::newRow("sent irregularly") << 59392u << 6 << 0;
    QTest::newRow("before the fields") << 126992u << 3 << 1000;
    QTest::newRow("behind the fields") << 127250u << 2 << 100;
    QTest::newRow("neither given") << 65280u << 0 << 0;
}

// A list in the public layout: every value is kept, nothing is named.
void tst_BoatXMLImporter::timingFixture()
{
    QFETCH(quint32, pgn);
    QFETCH(int, priority);
    QFETCH(int, cycleTime);
    BoatXMLImporter importer;
    // The fixture is expected to produce no remark at all, so every value in it must be a valid
    // priority or interval.
    const Run result = run(importer, db.get(), QStringLiteral(QZW_TEST_SOURCE_DIR "/fixtures/timing.xml"));
    QVERIFY(result.succeeded);
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join(QLatin1Char('\n'))));
    // Four PGNs in ascending order; each row then checks one of them.
    QCOMPARE(db->getPGNList(Staging, TX), (QList<quint32>{59392, 65280, 126992, 127250}));
    ObjectDataBase::PGN record;
    QVERIFY(db->getPGN(Staging, pgn, TX, record));
    QCOMPARE(int(record.priority), priority);
    QCOMPARE(int(record.cycletime_ms), cycleTime);
}

// A group of the file replaces the line's own of that number whole, and says so.
void tst_BoatXMLImporter::definitionReplacesTheLinesOwn()
{
    // Adds PGN 130000 with SPN 7 before the import, so the test can show the file's definition
    // replaces it rather than merging with it.
    ObjectDataBase::PGN old;
    old.name = QStringLiteral("Old");
    old.direction = TX;
    QVERIFY(db->addPGN(Staging, 130000, old));
    ObjectDataBase::SPN field;
    field.name = QStringLiteral("Old field");
    field.datatype = 5;
    QVERIFY(db->addSPN(Staging, 130000, TX, 7, field));
    Run result = import("<PGNDefinitions><PGNs>\n<PGNInfo><PGN>130000</PGN><Description>New</Description><Fields>\n"
                        "<Field><Name>A</Name><BitLength>8</BitLength></Field></Fields></PGNInfo></PGNs></PGNDefinitions>\n");
    QVERIFY(result.succeeded);
    // Only the imported field A is left as SPN 1; the old SPN 7 is gone.
    QCOMPARE(describeSPNs(db.get(), 130000), QStringLiteral("1 0 A 5 8 2 a"));
    result.errors.replaceInStrings(dir.filePath(QStringLiteral("pgns.xml")), QStringLiteral("F"));
    QCOMPARE(result.errors, QStringList{"1 definition(s) of F were replaced by a later definition of the same PGN:\n"
                                        "130000 (Old), which the line held before, by line 2"});
}

void tst_BoatXMLImporter::brokenDocumentsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("not closed")
        << QByteArray("<PGNs><PGNInfo><PGN>59392</PGN><Description>A</Description>"
                      "<Field><Name>B</Name><BitLength>8</BitLength></Field>\n<PGNInfo>");
    QTest::newRow("bit offset beyond 16 bits")
        << QByteArray("<PGNs><PGNInfo><PGN>59392</PGN><Description>A</Description>\n"
                      "<Field><Name>B</Name><BitLength>8</BitLength><BitOffset>70000</BitOffset></Field></PGNInfo></PGNs>");
    QTest::newRow("priority holding an element")
        << QByteArray("<PGNs><PGNInfo><PGN>59392</PGN><Description>A</Description>\n"
                      "<Priority><Value>2</Value></Priority></PGNInfo></PGNs>");
    QTest::newRow("document type with entities")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE PGNs [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
                      "<PGNs><PGNInfo><PGN>59392</PGN><Description>&b;</Description></PGNInfo></PGNs>");
}

// A refused document must still report progress 100, give exactly one error, and leave Staging
// without any TX PGN.
void tst_BoatXMLImporter::brokenDocumentsChangeNothing()
{
    QFETCH(QByteArray, xml);
    const Run result = import(xml);
    QVERIFY(!result.succeeded);
    QCOMPARE(result.lastProgress, 100);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.at(0).contains(QLatin1String("pgns.xml is no readable NMEA 2000 PGN list (line 2")), qPrintable(result.errors.at(0)));
    QVERIFY(db->getPGNList(Staging, TX).isEmpty());
}

// Imports the real PGN list from the corpus and checks that the import succeeded. It also checks
// the types, the kinds of remarks, and that each PGN's timing matches its last definition in the
// file.
void tst_BoatXMLImporter::corpus()
{
    const QString path = qzwCorpusPath("/nmea2000/pgns.xml");
    // QSKIP ends the test as skipped, not failed, when the corpus file is missing.
    if (!QFile::exists(path))
        QSKIP("no NMEA 2000 PGN list in the corpus");
    BoatXMLImporter importer;
    const Run result = run(importer, db.get(), path);
    QVERIFY(result.succeeded);
    const QList<quint32> pgns = db->getPGNList(Staging, TX);
    QVERIFY(!pgns.isEmpty());
    // Every imported PGN must have at least one SPN, and every SPN must have a nonzero datatype.
    for (const quint32 pgn : pgns) {
        const QList<quint32> spns = db->getSPNList(Staging, pgn, TX);
        QVERIFY(!spns.isEmpty());
        for (const quint32 n : spns) {
            ObjectDataBase::SPN spn;
            QVERIFY(db->getSPN(Staging, pgn, TX, n, spn));
            QVERIFY2(spn.datatype != 0, qPrintable(QStringLiteral("PGN %1 SPN %2").arg(pgn).arg(n)));
        }
    }
    // Signedness and floating point survive; what a line cannot keep is named.
    ObjectDataBase::SPN spn;
    // Datatype 3 is what the signed 16-bit row of typesAndLosses expects, so this field keeps its
    // sign.
    QVERIFY(db->getSPN(Staging, 127250, TX, 3, spn)); // Deviation
    QCOMPARE(spn.datatype, quint16(3));
    // Datatype 8 is what the 32-bit FLOAT row of typesAndLosses expects.
    QVERIFY(db->getSPN(Staging, 129045, TX, 4, spn)); // Rotation in X
    QCOMPARE(spn.datatype, quint16(8));
    QVERIFY(!spn.desc.isEmpty());
    // One remark must cover the lost resolution/offset, match values, transport and incomplete
    // notes together, since they share the remark that starts "A line keeps raw values only".
    QVERIFY2(std::any_of(result.errors.cbegin(), result.errors.cend(), [](const QString &text) {
                 return text.startsWith(QLatin1String("A line keeps raw values only"))
                        && text.contains(QLatin1String("the resolution and offset of"))
                        && text.contains(QLatin1String("the match values of")) && text.contains(QLatin1String("the transport of"))
                        && text.contains(QLatin1String("group(s) are incomplete"));
             }),
             qPrintable(result.errors.join(QLatin1Char('\n'))));
    // A real list gives no element twice, no field outside a group, and priorities and
    // intervals that a line holds.
    for (const QString &text : result.errors) {
        // These four kinds of remark only appear for duplicates, stray fields, or priorities and
        // intervals outside what a line holds, none of which the corpus list may contain.
        QVERIFY2(!text.contains(QLatin1String("are given again in their")) && !text.contains(QLatin1String("outside any parameter group"))
                     && !text.contains(QLatin1String("priority(ies) of")) && !text.contains(QLatin1String("transmission interval(s) of")),
                 qPrintable(text));
    }

    // Each PGN has the priority and interval of its last definition, wherever they stand in it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads the same file again with QXmlStreamReader to build an independent table of each PGN's
    // priority and interval.
    QXmlStreamReader xml(&file);
    QHash<quint32, std::pair<int, int>> given;
    // Stack of open element names, used to tell a PGN, Priority or TransmissionInterval that is a
    // direct child of PGNInfo from one nested deeper.
    QStringList open;
    quint32 number = 0;
    std::pair<int, int> timing;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            // readElementText consumes the element up to and including its end tag, so it is never
            // pushed onto open, and continue skips the EndElement pop.
            if (!open.isEmpty() && open.last() == QLatin1String("PGNInfo")
                && (name == QLatin1String("PGN") || name == QLatin1String("Priority") || name == QLatin1String("TransmissionInterval"))) {
                // toInt gives 0 for text that is not a number, which matches the 0 expected for a
                // missing value.
                const int value = xml.readElementText().toInt();
                if (name == QLatin1String("PGN"))
                    number = quint32(value);
                else if (name == QLatin1String("Priority"))
                    timing.first = value;
                else
                    timing.second = value;
                continue;
            }
            // Each PGNInfo starts with priority and interval 0, so a definition that gives neither
            // compares as 0/0.
            if (name == QLatin1String("PGNInfo"))
                timing = {0, 0};
            open << name;
        } else if (token == QXmlStreamReader::EndElement) {
            // The table is written when PGNInfo closes, so a later definition of the same number
            // overwrites an earlier one. Priority and interval standing after the Fields still
            // count.
            if (open.takeLast() == QLatin1String("PGNInfo"))
                given.insert(number, timing);
        }
    }
    // A reader error would leave the table incomplete, so the comparison only runs on a fully read
    // file.
    QVERIFY(!xml.hasError());
    for (const quint32 pgn : pgns) {
        ObjectDataBase::PGN record;
        QVERIFY(db->getPGN(Staging, pgn, TX, record));
        QVERIFY(given.contains(pgn));
        // The stored priority and cycle time must equal the values of the PGN's last definition in
        // the file.
        QCOMPARE(std::make_pair(int(record.priority), int(record.cycletime_ms)), given.value(pgn));
    }
}

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication, and the moc include provides the
// meta-object code the Q_OBJECT test class needs.
QTEST_GUILESS_MAIN(tst_BoatXMLImporter)
#include "tst_boatxmlimporter.moc"
