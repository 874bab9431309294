#pragma once

#include "generation/postgenprogresshandler.h"

#include <QPointer>

class QProgressDialog;

// Drives the main window's busy dialog during the post-generation stage; without a dialog
// every display call does nothing, while message boxes are still shown.
class GUIPostGenProgressHandler : public PostGenProgressHandler
{
public:
    GUIPostGenProgressHandler(QProgressDialog *progressDialog, QObject *parent = nullptr);

    void show() override;
    void setLabelText(QString text) override;
    void setCancelButtonText(QString text) override;
    void adjustSize() override;
    void hide() override;
    int showMessageBox(QWidget *parent, QString title, QString text, QString informativeText) override;

private:
    QPointer<QProgressDialog> progressDialog;
};
