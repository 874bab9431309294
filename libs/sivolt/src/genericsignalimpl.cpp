/*
 * Keeps, for one signal, the history of received values with their scaled forms, the current
 * value, and statistics gathered by a StatisticCalculator whose element type follows the signal's
 * data type. Incoming values are scaled with scaling and offset in that element type's arithmetic.
 * They are stored in the history under a shared lock, then fed to the calculator under a separate
 * state mutex; no method holds both locks at once. In append mode a background thread refreshes
 * the cached average and deviation every 100 milliseconds, and the threshold and rating methods
 * read those cached values.
 */
#include "genericsignalimpl.h"

#include "statisticcalculator.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <type_traits>
#include <variant>

namespace {

// A tag that carries a type into a generic lambda, which recovers it through decltype.
template<typename X>
struct ElementType
{
    using type = X;
};

// The one table from data type to element type. Calls f with the element type and returns
// true, or returns false for a type without one.
template<typename F>
bool withElementType(CAN::CANopenDataType datatype, F &&f)
{
    // Several data types share an element type: INTEGER24 is kept as int, UNSIGNED40 and
    // UNSIGNED48 as unsigned long long, and UNDEFINED as double. Any other type returns false
    // without calling f.
    switch (datatype) {
    case CAN::UNDEFINED:
    case CAN::REAL64:
        f(ElementType<double>());
        return true;
    case CAN::INTEGER8:
        f(ElementType<signed char>());
        return true;
    case CAN::INTEGER16:
        f(ElementType<short>());
        return true;
    case CAN::INTEGER32:
    case CAN::INTEGER24:
        f(ElementType<int>());
        return true;
    case CAN::UNSIGNED8:
        f(ElementType<unsigned char>());
        return true;
    case CAN::UNSIGNED16:
        f(ElementType<unsigned short>());
        return true;
    case CAN::UNSIGNED32:
    case CAN::UNSIGNED24:
        f(ElementType<unsigned int>());
        return true;
    case CAN::REAL32:
        f(ElementType<float>());
        return true;
    case CAN::INTEGER64:
    case CAN::INTEGER40:
        f(ElementType<long long>());
        return true;
    case CAN::UNSIGNED40:
    case CAN::UNSIGNED48:
    case CAN::UNSIGNED64:
        f(ElementType<unsigned long long>());
        return true;
    default:
        return false;
    }
}

using Calculator =
    std::variant<StatisticCalculator<signed char>, StatisticCalculator<unsigned char>,
                 StatisticCalculator<short>, StatisticCalculator<unsigned short>,
                 StatisticCalculator<int>, StatisticCalculator<unsigned int>,
                 StatisticCalculator<long long>, StatisticCalculator<unsigned long long>,
                 StatisticCalculator<float>, StatisticCalculator<double>>;

// Recovers the element type from a calculator alternative, so a visit lambda can read scaled
// values as that type.
template<typename Calc>
struct CalculatorElement;
template<typename X>
struct CalculatorElement<StatisticCalculator<X>>
{
    using type = X;
};

// Scaled integers travel in the QVariant type their width needs.
template<typename X>
QVariant scaledVariant(X value)
{
    // Element types of int width or less all become int; unsigned int, long long and unsigned long
    // long keep their own types.
    if constexpr (std::is_same_v<X, unsigned int>)
        return QVariant::fromValue(value);
    else if constexpr (std::is_same_v<X, long long>)
        return QVariant::fromValue(qlonglong(value));
    else if constexpr (std::is_same_v<X, unsigned long long>)
        return QVariant::fromValue(qulonglong(value));
    else
        return QVariant::fromValue(int(value));
}

// Truncates toward zero; values beyond the type saturate and NaN gives 0, where a plain
// conversion would be undefined.
template<typename X>
X truncateTo(double value)
{
    // 300.7 as unsigned char gives 255, −3.9 as int gives −3, and NaN gives 0. For 64-bit types
    // the limit turns into a double that rounds to 2^63 or 2^64, and the comparisons still
    // saturate there.
    if (std::isnan(value))
        return X(0);
    if (value <= double(std::numeric_limits<X>::lowest()))
        return std::numeric_limits<X>::lowest();
    if (value >= double(std::numeric_limits<X>::max()))
        return std::numeric_limits<X>::max();
    return X(value);
}

template<typename X>
void scaleAs(GenericValue &value, double scaling, double offset)
{
    // A double computes raw × scaling + offset directly. A float is rounded to float after the
    // product and again after the offset. Integers truncate the product and then the sum: raw 7,
    // scaling 0.5 and offset 0.3 give 3 (3.5 → 3, then 3.3 → 3), not 3.8.
    if constexpr (std::is_same_v<X, double>) {
        value.scaledValue = QVariant(value.rawValue.value<double>() * scaling + offset);
    } else if constexpr (std::is_same_v<X, float>) {
        const float product = float(double(value.valueToFloat(false)) * scaling);
        value.scaledValue = QVariant(float(double(product) + offset));
    } else {
        const X raw = value.rawValue.value<X>();
        const X product = truncateTo<X>(double(raw) * scaling);
        value.scaledValue = scaledVariant(truncateTo<X>(double(product) + offset));
    }
}

} // namespace

