/*
 * Runs the project file commands (new, open, save, save as) and the questions asked before unsaved
 * changes are lost. It reaches the window only through LifecycleView and the user through
 * Reporter. Each public command holds a CommandGuard on commandRunning, so a command arriving
 * while another runs is refused. The unguarded helpers (openFile, saveFile, mayReplace,
 * askAboutModifications) call one another freely. Database notifications set the unsaved flag
 * outside QuietChanges scopes; New, open and save clear it and bump cleanState so that late worker
 * marks are dropped.
 */
#include "projectlifecycle.h"

#include "guihelper.h"
#include "recentprojects.h"
#include "reporter.h"
#include "shelledition.h"

#include "database/projectconverter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QThread>

namespace {

// The settings group holding the last project folder (projectpath) and the last project file
// (lastproject).
const QString generalGroup = QStringLiteral("General");

// Used by saveFile as a report and by saveFileAs as a warning.
QString unappliedEnergyBusText()
{
    return ProjectLifecycle::tr("The EnergyBus configuration has not yet been applied into the object dictionary.");
}

// Holds the flag while a file command runs; a command that finds it held is refused. The
// command that held it says when it has ended.
class CommandGuard
{
public:
    // entered is read from the flag before the flag is set, so only the first holder enters. If a
    // file is dropped while openWithDialog runs, the second guard gets entered false and the flag
    // stays true.
    CommandGuard(ProjectLifecycle *lifecycle, bool &running)
        : lifecycle(lifecycle)
        , running(running)
        , entered(!running)
    {
        running = true;
        if (!entered)
            qDebug() << "a file command is running: another one is refused";
    }
    // Only the holder that entered clears the flag and emits commandEnded; a refused guard leaves
    // both to the running command.
    ~CommandGuard()
    {
        if (!entered)
            return;
        running = false;
        Q_EMIT lifecycle->commandEnded();
    }
    explicit operator bool() const { return entered; }

private:
    ProjectLifecycle *lifecycle;
    bool &running;
    bool entered;
};

} // namespace

// quiet silences the old-version hints. unattended makes saveFile refuse to ask for a file name
// and confirmQuit quit without asking.
ProjectLifecycle::ProjectLifecycle(LifecycleView *view, Reporter *reporter, bool quiet, bool unattended, QObject *parent)
    : QObject(parent)
    , view(view)
    , reporter(reporter)
    , quiet(quiet)
    , unattended(unattended)
{
}

// Dropping the previous database's connections stops its notifications from marking the project.
// The lambda runs in the emitting thread, possibly a worker's, and noteDatabaseChange tells the
// two apart. Queued delivery of ChangeSet needs the meta-type registration.
void ProjectLifecycle::setProjectDatabase(ObjectDataBase *db)
{
    if (project)
        disconnect(project, nullptr, this, nullptr);
    project = db;
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    // Direct, so the window's own work can be told from the user's as it happens.
    if (db)
        connect(db, &ObjectDataBase::updateNotify, this,
                [this](ObjectDataBase::ChangeSet change) { noteDatabaseChange(change); }, Qt::DirectConnection);
}

// A counter rather than a flag, so quiet scopes can nest; changes count again only when the last
// one has ended.
ProjectLifecycle::QuietChanges::QuietChanges(ProjectLifecycle *lifecycle)
    : lifecycle(lifecycle)
{
    ++lifecycle->quietChanges;
}

ProjectLifecycle::QuietChanges::~QuietChanges()
{
    --lifecycle->quietChanges;
}

// Decided by the ending alone; the file is neither checked nor read.
bool ProjectLifecycle::isProjectFile(const QString &path)
{
    return path.endsWith(QLatin1String("zvqp")) || path.endsWith(QLatin1String("zvqt"));
}

// cleanState counts the times the project became unchanged, and queued worker marks are compared
// against it.
void ProjectLifecycle::setUnsaved(bool changed)
{
    // Marks of workers' changes made before this point are covered by it (saved, replaced or
    // taken back), however late they arrive.
    if (!changed)
        ++cleanState;
    unsaved = changed;
    view->showUnsaved(changed);
}

