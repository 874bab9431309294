/*
 * Runs the DBC importers against small DBC texts, a fixture file and an optional corpus. The J1939
 * importer writes parameter groups (PGNs) with SPNs, the raw CAN importer writes CAN-IDs with data
 * elements, and the reader under both is also run on its own. Each test writes its text to a
 * temporary in.dbc and imports it into a fresh ObjectDataBase through runImporter. It then reads
 * the entries back with the database getters and compares the remarks the importer emitted. The
 * data-driven tables list, for each case, the messages, the entry to inspect, its elements as
 * describeSPNs renders them, the cycle time and the remarks in order. For vehicle files of the
 * corpus, every frame is also checked against what canmatrix reads, when a python3 with canmatrix
 * is found.
 */
#include "database/objectdatabase.h"
#include "corpuspath.h"
#include "exchange/basedbcimporter.h"
#include "exchange/dbcimporter.h"
#include "exchange/rawcandbcimporter.h"

#include "dbckit/dbcwriter.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Direction arguments for the database getters; most checks read the transmit side, and
// directionFromSender also reads the receive side.
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;
constexpr quint8 Staging = ObjectDataBase::StagingLine;

struct Run
{
    bool succeeded = false;
    QStringList errors;
    // Stays -1 until the importer emits progress, so a check for 100 also proves that progress was
    // reported at all.
    int lastProgress = -1;
};

// Sets line, database and file, then records every importError text and the last progress value
// while the import runs. If start refuses, the Run comes back with succeeded false and whatever
// remarks start emitted. The same template serves DBCImporter, RawCanDBCImporter, BASEDBCImporter
// and a BaseDataImporter reference.
template<class Importer>
Run runImporter(Importer &importer, ObjectDataBase *db, const QString &path, quint8 line = Staging)
{
    Run run;
    importer.setLine(line);
    importer.setDataBase(db);
    importer.setFile(path);
    // qOverload selects the importError signal that takes one QString; run.errors keeps the order
    // of emission, which checkRemarks depends on.
    QObject::connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError),
                     [&run](const QString &text) { run.errors << text; });
    QObject::connect(&importer, &BaseDataImporter::progress,
                     [&run](uchar value) { run.lastProgress = value; });
    if (!importer.start())
        return run;
    // Waits for the import to end, so lastImportSucceeded and the collected remarks are final when
    // they are read.
    importer.wait();
    run.succeeded = importer.lastImportSucceeded();
    return run;
}

// One row per element: "number pos name type bitsize impl varname".
QString describeSPNs(ObjectDataBase *db, quint8 line, quint32 pgn, bool rawCan = false)
{
    QStringList out;
    // Raw CAN lines hold data elements and J1939 lines hold SPNs; both fill the same SPN struct,
    // so one format serves both kinds of line.
    const QList<quint32> numbers = rawCan ? db->getDataElementList(line, pgn, TX)
                                          : db->getSPNList(line, pgn, TX);
    // On J1939 lines pos is the place of the element (0, 1, 2, ...); on raw CAN lines it is a bit
    // position.
    for (const quint32 n : numbers) {
        ObjectDataBase::SPN s;
        if (rawCan)
            db->getDataElement(line, pgn, TX, n, s);
        else
            db->getSPN(line, pgn, TX, n, s);
        // The number is written in hex, so SPN 190 shows as be and the first gap number as 7e100;
        // an empty varname leaves a trailing blank, as in "Dummy 5 0 0 ".
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(QString::number(n, 16)).arg(s.pos).arg(s.name).arg(s.datatype)
                   .arg(s.bitsize).arg(s.implementation).arg(s.varname);
    }
    return out.join(QLatin1Char('\n'));
}

const QByteArray head = "VERSION \"\"\n\nNS_ :\n\tCM_\n\nBS_:\n\nBU_: ECU\n\n";

} // namespace

// Each test function gets a fresh database from init and loses it in cleanup. The temporary
// directory lives for the whole run, and every write call reuses in.dbc in it.
class tst_DbcImporter : public QObject
{
    Q_OBJECT

private:
    // Replaces any earlier file of that name and returns an empty path if the file cannot be
    // opened. The QFile closes as the function returns, so the text is on disk before the importer
    // opens the file.
    QString write(const QByteArray &text, const QString &name = QStringLiteral("in.dbc"))
    {
        const QString path = dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(text);
        return path;
    }
    void freshDatabase()
    {
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(0, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    }
    Run importJ1939(const QByteArray &text)
    {
        DBCImporter importer;
        return runImporter(importer, db.get(), write(text));
    }
    Run importRaw(const QByteArray &text)
    {
        RawCanDBCImporter importer;
        return runImporter(importer, db.get(), write(text));
    }
    // Returns the python3 command that can import canmatrix.formats, or an empty string if none
    // can.
    static QString canmatrixPython();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectDataBase> db;

private Q_SLOTS:
    void initTestCase();
    // Tests that import more than once into clean state call freshDatabase themselves.
    void init() { freshDatabase(); }
    void cleanup() { db.reset(); }

    void abbreviations_data();
    void abbreviations();
    void reader();
    void j1939Messages();
    void j1939Signals();
    void j1939Attributes();
    void j1939Comments();
    void j1939BigEndianAndGaps();
    void j1939SharedBitsNamed();
    void j1939ManySignalsKeepOrder();
    void j1939RoundTripFromWrittenFile();
    void rawCan();
    void j1939Cases_data();
    void j1939Cases();
    void rawCanCases_data();
    void rawCanCases();
    void remarksFixture_data();
    void remarksFixture();
    void directionFromSender_data();
    void directionFromSender();
    void rawCanIdentifiers_data();
    void rawCanIdentifiers();
    void unreadableFilesFail();
    void failedWriteKeepsNothing();
    void corpus_data();
    void corpus();
};

void tst_DbcImporter::initTestCase()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// The rows trace makeAbbreviation: capitals and digits are kept lower-cased and everything else is
// dropped. A result that would start with a digit or be empty gets a leading v. For example,
// "EngineSpeed_2" keeps E, S and 2 to give es2, while "2ndGear" keeps 2 and G and starts with a
// digit, giving v2g.
void tst_DbcImporter::abbreviations_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbreviation");
    QTest::newRow("capitals") << "EngineTemp" << "et";
    QTest::newRow("underscore and digit") << "EngineSpeed_2" << "es2";
    QTest::newRow("blank dropped") << "ECU Instance" << "ecui";
    QTest::newRow("leading digit") << "2ndGear" << "v2g";
    QTest::newRow("nothing left") << "speed" << "v";
    QTest::newRow("signs dropped") << "A-B.C (D)" << "abcd";
    QTest::newRow("multiplexer indicator") << "Sig m1" << "s1";
}

void tst_DbcImporter::abbreviations()
{
    QFETCH(QString, name);
    QFETCH(QString, abbreviation);
    QCOMPARE(BaseDataImporter::makeAbbreviation(name), abbreviation);
}

// Runs the shared reader alone, to check what it parses before anything is written to a line.
void tst_DbcImporter::reader()
{
    // Signal b comes before a in the file but starts at bit 8; the last BA_ gives the cycle time
    // in hex.
    const QString path = write(head + "BO_ 100 Hundred: 8 Vector__XXX\n SG_ b : 8|16@1- (1,0) [0|0] \"V\" ECU\n SG_ a : 0|8@1+ (0.5,2) [1|9] \"\" Vector__XXX\n"
                                      "BO_ 1000 Thousand: 8 Vector__XXX\n SG_ c : 0|16@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
                                      "BO_ 2566834688 Ext: 8 Vector__XXX\n\nBA_ \"GenMsgCycleTime\" BO_ 1000 0x64;\n");
    BASEDBCImporter reader;
    const Run run = runImporter(reader, db.get(), path);
    // The import succeeds although values are dropped. Signal a's factor, offset and range count
    // once each, and b's unit "V" counts once while a's empty unit does not. Vector__XXX is no
    // node, so only b's receiver ECU is named.
    QVERIFY(run.succeeded);
    // What a line has no place for is counted, and each signal named with its line.
    QCOMPARE(run.errors, (QStringList{QStringLiteral("A line keeps raw values only; these were not imported from %1: "
                                                     "the factor and offset of 1 signal(s), the minimum and maximum "
                                                     "of 1 signal(s), the unit of 1 signal(s).\n"
                                                     "line 11: b (Hundred)\nline 12: a (Hundred)").arg(path),
                                      QStringLiteral("A line has no nodes; these were not imported from %1: the "
                                                     "receivers of 1 signal(s).\nline 11: b (Hundred) (received by ECU)").arg(path)}));
    QCOMPARE(run.lastProgress, 100);
    // CAN-IDs come sorted ascending and as the file writes them, with bit 31 of 2566834688 still
    // set.
    QCOMPARE(reader.getCANIDs(), (QList<quint32>{100, 1000, 2566834688u}));
    // Signals come sorted by start bit rather than by file order: a at bit 0 before b at bit 8.
    const QList<BASEDBCImporter::DBCSignal> s = reader.getSignals(100);
    QCOMPARE(s.size(), 2);
    QCOMPARE(s[0].name, QStringLiteral("a"));
    QCOMPARE(s[0].startBit, 0u);
    // Type codes as the reader assigns them: 5 for unsigned 8 bits, 6 for unsigned 16 and 3 for
    // signed 16.
    QCOMPARE(s[0].dataType, 5);
    QCOMPARE(s[0].factor, 0.5);
    QCOMPARE(s[0].offset, 2.0);
    QCOMPARE(s[0].maximum, 9.0);
    // The unit keeps its quotes, so an empty unit is the two-character text "".
    QCOMPARE(s[0].unit, QStringLiteral("\"\""));
    QCOMPARE(s[1].name, QStringLiteral("b"));
    QCOMPARE(s[1].startBit, 8u);
    QCOMPARE(s[1].dataType, 3); // "-": signed 16 bits; "+" gives 6 as for c
    QCOMPARE(reader.getSignals(1000).at(0).dataType, 6);
    // 0x64 is read as hex, which gives 100 ms; a message without the attribute gives 0.
    QCOMPARE(reader.getCycleTime(1000), 100u);
    QCOMPARE(reader.getCycleTime(100), 0u);
    QCOMPARE(reader.getMessageName(2566834688u), QStringLiteral("Ext"));
    // Unknown identifiers give a null name and an empty signal list, with no failure.
    QVERIFY(reader.getMessageName(5).isNull());
    QVERIFY(reader.getSignals(5).isEmpty());
    // The multiplexer indicator before the colon does not shift the start bit, which is read after
    // the colon.
    QCOMPARE(BASEDBCImporter::startBitOfLine(QStringLiteral(" SG_ x m1 : 12|4@1+ (1,0) [0|0] \"\" ECU")), quint16(12));
}

