#pragma once

#include "signalformbase.h"

#include <QPointer>

class PGNImportDialog;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;
class QTreeWidgetItem;
class VorlinTreeWidget;

// "J1939 Signal Definition": the PGNs of one J1939 line by direction, beside those the stack
// and its diagnostic extension handle, and on the right the shown PGN's definition with its
// SPN table. Edits stay in the widgets until saveSPNs writes the PGN (before another PGN is
// shown, and on every saveData).
class J1939SignalForm : public SignalFormBase
{
    Q_OBJECT

public:
    explicit J1939SignalForm(QWidget *parent = nullptr);
    ~J1939SignalForm() override;

    void handleEditAction(int action) override;

    // The tree's view of the current item: direction 1 transmit, 2 receive, 0 none; item type
    // 1/2 a branch root, 3 a PGN item, 4 an SPN (or other) item; the PGN or -1.
    int getSelectedDirection() const;
    int getSelectedItemType() const;
    quint32 getSelectedPGN();

    quint32 shownPGNNumber() const { return currentPGN; }
    quint8 shownDirection() const { return currentDirection; }
    bool isStackHandled(quint32 pgn) const { return stackHandledPGNs.contains(pgn); }

    // Operations also used by the tests.
    void fillPGNTree();
    void copyPGN(quint32 pgn);
    void pastePGN(quint32 pgn);

public Q_SLOTS:
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool) override {}

private Q_SLOTS:
    void on_treeWidget_customContextMenuRequested(const QPoint &pos);
    void addPGNSlot();
    void delPGNSlot();
    void copyPGNSlot();
    void cutPGNSlot();
    void pastePGNSlot();
    void addSPNSlot();
    void delSPNSlot();
    void importPGNSlot();
    void handleSPNDataTypeChanged(int idx);
    void handleMVChanged(bool isChecked) override;
    void on_tableSPN_itemChanged(QTableWidgetItem *item);
    void on_edtPgnName_textChanged(const QString &arg1);
    void on_tableSPN_customContextMenuRequested(const QPoint &pos);
    void on_cbSDM_stateChanged(int arg1);
    void moveSpnDown();
    void moveSpnUp();
    void on_leFilter_textChanged(const QString &arg1);
    void newDatabaseSlot();
    void on_cbEditablePositions_stateChanged(int arg1);
    void on_btnGapWeg_clicked();

private:
    friend class TestJ1939SignalForm;
    friend class TestJ1939SpnTable;

    // Columns of the SPN table beside the shared ones.
    enum SpnColumn { ColPos = 0, ColSpn = 1, ColBits = 5, ColName = 6, ColSlot = 7, SpnColumns = 8 };
    // Rows of the PGN settings table.
    enum SettingsRow { RowCycle, RowInhibit, RowPriority, RowMultiSource, RowEDP, RowDP, SettingsRows };

    void buildForm();
    // One rebuild of the tree for a burst of removals: an import replaces hundreds of PGNs,
    // each announced on its own, and a rebuild per PGN would take the window for minutes.
    void fillPGNTreeSoon();
    bool pgnTreeFillPending = false;
    void updatePGNItem(quint8 direction, quint32 pgn);
    void decoratePGNItem(QTreeWidgetItem *item, quint32 pgn, const ObjectDataBase::PGN &record) const;
    void showCurrentItem() override;
    void fillPGNSettings();
    void disableRightSide();
    void saveSPNs();
    void fillSPNTable();
    void updateStatistics();
    void setSettingsCell(int row, const QString &text, bool editable);
    quint32 settingsValue(int row) const;
    QComboBox *dataTypeBox(int row) const;
    // An SPN row's data-type box showing datatype.
    QComboBox *createSpnDataTypeBox(quint16 datatype);
    void setManagedLook(int row, bool managed);
    QList<QTableWidgetItem *> takeSPNRow(int row);
    void putSPNRow(int row, const QList<QTableWidgetItem *> &items);
    void moveSpn(int offset);

    quint8 stringTypeCount = 3;
    QPointer<PGNImportDialog> pgnImportDialog;
    quint32 currentPGN = ObjectDataBase::InvalidId;
    quint16 totalBytes = 0;
    ObjectDataBase::PGN shownPGN;
    int selectedSPNRow = -1;
    QTreeWidgetItem *stackRoot = nullptr;
    QTreeWidgetItem *diagRoot = nullptr;
    QPointer<QAction> addPGNAction, delPGNAction, importPGNAction, copyPGNAction, cutPGNAction,
        pastePGNAction, addSPNAction, delSPNAction, moveDownAction, moveUpAction;
    QList<quint32> stackHandledPGNs;
    quint16 spnCount = 0;
    quint16 totalBits = 0;
    ObjectDataBase::PGN copiedPGN;
    QList<ObjectDataBase::SPN> copiedSPNs;

    // The form.
    QLineEdit *leFilter;
    VorlinTreeWidget *treeWidget;
    QFrame *frmPgn;
    QLabel *lblPGNNumber;
    QLineEdit *edtPgnName;
    QCheckBox *cbSDM;
    QLabel *lblSafety;
    QComboBox *cbSafety;
    QComboBox *cbDirection;
    QTabWidget *tabWidget;
    QWidget *tab3;
    QTableWidget *tableWidget;
    QLabel *lblSPNTableTitle;
    QTableWidget *tableSPN;
    QCheckBox *cbEditablePositions;
    QPushButton *btnGapWeg;
    QLabel *lblTotalLength;
    QTextEdit *txtPGNDescription;
    QComboBox *cbFDTrailerFormat;
    QComboBox *cbFDADT;
    QSpinBox *spAssuranceDS;
};
