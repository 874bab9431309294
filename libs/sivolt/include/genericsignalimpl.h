#pragma once

#include "sivolt_global.h"

#include "canopenobjectvalue.h"
#include "genericsignal.h"
#include "j1939value.h"

#include <QList>
#include <QVariant>

#include <memory>

// What is known about the values of one CAN signal: the current value, a history of received
// values with their scaled forms, running statistics of the scaled values and a rating of the
// newest value against limits. The signal's data type selects how raw values are scaled and
// read. With NVHT_Append a background updater refreshes the cached average and deviation.
// All operations may be called from any thread. Exported for CANopenObjectValue and J1939Value.
template<typename T>
class SIVOLT_EXPORT GenericSignalImpl
{
public:
    GenericSignalImpl();
    // Stops a running updater and waits for its thread first.
    ~GenericSignalImpl();
    GenericSignalImpl(const GenericSignalImpl &) = delete;
    GenericSignalImpl &operator=(const GenericSignalImpl &) = delete;

    // Scales and stores the value as the handling says; false when the handling refuses it.
    bool setNewValue(T value, double scaling, double offset);
    // Appends whatever the handling, then rescales the whole history; statistics stay.
    void appendValues(const QList<T> &values, double scaling, double offset);
    void clearValues();
    // Scales the value in place (despite the name nothing is appended).
    void scaleAndAppendValue(T &value, double scaling, double offset);
    void updateScaledValues(double scaling, double offset);

    // A type with an element type starts a new, empty calculator.
    void setDatatype(CAN::CANopenDataType datatype);
    CAN::CANopenDataType getDatatype() const;
    void setValueHandling(GenericSignal::NewValueHandlingType handling);
    GenericSignal::NewValueHandlingType getValueHandling() const;

    T getValue() const;
    bool getValue(int index, T &value) const;
    const QList<T> getValues() const;
    uint getValueCount() const;
    // Seconds since the last accepted value; -1.0 before the first.
    double getAgeInSeconds();

    double getAverage() const;
    double getDeviation() const;
    double getMax() const;
    double getMin() const;
    double getLowerThreshold(double deviationFactor);
    double getUpperThreshold(double deviationFactor);
    // Entries whose raw value lies outside average +- factor * deviation.
    QList<T> getDeviators(double deviationFactor);
    // 0 outside the limits, 100 in their middle half, rising linearly in the outer quarters.
    unsigned char getRating(double deviationFactor, bool useUserThresholds,
                            double userLowerThreshold, double userUpperThreshold);
    void getValueStatistics(double &average, QVariant &maximum, QVariant &minimum, double &median,
                            double &deviation, uint &count) const;
    void updateAverageAndDeviation();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

extern template class GenericSignalImpl<CANopenObjectValue>;
extern template class GenericSignalImpl<J1939Value>;
