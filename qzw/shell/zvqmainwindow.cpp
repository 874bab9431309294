#include "zvqmainwindow.h"

#include "aboutdialog.h"
#include "debugconsoledialog.h"
#include "devicedescriptionform.h"
#include "exchange/codbimporter.h"
#include "fileimportdialog.h"
#include "fileviewerdialog.h"
#include "generatoroutputform.h"
#include "guihelper.h"
#include "guioutputhandler.h"
#include "guipostgenprogresshandler.h"
#include "helper.h"
#include "helpviewerdialog.h"
#include "cansignalform.h"
#include "j1939settingsform.h"
#include "j1939signalform.h"
#include "lineimportdialog.h"
#include "manualhandler.h"
#include "newupdatechecker.h"
#include "objectdictionaryform.h"
#include "database/projectconverter.h"
#include "projectdiffdialog.h"
#include "projecttranformatorgui.h"
#include "canopenstacksettingsformv4.h"
#include "generalsettingsform3.h"
#include "ombrel.h"
#include "pagestandins.h"
#include "quessaappstyle.h"
#include "recentprojects.h"
#include "searchsettingdialog.h"
#include "settingsdialog.h"
#include "selectprotocoldialog.h"
#include "startoptions.h"
#include "ui_zvqmainwindow.h"

#include "generation/postgenprocessor.h"
#include "generation/runexitcode.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyleFactory>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QToolBox>
#include <QToolButton>
#include <QWheelEvent>

namespace {

const QString j1939EditionName = QStringLiteral("J1939 Zymoplan");
const QString canEditionName = QStringLiteral("CAN Zymoplan");
const QString canopenEditionName = QStringLiteral("CANopen Zymoplan");
const QString energyBusEditionName = QStringLiteral("EnergyBus Ombrel");

// Item data of the line combo box's command items.
enum LineCommand { ChangeLineType = 252, DuplicateLine = 253, DeleteLine = 254, AddLine = 255 };

bool isEnergyBusEdition()
{
    return QCoreApplication::applicationName() == energyBusEditionName;
}

} // namespace

ZvqMainWindow::ZvqMainWindow(QStringList arguments, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::ZvqMainWindow)
    , arguments(arguments)
{
    // The new-project template of the J1939 edition lives in a static library's resources.
    Q_INIT_RESOURCE(templates);
    ui->setupUi(this);

    j1939Edition = QCoreApplication::applicationName() == j1939EditionName;
    canEdition = QCoreApplication::applicationName() == canEditionName;
    quiet = arguments.contains(QStringLiteral("-now")) || arguments.contains(QStringLiteral("-qyk"));
    hidden = arguments.contains(QStringLiteral("-hidden"));
    unattended = arguments.contains(QStringLiteral("-g"));

    appStyle = new QuessaAppStyle(QStyleFactory::create(QStringLiteral("Fusion")), style()->objectName());
    QApplication::setStyle(appStyle);

    createLinesComboBox();
    createPages();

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
    outputHandler->setOutputForm(generatorOutputForm);
    outputHandler->setErrorEcho(unattended);
    progressHandler = new GUIPostGenProgressHandler(busyDialog, this);

    generatorHandler = new GeneratorMainHandler(outputHandler, progressHandler, this);
    connect(generatorHandler, &GeneratorMainHandler::finished, this, &ZvqMainWindow::generatorFinished);
    connect(generatorHandler, &GeneratorMainHandler::doneCorrection, this, &ZvqMainWindow::projectCorrectionDone);

    helpDialog = new HelpViewerDialog;
    helpDialog->setTitle(QCoreApplication::applicationName());
    // The English help stands in where no German one is installed.
    const QString help =
        QCoreApplication::applicationDirPath() + QStringLiteral("/doc/manual_") + ManualHandler::productCode();
    if (QLocale::system().language() != QLocale::German || !helpDialog->setFile(help + QStringLiteral("_de.html")))
        helpDialog->setFile(help + QStringLiteral("_en.html"));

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

    resize(GuiHelper::restoreSetting(QStringLiteral("Geometry"), QStringLiteral("size")).toSize().isValid()
               ? GuiHelper::restoreSetting(QStringLiteral("Geometry"), QStringLiteral("size")).toSize()
               : QSize(400, 400));
    const QVariant position = GuiHelper::restoreSetting(QStringLiteral("Geometry"), QStringLiteral("pos"));
    move(position.isValid() ? position.toPoint() : QPoint(200, 200));
    if (GuiHelper::restoreSetting(QStringLiteral("Geometry"), QStringLiteral("maximized")).toBool() && !hidden)
        showMaximized();
    ui->actionProjecttransformer->setVisible(
        GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("metadata")).toBool());

    updateRecentProjectsMenu();
    updateWindowTitle(QString());

    if (isEnergyBusEdition()) {
        ui->mainToolBar->addSeparator();
        ui->mainToolBar->addAction(ui->actionEnable_Expert_Mode);
        ui->actionEnable_Expert_Mode->setEnabled(true);
        Q_EMIT expertModeChanged(false);
    } else {
        ui->actionEnable_Expert_Mode->setChecked(true);
    }

    setAcceptDrops(true);

    // Sends nothing while no update service is configured.
    startUpdateCheck();

    comparisonDatabase = new ObjectDataBase(this);
    // A comparison opens its own file into this database and reports a failure there.
    if (!comparisonDatabase->createNewDataBase())
        qWarning() << "comparison database:" << comparisonDatabase->getLastError();

    debugConsole = new DebugConsoleDialog(this);
    setContextMenuPolicy(Qt::CustomContextMenu);

    ui->mainToolBar->addSeparator();
    lineTypeButton = new QToolButton;
    lineTypeButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui->mainToolBar->addWidget(lineTypeButton);
    lineTypeButton->setEnabled(false);

    connect(ui->menuFile_Viewer, &QMenu::aboutToShow, this, &ZvqMainWindow::createFileViewerMenu);

    searchDialog = new SearchSettingDialog(this, nullptr);

    ui->tbMain->installEventFilter(this);

    manualHandler = new ManualHandler(this);
    manualHandler->setManualsPath(QCoreApplication::applicationDirPath() + QStringLiteral("/doc"));
    if (QMenu *manuals = manualHandler->getManualsMenu()) {
        menuBar()->addMenu(manuals);
        ui->action_Manual->setVisible(false);
    }
}

