/*
 * Tests the multi-protocol source generator, which writes gen_mp.c, or gen_rawcan.c when the
 * project has only raw CAN lines. Each data row stores a Setup callable that builds a fresh
 * database. generate() drives the generator the way the run does: set the folder, database,
 * project name and line, start, wait, then read the file back. Test functions look for strings
 * that must appear or must not appear, in the whole file or in its raw CAN or stack-initialization
 * part. checkCompiles then generates gen_define.h, gen_extern_decl.h and gen_indication.h into the
 * same folder, writes the stack headers and syntax-checks the result with gcc. cleanup keeps the
 * folder of a failed test for inspection.
 */
#include "generation/generatorfactory.h"
#include "generators/mp/multiprogenerator.h"

#include "../fixtures/generatorfixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace GeneratorFixtures;

namespace {

// Short names for the direction values that addCanId stores with each identifier and with each of
// its data elements.
constexpr quint8 rx = ObjectDataBase::DirectionReceive;
constexpr quint8 tx = ObjectDataBase::DirectionTransmit;

using Setup = std::function<bool(ObjectDataBase &)>;

// A raw CAN identifier with one 8-bit data element per mapping.
bool addCanId(ObjectDataBase &db, quint8 line, quint32 canId, quint8 direction, quint16 cycle = 0,
              quint16 inhibit = 0, quint16 mappings = 1)
{
    // Every identifier is named "frame". The cycle time, inhibit time and mapping count go into
    // the record as given; their defaults are 0, 0 and 1.
    ObjectDataBase::CANID id;
    id.name = QStringLiteral("frame");
    id.direction = direction;
    id.cycletime_ms = cycle;
    id.inhibittime_ms = inhibit;
    id.mappingcount = mappings;
    if (!db.addCANID(line, canId, id))
        return false;
    // Data elements are numbered 1 up to mappings; mappings 2 gives elements 1 and 2, each an
    // Unsigned8 with default "0".
    for (quint16 i = 0; i < mappings; ++i) {
        ObjectDataBase::SPN element;
        element.datatype = Unsigned8;
        element.implementation = 0;
        element.defaultvalue = QStringLiteral("0");
        if (!db.addDataElement(line, canId, direction, i + 1u, element))
            return false;
    }
    return true;
}

bool rawCanLine(ObjectDataBase &db, quint8 line)
{
    // Line type 4 with transmit 0x181 (385 decimal, hence the tx_mapping_385 names expected
    // below), a cycle of 100 ms, an inhibit time of 10 ms and two mappings, and receive 0x201 with
    // one mapping.
    return addLine(db, line, 4) && addCanId(db, line, 0x181, tx, 100, 10, 2) && addCanId(db, line, 0x201, rx);
}

// A CANopen-and-J1939 line: a small device with a transmit PGN.
bool mixedLine(ObjectDataBase &db, quint8 line)
{
    // The J1939 line with PGN 0xFEF1 is added first, then the line type is set to 5 and a CANopen
    // device is added; any failing step makes the Setup return false.
    return addJ1939Line(db, line, {0xFEF1}) && addLine(db, line, 5) && addCANopenDevice(db, line);
}

} // namespace

class tst_MultiProGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }
    // Each test function gets its own folder, so files from one row cannot satisfy the existence
    // checks of the next.
    void init() { tempDir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        // On failure the folder is kept and its path printed before reset() destroys the object;
        // otherwise it is removed.
        if (QTest::currentTestFailed()) {
            tempDir->setAutoRemove(false);
            qInfo("files kept in %s", qPrintable(tempDir->path()));
        }
        tempDir.reset();
    }

    void files_data();
    void files();
    void rawCanTables_data();
    void rawCanTables();
    void unwritableFileIsRunError();
    void stackInit_data();
    void stackInit();

private:
    std::unique_ptr<QTemporaryDir> tempDir;

    // Runs the generator as the driver does; the text of the file written ("" on failure).
    QString generate(ObjectDataBase &db, const QString &file, MultiProGenerator &generator);
    // gcc check of the file with gen_define.h, gen_extern_decl.h, gen_indication.h and
    // gen_user.h of the same project.
    void checkCompiles(ObjectDataBase &db, const QString &file, const QString &text);
};

