/*
 * Drives the main window through open, save, New, Quit, closing the window, drops and the start
 * options, and checks the boxes it shows, its title and status bar, its unsaved marker and the
 * bytes of the project file. init makes a fresh project, profile, temporary folder and
 * DialogAnswerer before each test; makeWindow gives the window those same databases, so a test
 * edits or reads the project the window shows. Answers are queued on the answerer before the
 * action whose box takes them, and its seen list keeps every box in order. Tests that need the
 * event loop start their steps from timers owned by a local object and then remove the Quit that
 * Qt posts.
 */
#include "dialoganswerer.h"
#include "guihelper.h"
#include "zvqmainwindow.h"

#include "edition.h"
#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBox>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QSettings>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A project file whose save stamp reads the given version.
QString writeProject(const QString &path, const QString &version = QStringLiteral("4.2.0"))
{
    ObjectDataBase db;
    db.createNewDataBase();
    db.addNode(0, ObjectDataBase::NODE_DATA_T());
    db.setGeneralSetting("line0type", "2");
    // The save stamp is taken from the application version at save time, so it is set only for
    // this save and put back to "4.2.0" before returning, whether or not the save worked; the
    // title checks expect 4.2.0.
    QCoreApplication::setApplicationVersion(version);
    const bool saved = db.saveDatabase(path);
    QCoreApplication::setApplicationVersion("4.2.0");
    // An empty path means the save failed; every caller checks it with QVERIFY.
    return saved ? path : QString();
}

// Builds the change notification that projectModified takes for an edit on the given line, so a
// test can mark the project without writing to it.
ObjectDataBase::ChangeSet changeOnLine(quint8 line)
{
    ObjectDataBase::ChangeSet change;
    change.type = 9;
    change.line = line;
    return change;
}

} // namespace

class TestProjectLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openForms_data();
    void openForms();
    void oldVersions_data();
    void oldVersions();
    void markerFollowsChanges();
    void quitAfterSequence_data();
    void quitAfterSequence();
    void quitAsksWithoutDetails();
    void failingSaveStopsQuit();
    void failingLineWriteIsReported();
    void newKeepsNeverFiledChanges();
    void replaceAsksForEveryKindOfEdit_data();
    void replaceAsksForEveryKindOfEdit();
    void noEditLeavesProjectUnmarked_data();
    void noEditLeavesProjectUnmarked();
    void newShowsItsLinePages();
    void canopenNewAndTemplates();
    void comparisonLeavesProfileAlone();
    void dropOpensProject();
    void dropRefusesNonProject();
    void openDialogOffersBothForms();
    void startProjectNotOpenedGivesNewProject();
    void closeDuringOpeningIsKept_data();
    void closeDuringOpeningIsKept();
    void saveAfterImportLeavesNothingUnsaved_data();
    void saveAfterImportLeavesNothingUnsaved();
    void quitDuringStartStepStopsLaterOptions_data();
    void quitDuringStartStepStopsLaterOptions();
    void openAndSaveShowFileAndProgress();
    void openAndSaveNameWhatTheyChanged();
    void oneCopyPerOpenNewAndSave();
    void fileCommandDuringAnotherIsRefused();

private:
    // A fresh folder from each init, so files written by one test are never seen by the next.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> profile;
    std::unique_ptr<DialogAnswerer> answerer;
    std::unique_ptr<ZvqMainWindow> window;

    // The arguments are the window's command line: the first is the program name, then an optional
    // project path and start options.
    void makeWindow(const QStringList &arguments = {"qzw"})
    {
        window.reset(new ZvqMainWindow(arguments));
        window->setProjectDatabase(project.get());
        window->setProfileDatabase(profile.get());
    }
    // Reads the window's unsaved marker.
    bool italic() { return window->hasUnsavedChanges(); }
    // The window as the program starts it: on screen with the empty project's pages, then
    // the project named on the command line, or a session without one.
    void startLikeProgram(const QString &projectPath = QString(), const QStringList &options = {})
    {
        // The project path, when given, comes right after the program name and before the options,
        // as on a real command line.
        makeWindow((projectPath.isEmpty() ? QStringList{"qzw"} : QStringList{"qzw", projectPath}) + options);
        // The progress dialog is not answered or closed by the answerer, so a running open or
        // import can finish on its own.
        answerer->leaveAlone(window->findChild<QProgressDialog *>());
        window->showPagesForLine(0, false);
        window->show();
        // Without a project the window does its start-up work; with one it opens it, falls back to
        // a new project when that fails, then loads the profile.
        if (projectPath.isEmpty()) {
            window->doThingsAfterStartup();
        } else {
            if (!window->openProject(projectPath))
                window->startProjectNotOpened();
            window->loadProfileDatabase301();
        }
        // The one-second step is where the start options run (quitAfterSequence sees "-i" import
        // only after it), so both paths end with it.
        window->doThingsAfter1Second();
    }
    // An example project and what the start options below bring: one object, node-ID 42.
    QString writeStartFiles()
    {
        // Copies the example project, then writes an EDS with one object, 0x3050, and a
        // modification file setting co_node_id to 42; any failed copy or write gives an empty
        // path.
        const QString path = dir->filePath("iodevice.zvqt");
        const auto write = [this](const char *name, const QByteArray &content) {
            QFile out(dir->filePath(name));
            // True only when the file opened and every byte was written.
            return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
        };
        if (!QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), path)
            || !write("one.eds", "[FileInfo]\nFileName=one.eds\n[DeviceInfo]\nVendorName=V\n"
                                 "[ManufacturerObjects]\nSupportedObjects=1\n1=0x3050\n[3050]\n"
                                 "ParameterName=Value\nObjectType=0x7\nDataType=0x0005\nAccessType=rw\n"
                                 "DefaultValue=1\n")
            || !write("m.txt", "GeneralSettings:co_node_id:42\n"))
            return QString();
        return path;
    }
    // An unreadable or missing file reads as empty, so a comparison with saved bytes fails instead
    // of stopping the test.
    static QByteArray content(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The questions asked about unsaved modifications so far.
    QStringList unsavedQuestions() const
    {
        // Only boxes whose text mentions unsaved modifications are kept, in the order they were
        // shown.
        QStringList texts;
        for (const auto &seen : answerer->seen())
            if (seen.text.contains("unsaved modifications"))
                texts.append(seen.text);
        return texts;
    }
    // Opens and lets the open's own change notifications and its final marker reset pass.
    bool openAndSettle(const QString &path)
    {
        // The wait lets queued change notifications from the open arrive; the result is true only
        // when the open worked and the project is still unmarked after them.
        const bool opened = window->openProject(path);
        QTest::qWait(100);
        return opened && !italic();
    }
};

