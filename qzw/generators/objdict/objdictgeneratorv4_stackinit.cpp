// Service initialisation bodies and start functions of the V4 gen_objdict.c.

#include "objdictgeneratorv4.h"

#include "generators/define/commongeneratorhelperv4.h"

#include "helper.h"

#include <QTextStream>

void ObjDictGeneratorV4::writeRetValCheck(QTextStream &stream, quint8 indent)
{
    const QString blanks(indent, QLatin1Char(' '));
    stream << blanks << "    if (retVal != RET_OK) {\n";
    stream << blanks << "        return(retVal);\n";
    stream << blanks << "    }\n";
    stream << blanks << "    CORE_HANDLE_WATCHDOG\n";
}

// ---- settings and counts of the bodies -------------------------------------------------------

bool ObjDictGeneratorV4::usdoClientsConfigured(quint8 lineNumber)
{
    const quint16 count = quint16(Helper::toUInt64(
        dataBase->getGeneralSettingForLine(QStringLiteral("usdo_client_cnt"), lineNumber)));
    const quint64 enabled = Helper::toUInt64(
        dataBase->getGeneralSettingForLine(QStringLiteral("usdo_client_enabled"), lineNumber));
    return count != 0 && enabled != 0;
}

quint8 ObjDictGeneratorV4::heartbeatConsumers(quint8 lineNumber)
{
    const int subs = int(dataBase->getSubIndexList(lineNumber, 0x1016, 0).size());
    return subs > 0 ? quint8(subs - 1) : 0;
}

