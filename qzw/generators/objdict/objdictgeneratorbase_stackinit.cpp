// The start functions of gen_objdict.c as both stacks write them; the flavour supplies the
// names and the few conditions in which they differ.

#include "objdictgeneratorbase.h"

#include "database/valueranges.h"
#include "helper.h"

#include <QTextStream>

// The flavour fills StackFlavour by position with the spellings the generated C uses.
// classicFlavour sets all three trailing flags false. Its single-line service blocks therefore
// look constants up on their own line, the guarding master does not depend on the bootup_manager
// switch, and the LED module does not depend on enable_dynamic.
const ObjDictGeneratorBase::StackFlavour ObjDictGeneratorBase::classicFlavour{
    "CO_HANDLE_WATCHDOG", "RET_INVALID_PARAMETER", "commonStackInit", "CO_LINE_TYPE", "CO_LINE",
    "CO_MULTI_LINE_CNT", "#include <iso_tp.h>\n", "", "        retVal = coUsdoClientInit();\n", false, false, false};
const ObjDictGeneratorBase::StackFlavour ObjDictGeneratorBase::v4Flavour{
    "CORE_HANDLE_WATCHDOG", "RET_PARAMETER_INVALID", "coreStackInit", "CAN_LINE_TYPE", "CAN_LINE",
    "CAN_MULTI_LINE_CNT", "#include <core_isotp.h>\n", "    (void)pLoadFunction;\n",
    "         retVal = coUsdoClientInit();\n", true, true, true};

// Writes the failure exit that follows every generated call: return retVal unless it is RET_OK,
// then the flavour's watchdog macro. The indent is added to the base of four spaces, so an indent
// of 4 puts the if at eight spaces, for code nested one block deeper in the generated function.
void ObjDictGeneratorBase::writeRetValCheck(QTextStream &stream, quint8 indent, const StackFlavour &flavour)
{
    const QString blanks(indent, QLatin1Char(' '));
    stream << blanks << "    if (retVal != RET_OK) {\n";
    stream << blanks << "        return(retVal);\n";
    stream << blanks << "    }\n";
    // The macro follows the closed if block, so the generated code reaches it only after a
    // successful call.
    stream << blanks << "    " << flavour.watchdog << "\n";
}

// ---- services --------------------------------------------------------------------------------

