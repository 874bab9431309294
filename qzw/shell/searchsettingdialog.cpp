/*
 * Searches the widgets below searchRoot for a text and steps through the hits: labels, check
 * boxes, push buttons and group boxes match by their text, title or tool tip, and tables match by
 * their items and visible row headers. Each step clears the highlights of the step before,
 * collects hits only when the text changed, drops hits no page can show, and reveals the next hit
 * by switching the tab widgets and tool boxes around it. A found widget gets a style sheet, while
 * a table colours its matching items instead; both are undone on the next step and on close.
 */
#include "searchsettingdialog.h"

#include "ui_searchsettingdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>

namespace {

const char *const hitStyle = "background-color: rgb(255, 222, 166);";
// The text of a matching item takes this colour; an empty item gets it as a faint background
// instead.
const QColor hitColour(255, 140, 50);

bool mentions(const QString &text, const QString &toolTip, const QString &wanted)
{
    return text.contains(wanted, Qt::CaseInsensitive) || toolTip.contains(wanted, Qt::CaseInsensitive);
}

// The ancestors of widget that lie inside its window, nearest first.
QList<QWidget *> innerAncestors(QWidget *widget)
{
    QList<QWidget *> ancestors;
    for (QWidget *parent = widget->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget())
        ancestors.append(parent);
    return ancestors;
}

// The index of the page of a tab widget or tool box that holds widget; -1 when none does or
// container is neither.
int pageHolding(QWidget *container, QWidget *widget)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(container)) {
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(widget))
                return page;
        return -1;
    }
    if (auto *toolBox = qobject_cast<QToolBox *>(container)) {
        for (int page = 0; page < toolBox->count(); ++page)
            if (toolBox->widget(page)->isAncestorOf(widget))
                return page;
        return -1;
    }
    return -1;
}

bool isPageContainer(QWidget *widget)
{
    return qobject_cast<QTabWidget *>(widget) || qobject_cast<QToolBox *>(widget);
}

void setCurrentPage(QWidget *container, int page)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(container))
        tabs->setCurrentIndex(page);
    else if (auto *toolBox = qobject_cast<QToolBox *>(container))
        toolBox->setCurrentIndex(page);
}

bool tableMentions(QTableWidget *table, const QString &wanted)
{
    // findItems with MatchContains ignores case, as do the tool-tip and header checks below.
    if (!table->findItems(wanted, Qt::MatchContains | Qt::MatchWrap).isEmpty())
        return true;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            if (const QTableWidgetItem *item = table->item(row, column))
                if (item->toolTip().contains(wanted, Qt::CaseInsensitive))
                    return true;
    if (table->verticalHeader()->isHidden())
        return false;
    for (int row = 0; row < table->rowCount(); ++row)
        if (const QTableWidgetItem *header = table->verticalHeaderItem(row))
            if (mentions(header->text(), header->toolTip(), wanted))
                return true;
    return false;
}

} // namespace

SearchSettingDialog::SearchSettingDialog(QObject *searchRoot, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SearchSettingDialog)
    , searchRoot(searchRoot)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

SearchSettingDialog::~SearchSettingDialog()
{
    delete ui;
}

void SearchSettingDialog::setSearchText(const QString &text)
{
    // Clearing the last text makes the search collect its hits anew even when text equals the
    // previous search.
    lastSearchText.clear();
    ui->edtSearchText->setText(text);
    on_btnSearchNext_clicked();
}

void SearchSettingDialog::on_btnSearchNext_clicked()
{
    clearHighlights();
    clearTableColours();
    const QString text = ui->edtSearchText->text();
    // Text made only of spaces counts as empty; the highlights are already cleared by this point.
    if (text.trimmed().isEmpty()) {
        ui->lblInfo->setText(tr("Nothing to search for"));
        return;
    }
    // The same text as last time keeps the hit list and only advances. position is not reset for a
    // new text; showNextHit wraps it to 0 once it is past the end.
    if (text != lastSearchText) {
        lastSearchText = text;
        collectHits(text);
        dropUnreachableHits();
    }
    showNextHit();
}

void SearchSettingDialog::collectHits(const QString &text)
{
    foundWidgets.clear();
    if (!searchRoot)
        return;
    // Hits are grouped by widget type in this order, not by layout, so stepping goes through all
    // labels before any check box; isHidden skips only widgets that were hidden themselves.
    for (QLabel *label : searchRoot->findChildren<QLabel *>())
        if (mentions(label->text(), label->toolTip(), text) && !label->isHidden())
            foundWidgets.append(label);
    for (QCheckBox *box : searchRoot->findChildren<QCheckBox *>())
        if (mentions(box->text(), box->toolTip(), text) && !box->isHidden())
            foundWidgets.append(box);
    for (QPushButton *button : searchRoot->findChildren<QPushButton *>())
        if (mentions(button->text(), button->toolTip(), text) && !button->isHidden())
            foundWidgets.append(button);
    for (QGroupBox *group : searchRoot->findChildren<QGroupBox *>())
        if (mentions(group->title(), group->toolTip(), text) && !group->isHidden())
            foundWidgets.append(group);
    // A table is a single hit however many of its items match, and its own hidden state is not
    // checked.
    for (QTableWidget *table : searchRoot->findChildren<QTableWidget *>())
        if (tableMentions(table, text))
            foundWidgets.append(table);
}

