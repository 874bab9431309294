#pragma once

#include "basemainform.h"

#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QTimer>

#include <functional>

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
    // Gives the copy of a per-instance object its own array element in the variable name;
    // false when the sub-object could not be written back (one that is absent is left alone).
    static bool setVarNameInstance(ObjectDataBase *db, uchar line, ushort index, uchar subIndex, uchar instance);
    uchar countDevicesOfKind(const QString &deviceClass) const;

    // Building the CiA 454 dictionary of the configured devices in dst from the EnergyBus
    // template tpl (line 0 of both); tpl is only read. Apply calls them in this order. Each
    // write that fails is noted in generationFailures() with the database's reason.
    void addCommonObjects(ObjectDataBase *dst, ObjectDataBase *tpl);
    void addVDNObjects(ObjectDataBase *dst, ObjectDataBase *tpl, const QString &deviceClass, uchar vdn);
    void addInstancePDOs(ObjectDataBase *dst, ObjectDataBase *tpl, uchar vdn, uchar instance, const QString &key);
    void addSecExtension(ObjectDataBase *dst, ObjectDataBase *tpl, uchar count);
    // An EBC's master objects and stack settings, then its entries for the devices elsewhere
    // in the network; all in dst, which Apply seeds with the project's settings.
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
    // Apply runs, from its first step to the end of its review: the project must stay the one
    // the review compares with, and a second Apply waits for the first.
    bool isApplyRunning() const { return mApplyRunning; }
    // Asked before Apply starts; false (after the owner said why) refuses it.
    void setApplyCheck(std::function<bool()> check) { mApplyCheck = std::move(check); }
    // The writes of the generation that failed since the last Apply began, each "what: reason".
    const QStringList &generationFailures() const { return mFailures; }

public Q_SLOTS:
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void handleExpertMode(bool) override {}
    void on_btnApply_clicked();
    void on_btnAdd_clicked();
    void on_btnDelete_clicked();
    void on_trDevices_itemClicked(QTreeWidgetItem *item, int column);
    void timerBlinkTimeout();

protected:
    // Makes the empty project Apply builds in; false when it cannot.
    virtual bool prepareResult(ObjectDataBase &dst);

private:
    bool saveVirtualConf(uchar deviceNumber, const QString &deviceClass);
    // Stores the values shown for the selected device; false (after saying so) when the
    // project refused them.
    bool saveSelectedVirtualConf();
    void loadVirtualConf(uchar deviceNumber, const QString &deviceClass);
    bool renumber(bool adding);
    void warn(const QString &text);
    QString setting(const QString &item) const;
    // Writes of the device list and values; a refused item is noted for writeDevices.
    bool store(const QString &item, const QString &value);
    bool remove(const QString &item);
    // Runs the writes of one change of the device list or values as one transaction. When the
    // project refuses one, nothing of it is kept, the user is told which item and why, and
    // the page shows the stored configuration again.
    bool writeDevices(const std::function<bool()> &writes);
    void showStored();
    // Notes a failed write of the generation (what names the object or setting) and passes
    // the answer on.
    bool written(bool ok, ObjectDataBase *db, const QString &what);
    // The sub-object writes of the generation on line 0, through written().
    bool writeSub(ObjectDataBase *db, quint16 index, quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T &sub);
    bool writeValue(ObjectDataBase *db, quint16 index, quint8 subIndex, const QString &value);
    static QString objectText(quint16 index);
    static QString subObjectText(quint16 index, quint8 subIndex);
    // Why Apply cannot build line 0 of project (a line without CANopen); empty when it can.
    static QString lineRefusal(ObjectDataBase *project);
    // The LSS and NMT settings of an accepted Apply, made in dst so the review shows them.
    void stageAcceptedSettings(ObjectDataBase *dst, bool ebc);
    // The accepted comparison in one transaction, all or nothing: the merge of objects and
    // EnergyBus items (unless the engineer took over items one by one) and every general and
    // description setting in which dst differs from the project.
    void takeOver(ObjectDataBase *project, ObjectDataBase *dst, bool expertMode);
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
    QStringList mFailures;
    QStringList mRefused;
    bool mApplyRunning = false;
    std::function<bool()> mApplyCheck;
};
