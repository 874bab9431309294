/*
 * Exercises the generator base through two subclasses. ScriptedGenerator runs a doJob path chosen
 * by each test and records what it saw in the worker thread. OneFileGenerator leaves the path, the
 * writability check, the start and the stream to the base. Each test configures a generator with
 * setDataBase, setOutputDir and setLine, calls startGeneration, then blocks in waitForFinished
 * before it checks the result, the files and the database's update block. All tests share one
 * temporary folder and one database made in initTestCase, so a test that needs a known output file
 * writes it first.
 */
#include "database/objectdatabase.h"
#include "generation/abstractgenerator.h"

#include "atomicfile.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QAbstractEventDispatcher>
#include <QTimer>

#include <ctime>

// A generator whose run is scripted by the test.
class ScriptedGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    // Selects the path doJob takes: a normal committed write, a write into a folder that does not
    // exist, an opened file abandoned with an error set by hand, or an opened file held until
    // abortRequested turns true.
    enum Mode { WriteFile, FailOpen, FailAfterPartialWrite, WaitForAbort };

    // Defaults to WriteFile; failedOutputNeverReplacesGoodFile and abortKeepsOldFile set another
    // mode before starting.
    Mode mode = WriteFile;
    // Milliseconds doJob sleeps in the worker before writing; zero skips the sleep. Tests raise it
    // to keep the generator busy while they probe it from the caller's thread.
    int sleepMs = 0;
    // Shared by doJob, isOutputWritable and outputFileName, so changing it moves every path the
    // generator uses.
    QString fileName = QStringLiteral("out.txt");

    // Observed inside doJob.
    bool ranInWorker = false;
    // True only when a database was set and reported blocked updates while doJob ran.
    bool blockedDuringRun = false;
    // Observed in the destructor.
    static int liveCount;
    // Counts destructions that found workerThread still running; runLifecycle resets it and
    // expects it to stay 0.
    static int destroyedWithRunningThread;

    // liveCount goes up here and down in the destructor, so 0 means every instance made so far was
    // destroyed.
    ScriptedGenerator() { ++liveCount; }
    ~ScriptedGenerator() override
    {
        if (workerThread && workerThread->isRunning())
            ++destroyedWithRunningThread;
        --liveCount;
    }

    // Checks the same path doJob writes to, so a test can point fileName at a file that does not
    // exist yet.
    bool isOutputWritable() override { return isFileWritable(outputDir + QLatin1Char('/') + fileName); }
    QString outputFileName() const override { return fileName; }
    // While busy it returns GeneratorBusy before touching any state; otherwise it names the object
    // and returns whatever status the base's startWorker gives.
    GeneratorStatus startGeneration() override
    {
        if (busy)
            return GeneratorBusy;
        setObjectName(QStringLiteral("scripted"));
        return startWorker();
    }
    // These wrappers give the tests access to protected base members and state.
    QString formatValue(quint32 type, quint64 u, qint64 s) const { return formatValueMacro(type, u, s); }
    // Reads the setting into generateML and returns the member, so repeated calls show whether a
    // later setting can clear it.
    bool generateMLFlag() { readGenerateMLSetting(); return generateML; }
    QString storedOutputDir() const { return outputDir; }
    quint8 storedLine() const { return line; }
    QThread *lastThread() const { return workerThread; }

    void doJob() override
    {
        // Compares against the application's main thread, so the flag is true only when the base
        // ran doJob in its worker.
        ranInWorker = QThread::currentThread() != qApp->thread();
        blockedDuringRun = dataBase && dataBase->isBlockUpdates();
        if (sleepMs)
            QThread::msleep(sleepMs);
        const QString path = outputDir + QLatin1Char('/') + fileName;
        switch (mode) {
        case WriteFile:
            writeOutputFile(path, QStringLiteral("new content\n"));
            break;
        case FailOpen:
            // The folder does not exist, so opening fails; the test then expects hasError, a
            // non-empty error text and the earlier file unchanged.
            writeOutputFile(outputDir + QStringLiteral("/no/such/folder/") + fileName, QStringLiteral("x"));
            break;
        case FailAfterPartialWrite: {
            // Opens the atomic file and writes through its stream, then returns without
            // committing. The test expects the target unchanged and no temporary file left beside
            // it.
            std::unique_ptr<AtomicFile> file = openOutputFile(path);
            if (!file)
                return;
            file->stream() << "partial";
            error = true;
            errorText = QStringLiteral("Template file not found.");
            return; // never committed
        }
        case WaitForAbort: {
            // Holds the open file, polling abortRequested every 5 ms. abortKeepsOldFile expects
            // the old content to survive the commit that follows the abort.
            std::unique_ptr<AtomicFile> file = openOutputFile(path);
            if (!file)
                return;
            while (!abortRequested)
                QThread::msleep(5);
            file->stream() << "aborted half";
            commitOutputFile(*file);
            break;
        }
        }
    }
};

