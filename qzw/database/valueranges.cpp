/*
 * Describes the allowed values of project settings and of stored table columns, and runs the rules
 * that check a project database against them, each producing translated refusal texts. A
 * ValueRange gives the table, key (a "%1" in the key stands for any number), page, label, bounds,
 * reading and line scope of one setting; settingRanges lists them all, and lookups scan that list
 * in order. Every rule reads settings through a RuleReads, which records each "table:key" it
 * reads; refuse() stores that record next to the text as a SettingRefusal, so a caller can tell
 * which items a refusal concerns. The same ranges decide how a stored setting is written as C text
 * and whether a switch is on. The ColumnRange list bounds integer and text columns of the schema's
 * tables.
 */
#include "valueranges.h"

#include "objectdatabase.h"
#include "perlinelist.h"
#include "projectschema.h"

#include "helper.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace {

using Reading = ValueRange::Reading;
using Lines = ValueRange::Lines;

// Base names of the settings tables the ranges belong to; find compares them as C strings.
constexpr const char *general_ = "GeneralSettings";
constexpr const char *j1939 = "J1939Settings";
constexpr const char *energyBus = "EnergyBusSettings";
// Page names are only marked for translation here; translated() looks them up in the ValueRange
// context when a refusal names its page.
constexpr const char *commonPage = QT_TRANSLATE_NOOP("ValueRange", "Common Settings");
constexpr const char *stackPage = QT_TRANSLATE_NOOP("ValueRange", "CANopen Stack Settings");
constexpr const char *j1939Page = QT_TRANSLATE_NOOP("ValueRange", "J1939 Configuration");
constexpr const char *canPage = QT_TRANSLATE_NOOP("ValueRange", "CAN Configuration");
constexpr const char *energyBusPage = QT_TRANSLATE_NOOP("ValueRange", "EnergyBus");

// Every text of this file is translated in the one "ValueRange" context, which the
// QT_TRANSLATE_NOOP markings use as well.
QString translated(const char *text)
{
    return QCoreApplication::translate("ValueRange", text);
}

// The ranges come from what the stack keeps: a CANopen node-ID (255 leaves it to LSS), the
// widths of the J1939 NAME fields and address, the 8-bit and 16-bit counts the generators
// cut the values to, 29-bit CAN identifiers. A number the generators write into a define as
// it is keeps to the C type they write it as: an int read as decimal and written unsigned
// (0 to 0x7FFFFFFF), an unsigned int (0 to 0xFFFFFFFF).
constexpr quint64 intMax = 0x7FFFFFFF;
// Upper bound of an unsigned int setting; the counts of C message objects and the timer intervals
// use it.
constexpr quint64 uintMax = 0xFFFFFFFF;

// A range with no extra allowed value and no unset value (-1 for both) that is shown in decimal.
// Lines::Whole by default: one value for the project rather than a list with one element per line.
ValueRange number(const char *table, const char *key, const char *page, const char *label, quint64 minimum,
                  quint64 maximum, Reading reading, Lines lines = Lines::Whole)
{
    return {table, key, page, label, minimum, maximum, -1, -1, reading, lines, false};
}

// Always C-style and whole-project; accepts then also takes a C identifier in place of a number.
ValueRange macroOrNumber(const char *table, const char *key, const char *page, const char *label, quint64 minimum,
                         quint64 maximum)
{
    ValueRange range = number(table, key, page, label, minimum, maximum, Reading::CStyle);
    range.macroName = true;
    return range;
}

