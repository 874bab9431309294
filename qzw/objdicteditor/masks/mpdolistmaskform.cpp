/*
 * Shows an MPDO scanner or dispatcher list as a table with one row per entry and writes it back as
 * whole sub-indices. MpdoListMask holds the shared flow: loadData turns each stored entry into a
 * row through fillRow, the buttons add and remove rows, and saveData turns each row back into a
 * value through rowValue and rewrites the list. The two subclasses differ only in how a 32- or
 * 64-bit entry value is split into columns. The busy flag marks changes the mask makes itself, so
 * that only user edits set the edited state and trigger name lookups.
 */
#include "mpdolistmaskform.h"

#include "basemainform.h"
#include "helper.h"
#include "odlane/canopentypes.h"
#include "servicetemplate.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The object name lets connectSlotsByName find the matching on_btn..._clicked slot.
QPushButton *listButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(100);
    return button;
}

} // namespace

MpdoListMask::MpdoListMask(const Layout &layout, QWidget *parent)
    : ValueMask(parent)
    , entryName(layout.entryName)
    , entryType(layout.entryType)
{
    setObjectName(QLatin1String(layout.formName));
    resize(layout.size);
    auto *vertical = new QVBoxLayout(this);
    auto *label = new QLabel(layout.title, this);
    label->setObjectName(QStringLiteral("label"));
    QFont titleFont = label->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    label->setFont(titleFont);
    vertical->addWidget(label);
    table = new QTableWidget(0, int(layout.headers.size()), this);
    table->setObjectName(QLatin1String(layout.tableName));
    table->setAccessibleName(layout.tableCaption);
    table->setHorizontalHeaderLabels(layout.headers);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    vertical->addWidget(table);
    auto *buttons = new QHBoxLayout;
    btnAdd = listButton("btnAdd", tr("Add Entry"), this);
    buttons->addWidget(btnAdd);
    buttons->addStretch();
    buttons->addWidget(listButton("btnRemove", tr("Remove Entry"), this));
    buttons->addStretch();
    buttons->addWidget(listButton("btnRemoveAll", tr("Remove All"), this));
    vertical->addLayout(buttons);
    // Changes made while busy come from the mask itself and do not count as user edits.
    connect(table, &QTableWidget::cellChanged, this, [this] {
        if (!busy)
            setEdited(true);
    });
}

void MpdoListMask::setEdited(bool on)
{
    edited = on;
    // Every change of the edited state also rechecks the row count, so Add is disabled once the
    // table holds maxEntries rows.
    btnAdd->setEnabled(table->rowCount() < maxEntries);
}

QString MpdoListMask::cellText(int row, int column) const
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

bool MpdoListMask::loadData()
{
    table->setRowCount(0);
    // Sub-indices from 1 upward are the entries; without a database the table stays empty.
    const QList<quint8> subs = database ? database->getSubIndexList(line, index, 1) : QList<quint8>();
    busy = true;
    for (int row = 0; row < subs.size(); ++row) {
        table->insertRow(row);
        fillRow(row, storedText(index, subs[row]));
    }
    busy = false;
    // Freshly loaded rows count as unedited, so saving straight after a load writes nothing.
    setEdited(false);
    return true;
}

void MpdoListMask::on_btnAdd_clicked()
{
    if (table->rowCount() >= maxEntries)
        return;
    busy = true;
    const int current = table->currentRow();
    // A new row goes directly below the current one, or at the end when no row is current.
    const int row = current >= 0 ? current + 1 : table->rowCount();
    table->insertRow(row);
    fillEmptyRow(row);
    busy = false;
    setEdited(true);
}

void MpdoListMask::on_btnRemove_clicked()
{
    const int current = table->currentRow();
    if (current < 0)
        return;
    busy = true;
    table->removeRow(current);
    busy = false;
    setEdited(true);
}

void MpdoListMask::on_btnRemoveAll_clicked()
{
    busy = true;
    for (int row = table->rowCount() - 1; row >= 0; --row)
        table->removeRow(row);
    busy = false;
    setEdited(true);
}

