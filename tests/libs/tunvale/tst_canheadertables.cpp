/*
 * Checks the three lookup tables of canheadertables.h: CAN error names keyed 1 to 8, CANopen
 * message type names keyed 0 to 19, and the CAN FD payload lengths above 8 bytes. Each slot checks
 * the size and end keys, samples a few values, then compares the full ordered value list, so a
 * renamed, reordered or added entry fails.
 */
#include "canheadertables.h"

#include <QTest>

class TestCanHeaderTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorNames()
    {
        // With size 8 and end keys 1 and 8, the keys can only be 1 through 8 with no gaps, so 0
        // and 9 are absent.
        QCOMPARE(CANErrorNames.size(), 8);
        QVERIFY(!CANErrorNames.contains(0));
        QVERIFY(!CANErrorNames.contains(9));
        QCOMPARE(CANErrorNames.firstKey(), quint8(1));
        QCOMPARE(CANErrorNames.lastKey(), quint8(8));
        QCOMPARE(CANErrorNames.value(1), QStringLiteral("Stuff error"));
        QCOMPARE(CANErrorNames.value(3), QStringLiteral("Acknowledgment error"));
        QCOMPARE(CANErrorNames.value(5), QStringLiteral("Fast data bit error"));
        QCOMPARE(CANErrorNames.value(8), QStringLiteral("unspecified error"));
        const QStringList expected{ "Stuff error", "Form error", "Acknowledgment error", "Bit error",
                                    "Fast data bit error", "CRC error", "Data length error",
                                    "unspecified error" };
        // values() follows ascending key order, so this list fixes the name at each key from 1 to
        // 8.
        QCOMPARE(CANErrorNames.values(), expected);
    }

    void messageTypeNames()
    {
        const QStringList expected{ "UNKNOWN", "SDO_REQ", "SDO_RES", "SDO_SEGSTARTSTOP", "SDO_ABORT",
                                    "SYNC", "SRDO", "PDO", "NMT", "EMCY", "NMT_EC", "NMT_EC_BOOTUP",
                                    "TIME", "LSS_REQ", "LSS_RES", "SDO_DYN_REQ", "FLYMA", "INFO",
                                    "Sleep", "GFC" };
        QCOMPARE(CANopenMessageTypeNames.size(), 20);
        // First key 0, last key 19 and size 20 together leave no gap in the keys.
        QCOMPARE(CANopenMessageTypeNames.keys().first(), quint8(0));
        QCOMPARE(CANopenMessageTypeNames.lastKey(), quint8(19));
        QCOMPARE(CANopenMessageTypeNames.values(), expected);
        QCOMPARE(CANopenMessageTypeNames.value(9), QStringLiteral("EMCY"));
    }

    void fdLengths()
    {
        QCOMPARE(CANFDLengths, (QList<quint8>{ 12, 16, 20, 24, 32, 48, 64 }));
        // Lengths up to 8 fit a classic frame, so the list starts at 12; 10 is not a valid length
        // either.
        QVERIFY(!CANFDLengths.contains(8));
        QVERIFY(!CANFDLengths.contains(10));
        QVERIFY(CANFDLengths.contains(12));
        QVERIFY(CANFDLengths.contains(64));
    }
};

QTEST_GUILESS_MAIN(TestCanHeaderTables)
#include "tst_canheadertables.moc"
