/*
 * Reads and writes received frames with their stamp, message number and aux fields. The writer
 * puts out the Version2 layout: the number, the aux value as a 16-bit integer, the aux flag as a
 * byte, then the stamp and frame through their own operators. The reader picks its layout from the
 * class-wide version. NonVersioned reads the frame's fields first and then the stamp, microseconds
 * before seconds, followed by the number and aux value.
 */
#include "canrxmessage.h"

#include "streamhelpers.h"

namespace CAN {

// Default read layout matches the writer; a plain static shared process-wide.
CanRxMessage::StreamVersionType CanRxMessage::mCurrentVersion = CanRxMessage::Version2;
bool CanRxMessage::mLiveMode = true;

CanRxMessage::StreamVersionType CanRxMessage::getCurrentVersion()
{
    return mCurrentVersion;
}

void CanRxMessage::setCurrentVersion(StreamVersionType version)
{
    mCurrentVersion = version;
}

bool CanRxMessage::checkLength(quint8 dataLength, QDataStream &stream)
{
    // Reuses the frame's length rule through friend access.
    return CanMessage::checkLength(dataLength, stream);
}

void CanRxMessage::deserializeNonVersioned(QDataStream &stream, qint64 position)
{
    // Only random-access devices are positioned; a sequential one is read from where it stands.
    if (QIODevice *device = stream.device(); device && !device->isSequential())
        device->seek(position);
    qint8 rawLength = 0;
    stream >> rawLength;
    message.length = quint8(rawLength);
    // On refusal the stamp, number and aux fields keep their earlier values.
    if (!checkLength(message.length, stream))
        return;
    stream.readRawData(reinterpret_cast<char *>(message.data), message.length);
    qint32 rawId = 0;
    stream >> message.flag2 >> rawId >> message.flag1 >> message.flag5 >> message.flag3
           >> message.flag4 >> message.flag6;
    message.id = quint32(rawId);
    qint16 rawAux = 0;
    // Microseconds come before seconds here, the reverse of CanTimeStamp's own order.
    stream >> timeStamp.microseconds >> timeStamp.seconds >> msgNumber >> rawAux;
    auxValue = quint16(rawAux);
}

void CanRxMessage::deserializeVersion1(QDataStream &stream)
{
    CorvanePrivate::skipVersion1Header(stream);
    deserializeVersion2(stream);
}

void CanRxMessage::deserializeVersion2(QDataStream &stream)
{
    // The aux value is stored signed; a raw -1 reads back as 65535.
    qint16 rawAux = 0;
    stream >> msgNumber >> rawAux >> auxFlag;
    auxValue = quint16(rawAux);
    // The nested readers follow their own classes' version settings.
    stream >> timeStamp >> message;
}

QDataStream &operator<<(QDataStream &stream, const CanRxMessage &message)
{
    // This order must mirror deserializeVersion2 field for field.
    stream << message.msgNumber << qint16(message.auxValue) << qint8(message.auxFlag)
           << message.timeStamp << message.message;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CanRxMessage &message)
{
    // A stream with no device reports position 0.
    const qint64 position = stream.device() ? stream.device()->pos() : 0;
    switch (CanRxMessage::getCurrentVersion()) {
    case CanRxMessage::NonVersioned:
        message.deserializeNonVersioned(stream, position);
        break;
    case CanRxMessage::Version1:
        message.deserializeVersion1(stream);
        break;
    case CanRxMessage::Version2:
        message.deserializeVersion2(stream);
        break;
    }
    return stream;
}

} // namespace CAN