QString tst_MultiProGenerator::generate(ObjectDataBase &db, const QString &file, MultiProGenerator &generator)
{
    const QString dir = tempDir->path();
    // The chain stops at the first setter that does not return StatusOk, or when the folder is not
    // writable, and start is then never called.
    if (generator.setOutputDir(dir) != AbstractGenerator::StatusOk
        || generator.setDataBase(&db) != AbstractGenerator::StatusOk
        || generator.setProjectName(QStringLiteral("Demo")) != AbstractGenerator::StatusOk
        || generator.setLine(0) != AbstractGenerator::StatusOk || !generator.isOutputWritable()
        || generator.startGeneration() != AbstractGenerator::StatusOk)
        return QString();
    // Generation runs asynchronously; the file is complete only after this wait returns.
    generator.waitForFinished();
    // The generator's object name stays "gen_mp.c" even on runs that write gen_rawcan.c. For those
    // runs, reading gen_mp.c gives an empty text, which the callers take as a sign to read
    // gen_rawcan.c.
    if (!generator.isRunComplete() || generator.hasError() || generator.objectName() != QLatin1String("gen_mp.c"))
        return QString();
    return readText(QDir(dir).filePath(file));
}

void tst_MultiProGenerator::checkCompiles(ObjectDataBase &db, const QString &file, const QString &text)
{
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    const QString dir = tempDir->path();
    bool j1939 = false;
    bool rawCan = false;
    bool canOpen = false;
    bool multi = false;
    int lines = 0;
    for (quint8 l : db.getNodeList()) {
        const int type = db.getGeneralSetting(QStringLiteral("line%1type").arg(l)).toInt();
        j1939 = j1939 || type == 2 || type == 5;
        rawCan = rawCan || type == 4;
        canOpen = canOpen || type == 1 || type == 5;
        lines += l < 32 ? 1 : 0;
    }
    multi = lines > 1;
    // Multi-protocol means any raw CAN line, or CANopen and J1939 together; mixedLine alone
    // satisfies the second case.
    const bool multiProtocol = rawCan || (canOpen && j1939);
    // The headers the generated source includes are produced with the same flags the project
    // implies. The callback sets hasJ1939 and multiProtocol on each generator before its run.
    for (auto kind : {GeneratorFactory::CoDefine, GeneratorFactory::ExtDecl, GeneratorFactory::Indication}) {
        std::unique_ptr<AbstractGenerator> g(GeneratorFactory::create(kind, GeneratorSetup()));
        QVERIFY(g);
        QVERIFY(runGenerator(*g, db, dir, [&](AbstractGenerator &a) {
            a.hasJ1939 = j1939;
            a.multiProtocol = multiProtocol;
        }));
        QVERIFY2(!g->hasError(), qPrintable(g->getErrorText()));
    }
    // The stack headers are written in their classic form here for every row.
    QVERIFY(writeStackHeaders(dir, false));
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")), withStaticUses(withCountChecks(text))));
    QStringList args{QStringLiteral("-Wall"), QStringLiteral("-Wextra")};
    // The compile flags follow the project: the new init structure setting and more than one line
    // each switch the matching variant of the stub declarations.
    if (db.getGeneralSetting(QStringLiteral("new_init_structure")) == QLatin1String("1"))
        args << QStringLiteral("-DSTACKSTUB_NEW_INIT_STRUCTURE");
    if (multi)
        args << QStringLiteral("-DSTACKSTUB_MULTI_LINE");
    QString log;
    QVERIFY2(gccSyntaxCheck(dir, QStringLiteral("probe.c"), args, &log),
             qPrintable(file + QLatin1Char('\n') + log + QLatin1Char('\n') + text));
}

