/*
 * Writes four sections of the generated define header through the shared out() stream: the ISO-TP
 * and UDS connection and event counts, the counts of virtual objects and their sub-objects, the
 * device-class counts and offsets from the EnergyBus settings, and the timer, endianness and
 * filter settings of the hardware targets. Each write method reads the settings database
 * (dataBase), mostly through ValueRanges so that values are read the same way the settings check
 * reads them, and then returns true. The v4 flag picks between two spellings of some defines and
 * decides which defines are written at all.
 */
#include "definegeneratorbase.h"

#include "generators/objdict/objdictgeneratorbase.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include "atomicfile.h"
#include "helper.h"
#include "generators/generatorslog.h"

#include <QDebug>
#include <QTextStream>

namespace {

// The implementation value that marks a sub-index as virtual; both counting passes of the
// virtual-object section compare against it.
constexpr quint8 VirtualObject = 3;

// A count from a comma list as C: the decimal value; an empty element or one that is no
// number stands as 0, the value it counts with.
QString countElement(const QString &element, quint64 &total)
{
    bool ok = false;
    // ok tells whether the element parsed. For example "4" adds 4 to total and returns "4", while
    // "x" adds 0 and returns "0".
    const qint64 value = Helper::toDecimal(element, &ok);
    total += quint64(ok ? value : 0);
    return QString::number(ok ? value : 0);
}

} // namespace

// ---- UDS and ISO-TP --------------------------------------------------------------------------

bool DefineGeneratorBase::isoTpSectionWritten()
{
    // The ISO-TP section is also written when only a UDS side is on, because the UDS switches add
    // connections to the ISO-TP counts in writeUdsIsoTpDefines.
    return ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("isotp_supported"))
           || ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported"))
           || ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"));
}

// server picks the server-side items, otherwise the client-side ones. For example, with server,
// uds, isotp_dyn_server_ind 2 and isotp_server_event 1 the result is 1 + 2 + 1 = 4.
quint64 DefineGeneratorBase::isoTpEventCount(bool server, bool uds)
{
    // Every dynamic event function the application registers counts: those of the ISO-TP
    // page, the events of the stack settings and the UDS layer's one.
    const QString indications = server ? QStringLiteral("isotp_dyn_server_ind") : QStringLiteral("isotp_dyn_client_ind");
    const QString events = server ? QStringLiteral("isotp_server_event") : QStringLiteral("isotp_client_event");
    return (uds ? 1 : 0) + rangedSetting(indications) + rangedSetting(events);
}

