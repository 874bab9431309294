#pragma once

#include <QDataStream>
#include <QIODevice>

namespace CorvanePrivate {

// A reader that meets data it refuses stops the whole stream: the device goes to its end, so
// a caller looping over records cannot resynchronise on garbage, and the status says why
// (QDataStream keeps an earlier failure status).
inline void refuseRest(QDataStream &stream)
{
    if (QIODevice *device = stream.device(); device && !device->isSequential())
        device->seek(device->size());
    stream.setStatus(QDataStream::ReadCorruptData);
}

// Version 1 forms start with a 32-bit and a 16-bit number that carry nothing we use.
inline void skipVersion1Header(QDataStream &stream)
{
    qint32 skipped32 = 0;
    qint16 skipped16 = 0;
    stream >> skipped32 >> skipped16;
}

} // namespace CorvanePrivate
