/*
 * Qt Test cases run the V4 object-dictionary generator over small projects built in an
 * ObjectDataBase and check the gen_objdict.c text it writes: head, value tables, PDO mapping
 * tables, start functions, COB-ID overwrite and string defaults. ProbeGenerator subclasses the
 * generator to expose its line choice, its SRDO-mapped sub-objects and the PDO init calls of one
 * line. Each test builds its objects with the helpers in the anonymous namespace and generates
 * into a temporary folder that is renewed before every test through generate(). Most tests then
 * pass the result to checkCompiles, which writes gen_define.h, gen_indication.h and app.h beside
 * it and runs gcc with stackstub.h, skipping when gcc is absent. The last test checks that
 * stackstub.h itself rejects badly ordered fields.
 */
#include "generation/generatorfactory.h"
#include "corpuspath.h"
#include "generation/modelchecker.h"
#include "generators/define/gendefinegenerator.h"
#include "generators/indication/indicationgenerator.h"
#include "generators/objdict/objdictgeneratorv4.h"

#include "../fixtures/generatorfixtures.h"

#include "exchange/edsimporter.h"
#include "odlane/cohelper.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;

using Settings = QMap<QString, QString>;

namespace {

// Gives the tests the run's line decisions.
class ProbeGenerator : public ObjDictGeneratorV4
{
public:
    using ObjDictGeneratorV4::ObjDictGeneratorV4;

    // The line numbers the run kept, in the generator's own order; lineMode compares them against
    // the expected list, so a line holding one object or none is absent here.
    QList<quint8> lines() const { return lineList; }
    // Every PDO call of the line, each followed by its check block.
    QString pdoCalls(quint8 lineNumber)
    {
        // The init code goes into a string so the tests can search it and paste it into a probe
        // function that is compiled with the generated file.
        QString text;
        QTextStream s(&text);
        // RPDO communication objects are looked up in 0x1400 to 0x15FF on this line, and each one
        // found gets its init call and check block from writeRpdoInit.
        for (quint16 c : dataBase->getIndexList(lineNumber, 0x1400, 0x15FF))
            writeRpdoInit(s, lineNumber, c);
        // TPDO communication objects come from 0x1800 to 0x19FF and are written after all RPDOs,
        // so the text always lists receive PDOs first.
        for (quint16 c : dataBase->getIndexList(lineNumber, 0x1800, 0x19FF))
            writeTpdoInit(s, lineNumber, c);
        // Without the flush the QTextStream may still hold buffered output, and the returned
        // string would be cut short.
        s.flush();
        return text;
    }
    // A run counts as multi-line when either the generator's own line decision or the generateML
    // project setting is set; lineMode shows that only the exact lowercase "true" turns generateML
    // on.
    bool isMultiLine() const { return multiLine || generateML; }
    // Each SRDO-mapped sub-object becomes a {line, index, subIndex} triple, so one QCOMPARE
    // against a nested list can check both the count and the order.
    QList<QList<int>> srdoVariables() const
    {
        QList<QList<int>> list;
        for (const SrdoVariable &v : srdoMappedVariables)
            list.append({v.line, v.index, v.subIndex});
        return list;
    }
};

// Builds a sub-object through the fixtures' sub() and then sets the application variable name.
// defaultineds is forced to false, so the default does not come from the device description. The
// implementation number selects the table kind: valueEntries shows 0 gives CO_DSPEC_VAR, 1 gives
// CO_DSPEC_CONST and 2 with a varname gives CO_DSPEC_PTR.
Sub var(quint16 type, const QString &access, const QString &value, quint8 implementation,
        const QString &varname = QString())
{
    // The type, access, value and implementation are passed through unchanged; only the fields set
    // below differ from the fixture's plain sub-object.
    Sub record = sub(type, access, value, implementation);
    record.varname = varname;
    record.defaultineds = false;
    return record;
}

// A read-only sub-object with implementation 1, which the generator puts in the od_const_* tables.
// For example, constant(Unsigned32, "0x191") becomes the value 401 in od_const_u32.
Sub constant(quint16 type, const QString &value)
{
    return var(type, QStringLiteral("ro"), value, 1);
}

// Line 0 with the device type only.
bool singleLineProject(ObjectDataBase &db)
{
    return db.createNewDataBase() && addLine(db, 0, 1)
           && addVar(db, 0, 0x1000, constant(Unsigned32, QStringLiteral("0x191")));
}

// Every kind of sub-object a V4 dictionary holds, on the given line: service objects,
// managed, constant, application, virtual, shared and SRDO-mapped sub-objects, strings,
// domains and the extended widths.
bool addRichLine(ObjectDataBase &db, quint8 line)
{
    Sub shared = var(Unsigned32, QStringLiteral("rw"), QStringLiteral("1"), 0);
    shared.sharedlines = true;
    Sub sharedCount = constant(Unsigned8, QStringLiteral("1"));
    sharedCount.sharedlines = true;
    // Implementation 3 is used here only for the sub-object the overview calls virtual.
    Sub virtualSub = var(Unsigned16, QStringLiteral("rw"), QStringLiteral("0"), 3);
    // The quotes inside the constant string test the generator's escaping in the const string
    // table.
    Sub text = constant(9, QStringLiteral("dev \"A\""));
    // size fixes the length of the string storage. appText and appOctets use the same length in
    // their appHeader declarations, char appText[8] and OCTET_STRING appOctets[4], so the compile
    // sees matching arrays.
    text.size = 8;
    Sub appText = var(9, QStringLiteral("rw"), QString(), 2, QStringLiteral("appText"));
    appText.size = 8;
    Sub appOctets = var(10, QStringLiteral("rw"), QString(), 2, QStringLiteral("appOctets"));
    appOctets.size = 4;
    // A two-byte UTF-8 value given a size of 4, so the string is shorter than its storage.
    Sub utf8 = constant(124, QString::fromUtf8("\xc3\xa4"));
    utf8.size = 4;
    // A signed value between limits that differ in sign; it only matters when the limit_check
    // setting asks for limit entries, as in richProjectCompiles.
    Sub limited = var(4, QStringLiteral("rw"), QStringLiteral("-5"), 0);
    limited.limitineds = true;
    limited.lowlimit = QStringLiteral("-10");
    limited.uplimit = QStringLiteral("10");
    // Access "rww" together with optional PDO mapping marks this sub-object as mappable.
    Sub mapped = var(Unsigned16, QStringLiteral("rww"), QStringLiteral("3"), 0);
    mapped.pdomapping = PDOMapping(PDOMapping::Optional);
    // 0x6200:1 is the application variable appSrdo that 0x1381 sub 1 maps through the entry
    // 0x62000108. lineMode expects that pair as the SRDO-mapped sub-object when the
    // static_srdo_data setting asks for it, and then expects no &(appSrdo) pointer.
    return addVar(db, line, 0x1000, constant(Unsigned32, QStringLiteral("0x191")))
           && addVar(db, line, 0x1005, var(Unsigned32, QStringLiteral("rw"), QStringLiteral("0x80"), 0))
           && addVar(db, line, 0x1008, text)
           && addList(db, line, 0x1200, {QStringLiteral("$NODEID+0x600"), QStringLiteral("$NODEID+0x580")})
           && addObject(db, line, 0x1301, ObjectRecord,
                        {{0, constant(Unsigned8, QStringLiteral("1"))},
                         {1, var(Unsigned8, QStringLiteral("rw"), QStringLiteral("1"), 0)}})
           && addObject(db, line, 0x1381, ObjectRecord,
                        {{0, constant(Unsigned8, QStringLiteral("1"))},
                         {1, constant(Unsigned32, QStringLiteral("0x62000108"))}})
           && addObject(db, line, 0x6200, ObjectRecord,
                        {{0, constant(Unsigned8, QStringLiteral("1"))},
                         {1, var(Unsigned8, QStringLiteral("rw"), QStringLiteral("0"), 2, QStringLiteral("appSrdo"))}})
           && addVar(db, line, 0x2000, var(1, QStringLiteral("rw"), QStringLiteral("1"), 0))
           && addObject(db, line, 0x2001, ObjectRecord,
                        {{0, constant(Unsigned8, QStringLiteral("7"))},
                         {1, var(22, QStringLiteral("rw"), QStringLiteral("0x123456"), 0)},
                         {2, var(24, QStringLiteral("rw"), QStringLiteral("5"), 1)},
                         {3, var(25, QStringLiteral("rw"), QStringLiteral("6"), 0)},
                         {4, var(27, QStringLiteral("rw"), QStringLiteral("7"), 2, QStringLiteral("appU64"))},
                         {5, var(16, QStringLiteral("rw"), QStringLiteral("-2"), 0)},
                         {6, var(12, QStringLiteral("rw"), QStringLiteral("0"), 0)},
                         {7, var(8, QStringLiteral("rw"), QStringLiteral("1.5"), 0)}})
           && addObject(db, line, 0x2002, ObjectRecord, {{0, sharedCount}, {1, shared}})
           && addObject(db, line, 0x2003, ObjectRecord,
                        {{0, constant(Unsigned8, QStringLiteral("2"))}, {1, virtualSub}, {2, mapped}})
           && addObject(db, line, 0x2004, ObjectRecord,
                        {{0, constant(Unsigned8, QStringLiteral("4"))}, {1, appText}, {2, appOctets}, {3, utf8},
                         {4, var(15, QStringLiteral("rw"), QString(), 2, QStringLiteral("appDomain"))}})
           && addObject(db, line, 0x2005, ObjectRecord, {{1, limited}});
}

// A PDO communication object with transmission type, inhibit and event time.
bool addPdoCommunication(ObjectDataBase &db, quint8 line, quint16 index)
{
    // Sub 4 is left out on purpose, so the count of 5 in sub 0 is more than the number of
    // sub-objects actually present. The COB-ID is node-relative. Every call makes the same record,
    // so the RPDO and TPDO slots of addPdoLine only differ in their index.
    return addObject(db, line, index, ObjectRecord,
                     {{0, constant(Unsigned8, QStringLiteral("5"))},
                      {1, constant(Unsigned32, QStringLiteral("$NODEID+0x180"))},
                      {2, constant(Unsigned8, QStringLiteral("254"))},
                      {3, constant(Unsigned16, QStringLiteral("10"))},
                      {5, constant(Unsigned16, QStringLiteral("100"))}});
}

// The count in sub 0 is implementation 1 with the caller's access string, so the tests can vary
// how its access is written. Entries become subs 1..n in order. For example, addMapping(db, l,
// 0x1A00, "ro", "2", {a, b}) writes subs 0, 1 and 2. The count need not match the number of
// entries, as 0x1A02 shows.
bool addMapping(ObjectDataBase &db, quint8 line, quint16 index, const QString &countAccess, const QString &count,
                const QStringList &entries)
{
    // Subs is built by hand here because its size depends on the entries list, where the other
    // helpers use a fixed braced list.
    Subs subs;
    subs.insert(0, var(Unsigned8, countAccess, count, 1));
    for (int i = 0; i < entries.size(); ++i)
        subs.insert(quint8(i + 1), constant(Unsigned32, entries.at(i)));
    return addObject(db, line, index, ObjectRecord, subs);
}

// TPDO 1 static (two entries), TPDO 2 dynamic ("rw"), TPDO 3 static with a count of 65;
// RPDO 1 and 3 map the same, RPDO 2 is static in capitals ("RW").
bool addPdoLine(ObjectDataBase &db, quint8 line)
{
    // 0x20000008 maps 0x2000:0 with 8 bits and 0x20010010 maps 0x2001:0 with 16 bits. These are
    // the only u8 and u16 variables on the line, so pdoTables can expect the entries at &od_u8[k]
    // and &od_u16[k], where k is the line's position in the run.
    bool ok = addVar(db, line, 0x1000, constant(Unsigned32, QStringLiteral("0x191")))
              && addVar(db, line, 0x2000, var(Unsigned8, QStringLiteral("rw"), QStringLiteral("0"), 0))
              && addVar(db, line, 0x2001, var(Unsigned16, QStringLiteral("rw"), QStringLiteral("0"), 0));
    // Three RPDO and three TPDO communication records: slots 0x1400..0x1402 and 0x1800..0x1802
    // pair with mapping objects 0x1600..0x1602 and 0x1A00..0x1A02.
    for (quint16 c : {0x1400, 0x1401, 0x1402, 0x1800, 0x1801, 0x1802})
        ok = ok && addPdoCommunication(db, line, c);
    // RPDO 1 and RPDO 3 have identical static mappings, so pdoTables expects them to share one
    // table. The "RW" count of 0x1601 still counts as static, while TPDO 2's lowercase "rw" makes
    // it dynamic.
    return ok && addMapping(db, line, 0x1600, QStringLiteral("ro"), QStringLiteral("1"), {QStringLiteral("0x20000008")})
           && addMapping(db, line, 0x1601, QStringLiteral("RW"), QStringLiteral("1"), {QStringLiteral("0x20010010")})
           && addMapping(db, line, 0x1602, QStringLiteral("ro"), QStringLiteral("1"), {QStringLiteral("0x20000008")})
           && addMapping(db, line, 0x1A00, QStringLiteral("ro"), QStringLiteral("2"),
                         {QStringLiteral("0x20000008"), QStringLiteral("0x20010010")})
           && addMapping(db, line, 0x1A01, QStringLiteral("rw"), QStringLiteral("1"), {QStringLiteral("0x20000008")})
           && addMapping(db, line, 0x1A02, QStringLiteral("ro"), QStringLiteral("65"),
                         {QStringLiteral("0x20010010"), QStringLiteral("0x20000008")});
}

// The communication objects whose services the start functions initialise: SYNC, guarding,
// TIME (producer), emergency, heartbeat (two consumers), EMCY consumer, a second SDO server,
// an SDO client, GFC and SRD.
bool addServiceObjects(ObjectDataBase &db, quint8 line)
{
    // Each object is on the given line. The hex and node-relative values are passed through as
    // written and only have to be accepted as constants; startFunctions then checks which init
    // calls they enable.
    return addVar(db, line, 0x1005, constant(Unsigned32, QStringLiteral("0x80")))
           && addVar(db, line, 0x100C, constant(Unsigned16, QStringLiteral("0")))
           && addVar(db, line, 0x1012, constant(Unsigned32, QStringLiteral("0x40000100")))
           && addVar(db, line, 0x1014, constant(Unsigned32, QStringLiteral("$NODEID+0x80")))
           && addList(db, line, 0x1016, {QStringLiteral("0"), QStringLiteral("0")})
           && addVar(db, line, 0x1017, constant(Unsigned16, QStringLiteral("1000")))
           && addList(db, line, 0x1028, {QStringLiteral("0x81")})
           && addList(db, line, 0x1201, {QStringLiteral("0x601"), QStringLiteral("0x581")})
           && addList(db, line, 0x1280, {QStringLiteral("0x602"), QStringLiteral("0x582"), QStringLiteral("2")})
           && addVar(db, line, 0x1300, constant(Unsigned8, QStringLiteral("1")))
           && addVar(db, line, 0x1F10, constant(Unsigned8, QStringLiteral("0")));
}

// SDO servers 1 and 2, RPDO 1 with a node-relative COB-ID (marker in lower case), TPDO 1 with
// a plain one.
bool addCobIdLine(ObjectDataBase &db, quint8 line)
{
    // The lambda captures db and line by reference, so each call adds a two-entry communication
    // record with the given COB-ID to the same line.
    auto communication = [&](quint16 index, const QString &cobId) {
        return addObject(db, line, index, ObjectRecord,
                         {{0, constant(Unsigned8, QStringLiteral("2"))},
                          {1, constant(Unsigned32, cobId)},
                          {2, constant(Unsigned8, QStringLiteral("254"))}});
    };
    return addLine(db, line, 1) && addVar(db, line, 0x1000, constant(Unsigned32, QStringLiteral("0x191")))
           && addList(db, line, 0x1200, {QStringLiteral("$NODEID+0x600"), QStringLiteral("$NODEID+0x580")})
           && addList(db, line, 0x1201, {QStringLiteral("0x601"), QStringLiteral("0x581")})
           && communication(0x1400, QStringLiteral("$nodeid+0x200"))
           && communication(0x1800, QStringLiteral("0x181"));
}

// Headers of the application variables of the rich line.
const char appHeader[] = "extern UNSIGNED8 appSrdo;\nextern UNSIGNED64 appU64;\nextern char appText[8];\n"
                         "extern OCTET_STRING appOctets[4];\n";

// Reads the number of a "#define NAME <digits>u" line from the generated head and returns -1 when
// no such line exists. For "#define CO_OBJ_DESC_CNT 3u\n" it returns 3.
int headCount(const QString &text, const QString &name)
{
    // The pattern needs the trailing "u" and newline, so a define whose value is written without
    // the unsigned suffix gives -1.
    const QRegularExpression re(QStringLiteral("#define %1 (\\d+)u\\n").arg(name));
    const auto match = re.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Number of entry lines of one table (lines beginning with "\t{").
int tableEntries(const QString &text, const QString &head)
{
    // Returns -1 when the table head is missing, which can never equal a real count in the
    // QCOMPAREs of richProjectCompiles.
    const int start = text.indexOf(head);
    if (start < 0)
        return -1;
    // The table ends at the first "};\n" after its head. Counting "\n\t{" in that span counts one
    // per entry line, since each entry starts a new line with a tab.
    const int end = text.indexOf(QStringLiteral("};\n"), start);
    return int(text.mid(start, end - start).count(QStringLiteral("\n\t{")));
}

} // namespace

// Each slot builds its own ObjectDataBase. Only tempDir is shared between slots, and init and
// cleanup reset it around every test function and data row.
class tst_ObjDictGeneratorV4 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initApplication runs once before any slot, ahead of the per-test init.
    void initTestCase() { initApplication(); }
    // A fresh folder for each row, so files from one case, such as gen_user.h or
    // no_stdlib_include.txt, cannot reach the next.
    void init() { tempDir.renew(); }
    // Releases the folder after each row, ending that row's use of it before init renews it.
    void cleanup() { tempDir.release(); }

