#pragma once

#include "sivolt_global.h"

#include "genericvalue.h"

#include <QDataStream>

// A value of a CANopen object.
class SIVOLT_EXPORT CANopenObjectValue : public GenericValue
{
public:
    CANopenObjectValue() = default;
    CANopenObjectValue(const CANopenObjectValue &other) = default;
    CANopenObjectValue &operator=(const CANopenObjectValue &other) = default;

    // The scaled value and skipScaling take no part; a NaN equals nothing.
    bool operator==(const CANopenObjectValue &other) const;

    qint8 auxByte1 = 0;
    qint8 auxByte2 = 0;
    double auxReal1 = 0.0;
    double auxReal2 = 0.0;
};

// Form version 1; a record of another version is skipped after its version number and the
// value left as it was.
SIVOLT_EXPORT QDataStream &operator<<(QDataStream &stream, const CANopenObjectValue &value);
SIVOLT_EXPORT QDataStream &operator>>(QDataStream &stream, CANopenObjectValue &value);
