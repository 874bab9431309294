// The edit commands of the object tree: its context menu, the object and sub-object commands
// and the segment-wide ones. Every change is a call of the project database; the tree and the
// form at the right follow its change sets.

#include "objectdictionaryform.h"

#include "basetreeform.h"
#include "guihelper.h"
#include "helper.h"
#include "indexdestinationdialog.h"
#include "odlane/canopentypes.h"
#include "selectsubindexdialog.h"
#include "subselectdialog.h"
#include "vorlintreewidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMap>
#include <QMenu>
#include <QMessageBox>

namespace {

// The enumerators are positions in two places: rows of commandTable and entries of the actions
// list, because createActions appends one action per row in this order. handleHiddenExtraCommand
// depends on SetDefault through ManagedVariables staying one contiguous run. CommandCount sizes
// the table and must stay last.
enum Command {
    RemoveIndex,
    RemoveSub,
    DuplicateIndex,
    DuplicateSub,
    AddSubNextFree,
    AddSubDefined,
    IncrementSub,
    DecrementSub,
    MoveSub,
    CopyIndex,
    PasteIndexAt,
    CutIndex,
    SetDefault,
    ClearDefault,
    SetLimitCheck,
    ClearLimitCheck,
    SetDefaultInEds,
    ClearDefaultInEds,
    ManagedVariables,
    ClearSegment,
    CommandCount
};

// One row per command. The caption is untranslated source text that createActions passes through
// tr. The slot is the member connected to the action's triggered signal. The icon is a resource
// path, or nullptr for no icon.
struct CommandSpec
{
    const char *caption;
    void (ObjectDictionaryForm::*slot)();
    const char *icon;
};

// Rows must follow the enum order, since createActions indexes this table with the enumerator.
// Some slots are shared. AddSubNextFree reuses duplicateSub, which copies the current sub-object
// to the next free sub-index. The seven attribute commands all call handleHiddenExtraCommand,
// which tells them apart by the position of the triggering action.
const CommandSpec commandTable[CommandCount] = {
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Remove Index"), &ObjectDictionaryForm::deleteIndex, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Remove Sub"), &ObjectDictionaryForm::deleteSub, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Duplicate Index"), &ObjectDictionaryForm::duplicateIndex, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Duplicate Sub"), &ObjectDictionaryForm::duplicateSub, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Add Sub at next free position"), &ObjectDictionaryForm::duplicateSub,
     nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Add Sub at defined position"), &ObjectDictionaryForm::addSpecificSub,
     nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Increment sub index"), &ObjectDictionaryForm::insertSubGapBefore,
     nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Decrement sub index"), &ObjectDictionaryForm::insertSubGapAfter,
     nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Move sub index to ..."), &ObjectDictionaryForm::moveSubTo, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Copy Index"), &ObjectDictionaryForm::copyIndex,
     ":/icon/icon/copy32.png"},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Paste Index .. "), &ObjectDictionaryForm::pasteIndexAt,
     ":/icon/icon/paste32.png"},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Cut Index"), &ObjectDictionaryForm::cutIndex, ":/icon/icon/cut32.png"},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Set 'default' attribute for all objects"),
     &ObjectDictionaryForm::handleHiddenExtraCommand, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Clear 'default' attribute for all objects"),
     &ObjectDictionaryForm::handleHiddenExtraCommand, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Set 'limit check' attribute for all objects"),
     &ObjectDictionaryForm::handleHiddenExtraCommand, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Clear 'limit check' attribute for all objects"),
     &ObjectDictionaryForm::handleHiddenExtraCommand, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Set 'default in EDS' attribute for all objects to 'as defaultvalue'"),
     &ObjectDictionaryForm::handleHiddenExtraCommand, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Clear 'default EDS' attribute for all objects"),
     &ObjectDictionaryForm::handleHiddenExtraCommand, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Implementation type 'managed variables' for all objects"),
     &ObjectDictionaryForm::handleHiddenExtraCommand, nullptr},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Clear segment (delete all objects)"), &ObjectDictionaryForm::clearSegment,
     nullptr},
};

// Below this the renumbering commands are not offered (standard objects keep their layout).
constexpr quint16 firstRenumberedIndex = 0x2000;
// Serves as the upper clamp of an entry count in shiftEntryCount. It is also the result that
// duplicateSubObject and addSpecificSub treat as no usable position.
constexpr int highestSubIndex = 255;

// Title for every message box of this file: the application name, two spaces, then the application
// version.
QString boxTitle()
{
    return QCoreApplication::applicationName() + QStringLiteral("  ") + QCoreApplication::applicationVersion();
}

// Four lowercase hex digits, zero-padded, with the 0x prefix: 4096 gives "0x1000" and 5 gives
// "0x0005".
QString hex(quint16 index)
{
    return QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
}

} // namespace

// ---- actions and the context menu --------------------------------------------------------------

