#pragma once

#include "database/objectdatabase.h"

#include <QDialog>
#include <QPointer>

namespace Ui {
class DebugConsoleDialog;
}

// Maintenance window that runs SQL statements on the open project and lists their rows. Its
// log is kept in "zvqdebug.txt" in the application data folder across runs.
class DebugConsoleDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DebugConsoleDialog(QWidget *parent = nullptr);
    // Writes the log back to its file.
    ~DebugConsoleDialog() override;

    void setDatabase(ObjectDataBase *db);
    void appendLog(const QString &text);
    static QString logFilePath();

private Q_SLOTS:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui::DebugConsoleDialog *ui;
    QPointer<ObjectDataBase> database;
};