ZvqMainWindow::~ZvqMainWindow()
{
    // The profile import writes into a database main deletes after the window.
    if (profileImporter) {
        profileImporter->wait();
        delete profileImporter;
    }
    // The parentless dialogs go with the window.
    delete searchDialog;
    delete helpDialog;
    delete ui;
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

void ZvqMainWindow::setProjectDatabase(ObjectDataBase *db)
{
    if (projectDatabase)
        disconnect(projectDatabase, &ObjectDataBase::fileProgress, this, nullptr);
    projectDatabase = db;
    if (db)
        connect(db, &ObjectDataBase::fileProgress, this, &ZvqMainWindow::showFileProgress);
    if (canEdition || j1939Edition) {
        j1939SignalForm->setDatabase(db);
        j1939SettingsForm->setDatabase(db);
    }
    if (j1939Edition) {
        objectDictionaryForm->setDatabase(db);
    } else {
        objectDictionaryForm->setDatabase(db);
        objectDictionaryForm->setMultiLine(multiLine);
    }
    // Every edition shows them for CANopen lines: without the database they would show the
    // forms' texts and drop the user's edits.
    deviceDescriptionForm->setDatabase(db);
    stackSettingsForm->setDatabase(db);
    if (canSignalForm)
        canSignalForm->setDatabase(db);
    generalSettingsForm->setDatabase(db);
    if (ombrelForm)
        ombrelForm->setDatabase(db);
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    if (db) {
        // Direct, so the window's own work can be told from the user's as it happens.
        connect(db, &ObjectDataBase::updateNotify, this,
                [this](ObjectDataBase::ChangeSet change) { noteDatabaseChange(change); }, Qt::DirectConnection);
        connect(db, &ObjectDataBase::wrongTool, this, &ZvqMainWindow::wrongTool);
    }
}

bool ZvqMainWindow::setProfileDatabase(ObjectDataBase *db)
{
    profileDatabase = db;
    return objectDictionaryForm && objectDictionaryForm->setProfileDatabase(db);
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

void ZvqMainWindow::importPogress(uchar percent)
{
    if (percent == 100 && objectDictionaryForm)
        objectDictionaryForm->profileLoaded = true;
}

void ZvqMainWindow::searchRequestSlot(QString searchString)
{
    if (!searchDialog)
        return;
    searchDialog->setSearchText(searchString);
    searchDialog->show();
    searchDialog->move(x() + width() / 2 - searchDialog->width() / 2, y() + height() / 2 - searchDialog->height() / 2);
    searchDialog->raise();
}

void ZvqMainWindow::wrongTool() {}

// ---- Pages per line --------------------------------------------------------------------------

void ZvqMainWindow::createPages()
{
    const auto prepare = [](QWidget *page, const QString &name) {
        page->setObjectName(name);
        page->hide();
    };
    generalSettingsForm = new GeneralSettingsForm3(0, this);
    prepare(generalSettingsForm, QStringLiteral("Common Settings"));
    stackSettingsForm = new CANopenStackSettingsFormV4(0, this);
    prepare(stackSettingsForm, QStringLiteral("CANopen Stack Settings"));
    j1939SettingsForm = new J1939SettingsForm(this);
    prepare(j1939SettingsForm, QStringLiteral("J1939 Configuration"));
    j1939SignalForm = new J1939SignalForm(this);
    prepare(j1939SignalForm, QStringLiteral("J1939 Signal Definition"));
    objectDictionaryForm = new ObjectDictionaryForm(this);
    objectDictionaryForm->setMultiLine(multiLine);
    prepare(objectDictionaryForm, QStringLiteral("CANopen Object Dictionary"));
    deviceDescriptionForm = new DeviceDescriptionForm(this);
    prepare(deviceDescriptionForm, QStringLiteral("CANopen Device Description"));
    canSignalForm = new CANSignalForm(this);
    prepare(canSignalForm, QStringLiteral("CAN ID Database"));
    generatorOutputForm = new GeneratorOutputForm(this);
    prepare(generatorOutputForm, QStringLiteral("Generator Output"));

    connect(generatorOutputForm, &GeneratorOutputForm::gotoObject, this, &ZvqMainWindow::handleGotoIndex);
    connect(generatorOutputForm, &GeneratorOutputForm::goToSubobj, this, &ZvqMainWindow::handleGoToSubindex);
    connect(generatorOutputForm, &GeneratorOutputForm::searchRequest, this, &ZvqMainWindow::searchRequestSlot);

    connect(this, &ZvqMainWindow::lineChanged, objectDictionaryForm, &ObjectDictionaryForm::lineHandle);
    connect(this, &ZvqMainWindow::lineChanged, deviceDescriptionForm, &DeviceDescriptionForm::lineHandle);
    connect(this, &ZvqMainWindow::lineChanged, generalSettingsForm, &GeneralSettingsForm3::lineHandle);
    connect(this, &ZvqMainWindow::lineChanged, stackSettingsForm, &CANopenStackSettingsFormV4::lineHandle);
    connect(this, &ZvqMainWindow::lineChanged, j1939SettingsForm, &J1939SettingsForm::lineHandle);
    connect(this, &ZvqMainWindow::lineChanged, j1939SignalForm, &J1939SignalForm::lineHandle);
    connect(this, &ZvqMainWindow::lineChanged, canSignalForm, &CANSignalForm::lineHandle);

    if (j1939Edition) {
        ui->actionCo_objects_c->setVisible(false);
        ui->actionGen_indication_h->setVisible(false);
        ui->action_CSV_File->setVisible(false);
        ui->action_EDS_File->setVisible(false);
    } else if (!canEdition) {
        ui->actionGen_pgn_c->setVisible(false);
        ui->actionGen_extern_decl_h->setVisible(false);
    }

    QWidget *placeholder = ui->tbMain->widget(0);
    ui->tbMain->removeItem(0);
    delete placeholder;

    if (isEnergyBusEdition()) {
        ombrelForm = new Ombrel(this);
        ui->tbMain->addItem(ombrelForm, tr("EnergyBus Device Settings"));
        ui->tbMain->setCurrentWidget(ombrelForm);
    }
    ui->tbMain->addItem(generalSettingsForm, tr("Common Settings"));

    connect(ui->tbMain, &QToolBox::currentChanged, this, &ZvqMainWindow::newCurrentTabActivated);

    for (BaseMainForm *page : {static_cast<BaseMainForm *>(deviceDescriptionForm.data()),
                               static_cast<BaseMainForm *>(objectDictionaryForm.data()),
                               static_cast<BaseMainForm *>(generalSettingsForm.data()),
                               static_cast<BaseMainForm *>(stackSettingsForm.data())})
        connect(this, &ZvqMainWindow::expertModeChanged, page, &BaseMainForm::handleExpertMode);
}

void ZvqMainWindow::showPagesForLine(uchar line, bool blockSignals)
{
    ui->tbMain->blockSignals(blockSignals);
    const int shownIndex = ui->tbMain->currentIndex();
    const LineType type = projectDatabase ? projectDatabase->getLineType(line) : LineType::Unknown;

    QList<QWidget *> pages;
    QString typeText;
    switch (type) {
    case LineType::CANopen:
        pages = {stackSettingsForm, deviceDescriptionForm, objectDictionaryForm, generatorOutputForm};
        typeText = tr("CANopen");
        break;
    case LineType::J1939: {
        pages = {j1939SettingsForm, j1939SignalForm};
        bool ok = false;
        const uint serverSupport =
            Helper::toUInt32(projectDatabase->getJ1939Setting(QStringLiteral("cia510serversupport")), &ok);
        if (ok && serverSupport == 1) {
            objectDictionaryForm->setExpertFlag(true);
            pages.append(objectDictionaryForm);
        }
        pages.append(generatorOutputForm);
        typeText = tr("J1939");
        break;
    }
    case LineType::CANopenJ1939:
        pages = {stackSettingsForm, deviceDescriptionForm, objectDictionaryForm, j1939SettingsForm,
                 j1939SignalForm, generatorOutputForm};
        typeText = tr("both");
        break;
    case LineType::RawCAN:
        pages = {canSignalForm, generatorOutputForm};
        typeText = tr("raw CAN");
        break;
    default:
        break;
    }
    if (!pages.isEmpty()) {
        removeLinePages();
        for (QWidget *page : std::as_const(pages)) {
            if (ui->tbMain->indexOf(page) < 0)
                ui->tbMain->addItem(page, page->objectName());
            page->setVisible(true);
            ui->tbMain->setItemEnabled(ui->tbMain->indexOf(page), true);
            page->setEnabled(true);
        }
        lineTypeButton->setText(typeText);
    }
    lastPageIndex = shownIndex;
    ui->tbMain->setCurrentIndex(shownIndex);
    ui->tbMain->blockSignals(false);
}

void ZvqMainWindow::removeLinePages()
{
    for (QWidget *page : {static_cast<QWidget *>(canSignalForm.data()), static_cast<QWidget *>(generatorOutputForm.data()),
                          static_cast<QWidget *>(j1939SignalForm.data()), static_cast<QWidget *>(j1939SettingsForm.data()),
                          static_cast<QWidget *>(stackSettingsForm.data()),
                          static_cast<QWidget *>(objectDictionaryForm.data()),
                          static_cast<QWidget *>(deviceDescriptionForm.data())}) {
        if (!page)
            continue;
        const int index = ui->tbMain->indexOf(page);
        if (index >= 0)
            ui->tbMain->removeItem(index);
        page->hide();
    }
}

void ZvqMainWindow::setPageEnabled(QWidget *page, bool enabled)
{
    if (!page)
        return;
    const int index = ui->tbMain->indexOf(page);
    if (index < 0)
        return;
    ui->tbMain->setItemEnabled(index, enabled);
    page->setEnabled(enabled);
}

void ZvqMainWindow::newCurrentTabActivated(int index)
{
    setFocus(Qt::OtherFocusReason);
    if (auto *left = qobject_cast<BaseMainForm *>(ui->tbMain->widget(lastPageIndex))) {
        left->updateTimerSlot();
        left->saveData();
    }
    for (BaseMainForm *page : findChildren<BaseMainForm *>())
        page->updateTimerSlot();
    lastPageIndex = index;
}

bool ZvqMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->tbMain || event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (wheel->timestamp() == lastWheelTimestamp || wheel->modifiers() != Qt::ShiftModifier)
        return false;
    lastWheelTimestamp = wheel->timestamp();
    // Qt turns Shift+wheel into a horizontal turn on some platforms; either axis steps.
    const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
    const int current = ui->tbMain->currentIndex();
    if (delta > 0 && current > 0)
        ui->tbMain->setCurrentIndex(current - 1);
    else if (delta < 0 && current < ui->tbMain->count() - 1)
        ui->tbMain->setCurrentIndex(current + 1);
    return true;
}

// ---- Lines -------------------------------------------------------------------------------------

void ZvqMainWindow::createLinesComboBox()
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
    linesComboBox->addItem(QStringLiteral("Add new line"), int(AddLine));
    linesComboBox->addItem(QStringLiteral("Delete last line"), int(DeleteLine));
    linesComboBox->setMinimumWidth(linesComboBox->fontMetrics().horizontalAdvance(QStringLiteral("Line 1 - CANopen")) + 50);
    layout->addWidget(linesComboBox);
    auto *container = new QWidget;
    container->setLayout(layout);
    linesComboAction = bar->addWidget(container);
    connect(linesComboBox, &QComboBox::currentIndexChanged, this, &ZvqMainWindow::handleLineChanged);
}

QString ZvqMainWindow::lineTypeText(uchar line)
{
    // The line's own type first, in every edition: the label must say what the line is.
    switch (projectDatabase ? projectDatabase->getLineType(line) : LineType::Unknown) {
    case LineType::CANopen:
        return QStringLiteral("CANopen");
    case LineType::J1939:
        return QStringLiteral("J1939");
    case LineType::RawCAN:
        return QStringLiteral("raw CAN");
    case LineType::CANopenJ1939:
        return QStringLiteral("both");
    default:
        break;
    }
    const QString name = QCoreApplication::applicationName();
    if (j1939Edition)
        return QStringLiteral("J1939");
    if (name == canopenEditionName)
        return QStringLiteral("CANopen");
    if (name == energyBusEditionName)
        return QStringLiteral("EnergyBus");
    return QString();
}

void ZvqMainWindow::updateLinesComboBox()
{
    linesComboBox->blockSignals(true);
    linesComboBox->clear();
    if (projectDatabase) {
        for (quint8 node : projectDatabase->getNodeList())
            if (ProjectLines::isProjectLine(node))
                linesComboBox->addItem(QStringLiteral("Line %1 - %2").arg(node).arg(lineTypeText(node)), int(node));
    }
    linesComboBox->addItem(QStringLiteral("Add empty line"), int(AddLine));
    linesComboBox->addItem(QStringLiteral("Duplicate last line"), int(DuplicateLine));
    linesComboBox->addItem(QStringLiteral("Delete last line"), int(DeleteLine));
    if (canEdition)
        linesComboBox->addItem(QStringLiteral("Change Line Type"), int(ChangeLineType));
    linesComboBox->setCurrentIndex(currentLine);
    linesComboBox->blockSignals(false);
}

uchar ZvqMainWindow::highestLine()
{
    uchar highest = 0;
    if (projectDatabase)
        for (quint8 node : projectDatabase->getNodeList())
            if (ProjectLines::isProjectLine(node) && node > highest)
                highest = node;
    return highest;
}

bool ZvqMainWindow::askYes(const QString &question)
{
    const QString title = QCoreApplication::applicationName() + QStringLiteral("  ") + QCoreApplication::applicationVersion();
    return GuiHelper::showMessageBox(nullptr, title, question, QString(), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Question)
           != QMessageBox::No;
}

