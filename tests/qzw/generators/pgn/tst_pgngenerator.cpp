/*
 * Tests the J1939 PGN generator in its classic and V4 forms. Each test builds an object database
 * in memory with small helpers for lines, parameter groups, raw CAN frames and signals. It then
 * runs the generator into the test's temporary folder and checks fragments of the written
 * gen_pgn.c against expected text. The compile tests also generate gen_define.h and
 * gen_extern_decl.h and wrap gen_pgn.c in a probe.c. That probe references every static table and
 * adds array-count checks, and gcc then syntax-checks it; these tests skip when gcc is absent.
 * init renews the folder before each test function and cleanup releases it.
 */
#include "exchange/dbcimporter.h"
#include "corpuspath.h"
#include "generation/generatorfactory.h"
#include "generation/modelchecker.h"
#include "generators/pgn/pgngenerator.h"

#include "../fixtures/generatorfixtures.h"
#include "odlane/cohelper.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;

namespace {

// Shorthand for the two direction values that addPgn, addCanId, getPGNList and getSPNList take.
constexpr quint8 rx = ObjectDataBase::DirectionReceive;
constexpr quint8 tx = ObjectDataBase::DirectionTransmit;
// Data-type codes as the database stores them in spn.datatype, named after the type each one
// stands for. NoType (0) carries no width of its own, so Signal::bitSize supplies it, as in
// widthsWithoutStackType.
enum : quint16 {
    NoType = 0, Unsigned56 = 26, Unsigned11 = 108, Boolean = 1, Integer8 = 2, Integer16 = 3, Integer32 = 4, VisibleString = 9, Unsigned24 = 22, Unsigned64 = 27,
    Unsigned3 = 101, Unsigned7 = 105, Unsigned9 = 106, Unsigned21 = 119, StringAsterisk = 121
};

// One SPN or data element to add. Brace lists fill the fields in declaration order, so {113,
// Boolean, 2, "flag", "Flag"} sets implementation 2, variable flag and name Flag. The tables show
// implementation 0 held in an mv_ managed array and implementation 2 mapped through varname.
struct Signal
{
    // SPN number for a PGN signal. For a raw CAN frame it is the element number, printed as 256:0,
    // 256:1 in the comments of the generated arrays.
    quint32 number;
    quint16 datatype;
    quint8 implementation = 0;
    // Mapping expression for implementation 2. The mappingTables rows show that a plain name gains
    // an ampersand (flag becomes &flag), that "&var.f" and "*ptr" stay as written, and that the
    // string variable text stays bare.
    QString varname = QString();
    QString name = QString();
    // Initial value for managed variables. The expected J1939 arrays show "0" written with every
    // bit of the width set: 127 for 7 bits, 255 for 8, 2097151 for 21. Raw CAN elements keep their
    // own value, such as -5.
    QString defaultValue = QStringLiteral("0");
    // 0 and 65 with NoType are the widths that everySignalType expects the generator to refuse.
    quint16 bitSize = 16; // read for strings and for signals without a type of their width
};

// Adds a PGN named "pg<number>" in one direction and then its signals in list order. It returns
// false at the first database call that refuses, and whatever was added before that stays in the
// database. multiSource becomes the PGN's multisourceaddress, which multiSourceSlots shows as that
// many copies of each managed signal.
bool addPgn(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction, const QList<Signal> &signals_,
            quint8 multiSource = 0, bool safe = false)
{
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("pg%1").arg(number);
    pgn.direction = direction;
    pgn.multisourceaddress = multiSource;
    pgn.issafe = safe;
    // Signals can only be added under a PGN that exists, so a refused PGN stops the helper before
    // any signal is tried.
    if (!db.addPGN(line, number, pgn))
        return false;
    quint8 pos = 0;
    for (const Signal &signal : signals_) {
        ObjectDataBase::SPN spn;
        spn.name = signal.name;
        spn.varname = signal.varname;
        spn.datatype = signal.datatype;
        spn.bitsize = signal.bitSize;
        spn.implementation = signal.implementation;
        spn.defaultvalue = signal.defaultValue;
        spn.pos = pos++;
        // The product uses pos after the increment. The first signal therefore sits at bit 8, the
        // second at 16 and the fourth at 32. These are the positions the V4 rows {110, 8u, ...}
        // through {113, 32u, ...} of mappingTables expect.
        spn.bitposition = quint16(pos * 8);
        if (!db.addSPN(line, number, direction, signal.number, spn))
            return false;
    }
    return true;
}

// Adds a raw CAN frame named "frame" with its data elements. Unlike addPgn, it sets no name, bit
// size or position on the elements and leaves them as a default-constructed SPN has them. It stops
// at the first refused call.
bool addCanId(ObjectDataBase &db, quint8 line, quint32 canId, quint8 direction, const QList<Signal> &elements)
{
    ObjectDataBase::CANID id;
    id.name = QStringLiteral("frame");
    id.direction = direction;
    if (!db.addCANID(line, canId, id))
        return false;
    for (const Signal &signal : elements) {
        ObjectDataBase::SPN element;
        element.varname = signal.varname;
        element.datatype = signal.datatype;
        element.implementation = signal.implementation;
        element.defaultvalue = signal.defaultValue;
        if (!db.addDataElement(line, canId, direction, signal.number, element))
            return false;
    }
    return true;
}

// Stores each pair as a J1939 setting in the QMap's key order and returns false at the first
// setting the database refuses.
bool setJ1939(ObjectDataBase &db, const QMap<QString, QString> &settings)
{
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        if (!db.setJ1939Setting(it.key(), it.value()))
            return false;
    }
    return true;
}

// One J1939 line of every kind of signal: managed ones of several widths, application
// variables of several forms, a string, and the same numbers in both directions.
bool j1939Line(ObjectDataBase &db, quint8 line, const QString &pointerName = QStringLiteral("*ptr"))
{
    // Line kind 2 is the J1939 kind here; startAddresses gives its CANopen line kind 1. SPN 117
    // appears in 65262 in both directions, so each direction gets its own mv_u8 element (mv_u8[1]
    // and mv_u8[11] in the classic tables). The compile tests pass "(UNSIGNED8 *)&wide" as
    // pointerName so the expression resolves against the probe's wide variable.
    return addLine(db, line, 2)
           && addPgn(db, line, 65262, rx,
                     {{110, Unsigned7}, {111, Unsigned21}, {112, Unsigned64}, {113, Boolean, 2, "flag", "Flag"},
                      {114, Unsigned9, 2, "&var.f"}, {115, Unsigned24, 2, pointerName}, {116, StringAsterisk, 2, "text"},
                      {117, Unsigned8}})
           && addPgn(db, line, 65262, tx, {{117, Unsigned8}, {118, Unsigned16, 2, "speed"}})
           && addPgn(db, line, 61444, tx, {{190, Unsigned3}});
}

// Creates the PgnV4 or Pgn generator through the factory. The static_cast does no check, so both
// factory kinds must yield a PGNGeneratorBase. A null result passes through, and generate tests
// for it.
std::unique_ptr<PGNGeneratorBase> makeGenerator(bool v4)
{
    return std::unique_ptr<PGNGeneratorBase>(static_cast<PGNGeneratorBase *>(
        GeneratorFactory::create(v4 ? GeneratorFactory::PgnV4 : GeneratorFactory::Pgn, GeneratorSetup())));
}

// Text of gen_pgn.c followed by a definition that uses every static table and array, as the
// configuration records will.
QString withUses(const QString &text)
{
    // Multiline mode lets ^ match at each line start. The lazy part stops at the first bracket, so
    // "static UNSIGNED8\tmv_u8[14]= {" captures mv_u8, and "static  CO_CONST J1939_MAPPING_T
    // rx_mapping_65262[] = {" captures rx_mapping_65262.
    static const QRegularExpression table(QStringLiteral("^static [^\\n]*?(\\w+)\\["),
                                          QRegularExpression::MultilineOption);
    QStringList uses;
    // Each name goes in as a const void pointer, so arrays of any element type fit one initialiser
    // and gcc no longer sees them as defined but unused.
    for (auto it = table.globalMatch(text); it.hasNext();)
        uses << QStringLiteral("(const void *)") + it.next().captured(1);
    // With no static array found, the text comes back unchanged rather than with an array that has
    // an empty initialiser.
    if (uses.isEmpty())
        return text;
    return text + QStringLiteral("const void *const stackstubUses[] = { %1 };\n").arg(uses.join(QStringLiteral(", ")));
}

