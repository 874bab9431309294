/*
 * Drives PostGenProcessor through its post-generation chain and checks the exact sequence of
 * messages it logs, which ends in "Generation completed". Each test picks a command in one of two
 * places: the application-wide QSettings store or the project database. It then calls
 * runPostGenCommand, and a TestOutput records every message in order. init clears the settings,
 * makes a fresh temporary folder whose path holds a blank, and creates a new database and output,
 * so no configuration carries over between tests. Shell scripts written into that folder stand in
 * for user programs and EDS checkers, and leave marker files that tests read back.
 * RecordingProgress replaces message boxes with a list, so failures can be checked without a GUI.
 */
#include "database/objectdatabase.h"
#include "generation/edscheckerwrapper.h"
#include "generation/outputhandlerbase.h"
#include "generation/postgenprocessor.h"
#include "generation/postgenprogresshandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

// Keeps every logged message in arrival order; raw messages get a "RAW:" prefix, so expected lists
// show which of the two logging calls produced each line.
class TestOutput : public OutputHandlerBase
{
    Q_OBJECT
public:
    explicit TestOutput(QObject *parent = nullptr) : OutputHandlerBase(parent) {}
    void appendLogging(QVariant message) override { messages << message.toString(); }
    void appendLoggingRaw(QVariant message) override { messages << QStringLiteral("RAW:") + message.toString(); }
    QString getLogging() override { return messages.join(QLatin1Char('\n')); }
    QStringList messages;
};

// Records "text | detail" for each message box and returns 0 without showing anything;
// commandCannotStart matches on that joined format.
class RecordingProgress : public PostGenProgressHandler
{
    Q_OBJECT
public:
    RecordingProgress() : PostGenProgressHandler(nullptr) {}
    int showMessageBox(QWidget *, QString, QString text, QString detail) override
    {
        boxes << text + QStringLiteral(" | ") + detail;
        return 0;
    }
    QStringList boxes;
};

