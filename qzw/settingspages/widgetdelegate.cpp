/*
 * Drives the editors of a table from what each index reports. createEditor picks a line edit,
 * combo box or check box by EditorKindRole, setEditorData loads the EditRole value into it, and
 * setModelData writes the widget's value back through setData. The combo box and check box emit
 * commitData as soon as the user acts, so the view calls setModelData at once. The combo box works
 * with a position, not text: the model's EditRole value for such a cell is an index into its
 * ChoicesRole list.
 */
#include "widgetdelegate.h"

#include "dynamichwtablemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

WidgetDelegate::WidgetDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *WidgetDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Editors are made in a const call; handing their data on is a signal of the delegate.
    auto *self = const_cast<WidgetDelegate *>(this);
    QWidget *editor = nullptr;
    // An unknown or missing kind returns null, so the cell gets no editor at all.
    switch (index.data(DynamicHWTableModel::EditorKindRole).toUInt()) {
    case DynamicHWTableModel::LineEditor: {
        auto *edit = new QLineEdit(parent);
        edit->setStyleSheet(QStringLiteral("QLineEdit { border: none; }"));
        editor = edit;
        break;
    }
    case DynamicHWTableModel::ComboEditor: {
        auto *box = new QComboBox(parent);
        box->addItems(index.data(DynamicHWTableModel::ChoicesRole).toStringList());
        // Permanent editors have no end of editing: a choice is handed on at once.
        connect(box, &QComboBox::activated, self, [self, box] { emit self->commitData(box); });
        editor = box;
        break;
    }
    case DynamicHWTableModel::CheckEditor: {
        auto *box = new QCheckBox(parent);
        connect(box, &QCheckBox::clicked, self, [self, box] { emit self->commitData(box); });
        editor = box;
        break;
    }
    default:
        return nullptr;
    }
    // The name comes from the ItemColumn sibling's display text, so assistive tools announce which
    // setting the editor changes.
    editor->setAccessibleName(index.siblingAtColumn(DynamicHWTableModel::ItemColumn).data().toString());
    return editor;
}

void WidgetDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // For a combo box this value is read as an index, so 2 selects the third choice.
    const QVariant value = index.data(Qt::EditRole);
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(value.toString());
    else if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setCurrentIndex(value.toInt());
    else if (auto *check = qobject_cast<QCheckBox *>(editor))
        check->setChecked(value.toBool());
}

void WidgetDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // Each branch writes the same kind of value its counterpart in setEditorData reads: text, a
    // position or a bool.
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
    else if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentIndex(), Qt::EditRole);
    else if (auto *check = qobject_cast<QCheckBox *>(editor))
        model->setData(index, check->isChecked(), Qt::EditRole);
}

void WidgetDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QRect rect = option.rect;
    // A check box's indicator sits at its left edge; the offset keeps it off the grid line.
    if (index.data(DynamicHWTableModel::EditorKindRole).toUInt() == DynamicHWTableModel::CheckEditor)
        rect.translate(10, 0);
    editor->setGeometry(rect);
}