void ObjDictGeneratorBase::writeServiceBlock(QTextStream &stream, quint8 lineNumber, ServiceBlock block, bool multi)
{
    // Writes the init call of one service for one line, or nothing when the line's dictionary or
    // the general settings lack that service. Each emitted call is followed by writeRetValCheck,
    // except the LED call, which gets no check.
    const StackFlavour &names = flavour();
    // Every call of the per-line form names the line first.
    auto call = [&](const char *function, const QString &arguments = QString()) {
        // With multi set, canLine becomes the first argument. For example call("coSyncInit",
        // "od_const_u32[3]") gives "    retVal = coSyncInit(canLine, od_const_u32[3]);", and a
        // call without arguments gives "coSrdInit(canLine)". Without multi the arguments stand
        // alone.
        QString text = QStringLiteral("    retVal = %1(").arg(QLatin1String(function));
        if (multi)
            text += arguments.isEmpty() ? QStringLiteral("canLine") : QStringLiteral("canLine, ");
        return text + arguments + QStringLiteral(");\n");
    };
    const quint8 constantsLine = names.singleLineConstantsOfLine0 && !multi ? 0 : lineNumber;
    auto constPosition = [&](quint16 index) { return constIndexMap.value(subKey(constantsLine, index, 0)); };
    // Counts every sub-index entry of the object, sub-index 0 included, which is why callers
    // subtract one to get the number of entries.
    auto subCount = [&](quint16 index) { return int(dataBase->getSubIndexList(lineNumber, index, 0).size()); };
    auto check = [&] { writeRetValCheck(stream, 0, names); };

    switch (block) {
    case ServiceBlock::ErrorControl: {
        // Consumers are the entries of 0x1016 after sub-index 0. Four entries give 3u; an absent
        // object gives 0 entries, and qMax keeps the result at 0 instead of -1.
        const int heartbeatConsumers = qMax(0, subCount(0x1016) - 1);
        // A heartbeat producer object (0x1017) passes its constant as the first argument. With
        // only 0x100C the argument is 0. With neither object no error control is written at all,
        // so the check is skipped too.
        if (dataBase->hasIndex(lineNumber, 0x1017)) {
            stream << "    /* initialize error control */\n";
            stream << call("coErrorCtrlInit", QStringLiteral("od_const_u16[%1], %2u")
                                                  .arg(constPosition(0x1017))
                                                  .arg(heartbeatConsumers));
        } else if (dataBase->hasIndex(lineNumber, 0x100C)) {
            stream << "    /* initialize error control (Node Guarding) */\n";
            stream << call("coErrorCtrlInit", QStringLiteral("0, %1u").arg(heartbeatConsumers));
        } else {
            // Returns before check(), so no stray return test is emitted for a service that was
            // not written.
            return;
        }
        check();
        return;
    }
    case ServiceBlock::EmergencyProducer:
        // Each block that follows returns early when its object is absent on the line, so lines
        // without the object get no code.
        if (!dataBase->hasIndex(lineNumber, 0x1014))
            return;
        stream << "    /* initialize emergency */\n" << call("coEmcyProducerInit");
        check();
        return;
    case ServiceBlock::Sync:
        if (!dataBase->hasIndex(lineNumber, 0x1005))
            return;
        // The sync constant is looked up through constPosition, so 0x1005 must have been entered
        // by writeConstants as a constant.
        stream << "    /* initialize sync */\n"
               << call("coSyncInit", QStringLiteral("od_const_u32[%1]").arg(constPosition(0x1005)));
        check();
        return;
    case ServiceBlock::EmergencyConsumer:
        if (!dataBase->hasIndex(lineNumber, 0x1028))
            return;
        stream << "\n" << "    /* initialize EMCY consumer */\n"
               << call("coEmcyConsumerInit", QStringLiteral("%1u").arg(quint8(subCount(0x1028) - 1)));
        check();
        return;
    case ServiceBlock::Time: {
        if (!dataBase->hasIndex(lineNumber, 0x1012))
            return;
        // Both flags come from the default COB-ID in 0x1012 sub-index 0: bit 30 first, bit 31
        // second. For example 0x80000100 yields CO_FALSE, CO_TRUE, and 0x40000100 yields CO_TRUE,
        // CO_FALSE.
        const quint32 cobId = Helper::toUInt32(dataBase->getSubIndexDefaultValue(lineNumber, 0x1012, 0));
        auto flag = [](bool on) { return on ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE"); };
        stream << "\n" << "    /* initialize Time service */\n"
               << call("coTimeInit", flag(cobId & (1u << 30)) + QStringLiteral(", ") + flag(cobId & (1u << 31)));
        check();
        return;
    }
    case ServiceBlock::Tpdos:
        // One init per object in 0x1800..0x19FF, each followed by its own check; writeTpdoInit
        // supplies the call text.
        for (quint16 index : dataBase->getIndexList(lineNumber, 0x1800, 0x19FF)) {
            writeTpdoInit(stream, lineNumber, index);
            check();
        }
        return;
    case ServiceBlock::Rpdos:
        // Same pattern for the objects in 0x1400..0x15FF, written through writeRpdoInit.
        for (quint16 index : dataBase->getIndexList(lineNumber, 0x1400, 0x15FF)) {
            writeRpdoInit(stream, lineNumber, index);
            check();
        }
        return;
    case ServiceBlock::Srd:
        if (!dataBase->hasIndex(lineNumber, 0x1F10))
            return;
        // SRD depends only on object 0x1F10 of the line and takes no arguments besides canLine.
        stream << "\n" << "    /* initialize SDO Requesting Device (SRD) */\n" << call("coSrdInit");
        check();
        return;
    case ServiceBlock::Gfc:
        if (!dataBase->hasIndex(lineNumber, 0x1300))
            return;
        stream << "\n";
        // The two comment texts differ between the multi-line and single-line forms; the call
        // itself is the same.
        if (multi)
            stream << "    /* initialize  GFC (Producer, Consumer) */\n";
        else
            stream << "    /* initialize  GFC Producer - Consumer */\n";
        stream << call("coGfcInit", QStringLiteral("CO_TRUE, CO_TRUE"));
        check();
        return;
    case ServiceBlock::Srdos:
        // SRDO numbers count from 0x1300: 0x1301 is written as 1u and 0x1340 as 64u, each with its
        // own check.
        for (quint16 index : dataBase->getIndexList(lineNumber, 0x1301, 0x1340)) {
            stream << "\n" << "    /* initialize SRDO  */\n"
                   << call("coSrdoInit", QStringLiteral("%1u").arg(index - 0x1300));
            check();
        }
        return;
    case ServiceBlock::IsoTp:
        // ISO-TP depends only on the general isotp_connection_cnt setting, not on an object of the
        // line; a count of 0 leaves it out.
        if (quint8(Helper::toInt64(dataBase->getGeneralSetting(QStringLiteral("isotp_connection_cnt")))) == 0)
            return;
        stream << "\n" << "    /* initialize ISO-TP */\n" << call("isoTpInit");
        check();
        return;
    case ServiceBlock::IdNegotiation:
        // ID negotiation is switched by idnego_supported in the general settings rather than by an
        // object of the line.
        if (!ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("idnego_supported")))
            return;
        stream << "\n" << "    /* initialization of ID negotiation module */\n";
        stream << (multi ? "    coIdNegoInit(canLine);\n" : "    coIdNegoInit();\n");
        check();
        return;
    case ServiceBlock::GuardingMaster:
        // bootup_manager is consulted only where the flavour asks for it; in every case the line
        // must also hold 0x1F81.
        if (names.guardingNeedsBootupManager && !ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("bootup_manager")))
            return;
        if (!dataBase->hasIndex(lineNumber, 0x1F81))
            return;
        stream << "\n" << "    /* initialization of node guarding master*/\n" << call("coGuardingInit");
        check();
        return;
    case ServiceBlock::Led:
        // LED init is written when event_led is positive and, for flavours that require it,
        // enable_dynamic is on. A trailing blank line follows the call instead of a return check.
        if (decimalSetting(QStringLiteral("event_led")) <= 0)
            return;
        if (names.ledNeedsDynamic && !ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("enable_dynamic")))
            return;
        stream << "    /* initialization of LED module */\n";
        stream << (multi ? "    coLedInit(canLine);\n\n" : "    coLedInit();\n\n");
        return;
    }
}