void tst_MultiProGenerator::files_data()
{
    QTest::addColumn<Setup>("project");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Expected in every gen_mp.c and gen_rawcan.c row, even in files with no PGN.
    const QString pgnSections = QStringLiteral("/*  J1939 PGN configuration */");
    QTest::newRow("one J1939 line")
        << Setup([](ObjectDataBase &db) { return db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}, {0xFEF2}); })
        << "gen_mp.c"
        << QStringList{" * object dictionary + PGN/SPN table + CAN-ID table + initialization for Demo - generated by "
                       "J1939 Zymoplan 4.2.0\n",
                       "#include <gen_define.h>\n#include <mp_mp.h>\n#include <ico_commtask.h>\n",
                       "#include <gen_extern_decl.h>\n\n", "/*  PGN Mapping Definitions */", pgnSections,
                       "\n/* number of objects */\n"}
        << QStringList{"/* description of the objects */", "/* configuration of raw CAN settings */",
                       "mpStackInit_common", "gen_indication.h", "CO_OD_ASSIGN_CNT", "gen_user.h"};
    // A project with only raw CAN lines gets gen_rawcan.c, which has neither the mp_mp.h include
    // nor the common init function.
    QTest::newRow("one raw CAN line")
        << Setup([](ObjectDataBase &db) { return db.createNewDataBase() && rawCanLine(db, 0); })
        << "gen_rawcan.c"
        << QStringList{" * CAN-ID table + initialization for Demo - generated by J1939 Zymoplan 4.2.0\n",
                       "#include <gen_define.h>\n#include <rawcan_rawcan.h>\n", pgnSections,
                       "/* configuration of raw CAN settings */", "RAWCAN_CONFIG_T  rawcanConfig = {\n"}
        << QStringList{"mp_mp.h", "mpStackInit_common"};
    // With two raw CAN lines each table gets an l<line> prefix, and one init prototype is declared
    // per line between the common and finish functions.
    QTest::newRow("two raw CAN lines")
        << Setup([](ObjectDataBase &db) { return db.createNewDataBase() && rawCanLine(db, 0) && rawCanLine(db, 1); })
        << "gen_rawcan.c"
        << QStringList{"/* these functions may be used by the application to initialize only a sub set of all lines.*/\n"
                       "RET_T mpStackInit_common(void);\nRET_T mpStackInit_line0(UNSIGNED8 canLine);\n"
                       "RET_T mpStackInit_line1(UNSIGNED8 canLine);\nRET_T mpStackInit_finish(void);\n\n",
                       "rawcanConfig_l0", "rawcanConfig_l1", "&l1_tx_mapping_385[0], "}
        << QStringList{};
    // The clipboard and staging nodes are no lines: neither prototypes nor multi-line.
    QTest::newRow("raw CAN beside a CANopen-and-J1939 line")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && mixedLine(db, 0) && rawCanLine(db, 1) && addClipboardAndStaging(db);
           })
        << "gen_mp.c"
        << QStringList{"#include <mp_mp.h>\n#include <gen_indication.h>\n", "/* description of the objects */",
                       "#define CO_OD_ASSIGN_CNT 11u\n", "RET_T mpStackInit_line1(UNSIGNED8 canLine, MP_PROTOCOL_TYPE_T protType);\n",
                       "rawcanConfig_l1 = {"}
        << QStringList{"mpStackInit_line254", "mpStackInit_line2(", "rawcanConfig_l0"};
    // overwrite_predef "0,1" asks for the user COB-ID hook and gen_user.h. The two trailing blanks
    // in the header name must be trimmed, so neither "app.h  " nor an empty include appears.
    QTest::newRow("user header, two blanks in the application headers")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && mixedLine(db, 0) && mixedLine(db, 1)
                      && setGeneralSettings(db, {{"overwrite_predef", "0,1"}, {"applicationheader", "app.h  "}});
           })
        << "gen_mp.c"
        << QStringList{"#include <gen_user.h>\n", "/* application header file(s) */\n#include <app.h>\n\n",
                       "RET_T userOverwriteCobIdSettingsLine(UNSIGNED8 canLine)"}
        << QStringList{"#include <>"};
    // Every object carries the extra sub argument 3. The "number of objects" comment is still
    // written, but neither count define appears.
    QTest::newRow("all objects virtual")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}) && addLine(db, 0, 5)
                      && addVar(db, 0, 0x2000, sub(Unsigned8, QStringLiteral("rw"), QStringLiteral("0"), 3))
                      && addVar(db, 0, 0x2001, sub(Unsigned8, QStringLiteral("rw"), QStringLiteral("0"), 3));
           })
        << "gen_mp.c" << QStringList{"\n/* number of objects */\n"} << QStringList{"CO_OD_ASSIGN_CNT", "CO_OBJ_DESC_CNT"};
}

