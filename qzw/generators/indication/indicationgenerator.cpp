/*
 * Writes gen_indication.h, a guarded header with one C prototype for each indication function that
 * the project names in its general settings. startGeneration names the job and hands it to the
 * worker. The worker's doJob reads the multi-line setting, opens the file and writes the head. It
 * then appends the body from prototypes() and closes the guard. The two subclasses feed this
 * shared code through virtual hooks: a static row table, the head line, the line parameter added
 * in multi-line runs, and the rules for multi-line mode and for whether the USDO server and client
 * rows take part. Rows whose setting is blank are dropped.
 */
#include "indicationgenerator.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"
#include "generators/objdict/objdictgeneratorbase.h"

#include "atomicfile.h"
#include "helper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <iterator>

namespace {

using Row = IndicationGeneratorBase::PrototypeRow;

// Classic stack: 28 general rows, then 6 USDO server and 4 USDO client rows.
const Row classicRows[] = {
    {"fct_sdo_server_read", "RET_T ", "BOOL_T execute, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex);\n"},
    {"fct_sdo_server_write", "RET_T ", "BOOL_T execute, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex);\n"},
    {"fct_sdo_server_check_write", "RET_T ",
     "BOOL_T execute, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex, const UNSIGNED8 *pData);\n"},
    {"fct_pdo", "void ", "UNSIGNED16 pdoNr);\n"},
    {"fct_pdo_receive", "void ", "UNSIGNED16 pdoNr);\n"},
    {"fct_pdo_sync", "void ", "UNSIGNED16 pdoNr);\n"},
    {"fct_nmt", "RET_T ", "BOOL_T execute, CO_NMT_STATE_T nmtState);\n"},
    {"fct_errctrl", "void ", "UNSIGNED8 nodeId, CO_ERRCTRL_T errCtrlState, CO_NMT_STATE_T nmtState);\n"},
    {"fct_sync", "void ", "UNSIGNED8 syncCounter);\n"},
    {"fct_sync_finished", "void ", "UNSIGNED8 syncCounter);\n"},
    {"fct_led_green", "void ", "BOOL_T ledState);\n"},
    {"fct_led_red", "void ", "BOOL_T ledState);\n"},
    {"fct_can", "void ", "CO_CAN_STATE_T canState);\n"},
    {"fct_cfgman", "void ", "CO_CFG_TRANSFER_T type, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 sub, UNSIGNED32 reason);\n"},
    {"fct_flyma", "RET_T ", "CO_FLYMA_STATE_T state, UNSIGNED8 node, UNSIGNED8 priority);\n"},
    {"fct_sdo_client_read", "void ",
     "UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 size, UNSIGNED32 result);\n"},
    {"fct_sdo_client_write", "void ", "UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 result);\n"},
    {"fct_emcy", "RET_T ", "UNSIGNED16 errCode, UNSIGNED8 *addErrorCode);\n"},
    {"fct_emcy_consumer", "void ",
     "UNSIGNED8 node, UNSIGNED16 errCode, UNSIGNED8 errorRegister, UNSIGNED8 const *addErrorCode);\n"},
    {"fct_time", "void ", "CO_TIME_T *pTime);\n"},
    {"fct_store", "RET_T ", "UNSIGNED8 subIndex);\n"},
    {"fct_store_clear", "RET_T ", "UNSIGNED8 subIndex);\n"},
    {"fct_store_save", "RET_T ", "UNSIGNED8 subIndex);\n"},
    {"fct_lss", "void ", "CO_LSS_SERVICE_T service, UNSIGNED16 bitrate, UNSIGNED8 *pErrCode, UNSIGNED8 *pErrSpec);\n"},
    {"fct_lss_master", "void ",
     "CO_LSS_MASTER_SERVICE_T, UNSIGNED16 errorCode, UNSIGNED8 errorSpec, UNSIGNED32 *pIdentity);\n"},
    {"fct_comm", "void ", "CO_COMM_STATE_EVENT_T commEvent);\n"},
    {"fct_manager", "void ", "UNSIGNED8 node, CO_MANAGER_EVENT_T event);\n"},
    {"fct_mpdo", "void ", "UNSIGNED16 pdoNr, UNSIGNED16 index, UNSIGNED8 subIndex);\n"},
    // USDO server
    {"usdo_server_read_ind_function", "RET_T ", "BOOL_T execute, UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex);\n"},
    {"usdo_server_read_finished_ind_function", "void ", "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex);\n"},
    {"usdo_server_write_ind_function", "RET_T ", "BOOL_T execute, UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex);\n"},
    {"usdo_server_ind_check_write_function", "RET_T ",
     "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, CO_CONST UNSIGNED8* pData);\n"},
    {"usdo_server_domain_write_ind_function", "RET_T ",
     "UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n"},
    {"usdo_server_domain_read_ind_function", "RET_T ",
     "UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n"},
    // USDO client
    {"usdo_client_read_ind_function", "void ", "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, RET_T result);\n"},
    {"usdo_client_write_ind_function", "void ", "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, RET_T result);\n"},
    {"usdo_client_domain_write_ind_function", "RET_T ",
     "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n"},
    {"usdo_client_domain_read_ind_function", "RET_T ",
     "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n"},
};
// prototypes() finds the USDO groups only through these counts: it takes the last
// classicServerRows + classicClientRows rows of classicRows, server rows first and client rows
// last. Adding or moving a row there means changing these counts too. Otherwise general rows get
// filtered by the USDO settings.
constexpr int classicServerRows = 6;
constexpr int classicClientRows = 4;

// V4 stack: 25 general rows, then 4 USDO server and 4 USDO client rows.
const Row v4Rows[] = {
    {"fct_sdo_server_read", "RET_T ",
     "CORE_CONST CO_EVENT_SDO_SERVER_SERVICE_T service, CORE_CONST CO_EVENT_SDO_SERVER_PARA_T *pPara);\n"},
    {"fct_sdo_server_write", "RET_T ",
     "CORE_CONST CO_EVENT_SDO_SERVER_SERVICE_T service, CORE_CONST CO_EVENT_SDO_SERVER_PARA_T *pPara);\n"},
    {"fct_pdo", "void ", "CO_EVENT_PDO_SERVICE_T service, CORE_CONST CO_EVENT_PDO_PARA_T *pData);\n"},
    {"fct_pdo_update", "void ", "UNSIGNED16 index, UNSIGNED8 subIndex);\n"},
    {"fct_nmt", "RET_T ", "CO_EVENT_NMT_SERVICE_T service, CO_NMT_STATE_T newState);\n"},
    {"fct_errctrl", "void ", "CORE_CONST CO_EVENT_ERRCTRL_PARA_T *pPara);\n"},
    {"fct_sync", "void ", "UNSIGNED8 syncCounter);\n"},
    {"fct_sync_finished", "void ", "UNSIGNED8 syncCounter);\n"},
    {"fct_led_green", "void ", "BOOL_T ledState);\n"},
    {"fct_led_red", "void ", "BOOL_T ledState);\n"},
    {"fct_can", "void ", "CORE_CAN_STATE_T canState);\n"},
    {"fct_comm", "void ", "CORE_COMM_STATE_EVENT_T commEvent);\n"},
    {"fct_cfgman", "void ", "CO_CFG_TRANSFER_T type, CO_EVENT_CFG_PARA_T* pPara);\n"},
    {"fct_flyma", "RET_T ", "CORE_CONST CO_EVENT_FLYING_MASTER_PARA_T *pPara);\n"},
    {"fct_sdo_client_read", "void ", "CORE_CONST CO_EVENT_SDO_CLIENT_PARA_T *pPara);\n"},
    {"fct_sdo_client_write", "void ", "CORE_CONST CO_EVENT_SDO_CLIENT_PARA_T *pPara);\n"},
    {"fct_emcy", "RET_T ", "CO_EVENT_EMCY_PRODUCER_PARA_T *pPara);\n"},
    {"fct_emcy_consumer", "void ", "CORE_CONST CO_EVENT_EMCY_CONSUMER_PARA_T *pPara);\n"},
    {"fct_time", "void ", "CO_TIME_T *pTime);\n"},
    {"fct_store", "RET_T ", "UNSIGNED8 subIndex);\n"},
    {"fct_store_clear", "RET_T ", "UNSIGNED8 subIndex);\n"},
    {"fct_store_save", "RET_T ", "UNSIGNED8 subIndex);\n"},
    {"fct_lss", "void ",
     "CO_LSS_SERVICE_T service, CORE_CONST CO_EVENT_LSS_SLAVE_PARA_T * pPara,  CO_EVENT_LSS_SLAVE_RET_PARA_T * pRetPara);\n"},
    {"fct_lss_master", "void ", "CO_EVENT_LSS_MASTER_PARA_T *pPara);\n"},
    {"fct_mpdo", "void ", "CORE_CONST CO_EVENT_MPDO_PARA_T *pPara);\n"},
    // USDO server
    {"usdo_server_read_ind_function", "RET_T ",
     "CORE_CONST CO_EVENT_USDO_SERVER_SERVICE_T service, CORE_CONST CO_EVENT_USDO_SERVER_PARA_T *pPara);\n"},
    {"usdo_server_write_ind_function", "RET_T ",
     "CORE_CONST CO_EVENT_USDO_SERVER_SERVICE_T service, CORE_CONST CO_EVENT_USDO_SERVER_PARA_T *pPara);\n"},
    {"usdo_server_domain_write_ind_function", "RET_T ", "CORE_CONST CO_EVENT_USDO_SERVER_DOMAIN_PARA_T *pPara);\n"},
    {"usdo_server_domain_read_ind_function", "RET_T ", "CORE_CONST CO_EVENT_USDO_SERVER_DOMAIN_PARA_T *pPara);\n"},
    // USDO client
    {"usdo_client_read_ind_function", "void ", "CO_EVENT_USDO_CLIENT_PARA_T *pPara);\n"},
    {"usdo_client_write_ind_function", "void ", "CO_EVENT_USDO_CLIENT_PARA_T *pPara);\n"},
    {"usdo_client_domain_write_ind_function", "RET_T ", "CORE_CONST CO_EVENT_USDO_CLIENT_DOMAIN_PARA_T *pPara);\n"},
    {"usdo_client_domain_read_ind_function", "RET_T ", "CORE_CONST CO_EVENT_USDO_CLIENT_DOMAIN_PARA_T *pPara);\n"},
};
// The same contract holds for v4Rows: of its 33 rows, rows 25 to 28 are server rows and rows 29 to
// 32 are client rows.
constexpr int v4ServerRows = 4;
constexpr int v4ClientRows = 4;

// Both multi-line tests scan line numbers 0 to 31; the loops stop at 32.
constexpr quint8 maxLines = 32;

} // namespace