// The configuration arrays sized by their initialisers, followed by checks that make the
// compiler refuse an array whose entries differ from the count its head names.
QString withConfigCountChecks(QString text)
{
    // The lookahead accepts a head only when '=' follows the closing bracket.
    // "jPgnTransmitConfig[J1939_TRANSMIT_PGN_CNT] = {" therefore matches, with the name and
    // J1939_TRANSMIT_PGN_CNT captured, while a use such as "&jPgnTransmitConfig[0]," does not. The
    // \w* part also takes per-line names such as jPgnTransmitConfig_l0.
    static const QRegularExpression head(QStringLiteral("(jPgn(?:Transmit|Receive)Config\\w*)\\[([^\\]]+)\\](?=\\s*=)"));
    QString checks;
    for (auto it = head.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The array length is 1 when the initialiser count equals the named count and -1
        // otherwise, and gcc rejects a negative size. For [3] = { 1, 2 } the quotient is 2, so the
        // size is -1.
        checks += QStringLiteral("typedef char %1Check[(sizeof(%1) / sizeof(%1[0]) == (%2)) ? 1 : -1];\n")
                      .arg(m.captured(1), m.captured(2));
    }
    // Sizes are removed only after every head has been read. With the count kept in the brackets,
    // sizeof would always equal it, and no check could fail.
    text.replace(head, QStringLiteral("\\1[]"));
    return text + checks;
}

} // namespace

// Test cases run in declaration order. Each _data slot supplies the rows of the test named after
// it.
class tst_PGNGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test function and sets up what the generators need from the
    // application.
    void initTestCase() { initApplication(); }
    // Each test function starts with a renewed folder, so files such as no_stdlib_include.txt or a
    // prewritten gen_pgn.c never carry over to the next test.
    void init() { tempDir.renew(); }
    void cleanup() { tempDir.release(); }

    void addressClaiming_data();
    void addressClaiming();
    void head_data();
    void head();
    void managedVariables_data();
    void managedVariables();
    void multiSourceSlots();
    void nameInitialisation();
    void mappingTables_data();
    void mappingTables();
    void widthsWithoutStackType_data();
    void widthsWithoutStackType();
    void everySignalType_data();
    void everySignalType();
    void filesCompile_data();
    void filesCompile();
    void rawCanTablesCompile_data();
    void rawCanTablesCompile();
    void configTables_data();
    void configTables();
    void startAddresses_data();
    void startAddresses();
    void stackInit_data();
    void stackInit();
    void completeFilesCompile_data();
    void completeFilesCompile();
    void countMismatchFailsCompile();
    void corpusDbcLinesCompile_data();
    void corpusDbcLinesCompile();
    void unopenableFileIsError();

private:
    // Output folder of every generator run and of probe.c, shared by generate and compile within
    // one test function.
    TestFolder tempDir;
    QString generate(ObjectDataBase &db, bool v4);
    // Generates gen_define.h, gen_extern_decl.h and gen_pgn.c and compiles gen_pgn.c with
    // -Wall -Wextra -Werror; not strict: without the warnings of the known start-function findings.
    bool compile(ObjectDataBase &db, bool v4, QString &log, bool strict = true, const QStringList &defines = {});
};

// Returns an empty string when the factory gives no generator, the run fails or the generator
// records an error. Callers asserting !isEmpty() or contains() therefore fail on any of the three.
QString tst_PGNGenerator::generate(ObjectDataBase &db, bool v4)
{
    std::unique_ptr<PGNGeneratorBase> generator = makeGenerator(v4);
    if (!generator || !runGenerator(*generator, db, tempDir->path()) || generator->hasError())
        return QString();
    return readText(QDir(tempDir->path()).filePath(QStringLiteral("gen_pgn.c")));
}

void tst_PGNGenerator::addressClaiming_data()
{
    // The same check runs for the classic and the V4 generator.
    QTest::addColumn<bool>("v4");
    QTest::newRow("classic") << false;
    QTest::newRow("V4") << true;
}

void tst_PGNGenerator::addressClaiming()
{
    QFETCH(bool, v4);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}));
    QVERIFY(addLine(db, 1, 1) && addPgn(db, 1, 0xFEF2, tx, {}) && addPgn(db, 1, 0xFEF3, tx, {}));
    QVERIFY(addLine(db, 2, 1) && addPgn(db, 2, 0xFEF2, tx, {}));
    QVERIFY(db.setJ1939Setting(QStringLiteral("identitynumber"), QStringLiteral("0x1234,77")));
    QVERIFY(db.setJ1939Setting(QStringLiteral("addresscapable"), QStringLiteral("1")));
    // Running twice must still leave a single 0xEE00 per line (count 1 below), so a repeated run
    // does not add the group again.
    for (int run = 0; run < 2; ++run)
        QVERIFY(!generate(db, v4).isEmpty());

    for (quint8 line : {0, 1}) {
        QCOMPARE(db.getPGNList(line, tx).count(0xEE00u), 1);
        ObjectDataBase::PGN pgn;
        QVERIFY(db.getPGN(line, 0xEE00, tx, pgn));
        QCOMPARE(pgn.name, QStringLiteral("Address Claiming"));
        QCOMPARE(pgn.priority, quint8(6));
        QCOMPARE(pgn.inhibittime_ms, quint16(250));
        const QList<quint32> spns = db.getSPNList(line, 0xEE00, tx);
        // The classic group has an extra SPN 0 between 2841 and 2842, which V4 lacks. That gives
        // ten mappings in classic and nine in V4, the same counts configTables expects.
        QCOMPARE(spns, v4 ? QList<quint32>({2837, 2838, 2840, 2839, 2841, 2842, 2843, 2846, 2844})
                          : QList<quint32>({2837, 2838, 2840, 2839, 2841, 0, 2842, 2843, 2846, 2844}));
        ObjectDataBase::SPN spn;
        QVERIFY(db.getSPN(line, 0xEE00, tx, 2837, spn));
        QCOMPARE(spn.defaultvalue, line == 0 ? QStringLiteral("0x1234") : QStringLiteral("77"));
        // 119 is Unsigned21 in the enum above.
        QCOMPARE(spn.datatype, quint16(119));
        QCOMPARE(spn.implementation, quint8(0));
        QVERIFY(db.getSPN(line, 0xEE00, tx, 2846, spn));
        // Where SPN 2846 sits in the group differs between the stacks: bit 60 in V4, 0 in classic.
        QCOMPARE(spn.bitposition, quint16(v4 ? 60 : 0));
        QVERIFY(db.getSPN(line, 0xEE00, tx, 2844, spn));
        QCOMPARE(spn.defaultvalue, QStringLiteral("1"));
    }
    QVERIFY(!db.hasPGN(2, 0xEE00, tx));
}

// Each row gives the include block expected between the header comment and the memory-specifier
// macros. stdlib.h comes first unless a marker file lies in the output folder. The UDS rows add an
// ISO-TP header (iso_tp.h classic, core_isotp.h V4) and uds_uds.h before gen_extern_decl.h.
void tst_PGNGenerator::head_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("noStdlib");
    QTest::addColumn<QString>("uds");
    QTest::addColumn<QString>("includes");
    const QString classic = QStringLiteral("#include <gen_define.h>\n#include <j1939_j1939.h>\n");
    const QString tail = QStringLiteral("#include <gen_extern_decl.h>\n\n/* definition of memory specifier */\n");
    QTest::newRow("classic") << false << false << "" << "#include <stdlib.h>\n\n" + classic + tail;
    QTest::newRow("classic, no stdlib") << false << true << "" << classic + tail;
    QTest::newRow("classic, UDS") << false << true << "udsclient_supported"
                                  << classic + "#include <iso_tp.h>\n#include <uds_uds.h>\n" + tail;
    QTest::newRow("V4, UDS") << true << true << "udsserver_supported"
                             << classic + "#include <core_isotp.h>\n#include <uds_uds.h>\n" + tail;
}