// The locks and the updater are the standard library's: the race checker sees every
// synchronisation between the callers and the updater, which it cannot in Qt's own.
using ReadLocker = std::shared_lock<std::shared_mutex>;
using WriteLocker = std::unique_lock<std::shared_mutex>;
using StateLocker = std::unique_lock<std::mutex>;

template<typename T>
struct GenericSignalImpl<T>::Private
{
    // Guards the history.
    mutable std::shared_mutex historyLock;
    QList<T> history;

    // Guards what the updater shares with callers: the calculator, the cached statistics and
    // the updater flag; also the current value and the age timer.
    mutable std::mutex stateMutex;
    std::condition_variable updaterWake;
    T currentValue;
    // Until setDatatype picks another type, statistics are gathered as int.
    Calculator calculator{ std::in_place_type<StatisticCalculator<int>>, std::optional<int>() };
    double cachedAverage = 0.0;
    double cachedDeviation = 0.0;
    bool updatingEnabled = false;
    QElapsedTimer ageTimer;

    // Atomic, so scaling, rating and the getters read them without taking stateMutex.
    std::atomic<qint32> datatype{ CAN::UNDEFINED };
    std::atomic<quint8> valueHandling{ GenericSignal::NVHT_Replace };

    // Serialises starting and stopping the updater; never taken by the updater itself.
    std::mutex controlMutex;
    // Joinable while an updater runs, and setUpdatingEnabled checks this so it starts at most one
    // thread.
    std::thread updaterThread;

    CAN::CANopenDataType type() const { return CAN::CANopenDataType(datatype.load()); }

    // Caller holds stateMutex.
    void refreshCached()
    {
        // When a throwing emplace leaves the calculator empty, the cached values stay as they
        // were.
        if (calculator.valueless_by_exception())
            return;
        cachedAverage = std::visit([](const auto &c) { return c.getAverage(); }, calculator);
        cachedDeviation = std::visit([](const auto &c) { return c.getDeviation(); }, calculator);
    }

    void updateCalculations()
    {
        StateLocker locker(stateMutex);
        // stateMutex is held while refreshing and released only during the wait, so callers get
        // the lock between refreshes.
        while (updatingEnabled) {
            refreshCached();
            // A stop wakes the updater at once instead of after the whole pause.
            updaterWake.wait_for(locker, std::chrono::milliseconds(100),
                                 [this] { return !updatingEnabled; });
        }
    }

    // Caller holds controlMutex.
    void setUpdatingEnabled(bool enable)
    {
        {
            // The flag and the calculator's value logging change together under stateMutex, before
            // the thread is started or stopped.
            StateLocker locker(stateMutex);
            updatingEnabled = enable;
            std::visit([enable](auto &c) { c.setLogValues(enable); }, calculator);
        }
        if (enable) {
            if (!updaterThread.joinable())
                updaterThread = std::thread([this] { updateCalculations(); });
        } else if (updaterThread.joinable()) {
            // The join happens without stateMutex held. The updater must take that mutex back to
            // leave its wait, so joining while holding it would never return.
            updaterWake.notify_all();
            updaterThread.join();
        }
    }