bool DefineGeneratorBase::writeUdsIsoTpDefines()
{
    QTextStream &stream = out();
    const bool server = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported"));
    const bool client = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"));
    const bool isoTp = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("isotp_supported"));
    // Line numbers as the database lists them; an empty list selects the single-value form of the
    // connection counts below.
    const QList<quint8> lines = projectLines();
    const int lineCount = int(lines.size());

    // Computed wide and read as the check reads the count: written as the number it is.
    const QString clientItem = QStringLiteral("uds_client_cnt");
    // Stays 0 when the UDS client is off. Otherwise it is the sum of uds_client_cnt over every
    // project line, e.g. 2 and 1 give 3.
    quint64 clientTotal = 0;
    if (client) {
        for (quint8 l : lines)
            clientTotal += ValueRanges::generalNumber(clientItem, dataBase->getGeneralSettingForLine(clientItem, l));
    }
    const quint8 uds = (client || server) ? 1 : 0;
    // Each UDS client adds two ISO-TP client connections and one server connection, and the UDS
    // server adds one client and two servers. For example, 3 UDS clients with the server on give
    // 2*3+1 = 7 extra clients and 2+3 = 5 extra servers.
    const quint64 extraClients = 2 * clientTotal + (server ? 1 : 0);
    const quint64 extraServers = (server ? 2 : 0) + clientTotal;

    if (isoTpSectionWritten()) {
        stream << "\n/* ISO-TP Defines */\n" << "#define ISOTP_SUPPORTED\t1u\n";
        // One element per line.
        const QStringList clientConnections = dataBase->getGeneralSettingList(QStringLiteral("isotp_client_con")).elements();
        const QStringList serverConnections = dataBase->getGeneralSettingList(QStringLiteral("isotp_server_con")).elements();
        // Without project lines, each count is the scalar setting plus the UDS extras, and the
        // COUNTS defines repeat that total instead of giving a per-line list. For example,
        // isotp_client_con 2 with 7 extras writes 9 in both client defines.
        if (lineCount == 0) {
            const quint64 clients = rangedSetting(QStringLiteral("isotp_client_con")) + extraClients;
            const quint64 servers = rangedSetting(QStringLiteral("isotp_server_con")) + extraServers;
            stream << "#define ISOTP_CLIENT_CONNECTION_CNT\t" << clients << "u\n";
            stream << "#define ISOTP_SERVER_CONNECTION_CNT\t" << servers << "u\n";
            stream << "#define ISOTP_CLIENT_COUNTS\t" << clients << "u\n";
            stream << "#define ISOTP_SERVER_COUNTS\t" << servers << "u\n";
        } else {
            QStringList clientList;
            QStringList serverList;
            // ISO-TP off but the UDS server on: every line gets one client and two server
            // connections.
            if (!isoTp && server) {
                for (int l = 0; l < lineCount; ++l) {
                    clientList << QStringLiteral("1");
                    serverList << QStringLiteral("2");
                }
            } else if (!isoTp) {
                // only the UDS client asked for ISO-TP
                for (quint8 l : lines) {
                    // For example, uds_client_cnt 3 on a line yields the client entry "3" and the
                    // server entry "6".
                    const quint64 count =
                        ValueRanges::generalNumber(clientItem, dataBase->getGeneralSettingForLine(clientItem, l));
                    clientList << QString::number(count);
                    serverList << QString::number(2 * count);
                }
            } else if (server) {
                // ISO-TP and the UDS server both on: each line's element, read through
                // generalNumber, gets the server's 1 extra client or 2 extra servers. For example,
                // a client element "4" becomes "5".
                for (const QString &element : clientConnections)
                    clientList << QString::number(ValueRanges::generalNumber(QStringLiteral("isotp_client_con"), element) + 1);
                for (const QString &element : serverConnections)
                    serverList << QString::number(ValueRanges::generalNumber(QStringLiteral("isotp_server_con"), element) + 2);
            } else {
                // ISO-TP on without the UDS server: the elements pass through unchanged, and
                // countText later counts an empty or non-numeric one as 0.
                clientList = clientConnections;
                serverList = serverConnections;
            }
            // Adds each element's value to total and returns the elements joined with commas, each
            // with a "u" suffix. For example, {"1","x","3"} gives "1u,0u,3u" and adds 4.
            auto countText = [](const QStringList &elements, quint64 &total) {
                QStringList written;
                for (const QString &element : elements)
                    written << countElement(element, total) + QLatin1Char('u');
                return written.join(QLatin1Char(','));
            };
            quint64 clientSum = 0;
            quint64 serverSum = 0;
            const QString clientText = countText(clientList, clientSum);
            const QString serverText = countText(serverList, serverSum);
            // The CNT defines carry the sums over all lines; the COUNTS defines carry the per-line
            // lists built above.
            stream << "#define ISOTP_CLIENT_CONNECTION_CNT\t" << clientSum << "u\n";
            stream << "#define ISOTP_SERVER_CONNECTION_CNT\t" << serverSum << "u\n";
            stream << "#define ISOTP_CLIENT_COUNTS\t" << clientText << "\n";
            stream << "#define ISOTP_SERVER_COUNTS\t" << serverText << "\n";
        }

        // numbers of dynamic indication functions; the UDS layer registers one of each. An item
        // of blanks is empty, as the check reads it.
        auto dynamic = [&](const char *item) { return dataBase->getGeneralSetting(QLatin1String(item)).trimmed(); };
        const QString splitInd = dynamic("isotp_dyn_split_ind");
        const QString txAckInd = dynamic("isotp_dyn_client_txack_ind");
        const quint64 serverCount = isoTpEventCount(true, uds != 0);
        const quint64 clientCount = isoTpEventCount(false, uds != 0);
        // Outside v4 a zero count writes no define, while v4 writes these two counts even when
        // they are 0.
        if (v4 || serverCount != 0)
            stream << "#define ISOTP_EVENT_DYNAMIC_SERVER\t" << serverCount << "u\n";
        if (v4 || clientCount != 0)
            stream << "#define ISOTP_EVENT_DYNAMIC_CLIENT\t" << clientCount << "u\n";
        if (v4) {
            // In v4 the split define is left out only when the setting is blank and the UDS server
            // is off. Otherwise it is the setting plus the UDS layer's one, e.g. 2 with UDS on
            // writes 3.
            if (!(splitInd.isEmpty() && !server))
                stream << "#define ISOTP_EVENT_DYNAMIC_SSPLIT\t" << (uds + uint(Helper::toUnsignedDecimal(splitInd))) << "u\n";
        } else if (uint(Helper::toUnsignedDecimal(splitInd)) != 0) {
            // Classic writes the setting's own value, without the UDS layer's one, and only when
            // that value is nonzero.
            stream << "#define ISOTP_EVENT_DYNAMIC_SSPLIT\t" << uint(Helper::toUnsignedDecimal(splitInd)) << "u\n";
        }
        // The same rule as the v4 split define, applied to both flavours: blank with the server
        // off writes nothing, otherwise the setting plus uds.
        if (!(txAckInd.isEmpty() && !server))
            stream << "#define ISOTP_EVENT_DYNAMIC_CLIENT_TXACK\t" << (uds + uint(Helper::toUnsignedDecimal(txAckInd))) << "u\n";
    }

    if (server) {
        stream << "#define UDS_SERVER_SUPPORTED\t1u\n";
        // The seed-key length and the session timeout are converted to unsigned decimals before
        // they are written.
        stream << "#define UDS_SECURITY_SEED_KEY_LEN\t"
               << Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("uds_seedkey_length"))) << "u\n";
        stream << "#define UDS_SESSION_TIMEOUT\t"
               << Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("uds_session_timeout"))) << "u\n";
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("uds_only_appl_session_check")))
            stream << "#define UDS_ONLY_APPL_REQUIRED_SESSION_CHECK\t1u\n";
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("uds_only_appl_security_check")))
            stream << "#define UDS_ONLY_APPL_SECURITY_LEVEL_CHECK\t1u\n";
    }
    if (client) {
        stream << "#define UDS_CLIENT_SUPPORTED\t1u\n";
        // The total over all lines summed above, written without the "u" suffix the other counts
        // carry.
        stream << "#define UDS_CLIENT_CNT\t" << clientTotal << "\n";
        // Only v4 writes this define; this switchOn overload is given the setting's value instead
        // of reading it from the database.
        if (v4
            && ValueRanges::switchOn(QStringLiteral("GeneralSettings"), QStringLiteral("uds_client_partial_download"),
                                     dataBase->getGeneralSetting(QStringLiteral("uds_client_partial_download"))))
            stream << "#define UDSCLIENT_EVENT_DYNAMIC_DATA_DOWNLOAD\t1u\n";
    }
    return true;
}

