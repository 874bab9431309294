// Service initialisation bodies and start functions of the V4 gen_objdict.c.

#include "objdictgeneratorv4.h"

#include "database/valueranges.h"
#include "generators/define/commongeneratorhelperv4.h"

#include "helper.h"

#include <QTextStream>

// Every retVal check in this file goes through here, so the generated checks all take the V4
// flavour; indent is the column of the check in the generated C.
void ObjDictGeneratorV4::writeRetValCheck(QTextStream &stream, quint8 indent)
{
    ObjDictGeneratorBase::writeRetValCheck(stream, indent, v4Flavour);
}

// ---- settings of the bodies ------------------------------------------------------------------

bool ObjDictGeneratorV4::usdoClientsConfigured(quint8 lineNumber)
{
    // A line needs both a nonzero client count and the enable switch on; either alone writes no
    // USDO client initialisation for that line.
    const quint16 count = quint16(Helper::toUInt64(
        dataBase->getGeneralSettingForLine(QStringLiteral("usdo_client_cnt"), lineNumber)));
    const bool enabled = ValueRanges::switchOn(QStringLiteral("GeneralSettings"), QStringLiteral("usdo_client_enabled"),
                                               dataBase->getGeneralSettingForLine(QStringLiteral("usdo_client_enabled"), lineNumber));
    return count != 0 && enabled;
}

// ---- per-line body ---------------------------------------------------------------------------

QString ObjDictGeneratorV4::writeCanOpenLineInit(quint8 lineNumber, quint16 &assignmentOffset,
                                                 quint16 &descriptionCount, bool options)
{
    QString text;
    QTextStream s(&text);
    const int nmtMaster = quint8(Helper::toDecimal(dataBase->getGeneralSettingForLine(QStringLiteral("nmtmaster"), lineNumber)));
    // descriptionCount is a running total across calls: each line adds what writeLineInit reports,
    // and the sum is cut to 16 bits.
    descriptionCount = quint16(descriptionCount + writeLineInit(s, lineNumber, assignmentOffset, nmtMaster, options));
    // The stream buffers, so it must be flushed before text holds everything written.
    s.flush();
    return text;
}

void ObjDictGeneratorV4::writeLineUsdoClientInit(QTextStream &stream, quint8 lineNumber)
{
    // Lines without configured USDO clients get no block at all, not even an empty pModes test.
    if (!usdoClientsConfigured(lineNumber))
        return;
    QTextStream &s = stream;
    // With CAN FD the call sits two blocks deep, so its lines take eight extra spaces.
    const QString extra = canFdSupported ? QStringLiteral("        ") : QString();
    // With CAN FD the generated code calls coUsdoClientInit for a line only when pModes[canLine]
    // is CO_TRUE, and for every line when pModes is NULL; without CAN FD it calls it once,
    // unconditionally.
    if (canFdSupported)
        s << "    if (pModes != NULL) {\n" << "        if (pModes[canLine] == CO_TRUE) {\n";
    s << extra << "    /* initialize usdo clients(s) */\n";
    s << extra << "    retVal = coUsdoClientInit(canLine);\n";
    writeRetValCheck(s, 8);
    if (canFdSupported) {
        // This branch covers pModes == NULL: the call runs with no mode test, and its check is
        // indented four spaces.
        s << "        }\n" << "    } else {\n" << "        retVal = coUsdoClientInit(canLine);\n";
        writeRetValCheck(s, 4);
        s << "    }\n";
    }
}

// ---- single-line body ------------------------------------------------------------------------

QString ObjDictGeneratorV4::writeCanOpenInit()
{
    QString text;
    QTextStream s(&text);
    // The single-line body uses the generator's configured line for every service.
    const quint8 l = line;
    const int nmtMaster = decimalSetting(QStringLiteral("nmtmaster"));
    const bool lss = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("lss_supported"));
    // The FD modes stand in whichever structure this file defines.
    const QString fdModes = fdModesStructure(
        ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("new_init_structure")));

    // The generated code sets up the object dictionary pointers before the LED block and the
    // services.
    s << "    /* initialize object dictionary variables and pointers */\n"
      << "    coOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], CO_OBJ_DESC_CNT, NULL, "
         "&od_data_variables);\n"
      << "\n";
    writeServiceBlock(s, l, ServiceBlock::Led, false);
    writeSingleLineServices(s, l, fdModes, usdoClientsConfigured(l), nmtMaster, lss);
    s.flush();
    return text;
}

// ---- start functions -------------------------------------------------------------------------

QString ObjDictGeneratorV4::serviceCountMembers(const QString &indent)
{
    QString text;
    // The order here is the order of the members of the generated initializer. Entries starting
    // with '#' are preprocessor lines.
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
        // Preprocessor lines stay at column 0; only initializer members get the indent.
        if (member[0] != '#')
            text += indent;
        text += QLatin1String(member) + QLatin1Char('\n');
    }
    // The last member ends with a comma, because writeServiceInitVars appends the node-ID
    // functions behind it.
    return text;
}

