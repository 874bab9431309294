#pragma once

#include "baseobjectmask.h"

class QAction;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

// Mask of the RPDO, TPDO and SRDO mapping objects: the sub-objects of the line that may be
// mapped beside the entries of the mapping object. Entries are edited in memory; saveData
// writes them as sub-indices 1..n and the entry count as sub-index 0.
class PdoMappingMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    enum Kind { RPDO = 0, TPDO = 1, SRDO = 2 };
    static constexpr int maxEntries = 64;

    explicit PdoMappingMaskForm(int kind, QWidget *parent = nullptr);
    ~PdoMappingMaskForm() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool saveData() override;
    bool loadData() override;

    int getKind() const { return kind; }
    quint16 bitLimit() const { return maxBits; }
    // Length in bits of a value of the data type as a mapping entry counts it.
    static quint8 mappingBits(quint16 dataType);

public Q_SLOTS:
    void displayMappedContextMenu(const QPoint &point);
    void displayMappableContextMenu(const QPoint &point);
    void deleteMappedObject();
    void reverseMappedObjects();
    void shuffleMappedObjects();
    void upMappedObject();
    void downMappedObject();
    void addMappableObject();
    void on_comboBox_currentIndexChanged(int comboIndex);

private:
    void buildWidgets();
    void fillMappableTable();
    void fillMappedTable();
    void addMappableRow(quint16 mappedIndex, quint8 mappedSub, quint8 bits, const QString &name, int row);
    void setRow(QTableWidget *table, int row, quint16 mappedIndex, quint8 mappedSub, quint8 bits,
                const QString &name);
    QList<QTableWidgetItem *> takeRow(int row);
    void putRow(int row, const QList<QTableWidgetItem *> &items);
    void swapRows(int first, int second);
    // Distinct selected rows in selection order.
    QList<int> selectedRows(QTableWidget *table) const;
    bool isDynamic() const;

    QPointer<QAction> moveUpAction;
    QPointer<QAction> moveDownAction;
    int kind = RPDO;
    quint16 maxBits = 512;
    bool singleEntry = false;

    QLineEdit *edtIndex = nullptr;
    QComboBox *cbPdoType = nullptr;
    QLineEdit *edtPdoNum = nullptr;
    QLabel *label_7 = nullptr;
    QComboBox *comboBox = nullptr;
    QTableWidget *tblMappableObjects = nullptr;
    QTableWidget *tblMappedObjects = nullptr;
    QLabel *lblMappingCnt = nullptr;
    QSpinBox *spActiveMapping = nullptr;
};