void ZvqMainWindow::setLineTitles(uchar line)
{
    const auto retitle = [this](QWidget *page, const QString &title) {
        const int index = page ? ui->tbMain->indexOf(page) : -1;
        if (index >= 0)
            ui->tbMain->setItemText(index, title);
    };
    retitle(objectDictionaryForm, tr("CANopen Object Dictionary - line %1").arg(line));
    retitle(deviceDescriptionForm, tr("CANopen Device Description - line %1").arg(line));
    retitle(j1939SignalForm, tr("J1939 Signal Definition - line %1").arg(line));
}

void ZvqMainWindow::refillLinesSoon()
{
    QTimer::singleShot(200, this, &ZvqMainWindow::updateLinesComboBox);
}

void ZvqMainWindow::handleLineChanged(int)
{
    if (auto *shown = qobject_cast<BaseMainForm *>(ui->tbMain->widget(lastPageIndex))) {
        shown->updateTimerSlot();
        shown->saveData();
    }
    if (!projectDatabase)
        return;
    const uchar lastLine = highestLine();
    const int data = linesComboBox->currentData().toInt();
    switch (data) {
    case AddLine:
        if (!askYes(tr("Do you want to add a new line?"))) {
            linesComboBox->setCurrentIndex(currentLine);
            return;
        }
        addLine(uchar(lastLine + 1));
        return;
    case DuplicateLine:
        if (askYes(tr("Do you want to duplicate the last line?")))
            duplicateLastLine(lastLine, uchar(lastLine + 1));
        return;
    case ChangeLineType:
        if (askYes(tr("Do you want to add change the type of line %1?").arg(currentLine)))
            changeLineType();
        return;
    case DeleteLine:
        if (lastLine == 0) {
            linesComboBox->setCurrentIndex(0);
            return;
        }
        if (askYes(tr("Do you want to delete this line?")))
            deleteLastLine(lastLine);
        return;
    default:
        setLineTitles(uchar(data));
        currentLine = uchar(data);
        showPagesForLine(currentLine, false);
        Q_EMIT lineChanged(currentLine);
        return;
    }
}

void ZvqMainWindow::addLine(uchar newLine)
{
    // The database keeps no line beyond its limit; the combo box could never show one.
    if (!ProjectLines::isProjectLine(newLine) || newLine == 0) {
        GuiHelper::showMessageBox(this, QCoreApplication::applicationName(), tr("No further line can be added."),
                                  tr("A project holds at most %1 lines.").arg(ProjectLines::MaxLines), QMessageBox::Ok,
                                  QMessageBox::Warning);
        linesComboBox->setCurrentIndex(currentLine);
        return;
    }
    int type = 0;
    if (canEdition) {
        SelectProtocolDialog dialog;
        dialog.setTitle(tr("Select CAN protocol for line %1:").arg(newLine));
        dialog.exec();
        type = dialog.getProtocol();
        if (type == 0)
            return;
    } else if (QCoreApplication::applicationName() == canopenEditionName) {
        type = int(LineType::CANopen);
    } else if (j1939Edition) {
        type = int(LineType::J1939);
    }
    // Without its type and node there is no line to show.
    const bool fresh = !projectDatabase->hasNode(newLine);
    if (!projectDatabase->setGeneralSetting(ProjectLines::lineTypeItem(newLine), QString::number(type))
        || (fresh && !projectDatabase->addNode(newLine, ObjectDataBase::NODE_DATA_T()))) {
        reportLineWriteFailure(newLine);
        linesComboBox->setCurrentIndex(currentLine);
        return;
    }
    bool written = true;
    if (fresh) {
        if (ProjectLines::carriesCANopen(LineType(type))) {
            const bool fromLineZero = projectDatabase->hasIndex(0, 0x1001);
            for (quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200}) {
                if (fromLineZero)
                    written = projectDatabase->copyIndex(0, index, newLine, index) && written;
                else if (profileDatabase)
                    written = projectDatabase->copyIndexFrom(profileDatabase, 255, index, newLine, index, true) && written;
            }
            for (quint16 index : projectDatabase->getIndexList(0, 0x2000)) {
                ObjectDataBase::SUBINDEX_DATA_T subIndex;
                if (projectDatabase->getSubIndex(0, index, 0, subIndex) && subIndex.sharedlines)
                    written = projectDatabase->copyIndex(0, index, newLine, index) && written;
            }
        }
    }
    if (!written)
        reportLineWriteFailure(newLine);
    setLineTitles(newLine);
    currentLine = newLine;
    showPagesForLine(newLine, false);
    Q_EMIT lineChanged(newLine);
    refillLinesSoon();
}

void ZvqMainWindow::duplicateLastLine(uchar lastLine, uchar newLine)
{
    if (!ProjectLines::isProjectLine(newLine) || newLine == 0) {
        GuiHelper::showMessageBox(this, QCoreApplication::applicationName(), tr("No further line can be added."),
                                  tr("A project holds at most %1 lines.").arg(ProjectLines::MaxLines), QMessageBox::Ok,
                                  QMessageBox::Warning);
        return;
    }
    if (!projectDatabase->setGeneralSetting(ProjectLines::lineTypeItem(newLine),
                                           projectDatabase->getGeneralSetting(ProjectLines::lineTypeItem(lastLine)))) {
        reportLineWriteFailure(newLine);
        return;
    }
    if (projectDatabase->hasNode(newLine))
        return;
    if (!projectDatabase->addNode(newLine, ObjectDataBase::NODE_DATA_T())
        || !projectDatabase->copyLineFrom(projectDatabase, lastLine, newLine, 0x1000, 0xFFFF))
        reportLineWriteFailure(newLine);
    currentLine = newLine;
    Q_EMIT lineChanged(newLine);
    refillLinesSoon();
}

void ZvqMainWindow::changeLineType()
{
    SelectProtocolDialog dialog;
    dialog.setTitle(tr("Select CAN protocol for line %1:").arg(currentLine));
    dialog.exec();
    const uchar type = dialog.getProtocol();
    if (type == 0)
        return;
    if (!projectDatabase->setGeneralSetting(ProjectLines::lineTypeItem(currentLine), QString::number(type))) {
        reportLineWriteFailure(currentLine);
        return;
    }
    showPagesForLine(currentLine, false);
    Q_EMIT lineChanged(currentLine);
    refillLinesSoon();
}

void ZvqMainWindow::deleteLastLine(uchar lastLine)
{
    if (!projectDatabase->removeNode(lastLine)) {
        reportLineWriteFailure(lastLine);
        refillLinesSoon();
        return;
    }
    const uchar shown = uchar(lastLine - 1);
    setLineTitles(shown);
    Q_EMIT lineChanged(shown);
    currentLine = shown;
    refillLinesSoon();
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
        on_actionNew_Project_triggered();
    if (j1939Edition)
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
    if (!profileDatabase)
        return;
    if (profileImporter) {
        profileImporter->wait();
        delete profileImporter;
    }
    profileImporter = new CODBImporter;
    (void)profileDatabase->removeNode(ObjectDataBase::StagingLine);
    if (!profileDatabase->addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T()))
        qWarning() << Q_FUNC_INFO << "profile line not created" << profileDatabase->getLastError();
    profileImporter->setLine(ObjectDataBase::StagingLine);
    profileImporter->setDataBase(profileDatabase);
    profileImporter->setIndexRange(0x1000, 0x1FFF);
    if (!profileImporter->setFile(file))
        qWarning() << Q_FUNC_INFO << "profile not readable" << file;
    connect(profileImporter, &BaseDataImporter::progress, this, &ZvqMainWindow::importPogress);
    connect(profileImporter, qOverload<const QString &>(&BaseDataImporter::importError), this,
            [](const QString &text) { qWarning() << "profile import:" << text; });
    profileImporter->start();
}

void ZvqMainWindow::doThingsAfter1Second()
{
    const StartOptions options(arguments);
    setCursor(Qt::ArrowCursor);
    // An unattended run stops at the first failure (the project not opened, an option not
    // done) and ends with its code; nothing after it runs on a project that is not as asked.
    const auto stopped = [this] {
        if (!unattended || startFailureCode == RunExitCode::NoError)
            return false;
        QCoreApplication::exit(startFailureCode);
        return true;
    };
    // What an option changed is the user's change: marked, saved only when asked.
    const auto changed = [this](const QString &text) {
        setUnsavedMarker(true);
        appendOutput(text.toHtmlEscaped());
    };
    if (stopped())
        return;

    if (options.has(QStringLiteral("-i"))) {
        const QString path = options.value(QStringLiteral("-i"));
        if (QFile::exists(path))
            qDebug() << "try to import " << path;
        QString error;
        QStringList remarks;
        if (StartOptions::importObjects(projectDatabase, path, &error, &remarks)) {
            changed(tr("%1 was imported into line 0.").arg(path));
            for (const QString &remark : std::as_const(remarks))
                appendOutput(remark.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")));
        } else
            noteStartFailure(RunExitCode::ImportFailed, error);
        if (QFile::exists(path))
            Helper::wait(500);
        if (stopped())
            return;
    }
    if (options.has(QStringLiteral("-j"))) {
        const QString path = options.value(QStringLiteral("-j"));
        QString error;
        if (StartOptions::copyPgns(projectDatabase, path, &error)) {
            changed(tr("The PGNs of %1 were copied.").arg(path));
            Helper::wait(200);
        } else {
            noteStartFailure(RunExitCode::PgnCopyFailed, error);
        }
        if (stopped())
            return;
    }
    if (options.has(QStringLiteral("--importfile"))) {
        const QString path = options.value(QStringLiteral("--importfile"));
        qDebug() << "Import Handler file: " << path;
        QString error;
        if (StartOptions::applyImportScript(projectDatabase, path, &error)) {
            changed(tr("The import file %1 was applied.").arg(path));
        } else {
            qDebug() << "Import Handler file error: " << error;
            noteStartFailure(RunExitCode::ImportScriptFailed, error);
        }
        if (stopped())
            return;
    }
    if (options.has(QStringLiteral("-dbmod"))) {
        const QString path = options.value(QStringLiteral("-dbmod"));
        QString error;
        if (StartOptions::applyModifier(projectDatabase, path, &error)) {
            changed(tr("The modifier file %1 was applied.").arg(path));
        } else {
            qDebug() << Q_FUNC_INFO << error;
            noteStartFailure(RunExitCode::DbModificationFailed, error);
        }
        if (stopped())
            return;
    }
    if (options.has(QStringLiteral("-qyk"))) {
        Helper::wait(500);
        for (QAction *action : {ui->actionNew_Project, ui->actionOpen_Project, ui->actionClose_Project, ui->actionEum})
            action->setEnabled(false);
        if (!options.has(QStringLiteral("-g")))
            ui->actionGenerate_Output->setEnabled(false);
        const auto setting = [this](const char *item) {
            return projectDatabase ? projectDatabase->getGeneralSetting(QLatin1String(item)) : QString();
        };
        setWindowTitle(StartOptions::companionTitle(QCoreApplication::applicationVersion(), setting("co_node_id"),
                                                    setting("co_network_id")));
    }
    if (options.has(QStringLiteral("-s"))) {
        if (!saveProject())
            noteStartFailure(RunExitCode::SaveFailed, tr("Saving the project failed."));
        Helper::wait(300);
        if (stopped())
            return;
    }
    if (options.has(QStringLiteral("-g"))) {
        generateAndExit();
    }
    if (j1939Edition)
        ui->action_Hel_p->setVisible(false);
}

// ---- Recent and example projects -------------------------------------------------------------

void ZvqMainWindow::addRecentProject(QString path)
{
    {
        QSettings settings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString());
        RecentProjects::add(settings, path, QDateTime::currentMSecsSinceEpoch());
    }
    updateRecentProjectsMenu();
}

