/*
 * Runs the Help menu's commands for the main window, which owns this object as its QObject parent.
 * The constructor loads the help viewer with a manual chosen by the system language.
 * connectActions wires the window's actions, keeps ui and, when ManualHandler offers a menu, adds
 * it to the menu bar. Each update check creates its own checker, and its versionAvailable answer
 * reaches newVersion. newVersion shows a message box when the user asked (manualUpdateCheck);
 * otherwise it adds an update button to the tool bar, which needs ui, so connectActions must have
 * run first.
 */
#include "helpcommands.h"

#include "aboutdialog.h"
#include "commandcontext.h"
#include "fileviewercommands.h"
#include "fileviewerdialog.h"
#include "helpviewerdialog.h"
#include "manualhandler.h"
#include "newupdatechecker.h"
#include "reporter.h"
#include "shelledition.h"
#include "ui_zvqmainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QMenuBar>
#include <QToolButton>

HelpCommands::HelpCommands(CommandContext *context, Reporter *reporter, QWidget *window)
    : QObject(window)
    , context(context)
    , reporter(reporter)
    , window(window)
{
    helpDialog = new HelpViewerDialog;
    helpDialog->setTitle(QCoreApplication::applicationName());
    // The English help stands in where no German one is installed.
    const QString help =
        QCoreApplication::applicationDirPath() + QStringLiteral("/doc/manual_") + ManualHandler::productCode();
    // The || stops early: on a non-German system the _de file is never tried, and on a German one
    // the English file is loaded only when setFile reports that the German one could not be set.
    if (QLocale::system().language() != QLocale::German || !helpDialog->setFile(help + QStringLiteral("_de.html")))
        helpDialog->setFile(help + QStringLiteral("_en.html"));
}

HelpCommands::~HelpCommands()
{
    // The parentless dialog goes with the window.
    delete helpDialog;
}

void HelpCommands::connectActions(Ui::ZvqMainWindow *windowUi, QMenuBar *menuBar)
{
    ui = windowUi;
    connect(ui->action_Hel_p, &QAction::triggered, this, &HelpCommands::showHelp);
    // In no menu: only an action the window carries answers its shortcut (F1). Hidden, as in
    // the J1939 edition, it answers nothing.
    window->addAction(ui->action_Hel_p);
    connect(ui->action_Manual, &QAction::triggered, this, &HelpCommands::openManuals);
    connect(ui->actionChangelog, &QAction::triggered, this, &HelpCommands::showChangelog);
    connect(ui->action_About, &QAction::triggered, this, &HelpCommands::showAbout);
    connect(ui->actionAbout_Qt, &QAction::triggered, this, [] { QApplication::aboutQt(); });
    connect(ui->actionCheck_for_Updates, &QAction::triggered, this, &HelpCommands::checkForUpdates);

    // Parented to the window, so it lives as long as the window; the QPointer member turns null if
    // it goes first.
    manualHandler = new ManualHandler(window);
    manualHandler->setManualsPath(QCoreApplication::applicationDirPath() + QStringLiteral("/doc"));
    // With a manuals menu in the menu bar, the single Manual action is hidden, so the PDFs are
    // reached only through that menu.
    if (QMenu *manuals = manualHandler->getManualsMenu()) {
        menuBar->addMenu(manuals);
        ui->action_Manual->setVisible(false);
    }
}

QString HelpCommands::helpTopic(int pageIndex, bool energyBusEdition)
{
    static const QStringList topics = {QStringLiteral("EnergyBus"), QStringLiteral("GeneralSettings"),
                                       QStringLiteral("ObjectDictionary"), QStringLiteral("DeviceDescription"),
                                       QStringLiteral("GeneratorOutput")};
    // The EnergyBus edition alone has the EnergyBus page first.
    const int topic = pageIndex + (energyBusEdition ? 0 : 1);
    // Worked: outside the EnergyBus edition, page 0 gives index 1, "GeneralSettings", and page 4
    // gives 5, which is past the list and so "_top"; in the EnergyBus edition, page 0 is
    // "EnergyBus" and -1 is "_top".
    return topic >= 0 && topic < topics.size() ? topics.at(topic) : QStringLiteral("_top");
}

void HelpCommands::showHelp()
{
    // raise brings a dialog that is already open to the front instead of leaving it behind the
    // window.
    helpDialog->setTopic(helpTopic(context->currentPage(), ShellEdition::is(ShellEdition::EnergyBus)));
    helpDialog->show();
    helpDialog->raise();
}

