#pragma once

#include "basemainform.h"

#include <QIcon>
#include <QMap>
#include <QPointer>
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

    // Building the CiA 454 dictionary of the configured devices in dst from the EnergyBus
    // template tpl (line 0 of both); tpl is only read. Apply calls them in this order.
    void addCommonObjects(ObjectDataBase *dst, ObjectDataBase *tpl);
    void addVDNObjects(ObjectDataBase *dst, ObjectDataBase *tpl, const QString &deviceClass, uchar vdn);
    void addInstancePDOs(ObjectDataBase *dst, ObjectDataBase *tpl, uchar vdn, uchar instance, const QString &key);
    void addSecExtension(ObjectDataBase *dst, ObjectDataBase *tpl, uchar count);
    // An EBC's master objects and stack settings (the latter in the project), then its
    // entries for the devices elsewhere in the network.
    void addEBCStackSettings(ObjectDataBase *dst, ObjectDataBase *tpl);
    void addEBCExternalDevices(ObjectDataBase *dst, ObjectDataBase *tpl);
    uchar getExternalStartpos(ObjectDataBase *dst, const QString &key);
    QString getExternalDeviceName(ObjectDataBase *dst, uchar subIndex);
    int getVoltageConverterVDN() const;
    void addExternalRPDOs(ObjectDataBase *dst, ObjectDataBase *tpl, uchar count, const QString &key);
    void addRPDOForTPDO(ObjectDataBase *dst, ObjectDataBase *tpl, ushort rpdo, uchar entries, const QString &name,
                        ushort tpdo);
    // Devices per class key as the generation counted them.
    uchar deviceCount(const QString &key) const;
    void resetDeviceCount();
    uchar securityExtensionPosition() const { return mSecurityExtensionPosition; }
    // The template database Apply builds from (the program's resource unless a test says otherwise).
    void setTemplatePath(const QString &path) { mTemplatePath = path; }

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
    // Stores the values shown for the selected device.
    void saveSelectedVirtualConf();
    void loadVirtualConf(uchar deviceNumber, const QString &deviceClass);
    void renumber(bool adding);
    void warn(const QString &text);
    QString setting(const QString &item) const;
    void store(const QString &item, const QString &value);
    int storedNumber(const QString &item) const;
    void addComboRow(QTableWidget *table, const QString &label, const QStringList &texts, int index);
    void addTextRow(const QString &label, const QString &value);
    // Row 0, 1 or 2 of the physical configuration shows "yes".
    bool isPhysicalAttributeSet(int row) const;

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
    QString mTemplatePath = QStringLiteral(":/databases/data/p454_database.data");
};
