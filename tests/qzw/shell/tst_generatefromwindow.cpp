// Generate Files run from the main window with the real driver on small projects: the files
// it writes, the window's state during and after a run, the questions it asks and the exit
// code of a run started with "-g".
#include "dialoganswerer.h"
#include "generatoroutputform.h"
#include "guihelper.h"
#include "refusedwrites.h"
#include "objectdictionaryform.h"
#include "startoptions.h"
#include "zvqmainwindow.h"

#include "generation/postgenprocessor.h"
#include "generation/runexitcode.h"

#include "edition.h"
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QTextBrowser>
#include <QToolBox>
#include <QTest>
#include <QSettings>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

const QString examplePath = QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt");

QString copyExample(const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/iodevice.zvqt");
    return QFile::copy(examplePath, path) ? path : QString();
}

// A shell script that leaves its arguments in the marker file.
QString writeMarkerScript(const QString &path, const QString &marker)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(marker).toUtf8());
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

// Every file of the folder but the project itself, with its lines; lines that carry a date
// or a time of day are left out, they differ between any two runs.
QMap<QString, QStringList> generatedFiles(const QString &folder)
{
    // Time stamps as the files write them, "12:02AM" of an EDS included: two runs a minute apart
    // differ only there.
    static const QRegularExpression stamp(
        QStringLiteral("\\b\\d{1,2}:\\d{2}(:\\d{2})?(?!\\d)|\\b\\d{4}-\\d{2}-\\d{2}\\b|\\b\\d{2}-\\d{2}-\\d{4}\\b"
                       "|\\b\\d{1,2}\\.\\d{1,2}\\.\\d{4}\\b"));
    QMap<QString, QStringList> files;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name.startsWith(QLatin1String("iodevice.zvq")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringList lines;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            if (!stamp.match(line).hasMatch())
                lines.append(line);
        files.insert(name, lines);
    }
    return files;
}

// Standard error of this process, from construction to text(), kept in a file: where an
// unattended run says why it failed.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture(const QString &path)
        : path(path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        if (saved >= 0 && ::dup2(file.handle(), STDERR_FILENO) < 0)
            restore();
    }
    ~StandardErrorCapture() { restore(); }
    QString text()
    {
        restore();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        saved = -1;
    }

    QString path;
    int saved = -1;
};

} // namespace

class TestGenerateFromWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writesWhatConsoleWrites();
    void stateDuringRun();
    void srdoAnswerIsKept();
    void clearLogging_data();
    void clearLogging();
    void failedCheck_data();
    void failedCheck();
    void edsCheckerPerEdition_data();
    void edsCheckerPerEdition();
    void outputLinkSwitchesLine_data();
    void outputLinkSwitchesLine();
    void projectCommandTrust();
    void hiddenWindowNeverTrusts();
    void generateOnStartExitCode_data();
    void generateOnStartExitCode();
    void correctedProjectNotSaved();
    void correctionMarksWithoutSaving();
    void programExitCode_data();
    void programExitCode();
    void shownWindowAnySize_data();
    void shownWindowAnySize();
    void startOptionChangeSurvivesTheRun();
    void generateThenQuitEndsOnce();
    void runSettingsRefused_data();
    void runSettingsRefused();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> profile;
    std::unique_ptr<DialogAnswerer> answerer;
    std::unique_ptr<ZvqMainWindow> window;

    void makeWindow(const QStringList &arguments = {"qzw"})
    {
        window.reset(new ZvqMainWindow(arguments));
        window->setProjectDatabase(project.get());
        window->setProfileDatabase(profile.get());
        // The busy dialog is window-modal while the run goes on; it is not a question.
        answerer->leaveAlone(window->findChild<QProgressDialog *>());
    }
    // A window on a copy of the example in its own folder.
    bool openExample(const QString &folder, const QStringList &arguments = {"qzw"})
    {
        makeWindow(arguments);
        const QString path = copyExample(folder);
        return !path.isEmpty() && window->openProject(path);
    }
    QTextBrowser *log() { return window->findChild<GeneratorOutputForm *>()->findChild<QTextBrowser *>("tbLogging"); }
    QProgressDialog *busy() { return window->findChild<QProgressDialog *>(); }
    // A CANopen SRDO object the example has not: its generator needs a template from the stack.
    void addSrdoObject()
    {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("SRDO 1 communication parameter");
        object.objecttype = 9;
        QVERIFY(project->addIndex(0, 0x1301, object));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = QStringLiteral("Highest sub-index supported");
        sub.datatype = 5;
        sub.defaultvalue = QStringLiteral("0");
        QVERIFY(project->addSubIndex(0, 0x1301, 0, sub));
        // The lone object would fail the check; the SRDO step is what is looked at here.
        GuiHelper::saveSetting("General", "disablecheck", true);
    }
};

