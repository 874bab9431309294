#pragma once

#include "valuemask.h"

class QTableWidget;

// Mask of object 0x6000 of an EnergyBus (CiA 454) device: the supported virtual devices, one
// entry per sub-index, split into device class, instance offset, instance number and function.
// It edits existing entries only and writes an entry only when the user changed its row and
// the value differs from the stored one.
class EB_6000_MaskForm : public ValueMask
{
    Q_OBJECT

public:
    // Sub-index 0 counts with its low byte; more entries than this are neither shown nor saved.
    static constexpr int maxEntries = 127;

    explicit EB_6000_MaskForm(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;

private:
    int entryCount() const;
    // The three number texts and the chosen function's position, to tell an edited row.
    QStringList rowState(int row) const;

    QTableWidget *tableWidget = nullptr;
    struct LoadedRow
    {
        quint8 subIndex;
        QStringList state;
    };
    QList<LoadedRow> loadedRows;
};