void ProjectLifecycle::noteDatabaseChange(const ObjectDataBase::ChangeSet &)
{
    // A change made on this object's thread marks the project at once, unless a QuietChanges scope
    // is open.
    if (QThread::currentThread() == thread()) {
        if (quietChanges == 0)
            setUnsaved(true);
        return;
    }
    // A worker's change (an import) reaches the marker through the GUI thread, queued: a save
    // that has written the change by the time the mark comes (the start option "-s" after
    // "-i") leaves the project saved. Workers' writes have ended before a save begins.
    const int state = cleanState.load();
    // The snapshot is checked when the queued call runs. A mark queued at state 4, followed by a
    // save that raises the state to 5, is dropped. Quiet scopes are not consulted for worker
    // changes.
    QMetaObject::invokeMethod(
        this,
        [this, state] {
            if (state == cleanState.load())
                setUnsaved(true);
        },
        Qt::QueuedConnection);
}

void ProjectLifecycle::addRecentProject(const QString &projectPath)
{
    {
        // The QSettings object lives in its own block, so it is destroyed, and its changes
        // written, before the view is told to reread the list.
        QSettings settings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString());
        RecentProjects::add(settings, projectPath, QDateTime::currentMSecsSinceEpoch());
    }
    view->recentProjectsChanged();
}

// Records the folder, the name without its last suffix ("/p/plant.v2.zvqp" gives "plant.v2") and
// the absolute path. A non-empty folder is what saveFile takes as having a file. Both settings and
// the recent list follow.
void ProjectLifecycle::takeFile(const QString &filePath)
{
    const QFileInfo file(filePath);
    folder = file.absolutePath();
    name = file.completeBaseName();
    path = file.absoluteFilePath();
    GuiHelper::saveSetting(generalGroup, QStringLiteral("projectpath"), folder);
    GuiHelper::saveSetting(generalGroup, QStringLiteral("lastproject"), path);
    view->showProject(path, name);
    addRecentProject(path);
}

// ---- New and open ------------------------------------------------------------------------------

void ProjectLifecycle::newProject()
{
    // A refused guard, or a stop from the unsaved-changes question, ends New before anything is
    // touched.
    const CommandGuard command(this, commandRunning);
    if (!command || !mayReplace())
        return;
    // The template and what New writes into it are no change of the user's.
    const QuietChanges quietNew(this);
    const ShellEdition::Kind edition = ShellEdition::current();
    view->setBusy(true);
    // The J1939 edition starts from a template in the resources, every other edition from one
    // beside the executable.
    const QString templatePath = edition == ShellEdition::J1939
                                     ? QStringLiteral(":/databases/data/mtj1939.data")
                                     : QCoreApplication::applicationDirPath() + QStringLiteral("/data/mt.data");
    const bool opened = project->openDataBase(templatePath, true);
    // Each later write comes before "&& written", so it runs even after an earlier failure, and
    // written records whether any write failed.
    bool written = true;
    if (edition == ShellEdition::CAN) {
        const int chosen = view->chooseProtocol(tr("Select CAN protocol for line 0:"));
        const LineType type = chosen ? LineType(chosen) : LineType::CANopen;
        written = project->setGeneralSetting(ProjectLines::lineTypeItem(0), QString::number(int(type)));
        if (type == LineType::J1939 || type == LineType::RawCAN)
            for (quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200})
                written = project->deleteIndex(0, index) && written;
        view->showFirstLinePages();
    }
    written = project->setMiscSetting(QStringLiteral("CreateToolVersion"), QCoreApplication::applicationVersion())
              && written;
    // The lines are relisted before the open's success is checked, so the selection matches what
    // the database holds either way.
    view->refillLines();
    if (!opened) {
        view->setBusy(false);
        reporter->report(tr("Cannot create new project file."), project->getLastError(), QMessageBox::Critical);
        return;
    }
    // An empty folder means no file, so the first save goes through Save As, proposing the name
    // "newproject".
    folder.clear();
    name = QStringLiteral("newproject");
    view->showProject(tr("new project"), QString());
    view->selectFirstLine();
    // The CANopen and J1939 editions put their own type over the template's.
    LineType type = project->getLineType(0);
    if (edition == ShellEdition::CANopen)
        type = LineType::CANopen;
    else if (edition == ShellEdition::J1939)
        type = LineType::J1939;
    view->applyLineType(type, true);
    written = project->setGeneralSetting(ProjectLines::lineTypeItem(0), QString::number(int(type))) && written;
    // The tool box lists the new line's pages, not those of the project it replaces.
    view->showFirstLinePages();
    written = project->setGeneralSetting(QStringLiteral("new_init_structure"), QStringLiteral("1")) && written;
    view->catchUpPages();
    // The clean state is taken after every New write, so none of them counts as a difference, and
    // only then is the flag cleared.
    view->rememberCleanState();
    view->setBusy(false);
    setUnsaved(false);
    // Failed writes are reported once, after the new project is already shown.
    if (!written)
        reporter->report(tr("The new project could not be set up completely."), project->getLastError(),
                         QMessageBox::Critical);
}

