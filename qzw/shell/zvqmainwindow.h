#pragma once

#include "commandcontext.h"
#include "helpcommands.h"
#include "projectlifecycle.h"
#include "windowgeneration.h"

#include "database/objectdatabase.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class FileActivity;
class QAbstractNativeEventFilter;
class FileViewerCommands;
class GUIOutputHandler;
class GUIPostGenProgressHandler;
class LinePages;
class LinesController;
class LineSelection;
class ProfileLoader;
class ProjectComparison;
class QLabel;
class QProgressDialog;
class QToolButton;
class QuessaAppStyle;
class RecentProjectsMenus;
class StartSequence;
class ToolCommands;
class UnattendedBoxes;
class WindowReporter;
namespace Ui {
class ZvqMainWindow;
}

// The GUI program's one window: menus, tool bar with the line selection, the tool box of the
// editor pages of the line on screen, and the status bar. It composes the parts that do the
// work (the project lifecycle, the lines, the pages, generation and the command groups) and
// is their view. One source serves four editions, told apart by the application name.
class ZvqMainWindow : public QMainWindow,
                      private LifecycleView,
                      private GenerationView,
                      private CommandContext
{
    Q_OBJECT

public:
    static constexpr const char *updateProductCode = HelpCommands::updateProductCode;
    static constexpr const char *canopenManualCode = HelpCommands::canopenManualCode;
    static constexpr const char *j1939ManualCode = HelpCommands::j1939ManualCode;

    // The help topic of the page at pageIndex of the tool box.
    static QString helpTopic(int pageIndex, bool energyBusEdition);

    explicit ZvqMainWindow(QStringList arguments, QWidget *parent = nullptr);
    ~ZvqMainWindow() override;

    void setProjectDatabase(ObjectDataBase *db);
    bool setProfileDatabase(ObjectDataBase *db);
    void updateWindowTitle(QString name);

    // Pages per line.
    void showPagesForLine(uchar line, bool blockSignals);
    void removeLinePages();
    void setPageEnabled(QWidget *page, bool enabled);

    uchar getCurrentLine() const;

    // Project lifecycle.
    bool openProject(QString path);
    // 1 save (done, and it worked), 2 go on without saving, 3 stop.
    int askToSaveModifications();
    // True while the project has changes not yet saved (the path label is italic).
    bool hasUnsavedChanges() const;
    // The file forms Open offers and a drop accepts: the database and its text form.
    static bool isProjectFile(const QString &path);
    static QString openDialogFilter();
    QString getProjectPath() const;

    // Recent and example projects.
    void addRecentProject(QString path);
    void updateRecentProjectsMenu();

    // Start-up: the communication profile into line 255 of the profile database, read in
    // the background.
    void loadProfileDatabase301();
    void loadProfileDatabase302();
    // Start options: see WindowGeneration.
    void noteStartFailure(int exitCode, const QString &message);
    int startExitCode() const;
    int startFailureExitCode() const;
    void generateAndExit();
    // A run started with "-g" has nobody to answer: it shows no modal box and writes its
    // errors to standard error instead.
    bool isUnattended() const { return unattended; }
    // The project named on the command line could not be opened: a run nobody watches
    // ("-hidden", "-g") ends with OpenFailed, running no option; a user gets a new project
    // instead of an unnamed window.
    void startProjectNotOpened();
    // Ends the program with exitCode through its normal shutdown (the databases remove their
    // working copies), asking nothing: no start option begins after it and what is unsaved
    // stays so. A hidden run's end after its start options, and a signal's. The first end
    // holds.
    void endRun(int exitCode);
    // The start of main: the opening of projectPath (the last project or a new one when empty)
    // and the start options, each step begun from the event loop, so that a signal, a close or
    // Quit during one lets it end and begins no later one. Once.
    void runStart(const QString &projectPath);

Q_SIGNALS:
    void saveRequest();
    void lineChanged(uchar line);
    void expertModeChanged(bool expertModeActive);
    void sigInstrumentFunctions(bool enable);

public Q_SLOTS:
    void doThingsAfterStartup();
    void doThingsAfter1Second();
    void importPogress(uchar percent);
    void on_actionGenerate_Output_triggered();
    void on_actionSettings_triggered();
    void on_actionEnable_Expert_Mode_toggled(bool arg1);
    void on_ZvqMainWindow_customContextMenuRequested(QPoint pos);
    void generatorProgress(uchar progress);
    void projectModified(ObjectDataBase::ChangeSet modification);
    void handleCheckError(QString errorString);
    void handleGotoIndex(uchar line, ushort index);
    void handleGoToSubindex(uchar line, ushort index, uchar subindex);
    void handleLineChanged(int value);
    void updateLinesComboBox();
    void newVersion(QString newVersionString, QString productCode, bool newerVersion);
    void createFileViewerMenu();
    void searchRequestSlot(QString searchString);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createToolBar();
    void connectActions();
    void restoreGeometrySettings();
    void quit();
    // A Quit kept while a generation, a file command or the start options ran comes now, once
    // none runs.
    void quitIfWaiting();
    // The start options have ended (ranThrough: all ran): a hidden run ends, a Quit that waited
    // comes.
    void startOptionsEnded(bool ranThrough);
    // The window manager's close (the title bar's button) reaches quit() also while a modal
    // box or the busy note blocks the window, where Qt would drop its close event.
    void catchWindowManagerClose();

    // LifecycleView
    int chooseProtocol(const QString &title) override;
    void flushPage() override;
    void catchUpPages() override;
    void selectFirstLine() override;
    void refillLines() override;
    void showFirstLinePages() override;
    void applyLineType(LineType type, bool newProject) override;
    SaveAnswer askToSave(const QString &text, bool offerDetails) override;
    QString chooseProjectToOpen(const QString &folder) override;
    QString chooseSavePath(const QString &suggested) override;
    void rememberCleanState() override;
    int countDifferences(const QString &projectPath) override;
    void showDifferences() override;
    void showProject(const QString &label, const QString &name) override;
    void showUnsaved(bool unsaved) override;
    void beginFileActivity(const QString &text) override;
    void endFileActivity() override;
    void setBusy(bool busy) override;
    void recentProjectsChanged() override;
    void clearOutput() override;
    void setEnergyBusReminder(bool shown) override;
    // GenerationView
    void showBusy(const QString &projectPath) override;
    void hideBusy() override;
    void appendOutput(const QString &html) override;
    bool askToTrust(const QString &program, const QString &arguments) override;
    void showWindow() override;
    void showCorrections() override;
    ProjectFile projectFile() const override;
    void markUnsaved() override;
    bool saveProject() override;
    bool projectUnsaved() const override;
    void projectTakenBack(bool unsaved) override;
    void enterCompanionMode(bool keepGenerate, const QString &title) override;
    // CommandContext
    ObjectDataBase *projectDatabase() const override { return project; }
    ObjectDataBase *profileDatabase() const override { return profile; }
    QString projectFolder() const override;
    QString projectName() const override;
    int selectedLine() const override;
    int currentPage() const override;
    bool expertMode() const override;
    void waitForProfile() override;
    bool mayChangeProject(const QString &command) override;
    // Why a command that changes or replaces the project cannot run now; empty when it can.
    QString busyReason() const;

    Ui::ZvqMainWindow *ui;
    QStringList arguments;
    bool hidden = false;
    bool unattended = false;
    // A hidden or "-g" run tells its boxes and dialogs on standard error; see UnattendedBoxes.
    std::unique_ptr<UnattendedBoxes> unattendedBoxes;
    std::unique_ptr<WindowReporter> reporter;
    LinePages *pages = nullptr;
    LineSelection *lineSelection = nullptr;
    LinesController *lines = nullptr;
    ProjectLifecycle *lifecycle = nullptr;
    WindowGeneration *generation = nullptr;
    ProjectComparison *comparison = nullptr;
    FileViewerCommands *fileViewer = nullptr;
    HelpCommands *help = nullptr;
    ToolCommands *tools = nullptr;
    QPointer<GeneratorMainHandler> generatorHandler;
    QPointer<GUIPostGenProgressHandler> progressHandler;
    QPointer<GUIOutputHandler> outputHandler;
    QPointer<QProgressDialog> busyDialog;
    QPointer<QuessaAppStyle> appStyle;
    QPointer<QLabel> projectPathLabel;
    FileActivity *fileActivity = nullptr;
    RecentProjectsMenus *recentMenus = nullptr;
    ProfileLoader *profileLoader = nullptr;
    QPointer<StartSequence> startSequence;
    QToolButton *lineTypeButton = nullptr;
    QPointer<ObjectDataBase> project;
    QPointer<ObjectDataBase> profile;
    std::unique_ptr<QAbstractNativeEventFilter> closeFilter;
    // Set once Quit has asked and may go on: the close events quit sends then pass.
    bool quitConfirmed = false;
    // Quit is running (its page flush or question): another Quit is no answer.
    bool quitRunning = false;
    // Quit came during a generation, a file command (its question or chooser) or the start
    // options (a failure's box): it runs once that has ended.
    bool quitWaiting = false;
    // endRun has ended the event loop: nothing asks or quits after it.
    bool runEnding = false;
};
