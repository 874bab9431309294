/*
 * Drives GeneratorMainHandler end to end, with every factory slot replaced by TestGenerator.
 * TestGenerator writes a small text file per slot and line and logs each start, its setup and its
 * members in the global recorder. Each test builds lines in a fresh database, runs generate
 * through run(), then checks the order of started slots, what each generator received, the
 * messages TestOutput collected and the files left in a fresh temporary folder. Behaviour entries
 * in the recorder make a chosen slot unwritable, fail to open, miss its template, warn or report
 * virtual objects.
 */
#include "database/objectdatabase.h"
#include "generation/abstractgenerator.h"
#include "generation/generatorfactory.h"
#include "generation/generatormainhandler.h"
#include "generation/outputhandlerbase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Collects every message; raw messages are marked so tests can tell them apart.
class TestOutput : public OutputHandlerBase
{
    Q_OBJECT
public:
    explicit TestOutput(QObject *parent = nullptr) : OutputHandlerBase(parent) {}
    void appendLogging(QVariant message) override { messages << message.toString(); }
    // An invalid message is stored as the bare RAW: marker, which sequence uses to find the blank
    // line before a line heading.
    void appendLoggingRaw(QVariant message) override
    {
        messages << (message.isValid() ? QStringLiteral("RAW:") + message.toString() : QStringLiteral("RAW:"));
    }
    // Joins all messages with newlines; tests search the joined text for substrings and print it
    // when a check fails.
    QString getLogging() override { return messages.join(QLatin1Char('\n')); }
    QStringList messages;
};

// What the test wants a slot's generator to do.
struct Behaviour
{
    // Every flag defaults to off, so a slot without an entry behaves as a plain successful
    // generator.
    bool notWritable = false;
    bool failOpen = false;        // output cannot be opened
    bool templateMissing = false; // error without writing, as the SRDO generator does
    bool virtualObjects = false;
    // Bytes the factory's userSection hook returns for this slot; empty by default.
    QByteArray userSection;
    bool earlyProgress100 = false; // a careless generator that reports 100 itself
    QString warning;               // a problem that does not stop the step
    QString userTextWarning;       // one that names the user's text not kept
};

struct Recorder
{
    // Orders the appends doJob makes from worker threads with reads from other threads.
    QMutex mutex;
    QStringList started;  // "Kind@line" in the order the runs began
    QStringList created;  // "Kind@line"-less: kind names in creation order
    QList<GeneratorSetup> setups; // per started run
    QStringList details;  // per started run: multiLine/suffix/hasJ1939/multiProtocol
    // Keyed by slot kind; value() yields a default Behaviour for slots the test did not set.
    QHash<int, Behaviour> behaviour;
    // Number of TestGenerator objects alive; cleanup requires 0 after the driver is deleted.
    int live = 0;
    int destroyedWhileRunning = 0;
    int cppOutputCalls = 0;
    QString cppOutputError; // non-empty: the C++ output step fails with it
    QStringList written;        // files the test generators wrote
    QStringList cppOutputFiles; // the written files the C++ output step was given
    // Clears per-test data but leaves live alone, since that count must return to zero by itself.
    void reset()
    {
        started.clear();
        created.clear();
        setups.clear();
        details.clear();
        behaviour.clear();
        destroyedWhileRunning = 0;
        cppOutputCalls = 0;
        cppOutputError.clear();
        written.clear();
        cppOutputFiles.clear();
    }
};
// One instance shared by the generators, the factory lambdas and the tests.
static Recorder recorder;

// Indexed by GeneratorFactory::Kind; the names appear in recorder entries and in TestGenerator's
// file names.
static const char *const kindNames[] = {
    "Indices", "TextDoc", "Html", "ObjDict", "ObjDictV4", "VobjDict", "VobjDictV4", "MultiPro",
    "MultiProV4", "J1939TextDoc", "J1939Html", "Dbc", "SrdoStatic", "CoDefine", "GenDefine", "Pgn",
    "PgnV4", "Eds", "ExtDecl", "ExtDeclV4", "Sdm", "SdmV4", "Indication", "IndicationV4", "Csv",
    "Icsv", "Xdd"};
// Stops the build when the number of names differs from the number of slots.
static_assert(sizeof(kindNames) / sizeof(kindNames[0]) == GeneratorFactory::KindCount, "one name per slot");

// Display names as the real generators set them, where the driver's texts depend on them.
static QString displayName(GeneratorFactory::Kind kind)
{
    // Returns the file name the driver's messages show for the kinds listed here, and the slot
    // name for the rest. Tests match texts such as "Generation of gen_define.h".
    switch (kind) {
    case GeneratorFactory::CoDefine:
    case GeneratorFactory::GenDefine:
        return QStringLiteral("gen_define.h");
    case GeneratorFactory::Sdm:
    case GeneratorFactory::SdmV4:
        return QStringLiteral("gen_sdg.c");
    case GeneratorFactory::SrdoStatic:
        return QStringLiteral("gen_srdo.c");
    default:
        return QString::fromLatin1(kindNames[kind]);
    }
}

