/*
 * Writes the preprocessor defines of one generated header: static and dynamic indication switches,
 * CAN buffer and user COB sizes, raw CAN counts, message-object counts of multi-protocol projects,
 * and the J1939 section. Each writer streams to out() and returns true. Several defines can come
 * from more than one writer. The members dynamicCanEventWritten, multiLineDefineWritten,
 * inhibitSupportedWritten and bufferCountsWritten record which ones have been written, so each
 * appears once, and the order in which the writers are called decides which of them writes it. The
 * v4 flag switches CO_ names to CORE_ or CAN_ names and adds or drops V4-only defines.
 */
#include "definegeneratorbase.h"

#include "database/valueranges.h"

#include "database/objectdatabase.h"

#include "atomicfile.h"
#include "helper.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Pairs a settings item with the macro written when its count is above zero. A null define marks
// the event_can row, which countRows handles separately.
struct IndicationRow
{
    const char *item;
    const char *define;
};

} // namespace

// ---- static indication functions -------------------------------------------------------------

bool DefineGeneratorBase::writeStaticIndicationDefines()
{
    // A static row is on when any of its items holds non-blank text; dynamic counts follow only
    // when enable_dynamic is switched on.
    QTextStream &stream = out();
    auto setting = [&](const char *item) { return dataBase->getGeneralSetting(QLatin1String(item)); };
    auto isSet = [&](const char *item) { return !setting(item).trimmed().isEmpty(); };
    auto count = [&](const char *item) { return int(Helper::toDecimal(setting(item))); };

    struct StaticRow
    {
        QList<const char *> items;
        const char *define;
    };
    // Rows are written in this order. A row with several items writes its macro once, so
    // fct_pdo_sync set alone is enough to write CO_EVENT_STATIC_PDO.
    const QList<StaticRow> staticRows = {
        {{"fct_sdo_server_read"}, "CO_EVENT_STATIC_SDO_SERVER_READ"},
        {{"fct_sdo_server_write"}, "CO_EVENT_STATIC_SDO_SERVER_WRITE"},
        {{"fct_sdo_server_check_write"}, "CO_EVENT_STATIC_SDO_SERVER_CHECK_WRITE"},
        {{"fct_pdo", "fct_pdo_received", "fct_pdo_sync"}, "CO_EVENT_STATIC_PDO"},
        {{"fct_pdo_update"}, nullptr}, // V4 only
        {{"fct_nmt"}, "CO_EVENT_STATIC_NMT"},
        {{"fct_errctrl"}, "CO_EVENT_STATIC_ERRCTRL"},
        {{"fct_sync"}, "CO_EVENT_STATIC_SYNC"},
        {{"fct_finished"}, "CO_EVENT_STATIC_FINISHED"},
        {{"fct_led_green", "fct_led_red"}, "CO_EVENT_STATIC_LED"},
        {{"fct_can"}, v4 ? "CORE_EVENT_STATIC_CAN" : "CO_EVENT_STATIC_CAN"},
        {{"fct_cfgman"}, "CO_EVENT_STATIC_CFG_MAN"},
        {{"fct_sdo_client_read"}, "CO_EVENT_STATIC_SDO_CLIENT_READ"},
        {{"fct_sdo_client_write"}, "CO_EVENT_STATIC_SDO_CLIENT_WRITE"},
        {{"fct_emcy"}, "CO_EVENT_STATIC_EMCY"},
        {{"fct_emcy_consumer"}, "CO_EVENT_STATIC_EMCY_CONSUMER"},
        {{"fct_time"}, "CO_EVENT_STATIC_TIME"},
        {{"fct_store"}, "CO_EVENT_STATIC_STORE_LOAD"},
        {{"fct_store_clear"}, "CO_EVENT_STATIC_STORE_CLEAR"},
        {{"fct_store_save"}, "CO_EVENT_STATIC_STORE_SAVE"},
        {{"fct_srd"}, "CO_EVENT_STATIC_SRD"},
        {{"fct_sync_finished"}, "CO_EVENT_STATIC_SYNC_FINISHED"},
        {{"fct_lss", "fct_lss_master"}, "CO_EVENT_STATIC_LSS"},
        {{"fct_flyma"}, "CO_EVENT_STATIC_FLYMA"},
        {{"fct_manager"}, "CO_EVENT_STATIC_MANAGER"},
        {{"fct_mpdo"}, "CO_EVENT_STATIC_MPDO"},
    };
    for (const StaticRow &row : staticRows) {
        // The fct_pdo_update row has no define of its own. V4 writes CO_EVENT_STATIC_PDO_UPDATE
        // for it; the classic stack skips it.
        const char *define = row.define ? row.define : (v4 ? "CO_EVENT_STATIC_PDO_UPDATE" : nullptr);
        if (!define)
            continue;
        // The break stops at the first set item, so the macro appears at most once.
        for (const char *item : row.items) {
            if (isSet(item)) {
                stream << "#define " << define << "\t1u\n";
                break;
            }
        }
    }

    // Mode 1 selects CO_SLEEP_447 and mode 2 selects CO_SLEEP_454; a higher mode writes only the
    // common sleep defines. Example: mode 2 with wait time 500 writes CO_EVENT_DYNAMIC_SLEEP,
    // CO_SLEEP_454, CORE_SLEEP_SUPPORTED in V4, and CO_SLEEP_WAITTIME 500u.
    const int sleepMode = count("sleep_mode_selection");
    if (sleepMode > 0) {
        stream << "#define CO_EVENT_DYNAMIC_SLEEP\t1u\n";
        if (sleepMode == 1)
            stream << "#define CO_SLEEP_447\t1u\n";
        else if (sleepMode == 2)
            stream << "#define CO_SLEEP_454\t1u\n";
        if (v4)
            stream << "#define CORE_SLEEP_SUPPORTED\t1u\n";
        stream << "#define CO_SLEEP_WAITTIME\t" << count("sleep_wait_time") << "u\n";
    }

    // The static and sleep defines are already out; everything below is a dynamic count.
    if (!ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("enable_dynamic")))
        return true;

    stream << "/* Definition of number of call-back functions for each service*/\n";
    auto countLine = [&](const char *item, const char *define) {
        const int value = count(item);
        if (value > 0)
            stream << "#define " << define << "\t" << value << "u\n";
    };
    // The USDO counts exist only with CAN FD; each is written only when its count is above zero.
    if (canFdSupported) {
        static const IndicationRow usdoRows[] = {
            {"usdo_server_ind_read_cnt", "CO_EVENT_DYNAMIC_USDO_SERVER_READ"},
            {"usdo_server_ind_read_finished_cnt", "CO_EVENT_DYNAMIC_SUSDO_READ_FINISHED"},
            {"usdo_server_ind_write_cnt", "CO_EVENT_DYNAMIC_USDO_SERVER_WRITE"},
            {"usdo_server_ind_check_write_cnt", "CO_EVENT_DYNAMIC_USDO_SERVER_CHECK_WRITE"},
            {"usdo_server_ind_domain_write_cnt", "CO_EVENT_DYNAMIC_SUSDO_DOMAIN_WRITE"},
            {"usdo_server_ind_domain_read_cnt", "CO_EVENT_DYNAMIC_SUSDO_DOMAIN_READ"},
            {"usdo_client_ind_read_cnt", "CO_EVENT_DYNAMIC_USDO_CLIENT_READ"},
            {"usdo_client_ind_write_cnt", "CO_EVENT_DYNAMIC_USDO_CLIENT_WRITE"},
            {"usdo_client_ind_domain_read_cnt", "CO_EVENT_DYNAMIC_CUSDO_DOMAIN_READ"},
            {"usdo_client_ind_domain_write_cnt", "CO_EVENT_DYNAMIC_CUSDO_DOMAIN_WRITE"},
        };
        for (const IndicationRow &row : usdoRows) {
            // the V4 stack has no check-write indication of the USDO server
            if (!(v4 && qstrcmp(row.item, "usdo_server_ind_check_write_cnt") == 0))
                countLine(row.item, row.define);
        }
    }

    static const IndicationRow countRows[] = {
        {"event_sdo_server_read", "CO_EVENT_DYNAMIC_SDO_SERVER_READ"},
        {"event_sdo_server_write", "CO_EVENT_DYNAMIC_SDO_SERVER_WRITE"},
        {"event_sdo_server_check_write", "CO_EVENT_DYNAMIC_SDO_SERVER_CHECK_WRITE"},
        {"event_pdo", "CO_EVENT_DYNAMIC_PDO"},
        {"event_pdo_update", "CO_EVENT_DYNAMIC_PDO_UPDATE"},
        {"event_nmt", "CO_EVENT_DYNAMIC_NMT"},
        {"event_errctrl", "CO_EVENT_DYNAMIC_ERRCTRL"},
        {"event_sync", "CO_EVENT_DYNAMIC_SYNC"},
        {"event_sync_finished", "CO_EVENT_DYNAMIC_SYNC_FINISHED"},
        {"event_finished", "CO_EVENT_DYNAMIC_FINISHED"},
        {"event_led", "CO_EVENT_DYNAMIC_LED"},
        {"event_cfg", "CO_EVENT_DYNAMIC_CFG_MAN"},
        {"event_flyma", "CO_EVENT_DYNAMIC_FLYMA"},
        {"event_sdorouter", "CO_EVENT_DYNAMIC_NETWORK_SDOCLIENT_USER"},
        {"event_can", nullptr}, // once per file, below
        {"event_sdo_client_read", "CO_EVENT_DYNAMIC_SDO_CLIENT_READ"},
        {"event_sdo_client_write", "CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE"},
        {"event_emcy", "CO_EVENT_DYNAMIC_EMCY"},
        {"event_emcy_consumer", "CO_EVENT_DYNAMIC_EMCY_CONSUMER"},
        {"event_time", "CO_EVENT_DYNAMIC_TIME"},
        {"event_store", "CO_EVENT_DYNAMIC_STORE"},
        {"event_srd", "CO_EVENT_DYNAMIC_SRD"},
        {"event_lss", "CO_EVENT_DYNAMIC_LSS"},
        {"event_idnego", "CO_EVENT_DYNAMIC_IDNEGO"},
        {"event_manager", "CO_EVENT_DYNAMIC_MANAGER"},
        {"event_mpdo", "CO_EVENT_DYNAMIC_MPDO"},
        {"event_gfc", "CO_EVENT_DYNAMIC_GFC"},
        {"object_changed_event", "CO_EVENT_DYNAMIC_OBJECT_CHANGED"},
    };
    for (const IndicationRow &row : countRows) {
        if (v4 && qstrcmp(row.item, "event_sdo_server_check_write") == 0)
            continue;
        // The event_can row: V4 with a device profile raises the count to at least 4, so a setting
        // of 2 writes 4u. The shared flag keeps the macro from being written again by
        // writeMultiLineDefines or writeJ1939Defines.
        if (!row.define) {
            int value = count(row.item);
            if (v4 && deviceProfileFound)
                value = qMax(value, 4);
            if (value > 0 && !dynamicCanEventWritten) {
                stream << "#define " << (v4 ? "CORE_EVENT_DYNAMIC_CAN" : "CO_EVENT_DYNAMIC_CAN") << "\t" << value << "u\n";
                dynamicCanEventWritten = true;
            }
            continue;
        }
        const int value = count(row.item);
        if (value <= 0)
            continue;
        stream << "#define " << row.define << "\t" << value << "u\n";
        // In V4 the object-changed count also switches CORE_OBJECT_CHANGED on.
        if (v4 && qstrcmp(row.item, "object_changed_event") == 0)
            stream << "#define CORE_OBJECT_CHANGED\t1u\n";
    }
    // Domain transfers: one decimal reading switches and is the number, as the check reads it.
    for (const IndicationRow &row : {IndicationRow{"event_ssdo_domain_write", "CO_EVENT_DYNAMIC_SSDO_DOMAIN_WRITE"},
                                     IndicationRow{"event_ssdo_domain_read", "CO_EVENT_DYNAMIC_SSDO_DOMAIN_READ"}}) {
        // Each domain item is read twice, once for the test and once for the value.
        if (count(row.item) > 0)
            stream << "#define " << row.define << "\t" << count(row.item) << "u\n";
    }
    // With the ISO-TP section below the events are counted there, once.
    if (!isoTpSectionWritten()) {
        for (const bool server : {true, false}) {
            // Server first, then client; a zero count writes nothing.
            const quint64 value = isoTpEventCount(server, false);
            if (value != 0)
                stream << "#define " << (server ? "ISOTP_EVENT_DYNAMIC_SERVER" : "ISOTP_EVENT_DYNAMIC_CLIENT") << "\t"
                       << value << "u\n";
        }
    }
    stream << "\n";
    return true;
}

