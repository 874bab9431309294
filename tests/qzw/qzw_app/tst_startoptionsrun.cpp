#include "database/objectdatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime longAgo(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

ObjectDataBase::PGN pgn(quint8 direction)
{
    ObjectDataBase::PGN group;
    group.name = QStringLiteral("group");
    group.direction = direction;
    group.priority = 6;
    return group;
}

} // namespace

// Starts the real GUI program with a project and start options, as a calling script does,
// waits until "-s" has saved the project and checks what the file holds. The program keeps
// running after its options and is ended by the test.
class TestStartOptionsRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionsChangeTheSavedProject_data();
    void optionsChangeTheSavedProject();
    void unattendedRunEndsWithReason_data();
    void unattendedRunEndsWithReason();
};

void TestStartOptionsRun::optionsChangeTheSavedProject_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expect");
    QTest::newRow("import CSV and save") << QStringList{"-i", "<dir>/a.CSV", "-s"} << "csv";
    QTest::newRow("hidden, -i last imports nothing") << QStringList{"-hidden", "-s", "-i"} << "nothing";
    QTest::newRow("PGNs of another project") << QStringList{"-j", "<dir>/other.zvqp", "-s"} << "pgn";
    QTest::newRow("modifier file") << QStringList{"-dbmod", "<dir>/mod.txt", "-s"} << "dbmod";
    QTest::newRow("import script") << QStringList{"--importfile", "<dir>/script.ini", "-s"} << "script";
}

void TestStartOptionsRun::optionsChangeTheSavedProject()
{
    QFETCH(QStringList, options);
    QFETCH(QString, expect);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    options.replaceInStrings("<dir>", dir.path());

    const QString projectPath = dir.filePath("p.zvqp");
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.setGeneralSetting("line0type", "2"));
        QVERIFY(db.saveDatabase(projectPath));
        ObjectDataBase other;
        QVERIFY(other.createNewDataBase());
        for (const quint8 line : {0, 1}) {
            QVERIFY(other.addNode(line, ObjectDataBase::NODE_DATA_T()));
            QVERIFY(other.addPGN(line, 0xFE00, pgn(0x77)));
            QVERIFY(other.addPGN(line, 0xFF00, pgn(0x55)));
        }
        QVERIFY(other.addIndex(0, 0x2200, ObjectDataBase::INDEX_DATA_T()));
        QVERIFY(other.addSubIndex(0, 0x2200, 0, ObjectDataBase::SUBINDEX_DATA_T()));
        QVERIFY(other.saveDatabase(dir.filePath("other.zvqp")));
    }
    QVERIFY(writeFile(dir.filePath("a.CSV"), "Index;Sub;DataType;EDSname;Access\n0x2100;0;UNSIGNED32;Counter;rw\n"));
    QVERIFY(writeFile(dir.filePath("script.ini"), "[Projects]\np1=other.zvqp\n[Actions]\na1=import 1:0 to 0\n"));
    QVERIFY(writeFile(dir.filePath("mod.txt"), "# set by a script\nGeneralSettings:co_node_id:42\n"));
    // Any save gives the file a new time.
    {
        QFile file(projectPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The working files of a program that is ended stay in the test's folder.
    QVERIFY(QDir().mkpath(dir.filePath("tmp")));
    environment.insert("TMPDIR", dir.filePath("tmp"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(QZW_BIN_DIR "/qzw"), QStringList{projectPath} + options);
    QVERIFY(program.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(projectPath).lastModified() > longAgo.addYears(1)
                                 || program.state() == QProcess::NotRunning,
                             60000);
    // The program stays up after its options; only "-g" ends it.
    QVERIFY(program.state() == QProcess::Running);
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(10000);
    }

    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(projectPath, true));
    QCOMPARE(saved.hasIndex(0, 0x2100), expect == "csv");
    QCOMPARE(saved.hasIndex(0, 0x2200), expect == "script");
    QCOMPARE(saved.getPGNList(0, 0x77), expect == "pgn" ? QList<quint32>{0xFE00} : QList<quint32>{});
    QCOMPARE(saved.getPGNList(0, 0x55), expect == "pgn" ? QList<quint32>{0xFF00} : QList<quint32>{});
    // Line 1 exists only in the other project and is not made.
    QVERIFY(!saved.hasNode(1));
    QCOMPARE(saved.getGeneralSetting("co_node_id") == "42", expect == "dbmod");
}

void TestStartOptionsRun::unattendedRunEndsWithReason_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("project missing") << QStringList{"<dir>/missing.zvqt", "-g", "-hidden"} << 3
                                     << "missing.zvqt";
    QTest::newRow("import missing") << QStringList{"<dir>/base.zvqt", "-i", "<dir>/missing.eds", "-g", "-hidden"} << 5
                                    << "missing.eds";
    QTest::newRow("import missing, shown window") << QStringList{"<dir>/base.zvqt", "-i", "<dir>/missing.eds", "-g"}
                                                  << 5 << "missing.eds";
}

// "-g" runs with nobody to click: a project that does not open, or an option that fails,
// ends the program at once with its code and the reason on standard error; nothing is
// generated and the project file stays as it was.
void TestStartOptionsRun::unattendedRunEndsWithReason()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    arguments.replaceInStrings("<dir>", dir.path());
    const QString base = dir.filePath("base.zvqt");
    QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), base));
    QFile file(base);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QVERIFY(QDir().mkpath(dir.filePath("tmp")));
    environment.insert("TMPDIR", dir.filePath("tmp"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QZW_BIN_DIR "/qzw"), arguments);
    QVERIFY(program.waitForStarted(30000));
    const bool ended = program.waitForFinished(30000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    QVERIFY2(ended, "the run waited for someone");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(errors.contains(reason), qPrintable(errors));
    QVERIFY2(errors.contains("Error"), qPrintable(errors));
    QVERIFY(!QFile::exists(dir.filePath("gen_define.h")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

QTEST_GUILESS_MAIN(TestStartOptionsRun)
#include "tst_startoptionsrun.moc"