ObjectDataBase::SUBINDEX_DATA_T MpdoListMask::entryPattern() const
{
    // The first stored entry lends its attributes; a list without entries gets the entry type,
    // since the default record's type could not hold an entry.
    ObjectDataBase::SUBINDEX_DATA_T pattern;
    const QList<quint8> subs = database->getSubIndexList(line, index, 1);
    if (subs.isEmpty() || !database->getSubIndex(line, index, subs.first(), pattern))
        pattern.datatype = entryType;
    return pattern;
}

bool MpdoListMask::saveData()
{
    if (!database || !edited)
        return true;
    busy = true;
    bool written = true;
    // The pattern is taken before the old entries are deleted, because afterwards no first entry
    // would be left to copy.
    const ObjectDataBase::SUBINDEX_DATA_T pattern = entryPattern();
    for (const quint8 sub : database->getSubIndexList(line, index, 1))
        written = database->deleteSubIndex(line, index, sub, false) && written;
    // The count is capped at maxEntries so that sub-index row + 1 always fits in one byte.
    const int rows = qMin(table->rowCount(), maxEntries);
    for (int row = 0; row < rows; ++row) {
        ObjectDataBase::SUBINDEX_DATA_T entry = pattern;
        entry.name = entryName.arg(row + 1);
        entry.defaultvalue = ServiceTemplate::hexText(rowValue(row), 8);
        written = database->addSubIndex(line, index, quint8(row + 1), entry) && written;
    }
    // Sub-index 0 receives the number of entries written.
    written = store(index, 0, QString::number(rows)) && written;
    if (!written)
        BaseMainForm::reportRefusedWrite(this, tr("The list 0x%1 has not been written completely.").arg(index, 4, 16, QLatin1Char('0')),
                           database->getLastError());
    busy = false;
    // After a failed write the list stays edited, so a later save tries the whole list again.
    setEdited(!written);
    return written;
}

namespace {

enum ScannerColumn { ScanIndex, ScanSub, ScanBlock, ScanName };

} // namespace

MPDO_ScannerMaskForm::MPDO_ScannerMaskForm(QWidget *parent)
    : MpdoListMask({"MPDO_ScannerMaskForm", QSize(493, 387), tr("MPDO Object Scanner List"), "tblScannerList",
                    tr("MPDO Object Scanner List"), {tr("Index"), tr("Sub-Index"), tr("Block size"), tr("Name")},
                    QStringLiteral("Scan %1"), CAN::DT_UNSIGNED32},
                   parent)
{
    table->horizontalHeader()->setMinimumSectionSize(100);
    table->horizontalHeader()->setStretchLastSection(true);
    // Slots are connected here rather than in the base constructor, so one call covers both the
    // base buttons and on_tblScannerList_cellChanged; the table's object name must match that
    // slot.
    QMetaObject::connectSlotsByName(this);
}

MPDO_ScannerMaskForm::~MPDO_ScannerMaskForm()
{
    // Removing the table's items must not look up names any more.
    busy = true;
}

QString MPDO_ScannerMaskForm::scannedName(quint16 objectIndex, quint8 subIndex) const
{
    return database ? database->getSubIndexName(line, objectIndex, subIndex, true) : QString();
}

void MPDO_ScannerMaskForm::setNameItem(int row, const QString &name)
{
    auto *item = new QTableWidgetItem(name);
    // With no flags, the name cell can be neither selected nor edited; it only follows the index
    // and sub-index cells.
    item->setFlags(Qt::NoItemFlags);
    table->setItem(row, ScanName, item);
}

void MPDO_ScannerMaskForm::fillRow(int row, const QString &stored)
{
    // Entry layout: block size in bits 24..31, index in bits 8..23, sub-index in bits 0..7; stored
    // 0x08200001 gives index 0x2000, sub-index 0x01 and block size 8.
    const quint32 value = Helper::toUInt32(stored);
    const quint16 objectIndex = quint16(value >> 8);
    const quint8 subIndex = quint8(value);
    table->setItem(row, ScanIndex, new QTableWidgetItem(ServiceTemplate::hexText(objectIndex, 4)));
    table->setItem(row, ScanSub, new QTableWidgetItem(ServiceTemplate::hexText(subIndex, 2)));
    table->setItem(row, ScanBlock, new QTableWidgetItem(QString::number(value >> 24)));
    setNameItem(row, scannedName(objectIndex, subIndex));
}