void ZvqMainWindow::updateRecentProjectsMenu()
{
    // A rebuild may come from an entry of the old menu, so that one goes once it is idle.
    if (recentMenu)
        recentMenu->deleteLater();
    recentMenu = new QMenu(tr("&Recent Projects"), this);
    QSettings settings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString());
    for (const QString &path : RecentProjects::listed(settings)) {
        QAction *entry = recentMenu->addAction(path);
        entry->setData(path);
        connect(entry, &QAction::triggered, this, &ZvqMainWindow::openRecent);
    }
    ui->actionEum->setMenu(recentMenu.data());
    ui->actionEum->setText(tr("&Recent Projects"));

    if (exampleMenu)
        exampleMenu->deleteLater();
    const QString stack = RecentProjects::stackFolder(
        projectDatabase ? projectDatabase->getMiscSetting(QStringLiteral("costackpath")) : QString(), projectFolder);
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
        for (const QString &path : folder.second) {
            QAction *entry = submenu->addAction(path.mid(stack.size() + 1));
            entry->setData(path);
            connect(entry, &QAction::triggered, this, &ZvqMainWindow::openRecent);
        }
    }
    ui->actionexm->setMenu(exampleMenu.data());
    ui->actionexm->setText(tr("&Example Projects"));
    ui->actionexm->setToolTip(QString());
    ui->actionexm->setEnabled(true);
}

void ZvqMainWindow::openRecent()
{
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    // Saving first may rebuild the menus, so the entry's path is read before.
    const QString path = entry->data().toString();
    if (!mayReplaceProject())
        return;
    openProject(path);
}

bool ZvqMainWindow::mayReplaceProject()
{
    if (!projectFolder.isEmpty())
        flushPage();
    return askToSaveModifications() != 3;
}

// ---- Import File ----------------------------------------------------------------------------

void ZvqMainWindow::on_action_Import_File_triggered()
{
    const int current = linesComboBox ? linesComboBox->currentIndex() : 0;
    const quint8 line = quint8(current < 0 ? 0 : current);
    if (!projectDatabase)
        return;
    const int type = projectDatabase->getGeneralSetting(QStringLiteral("line%1type").arg(line)).toInt();
    if (!projectFolder.isEmpty())
        flushPage();
    // The dialogs read into the line the start-up profile read fills; it ends first.
    if (profileImporter)
        profileImporter->wait();
    switch (type) {
    case int(LineType::CANopen):
        openFileImportDialog(line);
        break;
    case int(LineType::J1939):
        openJ1939ImportDialog(line);
        // A J1939 line that serves CANopen objects too takes them from files as well.
        if (Helper::toUInt32(projectDatabase->getJ1939Setting(QStringLiteral("cia510serversupport"))) == 1)
            openFileImportDialog(line);
        break;
    case int(LineType::RawCAN):
        openRawImportDialog(line);
        break;
    case int(LineType::CANopenJ1939): {
        // The object dictionary page imports objects, the J1939 signal page PGNs.
        const int page = ui->tbMain->currentIndex();
        if (page != 5)
            openFileImportDialog(line);
        if (page != 3)
            openJ1939ImportDialog(line);
        break;
    }
    default:
        break;
    }
}

void ZvqMainWindow::openFileImportDialog(quint8 line)
{
    if (!fileImportDialog)
        fileImportDialog = new FileImportDialog(this);
    fileImportDialog->setLine(line);
    fileImportDialog->setDatabase(projectDatabase);
    fileImportDialog->setImportDatabase(profileDatabase);
    fileImportDialog->show();
    fileImportDialog->raise();
    fileImportDialog->activateWindow();
    fileImportDialog->setExpertMode(ui->actionEnable_Expert_Mode->isChecked());
}

// The signal page shows the whole line first, so what the dialog imports appears on it.
void ZvqMainWindow::openJ1939ImportDialog(quint8 line)
{
    if (j1939SignalForm) {
        ObjectDataBase::ChangeSet whole;
        whole.type = ObjectDataBase::ProjectReplaced;
        j1939SignalForm->updateData(whole);
    }
    if (!j1939ImportDialog)
        j1939ImportDialog = new J1939ProjectImportDialog(this);
    j1939ImportDialog->setDatabase(projectDatabase);
    j1939ImportDialog->setImportDatabase(profileDatabase);
    j1939ImportDialog->setLine(line);
    j1939ImportDialog->show();
    j1939ImportDialog->raise();
    j1939ImportDialog->activateWindow();
}

void ZvqMainWindow::openRawImportDialog(quint8 line)
{
    if (canSignalForm) {
        ObjectDataBase::ChangeSet whole;
        whole.type = ObjectDataBase::ProjectReplaced;
        canSignalForm->updateData(whole);
    }
    if (!rawImportDialog)
        rawImportDialog = new RawCANProjectImportDialog(this);
    rawImportDialog->setDatabase(projectDatabase);
    rawImportDialog->setImportDatabase(profileDatabase);
    rawImportDialog->setLine(line);
    rawImportDialog->show();
    rawImportDialog->raise();
    rawImportDialog->activateWindow();
}

// ---- Commands of later parts ----------------------------------------------------------------

void ZvqMainWindow::on_actionEnable_Expert_Mode_toggled(bool arg1)
{
    Q_EMIT expertModeChanged(arg1);
}

// The Edit menu acts on the page shown; a page without edit actions says so.
static void editCurrentPage(QToolBox *pages, int action)
{
    if (auto *page = qobject_cast<BaseMainForm *>(pages->currentWidget()))
        page->handleEditAction(action);
}

void ZvqMainWindow::on_actionCopy_triggered()
{
    editCurrentPage(ui->tbMain, BaseMainForm::Copy);
}

void ZvqMainWindow::on_actionCut_triggered()
{
    editCurrentPage(ui->tbMain, BaseMainForm::Cut);
}

void ZvqMainWindow::on_actionPaste_triggered()
{
    editCurrentPage(ui->tbMain, BaseMainForm::Paste);
}

void ZvqMainWindow::on_actionDelete_triggered()
{
    editCurrentPage(ui->tbMain, BaseMainForm::Delete);
}

void ZvqMainWindow::on_actionDuplicate_triggered()
{
    editCurrentPage(ui->tbMain, BaseMainForm::Duplicate);
}

// ---- Viewer, help and tool commands -----------------------------------------------------------

QString ZvqMainWindow::projectFilePath(const QString &fileName) const
{
    return projectFolder + QLatin1Char('/') + fileName;
}

QString ZvqMainWindow::projectOrLineFile(const QString &suffix) const
{
    const QString shared = projectFilePath(projectName + suffix);
    if (QFile::exists(shared))
        return shared;
    return projectFilePath(projectName + QLatin1Char('_') + QString::number(linesComboBox->currentIndex()) + suffix);
}

QString ZvqMainWindow::xddFilePath() const
{
    const auto vendorName = [this](uchar line) {
        const quint32 vendor = projectDatabase ? Helper::toUInt32(projectDatabase->getSubIndexDefaultValue(line, 0x1018, 1)) : 0;
        return projectFilePath(QStringLiteral("%1_%2.xdd").arg(vendor, 8, 16, QLatin1Char('0')).arg(projectName));
    };
    const QString lineZero = vendorName(0);
    return QFile::exists(lineZero) ? lineZero : vendorName(uchar(linesComboBox->currentIndex()));
}

