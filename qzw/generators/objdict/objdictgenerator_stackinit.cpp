/*
 * Generates the classic stack's start code: one coCanOpenStackInit function for a single line, or
 * an entry function, a common function, a line dispatcher, one function per line and a finish
 * function for a multi-line device. writeServiceInitValues emits the CO_SERVICE_INIT_VAL_T
 * initializer used by both forms, and the caller supplies its closing member. Each piece is
 * written straight into out() in the order it must appear in the C file. Settings such as
 * new_init_structure, UDS and the NMT role decide which blocks appear.
 */
#include "objdictgenerator.h"

#include "generators/define/commongeneratorhelper.h"

#include "database/valueranges.h"
#include "helper.h"

#include <QTextStream>

// ---- pieces of the single-line and the common function -------------------------------------

void ObjDictGenerator::writeServiceInitValues(QTextStream &stream, bool multi, const QString &lastMember)
{
    stream << "    CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n";
    // With new_init_structure the protocol version opens the initializer; the single-line form
    // appends the u suffix and the multi-line form does not.
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("new_init_structure"))) {
        const quint8 version = CommonGeneratorHelper(dataBase).getProtocolVersion(2);
        stream << "       " << version << (multi ? ",\n" : "u,\n");
    }
    // SRDO and routing counts sit behind preprocessor guards so the same text compiles with or
    // without those services; lastMember comes next and must end the list, because only the
    // closing brace follows it.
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

// ---- single-line device ---------------------------------------------------------------------

bool ObjDictGenerator::writeStackInitSingleLine()
{
    QTextStream &s = out();
    const quint8 l = line;
    // A value of 2 selects the function head with run-time options and, later, both NMT role
    // branches.
    const int nmtMaster = decimalSetting(QStringLiteral("nmtmaster"));
    const bool newInit = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("new_init_structure"));
    const bool uds = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported"))
                     || ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"));
    const bool lss = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("lss_supported"));
    const QString fdModes = fdModesStructure(newInit);

    s << "\n";
    writeSingleLineFunctionHead(s, nmtMaster == 2);
    if (newInit)
        s << CommonGeneratorHelper(dataBase).getCommonInitVars();

    s << "\n";
    // Only CAN FD with the old structure gets the extra { CO_TRUE } member after the node-ID
    // functions.
    if (canFdSupported && !newInit)
        writeServiceInitValues(s, false, QStringLiteral("       { CO_NODE_ID_FUNCTIONS }, \n       { CO_TRUE }\n"));
    else
        writeServiceInitValues(s, false, QStringLiteral("       { CO_NODE_ID_FUNCTIONS } \n"));

    if (uds)
        s << CommonGeneratorHelper(dataBase).getUdsInitVars() << "\n";
    s << "\n";

    // The UDS common init text is passed only when a UDS server or client is switched on;
    // otherwise an empty string is passed.
    writeSingleLineVariableInit(s, newInit, uds ? CommonGeneratorHelper(dataBase).getUdsCommonInit() + QLatin1Char('\n')
                                                : QString());
    s << "\n"
      << "    /* initialize object dictionary variables and pointers */\n"
      << "    coOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], CO_OBJ_DESC_CNT, NULL, "
         "&od_data_variables);\n"
      << "\n";
    if (uds)
        s << CommonGeneratorHelper(dataBase).getUdsLineInit(0, false) << "\n";

    writeServiceBlock(s, l, ServiceBlock::Led, false);
    // The classic stack starts USDO clients by the general count.
    const bool usdoClients = quint16(Helper::toUInt64(dataBase->getGeneralSetting(QStringLiteral("usdo_client_cnt")))) != 0;
    writeSingleLineServices(s, l, fdModes, usdoClients, nmtMaster, lss);
    // Returns true unconditionally; the generated function returns RET_OK only after every emitted
    // call has passed its retVal check.
    s << "    return(RET_OK);\n" << "}\n";
    return true;
}

// ---- multi-line device ----------------------------------------------------------------------

void ObjDictGenerator::writeLineUsdoClientInit(QTextStream &stream, quint8)
{
    // The classic stack starts the USDO clients of a CAN FD line from the general count.
    if (!canFdSupported || quint16(Helper::toUInt64(dataBase->getGeneralSetting(QStringLiteral("usdo_client_cnt")))) == 0)
        return;
    // The generated code tests pModes for NULL before indexing it by canLine, and starts the
    // clients only on lines whose mode entry is CO_TRUE.
    stream << "    /* initialize sdo clients(s) */\n"
           << "    if (pModes != NULL) {\n"
           << "        if (pModes[canLine] == CO_TRUE) {\n"
           << "            " << "    retVal = coUsdoClientInit(canLine);\n";
    // Indent 8 places the check inside the two nested ifs.
    writeRetValCheck(stream, 8);
    stream << "        }\n" << "    }\n";
}

bool ObjDictGenerator::writeStackInitMultiLine()
{
    QTextStream &s = out();
    const bool newInit = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("new_init_structure"));
    const bool uds = udsIncluded();
    // Any '2' anywhere in the nmtmaster setting text makes the roles dynamic for the entry
    // function and every line function.
    const bool dynamic = dataBase->getGeneralSetting(QStringLiteral("nmtmaster")).contains(QLatin1Char('2'));
    // Every line that the top function or the dispatcher calls gets its function.
    const QList<quint8> functionLines = initFunctionLines();
    CommonGeneratorHelper helper(dataBase);

    s << "\n";
    if (uds)
        s << helper.getUdsInitVars() << "\n";
    s << "\n";

    writeMultiLineEntryFunction(s, dynamic);

    // The classic common function holds the initialisation values itself.
    QString locals;
    // The common function's locals are built in a separate string; flush moves the buffered stream
    // text into locals before it is passed on.
    QTextStream localStream(&locals);
    if (newInit)
        localStream << helper.getCommonInitVars();
    // The multi-line initializer always ends with the node-ID functions, without the CAN FD member
    // of the single-line form.
    writeServiceInitValues(localStream, true, QStringLiteral("       { CO_NODE_ID_FUNCTIONS } \n"));
    localStream << "\n";
    localStream.flush();
    writeMultiLineCommonFunction(s, newInit, locals, uds ? helper.getUdsCommonInit() + QLatin1Char('\n') : QString());

    writeLineDispatcher(s, functionLines);
    // For each line, the UDS line init is written only when the UDS server is on, followed by the
    // line init with that line's offset into od_assign and its own nmtmaster value.
    writeLineFunctions(s, functionLines, dynamic, [&](quint8 n) {
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported")))
            s << helper.getUdsLineInit(n, true) << "\n";
        quint16 assignmentOffset = assignOffset(n);
        const int nmtMaster = int(Helper::toDecimal(dataBase->getGeneralSettingForLine(QStringLiteral("nmtmaster"), n)));
        writeLineInit(s, n, assignmentOffset, nmtMaster, dynamic);
    });
    // The finish function gets the same line list as the dispatcher and the line functions, so all
    // three agree on which lines exist.
    writeFinishFunction(s, functionLines);
    return true;
}
