#include "zvqmainwindow.h"

#include "fileactivity.h"
#include "fileviewercommands.h"
#include "generatoroutputform.h"
#include "guihelper.h"
#include "guioutputhandler.h"
#include "guipostgenprogresshandler.h"
#include "linepages.h"
#include "lineselection.h"
#include "objectdictionaryform.h"
#include "ombrel.h"
#include "profileloader.h"
#include "projectcomparison.h"
#include "projectdiffdialog.h"
#include "quessaappstyle.h"
#include "recentprojectsmenus.h"
#include "reporter.h"
#include "shelledition.h"
#include "signalending.h"
#include "startsequence.h"
#include "toolcommands.h"
#include "unattendedboxes.h"
#include "ui_zvqmainwindow.h"
#include "windowmanagerclose.h"

#include "generation/runexitcode.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleFactory>
#include <QToolBox>
#include <QToolButton>

#include <utility>

ZvqMainWindow::ZvqMainWindow(QStringList arguments, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::ZvqMainWindow)
    , arguments(arguments)
{
    // The new-project template of the J1939 edition lives in a static library's resources.
    Q_INIT_RESOURCE(templates);
    ui->setupUi(this);

    const ShellEdition::Kind edition = ShellEdition::current();
    const bool quiet = arguments.contains(QStringLiteral("-now")) || arguments.contains(QStringLiteral("-qyk"));
    hidden = arguments.contains(QStringLiteral("-hidden"));
    unattended = arguments.contains(QStringLiteral("-g"));
    // Before anything can ask: every box of the pages, the window and its commands from here on.
    if (hidden || unattended)
        unattendedBoxes = std::make_unique<UnattendedBoxes>();
    reporter = std::make_unique<WindowReporter>(this);

    appStyle = new QuessaAppStyle(QStyleFactory::create(QStringLiteral("Fusion")), style()->objectName());
    QApplication::setStyle(appStyle);

    createToolBar();
    lineTypeButton = new QToolButton;
    pages = new LinePages(ui->tbMain, lineTypeButton, this);
    connect(this, &ZvqMainWindow::lineChanged, pages, &LinePages::setLine);
    connect(this, &ZvqMainWindow::expertModeChanged, pages, &LinePages::setExpertMode);
    GeneratorOutputForm *output = pages->generatorOutput();
    connect(output, &GeneratorOutputForm::gotoObject, this, &ZvqMainWindow::handleGotoIndex);
    connect(output, &GeneratorOutputForm::goToSubobj, this, &ZvqMainWindow::handleGoToSubindex);
    connect(output, &GeneratorOutputForm::searchRequest, this, &ZvqMainWindow::searchRequestSlot);
    if (edition == ShellEdition::J1939) {
        ui->actionCo_objects_c->setVisible(false);
        ui->actionGen_indication_h->setVisible(false);
        ui->action_CSV_File->setVisible(false);
        ui->action_EDS_File->setVisible(false);
    } else if (edition != ShellEdition::CAN) {
        ui->actionGen_pgn_c->setVisible(false);
        ui->actionGen_extern_decl_h->setVisible(false);
    }
    lineSelection = new LineSelection(ui->mainToolBar, pages, reporter.get(), this);
    lines = lineSelection->controller();
    connect(lines, &LinesController::lineChanged, this, &ZvqMainWindow::lineChanged);

    busyDialog = new QProgressDialog(this);
    busyDialog->close();
    auto *busyBar = new QProgressBar(busyDialog);
    busyBar->setAlignment(Qt::AlignCenter);
    busyDialog->setBar(busyBar);
    busyDialog->setMaximum(0);
    busyDialog->setLabelText(tr("Generation in progress..."));
    busyDialog->setCancelButton(nullptr);
    busyDialog->setWindowFlags(busyDialog->windowFlags() | Qt::FramelessWindowHint);
    busyDialog->setWindowModality(Qt::WindowModal);

    outputHandler = new GUIOutputHandler(this);
    outputHandler->setOutputForm(output);
    outputHandler->setErrorEcho(unattended);
    progressHandler = new GUIPostGenProgressHandler(busyDialog, this);
    generatorHandler = new GeneratorMainHandler(outputHandler, progressHandler, this);
    generation = new WindowGeneration(this, reporter.get(), generatorHandler, arguments, this);
    connect(generation, &WindowGeneration::instrumentFunctions, this, &ZvqMainWindow::sigInstrumentFunctions);

    help = new HelpCommands(this, reporter.get(), this);

    projectPathLabel = new QLabel(this);
    statusBar()->addPermanentWidget(projectPathLabel);
    fileActivity = new FileActivity(statusBar(), this);

    lifecycle = new ProjectLifecycle(this, reporter.get(), quiet, unattended, this);
    // Queued: the command's handler, and what runs after it in the same call, end first.
    connect(lifecycle, &ProjectLifecycle::commandEnded, this, &ZvqMainWindow::quitIfWaiting, Qt::QueuedConnection);
    profileLoader = new ProfileLoader(this);
    connect(profileLoader, &ProfileLoader::progress, this, &ZvqMainWindow::importPogress);

    restoreGeometrySettings();
    ui->actionProjecttransformer->setVisible(
        GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("metadata")).toBool());

    recentMenus = new RecentProjectsMenus(ui->actionEum, ui->actionexm, this);
    connect(recentMenus, &RecentProjectsMenus::openRequested, this, [this](const QString &path) {
        if (mayChangeProject(tr("Open Project")))
            lifecycle->openRecent(path);
    });
    updateRecentProjectsMenu();
    updateWindowTitle(QString());

    if (edition == ShellEdition::EnergyBus) {
        ui->mainToolBar->addSeparator();
        ui->mainToolBar->addAction(ui->actionEnable_Expert_Mode);
        ui->actionEnable_Expert_Mode->setEnabled(true);
        Q_EMIT expertModeChanged(false);
    } else {
        ui->actionEnable_Expert_Mode->setChecked(true);
    }

    setAcceptDrops(true);

    help->startUpdateCheck();

    comparison = new ProjectComparison(this);
    tools = new ToolCommands(this, reporter.get(), pages, ui, this);
    setContextMenuPolicy(Qt::CustomContextMenu);

    ui->mainToolBar->addSeparator();
    lineTypeButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui->mainToolBar->addWidget(lineTypeButton);
    lineTypeButton->setEnabled(false);

    fileViewer = new FileViewerCommands(this, reporter.get(), this);
    lineSelection->setCommandContext(this);
    if (Ombrel *ombrel = pages->ombrel())
        ombrel->setApplyCheck([this] { return mayChangeProject(tr("Apply")); });
    connectActions();
    catchWindowManagerClose();
}

