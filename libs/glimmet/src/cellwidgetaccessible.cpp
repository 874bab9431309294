/*
 * Puts the widgets a QTableWidget shows in its cells on the accessibility bus by wrapping Qt's own
 * table interface. The factory answers only for QTableWidget. It marks the table as in making,
 * asks Qt for its usual interface, which reaches the factory again and gets null there, and wraps
 * the result. The wrapper forwards text, role, state and every table query to Qt's interface, and
 * it lists the shown cell widgets after Qt's children.
 */
#include "cellwidgetaccessible_p.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QTableWidget>

#include <algorithm>

namespace {

// Tables whose interface is being made: while Qt's own one is asked for, the factory steps aside.
QSet<QObject *> &tablesInMaking()
{
    // A function-local static, built on first use. Only the factory changes it, and only for the
    // span of one nested query.
    static QSet<QObject *> tables;
    return tables;
}

// Qt's table interface with the table's shown cell widgets added after its cells.
class CellWidgetTableAccessible : public QAccessibleInterface, public QAccessibleTableInterface
{
public:
    CellWidgetTableAccessible(QTableWidget *table, QAccessibleInterface *qtTable)
        : table(table)
        , inner(qtTable)
        , innerId(QAccessible::uniqueId(qtTable))
    {
    }

    // Deleted only when the cache still holds that very interface under the id taken at
    // construction; an interface already gone or replaced is left alone.
    ~CellWidgetTableAccessible() override
    {
        // Qt's interface is ours to end: the cache forgets it when it deletes ours.
        if (QAccessible::accessibleInterface(innerId) == inner)
            QAccessible::deleteAccessibleInterface(innerId);
    }

    bool isValid() const override { return table && inner->isValid(); }
    QObject *object() const override { return table; }
    QWindow *window() const override { return inner->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return inner->relations(match);
    }
    QAccessibleInterface *focusChild() const override
    {
        // A widget counts when it or anything inside it has the focus. The cell widgets are
        // checked before Qt's cells.
        for (QWidget *widget : cellWidgets())
            if (widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()))
                return QAccessible::queryAccessibleInterface(widget);
        return inner->focusChild();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The point is in screen coordinates, so each widget's rectangle is mapped to global
        // before the test. Widgets win over the cell beneath them.
        for (QWidget *widget : cellWidgets())
            if (QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(widget);
        return inner->childAt(x, y);
    }
    QAccessibleInterface *parent() const override { return inner->parent(); }
    QAccessibleInterface *child(int index) const override
    {
        // Qt's own children keep their indices and the widgets follow. With 12 cells and 2
        // widgets, index 13 gives the second widget and 14 gives null.
        const int cells = inner->childCount();
        if (index < cells)
            return inner->child(index);
        const QList<QWidget *> widgets = cellWidgets();
        return index - cells < widgets.size() ? QAccessible::queryAccessibleInterface(widgets.at(index - cells))
                                              : nullptr;
    }
    int childCount() const override { return inner->childCount() + int(cellWidgets().size()); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only a widget child can be one of the cell widgets. Anything else, or a widget not shown
        // in a cell, is looked up by Qt's interface.
        if (child && child->object() && child->object()->isWidgetType()) {
            const int at = int(cellWidgets().indexOf(static_cast<QWidget *>(child->object())));
            if (at >= 0)
                return inner->childCount() + at;
        }
        return inner->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return inner->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { inner->setText(t, text); }
    QRect rect() const override { return inner->rect(); }
    QAccessible::Role role() const override { return inner->role(); }
    QAccessible::State state() const override { return inner->state(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Answering the table type itself keeps this wrapper as the table for callers; every other
        // interface type is Qt's.
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return inner->interface_cast(type);
    }

    QAccessibleInterface *caption() const override { return tableOf()->caption(); }
    QAccessibleInterface *summary() const override { return tableOf()->summary(); }
    QAccessibleInterface *cellAt(int row, int column) const override { return tableOf()->cellAt(row, column); }
    int selectedCellCount() const override { return tableOf()->selectedCellCount(); }
    QList<QAccessibleInterface *> selectedCells() const override { return tableOf()->selectedCells(); }
    QString columnDescription(int column) const override { return tableOf()->columnDescription(column); }
    QString rowDescription(int row) const override { return tableOf()->rowDescription(row); }
    int selectedColumnCount() const override { return tableOf()->selectedColumnCount(); }
    int selectedRowCount() const override { return tableOf()->selectedRowCount(); }
    int columnCount() const override { return tableOf()->columnCount(); }
    int rowCount() const override { return tableOf()->rowCount(); }
    QList<int> selectedColumns() const override { return tableOf()->selectedColumns(); }
    QList<int> selectedRows() const override { return tableOf()->selectedRows(); }
    bool isColumnSelected(int column) const override { return tableOf()->isColumnSelected(column); }
    bool isRowSelected(int row) const override { return tableOf()->isRowSelected(row); }
    bool selectRow(int row) override { return tableOf()->selectRow(row); }
    bool selectColumn(int column) override { return tableOf()->selectColumn(column); }
    bool unselectRow(int row) override { return tableOf()->unselectRow(row); }
    bool unselectColumn(int column) override { return tableOf()->unselectColumn(column); }
    void modelChange(QAccessibleTableModelChangeEvent *event) override { tableOf()->modelChange(event); }

private:
    // Never null here, because the factory wraps only interfaces that have a table interface.
    QAccessibleTableInterface *tableOf() const { return inner->tableInterface(); }

    // The shown widgets of cells: cell widgets and open editors, in reading order.
    QList<QWidget *> cellWidgets() const
    {
        QList<QWidget *> widgets;
        if (!table)
            return widgets;
        for (QObject *child : table->viewport()->children()) {
            if (!child->isWidgetType())
                continue;
            auto *widget = static_cast<QWidget *>(child);
            // A replaced cell widget lingers until its deferred deletion: it no longer counts.
            if (!widget->isWindow() && !widget->isHidden()
                && table->indexWidget(table->indexAt(widget->geometry().center())) == widget)
                widgets.append(widget);
        }
        // Stable sort by top edge, then left edge: a widget at y 20, x 50 comes before one at y
        // 40, x 10.
        std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget *a, const QWidget *b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return widgets;
    }

    QPointer<QTableWidget> table;
    QAccessibleInterface *inner;
    QAccessible::Id innerId;
};

QAccessibleInterface *cellWidgetTableFactory(const QString &className, QObject *object)
{
    // Any other class name, or a table whose Qt interface is being asked for right now, gets null
    // so that Qt's default applies.
    if (className != QLatin1String("QTableWidget") || tablesInMaking().contains(object))
        return nullptr;
    auto *table = qobject_cast<QTableWidget *>(object);
    if (!table)
        return nullptr;
    // Marking the table makes the nested query below skip this factory. The mark is dropped at
    // once, so the next query for this table is wrapped again.
    tablesInMaking().insert(object);
    QAccessibleInterface *qtTable = QAccessible::queryAccessibleInterface(object);
    tablesInMaking().remove(object);
    // Without Qt's interface or its table part there is nothing to wrap, so the table keeps
    // whatever Qt gives.
    if (!qtTable || !qtTable->tableInterface())
        return nullptr;
    return new CellWidgetTableAccessible(table, qtTable);
}

} // namespace

namespace glimmet_private {

void installCellWidgetAccessibility()
{
    // Removing first keeps repeated calls from installing the factory twice.
    QAccessible::removeFactory(cellWidgetTableFactory);
    QAccessible::installFactory(cellWidgetTableFactory);
}

} // namespace glimmet_private
