/*
 * Shows a file operation in the status bar. begin sets the text and resets the bar to 0,
 * showProgress advances it, and end hides both. The widgets belong to the window.
 */
#include "fileactivity.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

FileActivity::FileActivity(QStatusBar *statusBar, QWidget *window)
    : QObject(window)
    , statusBar(statusBar)
{
    label = new QLabel(window);
    label->setObjectName(QStringLiteral("fileActivityLabel"));
    bar = new QProgressBar(window);
    bar->setObjectName(QStringLiteral("fileActivityBar"));
    bar->setAccessibleName(tr("File progress"));
    bar->setRange(0, 100);
    bar->setMaximumWidth(200);
    statusBar->addWidget(label);
    statusBar->addWidget(bar);
    label->hide();
    bar->hide();
}

void FileActivity::begin(const QString &text)
{
    label->setText(text);
    bar->setValue(0);
    label->show();
    bar->show();
    statusBar->repaint();
}

void FileActivity::showProgress(int percent)
{
    // Calls before begin or after end are ignored. An unchanged percent skips the forced repaint.
    if (bar->isHidden() || percent == bar->value())
        return;
    bar->setValue(percent);
    // No event loop runs meanwhile that could start another command.
    bar->repaint();
}

void FileActivity::end()
{
    label->hide();
    bar->hide();
    label->clear();
}
