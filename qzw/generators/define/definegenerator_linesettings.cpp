// The line settings and CANopen services sections of gen_define.h.

#include "definegeneratorbase.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include "helper.h"
#include "odlane/cohelper.h"

#include <QCoreApplication>
#include <algorithm>
#include <QTextStream>

#include <functional>

// Writes the "Line Settings" block of per-line defines and then the CANopen service defines
// through writeServiceCounts. Every path shown returns true. The block is skipped when there are
// no lines, and in the CAN edition nothing at all is written unless some line carries CANopen.
bool DefineGeneratorBase::writeLineSettings()
{
    QTextStream &stream = out();
    // The order of this list sets the position of each line's value in every per-line list. It
    // also sets the number in each CO_OBJECTS_LINE_<n>_CNT.
    const QList<quint8> lines = projectLines();

    // Every per-line list below has exactly one entry per line (missing and empty elements
    // follow PerLineList), so the stack's arrays match CO_MULTI_LINE_CNT.
    const QStringList receiveBuffers = dataBase->getGeneralSettingList(QStringLiteral("receivebuffersize")).elements();
    const QStringList transmitBuffers = dataBase->getGeneralSettingList(QStringLiteral("transmitbuffersize")).elements();

    // The CAN edition writes these sections only for projects with a CANopen line.
    if (QCoreApplication::applicationName() == QLatin1String("CAN Zymoplan")) {
        bool canOpen = false;
        for (quint8 l : lines)
            canOpen |= ProjectLines::carriesCANopen(lineType(l));
        if (!canOpen)
            return true;
    }

    // Short forms used below: objects counts the indexes from..to on line l, and subs counts the
    // sub-indexes of one index starting at sub-index from.
    auto objects = [this](quint8 l, quint16 from, quint16 to) -> quint32 { return indexCount(l, from, to); };
    auto subs = [this](quint8 l, quint16 index, quint8 from) -> quint32 { return subIndexCount(l, index, from); };
    // Collects one value per line in the order of lines, turns them into one list with countList,
    // and adds the line end. The callers stream this result straight after the define name, with
    // no "\n" of their own.
    auto perLine = [&](const std::function<quint32(quint8)> &value) {
        QList<quint32> values;
        for (quint8 l : lines)
            values << value(l);
        return countList(values) + QLatin1Char('\n');
    };

    // With no lines the whole block is skipped, but writeServiceCounts below still runs, with the
    // empty list.
    if (!lines.isEmpty()) {
        stream << "/* Line Settings */\n";
        // The multi-line pair is written when there is more than one line or generateML asks for
        // it, and only once per generator because multiLineDefineWritten stays set. Example: three
        // lines give CO_MULTI_LINE_CNT 3u, with the CAN_ prefix when v4 is set.
        if ((lines.size() > 1 || generateML) && !multiLineDefineWritten) {
            const char *prefix = v4 ? "CAN_" : "CO_";
            stream << "#define " << prefix << "MULTI_LINE\t1u\n";
            stream << "#define " << prefix << "MULTI_LINE_CNT\t" << lines.size() << "u\n";
            multiLineDefineWritten = true;
        }
        stream << "#define CANOPEN_SUPPORTED\t1u\n";
        stream << "/* Number of receive/transmit buffer entries per line */\n";
        // v4 output uses the CORE_ prefix for the buffer, COB and inhibit defines; every other
        // output uses CO_.
        const char *core = v4 ? "CORE_" : "CO_";
        stream << "#define " << core << "REC_BUFFER_COUNTS\t" << rangedListLiteral(QStringLiteral("receivebuffersize"), receiveBuffers) << "\n";
        stream << "#define " << core << "TR_BUFFER_COUNTS\t" << rangedListLiteral(QStringLiteral("transmitbuffersize"), transmitBuffers) << "\n";
        // Records that the buffer-count defines are now in the output.
        bufferCountsWritten = true;

        stream << "/* Number of objects per line */\n";
        QList<quint32> objectCounts;
        // Counts every index from 0x1000 up on each line. The defines below are numbered by
        // position in the list, not by line number: lines {2, 5} give CO_OBJECTS_LINE_0_CNT and
        // CO_OBJECTS_LINE_1_CNT.
        for (quint8 l : lines)
            objectCounts << objects(l, 0x1000, 0xFFFF);
        for (int position = 0; position < lines.size(); ++position)
            stream << "#define CO_OBJECTS_LINE_" << position << "_CNT\t" << objectCounts.at(position) << "u\n";
        stream << "#define CO_OBJECT_COUNTS\t" << countList(objectCounts) << "\n";
        // The per-line COB counts are written only for single-protocol output.
        if (!multiProtocol)
            stream << "#define " << (v4 ? "CORE_" : "CO_") << "COB_COUNTS\t"
                   << perLine([&](quint8 l) { return getCANopenCobCount(l); });
        // TPDO communication parameters are counted in 0x1800..0x19FF, and RPDO ones in
        // 0x1400..0x15FF.
        stream << "#define CO_TXPDO_COUNTS\t" << perLine([&](quint8 l) { return objects(l, 0x1800, 0x19FF); });
        stream << "#define CO_RXPDO_COUNTS\t" << perLine([&](quint8 l) { return objects(l, 0x1400, 0x15FF); });

        const bool cia510Server = ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("cia510serversupport"));
        const bool cia510Client = ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("cia510clientsupport"));
        // A line's SDO server count is its number of objects in 0x1200..0x127F. If it has none, a
        // default of 1 is used for a CANopen line when CAN FD is off, or for a J1939 line with CiA
        // 510 server support. Example: a CANopen line with no 0x12xx server objects and
        // canFdSupported false gives 1.
        stream << "#define CO_SSDO_COUNTS\t" << perLine([&](quint8 l) -> quint32 {
            const quint32 servers = objects(l, 0x1200, 0x127F);
            if (servers != 0)
                return servers;
            const LineType type = lineType(l);
            if (type == LineType::CANopen && !canFdSupported)
                return 1;
            if (type == LineType::J1939 && cia510Server)
                return 1;
            return 0;
        });
        // Client objects come from 0x1280..0x12FF. Without any, only a J1939 line with CiA 510
        // client support gets a default of 1; a CANopen line gets 0.
        stream << "#define CO_CSDO_COUNTS\t" << perLine([&](quint8 l) -> quint32 {
            const quint32 clients = objects(l, 0x1280, 0x12FF);
            if (clients != 0)
                return clients;
            return (lineType(l) == LineType::J1939 && cia510Client) ? 1 : 0;
        });
        // The assignment count is the number of sub-indexes of 0x1F81 from sub-index 1.
        stream << "#define CO_ASSIGN_COUNTS\t" << perLine([&](quint8 l) { return subs(l, 0x1F81, 1); });
        const quint16 configuredSlaves = configuredSlaveCount();
        // A nonzero configured slave count replaces every line's own count. Example:
        // configuredSlaves 4 gives 4 for each line, even one whose 0x1F81 has 10 sub-indexes.
        stream << "#define CO_MAX_ASSIGN_COUNTS\t" << perLine([&](quint8 l) -> quint32 {
            return configuredSlaves != 0 ? configuredSlaves : subs(l, 0x1F81, 1);
        });
        stream << "#define CO_GUARDING_COUNTS\tCO_MAX_ASSIGN_COUNTS\n";
        stream << "#define CO_ERR_CTRL_COUNTS\t" << perLine([&](quint8 l) { return subs(l, 0x1016, 1); });
        // Only the largest 0x1010 sub-index count across all lines is written, and only when it is
        // above zero.
        quint32 storeMax = 0;
        for (quint8 l : lines)
            storeMax = qMax(storeMax, subs(l, 0x1010, 1));
        if (storeMax > 0)
            stream << "#define CO_STORE_CNT_MAX\t" << storeMax << "u\n";
        // The error history (0x1003), active error history (0x1032) and EMCY consumer (0x1028)
        // lists all count sub-indexes from sub-index 1, one value per line.
        stream << "#define CO_ERR_HIST_COUNTS\t" << perLine([&](quint8 l) { return subs(l, 0x1003, 1); });
        stream << "#define CO_ACT_ERR_HIST_COUNTS\t" << perLine([&](quint8 l) { return subs(l, 0x1032, 1); });
        stream << "#define CO_EMCY_CONS_COUNTS\t" << perLine([&](quint8 l) { return subs(l, 0x1028, 1); });

        // Node-ids keep their own C text (0x20 stays hexadecimal); an unset one is 0 (the list's
        // default). A line without CANopen has neither node-ID nor node-ID function, as the
        // check, which passes over its elements, takes it.
        QStringList nodeIds = dataBase->getGeneralSettingList(QStringLiteral("co_node_id")).elements();
        QStringList functions = dataBase->getGeneralSettingList(QStringLiteral("co_node_id_fct")).elements();
        // The loop stops at the shortest of lines, nodeIds and functions, so extra elements of
        // either setting list are left as they are.
        for (int k = 0; k < lines.size() && k < nodeIds.size() && k < functions.size(); ++k) {
            if (ProjectLines::carriesCANopen(lineType(lines.at(k))))
                continue;
            const SettingCText nodeId = ValueRanges::cText(QStringLiteral("GeneralSettings"), QStringLiteral("co_node_id"),
                                                           nodeIds.at(k));
            // A blank node-ID, or one whose value is 0, does not warn by itself. The warning comes
            // from a nonzero node-ID or a non-empty function. Example: a J1939 line with node-ID
            // "0x20" warns, and its entry then becomes 0.
            if ((nodeId.form != SettingCText::Form::Blank && nodeId.value != 0) || !functions.at(k).trimmed().isEmpty()) {
                warn(tr("Line %1 carries no CANopen: its node-ID \"%2\" and node-ID function \"%3\" are "
                        "written as 0 and NULL.")
                         .arg(lines.at(k))
                         .arg(nodeIds.at(k).trimmed(), functions.at(k).trimmed()));
            }
            // Clearing both entries makes the two loops below write 0 and NULL at this position.
            nodeIds[k] = QString();
            functions[k] = QString();
        }
        for (QString &nodeId : nodeIds) {
            const SettingCText value = ValueRanges::cText(QStringLiteral("GeneralSettings"), QStringLiteral("co_node_id"), nodeId);
            // Each element is turned into its C text. A blank one becomes "0", so the list keeps
            // one entry per element.
            nodeId = value.form == SettingCText::Form::Blank ? QStringLiteral("0") : value.text;
        }
        stream << "#define CO_NODE_IDS\t" << nodeIds.join(QStringLiteral(", ")) << "\n";
        // An empty element names no function.
        bool someFunction = false;
        // Each function name is trimmed, and empty ones become NULL. someFunction records whether
        // at least one real name is left.
        for (QString &function : functions) {
            function = function.trimmed();
            someFunction |= !function.isEmpty();
            if (function.isEmpty())
                function = QStringLiteral("NULL");
        }
        // The two forms differ only in layout: a tab and an extra blank line when some function is
        // named, a single space otherwise. The value list is the same in both.
        if (someFunction)
            stream << "#define CO_NODE_ID_FUNCTIONS\t" << functions.join(QStringLiteral(", ")) << "\n\n";
        else
            stream << "#define CO_NODE_ID_FUNCTIONS " << functions.join(QStringLiteral(", ")) << "\n";
        // CO_NETWORK_ID appears only when the setting is not blank, and it keeps its own C text.
        const SettingCText networkId = ValueRanges::cText(QStringLiteral("GeneralSettings"), QStringLiteral("co_network_id"),
                                                          dataBase->getGeneralSetting(QStringLiteral("co_network_id")));
        if (networkId.form != SettingCText::Form::Blank)
            stream << "#define CO_NETWORK_ID\t" << networkId.text << "\n";
        stream << "\n";
    }

    // This runs for every project that got past the CAN edition check, even one with no lines.
    writeServiceCounts(lines);
    return true;
}