void ObjectDictionaryForm::createActions()
{
    // One action per table row, so the position in actions equals the command number.
    for (int i = 0; i < CommandCount; ++i) {
        const CommandSpec &spec = commandTable[i];
        // The two remove commands belong to the tree, the others to the page.
        QObject *owner = (i == RemoveIndex || i == RemoveSub) ? static_cast<QObject *>(treeWidget)
                                                               : static_cast<QObject *>(this);
        // The owner is the Qt parent, which deletes the action. Both remove actions therefore go
        // away with treeWidget, and all other actions go away with the form.
        auto *action = new QAction(tr(spec.caption), owner);
        if (spec.icon)
            action->setIcon(QIcon(QString::fromLatin1(spec.icon)));
        // Every action is connected to this form, whichever object owns it.
        connect(action, &QAction::triggered, this, spec.slot);
        // actions.at(command) in prepareContextMenu and actions.indexOf in
        // handleHiddenExtraCommand both rely on this append order.
        actions.append(action);
    }
}

// Compares against the translated text, so the caller must pass the caption as tr returns it.
// Entries whose QPointer has gone null are skipped. The first match wins, and nullptr means no
// action carries that caption.
QAction *ObjectDictionaryForm::treeAction(const QString &caption) const
{
    for (const QPointer<QAction> &action : actions)
        if (action && action->text() == caption)
            return action;
    return nullptr;
}

// Fills the menu according to the kind of the current tree item. Objects and sub-objects that fail
// passesEditGate get no entries.
void ObjectDictionaryForm::prepareContextMenu(QMenu *menu)
{
    // Negative numbers become separators; every other number is an index into actions.
    auto add = [&](std::initializer_list<int> commands) {
        for (const int command : commands) {
            if (command < 0)
                menu->addSeparator();
            else
                menu->addAction(actions.at(command));
        }
    };
    constexpr int separator = -1;
    switch (currentItemKind()) {
    case SegmentItem:
        add({SetDefault, ClearDefault, separator, SetLimitCheck, ClearLimitCheck, separator, SetDefaultInEds,
             ClearDefaultInEds, separator, ManagedVariables, separator, ClearSegment});
        break;
    case ObjectItem:
        // Object commands are offered only when the object passes the edit gate.
        if (passesEditGate(currentItemIndex()))
            add({CopyIndex, CutIndex, PasteIndexAt, DuplicateIndex, separator, RemoveIndex});
        break;
    case SubObjectItem: {
        quint16 index = 0;
        quint8 subIndex = 0;
        // A sub-object item whose text cannot be parsed, or whose object fails the gate, adds
        // nothing.
        if (!subObjectOf(treeWidget->currentItem(), index, subIndex) || !passesEditGate(index))
            break;
        // Opening the menu on a sub-object also shows that sub-object's form, even when no command
        // is added after this.
        showSubIndexForm(index, subIndex);
        // A VAR's sub-objects get no commands, because adding, duplicating and removing entries
        // only makes sense for containers.
        if (!isArrayOrRecord(index))
            break;
        add({AddSubNextFree, AddSubDefined, DuplicateSub, separator, RemoveSub});
        // Sub-index 0 holds the entry count, so it can be seen in the menu but not removed from
        // it.
        actions.at(RemoveSub)->setEnabled(subIndex != 0);
        // The action is enabled every time the menu is built, so it never keeps a disabled state
        // from an earlier use.
        actions.at(AddSubDefined)->setEnabled(true);
        // For example, object 0x1A00 gets no renumbering entries, while 0x2000 gets them.
        if (index >= firstRenumberedIndex)
            add({separator, IncrementSub, DecrementSub, MoveSub});
        break;
    }
    default:
        break;
    }
}

// The position arrives in viewport coordinates and is mapped to the screen. A menu with no entries
// is not shown at all.
void ObjectDictionaryForm::displayContextMenu(const QPoint &position)
{
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("objectTreeMenu"));
    prepareContextMenu(&menu);
    if (!menu.isEmpty())
        menu.exec(treeWidget->viewport()->mapToGlobal(position));
}

// ---- helpers ---------------------------------------------------------------------------------

bool ObjectDictionaryForm::subObjectOf(const QTreeWidgetItem *item, quint16 &index, quint8 &subIndex)
{
    // Top-level items and object items (text starting with "0x") are refused. The object number
    // comes from the parent's text, and index and subIndex are written only when true is returned.
    if (!item || !item->parent() || item->text(0).startsWith(QLatin1String("0x")))
        return false;
    index = indexFromItemText(item->parent()->text(0));
    subIndex = subIndexFromItemText(item->text(0));
    return true;
}

// Top-level items are skipped, and the list keeps the order of selectedItems.
QList<quint16> ObjectDictionaryForm::selectedObjects() const
{
    // Only object items: the number of a sub-object item is no object index.
    QList<quint16> objects;
    for (const QTreeWidgetItem *item : treeWidget->selectedItems())
        if (item->parent() && item->text(0).startsWith(QLatin1String("0x")))
            objects.append(indexFromItemText(item->text(0)));
    return objects;
}