// ---- virtual objects -------------------------------------------------------------------------

DefineGeneratorBase::VirtualCounts DefineGeneratorBase::countVirtualObjects()
{
    // objects counts the indices from 0x1000 to 0xBFFF that have at least one virtual sub-index;
    // subObjectsByType counts those virtual sub-indices by their datatype.
    VirtualCounts counts;
    // V4: line 0 only; classic: every project line, whatever its number (lines 0 and 2 are
    // two lines, as gen_vobjdict.c has them)
    const QList<quint8> lines = v4 ? QList<quint8>{0} : projectLines();
    for (quint8 lineNumber : lines) {
        dataBase->cacheAllSubs(lineNumber, 0);
        for (quint16 index : dataBase->getIndexList(lineNumber, 0x1000, 0xBFFF)) {
            bool virtualObject = false;
            for (quint8 subIndex : dataBase->getSubIndexList(lineNumber, index, 0)) {
                ObjectDataBase::SUBINDEX_DATA_T data;
                // A sub-index that cannot be read is skipped, like one that is not virtual.
                if (!dataBase->getSubIndex(lineNumber, index, subIndex, data) || data.implementation != VirtualObject)
                    continue;
                virtualObject = true;
                ++counts.subObjectsByType[data.datatype];
            }
            if (virtualObject) {
                // An index with three virtual sub-indices adds 1 to objects and 3 to the counts of
                // their datatypes.
                ++counts.objects;
                qCDebug(lcGenerators).noquote() << QStringLiteral("virtual object 0x%1").arg(index, 4, 16, QLatin1Char('0'));
            }
        }
    }
    return counts;
}

