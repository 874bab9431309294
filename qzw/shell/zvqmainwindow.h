#pragma once

#include "generation/generatormainhandler.h"
#include "database/objectdatabase.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

class CANSignalForm;
class CODBImporter;
class CANopenStackSettingsFormV4;
class DebugConsoleDialog;
class DeviceDescriptionForm;
class FileImportDialog;
class GUIOutputHandler;
class GUIPostGenProgressHandler;
class GeneralSettingsForm3;
class GeneratorOutputForm;
class HelpViewerDialog;
class J1939SettingsForm;
class J1939ProjectImportDialog;
class J1939SignalForm;
class ManualHandler;
class ObjectDictionaryForm;
class ProjectDiffDialog;
class ProjectTranformatorGui;
class Ombrel;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QProgressDialog;
class QToolButton;
class QuessaAppStyle;
class RawCANProjectImportDialog;
class SearchSettingDialog;
namespace Ui {
class ZvqMainWindow;
}

// The GUI program's one window: menus, tool bar with the line combo box, the tool box of the
// editor pages of the line on screen, and the objects the project commands and the
// generation need. One source serves four editions, told apart by the application name.
class ZvqMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Product code sent to the update service.
    static constexpr const char *updateProductCode = "47120";
    // Product codes in the names of the PDF manuals below "doc".
    static constexpr const char *canopenManualCode = "zpcanopen";
    static constexpr const char *j1939ManualCode = "zpj1939";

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

    uchar getCurrentLine() const { return currentLine; }

    // Project lifecycle.
    bool openProject(QString path);
    // 1 save (done, and it worked), 2 go on without saving, 3 stop.
    int askToSaveModifications();
    // True while the project has changes not yet saved (the path label is italic).
    bool hasUnsavedChanges() const;
    // The file forms Open offers and a drop accepts: the database and its text form.
    static bool isProjectFile(const QString &path);
    static QString openDialogFilter();
    QString getProjectPath() const { return projectPath; }

    // Recent and example projects.
    void addRecentProject(QString path);
    void updateRecentProjectsMenu();

    // Start-up: the communication profile into line 255 of the profile database, read in
    // the background.
    void loadProfileDatabase301();
    void loadProfileDatabase302();
    // Start options: a failed import, copy, script or modifier step notes its exit code
    // (RunExitCode) and message; the message goes to the output page and the first noted code
    // becomes the exit code of a run started with "-g", whatever the generation gives.
    void noteStartFailure(int exitCode, const QString &message);
    // The code a "-g" run ends with: the first start failure, else the generation's result.
    int startExitCode() const;
    // The first noted start failure's code, 0 when every start option worked.
    int startFailureExitCode() const { return startFailureCode; }
    // "-g": generate, then end the event loop with startExitCode(). A start failure noted
    // before ends the loop with its code at once, without generating.
    void generateAndExit();
    // A run started with "-g" has nobody to answer: it shows no modal box and writes its
    // errors to standard error instead.
    bool isUnattended() const { return unattended; }
    // The project named on the command line could not be opened: an unattended run ends
    // with OpenFailed; a user gets a new project instead of an unnamed window.
    void startProjectNotOpened();

Q_SIGNALS:
    void saveRequest();
    void lineChanged(uchar line);
    void expertModeChanged(bool expertModeActive);
    void sigInstrumentFunctions(bool enable);

