// The records and start functions of gen_mp.c, gen_rawcan.c and gen_uds.c for the V4 stack.

#include "multiprogeneratorv4.h"
#include "multiprotocolsections.h"

#include "generators/define/commongeneratorhelperv4.h"
#include "generators/pgn/pgngenerator.h"

#include "database/valueranges.h"
#include "helper.h"

#include <QTextStream>

namespace {

// Starts the V4 core with commonInitVars, returns its result on failure, then serves the watchdog.
// Every entry function here calls this before any module start.
void writeCommonStackCall(QTextStream &s)
{
    s << "\n"
      << "    retVal = coreStackInit(&commonInitVars);\n"
      << "    if (retVal != RET_OK) {\n"
      << "        return (retVal);\n"
      << "    }\n"
      << "    CORE_HANDLE_WATCHDOG\n";
}

} // namespace

QString MultiProGeneratorV4::getRawCanInitVars()
{
    // The version comes from getProtocolVersion(1); the counts are macros resolved in the
    // generated code.
    return QStringLiteral("/* rawCAN initalization values */\n"
                          "CORE_CONST RAWCAN_SERVICE_INIT_VAL_T\trawcanInitVars = {\n"
                          "       %1u,\n"
                          "\t{ RAWCAN_RECEIVE_COUNTS },\n"
                          "\t{ RAWCAN_TRANSMIT_COUNTS }\n"
                          "};\n")
        .arg(CommonGeneratorHelperV4(dataBase).getProtocolVersion(1));
}

QString MultiProGeneratorV4::getServiceInitVars()
{
    // The seven-blank indent lines up the version, the count members from serviceCountMembers and
    // the node-ID functions.
    const QString indent(7, QLatin1Char(' '));
    return QStringLiteral("CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n")
           + indent + QString::number(CommonGeneratorHelperV4(dataBase).getProtocolVersion(2)) + QStringLiteral(",\n")
           + serviceCountMembers(indent) + indent + QStringLiteral("{ CO_NODE_ID_FUNCTIONS } \n    };\n\n");
}

QString MultiProGeneratorV4::getJ1939InitVars()
{
    // The version comes from getProtocolVersion(3); the five count members are always present.
    QString text = QStringLiteral("CORE_CONST J1939_SERVICE_INIT_VAL_T\tj1939InitVars = {\n"
                                  "\t%1u,\n"
                                  "\t{ J1939_RECEIVE_PGN_CFG_COUNTS },\n"
                                  "\t{ J1939_RECEIVE_PGN_COUNTS },\n"
                                  "\t{ J1939_TRANSMIT_PGN_COUNTS },\n"
                                  "\t{ J1939_SSDO_COUNTS },\n"
                                  "\t{ J1939_CSDO_COUNTS }")
                       .arg(CommonGeneratorHelperV4(dataBase).getProtocolVersion(3));
    // The V4 record holds the destination buffers before the safety members.
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported")))
        text += QStringLiteral(",\n\t{ J1939_DEST_BUFFER_COUNTS }\n");
    // The safety members are appended after any destination buffers, so with both switches on the
    // record ends with the two SDG counts.
    if (ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("safetysupport")))
        text += QStringLiteral(",\n\t{ J1939_SDG_TRANS_COUNTS },\n\t{ J1939_SDG_REC_COUNTS }");
    text += QStringLiteral("};\n\n");
    return text;
}

void MultiProGeneratorV4::writeJ1939ProtocolInit(QTextStream &s)
{
    QString managedInit;
    // With static initialisation switched off, the address-claiming managed variables from
    // pgnGenerator are written into the J1939 part; this needs pgnGenerator to be set.
    if (!ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("init_static_variables")))
        managedInit = QStringLiteral("\n\t/* initilization of managed variables for address claiming */ \n")
                      + pgnGenerator->writeManagedVariableInit(false) + QStringLiteral("\n");
    quint16 objects = 0;
    quint16 subObjects = 0;
    lineTableCounts(0, objects, subObjects);
    MultiProtocolSections::writeJ1939ProtocolInit(s, dataBase, MultiProtocolSections::v4Names, managedInit,
                                                  assignEntries > 0, objects, subObjects);
}

void MultiProGeneratorV4::writeProtocolLineInit(QTextStream &s)
{
    auto canOpen = [&] {
        s << "        /* variable initialization */\n"
          << "        coCanOpenStackVarInit(&serviceInitVars);\n";
        // Without od_assign entries the file holds no dictionary to start the services on.
        if (assignEntries > 0) {
            // writeCanOpenInit supplies the service start statements, and only its FD-mode
            // references are rewritten before they are written out.
            QString statements = writeCanOpenInit();
            // The FD modes of this file stand in commonInitVars, whatever the init structure.
            statements.replace(QStringLiteral("serviceInitVars.fdMode"), QStringLiteral("commonInitVars.fdMode"));
            s << statements;
        }
    };
    MultiProtocolSections::writeProtocolLineInit(s, MultiProtocolSections::v4Names, canOpen,
                                                 [&] { writeJ1939ProtocolInit(s); });
}

