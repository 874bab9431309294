#pragma once

#include "basemainform.h"

#include <QHash>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

// "J1939 Configuration": per line the J1939 NAME fields and the start address, for the
// project the stack's services, indication counts and the diagnostic messages handled for the
// device and for the device as a tool. Keeps no copy: updateData fills the widgets from the
// project, saveData writes back the items the user edited.
class J1939SettingsForm : public BaseMainForm
{
    Q_OBJECT

public:
    explicit J1939SettingsForm(QWidget *parent = nullptr);

    quint8 line() const { return currentLine; }

public Q_SLOTS:
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void saveData() override;
    void handleExpertMode(bool) override {}
    void lineHandle(quint8 currentLine);

private Q_SLOTS:
    void on_cbDiag_stateChanged(int arg1);
    void on_cbDiagTool_stateChanged(int arg1);
    void on_cbNmea2000_stateChanged(int arg1);
    void on_cbJ1939Safety_stateChanged(int arg1);
    void on_cbCiA510Server_stateChanged(int arg1);

private:
    struct Flag
    {
        const char *item;
        QCheckBox *box;
    };
    struct Count
    {
        const char *item;
        QSpinBox *box;
        bool general;  // kept in GeneralSettings
    };

    void buildForm();
    QWidget *buildServicesTab();
    QWidget *buildDiagnosticTab(bool tool);
    void loadDiagnostics();
    void saveDiagnostics();
    // The "Supported" item of a message row.
    static QTableWidgetItem *supportedItem(QTableWidget *table, int row);
    // Stores one J1939 setting; a value outside its range or a failed write is noted for
    // reportRefusals and answers false.
    bool write(const QString &item, const QString &value);
    // A count box: a stored count the box could not show is kept while the box is unchanged.
    // Both write an item only where its field was edited since the page loaded.
    bool writeCount(const QString &item, const QSpinBox *box);
    // Names every setting the last save did not store, with the reasons; true when none.
    bool reportRefusals();

    quint8 currentLine = 0;
    // Nothing is saved before the first refill: the form's own start values are no edits.
    bool loaded = false;
    // Settings not stored by the save in progress, why (a range), and whether a write failed.
    QStringList refusedItems;
    QStringList refusals;
    bool writeFailed = false;

    QTabWidget *tabWidget;
    QTableWidget *tableWidget;
    QCheckBox *cbAddressClaiming, *cbBam, *cbCMDT, *cbNmea2000, *cbJ1939Safety, *cbFD11bitMulti, *cbCiA510Server,
        *cbCiA510Client, *cbRequest, *cbProp, *cbDyn, *cbBitwiseMapping, *cbRecAllAddrClaims, *cbSPNChanged;
    QSpinBox *spBamCycleTime, *spCMDTMax, *spRecAddrCnt, *spTxInd, *spRxInd, *spReqInd, *spAckInd, *spCanInd,
        *spNmeaGroupInd;
    QLineEdit *edtSDGLoopCounter, *edtSDGTimer, *edtMPGBuffer;
    QLabel *lblFD, *lblNmeaGroupInd;
    QCheckBox *cbDiag = nullptr, *cbDiagTool = nullptr;
    QLineEdit *leTransmitSize = nullptr, *leReceiveSize = nullptr, *leTransmitSizeTool = nullptr,
              *leReceiveSizeTool = nullptr;
    QTableWidget *tblDiagnostic = nullptr, *tblDiagnosticTool = nullptr;
};
