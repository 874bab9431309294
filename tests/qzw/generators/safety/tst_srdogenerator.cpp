/*
 * Checks the two generators of gen_srdo.c: SrdoGeneratorStatic fills a stack template's
 * placeholders, and SrdoGenerator writes the file from code without a template. Each test builds a
 * CANopen project with SRDOs, runs a generator into the output folder through runStatic or
 * runCode, and compares parts of the text. checkCompiles writes gen_define.h with the define
 * generator plus stub headers, then syntax-checks the file with gcc. Along the way it turns each
 * OD entry table's count into a compile-time check. init clears the two user settings stores that
 * the template lookup reads, so a path saved by one test is not found by the next.
 */
#include "generators/define/codefinegenerator.h"
#include "generators/safety/srdogenerator.h"
#include "generators/safety/srdogeneratorstatic.h"

#include "../fixtures/generatorfixtures.h"
#include "../fixtures/srdofixtures.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;
using namespace SrdoFixtures;

using Variables = QList<Variable>;

// Lets QTest columns and QFETCH carry the lists of (data type, name) pairs that addSrdo takes.
Q_DECLARE_METATYPE(QList<SrdoFixtures::Variable>)

namespace {

// Data type codes for the SRDO variable pairs below; each of these types leads to a different form
// of copy code.
enum : quint16 { Integer8 = 2, Integer16 = 3, Integer32 = 4, Real32 = 8, Unsigned64 = 27 };

// CANopen lines with their device objects.
bool project(ObjectDataBase &db, int lineCount)
{
    // Every project gets the loop counter 10, which the code generator writes as
    // SRDO_LOOP_COUNTER. Tests of the counter overwrite it afterwards.
    return canOpenProject(db, lineCount)
           && db.setGeneralSetting(QStringLiteral("srdo_loop_counter"), QStringLiteral("10"));
}

// The headers gen_srdo.c includes besides gen_define.h.
bool writeStackHeaders(const QString &dir)
{
    // co_canopen.h points at the shared stack stub. app.h declares appState under an include guard
    // and matches the application header that lineModes sets.
    return writeText(QDir(dir).filePath(QStringLiteral("co_canopen.h")), QStringLiteral("#include \"stackstub.h\"\n"))
           && writeText(QDir(dir).filePath(QStringLiteral("app.h")),
                        QStringLiteral("#ifndef APP_H\n#define APP_H\nextern UNSIGNED8 appState;\n#endif\n"));
}

QString srdoFile(const QString &dir)
{
    // Reads the generated file from the given folder; the tests treat an empty result as no file
    // written.
    return readText(QDir(dir).filePath(QStringLiteral("gen_srdo.c")));
}

} // namespace

class tst_SrdoGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }
    void init()
    {
        // Each test starts with a new temporary root. Only the output folder is created here; the
        // stack folder appears when a test writes its template.
        tempDir.renew();
        stack = tempDir->path() + QStringLiteral("/stack");
        output = tempDir->path() + QStringLiteral("/out");
        QDir().mkpath(output);
        // Clears both settings stores completely, including the stack path that templateLookup
        // saves there for its tool-version rows, so no later test finds a template through them.
        QSettings(QStringLiteral("vorlin"), QStringLiteral("CANopenNarvolt_2.5")).clear();
        QSettings(QStringLiteral("vorlin"), QStringLiteral("CANopenNarvolt_2.4")).clear();
    }
    void cleanup() { tempDir.release(); }

    void copyCode_data();
    void copyCode();
    void lineModes_data();
    void lineModes();
    void defaultValuesAndDirections();
    void staticOdEntries_data();
    void staticOdEntries();
    void staticOdEntriesMultiLine();
    void countAndTableMustAgree();
    void templateLookup_data();
    void templateLookup();
    void oversizedTemplateIsRefused();
    void templateEncodings_data();
    void templateEncodings();
    void failedWriteIsRunError();
    void emptyLoopCounterIsRunError();
    void loopCounter_data();
    void loopCounter();
    void codeGeneratorConfigurationValid_data();
    void codeGeneratorConfigurationValid();
    void codeGeneratorMultiLine();

private:
    TestFolder tempDir;
    QString stack;
    QString output;

    // Runs the template generator into output with the stack folder stored in the project.
    QString runStatic(ObjectDataBase &db, bool staticData = false, SrdoGeneratorStatic *generator = nullptr);
    QString runCode(ObjectDataBase &db);
    // gen_define.h for db, then a syntax check of gen_srdo.c with -Wall -Wextra -Werror. The
    // OD entry tables are sized by their initialisers and checked against the counts.
    void checkCompiles(ObjectDataBase &db, const QString &defineEdit = QString(), bool expectFailure = false);
};

// Writes the template, stores the stack path in the project and runs; it returns an empty string
// on any failure, so callers only need isEmpty.
QString tst_SrdoGenerator::runStatic(ObjectDataBase &db, bool staticData, SrdoGeneratorStatic *generator)
{
    if (!writeTemplate(stack) || !db.setMiscSetting(QStringLiteral("costackpath"), stack))
        return QString();
    SrdoGeneratorStatic local;
    // A caller's generator is used when one is given, so the caller can read its state after the
    // run; otherwise a local one runs.
    SrdoGeneratorStatic &g = generator ? *generator : local;
    // staticSrdoData is set on the generator itself, apart from the static_srdo_data project
    // setting that some tests also write.
    g.staticSrdoData = staticData;
    // A run that completes with an error counts as a failure here too.
    if (!runGenerator(g, db, output) || g.hasError())
        return QString();
    return srdoFile(output);
}

QString tst_SrdoGenerator::runCode(ObjectDataBase &db)
{
    // No template or stack path is set up: the code generator builds gen_srdo.c without one.
    SrdoGenerator generator;
    if (!runGenerator(generator, db, output) || generator.hasError())
        return QString();
    return srdoFile(output);
}

