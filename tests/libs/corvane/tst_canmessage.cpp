/*
 * Checks CanMessage's stream form through QDataStream: what is written, which lengths a read
 * accepts or refuses, the two stream versions, streams that end early and random bytes, and also
 * equality and dataToByteArray. Most tests start from sample(), three data bytes with flag2 set,
 * and compare byte forms made by written(). The stream version is set for all messages at once
 * through setCurrentVersion, so cleanup puts it back to Version2 after every test; versions() and
 * fuzz() then cannot change the form the next test sees.
 */
#include "canmessage.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

using CAN::CanMessage;

namespace {

QByteArray written(const CanMessage &message)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << message;
    return bytes;
}

CanMessage sample()
{
    const quint8 bytes[] = { 0x11, 0x22, 0x33 };
    CanMessage message(0x123, 3, bytes);
    message.flag2 = true;
    return message;
}

} // namespace

class TestCanMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { CanMessage::setCurrentVersion(CanMessage::Version2); }

    void writesItsForm()
    {
        // Length, six flags and the identifier: 11 bytes plus the data.
        QCOMPARE(written(CanMessage()), QByteArray(11, '\0'));
        // The length byte 03 is followed by just the three data bytes, so only length bytes of
        // data are written: 11 plus 3 is 14 bytes.
        QCOMPARE(written(sample()), QByteArray::fromHex("03112233010000012300000000" "00"));
    }

    void constructorCopiesOnlyWhatFits()
    {
        const CanMessage message = sample();
        QCOMPARE(message.length, quint8(3));
        for (int i = 3; i < CanMessage::MaxDataLength; ++i)
            QCOMPARE(message.data[i], quint8(0));
        QVERIFY(!message.flag1 && !message.flag3 && !message.flag4 && !message.flag5 && !message.flag6);

        // A length beyond the buffer copies 64 bytes and no more; the source holds exactly
        // that many, so a longer copy would read past it (caught by sanitizers).
        const QByteArray source(CanMessage::MaxDataLength, '\x5a');
        // The length is kept as given, even though only MaxDataLength bytes are copied.
        const CanMessage large(1, 200, reinterpret_cast<const quint8 *>(source.constData()));
        QCOMPARE(large.length, quint8(200));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(large.data), CanMessage::MaxDataLength), source);
        // A null source copies nothing and leaves the data zero.
        const CanMessage noBytes(1, 8, nullptr);
        QCOMPARE(noBytes.data[0], quint8(0));
    }

    void roundTrip()
    {
        CanMessage message = sample();
        // flag4 and flag6 do not count in equality (see equality), so the last check confirms
        // separately that they came through.
        message.flag4 = message.flag6 = true;
        QByteArray bytes = written(message);
        QDataStream in(bytes);
        CanMessage read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd());
        QVERIFY(read == message);
        QVERIFY(read.flag4 && read.flag6);
    }

    void readLength_data()
    {
        QTest::addColumn<quint8>("length");
        QTest::addColumn<bool>("accepted");
        // Accepted are the listed lengths up to 64. Refused are 9, just above 8; 13, which is no
        // multiple of 4; and 63 and 65, on either side of 64.
        for (quint8 l : { 0, 8, 12, 16, 20, 24, 32, 48, 64 })
            QTest::addRow("%d", l) << l << true;
        for (quint8 l : { 9, 13, 63, 65, 128, 200, 255 })
            QTest::addRow("%d", l) << l << false;
    }

    void readLength()
    {
        QFETCH(quint8, length);
        QFETCH(bool, accepted);
        // The length byte, that many data bytes of 0x7f, the ten bytes that follow the data, and a
        // tail that must stay unread.
        QByteArray bytes(1, char(length));
        bytes.append(QByteArray(length, '\x7f'));
        bytes.append(QByteArray::fromHex("01000001230000000000"));
        bytes.append("tail");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        CanMessage message = sample();
        in >> message;
        QCOMPARE(message.length, length);
        if (accepted) {
            QCOMPARE(in.status(), QDataStream::Ok);
            QCOMPARE(buffer.pos(), qint64(1 + length + 10));
            QCOMPARE(message.id, quint32(0x123));
            if (length > 0)
                QCOMPARE(message.data[length - 1], quint8(0x7f));
        } else {
            QCOMPARE(in.status(), QDataStream::ReadCorruptData);
            // A refused length leaves the device at its end, so nothing behind it is read as a
            // next message.
            QCOMPARE(buffer.pos(), buffer.size());
            // Refused: everything but the length stays.
            QCOMPARE(message.data[0], quint8(0x11));
            QCOMPARE(message.data[3], quint8(0));
            QCOMPARE(message.id, quint32(0x123));
        }
    }

    void versions()
    {
        CanMessage::setCurrentVersion(CanMessage::Version1);
        // With version 1 current, the read skips the six leading bytes put in front of what
        // written() gives, returns the message whole and stops at the stream's end.
        QByteArray bytes = QByteArray::fromHex("aabbccdd" "eeff") + written(sample());
        {
            QDataStream in(bytes);
            CanMessage read;
            in >> read;
            QVERIFY(read == sample());
            QVERIFY(in.atEnd());
        }
        {
            // Written in the current form, read as version 1: six bytes too many are skipped.
            QByteArray plain = written(sample());
            QDataStream in(plain);
            CanMessage read;
            in >> read;
            QVERIFY(!(read == sample()));
        }
        // Versions 0 and 3 are not known: the read takes no byte, leaves the message as it was and
        // keeps the status Ok.
        for (quint16 unknown : { 0, 3 }) {
            CanMessage::setCurrentVersion(CanMessage::StreamVersionType(unknown));
            QDataStream in(bytes);
            CanMessage read = sample();
            in >> read;
            QVERIFY(read == sample());
            QCOMPARE(in.device()->pos(), qint64(0));
            QCOMPARE(in.status(), QDataStream::Ok);
        }
    }

    void shortStream()
    {
        const QByteArray full = written(sample());
        // Each proper prefix of the written form, from empty to one byte short, must end in
        // ReadPastEnd and leave a length of at most 8.
        for (int size = 0; size < full.size(); ++size) {
            QDataStream in(full.left(size));
            CanMessage read;
            in >> read;
            QCOMPARE(in.status(), QDataStream::ReadPastEnd);
            QVERIFY(read.length <= 8);
        }
    }

    void equality()
    {
        CanMessage a = sample();
        CanMessage b = sample();
        b.flag4 = true;
        b.flag6 = true;
        // The flags 4 and 6 do not take part in equality; data behind the length and flag5 do.
        QVERIFY(a == b);
        b.data[10] = 1; // behind length
        QVERIFY(!(a == b));
        b = a;
        b.flag5 = true;
        QVERIFY(a != b);
    }

    void dataToByteArray_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("inOrder");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("in order") << 1 << 2 << true << QByteArray::fromHex("2233");
        QTest::newRow("reversed") << 1 << 2 << false << QByteArray::fromHex("3322");
        // A count of -1 runs up to the length, and inOrder false reverses the bytes taken.
        QTest::newRow("to length") << 0 << -1 << true << QByteArray::fromHex("112233");
        QTest::newRow("reversed to length") << 0 << -1 << false << QByteArray::fromHex("332211");
        QTest::newRow("start at length") << 3 << -1 << true << QByteArray();
        QTest::newRow("zero count") << 1 << 0 << true << QByteArray();
    }

    void dataToByteArray()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(bool, inOrder);
        QFETCH(QByteArray, expected);
        QCOMPARE(sample().dataToByteArray(start, count, inOrder), expected);
    }

    // Random input never reads or writes outside the frame, and what is accepted has a
    // valid length.
    void fuzz()
    {
        // A fixed seed makes every failing round repeat.
        QRandomGenerator random(4711);
        for (auto version : { CanMessage::Version1, CanMessage::Version2 }) {
            CanMessage::setCurrentVersion(version);
            for (int round = 0; round < 2000; ++round) {
                QByteArray bytes(int(random.bounded(120)), '\0');
                for (char &c : bytes)
                    c = char(random.bounded(256));
                QDataStream in(bytes);
                // Messages are read back to back until the stream fails or ends, so each read
                // starts wherever the one before stopped.
                while (in.status() == QDataStream::Ok && !in.atEnd()) {
                    CanMessage message;
                    in >> message;
                    if (in.status() == QDataStream::Ok)
                        QVERIFY(message.length <= 8 || message.length % 4 == 0);
                }
            }
        }
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestCanMessage)
#include "tst_canmessage.moc"
