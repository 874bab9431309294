/*
 * A dialog with a text browser for local help pages, which can also open PDF manuals in the
 * system's viewer through QDesktopServices.
 */
#include "helpviewerdialog.h"

#include "manualhandler.h"
#include "ui_helpviewerdialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

HelpViewerDialog::HelpViewerDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::HelpViewerDialog)
{
    ui->setupUi(this);
}

HelpViewerDialog::~HelpViewerDialog()
{
    delete ui;
}

// Returns false and leaves the browser as it is when the file does not exist.
bool HelpViewerDialog::setFile(const QString &path)
{
    if (!QFile::exists(path))
        return false;
    ui->textBrowser->setSource(QUrl(QStringLiteral("file:") + path, QUrl::TolerantMode));
    return true;
}

void HelpViewerDialog::setTitle(const QString &title)
{
    setWindowTitle(title);
}

void HelpViewerDialog::setTopic(const QString &topic)
{
    // The topic "Manual" opens the German manual from the doc folder beside the executable and
    // does not show the dialog; any other topic is treated as an anchor in the loaded page.
    if (topic == QLatin1String("Manual")) {
        const QString manual = QCoreApplication::applicationDirPath() + QStringLiteral("/doc/")
                               + ManualHandler::manualFileName(ManualHandler::productCode(), QStringLiteral("de"));
        QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
        return;
    }
    ui->textBrowser->scrollToAnchor(topic);
    show();
}

void HelpViewerDialog::setManualFile(const QString &path)
{
    manualFile = path;
}

bool HelpViewerDialog::showManual()
{
    // fromLocalFile, not "file:///" + path: an absolute path would give a URL of "//path".
    return QDesktopServices::openUrl(QUrl::fromLocalFile(manualFile));
}

void HelpViewerDialog::on_pushButton_clicked()
{
    // Hides the dialog; the loaded page stays for the next time it is shown.
    hide();
}
