/*
 * Tests the generator that writes gen_sdg.c, the safety mapping code of J1939 parameter groups.
 * Each test builds a project in an ObjectDataBase with the local helpers, runs the generator into
 * a temporary folder that is fresh for each data row, and then searches the generated text for
 * exact snippets. Most rows also pass the output, the define generator's gen_define.h and stub
 * stack headers through a gcc syntax check. The pack and unpack rows cut one group's block out of
 * the mapping functions with groupBlock, so one snippet cannot match the text of another group.
 */
#include "generators/define/codefinegenerator.h"
#include "generators/safety/sdmgenerator.h"

#include "../fixtures/generatorfixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;

namespace {

// One SPN: data type code, variable name, SPN name, implementation (0 managed: no variable).
struct Spn
{
    // Data type code from the anonymous enum below, or Unsigned8 and Unsigned16, which this file
    // does not define.
    quint16 dataType;
    QString varname;
    QString name = QStringLiteral("signal");
    // Zero means the SPN is managed: groups with such an SPN keep no bits for it, and the
    // generated files declare no variable for it.
    quint8 implementation = 2;
};
using Spns = QList<Spn>;

} // namespace

// Needed so QTest::addColumn<Spns> and QFETCH can carry an SPN list as row data.
Q_DECLARE_METATYPE(Spns)

namespace {

enum : quint16 {
    Boolean = 1, VisibleString = 9, Unsigned24 = 22, Unsigned64 = 27, Unsigned4 = 102, Unsigned5 = 103, Unsigned11 = 108,
    Unsigned12 = 109
};
// Short aliases so group definitions read as transmit or receive.
constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 receive = ObjectDataBase::DirectionReceive;

// Adds one group and its SPNs in list order, with each position equal to the list index. Returns
// false at the first database call that fails, so callers can wrap the whole setup in one QVERIFY.
bool addPgn(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction, const Spns &spns, bool safe = true,
            quint8 priority = 6, quint16 cycle = 100, quint16 inhibit = 10)
{
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("group %1").arg(number);
    pgn.direction = direction;
    pgn.priority = priority;
    pgn.cycletime_ms = cycle;
    pgn.inhibittime_ms = inhibit;
    pgn.issafe = safe;
    if (!db.addPGN(line, number, pgn))
        return false;
    for (int i = 0; i < spns.size(); ++i) {
        ObjectDataBase::SPN spn;
        spn.pos = quint8(i);
        spn.name = spns.at(i).name;
        spn.datatype = spns.at(i).dataType;
        spn.varname = spns.at(i).varname;
        spn.implementation = spns.at(i).implementation;
        // SPN numbers start at 5000 and receive groups add 100, so the same list can describe a
        // transmit and a receive group on one line without a clash. For example, the second
        // receive SPN is 5101.
        if (!db.addSPN(line, number, direction, quint32(5000 + i + (direction == receive ? 100 : 0)), spn))
            return false;
    }
    return true;
}

// A J1939 project with safety support; line 0 is a J1939 line without parameter groups.
bool safetyProject(ObjectDataBase &db)
{
    return db.createNewDataBase() && addLine(db, 0, 2)
           && db.setJ1939Setting(QStringLiteral("safetysupport"), QStringLiteral("1"))
           && db.setJ1939Setting(QStringLiteral("sdm_loop_counter"), QStringLiteral("5"));
}

// Line 0 with a safe transmit group 0xFECA and a safe receive group 0xFECB, both laid out as spns.
bool groupProject(ObjectDataBase &db, const Spns &spns)
{
    return safetyProject(db) && addPgn(db, 0, 0xFECA, transmit, spns) && addPgn(db, 0, 0xFECB, receive, spns);
}

// The block of one group in a mapping function: from its "if" line to the closing brace.
QString groupBlock(const QString &text, const QString &function, quint32 value)
{
    // Searches for the group's value as 8 zero-padded hex digits, 0x18FECA giving "0x0018fecaul",
    // and starts looking at the function's name, so the same group in an earlier function is
    // skipped. Priority 6 shifted over the 18 PGN bits gives 0x180000, and adding 0xFECA gives
    // 0x18FECA.
    const int start = text.indexOf(QStringLiteral("0x%1ul").arg(value, 8, 16, QLatin1Char('0')),
                                   text.indexOf(function + QLatin1Char('(')));
    const int end = text.indexOf(QStringLiteral("\n    }\n"), start);
    // Seven is the length of "\n    }\n", so the block ends with the closing brace line. If the
    // value is not found, the result is an empty string, which contains no non-empty snippet.
    return start < 0 ? QString() : text.mid(start, end + 7 - start);
}

} // namespace

