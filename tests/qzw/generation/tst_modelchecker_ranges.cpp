// Stored settings outside their range fail the check, naming page, item, line and range;
// the values the program writes itself pass.

#include "modelcheckerfixture.h"

#include "database/valueranges.h"

using namespace fixture;

namespace {

using Settings = QMap<QString, QString>;

[[nodiscard]] bool addLines(ObjectDataBase &db, const QList<int> &types)
{
    for (int line = 0; line < types.size(); ++line) {
        // Later lines get a default-constructed NODE_DATA_T; only their line type is set
        // afterwards.
        if (line != 0 && !db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T()))
            return false;
        if (!db.setGeneralSetting(QStringLiteral("line%1type").arg(line), QString::number(types.at(line))))
            return false;
    }
    return true;
}

// A project with lines of the given types and the given settings stored as they are.
[[nodiscard]] bool fill(ObjectDataBase &db, const QList<int> &types, const Settings &general, const Settings &j1939)
{
    // Line types go in first. The settings follow verbatim and unchecked, blanks and comma lists
    // such as "5,255" included, so refused values reach the check as stored text.
    if (!addLines(db, types))
        return false;
    // QMap iterates in key order, so the general settings are written alphabetically, one call
    // each.
    for (auto it = general.cbegin(); it != general.cend(); ++it) {
        if (!db.setGeneralSetting(it.key(), it.value()))
            return false;
    }
    // J1939 values go to their own table. rxindication_cnt appears in both tables, and its two
    // rows expect different page names, so each is judged under the table it was stored in.
    for (auto it = j1939.cbegin(); it != j1939.cend(); ++it) {
        if (!db.setJ1939Setting(it.key(), it.value()))
            return false;
    }
    return true;
}

} // namespace

// QtTest runs each test function once per row of its _data function; exampleProjectInRange has no
// table and runs once.
class TestModelCheckerRanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all rows of every test function here.
    void initTestCase() { initApplication(); }

    void outOfRange_data();
    void outOfRange();
    void inRange_data();
    void inRange();
    void exampleProjectInRange();
    void energyBusDeviceCount_data();
    void energyBusDeviceCount();
    void udsServices_data();
    void udsServices();
    void cText_data();
    void cText();
    void typedShortList_data();
    void typedShortList();
    void switchOn_data();
    void switchOn();
};

