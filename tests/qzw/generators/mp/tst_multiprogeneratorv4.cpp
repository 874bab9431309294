/*
 * Tests MultiProGeneratorV4, which writes one of gen_mp.c, gen_rawcan.c or gen_uds.c for a V4
 * project. Which file it writes depends on the mix of line types and on the UDS bootloader
 * settings. Each data row builds a project in an ObjectDataBase through a Setup callable.
 * generate() then drives the generator through its setters, starts it and waits for the run to
 * end. files() checks which of the three files exists and which fragments its text holds or lacks.
 * checkCompiles() ends every passing row: it generates the companion headers with protocol flags
 * derived from the line types, then has gcc syntax-check the text. records() checks the J1939
 * service record text, and unwritableFileIsRunError() checks that a blocked output path ends the
 * run with an error.
 */
#include "generation/generatorfactory.h"
#include "generators/mp/multiprogeneratorv4.h"

#include "../fixtures/generatorfixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace GeneratorFixtures;

namespace {

// Direction codes from ObjectDataBase, passed to addCanId to mark a CAN-ID as transmitted (tx) or
// received (rx).
constexpr quint8 rx = ObjectDataBase::DirectionReceive;
constexpr quint8 tx = ObjectDataBase::DirectionTransmit;

using Setup = std::function<bool(ObjectDataBase &)>;
using Settings = QMap<QString, QString>;

// Makes the line a type 4 line, which checkCompiles counts as raw CAN. It transmits CAN-ID 0x181
// and receives 0x201. The && chain stops at the first step that fails and returns false, so a
// half-built line fails the row's QVERIFY instead of reaching the generator.
bool rawCanLine(ObjectDataBase &db, quint8 line)
{
    return addLine(db, line, 4) && addCanId(db, line, 0x181, tx, 100, 0, 2) && addCanId(db, line, 0x201, rx, 100);
}

// Every project here is one of the V4 stack.
bool v4Project(ObjectDataBase &db, const QMap<QString, QString> &settings = {})
{
    // Works on a copy, so the caller's map, such as the shared bootloader map, stays untouched.
    // insert replaces any use_core_headers the caller gave, so the value is V4 in every case.
    QMap<QString, QString> all = settings;
    all.insert(QStringLiteral("use_core_headers"), QStringLiteral("V4"));
    // The database is created before the settings go into it. When creation fails, short-circuit
    // evaluation skips setGeneralSettings and the caller sees false.
    return db.createNewDataBase() && setGeneralSettings(db, all);
}

// With both settings and a single line, the rows expect gen_uds.c; with two lines they expect
// gen_mp.c. unwritableFileIsRunError uses the same map so that gen_uds.c is the file it blocks.
const QMap<QString, QString> bootloader{{"uds_bl_setting", "1"}, {"udsserver_supported", "1"}};

} // namespace

// Qt Test runs the private slots in declaration order. Data-driven slots run once per row of their
// _data function, and each row is framed by init() and cleanup().
class tst_MultiProGeneratorV4 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initApplication runs once, before the first test.
    void initTestCase() { initApplication(); }
    // A new empty folder for every row, so the file-existence checks in files() see only what the
    // current run wrote.
    void init() { tempDir.renew(); }
    void cleanup() { tempDir.release(); }

    void files_data();
    void files();
    void records_data();
    void records();
    void unwritableFileIsRunError();

private:
    // Per-row output folder; the tests reach the QTemporaryDir inside it through -> and *.
    TestFolder tempDir;

    // Runs the generator as the driver does; false when the run failed.
    bool generate(ObjectDataBase &db, MultiProGeneratorV4 &generator);
    // gcc check of the file with gen_define.h, gen_extern_decl.h, gen_indication.h and
    // gen_user.h of the same project, against the V4 stand-in.
    void checkCompiles(ObjectDataBase &db, const QString &file, const QString &text);
};