void SearchSettingDialog::dropUnreachableHits()
{
    QList<QPointer<QWidget>> reachable;
    for (const QPointer<QWidget> &hit : std::as_const(foundWidgets)) {
        // A hit counts as visible when any ancestor inside the window is visible, which a shown
        // tab widget is even when the hit's page is not current; a hit placed directly in the
        // window has no such ancestor and is dropped.
        const QList<QWidget *> ancestors = innerAncestors(hit);
        bool visible = false;
        bool onPages = true;
        for (QWidget *ancestor : ancestors) {
            visible = visible || ancestor->isVisible();
            // A page container that holds the hit outside all of its pages, for instance in a
            // corner widget, makes the hit unreachable.
            if (isPageContainer(ancestor) && pageHolding(ancestor, hit) < 0)
                onPages = false;
        }
        if (visible && onPages)
            reachable.append(hit);
    }
    foundWidgets = reachable;
}

void SearchSettingDialog::showNextHit()
{
    if (foundWidgets.isEmpty()) {
        ui->lblInfo->setText(tr("Nothing found"));
        return;
    }
    // position is the index of the next hit to show; with three hits, the fourth click wraps back
    // to the first.
    if (position >= foundWidgets.size())
        position = 0;
    const QString shown = QString::number(position + 1);
    const QString count = QString::number(foundWidgets.size());
    ui->lblInfo->setText(tr("Showing widget %1 of %2").arg(shown, count));
    QWidget *hit = foundWidgets.at(position);
    // Advanced before revealing, so a failed reveal still moves the next click on.
    ++position;
    if (!revealHit(hit))
        ui->lblInfo->setText(tr("Showing widget %1 of %2 failed.").arg(shown, count));
}

bool SearchSettingDialog::revealHit(QWidget *widget)
{
    widget->raise();
    widget->setFocus();
    if (auto *table = qobject_cast<QTableWidget *>(widget))
        colourTable(table);
    else
        widget->setStyleSheet(QString::fromLatin1(hitStyle));
    bool revealed = true;
    const QList<QWidget *> ancestors = innerAncestors(widget);
    // Outermost first, so an inner page is chosen once its outer page is current.
    for (auto it = ancestors.crbegin(); it != ancestors.crend(); ++it) {
        if (!isPageContainer(*it))
            continue;
        const int page = pageHolding(*it, widget);
        // A container that does not hold the widget on one of its pages cannot show it; the other
        // containers are still switched.
        if (page < 0)
            revealed = false;
        else
            setCurrentPage(*it, page);
    }
    return revealed;
}

void SearchSettingDialog::colourTable(QTableWidget *table)
{
    // Kept so that the next step can undo these colours, even after the search text has changed.
    currentTable = table;
    highlightedItems = table->findItems(lastSearchText, Qt::MatchContains | Qt::MatchWrap);
    for (int row = 0; row < table->rowCount(); ++row)
        if (QTableWidgetItem *header = table->verticalHeaderItem(row))
            if (header->text().contains(lastSearchText, Qt::CaseInsensitive))
                highlightedItems.append(header);
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            if (QTableWidgetItem *item = table->item(row, column))
                if (item->toolTip().contains(lastSearchText, Qt::CaseInsensitive))
                    highlightedItems.append(item);
    for (QTableWidgetItem *item : std::as_const(highlightedItems)) {
        if (item->text().isEmpty()) {
            QColor background = hitColour;
            // An alpha of 50 out of 255 keeps an empty cell's background faint, while items with
            // text get the full colour on their text.
            background.setAlpha(50);
            item->setBackground(background);
        } else {
            item->setForeground(hitColour);
        }
    }
}

void SearchSettingDialog::clearTableColours()
{
    if (highlightedItems.isEmpty() || !currentTable)
        return;
    // The table may have replaced items since they were coloured; only its present ones are touched.
    QSet<QTableWidgetItem *> present;
    for (int row = 0; row < currentTable->rowCount(); ++row) {
        present.insert(currentTable->verticalHeaderItem(row));
        for (int column = 0; column < currentTable->columnCount(); ++column)
            present.insert(currentTable->item(row, column));
    }
    for (QTableWidgetItem *item : std::as_const(highlightedItems)) {
        if (!item || !present.contains(item))
            continue;
        // The colours are set to transparent or black rather than restored, so any colour an item
        // had of its own is lost.
        if (item->text().isEmpty())
            item->setBackground(QColor(Qt::transparent));
        else
            item->setForeground(QColor(Qt::black));
    }
}

void SearchSettingDialog::clearHighlights()
{
    // Hits deleted since the search are dropped first, so the loop never touches a destroyed
    // widget; the empty style sheet also removes any sheet a hit had set on itself.
    foundWidgets.removeIf([](const QPointer<QWidget> &hit) { return hit.isNull(); });
    for (const QPointer<QWidget> &hit : std::as_const(foundWidgets))
        hit->setStyleSheet(QString());
}

void SearchSettingDialog::closeEvent(QCloseEvent *event)
{
    clearHighlights();
    clearTableColours();
    // Closing empties the text box but keeps the hit list and lastSearchText, so a later search
    // with that same text reuses the old hits.
    ui->edtSearchText->clear();
    ui->edtSearchText->setFocus();
    ui->lblInfo->clear();
    event->accept();
}