// Writes the project-wide service defines. Feature flags are set when any line has the object, or
// when a general setting is on. Counts are summed over lines into quint16. It records
// sdoServerCountWritten, sdoClientCountWritten and inhibitSupportedWritten, and it adds the USDO
// defines only when CAN FD is supported.
void DefineGeneratorBase::writeServiceCounts(const QList<quint8> &lines)
{
    QTextStream &stream = out();
    auto objects = [this](quint8 l, quint16 from, quint16 to) { return indexCount(l, from, to); };
    auto subs = [this](quint8 l, quint16 index, quint8 from) { return subIndexCount(l, index, from); };
    auto has = [this](quint8 l, quint16 index) { return dataBase->hasIndex(l, index); };
    auto someLineHas = [&](quint16 index) {
        for (quint8 l : lines) {
            if (has(l, index))
                return true;
        }
        return false;
    };
    auto defaultOf = [this](quint8 l, quint16 index, quint8 subIndex) {
        return dataBase->getSubIndexDefaultValue(l, index, subIndex);
    };
    // Sums one value per line into a quint16, so a total above 65535 wraps.
    auto sumOver = [&](const std::function<quint16(quint8)> &value) {
        quint16 sum = 0;
        for (quint8 l : lines)
            sum += value(l);
        return sum;
    };
    auto decimal = [this](const char *item) { return decimalSetting(QLatin1String(item)); };
    // Every flag is written in the same form, "#define NAME<tab>1u".
    auto flag = [&stream](const char *name) { stream << "#define " << name << "\t1u\n"; };

    // Data types the stack must support (the clipboard and staging nodes hold no line's data).
    bool extendedTypes = false;
    bool utf8Type = false;
    // Every sub-index of every line is checked. The listed wide and time types set extendedTypes.
    // A UTF-8 string sets utf8Type only at index 0x2000 or above, so one in the communication area
    // below that does not count.
    for (quint8 l : lines) {
        forEachSubIndex(l, [&](quint16 index, const ObjectDataBase::SUBINDEX_DATA_T &data) {
            const quint16 type = data.datatype;
            extendedTypes |= type == CAN::DT_TIME_OF_DAY || type == CAN::DT_UNSIGNED24 || type == CAN::DT_UNSIGNED40
                             || type == CAN::DT_UNSIGNED48 || type == CAN::DT_UNSIGNED64;
            utf8Type |= index >= 0x2000 && type == CAN::DT_UTF8_STRING;
        });
    }

    stream << "/* Definition of numbers of CANopen services */\n";

    // device profile of the generator's line
    ObjectDataBase::INDEX_DATA_T deviceTypeObject;
    // The device type is read from the generator's own line member, not from the lines list. An
    // object of type 7 has its value at sub-index 0; any other type is read at sub-index 1.
    dataBase->getIndex(line, 0x1000, deviceTypeObject);
    const QString deviceType = defaultOf(line, 0x1000, deviceTypeObject.objecttype == 7 ? 0 : 1);
    // UNSIGNED32: a device type with its upper bits set still names its profile.
    const quint16 profile = quint16(Helper::toUInt32(deviceType));
    if (profile != 0)
        stream << "#define " << QStringLiteral("CO_PROFILE_%1").arg(profile) << "\t1u\n";
    if (profile == 454)
        flag("CO_EVENT_PROFILE_STORE");
    if (profile == 447) {
        // For profile 447, sub-indexes 1 and 2 of 0x6000 each hold 32 bits. Bit b of sub-index s
        // gives CO_P447_VDFG_<b + 1 + (s - 1) * 32>. Example: sub-index 2 with value 0x5 sets bits
        // 0 and 2, giving defines 33 and 35.
        for (quint8 subIndex = 1; subIndex <= 2; ++subIndex) {
            const quint32 groups = Helper::toUInt32(defaultOf(line, 0x6000, subIndex));
            for (int bit = 0; bit < 32; ++bit) {
                if (groups & (1u << bit))
                    stream << "#define CO_P447_VDFG_" << (bit + 1 + (subIndex - 1) * 32) << " \t1u\n";
            }
        }
    }

    // NMT master and slave lines
    bool masterSeen = false;
    bool nonMasterSeen = false;
    for (quint8 l : lines) {
        // The nmtmaster value is read per line: 1 marks a master, 2 marks both master and
        // non-master, and any other value marks a non-master.
        const quint8 master = quint8(Helper::toDecimal(dataBase->getGeneralSettingForLine(QStringLiteral("nmtmaster"), l)));
        if (master == 1) {
            masterSeen = true;
        } else if (master == 2) {
            masterSeen = true;
            nonMasterSeen = true;
        } else {
            nonMasterSeen = true;
        }
    }
    if (masterSeen)
        flag("CO_NMT_MASTER");
    bool flyingMasterObject = false;
    // The flying master object is found when bit 0x20 of 0x1F80 sub-index 0 is set on any line. v4
    // output does not also need the flyma_supported setting.
    for (quint8 l : lines)
        flyingMasterObject |= (Helper::toUInt32(defaultOf(l, 0x1F80, 0)) & 0x20) != 0;
    if (masterSeen && flyingMasterObject && (v4 || ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("flyma_supported"))))
        flag("CO_FLYING_MASTER_SUPPORTED");
    const bool lss = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("lss_supported"));
    if (lss && masterSeen)
        flag("CO_LSS_MASTER_SUPPORTED");
    // The LSS slave flag needs LSS on, and either no master line at all, or more than one line
    // with some non-master among them. Example: a single line with nmtmaster 2 gets the master
    // flag but not CO_LSS_SUPPORTED.
    if (lss && (!masterSeen || (lines.size() > 1 && nonMasterSeen)))
        flag("CO_LSS_SUPPORTED");
    if (lss && ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("lss_inquiry_supported")))
        flag("CO_LSS_INQUIRY_SERVICES");
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("idnego_supported")))
        flag("CO_IDNEGO_SUPPORTED");
    if (someLineHas(0x1300))
        flag("CO_GFC_SUPPORTED");
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("dynod")))
        flag("CO_DYNAMIC_OBJDIC");
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("csdo_write_special")))
        flag("CO_EVENT_CSDO_DOMAIN_WRITE");
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("emcy_routing")))
        flag("CO_EMCY_NETWORKING");
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("sdo_routing")))
        flag("CO_SDO_NETWORKING");

    // network routing
    QList<quint32> routes;
    quint16 routeSum = 0;
    // Routing entries are the 0x1F2C sub-indexes from sub-index 1 on each line. Both routing
    // defines appear only when the sum is nonzero.
    for (quint8 l : lines) {
        routes << subs(l, 0x1F2C, 1);
        routeSum += routes.last();
    }
    if (routeSum != 0) {
        stream << "#define CO_NETWORK_ROUTING_COUNTS\t" << countList(routes) << "\n";
        stream << "#define CO_NETWORK_ROUTING_CNT\t" << routeSum << "u\n";
    }

    // SDO servers and clients
    const quint16 serverObjects = sumOver([&](quint8 l) -> quint16 {
        const quint16 servers = objects(l, 0x1200, 0x127F);
        if (servers == 0 && !canFdSupported && ProjectLines::carriesCANopen(lineType(l)))
            return 1;
        return servers;
    });
    quint16 servers = serverObjects;
    quint16 j1939Lines = 0;
    for (quint8 l : lines)
        j1939Lines += lineType(l) == LineType::J1939 ? 1 : 0;
    // Each J1939 line adds one server, but only when some server was already counted and CiA 510
    // server support is on. Example: a CANopen line with 2 servers plus one J1939 line gives 3.
    if (serverObjects != 0 && ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("cia510serversupport")))
        servers += j1939Lines;
    const quint16 clientObjects = sumOver([&](quint8 l) { return objects(l, 0x1280, 0x12FF); });
    quint16 clients = clientObjects;
    if (clientObjects != 0 && ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("cia510clientsupport")))
        clients += j1939Lines;
    // Server and client totals are written only for nonzero object sums. With no server objects,
    // CiA 510 support alone produces no CO_SDO_SERVER_CNT.
    if (serverObjects != 0) {
        stream << "#define CO_SDO_SERVER_CNT\t" << servers << "u\n";
        sdoServerCountWritten = true;
    }
    if (clientObjects != 0) {
        stream << "#define CO_SDO_CLIENT_CNT\t" << clients << "u\n";
        sdoClientCountWritten = true;
    }
    if (canFdSupported)
        writeUsdoDefines(lines);

    // PDOs
    const quint16 transmitPdos = sumOver([&](quint8 l) { return objects(l, 0x1A00, 0x1BFF); });
    const quint16 receivePdos = sumOver([&](quint8 l) { return objects(l, 0x1600, 0x17FF); });
    if (transmitPdos != 0)
        stream << "#define CO_PDO_TRANSMIT_CNT\t" << transmitPdos << "u\n";
    if (receivePdos != 0)
        stream << "#define CO_PDO_RECEIVE_CNT\t" << receivePdos << "u\n";
    // The receive timer flag needs some RPDO communication parameter with a sub-index 5, on any
    // line, and at least one receive PDO.
    bool receiveTimer = false;
    for (quint8 l : lines) {
        for (quint16 index : dataBase->getIndexList(l, 0x1400, 0x15FF))
            receiveTimer |= dataBase->hasSubIndex(l, index, 5);
    }
    if (receivePdos != 0 && receiveTimer)
        flag("CO_PDO_REC_TIMER_SUPPORTED");

    // SRDOs
    QList<quint32> srdoCounts;
    quint16 srdoSum = 0;
    // SRDOs are counted in 0x1301..0x137F on each line. Every SRDO define depends on the total
    // being nonzero.
    for (quint8 l : lines) {
        srdoCounts << objects(l, 0x1301, 0x137F);
        srdoSum += srdoCounts.last();
    }
    if (srdoSum != 0) {
        flag("CO_SRDO_SUPPORTED");
        stream << "#define CO_SRDO_COUNTS\t" << countList(srdoCounts) << "\n";
        stream << "#define CO_SRDO_CNT\t" << srdoSum << "u\n";
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("ignore_srdo_data_validation")))
            flag("CO_SRDO_IGNORE_DATA_STATE");
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("static_srdo_data"))) {
            // entries of the static SRDO mapping, by data type of the mapped sub-object
            // (the stack's entry types, in the order of its defines, by their short names)
            static const char *const entryTypeNames[] = {"U8", "U16", "U32", "U64", "I8", "I16", "I32", "R32"};
            // Each short name is paired with the data type code that COHelper gives for it, and
            // with the name of its count define.
            QList<QPair<quint16, QString>> entryTypes;
            for (const char *name : entryTypeNames)
                entryTypes.append({COHelper::mapDataTypeString(QLatin1String(name)),
                                   QStringLiteral("SRDO_OD_ENTRY_%1_CNT").arg(QLatin1String(name))});
            QList<quint16> typeCounts(entryTypes.size(), 0);
            for (quint8 l : lines) {
                // Goes through each SRDO mapping object in 0x1381..0x13B0. The default value of
                // each entry holds the mapped index in its top 16 bits and the sub-index in the
                // next 8. Example: 0x60000108 points to 0x6000 sub-index 1. That sub-object's data
                // type picks which count to increase, and types not in the list are not counted.
                for (quint16 index : dataBase->getIndexList(l, 0x1381, 0x13B0)) {
                    const quint8 entries = quint8(subs(l, index, 1));
                    for (int m = 1; m <= entries; ++m) {
                        const quint32 mapping = Helper::toUInt32(defaultOf(l, index, quint8(m)));
                        ObjectDataBase::SUBINDEX_DATA_T mapped;
                        dataBase->getSubIndex(l, quint16(mapping >> 16), quint8(mapping >> 8), mapped);
                        for (int t = 0; t < entryTypes.size(); ++t) {
                            if (entryTypes.at(t).first == mapped.datatype)
                                ++typeCounts[t];
                        }
                    }
                }
            }
            // Only the entry types that actually occur get a define.
            for (int t = 0; t < entryTypes.size(); ++t) {
                if (typeCounts.at(t) != 0)
                    stream << "#define " << entryTypes.at(t).second << "\t" << typeCounts.at(t) << "u\n";
            }
        }
    }

    // MPDOs
    bool mpdoProducer = false;
    bool mpdoConsumer = false;
    bool damMpdo = false;
    quint16 samCount = 0;
    // The number of mapped objects of a mapping parameter: 254 SAM-MPDO, 255 DAM-MPDO.
    auto scanMpdos = [&](quint16 from, quint16 to, bool &seen) {
        for (quint8 l : lines) {
            for (quint16 index : dataBase->getIndexList(l, from, to)) {
                // The default of sub-index 0 is read on every mapping object of both ranges.
                // samCount and damMpdo gather over both calls, while seen is set only for the
                // range being scanned.
                const quint8 type = quint8(Helper::toUInt32(defaultOf(l, index, 0)));
                seen |= type >= 254;
                samCount += type == 254 ? 1 : 0;
                damMpdo |= type == 255;
            }
        }
    };
    // Transmit mapping parameters mark a producer, and receive ones mark a consumer.
    scanMpdos(0x1A00, 0x1BFF, mpdoProducer);
    scanMpdos(0x1600, 0x17FF, mpdoConsumer);
    if (mpdoProducer)
        flag("CO_MPDO_PRODUCER");
    if (mpdoConsumer)
        flag("CO_MPDO_CONSUMER");
    if (samCount != 0)
        flag("CO_MPDO_SAM");
    if (damMpdo)
        flag("CO_MPDO_DAM");

    // PDO mapping entries
    quint16 maxEntries = 0;
    quint16 transmitDynamic = 0;
    quint16 receiveDynamic = 0;
    // entries counts the sub-indexes from 0, including the count itself, so a mapping with 0..8
    // has 8 entries. maxEntries is shared by both directions. A parameter counts as dynamic when
    // its sub-index 0 is found with access "rw".
    auto scanMappings = [&](quint16 from, quint16 to, quint16 &dynamic) {
        for (quint8 l : lines) {
            for (quint16 index : dataBase->getIndexList(l, from, to)) {
                const quint16 entries = subs(l, index, 0);
                if (entries > 1)
                    maxEntries = qMax<quint16>(maxEntries, entries - 1);
                ObjectDataBase::SUBINDEX_DATA_T count;
                if (dataBase->getSubIndex(l, index, 0, count) && count.accesstype == QLatin1String("rw"))
                    ++dynamic;
            }
        }
    };
    scanMappings(0x1600, 0x17FF, receiveDynamic);
    scanMappings(0x1A00, 0x1BFF, transmitDynamic);
    if (maxEntries != 0)
        stream << "#define CO_MAX_MAP_ENTRIES\t" << maxEntries << "u\n";
    if (transmitDynamic != 0)
        stream << "#define CO_TR_PDO_DYN_MAP_ENTRIES\t" << transmitDynamic << "u\n";
    if (receiveDynamic != 0)
        stream << "#define CO_REC_PDO_DYN_MAP_ENTRIES\t" << receiveDynamic << "u\n";
    // Bit mapping is flagged only when the setting is on and at least one PDO mapping has an
    // entry.
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("bitwise_mapping")) && maxEntries != 0)
        flag("CO_PDO_BIT_MAPPING");

    // Sub-objects beyond sub-index 0, summed over the lines that have more than that one.
    auto entriesBeyondCount = [&](quint16 index) {
        return sumOver([&](quint8 l) -> quint16 {
            const quint16 count = subs(l, index, 0);
            return count > 1 ? count - 1 : 0;
        });
    };
    const quint16 heartbeatConsumers = entriesBeyondCount(0x1016);
    if (heartbeatConsumers != 0)
        stream << "#define CO_HB_CONSUMER_CNT " << heartbeatConsumers << "u\n";
    if (someLineHas(0x1005))
        flag("CO_SYNC_SUPPORTED");

    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("bootup_manager"))) {
        flag("CO_BOOTUP_MANAGER");
        // The slave assignment count is the sum of the 0x1F81 sub-indexes from sub-index 1.
        const quint16 slaves = sumOver([&](quint8 l) { return subs(l, 0x1F81, 1); });
        stream << "#define CO_SLAVE_ASSIGNMENT_CNT\t" << slaves << "u\n";
        const quint16 configured = configuredSlaveCount();
        // The maximum is the configured slave count once for each line that has 0x1F81. If that is
        // 0, it falls back to the summed assignment. Example: configured 8 and two lines with
        // 0x1F81 give 16.
        quint16 maxSlaves = 0;
        for (quint8 l : lines) {
            if (has(l, 0x1F81))
                maxSlaves += configured;
        }
        if (maxSlaves == 0)
            maxSlaves = slaves;
        stream << "#define CO_MAX_SLAVE_ASSIGNMENT_CNT\t" << maxSlaves << "u\n";
        if (maxSlaves != 0)
            stream << "#define CO_GUARDING_CNT CO_MAX_SLAVE_ASSIGNMENT_CNT\n";
    }
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("config_manager")))
        flag("CO_CFG_MANAGER");
    if (someLineHas(0x1014))
        flag("CO_EMCY_PRODUCER");
    if (someLineHas(0x1F10))
        flag("CO_SRD_SUPPORTED");
    if (someLineHas(0x100C))
        flag("CO_GUARDING_SLAVE");
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("1010autostore_by_application")))
        flag("CO_AUTO_STORE_HANDLED_BY_APPLICATION");
    // Storing is flagged when any line has 0x1010 or 0x1011, and the NVS define follows straight
    // after it.
    if (someLineHas(0x1010) || someLineHas(0x1011)) {
        flag("CO_STORE_SUPPORTED");
        stream << getNVSDefine();
    }
    const quint16 emcyConsumers = entriesBeyondCount(0x1028);
    if (emcyConsumers != 0)
        stream << "#define CO_EMCY_CONSUMER_CNT " << emcyConsumers << "u\n";
    const quint16 errorHistory = entriesBeyondCount(0x1003);
    if (errorHistory != 0)
        stream << "#define CO_EMCY_ERROR_HISTORY " << errorHistory << "u\n";
    const quint16 activeErrors = sumOver([&](quint8 l) { return subs(l, 0x1032, 1); });
    // The active error list define is written only with CAN FD support and some 0x1032 entries.
    if (canFdSupported && activeErrors != 0)
        stream << "#define CO_EMCY_ACTIVE_ERROR_LIST\t" << activeErrors << "u\n";
    if (someLineHas(0x1012))
        flag("CO_TIME_SUPPORTED");

    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("sdo_blocktransfer_supported"))) {
        stream << "#define CO_SDO_BLOCK\t\t1u\n";
        // A block size of 0 falls back to 32, and a minimum data size of 0 falls back to 64. The
        // size is cut to quint8 and the minimum to quint16 before the check.
        const quint8 blockSize = quint8(rangedSetting(QStringLiteral("sdo_blocktransfer_block_size")));
        stream << "#define CO_SDO_BLOCK_SIZE\t" << (blockSize != 0 ? blockSize : 32) << "u\n";
        const quint16 minData = quint16(decimal("sdo_blocktransfer_min_data"));
        stream << "#define CO_SDO_BLOCK_MIN_SIZE\t" << (minData != 0 ? minData : 64) << "u\n";
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("sdo_blocktransfer_crc_supported")))
            flag("CO_SDO_BLOCK_CRC");
    }
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("sdo_client_queue_supported"))) {
        stream << "#define CO_SDO_QUEUE\t\t1u\n";
        stream << "#define CO_SDO_QUEUE_LEN\t" << decimal("sdo_client_queue_size") << "u\n";
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("sdo_client_queue_internal_access_supported")))
            stream << "#define CO_SDOQUEUE_INTERNAL_ACCESS\t\t1u\n";
    }
    auto on = [this](const char *item) {
        return ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QLatin1String(item));
    };
    if (on("limit_check"))
        stream << "#define CO_CONFIG_LIMIT_CHECK\t\t1u\n";
    // A domain counter of 0 writes no CO_SSDO_DOMAIN_CNT.
    const quint16 domainCount = quint16(prefixedSetting(QStringLiteral("event_ssdo_domain_counter")));
    if (domainCount != 0)
        stream << "#define CO_SSDO_DOMAIN_CNT\t" << domainCount << "u\n";
    if (on("sdo_split"))
        stream << "#define CO_SDO_SPLIT_INDICATION\t\t1u\n";
    if (someLineHas(0x1F20) || someLineHas(0x1F22))
        flag("CO_CFG_MANAGER");
    // A device-wide flag like the others here: set when some line's description asks for it,
    // never by whichever line the database happened to address last.
    const bool selfStarting = std::any_of(lines.cbegin(), lines.cend(), [this](quint8 l) {
        // Only the exact text "1" counts, so "yes" or " 1" does not set the flag.
        return dataBase->getDescriptionSetting(QStringLiteral("SelfStarting"), l)
               == QLatin1String("1");
    });
    if (selfStarting)
        flag("CO_SELF_STARTING_DEVICE");
    // Extended data types are also switched on whenever some SAM-MPDO was found.
    if (extendedTypes || samCount != 0)
        stream << "#define CO_EXTENDED_DATA_TYPES\t\t1u\n";
    if (utf8Type)
        stream << "#define CO_UTF8_DATA_TYPE\t\t1u\n";

    bool inhibit = false;
    // Inhibit support comes from 0x1015 or 0x102A on a line, or from sub-index 3 of any TPDO
    // communication parameter. The scan stops after the first line that sets it.
    for (quint8 l : lines) {
        if (has(l, 0x1015) || has(l, 0x102A))
            inhibit = true;
        for (quint16 index : dataBase->getIndexList(l, 0x1800, 0x19FF))
            inhibit = inhibit || dataBase->hasSubIndex(l, index, 3);
        if (inhibit)
            break;
    }
    if (inhibit) {
        stream << "#define " << (v4 ? "CORE_" : "CO_") << "INHIBIT_SUPPORTED\t1u\n";
        inhibitSupportedWritten = true;
    }
    // The COB total is written only for single-protocol output, using getCANopenCobCount with 255.
    if (!multiProtocol) {
        stream << "/* number of used COB objects */\n";
        stream << "#define " << (v4 ? "CORE_" : "CO_") << "COB_CNT\t" << getCANopenCobCount(255) << "u\n";
    }
    stream << "\n\n";
}

