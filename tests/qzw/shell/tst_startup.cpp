/*
 * Tests what the main window does at start: which project it opens, the profile it loads, where it
 * places itself, and what the start options do in companion mode, on failure and in a hidden run.
 * Before each test, init gives a new temporary directory, a project and a profile database, and a
 * DialogAnswerer that sees the boxes. Each test builds a window from a command line with
 * makeWindow, runs doThingsAfterStartup or doThingsAfter1Second (directly, or inside the event
 * loop through runStartOptions), and then checks the window, both databases and the count of boxes
 * seen. Settings saved through GuiHelper::saveSetting beforehand are what the window reads at
 * start.
 */
#include "dialoganswerer.h"
#include "guihelper.h"
#include "objectdictionaryform.h"
#include "generation/runexitcode.h"
#include "startoptions.h"
#include "zvqmainwindow.h"

#include "edition.h"
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace {

// A J1939 line; objectsToo gives it the CiA 510 SDO server that lets it carry objects.
QString writeProject(const QString &path, const QString &nodeId = QString(), const QString &networkId = QString(),
                     bool objectsToo = false)
{
    // Each step that fails returns an empty string, so callers check isEmpty() rather than the
    // file.
    ObjectDataBase db;
    if (!db.createNewDataBase() || !db.addNode(0, ObjectDataBase::NODE_DATA_T())
        || !db.setGeneralSetting("line0type", "2"))
        return QString();
    if (objectsToo && !db.setJ1939Setting("cia510serversupport", "1"))
        return QString();
    // An empty id leaves the setting unset: writeProject(p, "7", "3") sets node 7 on network 3, as
    // companionMode does.
    if (!nodeId.isEmpty() && !db.setGeneralSetting("co_node_id", nodeId))
        return QString();
    if (!networkId.isEmpty() && !db.setGeneralSetting("co_network_id", networkId))
        return QString();
    // Gives back the path only once the file has been saved.
    return db.saveDatabase(path) ? path : QString();
}

} // namespace

// What the window does at start: the first project, the communication profile, its position,
// and the start options that need a window (the companion mode, failures on the output page).
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startupProject_data();
    void startupProject();
    void profileLoaded_data();
    void profileLoaded();
    void offScreenWindowMoves_data();
    void offScreenWindowMoves();
    void companionMode_data();
    void companionMode();
    void failedOptionsReported_data();
    void failedOptionsReported();
    void hiddenRunEnds_data();
    void hiddenRunEnds();
    void closeDuringOptionBox_data();
    void closeDuringOptionBox();

private:
    // Each test gets a fresh directory, so files such as gone.zvqp never exist.
    std::unique_ptr<QTemporaryDir> dir;
    // The window is given this database and the profile below as raw pointers, so both must
    // outlive it, which the order in cleanup keeps.
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> profile;
    // Its count is the number of boxes that appeared; most tests expect 0.
    std::unique_ptr<DialogAnswerer> answerer;
    std::unique_ptr<ZvqMainWindow> window;

    // Replaces any earlier window. Arguments are the command line with "qzw" as the program name,
    // and both databases are set before any start step runs.
    void makeWindow(const QStringList &arguments = {"qzw"})
    {
        window.reset(new ZvqMainWindow(arguments));
        window->setProjectDatabase(project.get());
        window->setProfileDatabase(profile.get());
    }
    // Looks the action up by object name; the tests use the pointer without checking it.
    QAction *action(const char *name) { return window->findChild<QAction *>(name); }
    // Runs the start options in the event loop, as the program does: the code the loop ends
    // with, -1 when the program stays after them.
    int runStartOptions()
    {
        // The two timers below hang on this object, so a timer that has not fired by the time this
        // returns goes with it.
        QObject watching;
        QTimer::singleShot(0, &watching, [this, &watching] {
            // The start options run inside exec, as they do in the program.
            window->doThingsAfter1Second();
            // The exit with -1 is posted only after doThingsAfter1Second has returned, so an
            // option that already ended the loop with its own code decides the result.
            QTimer::singleShot(0, &watching, [] { QCoreApplication::exit(-1); });
        });
        return QCoreApplication::exec();
    }
};