// One item never asks. Two or more items ask only when the General/warnbeforedeleting setting
// reads as 1. The count passed in is the whole selection, not just the items the command will act
// on.
bool ObjectDictionaryForm::confirmDeletion(int count)
{
    if (count < 2
        || GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("warnbeforedeleting")).toInt() != 1)
        return true;
    // After Cancel the focus goes back to the tree, so the keyboard keeps working there.
    const int answer = GuiHelper::showMessageBox(this, boxTitle(), tr("Do you really want to delete %1 items?").arg(count),
                                                 QString(), QMessageBox::Ok | QMessageBox::Cancel,
                                                 QMessageBox::Question);
    if (answer == QMessageBox::Ok)
        return true;
    treeWidget->setFocus();
    return false;
}

// Without a database, or when the object cannot be read in the current line, the answer is false.
bool ObjectDictionaryForm::isArrayOrRecord(quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    return database && database->getIndex(currentLine, index, object)
           && (object.objecttype == CANopen::OC_ARRAY || object.objecttype == CANopen::OC_RECORD);
}

// Writes the number of the last listed sub-index as sub-index 0's default value. For example,
// sub-indices 0, 1, 2 and 5 give "5". Every case where nothing needs writing returns true, so
// false means only that the write failed.
bool ObjectDictionaryForm::updateEntryCount(quint8 line, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    ObjectDataBase::SUBINDEX_DATA_T first;
    // Only an ARRAY's or RECORD's sub-index 0 counts entries; a VAR's is its value.
    if (!database->getIndex(line, index, object)
        || (object.objecttype != CANopen::OC_ARRAY && object.objecttype != CANopen::OC_RECORD)
        || !database->getSubIndex(line, index, 0, first))
        return true;
    // The last entry is taken as the highest sub-index, so the list is read as ascending.
    const QList<quint8> subIndices = database->getSubIndexList(line, index, 0);
    if (subIndices.isEmpty())
        return true;
    first.defaultvalue = QString::number(subIndices.last());
    // The whole sub-index 0 record is written back, with only defaultvalue changed.
    return database->addSubIndex(line, index, 0, first);
}

// Adjusts the stored count by delta in the current line. For example, 7 with +1 gives 8, 0 with -1
// stays 0, and 255 with +1 stays 255.
bool ObjectDictionaryForm::shiftEntryCount(quint16 index, int delta)
{
    // Only the low byte of the stored value is used as the count.
    const quint8 count = quint8(Helper::toUInt32(database->getSubIndexDefaultValue(currentLine, index, 0)) & 0xFF);
    const int shifted = qBound(0, int(count) + delta, highestSubIndex);
    return database->setSubIndexDefaultValue(currentLine, index, 0, QString::number(shifted));
}

void ObjectDictionaryForm::reportFailure(const QString &text)
{
    // While a generation reads the project, edits are refused by design and not reported.
    if (database->isBlockUpdates())
        return;
    // The database's last error goes into the box as its detail text.
    GuiHelper::showMessageBox(this, boxTitle(), text, database->getLastError(), QMessageBox::Ok,
                              QMessageBox::Warning);
}

// removeAll drops every occurrence of the line, so the result never contains it.
QList<quint8> ObjectDictionaryForm::projectLinesBut(quint8 line)
{
    QList<quint8> lines = database->getLineList();
    lines.removeAll(line);
    return lines;
}

// Returns the first index from start on that is free in the current line and in every line in
// lines; 0 means there is none. For example, suppose start is 0x2000, the current line is free at
// 0x2001, but another line uses 0x2001. The loop then moves on to 0x2002 and asks getNextFreeIndex
// again.
quint16 ObjectDictionaryForm::freeIndexFrom(quint16 start, const QList<quint8> &lines)
{
    // A 32-bit counter lets the increment past 0xFFFF end the loop instead of wrapping to 0.
    quint32 candidate = start;
    while (candidate <= 0xFFFF) {
        candidate = database->getNextFreeIndex(currentLine, quint16(candidate));
        // getNextFreeIndex answers 0xFFFF also when nothing is free: never replace an object.
        if (database->hasIndex(currentLine, quint16(candidate)))
            return 0;
        bool freeEverywhere = true;
        for (const quint8 line : lines)
            freeEverywhere = freeEverywhere && !database->hasIndex(line, quint16(candidate));
        if (freeEverywhere)
            return quint16(candidate);
        ++candidate;
    }
    return 0;
}

// ---- object commands ---------------------------------------------------------------------------

bool ObjectDictionaryForm::copyCurrentIndex()
{
    // Only an object item with a nonzero number is copied; sub-objects and segments are refused.
    const quint16 index = currentItemIndex();
    if (!database || currentItemKind() != ObjectItem || index == 0)
        return false;
    setFocus();
    // saveData runs before the copy, so the clipboard gets the object as it stands after the
    // form's save.
    saveData();
    if (database->copyIndexToClipboard(currentLine, index))
        return true;
    reportFailure(tr("Object %1 could not be copied.").arg(hex(index)));
    return false;
}