QString ObjDictGeneratorV4::writeServiceInitVars()
{
    const bool newInit = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("new_init_structure"));
    QString text = QStringLiteral("/* CANopen service initialization variables */\n"
                                  "CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
    // With the new init structure, the protocol version comes first as an unsigned literal, for
    // example "   2u,".
    if (newInit)
        text += QStringLiteral("   %1u,\n").arg(CommonGeneratorHelperV4(dataBase).getProtocolVersion(2));
    text += serviceCountMembers(QStringLiteral("   "));
    // Only CAN FD with the old structure gets the extra CO_TRUE member; in that case the comma
    // moves to the node-ID functions line.
    if (canFdSupported && !newInit)
        text += QStringLiteral("   { CO_NODE_ID_FUNCTIONS }, \n   { CO_TRUE }\n");
    else
        text += QStringLiteral("   { CO_NODE_ID_FUNCTIONS } \n");
    text += QStringLiteral("};\n");
    return text;
}

// Output order: common init variables (new structure only), service init values, UDS variables,
// then the start function with the variable init, the CANopen body and the line-0 UDS init. It
// always returns true.
bool ObjDictGeneratorV4::writeStackInitSingleLine()
{
    QTextStream &s = out();
    const bool newInit = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("new_init_structure"));
    const bool uds = udsIncluded();
    CommonGeneratorHelperV4 helper(dataBase);

    if (newInit)
        s << helper.getCommonInitVars();
    s << writeServiceInitVars();
    if (uds)
        s << helper.getUdsInitVars() << "\n";
    s << "\n";

    // Here the function head gets the flag when the decimal nmtmaster value is exactly 2.
    writeSingleLineFunctionHead(s, decimalSetting(QStringLiteral("nmtmaster")) == 2);
    s << "\n" << "\n";
    writeSingleLineVariableInit(s, newInit, uds ? helper.getUdsCommonInit() + QLatin1Char('\n') : QString());
    s << writeCanOpenInit() << "\n";
    if (uds)
        s << helper.getUdsLineInit(0, false) << "\n";
    s << "    return(RET_OK);\n" << "}\n";
    return true;
}

bool ObjDictGeneratorV4::writeStackInitMultiLine()
{
    QTextStream &s = out();
    const bool newInit = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("new_init_structure"));
    const bool uds = udsIncluded();
    // The multi-line variant tests the setting's text for a '2' instead of its decimal value.
    const bool options = dataBase->getGeneralSetting(QStringLiteral("nmtmaster")).contains(QLatin1Char('2'));
    // Every line that the top function or the dispatcher calls gets its function.
    const QList<quint8> initLines = initFunctionLines();
    CommonGeneratorHelperV4 helper(dataBase);

    // 1-4: line table and initialisation values
    if (isMultiLineOutput()) {
        QStringList numbers;
        for (quint8 l : initLines)
            numbers << QString::number(l);
        // The line table lists every line that gets an init function, for example "{0, 1, 3 }".
        s << "\nUNSIGNED8 canLineTable[CAN_LINE_ARRAY_DECL] = {" << numbers.join(QStringLiteral(", ")) << " };";
    }
    s << "\n";
    // Unlike the single-line variant, the UDS variables come before the common init variables
    // here.
    if (uds)
        s << helper.getUdsInitVars() << "\n";
    if (newInit)
        s << helper.getCommonInitVars();
    s << writeServiceInitVars() << "\n";

    // 5-7: main start function, common function (the initialisation values are the file's),
    // dispatcher
    writeMultiLineEntryFunction(s, options);
    // The common function takes an empty string for the init values, because the file defines them
    // above.
    writeMultiLineCommonFunction(s, newInit, QString(), uds ? helper.getUdsCommonInit() + QLatin1Char('\n') : QString());
    writeLineDispatcher(s, initLines);

    // 8: per-line functions; each line's od_assign part starts where od_assign has it, also
    // behind lines with a single object, which get no function of their own.
    quint16 assignmentOffset = 0;
    quint16 descriptionCount = 0;
    writeLineFunctions(s, initLines, options, [&](quint8 n) {
        // Each per-line UDS init depends on udsserver_supported, not on udsIncluded().
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported")))
            s << helper.getUdsLineInit(n, true) << "\n";
        // The offset is reset from assignOffset(n) for every line, so no line depends on the
        // previous one. descriptionCount is not reset and keeps adding up across all lines.
        assignmentOffset = assignOffset(n);
        s << writeCanOpenLineInit(n, assignmentOffset, descriptionCount, options);
    });

    // 9: finishing function
    writeFinishFunction(s, initLines);
    return true;
}
