/*
 * Tests ObjDictGenerator, which writes gen_objdict.c, and gen_user.h when user functions are asked
 * for, from a project's CANopen object dictionary. Most tests build a small ObjectDataBase with
 * the fixture helpers, run a ProbeGenerator through generate() and search the text for value
 * tables, descriptions, od_assign entries, PDO mapping tables and stack start functions.
 * checkCompiles() writes the include files, gen_define.h and gen_indication.h beside the text,
 * adds size checks and optional probe code, and has gcc syntax-check the result. ProbeGenerator
 * exposes the PDO init calls, which tests append as probePdoInit. Further tests import corpus
 * EDS/DCF files, compare model-check errors, cover every data type, compile a C++ copy and confirm
 * the stackstub headers refuse malformed C.
 */
#include "generation/generatorfactory.h"
#include "corpuspath.h"
#include "generation/modelchecker.h"
#include "generators/define/codefinegenerator.h"
#include "generators/define/cppoutput.h"
#include "generators/indication/indicationgenerator.h"
#include "generators/objdict/objdictgenerator.h"
#include "exchange/edsimporter.h"
#include "odlane/cohelper.h"

#include "../fixtures/generatorfixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;

namespace {

using Setup = std::function<bool(ObjectDataBase &)>;
using Settings = QMap<QString, QString>;

// Gives the tests the PDO initialisation calls, which the stack initialisation writes.
class ProbeGenerator : public ObjDictGenerator
{
public:
    using ObjDictGenerator::ObjDictGenerator;

    // Every PDO of the line, each call followed by its check block, as a function body.
    QString pdoCalls(quint8 lineNumber)
    {
        // Uses the dataBase and write helpers inherited from ObjDictGenerator. All RPDO
        // communication objects 0x1400-0x15FF come first, then all TPDO ones 0x1800-0x19FF. Each
        // init call is followed by writeRetValCheck(s, 0), so the text can serve as a function
        // body.
        QString text;
        QTextStream s(&text);
        for (quint16 c : dataBase->getIndexList(lineNumber, 0x1400, 0x15FF)) {
            writeRpdoInit(s, lineNumber, c);
            writeRetValCheck(s, 0);
        }
        for (quint16 c : dataBase->getIndexList(lineNumber, 0x1800, 0x19FF)) {
            writeTpdoInit(s, lineNumber, c);
            writeRetValCheck(s, 0);
        }
        // QTextStream buffers its output; flushing before returning makes text hold every call.
        s.flush();
        return text;
    }
};

// A sub from the fixture sub() with a variable name added. With implementation 2 the tables below
// write such a sub as the address of that name, e.g. &(appWord).
Sub var(quint16 type, const QString &access, const QString &value, quint8 implementation,
        const QString &varname = QString())
{
    Sub record = sub(type, access, value, implementation);
    record.varname = varname;
    return record;
}

// Constant sub: access const and implementation 1.
Sub constant(quint16 type, const QString &value)
{
    return sub(type, QStringLiteral("const"), value, 1);
}

// A PDO communication object with transmission type, inhibit and event time.
bool addPdoCommunication(ObjectDataBase &db, quint8 line, quint16 index, const QString &cobId)
{
    // Sub 0 holds 5, the highest sub-index present, and sub 4 is left out. Sub 2 = 254, sub 3 = 10
    // and sub 5 = 100 are the values pdoTablesAndCalls finds again in od_const_u8 and od_const_u16
    // for TPDO 1.
    return addObject(db, line, index, ObjectRecord,
                     {{0, constant(Unsigned8, QStringLiteral("5"))},
                      {1, constant(Unsigned32, cobId)},
                      {2, constant(Unsigned8, QStringLiteral("254"))},
                      {3, constant(Unsigned16, QStringLiteral("10"))},
                      {5, constant(Unsigned16, QStringLiteral("100"))}});
}

bool addMapping(ObjectDataBase &db, quint8 line, quint16 index, const QString &countAccess,
                const QStringList &entries, int width = 0)
{
    // Sub 0 counts the entries and takes the given access, which makes the mapping static (const)
    // or dynamic (rw). Entries fill subs 1 onward, and width pads with 0 entries. For example, no
    // entries and width 1 give sub 0 = 0 and sub 1 = 0, the TPDO 3 mapping of addPdoDevice.
    Subs subs;
    subs.insert(0, sub(Unsigned8, countAccess, QString::number(entries.size()), 1));
    for (int i = 0; i < qMax(int(entries.size()), width); ++i)
        subs.insert(quint8(i + 1), constant(Unsigned32, i < entries.size() ? entries.at(i) : QStringLiteral("0")));
    return addObject(db, line, index, ObjectRecord, subs);
}

// Line with device type, variables of several kinds and PDOs: TPDO 1 static, TPDO 2
// dynamic, TPDO 3 static without entries; RPDO 1 and 3 map the same, RPDO 2 differs.
bool addPdoDevice(ObjectDataBase &db, quint8 line)
{
    // Mapping entries use the CANopen layout of index, sub-index and bit length. 0x20010110 maps
    // 0x2001:1 with 16 bits, and 0x20020008 maps 0x2002:0 with 8 bits. So 0x1600 and 0x1602 map
    // the same variable, while 0x1601 maps 0x2003, the application variable appByte. TPDO 2 is
    // dynamic because its mapping is rw.
    return addVar(db, line, 0x1000, constant(Unsigned32, QStringLiteral("0x191")))
           && addPdoCommunication(db, line, 0x1400, QStringLiteral("$NODEID+0x200"))
           && addPdoCommunication(db, line, 0x1401, QStringLiteral("$NODEID+0x300"))
           && addPdoCommunication(db, line, 0x1402, QStringLiteral("$NODEID+0x400"))
           && addMapping(db, line, 0x1600, QStringLiteral("const"), {QStringLiteral("0x20020008")})
           && addMapping(db, line, 0x1601, QStringLiteral("const"), {QStringLiteral("0x20030008")})
           && addMapping(db, line, 0x1602, QStringLiteral("const"), {QStringLiteral("0x20020008")})
           && addPdoCommunication(db, line, 0x1800, QStringLiteral("$NODEID+0x180"))
           && addPdoCommunication(db, line, 0x1801, QStringLiteral("$NODEID+0x280"))
           && addPdoCommunication(db, line, 0x1802, QStringLiteral("$NODEID+0x380"))
           && addMapping(db, line, 0x1A00, QStringLiteral("const"),
                         {QStringLiteral("0x20000008"), QStringLiteral("0x20010110")})
           && addMapping(db, line, 0x1A01, QStringLiteral("rw"), {QStringLiteral("0x20000008")})
           && addMapping(db, line, 0x1A02, QStringLiteral("const"), {}, 1)
           && addVar(db, line, 0x2000, var(Unsigned8, QStringLiteral("ro"), QStringLiteral("0"), 0))
           && addObject(db, line, 0x2001, ObjectRecord,
                        {{0, constant(Unsigned8, QStringLiteral("1"))},
                         {1, var(Unsigned16, QStringLiteral("rw"), QStringLiteral("7"), 0)}})
           && addVar(db, line, 0x2002, var(102, QStringLiteral("rw"), QStringLiteral("3"), 0))
           && addVar(db, line, 0x2003, var(Unsigned8, QStringLiteral("rw"), QStringLiteral("0"), 2,
                                           QStringLiteral("appByte")));
}

bool singleLineProject(ObjectDataBase &db)
{
    return db.createNewDataBase() && addLine(db, 0, 1) && addVar(db, 0, 0x1000, constant(Unsigned32, QStringLiteral("0x191")))
           && addVar(db, 0, 0x2000, var(1, QStringLiteral("ro"), QStringLiteral("0"), 0));
}

// The headers gen_objdict.c includes besides gen_define.h, gen_indication.h and gen_user.h.
bool writeIncludes(const QString &dir)
{
    // app.h declares the application variables named by the implementation 2 subs of the tests:
    // appByte, appWord and appText[8].
    return writeStackHeaders(dir, false)
           && writeText(QDir(dir).filePath(QStringLiteral("app.h")),
                        QStringLiteral("extern UNSIGNED8 appByte;\nextern UNSIGNED16 appWord;\n"
                                       "extern char appText[8];\n"));
}

// Number of entry lines of one table of the file (lines beginning with "\t{").
int tableEntries(const QString &text, const QString &head)
{
    // Counts each newline-tab-brace from the head up to the next "};" line, which is one per table
    // row, and returns -1 when the head is missing. For example, the od_assign table of
    // descriptionsAndAssignTable with three rows gives 3.
    const int start = text.indexOf(head);
    if (start < 0)
        return -1;
    const int end = text.indexOf(QStringLiteral("};\n"), start);
    return int(text.mid(start, end - start).count(QStringLiteral("\n\t{")));
}

int headCount(const QString &text, const QString &name)
{
    // Reads N from a line "#define name Nu", e.g. "#define CO_OBJ_DESC_CNT 4u" gives 4, and
    // returns -1 when there is no such line. The name goes into the pattern unescaped, which suits
    // plain identifiers.
    const QRegularExpression re(QStringLiteral("#define %1 (\\d+)u\\n").arg(name));
    const auto match = re.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Text of element position of a constant array.
QString arrayElement(const QString &text, const QString &array, int position)
{
    // Finds tab plus "array[", takes the body between the next "{" line end and "};", splits it at
    // ",\n" and returns the trimmed element at position. It returns an empty string when position
    // is out of range. For example, od_const_u8 with values 0, 2, 5, 9 gives "(UNSIGNED8)9u" at
    // position 3.
    const int start = text.indexOf(QStringLiteral("\t%1[").arg(array));
    if (start < 0)
        return QString();
    const int open = text.indexOf(QStringLiteral("{\n"), start) + 2;
    const int end = text.indexOf(QStringLiteral("};\n"), open);
    return text.mid(open, end - open).split(QStringLiteral(",\n")).value(position).trimmed();
}

} // namespace

// Qt Test class; data-driven slots run once per row, each row between init() and cleanup(), so
// every row writes into a fresh folder.
class tst_ObjDictGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }
    void init() { tempDir.renew(); }
    void cleanup() { tempDir.release(); }

    void valueTables_data();
    void valueTables();
    void valueBeyondTypeRefused_data();
    void valueBeyondTypeRefused();
    void sharedConstantsAndLimits();
    void descriptionsAndAssignTable();
    void compactArrays_data();
    void compactArrays();
    void pdoTablesAndCalls_data();
    void pdoTablesAndCalls();
    void headAndUserHeader();
    void cobIdOverwrite_data();
    void cobIdOverwrite();
    void stackInit_data();
    void stackInit();
    void multiLineInit_data();
    void multiLineInit();
    void stringDefaults_data();
    void stringDefaults();
    void cppCopyCompiles();
    void camOdInit_data();
    void camOdInit();
    void camSdoServerFromFactory();
    void projectTextIsEscaped();
    void failedWriteIsRunError();
    void exampleProjectCompiles();
    void corpusDevicesCompile_data();
    void corpusDevicesCompile();
    void deviceDescriptionRoad_data();
    void deviceDescriptionRoad();
    void everyDataType_data();
    void everyDataType();
    void standInRefuses_data();
    void standInRefuses();

private:
    // Per-row output folder; tests bind *tempDir to a QTemporaryDir reference or use -> for its
    // path.
    TestFolder tempDir;

    // Runs the generator (and, for the compile check, gen_define.h) into dir.
    QString generate(ObjectDataBase &db, const QString &dir, ProbeGenerator &generator,
                     const QString &project = QStringLiteral("demo"));
    // gcc syntax check of gen_objdict.c with bodyExtra appended; the table sizes are left to
    // the compiler and checked against the counts of the head.
    void checkCompiles(ObjectDataBase &db, const QString &dir, const QString &bodyExtra, bool multiLine,
                       const QStringList &stubFlags = {});
    // The errors of the model check of line 0 (warnings and corrections left out).
    static QStringList checkErrors(ObjectDataBase &db);
};

QStringList tst_ObjDictGenerator::checkErrors(ObjectDataBase &db)
{
    ModelChecker checker;
    QStringList errors;
    QObject::connect(&checker, &ModelChecker::newError, &checker, [&errors](const QString &text) {
        if (text.contains(QLatin1String("Error")))
            errors.append(text);
    });
    bool corrected = false;
    const quint32 count = checker.checkCANopenLine(0, &db, &corrected);
    if (count != quint32(errors.size()))
        errors.append(QStringLiteral("error count %1").arg(count));
    return errors;
}

// Same setter order as the other generator tests. A refused step, an unwritable folder or a run
// ending with an error gives an empty string, so callers test isEmpty and then read hasError and
// getErrorText.
QString tst_ObjDictGenerator::generate(ObjectDataBase &db, const QString &dir, ProbeGenerator &generator,
                                       const QString &project)
{
    if (generator.setOutputDir(dir) != AbstractGenerator::StatusOk
        || generator.setDataBase(&db) != AbstractGenerator::StatusOk
        || generator.setProjectName(project) != AbstractGenerator::StatusOk
        || generator.setLine(0) != AbstractGenerator::StatusOk || !generator.isOutputWritable()
        || generator.startGeneration() != AbstractGenerator::StatusOk)
        return QString();
    generator.waitForFinished();
    if (!generator.isRunComplete() || generator.hasError())
        return QString();
    // The result is the file as written to dir, read back after the run.
    return readText(QDir(dir).filePath(QStringLiteral("gen_objdict.c")));
}

