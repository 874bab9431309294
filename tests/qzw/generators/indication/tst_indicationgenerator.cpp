/*
 * Tests the static indication header generator in its classic and V4 flavours. Each case builds a
 * small database, stores general settings that name indication functions, runs the generator into
 * a per-test folder and reads back gen_indication.h. body compares the text between the include
 * guard and the closing #endif against the expected prototypes. allRowsCompile gives every table
 * item a function and checks the header with gcc. unopenableFileEndsRun turns the output path into
 * a folder, so the run ends with an error. The generate helper returns an empty string on any
 * failure, so a failed run shows up as a text mismatch.
 */
#include "generation/generatorfactory.h"
#include "generators/indication/indicationgenerator.h"

#include "../fixtures/generatorfixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GeneratorFixtures;

using Settings = QMap<QString, QString>;

namespace {

// Expected body whenever no item yields a prototype: blank or whitespace-only names, items the
// flavour does not know, or USDO items that are not enabled.
const QString noIndications = QStringLiteral("/* \n"
                                             "   There are not any static indication functions defined.\n"
                                             "   If there were some, they would be declared here. \n"
                                             " */\n");

// Every item of both flavours' tables, each naming a function of its own.
Settings allItems()
{
    // QMap keeps the keys sorted, so the generator cannot take its output order from this map; the
    // "classic, table order" row relies on that.
    Settings settings;
    for (const char *item :
         {"fct_sdo_server_read", "fct_sdo_server_write", "fct_sdo_server_check_write", "fct_pdo", "fct_pdo_receive",
          "fct_pdo_sync", "fct_pdo_update", "fct_nmt", "fct_errctrl", "fct_sync", "fct_sync_finished",
          "fct_led_green", "fct_led_red", "fct_can", "fct_cfgman", "fct_flyma", "fct_sdo_client_read",
          "fct_sdo_client_write", "fct_emcy", "fct_emcy_consumer", "fct_time", "fct_store", "fct_store_clear",
          "fct_store_save", "fct_lss", "fct_lss_master", "fct_comm", "fct_manager", "fct_mpdo",
          "usdo_server_read_ind_function", "usdo_server_read_finished_ind_function",
          "usdo_server_write_ind_function", "usdo_server_ind_check_write_function",
          "usdo_server_domain_write_ind_function", "usdo_server_domain_read_ind_function",
          "usdo_client_read_ind_function", "usdo_client_write_ind_function",
          "usdo_client_domain_write_ind_function", "usdo_client_domain_read_ind_function"}) {
        // Each item's value is its own name with the "app_" prefix, so counting that prefix in the
        // output counts the items that produced a declaration.
        settings.insert(QLatin1String(item), QStringLiteral("app_") + QLatin1String(item));
    }
    return settings;
}

// Line with objectCount objects from 0x1000 on.
bool addObjects(ObjectDataBase &db, quint8 line, int objectCount)
{
    // The line is stored with type 1 before objects go in; if that or any addVar fails, the
    // caller's QVERIFY stops the row.
    if (!addLine(db, line, 1))
        return false;
    for (int i = 0; i < objectCount; ++i) {
        // Indices run from 0x2000 upward, one Unsigned8 read-write variable each: objectCount 2
        // gives 0x2000 and 0x2001, and objectCount 0 leaves the line with no objects.
        if (!addVar(db, line, quint16(0x2000 + i), sub(Unsigned8, QStringLiteral("rw"), QStringLiteral("0"))))
            return false;
    }
    return true;
}

std::unique_ptr<AbstractGenerator> makeGenerator(bool v4)
{
    // The factory's result is wrapped at once, so the generator is destroyed when the caller's
    // pointer goes out of scope.
    return std::unique_ptr<AbstractGenerator>(GeneratorFactory::create(
        v4 ? GeneratorFactory::IndicationV4 : GeneratorFactory::Indication, GeneratorSetup()));
}

} // namespace

class tst_IndicationGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initApplication(); }
    void init() { tempDir.renew(); }
    void cleanup() { tempDir.release(); }

    void body_data();
    void body();
    void allRowsCompile_data();
    void allRowsCompile();
    void unopenableFileEndsRun();

private:
    TestFolder tempDir;
    QString generate(ObjectDataBase &db, bool v4);
};

