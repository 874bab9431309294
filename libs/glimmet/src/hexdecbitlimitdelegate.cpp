/*
 * An item delegate for cells holding integers, written in decimal or with "0x". Each cell's limit
 * comes from a bit length and an absolute maximum that the model keeps under BitLengthRole and
 * AbsMaxRole. Cells above their limit are painted in bold red and the limit appears as a tooltip.
 * When the delegate's parent is a QTableWidget, setEditorData reports a cell's validity through
 * sigValidityChanged, and isValid checks every cell of that table that uses this delegate.
 */
#include "hexdecbitlimitdelegate.h"

#include "helper.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolTip>

#include <limits>

namespace {

// "0x" reads hexadecimal, a leading 0 octal, anything else decimal. What does not convert
// counts as 0.
int cellValue(const QModelIndex &index)
{
    return Helper::toInt32(index.data(Qt::DisplayRole).toString());
}

} // namespace

HexDecBitLimitDelegate::HexDecBitLimitDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

HexDecBitLimitDelegate::~HexDecBitLimitDelegate() = default;

// Largest unsigned value in bitLength bits; for example, 8 bits give 255. Less than one bit gives
// 0, and 31 bits or more give INT_MAX, so the shift never leaves the int range.
int HexDecBitLimitDelegate::calculateMaxValue(int bitLength) const
{
    if (bitLength < 1)
        return 0;
    if (bitLength >= 31)
        return std::numeric_limits<int>::max();
    return int((1u << bitLength) - 1);
}

int HexDecBitLimitDelegate::getMax(const QModelIndex &index) const
{
    const int bitLength = index.model() ? index.data(BitLengthRole).toInt() : 0;
    // The larger limit wins: 4 bits (15) with an AbsMaxRole of 100 gives 100. With neither role
    // set, the maximum is 0.
    return qMax(calculateMaxValue(bitLength), index.data(AbsMaxRole).toInt());
}

bool HexDecBitLimitDelegate::isIndexValid(const QModelIndex &index) const
{
    return cellValue(index) <= getMax(index);
}

QWidget *HexDecBitLimitDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    // Accepts decimal digits, or "0x" followed by hex digits, with no sign and no upper-case "X".
    editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(0x[0-9a-fA-F]+|[0-9]+)$")), editor));
    return editor;
}

void HexDecBitLimitDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    if (!lineEdit)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    lineEdit->setText(text);
    bool ok = false;
    const int value = Helper::toInt32(text, &ok);
    // Text that does not convert emits no validity signal.
    if (ok)
        checkAndEmitValidity(index, value);
}

void HexDecBitLimitDelegate::checkAndEmitValidity(const QModelIndex &index, int value) const
{
    // Only a delegate whose parent is a QTableWidget emits, passing that table's item for the
    // cell.
    if (auto *table = qobject_cast<QTableWidget *>(parent()))
        Q_EMIT sigValidityChanged(table->item(index.row(), index.column()), value <= getMax(index));
}

void HexDecBitLimitDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem shown(option);
    // Only the copy of the style option changes, so other cells keep the view's own colours.
    if (!isIndexValid(index)) {
        shown.palette.setBrush(QPalette::All, QPalette::Text, QBrush(Qt::red));
        shown.font.setWeight(QFont::Bold);
    }
    QStyledItemDelegate::paint(painter, shown, index);
}

bool HexDecBitLimitDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && index.row() >= 0 && index.column() >= 0 && index.model()) {
        const int bitLength = index.data(BitLengthRole).toInt();
        const int max = getMax(index);
        // A maximum of 0, as when no roles are set, falls back to the default tooltip handling.
        if (max > 0) {
            // Example: a maximum of 255 from 8 bits reads "Max Value: 255 / 0xff - 8 Bits".
            QString text = QStringLiteral("Max Value: %1 / 0x%2").arg(max).arg(max, 0, 16);
            if (bitLength > 0)
                text += QStringLiteral(" - %1 Bits").arg(bitLength);
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool HexDecBitLimitDelegate::isValid() const
{
    // Without a table parent there is nothing to check, and the result is true.
    auto *table = qobject_cast<QTableWidget *>(parent());
    if (!table)
        return true;
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (table->itemDelegateForIndex(index) == this && !isIndexValid(index))
                return false;
        }
    }
    return true;
}