void tst_ObjDictGenerator::checkCompiles(ObjectDataBase &db, const QString &dir, const QString &bodyExtra,
                                         bool multiLine, const QStringList &stubFlags)
{
    // Without gcc the row counts as skipped.
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    // The include files, gen_define.h and gen_indication.h are written into dir before gcc runs.
    // Both generators must run and end without error.
    QVERIFY(writeIncludes(dir));
    CoDefineGenerator define;
    QVERIFY(runGenerator(define, db, dir));
    QVERIFY2(!define.hasError(), qPrintable(define.getErrorText()));
    indicationgenerator indication;
    QVERIFY(runGenerator(indication, db, dir));
    QVERIFY2(!indication.hasError(), qPrintable(indication.getErrorText()));

    QString text = readText(QDir(dir).filePath(QStringLiteral("gen_objdict.c")));
    QVERIFY(!text.isEmpty());
    text = withCountChecks(text);
    // The UDS tables are local to the stack initialisation: their sizes are checked there
    // against the counts that the line structures carry.
    const QRegularExpression tableMembers(QStringLiteral("\t\t(sessionTbl_\\d+),\n\t\t(\\d+),\n\t\t(\\w+),\n\t\t(\\d+),\n"));
    QString udsChecks;
    for (auto it = tableMembers.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        auto sizeCheck = [&](const QString &table, const QString &count) {
            udsChecks += QStringLiteral("    (void)sizeof(char[(sizeof(%1) / sizeof(%1[0]) == %2) ? 1 : -1]);\n")
                             .arg(table, count);
        };
        sizeCheck(match.captured(1), match.captured(2));
        if (match.captured(3) != QLatin1String("NULL"))
            sizeCheck(match.captured(3), match.captured(4));
    }
    // The checks are inserted before the return that closes coCanOpenStackInit, where the local
    // tables are in scope. The search for that return starts at the function's name.
    if (!udsChecks.isEmpty()) {
        const QString end = QStringLiteral("    return(RET_OK);\n}\n");
        const int functionEnd = text.indexOf(end, text.indexOf(QStringLiteral("RET_T coCanOpenStackInit")));
        QVERIFY(functionEnd > 0);
        text.insert(functionEnd, udsChecks);
    }
    // Extra code such as the PDO calls is wrapped in probePdoInit, which declares the retVal that
    // the calls and their check blocks assign.
    if (!bodyExtra.isEmpty())
        text += QStringLiteral("\nRET_T probePdoInit(void)\n{\n    RET_T retVal = RET_OK;\n") + bodyExtra
                + QStringLiteral("    return(retVal);\n}\n");
    // gcc sees probe.c; gen_objdict.c stays as generated.
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")), text));

    // The data-type switches come from gen_define.h alone.
    QStringList args = stubFlags;
    // The caller's stub flags come first, and multi-line projects add the multi-line switch of the
    // stackstub headers.
    if (multiLine)
        args << QStringLiteral("-DSTACKSTUB_MULTI_LINE");
    QString log;
    QVERIFY2(gccSyntaxCheck(dir, QStringLiteral("probe.c"), args, &log), qPrintable(log + QLatin1Char('\n') + text));
}

// ---- variable tables -------------------------------------------------------------------------

void tst_ObjDictGenerator::valueTables_data()
{
    // Each row gives a data type code and an implementation: 0 is a variable, 1 a constant and 2
    // an application variable named appWord or appText. It also gives the value and a line
    // expected in the file.
    QTest::addColumn<quint16>("type");
    QTest::addColumn<int>("implementation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");

    // Suffix for rows whose expected line ends with the index comment of 0x2001:0.
    const QString var = QStringLiteral(" /* 0x2001:0 */");
    // A constant with $NODEID is written without the node-id, so 0x180 gives 384; the matching
    // variable row expects 0UL.
    QTest::newRow("u32 constant $NODEID") << quint16(7) << 1 << "$NODEID+0x180" << "\t(UNSIGNED32)384UL";
    QTest::newRow("u32 variable $NODEID") << quint16(7) << 0 << "$NODEID+0x180" << "\t(UNSIGNED32)0UL" + var;
    QTest::newRow("boolean") << quint16(1) << 0 << "1" << "\t(UNSIGNED8)1u" + var;
    QTest::newRow("i8 negative") << quint16(2) << 1 << "-1" << "\t(INTEGER8)-1";
    // Hex values of signed types are read as bit patterns: 0xFFFF as INTEGER16 gives -1, and later
    // 0x80 as INTEGER8 gives -128 and 0xFFFFFFFF as INTEGER32 gives -1.
    QTest::newRow("i16 from hex") << quint16(3) << 1 << "0xFFFF" << "\t(INTEGER16)-1";
    QTest::newRow("i32") << quint16(4) << 0 << "-5" << "\t(INTEGER32)-5L" + var;
    // 24-bit values are written byte by byte, most significant first. 0x123456 gives
    // 0x12,0x34,0x56, and -2 as INTEGER24 gives 0xff,0xff,0xfe in two's complement.
    QTest::newRow("u24") << quint16(22) << 1 << "0x123456" << "\tU24_SET(0x12,0x34,0x56)";
    QTest::newRow("i24") << quint16(16) << 1 << "-2" << "\tI24_SET(0xff,0xff,0xfe)";
    QTest::newRow("u64") << quint16(27) << 0 << "0x0102030405060708"
                         << "\tU64_SET(0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08)" + var;
    // Type 12 is written as a 48-bit unsigned value through U48_SET.
    QTest::newRow("time of day as u48") << quint16(12) << 1 << "5" << "\tU48_SET(0x00,0x00,0x00,0x00,0x00,0x05)";
    // The constant row expects eight decimals and the variable row seven.
    QTest::newRow("real32 constant") << quint16(8) << 1 << "1.5" << "\t(REAL32)1.50000000f";
    QTest::newRow("real32 variable") << quint16(8) << 0 << "0.1" << "\t(REAL32)0.1000000f" + var;
    QTest::newRow("u8 at its bound") << quint16(5) << 1 << "0xFF" << "\t(UNSIGNED8)255u";
    QTest::newRow("i8 from hex bits") << quint16(2) << 1 << "0x80" << "\t(INTEGER8)-128";
    QTest::newRow("i32 from hex bits") << quint16(4) << 1 << "0xFFFFFFFF" << "\t(INTEGER32)-1L";
    QTest::newRow("u32 constant $NODEID after") << quint16(7) << 1 << "0x180+$NODEID" << "\t(UNSIGNED32)384UL";
    // The stack adds the node-id to the number: every form of one sum gives the same one.
    QTest::newRow("u32 constant $NODEID with blanks") << quint16(7) << 1 << "0x180 + $nodeid" << "\t(UNSIGNED32)384UL";
    // $NODEID alone is written as 0.
    QTest::newRow("u32 constant $NODEID alone") << quint16(7) << 1 << "$NODEID" << "\t(UNSIGNED32)0UL";
    QTest::newRow("visible string escaped") << quint16(9) << 1 << "say \"hi\" */ ?\?=\\"
                                            << "\t\"say \\\"hi\\\" */ \\?\\?=\\\\\"";
    // Non-ASCII text is written as octal UTF-8 bytes: ä becomes \303\244 and the newline becomes
    // \012.
    QTest::newRow("visible string non-ascii") << quint16(9) << 1 << QString::fromUtf8("\xc3\xa4" "1\n")
                                              << "\t\"\\303\\2441\\012\"";
    // The |x prefix gives the bytes in hex, one escape per byte.
    QTest::newRow("visible string hex") << quint16(9) << 1 << "|x414243" << "\t\"\\x41\\x42\\x43\"";
    QTest::newRow("octet string constant") << quint16(10) << 1 << "ab" << "\t\"ab\"";
    // Type 124 is written as a byte list of its UTF-8 encoding: A, then the two bytes of ä.
    QTest::newRow("utf-8 string") << quint16(124) << 1 << QString::fromUtf8("A\xc3\xa4")
                                  << "\t{0x41, 0xc3, 0xa4}";
    // Implementation 2 writes the address of the named application variable. The application
    // domain row instead expects a NULL entry in od_domain.
    QTest::newRow("application u16") << quint16(6) << 2 << "0" << "\t&(appWord)" + var;
    QTest::newRow("application string") << quint16(9) << 2 << "" << "\t&(appText[0])";
    QTest::newRow("application domain") << quint16(15) << 2 << "" << "static CO_DOMAIN_PTR\tod_domain[1] = {\n\tNULL};";
}

void tst_ObjDictGenerator::valueTables()
{
    QFETCH(quint16, type);
    QFETCH(int, implementation);
    QFETCH(QString, value);
    QFETCH(QString, line);

    // Binding the reference lets the folder's path be read as dir.path() below.
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    // appWord for type 6 and appText for every other type, matching the declarations in app.h.
    const QString name = type == 6 ? QStringLiteral("appWord") : QStringLiteral("appText");
    Sub record = var(type, QStringLiteral("rw"), value, quint8(implementation), name);
    // Size 8 matches appText[8] for the string rows.
    record.size = 8;
    QVERIFY(addVar(db, 0, 0x2001, record));
    // Every row sets init_static_variables to 1 and names app.h as the application header before
    // generating.
    QVERIFY(db.setGeneralSetting(QStringLiteral("init_static_variables"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("app.h")));

    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator);
    QVERIFY(!text.isEmpty());
    QVERIFY2(text.contains(line), qPrintable(text));
    // Every accepted value must also compile.
    checkCompiles(db, dir.path(), QString(), false);
}

void tst_ObjDictGenerator::valueBeyondTypeRefused_data()
{
    QTest::addColumn<quint16>("type");
    QTest::addColumn<int>("implementation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");

    // Values out of range or not numbers. For example, 0x123456789 needs 33 bits and so overflows
    // UNSIGNED32, and inf is not a finite REAL32.
    QTest::newRow("u8 300 constant") << quint16(5) << 1 << "300" << "The value 300 does not fit the data type UNSIGNED8";
    QTest::newRow("i8 -200 variable") << quint16(2) << 0 << "-200" << "The value -200 does not fit the data type INTEGER8";
    QTest::newRow("u32 beyond 32 bits") << quint16(7) << 1 << "0x123456789"
                                        << "The value 0x123456789 does not fit the data type UNSIGNED32";
    QTest::newRow("real32 not finite") << quint16(8) << 1 << "inf" << "The value inf does not fit the data type REAL32";
    QTest::newRow("u16 word") << quint16(6) << 0 << "hello" << "The value \"hello\" is no number of the data type UNSIGNED16";
    // The stack would add the node-id once to the number: 0x100 + id, 0x200 + id.
    const QString noTerm = QStringLiteral("is no node-ID term the generated sources compute");
    // Only a node-id added once is accepted, so twice the node-id or a subtracted node-id is
    // refused, for constants and variables alike.
    QTest::newRow("twice the node-id constant") << quint16(7) << 1 << "0x100 + 2 * $NODEID" << noTerm;
    QTest::newRow("node-id subtracted constant") << quint16(7) << 1 << "0x200 - $NODEID" << noTerm;
    QTest::newRow("twice the node-id variable") << quint16(7) << 0 << "0x100 + 2 * $NODEID" << noTerm;
}

// A value its type does not hold never comes out changed: the run refuses and names it, also
// when the check was skipped.
void tst_ObjDictGenerator::valueBeyondTypeRefused()
{
    QFETCH(quint16, type);
    QFETCH(int, implementation);
    QFETCH(QString, value);
    QFETCH(QString, reason);

    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    QVERIFY(addVar(db, 0, 0x2001, var(type, QStringLiteral("rw"), value, quint8(implementation), QStringLiteral("v"))));
    // The model check must name the reason; the call is repeated only to build the failure
    // message.
    QVERIFY2(checkErrors(db).join('\n').contains(reason), qPrintable(checkErrors(db).join('\n')));

    ProbeGenerator generator;
    QVERIFY(generate(db, tempDir->path(), generator).isEmpty());
    QVERIFY(generator.hasError());
    QVERIFY2(generator.getErrorText().contains(QStringLiteral("sub-object 0x2001:0 of line 0")),
             qPrintable(generator.getErrorText()));
    QVERIFY2(generator.getErrorText().contains(reason), qPrintable(generator.getErrorText()));
}

