/*
 * Shows a text file or a Qt resource read-only, with syntax colouring chosen by its suffix, and
 * reloads it when the file changes on disk. The constructor loads and colours the text, starts
 * watching the path and binds keyboard shortcuts for font size and search. fileModified waits 700
 * ms and then timerElapsed reads the file again. The search line finds text incrementally as it is
 * typed, and n and b repeat the last search forward and backward.
 */
#include "fileviewerdialog.h"

#include "ansichighlighter.h"
#include "dbchighlighter.h"
#include "edshighlighter.h"
#include "plchighlighter.h"
#include "xmlhighlighter.h"
#include "ui_fileviewerdialog.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QShortcut>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {

// Shown as they are: the text of a source or description file is never read as HTML.
void showText(QTextEdit *view, const QString &text)
{
    view->setPlainText(text);
}

} // namespace

FileViewerDialog::FileViewerDialog(QString filePath, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::FileViewerDialog)
    , mFilePath(filePath)
{
    ui->setupUi(this);

    if (mFilePath.startsWith(QLatin1Char(':'))) {
        // A resource path such as ":/docs/readme.txt" gives the title "File Viewer - readme".
        const QString name = mFilePath.split(QLatin1Char('/')).constLast().split(QLatin1Char('.')).constFirst();
        setWindowTitle(QStringLiteral("File Viewer - ") + name);
    } else {
        setWindowTitle(QStringLiteral("File Viewer - ") + mFilePath);
    }

    const QFileInfo info(mFilePath);
    QFile file(mFilePath);
    // The file is read as UTF-8; an unreadable path shows an error text in the view instead.
    if (info.isReadable() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        stream.setEncoding(QStringConverter::Utf8);
        showText(ui->txtViewer, stream.readAll());
        file.close();
    } else {
        showText(ui->txtViewer, tr("Error %1 is not readable.").arg(mFilePath));
    }

    // Coloured here, whole: a highlighter on its own colours at the next pass of the event
    // loop, which the dialog does not run for it. A large generated file takes a while.
    setCursor(Qt::WaitCursor);
    // completeSuffix takes everything after the first dot: "main.c" gives "c", but "app.v2.eds"
    // gives "v2.eds" and gets no colouring.
    const QString suffix = info.completeSuffix();
    QTextDocument *document = ui->txtViewer->document();
    // Each highlighter is created with the document as its parent and lives as long as the
    // document.
    QSyntaxHighlighter *highlighter = nullptr;
    if (suffix == QLatin1String("c") || suffix == QLatin1String("h"))
        highlighter = new AnsiCHighlighter(document);
    else if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf"))
        highlighter = new EdsHighlighter(document);
    else if (suffix == QLatin1String("txt"))
        highlighter = new PlcHighlighter(document);
    else if (suffix == QLatin1String("xml"))
        highlighter = new XMLHighlighter(document);
    else if (suffix == QLatin1String("dbc"))
        highlighter = new DBCHighlighter(document);
    if (highlighter)
        highlighter->rehighlight();
    setCursor(Qt::ArrowCursor);

    mWatcher = new QFileSystemWatcher(this);
    mWatcher->addPath(mFilePath);
    connect(mWatcher.data(), &QFileSystemWatcher::fileChanged, this, &FileViewerDialog::fileModified);

    const struct {
        const char *key;
        const char *comment;
        void (FileViewerDialog::*slot)();
    } shortcuts[] = {
        {"Ctrl++", "Increase font size",
         &FileViewerDialog::on_actionIncreaseFontSize_triggered},
        {"Ctrl+-", "Decrease font size",
         &FileViewerDialog::on_actionDescreaseFontSize_triggered},
        {"/", "Find dialog",
         &FileViewerDialog::on_actionOpenSearchDialog_triggered},
        {"n", "Find next", &FileViewerDialog::findNext},
        {"b", "Find previous",
         &FileViewerDialog::findBackwards},
    };
    for (const auto &entry : shortcuts) {
        // Key texts go through tr with the comment as disambiguation, so a translation can change
        // the keys. The window context lets them fire wherever focus is in the dialog.
        auto *shortcut = new QShortcut(QKeySequence(tr(entry.key, entry.comment)), ui->txtViewer);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, entry.slot);
    }

    // The search bar stays hidden until the find shortcut opens it.
    ui->frSearchAndButton->hide();
}

FileViewerDialog::~FileViewerDialog()
{
    delete ui;
}

void FileViewerDialog::setTextSize(double pointSize)
{
    ui->txtViewer->setFontPointSize(pointSize);
    // Reloading sets the text again after the size change.
    timerElapsed();
}

void FileViewerDialog::fileModified(QString filePath)
{
    Q_UNUSED(filePath)
    // Every notification reloads; a burst of changes is not merged.
    QTimer::singleShot(700, this, &FileViewerDialog::timerElapsed);
}

void FileViewerDialog::timerElapsed()
{
    QFile file(mFilePath);
    QString text;
    // Unlike the constructor, a file that cannot be opened here leaves the view empty, with no
    // error text.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        text = QString::fromUtf8(file.readAll());
        file.close();
    }
    showText(ui->txtViewer, text);
    // A file replaced by a rename (as every safe writer does) drops out of the watcher.
    if (mWatcher && !mWatcher->files().contains(mFilePath) && QFileInfo::exists(mFilePath))
        mWatcher->addPath(mFilePath);
}

void FileViewerDialog::on_actionIncreaseFontSize_triggered()
{
    QFont font = ui->txtViewer->font();
    // The steps differ: the size goes up by 2 points and down by 1.
    font.setPointSizeF(font.pointSizeF() + 2);
    ui->txtViewer->setFont(font);
}

void FileViewerDialog::on_actionDescreaseFontSize_triggered()
{
    QFont font = ui->txtViewer->font();
    font.setPointSizeF(font.pointSizeF() - 1);
    ui->txtViewer->setFont(font);
}

void FileViewerDialog::on_actionOpenSearchDialog_triggered()
{
    ui->frSearchAndButton->show();
    ui->edtSearchLine->setFocus(Qt::OtherFocusReason);
}

void FileViewerDialog::on_edtSearchLine_textChanged(QString arg1)
{
    mSearchText = arg1;
    // The hit so far grows with the typed text: search again from its start, not past it.
    const QTextCursor previous = ui->txtViewer->textCursor();
    // For example, with "ab" selected at position 10, typing "c" searches "abc" from position 10,
    // so the same spot stays selected if it still matches. Without a match, the old selection is
    // restored.
    QTextCursor start = previous;
    start.setPosition(previous.selectionStart());
    ui->txtViewer->setTextCursor(start);
    if (!ui->txtViewer->find(mSearchText))
        ui->txtViewer->setTextCursor(previous);
}

void FileViewerDialog::on_edtSearchLine_returnPressed()
{
    ui->frSearchAndButton->hide();
}

void FileViewerDialog::findNext()
{
    // Searches from the cursor toward one end only; past the last hit nothing happens.
    ui->txtViewer->find(mSearchText);
}

void FileViewerDialog::findBackwards()
{
    ui->txtViewer->find(mSearchText, QTextDocument::FindBackward);
}

void FileViewerDialog::on_pushButton_clicked()
{
    // A resource has no folder on disk.
    if (mFilePath.startsWith(QLatin1Char(':')))
        return;
    // Opens the folder that holds the file in the system's file browser.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(mFilePath).path()));
}
