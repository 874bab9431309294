/*
 * Holds a time stamp as whole seconds plus microseconds, with comparison, arithmetic and
 * conversions. Comparison orders by seconds first, then by microseconds. toQTime maps a stamp to a
 * time of day by adding its distance from the reference stamp to the reference time.
 * setCorrespondingTime sets that pair for the whole class. The stream form is seconds then
 * microseconds; Version1 skips a header before them.
 */
#include "cantimestamp.h"

#include "streamhelpers.h"

#include <QDebug>

CanTimeStamp::StreamVersionType CanTimeStamp::mCurrentVersion = CanTimeStamp::Version2;
// Until setCorrespondingTime runs, the reference is stamp 0.0 at midnight. So (3661, 500000) shows
// as 01:01:01.500.
QTime CanTimeStamp::msCorrTime = QTime(0, 0);
qint32 CanTimeStamp::msOffsetSeconds = 0;
qint32 CanTimeStamp::msOffsetMicroseconds = 0;

CanTimeStamp::CanTimeStamp(qint32 seconds, qint32 microseconds)
    : seconds(seconds), microseconds(microseconds)
{
}

// 01:02:03.456 gives 3723 seconds and 456000 microseconds; QTime has nothing below the
// millisecond.
CanTimeStamp::CanTimeStamp(const QTime &time)
    : seconds(time.hour() * 3600 + time.minute() * 60 + time.second()),
      microseconds(time.msec() * 1000)
{
}

bool CanTimeStamp::operator==(const CanTimeStamp &other) const
{
    return seconds == other.seconds && microseconds == other.microseconds;
}

bool CanTimeStamp::operator!=(const CanTimeStamp &other) const
{
    return !(*this == other);
}

bool CanTimeStamp::operator<(const CanTimeStamp &other) const
{
    return seconds < other.seconds || (seconds == other.seconds && microseconds < other.microseconds);
}

bool CanTimeStamp::operator>(const CanTimeStamp &other) const
{
    return other < *this;
}

CanTimeStamp::operator QString() const
{
    return toString();
}

void CanTimeStamp::addMSecs(qint64 msecs)
{
    // Worked example: (10, 700000) plus 1500 ms gives (11, 1200000), which is then carried to (12,
    // 200000).
    seconds += qint32(msecs / 1000);
    microseconds += qint32(msecs % 1000) * 1000;
    if (microseconds >= 1000000) {
        seconds += microseconds / 1000000;
        microseconds %= 1000000;
    }
}

CanTimeStamp CanTimeStamp::timeDifference(CanTimeStamp other) const
{
    CanTimeStamp difference(other.seconds - seconds, other.microseconds - microseconds);
    // (5, 800000) to (7, 200000) first gives (2, -600000), then borrows to (1, 400000). Within the
    // same second no borrow happens: (5, 800000) to (5, 200000) stays (0, -600000).
    if (other.microseconds < microseconds && other.seconds != seconds) {
        difference.seconds -= 1;
        difference.microseconds += 1000000;
    }
    return difference;
}

double CanTimeStamp::toDouble() const
{
    // For example, (3, 250000) gives 3.25.
    return seconds + microseconds / 1000000.0;
}

qint64 CanTimeStamp::toMsecs() const
{
    // The sub-millisecond part is dropped: (2, 1999) gives 2001.
    return qint64(seconds) * 1000 + microseconds / 1000;
}

QTime CanTimeStamp::toQTime() const
{
    // With reference (100, 0) at 12:00:00, stamp (165, 250000) gives 12:01:05.250. QTime wraps
    // past midnight.
    return msCorrTime.addSecs(seconds - msOffsetSeconds)
        .addMSecs((microseconds - msOffsetMicroseconds) / 1000);
}

QString CanTimeStamp::toReadable() const
{
    // The time carries the sub-second difference truncated toward zero, so for a negative
    // difference the shown millisecond lies above the true time; the digits then say how many
    // microseconds below it the stamp lies. Either way they stay 000 to 999.
    const qint64 difference = qint64(microseconds) - msOffsetMicroseconds;
    // Worked example: with offset 0, 250750 microseconds shows ms 250 followed by 750. With offset
    // 500000, a stamp at 499250 shows the reference millisecond followed by 750.
    const qint64 belowMillisecond = difference >= 0 ? difference % 1000 : (-difference) % 1000;
    return toQTime().toString(QStringLiteral("hh:mm:ss:zzz"))
        + QStringLiteral("%1").arg(belowMillisecond, 3, 10, QLatin1Char('0'));
}

QString CanTimeStamp::toString() const
{
    // The microseconds are zero-filled to six places: (3, 42) gives "3.000042".
    return QStringLiteral("%1.%2").arg(seconds).arg(double(microseconds), 6, 'g', -1, QLatin1Char('0'));
}

// Const because only class-wide state changes; the stamp itself stays as it is.
void CanTimeStamp::setCorrespondingTime(QTime time) const
{
    msCorrTime = time;
    // The reference keeps copies of the fields, so later changes to this stamp do not move it.
    msOffsetSeconds = seconds;
    msOffsetMicroseconds = microseconds;
}

CanTimeStamp::StreamVersionType CanTimeStamp::getCurrentVersion()
{
    return mCurrentVersion;
}

void CanTimeStamp::setCurrentVersion(StreamVersionType version)
{
    mCurrentVersion = version;
}

void CanTimeStamp::deserializeVersion1(QDataStream &stream)
{
    CorvanePrivate::skipVersion1Header(stream);
    deserializeVersion2(stream);
}

void CanTimeStamp::deserializeVersion2(QDataStream &stream)
{
    stream >> seconds >> microseconds;
}

QDataStream &operator<<(QDataStream &stream, CanTimeStamp timeStamp)
{
    // Always the Version2 form, whatever version the reader is set to.
    return stream << timeStamp.seconds << timeStamp.microseconds;
}

QDataStream &operator>>(QDataStream &stream, CanTimeStamp &timeStamp)
{
    switch (CanTimeStamp::getCurrentVersion()) {
    case CanTimeStamp::Version1:
        timeStamp.deserializeVersion1(stream);
        break;
    case CanTimeStamp::Version2:
        timeStamp.deserializeVersion2(stream);
        break;
    }
    return stream;
}

QDebug operator<<(QDebug debug, const CanTimeStamp &timeStamp)
{
    // Restores the caller's quoting setting after noquote once this operator returns.
    QDebugStateSaver saver(debug);
    debug.noquote() << timeStamp.toString();
    return debug;
}