class tst_PostGenProcessor : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *dir = nullptr;
    ObjectDataBase *db = nullptr;
    TestOutput *output = nullptr;
    QString cwd;

    QString path(const QString &name) const { return dir->filePath(name); }

    // An executable shell script standing in for a user's program.
    QString script(const QString &name, const QString &body)
    {
        // Writes a /bin/sh script with the given body and makes it owner-executable. It returns an
        // empty string if the file cannot be opened, which some callers check with isEmpty.
        const QString file = path(name);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return file;
    }
    QString readFile(const QString &file) const
    {
        QFile f(file);
        // "<missing>" instead of an empty string keeps a marker that was never written distinct
        // from an empty one in QCOMPARE output.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    static void setSetting(const QString &key, const QVariant &value)
    {
        // Uses the same organization name and AppNameWithVersion pair that init clears, so every
        // value written here is removed before the next test.
        QSettings s(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString());
        s.setValue(key, value);
    }
    void appCommand(const QString &program, const QString &arguments, bool wait)
    {
        // Four General/ keys: enable the application-wide command, set the program, set the
        // unsubstituted argument text, and choose whether the chain waits for the command to end.
        setSetting(QStringLiteral("General/postGenEnabled"), true);
        setSetting(QStringLiteral("General/postgenerationcommand"), program);
        setSetting(QStringLiteral("General/postgenerationcommandarguments"), arguments);
        setSetting(QStringLiteral("General/waitPostGen"), wait);
    }
    void projectCommand(const QString &program, const QString &arguments, bool wait)
    {
        // Project settings are strings: the enable flag is "true" while the wait flag is "1" or
        // "0".
        QVERIFY(db->setMiscSetting(QStringLiteral("postGenEnabled"), QStringLiteral("true")));
        QVERIFY(db->setMiscSetting(QStringLiteral("postgencmd"), program));
        QVERIFY(db->setMiscSetting(QStringLiteral("postgencmdargs"), arguments));
        QVERIFY(db->setMiscSetting(QStringLiteral("postGenWait"), wait ? QStringLiteral("1") : QStringLiteral("0")));
    }
    // Runs the chain and waits (bounded) until its final message arrived.
    bool runChain(PostGenProcessor &p)
    {
        p.runPostGenCommand();
        // runPostGenCommand can return before the chain is done, for an unwaited command or for
        // checkers that are still running. Polling for up to 10 s for the completion text covers
        // both cases; a timeout returns false, and callers turn that into a failed QVERIFY.
        return QTest::qWaitFor([this] {
            return !output->messages.filter(QRegularExpression(QStringLiteral("Generation completed"))).isEmpty();
        }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
        QCoreApplication::setOrganizationName(QStringLiteral("genrun-test"));
        qApp->setProperty("AppNameWithVersion", QStringLiteral("J1939Zymoplan_4.2.0"));
        // Remembered so cleanup can restore it and relativeProgramRunsFromOutputFolder can prove
        // the run never changed it.
        cwd = QDir::currentPath();
    }

    void init()
    {
        // Clearing first means only settings written by the current test take effect.
        QSettings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString()).clear();
        dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/post gen XXXXXX")); // a blank in the path
        QVERIFY(dir->isValid());
        db = new ObjectDataBase;
        QVERIFY(db->createNewDataBase());
        output = new TestOutput;
    }

    void cleanup()
    {
        // The working folder is restored before the temporary folder is deleted, so the process is
        // never left in a removed folder.
        QDir::setCurrent(cwd);
        delete output;
        delete db;
        delete dir;
    }

    void nothingConfigured()
    {
        PostGenProcessor p(output, nullptr, nullptr);
        p.setProject(db, dir->path(), QStringLiteral("demo"));
        p.runPostGenCommand();
        // With nothing enabled, the chain logs only its completion line.
        QCOMPARE(output->messages, QStringList{QStringLiteral("Generation completed.")});
    }

    void buildArguments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected");
        // %P becomes folder/demo.zvqp, %D the folder and %N demo.zvqp; the text is split on single
        // blanks.
        QTest::newRow("placeholders") << "-p %P -d %D -n %N" << "out"
                                      << QStringList{"-p", "out/demo.zvqp", "-d", "out", "-n", "demo.zvqp"};
        QTest::newRow("folder with blanks stays one argument")
            << "%D" << "/my out" << QStringList{"/my out"};
        // Splitting happens at each blank, not at runs of blanks, so two blanks leave an empty
        // argument between "a" and "b".
        QTest::newRow("two blanks give an empty argument") << "a  b" << "out" << QStringList{"a", "", "b"};
        // The folder "/x%N" is inserted but not scanned again, so substitution is a single pass.
        QTest::newRow("substituted text is not searched again") << "%D" << "/x%N" << QStringList{"/x%N"};
        QTest::newRow("empty text gives no argument") << "" << "out" << QStringList{};
    }

    void buildArguments()
    {
        QFETCH(QString, text);
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        QCOMPARE(PostGenProcessor::buildArguments(text, folder, QStringLiteral("demo")), expected);
    }

    // The application-wide command runs without a shell; arguments with blanks survive.
    void appCommandRunsWithArgumentList()
    {
        const QString marker = path("args.txt");
        const QString program = script(QStringLiteral("cmd.sh"),
                                       QStringLiteral("for a in \"$@\"; do echo \"[$a]\"; done > \"%1\"; pwd >> \"%1\"")
                                           .arg(marker));
        // ";", "rm", "-rf" and "$HOME" come back in the marker as literal arguments, showing that
        // no shell interprets the text. The final pwd line is compared with the canonical output
        // folder, because the temporary path can pass through links.
        appCommand(program, QStringLiteral("-p %P ;rm -rf x $HOME"), true);
        PostGenProcessor p(output, nullptr, nullptr);
        p.setProject(db, dir->path(), QStringLiteral("demo"));
        QVERIFY(runChain(p));
        QCOMPARE(readFile(marker), QStringLiteral("[-p]\n[%1/demo.zvqp]\n[;rm]\n[-rf]\n[x]\n[$HOME]\n%2\n")
                                      .arg(dir->path(), QDir(dir->path()).canonicalPath()));
        QVERIFY(output->messages.contains(QStringLiteral("Post generation process finished with code 0")));
        QCOMPARE(output->messages.last(), QStringLiteral("Generation completed."));
    }

    // A relative program is the one in the output folder; the run never moves this process's
    // working folder, which every other thread shares.
    void relativeProgramRunsFromOutputFolder()
    {
        const QString marker = path("pwd.txt");
        QVERIFY(!script(QStringLiteral("rel.sh"), QStringLiteral("pwd > \"%1\"").arg(marker)).isEmpty());
        // A relative program path, resolved against the output folder as the expected pwd line
        // shows.
        appCommand(QStringLiteral("./rel.sh"), QString(), true);
        PostGenProcessor p(output, nullptr, nullptr);
        p.setProject(db, dir->path(), QStringLiteral("demo"));
        QVERIFY(runChain(p));
        QCOMPARE(readFile(marker), QDir(dir->path()).canonicalPath() + QLatin1Char('\n'));
        QCOMPARE(QDir::currentPath(), cwd);
    }

    // A command from a project file runs only once this user confirmed exactly it.
    void projectCommandNeedsConfirmation()
    {
        const QString marker = path("ran.txt");
        const QString program = script(QStringLiteral("proj.sh"), QStringLiteral("echo ran > \"%1\"").arg(marker));
        // Without a confirmation the script never writes its marker, and the first message reports
        // that the command has not been confirmed.
        projectCommand(program, QStringLiteral("-x %N"), true);
        {
            PostGenProcessor p(output, nullptr, nullptr);
            p.setProject(db, dir->path(), QStringLiteral("demo"));
            QVERIFY(runChain(p));
        }
        QVERIFY(!QFile::exists(marker));
        QVERIFY(output->messages.first().contains(QLatin1String("not been confirmed")));
        QCOMPARE(output->messages.last(), QStringLiteral("Generation completed."));

        // Confirming other arguments does not cover this command.
        PostGenProcessor::confirmCommand(program, QStringLiteral("-x %D"));
        QVERIFY(!PostGenProcessor::isCommandConfirmed(program, QStringLiteral("-x %N")));

        PostGenProcessor::confirmCommand(program, QStringLiteral("-x %N"));
        output->messages.clear();
        {
            PostGenProcessor p(output, nullptr, nullptr);
            p.setProject(db, dir->path(), QStringLiteral("demo"));
            QVERIFY(runChain(p));
        }
        QCOMPARE(readFile(marker), QStringLiteral("ran\n"));

        // Revoking removes only this pair; the earlier "-x %D" confirmation stays in place.
        PostGenProcessor::revokeCommand(program, QStringLiteral("-x %N"));
        QVERIFY(!PostGenProcessor::isCommandConfirmed(program, QStringLiteral("-x %N")));
        QVERIFY(PostGenProcessor::isCommandConfirmed(program, QStringLiteral("-x %D")));
    }

    void exitCodes_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::addColumn<QString>("finalMessage");
        QTest::addColumn<bool>("codeReported");
        // A waited command that exits with 3 turns the final message into a warning and logs the
        // code; an unwaited one logs neither.
        QTest::newRow("waited") << true << "<b>Warning: Generation completed, but post gen process returned 3.</b>" << true;
        QTest::newRow("not waited") << false << "Generation completed." << false;
    }

    void exitCodes()
    {
        QFETCH(bool, wait);
        QFETCH(QString, finalMessage);
        QFETCH(bool, codeReported);
        appCommand(script(QStringLiteral("exit3.sh"), QStringLiteral("exit 3")), QString(), wait);
        PostGenProcessor p(output, nullptr, nullptr);
        p.setProject(db, dir->path(), QStringLiteral("demo"));
        auto *process = p.findChild<QProcess *>();
        QVERIFY(process);
        // The spy is connected after the processor's own slot, so by the time it counts one end,
        // the processor has already handled that signal.
        QSignalSpy ended(process, &QProcess::finished); // connected after the processor's own slot
        QVERIFY(runChain(p));
        QTRY_COMPARE(ended.count(), 1); // an unwaited command's end must stay unnoticed
        QCOMPARE(output->messages.last(), finalMessage);
        QCOMPARE(output->messages.contains(QStringLiteral("Post generation process finished with code 3")), codeReported);
        // The completion line must appear exactly once, even though the unwaited command ends
        // after the chain has completed.
        QCOMPARE(output->messages.filter(QStringLiteral("Generation completed")).size(), 1);
    }

    void outputHeadersPerChannelChange()
    {
        // The sleeps split output into three separate reads. The expected list shows a header each
        // time the channel changes, every raw line starting with a tab, and runs of blanks or tabs
        // collapsed to one blank ("three  and\tfour" becomes "three and four").
        appCommand(script(QStringLiteral("talk.sh"),
                          QStringLiteral("echo one; sleep 0.2; echo two >&2; sleep 0.2; echo 'three  and\tfour'")),
                   QString(), true);
        PostGenProcessor p(output, nullptr, nullptr);
        p.setProject(db, dir->path(), QStringLiteral("demo"));
        QVERIFY(runChain(p));
        const QStringList expected{
            QStringLiteral("Post generation process standard output:\n"), QStringLiteral("RAW:\tone"),
            QStringLiteral("Post generation process error output:\n"), QStringLiteral("RAW:\ttwo"),
            QStringLiteral("Post generation process standard output:\n"), QStringLiteral("RAW:\tthree and four"),
            QStringLiteral("Post generation process finished with code 0"), QStringLiteral("Generation completed.")};
        QCOMPARE(output->messages, expected);
    }

    // A command that cannot start ends its stage with a message; the chain completes.
    void commandCannotStart()
    {
        // A path that does not exist: the failure is logged first and shown in exactly one message
        // box.
        appCommand(path("no-such-program"), QString(), true);
        RecordingProgress progress;
        PostGenProcessor p(output, &progress, nullptr);
        p.setProject(db, dir->path(), QStringLiteral("demo"));
        QVERIFY(runChain(p));
        QVERIFY(output->messages.first().contains(QLatin1String("Could not start post gen process.")));
        QCOMPARE(progress.boxes.size(), 1);
        QVERIFY(progress.boxes.first().startsWith(QLatin1String("Could not start post gen process. | ")));
    }

    void cancelStopsWaitedCommand()
    {
        appCommand(script(QStringLiteral("sleep.sh"), QStringLiteral("sleep 30")), QString(), true);
        RecordingProgress progress;
        PostGenProcessor p(output, &progress, nullptr);
        p.setProject(db, dir->path(), QStringLiteral("demo"));
        auto *process = p.findChild<QProcess *>();
        QVERIFY(process);
        QSignalSpy ended(process, &QProcess::finished);
        // The cancel signal fires 300 ms in, long before the 30 s sleep would end.
        QTimer::singleShot(300, &progress, &PostGenProgressHandler::cancelProcessTriggered);
        // For a waited command this call blocks, so the spy can be checked right after it without
        // waiting.
        p.runPostGenCommand(); // returns once the command has ended
        QCOMPARE(ended.count(), 1);
        // CrashExit shows the script was stopped rather than ending on its own; the chain still
        // logs the finish code and the completion line.
        QCOMPARE(ended.first().at(1).value<QProcess::ExitStatus>(), QProcess::CrashExit); // stopped, not slept out
        QVERIFY(!output->messages.filter(QStringLiteral("Post generation process finished with code")).isEmpty());
        QVERIFY(!output->messages.filter(QStringLiteral("Generation completed")).isEmpty());
    }

    void checkerWrapper()
    {
        QDir().mkpath(path("chk"));
        // The checker lives in a chk subfolder; the expected arguments are "-e <eds file> -d <chk
        // folder>/v301.codb", so the database path is derived from the checker's location.
        const QString checker = script(QStringLiteral("chk/edscheck"),
                                       QStringLiteral("echo \"args:$1|$2|$3|$4\"; echo noise >&2"));
        const QString eds = path("demo.eds");
        QFile(eds).open(QIODevice::WriteOnly);
        EdsCheckerWrapper w(nullptr);
        // setCheckerPath rejects a path that does not exist, and startCheck rejects a missing EDS
        // file before starting anything.
        QVERIFY(!w.setCheckerPath(path("missing")));
        QVERIFY(w.setCheckerPath(checker));
        QVERIFY(!w.startCheck(path("missing.eds")));
        QSignalSpy finished(&w, &EdsCheckerWrapper::finished);
        QVERIFY(w.startCheck(eds));
        QVERIFY(finished.wait(10000));
        // The result text holds only standard output; the "noise" written to error output does not
        // appear in it.
        QCOMPARE(w.getResultText(), QStringLiteral("args:-e|%1|-d|%2/chk/v301.codb\n").arg(eds, dir->path()));
    }

    void edsCheckRunsOnWrittenFiles()
    {
        QDir().mkpath(path("chk"));
        setSetting(QStringLiteral("EDSChecker/checkeds"), true);
        setSetting(QStringLiteral("EDSChecker/EDSCheckerPath"),
                   script(QStringLiteral("chk/edscheck"), QStringLiteral("echo \"checked $2\"")));
        QFile(path("demo.eds")).open(QIODevice::WriteOnly);
        QFile(path("demo_1.eds")).open(QIODevice::WriteOnly);
        PostGenProcessor p(output, nullptr, nullptr);
        p.setProject(db, dir->path(), QStringLiteral("demo"));
        QVERIFY(runChain(p));
        QVERIFY(output->messages.contains(QStringLiteral("EDS Checker started")));
        QVERIFY(output->messages.contains(QStringLiteral("EDS Checker started for line 1")));
        QVERIFY(output->messages.contains(QStringLiteral("EDS Checker result:\n\nchecked %1\n").arg(path("demo.eds"))));
        QCOMPARE(output->messages.filter(QStringLiteral("EDS Checker finished.")).size(), 2);
        QCOMPARE(output->messages.last(), QStringLiteral("Generation completed."));
        QVERIFY(p.findChildren<EdsCheckerWrapper *>().size() <= 2); // finished ones are deleted
        // Wrappers are children of the processor and are removed some time after they finish, so
        // the empty list is polled for instead of checked once.
        QTRY_VERIFY(p.findChildren<EdsCheckerWrapper *>().isEmpty());
    }

    // A checker program that cannot start reports that and the chain still completes.
    void edsCheckerCannotStart()
    {
        setSetting(QStringLiteral("EDSChecker/checkeds"), true);
        setSetting(QStringLiteral("EDSChecker/EDSCheckerPath"), path("no-checker"));
        QFile(path("demo.eds")).open(QIODevice::WriteOnly);
        PostGenProcessor p(output, nullptr, nullptr);
        p.setProject(db, dir->path(), QStringLiteral("demo"));
        QVERIFY(runChain(p));
        // A missing checker program is reported, and its stage still ends with "EDS Checker
        // finished." plus a trailing newline.
        QVERIFY(!output->messages.filter(QStringLiteral("could not be started")).isEmpty());
        QVERIFY(output->messages.contains(QStringLiteral("EDS Checker finished.\n")));

        // Switched off by the driver: no checker at all.
        output->messages.clear();
        // The same processor is run a second time; with checks disabled, only the completion line
        // is logged.
        p.setEdsCheckDisabled(true);
        QVERIFY(runChain(p));
        QCOMPARE(output->messages, QStringList{QStringLiteral("Generation completed.")});
    }

    void lineEndings()
    {
        // With index 2 the test expects gen_define.h to be rewritten from CRLF to LF, gen_mp.c to
        // be left as it was written, and no messages beyond completion.
        setSetting(QStringLiteral("General/line_ending_index"), 2);
        for (const char *name : {"gen_define.h", "gen_mp.c"}) {
            QFile f(path(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a\r\nb\r\n");
        }
        PostGenProcessor p(output, nullptr, nullptr);
        p.setProject(db, dir->path(), QStringLiteral("demo"));
        QVERIFY(runChain(p));
        QCOMPARE(readFile(path("gen_define.h")), QStringLiteral("a\nb\n"));
        QCOMPARE(readFile(path("gen_mp.c")), QStringLiteral("a\r\nb\r\n"));
        QCOMPARE(output->messages, QStringList{QStringLiteral("Generation completed.")});
    }

    void silentProgressHandler()
    {
        // The base handler shows nothing: showMessageBox returns 0, and cancelProcessTriggered
        // emits cancelProcess once.
        PostGenProgressHandler silent(nullptr);
        QSignalSpy cancel(&silent, &PostGenProgressHandler::cancelProcess);
        QCOMPARE(silent.showMessageBox(nullptr, QString(), QString(), QString()), 0);
        silent.cancelProcessTriggered();
        QCOMPARE(cancel.count(), 1);
    }
};

// GUI-less main: no widgets exist, so every message box goes through a progress handler, or
// through none at all when it is null.
QTEST_GUILESS_MAIN(tst_PostGenProcessor)
#include "tst_postgenprocessor.moc"