class tst_SDMGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }
    // QtTest runs init and cleanup around each data row, so no row sees files left by another.
    void init() { tempDir.renew(); }
    void cleanup() { tempDir.release(); }

    void packCode_data();
    void packCode();
    void lineChoice_data();
    void lineChoice();
    void declarationsAndRecords();
    void failedWriteIsRunError();
    void loopCounter_data();
    void loopCounter();
    void blankLoopCounterIsRunError_data();
    void blankLoopCounterIsRunError();

private:
    TestFolder tempDir;

    QString generate(ObjectDataBase &db, bool oldStyle = false);
    void checkCompiles(ObjectDataBase &db);
};

// Returns the text of gen_sdg.c, or an empty string if any setup step or the run fails, so one
// isEmpty check covers all of them.
QString tst_SDMGenerator::generate(ObjectDataBase &db, bool oldStyle)
{
    const QString dir = tempDir->path();
    const QString marker = QDir(dir).filePath(QStringLiteral("old_sdm_mapping.txt"));
    // The marker is removed first because packCode calls generate again in the same folder without
    // old style, and a left-over marker would switch that call back.
    QFile::remove(marker);
    if (oldStyle && !writeText(marker, QString()))
        return QString();
    SDMGenerator generator;
    // The driver looks at the marker through the output check.
    if (generator.setOutputDir(dir) != AbstractGenerator::StatusOk || !generator.isOutputWritable())
        return QString();
    if (!runGenerator(generator, db, dir) || generator.hasError())
        return QString();
    // A run that emits "#error" lines still counts as a success here, because the old-style row
    // expects that text in the file.
    return readText(QDir(dir).filePath(QStringLiteral("gen_sdg.c")));
}

void tst_SDMGenerator::checkCompiles(ObjectDataBase &db)
{
    // QSKIP ends the whole current row as skipped, so the snippet checks made before stay passed.
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    const QString dir = tempDir->path();
    // Each stack header the generated code includes is replaced by a stub that pulls in the
    // fixture's stackstub.h.
    for (const char *name : {"co_datatype.h", "co_timer.h", "co_drv.h", "ico_cobhandler.h", "j1939_j1939.h",
                             "j1939_sdg.h", "ij1939_address.h", "ij1939_transmit.h", "ij1939_main.h"}) {
        QVERIFY(writeText(QDir(dir).filePath(QLatin1String(name)), QStringLiteral("#include \"stackstub.h\"\n")));
    }
    // Declares the variables that declarationsAndRecords leaves to the application header, so its
    // output compiles.
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("app.h")),
                      QStringLiteral("extern UNSIGNED8 managed;\nextern struct { UNSIGNED8 member; } rec;\n")));
    CoDefineGenerator define;
    // As the driver runs it for a project with J1939 lines.
    QVERIFY(runGenerator(define, db, dir, [](AbstractGenerator &g) { g.hasJ1939 = true; }));
    QVERIFY2(!define.hasError(), qPrintable(define.getErrorText()));
    // The receive part is compiled only when gen_define.h counts the safe receive groups.
    if (readText(QDir(dir).filePath(QStringLiteral("gen_sdg.c"))).contains(QLatin1String("sdgRecCfg_l")))
        QVERIFY(readText(QDir(dir).filePath(QStringLiteral("gen_define.h"))).contains(QLatin1String("#define J1939_SDG_REC_CNT\t")));
    QString log;
    // With -Wall and -Wextra, unused variables and parameters fail the check. On failure, the
    // message shows the log followed by both generated files.
    const bool compiled = gccSyntaxCheck(dir, QStringLiteral("gen_sdg.c"),
                                         {QStringLiteral("-Wall"), QStringLiteral("-Wextra")}, &log);
    QVERIFY2(compiled, qPrintable(log + QLatin1Char('\n') + readText(QDir(dir).filePath(QStringLiteral("gen_sdg.c")))
                                  + readText(QDir(dir).filePath(QStringLiteral("gen_define.h")))));
}

