/*
 * Computes maximum, minimum, mean, population standard deviation and median of a QList for the
 * numeric types instantiated at the end. The calc* functions do the work on one list. getAverage,
 * getDeviation and calcStatistics run those functions as QtConcurrent tasks and then block in
 * waitHandlingEvents, which keeps the calling thread's events flowing until the futures finish.
 * Means, deviations and medians come back as double whatever T is. A median of two integer values
 * is halved toward zero in T before the conversion, so the median of the ints {1, 2} is 1.0.
 */
#include "simplestatisticcalculator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// Handles the calling thread's events until every future has finished, sleeping in the event
// loop rather than polling.
void waitHandlingEvents(const QList<QFuture<void>> &futures)
{
    // Re-checked after each watcher reports, because the futures may finish in any order.
    const auto allFinished = [&futures] {
        return std::all_of(futures.cbegin(), futures.cend(),
                           [](const QFuture<void> &f) { return f.isFinished(); });
    };
    // The calling thread's events are handled once even when every future has already finished.
    QCoreApplication::processEvents();
    if (allFinished())
        return;
    // Without an application object there is no event loop to run, so each future is waited on in
    // turn and the thread blocks.
    if (!QCoreApplication::instance()) {
        for (QFuture<void> f : futures)
            f.waitForFinished();
        return;
    }
    QEventLoop loop;
    // One watcher per future, each owned here and destroyed when the function returns; a watcher's
    // finished signal quits the loop only once every future is done.
    std::vector<std::unique_ptr<QFutureWatcher<void>>> watchers;
    for (const QFuture<void> &future : futures) {
        watchers.push_back(std::make_unique<QFutureWatcher<void>>());
        QObject::connect(watchers.back().get(), &QFutureWatcher<void>::finished, &loop,
                         [&loop, &allFinished] {
                             if (allFinished())
                                 loop.quit();
                         });
        // setFuture comes after connect so that a future that has already finished still reaches
        // the slot.
        watchers.back()->setFuture(future);
    }
    // Futures may have finished while the watchers were set up; exec runs only if some are still
    // running and returns once the last finished signal is handled.
    if (!allFinished())
        loop.exec();
}

// Halves the sum of two integers, the fraction dropped toward zero, without forming the sum
// (which may not fit the type).
template<typename T>
T halfSumTowardZero(T a, T b)
{
    // Example: a = 7, b = 9 gives half = 3 + 4 = 7 and remainders = 2, so 8. a = -3, b = 4 gives
    // half = -1 + 2 = 1 and remainders = -1, so 0, which is -0.5 dropped toward zero.
    const T half = T(a / 2 + b / 2);
    const int remainders = int(a % 2) + int(b % 2); // -2 .. 2, the sign of its operands
    if (remainders == 2)
        return T(half + 1);
    if (remainders == -2)
        return T(half - 1);
    // Exactly half + remainders / 2: a half step toward zero unless that crosses zero.
    if (remainders == 1 && half < 0)
        return T(half + 1);
    if (remainders == -1 && half > 0)
        return T(half - 1);
    return half;
}

template<typename T>
double middleOfTwo(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>) {
        // With a and b both the largest value of T the sum is infinite, and adding the two halves
        // gives that largest value instead.
        const T sum = a + b;
        // Scaling by 0.5 is exact, so halving first differs only where the sum overflows.
        return double(std::isfinite(sum) ? T(sum * T(0.5)) : T(a * T(0.5) + b * T(0.5)));
    } else {
        // Integer types keep no fraction: for 1 and 2, half is 0 + 1 = 1 and remainders is 1, so
        // the result is 1.
        return double(halfSumTowardZero(a, b));
    }
}

} // namespace

template<typename T>
T SimpleStatisticCalculator<T>::calcMaximum(const QList<T> &list)
{
    // Fewer than two values give -1 converted to T; for an unsigned T that is the type's largest
    // value, 255 for unsigned char.
    if (list.size() < 2)
        return T(-1);
    // Starting from the lowest value of T, the first comparison always takes the list's value.
    T result = std::numeric_limits<T>::lowest();
    for (const T &value : list)
        result = (value >= result) ? value : result;
    return result;
}

