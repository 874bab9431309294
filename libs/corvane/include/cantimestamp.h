#pragma once

#include "corvane_global.h"

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QTime>

// A reception time counted from an arbitrary origin (for example the start of a capture).
// A class-wide reference pairs one stamp with a time of day, so every stamp can be shown as one.
// The class-wide settings are unsynchronised: set them before other threads use stamps.
class CORVANE_EXPORT CanTimeStamp
{
public:
    enum StreamVersionType : quint16 { Version1 = 1, Version2 = 2 };

    CanTimeStamp() = default;
    CanTimeStamp(qint32 seconds, qint32 microseconds);
    explicit CanTimeStamp(const QTime &time);

    bool operator==(const CanTimeStamp &other) const;
    bool operator!=(const CanTimeStamp &other) const;
    bool operator<(const CanTimeStamp &other) const;
    bool operator>(const CanTimeStamp &other) const;

    operator QString() const;

    void addMSecs(qint64 msecs);
    // other minus this
    CanTimeStamp timeDifference(CanTimeStamp other) const;
    double toDouble() const;
    qint64 toMsecs() const;
    QTime toQTime() const;
    // "hh:mm:ss:zzz" followed by three microsecond digits
    QString toReadable() const;
    // seconds.microseconds, the microseconds zero-filled to six digits
    QString toString() const;
    // Makes this stamp the reference shown as the given time of day.
    void setCorrespondingTime(QTime time) const;

    static StreamVersionType getCurrentVersion();
    static void setCurrentVersion(StreamVersionType version);

    void deserializeVersion1(QDataStream &stream);
    void deserializeVersion2(QDataStream &stream);

    qint32 seconds = 0;
    qint32 microseconds = 0;

private:
    static StreamVersionType mCurrentVersion;
    static QTime msCorrTime;
    static qint32 msOffsetSeconds;
    static qint32 msOffsetMicroseconds;
};

CORVANE_EXPORT QDataStream &operator<<(QDataStream &stream, CanTimeStamp timeStamp);
CORVANE_EXPORT QDataStream &operator>>(QDataStream &stream, CanTimeStamp &timeStamp);
CORVANE_EXPORT QDebug operator<<(QDebug debug, const CanTimeStamp &timeStamp);

Q_DECLARE_METATYPE(CanTimeStamp)
