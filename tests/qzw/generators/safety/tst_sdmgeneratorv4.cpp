/*
 * Checks the V4 safety-data generator end to end. Each test builds a project database with
 * safety-enabled J1939 lines and safe parameter groups, and points the stack path at a temporary
 * stack tree. Each of that tree's four library folders holds a placeholder template. The test then
 * runs the generator into an output folder and inspects the gen_sdg.c it wrote. init rebuilds both
 * folders before every test, so each run starts from fresh templates and an empty output. Where
 * gcc exists, checkCompiles adds a generated gen_define.h and stub headers, then syntax-checks the
 * result, setting the multi-line macro exactly when the project has more than one line.
 */
#include "generation/generatorfactory.h"
#include "generators/safety/sdmgeneratorv4.h"

#include "../fixtures/generatorfixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;

namespace {

// Short names for the two direction values of the database, so calls to addSafePgn read as
// transmit or receive groups.
constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 receive = ObjectDataBase::DirectionReceive;
// The data type codes that addSafePgn gives a width other than 8 bits: Boolean takes 1 bit and
// Unsigned12 takes 12. Every other code, Unsigned8 included, is packed as 8 bits.
enum : quint16 { Boolean = 1, Unsigned12 = 109 };

// A safe parameter group; each SPN is (data type, variable), placed one after the other.
bool addSafePgn(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction,
                const QList<QPair<quint16, QString>> &spns, quint8 safetyType = 0)
{
    // Every group gets the same timing: priority 6, a 100 ms cycle and a 10 ms inhibit time. This
    // is why the expected records in dataDefinition all show 100ul and 10ul.
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("group %1").arg(number);
    pgn.direction = direction;
    pgn.priority = 6;
    pgn.cycletime_ms = 100;
    pgn.inhibittime_ms = 10;
    pgn.issafe = true;
    pgn.safetytype = safetyType;
    if (!db.addPGN(line, number, pgn))
        return false;
    // Running bit offset of the next SPN inside the group's data. SPNs are packed without gaps, in
    // list order.
    quint16 position = 0;
    for (int i = 0; i < spns.size(); ++i) {
        ObjectDataBase::SPN spn;
        spn.pos = quint8(i);
        spn.name = QStringLiteral("signal");
        spn.datatype = spns.at(i).first;
        spn.varname = spns.at(i).second;
        spn.implementation = 2;
        spn.bitposition = position;
        // Example: {Unsigned8, Unsigned12} gives bit positions 0 and 8 and ends at 20 bits, which
        // is three bytes of data. {Unsigned8, Boolean} puts the Boolean at bit 8, the low bit of
        // byte 1.
        position = quint16(position + (spn.datatype == Unsigned12 ? 12 : spn.datatype == Boolean ? 1 : 8));
        // The SPN number is 5000 plus the SPN's index, with 100 added for receive groups, so a
        // transmit and a receive group on one line get different numbers. A failed add returns
        // false at once and leaves the group and its earlier SPNs in the database.
        if (!db.addSPN(line, number, direction, quint32(5000 + i + (direction == receive ? 100 : 0)), spn))
            return false;
    }
    return true;
}

// A safety project of J1939 lines 0 .. lines-1 on the V4 stack.
bool safetyProject(ObjectDataBase &db, int lines = 1)
{
    // A fresh database with safety support switched on and the V4 core headers selected. Any
    // failure returns before lines are added.
    if (!db.createNewDataBase() || !db.setJ1939Setting(QStringLiteral("safetysupport"), QStringLiteral("1"))
        || !db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")))
        return false;
    for (int l = 0; l < lines; ++l) {
        if (!addLine(db, quint8(l), 2))
            return false;
    }
    return true;
}

// A template holding every placeholder; the SRDO ones stand where the compiler skips them.
QString templateText(const QString &library)
{
    // The %1 marker puts the library folder's name into the template's comment, so a test can tell
    // from gen_sdg.c which of the four templates was read. The STACKSTUB_MULTI_LINE branches give
    // both mapping functions the extra canLine parameter, which checkCompiles switches on for
    // projects of several lines. The (void) casts keep -Wall -Wextra quiet about parameters the
    // generated code may leave unused. Within the template, pgLen starts at 8 and only generated
    // transmit code can change it.
    return QStringLiteral(
               "/*\n * __GEN_SDG_QZW_INFORMATION__\n * template of %1\n */\n"
               "#include <gen_define.h>\n#include <j1939_sdg.h>\n__GEN_SDG_INCLUDES__\n"
               "#if 0\n__GEN_SRDO_QZW_INFORMATION__\n__GEN_SRDO_INCLUDES__\n__GEN_SRDO_DATA_DEFINITION__\n"
               "__GEN_SRDO_OD_VARIABLES__\n__GEN_SDG_OD_VARIABLES__\n__GEN_SDG_DATA_VARIABLES__\n"
               "__GEN_SRDO_RECEIVE_MAPPING__\n#endif\n"
               "__GEN_SDG_DATA_DEFINITION__\n__GEN_SDG_VARIABLES__\n"
               "#ifdef STACKSTUB_MULTI_LINE\n"
               "RET_T genSdgTransmitMapping(UNSIGNED8 canLine, UNSIGNED16 sdgNr, UNSIGNED8 pData[], UNSIGNED8 *pPgLen)\n"
               "#else\n"
               "RET_T genSdgTransmitMapping(UNSIGNED16 sdgNr, UNSIGNED8 pData[], UNSIGNED8 *pPgLen)\n"
               "#endif\n{\nUNSIGNED8 pgLen = 8u;\n"
               "#ifdef STACKSTUB_MULTI_LINE\n    (void)canLine;\n#endif\n"
               "    (void)sdgNr;\n    (void)pData;\n"
               "__GEN_SDG_TRANSMIT_MAPPING__\n    *pPgLen = pgLen;\n    return(RET_OK);\n}\n\n"
               "#ifdef STACKSTUB_MULTI_LINE\n"
               "RET_T genSdgReceiveMapping(UNSIGNED8 canLine, UNSIGNED16 sdgNr, const UNSIGNED8 pBuffer[])\n"
               "#else\n"
               "RET_T genSdgReceiveMapping(UNSIGNED16 sdgNr, const UNSIGNED8 pBuffer[])\n"
               "#endif\n{\nRET_T retVal = RET_IDX_NOT_FOUND;\n"
               "#ifdef STACKSTUB_MULTI_LINE\n    (void)canLine;\n#endif\n"
               "    (void)sdgNr;\n    (void)pBuffer;\n"
               "__GEN_SDG_RECEIVE_MAPPING__\n    return(retVal);\n}\n")
        .arg(library);
}

// The four library folders: single-line (sl) or multi-line (ml), each with and without CAN FD
// (fd). init writes a template into every one of them.
const char *const libraries[] = {"j1939_lib_sl", "j1939_lib_fd_sl", "j1939_lib_ml", "j1939_lib_fd_ml"};

} // namespace

class tst_SDMGeneratorV4 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }
    void init();
    void cleanup() { tempDir.release(); }

    void templates_data();
    void templates();
    void windows1252Template();
    void recordAddresses_data();
    void recordAddresses();
    void dataDefinition();
    void missingTemplateOrFileIsRunError_data();
    void missingTemplateOrFileIsRunError();

