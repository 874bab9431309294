/*
 * Puts the line combo box into the tool bar and serves as the LinesController's LinesView. The
 * combo's choices go through itemChosen, which can be refused by the command context, flushes the
 * shown page and passes the item data on to the controller. The controller then calls back to
 * retitle and show pages, reset the selection, ask for a protocol, or schedule refill, which
 * rebuilds the items from entries().
 */
#include "lineselection.h"

#include "basemainform.h"
#include "commandcontext.h"
#include "linepages.h"
#include "selectprotocoldialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolBar>

LineSelection::LineSelection(QToolBar *bar, LinePages *pages, Reporter *reporter, QObject *parent)
    : QObject(parent)
    , pages(pages)
    , lines(new LinesController(this, reporter, this))
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(5, 0, 5, 0);
    combo = new QComboBox;
    // Found by name, by tests and screen readers alike, among the pages' own combo boxes.
    combo->setObjectName(QStringLiteral("linesComboBox"));
    combo->setAccessibleName(tr("Line"));
    // These three items only hold the place until the first refill; their width is set from a
    // sample label plus 50 pixels.
    combo->addItem(QStringLiteral("Line 0"), 0);
    combo->addItem(QStringLiteral("Add new line"), int(LinesController::AddLine));
    combo->addItem(QStringLiteral("Delete last line"), int(LinesController::DeleteLine));
    combo->setMinimumWidth(combo->fontMetrics().horizontalAdvance(QStringLiteral("Line 1 - CANopen")) + 50);
    layout->addWidget(combo);
    auto *container = new QWidget;
    container->setLayout(layout);
    bar->addWidget(container);
    connect(combo, &QComboBox::currentIndexChanged, this, &LineSelection::itemChosen);
}

int LineSelection::selectedIndex() const
{
    return combo->currentIndex();
}

void LineSelection::refill()
{
    // Signals are blocked so that clearing and refilling cannot reach itemChosen and rerun a line
    // or command.
    combo->blockSignals(true);
    combo->clear();
    for (const LinesController::Entry &entry : lines->entries())
        combo->addItem(entry.text, entry.data);
    combo->setCurrentIndex(lines->currentLine());
    combo->blockSignals(false);
}

void LineSelection::selectFirst()
{
    lines->setCurrentLine(0);
    combo->setCurrentIndex(0);
}

bool LineSelection::selectLine(uchar line)
{
    const int item = combo->findData(int(line));
    if (item < 0)
        return false;
    combo->setCurrentIndex(item);
    return true;
}

void LineSelection::itemChosen(int)
{
    // A line command changes the project; showing another line does not.
    const int data = combo->currentData().toInt();
    // Values from ChangeLineType upward are commands. When the context refuses one, the selection
    // goes back to the current line.
    if (context && data >= int(LinesController::ChangeLineType) && !context->mayChangeProject(combo->currentText())) {
        resetSelection(lines->currentLine());
        return;
    }
    // The page on screen saves before the switch, so its edits land on the line they were made
    // for.
    if (BaseMainForm *shown = pages->shownPage()) {
        shown->updateTimerSlot();
        shown->saveData();
    }
    lines->choose(combo->currentData().toInt());
}

void LineSelection::retitlePages(uchar line)
{
    pages->retitle(line);
}

void LineSelection::showLinePages(uchar line)
{
    pages->showPagesForLine(line, false);
}

void LineSelection::resetSelection(int index)
{
    combo->setCurrentIndex(index);
}

void LineSelection::refillSoon()
{
    // The 200 ms delay lets the combo's own signal handling finish before its items are replaced.
    QTimer::singleShot(200, this, &LineSelection::refill);
}

int LineSelection::chooseProtocol(const QString &title)
{
    return askProtocol(title);
}

int LineSelection::askProtocol(const QString &title)
{
    SelectProtocolDialog dialog;
    dialog.setTitle(title);
    dialog.exec();
    return dialog.getProtocol();
}