void TestStartup::init()
{
    setEdition("J1939 Zymoplan", true);
    dir.reset(new QTemporaryDir);
    project.reset(new ObjectDataBase);
    // Both databases start each test empty, holding only node 0.
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    profile.reset(new ObjectDataBase);
    QVERIFY(profile->createNewDataBase());
    QVERIFY(profile->addNode(0, ObjectDataBase::NODE_DATA_T()));
    answerer.reset(new DialogAnswerer);
}

void TestStartup::cleanup()
{
    // The window waits for its profile import before the databases go.
    window.reset();
    // The answerer and the databases go only after the window.
    answerer.reset();
    project.reset();
    profile.reset();
}

void TestStartup::startupProject_data()
{
    // An invalid value means the setting was never written, as on a first start; 0 and 1 are
    // written to it.
    QTest::addColumn<QVariant>("loadLast");
    QTest::addColumn<bool>("lastExists");
    QTest::addColumn<bool>("reopened");
    QTest::newRow("configured, file there") << QVariant(1) << true << true;
    QTest::newRow("configured, file gone") << QVariant(1) << false << false;
    QTest::newRow("not configured") << QVariant(0) << true << false;
    QTest::newRow("first start") << QVariant() << true << false;
}

void TestStartup::startupProject()
{
    QFETCH(QVariant, loadLast);
    QFETCH(bool, lastExists);
    QFETCH(bool, reopened);
    // The last project's path is always saved in the settings, but the file exists only when
    // lastExists is set.
    const QString last = dir->filePath("last.zvqp");
    if (lastExists)
        QVERIFY(!writeProject(last).isEmpty());
    GuiHelper::saveSetting("General", "lastproject", last);
    if (loadLast.isValid())
        GuiHelper::saveSetting("General", "loadlastproject", loadLast);
    makeWindow();
    window->doThingsAfterStartup();
    // Even a last project whose file is gone gives no box.
    QCOMPARE(answerer->count(), 0);
    if (reopened) {
        QCOMPARE(window->getProjectPath(), last);
    } else {
        QVERIFY(window->getProjectPath().isEmpty());
        const QList<QLabel *> labels = window->statusBar()->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel *label) { return label->text() == QLatin1String("new project"); }));
        QCOMPARE(project->getGeneralSetting("line0type"), QStringLiteral("2"));
    }
    // Import is enabled whether or not the last project was reopened.
    QVERIFY(action("action_Import_File")->isEnabled());
}

void TestStartup::profileLoaded_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("networkManagement");
    // The J1939 edition's profile holds the network-management objects of the masks too.
    QTest::newRow("J1939") << "J1939 Zymoplan" << true;
    QTest::newRow("CANopen") << "CANopen Zymoplan" << false;
}