bool DefineGeneratorBase::writeVirtualObjectDefines()
{
    QTextStream &stream = out();

    // The per-type counts are written in every case except a v4 multi-protocol project; the table
    // sizes further down are written in both cases.
    if (!v4 || !multiProtocol) {
        // One entry per datatype: its datatype number, the classic define text and the v4 define
        // text. A null v4 text means v4 never writes that type.
        struct TypeDefine
        {
            quint16 type;
            const char *classic;
            const char *core;
        };
        static const TypeDefine types[] = {
            {5, "#define CO_VIRTUAL_U8_CNT \t", "#define CO_VIRTUAL_U8_CNT\t"},
            {6, "#define CO_VIRTUAL_U16_CNT\t", "#define CO_VIRTUAL_U16_CNT\t"},
            {7, "#define CO_VIRTUAL_U32_CNT\t", "#define CO_VIRTUAL_U32_CNT\t"},
            {2, "#define CO_VIRTUAL_I8_CNT \t", "#define CO_VIRTUAL_I8_CNT\t"},
            {3, "#define CO_VIRTUAL_I16_CNT\t", "#define CO_VIRTUAL_I16_CNT\t"},
            {4, "#define CO_VIRTUAL_I32_CNT\t", "#define CO_VIRTUAL_I32_CNT\t"},
            {8, "#define CO_VIRTUAL_R32_CNT\t", "#define CO_VIRTUAL_R32_CNT\t"},
            {22, "#define CO_VIRTUAL_U24_CNT\t", "#define CO_VIRTUAL_U24_CNT\t"},
            // classic only
            {10, "#define CO_VIRTUAL_OS_CNT \t", nullptr},
            {9, "#define CO_VIRTUAL_VS_CNT \t", nullptr},
            {15, "#define CO_VIRTUAL_DOMAIN_CNT\t", nullptr},
        };
        const VirtualCounts counts = countVirtualObjects();
        quint32 sum = 0;
        // Only types whose define will be written count toward sum, so in v4 virtual sub-objects
        // of the classic-only types alone produce no output.
        for (const TypeDefine &type : types) {
            if (!v4 || type.core)
                sum += counts.subObjectsByType.value(type.type);
        }
        if (sum > 0) {
            // This counts every object with a virtual sub-object, including objects whose virtual
            // sub-objects are all of a type left out of the sum.
            stream << "\n" << "#define CO_VIRTUAL_INDEX_CNT " << counts.objects << "u\n";
            stream << "/* number of virtual objects */\n";
            for (const TypeDefine &type : types) {
                // Some classic texts put a blank before the tab; the v4 texts never do.
                const char *name = v4 ? type.core : type.classic;
                if (name)
                    stream << name << counts.subObjectsByType.value(type.type) << "u\n";
            }
            stream << "\n";
        }
    }

    // Sizes of the tables of gen_vobjdict.c: every virtual object of the lines with more than
    // one object, and its virtual sub-objects; the per-line list has an entry for every line.
    const QList<quint8> lines = projectLines();
    quint16 objects = 0;
    quint16 subObjects = 0;
    QList<quint32> perLine;
    for (quint8 l : lines) {
        quint16 lineObjects = 0;
        // A line with at most one index counts 0 and is not scanned. It still gets an entry, so
        // perLine stays aligned with lines.
        if (dataBase->getIndexList(l, 0x1000, 0xFFFF).size() <= 1) {
            perLine << 0;
            continue;
        }
        dataBase->cacheAllSubs(l, 0);
        // Unlike countVirtualObjects, this scan runs over indices up to 0xFFFF on every project
        // line, in both v4 and classic.
        for (quint16 index : dataBase->getIndexList(l, 0x1000, 0xFFFF)) {
            quint16 virtualSubs = 0;
            for (quint8 subIndex : dataBase->getSubIndexList(l, index, 0)) {
                ObjectDataBase::SUBINDEX_DATA_T data;
                if (dataBase->getSubIndex(l, index, subIndex, data) && data.implementation == VirtualObject)
                    ++virtualSubs;
            }
            // subObjects sums every virtual sub-index, and objects counts the indices that have at
            // least one.
            subObjects += virtualSubs;
            if (virtualSubs > 0) {
                ++objects;
                ++lineObjects;
                qCDebug(lcGenerators).noquote() << QStringLiteral("Index found: index 0x%1").arg(index, 4, 16, QLatin1Char('0'));
            }
        }
        perLine << lineObjects;
    }
    if (objects != 0) {
        stream << "#define CO_VOD_ASSIGN_CNT " << objects << "u\n";
        stream << "#define CO_VOBJ_DESC_CNT " << subObjects << "u\n";
        // The per-line list is written only in classic and only with more than one line. For
        // example, lines with 2 and 0 virtual objects give "2u, 0u".
        if (!v4 && lines.size() > 1)
            stream << "#define CO_VIRTUAL_OBJECT_CNT " << countList(perLine) << "\n";
    }
    return true;
}