void TestProjectLifecycle::init()
{
    // Each test starts in the J1939 edition; tests that need another set it again before making
    // the window.
    setEdition("J1939 Zymoplan", true);
    dir.reset(new QTemporaryDir);
    project.reset(new ObjectDataBase);
    project->createNewDataBase();
    project->addNode(0, ObjectDataBase::NODE_DATA_T());
    profile.reset(new ObjectDataBase);
    profile->createNewDataBase();
    answerer.reset(new DialogAnswerer);
}

void TestProjectLifecycle::cleanup()
{
    // The window goes first, then the answerer, and the databases last, since the window holds
    // pointers to both databases.
    window.reset();
    answerer.reset();
    project.reset();
    profile.reset();
}

void TestProjectLifecycle::openForms_data()
{
    // Only the two lower-case suffixes open: an upper-case suffix or the old extension is refused
    // even though the bytes are a valid project.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("opens");
    QTest::newRow("binary") << "p.zvqp" << true;
    QTest::newRow("text form") << "p.zvqt" << true;
    QTest::newRow("upper-case suffix") << "p.ZVQP" << false;
    QTest::newRow("old project file") << "p.db" << false;
}

void TestProjectLifecycle::openForms()
{
    QFETCH(QString, fileName);
    QFETCH(bool, opens);
    const QString path = dir->filePath(fileName);
    // Openable names are written directly; the others get a valid project's bytes under their
    // name, so only the name decides.
    if (fileName.endsWith("zvqt") || fileName.endsWith("zvqp")) {
        QVERIFY(!writeProject(path).isEmpty());
    } else {
        QVERIFY(!writeProject(dir->filePath("source.zvqp")).isEmpty());
        QVERIFY(QFile::copy(dir->filePath("source.zvqp"), path));
    }
    makeWindow();
    QCOMPARE(window->openProject(path), opens);
    if (opens) {
        // On success the title ends with the file's base name without its suffix, and the path
        // becomes the last project.
        QCOMPARE(window->windowTitle(), QStringLiteral("vorlin - J1939 Zymoplan 4.2.0 - p"));
        QCOMPARE(GuiHelper::restoreSetting("General", "lastproject").toString(), path);
        QCOMPARE(answerer->count(), 0);
    } else {
        QCOMPARE(answerer->count(), 1);
        // A refused file gives one box naming the path, and the title shows no file.
        QCOMPARE(answerer->seen().first().text, QStringLiteral("Cannot open project file %1.").arg(path));
        QCOMPARE(window->windowTitle(), QStringLiteral("vorlin - J1939 Zymoplan 4.2.0"));
    }
}

void TestProjectLifecycle::oldVersions_data()
{
    // Each row names the stamped version, the command line, the text the hint must contain (empty:
    // no hint) and whether a V3 backup is expected; "-now" drops the hint but not the backup.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("backup");
    QTest::newRow("3.6.2") << "3.6.2" << QStringList{"qzw"} << "co_common.c" << true;
    QTest::newRow("3.8.0") << "3.8.0" << QStringList{"qzw"} << "co_memcpy.c and" << true;
    QTest::newRow("3.9.1") << "3.9.1" << QStringList{"qzw"} << "" << true;
    QTest::newRow("4.0.0") << "4.0.0" << QStringList{"qzw"} << "" << false;
    QTest::newRow("3.6.2 quiet") << "3.6.2" << QStringList{"qzw", "-now"} << "" << true;
}

void TestProjectLifecycle::oldVersions()
{
    QFETCH(QString, version);
    QFETCH(QStringList, arguments);
    QFETCH(QString, hint);
    QFETCH(bool, backup);
    const QString path = writeProject(dir->filePath("old.zvqp"), version);
    QVERIFY(!path.isEmpty());
    makeWindow(arguments);
    QVERIFY(window->openProject(path));
    QStringList texts;
    for (const auto &seen : answerer->seen())
        texts.append(seen.text);
    // One box for the hint and one for the backup: 3.6.2 gives 2, 3.9.1 gives 1, 4.0.0 gives 0.
    QCOMPARE(texts.size(), int(!hint.isEmpty()) + int(backup));
    if (!hint.isEmpty()) {
        QVERIFY2(texts.first().contains(hint), qPrintable(texts.first()));
        // When a hint was shown, the version the file came from is kept in the misc settings.
        QCOMPARE(project->getMiscSetting("PreviousToolVersion"), version);
    }
    // The backup sits beside the file with ".bak_v3" appended to the whole name.
    QCOMPARE(QFile::exists(path + ".bak_v3"), backup);
    if (backup)
        QVERIFY(texts.last().startsWith("The project had been created using V3.x of the tool. A copy has been saved as "
                                        + path + ".bak_v3"));
    // Opened again: the copy exists, so only the hint remains.
    const int before = answerer->count();
    QVERIFY(window->openProject(path));
    // Only the hint, if any, is shown again.
    QCOMPARE(answerer->count() - before, int(!hint.isEmpty()));
}

void TestProjectLifecycle::markerFollowsChanges()
{
    const QString path = writeProject(dir->filePath("p.zvqp"));
    makeWindow();
    QVERIFY(openAndSettle(path));
    // The open's own notifications never mark, also when they arrive late.
    QTest::qWait(200);
    QVERIFY(!italic());
    // A change of a line not on screen is unsaved work too.
    ObjectDataBase::INDEX_DATA_T object;
    // A line added through the database itself marks the project, with no projectModified call.
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(italic());
    window->findChild<QAction *>("actionSave_Project")->trigger();
    QVERIFY(!italic());
    window->projectModified(changeOnLine(1));
    QVERIFY(italic());
}

// Sequences a user or a start option runs, then Quit and the close Qt's quit sends: at most
// one question, a true mark, the file unchanged.
void TestProjectLifecycle::quitAfterSequence_data()
{
    // Each row lists the steps in order and whether the project must be marked before Quit.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("marked");
    QTest::newRow("start empty") << QStringList{"new"} << false;
    QTest::newRow("open") << QStringList{"open"} << false;
    QTest::newRow("add line") << QStringList{"open", "add line"} << true;
    QTest::newRow("add line, New") << QStringList{"open", "add line", "new"} << false;
    QTest::newRow("-i") << QStringList{"open", "-i"} << true;
    QTest::newRow("settings OK") << QStringList{"open", "settings"} << false;
    QTest::newRow("generate after -i") << QStringList{"open", "-i", "generate"} << true;
}