// The dynamic call-back counts of the indication tables: read as decimal ints, written as they are.
QList<ValueRange> indicationCounts()
{
    // One indication count: its item key and its label, which is only marked for translation.
    struct Count
    {
        const char *key;
        const char *label;
    };
    // General-settings counts. Their page is chosen per key by pageOf below, and their maximum by
    // maximumOf.
    static const Count general[] = {
        {"event_can", QT_TRANSLATE_NOOP("ValueRange", "CAN Event")},
        {"event_sdo_server_read", QT_TRANSLATE_NOOP("ValueRange", "SDO Server Read")},
        {"event_sdo_server_write", QT_TRANSLATE_NOOP("ValueRange", "SDO Server Write")},
        {"event_sdo_server_check_write", QT_TRANSLATE_NOOP("ValueRange", "SDO Server Check Write")},
        {"event_ssdo_domain_write", QT_TRANSLATE_NOOP("ValueRange", "SDO Server Domain Write")},
        {"event_ssdo_domain_read", QT_TRANSLATE_NOOP("ValueRange", "SDO Server Domain Read")},
        {"event_sdo_client_read", QT_TRANSLATE_NOOP("ValueRange", "SDO Client Read")},
        {"event_sdo_client_write", QT_TRANSLATE_NOOP("ValueRange", "SDO Client Write")},
        {"event_sdorouter", QT_TRANSLATE_NOOP("ValueRange", "SDO Network Client Event")},
        {"event_srd", QT_TRANSLATE_NOOP("ValueRange", "SDO Requesting Device (SRD) event")},
        {"event_pdo", QT_TRANSLATE_NOOP("ValueRange", "PDO Event")},
        {"event_pdo_update", QT_TRANSLATE_NOOP("ValueRange", "PDO Update Event")},
        {"event_mpdo", QT_TRANSLATE_NOOP("ValueRange", "MPDO Event")},
        {"event_nmt", QT_TRANSLATE_NOOP("ValueRange", "NMT Event")},
        {"event_errctrl", QT_TRANSLATE_NOOP("ValueRange", "NMT Error Control Event")},
        {"event_store", QT_TRANSLATE_NOOP("ValueRange", "Store/Restore/LOAD Event")},
        {"event_gfc", QT_TRANSLATE_NOOP("ValueRange", "GFC Event")},
        {"event_sync", QT_TRANSLATE_NOOP("ValueRange", "SYNC Event")},
        {"event_sync_finished", QT_TRANSLATE_NOOP("ValueRange", "SYNC Event finished")},
        {"event_finished", QT_TRANSLATE_NOOP("ValueRange", "Finished Event")},
        {"event_led", QT_TRANSLATE_NOOP("ValueRange", "LED Event")},
        {"event_emcy", QT_TRANSLATE_NOOP("ValueRange", "Emergency Producer Event")},
        {"event_emcy_consumer", QT_TRANSLATE_NOOP("ValueRange", "Emergency Consumer Event")},
        {"event_time", QT_TRANSLATE_NOOP("ValueRange", "Time Stamp Consumer Event")},
        {"event_lss", QT_TRANSLATE_NOOP("ValueRange", "LSS Event")},
        {"event_manager", QT_TRANSLATE_NOOP("ValueRange", "NMT Bootup Manager Event")},
        {"event_cfg", QT_TRANSLATE_NOOP("ValueRange", "Configuration Manager Event")},
        {"event_flyma", QT_TRANSLATE_NOOP("ValueRange", "Flying Master Event")},
        {"event_idnego", QT_TRANSLATE_NOOP("ValueRange", "ID Negotiation Event")},
        {"object_changed_event", QT_TRANSLATE_NOOP("ValueRange", "Object Changed Event")},
        {"usdo_server_ind_read_cnt", QT_TRANSLATE_NOOP("ValueRange", "USDO Server Read")},
        {"usdo_server_ind_read_finished_cnt", QT_TRANSLATE_NOOP("ValueRange", "USDO Server Read Finished")},
        {"usdo_server_ind_write_cnt", QT_TRANSLATE_NOOP("ValueRange", "USDO Server Write")},
        {"usdo_server_ind_check_write_cnt", QT_TRANSLATE_NOOP("ValueRange", "USDO Server Check Write")},
        {"usdo_server_ind_domain_read_cnt", QT_TRANSLATE_NOOP("ValueRange", "USDO Server Domain Read")},
        {"usdo_server_ind_domain_write_cnt", QT_TRANSLATE_NOOP("ValueRange", "USDO Server Domain Write")},
        {"usdo_client_ind_read_cnt", QT_TRANSLATE_NOOP("ValueRange", "USDO Client Read")},
        {"usdo_client_ind_write_cnt", QT_TRANSLATE_NOOP("ValueRange", "USDO Client Write")},
        {"usdo_client_ind_domain_read_cnt", QT_TRANSLATE_NOOP("ValueRange", "USDO Client Domain Read")},
        {"usdo_client_ind_domain_write_cnt", QT_TRANSLATE_NOOP("ValueRange", "USDO Client Domain Write")},
        {"rxindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "Raw CAN receive indications")},
        {"txindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "Raw CAN transmit indications")},
        {"changedindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "Raw CAN changed indications")},
        {"canindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "CAN indications")},
    };
    // J1939-settings counts: all of them go on the J1939 page with the int maximum.
    static const Count j1939Counts[] = {
        {"rxindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "Receive PGN indications")},
        {"rxcheckindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "Receive PGN check indications")},
        {"txindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "Transmit PGN indications")},
        {"requestindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "Request PGN indications")},
        {"acknowledgeindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "Acknowledge PGN indications")},
        {"nmea2000groupindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "NMEA 2000 group indications")},
        {"canindication_cnt", QT_TRANSLATE_NOOP("ValueRange", "CAN indications")},
    };
    QList<ValueRange> ranges;
    // The raw CAN counts are edited on the CAN line's page, the others on the stack page.
    const auto pageOf = [](const char *key) {
        // Examples: "txindication_cnt" goes to the CAN page, "canindication_cnt" to the J1939
        // page, "event_pdo" to the stack page. The lambda is only used for the general list.
        return qstrcmp(key, "rxindication_cnt") == 0 || qstrcmp(key, "txindication_cnt") == 0
                       || qstrcmp(key, "changedindication_cnt") == 0
                   ? canPage
               : qstrcmp(key, "canindication_cnt") == 0 ? j1939Page
                                                         : stackPage;
    };
    // The domain transfer counts are message counts of 16 bits.
    const auto maximumOf = [](const char *key) {
        // The 18 characters are the length of "event_ssdo_domain_", so event_ssdo_domain_write and
        // event_ssdo_domain_read get 0 to 0xFFFF and every other count gets 0 to intMax.
        return qstrncmp(key, "event_ssdo_domain_", 18) == 0 ? quint64(0xFFFF) : intMax;
    };
    // Read as decimal and whole-project, so each becomes an ordinary single value with a lower
    // bound of 0.
    for (const Count &count : general)
        ranges.append(number(general_, count.key, pageOf(count.key), count.label, 0, maximumOf(count.key), Reading::Decimal));
    for (const Count &count : j1939Counts)
        ranges.append(number(j1939, count.key, j1939Page, count.label, 0, intMax, Reading::Decimal));
    return ranges;
}

// The switches of the check boxes: the boxes show 0 and 1, and keep any other stored value for
// the check to name. They read the number as the box does; the program writes 0, 1 or nothing.
QList<ValueRange> switches()
{
    // Each check box gives its key, page, label and reading; all of them get the range 0 to 1.
    struct Switch
    {
        const char *key;
        const char *page;
        const char *label;
        Reading reading;
    };
    // Most boxes read decimal; those marked Reading::CStyle read the number C-style, so the check
    // reads it the same way as the page.
    static const Switch all[] = {
        {"canfd_supported", commonPage, QT_TRANSLATE_NOOP("ValueRange", "CAN FD supported"), Reading::Decimal},
        {"init_static_variables", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Initialization of managed variables"),
         Reading::Decimal},
        {"compact_array_description", commonPage,
         QT_TRANSLATE_NOOP("ValueRange", "Use compact array definitions if applicable"), Reading::Decimal},
        {"generate_generation_counter", commonPage,
         QT_TRANSLATE_NOOP("ValueRange", "Generate generation counter in gen_define.h"), Reading::Decimal},
        {"generate_string_defaults", commonPage,
         QT_TRANSLATE_NOOP("ValueRange", "Generate default values for variable strings"), Reading::Decimal},
        {"generate_cpp_output", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Generate cpp output file"), Reading::Decimal},
        {"drv_filter", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Enable CAN Filter (FullCAN)"), Reading::CStyle},
        {"drv_group_filter", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Enable CAN Group Filter"), Reading::CStyle},
        {"sorted_coblist", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Sorted COB List"), Reading::Decimal},
        {"only_one_hb_buffer", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Only one COB for HB Consumer"), Reading::Decimal},
        {"lss_supported", stackPage, QT_TRANSLATE_NOOP("ValueRange", "LSS supported"), Reading::Decimal},
        {"lss_inquiry_supported", stackPage, QT_TRANSLATE_NOOP("ValueRange", "LSS Inquiry services supported"),
         Reading::Decimal},
        {"sdo_blocktransfer_supported", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SDO Block Transfer supported"),
         Reading::Decimal},
        {"sdo_blocktransfer_crc_supported", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SDO Block Transfer CRC Support"),
         Reading::Decimal},
        {"sdo_client_queue_supported", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SDO Client Queue Support"),
         Reading::Decimal},
        {"limit_check", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SDO Limit Check"), Reading::Decimal},
        {"csdo_write_special", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SDO Client Domain Write with special callback"),
         Reading::Decimal},
        {"emcy_routing", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Routing for Emergency supported"), Reading::Decimal},
        {"sdo_routing", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Routing for SDO supported"), Reading::Decimal},
        {"bootup_manager", stackPage, QT_TRANSLATE_NOOP("ValueRange", "NMT Bootup Manager supported"), Reading::Decimal},
        {"config_manager", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Configuration Manager supported"), Reading::Decimal},
        {"sdo_split", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SDO Split Indication supported"), Reading::Decimal},
        {"ask_gen_srdo", stackPage, QT_TRANSLATE_NOOP("ValueRange", "ask before each gen_srdo.c generation"),
         Reading::Decimal},
        {"dynod", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Dynamic Object Dictionary supported"), Reading::Decimal},
        {"bitwise_mapping", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Bitwise PDO Mapping"), Reading::Decimal},
        {"idnego_supported", stackPage, QT_TRANSLATE_NOOP("ValueRange", "ID Negotiation supported"), Reading::Decimal},
        {"1010autostore_by_application", stackPage,
         QT_TRANSLATE_NOOP("ValueRange", "0x1010 auto-store handled by application"), Reading::Decimal},
        {"flyma_supported", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Flying Master supported"), Reading::Decimal},
        {"static_srdo_data", stackPage, QT_TRANSLATE_NOOP("ValueRange", "static declaration for objects mapped in SRDO"),
         Reading::Decimal},
        {"ignore_srdo_data_validation", stackPage, QT_TRANSLATE_NOOP("ValueRange", "ignore SRDO rx data validation"),
         Reading::Decimal},
        {"sdo_client_queue_internal_access_supported", stackPage,
         QT_TRANSLATE_NOOP("ValueRange", "SDO Client Queue internal access supported"), Reading::Decimal},
        {"enable_dynamic", stackPage,
         QT_TRANSLATE_NOOP("ValueRange", "Enable dynamic registration of indication functions"), Reading::Decimal},
        {"usdo_split_indication_supported", stackPage,
         QT_TRANSLATE_NOOP("ValueRange", "USDO Server Split Indication support"), Reading::Decimal},
        // The page writes it with every save; the generators read the structure form from it.
        {"new_init_structure", commonPage, QT_TRANSLATE_NOOP("ValueRange", "New initialization structure"),
         Reading::Decimal},
        {"isotp_supported", commonPage, QT_TRANSLATE_NOOP("ValueRange", "ISO-TP Support"), Reading::Decimal},
        {"udsserver_supported", commonPage, QT_TRANSLATE_NOOP("ValueRange", "UDS Server Support"), Reading::Decimal},
        {"udsclient_supported", commonPage, QT_TRANSLATE_NOOP("ValueRange", "UDS Client Support"), Reading::Decimal},
        {"uds_only_appl_session_check", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Application Session Check only"),
         Reading::Decimal},
        {"uds_only_appl_security_check", commonPage,
         QT_TRANSLATE_NOOP("ValueRange", "Application Security Level Check only"), Reading::Decimal},
        {"uds_client_partial_download", commonPage, QT_TRANSLATE_NOOP("ValueRange", "partial Download Callback"),
         Reading::CStyle},
    };
    QList<ValueRange> ranges;
    // General table, 0 to 1 and whole-project, so isSwitch() holds for each of these.
    for (const Switch &entry : all)
        ranges.append(number(general_, entry.key, entry.page, entry.label, 0, 1, entry.reading));
    // The switches of the further targets, which the generator compares with 1 as those of the
    // first target.
    ranges.append(number(general_, "all_targets", commonPage,
                         QT_TRANSLATE_NOOP("ValueRange", "Generate the settings of all targets"), 0, 1, Reading::CStyle));
    // namesItem lets "%1" stand for any run of digits, so this one range covers
    // "targetsettings_2_endianess", "targetsettings_3_endianess" and so on.
    ranges.append(number(general_, "targetsettings_%1_endianess", commonPage,
                         QT_TRANSLATE_NOOP("ValueRange", "Endianess (Byte-Order) of a target"), 0, 1, Reading::CStyle));
    ranges.append(number(general_, "targetsettings_%1_fullcan", commonPage,
                         QT_TRANSLATE_NOOP("ValueRange", "Enable CAN Filter (FullCAN) of a target"), 0, 1, Reading::CStyle));
    ranges.append(number(general_, "targetsettings_%1_groupfilter", commonPage,
                         QT_TRANSLATE_NOOP("ValueRange", "Enable CAN Group Filter of a target"), 0, 1, Reading::CStyle));
    // The check boxes of the J1939 page, which writes 0 and 1 and reads the number C-style.
    struct J1939Switch
    {
        const char *key;
        const char *label;
    };
    // Two keys hold "%1" as well: one range covers every numbered diagnostic message box.
    static const J1939Switch j1939Switches[] = {
        {"addresscapable", QT_TRANSLATE_NOOP("ValueRange", "Address Claiming")},
        {"bamsupport", QT_TRANSLATE_NOOP("ValueRange", "BAM supported")},
        {"cmdtsupport", QT_TRANSLATE_NOOP("ValueRange", "CMDT supported")},
        {"safetysupport", QT_TRANSLATE_NOOP("ValueRange", "J1939 Safety supported")},
        {"nmea2000support", QT_TRANSLATE_NOOP("ValueRange", "NMEA 2000 supported")},
        {"diagsupport", QT_TRANSLATE_NOOP("ValueRange", "Diagnostic supported")},
        {"diagtoolsupport", QT_TRANSLATE_NOOP("ValueRange", "Diagnostic Tool supported")},
        {"diagsupport_dm%1", QT_TRANSLATE_NOOP("ValueRange", "Diagnostic message supported")},
        {"diagsupport_dmtool%1", QT_TRANSLATE_NOOP("ValueRange", "Diagnostic tool message supported")},
        {"requestsupport", QT_TRANSLATE_NOOP("ValueRange", "Request supported")},
        {"propsupport", QT_TRANSLATE_NOOP("ValueRange", "Proprietary PGNs supported")},
        {"dynsupport", QT_TRANSLATE_NOOP("ValueRange", "Dynamic PGNs supported")},
        {"bitwisemapping", QT_TRANSLATE_NOOP("ValueRange", "Bitwise mapping")},
        {"recalladdrclaims", QT_TRANSLATE_NOOP("ValueRange", "Receive all address claims")},
        {"spnchanged", QT_TRANSLATE_NOOP("ValueRange", "SPN changed indication")},
        {"j1939fd_11bitmultipg", QT_TRANSLATE_NOOP("ValueRange", "J1939 FD 11-bit multi-PG")},
    };
    // Unlike the general list, every J1939 box reads C-style and sits on the J1939 page.
    for (const J1939Switch &entry : j1939Switches)
        ranges.append(number(j1939, entry.key, j1939Page, entry.label, 0, 1, Reading::CStyle));
    // Per-line switches of the check boxes of the UDS and USDO pages.
    ranges.append({general_, "uds_server_active", commonPage, QT_TRANSLATE_NOOP("ValueRange", "UDS server active on the line"),
                   0, 1, -1, -1, Reading::CStyle, Lines::Any, false});
    // These are per-line lists. With Lines::CANopen an element on a line that carries no CANopen
    // is not judged; uds_server_active (Lines::Any) is judged on every line. Because their lines
    // are not Whole, isSwitch() is false for them.
    ranges.append({general_, "usdo_server_enabled", stackPage, QT_TRANSLATE_NOOP("ValueRange", "USDO Server"), 0, 1, -1, -1,
                   Reading::CStyle, Lines::CANopen, false});
    ranges.append({general_, "usdo_client_enabled", stackPage, QT_TRANSLATE_NOOP("ValueRange", "USDO Client"), 0, 1, -1, -1,
                   Reading::CStyle, Lines::CANopen, false});
    // The generator keeps the low byte of the ISO-TP event counts.
    ranges.append(number(general_, "isotp_server_event", commonPage,
                         QT_TRANSLATE_NOOP("ValueRange", "ISO-TP dynamic server events"), 0, 0xFF, Reading::CStyle));
    // 0 to 0xFF, read C-style, one value for the project.
    ranges.append(number(general_, "isotp_client_event", commonPage,
                         QT_TRANSLATE_NOOP("ValueRange", "ISO-TP dynamic client events"), 0, 0xFF, Reading::CStyle));
    return ranges;
}

// The full settings list: the explicit ranges below first, then the indication counts, then the
// switches. find returns the first range that matches table and key, so an earlier entry wins over
// a later one with the same key.
QList<ValueRange> makeSettingRanges()
{
    // 1 to 127, with 255 also allowed and 0 as the unset value; per line, and judged only on lines
    // that carry CANopen.
    ValueRange nodeId = {general_, "co_node_id", stackPage, QT_TRANSLATE_NOOP("ValueRange", "CANopen Default Node-ID"),
                         1, 127, 255, 0, Reading::CStyle, Lines::CANopen, false};
    // 0 is the node-ID of a line whose node-ID function gives it at run time.
    nodeId.unsetWith = "co_node_id_fct";
    // Entries given as braces spell every field: table, key, page, label, minimum, maximum, the
    // also-allowed value, the unset value, the reading, the line scope and whether the bounds are
    // shown in hex.
    QList<ValueRange> ranges = {
    nodeId,
    {general_, "sdo_blocktransfer_block_size", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SDO Block Transfer Block Size"),
     1, 127, -1, -1, Reading::CStyle, Lines::Whole, false},
    {general_, "max_slave_assignment", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Max. Slave Assignment Count"), 0, 127,
     -1, -1, Reading::Decimal, Lines::Whole, false},
    {general_, "usdo_server_cnt", stackPage, QT_TRANSLATE_NOOP("ValueRange", "USDO Server Connection count"), 0, 0xFFFF,
     -1, -1, Reading::CStyle, Lines::CANopen, false},
    {general_, "usdo_client_cnt", stackPage, QT_TRANSLATE_NOOP("ValueRange", "USDO Client Connection Count"), 0, 0xFFFF,
     -1, -1, Reading::CStyle, Lines::CANopen, false},
    {general_, "receivebuffersize", commonPage, QT_TRANSLATE_NOOP("ValueRange", "CAN receive buffer size"), 1, 0xFFFF,
     -1, -1, Reading::Decimal, Lines::Any, false},
    {general_, "transmitbuffersize", commonPage, QT_TRANSLATE_NOOP("ValueRange", "CAN transmit buffer size"), 1, 0xFFFF,
     -1, -1, Reading::Decimal, Lines::Any, false},
    macroOrNumber(general_, "co_timer_interval", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Interval of CPU timer in µs"),
                  1, uintMax),
    // Targets 0 to count - 1; the generator keeps the count in 8 bits.
    number(general_, "targetsettings_cnt", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Number of targets"), 0, 0xFF,
           Reading::CStyle),
    number(general_, "targetsettings_%1_timer", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Timer interval of a target in µs"),
           1, uintMax, Reading::CStyle),
    {general_, "isotp_client_con", commonPage, QT_TRANSLATE_NOOP("ValueRange", "No of ISO-TP Client Connections"), 0,
     0xFF, -1, -1, Reading::Decimal, Lines::Any, false},
    {general_, "isotp_server_con", commonPage, QT_TRANSLATE_NOOP("ValueRange", "No of ISO-TP Server Connections"), 0,
     0xFF, -1, -1, Reading::Decimal, Lines::Any, false},
    {general_, "uds_physical_request_id", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Physical address request CAN-ID"),
     0, 0x1FFFFFFF, -1, -1, Reading::CStyle, Lines::Any, true},
    {general_, "uds_physical_response_id", commonPage,
     QT_TRANSLATE_NOOP("ValueRange", "Physical address response CAN-ID"), 0, 0x1FFFFFFF, -1, -1, Reading::CStyle,
     Lines::Any, true},
    {general_, "uds_functional_request_id", commonPage,
     QT_TRANSLATE_NOOP("ValueRange", "Functional address request CAN-ID"), 0, 0x1FFFFFFF, -1, -1, Reading::CStyle,
     Lines::Any, true},
    {general_, "uds_physical_request_ext_addr", commonPage,
     QT_TRANSLATE_NOOP("ValueRange", "Physical address request: device address"), 0, 0xFF, -1, -1, Reading::CStyle,
     Lines::Any, true},
    {general_, "uds_physical_response_ext_addr", commonPage,
     QT_TRANSLATE_NOOP("ValueRange", "Physical address response: tool address"), 0, 0xFF, -1, -1, Reading::CStyle,
     Lines::Any, true},
    {general_, "uds_functional_request_ext_addr", commonPage,
     QT_TRANSLATE_NOOP("ValueRange", "Functional address request: device address"), 0, 0xFF, -1, -1, Reading::CStyle,
     Lines::Any, true},
    {general_, "uds_client_cnt", commonPage, QT_TRANSLATE_NOOP("ValueRange", "No of UDS Clients"), 0, 0xFF, -1, -1,
     Reading::CStyle, Lines::Any, false},
    // The read-by-periodic-identifier CAN-ID: 0x3FFFFFFF is the "none" the generator writes
    // for an empty element.
    {general_, "uds_rdbip_canid", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Read Data by Periodic Identifier CAN-ID"),
     0, 0x1FFFFFFF, 0x3FFFFFFF, -1, Reading::CStyle, Lines::Any, true},
    // Normal, normal fixed and extended addressing: any other value leaves a member out.
    number(general_, "uds_ext_addressing", commonPage, QT_TRANSLATE_NOOP("ValueRange", "ISO-TP address format"), 0, 2,
           Reading::Decimal, Lines::Any),
    number(general_, "uds_seedkey_length", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Security Seed/Key Length"), 0,
           uintMax, Reading::Decimal),
    number(general_, "uds_session_timeout", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Session Timeout (ms)"), 0,
           uintMax, Reading::Decimal),
    // The structure version is one byte.
    number(general_, "udsserver_version", commonPage, QT_TRANSLATE_NOOP("ValueRange", "UDS Server API Version"), 0, 0xFF,
           Reading::CStyle),
    number(general_, "isotp_dyn_server_ind", commonPage, QT_TRANSLATE_NOOP("ValueRange", "ISO-TP dynamic server indications"),
           0, 0xFF, Reading::Decimal),
    number(general_, "isotp_dyn_client_ind", commonPage, QT_TRANSLATE_NOOP("ValueRange", "ISO-TP dynamic client indications"),
           0, 0xFF, Reading::Decimal),
    number(general_, "isotp_dyn_split_ind", commonPage, QT_TRANSLATE_NOOP("ValueRange", "ISO-TP dynamic split indications"),
           0, 0xFF, Reading::Decimal),
    number(general_, "isotp_dyn_client_txack_ind", commonPage,
           QT_TRANSLATE_NOOP("ValueRange", "ISO-TP dynamic client transmit acknowledge indications"), 0, 0xFF,
           Reading::Decimal),
    // Counts of CAN message objects: the generators add an 8-bit element per line.
    number(general_, "additional_cob_count", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Additional COB objects"), 0, 0xFF,
           Reading::CStyle, Lines::Any),
    number(general_, "user_tx_cob", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Additional user transmit messages"), 0,
           intMax, Reading::Decimal),
    number(general_, "user_rx_cob", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Additional user receive messages"), 0,
           intMax, Reading::Decimal),
    number(general_, "special_virtual_objects", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Special virtual object definition"),
           0, 0xFF, Reading::Decimal),
    number(general_, "sleep_wait_time", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Sleep Mode Waiting Time (ms)"), 0, intMax,
           Reading::Decimal),
    number(general_, "sdo_blocktransfer_min_data", stackPage,
           QT_TRANSLATE_NOOP("ValueRange", "SDO Block Transfer use for data of [n] bytes or larger"), 0, 0xFFFF,
           Reading::Decimal),
    number(general_, "sdo_client_queue_size", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SDO Client Queue Length"), 0,
           intMax, Reading::Decimal),
    number(general_, "event_ssdo_domain_counter", stackPage,
           QT_TRANSLATE_NOOP("ValueRange", "SDO Domain Indication Size (at SDO server read/write access)"), 0, 0xFFFF,
           Reading::CStyle),
    number(general_, "usdo_server_domain_write_ind_size", stackPage,
           QT_TRANSLATE_NOOP("ValueRange", "USDO Domain Indication size in multiple of 60 bytes"), 0, uintMax,
           Reading::CStyle),
    number(general_, "isotp_connection_cnt", stackPage, QT_TRANSLATE_NOOP("ValueRange", "ISO-TP Connection Count"), 0, 0xFF,
           Reading::CStyle),
    // The loop counter is written into the define as C reads it, so it is a C number.
    number(general_, "srdo_loop_counter", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SRDO Loop Counter"), 0, uintMax,
           Reading::CStyle),
    macroOrNumber(general_, "co_srdo_interval", stackPage, QT_TRANSLATE_NOOP("ValueRange", "SRDO Timer Interval in µs"), 1,
                  uintMax),
    // Choices of a box: a stored value it has no entry for is kept by the page and named here.
    number(general_, "endian", commonPage, QT_TRANSLATE_NOOP("ValueRange", "Endianess (Byte-Order)"), 0, 1,
           Reading::CStyle),
    number(general_, "sleep_mode_selection", stackPage, QT_TRANSLATE_NOOP("ValueRange", "Sleep Mode Support"), 0, 2,
           Reading::Decimal),
    // Written into the define as a C number; 0 is no network.
    number(general_, "co_network_id", stackPage, QT_TRANSLATE_NOOP("ValueRange", "CANopen Network-ID"), 0, 127,
           Reading::CStyle),
    {j1939, "startaddress", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Address (start address)"), 0, 253, -1, -1,
     Reading::CStyle, Lines::J1939, true},
    {j1939, "identitynumber", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Identity Number"), 0, 0x1FFFFF, -1, -1,
     Reading::CStyle, Lines::J1939, true},
    {j1939, "manufacturercode", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Manufacturer Code"), 0, 0x7FF, -1, -1,
     Reading::CStyle, Lines::J1939, true},
    {j1939, "ecuinstance", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "ECU Instance"), 0, 7, -1, -1, Reading::CStyle,
     Lines::J1939, false},
    {j1939, "functioninstance", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Function Instance"), 0, 31, -1, -1,
     Reading::CStyle, Lines::J1939, false},
    {j1939, "function", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Function"), 0, 0xFF, -1, -1, Reading::CStyle,
     Lines::J1939, false},
    {j1939, "vehiclesystem", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Vehicle System"), 0, 127, -1, -1,
     Reading::CStyle, Lines::J1939, false},
    {j1939, "vehicleinstance", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Vehicle Instance"), 0, 15, -1, -1,
     Reading::CStyle, Lines::J1939, false},
    {j1939, "industrygroup", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "Industry Group"), 0, 7, -1, -1, Reading::CStyle,
     Lines::J1939, false},
    number(j1939, "sdm_rec_addr_cnt", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "SDM receive address count"), 0, 0xFF,
           Reading::CStyle),
    macroOrNumber(j1939, "sdm_timer_interval", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "SDG Timer Interval (µs)"), 0,
                  intMax),
    number(j1939, "sdm_loop_counter", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "SDG Loop Counter"), 0, uintMax,
           Reading::CStyle),
    // The generator keeps the low byte. The packet count, the buffer sizes and the loop counter
    // are written into their defines as C numbers, so they read as the C compiler reads them; a
    // diagnostic buffer size may be a macro name too.
    number(j1939, "bamcycletime", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "BAM cycle time"), 0, 0xFF, Reading::CStyle),
    number(j1939, "cmdtpackets", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "CMDT packet count"), 0, 0xFF, Reading::CStyle),
    number(j1939, "j1939fd_multipgbuffer", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "J1939 FD multi-PG buffers"), 0, 0xFF,
           Reading::CStyle, Lines::Any),
    macroOrNumber(j1939, "dm_receivesize", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "DM receive buffer size"),
                  0, 0xFFFF),
    macroOrNumber(j1939, "dm_transmitsize", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "DM transmit buffer size"),
                  0, 0xFFFF),
    macroOrNumber(j1939, "dmtool_receivesize", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "DM tool receive buffer size"),
                  0, 0xFFFF),
    macroOrNumber(j1939, "dmtool_transmitsize", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "DM tool transmit buffer size"),
                  0, 0xFFFF),
    // Switches that the generators compare with 1.
    number(j1939, "cia510serversupport", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "CiA 510 SDO server support"), 0, 1,
           Reading::CStyle),
    number(j1939, "cia510clientsupport", j1939Page, QT_TRANSLATE_NOOP("ValueRange", "CiA 510 SDO client support"), 0, 1,
           Reading::CStyle),
    // The device count is written as one byte.
    number(energyBus, "device_cnt", energyBusPage, QT_TRANSLATE_NOOP("ValueRange", "Number of devices"), 0, 0xFF,
           Reading::Decimal),
    number(energyBus, "ebc_max_dev_number", energyBusPage, QT_TRANSLATE_NOOP("ValueRange", "Maximum number of devices"), 0,
           0xFF, Reading::CStyle),
    };
    // Appended after the explicit ranges, so an explicit range of the same table and key would be
    // found first.
    ranges.append(indicationCounts());
    ranges.append(switches());
    return ranges;
}

// Built once during static initialization of this file; find, storedRules and
// ValueRanges::settings all read this one list.
const QList<ValueRange> settingRanges = makeSettingRanges();

// The defaults that are not read as empty (0, off, no name): each is what its page shows while
// the project stores none, so the page, the check and the generators read one value.
struct SettingDefault
{
    // Table and key are compared as exact strings; the value is returned as the default text.
    const char *table;
    const char *key;
    const char *value;
};
// Searched linearly by defaultValue; an item not listed here defaults to an empty text.
constexpr SettingDefault settingDefaults[] = {
    // The CAN queues of a line without its own element.
    {general_, "receivebuffersize", "5"},
    {general_, "transmitbuffersize", "5"},
    // The additional and user CAN messages: none unless counted.
    {general_, "additional_cob_count", "0"},
    {general_, "user_tx_cob", "0"},
    {general_, "user_rx_cob", "0"},
    // The page shows the dynamic indication functions on until they are switched off.
    {general_, "enable_dynamic", "1"},
    // The structure version the UDS page writes; versions 2 and 3 are moved to it.
    {general_, "udsserver_version", "5"},
    // The stack's BAM cycle time in ms.
    {j1939, "bamcycletime", "50"},
    // The generator writes 1 for 0 as well.
    {j1939, "sdm_rec_addr_cnt", "1"},
    {j1939, "dm_receivesize", "200"},
    {j1939, "dm_transmitsize", "200"},
    {j1939, "dmtool_receivesize", "200"},
    {j1939, "dmtool_transmitsize", "200"},
};

// No table, key or page, so none of the setting lookups ever finds these; they bound single cells
// of signal rows, from 0 up to maximum.
constexpr ValueRange signalField(const char *label, quint64 maximum, bool showHex, Reading reading = Reading::CStyle)
{
    return {nullptr, nullptr, nullptr, label, 0, maximum, -1, -1, reading, Lines::Whole, showHex};
}

// Compares with the range's key pattern, so a "%1" key matches any number in its place.
bool names(const ValueRange &range, const QString &key)
{
    return ValueRanges::namesItem(range.key, key);
}

// Linear scan in list order; the table must match exactly and the key may match a "%1" pattern.
const ValueRange *find(const char *table, const QString &key)
{
    for (const ValueRange &range : settingRanges) {
        if (qstrcmp(range.table, table) == 0 && names(range, key))
            return &range;
    }
    return nullptr;
}

bool isMacroName(const QString &text)
{
    return ValueRanges::isCIdentifier(text);
}

// Any table name other than the J1939 and EnergyBus names reads the general settings.
QString storedText(ObjectDataBase *db, const char *table, const QString &key)
{
    if (qstrcmp(table, j1939) == 0)
        return db->getJ1939Setting(key);
    if (qstrcmp(table, energyBus) == 0)
        return db->getEnergyBusSetting(key);
    return db->getGeneralSetting(key);
}

// A stored text, or the item's one default when it is absent or blank.
QString withDefault(const QString &table, const QString &key, const QString &stored)
{
    // A value of spaces only counts as absent: receivebuffersize stored as " " reads as "5".
    return stored.trimmed().isEmpty() ? ValueRanges::defaultValue(table, key) : stored;
}

// Uses the same table choice as storedText, so an unknown table lists the general items.
QStringList storedItems(ObjectDataBase *db, const char *table)
{
    if (qstrcmp(table, j1939) == 0)
        return db->getJ1939SettingItems();
    if (qstrcmp(table, energyBus) == 0)
        return db->getEnergyBusSettingItems();
    return db->getGeneralSettingItems();
}

// Only CANopen and J1939 scopes depend on the line type; Whole and Any apply to every line.
bool applies(const ValueRange &range, LineType type)
{
    switch (range.lines) {
    case Lines::CANopen:
        return ProjectLines::carriesCANopen(type);
    case Lines::J1939:
        return ProjectLines::carriesJ1939(type);
    default:
        return true;
    }
}

// The refusal of the first element of a comma list outside its range, with no lines to
// land on (a UDS service's sessions, a cell typed with no project): every element counts.
QString elementRefusal(const ValueRange &range, const QString &value)
{
    // Each non-blank element is judged, and the first refused one is named. The unset value counts
    // only for a range without unsetWith, because no line is there to read that item for. Example:
    // for co_node_id, "5,0" is refused at 0, while "5,255" passes through the also-allowed value.
    const QStringList elements = value.split(QLatin1Char(','));
    for (const QString &element : elements) {
        if (!element.trimmed().isEmpty() && !range.accepts(element, range.unset >= 0 && !range.unsetWith))
            return range.refusal(element);
    }
    return QString();
}

} // namespace

// ---- Reading a rule's settings ---------------------------------------------------------------

RuleReads::RuleReads(ObjectDataBase *db)
    : db(db)
{
}

// Records "table:key" once, in order of first read, even when db is null; refuse() later copies
// this list into the refusal's items. Without a database the value is empty.
QString RuleReads::stored(const QString &table, const QString &key)
{
    const QString item = table + QLatin1Char(':') + key;
    if (!itemsRead.contains(item))
        itemsRead.append(item);
    // Converted to Latin-1 so that storedText can compare the table with its C-string names.
    return db ? storedText(db, table.toLatin1().constData(), key) : QString();
}

QString RuleReads::general(const QString &key)
{
    return stored(QLatin1String(general_), key);
}

// A blank stored value is replaced by its default before the test: enable_dynamic stored as
// nothing reads as "1" and so counts as on.
bool RuleReads::switchOn(const QString &table, const QString &key)
{
    return ValueRanges::switchOn(table, key, withDefault(table, key, stored(table, key)));
}

PerLineList RuleReads::list(const QString &table, const QString &key)
{
    // The stored text is read through stored(), so the item is recorded; the list is built over
    // the project's current lines with the key's own default.
    return PerLineList(stored(table, key), lines(), PerLineList::defaultFor(key));
}

LineType RuleReads::lineType(quint8 line)
{
    // The line's type item is read through general(), so a rule that asks for a line type records
    // that item among its reads.
    return ProjectLines::lineType(general(ProjectLines::lineTypeItem(line)));
}

QList<quint8> RuleReads::lines() const
{
    // Without a database there are no lines, and callers then judge every element of a list.
    return db ? db->getLineList() : QList<quint8>();
}

// Judges the one element a per-line list gives for line; an empty text means the element is
// accepted. Each step that consults another item reads it through this RuleReads, so the refusal
// records it.
QString RuleReads::lineRefusal(const ValueRange &range, const QString &table, const QString &stored, quint8 line)
{
    // The element the generators write for the line: its own piece, or the last one for a
    // line beyond the list. A blank one is a line not set.
    const QString element = PerLineList(stored, lines(), QString()).storedElement(line);
    // A blank element is a line without its own value and is never refused here.
    if (element.trimmed().isEmpty())
        return QString();
    // An element of a line of another protocol is written as no value of this one.
    if ((range.lines == Lines::CANopen || range.lines == Lines::J1939) && !applies(range, lineType(line)))
        return QString();
    // The unset value is taken everywhere, or on a line whose unsetWith element is set.
    bool unsetTaken = range.unset >= 0;
    if (unsetTaken && range.unsetWith)
        unsetTaken = !list(table, QLatin1String(range.unsetWith)).storedElement(line).trimmed().isEmpty();
    return range.accepts(element, unsetTaken) ? QString() : range.refusal(element);
}

// Exact, case-sensitive match on "table:key", the same form stored() records.
bool SettingRefusal::concerns(const QString &table, const QString &key) const
{
    return items.contains(table + QLatin1Char(':') + key);
}

QString ValueRange::name() const
{
    return translated(label);
}

// Example: co_node_id gives "1 to 127 or 255". With showHex the hex bounds come first and the
// decimal ones follow in brackets; the also-allowed value is always written in decimal.
QString ValueRange::rangeText() const
{
    // Values up to 9 read the same in either base, so they are written without "0x".
    const auto number = [this](quint64 value) {
        return showHex && value > 9 ? QStringLiteral("0x") + QString::number(value, 16).toUpper()
                                    : QString::number(value);
    };
    QString text = translated(QT_TRANSLATE_NOOP("ValueRange", "%1 to %2")).arg(number(minimum), number(maximum));
    if (showHex && maximum > 9) {
        text += QStringLiteral(" (%1)").arg(
            translated(QT_TRANSLATE_NOOP("ValueRange", "%1 to %2")).arg(minimum).arg(maximum));
    }
    if (alsoAllowed >= 0)
        text = translated(QT_TRANSLATE_NOOP("ValueRange", "%1 or %2")).arg(text).arg(alsoAllowed);
    return text;
}

// The reading decides which helper parses the text; the same text can therefore read as a number
// in one range and fail in another.
quint64 ValueRange::read(const QString &text, bool *ok) const
{
    return reading == Reading::Decimal ? Helper::toUnsignedDecimal(text, ok) : Helper::toUInt64(text, ok);
}

// Without a line, the unset value counts only when no other item decides it, that is, when
// unsetWith is not set.
bool ValueRange::accepts(const QString &text) const
{
    return accepts(text, !unsetWith);
}

// A macro name is accepted before any number is read. The text must read as a number and be within
// the bounds, be the also-allowed value, or be the unset value when unsetTaken is true.
bool ValueRange::accepts(const QString &text, bool unsetTaken) const
{
    if (macroName && isMacroName(text))
        return true;
    bool ok = false;
    const quint64 value = read(text, &ok);
    return ok
           && ((value >= minimum && value <= maximum) || (alsoAllowed >= 0 && value == quint64(alsoAllowed))
               || (unsetTaken && unset >= 0 && value == quint64(unset)));
}

// The refused text is quoted trimmed, and the message ends with the range's rangeText().
QString ValueRange::refusal(const QString &text) const
{
    if (macroName) {
        return translated(QT_TRANSLATE_NOOP("ValueRange",
                                             "%1: \"%2\" is refused; the value must be a number from %3 or a macro name."))
            .arg(name(), text.trimmed(), rangeText());
    }
    return translated(QT_TRANSLATE_NOOP("ValueRange", "%1: \"%2\" is refused; the value must be a number from %3."))
        .arg(name(), text.trimmed(), rangeText());
}

// True only for a plain whole-project 0-to-1 range: lss_supported is a switch, while
// uds_server_active (per line) and nodeId (extra values) are not.
bool ValueRange::isSwitch() const
{
    return minimum == 0 && maximum == 1 && alsoAllowed < 0 && unset < 0 && !macroName && lines == Lines::Whole;
}

// Characters a field needs for the largest allowed value; 0 means no fixed width (macro names and
// per-line lists). Example: bamcycletime, C-style with maximum 0xFF, needs max(3 for "255", 2+2
// for a prefix and "ff", 1+3 for a prefix and "377") = 4.
int ValueRange::textWidth() const
{
    if (macroName || lines != Lines::Whole)
        return 0;
    quint64 largest = maximum;
    // Negative fields are absent and count as 0.
    for (const qint64 other : {alsoAllowed, unset})
        largest = std::max(largest, other < 0 ? quint64(0) : quint64(other));
    qsizetype width = QString::number(largest).size();
    if (reading == Reading::CStyle) {
        width = std::max({width, 2 + QString::number(largest, 16).size(), 1 + QString::number(largest, 8).size()});
    }
    return int(width);
}

const QList<ValueRange> &ValueRanges::settings()
{
    return settingRanges;
}

const ValueRange *ValueRanges::generalSetting(const QString &key)
{
    return find(general_, key);
}

// Only the first "%1" is a hole. Example: "targetsettings_%1_timer" against
// "targetsettings_12_timer" splits into head "targetsettings_", tail "_timer" and digits "12", and
// matches.
bool ValueRanges::namesItem(const char *pattern, const QString &item)
{
    const QLatin1String text(pattern);
    const qsizetype hole = text.indexOf(QLatin1String("%1"));
    if (hole < 0)
        return item == text;
    const QLatin1String head = text.left(hole);
    const QLatin1String tail = text.sliced(hole + 2);
    // At least one character must lie between head and tail, so "targetsettings__timer" does not
    // match.
    if (item.size() <= head.size() + tail.size() || !item.startsWith(head) || !item.endsWith(tail))
        return false;
    const QStringView digits = QStringView(item).sliced(head.size(), item.size() - head.size() - tail.size());
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
}

// Only the three settings tables have ranges; any other table name gives nullptr.
const ValueRange *ValueRanges::setting(const QString &table, const QString &key)
{
    for (const char *name : {general_, j1939, energyBus}) {
        if (table == QLatin1String(name))
            return find(name, key);
    }
    return nullptr;
}

// A key with no range is read with the C-style helper, as the C text of a setting without a range
// is.
quint64 ValueRanges::generalNumber(const QString &key, const QString &text, bool *ok)
{
    const ValueRange *range = generalSetting(key);
    return range ? range->read(text, ok) : Helper::toUInt64(text, ok);
}

quint64 ValueRanges::j1939Number(const QString &key, const QString &text, bool *ok)
{
    const ValueRange *range = j1939Setting(key);
    return range ? range->read(text, ok) : Helper::toUInt64(text, ok);
}

const ValueRange *ValueRanges::j1939Setting(const QString &key)
{
    return find(j1939, key);
}

const ValueRange &ValueRanges::spnNumber()
{
    // Built on the first call; SPN bounds are shown in hex, since showHex is true.
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "SPN"), 0x7FFFF, true);
    return range;
}

const ValueRange &ValueRanges::pgnNumber()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "PGN"), 0x3FFFF, true);
    return range;
}

const ValueRange &ValueRanges::standardCanId()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Standard CAN-ID (11-bit)"), 0x7FF, true);
    return range;
}

const ValueRange &ValueRanges::extendedCanId()
{
    static const ValueRange range =
        signalField(QT_TRANSLATE_NOOP("ValueRange", "Extended CAN-ID (29-bit)"), 0x1FFFFFFF, true);
    return range;
}

const ValueRange &ValueRanges::cycleTime()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Cycle Time (ms)"), 0xFFFF, false);
    return range;
}

const ValueRange &ValueRanges::inhibitTime()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Inhibit Time (ms)"), 0xFFFF, false);
    return range;
}

const ValueRange &ValueRanges::priority()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Priority"), 7, false);
    return range;
}

