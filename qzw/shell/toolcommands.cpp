#include "toolcommands.h"

#include "basemainform.h"
#include "cansignalform.h"
#include "commandcontext.h"
#include "debugconsoledialog.h"
#include "fileimportdialog.h"
#include "guihelper.h"
#include "helper.h"
#include "j1939signalform.h"
#include "lineimportdialog.h"
#include "linepages.h"
#include "projecttranformatorgui.h"
#include "reporter.h"
#include "searchsettingdialog.h"
#include "settingsdialog.h"
#include "shelledition.h"
#include "ui_zvqmainwindow.h"

#include "database/objectdatabase.h"
#include "database/perlinelist.h"

#include <QDebug>

ToolCommands::ToolCommands(CommandContext *context, Reporter *reporter, LinePages *pages, Ui::ZvqMainWindow *ui,
                           QWidget *window)
    : QObject(window)
    , context(context)
    , reporter(reporter)
    , pages(pages)
    , ui(ui)
    , window(window)
{
    debugConsole = new DebugConsoleDialog(window);
    searchDialog = new SearchSettingDialog(window, nullptr);
}

ToolCommands::~ToolCommands()
{
    // The parentless dialog goes with the window.
    delete searchDialog;
}

void ToolCommands::connectActions()
{
    connect(ui->actionCopy, &QAction::triggered, this, [this] { editShownPage(BaseMainForm::Copy); });
    // Copy leaves the project as it is; the other edit actions change it.
    const auto changing = [this](QAction *action, int edit) {
        connect(action, &QAction::triggered, this, [this, action, edit] {
            if (context->mayChangeProject(action->iconText()))
                editShownPage(edit);
        });
    };
    changing(ui->actionCut, BaseMainForm::Cut);
    changing(ui->actionPaste, BaseMainForm::Paste);
    changing(ui->actionDelete, BaseMainForm::Delete);
    changing(ui->actionDuplicate, BaseMainForm::Duplicate);
    connect(ui->action_Import_File, &QAction::triggered, this, &ToolCommands::importFile);
    connect(ui->actionProjecttransformer, &QAction::triggered, this, &ToolCommands::openTransformer);
    connect(ui->actionSearch_setting, &QAction::triggered, this, &ToolCommands::showSearch);
}

void ToolCommands::setProjectDatabase(ObjectDataBase *db)
{
    if (project)
        disconnect(project, nullptr, this, nullptr);
    project = db;
    if (db)
        connect(db, &ObjectDataBase::updateNotify, this, &ToolCommands::projectChanged);
}

namespace {

// Left open, an import dialog would import into another project's line, or into no line.
template<class Dialog>
void closeUnbound(Dialog *dialog, const ObjectDataBase::ChangeSet &change)
{
    if (dialog && (change.type == ObjectDataBase::ProjectReplaced || dialog->line() == change.line))
        dialog->close();
}

} // namespace

void ToolCommands::projectChanged(const ObjectDataBase::ChangeSet &change)
{
    if (change.type != ObjectDataBase::ProjectReplaced && change.type != ObjectDataBase::NodeRemoved)
        return;
    closeUnbound(fileImportDialog.data(), change);
    closeUnbound(j1939ImportDialog.data(), change);
    closeUnbound(rawImportDialog.data(), change);
}

// The Edit menu acts on the page shown; a page without edit actions says so, and so does the
// window when the page shown is no editor page (the generator output) or there is none.
void ToolCommands::editShownPage(int action)
{
    if (auto *page = qobject_cast<BaseMainForm *>(ui->tbMain->currentWidget())) {
        page->handleEditAction(action);
        return;
    }
    reporter->report(tr("This action is not supported in this form."), QString(), QMessageBox::Warning);
}

void ToolCommands::openTransformer()
{
    if (!transformerWindow)
        transformerWindow = new ProjectTranformatorGui(window);
    transformerWindow->show();
    transformerWindow->raise();
    transformerWindow->activateWindow();
}

void ToolCommands::showSearch()
{
    if (searchDialog) {
        searchDialog->show();
        searchDialog->raise();
    }
}

