#include "objdictgenerator.h"

#include "generators/define/commongeneratorhelper.h"

#include "helper.h"

#include <QTextStream>

// ---- pieces shared by the single-line and the per-line functions ---------------------------

void ObjDictGenerator::writeServiceBlock(QTextStream &stream, quint8 lineNumber, ServiceBlock block, bool multi)
{
    // Every call of the per-line form names the line first.
    auto call = [&](const char *function, const QString &arguments = QString()) {
        QString text = QStringLiteral("    retVal = %1(").arg(QLatin1String(function));
        if (multi)
            text += arguments.isEmpty() ? QStringLiteral("canLine") : QStringLiteral("canLine, ");
        return text + arguments + QStringLiteral(");\n");
    };
    auto constPosition = [&](quint16 index) { return constIndexMap.value(subKey(lineNumber, index, 0)); };
    auto subCount = [&](quint16 index) { return int(dataBase->getSubIndexList(lineNumber, index, 0).size()); };

    switch (block) {
    case ServiceBlock::ErrorControl: {
        const int heartbeatConsumers = qMax(0, subCount(0x1016) - 1);
        if (dataBase->hasIndex(lineNumber, 0x1017)) {
            stream << "    /* initialize error control */\n";
            stream << call("coErrorCtrlInit", QStringLiteral("od_const_u16[%1], %2u")
                                                  .arg(constPosition(0x1017))
                                                  .arg(heartbeatConsumers));
        } else if (dataBase->hasIndex(lineNumber, 0x100C)) {
            stream << "    /* initialize error control (Node Guarding) */\n";
            stream << call("coErrorCtrlInit", QStringLiteral("0, %1u").arg(heartbeatConsumers));
        } else {
            return;
        }
        writeRetValCheck(stream, 0);
        return;
    }
    case ServiceBlock::EmergencyProducer:
        if (!dataBase->hasIndex(lineNumber, 0x1014))
            return;
        stream << "    /* initialize emergency */\n" << call("coEmcyProducerInit");
        writeRetValCheck(stream, 0);
        return;
    case ServiceBlock::Sync:
        if (!dataBase->hasIndex(lineNumber, 0x1005))
            return;
        stream << "    /* initialize sync */\n"
               << call("coSyncInit", QStringLiteral("od_const_u32[%1]").arg(constPosition(0x1005)));
        writeRetValCheck(stream, 0);
        return;
    case ServiceBlock::EmergencyConsumer:
        if (!dataBase->hasIndex(lineNumber, 0x1028))
            return;
        stream << "\n" << "    /* initialize EMCY consumer */\n"
               << call("coEmcyConsumerInit", QStringLiteral("%1u").arg(quint8(subCount(0x1028) - 1)));
        writeRetValCheck(stream, 0);
        return;
    case ServiceBlock::Time: {
        if (!dataBase->hasIndex(lineNumber, 0x1012))
            return;
        const quint32 cobId = Helper::toUInt32(dataBase->getSubIndexDefaultValue(lineNumber, 0x1012, 0));
        auto flag = [](bool on) { return on ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE"); };
        stream << "\n" << "    /* initialize Time service */\n"
               << call("coTimeInit", flag(cobId & (1u << 30)) + QStringLiteral(", ") + flag(cobId & (1u << 31)));
        writeRetValCheck(stream, 0);
        return;
    }
    case ServiceBlock::Tpdos:
        for (quint16 index : dataBase->getIndexList(lineNumber, 0x1800, 0x19FF)) {
            writeTpdoInit(stream, lineNumber, index);
            writeRetValCheck(stream, 0);
        }
        return;
    case ServiceBlock::Rpdos:
        for (quint16 index : dataBase->getIndexList(lineNumber, 0x1400, 0x15FF)) {
            writeRpdoInit(stream, lineNumber, index);
            writeRetValCheck(stream, 0);
        }
        return;
    case ServiceBlock::Srd:
        if (!dataBase->hasIndex(lineNumber, 0x1F10))
            return;
        stream << "\n" << "    /* initialize SDO Requesting Device (SRD) */\n" << call("coSrdInit");
        writeRetValCheck(stream, 0);
        return;
    case ServiceBlock::Gfc:
        if (!dataBase->hasIndex(lineNumber, 0x1300))
            return;
        stream << "\n";
        if (multi)
            stream << "    /* initialize  GFC (Producer, Consumer) */\n";
        else
            stream << "    /* initialize  GFC Producer - Consumer */\n";
        stream << call("coGfcInit", QStringLiteral("CO_TRUE, CO_TRUE"));
        writeRetValCheck(stream, 0);
        return;
    case ServiceBlock::Srdos:
        for (quint16 index : dataBase->getIndexList(lineNumber, 0x1301, 0x1340)) {
            stream << "\n" << "    /* initialize SRDO  */\n"
                   << call("coSrdoInit", QStringLiteral("%1u").arg(index - 0x1300));
            writeRetValCheck(stream, 0);
        }
        return;
    case ServiceBlock::IsoTp:
        if (quint8(Helper::toInt64(dataBase->getGeneralSetting(QStringLiteral("isotp_connection_cnt")))) == 0)
            return;
        stream << "\n" << "    /* initialize ISO-TP */\n" << call("isoTpInit");
        writeRetValCheck(stream, 0);
        return;
    case ServiceBlock::IdNegotiation:
        if (decimalSetting(QStringLiteral("idnego_supported")) <= 0)
            return;
        stream << "\n" << "    /* initialization of ID negotiation module */\n";
        stream << (multi ? "    coIdNegoInit(canLine);\n" : "    coIdNegoInit();\n");
        writeRetValCheck(stream, 0);
        return;
    case ServiceBlock::GuardingMaster:
        if (!dataBase->hasIndex(lineNumber, 0x1F81))
            return;
        stream << "\n" << "    /* initialization of node guarding master*/\n" << call("coGuardingInit");
        writeRetValCheck(stream, 0);
        return;
    case ServiceBlock::Led:
        if (decimalSetting(QStringLiteral("event_led")) <= 0)
            return;
        stream << "    /* initialization of LED module */\n";
        stream << (multi ? "    coLedInit(canLine);\n\n" : "    coLedInit();\n\n");
        return;
    }
}

void ObjDictGenerator::writeServiceInitValues(QTextStream &stream, bool multi, const QString &lastMember)
{
    stream << "    CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n";
    if (decimalSetting(QStringLiteral("new_init_structure")) == 1) {
        const quint8 version = CommonGeneratorHelper(dataBase).getProtocolVersion(2);
        stream << "       " << version << (multi ? ",\n" : "u,\n");
    }
    stream << "       { CO_OBJECT_COUNTS },\n"
           << "       { CO_TXPDO_COUNTS },\n"
           << "       { CO_RXPDO_COUNTS },\n"
           << "#ifdef CO_SRDO_SUPPORTED\n"
           << "       { CO_SRDO_COUNTS },\n"
           << "#endif /* CO_SRDO_SUPPORTED */\n"
           << "       { CO_SSDO_COUNTS },\n"
           << "       { CO_CSDO_COUNTS },\n"
           << "       { CO_ERR_CTRL_COUNTS },\n"
           << "       { CO_ERR_HIST_COUNTS },\n"
           << "       { CO_ACT_ERR_HIST_COUNTS },\n"
           << "       { CO_EMCY_CONS_COUNTS },\n"
           << "#ifdef CO_NETWORK_ROUTING_CNT\n"
           << "       { CO_NETWORK_ROUTING_COUNTS }, \n"
           << "#endif /* CO_NETWORK_ROUTING_CNT */\n"
           << "       { CO_ASSIGN_COUNTS },\n"
           << "       { CO_GUARDING_COUNTS },\n"
           << "       { CO_NODE_IDS }, \n"
           << lastMember
           << "    };\n";
}

void ObjDictGenerator::writeLoadFunctionBlock(QTextStream &stream)
{
    stream << "\n    /* initialize load parameter function */\n"
           << "#if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n"
           << "    retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
           << "    if (retVal != RET_OK) {\n"
           << "        return(retVal);\n"
           << "    }\n"
           << "#else\n";
    if (dataBase->getGeneralSetting(QStringLiteral("fct_store")).trimmed().isEmpty())
        stream << "    if (pLoadFunction != NULL) {\n"
               << "        return(RET_INVALID_PARAMETER);\n"
               << "    }\n";
    stream << "#endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n";
}

// ---- single-line device ---------------------------------------------------------------------

bool ObjDictGenerator::writeStackInitSingleLine()
{
    QTextStream &s = out();
    const quint8 l = line;
    const int nmtMaster = decimalSetting(QStringLiteral("nmtmaster"));
    const bool newInit = Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("new_init_structure"))) == 1;
    const bool uds = decimalSetting(QStringLiteral("udsserver_supported")) == 1
                     || decimalSetting(QStringLiteral("udsclient_supported")) == 1;
    const bool lss = decimalSetting(QStringLiteral("lss_supported")) > 0;
    // The CAN FD mode of the line lives in whichever structure carries the flag list.
    const QString fdModes = newInit ? QStringLiteral("commonInitVars") : QStringLiteral("serviceInitVars");

    s << "\n";
    if (nmtMaster == 2) {
        s << "RET_T coCanOpenStackInitPara(\n"
          << "         CO_EVENT_STORE_T pLoadFunction,\n"
          << "         CO_INIT_OPTION_T *pCoOptions\n";
        // The FD modes are read from pModes here as well.
        if (canFdSupported)
            s << "         , BOOL_T *pModes\n";
    } else {
        s << "RET_T coCanOpenStackInit(\n";
        if (canFdSupported)
            s << "         CO_EVENT_STORE_T pLoadFunction,\n" << "         BOOL_T *pModes\n";
        else
            s << "         CO_EVENT_STORE_T pLoadFunction\n";
    }
    s << "    )\n" << "{\n" << "    RET_T retVal;\n";
    if (newInit)
        s << CommonGeneratorHelper(dataBase).getCommonInitVars();

    s << "\n";
    if (canFdSupported && !newInit)
        writeServiceInitValues(s, false, QStringLiteral("       { CO_NODE_ID_FUNCTIONS }, \n       { CO_TRUE }\n"));
    else
        writeServiceInitValues(s, false, QStringLiteral("       { CO_NODE_ID_FUNCTIONS } \n"));

    if (uds)
        s << CommonGeneratorHelper(dataBase).getUdsInitVars() << "\n";
    s << "\n";

    if (canFdSupported)
        s << "    if (pModes != NULL) {\n"
          << "        " << fdModes << ".fdMode[0] = pModes[0];\n"
          << "    }\n";
    if (newInit) {
        s << "    /* common initialization */\n" << "    retVal = commonStackInit(&commonInitVars);\n";
        writeRetValCheck(s, 0);
    }
    if (uds)
        s << CommonGeneratorHelper(dataBase).getUdsCommonInit() << "\n";

    s << "    /* variable initialization */\n" << "    retVal = coCanOpenStackVarInit(&serviceInitVars);\n";
    writeRetValCheck(s, 0);
    s << "\n"
      << "    /* initialize object dictionary variables and pointers */\n"
      << "    coOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], CO_OBJ_DESC_CNT, NULL, "
         "&od_data_variables);\n"
      << "\n";
    if (uds)
        s << CommonGeneratorHelper(dataBase).getUdsLineInit(0, false) << "\n";

    writeServiceBlock(s, l, ServiceBlock::Led, false);

    // SDO servers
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

    // SDO clients
    if (dataBase->hasIndex(l, 0x1280))
        s << "    /* initialize sdo clients(s) */\n";
    if (canFdSupported && quint16(Helper::toUInt64(dataBase->getGeneralSetting(QStringLiteral("usdo_client_cnt")))) != 0) {
        s << "    /* initialize (u)sdo clients(s) */\n"
          << "    if (" << fdModes << ".fdMode[0] == CO_TRUE) {\n"
          << "        retVal = coUsdoClientInit();\n";
        writeRetValCheck(s, 4);
        s << "    }\n";
    }
    for (quint16 index : dataBase->getIndexList(l, 0x1280, 0x12FF)) {
        s << "    retVal = coSdoClientInit(" << (index - 0x127F) << "u);\n";
        writeRetValCheck(s, 0);
    }

    for (ServiceBlock block :
         {ServiceBlock::ErrorControl, ServiceBlock::EmergencyProducer, ServiceBlock::Sync,
          ServiceBlock::EmergencyConsumer, ServiceBlock::Time, ServiceBlock::Tpdos, ServiceBlock::Rpdos,
          ServiceBlock::Srd, ServiceBlock::Gfc}) {
        writeServiceBlock(s, l, block, false);
    }
    // A single-line device's SRDOs and guarding master are those of line 0.
    writeServiceBlock(s, 0, ServiceBlock::Srdos, false);
    writeServiceBlock(s, l, ServiceBlock::IsoTp, false);
    writeServiceBlock(s, l, ServiceBlock::IdNegotiation, false);
    writeServiceBlock(s, 0, ServiceBlock::GuardingMaster, false);

    writeLoadFunctionBlock(s);

    // NMT and LSS roles
    writeNmtRoleInit(s, nmtMaster, lss, &ObjDictGenerator::writeRetValCheck);
    s << "    return(RET_OK);\n" << "}\n";
    return true;
}