QString ObjDictGeneratorV4::timeRoles(quint8 lineNumber)
{
    const quint32 cobId = Helper::toUInt32(dataBase->getSubIndexDefaultValue(lineNumber, 0x1012, 0));
    auto flag = [](bool on) { return on ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE"); };
    return flag(cobId & (1u << 30)) + QStringLiteral(", ") + flag(cobId & (1u << 31));
}

// ---- per-line body ---------------------------------------------------------------------------

QString ObjDictGeneratorV4::writeCanOpenLineInit(quint8 lineNumber, quint16 &assignmentOffset,
                                                 quint16 &descriptionCount, bool options)
{
    QString text;
    QTextStream s(&text);
    auto has = [&](quint16 index) { return dataBase->hasIndex(lineNumber, index); };
    auto position = [&](quint16 index) { return constIndexMap.value(subKey(lineNumber, index, 0), 0); };
    const int nmtMaster = quint8(Helper::toDecimal(dataBase->getGeneralSettingForLine(QStringLiteral("nmtmaster"), lineNumber)));
    const bool lss = decimalSetting(QStringLiteral("lss_supported")) > 0;

    // 1: object dictionary pointers; the count follows od_assign (no entry for an object
    // whose sub-index 0 is virtual).
    quint16 assigned = 0;
    quint16 subObjects = 0;
    for (quint16 index : objectsOf(lineNumber)) {
        if (hasAssignEntry(lineNumber, index))
            ++assigned;
        subObjects = quint16(subObjects + dataBase->getSubIndexList(lineNumber, index, 0).size());
    }
    s << "    /* initialize object dictionary variables and pointers */\n";
    s << "    coOdInitOdPtr(canLine, &od_assign[" << assignmentOffset << "], " << assigned << ", od_description, "
      << subObjects << ", NULL, &od_data_variables);\n";
    s << "\n";
    assignmentOffset = quint16(assignmentOffset + assigned);
    descriptionCount = quint16(descriptionCount + subObjects);

    // 2: SDO servers
    s << "    /* initialize (u)sdo server(s) */\n";
    auto furtherServers = [&]() {
        for (quint16 index : dataBase->getIndexList(lineNumber, 0x1201, 0x127F)) {
            s << "    retVal = coSdoServerInit(canLine, " << (index - 0x11FF) << "u);\n";
            writeRetValCheck(s, 0);
        }
    };
    if (canFdSupported) {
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
        writeRetValCheck(s, 0);
        s << "    }\n";
    } else {
        s << "    retVal = coSdoServerInit(canLine, 1u);\n";
        writeRetValCheck(s, 0);
        furtherServers();
    }

    // 3: USDO clients
    if (usdoClientsConfigured(lineNumber)) {
        const QString extra = canFdSupported ? QStringLiteral("        ") : QString();
        if (canFdSupported)
            s << "    if (pModes != NULL) {\n" << "        if (pModes[canLine] == CO_TRUE) {\n";
        s << extra << "    /* initialize usdo clients(s) */\n";
        s << extra << "    retVal = coUsdoClientInit(canLine);\n";
        writeRetValCheck(s, 8);
        if (canFdSupported) {
            s << "        }\n" << "    } else {\n" << "        retVal = coUsdoClientInit(canLine);\n";
            writeRetValCheck(s, 4);
            s << "    }\n";
        }
    }

    // 4: SDO clients
    for (quint16 index : dataBase->getIndexList(lineNumber, 0x1280, 0x12FF)) {
        s << "    /* initialize sdo client */\n";
        s << "    retVal = coSdoClientInit(canLine, " << (index - 0x127F) << "u);\n";
        writeRetValCheck(s, 0);
    }

    // 5-9: error control, emergency, SYNC, EMCY consumer, TIME
    if (has(0x1017)) {
        s << "    /* initialize error control */\n";
        s << "    retVal = coErrorCtrlInit(canLine, od_const_u16[" << position(0x1017) << "], "
          << heartbeatConsumers(lineNumber) << "u);\n";
        writeRetValCheck(s, 0);
    } else if (has(0x100C)) {
        s << "    /* initialize error control (Node Guarding) */\n";
        s << "    retVal = coErrorCtrlInit(canLine, 0, " << heartbeatConsumers(lineNumber) << "u);\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1014)) {
        s << "    /* initialize emergency */\n" << "    retVal = coEmcyProducerInit(canLine);\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1005)) {
        s << "    /* initialize sync */\n"
          << "    retVal = coSyncInit(canLine, od_const_u32[" << position(0x1005) << "]);\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1028)) {
        const quint8 consumers = quint8(quint8(dataBase->getSubIndexList(lineNumber, 0x1028, 0).size()) - 1);
        s << "\n" << "    /* initialize EMCY consumer */\n"
          << "    retVal = coEmcyConsumerInit(canLine, " << consumers << "u);\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1012)) {
        s << "\n" << "    /* initialize Time service */\n"
          << "    retVal = coTimeInit(canLine, " << timeRoles(lineNumber) << ");\n";
        writeRetValCheck(s, 0);
    }

    // 10, 11: PDOs
    for (quint16 index : dataBase->getIndexList(lineNumber, 0x1800, 0x19FF)) {
        writeTpdoInit(s, lineNumber, index);
        writeRetValCheck(s, 0);
    }
    for (quint16 index : dataBase->getIndexList(lineNumber, 0x1400, 0x15FF)) {
        writeRpdoInit(s, lineNumber, index);
        writeRetValCheck(s, 0);
    }

    // 12-17: SRD, ISO-TP, ID negotiation, guarding master, GFC, SRDOs
    if (has(0x1F10)) {
        s << "\n" << "    /* initialize SDO Requesting Device (SRD) */\n" << "    retVal = coSrdInit(canLine);\n";
        writeRetValCheck(s, 0);
    }
    if (quint8(Helper::toInt64(dataBase->getGeneralSetting(QStringLiteral("isotp_connection_cnt")))) != 0) {
        s << "\n" << "    /* initialize ISO-TP */\n" << "    retVal = isoTpInit(canLine);\n";
        writeRetValCheck(s, 0);
    }
    if (decimalSetting(QStringLiteral("idnego_supported")) > 0) {
        s << "\n" << "    /* initialization of ID negotiation module */\n" << "    coIdNegoInit(canLine);\n";
        writeRetValCheck(s, 0);
    }
    if (decimalSetting(QStringLiteral("bootup_manager")) > 0 && has(0x1F81)) {
        s << "\n" << "    /* initialization of node guarding master*/\n" << "    retVal = coGuardingInit(canLine);\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1300)) {
        s << "\n" << "    /* initialize  GFC (Producer, Consumer) */\n"
          << "    retVal = coGfcInit(canLine, CO_TRUE, CO_TRUE);\n";
        writeRetValCheck(s, 0);
    }
    for (quint16 index : dataBase->getIndexList(lineNumber, 0x1301, 0x1340)) {
        s << "\n" << "    /* initialize SRDO  */\n" << "    retVal = coSrdoInit(canLine, " << (index - 0x1300) << "u);\n";
        writeRetValCheck(s, 0);
    }

    // 18: LEDs
    if (decimalSetting(QStringLiteral("event_led")) > 0 && decimalSetting(QStringLiteral("enable_dynamic")) == 1)
        s << "    /* initialization of LED module */\n" << "    coLedInit(canLine);\n\n";

    // 19: LSS
    if (lss) {
        s << "\n";
        if (nmtMaster == 1) {
            s << "    /* initialize LSS Master */\n" << "#ifdef CO_LSS_MASTER_SUPPORTED\n"
              << "    retVal = coLssMasterInit(canLine);\n" << "#endif /* CO_LSS_MASTER_SUPPORTED */\n";
        } else if (nmtMaster == 0) {
            s << "    /* initialize LSS Slave */\n" << "    retVal =  coLssInit(canLine);\n";
        }
        writeRetValCheck(s, 0);
    }

    // 20: NMT
    if (options && nmtMaster == 2) {
        s << "    /* Check dynamic options for master flag */\n"
          << "    if (pCoOptions->master == 1) {\n"
          << "        /* initialize Master */\n"
          << "        retVal = coNmtInit(canLine, 1u);\n";
        writeRetValCheck(s, 4);
        s << "#ifdef CO_LSS_MASTER_SUPPORTED\n" << "       retVal = coLssMasterInit(canLine);\n";
        writeRetValCheck(s, 4);
        s << "#endif /* CO_LSS_MASTER_SUPPORTED */\n"
          << "    } else {\n"
          << "        /* initialize NMT slave */ \n"
          << "        retVal = coNmtInit(canLine, 0u);\n";
        writeRetValCheck(s, 4);
        if (lss) {
            s << "        /* initialize LSS Slave */\n" << "        retVal =  coLssInit(canLine);\n";
            writeRetValCheck(s, 4);
        }
        s << "    }\n" << "\n";
        writeRetValCheck(s, 0);
    } else if (nmtMaster == 1) {
        s << "    /* initialize NMT master */ \n" << "    retVal = coNmtInit(canLine, 1u);\n";
        writeRetValCheck(s, 0);
    } else {
        s << "    /* initialize NMT slave */ \n" << "    retVal = coNmtInit(canLine, 0u);\n";
        writeRetValCheck(s, 0);
    }
    s.flush();
    return text;
}

// ---- single-line body ------------------------------------------------------------------------

QString ObjDictGeneratorV4::writeCanOpenInit()
{
    QString text;
    QTextStream s(&text);
    const quint8 l = line;
    auto has = [&](quint16 index) { return dataBase->hasIndex(l, index); };
    auto position = [&](quint16 index) { return constIndexMap.value(subKey(0, index, 0), 0); };
    const int nmtMaster = decimalSetting(QStringLiteral("nmtmaster"));
    const bool lss = decimalSetting(QStringLiteral("lss_supported")) > 0;
    // The FD modes stand in whichever structure this file defines.
    const QString fdModes = Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("new_init_structure"))) == 1
                                ? QStringLiteral("commonInitVars")
                                : QStringLiteral("serviceInitVars");

    s << "    /* initialize object dictionary variables and pointers */\n"
      << "    coOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], CO_OBJ_DESC_CNT, NULL, "
         "&od_data_variables);\n"
      << "\n";
    if (decimalSetting(QStringLiteral("event_led")) > 0 && decimalSetting(QStringLiteral("enable_dynamic")) == 1)
        s << "    /* initialization of LED module */\n" << "    coLedInit();\n\n";

    if (canFdSupported) {
        s << "    /* initialize (u)sdo server(s) */\n"
          << "    if (" << fdModes << ".fdMode[0] == CO_TRUE) {\n"
          << "       retVal = coUsdoServerInit();\n"
          << "       if (retVal != RET_OK) {\n"
          << "           return(retVal);\n"
          << "       }\n"
          << "#ifdef CO_SDO_SERVER_CNT\n"
          << "    } else {\n"
          << "        retVal = coSdoServerInit(1);\n"
          << "       if (retVal != RET_OK) {\n"
          << "           return(retVal);\n"
          << "       }\n"
          << "#endif /* CO_SDO_SERVER_CNT */\n"
          << "    }\n";
    } else {
        s << "    /* initialize sdo server(s) */\n" << "    retVal = coSdoServerInit(1u);\n";
        writeRetValCheck(s, 0);
    }
    for (quint16 index : dataBase->getIndexList(l, 0x1201, 0x127F)) {
        s << "    retVal = coSdoServerInit(" << (index - 0x11FF) << "u);\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1280))
        s << "    /* initialize sdo clients(s) */\n";
    if (canFdSupported && usdoClientsConfigured(l)) {
        s << "    /* initialize (u)sdo clients(s) */\n"
          << "    if (" << fdModes << ".fdMode[0] == CO_TRUE) {\n"
          << "         retVal = coUsdoClientInit();\n";
        writeRetValCheck(s, 4);
        s << "    }\n";
    }
    for (quint16 index : dataBase->getIndexList(l, 0x1280, 0x12FF)) {
        s << "    retVal = coSdoClientInit(" << (index - 0x127F) << "u);\n";
        writeRetValCheck(s, 0);
    }

    if (has(0x1017)) {
        s << "    /* initialize error control */\n"
          << "    retVal = coErrorCtrlInit(od_const_u16[" << position(0x1017) << "], " << heartbeatConsumers(l)
          << "u);\n";
        writeRetValCheck(s, 0);
    } else if (has(0x100C)) {
        s << "    /* initialize error control (Node Guarding) */\n"
          << "    retVal = coErrorCtrlInit(0, " << heartbeatConsumers(l) << "u);\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1014)) {
        s << "    /* initialize emergency */\n" << "    retVal = coEmcyProducerInit();\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1005)) {
        s << "    /* initialize sync */\n" << "    retVal = coSyncInit(od_const_u32[" << position(0x1005) << "]);\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1028)) {
        const quint8 consumers = quint8(quint8(dataBase->getSubIndexList(l, 0x1028, 0).size()) - 1);
        s << "\n" << "    /* initialize EMCY consumer */\n" << "    retVal = coEmcyConsumerInit(" << consumers << "u);\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1012)) {
        s << "\n" << "    /* initialize Time service */\n" << "    retVal = coTimeInit(" << timeRoles(l) << ");\n";
        writeRetValCheck(s, 0);
    }
    for (quint16 index : dataBase->getIndexList(l, 0x1800, 0x19FF)) {
        writeTpdoInit(s, l, index);
        writeRetValCheck(s, 0);
    }
    for (quint16 index : dataBase->getIndexList(l, 0x1400, 0x15FF)) {
        writeRpdoInit(s, l, index);
        writeRetValCheck(s, 0);
    }
    if (has(0x1F10)) {
        s << "\n" << "    /* initialize SDO Requesting Device (SRD) */\n" << "    retVal = coSrdInit();\n";
        writeRetValCheck(s, 0);
    }
    if (has(0x1300)) {
        s << "\n" << "    /* initialize  GFC Producer - Consumer */\n" << "    retVal = coGfcInit(CO_TRUE, CO_TRUE);\n";
        writeRetValCheck(s, 0);
    }
    // The SRDOs and the guarding master of a single-line device are those of line 0.
    for (quint16 index : dataBase->getIndexList(0, 0x1301, 0x1340)) {
        s << "\n" << "    /* initialize SRDO  */\n" << "    retVal = coSrdoInit(" << (index - 0x1300) << "u);\n";
        writeRetValCheck(s, 0);
    }
    if (quint8(Helper::toInt64(dataBase->getGeneralSetting(QStringLiteral("isotp_connection_cnt")))) != 0) {
        s << "\n" << "    /* initialize ISO-TP */\n" << "    retVal = isoTpInit();\n";
        writeRetValCheck(s, 0);
    }
    if (decimalSetting(QStringLiteral("idnego_supported")) > 0) {
        s << "\n" << "    /* initialization of ID negotiation module */\n" << "    coIdNegoInit();\n";
        writeRetValCheck(s, 0);
    }
    if (decimalSetting(QStringLiteral("bootup_manager")) > 0 && dataBase->hasIndex(0, 0x1F81)) {
        s << "\n" << "    /* initialization of node guarding master*/\n" << "    retVal = coGuardingInit();\n";
        writeRetValCheck(s, 0);
    }
    s << loadFunctionBlock();

    writeNmtRoleInit(s, nmtMaster, lss, &ObjDictGeneratorV4::writeRetValCheck);
    s.flush();
    return text;
}

