/*
 * Unit tests for GenericSignalImpl, a value history templated on a record type and exercised with
 * CANopenObjectValue and J1939Value. The tests check how new values are stored under the replace,
 * ignore and append handling modes, and how raw values are scaled for each CAN datatype. They also
 * check how cached statistics, thresholds, deviators and ratings follow from the stored values and
 * the statistic calculator. The last tests check that the background updater started by append
 * mode ends with its history, by comparing the process's thread count before and after.
 */
#include "genericsignalimpl.h"

#include <QDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using History = GenericSignalImpl<CANopenObjectValue>;

namespace {

// The scaled value defaults to 0, so a test can see whether scaling overwrote it.
CANopenObjectValue raw(const QVariant &value, const QVariant &scaled = QVariant(0))
{
    CANopenObjectValue v;
    v.rawValue = value;
    v.scaledValue = scaled;
    return v;
}

// Copies the bit pattern of a float into a 32-bit integer variant, the form a REAL32 raw value
// takes here; for example, the bits of 7.0f scale to 4.0f with factor 0.5 and offset 0.5.
QVariant floatBits(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return QVariant(bits);
}

// Counts the entries under /proc/self/task, one per thread of the process on Linux. Where that
// folder is missing the list is empty and the result is 0, so callers skip their comparison.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

class TestGenericSignalImpl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty history reports age -1, zero average and deviation, and a rating of 100.
    // getValue(0) fails, the datatype is UNDEFINED and handling is NVHT_Replace.
    void newHistory()
    {
        History history;
        QCOMPARE(history.getValueCount(), 0u);
        QCOMPARE(history.getAgeInSeconds(), -1.0);
        QCOMPARE(history.getAverage(), 0.0);
        QCOMPARE(history.getDeviation(), 0.0);
        QCOMPARE(history.getRating(3.0, false, 0.0, 0.0), quint8(100));
        CANopenObjectValue value;
        QVERIFY(!history.getValue(0, value));
        QCOMPARE(history.getDatatype(), CAN::UNDEFINED);
        QCOMPARE(history.getValueHandling(), GenericSignal::NVHT_Replace);
    }

    // With factor 1 and offset 0, the scaled value equals the raw value, so the survivor of 10, 20
    // and 30 scales to 30.0.
    void replaceKeepsOneEntry()
    {
        History history;
        history.setDatatype(CAN::REAL64);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(history.setNewValue(raw(i * 10.0), 1.0, 0.0));
        QCOMPARE(history.getValueCount(), 1u);
        QVERIFY(history.getValues().first() == history.getValue());
        QCOMPARE(history.getValue().scaledValue, QVariant(30.0));
        QVERIFY(history.getAgeInSeconds() >= 0.0);

        // appendValues adds a batch behind the current entry. The next setNewValue overwrites only
        // the last entry, so 30, 1, 2 becomes 30, 1, 3.
        history.appendValues({ raw(1.0), raw(2.0) }, 1.0, 0.0);
        QVERIFY(history.setNewValue(raw(3.0), 1.0, 0.0));
        const auto values = history.getValues();
        QCOMPARE(values.size(), 3);
        QCOMPARE(values.at(0).rawValue, QVariant(30.0));
        QCOMPARE(values.at(1).rawValue, QVariant(1.0));
        QCOMPARE(values.at(2).rawValue, QVariant(3.0));

        double average, median, deviation;
        QVariant maximum, minimum;
        uint count;
        history.getValueStatistics(average, maximum, minimum, median, deviation, count);
        QCOMPARE(count, 3u);
        QCOMPARE(median, 0.0); // only under NVHT_Append
    }

    void ignoreRefuses()
    {
        History history;
        history.setValueHandling(GenericSignal::NVHT_Ignore);
        // NVHT_Ignore refuses the value, so nothing is stored and the age stays -1.
        QVERIFY(!history.setNewValue(raw(5), 1.0, 0.0));
        QCOMPARE(history.getValueCount(), 0u);
        QCOMPARE(history.getAgeInSeconds(), -1.0);
        QVERIFY(!history.getValue().rawValue.isValid());
        // A handling value outside the named ones is refused as well.
        history.setValueHandling(GenericSignal::NewValueHandlingType(7));
        QVERIFY(!history.setNewValue(raw(5), 1.0, 0.0));
    }