QStringList HelpCommands::manualPaths()
{
    const QString language =
        QLocale::system().language() == QLocale::German ? QStringLiteral("_de") : QStringLiteral("_en");
    const auto manual = [&language](const char *product) {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/doc/manual_") + QLatin1String(product)
               + language + QStringLiteral(".pdf");
    };
    // Worked: a German system in the J1939 edition gives <appdir>/doc/manual_zpj1939_de.pdf; the
    // CAN edition lists the CANopen manual before the J1939 one, and any other edition lists only
    // the CANopen manual.
    switch (ShellEdition::current()) {
    case ShellEdition::J1939:
        return {manual(j1939ManualCode)};
    case ShellEdition::CAN:
        return {manual(canopenManualCode), manual(j1939ManualCode)};
    default:
        return {manual(canopenManualCode)};
    }
}

void HelpCommands::openManuals()
{
    // Each path goes to the desktop on its own, so the CAN edition opens two documents.
    for (const QString &path : manualPaths())
        FileViewerCommands::openWithDesktop(reporter, path, tr("manual"));
}

void HelpCommands::showChangelog()
{
    // A new viewer on each call, parented to the window and deleted on close; the text comes from
    // the Qt resource, not from disk.
    auto *viewer = new FileViewerDialog(QStringLiteral(":/txt/ChangeLog.txt"), window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setTextSize(10);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void HelpCommands::showAbout()
{
    // Modal and on the stack: exec blocks until the box is closed, and the dialog is destroyed on
    // return.
    AboutDialog about(window);
    about.setAboutText(QGuiApplication::applicationDisplayName() + QStringLiteral(" - ")
                       + QCoreApplication::applicationVersion());
    about.exec();
}

void HelpCommands::checkForUpdates()
{
    if (newUpdateChecker::configuredServiceUrl().isEmpty()) {
        reporter->showInformation(tr("No update service is configured."));
        return;
    }
    // Set before the request, so the answer goes to the message box; the button is disabled so the
    // user cannot send a second request while the first is pending.
    manualUpdateCheck = true;
    if (updateButton)
        updateButton->setEnabled(false);
    startUpdateCheck();
}

void HelpCommands::startUpdateCheck()
{
    auto *checker = new newUpdateChecker;
    connect(checker, &newUpdateChecker::versionAvailable, this, &HelpCommands::newVersion);
    // A checker answers once; its worker thread has ended before it goes.
    connect(checker, &newUpdateChecker::versionAvailable, checker, &QObject::deleteLater);
    connect(checker, &newUpdateChecker::networkReplyError, checker, &QObject::deleteLater);
    // If the window is destroyed before an answer comes, the checker is deleted at once rather
    // than left for deleteLater.
    connect(window, &QObject::destroyed, checker, [checker] { delete checker; });
    checker->checkForUpdates(QString::fromLatin1(updateProductCode), QCoreApplication::applicationVersion(), -1, false);
}

void HelpCommands::newVersion(const QString &newVersionString, const QString &productCode, bool newerVersion)
{
    if (manualUpdateCheck) {
        // Only the part before the first '-' is compared as a number: "47120-3" gives 47120 and
        // matches updateProductCode; for any other product, text stays empty.
        const uint product = productCode.section(QLatin1Char('-'), 0, 0).toUInt();
        qDebug() << Q_FUNC_INFO << product << newVersionString;
        QString text;
        if (product == QString::fromLatin1(updateProductCode).toUInt())
            text = newerVersion ? tr("New tool version %1 available.").arg(newVersionString)
                                : tr("No new tool version available.");
        QMessageBox box;
        box.setWindowTitle(Reporter::boxTitle());
        box.setTextFormat(Qt::RichText);
        box.setText(text);
        box.exec();
        // Cleared after the box, so later answers that were not asked for take the tool-bar path.
        manualUpdateCheck = false;
        if (updateButton)
            updateButton->setEnabled(true);
        return;
    }
    // No button appears for an older or empty version, or in the J1939 edition; the lookup by
    // object name makes sure repeated answers add only one button.
    if (!newerVersion || newVersionString.isEmpty() || ShellEdition::is(ShellEdition::J1939)
        || ui->mainToolBar->findChild<QToolButton *>(QStringLiteral("updateButton")))
        return;
    ui->mainToolBar->addSeparator();
    updateButton = new QToolButton(ui->mainToolBar);
    updateButton->setObjectName(QStringLiteral("updateButton"));
    updateButton->setText(QStringLiteral("Update available"));
    updateButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    updateButton->setIcon(QIcon(QStringLiteral(":/icon/icon/update_1.png")));
    // A click starts a user check, and its answer then shows the message box.
    connect(updateButton, &QToolButton::clicked, this, &HelpCommands::checkForUpdates);
    ui->mainToolBar->addWidget(updateButton);
}