QString ObjDictGeneratorV4::loadFunctionBlock()
{
    QString text = QStringLiteral("\n    /* initialize load parameter function */\n"
                                  "#if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n"
                                  "    retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
                                  "    if (retVal != RET_OK) {\n"
                                  "        return(retVal);\n"
                                  "    }\n"
                                  "#else\n");
    if (dataBase->getGeneralSetting(QStringLiteral("fct_store")).trimmed().isEmpty())
        text += QStringLiteral("    if (pLoadFunction != NULL) {\n"
                               "        return(RET_PARAMETER_INVALID);\n"
                               "    }\n");
    else
        text += QStringLiteral("    (void)pLoadFunction;\n");
    text += QStringLiteral("#endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n");
    return text;
}

// ---- start functions -------------------------------------------------------------------------

QString ObjDictGeneratorV4::serviceCountMembers(const QString &indent)
{
    QString text;
    for (const char *member :
         {"{ CO_OBJECT_COUNTS },", "{ CO_TXPDO_COUNTS },", "{ CO_RXPDO_COUNTS },", "#ifdef CO_SRDO_SUPPORTED",
          "{ CO_SRDO_COUNTS },", "#endif /* CO_SRDO_SUPPORTED */", "{ CO_SSDO_COUNTS },", "{ CO_CSDO_COUNTS },",
          "#ifdef CO_USDO_SERVER_MAX_CONN_CNT", "{ CO_USDO_SERVER_MAX_CONN_COUNTS },",
          "#endif /* CO_USDO_SERVER_MAX_CONN_CNT */", "#ifdef CO_USDO_CLIENT_MAX_CONN_CNT",
          "{ CO_USDO_CLIENT_MAX_CONN_COUNTS },", "#endif /* CO_USDO_CLIENT_MAX_CONN_CNT */",
          "{ CO_ERR_CTRL_COUNTS },", "{ CO_ERR_HIST_COUNTS },", "{ CO_ACT_ERR_HIST_COUNTS },",
          "{ CO_EMCY_CONS_COUNTS },", "#ifdef CO_NETWORK_ROUTING_CNT", "{ CO_NETWORK_ROUTING_COUNTS }, ",
          "#endif /* CO_NETWORK_ROUTING_CNT */", "{ CO_ASSIGN_COUNTS },", "{ CO_GUARDING_COUNTS },",
          "{ CO_NODE_IDS }, "}) {
        if (member[0] != '#')
            text += indent;
        text += QLatin1String(member) + QLatin1Char('\n');
    }
    return text;
}

