#pragma once

#include "valuemask.h"

class QPushButton;
class QTableWidget;

// The MPDO object scanner and dispatcher lists: one table row per entry. Saving an edited list
// rewrites it as sub-indices 1..n in table order, each a copy of the first entry with its own
// name and value, and n into sub-index 0; a list the user did not touch is not written.
class MpdoListMask : public ValueMask
{
    Q_OBJECT

public:
    // One byte of sub-index: adding stops at this many rows.
    static constexpr int maxEntries = 255;

    bool loadData() override;
    bool saveData() override;

public Q_SLOTS:
    void on_btnAdd_clicked();
    void on_btnRemove_clicked();
    void on_btnRemoveAll_clicked();

protected:
    struct Layout
    {
        const char *formName;
        QSize size;
        QString title;
        const char *tableName;
        QString tableCaption;
        QStringList headers;
        QString entryName; // "%1" stands for the entry's sub-index
        quint16 entryType; // data type of entries made without a stored pattern
    };
    MpdoListMask(const Layout &layout, QWidget *parent);

    // Table cells of an entry's value, and the entry value of a row's cells.
    virtual void fillRow(int row, const QString &stored) = 0;
    virtual void fillEmptyRow(int row) = 0;
    virtual quint64 rowValue(int row) const = 0;

    QString cellText(int row, int column) const;

    QTableWidget *table = nullptr;
    // Set while the mask itself fills or changes the table.
    bool busy = false;

private:
    ObjectDataBase::SUBINDEX_DATA_T entryPattern() const;
    void setEdited(bool on);

    QString entryName;
    quint16 entryType = 0;
    QPushButton *btnAdd = nullptr;
    bool edited = false;
};

// Object scanner list (0x1FA0..0x1FCF): block size, index and sub-index of a local object.
class MPDO_ScannerMaskForm : public MpdoListMask
{
    Q_OBJECT

public:
    explicit MPDO_ScannerMaskForm(QWidget *parent = nullptr);
    ~MPDO_ScannerMaskForm() override;

public Q_SLOTS:
    // Names the object a row's index and sub-index refer to.
    void on_tblScannerList_cellChanged(int row, int column);

protected:
    void fillRow(int row, const QString &stored) override;
    void fillEmptyRow(int row) override;
    quint64 rowValue(int row) const override;

private:
    QString scannedName(quint16 objectIndex, quint8 subIndex) const;
    void setNameItem(int row, const QString &name);
};

// Object dispatcher list (0x1FD0..0x1FFF): a sender's object mapped to a local one.
class MPDO_DispachterForm : public MpdoListMask
{
    Q_OBJECT

public:
    explicit MPDO_DispachterForm(QWidget *parent = nullptr);

protected:
    void fillRow(int row, const QString &stored) override;
    void fillEmptyRow(int row) override;
    quint64 rowValue(int row) const override;
};