private:
    // Temporary root renewed in init and released in cleanup; stackDir and outDir both lie inside
    // it.
    TestFolder tempDir;
    QString stackDir; // the stack installation with the four templates
    // The folder the generator writes gen_sdg.c into. A relative stack path such as "../stack" is
    // taken from here, so it reaches stackDir.
    QString outDir;

    // Runs a generator created on the heap and deleted after the run (its thread must have
    // ended by then); the text of gen_sdg.c, empty when none was written.
    QString generate(ObjectDataBase &db, QString *templateFile = nullptr, QString *errorText = nullptr);
    // Compiles generated text with gcc against a gen_define.h made from the same database.
    void checkCompiles(ObjectDataBase &db, const QString &text);
};

void tst_SDMGeneratorV4::init()
{
    // Runs before every test function, so each test starts with a new root, a fresh template in
    // all four library folders and an empty out folder.
    tempDir.renew();
    const QDir root(tempDir->path());
    stackDir = root.filePath(QStringLiteral("stack"));
    outDir = root.filePath(QStringLiteral("out"));
    QVERIFY(root.mkpath(QStringLiteral("out")));
    for (const char *library : libraries) {
        const QString folder = QStringLiteral("stack/%1/src").arg(QLatin1String(library));
        QVERIFY(root.mkpath(folder));
        // Each template carries its own library name, so a test can check which folder the
        // generator picked.
        QVERIFY(writeText(root.filePath(folder + QStringLiteral("/gen_sdg.tpl")), templateText(QLatin1String(library))));
    }
}

