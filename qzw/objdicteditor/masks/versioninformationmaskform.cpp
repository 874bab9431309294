/*
 * Shows every entry of the mask's object from sub-index 1 up in a six-column table, each 32-bit
 * value split into fields by the shifts and widths below. A read-only legend explains the part
 * numbers. loadData fills one row per sub-index and records the sub-index, the value and the texts
 * the row showed. saveData walks the rows alongside those records. An edited row is rebuilt from
 * its field texts, and a row's 8-digit hex text is written only when it differs from the stored
 * text.
 */
#include "versioninformationmaskform.h"

#include "helper.h"
#include "servicetemplate.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Lowest bit of each column's field, from document number to class.
constexpr int shifts[] = {20, 16, 12, 8, 4, 0};
// The document number is 12 bits (bits 20 to 31) and the rest are 4 bits each. For example,
// 0x01234567 shows as 18, 3, 4, 5, 6 and 7.
constexpr quint32 widths[] = {0xFFF, 0xF, 0xF, 0xF, 0xF, 0xF};
constexpr int columns = 6;
constexpr int rowHeight = 25;

} // namespace

VersionInformationMaskForm::VersionInformationMaskForm(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("VersionInformationMaskForm"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("Version Information Configuration"), this);
    label->setObjectName(QStringLiteral("label"));
    QFont font = label->font();
    font.setPointSize(10);
    font.setBold(true);
    label->setFont(font);
    layout->addWidget(label);
    tblVersion = new QTableWidget(0, columns, this);
    tblVersion->setObjectName(QStringLiteral("tblVersion"));
    tblVersion->setAccessibleName(tr("Version Information"));
    tblVersion->setHorizontalHeaderLabels({tr("Doc Number"), tr("Part Number"), tr("Sub-part Number"), tr("Version"),
                                           tr("Sub-version"), tr("Class")});
    tblVersion->setAlternatingRowColors(true);
    tblVersion->setSelectionMode(QAbstractItemView::NoSelection);
    tblVersion->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(tblVersion, 1);
    auto *plainTextEdit = new QPlainTextEdit(this);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setAccessibleName(tr("Part number legend"));
    plainTextEdit->setTabChangesFocus(true);
    plainTextEdit->setPlainText(tr("Part number:\n 0 - document does not support parts\n 1 - profile based on old "
                                   "template without parts\n 2 - part B\n 3 - part C\n 4 - part F\n 5 - part J\n\n 6 .. "
                                   "F resevered"));
    layout->addWidget(plainTextEdit);
}

QStringList VersionInformationMaskForm::rowTexts(int row) const
{
    QStringList texts;
    for (int column = 0; column < columns; ++column) {
        const QTableWidgetItem *item = tblVersion->item(row, column);
        // A missing cell reads as empty text, so each returned list always has six entries.
        texts << (item ? item->text() : QString());
    }
    return texts;
}

bool VersionInformationMaskForm::loadData()
{
    // The table and records are cleared first, so a load without a database leaves an empty table.
    tblVersion->setRowCount(0);
    loadedRows.clear();
    if (!database)
        return true;
    for (const quint8 sub : database->getSubIndexList(line, index, 1)) {
        const quint32 value = storedValue(index, sub);
        const int row = tblVersion->rowCount();
        tblVersion->insertRow(row);
        tblVersion->setRowHeight(row, rowHeight);
        for (int column = 0; column < columns; ++column)
            tblVersion->setItem(row, column,
                                new QTableWidgetItem(QString::number((value >> shifts[column]) & widths[column])));
        // The texts are read back from the table, so the baseline matches exactly what the row
        // shows.
        loadedRows.append({sub, value, rowTexts(row)});
    }
    return true;
}

bool VersionInformationMaskForm::saveData()
{
    if (!database)
        return true;
    bool written = true;
    // The sub-index list is fetched anew at save time, to skip entries removed since the load.
    const QList<quint8> subs = database->getSubIndexList(line, index, 1);
    // Rows are paired with records by position, and rows beyond the recorded ones are never saved.
    for (int row = 0; row < tblVersion->rowCount() && row < loadedRows.size(); ++row) {
        const LoadedRow &loaded = loadedRows[row];
        // A sub-index that went away while the mask was shown is not brought back.
        if (!subs.contains(loaded.subIndex))
            continue;
        const QString stored = storedText(index, loaded.subIndex);
        quint32 value = loaded.value;
        const QStringList texts = rowTexts(row);
        if (texts == loaded.texts) {
            bool readable = false;
            // An untouched row is rewritten only when the stored text still reads as the loaded
            // number, which keeps unreadable or externally changed text as it is.
            if (Helper::toUInt32(stored, &readable) != loaded.value || !readable)
                continue;
        } else {
            // Fields are added as they are: one above its width carries into the next.
            value = 0;
            for (int column = 0; column < columns; ++column)
                value += Helper::toUInt32(texts[column]) << shifts[column];
        }
        const QString text = ServiceTemplate::hexText(value, 8);
        // A refused write marks the save as failed, but the remaining rows are still tried.
        if (text != stored && !store(index, loaded.subIndex, text))
            written = false;
    }
    return written;
}