    // In append mode each accepted value also reaches the calculator. For 9, 1, 5, 3, 7 the mean
    // is 5 and so is the median. The population deviation is sqrt((16+16+0+4+4)/5) = sqrt(8).
    void appendFeedsTheCalculator()
    {
        History history;
        history.setDatatype(CAN::INTEGER32);
        history.setValueHandling(GenericSignal::NVHT_Append);
        for (int v : { 9, 1, 5, 3, 7 })
            QVERIFY(history.setNewValue(raw(v), 1.0, 0.0));
        QCOMPARE(history.getValueCount(), 5u);
        QCOMPARE(history.getAverage(), 5.0);
        QCOMPARE(history.getMax(), 9.0);
        QCOMPARE(history.getMin(), 1.0);

        double average, median, deviation;
        QVariant maximum, minimum;
        uint count;
        history.getValueStatistics(average, maximum, minimum, median, deviation, count);
        QCOMPARE(count, 5u);
        QCOMPARE(average, 5.0);
        QCOMPARE(median, 5.0);
        QCOMPARE(maximum, QVariant(9.0));
        QCOMPARE(minimum, QVariant(1.0));
        QCOMPARE(deviation, std::sqrt(8.0));
        history.setValueHandling(GenericSignal::NVHT_Replace);
    }

    // Each row scales rawValue with factor 0.5 (10.0 for INTEGER8) and offset 0.5, and gives the
    // exact variant type expected. Integer rows truncate toward zero after the multiply and again
    // after the offset: 7 gives 3.5, then 3, then 3.5, then 3. For INTEGER16, -7 gives -3.5, then
    // -3, then -2.5, then -2. INTEGER8 gives 1000.5, which saturates to 127.
    void scaling_data()
    {
        QTest::addColumn<int>("datatype");
        QTest::addColumn<QVariant>("rawValue");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("INTEGER32 truncates twice") << int(CAN::INTEGER32) << QVariant(7) << false << QVariant(3);
        QTest::newRow("REAL64") << int(CAN::REAL64) << QVariant(7) << false << QVariant(4.0);
        QTest::newRow("UNDEFINED as double") << int(CAN::UNDEFINED) << QVariant(7) << false << QVariant(4.0);
        // BOOLEAN copies the raw value unscaled, even when skipScaling is set.
        QTest::newRow("BOOLEAN copies") << int(CAN::BOOLEAN) << QVariant(7) << false << QVariant(7);
        QTest::newRow("BOOLEAN copies despite skip") << int(CAN::BOOLEAN) << QVariant(7) << true << QVariant(7);
        // With skipScaling set, an integer type leaves the existing scaled value in place.
        QTest::newRow("skip keeps") << int(CAN::INTEGER32) << QVariant(7) << true << QVariant(QStringLiteral("kept"));
        QTest::newRow("UNSIGNED32 as uint") << int(CAN::UNSIGNED32) << QVariant(7) << false << QVariant(3u);
        QTest::newRow("UNSIGNED8 as int") << int(CAN::UNSIGNED8) << QVariant(7) << false << QVariant(3);
        QTest::newRow("INTEGER40 as qlonglong") << int(CAN::INTEGER40) << QVariant(7) << false << QVariant(qlonglong(3));
        QTest::newRow("UNSIGNED64 as qulonglong") << int(CAN::UNSIGNED64) << QVariant(7) << false << QVariant(qulonglong(3));
        QTest::newRow("REAL32 from bits") << int(CAN::REAL32) << floatBits(7.0f) << false << QVariant(4.0f);
        QTest::newRow("INTEGER8 saturates") << int(CAN::INTEGER8) << QVariant(100) << false << QVariant(127);
        QTest::newRow("INTEGER16 toward zero") << int(CAN::INTEGER16) << QVariant(-7) << false << QVariant(-2);
    }

