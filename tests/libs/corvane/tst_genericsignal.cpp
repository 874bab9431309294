/*
 * Tests GenericSignal notifications together with the SignalManager singleton, which processes
 * announced signals on its timer. TestSignal stubs the abstract getters, counts every
 * processCallbacks run in a shared counter and can run a hook after its callbacks, so a test can
 * see how often and when the manager processed a signal. Signals are announced through
 * enableNotifications, and the manager's QTimer, found as its child, drives the ticks.
 * initTestCase checks the 200 ms default and then shortens the interval to 20 ms so the waiting
 * tests finish quickly.
 */
#include "genericsignal.h"
#include "signalmanager.h"

#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Getters return fixed values; a test steers getRating through nextRating and reads value handling
// back through the handling field.
class TestSignal : public GenericSignal
{
public:
    QString getName() const override { return QStringLiteral("test"); }
    QString getUnit() const override { return QString(); }
    quint32 getIdentifier() const override { return 1; }
    CAN::CANopenDataType getDataType() const override { return CAN::REAL64; }
    uint getValueCount() const override { return 0; }
    GenericValue getCurrentValue() const override { return GenericValue(); }
    void clearValues() override {}
    double getAgeInSeconds() override { return -1.0; }
    quint8 computeRating() override { return nextRating; }
    NewValueHandlingType queryValueHandling() const override { return handling; }
    void applyValueHandling(NewValueHandlingType h) override { handling = h; }

    // The count goes up before the callbacks run, so onProcess already sees the current run;
    // reannouncedFromItsCallback sees 1 during the first tick.
    void processCallbacks() override
    {
        ++*processed;
        for (const Callback &callback : std::as_const(notificationCallbacks))
            callback();
        if (onProcess)
            onProcess();
    }

    using GenericSignal::enableNotifications;
    using GenericSignal::notificationCallbacks;
    using GenericSignal::registerCallback;
    using GenericSignal::unregisterAllForInstance;

    // Held through a shared_ptr so the count stays readable after the signal is destroyed; an
    // implicit copy shares this counter unless it is replaced.
    std::shared_ptr<int> processed = std::make_shared<int>(0);
    // Optional hook that runs inside the tick, after the callbacks.
    std::function<void()> onProcess;
    quint8 nextRating = 100;
    NewValueHandlingType handling = NVHT_Replace;
};

// findChild returns the first QTimer child it finds, or null if the manager has none.
QTimer *managerTimer()
{
    return SignalManager::getInstance().findChild<QTimer *>();
}

// Waits for a full tick that starts after this call: one that processes a fresh signal.
void waitForNextTick()
{
    // A fresh probe cannot have been announced before, so its first processing shows that a tick
    // began after the call.
    TestSignal probe;
    probe.enableNotifications();
    QTRY_COMPARE_WITH_TIMEOUT(*probe.processed, 1, 10000);
}

} // namespace

