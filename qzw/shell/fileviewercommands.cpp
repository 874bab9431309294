/*
 * Builds the paths of files written beside the saved project and connects the File Viewer menu to
 * them. connectActions gives each menu action a handler that first asks hasFolder whether the
 * project has a folder. The handler then builds a path with projectFilePath, projectOrLineFile or
 * xddFilePath and shows it in a FileViewerDialog, or hands it to the desktop for HTML. updateMenu
 * relies on the ui pointer that connectActions stores, and shows or hides entries by whether their
 * files exist at that moment. Every path is rebuilt on each trigger from the context's current
 * folder, project name and selected line.
 */
#include "fileviewercommands.h"

#include "commandcontext.h"
#include "fileviewerdialog.h"
#include "helper.h"
#include "reporter.h"
#include "ui_zvqmainwindow.h"

#include "database/objectdatabase.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

// Parented to the window, so it is destroyed with it.
FileViewerCommands::FileViewerCommands(CommandContext *context, Reporter *reporter, QWidget *window)
    : QObject(window)
    , context(context)
    , reporter(reporter)
    , window(window)
{
}

QString FileViewerCommands::projectFilePath(const QString &fileName) const
{
    // A project never saved has no folder, so none of its files exists.
    const QString folder = context->projectFolder();
    // Example: folder "/p" and "x.eds" give "/p/x.eds"; the empty result is never an existing
    // file.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}

bool FileViewerCommands::hasFolder(const QString &what) const
{
    if (!context->projectFolder().isEmpty())
        return true;
    reporter->showInformation(tr("The %1 does not exist yet: the project has not been saved. Generate Files writes "
                                 "it beside the project file once the project is saved.")
                                  .arg(what));
    return false;
}

QString FileViewerCommands::projectOrLineFile(const QString &suffix) const
{
    const QString name = context->projectName();
    const QString shared = projectFilePath(name + suffix);
    if (QFile::exists(shared))
        return shared;
    return projectFilePath(name + QLatin1Char('_') + QString::number(context->selectedLine()) + suffix);
}

QString FileViewerCommands::xddFilePath() const
{
    ObjectDataBase *db = context->projectDatabase();
    const auto vendorName = [this, db](uchar line) {
        // The vendor ID is sub-index 1 of object 0x1018 on the given line, and 0 without a
        // database.
        const quint32 vendor = db ? Helper::toUInt32(db->getSubIndexDefaultValue(line, 0x1018, 1)) : 0;
        // Eight lower-case hex digits with zero padding: vendor 0x1A in project "motor" gives
        // "0000001a_motor.xdd".
        return projectFilePath(QStringLiteral("%1_%2.xdd").arg(vendor, 8, 16, QLatin1Char('0')).arg(context->projectName()));
    };
    const QString lineZero = vendorName(0);
    return QFile::exists(lineZero) ? lineZero : vendorName(uchar(context->selectedLine()));
}

void FileViewerCommands::openFileViewer(const QString &path)
{
    // Each trigger opens a new viewer that frees itself on close; raise and activate bring it in
    // front of the main window.
    auto *viewer = new FileViewerDialog(path, window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void FileViewerCommands::openWithDesktop(Reporter *reporter, const QString &path, const QString &what)
{
    // The desktop would fail silently on a file that is not there.
    if (!QFile::exists(path)) {
        reporter->showInformation(tr("The %1 %2 does not exist.").arg(what, QDir::toNativeSeparators(path)));
        return;
    }
    // openUrl answers false when no program takes the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        reporter->showInformation(tr("The %1 %2 could not be opened.").arg(what, QDir::toNativeSeparators(path)));
}

void FileViewerCommands::connectActions(Ui::ZvqMainWindow *windowUi)
{
    // Kept for updateMenu, so connectActions has to run before the menu is first updated.
    ui = windowUi;
    const auto viewLineFile = [this](QAction *action, const char *suffix, const QString &what) {
        // suffix points to a string literal, which lives for the whole program, so the handler may
        // keep the pointer.
        connect(action, &QAction::triggered, this, [this, suffix, what] {
            if (hasFolder(what))
                openFileViewer(projectOrLineFile(QString::fromLatin1(suffix)));
        });
    };
    viewLineFile(ui->action_EDS_File, ".eds", tr("EDS file"));
    viewLineFile(ui->action_CSV_File, ".csv", tr("CSV file"));
    viewLineFile(ui->action_Text_Documentation, "_doc.txt", tr("text documentation"));
    viewLineFile(ui->action_dbc_file, ".dbc", tr("DBC file"));
    connect(ui->action_XDD_File_2, &QAction::triggered, this, [this] {
        if (hasFolder(tr("XDD file")))
            openFileViewer(xddFilePath());
    });
    connect(ui->action_HTML_Documenation, &QAction::triggered, this, [this] {
        const QString what = tr("HTML documentation");
        if (hasFolder(what))
            openWithDesktop(reporter, projectOrLineFile(QStringLiteral(".html")), what);
    });
    // These files are looked up only under their fixed names, with no per-line fallback.
    const QList<QPair<QAction *, const char *>> generated = {
        {ui->actionCo_objects_c, "gen_objdict.c"},      {ui->actionCos_conf_h, "gen_define.h"},
        {ui->actionGen_indication_h, "gen_indication.h"}, {ui->actionGen_pgn_c, "gen_pgn.c"},
        {ui->actionGen_extern_decl_h, "gen_extern_decl.h"}, {ui->actionGen_srdo_c, "gen_srdo.c"},
        {ui->actionGen_mp_c, "gen_mp.c"},                {ui->actionGen_vobjdict_c, "gen_vobjdict.c"},
        {ui->actiongen_indices_h, "gen_indices.h"},      {ui->actiongen_sdm_c, "gen_sdg.c"},
        {ui->actiongen_rawcan_c, "gen_rawcan.c"},
    };
    for (const auto &[action, file] : generated)
        connect(action, &QAction::triggered, this, [this, file = file] {
            if (hasFolder(QString::fromLatin1(file)))
                openFileViewer(projectFilePath(QString::fromLatin1(file)));
        });
}

void FileViewerCommands::updateMenu()
{
    // Visibility follows the same line-0-then-selected-line choice that opening the XDD uses.
    ui->action_XDD_File_2->setVisible(QFile::exists(xddFilePath()));
    // Actions not listed here, such as gen_define.h or the EDS entry, keep whatever visibility
    // they already had.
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
    // This runs after the loop, so it hides these two even when their files exist.
    if (multiProtocol) {
        ui->actionCo_objects_c->setVisible(false);
        ui->actionGen_pgn_c->setVisible(false);
    }
    // Only the project-wide DBC name is checked here, not the per-line one.
    ui->action_dbc_file->setVisible(QFile::exists(projectFilePath(context->projectName() + QStringLiteral(".dbc"))));
}
