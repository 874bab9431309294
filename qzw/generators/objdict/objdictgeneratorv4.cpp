/*
 * Writes the V4-specific parts of the generated object dictionary source: the file head, the
 * static indication pointer definitions and the type and data specification columns of description
 * entries. prepareOutputFile opens the output with the core datatype include, then adds
 * gen_user.h, the per-line prototypes and the head end in that order. staticIndicationPointers
 * always emits the fixed pointer table and appends each USDO table at most once, if any CANopen
 * line of the run enables it. Both column helpers rewrite a TIME_OF_DAY type in the caller's
 * sub-index record to its storage type, and descriptionTypeColumns joins their results.
 */
#include "objdictgeneratorv4.h"

#include "atomicfile.h"
#include "database/valueranges.h"
#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"

#include <QFile>
#include <QTextStream>

#include <iterator>

namespace {

// Static indication pointers of the V4 stack, in the order of the head.
const ObjDictGeneratorBase::IndicationPointer v4IndicationPointers[] = {
    {"fct_sdo_server_read", "CO_EVENT_SDO_SERVER_FUNCTION_T", "coEventSdoServerReadInd"},
    {"fct_sdo_server_write", "CO_EVENT_SDO_SERVER_FUNCTION_T", "coEventSdoServerWriteInd"},
    {"fct_pdo", "CO_EVENT_PDO_T", "coEventPdoInd"},
    {"fct_pdo_update", "CO_EVENT_PDO_UPDATE_T", "coEventPdoUpdateInd"},
    {"fct_nmt", "CO_EVENT_NMT_T", "coEventNmtInd"},
    {"fct_errctrl", "CO_EVENT_ERRCTRL_T", "coEventErrCtrlInd"},
    {"fct_sync", "CO_EVENT_SYNC_T", "coEventSyncInd"},
    {"fct_sync_finished", "CO_EVENT_SYNC_FINISHED_T", "coEventSyncFinishedInd"},
    {"fct_led_green", "CO_EVENT_LED_T", "coEventLedGreenInd"},
    {"fct_led_red", "CO_EVENT_LED_T", "coEventLedRedInd"},
    {"fct_can", "CORE_EVENT_CAN_STATE_T", "coreEventCanStateInd"},
    {"fct_cfgman", "CO_EVENT_CFG_MANAGER_T", "coEventCfgManInd"},
    {"fct_flyma", "CO_EVENT_FLYMA_T", "coEventFlymaInd"},
    {"fct_sdo_client_read", "CO_EVENT_SDO_CLIENT_READ_T", "coEventSdoClientReadInd"},
    {"fct_sdo_client_write", "CO_EVENT_SDO_CLIENT_WRITE_T", "coEventSdoClientWriteInd"},
    {"fct_emcy", "CO_EVENT_EMCY_T", "coEventEmcyInd"},
    {"fct_emcy_consumer", "CO_EVENT_EMCY_CONSUMER_T", "coEventEmcyConsumerInd"},
    {"fct_time", "CO_EVENT_TIME_T", "coEventTimeInd"},
    {"fct_store", "CO_EVENT_STORE_T", "coEventStoreLoadInd"},
    {"fct_store_clear", "CO_EVENT_STORE_T", "coEventStoreClearInd"},
    {"fct_store_save", "CO_EVENT_STORE_T", "coEventStoreSaveInd"},
    {"fct_lss", "CO_EVENT_LSS_T", "coEventLssInd"},
    {"fct_lss_master", "CO_EVENT_LSS_MASTER_T", "coEventLssMasterInd"},
    {"fct_comm", "CORE_EVENT_COMM_T", "coreEventCommInd"},
    {"fct_manager", "CO_EVENT_MANAGER_BOOTUP_T", "coEventManagerInd"},
    {"fct_mpdo", "CO_EVENT_MPDO_T", "coEventMPdoInd"},
};

// Emitted only when at least one CANopen line of the run has usdo_server_enabled switched on.
const ObjDictGeneratorBase::IndicationPointer v4UsdoServerPointers[] = {
    {"usdo_server_read_ind_function", "CO_EVENT_USDO_SERVER_T", "coEventUsdoServerReadInd"},
    {"usdo_server_write_ind_function", "CO_EVENT_USDO_SERVER_T", "coEventUsdoServerWriteInd"},
    {"usdo_server_domain_read_ind_function", "CO_EVENT_USDO_SERVER_DOMAIN_READ_T",
     "coEventUsdoServerDomainReadInd"},
    {"usdo_server_domain_write_ind_function", "CO_EVENT_USDO_SERVER_DOMAIN_WRITE_T",
     "coEventUsdoServerDomainWriteInd"},
};

// Emitted only when at least one CANopen line of the run has usdo_client_enabled switched on.
const ObjDictGeneratorBase::IndicationPointer v4UsdoClientPointers[] = {
    {"usdo_client_read_ind_function", "CO_EVENT_USDO_CLIENT_T", "coEventUsdoClientReadInd"},
    {"usdo_client_write_ind_function", "CO_EVENT_USDO_CLIENT_T", "coEventUsdoClientWriteInd"},
    {"usdo_client_domain_read_ind_function", "CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T",
     "coEventUsdoClientDomainReadInd"},
    {"usdo_client_domain_write_ind_function", "CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T",
     "coEventUsdoClientDomainWriteInd"},
};

} // namespace

ObjDictGeneratorV4::ObjDictGeneratorV4(bool compactArrayDescription)
    : ObjDictGeneratorBase(compactArrayDescription, true)
{
}

// ---- file head -------------------------------------------------------------------------------