// False when another command is running or the open fails.
bool ProjectLifecycle::openProject(const QString &projectPath)
{
    const CommandGuard command(this, commandRunning);
    return command && openFile(projectPath);
}

bool ProjectLifecycle::openFile(QString projectPath)
{
    qDebug() << Q_FUNC_INFO << projectPath;
    // Reading the file and correcting it is no change of the user's.
    const QuietChanges quietOpen(this);
    view->selectFirstLine();
    projectPath = QFileInfo(projectPath).absoluteFilePath();
    view->beginFileActivity(tr("Opening %1").arg(QDir::toNativeSeparators(projectPath)));
    // The scope guard ends the file activity on every return, the failure paths included.
    const auto activityDone = qScopeGuard([this] { view->endFileActivity(); });
    bool opened = false;
    QString reason;
    // The checks run in order: the ending, then existence, then the reader for the ending. A
    // reason set here is shown instead of the database's error.
    if (!isProjectFile(projectPath)) {
        reason = tr("Only project files (*.zvqp, *.zvqt) can be opened.");
    } else if (!QFileInfo(projectPath).isFile()) {
        reason = tr("The file does not exist.");
    } else if (projectPath.endsWith(QLatin1String("zvqt"))) {
        opened = project->openTextDataBase(projectPath);
    } else if (projectPath.endsWith(QLatin1String("zvqp"))) {
        view->setBusy(true);
        opened = project->openDataBase(projectPath, true);
        view->setBusy(false);
        qDebug() << Q_FUNC_INFO << projectPath << opened;
    }
    if (!opened) {
        if (reason.isEmpty())
            reason = project->getLastError();
        reporter->report(tr("Cannot open project file %1.").arg(projectPath), reason, QMessageBox::Critical);
        return false;
    }
    reportFileRemarks(tr("%1 was read with these changes:").arg(QDir::toNativeSeparators(projectPath)));
    // path is set before correct(), since handleOldVersion copies the file at path to its backup.
    path = projectPath;
    correct();
    takeFile(projectPath);
    // This clear also bumps cleanState, dropping marks queued by workers during the open. The
    // second clear follows the view's catch-up and the clean-state snapshot.
    setUnsaved(false);

    view->applyLineType(project->getLineType(0), false);
    view->selectFirstLine();
    view->refillLines();
    view->showFirstLinePages();
    view->catchUpPages();
    // The open's own change notifications were quiet; what it filled in is no change either.
    view->rememberCleanState();
    setUnsaved(false);
    return true;
}

