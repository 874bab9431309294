/*
 * addValue updates the count, the running mean, the summed squared deviations and both extremes in
 * one pass; clear resets them, and the getters only read them. getMedian works on its own list
 * argument and touches no state.
 */
#include "statisticcalculator.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace {

// Integer types have no NaN, so for them the check is always false.
template<typename T>
bool isNan(T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isnan(value);
    else
        return false;
}

} // namespace

template<typename T>
StatisticCalculator<T>::StatisticCalculator(std::optional<int> option) : mOption(option)
{
}

template<typename T>
void StatisticCalculator<T>::addValue(T value)
{
    if (isNan(value))
        return;
    // The first value seeds both extremes; comparing it with the T() left by construction or clear
    // would let a 0 that was never fed become the minimum or maximum.
    if (mCount == 0) {
        mMinimum = mMaximum = value;
    } else {
        mMinimum = std::min(mMinimum, value);
        mMaximum = std::max(mMaximum, value);
    }
    ++mCount;
    const double x = double(value);
    // For 2 then 4, the mean goes 2 then 3 and the squared deviations 0 then 2·(4−3)=2, so
    // getDeviation gives sqrt(2/2)=1.
    const double delta = x - mMean;
    mMean += delta / double(mCount);
    mSquaredDeviations += delta * (x - mMean);
}

template<typename T>
void StatisticCalculator<T>::clear()
{
    mCount = 0;
    mMean = 0.0;
    mSquaredDeviations = 0.0;
    mMinimum = mMaximum = T();
}

template<typename T>
void StatisticCalculator<T>::setLogValues(bool log)
{
    mLogValues = log;
}

template<typename T>
double StatisticCalculator<T>::getAverage() const
{
    return mMean;
}

template<typename T>
double StatisticCalculator<T>::getDeviation() const
{
    if (mCount < 2)
        return 0.0;
    // The clamp keeps rounding from handing sqrt a negative number; dividing by the count, not
    // count−1, gives the population deviation.
    return std::sqrt(std::max(0.0, mSquaredDeviations) / double(mCount));
}

template<typename T>
T StatisticCalculator<T>::getMinimum() const
{
    return mMinimum;
}

template<typename T>
T StatisticCalculator<T>::getMaximum() const
{
    return mMaximum;
}

template<typename T>
double StatisticCalculator<T>::getMedian(QList<T> values) const
{
    std::vector<T> v;
    v.reserve(size_t(values.size()));
    for (T value : std::as_const(values)) {
        if (!isNan(value))
            v.push_back(value);
    }
    if (v.empty())
        return 0.0;
    // For {5,1,3,2} the middle is index 2; nth_element puts 3 there with only values not above it
    // before it, the largest of those is 2, and the median is 2.5.
    const auto middle = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    const double upper = double(*middle);
    if (v.size() % 2 == 1)
        return upper;
    // The lower middle is the largest value of the part before the middle.
    const double lower = double(*std::max_element(v.begin(), middle));
    // Halving each value before adding keeps the sum finite for two values near the double
    // maximum.
    return lower / 2.0 + upper / 2.0;
}

// These match the extern declarations of the header, so the member bodies are compiled in this
// file only.
template class StatisticCalculator<signed char>;
template class StatisticCalculator<unsigned char>;
template class StatisticCalculator<short>;
template class StatisticCalculator<unsigned short>;
template class StatisticCalculator<int>;
template class StatisticCalculator<unsigned int>;
template class StatisticCalculator<long long>;
template class StatisticCalculator<unsigned long long>;
template class StatisticCalculator<float>;
template class StatisticCalculator<double>;