void tst_ObjDictGenerator::sharedConstantsAndLimits()
{
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    // A read-write u8 with default 5 and limits 5 to 9; limit_check is enabled below.
    Sub limited = var(Unsigned8, QStringLiteral("rw"), QStringLiteral("5"), 0);
    limited.limitineds = true;
    limited.lowlimit = QStringLiteral("5");
    limited.uplimit = QStringLiteral("9");
    Sub readOnly = limited; // limits of a read-only sub-object are not stored
    readOnly.accesstype = QStringLiteral("ro");
    // The read-only copy's upper limit of 77 must appear nowhere in the file.
    readOnly.uplimit = QStringLiteral("77");
    QVERIFY(addObject(db, 0, 0x2001, ObjectArray,
                      {{0, constant(Unsigned8, QStringLiteral("2"))}, {1, limited}, {2, readOnly}}));
    QVERIFY(addLine(db, 1, 1)); // a line with one object: its sub-objects share too
    QVERIFY(addVar(db, 1, 0x2100, constant(Unsigned8, QStringLiteral("5"))));
    // limit_check makes the limits part of the tables.
    QVERIFY(db.setGeneralSetting(QStringLiteral("limit_check"), QStringLiteral("1")));

    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator);
    // 0x2000:0 (0), 0x2001:0 (2), 0x2001:1 default 5, limits 5 (shared) and 9.
    QVERIFY2(text.contains(QStringLiteral("static CO_CONST UNSIGNED8 CO_CONST_STORAGE_CLASS\tod_const_u8[4] = {\n"
                                          "\t(UNSIGNED8)0u,\n\t(UNSIGNED8)2u,\n\t(UNSIGNED8)5u,\n\t(UNSIGNED8)9u};\n")),
             qPrintable(text));
    // od_const_u8 holds each value once: 0, 2, 5 and 9, where 5 serves the default and the lower
    // limit of 0x2001:1. The description of 0x2001:1 refers to positions 2, 2 and 3. The read-only
    // 0x2001:2 refers to 2, 0 and 0, since its limits are not stored.
    QVERIFY(text.contains(QStringLiteral("(UNSIGNED16)2u, (UNSIGNED16)2u, (UNSIGNED16)3u},/* 0-0x2001:1*/ \n")));
    QVERIFY(text.contains(QStringLiteral("(UNSIGNED16)2u, (UNSIGNED16)0u, (UNSIGNED16)0u},/* 0-0x2001:2*/ \n")));
    QVERIFY(!text.contains(QStringLiteral("77u")));
    // Two lines, so the check uses the multi-line switch.
    checkCompiles(db, dir.path(), QString(), true);
}

// ---- descriptions and assignment ---------------------------------------------------------------

void tst_ObjDictGenerator::descriptionsAndAssignTable()
{
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    // A virtual sub-index 0 gives no assignment entry; its other sub-objects are described.
    Sub virtual0 = constant(Unsigned8, QStringLiteral("1"));
    // Implementation 3 on sub 0 of 0x2001, the virtual case of the comment above.
    virtual0.implementation = 3;
    QVERIFY(addObject(db, 0, 0x2001, ObjectRecord,
                      {{0, virtual0}, {1, var(Unsigned16, QStringLiteral("rww"), QStringLiteral("1"), 0)}}));
    // An object without sub-index 0 points at its own descriptions.
    Sub mapped = var(Unsigned16, QStringLiteral("rww"), QStringLiteral("1"), 0);
    mapped.pdomapping = PDOMapping(PDOMapping::Optional);
    // 0x2002 has only sub 1, mapped optionally, and is added with object type 5.
    QVERIFY(addObject(db, 0, 0x2002, 5, {{1, mapped}}));
    // The empty record 0x2003 must appear in neither table.
    QVERIFY(addObject(db, 0, 0x2003, ObjectRecord, {}));

    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator);
    QVERIFY(!text.isEmpty());
    // Four descriptions in order: 0x1000:0, 0x2000:0, 0x2001:1 and 0x2002:1. Only the optionally
    // mapped one gets CO_ATTR_MAP_REC, and the table holds nothing else.
    const QStringList expected{
        "\t{ (UNSIGNED8)0u, CO_DTYPE_U32_CONST, (UNSIGNED16)0u, CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_DEFVAL,  (UNSIGNED16)0u},/* 0x1000:0*/ \n",
        "\t{ (UNSIGNED8)0u, CO_DTYPE_BOOL_VAR , (UNSIGNED16)0u, CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_DEFVAL,  (UNSIGNED16)0u},/* 0x2000:0*/ \n",
        "\t{ (UNSIGNED8)1u, CO_DTYPE_U16_VAR  , (UNSIGNED16)0u, CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_DEFVAL,  (UNSIGNED16)0u},/* 0x2001:1*/ \n",
        "\t{ (UNSIGNED8)1u, CO_DTYPE_U16_VAR  , (UNSIGNED16)1u, CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_MAP_REC | CO_ATTR_DEFVAL,  (UNSIGNED16)0u},/* 0x2002:1*/ \n",
    };
    QVERIFY2(text.contains(QStringLiteral("od_description[CO_OBJ_DESC_CNT] = {\n") + expected.join(QString())
                           + QStringLiteral("};\n")),
             qPrintable(text));
    // Three assign entries. The last field of each is the position of its first description:
    // 0x1000 at 0, 0x2000 at 1 and 0x2002 at 3, because position 2 is 0x2001:1. 0x2001 gets no
    // entry because of its virtual sub 0.
    QVERIFY(text.contains(QStringLiteral("od_assign[CO_OD_ASSIGN_CNT] = {\n"
                                         "\t{ 0x1000u, 1u, 0u, CO_ODTYPE_VAR, 0u },\n"
                                         "\t{ 0x2000u, 1u, 0u, CO_ODTYPE_VAR, 1u },\n"
                                         "\t{ 0x2002u, 1u, 1u, 0, 3u },\n};\n")));
    // The head counts agree with the tables: 3 assign entries and 4 descriptions.
    QCOMPARE(headCount(text, QStringLiteral("CO_OD_ASSIGN_CNT")), 3);
    QCOMPARE(headCount(text, QStringLiteral("CO_OBJ_DESC_CNT")), 4);
    checkCompiles(db, dir.path(), QString(), false);
}

void tst_ObjDictGenerator::compactArrays_data()
{
    QTest::addColumn<QList<int>>("subs");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("descriptions");
    QTest::addColumn<QString>("assign");

    // Subs 2 to 5 share value and type, so compaction collapses them into one description, 3 in
    // all. Without compaction there are 6. A gap at sub 3 prevents compaction, giving one per sub.
    // The entry's last field 2 is its first description, after the two of singleLineProject.
    QTest::newRow("compact tail") << QList<int>{0, 1, 2, 3, 4, 5} << true << 3 << "\t{ 0x2100u, 3u, 5u, CO_ODTYPE_ARRAY, 2u },\n";
    QTest::newRow("compact off") << QList<int>{0, 1, 2, 3, 4, 5} << false << 6 << "\t{ 0x2100u, 6u, 5u, CO_ODTYPE_ARRAY, 2u },\n";
    QTest::newRow("gap") << QList<int>{0, 1, 2, 4, 5} << true << 5 << "\t{ 0x2100u, 5u, 5u, CO_ODTYPE_ARRAY, 2u },\n";
}

void tst_ObjDictGenerator::compactArrays()
{
    QFETCH(QList<int>, subs);
    QFETCH(bool, compact);
    QFETCH(int, descriptions);
    QFETCH(QString, assign);

    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    Subs records;
    for (int s : subs) {
        // Sub 0 counts the other subs: 5 for six subs and 4 in the gap row. The expected assign
        // entries keep 5u in the third field in both cases. Sub 1 holds 1 and all later subs hold
        // 2.
        records.insert(quint8(s), s == 0 ? constant(Unsigned8, QString::number(subs.size() - 1))
                                         : var(Unsigned16, QStringLiteral("rw"), s == 1 ? "1" : "2", 0));
    }
    QVERIFY(addObject(db, 0, 0x2100, ObjectArray, records));

    // The constructor argument switches compaction on or off.
    ProbeGenerator generator(compact);
    const QString text = generate(db, dir.path(), generator);
    QVERIFY2(text.contains(assign), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("/* 0x2100:")), descriptions);
    // Only the compacted row marks 0x2100:2 with CO_ATTR_COMPACT.
    QCOMPARE(text.contains(QStringLiteral("| CO_ATTR_COMPACT,  (UNSIGNED16)1u},/* 0x2100:2*/")), compact && descriptions == 3);
    // The two descriptions of singleLineProject come first; the head count and the table rows must
    // both equal 2 plus the row's count.
    QCOMPARE(headCount(text, QStringLiteral("CO_OBJ_DESC_CNT")), 2 + descriptions);
    QCOMPARE(tableEntries(text, QStringLiteral("od_description[")), 2 + descriptions);
    checkCompiles(db, dir.path(), QString(), false);
}

// ---- PDO mapping tables and calls --------------------------------------------------------------

void tst_ObjDictGenerator::pdoTablesAndCalls_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("routed");

    QTest::newRow("single line") << false << false;
    QTest::newRow("single line, routed") << false << true;
    QTest::newRow("two lines, shared sub-objects") << true << false;
}

void tst_ObjDictGenerator::pdoTablesAndCalls()
{
    QFETCH(bool, multiLine);
    QFETCH(bool, routed);

    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addPdoDevice(db, 0));
    // With routing, each RPDO gets its own table, and the table rows carry an extra {0} member.
    if (routed)
        QVERIFY(addObject(db, 0, 0x1F2C, ObjectArray,
                          {{0, constant(Unsigned8, QStringLiteral("1"))}, {1, constant(Unsigned32, QStringLiteral("0"))}}));
    if (multiLine) {
        QVERIFY(addLine(db, 1, 1) && addPdoDevice(db, 1));
        // Shared by all lines: described once, on line 0; line 1's entry points there.
        Sub shared = var(Unsigned32, QStringLiteral("rw"), QStringLiteral("1"), 0);
        shared.sharedlines = true;
        Sub sharedCount = constant(Unsigned8, QStringLiteral("1"));
        sharedCount.sharedlines = true;
        for (quint8 l : {quint8(0), quint8(1)})
            QVERIFY(addObject(db, l, 0x2100, ObjectRecord, {{0, sharedCount}, {1, shared}}));
    }
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("app.h")));

    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator);
    QVERIFY(!text.isEmpty());
    // In multi-line files the table names gain an a, e.g. mapTableTPDOa1; the @ in the expected
    // texts is replaced by it.
    const QString a = multiLine ? QStringLiteral("a") : QString();

    // TPDO 1: static, two entries (a U8 and a U16 variable), width 2 from 0x1A00.
    QVERIFY2(text.contains(QStringLiteral("/* Mapping table TPDO 1*/\n"
                                          "static CO_CONST PDO_TR_MAP_TABLE_T CO_CONST_STORAGE_CLASS\tmapTableTPDO@1 = {\n"
                                          "\t(UNSIGNED8)2u,\n\t{\n"
                                          "\t\t{&od_u8[0], 1u, CO_TRUE, 0x20000008UL },\n"
                                          "\t\t{&od_u16[0], 2u, CO_TRUE, 0x20010110UL },\n"
                                          "\t}\n};\n").replace(QLatin1Char('@'), a)),
             qPrintable(text));
    // TPDO 2 is dynamic and gets no mapping table. TPDO 3, with no entries, gets only its heading,
    // followed by another comment.
    QVERIFY(!text.contains(QStringLiteral("TPDO 2*/")));
    QVERIFY(text.contains(QStringLiteral("/* Mapping table TPDO 3*/\n/* ")));

    const QString calls = generator.pdoCalls(0);
    // In multi-line files each call takes the line number as its first argument.
    const QString line = multiLine ? QStringLiteral("0, ") : QString();
    // With routing the calls reference the tables of RPDO 1 and RPDO 3 separately.
    if (routed) {
        QVERIFY2(text.contains(QStringLiteral("\tmapTableRPDO3 = {\n\t(UNSIGNED8)1u,\n\t{\n"
                                              "\t\t{&od_u8[1], 1u, CO_TRUE, 0x20020008UL, {0} },\n"
                                              "\t\t{NULL, (UNSIGNED8)0u, CO_FALSE, 0ul,{0}}\n\t}\n};\n")),
                 qPrintable(text));
        QVERIFY(calls.contains(QStringLiteral(", &mapTableRPDO1);\n")));
        QVERIFY(calls.contains(QStringLiteral(", &mapTableRPDO3);\n")));
    } else {
        // RPDO 1 and 3 share the first table (the small unsigned type lives in od_u8),
        // RPDO 2 gets the second.
        QVERIFY2(text.contains(QStringLiteral("/* unique rpdo defintion */\n"
                                              "static CO_CONST PDO_REC_MAP_TABLE_T CO_CONST_STORAGE_CLASS\tmapTableRPDO@0 = {\n"
                                              "\t(UNSIGNED8)1u,\n\t{\n"
                                              "\t\t{&od_u8[1], 1u, CO_TRUE, 0x20020008UL },\n"
                                              "\t\t{NULL, (UNSIGNED8)0u, CO_FALSE, 0ul}\n\t}\n};\n"
                                              "/* unique rpdo defintion */\n"
                                              "static CO_CONST PDO_REC_MAP_TABLE_T CO_CONST_STORAGE_CLASS\tmapTableRPDO@1 = {\n"
                                              "\t(UNSIGNED8)1u,\n\t{\n"
                                              "\t\t{&(appByte), 1u, CO_TRUE, 0x20030008UL },\n").replace(QLatin1Char('@'), a)),
                 qPrintable(text));
        // Without routing there are two distinct RPDO tables per line, so 4 with two lines.
        QCOMPARE(text.count(QStringLiteral("unique rpdo defintion")), multiLine ? 4 : 2);
        QVERIFY2(calls.contains(QStringLiteral("    /* initialize RPDO 1 */\n    retVal = coPdoReceiveInit(") + line
                                    + QStringLiteral("1u, od_const_u8[")),
                 qPrintable(calls));
        // Two calls (RPDO 1 and 3) use table 0, and one call (RPDO 2) uses table 1.
        QCOMPARE(calls.count(QStringLiteral(", &mapTableRPDO%1%2);\n").arg(a, QStringLiteral("0"))), 2);
        QCOMPARE(calls.count(QStringLiteral(", &mapTableRPDO%1%2);\n").arg(a, QStringLiteral("1"))), 1);
    }
    // The u8 variable 0x2002 is described at position 1, the same &od_u8[1] that the RPDO tables
    // point at.
    QVERIFY(text.contains(QStringLiteral("CO_DTYPE_U8_VAR   , (UNSIGNED16)1u,")));
    // TPDO 1 with all parameters but the SYNC start value; its transmission type is at the
    // position it names; TPDO 2 (dynamic) and TPDO 3 (no entries) get no table.
    const QRegularExpression tpdo1(QStringLiteral("coPdoTransmitInit\\(%1(1u), od_const_u8\\[(\\d+)\\], "
                                                  "od_const_u16\\[(\\d+)\\], od_const_u16\\[(\\d+)\\], 0u, "
                                                  "&mapTableTPDO%2%3\\);\\n").arg(line, a, QStringLiteral("1")));
    // The regex captures the positions of TPDO 1's transmission type in od_const_u8 and of its
    // inhibit and event times in od_const_u16. The lookups below confirm 254, 10 and 100 from
    // addPdoCommunication.
    const auto match = tpdo1.match(calls);
    QVERIFY2(match.hasMatch(), qPrintable(calls));
    QCOMPARE(arrayElement(text, QStringLiteral("od_const_u8"), match.captured(2).toInt()), QStringLiteral("(UNSIGNED8)254u"));
    QCOMPARE(arrayElement(text, QStringLiteral("od_const_u16"), match.captured(3).toInt()), QStringLiteral("(UNSIGNED16)10u"));
    QCOMPARE(arrayElement(text, QStringLiteral("od_const_u16"), match.captured(4).toInt()), QStringLiteral("(UNSIGNED16)100u"));
    // TPDO 2 is initialised even though it has no table.
    QVERIFY(calls.contains((QStringLiteral("coPdoTransmitInit(") + line + QStringLiteral("2u, "))));
    // TPDO 2 and TPDO 3 pass NULL for the table.
    QCOMPARE(calls.count(QStringLiteral(", NULL);\n")), 2);

    if (multiLine) {
        // Head counts match the table rows even with shared objects.
        QCOMPARE(headCount(text, QStringLiteral("CO_OD_ASSIGN_CNT")), tableEntries(text, QStringLiteral("od_assign[")));
        QCOMPARE(headCount(text, QStringLiteral("CO_OBJ_DESC_CNT")), tableEntries(text, QStringLiteral("od_description[")));
        QVERIFY(!text.contains(QStringLiteral("/* 1-0x2100:")));
        const int line0First = int(text.mid(text.indexOf(QStringLiteral("od_assign[")))
                                       .section(QStringLiteral("\t{ 0x2100u, 2u, 1u, CO_ODTYPE_STRUCT, "), 1, 1)
                                       .section(QLatin1Char('u'), 0, 0).toInt());
        QCOMPARE(text.count(QStringLiteral("\t{ 0x2100u, 2u, 1u, CO_ODTYPE_STRUCT, %1u },\n").arg(line0First)), 2);
    }
    checkCompiles(db, dir.path(), calls + generator.pdoCalls(multiLine ? 1 : 0), multiLine);
}