QString tst_IndicationGenerator::generate(ObjectDataBase &db, bool v4)
{
    std::unique_ptr<AbstractGenerator> generator = makeGenerator(v4);
    // A missing generator, a run that fails or a generator that reports an error all give an empty
    // string. That can never match the expected header, so the row fails with the text shown.
    if (!generator || !runGenerator(*generator, db, tempDir->path()) || generator->hasError())
        return QString();
    return readText(QDir(tempDir->path()).filePath(QStringLiteral("gen_indication.h")));
}

void tst_IndicationGenerator::body_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QList<int>>("objectsPerLine");
    QTest::addColumn<QString>("generateML");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("body");

    const QList<int> one{2};
    const QString nmt = QStringLiteral(" myNmt ");
    QTest::newRow("classic, nothing") << false << one << "" << Settings{} << noIndications;
    // A name of only blanks counts as unset, so the V4 output stays the "nothing" body.
    QTest::newRow("V4, nothing") << true << one << "" << Settings{{"fct_nmt", "  "}} << noIndications;
    // " myNmt " comes out as myNmt: the generator trims the surrounding blanks before declaring
    // the function.
    QTest::newRow("classic nmt") << false << one << "" << Settings{{"fct_nmt", nmt}}
                                 << "RET_T myNmt(BOOL_T execute, CO_NMT_STATE_T nmtState);\n";
    QTest::newRow("V4 nmt") << true << one << "" << Settings{{"fct_nmt", nmt}}
                            << "RET_T myNmt(CO_EVENT_NMT_SERVICE_T service, CO_NMT_STATE_T newState);\n";
    // Two lines with objects put an UNSIGNED8 CO_LINE first in the classic prototype.
    QTest::newRow("classic nmt, two lines") << false << QList<int>{2, 2} << "" << Settings{{"fct_nmt", nmt}}
                                            << "RET_T myNmt(UNSIGNED8 CO_LINE, BOOL_T execute, CO_NMT_STATE_T nmtState);\n";
    // With generateML set to "true", V4 adds the CAN_LINE_TYPE CAN_LINE parameter even though
    // there is only one line.
    QTest::newRow("V4 nmt, generateML") << true << one << "true" << Settings{{"fct_nmt", nmt}}
                                        << "RET_T myNmt(CAN_LINE_TYPE CAN_LINE, CO_EVENT_NMT_SERVICE_T service, CO_NMT_STATE_T newState);\n";
    // With the second line holding no objects, the classic flavour keeps the single-line form,
    // while the V4 row below still adds CAN_LINE.
    QTest::newRow("classic, empty second line") << false << QList<int>{2, 0} << "" << Settings{{"fct_sync", "s"}}
                                                << "void s(UNSIGNED8 syncCounter);\n";
    QTest::newRow("V4, empty second line") << true << QList<int>{2, 0} << "" << Settings{{"fct_sync", "s"}}
                                           << "void s(CAN_LINE_TYPE CAN_LINE, UNSIGNED8 syncCounter);\n";
    const Settings usdo{{"usdo_server_enabled", "1,1"}, {"usdo_server_read_ind_function", "rd"}};
    // The same USDO settings produce nothing in classic output but a declaration in V4, which
    // needs usdo_server_enabled set.
    QTest::newRow("classic, USDO list") << false << one << "" << usdo << noIndications;
    QTest::newRow("V4, USDO list") << true << one << "" << usdo
                                   << "RET_T rd(CORE_CONST CO_EVENT_USDO_SERVER_SERVICE_T service, CORE_CONST CO_EVENT_USDO_SERVER_PARA_T *pPara);\n";
    QTest::newRow("classic, USDO disabled") << false << one << "" << Settings{{"usdo_client_read_ind_function", "rd"}}
                                            << noIndications;
    QTest::newRow("V4, manager only") << true << one << "" << Settings{{"fct_manager", "m"}} << noIndications;
    // The map stores the keys as fct_manager, fct_pdo, fct_store_clear, yet the output is p, then
    // c, then m, which is the generator's own table order.
    QTest::newRow("classic, table order")
        << false << one << "" << Settings{{"fct_store_clear", "c"}, {"fct_pdo", "p"}, {"fct_manager", "m"}}
        << "void p(UNSIGNED16 pdoNr);\nRET_T c(UNSIGNED8 subIndex);\nvoid m(UNSIGNED8 node, CO_MANAGER_EVENT_T event);\n";
}

