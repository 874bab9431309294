/*
 * Checks that ProjectConverter rewrites old-style project data held in an ObjectDataBase. Each
 * slot builds a fresh database with createNewDataBase, seeds old settings, nodes, subindices or
 * J1939 entries, attaches it with setDataBase, runs one do…Correction method and reads the results
 * back. Several slots run a correction a second time to show that a corrected project is left as
 * it is. The names set in initTestCase also locate the QSettings store that the stack-path
 * correction reads.
 */
#include "database/objectdatabase.h"
#include "database/projectconverter.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

class tst_Corrections : public QObject
{
    Q_OBJECT

private:
    // Stores GeneralSettings items given as item, value pairs.
    static void setItems(ObjectDataBase &db, const QStringList &items)
    {
        // Stepping by two while i + 1 is in range ignores a trailing item that has no value.
        for (int i = 0; i + 1 < items.size(); i += 2)
            QVERIFY(db.setGeneralSetting(items.at(i), items.at(i + 1)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("CAN Zymoplan"));
        QCoreApplication::setOrganizationName(QStringLiteral("zvtest"));
        // The stackPathFromApplicationSettings slot opens QSettings under this organization name
        // and this same application string, so these values must match what that slot writes.
        qApp->setProperty("AppNameWithVersion", QStringLiteral("CANZymoplan_4.2.0"));
    }

    // Only a filter that reads as the number 1, in decimal or with a 0x prefix, is expected to
    // convert; 0, 2 and an absent setting are left untouched.
    void groupFilterBecomesDefine_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("converted");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("hex 1") << "0x1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("absent") << "" << false;
        QTest::newRow("2") << "2" << false;
    }

    void groupFilterBecomesDefine()
    {
        QFETCH(QString, filter);
        QFETCH(bool, converted);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        setItems(db, {QStringLiteral("drv_group_filter"), filter, QStringLiteral("hw_defines"),
                      QStringLiteral("#define MY_BOARD 1")});
        ProjectConverter converter;
        QVERIFY(converter.setDataBase(&db));
        QVERIFY(converter.doGenericCorrection());
        // On conversion, the define text is appended after a blank line and a marker comment, and
        // drv_group_filter is reset to "0", so a later run finds nothing to convert.
        const QString expected = converted
            ? QStringLiteral("#define MY_BOARD 1\n\n /* old group filter setting */\n#define CO_DRV_GROUP_FILTER 1u\n")
            : QStringLiteral("#define MY_BOARD 1");
        QCOMPARE(db.getGeneralSetting(QStringLiteral("hw_defines")), expected);
        QCOMPARE(db.getGeneralSetting(QStringLiteral("drv_group_filter")), converted ? QStringLiteral("0") : filter);
        // A second run changes nothing.
        QVERIFY(converter.doGenericCorrection());
        QCOMPARE(db.getGeneralSetting(QStringLiteral("hw_defines")), expected);
    }