public Q_SLOTS:
    void doThingsAfterStartup();
    void doThingsAfter1Second();
    void importPogress(uchar percent);
    void on_actionNew_Project_triggered();
    void on_actionOpen_Project_triggered();
    void on_actionSave_Project_triggered();
    void on_actionSave_Project_as_triggered();
    void on_actionClose_Project_triggered();
    void on_actionGenerate_Output_triggered();
    void on_actionQuit_triggered();
    void on_actionCopy_triggered();
    void on_actionCut_triggered();
    void on_actionPaste_triggered();
    void on_actionDelete_triggered();
    void on_actionSettings_triggered();
    void on_actionCheck_for_Updates_triggered();
    void on_action_Hel_p_triggered();
    void on_action_Manual_triggered();
    void on_action_About_triggered();
    void on_actionAbout_Qt_triggered();
    void on_action_Import_File_triggered();
    void openRecent();
    void generatorProgress(uchar progress);
    void on_actionCo_objects_c_triggered();
    void newCurrentTabActivated(int index);
    void on_actionCos_conf_h_triggered();
    void projectModified(ObjectDataBase::ChangeSet modification);
    void on_action_EDS_File_triggered();
    void on_actionDuplicate_triggered();
    void handleCheckError(QString errorString);
    void on_action_CSV_File_triggered();
    void on_actionEnable_Expert_Mode_toggled(bool arg1);
    void on_action_HTML_Documenation_triggered();
    void on_action_Project_Diff_triggered();
    void handleGotoIndex(uchar line, ushort index);
    void handleGoToSubindex(uchar line, ushort index, uchar subindex);
    void wrongTool();
    void handleLineChanged(int value);
    void updateLinesComboBox();
    void newVersion(QString newVersionString, QString productCode, bool newerVersion);
    void on_actionGen_indication_h_triggered();
    void on_actionGen_pgn_c_triggered();
    void on_actionGen_extern_decl_h_triggered();
    void on_ZvqMainWindow_customContextMenuRequested(QPoint pos);
    void createFileViewerMenu();
    void on_actionGen_srdo_c_triggered();
    void on_actionGen_mp_c_triggered();
    void on_actionGen_vobjdict_c_triggered();
    void on_actionChangelog_triggered();
    void on_actionProjecttransformer_triggered();
    void on_actiongen_indices_h_triggered();
    void on_action_Text_Documentation_triggered();
    void on_action_dbc_file_triggered();
    void on_action_XDD_File_2_triggered();
    void on_actiongen_sdm_c_triggered();
    void on_actionSearch_setting_triggered();
    void on_actiongen_rawcan_c_triggered();
    void searchRequestSlot(QString searchString);
    void generatorFinished(GeneratorMainHandler::GeneratorResult result);
    void projectCorrectionDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Shows in the status bar what the window does with which file, with a progress bar that
    // follows the project database's fileProgress, until endFileActivity().
    void beginFileActivity(const QString &text);
    void endFileActivity();
    void showFileProgress(int percent);
    void createPages();
    void createLinesComboBox();
    void loadProfileDatabase(const QString &file);
    // Flushes the page on screen and asks about unsaved changes; false when the user stopped.
    bool mayReplaceProject();
    // The largest line number (node below 240), 0 when there is none.
    uchar highestLine();
    // Yes/No question; only an explicit No counts as No.
    bool askYes(const QString &question);
    void setLineTitles(uchar line);
    void addLine(uchar newLine);
    void duplicateLastLine(uchar lastLine, uchar newLine);
    void changeLineType();
    void deleteLastLine(uchar lastLine);
    void refillLinesSoon();
    QString lineTypeText(uchar line);
    // The page shown saves; every page catches up with pending changes.
    void flushPage();
    // File Viewer menu: paths in the project folder; a per-line file ("name_L") stands in
    // for the project-wide one when that is missing.
    QString projectFilePath(const QString &fileName) const;
    QString projectOrLineFile(const QString &suffix) const;
    QString xddFilePath() const;
    void openFileViewer(const QString &path);
    // Hands a file to the desktop's program for it; says so when it is missing or refused.
    void openWithDesktop(const QString &path, const QString &what);
    // The edition's PDF manuals, in the order they open.
    QStringList manualPaths() const;
    void startUpdateCheck();
    void setUnsavedMarker(bool unsaved);
    void prepareComparison();
    // Save and Save as; false when nothing was written (failed or cancelled).
    bool saveProject();
    bool saveProjectAs();
    void applyLineTypeAfterNew(LineType type);
    void applyLineTypeAfterOpen(LineType type);
    void handleOldVersion();
    void showInformation(const QString &text);
    QString boxTitle() const;
    // The project's own post-generation command runs only once this computer's user has
    // confirmed it; asks when it is not yet confirmed. Nothing is asked in a hidden window.
    void askToTrustProjectCommand();
    void appendOutput(const QString &text);
    // A message box, or in an unattended run a line on standard error.
    int report(const QString &text, const QString &informativeText, QMessageBox::Icon icon);
    void reportLineWriteFailure(uchar line);
    // Work of the window itself (open, New, their corrections) changes the database but is
    // no change of the user's; while a QuietChanges lives, its notifications are not marks.
    struct QuietChanges
    {
        explicit QuietChanges(ZvqMainWindow *window);
        ~QuietChanges();
        ZvqMainWindow *window;
    };
    void noteDatabaseChange(const ObjectDataBase::ChangeSet &change);
    void catchUpPages();
    void updateComparisonTabs();
    // Import File: the dialogs that fit the protocol of the line on screen.
    void openFileImportDialog(quint8 line);
    void openJ1939ImportDialog(quint8 line);
    void openRawImportDialog(quint8 line);

    Ui::ZvqMainWindow *ui;
    QPointer<GeneratorMainHandler> generatorHandler;
    QPointer<GUIPostGenProgressHandler> progressHandler;
    QPointer<GUIOutputHandler> outputHandler;
    QPointer<SearchSettingDialog> searchDialog;
    QPointer<QProgressDialog> busyDialog;
    QPointer<QuessaAppStyle> appStyle;
    QPointer<GeneralSettingsForm3> generalSettingsForm;
    QPointer<CANopenStackSettingsFormV4> stackSettingsForm;
    QPointer<J1939SettingsForm> j1939SettingsForm;
    QPointer<J1939SignalForm> j1939SignalForm;
    QPointer<ObjectDictionaryForm> objectDictionaryForm;
    QPointer<DeviceDescriptionForm> deviceDescriptionForm;
    QPointer<CANSignalForm> canSignalForm;
    QPointer<GeneratorOutputForm> generatorOutputForm;
    QPointer<Ombrel> ombrelForm;
    QPointer<QLabel> projectPathLabel;
    QPointer<QLabel> activityLabel;
    QPointer<QProgressBar> activityBar;
    QPointer<HelpViewerDialog> helpDialog;
    QPointer<DebugConsoleDialog> debugConsole;
    QPointer<ManualHandler> manualHandler;
    QPointer<ProjectDiffDialog> diffDialog;
    QPointer<FileImportDialog> fileImportDialog;
    QPointer<J1939ProjectImportDialog> j1939ImportDialog;
    QPointer<RawCANProjectImportDialog> rawImportDialog;
    QPointer<ProjectTranformatorGui> transformerWindow;
    QPointer<QToolButton> updateButton;
    QPointer<QMenu> recentMenu;
    QPointer<QMenu> exampleMenu;
    // Owned; its worker thread has ended before it is deleted.
    CODBImporter *profileImporter = nullptr;
    // The comparison loads the saved project into a database of its own, so the profile
    // database keeps its profile objects.
    ObjectDataBase *comparisonDatabase = nullptr;
    QComboBox *linesComboBox = nullptr;
    QAction *linesComboAction = nullptr;
    QToolButton *lineTypeButton = nullptr;
    QPointer<ObjectDataBase> projectDatabase;
    QPointer<ObjectDataBase> profileDatabase;
    QString projectFolder;
    QString projectName;
    QString projectPath;
    QStringList arguments;
    int lastPageIndex = -1;
    uchar currentLine = 0;
    bool multiLine = true;
    bool hidden = false;
    bool j1939Edition = false;
    bool canEdition = false;
    bool quiet = false;
    bool manualUpdateCheck = false;
    int contextMenuCounter = 0;
    bool generateOnStart = false;
    bool unattended = false;
    int quietChanges = 0;
    // Set once Quit has asked and may go on: the close events quit sends then pass.
    bool quitConfirmed = false;
    bool quitAsking = false;
    bool generationRunning = false;
    // Result of the last generation run; -1 while none has finished.
    int lastGenerationResult = -1;
    int startFailureCode = 0;
    quint64 lastWheelTimestamp = 0;
};