// ---- single-line device -----------------------------------------------------------------------

QString ObjDictGeneratorBase::fdModesStructure(bool newInit)
{
    // The FD mode array is stored in commonInitVars when the common init is generated, and in
    // serviceInitVars otherwise.
    return newInit ? QStringLiteral("commonInitVars") : QStringLiteral("serviceInitVars");
}

// Writes the signature and opening brace of the single-line entry function. The Para form adds
// pCoOptions, which writeNmtRoleInit reads for a role chosen at run time. pModes exists only with
// CAN FD; in the Para form its comma starts its own line because the line before it has no
// trailing comma.
void ObjDictGeneratorBase::writeSingleLineFunctionHead(QTextStream &stream, bool para)
{
    if (para) {
        stream << "RET_T coCanOpenStackInitPara(\n"
               << "         CO_EVENT_STORE_T pLoadFunction,\n"
               << "         CO_INIT_OPTION_T *pCoOptions\n";
        // The FD modes are read from pModes here as well.
        if (canFdSupported)
            stream << "         , BOOL_T *pModes\n";
    } else {
        stream << "RET_T coCanOpenStackInit(\n";
        if (canFdSupported)
            stream << "         CO_EVENT_STORE_T pLoadFunction,\n" << "         BOOL_T *pModes\n";
        else
            stream << "         CO_EVENT_STORE_T pLoadFunction\n";
    }
    // retVal is declared here, so every later writer can assign it without a declaration of its
    // own.
    stream << "    )\n" << "{\n" << "    RET_T retVal;\n";
}

void ObjDictGeneratorBase::writeSingleLineVariableInit(QTextStream &stream, bool newInit, const QString &udsCommonInit)
{
    if (canFdSupported)
        stream << "    if (pModes != NULL) {\n"
               << "        " << fdModesStructure(newInit) << ".fdMode[0] = pModes[0];\n"
               << "    }\n";
    if (newInit) {
        stream << "    /* common initialization */\n"
               << "    retVal = " << flavour().commonInit << "(&commonInitVars);\n";
        writeRetValCheck(stream, 0, flavour());
    }
    stream << udsCommonInit;
    // The variable init is written in both forms; only the common init depends on newInit.
    stream << "    /* variable initialization */\n" << "    retVal = coCanOpenStackVarInit(&serviceInitVars);\n";
    writeRetValCheck(stream, 0, flavour());
}

