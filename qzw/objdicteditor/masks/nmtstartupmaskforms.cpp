/*
 * Provides two masks of NMT startup objects. NMT_1F80_MaskForm shows bits 0..6 of sub-index 0 as
 * named check boxes and writes the value back only when it has changed. NMT_1F81_MaskForm shows
 * each slave-assignment entry as a table row, with check boxes for flag bits and spin boxes for
 * retry factor and guard time. Its rows are added and deleted from a context menu, and saving
 * writes them as sub-indices 1..n, sets n in sub-index 0 and deletes any higher sub-indices.
 * NMT_1F80_MaskForm writes nothing until loadData has gathered its boxes.
 */
#include "nmtstartupmaskforms.h"

#include "guihelper.h"
#include "servicetemplate.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("label"));
    QFont font = label->font();
    font.setPointSize(14);
    font.setBold(true);
    font.setItalic(true);
    label->setFont(font);
    return label;
}

// Upper limit of the guard time spin box; stored times above it are shown as this value.
constexpr quint32 guardTimeMaximum = 65000;

} // namespace

NMT_1F80_MaskForm::NMT_1F80_MaskForm(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("NMT_1F80_MaskForm"));
    resize(532, 515);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->addWidget(titleLabel(tr("NMT Startup"), this));
    const QStringList captions{
        tr("CANopen Device is the NMT master"),
        tr("NMT service 'start remote node' with Node-ID = 0"),
        tr("Shall not switch into NMT State 'Operational' by itself"),
        tr("The NMT master shall not start the slaves."),
        tr("The NMT service 'reset node' shall be executed with Node-ID = 0"),
        tr("CANopen device shall participate the NMT flying master negotiation"),
        tr("The NMT service 'stop node' shall be executed with Node-ID = 0"),
    };
    // Box cbN stands for bit N; loadData looks the boxes up again by these names.
    for (int bit = 0; bit < captions.size(); ++bit)
        layout->addWidget(checkBox(QStringLiteral("cb%1").arg(bit), captions.at(bit), this));
    layout->addStretch();
}

bool NMT_1F80_MaskForm::loadData()
{
    // The loaded value is kept so that saveData can tell whether anything changed.
    loaded = storedValue(index, 0);
    boxes.clear();
    for (int bit = 0; bit < 7; ++bit)
        boxes.append(findChild<QCheckBox *>(QStringLiteral("cb%1").arg(bit)));
    // Every box follows its bit: a reload after the value changed elsewhere clears boxes too,
    // so saving never brings a cleared bit back.
    for (int bit = 0; bit < boxes.size(); ++bit)
        boxes.at(bit)->setChecked(loaded & (1u << bit));
    return true;
}

bool NMT_1F80_MaskForm::saveData()
{
    quint32 value = 0;
    // Only bits 0..6 come from the boxes: with cb0 and cb2 checked the value is 0x05.
    for (int bit = 0; bit < boxes.size(); ++bit)
        if (boxes.at(bit)->isChecked())
            value |= 1u << bit;
    // With no boxes, loadData has not run yet; an unchanged value is not written again.
    if (boxes.isEmpty() || value == loaded)
        return true;
    // Written as hex with at least two digits, such as 0x05.
    if (!store(index, 0, QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0')))) {
        ServiceTemplate::reportIncomplete(this, database, index);
        return false;
    }
    // The written value becomes the base for the next comparison.
    loaded = value;
    return true;
}

NMT_1F81_MaskForm::NMT_1F81_MaskForm(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("NMT_1F81_MaskForm"));
    resize(543, 379);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel(tr("NMT Slave Assignment"), this));

    // The check-box columns come before RetryColumn, followed by the retry factor and guard time
    // spin boxes.
    tableWidget = new QTableWidget(0, ColumnCount, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setAccessibleName(tr("NMT Slave Assignment"));
    const QStringList headers{tr("Slave"),          tr("Boot\nSlave"),       tr("Mand."),
                              tr("Allow \nreset"),  tr("Verify SW\nVersion"), tr("Update\nSoftware"),
                              tr("Factory\nReset"), tr("Retry\nFactor"),      tr("Guard\nTime")};
    const QStringList tips{
        tr("Deviice is a slave and availabe"),
        QString(),
        tr("Device is mandatory"),
        tr("'Reset Communication' allowed during Operational"),
        tr("Software version verification shall be performed for the"),
        tr("Software update shall be performed for the CA"),
        tr("CANopen device shall be reset to factory defaults by issuing a restore to \ndefaults (object 1010)"),
        QString(),
        QString(),
    };
    // Each header item carries its caption and tooltip, and the check boxes later take their
    // accessible names from these items.
    for (int column = 0; column < ColumnCount; ++column) {
        auto *header = new QTableWidgetItem(headers.at(column));
        header->setToolTip(tips.at(column));
        tableWidget->setHorizontalHeaderItem(column, header);
    }
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->horizontalHeader()->setMinimumSectionSize(56);
    tableWidget->horizontalHeader()->setDefaultSectionSize(72);
    tableWidget->verticalHeader()->setMinimumSectionSize(28);
    tableWidget->verticalHeader()->setDefaultSectionSize(33);
    // The custom policy makes a right-click emit customContextMenuRequested with a viewport
    // position.
    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(tableWidget);

    connect(tableWidget, &QWidget::customContextMenuRequested, this, &NMT_1F81_MaskForm::displayContextMenu);
    addAction = new QAction(tr("Add node"), this);
    connect(addAction, &QAction::triggered, this, &NMT_1F81_MaskForm::addEntry);
    deleteAction = new QAction(tr("Delete node"), this);
    connect(deleteAction, &QAction::triggered, this, &NMT_1F81_MaskForm::deleteEntry);
}