// ---- buffers ---------------------------------------------------------------------------------

bool DefineGeneratorBase::writeBufferDefines()
{
    // The CO_ or CORE_ prefix is chosen once and used for every buffer define in this function.
    QTextStream &stream = out();
    const QString core = v4 ? QStringLiteral("CORE_") : QStringLiteral("CO_");
    const QString receive = QStringLiteral("receivebuffersize");
    const QString transmit = QStringLiteral("transmitbuffersize");

    const int userTransmit = decimalSetting(QStringLiteral("user_tx_cob"));
    const int userReceive = decimalSetting(QStringLiteral("user_rx_cob"));
    if (userTransmit > 0)
        stream << "#define USER_TRANSMIT_MSG_CNT\t" << userTransmit << "u\n";
    if (userReceive > 0)
        stream << "#define USER_RECEIVE_MSG_CNT\t" << userReceive << "u\n";
    // The extension switch follows when either user COB count is above zero.
    if (userTransmit > 0 || userReceive > 0)
        stream << "#define " << core << "USER_EXTENSION_SUPPORTED\t1u\n";
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("sorted_coblist")))
        stream << "/* Use of sorted COB list*/\n" << "#define " << core << "COB_SORTED_LIST\t1u\n" << "\n";
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("only_one_hb_buffer")))
        stream << "#define CO_ONE_HB_CONSUMER_COB\t1u\n";
    stream << "/* Definition of CAN queue sizes */\n";
    // Both queue sizes are written every time, even when ValueRanges::lineTotal returns 0.
    stream << "#define " << core << "CONFIG_REC_BUFFER_CNT\t" << ValueRanges::lineTotal(dataBase, receive) << "u\n";
    stream << "#define " << core << "CONFIG_TRANS_BUFFER_CNT\t" << ValueRanges::lineTotal(dataBase, transmit) << "u\n";
    if (canFdSupported)
        stream << "#define " << core << "CANFD_SUPPORTED\t1u\n";
    stream << "\n";
    return true;
}