void tst_DbcImporter::j1939Messages()
{
    // Traces: 2566834688 is 0x98FECA00, priority 6 and PGN 0xFECA. 2364539904 is 0x8CF00400,
    // priority 3 and PGN 0xF004. 2566834689 differs only in its low byte, so it is a second sender
    // of 0xFECA. 2365587456 is 0x8D000000, whose bits from 8 on masked to 18 bits give PGN
    // 0x10000.
    const Run run = importJ1939(head
        + "BO_ 2566834688 DM_Lamp: 8 Vector__XXX\n SG_ Alpha : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
          "BO_ 2364539904 EEC1: 8 Vector__XXX\n SG_ Beta : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
          "BO_ 2566834689 SameGroup: 8 Vector__XXX\n SG_ c : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
          "BO_ 100 NoGroup: 8 Vector__XXX\n SG_ d : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
          "BO_ 2365587456 Empty: 8 Vector__XXX\n\n"
          "BA_ \"GenMsgCycleTime\" BO_ 2566834688 100;\n");
    QVERIFY(run.succeeded);
    QCOMPARE(run.lastProgress, 100);
    // The standard identifier 100 carries PGN 0 in the bits from 8 on (a PDU1 group).
    QCOMPARE(db->getPGNList(Staging, TX), (QList<quint32>{0x0, 0xF004, 0xFECA, 0x10000}));
    ObjectDataBase::PGN empty;
    // A message without signals still gets its group, with a mapping count of 0.
    QVERIFY(db->getPGN(Staging, 0x10000, TX, empty));
    QCOMPARE(empty.mappingcount, quint16(0));
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 0xFECA, TX, pgn));
    QCOMPARE(pgn.name, QStringLiteral("DM_Lamp"));
    // The priority is taken from bits 26 to 28: 0x18FECA00 >> 26 gives 6.
    QCOMPARE(pgn.priority, quint8(6));
    QCOMPARE(pgn.cycletime_ms, quint16(100));
    QCOMPARE(pgn.mappingcount, quint16(1));
    // Alpha is SPN 0 at place 0 with type 5, bit size 0 (none given), implementation 2 and the
    // abbreviation a as variable name.
    QCOMPARE(describeSPNs(db.get(), Staging, 0xFECA), QStringLiteral("0 0 Alpha 5 0 2 a"));
    // A BO_ line right after the signals of the message before opens its own message.
    QVERIFY(db->getPGN(Staging, 0xF004, TX, pgn));
    QCOMPARE(pgn.name, QStringLiteral("EEC1"));
    QCOMPARE(pgn.priority, quint8(3));
    QCOMPARE(pgn.cycletime_ms, quint16(0));
    QCOMPARE(describeSPNs(db.get(), Staging, 0xF004), QStringLiteral("0 0 Beta 5 0 2 b"));
    // The second sender of 0xFECA and the standard identifier are named, not lost silently.
    QCOMPARE(run.errors.size(), 2);
    QVERIFY(run.errors.at(0).contains(QLatin1String("NoGroup")));
    QVERIFY(run.errors.at(1).contains(QLatin1String("SameGroup")));
}

void tst_DbcImporter::j1939Signals()
{
    const Run run = importJ1939(head
        + "BO_ 2566834688 Msg: 8 Vector__XXX\n SG_ Second : 16|8@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ First : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
          " SG_ Odd : 24|9@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ After : 42|2@1+ (1,0) [0|0] \"\" Vector__XXX\n"
          " SG_ ECU_Instance : 44|3@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ ECUInst : 47|1@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
          "BO_ 2566834944 Other: 8 Vector__XXX\n SG_ EcuI : 0|8@1- (1,0) [0|0] \"\" Vector__XXX\n");
    // Trace: First takes 0..7 and the gap 8..15 becomes Dummy 7e100. Second takes 16..23, Odd
    // 24..32, the gap 33..41 becomes Dummy 7e101, After 42..43, ECU_Instance 44..46 and ECUInst
    // 47. Signals are numbered 0 to 5 in bit order, and the bits after 47 get no Dummy.
    QVERIFY(run.succeeded);
    // No remark: gaps, odd widths and the clash of the abbreviations ecui and ecui are all
    // resolved silently.
    QCOMPARE(run.errors, QStringList());
    // Gaps get "Dummy" SPNs numbered from 0x7E100; a 9-bit signal and a 9-bit gap are
    // UNSIGNED9; variable names stay unique on the line.
    QCOMPARE(describeSPNs(db.get(), Staging, 0xFECA),
             QStringLiteral("0 0 First 5 0 2 f\n"
                            "7e100 1 Dummy 5 0 0 \n"
                            "1 2 Second 5 0 2 s\n"
                            "2 3 Odd 106 0 2 o\n"
                            "7e101 4 Dummy 106 0 0 \n"
                            "3 5 After 100 0 2 a\n"
                            "4 6 ECU_Instance 101 0 2 ecui\n"
                            "5 7 ECUInst 1 0 2 ecui_2"));
    // A signed 8-bit signal is INTEGER8.
    QCOMPARE(describeSPNs(db.get(), Staging, 0xFECB), QStringLiteral("0 0 EcuI 2 0 2 ei"));
}

void tst_DbcImporter::j1939Attributes()
{
    const Run run = importJ1939(head
        + "BO_ 2566834688 Msg: 8 Vector__XXX\n SG_ Number : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ Text : 8|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
          " SG_ Managed : 16|8@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ Sel M : 24|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
          " SG_ Twice : 32|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
          "BA_ \"SPN\" SG_ 2566834688 Number 190;\n"
          "BA_ \"SigType\" SG_ 2566834688 Text 8;\nBA_ \"vorlin_bitsize\" SG_ 2566834688 Text 200;\n"
          "BA_ \"vorlin_variable_name\" SG_ 2566834688 Text \"myText\";\n"
          "BA_ \"vorlin_implementation_type\" SG_ 2566834688 Managed 0;\n"
          "BA_ \"SPN\" SG_ 2566834688 Sel 191;\n"
          "BA_ \"SPN\" SG_ 2566834688 Twice 190;\n");
    // Number keeps 190 (be) and Sel M keeps 191 (bf); Text and Managed have no SPN and take 0 and
    // 1, the lowest free numbers. SigType 8 shows as type 121 together with bit size 200 and
    // myText. Managed's implementation type 0 shows as implementation 0.
    QVERIFY(run.succeeded);
    // The repeated SPN number stays with the first signal; the file gives numbers, so the
    // signals without one are named with the number they took.
    QCOMPARE(describeSPNs(db.get(), Staging, 0xFECA),
             QStringLiteral("be 0 Number 5 0 2 n\n"
                            "0 1 Text 121 200 2 myText\n"
                            "1 2 Managed 5 0 0 m\n"
                            "bf 3 Sel M 5 0 2 sm"));
    // One remark names Twice as the repeat of Number; the other names the signals that took free
    // numbers, each at the line of its SG_.
    QCOMPARE(run.errors.size(), 2);
    QVERIFY2(run.errors.at(0).contains(QLatin1String("line 15: Msg.Twice (SPN 190, as Number)")), qPrintable(run.errors.at(0)));
    QVERIFY2(run.errors.at(1).contains(QLatin1String("line 12: Msg.Text (SPN 0)\nline 13: Msg.Managed (SPN 1)")),
             qPrintable(run.errors.at(1)));
}

