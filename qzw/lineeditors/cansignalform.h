#pragma once

#include "signalformbase.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "CAN ID Database": the raw CAN identifiers of one raw-CAN line by direction with their data
// elements, and the indication counts of the raw-CAN stack. The shown CAN-ID is written with
// its elements when another one is shown and on every saveData.
class CANSignalForm : public SignalFormBase
{
    Q_OBJECT

public:
    explicit CANSignalForm(QWidget *parent = nullptr);
    ~CANSignalForm() override;

    int getSelectedItemType() const;
    int getSelectedDirection() const;
    quint32 getSelectedCANID();

    quint32 shownCANIDNumber() const { return currentCANID; }

public Q_SLOTS:
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool) override {}

private Q_SLOTS:
    void on_treeWidget_customContextMenuRequested(const QPoint &pos);
    void on_tableDataElement_customContextMenuRequested(const QPoint &pos);
    void addCANIDSlot();
    void delCANIDSlot();
    void copyCANIDSlot();
    void cutCANIDSlot();
    void pasteCANIDSlot();
    void addDataElementSlot();
    void delDataElementSlot();
    void handleMVChanged(bool isChecked) override;
    void on_tableDataElement_itemChanged(QTableWidgetItem *item);
    void on_edtCANIDName_textChanged(const QString &arg1);

private:
    friend class TestCANSignalForm;

    // Columns of the data-element table beside the shared ones.
    enum ElementColumn { ColPosition = 0, ColName = 1, ColDefault = 5, ElementColumns = 6 };

    void buildForm();
    void fillCANIDTree();
    void updateCANIDItem(quint8 direction, quint32 id);
    void decorateItem(QTreeWidgetItem *item, quint32 id, const QString &name) const;
    void showCurrentItem() override;
    void fillCANIDSettings();
    void saveDataElements();
    void fillDataElementTable();
    void updateStatistics();
    void fillIndicationSettings();
    void saveIndicationSettings();

    quint32 currentCANID = ObjectDataBase::InvalidId;
    ObjectDataBase::CANID shownCANID;
    int selectedElementRow = -1;
    quint8 totalBytes = 0;
    quint16 elementCount = 0;
    quint16 totalBits = 0;
    QPointer<QAction> addCANIDAction, delCANIDAction, copyCANIDAction, cutCANIDAction, pasteCANIDAction,
        addSignalAction, delSignalAction;

    QTabWidget *tabMain;
    QTableWidget *tblCanIDSettings;
    QTreeWidget *treeWidget;
    QLabel *lblCANIDNumber;
    QCheckBox *cbExt;
    QLineEdit *edtCANIDName;
    QComboBox *cbDirection;
    QTabWidget *tabWidget;
    QTableWidget *tableWidget;
    QLabel *lblSPNTableTitle;
    QTableWidget *tableDataElement;
    QLabel *lblTotalLength;
    QTextEdit *txtCANIDDescription;
};