// Chooses at run time between the USDO server and the classic SDO server 1 by fdMode[0]. The
// #ifdef sits inside the if-else, so without CO_SDO_SERVER_CNT the else branch disappears and the
// remaining brace closes the if.
QString ObjDictGeneratorBase::fdSdoServerInit(const QString &fdModes)
{
    return QStringLiteral("    /* initialize (u)sdo server(s) */\n"
                          "    if (%1.fdMode[0] == CO_TRUE) {\n"
                          "       retVal = coUsdoServerInit();\n"
                          "       if (retVal != RET_OK) {\n"
                          "           return(retVal);\n"
                          "       }\n"
                          "#ifdef CO_SDO_SERVER_CNT\n"
                          "    } else {\n"
                          "        retVal = coSdoServerInit(1);\n"
                          "       if (retVal != RET_OK) {\n"
                          "           return(retVal);\n"
                          "       }\n"
                          "#endif /* CO_SDO_SERVER_CNT */\n"
                          "    }\n")
        .arg(fdModes);
}

// Writes the whole service part of a single-line init in a fixed order: SDO servers, SDO clients,
// service blocks, load function, then the NMT and LSS role. fdModes must be the structure name
// from fdModesStructure so the generated references compile.
void ObjDictGeneratorBase::writeSingleLineServices(QTextStream &stream, quint8 lineNumber, const QString &fdModes,
                                                   bool usdoClients, int nmtMaster, bool lss)
{
    QTextStream &s = stream;
    const quint8 l = lineNumber;
    auto check = [&](quint8 indent) { writeRetValCheck(s, indent, flavour()); };

    // SDO servers
    if (canFdSupported) {
        // With CAN FD, server 1 is chosen at run time; without it, the classic server 1 is always
        // written.
        s << fdSdoServerInit(fdModes);
    } else {
        s << "    /* initialize sdo server(s) */\n" << "    retVal = coSdoServerInit(1u);\n";
        check(0);
    }
    for (quint16 index : dataBase->getIndexList(l, 0x1201, 0x127F)) {
        // Further servers are numbered from 0x11FF: 0x1201 becomes server 2 and 0x127F server 128.
        // Server 1 belongs to 0x1200 and was written above.
        s << "    retVal = coSdoServerInit(" << (index - 0x11FF) << "u);\n";
        check(0);
    }

    // SDO clients
    if (dataBase->hasIndex(l, 0x1280))
        s << "    /* initialize sdo clients(s) */\n";
    // The USDO client is written only when usdoClients is set, and runs only when fdMode[0] is
    // true at run time. Its call text and indentation come from the flavour, and the check is
    // indented by 4 to sit inside the if.
    if (canFdSupported && usdoClients) {
        s << "    /* initialize (u)sdo clients(s) */\n"
          << "    if (" << fdModes << ".fdMode[0] == CO_TRUE) {\n"
          << flavour().usdoClientCall;
        check(4);
        s << "    }\n";
    }
    for (quint16 index : dataBase->getIndexList(l, 0x1280, 0x12FF)) {
        // Clients are numbered from 0x127F: 0x1280 becomes client 1u and 0x12FF client 128u.
        s << "    retVal = coSdoClientInit(" << (index - 0x127F) << "u);\n";
        check(0);
    }

    // These blocks pass multi false, so no canLine argument is written. Compared with the
    // multi-line list, ISO-TP, ID negotiation and guarding follow here after GFC, and no LED block
    // is written.
    for (ServiceBlock block :
         {ServiceBlock::ErrorControl, ServiceBlock::EmergencyProducer, ServiceBlock::Sync,
          ServiceBlock::EmergencyConsumer, ServiceBlock::Time, ServiceBlock::Tpdos, ServiceBlock::Rpdos,
          ServiceBlock::Srd, ServiceBlock::Gfc}) {
        writeServiceBlock(s, l, block, false);
    }
    // A single-line device's SRDOs and guarding master are those of line 0.
    writeServiceBlock(s, 0, ServiceBlock::Srdos, false);
    // ISO-TP and ID negotiation read general settings only, so the line number passed has no
    // effect on them.
    writeServiceBlock(s, l, ServiceBlock::IsoTp, false);
    writeServiceBlock(s, l, ServiceBlock::IdNegotiation, false);
    writeServiceBlock(s, 0, ServiceBlock::GuardingMaster, false);

    // Load-function registration comes after all services and before the role, so NMT is the last
    // service the generated code starts.
    s << loadFunctionBlock();
    writeNmtRoleInit(s, nmtMaster, lss);
}