void TestProjectLifecycle::quitAfterSequence()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, marked);
    const QString path = dir->filePath("iodevice.zvqt");
    // The example is copied so the test can compare its bytes after Quit.
    QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), path));
    const QString csv = dir->filePath("a.csv");
    {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Index;Sub;DataType;EDSname;Access\n0x2100;0;UNSIGNED32;Counter;rw\n");
    }
    const auto content = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = content();
    // Only the "-i" row starts with the project and options on its command line; the others start
    // with the program name alone.
    makeWindow(steps.contains("-i") ? QStringList{"qzw", path, "-i", csv} : QStringList{"qzw"});
    answerer->leaveAlone(window->findChild<QProgressDialog *>());

    for (const QString &step : std::as_const(steps)) {
        if (step == "new") {
            // Queued before New: where New finds the project unmarked, nothing takes this answer
            // and it is still pending at the check below.
            answerer->pressStandardButton(QMessageBox::Discard);
            window->findChild<QAction *>("actionNew_Project")->trigger();
        } else if (step == "open") {
            QVERIFY(window->openProject(path));
        } else if (step == "add line") {
            answerer->pressStandardButton(QMessageBox::Yes);
            auto *combo = window->findChild<QComboBox *>("linesComboBox");
            combo->setCurrentIndex(combo->findData(255));
            QVERIFY(project->hasNode(1));
        } else if (step == "-i") {
            window->doThingsAfter1Second();
            QVERIFY(project->hasIndex(0, 0x2100));
        } else if (step == "settings") {
            // The settings dialog is accepted unchanged, which must not mark the project.
            answerer->answerWith([](QWidget *dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
            window->on_actionSettings_triggered();
        } else if (step == "generate") {
            window->on_actionGenerate_Output_triggered();
            if (steps.contains("new")) {
                const QString log = window->findChild<QTextBrowser *>("tbLogging")->toPlainText();
                QVERIFY2(!log.contains("Corrected"), qPrintable(log));
            }
        }
        // Lets the notifications each step queued arrive before the next one.
        QTest::qWait(50);
    }
    QCOMPARE(window->hasUnsavedChanges(), marked);
    // An answer is left only in "start empty", where New had nothing to ask; in "add line, New"
    // the line made New ask.
    QCOMPARE(answerer->pendingAnswers(), steps.contains("new") && !steps.contains("add line") ? 1 : 0);

    const int asked = answerer->count();
    // Two Discards are queued so that a second question would be answered too and show up in the
    // count below.
    answerer->pressStandardButton(QMessageBox::Discard);
    answerer->pressStandardButton(QMessageBox::Discard);
    window->show();
    window->findChild<QAction *>("actionQuit")->trigger();
    // Qt's quit then closes every window; the close must not ask again. (No event loop runs
    // here, so quit itself does nothing and the close is sent as it would.)
    window->close();
    QVERIFY(!window->isVisible());
    // Quit asks exactly once when marked and never otherwise.
    QCOMPARE(answerer->count() - asked, marked ? 1 : 0);
    // Neither Quit nor its Discard wrote the file.
    QCOMPARE(content(), before);
    // Only the generator's own log keeps a backup; the project has none.
    QCOMPARE(QDir(dir->path()).entryList({"iodevice*.bak*"}), QStringList());
}

void TestProjectLifecycle::quitAsksWithoutDetails()
{
    const QString path = writeProject(dir->filePath("p.zvqp"));
    makeWindow();
    QVERIFY(openAndSettle(path));
    // Saved once, the file holds what the open added (its structure flag).
    window->findChild<QAction *>("actionSave_Project")->trigger();
    // The marker comes from the notification alone, with no table differing from the saved copy,
    // so the question is the one without a count.
    window->projectModified(changeOnLine(0));
    answerer->pressStandardButton(QMessageBox::Discard);
    // The close event runs Quit.
    window->close();
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("The project contains unsaved modifications."));
    // Only the counted question offers details (comparisonLeavesProfileAlone); this one has no
    // such button.
    QVERIFY(!answerer->seen().first().buttons.contains("Show Details"));
    // A completed Quit stores the window's size, position and maximised state.
    QCOMPARE(GuiHelper::restoreSetting("Geometry", "size").toSize(), window->size());
    QCOMPARE(GuiHelper::restoreSetting("Geometry", "pos").toPoint(), window->pos());
    QVERIFY(GuiHelper::restoreSetting("Geometry", "maximized").isValid());
}

void TestProjectLifecycle::failingSaveStopsQuit()
{
    QTemporaryDir gone;
    const QString path = writeProject(gone.filePath("p.zvqp"));
    makeWindow();
    QVERIFY(openAndSettle(path));
    // The folder is deleted after the open, so saving to the same path fails.
    QVERIFY(gone.remove());
    window->projectModified(changeOnLine(0));
    answerer->pressStandardButton(QMessageBox::Save);
    window->close();
    // The save's error is the second box; the retry macro waits for it.
    QTRY_COMPARE(answerer->count(), 2);
    QCOMPARE(answerer->seen().at(1).text, QStringLiteral("Cannot save project file."));
    // No geometry stored and the marker still set: the failed save stopped the Quit.
    QVERIFY(!GuiHelper::restoreSetting("Geometry", "size").isValid());
    QVERIFY(italic());
}

void TestProjectLifecycle::failingLineWriteIsReported()
{
    // A project whose connection refuses writes, as a full disk or a lost file would.
    const QStringList before = QSqlDatabase::connectionNames();
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    QStringList added = QSqlDatabase::connectionNames();
    for (const QString &name : before)
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    makeWindow();
    QSqlQuery readOnly(QSqlDatabase::database(added.first()));
    QVERIFY(readOnly.exec("PRAGMA query_only = ON"));

    // Yes answers the add-line question and Ok the error box that follows it.
    answerer->pressStandardButton(QMessageBox::Yes);
    answerer->pressStandardButton(QMessageBox::Ok);
    auto *combo = window->findChild<QComboBox *>("linesComboBox");
    combo->setCurrentIndex(combo->findData(255));
    QVERIFY(answerer->count() >= 2);
    QCOMPARE(answerer->seen().at(1).text, QStringLiteral("Line 1 could not be written to the project."));
    QVERIFY(!project->hasNode(1));
    QCOMPARE(combo->currentData().toInt(), 0);
}

