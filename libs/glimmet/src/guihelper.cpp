/*
 * Saves the widget state of a form into QSettings and restores it, shows message boxes that an
 * unattended mode can answer, and offers small widget helpers. saveSettings and restoreSettings
 * walk the form's descendants kind by kind and key each value by the widget's object name inside
 * one group, so both calls must use the same group and settings source. saveTable and restoreTable
 * nest a row/column/cell tree inside that group. SettingsChoice picks the QSettings object that
 * every settings call uses. CutTextToolTip is installed at most once per view and shows the full
 * text of items cut off by their column or by the viewport.
 */
#include "guihelper.h"

#include "unattendedboxes.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include <memory>

namespace {

// The hex editor comes from a library of its own; it is reached through its class name and
// its byte-array property "data", so this library does not depend on it.
const char hexEditClass[] = "QHexEdit";
const char hexEditData[] = "data";

// Chooses the QSettings for one call. A given object wins and is not deleted here. Otherwise an
// owned one is made, from the organization name and the application's "AppNameWithVersion"
// property, or from that INI file when fileName is set. The owned one is destroyed with this
// object at the end of the call.
class SettingsChoice
{
public:
    SettingsChoice(const QString &fileName, QSettings *given)
    {
        if (given) {
            settings = given;
        } else if (fileName.isEmpty()) {
            owned.reset(new QSettings(QCoreApplication::organizationName(),
                                      qApp ? qApp->property("AppNameWithVersion").toString() : QString()));
            settings = owned.get();
        } else {
            owned.reset(new QSettings(fileName, QSettings::IniFormat));
            settings = owned.get();
        }
    }
    QSettings &operator*() const { return *settings; }
    QSettings *operator->() const { return settings; }

private:
    // Holds the QSettings only when this object created it; settings points at whichever one is in
    // use.
    std::unique_ptr<QSettings> owned;
    QSettings *settings = nullptr;
};

// A widget takes part only if its object name, which becomes its key, is non-empty and it has no
// "ExcludeSaving" property. Any value of that property, even false, excludes it.
bool handled(const QWidget *widget)
{
    return !widget->property("ExcludeSaving").isValid() && !widget->objectName().isEmpty();
}

// Any value of "SaveTable", even false, marks a table for saving; tables are not filtered by
// handled.
bool saveTableWanted(const QWidget *widget)
{
    return widget->property("SaveTable").isValid();
}

// findChildren searches recursively, so widgets nested in group boxes or tabs are found too. Two
// widgets with the same object name share one key, and the later write replaces the earlier.
template<typename T>
QList<T *> kind(QWidget *form)
{
    return form->findChildren<T *>();
}

// inherits compares class names through the meta-object, so subclasses of the hex editor count as
// well.
QList<QWidget *> hexEdits(QWidget *form)
{
    QList<QWidget *> result;
    const QList<QWidget *> all = form->findChildren<QWidget *>();
    for (QWidget *widget : all)
        if (widget->inherits(hexEditClass))
            result.append(widget);
    return result;
}

// Returns the box it was given, so a new box can be prepared and kept in one expression.
QMessageBox *prepareBox(QMessageBox *box, const QString &title, const QString &text,
                        const QString &informativeText, QMessageBox::StandardButtons buttons,
                        QMessageBox::Icon icon)
{
    box->setWindowTitle(title);
    box->setInformativeText(informativeText);
    box->setText(text);
    box->setStandardButtons(buttons);
    box->setIcon(icon);
    return box;
}

// Puts the box's centre on the parent's centre. Example: a parent at (100, 50) sized 800x600 and a
// box sized 300x100 give (100 + 400 - 150, 50 + 300 - 50) = (350, 300).
void centreOver(QWidget *box, QWidget *parent)
{
    box->move(parent->pos().x() + parent->width() / 2 - box->width() / 2,
              parent->pos().y() + parent->height() / 2 - box->height() / 2);
}

// Settings kept in INI-like files come back as text; an item's data of another type is still
// found when its text form is the stored text.
int findComboData(const QComboBox *comboBox, const QVariant &value)
{
    // An exact, case-sensitive match on the item data is tried first. Only a text value that found
    // nothing goes on to the text comparison below.
    const int index = comboBox->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0 || value.typeId() != QMetaType::QString)
        return index;
    const QString text = value.toString();
    for (int i = 0; i < comboBox->count(); ++i) {
        const QVariant data = comboBox->itemData(i, Qt::UserRole);
        // Example: an item whose data is the int 5 is found for the stored text "5".
        if (data.isValid() && data.canConvert<QString>() && data.toString() == text)
            return i;
    }
    return -1;
}

} // namespace