ZvqMainWindow::~ZvqMainWindow()
{
    // The profile import writes into a database main deletes after the window.
    profileLoader->wait();
    delete tools;
    delete help;
    delete ui;
}

void ZvqMainWindow::createToolBar()
{
    QToolBar *bar = ui->mainToolBar;
    bar->addAction(ui->actionNew_Project);
    bar->addAction(ui->actionOpen_Project);
    bar->addAction(ui->actionSave_Project);
    bar->addSeparator();
    bar->addAction(ui->actionGenerate_Output);
    bar->addSeparator();
    bar->addAction(ui->actionCopy);
    bar->addAction(ui->actionCut);
    bar->addAction(ui->actionPaste);
    bar->addSeparator();
    bar->addAction(ui->action_About);
    bar->addAction(ui->actionQuit);
    bar->addAction(ui->actionSearch_setting);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->addSeparator();
}

void ZvqMainWindow::connectActions()
{
    // Each asks in its own handler, so a command that reaches it around the blocked window
    // (an accessibility tool, a shortcut) is refused as well. The saves are among them: during
    // a run the project holds the run's own interim changes.
    const auto fileCommand = [this](QAction *action, auto command) {
        connect(action, &QAction::triggered, this, [this, action, command] {
            if (mayChangeProject(action->iconText()))
                (lifecycle->*command)();
        });
    };
    fileCommand(ui->actionNew_Project, &ProjectLifecycle::newProject);
    fileCommand(ui->actionClose_Project, &ProjectLifecycle::newProject);
    fileCommand(ui->actionOpen_Project, &ProjectLifecycle::openWithDialog);
    fileCommand(ui->actionSave_Project, &ProjectLifecycle::save);
    fileCommand(ui->actionSave_Project_as, &ProjectLifecycle::saveAs);
    connect(ui->actionQuit, &QAction::triggered, this, &ZvqMainWindow::quit);
    connect(ui->action_Project_Diff, &QAction::triggered, this, [this] {
        // The file to compare with is chosen in the dialog.
        flushPage();
        ProjectDiffDialog *dialog = comparison->prepare();
        dialog->show();
        dialog->raise();
    });
    connect(ui->menuFile_Viewer, &QMenu::aboutToShow, this, &ZvqMainWindow::createFileViewerMenu);
    fileViewer->connectActions(ui);
    tools->connectActions();
    help->connectActions(ui, menuBar());
}