void TestProjectLifecycle::newKeepsNeverFiledChanges()
{
    makeWindow();
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(project->addIndex(0, 0x2000, object));
    window->projectModified(changeOnLine(0));
    // Cancel on New's question keeps the unsaved object and the marker.
    answerer->pressStandardButton(QMessageBox::Cancel);
    window->findChild<QAction *>("actionNew_Project")->trigger();
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("The project contains unsaved modifications."));
    QVERIFY(project->hasIndex(0, 0x2000));
    QVERIFY(italic());
    // Discarded, New opens the edition's template.
    answerer->pressStandardButton(QMessageBox::Discard);
    window->findChild<QAction *>("actionNew_Project")->trigger();
    QCOMPARE(answerer->count(), 2);
    QVERIFY(!project->hasIndex(0, 0x2000));
    QCOMPARE(project->getGeneralSetting("line0type"), QStringLiteral("2"));
    QCOMPARE(window->windowTitle(), QStringLiteral("vorlin - J1939 Zymoplan 4.2.0"));
    QCOMPARE(window->findChild<QLabel *>()->text().isEmpty(), false);
    QVERIFY(!italic());
}

using ProjectEdit = std::function<bool(ObjectDataBase &)>;
// Lets a project edit be a data column, so each row carries the edit it makes.
Q_DECLARE_METATYPE(ProjectEdit)

// Whatever table an edit lands in, New asks before it replaces the project, in every edition
// with the same words; the count is that of the one edit, not of what the open and the pages
// filled in. Edits outside the compared tables (UDS services) are asked about without a count.
void TestProjectLifecycle::replaceAsksForEveryKindOfEdit_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<ProjectEdit>("edit");
    QTest::addColumn<bool>("counted");
    const QString j1939 = QStringLiteral("J1939 Zymoplan");
    // One EnergyBus device edit is used by the row in each of two editions.
    const ProjectEdit energyBusDevice([](ObjectDataBase &db) { return db.setEnergyBusSetting("device_1", "Battery"); });
    QTest::newRow("description") << j1939 << ProjectEdit([](ObjectDataBase &db) {
        return db.setDescriptionSetting("VendorName", "Changed", 0);
    }) << true;
    QTest::newRow("EnergyBus device") << j1939 << energyBusDevice << true;
    QTest::newRow("EnergyBus device, EnergyBus edition") << "EnergyBus Ombrel" << energyBusDevice << true;
    // UDS edits are outside the compared tables, so their rows expect the question without a
    // count.
    QTest::newRow("UDS service") << j1939 << ProjectEdit([](ObjectDataBase &db) {
        return db.setUDSServiceActive(0, UDS::RoutineControl, true);
    }) << false;
    QTest::newRow("UDS sessions") << j1939 << ProjectEdit([](ObjectDataBase &db) {
        return db.setUDSServiceSessions(0, UDS::ECUReset, "1,2");
    }) << false;
    QTest::newRow("general setting") << j1939 << ProjectEdit([](ObjectDataBase &db) {
        return db.setGeneralSetting("changed", "1");
    }) << true;
    QTest::newRow("general setting, EnergyBus edition") << "EnergyBus Ombrel" << ProjectEdit([](ObjectDataBase &db) {
        return db.setGeneralSettingForLine("co_node_id", "33", 0);
    }) << true;
    QTest::newRow("object") << j1939 << ProjectEdit([](ObjectDataBase &db) {
        return db.addIndex(0, 0x2FF0, ObjectDataBase::INDEX_DATA_T());
    }) << true;
    QTest::newRow("PGN") << j1939 << ProjectEdit([](ObjectDataBase &db) {
        ObjectDataBase::PGN pgn;
        pgn.direction = ObjectDataBase::DirectionTransmit;
        return db.addPGN(0, 0xFF00, pgn);
    }) << true;
}

void TestProjectLifecycle::replaceAsksForEveryKindOfEdit()
{
    QFETCH(QString, edition);
    QFETCH(ProjectEdit, edit);
    QFETCH(bool, counted);
    setEdition(edition, true);
    const QString path = dir->filePath("iodevice.zvqt");
    QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), path));
    // The copy gets owner read and write whatever the source's permissions were, so the window can
    // save to it.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    startLikeProgram();
    // The file chooser that Open shows is answered with the copied example.
    answerer->answerWith([path](QWidget *dialog) { DialogAnswerer::chooseFile(dialog, path); });
    window->findChild<QAction *>("actionOpen_Project")->trigger();
    QCOMPARE(window->getProjectPath(), path);
    // Waits out the open's own notifications; only the edit below may mark the project.
    QTest::qWait(100);
    QVERIFY(!italic());
    QVERIFY(edit(*project));
    QVERIFY(italic());
    // Cancel ends New's question without replacing the project.
    answerer->pressStandardButton(QMessageBox::Cancel);
    window->findChild<QAction *>("actionNew_Project")->trigger();
    // The one edit, not what the open or the pages did.
    const QString expected = counted ? QStringLiteral("The current project contains 1 unsaved modifications.")
                                     : QStringLiteral("The project contains unsaved modifications.");
    QCOMPARE(unsavedQuestions(), QStringList{expected});
    // Cancelled: the project and its edit stay.
    QCOMPARE(window->getProjectPath(), path);
    QVERIFY(italic());
}

// What the user does without editing anything, and what the window does on its own, leaves
// the project as its file: nothing marks it, and neither the next project nor Quit asks.
void TestProjectLifecycle::noEditLeavesProjectUnmarked_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("startWithProject");
    QTest::addColumn<QStringList>("steps");
    // Every row here runs in the J1939 and EnergyBus editions; the suffix keeps their names apart.
    for (const QString edition : {"J1939 Zymoplan", "EnergyBus Ombrel"}) {
        const QByteArray suffix = edition.startsWith("EnergyBus") ? ", EnergyBus" : "";
        QTest::newRow("File > Open" + suffix) << edition << false << QStringList{"open"};
        QTest::newRow("start with a project" + suffix) << edition << true << QStringList{};
        QTest::newRow("open, New" + suffix) << edition << false << QStringList{"open", "new"};
        QTest::newRow("open, every page" + suffix) << edition << false << QStringList{"open", "pages"};
    }
    QTest::newRow("Save As, New, recent project")
        << "J1939 Zymoplan" << false << QStringList{"open", "save as", "new", "recent", "pages"};
    QTest::newRow("dropped file") << "J1939 Zymoplan" << false << QStringList{"drop", "pages"};
    QTest::newRow("dropped file over an opened one") << "J1939 Zymoplan" << true << QStringList{"drop"};
    QTest::newRow("save") << "J1939 Zymoplan" << false << QStringList{"open", "save", "pages"};
    QTest::newRow("generation") << "J1939 Zymoplan" << true << QStringList{"generate", "pages"};
    QTest::newRow("New only") << "J1939 Zymoplan" << false << QStringList{"pages"};
    // A new project holds nothing the model check corrects: its generation marks nothing.
    for (const char *edition : {"J1939 Zymoplan", "CAN Zymoplan", "CANopen Zymoplan", "EnergyBus Ombrel"})
        QTest::addRow("New, Save As, generate, %s", edition) << edition << false
                                                             << QStringList{"new", "save as", "generate"};
}