void tst_PGNGenerator::head()
{
    QFETCH(bool, v4);
    QFETCH(bool, noStdlib);
    QFETCH(QString, uds);
    QFETCH(QString, includes);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}));
    if (!uds.isEmpty())
        QVERIFY(db.setGeneralSetting(uds, QStringLiteral("1")));
    // An empty no_stdlib_include.txt in the output folder is what drops the stdlib.h include in
    // the noStdlib rows.
    if (noStdlib)
        QVERIFY(writeText(QDir(tempDir->path()).filePath(QStringLiteral("no_stdlib_include.txt")), QString()));
    const QString text = generate(db, v4);
    // Prefix of the CONST and HANDLE_WATCHDOG macros: CO in classic output, CORE in V4.
    const QString core = v4 ? QStringLiteral("CORE") : QStringLiteral("CO");
    // Only the start of the header comment is fixed, ending in " (V4)" for the V4 generator. The
    // text after it on that line may vary.
    QVERIFY2(text.startsWith(QStringLiteral("/*\n * J1939 PGN definitions for demo - generated by J1939 Zymoplan 4.2.0%1\n * ")
                                 .arg(v4 ? " (V4)" : "")),
             qPrintable(text));
    // arg fills every %1 with the same prefix, so all five macro lines follow the stack.
    const QString expected = QStringLiteral(" */\n\n") + includes
                             + QStringLiteral("#ifndef %1_CONST\n#define %1_CONST const\n#endif\n\n"
                                              "/* definition of watchdog handle during initialization */\n"
                                              "#ifndef %1_HANDLE_WATCHDOG\n#define %1_HANDLE_WATCHDOG\n"
                                              "#endif /* %1_HANDLE_WATCHDOG */\n\n\n"
                                              "\n/* definition of managed variables */\n")
                                   .arg(core);
    QVERIFY2(text.contains(expected), qPrintable(text));
}

// init_static_variables "1" asks for arrays with initialisers, and "0" for bare declarations. The
// bare case is checked for classic only.
void tst_PGNGenerator::managedVariables_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("initialise");
    QTest::newRow("classic, initialised") << false << "1";
    QTest::newRow("V4, initialised") << true << "1";
    QTest::newRow("classic, bare") << false << "0";
}

void tst_PGNGenerator::managedVariables()
{
    QFETCH(bool, v4);
    QFETCH(QString, initialise);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && j1939Line(db, 0));
    QVERIFY(db.setGeneralSetting(QStringLiteral("init_static_variables"), initialise));
    // Identity 0x12345 is expected as 74565UL in mv_u32, and manufacturer code 700 as 700u in
    // mv_u16.
    QVERIFY(setJ1939(db, {{"identitynumber", "0x12345"}, {"manufacturercode", "700"}, {"function", "300"}}));
    QVERIFY(addLine(db, 1, 4)
            && addCanId(db, 1, 0x100, rx, {{0, Integer8, 0, "", "", "-5"}, {1, Integer16, 0, "", "", "-300"},
                                          {2, Integer32, 0, "", "", "7"}}));
    const QString text = generate(db, v4);
    // Only the classic address claim holds a managed element for SPN 0. That is why mv_u8 has
    // twelve entries in classic and eleven in V4.
    const QString reserved = v4 ? QString() : QStringLiteral(",\n\t(UNSIGNED8)0u /* 0-60928:0 */");
    // The bare form lists only the array sizes, all taken from the classic count, and ends at the
    // mapping section heading.
    const QString expected = initialise != QLatin1String("1")
        ? QStringLiteral("static UNSIGNED8\tmv_u8[%1];\nstatic INTEGER8\tmv_i8[1];\nstatic UNSIGNED16\tmv_u16[1];\n"
                         "static INTEGER16\tmv_i16[1];\nstatic UNSIGNED32\tmv_u32[2];\nstatic INTEGER32\tmv_i32[1];\n"
                         "static UNSIGNED64\tmv_u64[1];\n\n/*  PGN Mapping Definitions */\n")
              .arg(12)
        : QStringLiteral("static UNSIGNED8\tmv_u8[%1]= {\n"
                         "\t(UNSIGNED8)127u /* 0-65262:110 */,\n"
                         "\t(UNSIGNED8)255u /* 0-65262:117 */,\n"
                         "\t(UNSIGNED8)0u /* 0-60928:2840 */,\n"
                         "\t(UNSIGNED8)0u /* 0-60928:2839 */,\n"
                         "\t(UNSIGNED8)44u /* 0-60928:2841 */%2,\n"
                         "\t(UNSIGNED8)0u /* 0-60928:2842 */,\n"
                         "\t(UNSIGNED8)0u /* 0-60928:2843 */,\n"
                         "\t(UNSIGNED8)0u /* 0-60928:2846 */,\n"
                         "\t(UNSIGNED8)0u /* 0-60928:2844 */,\n"
                         "\t(UNSIGNED8)7u /* 0-61444:190 */,\n"
                         "\t(UNSIGNED8)255u /* 0-65262:117 */};\n"
                         "static INTEGER8\tmv_i8[1]= {\n\t(INTEGER8)-5u /* 1-256:0 */};\n"
                         "static UNSIGNED16\tmv_u16[1]= {\n\t(UNSIGNED16)700u /* 0-60928:2838 */};\n"
                         "static INTEGER16\tmv_i16[1]= {\n\t(INTEGER16)-300u /* 1-256:1 */};\n"
                         "static UNSIGNED32\tmv_u32[2]= {\n\t(UNSIGNED32)2097151UL /* 0-65262:111 */,\n"
                         "\t(UNSIGNED32)74565UL /* 0-60928:2837 */};\n"
                         "static INTEGER32\tmv_i32[1]= {\n\t(INTEGER32)7UL /* 1-256:2 */};\n"
                         "static UNSIGNED64\tmv_u64[1]= {\n"
                         "\tU64_SET(0xff,0xff,0xff,0xff,0xff,0xff,0xff,0xff) /* 0-65262:112 */};\n")
              .arg(v4 ? 11 : 12)
              .arg(reserved);
    QString adjusted = expected;
    if (v4) // the V4 run never marks itself multi-line: comments without the line
        adjusted.replace(QRegularExpression(QStringLiteral("/\\* \\d+-")), QStringLiteral("/* "));
    QVERIFY2(text.contains(QStringLiteral("\n/* definition of managed variables */\n") + adjusted), qPrintable(text));
}

// A multi-source PGN with three source slots gets three consecutive mv_u8 elements per managed
// signal. Its pointer table lists only the first of each, mv_u8[0] and mv_u8[3]. The count 14 is 6
// for 0xFEF1, 1 for 0xFEF2 and the 7 V4 NAME elements.
void tst_PGNGenerator::multiSourceSlots()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 2));
    QVERIFY(addPgn(db, 0, 0xFEF1, rx, {{1, Unsigned8}, {2, Unsigned8}}, 3));
    QVERIFY(addPgn(db, 0, 0xFEF2, rx, {{3, Unsigned8}}));
    QVERIFY(db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1")));
    const QString text = generate(db, true);
    // Three copies of each of the two, then the single one of the next PGN, then the NAME.
    QVERIFY2(text.contains(QStringLiteral("static UNSIGNED8\tmv_u8[14]= {\n"
                                          "\t(UNSIGNED8)255u /* 65265:1 */,\n\t(UNSIGNED8)255u /* 65265:1 */,\n"
                                          "\t(UNSIGNED8)255u /* 65265:1 */,\n\t(UNSIGNED8)255u /* 65265:2 */,\n"
                                          "\t(UNSIGNED8)255u /* 65265:2 */,\n\t(UNSIGNED8)255u /* 65265:2 */,\n"
                                          "\t(UNSIGNED8)255u /* 65266:3 */,\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("static UNSIGNED8 * rx_mapping_65265_data[] = {\n\t&mv_u8[0],\n\t&mv_u8[3]\n};\n")),
             qPrintable(text));
}

void tst_PGNGenerator::nameInitialisation()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}) && addJ1939Line(db, 1, {0xFEF1}));
    QVERIFY(setJ1939(db, {{"identitynumber", "0x10,"}, {"manufacturercode", "7,8"}, {"ecuinstance", "1,bad"},
                          {"addresscapable", "1"}}));
    std::unique_ptr<PGNGeneratorBase> generator = makeGenerator(false);
    // writeManagedVariableInit is called only after a full run, on the same generator, so it works
    // on the state that run left.
    QVERIFY(runGenerator(*generator, db, tempDir->path()));
    // NAME order puts the ECU instance (mv_u8[0]) before the function instance (mv_u8[1]);
    // an empty or unreadable value starts at 0, as in the initialised arrays.
    QCOMPARE(generator->writeManagedVariableInit(true),
             QStringLiteral("\tmv_u32[0] = 0x10;\n\tmv_u16[0] = 7;\n\tmv_u8[1] = 0;\n\tmv_u8[0] = 1;\n"
                            "\tmv_u8[2] = 0;\n\tmv_u8[4] = 0;\n\tmv_u8[5] = 0;\n\tmv_u8[7] = 1;\n\tmv_u8[6] = 0;\n"
                            "\tmv_u32[1] = 0;\n\tmv_u16[1] = 8;\n\tmv_u8[9] = 0;\n\tmv_u8[8] = 0;\n"
                            "\tmv_u8[10] = 0;\n\tmv_u8[12] = 0;\n\tmv_u8[13] = 0;\n\tmv_u8[15] = 1;\n"
                            "\tmv_u8[14] = 0;\n"));
}