void TestGenerateFromWindow::init()
{
    setEdition("J1939 Zymoplan", true);
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    profile.reset(new ObjectDataBase);
    QVERIFY(profile->createNewDataBase());
    answerer.reset(new DialogAnswerer);
}

void TestGenerateFromWindow::cleanup()
{
    window.reset();
    answerer.reset();
    project.reset();
    profile.reset();
    QApplication::restoreOverrideCursor();
}

void TestGenerateFromWindow::writesWhatConsoleWrites()
{
    const QString cliFolder = dir->filePath("cli");
    const QString cliProject = copyExample(cliFolder);
    QVERIFY(!cliProject.isEmpty());
    QProcess cli;
    cli.start(QStringLiteral(QZW_BIN_DIR "/qzw_cli"), {"-project", cliProject});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 0);

    // The run stores the generators' settings as the console program's open does; no page
    // writes them.
    QVERIFY(openExample(dir->filePath("gui")));
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(window->startExitCode(), 0);

    const QMap<QString, QStringList> expected = generatedFiles(cliFolder);
    const QMap<QString, QStringList> written = generatedFiles(dir->filePath("gui"));
    QVERIFY(expected.contains("gen_define.h"));
    QCOMPARE(written.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The check log holds the run's messages as each program words them.
        if (it.key().startsWith(QLatin1String("__zvqerrorlog")))
            continue;
        const QStringList lines = written.value(it.key());
        for (int i = 0; i < qMax(lines.size(), it.value().size()); ++i)
            QVERIFY2(lines.value(i) == it.value().value(i),
                     qPrintable(QStringLiteral("%1 line %2: %3 / console: %4")
                                    .arg(it.key()).arg(i + 1).arg(lines.value(i), it.value().value(i))));
    }

    QVERIFY(log()->toPlainText().contains("gen_define.h"));
    QCOMPARE(window->findChild<QToolBox *>("tbMain")->currentWidget(), window->findChild<GeneratorOutputForm *>());
    QVERIFY(!busy()->isVisible());
    QCOMPARE(answerer->count(), 0);
}

void TestGenerateFromWindow::stateDuringRun()
{
    QVERIFY(openExample(dir->filePath("p")));
    window->show();
    QSignalSpy instrument(window.get(), &ZvqMainWindow::sigInstrumentFunctions);
    QSignalSpy notified(project.get(), &ObjectDataBase::updateNotify);
    bool seen = false;
    bool busyShown = false;
    bool blocked = false;
    bool waitCursor = false;
    bool changeWritten = false;
    // The first message of the run comes from the model check, well before its end.
    connect(log(), &QTextBrowser::textChanged, this, [&] {
        if (seen)
            return;
        seen = true;
        busyShown = busy()->isVisible();
        blocked = project->signalsBlocked();
        waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        changeWritten = project->setMiscSetting("changedDuringRun", "1");
    });
    window->on_actionGenerate_Output_triggered();

    QVERIFY(seen);
    QVERIFY(busyShown);
    QVERIFY(blocked);
    QVERIFY(waitCursor);
    QVERIFY(changeWritten);
    QCOMPARE(notified.count(), 0);
    QCOMPARE(instrument.count(), 2);
    QCOMPARE(instrument.at(0).at(0).toBool(), true);
    QCOMPARE(instrument.at(1).at(0).toBool(), false);
    // Restored afterwards.
    QVERIFY(!busy()->isVisible());
    QVERIFY(!project->signalsBlocked());
    QVERIFY(!QApplication::overrideCursor());
}

