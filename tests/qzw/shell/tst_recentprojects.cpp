/*
 * Tests the recent-project list kept in an INI settings file, the search for example projects
 * below a protocol stack folder, and the two File submenus the main window builds from them.
 * Before each test, init gives a new temporary folder, a project with node 0 and an empty profile
 * database, and cleanup destroys the window before the databases it points to. The helpers create
 * real files and minimal saved projects, so RecentProjects works on paths that exist and can be
 * read. The settings tests call RecentProjects' static functions directly, while windowMenus and
 * recentEntryAsksLikeOpen go through openProject and the actions named actionexm and actionEum.
 */
#include "dialoganswerer.h"
#include "recentprojects.h"
#include "zvqmainwindow.h"

#include "edition.h"
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Creates any missing parent folders, then writes a single byte, so the file exists, can be read
// and is not empty. Returns false if the open or the one-byte write fails.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Builds the smallest project the tests open: node 0 with line0type set, and, only for a non-empty
// stackPath, the misc setting costackpath. Returns path once it is saved and an empty string if
// any step fails, so callers check isEmpty().
QString writeProject(const QString &path, const QString &stackPath = QString())
{
    ObjectDataBase db;
    if (!db.createNewDataBase() || !db.addNode(0, ObjectDataBase::NODE_DATA_T())
        || !db.setGeneralSetting("line0type", "2"))
        return QString();
    if (!stackPath.isEmpty() && !db.setMiscSetting("costackpath", stackPath))
        return QString();
    return db.saveDatabase(path) ? path : QString();
}

// Returns the action texts in menu order. A null menu gives an empty list, so a comparison fails
// instead of crashing.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    if (menu)
        for (QAction *action : menu->actions())
            texts << action->text();
    return texts;
}

} // namespace

// The recent list in the settings, the example projects below a stack folder, and the two
// File submenus built from them.
class TestRecentProjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fullListReplacesOldest();
    void listedNewestFirstAndReadableOnly();
    void examplesSlaveOneFirstAtMost75();
    void stackFolder_data();
    void stackFolder();
    void windowMenus();
    void recentEntryAsksLikeOpen();

private:
    // Replaced by init before every test, and with a data-driven test before every row. The old
    // folder is removed when it is replaced.
    std::unique_ptr<QTemporaryDir> dir;
    // The window gets only raw pointers to project and profile through makeWindow, so both must
    // outlive it; cleanup resets window first for this reason.
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> profile;
    // Answers the message boxes the window shows. recentEntryAsksLikeOpen sets the button it
    // presses and checks that its count rises by one for each triggered entry.
    std::unique_ptr<DialogAnswerer> answerer;
    std::unique_ptr<ZvqMainWindow> window;

    // Needs init to have run, because it hands the window the project and profile built there.
    void makeWindow()
    {
        window.reset(new ZvqMainWindow({"qzw"}));
        window->setProjectDatabase(project.get());
        window->setProfileDatabase(profile.get());
    }
    // Searches by object name anywhere below the window and returns null if there is no such
    // action.
    QAction *fileAction(const char *name) { return window->findChild<QAction *>(name); }
};

// Sets the edition before any window or database is built for the test. A failed QVERIFY here
// stops the test before its body runs.
void TestRecentProjects::init()
{
    setEdition("J1939 Zymoplan", true);
    dir.reset(new QTemporaryDir);
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    profile.reset(new ObjectDataBase);
    QVERIFY(profile->createNewDataBase());
    answerer.reset(new DialogAnswerer);
}

// dir is not reset here; the next init replaces it.
void TestRecentProjects::cleanup()
{
    window.reset();
    answerer.reset();
    project.reset();
    profile.reset();
}

