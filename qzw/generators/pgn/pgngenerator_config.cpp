// Configuration records of the J1939 lines and the stack start-up function j1939StackInit.

#include "pgngenerator.h"

#include "generators/define/commongeneratorhelper.h"
#include "generators/define/commongeneratorhelperv4.h"

#include "database/valueranges.h"
#include "helper.h"

#include <QTextStream>

namespace {

QString lineSuffix(bool multiLineOutput, quint8 lineNumber)
{
    return multiLineOutput ? QStringLiteral("_l%1").arg(lineNumber) : QString();
}

QString linePrefix(bool multiLineOutput, quint8 lineNumber)
{
    return multiLineOutput ? QStringLiteral("l%1_").arg(lineNumber) : QString();
}

} // namespace

// The result depends only on the line type stored in the database, judged by
// ProjectLines::carriesJ1939. Lines that fail it are skipped by the name-information and
// PGN-configuration writers.
bool PGNGeneratorBase::isJ1939Line(quint8 lineNumber)
{
    return ProjectLines::carriesJ1939(dataBase->getLineType(lineNumber));
}

// removeAll drops every entry equal to addressClaimingPgn. Because of that, the config arrays and
// the counts built from this list leave that group out, while writeNameInformation writes the
// group's own addrTrCfg record.
QList<quint32> PGNGeneratorBase::configuredPgns(quint8 lineNumber, quint8 direction)
{
    QList<quint32> pgns = dataBase->getPGNList(lineNumber, direction, safetySupport);
    pgns.removeAll(PGNGeneratorBase::addressClaimingPgn);
    return pgns;
}

// Builds the three closing initializer lines of a CAN FD record: trailer format, assurance type
// and assurance data size. Index 2, for example, yields "J1939_ATF_MANU_CYBERSEC_64". An index
// past either table yields the text INVALID_VALUE rather than reading outside the array.
QString PGNGeneratorBase::getAtfTypeName(ObjectDataBase::PGN record)
{
    static const char *const formats[] = {"J1939_ATF_SAE_NONE", "J1939_ATF_MANU_CYBERSEC_32",
                                          "J1939_ATF_MANU_CYBERSEC_64", "J1939_ATF_MANU_FUNC_SAFETY_32",
                                          "J1939_ATF_MANU_FUNC_SAFETY_64", "J1939_ATF_MANU_FUNC_CYB_SAFE_32"};
    static const char *const assurances[] = {"J1939_ADT_NONE", "J1939_ADT_MANU_CYBERSEC",
                                             "J1939_ADT_MANU_FUNC_SAFETY", "J1939_ADT_MANU_FUNC_CYB_SAFE"};
    QString text;
    text += QStringLiteral("\t%1,\n").arg(QLatin1String(
        record.FD_TrailerFormat < std::size(formats) ? formats[record.FD_TrailerFormat] : "INVALID_VALUE"));
    text += QStringLiteral("\t%1,\n").arg(QLatin1String(
        record.FD_AssuranceType < std::size(assurances) ? assurances[record.FD_AssuranceType] : "INVALID_VALUE"));
    // The last line has no comma because it ends the record's initializer.
    text += QStringLiteral("\t%1u\n").arg(record.FD_AssuranceDataSize);
    return text;
}

// writePgnConfig has no failure path, so this always reports success.
bool PGNGeneratorBase::writeTxPgnConfig(bool multiLineOutput)
{
    writePgnConfig(multiLineOutput, ObjectDataBase::DirectionTransmit);
    return true;
}

bool PGNGeneratorBase::writeRxPgnConfig(bool multiLineOutput)
{
    writePgnConfig(multiLineOutput, ObjectDataBase::DirectionReceive);
    return true;
}