// The generic and stack-settings corrections always run, followed by the edition's own. The J1939
// correction runs when the application name contains "J1939", and in the CAN edition after the
// address-claim correction.
void ProjectLifecycle::correct()
{
    ProjectConverter converter;
    converter.setDataBase(project);
    converter.doGenericCorrection();
    converter.doStackSettingsCorrection();
    const ShellEdition::Kind edition = ShellEdition::current();
    if (edition == ShellEdition::EnergyBus) {
        converter.doEnergyBusCorrection();
        const QString saved = project->getMiscSetting(QStringLiteral("SaveToolVersion"));
        // The versions are compared as strings, and an empty SaveToolVersion skips the reminder.
        // The reminder flag is set only while the message is up.
        if (!saved.isEmpty() && saved < QCoreApplication::applicationVersion()) {
            view->setEnergyBusReminder(true);
            reporter->showInformation(tr("This project has been created by an older version of the EnergyBus Ombrel. "
                                         "It is <strong>required to re-apply EnergyBus settings</strong> to update "
                                         "the project."));
            view->setEnergyBusReminder(false);
        }
    } else {
        handleOldVersion();
    }
    if (QCoreApplication::applicationName().contains(QLatin1String("J1939"))) {
        converter.doJ1939Correction();
    } else if (edition == ShellEdition::CAN) {
        converter.doAddressClaimCorrection();
        converter.doJ1939Correction();
    }
}

void ProjectLifecycle::reportFileRemarks(const QString &text)
{
    // A row the reader merged or the writer could not take is named, never dropped silently.
    const QStringList remarks = project->getLastWarnings();
    // The warnings become the detail text one per line; with none, nothing is shown.
    if (!remarks.isEmpty())
        reporter->report(text, remarks.join(QLatin1Char('\n')), QMessageBox::Warning);
}

void ProjectLifecycle::handleOldVersion()
{
    const QString saved = project->getMiscSetting(QStringLiteral("SaveToolVersion"));
    const QStringList parts = saved.split(QLatin1Char('.'));
    // Only versions with major part 3 go on. "3.6" gives the first hint, "3.8" the second, and
    // "3.9" no hint but still the backup.
    if (saved.isEmpty() || parts.value(0).toInt() != 3)
        return;
    // A version without a minor part is taken as the oldest, so it gets the full hint.
    const int minor = parts.value(1).toInt();
    const bool canopen = ShellEdition::is(ShellEdition::CANopen);
    if (minor < 7 && !quiet) {
        reporter->showInformation(canopen ? tr("This project has been created by an older version. Please add the file "
                                               "co_common.c and co_memcpy.c to your project or makefile.")
                                          : tr("This project has been created by an older version. Please add the file "
                                               "co_common.c, co_memcpy.c and co_mapping.c to your project or makefile."));
        // PreviousToolVersion is written only with a hint, and a failed write is only logged.
        if (!project->setMiscSetting(QStringLiteral("PreviousToolVersion"), saved))
            qWarning() << "PreviousToolVersion:" << project->getLastError();
    } else if ((minor == 7 || minor == 8) && !quiet) {
        reporter->showInformation(canopen ? tr("This project has been created by an older version. Please add the file "
                                               "co_memcpy.c to your project or makefile.")
                                          : tr("This project has been created by an older version. Please add the file "
                                               "co_memcpy.c and co_mapping.c to your project or makefile."));
        if (!project->setMiscSetting(QStringLiteral("PreviousToolVersion"), saved))
            qWarning() << "PreviousToolVersion:" << project->getLastError();
    }
    // An existing .bak_v3 ends the method, so the copy and its notice come on the first open
    // alone. The backup is made whether or not quiet is set.
    const QString backup = path + QStringLiteral(".bak_v3");
    if (QFile::exists(backup))
        return;
    // A failed copy is reported as a warning and the open goes on.
    if (!QFile::copy(path, backup)) {
        reporter->report(tr("The copy %1 of the V3.x project could not be written.").arg(backup), QString(),
                         QMessageBox::Warning);
        return;
    }
    reporter->showInformation(
        tr("The project had been created using V3.x of the tool. A copy has been saved as %1.\n\n").arg(backup)
        + tr(" In order to use the current project %1 with this version of Zymoplan, make sure to use the "
             "corresponding stack version.")
              .arg(QFileInfo(backup).completeBaseName()));
}

