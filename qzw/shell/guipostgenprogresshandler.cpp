/*
 * Passes the post-generation stage's display calls on to the progress dialog given at
 * construction, and that dialog's Cancel on to cancelProcess. Each display call checks the guarded
 * pointer first, so a dialog never given, or one already destroyed, turns it into a no-op. Message
 * boxes go through GuiHelper as warnings with one Ok button, and GuiHelper's result is returned
 * unchanged.
 */
#include "guipostgenprogresshandler.h"

#include "guihelper.h"

#include <QProgressDialog>

GUIPostGenProgressHandler::GUIPostGenProgressHandler(QProgressDialog *progressDialog, QObject *parent)
    : PostGenProgressHandler(parent)
    , progressDialog(progressDialog)
{
    if (progressDialog)
        connect(progressDialog, &QProgressDialog::canceled, this, &PostGenProgressHandler::cancelProcess);
}

void GUIPostGenProgressHandler::show()
{
    if (progressDialog)
        progressDialog->show();
}

void GUIPostGenProgressHandler::setLabelText(QString text)
{
    if (progressDialog)
        progressDialog->setLabelText(text);
}

void GUIPostGenProgressHandler::setCancelButtonText(QString text)
{
    if (progressDialog)
        progressDialog->setCancelButtonText(text);
}

void GUIPostGenProgressHandler::adjustSize()
{
    if (progressDialog)
        progressDialog->adjustSize();
}

void GUIPostGenProgressHandler::hide()
{
    if (progressDialog)
        progressDialog->hide();
}

int GUIPostGenProgressHandler::showMessageBox(QWidget *parent, QString title, QString text, QString informativeText)
{
    return GuiHelper::showMessageBox(parent, title, text, informativeText, QMessageBox::Ok, QMessageBox::Warning);
}