// ---- raw CAN and multi-line ------------------------------------------------------------------

bool DefineGeneratorBase::writeMultiLineDefines()
{
    // Only a project with at least one raw CAN line gets this section; any other returns without
    // writing.
    const QList<quint8> lines = projectLines();
    QList<quint8> rawLines;
    for (quint8 l : lines) {
        if (lineType(l) == LineType::RawCAN)
            rawLines << l;
    }
    if (rawLines.isEmpty())
        return true;

    QTextStream &stream = out();
    // More than one line, or generateML, writes the multi-line pair. V4 uses the CAN_ prefix.
    // writeJ1939Defines tests the same flag, so the pair appears once.
    if ((lines.size() > 1 || generateML) && !multiLineDefineWritten) {
        const char *prefix = v4 ? "CAN_" : "CO_";
        stream << "#define " << prefix << "MULTI_LINE\t1u\n";
        stream << "#define " << prefix << "MULTI_LINE_CNT\t" << lines.size() << "u\n";
        multiLineDefineWritten = true;
    }
    // The same rule as the event_can row of the dynamic counts: at least 4 in V4 with a device
    // profile, and written only by the first writer to reach it.
    int canEvents = decimalSetting(QStringLiteral("event_can"));
    if (v4 && deviceProfileFound)
        canEvents = qMax(canEvents, 4);
    if (canEvents > 0 && !dynamicCanEventWritten) {
        stream << "#define " << (v4 ? "CORE_EVENT_DYNAMIC_CAN" : "CO_EVENT_DYNAMIC_CAN") << "\t" << canEvents << "u\n";
        dynamicCanEventWritten = true;
    }
    // Classic stack only. Any transmit CAN-ID on a raw line with a non-zero inhibit time writes
    // the switch, and the flag keeps writeJ1939Defines from repeating it.
    if (!v4 && !inhibitSupportedWritten) {
        bool inhibit = false;
        for (quint8 l : rawLines) {
            for (quint32 id : dataBase->getCANIDList(l, ObjectDataBase::DirectionTransmit)) {
                ObjectDataBase::CANID record;
                if (dataBase->getCANID(l, id, ObjectDataBase::DirectionTransmit, record) && record.inhibittime_ms > 0) {
                    inhibit = true;
                    break;
                }
            }
            if (inhibit)
                break;
        }
        if (inhibit) {
            stream << "#define CO_INHIBIT_SUPPORTED\t1u\n";
            inhibitSupportedWritten = true;
        }
    }

    stream << "\n/* CAN RAW Defines */\n" << "#define RAWCAN_SUPPORTED\t" << "1u" << "\n";
    // Counts are cut to 16 bits, and the totals below add up in 16 bits as well.
    auto idCount = [&](quint8 l, quint8 direction) { return quint16(dataBase->getCANIDList(l, direction).size()); };
    // With several lines every project line gets an element, raw or not. Example: receive counts 3
    // and 0 build ", 3u, 0u"; removing the first character leaves " 3u, 0u", and the total 3 is
    // written as RAWCAN_RECEIVE_CNT.
    if (lines.size() > 1) {
        quint16 receiveTotal = 0;
        quint16 transmitTotal = 0;
        QString receiveList;
        QString transmitList;
        for (quint8 l : lines) {
            const quint16 r = idCount(l, ObjectDataBase::DirectionReceive);
            const quint16 t = idCount(l, ObjectDataBase::DirectionTransmit);
            receiveTotal = quint16(receiveTotal + r);
            transmitTotal = quint16(transmitTotal + t);
            receiveList += QStringLiteral(", %1u").arg(r);
            transmitList += QStringLiteral(", %1u").arg(t);
        }
        receiveList.remove(0, 1);
        transmitList.remove(0, 1);
        if (receiveTotal != 0)
            stream << "#define RAWCAN_RECEIVE_CNT\t" << receiveTotal << "u\n";
        stream << "#define RAWCAN_RECEIVE_COUNTS\t" << receiveList << "\n";
        if (transmitTotal != 0)
            stream << "#define RAWCAN_TRANSMIT_CNT\t" << transmitTotal << "u\n";
        stream << "#define RAWCAN_TRANSMIT_COUNTS\t" << transmitList << "\n";
    } else {
        // the project's one line
        const quint8 l = lines.first();
        const quint16 r = idCount(l, ObjectDataBase::DirectionReceive);
        const quint16 t = idCount(l, ObjectDataBase::DirectionTransmit);
        // A zero count skips the _CNT macro, while the _COUNTS macro is always written, here as
        // the single number.
        if (r != 0)
            stream << "#define RAWCAN_RECEIVE_CNT\t" << r << "u\n";
        stream << "#define RAWCAN_RECEIVE_COUNTS\t" << r << "u\n";
        if (t != 0)
            stream << "#define RAWCAN_TRANSMIT_CNT\t" << t << "u\n";
        stream << "#define RAWCAN_TRANSMIT_COUNTS\t" << t << "u\n";
    }

    // The per-line buffer lists are written once per file; writeJ1939Defines skips them after
    // this.
    if (!bufferCountsWritten) {
        const char *core = v4 ? "CORE_" : "CO_";
        stream << "#define " << core << "REC_BUFFER_COUNTS\t"
               << rangedListLiteral(QStringLiteral("receivebuffersize"),
                                    dataBase->getGeneralSettingList(QStringLiteral("receivebuffersize")).elements())
               << "\n";
        stream << "#define " << core << "TR_BUFFER_COUNTS\t"
               << rangedListLiteral(QStringLiteral("transmitbuffersize"),
                                    dataBase->getGeneralSettingList(QStringLiteral("transmitbuffersize")).elements())
               << "\n";
        bufferCountsWritten = true;
    }

    static const IndicationRow indications[] = {
        {"rxindication_cnt", "RAWCAN_REC_INDICATION_CNT"},
        {"txindication_cnt", "RAWCAN_TR_INDICATION_CNT"},
        {"changedindication_cnt", "RAWCAN_CHANGED_INDICATION_CNT"},
    };
    for (const IndicationRow &row : indications) {
        const int value = decimalSetting(QLatin1String(row.item));
        if (value <= 0)
            continue;
        stream << "#define " << row.define << "\t" << value << "u\n";
        // In V4 a changed-indication count also switches CORE_OBJECT_CHANGED on.
        if (v4 && qstrcmp(row.item, "changedindication_cnt") == 0)
            stream << "#define CORE_OBJECT_CHANGED\t1u\n";
    }
    return true;
}

