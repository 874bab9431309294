/*
 * Checks the range table for settings: the default read for a setting the project does not store,
 * the per-line defaults, the value the readers return for absent, blank and stored items, which
 * settings are switches, and when the settings check refuses a stored switch value. The data
 * functions list rows of table, key and expectation. Each test row that reads a database builds a
 * fresh ObjectDataBase with createNewDataBase, stores its value through store, and then compares
 * what ValueRanges returns. The switch rows also match the refusals of the whole check and of
 * storedRefusal against the row's expectation.
 */
#include "database/objectdatabase.h"
#include "database/perlinelist.h"
#include "database/valueranges.h"

#include <QTest>

#include <algorithm>

namespace {

// The two table names the rows use; they choose both the setter in store and the table ValueRanges
// looks the key up in.
const QString general = QStringLiteral("GeneralSettings");
const QString j1939 = QStringLiteral("J1939Settings");

// A stored value of a test row: absent stands for an item the project does not hold.
const QString absent = QStringLiteral("<absent>");

// Writes one setting of a row and answers whether it was stored: for "J1939Settings",
// "bamsupport", "0x1" it calls setJ1939Setting. Any table name other than j1939 goes to the
// general settings.
bool store(ObjectDataBase &db, const QString &table, const QString &key, const QString &value)
{
    // The marker is not written, so the item stays absent instead of being stored as the text
    // "<absent>". True lets the row go on.
    if (value == absent)
        return true;
    return table == j1939 ? db.setJ1939Setting(key, value) : db.setGeneralSetting(key, value);
}

} // namespace