    void scaling()
    {
        QFETCH(int, datatype);
        QFETCH(QVariant, rawValue);
        QFETCH(bool, skip);
        QFETCH(QVariant, expected);
        History history;
        history.setDatatype(CAN::CANopenDataType(datatype));
        // The scaled value starts as a string, so a row that skips scaling can prove it was left
        // untouched.
        CANopenObjectValue value = raw(rawValue, QVariant(QStringLiteral("kept")));
        value.skipScaling = skip;
        const double scaling = datatype == CAN::INTEGER8 ? 10.0 : 0.5;
        // scaleAndAppendValue writes the scaled result back into the passed record; the history
        // stays empty afterwards, as the last check requires.
        history.scaleAndAppendValue(value, scaling, 0.5);
        // The type is compared first, because QVariant equality converts between numeric types and
        // would let 3 and 3u pass for each other.
        QCOMPARE(value.scaledValue.metaType(), expected.metaType());
        QCOMPARE(value.scaledValue, expected);
        QCOMPARE(history.getValueCount(), 0u);
    }

    void rescalingTheHistory()
    {
        History history;
        history.setDatatype(CAN::REAL64);
        // Each batch entry is scaled on the way in: 2 * 2 + 1 = 5.
        history.appendValues({ raw(1.0), raw(2.0) }, 2.0, 1.0);
        QCOMPARE(history.getValues().at(1).scaledValue, QVariant(5.0));
        // updateScaledValues recomputes every stored scaled value with the new factor and offset:
        // 1 * 10 = 10 and 2 * 10 = 20.
        history.updateScaledValues(10.0, 0.0);
        QCOMPARE(history.getValues().at(0).scaledValue, QVariant(10.0));
        QCOMPARE(history.getValues().at(1).scaledValue, QVariant(20.0));
        // A batch leaves the statistics alone.
        QCOMPARE(history.getAverage(), 0.0);
    }