void tst_SrdoGenerator::checkCompiles(ObjectDataBase &db, const QString &defineEdit, bool expectFailure)
{
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    // The stub headers are rewritten on every call, so the check works in a fresh output folder.
    QVERIFY(writeStackHeaders(output));
    CoDefineGenerator define;
    // The define generator runs anew on every call and overwrites gen_define.h, so an edit from an
    // earlier call never carries over. countAndTableMustAgree relies on this.
    QVERIFY(runGenerator(define, db, output));
    QVERIFY2(!define.hasError(), qPrintable(define.getErrorText()));
    if (!defineEdit.isEmpty()) {
        // "NAME from to": changes one count of gen_define.h
        const QStringList edit = defineEdit.split(QLatin1Char(' '));
        const QString path = QDir(output).filePath(QStringLiteral("gen_define.h"));
        QString header = readText(path);
        // Example: "SRDO_OD_ENTRY_U8_CNT 2u 3u" turns the line "#define SRDO_OD_ENTRY_U8_CNT\t2u"
        // into one with 3u. The QVERIFY first proves that the original value was 2u.
        const QString from = QStringLiteral("#define %1\t%2\n").arg(edit.at(0), edit.at(1));
        QVERIFY2(header.contains(from), qPrintable(header));
        header.replace(from, QStringLiteral("#define %1\t%2\n").arg(edit.at(0), edit.at(2)));
        QVERIFY(writeText(path, header));
    }

    QString text = srdoFile(output);
    QVERIFY(!text.isEmpty());
    // Captures the type part of every sized table, such as U8 from
    // odEntry_U8[SRDO_OD_ENTRY_U8_CNT].
    const QRegularExpression table(QStringLiteral("odEntry_(\\w+)\\[SRDO_OD_ENTRY_\\w+_CNT\\]"));
    QString checks;
    for (const auto &match : table.globalMatch(text)) {
        const QString type = match.captured(1);
        // The array size is 1 when the table's element count equals the define and -1 otherwise,
        // so a mismatch stops the compile.
        checks += QStringLiteral("typedef char count%1Check[(sizeof(odEntry_%1) / sizeof(odEntry_%1[0]) "
                                 "== SRDO_OD_ENTRY_%1_CNT) ? 1 : -1];\n")
                      .arg(type);
    }
    // The declared size is dropped so that the initialiser alone sets the element count the
    // typedef compares. With the define kept, a count of 3u over two initialisers would still
    // compile.
    text.replace(QRegularExpression(QStringLiteral("\\[SRDO_OD_ENTRY_\\w+_CNT\\] = \\{")), QStringLiteral("[] = {"));
    QVERIFY(writeText(QDir(output).filePath(QStringLiteral("probe.c")), text + checks));

    QString log;
    const bool compiled = gccSyntaxCheck(output, QStringLiteral("probe.c"),
                                         {QStringLiteral("-Wall"), QStringLiteral("-Wextra")}, &log);
    // expectFailure inverts the expected result, for tests that corrupt a count on purpose.
    if (expectFailure)
        QVERIFY2(!compiled, qPrintable(text + checks));
    else
        QVERIFY2(compiled, qPrintable(log + QLatin1Char('\n') + text + checks));
}

// ---- copy code -------------------------------------------------------------------------------