void ZvqMainWindow::openFileViewer(const QString &path)
{
    auto *viewer = new FileViewerDialog(path, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void ZvqMainWindow::openWithDesktop(const QString &path, const QString &what)
{
    // The desktop would fail silently on a file that is not there.
    if (!QFile::exists(path)) {
        showInformation(tr("The %1 %2 does not exist.").arg(what, QDir::toNativeSeparators(path)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        showInformation(tr("The %1 %2 could not be opened.").arg(what, QDir::toNativeSeparators(path)));
}

void ZvqMainWindow::createFileViewerMenu()
{
    contextMenuCounter = 0;
    ui->action_XDD_File_2->setVisible(QFile::exists(xddFilePath()));
    const QList<QPair<QAction *, QString>> generated = {
        {ui->actionGen_srdo_c, QStringLiteral("gen_srdo.c")},       {ui->actiongen_sdm_c, QStringLiteral("gen_sdg.c")},
        {ui->actiongen_indices_h, QStringLiteral("gen_indices.h")}, {ui->actionCo_objects_c, QStringLiteral("gen_objdict.c")},
        {ui->actionGen_vobjdict_c, QStringLiteral("gen_vobjdict.c")}, {ui->actionGen_pgn_c, QStringLiteral("gen_pgn.c")},
        {ui->actiongen_rawcan_c, QStringLiteral("gen_rawcan.c")},
    };
    for (const auto &[action, file] : generated)
        action->setVisible(QFile::exists(projectFilePath(file)));
    // A multi-protocol project's gen_mp.c takes the place of the single-protocol sources.
    const bool multiProtocol = QFile::exists(projectFilePath(QStringLiteral("gen_mp.c")));
    ui->actionGen_mp_c->setVisible(multiProtocol);
    if (multiProtocol) {
        ui->actionCo_objects_c->setVisible(false);
        ui->actionGen_pgn_c->setVisible(false);
    }
    ui->action_dbc_file->setVisible(QFile::exists(projectFilePath(projectName + QStringLiteral(".dbc"))));
}

void ZvqMainWindow::on_action_EDS_File_triggered()
{
    openFileViewer(projectOrLineFile(QStringLiteral(".eds")));
}

void ZvqMainWindow::on_action_XDD_File_2_triggered()
{
    openFileViewer(xddFilePath());
}

void ZvqMainWindow::on_action_CSV_File_triggered()
{
    openFileViewer(projectOrLineFile(QStringLiteral(".csv")));
}

void ZvqMainWindow::on_action_HTML_Documenation_triggered()
{
    openWithDesktop(projectOrLineFile(QStringLiteral(".html")), tr("HTML documentation"));
}

void ZvqMainWindow::on_action_Text_Documentation_triggered()
{
    openFileViewer(projectOrLineFile(QStringLiteral("_doc.txt")));
}

void ZvqMainWindow::on_action_dbc_file_triggered()
{
    openFileViewer(projectOrLineFile(QStringLiteral(".dbc")));
}

void ZvqMainWindow::on_actionCo_objects_c_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_objdict.c")));
}

void ZvqMainWindow::on_actionCos_conf_h_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_define.h")));
}

void ZvqMainWindow::on_actionGen_indication_h_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_indication.h")));
}

void ZvqMainWindow::on_actionGen_pgn_c_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_pgn.c")));
}

void ZvqMainWindow::on_actionGen_extern_decl_h_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_extern_decl.h")));
}

void ZvqMainWindow::on_actionGen_srdo_c_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_srdo.c")));
}

void ZvqMainWindow::on_actionGen_mp_c_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_mp.c")));
}

void ZvqMainWindow::on_actionGen_vobjdict_c_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_vobjdict.c")));
}

void ZvqMainWindow::on_actiongen_indices_h_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_indices.h")));
}

void ZvqMainWindow::on_actiongen_sdm_c_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_sdg.c")));
}

void ZvqMainWindow::on_actiongen_rawcan_c_triggered()
{
    openFileViewer(projectFilePath(QStringLiteral("gen_rawcan.c")));
}

QString ZvqMainWindow::helpTopic(int pageIndex, bool energyBusEdition)
{
    static const QStringList topics = {QStringLiteral("EnergyBus"), QStringLiteral("GeneralSettings"),
                                       QStringLiteral("ObjectDictionary"), QStringLiteral("DeviceDescription"),
                                       QStringLiteral("GeneratorOutput")};
    // The EnergyBus edition alone has the EnergyBus page first.
    const int topic = pageIndex + (energyBusEdition ? 0 : 1);
    return topic >= 0 && topic < topics.size() ? topics.at(topic) : QStringLiteral("_top");
}

void ZvqMainWindow::on_action_Hel_p_triggered()
{
    helpDialog->setTopic(helpTopic(ui->tbMain->currentIndex(), isEnergyBusEdition()));
    helpDialog->show();
    helpDialog->raise();
}

QStringList ZvqMainWindow::manualPaths() const
{
    const QString language =
        QLocale::system().language() == QLocale::German ? QStringLiteral("_de") : QStringLiteral("_en");
    const auto manual = [&language](const char *product) {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/doc/manual_") + QLatin1String(product)
               + language + QStringLiteral(".pdf");
    };
    if (j1939Edition)
        return {manual(j1939ManualCode)};
    if (canEdition)
        return {manual(canopenManualCode), manual(j1939ManualCode)};
    return {manual(canopenManualCode)};
}

void ZvqMainWindow::on_action_Manual_triggered()
{
    for (const QString &path : manualPaths())
        openWithDesktop(path, tr("manual"));
}

void ZvqMainWindow::on_actionChangelog_triggered()
{
    auto *viewer = new FileViewerDialog(QStringLiteral(":/txt/ChangeLog.txt"), this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setTextSize(10);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void ZvqMainWindow::on_action_About_triggered()
{
    AboutDialog about(this);
    about.setAboutText(QGuiApplication::applicationDisplayName() + QStringLiteral(" - ")
                       + QCoreApplication::applicationVersion());
    about.exec();
}

void ZvqMainWindow::on_actionAbout_Qt_triggered()
{
    QApplication::aboutQt();
}

void ZvqMainWindow::on_actionCheck_for_Updates_triggered()
{
    // Nothing is sent without a configured service; the user is told so instead of silence.
    if (newUpdateChecker::configuredServiceUrl().isEmpty()) {
        showInformation(tr("No update service is configured."));
        return;
    }
    manualUpdateCheck = true;
    if (updateButton)
        updateButton->setEnabled(false);
    startUpdateCheck();
}

void ZvqMainWindow::startUpdateCheck()
{
    auto *checker = new newUpdateChecker;
    connect(checker, &newUpdateChecker::versionAvailable, this, &ZvqMainWindow::newVersion);
    // A checker answers once; its worker thread has ended before it goes.
    connect(checker, &newUpdateChecker::versionAvailable, checker, &QObject::deleteLater);
    connect(checker, &newUpdateChecker::networkReplyError, checker, &QObject::deleteLater);
    connect(this, &QObject::destroyed, checker, [checker] { delete checker; });
    checker->checkForUpdates(QString::fromLatin1(updateProductCode), QCoreApplication::applicationVersion(), -1, false);
}

void ZvqMainWindow::newVersion(QString newVersionString, QString productCode, bool newerVersion)
{
    if (manualUpdateCheck) {
        const uint product = productCode.section(QLatin1Char('-'), 0, 0).toUInt();
        qDebug() << Q_FUNC_INFO << product << newVersionString;
        QString text;
        if (product == QString::fromLatin1(updateProductCode).toUInt())
            text = newerVersion ? tr("New tool version %1 available.").arg(newVersionString)
                                : tr("No new tool version available.");
        QMessageBox box;
        box.setWindowTitle(boxTitle());
        box.setTextFormat(Qt::RichText);
        box.setText(text);
        box.exec();
        manualUpdateCheck = false;
        if (updateButton)
            updateButton->setEnabled(true);
        return;
    }
    if (!newerVersion || newVersionString.isEmpty() || j1939Edition
        || ui->mainToolBar->findChild<QToolButton *>(QStringLiteral("updateButton")))
        return;
    ui->mainToolBar->addSeparator();
    updateButton = new QToolButton(ui->mainToolBar);
    updateButton->setObjectName(QStringLiteral("updateButton"));
    updateButton->setText(QStringLiteral("Update available"));
    updateButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    updateButton->setIcon(QIcon(QStringLiteral(":/icon/icon/update_1.png")));
    connect(updateButton, &QToolButton::clicked, this, &ZvqMainWindow::on_actionCheck_for_Updates_triggered);
    ui->mainToolBar->addWidget(updateButton);
}

void ZvqMainWindow::on_actionProjecttransformer_triggered()
{
    if (!transformerWindow)
        transformerWindow = new ProjectTranformatorGui(this);
    transformerWindow->show();
    transformerWindow->raise();
    transformerWindow->activateWindow();
}

void ZvqMainWindow::on_actionSearch_setting_triggered()
{
    if (searchDialog) {
        searchDialog->show();
        searchDialog->raise();
    }
}

void ZvqMainWindow::on_ZvqMainWindow_customContextMenuRequested(QPoint)
{
    // The debug console has no menu entry: every fourth right-click on the window shows it.
    if (++contextMenuCounter < 4)
        return;
    contextMenuCounter = 0;
    if (!debugConsole)
        return;
    if (debugConsole->isVisible()) {
        debugConsole->hide();
    } else {
        debugConsole->setDatabase(projectDatabase);
        debugConsole->show();
        debugConsole->raise();
    }
}

// ---- Generation ----------------------------------------------------------------------------------

namespace {

// Waits with the event loop running, so timers, queued calls and repaints go on.
void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

void ZvqMainWindow::appendOutput(const QString &text)
{
    if (outputHandler)
        outputHandler->appendLogging(QVariant(text));
}

void ZvqMainWindow::on_actionGenerate_Output_triggered()
{
    // The busy dialog keeps the user out, but a hidden window shows none.
    if (generationRunning)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    newCurrentTabActivated(ui->tbMain->currentIndex());
    QCoreApplication::processEvents();
    runEventsFor(200);

    if (isEnergyBusEdition() && projectDatabase
        && projectDatabase->getEnergyBusSetting(QStringLiteral("modificationWithoutApply")) == QLatin1String("1"))
        report(tr("The EnergyBus configuration has not yet been applied into the object dictionary."), QString(),
               QMessageBox::Warning);

    Q_EMIT sigInstrumentFunctions(true);
    if (!generatorHandler || !projectDatabase) {
        Q_EMIT sigInstrumentFunctions(false);
        QApplication::restoreOverrideCursor();
        return;
    }
    generationRunning = true;

    ui->tbMain->setCurrentWidget(generatorOutputForm);
    // The project's file under the label says what is being generated.
    busyDialog->setLabelText(tr("Generation in progress...") + QLatin1Char('\n')
                             + QDir::toNativeSeparators(projectPath));
    if (!hidden) {
        busyDialog->show();
        const QPoint centre = mapToGlobal(rect().center());
        busyDialog->move(centre.x() - busyDialog->width() / 2, centre.y() - busyDialog->height() / 2);
        busyDialog->raise();
    }

    const bool clearLogging =
        GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("clearlogging")).toBool();
    const bool ignoreCheckErrors =
        GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("disablecheck")).toBool();
    if (clearLogging && generatorOutputForm)
        generatorOutputForm->clearLogging();

    const bool specialVirtualObjects =
        (Helper::toUnsignedDecimal(projectDatabase->getGeneralSetting(QStringLiteral("special_virtual_objects"))) & 0xFF) != 0;
    const uint askSrdo = uint(Helper::toUnsignedDecimal(projectDatabase->getGeneralSetting(QStringLiteral("ask_gen_srdo"))) & 0xFF);
    // An unattended run keeps the driver's last answer.
    if (askSrdo != 0 && !unattended) {
        // The driver keeps the answer for later runs that do not ask.
        const int answer = GuiHelper::showMessageBox(this, boxTitle(), tr("Do you want to generate gen_srdo.c?"),
                                                     QString(), QMessageBox::Yes | QMessageBox::No,
                                                     QMessageBox::Question);
        generatorHandler->generateSrdo = answer != QMessageBox::No;
    }
    askToTrustProjectCommand();

    generatorHandler->setProject(projectDatabase, projectFolder, projectName);
    generatorHandler->setHiddenMode(hidden || unattended);
    generatorHandler->setEdsCheckDisabled(j1939Edition);
    generatorHandler->specialVirtualObjects = specialVirtualObjects;

    // The pages hear nothing of what the run changes; they catch up afterwards.
    projectDatabase->blockSignals(true);
    // The generators' settings of the run, as the console program's open sets them; written
    // here and not on opening, so an opened project stays as its file is.
    if (!projectDatabase->setGeneralSetting(QStringLiteral("new_init_structure"), QStringLiteral("1")))
        qWarning() << Q_FUNC_INFO << projectDatabase->getLastError();
    // Emits finished() before it returns, so the window is restored when this returns.
    generatorHandler->generate(ignoreCheckErrors);
    generationRunning = false;
}

void ZvqMainWindow::askToTrustProjectCommand()
{
    QString program;
    QString arguments;
    if (!PostGenProcessor::projectCommand(projectDatabase, &program, &arguments) || program.isEmpty()
        || PostGenProcessor::isCommandConfirmed(program, arguments))
        return;
    // A hidden window has nobody to answer; the run skips the command and says so.
    if (hidden || unattended)
        return;
    QMessageBox box(this);
    box.setWindowTitle(boxTitle());
    box.setIcon(QMessageBox::Warning);
    box.setText(tr("This project runs a program of its own after the generation. Run it on this computer?"));
    box.setInformativeText(tr("Program: %1\nArguments: %2\n\nOnly run programs of projects you trust.")
                               .arg(program, arguments));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes)
        PostGenProcessor::confirmCommand(program, arguments);
}

