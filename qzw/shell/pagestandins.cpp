/*
 * Shows a centred note in place of an unbuilt page and records the calls it gets.
 */
#include "pagestandins.h"

#include <QLabel>
#include <QVBoxLayout>

StandInPage::StandInPage(QWidget *parent)
    : BaseMainForm(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(tr("This page is not available in this build yet."), this);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
}

void StandInPage::lineHandle(quint8 newLine)
{
    // Counts the calls and keeps the last line.
    ++lineChanges;
    line = newLine;
}