const ValueRange &ValueRanges::sourceAddressCount()
{
    static const ValueRange range =
        signalField(QT_TRANSLATE_NOOP("ValueRange", "Multiple Source Address Reception"), 0xFF, false);
    return range;
}

const ValueRange &ValueRanges::bitPosition()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Pos"), 0xFFFF, false);
    return range;
}

const ValueRange &ValueRanges::bitCount()
{
    // The bit count reads decimal, unlike the C-style signal fields above.
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Bits"), 0xFFFF, false, Reading::Decimal);
    return range;
}

const ValueRange &ValueRanges::slot()
{
    static const ValueRange range =
        signalField(QT_TRANSLATE_NOOP("ValueRange", "Slot/Data Format"), 0xFFFF, false, Reading::Decimal);
    return range;
}

const ValueRange &ValueRanges::elementPosition()
{
    static const ValueRange range = signalField(QT_TRANSLATE_NOOP("ValueRange", "Position"), 0xFFFF, false, Reading::Decimal);
    return range;
}

// A field with no settings table or key, checked element by element; 0x40 to 0xFF, shown in hex.
const ValueRange &ValueRanges::manufacturerSession()
{
    // A list: each session is checked; sessions are one byte, and those below 0x40 are the
    // standard ones with boxes of their own.
    static const ValueRange range = {nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("ValueRange", "Manufacturer Sessions"),
                                     0x40, 0xFF, -1, -1, Reading::CStyle, Lines::Any, true};
    return range;
}