// ---- head, user header, escaping and failures -------------------------------------------------

void tst_ObjDictGenerator::headAndUserHeader()
{
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    // Two PDO devices. overwrite_predef gives one value per line, fct_pdo has blanks around the
    // name, and the marker file no_stdlib_include.txt sits in the output folder.
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addPdoDevice(db, 0) && addLine(db, 1, 1)
            && addPdoDevice(db, 1));
    QVERIFY(db.setGeneralSetting(QStringLiteral("overwrite_predef"), QStringLiteral("0,1")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("fct_pdo"), QStringLiteral("  myPdoInd ")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("app.h")));
    QVERIFY(writeText(QDir(dir.path()).filePath(QStringLiteral("no_stdlib_include.txt")), QString()));

    ProbeGenerator generator;
    QString text = generate(db, dir.path(), generator);
    QVERIFY(!text.isEmpty());
    // With the marker file present, stdlib.h is not included.
    QVERIFY(!text.contains(QStringLiteral("stdlib.h")));
    QVERIFY(text.contains(QStringLiteral("#include <gen_define.h>\n#include <co_canopen.h>\n#include <gen_indication.h>\n"
                                         "#include <gen_user.h>\n\n"
                                         "/* these functions may be used by the application to initialize only a sub set of all lines.*/\n"
                                         "RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction);\n"
                                         "RET_T coCanOpenStackInit_line0(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions);\n"
                                         "RET_T coCanOpenStackInit_line1(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions);\n"
                                         "RET_T coCanOpenStackInit_finish(void);\n")));
    // The blanks around the fct_pdo name are trimmed.
    QVERIFY(text.contains(QStringLiteral("CO_CONST CO_EVENT_PDO_T coEventPdoInd = myPdoInd;\n")));
    // gen_user.h declares both the overall and the per-line overwrite function.
    const QString user = readText(QDir(dir.path()).filePath(QStringLiteral("gen_user.h")));
    QVERIFY(user.contains(QStringLiteral("RET_T userOverwriteCobIdSettings(void);\n"
                                         "RET_T userOverwriteCobIdSettingsLine(UNSIGNED8 canLine);\n")));

    // Nothing asks for gen_user.h any more: it goes.
    QVERIFY(db.setGeneralSetting(QStringLiteral("overwrite_predef"), QStringLiteral("0")));
    // fct_pdo is cleared as well, so nothing asks for gen_user.h any more.
    QVERIFY(db.setGeneralSetting(QStringLiteral("fct_pdo"), QString()));
    ProbeGenerator second;
    text = generate(db, dir.path(), second);
    QVERIFY(!text.contains(QStringLiteral("gen_user.h")));
    // The gen_user.h of the first run is deleted from the folder.
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("gen_user.h"))));
    // The marker file is still there, so stdlib.h stays out.
    QVERIFY(text.contains(QStringLiteral("#include <stdlib.h>")) == false);
    // The second run's output must compile as well.
    checkCompiles(db, dir.path(), QString(), true);
}

void tst_ObjDictGenerator::cobIdOverwrite_data()
{
    // Rows give the number of lines, the overwrite_predef value, fragments of the user functions
    // and the RPDO 1 COB-ID.
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("overwrite");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("rpdoCobId");

    // Single-line code: SDO server 0x1201 and TPDO 0x1800 have fixed COB-IDs and take their
    // default values, while RPDO 0x1400 is computed as the node-id plus 0x200.
    const QStringList singleLine{"* It should to be called inside the load indication function.\n*/\n"
                       "RET_T userOverwriteCobIdSettings(void)\n{\n\tRET_T ret = RET_OK;\n\tUNSIGNED32 cobId = 0ul;\n"
                       "\tUNSIGNED8 nodeId = coNmtGetNodeId();\n\n\t/* SDO server COB IDs */\n"
                       "\tret = coOdGetDefaultVal_u32(0x1201, 1, &cobId);\n\tif (ret == RET_OK) {\n"
                       "\t\tret = coOdSetCobid(0x1201, 1, cobId);\n\t}\n",
                       "\n\t/* RxPDO COB IDs */\n\tcobId = nodeId + 0x200;\n\tret = coOdSetCobid(0x1400, 1, cobId);\n\n"
                       "\n\t/* TxPDO COB IDs */\n\tret = coOdGetDefaultVal_u32(0x1800, 1, &cobId);\n",
                       "\treturn ret;\n}\n"};
    // $nodeid in lower case is accepted.
    QTest::newRow("single line") << 1 << "1" << singleLine << "$nodeid+0x200";
    // The same sum, written offset first: the node-id is added as well.
    QTest::newRow("single line, offset first") << 1 << "1" << singleLine << "0x200 + $NODEID";
    QTest::newRow("lines 0 to 2, values 0,1,2")
        << 3 << "0,1,2"
        << QStringList{"RET_T userOverwriteCobIdSettings(void)\n{\nRET_T retVal = RET_OK;\n"
                       "    retVal = userOverwriteCobIdSettingsLine(1);\n",
                       "    retVal = userOverwriteCobIdSettingsLine(2);\n",
                       "RET_T userOverwriteCobIdSettingsLine(UNSIGNED8 canLine)\n{\n\tRET_T ret = RET_OK;\n"
                       "\tUNSIGNED32 cobId = 0ul;\n\tUNSIGNED8 nodeId;\n\tif (canLine == 1) {\n\t\tnodeId = coNmtGetNodeId(1);\n"
                       "\n\t\t/* RxPDO COB IDs */\n\t\tcobId = (UNSIGNED32)nodeId + (UNSIGNED32)0x200;\n"
                       "\t\tret = coOdSetCobid(1, 0x1400, 1, cobId);\n\n",
                       "\tif (canLine == 2) {\n"}
        << "$nodeid+0x200";
}

void tst_ObjDictGenerator::cobIdOverwrite()
{
    QFETCH(int, lines);
    QFETCH(QString, overwrite);
    QFETCH(QStringList, expected);
    QFETCH(QString, rpdoCobId);

    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Each line gets a device type, SDO server 0x1200 with node-id and 0x1201 fixed, RPDO 0x1400
    // with the row's COB-ID, and TPDO 0x1800 fixed.
    for (int l = 0; l < lines; ++l) {
        QVERIFY(addLine(db, quint8(l), 1) && addVar(db, quint8(l), 0x1000, constant(Unsigned32, QStringLiteral("0x191"))));
        QVERIFY(addList(db, quint8(l), 0x1200, {QStringLiteral("$NODEID+0x600"), QStringLiteral("$NODEID+0x580")})
                && addList(db, quint8(l), 0x1201, {QStringLiteral("0x601"), QStringLiteral("0x581")})
                && addPdoCommunication(db, quint8(l), 0x1400, rpdoCobId)
                && addPdoCommunication(db, quint8(l), 0x1800, QStringLiteral("0x181")));
    }
    QVERIFY(db.setGeneralSetting(QStringLiteral("overwrite_predef"), overwrite));
    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator);
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n----\n") + text));
    QVERIFY(!text.contains(QStringLiteral("(canLine == 0)")));
    // The multi-line switch is used only with more than one line.
    checkCompiles(db, dir.path(), QString(), lines > 1);
}

void tst_ObjDictGenerator::camSdoServerFromFactory()
{
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addPdoDevice(db, 0));
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("app.h")));
    // cam11SdoServer selects CAM mode through the factory, not through camSdoServerMode of a
    // ProbeGenerator.
    GeneratorSetup setup;
    setup.cam11SdoServer = true;
    std::unique_ptr<AbstractGenerator> generator(GeneratorFactory::create(GeneratorFactory::ObjDict, setup));
    // The factory must return an ObjDictGenerator.
    QVERIFY(dynamic_cast<ObjDictGenerator *>(generator.get()));
    QVERIFY(runGenerator(*generator, db, dir.path()));
    QVERIFY(!generator->hasError());
    const QString text = readText(QDir(dir.path()).filePath(QStringLiteral("gen_objdict.c")));
    // CAM mode includes j1939_cam11_cam21.h instead of co_canopen.h and writes no static PDO
    // mapping tables, but keeps od_data_variables.
    QVERIFY(text.contains(QStringLiteral("#include <co_datatype.h>\n#include <co_odaccess.h>\n#include <j1939_cam11_cam21.h>\n")));
    QVERIFY(!text.contains(QStringLiteral("co_canopen.h")));
    QVERIFY(!text.contains(QStringLiteral("static PDO mapping tables")));
    QVERIFY(text.contains(QStringLiteral("od_data_variables")));
    checkCompiles(db, dir.path(), QString(), false);
}

void tst_ObjDictGenerator::projectTextIsEscaped()
{
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    // overwrite_predef 1 makes gen_user.h appear, so its head is checked too.
    QVERIFY(db.setGeneralSetting(QStringLiteral("overwrite_predef"), QStringLiteral("1")));
    ProbeGenerator generator;
    // A project name that would close the head comment and start code.
    const QString text = generate(db, dir.path(), generator, QStringLiteral("evil */ int x; /*\nname"));
    // The comment delimiters are split by a blank and the newline becomes a blank, so the name
    // stays inside the comment in both files.
    QVERIFY(text.contains(QStringLiteral(" * object dictionary for evil * / int x; / * name - generated by ")));
    QVERIFY(readText(QDir(dir.path()).filePath(QStringLiteral("gen_user.h")))
                .contains(QStringLiteral(" * gen_user.h for evil * / int x; / * name - generated by ")));
    checkCompiles(db, dir.path(), QString(), false);
}