// Each row stores one bad value and gives a part of the single expected message: the whole message
// in some rows, only the key and line in others. Values appear as &quot;…&quot; because the
// messages are HTML-escaped.
void TestModelCheckerRanges::outOfRange_data()
{
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<Settings>("j1939");
    QTest::addColumn<QString>("expected");

    // Single-line projects, type 1 for a CANopen line and 2 for a J1939 line, as the row names
    // read them. Later rows also use 5 for a CANopen and J1939 line and 0 for an untyped one.
    const QList<int> canopen{1};
    const QList<int> j1939{2};
    // The message names the page, key, line, label, refused value and whole range; 999 lies far
    // beyond that range.
    QTest::newRow("node-ID 999")
        << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("999")}} << Settings()
        << QStringLiteral("CANopen Stack Settings, co_node_id of line 0: CANopen Default Node-ID: &quot;999&quot; is "
                          "refused; the value must be a number from 1 to 127 or 255.");
    // 255 leaves the node-ID to LSS: without it the stack would start with none.
    QTest::newRow("node-ID 255 without LSS")
        << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("255")}} << Settings()
        << QStringLiteral("CANopen Stack Settings, co_node_id of line 0: CANopen Default Node-ID 255 leaves the "
                          "node-ID to LSS, but LSS supported is off");
    QTest::newRow("node-ID 255 of the second line, LSS off")
        << QList<int>{1, 1}
        << Settings{{QStringLiteral("co_node_id"), QStringLiteral("5,255")}, {QStringLiteral("lss_supported"), QStringLiteral("0")}}
        << Settings() << QStringLiteral("co_node_id of line 1: CANopen Default Node-ID 255");
    // 200 lies in the gap between 127 and 255.
    QTest::newRow("node-ID 200") << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("200")}}
                                 << Settings() << QStringLiteral("co_node_id of line 0");
    // 128 is the first value above 127, so the range is not simply 1 to 255.
    QTest::newRow("node-ID 128") << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("128")}}
                                 << Settings() << QStringLiteral("co_node_id of line 0");
    QTest::newRow("node-ID of the second CANopen line")
        << QList<int>{1, 1} << Settings{{QStringLiteral("co_node_id"), QStringLiteral("10,128")}} << Settings()
        << QStringLiteral("co_node_id of line 1: CANopen Default Node-ID: &quot;128&quot;");
    // A digit followed by a letter is no number.
    QTest::newRow("node-ID that is no number") << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("1x")}}
                                               << Settings() << QStringLiteral("&quot;1x&quot; is refused");
    // Buffer sizes start at 1, so 0 is just below the range.
    QTest::newRow("receive buffer 0") << canopen << Settings{{QStringLiteral("receivebuffersize"), QStringLiteral("0")}}
                                      << Settings()
                                      << QStringLiteral("Common Settings, receivebuffersize of line 0: CAN receive "
                                                        "buffer size: &quot;0&quot; is refused; the value must be a "
                                                        "number from 1 to 65535.");
    // 70000 is above 65535, the largest 16-bit value.
    QTest::newRow("transmit buffer 70000")
        << canopen << Settings{{QStringLiteral("transmitbuffersize"), QStringLiteral("70000")}} << Settings()
        << QStringLiteral("transmitbuffersize of line 0");
    // The limit is 255, which inRange passes. 300 − 256 = 44 is what a byte would keep.
    QTest::newRow("UDS client count 300, which would wrap to 44")
        << canopen << Settings{{QStringLiteral("uds_client_cnt"), QStringLiteral("300")}} << Settings()
        << QStringLiteral("No of UDS Clients: &quot;300&quot;");
    // 0x20000000 is 2^29, one above the largest 29-bit CAN-ID 0x1FFFFFFF.
    QTest::newRow("UDS request CAN-ID beyond 29 bits")
        << canopen << Settings{{QStringLiteral("uds_physical_request_id"), QStringLiteral("0x20000000")}} << Settings()
        << QStringLiteral("the value must be a number from 0 to 0x1FFFFFFF (0 to 536870911).");
    // 128 is one above 127. inRange passes the same limit written as 0x7f, so hexadecimal is read
    // for this key.
    QTest::newRow("block size 128") << canopen
                                    << Settings{{QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("128")}}
                                    << Settings() << QStringLiteral("from 1 to 127.");
    // The CPU timer interval may not be 0.
    QTest::newRow("timer interval 0") << canopen << Settings{{QStringLiteral("co_timer_interval"), QStringLiteral("0")}}
                                      << Settings() << QStringLiteral("Interval of CPU timer in µs");
    // J1939 addresses run to 0xFD (253), and 300 does not even fit a byte.
    QTest::newRow("J1939 address 300")
        << j1939 << Settings() << Settings{{QStringLiteral("startaddress"), QStringLiteral("300")}}
        << QStringLiteral("J1939 Configuration, startaddress of line 0: Address (start address): &quot;300&quot; is "
                          "refused; the value must be a number from 0 to 0xFD (0 to 253).");
    // 254 is one above the range, so the null address is refused as well.
    QTest::newRow("J1939 address 254, the null address")
        << j1939 << Settings() << Settings{{QStringLiteral("startaddress"), QStringLiteral("254")}}
        << QStringLiteral("startaddress of line 0");
    // 0x800 = 2048 needs a twelfth bit, while inRange's NAME row passes 2047.
    QTest::newRow("manufacturer code beyond 11 bits")
        << j1939 << Settings() << Settings{{QStringLiteral("manufacturercode"), QStringLiteral("0x800")}}
        << QStringLiteral("from 0 to 0x7FF (0 to 2047)");
    // Industry group runs from 0 to 7, three bits, so 8 is one above.
    QTest::newRow("industry group 8") << j1939 << Settings() << Settings{{QStringLiteral("industrygroup"), QStringLiteral("8")}}
                                      << QStringLiteral("Industry Group: &quot;8&quot;");
    // Node-ID 0 on a line that runs CANopen and has no node-ID function gives CO_NODE_IDS 0.
    QTest::newRow("node-ID 0 of a CANopen line")
        << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("0")}} << Settings()
        << QStringLiteral("co_node_id of line 0: CANopen Default Node-ID: &quot;0&quot; is refused");
    // Line type 5 also runs CANopen, so without a node-ID function 0 is refused there as on type
    // 1.
    QTest::newRow("node-ID 0 of a CANopen and J1939 line")
        << QList<int>{5} << Settings{{QStringLiteral("co_node_id"), QStringLiteral("0")}} << Settings()
        << QStringLiteral("co_node_id of line 0");
    // Settings that reached gen_define.h as another number, or as text the compiler refuses.
    const auto one = [](const char *key, const char *value) {
        // Builds a one-entry Settings from two C strings, for rows where only a key and a value
        // matter.
        return Settings{{QLatin1String(key), QLatin1String(value)}};
    };
    QTest::newRow("sleep time abc") << canopen << one("sleep_wait_time", "abc") << Settings()
                                    << QStringLiteral("Sleep Mode Waiting Time (ms): &quot;abc&quot; is refused");
    // −5 is below the lower bound 0 of a range that ends at 65535.
    QTest::newRow("block transfer minimum -5") << canopen << one("sdo_blocktransfer_min_data", "-5") << Settings()
                                               << QStringLiteral("from 0 to 65535.");
    // Twenty nines is about 10^20, above 2^64 − 1 ≈ 1.8 × 10^19, so the text cannot be read as a
    // 64-bit number.
    QTest::newRow("client queue beyond 64 bits") << canopen << one("sdo_client_queue_size", "99999999999999999999")
                                                 << Settings() << QStringLiteral("sdo_client_queue_size");
    // For co_srdo_interval, the range message offers a macro name as an alternative, and −1 is
    // neither a number in range nor a name.
    QTest::newRow("SRDO interval -1") << canopen << one("co_srdo_interval", "-1") << Settings()
                                      << QStringLiteral("or a macro name.");
    // srdo_loop_counter takes no macro name, so abc is refused.
    QTest::newRow("SRDO loop counter abc") << canopen << one("srdo_loop_counter", "abc") << Settings()
                                           << QStringLiteral("srdo_loop_counter");
    // 0x10000 = 65536, one above the 0xFFFF that inRange passes.
    QTest::newRow("domain counter beyond 16 bits") << canopen << one("event_ssdo_domain_counter", "0x10000")
                                                   << Settings() << QStringLiteral("event_ssdo_domain_counter");
    // 256 is one above a byte.
    QTest::newRow("special virtual objects 256") << canopen << one("special_virtual_objects", "256") << Settings()
                                                 << QStringLiteral("special_virtual_objects");
    QTest::newRow("additional COBs abc") << canopen << one("additional_cob_count", "abc") << Settings()
                                         << QStringLiteral("additional_cob_count of line 0");
    QTest::newRow("user transmit messages -1") << canopen << one("user_tx_cob", "-1") << Settings()
                                               << QStringLiteral("user_tx_cob");
    QTest::newRow("dynamic PDO events abc") << canopen << one("event_pdo", "abc") << Settings()
                                            << QStringLiteral("PDO Event: &quot;abc&quot;");
    QTest::newRow("USDO indications -1") << canopen << one("usdo_server_ind_read_cnt", "-1") << Settings()
                                         << QStringLiteral("usdo_server_ind_read_cnt");
    QTest::newRow("raw CAN indications abc") << canopen << one("rxindication_cnt", "abc") << Settings()
                                             << QStringLiteral("CAN Configuration, rxindication_cnt");
    QTest::newRow("ISO-TP connection count 256") << canopen << one("isotp_connection_cnt", "256") << Settings()
                                                 << QStringLiteral("isotp_connection_cnt");
    QTest::newRow("ISO-TP dynamic indications -1") << canopen << one("isotp_dyn_server_ind", "-1") << Settings()
                                                   << QStringLiteral("isotp_dyn_server_ind");
    // co_timer_interval takes a macro name (inRange's macro row), but a target's timer does not,
    // so TIMER is refused.
    QTest::newRow("target timer that is a macro") << canopen << one("targetsettings_2_timer", "TIMER") << Settings()
                                                  << QStringLiteral("targetsettings_2_timer");
    // 128 is refused, while inRange passes a trimmed 2 for the same key.
    QTest::newRow("network-ID 128") << canopen << one("co_network_id", "128") << Settings()
                                    << QStringLiteral("co_network_id");
    // The limits row in inRange passes 2, so 3 is one above.
    QTest::newRow("UDS addressing 3 drops a member") << canopen << one("uds_ext_addressing", "3") << Settings()
                                                     << QStringLiteral("ISO-TP address format: &quot;3&quot;");
    QTest::newRow("UDS seed length abc") << canopen << one("uds_seedkey_length", "abc") << Settings()
                                         << QStringLiteral("uds_seedkey_length");
    // 4294967296 = 2^32, one above the largest 32-bit value.
    QTest::newRow("UDS session timeout beyond 32 bits") << canopen << one("uds_session_timeout", "4294967296")
                                                        << Settings() << QStringLiteral("uds_session_timeout");
    // 256 is one above a byte.
    QTest::newRow("UDS server version 256") << canopen << one("udsserver_version", "256") << Settings()
                                            << QStringLiteral("udsserver_version");
    QTest::newRow("UDS periodic CAN-ID abc") << canopen << one("uds_rdbip_canid", "abc") << Settings()
                                             << QStringLiteral("uds_rdbip_canid of line 0");
    // inRange passes 1, so 2 is out of range.
    QTest::newRow("byte order 2, which its box cannot show") << canopen << one("endian", "2") << Settings()
                                                             << QStringLiteral("Endianess (Byte-Order)");
    // inRange passes 2, so 5 is above the range.
    QTest::newRow("sleep mode 5, which its box cannot show") << canopen << one("sleep_mode_selection", "5")
                                                             << Settings() << QStringLiteral("sleep_mode_selection");
    // A switch takes 0 or 1, and inRange passes 1 for this key.
    QTest::newRow("CAN FD 2, which its check box cannot show") << canopen << one("canfd_supported", "2") << Settings()
                                                               << QStringLiteral("Common Settings, canfd_supported");
    // Switch text is read as a number, so true is refused.
    QTest::newRow("sorted COB list true, which its check box cannot show")
        << canopen << one("sorted_coblist", "true") << Settings()
        << QStringLiteral("CANopen Stack Settings, sorted_coblist");
    // 2 is outside the switch's range even though a reading of it exists.
    QTest::newRow("target filter 2, which the generator reads as off")
        << canopen << one("targetsettings_1_fullcan", "2") << Settings() << QStringLiteral("targetsettings_1_fullcan");
    // Both ISO-TP event counts end at 255, since inRange passes 255 and 0, so 300 is above.
    QTest::newRow("ISO-TP server events 300, which the generator cuts to 44")
        << canopen << one("isotp_server_event", "300") << Settings() << QStringLiteral("isotp_server_event");
    QTest::newRow("ISO-TP client events 300, which the generator cuts to 44")
        << canopen << one("isotp_client_event", "300") << Settings() << QStringLiteral("isotp_client_event");
    // J1939 keys are judged on the J1939 line here, the only line of the project.
    QTest::newRow("SDM receive addresses 256") << j1939 << Settings() << one("sdm_rec_addr_cnt", "256")
                                               << QStringLiteral("sdm_rec_addr_cnt");
    QTest::newRow("SDM timer -1") << j1939 << Settings() << one("sdm_timer_interval", "-1")
                                  << QStringLiteral("sdm_timer_interval");
    QTest::newRow("SDM loop counter abc") << j1939 << Settings() << one("sdm_loop_counter", "abc")
                                          << QStringLiteral("sdm_loop_counter");
    // inRange passes 255, so 300 is above the range.
    QTest::newRow("BAM cycle time 300, written as 44") << j1939 << Settings() << one("bamcycletime", "300")
                                                       << QStringLiteral("bamcycletime");
    QTest::newRow("CMDT packets abc") << j1939 << Settings() << one("cmdtpackets", "abc")
                                      << QStringLiteral("cmdtpackets");
    QTest::newRow("multi-PG buffers -1") << j1939 << Settings() << one("j1939fd_multipgbuffer", "-1")
                                         << QStringLiteral("j1939fd_multipgbuffer of line 0");
    QTest::newRow("DM receive size -1") << j1939 << Settings() << one("dm_receivesize", "-1")
                                         << QStringLiteral("dm_receivesize");
    QTest::newRow("DM tool transmit size 70000") << j1939 << Settings() << one("dmtool_transmitsize", "70000")
                                                 << QStringLiteral("dmtool_transmitsize");
    // Same key as the CAN rxindication_cnt row, but stored in the J1939 table, so the message
    // names the J1939 Configuration page.
    QTest::newRow("receive PGN indications -1") << j1939 << Settings() << one("rxindication_cnt", "-1")
                                                << QStringLiteral("J1939 Configuration, rxindication_cnt");
    // The range ends at 1 as for a switch (inRange passes 1), so 2 is above.
    QTest::newRow("CiA 510 server support 2") << j1939 << Settings() << one("cia510serversupport", "2")
                                              << QStringLiteral("cia510serversupport");
    // Totals the generators write wrap in the types the stack keeps them in.
    QTest::newRow("receive buffers of two lines add up beyond 16 bits")
        << QList<int>{1, 1} << one("receivebuffersize", "40000,40000") << Settings()
        << QStringLiteral("receivebuffersize: the CAN receive buffer size of all lines add up to 80000");
    // Each element fits alone, but the sum over the lines is checked. 200 + 100 = 300 does not fit
    // a byte, just as 40000 + 40000 = 80000 does not fit 16 bits in the row before. inRange passes
    // 200 + 55 = 255 and 32768 + 32767 = 65535.
    QTest::newRow("UDS clients of two lines add up beyond a byte")
        << QList<int>{1, 1}
        << Settings{{QStringLiteral("udsclient_supported"), QStringLiteral("1")},
                    {QStringLiteral("uds_client_cnt"), QStringLiteral("200,100")}}
        << Settings() << QStringLiteral("uds_client_cnt: the No of UDS Clients of all lines add up to 300");
    QTest::newRow("J1939 address of a J1939 line after a CANopen line")
        << QList<int>{1, 2} << Settings() << Settings{{QStringLiteral("startaddress"), QStringLiteral("0,255")}}
        << QStringLiteral("startaddress of line 1");
    // Values the generators would write into a define that does not compile: the check stops
    // them before any C is written. A blank inside, or a suffix, makes a text no number, and a
    // name is a macro only where the define takes one.
    QTest::newRow("timer interval 10 00") << canopen << one("co_timer_interval", "10 00") << Settings()
                                          << QStringLiteral("&quot;10 00&quot; is refused");
    // A C suffix makes the text no number to the check, so the value is refused before it could
    // reach a define.
    QTest::newRow("timer interval 1000u") << canopen << one("co_timer_interval", "1000u") << Settings()
                                          << QStringLiteral("&quot;1000u&quot; is refused");
    // A tab inside is refused like a blank; only white space at either end is trimmed.
    QTest::newRow("timer interval with a tab inside") << canopen << one("co_timer_interval", "10\t00") << Settings()
                                                      << QStringLiteral("co_timer_interval");
    // Trimming keeps the inner blank before the suffix, so the text is refused.
    QTest::newRow("timer interval 0x3E8 u") << canopen << one("co_timer_interval", "0x3E8 u") << Settings()
                                            << QStringLiteral("co_timer_interval");
    QTest::newRow("SRDO interval 500u") << canopen << one("co_srdo_interval", "500u") << Settings()
                                        << QStringLiteral("co_srdo_interval");
    // A macro must be a single name; two words are refused even for a key that takes a macro.
    QTest::newRow("SRDO interval of two names") << canopen << one("co_srdo_interval", "SRDO TIMER") << Settings()
                                                << QStringLiteral("co_srdo_interval");
    QTest::newRow("SRDO loop counter 1 0") << canopen << one("srdo_loop_counter", "1 0") << Settings()
                                           << QStringLiteral("srdo_loop_counter");
    // srdo_loop_counter takes no macro name at all, so any name is refused.
    QTest::newRow("SRDO loop counter, a name where none is taken")
        << canopen << one("srdo_loop_counter", "LOOPS") << Settings() << QStringLiteral("srdo_loop_counter");
    QTest::newRow("target timer 500u") << canopen << one("targetsettings_1_timer", "500u") << Settings()
                                       << QStringLiteral("targetsettings_1_timer");
    // co_network_id takes numbers only, so NET_ID is refused.
    QTest::newRow("network-ID, a name where none is taken") << canopen << one("co_network_id", "NET_ID") << Settings()
                                                            << QStringLiteral("co_network_id");
    QTest::newRow("node-ID 0x20u") << canopen << one("co_node_id", "0x20u") << Settings()
                                   << QStringLiteral("co_node_id of line 0");
    // The outer blanks are trimmed but the inner one stays, so " 1 0 " is refused.
    QTest::newRow("receive buffer 1 0") << canopen << one("receivebuffersize", " 1 0 ") << Settings()
                                        << QStringLiteral("receivebuffersize of line 0");
    QTest::newRow("SDM timer 5 0") << j1939 << Settings() << one("sdm_timer_interval", "5 0")
                                   << QStringLiteral("sdm_timer_interval");
    QTest::newRow("SDM timer 50u") << j1939 << Settings() << one("sdm_timer_interval", "50u")
                                   << QStringLiteral("sdm_timer_interval");
    QTest::newRow("SDM loop counter 10u") << j1939 << Settings() << one("sdm_loop_counter", "10u")
                                          << QStringLiteral("sdm_loop_counter");
    QTest::newRow("DM receive size 1 6") << j1939 << Settings() << one("dm_receivesize", "1 6")
                                         << QStringLiteral("dm_receivesize");
    QTest::newRow("CMDT packets, a name where none is taken") << j1939 << Settings() << one("cmdtpackets", "PACKETS")
                                                              << QStringLiteral("cmdtpackets");
    QTest::newRow("multi-PG buffers 2u") << j1939 << Settings() << one("j1939fd_multipgbuffer", "2u")
                                         << QStringLiteral("j1939fd_multipgbuffer");
    // Hexadecimal is read for startaddress (inRange passes 0x80), but not with a suffix.
    QTest::newRow("J1939 address 0x80u") << j1939 << Settings() << one("startaddress", "0x80u")
                                         << QStringLiteral("startaddress of line 0");

    // Settings that generated C takes as names: C identifiers only.
    const QString identifier = QStringLiteral(" is refused; the generated C takes it as a name, so it must be a C "
                                              "identifier");
    // co_node_id 0 with a valid node-ID function passes in inRange, so the only refusal here is
    // the dash in the function name.
    QTest::newRow("node-ID function with a dash")
        << canopen << Settings{{QStringLiteral("co_node_id"), QStringLiteral("0")}, {QStringLiteral("co_node_id_fct"), QStringLiteral("get-node")}}
        << Settings() << QStringLiteral("CANopen Stack Settings, co_node_id_fct of line 0: &quot;get-node&quot;") + identifier;
    QTest::newRow("node-ID function of the second CANopen line")
        << QList<int>{1, 5} << Settings{{QStringLiteral("co_node_id_fct"), QStringLiteral("f0,9f")}} << Settings()
        << QStringLiteral("co_node_id_fct of line 1: &quot;9f&quot;");
    // A leading digit makes no C identifier, while a leading underscore passes (inRange's names
    // row).
    QTest::newRow("indication function with a leading digit")
        << canopen << one("fct_nmt", "2nmt") << Settings() << QStringLiteral("fct_nmt: &quot;2nmt&quot;") + identifier;
    QTest::newRow("USDO function with a blank")
        << canopen << one("usdo_server_read_ind_function", "read ind") << Settings()
        << QStringLiteral("usdo_server_read_ind_function: &quot;read ind&quot;");
    // With all_targets 1, target_id is judged as a name; with all_targets 0, the names row passes
    // "MY TARGET".
    QTest::newRow("target identifier with a dash")
        << canopen << Settings{{QStringLiteral("all_targets"), QStringLiteral("1")}, {QStringLiteral("target_id"), QStringLiteral("my-target")}}
        << Settings() << QStringLiteral("Common Settings, target_id: &quot;my-target&quot;") + identifier;
    // Target 1's identifier equals the identifier target_id stands for while unset, so the message
    // calls it target_id too. Target 1's timer is set so that this is the only refusal.
    QTest::newRow("further target with the first target's default identifier")
        << canopen
        << Settings{{QStringLiteral("all_targets"), QStringLiteral("1")}, {QStringLiteral("targetsettings_cnt"), QStringLiteral("2")},
                    {QStringLiteral("targetsettings_1_targetid"), QStringLiteral("TARGET_0")},
                    {QStringLiteral("targetsettings_1_timer"), QStringLiteral("100")}}
        << Settings() << QStringLiteral("targetsettings_1_targetid: the target identifier &quot;TARGET_0&quot; is target_id too");
    // The further targets as the first: an interval must be set.
    QTest::newRow("empty timer of a further target")
        << canopen
        << Settings{{QStringLiteral("all_targets"), QStringLiteral("1")}, {QStringLiteral("targetsettings_cnt"), QStringLiteral("3")},
                    {QStringLiteral("targetsettings_1_timer"), QStringLiteral("100")}}
        << Settings() << QStringLiteral("Common Settings, targetsettings_2_timer: the timer interval of target 2 is not set");
    // Without all_targets, the active target still needs a timer, even when its number 4 lies
    // beyond targetsettings_cnt 2.
    QTest::newRow("empty timer of the active target beyond the count")
        << canopen
        << Settings{{QStringLiteral("targetsettings_cnt"), QStringLiteral("2")}, {QStringLiteral("targetsettings_active"), QStringLiteral("4")}}
        << Settings() << QStringLiteral("targetsettings_4_timer: the timer interval of target 4 is not set");
    // 258 is outside the range of the target count.
    QTest::newRow("target count 258") << canopen << one("targetsettings_cnt", "258") << Settings()
                                      << QStringLiteral("targetsettings_cnt: Number of targets: &quot;258&quot;");
    // all_targets is a switch, so 2 is refused.
    QTest::newRow("all targets 2") << canopen << one("all_targets", "2") << Settings() << QStringLiteral("all_targets");
    QTest::newRow("UDS server active 2") << canopen << one("uds_server_active", "2") << Settings()
                                         << QStringLiteral("uds_server_active of line 0");
}

