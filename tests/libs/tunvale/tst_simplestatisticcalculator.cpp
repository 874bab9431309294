/*
 * Tests the statistics template, whose calcStatistics returns maximum, minimum, median, average
 * and, in one overload, deviation through out-parameters, next to standalone getAverage,
 * getDeviation, calcMaximum and calcMinimum. The rows pin down the values for lists shorter than
 * two and the integer median, which rounds the midpoint toward zero without overflowing. They also
 * check a population (divide by n) deviation, untouched caller lists and that pending events run
 * during a calculation. A last test only checks that Tunvale can be built and copy-assigned.
 */
#include "simplestatisticcalculator.h"
#include "tunvale.h"

#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>

class TestSimpleStatisticCalculator : public QObject
{
    Q_OBJECT

private:
    // Lists of zero or one element give -1 converted to T for both extremes (255 for unsigned
    // char, the maximum for other unsigned types), a median of -1 and zero average and deviation.
    // Average and deviation start at 1 so that the zeros prove they were written.
    template<typename T>
    static void checkTooShort(const QList<T> &list, T expectedExtreme)
    {
        T maximum = 0, minimum = 0;
        double median = 0, average = 1, deviation = 1;
        SimpleStatisticCalculator<T>::calcStatistics(list, maximum, minimum, median, average, deviation);
        QCOMPARE(maximum, expectedExtreme);
        QCOMPARE(minimum, expectedExtreme);
        QCOMPARE(median, -1.0);
        QCOMPARE(average, 0.0);
        QCOMPARE(deviation, 0.0);
        QCOMPARE(SimpleStatisticCalculator<T>::getAverage(list), 0.0);
        QCOMPARE(SimpleStatisticCalculator<T>::getDeviation(list), 0.0);
    }

    // Uses the overload without deviation and keeps only the median.
    template<typename T>
    static double median(const QList<T> &list)
    {
        T maximum, minimum;
        double med = 0, average = 0;
        SimpleStatisticCalculator<T>::calcStatistics(list, maximum, minimum, med, average);
        return med;
    }

private Q_SLOTS:
    void tooShortLists()
    {
        checkTooShort<int>({ 5 }, -1);
        checkTooShort<int>({}, -1);
        checkTooShort<unsigned char>({ 5 }, 255);
        checkTooShort<unsigned int>({ 5 }, 4294967295u);
        checkTooShort<unsigned long long>({}, std::numeric_limits<unsigned long long>::max());
        checkTooShort<unsigned short>({ 1 }, 65535);
        checkTooShort<double>({ 5.0 }, -1.0);
        checkTooShort<float>({}, -1.0f);
    }

    void intStatistics()
    {
        QList<int> list{ 1, 2 };
        int maximum = 0, minimum = 0;
        double med = 0, average = 0, deviation = 0;
        SimpleStatisticCalculator<int>::calcStatistics(list, maximum, minimum, med, average, deviation);
        QCOMPARE(maximum, 2);
        QCOMPARE(minimum, 1);
        QCOMPARE(med, 1.0); // 3 halved toward zero
        QCOMPARE(average, 1.5);
        // Population deviation: mean 1.5, squared distances 0.25 and 0.25, sum 0.5 divided by 2
        // gives 0.25, root 0.5.
        QCOMPARE(deviation, 0.5);

        // -3 + -2 = -5 halved toward zero gives -2, not the floor -3, while the average keeps the
        // fraction -2.5 and floating types keep 1.5.
        QCOMPARE(median<int>({ -3, -2 }), -2.0);
        QCOMPARE(SimpleStatisticCalculator<int>::getAverage({ -3, -2 }), -2.5);
        QCOMPARE(median<double>({ 1.0, 2.0 }), 1.5);
        QCOMPARE(median<float>({ 1.0f, 2.0f }), 1.5);

        QList<int> unordered{ 4, 1, 3, 2 };
        // The median sorts a copy: 4,1,3,2 becomes 1,2,3,4, the middle pair 2 and 3 halves to 2,
        // and the next line shows the caller's order untouched.
        QCOMPARE(median(unordered), 2.0);
        QCOMPARE(unordered, (QList<int>{ 4, 1, 3, 2 }));
        QCOMPARE(median<int>({ 9, 1, 5 }), 5.0);
    }

    void fiveResults()
    {
        int maximum = 0, minimum = 0;
        double med = 0, average = 0, deviation = 0;
        SimpleStatisticCalculator<int>::calcStatistics({ 1, 2, 3 }, maximum, minimum, med, average, deviation);
        QCOMPARE(maximum, 3);
        QCOMPARE(minimum, 1);
        QCOMPARE(med, 2.0);
        QCOMPARE(average, 2.0);
        // Squared distances from 2 are 1, 0 and 1, so the deviation is the root of 2/3.
        QCOMPARE(deviation, std::sqrt(2.0 / 3.0));
    }

