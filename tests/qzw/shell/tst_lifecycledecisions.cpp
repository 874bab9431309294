// The project lifecycle driven without a window: when it asks before changes go, what the
// answers lead to, and which database changes count as the user's.
#include "projectlifecycle.h"
#include "recordingreporter.h"

#include "edition.h"
#include <QTemporaryDir>
#include <QThread>
#include <QSignalSpy>
#include <QTest>
#include <QSettings>

#include <functional>
#include <memory>

namespace {

// Answers the save question as told and records what the lifecycle asked of the window.
class RecordingLifecycleView : public LifecycleView
{
public:
    void flushPage() override { calls.append(QStringLiteral("flush")); }
    void catchUpPages() override {}
    void selectFirstLine() override {}
    void refillLines() override {}
    void showFirstLinePages() override {}
    void applyLineType(LineType, bool) override {}
    int chooseProtocol(const QString &) override { return 0; }
    // Records the question with " [details]" appended when details are offered, so one string
    // comparison checks both the wording and the offer. It then runs duringQuestion before
    // answering, which lets a test act while the lifecycle is still waiting on this answer.
    SaveAnswer askToSave(const QString &text, bool offerDetails) override
    {
        questions.append(text + (offerDetails ? QStringLiteral(" [details]") : QString()));
        if (duringQuestion)
            duringQuestion();
        return answer;
    }
    QString chooseProjectToOpen(const QString &) override { return QString(); }
    QString chooseSavePath(const QString &) override { return QString(); }
    void rememberCleanState() override { calls.append(QStringLiteral("clean")); }
    // Returns the preset count whatever the path. The default -1 is what the "not comparable" row
    // of replaceQuestion uses.
    int countDifferences(const QString &) override { return differences; }
    void showDifferences() override { calls.append(QStringLiteral("details")); }
    // Only the label is kept, and openSaved compares it with the saved path.
    void showProject(const QString &label, const QString &) override { shownLabel = label; }
    // Keeps the last unsaved mark the lifecycle showed, checked after a worker's change arrives.
    void showUnsaved(bool unsaved) override { marker = unsaved; }
    void beginFileActivity(const QString &) override {}
    void endFileActivity() override {}
    void setBusy(bool) override {}
    void recentProjectsChanged() override {}
    void clearOutput() override {}
    void setEnergyBusReminder(bool) override {}

    // With Cancel as the default, a question no test prepared an answer for stops the command.
    SaveAnswer answer = Cancel;
    // What arrives while the question is open.
    std::function<void()> duringQuestion;
    int differences = -1;
    QStringList questions;
    QStringList calls;
    QString shownLabel;
    bool marker = false;
};

} // namespace

class TestLifecycleDecisions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void quitDecision_data();
    void quitDecision();
    void replaceQuestion_data();
    void replaceQuestion();
    void windowWorkIsNoUserChange();
    void refusedDropAsksNothing();
    void unattendedSaveNeedsAFile();
    void commandEndsOnce_data();
    void commandEndsOnce();

private:
    // A lifecycle on a saved project; its file can be made unwritable by removing the folder.
    void openSaved(bool unattended = false);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<RecordingLifecycleView> view;
    std::unique_ptr<RecordingReporter> reporter;
    std::unique_ptr<ProjectLifecycle> lifecycle;
};

void TestLifecycleDecisions::init()
{
    setEdition("J1939 Zymoplan", true);
    dir.reset(new QTemporaryDir);
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->setGeneralSetting("line0type", "2"));
    view.reset(new RecordingLifecycleView);
    reporter.reset(new RecordingReporter);
}

// The lifecycle was handed the raw database pointer, so it is destroyed before that database.
void TestLifecycleDecisions::cleanup()
{
    lifecycle.reset();
    project.reset();
}

void TestLifecycleDecisions::openSaved(bool unattended)
{
    // The project lives inside the temporary folder, so removing the folder makes a later save to
    // this path fail.
    const QString path = dir->filePath("p.zvqp");
    QVERIFY(project->saveDatabase(path));
    // The last argument decides whether the run is unattended.
    lifecycle.reset(new ProjectLifecycle(view.get(), reporter.get(), true, unattended));
    lifecycle->setProjectDatabase(project.get());
    QVERIFY(lifecycle->openProject(path));
    // Opening a freshly saved file must leave no unsaved mark, so each test starts from a clean
    // state.
    QVERIFY(!lifecycle->hasUnsavedChanges());
    QCOMPARE(view->shownLabel, path);
}