// ---- multi-line device ----------------------------------------------------------------------

void ObjDictGenerator::writeLineInit(QTextStream &stream, quint8 lineNumber, quint16 &assignmentOffset, bool dynamic)
{
    QTextStream &s = stream;
    const quint8 l = lineNumber;
    const int nmtMaster = int(Helper::toDecimal(dataBase->getGeneralSettingForLine(QStringLiteral("nmtmaster"), l)));
    const bool lss = decimalSetting(QStringLiteral("lss_supported")) > 0;

    // The count follows od_assign (no entry for an object whose sub-index 0 is virtual); the
    // descriptions are counted over all sub-objects.
    quint16 assigned = 0;
    quint16 subObjects = 0;
    for (quint16 index : objectsOf(l)) {
        if (hasAssignEntry(l, index))
            ++assigned;
        subObjects = quint16(subObjects + dataBase->getSubIndexList(l, index, 0).size());
    }
    s << "    /* initialize object dictionary variables and pointers */\n"
      << "    coOdInitOdPtr(canLine, &od_assign[" << assignmentOffset << "], " << assigned << ", od_description, "
      << subObjects << ", NULL, &od_data_variables);\n"
      << "\n";
    assignmentOffset = quint16(assignmentOffset + assigned);

    // SDO servers and clients
    auto furtherServers = [&]() {
        for (quint16 index : dataBase->getIndexList(l, 0x1201, 0x127F)) {
            s << "    retVal = coSdoServerInit(canLine, " << (index - 0x11FF) << "u);\n";
            writeRetValCheck(s, 0);
        }
    };
    s << "    /* initialize (u)sdo server(s) */\n";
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
        if (quint16(Helper::toUInt64(dataBase->getGeneralSetting(QStringLiteral("usdo_client_cnt")))) != 0) {
            s << "    /* initialize sdo clients(s) */\n"
              << "    if (pModes != NULL) {\n"
              << "        if (pModes[canLine] == CO_TRUE) {\n"
              << "            " << "    retVal = coUsdoClientInit(canLine);\n";
            writeRetValCheck(s, 8);
            s << "        }\n" << "    }\n";
        }
    } else {
        s << "    retVal = coSdoServerInit(canLine, 1u);\n";
        writeRetValCheck(s, 0);
        furtherServers();
    }
    for (quint16 index : dataBase->getIndexList(l, 0x1280, 0x12FF)) {
        s << "    /* initialize sdo client */\n"
          << "    retVal = coSdoClientInit(canLine, " << (index - 0x127F) << "u);\n";
        writeRetValCheck(s, 0);
    }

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
        if (nmtMaster == 1)
            s << "    /* initialize LSS Master */\n"
              << "#ifdef CO_LSS_MASTER_SUPPORTED\n"
              << "    retVal = coLssMasterInit(canLine);\n"
              << "#endif /* CO_LSS_MASTER_SUPPORTED */\n";
        else if (nmtMaster == 0)
            s << "    /* initialize LSS Slave */\n" << "    retVal =  coLssInit(canLine);\n";
        writeRetValCheck(s, 0);
    }

    const quint8 role = quint8(nmtMaster);
    if (dynamic && role == 2) {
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
    } else if (role == 1) {
        s << "    /* initialize NMT master */ \n" << "    retVal = coNmtInit(canLine, 1u);\n";
        writeRetValCheck(s, 0);
    } else {
        s << "    /* initialize NMT slave */ \n" << "    retVal = coNmtInit(canLine, 0u);\n";
        writeRetValCheck(s, 0);
    }
}

