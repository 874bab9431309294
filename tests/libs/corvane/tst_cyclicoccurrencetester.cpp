/*
 * Tests how the cyclic occurrence tester classifies the arrivals of one item from their time
 * stamps. Each arrival after the first yields a gap, which is rounded to the base factor and
 * counted as an entry. The tester emits sigNewItemState as entries are confirmed, as several
 * intervals become confirmed, or as entries time out, and it emits sigItemLost when a confirmed
 * item is overdue. Outside live mode, time advances only through fed stamps and
 * setNewMsgReference; the live-mode tests let the tester's own timers expire entries, one of them
 * while another thread feeds stamps.
 */
#include "cyclicoccurrencetester.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Builds a stamp by adding ms to a default-constructed one, so the tests can use plain millisecond
// times.
CanTimeStamp atMs(qint64 ms)
{
    CanTimeStamp stamp;
    stamp.addMSecs(ms);
    return stamp;
}

// Feeds arrivals at the given times in milliseconds.
void feed(CyclicOccurrenceTester &tester, const QList<qint64> &times, quint32 msgNumber = 7)
{
    for (qint64 ms : times)
        tester.handleItemTimeStamp(atMs(ms), msgNumber);
}

// The first signal argument is the new cyclic state; the second is the message number and the
// third the interval.
CAN::CyclicState stateOf(const QList<QVariant> &emission)
{
    return emission.at(0).value<CAN::CyclicState>();
}

} // namespace