    double calcMedian() const
    {
        // Outside append mode the median is 0.
        if (valueHandling.load() != GenericSignal::NVHT_Append)
            return 0.0;
        QList<T> snapshot;
        {
            // Copies the history and releases its lock before stateMutex is taken, so the two
            // locks are never held together.
            ReadLocker locker(historyLock);
            snapshot = history;
        }
        StateLocker locker(stateMutex);
        return std::visit(
            [&snapshot](const auto &c) {
                using X = typename CalculatorElement<std::decay_t<decltype(c)>>::type;
                QList<X> values;
                values.reserve(snapshot.size());
                for (const T &entry : std::as_const(snapshot))
                    values.append(entry.scaledValue.template value<X>());
                return c.getMedian(values);
            },
            calculator);
    }
};

template<typename T>
GenericSignalImpl<T>::GenericSignalImpl() : d(new Private)
{
}

template<typename T>
GenericSignalImpl<T>::~GenericSignalImpl()
{
    // Stops and joins the updater before Private is destroyed, because the thread uses Private's
    // members.
    std::lock_guard<std::mutex> locker(d->controlMutex);
    d->setUpdatingEnabled(false);
}

template<typename T>
bool GenericSignalImpl<T>::setNewValue(T value, double scaling, double offset)
{
    // Scaled before it is stored, so no entry is changed while others may read the history.
    scaleAndAppendValue(value, scaling, offset);
    {
        WriteLocker locker(d->historyLock);
        // Replace swaps only the newest entry, so older entries added by appendValues remain. Any
        // handling other than Replace or Append stores nothing and returns false, leaving the
        // calculator, current value and age untouched.
        switch (d->valueHandling.load()) {
        case GenericSignal::NVHT_Replace:
            if (!d->history.isEmpty())
                d->history.removeLast();
            d->history.append(value);
            break;
        case GenericSignal::NVHT_Append:
            d->history.append(value);
            break;
        default:
            return false;
        }
    }
    // Every accepted value reaches the calculator, in Replace mode too, even though the history
    // does not grow there.
    StateLocker locker(d->stateMutex);
    std::visit(
        [&value](auto &c) {
            using X = typename CalculatorElement<std::decay_t<decltype(c)>>::type;
            c.addValue(value.scaledValue.template value<X>());
        },
        d->calculator);
    // The cached average and deviation are refreshed at once, not only by the updater.
    d->refreshCached();
    d->currentValue = value;
    // The age is counted from this accepted value.
    d->ageTimer.restart();
    return true;
}

template<typename T>
void GenericSignalImpl<T>::appendValues(const QList<T> &values, double scaling, double offset)
{
    {
        WriteLocker locker(d->historyLock);
        // Entries arrive unscaled, and the whole history is then rescaled with these factors. The
        // current value and the calculator are not touched.
        d->history.append(values);
    }
    updateScaledValues(scaling, offset);
}

template<typename T>
void GenericSignalImpl<T>::clearValues()
{
    {
        WriteLocker locker(d->historyLock);
        d->history = QList<T>(); // releases the storage too
    }
    // The calculator restarts, but the cached average and deviation keep their values until the
    // next refresh; the current value and the age also stay.
    StateLocker locker(d->stateMutex);
    std::visit([](auto &c) { c.clear(); }, d->calculator);
}

template<typename T>
void GenericSignalImpl<T>::scaleAndAppendValue(T &value, double scaling, double offset)
{
    // Works on the GenericValue part, so the same code serves both value types.
    GenericValue &generic = value;
    // For a known type with skipScaling set, the scaled value is left as it is. An unknown type
    // always copies the raw value, whether skipScaling is set or not.
    const bool known = withElementType(d->type(), [&](auto element) {
        using X = typename decltype(element)::type;
        if (!generic.skipScaling)
            scaleAs<X>(generic, scaling, offset);
    });
    if (!known)
        generic.scaledValue = generic.rawValue;
}