void tst_SrdoGenerator::copyCode_data()
{
    QTest::addColumn<Variables>("variables");
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QStringList>("templateSnippets");
    QTest::addColumn<QStringList>("codeSnippets");

    // Shared by the first two rows: two UNSIGNED16 variables mapped from index 0x2100.
    const Variables u16{{Unsigned16, "var_a"}, {Unsigned16, "var_b"}};
    // var_a goes little-endian into the normal buffer and var_b into the inverted one. On receive,
    // the two halves land in var_a_temp and tmpU16, and a mapping error is flagged unless
    // var_a_temp equals the bitwise complement of tmpU16.
    QTest::newRow("UNSIGNED16 pair")
        << u16 << false
        << QStringList{"\t\tpBufferNormal[0]   = (UNSIGNED8)(var_a & 0xffu);\n"
                       "\t\tpBufferNormal[1] = (UNSIGNED8)((var_a >> 8u) & 0xffu);\n"
                       "\t\tpBufferInverted[0]   = (UNSIGNED8)(var_b & 0xffu);\n"
                       "\t\tpBufferInverted[1] = (UNSIGNED8)((var_b >> 8u) & 0xffu);\n",
                       "\t\tvar_a_temp = (UNSIGNED16)pData[0]; /*lint !e960 */\n"
                       "\t\tvar_a_temp |= (UNSIGNED16)pData[1] << 8u; /*lint !e960 */\n",
                       "\t\ttmpU16 = (UNSIGNED16)pData[0]; /*lint !e960 */\n"
                       "\t\ttmpU16 |= (UNSIGNED16)pData[1] << 8u; /*lint !e960 */\n"
                       "\t\tvar_a = var_a_temp;\n"
                       "\t\tvar_b = tmpU16;\n"
                       "\t\tif ((UNSIGNED16)(var_a_temp ^ (UNSIGNED16)~tmpU16) != 0u) {\n"
                       "\t\t\tretVal = RET_MAP_ERROR;\n"
                       "\t\t}\n",
                       "UNSIGNED16 tmpU16;\n\n", "\t\treturn(RET_INVALID_PARAMETER);\n",
                       "UNSIGNED16\tvar_a; /* 0x2100:1*/\nstatic UNSIGNED16\tvar_a_temp; /* 0x2100:1*/\n"}
        << QStringList{"\t\tvar_a= (UNSIGNED16)((UNSIGNED16)pData[0] | ((UNSIGNED16)pData[1] << 8u)); "
                       "/*lint !e960 Note pointer arithmetic other than array indexing used */\n",
                       "\t\tpBufferInverted[1] = (UNSIGNED8)((var_b >> 8u) & 0xffu);\n\t\tretVal = RET_OK;\n"};
    // The V4 row only checks the return codes under the V4 headers; copyCode compiles non-V4 rows
    // only.
    QTest::newRow("V4 headers")
        << u16 << true
        << QStringList{"\t\t\tretVal = RET_CO_MAP_ERROR;\n", "\t\treturn(RET_PARAMETER_INVALID);\n"}
        << QStringList();
    // Signed 8-bit values are cast to UNSIGNED8 for the buffers and back to INTEGER8 after the
    // complement check.
    QTest::newRow("INTEGER8 pair")
        << Variables{{Integer8, "var_a"}, {Integer8, "var_b"}} << false
        << QStringList{"\t\tpBufferNormal[0]   = ((UNSIGNED8)var_a & 0xffu);\n",
                       "\t\tpBufferInverted[0] = ((UNSIGNED8)var_b & 0xffu);\n",
                       "\t\tvar_a = (INTEGER8)var_a_temp;\n\t\tvar_b = (INTEGER8)tmpU8;\n"
                       "\t\tif ((UNSIGNED8)(var_a_temp ^ (UNSIGNED8)~tmpU8) != 0u) {\n",
                       "static UNSIGNED8\tvar_a_temp;"}
        << QStringList{"\t\tvar_b= (INTEGER8)pData[0];"};
    // In the template output var_c fills bytes 1 and 2 of the normal buffer, after var_a at byte
    // 0. The code generator's snippets check its own spelling of the same copies.
    QTest::newRow("8-bit pair then 16-bit pair")
        << Variables{{Unsigned8, "var_a"}, {Unsigned8, "var_b"}, {Integer16, "var_c"}, {Integer16, "var_d"}} << false
        << QStringList{"\t\tpBufferNormal[0]   = (UNSIGNED8)(var_a & 0xffu);\n",
                       "\t\tpBufferNormal[1]   = (UNSIGNED8)(UNSIGNED16)var_c & 0xffu;\n"
                       "\t\tpBufferNormal[2] = (UNSIGNED8)((UNSIGNED16)var_c >> 8u) & 0xffu;\n",
                       "\t\tpBufferInverted[1]   = (UNSIGNED8)(UNSIGNED16)var_d & 0xffu;\n",
                       "\t\tvar_a_temp = (UNSIGNED8)pData[0]; /*lint !e960 */\n"
                       "\t\tvar_c_temp = (UNSIGNED16)pData[1]; /*lint !e960 */\n"
                       "\t\tvar_c_temp |= (UNSIGNED16)pData[2] << 8u; /*lint !e960 */\n",
                       "\t\ttmpU16 = (UNSIGNED16)pData[1]; /*lint !e960 */\n",
                       "UNSIGNED8 tmpU8;\nUNSIGNED16 tmpU16;\n\n"}
        << QStringList{"\t\tpBufferNormal[1]   = (UNSIGNED8)(var_c & 0xffu);\n",
                       "\t\tvar_d= (INTEGER16)((UNSIGNED16)pData[1] | ((UNSIGNED16)pData[2] << 8u));"};
    // UNSIGNED64 values are copied byte by byte through their val array, and the receive check
    // compares each byte pair's XOR with 0xffu.
    QTest::newRow("UNSIGNED64 after an 8-bit pair")
        << Variables{{Unsigned8, "var_a"}, {Unsigned8, "var_b"}, {Unsigned64, "var_c"}, {Unsigned64, "var_d"}} << false
        << QStringList{"\t\tpBufferNormal[0]   = (UNSIGNED8)(var_c.val[0]);\n",
                       "\t\tpBufferNormal[7]   = (UNSIGNED8)(var_c.val[7]);\n",
                       "\t\tvar_c_temp.val[0] = (UNSIGNED8)pData[0];\n",
                       "\t\ttmpU64.val[7] = (UNSIGNED8)pData[7];\n",
                       "\t\tif (((UNSIGNED8)(var_c_temp.val[0] ^ tmpU64.val[0]) != 0xffu) || "}
        << QStringList{"\t\tvar_d.val[0] = (UNSIGNED8)pData[0];\n"};
    // REAL32 values pass through a UNSIGNED32 by pointer cast, so the buffers hold the float's bit
    // pattern. The code generator's line instead casts var_a to UNSIGNED32 before shifting.
    QTest::newRow("REAL32 pair")
        << Variables{{Real32, "var_a"}, {Real32, "var_b"}} << false
        << QStringList{"\tcase 1:\n\t\t{\n\t\tUNSIGNED32 tmp;\n"
                       "\t\t/* rule 11.4 cast from pointer to pointer \n"
                       "\t\t * rule 1.2 Unusual pointer cast (incompatible indirect types) */\n"
                       "\t\ttmp = *(UNSIGNED32 *)&var_a; /*lint !e929 !e740 */\n"
                       "\t\t/* rule 12.12 bit representation of a floating point type used */\n"
                       "\t\tpBufferNormal[0]   = (UNSIGNED8)(tmp & 0xffu);\t/*lint !e960 */\n"
                       "\t\tpBufferNormal[1] = (UNSIGNED8)(tmp >> 8u) & 0xffu;\t/*lint !e960 */\n",
                       "\t\tpBufferInverted[3] = (UNSIGNED8)(tmp >> 24u) & 0xffu;\t/*lint !e960 */\n\t\t}\n\t\tbreak;\n",
                       "\t\tvar_a = *(REAL32 *)&var_a_temp; /*lint !e929 !e740 */\n"
                       "\t\tvar_b = * (REAL32 *)&tmpU32; /*lint !e929 !e740 */\n"
                       "\t\tif (var_a_temp != ~tmpU32) {\n",
                       "static UNSIGNED32\tvar_a_temp;"}
        << QStringList{"\t\tpBufferNormal[1] = (UNSIGNED8)(((UNSIGNED32)var_a >> 8u) & 0xffu);\n"};
}