// One stored bad value must give exactly one refusal, reported as an error message that contains
// the row's text.
void TestModelCheckerRanges::outOfRange()
{
    QFETCH(QList<int>, lines);
    QFETCH(Settings, general);
    QFETCH(Settings, j1939);
    QFETCH(QString, expected);

    auto db = newProject();
    QVERIFY(db);
    QVERIFY(fill(*db, lines, general, j1939));

    ModelChecker checker;
    Messages messages(checker);
    // checkSettingRanges returns the number of refusals, and each refusal is also emitted as a
    // message that Messages collects.
    QCOMPARE(checker.checkSettingRanges(db.get()), 1u);
    QCOMPARE(messages.list.size(), 1);
    QVERIFY2(messages.list.first().startsWith(errorPrefix), qPrintable(messages.list.first()));
    QVERIFY2(messages.list.first().contains(expected), qPrintable(messages.list.first()));
}

void TestModelCheckerRanges::inRange_data()
{
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<Settings>("j1939");

    const QList<int> canopen{1};
    // A project with no stored settings raises nothing.
    QTest::newRow("nothing stored") << canopen << Settings() << Settings();
    // What the pages and the opening of a project write on their own.
    QTest::newRow("page defaults")
        << canopen
        << Settings{{QStringLiteral("co_node_id"), QStringLiteral("16")},
                    {QStringLiteral("receivebuffersize"), QStringLiteral("5")},
                    {QStringLiteral("transmitbuffersize"), QStringLiteral("5")},
                    {QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("20")},
                    {QStringLiteral("max_slave_assignment"), QStringLiteral("19")},
                    {QStringLiteral("usdo_server_cnt"), QStringLiteral("5")},
                    {QStringLiteral("co_timer_interval"), QStringLiteral("10000")},
                    {QStringLiteral("uds_physical_request_id"), QStringLiteral("0x7e0")},
                    {QStringLiteral("uds_physical_response_id"), QStringLiteral("0x7e8")},
                    {QStringLiteral("uds_functional_request_id"), QStringLiteral("0x7df")},
                    {QStringLiteral("uds_client_cnt"), QStringLiteral("0")}}
        << Settings();
    // 0 lies inside the CAN-ID range 0 to 0x1FFFFFFF, so these values pass.
    QTest::newRow("filled by the opening of a project")
        << canopen
        << Settings{{QStringLiteral("uds_physical_request_id"), QStringLiteral("0")},
                    {QStringLiteral("uds_physical_response_id"), QStringLiteral("0")},
                    {QStringLiteral("uds_functional_request_id"), QStringLiteral("0")}}
        << Settings();
    QTest::newRow("empty and blank elements are lines not set")
        << QList<int>{1, 1, 1}
        << Settings{{QStringLiteral("co_node_id"), QStringLiteral(", ,5")},
                    {QStringLiteral("isotp_client_con"), QString()},
                    {QStringLiteral("receivebuffersize"), QStringLiteral(" ")}}
        << Settings();
    // Each value sits at its upper bound; 0x7f is 127 read as hexadecimal.
    QTest::newRow("limits") << canopen
                            << Settings{{QStringLiteral("co_node_id"), QStringLiteral("127")},
                                        {QStringLiteral("sdo_blocktransfer_block_size"), QStringLiteral("0x7f")},
                                        {QStringLiteral("receivebuffersize"), QStringLiteral("65535")},
                                        {QStringLiteral("uds_client_cnt"), QStringLiteral("255")},
                                        {QStringLiteral("uds_physical_request_id"), QStringLiteral("0x1FFFFFFF")}}
                            << Settings();
    // A node-ID function gives the node-ID at run time: 0 stands for none there.
    QTest::newRow("node-ID 0 with a node-ID function")
        << canopen
        << Settings{{QStringLiteral("co_node_id"), QStringLiteral("0")},
                    {QStringLiteral("co_node_id_fct"), QStringLiteral("readDipSwitch")}}
        << Settings();
    // What EnergyBus Apply and the line creators write on their own.
    QTest::newRow("written by the program")
        << QList<int>{1}
        << Settings{{QStringLiteral("co_node_id"), QStringLiteral("255")},
                    {QStringLiteral("lss_supported"), QStringLiteral("1")},
                    {QStringLiteral("new_init_structure"), QStringLiteral("1")},
                    {QStringLiteral("event_pdo"), QStringLiteral("1")},
                    {QStringLiteral("event_lss"), QStringLiteral("1")},
                    {QStringLiteral("sdo_client_queue_size"), QStringLiteral("20")},
                    {QStringLiteral("canindication_cnt"), QStringLiteral("0")},
                    {QStringLiteral("sleep_wait_time"), QStringLiteral("500")},
                    {QStringLiteral("srdo_loop_counter"), QStringLiteral("10")},
                    {QStringLiteral("special_virtual_objects"), QStringLiteral("0")},
                    {QStringLiteral("user_tx_cob"), QStringLiteral("0")}}
        << Settings{{QStringLiteral("bamcycletime"), QStringLiteral("50")},
                    {QStringLiteral("sdm_rec_addr_cnt"), QStringLiteral("1")},
                    {QStringLiteral("txindication_cnt"), QStringLiteral("0")},
                    {QStringLiteral("dm_receivesize"), QStringLiteral("200")}};
    // The switches as their check boxes write them, and the ISO-TP events at a byte's limit.
    QTest::newRow("switches as the pages write them")
        << canopen
        << Settings{{QStringLiteral("canfd_supported"), QStringLiteral("1")},
                    {QStringLiteral("sorted_coblist"), QStringLiteral("0")},
                    {QStringLiteral("lss_supported"), QString()},
                    {QStringLiteral("drv_filter"), QStringLiteral("1")},
                    {QStringLiteral("limit_check"), QStringLiteral("0")},
                    {QStringLiteral("isotp_server_event"), QStringLiteral("255")},
                    {QStringLiteral("isotp_client_event"), QStringLiteral("0")},
                    {QStringLiteral("targetsettings_1_fullcan"), QStringLiteral("1")},
                    {QStringLiteral("targetsettings_1_groupfilter"), QStringLiteral("0")}}
        << Settings();
    QTest::newRow("macro names the generator copies")
        << canopen
        << Settings{{QStringLiteral("co_timer_interval"), QStringLiteral("CPU_TIMER_US")},
                    {QStringLiteral("co_srdo_interval"), QStringLiteral("SRDO_TIMER_US")}}
        << Settings{{QStringLiteral("sdm_timer_interval"), QStringLiteral("SDG_TIMER")},
                    {QStringLiteral("dm_receivesize"), QStringLiteral("BUF_SIZE")}};
    // The per-line sums sit at their limits: 32768 + 32767 = 65535 receive buffers and 200 + 55 =
    // 255 UDS clients. uds_rdbip_canid passes 0x3FFFFFFF, while uds_physical_request_id stops at
    // 0x1FFFFFFF, so the limits differ per key.
    QTest::newRow("counts at their limits")
        << QList<int>{1, 1}
        << Settings{{QStringLiteral("sleep_wait_time"), QStringLiteral("2147483647")},
                    {QStringLiteral("sdo_blocktransfer_min_data"), QStringLiteral("65535")},
                    {QStringLiteral("event_ssdo_domain_counter"), QStringLiteral("0xFFFF")},
                    {QStringLiteral("additional_cob_count"), QStringLiteral("0x10,255")},
                    {QStringLiteral("receivebuffersize"), QStringLiteral("32768,32767")},
                    {QStringLiteral("udsclient_supported"), QStringLiteral("1")},
                    {QStringLiteral("uds_client_cnt"), QStringLiteral("200,55")},
                    {QStringLiteral("uds_ext_addressing"), QStringLiteral("2,0")},
                    {QStringLiteral("uds_rdbip_canid"), QStringLiteral("0x3FFFFFFF,0x7FF")},
                    {QStringLiteral("targetsettings_1_timer"), QStringLiteral("1000")},
                    {QStringLiteral("endian"), QStringLiteral("1")},
                    {QStringLiteral("sleep_mode_selection"), QStringLiteral("2")}}
        << Settings{{QStringLiteral("bamcycletime"), QStringLiteral("255")},
                    {QStringLiteral("cia510serversupport"), QStringLiteral("1")},
                    {QStringLiteral("j1939fd_multipgbuffer"), QStringLiteral("3,3")}};
    // Blanks and tabs around a value are no part of it: the generators write it trimmed.
    QTest::newRow("blanks and tabs around values")
        << QList<int>{1, 2}
        << Settings{{QStringLiteral("co_timer_interval"), QStringLiteral("1000 ")},
                    {QStringLiteral("co_srdo_interval"), QStringLiteral("\t0x1F4")},
                    {QStringLiteral("srdo_loop_counter"), QStringLiteral(" 10\t")},
                    {QStringLiteral("co_network_id"), QStringLiteral(" 2 ")},
                    {QStringLiteral("co_node_id"), QStringLiteral(" 0x20 ,0")},
                    {QStringLiteral("receivebuffersize"), QStringLiteral("10 ,\t8")}}
        << Settings{{QStringLiteral("sdm_timer_interval"), QStringLiteral(" SDG_TIMER ")},
                    {QStringLiteral("sdm_loop_counter"), QStringLiteral("5 ")},
                    {QStringLiteral("dm_receivesize"), QStringLiteral("\t16")},
                    {QStringLiteral("cmdtpackets"), QStringLiteral(" 0x10")},
                    {QStringLiteral("startaddress"), QStringLiteral("0, 0x80 ")}};
    // With lss_supported 1, a node-ID of 255 passes.
    QTest::newRow("node-ID 255 leaves it to LSS")
        << canopen
        << Settings{{QStringLiteral("co_node_id"), QStringLiteral("255")}, {QStringLiteral("lss_supported"), QStringLiteral("1")}}
        << Settings();
    QTest::newRow("node-ID 255 of a J1939 line, LSS off")
        << QList<int>{1, 2} << Settings{{QStringLiteral("co_node_id"), QStringLiteral("111,255")}} << Settings();
    // 0 for the J1939 line passes, and the J1939 line gets the start address 0x80.
    QTest::newRow("node-ID 0 of a J1939 line, as the row's help shows")
        << QList<int>{1, 2} << Settings{{QStringLiteral("co_node_id"), QStringLiteral("111,0")}}
        << Settings{{QStringLiteral("startaddress"), QStringLiteral("0,0x80")}};
    // Each NAME field is at its all-ones value: 0x1FFFFF (21 bits), 2047 (11), 7 (3), 31 (5), 255
    // (8), 127 (7), 15 (4) and 7 (3), and startaddress 253 is 0xFD. outOfRange shows one above
    // refused for the manufacturer code and the industry group.
    QTest::newRow("NAME at its limits")
        << QList<int>{2} << Settings()
        << Settings{{QStringLiteral("startaddress"), QStringLiteral("253")},
                    {QStringLiteral("identitynumber"), QStringLiteral("0x1FFFFF")},
                    {QStringLiteral("manufacturercode"), QStringLiteral("2047")},
                    {QStringLiteral("ecuinstance"), QStringLiteral("7")},
                    {QStringLiteral("functioninstance"), QStringLiteral("31")},
                    {QStringLiteral("function"), QStringLiteral("255")},
                    {QStringLiteral("vehiclesystem"), QStringLiteral("127")},
                    {QStringLiteral("vehicleinstance"), QStringLiteral("15")},
                    {QStringLiteral("industrygroup"), QStringLiteral("7")}};
    // Names as the pages store them; a target identifier outside the all-targets mode only
    // reaches a comment.
    QTest::newRow("names")
        << canopen
        << Settings{{QStringLiteral("co_node_id"), QStringLiteral("0")}, {QStringLiteral("co_node_id_fct"), QStringLiteral(" readDipSwitch ")},
                    {QStringLiteral("fct_nmt"), QStringLiteral("_nmtInd2")}, {QStringLiteral("fct_pdo"), QString()},
                    {QStringLiteral("usdo_server_read_ind_function"), QStringLiteral("usdoRead")},
                    {QStringLiteral("all_targets"), QStringLiteral("0")}, {QStringLiteral("target_id"), QStringLiteral("MY TARGET")},
                    {QStringLiteral("uds_server_active"), QStringLiteral(" 1")}}
        << Settings();
    // A line without CANopen gets no node-ID function: gen_define.h writes NULL for it.
    QTest::newRow("untyped and J1939 lines")
        << QList<int>{1, 0, 2}
        << Settings{{QStringLiteral("co_node_id"), QStringLiteral("16,300,0")}, {QStringLiteral("co_node_id_fct"), QStringLiteral(",get-node,a b")}}
        << Settings();
    // Three targets as the common settings page writes them; items of a removed target stay.
    QTest::newRow("targets as the page writes them")
        << canopen
        << Settings{{QStringLiteral("all_targets"), QStringLiteral("1")}, {QStringLiteral("targetsettings_cnt"), QStringLiteral("3")},
                    {QStringLiteral("targetsettings_active"), QStringLiteral("0")}, {QStringLiteral("target_id"), QString()},
                    {QStringLiteral("targetsettings_1_targetid"), QStringLiteral("BOARD_1")},
                    {QStringLiteral("targetsettings_1_timer"), QStringLiteral("10000")},
                    {QStringLiteral("targetsettings_1_endianess"), QStringLiteral("0")},
                    {QStringLiteral("targetsettings_1_fullcan"), QStringLiteral("0")},
                    {QStringLiteral("targetsettings_2_timer"), QStringLiteral("10000")},
                    {QStringLiteral("targetsettings_2_targetid"), QString()},
                    {QStringLiteral("targetsettings_3_timer"), QString()},
                    {QStringLiteral("targetsettings_3_targetid"), QStringLiteral("a b")}}
        << Settings();
    // Without all_targets and with target 0 active, target 1's empty timer and the name "a b"
    // raise nothing.
    QTest::newRow("one target of several written")
        << canopen
        << Settings{{QStringLiteral("targetsettings_cnt"), QStringLiteral("2")}, {QStringLiteral("targetsettings_active"), QStringLiteral("0")},
                    {QStringLiteral("targetsettings_1_timer"), QString()}, {QStringLiteral("targetsettings_1_targetid"), QStringLiteral("a b")}}
        << Settings();
}

