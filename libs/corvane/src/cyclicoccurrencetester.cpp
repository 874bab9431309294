/*
 * Classifies the arrival pattern of one message stream as unknown, sporadic, cyclic, multi-cyclic
 * or lost. The gap between each timestamp and the previous one is rounded to a multiple of the
 * base factor and counted per rounded interval; an interval is confirmed once it has been seen
 * neededOccurrences times. Entries expire in two ways: by message time through setNewMsgReference,
 * or, in live mode, by wall-clock deadlines that are polled every 50 ms. One mutex guards all of
 * this state. Each path builds a StateChange under the lock, and report emits the signals after
 * the lock is released.
 */
#include "cyclicoccurrencetester.h"

#include <QDateTime>

#include <limits>

CyclicOccurrenceTester::CyclicOccurrenceTester(QObject *parent)
    : QObject(parent), timeoutTimer(new QTimer(this))
{
    // The count timer is set up here but not started; only the 50 ms timeout poll starts at once.
    countTimer.setInterval(500);
    connect(&countTimer, &QTimer::timeout, this, &CyclicOccurrenceTester::checkCountTimeout);
    timeoutTimer->setInterval(50);
    connect(timeoutTimer, &QTimer::timeout, this, &CyclicOccurrenceTester::onCheckTimeouts);
    timeoutTimer->start();
}

CyclicOccurrenceTester::~CyclicOccurrenceTester()
{
    timeoutTimer->stop();
    reset();
}

void CyclicOccurrenceTester::handleNewItemMessage(CAN::CanRxMessage message)
{
    handleItemTimeStamp(message.timeStamp, quint32(message.msgNumber));
}

void CyclicOccurrenceTester::handleItemTimeStamp(CanTimeStamp timeStamp, quint32 msgNumber)
{
    if (resetting)
        return;
    StateChange change;
    {
        QMutexLocker locker(&mutex);
        // The first stamp only sets the baseline, because an interval needs two stamps.
        if (!hasPreviousStamp) {
            hasPreviousStamp = true;
            lastTimeStamp = timeStamp;
            return;
        }
        const qint32 difference = qint32(lastTimeStamp.timeDifference(timeStamp).toMsecs());
        // A stamp earlier than the previous one restarts the baseline without counting an
        // interval.
        if (difference < 0) {
            lastTimeStamp = timeStamp;
            return;
        }
        const qint64 shifted = qint64(difference) + roundingOffset;
        // This rounds to the nearest multiple of baseFactor. With factor 10 and offset 5, a gap of
        // 97 ms gives 102 - 2 = 100, and 94 ms gives 99 - 9 = 90.
        const quint32 rounded = quint32(shifted - shifted % baseFactor);

        // Entries are keyed by rounded interval, so gaps of 98 and 103 ms share entry 100. The
        // count stops growing at neededOccurrences.
        IntervalEntry &entry = intervalEntries[rounded];
        if (entry.count < neededOccurrences)
            ++entry.count;
        entry.timeStamp = timeStamp;
        entry.interval = rounded;
        // The updated entry's timeout is the sum of all current intervals times timeoutFactor.
        // Intervals 100 and 200 with a factor of 2 would give 600 ms.
        quint32 sum = 0;
        for (const IntervalEntry &e : std::as_const(intervalEntries))
            sum += e.interval;
        // The sum wraps in 32 bits; the scaled timeout must not overflow its type either.
        entry.timeout = quint32(qMin(sum * timeoutFactor, double(std::numeric_limits<quint32>::max())));

        // Only in live mode are the wall-clock deadline and the reference used by the timer checks
        // set.
        if (CAN::CanRxMessage::mLiveMode) {
            referenceTimeStamp = timeStamp;
            referenceMsgNumber = msgNumber;
            elapsedClock.restart();
            entry.deadline = QDateTime::currentMSecsSinceEpoch() + entry.timeout;
        }
        // The state is judged before lastTimeStamp moves on, and any change carries this stamp and
        // message number.
        change = checkItemState(timeStamp, msgNumber);
        lastTimeStamp = timeStamp;
    }
    report(change);
}