IndicationGeneratorBase::IndicationGeneratorBase() = default;

IndicationGeneratorBase::~IndicationGeneratorBase() = default;

bool IndicationGeneratorBase::isOutputWritable()
{
    // Builds the same path that prepareOutputFile opens, so the check and the write target stay in
    // step.
    return isFileWritable(QStringLiteral("%1/gen_indication.h").arg(outputDir));
}

GeneratorStatus IndicationGeneratorBase::startGeneration()
{
    // A run in progress is refused rather than started twice; busy itself is set only inside
    // doJob.
    if (busy)
        return GeneratorBusy;
    // The object is named after the file it writes.
    setObjectName(QStringLiteral("gen_indication.h"));
    return startWorker();
}

bool IndicationGeneratorBase::holdsSeveralObjects(quint8 lineNumber)
{
    // A line counts when it has more than one index in 0x1000..0xFFFF; zero or one such index does
    // not count.
    return dataBase->getIndexList(lineNumber, 0x1000, 0xFFFF).size() > 1;
}

void IndicationGeneratorBase::doJob()
{
    // This must come first, because both isMultiLineRun overrides fall back on generateML, which
    // this call fills.
    readGenerateMLSetting();
    busy = true;
    // The mode is decided once, before the file is opened, and the same value goes to every
    // prototype of this run.
    const bool multiLine = isMultiLineRun();
    // The base ends the run (database block, busy flag, thread) also after a failed open.
    if (!prepareOutputFile())
        return;
    Q_EMIT progress(25);

    QTextStream &s = outputFile->stream();
    const QString body = prototypes(multiLine);
    // An empty body would leave the guard with nothing in it, so a C comment takes its place;
    // either way the file stays a valid header.
    if (!body.isEmpty()) {
        s << body;
    } else {
        s << "/* \n"
          << "   There are not any static indication functions defined.\n"
          << "   If there were some, they would be declared here. \n"
          << " */\n";
    }
    s << "\n";
    // Closes the #ifndef GEN_INDICATION opened in prepareOutputFile.
    s << "#endif /* GEN_INDICATION*/\n";
    // commitOutputFile runs on the still-held file; only then is outputFile released, so the next
    // run opens a fresh one.
    commitOutputFile(*outputFile);
    outputFile.reset();
}

