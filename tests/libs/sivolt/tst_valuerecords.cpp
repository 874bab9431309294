/*
 * Tests the QDataStream format and equality of CANopenObjectValue and J1939Value. Each record is
 * written behind a 16-bit version head of 1. Reading checks the head: an unknown version consumes
 * only those two bytes and leaves the record untouched. The tests also cover which fields take
 * part in equality, which J1939 fields are streamed, truncated input, and random bodies.
 */
#include "canopenobjectvalue.h"
#include "j1939value.h"
#include "sivolt.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

#include <limits>

namespace {

// Every field is set away from its default, including a negative aux byte and a huge negative
// real, so a dropped or mangled field shows on round trip.
CANopenObjectValue sampleObjectValue()
{
    CANopenObjectValue value;
    value.rawValue = QVariant(quint32(0xdeadbeef));
    value.scaledValue = QVariant(12.5);
    value.valueTag = -3;
    value.auxByte1 = -1;
    value.auxByte2 = 42;
    value.auxReal1 = 0.25;
    value.auxReal2 = -1e300;
    return value;
}

// Writes with QDataStream's default settings, which are big-endian.
template<typename R>
QByteArray written(const R &record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << record;
    return bytes;
}

} // namespace

class TestValueRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void objectValueRoundTrip()
    {
        const CANopenObjectValue value = sampleObjectValue();
        const QByteArray bytes = written(value);
        // The version head 1, written as two big-endian bytes.
        QCOMPARE(bytes.left(2), QByteArray::fromHex("0001"));
        QDataStream in(bytes);
        CANopenObjectValue read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        // The reader consumes exactly what the writer produced.
        QVERIFY(in.atEnd());
        QVERIFY(read == value);
        QCOMPARE(read.scaledValue, QVariant(12.5));
        QVERIFY(!read.skipScaling);
    }

    void objectValueEquality()
    {
        const CANopenObjectValue value = sampleObjectValue();
        CANopenObjectValue other = value;
        other.scaledValue = QVariant(QStringLiteral("anything"));
        other.skipScaling = true;
        // Equality ignores scaledValue and skipScaling, but compares the raw value, tag and aux
        // fields.
        QVERIFY(other == value);
        other = value;
        other.auxByte2 = 0;
        QVERIFY(!(other == value));
        other = value;
        other.valueTag = 0;
        QVERIFY(!(other == value));
        other = value;
        other.rawValue = QVariant(1);
        QVERIFY(!(other == value));

        CANopenObjectValue withNan = value;
        withNan.auxReal1 = std::numeric_limits<double>::quiet_NaN();
        // The aux reals are compared as doubles, so a NaN makes a record unequal even to itself.
        QVERIFY(!(withNan == withNan));
        QVERIFY(!(withNan == value));
    }

    // J1939Value streams its raw value, scaled value and tag, but not its aux bytes, which read
    // back as 0. Copy and move keep the aux bytes.
    void j1939FieldsStayOutOfTheStream()
    {
        J1939Value value;
        value.rawValue = QVariant(77);
        value.scaledValue = QVariant(7.7);
        value.valueTag = 9;
        value.auxByte1 = 5;
        value.auxByte2 = 6;
        const QByteArray bytes = written(value);
        QDataStream in(bytes);
        J1939Value read;
        in >> read;
        QVERIFY(in.atEnd());
        QCOMPARE(read.rawValue, QVariant(77));
        QCOMPARE(read.scaledValue, QVariant(7.7));
        QCOMPARE(read.valueTag, 9);
        QCOMPARE(read.auxByte1, quint8(0));
        QCOMPARE(read.auxByte2, quint8(0));

        J1939Value copy(value);
        QCOMPARE(copy.auxByte1, quint8(5));
        J1939Value moved(std::move(copy));
        QCOMPARE(moved.auxByte2, quint8(6));
    }

    void unknownVersionIsSkipped()
    {
        // The version is set to 2 and the same body follows.
        QByteArray bytes = QByteArray::fromHex("0002") + written(sampleObjectValue()).mid(2);
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QDataStream in(&buffer);
            CANopenObjectValue read;
            read.auxByte1 = 11;
            in >> read;
            // Only the two-byte head is read, the status stays Ok, and the record keeps its
            // earlier contents.
            QCOMPARE(buffer.pos(), qint64(2));
            QCOMPARE(in.status(), QDataStream::Ok);
            QCOMPARE(read.auxByte1, qint8(11));
            QVERIFY(!read.rawValue.isValid());
        }
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QDataStream in(&buffer);
            J1939Value read;
            read.valueTag = 4;
            in >> read;
            QCOMPARE(buffer.pos(), qint64(2));
            QCOMPARE(read.valueTag, 4);
        }
    }

    void shortStreams()
    {
        const QByteArray objectBytes = written(sampleObjectValue());
        // Every truncation of a CANopenObjectValue stream ends in ReadPastEnd.
        for (int size = 0; size < objectBytes.size(); ++size) {
            QDataStream in(objectBytes.left(size));
            CANopenObjectValue read;
            in >> read;
            QCOMPARE(in.status(), QDataStream::ReadPastEnd);
        }
        J1939Value value;
        // A string raw value lets truncation land inside the string. Any non-Ok status is accepted
        // there.
        value.rawValue = QVariant(QStringLiteral("text"));
        const QByteArray j1939Bytes = written(value);
        for (int size = 0; size < j1939Bytes.size(); ++size) {
            QDataStream in(j1939Bytes.left(size));
            J1939Value read;
            in >> read;
            QVERIFY(in.status() != QDataStream::Ok);
        }
    }

    void fuzz()
    {
        // A fixed seed makes the inputs repeatable. The test passes if no read crashes or hangs.
        QRandomGenerator random(2024);
        for (int round = 0; round < 3000; ++round) {
            // Mostly well-formed heads, so the variant readers get to see random bodies.
            QByteArray bytes = QByteArray::fromHex("0001");
            QByteArray tail(int(random.bounded(80)), '\0');
            for (char &c : tail)
                c = char(random.bounded(256));
            bytes += tail;
            QDataStream in(bytes);
            if (round % 2) {
                CANopenObjectValue read;
                in >> read;
            } else {
                J1939Value read;
                in >> read;
            }
        }
        Sivolt marker;
        Sivolt other;
        marker = other;
    }
};

QTEST_GUILESS_MAIN(TestValueRecords)
#include "tst_valuerecords.moc"