void ZvqMainWindow::restoreGeometrySettings()
{
    const QVariant size = GuiHelper::restoreSetting(QStringLiteral("Geometry"), QStringLiteral("size"));
    resize(size.toSize().isValid() ? size.toSize() : QSize(400, 400));
    const QVariant position = GuiHelper::restoreSetting(QStringLiteral("Geometry"), QStringLiteral("pos"));
    move(position.isValid() ? position.toPoint() : QPoint(200, 200));
    if (GuiHelper::restoreSetting(QStringLiteral("Geometry"), QStringLiteral("maximized")).toBool() && !hidden)
        showMaximized();
}

// ---- Databases and what the window shows of the project -----------------------------------------

void ZvqMainWindow::setProjectDatabase(ObjectDataBase *db)
{
    if (project)
        disconnect(project, nullptr, fileActivity, nullptr);
    project = db;
    pages->setDatabase(db);
    lines->setProjectDatabase(db);
    lifecycle->setProjectDatabase(db);
    generation->setProjectDatabase(db);
    comparison->setProjectDatabase(db);
    tools->setProjectDatabase(db);
    if (db)
        connect(db, &ObjectDataBase::fileProgress, fileActivity, &FileActivity::showProgress);
}

bool ZvqMainWindow::setProfileDatabase(ObjectDataBase *db)
{
    profile = db;
    profileLoader->setDatabase(db);
    lines->setProfileDatabase(db);
    return pages->setProfileDatabase(db);
}

void ZvqMainWindow::updateWindowTitle(QString name)
{
    QString title = QStringLiteral("%1 - %2 ").arg(QCoreApplication::organizationName(),
                                                   QCoreApplication::applicationName())
                    + QCoreApplication::applicationVersion();
    if (!name.isEmpty())
        title += QStringLiteral(" - %3").arg(name);
    setWindowTitle(title);
}

void ZvqMainWindow::showProject(const QString &label, const QString &name)
{
    projectPathLabel->setText(label);
    updateWindowTitle(name);
}

void ZvqMainWindow::showUnsaved(bool unsaved)
{
    QFont font = projectPathLabel->font();
    font.setItalic(unsaved);
    projectPathLabel->setFont(font);
}

void ZvqMainWindow::beginFileActivity(const QString &text)
{
    fileActivity->begin(text);
}

void ZvqMainWindow::endFileActivity()
{
    fileActivity->end();
}

void ZvqMainWindow::setBusy(bool busy)
{
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
}

// ---- Pages and lines ---------------------------------------------------------------------------

void ZvqMainWindow::showPagesForLine(uchar line, bool blockSignals)
{
    pages->showPagesForLine(line, blockSignals);
}

void ZvqMainWindow::removeLinePages()
{
    pages->removeLinePages();
}

void ZvqMainWindow::setPageEnabled(QWidget *page, bool enabled)
{
    pages->setPageEnabled(page, enabled);
}

uchar ZvqMainWindow::getCurrentLine() const
{
    return lines->currentLine();
}

void ZvqMainWindow::flushPage()
{
    pages->flush();
}

void ZvqMainWindow::catchUpPages()
{
    pages->catchUp();
}

void ZvqMainWindow::showFirstLinePages()
{
    pages->showPagesForLine(0, true);
}

void ZvqMainWindow::applyLineType(LineType type, bool newProject)
{
    if (newProject)
        pages->applyLineTypeAfterNew(type);
    else
        pages->applyLineTypeAfterOpen(type);
}

void ZvqMainWindow::selectFirstLine()
{
    lineSelection->selectFirst();
}

void ZvqMainWindow::refillLines()
{
    lineSelection->refill();
}

int ZvqMainWindow::chooseProtocol(const QString &title)
{
    // A Quit came during the opening: the new project the program ends with asks nothing.
    if (quitWaiting)
        return 0;
    return LineSelection::askProtocol(title);
}