QString tst_SDMGeneratorV4::generate(ObjectDataBase &db, QString *templateFile, QString *errorText)
{
    auto *generator = new SDMGeneratorV4;
    QString text;
    // If the output is not writable or the run fails, text stays empty and the out-parameters are
    // left untouched; callers detect this with isEmpty.
    if (generator->isOutputWritable() && runGenerator(*generator, db, outDir)) {
        text = readText(QDir(outDir).filePath(QStringLiteral("gen_sdg.c")));
        if (templateFile)
            *templateFile = generator->getTemplateFile();
        if (errorText)
            *errorText = generator->hasError() ? generator->getErrorText() : QString();
    }
    delete generator;
    return text;
}

void tst_SDMGeneratorV4::checkCompiles(ObjectDataBase &db, const QString &text)
{
    // Without gcc only the syntax check is skipped; the text checks made before this call have
    // already passed.
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    // gen_define.h comes from the factory's define generator. Its hasJ1939 flag is set to true
    // through the callback handed to runGenerator, before the run.
    std::unique_ptr<AbstractGenerator> define(GeneratorFactory::create(GeneratorFactory::GenDefine, GeneratorSetup()));
    QVERIFY(runGenerator(*define, db, outDir, [](AbstractGenerator &g) { g.hasJ1939 = true; }));
    QVERIFY2(!define->hasError(), qPrintable(define->getErrorText()));
    QVERIFY(writeStackHeaders(outDir, true));
    // The template includes j1939_sdg.h; this file replaces it with the shared stack stub, with
    // STACKSTUB_V4 defined before the stub is included.
    QVERIFY(writeText(QDir(outDir).filePath(QStringLiteral("j1939_sdg.h")), QStringLiteral("#define STACKSTUB_V4 1\n#include \"stackstub.h\"\n")));
    QVERIFY(writeText(QDir(outDir).filePath(QStringLiteral("probe.c")), withStaticUses(text)));
    QStringList args{QStringLiteral("-Wall"), QStringLiteral("-Wextra")};
    // Matches the template's #ifdef STACKSTUB_MULTI_LINE, so with two or more lines the mapping
    // functions are compiled in the form that takes canLine.
    if (db.getLineList().size() > 1)
        args << QStringLiteral("-DSTACKSTUB_MULTI_LINE");
    QString log;
    // On failure the message holds gcc's log, the generated text and gen_define.h, enough to see
    // which file a bad declaration came from.
    QVERIFY2(gccSyntaxCheck(outDir, QStringLiteral("probe.c"), args, &log),
             qPrintable(log + QLatin1Char('\n') + text + readText(QDir(outDir).filePath(QStringLiteral("gen_define.h")))));
}

// ---- the template ----------------------------------------------------------------------------------

void tst_SDMGeneratorV4::templates_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("canFd");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("library");

    // The four rows cover each pair of line count and CAN FD once, two of them with a relative
    // stack path. The expected library follows from the first two columns: two lines choose ml,
    // and CAN FD adds fd.
    QTest::newRow("single line") << false << false << false << "j1939_lib_sl";
    QTest::newRow("single line, CAN FD, relative stack path") << false << true << true << "j1939_lib_fd_sl";
    QTest::newRow("two lines, relative stack path") << true << false << true << "j1939_lib_ml";
    QTest::newRow("two lines, CAN FD") << true << true << false << "j1939_lib_fd_ml";
}