// Every row must pass with no refusal and no message at all.
void TestModelCheckerRanges::inRange()
{
    QFETCH(QList<int>, lines);
    QFETCH(Settings, general);
    QFETCH(Settings, j1939);

    auto db = newProject();
    QVERIFY(db);
    QVERIFY(fill(*db, lines, general, j1939));

    ModelChecker checker;
    Messages messages(checker);
    QCOMPARE(checker.checkSettingRanges(db.get()), 0u);
    QCOMPARE(messages.list, QStringList());
}

// The bundled example holds no setting out of range.
void TestModelCheckerRanges::exampleProjectInRange()
{
    // QZW_TEST_SOURCE_DIR is joined to the path by string-literal concatenation, so the example is
    // found relative to the test sources.
    ObjectDataBase db;
    const QString example = QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt");
    // If the example cannot be opened, the database's last error is printed.
    QVERIFY2(db.openDataBase(example), qPrintable(db.getLastError()));
    // The example must yield no refusal text from either list.
    QCOMPARE(ValueRanges::storedRefusals(&db), QStringList());
    QCOMPARE(ValueRanges::totalRefusals(&db), QStringList());
}

// The EnergyBus device count as the generator writes it: one byte, and minus the security
// extension.
void TestModelCheckerRanges::energyBusDeviceCount_data()
{
    QTest::addColumn<QString>("devices");
    QTest::addColumn<QString>("securityKind");
    QTest::addColumn<QString>("expected");
    // As the row names read them, kind 0 is a security extension and 5 none: 2 − 1 = 1 device
    // remains.
    QTest::newRow("two devices and a security extension") << "2" << "0" << QString();
    QTest::newRow("no device, no security extension") << "0" << "5" << QString();
    // 0 devices minus the extension would wrap to 255 in a byte, so the value is refused.
    QTest::newRow("no device beside the security extension, once 255") << "0" << "0" << "device_cnt: a security extension";
    // 256 does not fit a byte.
    QTest::newRow("256 devices") << "256" << "5" << "Number of devices: &quot;256&quot; is refused";
    QTest::newRow("device count that is no number") << "two" << "5" << "&quot;two&quot; is refused";
}

