#pragma once

#include "tunvale_global.h"

#include <QList>

// Maximum, minimum, average, population standard deviation and median of a list of numbers.
// Instantiated in the library for signed/unsigned char, short, int, long long, float and
// double. Lists of fewer than two values give fixed results: average and deviation 0.0,
// median -1.0, maximum and minimum -1 converted to T.
// The combined operations run each statistic as a task of the global thread pool and handle
// the calling thread's events while they wait, so callers must be ready for re-entry.
template<typename T>
class TUNVALE_EXPORT SimpleStatisticCalculator
{
public:
    SimpleStatisticCalculator() = default;
    SimpleStatisticCalculator &operator=(const SimpleStatisticCalculator &) = default;
    SimpleStatisticCalculator &operator=(SimpleStatisticCalculator &&) = default;

    static T calcMaximum(const QList<T> &list);
    static T calcMinimum(const QList<T> &list);
    static double getAverage(QList<T> list);
    static double getDeviation(QList<T> list);
    static void calcStatistics(QList<T> list, T &maximum, T &minimum, double &median,
                               double &average);
    static void calcStatistics(QList<T> list, T &maximum, T &minimum, double &median,
                               double &average, double &deviation);

private:
    static double calcAverage(const QList<T> &list);
    static double calcDeviation(const QList<T> &list);
    static double calcMedian(const QList<T> &list);
};

extern template class SimpleStatisticCalculator<signed char>;
extern template class SimpleStatisticCalculator<unsigned char>;
extern template class SimpleStatisticCalculator<short>;
extern template class SimpleStatisticCalculator<unsigned short>;
extern template class SimpleStatisticCalculator<int>;
extern template class SimpleStatisticCalculator<unsigned int>;
extern template class SimpleStatisticCalculator<long long>;
extern template class SimpleStatisticCalculator<unsigned long long>;
extern template class SimpleStatisticCalculator<float>;
extern template class SimpleStatisticCalculator<double>;