void tst_SDMGeneratorV4::templates()
{
    QFETCH(bool, multiLine);
    QFETCH(bool, canFd);
    QFETCH(bool, relative);
    QFETCH(QString, library);

    ObjectDataBase db;
    QVERIFY(safetyProject(db, multiLine ? 2 : 1));
    // Line 1 needs more than one group for the multi-line tables.
    const quint8 last = multiLine ? 1 : 0;
    // The transmit group holds speed at bit 0 and flag at bit 8, nine bits in all, so it fills two
    // bytes. That length drives the pgLen and padding checks below.
    QVERIFY(addSafePgn(db, last, 0xFECA, transmit, {{Unsigned8, "speed"}, {Boolean, "flag"}}));
    QVERIFY(addSafePgn(db, last, 0xFECB, receive, {{Unsigned8, "limit"}, {Unsigned12, "level"}}));
    // A relative path is taken from the output folder, so "../stack" names the same stackDir as
    // the absolute rows.
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), relative ? QStringLiteral("../stack") : stackDir));
    if (canFd)
        QVERIFY(db.setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));

    QString templateFile;
    QString errorText;
    const QString text = generate(db, &templateFile, &errorText);
    QVERIFY2(errorText.isEmpty(), qPrintable(errorText));
    // The expected path is built from the canonical form of stackDir, because the generator
    // reports the resolved template path whether the setting was absolute or relative.
    QCOMPARE(templateFile, QFileInfo(stackDir).canonicalFilePath() + QStringLiteral("/%1/src/gen_sdg.tpl").arg(library));
    QVERIFY2(text.contains(QStringLiteral(" * template of %1\n").arg(library)), qPrintable(text));
    // The information placeholder is replaced by generated text that names the project, demo here.
    QVERIFY(text.contains(QStringLiteral(" * SDG definitions for demo - generated by J1939 Zymoplan 4.2.0\n * ")));
    // No placeholder is left, including the SRDO ones and those in the #if 0 block.
    QVERIFY2(!text.contains(QLatin1String("__GEN_")), qPrintable(text));
    // The pack code of the V4 stack: into pData, with the data length under CAN FD.
    const QString head = multiLine ? QStringLiteral("    if ((sdgNr == 0u) && (canLine == 1u)) {\n")
                                   : QStringLiteral("    if (sdgNr == 0u) {\n");
    // speed, an Unsigned8 at bit 0, is copied into byte 0. Byte 1 is cleared before the Boolean at
    // bit 8 is ORed into its low bit.
    QVERIFY2(text.contains(head + QStringLiteral("        pData[0] = speed;\n\n        pData[1] = 0x00u;\n"
                                                 "        pData[1] |= (UNSIGNED8)(flag & 0x01u);\n")),
             qPrintable(text));
    // Under CAN FD the length is cut to the two bytes the nine bits need. Without CAN FD the frame
    // keeps 8 bytes and pData[7] is set to 0xff as padding.
    QCOMPARE(text.contains(QLatin1String("        pgLen = 2;\n    }\n")), canFd);
    QCOMPARE(text.contains(QLatin1String("        pData[7] = 0xff;\n")), !canFd);
    // The single receive group yields one receive block, so no second sdgNr block starts right
    // after its closing brace.
    QVERIFY(!text.contains(QLatin1String("retVal = RET_OK;\n    }\n\n    if (sdgNr")));
    checkCompiles(db, text);
}