bool IndicationGeneratorBase::prepareOutputFile()
{
    outputFile = openOutputFile(QStringLiteral("%1/gen_indication.h").arg(outputDir));
    if (!outputFile)
        return false;
    QTextStream &s = outputFile->stream();
    s << "/*\n";
    // The head line's %1, %2 and %3 take the project name, the application name and the version,
    // and the result passes through ObjDictGeneratorBase::commentText.
    s << ObjDictGeneratorBase::commentText(
             headLine().arg(projectName, QCoreApplication::applicationName(), appVersion))
      << "\n";
    // The generation time is written in Qt::TextDate form, so each run changes the file even when
    // the settings are unchanged.
    s << " * " << QDateTime::currentDateTime().toString(Qt::TextDate) << "\n";
    s << " */\n\n";
    s << "/* protect against multiple inclusion of the file */\n";
    // The include guard lets the generated header be included more than once.
    s << "#ifndef GEN_INDICATION\n";
    s << "#define GEN_INDICATION 1\n\n";
    return true;
}

QString IndicationGeneratorBase::prototypes(bool multiLine)
{
    int count = 0;
    int serverCount = 0;
    int clientCount = 0;
    // rows() fills all three counts. The server and client groups form the table's tail, so
    // general is the number of leading rows that are always considered; classic: 38 - 6 - 4 = 28.
    const PrototypeRow *table = rows(count, serverCount, clientCount);
    const int general = count - serverCount - clientCount;
    // A flavour with no rows of a group skips that group's enable test altogether.
    const bool server = serverCount > 0 && usdoServerEnabled();
    const bool client = clientCount > 0 && usdoClientEnabled();

    QString text;
    for (int i = 0; i < count; ++i) {
        // Worked case for the classic table, with the USDO server off and the client on: this test
        // skips rows 28 to 33, rows 34 to 37 pass the next test, and rows 0 to 27 pass both.
        if (i >= general && i < general + serverCount && !server)
            continue;
        if (i >= general + serverCount && !client)
            continue;
        // The setting value is the C function name. Surrounding blanks are trimmed, and a blank
        // name drops the row, so an unnamed indication gets no prototype.
        const QString name = dataBase->getGeneralSetting(QLatin1String(table[i].item)).trimmed();
        if (name.isEmpty())
            continue;
        // Example, classic table, fct_sync set to mySync in a multi-line run: void
        // mySync(UNSIGNED8 CO_LINE, UNSIGNED8 syncCounter);\n. Each return text already ends in a
        // space and each parameters text ends with );\n, so the rows simply concatenate.
        text += QLatin1String(table[i].returnText) + name + QLatin1Char('(');
        if (multiLine)
            text += lineParameter();
        text += QLatin1String(table[i].parameters);
    }
    return text;
}

