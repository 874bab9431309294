#pragma once

#include "basemainform.h"

#include <QPointer>

class QCheckBox;
class QTableWidget;
class QTableWidgetItem;

namespace Ui {
class CANopenStackSettingsFormV4;
}

// The page "CANopen Stack Settings": the options of the CANopen stack that gen_define.h turns
// into its configuration (NMT role and node-ID per line, optional services, indication
// functions, the CAN FD USDO server and client). Like the common settings page it keeps no
// values of its own: it shows the GeneralSettings items for one line and, when told to save,
// writes back those the user edited; the keys and stored texts are the generators' format.
class CANopenStackSettingsFormV4 : public BaseMainForm
{
    Q_OBJECT

public:
    // The page starts on line 0 whatever the number says.
    CANopenStackSettingsFormV4(quint8 line, QWidget *parent = nullptr);
    ~CANopenStackSettingsFormV4() override;

    quint8 line() const { return currentLine; }

public Q_SLOTS:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;
    void lineHandle(uchar line);
    void on_btnResetChanges_clicked();
    void on_btnImportSettings_clicked();
    void handleSdoBlockTransfer(Qt::CheckState state);
    void handleSdoClientQueue(Qt::CheckState state);
    void on_cbDynamicIndication_clicked(bool checked);
    void handleLimitCheck(int state);
    void on_gbServer_clicked(bool checked);
    void on_gbClient_clicked(bool checked);
    void on_cbDynamicIndication_stateChanged(int arg1);

private:
    // How a value is shown and stored.
    enum class Kind {
        Text,      // the cell's text as typed
        Flag,      // check box: "1"/"0", shown checked only for the decimal number 1
        ByteFlag,  // check box: "1"/"0", shown checked for any number whose low byte is not 0
        ByteCombo, // combo box: its index; the stored number's low byte selects the item
        Combo,     // combo box: its index; the stored decimal number selects the item
    };
    // When a save writes the value.
    enum class Written { Always, WithBlockTransfer, WithClientQueue };
    struct Row
    {
        QTableWidget *table;
        int row;
        QString key;
        Kind kind;
        bool perLine;
        Written written;
    };
    // A keyed cell of the indication tables.
    struct Cell
    {
        QTableWidget *table;
        int row;
        int column;
        QString key;
    };

    void buildSettingRows();
    void buildIndicationRows();
    void buildUsdoTab();
    // The value cell of a setting with a range refuses a number outside it.
    void checkRange(QTableWidget *table, int row, const QString &key);
    void checkRange(QTableWidget *table, int row, int column, const QString &key);
    void loadSettingRow(const Row &row);
    void saveSettingRow(const Row &row);
    void load();
    void mirrorLedCount(QTableWidgetItem *item);
    QString read(const QString &key, bool perLine);
    bool write(const QString &key, const QString &value, bool perLine);
    void showLine();

    Ui::CANopenStackSettingsFormV4 *ui;
    bool saveInProgress = false;
    // Items refused during a save pass, reported once at its end.
    QStringList refusedItems;
    QPointer<QCheckBox> blockTransferBox;
    QPointer<QCheckBox> clientQueueBox;
    quint8 currentLine = 0;
    // Set by a completed load; a save before it would store the form's initial values.
    bool loaded = false;
    QList<Row> rows;
    QList<Cell> indicationCells;
    QList<Cell> usdoIndicationCells;
};