// Classic rows read { pointer, width, SPN, tag }, such as { &mv_u8[0], 7u, 110u, ... }. V4 rows
// read { SPN, bit position, width, tag }, with the pointers in a separate _data array. Widths the
// stack lacks keep their width but take a wider type tag: 21 bits give U32, 9 bits U16 and 24 bits
// U32. Only 7 bits keep CORE_DTYPE_U7.
void tst_PGNGenerator::mappingTables_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("dynamic");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QStringList>("blocks");

    QTest::newRow("classic") << false << false << false << QStringList{
        "/*  PGN Mapping Definitions */\n/* PGN 65262/0xfeee pg65262 */\n"
        "static  CO_CONST J1939_MAPPING_T rx_mapping_65262[] = {\n"
        "\t{ &mv_u8[0], 7u, 110u, CORE_DTYPE_U7 },\n"
        "\t{ &mv_u32[0], 21u, 111u, CORE_DTYPE_U32 },\n"
        "\t{ &mv_u64[0], 64u, 112u, CORE_DTYPE_U64 },\n"
        "\t{ &flag, 1u, 113u, CORE_DTYPE_U1 }\t/* Flag */,\n"
        "\t{ &var.f, 9u, 114u, CORE_DTYPE_U16 },\n"
        "\t{ *ptr, 24u, 115u, CORE_DTYPE_U32 },\n"
        "\t{ text, 16u, 116u, CORE_DTYPE_STRING_ASTERIKS },\n"
        "\t{ &mv_u8[1], 8u, 117u, CORE_DTYPE_U8 }\n};\n\n",
        // each direction addresses its own element of SPN 117
        "static  CO_CONST J1939_MAPPING_T tx_mapping_65262[] = {\n"
        "\t{ &mv_u8[11], 8u, 117u, CORE_DTYPE_U8 },\n\t{ &speed, 16u, 118u, CORE_DTYPE_U16 }\n};\n\n",
        "static  CO_CONST J1939_MAPPING_T tx_mapping_60928[] = {\n"};
    // With dynamic support the tables lose their CONST and gain a trailing 0u. With two lines,
    // their names take the line prefix, l0_ and l3_, even though the lines are not numbered
    // consecutively.
    QTest::newRow("classic, dynamic, two lines") << false << true << true << QStringList{
        "static J1939_MAPPING_T l0_rx_mapping_65262[] = {\n\t{ &mv_u8[0], 7u, 110u, CORE_DTYPE_U7, 0u },\n",
        "static J1939_MAPPING_T l3_tx_mapping_61444[] = {\n"};
    // The V4 _data arrays cast every pointer to UNSIGNED8 * except those already pointing into
    // mv_u8.
    QTest::newRow("V4") << true << false << false << QStringList{
        "static  CORE_CONST J1939_MAPPING_T rx_mapping_65262[] = {\n"
        "\t{ 110, 8u, 7u, CORE_DTYPE_U7 },\n"
        "\t{ 111, 16u, 21u, CORE_DTYPE_U32 },\n"
        "\t{ 112, 24u, 64u, CORE_DTYPE_U64 },\n"
        "\t{ 113, 32u, 1u, CORE_DTYPE_U1 }\t/* Flag */,\n",
        "static UNSIGNED8 * rx_mapping_65262_data[] = {\n"
        "\t&mv_u8[0],\n\t(UNSIGNED8 *)&mv_u32[0],\n\t(UNSIGNED8 *)&mv_u64[0],\n",
        "\t(UNSIGNED8 *)&flag,\n\t(UNSIGNED8 *)&var.f,\n\t(UNSIGNED8 *)*ptr,\n\t(UNSIGNED8 *)text,\n\t&mv_u8[1]\n};\n",
        "static UNSIGNED8 * tx_mapping_60928_data[] = {\n\t(UNSIGNED8 *)&mv_u32[1],\n\t(UNSIGNED8 *)&mv_u16[0],\n"
        "\t&mv_u8[2],\n"};
}

void tst_PGNGenerator::mappingTables()
{
    QFETCH(bool, v4);
    QFETCH(bool, dynamic);
    QFETCH(bool, multi);
    QFETCH(QStringList, blocks);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && j1939Line(db, 0));
    if (multi)
        QVERIFY(j1939Line(db, 3));
    if (dynamic)
        QVERIFY(db.setJ1939Setting(QStringLiteral("dynsupport"), QStringLiteral("1")));
    const QString text = generate(db, v4);
    for (const QString &block : blocks)
        QVERIFY2(text.contains(block), qPrintable(block + QStringLiteral("\n----\n") + text));
    // Classic writes a tx_mapping_60928 table, as the first row expects, but V4 must not.
    if (v4) // the Address Claiming group has only its byte pointers
        QVERIFY(!text.contains(QStringLiteral("tx_mapping_60928[]")));
}

void tst_PGNGenerator::widthsWithoutStackType_data()
{
    QTest::addColumn<bool>("v4");
    QTest::newRow("classic") << false;
    QTest::newRow("V4") << true;
}