void tst_SrdoGenerator::copyCode()
{
    QFETCH(Variables, variables);
    QFETCH(bool, v4);
    QFETCH(QStringList, templateSnippets);
    QFETCH(QStringList, codeSnippets);

    ObjectDataBase db;
    QVERIFY(project(db, 1));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), variables, 0x2100));
    if (v4)
        QVERIFY(db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));

    // The template generator runs first and runCode then overwrites the same gen_srdo.c, so each
    // compile check sees the output of the generator that just ran.
    const QString text = runStatic(db);
    QVERIFY(!text.isEmpty());
    for (const QString &snippet : templateSnippets)
        QVERIFY2(text.contains(snippet), qPrintable(snippet + QStringLiteral("\n---\n") + text));
    // V4 rows are checked as text only.
    if (!v4)
        checkCompiles(db);

    const QString code = runCode(db);
    QVERIFY(!code.isEmpty());
    for (const QString &snippet : codeSnippets)
        QVERIFY2(code.contains(snippet), qPrintable(snippet + QStringLiteral("\n---\n") + code));
    if (!v4)
        checkCompiles(db);
}

// ---- template generator ------------------------------------------------------------------------

void tst_SrdoGenerator::lineModes_data()
{
    QTest::addColumn<bool>("multi");
    QTest::newRow("single-line: line 1 with one object") << false;
    QTest::newRow("multi-line: lines 0 and 1, and line 40") << true;
}

void tst_SrdoGenerator::lineModes()
{
    QFETCH(bool, multi);
    ObjectDataBase db;
    QVERIFY(project(db, multi ? 2 : 1));
    const Variables pair{{Unsigned8, "var_a"}, {Unsigned8, "var_b"}};
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), pair, 0x2100));
    if (multi) {
        QVERIFY(addSrdo(db, 1, 2, QStringLiteral("2"), {{Unsigned8, "var_c"}, {Unsigned8, "var_d"}}, 0x2101));
        QVERIFY(addLine(db, 40, 1) && addCANopenDevice(db, 40));
    } else {
        QVERIFY(addLine(db, 1, 1) && addVar(db, 1, 0x1000, sub(Unsigned32, QStringLiteral("ro"), QStringLiteral("0"))));
    }
    // The blanks around app.h must not reach the #include line checked below.
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("  app.h  ")));

    // Only the library folder of the mode holds the template.
    QVERIFY(writeTemplate(stack));
    // The other mode's library folder is removed, so a generator that chose the wrong mode finds
    // no template and reports an error.
    QVERIFY(QDir(stack + (multi ? QStringLiteral("/co_lib_sl") : QStringLiteral("/co_lib_ml"))).removeRecursively());
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), stack));
    SrdoGeneratorStatic generator;
    QVERIFY(runGenerator(generator, db, output));
    QVERIFY2(!generator.hasError(), qPrintable(generator.getErrorText()));
    const QString text = srdoFile(output);
    QVERIFY(!text.isEmpty());
    // multiLine is the mode the generator decided on during the run.
    QCOMPARE(generator.multiLine, multi);
    QVERIFY(!text.contains(QLatin1String("__GEN_SRDO")));
    QCOMPARE(text.count(QLatin1String("SRDO definitions for demo - generated by J1939 Zymoplan 4.2.0\n * ")), 2);
    QVERIFY(text.contains(QLatin1String("\n#include <app.h>\n")));
    // Both spellings of a receive mapping get the same text.
    QCOMPARE(text.count(QLatin1String("var_a_temp = (UNSIGNED8)pData[0];")), 2);
    QCOMPARE(text.count(QLatin1String("var_b = tmpU8;")), 2);
    if (multi) {
        QVERIFY(text.contains(QLatin1String("srdoConfigValid SRDO_LINES = { 0u, 0u };")));
        QVERIFY(text.contains(QLatin1String("srdoNmtState SRDO_LINES = { CO_NMT_STATE_PREOP, CO_NMT_STATE_PREOP };")));
        QVERIFY(text.contains(QLatin1String("pSrdoTimer SRDO_LINES = { NULL, NULL };")));
        QVERIFY(text.contains(QLatin1String("\tswitch(CAN_LINE) {\n\tcase 0:\n\t\tswitch (srdoNr) {\n\t\tcase 1:\n")));
        QVERIFY(text.contains(QLatin1String("static CO_SRDO_DATA_T\tsrdo2_line1;\n")));
        QVERIFY(text.contains(QLatin1String("\t\t\tcase 0x1302u:\n\t\t\tcase 0x1382u:\n\t\t\tpSrdo = &srdo2_line1;\n")));
        QVERIFY(text.contains(QLatin1String("\t\tsrdo2_line1.cobId1 = 0x101u;\n")));
        QVERIFY(text.contains(QLatin1String("/* line 1 */\n")));
        QVERIFY(!text.contains(QLatin1String("line40")));
    } else {
        QVERIFY(text.contains(QLatin1String("srdoConfigValid SRDO_LINES = 0u;")));
        QVERIFY(text.contains(QLatin1String("pSrdoTimer SRDO_LINES = NULL;")));
        // A single line gets neither line suffixes nor a switch on CAN_LINE.
        QVERIFY(!text.contains(QLatin1String("_line")));
        QVERIFY(!text.contains(QLatin1String("CAN_LINE)")));
        QVERIFY(text.contains(QLatin1String("\tcase 0x1301u:\n\tcase 0x1381u:\n\t\tpSrdo = &srdo1;\n")));
        // Each map entry packs index, subindex and bit length: 0x21000108 is index 0x2100,
        // subindex 1, 8 bits.
        QVERIFY(text.contains(QLatin1String("static const UNSIGNED32\tmapTable1[2] = {0x21000108u, 0x21000208u };\n")));
        // gen_define.h counts line 1 as a line of its own, so only the multi-line file is
        // compiled here; the single-line form is compiled with the copy code.
        return;
    }
    checkCompiles(db);
}

