#pragma once

#include "corvane_global.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

class GenericCANDevice;

// One analysed CAN network with the devices found on it. The device list is guarded for use
// from other threads; everything else belongs to the network's thread.
class CORVANE_EXPORT CANNetwork : public QObject
{
    Q_OBJECT

public:
    enum class CANNetworkType : qint32 { CNT_Undefined = 0, CNT_CANopen = 1, CNT_J1939 = 2 };
    Q_ENUM(CANNetworkType)
    enum class NetworkChangeType : qint32 { DeviceAdded = 0 };
    Q_ENUM(NetworkChangeType)

    explicit CANNetwork(quint32 networkId, QObject *parent = nullptr);
    ~CANNetwork() override;

    // Devices destroyed elsewhere appear as null entries.
    QList<QPointer<GenericCANDevice>> getDeviceList() const;

    bool getIsValid() const { return mIsValid; }
    const QString &getName() const { return mName; }
    // An empty name is ignored.
    void setName(const QString &name);
    CANNetworkType getNetworkType() const { return mNetworkType; }
    quint32 networkID() const { return mNetworkId; }
    quint8 getRating() const { return mRating; }

    void reanalyze();

    virtual void analyzeMessages() = 0;
    virtual bool isDeviceKnown(quint32 deviceAddress) const = 0;

Q_SIGNALS:
    void sigReanalyze();
    void sigNetworkChanged(CANNetwork::NetworkChangeType changetype, QObject *pDevice = nullptr);
    void sigValidityChanged(bool valid);
    void sigRatingChanged(quint8 rating);

protected:
    // Listed by weak pointer; the network does not own the device until clearCanDevices.
    void addCANDevice(GenericCANDevice *device);
    // Schedules every listed device that still exists for deletion and empties the list.
    void clearCanDevices();
    // Signals every time, also when the flag stays.
    void setIsValid(bool valid);
    void setRating(quint8 rating);
    bool operator==(const CANNetwork &other) const { return mNetworkId == other.mNetworkId; }

    CANNetworkType mNetworkType = CANNetworkType::CNT_Undefined;

private:
    mutable QMutex mMutex;
    QList<QPointer<GenericCANDevice>> mDevices;
    quint32 mNetworkId;
    QString mName;
    bool mIsValid = false;
    quint8 mRating = 100;
};