void TestGenerateFromWindow::srdoAnswerIsKept()
{
    QVERIFY(openExample(dir->filePath("p")));
    addSrdoObject();
    const QString srdoFile = dir->filePath("p/gen_srdo.c");
    const QString question = QStringLiteral("Do you want to generate gen_srdo.c?");

    QVERIFY(project->setGeneralSetting("ask_gen_srdo", "1"));
    answerer->pressStandardButton(QMessageBox::No);
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().at(0).text, question);
    QCOMPARE(answerer->seen().at(0).title, QStringLiteral("J1939 Zymoplan  4.2.0"));
    QCOMPARE(window->startExitCode(), 0);
    QVERIFY(!QFile::exists(srdoFile));

    // No question: the last answer still holds.
    QVERIFY(project->setGeneralSetting("ask_gen_srdo", "0"));
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(window->startExitCode(), 0);

    // Only the low byte counts: 256 asks nothing.
    QVERIFY(project->setGeneralSetting("ask_gen_srdo", "256"));
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(answerer->count(), 1);

    // Yes: the SRDO step runs and, without a stack to take its template from, fails.
    QVERIFY(project->setGeneralSetting("ask_gen_srdo", "1"));
    answerer->pressStandardButton(QMessageBox::Yes);
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(answerer->count(), 2);
    QCOMPARE(window->startExitCode(), int(RunExitCode::SrdoTemplateMissing));
}

void TestGenerateFromWindow::clearLogging_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("oldLineKept");
    QTest::newRow("cleared") << QVariant(1) << false;
    QTest::newRow("kept") << QVariant(0) << true;
    QTest::newRow("not stored") << QVariant() << true;
}

void TestGenerateFromWindow::clearLogging()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, oldLineKept);
    if (stored.isValid())
        GuiHelper::saveSetting("General", "clearlogging", stored);
    QVERIFY(openExample(dir->filePath("p")));
    window->handleCheckError(QStringLiteral("line of an earlier run"));
    QString firstOfRun;
    connect(log(), &QTextBrowser::textChanged, this, [&] {
        if (firstOfRun.isNull())
            firstOfRun = log()->toPlainText();
    });
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(firstOfRun.isEmpty(), !oldLineKept);
    QCOMPARE(log()->toPlainText().contains("line of an earlier run"), oldLineKept);
    QVERIFY(log()->toPlainText().contains("gen_define.h"));
}

void TestGenerateFromWindow::failedCheck_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("box");
    QTest::newRow("shown") << QStringList{"qzw"} << true;
    // Nobody sees a hidden window: the report goes to standard error and the window stays hidden.
    QTest::newRow("hidden") << QStringList{"qzw", "-hidden"} << false;
}

void TestGenerateFromWindow::failedCheck()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, box);
    // A J1939 line without its J1939 configuration fails the check.
    const QString path = dir->filePath("j1939.zvqp");
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting("line0type", "2"));
        QVERIFY(db.saveDatabase(path));
    }
    makeWindow(arguments);
    QVERIFY(window->openProject(path));
    bool shownAtBox = false;
    answerer->answerWith([&](QWidget *box) {
        shownAtBox = window->isVisible();
        static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    });
    window->on_actionGenerate_Output_triggered();

    QCOMPARE(answerer->count(), box ? 1 : 0);
    if (box) {
        QCOMPARE(answerer->seen().at(0).text,
                 QStringLiteral("The project contains critical errors. Check Generator Output window."));
        QCOMPARE(answerer->seen().at(0).pressed, QStringLiteral("OK"));
        QVERIFY(shownAtBox);
    } else {
        QVERIFY(!window->isVisible());
    }
    QVERIFY(!project->signalsBlocked());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(window->startExitCode(), int(RunExitCode::ModelCheckFailed));
    // The run stopped at the check: nothing was generated.
    QVERIFY(!QFile::exists(dir->filePath("gen_define.h")));
}

void TestGenerateFromWindow::edsCheckerPerEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("checkerRuns");
    QTest::newRow("J1939") << "J1939 Zymoplan" << false;
    QTest::newRow("CANopen") << "CANopen Zymoplan" << true;
}