void CyclicOccurrenceTester::setNewMsgReference(CanTimeStamp timeStamp, quint32 msgNumber)
{
    if (resetting)
        return;
    StateChange change;
    {
        QMutexLocker locker(&mutex);
        // Without entries or a baseline, nothing can expire.
        if (intervalEntries.isEmpty() || !hasPreviousStamp)
            return;
        const qint64 now = timeStamp.toMsecs();
        bool removed = false;
        for (auto it = intervalEntries.begin(); it != intervalEntries.end();) {
            // Expiry here uses message time: an entry stamped at 1000 ms with a timeout of 300 is
            // dropped once the given stamp passes 1300 ms.
            if (now - it->timeStamp.toMsecs() > qint64(it->timeout)) {
                it = intervalEntries.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        // If every entry expired, the next item starts a fresh baseline. If none expired and
        // nothing is classified yet, no state check runs.
        if (removed && intervalEntries.isEmpty())
            hasPreviousStamp = false;
        else if (!removed && state == CAN::CS_Unknown)
            return;
        change = checkItemState(timeStamp, msgNumber);
    }
    report(change);
}

void CyclicOccurrenceTester::reset()
{
    QMutexLocker locker(&mutex);
    resetting = true;
    intervalEntries.clear();
    hasPreviousStamp = false;
    // The state falls back to Unknown without any signal being emitted.
    state = CAN::CS_Unknown;
    resetting = false;
}

void CyclicOccurrenceTester::setBaseFactor(quint8 factor)
{
    // Zero is refused because the factor is the modulo divisor in handleItemTimeStamp.
    if (factor == 0)
        return;
    QMutexLocker locker(&mutex);
    baseFactor = factor;
    // The offset is half the factor, rounded down; factor 7 gives 3.
    roundingOffset = quint8(factor / 2);
}

void CyclicOccurrenceTester::setNeededTimediffOccurence(quint8 occurrences)
{
    QMutexLocker locker(&mutex);
    neededOccurrences = occurrences;
}

CAN::CyclicState CyclicOccurrenceTester::getCyclicState()
{
    QMutexLocker locker(&mutex);
    return state;
}

qint32 CyclicOccurrenceTester::getInterval() const
{
    QMutexLocker locker(&mutex);
    return interval;
}

CyclicOccurrenceTester::StateChange CyclicOccurrenceTester::checkItemState(CanTimeStamp timeStamp,
                                                                           quint32 msgNumber)
{
    CAN::CyclicState newState = CAN::CS_Unknown;
    // With no entries, the stream counts as lost only if it was in a state other than Unknown or
    // Sporadic; otherwise it returns to Unknown.
    if (intervalEntries.isEmpty()) {
        if (state != CAN::CS_Unknown && state != CAN::CS_Sporadic)
            newState = CAN::CS_Lost;
    } else if (intervalEntries.size() == 1) {
        // With one interval, the state is Sporadic until that interval has been seen
        // neededOccurrences times, then Cyclic.
        newState = intervalEntries.cbegin()->count < neededOccurrences ? CAN::CS_Sporadic
                                                                       : CAN::CS_Cyclic;
    } else {
        int confirmed = 0;
        for (const IntervalEntry &entry : std::as_const(intervalEntries))
            confirmed += entry.count >= neededOccurrences;
        // With several intervals, MultiCyclic needs at least two confirmed ones; a single
        // confirmed interval among others still gives Sporadic.
        newState = confirmed >= 2 ? CAN::CS_MultiCyclic : CAN::CS_Sporadic;
    }

    StateChange change;
    // Nothing is reported unless the state changes, so repeated checks emit nothing.
    if (newState == state)
        return change;
    if (newState == CAN::CS_Lost)
        interval = -1;
    state = newState;
    change.changed = true;
    change.lost = newState == CAN::CS_Lost;
    change.state = newState;
    change.msgNumber = msgNumber;
    change.timeStamp = timeStamp;
    if (newState == CAN::CS_Cyclic) {
        // The signal carries 16 bits; the member keeps the same number.
        change.interval = quint16(intervalEntries.cbegin()->interval);
        // Both values hold the truncated number, so 70000 ms would appear as 4464. Lost sets the
        // member to -1, and the other states leave it unchanged.
        interval = change.interval;
    }
    return change;
}

void CyclicOccurrenceTester::report(const StateChange &change)
{
    // This is called after the mutex is released, so slots connected directly can call the locking
    // getters.
    if (!change.changed)
        return;
    // A loss emits sigItemLost first, then the general state signal.
    if (change.lost)
        Q_EMIT sigItemLost(change.timeStamp);
    Q_EMIT sigNewItemState(change.state, change.msgNumber, change.interval);
}

void CyclicOccurrenceTester::onCheckTimeouts()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    StateChange change;
    {
        QMutexLocker locker(&mutex);
        bool removed = false;
        for (auto it = intervalEntries.begin(); it != intervalEntries.end();) {
            // Only positive deadlines expire, and handleItemTimeStamp sets them only in live mode.
            if (it->deadline > 0 && it->deadline <= now) {
                it = intervalEntries.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        // If nothing expired, no state check runs.
        if (!removed)
            return;
        if (intervalEntries.isEmpty())
            hasPreviousStamp = false;
        // The clock runs on from the last live item; each expiry adds its reading again.
        if (elapsedClock.isValid())
            referenceTimeStamp.addMSecs(elapsedClock.elapsed());
        change = checkItemState(referenceTimeStamp, referenceMsgNumber);
    }
    report(change);
}

void CyclicOccurrenceTester::checkCountTimeout()
{
    StateChange change;
    {
        QMutexLocker locker(&mutex);
        // The state is re-evaluated on every tick, even without expiries, using the advanced
        // reference stamp.
        if (elapsedClock.isValid())
            referenceTimeStamp.addMSecs(elapsedClock.elapsed());
        change = checkItemState(referenceTimeStamp, referenceMsgNumber);
    }
    report(change);
}
