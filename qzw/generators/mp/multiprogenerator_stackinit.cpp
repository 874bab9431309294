// The start functions of gen_mp.c and gen_rawcan.c for the classic stack.

#include "multiprogenerator.h"
#include "multiprotocolsections.h"

#include "generators/define/commongeneratorhelper.h"

#include "database/valueranges.h"
#include "helper.h"

#include <QTextStream>

namespace {

// The text with indent more blanks in front of every line but empty and preprocessor lines.
QString indented(const QString &text, int indent)
{
    // The blanks are built once and prepended to every line that qualifies; an indent of 0 leaves
    // the text unchanged.
    const QString blanks(indent, QLatin1Char(' '));
    // Splitting on '\n' keeps a trailing empty element when the text ends in a newline, so the
    // join below restores that final newline and the empty piece gets no blanks.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // Lines that begin with '#' stay at column 0. With indent 4, "    retVal = x;" becomes
        // eight blanks followed by the statement, while "# else" is left as it is.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            line.prepend(blanks);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Composes the CANopen start statements of line lineNumber in a local buffer and then writes them
// to stream. Single is the body inside the entry function, Line is the body of an mpStackInit_line
// function, and Mixed is the branch under the CANopen protocol-type test of a mixed line.
// assignmentOffset is read only in the two multi forms, as the first od_assign element of the
// line.
void MultiProGenerator::writeCanOpenStatements(QTextStream &stream, quint8 lineNumber, CanOpenForm form,
                                               quint16 assignmentOffset)
{
    const quint8 l = lineNumber;
    // Both Line and Mixed pass canLine as the first argument of every stack call.
    const bool multi = form != CanOpenForm::Single;
    const bool fd = canFdSupported;
    // A value of 1 picks the LSS master, 0 the LSS slave and 2 the per-line choice from co_ml_ms.
    // With any other value the LSS block writes no call, only the return check.
    const int globalRole = decimalSetting(QStringLiteral("nmtmaster"));
    // One element per line: the line's own, or the last for a line beyond the list.
    const PerLineList masterSlave = dataBase->getGeneralSettingList(QStringLiteral("co_ml_ms"));

    // The statements are composed in the line function's form (four blanks, check(0)); the
    // other two forms stand four blanks further in, which turns check(0) into check(4).
    QString text;
    QTextStream s(&text);
    // For example, call("coSdoServerInit", "1u") gives "    retVal = coSdoServerInit(1u);" in
    // Single and "    retVal = coSdoServerInit(canLine, 1u);" in the multi forms. Empty arguments
    // give only canLine or an empty list.
    auto call = [&](const QString &function, const QString &arguments) {
        QString args = arguments;
        if (multi)
            args = arguments.isEmpty() ? QStringLiteral("canLine") : QStringLiteral("canLine, ") + arguments;
        return QStringLiteral("    retVal = %1(%2);\n").arg(function, args);
    };

    if (form == CanOpenForm::Single)
        s << "    /* variable initialization */\n" << "    coCanOpenStackVarInit(&serviceInitVars);\n";

    quint16 objects = 0;
    quint16 subObjects = 0;
    // lineTableCounts fills the object and sub-object counts of this line, which become the two
    // counts passed to coOdInitOdPtr.
    lineTableCounts(l, objects, subObjects);
    // Without od_assign entries the file holds no dictionary tables to hand over.
    if (assignEntries > 0) {
        s << "    /* initialize object dictionary variables and pointers */\n";
        // The multi forms point into od_assign at the line's own offset, while the single form
        // always starts at element 0.
        if (multi)
            s << "    coOdInitOdPtr(canLine, &od_assign[" << assignmentOffset << "], ";
        else
            s << "    coOdInitOdPtr(&od_assign[0], ";
        s << objects << ", od_description, " << subObjects << ", NULL, &od_data_variables);\n" << "\n";
    }

    // first SDO server
    QString server;
    QTextStream ss(&server);
    // Without FD, only SDO server 1 is started. With FD, Single takes the text of fdSdoServerInit
    // on commonInitVars. Line and Mixed pick the USDO or SDO server at run time from fdMode, and
    // Line writes its return check inline instead of through writeRetValCheck.
    if (!fd) {
        ss << "    /* initialize sdo server(s) */\n" << call(QStringLiteral("coSdoServerInit"), QStringLiteral("1u"));
        writeRetValCheck(ss, 0);
    } else if (form == CanOpenForm::Single) {
        ss << fdSdoServerInit(QStringLiteral("commonInitVars"));
        writeRetValCheck(ss, 0);
    } else if (form == CanOpenForm::Line) {
        ss << "    /* initialize usdo server(s) */\n"
           << "    if (fdMode == CO_TRUE) {\n"
           << "         retVal = coUsdoServerInit(canLine);\n"
           << "     } else {\n"
           << "         retVal = coSdoServerInit(canLine, 1);\n"
           << "    }\n"
           << "    if (retVal != RET_OK) {\n"
           << "       return(retVal);\n"
           << "    }\n";
    } else {
        ss << "    /* initialize (u)sdo server(s) */\n"
           << "    if (fdMode == CO_TRUE) {\n"
           << "        retVal = coUsdoServerInit(canLine);\n"
           << "    } else {\n"
           << "        retVal = coSdoServerInit(canLine, 1);\n"
           << "    }\n";
        writeRetValCheck(ss, 0);
    }
    // QTextStream buffers its writes; without this flush, server could still miss its last
    // statements when it is appended to s.
    ss.flush();
    s << server;

    // Each further SDO server index is numbered from the server number: 0x1201 gives
    // coSdoServerInit(2u) and 0x127F gives 128u, following server 1 above.
    for (quint16 index : dataBase->getIndexList(l, 0x1201, 0x127F)) {
        s << call(QStringLiteral("coSdoServerInit"), QStringLiteral("%1u").arg(index - 0x11FF));
        writeRetValCheck(s, 0);
    }
    // The client heading is written only when 0x1280 exists. The loop below still starts any other
    // client index in the range.
    if (dataBase->hasIndex(l, 0x1280))
        s << "    /* initialize sdo clients(s) */\n";
    for (quint16 index : dataBase->getIndexList(l, 0x1280, 0x12FF)) {
        // Clients are numbered from 0x127F, so 0x1280 gives 1u and 0x1281 gives 2u.
        s << call(QStringLiteral("coSdoClientInit"), QStringLiteral("%1u").arg(index - 0x127F));
        writeRetValCheck(s, 0);
    }
    // The service blocks are written in this fixed order, each as decided by writeServiceBlock for
    // this line and form.
    for (ServiceBlock block :
         {ServiceBlock::ErrorControl, ServiceBlock::EmergencyProducer, ServiceBlock::Sync,
          ServiceBlock::EmergencyConsumer, ServiceBlock::Time, ServiceBlock::Tpdos, ServiceBlock::Rpdos,
          ServiceBlock::Srd, ServiceBlock::Gfc, ServiceBlock::Srdos, ServiceBlock::Led}) {
        writeServiceBlock(s, l, block, multi);
    }

    // LSS by the global NMT role; a role chosen per line takes the line's co_ml_ms element.
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("lss_supported"))) {
        s << "\n";
        if (globalRole == 1) {
            s << "    /* initialize LSS Master */\n" << call(QStringLiteral("coLssMasterInit"), QString());
        } else if (globalRole == 0) {
            // The slave line alone gets a second blank after the "=", giving "retVal =
            // coLssInit(...)".
            s << "    /* initialize LSS Slave */\n" << QString(call(QStringLiteral("coLssInit"), QString())).replace(
                                                            QStringLiteral("= "), QStringLiteral("=  "));
        } else if (globalRole == 2) {
            // The line's co_ml_ms element read as a decimal picks the LSS master only when it
            // equals 1; any other value starts the LSS slave.
            const bool master = quint8(Helper::toDecimal(masterSlave.storedElement(l))) == 1;
            s << call(master ? QStringLiteral("coLssMasterInit") : QStringLiteral("coLssInit"), QString());
        }
        writeRetValCheck(s, 0);
    }
    writeServiceBlock(s, l, ServiceBlock::IsoTp, multi);
    // ISO-TP is written for every form, but ID negotiation is left out of the Mixed branch.
    if (form != CanOpenForm::Mixed)
        writeServiceBlock(s, l, ServiceBlock::IdNegotiation, multi);

