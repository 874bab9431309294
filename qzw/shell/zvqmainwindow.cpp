#include "zvqmainwindow.h"

#include "exchange/codbimporter.h"
#include "fileviewercommands.h"
#include "generatoroutputform.h"
#include "guihelper.h"
#include "guioutputhandler.h"
#include "guipostgenprogresshandler.h"
#include "linepages.h"
#include "objectdictionaryform.h"
#include "ombrel.h"
#include "projectcomparison.h"
#include "projectdiffdialog.h"
#include "quessaappstyle.h"
#include "recentprojects.h"
#include "reporter.h"
#include "selectprotocoldialog.h"
#include "shelledition.h"
#include "toolcommands.h"
#include "ui_zvqmainwindow.h"

#include "generation/runexitcode.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>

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
    reporter = std::make_unique<WindowReporter>(this, hidden, unattended);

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
    lines = new LinesController(this, reporter.get(), this);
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
    activityLabel = new QLabel(this);
    activityLabel->setObjectName(QStringLiteral("fileActivityLabel"));
    activityBar = new QProgressBar(this);
    activityBar->setObjectName(QStringLiteral("fileActivityBar"));
    activityBar->setAccessibleName(tr("File progress"));
    activityBar->setRange(0, 100);
    activityBar->setMaximumWidth(200);
    statusBar()->addWidget(activityLabel);
    statusBar()->addWidget(activityBar);
    activityLabel->hide();
    activityBar->hide();

    lifecycle = new ProjectLifecycle(this, reporter.get(), quiet, unattended, this);

    restoreGeometrySettings();
    ui->actionProjecttransformer->setVisible(
        GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("metadata")).toBool());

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
    connectActions();
}

ZvqMainWindow::~ZvqMainWindow()
{
    // The profile import writes into a database main deletes after the window.
    if (profileImporter) {
        profileImporter->wait();
        delete profileImporter;
    }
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

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(5, 0, 5, 0);
    linesComboBox = new QComboBox;
    // Found by name, by tests and screen readers alike, among the pages' own combo boxes.
    linesComboBox->setObjectName(QStringLiteral("linesComboBox"));
    linesComboBox->setAccessibleName(tr("Line"));
    linesComboBox->addItem(QStringLiteral("Line 0"), 0);
    linesComboBox->addItem(QStringLiteral("Add new line"), int(LinesController::AddLine));
    linesComboBox->addItem(QStringLiteral("Delete last line"), int(LinesController::DeleteLine));
    linesComboBox->setMinimumWidth(linesComboBox->fontMetrics().horizontalAdvance(QStringLiteral("Line 1 - CANopen")) + 50);
    layout->addWidget(linesComboBox);
    auto *container = new QWidget;
    container->setLayout(layout);
    bar->addWidget(container);
    connect(linesComboBox, &QComboBox::currentIndexChanged, this, &ZvqMainWindow::handleLineChanged);
}

void ZvqMainWindow::connectActions()
{
    connect(ui->actionNew_Project, &QAction::triggered, lifecycle, &ProjectLifecycle::newProject);
    connect(ui->actionClose_Project, &QAction::triggered, lifecycle, &ProjectLifecycle::newProject);
    connect(ui->actionOpen_Project, &QAction::triggered, lifecycle, &ProjectLifecycle::openWithDialog);
    connect(ui->actionSave_Project, &QAction::triggered, lifecycle, &ProjectLifecycle::save);
    connect(ui->actionSave_Project_as, &QAction::triggered, lifecycle, &ProjectLifecycle::saveAs);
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
        disconnect(project, nullptr, this, nullptr);
    project = db;
    pages->setDatabase(db);
    lines->setProjectDatabase(db);
    lifecycle->setProjectDatabase(db);
    generation->setProjectDatabase(db);
    comparison->setProjectDatabase(db);
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    if (db) {
        connect(db, &ObjectDataBase::fileProgress, this, &ZvqMainWindow::showFileProgress);
        // Direct, so the window's own work can be told from the user's as it happens.
        connect(db, &ObjectDataBase::updateNotify, this,
                [this](ObjectDataBase::ChangeSet change) { lifecycle->noteDatabaseChange(change); },
                Qt::DirectConnection);
    }
}

bool ZvqMainWindow::setProfileDatabase(ObjectDataBase *db)
{
    profile = db;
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
    activityLabel->setText(text);
    activityBar->setValue(0);
    activityLabel->show();
    activityBar->show();
    statusBar()->repaint();
}

void ZvqMainWindow::showFileProgress(int percent)
{
    if (activityBar->isHidden() || percent == activityBar->value())
        return;
    activityBar->setValue(percent);
    // Painted at once: the file is read or written on this thread, and no event loop runs
    // meanwhile that could start another command.
    activityBar->repaint();
}

