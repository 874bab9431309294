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

QString RangeCheckDelegate::widthRefusal(const ValueRange &range, const QString &text)
{
    const int width = fieldWidth(range);
    const QString value = text.trimmed();
    if (width == 0 || value.size() <= width)
        return QString();
    return tr("%1: \"%2\" is refused; the field takes at most %3 characters and the value must be a number from %4.")
        .arg(range.name(), value)
        .arg(width)
        .arg(range.rangeText());
}

// The state fitField keeps for one field: the value it holds for the project (kept), and
// whether the text is being typed, so that the digits on the way to a value are not judged
// as values of their own.
class FieldGuard : public QObject
{
public:
    FieldGuard(QLineEdit *edit, const ValueRange &range) : QObject(edit), edit(edit), range(range), kept(edit->text())
    {
        setObjectName(QLatin1String(name));
        edit->installEventFilter(this);
        // Typing, pasting and inserting change the text as edits; setText does not.
        connect(edit, &QLineEdit::textEdited, this, [this] { judge(true); });
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!edited)
                judge(false);
            edited = false;
        });
        connect(edit, &QLineEdit::editingFinished, this, [this] { judgeWhole(); });
    }

    static FieldGuard *of(QLineEdit *edit)
    {
        return static_cast<FieldGuard *>(edit->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly));
    }

    void showStored(const QString &stored)
    {
        kept = stored;
        restore();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After a refusal the keys still on their way would land on the value given back:
        // they belong to the refused text and are dropped until the refusal has been shown.
        if (watched == edit && refused && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char *name = "qzw_fieldGuard";

    // An edit is judged for its width at once and as a value when it ends; text set otherwise
    // is a whole value at once.
    void judge(bool edit)
    {
        if (restoring)
            return;
        edited = edit;
        const QString text = this->edit->text();
        const QString refusal = edit ? RangeCheckDelegate::widthRefusal(range, text) : wholeRefusal(text);
        if (!refusal.isEmpty())
            refuse(refusal);
        else if (!edit)
            kept = text;
    }

    void judgeWhole()
    {
        const QString text = edit->text();
        if (restoring || text == kept)
            return;
        const QString refusal = wholeRefusal(text);
        if (refusal.isEmpty())
            kept = text;
        else
            refuse(refusal);
    }

    // The range names a value it refuses; the width, one it takes with characters too many.
    QString wholeRefusal(const QString &text) const
    {
        const QString refusal = ValueRanges::typedRefusal(nullptr, range, text, 0);
        return refusal.isEmpty() ? RangeCheckDelegate::widthRefusal(range, text) : refusal;
    }

    void refuse(const QString &refusal)
    {
        restore();
        RangeCheckDelegate::showRefusal(edit, refusal);
        refused = true;
        QTimer::singleShot(0, this, [this] { refused = false; });
    }

    void restore()
    {
        restoring = true;
        edit->setText(kept);
        restoring = false;
        edited = false;
    }

    QLineEdit *edit;
    const ValueRange &range;
    QString kept;
    bool edited = false;
    bool restoring = false;
    bool refused = false;
};

void RangeCheckDelegate::fitField(QLineEdit *edit, const ValueRange &range)
{
    if (!FieldGuard::of(edit))
        new FieldGuard(edit, range);
}

void RangeCheckDelegate::showStored(QLineEdit *edit, const QString &stored)
{
    if (FieldGuard *guard = FieldGuard::of(edit))
        guard->showStored(stored);
    else
        edit->setText(stored);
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
    // No width on the editor: it shows a stored value whole, and what it holds is judged as a
    // whole when it is committed (setModelData).
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void RangeCheckDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    const QString typed = edit ? edit->text() : QString();
    QString refusal;
    if (edit && typed != index.data(Qt::EditRole).toString()) {
        if (check)
            refusal = check(index, typed);
        if (const ValueRange *cellRange = rangeOf(index); refusal.isEmpty() && cellRange)
            refusal = widthRefusal(*cellRange, typed);
    }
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