    if (form == CanOpenForm::Single) {
        // The "# if" lines begin with '#', so indented() keeps them at column 0 while the
        // statements between them move four blanks in.
        s << "\n    /* initialize load parameter function */\n"
          << "# if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n"
          << "    retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
          << "    if (retVal != RET_OK) {\n"
          << "        return (retVal);\n"
          << "    }\n"
          << "# else\n";
        // With no fct_store setting and neither store event compiled, a non-NULL pLoadFunction is
        // rejected with RET_INVALID_PARAMETER.
        if (dataBase->getGeneralSetting(QStringLiteral("fct_store")).trimmed().isEmpty())
            s << "    if (pLoadFunction != NULL) {\n" << "        return RET_INVALID_PARAMETER;\n" << "    }\n";
        s << "# endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n" << "\n";
    }

    bool master = false;
    // For NMT, any nonzero co_ml_ms element counts as master, while the LSS choice above needs
    // exactly 1. The multi forms instead read the line's own nmtmaster setting.
    if (form == CanOpenForm::Single)
        master = globalRole == 1
                 || (globalRole == 2 && quint8(Helper::toDecimal(masterSlave.storedElement(l))) != 0);
    else
        master = quint8(Helper::toDecimal(dataBase->getGeneralSettingForLine(QStringLiteral("nmtmaster"), l))) != 0;
    if (master)
        s << "    /* initialize NMT master */ \n" << call(QStringLiteral("coNmtInit"), QStringLiteral("1u"));
    else
        s << "    /* initialize NMT slave */ \n" << call(QStringLiteral("coNmtInit"), QStringLiteral("0u"));
    // In the other forms, coNmtInit is the last statement and the line function's closing
    // return(retVal) hands its result back.
    if (form == CanOpenForm::Single)
        writeRetValCheck(s, 0);
    s.flush();