// Fills each slot with a path and a time from times, then adds more paths to see which slot each
// one takes.
void TestRecentProjects::fullListReplacesOldest()
{
    QSettings settings(dir->filePath("recent.ini"), QSettings::IniFormat);
    // Slot 3 is used longest ago.
    const QList<qint64> times = {500, 400, 300, 100, 600, 700, 800, 900, 1000, 1100};
    for (int slot = 0; slot < RecentProjects::slotCount; ++slot)
        RecentProjects::add(settings, QStringLiteral("/p/%1.zvqp").arg(slot), times.at(slot));
    // Time 2000 is newer than every stored time. The oldest is 100 in slot 3, so the eleventh path
    // and its time replace slot 3, and slot 2, at time 300, is left alone.
    RecentProjects::add(settings, "/p/eleventh.zvqp", 2000);
    settings.beginGroup("RecentProjects");
    QCOMPARE(settings.value("project3path").toString(), QStringLiteral("/p/eleventh.zvqp"));
    QCOMPARE(settings.value("project3time").toLongLong(), 2000);
    QCOMPARE(settings.value("project2path").toString(), QStringLiteral("/p/2.zvqp"));
    settings.endGroup();

    // Reopened, a listed project keeps its slot and gets the new time; nothing else moves.
    RecentProjects::add(settings, "/p/5.zvqp", 3000);
    settings.beginGroup("RecentProjects");
    QStringList paths;
    for (int slot = 0; slot < RecentProjects::slotCount; ++slot)
        paths << settings.value(QStringLiteral("project%1path").arg(slot)).toString();
    // Counting over all slots makes sure the reopened path was not also written into a second
    // slot.
    QCOMPARE(paths.count("/p/5.zvqp"), 1);
    QCOMPARE(settings.value("project5path").toString(), QStringLiteral("/p/5.zvqp"));
    QCOMPARE(settings.value("project5time").toLongLong(), 3000);
    QCOMPARE(settings.value("project3path").toString(), QStringLiteral("/p/eleventh.zvqp"));
    settings.endGroup();

    // No slot was used before now: a further project finds no place.
    RecentProjects::add(settings, "/p/late.zvqp", 50);
    settings.beginGroup("RecentProjects");
    // The times are now 500, 400, 300, 2000, 600, 3000, 700, 800, 900 and 1100, so the oldest is
    // 300. Time 50 is older still, and the test expects the path to be dropped rather than to
    // replace slot 2.
    for (int slot = 0; slot < RecentProjects::slotCount; ++slot)
        QVERIFY(settings.value(QStringLiteral("project%1path").arg(slot)).toString() != "/p/late.zvqp");
}

// Four entries are added in time order. Only files that exist come back, newest first: newer (200)
// before older (100). gone.zvqp was never created, and the folder is left out even though its time
// of 300 is the newest.
void TestRecentProjects::listedNewestFirstAndReadableOnly()
{
    QSettings settings(dir->filePath("recent.ini"), QSettings::IniFormat);
    const QString older = dir->filePath("older.zvqp");
    const QString newer = dir->filePath("newer.zvqp");
    QVERIFY(touch(older));
    QVERIFY(touch(newer));
    RecentProjects::add(settings, older, 100);
    RecentProjects::add(settings, dir->filePath("gone.zvqp"), 150);
    RecentProjects::add(settings, newer, 200);
    RecentProjects::add(settings, dir->path(), 300); // a folder is no project
    QCOMPARE(RecentProjects::listed(settings), (QStringList{newer, older}));
}

void TestRecentProjects::examplesSlaveOneFirstAtMost75()
{
    const QString stack = dir->filePath("stack");
    for (int i = 0; i < 77; ++i)
        QVERIFY(touch(QStringLiteral("%1/co_example_sl/demo%2/demo%2.zvqp").arg(stack).arg(i, 2, 10, QChar('0'))));
    QVERIFY(touch(stack + "/co_example_sl/b/SLAVE1_b.zvqp"));
    QVERIFY(touch(stack + "/co_example_sl/a/slave1_a.zvqp"));
    QVERIFY(touch(stack + "/co_example_sl/z/slave1_z.zvqp"));
    // Not a project by its complete suffix, and a folder outside the list.
    QVERIFY(touch(stack + "/co_example_sl/old/demo.bak.zvqp"));
    QVERIFY(touch(stack + "/other_examples/x.zvqp"));
    QVERIFY(touch(stack + "/j1939_example_ml/m.zvqp"));

    const auto found = RecentProjects::examples(QFileInfo(stack).canonicalFilePath());
    // Each result pairs a folder name with its project paths. other_examples holds a project but
    // is not one of the folders reported, so two pairs are expected, co_example_sl first.
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).first, QStringLiteral("co_example_sl"));
    QCOMPARE(found.at(1).first, QStringLiteral("j1939_example_ml"));
    const QStringList paths = found.at(0).second;
    // The slave1 files come first, ordered by their folders a, b and z whatever their case,
    // followed by the demos. The limit of 75 leaves 75 - 3 = 72 demos, demo00 to demo71.
    QCOMPARE(paths.size(), 75);
    QVERIFY(paths.at(0).endsWith("/a/slave1_a.zvqp"));
    QVERIFY(paths.at(1).endsWith("/b/SLAVE1_b.zvqp"));
    QVERIFY(paths.at(2).endsWith("/z/slave1_z.zvqp"));
    QVERIFY(paths.at(3).endsWith("/demo00/demo00.zvqp"));
    QVERIFY(paths.last().endsWith("/demo71/demo71.zvqp"));
}

