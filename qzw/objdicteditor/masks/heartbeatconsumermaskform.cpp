/*
 * Edits a heartbeat consumer object as a table of node-ID and consumer time, one row per sub-index
 * from 1 up. loadData fills rows through insertRow and keeps a snapshot of their values, and the
 * context menu's add and delete actions change rows. saveData compares the rows with the snapshot.
 * When they differ, it rewrites sub-indices 1 to n in row order, sets sub-index 0 to n and deletes
 * every sub-index above n.
 */
#include "heartbeatconsumermaskform.h"

#include "guihelper.h"
#include "helper.h"
#include "odlane/canopentypes.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { NodeColumn = 0, TimeColumn = 1 };
constexpr int rowHeight = 25;
constexpr int cellHeight = 22;
// Consumer time in ms for a row added from the context menu.
constexpr int newEntryTime = 1000;

QSpinBox *cellSpin(const QTableWidget *table, int row, int column)
{
    return qobject_cast<QSpinBox *>(table->cellWidget(row, column));
}

} // namespace

HeartbeatConsumerMaskForm::HeartbeatConsumerMaskForm(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("HeartbeatConsumerMaskForm"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(tr("Heartbeat Consumer Configuration"), this);
    title->setObjectName(QStringLiteral("label"));
    QFont font = title->font();
    font.setPointSize(10);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);

    tblConsumer = new QTableWidget(0, 2, this);
    tblConsumer->setObjectName(QStringLiteral("tblConsumer"));
    tblConsumer->setAccessibleName(tr("Heartbeat consumers"));
    tblConsumer->setHorizontalHeaderLabels({tr("Node-Id"), tr("Consumer Time (ms)")});
    tblConsumer->setAlternatingRowColors(true);
    tblConsumer->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblConsumer->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tblConsumer->horizontalHeader()->setSortIndicatorShown(false);
    tblConsumer->horizontalHeader()->setStretchLastSection(true);
    tblConsumer->verticalHeader()->setDefaultSectionSize(rowHeight);
    tblConsumer->setContextMenuPolicy(Qt::CustomContextMenu);
    // Right-clicks on the table itself arrive here; those on the cell spin boxes are connected in
    // insertRow.
    connect(tblConsumer, &QWidget::customContextMenuRequested, this, &HeartbeatConsumerMaskForm::displayContextMenu);
    layout->addWidget(tblConsumer);

    addAction = new QAction(tr("Add entry"), this);
    connect(addAction, &QAction::triggered, this, &HeartbeatConsumerMaskForm::addEntry);
    deleteAction = new QAction(tr("Delete entry"), this);
    connect(deleteAction, &QAction::triggered, this, &HeartbeatConsumerMaskForm::deleteEntry);
}

void HeartbeatConsumerMaskForm::insertRow(int row, int nodeId, int time)
{
    tblConsumer->insertRow(row);
    tblConsumer->setRowHeight(row, rowHeight);
    // Both spin boxes are created without a parent; setCellWidget below hands them to the table.
    auto *node = new QSpinBox;
    node->setRange(0, 127);
    node->setValue(nodeId);
    node->setAccessibleName(tr("Node-Id"));
    auto *timeBox = new QSpinBox;
    timeBox->setRange(0, 65535);
    timeBox->setSingleStep(100);
    timeBox->setSuffix(tr(" ms"));
    timeBox->setValue(time);
    timeBox->setAccessibleName(tr("Consumer Time"));
    for (QSpinBox *box : {node, timeBox}) {
        box->setMaximumHeight(cellHeight);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, &HeartbeatConsumerMaskForm::displayContextMenu);
        // The filter lets eventFilter take wheel events away from the spin box.
        box->installEventFilter(this);
    }
    tblConsumer->setCellWidget(row, NodeColumn, node);
    tblConsumer->setCellWidget(row, TimeColumn, timeBox);
}

QList<QPair<int, int>> HeartbeatConsumerMaskForm::entries() const
{
    QList<QPair<int, int>> rows;
    for (int row = 0; row < tblConsumer->rowCount(); ++row)
        rows.append({cellSpin(tblConsumer, row, NodeColumn)->value(), cellSpin(tblConsumer, row, TimeColumn)->value()});
    return rows;
}

bool HeartbeatConsumerMaskForm::loadData()
{
    tblConsumer->setRowCount(0);
    if (database)
        for (const quint8 sub : database->getSubIndexList(line, index, 1)) {
            // Node-ID in bits 16-23 and time in ms in bits 0-15, so 0x000503E8 becomes node 5 with
            // 1000 ms.
            const quint32 value = storedValue(index, sub);
            // Bits 24-31 are reserved; a node-ID the field cannot hold shows as its maximum.
            insertRow(tblConsumer->rowCount(), qMin(int((value >> 16) & 0xFF), 127), int(value & 0xFFFF));
        }
    // Snapshot of the rows as loaded; saveData writes nothing while the table still matches it.
    loaded = entries();
    return true;
}