template<typename T>
void GenericSignalImpl<T>::updateScaledValues(double scaling, double offset)
{
    // The write lock is held across the whole loop, so readers never see a half-rescaled history.
    WriteLocker locker(d->historyLock);
    for (T &entry : d->history)
        scaleAndAppendValue(entry, scaling, offset);
}

template<typename T>
void GenericSignalImpl<T>::setDatatype(CAN::CANopenDataType datatype)
{
    StateLocker locker(d->stateMutex);
    d->datatype = datatype;
    // Any known type replaces the calculator with a fresh one of its element type, dropping
    // gathered statistics even when the type is unchanged. An unknown type keeps the old
    // calculator but still changes the stored data type.
    withElementType(datatype, [this](auto element) {
        using X = typename decltype(element)::type;
        d->calculator.template emplace<StatisticCalculator<X>>(std::optional<int>());
    });
}

template<typename T>
CAN::CANopenDataType GenericSignalImpl<T>::getDatatype() const
{
    return d->type();
}

template<typename T>
void GenericSignalImpl<T>::setValueHandling(GenericSignal::NewValueHandlingType handling)
{
    // controlMutex keeps two calls from starting or joining the updater at the same time. Append
    // starts the updater; any other handling stops it.
    std::lock_guard<std::mutex> locker(d->controlMutex);
    d->valueHandling = quint8(handling);
    d->setUpdatingEnabled(handling == GenericSignal::NVHT_Append);
}

template<typename T>
GenericSignal::NewValueHandlingType GenericSignalImpl<T>::getValueHandling() const
{
    return GenericSignal::NewValueHandlingType(d->valueHandling.load());
}

template<typename T>
T GenericSignalImpl<T>::getValue() const
{
    StateLocker locker(d->stateMutex);
    return d->currentValue;
}

template<typename T>
bool GenericSignalImpl<T>::getValue(int index, T &value) const
{
    ReadLocker locker(d->historyLock);
    if (index < 0 || index >= d->history.size())
        return false;
    value = d->history.at(index);
    return true;
}

template<typename T>
const QList<T> GenericSignalImpl<T>::getValues() const
{
    ReadLocker locker(d->historyLock);
    return d->history;
}

template<typename T>
uint GenericSignalImpl<T>::getValueCount() const
{
    ReadLocker locker(d->historyLock);
    return uint(d->history.size());
}

template<typename T>
double GenericSignalImpl<T>::getAgeInSeconds()
{
    StateLocker locker(d->stateMutex);
    // ageTimer is invalid until the first accepted value; 2500 ms elapsed reads as 2.5 seconds.
    return d->ageTimer.isValid() ? d->ageTimer.elapsed() / 1000.0 : -1.0;
}

template<typename T>
double GenericSignalImpl<T>::getAverage() const
{
    StateLocker locker(d->stateMutex);
    return d->cachedAverage;
}

template<typename T>
double GenericSignalImpl<T>::getDeviation() const
{
    StateLocker locker(d->stateMutex);
    return d->cachedDeviation;
}

template<typename T>
double GenericSignalImpl<T>::getMax() const
{
    StateLocker locker(d->stateMutex);
    return std::visit([](const auto &c) { return double(c.getMaximum()); }, d->calculator);
}

template<typename T>
double GenericSignalImpl<T>::getMin() const
{
    StateLocker locker(d->stateMutex);
    return std::visit([](const auto &c) { return double(c.getMinimum()); }, d->calculator);
}

template<typename T>
double GenericSignalImpl<T>::getLowerThreshold(double deviationFactor)
{
    StateLocker locker(d->stateMutex);
    // Average 10, deviation 2 and factor 1.5 give 7 here and 13 for the upper threshold.
    return d->cachedAverage - deviationFactor * d->cachedDeviation;
}