// Writes one J1939_PGN_CONFIG_T array for each line that has at least one configured PGN in this
// direction. It loops over all database lines. A line with no PGNs gets no array, which is why
// writePgnConfiguration writes 0 instead of a pointer for it.
void PGNGeneratorBase::writePgnConfig(bool multiLineOutput, quint8 direction)
{
    const bool receive = direction == ObjectDataBase::DirectionReceive;
    const bool canFd = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));
    const bool dynamic = ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("dynsupport"));
    const QString mapping = receive ? QStringLiteral("rx_mapping_") : QStringLiteral("tx_mapping_");
    QString text;
    QTextStream s(&text);
    s << "\n";
    for (quint8 lineNumber : dataBase->getLineList()) {
        const QString prefix = linePrefix(multiLineOutput, lineNumber);
        const QString suffix = lineSuffix(multiLineOutput, lineNumber);
        const QList<quint32> pgns = configuredPgns(lineNumber, direction);
        if (pgns.isEmpty())
            continue;
        // Multi-line output sizes each array with its literal count, e.g. "[3]". Single-line
        // output uses the count macros instead, and V4 receive uses the _CFG_ variant.
        QString count;
        if (multiLineOutput)
            count = QStringLiteral("[%1]").arg(pgns.size());
        else if (receive)
            count = v4 ? QStringLiteral("[J1939_RECEIVE_PGN_CFG_CNT]") : QStringLiteral("[J1939_RECEIVE_PGN_CNT]");
        else
            count = QStringLiteral("[J1939_TRANSMIT_PGN_CNT]");

        s << (receive ? "/*  RX PGN definitions */\n" : "/*  TX PGN definitions */\n");
        if (!v4) {
            s << "static CO_CONST J1939_PGN_CONFIG_T\t" << (receive ? "jPgnReceiveConfig" : "jPgnTransmitConfig")
              << suffix << count << (receive ? "= {\n" : " = {\n");
        } else {
            // With dynamic PGN support, CORE_CONST is left out so the stack can write to the
            // array.
            const QString constText = dynamic ? QString() : QStringLiteral(" CORE_CONST ");
            s << (receive ? "static " : "static") << constText << " J1939_PGN_CONFIG_T\t"
              << (receive ? "jPgnReceiveConfig" : "jPgnTransmitConfig") << suffix << count
              << (receive ? "= {\n" : " = {\n");
        }
        for (int i = 0; i < pgns.size(); ++i) {
            const quint32 pgn = pgns.at(i);
            ObjectDataBase::PGN record;
            dataBase->getPGN(lineNumber, pgn, direction, record);
            s << "    " << "{\n";
            s << "\t" << pgn << "u, /* PGN number */ \n";
            // Points at the mapping table that writeJ1939Table emits under the same prefix, e.g.
            // "&l1_rx_mapping_61444[0]".
            s << "\t" << "&" << prefix << mapping << pgn << "[0], \n";
            if (!v4) {
                s << "\t" << record.cycletime_ms << "u, /* cycletime in ms */ \n";
                s << "\t" << record.inhibittime_ms << "u, /* inhibit time in ms */ \n";
                s << "\t" << record.priority << "u, /* priority */ \n";
                // A comma is written only when CAN FD follows, because the three getAtfTypeName
                // lines then complete the record.
                s << "\t" << record.mappingcount << "u" << (canFd ? "," : "") << " /* number of mappings */\n";
                if (canFd)
                    s << getAtfTypeName(record);
            } else {
                // V4 records also point at the _data pointer array that writeJ1939Table writes
                // after each table.
                s << "\t" << "&" << prefix << mapping << pgn << "_data[0], \n";
                s << "\t" << record.mappingcount << "u," << " /* number of mappings */\n";
                if (receive) {
                    s << "#ifdef J1939_MULTI_SRC_ADDR \n";
                    // A receive record gets the multi-source count, with a floor of 1: 0 or 1
                    // gives 1, and 3 gives 3. Transmit records always get 0. The #ifdef means the
                    // field exists only when the stack is built with J1939_MULTI_SRC_ADDR.
                    s << "\t" << (record.multisourceaddress > 1 ? record.multisourceaddress : 1) << "u,\n";
                } else {
                    s << "#ifdef J1939_MULTI_SRC_ADDR\n";
                    s << "\t" << "0" << "u," << "\n";
                }
                s << "#endif /* J1939_MULTI_SRC_ADDR */\n";
                s << "\t" << record.cycletime_ms << "u, /* cycletime in ms */ \n";
                s << "\t" << record.inhibittime_ms << "u, /* inhibit time in ms */ \n";
                // Priority is the last field unless CAN FD adds the trailer lines after it.
                s << "\t" << record.priority << "u";
                if (canFd)
                    s << ", /* priority */ \n" << getAtfTypeName(record);
                else
                    s << " /* priority */ \n";
            }
            // Every record except the last is followed by a comma.
            s << "    " << "}" << (i + 1 < pgns.size() ? ",\n" : "\n");
        }
        s << "};\n";
    }
    s.flush();
    appendToDevice(text);
}