// ---- pack and unpack code -------------------------------------------------------------------------

void tst_SDMGenerator::packCode_data()
{
    QTest::addColumn<Spns>("spns");
    QTest::addColumn<bool>("oldStyle");
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("unpack");
    QTest::addColumn<bool>("compiles");

    // The 8-byte buffer is padded with 0xff: after one used byte, bytes 1 to 7 are filled.
    const QString fill = QStringLiteral("        pBuffer[1] = 0xff;\n        pBuffer[2] = 0xff;\n        pBuffer[3] = 0xff;\n"
                                        "        pBuffer[4] = 0xff;\n        pBuffer[5] = 0xff;\n        pBuffer[6] = 0xff;\n"
                                        "        pBuffer[7] = 0xff;\n");
    // Without SPNs the receive mapping leaves its buffer unused, which -Wextra reports.
    QTest::newRow("no SPNs") << Spns{} << false
                             << "0x0018fecaul) {\n" + fill + "        retVal = RET_OK;\n    }\n" << QString() << false;
    // One whole byte is copied directly, with no masking.
    QTest::newRow("one UNSIGNED8")
        << Spns{{Unsigned8, "u8v"}} << false
        << "0x0018fecaul) {\n        pBuffer[0] = u8v;\n" + fill + "        retVal = RET_OK;\n    }\n"
        << "0x0018fecbul) {\n        u8v = pBuffer[0];\n        retVal = RET_OK;\n    }\n" << true;
    // The three bits take bits 0 to 2, and 0xf8 sets the five bits 3 to 7 that are left.
    QTest::newRow("three 1-bit values")
        << Spns{{Boolean, "b1"}, {Boolean, "b2"}, {Boolean, "b3"}} << false
        << "0x0018fecaul) {\n        pBuffer[0] = 0x00u;\n        pBuffer[0] |= (UNSIGNED8)(b1 & 0x01u);\n"
           "        pBuffer[0] |= (UNSIGNED8)((b2 & 0x01u) << 1u);\n"
           "        pBuffer[0] |= (UNSIGNED8)((b3 & 0x01u) << 2u);\n"
           "        /* set 5 unused bits */\n        pBuffer[0] |= 0xf8;\n" + fill
        << "0x0018fecbul) {\n        b1 = pBuffer[0] & 0x01u;\n        b2 = (pBuffer[0] >> 1) & 0x01u;\n"
           "        b3 = (pBuffer[0] >> 2) & 0x01u;\n" << true;
    // The five-bit value takes bits 0 to 4, and the 12-bit value takes bits 5 to 16. That is 3
    // bits in byte 0 (mask 0x07, shifted left 5), 8 bits in byte 1 (mask 0x7f8, shifted right 3)
    // and 1 bit in byte 2 (mask 0x800, shifted right 11). Byte 3 is then padding. On unpack, the
    // mask 0xfff keeps only bit 0 of byte 2.
    QTest::newRow("12-bit value at bit 5")
        << Spns{{Unsigned5, "five"}, {Unsigned12, "twelve"}} << false
        << "        pBuffer[0] = 0x00u;\n        pBuffer[0] |= (UNSIGNED8)(five & 0x1fu);\n"
           "        pBuffer[0] |= (UNSIGNED8)((twelve & 0x07u) << 5u);\n"
           "        pBuffer[1] = 0x00u;\n        pBuffer[1] |= (UNSIGNED8)((twelve & 0x7f8u) >> 3u);\n"
           "        pBuffer[2] = 0x00u;\n        pBuffer[2] |= (UNSIGNED8)((twelve & 0x800u) >> 11u);\n"
           "        pBuffer[3] = 0xff;\n"
        // bits of the next byte above the value stay out of it
        << "        twelve = 0x00u;\n        twelve |= ((UNSIGNED16)pBuffer[0] >> 5u) & 0x07u;\n"
           "        twelve |= ((UNSIGNED16)pBuffer[1] << 3u) & 0xfffu;\n"
           "        twelve |= ((UNSIGNED16)pBuffer[2] << 11u) & 0xfffu;\n        retVal = RET_OK;\n" << true;
    // The managed string takes no space, so second lands in byte 1, and the string leaves only
    // blank lines in both blocks.
    QTest::newRow("VISIBLE_STRING between two UNSIGNED8")
        << Spns{{Unsigned8, "first"}, {VisibleString, "text", "text", 0}, {Unsigned8, "second"}} << false
        << "        pBuffer[0] = first;\n\n\n        pBuffer[1] = second;\n        pBuffer[2] = 0xff;\n"
        << "        first = pBuffer[0];\n\n\n        second = pBuffer[1];\n" << true;
    // Widths without a C type of their own are declared in the next wider integer; a signal
    // without a variable is sent as "not available" (all ones) and not received.
    QTest::newRow("11 and 24 bits, a signal without variable")
        << Spns{{Unsigned11, "eleven"}, {Unsigned24, "wide24"}, {Unsigned8, "", ""}} << false
        << "        pBuffer[4] |= (UNSIGNED8)((0xffu & 0x1fu) << 3u);\n        pBuffer[5] = 0x00u;\n"
           "        pBuffer[5] |= (UNSIGNED8)((0xffu & 0xe0u) >> 5u);\n"
        << "        wide24 |= ((UNSIGNED32)pBuffer[4] << 21u) & 0xffffffu;\n        retVal = RET_OK;\n" << true;
    // Head takes byte 0 and the 64-bit value takes bits 8 to 71, so its top byte is pBuffer[8].
    // This row skips the compile check.
    QTest::newRow("64-bit value")
        << Spns{{Unsigned8, "head"}, {Unsigned64, "wide"}} << false
        << "        pBuffer[8] |= (UNSIGNED8)((wide & 0xff00000000000000u) >> 56u);\n"
        << "        wide |= ((UNSIGNED64)pBuffer[8] << 56u) & 0xffffffffffffffffu;\n" << false;
    // In old style, each whole value is written byte by byte and the 4-bit value is ORed into the
    // low bits of byte 3. The mask 0xf0 then sets the 4 bits that are left.
    QTest::newRow("old style: bytes and bits")
        << Spns{{Unsigned8, "a"}, {Unsigned16, "w"}, {Unsigned4, "n"}} << true
        << "0x0018fecaul) {\n        pBuffer[0] = (UNSIGNED8)(a & 0xffu);\n\n"
           "        pBuffer[1] = (UNSIGNED8)(w & 0xffu);\n        pBuffer[2] = (UNSIGNED8)((w >> 8) & 0xffu);\n\n"
           "        pBuffer[3] = 0x00u;\n        pBuffer[3] |= (n & 0x0fu) << 0u;\n"
           "        /* set 4 unused bits */\n        pBuffer[3] |= 0xf0;\n        pBuffer[4] = 0xff;\n"
        << "        w = (UNSIGNED16)pBuffer[1];\n        w |= (UNSIGNED16)(pBuffer[2]) << 8;\n\n"
           "        n = (UNSIGNED8) ((pBuffer[3] >> 0) & 0x0fu);\n" << true;
    // In old style, a 16-bit value that does not start on a byte boundary emits an #error line and
    // an invalid-parameter result. The SPN after it is not packed.
    QTest::newRow("old style: UNSIGNED16 at bit 4")
        << Spns{{Unsigned4, "n"}, {Unsigned16, "w"}, {Unsigned8, "later"}} << true
        << "        pBuffer[0] |= (n & 0x0fu) << 0u;\n#error SDM structure not supported\n"
           "        /* set 4 unused bits */\n        pBuffer[0] |= 0xf0;\n        pBuffer[1] = 0xff;\n"
        << "#error SDM structure not supported\n" << false;
}

