#include "multiprotocolsections.h"

#include "database/objectdatabase.h"

#include <QTextStream>

MultiProtocolSections::LineKinds MultiProtocolSections::scanLines(ObjectDataBase *db)
{
    LineKinds kinds;
    for (quint8 node : db->getNodeList()) {
        const LineType type = db->getLineType(node);
        kinds.canOpen = kinds.canOpen || ProjectLines::carriesCANopen(type);
        kinds.rawCan = kinds.rawCan || type == LineType::RawCAN;
        kinds.j1939 = kinds.j1939 || type == LineType::J1939;
    }
    return kinds;
}

int MultiProtocolSections::canIdCount(ObjectDataBase *db)
{
    int ids = 0;
    for (quint8 node : db->getNodeList()) {
        ids += int(db->getCANIDList(node, ObjectDataBase::DirectionReceive).size());
        ids += int(db->getCANIDList(node, ObjectDataBase::DirectionTransmit).size());
    }
    return ids;
}

void MultiProtocolSections::writeRawCanConfiguration(QTextStream &s, ObjectDataBase *db, bool multiLine,
                                                     Structures structures, const QString &hexFormat)
{
    s << "\n/* configuration of raw CAN settings */\n";
    for (quint8 l : db->getNodeList()) {
        if (db->getLineType(l) != LineType::RawCAN)
            continue;
        const QString prefix = multiLine ? QStringLiteral("l%1_").arg(l) : QString();
        const QString suffix = multiLine ? QStringLiteral("_l%1").arg(l) : QString();
        auto idComment = [&hexFormat](quint32 id) {
            return QStringLiteral("u, /* CANID number ") + QString(hexFormat).arg(id, 4, 16, QLatin1Char('0'))
                   + QStringLiteral(" */ \n");
        };

        const QList<quint32> transmit = db->getCANIDList(l, ObjectDataBase::DirectionTransmit);
        if (!transmit.isEmpty()) {
            s << "/*  TX CANID definitions */\n"
              << "static RAWCAN_TR_CONFIG_T\trawcanTransmitConfig" << suffix << "[" << transmit.size() << "] = {\n";
            for (int i = 0; i < transmit.size(); ++i) {
                const quint32 id = transmit.at(i);
                ObjectDataBase::CANID record;
                db->getCANID(l, id, ObjectDataBase::DirectionTransmit, record);
                s << "    {\n"
                  << "\t" << id << idComment(id)
                  << "\t&" << prefix << "tx_mapping_" << id << "[0], \n"
                  << "\t" << record.cycletime_ms << "u, /* cycletime in ms */ \n"
                  << "\t" << record.inhibittime_ms << "u, /* inhibit time in ms */ \n"
                  << "\t" << record.mappingcount << "u /* number of mappings */\n"
                  << (i + 1 < transmit.size() ? "    },\n" : "    }\n");
            }
            s << "};\n";
        }

        const QList<quint32> receive = db->getCANIDList(l, ObjectDataBase::DirectionReceive);
        if (!receive.isEmpty()) {
            s << "/*  RX CANID definitions */\n"
              << "static RAWCAN_REC_CONFIG_T\trawcanReceiveConfig" << suffix << "[" << receive.size() << "] = {\n";
            for (int i = 0; i < receive.size(); ++i) {
                const quint32 id = receive.at(i);
                ObjectDataBase::CANID record;
                db->getCANID(l, id, ObjectDataBase::DirectionReceive, record);
                s << "    {\n"
                  << "\t" << id << idComment(id)
                  << "\t0u, /*  RX ignore mask */ \n"
                  << "\t&" << prefix << "rx_mapping_" << id << "[0], \n"
                  << "\t" << record.mappingcount << "u /* number of mappings */\n"
                  << (i + 1 < receive.size() ? "    },\n" : "    }\n");
            }
            s << "};\n";
        }

        if (structures == Structures::ClassicWithoutIds)
            continue;
        if (structures == Structures::V4)
            s << "/* rawCAN configuration */\n";
        s << "RAWCAN_CONFIG_T  rawcanConfig" << suffix << " = {\n";
        if (transmit.isEmpty())
            s << "\t0, \n";
        else
            s << "\t&rawcanTransmitConfig" << suffix << "[0],\n";
        s << "\t" << transmit.size() << ", \n";
        if (receive.isEmpty())
            s << "\t0, \n";
        else
            s << "\t&rawcanReceiveConfig" << suffix << "[0], \n";
        s << "\t" << receive.size() << ", \n"
          << "};\n";
    }
}

bool MultiProtocolSections::pdoRoutingActive(ObjectDataBase *db)
{
    int routes = 0;
    int mappings = 0;
    int dynamicMappings = 0;
    for (quint8 l : db->getNodeList()) {
        routes += int(db->getSubIndexList(l, 0x1F2C, 1).size());
        for (quint16 index : db->getIndexList(l, 0x1600, 0x17FF)) {
            ++mappings;
            ObjectDataBase::SUBINDEX_DATA_T sub0;
            if (db->getSubIndex(l, index, 0, sub0) && sub0.accesstype == QLatin1String("rw"))
                ++dynamicMappings;
        }
    }
    return quint16(routes) != 0 && quint16(mappings) != 0 && quint16(dynamicMappings) != 0;
}