class TestGenerator : public AbstractGenerator
{
    Q_OBJECT
public:
    // Keeps the setup the factory passed so tests can inspect it for each started run.
    TestGenerator(GeneratorFactory::Kind k, const GeneratorSetup &s) : kind(k), setup(s)
    {
        ++recorder.live;
        recorder.created << QString::fromLatin1(kindNames[kind]);
    }
    ~TestGenerator() override
    {
        if (workerThread && workerThread->isRunning())
            ++recorder.destroyedWhileRunning;
        --recorder.live;
    }
    QString fileName() const
    {
        return outputDir + QStringLiteral("/%1_%2%3.txt").arg(QLatin1String(kindNames[kind])).arg(line).arg(fileSuffix);
    }
    // Answers from the behaviour table rather than the disk, so a slot can be made unwritable
    // without touching files.
    bool isOutputWritable() override { return !recorder.behaviour.value(kind).notWritable; }
    GeneratorStatus startGeneration() override
    {
        if (busy)
            return GeneratorBusy;
        setObjectName(displayName(kind));
        return startWorker();
    }
    // Only SdmV4 reports a template path, which the driver appends to its completion text.
    QString getTemplateFile() override
    {
        return kind == GeneratorFactory::SdmV4 ? QStringLiteral("/stack/gen_sdg.tpl") : QString();
    }
    void doJob() override
    {
        // Taken by value, so the run uses the behaviour the test set before calling generate.
        const Behaviour b = recorder.behaviour.value(kind);
        {
            QMutexLocker lock(&recorder.mutex);
            recorder.started << QStringLiteral("%1@%2").arg(QLatin1String(kindNames[kind])).arg(line);
            recorder.setups << setup;
            recorder.details << QStringLiteral("ml=%1 suffix=%2 j1939=%3 mp=%4")
                                    .arg(multiLine).arg(fileSuffix).arg(hasJ1939).arg(multiProtocol);
        }
        // Fails before writing anything, as srdoTemplateMissingEndsRun needs for SrdoStatic.
        if (b.templateMissing) {
            error = true;
            errorText = QStringLiteral("Template file not found.");
            return;
        }
        // Emitted from the worker before the write; completionReportedOnce expects the driver to
        // print exactly one completion all the same.
        if (b.earlyProgress100)
            Q_EMIT progress(100);
        if (!b.warning.isEmpty())
            warnings << b.warning;
        if (!b.userTextWarning.isEmpty())
            userTextWarnings << b.userTextWarning;
        // failOpen aims into folders that do not exist, so writeOutputFile fails and the file
        // fileName names keeps its old content.
        const QString path = b.failOpen ? outputDir + QStringLiteral("/no/such/dir/x") : fileName();
        // Only successful writes are listed; the C++ output tests compare this list with the files
        // the driver passed on.
        if (writeOutputFile(path, QStringLiteral("generated\n"))) {
            QMutexLocker lock(&recorder.mutex);
            recorder.written << path;
        }
    }

    GeneratorFactory::Kind kind;
    GeneratorSetup setup;
};

// Installs a TestGenerator maker in every factory slot, whose virtual-object and user-section
// answers come from the recorder. It runs again after a test empties a slot.
static void installTestGenerators()
{
    for (int k = 0; k < GeneratorFactory::KindCount; ++k) {
        const auto kind = GeneratorFactory::Kind(k);
        GeneratorFactory::Entry entry;
        entry.create = [kind](const GeneratorSetup &setup) { return new TestGenerator(kind, setup); };
        entry.hasVirtualObjects = [kind](AbstractGenerator *) { return recorder.behaviour.value(kind).virtualObjects; };
        entry.userSection = [kind](AbstractGenerator *) { return recorder.behaviour.value(kind).userSection; };
        GeneratorFactory::setEntry(kind, entry);
    }
    // The C++ output hook counts calls, keeps the file list it was given and fails with
    // cppOutputError when that is set.
    GeneratorFactory::setCppOutput([](const QString &, const QStringList &files, QString *error) {
        ++recorder.cppOutputCalls;
        recorder.cppOutputFiles = files;
        *error = recorder.cppOutputError;
        return recorder.cppOutputError.isEmpty();
    });
}

class tst_GeneratorMainHandler : public QObject
{
    Q_OBJECT

private:
    // All four are made anew in init and deleted in cleanup, so no test sees another's files,
    // lines or messages.
    QTemporaryDir *dir = nullptr;
    ObjectDataBase *db = nullptr;
    TestOutput *output = nullptr;
    GeneratorMainHandler *driver = nullptr;

