#pragma once

#include "projectlifecycle.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

class QWidget;

// How the parts of the shell tell the user something or ask a yes/no question. The window's
// reporter shows message boxes, or in an unattended run writes to standard error; tests
// record what was said.
class Reporter
{
public:
    virtual ~Reporter() = default;

    // A box titled with the program and its version, or in a run nobody answers a line on
    // standard error.
    virtual int report(const QString &text, const QString &informativeText, QMessageBox::Icon icon) = 0;
    void showInformation(const QString &text) { report(text, QString(), QMessageBox::Information); }
    // Yes/No question; only an explicit No counts as No.
    virtual bool askYes(const QString &question) = 0;
    // A warning titled with the program's name, a critical error titled like report's.
    virtual void warn(const QString &text, const QString &informativeText) = 0;
    virtual void alert(const QString &text, const QString &informativeText) = 0;
    // One line on standard error, for a run whose window nobody sees.
    virtual void printError(const QString &text);

    // "<program>  <version>", the title of the boxes.
    static QString boxTitle();
};

// The main window's reporter. Its boxes go through GuiHelper, so a run nobody answers (a
// hidden window, "-g") has them on standard error instead.
class WindowReporter : public Reporter
{
    Q_DECLARE_TR_FUNCTIONS(WindowReporter)

public:
    explicit WindowReporter(QWidget *window);

    int report(const QString &text, const QString &informativeText, QMessageBox::Icon icon) override;
    bool askYes(const QString &question) override;
    void warn(const QString &text, const QString &informativeText) override;
    void alert(const QString &text, const QString &informativeText) override;

    // Save, Discard or Cancel of the unsaved changes; a "Show Details" button when offered.
    LifecycleView::SaveAnswer askToSave(const QString &text, bool offerDetails);
    // True when the user lets a project's own program run on this computer.
    bool askToTrust(const QString &program, const QString &arguments);

private:
    QWidget *window;
};