    void head_data();
    void head();
    void userHeader();
    void lineMode_data();
    void lineMode();
    void valueEntries_data();
    void valueEntries();
    void limitsAndTables();
    void compactArray();
    void unknownObjectTypeIsRunError();
    void pdoTables_data();
    void pdoTables();
    void startFunctions_data();
    void startFunctions();
    void startFunctionsLink_data();
    void startFunctionsLink();
    void cobIdOverwrite_data();
    void cobIdOverwrite();
    void stringDefaults();
    void noPdoLines();
    void richProjectCompiles_data();
    void richProjectCompiles();
    void corpusFilesCompile_data();
    void corpusFilesCompile();
    void everyDataType_data();
    void everyDataType();
    void standInRefuses_data();
    void standInRefuses();

private:
    // The output folder for generated files, app.h, a.h, b.h and probe.c.
    TestFolder tempDir;

    // Runs the generator into dir; the text of gen_objdict.c, empty after a failure.
    QString generate(ObjectDataBase &db, ProbeGenerator &generator, bool camMode = false);
    // gen_define.h and gen_indication.h beside it, then gcc over gen_objdict.c with the
    // count checks; multiLine selects the multi-line stand-in.
    void checkCompiles(ObjectDataBase &db, bool multiLine, const QString &appText = QString(),
                       const QString &bodyExtra = QString(), const QStringList &extraArgs = {});
    // What checkCompiles and the link check share: stack headers, gen_define.h and
    // gen_indication.h beside gen_objdict.c, and the compiler arguments; empty after a failure.
    QStringList prepareCompile(ObjectDataBase &db, bool multiLine, const QString &appText);
};

QString tst_ObjDictGeneratorV4::generate(ObjectDataBase &db, ProbeGenerator &generator, bool camMode)
{
    // camSdoServerMode is set before the run, so the CAM11/CAM21 branch of the head and start code
    // is decided by this flag alone.
    generator.camSdoServerMode = camMode;
    // A run that returns but records an error also yields an empty string. That way every caller
    // can test text.isEmpty() and print getErrorText.
    if (!runGenerator(generator, db, tempDir->path()) || generator.hasError())
        return QString();
    return readText(QDir(tempDir->path()).filePath(QStringLiteral("gen_objdict.c")));
}

QStringList tst_ObjDictGeneratorV4::prepareCompile(ObjectDataBase &db, bool multiLine, const QString &appText)
{
    // prepareCompile writes everything next to gen_objdict.c, so gcc can find its include files
    // there by relative name.
    const QString dir = tempDir->path();
    // Declarations of the application, for gcc's -include: the stack's types come first.
    if (!writeStackHeaders(dir, true)
        || !writeText(QDir(dir).filePath(QStringLiteral("app.h")),
                      QStringLiteral("#include \"gen_define.h\"\n#define STACKSTUB_V4 1\n#include \"stackstub.h\"\n")
                          + appText))
        return {};
    // The USDO row of head_data sets applicationheader to " a.h  b.h ", so the generated file
    // includes these two names; empty files let every compile find them.
    for (const char *name : {"a.h", "b.h"}) {
        if (!writeText(QDir(dir).filePath(QLatin1String(name)), QString()))
            return {};
    }
    // gen_define.h and gen_indication.h are generated from the same database, so the defines and
    // prototypes gcc sees match the objdict text.
    GenDefineGenerator define;
    indicationgeneratorv4 indication;
    if (!runGenerator(define, db, dir) || define.hasError() || !runGenerator(indication, db, dir)
        || indication.hasError()) {
        // Both error texts are printed together, because the caller only sees the empty list that
        // follows.
        qWarning().noquote() << define.getErrorText() << indication.getErrorText();
        return {};
    }
    // -include app.h puts the application's declarations ahead of the generated file without
    // editing it; -Wall and -Wextra make gcc report mismatches between the generated text and the
    // declarations as warnings.
    QStringList args{QStringLiteral("-Wall"), QStringLiteral("-Wextra"), QStringLiteral("-include"),
                     QStringLiteral("app.h")};
    // stackstub.h is compiled in its multi-line form when the caller asks for it; tests pass their
    // expected line mode, so a wrong multi-line decision shows up as a failed compile.
    if (multiLine)
        args << QStringLiteral("-DSTACKSTUB_MULTI_LINE");
    // The stack's structures as the project's options shape them.
    if (db.getGeneralSetting(QStringLiteral("new_init_structure")) == QLatin1String("1"))
        args << QStringLiteral("-DSTACKSTUB_NEW_INIT_STRUCTURE");
    // A non-empty list signals success; callers test isEmpty() instead of getting a separate flag.
    return args;
}