bool tst_MultiProGeneratorV4::generate(ObjectDataBase &db, MultiProGeneratorV4 &generator)
{
    const QString dir = tempDir->path();
    if (generator.setOutputDir(dir) != AbstractGenerator::StatusOk
        || generator.setDataBase(&db) != AbstractGenerator::StatusOk
        || generator.setProjectName(QStringLiteral("Demo")) != AbstractGenerator::StatusOk
        || generator.setLine(0) != AbstractGenerator::StatusOk || !generator.isOutputWritable()
        || generator.startGeneration() != AbstractGenerator::StatusOk)
        return false;
    generator.waitForFinished();
    // The expected object name is gen_mp.c for every row, including rows whose written file is
    // gen_rawcan.c or gen_uds.c. The name therefore does not follow the written file.
    return generator.isRunComplete() && !generator.hasError() && generator.objectName() == QLatin1String("gen_mp.c");
}

// probe.c is checked together with the companion headers. Their content depends on the protocol
// flags, so the flags are derived from the project's line types before the headers are generated.
void tst_MultiProGeneratorV4::checkCompiles(ObjectDataBase &db, const QString &file, const QString &text)
{
    // Without gcc the row is reported as skipped rather than failed.
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    const QString dir = tempDir->path();
    bool j1939 = false;
    bool rawCan = false;
    bool canOpen = false;
    int lines = 0;
    // Line types map to protocols: 2 and 5 set j1939, 1 and 5 set canOpen, and 4 sets rawCan, so a
    // type 5 line counts as both CANopen and J1939. Only entries of getNodeList below 32 are
    // counted in lines.
    for (quint8 l : db.getNodeList()) {
        const int type = db.getGeneralSetting(QStringLiteral("line%1type").arg(l)).toInt();
        j1939 = j1939 || type == 2 || type == 5;
        rawCan = rawCan || type == 4;
        canOpen = canOpen || type == 1 || type == 5;
        lines += l < 32 ? 1 : 0;
    }
    // Raw CAN alone, or CANopen together with J1939, makes the project multi-protocol. For
    // example, one type 5 line sets canOpen and j1939 and so multiProtocol, while type 2 lines
    // alone leave it false.
    const bool multiProtocol = rawCan || (canOpen && j1939);
    // Writes gen_define.h, the V4 extern declarations and the V4 indication header into the folder
    // of the file under test. Each generator must be created, must run and must end without error.
    for (auto kind : {GeneratorFactory::GenDefine, GeneratorFactory::ExtDeclV4, GeneratorFactory::IndicationV4}) {
        std::unique_ptr<AbstractGenerator> g(GeneratorFactory::create(kind, GeneratorSetup()));
        QVERIFY(g);
        // The callback hands the derived flags to each generator through its public hasJ1939 and
        // multiProtocol members.
        QVERIFY(runGenerator(*g, db, dir, [&](AbstractGenerator &a) {
            a.hasJ1939 = j1939;
            a.multiProtocol = multiProtocol;
        }));
        QVERIFY2(!g->hasError(), qPrintable(g->getErrorText()));
    }
    QVERIFY(writeStackHeaders(dir, true));
    // gcc checks probe.c, which is the generated text wrapped by withCountChecks and
    // withStaticUses. The generated file itself stays as the generator wrote it.
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")), withStaticUses(withCountChecks(text))));
    // The V4 multi-protocol source always writes the service values with their version.
    QStringList args{QStringLiteral("-Wall"), QStringLiteral("-Wextra"), QStringLiteral("-DSTACKSTUB_NEW_INIT_STRUCTURE")};
    // toInt gives 0 for a missing or non-numeric setting, so only a positive canfd_supported turns
    // on both FD switches.
    if (db.getGeneralSetting(QStringLiteral("canfd_supported")).toInt() > 0)
        args << QStringLiteral("-DSTACKSTUB_CAN_FD") << QStringLiteral("-DSTACKSTUB_J1939_FD");
    // More than one counted line turns on the multi-line switch. For example, the five lines of
    // the last files() row give lines = 5.
    if (lines > 1)
        args << QStringLiteral("-DSTACKSTUB_MULTI_LINE");
    QString log;
    // A failure message carries the file name, gcc's log and the full checked text.
    QVERIFY2(gccSyntaxCheck(dir, QStringLiteral("probe.c"), args, &log),
             qPrintable(file + QLatin1Char('\n') + log + QLatin1Char('\n') + text));
}

// ---- the file, its head and its start functions --------------------------------------------------

