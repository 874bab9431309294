#pragma once

#include "basemainform.h"

#include <QIcon>
#include <QMap>
#include <QTimer>

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

// The EnergyBus edition's page "EnergyBus Device Settings": one CiA 454 device, its three
// physical attributes and up to 16 virtual devices with their class-specific values, kept in the
// project's EnergyBusSettings. The object dictionary follows only on Apply.
class Ombrel : public BaseMainForm
{
    Q_OBJECT

public:
    explicit Ombrel(QWidget *parent = nullptr);

    void startBlinking();
    void stopBlinking();

    static QIcon getDeviceIcon(const QString &deviceClass);
    // Device number and class name of a device entry "%1 %2".
    static int entryNumber(const QString &entry);
    static QString entryClass(const QString &entry);
    static bool deviceEntryLessThan(const QString &a, const QString &b);
    // Gives the copy of a per-instance object its own array element in the variable name.
    static void setVarNameInstance(ObjectDataBase *db, uchar line, ushort index, uchar subIndex, uchar instance);
    uchar countDevicesOfKind(const QString &deviceClass) const;

public Q_SLOTS:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool) override {}
    void on_btnApply_clicked();
    void on_btnAdd_clicked();
    void on_btnDelete_clicked();
    void on_trDevices_itemClicked(QTreeWidgetItem *item, int column);
    void timerBlinkTimeout();

private:
    void saveVirtualConf(uchar deviceNumber, const QString &deviceClass);
    void loadVirtualConf(uchar deviceNumber, const QString &deviceClass);
    void renumber(bool adding);
    void warn(const QString &text);
    QString setting(const QString &item) const;
    void store(const QString &item, const QString &value);
    int storedNumber(const QString &item) const;
    void addComboRow(QTableWidget *table, const QString &label, const QStringList &texts, int index);
    void addTextRow(const QString &label, const QString &value);

    QTreeWidget *mTree = nullptr;
    QTableWidget *mConfig = nullptr;
    QTableWidget *mVirtualConfig = nullptr;
    QPushButton *mApply = nullptr;
    bool mTreeUpdateEnabled = true;
    uchar mSelectedDevice = 255;
    QMap<QString, uchar> mDeviceCount;
    QStringList mVirtualDevices;
    uchar mSecurityExtensionPosition = 255;
    QString mSelectedDeviceClass;
    QTimer mBlinkTimer;
};
