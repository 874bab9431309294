#include "rangecheckdelegate.h"

#include "guihelper.h"

#include "database/valueranges.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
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
    return row < 0 ? onColumn(view, column, std::move(check)) : onCell(view, row, column, std::move(check));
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
    // The message comes once the editor has closed: a modal box inside the commit would take
    // the focus from the editor and commit it again. One box at a time.
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [parent = QPointer<QWidget>(view), refusal] {
        GuiHelper::showMessageBox(parent, QCoreApplication::applicationName(), refusal,
                                  tr("The field keeps its value."), QMessageBox::Ok, QMessageBox::Warning);
        showing = false;
    });
}