// In unattended mode no box appears and the answer from UnattendedBoxes is returned. Otherwise the
// result is QMessageBox::exec's, the standard button that was clicked.
int GuiHelper::showMessageBox(QWidget *parent, QString title, QString text, QString informativeText,
                              QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    if (UnattendedBoxes::active())
        return UnattendedBoxes::answer(title, text, informativeText, buttons, icon);
    QMessageBox box;
    prepareBox(&box, title, text, informativeText, buttons, icon);
    if (parent) {
        parent->window()->raise();
        // Showing the box first lays it out, so centreOver works with its real width and height.
        box.show();
        centreOver(&box, parent);
    }
    return box.exec();
}

// Always returns -1, since no answer is waited for; without a parent, and in unattended mode, no
// box is shown.
int GuiHelper::showNonBlockingMessageBox(QWidget *parent, QString title, QString text, QString informativeText,
                                         QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    if (UnattendedBoxes::active()) {
        UnattendedBoxes::answer(title, text, informativeText, buttons, icon);
        return -1;
    }
    if (!parent)
        return -1;
    // The box is parented to the given widget, so it is deleted together with that widget.
    auto *box = prepareBox(new QMessageBox(parent), title, text, informativeText, buttons, icon);
    box->setModal(false);
    box->show();
    parent->window()->raise();
    centreOver(box, parent);
    return -1;
}

// Nothing is written for a null form. Read-only line edits are skipped. Check boxes store their
// check state as 0, 1 or 2. Group boxes are stored only when checkable.
void GuiHelper::saveSettings(QWidget *form, const QString &group, const QString &fileName, QSettings *given)
{
    if (!form)
        return;
    SettingsChoice settings(fileName, given);
    settings->beginGroup(group);
    for (QLineEdit *edit : kind<QLineEdit>(form))
        if (handled(edit) && !edit->isReadOnly())
            settings->setValue(edit->objectName(), edit->text());
    for (QCheckBox *box : kind<QCheckBox>(form))
        if (handled(box))
            settings->setValue(box->objectName(), int(box->checkState()));
    for (QSpinBox *spin : kind<QSpinBox>(form))
        if (handled(spin))
            settings->setValue(spin->objectName(), spin->value());
    for (QComboBox *combo : kind<QComboBox>(form)) {
        if (!handled(combo))
            continue;
        // A current item with user data is stored as data under "<name>_data", otherwise its text
        // is stored under the plain name; restoreSettings checks them in that order.
        const QVariant data = combo->currentData(Qt::UserRole);
        if (data.isValid())
            settings->setValue(combo->objectName() + QLatin1String("_data"), data);
        else
            settings->setValue(combo->objectName(), combo->currentText());
    }
    for (QWidget *hex : hexEdits(form))
        if (handled(hex))
            settings->setValue(hex->objectName(), hex->property(hexEditData).toByteArray());
    for (QPlainTextEdit *edit : kind<QPlainTextEdit>(form))
        if (handled(edit))
            settings->setValue(edit->objectName(), edit->toPlainText());
    for (QGroupBox *box : kind<QGroupBox>(form))
        if (handled(box) && box->isCheckable())
            settings->setValue(box->objectName(), box->isChecked());
    // Each table writes its own subgroup, named after the table, inside the form's group.
    for (QTableWidget *table : kind<QTableWidget>(form))
        if (saveTableWanted(table))
            saveTable(table, *settings);
    // sync writes pending changes to permanent storage before this call returns.
    settings->sync();
    settings->endGroup();
}