void tst_MultiProGeneratorV4::files_data()
{
    // Each row has a Setup that builds the project and the one file expected among gen_mp.c,
    // gen_rawcan.c and gen_uds.c. It also lists the fragments that file must contain and the
    // fragments it must not contain.
    QTest::addColumn<Setup>("project");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Include block expected only in the first row, where it is appended to the present list with
    // +.
    const QStringList icore{"#include <icore_commtask.h>\n#include <icore_cobhandler.h>\n#include <icore_queue.h>\n"};

    // One J1939 line with both bootloader settings: only gen_uds.c is written. It holds the UDS
    // start code and the icore includes, but none of the J1939 PGN parts, raw CAN, multi-protocol
    // or CANopen object parts.
    QTest::newRow("UDS bootloader of a J1939 line")
        << Setup([](ObjectDataBase &db) {
               return v4Project(db, bootloader) && addJ1939Line(db, 0, {0xFEF1}, {0xFEF2});
           })
        << "gen_uds.c"
        << (QStringList{" * Initialization for Demo - generated by J1939 Zymoplan 4.2.0\n",
                        "#include <core_isotp.h>\n#include <uds_uds.h>\n",
                        "RET_T udsStackInit(void) {\nRET_T retVal;\n",
                        "    retVal = udsStackInit_common(&udsServiceInitVars);\n",
                        "    /* setup CAN-IDs */",
                        "    retVal = udsStackInit_line(&udsLine0);\n"}
            + icore)
        << QStringList{"#include <rawcan_rawcan.h>", "#include <mp_mp.h>", "PGN definitions", "j1939Config",
                       "j1939StackInit", "pProtType", "/* number of CANopen objects */", "#include <iso_tp.h>"};
    // Same settings but two J1939 lines: gen_mp.c is written, with one start function per line and
    // a J1939 config per line, but no udsStackInit(void).
    QTest::newRow("UDS bootloader setting ignored with two lines")
        << Setup([](ObjectDataBase &db) {
               return v4Project(db, bootloader) && addJ1939Line(db, 0, {0xFEF1}) && addJ1939Line(db, 1, {0xFEF2});
           })
        << "gen_mp.c"
        << QStringList{" * object dictionary + PGN/SPN table + CAN-ID table + initialization for Demo",
                       "#include <mp_mp.h>\n",
                       "RET_T mpStackInit_line0(UNSIGNED8 canLine);\nRET_T mpStackInit_line1(UNSIGNED8 canLine);\n"
                       "RET_T mpStackInit_finish(void);\n",
                       "        retVal = mpStackInit_line1(1);\n",
                       "    retVal = j1939StackInit_line(canLine, &j1939Config_l1);\n"}
        << QStringList{"udsStackInit(void)", "mpStackInit_common"};
    // These values only resemble 1: a leading blank or a leading zero does not select the
    // bootloader, so gen_mp.c is written. The lambda captures a pointer to a string literal, which
    // lives for the whole program.
    for (const char *value : {" 1", "01"}) {
        QTest::newRow(qPrintable(QStringLiteral("UDS bootloader setting \"%1\"").arg(QLatin1String(value))))
            << Setup([value](ObjectDataBase &db) {
                   return v4Project(db, {{"uds_bl_setting", value}}) && addJ1939Line(db, 0, {0xFEF1});
               })
            << "gen_mp.c"
            << QStringList{"    commonInitVars.protocolType[0] = *pProtType;\n", "/*  TX PGN definitions */"}
            << QStringList{"udsStackInit(void)"};
    }
    // Raw CAN line with the bootloader settings: gen_uds.c holds the UDS start function and no raw
    // CAN configuration, init or include.
    QTest::newRow("UDS bootloader of a raw CAN line")
        << Setup([](ObjectDataBase &db) { return v4Project(db, bootloader) && rawCanLine(db, 0); })
        << "gen_uds.c" << QStringList{"RET_T udsStackInit(void) {\n"}
        << QStringList{"rawcanStackInit", "rawcanConfig", "RAWCAN_SERVICE_INIT_VAL_T", "#include <rawcan_rawcan.h>"};
    // Mixed CANopen-and-J1939 line with the bootloader settings: gen_uds.c carries the CANopen
    // object dictionary with 11 od_assign entries, but no J1939 PGN parts and no protocol type.
    QTest::newRow("UDS bootloader of a CANopen-and-J1939 line")
        << Setup([](ObjectDataBase &db) { return v4Project(db, bootloader) && addMixedLine(db, 0); })
        << "gen_uds.c"
        << QStringList{"/* number of CANopen objects */\n#define CO_OD_ASSIGN_CNT 11u\n", "od_description[",
                       "CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n       6,\n"}
        << QStringList{"PGN definitions", "j1939InitVars", "protType"};
    QTest::newRow("single raw CAN line with CAN FD")
        << Setup([](ObjectDataBase &db) { return v4Project(db, {{"canfd_supported", "1"}}) && rawCanLine(db, 0); })
        << "gen_rawcan.c"
        << QStringList{" * CAN-ID table + initialization for Demo", "#include <rawcan_rawcan.h>\n",
                       "RET_T rawcanStackInit(BOOL_T *pModes) {\n", "    commonInitVars.fdMode[0] = *pModes;\n",
                       "    retVal = rawcanStackInit_line(&rawcanConfig);\n",
                       "/* rawCAN configuration */\nRAWCAN_CONFIG_T  rawcanConfig = {\n",
                       "CORE_CONST RAWCAN_SERVICE_INIT_VAL_T\trawcanInitVars = {\n       5u,\n"}
        << QStringList{"/* number of CANopen objects */", "protocolType", "#include <mp_mp.h>"};
    QTest::newRow("two raw CAN lines, one without CAN-IDs")
        << Setup([](ObjectDataBase &db) { return v4Project(db) && rawCanLine(db, 0) && addLine(db, 1, 4); })
        << "gen_rawcan.c"
        << QStringList{"RET_T rawcanStackInit_common(const RAWCAN_SERVICE_INIT_VAL_T *initVars);\n"
                       "RET_T rawcanStackInit_line0(UNSIGNED8 canLine);\n"
                       "RET_T rawcanStackInit_line1(UNSIGNED8 canLine);\nRET_T rawcanStackInit_finish(void);\n",
                       "/* rawCAN configuration */\nRAWCAN_CONFIG_T  rawcanConfig_l0 = {\n",
                       "/* rawCAN configuration */\nRAWCAN_CONFIG_T  rawcanConfig_l1 = {\n\t0, \n\t0, \n\t0, \n\t0, \n};\n",
                       "        retVal = rawcanStackInit_line1(1);\n",
                       "RET_T rawcanStackInit_line1(\n\tUNSIGNED8 canLine\n    )\n"}
        << QStringList{"mpStackInit", "pProtType"};
    // With init_static_variables 0 on a mixed line, the CANopen variables are initialised by
    // coCanOpenStackVarInit under a protocol-type test. Neither the multi-line loop type nor the
    // multi-protocol line macro is written.
    QTest::newRow("single CANopen-and-J1939 line")
        << Setup([](ObjectDataBase &db) {
               return v4Project(db, {{"init_static_variables", "0"}}) && addMixedLine(db, 0);
           })
        << "gen_mp.c"
        << QStringList{"CORE_PROTOCOL_TYPE_T protType;\n",
                       "    if ((protType & CORE_PROT_TYPE_CANOPEN) == CORE_PROT_TYPE_CANOPEN)  {\n",
                       "        coCanOpenStackVarInit(&serviceInitVars);\n",
                       "\n\t/* initilization of managed variables for address claiming */ \n",
                       "\tretVal = j1939StackInit_line(&j1939Config);\n",
                       "        return(RET_NOT_INITIALIZED);\n"}
        << QStringList{"CAN_LINE_TYPE", "MP_PROT_TYPE"};
    // The CiA 510 server is switched on through a J1939 setting, not a general one. The file then
    // includes ico_odaccess.h, and the FD mode is set in commonInitVars, never in serviceInitVars.
    QTest::newRow("single CANopen-and-J1939 line with CAN FD and a CiA 510 server")
        << Setup([](ObjectDataBase &db) {
               return v4Project(db, {{"canfd_supported", "1"}}) && addMixedLine(db, 0)
                      && db.setJ1939Setting(QStringLiteral("cia510serversupport"), QStringLiteral("1"));
           })
        << "gen_mp.c"
        << QStringList{"    commonInitVars.fdMode[0] = *pModes;\n", "    if (commonInitVars.fdMode[0] == CO_TRUE) {\n",
                       "\tif ((protType & CORE_PROT_TYPE_CANOPEN) != CORE_PROT_TYPE_CANOPEN)  {\n",
                       "        coOdInitOdPtr(&od_assign[0], 11, od_description, ", "#include <ico_odaccess.h>\n"}
        << QStringList{"serviceInitVars.fdMode"};
    // UDS server on two J1939 lines: gen_mp.c has a common UDS init and one UDS line structure per
    // line, and no single udsStackInit(void).
    QTest::newRow("two J1939 lines with a UDS server")
        << Setup([](ObjectDataBase &db) {
               return v4Project(db, {{"udsserver_supported", "1"}}) && addJ1939Line(db, 0, {0xFEF1})
                      && addJ1939Line(db, 1, {0xFEF2});
           })
        << "gen_mp.c"
        << QStringList{"    retVal = udsStackInit_common(&udsServiceInitVars);\n",
                       "    retVal = udsStackInit_line(1, &udsLine1);\n", "CORE_CONST UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n"}
        << QStringList{"udsStackInit(void)"};
    QTest::newRow("CANopen, CANopen-and-J1939, J1939, raw CAN and an empty line, CAN FD")
        << Setup([](ObjectDataBase &db) {
               return v4Project(db, {{"canfd_supported", "1"}, {"isotp_connection_cnt", "1"}}) && addCanOpenLine(db, 0)
                      && addMixedLine(db, 1) && addJ1939Line(db, 2, {0xFEF3}) && rawCanLine(db, 3) && addLine(db, 4, 3);
           })
        << "gen_mp.c"
        << QStringList{"RET_T mpStackInit_line4(UNSIGNED8 canLine, BOOL_T *pModes);\n",
                       "CAN_LINE_TYPE CAN_LINE;\n",
                       "    if ((pProtType[3] & CORE_PROT_TYPE_RAWCAN) != CORE_PROT_TYPE_RAWCAN) {\n",
                       "        retVal = mpStackInit_line3(3, pModes);\n",
                       "        retVal = mpStackInit_line4(4, pModes);\n",
                       "    if ((commonInitVars.protocolType[canLine] & CORE_PROT_TYPE_J1939) == CORE_PROT_TYPE_J1939) {\n",
                       "    coOdInitOdPtr(canLine, &od_assign[11], 11, od_description, ",
                       "RET_T mpStackInit_line2(\n\tUNSIGNED8 canLine\n\t, BOOL_T *pModes\n\t)\n",
                       "RET_T mpStackInit_line3(\n\tUNSIGNED8 canLine\n\t, BOOL_T *pModes\n    )\n{\nRET_T retVal;\n",
                       "/* init line 4 */\nRET_T mpStackInit_line4(",
                       "    retVal = isoTpInit(canLine);\n",
                       "    rawcanStackInit_common(&rawcanInitVars);\n",
                       "    (void)pLoadFunction;\n#endif /* CO_EVENT_DYNAMIC_STORE"}
        << QStringList{"[CAN_LINE] & CORE_PROT_TYPE"};
}