void ZvqMainWindow::updateLinesComboBox()
{
    lineSelection->refill();
}

void ZvqMainWindow::handleLineChanged(int value)
{
    lineSelection->itemChosen(value);
}

void ZvqMainWindow::handleGotoIndex(uchar line, ushort index)
{
    ObjectDictionaryForm *dictionary = pages->objectDictionary();
    if (ShellEdition::is(ShellEdition::EnergyBus)) {
        if (pages->ombrel())
            ui->tbMain->setCurrentWidget(pages->ombrel());
    } else {
        // The line first: its switch rebuilds the tool box, which would lose the page choice.
        if (line != lines->currentLine())
            lineSelection->selectLine(line);
        if (ui->tbMain->indexOf(dictionary) >= 0)
            ui->tbMain->setCurrentWidget(dictionary);
    }
    if (dictionary)
        dictionary->gotoIndex(index);
}

void ZvqMainWindow::handleGoToSubindex(uchar line, ushort index, uchar subindex)
{
    handleGotoIndex(line, index);
    if (ObjectDictionaryForm *dictionary = pages->objectDictionary())
        dictionary->gotoSubIndex(index, subindex);
}

void ZvqMainWindow::on_actionEnable_Expert_Mode_toggled(bool arg1)
{
    Q_EMIT expertModeChanged(arg1);
}

// ---- Project lifecycle -------------------------------------------------------------------------

bool ZvqMainWindow::openProject(QString path)
{
    return lifecycle->openProject(path);
}

int ZvqMainWindow::askToSaveModifications()
{
    return int(lifecycle->askToSaveModifications());
}

bool ZvqMainWindow::hasUnsavedChanges() const
{
    return lifecycle->hasUnsavedChanges();
}

bool ZvqMainWindow::isProjectFile(const QString &path)
{
    return ProjectLifecycle::isProjectFile(path);
}

QString ZvqMainWindow::openDialogFilter()
{
    return tr("ZVQ Projects (*.zvqp *.zvqt);;old project files (*.db)") + QStringLiteral(";;ZVQT Projects (*.zvqt)");
}

QString ZvqMainWindow::getProjectPath() const
{
    return lifecycle->projectPath();
}

QString ZvqMainWindow::projectFolder() const
{
    return lifecycle->projectFolder();
}

QString ZvqMainWindow::projectName() const
{
    return lifecycle->projectName();
}

void ZvqMainWindow::projectModified(ObjectDataBase::ChangeSet)
{
    // A change of any line is unsaved work, whichever line is on screen.
    lifecycle->setUnsaved(true);
}

void ZvqMainWindow::markUnsaved()
{
    lifecycle->setUnsaved(true);
}

bool ZvqMainWindow::saveProject()
{
    return lifecycle->save();
}

bool ZvqMainWindow::projectUnsaved() const
{
    return lifecycle->hasUnsavedChanges();
}

void ZvqMainWindow::projectTakenBack(bool unsaved)
{
    catchUpPages();
    // The marks of the writes taken back come queued from the importer's thread; this one
    // comes after them.
    QMetaObject::invokeMethod(lifecycle, [this, unsaved] { lifecycle->setUnsaved(unsaved); }, Qt::QueuedConnection);
}

void ZvqMainWindow::startProjectNotOpened()
{
    // Nobody watches the run: no option runs on another project than the one asked for (an
    // unattended run stops at the failure itself).
    if (unattended || hidden) {
        generation->noteStartFailure(RunExitCode::OpenFailed, RunExitCode::message(RunExitCode::OpenFailed));
        if (!unattended)
            generation->stopStartOptions();
        return;
    }
    lifecycle->newProject();
}

LifecycleView::SaveAnswer ZvqMainWindow::askToSave(const QString &text, bool offerDetails)
{
    return reporter->askToSave(text, offerDetails);
}

QString ZvqMainWindow::chooseProjectToOpen(const QString &folder)
{
    return QFileDialog::getOpenFileName(this, tr("Open Project"), folder, openDialogFilter());
}

QString ZvqMainWindow::chooseSavePath(const QString &suggested)
{
    return QFileDialog::getSaveFileName(this, tr("Save Project"), suggested,
                                        tr("ZVQ Projects (*.zvqp)") + QStringLiteral(";;ZVQT Projects (*.zvqt)"));
}