// Returns false and changes nothing when form is null or the group does not exist yet; otherwise
// returns true. Each read falls back to the widget's current value, so a missing key leaves that
// widget as it is.
bool GuiHelper::restoreSettings(QWidget *form, const QString &group, const QString &fileName, QSettings *given)
{
    if (!form)
        return false;
    SettingsChoice settings(fileName, given);
    if (!settings->childGroups().contains(group, Qt::CaseSensitive))
        return false;
    settings->beginGroup(group);
    for (QLineEdit *edit : kind<QLineEdit>(form))
        if (handled(edit) && !edit->isReadOnly())
            edit->setText(settings->value(edit->objectName(), edit->text()).toString());
    for (QCheckBox *box : kind<QCheckBox>(form))
        if (handled(box))
            box->setCheckState(Qt::CheckState(settings->value(box->objectName(), int(box->checkState())).toUInt()));
    for (QSpinBox *spin : kind<QSpinBox>(form))
        if (handled(spin))
            spin->setValue(settings->value(spin->objectName(), spin->value()).toInt());
    for (QComboBox *combo : kind<QComboBox>(form)) {
        if (!handled(combo))
            continue;
        // The "_data" key wins over the text key. When no item carries the stored data,
        // findComboData gives -1 and the combo is left with no current item.
        const QVariant data = settings->value(combo->objectName() + QLatin1String("_data"));
        if (data.isValid())
            combo->setCurrentIndex(findComboData(combo, data));
        else
            combo->setCurrentText(settings->value(combo->objectName(), combo->currentText()).toString());
    }
    for (QWidget *hex : hexEdits(form))
        if (handled(hex))
            hex->setProperty(hexEditData,
                             settings->value(hex->objectName(), hex->property(hexEditData)).toByteArray());
    for (QPlainTextEdit *edit : kind<QPlainTextEdit>(form))
        if (handled(edit))
            edit->setPlainText(settings->value(edit->objectName(), edit->toPlainText()).toString());
    for (QGroupBox *box : kind<QGroupBox>(form)) {
        if (!handled(box) || !box->isCheckable())
            continue;
        box->setChecked(settings->value(box->objectName(), box->isChecked()).toBool());
        // setChecked emits toggled but not clicked, so clicked is emitted by hand and slots
        // connected only to clicked also run.
        Q_EMIT box->clicked(box->isChecked());
    }
    for (QTableWidget *table : kind<QTableWidget>(form))
        if (saveTableWanted(table) && !table->objectName().isEmpty())
            restoreTable(table, *settings);
    settings->endGroup();
    return true;
}

// Writes a tree <table>/<row>/<column>/{Type, Value}; for example, row 2, column 3 of table "tbl"
// becomes "tbl/2/3/Value". Type 1 marks a QLineEdit cell widget and Type 0 a plain item's text. A
// cell with another widget or no item gets no keys.
void GuiHelper::saveTable(QTableWidget *table, QSettings &settings)
{
    settings.beginGroup(table->objectName());
    for (int row = 0; row < table->rowCount(); ++row) {
        settings.beginGroup(QString::number(row));
        for (int column = 0; column < table->columnCount(); ++column) {
            settings.beginGroup(QString::number(column));
            QWidget *cellWidget = table->cellWidget(row, column);
            if (auto *edit = qobject_cast<QLineEdit *>(cellWidget)) {
                settings.setValue(QStringLiteral("Type"), 1);
                settings.setValue(QStringLiteral("Value"), edit->text());
            } else if (!cellWidget && table->item(row, column)) {
                settings.setValue(QStringLiteral("Type"), 0);
                settings.setValue(QStringLiteral("Value"), table->item(row, column)->text());
            }
            settings.endGroup();
        }
        settings.endGroup();
    }
    settings.sync();
    settings.endGroup();
}

// Reads back the tree that saveTable writes, using the table's current row and column counts;
// stored rows or columns beyond those are ignored. Nothing changes when the table's subgroup is
// absent.
void GuiHelper::restoreTable(QTableWidget *table, QSettings &settings)
{
    if (!settings.childGroups().contains(table->objectName()))
        return;
    settings.beginGroup(table->objectName());
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            // Keys are given as one path, such as "2/3/Type", instead of nested groups; both forms
            // address the same entries.
            const QString cell = QStringLiteral("%1/%2/").arg(row).arg(column);
            QWidget *cellWidget = table->cellWidget(row, column);
            if (auto *edit = qobject_cast<QLineEdit *>(cellWidget)) {
                // The default of 100 matches neither type, so a missing cell, or one stored as the
                // other kind, keeps its text.
                if (settings.value(cell + QLatin1String("Type"), 100).toInt() == 1)
                    edit->setText(settings.value(cell + QLatin1String("Value"), QString()).toString());
            } else if (!cellWidget && table->item(row, column)) {
                if (settings.value(cell + QLatin1String("Type"), 100).toInt() == 0)
                    table->item(row, column)->setText(settings.value(cell + QLatin1String("Value"), QString()).toString());
            }
        }
    }
    settings.sync();
    settings.endGroup();
}