void tst_ObjDictGeneratorV4::checkCompiles(ObjectDataBase &db, bool multiLine, const QString &appText,
                                           const QString &bodyExtra, const QStringList &extraArgs)
{
    // Skips the whole test row at this point. Tests calling this last keep all their text checks
    // even where gcc is absent.
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    const QString dir = tempDir->path();
    // Appends the extra arguments after the common ones, e.g. cobIdOverwrite's
    // -DGEN_OVERWRITE_PREDEF_CONN_SET=1u.
    QStringList args = prepareCompile(db, multiLine, appText);
    QVERIFY(!args.isEmpty());
    args << extraArgs;
    // The code is compiled from probe.c, a copy, so gen_objdict.c stays as generated.
    // withCountChecks adds the table-count checks, and bodyExtra appends code such as pdoTables'
    // probePdoInit after the generated text.
    const QString text = withCountChecks(readText(QDir(dir).filePath(QStringLiteral("gen_objdict.c")))) + bodyExtra;
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")), text));
    QString log;
    // On failure the log is printed together with the full probe text, so the faulty generated
    // line can be found without opening the folder.
    QVERIFY2(gccSyntaxCheck(dir, QStringLiteral("probe.c"), args, &log), qPrintable(log + QLatin1Char('\n') + text));
}

// ---- head ----------------------------------------------------------------------------------------

void tst_ObjDictGeneratorV4::head_data()
{
    // settings are general project settings, except generateML, which head() moves to the misc
    // settings; lines is how many lines the project has; absent lists strings that must not occur
    // in the head.
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("camMode");
    QTest::addColumn<bool>("noStdlib");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("absent");

    // The memory-specifier and storage-class block every non-CAM head contains, written once here
    // and reused in the first and fourth row.
    const QString specifiers = QStringLiteral(
        "/* definition of memory specifier */\n#ifndef CORE_CONST\n#define CORE_CONST const\n#endif\n\n"
        "/* definition of compiler-specific storage classes */\n#ifndef CORE_STORAGE_CLASS\n"
        "#define CORE_STORAGE_CLASS\n#endif\n#ifndef CORE_CONST_STORAGE_CLASS\n#define CORE_CONST_STORAGE_CLASS\n"
        "#endif\n\n/* definition of watchdog handle during initialization */\n#ifndef CORE_HANDLE_WATCHDOG\n"
        "#define CORE_HANDLE_WATCHDOG\n#endif /* CORE_HANDLE_WATCHDOG */\n\n\n"
        "/* definition of static indication function pointers */\n");
    // fct_nmt's surrounding spaces are dropped in the output. fct_pdo_receive is set to x, yet the
    // row expects no coEventPdoRecInd in the head. One line means no per-line init prototypes, and
    // neither gen_user.h nor core_isotp.h is included.
    QTest::newRow("single line")
        << Settings{{"fct_nmt", " myNmt "}, {"fct_manager", "myManager"}, {"fct_pdo_receive", "x"}}
        << 1 << false << false
        << QStringList{" */\n#include <stdlib.h>\n\n#include <gen_define.h>\n#include <co_canopen.h>\n#include <gen_indication.h>\n\n"
                       + specifiers
                       + "CORE_CONST CO_EVENT_NMT_T coEventNmtInd = myNmt;\n"
                         "CORE_CONST CO_EVENT_MANAGER_BOOTUP_T coEventManagerInd = myManager;\n"
                         "\n/* number of objects */\n#define CO_OD_ASSIGN_CNT 1u\n#define CO_OBJ_DESC_CNT 1u\n"}
               .join(QString())
        << QStringList{"coEventPdoRecInd", "coCanOpenStackInit", "gen_user.h", "core_isotp.h"};
    QTest::newRow("two lines, CAN FD, UDS, no stdlib")
        << Settings{{"canfd_supported", "1"}, {"udsserver_supported", "1"}} << 3 << false << true
        << QStringLiteral("#include <gen_define.h>\n#include <co_canopen.h>\n#include <core_isotp.h>\n#include <uds_uds.h>\n"
                          "#include <gen_indication.h>\n\n"
                          "/* these functions may be used by the application to initialize only a sub set of all lines.*/\n"
                          "RET_T coCanOpenStackInit_line0(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions, BOOL_T *pModes);\n"
                          "RET_T coCanOpenStackInit_line2(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions, BOOL_T *pModes);\n"
                          "RET_T coCanOpenStackInit_finish(void);\n\n")
        << QStringList{"stdlib.h", "coCanOpenStackInit_line1", "coCanOpenStackInit_common"};
    // In CAM mode the head includes core_datatype.h and co_odaccess.h instead of co_canopen.h and
    // gen_indication.h, and has no coCanOpenStackInit. head() skips the compile for this row.
    QTest::newRow("CAM11/CAM21 SDO server")
        << Settings{{"udsclient_supported", "1"}, {"generateML", "true"}} << 1 << true << false
        << QStringLiteral("#include <gen_define.h>\n#include <core_datatype.h>\n#include <co_odaccess.h>\n"
                          "#include <j1939_cam11_cam21.h>\n#include <core_isotp.h>\n#include <uds_uds.h>\n\n")
        << QStringList{"co_canopen.h", "gen_indication.h", "coCanOpenStackInit"};
    QTest::newRow("USDO rows by line")
        << Settings{{"usdo_server_enabled", "1,1"}, {"usdo_client_enabled", "0,1"},
                                  {"usdo_server_read_ind_function", "srvRead"},
                                  {"usdo_client_read_ind_function", "cliRead"},
                                  {"usdo_server_read_finished_ind_function", "classicOnly"},
                                  {"applicationheader", " a.h  b.h "}}
        << 1 << false << false
        << QStringLiteral("/* application header file(s) */\n#include \"a.h\"\n#include \"b.h\"\n\n")
               + specifiers + QStringLiteral("CORE_CONST CO_EVENT_USDO_SERVER_T coEventUsdoServerReadInd = srvRead;\n\n")
        << QStringList{"cliRead", "classicOnly", "#include \"\""};
}

void tst_ObjDictGeneratorV4::head()
{
    QFETCH(Settings, settings);
    QFETCH(int, lines);
    QFETCH(bool, camMode);
    QFETCH(bool, noStdlib);
    QFETCH(QString, expected);
    QFETCH(QStringList, absent);

    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    // Lines 0 and 2 of three: line 1 holds one object only.
    if (lines > 1)
        QVERIFY(addVar(db, 0, 0x1001, constant(Unsigned8, QStringLiteral("0"))));
    for (quint8 l = 1; l < lines; ++l) {
        QVERIFY(addLine(db, l, 1));
        QVERIFY(addVar(db, l, 0x1000, constant(Unsigned32, QStringLiteral("0x191"))));
        if (l != 1)
            QVERIFY(addVar(db, l, 0x1001, constant(Unsigned8, QStringLiteral("0"))));
    }
    // take() removes generateML from the map, so setGeneralSettings never sees it; it is stored as
    // a misc setting, which is where the generator reads it.
    if (settings.contains(QStringLiteral("generateML")))
        QVERIFY(db.setMiscSetting(QStringLiteral("generateML"), settings.take(QStringLiteral("generateML"))));
    QVERIFY(setGeneralSettings(db, settings));
    // The empty marker file in the output folder is all it takes to drop the stdlib.h include.
    if (noStdlib)
        QVERIFY(writeText(QDir(tempDir->path()).filePath(QStringLiteral("no_stdlib_include.txt")), QString()));

    ProbeGenerator generator;
    const QString text = generate(db, generator, camMode);
    // The banner's fixed start is checked first. Rows only compare their expected fragment, and
    // those fragments do not cover the opening comment.
    QVERIFY2(text.startsWith(QStringLiteral("/*\n * object dictionary for demo - generated by J1939 Zymoplan 4.2.0 (V4)\n * ")),
             qPrintable(text));
    QVERIFY2(text.contains(expected), qPrintable(text));
    const QString head = text.left(text.indexOf(QStringLiteral("/* number of objects */")));
    // Each forbidden part is printed alone on failure, which names the string that leaked into the
    // head.
    for (const QString &part : absent)
        QVERIFY2(!head.contains(part), qPrintable(part));
    // CAM output does not include co_canopen.h, and the compile always uses the CANopen form of
    // stackstub.h, so that row is only checked as text.
    if (!camMode) {
        // myManager has no prototype in gen_indication.h; the application declares it.
        checkCompiles(db, lines > 1, QStringLiteral("void myManager(UNSIGNED8 node);\nextern int x;\n"));
    }
}

void tst_ObjDictGeneratorV4::userHeader()
{
    // overwrite_predef alone is tried first. The expected result is that gen_objdict.c has no
    // gen_user.h include and that an old gen_user.h is deleted.
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    const QString userPath = QDir(tempDir->path()).filePath(QStringLiteral("gen_user.h"));
    QVERIFY(db.setGeneralSetting(QStringLiteral("overwrite_predef"), QStringLiteral("1")));
    // An old gen_user.h is planted first; the QFile::exists check that follows shows this run
    // deletes it.
    QVERIFY(writeText(userPath, QStringLiteral("old")));
    ProbeGenerator first;
    QVERIFY(!generate(db, first).contains(QStringLiteral("gen_user.h")));
    QVERIFY(!QFile::exists(userPath));

    // String defaults make the header needed again. It then declares both prototypes, because
    // overwrite_predef is still set from the step above.
    QVERIFY(db.setGeneralSetting(QStringLiteral("generate_string_defaults"), QStringLiteral("1")));
    ProbeGenerator second;
    QVERIFY(generate(db, second).contains(QStringLiteral("#include <gen_indication.h>\n#include <gen_user.h>\n\n")));
    // The whole header is compared, so any change in its guard or prototype text fails here.
    QCOMPARE(readText(userPath),
             QStringLiteral("/*\n * gen_user.h for demo - generated by J1939 Zymoplan 4.2.0\n */\n\n"
                            "/* protect against multiple inclusion of the file */\n#ifndef GEN_USER_H\n"
                            "#define GEN_USER_H 1\n\n#include <gen_define.h>\n#include <co_canopen.h>\n"
                            "/* prototype for function to overwrite predefined connection set */\n"
                            "RET_T userOverwriteCobIdSettings(void);\n\n"
                            "/* prototype for function to set default values of strings */\n"
                            "RET_T userOverwriteStringDefaultvalues(void);\n\n#endif /* GEN_USER */\n"));

    // An unwritable gen_user.h fails the run and leaves gen_objdict.c as it was.
    QVERIFY(QFile::remove(userPath) && QDir(tempDir->path()).mkdir(QStringLiteral("gen_user.h")));
    // A folder now sits where gen_user.h would be written, so that write must fail; the run still
    // returns true but records an error.
    const QString objdictPath = QDir(tempDir->path()).filePath(QStringLiteral("gen_objdict.c"));
    const QString before = readText(objdictPath);
    ProbeGenerator third;
    // runGenerator's own return value stays true; the failure is only visible through hasError.
    QVERIFY(runGenerator(third, db, tempDir->path()));
    QVERIFY(third.hasError());
    // gen_objdict.c is compared with its text from the second run. The failed run does not write
    // it, even though it would be written before gen_user.h.
    QCOMPARE(readText(objdictPath), before);
}

// ---- run decisions -------------------------------------------------------------------------------

