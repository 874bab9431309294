/*
 * Base CAN device that ignores incoming messages and records each change of detection state.
 */
#include "genericcandevice.h"

GenericCANDevice::GenericCANDevice(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<GenericCANDevice::DeviceEvent>("DeviceEvent");
}

void GenericCANDevice::handleCANMessage(CAN::CanRxMessage) {}

void GenericCANDevice::setDeviceState(DeviceStateType state)
{
    // A new state whose detection state is unchanged is dropped entirely, even if its other fields
    // differ.
    if (state.detectionState == lastDetectionState)
        return;
    mStateHistory.append(state);
    mState = state;
    lastDetectionState = state.detectionState;
    Q_EMIT sigDeviceEventOccured(DeviceEvent::DeviceDetectionStateChanged);
}