void tst_SDMGenerator::packCode()
{
    QFETCH(Spns, spns);
    QFETCH(bool, oldStyle);
    QFETCH(QString, pack);
    QFETCH(QString, unpack);
    QFETCH(bool, compiles);

    ObjectDataBase db;
    // Uses the same SPN list for both groups, so the pack and unpack snippets of a row describe
    // one layout.
    QVERIFY(groupProject(db, spns));
    const QString text = generate(db, oldStyle);
    QVERIFY(!text.isEmpty());
    const QString packBlock = groupBlock(text, QStringLiteral("genSdgTransmitMapping"), 0x18FECA);
    const QString unpackBlock = groupBlock(text, QStringLiteral("genSdgReceiveMapping"), 0x18FECB);
    QVERIFY2(packBlock.contains(pack), qPrintable(packBlock));
    QVERIFY2(unpackBlock.contains(unpack), qPrintable(unpackBlock));
    // All three bits share byte 0, which must be cleared only once, before the first OR.
    if (QTest::currentDataTag() == QByteArray("three 1-bit values"))
        QCOMPARE(packBlock.count(QLatin1String("pBuffer[0] = 0x00u;")), 1);
    if (QTest::currentDataTag() == QByteArray("old style: UNSIGNED16 at bit 4")) {
        QVERIFY(!packBlock.contains(QLatin1String("later")));
        QVERIFY(packBlock.contains(QLatin1String("retVal = RET_INVALID_PARAMETER;")));
        // The new style lays the same group out bit by bit.
        QVERIFY(!generate(db).contains(QLatin1String("#error")));
    }
    if (compiles)
        checkCompiles(db);
}