void tst_ObjDictGeneratorV4::lineMode_data()
{
    // setup names one of the fixed project shapes that lineMode builds; lines is the line list the
    // generator must keep, and srdo holds the expected {line, index, subIndex} triples.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("generateML");
    QTest::addColumn<QString>("staticSrdo");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QList<QList<int>>>("srdo");

    const QList<QList<int>> none;
    QTest::newRow("line 1 with one object") << "1x1" << "" << "" << true << QList<int>{0, 2} << none;
    // generateML with the exact lowercase value "true" forces multi-line on a single-line project;
    // "True" in the next row does not.
    QTest::newRow("generateML true") << "" << "true" << "" << true << QList<int>{0} << none;
    QTest::newRow("generateML True") << "" << "True" << "" << false << QList<int>{0} << none;
    // static_srdo_data "01" on two rich lines yields 0x6200:1 on both lines as SRDO-mapped. "2",
    // and "1" on a single line, yield none.
    QTest::newRow("SRDO 01, multi-line") << "srdo" << "" << "01" << true << QList<int>{0, 1}
                                         << QList<QList<int>>{{0, 0x6200, 1}, {1, 0x6200, 1}};
    QTest::newRow("SRDO 2") << "srdo" << "" << "2" << true << QList<int>{0, 1} << none;
    QTest::newRow("SRDO, single line") << "srdo single" << "" << "1" << false << QList<int>{0} << none;
    QTest::newRow("nodes 32, 254, 255") << "high" << "" << "" << true << QList<int>{0, 1} << none;
    // Multi-line by the project's lines, as gen_define.h counts them, whatever their numbers.
    QTest::newRow("lines 0 and 2") << "gap" << "" << "" << true << QList<int>{0, 2} << none;
    // A line with no objects still makes the run multi-line, yet it is left out of the line list.
    QTest::newRow("line 1 without objects") << "empty 1" << "" << "" << true << QList<int>{0} << none;
}

void tst_ObjDictGeneratorV4::lineMode()
{
    QFETCH(QString, setup);
    QFETCH(QString, generateML);
    QFETCH(QString, staticSrdo);
    QFETCH(bool, multiLine);
    QFETCH(QList<int>, lines);
    QFETCH(QList<QList<int>>, srdo);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addRichLine(db, 0));
    if (setup == QLatin1String("1x1")) {
        QVERIFY(addLine(db, 1, 1) && addVar(db, 1, 0x1000, constant(Unsigned32, QStringLiteral("0"))));
        QVERIFY(addLine(db, 2, 1) && addRichLine(db, 2));
    } else if (setup == QLatin1String("srdo") || setup == QLatin1String("high")) {
        QVERIFY(addLine(db, 1, 1) && addRichLine(db, 1));
    } else if (setup == QLatin1String("gap")) {
        QVERIFY(addLine(db, 2, 1) && addRichLine(db, 2));
    } else if (setup == QLatin1String("empty 1")) {
        QVERIFY(addLine(db, 1, 1));
    }
    if (setup == QLatin1String("high")) {
        QVERIFY(db.addNode(32, ObjectDataBase::NODE_DATA_T()) && addRichLine(db, 32));
        QVERIFY(addClipboardAndStaging(db));
    }
    // Both settings are written for every row, the empty string included, so the generator sees
    // them set in each case.
    QVERIFY(db.setMiscSetting(QStringLiteral("generateML"), generateML));
    QVERIFY(db.setGeneralSetting(QStringLiteral("static_srdo_data"), staticSrdo));

    ProbeGenerator generator;
    const QString text = generate(db, generator);
    QVERIFY(!text.isEmpty());
    QCOMPARE(generator.isMultiLine(), multiLine);
    QList<int> actual;
    // The quint8 line numbers are widened to int so they compare against the data row's
    // QList<int>.
    for (quint8 l : generator.lines())
        actual.append(l);
    QCOMPARE(actual, lines);
    QCOMPARE(generator.srdoVariables(), srdo);
    // The mapped application variable is served by the SRDO and has no pointer.
    QCOMPARE(text.contains(QStringLiteral("&(appSrdo)")), srdo.isEmpty());
    // In the expected SRDO entry, 25088 is 0x6200 written in decimal.
    if (!srdo.isEmpty())
        QVERIFY(text.contains(QStringLiteral("\t{ (UNSIGNED8)1u, CORE_DTYPE_U8, CO_DSPEC_SRDO, (UNSIGNED16)25088u,")));
    QVERIFY(!text.contains(QStringLiteral("/* 32-0x")));
    // appHeader declares the application variables the rich line points to, so the extern names
    // resolve.
    checkCompiles(db, multiLine, QLatin1String(appHeader));
}

// ---- tables ----------------------------------------------------------------------------------

void tst_ObjDictGeneratorV4::valueEntries_data()
{
    // record is the single sub-object placed at 0x2000:0; expected holds fragments of its value
    // table and of its description entry.
    QTest::addColumn<Sub>("record");
    QTest::addColumn<QStringList>("expected");

    // A constant with a node-relative value. The expected od_const_u32 holds 401 from 0x1000's
    // 0x191 and 384 from the 0x180 offset alone; the 0x2000 entry points at index 1 and has 1 in
    // its last field.
    Sub def = constant(Unsigned32, QStringLiteral("$NODEID+0x180"));
    QTest::newRow("constant $NODEID") << def
        << QStringList{"static CORE_CONST UNSIGNED32 CORE_CONST_STORAGE_CLASS\tod_const_u32[2] = {\n\t(UNSIGNED32)401UL,\n\t(UNSIGNED32)384UL};\n",
                       "\t{ (UNSIGNED8)0u, CORE_DTYPE_U32, CO_DSPEC_CONST, (UNSIGNED16)1u, CO_ATTR_NUM | CO_ATTR_READ,  (UNSIGNED16)1u},/* 0x2000:0*/ \n"};
    // The same node-relative value as a managed variable: od_u32 is declared without an
    // initialiser, and the entry's last field is again 1, while 0x1000's is 0.
    QTest::newRow("managed $NODEID") << var(Unsigned32, QStringLiteral("rw"), QStringLiteral("$NODEID+0x180"), 0)
        << QStringList{"static UNSIGNED32 CORE_STORAGE_CLASS\tod_u32[1];\n",
                       "\t{ (UNSIGNED8)0u, CORE_DTYPE_U32, CO_DSPEC_VAR, (UNSIGNED16)0u, CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_WRITE,  (UNSIGNED16)1u},/* 0x2000:0*/ \n"};
    // A value starting with "|x" is written as hex escapes in the string table, and strings lack
    // CO_ATTR_NUM.
    QTest::newRow("hex string") << constant(9, QStringLiteral("|x414243"))
        << QStringList{"od_const_vis_string[1] = {\n\t\"\\x41\\x42\\x43\"};\n",
                       "\t{ (UNSIGNED8)0u, CORE_DTYPE_STRING_NULL, CO_DSPEC_CONST, (UNSIGNED16)0u, CO_ATTR_READ,  (UNSIGNED16)0u},"};
    QTest::newRow("string escaped") << constant(10, QStringLiteral("a\"b\\"))
        << QStringList{"od_const_vis_string[1] = {\n\t\"a\\\"b\\\\\"};\n", "CORE_DTYPE_OCTET_STRING, CO_DSPEC_CONST,"};
    // A time-of-day variable is held in a 48-bit table.
    QTest::newRow("time of day") << var(12, QStringLiteral("rw"), QStringLiteral("5"), 0)
        << QStringList{"static UNSIGNED48 CORE_STORAGE_CLASS\tod_u48[1];\n",
                       "\t{ (UNSIGNED8)0u, CORE_DTYPE_U48, CO_DSPEC_VAR, (UNSIGNED16)0u, CO_ATTR_READ | CO_ATTR_WRITE,  (UNSIGNED16)0u},"};
    // A domain application variable gets an NULL-initialised pointer table and a length table, and
    // a CO_DSPEC_PTR entry.
    QTest::newRow("domain") << var(15, QStringLiteral("rw"), QString(), 2, QStringLiteral("appDomain"))
        << QStringList{"static CO_DOMAIN_PTR\tod_domain[1] = {\n\tNULL};\n"
                       "static UNSIGNED32 CORE_STORAGE_CLASS\tod_domain_len[1] = {\n\t0ul};\n",
                       "CORE_DTYPE_DOMAIN, CO_DSPEC_PTR, (UNSIGNED16)0u, CO_ATTR_READ | CO_ATTR_WRITE,"};
    // A write-only application variable: the pointer table holds &(appI8) and the entry has
    // CO_ATTR_WRITE without CO_ATTR_READ.
    QTest::newRow("integer8 pointer") << var(2, QStringLiteral("wo"), QStringLiteral("0"), 2, QStringLiteral("appI8"))
        << QStringList{"static INTEGER8  CORE_CONST_STORAGE_CLASS * CORE_CONST \tod_ptr_i8[1] = {\n\t&(appI8) /* 0x2000:0 */};\n",
                       "CORE_DTYPE_I8, CO_DSPEC_PTR, (UNSIGNED16)0u, CO_ATTR_NUM | CO_ATTR_WRITE,"};
}

void tst_ObjDictGeneratorV4::valueEntries()
{
    QFETCH(Sub, record);
    QFETCH(QStringList, expected);

    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    QVERIFY(addVar(db, 0, 0x2000, record));
    ProbeGenerator generator;
    const QString text = generate(db, generator);
    // 0x1000 is checked in every row to show the added sub-object does not change its const u32
    // offset 0 or its flags.
    QVERIFY(text.contains(QStringLiteral(
        "\t{ (UNSIGNED8)0u, CORE_DTYPE_U32, CO_DSPEC_CONST, (UNSIGNED16)0u, CO_ATTR_NUM | CO_ATTR_READ,  (UNSIGNED16)0u},/* 0x1000:0*/ \n")));
    // 0x1000 is the first assign row, so every added object at 0x2000 must come after it.
    QVERIFY(text.contains(QStringLiteral("od_assign[CO_OD_ASSIGN_CNT] = {\n\t{ 0x1000u, 1u, 0u, CO_ODTYPE_VAR, 0u },\n")));
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n----\n") + text));
    // appI8 is declared for every row; rows that do not use it still compile, because only unused
    // extern declarations are added.
    checkCompiles(db, false, QStringLiteral("extern INTEGER8 appI8;\n"));
}

void tst_ObjDictGeneratorV4::limitsAndTables()
{
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    // The writable sub-object's low limit "0x05" matches its value 5, so the pooled u8 table
    // stores that number once.
    Sub writable = var(Unsigned8, QStringLiteral("rw"), QStringLiteral("5"), 0);
    writable.limitineds = true;
    writable.lowlimit = QStringLiteral("0x05");
    writable.uplimit = QStringLiteral("9");
    // The copy keeps limitineds and the limits but turns read-only and raises the upper limit to
    // 77. The test then expects no 77u anywhere in the output.
    Sub readOnly = writable;
    readOnly.accesstype = QStringLiteral("ro");
    readOnly.uplimit = QStringLiteral("77");
    QVERIFY(addObject(db, 0, 0x2000, ObjectRecord,
                      {{0, constant(Unsigned8, QStringLiteral("0x05"))}, {1, writable}, {2, readOnly},
                       {3, var(4, QStringLiteral("rw"), QStringLiteral("-1"), 0)},
                       {4, var(4, QStringLiteral("rw"), QStringLiteral("2"), 0)},
                       {5, var(Unsigned32, QStringLiteral("rw"), QStringLiteral("$NODEID+0x180"), 0)}}));
    // limit_check emits limit entries, init_static_variables gives managed tables initialisers,
    // and static_memory_specifier appends SPEC to those declarations.
    QVERIFY(setGeneralSettings(db, {{"limit_check", "1"}, {"init_static_variables", "1"},
                                    {"static_memory_specifier", "SPEC"}}));

    ProbeGenerator generator;
    const QString text = generate(db, generator);
    // 0x1000 has no u8 value: the pool is 5 (sub 0, 1 and the low limit) and 9.
    QVERIFY2(text.contains(QStringLiteral("static CORE_CONST UNSIGNED8 CORE_CONST_STORAGE_CLASS\tod_const_u8[2] = {\n"
                                          "\t(UNSIGNED8)5u,\n\t(UNSIGNED8)9u};\n")),
             qPrintable(text));
    // Both limited sub-objects end in CO_ATTR_LIMIT followed by three 16-bit numbers; they differ
    // only in the last field, 1 for sub 1 and 0 for sub 2.
    QVERIFY(text.contains(QStringLiteral("CO_ATTR_LIMIT,  (UNSIGNED16)0u, (UNSIGNED16)0u, (UNSIGNED16)1u},/* 0x2000:1*/ \n")));
    QVERIFY(text.contains(QStringLiteral("CO_ATTR_LIMIT,  (UNSIGNED16)0u, (UNSIGNED16)0u, (UNSIGNED16)0u},/* 0x2000:2*/ \n")));
    QVERIFY(!text.contains(QStringLiteral("77u")));
    // The managed table takes no node-id offset: "$NODEID+..." is no number there.
    QVERIFY(text.contains(QStringLiteral("static UNSIGNED32 CORE_STORAGE_CLASS\tod_u32[1] SPEC = {\n"
                                         "\t(UNSIGNED32)0UL /* 0x2000:5 */};\n")));
    // 384 is the node-id offset 0x180 from sub 5's $NODEID+0x180. This checks that, besides the 0
    // in od_u32 matched above, the const u32 table still holds the offset.
    QVERIFY(text.contains(QStringLiteral("\t(UNSIGNED32)384UL};\n")));
    // The two INTEGER32 values from subs 3 and 4 share one signed table, each with its own index
    // comment, in sub order.
    QVERIFY(text.contains(QStringLiteral("static INTEGER32 CORE_STORAGE_CLASS\tod_i32[2] SPEC = {\n"
                                         "\t(INTEGER32)-1L /* 0x2000:3 */,\n \t(INTEGER32)2L /* 0x2000:4 */};\n")));
    // No 16-bit table: its null line keeps the structure's shape.
    QVERIFY(text.contains(QStringLiteral("CORE_CONST CO_OD_DATA_VARIABLES_T od_data_variables = {\n"
                                         "   &od_const_u8[0]\n    , NULL\n    , &od_const_u32[0]\n")));
    // SPEC is defined as empty for gcc, since the generated declarations carry the name as
    // written.
    checkCompiles(db, false, QStringLiteral("#define SPEC\n"));
}