// Writes one fixed address-claiming record, addrTrCfg, per J1939 line. Only the mapping pointer
// prefix and the name suffix change from line to line.
bool PGNGeneratorBase::writeNameInformation(bool multiLineOutput)
{
    const bool canFd = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));
    const bool dynamic = ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("dynsupport"));
    QString text;
    QTextStream s(&text);
    s << "\n";
    if (isJ1939Line(0))
        s << "/*  J1939 device Identifiy information (NAME PGN) */\n";
    for (quint8 lineNumber : dataBase->getLineList()) {
        if (!isJ1939Line(lineNumber))
            continue;
        const QString prefix = linePrefix(multiLineOutput, lineNumber);
        const QString suffix = lineSuffix(multiLineOutput, lineNumber);
        if (!v4) {
            s << "static CO_CONST J1939_PGN_CONFIG_T\taddrTrCfg" << suffix << " = {\n";
            s << "\t60928u, /* PGN number */\n";
            s << "\t&" << prefix << "tx_mapping_60928[0],\n";
            s << "\t0u, /* cycletime in ms */\n";
            s << "\t250u, /* inhibitime in us */\n";
            s << "\t6u, /* priority */\n";
            // The classic record names 10 mappings in tx_mapping_60928. The V4 record below names
            // 9 and points at the shared j1939AddressClaimMapping table.
            s << "\t10u" << (canFd ? "," : "") << " /* number of mappings */\n";
            if (canFd)
                s << "\tJ1939_ATF_SAE_NONE,\n" << "\tJ1939_ADT_NONE,\n" << "\t0\n";
        } else {
            s << "static " << (dynamic ? "" : "CORE_CONST") << " J1939_PGN_CONFIG_T\taddrTrCfg" << suffix << " = {\n";
            s << "\t60928u, /* PGN number */\n";
            // In V4 every line shares j1939AddressClaimMapping, and only its data pointer array is
            // per line. This matches writeJ1939Table, which writes only the _data array for this
            // group under V4.
            s << "\t&j1939AddressClaimMapping[0],\n";
            s << "\t&" << prefix << "tx_mapping_60928_data[0],\n";
            s << "\t9u," << " /* number of mappings */\n";
            s << "#ifdef J1939_MULTI_SRC_ADDR\n" << "\t0u,\n" << "#endif /* J1939_MULTI_SRC_ADDR */\n";
            s << "\t0u, /* cycletime in ms */\n";
            s << "\t250u, /* inhibitime in us */\n";
            s << "\t6u";
            if (canFd)
                s << ", /* priority */\n" << "\tJ1939_ATF_SAE_NONE,\n" << "\tJ1939_ADT_NONE,\n" << "\t0\n";
            else
                s << " /* priority */\n";
        }
        s << "};\n";
    }
    s.flush();
    appendToDevice(text);
    // Always true. A project without J1939 lines just gets an empty block.
    return true;
}