// Runs one row: builds the project, generates, checks which file exists, searches its text and
// finally compiles it.
void tst_MultiProGeneratorV4::files()
{
    QFETCH(Setup, project);
    QFETCH(QString, file);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    ObjectDataBase db;
    QVERIFY(project(db));
    MultiProGeneratorV4 generator;
    QVERIFY2(generate(db, generator), qPrintable(generator.getErrorText()));
    const QDir dir(tempDir->path());
    // For each of the three names, the file exists exactly when it is the row's file, so a run
    // that also wrote a second file fails.
    for (const char *name : {"gen_mp.c", "gen_rawcan.c", "gen_uds.c"})
        QCOMPARE(dir.exists(QLatin1String(name)), file == QLatin1String(name));
    const QString text = readText(dir.filePath(file));
    // A missing fragment is reported together with the whole text, so the failure shows what was
    // written instead.
    for (const QString &part : present)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n---\n") + text));
    for (const QString &part : absent)
        QVERIFY2(!text.contains(part), qPrintable(part));
    // Reached only when every fragment check passed, since a failing QVERIFY2 returns from the
    // test function.
    checkCompiles(db, file, text);
}

// ---- the service records --------------------------------------------------------------------------

void tst_MultiProGeneratorV4::records_data()
{
    // settings go into the project's general settings and j1939Settings into its J1939 settings.
    // j1939Record is the exact record text expected in gen_mp.c.
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Settings>("j1939Settings");
    QTest::addColumn<QString>("j1939Record");

    // Opening of the J1939 service record that both rows share; each row appends the tail that
    // closes it.
    const QString head = QStringLiteral("CORE_CONST J1939_SERVICE_INIT_VAL_T\tj1939InitVars = {\n\t6u,\n"
                                        "\t{ J1939_RECEIVE_PGN_CFG_COUNTS },\n\t{ J1939_RECEIVE_PGN_COUNTS },\n"
                                        "\t{ J1939_TRANSMIT_PGN_COUNTS },\n\t{ J1939_SSDO_COUNTS },\n"
                                        "\t{ J1939_CSDO_COUNTS }");
    // With new_init_structure 0 the record is still written, and it closes right after the CSDO
    // counts.
    QTest::newRow("old init structure still gets the records")
        << Settings{{"new_init_structure", "0"}} << Settings{}
        << head + QStringLiteral("};\n\n");
    // With CAN FD and safety support, the destination buffer counts come first, followed by the
    // SDG transmit and receive counts.
    QTest::newRow("CAN FD and safety: destination buffers first")
        << Settings{{"canfd_supported", "1"}} << Settings{{"safetysupport", "1"}}
        << head
               + QStringLiteral(",\n\t{ J1939_DEST_BUFFER_COUNTS }\n,\n\t{ J1939_SDG_TRANS_COUNTS },\n"
                                "\t{ J1939_SDG_REC_COUNTS }};\n\n");
}