void tst_ObjDictGeneratorV4::compactArray()
{
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    // Sub 0 holds the count 8. Subs 1..8 are identical writable u32 values, which the compact form
    // describes with one entry.
    Subs subs;
    subs.insert(0, constant(Unsigned8, QStringLiteral("8")));
    for (quint8 s = 1; s <= 8; ++s)
        subs.insert(s, var(Unsigned32, QStringLiteral("rw"), QStringLiteral("1"), 0));
    QVERIFY(addObject(db, 0, 0x1200, ObjectArray, subs));

    // The constructor argument is passed on to ObjDictGeneratorV4. With true, the expected text
    // has CO_ATTR_COMPACT on 0x1200:1.
    ProbeGenerator generator(true);
    const QString text = generate(db, generator);
    QVERIFY2(text.contains(QStringLiteral("CORE_DTYPE_U32, CO_DSPEC_SDO_SERVER, (UNSIGNED16)1u, CO_ATTR_NUM | CO_ATTR_READ | "
                                          "CO_ATTR_WRITE | CO_ATTR_COMPACT,  (UNSIGNED16)1u},/* 0x1200:1*/ \n};\n")),
             qPrintable(text));
    // The assign row names two descriptions for eight sub-objects; with 0x1000's one description
    // that gives CO_OBJ_DESC_CNT = 3.
    QVERIFY(text.contains(QStringLiteral("\t{ 0x1200u, 2u, 8u, CO_ODTYPE_ARRAY, 1u },\n")));
    QCOMPARE(headCount(text, QStringLiteral("CO_OBJ_DESC_CNT")), 3);
    checkCompiles(db, false);
}

void tst_ObjDictGeneratorV4::unknownObjectTypeIsRunError()
{
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    // Object type 6 is outside what the generator writes.
    QVERIFY(addObject(db, 0, 0x2000, 6, {{0, constant(Unsigned8, QStringLiteral("0"))}}));
    const QString path = QDir(tempDir->path()).filePath(QStringLiteral("gen_objdict.c"));
    // An existing gen_objdict.c is planted with "old"; the final compare shows the refused run
    // leaves it as it was.
    QVERIFY(writeText(path, QStringLiteral("old")));
    ProbeGenerator generator;
    // The run returns true, so the refusal is only visible through hasError and an error text that
    // names 0x2000.
    QVERIFY(runGenerator(generator, db, tempDir->path()));
    QVERIFY(generator.hasError());
    QVERIFY2(generator.getErrorText().contains(QStringLiteral("0x2000")), qPrintable(generator.getErrorText()));
    QCOMPARE(readText(path), QStringLiteral("old"));
}

// ---- PDO mapping tables ------------------------------------------------------------------------

void tst_ObjDictGeneratorV4::pdoTables_data()
{
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QString>("bitwise");
    QTest::addColumn<bool>("routing");

    QTest::newRow("single line") << QList<int>{0} << "" << false;
    QTest::newRow("single line, bitwise") << QList<int>{0} << "1" << false;
    QTest::newRow("lines 0, 2 and 27") << QList<int>{0, 2, 27} << "" << false;
    QTest::newRow("routing") << QList<int>{0, 1} << "1" << true;
}

void tst_ObjDictGeneratorV4::pdoTables()
{
    QFETCH(QList<int>, lines);
    QFETCH(QString, bitwise);
    QFETCH(bool, routing);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (int l : lines)
        QVERIFY(addLine(db, quint8(l), 1) && addPdoLine(db, quint8(l)));
    // The 0x1F2C array has one entry; its presence, not its value, is what changes the RPDO
    // output.
    if (routing)
        QVERIFY(addObject(db, 0, 0x1F2C, ObjectArray,
                          {{0, constant(Unsigned8, QStringLiteral("1"))}, {1, constant(Unsigned32, QStringLiteral("0"))}}));
    // An empty string counts as no bitwise mapping: lengths are then given in bytes, 1u and 2u,
    // instead of bits, 8u and 16u.
    QVERIFY(db.setGeneralSetting(QStringLiteral("bitwise_mapping"), bitwise));
    // Without objects on line 1 only generateML makes the run multi-line.
    if (lines.size() > 1)
        QVERIFY(db.setMiscSetting(QStringLiteral("generateML"), QStringLiteral("true")));

    ProbeGenerator generator;
    const QString text = generate(db, generator);
    QVERIFY(!text.isEmpty());
    const bool multi = lines.size() > 1;
    // The expected lengths for the u8 and u16 entries under each bitwise setting, in bytes (1u,
    // 2u) or in bits (8u, 16u).
    const QString length8 = bitwise.isEmpty() ? QStringLiteral("1u") : QStringLiteral("8u");
    const QString length16 = bitwise.isEmpty() ? QStringLiteral("2u") : QStringLiteral("16u");
    const QString route = routing ? QStringLiteral(", {0,0}") : QString();
    for (int l : lines) {
        const QString suffix = multi ? QString(QChar(l < 26 ? 'a' + l : 'B' + l - 26)) : QString();
        // Widest mapping: 2 entries (the count of 65 has two sub-objects).
        QVERIFY2(text.contains(QStringLiteral("/* Mapping table TPDO 1*/\n"
                                              "static CORE_CONST PDO_TR_MAP_TABLE_T CORE_CONST_STORAGE_CLASS\tmapTableTPDO%1%2 = {\n"
                                              "\t(UNSIGNED8)2u,\n\t{\n"
                                              "\t\t{&od_u8[%3], %4, CORE_DTYPE_U8, 0x20000008UL },\n"
                                              "\t\t{&od_u16[%3], %5, CORE_DTYPE_U16, 0x20010010UL },\n\t}\n};\n")
                                   .arg(suffix).arg(1).arg(lines.indexOf(l)).arg(length8, length16)),
                 qPrintable(text));
        // TPDO 3 keeps its written count of 65 and its first entry, and its second of the two
        // slots holds the NULL entry.
        QVERIFY(text.contains(QStringLiteral("mapTableTPDO%1%2 = {\n\t(UNSIGNED8)65u,\n\t{\n"
                                             "\t\t{&od_u16[%3], %4, CORE_DTYPE_U16, 0x20010010UL },\n"
                                             "\t\t{NULL, (UNSIGNED8)0u, CORE_DTYPE_NON_NUMERIC, 0ul}\n\t}\n};\n")
                                  .arg(suffix).arg(3).arg(lines.indexOf(l)).arg(length16)));
        // TPDO 2's mapping is dynamic, so it has no table at all.
        QVERIFY(!text.contains(QStringLiteral("mapTableTPDO%1%2 ").arg(suffix).arg(2)));

        const QString calls = generator.pdoCalls(quint8(l));
        // In multi-line runs every init call takes the line number as its first argument.
        const QString lineArg = multi ? QStringLiteral("%1, ").arg(l) : QString();
        QVERIFY2(calls.contains(QStringLiteral("    /* initialize TPDO 1 */\n    retVal = coPdoTransmitInit(%1%2u, od_const_u8[")
                                    .arg(lineArg).arg(1)),
                 qPrintable(calls));
        QVERIFY(calls.contains(QStringLiteral(", &mapTableTPDO%1%2);\n").arg(suffix).arg(1)));
        QVERIFY(calls.contains(QStringLiteral("coPdoTransmitInit(%1%2u, ").arg(lineArg).arg(2)));
        // Exactly one call passes NULL instead of a table: TPDO 2, the dynamic one.
        QCOMPARE(calls.count(QStringLiteral(", NULL);\n")), 1); // TPDO 2: dynamic
        if (routing) {
            // With routing every RPDO entry carries an extra {0,0} field, and the table ends in a
            // NULL entry that also carries it.
            QVERIFY(text.contains(QStringLiteral("mapTableRPDO%1%2 = {\n\t(UNSIGNED8)1u,\n\t{\n"
                                                 "\t\t{&od_u8[%3], %4, CORE_DTYPE_U8, 0x20000008UL%5 },\n"
                                                 "\t\t{NULL, (UNSIGNED8)0u, CORE_DTYPE_NON_NUMERIC, 0ul,{0,0}}\n")
                                      .arg(suffix).arg(1).arg(lines.indexOf(l)).arg(length8, route)));
            // RPDO 3 does not share table 0 with RPDO 1 in the routing form; it gets its own table
            // 3.
            QVERIFY(calls.contains(QStringLiteral(", &mapTableRPDO%1%2);\n").arg(suffix).arg(3)));
        } else {
            // RPDO 1 and 3 share table 0; RPDO 2 ("RW" is static) has table 1.
            QCOMPARE(calls.count(QStringLiteral(", &mapTableRPDO%1%2);\n").arg(suffix).arg(0)), 2);
            QCOMPARE(calls.count(QStringLiteral(", &mapTableRPDO%1%2);\n").arg(suffix).arg(1)), 1);
        }
    }
    // Two "unique rpdo defintion" comments per line, one per distinct RPDO table; the misspelling
    // matches the generated text.
    if (!routing)
        QCOMPARE(text.count(QStringLiteral("/* unique rpdo defintion */\n")), 2 * lines.size());
    QString probe;
    for (int l : lines)
        probe += generator.pdoCalls(quint8(l));
    // Each init call is followed by the same retVal check the start functions use, so retVal is
    // read after every call.
    probe.replace(QStringLiteral(");\n"), QStringLiteral(");\n    if (retVal != RET_OK) {\n        return(retVal);\n    }\n"));
    // The calls are wrapped in probePdoInit and compiled with the generated file, so the table
    // names and the line arguments in them must resolve there.
    checkCompiles(db, multi, QString(), QStringLiteral("\nRET_T probePdoInit(void)\n{\n    RET_T retVal;\n") + probe
                                          + QStringLiteral("    return(RET_OK);\n}\n"));
}