// Widths the stack has no type or tag of (11, 28 and 56 bits, as DBC files bring them): each
// value is held in the next wider array or variable and mapped with its own length.
void tst_PGNGenerator::widthsWithoutStackType()
{
    QFETCH(bool, v4);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 2));
    QVERIFY(db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1")));
    // The first signal takes its 56-bit width from the type with bitSize 0. The second and third
    // are NoType with 28 bits, one managed and one through width28. The last is an 11-bit type.
    QVERIFY(addPgn(db, 0, 0xFEF1, tx,
                   {{1, Unsigned56, 0, "", "", "0", 0}, {2, NoType, 0, "", "", "0", 28},
                    {3, NoType, 2, "width28", "", "0", 28}, {4, Unsigned11, 0, "", "", "0", 0}}));
    const QString text = generate(db, v4);
    // Behind the NAME fields of the Address Claiming group.
    const QStringList blocks = v4 ? QStringList{"\t{ 1, 8u, 56u, CORE_DTYPE_U56 },\n\t{ 2, 16u, 28u, CORE_DTYPE_U32 },\n"
                                                "\t{ 3, 24u, 28u, CORE_DTYPE_U32 },\n\t{ 4, 32u, 11u, CORE_DTYPE_U16 }\n",
                                                "(UNSIGNED8 *)&mv_u64[0],\n\t(UNSIGNED8 *)&mv_u32[1],\n"
                                                "\t(UNSIGNED8 *)&width28,\n\t(UNSIGNED8 *)&mv_u16[1]\n"}
                                  : QStringList{"\t{ &mv_u64[0], 56u, 1u, CORE_DTYPE_U56 },\n"
                                                "\t{ &mv_u32[1], 28u, 2u, CORE_DTYPE_U32 },\n"
                                                "\t{ &width28, 28u, 3u, CORE_DTYPE_U32 },\n"
                                                "\t{ &mv_u16[1], 11u, 4u, CORE_DTYPE_U16 }\n"};
    for (const QString &block : blocks)
        QVERIFY2(text.contains(block), qPrintable(block + QStringLiteral("\n----\n") + text));
    // The 28-bit managed signal closes the mv_u32 initialiser with all 28 bits set, 2^28 - 1 =
    // 268435455.
    QVERIFY2(text.contains(QStringLiteral("\t(UNSIGNED32)268435455UL /* 65265:2 */};\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("mv_u64[1]= {\n\tU64_SET(0xff,0xff,0xff,0xff,0xff,0xff,0xff,0xff) /* 65265:1 */};\n")),
             qPrintable(text));
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    QString log;
    // Strict compile: the wider holder arrays and type tags must exist in the stack's headers.
    QVERIFY2(compile(db, v4, log), qPrintable(log));
}

// Every type of the data-type table as a managed J1939 signal and as an application variable,
// in both stacks, and signals without a type of no width or a width beyond 64 bits: the model
// check refuses the signal naming SPN, PGN and type, or gen_define.h, gen_extern_decl.h and
// gen_pgn.c compile against the stack's types, with no managed-variable array, type name or
// CORE_DTYPE_ tag the stack does not have. The generator itself refuses the widthless rows.
void tst_PGNGenerator::everySignalType_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<quint8>("implementation");
    QTest::addColumn<quint16>("type");
    QTest::addColumn<quint16>("bitSize");
    QTest::addColumn<bool>("mapped");
    for (const bool v4 : {false, true}) {
        for (const quint8 implementation : {quint8(0), quint8(2)}) {
            const char *stack = v4 ? "V4" : "classic";
            const char *kind = implementation == 0 ? "managed" : "application";
            // Each code of COHelper's data-type table becomes a row at width 16 that is expected
            // to map. The three rows below cover the NoType widths 64, 0 and 65.
            for (const quint16 type : COHelper::dataTypeCodes()) {
                QTest::addRow("%s, %s, %s", stack, kind, qPrintable(COHelper::index2DataTypeString(type)))
                    << v4 << implementation << type << quint16(16) << true;
            }
            QTest::addRow("%s, %s, no type, 64 bits", stack, kind)
                << v4 << implementation << quint16(NoType) << quint16(64) << true;
            QTest::addRow("%s, %s, no type, no width", stack, kind)
                << v4 << implementation << quint16(NoType) << quint16(0) << false;
            QTest::addRow("%s, %s, no type, 65 bits", stack, kind)
                << v4 << implementation << quint16(NoType) << quint16(65) << false;
        }
    }
}

// Rows that must not map show that a refused signal leaves the output alone. gen_pgn.c holds "old"
// beforehand and must keep it. runGenerator still returns true, but the generator reports signal 1
// of PGN 0xfef1.
void tst_PGNGenerator::everySignalType()
{
    QFETCH(bool, v4);
    QFETCH(quint8, implementation);
    QFETCH(quint16, type);
    QFETCH(quint16, bitSize);
    QFETCH(bool, mapped);
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 2));
    // String types get an empty default and every other type gets "0".
    const QString value = COHelper::isString(type) ? QString() : QStringLiteral("0");
    const QString varname = implementation == 2 ? QStringLiteral("sig") : QString();
    QVERIFY(addPgn(db, 0, 0xFEF1, tx, {{1, type, implementation, varname, "sig", value, bitSize}}));
    if (!mapped) {
        const QString path = QDir(tempDir->path()).filePath(QStringLiteral("gen_pgn.c"));
        QVERIFY(writeText(path, QStringLiteral("old")));
        std::unique_ptr<PGNGeneratorBase> generator = makeGenerator(v4);
        QVERIFY(runGenerator(*generator, db, tempDir->path()));
        QVERIFY(generator->hasError());
        QVERIFY2(generator->getErrorText().contains(QStringLiteral("signal 1 of PGN 0xfef1")),
                 qPrintable(generator->getErrorText()));
        QCOMPARE(readText(path), QStringLiteral("old"));
        return;
    }

    ModelChecker checker;
    QStringList refusals;
    // Only refusals of SPN 1 in PGN 65265 (0xFEF1) count, so other messages from the check do not
    // decide the row.
    connect(&checker, &ModelChecker::newError, this, [&refusals](const QString &text) {
        if (text.startsWith(QStringLiteral("<strong>Error: </strong>The SPN 1 in PGN 65265")))
            refusals << text;
    });
    checker.checkJ1939Line(0, &db, {});
    // The unsigned integers are managed variables and every number an application variable:
    // the check must let them through.
    const QList<quint16> unsignedTypes = {Boolean, 5, 6, 7, Unsigned24, Unsigned64, Unsigned3, Unsigned9, Unsigned21};
    const QList<quint16> signedAndReal = {Integer8, Integer16, Integer32, 8, 16, 17, 21};
    // A type is supported when it is in the unsigned list for either kind, or in the
    // signed-and-real list with implementation 2.
    const bool supported = unsignedTypes.contains(type) || (implementation == 2 && signedAndReal.contains(type));
    // A refused type must be unsupported, refused exactly once, and named in the message. A type
    // the check lets through must compile, whether or not it is in the lists.
    if (!refusals.isEmpty()) {
        QVERIFY2(!supported, qPrintable(refusals.first()));
        QCOMPARE(refusals.size(), 1);
        const QString expected = QStringLiteral("<strong>Error: </strong>The SPN 1 in PGN 65265 of type %1 cannot be ")
                                     .arg(COHelper::index2DataTypeString(type));
        QVERIFY2(refusals.first().startsWith(expected), qPrintable(refusals.first()));
        return;
    }
    QString log;
    QVERIFY2(compile(db, v4, log), qPrintable(log));
}

bool tst_PGNGenerator::compile(ObjectDataBase &db, bool v4, QString &log, bool strict, const QStringList &defines)
{
    const QString dir = tempDir->path();
    const bool hasRawCan = !db.getCANIDList(0, 0).isEmpty() || !db.getCANIDList(1, 0).isEmpty();
    auto define = std::unique_ptr<AbstractGenerator>(
        GeneratorFactory::create(v4 ? GeneratorFactory::GenDefine : GeneratorFactory::CoDefine, GeneratorSetup()));
    auto decl = std::unique_ptr<AbstractGenerator>(
        GeneratorFactory::create(v4 ? GeneratorFactory::ExtDeclV4 : GeneratorFactory::ExtDecl, GeneratorSetup()));
    std::unique_ptr<PGNGeneratorBase> pgn = makeGenerator(v4);
    // The PGN run adds the NAME first, as in a generation run.
    if (!runGenerator(*pgn, db, dir) || pgn->hasError()
        || !runGenerator(*define, db, dir, [hasRawCan](AbstractGenerator &g) {
               g.hasJ1939 = true;
               g.multiProtocol = hasRawCan;
           })
        || define->hasError() || !runGenerator(*decl, db, dir) || decl->hasError() || !writeStackHeaders(dir, v4)) {
        log = QStringLiteral("generation failed");
        return false;
    }
    const QString text = readText(QDir(dir).filePath(QStringLiteral("gen_pgn.c")));
    // What the application defines beyond gen_extern_decl.h: a structure, a variable named
    // through an expression, and (classic) the variables of safe PGNs.
    const QString application = QStringLiteral(
        "#include \"gen_define.h\"\n#include \"j1939_j1939.h\"\n"
        "struct { UNSIGNED16 f; } var;\nUNSIGNED24 wide;\nUNSIGNED16 safeValue;\nUNSIGNED8 safeOut;\n");
    // probe.c is made of the application's own definitions, then gen_pgn.c with its static arrays
    // referenced and its configuration counts checked. A failed write returns false and leaves the
    // log untouched.
    if (!writeText(QDir(dir).filePath(QStringLiteral("probe.c")), application + withConfigCountChecks(withUses(text))))
        return false;
    QStringList args = defines;
    // The lenient form leaves out what the J1939 start function writes as it stands: the FD
    // modes parameter of the old structure goes unused, and a UDS client without ISO-TP
    // leaves the ISO-TP counts of the common values to their zero default.
    if (!strict)
        args << QStringLiteral("-Wno-unused-parameter") << QStringLiteral("-Wno-unused-variable")
             << QStringLiteral("-Wno-missing-field-initializers");
    // More than one line needs the stack stub's multi-line variant, selected by this define.
    if (db.getLineList().size() > 1)
        args << QStringLiteral("-DSTACKSTUB_MULTI_LINE");
    const bool ok = gccSyntaxCheck(dir, QStringLiteral("probe.c"), args, &log);
    if (!ok)
        log += text;
    return ok;
}

// Each stack compiles one line, two lines with dynamic support, and one line with safety support.
void tst_PGNGenerator::filesCompile_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("safety");
    QTest::addColumn<QString>("dynamic");
    for (bool v4 : {false, true}) {
        const char *flavour = v4 ? "V4" : "classic";
        QTest::addRow("%s, one line", flavour) << v4 << 1 << "0" << "0";
        QTest::addRow("%s, two lines, dynamic", flavour) << v4 << 2 << "0" << "1";
        QTest::addRow("%s, safety support", flavour) << v4 << 1 << "1" << "0";
    }
}