void tst_ObjDictGenerator::failedWriteIsRunError()
{
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    // A folder in place of the file: the finished text cannot replace it.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gen_objdict.c")));
    ProbeGenerator generator;
    // runGenerator reports that the run happened; the write failure shows in hasError and the
    // error text.
    QVERIFY(runGenerator(generator, db, dir.path()));
    QVERIFY(generator.hasError());
    QVERIFY(!generator.getErrorText().isEmpty());
    // The folder stays in place.
    QVERIFY(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("gen_objdict.c"))).isDir());
    // No regular file is left in the folder, so no part of the output was written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The bundled example project, generated as it is: nothing beside the stack's headers.
void tst_ObjDictGenerator::exampleProjectCompiles()
{
    QTemporaryDir &dir = *tempDir;
    // The example is copied first, so opening the database never touches the bundled file.
    const QString project = QDir(dir.path()).filePath(QStringLiteral("iodevice.zvqt"));
    // QZW_TEST_SOURCE_DIR is a string macro joined with the literal at compile time.
    QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../../examples/iodevice.zvqt"), project));
    ObjectDataBase db;
    // On a failed open the message is getLastError.
    QVERIFY2(db.openDataBase(project), qPrintable(db.getLastError()));

    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator, QStringLiteral("iodevice"));
    QVERIFY(!text.isEmpty());
    // Head counts agree with the table rows of a full project.
    QCOMPARE(headCount(text, QStringLiteral("CO_OD_ASSIGN_CNT")), tableEntries(text, QStringLiteral("od_assign[")));
    QCOMPARE(headCount(text, QStringLiteral("CO_OBJ_DESC_CNT")), tableEntries(text, QStringLiteral("od_description[")));
    checkCompiles(db, dir.path(), generator.pdoCalls(0), false);
}

// ---- stack initialisation ---------------------------------------------------------------------

void tst_ObjDictGenerator::stackInit_data()
{
    QTest::addColumn<Setup>("extra");       // objects beyond the PDO device of line 0
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Row without extra objects.
    const Setup none = [](ObjectDataBase &) { return true; };
    // Plain device: one start function taking pLoadFunction, one SDO server, the NMT slave and the
    // PDO calls. A non-NULL pLoadFunction returns RET_INVALID_PARAMETER. There is no common init,
    // error control, LSS, UDS or FD mode.
    QTest::newRow("plain device")
        << none << Settings{}
        << QStringList{"\nRET_T coCanOpenStackInit(\n         CO_EVENT_STORE_T pLoadFunction\n    )\n{\n    RET_T retVal;\n\n"
                       "    CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n       { CO_OBJECT_COUNTS },\n",
                       "       { CO_NODE_IDS }, \n       { CO_NODE_ID_FUNCTIONS } \n    };\n\n",
                       "    /* initialize sdo server(s) */\n    retVal = coSdoServerInit(1u);\n    if (retVal != RET_OK) {\n"
                       "        return(retVal);\n    }\n    CO_HANDLE_WATCHDOG\n",
                       "    if (pLoadFunction != NULL) {\n        return(RET_INVALID_PARAMETER);\n    }\n",
                       "    /* initialize NMT slave */ \n    retVal = coNmtInit(0u);\n",
                       "    /* initialize TPDO 1 */\n", "    /* initialize RPDO 3 */\n"}
        << QStringList{"commonInitVars", "coErrorCtrlInit", "coLss", "udsStackInit", "pModes"};
    // nmtmaster 2 leaves the role to run time. coCanOpenStackInitPara chooses LSS master or slave
    // and the NMT role from pCoOptions->master.
    QTest::newRow("NMT role at run time")
        << none << Settings{{"nmtmaster", "2"}, {"lss_supported", "1"}}
        << QStringList{"RET_T coCanOpenStackInitPara(\n         CO_EVENT_STORE_T pLoadFunction,\n"
                       "         CO_INIT_OPTION_T *pCoOptions\n    )\n",
                       "    if (pCoOptions->master == 1) {\n        /* initialize LSS Master */\n"
                       "        retVal = coLssMasterInit();\n        if (retVal != RET_OK) {\n",
                       "    } else {\n        /* initialize LSS Slave */\n        retVal = coLssInit();\n",
                       "        retVal = coNmtInit(0u);\n        if (retVal != RET_OK) {\n            return(retVal);\n"
                       "        }\n        CO_HANDLE_WATCHDOG\n    }\n    return(RET_OK);\n}\n"}
        << QStringList{"pModes"};
    // nmtmaster 1 with LSS: LSS master and NMT master, and no LSS slave.
    QTest::newRow("LSS and NMT master")
        << none << Settings{{"nmtmaster", "1"}, {"lss_supported", "1"}}
        << QStringList{"\n    /* initialize LSS Master */\n    retVal = coLssMasterInit();\n",
                       "    /* initialize NMT master */ \n    retVal = coNmtInit(1u);\n"}
        << QStringList{"coLssInit"};
    // nmtmaster 3 with LSS: LSS slave with NMT master, and no LSS master.
    QTest::newRow("LSS slave, NMT master")
        << none << Settings{{"nmtmaster", "3"}, {"lss_supported", "1"}}
        << QStringList{"    /* initialize LSS Slave */\n    retVal =  coLssInit();\n",
                       "    /* initialize NMT master */ \n    retVal = coNmtInit(1u);\n"}
        << QStringList{"coLssMasterInit"};
    // Guard time 0x100C with four heartbeat consumer entries gives coErrorCtrlInit(0, 4u).
    QTest::newRow("node guarding and heartbeat consumers")
        << Setup([](ObjectDataBase &db) {
               return addVar(db, 0, 0x100C, constant(Unsigned16, QStringLiteral("100")))
                      && addList(db, 0, 0x1016, {"0", "0", "0", "0"});
           })
        << Settings{} << QStringList{"    /* initialize error control (Node Guarding) */\n    retVal = coErrorCtrlInit(0, 4u);\n"}
        << QStringList();
    // Objects for heartbeat, time, sync, emergency producer and consumer, SDO servers and clients,
    // SRDO and GFC, plus LED and ID negotiation settings. The row expects, for instance,
    // coEmcyConsumerInit(2u) for the two-entry 0x1028. It expects no isoTpInit, even with
    // isotp_connection_cnt set.
    QTest::newRow("services of the object dictionary")
        << Setup([](ObjectDataBase &db) {
               return addVar(db, 0, 0x1017, constant(Unsigned16, QStringLiteral("500")))
                      && addVar(db, 0, 0x1012, constant(Unsigned32, QStringLiteral("0x40000100")))
                      && addVar(db, 0, 0x1005, constant(Unsigned32, QStringLiteral("0x80")))
                      && addVar(db, 0, 0x1014, constant(Unsigned32, QStringLiteral("0x81")))
                      && addList(db, 0, 0x1028, {"0x81", "0x82"}, Unsigned32, ObjectArray)
                      && addList(db, 0, 0x1202, {"0x601", "0x581"}) && addList(db, 0, 0x1281, {"0x602", "0x582"})
                      && addList(db, 0, 0x1301, {"1", "0x101"}) && addVar(db, 0, 0x1300, constant(Unsigned8, "1"))
                      && addList(db, 0, 0x1F81, {"0", "0"}, Unsigned32, ObjectArray);
           })
        << Settings{{"event_led", "1"}, {"isotp_connection_cnt", "0x100"}, {"idnego_supported", "1"}}
        << QStringList{"    retVal = coErrorCtrlInit(od_const_u16[",
                       "    /* initialize Time service */\n    retVal = coTimeInit(CO_TRUE, CO_FALSE);\n",
                       "    /* initialize sync */\n    retVal = coSyncInit(od_const_u32[",
                       "    /* initialize emergency */\n    retVal = coEmcyProducerInit();\n",
                       "    retVal = coEmcyConsumerInit(2u);\n", "    retVal = coSdoServerInit(3u);\n",
                       "    retVal = coSdoClientInit(2u);\n", "    retVal = coSrdoInit(1u);\n",
                       "    retVal = coGfcInit(CO_TRUE, CO_TRUE);\n", "    retVal = coGuardingInit();\n",
                       "    /* initialization of LED module */\n    coLedInit();\n\n", "    coIdNegoInit();\n"}
        << QStringList{"/* initialize sdo clients(s) */", "isoTpInit"};
    // CAN FD without the new init structure: pModes is a parameter, and fdMode is part of
    // serviceInitVars, copied from pModes[0] when pModes is given. The USDO server and clients
    // depend on it.
    QTest::newRow("CAN FD without the new init structure")
        << none << Settings{{"canfd_supported", "1"}, {"usdo_client_cnt", "1"}}
        << QStringList{"RET_T coCanOpenStackInit(\n         CO_EVENT_STORE_T pLoadFunction,\n         BOOL_T *pModes\n    )\n",
                       "       { CO_NODE_ID_FUNCTIONS }, \n       { CO_TRUE }\n    };\n",
                       "    if (pModes != NULL) {\n        serviceInitVars.fdMode[0] = pModes[0];\n    }\n",
                       "    if (serviceInitVars.fdMode[0] == CO_TRUE) {\n       retVal = coUsdoServerInit();\n",
                       "    /* initialize (u)sdo clients(s) */\n    if (serviceInitVars.fdMode[0] == CO_TRUE) {\n"}
        << QStringList{"commonInitVars"};
    // With new_init_structure the FD mode moves to commonInitVars and commonStackInit runs. There
    // is no USDO client without usdo_client_cnt.
    QTest::newRow("CAN FD, new init structure, NMT role at run time")
        << none << Settings{{"canfd_supported", "1"}, {"new_init_structure", "1"}, {"nmtmaster", "2"}}
        << QStringList{"         CO_INIT_OPTION_T *pCoOptions\n         , BOOL_T *pModes\n    )\n",
                       "    CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n       5u,\n",
                       "       { CO_NODE_ID_FUNCTIONS } \n    };\n",
                       "        commonInitVars.fdMode[0] = pModes[0];\n",
                       "    /* common initialization */\n    retVal = commonStackInit(&commonInitVars);\n",
                       "    if (commonInitVars.fdMode[0] == CO_TRUE) {\n"}
        << QStringList{"serviceInitVars.fdMode", "coUsdoClientInit"};
    QTest::newRow("UDS server and client")
        << Setup([](ObjectDataBase &db) {
               clearUdsServices(db, 0);
               return addUdsService(db, 0, 0x10, "1,3", "1") && addUdsService(db, 0, 0x11)
                      && addUdsService(db, 0, 0x31, "1", "2");
           })
        << Settings{{"udsserver_supported", "1"}, {"udsclient_supported", "1"}, {"udsserver_version", "4"},
                    {"uds_client_cnt", "2"}, {"uds_server_active", "1"}, {"new_init_structure", "1"}}
        << QStringList{"\tstatic UDS_REQ_SESSION_TYPE_TABLE_T\tsessionTbl_0[] = {\n",
                       "\tconst UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n",
                       "\t/* UDS common initialization */ \n\tretVal = udsStackInit_common(&udsServiceInitVars);\n",
                       "\tretVal = udsStackInit_line(&udsLine0);\n"}
        << QStringList();
    // UDS client only, version 1: a line structure but no session table.
    QTest::newRow("UDS client, version 1, new init structure")
        << none
        << Settings{{"udsclient_supported", "1"}, {"isotp_supported", "1"}, {"new_init_structure", "1"},
                    {"udsserver_version", "1"}}
        << QStringList{"\tconst UDS_CONFIG_INIT_VAL_T\tudsLine0 = {\n", "udsStackInit_line(&udsLine0);\n"}
        << QStringList{"sessionTbl_0"};
}

void tst_ObjDictGenerator::stackInit()
{
    QFETCH(Setup, extra);
    QFETCH(Settings, settings);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    // The row's extra objects are added on top of the PDO device.
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addPdoDevice(db, 0) && extra(db));
    QVERIFY(setGeneralSettings(db, settings));
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("app.h")));

    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator);
    QVERIFY(!text.isEmpty());
    // Only the text from the first start function onward is searched, so fragments elsewhere in
    // the file do not count.
    const QString function = text.mid(text.indexOf(QStringLiteral("\nRET_T coCanOpenStackInit")));
    for (const QString &part : present)
        QVERIFY2(function.contains(part), qPrintable(part + QStringLiteral("\n---\n") + function));
    for (const QString &part : absent)
        QVERIFY2(!function.contains(part), qPrintable(part + QStringLiteral("\n---\n") + function));

    QStringList flags;
    // The new init structure needs the matching switch of the stackstub headers.
    if (settings.value(QStringLiteral("new_init_structure")) == QLatin1String("1"))
        flags << QStringLiteral("-DSTACKSTUB_NEW_INIT_STRUCTURE");
    checkCompiles(db, dir.path(), QString(), false, flags);
}