bool ObjDictGeneratorV4::prepareOutputFile()
{
    // A failed open returns false before any head text is written to out().
    if (!openOutputWithIncludes(QStringLiteral(" (V4)"), "#include <core_datatype.h>\n"))
        return false;
    QTextStream &s = out();

    // gen_user.h carries the prototype of the string default function only.
    if (!ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("generate_string_defaults"))) {
        // An absent file is fine; a stale one is no longer included.
        QFile::remove(QStringLiteral("%1/gen_user.h").arg(outputDir));
    } else {
        // The include is written before writeUserHeader runs, so a false return leaves a head that
        // already names gen_user.h.
        s << "#include <gen_user.h>\n";
        if (!writeUserHeader(false))
            return false;
    }
    // The blank line closes the include block in both branches.
    s << "\n";

    // Prototypes for the per-line init functions and the finishing call appear only for multi-line
    // output outside camSdoServerMode.
    if (isMultiLineOutput() && !camSdoServerMode) {
        s << "/* these functions may be used by the application to initialize only a sub set of all lines.*/\n";
        writeLineFunctionPrototypes(s);
        s << "RET_T coCanOpenStackInit_finish(void);\n";
        s << "\n";
    }

    writeHeadEnd(s);
    return true;
}

QString ObjDictGeneratorV4::staticIndicationPointers()
{
    QString text = QStringLiteral("/* definition of static indication function pointers */\n");
    // The fixed table is written for every run, in the order of v4IndicationPointers.
    text += indicationPointerDefinitions(v4IndicationPointers, int(std::size(v4IndicationPointers)));

    // USDO per CANopen line of the run.
    if (lineList.isEmpty())
        lineList.append(0);
    bool server = false;
    bool client = false;
    for (quint8 l : lineList) {
        // Lines that do not carry CANopen are skipped, so their settings never switch on a USDO
        // table.
        if (!ProjectLines::carriesCANopen(dataBase->getLineType(l)))
            continue;
        const auto enabled = [&](const QString &item) {
            // The setting is read per line and checked against the GeneralSettings value range of
            // the item.
            return ValueRanges::switchOn(QStringLiteral("GeneralSettings"), item, dataBase->getGeneralSettingForLine(item, l));
        };
        // Once a flag is true, short-circuiting skips further lookups of that item.
        server = server || enabled(QStringLiteral("usdo_server_enabled"));
        client = client || enabled(QStringLiteral("usdo_client_enabled"));
    }
    if (server)
        text += indicationPointerDefinitions(v4UsdoServerPointers, int(std::size(v4UsdoServerPointers)));
    if (client)
        text += indicationPointerDefinitions(v4UsdoClientPointers, int(std::size(v4UsdoClientPointers)));
    return text;
}

// ---- description columns ---------------------------------------------------------------------

QString ObjDictGeneratorV4::getDataTypeName(ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    // This overwrites sub.datatype in the caller's record, so any later use of sub sees the
    // storage type.
    if (sub.datatype == CAN::DT_TIME_OF_DAY)
        sub.datatype = COHelper::storageDataType(CAN::DT_TIME_OF_DAY);
    const QString name = QStringLiteral("CORE_DTYPE_") + dataTypeMacroName(sub.datatype);
    // The short names OS and VS are renamed for the V4 stack; every other name passes through
    // unchanged.
    if (name == QLatin1String("CORE_DTYPE_OS"))
        return QStringLiteral("CORE_DTYPE_OCTET_STRING");
    if (name == QLatin1String("CORE_DTYPE_VS"))
        return QStringLiteral("CORE_DTYPE_STRING_NULL");
    return name;
}

QString ObjDictGeneratorV4::getDataSpecification(ObjectDataBase::SUBINDEX_DATA_T &sub, quint8 lineNumber,
                                                 quint16 index, quint8 subIndex)
{
    if (sub.datatype == CAN::DT_TIME_OF_DAY)
        sub.datatype = COHelper::storageDataType(CAN::DT_TIME_OF_DAY);
    QString spec = QStringLiteral("CO_DSPEC");
    // The checks run in priority order: constant implementation, then a service suffix, then a
    // static SRDO variable, then the implementation value. For example, implementation 1 at an
    // index with a service suffix still yields CO_DSPEC_CONST.
    if (sub.implementation == 1)
        return spec + QLatin1String("_CONST");
    if (const char *suffix = serviceSuffix(index, subIndex))
        return spec + QLatin1String(suffix);
    if (isStaticSrdoVariable(lineNumber, index, subIndex))
        return spec + QLatin1String("_SRDO");
    // Implementation 0 gives _VAR and 2 gives _PTR; any other value leaves the bare CO_DSPEC.
    switch (sub.implementation) {
    case 0:
        return spec + QLatin1String("_VAR");
    case 2:
        return spec + QLatin1String("_PTR");
    default:
        return spec;
    }
}

QString ObjDictGeneratorV4::descriptionTypeColumns(ObjectDataBase::SUBINDEX_DATA_T &sub, quint8 lineNumber,
                                                   quint16 index, quint8 subIndex)
{
    const QString type = getDataTypeName(sub);
    // The result reads like "CORE_DTYPE_U32, CO_DSPEC_VAR", the two description columns separated
    // by a comma.
    return type + QStringLiteral(", ") + getDataSpecification(sub, lineNumber, index, subIndex);
}

QString ObjDictGeneratorV4::pdoEntryType(quint8 lineNumber, quint16 index, quint8 subIndex, bool)
{
    // sub starts default-constructed; the return of getSubIndex is not checked, so the name comes
    // from whatever sub holds afterwards.
    ObjectDataBase::SUBINDEX_DATA_T sub;
    dataBase->getSubIndex(lineNumber, index, subIndex, sub);
    return getDataTypeName(sub);
}