void ZvqMainWindow::endFileActivity()
{
    activityLabel->hide();
    activityBar->hide();
    activityLabel->clear();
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

void ZvqMainWindow::retitlePages(uchar line)
{
    pages->retitle(line);
}

void ZvqMainWindow::showLinePages(uchar line)
{
    pages->showPagesForLine(line, false);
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

void ZvqMainWindow::resetSelection(int index)
{
    linesComboBox->setCurrentIndex(index);
}

void ZvqMainWindow::selectFirstLine()
{
    lines->setCurrentLine(0);
    linesComboBox->setCurrentIndex(0);
}

void ZvqMainWindow::refillSoon()
{
    QTimer::singleShot(200, this, &ZvqMainWindow::updateLinesComboBox);
}

void ZvqMainWindow::refillLines()
{
    updateLinesComboBox();
}

int ZvqMainWindow::chooseProtocol(const QString &title)
{
    SelectProtocolDialog dialog;
    dialog.setTitle(title);
    dialog.exec();
    return dialog.getProtocol();
}

void ZvqMainWindow::updateLinesComboBox()
{
    linesComboBox->blockSignals(true);
    linesComboBox->clear();
    for (const LinesController::Entry &entry : lines->entries())
        linesComboBox->addItem(entry.text, entry.data);
    linesComboBox->setCurrentIndex(lines->currentLine());
    linesComboBox->blockSignals(false);
}

void ZvqMainWindow::handleLineChanged(int)
{
    if (BaseMainForm *shown = pages->shownPage()) {
        shown->updateTimerSlot();
        shown->saveData();
    }
    lines->choose(linesComboBox->currentData().toInt());
}

void ZvqMainWindow::handleGotoIndex(uchar line, ushort index)
{
    ObjectDictionaryForm *dictionary = pages->objectDictionary();
    if (ShellEdition::is(ShellEdition::EnergyBus)) {
        if (pages->ombrel())
            ui->tbMain->setCurrentWidget(pages->ombrel());
    } else {
        // The line first: its switch rebuilds the tool box, which would lose the page choice.
        if (line != lines->currentLine()) {
            const int item = linesComboBox->findData(int(line));
            if (item >= 0) {
                linesComboBox->setCurrentIndex(item);
                QCoreApplication::processEvents();
            }
        }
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

void ZvqMainWindow::startProjectNotOpened()
{
    if (unattended)
        generation->noteStartFailure(RunExitCode::OpenFailed, RunExitCode::message(RunExitCode::OpenFailed));
    else
        lifecycle->newProject();
}

LifecycleView::SaveAnswer ZvqMainWindow::askToSave(const QString &text, bool offerDetails)
{
    QMessageBox box;
    box.setWindowTitle(Reporter::boxTitle());
    box.setText(text);
    box.setInformativeText(tr("Do you want to save your changes?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QPushButton *details = offerDetails ? box.addButton(tr("Show Details"), QMessageBox::ActionRole) : nullptr;
    box.setDefaultButton(QMessageBox::Save);
    box.setIcon(QMessageBox::Question);
    const int answer = box.exec();
    if (details && box.clickedButton() == details)
        return ShowDetails;
    if (answer == QMessageBox::Save)
        return Save;
    if (answer == QMessageBox::Discard)
        return Discard;
    return Cancel;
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
    const auto openEntry = [this](QAction *entry, const QString &path) {
        entry->setData(path);
        connect(entry, &QAction::triggered, this, [this, path] { lifecycle->openRecent(path); });
    };
    // A rebuild may come from an entry of the old menu, so that one goes once it is idle.
    if (recentMenu)
        recentMenu->deleteLater();
    recentMenu = new QMenu(tr("&Recent Projects"), this);
    QSettings settings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString());
    for (const QString &path : RecentProjects::listed(settings))
        openEntry(recentMenu->addAction(path), path);
    ui->actionEum->setMenu(recentMenu.data());
    ui->actionEum->setText(tr("&Recent Projects"));

    if (exampleMenu)
        exampleMenu->deleteLater();
    const QString stack = RecentProjects::stackFolder(
        project ? project->getMiscSetting(QStringLiteral("costackpath")) : QString(), projectFolder());
    if (stack.isEmpty()) {
        ui->actionexm->setMenu(static_cast<QMenu *>(nullptr));
        ui->actionexm->setText(tr("Specify path to protocol stack in settings to list example projects"));
        ui->actionexm->setToolTip(tr("If the path to the stack is specified in the settings dialog, the examples "
                                     "projects will be listed here after restart of the tool."));
        ui->actionexm->setEnabled(false);
        return;
    }
    exampleMenu = new QMenu(tr("&Example Projects"), this);
    for (const auto &folder : RecentProjects::examples(stack)) {
        QMenu *submenu = exampleMenu->addMenu(folder.first);
        for (const QString &path : folder.second)
            openEntry(submenu->addAction(path.mid(stack.size() + 1)), path);
    }
    ui->actionexm->setMenu(exampleMenu.data());
    ui->actionexm->setText(tr("&Example Projects"));
    ui->actionexm->setToolTip(QString());
    ui->actionexm->setEnabled(true);
}

void ZvqMainWindow::quit()
{
    // Quit's own close events, and a second Quit while its question is open, ask nothing.
    if (quitConfirmed) {
        QCoreApplication::quit();
        return;
    }
    if (lifecycle->isAskingToQuit())
        return;
    if (BaseMainForm *shown = pages->shownPage()) {
        shown->updateTimerSlot();
        QCoreApplication::processEvents();
        shown->saveData();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    if (!lifecycle->confirmQuit())
        return;
    GuiHelper::saveSetting(QStringLiteral("Geometry"), QStringLiteral("size"), size());
    GuiHelper::saveSetting(QStringLiteral("Geometry"), QStringLiteral("pos"), pos());
    GuiHelper::saveSetting(QStringLiteral("Geometry"), QStringLiteral("maximized"), isMaximized());
    // Qt's quit closes every window; this one's close event must then let it go.
    quitConfirmed = true;
    QCoreApplication::quit();
}

void ZvqMainWindow::closeEvent(QCloseEvent *event)
{
    if (quitConfirmed) {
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
    if (path.isEmpty() || !QFile::exists(path))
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
    linesComboBox->setCurrentIndex(0);
}

void ZvqMainWindow::loadProfileDatabase301()
{
    loadProfileDatabase(QStringLiteral(":/codb/v301.codb"));
}

void ZvqMainWindow::loadProfileDatabase302()
{
    loadProfileDatabase(QStringLiteral(":/codb/v302.codb"));
}

void ZvqMainWindow::loadProfileDatabase(const QString &file)
{
    if (!profile)
        return;
    if (profileImporter) {
        profileImporter->wait();
        delete profileImporter;
    }
    profileImporter = new CODBImporter;
    (void)profile->removeNode(ObjectDataBase::StagingLine);
    if (!profile->addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T()))
        qWarning() << Q_FUNC_INFO << "profile line not created" << profile->getLastError();
    profileImporter->setLine(ObjectDataBase::StagingLine);
    profileImporter->setDataBase(profile);
    profileImporter->setIndexRange(0x1000, 0x1FFF);
    if (!profileImporter->setFile(file))
        qWarning() << Q_FUNC_INFO << "profile not readable" << file;
    connect(profileImporter, &BaseDataImporter::progress, this, &ZvqMainWindow::importPogress);
    connect(profileImporter, qOverload<const QString &>(&BaseDataImporter::importError), this,
            [](const QString &text) { qWarning() << "profile import:" << text; });
    profileImporter->start();
}

void ZvqMainWindow::waitForProfile()
{
    if (profileImporter)
        profileImporter->wait();
}

void ZvqMainWindow::importPogress(uchar percent)
{
    if (percent == 100 && pages->objectDictionary())
        pages->objectDictionary()->profileLoaded = true;
}

void ZvqMainWindow::doThingsAfter1Second()
{
    setCursor(Qt::ArrowCursor);
    if (generation->applyStartOptions() && ShellEdition::is(ShellEdition::J1939))
        ui->action_Hel_p->setVisible(false);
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
    generation->generate();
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
    QMessageBox box(this);
    box.setWindowTitle(Reporter::boxTitle());
    box.setIcon(QMessageBox::Warning);
    box.setText(tr("This project runs a program of its own after the generation. Run it on this computer?"));
    box.setInformativeText(tr("Program: %1\nArguments: %2\n\nOnly run programs of projects you trust.")
                               .arg(program, arguments));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ZvqMainWindow::showWindow()
{
    show();
}

void ZvqMainWindow::showCorrections()
{
    if (ObjectDictionaryForm *dictionary = pages->objectDictionary()) {
        ObjectDataBase::ChangeSet whole;
        whole.type = ObjectDataBase::ProjectReplaced;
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
    return linesComboBox->currentIndex();
}

int ZvqMainWindow::currentPage() const
{
    return ui->tbMain->currentIndex();
}

bool ZvqMainWindow::expertMode() const
{
    return ui->actionEnable_Expert_Mode->isChecked();
}