// ---- CAN message objects of a multi-protocol project ------------------------------------------

bool DefineGeneratorBase::writeCobDefines()
{
    // One message-object count per project line, joined into COB_COUNTS; COB_CNT is their sum,
    // written without a suffix.
    QTextStream &stream = out();
    const char *core = v4 ? "CORE_" : "CO_";
    stream << "/* COB Definitions */\n";
    // Read as the check reads it; a per-line list adds nothing here (its elements are counted per line).
    const quint64 additional = rangedSetting(QStringLiteral("additional_cob_count"));
    const bool isoTp = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("isotp_supported"));
    const bool udsServer = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported"));
    const bool udsClient = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"));

    const QList<quint8> lines = projectLines();
    // Computed wide: a count is written as the number it is, never wrapped.
    quint64 total = 0;
    QStringList values;
    // Example, classic: a CANopen line with 20 COBs, one ISO-TP client and one server (4), an
    // active UDS server (6) and two UDS clients (6), with no additional COBs, gives 36.
    for (quint8 l : lines) {
        quint64 services = 0;
        if (isoTp) {
            const quint64 clients = rangedSettingForLine(QStringLiteral("isotp_client_con"), l);
            const quint64 servers = rangedSettingForLine(QStringLiteral("isotp_server_con"), l);
            services = 2 * clients + 2 * servers;
        }
        // The server adds 7 COBs in V4 and 6 in the classic stack, and only on lines whose
        // uds_server_active is on.
        if (udsServer && lineSwitchOn(QStringLiteral("uds_server_active"), l))
            services += v4 ? 7 : 6;
        if (udsClient)
            services += 3 * ValueRanges::generalNumber(QStringLiteral("uds_client_cnt"),
                                                       dataBase->getGeneralSettingForLine(QStringLiteral("uds_client_cnt"), l));

        quint64 value = 0;
        switch (lineType(l)) {
        case LineType::CANopen:
            value = getCANopenCobCount(l) + services + additional;
            break;
        case LineType::J1939:
            value = getJ1939CobCount(l) + services + additional;
            break;
        case LineType::RawCAN:
            // The raw line's transmit plus receive CAN-IDs, cut to 16 bits before the services and
            // additional COBs are added.
            value = quint16(dataBase->getCANIDList(l, ObjectDataBase::DirectionTransmit).size()
                            + dataBase->getCANIDList(l, ObjectDataBase::DirectionReceive).size())
                    + services + additional;
            break;
        case LineType::CANopenJ1939:
            value = getCANopenCobCount(l) + getJ1939CobCount(l) + services + additional;
            break;
        // The line keeps the value 0, so its element is "0" and not blank, and its services and
        // additional COBs are not counted.
        case LineType::Unknown:
            // a line of no known type needs no message object; its element must not be empty
            break;
        }
        total += value;
        values << QString::number(value);
    }
    stream << "#define " << core << "COB_COUNTS " << values.join(QStringLiteral(", ")) << "\n";
    stream << "#define " << core << "COB_CNT \t" << total << "\n";
    return true;
}

// ---- J1939 -----------------------------------------------------------------------------------