void TestProjectLifecycle::noEditLeavesProjectUnmarked()
{
    QFETCH(QString, edition);
    QFETCH(bool, startWithProject);
    QFETCH(QStringList, steps);
    setEdition(edition, true);
    const QString path = dir->filePath("iodevice.zvqt");
    QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QString copy = dir->filePath("copy.zvqt");
    // Rows that start with a project pass the copied example on the command line.
    startLikeProgram(startWithProject ? path : QString());
    QTest::qWait(50);
    for (const QString &step : std::as_const(steps)) {
        if (step == "open") {
            answerer->answerWith([path](QWidget *dialog) { DialogAnswerer::chooseFile(dialog, path); });
            window->findChild<QAction *>("actionOpen_Project")->trigger();
            QCOMPARE(window->getProjectPath(), path);
        } else if (step == "new") {
            window->findChild<QAction *>("actionNew_Project")->trigger();
        } else if (step == "save") {
            window->findChild<QAction *>("actionSave_Project")->trigger();
        } else if (step == "save as") {
            answerer->answerWith([copy](QWidget *dialog) { DialogAnswerer::chooseFile(dialog, copy); });
            window->findChild<QAction *>("actionSave_Project_as")->trigger();
            QCOMPARE(window->getProjectPath(), copy);
        } else if (step == "recent") {
            // Finds the recent-project entry whose data is the Save As path; the last match is
            // kept.
            QAction *entry = nullptr;
            for (auto *menu : window->findChildren<QMenu *>())
                for (QAction *action : menu->actions())
                    if (action->data().toString() == copy)
                        entry = action;
            QVERIFY(entry);
            entry->trigger();
            QCOMPARE(window->getProjectPath(), copy);
        } else if (step == "drop") {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            // A drag enter and then a drop, as a drag from a file manager sends them.
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &drop);
            QCOMPARE(window->getProjectPath(), path);
        } else if (step == "generate") {
            window->on_actionGenerate_Output_triggered();
            if (steps.contains("new")) {
                const QString log = window->findChild<QTextBrowser *>("tbLogging")->toPlainText();
                QVERIFY2(!log.contains("Corrected"), qPrintable(log));
            }
        } else if (step == "pages") {
            // Every page is looked at once and left again, as a user browsing the project.
            auto *toolBox = window->findChild<QToolBox *>("tbMain");
            for (int i = 0; i < toolBox->count(); ++i) {
                toolBox->setCurrentIndex(i);
                QTest::qWait(20);
            }
            toolBox->setCurrentIndex(0);
        }
        QTest::qWait(100);
        // Checked after each step, so a failure names the step that marked the project.
        QVERIFY2(!italic(), qPrintable("marked after " + step));
    }
    QVERIFY(!italic());
    QCOMPARE(unsavedQuestions(), QStringList());

    window->findChild<QAction *>("actionQuit")->trigger();
    // Quit asks nothing either.
    QCOMPARE(unsavedQuestions(), QStringList());
    // Qt's quit closes the window (no event loop runs here to do it).
    window->close();
    QVERIFY(!window->isVisible());
}

void TestProjectLifecycle::newShowsItsLinePages()
{
    QVERIFY(project->setGeneralSetting("line0type", "1"));
    makeWindow();
    window->showPagesForLine(0, true);
    auto *toolBox = window->findChild<QToolBox *>("tbMain");
    QVERIFY(toolBox);
    // Page titles are matched by prefix, so only their start must match.
    const auto hasPage = [toolBox](const QString &title) {
        for (int i = 0; i < toolBox->count(); ++i)
            if (toolBox->itemText(i).startsWith(title))
                return true;
        return false;
    };
    QVERIFY(hasPage("CANopen Object Dictionary"));
    QVERIFY(!hasPage("J1939 Signal Definition"));
    // The J1939 edition's new project is a J1939 line: its pages replace the CANopen ones.
    window->findChild<QAction *>("actionNew_Project")->trigger();
    QCOMPARE(project->getGeneralSetting("line0type"), QStringLiteral("2"));
    QVERIFY(hasPage("J1939 Signal Definition"));
    QVERIFY(hasPage("J1939 Configuration"));
    QVERIFY(!hasPage("CANopen Object Dictionary"));
}

void TestProjectLifecycle::canopenNewAndTemplates()
{
    setEdition("CANopen Zymoplan");
    makeWindow();
    window->findChild<QAction *>("actionNew_Project")->trigger();
    // Nothing asked: the fresh window's project is unmarked, so New replaces it at once.
    QCOMPARE(answerer->count(), 0);
    QCOMPARE(project->getGeneralSetting("line0type"), QStringLiteral("1"));
    QCOMPARE(project->getIndexList(0), (QList<quint16>{0x1000, 0x1001, 0x1017, 0x1018, 0x1200}));
    // The CANopen template's 0x1018 has five sub-indexes, and the project records the version that
    // made it.
    QCOMPARE(project->getSubIndexList(0, 0x1018).size(), 5);
    QCOMPARE(project->getMiscSetting("CreateToolVersion"), QStringLiteral("4.2.0"));

    // The templates open under every edition name, except that the CANopen edition, which
    // never uses it, refuses the J1939 line of the J1939 template.
    for (const char *edition : {"J1939 Zymoplan", "CAN Zymoplan", "CANopen Zymoplan", "EnergyBus Ombrel"}) {
        QCoreApplication::setApplicationName(QString::fromLatin1(edition));
        for (const QString &path : {QCoreApplication::applicationDirPath() + "/data/mt.data",
                                    QStringLiteral(":/databases/data/mtj1939.data")}) {
            ObjectDataBase db;
            // Each template opens in every edition except the J1939 one in the CANopen edition.
            const bool expected = !(path.endsWith("mtj1939.data") && QString::fromLatin1(edition) == "CANopen Zymoplan");
            QCOMPARE(db.openDataBase(path, true), expected);
        }
    }
}