// Sums every element of the key's general list that reads as a number in the key's range; an
// element that does not read adds nothing. No database gives 0.
quint64 ValueRanges::lineTotal(ObjectDataBase *db, const QString &key)
{
    quint64 total = 0;
    if (!db)
        return total;
    const QStringList elements = db->getGeneralSettingList(key).elements();
    for (const QString &element : elements) {
        bool ok = false;
        const quint64 value = generalNumber(key, element, &ok);
        if (ok)
            total += value;
    }
    return total;
}

namespace {

// A refusal with the items read to reach it.
void refuse(QList<SettingRefusal> &refusals, const RuleReads &reads, const QString &text)
{
    // Takes a copy of what reads has recorded so far, so the refusal names exactly the items the
    // rule consulted before refusing.
    refusals.append({text, reads.items()});
}

// Drops the items and keeps only the texts, in rule order.
QStringList texts(const QList<SettingRefusal> &refusals)
{
    QStringList result;
    for (const SettingRefusal &refusal : refusals)
        result.append(refusal.text);
    return result;
}

// Rules over sums and combinations that no single value's range can express.
QList<SettingRefusal> totalRules(ObjectDataBase *db)
{
    QList<SettingRefusal> refusals;
    if (!db)
        return refusals;
    // The stack counts its CAN queues in 16 bits.
    for (const char *key : {"receivebuffersize", "transmitbuffersize"}) {
        // A fresh RuleReads for each key keeps each refusal's items to that key alone.
        RuleReads reads(db);
        const QString item = QLatin1String(key);
        const ValueRange *range = ValueRanges::generalSetting(item);
        const QString stored = reads.general(item);
        // Example: two lines with 40000 and 30000 add up to 70000, which is refused here even
        // though each element lies within 1 to 65535.
        const quint64 total = ValueRanges::lineTotal(db, item);
        // A size out of range is named on its own.
        if (total <= 0xFFFF || !ValueRanges::storedRefusal(db, QLatin1String(general_), item, stored).isEmpty())
            continue;
        refuse(refusals, reads,
               translated(QT_TRANSLATE_NOOP("ValueRange",
                                            "%1, %2: the %3 of all lines add up to %4; the stack counts them in "
                                            "16 bits, at most 65535."))
                   .arg(translated(range->page), item, range->name())
                   .arg(total));
    }
    // EB_VIRTUAL_DEV_CNT counts the devices but a security extension: with no device left
    // beside it the define would wrap to 255.
    RuleReads devices(db);
    // The item names are listed directly from the database; only the values read through devices
    // are recorded.
    const QStringList energyBusItems = db->getEnergyBusSettingItems();
    const bool securityExtension = std::any_of(energyBusItems.cbegin(), energyBusItems.cend(), [&devices](const QString &item) {
        // As the generator reads it: a kind that is no number is 0 too.
        return item.startsWith(QLatin1String("sec_")) && item.endsWith(QLatin1String("_kind"))
               && Helper::toDecimal(devices.stored(QLatin1String(energyBus), item)) == 0;
    });
    // Refused only when a device_cnt item exists and reads as decimal 0; a missing item is not
    // judged.
    if (securityExtension && energyBusItems.contains(QStringLiteral("device_cnt"))) {
        bool ok = false;
        const quint64 count = Helper::toUnsignedDecimal(devices.stored(QLatin1String(energyBus), QStringLiteral("device_cnt")), &ok);
        if (ok && count == 0) {
            refuse(refusals, devices,
                   translated(QT_TRANSLATE_NOOP("ValueRange",
                                                "%1, device_cnt: a security extension needs a device beside "
                                                "it; the device count 0 would be generated as 255."))
                       .arg(translated(energyBusPage)));
        }
    }
    // UDS_CLIENT_CNT: the stack counts the clients of all lines in one byte.
    RuleReads clients(db);
    // Read through clients, so the switch is recorded; a blank value has no default and reads as
    // off.
    if (clients.switchOn(QLatin1String(general_), QStringLiteral("udsclient_supported"))) {
        const QString key = QStringLiteral("uds_client_cnt");
        const PerLineList counts = clients.list(QLatin1String(general_), key);
        quint64 total = 0;
        for (const QString &element : counts.elements())
            total += ValueRanges::generalNumber(key, element);
        // Skipped when the stored value has a range refusal of its own, so that one fault is not
        // named twice.
        if (total > 0xFF && ValueRanges::storedRefusal(db, QLatin1String(general_), key, db->getGeneralSetting(key)).isEmpty()) {
            const ValueRange *range = ValueRanges::generalSetting(key);
            refuse(refusals, clients,
                   translated(QT_TRANSLATE_NOOP("ValueRange",
                                                "%1, %2: the %3 of all lines add up to %4; the stack counts "
                                                "them in 8 bits, at most 255."))
                       .arg(translated(range->page), key, range->name())
                       .arg(total));
        }
    }
    return refusals;
}

} // namespace

