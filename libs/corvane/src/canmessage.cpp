/*
 * Builds, compares and slices CAN frames, and moves them through a QDataStream. The writer always
 * uses the Version2 layout: a length byte, that many data bytes, then flag2, the id, flag1, flag5,
 * flag3, flag4 and flag6. The reader picks its layout from the class-wide version. Version1 skips
 * a header and then reads the same fields. A length that is neither 0 to 8 nor in CANFDLengths
 * makes the reader give up the rest of the stream.
 */
#include "canmessage.h"

#include "canheadertables.h"
#include "streamhelpers.h"

#include <algorithm>
#include <cstring>

namespace CAN {

// One plain static shared by every read in the process; it defaults to the layout that operator<<
// writes.
CanMessage::StreamVersionType CanMessage::mCurrentVersion = CanMessage::Version2;

CanMessage::CanMessage(quint32 identifier, quint32 dataLength, const quint8 *bytes)
    : id(identifier), length(quint8(dataLength))
{
    // The length is the caller's word; never let it run past the buffer.
    const quint32 toCopy = std::min<quint32>(dataLength, MaxDataLength);
    if (bytes && toCopy > 0)
        std::memcpy(data, bytes, toCopy);
}

bool CanMessage::operator==(const CanMessage &other) const
{
    return id == other.id && flag2 == other.flag2 && flag5 == other.flag5 && flag3 == other.flag3
        && length == other.length && flag1 == other.flag1
        && std::memcmp(data, other.data, MaxDataLength) == 0;
}

QByteArray CanMessage::dataToByteArray(qint32 start, qint32 count, bool inOrder) const
{
    // With count -1 the range runs to length: start 2 and length 8 give bytes 2 to 7. Start 2 and
    // count 3 give bytes 2, 3 and 4.
    const qint32 end = count == -1 ? qint32(length) : start + count;
    QByteArray result;
    // Covers count 0, negative counts other than -1, and a start at or past length when count is
    // -1.
    if (start >= end)
        return result;
    result.reserve(end - start);
    for (qint32 i = start; i < end; ++i) {
        if (inOrder)
            result.append(char(data[i]));
        else
            result.prepend(char(data[i]));
    }
    return result;
}

CanMessage::StreamVersionType CanMessage::getCurrentVersion()
{
    return mCurrentVersion;
}

void CanMessage::setCurrentVersion(StreamVersionType version)
{
    mCurrentVersion = version;
}

bool CanMessage::checkLength(quint8 dataLength, QDataStream &stream)
{
    // Classic frames take any length up to 8; longer ones only the CAN FD sizes in the table.
    if (dataLength <= 8 || CANFDLengths.contains(dataLength))
        return true;
    CorvanePrivate::refuseRest(stream);
    return false;
}

void CanMessage::deserializeVersion1(QDataStream &stream)
{
    CorvanePrivate::skipVersion1Header(stream);
    deserializeVersion2(stream);
}

void CanMessage::deserializeVersion2(QDataStream &stream)
{
    // The length goes on the stream as a signed byte and is read back as an unsigned one. A raw
    // -56 becomes 200, which is then refused.
    qint8 rawLength = 0;
    stream >> rawLength;
    length = quint8(rawLength);
    // On refusal only length has changed; the data, id and flags keep their earlier values.
    if (!checkLength(length, stream))
        return;
    // checkLength bounds the length to the buffer.
    stream.readRawData(reinterpret_cast<char *>(data), length);
    qint32 rawId = 0;
    // The order must match operator<<. Each bool is read as one byte, the same size the writer
    // puts out.
    stream >> flag2 >> rawId >> flag1 >> flag5 >> flag3 >> flag4 >> flag6;
    id = quint32(rawId);
}

QDataStream &operator<<(QDataStream &stream, const CanMessage &message)
{
    // Always the Version2 layout, whatever version the reader is set to.
    stream << qint8(message.length);
    stream.writeRawData(reinterpret_cast<const char *>(message.data),
                        std::min<int>(message.length, CanMessage::MaxDataLength));
    stream << qint8(message.flag2) << qint32(message.id) << qint8(message.flag1)
           << qint8(message.flag5) << qint8(message.flag3) << qint8(message.flag4)
           << qint8(message.flag6);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CanMessage &message)
{
    switch (CanMessage::getCurrentVersion()) {
    case CanMessage::Version1:
        message.deserializeVersion1(stream);
        break;
    case CanMessage::Version2:
        message.deserializeVersion2(stream);
        break;
    }
    return stream;
}

} // namespace CAN