template<typename T>
T SimpleStatisticCalculator<T>::calcMinimum(const QList<T> &list)
{
    if (list.size() < 2)
        return T(-1);
    T result = std::numeric_limits<T>::max();
    for (const T &value : list)
        result = (result <= value) ? result : value;
    return result;
}

template<typename T>
double SimpleStatisticCalculator<T>::calcAverage(const QList<T> &list)
{
    if (list.size() < 2)
        return 0.0;
    const double n = double(list.size());
    double sum = 0.0;
    // Each value is divided by n before it is added: {1, 2, 3} sums 1/3 + 2/3 + 3/3 = 2.
    for (const T &value : list)
        sum += double(value) / n;
    return sum;
}

template<typename T>
double SimpleStatisticCalculator<T>::calcDeviation(const QList<T> &list)
{
    if (list.size() < 2)
        return 0.0;
    const double average = calcAverage(list);
    double sum = 0.0;
    for (const T &value : list) {
        const double diff = double(value) - average;
        sum += diff * diff;
    }
    // Divided by n, not n - 1: {2, 4} has average 3, squared differences 1 + 1 = 2, and sqrt(2 /
    // 2) = 1.
    return std::sqrt(sum / double(list.size()));
}

template<typename T>
double SimpleStatisticCalculator<T>::calcMedian(const QList<T> &list)
{
    const qsizetype n = list.size();
    if (n < 2)
        return -1.0;
    // A sorted copy, so the caller's list keeps its order.
    std::vector<T> sorted(list.cbegin(), list.cend());
    std::sort(sorted.begin(), sorted.end());
    // Odd n takes the middle element (n = 5 gives index 2); even n takes the middle of indices n/2
    // - 1 and n/2, which is 1 and 2 for n = 4.
    if (n % 2 == 1)
        return double(sorted[(n - 1) / 2]);
    return middleOfTwo(sorted[n / 2 - 1], sorted[n / 2]);
}

template<typename T>
double SimpleStatisticCalculator<T>::getAverage(QList<T> list)
{
    QFuture<double> task = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcAverage, list);
    waitHandlingEvents({ QFuture<void>(task) });
    // Read after waitHandlingEvents has returned for this task.
    return task.result();
}

template<typename T>
double SimpleStatisticCalculator<T>::getDeviation(QList<T> list)
{
    QFuture<double> task = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcDeviation, list);
    waitHandlingEvents({ QFuture<void>(task) });
    return task.result();
}

template<typename T>
void SimpleStatisticCalculator<T>::calcStatistics(QList<T> list, T &maximum, T &minimum,
                                                  double &median, double &average)
{
    // All four tasks start before any wait, so they run side by side on the global pool.
    QFuture<T> maxTask = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcMaximum, list);
    QFuture<T> minTask = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcMinimum, list);
    QFuture<double> avgTask = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcAverage, list);
    QFuture<double> medTask = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcMedian, list);
    waitHandlingEvents({ QFuture<void>(maxTask), QFuture<void>(minTask), QFuture<void>(medTask) });
    // Each result() returns once its task has finished.
    average = avgTask.result();
    maximum = maxTask.result();
    minimum = minTask.result();
    median = medTask.result();
}

template<typename T>
void SimpleStatisticCalculator<T>::calcStatistics(QList<T> list, T &maximum, T &minimum,
                                                  double &median, double &average,
                                                  double &deviation)
{
    // Started before the five-value call, so the deviation runs alongside the other four tasks;
    // its own wait follows.
    QFuture<double> devTask = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcDeviation, list);
    calcStatistics(list, maximum, minimum, median, average);
    waitHandlingEvents({ QFuture<void>(devTask) });
    deviation = devTask.result();
}

// Explicit instantiations matching the header's extern declarations; since the definitions live
// only here, any other T fails to link.
template class SimpleStatisticCalculator<signed char>;
template class SimpleStatisticCalculator<unsigned char>;
template class SimpleStatisticCalculator<short>;
template class SimpleStatisticCalculator<unsigned short>;
template class SimpleStatisticCalculator<int>;
template class SimpleStatisticCalculator<unsigned int>;
template class SimpleStatisticCalculator<long long>;
template class SimpleStatisticCalculator<unsigned long long>;
template class SimpleStatisticCalculator<float>;
template class SimpleStatisticCalculator<double>;