    // Adds each missing node and, for a non-zero type, stores it as general setting lineNtype;
    // type 0 leaves the line without a type.
    void makeLines(const QList<QPair<quint8, int>> &lines)
    {
        for (const auto &l : lines) {
            if (!db->hasNode(l.first))
                QVERIFY(db->addNode(l.first, ObjectDataBase::NODE_DATA_T()));
            if (l.second)
                QVERIFY(db->setGeneralSetting(QStringLiteral("line%1type").arg(l.first), QString::number(l.second)));
        }
    }

    // Runs the driver and answers its result (-1 when finished was not emitted exactly once).
    int run(bool ignoreCheckErrors = true)
    {
        // The spy is attached before generate, so a finished signal emitted during the call is
        // caught.
        QSignalSpy spy(driver, &GeneratorMainHandler::finished);
        driver->generate(ignoreCheckErrors);
        if (spy.count() != 1)
            return -1;
        // The first argument of the single emission is the GeneratorResult.
        return spy.at(0).at(0).value<GeneratorMainHandler::GeneratorResult>();
    }

    int indexOf(const QString &text) const { return output->messages.indexOf(text); }
    QString path(const QString &name) const { return dir->filePath(name); }
    QString readFile(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    void touch(const QString &name, const QByteArray &content = "old\n")
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private Q_SLOTS:
    // Application name, organisation and the AppNameWithVersion property are set once before any
    // driver is made; the test generators are installed once for all tests.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
        QCoreApplication::setOrganizationName(QStringLiteral("genrun-test"));
        qApp->setProperty("AppNameWithVersion", QStringLiteral("J1939Zymoplan_4.2.0"));
        installTestGenerators();
    }

    // Every driver made here gets the project in the temporary folder, named demo, and has the EDS
    // check disabled.
    void init()
    {
        recorder.reset();
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        output = new TestOutput;
        driver = new GeneratorMainHandler(output, nullptr);
        db = new ObjectDataBase;
        QVERIFY(db->createNewDataBase());
        driver->setProject(db, dir->path(), QStringLiteral("demo"));
        driver->setEdsCheckDisabled(true);
    }

    // The driver is deleted before the database and output it was given, and only then are the
    // generator counts checked.
    void cleanup()
    {
        delete driver;
        delete db;
        delete output;
        delete dir;
        QCOMPARE(recorder.live, 0); // every generator of the run was deleted
        QCOMPARE(recorder.destroyedWhileRunning, 0);
    }