// ---- EnergyBus -------------------------------------------------------------------------------

bool DefineGeneratorBase::writeEnergyBusDefines()
{
    // key builds the setting item names (int_offset_<key>, ebc_max_<key>_number,
    // ext_start_pos_<key>); name is matched against the text of the device_ settings; a null
    // define name means that define does not exist for the class.
    struct DeviceClass
    {
        const char *key;
        const char *name;
        const char *localCount;
        const char *localOffset;
        const char *networkCount;
        const char *networkOffset;
    };
    static const DeviceClass classes[] = {
        {"ebc", "EnergyBus Controller", "EB_EBC_CNT", nullptr, nullptr, nullptr},
        {"bat", "Battery", "EB_BATTERY_CNT", "EB_LOCAL_BATTERY_SUBIDX_OFFS", "EB_NETWORK_BATTERY_CNT",
         "EB_NETWORK_BATTERY_SUBIDX_OFFS"},
        {"hmi", "Display", "EB_HMI_CNT", "EB_LOCAL_HMI_SUBIDX_OFFS", "EB_NETWORK_HMI_CNT", "EB_NETWORK_HMI_SUBIDX_OFFS"},
        {"vc", "Voltage Converter", "EB_VOLT_CONV_CNT", "EB_LOCAL_VOLT_CONV_SUBIDX_OFFS", "EB_NETWORK_VOLT_CONV_CNT",
         "EB_NETWORK_VOLT_CONV_SUBIDX_OFFS"},
        {"mcu", "Motor Controller Unit", "EB_MCU_CNT", "EB_LOCAL_MCU_SUBIDX_OFFS", "EB_NETWORK_MCU_CNT",
         "EB_NETWORK_MCU_SUBIDX_OFFS"},
        {"lmd", "Load Monitoring Device", "EB_LMD_CNT", "EB_LOCAL_LMD_SUBIDX_OFFS", "EB_NETWORK_LOAD_MONITORING_CNT",
         "EB_NETWORK_LMD_SUBIDX_OFFS"},
        {"manup", "Manufacturer specific device (passive)", "EB_MANU_P_CNT", "EB_LOCAL_MANU_P_SUBIDX_OFFS",
         "EB_NETWORK_MANU_P_CNT", "EB_NETWORK_MANU_P_SUBIDX_OFFS"},
        {"manua", "Manufacturer specific device (active)", "EB_MANU_A_CNT", "EB_LOCAL_MANU_A_SUBIDX_OFFS",
         "EB_NETWORK_MANU_A_CNT", "EB_NETWORK_MANU_A_SUBIDX_OFFS"},
        {"sec", "Security Device/Extension", "EB_SECURITY_CNT", "EB_LOCAL_SECURITY_SUBIDX_OFFS",
         "EB_NETWORK_SECURITY_CNT", "EB_NETWORK_SECURITY_SUBIDX_OFFS"},
    };
    // Every key passed to this lambda below appears in classes, so the loop always returns before
    // reaching Q_UNREACHABLE.
    auto classOf = [](const char *key) -> const DeviceClass & {
        for (const DeviceClass &c : classes) {
            if (qstrcmp(c.key, key) == 0)
                return c;
        }
        Q_UNREACHABLE();
    };
    auto setting = [&](const QString &item) { return dataBase->getEnergyBusSetting(item); };
    auto decimal = [&](const QString &item) { return int(Helper::toDecimal(setting(item))); };

    QTextStream &stream = out();
    stream << "/* EnergyBus Defines */\n";

    const QStringList items = dataBase->getEnergyBusSettingItems();
    bool securityExtension = false;
    for (const QString &item : items) {
        // A sec_..._kind item with value 0 marks the security function as an extension of the
        // controller rather than a device of its own.
        if (item.startsWith(QLatin1String("sec_")) && item.endsWith(QLatin1String("_kind")) && decimal(item) == 0) {
            securityExtension = true;
            break;
        }
    }
    // The extension is one of the device_cnt devices but is not a virtual device, so it is
    // subtracted. For example, device_cnt 4 with an extension writes 3.
    stream << "#define EB_VIRTUAL_DEV_CNT\t"
           << quint8(decimal(QStringLiteral("device_cnt")) - (securityExtension ? 1 : 0)) << "u\n";

    QMap<QString, quint8> counters;
    // Only device_ items whose value contains a blank count; the text after the first blank is the
    // class name, e.g. "2 Battery" counts under bat. A value without a blank, such as a plain
    // number, is skipped.
    for (const QString &item : items) {
        if (!item.startsWith(QLatin1String("device_")))
            continue;
        const QString value = setting(item);
        const int blank = value.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        const QString className = value.mid(blank + 1);
        for (const DeviceClass &c : classes) {
            if (className != QLatin1String(c.name))
                continue;
            // A security extension belongs to the controller and is no device of its own.
            if (!(securityExtension && qstrcmp(c.key, "sec") == 0))
                ++counters[QLatin1String(c.key)];
            break;
        }
    }

    // This list fixes the order of the local defines; a class with no counted device writes
    // nothing, including no offset.
    for (const char *key : {"ebc", "lmd", "sec", "bat", "hmi", "manup", "manua", "mcu", "vc"}) {
        const quint8 count = counters.value(QLatin1String(key));
        if (count == 0)
            continue;
        const DeviceClass &c = classOf(key);
        stream << "#define " << c.localCount << "\t" << count << "u\n";
        if (!c.localOffset)
            continue;
        const QString offsetItem = QStringLiteral("int_offset_%1").arg(QLatin1String(key));
        const QString offset = setting(offsetItem);
        // A missing offset setting writes no offset define, while a blank or non-numeric one
        // writes 0.
        if (offset.isEmpty())
            continue;
        // A blank offset, or one that is no number, would leave the define without a valid
        // value: it is 0.
        const SettingCText value = ValueRanges::cText(QStringLiteral("EnergyBusSettings"), offsetItem, offset);
        stream << "#define " << c.localOffset << "\t"
               << (value.form == SettingCText::Form::Number ? value.text : QStringLiteral("0")) << "u\n";
    }

    bool networkSecurityWritten = false;
    // The network part is written only when this maximum is nonzero; a class's network count
    // appears only when its ebc_max_<key>_number is positive.
    const quint8 maxDevices = quint8(Helper::toUInt32(setting(QStringLiteral("ebc_max_dev_number"))));
    auto networkMaximum = [&](const char *key) {
        return decimal(QStringLiteral("ebc_max_%1_number").arg(QLatin1String(key)));
    };
    if (maxDevices != 0) {
        stream << "#define EB_NETWORK_VIRTUAL_DEV_CNT\t" << maxDevices << "u\n";
        for (const char *key : {"bat", "mcu", "hmi", "manup", "manua", "sec", "vc", "lmd"}) {
            const int maximum = networkMaximum(key);
            if (maximum <= 0)
                continue;
            stream << "#define " << classOf(key).networkCount << "\t" << maximum << "u\n";
            if (qstrcmp(key, "sec") == 0)
                networkSecurityWritten = true;
        }
        if (decimal(QStringLiteral("ebc_tool_supported")) > 0)
            stream << "#define EB_NETWORK_PC_TOOL_CNT\t1u\n";
    }
    // With an extension or a local security device, a network security count of 1 is written
    // unless the maximum already wrote one.
    if (!networkSecurityWritten && (securityExtension || counters.value(QStringLiteral("sec")) != 0))
        stream << "#define EB_NETWORK_SECURITY_CNT\t1u\n";

    // Network offsets are written only when a controller was counted, and only for classes whose
    // network maximum is positive, with the value of ext_start_pos_<key> as a byte.
    if (counters.value(QStringLiteral("ebc")) != 0) {
        for (const char *key : {"bat", "sec", "vc", "hmi", "manup", "manua", "lmd", "mcu"}) {
            if (networkMaximum(key) <= 0)
                continue;
            stream << "#define " << classOf(key).networkOffset << "\t"
                   << quint8(decimal(QStringLiteral("ext_start_pos_%1").arg(QLatin1String(key)))) << "u\n";
        }
    }
    stream << "\n";
    return true;
}