void tst_PGNGenerator::filesCompile()
{
    QFETCH(bool, v4);
    QFETCH(int, lines);
    QFETCH(QString, safety);
    QFETCH(QString, dynamic);
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (int l = 0; l < lines; ++l)
        QVERIFY(j1939Line(db, quint8(l), QStringLiteral("(UNSIGNED8 *)&wide")));
    // A safe received PGN mapped to safeValue, which probe.c defines, and a received PGN with
    // three source slots mapped to multiValue.
    QVERIFY(addPgn(db, 0, 0xFEF9, rx, {{300, Unsigned16, 2, "safeValue"}}, 0, true));
    QVERIFY(addPgn(db, 0, 0xFEFA, rx, {{301, Unsigned8, 2, "multiValue"}}, 3));
    QVERIFY(setJ1939(db, {{"safetysupport", safety}, {"dynsupport", dynamic}}));
    QVERIFY(db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1")));
    QString log;
    QVERIFY2(compile(db, v4, log), qPrintable(log));
}

void tst_PGNGenerator::rawCanTablesCompile_data()
{
    QTest::addColumn<bool>("v4");
    QTest::newRow("classic") << false;
    QTest::newRow("V4") << true;
}

// Drives the writers directly instead of a full run. The output must begin with the bytes already
// in the buffer, which shows that the writers append to the device they are given. V4 rows carry
// an extra 0 column that classic rows lack.
void tst_PGNGenerator::rawCanTablesCompile()
{
    QFETCH(bool, v4);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 4));
    QVERIFY(addCanId(db, 0, 0x100, rx, {{0, Integer8, 0, "", "", "-5"}, {1, Unsigned16, 2, "speed"}}));
    QVERIFY(addCanId(db, 0, 0x200, tx, {{0, Boolean, 2, "flag"}}));
    QVERIFY(db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1")));

    // The multi-protocol file hands its own device to the writers.
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    buffer.write("/* start */\n");
    std::unique_ptr<PGNGeneratorBase> generator = makeGenerator(v4);
    // A database is set before any writer is called. The check expects StatusOk.
    QCOMPARE(generator->setDataBase(&db), AbstractGenerator::StatusOk);
    generator->setOutputDevice(&buffer);
    QVERIFY(generator->writeManagedVariables(false));
    QVERIFY(generator->writePgnMappingTables(false));
    const QString text = QString::fromUtf8(buffer.data());
    const QString table = v4 ? QStringLiteral("static  CORE_CONST CORE_MAPPING_T rx_mapping_256[] = {\n"
                                              "\t{ &mv_i8[0], 0, 8u, CORE_DTYPE_I8 },\n\t{ &speed, 0, 16u, CORE_DTYPE_U16 }\n};\n")
                             : QStringLiteral("static  CO_CONST CORE_MAPPING_T rx_mapping_256[] = {\n"
                                              "\t{ &mv_i8[0], 8u, CORE_DTYPE_I8 },\n\t{ &speed, 16u, CORE_DTYPE_U16 }\n};\n");
    QVERIFY2(text.startsWith(QStringLiteral("/* start */\n\n/* definition of managed variables */\n"
                                            "static INTEGER8\tmv_i8[1]= {\n\t(INTEGER8)-5u /* 256:0 */};\n\n"
                                            "/*  PGN Mapping Definitions */\n/* canid 256/0x0100 frame */\n")
                                 + table),
             qPrintable(text));
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    const QString dir = tempDir->path();
    QVERIFY(writeStackHeaders(dir, v4));
    // No gen_extern_decl.h is generated here, so the probe declares speed and flag itself.
    const QString head = QStringLiteral("#include \"j1939_j1939.h\"\nUNSIGNED16 speed;\nUNSIGNED8 flag;\n");
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")), withUses(head + text)));
    QString log;
    QVERIFY2(gccSyntaxCheck(dir, QStringLiteral("probe.c"), {QStringLiteral("-Wall"), QStringLiteral("-Wextra")}, &log),
             qPrintable(log + text));
}


using Settings = QMap<QString, QString>;

void tst_PGNGenerator::configTables_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<QStringList>("blocks");
    // Template of one PGN entry: arg(65265) fills both %1 places before arg("tx") fills %2.
    const QString entry = QStringLiteral("    {\n\t%1u, /* PGN number */ \n\t&%2_mapping_%1[0], \n"
                                         "\t0u, /* cycletime in ms */ \n\t0u, /* inhibit time in ms */ \n"
                                         "\t0u, /* priority */ \n\t0u /* number of mappings */\n    }");
    // Classic lists the transmit PGNs 65265 and 65266 and the received 65267. It then writes the
    // address claim record with ten mappings and the line record ending in 254u, the start address
    // when none is set.
    QTest::newRow("classic") << false << Settings{} << QStringList{
        "/*  TX PGN definitions */\nstatic CO_CONST J1939_PGN_CONFIG_T\tjPgnTransmitConfig[J1939_TRANSMIT_PGN_CNT] = {\n"
            + entry.arg(65265).arg("tx") + ",\n" + entry.arg(65266).arg("tx") + "\n};\n",
        "/*  RX PGN definitions */\nstatic CO_CONST J1939_PGN_CONFIG_T\tjPgnReceiveConfig[J1939_RECEIVE_PGN_CNT]= {\n"
            + entry.arg(65267).arg("rx") + "\n};\n",
        "/*  J1939 device Identifiy information (NAME PGN) */\n"
        "static CO_CONST J1939_PGN_CONFIG_T\taddrTrCfg = {\n\t60928u, /* PGN number */\n"
        "\t&tx_mapping_60928[0],\n\t0u, /* cycletime in ms */\n\t250u, /* inhibitime in us */\n"
        "\t6u, /* priority */\n\t10u /* number of mappings */\n};\n",
        "/*  J1939 PGN configuration */\nJ1939_CONFIG_T  j1939Config = {\n\t&jPgnTransmitConfig[0],\n"
        "\tJ1939_TRANSMIT_PGN_CNT, \n\t&jPgnReceiveConfig[0], \n\tJ1939_RECEIVE_PGN_CNT, \n"
        "\t&addrTrCfg,\n\t254u \n};\n"};
    // With CAN FD each entry gains three fields. The received PGN's FD values 7, 1 and 4 appear as
    // INVALID_VALUE, J1939_ADT_MANU_CYBERSEC and 4u, and the address claim record ends in 0.
    QTest::newRow("classic, CAN FD") << false << Settings{{"canfd_supported", "1"}} << QStringList{
        "\t0u, /* number of mappings */\n\tJ1939_ATF_SAE_NONE,\n\tJ1939_ADT_NONE,\n\t0u\n    },\n",
        "\tINVALID_VALUE,\n\tJ1939_ADT_MANU_CYBERSEC,\n\t4u\n    }\n};\n",
        "\t10u, /* number of mappings */\n\tJ1939_ATF_SAE_NONE,\n\tJ1939_ADT_NONE,\n\t0\n};\n"};
    // V4 counts received PGNs with J1939_RECEIVE_PGN_CFG_CNT and emits the multi-source count 4
    // only under J1939_MULTI_SRC_ADDR. Its address claim record points at j1939AddressClaimMapping
    // and its _data array, with nine mappings.
    QTest::newRow("V4") << true << Settings{} << QStringList{
        "static CORE_CONST  J1939_PGN_CONFIG_T\tjPgnTransmitConfig[J1939_TRANSMIT_PGN_CNT] = {\n",
        "static  CORE_CONST  J1939_PGN_CONFIG_T\tjPgnReceiveConfig[J1939_RECEIVE_PGN_CFG_CNT]= {\n"
        "    {\n\t65267u, /* PGN number */ \n\t&rx_mapping_65267[0], \n\t&rx_mapping_65267_data[0], \n"
        "\t0u, /* number of mappings */\n#ifdef J1939_MULTI_SRC_ADDR \n\t4u,\n#endif /* J1939_MULTI_SRC_ADDR */\n",
        "#ifdef J1939_MULTI_SRC_ADDR\n\t0u,\n#endif /* J1939_MULTI_SRC_ADDR */\n\t0u, /* cycletime in ms */ \n"
        "\t0u, /* inhibit time in ms */ \n\t0u /* priority */ \n    },\n",
        "static CORE_CONST J1939_PGN_CONFIG_T\taddrTrCfg = {\n\t60928u, /* PGN number */\n"
        "\t&j1939AddressClaimMapping[0],\n\t&tx_mapping_60928_data[0],\n\t9u, /* number of mappings */\n",
        "J1939_CONFIG_T  j1939Config = {\n\t&jPgnTransmitConfig[0],\n\tJ1939_TRANSMIT_PGN_CNT, \n"
        "\t&jPgnReceiveConfig[0], \n\tJ1939_RECEIVE_PGN_CFG_CNT, \n"};
}