void tst_MultiProGeneratorV4::records()
{
    QFETCH(Settings, settings);
    QFETCH(Settings, j1939Settings);
    QFETCH(QString, j1939Record);

    ObjectDataBase db;
    // Two J1939 lines, so gen_mp.c is the written file, as in the two-line row of files().
    QVERIFY(v4Project(db, settings) && addJ1939Line(db, 0, {0xFEF1}, {0xFEF2}) && addJ1939Line(db, 1, {0xFEF3}));
    // The J1939 settings are set after the project exists, and each one must be accepted.
    for (auto it = j1939Settings.cbegin(); it != j1939Settings.cend(); ++it)
        QVERIFY(db.setJ1939Setting(it.key(), it.value()));
    MultiProGeneratorV4 generator;
    QVERIFY2(generate(db, generator), qPrintable(generator.getErrorText()));
    const QString text = readText(QDir(tempDir->path()).filePath(QStringLiteral("gen_mp.c")));
    // The record must match exactly, tabs and line breaks included.
    QVERIFY2(text.contains(j1939Record), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("/* core initialization settings */\n")));
    // The record is handed to j1939StackInit_common, and the core settings block is present.
    QVERIFY(text.contains(QStringLiteral("    j1939StackInit_common(&j1939InitVars);\n")));
    // gen_mp.c goes through the same compile check as in files().
    checkCompiles(db, QStringLiteral("gen_mp.c"), text);
}

// A folder named gen_uds.c takes the place of the bootloader file of a single J1939 line.
void tst_MultiProGeneratorV4::unwritableFileIsRunError()
{
    ObjectDataBase db;
    QVERIFY(v4Project(db, bootloader) && addJ1939Line(db, 0, {0xFEF1}));
    // A folder where the file belongs: it cannot be replaced.
    QVERIFY(QDir(tempDir->path()).mkdir(QStringLiteral("gen_uds.c")));
    MultiProGeneratorV4 generator;
    // generate fails, yet the run completed. The failure therefore came while writing, after every
    // setter and the writability check had passed.
    QVERIFY(!generate(db, generator));
    QVERIFY(generator.isRunComplete());
    QVERIFY(generator.hasError());
    // The error must come with a text, not only the flag.
    QVERIFY(!generator.getErrorText().isEmpty());
}

// Entry point without a GUI application; the moc file included below provides the meta-object code
// of the Q_OBJECT class.
QTEST_GUILESS_MAIN(tst_MultiProGeneratorV4)
#include "tst_multiprogeneratorv4.moc"
