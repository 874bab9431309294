#pragma once

#include "corvane_global.h"

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>

namespace CAN {

// One CAN or CAN FD frame. A plain value: data held inline, trivially copyable, so frames can
// be queued and stored by value. Valid lengths are 0 to 8 and the CAN FD lengths; only the
// stream reader enforces that.
struct CORVANE_EXPORT CanMessage
{
    enum StreamVersionType : quint16 { Version1 = 1, Version2 = 2 };

    static constexpr int MaxDataLength = 64;

    CanMessage() = default;
    // Copies at most 64 bytes whatever length is given; a null pointer copies nothing.
    CanMessage(quint32 identifier, quint32 dataLength, const quint8 *bytes);

    // flag4 and flag6 take no part; all 64 data bytes do, also those behind length.
    bool operator==(const CanMessage &other) const;
    bool operator!=(const CanMessage &other) const { return !(*this == other); }

    // Bytes from start up to start + count (count -1: up to length), reversed when !inOrder.
    // The caller keeps the range inside the 64-byte buffer.
    QByteArray dataToByteArray(qint32 start, qint32 count, bool inOrder) const;

    static StreamVersionType getCurrentVersion();
    static void setCurrentVersion(StreamVersionType version);

    void deserializeVersion1(QDataStream &stream);
    void deserializeVersion2(QDataStream &stream);

    quint32 id = 0;
    quint8 length = 0;
    quint8 data[MaxDataLength] = {};
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    bool flag5 = false;
    bool flag6 = false;

private:
    friend struct CanRxMessage;
    static bool checkLength(quint8 dataLength, QDataStream &stream);

    static StreamVersionType mCurrentVersion;
};

CORVANE_EXPORT QDataStream &operator<<(QDataStream &stream, const CanMessage &message);
CORVANE_EXPORT QDataStream &operator>>(QDataStream &stream, CanMessage &message);

} // namespace CAN

Q_DECLARE_METATYPE(CAN::CanMessage)