bool IndicationGeneratorBase::hasStaticIndications()
{
    // multiLine only inserts text into rows that are emitted anyway, so passing false gives the
    // same emptiness as a real run. The settings are read anew on every call.
    return !prototypes(false).isEmpty();
}

// ---- classic ---------------------------------------------------------------------------------

QString indicationgenerator::headLine() const
{
    // %1 is the project name, %2 the application name and %3 the version; prepareOutputFile fills
    // them.
    return QStringLiteral(" * static indication definitions for %1 - generated by %2 %3");
}

QString indicationgenerator::lineParameter() const
{
    // Ends in a comma and a space because the row's own parameters follow; every row in both
    // tables has at least one parameter, so no comma is left dangling.
    return QStringLiteral("UNSIGNED8 CO_LINE, ");
}

bool indicationgenerator::isMultiLineRun()
{
    int lines = 0;
    for (quint8 l = 0; l < maxLines; ++l) {
        if (holdsSeveralObjects(l))
            ++lines;
    }
    return lines > 1 || generateML;
}

bool indicationgenerator::usdoServerEnabled()
{
    // Any nonzero unsigned value of the project-wide setting enables the group; unlike the V4
    // flavour, this does not consult per-line values.
    return Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("usdo_server_enabled"))) != 0;
}

bool indicationgenerator::usdoClientEnabled()
{
    return Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("usdo_client_enabled"))) != 0;
}

