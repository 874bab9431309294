#pragma once

#include "glimmet_global.h"

#include <QDialog>
#include <QString>

namespace Ui {
class HelpViewerDialog;
}

// Shows one local HTML help file and jumps to its anchors; the topic "Manual" hands the
// product's German PDF manual to the desktop instead. Hiding keeps the document loaded.
class GLIMMET_EXPORT HelpViewerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpViewerDialog(QWidget *parent = nullptr);
    ~HelpViewerDialog() override;

    // False (and nothing changes) when no file exists at the path.
    bool setFile(const QString &path);
    void setTitle(const QString &title);
    // An anchor of the loaded document: scrolls there and shows the dialog modeless.
    void setTopic(const QString &topic);
    void setManualFile(const QString &path);
    bool showManual();

private Q_SLOTS:
    void on_pushButton_clicked();

private:
    Ui::HelpViewerDialog *ui;
    QString manualFile;
};