// ---- lines ------------------------------------------------------------------------------------------

void tst_SDMGenerator::lineChoice_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    // With one line, the count is a scalar and no CAN line parameter or check appears.
    QTest::newRow("single line")
        << "single"
        << QStringList{"const UNSIGNED16\tsdgCnt = 1;\n", "    if (sdgNbr == 0) {\n", "    sdgProducerIndication(pgn);\n",
                       "            pRec = getRecSdgIdx(recSdg, i);\n"}
        << QStringList{"CO_LINE", "canLine"};
    QTest::newRow("nodes 0, 1, 2; line 2 with one PGN")
        << "three"
        << QStringList{"const UNSIGNED16\tsdgCnt[CO_MULTI_LINE_CNT] = {\n    1,1\n};\n",
                       "static SDG_REC_T\tsdgRec_l1[1 * J1939_SDG_REC_ADDR_CNT];\n",
                       "    if ((sdgNbr == 0) && (canLine == 1)) {\n", "    if (canLine == 1u)  {\n",
                       "        CO_LINE_TYPE\tCO_LINE,\t/**< CAN line */\n        UNSIGNED16\tsdgNbr,\n",
                       "    CO_LINE_TYPE\tCO_LINE,\t/**< CAN line */\n    UNSIGNED32   pgn,"}
        << QStringList{"sdgRec_l2", "canLine == 0x2"};
    // gen_define.h declares a multi-line stack for two lines, whatever line 1 holds.
    QTest::newRow("line 1 without PGNs")
        << "emptyLine1"
        << QStringList{"const UNSIGNED16\tsdgCnt[CO_MULTI_LINE_CNT] = {\n    1\n};\n",
                       "    sdgProducerIndication(canLine, pgn);\n", "    if ((pgn == 0x0018fecaul) && (canLine == 0x0)) {\n"}
        << QStringList{"sdgRec_l1"};
}

