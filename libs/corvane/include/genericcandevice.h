/*
 * Declares the common base for devices found on a CAN network. Deriving devices supply the
 * address, the description and the reset, and may override handleCANMessage to take frames. Name,
 * relevance, rating, occurrence and detection state are kept here. Deriving classes set the type
 * and rating through protected members, the occurrence through setOccurrence and the detection
 * state through setDeviceState. getDeviceStateList hands back that state's history.
 */
#pragma once

#include "cantypes.h"

#include <QList>
#include <QObject>
#include <QString>

// Base of a device detected on a CAN network. Belongs to the thread it lives in.
class CORVANE_EXPORT GenericCANDevice : public QObject
{
    Q_OBJECT

public:
    enum class CANDeviceType : qint32 { CDT_Undefined = 0, CDT_CANopen = 1, CDT_J1939 = 2 };
    Q_ENUM(CANDeviceType)
    enum class DeviceDetectionState : qint32 { Lost = 0, None = 1, Valid = 2, Multiple = 3 };
    Q_ENUM(DeviceDetectionState)
    enum class DeviceEvent : qint32 { DeviceDetectionStateChanged = 0, DeviceRatingChanged = 1 };
    Q_ENUM(DeviceEvent)

    struct DeviceStateType
    {
        qint32 stateInfo = 0;
        DeviceDetectionState detectionState = DeviceDetectionState::None;
    };

    explicit GenericCANDevice(QObject *parent = nullptr);

    QString name() const { return mName; }
    // Plain assignment; no signal is emitted, so listeners are not told of the new name.
    void setName(const QString &name) { mName = name; }
    bool getIsRelevant() const { return mIsRelevant; }
    void setIsRelevant(bool relevant) { mIsRelevant = relevant; }
    CANDeviceType getCANDeviceType() const { return mDeviceType; }
    quint8 getRating() const { return mRating; }
    CAN::OccurrenceType getOccurrence() const { return mOccurrence; }
    DeviceStateType getDeviceState() const { return mState; }
    // Returned by value, so the caller's list does not follow later state changes.
    QList<DeviceStateType> getDeviceStateList() const { return mStateHistory; }

    // Hook through which a deriving device receives frames; the default ignores them.
    virtual void handleCANMessage(CAN::CanRxMessage message);
    virtual quint32 deviceAddress() const = 0;
    virtual QString deviceDescription() const = 0;
    virtual void resetDevice() = 0;

Q_SIGNALS:
    void sigDeviceDataChanged();
    void sigDeviceEventOccured(GenericCANDevice::DeviceEvent deviceEvent);

protected:
    // Like the public setters, this assigns only and emits nothing.
    void setOccurrence(CAN::OccurrenceType occurrence) { mOccurrence = occurrence; }
    // Records only changes of the detection state; the state info alone changes nothing.
    void setDeviceState(DeviceStateType state);

    // Deriving classes write these directly; the getters above only read them.
    CANDeviceType mDeviceType = CANDeviceType::CDT_Undefined;
    quint8 mRating = 0;

private:
    QString mName;
    bool mIsRelevant = false;
    DeviceStateType mState;
    DeviceDetectionState lastDetectionState = DeviceDetectionState::None;
    QList<DeviceStateType> mStateHistory;
    CAN::OccurrenceType mOccurrence = CAN::OccurrenceType::Undefined;
};
