#pragma once

#include "cantypes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>

// Learns from the time between arrivals of one item whether it is sent cyclically (one cycle
// time or several), sporadically, or has stopped coming. Intervals are rounded to the base
// factor; an interval that recurs the needed number of times is confirmed, one that stays away
// longer than its timeout is dropped.
// One thread feeds items at a time; it may differ from the tester's own thread, on which the
// timers run. The signals are emitted with no lock held, so receivers may call back in.
class CORVANE_EXPORT CyclicOccurrenceTester : public QObject
{
    Q_OBJECT

public:
    explicit CyclicOccurrenceTester(QObject *parent = nullptr);
    ~CyclicOccurrenceTester() override;

    void handleItemTimeStamp(CanTimeStamp timeStamp, quint32 msgNumber);
    // Ages the entries against bus time, for data that is not received live.
    void setNewMsgReference(CanTimeStamp timeStamp, quint32 msgNumber);
    // Forgets all entries; no signal.
    void reset();

    // 0 is refused (intervals are rounded by division through it); the previous stays.
    void setBaseFactor(quint8 factor);
    void setNeededTimediffOccurence(quint8 occurrences);

    CAN::CyclicState getCyclicState();
    qint32 getInterval() const;

public Q_SLOTS:
    void handleNewItemMessage(CAN::CanRxMessage message);

Q_SIGNALS:
    void sigNewItemState(CAN::CyclicState state, quint32 msgNumber, quint16 interval);
    void sigItemLost(CanTimeStamp timestamp);

private Q_SLOTS:
    void checkCountTimeout();
    void onCheckTimeouts();

private:
    struct IntervalEntry
    {
        quint32 interval = 0;
        CanTimeStamp timeStamp;
        quint16 count = 0;
        quint32 timeout = 0;
        qint64 deadline = 0;
    };

    // What checkItemState found; emitted once the mutex is released.
    struct StateChange
    {
        bool changed = false;
        bool lost = false;
        CAN::CyclicState state = CAN::CS_Unknown;
        quint32 msgNumber = 0;
        quint16 interval = 0;
        CanTimeStamp timeStamp;
    };

    // Caller holds the mutex.
    StateChange checkItemState(CanTimeStamp timeStamp, quint32 msgNumber);
    void report(const StateChange &change);

    mutable QMutex mutex;
    QHash<quint32, IntervalEntry> intervalEntries;
    CanTimeStamp lastTimeStamp;
    bool hasPreviousStamp = false;
    quint8 baseFactor = 50;
    quint8 roundingOffset = 10;
    double timeoutFactor = 1.5;
    quint8 neededOccurrences = 3;
    CAN::CyclicState state = CAN::CS_Unknown;
    qint32 interval = -1;
    CanTimeStamp referenceTimeStamp;
    quint32 referenceMsgNumber = 0;
    QElapsedTimer elapsedClock;
    QTimer countTimer;
    std::atomic<bool> resetting{ false };
    QTimer *timeoutTimer = nullptr;
};