// A vendor's template line in Windows-1252 comes out as its characters, and the file is named.
void tst_SDMGeneratorV4::windows1252Template()
{
    ObjectDataBase db;
    QVERIFY(safetyProject(db));
    QVERIFY(addSafePgn(db, 0, 0xFECA, transmit, {{Unsigned8, "speed"}}));
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), stackDir));
    const QString path = stackDir + QStringLiteral("/j1939_lib_sl/src/gen_sdg.tpl");
    // One extra first line is written as raw Windows-1252 bytes ahead of the template's UTF-8
    // text, so the file as a whole is not valid UTF-8.
    QVERIFY(writeBytes(path, "/* Copyright \xA9 2024 \x85 Ger\xE4te f\xFCr 25 \xB0" "C */\n"
                                 + templateText(QStringLiteral("j1939_lib_sl")).toUtf8()));

    SDMGeneratorV4 generator;
    QVERIFY(runGenerator(generator, db, outDir));
    QVERIFY2(!generator.hasError(), qPrintable(generator.getErrorText()));
    const QString text = readText(QDir(outDir).filePath(QStringLiteral("gen_sdg.c")));
    // The first line of gen_sdg.c must hold the same characters as Unicode text, showing that the
    // byte line was decoded as Windows-1252 rather than dropped or garbled.
    QVERIFY2(text.startsWith(QStringLiteral("/* Copyright \u00A9 2024 \u2026 Ger\u00E4te f\u00FCr 25 \u00B0C */\n")),
             qPrintable(text.left(200)));
    // Exactly one warning is expected, naming the template with the platform's separators.
    QCOMPARE(generator.getWarnings(),
             QStringList{QStringLiteral("The file %1 is no UTF-8 text and was read as Windows-1252.")
                             .arg(QDir::toNativeSeparators(path))});
}

// ---- receive records per source address ------------------------------------------------------------

void tst_SDMGeneratorV4::recordAddresses_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("records");

    // The count is read as a number in decimal or with a 0x prefix; 0 and an empty value both give
    // one record per group.
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("0x2") << "0x2" << 2;
    QTest::newRow("0 counts as 1") << "0" << 1;
    QTest::newRow("empty counts as 1") << "" << 1;
}

void tst_SDMGeneratorV4::recordAddresses()
{
    QFETCH(QString, count);
    QFETCH(int, records);

    ObjectDataBase db;
    QVERIFY(safetyProject(db));
    QVERIFY(db.setJ1939Setting(QStringLiteral("sdm_rec_addr_cnt"), count));
    QVERIFY(addSafePgn(db, 0, 0xFEC0, receive, {{Unsigned8, "first"}}));
    QVERIFY(addSafePgn(db, 0, 0xFEC1, receive, {{Unsigned8, "second"}}));
    QVERIFY(addSafePgn(db, 0, 0xFEC2, transmit, {{Unsigned8, "sent"}}));
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), stackDir));
    const QString text = generate(db);
    QVERIFY(!text.isEmpty());

    // With one record each variable stays a plain scalar. With more, every receive variable
    // becomes an array of J1939_SDG_REC_ADDR_CNT entries, while the transmit variable "sent" stays
    // scalar in every row.
    const QString suffix = records > 1 ? QStringLiteral("[J1939_SDG_REC_ADDR_CNT]") : QString();
    QVERIFY2(text.contains(QStringLiteral("UNSIGNED8\tfirst%1;").arg(suffix)), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("UNSIGNED8\tsecond%1;").arg(suffix)));
    QVERIFY(text.contains(QStringLiteral("UNSIGNED8\tsent;")));
    // The receive count is the number of receive groups, 2, times the macro, whatever value the
    // setting holds.
    QVERIFY(text.contains(QStringLiteral("const UNSIGNED16\tsdgRecCnt = 2 * J1939_SDG_REC_ADDR_CNT;\n")));
    // sdgNr counts the records: each group once per source address, in group order.
    for (int i = 0; i < 2 * records; ++i) {
        const QString variable = i < records ? QStringLiteral("first") : QStringLiteral("second");
        const QString index = records > 1 ? QStringLiteral("[%1]").arg(i % records) : QString();
        const QString block = QStringLiteral("    if (sdgNr == %1) {\n        %2%3 = pBuffer[0];\n"
                                             "        retVal = RET_OK;\n    }\n")
                                  .arg(i)
                                  .arg(variable, index);
        QVERIFY2(text.contains(block), qPrintable(block + QStringLiteral("---\n") + text));
    }
    // The numbering ends after 2 * records blocks, so with records 3 there is no block for sdgNr
    // 6.
    QVERIFY(!text.contains(QStringLiteral("    if (sdgNr == %1) {\n").arg(2 * records)));
    checkCompiles(db, text);
}