void ProjectLifecycle::openWithDialog()
{
    const CommandGuard command(this, commandRunning);
    if (!command || !mayReplace())
        return;
    const QString last = GuiHelper::restoreSetting(generalGroup, QStringLiteral("projectpath")).toString();
    // The dialog starts in the last project folder, or "~" when none is stored; an empty answer
    // cancels.
    const QString chosen = view->chooseProjectToOpen(last.isEmpty() ? QStringLiteral("~") : last);
    if (chosen.isEmpty())
        return;
    openFile(chosen);
    // The output is cleared whether or not the open succeeded.
    view->clearOutput();
}

void ProjectLifecycle::openDropped(const QString &projectPath)
{
    const CommandGuard command(this, commandRunning);
    if (!command)
        return;
    // Refused before the open project is asked about or replaced.
    if (!isProjectFile(projectPath)) {
        reporter->report(tr("Cannot open project file %1.").arg(projectPath),
                         tr("Only project files (*.zvqp, *.zvqt) can be opened."), QMessageBox::Critical);
        return;
    }
    // What the page on screen still holds counts as unsaved too.
    if (!mayReplace())
        return;
    openFile(projectPath);
}

void ProjectLifecycle::openRecent(const QString &projectPath)
{
    const CommandGuard command(this, commandRunning);
    if (!command || !mayReplace())
        return;
    // openFile reports a missing or wrongly named file itself.
    openFile(projectPath);
}

// ---- Saving ------------------------------------------------------------------------------------

bool ProjectLifecycle::save()
{
    // save and saveAs only hold the guard. saveFile and saveFileAs do the work and are also
    // reached unguarded from the questions below.
    const CommandGuard command(this, commandRunning);
    return command && saveFile();
}

bool ProjectLifecycle::saveAs()
{
    const CommandGuard command(this, commandRunning);
    return command && saveFileAs();
}

bool ProjectLifecycle::saveFile()
{
    if (folder.isEmpty() && unattended) {
        reporter->report(tr("Cannot save project file."), tr("The project has no file yet; nobody is there to name one."),
                         QMessageBox::Critical);
        return false;
    }
    if (folder.isEmpty())
        return saveFileAs();
    // The page on screen writes its edits to the database before the file is written.
    view->flushPage();
    // The unapplied EnergyBus warning does not stop the save.
    if (ShellEdition::is(ShellEdition::EnergyBus)
        && project->getEnergyBusSetting(QStringLiteral("modificationWithoutApply")) == QLatin1String("1"))
        reporter->report(unappliedEnergyBusText(), QString(), QMessageBox::Warning);
    view->setBusy(true);
    view->beginFileActivity(tr("Saving %1").arg(QDir::toNativeSeparators(project->getProjectPath())));
    const bool saved = project->saveDatabase(QString());
    view->endFileActivity();
    view->setBusy(false);
    if (!saved) {
        reporter->report(tr("Cannot save project file."), project->getLastError(), QMessageBox::Critical);
        return false;
    }
    reportFileRemarks(tr("%1 was saved with these changes:").arg(QDir::toNativeSeparators(project->getProjectPath())));
    // The clean state is retaken before the flag clears, so later counts start from what was
    // saved.
    view->rememberCleanState();
    setUnsaved(false);
    return true;
}