void TestGenerateFromWindow::edsCheckerPerEdition()
{
    QFETCH(QString, edition);
    QFETCH(bool, checkerRuns);
    setEdition(edition, true);
    const QString marker = dir->filePath("checker-ran");
    const QString checker = writeMarkerScript(dir->filePath("checker.sh"), marker);
    QVERIFY(!checker.isEmpty());
    GuiHelper::saveSetting("EDSChecker", "EDSCheckerPath", checker);
    GuiHelper::saveSetting("EDSChecker", "checkeds", true);
    QVERIFY(openExample(dir->filePath("p")));
    window->on_actionGenerate_Output_triggered();
    if (checkerRuns)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    else
        QTest::qWait(300);
    QCOMPARE(QFile::exists(marker), checkerRuns);
}

void TestGenerateFromWindow::outputLinkSwitchesLine_data()
{
    QTest::addColumn<bool>("subObject");
    QTest::newRow("object") << false;
    QTest::newRow("sub-object") << true;
}

void TestGenerateFromWindow::outputLinkSwitchesLine()
{
    QFETCH(bool, subObject);
    setEdition("CANopen Zymoplan", true);
    for (quint8 line : {0, 1, 2}) {
        QVERIFY(project->addNode(line, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(project->setGeneralSetting(QStringLiteral("line%1type").arg(line), "1"));
    }
    for (quint16 index : {0x2000, 0x2001}) {
        QVERIFY(project->addIndex(2, index, ObjectDataBase::INDEX_DATA_T()));
        for (quint8 sub : {0, 3})
            QVERIFY(project->addSubIndex(2, index, sub, ObjectDataBase::SUBINDEX_DATA_T()));
    }
    const QString path = dir->filePath("lines.zvqp");
    QVERIFY(project->saveDatabase(path));
    makeWindow();
    QVERIFY(window->openProject(path));
    QCOMPARE(window->getCurrentLine(), uchar(0));
    auto *page = window->findChild<ObjectDictionaryForm *>();
    QSignalSpy lineChanges(window.get(), &ZvqMainWindow::lineChanged);

    auto *output = window->findChild<GeneratorOutputForm *>();
    if (subObject)
        Q_EMIT output->goToSubobj(2, 0x2000, 3);
    else
        Q_EMIT output->gotoObject(2, 0x2000);

    QCOMPARE(window->getCurrentLine(), uchar(2));
    QCOMPARE(lineChanges.count(), 1);
    QCOMPARE(window->findChild<QComboBox *>("linesComboBox")->currentData().toInt(), 2);
    QCOMPARE(window->findChild<QToolBox *>("tbMain")->currentWidget(), static_cast<QWidget *>(page));
    QCOMPARE(page->getCurrentIndex(), 0x2000);
    QCOMPARE(page->getCurrentSubIndex(), subObject ? 3 : 255);

    // A link into the line on screen switches nothing.
    Q_EMIT output->gotoObject(2, 0x2001);
    QCOMPARE(lineChanges.count(), 1);
    QCOMPARE(page->getCurrentIndex(), 0x2001);
}

void TestGenerateFromWindow::projectCommandTrust()
{
    QVERIFY(openExample(dir->filePath("p")));
    const QString marker = dir->filePath("command-ran");
    const QString script = writeMarkerScript(dir->filePath("post gen.sh"), marker);
    QVERIFY(!script.isEmpty());
    QVERIFY(project->setMiscSetting("postGenEnabled", "true"));
    QVERIFY(project->setMiscSetting("postgencmd", script));
    QVERIFY(project->setMiscSetting("postgencmdargs", "first second"));
    QVERIFY(project->setMiscSetting("postGenWait", "true"));

    // No: neither run nor trusted, and the output page says why.
    answerer->pressStandardButton(QMessageBox::No);
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(answerer->count(), 1);
    QVERIFY(answerer->seen().at(0).informativeText.contains(script));
    QVERIFY(answerer->seen().at(0).informativeText.contains("first second"));
    QVERIFY(!QFile::exists(marker));
    QVERIFY(!PostGenProcessor::isCommandConfirmed(script, "first second"));
    QVERIFY(log()->toPlainText().contains("has not been confirmed on this computer"));

    // An unanswered question (closed without a choice) is no confirmation either.
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(answerer->count(), 2);
    QVERIFY(!QFile::exists(marker));

    // Yes: runs now and later without asking again.
    answerer->pressStandardButton(QMessageBox::Yes);
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(answerer->count(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(answerer->count(), 3);

    // Another argument is another command.
    QVERIFY(project->setMiscSetting("postgencmdargs", "first third"));
    QFile::remove(marker);
    answerer->pressStandardButton(QMessageBox::No);
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(answerer->count(), 4);
    QVERIFY(answerer->seen().at(3).informativeText.contains("first third"));
    QTest::qWait(200);
    QVERIFY(!QFile::exists(marker));
}

void TestGenerateFromWindow::hiddenWindowNeverTrusts()
{
    QVERIFY(openExample(dir->filePath("p"), {"qzw", "-hidden"}));
    const QString marker = dir->filePath("command-ran");
    const QString script = writeMarkerScript(dir->filePath("post.sh"), marker);
    QVERIFY(project->setMiscSetting("postGenEnabled", "1"));
    QVERIFY(project->setMiscSetting("postgencmd", script));
    QVERIFY(project->setMiscSetting("postGenWait", "true"));
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(answerer->count(), 0);
    QTest::qWait(200);
    QVERIFY(!QFile::exists(marker));
    QVERIFY(!PostGenProcessor::isCommandConfirmed(script, QString()));
    QCOMPARE(window->startExitCode(), 0);
}

void TestGenerateFromWindow::generateOnStartExitCode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("startFailure");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorLine");
    QTest::newRow("success") << "example" << 0 << 0 << QString();
    QTest::newRow("SRDO template missing") << "srdo" << 0 << 9 << "Error - SRDO template not found.";
    QTest::newRow("check failed") << "unchecked" << 0 << 7 << "Error - Check of model consistency returns error.";
    // A failed start option stops the run before the generation, with its code.
    QTest::newRow("import failed before a good run") << "example" << int(RunExitCode::ImportFailed) << 5
                                                     << "Error - a.csv could not be imported";
    QTest::newRow("failure before a failing run") << "srdo" << int(RunExitCode::DbModificationFailed) << 11
                                                  << "Error - a.csv could not be imported";
    QTest::newRow("failure without a code") << "example" << 0 << 1 << "Error - a.csv could not be imported";
}

void TestGenerateFromWindow::generateOnStartExitCode()
{
    QFETCH(QString, kind);
    QFETCH(int, startFailure);
    QFETCH(int, exitCode);
    QFETCH(QString, errorLine);
    const bool noteFailure = QTest::currentDataTag() != QLatin1String("success") && kind != QLatin1String("unchecked")
                             && (startFailure != 0 || QTest::currentDataTag() == QLatin1String("failure without a code"));
    const int copies = ObjectDataBase::copiesMade();
    if (kind == QLatin1String("unchecked")) {
        const QString path = dir->filePath("j1939.zvqp");
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting("line0type", "2"));
        QVERIFY(db.saveDatabase(path));
        makeWindow({"qzw", "-hidden", "-g"});
        QVERIFY(window->openProject(path));
    } else {
        QVERIFY(openExample(dir->filePath("p"), {"qzw", "-hidden", "-g"}));
        if (kind == QLatin1String("srdo"))
            addSrdoObject();
    }
    if (noteFailure)
        window->noteStartFailure(startFailure, QStringLiteral("a.csv could not be imported"));

    // The event loop ends with the code, as the program's does.
    QTimer::singleShot(0, window.get(), &ZvqMainWindow::generateAndExit);
    QCOMPARE(QCoreApplication::exec(), exitCode);
    QCOMPARE(window->startExitCode(), exitCode);
    if (errorLine.isEmpty())
        QVERIFY(!log()->toPlainText().contains("Error - "));
    else
        QVERIFY2(log()->toPlainText().contains(errorLine), qPrintable(log()->toPlainText()));
    // Unattended: no box, not even for a failed check, and the window stays hidden.
    QCOMPARE(answerer->count(), 0);
    QVERIFY(!window->isVisible());
    const bool generated = QFile::exists(dir->filePath("p/gen_define.h"));
    QCOMPARE(generated, kind == QLatin1String("example") && !noteFailure);
    // Nobody is asked about changes: no unchanged state is copied to count them against.
    QCOMPARE(ObjectDataBase::copiesMade(), copies);
}

void TestGenerateFromWindow::correctedProjectNotSaved()
{
    QVERIFY(openExample(dir->filePath("p"), {"qzw", "-hidden", "-g", "-s"}));
    // A count in sub-index 0 below the highest sub-index: the check corrects it.
    QVERIFY(project->setSubIndexDefaultValue(0, 0x2000, 0, "1"));
    // The file's place is taken by a folder, so the save after the correction fails.
    const QString path = dir->filePath("p/iodevice.zvqt");
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));

    QTimer::singleShot(0, window.get(), &ZvqMainWindow::generateAndExit);
    QCOMPARE(QCoreApplication::exec(), int(RunExitCode::SaveFailed));
    QCOMPARE(project->getSubIndexDefaultValue(0, 0x2000, 0), QStringLiteral("2"));
    QVERIFY(log()->toPlainText().contains("Error - Saving the project failed."));
    // Unattended: the reason goes to standard error, no box waits for a click.
    QCOMPARE(answerer->count(), 0);
}

