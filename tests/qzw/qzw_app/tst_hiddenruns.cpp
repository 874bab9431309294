// Runs of the GUI program nobody watches ("-hidden"): no box ever waits for a click; what a
// page or the window would ask or report, and every remark of an import, is on standard error,
// and a "-g" run ends by itself with its code. A script that fails leaves the project as it
// was, with and without "-g".

#include "database/objectdatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Settings = QMap<QString, QString>;

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

} // namespace

class TestHiddenRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hiddenRunEndsWithItsCode_data();
    void hiddenRunEndsWithItsCode();
    void hiddenRunWithoutGenerationSaves_data();
    void hiddenRunWithoutGenerationSaves();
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

void TestHiddenRuns::hiddenRunWithoutGenerationSaves_data()
{
    QTest::addColumn<Settings>("j1939");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("refused SDG loop counter") << Settings{{"sdm_loop_counter", "get-node"}} << QStringList()
                                              << QStringList{"get-node"} << QStringList();
    QTest::newRow("script fails at its second action")
        << Settings() << QStringList{"--importfile", "<dir>/s.ini"} << QStringList{"0x2100"} << QStringList{"0x3100"};
}

// Without "-g" a hidden run stays up after its options; nothing of it may wait for a click,
// so "-s" saves. A script that failed saves the project as it was before the script.
void TestHiddenRuns::hiddenRunWithoutGenerationSaves()
{
    QFETCH(Settings, j1939);
    QFETCH(QStringList, options);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, absent);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = dir.filePath("p.zvqt");
    QVERIFY(writeJ1939Project(project, j1939));
    QVERIFY(writeFile(dir.filePath("s.ini"), "[Actions]\na1=copy 0:0x2100 to 0 offset 0x1000\n"
                                             "a2=copy 0:0x2000 to 0 offset 0xE001\n"));
    options.replaceInStrings("<dir>", dir.path());
    const QDateTime longAgo(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    {
        QFile file(project);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QVERIFY(QDir().mkpath(dir.filePath("tmp")));
    environment.insert("TMPDIR", dir.filePath("tmp"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(QZW_BIN_DIR "/qzw"), QStringList{project} + options + QStringList{"-s", "-hidden"});
    QVERIFY(program.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(project).lastModified() > longAgo || program.state() == QProcess::NotRunning,
                             60000);
    const bool running = program.state() == QProcess::Running;
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(10000);
    }
    QVERIFY2(running, qPrintable(QString::fromLocal8Bit(program.readAllStandardError()).right(2000)));
    const QString saved = QString::fromUtf8(readFile(project));
    for (const QString &text : std::as_const(kept))
        QVERIFY2(saved.contains(text, Qt::CaseInsensitive), qPrintable(text));
    for (const QString &text : std::as_const(absent))
        QVERIFY2(!saved.contains(text, Qt::CaseInsensitive), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestHiddenRuns)
#include "tst_hiddenruns.moc"
