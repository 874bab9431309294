#pragma once

#include "valuemask.h"

#include <QList>
#include <QPointer>

class QAction;
class QCheckBox;
class QTableWidget;

// Mask of 0x1F80 (NMT start-up): bits 0 to 6 of sub-index 0 as the check boxes cb0..cb6.
class NMT_1F80_MaskForm : public ValueMask
{
    Q_OBJECT

public:
    explicit NMT_1F80_MaskForm(QWidget *parent = nullptr);

    bool loadData() override;
    // Writes "0x%1" (two digits at least) only when the boxes differ from the loaded value.
    bool saveData() override;

private:
    QList<QCheckBox *> boxes;
    quint32 loaded = 0;
};

// Mask of 0x1F81 (NMT slave assignment): one row per entry, the flag bits as check boxes, the
// retry factor and the guard time as spin boxes. The table is positional: row r is saved to
// sub-index r + 1, whatever sub-index it was loaded from.
class NMT_1F81_MaskForm : public ValueMask
{
    Q_OBJECT

public:
    // One entry per node-ID.
    static constexpr int maxEntries = 127;
    static constexpr quint8 noSource = 255;

    explicit NMT_1F81_MaskForm(QWidget *parent = nullptr);

    bool loadData() override;
    // Writes every row, the entry count into sub-index 0 and deletes the sub-indices above.
    bool saveData() override;

    // Inserts a row built from subIndex's value; noSource gives an all-zero row.
    void addEntryRow(int row, quint8 subIndex);

public Q_SLOTS:
    void addEntry();
    void deleteEntry();
    void displayContextMenu(QPoint point);

private:
    enum Column { RetryColumn = 7, GuardColumn = 8, ColumnCount = 9 };

    QTableWidget *tableWidget = nullptr;
    QPointer<QAction> addAction;
    QPointer<QAction> deleteAction;
};
