/*
 * Holds one network's device list under a mutex and reports additions, validity and rating through
 * signals. Deriving networks add devices. The list is emptied, and its devices scheduled for
 * deletion, on clear or destruction.
 */
#include "cannetwork.h"

#include "genericcandevice.h"

CANNetwork::CANNetwork(quint32 networkId, QObject *parent)
    : QObject(parent), mNetworkId(networkId), mName(QStringLiteral("Network %1").arg(networkId))
{
    // Lets the enum travel through queued connections under its short name.
    qRegisterMetaType<CANNetwork::NetworkChangeType>("NetworkChangeType");
}

CANNetwork::~CANNetwork()
{
    clearCanDevices();
}

QList<QPointer<GenericCANDevice>> CANNetwork::getDeviceList() const
{
    QMutexLocker locker(&mMutex);
    return mDevices;
}

void CANNetwork::setName(const QString &name)
{
    if (!name.isEmpty())
        mName = name;
}

void CANNetwork::reanalyze()
{
    Q_EMIT sigReanalyze();
}

void CANNetwork::addCANDevice(GenericCANDevice *device)
{
    {
        QMutexLocker locker(&mMutex);
        mDevices.append(QPointer<GenericCANDevice>(device));
    }
    // Emitted after the lock is released, so a receiver may call getDeviceList without blocking on
    // the mutex.
    Q_EMIT sigNetworkChanged(NetworkChangeType::DeviceAdded, device);
}

void CANNetwork::clearCanDevices()
{
    QMutexLocker locker(&mMutex);
    for (const QPointer<GenericCANDevice> &device : std::as_const(mDevices)) {
        if (device)
            device->deleteLater();
    }
    mDevices.clear();
}

void CANNetwork::setIsValid(bool valid)
{
    mIsValid = valid;
    Q_EMIT sigValidityChanged(valid);
}

void CANNetwork::setRating(quint8 rating)
{
    // Unlike validity, the rating is signalled only when it actually changes.
    if (rating == mRating)
        return;
    mRating = rating;
    Q_EMIT sigRatingChanged(rating);
}