void tst_DbcImporter::j1939Comments()
{
    const Run run = importJ1939(head
        + "BO_ 2566834688 One: 8 Vector__XXX\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
          "BO_ 2566834944 Two: 8 Vector__XXX\n\n"
          "CM_ BO_ 2566834688 \"Single line\";\nCM_ BO_ 2566834944 \"first\nsecond\nthird\";\n"
          "CM_ SG_ 2566834688 a \"signal \\\"text\\\"\nwith a second line\";\n");
    QVERIFY(run.succeeded);
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 0xFECA, TX, pgn));
    // A BO_ comment becomes the group's desc, and a comment spread over several file lines keeps
    // its line breaks.
    QCOMPARE(pgn.desc, QStringLiteral("Single line"));
    QVERIFY(db->getPGN(Staging, 0xFECB, TX, pgn));
    QCOMPARE(pgn.desc, QStringLiteral("first\nsecond\nthird"));
    ObjectDataBase::SPN spn;
    QVERIFY(db->getSPN(Staging, 0xFECA, TX, 0, spn));
    // The escaped quotes lose their backslashes, and the line break stays in the SPN's desc.
    QCOMPARE(spn.desc, QStringLiteral("signal \"text\"\nwith a second line"));
}

void tst_DbcImporter::j1939BigEndianAndGaps()
{
    // A Motorola signal from bit 7 over 16 bits covers bytes 0 and 1: bits 0 to 15.
    const Run run = importJ1939(head
        + "BO_ 2566834688 Moto: 8 Vector__XXX\n SG_ Word : 7|16@0+ (1,0) [0|0] \"\" Vector__XXX\n SG_ Low : 23|8@0+ (1,0) [0|0] \"\" Vector__XXX\n"
          " SG_ Far : 128|16@1+ (1,0) [0|0] \"\" Vector__XXX\n");
    QVERIFY(run.succeeded);
    // Word covers 0..15 and Low covers 16..23, since bit 23 over 8 Motorola bits is byte 2. The
    // 104 bits 24..127 up to Far become two Dummy elements, and Far keeps 128..143.
    QCOMPARE(describeSPNs(db.get(), Staging, 0xFECA),
             QStringLiteral("0 0 Word 6 0 2 w\n1 1 Low 5 0 2 l\n7e100 2 Dummy 27 0 0 \n7e101 3 Dummy 24 0 0 \n2 4 Far 6 0 2 f"));
    // One remark is on the byte order and names Word; the other is on the length: 128 + 16 = 144
    // bits against a DLC of 8.
    QCOMPARE(run.errors.size(), 2);
    QVERIFY(run.errors.at(0).contains(QLatin1String("byte order")));
    QVERIFY(run.errors.at(0).contains(QLatin1String("Word (Moto)")));
    QVERIFY2(run.errors.at(1).contains(QLatin1String("line 10: Moto (DLC 8, 144 bit(s))")), qPrintable(run.errors.at(1)));
}

void tst_DbcImporter::j1939SharedBitsNamed()
{
    // One layout per group: multiplexed and overlapping signals follow the signal before
    // them, and each is named with where it went.
    const Run run = importJ1939(head
        + "BO_ 2566834688 Mux: 8 Vector__XXX\n SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ A m0 : 8|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
          " SG_ B m1 : 8|16@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ Tail : 40|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
          "BO_ 2566834944 Overlap: 8 Vector__XXX\n SG_ Whole : 0|16@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ Part : 8|8@1+ (1,0) [0|0] \"\" Vector__XXX\n");
    QVERIFY(run.succeeded);
    // Sel takes 0..7 and A m0 stays at 8..15. B m1 moves behind A to 16..31, so the gap 32..39
    // before Tail becomes an 8-bit Dummy. In Overlap, Part moves from bit 8 to 16, behind Whole.
    QCOMPARE(describeSPNs(db.get(), Staging, 0xFECA),
             QStringLiteral("0 0 Sel M 5 0 2 sm\n1 1 A m0 5 0 2 a0\n2 2 B m1 6 0 2 b1\n7e100 3 Dummy 5 0 0 \n"
                            "3 4 Tail 5 0 2 t"));
    QCOMPARE(describeSPNs(db.get(), Staging, 0xFECB),
             QStringLiteral("0 0 Whole 6 0 2 w\n1 1 Part 5 0 2 p"));
    QCOMPARE(run.errors.size(), 2);
    // "bit 8 to 8" reads as the start bit in the file and the start bit it was imported at: A
    // stayed where it was, while B moved.
    QVERIFY2(run.errors.at(0).contains(QLatin1String("2 multiplexed signal(s)"))
                 && run.errors.at(0).contains(QLatin1String("line 12: Mux.A m0 (bit 8 to 8)\nline 13: Mux.B m1 (bit 8 to 16)")),
             qPrintable(run.errors.at(0)));
    QVERIFY2(run.errors.at(1).contains(QLatin1String("1 signal(s)"))
                 && run.errors.at(1).contains(QLatin1String("line 18: Overlap.Part (bit 8 to 16)")),
             qPrintable(run.errors.at(1)));
}

void tst_DbcImporter::j1939ManySignalsKeepOrder()
{
    // A transport-protocol group of 300 one-bit signals: positions go on past 255.
    QByteArray text = head + "BO_ 2566834688 Wide: 40 Vector__XXX\n";
    for (int i = 0; i < 300; ++i)
        text += " SG_ S" + QByteArray::number(i) + " : " + QByteArray::number(i) + "|1@1+ (1,0) [0|1] \"\" Vector__XXX\n";
    const Run run = importJ1939(text);
    QVERIFY(run.succeeded);
    QCOMPARE(run.errors, QStringList());
    const QList<quint32> numbers = db->getSPNList(Staging, 0xFECA, TX);
    QCOMPARE(numbers.size(), 300);
    for (int i = 0; i < 300; ++i) {
        ObjectDataBase::SPN spn;
        QVERIFY(db->getSPN(Staging, 0xFECA, TX, numbers.at(i), spn));
        QCOMPARE(spn.name, QStringLiteral("S%1").arg(i));
        // Place i equals bit i here, up to 299, which shows that pos is not cut to a byte.
        QCOMPARE(int(spn.pos), i);
    }
}

void tst_DbcImporter::j1939RoundTripFromWrittenFile()
{
    // A file as the DBC file generator writes it for a J1939 line.
    DbcDatabase out;
    DbcMessage m;
    // 0x98FECA21 gives priority 6 and PGN 0xFECA, the values the checks below expect.
    m.id = 0x98FECA21 | DbcMessage::ExtendedFlag;
    m.name = QStringLiteral("Lamps");
    m.dlc = 8;
    m.comment = QStringLiteral("Lamp states");
    m.attributes = {{QStringLiteral("VFrameFormat"), QStringLiteral("3")},
                    {QStringLiteral("GenMsgCycleTime"), QStringLiteral("250")},
                    {QStringLiteral("GenMsgSendType"), QStringLiteral("0")}};
    DbcSignal s;
    s.name = QStringLiteral("Protect");
    s.length = 2;
    s.comment = QStringLiteral("Protect lamp");
    s.attributes = {{QStringLiteral("SPN"), QStringLiteral("987")},
                    {QStringLiteral("vorlin_implementation_type"), QStringLiteral("1")},
                    {QStringLiteral("vorlin_variable_name"), QStringLiteral("protectLamp")}};
    m.signalList << s;
    // s is reused for Amber: only the name, start bit, comment and attributes change, so the
    // length stays 2.
    s.name = QStringLiteral("Amber");
    s.startBit = 2;
    s.comment.clear();
    s.attributes = {{QStringLiteral("SPN"), QStringLiteral("624")},
                    {QStringLiteral("vorlin_implementation_type"), QStringLiteral("0")}};
    m.signalList << s;
    out.messages << m;
    DBCImporter importer;
    const Run run = runImporter(importer, db.get(), write(DbcWriter::toText(out)), 0);
    QVERIFY(run.succeeded);
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(0, 0xFECA, TX, pgn));
    QCOMPARE(pgn.name, m.name);
    QCOMPARE(pgn.desc, m.comment);
    QCOMPARE(pgn.priority, quint8(6));
    QCOMPARE(pgn.cycletime_ms, quint16(250));
    // SPN 987 is 0x3db and 624 is 0x270. Implementation type 1 shows as 2 and type 0 as 0, and
    // Amber, which has no variable name, gets its abbreviation a.
    QCOMPARE(describeSPNs(db.get(), 0, 0xFECA),
             QStringLiteral("3db 0 Protect 100 0 2 protectLamp\n270 1 Amber 100 0 0 a"));
}

