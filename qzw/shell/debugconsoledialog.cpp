/*
 * Keeps an editable log of console statements that lasts across runs. The constructor loads the
 * previous log, appendLog inserts at the cursor, and the destructor writes the whole text back.
 * on_pushButton_clicked runs the statement text on the database given to setDatabase. It then logs
 * the statement with a 1 or 0 success flag, followed by the returned lines.
 */
#include "debugconsoledialog.h"

#include "ui_debugconsoledialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

DebugConsoleDialog::DebugConsoleDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DebugConsoleDialog)
{
    ui->setupUi(this);
    QFile file(logFilePath());
    // A missing or unreadable log leaves the view empty, with no message.
    if (file.open(QIODevice::ReadOnly))
        ui->plainTextEdit->setPlainText(QString::fromUtf8(file.readAll()));
    // New lines go to the end until the user moves the cursor.
    ui->plainTextEdit->moveCursor(QTextCursor::End);
}

DebugConsoleDialog::~DebugConsoleDialog()
{
    const QString path = logFilePath();
    // QSaveFile cannot open a file in a folder that does not exist, so the folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The old log is replaced only when commit succeeds, so a failed write leaves it intact.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QTextStream stream(&file);
        stream << ui->plainTextEdit->toPlainText();
        stream.flush();
        if (!file.commit())
            qWarning() << "debug console log not written:" << path << file.errorString();
    } else {
        qWarning() << "debug console log not written:" << path << file.errorString();
    }
    // The form is deleted only now because the save above reads its text edit.
    delete ui;
}

QString DebugConsoleDialog::logFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/zvqdebug.txt");
}

void DebugConsoleDialog::setDatabase(ObjectDataBase *db)
{
    database = db;
    appendLog(QStringLiteral("new DB set"));
}

void DebugConsoleDialog::appendLog(const QString &text)
{
    // The log is editable: the line goes where the user left the cursor, which then follows it.
    QTextCursor cursor = ui->plainTextEdit->textCursor();
    cursor.insertText(text + QLatin1Char('\n'));
    ui->plainTextEdit->setTextCursor(cursor);
}

void DebugConsoleDialog::on_pushButton_clicked()
{
    const QString statement = ui->plainTextEdit_2->toPlainText();
    QStringList lines;
    bool ok = false;
    // The database is a QPointer, so it is null once the project database is gone. In that case
    // the flag stays 0.
    if (database)
        ok = database->runConsoleStatement(statement, lines);
    else
        lines.append(tr("No project database."));
    // For example, "SELECT 1" is logged as "SELECT 1 1" on success and as "SELECT 1 0" otherwise.
    appendLog(statement + QStringLiteral(" %1").arg(ok ? 1 : 0));
    for (const QString &line : std::as_const(lines))
        appendLog(line);
}

void DebugConsoleDialog::on_pushButton_2_clicked()
{
    appendLog(QStringLiteral("execute scriptCmd5: - remove limit"));
}
