/*
 * Writes the parts of the generated multi-protocol C sources that both stack flavours share: the
 * PGN tables, the raw CAN tables and pieces of the start functions. Each writer takes a StackNames
 * set, either classicNames or v4Names, and puts that flavour's macro and return-code names into
 * otherwise identical text. The scan helpers (scanLines, canIdCount, pdoRoutingActive,
 * cia510Server, isoTpConfigured) only read the ObjectDataBase and return the facts that decide
 * which sections are written. The PGN generator must get its database from preparePgnSections
 * before writePgnSections writes through it.
 */
#include "multiprotocolsections.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"
#include "helper.h"
#include "generators/pgn/pgngenerator.h"

#include <QTextStream>

// The fields go in StackNames declaration order: protocol-bit prefix, invalid-parameter code,
// not-initialized code, watchdog macro, line loop variable, line count bound.
const MultiProtocolSections::StackNames MultiProtocolSections::classicNames{
    "MP_PROT_TYPE_", "RET_INVALID_PARAMETER", "RET_SERVICE_NOT_INITIALIZED", "CO_HANDLE_WATCHDOG",
    "CO_LINE", "CO_MULTI_LINE_CNT"};
const MultiProtocolSections::StackNames MultiProtocolSections::v4Names{
    "CORE_PROT_TYPE_", "RET_PARAMETER_INVALID", "RET_NOT_INITIALIZED", "CORE_HANDLE_WATCHDOG",
    "CAN_LINE", "CAN_MULTI_LINE_CNT"};

void MultiProtocolSections::preparePgnSections(PGNGeneratorBase &pgn, ObjectDataBase *db)
{
    pgn.setDataBase(db);
    pgn.setLine(0);
    pgn.declareIdentify(true);
}

bool MultiProtocolSections::writePgnSections(PGNGeneratorBase &pgn, QIODevice *device, bool multiLine,
                                             bool readSafety)
{
    // The device is set only for the duration of the writes and cleared at the end, so the
    // generator never keeps a device it does not own between calls.
    pgn.setOutputDevice(device);
    // readSafetySupport must run before the table writers, because they are the ones that leave
    // the safe groups out.
    if (readSafety)
        pgn.readSafetySupport();
    pgn.writeManagedVariables(multiLine);
    pgn.writePgnMappingTables(multiLine);
    pgn.writeNameInformation(multiLine);
    pgn.writeTxPgnConfig(multiLine);
    pgn.writeRxPgnConfig(multiLine);
    // Only the last writer's result is returned; it reports whether a J1939 line record was
    // written.
    const bool j1939 = pgn.writePgnConfiguration(multiLine);
    pgn.setOutputDevice(nullptr);
    return j1939;
}

MultiProtocolSections::LineKinds MultiProtocolSections::scanLines(ObjectDataBase *db)
{
    // Each flag is OR-accumulated, so a single matching node sets it for good. An empty node list
    // leaves all three false.
    LineKinds kinds;
    for (quint8 node : db->getNodeList()) {
        const LineType type = db->getLineType(node);
        // Whether a line type counts as CANopen is left to ProjectLines::carriesCANopen rather
        // than compared against one enum value.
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
        // Receive and transmit identifiers are summed over every node, so a node with 3 RX and 2
        // TX identifiers adds 5.
        ids += int(db->getCANIDList(node, ObjectDataBase::DirectionReceive).size());
        ids += int(db->getCANIDList(node, ObjectDataBase::DirectionTransmit).size());
    }
    return ids;
}