// Writes one value under group/key, using the same settings choice as saveSettings.
void GuiHelper::saveSetting(const QString &group, const QString &key, const QVariant &value,
                            const QString &fileName, QSettings *given)
{
    SettingsChoice settings(fileName, given);
    settings->beginGroup(group);
    settings->setValue(key, value);
    settings->endGroup();
}

// Returns an invalid QVariant when the key is absent.
QVariant GuiHelper::restoreSetting(const QString &group, const QString &key, const QString &fileName,
                                   QSettings *given)
{
    SettingsChoice settings(fileName, given);
    settings->beginGroup(group);
    const QVariant value = settings->value(key);
    settings->endGroup();
    return value;
}

bool GuiHelper::setComboboxValue(QComboBox *comboBox, const QVariant &value, int *index)
{
    if (!comboBox)
        return false;
    // count stands for "not found": the current index is left unchanged, *index receives count and
    // false is returned. Matching uses QVariant equality on the user data, with no text fallback
    // as in findComboData.
    int found = comboBox->count();
    for (int i = 0; i < comboBox->count(); ++i) {
        if (comboBox->itemData(i, Qt::UserRole) == value) {
            found = i;
            break;
        }
    }
    if (found < comboBox->count())
        comboBox->setCurrentIndex(found);
    if (index)
        *index = found;
    return found < comboBox->count();
}

void GuiHelper::makeLabelBold(QLabel *label, bool bold)
{
    if (!label)
        return;
    QFont font = label->font();
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
}

// Keeps one menu per name as a direct child of owner, so repeated calls reuse it instead of adding
// menus, and the owner deletes it with itself. Each call hands back an emptied menu to fill.
QMenu *GuiHelper::reusableMenu(QWidget *owner, const QString &name)
{
    auto *menu = owner->findChild<QMenu *>(name, Qt::FindDirectChildrenOnly);
    if (!menu) {
        menu = new QMenu(owner);
        menu->setObjectName(name);
    }
    // Actions the menu made itself go; the owner's stay with the owner.
    menu->clear();
    return menu;
}

void GuiHelper::setAccessibleLabel(QWidget *widget, const QString &label)
{
    if (!widget)
        return;
    widget->setAccessibleName(label);
    // Combo boxes also get the label as their accessible description.
    if (qobject_cast<QComboBox *>(widget))
        widget->setAccessibleDescription(label);
}

void GuiHelper::enableClearButton(QLineEdit *edit, const QString &buttonName)
{
    if (!edit)
        return;
    edit->setClearButtonEnabled(true);
    // Every direct QToolButton child of the edit gets buttonName as its accessible name.
    for (QToolButton *button : edit->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        button->setAccessibleName(buttonName);
}

namespace {

// Watches a view's viewport for tooltip requests on items whose text does not fit.
class CutTextToolTip : public QObject
{
public:
    // Parented to the view, so the filter is deleted with it; the object name lets
    // showCutTextAsToolTip find a filter already installed.
    explicit CutTextToolTip(QAbstractItemView *view)
        : QObject(view)
        , view(view)
    {
        setObjectName(QStringLiteral("cutTextToolTip"));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false passes every other event to the default handling, including tooltips for
        // items with their own ToolTipRole text.
        if (event->type() != QEvent::ToolTip || watched != view->viewport())
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = view->indexAt(help->pos());
        if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty())
            return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect rect = view->visualRect(index);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = rect;
        // The width the delegate asks for is compared below with the width actually visible.
        const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
        // The viewport's edge cuts as well as the column's.
        const int shown = qMin(rect.right(), view->viewport()->width()) - rect.left();
        // Example: an item from x 200 to 349 in a viewport 300 wide shows min(349, 300) - 200 =
        // 100 pixels, so a needed width of 180 shows the tooltip and 90 does not.
        if (text.isEmpty() || needed <= shown)
            return false;
        // Passing rect hides the tooltip once the cursor leaves the item; returning true keeps the
        // view's own tooltip from replacing it.
        QToolTip::showText(help->globalPos(), text, view->viewport(), rect);
        return true;
    }

private:
    QAbstractItemView *view;
};

} // namespace

void GuiHelper::showCutTextAsToolTip(QAbstractItemView *view)
{
    // A null view, or one that already has the filter, is left alone, so calling this twice still
    // installs one filter.
    if (!view || view->findChild<QObject *>(QStringLiteral("cutTextToolTip"), Qt::FindDirectChildrenOnly))
        return;
    view->viewport()->installEventFilter(new CutTextToolTip(view));
}