    // Only Line text is written as composed; Single and Mixed are shifted four blanks, so check(0)
    // comes out as check(4).
    stream << (form == CanOpenForm::Line ? text : indented(text, 4));
    // This follows the CANopen statements before the caller closes the protocol-type block, so on
    // a mixed line the UDS line start runs only when CANopen is selected.
    if (form == CanOpenForm::Mixed && udsIncluded())
        stream << CommonGeneratorHelper(dataBase).getUdsLineInit(l, true) << "\n";
}

void MultiProGenerator::writeJ1939ProtocolInit(QTextStream &s)
{
    quint16 objects = 0;
    quint16 subObjects = 0;
    lineTableCounts(0, objects, subObjects);
    MultiProtocolSections::writeJ1939ProtocolInit(s, dataBase, MultiProtocolSections::classicNames, QString(),
                                                  assignEntries > 0, objects, subObjects);
}

void MultiProGenerator::writeProtocolLineInit(QTextStream &s)
{
    MultiProtocolSections::writeProtocolLineInit(
        s, MultiProtocolSections::classicNames, [&] { writeCanOpenStatements(s, 0, CanOpenForm::Single, 0); },
        [&] { writeJ1939ProtocolInit(s); });
}

void MultiProGenerator::writeRawCanProtocolInit(QTextStream &s)
{
    s << "\n";
    // A raw CAN line without IDs gets only the blank line and no raw CAN start call.
    if (rawCanWithoutIds)
        return;
    // The common raw CAN start precedes the line start; a failure of either returns its result at
    // once.
    s << "    retVal = rawcanStackInit_common(&rawcanInitVars);\n"
      << "    if (retVal != RET_OK) {\n" << "        return(retVal);\n" << "    }\n"
      << "    retVal = rawcanStackInit_line(&rawcanConfig);\n"
      << "    if (retVal != RET_OK) {\n" << "        return(retVal);\n" << "    }\n";
}