void ZvqMainWindow::rememberCleanState()
{
    // A "-g" run asks nobody about its changes, so it has nothing to count them against.
    if (!unattended)
        comparison->rememberCleanState();
}

int ZvqMainWindow::countDifferences(const QString &projectPath)
{
    return comparison->countDifferences(projectPath);
}

void ZvqMainWindow::showDifferences()
{
    comparison->showDifferences();
}

void ZvqMainWindow::clearOutput()
{
    if (GeneratorOutputForm *output = pages->generatorOutput())
        output->clearLogging();
}

void ZvqMainWindow::setEnergyBusReminder(bool shown)
{
    if (Ombrel *ombrel = pages->ombrel()) {
        if (shown)
            ombrel->startBlinking();
        else
            ombrel->stopBlinking();
    }
}

void ZvqMainWindow::addRecentProject(QString path)
{
    lifecycle->addRecentProject(path);
}

void ZvqMainWindow::recentProjectsChanged()
{
    updateRecentProjectsMenu();
}

void ZvqMainWindow::updateRecentProjectsMenu()
{
    recentMenus->rebuild(project ? project->getMiscSetting(QStringLiteral("costackpath")) : QString(), projectFolder());
}

void ZvqMainWindow::quit()
{
    // The run is ending with its own code already.
    if (runEnding)
        return;
    // Quit's own close events, and a second Quit while its question is open, ask nothing.
    if (quitConfirmed) {
        QCoreApplication::quit();
        return;
    }
    if (quitRunning || lifecycle->isAskingToQuit())
        return;
    // No start option begins after a Quit: one whose box is open is the last, and a Quit
    // during the opening before them (its box) leaves them all out.
    generation->stopStartOptions();
    // The start options, generation or file command in progress end first (a file command's
    // question or chooser blocks its own loop, not this one); their end brings this Quit back.
    if (generation->areStartOptionsRunning() || generation->isRunning() || lifecycle->isCommandRunning()) {
        quitWaiting = true;
        return;
    }
    // The Apply review compares with the project as it stands: a Save from Quit's question
    // would write what the review has not yet been answered for.
    if (const Ombrel *ombrel = pages->ombrel(); ombrel && ombrel->isApplyRunning()) {
        mayChangeProject(ui->actionQuit->iconText());
        return;
    }
    quitRunning = true;
    const auto done = qScopeGuard([this] { quitRunning = false; });
    flushPage();
    if (!lifecycle->confirmQuit())
        return;
    GuiHelper::saveSetting(QStringLiteral("Geometry"), QStringLiteral("size"), size());
    GuiHelper::saveSetting(QStringLiteral("Geometry"), QStringLiteral("pos"), pos());
    GuiHelper::saveSetting(QStringLiteral("Geometry"), QStringLiteral("maximized"), isMaximized());
    // Qt's quit closes every window; this one's close event must then let it go.
    quitConfirmed = true;
    QCoreApplication::quit();
}

void ZvqMainWindow::endRun(int exitCode)
{
    if (std::exchange(runEnding, true))
        return;
    generation->stopStartOptions();
    QCoreApplication::exit(exitCode);
}

void ZvqMainWindow::quitIfWaiting()
{
    if (!quitWaiting || generation->isRunning() || generation->areStartOptionsRunning()
        || lifecycle->isCommandRunning())
        return;
    quitWaiting = false;
    quit();
}

void ZvqMainWindow::catchWindowManagerClose()
{
    closeFilter = std::make_unique<WindowManagerClose>(this, [this] { quit(); });
}

void ZvqMainWindow::closeEvent(QCloseEvent *event)
{
    if (quitConfirmed || runEnding) {
        event->accept();
        return;
    }
    event->ignore();
    quit();
}

void ZvqMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    event->setDropAction(event->proposedAction());
    event->accept();
}

void ZvqMainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    event->setDropAction(event->proposedAction());
    event->accept();
}

void ZvqMainWindow::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void ZvqMainWindow::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls() || event->mimeData()->urls().isEmpty())
        return;
    const QString path = event->mimeData()->urls().first().toLocalFile();
    if (path.isEmpty() || !QFile::exists(path) || !mayChangeProject(tr("Open Project")))
        return;
    lifecycle->openDropped(path);
}

// ---- Start-up ----------------------------------------------------------------------------------