void tst_SDMGenerator::lineChoice()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    const Spns spns{{Unsigned8, "v"}};
    ObjectDataBase db;
    QVERIFY(safetyProject(db));
    if (layout == QLatin1String("three")) {
        for (quint8 l = 0; l < 2; ++l) {
            QVERIFY(addLine(db, l, 2));
            QVERIFY(addPgn(db, l, 0xFECA, transmit, {{Unsigned8, QStringLiteral("tx%1").arg(l)}}));
            QVERIFY(addPgn(db, l, 0xFECB, receive, {{Unsigned8, QStringLiteral("rx%1").arg(l)}}));
        }
        QVERIFY(addLine(db, 2, 2));
        QVERIFY(addPgn(db, 2, 0xFECC, receive, {{Unsigned8, QStringLiteral("rx2")}}));
    } else {
        // The other layouts use different variables for transmit and receive, so no declaration is
        // shared.
        QVERIFY(addPgn(db, 0, 0xFECA, transmit, spns) && addPgn(db, 0, 0xFECB, receive, {{Unsigned8, "w"}}));
        if (layout == QLatin1String("emptyLine1"))
            QVERIFY(addLine(db, 1, 2));
    }

    const QString text = generate(db);
    QVERIFY(!text.isEmpty());
    for (const QString &snippet : expected)
        QVERIFY2(text.contains(snippet), qPrintable(snippet + QStringLiteral("\n---\n") + text));
    for (const QString &snippet : absent)
        QVERIFY2(!text.contains(snippet), qPrintable(snippet));
    checkCompiles(db);
}

void tst_SDMGenerator::declarationsAndRecords()
{
    ObjectDataBase db;
    QVERIFY(safetyProject(db) && addLine(db, 1, 2));
    // Members and managed variables are declared elsewhere (here: by the application).
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("app.h")));
    // Twelve safe receive groups and one that is not safe.
    for (quint32 i = 0; i < 12; ++i)
        QVERIFY(addPgn(db, 1, 0xFF00 + i, receive, {{Unsigned8, QStringLiteral("r%1").arg(i)}}, true, 3, 50, 5));
    QVERIFY(addPgn(db, 1, 0xFF20, receive, {{Unsigned8, "unsafe"}}, false));
    // Checks how variables are declared: a name used twice is declared once with the first SPN's
    // comment. Indices 0 and 2 of buf become one array of 3, sized from the highest index. A
    // struct member and a managed SPN get no declaration.
    QVERIFY(addPgn(db, 1, 0xFECA, transmit,
                   {{Unsigned8, "shared", "first"},
                    {Unsigned8, "shared", ""},
                    {Unsigned8, "buf[0]", "element"},
                    {Unsigned8, "buf[2]"},
                    {Unsigned8, "rec.member"},
                    {Unsigned8, "managed", "m", 0}}));

    const QString text = generate(db);
    QVERIFY(!text.isEmpty());
    QVERIFY(text.contains(QLatin1String("        *pPgn = 0x0018fecaul; /* including priority, edp and dp */\n")));
    // The group's name is "group" plus its decimal number, so 0xFECA appears as 65226 twice.
    QVERIFY(text.contains(QLatin1String("/* line 1 PGN 65226/0xfeca group 65226 */\n")));
    QCOMPARE(text.count(QLatin1String("\tshared;")), 1);
    QVERIFY(text.contains(QLatin1String("UNSIGNED8\tshared;\t/* SPN5000 first */\n")));
    QVERIFY(text.contains(QLatin1String("UNSIGNED8\tbuf[3];\t/* SPN5002 element */\n")));
    QCOMPARE(text.count(QLatin1String("\tbuf[")), 1);
    QVERIFY(!text.contains(QLatin1String("\tmanaged;")));
    QVERIFY(!text.contains(QLatin1String("\trec.member;")));
    // A group that is not safe is left out entirely, along with its variable.
    QVERIFY(!text.contains(QLatin1String("0xff20")) && !text.contains(QLatin1String("unsafe")));
    QVERIFY(text.contains(QLatin1String("const SDG_REC_CONFIG_T\tsdgRecCfg_l1[12] = {\n    { 0x000cff00ul, 50ul, 5ul },\n")));
    QVERIFY(text.contains(QLatin1String("    { 0x000cff0bul, 50ul, 5ul }};\n")));
    // Index 10 of the twelve receive groups is selected by recSdg 0xa, and index 11 takes the last
    // block of J1939_SDG_REC_ADDR_CNT records.
    QVERIFY(text.contains(QLatin1String("    if ((recSdg == 0xa) && (canLine == 0x1)) {\n        pRec = &sdgRecCfg_l1[10];\n")));
    QVERIFY(text.contains(QLatin1String("            pRec = &sdgRec_l1[11u * J1939_SDG_REC_ADDR_CNT + idx];\n")));
    checkCompiles(db);
}