    void doubleDeviation()
    {
        // Mean 5, squared distances 9,1,1,1,0,0,4,16 sum to 32, divided by 8 gives 4, root 2.
        const QList<double> list{ 2, 4, 4, 4, 5, 5, 7, 9 };
        QCOMPARE(SimpleStatisticCalculator<double>::getAverage(list), 5.0);
        QCOMPARE(SimpleStatisticCalculator<double>::getDeviation(list), 2.0);
        // Maximum starts from the most negative value, not the smallest positive one.
        QCOMPARE(SimpleStatisticCalculator<double>::calcMaximum({ -3.0, -2.0 }), -2.0);
        QCOMPARE(SimpleStatisticCalculator<float>::calcMaximum({ -3.0f, -2.0f }), -2.0f);
        QCOMPARE(SimpleStatisticCalculator<double>::calcMinimum({ 3.0, 2.0 }), 2.0);
    }

    void unsignedChar()
    {
        unsigned char maximum = 0, minimum = 0;
        double med = 0, average = 0;
        // 200 + 100 would wrap in unsigned char to 44 and halve to 22, so the median of 150 shows
        // the midpoint is not summed in T.
        SimpleStatisticCalculator<unsigned char>::calcStatistics({ 200, 100 }, maximum, minimum, med, average);
        QCOMPARE(maximum, (unsigned char)200);
        QCOMPARE(minimum, (unsigned char)100);
        QCOMPARE(average, 150.0);
        QCOMPARE(med, 150.0);
        // -128 + -127 = -255 halved toward zero gives -127.
        QCOMPARE(median<signed char>({ -128, -127 }), -127.0);
    }

    // Each pair would overflow T if summed there, yet the midpoint comes out exact or cut toward
    // zero.
    void medianWithoutOverflow()
    {
        const int imax = std::numeric_limits<int>::max();
        const int imin = std::numeric_limits<int>::min();
        QCOMPARE(median<int>({ imax, imax }), double(imax));
        QCOMPARE(median<int>({ imax, imax - 1 }), double(imax - 1));
        QCOMPARE(median<int>({ imin, imin }), double(imin));
        QCOMPARE(median<int>({ imin, imin + 1 }), double(imin + 1)); // -x.5 toward zero
        QCOMPARE(median<int>({ imin, imax }), 0.0);
        // 4294967295 + 4294967294 halves to 4294967294.5, cut to 4294967294, the same as for the
        // pair 4294967295 and 4294967293 below.
        QCOMPARE(median<unsigned int>({ 4294967295u, 4294967293u }), 4294967294.0);
        QCOMPARE(median<unsigned int>({ 4294967295u, 4294967294u }), 4294967294.0);

        const long long lmax = std::numeric_limits<long long>::max();
        const long long lmin = std::numeric_limits<long long>::min();
        QCOMPARE(median<long long>({ lmax, lmax }), double(lmax));
        QCOMPARE(median<long long>({ lmin, lmin }), double(lmin));
        QCOMPARE(median<long long>({ -7, 4 }), -1.0); // -3 halved toward zero
        // 3 halved toward zero gives 1, and -1 below gives 0.
        QCOMPARE(median<long long>({ -4, 7 }), 1.0);
        QCOMPARE(median<long long>({ -5, 4 }), 0.0);
        const unsigned long long umax = std::numeric_limits<unsigned long long>::max();
        QCOMPARE(median<unsigned long long>({ umax, umax }), double(umax));
        QCOMPARE(median<unsigned long long>({ umax, umax - 2 }), double(umax - 1));

        const double dmax = std::numeric_limits<double>::max();
        // dmax + dmax is infinite in double, yet the median is dmax.
        QCOMPARE(median<double>({ dmax, dmax }), dmax);
        const float fmax = std::numeric_limits<float>::max();
        QCOMPARE(median<float>({ fmax, fmax }), double(fmax));
    }

    // The zero timer is queued before the call and no event loop runs here, so fired being true
    // means the calculation processed pending events.
    void eventsHandledWhileWaiting()
    {
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        QList<double> list;
        for (int i = 0; i < 1000; ++i)
            list << i;
        double maximum = 0, minimum = 0, med = 0, average = 0;
        SimpleStatisticCalculator<double>::calcStatistics(list, maximum, minimum, med, average);
        QVERIFY(fired);
        QCOMPARE(maximum, 999.0);
        QCOMPARE(minimum, 0.0);
        QCOMPARE(med, 499.5);
        QCOMPARE(average, 499.5);
    }

    // Compiles and runs only if Tunvale is default-constructible and copy-assignable.
    void markerClass()
    {
        Tunvale a;
        Tunvale b;
        a = b;
        Q_UNUSED(a);
    }
};

QTEST_GUILESS_MAIN(TestSimpleStatisticCalculator)
#include "tst_simplestatisticcalculator.moc"