void tst_ObjDictGeneratorV4::noPdoLines()
{
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    ProbeGenerator generator;
    // With no PDO objects the mapping section is its heading followed directly by the next
    // separator, with no table text between.
    QVERIFY(generate(db, generator).contains(QStringLiteral("\n/* static PDO mapping tables */\n\n\n/**********")));
}

// ---- service initialisation and start functions ------------------------------------------------

void tst_ObjDictGeneratorV4::startFunctions_data()
{
    // setup picks the extra objects or lines startFunctions adds; settings are general project
    // settings; expected and absent are fragments of gen_objdict.c.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    // With enable_dynamic the start function is coCanOpenStackInitPara and takes pCoOptions. The
    // service objects turn on error control, TIME producer, EMCY consumer, the second SDO server,
    // the SDO client and LSS master. nmtmaster 2 gives the LSS master and NMT slave branches.
    QTest::newRow("single line, services, options, CAN FD")
        << "services"
        << Settings{{"nmtmaster", "2"}, {"lss_supported", "1"}, {"event_led", "1"}, {"enable_dynamic", "1"},
                    {"canfd_supported", "1"}, {"usdo_client_cnt", "1"}, {"usdo_client_enabled", "1"}}
        << QStringList{"RET_T coCanOpenStackInitPara(\n         CO_EVENT_STORE_T pLoadFunction,\n"
                       "         CO_INIT_OPTION_T *pCoOptions\n         , BOOL_T *pModes\n    )\n",
                       "    if (pModes != NULL) {\n        serviceInitVars.fdMode[0] = pModes[0];\n    }\n",
                       "   { CO_NODE_ID_FUNCTIONS }, \n   { CO_TRUE }\n};\n",
                       "    /* initialize error control */\n    retVal = coErrorCtrlInit(od_const_u16[",
                       "], 2u);\n",
                       "    retVal = coTimeInit(CO_TRUE, CO_FALSE);\n",
                       "    retVal = coEmcyConsumerInit(1u);\n",
                       "    coLedInit();\n\n",
                       "    if (serviceInitVars.fdMode[0] == CO_TRUE) {\n         retVal = coUsdoClientInit();\n",
                       "    retVal = coSdoServerInit(2u);\n",
                       "    /* initialize sdo clients(s) */\n",
                       "        /* initialize LSS Master */\n        retVal = coLssMasterInit();\n",
                       "        /* initialize NMT slave */ \n        retVal = coNmtInit(0u);\n"}
        << QStringList{"commonInitVars", "coreStackInit", "(Node Guarding)", "CORE_HANDLE_WATCHDOG\n    }\n    CO_HANDLE"};
    // A PDO-only line: no services beyond NMT slave. usdo_client_cnt "0x10000" yields no USDO
    // client init even with CAN FD on, and fct_store of blank spaces makes the function reject any
    // load function with RET_PARAMETER_INVALID.
    QTest::newRow("single line, nothing configured")
        << "pdo"
        << Settings{{"event_led", "1"}, {"enable_dynamic", "0"}, {"usdo_client_cnt", "0x10000"},
                    {"usdo_client_enabled", "1"}, {"canfd_supported", "1"}, {"fct_store", "  "}}
        << QStringList{"RET_T coCanOpenStackInit(\n         CO_EVENT_STORE_T pLoadFunction,\n         BOOL_T *pModes\n",
                       "#else\n    if (pLoadFunction != NULL) {\n        return(RET_PARAMETER_INVALID);\n",
                       "    /* initialize NMT slave */ \n    retVal = coNmtInit(0u);\n"}
        << QStringList{"coErrorCtrlInit", "coLedInit", "coUsdoClientInit", "coSyncInit"};
    QTest::newRow("lines 0 and 2, options, core structure, UDS")
        << "lines 0 1 2"
        << Settings{{"nmtmaster", "0,2"}, {"new_init_structure", "1"}, {"fct_store", "myStore"},
                    {"udsserver_supported", "1"}}
        << QStringList{"\nUNSIGNED8 canLineTable[CAN_LINE_ARRAY_DECL] = {0, 2 };\n",
                       "RET_T coCanOpenStackInitPara(\n",
                       "        pCoInitOpt = &pCoOptions[2];\n        retVal = coCanOpenStackInit_line2(2, pCoInitOpt);\n",
                       "    retVal = coreStackInit(&commonInitVars);\n    if (retVal != RET_OK) {\n        return (retVal);\n",
                       "   \tcase 0:\n   \t\tretVal = coCanOpenStackInit_line0(canLine, pCoOptions);\n",
                       "   \tcase 2:\n",
                       // Line 0 has 15 objects and line 1 one: line 2's objects follow them.
                       "    coOdInitOdPtr(canLine, &od_assign[0], 15, od_description, ",
                       "    coOdInitOdPtr(canLine, &od_assign[16], 15, od_description, ",
                       "    /* Check dynamic options for master flag */\n    if (pCoOptions->master == 1) {\n",
                       "#else\n    (void)pLoadFunction;\n#endif",
                       "     * Currently this function is only required to initialize PDO Routing.\n",
                       // Line 0 has the fixed slave role and so does not read the options.
                       "RET_T coCanOpenStackInit_line0(\n                  UNSIGNED8 canLine,\n"
                       "                  CO_INIT_OPTION_T *pCoOptions\n       )\n{\n    RET_T retVal;\n"
                       "    (void) pCoOptions; /* currently unused */\n\n"}
        << QStringList{"   \tcase 1:", "coCanOpenStackInit_line1"};
    QTest::newRow("routing with a dynamic RPDO, CAN FD, UDS")
        << "routing"
        << Settings{{"canfd_supported", "1"}, {"usdo_client_cnt", "2,2"}, {"usdo_client_enabled", "0,1"},
                    {"udsserver_supported", "1"}}
        << QStringList{"    retVal = coPdoNetworkRouting();\n",
                       "    CAN_LINE_TYPE    CAN_LINE;\n",
                       "        serviceInitVars.fdMode[CAN_LINE] = pModes[CAN_LINE];\n",
                       "        if (pModes[canLine] == CO_TRUE) {\n            /* initialize usdo clients(s) */\n",
                       "    (void) pCoOptions; /* currently unused */\n\n"}
        << QStringList{"pCoInitOpt = &"};
    QTest::newRow("CAM11/CAM21 SDO server, line 1 empty")
        << "cam" << Settings{}
        << QStringList{"RET_T\tj1939OdInit(\n\tUNSIGNED8 canLine\n)\n{\n\tswitch (canLine) {\n\t\tcase 0:\n"}
        << QStringList{"case 1:", "coCanOpenStackInit"};
}

void tst_ObjDictGeneratorV4::startFunctions()
{
    QFETCH(QString, setup);
    QFETCH(Settings, settings);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addPdoLine(db, 0));
    bool multi = false;
    if (setup == QLatin1String("services")) {
        QVERIFY(addServiceObjects(db, 0));
    } else if (setup == QLatin1String("lines 0 1 2")) {
        QVERIFY(addLine(db, 1, 1) && addVar(db, 1, 0x1000, constant(Unsigned32, QStringLiteral("0"))));
        QVERIFY(addLine(db, 2, 1) && addPdoLine(db, 2));
        multi = true;
    } else if (setup == QLatin1String("routing")) {
        QVERIFY(addLine(db, 1, 1) && addPdoLine(db, 1));
        QVERIFY(addObject(db, 0, 0x1F2C, ObjectArray,
                          {{0, constant(Unsigned8, QStringLiteral("1"))}, {1, constant(Unsigned32, QStringLiteral("0"))}}));
        QVERIFY(addPdoCommunication(db, 1, 0x1403)
                && addMapping(db, 1, 0x1603, QStringLiteral("rw"), QStringLiteral("1"), {QStringLiteral("0x20000008")}));
        multi = true;
    } else if (setup == QLatin1String("cam")) {
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        multi = true;
    }
    // setGeneralSettings runs after the objects are added, so the settings apply to the complete
    // project.
    QVERIFY(setGeneralSettings(db, settings));

    ProbeGenerator generator;
    const QString text = generate(db, generator, setup == QLatin1String("cam"));
    QVERIFY(!text.isEmpty());
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n----\n") + text));
    for (const QString &part : absent)
        QVERIFY2(!text.contains(part), qPrintable(part));
    if (setup == QLatin1String("lines 0 1 2")) {
        // Without start options (the multi-protocol form) the run-time role is the NMT slave.
        quint16 offset = 0;
        quint16 descriptions = 0;
        const QString body = generator.writeCanOpenLineInit(2, offset, descriptions, false);
        QVERIFY(body.contains(QStringLiteral("    /* initialize NMT slave */ \n    retVal = coNmtInit(canLine, 0u);\n")));
        QVERIFY(!body.contains(QStringLiteral("pCoOptions")));
        QCOMPARE(offset, quint16(15));
    }
    // CAM output is compiled too: the cam row sets multi, and checkCompiles has no camMode
    // exception.
    checkCompiles(db, multi);
}

// Every start function the generated unit calls is defined: the unit links against the stack
// stand-in with stub bodies for the stack's own functions.
void tst_ObjDictGeneratorV4::startFunctionsLink_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("generateML, one object on line 0, line 1 empty") << "single object";
    QTest::newRow("lines 0 and 1") << "two lines";
}

void tst_ObjDictGeneratorV4::startFunctionsLink()
{
    QFETCH(QString, setup);
    // The gcc check comes before any setup, since this row does nothing else.
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    ObjectDataBase db;
    if (setup == QLatin1String("single object")) {
        QVERIFY(singleLineProject(db) && addLine(db, 1, 1));
        QVERIFY(db.setMiscSetting(QStringLiteral("generateML"), QStringLiteral("true")));
    } else {
        QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addPdoLine(db, 0) && addLine(db, 1, 1)
                && addPdoLine(db, 1));
    }
    ProbeGenerator generator;
    QVERIFY(!generate(db, generator).isEmpty());
    // The link is built in the multi-line form, so the run itself must have chosen multi-line.
    QVERIFY(generator.isMultiLine());
    // prepareCompile is used without checkCompiles, because a link needs every called function to
    // exist.
    const QStringList args = prepareCompile(db, true, QString());
    QVERIFY(!args.isEmpty());
    QString log;
    // Stub bodies for the stack's own functions are supplied by gccLinkWithStubs, so an undefined
    // symbol left in the link is a start function gen_objdict.c calls without defining.
    QVERIFY2(gccLinkWithStubs(tempDir->path(), {QStringLiteral("gen_objdict.c")}, args, &log), qPrintable(log));
}

// ---- COB-ID overwrite ---------------------------------------------------------------------------

