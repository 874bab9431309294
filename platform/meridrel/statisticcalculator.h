#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

// Running statistics of the values fed one by one: count, average, population standard
// deviation, minimum and maximum, in constant memory (Welford's method keeps the deviation
// stable over long runs). The median is taken of a list the caller passes.
// NaN is not a measurement and is not fed. Not synchronised: one thread at a time.
// Instantiated for signed/unsigned char, short, int, long long, float and double.
template<typename T>
class StatisticCalculator
{
public:
    // The optional argument and the log flag are kept for callers that pass them; the
    // calculator's results do not depend on them.
    explicit StatisticCalculator(std::optional<int> option = std::nullopt);

    void addValue(T value);
    // Forgets every value fed.
    void clear();
    void setLogValues(bool log);
    bool logValues() const { return mLogValues; }
    std::optional<int> option() const { return mOption; }

    quint64 count() const { return mCount; }
    // 0.0 before any value
    double getAverage() const;
    double getDeviation() const;
    // T() before any value
    T getMinimum() const;
    T getMaximum() const;

    // Median of the list (mean of the two middle values for an even count; NaN entries are
    // left out); 0.0 for an empty list. Selects instead of sorting the whole list.
    double getMedian(QList<T> values) const;

private:
    std::optional<int> mOption;
    bool mLogValues = false;
    quint64 mCount = 0;
    double mMean = 0.0;
    double mSquaredDeviations = 0.0;
    T mMinimum = T();
    T mMaximum = T();
};

extern template class StatisticCalculator<signed char>;
extern template class StatisticCalculator<unsigned char>;
extern template class StatisticCalculator<short>;
extern template class StatisticCalculator<unsigned short>;
extern template class StatisticCalculator<int>;
extern template class StatisticCalculator<unsigned int>;
extern template class StatisticCalculator<long long>;
extern template class StatisticCalculator<unsigned long long>;
extern template class StatisticCalculator<float>;
extern template class StatisticCalculator<double>;