void TestProjectLifecycle::comparisonLeavesProfileAlone()
{
    QVERIFY(profile->addNode(255, ObjectDataBase::NODE_DATA_T()));
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(profile->addIndex(255, 0x1000, object));
    const QString path = writeProject(dir->filePath("p.zvqp"));
    makeWindow();
    QVERIFY(openAndSettle(path));
    window->findChild<QAction *>("actionSave_Project")->trigger();
    QVERIFY(project->setGeneralSetting("changed", "1"));
    window->projectModified(changeOnLine(0));
    // With Cancel queued, askToSaveModifications returns 3; the question is the counted one with
    // Show Details.
    answerer->pressStandardButton(QMessageBox::Cancel);
    QCOMPARE(window->askToSaveModifications(), 3);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("The current project contains 1 unsaved modifications."));
    QVERIFY(answerer->seen().first().buttons.contains("Show Details"));
    QVERIFY(profile->hasIndex(255, 0x1000));
}

void TestProjectLifecycle::dropOpensProject()
{
    const QString path = writeProject(dir->filePath("dropped.zvqp"));
    makeWindow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    window->show();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    // A project file accepts the drag, so the drop can open it.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    QCOMPARE(window->getProjectPath(), path);
    // The title names the dropped file without its suffix.
    QCOMPARE(window->windowTitle(), QStringLiteral("vorlin - J1939 Zymoplan 4.2.0 - dropped"));
}

void TestProjectLifecycle::dropRefusesNonProject()
{
    const QString path = writeProject(dir->filePath("p.zvqp"));
    const QString eds = dir->filePath("device.eds");
    {
        QFile file(eds);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A minimal EDS: its suffix alone is enough to refuse it.
        file.write("[FileInfo]\n");
    }
    makeWindow();
    QVERIFY(openAndSettle(path));
    // Marked, so a drop that went on to open would first ask about the unsaved change.
    window->projectModified(changeOnLine(0));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(eds)});
    window->show();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    // Refused with its reason before any question about the open project.
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text, QStringLiteral("Cannot open project file %1.").arg(eds));
    QVERIFY(answerer->seen().first().informativeText.contains("Only project files"));
    QCOMPARE(window->getProjectPath(), path);
    QVERIFY(italic());
}

void TestProjectLifecycle::openDialogOffersBothForms()
{
    makeWindow();
    QStringList filters;
    // Captures the filters the open chooser offers and rejects it, so nothing is opened.
    answerer->answerWith([&filters](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        dialog->reject();
    });
    window->findChild<QAction *>("actionOpen_Project")->trigger();
    // The first filter, the one the dialog starts with, lists the bundled example's form too.
    QCOMPARE(filters.value(0), QStringLiteral("ZVQ Projects (*.zvqp *.zvqt)"));
}

void TestProjectLifecycle::startProjectNotOpenedGivesNewProject()
{
    // The path does not exist and has the old suffix; the open fails with one box that carries a
    // reason.
    const QString path = dir->filePath("old.db");
    makeWindow({"qzw", path});
    QVERIFY(!window->openProject(path));
    QCOMPARE(answerer->count(), 1);
    QVERIFY(!answerer->seen().first().informativeText.isEmpty());
    window->startProjectNotOpened();
    // The fallback gives an unmarked new project of the J1939 edition's type, shown as "new
    // project".
    QCOMPARE(window->statusBar()->findChild<QLabel *>()->text(), QStringLiteral("new project"));
    QCOMPARE(project->getGeneralSetting("line0type"), QStringLiteral("2"));
    QVERIFY(!italic());
}

void TestProjectLifecycle::closeDuringOpeningIsKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("byWindow");
    // Each run lists the start options; "<dir>" is replaced by the temporary folder before use.
    const QList<QPair<QString, QStringList>> runs{{"-dbmod", {"-dbmod", "<dir>/mod.txt", "-s"}},
                                                  {"-i", {"-i", "<dir>/a.csv", "-s"}},
                                                  {"-s", {"-s"}}};
    // The open's remark (the comment's byte read as Windows-1252), and a project that is not there.
    for (const QString &file : {QStringLiteral("remark.zvqt"), QStringLiteral("gone.zvqt")})
        for (const auto &run : runs)
            for (const bool byWindow : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2, %3")
                                             .arg(file, run.first, byWindow ? "window closed" : "File > Quit")))
                    << file << run.second << byWindow;
}

// A close while the opening's box is open is kept: no start option runs and no dialog comes
// after it, the file stays as it was, and the program ends as File > Quit.
void TestProjectLifecycle::closeDuringOpeningIsKept()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(bool, byWindow);
    options.replaceInStrings("<dir>", dir->path());
    const QString path = dir->filePath(file);
    QFile example(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    QByteArray before = example.readAll();
    // remark.zvqt is the example with its Comment line changed so that the open shows a remark
    // box; gone.zvqt is never written.
    before.replace("Comment=Example project", "Comment=Exampl\xE9 project");
    const auto write = [](const QString &name, const QByteArray &content) {
        QFile out(name);
        return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
    };
    if (file == QLatin1String("remark.zvqt"))
        QVERIFY(write(path, before));
    // The modification file and the CSV are written for every row, so a run that went on after the
    // close would leave 42 or 0x2345 behind.
    QVERIFY(write(dir->filePath("mod.txt"), "GeneralSettings:co_node_id:42\n"));
    QVERIFY(write(dir->filePath("a.csv"), "Index;Sub;DataType;EDSname;Access\n0x2345;0;UNSIGNED32;Counter;rw\n"));

    // The close or Quit comes while the opening's box is still open; only then is the box
    // answered.
    answerer->answerWith([this, byWindow](QWidget *box) {
        if (byWindow)
            window->close();
        else
            window->findChild<QAction *>("actionQuit")->trigger();
        if (auto *message = qobject_cast<QMessageBox *>(box))
            message->button(QMessageBox::Ok)->click();
    });
    // Owns the loop's timers, which are deleted with it at the end of the test, so none fires in a
    // later one.
    QObject watching;
    QTimer::singleShot(0, &watching, [&] {
        // Started from inside the loop, as the program does.
        startLikeProgram(path, options);
        // The loop ends here only when the close was lost.
        QTimer::singleShot(0, &watching, [] { QCoreApplication::exit(-1); });
    });
    const int exitCode = QCoreApplication::exec();
    // Qt posts a Quit of its own when the last window closes: it would end the loops of the
    // next test's boxes.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    QCOMPARE(exitCode, 0);
    QVERIFY(!window->isVisible());
    // The opening's box only: no question, no file chooser of a "-s".
    QCOMPARE(answerer->count(), 1);
    const QString said = answerer->seen().first().text + ' ' + answerer->seen().first().informativeText;
    QVERIFY2(said.contains(file == QLatin1String("gone.zvqt") ? "Cannot open" : "Windows-1252"), qPrintable(said));
    // Neither "-dbmod" nor "-i" ran after the close.
    QVERIFY(project->getGeneralSetting("co_node_id") != QLatin1String("42"));
    QVERIFY(!project->hasIndex(0, 0x2345));
    QFile written(path);
    if (file == QLatin1String("gone.zvqt")) {
        QVERIFY(!written.exists());
    } else {
        QVERIFY(written.open(QIODevice::ReadOnly));
        // "-s" did not run either: the file's bytes are exactly as written.
        QCOMPARE(written.readAll(), before);
    }
}

