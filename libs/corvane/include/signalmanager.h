#pragma once

#include "corvane_global.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

class GenericSignal;

// The one process-wide collector of signals that have news: each announced signal has its
// processCallbacks called once on the next tick, however often it was announced in between.
// Ticks run on the thread that first asked for the manager; that thread needs an event loop.
class CORVANE_EXPORT SignalManager : public QObject
{
    Q_OBJECT

public:
    static SignalManager &getInstance();

    // Both may be called from any thread.
    void notifySigValueAdded(GenericSignal *signal);
    void removeSignal(GenericSignal *signal);

    void setTimerInterval(quint32 milliseconds);

private Q_SLOTS:
    void processUpdates();

private:
    friend class GenericSignal;

    explicit SignalManager(QObject *parent = nullptr);
    ~SignalManager() override;

    // removeSignal on the manager if one exists; never creates it, so a signal destroyed
    // during program exit, after the manager, touches nothing that is gone.
    static void forgetSignal(GenericSignal *signal);

    QPointer<QTimer> timer;
    QSet<GenericSignal *> pendingSignals;
    // Signals taken out for the running tick and not yet called; removal reaches them too.
    QSet<GenericSignal *> tickSignals;
    QMutex mutex;
    quint32 updateInterval = 200;
};
