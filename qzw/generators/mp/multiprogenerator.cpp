/*
 * Writes the multi-protocol stack source, gen_mp.c, or gen_rawcan.c when only raw CAN applies, in
 * a fixed order. startGeneration resets the per-run flags, decides the line mode and prepares the
 * PGN sections on the calling thread before the worker runs doJob. doJob opens the file and has
 * prepareOutputFile write its head, which also sets the protocol flags that steer every later
 * section. The PGN writers then write to the file's device. The dictionary tables, raw CAN
 * configuration, stack initialisation and user overrides follow, each only while no error is set,
 * and the file is finished last.
 */
#include "multiprogenerator.h"
#include "multiprotocolsections.h"

#include "generators/pgn/pgngenerator.h"

#include "atomicfile.h"
#include "database/valueranges.h"
#include "helper.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <iterator>

namespace {

// Pairs a general setting with the C declaration that receives the setting's value.
struct IndicationRow
{
    const char *item;
    const char *declaration;
};

// The static indication pointers of the multi-protocol source.
const IndicationRow indicationRows[] = {
    {"fct_sdo_server_read", "CO_CONST CO_EVENT_SDO_SERVER_T coEventSdoServerReadInd"},
    {"fct_sdo_server_write", "CO_CONST CO_EVENT_SDO_SERVER_T coEventSdoServerWriteInd"},
    {"fct_sdo_server_check_write", "CO_CONST CO_EVENT_SDO_SERVER_CHECK_WRITE_T coEventSdoServerCheckWriteInd"},
    {"fct_pdo", "CO_CONST CO_EVENT_PDO_T coEventPdoInd"},
    {"fct_pdo_receive", "CO_CONST CO_EVENT_PDO_T coEventPdoRecInd"},
    {"fct_pdo_sync", "CO_CONST CO_EVENT_PDO_T coEventPdoSyncInd"},
    {"fct_nmt", "CO_CONST CO_EVENT_NMT_T coEventNmtInd"},
    {"fct_errctrl", "CO_CONST CO_EVENT_ERRCTRL_T coEventErrCtrlInd"},
    {"fct_sync", "CO_CONST CO_EVENT_SYNC_T coEventSyncInd"},
    {"fct_sync_finished", "CO_CONST CO_EVENT_SYNC_FINISHED_T coEventSyncFinishedInd"},
    {"fct_led_green", "CO_CONST CO_EVENT_LED_T coEventLedGreenInd"},
    {"fct_led_red", "CO_CONST CO_EVENT_LED_T coEventLedRedInd"},
    {"fct_can", "CO_CONST CO_EVENT_CAN_STATE_T coEventCanStateInd"},
    {"fct_cfgman", "CO_CONST CO_EVENT_CFG_MANAGER_T coEventCfgManInd"},
    {"fct_flyma", "CO_CONST CO_EVENT_FLYMA_T coEventFlymaInd"},
    {"fct_sdo_client_read", "CO_CONST CO_EVENT_SDO_CLIENT_READ_T coEventSdoClientReadInd"},
    {"fct_sdo_client_write", "CO_CONST CO_EVENT_SDO_CLIENT_WRITE_T coEventSdoClientWriteInd"},
    {"fct_emcy", "CO_CONST CO_EVENT_EMCY_T coEventEmcyInd"},
    {"fct_emcy_consumer", "CO_CONST CO_EVENT_EMCY_CONS_T coEventEmcyConsumerInd"},
    {"fct_time", "CO_CONST CO_EVENT_TIME_T coEventTimeInd"},
    {"fct_store", "CO_CONST CO_EVENT_STORE_T coEventStoreInd"},
    {"fct_lss", "CO_CONST CO_EVENT_LSS_T coEventLssInd"},
    {"fct_lss_master", "CO_CONST CO_EVENT_LSS_MASTER_T coEventLssMasterInd"},
    {"fct_comm", "CO_CONST CO_EVENT_COMM_T coEventCommInd"},
    {"fct_manager", "CO_CONST CO_EVENT_MANAGER_BOOTUP_T coEventManagerInd"},
    {"fct_mpdo", "CO_CONST CO_EVENT_MPDO_T coEventMPdoInd"},
};

} // namespace

// The PGN generator is created here so that startGeneration can prepare it before any run.
MultiProGenerator::MultiProGenerator()
    : ObjDictGenerator(false), pgnGenerator(std::make_unique<PGNGenerator>())
{
}

MultiProGenerator::~MultiProGenerator() = default;

QString MultiProGenerator::outputFilePath() const
{
    // The choice rests on rawCanOnly, which prepareOutputFile sets before it opens this path.
    return QStringLiteral("%1/%2").arg(outputDir, rawCanOnly ? QStringLiteral("gen_rawcan.c") : QStringLiteral("gen_mp.c"));
}