// ---- the records of the data definition -----------------------------------------------------------

void tst_SDMGeneratorV4::dataDefinition()
{
    ObjectDataBase db;
    // Three lines, with safety types 3, 1, 2 and the default 0 choosing the type names in the
    // expected records.
    QVERIFY(safetyProject(db, 3));
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), stackDir));
    // Line 1 decides the multi-line form; line 2 has no safe group at all.
    QVERIFY(addSafePgn(db, 0, 0xFEC0, receive, {{Unsigned8, "a"}, {Unsigned12, "b"}}, 3));
    QVERIFY(addSafePgn(db, 0, 0xFEC1, transmit, {{Unsigned8, "c"}}, 1));
    QVERIFY(addSafePgn(db, 1, 0xFEC2, receive, {}, 2));
    QVERIFY(addSafePgn(db, 1, 0xFEC3, receive, {{Boolean, "d"}}));
    QVERIFY(addSafePgn(db, 2, 0xFEC4, transmit, {{Unsigned8, "e"}}));
    QVERIFY(addSafePgn(db, 2, 0xFEC5, transmit, {{Unsigned8, "f"}}));
    // With two source addresses every receive count below is scaled by J1939_SDG_REC_ADDR_CNT;
    // transmit counts are not.
    QVERIFY(db.setJ1939Setting(QStringLiteral("sdm_rec_addr_cnt"), QStringLiteral("2")));
    const QString text = generate(db);
    QVERIFY(!text.isEmpty());

    // Receive groups per line are 1, 2 and 0; their offsets 0, 2 and 6 are running sums with two
    // addresses each (0, then 1 * 2, then 2 + 2 * 2). Transmit groups per line are 1, 0 and 2,
    // with offsets 0, 1 and 1. The identifier 0x0018fec0 equals priority 6 shifted left by 18 bits
    // (0x180000) plus the group number 0xFEC0. The last receive field is the data length in bytes.
    const QString expected = QStringLiteral(
        "#ifdef J1939_SDG_REC_CNT\n"
        "const UNSIGNED16\tsdgRecCnt[CAN_MULTI_LINE_CNT] = {\n"
        "    1 * J1939_SDG_REC_ADDR_CNT,2 * J1939_SDG_REC_ADDR_CNT,0 * J1939_SDG_REC_ADDR_CNT\n};\n"
        "const UNSIGNED16\tsdgRecLineOffs[CAN_LINE_ARRAY_DECL] = { 0u,2u,6u};\n"
        "static SDG_REC_T\tsdgRec_l0[3 * J1939_SDG_REC_ADDR_CNT];\n"
        "const SDG_REC_CONFIG_T\tsdgRecCfg_l0[3] = {\n"
        // 8 + 12 bits: 3 bytes; a group without SPNs has no data
        "    { 0x0018fec0ul, 100ul, 10ul, SDG_FUSA_PROFILE_1, 3 },\n"
        "    { 0x0018fec2ul, 100ul, 10ul, SDG_TYPE_2, 0 },\n"
        "    { 0x0018fec3ul, 100ul, 10ul, SDG_TYPE_0, 1 }};\n"
        "#endif /* J1939_SDG_REC_CNT */\n\n"
        "#ifdef J1939_SDG_TRANS_CNT\n"
        "const UNSIGNED16\tsdgTrCnt[CAN_MULTI_LINE_CNT] = {\n    1,0,2\n};\n"
        "const UNSIGNED16\tsdgTrLineOffs[CAN_LINE_ARRAY_DECL] = { 0u,1u,1u};\n"
        "static SDG_TR_T\tsdgTr_l0[3];\n"
        "static SDG_TR_CONFIG_T\tsdgTrCfg_l0[3] = {\n"
        "    { 0x18fec1ul, 100ul, SDG_TYPE_1},\n"
        "    { 0x18fec4ul, 100ul, SDG_TYPE_0},\n"
        "    { 0x18fec5ul, 100ul, SDG_TYPE_0}};\n"
        "#endif /* J1939_SDG_TRANS_CNT */\n");
    QVERIFY2(text.contains(expected), qPrintable(text));
    // The receive mapping of every line stands in its own block, also without groups.
    QVERIFY(text.contains(QStringLiteral("    if (canLine == 2u) {\n    }\n")));
    QVERIFY(text.contains(QStringLiteral("    if (canLine == 1u) {\n        if (sdgNr == 0) {\n"
                                         "            retVal = RET_OK;\n        }\n")));
    // Group 0xFEC3 follows with records 2 and 3. sdgNr 3 is its second source address, hence d[1],
    // and the one-bit Boolean is masked with 0x01u.
    QVERIFY(text.contains(QStringLiteral("        if (sdgNr == 3) {\n            d[1] = pBuffer[0] & 0x01u;\n")));
    // Three lines, so checkCompiles builds the multi-line form.
    checkCompiles(db, text);
}