void tst_MultiProGenerator::files()
{
    QFETCH(Setup, project);
    QFETCH(QString, file);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    ObjectDataBase db;
    QVERIFY(project(db));
    // The application header is created in the output folder so that gcc can find it during
    // checkCompiles.
    if (db.getGeneralSetting(QStringLiteral("applicationheader")).contains(QLatin1String("app.h")))
        QVERIFY(writeText(QDir(tempDir->path()).filePath(QStringLiteral("app.h")), QStringLiteral("/* app */\n")));
    MultiProGenerator generator;
    const QString text = generate(db, file, generator);
    QVERIFY2(!text.isEmpty(), qPrintable(generator.getErrorText()));
    for (const QString &part : present)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n---\n") + text));
    for (const QString &part : absent)
        QVERIFY2(!text.contains(part), qPrintable(part));
    // gen_rawcan.c replaces gen_mp.c, never both
    const QString other = file == QLatin1String("gen_mp.c") ? QStringLiteral("gen_rawcan.c") : QStringLiteral("gen_mp.c");
    // Only one of the two sources may exist after a run; the file not named by the row must be
    // absent.
    QVERIFY(!QFile::exists(QDir(tempDir->path()).filePath(other)));
    checkCompiles(db, file, text);
}

void tst_MultiProGenerator::rawCanTables_data()
{
    QTest::addColumn<Setup>("project");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("single line")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && addLine(db, 0, 4) && addCanId(db, 0, 0x181, tx, 100, 10, 2);
           })
        << QStringList{"\n/* configuration of raw CAN settings */\n/*  TX CANID definitions */\n"
                       "static RAWCAN_TR_CONFIG_T\trawcanTransmitConfig[1] = {\n    {\n"
                       "\t385u, /* CANID number 0x0181 */ \n\t&tx_mapping_385[0], \n"
                       "\t100u, /* cycletime in ms */ \n\t10u, /* inhibit time in ms */ \n"
                       "\t2u /* number of mappings */\n    }\n};\n"
                       "RAWCAN_CONFIG_T  rawcanConfig = {\n\t&rawcanTransmitConfig[0],\n\t1, \n\t0, \n\t0, \n};\n"}
        << QStringList{"RX CANID definitions"};
    QTest::newRow("line 3 of several, extended identifier")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}) && addLine(db, 3, 4)
                      && addCanId(db, 3, 0x181, tx, 100, 10, 2) && addCanId(db, 3, 0x20000123u, rx)
                      && addCanId(db, 3, 0x300, rx);
           })
        << QStringList{"rawcanTransmitConfig_l3[1] = {\n", "\t&l3_tx_mapping_385[0], \n",
                       "static RAWCAN_REC_CONFIG_T\trawcanReceiveConfig_l3[2] = {\n    {\n"
                       "\t768u, /* CANID number 0x0300 */ \n\t0u, /*  RX ignore mask */ \n"
                       "\t&l3_rx_mapping_768[0], \n\t1u /* number of mappings */\n    },\n    {\n"
                       "\t536871203u, /* CANID number 0x20000123 */ \n",
                       "RAWCAN_CONFIG_T  rawcanConfig_l3 = {\n\t&rawcanTransmitConfig_l3[0],\n\t1, \n"
                       "\t&rawcanReceiveConfig_l3[0], \n\t2, \n};\n"}
        << QStringList{"rawcanConfig_l0"};
    // A raw CAN line without identifiers keeps the section comment but gets no configuration
    // structure.
    QTest::newRow("raw CAN only, no identifiers")
        << Setup([](ObjectDataBase &db) { return db.createNewDataBase() && addLine(db, 0, 4); })
        << QStringList{"\n/* configuration of raw CAN settings */\n"}
        << QStringList{"RAWCAN_CONFIG_T", "CANID definitions"};
    QTest::newRow("type 5 line with identifiers")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && mixedLine(db, 0) && addCanId(db, 0, 0x181, tx) && rawCanLine(db, 1);
           })
        << QStringList{"rawcanConfig_l1"} << QStringList{"rawcanConfig_l0", "rawcanTransmitConfig_l0"};
}