bool MultiProGenerator::isOutputWritable()
{
    return isFileWritable(QStringLiteral("%1/gen_mp.c").arg(outputDir));
}

LineType MultiProGenerator::lineType(quint8 lineNumber)
{
    return dataBase->getLineType(lineNumber);
}

GeneratorStatus MultiProGenerator::startGeneration()
{
    if (busy)
        return GeneratorBusy;
    // The flags of a former run are cleared before the database check, so a refused start leaves
    // none of them set.
    hasCanOpen = hasJ1939 = hasRawCan = rawCanOnly = rawCanWithoutIds = false;
    multiLine = false;
    if (!dataBase)
        return NoDataBase;
    // More than one configured line makes the run multi-line, whatever the protocols on those
    // lines.
    multiLine = dataBase->getLineList().size() > 1;
    setObjectName(QStringLiteral("gen_mp.c"));
    // This runs before startWorker, so the PGN generator is prepared before doJob runs on the
    // worker.
    MultiProtocolSections::preparePgnSections(*pgnGenerator, dataBase);
    return startWorker();
}

void MultiProGenerator::doJob()
{
    busy = true;
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported")))
        canFdSupported = true;
    if (!prepareOutputFile()) {
        // On failure the file object is released, so nothing of this run stays open.
        outputFile.reset();
        return;
    }

    // The PGN writers write straight to the file: what this generator's stream holds goes
    // first, and each writer flushes before it returns.
    out().flush();
    // hasJ1939 is replaced by what the PGN writers report, overriding the value that scanLines
    // gave in prepareOutputFile.
    hasJ1939 = MultiProtocolSections::writePgnSections(*pgnGenerator, outputFile->device(), multiLine, true);

    // Without a single od_assign entry there is no dictionary to hand to the stack, and its
    // tables would have no entries (and no count macros). A J1939 line's CiA 510 SDO server
    // takes the tables too, with or without a CANopen line beside it.
    if (assignEntries > 0)
        writeDictionaryTables();
    // The raw CAN tables are written only when a raw CAN line was scanned, and each later section
    // is skipped once an earlier one has set error.
    if (hasRawCan && !error)
        writeRawCanConfiguration();
    if (!error)
        writeStackInit();
    if (!error)
        writeUserOverwriteCobIdSettings();
    // finishOutputFile is reached on every path past a successful open, whether or not an error
    // was set.
    finishOutputFile();
}

