#pragma once

#include "canmessage.h"
#include "cantimestamp.h"

namespace CAN {

// A received frame with its time stamp and the number of the message it belongs to.
struct CORVANE_EXPORT CanRxMessage
{
    enum StreamVersionType : quint16 { NonVersioned = 0, Version1 = 1, Version2 = 2 };

    static StreamVersionType getCurrentVersion();
    static void setCurrentVersion(StreamVersionType version);

    // The oldest form, read only: the frame's fields first, the numbers last.
    void deserializeNonVersioned(QDataStream &stream, qint64 position);
    void deserializeVersion1(QDataStream &stream);
    void deserializeVersion2(QDataStream &stream);

    CanTimeStamp timeStamp;
    CanMessage message;
    bool auxFlag = false;
    qint32 msgNumber = -1;
    quint16 auxValue = 0;

    // Live reception (true) or replayed data; read by the cyclic occurrence tester.
    static bool mLiveMode;

private:
    static bool checkLength(quint8 dataLength, QDataStream &stream);

    static StreamVersionType mCurrentVersion;
};

CORVANE_EXPORT QDataStream &operator<<(QDataStream &stream, const CanRxMessage &message);
CORVANE_EXPORT QDataStream &operator>>(QDataStream &stream, CanRxMessage &message);

} // namespace CAN

Q_DECLARE_METATYPE(CAN::CanRxMessage)