void tst_ObjDictGeneratorV4::cobIdOverwrite_data()
{
    // lines is how many addCobIdLine lines the project gets; overwrite is the overwrite_predef
    // setting, written as one value or one value per line.
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("overwrite");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    // Single-line form: the function takes subIndex only and reads the node id with
    // coNmtGetNodeId(). SDO server 1 at 0x1200 is never touched. 0x1201 and TPDO 1 are reset from
    // their default values; RPDO 1's lowercase $nodeid value is rebuilt as nodeId + 0x200.
    QTest::newRow("single line")
        << 1 << "1"
        << QStringList{"#ifdef GEN_OVERWRITE_PREDEF_CONN_SET\nRET_T genLoadIndication(UNSIGNED8 subIndex)\n{\n"
                       "\tRET_T ret = RET_OK;\n\tUNSIGNED32 cobId = 0ul;\n\tUNSIGNED8 nodeId = coNmtGetNodeId();\n\n"
                       "\tif ((subIndex == 1) || (subIndex == 2)) {\n\n\t\t/* SDO server COB IDs */\n"
                       "\t\tret = coOdGetDefaultVal_u32(0x1201, 1, &cobId);\n\t\tif (ret == RET_OK) {\n"
                       "\t\t\tret = coOdSetCobid(0x1201, 1, cobId);\n\t\t}\n",
                       "\n\t\t/* RxPDO COB IDs */\n\t\tcobId = nodeId + 0x200;\n\t\tret = coOdSetCobid(0x1400, 1, cobId);\n\t\n"
                       "\n\t\t/* TxPDO COB IDs */\n\t\tret = coOdGetDefaultVal_u32(0x1800, 1, &cobId);\n",
                       "\t}\n\treturn ret;\n}\n#endif /* GEN_OVERWRITE_PREDEF_CONN_SET */\n"}
        << QStringList{"(0x1200,", "SDO client"};
    // In a single-line project "0,1" produces no function at all.
    QTest::newRow("single line, project-wide 0") << 1 << "0,1" << QStringList{} << QStringList{"genLoadIndication"};
    QTest::newRow("lines 0 to 2, values 0,1,2")
        << 3 << "0,1,2"
        << QStringList{"RET_T genLoadIndication(UNSIGNED8 canLine, UNSIGNED8 subIndex)\n{\n\tRET_T ret = RET_OK;\n"
                       "\tUNSIGNED32 cobId = 0ul;\n\tUNSIGNED8 nodeId = 0x00;\n\n"
                       "\tif (((subIndex == 1) || (subIndex == 2)) && (canLine == 1)) {\n"
                       "\t\tnodeId = coNmtGetNodeId(1);\n\t\t/* RxPDO COB IDs */\n"
                       "\t\tcobId = (UNSIGNED32)nodeId + (UNSIGNED32)0x200;\n\t\tret = coOdSetCobid(1, 0x1400, 1, cobId);\n\t\n"
                       "\n\t\t/* TxPDO COB IDs */\n\t\tret = coOdGetDefaultVal_u32(1, 0x1800, 1, &cobId);\n",
                       "\n\t\t/* SDO server COB IDs starting at 2nd SDO server */\n\t\tret = coOdGetDefaultVal_u32(1, 0x1201, 1, &cobId);\n"}
        << QStringList{"(canLine == 0)", "(canLine == 2)"};
    QTest::newRow("lines 0 to 2, all 0") << 3 << "0,0,0" << QStringList{} << QStringList{"genLoadIndication"};
}

void tst_ObjDictGeneratorV4::cobIdOverwrite()
{
    QFETCH(int, lines);
    QFETCH(QString, overwrite);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (int l = 0; l < lines; ++l)
        QVERIFY(addCobIdLine(db, quint8(l)));
    // The value string is stored as given; each row supplies its own per-line form.
    QVERIFY(db.setGeneralSetting(QStringLiteral("overwrite_predef"), overwrite));
    ProbeGenerator generator;
    const QString text = generate(db, generator);
    QVERIFY(!text.isEmpty());
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n----\n") + text));
    for (const QString &part : absent)
        QVERIFY2(!text.contains(part), qPrintable(part));
    // gen_define.h switches the function on for a project-wide value only; the per-line
    // form is compiled as well.
    checkCompiles(db, lines > 1, QString(), QString(),
                  lines > 1 ? QStringList{QStringLiteral("-DGEN_OVERWRITE_PREDEF_CONN_SET=1u")} : QStringList{});
}

// ---- string defaults ------------------------------------------------------------------------------

void tst_ObjDictGeneratorV4::stringDefaults()
{
    ObjectDataBase db;
    QVERIFY(singleLineProject(db));
    QVERIFY(db.setGeneralSetting(QStringLiteral("generate_string_defaults"), QStringLiteral("1")));
    // With no strings in the project, the function still exists with an empty body and returns
    // RET_OK.
    ProbeGenerator empty;
    QVERIFY(generate(db, empty).contains(QStringLiteral("RET_T userOverwriteStringDefaultvalues(void)\n{\n\n"
                                                        "    return(RET_OK);\n}\n")));

    // Application string variables (implementation 2) with a fixed storage size; the defaults are
    // copied into them by memcpy.
    auto appString = [](quint16 type, const QString &value, int size, const QString &name) {
        Sub record = var(type, QStringLiteral("rw"), value, 2, name);
        record.size = size;
        return record;
    };
    // The "$s" in appBytes$s becomes the sub-index, so sub 2 is written as appBytes2.
    QVERIFY(addObject(db, 0, 0x2000, ObjectRecord,
                      {{0, constant(Unsigned8, QStringLiteral("2"))},
                       {1, appString(9, QStringLiteral("Hello"), 5, QStringLiteral("appHello"))},
                       {2, appString(10, QStringLiteral("|x0A0b"), 4, QStringLiteral("appBytes$s"))}}));
    QVERIFY(addVar(db, 0, 0x2001, appString(9, QStringLiteral("*/ long"), 4, QStringLiteral("appCut"))));
    // A line with a single object has no string defaults.
    QVERIFY(addLine(db, 1, 1) && addVar(db, 1, 0x2000, appString(9, QStringLiteral("x"), 1, QStringLiteral("appLine1"))));

    ProbeGenerator generator;
    const QString text = generate(db, generator);
    // The two-digit hex value fills 2 of its 4 bytes and is padded with zeros. The array ends with
    // a single 0x00.
    QVERIFY2(text.contains(QStringLiteral(
                 "\n/* definition of string default values for variables */\n"
                 "static CORE_CONST char stringDefaultValues[] = {\n"
                 "/* Hello */ \n0x48, 0x65, 0x6c, 0x6c, 0x6f, \n"
                 "/* 0A0b */ \n0x0a, 0x0b, 0x00, 0x00, \n"
                 "/* * / long */ \n0x2a, 0x2f, 0x20, 0x6c, \n"
                 "0x00}; \n\n")),
             qPrintable(text));
    // The offsets are running sums of the sizes: Hello takes 0..4, so the next string starts at 5,
    // and 5 + 4 gives 9 for appCut.
    QVERIFY(text.contains(QStringLiteral("RET_T userOverwriteStringDefaultvalues(void)\n{\n"
                                         "    /* 0: 2000 - 1 */\n    memcpy(appHello, &stringDefaultValues[0], 5);\n"
                                         "    /* 0: 2000 - 2 */\n    memcpy(appBytes2, &stringDefaultValues[5], 4);\n"
                                         "    /* 0: 2001 - 0 */\n    memcpy(appCut, &stringDefaultValues[9], 4);\n"
                                         "\n    return(RET_OK);\n}\n")));
    QVERIFY(!text.contains(QStringLiteral("appLine1, ")));
    // Exactly one warning: the truncated 0x2001:0. The padded hex string raises none.
    QCOMPARE(generator.getWarnings().size(), 1);
    QVERIFY(generator.getWarnings().constFirst().contains(QStringLiteral("0x2001:0")));
    checkCompiles(db, true,
                  QStringLiteral("extern char appHello[5];\nextern OCTET_STRING appBytes2[4];\nextern char appCut[4];\n"
                                 "extern char appLine1[1];\n"));
}

// ---- compile checks --------------------------------------------------------------------------

void tst_ObjDictGeneratorV4::richProjectCompiles_data()
{
    // compact is passed to the generator's constructor, as in compactArray.
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("compact");
    QTest::newRow("single line") << 1 << false;
    QTest::newRow("three lines, compact") << 3 << true;
}

void tst_ObjDictGeneratorV4::richProjectCompiles()
{
    QFETCH(int, lines);
    QFETCH(bool, compact);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (quint8 l = 0; l < lines; ++l)
        QVERIFY(addLine(db, l, 1) && addRichLine(db, l));
    // static_srdo_data "1" together with limit_check and init_static_variables turns on every
    // optional table for the rich lines.
    QVERIFY(setGeneralSettings(db, {{"limit_check", "1"}, {"init_static_variables", "1"},
                                    {"static_srdo_data", "1"}, {"fct_nmt", "myNmt"}}));
    ProbeGenerator generator(compact);
    const QString text = generate(db, generator);
    QVERIFY(!text.isEmpty());
    // The head counts must equal the entry lines actually written in od_assign and od_description;
    // a count that drifts from its table fails here before gcc runs.
    QCOMPARE(headCount(text, QStringLiteral("CO_OD_ASSIGN_CNT")), tableEntries(text, QStringLiteral("od_assign[")));
    QCOMPARE(headCount(text, QStringLiteral("CO_OBJ_DESC_CNT")), tableEntries(text, QStringLiteral("od_description[")));
    if (lines > 1) {
        // Shared sub-objects are described on line 0 only; the other lines point there.
        QVERIFY(!text.contains(QStringLiteral("/* 1-0x2002:")));
        QCOMPARE(text.count(QStringLiteral("\t{ 0x2002u, 2u, 1u, CO_ODTYPE_STRUCT, ")), lines);
    }
    checkCompiles(db, lines > 1, QLatin1String(appHeader));
}

void tst_ObjDictGeneratorV4::corpusFilesCompile_data()
{
    QTest::addColumn<QString>("file");
    const QString folder = qzwCorpusPath("/eds");
    // Both .eds and .dcf files are taken from every subfolder. Sorting fixes the row order across
    // file systems.
    QDirIterator it(folder, {QStringLiteral("*.eds"), QStringLiteral("*.dcf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    // An empty corpus still gets one row, with an empty path, so the test skips instead of failing
    // for lack of data.
    if (files.isEmpty())
        QTest::newRow("no corpus") << QString();
    // Each row is named by its path below the corpus folder, which keeps names unique across
    // subfolders.
    for (const QString &file : files)
        QTest::newRow(qPrintable(QDir(folder).relativeFilePath(file))) << file;
}

void tst_ObjDictGeneratorV4::corpusFilesCompile()
{
    QFETCH(QString, file);
    if (file.isEmpty())
        QSKIP("the corpus of device descriptions is not present");
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1));
    EDSImporter importer;
    importer.setIndexRange(0x1000, 0xFFFF);
    importer.setLine(0);
    importer.setDataBase(&db);
    QVERIFY(importer.setFile(file));
    // DCF mode is chosen by extension, case-insensitively, so ".DCF" files are read in DCF mode
    // too.
    importer.setDcfMode(file.endsWith(QLatin1String(".dcf"), Qt::CaseInsensitive));
    QStringList errors;
    // Import errors are collected through the signal and printed if the import fails.
    connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError), this,
            [&errors](const QString &text) { errors.append(text); });
    // The importer runs asynchronously: start() launches it and wait() blocks until it finishes,
    // so lastImportSucceeded is only read after the import is done.
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY2(importer.lastImportSucceeded(), qPrintable(errors.join(QLatin1Char('\n'))));
    ProbeGenerator generator;
    const QString text = generate(db, generator);
    // A value its type cannot hold refuses the run, naming the value (co-sdev.dcf writes a REAL32
    // as bits and a TIME_OF_DAY as days and milliseconds); nothing is written changed.
    if (text.isEmpty() && generator.getErrorText().contains(QStringLiteral("was not generated: The value"))) {
        // An error text ending in ":" has no value after it, so the refusal would not name the
        // offending value.
        QVERIFY2(!generator.getErrorText().trimmed().endsWith(QLatin1Char(':')), qPrintable(generator.getErrorText()));
        return;
    }
    QVERIFY2(!text.isEmpty(), qPrintable(generator.getErrorText()));
    // Types the stack does not know are described as domains, and the run says so.
    for (const QString &warning : generator.getWarnings())
        QVERIFY2(warning.contains(QStringLiteral("described as DOMAIN")), qPrintable(warning));
    checkCompiles(db, false);
}