void TestStartup::profileLoaded()
{
    QFETCH(QString, edition);
    QFETCH(bool, networkManagement);
    // Here the application name picks the edition whose profile is loaded.
    QCoreApplication::setApplicationName(edition);
    // Line 255 is made anew: what an earlier run left there goes.
    QVERIFY(profile->addNode(255, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(profile->addIndex(255, 0x6000, ObjectDataBase::INDEX_DATA_T()));
    makeWindow();
    auto *page = window->findChild<ObjectDictionaryForm *>();
    QVERIFY(page);
    QVERIFY(!page->profileLoaded);
    window->doThingsAfterStartup();
    // The profile load finishes later than doThingsAfterStartup, so the flag is polled for up to
    // 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(page->profileLoaded, 20000);
    QVERIFY(profile->hasIndex(255, 0x1000));
    QVERIFY(profile->hasIndex(255, 0x1018));
    QVERIFY(!profile->hasIndex(255, 0x6000));
    // Only the J1939 row expects 0x1F80.
    QCOMPARE(profile->hasIndex(255, 0x1F80), networkManagement);
}

void TestStartup::offScreenWindowMoves_data()
{
    QTest::addColumn<QPoint>("restored");
    QTest::addColumn<QPoint>("expected");
    // Positions are taken from the primary screen. For a screen at (0,0) that is 1920 wide,
    // right() is 1919: x 1920 and x -51 are moved to (100, 30), while x -50 and any y below the
    // screen are kept.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTest::newRow("right of the screen") << QPoint(screen.right() + 1, 40) << QPoint(100, 30);
    QTest::newRow("far left") << QPoint(screen.left() - 51, 40) << QPoint(100, 30);
    QTest::newRow("a little left") << QPoint(screen.left() - 50, 40) << QPoint(screen.left() - 50, 40);
    QTest::newRow("below is kept") << QPoint(200, screen.bottom() + 100) << QPoint(200, screen.bottom() + 100);
}

void TestStartup::offScreenWindowMoves()
{
    QFETCH(QPoint, restored);
    QFETCH(QPoint, expected);
    GuiHelper::saveSetting("Geometry", "pos", restored);
    makeWindow();
    // The constructor only restores the saved position; the move happens in doThingsAfterStartup.
    QCOMPARE(window->pos(), restored);
    window->doThingsAfterStartup();
    QCOMPARE(window->pos(), expected);
}

void TestStartup::companionMode_data()
{
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("titleEnd");
    QTest::newRow("network 0") << "0" << "for Node 7";
    QTest::newRow("network 3") << "3" << "for Node 7 (network 3)";
}

void TestStartup::companionMode()
{
    QFETCH(QString, network);
    QFETCH(QString, titleEnd);
    // The project carries node 7 and the row's network, which the companion title reports.
    const QString path = writeProject(dir->filePath("node.zvqp"), "7", network);
    QVERIFY(!path.isEmpty());
    // "-qyk" is the option that starts companion mode.
    makeWindow({"qzw", path, "-qyk"});
    QVERIFY(window->openProject(path));
    window->doThingsAfter1Second();
    // In companion mode these actions are off, and only Save of the project actions stays on.
    for (const char *name : {"actionNew_Project", "actionOpen_Project", "actionClose_Project", "actionEum",
                             "actionGenerate_Output"})
        QVERIFY2(!action(name)->isEnabled(), name);
    QVERIFY(action("actionSave_Project")->isEnabled());
    QVERIFY(window->windowTitle().startsWith("Vorlin - CANopen Zymoplan 4.2.0 invoked by CANopen Narvolt"));
    // Network 0 leaves "(network …)" out of the title.
    QVERIFY2(window->windowTitle().endsWith(titleEnd), qPrintable(window->windowTitle()));
    // 0 here means no start option failed.
    QCOMPARE(window->startFailureExitCode(), 0);
    QCOMPARE(answerer->count(), 0);
}

void TestStartup::failedOptionsReported_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("boxes");
    // "-i" with no file counts as a failed import, the same as a missing file.
    QTest::newRow("-i without a file") << QStringList{"-i"} << int(RunExitCode::ImportFailed) << 1;
    QTest::newRow("-i of a missing file") << QStringList{"-i", "<dir>/gone.csv"} << int(RunExitCode::ImportFailed)
                                          << 1;
    QTest::newRow("-j of a missing project") << QStringList{"-j", "<dir>/gone.zvqp"}
                                             << int(RunExitCode::PgnCopyFailed) << 1;
    QTest::newRow("--importfile missing") << QStringList{"--importfile", "<dir>/gone.ini"}
                                          << int(RunExitCode::ImportScriptFailed) << 1;
    QTest::newRow("-dbmod missing") << QStringList{"-dbmod", "<dir>/gone.txt"}
                                    << int(RunExitCode::DbModificationFailed) << 1;
    // The first failure decides the code; each is said in its own box.
    QTest::newRow("two failures") << QStringList{"-dbmod", "<dir>/gone.txt", "-j", "<dir>/gone.zvqp"}
                                  << int(RunExitCode::PgnCopyFailed) << 2;
    // A hidden window has nobody to click a box: the failure goes to standard error.
    QTest::newRow("hidden") << QStringList{"-j", "<dir>/gone.zvqp", "-hidden"} << int(RunExitCode::PgnCopyFailed)
                            << 0;
}

void TestStartup::failedOptionsReported()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(int, boxes);
    // The "<dir>" placeholder becomes the temporary directory, so the rows stay fixed text.
    options.replaceInStrings("<dir>", dir->path());
    const QString path = writeProject(dir->filePath("p.zvqp"));
    makeWindow(QStringList{"qzw", path} + options);
    QVERIFY(window->openProject(path));
    // A window on screen stays; a hidden one ends with the first failure's code.
    QCOMPARE(runStartOptions(), options.contains("-hidden") ? exitCode : -1);
    QCOMPARE(window->startFailureExitCode(), exitCode);
    // The output page's text shows each failure with "Error - " and, where one was given, the
    // first option's argument; for "two failures" that is gone.txt.
    const QString output = window->findChild<QTextBrowser *>()->toPlainText();
    QVERIFY2(output.contains("Error - "), qPrintable(output));
    if (options.size() > 1)
        QVERIFY2(output.contains(options.at(1)), qPrintable(output));
    QVERIFY(project->getIndexList(0).isEmpty());
    // One box per failure on screen, none in a hidden window.
    QCOMPARE(answerer->count(), boxes);
}