// assignmentOffset and descriptionOffset run across all lines: a J1939 line advances them by its
// own counts when its dictionary is written, and a CANopen line passes them to
// writeCanOpenLineInit.
void MultiProGeneratorV4::writeLineFunction(QTextStream &s, quint8 l, bool fd, quint16 &assignmentOffset,
                                            quint16 &descriptionOffset)
{
    const LineType type = dataBase->getLineType(l);
    const bool uds = udsIncluded();
    CommonGeneratorHelperV4 helper(dataBase);
    // Every line of the file takes the parameters that the entry function passes; a
    // parameter a line does not read is marked as such.
    const bool modes = fd && !rawCanOnly;

    s << "\n" << "/* init line " << l << " */\n";
    // The name matches the entry function's calls: rawcanStackInit_lineN for raw CAN only,
    // otherwise mpStackInit_lineN.
    s << (rawCanOnly ? "RET_T rawcanStackInit_line" : "RET_T mpStackInit_line") << l << "(\n"
      << "\tUNSIGNED8 canLine\n";
    if (modes)
        s << "\t, BOOL_T *pModes\n";
    s << (type == LineType::J1939 ? "\t)\n" : "    )\n") << "{\n";

    const bool isoTp = MultiProtocolSections::isoTpConfigured(dataBase);
    auto isoTpAndUds = [&]() {
        MultiProtocolSections::writeIsoTpAndUds(s, isoTp, uds ? helper.getUdsLineInit(l, true) : QString(),
                                                &writeRetValCheck);
    };
    // The CANopen statements read the FD modes only with USDO servers.
    auto canOpenStatements = [&]() {
        if (assignEntries == 0)
            return QString();
        return writeCanOpenLineInit(l, assignmentOffset, descriptionOffset, false);
    };

    switch (type) {
    case LineType::CANopen: {
        s << "RET_T retVal = RET_OK;\n";
        const QString statements = canOpenStatements();
        // pModes is marked unused only when the generated CANopen statements do not mention it.
        if (modes && !statements.contains(QLatin1String("pModes")))
            s << "    (void)pModes;\n";
        s << statements;
        break;
    }
    case LineType::CANopenJ1939: {
        // A line whose protocols are both switched off starts nothing and succeeds.
        s << "RET_T retVal = RET_OK;\n";
        const QString statements = canOpenStatements();
        if (modes && !statements.contains(QLatin1String("pModes")))
            s << "    (void)pModes;\n";
        // The protocol choice is read from commonInitVars, which the entry function fills before
        // the line functions run. CANopen is started first, and the J1939 check is shifted four
        // blanks into its block.
        s << "    if ((commonInitVars.protocolType[canLine] & CORE_PROT_TYPE_CANOPEN) == CORE_PROT_TYPE_CANOPEN) {\n"
          << statements
          << "    }\n"
          << "    if ((commonInitVars.protocolType[canLine] & CORE_PROT_TYPE_J1939) == CORE_PROT_TYPE_J1939) {\n"
          << "        retVal = j1939StackInit_line(canLine, &j1939Config_l" << l << ");\n";
        writeRetValCheck(s, 4);
        s << "    }\n";
        // The UDS line start follows both protocol blocks, so it runs whichever protocols are
        // selected.
        if (uds)
            s << helper.getUdsLineInit(l, true) << "\n";
        break;
    }
    case LineType::J1939: {
        s << "RET_T retVal;\n";
        if (modes)
            s << "    (void)pModes;\n";
        s << "    retVal = j1939StackInit_line(canLine, &j1939Config_l" << l << ");\n";
        writeRetValCheck(s, 0);
        quint16 objects = 0;
        quint16 subObjects = 0;
        lineTableCounts(l, objects, subObjects);
        if (MultiProtocolSections::writeCia510LineOdInit(s, dataBase, assignEntries > 0, assignmentOffset, objects,
                                                         subObjects)) {
            // For example, offsets 5 and 20 with 3 objects and 10 sub-objects become 8 and 30 for
            // the next line.
            assignmentOffset = quint16(assignmentOffset + objects);
            descriptionOffset = quint16(descriptionOffset + subObjects);
        }
        isoTpAndUds();
        break;
    }
    case LineType::RawCAN:
        s << "RET_T retVal;\n";
        if (modes)
            s << "    (void)pModes;\n";
        // The raw CAN line start is checked before ISO-TP and UDS are started.
        s << "    retVal = rawcanStackInit_line(canLine, &rawcanConfig_l" << l << ");\n";
        writeRetValCheck(s, 0);
        isoTpAndUds();
        break;
    default:
        // A line of no protocol of this file: the entry function calls it all the same.
        s << "RET_T retVal = RET_OK;\n" << "    (void)canLine;\n";
        if (modes)
            s << "    (void)pModes;\n";
        break;
    }
    s << "    return(retVal);\n" << "}\n";
}

