/*
 * Tests for StatisticCalculator<T>, which keeps a running count, average, population deviation,
 * minimum and maximum of added values, and computes a median over a separate list. The tests cover
 * the empty and cleared states, NaN inputs, extreme integer ranges, and stored options.
 */
#include "statisticcalculator.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestStatisticCalculator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty calculator reports zeros. After clear, min and max are reset, so the next value,
    // -3, becomes both.
    void emptyAndCleared()
    {
        StatisticCalculator<int> calc;
        QCOMPARE(calc.getAverage(), 0.0);
        QCOMPARE(calc.getDeviation(), 0.0);
        QCOMPARE(calc.getMinimum(), 0);
        QCOMPARE(calc.getMaximum(), 0);
        calc.addValue(-4);
        calc.addValue(8);
        calc.clear();
        QCOMPARE(calc.count(), quint64(0));
        QCOMPARE(calc.getAverage(), 0.0);
        QCOMPARE(calc.getMaximum(), 0);
        calc.addValue(-3);
        QCOMPARE(calc.getMinimum(), -3);
        QCOMPARE(calc.getMaximum(), -3);
    }

    void runningValues()
    {
        StatisticCalculator<double> calc;
        // Mean 5, population deviation sqrt(32/8) = 2.
        for (double v : { 2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0 })
            calc.addValue(v);
        QCOMPARE(calc.getAverage(), 5.0);
        QCOMPARE(calc.getDeviation(), 2.0); // population deviation
        QCOMPARE(calc.getMinimum(), 2.0);
        QCOMPARE(calc.getMaximum(), 9.0);

        StatisticCalculator<float> floats;
        floats.addValue(1.0f);
        // NaN is not counted, so the count is 2 and the average of 1 and 3 is 2.
        floats.addValue(std::numeric_limits<float>::quiet_NaN());
        floats.addValue(3.0f);
        QCOMPARE(floats.count(), quint64(2));
        QCOMPARE(floats.getAverage(), 2.0);
        QCOMPARE(floats.getMaximum(), 3.0f);
    }

    void wideIntegers()
    {
        StatisticCalculator<unsigned long long> calc;
        const unsigned long long big = std::numeric_limits<unsigned long long>::max();
        // The maximum of unsigned long long and 1 average to about 9.2e18 with no wraparound.
        calc.addValue(big);
        calc.addValue(1);
        QCOMPARE(calc.getMaximum(), big);
        QCOMPARE(calc.getMinimum(), 1ull);
        QVERIFY(calc.getAverage() > 9e18);

        StatisticCalculator<signed char> small;
        // The average of -128 and 127 is -0.5, and each lies 127.5 from it.
        small.addValue(-128);
        small.addValue(127);
        QCOMPARE(small.getAverage(), -0.5);
        QCOMPARE(small.getDeviation(), 127.5);
    }

    void median_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << QList<int>() << 0.0;
        QTest::newRow("one") << QList<int>{ 7 } << 7.0;
        QTest::newRow("odd") << QList<int>{ 9, 1, 5, 3, 7 } << 5.0;
        // An even count averages the two middle values: 2 and 3 give 2.5.
        QTest::newRow("even") << QList<int>{ 4, 1, 3, 2 } << 2.5;
        QTest::newRow("duplicates") << QList<int>{ 2, 2, 2, 9 } << 2.0;
        // Two copies of INT_MAX give exactly INT_MAX, so the middle values are averaged without
        // int overflow.
        QTest::newRow("extremes") << QList<int>{ std::numeric_limits<int>::max(), std::numeric_limits<int>::max() }
                                  << double(std::numeric_limits<int>::max());
    }

    void median()
    {
        QFETCH(QList<int>, values);
        QFETCH(double, expected);
        const QList<int> before = values;
        StatisticCalculator<int> calc;
        QCOMPARE(calc.getMedian(values), expected);
        // getMedian leaves the caller's list unchanged.
        QCOMPARE(values, before);
    }

    void medianLeavesNanOut()
    {
        StatisticCalculator<double> calc;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaNs are left out, so the median of 1, 2 and 3 is 2. A list of only NaN yields 0, as an
        // empty list does.
        QCOMPARE(calc.getMedian({ nan, 3.0, nan, 1.0, 2.0 }), 2.0);
        QCOMPARE(calc.getMedian({ nan }), 0.0);
    }

    void optionsAreKept()
    {
        // The constructor option is kept as given, and logValues starts false.
        StatisticCalculator<short> calc(std::optional<int>(3));
        QCOMPARE(calc.option(), std::optional<int>(3));
        QVERIFY(!calc.logValues());
        calc.setLogValues(true);
        QVERIFY(calc.logValues());
    }
};

QTEST_GUILESS_MAIN(TestStatisticCalculator)
#include "tst_statisticcalculator.moc"