void tst_PGNGenerator::configTables()
{
    QFETCH(bool, v4);
    QFETCH(Settings, general);
    QFETCH(QStringList, blocks);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 2));
    QVERIFY(addPgn(db, 0, 0xFEF1, tx, {}) && addPgn(db, 0, 0xFEF2, tx, {}));
    // The received PGN 0xFEF3 (65267) is built by hand because addPgn cannot set the multi-source
    // count together with the FD fields.
    ObjectDataBase::PGN received;
    received.name = QStringLiteral("in");
    received.direction = rx;
    received.multisourceaddress = 4;
    received.FD_TrailerFormat = 7;
    received.FD_AssuranceType = 1;
    received.FD_AssuranceDataSize = 4;
    QVERIFY(db.addPGN(0, 0xFEF3, received));
    QVERIFY(setGeneralSettings(db, general));
    const QString text = generate(db, v4);
    for (const QString &block : blocks)
        QVERIFY2(text.contains(block), qPrintable(block + QStringLiteral("\n----\n") + text));
}

void tst_PGNGenerator::startAddresses_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<int>("canopenLine");  // a CANopen line among the J1939 ones; -1 none
    QTest::newRow("one line, 128") << 1 << "128" << QStringList{"128u"} << -1;
    // Each element as the check reads it: blanks around it go, hexadecimal stays.
    QTest::newRow("one line, blanks around 0x80") << 1 << " 0x80\t" << QStringList{"0x80u"} << -1;
    // A suffix makes the value no number: the check refuses it, and it never reaches the C.
    QTest::newRow("one line, 0x80u") << 1 << "0x80u" << QStringList{"0u"} << -1;
    // An empty or blank setting leaves the default 254u.
    QTest::newRow("one line, none") << 1 << "" << QStringList{"254u"} << -1;
    QTest::newRow("one line, a blank") << 1 << " " << QStringList{"254u"} << -1;
    // Elements beyond the number of lines are not used.
    QTest::newRow("one line, a list of two") << 1 << "0x21 ,0x22" << QStringList{"0x21u"} << -1;
    // Lines beyond the list repeat its last element, so the third line takes 20.
    QTest::newRow("three lines, list") << 3 << "10,20" << QStringList{"10u", "20u", "20u"} << -1;
    QTest::newRow("three lines, blanks and an unset line") << 3 << " 10 ,\t,30 " << QStringList{"10u", "254u", "30u"} << -1;
    QTest::newRow("two lines, one value") << 2 << "10" << QStringList{"10", "10"} << -1;
    QTest::newRow("two lines, one value with blanks") << 2 << " 10 " << QStringList{"10", "10"} << -1;
    // A J1939 line beyond the list takes its last element, as the check judges it, whatever
    // line comes between.
    QTest::newRow("J1939, CANopen, J1939: list of two") << 3 << "10,20" << QStringList{"10u", "", "20u"} << 1;
    QTest::newRow("J1939, CANopen, J1939: list of two, the second unset")
        << 3 << "10, " << QStringList{"10u", "", "254u"} << 1;
}

// The CANopen line gets kind 1 and writes no J1939 record, so it is skipped in the loop below.
void tst_PGNGenerator::startAddresses()
{
    QFETCH(int, lines);
    QFETCH(QString, setting);
    QFETCH(QStringList, starts);
    QFETCH(int, canopenLine);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (int l = 0; l < lines; ++l)
        QVERIFY(addLine(db, quint8(l), l == canopenLine ? 1 : 2));
    QVERIFY(addPgn(db, 0, 0xFEF1, tx, {}));
    QVERIFY(db.setJ1939Setting(QStringLiteral("startaddress"), setting));
    const QString text = generate(db, false);
    for (int l = 0; l < lines; ++l) {
        if (l == canopenLine)
            continue;
        // Record names carry _l<line> only when there are several lines.
        const QString suffix = lines > 1 ? QStringLiteral("_l%1").arg(l) : QString();
        // Only line 0 sends a PGN of its own; the others have none but the address claim.
        const QString transmit = l == 0 ? QStringLiteral("\t&jPgnTransmitConfig%1[0],\n").arg(suffix)
                                        : QStringLiteral("\t0, \n");
        // With several lines the counts are written as numbers; one line uses the count macros
        // instead.
        const QString count = lines > 1 ? QString::number(l == 0 ? 1 : 0) : QStringLiteral("J1939_TRANSMIT_PGN_CNT");
        const QString record = QStringLiteral("J1939_CONFIG_T  j1939Config%1 = {\n%2\t%3, \n\t0, \n\t%4, \n"
                                              "\t&addrTrCfg%1,\n\t%5 \n};\n")
                                   .arg(suffix, transmit, count,
                                        lines > 1 ? QStringLiteral("0") : QStringLiteral("J1939_RECEIVE_PGN_CNT"),
                                        starts.at(l));
        QVERIFY2(text.contains(record), qPrintable(record + QStringLiteral("----\n") + text));
    }
}

// watchdogs counts the handle-watchdog lines from the start function to the end of the text. The
// CiA 510 row expects a call to j1939OdInit(0). The old-structure row writes its service values
// without CO_CONST and with CO_REC_BUFFER_COUNTS.
void tst_PGNGenerator::stackInit_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<int>("lines");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<QString>("cia510");
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<int>("watchdogs");

    const Settings plain{{"new_init_structure", "1"}};
    QTest::newRow("classic, one line") << false << 1 << plain << "" << QStringList{
        "\n/*  J1939 stack initialization function */\n\nRET_T j1939StackInit(\n\tvoid\n\t)\n{\nRET_T retVal;\n"
        "CO_COMMON_INIT_VAL_T    commonInitVars = {\n",
        "CO_CONST J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n\t5u,\n\t{ J1939_RECEIVE_PGN_COUNTS },\n"
        "\t{ J1939_TRANSMIT_PGN_COUNTS },\n\t{ J1939_SSDO_COUNTS },\n\t{ J1939_CSDO_COUNTS }};\n\n"
        "\tretVal = commonStackInit(&commonInitVars);\n\tif (retVal != RET_OK) {\n\t\treturn(retVal);\n\t}\n"
        "\tCO_HANDLE_WATCHDOG\n\tretVal = j1939StackInit_common(&serviceInitVars);\n",
        "\n\t/* initilization of managed variables for address claiming */ \n\tmv_u32[0] = 0;\n",
        "\tretVal = j1939StackInit_line(&j1939Config);\n\tif (retVal != RET_OK) {\n\t\treturn(retVal);\n\t}\n"
        "\tCO_HANDLE_WATCHDOG\n\n\treturn RET_OK;\n}\n"} << 3;
    // Three lines with CAN FD give the start function a pModes parameter copied into
    // commonInitVars.fdMode per line, and one j1939StackInit_line call per line index.
    QTest::newRow("classic, three lines, CAN FD, CiA 510") << false << 3 << Settings{{"new_init_structure", "1"}, {"canfd_supported", "1"}}
        << "0x1" << QStringList{
        "RET_T j1939StackInit(\n\tBOOL_T *pModes\n\t)\n{\nRET_T retVal;\nUNSIGNED8 i;\n",
        "\t{ J1939_CSDO_COUNTS },\n\t{ J1939_DEST_BUFFER_COUNTS }\n};\n\n\tif (pModes != NULL) {\n"
        "\t\tfor (i = 0; i < CO_MULTI_LINE_CNT; i++)  {\n\t\t\tcommonInitVars.fdMode[i] = pModes[i];\n\t\t}\n\t}\n",
        "\tretVal = j1939StackInit_line(0, &j1939Config_l0);\n",
        "\tretVal = j1939StackInit_line(1, &j1939Config_l1);\n",
        "\tretVal = j1939StackInit_line(2, &j1939Config_l2);\n",
        "\n\t/* initialize object dictionary for CiA510 server */\n\tretVal = j1939OdInit(0);\n"} << 9;
    QTest::newRow("classic, old structure") << false << 1 << Settings{{"init_static_variables", "1"}} << "" << QStringList{
        "CO_COMMON_INIT_VAL_T    commonInitVars = {\n",
        "const J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n\t3u,\n\t{ CO_REC_BUFFER_COUNTS },\n"} << 3;
    // V4 initialises through coreStackInit and loops up to CAN_MULTI_LINE_CNT.
    QTest::newRow("V4, two lines, CAN FD") << true << 2 << Settings{{"canfd_supported", "1"}} << "" << QStringList{
        "CORE_CONST J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n\t6u,\n\t{ J1939_RECEIVE_PGN_CFG_COUNTS },\n",
        "\t{ J1939_CSDO_COUNTS },\n\t{ J1939_DEST_BUFFER_COUNTS }\n};\n\n/*  J1939 stack initialization function */\n"
        "RET_T j1939StackInit(\n\tBOOL_T *pModes\n\t)\n{\nRET_T retVal;\nUNSIGNED8 i;\n\tif (pModes != NULL) {\n"
        "\t\tfor (i = 0; i < CAN_MULTI_LINE_CNT; i++)  {\n",
        "\tretVal = coreStackInit(&commonInitVars);\n"} << 5;
}