// Writes the USDO defines. It is called from writeServiceCounts only when CAN FD is supported.
// Non-v4 output reads one device-wide enable and count per direction. v4 output builds per-line
// connection lists and totals from the per-line settings.
void DefineGeneratorBase::writeUsdoDefines(const QList<quint8> &lines)
{
    QTextStream &stream = out();
    stream << "#define CO_USDO_SUPPORTED\t1u\n";

    static const QList<QPair<const char *, const char *>> serverFunctions = {
        {"usdo_server_read_ind_function", "CO_EVENT_STATIC_USDO_SERVER_READ"},
        {"usdo_server_read_finished_ind_function", "CO_EVENT_STATIC_SUSDO_READ_FINISHED"},
        {"usdo_server_write_ind_function", "CO_EVENT_STATIC_USDO_SERVER_WRITE"},
        {"usdo_server_ind_check_write_function", "CO_EVENT_STATIC_USDO_CHECK_WRITE"},
        {"usdo_server_domain_write_ind_function", "CO_EVENT_STATIC_SUSDO_DOMAIN_WRITE"},
        {"usdo_server_domain_read_ind_function", "CO_EVENT_STATIC_SUSDO_DOMAIN_READ"}};
    static const QList<QPair<const char *, const char *>> clientFunctions = {
        {"usdo_client_read_ind_function", "CO_EVENT_STATIC_CUSDO_CLIENT_READ"},
        {"usdo_client_write_ind_function", "CO_EVENT_STATIC_CUSDO_CLIENT_WRITE"},
        {"usdo_client_domain_write_ind_function", "CO_EVENT_STATIC_CUSDO_DOMAIN_WRITE"},
        {"usdo_client_domain_read_ind_function", "CO_EVENT_STATIC_CUSDO_DOMAIN_READ"}};
    // Only the presence of the application's function matters.
    auto writeFunctions = [&](const QList<QPair<const char *, const char *>> &functions) {
        for (const auto &function : functions) {
            // A function define is written only when the setting's trimmed text is not empty.
            if (!dataBase->getGeneralSetting(QLatin1String(function.first)).trimmed().isEmpty())
                stream << "#define " << function.second << " 1u\n";
        }
    };
    auto writeDomainCount = [&]() {
        // A domain write size of 0 writes no CO_SUSDO_DOMAIN_CNT.
        const quint32 size = prefixedSetting(QStringLiteral("usdo_server_domain_write_ind_size"));
        if (size != 0)
            stream << "#define CO_SUSDO_DOMAIN_CNT\t" << size << "u\n";
    };

    // In non-v4 output the enables are read as single decimal values, and any nonzero value counts
    // as on. The counts are cut to quint16. It returns before the per-line part.
    if (!v4) {
        if (Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("usdo_server_enabled"))) != 0) {
            stream << "#define CO_USDO_SERVER_MAX_CON\t"
                   << quint16(prefixedSetting(QStringLiteral("usdo_server_cnt"))) << "u\n";
            writeDomainCount();
            writeFunctions(serverFunctions);
        }
        if (Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("usdo_client_enabled"))) != 0) {
            stream << "#define CO_USDO_CLIENT_SUPPORTED\t1u\n";
            stream << "#define CO_USDO_CLIENT_MAX_CON\t"
                   << quint16(prefixedSetting(QStringLiteral("usdo_client_cnt"))) << "u\n";
            writeFunctions(clientFunctions);
        }
        return;
    }

    QStringList serverEntries;
    QStringList clientEntries;
    quint16 serverTotal = 0;
    quint16 clientTotal = 0;
    bool someServer = false;
    bool someClient = false;
    // Each list read once for all lines.
    const PerLineList serverEnabledList = dataBase->getGeneralSettingList(QStringLiteral("usdo_server_enabled"));
    const PerLineList clientEnabledList = dataBase->getGeneralSettingList(QStringLiteral("usdo_client_enabled"));
    const PerLineList serverCountList = dataBase->getGeneralSettingList(QStringLiteral("usdo_server_cnt"));
    const PerLineList clientCountList = dataBase->getGeneralSettingList(QStringLiteral("usdo_client_cnt"));
    for (quint8 l : lines) {
        const bool serverEnabled = ValueRanges::switchOn(QStringLiteral("GeneralSettings"), QStringLiteral("usdo_server_enabled"),
                                                         serverEnabledList.element(l));
        const bool clientEnabled = ValueRanges::switchOn(QStringLiteral("GeneralSettings"), QStringLiteral("usdo_client_enabled"),
                                                         clientEnabledList.element(l));
        const quint16 server = serverEnabled ? quint16(Helper::toUInt32(serverCountList.element(l))) : 0;
        const quint16 client = clientEnabled ? quint16(Helper::toUInt32(clientCountList.element(l))) : 0;
        serverEntries << QStringLiteral("%1u").arg(server);
        clientEntries << QStringLiteral("%1u").arg(client);
        serverTotal += server;
        clientTotal += client;
        someServer |= serverEnabled;
        someClient |= clientEnabled;
    }
    // A direction's block is written when any line enables it, even if all of its counts are 0.
    if (someServer) {
        stream << "#define CO_USDO_SERVER_MAX_CONN_CNT\t" << serverTotal << "u\n";
        if (!serverEntries.isEmpty())
            stream << "#define CO_USDO_SERVER_MAX_CONN_COUNTS\t" << serverEntries.join(QLatin1Char(',')) << "\n";
        writeDomainCount();
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("usdo_split_indication_supported")))
            stream << "#define CO_USDO_SPLIT_INDICATION\t1u\n";
        writeFunctions(serverFunctions);
    }
    if (someClient) {
        stream << "#define CO_USDO_CLIENT_SUPPORTED\t1u\n";
        stream << "#define CO_USDO_CLIENT_MAX_CONN_CNT\t" << clientTotal << "u\n";
        if (!clientEntries.isEmpty())
            stream << "#define CO_USDO_CLIENT_MAX_CONN_COUNTS\t" << clientEntries.join(QLatin1Char(',')) << "\n";
        writeFunctions(clientFunctions);
    }
}
