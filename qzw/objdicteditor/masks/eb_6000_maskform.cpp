/*
 * Shows the entries of the mask's object as a table. Each existing sub-index from 1 up to the
 * count in sub-index 0 becomes a row: the first three cells hold the top three bytes of its value,
 * and a combo box holds the function code in the low byte. loadData records each row's sub-index
 * and its state as shown. saveData compares every row against that record and rebuilds the value
 * only for rows that changed.
 */
#include "eb_6000_maskform.h"

#include "guihelper.h"
#include "helper.h"
#include "servicetemplate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Columns doubles as the column count. The first three columns map to bytes 3, 2 and 1 of the
// value.
enum Column { ClassColumn, OffsetColumn, NumberColumn, FunctionColumn, Columns };

struct Function
{
    int code;
    const char *text;
};

// Virtual device functions of CiA 454; codes not listed show as the first "reserved".
const Function functions[] = {
    {0, "reserved"},
    {1, "reserved"},
    {2, "GAO"},
    {3, "reserved"},
    {4, "EBC"},
    {5, "Voltage Converter"},
    {6, "Battery Pack"},
    {7, "Motor Controller Unit"},
    {8, "Load Monitoring Unit"},
    {9, "HMI Control Unit"},
    {10, "Security Unit"},
    {11, "Sensor Unit"},
    {12, "Gateway Unit"},
    {13, "Generator Unit"},
    {14, "Load Unit"},
    {128, "Manufacturer Specific (passive)"},
    {129, "Manufacturer Specific (active)"},
};

} // namespace

EB_6000_MaskForm::EB_6000_MaskForm(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("EB_6000_MaskForm"));
    resize(562, 501);
    QFont formFont = font();
    formFont.setPointSize(12);
    formFont.setBold(false);
    formFont.setItalic(false);
    setFont(formFont);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("Supported virtual devices (internal)"), this);
    label->setObjectName(QStringLiteral("label"));
    QFont titleFont = label->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    label->setFont(titleFont);
    layout->addWidget(label);
    tableWidget = new QTableWidget(0, Columns, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setAccessibleName(tr("Supported virtual devices"));
    tableWidget->setHorizontalHeaderLabels(
        {tr("Device Class"), tr("Instance Offs"), tr("Instance Num"), tr("Virtual device function")});
    tableWidget->setMinimumWidth(260);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column < Columns; ++column)
        tableWidget->setColumnWidth(column, 100);
    layout->addWidget(tableWidget, 1);
    layout->addStretch();
}

int EB_6000_MaskForm::entryCount() const
{
    // Low byte of sub-index 0, capped: 0x0A gives 10 entries and 0xFF gives 127.
    return qMin(int(storedValue(index, 0) & 0xFF), maxEntries);
}

QStringList EB_6000_MaskForm::rowState(int row) const
{
    QStringList state;
    for (int column = ClassColumn; column < FunctionColumn; ++column) {
        const QTableWidgetItem *item = tableWidget->item(row, column);
        // A missing item counts as empty text and a missing combo as position -1, so two states
        // match only when every cell matches.
        state << (item ? item->text() : QString());
    }
    const auto *combo = qobject_cast<QComboBox *>(tableWidget->cellWidget(row, FunctionColumn));
    state << QString::number(combo ? combo->currentIndex() : -1);
    return state;
}

bool EB_6000_MaskForm::loadData()
{
    tableWidget->setRowCount(0);
    loadedRows.clear();
    if (!database)
        return true;
    const int entries = entryCount();
    // Rows follow the existing entries; one missing in the count's range leaves no gap row.
    for (int sub = 1; sub <= entries; ++sub) {
        if (!database->hasSubIndex(line, index, quint8(sub)))
            continue;
        const quint32 value = storedValue(index, quint8(sub));
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        for (int column = ClassColumn; column < FunctionColumn; ++column)
            tableWidget->setItem(row, column, new QTableWidgetItem(QString::number((value >> (24 - 8 * column)) & 0xFF)));
        // The combo box gets no parent; setCellWidget hands it to the table.
        auto *combo = new QComboBox;
        GuiHelper::setAccessibleLabel(combo, tr("Virtual device function"));
        for (const Function &function : functions)
            combo->addItem(QString::fromLatin1(function.text), function.code);
        // Function code from the low byte, e.g. 4 selects EBC.
        selectComboItemByValue(combo, int(value & 0xFF), nullptr);
        tableWidget->setCellWidget(row, FunctionColumn, combo);
        // Records are appended in row order, so row r of the table pairs with loadedRows[r].
        loadedRows.append({quint8(sub), rowState(row)});
    }
    return true;
}

bool EB_6000_MaskForm::saveData()
{
    if (!database)
        return true;
    bool written = true;
    const int entries = entryCount();
    // Rows are matched by position with the load record. Both bounds keep either list from being
    // read past its end.
    for (int row = 0; row < loadedRows.size() && row < tableWidget->rowCount(); ++row) {
        const quint8 sub = loadedRows[row].subIndex;
        // An entry that went away or fell out of the count while the mask was shown stays away.
        if (sub > entries || !database->hasSubIndex(line, index, sub))
            continue;
        // A row the user left alone keeps its entry, also one whose function the list lacks.
        if (!tableWidget->item(row, ClassColumn) || rowState(row) == loadedRows[row].state)
            continue;
        auto number = [this, row](int column) {
            const QTableWidgetItem *item = tableWidget->item(row, column);
            // A missing cell counts as 0 in its field.
            return item ? Helper::toUInt32(item->text()) : 0u;
        };
        // Numbers are not cut to their byte: a larger one spills into the fields above.
        quint32 value = (number(ClassColumn) << 24) | (number(OffsetColumn) << 16) | (number(NumberColumn) << 8);
        // Class 6, offset 1, number 2 and function EBC (4) rebuild 0x06010204.
        if (const auto *combo = qobject_cast<QComboBox *>(tableWidget->cellWidget(row, FunctionColumn)))
            value |= combo->currentData().toUInt();
        // A failed write makes the result false, but the loop goes on with the remaining rows.
        if (value != storedValue(index, sub) && !store(index, sub, ServiceTemplate::hexText(value, 8)))
            written = false;
    }
    return written;
}
