#pragma once

#include "corvane_global.h"

#include <QVariant>

// One received value of a signal, raw and scaled. Value records of the signal value library
// derive from it and use its members directly.
class CORVANE_EXPORT GenericValue
{
public:
    GenericValue();
    GenericValue(const GenericValue &other);
    GenericValue(GenericValue &&other) noexcept;
    GenericValue &operator=(const GenericValue &other);
    GenericValue &operator=(GenericValue &&other) noexcept;
    ~GenericValue();

    // The 32-bit unsigned form of the raw (false) or scaled (true) value taken as the bit
    // pattern of an IEEE single; REAL32 signals arrive that way.
    float valueToFloat(bool scaled) const;

    QVariant rawValue;
    QVariant scaledValue;
    qint32 valueTag = 0;
    // When set, scaling leaves scaledValue as it is.
    bool skipScaling = false;
};