template<typename T>
double GenericSignalImpl<T>::getUpperThreshold(double deviationFactor)
{
    StateLocker locker(d->stateMutex);
    return deviationFactor * d->cachedDeviation + d->cachedAverage;
}

template<typename T>
QList<T> GenericSignalImpl<T>::getDeviators(double deviationFactor)
{
    // The thresholds come from the cached statistics before the history lock is taken; each
    // entry's raw value is then checked against them.
    const double upper = getUpperThreshold(deviationFactor);
    const double lower = getLowerThreshold(deviationFactor);
    QList<T> deviators;
    ReadLocker locker(d->historyLock);
    for (const T &entry : std::as_const(d->history)) {
        const double raw = entry.rawValue.toDouble();
        if (raw > upper || raw < lower)
            deviators.append(entry);
    }
    return deviators;
}

template<typename T>
unsigned char GenericSignalImpl<T>::getRating(double deviationFactor, bool useUserThresholds,
                                              double userLowerThreshold,
                                              double userUpperThreshold)
{
    T newest;
    {
        ReadLocker locker(d->historyLock);
        // With fewer than two entries the rating is full.
        if (d->history.size() < 2)
            return 100;
        newest = d->history.constLast(); // const: readers share the list, a detach would write
    }
    double lower = userLowerThreshold;
    double upper = userUpperThreshold;
    if (!useUserThresholds) {
        lower = getLowerThreshold(deviationFactor);
        upper = getUpperThreshold(deviationFactor);
    }

    // A REAL32 scaled value is stored as a float number, so it is read as one.
    double v = 0.0;
    // The newest scaled value is read as the element type; a type without one rates 100.
    const bool known = withElementType(d->type(), [&](auto element) {
        using X = typename decltype(element)::type;
        v = double(newest.scaledValue.template value<X>());
    });
    if (!known)
        return 100;

    if (v < lower || v > upper)
        return 0;
    // With limits 0 and 100, quarter is 25, so values from 25 to 75 give 100. A value of 90 gives
    // (100 − 90) / 25 = 0.4, so 40, and 110 gives 0.
    const double quarter = (upper - lower) * 0.25;
    if (lower + quarter <= v && v <= upper - quarter)
        return 100;
    double ratio;
    if (v > upper - quarter) {
        const double span = upper - (upper - quarter);
        // Guards the division against a span of zero or one within rounding of it.
        if (std::fabs(span) <= 1e-12)
            return 100;
        ratio = (upper - v) / span;
    } else {
        const double span = (lower + quarter) - lower;
        if (std::fabs(span) <= 1e-12)
            return 100;
        ratio = (v - lower) / span;
    }
    const double m = std::clamp(ratio * 100.0, 0.0, 100.0);
    // Rounds to the nearest whole number: 40.6 gives 41.
    return static_cast<unsigned char>(m + 0.5);
}

template<typename T>
void GenericSignalImpl<T>::getValueStatistics(double &average, QVariant &maximum,
                                              QVariant &minimum, double &median,
                                              double &deviation, uint &count) const
{
    // Count, statistics and median are taken under separate locks, so values arriving meanwhile
    // can leave them from different moments.
    count = getValueCount();
    {
        StateLocker locker(d->stateMutex);
        // Average and deviation come straight from the calculator, not from the cached values.
        average = std::visit([](const auto &c) { return c.getAverage(); }, d->calculator);
        deviation = std::visit([](const auto &c) { return c.getDeviation(); }, d->calculator);
        maximum = QVariant(std::visit([](const auto &c) { return double(c.getMaximum()); }, d->calculator));
        minimum = QVariant(std::visit([](const auto &c) { return double(c.getMinimum()); }, d->calculator));
    }
    median = d->calcMedian();
}

template<typename T>
void GenericSignalImpl<T>::updateAverageAndDeviation()
{
    StateLocker locker(d->stateMutex);
    // Lets callers refresh the cached values when no updater runs.
    d->refreshCached();
}

// The header declares these two instantiations extern, so other files link against the ones made
// here.
template class GenericSignalImpl<CANopenObjectValue>;
template class GenericSignalImpl<J1939Value>;