class TestCyclicOccurrenceTester : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stamps are fed directly; only the live-mode cases below depend on the wall clock.
    void init() { CAN::CanRxMessage::mLiveMode = false; }
    // mLiveMode is a static flag, so it is switched back on for the test functions that follow.
    void cleanup() { CAN::CanRxMessage::mLiveMode = true; }

    void rounding_data()
    {
        QTest::addColumn<int>("baseFactor");
        QTest::addColumn<qint64>("gap");
        QTest::addColumn<int>("expected");
        // Without setBaseFactor, gaps round to multiples of 50: 40 to 89 ms give 50, 90 and 95
        // give 100, and 39 gives 0; with a factor of 20, 29 ms gives 20 and 30 gives 40.
        QTest::newRow("95 ms") << 0 << qint64(95) << 100;
        QTest::newRow("39 ms") << 0 << qint64(39) << 0;
        QTest::newRow("40 ms") << 0 << qint64(40) << 50;
        QTest::newRow("89 ms") << 0 << qint64(89) << 50;
        QTest::newRow("90 ms") << 0 << qint64(90) << 100;
        QTest::newRow("base 20, 29 ms") << 20 << qint64(29) << 20;
        QTest::newRow("base 20, 30 ms") << 20 << qint64(30) << 40;
        // The signal carries 16 bits; the member holds the same number.
        QTest::newRow("70000 ms") << 0 << qint64(70000) << 70000 - 65536;
    }

    void rounding()
    {
        QFETCH(int, baseFactor);
        QFETCH(qint64, gap);
        QFETCH(int, expected);
        CyclicOccurrenceTester tester;
        if (baseFactor)
            tester.setBaseFactor(quint8(baseFactor));
        // With zero needed occurrences the first gap is confirmed at once, so two arrivals give
        // exactly one Cyclic emission.
        tester.setNeededTimediffOccurence(0);
        QSignalSpy states(&tester, &CyclicOccurrenceTester::sigNewItemState);
        feed(tester, { 1000, 1000 + gap });
        QCOMPARE(states.size(), 1);
        QCOMPARE(stateOf(states.at(0)), CAN::CS_Cyclic);
        QCOMPARE(states.at(0).at(1).toUInt(), 7u);
        QCOMPARE(states.at(0).at(2).toInt(), expected);
        QCOMPARE(tester.getInterval(), expected);
    }

    void baseFactorZeroIsRefused()
    {
        CyclicOccurrenceTester tester;
        tester.setBaseFactor(20);
        // A base factor of 0 is ignored, so the factor stays 20 and 29 ms rounds to 20.
        tester.setBaseFactor(0);
        tester.setNeededTimediffOccurence(0);
        QSignalSpy states(&tester, &CyclicOccurrenceTester::sigNewItemState);
        feed(tester, { 0, 29 });
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.at(0).at(2).toInt(), 20);
    }

    void courseOfACyclicItem()
    {
        CyclicOccurrenceTester tester;
        QSignalSpy states(&tester, &CyclicOccurrenceTester::sigNewItemState);
        QSignalSpy lost(&tester, &CyclicOccurrenceTester::sigItemLost);
        QCOMPARE(tester.getCyclicState(), CAN::CS_Unknown);
        QCOMPARE(tester.getInterval(), -1);

        // A single arrival gives no gap and emits nothing; the first gap gives Sporadic, with an
        // interval of 0 in the signal.
        feed(tester, { 0 });
        QCOMPARE(states.size(), 0);
        feed(tester, { 100 });
        QCOMPARE(states.size(), 1);
        QCOMPARE(stateOf(states.last()), CAN::CS_Sporadic);
        QCOMPARE(states.last().at(2).toInt(), 0);
        // With these settings, the further 100 ms gaps at 200 and 300 confirm the entry: one
        // Cyclic emission and an interval of 100.
        feed(tester, { 200, 300 });
        QCOMPARE(states.size(), 2);
        QCOMPARE(stateOf(states.last()), CAN::CS_Cyclic);
        QCOMPARE(tester.getInterval(), 100);

        // Bus time within the timeout (150 ms) keeps the entry; beyond it the item is lost.
        tester.setNewMsgReference(atMs(450), 9);
        QCOMPARE(states.size(), 2);
        // Losing the item emits sigItemLost carrying the reference stamp and a Lost state carrying
        // the reference's message number 9, and it clears the interval to -1.
        tester.setNewMsgReference(atMs(451), 9);
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.at(0).at(0).value<CanTimeStamp>(), atMs(451));
        QCOMPARE(stateOf(states.last()), CAN::CS_Lost);
        QCOMPARE(states.last().at(1).toUInt(), 9u);
        QCOMPARE(tester.getInterval(), -1);

        // Lost without entries stays silent.
        tester.setNewMsgReference(atMs(2000), 9);
        QCOMPARE(states.size(), 3);
        QCOMPARE(lost.size(), 1);

        // The next arrival only sets the previous stamp again, the one after starts anew.
        feed(tester, { 3000 });
        QCOMPARE(states.size(), 3);
        feed(tester, { 3100 });
        QCOMPARE(stateOf(states.last()), CAN::CS_Sporadic);
    }

    void stampBeforeThePrevious()
    {
        CyclicOccurrenceTester tester;
        QSignalSpy states(&tester, &CyclicOccurrenceTester::sigNewItemState);
        feed(tester, { 100, 200 });
        QCOMPARE(states.size(), 1);
        // An arrival earlier than the last one produces no state emission.
        feed(tester, { 150 });
        QCOMPARE(states.size(), 1);
        // Measured from 150: the same 100 ms entry, confirmed at its third occurrence. Measured
        // from 200 a second entry of 50 ms would have appeared.
        feed(tester, { 245, 345 });
        QCOMPARE(tester.getCyclicState(), CAN::CS_Cyclic);
        QCOMPARE(tester.getInterval(), 100);
    }

    void multiCyclic()
    {
        CyclicOccurrenceTester tester;
        tester.setNeededTimediffOccurence(2);
        QSignalSpy states(&tester, &CyclicOccurrenceTester::sigNewItemState);
        feed(tester, { 0, 100, 300, 400 });
        // 100 ms confirmed beside an unconfirmed 200 ms
        QCOMPARE(tester.getCyclicState(), CAN::CS_Sporadic);
        // The gap from 400 to 600 is the second 200 ms one, so two intervals are now confirmed:
        // the state is MultiCyclic, signalled with interval 0, and getInterval returns -1.
        feed(tester, { 600 });
        QCOMPARE(tester.getCyclicState(), CAN::CS_MultiCyclic);
        QCOMPARE(stateOf(states.last()), CAN::CS_MultiCyclic);
        QCOMPARE(states.last().at(2).toInt(), 0);
        QCOMPARE(tester.getInterval(), -1);
    }

    void resetIsSilent()
    {
        CyclicOccurrenceTester tester;
        tester.setNeededTimediffOccurence(1);
        feed(tester, { 0, 100 });
        QCOMPARE(tester.getCyclicState(), CAN::CS_Cyclic);
        QSignalSpy states(&tester, &CyclicOccurrenceTester::sigNewItemState);
        // reset returns the state to Unknown without emitting, while getInterval still reports the
        // last interval.
        tester.reset();
        QCOMPARE(tester.getCyclicState(), CAN::CS_Unknown);
        QCOMPARE(tester.getInterval(), 100);
        QCOMPARE(states.size(), 0);
        // After a reset the first arrival is a first one again.
        feed(tester, { 5000 });
        QCOMPARE(states.size(), 0);
    }

    void receiversMayCallBack()
    {
        CyclicOccurrenceTester tester;
        tester.setNeededTimediffOccurence(1);
        QList<CAN::CyclicState> seen;
        // A directly connected receiver calls back into the tester during the emission; the test
        // passes only if those calls return and the state read there is already Cyclic.
        connect(&tester, &CyclicOccurrenceTester::sigNewItemState, this,
                [&](CAN::CyclicState, quint32, quint16) {
                    seen.append(tester.getCyclicState());
                    tester.getInterval();
                    tester.setNeededTimediffOccurence(1);
                },
                Qt::DirectConnection);
        feed(tester, { 0, 100 });
        QCOMPARE(seen, QList<CAN::CyclicState>{ CAN::CS_Cyclic });
    }

    void frameCarriesStampAndNumber()
    {
        CyclicOccurrenceTester tester;
        tester.setNeededTimediffOccurence(0);
        QSignalSpy states(&tester, &CyclicOccurrenceTester::sigNewItemState);
        CAN::CanRxMessage rx;
        rx.msgNumber = 3;
        rx.timeStamp = CanTimeStamp(1, 0);
        // handleNewItemMessage takes the stamp and message number from the record; 1.0 s to 1.5 s
        // gives 500.
        tester.handleNewItemMessage(rx);
        rx.timeStamp = CanTimeStamp(1, 500000);
        tester.handleNewItemMessage(rx);
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.at(0).at(1).toUInt(), 3u);
        QCOMPARE(states.at(0).at(2).toInt(), 500);
    }

    // --- live mode: entries expire on the tester's own timer ---

    void liveUnconfirmedEntryExpires()
    {
        CAN::CanRxMessage::mLiveMode = true;
        CyclicOccurrenceTester tester;
        QSignalSpy states(&tester, &CyclicOccurrenceTester::sigNewItemState);
        feed(tester, { 0, 39 }); // entry 0, timeout 0
        QCOMPARE(stateOf(states.last()), CAN::CS_Sporadic);
        // The entry's timer fires on the event loop, which QTRY spins for up to 10 s, and its
        // expiry emits Unknown.
        QTRY_COMPARE_WITH_TIMEOUT(states.size(), 2, 10000);
        QCOMPARE(stateOf(states.last()), CAN::CS_Unknown);
    }

    void liveConfirmedItemIsLost()
    {
        CAN::CanRxMessage::mLiveMode = true;
        CyclicOccurrenceTester tester;
        tester.setNeededTimediffOccurence(0);
        QSignalSpy states(&tester, &CyclicOccurrenceTester::sigNewItemState);
        QSignalSpy lost(&tester, &CyclicOccurrenceTester::sigItemLost);
        feed(tester, { 0, 20 });
        QCOMPARE(stateOf(states.last()), CAN::CS_Cyclic);
        // The confirmed 20 ms item becomes overdue on the tester's timer, giving one sigItemLost,
        // the Lost state and an interval of -1.
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
        QCOMPARE(stateOf(states.last()), CAN::CS_Lost);
        QCOMPARE(tester.getInterval(), -1);
        // Expired entries clear the previous stamp: the next arrival is a first one.
        feed(tester, { 5000 });
        QCOMPARE(states.size(), 2);
    }

    void fedFromAnotherThread()
    {
        CAN::CanRxMessage::mLiveMode = true;
        CyclicOccurrenceTester tester;
        // Emitted on the feeding thread and on the tester's: count without a shared list.
        std::atomic<int> emissions{ 0 };
        connect(&tester, &CyclicOccurrenceTester::sigNewItemState, this,
                [&emissions](CAN::CyclicState, quint32, quint16) { ++emissions; },
                Qt::DirectConnection);
        // The tester's own timers keep expiring entries on this thread meanwhile.
        std::atomic<bool> done{ false };
        // The feeder sends 2000 stamps, every third at i × 10 ms and the rest at i × 100 ms, so
        // stamps jump back and forth and the gaps vary widely.
        std::thread feeder([&tester, &done] {
            for (int i = 0; i < 2000; ++i)
                tester.handleItemTimeStamp(atMs(i * (i % 3 == 0 ? 10 : 100)), quint32(i));
            done = true;
        });
        // QTRY spins this thread's event loop while waiting, which lets the tester's timers fire
        // here at the same time as the feeder runs.
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 30000);
        feeder.join();
        // Counts depend on timing, so the test asks only for some emission and a finished feeder.
        QVERIFY(emissions > 0);
    }
};

QTEST_GUILESS_MAIN(TestCyclicOccurrenceTester)
#include "tst_cyclicoccurrencetester.moc"