void MultiProtocolSections::writeRawCanConfiguration(QTextStream &s, ObjectDataBase *db, bool multiLine,
                                                     Structures structures, const QString &hexFormat)
{
    s << "\n/* configuration of raw CAN settings */\n";
    // Only RawCAN lines produce output; the section heading is written even if no line qualifies.
    for (quint8 l : db->getNodeList()) {
        if (db->getLineType(l) != LineType::RawCAN)
            continue;
        const QString prefix = multiLine ? QStringLiteral("l%1_").arg(l) : QString();
        const QString suffix = multiLine ? QStringLiteral("_l%1").arg(l) : QString();
        // The identifier is zero-padded to four lowercase hex digits, so with hexFormat "0x%1" the
        // id 26 prints as 0x001a inside the comment, after the decimal value.
        auto idComment = [&hexFormat](quint32 id) {
            return QStringLiteral("u, /* CANID number ") + QString(hexFormat).arg(id, 4, 16, QLatin1Char('0'))
                   + QStringLiteral(" */ \n");
        };

        const QList<quint32> transmit = db->getCANIDList(l, ObjectDataBase::DirectionTransmit);
        // A table is only emitted for a non-empty list; the rawcanConfig structure below relies on
        // this when it writes 0 in place of a pointer.
        if (!transmit.isEmpty()) {
            s << "/*  TX CANID definitions */\n"
              << "static RAWCAN_TR_CONFIG_T\trawcanTransmitConfig" << suffix << "[" << transmit.size() << "] = {\n";
            for (int i = 0; i < transmit.size(); ++i) {
                const quint32 id = transmit.at(i);
                ObjectDataBase::CANID record;
                // The record supplies cycle time, inhibit time and mapping count for the row of
                // this transmit identifier.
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

        // ClassicWithoutIds writes only the tables; Classic writes the structure with no heading;
        // V4 writes it after its own heading comment.
        if (structures == Structures::ClassicWithoutIds)
            continue;
        if (structures == Structures::V4)
            s << "/* rawCAN configuration */\n";
        s << "RAWCAN_CONFIG_T  rawcanConfig" << suffix << " = {\n";
        // An empty direction has no table, so its pointer is written as 0 and its count as 0.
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
        // The counts are sub-indices of 0x1F2C sub-index 1 (routes), indices in 0x1600..0x17FF
        // (mappings), and those mappings whose sub-index 0 has access type "rw" (dynamic).
        routes += int(db->getSubIndexList(l, 0x1F2C, 1).size());
        for (quint16 index : db->getIndexList(l, 0x1600, 0x17FF)) {
            ++mappings;
            ObjectDataBase::SUBINDEX_DATA_T sub0;
            if (db->getSubIndex(l, index, 0, sub0) && sub0.accesstype == QLatin1String("rw"))
                ++dynamicMappings;
        }
    }
    // Routing is on only when all three counts are non-zero; a project with mappings but no "rw"
    // sub-index 0 gives false.
    return quint16(routes) != 0 && quint16(mappings) != 0 && quint16(dynamicMappings) != 0;
}

void MultiProtocolSections::writeProtocolTypeChecks(QTextStream &s, ObjectDataBase *db, const QList<quint8> &lines,
                                                    const StackNames &names)
{
    // The NULL check is written first, so the per-line checks that follow can index pProtType.
    s << "    /* check for protocol information */\n"
      << "    if (pProtType == NULL)  {\n"
      << "        return(" << names.invalidParameter << ");\n"
      << "    }\n";
    for (quint8 l : lines) {
        const char *bit = nullptr;
        // Only pure CANopen, J1939 and RawCAN lines get a check; any other line type writes
        // nothing.
        switch (db->getLineType(l)) {
        case LineType::CANopen:
            bit = "CANOPEN";
            break;
        case LineType::J1939:
            bit = "J1939";
            break;
        case LineType::RawCAN:
            bit = "RAWCAN";
            break;
        default:
            break;
        }
        if (bit) {
            const QString mask = QLatin1String(names.protocolType) + QLatin1String(bit);
            s << "    if ((pProtType[" << l << "] & " << mask << ") != " << mask << ") {\n"
              << "        return(" << names.notInitialized << ");\n"
              << "    }\n";
        }
    }
}

void MultiProtocolSections::writeProtocolTypeCopy(QTextStream &s, bool fd, const StackNames &names)
{
    const QLatin1String line(names.lineVariable);
    s << "    for (" << line << " = 0; " << line << " < " << names.lineCount << "; " << line << " ++)\n"
      << "    {\n"
      << "        commonInitVars.protocolType[" << line << "] = pProtType[" << line << "];\n";
    // With FD each line defaults to CO_TRUE, and pModes overrides that only when the caller passes
    // a non-NULL array.
    if (fd)
        s << "        commonInitVars.fdMode[" << line << "] = CO_TRUE;\n"
          << "        if (pModes != NULL) {\n"
          << "            commonInitVars.fdMode[" << line << "] = pModes[" << line << "];\n"
          << "        }\n";
    s << "    }\n";
}

void MultiProtocolSections::writeProtocolLineInit(QTextStream &s, const StackNames &names,
                                                  const std::function<void()> &canOpen,
                                                  const std::function<void()> &j1939)
{
    const QLatin1String prefix(names.protocolType);
    s << "\n"
      << "    /* check for protocol information */\n"
      << "    if (pProtType == NULL)  {\n"
      << "        return(" << names.invalidParameter << ");\n"
      << "    }\n"
      << "    protType = *pProtType;\n"
      << "\n"
      << "    /* initialize CANopen if requested */\n"
      << "    if ((protType & " << prefix << "CANOPEN) == " << prefix << "CANOPEN)  {\n"
      << "#ifdef CANOPEN_SUPPORTED\n";
    // canOpen must write into the same stream as s: its statements fall between the #ifdef and
    // #else written around the call. Without CANOPEN_SUPPORTED, the branch returns the
    // not-initialized code.
    canOpen();
    s << "#else /* CANOPEN_SUPPORTED */\n"
      << "        return(" << names.notInitialized << ");\n"
      << "#endif /* CANOPEN_SUPPORTED */\n"
      << "    }\n"
      << "\n"
      << "    /* initialize J1939 if requested */\n"
      << "    if ((protType & " << prefix << "J1939) == " << prefix << "J1939)  {\n"
      << "#ifdef J1939_SUPPORTED\n";
    // Same contract as canOpen, inside the J1939 branch under J1939_SUPPORTED.
    j1939();
    s << "#else /* J1939_SUPPORTED */\n"
      << "        return(" << names.notInitialized << ");\n"
      << "#endif /* J1939_SUPPORTED */\n"
      << "    }\n"
      << "\n";
}

void MultiProtocolSections::writeJ1939ProtocolInit(QTextStream &s, ObjectDataBase *db, const StackNames &names,
                                                   const QString &managedInit, bool withDictionary, quint16 objects,
                                                   quint16 subObjects)
{
    const QLatin1String prefix(names.protocolType);
    // The order is: common start, watchdog, managedInit, line start, watchdog. Any non-RET_OK
    // result is returned at once from the generated function.
    s << "\tretVal = j1939StackInit_common(&j1939InitVars);\n"
      << "\tif (retVal != RET_OK) {\n" << "\t return(retVal);\n" << "\t}\n" << "    " << names.watchdog << "\n"
      << managedInit
      << "\tretVal = j1939StackInit_line(&j1939Config);\n"
      << "\tif (retVal != RET_OK) {\n" << "\t return(retVal);\n" << "\t}\n" << "    " << names.watchdog << "\n";
    // The dictionary set-up is only written for a file with a dictionary whose CiA 510 server
    // setting is on.
    if (!withDictionary || !cia510Server(db))
        return;
    s << "# ifdef CANOPEN_SUPPORTED\n"
      << "#  ifdef J1939_CAM11_CAM21_SUPPORTED\n"
      << "\tif ((protType & " << prefix << "CANOPEN) != " << prefix << "CANOPEN)  {\n"
      << "\t\t/* init CANopen OD if CANopen is not active */\n"
      << "\t\ticoOdAccessVarInit();\n"
      << "        coOdInitOdPtr(&od_assign[0], " << objects << ", od_description, " << subObjects
      << ", NULL, &od_data_variables);\n"
      << "        " << names.watchdog << "\n"
      << "\t}\n"
      << "#  endif /*J1939_CAM11_CAM21_SUPPORTED */\n"
      << "# endif /* CANOPEN_SUPPORTED */\n";
}

bool MultiProtocolSections::cia510Server(ObjectDataBase *db)
{
    return ValueRanges::switchOn(db, QStringLiteral("J1939Settings"), QStringLiteral("cia510serversupport"));
}

bool MultiProtocolSections::isoTpConfigured(ObjectDataBase *db)
{
    // Only the low byte of the setting counts: "3" gives true, while "256" truncates to 0 and
    // gives false.
    return quint8(Helper::toInt64(db->getGeneralSetting(QStringLiteral("isotp_connection_cnt")))) != 0;
}

bool MultiProtocolSections::writeCia510LineOdInit(QTextStream &s, ObjectDataBase *db, bool withDictionary,
                                                  quint16 assignOffset, quint16 objects, quint16 subObjects)
{
    // Nothing is written, and false returned, without a dictionary, when the line has no objects,
    // or without the server setting; the caller learns from the result whether the block exists.
    if (!withDictionary || objects == 0 || !cia510Server(db))
        return false;
    s << "    /* initialize object dictionary variables and pointers CiA 510 */\n"
      << "    coOdInitOdPtr(canLine, &od_assign[" << assignOffset << "], " << objects << ", od_description, "
      << subObjects << ", NULL, &od_data_variables);\n";
    return true;
}

void MultiProtocolSections::writeIsoTpAndUds(QTextStream &s, bool isoTp, const QString &udsLineInit,
                                             RetValCheck check)
{
    if (isoTp) {
        s << "\n" << "    /* initialize ISO-TP */\n" << "    retVal = isoTpInit(canLine);\n";
        // The check is the flavour's own writer, called with indent 0 right after the isoTpInit
        // call.
        check(s, 0);
    }
    if (!udsLineInit.isEmpty())
        s << udsLineInit << "\n";
}

void MultiProtocolSections::writeFinishBody(QTextStream &s, ObjectDataBase *db, const char *emptyComment,
                                            RetValCheck check)
{
    if (pdoRoutingActive(db)) {
        // retVal is only declared in this branch; the other branch writes emptyComment, and both
        // end with the same return and closing brace.
        s << "RET_T retVal;\n" << "    /* initialize PDO routing */ \n" << "    retVal = coPdoNetworkRouting();\n";
        check(s, 0);
    } else {
        s << emptyComment;
    }
    s << "    return(RET_OK);\n" << "}\n";
}