void tst_ObjDictGenerator::camOdInit_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("function");

    // One J1939 node: j1939OdInit takes no parameter and covers the whole tables.
    QTest::newRow("one J1939 node")
        << 1
        << QStringLiteral("\nRET_T\tj1939OdInit(void)\n{\n\tcoOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], "
                          "CO_OBJ_DESC_CNT, NULL, &od_data_variables);\n\n\treturn(RET_OK);\n}\n");
    // Line 0 holds a virtual object, which has no od_assign entry: line 1 starts after 2.
    QTest::newRow("two J1939 nodes")
        << 2
        << QStringLiteral("\nRET_T\tj1939OdInit(\n\tUNSIGNED8 canLine\n)\n{\n\tswitch (canLine) {\n"
                          "\t\tcase 0:\n\t\t/* initialize object dictionary variables and pointers */\n"
                          "\t\tcoOdInitOdPtr(canLine, &od_assign[0], 2, od_description, 4, NULL, &od_data_variables);\n\n\t\tbreak;\n"
                          "\t\tcase 1:\n\t\t/* initialize object dictionary variables and pointers */\n"
                          "\t\tcoOdInitOdPtr(canLine, &od_assign[2], 2, od_description, 3, NULL, &od_data_variables);\n\n\t\tbreak;\n"
                          "\tdefault:\n\tbreak;\n\t}\n\treturn(RET_OK);\n}\n");
}

void tst_ObjDictGenerator::camOdInit()
{
    QFETCH(int, lines);
    QFETCH(QString, function);

    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Each node gets a J1939 line, 0x1000 and a one-entry array 0x2000.
    for (int l = 0; l < lines; ++l) {
        QVERIFY(addJ1939Line(db, quint8(l), {0xFEF1}));
        QVERIFY(addVar(db, quint8(l), 0x1000, constant(Unsigned32, QStringLiteral("0"))));
        QVERIFY(addList(db, quint8(l), 0x2000, {QStringLiteral("1")}, Unsigned8, ObjectArray));
    }
    if (lines > 1)
        QVERIFY(addVar(db, 0, 0x2100, var(Unsigned16, QStringLiteral("rw"), QStringLiteral("0"), 3)));

    ProbeGenerator generator;
    // CAM mode writes j1939OdInit instead of coCanOpenStackInit.
    generator.camSdoServerMode = true;
    const QString text = generate(db, dir.path(), generator);
    QVERIFY(!text.isEmpty());
    // j1939OdInit must close the file.
    QVERIFY2(text.endsWith(function), qPrintable(text.right(function.size() + 200)));
    QVERIFY(!text.contains(QStringLiteral("coCanOpenStackInit")));
    checkCompiles(db, dir.path(), QString(), lines > 1);
}

// ---- multi-line start functions ---------------------------------------------------------------

void tst_ObjDictGenerator::multiLineInit_data()
{
    QTest::addColumn<Setup>("project");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Adds count read-write u8 variables at first, first + 1 and so on, and stops at the first
    // failure.
    const auto fill = [](ObjectDataBase &db, quint8 line, int count, quint16 first = 0x2100) {
        for (int i = 0; i < count; ++i) {
            if (!addVar(db, line, quint16(first + i), var(Unsigned8, QStringLiteral("rw"), QStringLiteral("0"), 0)))
                return false;
        }
        return true;
    };
    const Setup twoDevices = [](ObjectDataBase &db) {
        return db.createNewDataBase() && addLine(db, 0, 1) && addPdoDevice(db, 0) && addLine(db, 1, 1)
               && addPdoDevice(db, 1);
    };

    // Line 1 holds a single object: od_assign has its entry, so line 2 starts after 40.
    QTest::newRow("od_assign offsets")
        << Setup([fill](ObjectDataBase &db) {
               return db.createNewDataBase() && addLine(db, 0, 1) && addPdoDevice(db, 0) && fill(db, 0, 22)
                      && addLine(db, 1, 1) && fill(db, 1, 1) && addLine(db, 2, 1) && fill(db, 2, 4)
                      && addObject(db, 2, 0x2200, ObjectRecord,
                                   {{0, var(Unsigned8, QStringLiteral("ro"), QStringLiteral("2"), 3)},
                                    {1, var(Unsigned8, QStringLiteral("ro"), QStringLiteral("0"), 3)},
                                    {2, var(Unsigned8, QStringLiteral("ro"), QStringLiteral("0"), 3)}});
           })
        << Settings{}
        << QStringList{"/* Initialize line << 2 */\n",
                       "    coOdInitOdPtr(canLine, &od_assign[0], 39, od_description, ",
                       "    coOdInitOdPtr(canLine, &od_assign[40], 4, od_description, 7, NULL, &od_data_variables);\n",
                       "   \tcase 0:\n", "   \tcase 2:\n",
                       "    /*\n     * Currently this function is only required to initialize PDO Routing.\n"
                       "     * Without it the function is empty, but may be used later for additional\n"
                       "     * purposes.\n     */\n    return(RET_OK);\n}\n"}
        << QStringList{"coCanOpenStackInit_line1", "coPdoNetworkRouting"};
    QTest::newRow("LSS with NMT role 3")
        << twoDevices << Settings{{"nmtmaster", "1,3"}, {"lss_supported", "1"}}
        << QStringList{"    /* initialize LSS Master */\n#ifdef CO_LSS_MASTER_SUPPORTED\n"
                       "    retVal = coLssMasterInit(canLine);\n#endif /* CO_LSS_MASTER_SUPPORTED */\n",
                       "    /* initialize NMT master */ \n    retVal = coNmtInit(canLine, 1u);\n",
                       // line 1: the check block alone, then the NMT slave
                       "\n\n    if (retVal != RET_OK) {\n        return(retVal);\n    }\n    CO_HANDLE_WATCHDOG\n"
                       "    /* initialize NMT slave */ \n    retVal = coNmtInit(canLine, 0u);\n"}
        << QStringList{"coLssInit(", "coCanOpenStackInitPara"};
    QTest::newRow("NMT role at run time")
        << twoDevices << Settings{{"nmtmaster", "0,2"}, {"lss_supported", "1"}}
        << QStringList{"RET_T coCanOpenStackInitPara(\n         CO_EVENT_STORE_T pLoadFunction,\n"
                       "         CO_INIT_OPTION_T *pCoOptions\n    )\n",
                       "        pCoInitOpt = &pCoOptions[0];\n        retVal = coCanOpenStackInit_line0(0, pCoInitOpt);\n",
                       "        pCoInitOpt = &pCoOptions[1];\n        retVal = coCanOpenStackInit_line1(1, pCoInitOpt);\n",
                       "    /* initialize LSS Slave */\n    retVal =  coLssInit(canLine);\n",
                       "/* Initialize line << 1 */\nRET_T coCanOpenStackInit_line1(\n                  UNSIGNED8 canLine,\n"
                       "                  CO_INIT_OPTION_T *pCoOptions\n       )\n{\n    RET_T retVal;\n"
                       "    /* initialize object dictionary",
                       "    /* Check dynamic options for master flag */\n    if (pCoOptions->master == 1) {\n"}
        << QStringList{"RET_T coCanOpenStackInit(\n"};
    QTest::newRow("CAN FD and PDO routing")
        << Setup([twoDevices](ObjectDataBase &db) {
               return twoDevices(db) && addMapping(db, 1, 0x1603, QStringLiteral("rw"), {QStringLiteral("0x20000008")})
                      && addList(db, 0, 0x1F2C, {QStringLiteral("0x01")});
           })
        << Settings{{"canfd_supported", "1"}, {"usdo_client_cnt", "1"}, {"new_init_structure", "1"}}
        << QStringList{"RET_T coCanOpenStackInit(\n         CO_EVENT_STORE_T pLoadFunction\n         , BOOL_T *pModes\n",
                       "    retVal = coCanOpenStackInit_common(pLoadFunction, pModes);\n",
                       "        retVal = coCanOpenStackInit_line1(1, pCoInitOpt, pModes);\n",
                       "    CO_LINE_TYPE    CO_LINE;\n",
                       "    for (CO_LINE = 0; CO_LINE < CO_MULTI_LINE_CNT; CO_LINE ++)\n    {\n"
                       "        commonInitVars.fdMode[CO_LINE] = CO_TRUE;\n",
                       "   \t\tretVal = coCanOpenStackInit_line0(canLine, pCoOptions, pModes);\n",
                       "                  CO_INIT_OPTION_T *pCoOptions\n                  , BOOL_T *pModes\n       )\n",
                       "        if (pModes[canLine] == CO_TRUE) {\n            retVal = coUsdoServerInit(canLine);\n",
                       "    /* initialize PDO routing */ \n    retVal = coPdoNetworkRouting();\n"}
        << QStringList{};
    // generateML alone: the run lists line 0, which has a single object; its function exists.
    QTest::newRow("generateML, one object")
        << Setup([](ObjectDataBase &db) {
               // generateML with one line of one object: the per-line function is written anyway.
               return db.createNewDataBase() && addLine(db, 0, 1) && db.setMiscSetting(QStringLiteral("generateML"), QStringLiteral("true"))
                      && addVar(db, 0, 0x1000, constant(Unsigned32, QStringLiteral("0x191")));
           })
        << Settings{}
        << QStringList{"        retVal = coCanOpenStackInit_line0(0, pCoInitOpt);\n",
                       "RET_T coCanOpenStackInit_line0(\n",
                       "    coOdInitOdPtr(canLine, &od_assign[0], 1, od_description, 1, NULL, &od_data_variables);\n"}
        << QStringList{};
}

void tst_ObjDictGenerator::multiLineInit()
{
    QFETCH(Setup, project);
    QFETCH(Settings, settings);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(project(db));
    QVERIFY(setGeneralSettings(db, settings));
    // app.h is named as the application header for every row.
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("app.h")));

    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator);
    QVERIFY(!text.isEmpty());
    const QString functions = text.mid(text.indexOf(QStringLiteral("\nRET_T coCanOpenStackInit")));
    for (const QString &part : present)
        QVERIFY2(functions.contains(part), qPrintable(part + QStringLiteral("\n---\n") + functions));
    for (const QString &part : absent)
        QVERIFY2(!functions.contains(part), qPrintable(part + QStringLiteral("\n---\n") + functions));

    QStringList flags;
    if (settings.value(QStringLiteral("new_init_structure")) == QLatin1String("1"))
        flags << QStringLiteral("-DSTACKSTUB_NEW_INIT_STRUCTURE");
    // Every row here compiles with the multi-line switch.
    checkCompiles(db, dir.path(), QString(), true, flags);
}

// ---- string defaults -----------------------------------------------------------------------------

void tst_ObjDictGenerator::stringDefaults_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("strings");
    QTest::addColumn<bool>("cam");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Start of the function that copies string defaults into application variables.
    const QString function = QStringLiteral("\n\nRET_T userOverwriteStringDefaultvalues(void)\n{\n");
    // Setting 0 gives no string table, even with strings present.
    QTest::newRow("off") << "0" << true << false << QStringList{} << QStringList{"stringDefaultValues"};
    // Setting 1 without strings gives a function that only returns RET_OK, and no table.
    QTest::newRow("on, no strings") << "1" << false << false
                                    << QStringList{function + "\n    return(RET_OK);\n}\n"}
                                    << QStringList{"static CO_CONST char stringDefaultValues[]"};
    // Each default is padded with zeros to its size: Hello (size 8) gets three 0x00, the hex
    // 0a0B0c (size 4) gets one, and ABCDEFGHIJKLM (size 13) gets none. The memcpy offsets 0, 8 and
    // 12 are the sums of the sizes before them. A final 0x00 closes the array.
    QTest::newRow("on")
        << "1" << true << false
        << QStringList{"\n/* definition of string default values for variables */\n"
                       "static CO_CONST char stringDefaultValues[] = {\n"
                       "/* Hello */ \n0x48, 0x65, 0x6c, 0x6c, 0x6f, 0x00, 0x00, 0x00, \n"
                       "/* 0a0B0c */ \n0x0a, 0x0b, 0x0c, 0x00, \n"
                       "/* ABCDEFGHIJKLM */ \n0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x4b, 0x4c, 0x4d, \n\n"
                       "0x00}; \n\n",
                       function + "    /* 0: 2100 - 1 */\n    memcpy(appText, &stringDefaultValues[0], 8);\n"
                                  "    /* 0: 2100 - 2 */\n    memcpy(appBytes, &stringDefaultValues[8], 4);\n"
                                  "    /* 0: 2101 - 0 */\n    memcpy(appLong, &stringDefaultValues[12], 13);\n"
                                  "\n    return(RET_OK);\n}\n"}
        << QStringList{};
    // CAM mode writes the table but no copy function.
    QTest::newRow("CAM SDO server") << "1" << true << true
                                    << QStringList{"static CO_CONST char stringDefaultValues[] = {\n"}
                                    << QStringList{"userOverwriteStringDefaultvalues"};
}

