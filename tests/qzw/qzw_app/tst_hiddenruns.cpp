// Runs of the GUI program nobody watches ("-hidden"): no box ever waits for a click; what a
// page or the window would ask or report, and every remark of an import, is on standard error,
// and the run ends by itself with its code. A script that fails leaves the project as it was,
// with and without "-g". SIGTERM and SIGINT end any run with 128 + n; no run leaves a working
// copy or its lock behind.

#include "database/objectdatabase.h"
#include "filebytes.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

using Settings = QMap<QString, QString>;

// A J1939 device that generates, with objects 0x2000 and 0x2100 for the scripts to copy: its
// CiA 510 SDO server lets the line carry objects.
bool writeJ1939Project(const QString &path, const Settings &j1939)
{
    ObjectDataBase db;
    if (!db.createNewDataBase() || !db.addNode(0, ObjectDataBase::NODE_DATA_T())
        || !db.setGeneralSetting("line0type", "2") || !db.setGeneralSetting("co_timer_interval", "1000"))
        return false;
    Settings settings{{"startaddress", "128"}, {"identitynumber", "1"}, {"manufacturercode", "1"},
                      {"ecuinstance", "0"},    {"functioninstance", "0"}, {"function", "0"},
                      {"vehiclesystem", "0"},  {"vehicleinstance", "0"},  {"industrygroup", "0"},
                      {"cia510serversupport", "1"}};
    settings.insert(j1939);
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        if (!db.setJ1939Setting(it.key(), it.value()))
            return false;
    for (const quint16 index : {0x2000, 0x2100}) {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("Object %1").arg(index, 4, 16);
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = QStringLiteral("Value");
        sub.datatype = 7;
        if (!db.addIndex(0, index, object) || !db.addSubIndex(0, index, 0, sub))
            return false;
    }
    return db.saveDatabase(path);
}

// Working copies, their locks and text-form temporaries below folder.
QStringList leftovers(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {"*vwkdatatemp_*", "*qzwtext-*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// A data and a temporary folder of the run's own in dir, so that what it leaves can be seen.
QProcessEnvironment privateFolders(const QTemporaryDir &dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"tmp", "data"})
        QDir().mkpath(dir.filePath(name));
    environment.insert("TMPDIR", dir.filePath("tmp"));
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    return environment;
}

} // namespace

class TestHiddenRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hiddenRunEndsWithItsCode_data();
    void hiddenRunEndsWithItsCode();
    void hiddenRunWithoutGenerationEnds_data();
    void hiddenRunWithoutGenerationEnds();
    void signalEndsWindowRun_data();
    void signalEndsWindowRun();
};

void TestHiddenRuns::hiddenRunEndsWithItsCode_data()
{
    QTest::addColumn<Settings>("j1939");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    // A value the range refuses: the J1939 page would have refused it in a box that waited.
    QTest::newRow("SDG loop counter too large") << Settings{{"sdm_loop_counter", "99999999999"}} << QStringList()
                                                << 7 << QStringList{"sdm_loop_counter"};
    QTest::newRow("SDG loop counter get-node") << Settings{{"sdm_loop_counter", "get-node"}} << QStringList() << 7
                                               << QStringList{"sdm_loop_counter"};
    QTest::newRow("SDG timer too large") << Settings{{"sdm_timer_interval", "99999999999"}} << QStringList() << 7
                                         << QStringList{"sdm_timer_interval"};
    QTest::newRow("DM receive size 70000") << Settings{{"dm_receivesize", "70000"}} << QStringList() << 7
                                           << QStringList{"dm_receivesize"};
    QTest::newRow("DM tool transmit size get-node") << Settings{{"dmtool_transmitsize", "get-node"}} << QStringList()
                                                    << 7 << QStringList{"dmtool_transmitsize"};
    QTest::newRow("plain project") << Settings() << QStringList() << 0 << QStringList();
    // The rows the import leaves out are named, as qzw_cli names them.
    QTest::newRow("import leaves rows out") << Settings() << QStringList{"-i", "<dir>/rows.csv"} << 0
                                            << QStringList{"0x0000", "0x0001", "0x0fff"};
    // The second action fails: the first one's copy is taken back and the failure named.
    QTest::newRow("script fails at its second action") << Settings() << QStringList{"--importfile", "<dir>/s.ini"}
                                                       << 13 << QStringList{"copy 0:0x2000"};
}