// The temporary folder is only created by init, which runs after this function, so rows use the
// placeholder <dir> and stackFolder replaces it.
void TestRecentProjects::stackFolder_data()
{
    QTest::addColumn<QString>("stackPath");
    QTest::addColumn<bool>("found");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("relative to the project") << "../stack" << true;
    QTest::newRow("absolute") << "<dir>/stack" << true;
    QTest::newRow("missing") << "<dir>/nothing" << false;
    QTest::newRow("a file") << "<dir>/stack/file.txt" << false;
}

// A relative stack path is resolved against the project folder given as the second argument, so
// "../stack" from <dir>/projects gives <dir>/stack. The expected result is the canonical path of
// that folder, or an empty string when the path is empty, missing or names a file.
void TestRecentProjects::stackFolder()
{
    QFETCH(QString, stackPath);
    QFETCH(bool, found);
    QVERIFY(touch(dir->filePath("stack/file.txt")));
    QVERIFY(QDir().mkpath(dir->filePath("projects")));
    stackPath.replace("<dir>", dir->path());
    const QString folder = RecentProjects::stackFolder(stackPath, dir->filePath("projects"));
    QCOMPARE(folder, found ? QFileInfo(dir->filePath("stack")).canonicalFilePath() : QString());
}

// Before any project is opened, the examples entry is disabled and shows a hint, and the recent
// entry shows only its title.
void TestRecentProjects::windowMenus()
{
    makeWindow();
    QAction *examples = fileAction("actionexm");
    QCOMPARE(examples->text(), QStringLiteral("Specify path to protocol stack in settings to list example projects"));
    QVERIFY(!examples->isEnabled());
    QCOMPARE(fileAction("actionEum")->text(), QStringLiteral("&Recent Projects"));

    // A project naming its stack relative to its own folder lists the stack's examples.
    QVERIFY(touch(dir->filePath("stack/co_example_ml/two/master.zvqp")));
    QVERIFY(QDir().mkpath(dir->filePath("projects")));
    const QString first = writeProject(dir->filePath("projects/first.zvqp"), "../stack");
    const QString second = writeProject(dir->filePath("projects/second.zvqp"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(window->openProject(second));
    QVERIFY(window->openProject(first));
    // first was opened last, so it is listed above second.
    QCOMPARE(actionTexts(fileAction("actionEum")->menu()), (QStringList{first, second}));
    QVERIFY(examples->isEnabled());
    QCOMPARE(examples->text(), QStringLiteral("&Example Projects"));
    QMenu *exampleMenu = examples->menu();
    QVERIFY(exampleMenu);
    // co_example_ml is the only example folder created under the stack. Its submenu entry is
    // titled with the path relative to the stack, and the entry's data holds a path to the project
    // file itself.
    QCOMPARE(actionTexts(exampleMenu), QStringList{"co_example_ml"});
    QMenu *folder = exampleMenu->actions().first()->menu();
    QCOMPARE(actionTexts(folder), QStringList{"co_example_ml/two/master.zvqp"});
    QCOMPARE(QFileInfo(folder->actions().first()->data().toString()).fileName(), QStringLiteral("master.zvqp"));

    // The second project names no stack: the entry goes back to its hint.
    QVERIFY(window->openProject(second));
    QVERIFY(!examples->isEnabled());
    // Opening second again moves it to the top without listing it twice.
    QCOMPARE(actionTexts(fileAction("actionEum")->menu()), (QStringList{second, first}));
}

void TestRecentProjects::recentEntryAsksLikeOpen()
{
    makeWindow();
    const QString first = writeProject(dir->filePath("first.zvqp"));
    const QString second = writeProject(dir->filePath("second.zvqp"));
    QVERIFY(window->openProject(second));
    QVERIFY(window->openProject(first));
    QTest::qWait(50);
    // Reporting a change through projectModified is what the check below expects to mark the open
    // project as unsaved.
    ObjectDataBase::ChangeSet change;
    change.type = 9;
    window->projectModified(change);
    QVERIFY(window->hasUnsavedChanges());

    // first is the newest, so index 0 is first and index 1 is second.
    QAction *entry = fileAction("actionEum")->menu()->actions().at(1);
    QCOMPARE(entry->data().toString(), second);
    // Cancel answers the one question asked, and first stays open with its changes.
    answerer->pressStandardButton(QMessageBox::Cancel);
    entry->trigger();
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(window->getProjectPath(), first);
    QVERIFY(window->hasUnsavedChanges());

    // Discard answers a second question, and this time the window opens second.
    answerer->pressStandardButton(QMessageBox::Discard);
    entry->trigger();
    QCOMPARE(answerer->count(), 2);
    QCOMPARE(window->getProjectPath(), second);
}

QTEST_MAIN(TestRecentProjects)
#include "tst_recentprojects.moc"