// ---- hardware targets ------------------------------------------------------------------------

bool DefineGeneratorBase::writeHardwareDefines()
{
    QTextStream &stream = out();
    // v4 names the target defines with "CORE_", classic with "CO_"; the SRDO interval keeps "CO_"
    // in both.
    const QString core = v4 ? QStringLiteral("CORE_") : QStringLiteral("CO_");
    auto setting = [&](const QString &item) { return dataBase->getGeneralSetting(item); };
    auto switchOn = [&](const QString &item) {
        return ValueRanges::switchOn(QStringLiteral("GeneralSettings"), item, setting(item));
    };
    auto cText = [&](const QString &item) {
        return ValueRanges::cText(QStringLiteral("GeneralSettings"), item, setting(item));
    };
    // An interval line: a number gets its suffix, 0 and a macro name stand as they are; a
    // blank interval writes no line, as an empty one.
    auto writeInterval = [&](const QString &define, const QString &item) {
        const SettingCText interval = cText(item);
        if (interval.form == SettingCText::Form::Blank)
            return;
        stream << "#define " << define << "\t" << (interval.value != 0 ? interval.literal() : interval.text) << "\n";
    };

    stream << "/* Hardware settings */\n";
    // The targets written are those the check looks at.
    const QList<int> furtherTargets = ValueRanges::writtenFurtherTargets(dataBase);
    // The number of the active target; its guard id is defined to 1 so that only its #ifdef block
    // takes effect.
    const qint32 active = Helper::toInt32(setting(QStringLiteral("targetsettings_active")));
    const bool allTargets = ValueRanges::switchOn(QStringLiteral("GeneralSettings"), QStringLiteral("all_targets"),
                                                  setting(QStringLiteral("all_targets")));

    // This does nothing unless all targets are written. A blank id becomes TARGET_<n>, and id is
    // changed in place so that closeGuard names the same macro. For example, target 2 with a blank
    // id while target 2 is active writes "#define TARGET_2 1u" and then "#ifdef TARGET_2".
    auto openGuard = [&](QString &id, int target) {
        if (!allTargets)
            return;
        id = id.trimmed();
        if (id.isEmpty())
            id = QStringLiteral("TARGET_%1").arg(target);
        if (active == target)
            stream << "#define " << id << " 1u\n";
        stream << "#ifdef " << id << "\n";
    };
    auto closeGuard = [&](const QString &id) {
        if (allTargets)
            stream << "#endif /* " << ObjDictGeneratorBase::commentText(id) << "*/ \n\n";
    };
    auto targetDefines = [&](const QString &defines) {
        if (!defines.isEmpty())
            stream << "\n/* target-specific defines */\n" << defines << "\n";
    };

    // Target 0 reads its own item names, not the targetsettings_<n>_ pattern, and takes its timer
    // through writeInterval, so a blank timer writes no line.
    auto writeTarget0 = [&]() {
        QString id = setting(QStringLiteral("target_id"));
        openGuard(id, 0);
        // The id is appended to the name with no separator here, whereas further targets insert a
        // blank.
        stream << "/* "
               << ObjDictGeneratorBase::commentText(setting(QStringLiteral("targetsettings_0_name")) + id)
               << " */\n";
        writeInterval(core + QStringLiteral("TIMER_INTERVAL"), QStringLiteral("co_timer_interval"));
        if (switchOn(QStringLiteral("endian")))
            stream << "#define " << core << "BIG_ENDIAN\t1u\n";
        if (switchOn(QStringLiteral("drv_filter")))
            stream << "#define " << core << "DRV_FILTER\t1u\n";
        targetDefines(setting(QStringLiteral("hw_defines")));
        closeGuard(id);
    };
    auto writeTarget = [&](int target) {
        // For example, target 3 turns "targetsettings_%1_timer" into targetsettings_3_timer.
        auto item = [&](const char *pattern) { return QString::fromLatin1(pattern).arg(target); };
        QString id = setting(item("targetsettings_%1_targetid"));
        openGuard(id, target);
        stream << "/* " << ObjDictGeneratorBase::commentText(setting(item("targetsettings_%1_name")) + QLatin1Char(' ') + id)
               << " */\n";
        // Always written, in decimal; the check refuses an empty one, as an empty interval of
        // the first target.
        stream << "#define " << core << "TIMER_INTERVAL\t" << cText(item("targetsettings_%1_timer")).value << "u\n";
        if (switchOn(item("targetsettings_%1_endianess")))
            stream << "#define " << core << "BIG_ENDIAN\t1u\n";
        if (switchOn(item("targetsettings_%1_fullcan")))
            stream << "#define " << core << "DRV_FILTER\t1u\n";
        // Only further targets can write the group filter define.
        if (switchOn(item("targetsettings_%1_groupfilter")))
            stream << "#define " << core << "DRV_GROUP_FILTER\t1u\n";
        targetDefines(setting(item("targetsettings_%1_defines")));
        closeGuard(id);
    };

    // With all targets on, target 0 and each further target get their own guarded block. Otherwise
    // exactly one unguarded block is written: target 0 when there are no further targets, else the
    // first further target in the list.
    if (allTargets) {
        writeTarget0();
        for (const int t : furtherTargets)
            writeTarget(t);
    } else if (furtherTargets.isEmpty()) {
        writeTarget0();
    } else {
        writeTarget(furtherTargets.first());
    }

    // The SRDO interval follows the targets, outside any guard, and has no v4 spelling.
    writeInterval(QStringLiteral("CO_SRDO_TIMER_INTERVAL"), QStringLiteral("co_srdo_interval"));
    stream << "\n";
    return true;
}