void tst_MultiProGenerator::rawCanTables()
{
    QFETCH(Setup, project);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    ObjectDataBase db;
    QVERIFY(project(db));
    MultiProGenerator generator;
    // The path to read is fixed before generate runs; when gen_mp.c was not the output, the text
    // is read again from gen_rawcan.c.
    QString text = generate(db, QStringLiteral("gen_mp.c"), generator);
    QString file = QStringLiteral("gen_mp.c");
    if (text.isEmpty()) {
        file = QStringLiteral("gen_rawcan.c");
        text = readText(QDir(tempDir->path()).filePath(file));
    }
    QVERIFY2(!text.isEmpty(), qPrintable(generator.getErrorText()));
    // Only the text from the raw CAN section comment onward is searched, so matches in the object
    // tables cannot satisfy a row.
    const QString section = text.mid(text.indexOf(QStringLiteral("\n/* configuration of raw CAN settings */")));
    for (const QString &part : present)
        QVERIFY2(section.contains(part), qPrintable(part + QStringLiteral("\n---\n") + section));
    for (const QString &part : absent)
        QVERIFY2(!section.contains(part), qPrintable(part));
    checkCompiles(db, file, text);
}

// A gen_mp.c that cannot be written is an error of the run; the old file stays.
void tst_MultiProGenerator::unwritableFileIsRunError()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}));
    const QString dir = tempDir->path();
    // A folder where the file should go: neither the temporary file nor the rename succeeds.
    QVERIFY(QDir(dir).mkpath(QStringLiteral("gen_mp.c/inner")));
    MultiProGenerator generator;
    // No project name or line is set here; the run still starts and completes, and the error comes
    // only from writing the file.
    QVERIFY(generator.setOutputDir(dir) == AbstractGenerator::StatusOk);
    QVERIFY(generator.setDataBase(&db) == AbstractGenerator::StatusOk);
    QVERIFY(generator.startGeneration() == AbstractGenerator::StatusOk);
    generator.waitForFinished();
    QVERIFY(generator.isRunComplete());
    QVERIFY(generator.hasError());
    QVERIFY(!generator.getErrorText().isEmpty());
    // The folder that blocked the write is still there afterwards: the failed write leaves the
    // existing entry untouched.
    QVERIFY(QFileInfo(QDir(dir).filePath(QStringLiteral("gen_mp.c"))).isDir());
}

// ---- start functions -------------------------------------------------------------------------------

