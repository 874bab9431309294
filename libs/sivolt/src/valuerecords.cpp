/*
 * Serializes CANopen object values and J1939 values through QDataStream, each record led by a
 * qint16 version number. Both writers put RecordVersion first and then the fields in a fixed
 * order. The matching readers check the version through knownVersion and read the same fields in
 * the same order, so each pair of operators must change together. A record with any other version
 * leaves the target value as it was.
 */
#include "canopenobjectvalue.h"
#include "j1939value.h"

namespace {

// Both writers stream this value first, and knownVersion accepts only this value.
constexpr qint16 RecordVersion = 1;

// True when the record that follows is in the form we know; otherwise only its version was
// consumed and the caller leaves the value alone.
bool knownVersion(QDataStream &stream)
{
    qint16 version = 0;
    stream >> version;
    return stream.status() == QDataStream::Ok && version == RecordVersion;
}

} // namespace

bool CANopenObjectValue::operator==(const CANopenObjectValue &other) const
{
    // scaledValue is streamed but takes no part in equality, so two values that differ only there
    // compare equal.
    return rawValue == other.rawValue && auxByte1 == other.auxByte1 && auxByte2 == other.auxByte2
        && valueTag == other.valueTag && auxReal1 == other.auxReal1 && auxReal2 == other.auxReal2;
}

QDataStream &operator<<(QDataStream &stream, const CANopenObjectValue &value)
{
    return stream << RecordVersion << value.rawValue << value.scaledValue << value.auxByte1
                  << value.auxByte2 << value.auxReal1 << value.auxReal2 << value.valueTag;
}

QDataStream &operator>>(QDataStream &stream, CANopenObjectValue &value)
{
    if (knownVersion(stream)) {
        stream >> value.rawValue >> value.scaledValue >> value.auxByte1 >> value.auxByte2
            >> value.auxReal1 >> value.auxReal2 >> value.valueTag;
    }
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const J1939Value &value)
{
    return stream << RecordVersion << value.rawValue << value.scaledValue << value.valueTag;
}

QDataStream &operator>>(QDataStream &stream, J1939Value &value)
{
    if (knownVersion(stream))
        stream >> value.rawValue >> value.scaledValue >> value.valueTag;
    return stream;
}