void TestModelCheckerRanges::energyBusDeviceCount()
{
    QFETCH(QString, devices);
    QFETCH(QString, securityKind);
    QFETCH(QString, expected);
    auto db = newProject();
    QVERIFY(db);
    // A single CANopen line with no other settings, so the EnergyBus values are the only ones that
    // can be refused.
    QVERIFY(fill(*db, {1}, Settings(), Settings()));
    QVERIFY(db->setEnergyBusSetting(QStringLiteral("device_cnt"), devices));
    QVERIFY(db->setEnergyBusSetting(QStringLiteral("sec_1_kind"), securityKind));
    ModelChecker checker;
    Messages messages(checker);
    // An empty expected text means no refusal, any other exactly one, whose message must contain
    // it.
    QCOMPARE(checker.checkSettingRanges(db.get()), expected.isEmpty() ? 0u : 1u);
    if (!expected.isEmpty())
        QVERIFY2(messages.list.first().contains(expected), qPrintable(messages.list.first()));
}

// The sessions and security levels of an active UDS service are bytes of the generated tables.
void TestModelCheckerRanges::udsServices_data()
{
    QTest::addColumn<QString>("sessions");
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QString>("expected");
    // Sessions 1, 3 and 0x40 all fit a byte, and hexadecimal is read here.
    QTest::newRow("standard and manufacturer sessions, levels") << "1,3,0x40" << "1,3" << QString();
    QTest::newRow("nothing set") << "" << "" << QString();
    // 0x101 = 257 needs a ninth bit; kept in a byte it would be 1.
    QTest::newRow("session beyond a byte, once cut to 1")
        << "0x101" << "" << QStringLiteral("UDS Services, line 0, service 0x22: Sessions: &quot;0x101&quot; is refused");
    // Level 1 passes, and abc alone is refused.
    QTest::newRow("level that is no number, once copied into the C")
        << "1" << "1,abc" << QStringLiteral("Security Levels: &quot;abc&quot; is refused");
}