void MPDO_ScannerMaskForm::fillEmptyRow(int row)
{
    // Every column gets an item, so cellText and the cellChanged slot find one in each cell.
    for (int column = ScanIndex; column < ScanName; ++column)
        table->setItem(row, column, new QTableWidgetItem(QString()));
    setNameItem(row, QString());
}

quint64 MPDO_ScannerMaskForm::rowValue(int row) const
{
    // The fields are not cut to their widths: a larger number carries into the fields above.
    const quint32 value = (Helper::toUInt32(cellText(row, ScanBlock)) << 24)
                          + Helper::toUInt32(cellText(row, ScanIndex)) * 256u + Helper::toUInt32(cellText(row, ScanSub));
    return value;
}

void MPDO_ScannerMaskForm::on_tblScannerList_cellChanged(int row, int column)
{
    // Only edits of the index and sub-index change the name; the mask's own fills and rows whose
    // cells are not yet all made are skipped.
    if (busy || column == ScanBlock || column == ScanName || !table->item(row, ScanIndex))
        return;
    QTableWidgetItem *name = table->item(row, ScanName);
    if (!name)
        return;
    const quint16 objectIndex = quint16(Helper::toUInt32(cellText(row, ScanIndex)));
    const quint8 subIndex = quint8(Helper::toUInt32(cellText(row, ScanSub)));
    name->setText(scannedName(objectIndex, subIndex));
}

namespace {

// Columns follow the entry's fields from the top bits down, and DispColumns is the column count.
enum DispatcherColumn { DispBlock, DispLocalIndex, DispLocalSub, DispSenderIndex, DispSenderSub, DispSenderNode, DispColumns };
// Lowest bit of each column's field.
constexpr int dispatcherShifts[] = {56, 40, 32, 16, 8, 0};

} // namespace

MPDO_DispachterForm::MPDO_DispachterForm(QWidget *parent)
    : MpdoListMask({"MPDO_DispachterForm", QSize(494, 378), tr("MPDO Object Dispatcher List"), "tblDispatcher",
                    tr("MPDO Object Dispatcher List"),
                    {tr("Block size"), tr("Local index"), tr("Local sub"), tr("Sender index"), tr("Sender Sub"),
                     tr("Sender Node")},
                    QStringLiteral("Dispatch %1"), CAN::DT_UNSIGNED64},
                   parent)
{
    QMetaObject::connectSlotsByName(this);
}

void MPDO_DispachterForm::fillRow(int row, const QString &stored)
{
    const quint64 value = Helper::toUInt64(stored);
    for (int column = DispBlock; column < DispColumns; ++column) {
        const bool isIndex = column == DispLocalIndex || column == DispSenderIndex;
        // Index fields are 16 bits wide and all others 8: 0x0120000130000105 gives block 1, local
        // index 0x2000, local sub 1, sender index 0x3000, sender sub 1 and node 5.
        const quint64 field = (value >> dispatcherShifts[column]) & (isIndex ? 0xFFFF : 0xFF);
        // Indices are shown as four hex digits, all other fields in decimal.
        table->setItem(row, column, new QTableWidgetItem(isIndex ? ServiceTemplate::hexText(field, 4) : QString::number(field)));
    }
}

void MPDO_DispachterForm::fillEmptyRow(int row)
{
    for (int column = DispBlock; column < DispColumns; ++column)
        table->setItem(row, column, new QTableWidgetItem(QString()));
}

quint64 MPDO_DispachterForm::rowValue(int row) const
{
    // The fields are not cut to their widths: a larger number carries into the fields above.
    quint64 value = 0;
    for (int column = DispBlock; column < DispColumns; ++column)
        value += Helper::toUInt64(cellText(row, column)) << dispatcherShifts[column];
    return value;
}