void tst_SrdoGenerator::defaultValuesAndDirections()
{
    ObjectDataBase db;
    QVERIFY(project(db, 1));
    const Variables pair{{Unsigned16, "v1"}, {Unsigned16, "v2"}};
    // SRDO 2 with direction 1 and two COB-IDs as default values: one uses $NODEID, the other is
    // plain hex.
    QVERIFY(addSrdo(db, 0, 2, QStringLiteral("1"), pair, 0x2102, QStringLiteral("$NODEID+0x101"),
                    QStringLiteral("0x103")));
    QVERIFY(addSrdo(db, 0, 3, QStringLiteral("3"), {{Unsigned8, "v3"}, {Unsigned8, "v4"}}, 0x2103));
    // The signature stored at subindex 2 of 0x13FF ends up in srdo2.signature. SRDO 3 has none
    // stored and gets 0x0000u.
    QVERIFY(db.addSubIndex(0, 0x13FF, 2, SrdoFixtures::record(6, QStringLiteral("0x1234"))));

    QString text = runStatic(db);
    QVERIFY(!text.isEmpty());
    // $NODEID becomes ownNodeId, and the plain value 0x103 gets a u suffix.
    QVERIFY(text.contains(QLatin1String("\tsrdo2.direction = 1u;\n\tsrdo2.refreshTime = 25u;\n\tsrdo2.srvt = 20u;\n"
                                        "\tsrdo2.transType = 254u;\n\tsrdo2.cobId1 = ownNodeId+0x101;\n"
                                        "\tsrdo2.cobId2 = 0x103u;\n\tsrdo2.mapCnt = 2u;\n\tsrdo2.mapLen = 2u;\n"
                                        "\tsrdo2.dataValid = CO_SRDO_DATA_UNKNOWN;\n\tsrdo2.maxMapCnt = 2u;\n"
                                        "\tsrdo2.mapTable = &mapTable2[0];\n\tsrdo2.signature = 0x1234u;\n"
                                        "#ifdef CORE_CAN_TIMESTAMP_SUPPORTED\n\tsrdo2.timeStamp = 0u;\n"
                                        "#endif /* CORE_CAN_TIMESTAMP_SUPPORTED */\n\n")));
    QVERIFY(text.contains(QLatin1String("\tsrdo3.signature = 0x0000u;\n")));
    // ownNodeId is used by cobId1, so it is not cast to void.
    QVERIFY(!text.contains(QLatin1String("(void)ownNodeId")));
    // Direction 3 gets no case in the three mapping functions; direction 1 gets one in each.
    QCOMPARE(text.count(QLatin1String("\tcase 3:\n")), 0);
    // SRDO 2 has direction 1 and SRDO 3 has direction 3, so these counts follow from those two
    // directions alone.
    QCOMPARE(text.count(QLatin1String("\tcase 2:\n")), 5);

    // The SRDO creator's form and a node-id in lower case are computed in C as they read.
    QVERIFY(db.setSubIndexDefaultValue(0, 0x1302, 5, QStringLiteral("0xff + 2 * $NODEID")));
    QVERIFY(db.setSubIndexDefaultValue(0, 0x1302, 6, QStringLiteral("0x101 + $nodeid")));
    text = runStatic(db);
    // Both expressions are kept as written, with only the node-id placeholder replaced, in either
    // letter case.
    QVERIFY(text.contains(QLatin1String("\tsrdo2.cobId1 = 0xff + 2 * ownNodeId;\n\tsrdo2.cobId2 = 0x101 + ownNodeId;\n")));

    // Without SRDO 1 and without "$NODEID" the node-id is marked as used.
    QVERIFY(db.setSubIndexDefaultValue(0, 0x1302, 6, QStringLiteral("0x103")));
    QVERIFY(db.setSubIndexDefaultValue(0, 0x1302, 5, QStringLiteral("0x104")));
    text = runStatic(db);
    QVERIFY(text.contains(QLatin1String("void genSrdoSetDefaultValue(SRDO_LINE_PARAM UNSIGNED8 ownNodeId)\n{\n"
                                        "\t(void)ownNodeId;\n\n\tsrdo2.direction")));

    // SRDO 1 always takes the predefined COB-IDs.
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "v5"}, {Unsigned8, "v6"}}, 0x2101,
                    QStringLiteral("0x555"), QStringLiteral("0x556")));
    text = runStatic(db);
    QVERIFY(text.contains(QLatin1String("\tsrdo1.cobId1 = 0xfful + (ownNodeId * 2ul);\n"
                                        "\tsrdo1.cobId2 = 0x100ul + (ownNodeId * 2ul);\n")));
}

void tst_SrdoGenerator::staticOdEntries_data()
{
    QTest::addColumn<bool>("staticData");
    QTest::newRow("plain variables") << false;
    QTest::newRow("static OD entries") << true;
}

