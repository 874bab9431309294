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

    // The range of the cells the delegate checks (column -1: every cell it is set for): what
    // their editors hold is judged for its width too when it is committed. nullptr: none.
    void setRange(const ValueRange *cellRange, int cellColumn = -1);
    const ValueRange *rangeOf(const QModelIndex &index) const;

    // The one width of a field from its key's range: one character more than its longest value
    // in range; 0 for no limit, where the range takes texts of any length. Nothing is cut to it:
    // a longer text (blanks around it aside) is refused like one outside the range.
    static int fieldWidth(const ValueRange &range);
    // The refusal of text in a field of range for its width; empty when it fits.
    static QString widthRefusal(const ValueRange &range, const QString &text);
    // Guards a field of range against taking anything but a whole value it takes. What the
    // user types (or pastes, or inserts) is judged when the edit ends (Return, the focus
    // leaves), text set any other way (the accessibility bus) at once, and text longer than the
    // width as soon as it is there; a refused text is named with the field and its range, and
    // the field gets back the value it had. No maxLength: a value is never cut to one the
    // range takes, nor a stored one shown cut.
    static void fitField(QLineEdit *edit, const ValueRange &range);
    // Shows what the project stores in a field fitField guards, whole and unjudged: a stored
    // value outside the range is the check's and the save's to name, not the field's to drop.
    static void showStored(QLineEdit *edit, const QString &stored);
    // A spin box names what it refuses to take, the field (label) and its limits, instead of
    // keeping the digits before the refused one without a word.
    static void nameRefusedInput(QAbstractSpinBox *box, const QString &label);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    RangeCheckDelegate(QAbstractItemView *view, Check check);
    friend class FieldGuard;
    // Shows refusal once the event that led to it is done: a modal box inside an editor's
    // commit would take the focus from the editor and commit it again. One box at a time.
    static void showRefusal(QWidget *parent, const QString &refusal);

    QAbstractItemView *view;
    Check check;
    const ValueRange *range = nullptr;
    int column = -1;
};
