/*
 * Opens the EnergyBus template database from the program's resources and checks its contents
 * against fixed expectations. For each device class it checks which object indices exist and which
 * of them carry the fwsupported flag. It also checks the first sub-indices of several array
 * objects, chosen defaults, names and access types of PDO entries, and the empty defaults of the
 * sub-objects of 0x6317. initTestCase opens the shared db member, and QtTest runs it before every
 * other slot. The other slots only call getters on db, so they do not depend on each other's
 * order.
 */
#include "database/objectdatabase.h"

#include <QTest>

// The EnergyBus template as the build writes it into the program's resources.
class TestP454Template : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the other slots; if it fails, the remaining slots are skipped,
    // since they all read the same db.
    void initTestCase();
    void objects_data();
    void objects();
    void vdnArrays_data();
    void vdnArrays();
    void transmitPdos();
    void securityKeysCarryNoKeys();

private:
    // Opened once in initTestCase and read by every test slot; it stays open for the whole run.
    ObjectDataBase db;
};

void TestP454Template::initTestCase()
{
    // Registers the "templates" resource before the ":/" path is read; without it the open can
    // fail when the resource is linked in from a static library.
    Q_INIT_RESOURCE(templates);
    QVERIFY(db.openDataBase(QStringLiteral(":/databases/data/p454_database.data"), false));
}

// One row per device class: every object of that class, and the subset of them whose fwsupported
// flag is set.
void TestP454Template::objects_data()
{
    QTest::addColumn<QString>("deviceClass");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QList<int>>("fwsupported");
    // An empty QString stands for objects without a device class; a null and an empty QString
    // compare equal, so objects whose class is "" also match this row.
    QTest::newRow("common") << QString()
                            << QList<int>{0x1000, 0x1001, 0x1003, 0x1005, 0x1006, 0x1007, 0x1014, 0x1015, 0x1016,
                                          0x1017, 0x1018, 0x1029, 0x1200, 0x1F51, 0x5FFF, 0x6000, 0x6001, 0x6002,
                                          0x6003, 0x6008, 0x600D, 0x600E, 0x6042, 0x6064, 0x6065, 0x6066, 0x6067}
                            << QList<int>{0x6000, 0x6001, 0x6002, 0x6003, 0x6008, 0x600D, 0x6042, 0x6064, 0x6065,
                                          0x6066, 0x6067};
    QTest::newRow("act") << "act"
                         << QList<int>{0x6005, 0x6020, 0x6022, 0x6023, 0x6024, 0x6025, 0x6026, 0x6027, 0x603E, 0x6040,
                                       0x6046, 0x604A, 0x604B}
                         << QList<int>{0x6020, 0x6022, 0x6023, 0x6024, 0x6025, 0x6026, 0x6027, 0x603E, 0x6040, 0x6046,
                                       0x604A, 0x604B};
    QTest::newRow("bat") << "bat"
                         << QList<int>{0x1811, 0x1890, 0x190F, 0x1A11, 0x1A90, 0x1B0F, 0x6100, 0x6102, 0x6105, 0x6120,
                                       0x6121, 0x6126, 0x6127, 0x6160, 0x6162, 0x6164, 0x6176}
                         << QList<int>{0x6100, 0x6102, 0x6105, 0x6120, 0x6121, 0x6126, 0x6127, 0x6160, 0x6162, 0x6164,
                                       0x6176};
    QTest::newRow("ebc") << "ebc" << QList<int>{0x1028, 0x1280, 0x1800, 0x187F, 0x1A00, 0x1A7F, 0x6080, 0x6081}
                         << QList<int>{0x6080, 0x6081};
    QTest::newRow("vc") << "vc"
                        << QList<int>{0x1801, 0x1880, 0x1A01, 0x1A80, 0x60A0, 0x60F0, 0x60F1, 0x60F2, 0x60F3, 0x60F4,
                                      0x60F5, 0x60F6, 0x60F7, 0x60F8, 0x60F9, 0x60FA, 0x60FC}
                        << QList<int>{0x60A0, 0x60F0, 0x60F1, 0x60F2, 0x60F3, 0x60F4, 0x60F5, 0x60F6, 0x60F7, 0x60F8,
                                      0x60F9, 0x60FA, 0x60FC};
    // An empty fwsupported list means no object of the class may carry the flag.
    QTest::newRow("lmd") << "lmd" << QList<int>{0x180D, 0x188C, 0x1A0D, 0x1A8C} << QList<int>{};
    QTest::newRow("sec") << "sec"
                         << QList<int>{0x1847, 0x1A47, 0x6310, 0x6311, 0x6312, 0x6315, 0x6316, 0x6317, 0x6320, 0x6321}
                         << QList<int>{0x6310, 0x6311, 0x6312, 0x6315, 0x6316, 0x6320, 0x6321};
    QTest::newRow("mcu") << "mcu" << QList<int>{0x1809, 0x1888, 0x1907, 0x1A09, 0x1A88, 0x1B07, 0x62E8, 0x62F9, 0x62FD}
                         << QList<int>{};
    QTest::newRow("hmi") << "hmi" << QList<int>{0x183F, 0x1A3F} << QList<int>{};
    QTest::newRow("manup") << "manup" << QList<int>{0x1855, 0x1A55} << QList<int>{};
    QTest::newRow("manua") << "manua" << QList<int>{0x1821, 0x1A21} << QList<int>{};
    QTest::newRow("rpdo") << "rpdo" << QList<int>{0x1400, 0x1600} << QList<int>{};
}