// The dialog proposes the last folder (or "~") joined with the project name, "~/newproject" after
// New. With unapplied EnergyBus changes the warning comes before the dialog and again once a path
// is chosen.
bool ProjectLifecycle::saveFileAs()
{
    view->flushPage();
    const QString last = GuiHelper::restoreSetting(generalGroup, QStringLiteral("projectpath")).toString();
    const bool unapplied = ShellEdition::is(ShellEdition::EnergyBus)
                           && project->getEnergyBusSetting(QStringLiteral("modificationWithoutApply")) == QLatin1String("1");
    if (unapplied)
        reporter->warn(unappliedEnergyBusText(), QString());
    const QString chosen =
        view->chooseSavePath((last.isEmpty() ? QStringLiteral("~") : last) + QLatin1Char('/') + name);
    if (chosen.isEmpty())
        return false;
    if (unapplied)
        reporter->warn(unappliedEnergyBusText(), QString());
    view->setBusy(true);
    view->beginFileActivity(tr("Saving %1").arg(QDir::toNativeSeparators(chosen)));
    const bool saved = project->saveDatabase(chosen);
    view->endFileActivity();
    view->setBusy(false);
    if (!saved) {
        // takeFile is not reached, so folder, name and path still name the previous file.
        reporter->alert(tr("Cannot save project file."), project->getLastError());
        return false;
    }
    reportFileRemarks(tr("%1 was saved with these changes:").arg(QDir::toNativeSeparators(chosen)));
    // takeFile makes the chosen path the project's file and updates the settings and the recent
    // list.
    takeFile(chosen);
    view->rememberCleanState();
    setUnsaved(false);
    return true;
}

// ---- Asking before changes go ------------------------------------------------------------------

bool ProjectLifecycle::mayReplaceProject()
{
    // Guarded forms for callers outside the file commands; a refused guard counts as No or Stop.
    const CommandGuard command(this, commandRunning);
    return command && mayReplace();
}

ProjectLifecycle::Decision ProjectLifecycle::askToSaveModifications()
{
    const CommandGuard command(this, commandRunning);
    return command ? askAboutModifications() : Stop;
}

bool ProjectLifecycle::mayReplace()
{
    // With a file, the page on screen is flushed first, so its pending edits reach the database
    // before the question.
    if (!folder.isEmpty())
        view->flushPage();
    return askAboutModifications() != Stop;
}

ProjectLifecycle::Decision ProjectLifecycle::askAboutModifications()
{
    // Changes are never dropped silently: a project that cannot be compared, and one whose
    // changes lie outside the compared tables (UDS services), are asked about without a count.
    if (!unsaved)
        return GoOn;
    // A count of 0 or less, -1 included, gives the text without a number. count > 0 tells
    // askToSave whether a count exists.
    const int count = view->countDifferences(path);
    const QString text = count > 0 ? tr("The current project contains %1 unsaved modifications.").arg(count)
                                   : tr("The project contains unsaved modifications.");
    switch (view->askToSave(text, count > 0)) {
    case LifecycleView::ShowDetails:
        // Showing the details stops the command; the user decides after reading them.
        view->showDifferences();
        return Stop;
    case LifecycleView::Save:
        // A failed or cancelled save stops the command, so the changes stay.
        return saveFile() ? Saved : Stop;
    case LifecycleView::Discard:
        return GoOn;
    case LifecycleView::Cancel:
        break;
    }
    return Stop;
}

bool ProjectLifecycle::confirmQuit()
{
    // A second quit request while the question is open is refused at once.
    if (quitAsking)
        return false;
    // A file command that is running (it asks or tells something) keeps the program open.
    const CommandGuard command(this, commandRunning);
    if (!command)
        return false;
    // Unattended runs quit without asking, unsaved or not.
    if (!unsaved || unattended)
        return true;
    quitAsking = true;
    const int count = view->countDifferences(path);
    const LifecycleView::SaveAnswer answer =
        view->askToSave(tr("The project contains unsaved modifications."), count > 0);
    quitAsking = false;
    switch (answer) {
    case LifecycleView::ShowDetails:
        view->showDifferences();
        return false;
    case LifecycleView::Cancel:
        return false;
    case LifecycleView::Save:
        // A save that fails or is cancelled keeps the program open, so nothing is lost.
        return saveFile();
    case LifecycleView::Discard:
        break;
    }
    return true;
}