void TestModelCheckerRanges::udsServices()
{
    QFETCH(QString, sessions);
    QFETCH(QString, levels);
    QFETCH(QString, expected);
    auto db = newProject();
    QVERIFY(db);
    QVERIFY(fill(*db, {1}, Settings(), Settings()));
    // ReadDataByIdentifier is made active before its lists are set; the expected message names it
    // as service 0x22.
    QVERIFY(db->setUDSServiceActive(0, UDS::ReadDataByIdentifier, true));
    QVERIFY(db->setUDSServiceSessions(0, UDS::ReadDataByIdentifier, sessions));
    QVERIFY(db->setUDSServiceUserLevels(0, UDS::ReadDataByIdentifier, levels));
    ModelChecker checker;
    Messages messages(checker);
    QCOMPARE(checker.checkSettingRanges(db.get()), expected.isEmpty() ? 0u : 1u);
    if (!expected.isEmpty())
        QVERIFY2(messages.list.first().contains(expected), qPrintable(messages.list.first()));
}

// The one reading of a stored setting for generated C: what the check takes is written trimmed,
// in the form C reads as the check does; what it refuses stands as 0.
void TestModelCheckerRanges::cText_data()
{
    // Each row gives the settings table, key and stored text, then the expected form, C text and
    // numeric value.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<quint64>("value");

    const QString general = QStringLiteral("GeneralSettings");
    const QString j1939 = QStringLiteral("J1939Settings");
    const int blank = int(SettingCText::Form::Blank);
    const int number = int(SettingCText::Form::Number);
    const int macro = int(SettingCText::Form::Macro);
    const int refused = int(SettingCText::Form::Refused);
    // A number gets the suffix u in the literal.
    QTest::newRow("plain number") << general << "co_timer_interval" << "1000" << number << "1000u" << quint64(1000);
    QTest::newRow("trailing blank") << general << "co_timer_interval" << "1000 " << number << "1000u" << quint64(1000);
    // Tabs, carriage return and line feed are trimmed like blanks.
    QTest::newRow("tabs and a line break around") << general << "co_timer_interval" << "\t1000\r\n" << number << "1000u"
                                                   << quint64(1000);
    // The literal keeps the hexadecimal spelling, and the value is 0x3E8 = 1000.
    QTest::newRow("hexadecimal stays hexadecimal") << general << "co_timer_interval" << " 0x3E8 " << number << "0x3E8u"
                                                   << quint64(1000);
    // co_node_id is read as C reads it, so a leading zero means octal: 010 = 8.
    QTest::newRow("C-style octal, as C reads it") << general << "co_node_id" << "010" << number << "010u" << quint64(8);
    // receivebuffersize is read as decimal, so the leading zero is dropped: 010 = 10, written 10u.
    QTest::newRow("decimal reading of a leading zero") << general << "receivebuffersize" << " 010" << number << "10u"
                                                       << quint64(10);
    // The sign is dropped from the literal, leaving 5u.
    QTest::newRow("a sign is no part of a C literal") << general << "co_node_id" << "+5" << number << "5u" << quint64(5);
    // A macro is copied trimmed and without suffix, and its value is 0.
    QTest::newRow("macro name with blanks") << general << "co_srdo_interval" << " SRDO_TICK\t" << macro << "SRDO_TICK"
                                            << quint64(0);
    QTest::newRow("J1939 macro name") << j1939 << "sdm_timer_interval" << "\tSDG_TICK " << macro << "SDG_TICK" << quint64(0);
    QTest::newRow("J1939 number with a blank") << j1939 << "sdm_loop_counter" << "5 " << number << "5u" << quint64(5);
    // Empty text gives Blank with an empty literal, unlike a refusal, which is written 0u.
    QTest::newRow("empty") << general << "co_timer_interval" << "" << blank << "" << quint64(0);
    QTest::newRow("blanks and a tab") << j1939 << "sdm_timer_interval" << " \t " << blank << "" << quint64(0);
    // Refused by the check, so never in the C as typed.
    QTest::newRow("blank inside") << general << "co_timer_interval" << "10 00" << refused << "0u" << quint64(0);
    QTest::newRow("tab inside") << j1939 << "sdm_timer_interval" << "5\t0" << refused << "0u" << quint64(0);
    // Every refused text becomes 0u with value 0, whatever was stored.
    QTest::newRow("suffix") << general << "co_timer_interval" << "1000u" << refused << "0u" << quint64(0);
    QTest::newRow("hexadecimal with a suffix") << j1939 << "startaddress" << "0x80u" << refused << "0u" << quint64(0);
    QTest::newRow("name where no macro is taken") << general << "srdo_loop_counter" << "LOOPS" << refused << "0u"
                                                  << quint64(0);
    QTest::newRow("two names") << general << "co_timer_interval" << "CPU TICK" << refused << "0u" << quint64(0);
    // Under the decimal reading of receivebuffersize, 0x10 is no number.
    QTest::newRow("hexadecimal where decimal is read") << general << "receivebuffersize" << "0x10" << refused << "0u"
                                                       << quint64(0);
    // A setting without a range is read C-style.
    QTest::newRow("setting without a range") << QStringLiteral("EnergyBusSettings") << "int_offset_bat" << " 0x2 "
                                             << number << "0x2u" << quint64(2);
}