void TestStartup::hiddenRunEnds_data()
{
    QTest::addColumn<QString>("projectFile");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode"); // -1: the program stays
    QTest::addColumn<bool>("modified"); // "-dbmod" ran
    QTest::addColumn<bool>("saved");
    QTest::newRow("no options") << "p.zvqp" << QStringList{"-hidden"} << 0 << false << false;
    QTest::newRow("-dbmod without -s") << "p.zvqp" << QStringList{"-dbmod", "<dir>/mod.txt", "-hidden"} << 0 << true
                                       << false;
    QTest::newRow("-dbmod and -s") << "p.zvqp" << QStringList{"-dbmod", "<dir>/mod.txt", "-s", "-hidden"} << 0 << true
                                   << true;
    // The first failure ends the run: no later option, no save.
    QTest::newRow("failed -j, then -dbmod and -s")
        << "p.zvqp" << QStringList{"-j", "<dir>/gone.zvqp", "-dbmod", "<dir>/mod.txt", "-s", "-hidden"}
        << int(RunExitCode::PgnCopyFailed) << false << false;
    // No option runs on another project than the one asked for.
    QTest::newRow("project not opened") << "gone.zvqp" << QStringList{"-dbmod", "<dir>/mod.txt", "-s", "-hidden"}
                                        << int(RunExitCode::OpenFailed) << false << false;
    // The companion of the network-design tool stays until that tool ends it.
    QTest::newRow("-qyk") << "p.zvqp" << QStringList{"-dbmod", "<dir>/mod.txt", "-s", "-qyk", "-hidden"} << -1
                          << true << true;
    QTest::newRow("window on screen") << "p.zvqp" << QStringList{"-dbmod", "<dir>/mod.txt", "-s"} << -1 << true
                                      << true;
}

// A hidden run has nobody to quit it: it ends once its start options have ended, with 0, or at
// the first failure with its code; it saves only with "-s".
void TestStartup::hiddenRunEnds()
{
    QFETCH(QString, projectFile);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(bool, modified);
    QFETCH(bool, saved);
    options.replaceInStrings("<dir>", dir->path());
    // p.zvqp is always written; the "project not opened" row asks for gone.zvqp, which does not
    // exist.
    QVERIFY(!writeProject(dir->filePath("p.zvqp")).isEmpty());
    QFile modifier(dir->filePath("mod.txt"));
    QVERIFY(modifier.open(QIODevice::WriteOnly));
    // Sets the node id to 42: modified checks the database in memory, saved checks the file on
    // disk.
    modifier.write("GeneralSettings:co_node_id:42\n");
    modifier.close();
    const QString path = dir->filePath(projectFile);
    makeWindow(QStringList{"qzw", path} + options);
    if (!window->openProject(path))
        window->startProjectNotOpened();
    QCOMPARE(runStartOptions(), exitCode);
    // The -1 for a program that stays becomes 0, the failure code when nothing failed.
    QCOMPARE(window->startFailureExitCode(), qMax(exitCode, 0));
    const bool opened = projectFile == QLatin1String("p.zvqp");
    QCOMPARE(project->getGeneralSetting("co_node_id") == QLatin1String("42"), modified);
    ObjectDataBase file;
    QCOMPARE(file.openDataBase(path, true), opened);
    QCOMPARE(file.getGeneralSetting("co_node_id") == QLatin1String("42"), saved);
    QCOMPARE(answerer->count(), 0);
}