// nmtMaster 2 leaves the role to pCoOptions->master at run time. This needs the Para signature,
// the only one that declares pCoOptions. Otherwise 1 makes a master and 0 a slave; in every branch
// LSS is initialised before NMT. For example, nmtMaster 1 with lss gives coLssMasterInit() then
// coNmtInit(1u).
void ObjDictGeneratorBase::writeNmtRoleInit(QTextStream &s, int nmtMaster, bool lss)
{
    auto check = [&](quint8 indent) { writeRetValCheck(s, indent, flavour()); };
    if (nmtMaster == 2) {
        s << "\n" << "    /* Check dynamic options for master flag */\n" << "    if (pCoOptions->master == 1) {\n";
        if (lss) {
            s << "        /* initialize LSS Master */\n" << "        retVal = coLssMasterInit();\n";
            check(4);
        }
        s << "        /* initialize NMT master */ \n" << "        retVal = coNmtInit(1u);\n";
        check(4);
        s << "    } else {\n";
        if (lss) {
            s << "        /* initialize LSS Slave */\n" << "        retVal = coLssInit();\n";
            check(4);
        }
        s << "        /* initialize NMT slave */ \n" << "        retVal = coNmtInit(0u);\n";
        check(4);
        s << "    }\n";
    } else {
        if (lss) {
            s << "\n";
            // Outside the run-time case only 1 selects the LSS master; 0 or any other value
            // selects the LSS slave.
            if (nmtMaster == 1)
                s << "    /* initialize LSS Master */\n" << "    retVal = coLssMasterInit();\n";
            else
                s << "    /* initialize LSS Slave */\n" << "    retVal =  coLssInit();\n";
            check(0);
        }
        // Any positive role starts the NMT master, and the rest start the NMT slave, each followed
        // by one unindented check.
        if (nmtMaster > 0)
            s << "    /* initialize NMT master */ \n" << "    retVal = coNmtInit(1u);\n";
        else
            s << "    /* initialize NMT slave */ \n" << "    retVal = coNmtInit(0u);\n";
        check(0);
    }
}

// Builds the load-parameter text. When an event-store macro is defined, the given function is
// registered. Without one, a blank fct_store setting makes the generated code reject any non-NULL
// pLoadFunction with the flavour's invalid-parameter code; a non-blank setting puts the flavour's
// keptLoadFunction text in that place instead.
QString ObjDictGeneratorBase::loadFunctionBlock()
{
    QString text = QStringLiteral("\n    /* initialize load parameter function */\n"
                                  "#if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n"
                                  "    retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
                                  "    if (retVal != RET_OK) {\n"
                                  "        return(retVal);\n"
                                  "    }\n"
                                  "#else\n");
    // Whitespace alone counts as blank here, so a setting of spaces also leads to the rejecting
    // branch.
    if (dataBase->getGeneralSetting(QStringLiteral("fct_store")).trimmed().isEmpty())
        text += QStringLiteral("    if (pLoadFunction != NULL) {\n"
                               "        return(%1);\n"
                               "    }\n")
                    .arg(QLatin1String(flavour().invalidParameter));
    else
        text += QLatin1String(flavour().keptLoadFunction);
    text += QStringLiteral("#endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n");
    return text;
}

// ---- multi-line device ------------------------------------------------------------------------