// "-i" then "-s": the import's change marks come queued from its thread, after the save when
// the options run in one call; the save has written them, so Quit asks nothing.
void TestProjectLifecycle::saveAfterImportLeavesNothingUnsaved_data()
{
    QTest::addColumn<bool>("stepwise");
    QTest::newRow("options in one call") << false;
    QTest::newRow("start step by step") << true;
}

void TestProjectLifecycle::saveAfterImportLeavesNothingUnsaved()
{
    QFETCH(bool, stepwise);
    // The example project with the EDS of 0x3050 beside it.
    const QString path = writeStartFiles();
    QVERIFY(!path.isEmpty());
    const QByteArray before = content(path);
    const QStringList options{"-i", dir->filePath("one.eds"), "-s"};
    // Step by step, runStart runs the options and the test waits up to 20 seconds for "-s" to
    // rewrite the file.
    if (stepwise) {
        makeWindow(QStringList{"qzw", path} + options);
        answerer->leaveAlone(window->findChild<QProgressDialog *>());
        window->show();
        window->runStart(path);
        QTRY_VERIFY_WITH_TIMEOUT(content(path) != before, 20000);
    } else {
        startLikeProgram(path, options);
    }
    // The import reached both the project and the saved file.
    QVERIFY(project->hasIndex(0, 0x3050));
    QVERIFY(content(path).contains("3050"));
    // Gives the marks queued from the import's thread time to arrive after the save.
    QTest::qWait(200);
    QVERIFY(!window->hasUnsavedChanges());
    window->findChild<QAction *>("actionQuit")->trigger();
    QCOMPARE(unsavedQuestions(), QStringList());
}

// A Quit or a close that comes while a start step runs (here: posted during the import's step)
// is heard once the step has ended: no later option runs, the file stays as it was, and Quit
// asks about what the step changed, as File > Quit does.
void TestProjectLifecycle::quitDuringStartStepStopsLaterOptions_data()
{
    QTest::addColumn<bool>("byWindow");
    QTest::newRow("window closed") << true;
    QTest::newRow("File > Quit") << false;
}

void TestProjectLifecycle::quitDuringStartStepStopsLaterOptions()
{
    QFETCH(bool, byWindow);
    const QString path = writeStartFiles();
    QVERIFY(!path.isEmpty());
    const QByteArray before = content(path);
    // "-i", then "-dbmod" and "-s": the Quit during the import must keep the last two from
    // running.
    makeWindow({"qzw", path, "-i", dir->filePath("one.eds"), "-dbmod", dir->filePath("m.txt"), "-s"});
    answerer->leaveAlone(window->findChild<QProgressDialog *>());
    // The Discard answers Quit's question about what the import changed.
    answerer->pressStandardButton(QMessageBox::Discard);
    window->show();
    // Posted while the import's step runs, once it has said that it imported (the option's
    // writes reach no page one by one, so its own output line is where the step can be seen).
    bool posted = false;
    auto *output = window->findChild<QTextBrowser *>("tbLogging");
    QVERIFY(output);
    // Posts the close or Quit the first time the log says the import is done; the flag keeps it to
    // one post.
    connect(output, &QTextBrowser::textChanged, this, [this, byWindow, output, &posted] {
        if (posted || !output->toPlainText().contains("was imported into line 0"))
            return;
        posted = true;
        if (byWindow)
            QCoreApplication::postEvent(window.get(), new QCloseEvent);
        else
            QMetaObject::invokeMethod(window->findChild<QAction *>("actionQuit"), "trigger", Qt::QueuedConnection);
    });
    // runStart begins from the loop, so the posted close or Quit has a loop to reach.
    QTimer::singleShot(0, window.get(), [this, path] { window->runStart(path); });
    // The loop ends here only when the Quit was lost.
    QTimer lost;
    // The guard timer lives on the stack and stops when the test returns.
    lost.setSingleShot(true);
    connect(&lost, &QTimer::timeout, this, [] { QCoreApplication::exit(-1); });
    lost.start(30000);
    const int exitCode = QCoreApplication::exec();
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    QVERIFY(posted);
    QCOMPARE(exitCode, 0);
    QVERIFY(project->hasIndex(0, 0x3050));
    QVERIFY(project->getGeneralSetting("co_node_id") != QLatin1String("42"));
    // One question, about the import; "-dbmod" left co_node_id alone and "-s" left the file as it
    // was.
    QCOMPARE(unsavedQuestions().size(), 1);
    QCOMPARE(content(path), before);
}

// A large project takes a while: the status bar names the file being opened or saved and
// shows how far it has come while the file is read or written, then clears.
void TestProjectLifecycle::openAndSaveShowFileAndProgress()
{
    const QString path = dir->filePath("large.zvqt");
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));
        // 400 objects with one sub-index each make the open and save report progress more than
        // once.
        for (int i = 0; i < 400; ++i) {
            QVERIFY(db.addIndex(0, quint16(0x2000 + i), ObjectDataBase::INDEX_DATA_T()));
            QVERIFY(db.addSubIndex(0, quint16(0x2000 + i), 0, ObjectDataBase::SUBINDEX_DATA_T()));
        }
        QVERIFY(db.saveDatabase(path));
    }
    makeWindow();
    auto *label = window->findChild<QLabel *>("fileActivityLabel");
    auto *bar = window->findChild<QProgressBar *>("fileActivityBar");
    QVERIFY(label && bar);
    QStringList seen;
    QList<int> values;
    // Each progress signal records the label and bar only while both are shown.
    connect(project.get(), &ObjectDataBase::fileProgress, this, [&](int) {
        if (!label->isHidden() && !bar->isHidden()) {
            seen.append(label->text());
            values.append(bar->value());
        }
    });
    QVERIFY(openAndSettle(path));
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.first(), QStringLiteral("Opening %1").arg(QDir::toNativeSeparators(path)));
    // The bar's values never go down during the open.
    QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
    QVERIFY(label->isHidden() && bar->isHidden());

    seen.clear();
    values.clear();
    window->findChild<QAction *>("actionSave_Project")->trigger();
    QVERIFY(!seen.isEmpty());
    // The last text names the save, and the bar had moved past 0.
    QCOMPARE(seen.last(), QStringLiteral("Saving %1").arg(QDir::toNativeSeparators(path)));
    QVERIFY(values.last() > 0);
    QVERIFY(label->isHidden() && bar->isHidden());
    QCOMPARE(answerer->count(), 0);
}

