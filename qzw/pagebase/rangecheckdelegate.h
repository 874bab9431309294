#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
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

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    RangeCheckDelegate(QAbstractItemView *view, Check check);

    QAbstractItemView *view;
    Check check;
};