bool MultiProGenerator::prepareOutputFile()
{
    // The mere presence of no_stdlib_include.txt in the output directory drops the stdlib.h
    // include.
    const bool noStdlib = QFile::exists(QStringLiteral("%1/no_stdlib_include.txt").arg(outputDir));
    const MultiProtocolSections::LineKinds kinds = MultiProtocolSections::scanLines(dataBase);
    hasCanOpen = kinds.canOpen;
    hasRawCan = kinds.rawCan;
    hasJ1939 = kinds.j1939;
    // With several lines, the file is raw CAN only when no CANopen or J1939 line exists; with one
    // line, any raw CAN makes it so. Example: a raw CAN line plus a CANopen line gives false and
    // gen_mp.c, while a single raw CAN line gives true and gen_rawcan.c.
    rawCanOnly = multiLine ? (hasRawCan && !hasCanOpen && !hasJ1939) : hasRawCan;
    // Counted only for a raw-CAN-only file; otherwise rawCanWithoutIds keeps the false set in
    // startGeneration.
    if (rawCanOnly)
        rawCanWithoutIds = MultiProtocolSections::canIdCount(dataBase) == 0;

    // The path depends on rawCanOnly, so the flags above must be settled first.
    outputFile = openOutputFile(outputFilePath());
    if (!outputFile)
        return false;
    QTextStream &s = out();

    writeHeadComment(s, rawCanOnly ? QStringLiteral(" * CAN-ID table + initialization for %1 - generated by %2 %3")
                                         .arg(projectName, QCoreApplication::applicationName(), appVersion)
                                   : QStringLiteral(" * object dictionary + PGN/SPN table + CAN-ID table + "
                                                    "initialization for %1 - generated by %2 %3")
                                         .arg(projectName, QCoreApplication::applicationName(), appVersion));
    if (!noStdlib)
        s << "#include <stdlib.h>\n\n";
    s << "#include <gen_define.h>\n";
    s << (rawCanOnly ? "#include <rawcan_rawcan.h>\n" : "#include <mp_mp.h>\n");
    if (udsIncluded())
        s << "#include <iso_tp.h>\n" << "#include <uds_uds.h>\n";
    if (hasCanOpen)
        s << "#include <gen_indication.h>\n";
    // Only the exact text 1 selects the icore headers; any other value, including 1 with blanks
    // around it, gives the ico headers.
    if (dataBase->getGeneralSetting(QStringLiteral("use_core_headers")) == QLatin1String("1"))
        s << "#include <icore_commtask.h>\n" << "#include <icore_cobhandler.h>\n" << "#include <icore_queue.h>\n";
    else
        s << "#include <ico_commtask.h>\n" << "#include <ico_cobhandler.h>\n" << "#include <ico_queue.h>\n";
    s << "#include <gen_extern_decl.h>\n";
    // A CiA 510 server adds j1939_cam11_cam21.h, and also adds ico_odaccess.h when the file is not
    // raw-CAN-only.
    if (MultiProtocolSections::cia510Server(dataBase)) {
        s << "#include <j1939_cam11_cam21.h>\n";
        if (!rawCanOnly)
            s << "#include <ico_odaccess.h>\n";
    }
    s << "\n";
    writeApplicationHeaders(s, dataBase, true);
    s << "\n"
      << "/* definition of watchdog handle during initialization */\n"
      << "#ifndef CO_HANDLE_WATCHDOG\n"
      << "#define CO_HANDLE_WATCHDOG\n"
      << "#endif /* CO_HANDLE_WATCHDOG */\n\n\n";

    // If the user header include fails, the head stops here; doJob then releases the file.
    if (!includeUserHeader(s))
        return false;

    if (multiLine) {
        s << "/* these functions may be used by the application to initialize only a sub set of all lines.*/\n";
        const bool fd = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));
        if (rawCanOnly)
            s << "RET_T mpStackInit_common(void);\n";
        else if (fd)
            s << "RET_T mpStackInit_common(CO_EVENT_STORE_T pLoadFunction, MP_PROTOCOL_TYPE_T *pProtType, BOOL_T *pModes);\n";
        else
            s << "RET_T mpStackInit_common(CO_EVENT_STORE_T pLoadFunction, MP_PROTOCOL_TYPE_T *pProtType);\n";
        for (quint8 l : dataBase->getLineList()) {
            if (rawCanOnly)
                s << "RET_T mpStackInit_line" << l << "(UNSIGNED8 canLine);\n";
            else if (fd)
                s << "RET_T mpStackInit_line" << l << "(UNSIGNED8 canLine, MP_PROTOCOL_TYPE_T protType, BOOL_T fdMode);\n";
            else
                s << "RET_T mpStackInit_line" << l << "(UNSIGNED8 canLine, MP_PROTOCOL_TYPE_T protType);\n";
        }
        s << "RET_T mpStackInit_finish(void);\n\n";
    }

    s << "/* definition of memory specifier */\n"
      << "#ifndef CO_CONST\n"
      << "#define CO_CONST const\n"
      << "#endif\n\n"
      << "/* definition of compiler-specific storage classes */\n"
      << "#ifndef CO_STORAGE_CLASS\n"
      << "#define CO_STORAGE_CLASS\n"
      << "#endif\n"
      << "#ifndef CO_CONST_STORAGE_CLASS\n"
      << "#define CO_CONST_STORAGE_CLASS\n"
      << "#endif\n\n\n";

    s << "/* definition of static indication function pointers */\n";
    // Only settings with a non-blank trimmed value give a pointer. Example: fct_nmt set to myNmt
    // gives CO_CONST CO_EVENT_NMT_T coEventNmtInd = myNmt;
    for (const IndicationRow &row : indicationRows) {
        const QString value = dataBase->getGeneralSetting(QLatin1String(row.item)).trimmed();
        if (!value.isEmpty())
            s << row.declaration << " = " << value << ";\n";
    }

    // The counts of the tables that the object dictionary writers put into this file.
    quint32 assignCount = 0;
    quint32 descriptionCount = 0;
    // countTableEntries fills both counts. assignEntries keeps the first for doJob, which writes
    // the dictionary tables only when it is nonzero, so the count macros and the tables appear
    // together or not at all.
    countTableEntries(assignCount, descriptionCount);
    s << "\n/* number of objects */\n";
    assignEntries = assignCount;
    if (assignCount != 0)
        s << "#define CO_OD_ASSIGN_CNT " << assignCount << "u\n"
          << "#define CO_OBJ_DESC_CNT " << descriptionCount << "u\n\n\n";
    return true;
}

bool MultiProGenerator::writeRawCanConfiguration()
{
    // The structure kind follows rawCanWithoutIds, and the text 0x%1 is passed along as the format
    // argument; the method always returns true.
    MultiProtocolSections::writeRawCanConfiguration(
        out(), dataBase, multiLine,
        rawCanWithoutIds ? MultiProtocolSections::Structures::ClassicWithoutIds
                         : MultiProtocolSections::Structures::Classic,
        QStringLiteral("0x%1"));
    return true;
}