void ZvqMainWindow::doThingsAfterStartup()
{
    const QString lastProject =
        GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("lastproject")).toString();
    const bool reopen = GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("loadlastproject")).toInt() == 1
                        && !lastProject.isEmpty() && QFile::exists(lastProject);
    // A last project that no longer opens leaves the user with a new one, not an empty database.
    if (!reopen || !openProject(lastProject))
        lifecycle->newProject();
    if (ShellEdition::is(ShellEdition::J1939))
        loadProfileDatabase302();
    else
        loadProfileDatabase301();
    ui->action_Import_File->setEnabled(true);
    // A position restored from a larger or further desktop would leave the window unreachable.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        if (x() > area.right() || x() < area.left() - 50)
            move(100, 30);
    }
    lineSelection->comboBox()->setCurrentIndex(0);
}

void ZvqMainWindow::loadProfileDatabase301()
{
    profileLoader->load(QStringLiteral(":/codb/v301.codb"));
}

void ZvqMainWindow::loadProfileDatabase302()
{
    profileLoader->load(QStringLiteral(":/codb/v302.codb"));
}

void ZvqMainWindow::waitForProfile()
{
    profileLoader->wait();
}

void ZvqMainWindow::importPogress(uchar percent)
{
    if (percent == 100 && pages->objectDictionary())
        pages->objectDictionary()->profileLoaded = true;
}

void ZvqMainWindow::doThingsAfter1Second()
{
    setCursor(Qt::ArrowCursor);
    startOptionsEnded(generation->applyStartOptions());
}

void ZvqMainWindow::runStart(const QString &projectPath)
{
    if (startSequence)
        return;
    // From the opening on, a Quit waits for the step in progress and no later one begins; the
    // sequence ends the options as soon as a stop was asked for or a signal came.
    generation->beginStartOptions();
    startSequence = new StartSequence([this] { return !generation->startOptionsMustStop(); }, this);
    startSequence->addStep([this, projectPath] {
        if (projectPath.isEmpty()) {
            doThingsAfterStartup();
        } else {
            if (!openProject(projectPath))
                startProjectNotOpened();
            loadProfileDatabase301();
        }
        setCursor(Qt::ArrowCursor);
        return true;
    });
    startSequence->addSteps(generation->startOptionSteps());
    connect(startSequence, &StartSequence::ended, this, [this](bool ranThrough) {
        generation->endStartOptions();
        // A signal ends the run from its notifier, with its own code.
        if (SignalEnding::caught() != 0) {
            generation->stopStartOptions();
            return;
        }
        startOptionsEnded(ranThrough);
    });
    startSequence->start();
}

void ZvqMainWindow::startOptionsEnded(bool ranThrough)
{
    if (ranThrough && ShellEdition::is(ShellEdition::J1939))
        ui->action_Hel_p->setVisible(false);
    // Nobody can quit a hidden run: it ends with its options, with the code of the first that
    // failed. ("-g" ends it with the generation; the companion of the network-design tool stays
    // until that tool ends it.)
    if (hidden && !unattended && !arguments.contains(QStringLiteral("-qyk"))) {
        endRun(generation->startFailureExitCode());
        return;
    }
    // A Quit asked for during the options (or the opening before them) comes now, as File > Quit.
    quitIfWaiting();
}

void ZvqMainWindow::enterCompanionMode(bool keepGenerate, const QString &title)
{
    for (QAction *action : {ui->actionNew_Project, ui->actionOpen_Project, ui->actionClose_Project, ui->actionEum})
        action->setEnabled(false);
    if (!keepGenerate)
        ui->actionGenerate_Output->setEnabled(false);
    setWindowTitle(title);
}

// ---- Generation --------------------------------------------------------------------------------

void ZvqMainWindow::on_actionGenerate_Output_triggered()
{
    if (!mayChangeProject(ui->actionGenerate_Output->iconText()))
        return;
    generation->generate();
    // A Quit asked for during the run comes now that it has ended.
    quitIfWaiting();
}

void ZvqMainWindow::noteStartFailure(int exitCode, const QString &message)
{
    generation->noteStartFailure(exitCode, message);
}

int ZvqMainWindow::startExitCode() const
{
    return generation->startExitCode();
}

int ZvqMainWindow::startFailureExitCode() const
{
    return generation->startFailureExitCode();
}

void ZvqMainWindow::generateAndExit()
{
    generation->generateAndExit();
}

