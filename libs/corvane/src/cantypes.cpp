/*
 * Compares, orders and serialises CAN bitrate descriptions, each a bitrate plus a parameter,
 * including QDataStream input and output.
 */
#include "cantypes.h"

namespace CAN {

bool CANBitrateDesc::operator==(const CANBitrateDesc &other) const
{
    if (bitrate != other.bitrate)
        return false;
    // A zero parameter matches any other, so bitrate 500 with 0.0 equals 500 with 0.875; two
    // non-zero parameters must match exactly.
    return parameter == 0.0 || other.parameter == 0.0 || parameter == other.parameter;
}

bool CANBitrateDesc::operator<(const CANBitrateDesc &other) const
{
    if (bitrate != other.bitrate)
        return bitrate < other.bitrate;
    return parameter < other.parameter;
}

QDataStream &operator<<(QDataStream &stream, const CANBitrateDesc &desc)
{
    return stream << qint16(desc.bitrate) << desc.parameter;
}

QDataStream &operator>>(QDataStream &stream, CANBitrateDesc &desc)
{
    qint16 bitrate = 0;
    stream >> bitrate >> desc.parameter;
    desc.bitrate = quint16(bitrate);
    return stream;
}

} // namespace CAN
