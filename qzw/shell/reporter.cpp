#include "reporter.h"

#include "guihelper.h"
#include "guioutputhandler.h"

#include <QCoreApplication>
#include <QWidget>

QString Reporter::boxTitle()
{
    return QCoreApplication::applicationName() + QStringLiteral("  ") + QCoreApplication::applicationVersion();
}

WindowReporter::WindowReporter(QWidget *window, bool hidden, bool unattended)
    : window(window)
    , hidden(hidden)
    , unattended(unattended)
{
}

int WindowReporter::report(const QString &text, const QString &informativeText, QMessageBox::Icon icon)
{
    if (!unattended) {
        if (hidden && !window->isVisible())
            window->show();
        return GuiHelper::showMessageBox(window, boxTitle(), text, informativeText, QMessageBox::Ok, icon);
    }
    const QString kind = icon == QMessageBox::Critical  ? tr("Error")
                         : icon == QMessageBox::Warning ? tr("Warning")
                                                        : tr("Note");
    GUIOutputHandler::writeErrorLine(kind + QStringLiteral(": ") + text
                                     + (informativeText.isEmpty() ? QString() : QLatin1Char(' ') + informativeText));
    return QMessageBox::Ok;
}

bool WindowReporter::askYes(const QString &question)
{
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
