#pragma once

#include "basemainform.h"

#include <QPointer>

class DynamicHWSettingsForm;
class QAction;
class QCheckBox;
class QComboBox;
class QTableWidget;
class UDSServicesForm;

namespace Ui {
class GeneralSettingsForm3;
}

// The page "Common Settings": the project-wide GeneralSettings items no single protocol stack
// owns (buffers, COB counts, CAN FD, generation options, build targets and their defines, ISO-TP
// and UDS with the UDS services of each line). It
// keeps no values of its own: it shows the database's values for one line and, when told to
// save, writes back those the user edited. Keys and stored texts are read by the gen_define.h generators.
class GeneralSettingsForm3 : public BaseMainForm
{
    Q_OBJECT

public:
    GeneralSettingsForm3(quint8 line, QWidget *parent = nullptr);
    ~GeneralSettingsForm3() override;

    // The active target's tab, as stored in "targetsettings_active" or set by the user; -1 when
    // none. Its title carries the mark "- active", which is no part of its name.
    int getActiveTargetIndex() const;
    // Moves the "- active" mark to tab index; -1 only removes it. Ignored beyond the tabs.
    void setActiveTarget(int index);
    uchar getCurrentLine() const { return currentLine; }

public Q_SLOTS:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool exportModeActive) override;
    void on_btnResetChanges_clicked();
    void on_btnImportSettings_clicked();
    void handleAddTarget();
    void handleDelTarget();
    void handleSetTarget();
    void handleUnsetTarget();
    void cbIsoFormatChanged(int index);
    void handleRenameTarget();
    void handleEditingFinished();
    void on_tabWidget_2_customContextMenuRequested(QPoint pos);
    void on_cbAllTargets_clicked(bool checked);
    void on_gbUDSServer_clicked(bool checked);
    void lineHandle(uchar currentLine);

private:
    // How a row's value is shown and stored.
    enum class Value { Text, Flag, FlagBase0, Combo };
    struct Row
    {
        QTableWidget *table;
        int row;
        QString key;
        Value value;
        bool perLine;
    };

    void buildRows();
    void loadRow(const Row &row);
    void saveRow(const Row &row);
    QWidget *valueWidget(const Row &row) const;
    void loadTargets();
    void saveTargets();
    // The tabs "ISO-TP && UDS" and "UDS Server Services".
    void buildUdsRows();
    void loadIsoTpUds();
    void loadUdsClient();
    void saveIsoTpUds();
    // The target's name: its title without the active mark.
    QString targetName(int tab) const;
    // Both write a key only where its field was edited since the page loaded.
    void write(const QString &key, const QString &value);
    void writeForLine(const QString &key, const QString &value);
    // A refused item is reported at once, or within a save pass once at its end.
    void noteRefused(const QString &key);
    void reportRefused();

    Ui::GeneralSettingsForm3 *ui;
    bool saving = false;
    QStringList refusedItems;
    QPointer<QCheckBox> canFdBox;
    QPointer<QComboBox> isoFormatBox;
    QPointer<DynamicHWSettingsForm> hwForm;
    QPointer<QAction> setTargetAction;
    QPointer<QAction> unsetTargetAction;
    QPointer<QAction> addTargetAction;
    QPointer<QAction> removeTargetAction;
    QPointer<QAction> renameTargetAction;
    QPointer<UDSServicesForm> udsServicesForm;
    int renameActiveIndex = -1;
    int activeTarget = -1;
    uchar currentLine = 0;
    QList<Row> rows;
};