quint16 ObjDictGeneratorBase::writeLineInit(QTextStream &stream, quint8 lineNumber, quint16 &assignmentOffset,
                                            int nmtMaster, bool options)
{
    // Writes the body of one line's init function and returns the line's sub-object count.
    // assignmentOffset is both read and advanced, so lines must be written in the order their
    // slices appear in od_assign.
    QTextStream &s = stream;
    const quint8 l = lineNumber;
    const bool lss = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("lss_supported"));
    auto check = [&](quint8 indent) { writeRetValCheck(s, indent, flavour()); };

    // The count follows od_assign (no entry for an object whose sub-index 0 is virtual); the
    // descriptions are counted over all sub-objects.
    quint16 assigned = 0;
    quint16 subObjects = 0;
    lineTableCounts(l, assigned, subObjects);
    // Each line passes its own slice of od_assign but the shared od_description and
    // od_data_variables, with the count of assignments and of described sub-objects found by
    // lineTableCounts.
    s << "    /* initialize object dictionary variables and pointers */\n"
      << "    coOdInitOdPtr(canLine, &od_assign[" << assignmentOffset << "], " << assigned << ", od_description, "
      << subObjects << ", NULL, &od_data_variables);\n"
      << "\n";
    assignmentOffset = quint16(assignmentOffset + assigned);

    // SDO servers
    auto furtherServers = [&]() {
        for (quint16 index : dataBase->getIndexList(l, 0x1201, 0x127F)) {
            s << "    retVal = coSdoServerInit(canLine, " << (index - 0x11FF) << "u);\n";
            check(0);
        }
    };
    s << "    /* initialize (u)sdo server(s) */\n";
    if (canFdSupported) {
        // With CAN FD the line's own pModes entry chooses between the USDO and the classic server,
        // and a NULL pModes falls back to the USDO server.
        s << "    if (pModes != NULL) {\n"
          << "        if (pModes[canLine] == CO_TRUE) {\n"
          << "            retVal = coUsdoServerInit(canLine);\n"
          << "            if (retVal != RET_OK) {\n"
          << "                return(retVal);\n"
          << "            }\n"
          << "#ifdef CO_SDO_SERVER_CNT\n"
          << "        }\n"
          << "        else {\n"
          << "            retVal = coSdoServerInit(canLine, 1u);\n"
          << "            if (retVal != RET_OK) {\n"
          << "                return(retVal);\n"
          << "            }\n";
        furtherServers();
        s << "#endif /* CO_SDO_SERVER_CNT */\n"
          << "        }\n"
          << "    } else {\n"
          << "        retVal = coUsdoServerInit(canLine);\n";
        check(0);
        s << "    }\n";
    } else {
        s << "    retVal = coSdoServerInit(canLine, 1u);\n";
        check(0);
        furtherServers();
    }
    // USDO and SDO clients
    writeLineUsdoClientInit(s, l);
    for (quint16 index : dataBase->getIndexList(l, 0x1280, 0x12FF)) {
        s << "    /* initialize sdo client */\n"
          << "    retVal = coSdoClientInit(canLine, " << (index - 0x127F) << "u);\n";
        check(0);
    }

    // Every block gets multi true, so each call names canLine and constants are read from this
    // line under either flavour. The LED module is included here, unlike in the single-line form.
    for (ServiceBlock block :
         {ServiceBlock::ErrorControl, ServiceBlock::EmergencyProducer, ServiceBlock::Sync,
          ServiceBlock::EmergencyConsumer, ServiceBlock::Time, ServiceBlock::Tpdos, ServiceBlock::Rpdos,
          ServiceBlock::Srd, ServiceBlock::IsoTp, ServiceBlock::IdNegotiation, ServiceBlock::GuardingMaster,
          ServiceBlock::Gfc, ServiceBlock::Srdos, ServiceBlock::Led}) {
        writeServiceBlock(s, l, block, true);
    }

    // LSS by the line's own NMT role; a role chosen at run time is handled with the NMT below.
    if (lss) {
        s << "\n";
        // Only roles 1 and 0 write an LSS call here; the LSS master call is guarded by
        // CO_LSS_MASTER_SUPPORTED. For role 2 the NMT branch below writes LSS for both run-time
        // outcomes.
        if (nmtMaster == 1)
            s << "    /* initialize LSS Master */\n"
              << "#ifdef CO_LSS_MASTER_SUPPORTED\n"
              << "    retVal = coLssMasterInit(canLine);\n"
              << "#endif /* CO_LSS_MASTER_SUPPORTED */\n";
        else if (nmtMaster == 0)
            s << "    /* initialize LSS Slave */\n" << "    retVal =  coLssInit(canLine);\n";
        check(0);
    }

    const quint8 role = quint8(nmtMaster);
    // A run-time role needs both options and role 2; role 2 without options falls through to the
    // slave branch. In the run-time branch NMT is initialised before LSS, the reverse order of
    // writeNmtRoleInit.
    if (options && role == 2) {
        s << "    /* Check dynamic options for master flag */\n"
          << "    if (pCoOptions->master == 1) {\n"
          << "        /* initialize Master */\n"
          << "        retVal = coNmtInit(canLine, 1u);\n";
        check(4);
        s << "#ifdef CO_LSS_MASTER_SUPPORTED\n" << "       retVal = coLssMasterInit(canLine);\n";
        check(4);
        s << "#endif /* CO_LSS_MASTER_SUPPORTED */\n"
          << "    } else {\n"
          << "        /* initialize NMT slave */ \n"
          << "        retVal = coNmtInit(canLine, 0u);\n";
        check(4);
        if (lss) {
            s << "        /* initialize LSS Slave */\n" << "        retVal =  coLssInit(canLine);\n";
            check(4);
        }
        s << "    }\n" << "\n";
        check(0);
    } else if (role == 1) {
        s << "    /* initialize NMT master */ \n" << "    retVal = coNmtInit(canLine, 1u);\n";
        check(0);
    } else {
        s << "    /* initialize NMT slave */ \n" << "    retVal = coNmtInit(canLine, 0u);\n";
        check(0);
    }
    // The count returned is the number of described sub-objects that lineTableCounts found for
    // this line.
    return subObjects;
}