void tst_DbcImporter::rawCan()
{
    const Run run = importRaw(head
        + "BO_ 256 Frame: 8 Vector__XXX\n SG_ EngineTemp : 16|16@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ Level : 0|8@1- (1,0) [0|0] \"\" Vector__XXX\n"
          "BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n\n"
          "BO_ 300 Empty: 8 Vector__XXX\n\nBA_ \"GenMsgCycleTime\" BO_ 256 20;\n"
          "CM_ BO_ 256 \"Frame text\";\nCM_ SG_ 256 Level \"first\nsecond\";\n");
    QVERIFY(run.succeeded);
    QCOMPARE(run.lastProgress, 100);
    QCOMPARE(run.errors, QStringList());
    // The pseudo-message is no CAN-ID; without signals nothing of it is lost.
    QCOMPARE(db->getCANIDList(Staging, TX), (QList<quint32>{256, 300}));
    ObjectDataBase::CANID canid;
    QVERIFY(db->getCANID(Staging, 256, TX, canid));
    QCOMPARE(canid.name, QStringLiteral("Frame"));
    // Three elements: Level, the padding over bits 8..15, and EngineTemp.
    QCOMPARE(canid.mappingcount, quint16(3));
    QCOMPARE(canid.cycletime_ms, quint16(20));
    // Comments are kept as descriptions, as on a J1939 line.
    QCOMPARE(canid.desc, QStringLiteral("Frame text"));
    ObjectDataBase::SPN level;
    QVERIFY(db->getDataElement(Staging, 256, TX, 0, level));
    QCOMPARE(level.desc, QStringLiteral("first\nsecond"));
    // Raw CAN elements carry start bit and width. The padding shows pos 16, the bit where it ends,
    // and has implementation 0 and variable name dummy8.
    QCOMPARE(describeSPNs(db.get(), Staging, 256, true),
             QStringLiteral("0 0 Level 2 8 2 l\n1 16 padding 5 8 0 dummy8\n2 16 EngineTemp 6 16 2 et"));
    // Empty still gets its CAN-ID, with no elements and no cycle time.
    QVERIFY(db->getCANID(Staging, 300, TX, canid));
    QCOMPARE(canid.mappingcount, quint16(0));
    QCOMPARE(canid.cycletime_ms, quint16(0));
}

namespace {

// Columns of the two case tables: the messages after the head (line 10 on), the PGN or
// CAN-ID looked at, its elements as describeSPNs gives them, its cycle time, and a part of
// each remark the file gets, in their order (none: the file gets no remark).
void caseColumns()
{
    QTest::addColumn<QByteArray>("messages");
    QTest::addColumn<quint32>("entry");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("cycleTime");
    QTest::addColumn<QStringList>("remarks");
}

// Each remark holds its part, with the file's path for %1.
void checkRemarks(const Run &run, const QStringList &remarks, const QString &path)
{
    // The counts must match exactly. Each expected part, with %1 replaced by the path, must appear
    // in the remark at the same index, so the order matters.
    QCOMPARE(run.errors.size(), remarks.size());
    for (qsizetype k = 0; k < remarks.size(); ++k)
        QVERIFY2(run.errors.at(k).contains(remarks.at(k).arg(path)), qPrintable(run.errors.at(k)));
}

// Declares GenMsgCycleTime so that BA_DEF_DEF_ lines can give its default.
const QByteArray cycleDefinition = "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 100000;\n";

// Both readers share these: signedness, cycle times, nodes, extended multiplexing.
void sharedCases(bool j1939)
{
    // The same message M on both kinds of line: 0x98FECA00 with PGN 0xFECA for J1939, and CAN-ID
    // 256 for raw CAN.
    const QByteArray m = j1939 ? "BO_ 2566834688 M: 8 Vector__XXX\n" : "BO_ 256 M: 8 Vector__XXX\n";
    const QByteArray id = j1939 ? "2566834688" : "256";
    const quint32 entry = j1939 ? 0xFECA : 0x100;
    // The prefix keeps the J1939 and raw CAN rows of one case apart, since row names must differ
    // within a table.
    const auto row = [j1939](const char *name) -> QTestData & {
        return QTest::newRow(qPrintable(QLatin1String(j1939 ? "J1939: " : "raw CAN: ") + QLatin1String(name)));
    };
    // J1939 rows show bit size 0 where raw CAN rows show the signal's width.
    const auto content = [j1939](const char *both, const char *raw) { return QString::fromLatin1(j1939 ? both : raw); };
    row("signed 16 bits keep their sign")
        << m + " SG_ S : 0|16@1- (1,0) [0|0] \"\" Vector__XXX\n" << entry
        << content("0 0 S 3 0 2 s", "0 0 S 3 16 2 s") << 0 << QStringList();
    // A 12-bit signed signal becomes type 109 as unsigned, and the remark names its width.
    row("signed 12 bits have no signed type")
        << m + " SG_ S : 0|12@1- (1,0) [0|0] \"\" Vector__XXX\n" << entry
        << content("0 0 S 109 0 2 s", "0 0 S 109 12 2 s") << 0
        << QStringList{QStringLiteral("1 signed signal(s) of %1 have a width without a signed data type and were imported as unsigned:\n"
           "line 11: S (M), 12 bit(s)")};
    // A signed 1-bit signal becomes a boolean (type 1) and falls under the same remark.
    row("a signed bit is a boolean")
        << m + " SG_ S : 0|1@1- (1,0) [0|0] \"\" Vector__XXX\n" << entry
        << content("0 0 S 1 0 2 s", "0 0 S 1 1 2 s") << 0 << QStringList{QStringLiteral("line 11: S (M), 1 bit(s)")};
    // Without a BA_ of its own, M takes the default of 100.
    row("cycle time default applies")
        << m + "\n" + cycleDefinition + "BA_DEF_DEF_ \"GenMsgCycleTime\" 100;\n" << entry << QString() << 100 << QStringList();
    row("own cycle time before the default")
        << m + "\n" + cycleDefinition + "BA_DEF_DEF_ \"GenMsgCycleTime\" 100;\nBA_ \"GenMsgCycleTime\" BO_ " + id + " 20;\n"
        << entry << QString() << 20 << QStringList();
    // The default's line is 13: M at 10, an empty line, and BA_DEF_ at 12.
    row("cycle time default that is no number")
        << m + "\n" + cycleDefinition + "BA_DEF_DEF_ \"GenMsgCycleTime\" \"fast\";\n" << entry << QString() << 0
        << QStringList{QStringLiteral("1 cycle time(s) of %1 are no whole number of milliseconds and were not imported; the messages "
           "concerned have none:\nline 13: the default: \"fast\"")};
    // 0100 is read as decimal 100, not as octal.
    row("cycle time with a leading zero is decimal")
        << m + "\nBA_ \"GenMsgCycleTime\" BO_ " + id + " 0100;\n" << entry << QString() << 100 << QStringList();
    row("cycle time that is no number")
        << m + "\nBA_ \"GenMsgCycleTime\" BO_ " + id + " 2.5;\n" << entry << QString() << 0
        << QStringList{QStringLiteral("line 12: M: \"2.5\"")};
    // 70000 is clamped to 65535, with a remark, instead of being dropped.
    row("cycle time beyond 65535 ms")
        << m + "\nBA_ \"GenMsgCycleTime\" BO_ " + id + " 70000;\n" << entry << QString() << 65535
        << QStringList{QStringLiteral("1 cycle time(s) of %1 are longer than 65535 ms, the longest a line holds, and were imported as "
           "65535 ms:\nline 12: M: \"70000\"")};
    // Vector__XXX is no node, so the remark names only ECU as sender and ECU and Tool as
    // receivers.
    row("sender and receivers")
        << QByteArray(j1939 ? "BO_ 2566834688 M: 8 ECU\n" : "BO_ 256 M: 8 ECU\n")
               + " SG_ S : 0|8@1+ (1,0) [0|0] \"\" ECU,Vector__XXX,Tool\n" << entry
        << content("0 0 S 5 0 2 s", "0 0 S 5 8 2 s") << 0
        << QStringList{QStringLiteral("A line has no nodes; these were not imported from %1: the senders of 1 message(s), the receivers of "
           "1 signal(s).\nline 10: M (sent by ECU)\nline 11: S (M) (received by ECU, Tool)")};
    row("further senders")
        << m + " SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\nBO_TX_BU_ " + id + " : A,B;\n" << entry
        << content("0 0 S 5 0 2 s", "0 0 S 5 8 2 s") << 0 << QStringList{QStringLiteral("line 10: M (sent by A, B)")};
    // Beyond the 29 bits of an extended identifier (bit 31 aside): cut, 3758096639 would be
    // 0xFF (PGN 0) and 4294967295 0x1FFFFFFF (PGN 0x3FFFF).
    const QString beyond = QStringLiteral("1 message(s) of %1 have an identifier beyond the 29 bits of an extended CAN identifier "
                                          "(bit 31 aside, which marks an extended frame) and were not imported with their signals:\n");
    const QByteArray s8 = " SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n";
    // 3758096639 is 0xE00000FF. Far is dropped with its signal whether it stands before M (this
    // row) or after it (the next row), and M is imported unchanged either way.
    row("identifier 3758096639")
        << "BO_ 3758096639 Far: 8 Vector__XXX\n" + s8 + m + s8 << entry << content("0 0 S 5 0 2 s", "0 0 S 5 8 2 s") << 0
        << QStringList{beyond + QStringLiteral("line 10: Far (identifier 3758096639)")};
    row("identifier 4294967295")
        << m + s8 + "BO_ 4294967295 Far: 8 Vector__XXX\n" + s8 << entry << content("0 0 S 5 0 2 s", "0 0 S 5 8 2 s") << 0
        << QStringList{beyond + QStringLiteral("line 12: Far (identifier 4294967295)")};
    // 1073742079 is 0x400000FF: bit 30 is set without bit 31, which also counts as beyond 29 bits.
    row("identifier 1073742079 without the extended mark")
        << "BO_ 1073742079 Far: 8 Vector__XXX\n" + s8 + m + s8 << entry << content("0 0 S 5 0 2 s", "0 0 S 5 8 2 s") << 0
        << QStringList{beyond + QStringLiteral("line 10: Far (identifier 1073742079)")};
    // The largest extended identifier is taken: PGN 0x3FFFF, CAN-ID 0x1FFFFFFF.
    row("identifier 2684354559")
        << "BO_ 2684354559 Last: 8 Vector__XXX\n" + s8 << (j1939 ? 0x3FFFFu : 0x3FFFFFFFu)
        << content("0 0 S 5 0 2 s", "0 0 S 5 8 2 s") << 0 << QStringList();
    // A signal of no bits holds no value; it would become a text of no length.
    row("signal of 0 bits")
        << m + " SG_ Z : 8|0@1+ (1,0) [0|0] \"\" Vector__XXX\n" + s8 << entry << content("0 0 S 5 0 2 s", "0 0 S 5 8 2 s") << 0
        << QStringList{QStringLiteral("1 signal(s) of %1 have a length of 0 bits, which holds no value, and were not imported:\n"
                                      "line 11: Z (M)")};
    // A 1-bit signal is kept as a boolean, type 1.
    row("signal of 1 bit")
        << m + " SG_ Z : 0|1@1+ (1,0) [0|0] \"\" Vector__XXX\n" << entry << content("0 0 Z 1 0 2 z", "0 0 Z 1 1 2 z") << 0
        << QStringList();
    // The SG_MUL_VAL_ ranges are quoted in the remark, and the element keeps the name S m1. The
    // J1939 row gets a second remark because multiplexed signals also fall under the shared-bits
    // remark.
    row("extended multiplexing")
        << m + " SG_ Sel M : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ S m1 : 8|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
               "SG_MUL_VAL_ " + id + " S Sel 1-1, 3-4;\n" << entry
        << content("0 0 Sel M 5 0 2 sm\n1 1 S m1 5 0 2 s1", "0 0 Sel M 5 8 2 sm\n1 8 S m1 5 8 2 s1") << 0
        << QStringList{QStringLiteral("1 signal(s) of %1 are multiplexed by another signal than their message's multiplexer (SG_MUL_VAL_); "
           "a line keeps only the multiplexer value in their name, not the signal and values given:\n"
           "line 14: S (M) (multiplexed by Sel at 1-1, 3-4)")}
               + (j1939 ? QStringList{QStringLiteral("1 multiplexed signal(s)")} : QStringList());
}

} // namespace

