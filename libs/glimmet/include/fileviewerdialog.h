#pragma once

#include "glimmet_global.h"

#include <QDialog>
#include <QPointer>

class QFileSystemWatcher;
namespace Ui {
class FileViewerDialog;
}

// Read-only viewer of one text file, coloured by the file's suffix; reloads the file shortly
// after it changes on disk. Ctrl++ / Ctrl+- change the font size, "/" opens a find bar, "n"
// and "b" step through the hits.
class GLIMMET_EXPORT FileViewerDialog : public QDialog
{
    Q_OBJECT

public:
    FileViewerDialog(QString filePath, QWidget *parent);
    ~FileViewerDialog() override;

    // Sets the point size and reads the file again.
    void setTextSize(double pointSize);

public Q_SLOTS:
    void fileModified(QString filePath);
    void timerElapsed();

private Q_SLOTS:
    void on_actionIncreaseFontSize_triggered();
    void on_actionDescreaseFontSize_triggered();
    void on_actionOpenSearchDialog_triggered();
    void on_edtSearchLine_textChanged(QString arg1);
    void on_edtSearchLine_returnPressed();
    void findNext();
    void findBackwards();
    void on_pushButton_clicked();

private:
    Ui::FileViewerDialog *ui;
    QPointer<QFileSystemWatcher> mWatcher;
    QString mFilePath;
    QString mSearchText;
};