QString ObjDictGeneratorV4::writeServiceInitVars()
{
    const bool newInit = Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("new_init_structure"))) == 1;
    QString text = QStringLiteral("/* CANopen service initialization variables */\n"
                                  "CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
    if (newInit)
        text += QStringLiteral("   %1u,\n").arg(CommonGeneratorHelperV4(dataBase).getProtocolVersion(2));
    text += serviceCountMembers(QStringLiteral("   "));
    if (canFdSupported && !newInit)
        text += QStringLiteral("   { CO_NODE_ID_FUNCTIONS }, \n   { CO_TRUE }\n");
    else
        text += QStringLiteral("   { CO_NODE_ID_FUNCTIONS } \n");
    text += QStringLiteral("};\n");
    return text;
}

bool ObjDictGeneratorV4::writeStackInitSingleLine()
{
    QTextStream &s = out();
    const bool newInit = Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("new_init_structure"))) == 1;
    const bool uds = udsIncluded();
    CommonGeneratorHelperV4 helper(dataBase);

    if (newInit)
        s << helper.getCommonInitVars();
    s << writeServiceInitVars();
    if (uds)
        s << helper.getUdsInitVars() << "\n";
    s << "\n";

    if (decimalSetting(QStringLiteral("nmtmaster")) == 2) {
        s << "RET_T coCanOpenStackInitPara(\n"
          << "         CO_EVENT_STORE_T pLoadFunction,\n"
          << "         CO_INIT_OPTION_T *pCoOptions\n";
        if (canFdSupported)
            s << "         , BOOL_T *pModes\n";
    } else {
        s << "RET_T coCanOpenStackInit(\n";
        if (canFdSupported)
            s << "         CO_EVENT_STORE_T pLoadFunction,\n" << "         BOOL_T *pModes\n";
        else
            s << "         CO_EVENT_STORE_T pLoadFunction\n";
    }
    s << "    )\n" << "{\n" << "    RET_T retVal;\n" << "\n" << "\n";
    if (canFdSupported) {
        s << "    if (pModes != NULL) {\n"
          << "        " << (newInit ? "commonInitVars" : "serviceInitVars") << ".fdMode[0] = pModes[0];\n"
          << "    }\n";
    }
    if (newInit) {
        s << "    /* common initialization */\n" << "    retVal = coreStackInit(&commonInitVars);\n";
        writeRetValCheck(s, 0);
    }
    if (uds)
        s << helper.getUdsCommonInit() << "\n";
    s << "    /* variable initialization */\n" << "    retVal = coCanOpenStackVarInit(&serviceInitVars);\n";
    writeRetValCheck(s, 0);
    s << writeCanOpenInit() << "\n";
    if (uds)
        s << helper.getUdsLineInit(0, false) << "\n";
    s << "    return(RET_OK);\n" << "}\n";
    return true;
}