// Defined once for all tests; runLifecycle resets destroyedWithRunningThread before relying on it.
int ScriptedGenerator::liveCount = 0;
int ScriptedGenerator::destroyedWithRunningThread = 0;

// A generator of one file that relies on the base for everything but its content.
class OneFileGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    // Counts the base's calls to prepareRun; a started run plus a refused start must leave it at
    // 1.
    int preparedRuns = 0;

    void doJob() override
    {
        // Stores the file in the base's outputFile so out() has a target. It commits only when
        // opening worked, then resets the pointer so no open file outlives the run.
        outputFile = openOutputFile(outputPath());
        if (outputFile) {
            out() << "one file\n";
            commitOutputFile(*outputFile);
        }
        outputFile.reset();
    }

protected:
    // The base also uses this as the object name at start, as oneFileGeneratorUsesTheBase checks.
    QString outputFileName() const override { return QStringLiteral("one.txt"); }
    void prepareRun() override { ++preparedRuns; }
};

class tst_AbstractGenerator : public QObject
{
    Q_OBJECT

private:
    // Shared by every test here; db is parented to the test object and lives for the whole test
    // case.
    QTemporaryDir dir;
    ObjectDataBase *db = nullptr;

    // Returns the file's text, or <missing> when it cannot be opened, so a failed comparison shows
    // what went wrong.
    QString readFile(const QString &name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    // A failing QVERIFY returns only from this helper, so the calling test goes on after the
    // failure is recorded.
    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private Q_SLOTS:
    // A new database must already hold node 0, which later tests rely on for setLine(0) and for
    // lines without a type.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        db = new ObjectDataBase(this);
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->hasNode(0));
    }

    void setters()
    {
        ScriptedGenerator g;
        // OutputDirNotFound is a report, not a refusal: the path is stored anyway.
        QCOMPARE(g.setOutputDir(dir.filePath("missing")), GeneratorStatus(AbstractGenerator::OutputDirNotFound));
        QCOMPARE(g.storedOutputDir(), dir.filePath("missing")); // kept although missing
        QCOMPARE(g.setOutputDir(dir.path()), GeneratorStatus(AbstractGenerator::StatusOk));
        QCOMPARE(g.setDataBase(nullptr), GeneratorStatus(AbstractGenerator::NoDataBase));
        QCOMPARE(g.setDataBase(db), GeneratorStatus(AbstractGenerator::StatusOk));
        // Node 0 exists in the new database and node 7 does not.
        QCOMPARE(g.setLine(0), GeneratorStatus(AbstractGenerator::StatusOk));
        QCOMPARE(g.setLine(7), GeneratorStatus(AbstractGenerator::LineNotFound));
        QCOMPARE(g.abortGeneration(), GeneratorStatus(AbstractGenerator::NotRunning));

        ObjectDataBase empty;
        QVERIFY(empty.createNewDataBase());
        // Removing node 0 leaves a database without nodes, which setDataBase reports as
        // NoDataBase.
        QVERIFY(empty.removeNode(0));
        ScriptedGenerator g2;
        QCOMPARE(g2.setDataBase(&empty), GeneratorStatus(AbstractGenerator::NoDataBase));
        QCOMPARE(g2.setLine(7), GeneratorStatus(AbstractGenerator::LineNotFound)); // pointer was kept
    }

    void settersRefusedWhileBusy()
    {
        ScriptedGenerator g;
        // 200 ms keeps the worker busy while every setter below is tried against the running
        // generator.
        g.sleepMs = 200;
        g.setDataBase(db);
        g.setOutputDir(dir.path());
        g.setLine(0);
        QCOMPARE(g.startGeneration(), GeneratorStatus(AbstractGenerator::StatusOk));
        // Each setter that changes the run's inputs answers GeneratorBusy during the run, and so
        // does a second start.
        QCOMPARE(g.setOutputDir(QStringLiteral("/elsewhere")), GeneratorStatus(AbstractGenerator::GeneratorBusy));
        QCOMPARE(g.setProjectName(QStringLiteral("x")), GeneratorStatus(AbstractGenerator::GeneratorBusy));
        QCOMPARE(g.setLine(0), GeneratorStatus(AbstractGenerator::GeneratorBusy));
        QCOMPARE(g.setDataBase(db), GeneratorStatus(AbstractGenerator::GeneratorBusy));
        QCOMPARE(g.startGeneration(), GeneratorStatus(AbstractGenerator::GeneratorBusy));
        g.setFileSuffix(QStringLiteral("_co")); // always applied
        g.waitForFinished();
        // The refused directory change left the stored one in place after the run.
        QCOMPARE(g.storedOutputDir(), dir.path());
    }

    // Each row gives a type code, the unsigned and signed inputs and the expected macro text; the
    // row name gives the width. Bytes come most significant first, in lowercase hex.
    void formatValueMacro_data()
    {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<quint64>("unsignedValue");
        QTest::addColumn<qint64>("signedValue");
        QTest::addColumn<QString>("expected");
        // 0x9F in three bytes gives 00 00 9f.
        QTest::newRow("U24") << 22u << quint64(0x9F) << qint64(0) << "U24_SET(0x00,0x00,0x9f)";
        // Here the signed input is used: -2 in 24-bit two's complement is ff ff fe.
        QTest::newRow("I24 negative") << 16u << quint64(0) << qint64(-2) << "I24_SET(0xff,0xff,0xfe)";
        QTest::newRow("U40") << 24u << quint64(0x0102030405) << qint64(0) << "U40_SET(0x01,0x02,0x03,0x04,0x05)";
        // This type is written with the 48-bit macro, six bytes of the value.
        QTest::newRow("TIME_OF_DAY uses 48 bit") << 12u << quint64(0xA1B2C3D4E5F6) << qint64(0)
                                                 << "U48_SET(0xa1,0xb2,0xc3,0xd4,0xe5,0xf6)";
        QTest::newRow("U64") << 27u << quint64(0x8000000000000001ULL) << qint64(0)
                             << "U64_SET(0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x01)";
        // Widths without a macro produce the text 0.
        QTest::newRow("U56 unsupported") << 26u << quint64(1) << qint64(0) << "0";
        QTest::newRow("I40 unsupported") << 18u << quint64(1) << qint64(1) << "0";
    }

    void formatValueMacro()
    {
        QFETCH(quint32, type);
        QFETCH(quint64, unsignedValue);
        QFETCH(qint64, signedValue);
        QFETCH(QString, expected);
        ScriptedGenerator g;
        QCOMPARE(g.formatValue(type, unsignedValue, signedValue), expected);
    }

    void generateMLSetting()
    {
        ScriptedGenerator g;
        g.setDataBase(db);
        // The capitalised value leaves the flag off; only the exact lowercase text sets it.
        QVERIFY(db->setMiscSetting(QStringLiteral("generateML"), QStringLiteral("True")));
        QVERIFY(!g.generateMLFlag());
        QVERIFY(db->setMiscSetting(QStringLiteral("generateML"), QStringLiteral("true")));
        QVERIFY(g.generateMLFlag());
        QVERIFY(db->setMiscSetting(QStringLiteral("generateML"), QStringLiteral("false")));
        QVERIFY(g.generateMLFlag()); // never cleared
    }

    // The end of a run is reported only after the worker thread stopped and the database
    // was released; the generator is then back in the caller's thread.
    void runLifecycle()
    {
        // Reset first, since earlier tests may have counted.
        ScriptedGenerator::destroyedWithRunningThread = 0;
        // Made on the heap so the test can delete it and check through a QPointer that its thread
        // object goes with it.
        auto *g = new ScriptedGenerator;
        g->sleepMs = 50;
        g->setDataBase(db);
        g->setOutputDir(dir.path());
        bool threadStoppedAtEnd = false;
        bool dbFreeAtEnd = false;
        bool ownerAtEnd = false;
        int ends = 0;
        // Records, when progress 100 arrives, whether the worker had finished, the database was
        // unblocked and the generator belonged to the receiving thread. Every other progress value
        // is ignored.
        connect(g, &AbstractGenerator::progress, this, [&](quint8 p) {
            if (p != 100)
                return;
            ++ends;
            threadStoppedAtEnd = g->lastThread() && g->lastThread()->isFinished();
            dbFreeAtEnd = !db->isBlockUpdates();
            ownerAtEnd = g->thread() == QThread::currentThread();
        });
        QCOMPARE(g->startGeneration(), GeneratorStatus(AbstractGenerator::StatusOk));
        // ends is checked right after, so the single end report must have arrived by the time
        // waitForFinished returns.
        g->waitForFinished();
        QCOMPARE(ends, 1);
        QVERIFY(g->isRunComplete());
        QVERIFY(g->ranInWorker);
        // Shows the base blocked database updates during the run; dbFreeAtEnd shows it lifted the
        // block before reporting the end.
        QVERIFY(g->blockedDuringRun);
        QVERIFY(threadStoppedAtEnd);
        QVERIFY(dbFreeAtEnd);
        QVERIFY(ownerAtEnd);
        QVERIFY(!g->hasError());
        QCOMPARE(readFile("out.txt"), QStringLiteral("new content\n"));
        QPointer<QThread> thread = g->lastThread();
        delete g;
        QVERIFY(thread.isNull()); // the thread object goes with its generator
        QCOMPARE(ScriptedGenerator::destroyedWithRunningThread, 0);
        QCOMPARE(ScriptedGenerator::liveCount, 0);
    }

    // With no run started, waitForFinished returns at once and the run is not marked complete.
    void waitWithoutRunReturnsAtOnce()
    {
        ScriptedGenerator g;
        g.waitForFinished();
        QVERIFY(!g.isRunComplete());
    }

    // The caller's thread keeps handling events and does not burn CPU while it waits.
    void waitHandlesEventsWithoutSpinning()
    {
        ScriptedGenerator g;
        // 600 ms of work gives the 50 ms timer about a dozen chances to fire during the wait.
        g.sleepMs = 600;
        g.setDataBase(db);
        g.setOutputDir(dir.path());
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(50);
        // Every pass of the event loop wakes the dispatcher once: a spinning wait would pass
        // through it thousands of times, a sleeping one about once per event.
        int wakeUps = 0;
        QObject counting; // ends the connection with this test
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &counting,
                [&] { ++wakeUps; });
        g.startGeneration();
        g.waitForFinished();
        QVERIFY(g.isRunComplete());
        QVERIFY2(ticks > 0, qPrintable(QString::number(ticks)));
        // Allows 40 wake-ups per tick plus a margin of 5 ticks. With about 12 ticks the limit is
        // 40 × 17 = 680, far below what a busy loop produces in 600 ms.
        QVERIFY2(wakeUps < 40 * (ticks + 5), qPrintable(QStringLiteral("%1 wake-ups, %2 ticks")
                                                          .arg(wakeUps)
                                                          .arg(ticks)));
    }

    // Both rows must leave the earlier file, an unblocked database and no temporary file beside
    // it.
    void failedOutputNeverReplacesGoodFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("cannot open") << int(ScriptedGenerator::FailOpen);
        QTest::newRow("fails after partial write") << int(ScriptedGenerator::FailAfterPartialWrite);
    }

    void failedOutputNeverReplacesGoodFile()
    {
        QFETCH(int, mode);
        // A known good file is written first so the test can check that it survives.
        writeFile("out.txt", "good old file\n");
        ScriptedGenerator g;
        g.mode = ScriptedGenerator::Mode(mode);
        g.setDataBase(db);
        g.setOutputDir(dir.path());
        g.startGeneration();
        g.waitForFinished();
        QVERIFY(g.hasError());
        QVERIFY(!g.getErrorText().isEmpty());
        QCOMPARE(readFile("out.txt"), QStringLiteral("good old file\n"));
        QVERIFY(!db->isBlockUpdates());
        const QStringList leftovers = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(leftovers, QStringList{QStringLiteral("out.txt")}); // no temporary file left

        // The driver then removes the earlier run's file, which could pass for this run's; an
        // imported file stays.
        g.setProtectedFiles({dir.filePath("out.txt")});
        // A protected path blocks removal, so removeStaleOutput answers false and the file stays.
        // Once the list is cleared, it deletes the failed run's target and answers true.
        QVERIFY(!g.removeStaleOutput());
        QVERIFY(QFile::exists(dir.filePath("out.txt")));
        g.setProtectedFiles({});
        QVERIFY(g.removeStaleOutput());
        QVERIFY(!QFile::exists(dir.filePath("out.txt")));
    }

    void abortKeepsOldFile()
    {
        writeFile("out.txt", "good old file\n");
        ScriptedGenerator g;
        g.mode = ScriptedGenerator::WaitForAbort;
        g.setDataBase(db);
        g.setOutputDir(dir.path());
        g.startGeneration();
        // StatusOk shows that the run already counts as running right after startGeneration
        // returns.
        QCOMPARE(g.abortGeneration(), GeneratorStatus(AbstractGenerator::StatusOk));
        g.waitForFinished();
        // An aborted run reports an error, although the old file is kept and not treated as stale.
        QVERIFY(g.hasError());
        QCOMPARE(readFile("out.txt"), QStringLiteral("good old file\n"));
        // An abort is no failure of the file: the earlier one stays.
        QVERIFY(!g.removeStaleOutput());
        QCOMPARE(readFile("out.txt"), QStringLiteral("good old file\n"));
    }

    // A generator of one file leaves path, writability check, start and stream to the base.
    void oneFileGeneratorUsesTheBase()
    {
        OneFileGenerator g;
        QCOMPARE(g.setDataBase(db), GeneratorStatus(AbstractGenerator::StatusOk));
        QCOMPARE(g.setOutputDir(dir.path()), GeneratorStatus(AbstractGenerator::StatusOk));
        // The base checks writability of outputDir joined with outputFileName.
        QVERIFY(g.isOutputWritable());
        QCOMPARE(g.startGeneration(), GeneratorStatus(AbstractGenerator::StatusOk));
        // Refused before any per-run state is reset.
        QCOMPARE(g.startGeneration(), GeneratorStatus(AbstractGenerator::GeneratorBusy));
        g.waitForFinished();
        QVERIFY(!g.hasError());
        // prepareRun ran once, so the refused second start never reached it.
        QCOMPARE(g.preparedRuns, 1);
        // The base named the object after outputFileName when it started.
        QCOMPARE(g.objectName(), QStringLiteral("one.txt"));
        QCOMPARE(readFile("one.txt"), QStringLiteral("one file\n"));
    }

    void isOutputWritable()
    {
        ScriptedGenerator g;
        g.setOutputDir(dir.path());
        g.fileName = QStringLiteral("not-there.txt");
        // A file that does not exist yet counts as writable when its folder exists.
        QVERIFY(g.isOutputWritable());
    }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for the
// classes defined above.
QTEST_GUILESS_MAIN(tst_AbstractGenerator)
#include "tst_abstractgenerator.moc"
