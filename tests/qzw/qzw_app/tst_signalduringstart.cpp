// A signal while the GUI program opens its project or imports for "-i": the step in progress
// ends, no later option runs (no modifier file read, no save, no generation), and the run ends
// with 128 + n. The fixtures are large enough that each step takes a while; the signal comes
// once the program has read its project (the opening), or a moment after (the import).

#include "filebytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// An EDS of count manufacturer objects from first on.
QByteArray manyObjectsEds(int count, int first)
{
    QByteArray text = "[FileInfo]\nFileName=many.eds\n[DeviceInfo]\nVendorName=V\n[ManufacturerObjects]\n";
    text += "SupportedObjects=" + QByteArray::number(count) + '\n';
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(i + 1) + "=0x" + QByteArray::number(first + i, 16) + '\n';
    for (int i = 0; i < count; ++i)
        text += '[' + QByteArray::number(first + i, 16) + "]\nParameterName=Value " + QByteArray::number(i)
                + "\nObjectType=0x7\nDataType=0x0007\nAccessType=rw\nDefaultValue=0\nPDOMapping=0\n";
    return text;
}

// What the program has read so far, in bytes (its files, sockets and pipes).
qint64 bytesRead(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Polls until the program has read bytes: its project, which it reads in one go at the start of
// the opening, is read by then. False when the program ended or the time ran out first.
bool waitForRead(QProcess &program, qint64 bytes)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        if (program.state() != QProcess::Running)
            return false;
        if (bytesRead(program.processId()) >= bytes)
            return true;
        QTest::qWait(5);
    }
    return false;
}

} // namespace

class TestSignalDuringStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signalEndsStepAndLaterOptions_data();
    void signalEndsStepAndLaterOptions();

private:
    QTemporaryDir fixtures;
};

void TestSignalDuringStart::initTestCase()
{
    QVERIFY(fixtures.isValid());
    // The opening: the example with 4,000 objects more (a second or two in a checked build).
    // Each in a folder of its own: qzw_cli generates beside the project.
    QVERIFY(QDir().mkpath(fixtures.filePath("large")) && QDir().mkpath(fixtures.filePath("medium")));
    const QString large = fixtures.filePath("large/p.zvqt");
    QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), large));
    QVERIFY(writeFile(fixtures.filePath("many.eds"), manyObjectsEds(4000, 0x4000)));
    QProcess cli;
    cli.start(QStringLiteral(QZW_BIN_DIR "/qzw_cli"),
              {"-project", large, "-import", fixtures.filePath("many.eds"), "-save"});
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, (cli.readAllStandardOutput() + cli.readAllStandardError()).right(1500).constData());
    QVERIFY(readFile(large).contains("Value 3999"));
    // The import: into the example with 800 objects more, whose reading the test sees.
    const QString medium = fixtures.filePath("medium/p.zvqt");
    QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), medium));
    QVERIFY(writeFile(fixtures.filePath("medium.eds"), manyObjectsEds(800, 0x4000)));
    cli.start(QStringLiteral(QZW_BIN_DIR "/qzw_cli"),
              {"-project", medium, "-import", fixtures.filePath("medium.eds"), "-save"});
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, (cli.readAllStandardOutput() + cli.readAllStandardError()).right(1500).constData());
    // The import takes a second or so in a checked build, its objects beside the project's.
    QVERIFY(writeFile(fixtures.filePath("import.eds"), manyObjectsEds(6000, 0x4400)));
}

void TestSignalDuringStart::signalEndsStepAndLaterOptions_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("options");
    for (const char *program : {"qzw", "qzw_ombrel"}) {
        for (const int signal : {SIGTERM, SIGINT})
            for (const char *step : {"opening", "import"})
                for (const QStringList &options : {QStringList{"-dbmod", "m.txt", "-s"}, QStringList{"-s", "-g"}})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2 during the %3, %4")
                                                 .arg(program, signal == SIGTERM ? "SIGTERM" : "SIGINT", step,
                                                      options.join(' '))))
                        << program << signal << step << (options + QStringList{"-hidden"});
        // A window on screen starts its work once it shows; the signal ends it the same way.
        QTest::newRow(qPrintable(QStringLiteral("%1 on screen, SIGTERM during the import, -dbmod m.txt -s").arg(program)))
            << program << int(SIGTERM) << "import" << QStringList{"-dbmod", "m.txt", "-s"};
    }
}

void TestSignalDuringStart::signalEndsStepAndLaterOptions()
{
    QFETCH(QString, program);
    QFETCH(int, signal);
    QFETCH(QString, step);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const bool opening = step == QLatin1String("opening");
    const QString project = dir.filePath("p.zvqt");
    QVERIFY(QFile::copy(fixtures.filePath(opening ? "large/p.zvqt" : "medium/p.zvqt"), project));
    // The modifier's Windows-1252 comment is remarked on standard error once the file is read.
    QVERIFY(writeFile(dir.filePath("m.txt"), "# caf\xE9\nGeneralSettings:co_node_id:42\n"));
    QVERIFY(QDir().mkpath(dir.filePath("tmp")));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    const QByteArray content = readFile(project);

    QStringList arguments{project};
    if (!opening)
        arguments << "-i" << fixtures.filePath("import.eds");
    arguments << options;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", dir.filePath("tmp"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(dir.path());
    run.start(QStringLiteral(QZW_BIN_DIR "/") + program, arguments);
    QVERIFY(run.waitForStarted(30000));
    QVERIFY2(waitForRead(run, content.size()), qPrintable("the project was not read: " + run.readAllStandardError()));
    // The rest of the opening of 800 objects is short, the import of 6,000 takes a while.
    if (!opening)
        QTest::qWait(400);
    QVERIFY2(run.state() == QProcess::Running, qPrintable(run.readAllStandardError().right(2000)));
    ::kill(pid_t(run.processId()), signal);
    const bool ended = run.waitForFinished(60000);
    if (!ended) {
        run.kill();
        run.waitForFinished(10000);
    }
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    QVERIFY2(ended, qPrintable(errors.right(2000)));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.exitCode() == 128 + signal,
             qPrintable(QStringLiteral("exit code %1\n%2").arg(run.exitCode()).arg(errors.right(2000))));
    // (A window on screen says it on its output page; the unchanged file tells there.)
    QVERIFY2(!errors.contains("Windows-1252"), qPrintable("the modifier file was read: " + errors.right(2000)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    QVERIFY(readFile(project) == content);
}

QTEST_GUILESS_MAIN(TestSignalDuringStart)
#include "tst_signalduringstart.moc"
