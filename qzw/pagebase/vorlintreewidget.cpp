/*
 * Tree widget with three added behaviours. A header button opens a menu to collapse or expand the
 * tree and to switch keyboard navigation; that switch is kept in the program settings. While
 * keyboard navigation is on, each selection change activates the current item. A case-insensitive
 * text filter on column 0 records each item's expanded state when the first character is typed.
 * Clearing the text collapses the tree, puts those states back, unhides every item and forgets the
 * states. The settings key comes from the object name, so trees sharing an object name share one
 * stored choice.
 */
#include "vorlintreewidget.h"

#include "guihelper.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

#include <memory>

namespace {

// The program's settings scope.
std::unique_ptr<QSettings> programSettings()
{
    // A new settings object is built on each call from the organization name and the application's
    // "AppNameWithVersion" property, or an empty application name when no application object
    // exists; it lives only as long as the caller's pointer.
    return std::make_unique<QSettings>(QCoreApplication::organizationName(),
                                       qApp ? qApp->property("AppNameWithVersion").toString() : QString());
}

} // namespace

VorlinTreeWidget::VorlinTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    connect(this, &QTreeWidget::itemSelectionChanged, this, &VorlinTreeWidget::itemSelectionHasChanged);
    GuiHelper::showCutTextAsToolTip(this);
}

QString VorlinTreeWidget::settingsKey() const
{
    return QStringLiteral("%1_KeyboardNav").arg(objectName());
}

void VorlinTreeWidget::addHeaderMenu()
{
    // The button and its layout both hang on the header, so the button sits at the header's right
    // edge, vertically centred, with no margins.
    auto *button = new QPushButton(QString(), header());
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    button->setMaximumWidth(25);
    button->setFlat(true);
    auto *layout = new QHBoxLayout(header());
    layout->addWidget(button, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *menu = new QMenu(this);
    auto *collapse = new QAction(tr("Collapse all"), menu);
    connect(collapse, &QAction::triggered, this, &VorlinTreeWidget::collapseTree);
    auto *expand = new QAction(tr("Expand all"), menu);
    connect(expand, &QAction::triggered, this, &VorlinTreeWidget::expandTree);
    auto *keyboard = new QAction(tr("Keyboard navigation"), menu);
    keyboard->setCheckable(true);
    keyboard->setToolTip(tr("Navigate through the object browser with the keyboard."));
    connect(keyboard, &QAction::toggled, this, &VorlinTreeWidget::enableKeyboardNav);
    menu->addAction(collapse);
    menu->addAction(expand);
    menu->addAction(keyboard);
    button->setMenu(menu);

    const auto settings = programSettings();
    settings->beginGroup(QStringLiteral("Env"));
    const bool stored = settings->value(settingsKey(), false).toBool();
    settings->endGroup();
    // The toggled connection is made above, so a stored true runs enableKeyboardNav and sets the
    // member (writing the same value back). A stored false changes nothing, because the action
    // starts unchecked and the member's default is false.
    keyboard->setChecked(stored);
}

void VorlinTreeWidget::setKeyboardNavigation(bool on)
{
    const auto settings = programSettings();
    settings->beginGroup(QStringLiteral("Env"));
    settings->setValue(settingsKey(), on);
    settings->endGroup();
    keyboardNavigation = on;
}

void VorlinTreeWidget::enableKeyboardNav(bool enable)
{
    setKeyboardNavigation(enable);
}

void VorlinTreeWidget::collapseTree(bool)
{
    collapseAll();
}

void VorlinTreeWidget::expandTree(bool)
{
    expandAll();
}

void VorlinTreeWidget::itemSelectionHasChanged()
{
    // With keyboard navigation on, moving the selection with the arrow keys activates each item it
    // reaches, in column 0, as a double click would.
    if (keyboardNavigation && currentItem())
        Q_EMIT itemActivated(currentItem(), 0);
}

void VorlinTreeWidget::filterTree(const QString &text)
{
    if (!text.isEmpty()) {
        // States are kept at the first character only, so they show the tree before filtering.
        const bool saveStates = text.size() == 1;
        for (int i = 0; i < topLevelItemCount(); ++i)
            filterItem(topLevelItem(i), text, saveStates);
        return;
    }
    // Collapsing first matters for items with no recorded state: if a whole string such as "abc"
    // was pasted at once, no state was saved, and clearing leaves the entire tree collapsed.
    collapseAll();
    for (int i = 0; i < topLevelItemCount(); ++i)
        restoreItem(topLevelItem(i));
    expansionState.clear();
}

bool VorlinTreeWidget::filterItem(QTreeWidgetItem *item, const QString &text, bool saveStates)
{
    // The contains check keeps the first recorded state, so a later call never overwrites it with
    // an expansion the filter caused itself.
    if (saveStates && !expansionState.contains(item))
        expansionState.insert(item, item->isExpanded());
    const bool matches = item->text(0).contains(text, Qt::CaseInsensitive);
    item->setHidden(!matches);
    if (matches)
        item->setExpanded(true);
    bool childMatches = false;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        childMatches |= filterItem(child, text, saveStates);
        // This runs after the child's own recursion, so a non-matching child of a matching item is
        // shown again. For example, with the text "mo", "Motor" matches and its child "Speed" is
        // hidden by its own call, then unhidden and expanded here. Grandchildren stay hidden
        // unless they match themselves.
        if (matches) {
            child->setHidden(false);
            child->setExpanded(true);
        }
    }
    // Any ancestor of a match stays visible and expanded, even when its own text does not match.
    if (childMatches) {
        item->setHidden(false);
        item->setExpanded(true);
        return true;
    }
    return matches;
}

void VorlinTreeWidget::restoreItem(QTreeWidgetItem *item)
{
    // Items missing from the map count as collapsed.
    item->setExpanded(expansionState.value(item, false));
    item->setHidden(false);
    for (int i = 0; i < item->childCount(); ++i)
        restoreItem(item->child(i));
}