void tst_SDMGenerator::failedWriteIsRunError()
{
    ObjectDataBase db;
    QVERIFY(groupProject(db, {{Unsigned8, "v"}}));
    // A folder with the output file's name makes writing the file fail.
    QVERIFY(QDir(tempDir->path()).mkdir(QStringLiteral("gen_sdg.c")));
    SDMGenerator generator;
    // The run itself still reports success; the write failure shows only as an error on the
    // generator.
    QVERIFY(runGenerator(generator, db, tempDir->path()));
    QVERIFY(generator.hasError());
    QVERIFY(!generator.getErrorText().isEmpty());
}

// The counter is written as the check reads it: blanks around it never reach the define,
// which the timer check compares with.
void tst_SDMGenerator::loopCounter_data()
{
    // The stored setting and the exact define line expected in the output.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("define");
    QTest::newRow("plain") << "5" << "#define SDG_LOOP_COUNTER\t5u\n";
    QTest::newRow("trailing blank") << "5 " << "#define SDG_LOOP_COUNTER\t5u\n";
    QTest::newRow("tabs around") << "\t12\t" << "#define SDG_LOOP_COUNTER\t12u\n";
    QTest::newRow("hexadecimal with a leading blank") << " 0x1F" << "#define SDG_LOOP_COUNTER\t0x1Fu\n";
    // The digits are kept as stored, with only "u" appended, so hex and octal keep their base.
    QTest::newRow("octal, as C reads it too") << "010" << "#define SDG_LOOP_COUNTER\t010u\n";
}

void tst_SDMGenerator::loopCounter()
{
    QFETCH(QString, stored);
    QFETCH(QString, define);
    ObjectDataBase db;
    QVERIFY(groupProject(db, {{Unsigned8, "v"}}));
    QVERIFY(db.setJ1939Setting(QStringLiteral("sdm_loop_counter"), stored));
    const QString text = generate(db);
    QVERIFY2(text.contains(QLatin1Char('\n') + define), qPrintable(text.left(2000)));
    // The define must be the value the generated counter check compares with.
    QVERIFY(text.contains(QLatin1String("    if (sdgLoopCounter > SDG_LOOP_COUNTER) {\n")));
    checkCompiles(db);
}

// An empty counter would leave a lone "u" in the define: no file is written.
void tst_SDMGenerator::blankLoopCounterIsRunError_data()
{
    QTest::addColumn<QString>("stored");
    // Both values are blank once trimmed.
    QTest::newRow("empty") << "";
    QTest::newRow("blanks and a tab") << " \t ";
}

void tst_SDMGenerator::blankLoopCounterIsRunError()
{
    QFETCH(QString, stored);
    ObjectDataBase db;
    QVERIFY(groupProject(db, {{Unsigned8, "v"}}));
    QVERIFY(db.setJ1939Setting(QStringLiteral("sdm_loop_counter"), stored));
    SDMGenerator generator;
    // As with a failed write, the run returns success and the fault is reported through hasError.
    QVERIFY(runGenerator(generator, db, tempDir->path()));
    QVERIFY(generator.hasError());
    // The error text must name the setting so the user can find the value to correct.
    QVERIFY2(generator.getErrorText().contains(QLatin1String("sdm_loop_counter")), qPrintable(generator.getErrorText()));
    QVERIFY(!QFile::exists(QDir(tempDir->path()).filePath(QStringLiteral("gen_sdg.c"))));
}

// Runs the tests without a GUI application. The moc include is needed because the test class with
// Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_SDMGenerator)
#include "tst_sdmgenerator.moc"