void TestModelCheckerRanges::cText()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, form);
    QFETCH(QString, literal);
    QFETCH(quint64, value);

    // cText is a static call that needs only table, key and text, no project.
    const SettingCText text = ValueRanges::cText(table, key, stored);
    QCOMPARE(int(text.form), form);
    // The C text must match the row exactly, e.g. 0u for every refused row and an empty text for
    // Blank.
    QCOMPARE(text.literal(), literal);
    QCOMPARE(text.value, value);
    // What the C gets is taken by the check exactly when the stored text is.
    if (form != int(SettingCText::Form::Blank)) {
        // storedRefusal is given no database here, and an empty text means the check takes the
        // value. Blank rows are left out of this comparison.
        const bool taken = ValueRanges::storedRefusal(nullptr, table, key, stored).isEmpty();
        QCOMPARE(taken, form != int(SettingCText::Form::Refused));
    }
}

// QTEST_GUILESS_MAIN only needs the class declared above; the member definitions after it are in
// the same translation unit and link as usual.
QTEST_GUILESS_MAIN(TestModelCheckerRanges)
// A switch is on when its number, read as its range reads it, is 1: the check and every
// generator read it so.
void TestModelCheckerRanges::switchOn_data()
{
    // Every key in this table is read from GeneralSettings by switchOn.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("on");

    QTest::newRow("1") << "uds_server_active" << "1" << true;
    QTest::newRow("blank around") << "uds_server_active" << " 1 " << true;
    // usdo_server_enabled reads C-style, so 0x1 is 1 and on.
    QTest::newRow("C-style 0x1") << "usdo_server_enabled" << "0x1" << true;
    // canfd_supported reads decimal, so 0x1 is no number and off, while 01 in the next row is 1
    // and on.
    QTest::newRow("decimal reading of 0x1") << "canfd_supported" << "0x1" << false;
    QTest::newRow("decimal reading of 01") << "canfd_supported" << "01" << true;
    // uds_bl_setting has no range, so it is read C-style after the tab is trimmed.
    QTest::newRow("without a range") << "uds_bl_setting" << "\t1" << true;
    QTest::newRow("0") << "uds_server_active" << "0" << false;
    // Only 1 is on; 2 is off though non-zero.
    QTest::newRow("2") << "all_targets" << "2" << false;
    QTest::newRow("empty") << "uds_server_active" << "" << false;
    // A list is not the single number 1, even when every element is 1.
    QTest::newRow("a list") << "usdo_server_enabled" << "1,1" << false;
}