bool ObjDictGenerator::writeStackInitMultiLine()
{
    QTextStream &s = out();
    const bool newInit = Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("new_init_structure"))) == 1;
    const bool uds = udsIncluded();
    const bool dynamic = dataBase->getGeneralSetting(QStringLiteral("nmtmaster")).contains(QLatin1Char('2'));
    // Every line that the top function or the dispatcher calls gets its function.
    const QList<quint8> functionLines = initFunctionLines();
    CommonGeneratorHelper helper(dataBase);

    s << "\n";
    if (uds)
        s << helper.getUdsInitVars() << "\n";
    s << "\n";

    // top function
    if (dynamic)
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
        if (dynamic)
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

    // common function
    s << "RET_T coCanOpenStackInit_common(\n" << "         CO_EVENT_STORE_T pLoadFunction\n";
    if (canFdSupported)
        s << "         , BOOL_T *pModes\n";
    s << "    )\n" << "{\n";
    if (canFdSupported)
        s << "    CO_LINE_TYPE    CO_LINE;\n";
    s << "    RET_T retVal = RET_OK;\n";
    if (newInit)
        s << helper.getCommonInitVars();
    writeServiceInitValues(s, true, QStringLiteral("       { CO_NODE_ID_FUNCTIONS } \n"));
    s << "\n";
    if (canFdSupported) {
        // The CAN FD modes live in whichever structure carries the flag list.
        const char *modes = newInit ? "commonInitVars" : "serviceInitVars";
        s << "    for (CO_LINE = 0; CO_LINE < CO_MULTI_LINE_CNT; CO_LINE ++)\n"
          << "    {\n"
          << "        " << modes << ".fdMode[CO_LINE] = CO_TRUE;\n"
          << "        if (pModes != NULL) {\n"
          << "            " << modes << ".fdMode[CO_LINE] = pModes[CO_LINE];\n"
          << "        }\n"
          << "    }\n";
    }
    if (newInit)
        s << "    /* common initialization */\n"
          << "    retVal = commonStackInit(&commonInitVars);\n"
          << "    if (retVal != RET_OK) {\n"
          << "        return (retVal);\n"
          << "    }\n"
          << "\n";
    if (uds)
        s << helper.getUdsCommonInit() << "\n";
    s << "    /* multi-line initialization */\n"
      << "    retVal = coCanOpenStackVarInit(&serviceInitVars);\n"
      << "    if (retVal != RET_OK) {\n"
      << "        return(retVal);\n"
      << "    }\n";
    writeLoadFunctionBlock(s);
    s << "\n" << "    return(retVal);\n" << "}\n";

    // dispatcher
    s << "\n"
      << "RET_T coCanOpenStackInit_line(\n"
      << "                  UNSIGNED8 canLine,\n"
      << "                  CO_INIT_OPTION_T *pCoOptions\n";
    if (canFdSupported)
        s << "         , BOOL_T *pModes\n";
    s << "       )\n" << "{\n" << "    RET_T retVal;\n" << "    switch(canLine) {\n";
    for (quint8 n : functionLines) {
        s << "   \tcase " << n << ":\n"
          << "   \t\tretVal = coCanOpenStackInit_line" << n
          << (canFdSupported ? "(canLine, pCoOptions, pModes);\n" : "(canLine, pCoOptions);\n")
          << "   \t\tbreak;\n";
    }
    s << "   \tdefault:\n"
      << "   \t\tretVal = RET_INVALID_PARAMETER;\n"
      << "   \tbreak;\n"
      << "    }\n"
      << "    return(retVal);\n"
      << "}\n";

    // one function per line
    for (quint8 n : functionLines) {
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
            dynamic && quint8(Helper::toDecimal(dataBase->getGeneralSettingForLine(QStringLiteral("nmtmaster"), n))) == 2;
        if (!usesOptions)
            s << "    (void) pCoOptions; /* currently unused */\n\n";
        if (decimalSetting(QStringLiteral("udsserver_supported")) == 1)
            s << helper.getUdsLineInit(n, true) << "\n";
        quint16 assignmentOffset = assignOffset(n);
        writeLineInit(s, n, assignmentOffset, dynamic);
        s << "    return(RET_OK);\n" << "}\n";
    }

    // PDO routing between lines
    int routes = 0;
    int mappings = 0;
    int dynamicMappings = 0;
    for (quint8 l : functionLines) {
        routes += int(dataBase->getSubIndexList(l, 0x1F2C, 1).size());
        for (quint16 index : dataBase->getIndexList(l, 0x1600, 0x17FF)) {
            ++mappings;
            ObjectDataBase::SUBINDEX_DATA_T sub0;
            if (dataBase->getSubIndex(l, index, 0, sub0) && sub0.accesstype == QLatin1String("rw"))
                ++dynamicMappings;
        }
    }
    s << "\n" << "RET_T coCanOpenStackInit_finish(void)\n" << "{\n";
    if (routes > 0 && mappings > 0 && dynamicMappings > 0) {
        s << "    RET_T retVal;\n" << "    /* initialize PDO routing */ \n" << "    retVal = coPdoNetworkRouting();\n";
        writeRetValCheck(s, 0);
    } else {
        s << "    /*\n"
          << "     * Currently this function is only required to initialize PDO Routing.\n"
          << "     * Without it the function is empty, but may be used later for additional\n"
          << "     * purposes.\n"
          << "     */\n";
    }
    s << "    return(RET_OK);\n" << "}\n";
    return true;
}