void tst_ObjDictGenerator::stringDefaults()
{
    QFETCH(QString, setting);
    QFETCH(bool, strings);
    QFETCH(bool, cam);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    QVERIFY(db.setGeneralSetting(QStringLiteral("generate_string_defaults"), setting));
    // Two application headers, separated by a blank.
    QVERIFY(db.setGeneralSetting(QStringLiteral("applicationheader"), QStringLiteral("app.h strings.h")));
    if (strings) {
        // A read-write application variable (implementation 2) with a declared size.
        auto appString = [](quint16 type, const QString &value, int size, const QString &name) {
            Sub record = var(type, QStringLiteral("rw"), value, 2, name);
            record.size = size;
            return record;
        };
        QVERIFY(addObject(db, 0, 0x2100, ObjectRecord,
                          {{0, constant(Unsigned8, QStringLiteral("2"))},
                           {1, appString(9, QStringLiteral("Hello"), 8, QStringLiteral("appText"))},
                           {2, appString(10, QStringLiteral("|x0a0B0c"), 4, QStringLiteral("appBytes"))}}));
        QVERIFY(addVar(db, 0, 0x2101, appString(9, QStringLiteral("ABCDEFGHIJKLM"), 13, QStringLiteral("appLong"))));
    }
    // strings.h declares the three variables with the sizes used above.
    QVERIFY(writeText(QDir(dir.path()).filePath(QStringLiteral("strings.h")),
                      QStringLiteral("extern char appText[8];\nextern OCTET_STRING appBytes[4];\nextern char appLong[13];\n")));

    ProbeGenerator generator;
    generator.camSdoServerMode = cam;
    const QString text = generate(db, dir.path(), generator);
    QVERIFY(!text.isEmpty());
    for (const QString &part : present)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n---\n") + text));
    for (const QString &part : absent)
        QVERIFY2(!text.contains(part), qPrintable(part));
    // CAM output is not compiled here.
    if (!cam)
        checkCompiles(db, dir.path(), QString(), false);
}

// ---- C++ copy --------------------------------------------------------------------------------------

// The C++ copy of a multi-line project with its user functions compiles as C++ against the stack
// stand-in, and the converted gen_user.h gives its prototypes C linkage.
void tst_ObjDictGenerator::cppCopyCompiles()
{
    // Both compilers are needed: gcc for the C check and g++ for the copy.
    const QString gxx = QStandardPaths::findExecutable(QStringLiteral("g++"));
    if (gxx.isEmpty() || gccPath().isEmpty())
        QSKIP("gcc or g++ is not installed");
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addPdoDevice(db, 0) && addLine(db, 1, 1)
            && addPdoDevice(db, 1));
    // Both user functions are switched on, so gen_user.h and the string defaults appear.
    QVERIFY(setGeneralSettings(db, {{"overwrite_predef", "1"}, {"generate_string_defaults", "1"},
                                    {"applicationheader", "app.h"}}));
    ProbeGenerator generator;
    QVERIFY(!generate(db, dir.path(), generator).isEmpty());
    checkCompiles(db, dir.path(), QString(), true);
    // The C++ copy is only checked when the C file compiled.
    if (QTest::currentTestFailed())
        return;

    QString error;
    // generateCppOutput converts the files that this run wrote.
    QVERIFY2(generateCppOutput(dir.path(), generator.getWrittenFiles(), &error), qPrintable(error));
    const QString hpp = readText(QDir(dir.path()).filePath(QStringLiteral("gen_user.hpp")));
    // The prototype in gen_user.hpp has C linkage.
    QVERIFY(hpp.contains(QStringLiteral("extern \"C\" RET_T userOverwriteCobIdSettingsLine(UNSIGNED8 canLine);\n")));
    QVERIFY(writeText(QDir(dir.path()).filePath(QStringLiteral("app.cpp")),
                      QStringLiteral("#include <gen_user.hpp>\n")));
    // Each file is syntax-checked with warnings as errors, against the stackstub headers and the
    // output folder. A compile that takes longer than 60 seconds fails the row.
    for (const char *file : {"gen_objdict.cpp", "app.cpp"}) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(gxx, {QStringLiteral("-fsyntax-only"), QStringLiteral("-Wall"), QStringLiteral("-Werror"),
                            QStringLiteral("-Wextra"), QStringLiteral("-DSTACKSTUB_MULTI_LINE"),
                            QStringLiteral("-I") + QStringLiteral(QZW_TEST_SOURCE_DIR "/../stackstub"),
                            QStringLiteral("-I") + dir.path(), QLatin1String(file)});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(QLatin1String(file) + QLatin1Char('\n') + QString::fromLocal8Bit(process.readAllStandardError())));
    }
}

// Devices described by real EDS files: the whole gen_objdict.c, stack initialisation included.
void tst_ObjDictGenerator::corpusDevicesCompile_data()
{
    QTest::addColumn<QString>("path");
    // Only .eds files directly in the eds folder, without subfolders.
    QDirIterator it(qzwCorpusPath("/eds"), {QStringLiteral("*.eds")}, QDir::Files);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // Sorted so that row names and order do not depend on the file system.
    files.sort();
    for (const QString &file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
    // A row that skips when the corpus is empty.
    if (files.isEmpty())
        QTest::newRow("no corpus") << QString();
}

void tst_ObjDictGenerator::corpusDevicesCompile()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no EDS files in the corpus");
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1));
    EDSImporter importer;
    importer.setLine(0);
    importer.setDataBase(&db);
    importer.setFile(path);
    QVERIFY(importer.start());
    importer.wait();
    // Files the importer refuses are skipped, not failed.
    if (!importer.lastImportSucceeded())
        QSKIP("the importer refuses this file");

    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator);
    // A type the stack has no storage for (INTEGER64, say) is refused with its name, never
    // described under a made-up data-type class.
    if (text.isEmpty()) {
        // An empty text is accepted only when the error names a type without storage.
        QVERIFY2(generator.hasError()
                     && generator.getErrorText().contains(QStringLiteral("which the stack cannot store")),
                 qPrintable(generator.getErrorText()));
        return;
    }
    QVERIFY(text.contains(QStringLiteral("RET_T coCanOpenStackInit(")));
    // No data-type class written without its type name.
    QVERIFY(!text.contains(QStringLiteral("CO_DTYPE__")));
    checkCompiles(db, dir.path(), QString(), false);
}