// What the open merged and what the text form could not take are named in one box each; a
// plain open and save show none (openForms, openAndSaveShowFileAndProgress).
void TestProjectLifecycle::openAndSaveNameWhatTheyChanged()
{
    const QString path = writeProject(dir->filePath("blank items.zvqp"));
    QVERIFY(!path.isEmpty());
    {
        // Opens the file under a connection of its own to add two rows with a NULL item, which the
        // window's open must merge.
        QSqlDatabase sql = QSqlDatabase::addDatabase("QSQLITE", "blankItems");
        sql.setDatabaseName(path);
        QVERIFY(sql.open());
        QSqlQuery query(sql);
        QVERIFY(query.exec("insert into DescriptionSettings (item, value) values (NULL, 'a'), (NULL, 'b')"));
        sql.close();
    }
    // Removed only after the block, once the handle has gone out of scope, so Qt does not warn
    // that the connection is still in use.
    QSqlDatabase::removeDatabase("blankItems");
    makeWindow();
    QVERIFY(window->openProject(path));
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text,
             QStringLiteral("%1 was read with these changes:").arg(QDir::toNativeSeparators(path)));
    QVERIFY2(answerer->seen().first().informativeText.startsWith("Table DescriptionSettings of blank items.zvqp held "
                                                                 "more than one row for item = \"\""),
             qPrintable(answerer->seen().first().informativeText));

    const QString text = dir->filePath("p.zvqt");
    QVERIFY(!writeProject(text).isEmpty());
    QVERIFY(window->openProject(text));
    // A plain open of the text form adds no box.
    QCOMPARE(answerer->count(), 1);
    SqlRows rows;
    // A NULL item the text form cannot hold, so the save reports it in a second box.
    QVERIFY(project->execBound(rows, "insert into DescriptionSettings (item, value) values (NULL, 'a')", {}));
    window->findChild<QAction *>("actionSave_Project")->trigger();
    QCOMPARE(answerer->count(), 2);
    QCOMPARE(answerer->seen().last().text,
             QStringLiteral("%1 was saved with these changes:").arg(QDir::toNativeSeparators(text)));
    QCOMPARE(answerer->seen().last().informativeText,
             QStringLiteral("Item \"\" of DescriptionSettings cannot be written in the text form."));
}

// The unchanged state the count compares with is one copy per open, New and save; the
// question compares with it as it is, so asking again copies nothing and counts the same.
void TestProjectLifecycle::oneCopyPerOpenNewAndSave()
{
    const QString path = dir->filePath("iodevice.zvqt");
    QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    startLikeProgram();
    // The count is taken after start, so only this test's open, save and New are counted.
    const int start = ObjectDataBase::copiesMade();
    answerer->answerWith([path](QWidget *dialog) { DialogAnswerer::chooseFile(dialog, path); });
    window->findChild<QAction *>("actionOpen_Project")->trigger();
    QCOMPARE(window->getProjectPath(), path);
    // The open makes one copy and the save one more.
    QCOMPARE(ObjectDataBase::copiesMade(), start + 1);
    window->findChild<QAction *>("actionSave_Project")->trigger();
    QCOMPARE(ObjectDataBase::copiesMade(), start + 2);

    QTest::qWait(100);
    QVERIFY(project->setGeneralSetting("changed", "1"));
    QAction *newProject = window->findChild<QAction *>("actionNew_Project");
    // Two cancelled News ask twice with the same count and copy nothing.
    for (int i = 0; i < 2; ++i) {
        answerer->pressStandardButton(QMessageBox::Cancel);
        newProject->trigger();
    }
    QCOMPARE(ObjectDataBase::copiesMade(), start + 2);
    const QString one = QStringLiteral("The current project contains 1 unsaved modifications.");
    QCOMPARE(unsavedQuestions(), QStringList({one, one}));

    // A second edit after the questions counts two.
    QVERIFY(project->setDescriptionSetting("VendorName", "Changed", 0));
    answerer->pressStandardButton(QMessageBox::Discard);
    newProject->trigger();
    QCOMPARE(unsavedQuestions().last(), QStringLiteral("The current project contains 2 unsaved modifications."));
    // The discarding New counts two edits, makes one copy for the new project, and leaves it
    // unmarked.
    QCOMPARE(ObjectDataBase::copiesMade(), start + 3);
    QVERIFY(!italic());
}

// A file command that comes while another one waits for an answer (its box runs the event
// loop) does nothing but say so; the first goes on as it was.
void TestProjectLifecycle::fileCommandDuringAnotherIsRefused()
{
    const QString path = dir->filePath("iodevice.zvqt");
    QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    startLikeProgram(path);
    QTest::qWait(100);
    // An unsaved edit, so New asks and its box runs the event loop.
    QVERIFY(project->setGeneralSetting("editBeforeNew", "1"));
    bool otherOpened = true;
    answerer->answerWith([&](QWidget *question) {
        // Open, New and Save while the question of New is open, from its event loop, where
        // the boxes that refuse them are answered.
        QTimer::singleShot(0, question, [&, question] {
            // A direct open during New's question returns false.
            otherOpened = window->openProject(path);
            window->findChild<QAction *>("actionOpen_Project")->trigger();
            window->findChild<QAction *>("actionSave_Project")->trigger();
            // Cancel ends New, leaving the project as it was.
            qobject_cast<QMessageBox *>(question)->button(QMessageBox::Cancel)->click();
        });
    });
    window->findChild<QAction *>("actionNew_Project")->trigger();
    QVERIFY(!otherOpened);
    // The one question and the two refusals, and no file dialog: nothing else ran.
    QCOMPARE(answerer->count(), 3);
    QCOMPARE(answerer->seen().at(1).text, QStringLiteral("Open Project cannot run now."));
    QCOMPARE(answerer->seen().at(2).text, QStringLiteral("Save Project cannot run now."));
    QCOMPARE(window->getProjectPath(), path);
    QVERIFY(italic());
    QCOMPARE(project->getGeneralSetting("editBeforeNew"), QStringLiteral("1"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The refused Save wrote nothing: the edit is in the project but not in the file.
    QVERIFY(!file.readAll().contains("editBeforeNew"));
}

QTEST_MAIN(TestProjectLifecycle)

#include "tst_projectlifecycle.moc"