QStringList ValueRanges::totalRefusals(ObjectDataBase *db)
{
    return texts(totalRules(db));
}

// Sessions of a UDS service: 1 to 0xFF, shown in hex.
const ValueRange &ValueRanges::udsSession()
{
    static const ValueRange range = {nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("ValueRange", "Sessions"),
                                     1, 0xFF, -1, -1, Reading::CStyle, Lines::Any, true};
    return range;
}

const ValueRange &ValueRanges::securityLevel()
{
    // Written into the security level table as a C number of one byte.
    static const ValueRange range = {nullptr, nullptr, nullptr, QT_TRANSLATE_NOOP("ValueRange", "Security Levels"),
                                     0, 0xFF, -1, -1, Reading::CStyle, Lines::Any, true};
    return range;
}

QStringList ValueRanges::udsServiceRefusals(ObjectDataBase *db)
{
    QStringList refusals;
    if (!db)
        return refusals;
    for (quint8 line : db->getLineList()) {
        for (int sid = 0x10; sid <= 0xFE; ++sid) {
            const UDS::SID id = UDS::SID(sid);
            if (!db->isUDSServiceActive(line, id))
                continue;
            const QString where = translated(QT_TRANSLATE_NOOP("ValueRange", "UDS Services, line %1, service 0x%2"))
                                      .arg(line)
                                      .arg(QString::number(sid, 16).toUpper());
            // The two lists are checked in the same way, each paired with its own range.
            for (const auto &[range, stored] : {std::pair{&udsSession(), db->getUDSServiceSessions(line, id)},
                                                std::pair{&securityLevel(), db->getUDSServiceUserLevels(line, id)}}) {
                const QString refusal = elementRefusal(*range, stored);
                if (!refusal.isEmpty())
                    refusals.append(QStringLiteral("%1: %2").arg(where, refusal));
            }
        }
    }
    return refusals;
}

