/*
 * Tests the generator that writes the virtual object dictionary file gen_vobjdict.c, in its
 * classic and V4 forms. Each test builds an object database with the fixture helpers, runs a
 * generator into a fresh temporary folder and checks fragments of the generated description and
 * assign tables. Where gcc is present, it then writes the matching define header beside that file
 * and syntax-checks both together. Other tests cover objects shared between lines, the
 * hasVirtualObjects query, and runs that report an error and leave an existing output file
 * unchanged.
 */
#include "generation/generatorfactory.h"
#include "generators/define/codefinegenerator.h"
#include "generators/define/gendefinegenerator.h"
#include "generators/objdict/vobjdictgenerator.h"

#include "../fixtures/generatorfixtures.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;

namespace {

// Builds a sub-object with default value "0" and 3 as the last argument, the form used for every
// virtual sub-object below; access defaults to read-write.
Sub virtualSub(quint16 type, const QString &access = QStringLiteral("rw"))
{
    return sub(type, access, QStringLiteral("0"), 3);
}

// Line 0 with the device type and the virtual objects of the tests.
bool virtualProject(ObjectDataBase &db)
{
    // Sub-indices 0 to 4 plus 255 give six entries with 255 as the highest, which the expected
    // assign rows show as "6u, 255u".
    Subs array;
    for (quint8 s : {0, 1, 2, 3, 4, 255})
        array.insert(s, virtualSub(s == 0 ? Unsigned8 : Unsigned16));
    // Object 0x1000 is built without the virtual marker, so no output entry may mention it; the
    // tables test checks this.
    return db.createNewDataBase() && addLine(db, 0, 1)
           && addVar(db, 0, 0x1000, sub(Unsigned32, QStringLiteral("ro"), QStringLiteral("0x191"), 1))
           && addObject(db, 0, 0x2100, ObjectArray, array)
           // Sub-index 3 alone is virtual.
           && addObject(db, 0, 0x2101, ObjectRecord,
                        {{0, sub(Unsigned8, QStringLiteral("ro"), QStringLiteral("3"), 1)},
                         {1, sub(Unsigned8, QStringLiteral("rw"), QStringLiteral("0"), 0)},
                         {3, virtualSub(15)}})
           && addVar(db, 0, 0x2102, virtualSub(12, QStringLiteral("ro")));
}

} // namespace

// QTest runs each private slot as a test; the init and cleanup slots run around every one of them.
class tst_VobjDictGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }
    // A fresh folder per test keeps one test's gen_vobjdict.c from being read by the next.
    void init() { tempDir.renew(); }
    void cleanup() { tempDir.release(); }

    void tables_data();
    void tables();
    void sharedLines();
    void arrayWithoutEntries();
    void hasVirtualObjects();
    void unknownObjectTypeIsRunError();
    void typeWithoutStorageIsRunError();

private:
    TestFolder tempDir;
    // Returns the generated text, or an empty string if creation, the run or the generator failed,
    // so callers only need an isEmpty check.
    QString generate(ObjectDataBase &db, bool v4, bool compact, bool special);
    void checkCompiles(ObjectDataBase &db, bool v4, bool multiLine);
};

QString tst_VobjDictGenerator::generate(ObjectDataBase &db, bool v4, bool compact, bool special)
{
    GeneratorSetup setup;
    setup.compactArray = compact;
    setup.specialVirtualObjects = special;
    const auto kind = v4 ? GeneratorFactory::VobjDictV4 : GeneratorFactory::VobjDict;
    std::unique_ptr<AbstractGenerator> generator(GeneratorFactory::create(kind, setup));
    // A run can return true and still set hasError, so both are checked before the file is read.
    if (!generator || !runGenerator(*generator, db, tempDir->path()) || generator->hasError())
        return QString();
    return readText(QDir(tempDir->path()).filePath(QStringLiteral("gen_vobjdict.c")));
}