bool NMT_1F81_MaskForm::loadData()
{
    // The table is cleared first, so without a database it stays empty.
    tableWidget->setRowCount(0);
    if (!database)
        return true;
    const QList<quint8> subs = database->getSubIndexList(line, index, 1);
    // One row per node-ID at most: further sub-indices cannot be entries.
    for (int row = 0; row < subs.size() && row < maxEntries; ++row)
        addEntryRow(row, subs.at(row));
    return true;
}

void NMT_1F81_MaskForm::addEntryRow(int row, quint8 subIndex)
{
    // A row with noSource as its sub-index reads nothing and starts with every bit clear.
    const quint32 value = subIndex == noSource ? 0 : storedValue(index, subIndex);
    row = quint8(row);
    tableWidget->insertRow(row);
    tableWidget->setRowHeight(row, 37);
    // Column 0 is bit 0; bit 1 is not shown, so column j (1..6) is bit j + 1.
    for (int column = 0; column < RetryColumn; ++column) {
        // Each check box sits centred in its own container widget, and saveData finds it there
        // again with findChild.
        auto *cell = new QWidget(tableWidget);
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setSpacing(0);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setAlignment(Qt::AlignCenter);
        auto *box = new QCheckBox(cell);
        box->setAccessibleName(tableWidget->horizontalHeaderItem(column)->text().simplified());
        const int bit = column == 0 ? 0 : column + 1;
        box->setChecked(value & (1u << bit));
        cellLayout->addWidget(box);
        tableWidget->setCellWidget(row, column, cell);
    }
    // The spin boxes are cell widgets too; the lambda fills one column of the row being built.
    auto spin = [this, row](int column, int maximum, int shown) {
        auto *box = new QSpinBox(tableWidget);
        box->setRange(0, maximum);
        box->setValue(shown);
        box->setAccessibleName(tableWidget->horizontalHeaderItem(column)->text().simplified());
        tableWidget->setCellWidget(row, column, box);
    };
    // The retry factor is bits 8..15 and the guard time bits 16..31: 0x00640305 gives retry 3,
    // guard time 100 and bits 0 and 2, that is Slave and Boot Slave.
    spin(RetryColumn, 255, int((value >> 8) & 0xFF));
    // Guard times above guardTimeMaximum are shown as the maximum, and are saved as the maximum as
    // well.
    spin(GuardColumn, int(guardTimeMaximum), int(qMin(value >> 16, guardTimeMaximum)));
}

void NMT_1F81_MaskForm::addEntry()
{
    const int current = tableWidget->currentRow();
    if (current < 0)
        return;
    // At most maxEntries rows, the same one-row-per-node-ID limit used when loading.
    if (tableWidget->rowCount() >= maxEntries) {
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("NMT Slave Assignment holds at most %1 entries, one per node-ID.").arg(maxEntries));
        return;
    }
    // The new row goes directly below the current one, with every value zero.
    addEntryRow(current + 1, noSource);
}

void NMT_1F81_MaskForm::deleteEntry()
{
    const int current = tableWidget->currentRow();
    if (current > 0)
        tableWidget->removeRow(current);
}

void NMT_1F81_MaskForm::displayContextMenu(QPoint point)
{
    // The add and delete actions work on the current row, not on the clicked position.
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("slaveMenu"));
    menu.addAction(addAction);
    menu.addAction(deleteAction);
    // The click position is given in viewport coordinates and is mapped to the screen for the
    // menu.
    menu.exec(tableWidget->viewport()->mapToGlobal(point));
}

bool NMT_1F81_MaskForm::saveData()
{
    if (!database)
        return true;
    // A new entry takes name, type and attributes of the first entry the object has.
    const QList<quint8> before = database->getSubIndexList(line, index, 1);
    const int rows = qMin(tableWidget->rowCount(), maxEntries);
    bool written = true;
    for (int row = 0; row < rows; ++row) {
        auto *retry = qobject_cast<QSpinBox *>(tableWidget->cellWidget(row, RetryColumn));
        auto *guard = qobject_cast<QSpinBox *>(tableWidget->cellWidget(row, GuardColumn));
        // Rows that lack either spin box are left out.
        if (!retry || !guard)
            continue;
        // The value is rebuilt from the widgets: guard 100 and retry 3 with Slave and Boot Slave
        // checked give 100 * 65536 + 3 * 256 | 0x05 = 0x640305.
        quint32 value = quint32(guard->value()) * 65536u + quint32(retry->value()) * 256u;
        for (int column = 0; column < RetryColumn; ++column) {
            QWidget *cell = tableWidget->cellWidget(row, column);
            const QCheckBox *box = cell ? cell->findChild<QCheckBox *>() : nullptr;
            if (box && box->isChecked())
                value |= 1u << (column == 0 ? 0 : column + 1);
        }
        const auto sub = quint8(row + 1);
        if (!database->hasSubIndex(line, index, sub)) {
            // Sub-index 1 serves as the pattern when it exists, otherwise the first entry found
            // before saving, or 1 when there was none.
            const quint8 pattern = database->hasSubIndex(line, index, 1) ? 1 : before.value(0, 1);
            written = database->copySubIndex(line, index, pattern, sub) && written;
        }
        // Written as hex with at least four digits.
        written = store(index, sub, QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'))) && written;
    }
    written = store(index, 0, QString::number(rows)) && written;
    // Entries above the new count are deleted, so a shortened table shrinks the object.
    for (const quint8 sub : database->getSubIndexList(line, index, quint8(rows + 1)))
        written = database->deleteSubIndex(line, index, sub) && written;
    // A failure in any step is reported once, after all steps have run.
    if (!written)
        ServiceTemplate::reportIncomplete(this, database, index);
    return written;
}