// Judges a value typed for line before it is stored. Blank is accepted; a whole-project range
// judges the text alone; a per-line list without a database, key or lines judges every element.
// Otherwise the text is placed into the stored list and the lines whose element it changes are
// judged.
QString ValueRanges::typedRefusal(ObjectDataBase *db, const ValueRange &range, const QString &typed, quint8 line)
{
    if (typed.trimmed().isEmpty())
        return QString();
    if (range.lines == Lines::Whole)
        return range.accepts(typed) ? QString() : range.refusal(typed);
    RuleReads reads(db);
    const QList<quint8> lines = reads.lines();
    if (!db || !range.key || lines.isEmpty())
        return elementRefusal(range, typed);
    // Each line is judged by the element it reads once the typed text is stored for line (a
    // comma list landing on line and the lines after it; lines beyond it take its last
    // element); the lines it leaves as they were are the check's to name.
    const QString table = QLatin1String(range.table);
    // The stored list before the edit is read through reads, so the key is recorded.
    const PerLineList before = reads.list(table, QLatin1String(range.key));
    const QString after = before.withElement(line, typed);
    const PerLineList written(after, lines, QString());
    for (const quint8 other : lines) {
        // The typed line is always judged, even when its element does not change.
        if (written.storedElement(other) == before.storedElement(other) && other != line)
            continue;
        const QString refusal = reads.lineRefusal(range, table, after, other);
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}

namespace {

// The refusals of a ranged setting key stored as stored, each naming page, item and line. A
// per-line list is judged line by line, each by the element the generators write for it.
void rangeRules(ObjectDataBase *db, const ValueRange &range, const QString &key, const QString &stored,
                QList<SettingRefusal> &refusals)
{
    const QString table = QLatin1String(range.table);
    const QString where = translated(range.page) + QStringLiteral(", ") + key;
    // A whole-project value is judged as a whole, in its range's reading.
    if (range.lines == Lines::Whole) {
        RuleReads reads(db);
        // Recorded before judging, because the value was handed in rather than read, and the
        // refusal must still list its item.
        reads.stored(table, key);
        if (!stored.trimmed().isEmpty() && !range.accepts(stored))
            refuse(refusals, reads, QStringLiteral("%1: %2").arg(where, range.refusal(stored)));
        return;
    }
    const QList<quint8> lines = db ? db->getLineList() : QList<quint8>();
    // Without lines every element is judged, the unset value only when no unsetWith decides it.
    if (lines.isEmpty()) {
        // No line to land on: every element is judged.
        RuleReads reads(db);
        reads.stored(table, key);
        const QString refusal = elementRefusal(range, stored);
        if (!refusal.isEmpty())
            refuse(refusals, reads, QStringLiteral("%1: %2").arg(where, refusal));
        return;
    }
    for (const quint8 line : lines) {
        // One RuleReads per line, so each line's refusal carries the extra items its judgement
        // read, such as the line type and the unsetWith element.
        RuleReads reads(db);
        reads.stored(table, key);
        const QString refusal = reads.lineRefusal(range, table, stored, line);
        if (!refusal.isEmpty()) {
            refuse(refusals, reads,
                   QStringLiteral("%1%2: %3")
                       .arg(where, translated(QT_TRANSLATE_NOOP("ValueRange", " of line %1")).arg(line), refusal));
        }
    }
}

// Checks every range against the stored project. A "%1" key is expanded into each stored item it
// names, such as every "targetsettings_<n>_timer"; a plain key is checked even when not stored,
// and a blank value is never refused.
QList<SettingRefusal> storedRules(ObjectDataBase *db)
{
    QList<SettingRefusal> refusals;
    if (!db)
        return refusals;
    for (const ValueRange &range : settingRanges) {
        QStringList keys;
        if (QLatin1String(range.key).contains(QLatin1String("%1"))) {
            const QStringList items = storedItems(db, range.table);
            for (const QString &item : items) {
                if (names(range, item))
                    keys.append(item);
            }
        } else {
            keys.append(QLatin1String(range.key));
        }
        for (const QString &key : std::as_const(keys))
            rangeRules(db, range, key, storedText(db, range.table, key), refusals);
    }
    return refusals;
}

} // namespace

// Judges a value proposed for table and key against the current lines, returning only the first
// refusal found. Unknown items and blank values give an empty text.
QString ValueRanges::storedRefusal(ObjectDataBase *db, const QString &table, const QString &key, const QString &value)
{
    const ValueRange *range = setting(table, key);
    if (!range || value.trimmed().isEmpty())
        return QString();
    if (range->lines == Lines::Whole)
        return range->accepts(value) ? QString() : range->refusal(value);
    RuleReads reads(db);
    const QList<quint8> lines = reads.lines();
    // With no lines to land on, every element is judged as typedRefusal does in that case.
    if (lines.isEmpty())
        return elementRefusal(*range, value);
    for (const quint8 line : lines) {
        const QString refusal = reads.lineRefusal(*range, table, value, line);
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}

QStringList ValueRanges::storedRefusals(ObjectDataBase *db)
{
    return texts(storedRules(db));
}

// ---- A stored setting as generated C writes it ----------------------------------------------

QString SettingCText::literal() const
{
    // Blank writes nothing and a macro writes its name unchanged. A number gets the "u" suffix so
    // that C reads it unsigned: "0x1F" becomes "0x1Fu". A refused text is written as "0u".
    switch (form) {
    case Form::Blank:
        return QString();
    case Form::Macro:
        return text;
    case Form::Number:
    case Form::Refused:
        break;
    }
    return text + QLatin1Char('u');
}

namespace {

// range nullptr: a setting without a range.
SettingCText settingCText(const ValueRange *range, const QString &value)
{
    // Left default-constructed for a blank value.
    SettingCText result;
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return result;
    // A name is taken only where the range allows macros; elsewhere it fails the numeric read and
    // becomes Refused.
    if (range && range->macroName && isMacroName(trimmed)) {
        result.form = SettingCText::Form::Macro;
        result.text = trimmed;
        return result;
    }
    bool ok = false;
    // Without a range the C-style helper reads the value.
    result.value = range ? range->read(trimmed, &ok) : Helper::toUInt64(trimmed, &ok);
    if (!ok) {
        result.form = SettingCText::Form::Refused;
        // A refused value is written as 0, so that the generated C still compiles.
        result.text = QStringLiteral("0");
        return result;
    }
    result.form = SettingCText::Form::Number;
    // A C-style number that begins with a digit is a C literal of the same value; a sign, or a
    // decimal reading of a leading zero, is written as the plain number.
    const bool cStyle = !range || range->reading == ValueRange::Reading::CStyle;
    const QChar first = trimmed.at(0);
    const bool literal = first >= QLatin1Char('0') && first <= QLatin1Char('9');
    result.text = cStyle && literal ? trimmed : QString::number(result.value);
    return result;
}

} // namespace

SettingCText ValueRanges::cText(const QString &table, const QString &key, const QString &value)
{
    return settingCText(setting(table, key), value);
}

SettingCText ValueRanges::cText(const ValueRange &range, const QString &value)
{
    return settingCText(&range, value);
}

// ---- Names ---------------------------------------------------------------------------------

bool ValueRanges::isCIdentifier(const QString &text)
{
    // Trimmed, then ASCII only: a letter or "_" first, then letters, digits or "_". "_x1" passes;
    // "1x", "a-b" and non-ASCII letters fail.
    const QString name = text.trimmed();
    const auto letter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || c == QLatin1Char('_');
    };
    if (name.isEmpty() || !letter(name.at(0)))
        return false;
    return std::all_of(name.begin(), name.end(), [&letter](QChar c) {
        return letter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    });
}

namespace {

// The keywords of C (C99 to C23) and C++ (to C++20): the generated C may be compiled as C++
// too ("generate_cpp_output").
const char *const keywords[] = {
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128", "_Decimal32", "_Decimal64",
    "_Generic", "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local", "alignas", "alignof", "and", "and_eq",
    "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch", "char", "char16_t", "char32_t", "char8_t",
    "class", "co_await", "co_return", "co_yield", "compl", "concept", "const", "const_cast", "consteval", "constexpr",
    "constinit", "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long",
    "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
    "protected", "public", "register", "reinterpret_cast", "requires", "restrict", "return", "short", "signed",
    "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};

// The prefixes of the macros the generators write into gen_define.h and the other generated
// headers (the stack's name spaces: CO_, CORE_ and GEN_ for the CANopen stack, the V4 core and
// the generator, and one for each further protocol and service).
const char *const generatedPrefixes[] = {"CO_",    "CORE_",   "CANOPEN_", "GEN_",      "J1939_", "SDG_",
                                         "SRDO_",  "ISOTP_",  "UDS_",     "UDSCLIENT_", "RAWCAN_", "EB_"};
// Further names the generated files define or take from the stack's headers: the user message
// counts, the stack's types and results. The guards of the targets (an identifier, or
// "TARGET_<n>" for an empty one) are names of the project; the name rules compare them.
const char *const generatedNames[] = {
    "USER_RECEIVE_MSG_CNT", "USER_TRANSMIT_MSG_CNT", "CAN_MULTI_LINE", "CAN_MULTI_LINE_CNT", "NULL", "BOOL_T", "RET_T", "RET_OK",
    "UNSIGNED8", "UNSIGNED16", "UNSIGNED24", "UNSIGNED32", "UNSIGNED40", "UNSIGNED48", "UNSIGNED56", "UNSIGNED64",
    "INTEGER8", "INTEGER16", "INTEGER24", "INTEGER32", "INTEGER40", "INTEGER48", "INTEGER56", "INTEGER64",
    "REAL32", "REAL64", "OCTET_STRING", "VIS_STRING", "UNICODE_STRING", "EXTERN_DECL", "CAN_LINE_TYPE",
    "CAN_LINE_ARRAY_DECL", "MP_PROTOCOL_TYPE_T", "MP_PROT_TYPE_CANOPEN", "MP_PROT_TYPE_J1939", "MP_PROT_TYPE_RAWCAN",
    "MP_PROT_TYPE_UDS", "MP_PROT_TYPE_UNKNOWN"};

// The indication functions: "fct_nmt", "usdo_server_read_ind_function" and their siblings.
bool isFunctionSetting(const QString &item)
{
    // Examples: "fct_nmt" and "usdo_server_read_ind_function" are function settings;
    // "usdo_server_cnt" and "co_node_id_fct" are not.
    return item.startsWith(QLatin1String("fct_"))
           || (item.startsWith(QLatin1String("usdo_")) && item.endsWith(QLatin1String("_function")));
}

// The value is quoted trimmed; where is empty for a whole-project item or names the line.
QString nameRefusal(const char *page, const QString &item, const QString &where, const QString &value)
{
    return translated(QT_TRANSLATE_NOOP("ValueRange",
                                        "%1, %2%3: \"%4\" is refused; the generated C takes it as a name, so it must "
                                        "be a C identifier (a letter or \"_\", then letters, digits and \"_\")."))
        .arg(translated(page), item, where, value.trimmed());
}

} // namespace

// Checked in order: exact keyword, then prefix, then generated name, all case-sensitive, so
// "CO_start" clashes while "co_start" does not. The generated names go through namesItem; none of
// them holds "%1", so each is compared whole.
ValueRanges::NameClash ValueRanges::nameClash(const QString &name)
{
    const QString trimmed = name.trimmed();
    for (const char *keyword : keywords) {
        if (trimmed == QLatin1String(keyword))
            return NameClash::Keyword;
    }
    for (const char *prefix : generatedPrefixes) {
        if (trimmed.startsWith(QLatin1String(prefix)))
            return NameClash::Generated;
    }
    for (const char *generated : generatedNames) {
        if (namesItem(generated, trimmed))
            return NameClash::Generated;
    }
    return NameClash::None;
}

// Settings whose value the generated C takes as a name: the node-ID function, the target
// identifiers and the indication functions.
bool ValueRanges::isNameSetting(const QString &item)
{
    return item == QLatin1String("co_node_id_fct") || item == QLatin1String("target_id")
           || namesItem("targetsettings_%1_targetid", item) || isFunctionSetting(item);
}

namespace {

// The further targets written, read through reads (see ValueRanges::writtenFurtherTargets).
QList<int> furtherTargets(RuleReads &reads)
{
    // Further targets are numbered from 1 and target 0 is the first one. With all_targets on,
    // every target from 1 to count - 1 is written: a count of 3 gives 1 and 2. Otherwise only the
    // active target is written, when it is above 0 and the count is at least 2.
    QList<int> targets;
    const SettingCText count =
        ValueRanges::cText(QLatin1String(general_), QStringLiteral("targetsettings_cnt"), reads.general(QStringLiteral("targetsettings_cnt")));
    // A count outside its range is refused on its own.
    if (count.value > 0xFF)
        return targets;
    // Read through reads, so a rule that asks for the targets records the mode, the count and the
    // active item.
    if (ValueRanges::switchOn(QLatin1String(general_), QStringLiteral("all_targets"), reads.general(QStringLiteral("all_targets")))) {
        for (int t = 1; t < int(count.value); ++t)
            targets.append(t);
        return targets;
    }
    bool ok = false;
    // Read as a signed number, so a negative active target is simply not written.
    const qint64 active = Helper::toInt64(reads.general(QStringLiteral("targetsettings_active")), &ok);
    if (ok && active > 0 && count.value >= 2)
        targets.append(int(active));
    return targets;
}

// Refuses values the generated C would take as names but cannot use: values that are not
// identifiers, keywords, names the generated files define, node-ID or indication functions named
// like a target guard, and two targets with the same identifier.
QList<SettingRefusal> nameRules(ObjectDataBase *db)
{
    QList<SettingRefusal> refusals;
    if (!db)
        return refusals;
    // The guards the all-targets mode defines: a function of that name would be replaced by
    // "1u".
    const auto readGuards = [](RuleReads &reads) {
        QHash<QString, QString> guards;
        if (!ValueRanges::switchOn(QLatin1String(general_), QStringLiteral("all_targets"),
                                   reads.general(QStringLiteral("all_targets"))))
            return guards;
        for (const int target : QList<int>{0} + furtherTargets(reads)) {
            const QString item =
                target == 0 ? QStringLiteral("target_id") : QStringLiteral("targetsettings_%1_targetid").arg(target);
            const QString stored = reads.general(item).trimmed();
            const QString id = stored.isEmpty() ? QStringLiteral("TARGET_%1").arg(target) : stored;
            // Keeping the first item makes a refusal name the earliest target that holds the
            // identifier.
            if (!guards.contains(id))
                guards.insert(id, item);
        }
        return guards;
    };
    // One name: not a C identifier, a keyword, a name the generated files define, or (a
    // function's name, againstGuards) the guard of a target.
    const auto judge = [&](RuleReads &reads, const char *page, const QString &item, const QString &where,
                           const QString &value, bool againstGuards) {
        const QString name = value.trimmed();
        if (name.isEmpty())
            return;
        if (!ValueRanges::isCIdentifier(name)) {
            refuse(refusals, reads, nameRefusal(page, item, where, value));
            return;
        }
        switch (ValueRanges::nameClash(name)) {
        case ValueRanges::NameClash::Keyword:
            refuse(refusals, reads,
                   translated(QT_TRANSLATE_NOOP("ValueRange",
                                                "%1, %2%3: \"%4\" is refused; it is a keyword of C or C++, which the "
                                                "generated C cannot take as a name."))
                       .arg(translated(page), item, where, name));
            return;
        case ValueRanges::NameClash::Generated:
            refuse(refusals, reads,
                   translated(QT_TRANSLATE_NOOP("ValueRange",
                                                "%1, %2%3: \"%4\" is refused; the generated files or the stack's "
                                                "headers define that name themselves, so the two would clash."))
                       .arg(translated(page), item, where, name));
            return;
        case ValueRanges::NameClash::None:
            break;
        }
        if (!againstGuards)
            return;
        // Read through the same reads, so a guard refusal also records the mode and the target
        // identifiers.
        const QHash<QString, QString> guards = readGuards(reads);
        if (guards.contains(name)) {
            refuse(refusals, reads,
                   translated(QT_TRANSLATE_NOOP("ValueRange",
                                                "%1, %2%3: \"%4\" is refused; it is the target identifier of %5, which "
                                                "gen_define.h defines as a macro."))
                       .arg(translated(page), item, where, name, guards.value(name)));
        }
    };
    // The node-ID function of each line that carries CANopen: gen_define.h writes NULL for the
    // others.
    const QString functionItem = QStringLiteral("co_node_id_fct");
    // Each CANopen line is judged by its own element of the list, and the refusal names that line.
    for (const quint8 line : db->getLineList()) {
        RuleReads reads(db);
        if (ProjectLines::carriesCANopen(reads.lineType(line)))
            judge(reads, stackPage, functionItem, translated(QT_TRANSLATE_NOOP("ValueRange", " of line %1")).arg(line),
                  reads.list(QLatin1String(general_), functionItem).storedElement(line), true);
    }
    // Item names come from the database, so every stored function setting is judged, whatever its
    // number.
    const QStringList items = db->getGeneralSettingItems();
    for (const QString &item : items) {
        if (!isFunctionSetting(item))
            continue;
        RuleReads reads(db);
        judge(reads, stackPage, item, QString(), reads.general(item), true);
    }
    // The target identifiers are guard macros in the all-targets mode only; an empty one
    // stands for TARGET_<n>.
    RuleReads mode(db);
    if (!ValueRanges::switchOn(QLatin1String(general_), QStringLiteral("all_targets"), mode.general(QStringLiteral("all_targets"))))
        return refusals;
    // Target 0 first, then the further targets in ascending order, so each identifier is compared
    // with those before it.
    const QList<int> targets = QList<int>{0} + furtherTargets(mode);
    for (int k = 0; k < targets.size(); ++k) {
        const auto itemOf = [](int target) {
            return target == 0 ? QStringLiteral("target_id") : QStringLiteral("targetsettings_%1_targetid").arg(target);
        };
        // The rule reads the mode, the targets written and the identifiers up to this one.
        RuleReads reads(db);
        // Called only for its reads: the refusal then lists the mode and the target items as well
        // as the identifier.
        furtherTargets(reads);
        const QString item = itemOf(targets.at(k));
        const QString stored = reads.general(item);
        judge(reads, commonPage, item, QString(), stored, false);
        const QString id = stored.trimmed().isEmpty() ? QStringLiteral("TARGET_%1").arg(targets.at(k)) : stored.trimmed();
        // Example: targets 0, 1 and 2 with target_id "A" and targetsettings_2_targetid "A" refuse
        // target 2, naming target_id. An empty identifier is compared as TARGET_<n>, so a stored
        // "TARGET_1" on target 2 clashes with an empty identifier on target 1.
        for (int j = 0; j < k; ++j) {
            const QString earlierItem = itemOf(targets.at(j));
            const QString earlier = reads.general(earlierItem).trimmed();
            if ((earlier.isEmpty() ? QStringLiteral("TARGET_%1").arg(targets.at(j)) : earlier) != id)
                continue;
            refuse(refusals, reads,
                   translated(QT_TRANSLATE_NOOP("ValueRange",
                                                "%1, %2: the target identifier \"%3\" is %4 too; each target needs an "
                                                "identifier of its own, or both guards would hold."))
                       .arg(translated(commonPage), item, id, earlierItem));
            break;
        }
    }
    return refusals;
}

} // namespace

QStringList ValueRanges::nameRefusals(ObjectDataBase *db)
{
    return texts(nameRules(db));
}

// ---- Defaults ------------------------------------------------------------------------------

QString ValueRanges::defaultValue(const QString &table, const QString &key)
{
    // Linear scan of settingDefaults; the table and key must match exactly.
    for (const SettingDefault &entry : settingDefaults) {
        if (table == QLatin1String(entry.table) && key == QLatin1String(entry.key))
            return QLatin1String(entry.value);
    }
    return QString();
}

// Reads directly, without a RuleReads, and fills in the default for a blank value.
QString ValueRanges::settingValue(ObjectDataBase *db, const QString &table, const QString &key)
{
    return withDefault(table, key, db ? storedText(db, table.toLatin1().constData(), key) : QString());
}

QString ValueRanges::generalValue(ObjectDataBase *db, const QString &key)
{
    return settingValue(db, QLatin1String(general_), key);
}

QString ValueRanges::j1939Value(ObjectDataBase *db, const QString &key)
{
    return settingValue(db, QLatin1String(j1939), key);
}

// ---- Switches ------------------------------------------------------------------------------

bool ValueRanges::switchOn(const QString &table, const QString &key, const QString &value)
{
    // On only when the value reads as exactly 1 in the range's reading; 2, a macro name or a text
    // that does not read is off.
    const SettingCText read = cText(table, key, value);
    return read.form == SettingCText::Form::Number && read.value == 1;
}

bool ValueRanges::switchOn(ObjectDataBase *db, const QString &table, const QString &key)
{
    // The default is applied first: enable_dynamic with nothing stored is on.
    return switchOn(table, key, settingValue(db, table, key));
}

// False for an unknown table or key.
bool ValueRanges::isSwitch(const QString &table, const QString &key)
{
    const ValueRange *range = setting(table, key);
    return range && range->isSwitch();
}

// ---- Targets -------------------------------------------------------------------------------

QList<int> ValueRanges::writtenFurtherTargets(ObjectDataBase *db)
{
    if (!db)
        return QList<int>();
    RuleReads reads(db);
    return furtherTargets(reads);
}

namespace {

// Each further target the generators write needs its own timer interval; a blank one is refused.
QList<SettingRefusal> targetRules(ObjectDataBase *db)
{
    QList<SettingRefusal> refusals;
    if (!db)
        return refusals;
    RuleReads targets(db);
    for (const int target : furtherTargets(targets)) {
        // A fresh reads per target that repeats the target reading, so the refusal lists the mode
        // and count items as well as the timer item.
        RuleReads reads(db);
        furtherTargets(reads);
        const QString item = QStringLiteral("targetsettings_%1_timer").arg(target);
        if (reads.general(item).trimmed().isEmpty()) {
            refuse(refusals, reads,
                   translated(QT_TRANSLATE_NOOP("ValueRange",
                                                "%1, %2: the timer interval of target %3 is not set; give the "
                                                "interval in µs, as for the first target."))
                       .arg(translated(commonPage), item)
                       .arg(target));
        }
    }
    return refusals;
}

QList<SettingRefusal> lssRules(ObjectDataBase *db)
{
    QList<SettingRefusal> refusals;
    if (!db)
        return refusals;
    const QString key = QStringLiteral("co_node_id");
    const ValueRange *nodeId = ValueRanges::generalSetting(key);
    for (const quint8 line : db->getLineList()) {
        RuleReads reads(db);
        // lss_supported is one project-wide value, so once it is on no line can be refused. It is
        // read inside the loop so that each refusal records it.
        if (reads.switchOn(QLatin1String(general_), QStringLiteral("lss_supported")))
            return refusals;
        if (!ProjectLines::carriesCANopen(reads.lineType(line)))
            continue;
        const QString element = reads.list(QLatin1String(general_), key).storedElement(line).trimmed();
        bool ok = false;
        // Only a non-blank element that reads as 255 leaves the node-ID to LSS; every other value
        // belongs to the range rule. nodeId is never null here, since co_node_id is in
        // settingRanges.
        if (element.isEmpty() || nodeId->read(element, &ok) != 255 || !ok)
            continue;
        refuse(refusals, reads,
               translated(QT_TRANSLATE_NOOP("ValueRange",
                                            "%1, co_node_id of line %2: %3 255 leaves the node-ID to LSS, "
                                            "but LSS supported is off; switch LSS on or give a node-ID "
                                            "from 1 to 127."))
                   .arg(translated(nodeId->page))
                   .arg(line)
                   .arg(nodeId->name()));
    }
    return refusals;
}

} // namespace

QStringList ValueRanges::targetRefusals(ObjectDataBase *db)
{
    return texts(targetRules(db));
}

// ---- Rules between settings ----------------------------------------------------------------

QStringList ValueRanges::lssNodeIdRefusals(ObjectDataBase *db)
{
    return texts(lssRules(db));
}

// Every rule in one list: stored ranges, totals, UDS services, LSS, names and targets, in that
// order.
QList<SettingRefusal> ValueRanges::settingRules(ObjectDataBase *db)
{
    QList<SettingRefusal> refusals = storedRules(db);
    refusals += totalRules(db);
    // The UDS services are rows of their own table; their rule reads no settings item.
    for (const QString &text : udsServiceRefusals(db))
        refusals.append({text, {}});
    refusals += lssRules(db);
    refusals += nameRules(db);
    refusals += targetRules(db);
    return refusals;
}

QStringList ValueRanges::settingRefusals(ObjectDataBase *db)
{
    return texts(settingRules(db));
}

// ---- Stored columns ----------------------------------------------------------------------

bool ColumnRange::accepts(qint64 number) const
{
    // Negative numbers are always refused. A number in bounds must also be one of the codes when
    // the range lists any: an object type between 0 and OC_RECORD that is not in the list is
    // refused.
    if (number < 0 || quint64(number) < minimum || quint64(number) > maximum)
        return false;
    return codes.isEmpty() || codes.contains(quint64(number));
}

bool ColumnRange::accepts(const QString &text) const
{
    // An empty list accepts every text; otherwise the match is exact and case-sensitive, so "RO"
    // is refused for accesstype.
    return texts.isEmpty() || texts.contains(text);
}

// Listed texts take precedence over codes, and codes over bounds: accesstype gives "ro, wo, rw,
// rwr, rww or const".
QString ColumnRange::rangeText() const
{
    QStringList listed;
    if (!texts.isEmpty()) {
        listed = texts;
    } else if (!codes.isEmpty()) {
        for (const quint64 code : codes)
            listed.append(QString::number(code));
    } else {
        return translated(QT_TRANSLATE_NOOP("ValueRange", "%1 to %2")).arg(minimum).arg(maximum);
    }
    // The last entry is joined with "or"; a single entry stands alone.
    const QString last = listed.takeLast();
    return listed.isEmpty() ? last
                            : translated(QT_TRANSLATE_NOOP("ValueRange", "%1 or %2"))
                                  .arg(listed.join(QStringLiteral(", ")), last);
}

// A bounded range gives "outside 0 to 255", a listed one "not one of ...".
QString ColumnRange::refusal() const
{
    return texts.isEmpty() && codes.isEmpty()
               ? translated(QT_TRANSLATE_NOOP("ValueRange", "outside %1")).arg(rangeText())
               : translated(QT_TRANSLATE_NOOP("ValueRange", "not one of %1")).arg(rangeText());
}

namespace {

// The fields of the records that read the columns back, and the codes the program knows.
constexpr quint64 byteMax = 0xFF;
constexpr quint64 wordMax = 0xFFFF;
constexpr quint64 switchMax = 1;
// A stored CAN-ID is the 29-bit identifier with the extended flag in bit 29.
constexpr quint64 extendedFlag = 0x20000000;
// 0 managed variable, 1 managed constant, 2 application variable, 3 virtual.
constexpr quint64 implementationMax = 3;

// The ranges of stored integer and text columns. Columns not named here, and not string ids, have
// no range.
QList<ColumnRange> makeStoredColumns()
{
    using R = ColumnRange;
    // Each listed column becomes 0 to 1 in the given table.
    const auto switches = [](const char *table, std::initializer_list<const char *> columns) {
        QList<ColumnRange> ranges;
        for (const char *column : columns)
            ranges.append({table, column, 0, switchMax, {}, {}});
        return ranges;
    };
    // Signals stay with the ranges their pages and the model check use.
    const quint64 pgn = ValueRanges::pgnNumber().maximum;
    const quint64 spn = ValueRanges::spnNumber().maximum;
    // 0x1FFFFFFF | 0x20000000 gives 0x3FFFFFFF: any 29-bit identifier, with or without the
    // extended flag.
    const quint64 canId = ValueRanges::extendedCanId().maximum | extendedFlag;
    // A signal of a line is sent or received; rows of files older than the direction column
    // hold none (0) until the correction on load gives them their group's.
    const QList<quint64> directions{0, ObjectDataBase::DirectionTransmit, ObjectDataBase::DirectionReceive};
    // The codes the object type may hold; the range bound 0 to OC_RECORD alone would let other
    // values through.
    const QList<quint64> objectCodes{CANopen::OC_NULL,      CANopen::OC_DOMAIN, CANopen::OC_DEFTYPE,
                                     CANopen::OC_DEFSTRUCT, CANopen::OC_VAR,    CANopen::OC_ARRAY,
                                     CANopen::OC_RECORD};
    const quint64 categoryMax = CANopen::Conditional;

    // Keyed by base table name, so every line's copy of a per-line table shares one entry.
    QList<ColumnRange> all = {
        R{"Nodes", "nodeId", 0, byteMax, {}, {}},
        R{"Nodes", "tpdocnt", 0, wordMax, {}, {}},
        R{"Nodes", "rpdocnt", 0, wordMax, {}, {}},
        R{"Nodes", "multilinedata", 0, uintMax, {}, {}},

        R{"Connections", "prodnode", 0, byteMax, {}, {}},
        R{"Connections", "prodindex", 0, wordMax, {}, {}},
        R{"Connections", "prodsub", 0, byteMax, {}, {}},
        R{"Connections", "connode", 0, byteMax, {}, {}},
        R{"Connections", "conindex", 0, wordMax, {}, {}},
        R{"Connections", "consub", 0, byteMax, {}, {}},
        R{"LockedMappings", "node", 0, byteMax, {}, {}},
        R{"LockedMappings", "pdoindex", 0, wordMax, {}, {}},
        R{"LockedPDOs", "node", 0, byteMax, {}, {}},
        R{"LockedPDOs", "pdoindex", 0, wordMax, {}, {}},
        R{"VirtualNodes", "line", 0, byteMax, {}, {}},
        R{"VirtualNodes", "dbnodeid", 0, byteMax, {}, {}},
        R{"Signals", "nodeid", 0, byteMax, {}, {}},
        R{"Signals", "datatype", 0, wordMax, {}, {}},

        R{"Objects", "objectindex", 0, wordMax, {}, {}},
        R{"Objects", "datatype", 0, wordMax, {}, {}},
        R{"Objects", "objecttype", 0, CANopen::OC_RECORD, objectCodes, {}},
        R{"Objects", "category", 0, categoryMax, {}, {}},

        R{"SubObjects", "objectindex", 0, wordMax, {}, {}},
        R{"SubObjects", "subindex", 0, byteMax, {}, {}},
        R{"SubObjects", "datatype", 0, wordMax, {}, {}},
        R{"SubObjects", "accesstype", 0, 0, {},
          {QStringLiteral("ro"), QStringLiteral("wo"), QStringLiteral("rw"), QStringLiteral("rwr"),
           QStringLiteral("rww"), QStringLiteral("const")}},
        R{"SubObjects", "pdomapping", 0, PDOMapping::TPDO, {}, {}},
        R{"SubObjects", "size", 0, uintMax, {}, {}},
        R{"SubObjects", "implementation", 0, implementationMax, {}, {}},
        // Stored as a byte; no page or generator gives it a meaning of its own.
        R{"SubObjects", "category", 0, byteMax, {}, {}},
        // 0 never, 1 when the default is in the EDS, 2 always.
        R{"SubObjects", "writedefaulttoeds", 0, 2, {}, {}},
        R{"SubObjects", "wizardsource", 0, wordMax, {}, {}},
        R{"SubObjects", "signalid", 0, uintMax, {}, {}},

        R{"PGNs", "number", 0, pgn, {}, {}},
        // The extended data page and data page bits of older files, which the correction on
        // load moves into the number.
        R{"PGNs", "edp_dp_key", 0, 3, {}, {}},
        R{"PGNs", "priority", 0, ValueRanges::priority().maximum, {}, {}},
        R{"PGNs", "cycletime_ms", 0, ValueRanges::cycleTime().maximum, {}, {}},
        R{"PGNs", "inhibittime_ms", 0, ValueRanges::inhibitTime().maximum, {}, {}},
        R{"PGNs", "mappingcount", 0, wordMax, {}, {}},
        R{"PGNs", "direction", 0, byteMax, directions, {}},
        R{"PGNs", "srvt_ms", 0, wordMax, {}, {}},
        R{"PGNs", "FD_TrailerFormat", 0, byteMax, {}, {}},
        R{"PGNs", "FD_AssuranceType", 0, byteMax, {}, {}},
        R{"PGNs", "FD_AssuranceDataSize", 0, byteMax, {}, {}},
        R{"PGNs", "multisourceaddress", 0, ValueRanges::sourceAddressCount().maximum, {}, {}},
        R{"PGNs", "safetytype", 0, byteMax, {}, {}},
        R{"PGNs", "FD_DataId", 0, uintMax, {}, {}},

        R{"SPNs", "pgnnumber", 0, pgn, {}, {}},
        R{"SPNs", "spnnumber", 0, spn, {}, {}},
        R{"SPNs", "datatype", 0, wordMax, {}, {}},
        R{"SPNs", "implementation", 0, implementationMax, {}, {}},
        R{"SPNs", "pos", 0, wordMax, {}, {}},
        R{"SPNs", "bitsize", 0, ValueRanges::bitCount().maximum, {}, {}},
        R{"SPNs", "direction", 0, byteMax, directions, {}},
        R{"SPNs", "slot_df", 0, ValueRanges::slot().maximum, {}, {}},
        R{"SPNs", "bitposition", 0, ValueRanges::bitPosition().maximum, {}, {}},

        R{"CANIDs", "id", 0, canId, {}, {}},
        R{"CANIDs", "cycletime_ms", 0, ValueRanges::cycleTime().maximum, {}, {}},
        R{"CANIDs", "inhibittime_ms", 0, ValueRanges::inhibitTime().maximum, {}, {}},
        R{"CANIDs", "mappingcount", 0, wordMax, {}, {}},
        R{"CANIDs", "direction", 0, byteMax, directions, {}},

        R{"DataElements", "canid", 0, canId, {}, {}},
        R{"DataElements", "number", 0, uintMax, {}, {}},
        R{"DataElements", "datatype", 0, wordMax, {}, {}},
        R{"DataElements", "implementation", 0, implementationMax, {}, {}},
        R{"DataElements", "pos", 0, ValueRanges::elementPosition().maximum, {}, {}},
        R{"DataElements", "bitsize", 0, ValueRanges::bitCount().maximum, {}, {}},
        R{"DataElements", "direction", 0, byteMax, directions, {}},
        R{"DataElements", "bitpos", 0, wordMax, {}, {}},

        R{"UDSSettings", "sid", 0, byteMax, {}, {}},
    };
    all += switches("Nodes", {"ismaster", "issyncproducer", "issyncconsumer", "ishbconsumer", "isemergencyproducer",
                              "isemergencyconsumer", "ismpdosupported", "iscanopengateway", "allpdosstatic",
                              "excludegeneration", "generatedcf", "isbootupmanager", "isconfigmanager",
                              "excludepdolinking"});
    all += switches("Objects", {"fwsupported"});
    all += switches("SubObjects", {"defaultineds", "limitineds", "refuseread", "refusewrite", "cyclicread",
                                   "dcfcomponent", "changedbyuser", "sharedlines", "managedbyqyk", "nvstorage"});
    all += switches("PGNs", {"issafe"});
    all += switches("UDSSettings", {"active"});
    return all;
}

} // namespace

// Built once; storedColumn keeps pointers into it, which stay valid because the list never
// changes.
const QList<ColumnRange> &ValueRanges::storedColumns()
{
    static const QList<ColumnRange> all = makeStoredColumns();
    return all;
}

// Table names are tried first as base names, then as stored per-line names: "SubObjects5" with
// "SubIndex" resolves to the schema column "subindex" and returns "SubObjects/subindex", 0 to 255.
// A string-id column shares one range from 0 to uintMax; a schema column with no entry, such as
// varname, gives nullptr.
const ColumnRange *ValueRanges::storedColumn(const QString &table, const QString &column)
{
    // Built on the first call from the static list, keyed by "table/column" in the schema's
    // spelling.
    static const QHash<QString, const ColumnRange *> byName = [] {
        QHash<QString, const ColumnRange *> hash;
        for (const ColumnRange &range : storedColumns())
            hash.insert(QLatin1String(range.table) + QLatin1Char('/') + QLatin1String(range.column), &range);
        return hash;
    }();
    const ProjectSchema::Table *known = ProjectSchema::table(table);
    if (!known)
        known = ProjectSchema::tableOf(table, nullptr);
    // The schema matches the column without regard to case, and its own spelling is then used for
    // the hash key.
    const ProjectSchema::Column *schemaColumn = known ? known->column(column) : nullptr;
    if (!schemaColumn)
        return nullptr;
    if (schemaColumn->stringId) {
        // Shared by every string-id column; its table and column are empty because it belongs to
        // no single column.
        static const ColumnRange id{"", "", 0, uintMax, {}, {}};
        return &id;
    }
    return byName.value(QLatin1String(known->name) + QLatin1Char('/') + QLatin1String(schemaColumn->name));
}
