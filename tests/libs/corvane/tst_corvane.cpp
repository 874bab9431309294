/*
 * Tests the library's static helpers and its type registration. Bit length and signedness map to
 * CANopen data types, data types map back to byte counts and signedness, and bitrate descriptions
 * compare and stream on bitrate and sample parameter only. Constructing a Corvane object registers
 * the CAN types with Qt's meta-type system, which lets QVariant stream a frame and lets the CAN
 * namespace enum be looked up. A fuzz test feeds random bytes to the registered record reader
 * through QVariant.
 */
#include "corvane.h"

#include <QRandomGenerator>
#include <QTest>
#include <QVariant>

using namespace CAN;

class TestCorvane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bitLengthToDataType_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("isSigned");
        QTest::addColumn<int>("expected");
        // Lengths above 64 bits give OCTET_STRING in both signs; signed 0, 24 and 64 give
        // UNDEFINED, as do unsigned 9, 15 and 63.
        QTest::newRow("65 unsigned") << 65 << false << int(OCTET_STRING);
        QTest::newRow("255 signed") << 255 << true << int(OCTET_STRING);
        QTest::newRow("64 unsigned") << 64 << false << int(UNSIGNED64);
        QTest::newRow("64 signed") << 64 << true << int(UNDEFINED);
        QTest::newRow("24 signed") << 24 << true << int(UNDEFINED);
        QTest::newRow("0 unsigned") << 0 << false << int(UNSIGNED0);
        QTest::newRow("0 signed") << 0 << true << int(UNDEFINED);
        QTest::newRow("1 unsigned") << 1 << false << int(BOOLEAN);
        QTest::newRow("2 unsigned") << 2 << false << int(UNSIGNED2);
        QTest::newRow("7 unsigned") << 7 << false << int(UNSIGNED7);
        QTest::newRow("8 signed") << 8 << true << int(INTEGER8);
        QTest::newRow("9 unsigned") << 9 << false << int(UNDEFINED);
        QTest::newRow("10 unsigned") << 10 << false << int(UNSIGNED10);
        QTest::newRow("14 unsigned") << 14 << false << int(UNSIGNED14);
        QTest::newRow("15 unsigned") << 15 << false << int(UNDEFINED);
        QTest::newRow("18 unsigned") << 18 << false << 118;
        QTest::newRow("19 unsigned") << 19 << false << 117;
        QTest::newRow("29 unsigned") << 29 << false << int(UNSIGNED29);
        QTest::newRow("32 signed") << 32 << true << int(INTEGER32);
        QTest::newRow("48 unsigned") << 48 << false << int(UNSIGNED48);
        QTest::newRow("63 unsigned") << 63 << false << int(UNDEFINED);
    }

    void bitLengthToDataType()
    {
        QFETCH(int, bits);
        QFETCH(bool, isSigned);
        QFETCH(int, expected);
        QCOMPARE(int(Corvane::bitLengthToDataType(quint8(bits), isSigned)), expected);
    }

    void countAllUnsignedPairs()
    {
        // 19 unsigned and 3 signed pairs up to 64 bits are known; every other pair is UNDEFINED.
        int known = 0;
        // Runs 65 lengths in both signs, 130 calls; each result other than UNDEFINED adds one to
        // the count.
        for (int bits = 0; bits <= 64; ++bits) {
            for (bool isSigned : { false, true })
                known += Corvane::bitLengthToDataType(quint8(bits), isSigned) != UNDEFINED;
        }
        QCOMPARE(known, 27);
    }

    void byteCountAndSign()
    {
        // Byte counts round the bit width up to whole bytes: 15 and 9 bits take 2, 29 take 4, 7
        // take 1, 40 take 5; OCTET_STRING and UNSIGNED0 give 0.
        QCOMPARE(Corvane::dataTypeToByteCount(UNSIGNED15), quint8(2));
        QCOMPARE(Corvane::dataTypeToByteCount(UNSIGNED29), quint8(4));
        QCOMPARE(Corvane::dataTypeToByteCount(UNSIGNED9), quint8(2));
        QCOMPARE(Corvane::dataTypeToByteCount(UNSIGNED7), quint8(1));
        QCOMPARE(Corvane::dataTypeToByteCount(INTEGER40), quint8(5));
        QCOMPARE(Corvane::dataTypeToByteCount(OCTET_STRING), quint8(0));
        QCOMPARE(Corvane::dataTypeToByteCount(UNSIGNED0), quint8(0));
        QCOMPARE(Corvane::dataTypeToByteCount(CANopenDataType(9)), quint8(0));
        // REAL32 counts as signed alongside the INTEGER types.
        QVERIFY(Corvane::isSignedDatatype(REAL32));
        QVERIFY(Corvane::isSignedDatatype(INTEGER40));
        QVERIFY(!Corvane::isSignedDatatype(UNDEFINED));
        QVERIFY(!Corvane::isSignedDatatype(UNSIGNED64));
    }

    void versionAndSize()
    {
        QCOMPARE(Corvane::getAPIVersion(), quint16(258));
        QCOMPARE(Corvane::getSizeOfCanStruct(), quint64(96));
    }

    void bitrateDesc()
    {
        const CANBitrateDesc anyParameter{ QStringLiteral("500k"), 500, 0.0 };
        const CANBitrateDesc sample875{ QStringLiteral("other"), 500, 87.5 };
        const CANBitrateDesc sample80{ QString(), 500, 80.0 };
        // Equality ignores the name and treats a parameter of 0.0 as matching any parameter, so
        // the first two are equal; with both parameters set, 80.0 and 87.5 differ.
        QVERIFY(anyParameter == sample875);
        QVERIFY(sample80 != sample875);
        // At equal bitrates the parameter decides the order; otherwise the bitrate does, so 250 at
        // 90.0 sorts before 500 at 80.0.
        QVERIFY(sample80 < sample875);
        QVERIFY((CANBitrateDesc{ QString(), 250, 90.0 } < sample80));

        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << CANBitrateDesc{ QStringLiteral("x"), 1000, 75.0 };
        // Only the quint16 bitrate and the double parameter are streamed, 2 + 8 bytes, with no
        // name.
        QCOMPARE(bytes.size(), 2 + 8);
        QDataStream in(bytes);
        CANBitrateDesc read{ QStringLiteral("kept"), 0, 0.0 };
        in >> read;
        QCOMPARE(read.bitrate, quint16(1000));
        QCOMPARE(read.parameter, 75.0);
        // The reader leaves the target object's name as it was.
        QCOMPARE(read.name, QStringLiteral("kept"));
    }

    void metaTypes()
    {
        Corvane library;
        Corvane again; // registering twice is harmless
        library = again;
        // Each type must be findable by its qualified name once a Corvane object exists.
        for (const char *name : { "CAN::CanRxMessage", "CAN::CanMessage", "CAN::CanState",
                                  "CAN::CANBitrateDesc", "CAN::RetType" })
            QVERIFY2(QMetaType::fromName(name).isValid(), name);

        // A frame travels through QVariant's stream form.
        const quint8 bytes[] = { 1, 2 };
        const QVariant frame = QVariant::fromValue(CanMessage(5, 2, bytes));
        QByteArray buffer;
        QDataStream out(&buffer, QIODevice::WriteOnly);
        // The variant is written with the frame's type and read back into an equal frame.
        out << frame;
        QDataStream in(buffer);
        QVariant read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(read.value<CanMessage>() == CanMessage(5, 2, bytes));

        QCOMPARE(QMetaEnum::fromType<OccurrenceType>().valueToKey(int(OccurrenceType::Offline)),
                 "Offline");
        // OccurrenceType belongs to the CAN namespace's meta-object, so its keys can be looked up
        // by value.
        QCOMPARE(QMetaEnum::fromType<OccurrenceType>().enclosingMetaObject(), &CAN::staticMetaObject);
    }

    void fuzzVariants()
    {
        // A QVariant naming one of our types runs our readers on untrusted bytes.
        Corvane library;
        QRandomGenerator random(99);
        const QByteArray typeName("CAN::CanRxMessage");
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // This is the head of a QVariant's stream form: the User type id, a zero null flag and
            // the type name, after which QVariant hands the random tail to the registered reader
            // for that name.
            out << quint32(QMetaType::User) << qint8(0);
            out << typeName;
            QByteArray tail(int(random.bounded(60)), '\0');
            for (char &c : tail)
                c = char(random.bounded(256));
            bytes += tail;
            QDataStream in(bytes);
            QVariant read;
            in >> read;
            // A read that reports success must have produced a valid variant; failed reads are
            // allowed.
            if (in.status() == QDataStream::Ok)
                QVERIFY(read.isValid());
        }
    }
};

QTEST_GUILESS_MAIN(TestCorvane)
#include "tst_corvane.moc"