void ToolCommands::searchFor(const QString &text)
{
    if (!searchDialog)
        return;
    searchDialog->setSearchText(text);
    searchDialog->show();
    searchDialog->move(window->x() + window->width() / 2 - searchDialog->width() / 2,
                       window->y() + window->height() / 2 - searchDialog->height() / 2);
    searchDialog->raise();
}

void ToolCommands::countRightClick()
{
    if (++rightClicks < 4)
        return;
    rightClicks = 0;
    if (!debugConsole)
        return;
    if (debugConsole->isVisible()) {
        debugConsole->hide();
    } else {
        debugConsole->setDatabase(context->projectDatabase());
        debugConsole->show();
        debugConsole->raise();
    }
}

void ToolCommands::openSettings()
{
    if (!context->mayChangeProject(ui->actionSettings->iconText()))
        return;
    ObjectDataBase *project = context->projectDatabase();
    auto *dialog = new SettingsDialog(window, ShellEdition::is(ShellEdition::J1939));
    qDebug() << Q_FUNC_INFO << project << dialog;
    for (int index = 0; index < SettingsDialog::ProjectValueCount; ++index)
        dialog->setValue(index, project ? project->getMiscSetting(SettingsDialog::projectKey(index)) : QString());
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
            if (!project || !project->setMiscSetting(key, text))
                failed.append(key);
        }
        ui->actionProjecttransformer->setVisible(
            GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("metadata")).toBool());
        if (!failed.isEmpty())
            reporter->alert(tr("The project settings could not be stored."), failed.join(QStringLiteral(", ")));
    }
    delete dialog;
}

// ---- Import File: the dialogs that fit the protocol of the line on screen ---------------------

void ToolCommands::importFile()
{
    if (!context->mayChangeProject(ui->action_Import_File->iconText()))
        return;
    const int current = context->selectedLine();
    const quint8 line = quint8(current < 0 ? 0 : current);
    ObjectDataBase *project = context->projectDatabase();
    if (!project) {
        reporter->report(tr("No project is open to import into."), QString(), QMessageBox::Information);
        return;
    }
    const int type = int(project->getLineType(line));
    if (!context->projectFolder().isEmpty())
        context->flushPage();
    context->waitForProfile();
    switch (type) {
    case int(LineType::CANopen):
        openFileImportDialog(line);
        break;
    case int(LineType::J1939):
        openJ1939ImportDialog(line);
        // A J1939 line that serves CANopen objects too takes them from files as well.
        if (Helper::toUInt32(project->getJ1939Setting(QStringLiteral("cia510serversupport"))) == 1)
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
        // A line added empty has no protocol yet: what a file holds would land nowhere the
        // generators read.
        reporter->report(tr("Line %1 has no protocol, so there is nothing to import a file into.").arg(line),
                         tr("Files are imported into CANopen, J1939 and raw CAN lines. \"Duplicate last line\" adds a "
                            "line with the protocol of the last one."),
                         QMessageBox::Information);
        break;
    }
}

void ToolCommands::openFileImportDialog(quint8 line)
{
    if (!fileImportDialog)
        fileImportDialog = new FileImportDialog(window);
    fileImportDialog->setLine(line);
    fileImportDialog->setDatabase(context->projectDatabase());
    fileImportDialog->setImportDatabase(context->profileDatabase());
    fileImportDialog->show();
    fileImportDialog->raise();
    fileImportDialog->activateWindow();
    fileImportDialog->setExpertMode(context->expertMode());
}

namespace {

// The signal page shows the whole line first, so what the dialog imports appears on it. The
// dialog is made once and stages what it reads in the profile database.
template <class Page, class Dialog>
void showLineImport(Page *signalPage, QPointer<Dialog> &dialog, QWidget *window, CommandContext *context, quint8 line)
{
    if (signalPage)
        signalPage->updateData(BaseMainForm::lineChange(ObjectDataBase::ProjectReplaced, 0));
    if (!dialog)
        dialog = new Dialog(window);
    dialog->setDatabase(context->projectDatabase());
    dialog->setImportDatabase(context->profileDatabase());
    dialog->setLine(line);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

void ToolCommands::openJ1939ImportDialog(quint8 line)
{
    showLineImport(pages->j1939Signals(), j1939ImportDialog, window, context, line);
}

void ToolCommands::openRawImportDialog(quint8 line)
{
    showLineImport(pages->canSignals(), rawImportDialog, window, context, line);
}