void tst_IndicationGenerator::body()
{
    QFETCH(bool, v4);
    QFETCH(QList<int>, objectsPerLine);
    QFETCH(QString, generateML);
    QFETCH(Settings, settings);
    QFETCH(QString, body);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (int l = 0; l < objectsPerLine.size(); ++l)
        QVERIFY(addObjects(db, quint8(l), objectsPerLine.at(l)));
    QVERIFY(db.setMiscSetting(QStringLiteral("generateML"), generateML));
    QVERIFY(setGeneralSettings(db, settings));

    const QString text = generate(db, v4);
    const QString head = QStringLiteral("/*\n * static indication definitions for demo%1 - generated by J1939 Zymoplan 4.2.0\n * ")
                             .arg(v4 ? QStringLiteral(" (V4)") : QString());
    // The V4 flavour is recognised only by the " (V4)" suffix in the header line; the rest of the
    // comment block is not compared.
    QVERIFY2(text.startsWith(head), qPrintable(text));
    // The text must end with the guard, the exact body and the closing #endif, so any extra or
    // missing prototype fails the row.
    QVERIFY2(text.endsWith(QStringLiteral(" */\n\n/* protect against multiple inclusion of the file */\n"
                                          "#ifndef GEN_INDICATION\n#define GEN_INDICATION 1\n\n")
                           + body + QStringLiteral("\n#endif /* GEN_INDICATION*/\n")),
             qPrintable(text));
}

void tst_IndicationGenerator::allRowsCompile_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("multiLine");
    QTest::newRow("classic") << false << false;
    QTest::newRow("classic, two lines") << false << true;
    QTest::newRow("V4") << true << false;
    QTest::newRow("V4, two lines") << true << true;
}

void tst_IndicationGenerator::allRowsCompile()
{
    QFETCH(bool, v4);
    QFETCH(bool, multiLine);
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addObjects(db, 0, 2));
    if (multiLine)
        QVERIFY(addObjects(db, 1, 2));
    Settings settings = allItems();
    settings.insert(QStringLiteral("usdo_server_enabled"), QStringLiteral("1"));
    settings.insert(QStringLiteral("usdo_client_enabled"), QStringLiteral("1"));
    QVERIFY(setGeneralSettings(db, settings));
    const QString text = generate(db, v4);
    // Not every one of the 39 items yields a prototype in either flavour. The test pins the counts
    // at 33 for V4 and 38 for classic, where each declared function carries the prefix once.
    QCOMPARE(text.count(QStringLiteral("app_")), v4 ? 33 : 38);

    // Every type the prototypes name is one the stack declares; the guard allows a second include.
    const QString dir = tempDir->path();
    QString probe = v4 ? QStringLiteral("#define STACKSTUB_V4 1\n") : QString();
    // Including the header twice makes gcc reject a missing or broken include guard through
    // duplicate declarations.
    probe += QStringLiteral("#include \"stackstub.h\"\n#include \"gen_indication.h\"\n#include \"gen_indication.h\"\n");
    QVERIFY(writeText(QDir(dir).filePath(QStringLiteral("probe.c")), probe));
    QStringList args{QStringLiteral("-Wall"), QStringLiteral("-Wextra")};
    // The multi-line define has to match the two-line database, so the stub declares the types
    // that the per-line parameters use.
    if (multiLine)
        args << QStringLiteral("-DSTACKSTUB_MULTI_LINE");
    QString log;
    QVERIFY2(gccSyntaxCheck(dir, QStringLiteral("probe.c"), args, &log), qPrintable(log + text));
}

void tst_IndicationGenerator::unopenableFileEndsRun()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addObjects(db, 0, 2));
    // A directory with the output file's name makes opening the file fail.
    QVERIFY(QDir(tempDir->path()).mkdir(QStringLiteral("gen_indication.h")));
    std::unique_ptr<AbstractGenerator> generator = makeGenerator(true);
    // runGenerator still succeeds: the failed open is reported through the generator's error
    // state, not as a failed run.
    QVERIFY(runGenerator(*generator, db, tempDir->path()));
    QVERIFY(generator->hasError());
    QVERIFY(!generator->getErrorText().isEmpty());
    // The run has let go of the database and is ready for the next one.
    QVERIFY(db.addNode(5, ObjectDataBase::NODE_DATA_T()));
    // StatusOk here shows the generator accepts a new output folder after the failed run.
    QCOMPARE(generator->setOutputDir(tempDir->path()), AbstractGenerator::StatusOk);
}

QTEST_GUILESS_MAIN(tst_IndicationGenerator)
#include "tst_indicationgenerator.moc"