void TestHiddenRuns::hiddenRunEndsWithItsCode()
{
    QFETCH(Settings, j1939);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = dir.filePath("p.zvqt");
    QVERIFY(writeJ1939Project(project, j1939));
    QVERIFY(writeFile(dir.filePath("rows.csv"), "Index;Sub;DataType;EDSname;Access\n0x0000;0;UNSIGNED32;A;rw\n"
                                                "0x0001;0;UNSIGNED32;B;rw\n0x0FFF;0;UNSIGNED32;C;rw\n"
                                                "0x2200;0;UNSIGNED32;Kept;rw\n"));
    QVERIFY(writeFile(dir.filePath("s.ini"), "[Actions]\na1=copy 0:0x2100 to 0 offset 0x1000\n"
                                             "a2=copy 0:0x2000 to 0 offset 0xE001\n"));
    const QByteArray before = readFile(project);
    options.replaceInStrings("<dir>", dir.path());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QVERIFY(QDir().mkpath(dir.filePath("tmp")));
    environment.insert("TMPDIR", dir.filePath("tmp"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(QZW_BIN_DIR "/qzw"), QStringList{project} + options + QStringList{"-s", "-g", "-hidden"});
    QVERIFY(program.waitForStarted(30000));
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(ended, qPrintable("the run waited for someone: " + errors.right(2000)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == exitCode,
             qPrintable(QStringLiteral("exit code %1\n%2").arg(program.exitCode()).arg(errors.right(2000))));
    for (const QString &text : std::as_const(said))
        QVERIFY2(errors.contains(text, Qt::CaseInsensitive), qPrintable(text + " not on standard error: " + errors.right(2000)));
    QCOMPARE(QFileInfo::exists(dir.filePath("gen_define.h")), exitCode == 0);
    // A failed option stops the run before "-s": the project file stays as it was. (A refused
    // check comes after "-s", which has saved the project by then.)
    if (exitCode != 0 && exitCode != 7)
        QCOMPARE(readFile(project), before);
}

void TestHiddenRuns::hiddenRunWithoutGenerationEnds_data()
{
    QTest::addColumn<Settings>("j1939");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("kept"); // empty: the file stays as it was
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("no options") << Settings() << QStringList() << 0 << QStringList() << QStringList();
    QTest::newRow("refused SDG loop counter, -s") << Settings{{"sdm_loop_counter", "get-node"}} << QStringList{"-s"}
                                                  << 0 << QStringList{"get-node"} << QStringList();
    QTest::newRow("import file missing") << Settings() << QStringList{"-i", "nope.eds"} << 5 << QStringList()
                                         << QStringList();
    // The first failed option ends the run with its code: no later option, no save.
    QTest::newRow("import file missing, -dbmod -s")
        << Settings() << QStringList{"-i", "nope.eds", "-dbmod", "<dir>/m.txt", "-s"} << 5 << QStringList()
        << QStringList();
    QTest::newRow("script fails at its second action, -s")
        << Settings() << QStringList{"--importfile", "<dir>/s.ini", "-s"} << 13 << QStringList() << QStringList();
    QTest::newRow("modifier line refused, -s")
        << Settings() << QStringList{"-dbmod", "<dir>/bad.txt", "-s"} << 11 << QStringList() << QStringList();
}

// Without "-g" a hidden run ends once its options have ended, or at the first failed one with
// its code, saving nothing then; it saves only with "-s", and its working copies go with it.
void TestHiddenRuns::hiddenRunWithoutGenerationEnds()
{
    QFETCH(Settings, j1939);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, absent);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = dir.filePath("p.zvqt");
    QVERIFY(writeJ1939Project(project, j1939));
    QVERIFY(writeFile(dir.filePath("s.ini"), "[Actions]\na1=copy 0:0x2100 to 0 offset 0x1000\n"
                                             "a2=copy 0:0x2000 to 0 offset 0xE001\n"));
    QVERIFY(writeFile(dir.filePath("m.txt"), "GeneralSettings:co_node_id:42\n"));
    QVERIFY(writeFile(dir.filePath("bad.txt"), "GeneralSettings:co_node_id:42\nNoSuchTable:item:1\n"));
    options.replaceInStrings("<dir>", dir.path());
    const QByteArray before = readFile(project);
    // Any save gives the file a new time.
    const QDateTime longAgo(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    {
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    QProcess program;
    program.setProcessEnvironment(privateFolders(dir));
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(QZW_BIN_DIR "/qzw"), QStringList{project} + options + QStringList{"-hidden"});
    QVERIFY(program.waitForStarted(30000));
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(ended, qPrintable("the hidden run did not end: " + errors.right(2000)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == exitCode,
             qPrintable(QStringLiteral("exit code %1\n%2").arg(program.exitCode()).arg(errors.right(2000))));
    QCOMPARE(QFileInfo(project).lastModified() > longAgo, options.contains("-s") && exitCode == 0);
    const QByteArray after = readFile(project);
    if (kept.isEmpty())
        QCOMPARE(after, before);
    for (const QString &text : std::as_const(kept))
        QVERIFY2(QString::fromUtf8(after).contains(text, Qt::CaseInsensitive), qPrintable(text));
    for (const QString &text : std::as_const(absent))
        QVERIFY2(!QString::fromUtf8(after).contains(text, Qt::CaseInsensitive), qPrintable(text));
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TestHiddenRuns::signalEndsWindowRun_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("said"); // on standard error once the options have run
    QTest::newRow("SIGTERM, window on screen") << int(SIGTERM) << QStringList() << QString();
    // The companion of the network-design tool stays after its options until that tool ends it.
    QTest::newRow("SIGINT, hidden companion") << int(SIGINT) << QStringList{"-dbmod", "m.txt", "-qyk", "-hidden"}
                                              << "read as Windows-1252";
}

// A signal ends the window program as it ends the console's: with 128 + n, through the normal
// shutdown, which removes the working copies and their locks; nothing is saved.
void TestHiddenRuns::signalEndsWindowRun()
{
    QFETCH(int, signal);
    QFETCH(QStringList, options);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = dir.filePath("p.zvqt");
    QVERIFY(writeJ1939Project(project, Settings()));
    QVERIFY(writeFile(dir.filePath("m.txt"), "# caf\xE9\nGeneralSettings:co_node_id:42\n"));
    const QByteArray before = readFile(project);
    QProcess program;
    program.setProcessEnvironment(privateFolders(dir));
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(QZW_BIN_DIR "/qzw"), QStringList{project} + options);
    QVERIFY(program.waitForStarted(30000));
    // The handlers are in place before the first working copy is made.
    QTRY_VERIFY_WITH_TIMEOUT(!leftovers(dir.filePath("data")).isEmpty() || program.state() != QProcess::Running, 30000);
    QString errors;
    if (!said.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT((errors += QString::fromLocal8Bit(program.readAllStandardError())).contains(said)
                                     || program.state() != QProcess::Running,
                                 60000);
    }
    QVERIFY2(program.state() == QProcess::Running, qPrintable(errors.right(2000)));
    QVERIFY(!leftovers(dir.filePath("data")).isEmpty());
    ::kill(pid_t(program.processId()), signal);
    const bool ended = program.waitForFinished(30000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    QVERIFY(ended);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + signal);
    QCOMPARE(leftovers(dir.path()), QStringList());
    QCOMPARE(readFile(project), before);
}

QTEST_GUILESS_MAIN(TestHiddenRuns)
#include "tst_hiddenruns.moc"