void TestModelCheckerRanges::switchOn()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, on);
    // The table is fixed to GeneralSettings, so each row's key is looked up there.
    QCOMPARE(ValueRanges::switchOn(QStringLiteral("GeneralSettings"), key, value), on);
}

// A value typed for a line is judged on every line whose element it changes, as the lines
// beyond a short list read its last element.
void TestModelCheckerRanges::typedShortList_data()
{
    // Each row stores settings, then asks typedRefusal about co_node_id typed as typed for line;
    // refused says whether a refusal text must come back.
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("refused");

    QTest::newRow("300 on the CANopen line after a J1939 one") << QList<int>{2, 1} << Settings() << "300" << 1 << true;
    QTest::newRow("300 for line 0, read by the CANopen line 1") << QList<int>{2, 1} << Settings() << "300" << 0 << true;
    QTest::newRow("a list landing 300 on line 1")
        << QList<int>{1, 1} << Settings{{"co_node_id", "5,6"}} << "7,300" << 0 << true;
    QTest::newRow("0 for both lines, a node-ID function for line 0 only")
        << QList<int>{1, 1} << Settings{{"co_node_id_fct", "readId,"}} << "0" << 0 << true;

    // 5 lies inside the range for the CANopen line.
    QTest::newRow("5 on the CANopen line after a J1939 one") << QList<int>{2, 1} << Settings() << "5" << 1 << false;
    // 0 typed for the J1939 line is not refused.
    QTest::newRow("0 of the J1939 line after a CANopen one") << QList<int>{1, 2} << Settings() << "0" << 1 << false;
    QTest::newRow("0 for both lines with one node-ID function")
        << QList<int>{1, 1} << Settings{{"co_node_id_fct", "readId"}} << "0" << 0 << false;
    QTest::newRow("a line left with its refused element is the check's")
        << QList<int>{1, 1} << Settings{{"co_node_id", "5,300"}} << "6" << 0 << false;
}

void TestModelCheckerRanges::typedShortList()
{
    QFETCH(QList<int>, lines);
    QFETCH(Settings, stored);
    QFETCH(QString, typed);
    QFETCH(int, line);
    QFETCH(bool, refused);
    auto db = newProject();
    QVERIFY(db);
    QVERIFY(fill(*db, lines, stored, Settings()));
    // generalSetting is dereferenced without a test, so it must know co_node_id; the line index is
    // passed as quint8.
    const QString refusal =
        ValueRanges::typedRefusal(db.get(), *ValueRanges::generalSetting(QStringLiteral("co_node_id")), typed, quint8(line));
    // Passes when an empty text goes with refused false and a non-empty one with true; the refusal
    // is printed on failure.
    QVERIFY2(refusal.isEmpty() != refused, qPrintable(refusal));
}

#include "tst_modelchecker_ranges.moc"
