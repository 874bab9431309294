#pragma once

#include <QList>
#include <QPair>
#include <QStyledItemDelegate>
#include <QVariant>

class QTableWidgetItem;

// A table cell that offers a choice keeps it as item data: the cell shows the chosen entry, so
// a screen reader walking the table reads the value there (and the row through the cell's
// description), and a combo box is the cell's editor only while it is edited. Cells without
// choices are edited as usual.
//
// With the choice's editor open, Up and Down still walk the table; F4, Alt+Down or a typed
// letter choose, as in any combo box.
class ChoiceDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using Choices = QList<QPair<QString, QVariant>>;
    static constexpr int ValueRole = Qt::UserRole;
    static constexpr int ChoiceTextsRole = Qt::UserRole + 1;
    static constexpr int ChoiceValuesRole = Qt::UserRole + 2;

    explicit ChoiceDelegate(QObject *parent = nullptr);

    // The item offers choices and holds value: it shows the entry of that value, or
    // otherText for a value none of the choices has (a stored value kept as it is).
    static void setChoices(QTableWidgetItem *item, const Choices &choices, const QVariant &value,
                           const QString &otherText = QString());
    static bool hasChoices(const QTableWidgetItem *item);
    static QVariant value(const QTableWidgetItem *item);
    // Makes the entry at position the item's value, as a user's choice does.
    static void choose(QTableWidgetItem *item, int position);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