    void deviators()
    {
        History history;
        history.setDatatype(CAN::REAL64);
        // In replace mode the calculator still sees both values, so the statistics cover 9 and 11
        // while only 11 stays stored.
        history.setNewValue(raw(9.0), 1.0, 0.0);
        history.setNewValue(raw(11.0), 1.0, 0.0);
        QCOMPARE(history.getAverage(), 10.0);
        QCOMPARE(history.getDeviation(), 1.0);
        // The thresholds are the average minus and plus factor times deviation: 10 ± 2 * 1.
        QCOMPARE(history.getLowerThreshold(2.0), 8.0);
        QCOMPARE(history.getUpperThreshold(2.0), 12.0);

        // Scaled values play no part: the raw value is compared.
        QList<CANopenObjectValue> batch{ raw(13, QVariant(10.0)), raw(12, QVariant(100.0)),
                                         raw(8, QVariant(-100.0)) };
        // skipScaling keeps the odd scaled values, so the deviator check can show they are not
        // used.
        for (auto &entry : batch)
            entry.skipScaling = true;
        history.appendValues(batch, 1.0, 0.0);
        // Stored raw values are 11, 13, 12 and 8 against limits 8 and 12. Only 13 lies strictly
        // outside; 12 and 8 sit on the limits and are not reported.
        const auto result = history.getDeviators(2.0);
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.first().rawValue, QVariant(13));
    }

    // Against explicit limits 0 and 100, the middle half from 25 to 75 rates 100, and values on or
    // beyond a limit rate 0. In between, the distance to the nearer limit is taken over a quarter
    // of the width and rounded: 10 gives 40, 12.4 gives 49.6 and rounds to 50, and 90 gives 40.
    // Equal limits rate 100 only on the limit itself.
    void rating_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("middle") << 0.0 << 100.0 << 50.0 << 100;
        QTest::newRow("lower quarter mark") << 0.0 << 100.0 << 25.0 << 100;
        QTest::newRow("upper quarter mark") << 0.0 << 100.0 << 75.0 << 100;
        QTest::newRow("10") << 0.0 << 100.0 << 10.0 << 40;
        QTest::newRow("12.4 rounds up") << 0.0 << 100.0 << 12.4 << 50;
        QTest::newRow("90") << 0.0 << 100.0 << 90.0 << 40;
        QTest::newRow("at lower limit") << 0.0 << 100.0 << 0.0 << 0;
        QTest::newRow("at upper limit") << 0.0 << 100.0 << 100.0 << 0;
        QTest::newRow("below") << 0.0 << 100.0 << -1.0 << 0;
        QTest::newRow("above") << 0.0 << 100.0 << 101.0 << 0;
        QTest::newRow("equal limits, on them") << 5.0 << 5.0 << 5.0 << 100;
        QTest::newRow("equal limits, off them") << 5.0 << 5.0 << 5.1 << 0;
    }

    void rating()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, value);
        QFETCH(int, expected);
        History history;
        history.setDatatype(CAN::REAL64);
        history.appendValues({ raw(value) }, 1.0, 0.0);
        // One entry rates 100 whatever the limits.
        QCOMPARE(int(history.getRating(3.0, true, lower, upper)), 100);
        // With two entries of the same value, the rating reflects where that value lies between
        // the limits.
        history.appendValues({ raw(value) }, 1.0, 0.0);
        QCOMPARE(int(history.getRating(3.0, true, lower, upper)), expected);
    }

    // Without explicit limits, the rating uses the statistics: average 10, deviation 1 and factor
    // 2 give limits 8 and 12. The newest entry is the one rated; the REAL32 case below, where 1,
    // then -3, then 5 rate 0 and then 100, shows it.
    void ratingAgainstStatistics()
    {
        History history;
        history.setDatatype(CAN::REAL64);
        history.setNewValue(raw(9.0), 1.0, 0.0);
        history.setNewValue(raw(11.0), 1.0, 0.0);
        history.appendValues({ raw(10.0) }, 1.0, 0.0);
        QCOMPARE(int(history.getRating(2.0, false, 0.0, 0.0)), 100); // limits 8 and 12
        // 12.5 lies beyond the upper limit of 12.
        history.appendValues({ raw(12.5) }, 1.0, 0.0);
        QCOMPARE(int(history.getRating(2.0, false, 0.0, 0.0)), 0);

        // An OCTET_STRING history rates 100 whatever the limits.
        history.setDatatype(CAN::OCTET_STRING);
        QCOMPARE(int(history.getRating(2.0, true, 0.0, 1.0)), 100);

        History floats;
        floats.setDatatype(CAN::REAL32);
        // REAL32 raw values are read back from their bit patterns. The newest value, -3, is below
        // the lower limit 0, so the rating is 0.
        floats.appendValues({ raw(floatBits(1.0f)), raw(floatBits(-3.0f)) }, 1.0, 0.0);
        QCOMPARE(int(floats.getRating(3.0, true, 0.0, 10.0)), 0);
        floats.appendValues({ raw(floatBits(5.0f)) }, 1.0, 0.0);
        QCOMPARE(int(floats.getRating(3.0, true, 0.0, 10.0)), 100);
    }

    void indexOutOfRange()
    {
        History history;
        history.appendValues({ raw(1), raw(2) }, 1.0, 0.0);
        CANopenObjectValue value = raw(99);
        // An out-of-range index, negative or equal to the count, returns false and leaves the
        // output record unchanged.
        QVERIFY(!history.getValue(-1, value));
        QVERIFY(!history.getValue(2, value));
        QCOMPARE(value.rawValue, QVariant(99));
        QVERIFY(history.getValue(1, value));
        QCOMPARE(value.rawValue, QVariant(2));
    }

    void datatypeStartsAnEmptyCalculator()
    {
        History history;
        history.setDatatype(CAN::UNSIGNED16);
        history.setNewValue(raw(40), 1.0, 0.0);
        QCOMPARE(history.getMax(), 40.0);
        // Setting a datatype that has an element type starts a fresh calculator even when the type
        // is unchanged. The maximum drops to 0 while the stored entry stays.
        history.setDatatype(CAN::UNSIGNED16);
        QCOMPARE(history.getMax(), 0.0);
        QCOMPARE(history.getValueCount(), 1u);
        // A type without element type keeps the calculator.
        history.setNewValue(raw(41), 1.0, 0.0);
        history.setDatatype(CAN::BOOLEAN);
        QCOMPARE(history.getMax(), 41.0);
        QCOMPARE(history.getDatatype(), CAN::BOOLEAN);
    }

    void clearKeepsTheCachedStatistics()
    {
        History history;
        history.setDatatype(CAN::REAL64);
        history.setNewValue(raw(9.0), 1.0, 0.0);
        history.setNewValue(raw(11.0), 1.0, 0.0);
        // clearValues empties the store but keeps the cached average and deviation until
        // updateAverageAndDeviation refreshes them.
        history.clearValues();
        QCOMPARE(history.getValueCount(), 0u);
        QCOMPARE(history.getAverage(), 10.0);
        QCOMPARE(history.getDeviation(), 1.0);
        history.updateAverageAndDeviation();
        QCOMPARE(history.getAverage(), 0.0);
    }

    void j1939RecordsCarryTheirFields()
    {
        GenericSignalImpl<J1939Value> history;
        J1939Value value;
        value.rawValue = 3;
        value.auxByte1 = 5;
        QVERIFY(history.setNewValue(value, 2.0, 0.0));
        QCOMPARE(history.getValue().auxByte1, quint8(5));
        // J1939Value keeps its aux byte through storage, and its raw 3 is scaled by 2 to 6.0.
        QCOMPARE(history.getValue().scaledValue, QVariant(6.0));
        QCOMPARE(history.getValues().first().auxByte1, quint8(5));
    }

    // --- the updater ---

    void updaterRefreshes()
    {
        History history;
        history.setDatatype(CAN::REAL64);
        history.setValueHandling(GenericSignal::NVHT_Append);
        history.setValueHandling(GenericSignal::NVHT_Append); // still one updater
        history.setNewValue(raw(4.0), 1.0, 0.0);
        history.setNewValue(raw(6.0), 1.0, 0.0);
        QCOMPARE(history.getAverage(), 5.0);
        history.clearValues();
        // QTRY_COMPARE polls, giving the background updater time to refresh the cached average
        // after the clear.
        QTRY_COMPARE(history.getAverage(), 0.0); // the updater's refresh
        history.setValueHandling(GenericSignal::NVHT_Replace);
    }

    // Two feeder threads write, rate, query and clear one history, while the main thread flips the
    // handling mode and datatype underneath them. Each round ends by destroying the history with
    // its updater running. The thread count must then return to where it started.
    void updaterUnderLoad()
    {
        const int threadsBefore = threadCount();
        for (int round = 0; round < 20; ++round) {
            History history;
            history.setDatatype(round % 2 ? CAN::INTEGER32 : CAN::REAL32);
            std::atomic<bool> stop{ false };
            std::vector<std::thread> feeders;
            for (int f = 0; f < 2; ++f) {
                feeders.emplace_back([&history, &stop, f] {
                    int n = 0;
                    while (!stop) {
                        // The values cycle through 0 to 49, shifted by the feeder's index.
                        history.setNewValue(raw(n++ % 50 + f), 1.0, 0.0);
                        history.getRating(2.0, false, 0.0, 0.0);
                        double a, m, dv;
                        QVariant mx, mn;
                        uint c;
                        history.getValueStatistics(a, mx, mn, m, dv, c);
                        history.getDeviators(1.0);
                        // Clearing every 200 iterations keeps the store small and mixes clears in
                        // with reads.
                        if (n % 200 == 0)
                            history.clearValues();
                    }
                });
            }
            for (int toggle = 0; toggle < 10; ++toggle) {
                history.setValueHandling(toggle % 2 ? GenericSignal::NVHT_Replace : GenericSignal::NVHT_Append);
                history.setDatatype(toggle % 3 ? CAN::UNSIGNED16 : CAN::REAL64);
                std::this_thread::yield();
            }
            // Append is set last so the updater is running when the history is destroyed.
            history.setValueHandling(GenericSignal::NVHT_Append);
            stop = true;
            for (std::thread &feeder : feeders)
                feeder.join();
            // Destroyed with a running updater.
        }
        // Guarded because threadCount gives 0 where /proc is missing.
        if (threadsBefore > 0)
            QTRY_COMPARE(threadCount(), threadsBefore); // a joined thread may take a moment to leave
    }

    void destroyedWithRunningUpdater()
    {
        const int threadsBefore = threadCount();
        for (int round = 0; round < 50; ++round) {
            // Each of the 50 histories starts an updater through append mode and is destroyed
            // straight after one value.
            auto history = std::make_unique<GenericSignalImpl<J1939Value>>();
            history->setValueHandling(GenericSignal::NVHT_Append);
            J1939Value value;
            value.rawValue = round;
            history->setNewValue(value, 1.0, 0.0);
        }
        if (threadsBefore > 0)
            QTRY_COMPARE(threadCount(), threadsBefore); // a joined thread may take a moment to leave
    }
};

QTEST_GUILESS_MAIN(TestGenericSignalImpl)
#include "tst_genericsignalimpl.moc"
