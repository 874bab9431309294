#pragma once

#include "cantypes.h"
#include "genericvalue.h"

#include <QMap>
#include <QPair>

#include <functional>

// Abstract description of one CAN signal, independent of its protocol: scaling, limits, the
// user's alarm thresholds, relevance, occurrence and a cached rating, together with the
// notification callbacks that the signal manager has delivered once per tick.
// Not thread-safe; processCallbacks runs on the signal manager's thread.
class CORVANE_EXPORT GenericSignal
{
    Q_GADGET

public:
    enum NewValueHandlingType : quint8 { NVHT_Ignore = 0, NVHT_Replace = 1, NVHT_Append = 2 };

    // Listener and an identifier of the listener's choice; ordered by listener first.
    using CallbackKey = QPair<quintptr, quint64>;
    using Callback = std::function<void()>;

    GenericSignal();
    GenericSignal(const GenericSignal &other);
    GenericSignal &operator=(const GenericSignal &other);
    virtual ~GenericSignal();

    virtual QString getName() const = 0;
    virtual QString getUnit() const = 0;
    virtual quint32 getIdentifier() const = 0;
    virtual CAN::CANopenDataType getDataType() const = 0;
    virtual uint getValueCount() const = 0;
    virtual GenericValue getCurrentValue() const = 0;
    virtual void clearValues() = 0;
    // Delivers the notifications pending since the last tick; called by the signal manager.
    virtual void processCallbacks();
    virtual double getAgeInSeconds() = 0;
    virtual quint8 computeRating() = 0;
    virtual NewValueHandlingType queryValueHandling() const = 0;
    virtual void applyValueHandling(NewValueHandlingType handling) = 0;

    bool getIsRelevant() const { return mIsRelevant; }
    void setIsRelevant(bool relevant) { mIsRelevant = relevant; }
    double getScaling() const { return mScaling; }
    void setScaling(double scaling) { mScaling = scaling; }
    double getOffset() const { return mOffset; }
    void setOffset(double offset) { mOffset = offset; }
    double getUpperLimit() const { return mUpperLimit; }
    void setUpperLimit(double limit) { mUpperLimit = limit; }
    double getLowerLimit() const { return mLowerLimit; }
    void setLowerLimit(double limit) { mLowerLimit = limit; }
    double getDeviationFactor() const { return mDeviationFactor; }
    void setDeviationFactor(double factor) { mDeviationFactor = factor; }
    bool getUseUserThresholds() const { return mUseUserThresholds; }
    void setUseUserThresholds(bool use) { mUseUserThresholds = use; }
    double getUserUpperThreshold() const { return mUserUpperThreshold; }
    void setUserUpperThreshold(double threshold) { mUserUpperThreshold = threshold; }
    double getUserLowerThreshold() const { return mUserLowerThreshold; }
    void setUserLowerThreshold(double threshold) { mUserLowerThreshold = threshold; }
    CAN::OccurrenceType getOcurrence() const { return mOccurrence; }
    void setOccurrence(CAN::OccurrenceType occurrence) { mOccurrence = occurrence; }

    // Computes the rating anew and keeps it.
    quint8 getRating();

    NewValueHandlingType getValueHandling() const { return queryValueHandling(); }
    void setValueHandling(NewValueHandlingType handling) { applyValueHandling(handling); }

protected:
    // Has processCallbacks called once on the signal manager's next tick, however often this
    // is called before it.
    void enableNotifications();

    // Derived signals register and invoke the callbacks; copies share the map until one side
    // changes it.
    void registerCallback(const void *listener, quint64 identifier, Callback callback);
    // Removes every entry of the listener, whatever its identifier.
    void unregisterAllForInstance(const void *listener);

    QMap<CallbackKey, Callback> notificationCallbacks;

private:
    bool mIsRelevant = false;
    double mScaling = 1.0;
    double mOffset = 0.0;
    double mUpperLimit = 0.0;
    double mLowerLimit = 0.0;
    double mDeviationFactor = 3.0;
    bool mUseUserThresholds = false;
    double mUserUpperThreshold = 0.0;
    double mUserLowerThreshold = 0.0;
    quint8 mLastRating = 100;
    CAN::OccurrenceType mOccurrence = CAN::OccurrenceType::Undefined;
};