// Slot wrapper; the success value only matters to cutIndex.
void ObjectDictionaryForm::copyIndex()
{
    copyCurrentIndex();
}

void ObjectDictionaryForm::cutIndex()
{
    // The clipboard holds one object: only the one copied goes, whatever else is selected.
    // An object whose copy failed stays where it is.
    const quint16 index = currentItemIndex();
    // The gate is checked before copying, so a refused object is neither copied nor removed.
    if (!database || !passesEditGate(index))
        return;
    if (copyCurrentIndex()) {
        // The right-hand form is closed before its object can disappear under it.
        closeTreeForm();
        removeObject(index);
    }
}

void ObjectDictionaryForm::pasteIndexAt()
{
    ObjectDataBase::INDEX_DATA_T buffer;
    // With nothing on the clipboard, the command silently does nothing.
    if (!database || !database->getClipboardIndex(buffer))
        return;
    // The dialog proposes the first free index of the current line from the current item on, and
    // starts from the copied object's name.
    IndexDestinationDialog dialog(buffer.name, database->getNextFreeIndex(currentLine, currentItemIndex()), this);
    dialog.setModal(true);
    dialog.exec();
    // OK is the only way to a destination other than 0.
    const quint16 destination = dialog.getDestinationIndex();
    if (!passesEditGate(destination))
        return;
    // An object standing there is replaced only when the user says so.
    if (database->hasIndex(currentLine, destination)
        && GuiHelper::showMessageBox(this, boxTitle(),
                                     tr("Object 0x%1 exists already. Replace it?")
                                         .arg(destination, 4, 16, QLatin1Char('0')),
                                     QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
               != QMessageBox::Yes)
        return;
    saveData();
    // Pasted with its new name, or the object standing there stays.
    const bool pasted = database->runInTransaction([&]() {
        ObjectDataBase::INDEX_DATA_T object;
        if (!database->pasteIndexFromClipboard(currentLine, destination)
            || !database->getIndex(currentLine, destination, object))
            return false;
        object.name = dialog.getObjectName();
        return database->addIndex(currentLine, destination, object);
    });
    if (!pasted)
        reportFailure(tr("The copied object could not be pasted at %1.").arg(hex(destination)));
}

// Pastes without asking, at the first index free in the current line from the current item on.
// When no index is free, nothing happens and no message appears.
void ObjectDictionaryForm::pasteIndex()
{
    const quint16 index = currentItemIndex();
    if (!database || !passesEditGate(index))
        return;
    const quint16 destination = freeIndexFrom(index, {});
    if (destination && !database->pasteIndexFromClipboard(currentLine, destination))
        reportFailure(tr("The copied object could not be pasted at %1.").arg(hex(destination)));
}

// The gate is checked first for the current item, then once for each selected object.
void ObjectDictionaryForm::duplicateIndex()
{
    if (!database || !passesEditGate(currentItemIndex()))
        return;
    setFocus();
    saveData();
    // With several items selected, each object goes to the first index free in the current line
    // from its own number on. An object with no free index is skipped without a message.
    if (treeWidget->selectedItems().size() > 1) {
        for (const quint16 index : selectedObjects()) {
            // Each object passes the gate on its own: a selection may span segments.
            if (!passesEditGate(index))
                continue;
            const quint16 destination = freeIndexFrom(index, {});
            // The first object that cannot be duplicated ends the command.
            if (destination && !database->copyIndex(currentLine, index, currentLine, destination)) {
                reportFailure(tr("Object %1 could not be duplicated to %2.").arg(hex(index), hex(destination)));
                return;
            }
        }
        return;
    }
    // A single selection duplicates only object items.
    if (currentItemKind() != ObjectItem)
        return;
    const quint16 index = currentItemIndex();
    ObjectDataBase::SUBINDEX_DATA_T first;
    // The sharedlines flag of sub-index 0 marks an object that is kept in every line.
    const bool shared = database->getSubIndex(currentLine, index, 0, first) && first.sharedlines;
    // An object kept in every line gets a copy at an index that is free in every line.
    const QList<quint8> otherLines = shared ? projectLinesBut(currentLine) : QList<quint8>();
    const quint16 destination = freeIndexFrom(index, otherLines);
    // No free index means no copy, and no message either.
    if (!destination)
        return;
    // The copy of a shared object comes in every line or in none.
    const bool duplicated = database->runInTransaction([&]() {
        // The copy is made in the current line first. That new copy is then copied to the same
        // index in each other line.
        if (!database->copyIndex(currentLine, index, currentLine, destination))
            return false;
        for (const quint8 line : otherLines)
            if (!database->copyIndex(currentLine, destination, line, destination))
                return false;
        return true;
    });
    if (!duplicated)
        reportFailure(tr("Object %1 could not be duplicated to %2.").arg(hex(index), hex(destination)));
}

// hasProjectFor decides, for this caption, whether there is a project to act on.
void ObjectDictionaryForm::deleteIndex()
{
    if (!hasProjectFor(tr("Remove Index")))
        return;
    // The numbers first: deleting items from the tree while walking them would not do.
    const QList<quint16> objects = selectedObjects();
    // Confirmation counts every selected item, including sub-objects and segments that this
    // command does not remove.
    if (!confirmDeletion(treeWidget->selectedItems().size()))
        return;
    // The loop stops at the first object that fails the gate or cannot be removed. Objects removed
    // before that stay removed.
    for (const quint16 index : objects) {
        if (!passesEditGate(index))
            break;
        closeTreeForm();
        if (!removeObject(index))
            break;
    }
    // Mapping entries are checked for every selected object, including those the loop did not
    // reach.
    offerDanglingMappingRemoval(currentLine, objects);
}

// Shared with cutIndex: the single place where an object leaves the database.
bool ObjectDictionaryForm::removeObject(quint16 index)
{
    ObjectDataBase::SUBINDEX_DATA_T first;
    // The shared flag must be read before the delete, because after it the sub-index 0 record is
    // gone.
    const bool shared = database->getSubIndex(currentLine, index, 0, first) && first.sharedlines;
    // An object kept in every line goes from every line or stays in all of them.
    const bool removed = database->runInTransaction([&]() {
        if (!database->deleteIndex(currentLine, index))
            return false;
        if (shared)
            for (const quint8 line : projectLinesBut(currentLine))
                if (!database->deleteIndex(line, index))
                    return false;
        return true;
    });
    if (!removed)
        reportFailure(tr("Object %1 could not be deleted.").arg(hex(index)));
    return removed;
}

// ---- sub-object commands -------------------------------------------------------------------

bool ObjectDictionaryForm::duplicateSubObject(quint16 index, quint8 subIndex)
{
    // The destination is the next free sub-index from the duplicated one on. 255 counts as none,
    // and false comes back without a message, which also ends the multi-selection loop of
    // duplicateSub.
    const quint8 destination = database->getNextFreeSubIndex(currentLine, index, subIndex);
    if (destination == highestSubIndex)
        return false;
    // A failed count write is noted rather than returned, so the transaction keeps the copy and
    // only a separate message follows.
    bool counted = true;
    // A shared object gets the new entry, and counts it, on every line or on none.
    const bool duplicated = database->runInTransaction([&]() {
        if (!database->copySubIndex(currentLine, index, subIndex, destination))
            return false;
        counted = updateEntryCount(currentLine, index);
        ObjectDataBase::SUBINDEX_DATA_T first;
        // The flag is read after the copy, from the current line. A non-shared object is done at
        // this point.
        if (!database->getSubIndex(currentLine, index, 0, first) || !first.sharedlines)
            return true;
        // Both the new entry and sub-index 0, which now holds the updated count, go to every line.
        return copySubIndexToAllLines(currentLine, index, destination)
            && copySubIndexToAllLines(currentLine, index, 0);
    });
    if (!duplicated) {
        reportFailure(tr("Sub-index %1 of object %2 could not be duplicated.").arg(subIndex).arg(hex(index)));
        return false;
    }
    if (!counted)
        reportFailure(tr("The entry count of object %1 could not be written.").arg(hex(index)));
    return true;
}

void ObjectDictionaryForm::duplicateSub()
{
    if (!hasProjectFor(tr("Duplicate Sub")))
        return;
    const QList<QTreeWidgetItem *> selected = treeWidget->selectedItems();
    quint16 index = 0;
    quint8 subIndex = 0;
    // With fewer than two items selected, the current item is used, whether or not it is selected.
    if (selected.size() < 2) {
        if (!subObjectOf(treeWidget->currentItem(), index, subIndex) || !passesEditGate(index))
            return;
        setFocus();
        saveData();
        if (isArrayOrRecord(index))
            duplicateSubObject(index, subIndex);
        return;
    }
    setFocus();
    saveData();
    // Pairs are collected before any change, because the edits make the tree follow the database.
    QList<QPair<quint16, quint8>> subObjects;
    for (const QTreeWidgetItem *item : selected)
        if (subObjectOf(item, index, subIndex))
            subObjects.append({index, subIndex});
    // Objects that are not containers are skipped. The loop stops at the first object that fails
    // the gate or cannot be duplicated, and earlier duplicates stay.
    for (const auto &[objectIndex, sub] : std::as_const(subObjects)) {
        if (!passesEditGate(objectIndex))
            break;
        if (!isArrayOrRecord(objectIndex))
            continue;
        if (!duplicateSubObject(objectIndex, sub))
            break;
    }
}

void ObjectDictionaryForm::addSpecificSub()
{
    if (!hasProjectFor(tr("Add Sub at defined position")))
        return;
    // The positions offered come from currentIndex. The copy itself later uses the object of the
    // current tree item.
    const QList<quint8> existing = database->getSubIndexList(currentLine, currentIndex, 0);
    if (existing.isEmpty())
        return;
    // For example, sub-indices 0, 1, 3 and 4 offer 2, then 5, then spareSubIndex when 4 lies below
    // it.
    const quint8 highest = existing.last();
    QList<uchar> positions;
    // An int counter ensures the loop cannot wrap around when highest is large.
    for (int free = 1; free < highest; ++free)
        if (!database->hasSubIndex(currentLine, currentIndex, quint8(free)))
            positions.append(uchar(free));
    // When 255 is already used, there is no position above the highest.
    if (highest != highestSubIndex)
        positions.append(uchar(highest + 1));
    if (highest < SubSelectDialog::spareSubIndex)
        positions.append(SubSelectDialog::spareSubIndex);

    SelectSubindexDialog dialog(this);
    dialog.setSubIndexList(positions);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const quint8 chosen = dialog.getSelectedSubIndex();
    // Sub-index 0 holds the entry count; text that is no number reads as 0 as well.
    if (chosen == highestSubIndex || chosen == 0)
        return;
    quint16 index = 0;
    quint8 subIndex = 0;
    if (!subObjectOf(treeWidget->currentItem(), index, subIndex) || !passesEditGate(index))
        return;
    setFocus();
    saveData();
    if (!isArrayOrRecord(index))
        return;
    // The current sub-object is copied to the chosen position and the count is renewed, both or
    // neither.
    const bool added = database->runInTransaction(
        [&]() { return database->copySubIndex(currentLine, index, subIndex, chosen) && updateEntryCount(currentLine, index); });
    if (!added)
        reportFailure(tr("Sub-index %1 of object %2 could not be added.").arg(chosen).arg(hex(index)));
}

void ObjectDictionaryForm::deleteSub()
{
    if (!hasProjectFor(tr("Remove Sub")))
        return;
    const QList<QTreeWidgetItem *> selected = treeWidget->selectedItems();
    QList<QPair<quint16, quint8>> subObjects;
    quint16 index = 0;
    quint8 subIndex = 0;
    // All pairs are gathered before confirmation and before any delete, while the items still
    // exist.
    for (const QTreeWidgetItem *item : selected)
        if (subObjectOf(item, index, subIndex))
            subObjects.append({index, subIndex});
    if (!confirmDeletion(selected.size()))
        return;
    QList<quint16> touched;
    // The loop stops at the first gate refusal or failed delete. Deletes done before that stay.
    for (const auto &[objectIndex, sub] : std::as_const(subObjects)) {
        if (!passesEditGate(objectIndex))
            break;
        closeTreeForm();
        // The object is recorded before its delete, so its mappings are checked even when the
        // delete fails.
        touched.append(objectIndex);
        if (!database->deleteSubIndex(currentLine, objectIndex, sub)) {
            reportFailure(tr("Sub-index %1 of object %2 could not be deleted.").arg(sub).arg(hex(objectIndex)));
            break;
        }
        // Deleting sub-index 0 removes the count itself, so no count is written. A failed count
        // write is reported, and the loop continues.
        if (sub != 0 && !updateEntryCount(currentLine, objectIndex))
            reportFailure(tr("The entry count of object %1 could not be written.").arg(hex(objectIndex)));
    }
    offerDanglingMappingRemoval(currentLine, touched);
}

// Moves the current sub-object and every one above it up by one, leaving a gap at the current
// position.
void ObjectDictionaryForm::insertSubGapBefore()
{
    quint16 index = 0;
    quint8 subIndex = 0;
    if (!database || !subObjectOf(treeWidget->currentItem(), index, subIndex))
        return;
    saveData();
    // getSubIndexList is asked from the current sub-index on. On sub-index 0 nothing moves, but
    // the form is still discarded and the mappings are still checked.
    const QList<quint8> moved = subIndex == 0 ? QList<quint8>() : database->getSubIndexList(currentLine, index, subIndex);
    if (!moved.isEmpty()) {
        // Sub-index 255 has no place to go: refuse rather than let it wrap to 0.
        if (moved.last() == highestSubIndex) {
            GuiHelper::showMessageBox(this, boxTitle(),
                                      tr("Sub-index 255 is in use: the sub-indices from %1 on cannot move up.")
                                          .arg(subIndex),
                                      QString(), QMessageBox::Ok, QMessageBox::Information);
            return;
        }
        // Every sub-object moves and the count follows, or the object stays as it was: a move
        // that went on after a failure would write over the sub-object above.
        const bool shifted = database->runInTransaction([&]() {
            // Highest first, so each target slot is already empty. For example, 3, 4 and 5 move as
            // 5 to 6, then 4 to 5, then 3 to 4.
            for (auto i = moved.crbegin(); i != moved.crend(); ++i)
                if (!database->copySubIndex(currentLine, index, *i, quint8(*i + 1))
                    || !database->deleteSubIndex(currentLine, index, *i))
                    return false;
            return shiftEntryCount(index, 1);
        });
        if (!shifted) {
            reportFailure(tr("The sub-indices of object %1 could not be moved up; the object is unchanged.")
                              .arg(hex(index)));
            return;
        }
    }
    // The open form may show a sub-object that now has another number, so it is dropped rather
    // than saved.
    discardTreeForm();
    // Mapping entries that point at the old numbers now point at nothing.
    offerDanglingMappingRemoval(currentLine, {index});
}

// Moves the current sub-object and every one above it down by one, closing the gap below it.
void ObjectDictionaryForm::insertSubGapAfter()
{
    quint16 index = 0;
    quint8 subIndex = 0;
    if (!database || !subObjectOf(treeWidget->currentItem(), index, subIndex))
        return;
    saveData();
    // Sub-index 1 and 0 stay put, because a move below 1 would land on the entry count.
    if (subIndex > 1) {
        // The move never overwrites: a sub-object below the first moved one stays the user's.
        if (database->hasSubIndex(currentLine, index, quint8(subIndex - 1))) {
            GuiHelper::showMessageBox(this, boxTitle(),
                                      tr("Sub-index %1 is in use: the sub-indices from %2 on cannot move down.")
                                          .arg(subIndex - 1)
                                          .arg(subIndex),
                                      QString(), QMessageBox::Ok, QMessageBox::Information);
            return;
        }
        const QList<quint8> moved = database->getSubIndexList(currentLine, index, subIndex);
        const bool shifted = database->runInTransaction([&]() {
            // Lowest first, so each target slot is already empty. For example, with 2 free, 3, 4
            // and 5 move as 3 to 2, then 4 to 3, then 5 to 4.
            for (const quint8 i : moved)
                if (!database->copySubIndex(currentLine, index, i, quint8(i - 1))
                    || !database->deleteSubIndex(currentLine, index, i))
                    return false;
            return shiftEntryCount(index, -1);
        });
        if (!shifted) {
            reportFailure(tr("The sub-indices of object %1 could not be moved down; the object is unchanged.")
                              .arg(hex(index)));
            return;
        }
    }
    discardTreeForm();
    offerDanglingMappingRemoval(currentLine, {index});
}

void ObjectDictionaryForm::moveSubTo()
{
    qDebug() << Q_FUNC_INFO;
    quint16 index = 0;
    quint8 subIndex = 0;
    // Sub-index 0, the entry count, is never moved.
    if (!database || !subObjectOf(treeWidget->currentItem(), index, subIndex) || subIndex == 0)
        return;
    ObjectDataBase::INDEX_DATA_T object;
    database->getIndex(currentLine, index, object);
    // The object's data type goes to the dialog along with the database. The result of getIndex is
    // not checked, so a failed read leaves object as it was default-constructed.
    SubSelectDialog dialog(database, object.datatype, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const quint8 line = dialog.getSelectedLine();
    const quint16 destination = dialog.getSelectedIndex();
    const quint8 destinationSub = dialog.getSelectedSubIndex();
    // Nothing offered (0), or the sub-object onto itself: writing it and deleting the source
    // would lose it.
    if (destination == 0 || destinationSub == 0
        || (line == currentLine && destination == index && destinationSub == subIndex))
        return;
    saveData();
    // Written at the destination and gone at the source, or neither: a sub-object that could
    // not be deleted would stand twice.
    const bool moved = database->runInTransaction([&]() {
        ObjectDataBase::SUBINDEX_DATA_T record;
        // Both counts are renewed, for the destination object in its line and for the source
        // object in the current line.
        return database->getSubIndex(currentLine, index, subIndex, record)
               && database->addSubIndex(line, destination, destinationSub, record)
               && database->deleteSubIndex(currentLine, index, subIndex) && updateEntryCount(line, destination)
               && updateEntryCount(currentLine, index);
    });
    if (!moved) {
        reportFailure(tr("Sub-index %1 of object %2 could not be moved.").arg(subIndex).arg(hex(index)));
        return;
    }
    // Only the source object is checked, since its sub-object is gone.
    offerDanglingMappingRemoval(currentLine, {index});
}

void ObjectDictionaryForm::offerDanglingMappingRemoval(quint8 line, const QList<quint16> &indices)
{
    if (!database || indices.isEmpty())
        return;
    // Only entries that map into the given objects of this line are reported.
    const QList<ObjectDataBase::MappingEntryRef> dangling = database->getDanglingMappingEntries(line, indices);
    if (dangling.isEmpty())
        return;
    QStringList entries;
    QMap<quint16, QList<quint8>> byMapping;
    // Each entry is written as mapping object:sub followed by target object:sub, for example
    // "0x1a00:01 maps 0x2000:03".
    for (const ObjectDataBase::MappingEntryRef &ref : dangling) {
        entries.append(tr("0x%1:%2 maps 0x%3:%4")
                           .arg(ref.mapIndex, 4, 16, QLatin1Char('0'))
                           .arg(ref.mapSubIndex, 2, 16, QLatin1Char('0'))
                           .arg(ref.index, 4, 16, QLatin1Char('0'))
                           .arg(ref.subIndex, 2, 16, QLatin1Char('0')));
        // Grouped by mapping object, so each mapping object is written once. QMap visits them in
        // ascending order.
        byMapping[ref.mapIndex].append(ref.mapSubIndex);
    }
    const int answer = GuiHelper::showMessageBox(
        this, boxTitle(), tr("These mapping entries map sub-objects that no longer exist:\n%1").arg(entries.join(QLatin1Char('\n'))),
        tr("Generation refuses them. Remove them from their mappings now?"), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::Warning);
    if (answer != QMessageBox::Yes)
        return;
    QStringList failed;
    for (auto it = byMapping.cbegin(); it != byMapping.cend(); ++it) {
        // One failing mapping object does not stop the rest; every failure is listed together in a
        // single message.
        if (!database->removeMappingEntries(line, it.key(), it.value()))
            failed.append(QStringLiteral("0x%1").arg(it.key(), 4, 16, QLatin1Char('0')));
    }
    if (!failed.isEmpty()) {
        GuiHelper::showMessageBox(this, boxTitle(),
                                  tr("The mapping objects %1 could not be written: %2")
                                      .arg(failed.join(QStringLiteral(", ")), database->getLastError()),
                                  QString(), QMessageBox::Ok, QMessageBox::Warning);
    }
}

// ---- segment commands --------------------------------------------------------------------------

void ObjectDictionaryForm::handleHiddenExtraCommand()
{
    // The sender's position in actions is its command number. A sender outside SetDefault to
    // ManagedVariables, or one not found at all (-1), does nothing.
    const int command = actions.indexOf(qobject_cast<QAction *>(sender()));
    if (!database || command < SetDefault || command > ManagedVariables)
        return;
    saveData();
    // Every sub-object or none.
    const bool written = database->runInTransaction([&]() {
        // Caches isArrayOrRecord per object, so each object is read at most once.
        QHash<quint16, bool> containers;
        for (const quint32 pair : database->getSubIndexListWhere(currentLine, QStringLiteral("1"), QStringLiteral("1"))) {
            // Each pair holds the object index in the low 16 bits and the sub-index above them.
            // For example, 0x00032000 is object 0x2000, sub-index 3.
            const quint16 index = quint16(pair & 0xFFFF);
            const quint8 subIndex = quint8(pair >> 16);
            ObjectDataBase::SUBINDEX_DATA_T record;
            // A sub-object that cannot be read is skipped rather than failing the whole command.
            if (!database->getSubIndex(currentLine, index, subIndex, record))
                continue;
            // The unchanged copy lets records that the command does not alter go unwritten.
            const ObjectDataBase::SUBINDEX_DATA_T stored = record;
            switch (command) {
            case SetDefault: record.defaultineds = true; break;
            case ClearDefault: record.defaultineds = false; break;
            case SetLimitCheck: record.limitineds = true; break;
            case ClearLimitCheck: record.limitineds = false; break;
            case SetDefaultInEds: record.writedefaulttoeds = 1; break;
            case ClearDefaultInEds: record.writedefaulttoeds = 0; break;
            case ManagedVariables:
                // The entry count of an ARRAY or RECORD keeps its implementation.
                if (subIndex == 0) {
                    if (!containers.contains(index))
                        containers.insert(index, isArrayOrRecord(index));
                    if (containers.value(index))
                        continue;
                }
                record.implementation = 0;
                break;
            default: break;
            }
            // A single failed write returns false, so the transaction leaves every sub-object as
            // it was.
            if (!(record == stored) && !database->addSubIndex(currentLine, index, subIndex, record))
                return false;
        }
        return true;
    });
    if (!written)
        reportFailure(tr("\"%1\" was not carried out; the objects of line %2 are unchanged.")
                          .arg(actions.value(command) ? actions.value(command)->text() : QString())
                          .arg(currentLine));
    // The open form shows the stored attributes, so that a later save does not write others back.
    if (auto *form = treeForm())
        form->loadData();
}

// segmentRange gives the first and last object number of the segment under the current item, or
// false for any other item.
void ObjectDictionaryForm::clearSegment()
{
    quint16 first = 0;
    quint16 last = 0;
    // Only the communication, manufacturer and device profile segments can be cleared.
    if (!database || !segmentRange(treeWidget->currentItem(), first, last))
        return;
    // All objects of the segment or none.
    const bool cleared = database->runInTransaction([&]() {
        // getIndexList is asked for the current line's objects from first to last.
        for (const quint16 index : database->getIndexList(currentLine, first, last))
            if (!database->deleteIndex(currentLine, index))
                return false;
        return true;
    });
    if (!cleared)
        reportFailure(tr("The objects %1 to %2 of line %3 could not be deleted; the segment is unchanged.")
                          .arg(hex(first), hex(last))
                          .arg(currentLine));
}