const IndicationGeneratorBase::PrototypeRow *indicationgenerator::rows(int &count, int &serverCount,
                                                                       int &clientCount) const
{
    // count follows the array length, so adding a row only requires keeping the server and client
    // counts right.
    count = int(std::size(classicRows));
    serverCount = classicServerRows;
    clientCount = classicClientRows;
    return classicRows;
}

// ---- V4 --------------------------------------------------------------------------------------

QString indicationgeneratorv4::headLine() const
{
    // Same placeholders as the classic head line, marked V4.
    return QStringLiteral(" * static indication definitions for %1 (V4) - generated by %2 %3");
}

QString indicationgeneratorv4::lineParameter() const
{
    // The V4 line parameter, with the same trailing comma and space as the classic one.
    return QStringLiteral("CAN_LINE_TYPE CAN_LINE, ");
}

QList<quint8> indicationgeneratorv4::countingLines()
{
    QList<quint8> lines;
    for (quint8 l = 0; l < maxLines; ++l) {
        // V4 also counts a line that has a node, even with one object or none. So a second line
        // with a node makes the run multi-line where the classic test might not.
        if (dataBase->hasNode(l) || holdsSeveralObjects(l))
            lines.append(l);
    }
    return lines;
}

bool indicationgeneratorv4::isMultiLineRun()
{
    return countingLines().size() > 1 || generateML;
}

bool indicationgeneratorv4::usdoEnabled(const QString &item)
{
    // The setting is read per counting line, and the group is enabled as soon as one line switches
    // it on; with no counting lines the result is false.
    for (quint8 l : countingLines()) {
        if (ValueRanges::switchOn(QStringLiteral("GeneralSettings"), item, dataBase->getGeneralSettingForLine(item, l)))
            return true;
    }
    return false;
}

bool indicationgeneratorv4::usdoServerEnabled()
{
    return usdoEnabled(QStringLiteral("usdo_server_enabled"));
}

bool indicationgeneratorv4::usdoClientEnabled()
{
    return usdoEnabled(QStringLiteral("usdo_client_enabled"));
}

const IndicationGeneratorBase::PrototypeRow *indicationgeneratorv4::rows(int &count, int &serverCount,
                                                                         int &clientCount) const
{
    // The classic and V4 tables differ in length and group sizes, so prototypes() relies only on
    // these three counts.
    count = int(std::size(v4Rows));
    serverCount = v4ServerRows;
    clientCount = v4ClientRows;
    return v4Rows;
}
