#include "rangecheckdelegate.h"

#include "guihelper.h"

#include "database/valueranges.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>

RangeCheckDelegate::RangeCheckDelegate(QAbstractItemView *view, Check check)
    : QStyledItemDelegate(view), view(view), check(std::move(check))
{
}

RangeCheckDelegate *RangeCheckDelegate::onRow(QAbstractItemView *view, int row, Check check)
{
    auto *delegate = new RangeCheckDelegate(view, std::move(check));
    view->setItemDelegateForRow(row, delegate);
    return delegate;
}

RangeCheckDelegate *RangeCheckDelegate::onColumn(QAbstractItemView *view, int column, Check check)
{
    auto *delegate = new RangeCheckDelegate(view, std::move(check));
    view->setItemDelegateForColumn(column, delegate);
    return delegate;
}

RangeCheckDelegate *RangeCheckDelegate::onCell(QAbstractItemView *view, int row, int column, Check check)
{
    return onRow(view, row, [column, check = std::move(check)](const QModelIndex &index, const QString &typed) {
        return index.column() == column ? check(index, typed) : QString();
    });
}

RangeCheckDelegate *RangeCheckDelegate::forField(QAbstractItemView *view, int row, int column, const ValueRange &range)
{
    Check check = [&range](const QModelIndex &, const QString &typed) {
        return ValueRanges::typedRefusal(nullptr, range, typed, 0);
    };
    RangeCheckDelegate *delegate =
        row < 0 ? onColumn(view, column, std::move(check)) : onCell(view, row, column, std::move(check));
    delegate->setRange(&range, column);
    return delegate;
}

void RangeCheckDelegate::setRange(const ValueRange *cellRange, int cellColumn)
{
    range = cellRange;
    column = cellColumn;
}

const ValueRange *RangeCheckDelegate::rangeOf(const QModelIndex &index) const
{
    return column < 0 || index.column() == column ? range : nullptr;
}

int RangeCheckDelegate::fieldWidth(const ValueRange &range)
{
    const int width = range.textWidth();
    return width > 0 ? width + 1 : 0;
}

void RangeCheckDelegate::fitField(QLineEdit *edit, const ValueRange &range)
{
    const int width = fieldWidth(range);
    if (width == 0)
        return;
    edit->setMaxLength(width);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, &range, width] {
        showRefusal(edit, tr("%1: the field takes at most %2 characters; the value must be a number from %3.")
                              .arg(range.name())
                              .arg(width)
                              .arg(range.rangeText()));
    });
}

void RangeCheckDelegate::nameRefusedInput(QAbstractSpinBox *box, const QString &label)
{
    auto *edit = box->findChild<QLineEdit *>();
    if (!edit)
        return;
    QObject::connect(edit, &QLineEdit::inputRejected, box, [box, label] {
        const auto *spin = qobject_cast<const QSpinBox *>(box);
        const QString limits = spin ? tr("a number from %1 to %2").arg(spin->minimum()).arg(spin->maximum())
                                    : tr("a value the field offers");
        showRefusal(box, tr("%1: the field takes %2.").arg(label, limits));
    });
}

QWidget *RangeCheckDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The box about characters past the width takes the focus and so commits the editor; the
    // check's refusal of what it held waits behind that box, which has named the field.
    const ValueRange *cellRange = rangeOf(index);
    if (auto *edit = qobject_cast<QLineEdit *>(editor); cellRange && edit)
        fitField(edit, *cellRange);
    return editor;
}

void RangeCheckDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    const QString typed = edit ? edit->text() : QString();
    const QString refusal =
        edit && typed != index.data(Qt::EditRole).toString() && check ? check(index, typed) : QString();
    if (refusal.isEmpty()) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    showRefusal(view, refusal);
}

void RangeCheckDelegate::showRefusal(QWidget *parent, const QString &refusal)
{
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [parent = QPointer<QWidget>(parent), refusal] {
        GuiHelper::showMessageBox(parent, QCoreApplication::applicationName(), refusal,
                                  tr("The field keeps its value."), QMessageBox::Ok, QMessageBox::Warning);
        showing = false;
    });
}