void ZvqMainWindow::generatorFinished(GeneratorMainHandler::GeneratorResult result)
{
    lastGenerationResult = int(result);
    Q_EMIT sigInstrumentFunctions(false);
    busyDialog->hide();
    if (projectDatabase)
        projectDatabase->blockSignals(false);
    QApplication::restoreOverrideCursor();

    if (generateOnStart && result != GeneratorMainHandler::GenerationOk)
        appendOutput(QStringLiteral("<b>Error - %1</b>").arg(RunExitCode::message(RunExitCode::fromResult(result))));

    if (result == GeneratorMainHandler::ModelCheckFailed) {
        // An unattended run has its errors on standard error and nobody to show a window to.
        if (!unattended)
            show();
        report(tr("The project contains critical errors. Check Generator Output window."), QString(),
               QMessageBox::Critical);
    }
}

void ZvqMainWindow::noteStartFailure(int exitCode, const QString &message)
{
    qWarning() << Q_FUNC_INFO << exitCode << message;
    // A failure is never reported as success, whatever code the caller gave.
    if (exitCode == RunExitCode::NoError)
        exitCode = RunExitCode::GenerationFailed;
    if (startFailureCode == RunExitCode::NoError)
        startFailureCode = exitCode;
    appendOutput(QStringLiteral("<b>Error - %1</b>").arg(message.toHtmlEscaped()));
}

int ZvqMainWindow::startExitCode() const
{
    if (startFailureCode != RunExitCode::NoError)
        return startFailureCode;
    if (lastGenerationResult < 0)
        return RunExitCode::GenerationFailed;
    return RunExitCode::fromResult(GeneratorMainHandler::GeneratorResult(lastGenerationResult));
}

void ZvqMainWindow::generateAndExit()
{
    generateOnStart = true;
    lastGenerationResult = -1;
    // A project that is not as the options asked is not generated.
    if (startFailureCode != RunExitCode::NoError) {
        QCoreApplication::exit(startFailureCode);
        return;
    }
    on_actionGenerate_Output_triggered();
    runEventsFor(500);
    QCoreApplication::exit(startExitCode());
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

void ZvqMainWindow::handleGotoIndex(uchar line, ushort index)
{
    if (isEnergyBusEdition()) {
        if (ombrelForm)
            ui->tbMain->setCurrentWidget(ombrelForm);
    } else {
        // The line first: its switch rebuilds the tool box, which would lose the page choice.
        if (line != currentLine) {
            const int item = linesComboBox->findData(int(line));
            if (item >= 0) {
                linesComboBox->setCurrentIndex(item);
                QCoreApplication::processEvents();
            }
        }
        if (ui->tbMain->indexOf(objectDictionaryForm) >= 0)
            ui->tbMain->setCurrentWidget(objectDictionaryForm);
    }
    if (objectDictionaryForm)
        objectDictionaryForm->gotoIndex(index);
}

void ZvqMainWindow::handleGoToSubindex(uchar line, ushort index, uchar subindex)
{
    handleGotoIndex(line, index);
    if (objectDictionaryForm)
        objectDictionaryForm->gotoSubIndex(index, subindex);
}

void ZvqMainWindow::on_actionSettings_triggered()
{
    auto *dialog = new SettingsDialog(this, j1939Edition);
    qDebug() << Q_FUNC_INFO << projectDatabase << dialog;
    for (int index = 0; index < SettingsDialog::ProjectValueCount; ++index)
        dialog->setValue(index, projectDatabase ? projectDatabase->getMiscSetting(SettingsDialog::projectKey(index))
                                                : QString());
    if (dialog->exec() == QDialog::Accepted) {
        QStringList failed;
        for (int index = 0; index < SettingsDialog::ProjectValueCount; ++index) {
            // Only what the user changed: an untouched value stays as the project has it.
            if (!dialog->isChanged(index))
                continue;
            const QVariant value = dialog->getValue(index);
            const QString text = value.typeId() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("true")
                                                                                     : QStringLiteral("false"))
                                                                   : value.toString();
            const QString key = SettingsDialog::projectKey(index);
            if (!projectDatabase || !projectDatabase->setMiscSetting(key, text))
                failed.append(key);
        }
        ui->actionProjecttransformer->setVisible(
            GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("metadata")).toBool());
        if (!failed.isEmpty())
            GuiHelper::showMessageBox(this, boxTitle(), tr("The project settings could not be stored."),
                                      failed.join(QStringLiteral(", ")), QMessageBox::Ok, QMessageBox::Critical);
    }
    delete dialog;
}

// ---- Project lifecycle -------------------------------------------------------------------------

QString ZvqMainWindow::boxTitle() const
{
    return QCoreApplication::applicationName() + QStringLiteral("  ") + QCoreApplication::applicationVersion();
}

void ZvqMainWindow::reportLineWriteFailure(uchar line)
{
    report(tr("Line %1 could not be written to the project.").arg(line), projectDatabase->getLastError(),
           QMessageBox::Critical);
}

void ZvqMainWindow::showInformation(const QString &text)
{
    report(text, QString(), QMessageBox::Information);
}

int ZvqMainWindow::report(const QString &text, const QString &informativeText, QMessageBox::Icon icon)
{
    if (!unattended) {
        // A box of a hidden window would wait for a click nobody can give: the window comes
        // up with it, as it does for a failed check.
        if (hidden && !isVisible())
            show();
        return GuiHelper::showMessageBox(this, boxTitle(), text, informativeText, QMessageBox::Ok, icon);
    }
    const QString kind = icon == QMessageBox::Critical  ? tr("Error")
                         : icon == QMessageBox::Warning ? tr("Warning")
                                                        : tr("Note");
    GUIOutputHandler::writeErrorLine(kind + QStringLiteral(": ") + text
                                     + (informativeText.isEmpty() ? QString() : QLatin1Char(' ') + informativeText));
    return QMessageBox::Ok;
}

bool ZvqMainWindow::isProjectFile(const QString &path)
{
    return path.endsWith(QLatin1String("zvqp")) || path.endsWith(QLatin1String("zvqt"));
}

QString ZvqMainWindow::openDialogFilter()
{
    return tr("ZVQ Projects (*.zvqp *.zvqt);;old project files (*.db)") + QStringLiteral(";;ZVQT Projects (*.zvqt)");
}

ZvqMainWindow::QuietChanges::QuietChanges(ZvqMainWindow *window)
    : window(window)
{
    ++window->quietChanges;
}

ZvqMainWindow::QuietChanges::~QuietChanges()
{
    --window->quietChanges;
}

void ZvqMainWindow::catchUpPages()
{
    // Pages hear of the new content queued; they catch up here, inside the open, so what
    // their first load writes back (their defaults) belongs to the open and not to the user.
    // They show the whole new content, so a later flush writes back only what the user then
    // changes.
    ObjectDataBase::ChangeSet whole;
    whole.type = ObjectDataBase::ProjectReplaced;
    for (BaseMainForm *page : findChildren<BaseMainForm *>()) {
        QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
        page->updateTimerSlot();
        page->updateData(whole);
    }
}

void ZvqMainWindow::noteDatabaseChange(const ObjectDataBase::ChangeSet &change)
{
    if (QThread::currentThread() == thread()) {
        if (quietChanges == 0)
            projectModified(change);
        return;
    }
    // A worker's change (an import) reaches the marker through the GUI thread.
    QMetaObject::invokeMethod(this, [this, change] { projectModified(change); }, Qt::QueuedConnection);
}