void TestStartup::closeDuringOptionBox_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed while the box is open") << true;
    QTest::newRow("box answered only") << false;
}

// The window's close button while a failed option's box is open is kept until the options
// end and then acts as File > Quit, asking about what the options before changed; no option
// runs after it, so neither the modifier file nor "-s" touches the project.
void TestStartup::closeDuringOptionBox()
{
    QFETCH(bool, closed);
    // objectsToo is set, so the project can take the objects that the CSV import brings.
    const QString path = writeProject(dir->filePath("p.zvqp"), QString(), QString(), true);
    QVERIFY(!path.isEmpty());
    QFile csv(dir->filePath("a.CSV"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    // Semicolon-separated rows; index 0x2100 is imported before "-j" fails.
    csv.write("Index;Sub;DataType;EDSname;Access\n0x2100;0;UNSIGNED32;Counter;rw\n");
    csv.close();
    QFile modifier(dir->filePath("mod.txt"));
    QVERIFY(modifier.open(QIODevice::WriteOnly));
    modifier.write("# set by a script\nGeneralSettings:co_node_id:42\n");
    modifier.close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's bytes before the run, for checking later whether "-s" wrote it.
    const QByteArray before = file.readAll();
    file.close();

    // The options' order: the import succeeds, "-j" fails on a missing project, then "-dbmod" and
    // "-s" follow.
    makeWindow({"qzw", path, "-i", dir->filePath("a.CSV"), "-j", dir->filePath("gone.zvqp"), "-dbmod",
                dir->filePath("mod.txt"), "-s"});
    QVERIFY(window->openProject(path));
    // Each box first gets a close of the window, if the row asks for one, while the box is still
    // open, and is then answered Ok.
    answerer->answerWith([this, closed](QWidget *box) {
        if (closed)
            window->close();
        if (auto *message = qobject_cast<QMessageBox *>(box))
            message->button(QMessageBox::Ok)->click();
    });
    window->doThingsAfter1Second();
    QCOMPARE(window->startFailureExitCode(), int(RunExitCode::PgnCopyFailed));
    QVERIFY(answerer->count() >= 1);
    // The first box is the failure of "-j" and names the missing project.
    QVERIFY2(answerer->seen().first().text.contains("gone.zvqp"), qPrintable(answerer->seen().first().text));
    // The import ran in both rows, before the failure.
    QVERIFY(project->hasIndex(0, 0x2100));
    if (closed) {
        // Quit's question about the import's change, answered Cancel: the window stays.
        QTRY_COMPARE(answerer->count(), 2);
        // The second box is Quit's question, which offers Discard.
        QVERIFY2(answerer->seen().at(1).buttons.contains("Discard"), qPrintable(answerer->seen().at(1).text));
        QVERIFY(project->getGeneralSetting("co_node_id") != QLatin1String("42"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(window->hasUnsavedChanges());
    } else {
        // Waits 50 ms to show that no second box comes, while the later options still ran:
        // "-dbmod" set 42 and "-s" rewrote the file.
        QTest::qWait(50);
        QCOMPARE(answerer->count(), 1);
        QCOMPARE(project->getGeneralSetting("co_node_id"), QStringLiteral("42"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() != before);
    }
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