// Writes the file-level records and then one entry function: rawcanStackInit, udsStackInit or
// mpStackInit. With several lines, the entry function does the common work itself, calls each line
// function in order while retVal stays RET_OK, then calls the finish function; the line and finish
// functions follow it. A single line is started inside the entry function.
void MultiProGeneratorV4::writeStackInit()
{
    QTextStream &s = out();
    const bool uds = udsIncluded();
    const bool fd = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));
    const QList<quint8> lines = dataBase->getLineList();
    const LineType line0Type = dataBase->getLineType(0);
    CommonGeneratorHelperV4 helper(dataBase);

    // 1: records at file level
    if (uds) {
        QString udsRecords = helper.getUdsInitVars();
        // The bootloader fills unset CAN-IDs of its line at start-up: that record is written to.
        if (udsOnly)
            udsRecords.replace(QStringLiteral("CORE_CONST UDS_CONFIG_INIT_VAL_T\tudsLine0 "),
                               QStringLiteral("UDS_CONFIG_INIT_VAL_T\tudsLine0 "));
        s << udsRecords << "\n";
    }
    s << helper.getCommonInitVars();
    // gen_uds.c includes neither the raw CAN nor the multi-protocol header, whose types
    // these two records are, and starts neither module.
    if (hasRawCan && !udsOnly)
        s << getRawCanInitVars();
    if (hasCanOpen)
        s << getServiceInitVars();
    if (hasJ1939 && !udsOnly)
        s << getJ1939InitVars();

    // 2: head of the entry function
    bool loadFunctionUsed = false;
    if (rawCanOnly) {
        s << "\n/*  stack initialization for RawCAN stack */" << "\n"
          << (fd ? "RET_T rawcanStackInit(BOOL_T *pModes) {\n" : "RET_T rawcanStackInit(void) {\n") << "RET_T retVal;\n";
        if (fd && multiLine)
            s << "    (void)pModes;\n";
    } else if (udsOnly) {
        s << "RET_T udsStackInit(void) {\n" << "RET_T retVal;\n";
    } else {
        s << "\n/*  stack initialization for CAN-MultiProtocol stack */" << "\n"
          << "RET_T mpStackInit(\n"
          << "         CORE_PROTOCOL_TYPE_T\t*pProtType"
          << "\n#ifdef CANOPEN_SUPPORTED\n"
          << "         , CO_EVENT_STORE_T\tpLoadFunction\n"
          << "#endif /* CANOPEN_SUPPORTED */\n";
        if (fd)
            s << ",        BOOL_T *pModes";
        s << "\n    )\n" << "{\n" << "RET_T retVal;\n";
        // CAN_LINE is declared for the protocol-type copy; a single mixed line instead gets a
        // local protType.
        if (multiLine)
            s << "CAN_LINE_TYPE CAN_LINE;\n";
        else if (line0Type == LineType::CANopenJ1939)
            s << "CORE_PROTOCOL_TYPE_T protType;\n";
        // The load function counts as used with CANopen on several lines, registered below, or on
        // a single mixed line with od_assign entries. Otherwise it is cast to void under the same
        // CANOPEN_SUPPORTED guard as its parameter.
        loadFunctionUsed = (multiLine && hasCanOpen) || (!multiLine && line0Type == LineType::CANopenJ1939 && assignEntries > 0);
        if (!loadFunctionUsed)
            s << "#ifdef CANOPEN_SUPPORTED\n" << "    (void)pLoadFunction;\n" << "#endif /* CANOPEN_SUPPORTED */\n";
    }
    s << "\n";

    if (multiLine) {
        if (!rawCanOnly) {
            // 3: the entry function does the common work itself
            MultiProtocolSections::writeProtocolTypeChecks(s, dataBase, lines, MultiProtocolSections::v4Names);
            // The protocol types are checked and copied into commonInitVars before
            // writeCommonStackCall, since the core start and the line functions read them there.
            MultiProtocolSections::writeProtocolTypeCopy(s, fd, MultiProtocolSections::v4Names);
            writeCommonStackCall(s);
            if (hasCanOpen)
                s << "    coCanOpenStackVarInit(&serviceInitVars);\n" << "    CORE_HANDLE_WATCHDOG\n";
            if (hasJ1939)
                s << "    j1939StackInit_common(&j1939InitVars);\n" << "    CORE_HANDLE_WATCHDOG\n";
            if (hasRawCan)
                s << "    rawcanStackInit_common(&rawcanInitVars);\n" << "    CORE_HANDLE_WATCHDOG\n";
            // When neither store event is compiled, pLoadFunction is simply cast to void, with no
            // NULL check as in the classic stack.
            if (hasCanOpen)
                s << "\n#ifdef CANOPEN_SUPPORTED\n"
                  << "    /* initialize load parameter function */\n"
                  << "#if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n"
                  << "    retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
                  << "    if (retVal != RET_OK) {\n"
                  << "        return (retVal);\n"
                  << "    }\n"
                  << "#else\n"
                  << "    (void)pLoadFunction;\n"
                  << "#endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n"
                  << "#endif /* CANOPEN_SUPPORTED */\n";
            s << "\n";
            if (uds)
                s << helper.getUdsCommonInit() << "\n";
            for (quint8 l : lines) {
                s << "    if (retVal == RET_OK) {\n";
                if (fd)
                    s << QStringLiteral("        retVal = mpStackInit_line%1(%1, pModes);\n").arg(l);
                else
                    s << QStringLiteral("        retVal = mpStackInit_line%1(%1);\n").arg(l);
                s << "    }\n";
            }
            s << "    if (retVal == RET_OK) {\n" << "        retVal = mpStackInit_finish();\n" << "    };\n";
        } else {
            // 4: raw CAN lines only
            writeCommonStackCall(s);
            if (uds)
                s << helper.getUdsCommonInit() << "\n";
            // The common raw CAN start follows the core start; its result is not assigned to
            // retVal.
            s << "\n" << "    rawcanStackInit_common(&rawcanInitVars);\n" << "    CORE_HANDLE_WATCHDOG\n";
            for (quint8 l : lines)
                s << "    if (retVal == RET_OK) {\n"
                  << QStringLiteral("        retVal = rawcanStackInit_line%1(%1);\n").arg(l) << "    }\n";
            s << "    if (retVal == RET_OK) {\n" << "        retVal = rawcanStackInit_finish();\n" << "    };\n";
        }

        // 5: line functions and the finish function
        s << "\n" << "    return(retVal);\n" << "}\n" << "\n" << "\n";
        // Both offsets start at 0 and are advanced by writeLineFunction in line order, so each
        // line starts after the table entries of the lines before it.
        quint16 assignmentOffset = 0;
        quint16 descriptionOffset = 0;
        for (quint8 l : lines)
            writeLineFunction(s, l, fd, assignmentOffset, descriptionOffset);
        s << "\n" << "\n";
        s << (rawCanOnly ? "RET_T rawcanStackInit_finish(void)\n" : "RET_T mpStackInit_finish(void)\n") << "{\n";
        MultiProtocolSections::writeFinishBody(s, dataBase,
                                               "    /*\n"
                                               "     * Currently the function is empty, but may be used later for additional\n"
                                               "     * purposes.\n"
                                               "     */\n",
                                               &writeRetValCheck);
        return;
    }

    // 6: a single line
    if (!rawCanOnly && !udsOnly)
        s << "    commonInitVars.protocolType[0] = *pProtType;\n";
    if (fd && !udsOnly)
        s << "    commonInitVars.fdMode[0] = *pModes;\n";
    writeCommonStackCall(s);
    if (uds) {
        s << helper.getUdsCommonInit() << "\n" << "    CORE_HANDLE_WATCHDOG\n";
        if (udsOnly)
            s << helper.getUdsCanIdSetup() << "\n";
        s << helper.getUdsLineInit(0, false) << "\n" << "    CORE_HANDLE_WATCHDOG\n";
    }
    // A bootloader image starts UDS alone: it has no protocol tables to start.
    if (!udsOnly) {
        if (line0Type == LineType::RawCAN) {
            s << "\n"
              << "    retVal = rawcanStackInit_common(&rawcanInitVars);\n"
              << "    if (retVal != RET_OK) {\n" << "        return(retVal);\n" << "    }\n"
              << "    retVal = rawcanStackInit_line(&rawcanConfig);\n"
              << "    if (retVal != RET_OK) {\n" << "        return(retVal);\n" << "    }\n"
              << "    CORE_HANDLE_WATCHDOG\n";
        } else if (line0Type == LineType::CANopenJ1939) {
            writeProtocolLineInit(s);
            s << "    CORE_HANDLE_WATCHDOG\n";
        }
    }
    s << "    return(RET_OK);\n" << "}\n";
}