bool ObjDictGeneratorV4::writeStackInitMultiLine()
{
    QTextStream &s = out();
    const bool newInit = Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("new_init_structure"))) == 1;
    const bool uds = udsIncluded();
    const bool options = dataBase->getGeneralSetting(QStringLiteral("nmtmaster")).contains(QLatin1Char('2'));
    // Every line that the top function or the dispatcher calls gets its function.
    const QList<quint8> initLines = initFunctionLines();
    CommonGeneratorHelperV4 helper(dataBase);

    // 1-4: line table and initialisation values
    if (isMultiLineOutput()) {
        QStringList numbers;
        for (quint8 l : initLines)
            numbers << QString::number(l);
        s << "\nUNSIGNED8 canLineTable[CAN_LINE_ARRAY_DECL] = {" << numbers.join(QStringLiteral(", ")) << " };";
    }
    s << "\n";
    if (uds)
        s << helper.getUdsInitVars() << "\n";
    if (newInit)
        s << helper.getCommonInitVars();
    s << writeServiceInitVars() << "\n";

    // 5: main start function
    if (options)
        s << "RET_T coCanOpenStackInitPara(\n" << "         CO_EVENT_STORE_T pLoadFunction,\n"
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
        if (options)
            s << "        pCoInitOpt = &pCoOptions[" << n << "];\n";
        s << "        retVal = coCanOpenStackInit_line" << n << "(" << n
          << (canFdSupported ? ", pCoInitOpt, pModes);\n" : ", pCoInitOpt);\n");
        s << "    }\n";
    }
    s << "    if (retVal == RET_OK) {\n" << "            retVal = coCanOpenStackInit_finish();\n" << "    }\n"
      << "    return(retVal);\n" << "}\n";

    // 6: common function
    s << "RET_T coCanOpenStackInit_common(\n" << "         CO_EVENT_STORE_T pLoadFunction\n";
    if (canFdSupported)
        s << "         , BOOL_T *pModes\n";
    s << "    )\n" << "{\n";
    if (canFdSupported)
        s << "    CAN_LINE_TYPE    CAN_LINE;\n";
    s << "    RET_T retVal = RET_OK;\n";
    if (canFdSupported) {
        const char *modes = newInit ? "commonInitVars" : "serviceInitVars";
        s << "    for (CAN_LINE = 0; CAN_LINE < CAN_MULTI_LINE_CNT; CAN_LINE ++)\n" << "    {\n"
          << "        " << modes << ".fdMode[CAN_LINE] = CO_TRUE;\n" << "        if (pModes != NULL) {\n"
          << "            " << modes << ".fdMode[CAN_LINE] = pModes[CAN_LINE];\n" << "        }\n" << "    }\n";
    }
    if (newInit)
        s << "    /* common initialization */\n" << "    retVal = coreStackInit(&commonInitVars);\n"
          << "    if (retVal != RET_OK) {\n" << "        return (retVal);\n" << "    }\n" << "\n";
    if (uds)
        s << helper.getUdsCommonInit() << "\n";
    s << "    /* multi-line initialization */\n" << "    retVal = coCanOpenStackVarInit(&serviceInitVars);\n"
      << "    if (retVal != RET_OK) {\n" << "        return(retVal);\n" << "    }\n";
    s << loadFunctionBlock() << "\n" << "    return(retVal);\n" << "}\n";

    // 7: dispatcher
    s << "\n" << "RET_T coCanOpenStackInit_line(\n" << "                  UNSIGNED8 canLine,\n"
      << "                  CO_INIT_OPTION_T *pCoOptions\n";
    if (canFdSupported)
        s << "         , BOOL_T *pModes\n";
    s << "       )\n" << "{\n" << "    RET_T retVal;\n" << "    switch(canLine) {\n";
    for (quint8 n : initLines) {
        s << "   \tcase " << n << ":\n" << "   \t\tretVal = coCanOpenStackInit_line" << n
          << (canFdSupported ? "(canLine, pCoOptions, pModes);\n" : "(canLine, pCoOptions);\n") << "   \t\tbreak;\n";
    }
    s << "   \tdefault:\n" << "   \t\tretVal = RET_PARAMETER_INVALID;\n" << "   \tbreak;\n" << "    }\n"
      << "    return(retVal);\n" << "}\n";

    // 8: per-line functions; each line's od_assign part starts where od_assign has it, also
    // behind lines with a single object, which get no function of their own.
    quint16 assignmentOffset = 0;
    quint16 descriptionCount = 0;
    for (quint8 n : initLines) {
        s << "\n" << "\n/* ****************************************************************************************** */\n"
          << "/* Initialize line << " << n << " */\n" << "RET_T coCanOpenStackInit_line" << n << "(\n"
          << "                  UNSIGNED8 canLine,\n" << "                  CO_INIT_OPTION_T *pCoOptions\n";
        if (canFdSupported)
            s << "                  , BOOL_T *pModes\n";
        s << "       )\n" << "{\n" << "    RET_T retVal;\n";
        // The body reads the options only for a line whose NMT role is chosen at run time.
        const bool usesOptions =
            options && quint8(Helper::toDecimal(dataBase->getGeneralSettingForLine(QStringLiteral("nmtmaster"), n))) == 2;
        if (!usesOptions)
            s << "    (void) pCoOptions; /* currently unused */\n\n";
        if (decimalSetting(QStringLiteral("udsserver_supported")) == 1)
            s << helper.getUdsLineInit(n, true) << "\n";
        assignmentOffset = assignOffset(n);
        s << writeCanOpenLineInit(n, assignmentOffset, descriptionCount, options);
        s << "    return(RET_OK);\n" << "}\n";
    }

    // 9: finishing function
    int routes = 0;
    int mappings = 0;
    int dynamic = 0;
    for (quint8 l : initLines) {
        routes += dataBase->getSubIndexList(l, 0x1F2C, 1).size();
        for (quint16 index : dataBase->getIndexList(l, 0x1600, 0x17FF)) {
            ++mappings;
            ObjectDataBase::SUBINDEX_DATA_T sub0;
            if (dataBase->getSubIndex(l, index, 0, sub0) && sub0.accesstype == QLatin1String("rw"))
                ++dynamic;
        }
    }
    s << "\n" << "RET_T coCanOpenStackInit_finish(void)\n" << "{\n";
    if (quint16(routes) != 0 && quint16(mappings) != 0 && quint16(dynamic) != 0) {
        s << "    RET_T retVal;\n" << "    /* initialize PDO routing */ \n" << "    retVal = coPdoNetworkRouting();\n";
        writeRetValCheck(s, 0);
    } else {
        s << "    /*\n" << "     * Currently this function is only required to initialize PDO Routing.\n"
          << "     * Without it the function is empty, but may be used later for additional\n"
          << "     * purposes.\n" << "     */\n";
    }
    s << "    return(RET_OK);\n" << "}\n";
    return true;
}
