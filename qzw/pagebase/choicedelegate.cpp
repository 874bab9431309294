/*
 * Keeps a table cell's choice in three item-data roles: the entry texts, their values and the
 * chosen value, with the chosen entry's text as the cell text. setChoices fills the roles, and
 * choose or a commit from the editor change value and text together. createEditor builds a combo
 * box from the roles only for cells that have them and hands every other cell to the base
 * delegate. setEditorData and setModelData carry the value between box and model. The event filter
 * passes plain Up and Down to the enclosing view.
 */
#include "choicedelegate.h"

#include "guihelper.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableWidgetItem>

ChoiceDelegate::ChoiceDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void ChoiceDelegate::setChoices(QTableWidgetItem *item, const Choices &choices, const QVariant &value,
                                const QString &otherText)
{
    QStringList texts;
    QVariantList values;
    QString shown = otherText;
    for (const auto &choice : choices) {
        texts << choice.first;
        values << choice.second;
        // The first entry whose value equals value names the cell; later entries with the same
        // value do not change it.
        if (choice.second == value && shown == otherText)
            shown = choice.first;
    }
    // An empty Choices list still stores valid lists, so hasChoices is true and the editor is an
    // empty combo box.
    item->setData(ChoiceTextsRole, texts);
    item->setData(ChoiceValuesRole, values);
    item->setData(ValueRole, value);
    item->setText(shown);
}

bool ChoiceDelegate::hasChoices(const QTableWidgetItem *item)
{
    return item && item->data(ChoiceTextsRole).isValid();
}

QVariant ChoiceDelegate::value(const QTableWidgetItem *item)
{
    return item ? item->data(ValueRole) : QVariant();
}

void ChoiceDelegate::choose(QTableWidgetItem *item, int position)
{
    const QStringList texts = item ? item->data(ChoiceTextsRole).toStringList() : QStringList();
    // A null item or a position outside the entries changes nothing.
    if (position < 0 || position >= texts.size())
        return;
    // The value list is read at the same position, as setChoices stores texts and values side by
    // side.
    item->setData(ValueRole, item->data(ChoiceValuesRole).toList().at(position));
    item->setText(texts.at(position));
}

QWidget *ChoiceDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (!index.data(ChoiceTextsRole).isValid())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *box = new QComboBox(parent);
    const QStringList texts = index.data(ChoiceTextsRole).toStringList();
    const QVariantList values = index.data(ChoiceValuesRole).toList();
    // Entries stop at the shorter of the two lists.
    for (qsizetype i = 0; i < texts.size() && i < values.size(); ++i)
        box->addItem(texts.at(i), values.at(i));
    GuiHelper::setAccessibleLabel(box, index.data(Qt::AccessibleDescriptionRole).toString());
    box->setToolTip(index.data(Qt::ToolTipRole).toString());
    // A choice reaches the cell at once; the editor stays open for the next one.
    auto *self = const_cast<ChoiceDelegate *>(this);
    connect(box, &QComboBox::activated, self, [self, box] { emit self->commitData(box); });
    box->installEventFilter(self);
    return box;
}

void ChoiceDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box || !index.data(ChoiceTextsRole).isValid()) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // A value none of the entries has shows no entry, so closing the editor keeps it.
    if (!GuiHelper::setComboboxValue(box, index.data(ValueRole)))
        box->setCurrentIndex(-1);
}

void ChoiceDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box || !index.data(ChoiceTextsRole).isValid()) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // With no entry shown, committing leaves the item's text and value as they were.
    if (box->currentIndex() < 0)
        return;
    // Text and value in one change, so a listener sees both.
    model->setItemData(index, {{Qt::DisplayRole, box->currentText()}, {ValueRole, box->currentData()}});
}

bool ChoiceDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QComboBox *>(watched);
    if (box && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Up and Down walk the table, as over any other cell; the view closes this editor.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier) {
            // Walks up the parents to the first item view, since the editor sits inside the view's
            // viewport.
            for (QWidget *at = box->parentWidget(); at; at = at->parentWidget()) {
                if (auto *view = qobject_cast<QAbstractItemView *>(at)) {
                    QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers());
                    QCoreApplication::sendEvent(view, &forwarded);
                    // The key is consumed here; with no view above, it falls through to the base
                    // filter.
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