void TestP454Template::objects()
{
    QFETCH(QString, deviceClass);
    QFETCH(QList<int>, indices);
    QFETCH(QList<int>, fwsupported);
    QList<int> found;
    QList<int> flagged;
    for (quint16 index : db.getIndexList(0, 0, 0xFFFF)) {
        ObjectDataBase::INDEX_DATA_T object;
        // Every index getIndexList reports must also be readable through getIndex.
        QVERIFY(db.getIndex(0, index, object));
        if (object.device_class != deviceClass)
            continue;
        found.append(index);
        if (object.fwsupported)
            flagged.append(index);
    }
    // An exact match fails both on a missing object and on an extra one of the same class.
    QCOMPARE(found, indices);
    QCOMPARE(flagged, fwsupported);
}

// The $s and $z placeholders are compared literally, as the template stores them.
void TestP454Template::vdnArrays_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::newRow("0x6000") << 0x6000 << "VDN $s" << "ebData[$z].virtualDevice" << "0";
    QTest::newRow("0x6026") << 0x6026 << "VDN $s" << "ebData[$z].maxVoltage" << "56000";
    // This row expects an empty default value for sub-index 1.
    QTest::newRow("0x6066") << 0x6066 << "Voltage VDN $s" << "ebData[$z].maxAuxVoltage" << "";
    QTest::newRow("0x6105") << 0x6105 << "Battery pack $s highest temperature value" << "ebBatData[$z].temperature[0]"
                            << "0";
    QTest::newRow("0x60F0") << 0x60F0 << "Battery $s" << "ebVcBatteryData[$z].virtualDevice" << "0";
    QTest::newRow("0x6310") << 0x6310 << "VDN $s" << "ebData[$z].secProperties" << "0x30681";
}

// Sub-index 0 must default to "1" with data type UNSIGNED8, and sub-index 1 must carry the row's
// name, variable and default. Implementation 2 and wizardsource 454 are checked as fixed values
// for every row.
void TestP454Template::vdnArrays()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, variable);
    QFETCH(QString, value);
    ObjectDataBase::SUBINDEX_DATA_T highest;
    ObjectDataBase::SUBINDEX_DATA_T entry;
    QVERIFY(db.getSubIndex(0, quint16(index), 0, highest));
    QVERIFY(db.getSubIndex(0, quint16(index), 1, entry));
    QCOMPARE(highest.defaultvalue, QStringLiteral("1"));
    QCOMPARE(highest.datatype, quint16(CAN::DT_UNSIGNED8));
    QCOMPARE(entry.name, name);
    QCOMPARE(entry.varname, variable);
    QCOMPARE(entry.defaultvalue, value);
    QCOMPARE(entry.implementation, quint8(2));
    QCOMPARE(entry.wizardsource, quint16(454));
}

// Spot checks on single sub-objects of PDO parameter and mapping objects, compared as exact
// strings, including the hex case.
void TestP454Template::transmitPdos()
{
    QCOMPARE(db.getSubIndexDefaultValue(0, 0x1811, 1), QStringLiteral("0x40000192"));
    QCOMPARE(db.getSubIndexDefaultValue(0, 0x1811, 2), QStringLiteral("0xff"));
    // Sub-index 5 of 0x1821 is expected to have an empty default.
    QCOMPARE(db.getSubIndexDefaultValue(0, 0x1821, 5), QString());
    QCOMPARE(db.getSubIndexDefaultValue(0, 0x1B07, 0), QStringLiteral("4"));
    QCOMPARE(db.getSubIndexDefaultValue(0, 0x1B07, 1), QStringLiteral("0x62e80210"));
    // The name is compared exactly, including the double blank before the dash.
    QCOMPARE(db.getIndexName(0, 0x1A7F), QStringLiteral("Transmit PDO Mapping Parameter : EBC  - MSN 2"));
    ObjectDataBase::SUBINDEX_DATA_T entry;
    // The same entry variable is filled again by the next getSubIndex call; each access type is
    // read right after its own call.
    QVERIFY(db.getSubIndex(0, 0x1A47, 2, entry));
    QCOMPARE(entry.accesstype, QStringLiteral("const"));
    QVERIFY(db.getSubIndex(0, 0x1A00, 1, entry));
    QCOMPARE(entry.accesstype, QStringLiteral("ro"));
    QCOMPARE(db.getSubIndexDefaultValue(0, 0x1600, 1), QStringLiteral("0x0000"));
    QCOMPARE(db.getSubIndexName(0, 0x1600, 1, false), QStringLiteral("PDO Mapping Entry $s"));
}

void TestP454Template::securityKeysCarryNoKeys()
{
    // getSubIndexList must report exactly 8 sub-indices, and the loop then requires an empty
    // default for each of them.
    const QList<quint8> subs = db.getSubIndexList(0, 0x6317, 1);
    QCOMPARE(subs.size(), 8);
    for (quint8 sub : subs)
        QVERIFY(db.getSubIndexDefaultValue(0, 0x6317, sub).isEmpty());
    // Sub-index 8 is identified by its name.
    QCOMPARE(db.getSubIndexName(0, 0x6317, 8, false), QStringLiteral("Class 4 Device"));
}

// Creates the application object and runs the slots; the moc include is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_MAIN(TestP454Template)
#include "tst_p454template.moc"