bool DefineGeneratorBase::writeJ1939Defines()
{
    // j1939Lines holds pure J1939 lines only and sizes the SDO counts below; anyJ1939 also takes
    // lines that carry J1939 beside another protocol.
    const QList<quint8> lines = projectLines();
    QList<quint8> j1939Lines; // J1939 only
    bool anyJ1939 = false;
    for (quint8 l : lines) {
        const LineType type = lineType(l);
        anyJ1939 |= ProjectLines::carriesJ1939(type);
        if (type == LineType::J1939)
            j1939Lines << l;
    }
    // Under this one application name a project with no J1939-carrying line gets no section; under
    // any other name it is written regardless.
    if (QCoreApplication::applicationName() == QLatin1String("CAN Zymoplan") && !anyJ1939)
        return true;

    QTextStream &stream = out();
    const bool multi = lines.size() > 1;
    auto j1939 = [&](const char *item) { return ValueRanges::j1939Value(dataBase, QLatin1String(item)); };
    auto on = [&](const char *item) { return ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QLatin1String(item)); };
    // isOne and on are the same test.
    auto isOne = on;
    auto cText = [&](const QString &item, const QString &value) {
        return ValueRanges::cText(QStringLiteral("J1939Settings"), item, value);
    };

    stream << "/* J1939 Defines */\n";
    // Shares its flag with writeMultiLineDefines, so only the first of the two writes the
    // multi-line pair.
    if (multi && !multiLineDefineWritten) {
        const char *prefix = v4 ? "CAN_" : "CO_";
        stream << "#define " << prefix << "MULTI_LINE\t1u\n";
        stream << "#define " << prefix << "MULTI_LINE_CNT\t" << lines.size() << "u\n";
        multiLineDefineWritten = true;
    }
    stream << "#define J1939_SUPPORTED\t" << "1u" << "\n";
    const bool camServer = isOne("cia510serversupport");
    const bool camClient = isOne("cia510clientsupport");
    if (camServer || camClient)
        stream << "#define J1939_CAM11_CAM21_SUPPORTED\t1u\n";

    const bool safety = on("safetysupport");
    if (safety) {
        stream << "#define J1939_SDG_SUPPORTED\t1u\n";
        if (v4) {
            if (dataBase->hasPGNWithSafetyType(1))
                stream << "#define J1939_SDG_TYPE_1_SUPPORTED\t1u\n";
            if (dataBase->hasPGNWithSafetyType(2))
                stream << "#define J1939_SDG_TYPE_2_SUPPORTED\t1u\n";
        }
        const SettingCText interval = cText(QStringLiteral("sdm_timer_interval"), j1939("sdm_timer_interval"));
        // A blank interval writes nothing. A non-zero value gets its literal with suffix, while 0
        // or a macro name stays as written.
        if (interval.form != SettingCText::Form::Blank) {
            // a number gets its suffix; 0 or a macro name stands as it is
            stream << "#define J1939_SDG_TIMER_INTERVAL\t" << (interval.value != 0 ? interval.literal() : interval.text)
                   << "\n";
        }
        if (v4) {
            // A zero or missing address count is written as 1.
            quint8 addresses = quint8(Helper::toUInt32(j1939("sdm_rec_addr_cnt")));
            stream << "#define J1939_SDG_REC_ADDR_CNT\t" << (addresses == 0 ? 1 : addresses) << "u\n";
        }
    }

    // PGN counts of a line; the address claim is no PGN of the application.
    auto transmitCount = [&](quint8 l) {
        quint16 count = quint16(dataBase->getPGNList(l, ObjectDataBase::DirectionTransmit, safety).size());
        if (count > 0 && dataBase->hasPGN(l, 0xEE00, ObjectDataBase::DirectionTransmit))
            --count;
        return count;
    };
    auto receivePgns = [&](quint8 l) { return dataBase->getPGNList(l, ObjectDataBase::DirectionReceive, safety); };
    bool multiSource = false;
    // V4: a PGN received from several source addresses needs one entry per address
    auto weightedReceive = [&](quint8 l, const QList<quint32> &pgns) {
        quint16 weighted = 0;
        for (quint32 number : pgns) {
            ObjectDataBase::PGN pgn;
            dataBase->getPGN(l, number, ObjectDataBase::DirectionReceive, pgn);
            if (pgn.multisourceaddress > 1)
                multiSource = true;
            weighted = quint16(weighted + (pgn.multisourceaddress > 1 ? pgn.multisourceaddress : 1));
        }
        return weighted;
    };
    // Reads every PGN of the direction, without the safety filter, and counts those marked safe.
    auto safeCount = [&](quint8 l, quint8 direction) {
        quint16 count = 0;
        for (quint32 number : dataBase->getPGNList(l, direction, false)) {
            ObjectDataBase::PGN pgn;
            if (dataBase->getPGN(l, number, direction, pgn) && pgn.issafe)
                ++count;
        }
        return count;
    };
    // A zero total omits the _CNT macro, while the _COUNTS list is always written.
    auto writeSafeCounts = [&](quint16 transmitTotal, const QString &transmitText, quint16 receiveTotal,
                               const QString &receiveText) {
        if (transmitTotal != 0)
            stream << "#define J1939_SDG_TRANS_CNT\t" << transmitTotal << "u\n";
        stream << "#define J1939_SDG_TRANS_COUNTS\t" << transmitText << "\n";
        if (receiveTotal != 0)
            stream << "#define J1939_SDG_REC_CNT\t" << receiveTotal << "u\n";
        stream << "#define J1939_SDG_REC_COUNTS\t" << receiveText << "\n";
    };

    // Every project line gets an element in each list. V4 writes both the configured receive count
    // and the weighted one.
    if (multi) {
        QString transmitList;
        QString receiveList;
        QString weightedList;
        QString serverList;
        QString clientList;
        quint16 transmitTotal = 0;
        quint16 receiveTotal = 0;
        quint16 weightedTotal = 0;
        for (quint8 l : lines) {
            const quint16 tx = transmitCount(l);
            const QList<quint32> rxPgns = receivePgns(l);
            const quint16 rx = quint16(rxPgns.size());
            transmitList += QStringLiteral(", %1u").arg(tx);
            receiveList += QStringLiteral(", %1u").arg(rx);
            if (v4) {
                const quint16 weighted = weightedReceive(l, rxPgns);
                weightedList += QStringLiteral(", %1u").arg(weighted);
                weightedTotal = quint16(weightedTotal + weighted);
            }
            // A pure J1939 line takes the CiA 510 settings as numbers, the same for every such
            // line. Any other line counts the object indexes 0x1200–0x127F for servers and
            // 0x1280–0x12FF for clients.
            if (lineType(l) == LineType::J1939) {
                serverList += QStringLiteral(",%1u").arg(Helper::toUInt32(j1939("cia510serversupport")));
                clientList += QStringLiteral(",%1u").arg(Helper::toUInt32(j1939("cia510clientsupport")));
            } else {
                serverList += QStringLiteral(",%1u").arg(indexCount(l, 0x1200, 0x127F));
                clientList += QStringLiteral(",%1u").arg(indexCount(l, 0x1280, 0x12FF));
            }
            receiveTotal = quint16(receiveTotal + rx);
            transmitTotal = quint16(transmitTotal + tx);
        }
        // Drops the leading comma only: ", 2u, 1u" becomes " 2u, 1u" and ",1u,0u" becomes "1u,0u".
        // The weighted list stays empty in the classic stack.
        for (QString *list : {&transmitList, &receiveList, &weightedList, &serverList, &clientList})
            list->remove(0, 1);
        if (v4) {
            stream << "#define J1939_RECEIVE_PGN_CFG_CNT\t" << receiveTotal << "u\n";
            stream << "#define J1939_RECEIVE_PGN_CNT\t" << weightedTotal << "u\n";
            stream << "#define J1939_TRANSMIT_PGN_CNT\t" << transmitTotal << "u\n";
            stream << "#define J1939_RECEIVE_PGN_CFG_COUNTS\t" << receiveList << "\n";
            stream << "#define J1939_RECEIVE_PGN_COUNTS\t" << weightedList << "\n";
        } else {
            stream << "#define J1939_RECEIVE_PGN_CNT\t" << receiveTotal << "u\n";
            stream << "#define J1939_TRANSMIT_PGN_CNT\t" << transmitTotal << "u\n";
            stream << "#define J1939_RECEIVE_PGN_COUNTS\t" << receiveList << "\n";
        }
        stream << "#define J1939_TRANSMIT_PGN_COUNTS\t" << transmitList << "\n";
        stream << "#define J1939_SSDO_COUNTS\t" << serverList << "\n";
        stream << "#define J1939_CSDO_COUNTS\t" << clientList << "\n";
        if (v4 && multiSource)
            stream << "#define J1939_PGN_BUFFER_USAGE\t1u\n";
        // The SDO counts are the number of pure J1939 lines, unless another writer has already set
        // them.
        if (camServer && !sdoServerCountWritten)
            stream << "#define CO_SDO_SERVER_CNT\t" << j1939Lines.size() << "u\n";
        if (camClient && !sdoClientCountWritten)
            stream << "#define CO_SDO_CLIENT_CNT\t" << j1939Lines.size() << "u\n";
        if (safety) {
            QString safeTransmit;
            QString safeReceive;
            quint16 safeTransmitTotal = 0;
            quint16 safeReceiveTotal = 0;
            for (quint8 l : lines) {
                const quint16 n = safeCount(l, ObjectDataBase::DirectionTransmit);
                const quint16 m = safeCount(l, ObjectDataBase::DirectionReceive);
                safeTransmit += QStringLiteral(", %1u").arg(n);
                safeReceive += QStringLiteral(", %1u").arg(m);
                safeTransmitTotal = quint16(safeTransmitTotal + n);
                safeReceiveTotal = quint16(safeReceiveTotal + m);
            }
            safeTransmit.remove(0, 1);
            safeReceive.remove(0, 1);
            writeSafeCounts(safeTransmitTotal, safeTransmit, safeReceiveTotal, safeReceive);
        }
    } else {
        // the project's one line
        const quint8 l = lines.value(0, 0);
        const quint16 tx = transmitCount(l);
        const QList<quint32> rxPgns = receivePgns(l);
        const quint16 rx = quint16(rxPgns.size());
        if (v4) {
            const quint16 weighted = weightedReceive(l, rxPgns);
            stream << "#define J1939_RECEIVE_PGN_CFG_CNT\t" << rx << "u\n";
            stream << "#define J1939_RECEIVE_PGN_CNT\t" << weighted << "u\n";
            stream << "#define J1939_TRANSMIT_PGN_CNT\t" << tx << "u\n";
            stream << "#define J1939_RECEIVE_PGN_CFG_COUNTS\t" << rx << "u\n";
            stream << "#define J1939_RECEIVE_PGN_COUNTS\t" << weighted << "u\n";
            stream << "#define J1939_TRANSMIT_PGN_COUNTS\t" << tx << "u\n";
            if (multiSource)
                stream << "#define J1939_MULTI_SRC_ADDR\t1u\n";
        } else {
            stream << "#define J1939_RECEIVE_PGN_CNT\t" << rx << "u\n";
            stream << "#define J1939_TRANSMIT_PGN_CNT\t" << tx << "u\n";
            stream << "#define J1939_RECEIVE_PGN_COUNTS\t" << rx << "u\n";
            stream << "#define J1939_TRANSMIT_PGN_COUNTS\t" << tx << "u\n";
        }
        if (safety) {
            const quint16 n = safeCount(l, ObjectDataBase::DirectionTransmit);
            const quint16 m = safeCount(l, ObjectDataBase::DirectionReceive);
            writeSafeCounts(n, QStringLiteral("%1u").arg(n), m, QStringLiteral("%1u").arg(m));
        }
        // With one line the CAM SDO counts are 1 or 0.
        stream << "#define J1939_SSDO_COUNTS\t";
        if (camServer) {
            stream << 1 << "u\n";
            if (!sdoServerCountWritten)
                stream << "#define CO_SDO_SERVER_CNT\t" << 1 << "u\n";
        } else {
            stream << 0 << "u\n";
        }
        stream << "#define J1939_CSDO_COUNTS\t";
        if (camClient) {
            stream << 1 << "u\n";
            if (!sdoClientCountWritten)
                stream << "#define CO_SDO_CLIENT_CNT\t" << 1 << "u\n";
        } else {
            stream << 0 << "u\n";
        }
    }
    stream << "\n";

    // Any transmit PGN on any line with a non-zero inhibit time counts; the loops stop at the
    // first one found.
    bool inhibitUsed = false;
    for (quint8 l : lines) {
        for (quint32 number : dataBase->getPGNList(l, ObjectDataBase::DirectionTransmit, false)) {
            ObjectDataBase::PGN pgn;
            if (dataBase->getPGN(l, number, ObjectDataBase::DirectionTransmit, pgn) && pgn.inhibittime_ms > 0) {
                inhibitUsed = true;
                break;
            }
        }
        if (inhibitUsed)
            break;
    }

    // Example: two lines and a blank setting give ["1","1"], so J1939_DEST_BUFFER_CNT is 2u. With
    // one element the literal itself is written; an empty stored list falls back to one "1".
    if (canFdSupported) {
        if (on("j1939fd_11bitmultipg"))
            stream << "#define J1939_MULTI_PG_11BIT\t1u\n";
        // One buffer set per line; a project without the setting has one buffer on every line.
        QStringList buffers = j1939("j1939fd_multipgbuffer").trimmed().isEmpty()
                                  ? QStringList(qMax<qsizetype>(1, lines.size()), QStringLiteral("1"))
                                  : dataBase->getJ1939SettingList(QStringLiteral("j1939fd_multipgbuffer")).elements();
        if (buffers.isEmpty())
            buffers << QStringLiteral("1");
        quint64 sum = 0;
        const QString counts =
            settingListLiteral(QStringLiteral("J1939Settings"), QStringLiteral("j1939fd_multipgbuffer"), buffers, &sum);
        if (buffers.size() == 1)
            stream << "#define J1939_DEST_BUFFER_CNT\t" << counts << "\n";
        else
            stream << "#define J1939_DEST_BUFFER_CNT\t" << quint16(sum) << "u\n";
        stream << "#define J1939_DEST_BUFFER_COUNTS\t" << counts << "\n";
    }

    // The line settings may have written the switch already; a second, identical line is valid.
    if ((inhibitUsed || (!v4 && on("dynsupport"))) && !inhibitSupportedWritten)
        stream << "#define " << (v4 ? "CORE_" : "CO_") << "INHIBIT_SUPPORTED\t1u\n";

    // indication counts
    auto countLine = [&](const char *item, const char *define) {
        // A count is written only when it is above zero; the check-indication count exists in the
        // classic stack only, and the request count only with request support.
        const qint64 value = Helper::toDecimal(j1939(item));
        if (value > 0)
            stream << "#define " << define << "\t" << value << "u\n";
    };
    countLine("rxindication_cnt", "J1939_REC_PGN_INDICATION_CNT");
    if (!v4)
        countLine("rxcheckindication_cnt", "J1939_REC_PGN_CHECK_INDICATION_CNT");
    countLine("txindication_cnt", "J1939_TR_PGN_INDICATION_CNT");
    if (on("requestsupport"))
        countLine("requestindication_cnt", "J1939_REQ_PGN_INDICATION_CNT");
    countLine("acknowledgeindication_cnt", "J1939_ACK_PGN_INDICATION_CNT");
    {
        // The J1939 configuration page keeps the count in GeneralSettings; older projects
        // have it in J1939Settings only.
        const QString canIndicationItem = QStringLiteral("canindication_cnt");
        // V4, or a project that has the item in GeneralSettings, reads it there; otherwise
        // J1939Settings is used. As above, the CAN event is written only once and is raised to at
        // least 4 in V4 with a device profile.
        int canIndications = v4 || dataBase->hasGeneralSetting(canIndicationItem) ? decimalSetting(canIndicationItem)
                                                                                   : decimalJ1939Setting(canIndicationItem);
        if (v4 && deviceProfileFound)
            canIndications = qMax(canIndications, 4);
        if (canIndications > 0 && !dynamicCanEventWritten) {
            stream << "#define " << (v4 ? "CORE_EVENT_DYNAMIC_CAN" : "CO_EVENT_DYNAMIC_CAN") << "\t" << canIndications
                   << "u\n";
            dynamicCanEventWritten = true;
        }
    }
    countLine("nmea2000groupindication_cnt", "J1939_NMEA_GROUP_INDICATION_CNT");
    stream << "\n";

    // services
    auto switchLine = [&](const char *item, const char *define) {
        if (!on(item))
            return false;
        stream << "#define " << define << "\t1u\n";
        return true;
    };
    switchLine("recalladdrclaims", "J1939_REC_ALL_CLAIM_SUPPORT");
    stream << "\n";
    if (switchLine("spnchanged", "J1939_EVENT_SPN_CHANGED") && v4)
        stream << "#define CORE_OBJECT_CHANGED\t1u\n";
    if (switchLine("bamsupport", "J1939_BAM_SUPPORTED")) {
        // The cycle time is cut to 8 bits, and 0 writes no define.
        const quint8 cycle = quint8(Helper::toUInt32(j1939("bamcycletime")));
        if (cycle != 0)
            stream << "#define J1939_BAM_CYLE_TIME\t" << cycle << "u\n";
    }
    switchLine("nmea2000support", "J1939_NMEA2000_SUPPORTED");
    if (switchLine("cmdtsupport", "J1939_CMDT_SUPPORTED")) {
        // A blank packet count is written as 0u.
        const SettingCText packets = cText(QStringLiteral("cmdtpackets"), j1939("cmdtpackets"));
        stream << "#define J1939_CMDT_MAX_PACKETS\t"
               << (packets.form == SettingCText::Form::Blank ? QStringLiteral("0u") : packets.literal()) << "\n";
    }
    // A last source for the CAN event count, used only when no earlier writer has written it.
    const int canEvents = decimalSetting(QStringLiteral("event_can"));
    if (canEvents > 0 && !dynamicCanEventWritten) {
        stream << "#define " << (v4 ? "CORE_EVENT_DYNAMIC_CAN" : "CO_EVENT_DYNAMIC_CAN") << "\t" << canEvents << "u\n";
        dynamicCanEventWritten = true;
    }
    // Diagnostic messages: buffer sizes (a number gets its suffix, a macro name stays) and
    // the messages switched on.
    auto diagnostics = [&](bool tool) {
        const QString prefix = tool ? QStringLiteral("J1939_DIAGTOOL_") : QStringLiteral("J1939_DIAG_");
        for (const char *kind : {"REC", "TR"}) {
            const bool receive = qstrcmp(kind, "REC") == 0;
            const QString item = QStringLiteral("%1_%2size")
                                     .arg(tool ? QStringLiteral("dmtool") : QStringLiteral("dm"),
                                          receive ? QStringLiteral("receive") : QStringLiteral("transmit"));
            const SettingCText size = cText(item, ValueRanges::j1939Value(dataBase, item));
            stream << "#define " << prefix << kind << "_BUF_SIZE\t"
                   << (size.form == SettingCText::Form::Blank ? QStringLiteral("0u") : size.literal()) << "\n";
        }
        const int last = v4 ? 32 : 64;
        for (int k = 1; k <= last; ++k) {
            const QString item = (tool ? QStringLiteral("diagsupport_dmtool%1") : QStringLiteral("diagsupport_dm%1")).arg(k);
            if (decimalJ1939Setting(item) != 0)
                stream << (tool ? "#define J1939_DIAGNOSTIC_TOOL_DM" : "#define J1939_DIAGNOSTIC_DM") << k
                       << "_SUPPORTED\t1u\n";
        }
    };
    if (switchLine("diagsupport", "J1939_DIAGNOSTIC_SUPPORTED"))
        diagnostics(false);
    if (switchLine("diagtoolsupport", "J1939_DIAGNOSTIC_TOOL_SUPPORTED"))
        diagnostics(true);
    switchLine("requestsupport", "J1939_REQUEST_SUPPORTED");
    switchLine("propsupport", "J1939_PROPRIETARY_SUPPORTED");
    switchLine("dynsupport", "J1939_DYNAMIC_PGN");
    switchLine("bitwisemapping", "BITWISE_MAPPING");
    // A count cut to 8 bits; 0 writes neither ISO-TP define.
    const quint8 isoTpConnections = quint8(prefixedSetting(QStringLiteral("isotp_connection_cnt")));
    if (isoTpConnections != 0)
        stream << "#define ISOTP_SUPPORTED\t1u\n" << "#define ISOTP_CONNECTION_CNT\t" << isoTpConnections << "u\n";
    if (camServer)
        stream << "#define CO_EVENT_DYNAMIC_SDO_SERVER_READ\t1u\n" << "#define CO_EVENT_DYNAMIC_SDO_SERVER_WRITE\t1u\n";
    if (camClient)
        stream << "#define CO_EVENT_DYNAMIC_SDO_CLIENT_READ\t1u\n" << "#define CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE\t1u\n";

    const char *core = v4 ? "CORE_" : "CO_";
    // Multi-protocol projects get their COB counts from writeCobDefines; a J1939-only project gets
    // them here.
    if (!multiProtocol) {
        stream << "\n";
        const bool isoTp = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("isotp_supported"));
        const bool udsServer = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported"));
        const bool udsClient = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"));
        // Computed wide: a count is written as the number it is, never wrapped.
        QList<quint64> entries;
        for (quint8 l : lines) {
            quint64 uds = 0;
            // V4 adds 7 for a line whose uds_server_active is on, and 3 per UDS client. The
            // classic stack adds 6 to every line when the server is supported.
            if (v4) {
                if (lineSwitchOn(QStringLiteral("uds_server_active"), l))
                    uds = 7;
                if (udsClient)
                    uds += 3 * ValueRanges::generalNumber(
                                   QStringLiteral("uds_client_cnt"),
                                   dataBase->getGeneralSettingForLine(QStringLiteral("uds_client_cnt"), l));
            } else if (udsServer) {
                uds = 6;
            }
            quint64 isoTpPart = 0;
            if (isoTp) {
                const quint64 clients = rangedSettingForLine(QStringLiteral("isotp_client_con"), l);
                const quint64 servers = rangedSettingForLine(QStringLiteral("isotp_server_con"), l);
                isoTpPart = 2 * clients + 2 * servers;
            }
            entries << uds + getJ1939CobCount(l) + isoTpPart;
        }
        stream << "/* COB definitions */\n";
        if (multi) {
            quint64 sum = 0;
            QStringList texts;
            for (quint64 entry : entries) {
                sum += entry;
                texts << QString::number(entry);
            }
            stream << "#define " << core << "COB_CNT \t" << sum << "u" << "\n";
            stream << "#define " << core << "COB_COUNTS\t" << texts.join(QStringLiteral(", ")) << "\n" << "\n";
        } else {
            // With one line COB_COUNTS refers to the COB_CNT macro, and no project line counts as
            // 0.
            stream << "#define " << core << "COB_CNT \t" << entries.value(0, 0) << "u" << "\n";
            stream << "#define " << core << "COB_COUNTS\t" << core << "COB_CNT" << "\n";
        }
    }

    // The per-line buffer lists and totals, unless writeMultiLineDefines has already written the
    // lists.
    if (!bufferCountsWritten) {
        const QStringList receive = dataBase->getGeneralSettingList(QStringLiteral("receivebuffersize")).elements();
        const QStringList transmit = dataBase->getGeneralSettingList(QStringLiteral("transmitbuffersize")).elements();
        stream << "\n" << "/* Number of receive/transmit buffer entries per line */\n";
        stream << "#define " << core << "REC_BUFFER_CNT\t"
               << ValueRanges::lineTotal(dataBase, QStringLiteral("receivebuffersize")) << "u\n";
        stream << "#define " << core << "TR_BUFFER_CNT\t"
               << ValueRanges::lineTotal(dataBase, QStringLiteral("transmitbuffersize")) << "u\n";
        stream << "#define " << core << "REC_BUFFER_COUNTS\t" << rangedListLiteral(QStringLiteral("receivebuffersize"), receive)
               << "\n";
        stream << "#define " << core << "TR_BUFFER_COUNTS\t"
               << rangedListLiteral(QStringLiteral("transmitbuffersize"), transmit) << "\n";
        bufferCountsWritten = true;
    }
    return true;
}
