#include "database/objectdatabase.h"
#include "filebytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

const QDateTime longAgo(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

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
// waits until "-s" has saved the project and checks what the file holds. A window on screen
// keeps running after its options and is ended by the test; a hidden one ends by itself.
class TestStartOptionsRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionsChangeTheSavedProject_data();
    void optionsChangeTheSavedProject();
    void unattendedRunEndsWithReason_data();
    void unattendedRunEndsWithReason();
    void everyOptionEndsWithItsCode_data();
    void everyOptionEndsWithItsCode();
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
        // A J1939 line (what this edition opens) serving objects as CiA 510 SDO server: it takes
        // the objects and the PGNs of the options.
        QVERIFY(db.setGeneralSetting("line0type", "2"));
        QVERIFY(db.setJ1939Setting("cia510serversupport", "1"));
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
    if (options.contains("-hidden")) {
        // Nobody can quit it: it ends after its options, with the failed "-i"'s code. The wait
        // above may have seen it end already, and a wait on an ended process answers false.
        QVERIFY(program.state() == QProcess::NotRunning || program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 5);
    } else {
        // The window stays up after its options; only "-g" ends it.
        QVERIFY(program.state() == QProcess::Running);
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(10000);
        }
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

void TestStartOptionsRun::everyOptionEndsWithItsCode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Each option works in the first row and fails in one of the others.
    QTest::newRow("every option") << QStringList{"<dir>/p.zvqt", "-i", "<dir>/a.CSV", "-j", "<dir>/other.zvqp",
                                                 "--importfile", "<dir>/script.ini", "-dbmod", "<dir>/mod.txt",
                                                 "-qyk", "-s"}
                                  << 0;
    QTest::newRow("-i missing") << QStringList{"<dir>/p.zvqt", "-i", "<dir>/missing.csv", "-s"} << 5;
    QTest::newRow("-i copy line fails") << QStringList{"<dir>/p.zvqt", "-i", "<dir>/lines.csv", "-s"} << 5;
    QTest::newRow("-j missing") << QStringList{"<dir>/p.zvqt", "-j", "<dir>/missing.zvqp", "-qyk"} << 12;
    QTest::newRow("--importfile failing") << QStringList{"<dir>/p.zvqt", "--importfile", "<dir>/bad.ini"} << 13;
    // The failed first action counts, though the second one works.
    QTest::newRow("--importfile into a missing line")
        << QStringList{"<dir>/p.zvqt", "--importfile", "<dir>/line9.ini"} << 13;
    // A destination the offset moves below 0x0001 fails the action before it writes.
    QTest::newRow("--importfile copy shifted onto 0x0000")
        << QStringList{"<dir>/p.zvqt", "--importfile", "<dir>/shifted.ini", "-s"} << 13;
    // Content goes only into a line that carries its protocol.
    QTest::newRow("-i of objects into a J1939 line") << QStringList{"<dir>/j1939.zvqp", "-i", "<dir>/one.eds", "-s"}
                                                     << 5;
    QTest::newRow("-j of PGNs into a CANopen line") << QStringList{"<dir>/p.zvqt", "-j", "<dir>/pgns.zvqp", "-s"}
                                                    << 12;
    QTest::newRow("--importfile of objects into a J1939 line")
        << QStringList{"<dir>/j1939.zvqp", "--importfile", "<dir>/script.ini", "-s"} << 13;
    QTest::newRow("-dbmod refused") << QStringList{"<dir>/p.zvqt", "-i", "<dir>/a.CSV", "-dbmod", "<dir>/badmod.txt"}
                                    << 11;
    QTest::newRow("-dbmod node-ID 255 without LSS")
        << QStringList{"<dir>/p.zvqt", "-dbmod", "<dir>/lssmod.txt", "-s"} << 11;
    QTest::newRow("project missing") << QStringList{"<dir>/missing.zvqt"} << 3;
    // A J1939 line without its J1939 configuration.
    QTest::newRow("model check fails") << QStringList{"<dir>/j1939.zvqp", "-s"} << 7;
}