// The check's correction is a change like the user's: marked, and the file stays as it was
// until the user saves.
void TestGenerateFromWindow::correctionMarksWithoutSaving()
{
    QVERIFY(openExample(dir->filePath("p")));
    const QString path = dir->filePath("p/iodevice.zvqt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // A count in sub-index 0 below the highest sub-index, unnoticed by the window: only the
    // check's correction can mark the project.
    project->blockSignals(true);
    QVERIFY(project->setSubIndexDefaultValue(0, 0x2000, 0, "1"));
    project->blockSignals(false);
    QVERIFY(!window->hasUnsavedChanges());

    window->on_actionGenerate_Output_triggered();
    QCOMPARE(project->getSubIndexDefaultValue(0, 0x2000, 0), QStringLiteral("2"));
    QVERIFY(window->hasUnsavedChanges());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(QDir(dir->filePath("p")).entryList({"iodevice*.bak*"}), QStringList());
    QCOMPARE(answerer->count(), 0);
}

void TestGenerateFromWindow::programExitCode_data()
{
    QTest::addColumn<bool>("srdo");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("success") << false << 0;
    QTest::newRow("SRDO template missing") << true << 9;
}

void TestGenerateFromWindow::programExitCode()
{
    QFETCH(bool, srdo);
    QFETCH(int, exitCode);
    const QString program = QStringLiteral(QZW_BIN_DIR "/qzw");
    if (!QFileInfo(program).isExecutable())
        QSKIP("the GUI program is not built");
    QString path = copyExample(dir->filePath("p"));
    if (srdo) {
        QVERIFY(project->openTextDataBase(path));
        addSrdoObject();
        path = dir->filePath("p/srdo.zvqp");
        QVERIFY(project->saveDatabase(path));
    }
    QProcess gui;
    gui.start(program, {path, "-hidden", "-g"});
    QVERIFY(gui.waitForFinished(120000));
    QCOMPARE(gui.exitStatus(), QProcess::NormalExit);
    // Another exit code shows what the program wrote (a sanitizer's report among it).
    QVERIFY2(gui.exitCode() == exitCode, qPrintable(QStringLiteral("exit code %1, not %2; standard error: %3")
                                                         .arg(gui.exitCode())
                                                         .arg(exitCode)
                                                         .arg(QString::fromLocal8Bit(gui.readAllStandardError()).right(4000))));
    QVERIFY(QFileInfo(dir->filePath("p/gen_define.h")).size() > 0 || srdo);
}

void TestGenerateFromWindow::shownWindowAnySize_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("onStart");
    for (const QString &edition : {QStringLiteral("J1939 Zymoplan"), QStringLiteral("EnergyBus Ombrel")}) {
        for (const QSize &size : {QSize(120, 90), QSize(400, 400), QSize(1900, 1400)}) {
            for (const bool onStart : {true, false}) {
                const QString tag = QStringLiteral("%1 %2x%3 %4")
                                        .arg(edition.section(QLatin1Char(' '), 0, 0))
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(onStart ? QStringLiteral("-g") : QStringLiteral("menu"));
                QTest::newRow(qPrintable(tag)) << edition << size << onStart;
            }
        }
    }
}