class TestGenericSignal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Created here, on the test's thread: the manager ticks every 200 ms unless told else.
        QVERIFY(managerTimer()->isActive());
        // After this line every test runs with 20 ms ticks.
        QCOMPARE(managerTimer()->interval(), 200);
        // The manager lives on the test's thread, so its timer fires in the event loop that the
        // QTRY macros spin.
        QCOMPARE(SignalManager::getInstance().thread(), thread());
        SignalManager::getInstance().setTimerInterval(20);
    }

    void values()
    {
        GenericValue value;
        QVERIFY(!value.rawValue.isValid());
        QCOMPARE(value.scaledValue, QVariant(0));
        QCOMPARE(value.valueToFloat(false), 0.0f);
        QCOMPARE(value.valueToFloat(true), 0.0f);

        // The raw value holds the 32-bit IEEE-754 pattern of 1.5; valueToFloat(false) reads the
        // bits back as a float, so the pattern 1 gives the smallest denormal.
        const float onePointFive = 1.5f;
        quint32 bits;
        std::memcpy(&bits, &onePointFive, sizeof bits);
        value.rawValue = bits;
        QCOMPARE(value.valueToFloat(false), 1.5f);
        value.rawValue = 1u;
        QCOMPARE(value.valueToFloat(false), std::numeric_limits<float>::denorm_min());

        value.valueTag = 4;
        value.skipScaling = true;
        // Copies and then moves, so both construction paths must keep the raw value, the tag and
        // skipScaling.
        GenericValue moved(std::move(GenericValue(value)));
        QCOMPARE(moved.rawValue, QVariant(1u));
        QCOMPARE(moved.valueTag, 4);
        QVERIFY(moved.skipScaling);
    }

    void signalDefaultsAndRating()
    {
        TestSignal signal;
        QCOMPARE(signal.getScaling(), 1.0);
        QCOMPARE(signal.getOffset(), 0.0);
        QCOMPARE(signal.getDeviationFactor(), 3.0);
        QCOMPARE(signal.getOcurrence(), CAN::OccurrenceType::Undefined);
        QVERIFY(!signal.getIsRelevant());
        QVERIFY(!signal.getUseUserThresholds());

        // getRating gives what computeRating returns on each call, not a cached first result: 250
        // and then 7.
        signal.nextRating = 250;
        QCOMPARE(signal.getRating(), quint8(250));
        signal.nextRating = 7;
        QCOMPARE(signal.getRating(), quint8(7));

        signal.setValueHandling(GenericSignal::NVHT_Append);
        QCOMPARE(signal.getValueHandling(), GenericSignal::NVHT_Append);
    }

    // Callbacks are keyed by listener address and id: three keys here, two of them for listenerA.
    void copiesKeepTheirOwnCallbacks()
    {
        int listenerA = 0, listenerB = 0;
        int calls = 0;
        TestSignal original;
        original.setScaling(2.5);
        original.registerCallback(&listenerA, 1, [&calls] { ++calls; });
        original.registerCallback(&listenerA, 2, [&calls] { ++calls; });
        original.registerCallback(&listenerB, 1, [&calls] { ++calls; });

        // The copy holds its own callback map, so unregistering on the original leaves the copy's
        // three entries in place.
        TestSignal copy(original);
        QCOMPARE(copy.getScaling(), 2.5);
        QCOMPARE(copy.notificationCallbacks.keys(), original.notificationCallbacks.keys());

        original.unregisterAllForInstance(&listenerA);
        QCOMPARE(original.notificationCallbacks.size(), 1);
        // The first member of each key is the listener address as a quintptr.
        QCOMPARE(original.notificationCallbacks.firstKey().first, quintptr(&listenerB));
        QCOMPARE(copy.notificationCallbacks.size(), 3);

        int unknown = 0;
        copy.unregisterAllForInstance(&unknown);
        QCOMPARE(copy.notificationCallbacks.size(), 3);
        // The copied lambdas still capture calls by reference, so all three raise the same
        // counter.
        copy.processCallbacks();
        QCOMPARE(calls, 3);
    }

    // Five announcements before a tick lead to one processing, and no further processing follows.
    void oneCallPerTick()
    {
        TestSignal signal;
        for (int i = 0; i < 5; ++i)
            signal.enableNotifications();
        QTRY_COMPARE_WITH_TIMEOUT(*signal.processed, 1, 10000);
        waitForNextTick();
        QCOMPARE(*signal.processed, 1);
    }

    // A signal removed from the manager, or destroyed, after it was announced is never processed.
    void removedBeforeTheTick()
    {
        TestSignal kept;
        kept.enableNotifications();
        SignalManager::getInstance().removeSignal(&kept);

        auto destroyed = std::make_unique<TestSignal>();
        const std::shared_ptr<int> destroyedCalls = destroyed->processed;
        destroyed->enableNotifications();
        // The counter survives the signal through destroyedCalls.
        destroyed.reset();

        waitForNextTick();
        waitForNextTick();
        QCOMPARE(*kept.processed, 0);
        QCOMPARE(*destroyedCalls, 0);
    }

    // Announcing again from inside the processing must wait for a later tick; the zero-delay
    // single shot can only have run if the event loop ran between the two processings.
    void reannouncedFromItsCallback()
    {
        TestSignal signal;
        bool eventLoopRanBetween = false;
        signal.onProcess = [&] {
            if (*signal.processed == 1) {
                signal.enableNotifications();
                QTimer::singleShot(0, this, [&] { eventLoopRanBetween = true; });
            } else {
                // A later tick, not the same one again.
                QVERIFY(eventLoopRanBetween);
            }
        };
        signal.enableNotifications();
        QTRY_COMPARE_WITH_TIMEOUT(*signal.processed, 2, 10000);
        waitForNextTick();
        QCOMPARE(*signal.processed, 2);
    }

    void copyIsNotPending()
    {
        TestSignal signal;
        signal.enableNotifications();
        TestSignal copy(signal);
        // A new counter, since the implicit copy would otherwise count the original's runs.
        copy.processed = std::make_shared<int>(0);
        QTRY_COMPARE_WITH_TIMEOUT(*signal.processed, 1, 10000);
        waitForNextTick();
        QCOMPARE(*copy.processed, 0);
    }

    void timerInterval()
    {
        QVERIFY(managerTimer());
        QCOMPARE(managerTimer()->thread(), thread());
        // From the manager's own thread the new interval takes effect at once.
        SignalManager::getInstance().setTimerInterval(1000);
        QCOMPARE(managerTimer()->interval(), 1000);
        QVERIFY(managerTimer()->isActive());

        // From another thread the change is handed to the manager's thread.
        std::thread([] { SignalManager::getInstance().setTimerInterval(30); }).join();
        // Polled, because the change arrives only once the event loop runs.
        QTRY_COMPARE(managerTimer()->interval(), 30);
        waitForNextTick();
    }

    // Four threads announce 4000 times at once; the signal must be processed at least once and
    // then stay quiet.
    void announcedFromOtherThreads()
    {
        TestSignal signal;
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i) {
            workers.emplace_back([&signal] {
                for (int n = 0; n < 1000; ++n)
                    signal.enableNotifications();
            });
        }
        for (std::thread &worker : workers)
            worker.join();
        waitForNextTick();
        QVERIFY(*signal.processed >= 1);
        const int seen = *signal.processed;
        waitForNextTick();
        QCOMPARE(*signal.processed, seen);
    }
};

// Runs under a QCoreApplication, whose event loop drives the manager's timer.
QTEST_GUILESS_MAIN(TestGenericSignal)
#include "tst_genericsignal.moc"
