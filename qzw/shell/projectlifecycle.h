#pragma once

#include "database/objectdatabase.h"
#include "database/perlinelist.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class Reporter;

// What the project lifecycle needs of the window: its pages and line selection, the file
// choices and the save question, the comparison with the saved file, and the places that
// show the project.
class LifecycleView
{
public:
    enum SaveAnswer { Save, Discard, Cancel, ShowDetails };

    virtual ~LifecycleView() = default;

    // The page shown saves; every page catches up with pending changes.
    virtual void flushPage() = 0;
    // Every page shows the whole new content.
    virtual void catchUpPages() = 0;
    // Line 0 is the current line and the line selection shows it.
    virtual void selectFirstLine() = 0;
    // The line selection lists the project's lines.
    virtual void refillLines() = 0;
    // The tool box lists the pages of line 0.
    virtual void showFirstLinePages() = 0;
    virtual void applyLineType(LineType type, bool newProject) = 0;
    // The protocol the user picks (a LineType value), 0 when cancelled.
    virtual int chooseProtocol(const QString &title) = 0;

    virtual SaveAnswer askToSave(const QString &text, bool offerDetails) = 0;
    // Empty when the user cancelled.
    virtual QString chooseProjectToOpen(const QString &folder) = 0;
    virtual QString chooseSavePath(const QString &suggested) = 0;
    // The project as it is now is unchanged (opened, new or saved); differences are counted
    // from this state on.
    virtual void rememberCleanState() = 0;
    // Differences between the open project and its unchanged state (or its file); -1 when it
    // cannot be compared.
    virtual int countDifferences(const QString &projectPath) = 0;
    virtual void showDifferences() = 0;

    // The project's label in the status bar and its name in the title (empty: none).
    virtual void showProject(const QString &label, const QString &name) = 0;
    virtual void showUnsaved(bool unsaved) = 0;
    // What the window does with which file, with its progress, until endFileActivity.
    virtual void beginFileActivity(const QString &text) = 0;
    virtual void endFileActivity() = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void recentProjectsChanged() = 0;
    virtual void clearOutput() = 0;
    // The EnergyBus page draws the eye to itself while its reminder is shown.
    virtual void setEnergyBusReminder(bool shown) = 0;
};

// The project of the window from New or open to quit: opening and saving it, asking before
// unsaved changes are replaced or dropped, the unsaved marker, the recent projects, and the
// hints and copies for projects of older versions.
class ProjectLifecycle : public QObject
{
    Q_OBJECT

public:
    // What asking before unsaved changes are replaced gave.
    enum Decision { Saved = 1, GoOn = 2, Stop = 3 };

    // quiet: no hints about older versions; unattended: nobody to ask.
    ProjectLifecycle(LifecycleView *view, Reporter *reporter, bool quiet, bool unattended, QObject *parent = nullptr);

    // The database's change notifications mark the project unsaved.
    void setProjectDatabase(ObjectDataBase *db);

    QString projectPath() const { return path; }
    QString projectFolder() const { return folder; }
    QString projectName() const { return name; }

    // The file commands (New, the opens, the saves, the questions before them and Quit's) run
    // one at a time: one that arrives while another runs (through the event loop of a box it
    // shows) is refused and does nothing.
    void newProject();
    bool openProject(const QString &projectPath);
    // Open asks for the file, a drop or a recent entry names it; each asks about unsaved
    // changes first.
    void openWithDialog();
    void openDropped(const QString &projectPath);
    void openRecent(const QString &projectPath);
    // Save and Save as; false when nothing was written (failed or cancelled).
    bool save();
    bool saveAs();

    Decision askToSaveModifications();
    // Flushes the page on screen and asks about unsaved changes; false when the user stopped.
    bool mayReplaceProject();
    // Quit's question: true when the program may end. A second Quit while the question is
    // open is no answer.
    bool confirmQuit();
    bool isAskingToQuit() const { return quitAsking; }
    // A file command runs: it asks something, or shows a dialog, before it ends.
    bool isCommandRunning() const { return commandRunning; }

    bool hasUnsavedChanges() const { return unsaved; }
    void setUnsaved(bool changed);
    // A change the database notified, from any thread.
    void noteDatabaseChange(const ObjectDataBase::ChangeSet &change);

    void addRecentProject(const QString &projectPath);

    // The file forms Open offers and a drop accepts: the database and its text form.
    static bool isProjectFile(const QString &path);

Q_SIGNALS:
    // A file command (Quit's question included) has ended; the next one may run.
    void commandEnded();

public:
    // Work of the window itself (open, New, their corrections) changes the database but is no
    // change of the user's; while a QuietChanges lives, its notifications are not marks.
    class QuietChanges
    {
    public:
        explicit QuietChanges(ProjectLifecycle *lifecycle);
        ~QuietChanges();

    private:
        ProjectLifecycle *lifecycle;
    };

private:
    // The commands' work, for the commands that run them on their way.
    bool openFile(QString projectPath);
    bool saveFile();
    bool saveFileAs();
    bool mayReplace();
    Decision askAboutModifications();
    void handleOldVersion();
    void correct();
    // What the last read or write of the project merged or left out, in one box under text.
    void reportFileRemarks(const QString &text);
    // Notes the opened or saved file as the project's.
    void takeFile(const QString &filePath);

    LifecycleView *view;
    Reporter *reporter;
    bool quiet;
    bool unattended;
    QPointer<ObjectDataBase> project;
    QString folder;
    QString name;
    QString path;
    bool unsaved = false;
    // Counts the points where the project became unchanged (open, New, save, taken back).
    std::atomic<int> cleanState{0};
    int quietChanges = 0;
    bool quitAsking = false;
    bool commandRunning = false;
};