void tst_PGNGenerator::stackInit()
{
    QFETCH(bool, v4);
    QFETCH(int, lines);
    QFETCH(Settings, general);
    QFETCH(QString, cia510);
    QFETCH(QStringList, blocks);
    QFETCH(int, watchdogs);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (int l = 0; l < lines; ++l)
        QVERIFY(addJ1939Line(db, quint8(l), {0xFEF1}));
    QVERIFY(setGeneralSettings(db, general));
    QVERIFY(db.setJ1939Setting(QStringLiteral("cia510serversupport"), cia510));
    const QString text = generate(db, v4);
    for (const QString &block : blocks)
        QVERIFY2(text.contains(block), qPrintable(block + QStringLiteral("\n----\n") + text));
    // Counting starts at the start function, so watchdog lines written before it do not count.
    const int start = text.indexOf(QStringLiteral("RET_T j1939StackInit("));
    QCOMPARE(text.mid(start).count(v4 ? QStringLiteral("\tCORE_HANDLE_WATCHDOG\n") : QStringLiteral("\tCO_HANDLE_WATCHDOG\n")),
             watchdogs);
}

void tst_PGNGenerator::completeFilesCompile_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<int>("lines");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<Settings>("j1939");
    for (bool v4 : {false, true}) {
        const char *flavour = v4 ? "V4" : "classic";
        // Both the old and the new init structure are compiled, with one line and with two lines
        // and CAN FD.
        for (const char *structure : {"0", "1"}) {
            QTest::addRow("%s, structure %s, one line", flavour, structure)
                << v4 << 1 << Settings{{"new_init_structure", structure}} << Settings{};
            QTest::addRow("%s, structure %s, two lines, CAN FD", flavour, structure)
                << v4 << 2 << Settings{{"new_init_structure", structure}, {"canfd_supported", "1"}} << Settings{};
        }
        QTest::addRow("%s, UDS server, safety off", flavour)
            << v4 << 1 << Settings{{"new_init_structure", "1"}, {"udsserver_supported", "1"}} << Settings{};
        QTest::addRow("%s, UDS client, two lines, safety on", flavour)
            << v4 << 2 << Settings{{"new_init_structure", "1"}, {"udsclient_supported", "1"}}
            << Settings{{"safetysupport", "1"}};
        QTest::addRow("%s, CAN FD, safety on, dynamic", flavour)
            << v4 << 1 << Settings{{"new_init_structure", "1"}, {"canfd_supported", "1"}}
            << Settings{{"safetysupport", "1"}, {"dynsupport", "1"}};
    }
}

void tst_PGNGenerator::completeFilesCompile()
{
    QFETCH(bool, v4);
    QFETCH(int, lines);
    QFETCH(Settings, general);
    QFETCH(Settings, j1939);
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (int l = 0; l < lines; ++l)
        QVERIFY(j1939Line(db, quint8(l), QStringLiteral("(UNSIGNED8 *)&wide")));
    QVERIFY(addPgn(db, 0, 0xFEF9, rx, {{300, Unsigned16, 2, "safeValue"}}, 0, true));
    QVERIFY(addPgn(db, 0, 0xFEFA, rx, {{301, Unsigned8, 2, "multiValue"}}, 3));
    // A safe transmitted PGN mapped to safeOut, another variable the probe defines.
    QVERIFY(addPgn(db, 0, 0xFEFB, tx, {{302, Unsigned8, 2, "safeOut"}}, 0, true));
    QVERIFY(setGeneralSettings(db, general));
    QVERIFY(setJ1939(db, j1939));
    QStringList defines;
    // The probe must see the same structure choice as the generated start function, through the
    // stack stub's define.
    if (general.value(QStringLiteral("new_init_structure")) == QLatin1String("1"))
        defines << QStringLiteral("-DSTACKSTUB_NEW_INIT_STRUCTURE");
    QString log;
    // Lenient compile, because these rows produce the start-function warnings that compile's
    // member comment describes.
    QVERIFY2(compile(db, v4, log, false, defines), qPrintable(log));
}

void tst_PGNGenerator::countMismatchFailsCompile()
{
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    // The check of the compile tests: a transmit array one entry short of its count fails.
    const QString dir = tempDir->path();
    // The array is declared with count 3 but initialised with two values, so the appended check
    // has size -1 and gcc must fail. The second line keeps the array used.
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")),
                      withConfigCountChecks(QStringLiteral("static const int jPgnTransmitConfig[3] = { 1, 2 };\n"
                                                     "const int *use = jPgnTransmitConfig;\n"))));
    QString log;
    QVERIFY(!gccSyntaxCheck(dir, QStringLiteral("probe.c"), {}, &log));
}

void tst_PGNGenerator::corpusDbcLinesCompile_data()
{
    QTest::addColumn<QString>("path");
    // One row per .dbc or .DBC file in features and vehicles, sorted by name. When the corpus
    // folder is missing, a single row with an empty path lets the test skip instead of running
    // without data.
    const QDir corpus(qzwCorpusPath("/dbc"));
    for (const char *folder : {"features", "vehicles"}) {
        const QDir d(corpus.filePath(QLatin1String(folder)));
        for (const QString &f : d.entryList({QStringLiteral("*.dbc"), QStringLiteral("*.DBC")}, QDir::Files, QDir::Name))
            QTest::addRow("%s/%s", folder, qPrintable(f)) << d.filePath(f);
    }
    if (!corpus.exists())
        QTest::newRow("no corpus") << QString();
}

void tst_PGNGenerator::corpusDbcLinesCompile()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("the DBC corpus is not there");
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    // The file's messages imported into a J1939 line, then generated and compiled.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 2));
    DBCImporter importer;
    importer.setLine(0);
    importer.setDataBase(&db);
    importer.setFile(path);
    // start must succeed, and wait returns before the import result or the database is read.
    QVERIFY(importer.start());
    importer.wait();
    if (!importer.lastImportSucceeded() || db.getPGNList(0, tx).isEmpty())
        QSKIP("the file gives no parameter group (no extended identifier, or a broken file)");
    QString log;
    // Classic strict compile of whatever the import produced.
    QVERIFY2(compile(db, false, log), qPrintable(log));
}

void tst_PGNGenerator::unopenableFileIsError()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}));
    // A folder named gen_pgn.c stands where the generator must write its file, so opening the file
    // fails.
    QVERIFY(QDir(tempDir->path()).mkdir(QStringLiteral("gen_pgn.c")));
    std::unique_ptr<PGNGeneratorBase> generator = makeGenerator(false);
    // The run itself still returns true; the failure shows only through hasError and the
    // generator's name.
    QVERIFY(runGenerator(*generator, db, tempDir->path()));
    QVERIFY(generator->hasError());
    QCOMPARE(generator->objectName(), QStringLiteral("gen_pgn.c"));
    // The run has let go of the database.
    QVERIFY(db.addNode(5, ObjectDataBase::NODE_DATA_T()));
}

// Builds a main on a QCoreApplication, with no GUI, that runs every test slot of the class.
QTEST_GUILESS_MAIN(tst_PGNGenerator)
#include "tst_pgngenerator.moc"