// Writes one J1939_CONFIG_T per J1939 line. Each one links the line's transmit and receive arrays,
// their counts, addrTrCfg and the start address. Returns whether any line was written.
bool PGNGeneratorBase::writePgnConfiguration(bool multiLineOutput)
{
    QString text;
    QTextStream s(&text);
    s << "\n" << "/*  J1939 PGN configuration */\n";
    QString receiveCount = v4 ? QStringLiteral("J1939_RECEIVE_PGN_CFG_CNT") : QStringLiteral("J1939_RECEIVE_PGN_CNT");
    QString transmitCount = QStringLiteral("J1939_TRANSMIT_PGN_CNT");
    const QString all = dataBase->getJ1939Setting(QStringLiteral("startaddress")).trimmed();
    // The setting is a comma list. For example, "128,130" gives two parts, one for each line.
    const QStringList parts = all.split(QLatin1Char(','));
    // Each line's element as the check judges it: its own, or the last for a line beyond the list.
    const PerLineList addresses = dataBase->getJ1939SettingList(QStringLiteral("startaddress"));
    // Each element as the check reads it; a line without an address claims 254 ("no address").
    auto address = [&](const QString &element) {
        const SettingCText value = ValueRanges::cText(QStringLiteral("J1939Settings"), QStringLiteral("startaddress"), element);
        return value.form == SettingCText::Form::Blank ? QStringLiteral("254") : value.text;
    };
    // Multi-line output starts at "254", and single-line output takes the first element, e.g.
    // "128" becomes "128u". In single-line mode the value never changes from line to line.
    QString start = QStringLiteral("254");
    if (!multiLineOutput)
        start = address(parts.constFirst()) + QLatin1Char('u');
    bool written = false;
    const QList<quint8> lines = dataBase->getLineList();
    for (int k = 0; k < lines.size(); ++k) {
        const quint8 lineNumber = lines.at(k);
        if (!isJ1939Line(lineNumber))
            continue;
        const QString suffix = lineSuffix(multiLineOutput, lineNumber);
        const QList<quint32> transmit = configuredPgns(lineNumber, ObjectDataBase::DirectionTransmit);
        const QList<quint32> receive = configuredPgns(lineNumber, ObjectDataBase::DirectionReceive);
        if (multiLineOutput) {
            // Multi-line counts are the literal sizes of the same lists writePgnConfig used, so
            // each count matches the length of its array.
            receiveCount = QString::number(receive.size());
            transmitCount = QString::number(transmit.size());
            // A single value serves every line, as it stands; a line beyond the list takes the
            // last element.
            if (parts.size() == 1) {
                // An empty setting leaves start at "254". A single value, e.g. "130", is used for
                // every line.
                if (!all.isEmpty())
                    start = address(all);
            } else {
                start = address(addresses.storedElement(lineNumber)) + QLatin1Char('u');
            }
        }
        s << "J1939_CONFIG_T  j1939Config" << suffix << " = {\n";
        // A line with no transmit PGNs has no jPgnTransmitConfig array at all, because
        // writePgnConfig skipped it. A 0 pointer avoids naming a missing symbol. The same holds
        // for receive.
        if (!transmit.isEmpty())
            s << "\t&jPgnTransmitConfig" << suffix << "[0],\n";
        else
            s << "\t0, \n";
        s << "\t" << transmitCount << ", \n";
        if (!receive.isEmpty())
            s << "\t&jPgnReceiveConfig" << suffix << "[0], \n";
        else
            s << "\t0, \n";
        s << "\t" << receiveCount << ", \n";
        s << "\t&addrTrCfg" << suffix << ",\n";
        s << "\t" << start << " \n";
        s << "};\n";
        written = true;
    }
    s.flush();
    appendToDevice(text);
    // False when no line carries J1939, so the caller can tell that nothing was configured.
    return written;
}

