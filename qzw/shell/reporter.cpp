/*
 * Implements the shell's message boxes and questions. report, warn and alert go through
 * GuiHelper::showMessageBox with the window as parent, while askToSave and askToTrust build their
 * own QMessageBox and map its result to an answer. All boxes but warn's are titled with boxTitle,
 * and printError hands its line to GUIOutputHandler.
 */
#include "reporter.h"

#include "guihelper.h"
#include "guioutputhandler.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

QString Reporter::boxTitle()
{
    return QCoreApplication::applicationName() + QStringLiteral("  ") + QCoreApplication::applicationVersion();
}

void Reporter::printError(const QString &text)
{
    GUIOutputHandler::writeErrorLine(text);
}

WindowReporter::WindowReporter(QWidget *window)
    : window(window)
{
}

int WindowReporter::report(const QString &text, const QString &informativeText, QMessageBox::Icon icon)
{
    // A hidden or unattended run has the box on standard error (UnattendedBoxes).
    return GuiHelper::showMessageBox(window, boxTitle(), text, informativeText, QMessageBox::Ok, icon);
}

bool WindowReporter::askYes(const QString &question)
{
    // Unlike the other GuiHelper boxes this one gets no parent window; any result other than No
    // counts as yes.
    return GuiHelper::showMessageBox(nullptr, boxTitle(), question, QString(), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Question)
           != QMessageBox::No;
}

void WindowReporter::warn(const QString &text, const QString &informativeText)
{
    GuiHelper::showMessageBox(window, QCoreApplication::applicationName(), text, informativeText, QMessageBox::Ok,
                              QMessageBox::Warning);
}

void WindowReporter::alert(const QString &text, const QString &informativeText)
{
    GuiHelper::showMessageBox(window, boxTitle(), text, informativeText, QMessageBox::Ok, QMessageBox::Critical);
}

LifecycleView::SaveAnswer WindowReporter::askToSave(const QString &text, bool offerDetails)
{
    QMessageBox box;
    box.setWindowTitle(boxTitle());
    box.setText(text);
    box.setInformativeText(tr("Do you want to save your changes?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // The details button has ActionRole, so exec returns no standard button for it; clickedButton
    // is therefore checked before the result is mapped.
    QPushButton *details = offerDetails ? box.addButton(tr("Show Details"), QMessageBox::ActionRole) : nullptr;
    box.setDefaultButton(QMessageBox::Save);
    box.setIcon(QMessageBox::Question);
    const int answer = box.exec();
    if (details && box.clickedButton() == details)
        return LifecycleView::ShowDetails;
    if (answer == QMessageBox::Save)
        return LifecycleView::Save;
    if (answer == QMessageBox::Discard)
        return LifecycleView::Discard;
    // Closing the box in any other way ends here as Cancel.
    return LifecycleView::Cancel;
}

bool WindowReporter::askToTrust(const QString &program, const QString &arguments)
{
    QMessageBox box(window);
    box.setWindowTitle(boxTitle());
    box.setIcon(QMessageBox::Warning);
    box.setText(tr("This project runs a program of its own after the generation. Run it on this computer?"));
    box.setInformativeText(tr("Program: %1\nArguments: %2\n\nOnly run programs of projects you trust.")
                               .arg(program, arguments));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // No is both the default and the escape button, so Enter or Escape declines; only an explicit
    // Yes lets the program run.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