// Quit asks only about unsaved changes and nobody in an unattended run; only Discard and a
// save that worked let the program end.
void TestLifecycleDecisions::quitDecision_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("fileGone");
    QTest::addColumn<bool>("mayQuit");
    QTest::addColumn<bool>("asked");
    // Example, row "save failed": changed, attended, answer Save, folder gone. The save fails, so
    // quitting is refused, the question was asked and the reporter says "Cannot save project
    // file."
    QTest::newRow("nothing changed") << false << false << int(LifecycleView::Cancel) << false << true << false;
    QTest::newRow("unattended") << true << true << int(LifecycleView::Cancel) << false << true << false;
    QTest::newRow("discard") << true << false << int(LifecycleView::Discard) << false << true << true;
    QTest::newRow("cancel") << true << false << int(LifecycleView::Cancel) << false << false << true;
    QTest::newRow("details") << true << false << int(LifecycleView::ShowDetails) << false << false << true;
    QTest::newRow("saved") << true << false << int(LifecycleView::Save) << false << true << true;
    QTest::newRow("save failed") << true << false << int(LifecycleView::Save) << true << false << true;
}

void TestLifecycleDecisions::quitDecision()
{
    QFETCH(bool, changed);
    QFETCH(bool, unattended);
    QFETCH(int, answer);
    QFETCH(bool, fileGone);
    QFETCH(bool, mayQuit);
    QFETCH(bool, asked);
    openSaved(unattended);
    if (changed)
        QVERIFY(project->setGeneralSetting("changed", "1"));
    QCOMPARE(lifecycle->hasUnsavedChanges(), changed);
    if (fileGone)
        QVERIFY(dir->remove());
    view->answer = LifecycleView::SaveAnswer(answer);
    // A count of 2 is available, yet the expected question below carries no number: Quit asks the
    // plain question even when the file can be compared.
    view->differences = 2;

    QCOMPARE(lifecycle->confirmQuit(), mayQuit);
    QCOMPARE(view->questions, asked ? QStringList{"The project contains unsaved modifications. [details]"}
                                    : QStringList{});
    QCOMPARE(view->calls.contains("details"), answer == LifecycleView::ShowDetails && asked);
    // A failed save keeps the mark and says why.
    QCOMPARE(lifecycle->hasUnsavedChanges(), changed && !(answer == LifecycleView::Save && !fileGone));
    QCOMPARE(reporter->texts(), fileGone ? QStringList{"Cannot save project file."} : QStringList{});
    // Once confirmQuit has returned, the lifecycle is no longer asking, whatever the answer was.
    QVERIFY(!lifecycle->isAskingToQuit());
}

void TestLifecycleDecisions::commandEndsOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("New") << "New";
    QTest::newRow("Quit's question") << "Quit";
}

// A file command that waits for an answer holds the others off; its end is told once, when it
// has ended (the window's kept Quit waits for it), and a command refused meanwhile tells
// nothing.
void TestLifecycleDecisions::commandEndsOnce()
{
    QFETCH(QString, command);
    openSaved();
    QVERIFY(project->setGeneralSetting("changed", "1"));
    QSignalSpy ended(lifecycle.get(), &ProjectLifecycle::commandEnded);
    bool heldOff = false;
    // Runs while the outer command's question is open. heldOff becomes true only if saveAs fails,
    // askToSaveModifications yields Stop, and no end has been signalled yet.
    view->duringQuestion = [&] {
        QVERIFY(lifecycle->isCommandRunning());
        // A nested New must not ask a second question; questions.size() == 1 below checks that.
        lifecycle->newProject();
        heldOff = !lifecycle->saveAs() && lifecycle->askToSaveModifications() == ProjectLifecycle::Stop
                  && ended.isEmpty();
    };
    // Cancel stops the outer command, so Quit's question returns false.
    view->answer = LifecycleView::Cancel;
    if (command == "New")
        lifecycle->newProject();
    else
        QVERIFY(!lifecycle->confirmQuit());
    QVERIFY(heldOff);
    QCOMPARE(view->questions.size(), 1);
    // Exactly one end is signalled, for the outer command after it returned; the commands refused
    // inside the question added none.
    QCOMPARE(ended.size(), 1);
    QVERIFY(!lifecycle->isCommandRunning());
}

