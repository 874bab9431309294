#pragma once

#include "sivolt_global.h"

#include "genericvalue.h"

#include <QDataStream>

// A value of a J1939 signal. The two 8-bit fields are copied but neither streamed nor compared.
class SIVOLT_EXPORT J1939Value : public GenericValue
{
public:
    J1939Value() = default;
    J1939Value(const J1939Value &other) = default;
    J1939Value(J1939Value &&other) = default;
    J1939Value &operator=(const J1939Value &other) = default;
    J1939Value &operator=(J1939Value &&other) = default;

    quint8 auxByte1 = 0;
    quint8 auxByte2 = 0;
};

SIVOLT_EXPORT QDataStream &operator<<(QDataStream &stream, const J1939Value &value);
SIVOLT_EXPORT QDataStream &operator>>(QDataStream &stream, J1939Value &value);