// Writes j1939StackInit. It runs common init, then service init, then per-line init, then the
// optional CiA510 object dictionary init. Each call is followed by the retVal check and a watchdog
// step.
bool PGNGeneratorBase::writeJ1939StackInit(bool multiLineOutput)
{
    // Reads switches from the GeneralSettings group only. The J1939 switches below are read
    // directly.
    auto on = [this](const char *item) {
        return ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QLatin1String(item));
    };
    const bool canFd = on("canfd_supported");
    const bool newStructure = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("new_init_structure"));
    const bool uds = on("udsserver_supported") || on("udsclient_supported");
    const bool initialised = on("init_static_variables");
    const bool safety = ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("safetysupport"));
    const bool cia510 = ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("cia510serversupport"));
    const QString watchdog = v4 ? QStringLiteral("\tCORE_HANDLE_WATCHDOG\n") : QStringLiteral("\tCO_HANDLE_WATCHDOG\n");
    // After each init call, this returns the first error to the caller, so later steps never run
    // on a failed stack.
    const QString check = QStringLiteral("\tif (retVal != RET_OK) {\n\t\treturn(retVal);\n\t}\n");
    const QList<quint8> lines = dataBase->getLineList();

    QString commonVars;
    QString protocolVersion;
    QString udsVars;
    QString udsCommon;
    // V4 and classic take their common, protocol and UDS texts from different helper classes with
    // the same interface.
    if (v4) {
        CommonGeneratorHelperV4 helper(dataBase);
        commonVars = helper.getCommonInitVars();
        protocolVersion = QString::number(helper.getProtocolVersion(3));
        if (uds) {
            udsVars = helper.getUdsInitVars();
            udsCommon = helper.getUdsCommonInit();
        }
    } else {
        CommonGeneratorHelper helper(dataBase);
        commonVars = helper.getCommonInitVars();
        protocolVersion = QString::number(helper.getProtocolVersion(3));
        if (uds) {
            udsVars = helper.getUdsInitVars();
            udsCommon = helper.getUdsCommonInit();
        }
    }
    // Builds a fresh helper on each call, matching the version chosen above.
    auto udsLineInit = [&](quint8 lineNumber, bool withLine) {
        if (v4)
            return CommonGeneratorHelperV4(dataBase).getUdsLineInit(lineNumber, withLine);
        return CommonGeneratorHelper(dataBase).getUdsLineInit(lineNumber, withLine);
    };

    // The service values of the new structure; the V4 stack always takes these.
    QString serviceVars;
    {
        QTextStream s(&serviceVars);
        s << (v4 ? "CORE_CONST" : "CO_CONST") << " J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n";
        s << "\t" << QStringLiteral("%1").arg(protocolVersion) << "u,\n";
        if (v4)
            s << "\t{ J1939_RECEIVE_PGN_CFG_COUNTS },\n";
        // V4 adds the receive config counts before these shared count lists.
        s << "\t{ J1939_RECEIVE_PGN_COUNTS },\n";
        s << "\t{ J1939_TRANSMIT_PGN_COUNTS },\n";
        s << "\t{ J1939_SSDO_COUNTS },\n";
        s << "\t{ J1939_CSDO_COUNTS }";
        const QString safetyCounts = QStringLiteral(",\n\t{ J1939_SDG_TRANS_COUNTS },\n\t{ J1939_SDG_REC_COUNTS }");
        const QString fdCounts = QStringLiteral(",\n\t{ J1939_DEST_BUFFER_COUNTS }\n");
        // V4 writes the destination buffer counts before the safety counts, while the classic
        // stack writes them after. The leading commas keep the list valid whichever entries are
        // present.
        if (v4) {
            s << (canFd ? fdCounts : QStringLiteral("\n"));
            if (safety)
                s << safetyCounts;
        } else {
            if (safety)
                s << safetyCounts;
            if (canFd)
                s << fdCounts;
        }
        s << "};\n" << "\n";
    }
    // Copies the caller's per-line FD modes into commonInitVars.fdMode, but only if pModes is not
    // NULL. Multi-line output loops over every line; single-line output copies entry 0.
    QString fdCopy;
    if (canFd) {
        fdCopy += QStringLiteral("\tif (pModes != NULL) {\n");
        if (multiLineOutput) {
            fdCopy += QStringLiteral("\t\tfor (i = 0; i < %1; i++)  {\n")
                          .arg(v4 ? QStringLiteral("CAN_MULTI_LINE_CNT") : QStringLiteral("CO_MULTI_LINE_CNT"));
            fdCopy += QStringLiteral("\t\t\tcommonInitVars.fdMode[i] = pModes[i];\n\t\t}\n");
        } else {
            fdCopy += QStringLiteral("\t\tcommonInitVars.fdMode[0] = pModes[0];\n");
        }
        fdCopy += QStringLiteral("\t}\n");
    }

    QString text;
    QTextStream s(&text);
    s << "\n";
    // V4 puts commonInitVars, serviceInitVars and the UDS values at file scope before the
    // function. The classic stack writes them inside the function body.
    if (v4) {
        s << commonVars << "/* service intialization values */\n" << serviceVars;
        if (uds)
            s << udsVars << "\n";
        s << "/*  J1939 stack initialization function */\n";
    } else {
        s << "/*  J1939 stack initialization function */\n" << "\n";
    }
    // pModes is a parameter only when CAN FD is on, and fdCopy reads from it.
    s << "RET_T j1939StackInit(\n" << (canFd ? "\tBOOL_T *pModes\n" : "\tvoid\n") << "\t)\n" << "{\n"
      << "RET_T retVal;\n";
    // i is declared only when the multi-line fdCopy loop that uses it is emitted.
    if (canFd && multiLineOutput)
        s << "UNSIGNED8 i;\n";
    if (v4) {
        s << fdCopy;
        s << "\tretVal = coreStackInit(&commonInitVars);\n" << check;
    } else {
        // fdCopy is emitted only with the new structure, after the values it writes into.
        if (newStructure) {
            s << commonVars << serviceVars << fdCopy;
        } else {
            // The old structure carries the buffer counts itself; commonStackInit still needs
            // its common values.
            s << commonVars;
            s << "const J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n"
              << "\t3u,\n" << "\t{ CO_REC_BUFFER_COUNTS },\n" << "\t{ CO_TR_BUFFER_COUNTS },\n"
              << "\t{ CO_COB_COUNTS },\n" << "\t{ J1939_RECEIVE_PGN_COUNTS },\n"
              << "\t{ J1939_TRANSMIT_PGN_COUNTS }\n" << "};\n" << "\n";
        }
        if (uds)
            s << udsVars << "\n";
        s << "\tretVal = commonStackInit(&commonInitVars);\n" << check;
    }
    s << watchdog;
    // The watchdog step between commonStackInit or coreStackInit and this call keeps the two steps
    // in that order.
    s << "\tretVal = j1939StackInit_common(&serviceInitVars);\n" << check;
    if (uds)
        s << udsCommon << "\n";
    s << watchdog;
    // When static variables are not initialised at start-up, the managed variables for address
    // claiming get explicit assignments before the lines start.
    if (!initialised) {
        s << "\n\t/* initilization of managed variables for address claiming */ \n"
          << writeManagedVariableInit(multiLineOutput) << "\n";
    }
    if (multiLineOutput) {
        // Each line in getLineList gets its own j1939StackInit_line call, with its suffixed
        // j1939Config, e.g. j1939Config_l1.
        for (quint8 lineNumber : lines) {
            s << "\tretVal = j1939StackInit_line(" << lineNumber << ", &j1939Config"
              << lineSuffix(true, lineNumber) << ");\n" << check;
            if (uds)
                s << udsLineInit(lineNumber, true) << "\n";
            s << watchdog;
        }
    } else {
        s << "\tretVal = j1939StackInit_line(&j1939Config);\n" << check;
        if (uds)
            s << udsLineInit(0, false) << "\n" << watchdog;
    }
    s << watchdog;
    // The object dictionary is initialised last, after every line is up, once per line with
    // multi-line output.
    if (cia510) {
        s << "\n" << "\t/* initialize object dictionary for CiA510 server */\n";
        if (multiLineOutput) {
            for (quint8 lineNumber : lines)
                s << QStringLiteral("\tretVal = j1939OdInit(%1);\n").arg(lineNumber) << check << watchdog;
        } else {
            s << "\tretVal = j1939OdInit();\n" << check;
        }
    }
    // Reached only when every checked call returned RET_OK.
    s << "\n" << "\treturn RET_OK;\n" << "}\n";
    s.flush();
    appendToDevice(text);
    return true;
}