// ---- data types ----------------------------------------------------------------------------------

// Every type of the data-type table, as managed variable and as managed constant: the check
// refuses it with a message naming object and type, or the V4 description compiles against the
// V4 stack's data types.
void tst_ObjDictGeneratorV4::everyDataType_data()
{
    // One row per data type code and implementation: 0 for a managed variable with "rw", 1 for a
    // constant with "const".
    QTest::addColumn<quint16>("type");
    QTest::addColumn<quint8>("implementation");
    // The codes come from COHelper's table, so types added there are tested without editing this
    // list.
    for (const quint16 type : COHelper::dataTypeCodes()) {
        for (const quint8 implementation : {quint8(0), quint8(1)}) {
            QTest::addRow("%s %s", qPrintable(COHelper::index2DataTypeString(type)),
                          implementation == 0 ? "variable" : "constant")
                << type << implementation;
        }
    }
}

void tst_ObjDictGeneratorV4::everyDataType()
{
    QFETCH(quint16, type);
    QFETCH(quint8, implementation);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1) && addCANopenDevice(db, 0));
    // Strings get "abc", domains no value, and every other type "1".
    QString value = QStringLiteral("1");
    if (COHelper::isString(type))
        value = QStringLiteral("abc");
    else if (type == CAN::DT_DOMAIN)
        value.clear();
    // 0x3000 is outside the communication area, and the checker's messages are filtered by that
    // object.
    QVERIFY(addVar(db, 0, 0x3000, sub(type, implementation == 1 ? QStringLiteral("const") : QStringLiteral("rw"), value,
                                      implementation)));

    ModelChecker checker;
    QStringList errors;
    // Only error lines naming "Object 0x3000" are kept, so messages about the device objects added
    // by addCANopenDevice are ignored.
    QObject::connect(&checker, &ModelChecker::newError, &checker, [&errors](const QString &text) {
        if (text.contains(QLatin1String("Error")) && text.contains(QLatin1String("Object 0x3000")))
            errors.append(text);
    });
    bool corrected = false;
    // The corrected flag is not checked here; the test only reads the errors.
    checker.checkCANopenLine(0, &db, &corrected);
    // storageDataType is 0 for a type the generator has no storage for.
    const bool stored = COHelper::storageDataType(type) != 0;
    // For types with storage, only two refusals are allowed: a string as a managed variable and a
    // domain as a constant. Types without storage must be refused with a message naming the type.
    if (!errors.isEmpty()) {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(stored ? (COHelper::isString(type) && implementation == 0) || (type == CAN::DT_DOMAIN && implementation == 1)
                        : errors.first().contains(COHelper::index2DataTypeString(type)),
                 qPrintable(errors.first()));
        return;
    }
    // A type with no storage that the checker passed means the check and the generator disagree,
    // so the row fails at this point.
    QVERIFY2(stored, "a type without storage passed the check");
    ProbeGenerator generator;
    const QString text = generate(db, generator);
    QVERIFY2(!text.isEmpty(), qPrintable(generator.getErrorText()));
    // The entry must name a CORE_DTYPE_ constant.
    QVERIFY(text.contains(QStringLiteral("CORE_DTYPE_")));
    checkCompiles(db, false);
}

// ---- stand-in ------------------------------------------------------------------------------------

// The V4 stand-in is as strict as the stack: each fixture is what a faulty generator could write,
// and the compile refuses it; a sound form of the same lines comes before its faults.
void tst_ObjDictGeneratorV4::standInRefuses_data()
{
    // defines go before stackstub.h is included, so CO_MAX_MAP_ENTRIES, CAN_MULTI_LINE_CNT and
    // CORE_CANFD_SUPPORTED shape its declarations; body is the code compiled after it.
    QTest::addColumn<QString>("defines");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("compiles");
    // A maximum of 2 map entries; the mapping rows below have 2 entries in the row that compiles
    // and 3 in the row that does not.
    const QString oneLine = QStringLiteral("#define CO_MAX_MAP_ENTRIES 2u\n");
    // Two lines, for the common-init list that has an entry per line.
    const QString twoLines = oneLine + QStringLiteral("#define CAN_MULTI_LINE_CNT 2u\n");
    // An entry order the generator also writes: sub-index, data type, specification, 16-bit index,
    // attributes, 16-bit field; rows swap or change the middle pair.
    const QString description = QStringLiteral("const CO_OBJECT_DESC_T d[] = { { (UNSIGNED8)0u, %1, (UNSIGNED16)0u, "
                                               "CO_ATTR_READ, (UNSIGNED16)0u } };\n");
    QTest::newRow("sound description") << oneLine << description.arg(QStringLiteral("CORE_DTYPE_U8, CO_DSPEC_CONST"))
                                       << true;
    QTest::newRow("type and specification swapped")
        << oneLine << description.arg(QStringLiteral("CO_DSPEC_CONST, CORE_DTYPE_U8")) << false;
    // The specification sits in the UNSIGNED16 slot and the number in its place, so the types do
    // not line up and the compile must fail.
    QTest::newRow("specification shifted into the table index")
        << oneLine
        << QStringLiteral("const CO_OBJECT_DESC_T d[] = { { (UNSIGNED8)0u, CORE_DTYPE_U8, (UNSIGNED16)0u, CO_DSPEC_CONST, "
                          "CO_ATTR_READ, (UNSIGNED16)0u } };\n")
        << false;
    QTest::newRow("width held in a wider type") << oneLine << description.arg(QStringLiteral("CORE_DTYPE_U12, CO_DSPEC_VAR"))
                                                << false;
    QTest::newRow("type without its name") << oneLine << description.arg(QStringLiteral("CORE_DTYPE_, CO_DSPEC_VAR"))
                                           << false;
    QTest::newRow("classic class") << oneLine << description.arg(QStringLiteral("CO_DTYPE_U8_CONST, CO_DSPEC_CONST"))
                                   << false;
    QTest::newRow("specification without its kind") << oneLine << description.arg(QStringLiteral("CORE_DTYPE_U8, CO_DSPEC"))
                                                    << false;

    // A one-byte variable and a one-entry map table with room for %1 entries.
    const QString map = QStringLiteral("static UNSIGNED8 v;\nconst PDO_TR_MAP_TABLE_T m = { 1u, { %1 } };\n");
    const QString entry = QStringLiteral("{ &v, 8u, CORE_DTYPE_U8, 0x20000008UL }");
    QTest::newRow("mapping as long as the longest") << oneLine << map.arg(entry + QStringLiteral(", ") + entry) << true;
    QTest::newRow("mapping longer than the longest")
        << oneLine << map.arg(entry + QStringLiteral(", ") + entry + QStringLiteral(", ") + entry) << false;
    // CO_TRUE stands where the data type goes, and must not be accepted there.
    QTest::newRow("mapping entry with the classic numeric flag")
        << oneLine << map.arg(QStringLiteral("{ &v, 8u, CO_TRUE, 0x20000008UL }")) << false;

    // A J1939 signal takes a CORE_DTYPE_ type in its last field; a bare 7u there must fail.
    QTest::newRow("J1939 signal") << oneLine
                                  << QStringLiteral("const J1939_MAPPING_T m[] = { { 110u, 8u, 7u, CORE_DTYPE_U7 } };\n")
                                  << true;
    QTest::newRow("J1939 signal with a number for its type")
        << oneLine << QStringLiteral("const J1939_MAPPING_T m[] = { { 110u, 8u, 7u, 7u } };\n") << false;
    QTest::newRow("raw CAN signal with length and type swapped")
        << oneLine << QStringLiteral("static UNSIGNED8 v;\nconst CORE_MAPPING_T m[] = { { &v, 0u, CORE_DTYPE_U8, 8u } };\n")
        << false;

    // CAN FD defines the trailer fields of the PGN configuration.
    const QString fd = oneLine + QStringLiteral("#define CORE_CANFD_SUPPORTED 1u\n");
    // A PGN configuration whose second-to-last position (%1) takes the trailer format then the
    // assurance type; the next row swaps them.
    const QString pgn = QStringLiteral("const J1939_PGN_CONFIG_T p = { 0xfec0ul, NULL, NULL, 0u, 100u, 0u, 6u, %1, 0u };\n");
    QTest::newRow("FD trailer") << fd << pgn.arg(QStringLiteral("J1939_ATF_MANU_CYBERSEC_32, J1939_ADT_MANU_CYBERSEC"))
                                << true;
    QTest::newRow("FD trailer format and assurance swapped")
        << fd << pgn.arg(QStringLiteral("J1939_ADT_MANU_CYBERSEC, J1939_ATF_MANU_CYBERSEC_32")) << false;
    // Variant then length: a swapped pair, or a variant the stack lacks, must fail.
    const QString safe = QStringLiteral("const SDG_REC_CONFIG_T r = { 0x18fec0ul, 100ul, 10ul, %1 };\n");
    QTest::newRow("safe PGN") << oneLine << safe.arg(QStringLiteral("SDG_TYPE_2, 3")) << true;
    QTest::newRow("safe PGN variant and length swapped") << oneLine << safe.arg(QStringLiteral("3, SDG_TYPE_2")) << false;
    QTest::newRow("safe PGN variant the stack lacks") << oneLine << safe.arg(QStringLiteral("SDG_TYPE_3, 3")) << false;

    // The list after the first field has one entry per CAN line; with no line count defined,
    // stackstub.h sizes it for one line.
    const QString common = QStringLiteral("CORE_COMMON_INIT_VAL_T c = { 1u, { %1 }, { 1u }, { 1u }, { 1u } };\n");
    QTest::newRow("one entry per line") << oneLine << common.arg(QStringLiteral("1u")) << true;
    QTest::newRow("list longer than the lines") << oneLine << common.arg(QStringLiteral("1u, 2u")) << false;
    QTest::newRow("list of two lines") << twoLines << common.arg(QStringLiteral("1u, 2u")) << true;
    // fdMode only exists in the structure when CORE_CANFD_SUPPORTED is defined.
    QTest::newRow("FD modes without CAN FD")
        << oneLine << QStringLiteral("void f(CORE_COMMON_INIT_VAL_T *c) { c->fdMode[0] = CO_TRUE; }\n") << false;
    QTest::newRow("FD modes with CAN FD")
        << oneLine + QStringLiteral("#define CORE_CANFD_SUPPORTED 1u\n")
        << QStringLiteral("void f(CORE_COMMON_INIT_VAL_T *c) { c->fdMode[0] = CO_TRUE; }\n") << true;
}

void tst_ObjDictGeneratorV4::standInRefuses()
{
    QFETCH(QString, defines);
    QFETCH(QString, body);
    QFETCH(bool, compiles);
    // These rows need only gcc and stackstub.h, not a generator run.
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    const QString dir = tempDir->path();
    // The file holds only defines, stackstub.h and the body, with no generated code and no app.h.
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")),
                      defines + QStringLiteral("#define STACKSTUB_V4 1\n#include \"stackstub.h\"\n") + body));
    QString log;
    // The compile result must equal the row's expectation; a compile that succeeds where it should
    // fail counts as a failure too.
    QVERIFY2(gccSyntaxCheck(dir, QStringLiteral("probe.c"), {}, &log) == compiles, qPrintable(log));
}

// The tests run without a GUI application object, since nothing here needs widgets.
QTEST_GUILESS_MAIN(tst_ObjDictGeneratorV4)
#include "tst_objdictgeneratorv4.moc"