// A window on screen, whatever its size, generates from the menu and with "-g": the output
// page comes up in the tool box and fills while the run goes on.
void TestGenerateFromWindow::shownWindowAnySize()
{
    QFETCH(QString, edition);
    QFETCH(QSize, size);
    QFETCH(bool, onStart);
    setEdition(edition, true);
    const QStringList arguments = onStart ? QStringList{"qzw", "-g"} : QStringList{"qzw"};
    // As the program starts: the window is on screen with the edition's empty project, and the
    // project opens and runs its start options in one go, its old pages just taken out of the
    // tool box.
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    if (const int type = StartOptions::emptyProjectLineType(edition))
        QVERIFY(project->setGeneralSetting(ProjectLines::lineTypeItem(0), QString::number(type)));
    makeWindow(arguments);
    window->showPagesForLine(0, false);
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QString path = copyExample(dir->filePath("p"));
    bool opened = false;
    QTimer::singleShot(0, window.get(), [&] {
        opened = window->openProject(path);
        if (onStart)
            window->doThingsAfter1Second();
        else
            window->on_actionGenerate_Output_triggered();
        QCoreApplication::exit(window->startExitCode());
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(opened);
    QCOMPARE(window->startExitCode(), 0);
    QVERIFY(QFileInfo(dir->filePath("p/gen_define.h")).size() > 0);
    QVERIFY(log()->toPlainText().contains("gen_define.h"));
    QCOMPARE(window->findChild<QToolBox *>("tbMain")->currentWidget(), window->findChild<GeneratorOutputForm *>());
    QCOMPARE(answerer->count(), 0);
}

// A start option changes what the page on screen shows just before "-g" runs, with no pause
// between them: the page writes back nothing it has not taken in, so the project keeps it.
void TestGenerateFromWindow::startOptionChangeSurvivesTheRun()
{
    const QString modifier = dir->filePath("mod.txt");
    QFile file(modifier);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("GeneralSettings:user_defines:#define FROM_SCRIPT 1\n");
    file.close();
    QVERIFY(openExample(dir->filePath("p"), {"qzw", "-dbmod", modifier, "-g"}));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *toolBox = window->findChild<QToolBox *>("tbMain");
    toolBox->setCurrentWidget(window->findChild<QWidget *>("Common Settings"));
    QVERIFY(toolBox->currentWidget()->isVisible());

    QTimer::singleShot(0, window.get(), &ZvqMainWindow::doThingsAfter1Second);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(project->getGeneralSetting("user_defines"), QStringLiteral("#define FROM_SCRIPT 1"));
    // So does a change still on its way to the page when Generate is chosen.
    QVERIFY(project->setGeneralSetting("user_defines", "#define LATER 2"));
    window->on_actionGenerate_Output_triggered();
    QCOMPARE(project->getGeneralSetting("user_defines"), QStringLiteral("#define LATER 2"));
    QVERIFY(window->hasUnsavedChanges());
}

// Generate and Quit in one event: a second Generate during the run is refused, saying why, and
// the Quit that came during it ends the program once the run has ended, with 0.
void TestGenerateFromWindow::generateThenQuitEndsOnce()
{
    QVERIFY(openExample(dir->filePath("p")));
    window->show();
    QSignalSpy instrument(window.get(), &ZvqMainWindow::sigInstrumentFunctions);
    QAction *generate = window->findChild<QAction *>("actionGenerate_Output");
    QAction *quit = window->findChild<QAction *>("actionQuit");
    // How far the run was when the window went: switched on and off (2) once it has ended.
    int switchesWhenClosed = -1;
    QObject watching;
    QVERIFY(window->windowHandle());
    connect(window->windowHandle(), &QWindow::visibleChanged, &watching, [&](bool visible) {
        if (!visible && switchesWhenClosed < 0)
            switchesWhenClosed = int(instrument.count());
    });
    QTimer::singleShot(0, &watching, [&] {
        // Both reach the window while the run handles events.
        QMetaObject::invokeMethod(generate, &QAction::trigger, Qt::QueuedConnection);
        QMetaObject::invokeMethod(quit, &QAction::trigger, Qt::QueuedConnection);
        generate->trigger();
        // The loop ends here only when the Quit was lost.
        QTimer::singleShot(0, &watching, [] { QCoreApplication::exit(-1); });
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(switchesWhenClosed, 2);
    // One run.
    QCOMPARE(instrument.count(), 2);
    QCOMPARE(window->startExitCode(), 0);
    QVERIFY(QFile::exists(dir->filePath("p/gen_define.h")));
    QVERIFY(!window->isVisible());
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().at(0).text, QStringLiteral("Generate Files cannot run now."));
}

// Settings of the run the project refuses to store: nothing is generated in another layout
// than the console's. The run ends as qzw_cli's open does, with 3 and an error line naming the
// item, on the output page and, unattended, on standard error, in both editions; the pages
// hear again. A "-g" run stores them before its options: refused, no option runs.
void TestGenerateFromWindow::runSettingsRefused_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<bool>("startOptions");
    QTest::newRow("menu") << "J1939 Zymoplan" << "use_core_headers" << false << false;
    QTest::newRow("-g -hidden") << "J1939 Zymoplan" << "use_core_headers" << true << false;
    QTest::newRow("-g -hidden, EnergyBus") << "EnergyBus Ombrel" << "new_init_structure" << true << false;
    QTest::newRow("-g -hidden -dbmod") << "J1939 Zymoplan" << "new_init_structure" << true << true;
}

void TestGenerateFromWindow::runSettingsRefused()
{
    QFETCH(QString, edition);
    QFETCH(QString, item);
    QFETCH(bool, unattended);
    QFETCH(bool, startOptions);
    setEdition(edition, true);
    QStringList arguments = unattended ? QStringList{"qzw", "-g", "-hidden"} : QStringList{"qzw"};
    const QString modifier = dir->filePath("modifier.txt");
    if (startOptions) {
        QFile file(modifier);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("GeneralSettings:co_node_id:5\n") > 0);
        arguments << "-dbmod" << modifier;
    }
    QVERIFY(openExample(dir->filePath("gui"), arguments));
    const QString nodeIdBefore = project->getGeneralSetting("co_node_id");
    QVERIFY(nodeIdBefore != "5");
    // The example holds neither item as the run stores it: each is written.
    QVERIFY(project->getGeneralSetting(item) != (item == "use_core_headers" ? "V4" : "1"));
    QVERIFY(refuseWrites(*project, "GeneralSettings", {"insert", "update"}, QStringLiteral("new.item = '%1'").arg(item)));
    const QString reason = QStringLiteral("Error - The settings of the run could not be stored in the project: Item %1 ").arg(item);
    const QString otherItem = item == "use_core_headers" ? "new_init_structure" : "use_core_headers";
    const QString otherBefore = project->getGeneralSetting(otherItem);

    StandardErrorCapture standardError(dir->filePath("stderr.txt"));
    if (unattended) {
        QTimer::singleShot(0, window.get(),
                           startOptions ? &ZvqMainWindow::doThingsAfter1Second : &ZvqMainWindow::generateAndExit);
        QCOMPARE(QCoreApplication::exec(), int(RunExitCode::OpenFailed));
    } else {
        window->on_actionGenerate_Output_triggered();
    }
    const QString errors = standardError.text();
    QCOMPARE(window->startExitCode(), int(RunExitCode::OpenFailed));
    QVERIFY(!QFileInfo::exists(dir->filePath("gui/gen_define.h")));
    // Both settings or neither: the one stored before the refusal is taken back.
    QCOMPARE(project->getGeneralSetting(otherItem), otherBefore);
    QVERIFY2(log()->toPlainText().contains(reason), qPrintable(log()->toPlainText()));
    // Refused before the options, the run is no generation: its page is not brought up.
    if (!startOptions)
        QCOMPARE(window->findChild<QToolBox *>("tbMain")->currentWidget(), window->findChild<GeneratorOutputForm *>());
    QCOMPARE(project->getGeneralSetting("co_node_id"), nodeIdBefore);
    // As qzw_cli prints it: the reason, then the code's line.
    if (unattended)
        QVERIFY2(errors.contains(reason) && errors.contains("Error - Open project failed.")
                     && errors.indexOf(reason) < errors.indexOf("Error - Open project failed."),
                 qPrintable(errors));
    else
        QVERIFY2(!errors.contains(reason), qPrintable(errors));
    QCOMPARE(answerer->count(), 0);
    QVERIFY(!project->signalsBlocked());
}

QTEST_MAIN(TestGenerateFromWindow)
#include "tst_generatefromwindow.moc"