void tst_SrdoGenerator::staticOdEntries()
{
    QFETCH(bool, staticData);
    ObjectDataBase db;
    QVERIFY(project(db, 1));
    // The project setting is written to match the flag that runStatic hands to the generator.
    QVERIFY(db.setGeneralSetting(QStringLiteral("static_srdo_data"), staticData ? QStringLiteral("1") : QStringLiteral("0")));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "u8a"}, {Unsigned8, "u8b"}, {Integer16, "i16a"}, {Integer16, "i16b"}},
                    0x2101));
    // SRDO 49 lies beyond the OD entry tables.
    QVERIFY(addSrdo(db, 0, 49, QStringLiteral("2"), {{Unsigned8, "late_a"}, {Unsigned8, "late_b"}}, 0x2131));

    const QString text = runStatic(db, staticData);
    QVERIFY(!text.isEmpty());
    const QString end = QStringLiteral("\treturn(pSrdo);\n}\n");
    // SRDO 49 still gets its receive copy variable, late_a_temp, even though it has no table
    // entry.
    QVERIFY(text.contains(QLatin1String("static UNSIGNED8\tlate_a_temp; /* 0x2131:1*/\n")));
    // A type block is written only for types in use: U8 here, and never I8, I32 or R32.
    QCOMPARE(text.contains(QLatin1String("#ifdef SRDO_OD_ENTRY_U8_CNT\n")), true);
    QCOMPARE(text.contains(QLatin1String("#ifdef SRDO_OD_ENTRY_I8_CNT")), false);
    QCOMPARE(text.contains(QLatin1String("#ifdef SRDO_OD_ENTRY_I32_CNT")), false);
    QCOMPARE(text.contains(QLatin1String("#ifdef SRDO_OD_ENTRY_R32_CNT")), false);
    if (staticData) {
        // In static mode the mapped variables themselves become static, next to their copies.
        QVERIFY(text.contains(QLatin1String("static UNSIGNED8\tu8a; /* 0x2101:1*/\nstatic UNSIGNED8\tu8a_temp; /* 0x2101:1*/\n")));
        // Entries give index, subindex and the variable's address, one per mapped U8 variable of
        // SRDO 1.
        QVERIFY(text.contains(QLatin1String("static const SRDO_OD_ENTRY_U8_T\todEntry_U8[SRDO_OD_ENTRY_U8_CNT] = {\n"
                                            "\t{ 0x2101u,\t0x01u,\t&u8a,\t1u},\n"
                                            "\t{ 0x2101u,\t0x02u,\t&u8b,\t1u}\n};\n")));
        QVERIFY(text.contains(QLatin1String("static const SRDO_OD_ENTRY_I16_T\todEntry_I16[SRDO_OD_ENTRY_I16_CNT] = {\n")));
        QVERIFY(!text.contains(QLatin1String("&late_a")));
        QVERIFY(text.contains(QLatin1String("#ifdef SRDO_OD_ENTRY_I16_CNT\n")));
        // The two modes end with different runs of blank lines after the last function: three
        // newlines in static mode and four otherwise. Both endings are pinned exactly.
        QVERIFY(text.endsWith(end + QStringLiteral("\n\n\n")));
        QVERIFY(!text.endsWith(end + QStringLiteral("\n\n\n\n")));
    } else {
        // Without static data, u8a is an ordinary global and no table is emitted.
        QVERIFY(text.contains(QLatin1String("\nUNSIGNED8\tu8a; /* 0x2101:1*/\nstatic UNSIGNED8\tu8a_temp;")));
        QVERIFY(!text.contains(QLatin1String("odEntry_U8[SRDO")));
        QVERIFY(text.contains(QLatin1String("\n\n\n\n#ifdef SRDO_OD_ENTRY_U8_CNT")));
        QVERIFY(!text.contains(QLatin1String("#ifdef SRDO_OD_ENTRY_I16_CNT")));
        QVERIFY(text.endsWith(end + QStringLiteral("\n\n\n\n")));
    }
    checkCompiles(db);
}

void tst_SrdoGenerator::staticOdEntriesMultiLine()
{
    ObjectDataBase db;
    QVERIFY(project(db, 2));
    QVERIFY(db.setGeneralSetting(QStringLiteral("static_srdo_data"), QStringLiteral("1")));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "a"}, {Unsigned8, "b"}}, 0x2101));
    QVERIFY(addSrdo(db, 1, 1, QStringLiteral("2"), {{Real32, "c"}, {Real32, "d"}}, 0x2101));

    const QString text = runStatic(db, true);
    QVERIFY(text.contains(QLatin1String("static const SRDO_OD_ENTRY_U8_T\todEntry_U8[SRDO_OD_ENTRY_U8_CNT] = {\n"
                                        "\t{ 0u,\t0x2101u,\t0x01u,\t&a,\t1u},\n")));
    QVERIFY(text.contains(QLatin1String("\t{ 1u,\t0x2101u,\t0x02u,\t&d,\t1u}\n};\n")));
    QVERIFY(text.contains(QLatin1String("#ifdef SRDO_OD_ENTRY_R32_CNT\n")));
    checkCompiles(db);
}

void tst_SrdoGenerator::countAndTableMustAgree()
{
    ObjectDataBase db;
    QVERIFY(project(db, 1));
    QVERIFY(db.setGeneralSetting(QStringLiteral("static_srdo_data"), QStringLiteral("1")));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "u8a"}, {Unsigned8, "u8b"}}, 0x2101));
    // The file with the true count, 2u, compiles. The two edits make the count larger and smaller
    // than the table, and both must fail.
    QVERIFY(!runStatic(db, true).isEmpty());
    checkCompiles(db);
    checkCompiles(db, QStringLiteral("SRDO_OD_ENTRY_U8_CNT 2u 3u"), true);
    checkCompiles(db, QStringLiteral("SRDO_OD_ENTRY_U8_CNT 2u 1u"), true);
}

void tst_SrdoGenerator::templateLookup_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("found");
    // Rows: an absolute and a relative project path, a path stored only in either tool version's
    // user settings, no path at all, and a path with no template.
    QTest::newRow("costackpath absolute") << "absolute" << true;
    QTest::newRow("costackpath relative to the output folder") << "relative" << true;
    QTest::newRow("network-design tool 2.5") << "2.5" << true;
    QTest::newRow("network-design tool 2.4") << "2.4" << true;
    QTest::newRow("no stack folder") << "none" << false;
    QTest::newRow("stack folder without template") << "empty" << false;
}

void tst_SrdoGenerator::templateLookup()
{
    QFETCH(QString, where);
    QFETCH(bool, found);
    ObjectDataBase db;
    QVERIFY(project(db, 1));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "a"}, {Unsigned8, "b"}}, 0x2101));
    // The "empty" row stores the path but never writes a template, so nothing exists there.
    if (where != QLatin1String("empty"))
        QVERIFY(writeTemplate(stack));
    QString path = stack;
    if (where == QLatin1String("relative"))
        path = QStringLiteral("../stack");
    // The tool-version rows store the path under General/costackpath in those settings instead of
    // the project. The generator must find it there.
    if (where == QLatin1String("2.5") || where == QLatin1String("2.4"))
        QSettings(QStringLiteral("vorlin"), QStringLiteral("CANopenNarvolt_") + where)
            .setValue(QStringLiteral("General/costackpath"), stack);
    else if (where != QLatin1String("none"))
        QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), path));

    SrdoGeneratorStatic generator;
    QVERIFY(runGenerator(generator, db, output));
    QCOMPARE(generator.hasError(), !found);
    // When the template is not found, no gen_srdo.c is written at all.
    QCOMPARE(QFile::exists(QDir(output).filePath(QStringLiteral("gen_srdo.c"))), found);
    if (!found)
        QCOMPARE(generator.getErrorText(), QStringLiteral("Template file not found."));
}

