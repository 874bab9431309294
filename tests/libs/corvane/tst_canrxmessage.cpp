/*
 * Tests how a received CAN record and its time stamp are written to and read from a QDataStream,
 * and how time stamps compute, compare and print. The record, time stamp and frame types each
 * carry a process-wide stream version, so cleanup puts all three back to Version2 and resets the
 * shared reference time after each test. The stream tests cover the default byte form, a round
 * trip, a stream with a header before each nested object, and the non-versioned layout. They also
 * cover a refused frame length in two layouts and random input that must not loop forever.
 */
#include "canrxmessage.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

using CAN::CanMessage;
using CAN::CanRxMessage;

namespace {

// Builds one record with every field set away from its default, including a 12-byte payload, so a
// round trip that drops or swaps a field shows up.
CanRxMessage sample()
{
    const quint8 bytes[] = { 0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8 };
    CanRxMessage rx;
    rx.timeStamp = CanTimeStamp(42, 123456);
    rx.message = CanMessage(0x18ff00fe, 12, bytes);
    rx.message.flag3 = true;
    rx.auxFlag = true;
    rx.msgNumber = 77;
    rx.auxValue = 0xfffe;
    return rx;
}

// Compares the record's five fields one by one.
bool sameRecord(const CanRxMessage &a, const CanRxMessage &b)
{
    return a.timeStamp == b.timeStamp && a.message == b.message && a.auxFlag == b.auxFlag
        && a.msgNumber == b.msgNumber && a.auxValue == b.auxValue;
}

} // namespace

class TestCanRxMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        CanRxMessage::setCurrentVersion(CanRxMessage::Version2);
        CanTimeStamp::setCurrentVersion(CanTimeStamp::Version2);
        CanMessage::setCurrentVersion(CanMessage::Version2);
        // setCorrespondingTime on any stamp changes a reference shared by all stamps, as texts()
        // shows, so it is reset here.
        CanTimeStamp().setCorrespondingTime(QTime(0, 0));
    }

    void defaultRecordForm()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << CanRxMessage();
        // The expected default form is seven fixed bytes and 19 zero bytes, 26 in all, the same
        // fixed size the round trip below adds to its 12 payload bytes.
        QCOMPARE(bytes, QByteArray::fromHex("ffffffff" "0000" "00") + QByteArray(8 + 11, '\0'));
    }

    void roundTrip()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << sample();
        // 26 fixed bytes plus one byte per payload byte, 12 here.
        QCOMPARE(bytes.size(), 26 + 12);
        QDataStream in(bytes);
        CanRxMessage read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        // atEnd proves the reader consumed exactly what the writer produced.
        QVERIFY(in.atEnd());
        QVERIFY(sameRecord(read, sample()));
    }

    void version1Everywhere()
    {
        // A stream written wholly in version 1: every nested object has its own header.
        const CanRxMessage rx = sample();
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The same six raw bytes go in front of the record fields, the stamp and the frame; all
        // three types are then switched to Version1 so that each reader consumes its own header.
        const QByteArray header = QByteArray::fromHex("000000010002");
        out.writeRawData(header.constData(), header.size());
        out << rx.msgNumber << qint16(rx.auxValue) << qint8(rx.auxFlag);
        out.writeRawData(header.constData(), header.size());
        out << rx.timeStamp;
        out.writeRawData(header.constData(), header.size());
        out << rx.message;

        CanRxMessage::setCurrentVersion(CanRxMessage::Version1);
        CanTimeStamp::setCurrentVersion(CanTimeStamp::Version1);
        CanMessage::setCurrentVersion(CanMessage::Version1);
        QDataStream in(bytes);
        CanRxMessage read;
        in >> read;
        QVERIFY(in.atEnd());
        QVERIFY(sameRecord(read, rx));
    }

    void nonVersioned()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Hand-built non-versioned layout: length, payload, one flag byte, the 32-bit ID, five
        // more flag bytes, then microseconds before seconds, the message number and a 16-bit
        // value.
        out << qint8(2);
        out.writeRawData("\x0a\x0b", 2);
        out << qint8(1) << qint32(0x7ff) << qint8(0) << qint8(1) << qint8(0) << qint8(0) << qint8(1);
        out << qint32(654321) << qint32(9) << qint32(5) << qint16(-1);

        CanRxMessage::setCurrentVersion(CanRxMessage::NonVersioned);
        QDataStream in(bytes);
        CanRxMessage read;
        // This layout carries no auxFlag, so the value set here must survive the read.
        read.auxFlag = true;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd());
        QCOMPARE(read.message.length, quint8(2));
        QCOMPARE(read.message.dataToByteArray(0, -1, true), QByteArray("\x0a\x0b"));
        QVERIFY(read.message.flag2 && read.message.flag5 && read.message.flag6);
        QVERIFY(!read.message.flag1 && !read.message.flag3 && !read.message.flag4);
        QCOMPARE(read.message.id, quint32(0x7ff));
        // The stream gave 654321 before 9, and they land as 9 seconds and 654321 microseconds.
        QCOMPARE(read.timeStamp, CanTimeStamp(9, 654321));
        QCOMPARE(read.msgNumber, 5);
        // The qint16 -1 is read into the unsigned field as 0xffff.
        QCOMPARE(read.auxValue, quint16(0xffff));
        QVERIFY(read.auxFlag);
    }

    void refusedFrameLength_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 2") << int(CanRxMessage::Version2);
        QTest::newRow("non-versioned") << int(CanRxMessage::NonVersioned);
    }

    void refusedFrameLength()
    {
        QFETCH(int, version);
        // For Version2 a fixed prefix comes before the frame; the non-versioned row starts with
        // the frame itself.
        QByteArray bytes;
        if (version == CanRxMessage::Version2)
            bytes = QByteArray::fromHex("00000001" "0000" "00" "0000000000000000");
        // A frame length of 0x0d, that is 13, followed by 40 bytes: the reader must flag the data
        // as corrupt, still read to the end of the buffer, and keep 13 as the length.
        bytes += QByteArray::fromHex("0d") + QByteArray(40, '\x01');
        CanRxMessage::setCurrentVersion(CanRxMessage::StreamVersionType(version));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        CanRxMessage read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QCOMPARE(buffer.pos(), buffer.size());
        QCOMPARE(read.message.length, quint8(13));
    }

    void fuzz()
    {
        // Fixed seed, so any failing input can be reproduced.
        QRandomGenerator random(815);
        const QList<CanRxMessage::StreamVersionType> versions{ CanRxMessage::NonVersioned,
                                                               CanRxMessage::Version1,
                                                               CanRxMessage::Version2 };
        for (auto version : versions) {
            CanRxMessage::setCurrentVersion(version);
            for (int round = 0; round < 2000; ++round) {
                // Inputs of 0 to 159 random bytes, 2000 per stream version.
                QByteArray bytes(int(random.bounded(160)), '\0');
                for (char &c : bytes)
                    c = char(random.bounded(256));
                QDataStream in(bytes);
                int records = 0;
                while (in.status() == QDataStream::Ok && !in.atEnd()) {
                    CanRxMessage rx;
                    CanTimeStamp stamp;
                    in >> rx >> stamp;
                    // More records than bytes would mean reads that consume nothing, so this bound
                    // catches a loop that never reaches the end.
                    QVERIFY(++records <= bytes.size());
                }
            }
        }
    }

    // --- time stamps ---

    void timeDifference_data()
    {
        QTest::addColumn<CanTimeStamp>("from");
        QTest::addColumn<CanTimeStamp>("to");
        QTest::addColumn<CanTimeStamp>("expected");
        // timeDifference returns to minus from: 12.1 s minus 10.9 s borrows a second to give 1 s
        // and 200000 us, the same-second row keeps a negative microsecond part, and the backwards
        // row gives -1 s plus 800000 us.
        QTest::newRow("borrow") << CanTimeStamp(10, 900000) << CanTimeStamp(12, 100000) << CanTimeStamp(1, 200000);
        QTest::newRow("same second") << CanTimeStamp(10, 900000) << CanTimeStamp(10, 100000) << CanTimeStamp(0, -800000);
        QTest::newRow("backwards") << CanTimeStamp(10, 100000) << CanTimeStamp(9, 900000) << CanTimeStamp(-1, 800000);
    }

    void timeDifference()
    {
        QFETCH(CanTimeStamp, from);
        QFETCH(CanTimeStamp, to);
        QFETCH(CanTimeStamp, expected);
        QCOMPARE(from.timeDifference(to), expected);
    }

    void addMSecs_data()
    {
        QTest::addColumn<CanTimeStamp>("start");
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<CanTimeStamp>("expected");
        // 999000 us plus 1000 us carries into the seconds; 2500 ms splits into 2 s and 500000 us;
        // -1 ms leaves the seconds alone and makes the microseconds -1000 with no borrow.
        QTest::newRow("carry") << CanTimeStamp(1, 999000) << qint64(1) << CanTimeStamp(2, 0);
        QTest::newRow("seconds and part") << CanTimeStamp(1, 0) << qint64(2500) << CanTimeStamp(3, 500000);
        QTest::newRow("negative stays") << CanTimeStamp(5, 0) << qint64(-1) << CanTimeStamp(5, -1000);
    }

    void addMSecs()
    {
        QFETCH(CanTimeStamp, start);
        QFETCH(qint64, msecs);
        QFETCH(CanTimeStamp, expected);
        start.addMSecs(msecs);
        QCOMPARE(start, expected);
    }

    void conversionsAndOrder()
    {
        // toMsecs truncates, so 2.345678 s gives 2345; ordering compares seconds first, then
        // microseconds.
        QCOMPARE(CanTimeStamp(2, 345678).toMsecs(), qint64(2345));
        QCOMPARE(CanTimeStamp(2, 500000).toDouble(), 2.5);
        QVERIFY(CanTimeStamp(1, 5) < CanTimeStamp(2, 0));
        QVERIFY(CanTimeStamp(1, 5) < CanTimeStamp(1, 6));
        QVERIFY(CanTimeStamp(2, 0) > CanTimeStamp(1, 999999));
        QVERIFY(!(CanTimeStamp(1, 5) < CanTimeStamp(1, 5)) && !(CanTimeStamp(1, 5) > CanTimeStamp(1, 5)));
        // A QTime becomes seconds since midnight, 3600 + 120 + 3 = 3723, and its 456 ms becomes
        // 456000 us.
        QCOMPARE(CanTimeStamp(QTime(1, 2, 3, 456)), CanTimeStamp(3723, 456000));
    }

    void texts()
    {
        const CanTimeStamp stamp(3723, 456789);
        // toReadable prints hours, minutes, seconds and six microsecond digits; toQTime drops
        // everything below milliseconds.
        QCOMPARE(stamp.toReadable(), QStringLiteral("01:02:03:456789"));
        QCOMPARE(stamp.toQTime(), QTime(1, 2, 3, 456));
        QCOMPARE(stamp.toString(), QStringLiteral("3723.456789"));
        QCOMPARE(QString(CanTimeStamp(5, 1234)), QStringLiteral("5.001234"));
        // One day plus a second wraps to 00:00:01.
        QCOMPARE(CanTimeStamp(24 * 3600 + 1, 0).toReadable(), QStringLiteral("00:00:01:000000"));

        // From here on stamps print relative to the pair of 100 s 250000 us and 12:00: 101.75 s is
        // 1.5 s later, so it prints as 12:00:01:500000.
        CanTimeStamp(100, 250000).setCorrespondingTime(QTime(12, 0));
        QCOMPARE(CanTimeStamp(101, 750000).toReadable(), QStringLiteral("12:00:01:500000"));
        // Below the reference's microseconds: the shown millisecond is truncated toward the
        // reference and the digits give the microseconds below it.
        QCOMPARE(CanTimeStamp(101, 100500).toReadable(), QStringLiteral("12:00:00:851500"));
        QCOMPARE(CanTimeStamp(100, 249999).toReadable(), QStringLiteral("12:00:00:000001"));
    }

    void timeStampForms()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << CanTimeStamp(-2, 7);
        // Written as two big-endian 32-bit fields, seconds then microseconds, with no header in
        // the current version.
        QCOMPARE(bytes, QByteArray::fromHex("fffffffe00000007"));
        CanTimeStamp::setCurrentVersion(CanTimeStamp::Version1);
        // In Version1 the reader consumes six header bytes first; with these values it then reads
        // the fields after them unchanged.
        QByteArray v1 = QByteArray::fromHex("010203040506") + bytes;
        QDataStream in(v1);
        CanTimeStamp read;
        in >> read;
        QCOMPARE(read, CanTimeStamp(-2, 7));
        QVERIFY(in.atEnd());
    }
};

QTEST_GUILESS_MAIN(TestCanRxMessage)
#include "tst_canrxmessage.moc"
