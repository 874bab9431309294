#include "genericsignal.h"

#include "signalmanager.h"

GenericSignal::GenericSignal() = default;

// A copy shares the callbacks but is not pending at the manager.
GenericSignal::GenericSignal(const GenericSignal &other) = default;
GenericSignal &GenericSignal::operator=(const GenericSignal &other) = default;

GenericSignal::~GenericSignal()
{
    SignalManager::forgetSignal(this);
}

void GenericSignal::processCallbacks() {}

quint8 GenericSignal::getRating()
{
    mLastRating = computeRating();
    return mLastRating;
}

void GenericSignal::enableNotifications()
{
    SignalManager::getInstance().notifySigValueAdded(this);
}

void GenericSignal::registerCallback(const void *listener, quint64 identifier, Callback callback)
{
    notificationCallbacks.insert(CallbackKey(quintptr(listener), identifier), std::move(callback));
}

void GenericSignal::unregisterAllForInstance(const void *listener)
{
    const quintptr key = quintptr(listener);
    // The map is ordered by listener first, so its entries lie side by side.
    auto it = notificationCallbacks.lowerBound(CallbackKey(key, 0));
    while (it != notificationCallbacks.end() && it.key().first == key)
        it = notificationCallbacks.erase(it);
}