    // A line without a type: only the stack configuration is generated.
    void lineWithoutType()
    {
        QVERIFY(db->setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000")));
        // Check errors are not ignored here, yet the run succeeds because a line without a type
        // only yields a warning.
        QCOMPARE(run(false), int(GeneratorMainHandler::GenerationOk));
        QCOMPARE(recorder.started, QStringList{QStringLiteral("CoDefine@0")});
        const QString dirText = dir->path();
        const QStringList expectedOrder{
            QStringLiteral("\nCheck of model consistency started"),
            QStringLiteral("Warning line type not set for line 0."),
            QStringLiteral("\nCheck of model consistency finished.\n"),
            QStringLiteral("Generation of gen_define.h in %1 started").arg(dirText),
            QStringLiteral("Generation of gen_define.h completed. "),
            QStringLiteral("Generation finished."),
            QStringLiteral("Generation completed."),
        };
        // last starts at -1, so each message must be present and found after the one before it.
        int last = -1;
        for (const QString &m : expectedOrder) {
            const int at = indexOf(m);
            QVERIFY2(at > last, qPrintable(m + QStringLiteral("\n--- messages:\n") + output->messages.join('\n')));
            last = at;
        }
        // With a single line no per-line heading is written.
        QVERIFY(!output->getLogging().contains(QLatin1String("Checking line")));
        // The check log went to its backup.
        QVERIFY(!QFile::exists(path("__zvqerrorlog.txt")));
        // A successful run moves the check log to the .bak name.
        QVERIFY(readFile("__zvqerrorlog.txt.bak").contains(QLatin1String("Warning line type not set for line 0.")));
    }

    void sequence_data()
    {
        // Line i gets type lineTypes[i]; expected lists Kind@line in start order.
        QTest::addColumn<QList<int>>("lineTypes"); // type of line 0, 1, ...
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two CANopen lines")
            << QList<int>{1, 1}
            << QStringList{"Indices@0", "TextDoc@0", "TextDoc@1", "Html@0", "Html@1", "ObjDict@0", "CoDefine@0",
                           "Indication@0", "Csv@0", "Csv@1", "Icsv@0", "Icsv@1", "Eds@0", "Eds@1"};
        QTest::newRow("CANopen and J1939 lines")
            << QList<int>{1, 2}
            << QStringList{"Indices@0", "TextDoc@0", "Html@0", "MultiPro@0", "J1939TextDoc@1", "J1939Html@1",
                           "Dbc@1", "CoDefine@0", "ExtDecl@0", "Indication@0", "Csv@0", "Icsv@0", "Eds@0"};
        QTest::newRow("CANopen and J1939 on one line")
            << QList<int>{5}
            << QStringList{"Indices@0", "TextDoc@0", "Html@0", "MultiPro@0", "J1939TextDoc@0", "J1939Html@0",
                           "Dbc@0", "CoDefine@0", "ExtDecl@0", "Indication@0", "Csv@0", "Icsv@0", "Eds@0"};
        QTest::newRow("J1939 only")
            << QList<int>{2}
            << QStringList{"Indices@0", "CoDefine@0", "Pgn@0", "J1939TextDoc@0", "J1939Html@0", "Dbc@0", "ExtDecl@0"};
        QTest::newRow("raw CAN") << QList<int>{4}
                                 << QStringList{"Indices@0", "MultiPro@0", "CoDefine@0", "ExtDecl@0"};
    }

    void sequence()
    {
        QFETCH(QList<int>, lineTypes);
        QFETCH(QStringList, expected);
        QList<QPair<quint8, int>> lines;
        for (int i = 0; i < lineTypes.size(); ++i)
            lines.append({quint8(i), lineTypes.at(i)});
        makeLines(lines);
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        QCOMPARE(recorder.started, expected);
        // Only a line that is CANopen and J1939 gets file-name suffixes.
        for (int i = 0; i < recorder.started.size(); ++i) {
            // Only lines of type 5 are exempt; every other start must have an empty suffix, which
            // details shows as suffix= followed by a space.
            if (lineTypes.value(recorder.started.at(i).section(QLatin1Char('@'), 1).toInt()) != 5)
                QVERIFY2(recorder.details.at(i).contains(QLatin1String("suffix= ")), qPrintable(recorder.started.at(i)));
        }
        // Each step's completion comes before the next step starts.
        int completed = 0;
        // A start message is accepted only as the first one or right after a completion;
        // completions are counted and must equal the number of started steps.
        QString previous;
        for (const QString &m : output->messages) {
            if (m.startsWith(QLatin1String("Generation of")) && m.endsWith(QLatin1String(" started"))) {
                QVERIFY2(previous.isEmpty() || previous.contains(QLatin1String("completed")), qPrintable(m));
                previous = m;
            } else if (m.contains(QLatin1String("completed. "))) {
                ++completed;
                previous = m;
            }
        }
        QCOMPARE(completed, expected.size());
        if (lineTypes.size() > 1) {
            const QString heading = QStringLiteral("RAW:<strong>%1 Checking line 1 %1</strong>").arg(QString(40, '_'));
            QVERIFY(indexOf(heading) > 0);
            QCOMPARE(output->messages.at(indexOf(heading) - 1), QStringLiteral("RAW:"));
            // The first started step saw multiLine set.
            QVERIFY(recorder.details.first().startsWith(QLatin1String("ml=1")));
        }
    }

    void membersBeforeStart()
    {
        makeLines({{0, 5}});
        QVERIFY(db->setGeneralSetting(QStringLiteral("compact_array_description"), QStringLiteral("1")));
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        const int html = recorder.started.indexOf(QStringLiteral("Html@0"));
        const int j1939Html = recorder.started.indexOf(QStringLiteral("J1939Html@0"));
        const int define = recorder.started.indexOf(QStringLiteral("CoDefine@0"));
        // On the mixed line, the CANopen and J1939 variants of one document get the suffixes _co
        // and _j1939.
        QVERIFY(recorder.details.at(html).contains(QLatin1String("suffix=_co")));
        QVERIFY(recorder.details.at(j1939Html).contains(QLatin1String("suffix=_j1939")));
        // The two texts of the line would otherwise share one file name.
        QVERIFY(recorder.details.at(recorder.started.indexOf(QStringLiteral("TextDoc@0"))).contains(QLatin1String("suffix=_co ")));
        QVERIFY(recorder.details.at(recorder.started.indexOf(QStringLiteral("J1939TextDoc@0"))).contains(QLatin1String("suffix=_j1939 ")));
        // CoDefine sees both hasJ1939 and multiProtocol set on the mixed line.
        QVERIFY(recorder.details.at(define).endsWith(QLatin1String("j1939=1 mp=1")));
        QVERIFY(QFile::exists(path("Html_0_co.txt")));
    }

    void v4Variants()
    {
        makeLines({{0, 1}});
        // With V4 headers, the V4 slots run in place of ObjDict, CoDefine and Indication;
        // VobjDictV4 runs because it reports virtual objects.
        QVERIFY(db->setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
        recorder.behaviour[GeneratorFactory::VobjDictV4].virtualObjects = true;
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        QVERIFY(recorder.started.contains(QStringLiteral("ObjDictV4@0")));
        QVERIFY(recorder.started.contains(QStringLiteral("VobjDictV4@0")));
        QVERIFY(recorder.started.contains(QStringLiteral("GenDefine@0")));
        QVERIFY(recorder.started.contains(QStringLiteral("IndicationV4@0")));
        QVERIFY(!recorder.started.contains(QStringLiteral("CoDefine@0")));
    }

    // Slots whose generator does not exist yet are skipped; the run still succeeds.
    void missingGeneratorIsSkipped()
    {
        makeLines({{0, 1}});
        // An empty entry stands for a slot without a generator.
        GeneratorFactory::setEntry(GeneratorFactory::Csv, GeneratorFactory::Entry());
        const int result = run();
        // Restored before any check, so a failing check cannot leave the slot empty for later
        // tests.
        installTestGenerators();
        QCOMPARE(result, int(GeneratorMainHandler::GenerationOk));
        QVERIFY(!recorder.started.contains(QStringLiteral("Csv@0")));
        QVERIFY(recorder.started.contains(QStringLiteral("Icsv@0")));
        // The skipped slot leaves no message naming its output.
        QVERIFY(!output->getLogging().contains(QLatin1String("CSV file (deprecated)")));
    }

    void virtualObjectsDecideVobjDict()
    {
        makeLines({{0, 1}});
        // A file left by an earlier run; with no virtual objects the step is skipped and the
        // driver removes the file.
        touch("gen_vobjdict.c");
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        QVERIFY(!recorder.started.contains(QStringLiteral("VobjDict@0")));
        QVERIFY(!QFile::exists(path("gen_vobjdict.c")));

        recorder.reset();
        recorder.behaviour[GeneratorFactory::VobjDict].virtualObjects = true;
        // With virtual objects reported and specialVirtualObjects set, VobjDict runs after ObjDict
        // and receives the flag in its setup.
        driver->specialVirtualObjects = true;
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        const int at = recorder.started.indexOf(QStringLiteral("VobjDict@0"));
        QVERIFY(at > recorder.started.indexOf(QStringLiteral("ObjDict@0")));
        QVERIFY(recorder.setups.at(at).specialVirtualObjects);
    }

    void j1939OnlyCam11AndAdapterFiles_data()
    {
        QTest::addColumn<QString>("adapter");
        QTest::addColumn<bool>("adapterFilesKept");
        QTest::newRow("adapter on") << "1" << true;
        QTest::newRow("adapter off") << "0" << false;
    }

    void j1939OnlyCam11AndAdapterFiles()
    {
        QFETCH(QString, adapter);
        QFETCH(bool, adapterFilesKept);
        makeLines({{0, 2}});
        // This setting makes the J1939-only line also run ObjDict and Eds, with the setup marked
        // cam11SdoServer.
        QVERIFY(db->setJ1939Setting(QStringLiteral("cia510serversupport"), QStringLiteral("0x1")));
        QVERIFY(db->setJ1939Setting(QStringLiteral("j1939adapter"), adapter));
        const QStringList adapterFiles{"gen_j1939_adapter.c", "gen_j1939_adapter.cs", "j1939_adapter.cs", "j1939_adapter.c"};
        for (const QString &f : adapterFiles)
            touch(f);
        touch("gen_indication.h");
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        const QStringList expected{"Indices@0", "CoDefine@0", "Pgn@0", "ObjDict@0", "Eds@0", "J1939TextDoc@0",
                                   "J1939Html@0", "Dbc@0", "ExtDecl@0"};
        QCOMPARE(recorder.started, expected);
        // Index 3 is ObjDict@0 in the expected order.
        QVERIFY(recorder.setups.at(3).cam11SdoServer);
        QVERIFY(!recorder.setups.at(3).compactArray);
        // The Eds start text names the project and adds the CAM11/CAM21 note.
        QVERIFY(indexOf(QStringLiteral("Generation of demo EDS file in %1 started (for CAM11/CAM21 SDO Server)").arg(dir->path())) >= 0);
        // Adapter files survive only when the adapter setting is 1; gen_indication.h is removed in
        // both rows.
        for (const QString &f : adapterFiles)
            QCOMPARE(QFile::exists(path(f)), adapterFilesKept);
        QVERIFY(!QFile::exists(path("gen_indication.h")));
    }

    void safetyDataMessagesShowTemplate()
    {
        makeLines({{0, 2}});
        QVERIFY(db->setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
        QVERIFY(db->setJ1939Setting(QStringLiteral("safetysupport"), QStringLiteral("1")));
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        // With V4 headers and safetysupport set, SdmV4 runs last.
        QCOMPARE(recorder.started.last(), QStringLiteral("SdmV4@0"));
        // The start text carries no file name, while the completion names gen_sdg.c and appends
        // the template path from getTemplateFile.
        QVERIFY(indexOf(QStringLiteral("Generation of file in %1 started").arg(dir->path())) >= 0);
        QVERIFY(indexOf(QStringLiteral("Generation of gen_sdg.c completed. (/stack/gen_sdg.tpl)")) >= 0);
    }

    void edsDefinesAndCanFd()
    {
        makeLines({{0, 1}});
        // Three objects carry the defines A, B and A, so only two distinct defines remain besides
        // the empty one.
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("o");
        object.metadata.insert(QStringLiteral("eds_define"), QStringLiteral("A"));
        QVERIFY(db->addIndex(0, 0x2000, object));
        object.metadata.insert(QStringLiteral("eds_define"), QStringLiteral("B"));
        QVERIFY(db->addIndex(0, 0x2001, object));
        object.metadata.insert(QStringLiteral("eds_define"), QStringLiteral("A"));
        QVERIFY(db->addIndex(0, 0x2002, object));
        QVERIFY(db->setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        QStringList eds;
        for (int i = 0; i < recorder.started.size(); ++i) {
            if (recorder.started.at(i) == QLatin1String("Eds@0")) {
                const GeneratorSetup &s = recorder.setups.at(i);
                eds << QStringLiteral("%1/%2/%3").arg(s.edsDefine).arg(s.canFd).arg(s.classical);
            }
        }
        // With CAN FD on, each define (none, A, B) runs Eds twice, first with canFd and then
        // classical: six runs in this order.
        QCOMPARE(eds, (QStringList{"/1/0", "/0/1", "A/1/0", "A/0/1", "B/1/0", "B/0/1"}));
        // This start text has an empty name part, hence the two spaces.
        QVERIFY(indexOf(QStringLiteral("Generation of  EDS file in %1 started").arg(dir->path())) >= 0);
        QVERIFY(indexOf(QStringLiteral("Warning: multiple different EDS files to be generated.\n")) >= 0);
        QCOMPARE(recorder.started.last(), QStringLiteral("Xdd@0"));
    }

    void userSectionAndCppOutput()
    {
        makeLines({{0, 1}});
        QVERIFY(db->setGeneralSetting(QStringLiteral("generate_cpp_output"), QStringLiteral("1")));
        // The section's bytes as an editor saved them, here Windows-1252 with CR LF: shown decoded.
        recorder.behaviour[GeneratorFactory::CoDefine].userSection =
            "\r\n  #define MINE 1 /* 25 \xB0" "C */\r\n#define MORE 2\r\n";
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        // In the shown text the leading blank line, the leading spaces and the trailing line break
        // are gone, and CR LF became LF.
        QVERIFY(indexOf(QStringLiteral("gen_define.h contains user section:\n"
                                       "#define MINE 1 /* 25 \u00B0C */\n#define MORE 2"))
                >= 0);
        QCOMPARE(recorder.cppOutputCalls, 1);
        QVERIFY(recorder.cppOutputFiles.contains(dir->filePath(QStringLiteral("ObjDict_0.txt"))));
        // The hook received exactly the files this run wrote.
        QCOMPARE(recorder.cppOutputFiles, recorder.written);

        // The next run, now of a mixed project, hands over its own files only: its object
        // dictionary is in the multi-protocol source, and the earlier run's is none of them.
        recorder.written.clear();
        makeLines({{1, 2}});
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        QCOMPARE(recorder.cppOutputCalls, 2);
        QCOMPARE(recorder.cppOutputFiles, recorder.written);
        QVERIFY(recorder.cppOutputFiles.contains(dir->filePath(QStringLiteral("MultiPro_0.txt"))));
        QVERIFY(!recorder.cppOutputFiles.contains(dir->filePath(QStringLiteral("ObjDict_0.txt"))));
    }

    // A failed C++ copy is an error of the run, not a silent gap.
    void failedCppOutputFailsTheRun()
    {
        makeLines({{0, 1}});
        QVERIFY(db->setGeneralSetting(QStringLiteral("generate_cpp_output"), QStringLiteral("1")));
        recorder.cppOutputError = QStringLiteral("Cannot read gen_user.h");
        // The hook's error text ends up in an ERROR message that names the output folder, and the
        // run does not report finished.
        QCOMPARE(run(), int(GeneratorMainHandler::GeneratorFailed));
        QVERIFY(indexOf(QStringLiteral("<b>ERROR - Generation of the C++ output in %1 failed: Cannot read gen_user.h</b>")
                            .arg(dir->path()))
                >= 0);
        QVERIFY(indexOf(QStringLiteral("Generation finished.")) < 0);
    }

    void notWritableStepIsSkipped()
    {
        makeLines({{0, 1}});
        recorder.behaviour[GeneratorFactory::Csv].notWritable = true;
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        QVERIFY(!recorder.started.contains(QStringLiteral("Csv@0")));
        // The unwritable step is reported under the project's csv name and skipped; the run still
        // succeeds and reports completion.
        QVERIFY(indexOf(QStringLiteral("The file demo.csv in %1 is not writable").arg(dir->path())) >= 0);
        QVERIFY(indexOf(QStringLiteral("Generation completed.")) >= 0);
    }

    // A generator that cannot write its output: the others still run, the result says so,
    // nothing claims completion and the good old file stays.
    void failedGeneratorFailsTheRun()
    {
        makeLines({{0, 1}});
        // Good content to compare after the failed step.
        touch("Indication_0.txt", "good\n");
        recorder.behaviour[GeneratorFactory::Indication].failOpen = true;
        QCOMPARE(run(), int(GeneratorMainHandler::GeneratorFailed));
        QVERIFY(recorder.started.contains(QStringLiteral("Eds@0"))); // later steps still ran
        // The error message goes on with the generator's error text, so only its start and closing
        // tag are checked.
        const QString failure = output->messages.filter(QStringLiteral("<b>ERROR - Generation of Indication failed. ")).value(0);
        QVERIFY2(!failure.isEmpty() && failure.endsWith(QLatin1String("</b>")), qPrintable(output->getLogging()));
        QVERIFY(indexOf(QStringLiteral("Generation finished.")) < 0);
        QVERIFY(indexOf(QStringLiteral("Generation completed.")) < 0);
        QCOMPARE(readFile("Indication_0.txt"), QStringLiteral("good\n"));
    }

    // A generator's warnings reach the output after its completion line; the run still succeeds.
    void generatorWarningsAreShown()
    {
        makeLines({{0, 1}});
        recorder.behaviour[GeneratorFactory::CoDefine].warning = QStringLiteral("previous file unreadable");
        // Those that name the user's text carry the form the unattended window echoes; the text
        // is escaped for the log.
        recorder.behaviour[GeneratorFactory::CoDefine].userTextWarning = QStringLiteral("line 9 <x> is not carried over");
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        // Plain warnings get a bold Warning prefix. User-text warnings come after them with <x>
        // escaped as &lt;x&gt;, and both appear before Generation finished.
        const int warning = indexOf(QStringLiteral("<strong>Warning: </strong>previous file unreadable"));
        QVERIFY2(warning > 0, qPrintable(output->getLogging()));
        const int userText = indexOf(QStringLiteral("<b>WARNING - line 9 &lt;x&gt; is not carried over</b>"));
        QVERIFY2(userText > warning, qPrintable(output->getLogging()));
        QVERIFY(userText < indexOf(QStringLiteral("Generation finished.")));
    }

    void srdoTemplateMissingEndsRun()
    {
        makeLines({{0, 1}});
        ObjectDataBase::INDEX_DATA_T srdo;
        srdo.name = QStringLiteral("SRDO");
        // Adding this object leads the driver to run SrdoStatic, as the next checks confirm.
        QVERIFY(db->addIndex(0, 0x1301, srdo));
        recorder.behaviour[GeneratorFactory::SrdoStatic].templateMissing = true;
        QCOMPARE(run(), int(GeneratorMainHandler::SrdoTemplateNotFound));
        // No step after SrdoStatic ran, and the bare error text is the last message.
        QCOMPARE(recorder.started.last(), QStringLiteral("SrdoStatic@0"));
        QVERIFY(indexOf(QStringLiteral("<b>ERROR - Generation of gen_srdo.c failed. Template file not found.</b>")) >= 0);
        QCOMPARE(output->messages.last(), QStringLiteral("Template file not found."));
        QVERIFY(indexOf(QStringLiteral("Generation finished.")) < 0);

        // Without SRDO generation the run goes on.
        recorder.reset();
        recorder.behaviour[GeneratorFactory::SrdoStatic].templateMissing = true;
        // With SRDO generation off the slot is skipped, so its missing template no longer matters.
        driver->generateSrdo = false;
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        QVERIFY(!recorder.started.contains(QStringLiteral("SrdoStatic@0")));
    }

    // A careless generator reporting 100 from its worker does not produce a second,
    // premature completion text.
    void completionReportedOnce()
    {
        recorder.behaviour[GeneratorFactory::CoDefine].earlyProgress100 = true;
        QCOMPARE(run(), int(GeneratorMainHandler::GenerationOk));
        QCOMPARE(output->messages.filter(QStringLiteral("Generation of gen_define.h completed.")).size(), 1);
    }

    void outputFolderNotWritable()
    {
        // A folder that does not exist counts as not writable; the run aborts before any step
        // starts.
        driver->setProject(db, path("missing-folder"), QStringLiteral("demo"));
        QCOMPARE(run(), int(GeneratorMainHandler::OutputFolderNotWritable));
        QCOMPARE(output->messages.last(),
                 QStringLiteral("ABORT - The output folder %1 is not writeable.").arg(path("missing-folder")));
        QVERIFY(recorder.started.isEmpty());
    }

    // An empty CANopen line has errors (mandatory objects missing).
    void checkErrors()
    {
        makeLines({{0, 1}});
        // Check errors are not ignored, so the empty CANopen line stops the run before any
        // generator starts.
        QCOMPARE(run(false), int(GeneratorMainHandler::ModelCheckFailed));
        QVERIFY(recorder.started.isEmpty());
        QVERIFY(output->messages.last().startsWith(QLatin1String("ABORT - Check of model consistency finished: failed (")));
        // The log holds the check's errors but not the final ABORT message, and no backup exists
        // yet.
        const QString firstLog = readFile("__zvqerrorlog.txt");
        QVERIFY(firstLog.contains(QLatin1String("Error")));
        QVERIFY(!firstLog.contains(QLatin1String("ABORT")));
        QVERIFY(!QFile::exists(path("__zvqerrorlog.txt.bak")));

        // A second failed run overwrites the log.
        output->messages.clear();
        // The log starts with whatever the output already held, so this marker shows that the
        // second run wrote it anew.
        output->messages << QStringLiteral("second run marker");
        QCOMPARE(run(false), int(GeneratorMainHandler::ModelCheckFailed));
        QVERIFY(readFile("__zvqerrorlog.txt").startsWith(QLatin1String("second run marker")));

        // Ignored: the run generates, the log goes to the backup, which is this run's log even
        // when an older backup was there.
        touch("__zvqerrorlog.txt.bak", "older backup");
        QCOMPARE(run(true), int(GeneratorMainHandler::GenerationOk));
        QVERIFY(!recorder.started.isEmpty());
        QVERIFY(!QFile::exists(path("__zvqerrorlog.txt")));
        const QString backup = readFile("__zvqerrorlog.txt.bak");
        QVERIFY(backup.startsWith(QLatin1String("second run marker")));
        QVERIFY(backup.contains(QLatin1String("Error")));
    }

    void neverGivenProject()
    {
        GeneratorMainHandler own(output, nullptr);
        // A driver never given a project still has a database, holding node 0 only.
        QVERIFY(own.getDataBase());
        QCOMPARE(own.getDataBase()->getNodeList(), QList<quint8>{0});
    }

    // Without a project folder the run must not write its check log into the root folder.
    void neverGivenProjectWritesNothing()
    {
        const QString rootLog = QStringLiteral("/__zvqerrorlog.txt");
        // Skipped when such a log already exists, since the absence check below would otherwise
        // mean nothing.
        if (QFile::exists(rootLog))
            QSKIP("a check log already lies in the root folder");
        GeneratorMainHandler own(output, nullptr);
        QSignalSpy finished(&own, &GeneratorMainHandler::finished);
        own.generate(false);
        QCOMPARE(finished.count(), 1);
        // The run must end with a result other than GenerationOk.
        QVERIFY(finished.at(0).at(0).value<GeneratorMainHandler::GeneratorResult>()
                != GeneratorMainHandler::GenerationOk);
        QVERIFY(!QFile::exists(rootLog));
    }

    void openProject()
    {
        // A project file on disk, opened by a relative path.
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        QVERIFY(source.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("classic")));
        // The project name is the file name without the final .zvqp, keeping the inner dot: a.b.
        QVERIFY(source.saveDatabaseAsSql(path("a.b.zvqp")));

        GeneratorMainHandler own(output, nullptr);
        // A missing file fails and leaves no output folder set.
        QVERIFY(!own.openProject(path("nothing.zvqp")));
        QVERIFY(own.getOutputDir().isEmpty());

        const QString cwd = QDir::currentPath();
        // The working directory is restored right after opening, so later tests are unaffected;
        // the output folder becomes the file's absolute folder.
        QDir::setCurrent(dir->path());
        const bool opened = own.openProject(QStringLiteral("a.b.zvqp"));
        QDir::setCurrent(cwd);
        QVERIFY(opened);
        QCOMPARE(own.getOutputDir(), QDir(dir->path()).absolutePath());
        QCOMPARE(own.getProjectName(), QStringLiteral("a.b"));
        // Opening turned the classic setting into V4 and set new_init_structure to 1.
        QCOMPARE(own.getDataBase()->getGeneralSetting(QStringLiteral("use_core_headers")), QStringLiteral("V4"));
        QCOMPARE(own.getDataBase()->getGeneralSetting(QStringLiteral("new_init_structure")), QStringLiteral("1"));
    }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for the
// classes defined above.
QTEST_GUILESS_MAIN(tst_GeneratorMainHandler)
#include "tst_generatormainhandler.moc"