// Writes the public entry point of a multi-line device. The common part runs first, then each line
// of lineList in order, each only while every earlier step returned RET_OK, then the finish
// function. The first failing step's code is what the generated function returns.
void ObjDictGeneratorBase::writeMultiLineEntryFunction(QTextStream &stream, bool para)
{
    QTextStream &s = stream;
    if (para)
        s << "RET_T coCanOpenStackInitPara(\n"
          << "         CO_EVENT_STORE_T pLoadFunction,\n"
          << "         CO_INIT_OPTION_T *pCoOptions\n";
    else
        s << "RET_T coCanOpenStackInit(\n" << "         CO_EVENT_STORE_T pLoadFunction\n";
    if (canFdSupported)
        s << "         , BOOL_T *pModes\n";
    s << "    )\n" << "{\n" << "    CO_INIT_OPTION_T *pCoInitOpt = NULL;\n" << "    RET_T retVal;\n";
    s << (canFdSupported ? "    retVal = coCanOpenStackInit_common(pLoadFunction, pModes);\n"
                         : "    retVal = coCanOpenStackInit_common(pLoadFunction);\n");
    for (quint8 n : lineList) {
        s << "    if (retVal == RET_OK) {\n";
        // Without the Para form pCoInitOpt stays NULL for every line. With it, line n receives
        // &pCoOptions[n], so the caller's array is indexed by line number and must reach the
        // highest line.
        if (para)
            s << "        pCoInitOpt = &pCoOptions[" << n << "];\n";
        s << "        retVal = coCanOpenStackInit_line" << n << "(" << n
          << (canFdSupported ? ", pCoInitOpt, pModes);\n" : ", pCoInitOpt);\n");
        s << "    }\n";
    }
    s << "    if (retVal == RET_OK) {\n"
      << "            retVal = coCanOpenStackInit_finish();\n"
      << "    }\n"
      << "    return(retVal);\n"
      << "}\n";
}

// Writes the start that all lines share: FD modes of every line, the optional common init,
// udsCommonInit, the variable init and the load function. Each failure returns at once, and the
// per-line functions run only after this function succeeds.
void ObjDictGeneratorBase::writeMultiLineCommonFunction(QTextStream &stream, bool newInit, const QString &locals,
                                                        const QString &udsCommonInit)
{
    QTextStream &s = stream;
    const StackFlavour &names = flavour();
    s << "RET_T coCanOpenStackInit_common(\n" << "         CO_EVENT_STORE_T pLoadFunction\n";
    if (canFdSupported)
        s << "         , BOOL_T *pModes\n";
    s << "    )\n" << "{\n";
    // The loop variable is declared only with CAN FD, the one case in which the loop below is
    // written.
    if (canFdSupported)
        s << "    " << names.lineType << "    " << names.lineVariable << ";\n";
    s << "    RET_T retVal = RET_OK;\n";
    s << locals;
    if (canFdSupported) {
        const QString modes = fdModesStructure(newInit);
        const QLatin1String line(names.lineVariable);
        // Each line defaults to FD mode CO_TRUE and is overwritten from pModes only when pModes is
        // given. The single-line form differs here: it leaves the structure untouched for a NULL
        // pModes.
        s << "    for (" << line << " = 0; " << line << " < " << names.lineCount << "; " << line << " ++)\n"
          << "    {\n"
          << "        " << modes << ".fdMode[" << line << "] = CO_TRUE;\n"
          << "        if (pModes != NULL) {\n"
          << "            " << modes << ".fdMode[" << line << "] = pModes[" << line << "];\n"
          << "        }\n"
          << "    }\n";
    }
    if (newInit)
        s << "    /* common initialization */\n"
          << "    retVal = " << names.commonInit << "(&commonInitVars);\n"
          << "    if (retVal != RET_OK) {\n"
          << "        return (retVal);\n"
          << "    }\n"
          << "\n";
    s << udsCommonInit;
    s << "    /* multi-line initialization */\n"
      << "    retVal = coCanOpenStackVarInit(&serviceInitVars);\n"
      << "    if (retVal != RET_OK) {\n"
      << "        return(retVal);\n"
      << "    }\n";
    // The load function is registered once here for the whole device, not once per line.
    s << loadFunctionBlock();
    s << "\n" << "    return(retVal);\n" << "}\n";
}