    // Each row lists item, value pairs before and after the correction; an empty expected value
    // means the item is absent or empty.
    void stackSettings_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // A comma-separated co_ml_ms list moves to nmtmaster and co_ml_ms is cleared; a single
        // value without a comma stays where it is.
        QTest::newRow("old NMT-master list")
            << QStringList{"co_ml_ms", "1,0", "nmtmaster", "0"} << QStringList{"co_ml_ms", "", "nmtmaster", "1,0"};
        QTest::newRow("no list")
            << QStringList{"co_ml_ms", "1", "nmtmaster", "0"} << QStringList{"co_ml_ms", "1", "nmtmaster", "0"};
        // A nonzero USDO server count switches usdo_server_enabled on.
        QTest::newRow("USDO server count without switch")
            << QStringList{"usdo_server_enabled", "0", "usdo_server_cnt", "2"}
            << QStringList{"usdo_server_enabled", "1", "usdo_server_cnt", "2"};
        QTest::newRow("USDO server switched on")
            << QStringList{"usdo_server_enabled", "1", "usdo_server_cnt", "2"}
            << QStringList{"usdo_server_enabled", "1", "usdo_server_cnt", "2"};
        // Only the low byte of the client count counts: 256 has a low byte of 0, so the switch
        // stays off.
        QTest::newRow("USDO client count only in high byte")
            << QStringList{"usdo_client_enabled", "0", "usdo_client_cnt", "256"}
            << QStringList{"usdo_client_enabled", "0", "usdo_client_cnt", "256"};
        QTest::newRow("USDO client, switch absent")
            << QStringList{"usdo_client_cnt", "1"} << QStringList{"usdo_client_enabled", "1", "usdo_client_cnt", "1"};
        // "0x1" does not parse as a decimal count, so no switch is written and the item reads back
        // empty.
        QTest::newRow("USDO client hex count is no number")
            << QStringList{"usdo_client_cnt", "0x1"} << QStringList{"usdo_client_enabled", "", "usdo_client_cnt", "0x1"};
    }

    void stackSettings()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), QStringLiteral("/stack"))); // not from the settings
        setItems(db, before);
        ProjectConverter converter;
        converter.setDataBase(&db);
        QVERIFY(converter.doStackSettingsCorrection());
        for (int i = 0; i + 1 < after.size(); i += 2)
            QCOMPARE(db.getGeneralSetting(after.at(i)), after.at(i + 1));
    }

    // With no costackpath in the project, the correction copies it from the application's
    // QSettings; a value already in the project is kept.
    void stackPathFromApplicationSettings()
    {
        QSettings settings(QCoreApplication::organizationName(), QStringLiteral("CANZymoplan_4.2.0"));
        settings.setValue(QStringLiteral("General/costackpath"), QStringLiteral("/opt/stack"));
        settings.sync();

        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        ProjectConverter converter;
        converter.setDataBase(&db);
        QVERIFY(converter.doStackSettingsCorrection());
        QCOMPARE(db.getMiscSetting(QStringLiteral("costackpath")), QStringLiteral("/opt/stack"));

        QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), QStringLiteral("/mine")));
        QVERIFY(converter.doStackSettingsCorrection());
        QCOMPARE(db.getMiscSetting(QStringLiteral("costackpath")), QStringLiteral("/mine"));
        settings.remove(QStringLiteral("General/costackpath"));
    }

    // Node 0 is expected to exist after createNewDataBase; only node 1 is added here.
    void usdoObjectImplementation()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.implementation = 1;
        sub.varname = QStringLiteral("keep");
        // On node 0, implementation 1 of 0x1032 sub 0 is expected to become 0 with its other
        // fields kept, while implementation 2 on node 1 is left alone.
        QVERIFY(db.addSubIndex(0, 0x1032, 0, sub));
        sub.implementation = 2;
        QVERIFY(db.addSubIndex(1, 0x1032, 0, sub));
        ProjectConverter converter;
        converter.setDataBase(&db);
        QVERIFY(converter.doStackSettingsCorrection());
        ObjectDataBase::SUBINDEX_DATA_T read;
        QVERIFY(db.getSubIndex(0, 0x1032, 0, read));
        QCOMPARE(read.implementation, quint8(0));
        QCOMPARE(read.varname, QStringLiteral("keep"));
        QVERIFY(db.getSubIndex(1, 0x1032, 0, read));
        QCOMPARE(read.implementation, quint8(2));
    }

    // Each device_N value starts with an old number; the correction renumbers it to N and moves
    // sec_<old>_kind to sec_N_kind.
    void energyBusDevices()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        // device_cnt is 4, so device_5 and sec_5_kind lie beyond the count.
        const QList<QPair<QString, QString>> items = {
            {"device_cnt", "4"},          {"device_1", "2 Security 7"}, {"device_2", "1 Battery"},
            {"device_3", "3 Charger"},    {"device_4", "4 security"},   {"device_5", "5 Motor"},
            {"sec_2_kind", "5"},          {"sec_1_kind", "9"},          {"sec_3_kind", "2"},
            {"sec_4_kind", "6"},          {"sec_5_kind", "1"}};
        for (const auto &item : items)
            QVERIFY(db.setEnergyBusSetting(item.first, item.second));

        ProjectConverter converter;
        converter.setDataBase(&db);
        QVERIFY(converter.doEnergyBusCorrection());
        // device_1 held old number 2, so it becomes "1 Security 7" and takes sec_2_kind's value 5
        // in place of its own 9.
        QCOMPARE(db.getEnergyBusSetting(QStringLiteral("device_1")), QStringLiteral("1 Security 7"));
        QCOMPARE(db.getEnergyBusSetting(QStringLiteral("sec_1_kind")), QStringLiteral("5"));
        QCOMPARE(db.getEnergyBusSetting(QStringLiteral("device_2")), QStringLiteral("2 Battery"));
        // device_2 is renumbered to 2, but as a Battery it keeps no sec_2_kind; the same goes for
        // the Charger and sec_3_kind.
        QVERIFY(!db.hasEnergyBusSetting(QStringLiteral("sec_2_kind")));
        QCOMPARE(db.getEnergyBusSetting(QStringLiteral("device_3")), QStringLiteral("3 Charger"));
        QVERIFY(!db.hasEnergyBusSetting(QStringLiteral("sec_3_kind")));
        // device_4 already carries its own number 4, so sec_4_kind keeps its value 6.
        QCOMPARE(db.getEnergyBusSetting(QStringLiteral("sec_4_kind")), QStringLiteral("6"));
        // Entries beyond device_cnt are deleted together with their kind setting.
        QVERIFY(!db.hasEnergyBusSetting(QStringLiteral("device_5")));
        QVERIFY(!db.hasEnergyBusSetting(QStringLiteral("sec_5_kind")));

        // Corrected devices stay as they are.
        QVERIFY(converter.doEnergyBusCorrection());
        QCOMPARE(db.getEnergyBusSetting(QStringLiteral("device_1")), QStringLiteral("1 Security 7"));
        QCOMPARE(db.getEnergyBusSetting(QStringLiteral("sec_1_kind")), QStringLiteral("5"));
    }

    // A transmit PGN 0xFF10 with edp_dp_key 1 and issafe set is expected to reappear as 0x1FF10
    // with safetytype 1, keeping both of its SPNs.
    void j1939Corrections()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        ObjectDataBase::PGN pgn;
        pgn.direction = ObjectDataBase::DirectionTransmit;
        pgn.edp_dp_key = 1;
        pgn.issafe = true;
        QVERIFY(db.addPGN(0, 0xFF10, pgn));
        ObjectDataBase::SPN spn;
        spn.datatype = 5;
        QVERIFY(db.addSPN(0, 0xFF10, ObjectDataBase::DirectionTransmit, 100, spn));
        QVERIFY(db.addSPN(0, 0xFF10, ObjectDataBase::DirectionTransmit, 101, spn));

        ProjectConverter converter;
        converter.setDataBase(&db);
        QVERIFY(converter.doJ1939Correction());
        QVERIFY(!db.hasPGN(0, 0xFF10, ObjectDataBase::DirectionTransmit));
        ObjectDataBase::PGN moved;
        QVERIFY(db.getPGN(0, 0x1FF10, ObjectDataBase::DirectionTransmit, moved));
        QCOMPARE(moved.safetytype, quint8(1));
        // The mapping count is expected to match the two SPNs that were moved.
        QCOMPARE(db.getPGNMappingCount(0, 0x1FF10, ObjectDataBase::DirectionTransmit), quint8(2));
        QCOMPARE(db.getSPNList(0, 0x1FF10, ObjectDataBase::DirectionTransmit).size(), 2);
    }

    void addressClaimIsRemoved()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        for (const quint8 line : {quint8(0), quint8(1)}) {
            for (const quint8 direction : {ObjectDataBase::DirectionTransmit, ObjectDataBase::DirectionReceive}) {
                ObjectDataBase::PGN pgn;
                pgn.direction = direction;
                QVERIFY(db.addPGN(line, 0xEE00, pgn));
                QVERIFY(db.addSPN(line, 0xEE00, direction, 5, ObjectDataBase::SPN()));
            }
        }
        ProjectConverter converter;
        converter.setDataBase(&db);
        QVERIFY(converter.doAddressClaimCorrection());
        for (const quint8 line : {quint8(0), quint8(1)}) {
            QVERIFY(!db.hasPGN(line, 0xEE00, ObjectDataBase::DirectionTransmit));
            QVERIFY(!db.hasSPN(line, 0xEE00, 5, ObjectDataBase::DirectionTransmit));
            QVERIFY(db.hasPGN(line, 0xEE00, ObjectDataBase::DirectionReceive));
            QVERIFY(db.hasSPN(line, 0xEE00, 5, ObjectDataBase::DirectionReceive));
        }
    }

    // Without a database, every correction returns true and does nothing.
    void withoutDatabaseEverythingAnswersTrue()
    {
        ProjectConverter converter;
        QVERIFY(converter.doGenericCorrection());
        QVERIFY(converter.doStackSettingsCorrection());
        QVERIFY(converter.doEnergyBusCorrection());
        QVERIFY(converter.doJ1939Correction());
        QVERIFY(converter.doAddressClaimCorrection());
        // The guarded pointer forgets a deleted database.
        auto *db = new ObjectDataBase;
        QVERIFY(db->createNewDataBase());
        converter.setDataBase(db);
        delete db;
        QVERIFY(converter.doStackSettingsCorrection());
    }
};

QTEST_GUILESS_MAIN(tst_Corrections)
#include "tst_corrections.moc"