// The range table's defaults and switches: one value per setting that the page shows and the
// check and every generator read while the project stores none, and one reading of a switch.
class tst_ValueRanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per key: the table it belongs to and the default text expected for it, where empty
    // means the table has no default.
    void defaults_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("receive buffers") << general << "receivebuffersize" << "5";
        QTest::newRow("transmit buffers") << general << "transmitbuffersize" << "5";
        QTest::newRow("UDS server version") << general << "udsserver_version" << "5";
        QTest::newRow("dynamic indications") << general << "enable_dynamic" << "1";
        QTest::newRow("BAM cycle time") << j1939 << "bamcycletime" << "50";
        QTest::newRow("SDG receive addresses") << j1939 << "sdm_rec_addr_cnt" << "1";
        QTest::newRow("DM receive size") << j1939 << "dm_receivesize" << "200";
        QTest::newRow("DM transmit size") << j1939 << "dm_transmitsize" << "200";
        QTest::newRow("DM tool receive size") << j1939 << "dmtool_receivesize" << "200";
        QTest::newRow("DM tool transmit size") << j1939 << "dmtool_transmitsize" << "200";
        // None: read as blank (no define, 0, off), as every path read them before.
        QTest::newRow("timer interval") << general << "co_timer_interval" << "";
        QTest::newRow("UDS request CAN-ID") << general << "uds_physical_request_id" << "";
        QTest::newRow("a switch") << general << "udsserver_supported" << "";
        // Defaults belong to a table and key together: receivebuffersize has "5" under
        // GeneralSettings but none under J1939Settings.
        QTest::newRow("another table's item") << j1939 << "receivebuffersize" << "";
        QTest::newRow("no such item") << general << "no_such_item" << "";
    }

    // Compares the default with the row's, then checks that a non-empty default is inside the
    // key's own range. An empty default or a key without a range skips that second check.
    void defaults()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString value = ValueRanges::defaultValue(table, key);
        QCOMPARE(value, expected);
        // A default is a value its own range takes: the check never refuses what it reads for
        // an absent item.
        if (const ValueRange *range = ValueRanges::setting(table, key); range && !value.isEmpty())
            QVERIFY2(range->accepts(value), qPrintable(range->refusal(value)));
    }

    // The per-line default is the range table's: an empty element, or a line without one.
    void perLineDefault()
    {
        // defaultFor takes only a key and no table. co_node_id has "0" while co_node_id_fct has no
        // default at all.
        QCOMPARE(PerLineList::defaultFor(QStringLiteral("receivebuffersize")), QStringLiteral("5"));
        QCOMPARE(PerLineList::defaultFor(QStringLiteral("transmitbuffersize")), QStringLiteral("5"));
        QCOMPARE(PerLineList::defaultFor(QStringLiteral("co_node_id")), QStringLiteral("0"));
        QCOMPARE(PerLineList::defaultFor(QStringLiteral("co_node_id_fct")), QString());
        // Empty is its "none": the page shows it empty, as the generator reads it.
        QCOMPARE(PerLineList::defaultFor(QStringLiteral("uds_rdbip_canid")), QString());
        // After one addNode the lists below read two elements, one for each line the database then
        // holds.
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        // "8, " stores 8 for the first line and a blank element for the second. The blank is read
        // back as the default, giving {"8", "5"}.
        QVERIFY(db.setGeneralSetting(QStringLiteral("transmitbuffersize"), QStringLiteral("8, ")));
        // receivebuffersize is never stored, so every element is the default.
        QCOMPARE(db.getGeneralSettingList(QStringLiteral("receivebuffersize")).elements(), (QStringList{"5", "5"}));
        QCOMPARE(db.getGeneralSettingList(QStringLiteral("transmitbuffersize")).elements(), (QStringList{"8", "5"}));
    }

    // Rows of table, key, the text to store (or the absent marker) and what the readers must
    // return.
    void settingValue_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent: the default") << j1939 << "dm_receivesize" << absent << "200";
        // Only blanks and a tab count as blank, so the default 200 is read.
        QTest::newRow("blank: the default") << j1939 << "dm_receivesize" << " \t" << "200";
        // A stored value comes back untrimmed: " 16" and not "16".
        QTest::newRow("stored: as stored") << j1939 << "dm_receivesize" << " 16" << " 16";
        // 0 is a stored value and not blank, so bamcycletime's default 50 does not replace it.
        QTest::newRow("stored 0 stays 0") << j1939 << "bamcycletime" << "0" << "0";
        // The reader does not judge the value: text outside the range comes back as stored, and
        // refusing it is the check's job.
        QTest::newRow("refused value stays for the check") << general << "udsserver_version" << "get-node"
                                                            << "get-node";
        // Absent with no default reads as empty.
        QTest::newRow("absent without a default") << general << "co_timer_interval" << absent << "";
    }

    void settingValue()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // A new database per row, so no value stored by an earlier row is seen.
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(store(db, table, key, stored));
        QCOMPARE(ValueRanges::settingValue(&db, table, key), expected);
        // The table-specific readers must give the same answer as settingValue for that table.
        QCOMPARE(table == j1939 ? ValueRanges::j1939Value(&db, key) : ValueRanges::generalValue(&db, key), expected);
    }

    // Switch × stored value: on only for the number 1 as the range reads it; every value but
    // 0, 1 and blank refused by name, by the check and by a modifier file alike.
    void switches_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("refused");
        // Six switches from both tables; each is crossed with the eight values below, which makes
        // 48 rows.
        const QList<QPair<QString, QString>> keys = {
            {general, "udsserver_supported"}, {general, "udsclient_supported"}, {general, "isotp_supported"},
            {general, "canfd_supported"},     {j1939, "bamsupport"},            {j1939, "cia510serversupport"},
        };
        const struct
        {
            const char *name;
            const char *stored;
            bool on;
            bool refused;
        } values[] = {
            {"0", "0", false, false},         {"1", "1", true, false},         {"blanks around 1", " 1 ", true, false},
            {"2", "2", false, true},          {"257", "257", false, true},     {"get-node", "get-node", false, true},
            {"empty", "", false, false},      {"absent", "<absent>", false, false},
        };
        // Row names join key and value name, for example "bamsupport blanks around 1".
        for (const auto &[table, key] : keys) {
            for (const auto &value : values)
                QTest::addRow("%s %s", qPrintable(key), value.name) << table << key << QString::fromLatin1(value.stored)
                                                                    << value.on << value.refused;
        }
        // On while absent: the page shows the box checked.
        QTest::newRow("enable_dynamic absent") << general << "enable_dynamic" << absent << true << false;
        // A stored 0 turns enable_dynamic off even though it is on while absent.
        QTest::newRow("enable_dynamic 0") << general << "enable_dynamic" << "0" << false << false;
        // 2 is neither 0, 1 nor blank, so the check refuses it.
        QTest::newRow("enable_dynamic 2") << general << "enable_dynamic" << "2" << false << true;
        // A switch read C-style takes a hexadecimal 1; one read as decimal refuses it.
        QTest::newRow("C-style switch 0x1") << j1939 << "bamsupport" << "0x1" << true << false;
        // The same "0x1" that bamsupport takes as on is refused here and reads as off.
        QTest::newRow("decimal switch 0x1") << general << "udsserver_supported" << "0x1" << false << true;
    }

    void switches()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(bool, on);
        QFETCH(bool, refused);
        // Every row's key must itself be listed as a switch before its value is read.
        QVERIFY(ValueRanges::isSwitch(table, key));
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(store(db, table, key, stored));
        QCOMPARE(ValueRanges::switchOn(&db, table, key), on);

        const QStringList refusals = ValueRanges::settingRefusals(&db);
        // A refusal names the key when its text before the first colon ends with a comma, a blank
        // and the key. The ", " prefix keeps a longer key that merely ends in the same letters
        // from matching.
        const bool named = std::any_of(refusals.cbegin(), refusals.cend(), [&key](const QString &refusal) {
            return refusal.section(QLatin1Char(':'), 0, 0).endsWith(QStringLiteral(", ") + key);
        });
        // On a mismatch the message shows every refusal the check produced.
        QVERIFY2(named == refused, qPrintable(refusals.join(QLatin1Char('\n'))));
        // The marker text is no value the project holds, so storedRefusal is only asked about rows
        // that stored something.
        if (stored != absent)
            QCOMPARE(ValueRanges::storedRefusal(&db, table, key, stored).isEmpty(), !refused);
    }

    // Every setting that the check or a generator reads as on or off is a switch of the table.
    void everySwitchIsRanged_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        // General settings; the row name is the bare key.
        for (const char *key :
             {"canfd_supported", "init_static_variables", "compact_array_description", "generate_generation_counter",
              "generate_string_defaults", "generate_cpp_output", "drv_filter", "drv_group_filter", "sorted_coblist",
              "only_one_hb_buffer", "lss_supported", "lss_inquiry_supported", "sdo_blocktransfer_supported",
              "sdo_blocktransfer_crc_supported", "sdo_client_queue_supported", "limit_check", "csdo_write_special",
              "emcy_routing", "sdo_routing", "bootup_manager", "config_manager", "sdo_split", "dynod",
              "bitwise_mapping", "idnego_supported", "1010autostore_by_application", "flyma_supported",
              "static_srdo_data", "ignore_srdo_data_validation", "sdo_client_queue_internal_access_supported",
              "enable_dynamic", "usdo_split_indication_supported", "new_init_structure", "isotp_supported",
              "udsserver_supported", "udsclient_supported", "uds_only_appl_session_check",
              "uds_only_appl_security_check", "uds_client_partial_download", "all_targets", "endian",
              "targetsettings_3_endianess", "targetsettings_1_fullcan", "targetsettings_2_groupfilter"})
            QTest::addRow("%s", key) << general << QString::fromLatin1(key);
        // J1939 rows carry "J1939 " in their names so the table shows in the test output.
        for (const char *key : {"addresscapable", "bamsupport", "cmdtsupport", "safetysupport", "nmea2000support",
                                "diagsupport", "diagtoolsupport", "diagsupport_dm12", "diagsupport_dmtool3",
                                "requestsupport", "propsupport", "dynsupport", "bitwisemapping", "recalladdrclaims",
                                "spnchanged", "j1939fd_11bitmultipg", "cia510serversupport", "cia510clientsupport"})
            QTest::addRow("J1939 %s", key) << j1939 << QString::fromLatin1(key);
    }

    void everySwitchIsRanged()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QVERIFY(ValueRanges::isSwitch(table, key));
    }

    // Ranges that are no switches: counts, per-line switches (read element by element), a
    // choice of three.
    void noSwitch()
    {
        // A count has a range but is no switch.
        QVERIFY(!ValueRanges::isSwitch(general, QStringLiteral("receivebuffersize")));
        QVERIFY(!ValueRanges::isSwitch(general, QStringLiteral("uds_server_active")));
        QVERIFY(!ValueRanges::isSwitch(general, QStringLiteral("sleep_mode_selection")));
        // A key missing from the table is no switch either.
        QVERIFY(!ValueRanges::isSwitch(general, QStringLiteral("no_such_item")));
    }
};

// Runs the tests with a non-GUI application object; no widgets are used.
QTEST_GUILESS_MAIN(tst_ValueRanges)
#include "tst_valueranges.moc"