// Writes a switch that routes a line number to its per-line function. A number not in lines
// returns the flavour's invalid-parameter code, so callers can pass an unchecked line.
void ObjDictGeneratorBase::writeLineDispatcher(QTextStream &stream, const QList<quint8> &lines)
{
    QTextStream &s = stream;
    s << "\n"
      << "RET_T coCanOpenStackInit_line(\n"
      << "                  UNSIGNED8 canLine,\n"
      << "                  CO_INIT_OPTION_T *pCoOptions\n";
    if (canFdSupported)
        s << "         , BOOL_T *pModes\n";
    s << "       )\n" << "{\n" << "    RET_T retVal;\n" << "    switch(canLine) {\n";
    for (quint8 n : lines) {
        s << "   \tcase " << n << ":\n"
          << "   \t\tretVal = coCanOpenStackInit_line" << n
          << (canFdSupported ? "(canLine, pCoOptions, pModes);\n" : "(canLine, pCoOptions);\n")
          << "   \t\tbreak;\n";
    }
    s << "   \tdefault:\n"
      << "   \t\tretVal = " << flavour().invalidParameter << ";\n"
      << "   \tbreak;\n"
      << "    }\n"
      << "    return(retVal);\n"
      << "}\n";
}

// Wraps each line's body in its own function. body(n) writes the content, and every function ends
// by returning RET_OK, so a body must leave early on failure itself, as the checks of
// writeRetValCheck do.
void ObjDictGeneratorBase::writeLineFunctions(QTextStream &stream, const QList<quint8> &lines, bool para,
                                              const std::function<void(quint8)> &body)
{
    QTextStream &s = stream;
    for (quint8 n : lines) {
        s << "\n"
          << "\n/* ****************************************************************************************** */\n"
          << "/* Initialize line << " << n << " */\n"
          << "RET_T coCanOpenStackInit_line" << n << "(\n"
          << "                  UNSIGNED8 canLine,\n"
          << "                  CO_INIT_OPTION_T *pCoOptions\n";
        if (canFdSupported)
            s << "                  , BOOL_T *pModes\n";
        s << "       )\n" << "{\n" << "    RET_T retVal;\n";
        // The options are read only by a line whose NMT role is chosen at run time.
        const bool usesOptions =
            para && quint8(Helper::toDecimal(dataBase->getGeneralSettingForLine(QStringLiteral("nmtmaster"), n))) == 2;
        if (!usesOptions)
            s << "    (void) pCoOptions; /* currently unused */\n\n";
        body(n);
        s << "    return(RET_OK);\n" << "}\n";
    }
}

// PDO routing is written only when, summed over all lines, there is at least one entry in the
// 0x1F2C list, one object in 0x1600..0x17FF and one of those with an rw sub-index 0. The three
// counts may come from different lines.
void ObjDictGeneratorBase::writeFinishFunction(QTextStream &stream, const QList<quint8> &lines)
{
    QTextStream &s = stream;
    int routes = 0;
    int mappings = 0;
    int dynamicMappings = 0;
    for (quint8 l : lines) {
        routes += int(dataBase->getSubIndexList(l, 0x1F2C, 1).size());
        for (quint16 index : dataBase->getIndexList(l, 0x1600, 0x17FF)) {
            ++mappings;
            ObjectDataBase::SUBINDEX_DATA_T sub0;
            // A mapping object whose sub-index 0 cannot be read does not count as dynamic.
            if (dataBase->getSubIndex(l, index, 0, sub0) && sub0.accesstype == QLatin1String("rw"))
                ++dynamicMappings;
        }
    }
    s << "\n" << "RET_T coCanOpenStackInit_finish(void)\n" << "{\n";
    if (routes > 0 && mappings > 0 && dynamicMappings > 0) {
        s << "    RET_T retVal;\n" << "    /* initialize PDO routing */ \n" << "    retVal = coPdoNetworkRouting();\n";
        writeRetValCheck(s, 0, flavour());
    } else {
        // Without routing the function still exists and returns RET_OK, because the entry function
        // always calls it.
        s << "    /*\n"
          << "     * Currently this function is only required to initialize PDO Routing.\n"
          << "     * Without it the function is empty, but may be used later for additional\n"
          << "     * purposes.\n"
          << "     */\n";
    }
    s << "    return(RET_OK);\n" << "}\n";
}