void ZvqMainWindow::generatorProgress(uchar progress)
{
    if (progress == 100)
        appendOutput(tr("Generation of %1 completed.").arg(QStringLiteral("output")));
}

void ZvqMainWindow::handleCheckError(QString errorString)
{
    appendOutput(errorString);
}

void ZvqMainWindow::appendOutput(const QString &html)
{
    if (outputHandler)
        outputHandler->appendLogging(QVariant(html));
}

void ZvqMainWindow::showBusy(const QString &projectPath)
{
    pages->showOutputPage();
    // The project's file under the label says what is being generated.
    busyDialog->setLabelText(tr("Generation in progress...") + QLatin1Char('\n') + QDir::toNativeSeparators(projectPath));
    if (!hidden) {
        busyDialog->show();
        const QPoint centre = mapToGlobal(rect().center());
        busyDialog->move(centre.x() - busyDialog->width() / 2, centre.y() - busyDialog->height() / 2);
        busyDialog->raise();
    }
}

void ZvqMainWindow::hideBusy()
{
    busyDialog->hide();
}

bool ZvqMainWindow::askToTrust(const QString &program, const QString &arguments)
{
    return reporter->askToTrust(program, arguments);
}

void ZvqMainWindow::showWindow()
{
    show();
}

void ZvqMainWindow::showCorrections()
{
    if (ObjectDictionaryForm *dictionary = pages->objectDictionary()) {
        const ObjectDataBase::ChangeSet whole = BaseMainForm::lineChange(ObjectDataBase::ProjectReplaced, 0);
        dictionary->updateData(whole);
    }
}

GenerationView::ProjectFile ZvqMainWindow::projectFile() const
{
    return {lifecycle->projectFolder(), lifecycle->projectName(), lifecycle->projectPath()};
}

// ---- Commands ----------------------------------------------------------------------------------

QString ZvqMainWindow::helpTopic(int pageIndex, bool energyBusEdition)
{
    return HelpCommands::helpTopic(pageIndex, energyBusEdition);
}

void ZvqMainWindow::newVersion(QString newVersionString, QString productCode, bool newerVersion)
{
    help->newVersion(newVersionString, productCode, newerVersion);
}

void ZvqMainWindow::on_actionSettings_triggered()
{
    tools->openSettings();
}

void ZvqMainWindow::on_ZvqMainWindow_customContextMenuRequested(QPoint)
{
    tools->countRightClick();
}

void ZvqMainWindow::createFileViewerMenu()
{
    tools->resetRightClicks();
    fileViewer->updateMenu();
}

void ZvqMainWindow::searchRequestSlot(QString searchString)
{
    tools->searchFor(searchString);
}

int ZvqMainWindow::selectedLine() const
{
    return lineSelection->selectedIndex();
}

int ZvqMainWindow::currentPage() const
{
    return ui->tbMain->currentIndex();
}

bool ZvqMainWindow::expertMode() const
{
    return ui->actionEnable_Expert_Mode->isChecked();
}

QString ZvqMainWindow::busyReason() const
{
    // The run counts from its first question on; a hidden window shows neither the question
    // nor the busy note, but the run is there all the same.
    if (generation->isRunning())
        return tr("Files are being generated; the command can run once the generation has ended.");
    // Between two start options the window answers, but the next option works on the project
    // as the one before left it.
    if (generation->areStartOptionsRunning())
        return tr("The start options are being applied; the command can run once they have ended.");
    if (const Ombrel *ombrel = pages->ombrel(); ombrel && ombrel->isApplyRunning())
        return tr("The EnergyBus Apply review is open; end it first with Accept all Changes, "
                  "Reject all Changes (Undo Apply) or Close.");
    if (lifecycle->isCommandRunning() || lifecycle->isAskingToQuit() || quitRunning)
        return tr("Another command waits for an answer; answer it first.");
    // Any other question or dialog that holds the window (the line protocol, the settings, an
    // import's busy note): what it answers belongs to the project as it is now.
    if (QApplication::activeModalWidget())
        return tr("A question or dialog is open; answer or close it first.");
    return QString();
}

bool ZvqMainWindow::mayChangeProject(const QString &command)
{
    const QString reason = busyReason();
    if (reason.isEmpty())
        return true;
    reporter->report(tr("%1 cannot run now.").arg(command), reason, QMessageBox::Information);
    return false;
}
