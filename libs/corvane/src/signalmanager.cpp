#include "signalmanager.h"

#include "genericsignal.h"

#include <QAtomicPointer>
#include <QThread>

namespace {
QAtomicPointer<SignalManager> liveInstance;
}

SignalManager &SignalManager::getInstance()
{
    static SignalManager instance;
    return instance;
}

SignalManager::SignalManager(QObject *parent) : QObject(parent), timer(new QTimer(this))
{
    timer->setInterval(int(updateInterval));
    connect(timer, &QTimer::timeout, this, &SignalManager::processUpdates);
    timer->start();
    liveInstance.storeRelease(this);
}

SignalManager::~SignalManager()
{
    liveInstance.storeRelease(nullptr);
    if (timer)
        timer->stop();
}

void SignalManager::forgetSignal(GenericSignal *signal)
{
    if (SignalManager *manager = liveInstance.loadAcquire())
        manager->removeSignal(signal);
}

void SignalManager::notifySigValueAdded(GenericSignal *signal)
{
    QMutexLocker locker(&mutex);
    pendingSignals.insert(signal);
}

void SignalManager::removeSignal(GenericSignal *signal)
{
    QMutexLocker locker(&mutex);
    pendingSignals.remove(signal);
    tickSignals.remove(signal);
}

void SignalManager::setTimerInterval(quint32 milliseconds)
{
    // The timer belongs to the manager's thread; others hand the change over to it.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, milliseconds] { setTimerInterval(milliseconds); },
                                  Qt::QueuedConnection);
        return;
    }
    updateInterval = milliseconds;
    if (timer)
        timer->setInterval(int(qMin<quint32>(milliseconds, quint32(INT_MAX))));
}

void SignalManager::processUpdates()
{
    {
        QMutexLocker locker(&mutex);
        tickSignals.swap(pendingSignals);
    }
    // Signals are called without the lock held, so they may announce themselves again (next
    // tick). Taking them out one by one lets a removal during the tick still reach those not
    // yet called.
    for (;;) {
        GenericSignal *signal = nullptr;
        {
            QMutexLocker locker(&mutex);
            if (tickSignals.isEmpty())
                break;
            auto first = tickSignals.begin();
            signal = *first;
            tickSignals.erase(first);
        }
        signal->processCallbacks();
    }
}