bool ZvqMainWindow::hasUnsavedChanges() const
{
    return projectPathLabel && projectPathLabel->font().italic();
}

void ZvqMainWindow::setUnsavedMarker(bool unsaved)
{
    QFont font = projectPathLabel->font();
    font.setItalic(unsaved);
    projectPathLabel->setFont(font);
}

void ZvqMainWindow::on_action_Project_Diff_triggered()
{
    // The file to compare with is chosen in the dialog.
    flushPage();
    prepareComparison();
    diffDialog->show();
    diffDialog->raise();
}

void ZvqMainWindow::flushPage()
{
    newCurrentTabActivated(ui->tbMain->currentIndex());
}

void ZvqMainWindow::prepareComparison()
{
    if (!diffDialog)
        diffDialog = new ProjectDiffDialog(this);
    updateComparisonTabs();
    diffDialog->setDatabase(projectDatabase);
    diffDialog->setOtherDatabase(comparisonDatabase);
    diffDialog->setMultiLine(true);
}

void ZvqMainWindow::updateComparisonTabs()
{
    // The edition hides what it never edits, but a project's own lines are always shown:
    // a CANopen line opened in the J1939 edition has its objects compared too.
    const QString name = QCoreApplication::applicationName();
    bool canopen = name != j1939EditionName;
    bool j1939 = name != canopenEditionName;
    bool rawCan = name != j1939EditionName && name != canopenEditionName;
    if (projectDatabase) {
        for (quint8 line : projectDatabase->getLineList()) {
            const LineType type = projectDatabase->getLineType(line);
            canopen = canopen || ProjectLines::carriesCANopen(type);
            j1939 = j1939 || type == LineType::J1939 || type == LineType::CANopenJ1939;
            rawCan = rawCan || type == LineType::RawCAN;
        }
    }
    diffDialog->setTabsShown(canopen, j1939, rawCan);
}

int ZvqMainWindow::askToSaveModifications()
{
    // Changes are never dropped silently: a project without a file, one whose file cannot be
    // compared, and one whose changes lie outside the compared tables (descriptions, EnergyBus
    // devices, UDS services) are asked about without a count.
    if (!hasUnsavedChanges())
        return 2;
    int count = -1;
    if (!projectPath.isEmpty()) {
        prepareComparison();
        if (diffDialog->compareWithProject(projectPath))
            count = diffDialog->getDifferenceCount();
    }
    QMessageBox box;
    box.setWindowTitle(boxTitle());
    box.setText(count > 0 ? tr("The current project contains %1 unsaved modifications.").arg(count)
                          : tr("The project contains unsaved modifications."));
    box.setInformativeText(tr("Do you want to save your changes?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QPushButton *details = count > 0 ? box.addButton(tr("Show Details"), QMessageBox::ActionRole) : nullptr;
    box.setDefaultButton(QMessageBox::Save);
    box.setIcon(QMessageBox::Question);
    const int answer = box.exec();
    if (details && box.clickedButton() == details) {
        diffDialog->show();
        return 3;
    }
    if (answer == QMessageBox::Save)
        return saveProject() ? 1 : 3;
    if (answer == QMessageBox::Discard)
        return 2;
    return 3;
}

void ZvqMainWindow::on_actionNew_Project_triggered()
{
    if (!mayReplaceProject())
        return;
    // The template and what New writes into it are no change of the user's.
    const QuietChanges quiet(this);
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    const QString templatePath = j1939Edition ? QStringLiteral(":/databases/data/mtj1939.data")
                                              : QCoreApplication::applicationDirPath() + QStringLiteral("/data/mt.data");
    const bool opened = projectDatabase->openDataBase(templatePath, true);
    bool written = true;
    if (canEdition) {
        SelectProtocolDialog dialog;
        dialog.setTitle(tr("Select CAN protocol for line 0:"));
        dialog.exec();
        const LineType type = dialog.getProtocol() ? LineType(dialog.getProtocol()) : LineType::CANopen;
        written = projectDatabase->setGeneralSetting(ProjectLines::lineTypeItem(0), QString::number(int(type)));
        if (type == LineType::J1939 || type == LineType::RawCAN)
            for (quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200})
                written = projectDatabase->deleteIndex(0, index) && written;
        showPagesForLine(0, true);
    }
    written = projectDatabase->setMiscSetting(QStringLiteral("CreateToolVersion"), QCoreApplication::applicationVersion())
              && written;
    updateLinesComboBox();
    if (!opened) {
        setCursor(Qt::ArrowCursor);
        report(tr("Cannot create new project file."), projectDatabase->getLastError(), QMessageBox::Critical);
        return;
    }
    projectFolder.clear();
    projectName = QStringLiteral("newproject");
    projectPathLabel->setText(tr("new project"));
    currentLine = 0;
    linesComboBox->setCurrentIndex(0);
    updateWindowTitle(QString());
    LineType type = projectDatabase->getLineType(0);
    if (QCoreApplication::applicationName() == canopenEditionName)
        type = LineType::CANopen;
    else if (j1939Edition)
        type = LineType::J1939;
    applyLineTypeAfterNew(type);
    written = projectDatabase->setGeneralSetting(ProjectLines::lineTypeItem(0), QString::number(int(type))) && written;
    // The tool box lists the new line's pages, not those of the project it replaces.
    showPagesForLine(0, true);
    written = projectDatabase->setGeneralSetting(QStringLiteral("new_init_structure"), QStringLiteral("1")) && written;
    catchUpPages();
    setCursor(Qt::ArrowCursor);
    setUnsavedMarker(false);
    if (!written)
        report(tr("The new project could not be set up completely."), projectDatabase->getLastError(),
               QMessageBox::Critical);
}

void ZvqMainWindow::startProjectNotOpened()
{
    if (unattended)
        noteStartFailure(RunExitCode::OpenFailed, RunExitCode::message(RunExitCode::OpenFailed));
    else
        on_actionNew_Project_triggered();
}

void ZvqMainWindow::on_actionClose_Project_triggered()
{
    on_actionNew_Project_triggered();
}

void ZvqMainWindow::applyLineTypeAfterNew(LineType type)
{
    QList<QWidget *> enabled;
    QList<QWidget *> disabled;
    switch (type) {
    case LineType::CANopen:
        lineTypeButton->setText(tr("CANopen"));
        enabled = {objectDictionaryForm, deviceDescriptionForm};
        disabled = {j1939SignalForm, j1939SettingsForm, canSignalForm};
        break;
    case LineType::J1939:
        lineTypeButton->setText(tr("J1939"));
        enabled = {j1939SignalForm, j1939SettingsForm};
        disabled = {objectDictionaryForm, deviceDescriptionForm, canSignalForm};
        break;
    case LineType::CANopenJ1939:
        lineTypeButton->setText(tr("both"));
        enabled = {objectDictionaryForm, deviceDescriptionForm, j1939SignalForm, j1939SettingsForm};
        disabled = {canSignalForm};
        break;
    case LineType::RawCAN:
        lineTypeButton->setText(tr("raw CAN"));
        enabled = {canSignalForm};
        disabled = {objectDictionaryForm, deviceDescriptionForm, j1939SignalForm, j1939SettingsForm};
        break;
    default:
        return;
    }
    for (QWidget *page : std::as_const(enabled))
        setPageEnabled(page, true);
    for (QWidget *page : std::as_const(disabled))
        setPageEnabled(page, false);
}

void ZvqMainWindow::applyLineTypeAfterOpen(LineType type)
{
    const auto enable = [](QWidget *page, bool on) {
        if (page)
            page->setEnabled(on);
    };
    switch (type) {
    case LineType::CANopen:
        lineTypeButton->setText(tr("CANopen"));
        enable(objectDictionaryForm, true);
        enable(j1939SignalForm, false);
        enable(canSignalForm, false);
        break;
    case LineType::J1939:
        lineTypeButton->setText(tr("J1939"));
        enable(objectDictionaryForm, false);
        enable(canSignalForm, false);
        enable(j1939SignalForm, true);
        break;
    case LineType::RawCAN:
        lineTypeButton->setText(tr("raw CAN"));
        enable(objectDictionaryForm, false);
        enable(j1939SignalForm, false);
        enable(canSignalForm, true);
        break;
    case LineType::CANopenJ1939:
        lineTypeButton->setText(tr("both"));
        enable(objectDictionaryForm, true);
        enable(j1939SignalForm, true);
        break;
    default:
        break;
    }
}

void ZvqMainWindow::on_actionOpen_Project_triggered()
{
    if (!mayReplaceProject())
        return;
    const QString folder =
        GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("projectpath")).toString();
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Project"),
                                                      folder.isEmpty() ? QStringLiteral("~") : folder,
                                                      openDialogFilter());
    if (path.isEmpty())
        return;
    openProject(path);
    if (generatorOutputForm)
        generatorOutputForm->clearLogging();
}