// The main road of a user: a device description of another tool is imported as the console
// program imports it, passes the model check and gives a gen_objdict.c and gen_define.h that
// compile. A file with faults of its own lists the check's errors and why they are right.
void tst_ObjDictGenerator::deviceDescriptionRoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expectedErrors");
    const QString folder = qzwCorpusPath("/eds");
    // Builds the model checker's error text from the message alone.
    const auto e = [](const char *text) { return QStringLiteral("<strong>Error: </strong>") + QLatin1String(text); };
    // The faults of the files themselves, all rightly refused:
    // - the DCFs are partial test devices: no heartbeat or guard time object, empty identity
    //   entries (0x1018), no device type or error register (datatypes.eds);
    // - PDO mapping objects whose entries mix access types, and dynamic mappings in files that
    //   give no Granularity;
    // - writable VISIBLE_STRING and OCTET_STRING objects: the stack keeps a string it may
    //   change only in an application variable, which the file cannot name;
    // - types the stack has no storage for (UNICODE_STRING, TIME_DIFFERENCE, REAL64, INTEGER40
    //   to 64, UNSIGNED56, the manufacturer-specific type 0x40);
    // - co-sdev.dcf gives REAL32 and REAL64 values as hexadecimal bit patterns, which are no numbers;
    // - sample.eds uses 0x1003 without 0x1014, declares the array 0x3003 without entries and
    //   maps objects 0x6040 and 0x6060 into its RPDOs that it does not describe.
    const QMap<QString, QStringList> faults{
        {QStringLiteral("datatypes.eds"),
         {e("Object 0x1000 (Device Type) does not exist, but it is mandatory according to CANopen specification."),
          e("Object 0x1001 (Error Register) does not exist, but it is mandatory according to CANopen specification."),
          e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory."),
          e("Object 0x2009-0x00: The implementation type 'Managed Variable' is not possible for visible strings. Use 'Managed Const' or 'Variable' instead."),
          e("Object 0x200a-0x00: The implementation type 'Managed Variable' is not possible for octet strings."),
          e("Object 0x200b-0x00: The data type UNICODE_STRING is not supported by the stack."),
          e("Object 0x2011-0x00: The data type REAL64 is not supported by the stack."),
          e("Object 0x2012-0x00: The data type INTEGER40 is not supported by the stack."),
          e("Object 0x2013-0x00: The data type INTEGER48 is not supported by the stack."),
          e("Object 0x2014-0x00: The data type INTEGER56 is not supported by the stack."),
          e("Object 0x2015-0x00: The data type INTEGER64 is not supported by the stack."),
          e("Object 0x201a-0x00: The data type UNSIGNED56 is not supported by the stack.")}},
        {QStringLiteral("dcf/co-emcy.dcf"),
         {e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory."),
          e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty.")}},
        {QStringLiteral("dcf/co-gw_txt-master.dcf"),
         {e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty."),
          e("Dynamic mapping cannot be used with a granularity of 0. Correct device description settings or PDO mapping.")}},
        {QStringLiteral("dcf/co-gw_txt-slave.dcf"),
         {e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty."),
          e("Object 0x2009-0x00: The implementation type 'Managed Variable' is not possible for visible strings. Use 'Managed Const' or 'Variable' instead."),
          e("Object 0x200a-0x00: The implementation type 'Managed Variable' is not possible for octet strings."),
          e("Object 0x200b-0x00: The data type UNICODE_STRING is not supported by the stack."),
          e("Object 0x200d-0x00: The data type TIME_DIFFERENCE is not supported by the stack."),
          e("Object 0x2011-0x00: The data type REAL64 is not supported by the stack."),
          e("Object 0x2012-0x00: The data type INTEGER40 is not supported by the stack."),
          e("Object 0x2013-0x00: The data type INTEGER48 is not supported by the stack."),
          e("Object 0x2014-0x00: The data type INTEGER56 is not supported by the stack."),
          e("Object 0x2015-0x00: The data type INTEGER64 is not supported by the stack."),
          e("Object 0x201a-0x00: The data type UNSIGNED56 is not supported by the stack."),
          e("Dynamic mapping cannot be used with a granularity of 0. Correct device description settings or PDO mapping.")}},
        {QStringLiteral("dcf/co-pdo-receive.dcf"),
         {e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory."),
          e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty."),
          e("Dynamic mapping cannot be used with a granularity of 0. Correct device description settings or PDO mapping.")}},
        {QStringLiteral("dcf/co-pdo-transmit.dcf"),
         {e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory."),
          e("Object 0x1018-0x01: The value of subindex 1 (vendor-ID) is empty."),
          e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty."),
          e("Dynamic mapping cannot be used with a granularity of 0. Correct device description settings or PDO mapping.")}},
        {QStringLiteral("dcf/co-sdev.dcf"),
         {e("Value conversion failed with Object 0x2008-0x0. The value \"0x40490FDB\" is no number of the data type REAL32."),
          e("Object 0x2008-0x0: current value: The value \"0x40490FDB\" is no number of the data type REAL32."),
          e("Value conversion failed with Object 0x2011-0x0. The value \"0x400921FB54442D18\" is no number of the data type REAL64."),
          e("Object 0x2011-0x0: current value: The value \"0x400921FB54442D18\" is no number of the data type REAL64."),
          e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory."),
          e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty."),
          e("Object 0x2009-0x00: The implementation type 'Managed Variable' is not possible for visible strings. Use 'Managed Const' or 'Variable' instead."),
          e("Object 0x200a-0x00: The implementation type 'Managed Variable' is not possible for octet strings."),
          e("Object 0x200b-0x00: The data type UNICODE_STRING is not supported by the stack."),
          e("Object 0x200d-0x00: The data type TIME_DIFFERENCE is not supported by the stack."),
          e("Object 0x2011-0x00: The data type REAL64 is not supported by the stack."),
          e("Object 0x2012-0x00: The data type INTEGER40 is not supported by the stack."),
          e("Object 0x2013-0x00: The data type INTEGER48 is not supported by the stack."),
          e("Object 0x2014-0x00: The data type INTEGER56 is not supported by the stack."),
          e("Object 0x2015-0x00: The data type INTEGER64 is not supported by the stack."),
          e("Object 0x201a-0x00: The data type UNSIGNED56 is not supported by the stack.")}},
        {QStringLiteral("dcf/co-sdo-client.dcf"),
         {e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory."),
          e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty.")}},
        {QStringLiteral("dcf/co-sdo-server.dcf"),
         {e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory."),
          e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty."),
          e("Object 0x2000-0x00: The implementation type 'Managed Variable' is not possible for visible strings. Use 'Managed Const' or 'Variable' instead.")}},
        {QStringLiteral("dcf/co-sync.dcf"),
         {e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory."),
          e("Object 0x1018-0x01: The value of subindex 1 (vendor-ID) is empty."),
          e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty.")}},
        {QStringLiteral("dcf/co-time.dcf"),
         {e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory."),
          e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty.")}},
        {QStringLiteral("dcf/coapp-fiber-master.dcf"),
         {e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty."),
          e("Dynamic mapping cannot be used with a granularity of 0. Correct device description settings or PDO mapping.")}},
        {QStringLiteral("dcf/coapp-fiber-slave.dcf"),
         {e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty."),
          e("Object 0x2000-0x00: The implementation type 'Managed Variable' is not possible for visible strings. Use 'Managed Const' or 'Variable' instead."),
          e("Dynamic mapping cannot be used with a granularity of 0. Correct device description settings or PDO mapping.")}},
        {QStringLiteral("dcf/coapp-lss-master.dcf"),
         {e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory."),
          e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty.")}},
        {QStringLiteral("dcf/coapp-lss-slave.dcf"),
         {e("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory.")}},
        {QStringLiteral("sample.eds"),
         // The vendor-ID is given as ParameterValue only, which is its default.
         {e("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
          e("Object 0x1003: This object can only be used, if object 0x1014 exists as well."),
          e("Object 0x2000-0x00: The implementation type 'Managed Variable' is not possible for visible strings. Use 'Managed Const' or 'Variable' instead."),
          e("Object 0x2020-0x00: The data type 0x0040 is not supported by the stack."),
          e("Object 0x3003: This array does not contain any sub-indices"),
          e("Object 0x3040-0x00: The data type INTEGER64 is not supported by the stack."),
          e("Object 0x1600: The mapped object 0x6040:00 does not exist."),
          e("Object 0x1600: The access right of the mapped object 0x6040:00 does not fit for an RPDO."),
          e("Object 0x1601: The mapped object 0x6040:00 does not exist."),
          e("Object 0x1601: The access right of the mapped object 0x6040:00 does not fit for an RPDO."),
          e("Object 0x1601: The mapped object 0x6060:00 does not exist."),
          e("Object 0x1601: The access right of the mapped object 0x6060:00 does not fit for an RPDO."),
          e("Object 0x1602: The mapped object 0x6040:00 does not exist."),
          e("Object 0x1602: The access right of the mapped object 0x6040:00 does not fit for an RPDO."),
          e("Object 0x1602: The mapped object 0x607a:00 does not exist."),
          e("Object 0x1602: The access right of the mapped object 0x607a:00 does not fit for an RPDO."),
          e("Object 0x1603: The mapped object 0x6040:00 does not exist."),
          e("Object 0x1603: The access right of the mapped object 0x6040:00 does not fit for an RPDO."),
          e("Object 0x1603: The mapped object 0x60ff:00 does not exist."),
          e("Object 0x1603: The access right of the mapped object 0x60ff:00 does not fit for an RPDO."),
          e("Object 0x1a00: The mapped object 0x6041:00 does not exist."),
          e("Object 0x1a01: The mapped object 0x6041:00 does not exist."),
          e("Object 0x1a01: The mapped object 0x6061:00 does not exist."),
          e("Object 0x1a02: The mapped object 0x6041:00 does not exist."),
          e("Object 0x1a02: The mapped object 0x6064:00 does not exist."),
          e("Object 0x1a03: The mapped object 0x6041:00 does not exist."),
          e("Object 0x1a03: The mapped object 0x606c:00 does not exist.")}},
    };
    // Searches subfolders too. The key into faults is the path relative to folder, e.g.
    // dcf/co-emcy.dcf.
    QDirIterator it(folder, {QStringLiteral("*.eds"), QStringLiteral("*.dcf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &file : files) {
        const QString name = QDir(folder).relativeFilePath(file);
        // A file missing from faults expects an empty list, so it must pass the check.
        QTest::newRow(qPrintable(name)) << file << faults.value(name);
    }
    // A row that skips when no device descriptions are found.
    if (files.isEmpty())
        QTest::newRow("no corpus") << QString() << QStringList();
}

void tst_ObjDictGenerator::deviceDescriptionRoad()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expectedErrors);
    if (path.isEmpty())
        QSKIP("no device descriptions in the corpus");
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1));
    EDSImporter importer;
    // Only indexes 0x1000 to 0xBFFF are imported.
    importer.setIndexRange(0x1000, 0xBFFF);
    importer.setLine(0);
    importer.setDataBase(&db);
    // DCF mode is chosen by the extension, in any letter case.
    importer.setDcfMode(path.endsWith(QLatin1String(".dcf"), Qt::CaseInsensitive));
    QVERIFY(importer.setFile(path));
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(importer.lastImportSucceeded());
    // The node-id is the project's, not the file's.
    QVERIFY(db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("5")));

    const QStringList errors = checkErrors(db);
    // The errors must match in content and order. The actual ones are printed before the row
    // fails.
    if (errors != expectedErrors) {
        for (const QString &error : errors)
            qInfo().noquote() << "check:" << error;
        QFAIL("the model check's errors differ from the file's known faults");
    }
    // Generated all the same (as a run without the check would), the C compiles, unless the
    // generator refuses a type without storage or a value its type cannot hold.
    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator);
    // A refusal is accepted only for files with known faults, and only for a type without storage
    // or a value its type cannot hold.
    if (text.isEmpty()) {
        const QString error = generator.getErrorText();
        QVERIFY2(!expectedErrors.isEmpty()
                     && (error.contains(QLatin1String("which the stack cannot store"))
                         || error.contains(QLatin1String("was not generated: The value"))),
                 qPrintable(error));
        return;
    }
    checkCompiles(db, dir.path(), generator.pdoCalls(0), false);
}

// Every type of the data-type table, as managed variable and as managed constant: the check
// refuses it with a message naming object and type, or the generated C compiles.
void tst_ObjDictGenerator::everyDataType_data()
{
    QTest::addColumn<quint16>("type");
    QTest::addColumn<quint8>("implementation");
    // Two rows per data-type code: one as a variable (0) and one as a constant (1).
    for (const quint16 type : COHelper::dataTypeCodes()) {
        for (const quint8 implementation : {quint8(0), quint8(1)}) {
            QTest::addRow("%s %s", qPrintable(COHelper::index2DataTypeString(type)),
                          implementation == 0 ? "variable" : "constant")
                << type << implementation;
        }
    }
}

void tst_ObjDictGenerator::everyDataType()
{
    QFETCH(quint16, type);
    QFETCH(quint8, implementation);
    QTemporaryDir &dir = *tempDir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addCANopenDevice(db, 0));
    // A value the type can take: abc for strings, empty for a domain and 1 otherwise.
    QString value = QStringLiteral("1");
    if (COHelper::isString(type))
        value = QStringLiteral("abc");
    else if (type == CAN::DT_DOMAIN)
        value.clear();
    QVERIFY(addVar(db, 0, 0x3000, sub(type, implementation == 1 ? QStringLiteral("const") : QStringLiteral("rw"), value,
                                      implementation)));

    // Only the findings about the object of the row count: the small device around it is no
    // complete one.
    const QStringList errors = checkErrors(db).filter(QStringLiteral("Object 0x3000"));
    // A storage type of 0 means the stack has no storage for the type.
    const bool stored = COHelper::storageDataType(type) != 0;
    // A refusal must be a single error about 0x3000:00. A type without storage must be named;
    // otherwise only a string as variable or a constant domain may be refused.
    if (!errors.isEmpty()) {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QLatin1String("Object 0x3000-0x00:")), qPrintable(errors.first()));
        // Only a type without storage, a string as managed variable or a constant domain is
        // refused.
        if (!stored)
            QVERIFY2(errors.first().contains(COHelper::index2DataTypeString(type)), qPrintable(errors.first()));
        else
            QVERIFY2((COHelper::isString(type) && implementation == 0) || (type == CAN::DT_DOMAIN && implementation == 1),
                     qPrintable(errors.first()));
        return;
    }
    // Passing the check requires that the type has storage.
    QVERIFY2(stored, "a type without storage passed the check");
    ProbeGenerator generator;
    const QString text = generate(db, dir.path(), generator);
    QVERIFY2(!text.isEmpty(), qPrintable(generator.getErrorText()));
    checkCompiles(db, dir.path(), QString(), false);
}

// The stand-in is as strict as the stack: each fixture is what a faulty generator could write,
// and the compile refuses it; the first row is the sound form of the same lines.
void tst_ObjDictGenerator::standInRefuses_data()
{
    QTest::addColumn<QString>("defines");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("compiles");
    // Defines placed before stackstub.h: CO_MAX_MAP_ENTRIES 2 for one line, CO_MULTI_LINE_CNT 2
    // for two.
    const QString oneLine = QStringLiteral("#define CO_MAX_MAP_ENTRIES 2u\n");
    const QString twoLines = QStringLiteral("#define CO_MULTI_LINE_CNT 2u\n");
    // One description row whose second field takes the data-type class under test.
    const QString description = QStringLiteral(
        "const CO_OBJECT_DESC_T d[] = { { (UNSIGNED8)0u, %1, (UNSIGNED16)0u, CO_ATTR_READ, (UNSIGNED16)0u } };\n");
    QTest::newRow("sound description") << oneLine << description.arg(QStringLiteral("CO_DTYPE_U8_CONST")) << true;
    QTest::newRow("class the stack lacks") << oneLine << description.arg(QStringLiteral("CO_DTYPE_I64_VAR")) << false;
    QTest::newRow("class without its type") << oneLine << description.arg(QStringLiteral("CO_DTYPE__VAR")) << false;
    QTest::newRow("string as managed variable") << oneLine << description.arg(QStringLiteral("CO_DTYPE_VS_VAR")) << false;
    // The type and index columns are swapped.
    QTest::newRow("columns shifted")
        << oneLine
        << QStringLiteral("const CO_OBJECT_DESC_T d[] = { { (UNSIGNED8)0u, (UNSIGNED16)0u, CO_DTYPE_U8_CONST, "
                          "CO_ATTR_READ, (UNSIGNED16)0u } };\n")
        << false;
    QTest::newRow("object type in the count column")
        << oneLine << QStringLiteral("const CO_OD_ASSIGN_T a[] = { { 0x1000u, CO_ODTYPE_VAR, 0u, 1u, 0u } };\n") << false;
    // A mapping table of n entries: two fit CO_MAX_MAP_ENTRIES 2, three do not.
    const QString map = QStringLiteral("static UNSIGNED8 v;\nconst PDO_TR_MAP_TABLE_T m = { 1u, { %1 } };\n");
    const QString entry = QStringLiteral("{ &v, 8u, CO_TRUE, 0x20000008UL }");
    QTest::newRow("mapping as long as the longest") << oneLine << map.arg(entry + QStringLiteral(", ") + entry) << true;
    QTest::newRow("mapping longer than the longest")
        << oneLine << map.arg(entry + QStringLiteral(", ") + entry + QStringLiteral(", ") + entry) << false;
    // Common init values with a per-line list: one entry fits one line, and two entries need
    // CO_MULTI_LINE_CNT 2.
    const QString common = QStringLiteral("CO_COMMON_INIT_VAL_T c = { 1u, { %1 }, { 1u }, { 1u }, { 1u } };\n");
    QTest::newRow("one entry per line") << oneLine << common.arg(QStringLiteral("1u")) << true;
    QTest::newRow("list longer than the lines") << oneLine << common.arg(QStringLiteral("1u, 2u")) << false;
    QTest::newRow("list of two lines") << twoLines << common.arg(QStringLiteral("1u, 2u")) << true;
    // fdMode exists only with CO_CANFD_SUPPORTED.
    QTest::newRow("FD modes without CAN FD")
        << oneLine << QStringLiteral("void f(CO_COMMON_INIT_VAL_T *c) { c->fdMode[0] = CO_TRUE; }\n") << false;
    QTest::newRow("FD modes with CAN FD")
        << oneLine + QStringLiteral("#define CO_CANFD_SUPPORTED 1u\n")
        << QStringLiteral("void f(CO_COMMON_INIT_VAL_T *c) { c->fdMode[0] = CO_TRUE; }\n") << true;
    // The extra routing member {0} is refused without PDO routing.
    QTest::newRow("route without routing")
        << oneLine
        << QStringLiteral("const PDO_REC_MAP_TABLE_T m = { 0u, { { NULL, 0u, CO_FALSE, 0ul, { 0 } } } };\n") << false;
    // The u24 member needs its switch.
    QTest::newRow("extended type without its switch")
        << oneLine << QStringLiteral("void f(CO_OD_DATA_VARIABLES_T *v) { v->u24 = NULL; }\n") << false;
}

void tst_ObjDictGenerator::standInRefuses()
{
    QFETCH(QString, defines);
    QFETCH(QString, body);
    QFETCH(bool, compiles);
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    const QString dir = tempDir->path();
    // The defines come before the include, so stackstub.h sees them.
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")), defines + QStringLiteral("#include \"stackstub.h\"\n") + body));
    QString log;
    // The result must equal the row's expectation, so wrongly accepted text fails just as wrongly
    // refused text does.
    QVERIFY2(gccSyntaxCheck(dir, QStringLiteral("probe.c"), {}, &log) == compiles, qPrintable(log));
}

// Entry point without a GUI application.
QTEST_GUILESS_MAIN(tst_ObjDictGenerator)
#include "tst_objdictgenerator.moc"
