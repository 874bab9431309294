#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QAbstractSpinBox;
class QLineEdit;
struct ValueRange;

// Refuses a number typed into a table cell outside the cell's range where it is typed: the
// cell keeps its value and a message names the field and the range. A silently cut or clamped
// number would give the project another identifier than the one typed.
class RangeCheckDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The refusal of text typed into index (ValueRange::refusal); empty takes it.
    using Check = std::function<QString(const QModelIndex &index, const QString &typed)>;

    // The view owns the delegate, set for one row or one column; the cells the check takes
    // are written as any other delegate writes them.
    static RangeCheckDelegate *onRow(QAbstractItemView *view, int row, Check check);
    static RangeCheckDelegate *onColumn(QAbstractItemView *view, int column, Check check);
    // One cell: the row's other cells (an editable label) are written unchecked.
    static RangeCheckDelegate *onCell(QAbstractItemView *view, int row, int column, Check check);

    // A field with a range of its own (a signal's number, a time): the cell (row, column), or
    // every cell of column with row -1.
    static RangeCheckDelegate *forField(QAbstractItemView *view, int row, int column, const ValueRange &range);

    // The range of the cells the delegate checks (column -1: every cell it is set for): their
    // editors get its width (fitField). nullptr: none.
    void setRange(const ValueRange *cellRange, int cellColumn = -1);
    const ValueRange *rangeOf(const QModelIndex &index) const;

    // The one width of a field from its key's range: one character more than its longest value
    // in range, so that a longer number stays outside the range and is refused by the check
    // with the field's name, never cut to one inside; no limit where the range takes texts of
    // any length. Characters refused past the width are named with the field and its range.
    static void fitField(QLineEdit *edit, const ValueRange &range);
    // The width fitField gives; 0 for no limit.
    static int fieldWidth(const ValueRange &range);
    // A spin box names what it refuses to take, the field (label) and its limits, instead of
    // keeping the digits before the refused one without a word.
    static void nameRefusedInput(QAbstractSpinBox *box, const QString &label);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    RangeCheckDelegate(QAbstractItemView *view, Check check);
    // Shows refusal once the event that led to it is done: a modal box inside an editor's
    // commit would take the focus from the editor and commit it again. One box at a time.
    static void showRefusal(QWidget *parent, const QString &refusal);

    QAbstractItemView *view;
    Check check;
    const ValueRange *range = nullptr;
    int column = -1;
};