// Every start option with "-g", in both editions, with the window shown and hidden: the run
// ends by itself with the option's code, never by a signal, and generates only when every
// step worked. The four programs of a row run side by side.
void TestStartOptionsRun::everyOptionEndsWithItsCode()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    struct Run
    {
        QString program;
        bool hidden;
        QString folder;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Run> runs;
    for (const QString &program : {QStringLiteral("qzw"), QStringLiteral("qzw_ombrel")})
        for (const bool hidden : {false, true})
            runs.push_back({program, hidden, dir.filePath(program + (hidden ? "-hidden" : "-shown")), nullptr});
    for (Run &run : runs) {
        QVERIFY(QDir().mkpath(run.folder + "/tmp"));
        QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"),
                            run.folder + "/p.zvqt"));
        {
            ObjectDataBase other;
            QVERIFY(other.createNewDataBase());
            QVERIFY(other.addNode(0, ObjectDataBase::NODE_DATA_T()));
            // The script imports this object; a line without objects would fail the import.
            QVERIFY(other.addIndex(0, 0x2300, ObjectDataBase::INDEX_DATA_T()));
            QVERIFY(other.addSubIndex(0, 0x2300, 0, ObjectDataBase::SUBINDEX_DATA_T()));
            QVERIFY(other.saveDatabase(run.folder + "/other.zvqp"));
            // PGNs for line 0, which carries CANopen only in p.zvqt.
            QVERIFY(other.addPGN(0, 0xFE00, pgn(0x77)));
            QVERIFY(other.saveDatabase(run.folder + "/pgns.zvqp"));
            ObjectDataBase unchecked;
            QVERIFY(unchecked.createNewDataBase());
            QVERIFY(unchecked.setGeneralSetting("line0type", "2"));
            QVERIFY(unchecked.saveDatabase(run.folder + "/j1939.zvqp"));
        }
        QVERIFY(writeFile(run.folder + "/a.CSV", "Index;Sub;DataType;EDSname;Access\n0x2100;0;UNSIGNED32;Counter;rw\n"));
        QVERIFY(writeFile(run.folder + "/lines.csv", "index,sub,objectcode,datatype,edsname,access,value\n"
                                                     "0x2345,0x00,VARIABLE,UNSIGNED8,Copied,rw,7\nc,0x3041,0x2999\n"));
        QVERIFY(writeFile(run.folder + "/script.ini", "[Projects]\np1=other.zvqp\n[Actions]\na1=import 1:0 to 0\n"));
        QVERIFY(writeFile(run.folder + "/bad.ini", "[Projects]\np1=missing.zvqp\n[Actions]\na1=import 1:0 to 0\n"));
        QVERIFY(writeFile(run.folder + "/line9.ini",
                          "[Projects]\np1=other.zvqp\n[Actions]\na1=import 1:0 to 9\na2=import 1:0 to 0\n"));
        QVERIFY(writeFile(run.folder + "/mod.txt", "# set by a script\nGeneralSettings:co_node_id:42\n"));
        QVERIFY(writeFile(run.folder + "/badmod.txt", "not a modification\n"));
        QVERIFY(writeFile(run.folder + "/shifted.ini",
                          "[Projects]\np1=other.zvqp\n[Actions]\na1=copy 0:0x1000 to 0 offset 0xF000\n"));
        QVERIFY(writeFile(run.folder + "/lssmod.txt", "# set by a script\nGeneralSettings:co_node_id:255\n"));
        QVERIFY(writeFile(run.folder + "/one.eds", "[FileInfo]\nFileName=one.eds\n[DeviceInfo]\nVendorName=V\n"
                                                   "[OptionalObjects]\nSupportedObjects=1\n1=0x3050\n[3050]\n"
                                                   "ParameterName=Value\nObjectType=0x7\nDataType=0x0005\n"
                                                   "AccessType=rw\nDefaultValue=1\n"));

        QStringList options = arguments;
        options.replaceInStrings("<dir>", run.folder);
        options << "-g";
        if (run.hidden)
            options << "-hidden";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", run.folder + "/tmp");
        run.process = std::make_unique<QProcess>();
        run.process->setProcessEnvironment(environment);
        run.process->setWorkingDirectory(run.folder);
        run.process->start(QStringLiteral(QZW_BIN_DIR "/") + run.program, options);
    }
    for (Run &run : runs) {
        const QString name = run.program + (run.hidden ? " -hidden" : " shown");
        QVERIFY2(run.process->waitForStarted(30000), qPrintable(name));
        const bool ended = run.process->waitForFinished(60000);
        if (!ended) {
            run.process->kill();
            run.process->waitForFinished(10000);
        }
        const QString errors = QString::fromLocal8Bit(run.process->readAllStandardError());
        QVERIFY2(ended, qPrintable(name + ": the run waited for someone"));
        QVERIFY2(run.process->exitStatus() == QProcess::NormalExit, qPrintable(name + ": ended by a signal"));
        QVERIFY2(run.process->exitCode() == exitCode,
                 qPrintable(QStringLiteral("%1: exit code %2\n%3").arg(name).arg(run.process->exitCode()).arg(errors.right(2000))));
        QCOMPARE(QFileInfo(run.folder + "/gen_define.h").size() > 0, exitCode == 0);
        if (exitCode != 0)
            QVERIFY2(errors.contains("Error"), qPrintable(name + ": " + errors));
    }
}

QTEST_GUILESS_MAIN(TestStartOptionsRun)
#include "tst_startoptionsrun.moc"