// ---- failures ------------------------------------------------------------------------------------

void tst_SDMGeneratorV4::missingTemplateOrFileIsRunError_data()
{
    QTest::addColumn<QString>("stackPath");
    QTest::addColumn<bool>("blockOutput");
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<QString>("error");

    // Rows: no stack path at all; a relative path to a folder that does not exist; a real folder
    // without templates; and a good stack whose output file is blocked. templateFile is the
    // expected tail of the reported path, and error is a part of the error text.
    QTest::newRow("no stack path") << "" << false << "" << "Template file not found.";
    QTest::newRow("relative path to no folder") << "../nowhere" << false << "/j1939_lib_sl/src/gen_sdg.tpl"
                                                << "Template file not found.";
    QTest::newRow("folder without templates") << "." << false << "/j1939_lib_sl/src/gen_sdg.tpl"
                                              << "Template file not found.";
    QTest::newRow("gen_sdg.c cannot be replaced") << "stack" << true << "" << "gen_sdg.c";
}

void tst_SDMGeneratorV4::missingTemplateOrFileIsRunError()
{
    QFETCH(QString, stackPath);
    QFETCH(bool, blockOutput);
    QFETCH(QString, templateFile);
    QFETCH(QString, error);

    ObjectDataBase db;
    QVERIFY(safetyProject(db));
    QVERIFY(addSafePgn(db, 0, 0xFEC0, receive, {{Unsigned8, "a"}}));
    // The values "stack" and "." are mapped to stackDir and outDir, which exist only after init
    // has run. Any other value is used as written.
    const QString path = stackPath == QLatin1String("stack") ? stackDir
                         : stackPath == QLatin1String(".") ? outDir
                                                          : stackPath;
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), path));
    if (blockOutput)
        QVERIFY(QDir(outDir).mkdir(QStringLiteral("gen_sdg.c")));

    auto *generator = new SDMGeneratorV4;
    // runGenerator returns true although the run fails: the failure shows as a completed run with
    // hasError set.
    QVERIFY(runGenerator(*generator, db, outDir));
    QVERIFY(generator->isRunComplete());
    QVERIFY(generator->hasError());
    QVERIFY2(generator->getErrorText().contains(error), qPrintable(generator->getErrorText()));
    // The path looked for, also below a folder that does not exist; none without a folder.
    if (stackPath.startsWith(QLatin1String("../")))
        QCOMPARE(generator->getTemplateFile(), QDir::cleanPath(outDir + QLatin1Char('/') + stackPath) + templateFile);
    else if (!templateFile.isEmpty())
        QCOMPARE(generator->getTemplateFile(), QFileInfo(path).canonicalFilePath() + templateFile);
    else if (stackPath.isEmpty())
        QVERIFY(generator->getTemplateFile().isEmpty());
    // The worker thread has ended: deleting the generator now is safe.
    delete generator;
    // A failed run writes no gen_sdg.c. With blockOutput the name is already taken by the folder,
    // so checking for it would prove nothing.
    if (!blockOutput)
        QVERIFY(!QFile::exists(QDir(outDir).filePath(QStringLiteral("gen_sdg.c"))));
}

QTEST_GUILESS_MAIN(tst_SDMGeneratorV4)
#include "tst_sdmgeneratorv4.moc"