// Before a project is replaced: the count of differences when the file can be compared, the
// plain question when it cannot.
void TestLifecycleDecisions::replaceQuestion_data()
{
    QTest::addColumn<int>("differences");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("decision");
    // Rows: a count of 3 gives the counted question with details offered. A count of -1 gives the
    // plain question. A count of 0 also gives the plain question, since the VendorName change lies
    // outside the compared tables.
    QTest::newRow("counted, discard") << 3 << int(LifecycleView::Discard)
                                      << "The current project contains 3 unsaved modifications. [details]"
                                      << int(ProjectLifecycle::GoOn);
    QTest::newRow("not comparable, cancel") << -1 << int(LifecycleView::Cancel)
                                            << "The project contains unsaved modifications."
                                            << int(ProjectLifecycle::Stop);
    QTest::newRow("outside the compared tables, save")
        << 0 << int(LifecycleView::Save) << "The project contains unsaved modifications." << int(ProjectLifecycle::Saved);
}

void TestLifecycleDecisions::replaceQuestion()
{
    QFETCH(int, differences);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(int, decision);
    openSaved();
    // With nothing changed the answer is GoOn and no question is asked.
    QCOMPARE(lifecycle->askToSaveModifications(), ProjectLifecycle::GoOn);
    QVERIFY(view->questions.isEmpty());
    QVERIFY(project->setDescriptionSetting("VendorName", "Changed", 0));
    view->differences = differences;
    view->answer = LifecycleView::SaveAnswer(answer);
    QCOMPARE(int(lifecycle->askToSaveModifications()), decision);
    QCOMPARE(view->questions, QStringList{question});
    // Only Saved clears the mark; Discard still yields GoOn but leaves the mark set.
    QCOMPARE(lifecycle->hasUnsavedChanges(), decision != ProjectLifecycle::Saved);
}

// While a QuietChanges lives the database's notifications are no marks; a worker's change
// marks through the GUI thread.
void TestLifecycleDecisions::windowWorkIsNoUserChange()
{
    openSaved();
    {
        // Changes made while this object lives do not mark the project; the mark is checked inside
        // its scope.
        const ProjectLifecycle::QuietChanges quiet(lifecycle.get());
        QVERIFY(project->setGeneralSetting("byWindow", "1"));
        QVERIFY(!lifecycle->hasUnsavedChanges());
    }
    std::unique_ptr<QThread> worker(
        QThread::create([this] { lifecycle->noteDatabaseChange(ObjectDataBase::ChangeSet()); }));
    worker->start();
    QVERIFY(worker->wait(5000));
    // Right after the worker ends, the mark is not yet set, because the note reaches the GUI
    // thread only later. QTRY_VERIFY spins the event loop until it arrives.
    QVERIFY(!lifecycle->hasUnsavedChanges());
    QTRY_VERIFY(lifecycle->hasUnsavedChanges());
    QVERIFY(view->marker);
}

void TestLifecycleDecisions::refusedDropAsksNothing()
{
    openSaved();
    QVERIFY(project->setGeneralSetting("changed", "1"));
    const QString eds = dir->filePath("device.eds");
    // The .eds path is refused by its kind before any save question, even with unsaved changes
    // pending, and the open project stays p.zvqp.
    lifecycle->openDropped(eds);
    QCOMPARE(reporter->said.size(), 1);
    QCOMPARE(reporter->said.first().text, QStringLiteral("Cannot open project file %1.").arg(eds));
    QVERIFY(reporter->said.first().informativeText.contains("Only project files"));
    QVERIFY(view->questions.isEmpty());
    QCOMPARE(lifecycle->projectPath(), dir->filePath("p.zvqp"));
}

void TestLifecycleDecisions::unattendedSaveNeedsAFile()
{
    // Unattended, with no project ever opened or saved, so no file name exists. Save fails and the
    // reporter gives the reason instead of asking.
    lifecycle.reset(new ProjectLifecycle(view.get(), reporter.get(), true, true));
    lifecycle->setProjectDatabase(project.get());
    QVERIFY(!lifecycle->save());
    QCOMPARE(reporter->texts(), QStringList{"Cannot save project file."});
    QCOMPARE(reporter->said.first().informativeText,
             QStringLiteral("The project has no file yet; nobody is there to name one."));
}

QTEST_MAIN(TestLifecycleDecisions)
#include "tst_lifecycledecisions.moc"