bool ZvqMainWindow::openProject(QString path)
{
    qDebug() << Q_FUNC_INFO << path;
    // Reading the file and correcting it is no change of the user's.
    const QuietChanges quiet(this);
    linesComboBox->setCurrentIndex(0);
    path = QFileInfo(path).absoluteFilePath();
    beginFileActivity(tr("Opening %1").arg(QDir::toNativeSeparators(path)));
    const auto activityDone = qScopeGuard([this] { endFileActivity(); });
    bool opened = false;
    QString reason;
    if (!isProjectFile(path)) {
        reason = tr("Only project files (*.zvqp, *.zvqt) can be opened.");
    } else if (!QFileInfo(path).isFile()) {
        reason = tr("The file does not exist.");
    } else if (path.endsWith(QLatin1String("zvqt"))) {
        opened = projectDatabase->openTextDataBase(path);
    } else if (path.endsWith(QLatin1String("zvqp"))) {
        QCoreApplication::processEvents();
        setCursor(Qt::WaitCursor);
        opened = projectDatabase->openDataBase(path, true);
        setCursor(Qt::ArrowCursor);
        QCoreApplication::processEvents();
        qDebug() << Q_FUNC_INFO << path << opened;
    }
    if (!opened) {
        if (reason.isEmpty())
            reason = projectDatabase->getLastError();
        report(tr("Cannot open project file %1.").arg(path), reason, QMessageBox::Critical);
        return false;
    }
    ProjectConverter converter;
    converter.setDataBase(projectDatabase);
    converter.doGenericCorrection();
    converter.doStackSettingsCorrection();
    projectPath = path;
    if (isEnergyBusEdition()) {
        converter.doEnergyBusCorrection();
        const QString saved = projectDatabase->getMiscSetting(QStringLiteral("SaveToolVersion"));
        if (!saved.isEmpty() && saved < QCoreApplication::applicationVersion()) {
            if (ombrelForm)
                ombrelForm->startBlinking();
            showInformation(tr("This project has been created by an older version of the EnergyBus Ombrel. It is "
                               "<strong>required to re-apply EnergyBus settings</strong> to update the project."));
            if (ombrelForm)
                ombrelForm->stopBlinking();
        }
    } else {
        handleOldVersion();
    }
    if (QCoreApplication::applicationName().contains(QLatin1String("J1939"))) {
        converter.doJ1939Correction();
    } else if (canEdition) {
        converter.doAddressClaimCorrection();
        converter.doJ1939Correction();
    }

    const QFileInfo file(path);
    projectFolder = file.absolutePath();
    projectPathLabel->setText(path);
    updateWindowTitle(file.completeBaseName());
    projectName = file.completeBaseName();
    GuiHelper::saveSetting(QStringLiteral("General"), QStringLiteral("projectpath"), projectFolder);
    GuiHelper::saveSetting(QStringLiteral("General"), QStringLiteral("lastproject"), path);
    addRecentProject(path);
    setUnsavedMarker(false);

    applyLineTypeAfterOpen(projectDatabase->getLineType(0));
    currentLine = 0;
    updateLinesComboBox();
    showPagesForLine(0, true);
    catchUpPages();
    // The open's own change notifications were quiet; the project is as its file.
    setUnsavedMarker(false);
    return true;
}

void ZvqMainWindow::handleOldVersion()
{
    const QString saved = projectDatabase->getMiscSetting(QStringLiteral("SaveToolVersion"));
    const QStringList parts = saved.split(QLatin1Char('.'));
    if (saved.isEmpty() || parts.value(0).toInt() != 3)
        return;
    // A version without a minor part is taken as the oldest, so it gets the full hint.
    const int minor = parts.value(1).toInt();
    const bool canopen = QCoreApplication::applicationName() == canopenEditionName;
    if (minor < 7 && !quiet) {
        showInformation(canopen ? tr("This project has been created by an older version. Please add the file "
                                     "co_common.c and co_memcpy.c to your project or makefile.")
                                : tr("This project has been created by an older version. Please add the file "
                                     "co_common.c, co_memcpy.c and co_mapping.c to your project or makefile."));
        if (!projectDatabase->setMiscSetting(QStringLiteral("PreviousToolVersion"), saved))
            qWarning() << "PreviousToolVersion:" << projectDatabase->getLastError();
    } else if ((minor == 7 || minor == 8) && !quiet) {
        showInformation(canopen ? tr("This project has been created by an older version. Please add the file "
                                     "co_memcpy.c to your project or makefile.")
                                : tr("This project has been created by an older version. Please add the file "
                                     "co_memcpy.c and co_mapping.c to your project or makefile."));
        if (!projectDatabase->setMiscSetting(QStringLiteral("PreviousToolVersion"), saved))
            qWarning() << "PreviousToolVersion:" << projectDatabase->getLastError();
    }
    const QString backup = projectPath + QStringLiteral(".bak_v3");
    if (QFile::exists(backup))
        return;
    if (!QFile::copy(projectPath, backup)) {
        report(tr("The copy %1 of the V3.x project could not be written.").arg(backup), QString(), QMessageBox::Warning);
        return;
    }
    showInformation(tr("The project had been created using V3.x of the tool. A copy has been saved as %1.\n\n").arg(backup)
                    + tr(" In order to use the current project %1 with this version of Zymoplan, make sure to use the "
                         "corresponding stack version.")
                          .arg(QFileInfo(backup).completeBaseName()));
}

bool ZvqMainWindow::saveProject()
{
    if (projectFolder.isEmpty() && unattended) {
        report(tr("Cannot save project file."), tr("The project has no file yet; nobody is there to name one."),
               QMessageBox::Critical);
        return false;
    }
    if (projectFolder.isEmpty())
        return saveProjectAs();
    flushPage();
    if (isEnergyBusEdition() && projectDatabase->getEnergyBusSetting(QStringLiteral("modificationWithoutApply")) == QLatin1String("1"))
        report(tr("The EnergyBus configuration has not yet been applied into the object dictionary."), QString(),
               QMessageBox::Warning);
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    beginFileActivity(tr("Saving %1").arg(QDir::toNativeSeparators(projectDatabase->getProjectPath())));
    const bool saved = projectDatabase->saveDatabase(QString());
    endFileActivity();
    setCursor(Qt::ArrowCursor);
    if (!saved) {
        report(tr("Cannot save project file."), projectDatabase->getLastError(), QMessageBox::Critical);
        return false;
    }
    setUnsavedMarker(false);
    return true;
}

bool ZvqMainWindow::saveProjectAs()
{
    flushPage();
    const QString folder =
        GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("projectpath")).toString();
    const QString warning = tr("The EnergyBus configuration has not yet been applied into the object dictionary.");
    const bool unapplied = isEnergyBusEdition()
                           && projectDatabase->getEnergyBusSetting(QStringLiteral("modificationWithoutApply")) == QLatin1String("1");
    if (unapplied)
        GuiHelper::showMessageBox(this, QCoreApplication::applicationName(), warning, QString(), QMessageBox::Ok,
                                  QMessageBox::Warning);
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save Project"), (folder.isEmpty() ? QStringLiteral("~") : folder) + QLatin1Char('/') + projectName,
        tr("ZVQ Projects (*.zvqp)") + QStringLiteral(";;ZVQT Projects (*.zvqt)"));
    if (path.isEmpty())
        return false;
    if (unapplied)
        GuiHelper::showMessageBox(this, QCoreApplication::applicationName(), warning, QString(), QMessageBox::Ok,
                                  QMessageBox::Warning);
    setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    beginFileActivity(tr("Saving %1").arg(QDir::toNativeSeparators(path)));
    const bool saved = projectDatabase->saveDatabase(path);
    endFileActivity();
    setCursor(Qt::ArrowCursor);
    if (!saved) {
        GuiHelper::showMessageBox(this, boxTitle(), tr("Cannot save project file."), projectDatabase->getLastError(),
                                  QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    const QFileInfo file(path);
    projectFolder = file.absolutePath();
    projectName = file.completeBaseName();
    projectPath = file.absoluteFilePath();
    GuiHelper::saveSetting(QStringLiteral("General"), QStringLiteral("projectpath"), projectFolder);
    GuiHelper::saveSetting(QStringLiteral("General"), QStringLiteral("lastproject"), projectPath);
    projectPathLabel->setText(projectPath);
    updateWindowTitle(projectName);
    setUnsavedMarker(false);
    addRecentProject(projectPath);
    return true;
}

void ZvqMainWindow::on_actionSave_Project_triggered()
{
    saveProject();
}

void ZvqMainWindow::on_actionSave_Project_as_triggered()
{
    saveProjectAs();
}

void ZvqMainWindow::on_actionQuit_triggered()
{
    // Quit's own close events, and a second Quit while its question is open, ask nothing.
    if (quitConfirmed) {
        QCoreApplication::quit();
        return;
    }
    if (quitAsking)
        return;
    if (auto *shown = qobject_cast<BaseMainForm *>(ui->tbMain->widget(lastPageIndex))) {
        shown->updateTimerSlot();
        QCoreApplication::processEvents();
        shown->saveData();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    if (hasUnsavedChanges() && !unattended) {
        quitAsking = true;
        int count = 0;
        if (!projectPath.isEmpty()) {
            prepareComparison();
            if (diffDialog->compareWithProject(projectPath))
                count = diffDialog->getDifferenceCount();
        }
        QMessageBox box;
        box.setWindowTitle(boxTitle());
        box.setText(tr("The project contains unsaved modifications."));
        box.setInformativeText(tr("Do you want to save your changes?"));
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QPushButton *details = count != 0 ? box.addButton(tr("Show Details"), QMessageBox::ActionRole) : nullptr;
        box.setDefaultButton(QMessageBox::Save);
        box.setIcon(QMessageBox::Question);
        const int answer = box.exec();
        quitAsking = false;
        if (details && box.clickedButton() == details) {
            diffDialog->show();
            return;
        }
        if (answer == QMessageBox::Cancel)
            return;
        // A save that fails or is cancelled keeps the program open, so nothing is lost.
        if (answer == QMessageBox::Save && !saveProject())
            return;
    }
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
    on_actionQuit_triggered();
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
    // Refused before the open project is asked about or replaced.
    if (!isProjectFile(path)) {
        report(tr("Cannot open project file %1.").arg(path), tr("Only project files (*.zvqp, *.zvqt) can be opened."),
               QMessageBox::Critical);
        return;
    }
    // What the page on screen still holds counts as unsaved too.
    if (!mayReplaceProject())
        return;
    openProject(path);
}

void ZvqMainWindow::projectModified(ObjectDataBase::ChangeSet)
{
    // A change of any line is unsaved work, whichever line is on screen.
    setUnsavedMarker(true);
}

void ZvqMainWindow::projectCorrectionDone()
{
    qDebug() << Q_FUNC_INFO << generateOnStart << arguments;
    // The check's corrections are changes like the user's: marked, and saved only when asked.
    setUnsavedMarker(true);
    if (!generateOnStart && objectDictionaryForm) {
        ObjectDataBase::ChangeSet whole;
        whole.type = ObjectDataBase::ProjectReplaced;
        objectDictionaryForm->updateData(whole);
    }
    // A "-g" run that cannot save the corrected project does not end as a success.
    if (arguments.contains(QStringLiteral("-s")) && !saveProject() && generateOnStart)
        noteStartFailure(RunExitCode::SaveFailed, RunExitCode::message(RunExitCode::SaveFailed));
}