// Needs gen_vobjdict.c to be in the folder already, so call it only after generate or a run has
// written it. The define generator for the same stack variant writes the header that supplies
// CO_VOD_ASSIGN_CNT.
void tst_VobjDictGenerator::checkCompiles(ObjectDataBase &db, bool v4, bool multiLine)
{
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    const QString dir = tempDir->path();
    QVERIFY(writeStackHeaders(dir, v4));
    std::unique_ptr<AbstractGenerator> define(v4 ? static_cast<AbstractGenerator *>(new GenDefineGenerator)
                                                 : new CoDefineGenerator);
    QVERIFY(runGenerator(*define, db, dir));
    QVERIFY2(!define->hasError(), qPrintable(define->getErrorText()));
    // vod_assign holds exactly the objects gen_define.h counts; vod_description may hold
    // fewer entries than counted (shared and compacted sub-objects).
    QString text = readText(QDir(dir).filePath(QStringLiteral("gen_vobjdict.c")));
    // With the size left fixed, too few initializers would compile silently. Unsized, the array
    // takes its length from the generated rows, so the check below compares the real row count.
    text.replace(QStringLiteral("vod_assign[CO_VOD_ASSIGN_CNT]"), QStringLiteral("vod_assign[]"));
    // If the row count differs from CO_VOD_ASSIGN_CNT, the array size becomes -1 and the compile
    // fails.
    text += QStringLiteral("typedef char assignCountCheck[(sizeof(vod_assign) / sizeof(vod_assign[0]) "
                           "== CO_VOD_ASSIGN_CNT) ? 1 : -1];\n");
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")), text));
    QStringList args{QStringLiteral("-Wall"), QStringLiteral("-Wextra")};
    // Multi-line projects need the stub headers built with their multi-line variant.
    if (multiLine)
        args << QStringLiteral("-DSTACKSTUB_MULTI_LINE");
    QString log;
    QVERIFY2(gccSyntaxCheck(dir, QStringLiteral("probe.c"), args, &log), qPrintable(log + text));
}

// In the classic row, 0x2100 fills description slots 0 to 5. The single virtual sub-object of
// 0x2101 takes slot 6, so 0x2102 starts at 7. With compaction, 0x2100 drops to two entries:
// sub-index 0 plus one CO_ATTR_COMPACT entry for the rest. With special virtual objects, the entry
// for sub-index 1 carries 0x2100 where the other rows have 0, and CO_ATTR_COMPACT does not follow
// CO_ATTR_DYNOD in it.
void tst_VobjDictGenerator::tables_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("special");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("classic")
        << false << false << false
        << QStringList{"\t{ (UNSIGNED8)0u, CO_DTYPE_U8_PTR   , (UNSIGNED16)0u, CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_WRITE | "
                       "CO_ATTR_DYNOD,  (UNSIGNED16)0u},/* 0x2100:0*/ \n",
                       "\t{ (UNSIGNED8)255u, CO_DTYPE_U16_PTR  , (UNSIGNED16)4u, ",
                       "\t{ (UNSIGNED8)3u, CO_DTYPE_DOMAIN   , (UNSIGNED16)0u, CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_DYNOD,",
                       "\t{ (UNSIGNED8)0u, CO_DTYPE_U48_PTR  , (UNSIGNED16)0u, CO_ATTR_NUM | CO_ATTR_READ | CO_ATTR_DYNOD,",
                       "vod_assign[CO_VOD_ASSIGN_CNT] = {\n\t{ 0x2100u, 6u, 255u, CO_ODTYPE_ARRAY, 0u },\n"
                       "\t{ 0x2101u, 1u, 3u, CO_ODTYPE_STRUCT, 6u },\n\t{ 0x2102u, 1u, 0u, CO_ODTYPE_VAR, 7u },\n};\n"};
    QTest::newRow("V4, compact")
        << true << true << false
        << QStringList{"\t{ (UNSIGNED8)1u, CORE_DTYPE_U16, CO_DSPEC_PTR, (UNSIGNED16)0u, CO_ATTR_NUM | CO_ATTR_READ | "
                       "CO_ATTR_WRITE | CO_ATTR_DYNOD | CO_ATTR_COMPACT,  (UNSIGNED16)0u},/* 0x2100:1*/ \n"
                       "\t{ (UNSIGNED8)3u, CORE_DTYPE_DOMAIN, CO_DSPEC_PTR, ",
                       "CORE_CONST CO_OD_ASSIGN_T CORE_CONST_STORAGE_CLASS vod_assign[CO_VOD_ASSIGN_CNT] = {\n"
                       "\t{ 0x2100u, 2u, 255u, CO_ODTYPE_ARRAY, 0u },\n"};
    QTest::newRow("V4, special")
        << true << true << true
        << QStringList{"\t{ (UNSIGNED8)1u, CORE_DTYPE_U16, CO_DSPEC_PTR, (UNSIGNED16)0x2100u, CO_ATTR_NUM | CO_ATTR_READ | "
                       "CO_ATTR_WRITE | CO_ATTR_DYNOD,  (UNSIGNED16)0u},/* 0x2100:1*/ \n\t{ (UNSIGNED8)3u,"};
}

void tst_VobjDictGenerator::tables()
{
    QFETCH(bool, v4);
    QFETCH(bool, compact);
    QFETCH(bool, special);
    QFETCH(QStringList, expected);

    ObjectDataBase db;
    QVERIFY(virtualProject(db));
    const QString text = generate(db, v4, compact, special);
    QVERIFY(!text.isEmpty());
    // On failure, the message shows the missing fragment and the whole generated text.
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral("\n----\n") + text));
    QVERIFY(!text.contains(QStringLiteral("0x1000")));
    checkCompiles(db, v4, false);
}