void tst_DbcImporter::j1939Cases_data()
{
    caseColumns();
    sharedCases(true);
    // 1280 is 0x500, whose bits from 8 on give 0x05. In a PDU1 group, where bits 16 to 23 are
    // zero, that byte is the destination and not part of the PGN, so the PGN is 0.
    QTest::newRow("standard identifier")
        << QByteArray("BO_ 1280 Std: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0u
        << "0 0 S 5 0 2 s" << 0
        << QStringList{QStringLiteral("1 message(s) of %1 have a standard (11-bit) identifier, which carries no parameter group; each was "
           "imported under the PGN of the identifier's bits from 8 on:\nline 10: Std (identifier 0x500, PGN 0x0)")};
    // A PDU1 identifier's destination address is no part of its PGN.
    QTest::newRow("PDU1 identifier with a destination")
        << QByteArray("BO_ 2565808638 Prop: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0xEF00u
        << "0 0 S 5 0 2 s" << 0 << QStringList();
    // 2348810243 is 0x8C000003: PGN 0 with low byte 3.
    QTest::newRow("TSC1 is PGN 0")
        << QByteArray("BO_ 2348810243 TSC1: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0u
        << "0 0 S 5 0 2 s" << 0 << QStringList();
    // The leading zero does not make the identifier octal, so it still gives PGN 0xFECA.
    QTest::newRow("identifier with a leading zero is decimal")
        << QByteArray("BO_ 02566834688 M: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0xFECAu
        << "0 0 S 5 0 2 s" << 0 << QStringList();
    // 419351040 is 0x18FECA00, a 29-bit value without bit 31, which is taken as extended without a
    // remark.
    QTest::newRow("29-bit identifier without the extended mark")
        << QByteArray("BO_ 419351040 Ext: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0xFECAu
        << "0 0 S 5 0 2 s" << 0 << QStringList();
    // DLC 3 is kept only as a remark; the group still holds its signal.
    QTest::newRow("shorter than 8 bytes")
        << QByteArray("BO_ 2566834688 M: 3 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0xFECAu
        << "0 0 S 5 0 2 s" << 0
        << QStringList{QStringLiteral("1 message(s) of %1 are shorter than 8 bytes; a J1939 line keeps no length of its own, and on classic "
           "CAN such a group is sent and written to a DBC file with 8 bytes:\nline 10: M (DLC 3)")};
    const QByteArray m = "BO_ 2566834688 M: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n";
    // Common start of the remark on invalid attribute values; each row appends what was imported
    // instead.
    const QString invalid = QStringLiteral("1 attribute value(s) of %1 are not what their attribute takes; each is "
                                           "named with what was imported instead:\nline 13: ");
    QTest::newRow("SPN that is no number")
        << m + "BA_ \"SPN\" SG_ 2566834688 S \"x1\";\n" << 0xFECAu << "0 0 S 5 0 2 s" << 0
        << QStringList{invalid + "SPN \"x1\" of M.S: no SPN number; the signal takes a free one"};
    // GenSigStartValue is read as an SPN number when no SPN attribute is given, as the rows below
    // show. A negative value gives none, so S takes 0.
    QTest::newRow("negative start value")
        << m + "BA_ \"GenSigStartValue\" SG_ 2566834688 S -3;\n" << 0xFECAu << "0 0 S 5 0 2 s" << 0
        << QStringList{invalid + "GenSigStartValue \"-3\" of M.S: no SPN number; the signal takes a free one"};
    QTest::newRow("SigType that is no number")
        << m + "BA_ \"SigType\" SG_ 2566834688 S \"Text\";\n" << 0xFECAu << "0 0 S 5 0 2 s" << 0
        << QStringList{invalid + "SigType \"Text\" of M.S: no number; the signal's type follows from its length"};
    QTest::newRow("implementation that is no number")
        << m + "BA_ \"vorlin_implementation_type\" SG_ 2566834688 S \"Variable\";\n" << 0xFECAu << "0 0 S 5 0 0 s" << 0
        << QStringList{invalid + "vorlin_implementation_type \"Variable\" of M.S: no number; the signal was imported as managed"};
    QTest::newRow("bit size that is no number")
        << m + "BA_ \"vorlin_bitsize\" SG_ 2566834688 S \"wide\";\n" << 0xFECAu << "0 0 S 5 0 2 s" << 0
        << QStringList{invalid + "vorlin_bitsize \"wide\" of M.S: no number; the signal's bit size follows from its length"};
    // An SPN attribute wins over GenSigStartValue: S gets 190 (be), not 5.
    QTest::newRow("SPN before a later start value")
        << m + "BA_ \"SPN\" SG_ 2566834688 S 190;\nBA_ \"GenSigStartValue\" SG_ 2566834688 S 5;\n" << 0xFECAu
        << "be 0 S 5 0 2 s" << 0 << QStringList();
    // With no SPN attribute, GenSigStartValue 5 becomes the SPN number.
    QTest::newRow("start value without an SPN")
        << m + "BA_ \"GenSigStartValue\" SG_ 2566834688 S 5;\n" << 0xFECAu << "5 0 S 5 0 2 s" << 0 << QStringList();
    QTest::newRow("attributes as written")
        << m + "BA_ \"SPN\" SG_ 2566834688 S 190;\nBA_ \"vorlin_implementation_type\" SG_ 2566834688 S 1;\n"
        << 0xFECAu << "be 0 S 5 0 2 s" << 0 << QStringList();

    // SPN numbers are never changed: a repeated one stays with the first signal in bit order,
    // and a signal without one takes a number no signal of its message gives.
    const QByteArray ab = "BO_ 2566834688 M: 8 Vector__XXX\n SG_ B : 8|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"
                          " SG_ A : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n SG_ C : 16|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n";
    // A at bit 0 keeps 5500 (157c), although B's SG_ line comes first in the file. B is dropped
    // and its bits 8..15 become a Dummy; C keeps 5501 (157d).
    QTest::newRow("repeated SPN number")
        << ab + "BA_ \"SPN\" SG_ 2566834688 A 5500;\nBA_ \"SPN\" SG_ 2566834688 B 5500;\nBA_ \"SPN\" SG_ 2566834688 C 5501;\n"
        << 0xFECAu << "157c 0 A 5 0 2 a\n7e100 1 Dummy 5 0 0 \n157d 2 C 5 0 2 c" << 0
        << QStringList{QStringLiteral("1 signal(s) of %1 give an SPN number that an earlier signal of their message has; the first "
           "signal in bit order keeps it, and these were not imported:\nline 11: M.B (SPN 5500, as A)")};
    // A has 0 and C has 1, so B takes 2, and B is the only signal the remark names.
    QTest::newRow("signal without an SPN number")
        << ab + "BA_ \"SPN\" SG_ 2566834688 A 0;\nBA_ \"SPN\" SG_ 2566834688 C 1;\n"
        << 0xFECAu << "0 0 A 5 0 2 a\n2 1 B 5 0 2 b\n1 2 C 5 0 2 c" << 0
        << QStringList{QStringLiteral("1 signal(s) of %1 have no SPN attribute; each took the lowest number from 0 that no other SPN "
           "of its group has:\nline 11: M.B (SPN 2)")};
    // A file without SPN numbers at all (as most files of other tools) numbers them silently.
    QTest::newRow("no SPN numbers in the file") << ab << 0xFECAu << "0 0 A 5 0 2 a\n1 1 B 5 0 2 b\n2 2 C 5 0 2 c" << 0
                                                << QStringList();
    // S at 60..67 ends past 64 bits; bits 0..59 before it become two Dummy elements, and S keeps
    // its bits.
    QTest::newRow("signal beyond the length")
        << QByteArray("BO_ 2566834688 M: 8 Vector__XXX\n SG_ S : 60|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0xFECAu
        << "7e100 0 Dummy 26 0 0 \n7e101 1 Dummy 102 0 0 \n0 2 S 5 0 2 s" << 0
        << QStringList{QStringLiteral("The signals of 1 message(s) of %1 reach beyond the length (DLC) the message gives; each signal "
           "was imported at the bits the file gives:\nline 10: M (DLC 8, 68 bit(s))")};
    // S at 56..63 ends exactly at 64 bits: one Dummy goes before it and there is no remark.
    QTest::newRow("signal that ends the length")
        << QByteArray("BO_ 2566834688 M: 8 Vector__XXX\n SG_ S : 56|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0xFECAu
        << "7e100 0 Dummy 26 0 0 \n0 1 S 5 0 2 s" << 0 << QStringList();
    // A DM1 group that the file defines with SPNs of its own is imported like any other.
    QTest::newRow("DM1 of the file's own")
        << QByteArray("BO_ 2566834688 DM1: 8 Vector__XXX\n SG_ Protect_Lamp : 0|2@1+ (1,0) [0|0] \"\" Vector__XXX\n"
                      " SG_ Amber : 2|2@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
                      "BA_ \"SPN\" SG_ 2566834688 Protect_Lamp 987;\nBA_ \"SPN\" SG_ 2566834688 Amber 624;\n")
        << 0xFECAu << "3db 0 Protect_Lamp 100 0 2 pl\n270 1 Amber 100 0 2 a" << 0 << QStringList();
}

void tst_DbcImporter::j1939Cases()
{
    QFETCH(QByteArray, messages);
    QFETCH(quint32, entry);
    QFETCH(QString, content);
    QFETCH(int, cycleTime);
    QFETCH(QStringList, remarks);
    const Run run = importJ1939(head + messages);
    QVERIFY(run.succeeded);
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, entry, TX, pgn));
    // The cycle-time rows define M without signals, so describeSPNs gives an empty text and only
    // the cycle time tells these rows apart.
    QCOMPARE(describeSPNs(db.get(), Staging, entry), content);
    QCOMPARE(int(pgn.cycletime_ms), cycleTime);
    // importJ1939 always writes in.dbc, so that path is what %1 stands for.
    checkRemarks(run, remarks, dir->filePath(QStringLiteral("in.dbc")));
}

void tst_DbcImporter::rawCanCases_data()
{
    caseColumns();
    sharedCases(false);
    // A frame shorter than 8 bytes keeps its length through padding; a longer one keeps the
    // layout of its signals.
    QTest::newRow("shorter than 8 bytes")
        << QByteArray("BO_ 256 M: 3 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0x100u
        << "0 0 S 5 8 2 s\n1 24 padding 6 16 0 dummy16" << 0 << QStringList();
    // DLC 2 and a 16-bit signal fill the frame exactly, so no padding is added.
    QTest::newRow("as long as its signals")
        << QByteArray("BO_ 256 M: 2 Vector__XXX\n SG_ S : 0|16@1- (1,0) [0|0] \"\" Vector__XXX\n") << 0x100u
        << "0 0 S 3 16 2 s" << 0 << QStringList();
    QTest::newRow("identifier with a leading zero is decimal")
        << QByteArray("BO_ 0100 M: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 100u
        << "0 0 S 5 8 2 s" << 0 << QStringList();
    // 2048 needs more than 11 bits and has no bit 31, so it is stored as extended: 0x800 with
    // 0x20000000 set.
    QTest::newRow("above 0x7FF without the extended mark")
        << QByteArray("BO_ 2048 M: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0x20000800u
        << "0 0 S 5 8 2 s" << 0
        << QStringList{QStringLiteral("1 message(s) of %1 have an identifier above 0x7FF without the mark of an extended frame (bit 31); "
           "each was imported as an extended (29-bit) identifier:\nline 10: M (identifier 0x800, taken as the extended 0x800)")};
    QTest::newRow("8 bytes")
        << QByteArray("BO_ 256 M: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0x100u
        << "0 0 S 5 8 2 s" << 0 << QStringList();
    // 60 bits of padding fill 0..59 before S, and the CAN-ID becomes as long as S's end at bit 68.
    QTest::newRow("signal beyond 8 bytes")
        << QByteArray("BO_ 256 M: 8 Vector__XXX\n SG_ S : 60|8@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0x100u
        << "0 60 padding 0 60 0 dummy60\n1 60 S 5 8 2 s" << 0
        << QStringList{QStringLiteral("The signals of 1 message(s) of %1 reach beyond the length (DLC) the message gives; each CAN-ID is "
           "as long as its signals:\nline 10: M (DLC 8, 68 bit(s))")};
    // A DLC of 1 is 8 bits, but S runs from 4 to 19, so 4 bits of padding and S make 20 bits.
    QTest::newRow("signals beyond the length")
        << QByteArray("BO_ 256 M: 1 Vector__XXX\n SG_ S : 4|16@1+ (1,0) [0|0] \"\" Vector__XXX\n") << 0x100u
        << "0 4 padding 102 4 0 dummy4\n1 4 S 6 16 2 s" << 0
        << QStringList{QStringLiteral("The signals of 1 message(s) of %1 reach beyond the length (DLC) the message gives; each CAN-ID is "
           "as long as its signals:\nline 10: M (DLC 1, 20 bit(s))")};
}

void tst_DbcImporter::rawCanCases()
{
    QFETCH(QByteArray, messages);
    QFETCH(quint32, entry);
    QFETCH(QString, content);
    QFETCH(int, cycleTime);
    QFETCH(QStringList, remarks);
    const Run run = importRaw(head + messages);
    QVERIFY(run.succeeded);
    ObjectDataBase::CANID canid;
    QVERIFY(db->getCANID(Staging, entry, TX, canid));
    QCOMPARE(describeSPNs(db.get(), Staging, entry, true), content);
    // The mapping count stored with the CAN-ID must equal its element list, padding included.
    QCOMPARE(int(canid.mappingcount), int(db->getDataElementList(Staging, entry, TX).size()));
    QCOMPARE(int(canid.cycletime_ms), cycleTime);
    checkRemarks(run, remarks, dir->filePath(QStringLiteral("in.dbc")));
}

void tst_DbcImporter::remarksFixture_data()
{
    // One file with every case in which a value would be changed or dropped.
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<quint32>("entry");    // PGN, or CAN-ID
    QTest::addColumn<QString>("content");  // describeSPNs, or "absent"
    QTest::addColumn<QString>("remark");   // part of one remark, or empty

    const QString dropped = QStringLiteral("these were not imported from %1: the factor and offset of 1 signal(s), "
                                           "the minimum and maximum of 1 signal(s), the unit of 1 signal(s), "
                                           "the value descriptions of 1 signal(s).");
    // The same rows for both importers; entry is a PGN on J1939 and a CAN-ID on raw CAN.
    for (const bool j1939 : {true, false}) {
        const QByteArray line = j1939 ? "J1939: " : "raw CAN: ";
        const auto row = [&line](const char *name) -> QTestData & { return QTest::newRow((line + name).constData()); };
        // Signals that share a short name get their long names (and their own attributes)
        // in turn; a name that stays shared is the true repeat.
        row("long names before repeats") << j1939 << (j1939 ? 0xFF10u : 0x38FF1021u)
            << (j1939 ? "3e9 0 Engine_Air_Cut_Temperature 5 0 2 eact\n3ea 1 Engine_Air_Cut_Pressure 5 0 2 eacp\n0 2 Twice 5 0 2 t"
                      : "0 0 Engine_Air_Cut_Temperature 5 8 2 eact\n1 8 Engine_Air_Cut_Pressure 5 8 2 eacp\n2 16 Twice 5 8 2 t")
            << "remarks.dbc:19: the signal Twice is already defined in message LongNames and was skipped";
        row("floats of 32 and 64 bits are real types") << j1939 << (j1939 ? 0xFF11u : 0x38FF1121u)
            << (j1939 ? "0 0 Single 8 0 2 s\n1 1 Double 17 0 2 d\n2 2 Half 3 0 2 h"
                      : "0 0 Single 8 32 2 s\n1 32 Double 17 64 2 d\n2 96 Half 3 16 2 h")
            << "1 floating-point signal(s) of %1 have a width of neither 32 nor 64 bits and were imported as integers:\nline 24: Half (Floats)";
        row("scaling, range, unit and values counted") << j1939 << (j1939 ? 0xFF12u : 0x38FF1221u)
            << (j1939 ? "0 0 Speed 6 0 2 s_2\n1 1 Mode 5 0 2 m\n7e100 2 Dummy 27 0 0 \n7e101 3 Dummy 5 0 0 \n2 4 Far 5 0 2 f"
                      : "0 0 Speed 6 16 2 s_2\n1 16 Mode 5 8 2 m\n2 96 padding 10 72 0 dummy72\n3 96 Far 5 8 2 f")
            << dropped;
        // The pseudo-message's signals are dropped with a remark on both lines, and its entry must
        // be absent.
        row("signals in no frame") << j1939 << (j1939 ? 0u : 0x20000000u) << "absent"
            << "2 signal(s) of %1 belong to no frame (VECTOR__INDEPENDENT_SIG_MSG) and were not imported:\nline 35: Loose_One\nline 36: Loose_Two";
    }
    // Only the J1939 importer drops such a group; the row "any identifier" checks raw CAN.
    QTest::newRow("J1939: group the stack handles") << true << 0xE800u << "absent"
        << "1 message(s) of %1 carry a parameter group that the J1939 stack handles itself and were not imported:\n"
           "line 31: Acknowledgement (PGN 0xe800)";
    QTest::newRow("J1939: signals without an SPN number in a file that gives them") << true << 0xFF11u
        << "0 0 Single 8 0 2 s\n1 1 Double 17 0 2 d\n2 2 Half 3 0 2 h"
        << "7 signal(s) of %1 have no SPN attribute; each took the lowest number from 0 that no other SPN of its group has:\n"
           "line 18: LongNames.Twice (SPN 0)\nline 22: Floats.Single (SPN 0)\nline 23: Floats.Double (SPN 1)";
    QTest::newRow("raw CAN: any identifier") << false << 0x38E80021u << "0 0 Control 5 8 2 c" << QString();
}

void tst_DbcImporter::remarksFixture()
{
    QFETCH(bool, j1939);
    QFETCH(quint32, entry);
    QFETCH(QString, content);
    QFETCH(QString, remark);
    // The fixture is read from the source tree, not from the temporary directory, so %1 in each
    // remark is this path.
    const QString path = QStringLiteral(QZW_TEST_SOURCE_DIR "/fixtures/remarks.dbc");
    // Held through the base class, so one runImporter instantiation serves both importers.
    std::unique_ptr<BaseDataImporter> importer;
    if (j1939)
        importer = std::make_unique<DBCImporter>();
    else
        importer = std::make_unique<RawCanDBCImporter>();
    const Run run = runImporter(*importer, db.get(), path);
    QVERIFY(run.succeeded);
    // Presence is checked on its own, so an "absent" row fails if the entry was created at all.
    const bool present = j1939 ? db->hasPGN(Staging, entry, TX) : db->hasCANID(Staging, entry, TX);
    QCOMPARE(present, content != QLatin1String("absent"));
    if (present)
        QCOMPARE(describeSPNs(db.get(), Staging, entry, !j1939), content);
    // The expected part may appear in any remark, because the fixture yields several; an empty
    // remark leaves only the total count to check.
    if (!remark.isEmpty()) {
        const QString expected = remark.arg(path);
        QVERIFY2(std::any_of(run.errors.cbegin(), run.errors.cend(),
                             [&expected](const QString &text) { return text.contains(expected); }),
                 qPrintable(run.errors.join(QLatin1String("\n---\n"))));
    }
    // Every remark of the file, and each once (the nodes ECU among them).
    QCOMPARE(run.errors.size(), j1939 ? 7 : 5);
}

void tst_DbcImporter::directionFromSender_data()
{
    // The node line, the device attribute (none: no statement), and the direction each of the
    // messages A (sent by Dev), B (by Peer) and C (by no node) gets, "T" or "R".
    QTest::addColumn<QByteArray>("nodes");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("directions");
    // Dev sends A, so A is transmitted; B and C come from another node or none, so they are
    // received.
    QTest::newRow("device named") << QByteArray("Dev Peer") << QByteArray("Dev") << "TRR";
    // B's BO_ line names no sender, but BO_TX_BU_ gives Peer, which is the device here.
    QTest::newRow("device sends through BO_TX_BU_ only") << QByteArray("Dev Peer") << QByteArray("Peer") << "RTR";
    // Files of other tools, and an attribute naming no node of the file, read as before.
    QTest::newRow("no device attribute") << QByteArray("Dev Peer") << QByteArray() << "TTT";
    // Dev sends A but is missing from BU_, so the attribute names no node of the file and every
    // message stays transmitted.
    QTest::newRow("device not among the nodes") << QByteArray("Peer") << QByteArray("Dev") << "TTT";
}

// A file that names its device's node gives each message the direction its sender says: what
// the device sends it transmits, what another node sends it receives.
void tst_DbcImporter::directionFromSender()
{
    QFETCH(QByteArray, nodes);
    QFETCH(QByteArray, device);
    QFETCH(QString, directions);
    const QByteArray signal = " SG_ S : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n";
    // The identifiers are 0x98FECA21, 0x98FECC21 and 0x98FECD21: priority 6, PGNs 0xFECA, 0xFECC
    // and 0xFECD, low byte 0x21.
    QByteArray text = "VERSION \"\"\n\nNS_ :\n\tCM_\n\nBS_:\n\nBU_: " + nodes + "\n\n"
                      "BO_ 2566834721 A: 8 Dev\n" + signal + "\nBO_ 2566835233 B: 8 Vector__XXX\n" + signal
                      + "\nBO_ 2566835489 C: 8 Vector__XXX\n" + signal + "\nBO_TX_BU_ 2566835233 : Peer;\n";
    // Without a device, the file has neither the vorlin_device definition nor a value.
    if (!device.isEmpty())
        text += "BA_DEF_  \"vorlin_device\" STRING ;\nBA_ \"vorlin_device\" \"" + device + "\";\n";
    const quint32 pgns[] = {0xFECA, 0xFECC, 0xFECD};
    // kind 0 imports as J1939 and kind 1 as raw CAN, each into a fresh database so the second run
    // sees nothing of the first.
    for (int kind = 0; kind < 2; ++kind) {
        freshDatabase();
        const Run run = kind == 0 ? importJ1939(text) : importRaw(text);
        QVERIFY(run.succeeded);
        QString got;
        for (const quint32 pgn : pgns) {
            // Rebuilds the stored CAN-ID: 6 << 26 | 0xFECA << 8 | 0x21 gives 0x18FECA21, and then
            // the importer's extended flag is added.
            const quint32 canId = ((6u << 26) | (pgn << 8) | 0x21u) | RawCanDBCImporter::extendedFlag;
            const bool tx = kind == 0 ? db->hasPGN(Staging, pgn, TX) : db->getCANIDList(Staging, TX).contains(canId);
            const bool rx = kind == 0 ? db->hasPGN(Staging, pgn, RX) : db->getCANIDList(Staging, RX).contains(canId);
            // '?' means the entry is on both sides or on neither; no expected string contains it,
            // so it always fails the comparison.
            got += tx && !rx ? QLatin1Char('T') : rx && !tx ? QLatin1Char('R') : QLatin1Char('?');
        }
        QCOMPARE(got, directions);
    }
}

void tst_DbcImporter::rawCanIdentifiers_data()
{
    QTest::addColumn<QByteArray>("identifier");
    QTest::addColumn<quint32>("canId");
    QTest::newRow("standard") << QByteArray("2047") << quint32(2047);
    QTest::newRow("above 2047 without the DBC's flag") << QByteArray("2048") << quint32(0x20000800);
    // 2566834688 is 0x98FECA00: bit 31 is dropped, and 0x20000000 marks the stored CAN-ID as
    // extended.
    QTest::newRow("extended, bit 31 dropped") << QByteArray("2566834688") << quint32(0x38FECA00);
    // A hex identifier is accepted, and bit 31 makes even a small value extended.
    QTest::newRow("extended small identifier") << QByteArray("0x80000005") << quint32(0x20000005);
}

void tst_DbcImporter::rawCanIdentifiers()
{
    QFETCH(QByteArray, identifier);
    QFETCH(quint32, canId);
    // No header at all: a BO_ line on its own is enough for an import.
    const Run run = importRaw("BO_ " + identifier + " Frame: 8 ECU\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n");
    QVERIFY(run.succeeded);
    QCOMPARE(db->getCANIDList(Staging, TX), QList<quint32>{canId});
    // The single signal becomes element 0, and the bits after it in the 8-byte frame get no
    // padding.
    QCOMPARE(db->getDataElementList(Staging, canId, TX), QList<quint32>{0});
}

void tst_DbcImporter::unreadableFilesFail()
{
    const QByteArray open = "BO_ 2566834688 Msg: 8 Vector__XXX\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\nCM_ BO_ 2566834688 \"never closed;\n";
    for (int kind = 0; kind < 2; ++kind) {
        const Run broken = kind == 0 ? importJ1939(open) : importRaw(open);
        QVERIFY(!broken.succeeded);
        // Progress still reaches 100 when the parse fails.
        QCOMPARE(broken.lastProgress, 100);
        QCOMPARE(broken.errors.size(), 1);
        QVERIFY2(broken.errors.at(0).contains(QLatin1String("in.dbc:4")), qPrintable(broken.errors.at(0)));

        std::unique_ptr<BaseDataImporter> importer;
        if (kind == 0)
            importer = std::make_unique<DBCImporter>();
        else
            importer = std::make_unique<RawCanDBCImporter>();
        // missing.dbc is never written, so the importer gets a path with no file behind it.
        const Run missing = runImporter(*importer, db.get(), dir->filePath(QStringLiteral("missing.dbc")));
        QVERIFY(!missing.succeeded);
        QCOMPARE(missing.errors.size(), 1);

        // Only identifiers beyond 29 bits: nothing is imported, and the error names them.
        const Run far = kind == 0 ? importJ1939(head + "BO_ 4294967295 Far: 8 Vector__XXX\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n")
                                  : importRaw(head + "BO_ 4294967295 Far: 8 Vector__XXX\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n");
        // A file whose only message lies beyond 29 bits imports nothing and therefore fails, with
        // the one remark naming Far.
        QVERIFY(!far.succeeded);
        QCOMPARE(far.errors.size(), 1);
        QVERIFY2(far.errors.at(0).contains(QLatin1String("line 10: Far (identifier 4294967295)")), qPrintable(far.errors.at(0)));

        // Files that yield no frame: empty, a header only, or a file of another kind.
        for (const QByteArray &nothing : {QByteArray(), QByteArray("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: ECU\n"),
                                          QByteArray("SQLite format 3\0\x10\0\x01\x01", 21)}) {
            // The explicit length of 21 keeps the bytes after the embedded zero bytes, where a
            // plain literal would end.
            const Run empty = kind == 0 ? importJ1939(nothing) : importRaw(nothing);
            QVERIFY(!empty.succeeded);
            QCOMPARE(empty.errors.size(), 1);
            QVERIFY2(empty.errors.at(0).contains(QLatin1String("in.dbc")), qPrintable(empty.errors.at(0)));
        }
    }
    // The database was not reset between these runs, so empty lists show that no failed import of
    // either kind wrote anything.
    QVERIFY(db->getPGNList(Staging, TX).isEmpty());
    QVERIFY(db->getCANIDList(Staging, TX).isEmpty());
}

void tst_DbcImporter::failedWriteKeepsNothing()
{
    // Line 7 has no tables: the first write fails, the import fails and says why.
    DBCImporter importer;
    const Run run = runImporter(importer, db.get(),
                                write("BO_ 2566834688 Msg: 8 Vector__XXX\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n"), 7);
    QVERIFY(!run.succeeded);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY(run.errors.at(0).contains(QLatin1String("could not be written")));
}

QString tst_DbcImporter::canmatrixPython()
{
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const QString program = QStandardPaths::findExecutable(candidate);
        // A candidate is skipped only if it is neither found through the executable search nor
        // executable as a path.
        if (program.isEmpty() && !QFileInfo(candidate).isExecutable())
            continue;
        QProcess probe;
        // The probe starts candidate rather than the resolved program, and only a normal exit with
        // code 0 counts as success.
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import canmatrix.formats")});
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return QString();
}

void tst_DbcImporter::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("vehicle");
    const QDir corpus(qzwCorpusPath("/dbc"));
    // Rows are named folder/file and sorted by name; only files under vehicles are compared with
    // canmatrix.
    for (const char *folder : {"features", "vehicles"}) {
        const QDir d(corpus.filePath(QLatin1String(folder)));
        const QStringList files = d.entryList({QStringLiteral("*.dbc"), QStringLiteral("*.DBC")}, QDir::Files, QDir::Name);
        for (const QString &f : files)
            QTest::newRow(qPrintable(QLatin1String(folder) + QLatin1Char('/') + f))
                << d.filePath(f) << (QLatin1String(folder) == QLatin1String("vehicles"));
    }
    // A missing corpus yields no rows, and QSKIP in the data function skips the whole test, naming
    // the path.
    if (!corpus.exists())
        QSKIP(qPrintable(QStringLiteral("no DBC corpus at %1").arg(corpus.path())));
}

void tst_DbcImporter::corpus()
{
    QFETCH(QString, path);
    QFETCH(bool, vehicle);

    DBCImporter j1939;
    const Run first = runImporter(j1939, db.get(), path);
    RawCanDBCImporter raw;
    const Run second = runImporter(raw, db.get(), path, 0);
    QCOMPARE(first.lastProgress, 100);
    QCOMPARE(second.lastProgress, 100);
    // Both importers must agree on whether the file can be read.
    QCOMPARE(first.succeeded, second.succeeded);
    if (!first.succeeded) {
        // Only a broken file may fail, and it leaves nothing behind.
        QVERIFY(db->getPGNList(Staging, TX).isEmpty());
        QVERIFY(db->getCANIDList(0, TX).isEmpty());
        return;
    }
    // Files of other tools give no SPN numbers and hold no fixed DM1 message: they get none
    // of the remarks on numbers and DM1, and only the files whose signals do run past their
    // length (DLC) get that remark.
    // j1939.dbc gives SPN numbers to some signals only.
    static const QStringList pastTheirLength{QStringLiteral("bad_message_length.dbc"), QStringLiteral("FORD_CADS_64.dbc"),
                                             QStringLiteral("vw_pq.dbc")};
    const QString name = QFileInfo(path).fileName();
    // The remarks of both runs are held to the same rules.
    for (const QString &remark : first.errors + second.errors) {
        QVERIFY2(!remark.contains(QLatin1String("an earlier signal of their")) && !remark.contains(QLatin1String("fixed DM1")),
                 qPrintable(remark));
        QVERIFY2(name == QLatin1String("j1939.dbc") || !remark.contains(QLatin1String("no SPN attribute")), qPrintable(remark));
        QVERIFY2(pastTheirLength.contains(name) || !remark.contains(QLatin1String("reach beyond the length")), qPrintable(remark));
    }
    // Files under features end here, without the canmatrix comparison.
    if (!vehicle)
        return;

    // Every frame and signal that canmatrix reads is a CAN-ID with one element per signal.
    static const QString python = canmatrixPython();
    if (python.isEmpty())
        QSKIP("python3 with canmatrix is not installed");
    QProcess dump;
    // Prints one FRAME line per frame with id, 1 if extended, name and the comma-joined signal
    // names; logging is disabled so that canmatrix's log messages stay out of the output.
    dump.start(python, {QStringLiteral("-c"),
                        QStringLiteral("import sys, logging\nlogging.disable(logging.CRITICAL)\n"
                                       "import canmatrix.formats\n"
                                       "cm = canmatrix.formats.loadp_flat(sys.argv[1])\n"
                                       "for f in cm.frames:\n"
                                       "    print('FRAME', f.arbitration_id.id, int(f.arbitration_id.extended), f.name,"
                                       " ','.join(s.name for s in f.signals))\n"),
                        path});
    // Allows 120 seconds for large files; a timeout fails the row.
    QVERIFY(dump.waitForFinished(120000));
    // Element names (without multiplexer indicator) per CAN-ID name, and of the whole line.
    QHash<QString, quint32> idByName;
    QHash<QString, QSet<QString>> elementsByFrame;
    QSet<QString> allElements;
    for (const quint32 id : db->getCANIDList(0, TX)) {
        const QString name = db->getCANIDName(0, id, TX);
        idByName.insert(name, id);
        for (const quint32 n : db->getDataElementList(0, id, TX)) {
            ObjectDataBase::SPN e;
            QVERIFY(db->getDataElement(0, id, TX, n, e));
            // The part before the first blank drops a multiplexer indicator, so "Sel M" becomes
            // Sel and matches canmatrix's plain signal names.
            elementsByFrame[name].insert(e.name.section(QLatin1Char(' '), 0, 0));
            allElements.insert(e.name.section(QLatin1Char(' '), 0, 0));
        }
    }
    int frames = 0;
    const QStringList lines = QString::fromUtf8(dump.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        // Only lines of FRAME plus four fields count; a frame without signals still has five
        // fields, with the last one empty.
        if (f.size() != 5 || f[0] != QLatin1String("FRAME"))
            continue; // canmatrix's own complaints
        ++frames;
        // The pseudo-message of unplaced signals is no frame.
        if (f[3] == QLatin1String("VECTOR__INDEPENDENT_SIG_MSG")) {
            // canmatrix reports the pseudo-message as a frame, but no CAN-ID of that name may
            // exist.
            QVERIFY(!idByName.contains(f[3]));
            continue;
        }
        QVERIFY2(idByName.contains(f[3]), qPrintable(line));
        // The stored CAN-ID must equal canmatrix's id with the raw importer's extended flag added
        // when canmatrix marks the frame extended.
        QCOMPARE(idByName.value(f[3]), f[1].toUInt() | (f[2] == QLatin1String("1") ? RawCanDBCImporter::extendedFlag : 0));
        for (const QString &signal : f[4].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // canmatrix joins the signals of a message it refuses to the message before.
            QVERIFY2(elementsByFrame.value(f[3]).contains(signal) || allElements.contains(signal),
                     qPrintable(f[3] + QLatin1Char(' ') + signal));
        }
    }
    // A vehicle file that gives no frame at all fails, so a row cannot pass by comparing nothing.
    QVERIFY(frames > 0);
}

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code of the
// class declared in this file.
QTEST_GUILESS_MAIN(tst_DbcImporter)
#include "tst_dbcimporter.moc"