void tst_MultiProGenerator::stackInit_data()
{
    QTest::addColumn<Setup>("project");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    auto canOpenLine = [](ObjectDataBase &db, quint8 line) { return addLine(db, line, 1) && addCANopenDevice(db, line); };
    // The per-step return check that follows each call. The J1939 row re-indents it one level for
    // a nested block: "    if (retVal" becomes "        if (retVal".
    const QString check0 = QStringLiteral("    if (retVal != RET_OK) {\n        return(retVal);\n    }\n    CO_HANDLE_WATCHDOG\n");

    QTest::newRow("CANopen and raw CAN line")
        << Setup([canOpenLine](ObjectDataBase &db) {
               return db.createNewDataBase() && canOpenLine(db, 0) && rawCanLine(db, 1) && addClipboardAndStaging(db);
           })
        << QStringList{"    if ((pProtType[0] & MP_PROT_TYPE_CANOPEN) != MP_PROT_TYPE_CANOPEN) {\n"
                       "        return(RET_SERVICE_NOT_INITIALIZED);\n    }\n"
                       "    if ((pProtType[1] & MP_PROT_TYPE_RAWCAN) != MP_PROT_TYPE_RAWCAN) {\n",
                       "    retVal = mpStackInit_common(pLoadFunction, pProtType);\n",
                       "        retVal = mpStackInit_line0(0, pProtType[0]);\n",
                       "        retVal = mpStackInit_line1(1, pProtType[1]);\n",
                       "    coOdInitOdPtr(canLine, &od_assign[0], 11, od_description, ",
                       "    retVal = rawcanStackInit_line(canLine, &rawcanConfig_l1);\n",
                       "    coCanOpenStackVarInit(&serviceInitVars);\n",
                       "    if (pLoadFunction != NULL) {\n"}
        << QStringList{"/* init line 254", "/* init line 255", "mpStackInit_line254"};
    QTest::newRow("CANopen-and-J1939 line beside J1939, LSS by co_ml_ms")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && mixedLine(db, 0) && addJ1939Line(db, 1, {0xFEF2})
                      && setGeneralSettings(db, {{"idnego_supported", "1"}, {"lss_supported", "1"},
                                                 {"nmtmaster", "2"}, {"co_ml_ms", "1,0"}, {"fct_store", "  "}});
           })
        << QStringList{"    if ((pProtType[1] & MP_PROT_TYPE_J1939) != MP_PROT_TYPE_J1939) {\n",
                       "        retVal = mpStackInit_line0(0, pProtType[0]);\n",
                       "        retVal = j1939StackInit_line(canLine, &j1939Config_l0);\n",
                       "\n        retVal = coLssMasterInit(canLine);\n" + QString(check0).replace("\n    ", "\n        ").prepend("    "),
                       "        /* initialize NMT master */ \n        retVal = coNmtInit(canLine, 1u);\n",
                       "    retVal = j1939StackInit_line(canLine, &j1939Config_l1);\n",
                       "    if (pLoadFunction != NULL) {\n        return RET_INVALID_PARAMETER;\n"}
        << QStringList{"pProtType[0] &", "coIdNegoInit", "/* initialize LSS"};
    // Without CiA 510 support the J1939 line's two objects still take od_assign entries 0 and 1,
    // so the CANopen line starts at entry 2.
    QTest::newRow("J1939 objects without CiA 510 keep their od_assign entries")
        << Setup([canOpenLine](ObjectDataBase &db) {
               return db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1})
                      && addVar(db, 0, 0x2000, sub(Unsigned8, QStringLiteral("rw"), QStringLiteral("0")))
                      && addVar(db, 0, 0x2001, sub(Unsigned8, QStringLiteral("rw"), QStringLiteral("0")))
                      && canOpenLine(db, 1);
           })
        << QStringList{"    coOdInitOdPtr(canLine, &od_assign[2], 11, od_description, "}
        << QStringList{"CiA 510"};
    QTest::newRow("J1939 objects with CiA 510")
        << Setup([canOpenLine](ObjectDataBase &db) {
               return db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1})
                      && addVar(db, 0, 0x2000, sub(Unsigned8, QStringLiteral("rw"), QStringLiteral("0")))
                      && addVar(db, 0, 0x2001, sub(Unsigned8, QStringLiteral("rw"), QStringLiteral("0")))
                      && canOpenLine(db, 1) && db.setJ1939Setting(QStringLiteral("cia510serversupport"), QStringLiteral("1"));
           })
        << QStringList{"    /* initialize object dictionary variables and pointers CiA 510 */\n"
                       "    coOdInitOdPtr(canLine, &od_assign[0], 2, od_description, 2, NULL, &od_data_variables);\n",
                       "    coOdInitOdPtr(canLine, &od_assign[2], 11, od_description, "}
        << QStringList{};
    QTest::newRow("raw CAN lines without identifiers, new structure")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && addLine(db, 0, 4) && addLine(db, 1, 4)
                      && setGeneralSettings(db, {{"new_init_structure", "1"}});
           })
        << QStringList{"RET_T rawcanStackInit(void)\n", "    retVal = mpStackInit_common();\n",
                       "        retVal = mpStackInit_line1(1);\n",
                       "RET_T mpStackInit_line1(\n\tUNSIGNED8 canLine\n    )\n{\nRET_T retVal = RET_OK;\n    (void)canLine;\n"
                       "    return(retVal);\n}\n"}
        << QStringList{"rawcanInitVars", "rawcanStackInit_common", "rawcanStackInit_line", "pLoadFunction"};
    // With CAN FD the mode of each line is passed to its init and stored in the common init
    // variables; with CAN FD enabled the first SDO server becomes a USDO server. The extra SDO
    // server objects add servers 2 and 3, and 0x1F2C adds PDO routing. Node guarding is not
    // initialized even though 0x100C is present.
    QTest::newRow("services, PDO routing, CAN FD")
        << Setup([canOpenLine](ObjectDataBase &db) {
               return db.createNewDataBase() && canOpenLine(db, 0) && rawCanLine(db, 1)
                      && addList(db, 0, 0x1016, {"0", "0", "0", "0"}) && addVar(db, 0, 0x1017, sub(Unsigned16, "rw", "100"))
                      && addVar(db, 0, 0x100C, sub(Unsigned16, "rw", "0"))
                      && addList(db, 0, 0x1201, {"0", "0"}) && addList(db, 0, 0x1202, {"0", "0"})
                      && addList(db, 0, 0x1F2C, {"0x01"})
                      && addList(db, 0, 0x1601, {"0x20000108"}, Unsigned32, ObjectRecord, QStringLiteral("rw"))
                      && setGeneralSettings(db, {{"canfd_supported", "1"}, {"new_init_structure", "1"}});
           })
        << QStringList{"    retVal = coErrorCtrlInit(canLine, od_const_u16[", "], 4u);\n",
                       "    if (fdMode == CO_TRUE) {\n         retVal = coUsdoServerInit(canLine);\n     } else {\n"
                       "         retVal = coSdoServerInit(canLine, 1);\n    }\n    if (retVal != RET_OK) {\n"
                       "       return(retVal);\n    }\n    retVal = coSdoServerInit(canLine, 2u);\n",
                       "    retVal = coSdoServerInit(canLine, 3u);\n",
                       "        retVal = mpStackInit_line0(0, pProtType[0], pModes[0]);\n",
                       "            commonInitVars.fdMode[CO_LINE] = pModes[CO_LINE];\n",
                       "    /* initialize PDO routing */ \n    retVal = coPdoNetworkRouting();\n"}
        << QStringList{"Node Guarding"};
    QTest::newRow("UDS and ISO-TP, J1939 beside raw CAN")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}) && rawCanLine(db, 1)
                      && addUdsService(db, 1, 0x22) && setGeneralSettings(db, {{"udsserver_supported", "1"}, {"isotp_connection_cnt", "1"}});
           })
        << QStringList{"    /* initialize ISO-TP */\n    retVal = isoTpInit(canLine);\n", "udsStackInit"}
        << QStringList{};
    QTest::newRow("UDS on a single raw CAN line")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && rawCanLine(db, 0) && addUdsService(db, 0, 0x22)
                      && setGeneralSettings(db, {{"udsserver_supported", "1"}});
           })
        << QStringList{"RET_T rawcanStackInit(void)\n", "udsStackInit", "    retVal = rawcanStackInit_line(&rawcanConfig);\n"}
        << QStringList{};
    // A single CANopen-and-J1939 line still takes a protocol type, but its calls have no line
    // argument and there is no common init function.
    QTest::newRow("single CANopen-and-J1939 line")
        << Setup([](ObjectDataBase &db) {
               return db.createNewDataBase() && mixedLine(db, 0)
                      && setGeneralSettings(db, {{"idnego_supported", "1"}, {"nmtmaster", "1"}});
           })
        << QStringList{"MP_PROTOCOL_TYPE_T protType;\n", "    protType = *pProtType;\n",
                       "        coCanOpenStackVarInit(&serviceInitVars);\n",
                       "        coOdInitOdPtr(&od_assign[0], 11, od_description, ",
                       "\tretVal = j1939StackInit_line(&j1939Config);\n", "        coIdNegoInit();\n",
                       "        retVal = coNmtInit(1u);\n"}
        << QStringList{"mpStackInit_common"};
}

void tst_MultiProGenerator::stackInit()
{
    QFETCH(Setup, project);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    ObjectDataBase db;
    QVERIFY(project(db));
    MultiProGenerator generator;
    QString file = QStringLiteral("gen_mp.c");
    QString text = generate(db, file, generator);
    if (text.isEmpty()) {
        file = QStringLiteral("gen_rawcan.c");
        text = readText(QDir(tempDir->path()).filePath(file));
    }
    QVERIFY2(!text.isEmpty(), qPrintable(generator.getErrorText()));
    // The search is limited to the text from the stack initialization comment onward, where the
    // start functions are written.
    const QString functions = text.mid(text.indexOf(QStringLiteral("\n/*  stack initialization */")));
    for (const QString &part : present)
        QVERIFY2(functions.contains(part), qPrintable(part + QStringLiteral("\n---\n") + functions));
    for (const QString &part : absent)
        QVERIFY2(!functions.contains(part), qPrintable(part));
    checkCompiles(db, file, text);
}

QTEST_GUILESS_MAIN(tst_MultiProGenerator)
#include "tst_multiprogenerator.moc"