void HeartbeatConsumerMaskForm::addEntry()
{
    const int row = tblConsumer->currentRow();
    // Adding needs a selected row, so an empty table gets no row this way.
    if (row < 0)
        return;
    if (tblConsumer->rowCount() >= maxEntries) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                        tr("Heartbeat consumers: the table holds at most %1 entries.").arg(maxEntries),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // The new row goes below the current one with node-ID row + 2: selecting row 0 gives node 2 in
    // row 1.
    insertRow(row + 1, row + 2, newEntryTime);
}

void HeartbeatConsumerMaskForm::deleteEntry()
{
    const int row = tblConsumer->currentRow();
    // Row 0 is never deleted.
    if (row > 0)
        tblConsumer->removeRow(row);
}

int HeartbeatConsumerMaskForm::rowOf(const QWidget *cellWidget) const
{
    for (int row = 0; row < tblConsumer->rowCount(); ++row)
        if (tblConsumer->cellWidget(row, NodeColumn) == cellWidget || tblConsumer->cellWidget(row, TimeColumn) == cellWidget)
            return row;
    return -1;
}

void HeartbeatConsumerMaskForm::displayContextMenu(const QPoint &point)
{
    auto *source = qobject_cast<QWidget *>(sender());
    QPoint global;
    if (source == tblConsumer) {
        // The table reports viewport coordinates and a spin box its own, so each point is mapped
        // from its own widget.
        global = tblConsumer->viewport()->mapToGlobal(point);
    } else {
        const int row = source ? rowOf(source) : -1;
        if (row < 0)
            return;
        tblConsumer->selectRow(row);
        global = source->mapToGlobal(point);
    }
    const int row = tblConsumer->currentRow();
    // Enabled by the same rules addEntry and deleteEntry check: add needs a current row and room
    // below maxEntries, and delete needs a current row past the first.
    addAction->setEnabled(row >= 0 && tblConsumer->rowCount() < maxEntries);
    deleteAction->setEnabled(row > 0);
    QMenu *menu = GuiHelper::reusableMenu(this, QStringLiteral("consumerMenu"));
    menu->addAction(addAction);
    menu->addAction(deleteAction);
    // Not exec(): no nested event loop that could re-enter the mask.
    menu->popup(global);
}

bool HeartbeatConsumerMaskForm::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel scrolls the page, never a value in the table.
    if (event->type() == QEvent::Wheel && qobject_cast<QSpinBox *>(watched)) {
        QCoreApplication::sendEvent(this, event);
        return true;
    }
    return ValueMask::eventFilter(watched, event);
}

bool HeartbeatConsumerMaskForm::createEntry(quint8 sub)
{
    // A new sub-index copies the record of the first existing one. Only when none is left is a
    // fresh rw UNSIGNED32 record built.
    const QList<quint8> existing = database->getSubIndexList(line, index, 1);
    if (!existing.isEmpty())
        return database->copySubIndex(line, index, existing.first(), sub);
    ObjectDataBase::SUBINDEX_DATA_T record;
    record.name = tr("Consumer heartbeat time");
    record.datatype = CAN::DT_UNSIGNED32;
    record.accesstype = QStringLiteral("rw");
    return database->addSubIndex(line, index, sub, record);
}

bool HeartbeatConsumerMaskForm::saveData()
{
    const QList<QPair<int, int>> rows = entries();
    // An unchanged table skips the database entirely, even when no database is set.
    if (rows == loaded)
        return true;
    if (!database)
        return false;
    bool ok = true;
    for (int r = 0; r < rows.size(); ++r) {
        const auto sub = quint8(r + 1);
        // A sub-index that is missing and cannot be created fails the save but not the remaining
        // rows.
        if (!database->hasSubIndex(line, index, sub) && !createEntry(sub)) {
            ok = false;
            continue;
        }
        // Node-ID in the high word and time in the low word: node 5 with 1000 ms gives the value
        // 0x000503E8.
        ok = store(index, sub, hexText(quint32(rows.at(r).first) * 65536u + quint32(rows.at(r).second))) && ok;
    }
    // store runs before && ok, so each write is tried even after an earlier failure.
    ok = store(index, 0, QString::number(rows.size())) && ok;
    // Every sub-index above the row count is deleted: 3 rows after 5 delete sub-indices 4 and 5.
    for (const quint8 sub : database->getSubIndexList(line, index, quint8(rows.size() + 1)))
        ok = database->deleteSubIndex(line, index, sub, false) && ok;
    // The snapshot moves only on full success, so a failed save is tried again on the next save.
    if (ok)
        loaded = rows;
    return ok;
}