void tst_SrdoGenerator::oversizedTemplateIsRefused()
{
    ObjectDataBase db;
    QVERIFY(project(db, 1));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "a"}, {Unsigned8, "b"}}, 0x2101));
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), stack));

    // Placeholders that would multiply the file beyond any template's size.
    QString text = templateText();
    // 100000 copies of the 30-character placeholder make 3,000,000 characters. That passes the
    // input size check failed below by 5 × 1024 × 1024 = 5,242,880 blanks, so this run fails on
    // the size of its output ("larger than").
    text += QStringLiteral("/*") + QStringLiteral("__GEN_SRDO_SET_DEFAULT_VALUE__").repeated(100000) + QStringLiteral("*/\n");
    QVERIFY(writeTemplate(stack, text));
    SrdoGeneratorStatic grown;
    QVERIFY(runGenerator(grown, db, output));
    QVERIFY(grown.hasError());
    QVERIFY2(grown.getErrorText().contains(QLatin1String("larger than")), qPrintable(grown.getErrorText()));

    // Blanks alone, with no placeholder, are refused for the template's own size ("too large").
    QVERIFY(writeTemplate(stack, QString(5 * 1024 * 1024, QLatin1Char(' '))));
    SrdoGeneratorStatic large;
    QVERIFY(runGenerator(large, db, output));
    QVERIFY(large.hasError());
    QVERIFY2(large.getErrorText().contains(QLatin1String("too large")), qPrintable(large.getErrorText()));
    // After the refused runs no gen_srdo.c exists.
    QVERIFY(!QFile::exists(QDir(output).filePath(QStringLiteral("gen_srdo.c"))));
}

void tst_SrdoGenerator::templateEncodings_data()
{
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<QString>("written");   // gen_srdo.c's first line
    QTest::addColumn<QString>("remark");    // part of the run's one warning; empty: none
    QTest::addColumn<QString>("errorText"); // part of the error; empty: none

    const QString vendor = QStringLiteral("/* Copyright \u00A9 2024 \u2026 Ger\u00E4te f\u00FCr 25 \u00B0C */");
    // UTF-8 with or without a byte-order mark gives the same first line and no warning, so the
    // mark does not reach the output.
    QTest::newRow("UTF-8") << vendor.toUtf8() << vendor << QString() << QString();
    QTest::newRow("UTF-8 with a mark") << "\xEF\xBB\xBF" + vendor.toUtf8() << vendor << QString() << QString();
    // The Windows-1252 row decodes to the same characters as the UTF-8 rows and adds one warning.
    QTest::newRow("Windows-1252") << QByteArray("/* Copyright \xA9 2024 \x85 Ger\xE4te f\xFCr 25 \xB0" "C */") << vendor
                                  << QStringLiteral("gen_srdo.tpl is no UTF-8 text and was read as Windows-1252.")
                                  << QString();
    // The UTF-16 row is refused with an error, so its written value is never compared.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE/\0*\0") << QString() << QString()
                            << QStringLiteral("gen_srdo.tpl is UTF-16 little-endian text (by its byte-order mark)");
}

// The stack's template is read by the 8-bit rule of every outside file: a vendor's line in the
// code page of its editor comes out as its characters, named; wide text is refused.
void tst_SrdoGenerator::templateEncodings()
{
    QFETCH(QByteArray, firstLine);
    QFETCH(QString, written);
    QFETCH(QString, remark);
    QFETCH(QString, errorText);

    ObjectDataBase db;
    QVERIFY(project(db, 1));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "a"}, {Unsigned8, "b"}}, 0x2101));
    QVERIFY(writeTemplate(stack) && db.setMiscSetting(QStringLiteral("costackpath"), stack));
    const QString path = stack + QStringLiteral("/co_lib_sl/src/gen_srdo.tpl");
    // The new line goes in front of the template's own bytes, so only its encoding differs from
    // the plain template.
    QVERIFY(writeBytes(path, firstLine + "\n" + readBytes(path)));

    SrdoGeneratorStatic generator;
    QVERIFY(runGenerator(generator, db, output));
    QCOMPARE(generator.hasError(), !errorText.isEmpty());
    if (!errorText.isEmpty()) {
        QVERIFY2(generator.getErrorText().contains(errorText), qPrintable(generator.getErrorText()));
        // A refused template writes no file.
        QVERIFY(!QFile::exists(QDir(output).filePath(QStringLiteral("gen_srdo.c"))));
        return;
    }
    // Section 0 is the text before the first newline, the file's first line.
    QCOMPARE(srdoFile(output).section(QLatin1Char('\n'), 0, 0), written);
    if (remark.isEmpty()) {
        QVERIFY2(generator.getWarnings().isEmpty(), qPrintable(generator.getWarnings().join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(generator.getWarnings().size(), 1);
        QVERIFY2(generator.getWarnings().first().contains(remark), qPrintable(generator.getWarnings().first()));
    }
}

void tst_SrdoGenerator::failedWriteIsRunError()
{
    ObjectDataBase db;
    QVERIFY(project(db, 1));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "a"}, {Unsigned8, "b"}}, 0x2101));
    // A folder in the place of the file cannot be replaced.
    QVERIFY(QDir(output).mkdir(QStringLiteral("gen_srdo.c")));
    QVERIFY(writeTemplate(stack) && db.setMiscSetting(QStringLiteral("costackpath"), stack));
    // Both generators must report the blocked write as an error; for the template generator the
    // text is checked to be non-empty too.
    SrdoGeneratorStatic fromTemplate;
    QVERIFY(runGenerator(fromTemplate, db, output));
    QVERIFY(fromTemplate.hasError());
    QVERIFY(!fromTemplate.getErrorText().isEmpty());
    SrdoGenerator fromCode;
    QVERIFY(runGenerator(fromCode, db, output));
    QVERIFY(fromCode.hasError());
}

