#pragma once

#include "valuemask.h"

class QTableWidget;

// Mask of object 0x1030: one row per entry, its 32-bit value split into document, part,
// sub-part, version, sub-version and class. Row r belongs to the r-th sub-index above 0.
class VersionInformationMaskForm : public ValueMask
{
    Q_OBJECT

public:
    explicit VersionInformationMaskForm(QWidget *parent = nullptr);

    bool loadData() override;
    // Writes an entry the user edited, and brings one the user left alone into the stored form
    // only when its text reads as the loaded number (a text that is no number stays as it is).
    bool saveData() override;

private:
    QStringList rowTexts(int row) const;

    QTableWidget *tblVersion = nullptr;
    struct LoadedRow
    {
        quint8 subIndex;
        quint32 value;
        QStringList texts;
    };
    QList<LoadedRow> loadedRows;
};