// Writes the start functions into out(). For several lines, the entry function calls
// mpStackInit_common, then each line function in getLineList order while retVal stays RET_OK, then
// mpStackInit_finish, and those functions follow. A single line is started entirely inside the
// entry function.
void MultiProGenerator::writeStackInit()
{
    QTextStream &s = out();
    const bool uds = udsIncluded();
    const bool fd = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));
    const bool newInit = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("new_init_structure"));
    const QList<quint8> lines = dataBase->getLineList();
    const LineType line0Type = lineType(0);
    CommonGeneratorHelper helper(dataBase);

    // 1-2: preamble and entry function
    if (uds)
        s << helper.getUdsInitVars() << "\n";
    s << "\n/*  stack initialization */" << "\n";
    // The raw-CAN-only entry function takes no parameters; the multi-protocol one takes the load
    // function, the protocol types and, with FD, the modes.
    if (rawCanOnly) {
        s << "RET_T rawcanStackInit(void)\n" << "{\n" << "RET_T retVal;\n";
    } else {
        s << "RET_T mpStackInit(\n"
          << "         CO_EVENT_STORE_T\tpLoadFunction,\n"
          << "         MP_PROTOCOL_TYPE_T\t*pProtType";
        if (fd)
            s << ",\n         BOOL_T *pModes";
        s << "\n    )\n" << "{\n" << "RET_T retVal;\n";
        // A single CANopen-and-J1939 line gets a local protType for the sections that
        // writeProtocolLineInit emits.
        if (!multiLine && line0Type == LineType::CANopenJ1939)
            s << "MP_PROTOCOL_TYPE_T protType;\n";
        // Only the CANopen part of a single line registers the load function.
        if (!multiLine && line0Type != LineType::CANopenJ1939)
            s << "    (void)pLoadFunction;\n";
    }
    s << "\n";

    // 3: entry function of a multi-line device and head of the common function
    if (multiLine) {
        if (!rawCanOnly) {
            MultiProtocolSections::writeProtocolTypeChecks(s, dataBase, lines, MultiProtocolSections::classicNames);
            s << "    retVal = mpStackInit_common(pLoadFunction, pProtType" << (fd ? ", pModes" : "") << ");\n";
            for (quint8 l : lines) {
                s << "    if (retVal == RET_OK) {\n";
                if (fd)
                    s << QStringLiteral("        retVal = mpStackInit_line%1(%1, pProtType[%1], pModes[%1]);\n").arg(l);
                else
                    s << QStringLiteral("        retVal = mpStackInit_line%1(%1, pProtType[%1]);\n").arg(l);
                s << "    }\n";
            }
        } else {
            s << "    retVal = mpStackInit_common();\n";
            for (quint8 l : lines)
                s << "    if (retVal == RET_OK) {\n"
                  << QStringLiteral("        retVal = mpStackInit_line%1(%1);\n").arg(l) << "    }\n";
        }
        s << "    if (retVal == RET_OK) {\n"
          << "        retVal = mpStackInit_finish();\n"
          << "    }\n"
          << "    return(retVal);\n"
          << "}\n"
          << "\n"
          << "RET_T mpStackInit_common(\n";
        if (!rawCanOnly) {
            s << "         CO_EVENT_STORE_T pLoadFunction,\n" << "         MP_PROTOCOL_TYPE_T *pProtType";
            if (fd)
                s << ",\n         BOOL_T *pModes";
        } else {
            s << "         void";
        }
        s << "\n    )\n" << "{\n" << "    RET_T retVal = RET_OK;\n";
    }

    // 4: initialisation records. commonStackInit needs its values with either structure, as
    // in gen_pgn.c; the CANopen values likewise, since coCanOpenStackVarInit takes them.
    s << helper.getCommonInitVars();
    // A record that no call of this function takes is left out.
    const bool singleMixed = !multiLine && line0Type == LineType::CANopenJ1939;
    if (hasCanOpen && (multiLine || singleMixed)) {
        writeServiceInitValues(s, true, QStringLiteral("       { CO_NODE_ID_FUNCTIONS } \n"));
        s << "\n";
    }
    if (hasJ1939 && (multiLine || singleMixed)) {
        s << "const J1939_SERVICE_INIT_VAL_T\tj1939InitVars = {\n";
        // The new structure writes version 5u with J1939 counts, adds the two safety members when
        // safetysupport is on, and adds the destination buffers with FD. The old structure writes
        // version 3u with the CO buffer counts.
        if (newInit) {
            s << "\t5u,\n" << "\t{ J1939_RECEIVE_PGN_COUNTS },\n" << "\t{ J1939_TRANSMIT_PGN_COUNTS },\n"
              << "\t{ J1939_SSDO_COUNTS },\n" << "\t{ J1939_CSDO_COUNTS }";
            if (ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("safetysupport")))
                s << ",\n" << "\t{ J1939_SDG_TRANS_COUNTS },\n" << "\t{ J1939_SDG_REC_COUNTS }";
            if (fd)
                s << ",\n" << "\t{ J1939_DEST_BUFFER_COUNTS }\n";
        } else {
            s << "\t3u,\n" << "\t{ CO_REC_BUFFER_COUNTS },\n" << "\t{ CO_TR_BUFFER_COUNTS },\n"
              << "\t{ CO_COB_COUNTS },\n" << "\t{ J1939_RECEIVE_PGN_COUNTS },\n" << "\t{ J1939_TRANSMIT_PGN_COUNTS }\n";
        }
        s << "};\n" << "\n";
    }
    if (hasRawCan && !rawCanWithoutIds) {
        s << "const RAWCAN_SERVICE_INIT_VAL_T\trawcanInitVars = {\n";
        // The new structure takes its version from getProtocolVersion(1), and the old one writes
        // 3u with the CO buffer counts; both end with the raw CAN receive and transmit counts.
        if (newInit)
            s << "       " << helper.getProtocolVersion(1) << "u,\n";
        else
            s << "\t3u,\n" << "\t{ CO_REC_BUFFER_COUNTS },\n" << "\t{ CO_TR_BUFFER_COUNTS },\n" << "\t{ CO_COB_COUNTS },\n";
        s << "\t{ RAWCAN_RECEIVE_COUNTS },\n" << "\t{ RAWCAN_TRANSMIT_COUNTS }\n" << "};\n" << "\n";
    }

    // commonStackInit must succeed before any protocol module is started; otherwise the generated
    // function returns its result.
    auto commonStackCall = [&]() {
        s << "\n"
          << "    retVal = commonStackInit(&commonInitVars);\n"
          << "    if (retVal != RET_OK) {\n"
          << "        return (retVal);\n"
          << "    }\n"
          << "    CO_HANDLE_WATCHDOG\n";
    };

    // 6: single-line tail
    if (!multiLine) {
        if (!rawCanOnly) {
            // The caller's protocol type and FD mode are copied into element 0 of commonInitVars
            // before commonStackInit reads that record.
            s << "    commonInitVars.protocolType[0] = *pProtType;\n";
            if (fd)
                s << "    commonInitVars.fdMode[0] = *pModes;\n";
        }
        commonStackCall();
        if (uds)
            s << helper.getUdsCommonInit() << "\n" << "    CO_HANDLE_WATCHDOG\n" << helper.getUdsLineInit(0, false)
              << "\n" << "    CO_HANDLE_WATCHDOG\n";
        if (line0Type == LineType::RawCAN) {
            writeRawCanProtocolInit(s);
            s << "    CO_HANDLE_WATCHDOG\n";
        } else if (line0Type == LineType::CANopenJ1939) {
            writeProtocolLineInit(s);
            s << "    CO_HANDLE_WATCHDOG\n";
        }
        s << "    return(RET_OK);\n" << "}\n";
        // The single-line case ends here, so no common, line or finish functions are written.
        return;
    }

    // 5: rest of the common function
    if (!rawCanOnly) {
        s << "CO_LINE_TYPE CO_LINE;\n";
        MultiProtocolSections::writeProtocolTypeCopy(s, fd, MultiProtocolSections::classicNames);
    }
    commonStackCall();
    // The module common starts follow commonStackInit in CANopen, J1939 and raw CAN order, each
    // only when the project has that protocol.
    if (hasCanOpen)
        s << "    coCanOpenStackVarInit(&serviceInitVars);\n" << "    CO_HANDLE_WATCHDOG\n";
    if (hasJ1939)
        s << "    j1939StackInit_common(&j1939InitVars);\n" << "    CO_HANDLE_WATCHDOG\n";
    if (hasRawCan && !rawCanWithoutIds)
        s << "   rawcanStackInit_common(&rawcanInitVars);\n" << "    CO_HANDLE_WATCHDOG\n";
    s << "\n";
    if (uds)
        s << helper.getUdsCommonInit() << "\n";
    s << "\n";
    // Only the multi-protocol common function has a pLoadFunction parameter, so the registration
    // is skipped for raw CAN only.
    if (!rawCanOnly) {
        s << "\n    /* initialize load parameter function */\n"
          << "#if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n"
          << "    retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
          << "    if (retVal != RET_OK) {\n"
          << "        return (retVal);\n"
          << "    }\n"
          << "#else\n";
        if (dataBase->getGeneralSetting(QStringLiteral("fct_store")).trimmed().isEmpty())
            s << "    if (pLoadFunction != NULL) {\n" << "        return RET_INVALID_PARAMETER;\n" << "    }\n";
        s << "#endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n" << "\n";
    }
    s << "    return(retVal);\n" << "}\n" << "\n" << "\n";

    // line functions; od_assign holds the objects of every line with objects, in line order
    const bool isoTp = MultiProtocolSections::isoTpConfigured(dataBase);
    // Each signature matches the call written in the entry function: canLine alone for raw CAN
    // only, otherwise canLine and protType, plus fdMode with FD.
    for (quint8 l : lines) {
        const LineType type = lineType(l);
        s << "\n" << "/* init line " << l << " */\n";
        s << "RET_T mpStackInit_line" << l << "(\n";
        if (rawCanOnly)
            s << "\tUNSIGNED8 canLine\n";
        else if (fd)
            s << "\tUNSIGNED8 canLine,\n" << "\tMP_PROTOCOL_TYPE_T protType,\n" << "\tBOOL_T fdMode\n";
        else
            s << "\tUNSIGNED8 canLine,\n" << "\tMP_PROTOCOL_TYPE_T protType\n";
        s << "    )\n" << "{\n";
        // Parameters a line of this type does not read.
        auto unused = [&](bool canLine, bool protType, bool fdMode) {
            if (canLine)
                s << "    (void)canLine;\n";
            if (protType && !rawCanOnly)
                s << "    (void)protType;\n";
            if (fdMode && fd && !rawCanOnly)
                s << "    (void)fdMode;\n";
        };
        // This is where the line's entries start in od_assign, passed to both CANopen forms and
        // the CiA 510 tables.
        const quint16 offset = assignOffset(l);
        auto isoTpAndUds = [&]() {
            MultiProtocolSections::writeIsoTpAndUds(s, isoTp, uds ? helper.getUdsLineInit(l, true) : QString(),
                                                    &writeRetValCheck);
        };
        switch (type) {
        case LineType::CANopen:
            s << "RET_T retVal = RET_OK;\n";
            unused(false, true, false);
            writeCanOpenStatements(s, l, CanOpenForm::Line, offset);
            break;
        case LineType::CANopenJ1939:
            s << "RET_T retVal = RET_OK;\n";
            // On a mixed line J1939 starts first, and its failure returns before the CANopen
            // branch, which uses the Mixed form shifted four blanks.
            s << "    if ((protType & MP_PROT_TYPE_J1939) == MP_PROT_TYPE_J1939)  {\n"
              << "        retVal = j1939StackInit_line(canLine, &j1939Config_l" << l << ");\n"
              << "    }\n";
            writeRetValCheck(s, 0);
            s << "\n" << "    if ((protType & MP_PROT_TYPE_CANOPEN) == MP_PROT_TYPE_CANOPEN)  {\n";
            writeCanOpenStatements(s, l, CanOpenForm::Mixed, offset);
            s << "    }\n";
            break;
        case LineType::J1939: {
            // retVal is left uninitialised because the j1939StackInit_line call below always
            // assigns it.
            s << "RET_T retVal;\n" << "    (void)protType;\n";
            if (fd)
                s << "    (void)fdMode;\n";
            s << "    retVal = j1939StackInit_line(canLine, &j1939Config_l" << l << ");\n";
            writeRetValCheck(s, 0);
            quint16 objects = 0;
            quint16 subObjects = 0;
            lineTableCounts(l, objects, subObjects);
            // The CiA 510 dictionary of the J1939 line uses the same offset and counts as a
            // CANopen line would.
            MultiProtocolSections::writeCia510LineOdInit(s, dataBase, assignEntries > 0, offset, objects, subObjects);
            isoTpAndUds();
            break;
        }
        case LineType::RawCAN: {
            // A line without a call returns RET_OK.
            const bool calls = !rawCanWithoutIds || isoTp || uds;
            s << (calls ? "RET_T retVal;\n" : "RET_T retVal = RET_OK;\n");
            unused(!calls, true, true);
            if (!rawCanWithoutIds) {
                s << "    retVal = rawcanStackInit_line(canLine, &rawcanConfig_l" << l << ");\n";
                writeRetValCheck(s, 0);
            }
            isoTpAndUds();
            break;
        }
        default:
            // A line of no protocol of this file: its function has nothing to start.
            s << "RET_T retVal = RET_OK;\n";
            unused(true, true, true);
            break;
        }
        s << "    return(retVal);\n" << "}\n";
    }
    s << "\n" << "\n";

    // The finish function's body, including the explanatory comment written into it, comes from
    // the sections helper.
    s << "RET_T mpStackInit_finish(void)\n" << "{\n";
    MultiProtocolSections::writeFinishBody(s, dataBase,
                                           "    /*\n"
                                           "     * Currently this function is only required to initialize PDO Routing.\n"
                                           "     * Without it the function is empty, but may be used later for additional\n"
                                           "     * purposes.\n"
                                           "     */\n",
                                           &writeRetValCheck);
}
