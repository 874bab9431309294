#include "tablefocus_p.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

// The item view that holds widget: the view itself, its editor or a widget in its cells.
QAbstractItemView *viewOf(QWidget *widget)
{
    for (QWidget *at = widget; at && !at->isWindow(); at = at->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(at))
            return view;
    return nullptr;
}

// The control Tab (forward) or Shift+Tab reaches from the view, as Qt would choose it, with the
// view's own children left out.
QWidget *neighbourOutside(QAbstractItemView *view, bool forward)
{
    QWidget *window = view->window();
    QWidget *at = view;
    while (true) {
        at = forward ? at->nextInFocusChain() : at->previousInFocusChain();
        if (!at || at == view)
            return nullptr;
        if (view->isAncestorOf(at) || at->window() != window || at->focusProxy())
            continue;
        if ((at->focusPolicy() & Qt::TabFocus) && at->isEnabled() && at->isVisibleTo(window))
            return at;
    }
}

class TableTabFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto *view = qobject_cast<QAbstractItemView *>(watched))
                view->setTabKeyNavigation(false);
            return false;
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        // Only where the key is first delivered: the focus widget.
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != QApplication::focusWidget())
            return false;
        QAbstractItemView *view = viewOf(widget);
        if (!view || view->tabKeyNavigation())
            return false;
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        QWidget *next = neighbourOutside(view, forward);
        if (!next)
            return false;
        // An open editor loses the focus and so hands its text to the cell.
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

} // namespace

namespace glimmet_private {

void installTableTabNavigation()
{
    // Owned by the application: a later application gets a filter of its own.
    static QPointer<TableTabFilter> filter;
    if (filter)
        return;
    filter = new TableTabFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace glimmet_private