// The counter goes into the C as typed: an empty one is no number, and no file is written.
void tst_SrdoGenerator::emptyLoopCounterIsRunError()
{
    ObjectDataBase db;
    QVERIFY(project(db, 1));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "a"}, {Unsigned8, "b"}}, 0x2101));
    // A single blank is trimmed to nothing, so the counter is empty.
    QVERIFY(db.setGeneralSetting(QStringLiteral("srdo_loop_counter"), QStringLiteral(" ")));
    SrdoGenerator generator;
    QVERIFY(runGenerator(generator, db, output));
    QVERIFY(generator.hasError());
    // The error names the setting.
    QVERIFY2(generator.getErrorText().contains(QLatin1String("srdo_loop_counter")), qPrintable(generator.getErrorText()));
    QVERIFY(!QFile::exists(QDir(output).filePath(QStringLiteral("gen_srdo.c"))));
}

// The counter is written as the check reads it: blanks around it never reach the define,
// which the timer check compares with.
void tst_SrdoGenerator::loopCounter_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("define");
    // Blanks and tabs are trimmed and a u suffix appended, with hex kept as typed: " 0x0A" becomes
    // 0x0Au.
    QTest::newRow("trailing blank") << "10 " << "\n#define SRDO_LOOP_COUNTER\t10u\n";
    QTest::newRow("tabs around") << "\t3\t" << "\n#define SRDO_LOOP_COUNTER\t3u\n";
    QTest::newRow("hexadecimal with a leading blank") << " 0x0A" << "\n#define SRDO_LOOP_COUNTER\t0x0Au\n";
}

void tst_SrdoGenerator::loopCounter()
{
    QFETCH(QString, stored);
    QFETCH(QString, define);
    ObjectDataBase db;
    QVERIFY(project(db, 1));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "a"}, {Unsigned8, "b"}}, 0x2101));
    QVERIFY(db.setGeneralSetting(QStringLiteral("srdo_loop_counter"), stored));
    const QString text = runCode(db);
    // left(2000) keeps the failure message short.
    QVERIFY2(text.contains(define), qPrintable(text.left(2000)));
    checkCompiles(db);
}

// ---- code generator ------------------------------------------------------------------------------

void tst_SrdoGenerator::codeGeneratorConfigurationValid_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // "1" gets a u suffix, "5u" keeps its single suffix, and an empty value becomes 0x00u.
    QTest::newRow("1") << "1" << "\tconfigurationValid = 1u;\n";
    QTest::newRow("5u") << "5u" << "\tconfigurationValid = 5u;\n";
    QTest::newRow("empty") << "" << "\tconfigurationValid = 0x00u;\n";
}

void tst_SrdoGenerator::codeGeneratorConfigurationValid()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    ObjectDataBase db;
    QVERIFY(project(db, 1));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned8, "a"}, {Unsigned8, "b"}}, 0x2101));
    // Subindex 0 of 0x13FE supplies the value assigned to configurationValid.
    QVERIFY(db.addSubIndex(0, 0x13FE, 0, SrdoFixtures::record(5, value)));
    QVERIFY(db.setGeneralSetting(QStringLiteral("srdo_loop_counter"), QStringLiteral("10")));

    const QString text = runCode(db);
    QVERIFY(text.contains(expected));
    QVERIFY(text.contains(QLatin1String("\n#define SRDO_LOOP_COUNTER\t10u\n")));
    // The static variable starts at 0u; the value from 0x13FE is assigned in the generated code.
    QVERIFY(text.contains(QLatin1String("static UNSIGNED8\tconfigurationValid = 0u;\n")));
    QVERIFY(text.contains(QLatin1String("static CO_SRDO_TIMER_T  *pSrdoTimer = NULL;\n\n/* SRDO process")));
    // The code generator writes these case labels without the u suffix that the template output
    // uses.
    QVERIFY(text.contains(QLatin1String("\tcase 0x1301:\n\tcase 0x1381:\n\t\tpSrdo = &srdo1;\n")));
    // Single-line output has no CO_LINE.
    QVERIFY(!text.contains(QLatin1String("CO_LINE")));
    checkCompiles(db);
}

void tst_SrdoGenerator::codeGeneratorMultiLine()
{
    ObjectDataBase db;
    QVERIFY(project(db, 2));
    QVERIFY(addSrdo(db, 0, 1, QStringLiteral("1"), {{Unsigned16, "a"}, {Unsigned16, "b"}}, 0x2101));
    QVERIFY(addSrdo(db, 1, 1, QStringLiteral("2"), {{Unsigned32, "c"}, {Unsigned32, "d"}}, 0x2101));
    QVERIFY(db.setGeneralSetting(QStringLiteral("srdo_loop_counter"), QStringLiteral("3")));

    const QString text = runCode(db);
    // With two lines the state arrays get one initialiser per line.
    QVERIFY(text.contains(QLatin1String("static UNSIGNED8\tconfigurationValid[CO_LINE_ARRAY_DECL] = {0u, 0u};\n")));
    QVERIFY(text.contains(QLatin1String("static CO_NMT_STATE_T\tsrdoNmtState[CO_LINE_ARRAY_DECL] = "
                                        "{CO_NMT_STATE_PREOP, CO_NMT_STATE_PREOP};\n")));
    QVERIFY(text.contains(QLatin1String("\tswitch (CO_LINE)\t{\n\t\tcase 0:\n")));
    // genSrdoSetDefaultValue, genSrdoTransmitMapping and both receive functions
    QCOMPARE(text.count(QLatin1String("\tswitch(CO_LINE) {\n\tcase 0:\n")), 4);
    QVERIFY(text.contains(QLatin1String("\tsrdo1_line1.cobId1 = 0xfful + (ownNodeId * 2ul);\n")));
    QVERIFY(text.contains(QLatin1String("        srdoProducerIndication(CO_LINE, srdoNr);\n")));
    QVERIFY(text.contains(QLatin1String("\tconfigurationValid[CO_LINE] = 0x00u;\n")));
    checkCompiles(db);
}

QTEST_GUILESS_MAIN(tst_SrdoGenerator)
#include "tst_srdogenerator.moc"