void tst_VobjDictGenerator::sharedLines()
{
    ObjectDataBase db;
    QVERIFY(virtualProject(db));
    Sub shared = virtualSub(Unsigned32);
    shared.sharedlines = true;
    Sub sharedCount = sub(Unsigned8, QStringLiteral("ro"), QStringLiteral("1"), 1);
    sharedCount.sharedlines = true;
    for (quint8 l : {quint8(0), quint8(1), quint8(2)}) {
        if (l != 0)
            QVERIFY(addLine(db, l, 1) && addVar(db, l, 0x1000, sub(Unsigned32, QStringLiteral("ro"), QStringLiteral("0"), 1)));
        QVERIFY(addObject(db, l, 0x2200, ObjectRecord, {{0, sharedCount}, {1, shared}}));
    }
    const QString text = generate(db, true, false, false);
    QVERIFY(text.contains(QStringLiteral("/* 0-0x2200:1*/ \n")));
    QVERIFY(!text.contains(QStringLiteral("/* 2-0x2200:")));
    // Every line's entry of 0x2200 points at line 0's single description.
    QCOMPARE(text.count(QStringLiteral("\t{ 0x2200u, 1u, 1u, CO_ODTYPE_STRUCT, 8u },\n")), 3);
    checkCompiles(db, true, true);
}

// An array with sub-index 0 alone is described by that one compact entry.
void tst_VobjDictGenerator::arrayWithoutEntries()
{
    ObjectDataBase db;
    QVERIFY(virtualProject(db));
    QVERIFY(addObject(db, 0, 0x2400, ObjectArray, {{0, virtualSub(Unsigned8)}}));
    const QString text = generate(db, true, true, false);
    QVERIFY2(text.contains(QStringLiteral("CO_ATTR_DYNOD | CO_ATTR_COMPACT,  (UNSIGNED16)0u},/* 0x2400:0*/ \n")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\t{ 0x2400u, 1u, 0u, CO_ODTYPE_ARRAY, ")));
    checkCompiles(db, true, false);
}

void tst_VobjDictGenerator::hasVirtualObjects()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addLine(db, 0, 1)
            && addVar(db, 0, 0x1000, sub(Unsigned32, QStringLiteral("ro"), QStringLiteral("0"), 1)));
    // A virtual object on a line with a single object does not count.
    QVERIFY(addLine(db, 1, 1) && addVar(db, 1, 0x2000, virtualSub(Unsigned8)));
    // The query is made without running the generator, only after setDataBase.
    VobjDictGeneratorV4 generator;
    QCOMPARE(generator.setDataBase(&db), AbstractGenerator::StatusOk);
    QVERIFY(!generator.hasVirtualObjects());
    QVERIFY(addVar(db, 0, 0x2000, virtualSub(Unsigned8)));
    QVERIFY(generator.hasVirtualObjects());
}

void tst_VobjDictGenerator::unknownObjectTypeIsRunError()
{
    ObjectDataBase db;
    QVERIFY(virtualProject(db));
    // 6 is passed as an object type that none of the kinds used above match.
    QVERIFY(addObject(db, 0, 0x2300, 6, {{0, virtualSub(Unsigned8)}}));
    const QString path = QDir(tempDir->path()).filePath(QStringLiteral("gen_vobjdict.c"));
    // A known old content shows whether the failed run rewrote the file.
    QVERIFY(writeText(path, QStringLiteral("old")));
    VobjDictGenerator generator;
    // The run itself returns true; the failure is only visible through hasError and the error
    // text.
    QVERIFY(runGenerator(generator, db, tempDir->path()));
    QVERIFY(generator.hasError());
    QVERIFY(generator.getErrorText().contains(QStringLiteral("0x2300")));
    QCOMPARE(readText(path), QStringLiteral("old"));
}

// The classic stack has no data-type class for INTEGER64: the run names the object and the
// type instead of writing a class name that would not compile, and the old file stays.
void tst_VobjDictGenerator::typeWithoutStorageIsRunError()
{
    ObjectDataBase db;
    QVERIFY(virtualProject(db));
    // Type code 21 is the one whose error text must name INTEGER64.
    QVERIFY(addVar(db, 0, 0x2301, virtualSub(21)));
    const QString path = QDir(tempDir->path()).filePath(QStringLiteral("gen_vobjdict.c"));
    QVERIFY(writeText(path, QStringLiteral("old")));
    VobjDictGenerator generator;
    QVERIFY(runGenerator(generator, db, tempDir->path()));
    QVERIFY(generator.hasError());
    QVERIFY2(generator.getErrorText().contains(QStringLiteral("0x2301"))
                 && generator.getErrorText().contains(QStringLiteral("INTEGER64")),
             qPrintable(generator.getErrorText()));
    QCOMPARE(readText(path), QStringLiteral("old"));
}

// Provides a main without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(tst_VobjDictGenerator)
#include "tst_vobjdictgenerator.moc"
