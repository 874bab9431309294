/*
 * Generates the classic-flavour CANopen object dictionary source on top of ObjDictGeneratorBase,
 * which owns the output stream, the database and the shared writers. The tables of indication
 * pointer names feed the base's indicationPointerDefinitions: the general table is always used,
 * the USDO server and client tables only when their settings are enabled. prepareOutputFile writes
 * the file head, with the data type header and, for multi-line output, prototypes of the per-line
 * start functions. Classic data type macros come from getDataTypeMacro, and pdoEntryType decides a
 * PDO entry's type flag.
 */
#include "objdictgenerator.h"

#include "atomicfile.h"
#include "odlane/cohelper.h"
#include "helper.h"

#include <QDateTime>
#include <QDir>
#include <QTextStream>

#include <iterator>

namespace {

// Each row holds three names: the pointer variable, its event type, and the indication function;
// indicationPointerDefinitions turns them into definitions.
const ObjDictGeneratorBase::IndicationPointer classicIndicationPointers[] = {
    {"fct_sdo_server_read", "CO_EVENT_SDO_SERVER_T", "coEventSdoServerReadInd"},
    {"fct_sdo_server_write", "CO_EVENT_SDO_SERVER_T", "coEventSdoServerWriteInd"},
    {"fct_sdo_server_check_write", "CO_EVENT_SDO_SERVER_CHECK_WRITE_T", "coEventSdoServerCheckWriteInd"},
    {"fct_pdo", "CO_EVENT_PDO_T", "coEventPdoInd"},
    {"fct_pdo_receive", "CO_EVENT_PDO_T", "coEventPdoRecInd"},
    {"fct_pdo_sync", "CO_EVENT_PDO_T", "coEventPdoSyncInd"},
    {"fct_nmt", "CO_EVENT_NMT_T", "coEventNmtInd"},
    {"fct_errctrl", "CO_EVENT_ERRCTRL_T", "coEventErrCtrlInd"},
    {"fct_sync", "CO_EVENT_SYNC_T", "coEventSyncInd"},
    {"fct_sync_finished", "CO_EVENT_SYNC_FINISHED_T", "coEventSyncFinishedInd"},
    {"fct_led_green", "CO_EVENT_LED_T", "coEventLedGreenInd"},
    {"fct_led_red", "CO_EVENT_LED_T", "coEventLedRedInd"},
    {"fct_can", "CO_EVENT_CAN_STATE_T", "coEventCanStateInd"},
    {"fct_cfgman", "CO_EVENT_CFG_MANAGER_T", "coEventCfgManInd"},
    {"fct_flyma", "CO_EVENT_FLYMA_T", "coEventFlymaInd"},
    {"fct_sdo_client_read", "CO_EVENT_SDO_CLIENT_READ_T", "coEventSdoClientReadInd"},
    {"fct_sdo_client_write", "CO_EVENT_SDO_CLIENT_WRITE_T", "coEventSdoClientWriteInd"},
    {"fct_emcy", "CO_EVENT_EMCY_T", "coEventEmcyInd"},
    {"fct_emcy_consumer", "CO_EVENT_EMCY_CONS_T", "coEventEmcyConsumerInd"},
    {"fct_time", "CO_EVENT_TIME_T", "coEventTimeInd"},
    {"fct_store", "CO_EVENT_STORE_T", "coEventStoreLoadInd"},
    {"fct_store_clear", "CO_EVENT_STORE_T", "coEventStoreClearInd"},
    {"fct_store_save", "CO_EVENT_STORE_T", "coEventStoreSaveInd"},
    {"fct_lss", "CO_EVENT_LSS_T", "coEventLssInd"},
    {"fct_lss_master", "CO_EVENT_LSS_MASTER_T", "coEventLssMasterInd"},
    {"fct_comm", "CO_EVENT_COMM_T", "coEventCommInd"},
    {"fct_manager", "CO_EVENT_MANAGER_BOOTUP_T", "coEventManagerInd"},
    {"fct_mpdo", "CO_EVENT_MPDO_T", "coEventMPdoInd"},
};

// Only added when usdo_server_enabled is non-zero.
const ObjDictGeneratorBase::IndicationPointer classicUsdoServerPointers[] = {
    {"usdo_server_read_ind_function", "CO_EVENT_USDO_SERVER_T", "coEventUsdoServerReadInd"},
    {"usdo_server_read_finished_ind_function", "CO_EVENT_USDO_SERVER_FINISHED_T",
     "coEventUsdoServerReadFinishedInd"},
    {"usdo_server_write_ind_function", "CO_EVENT_USDO_SERVER_T", "coEventUsdoServerWriteInd"},
    {"usdo_server_ind_check_write_function", "CO_EVENT_USDO_SERVER_CHECK_WRITE_T",
     "coEventUsdoServerCheckWriteInd"},
    {"usdo_server_domain_read_ind_function", "CO_EVENT_USDO_SERVER_DOMAIN_READ_T",
     "coEventUsdoServerDomainReadInd"},
    {"usdo_server_domain_write_ind_function", "CO_EVENT_USDO_SERVER_DOMAIN_WRITE_T",
     "coEventUsdoServerDomainWriteInd"},
};

// Only added when usdo_client_enabled is non-zero.
const ObjDictGeneratorBase::IndicationPointer classicUsdoClientPointers[] = {
    {"usdo_client_read_ind_function", "CO_EVENT_USDO_CLIENT_READ_T", "coEventUsdoClientReadInd"},
    {"usdo_client_write_ind_function", "CO_EVENT_USDO_CLIENT_WRITE_T", "coEventUsdoClientWriteInd"},
    {"usdo_client_domain_read_ind_function", "CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T",
     "coEventUsdoClientDomainReadInd"},
    {"usdo_client_domain_write_ind_function", "CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T",
     "coEventUsdoClientDomainWriteInd"},
};

} // namespace

// compactArrayDescription is passed through, along with a fixed false for the base's second
// parameter.
ObjDictGenerator::ObjDictGenerator(bool compactArrayDescription)
    : ObjDictGeneratorBase(compactArrayDescription, false)
{
}

void ObjDictGenerator::writeRetValCheck(QTextStream &stream, quint8 indent)
{
    // Gives the base's check writer the classic flavour; the arguments match the RetValCheck
    // signature (stream, indent) that the multi-protocol sections call.
    ObjDictGeneratorBase::writeRetValCheck(stream, indent, classicFlavour);
}

// ---- file head -------------------------------------------------------------------------------

bool ObjDictGenerator::prepareOutputFile()
{
    // Only the exact value "1" picks the core header; anything else, including an empty setting,
    // picks the co header.
    const char *dataTypeInclude = dataBase->getGeneralSetting(QStringLiteral("use_core_headers")) == QLatin1String("1")
                                      ? "#include <core_datatype.h>\n"
                                      : "#include <co_datatype.h>\n";
    // A failure to open the output, or to include the user header, ends the head with false before
    // anything else is written.
    if (!openOutputWithIncludes(QString(), dataTypeInclude))
        return false;
    QTextStream &s = out();

    if (!includeUserHeader(s))
        return false;
    s << "\n";

    // Sub-set initialization prototypes are only declared for multi-line output outside the CAM
    // SDO server mode.
    if (isMultiLineOutput() && !camSdoServerMode) {
        s << "/* these functions may be used by the application to initialize only a sub set of all lines.*/\n";
        // With CAN FD the common and line start functions take an extra pModes array.
        if (canFdSupported)
            s << "RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction, BOOL_T *pModes);\n";
        else
            s << "RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction);\n";
        writeLineFunctionPrototypes(s);
        s << "RET_T coCanOpenStackInit_finish(void);\n";
        if (canFdSupported)
            s << "RET_T coCanOpenStackInit_line(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions, BOOL_T *pModes);";
        else
            s << "RET_T coCanOpenStackInit_line(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions);";
        s << "\n";
    }

    writeHeadEnd(s);
    return true;
}

QString ObjDictGenerator::staticIndicationPointers()
{
    QString text = QStringLiteral("/* definition of static indication function pointers */\n");
    text += indicationPointerDefinitions(classicIndicationPointers, int(std::size(classicIndicationPointers)));
    // Each USDO table is added when its setting parses as a non-zero unsigned decimal.
    if (Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("usdo_server_enabled"))) != 0)
        text += indicationPointerDefinitions(classicUsdoServerPointers, int(std::size(classicUsdoServerPointers)));
    if (Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("usdo_client_enabled"))) != 0)
        text += indicationPointerDefinitions(classicUsdoClientPointers, int(std::size(classicUsdoClientPointers)));
    return text;
}

// ---- descriptions ----------------------------------------------------------------------------

QString ObjDictGenerator::descriptionTypeColumns(ObjectDataBase::SUBINDEX_DATA_T &sub, quint8 lineNumber,
                                                 quint16 index, quint8 subIndex)
{
    // In the classic flavour the type column of a description is just the data type macro.
    return getDataTypeMacro(sub, lineNumber, index, subIndex);
}

QString ObjDictGenerator::getDataTypeMacro(ObjectDataBase::SUBINDEX_DATA_T &sub, quint8 lineNumber,
                                           quint16 index, quint8 subIndex)
{
    // TIME_OF_DAY values are described as the type that holds them.
    if (sub.datatype == CAN::DT_TIME_OF_DAY)
        sub.datatype = COHelper::storageDataType(sub.datatype);
    QString macro = QStringLiteral("CO_DTYPE_") + dataTypeMacroName(sub.datatype);
    // Implementation 1 gives a constant macro, and an OS type becomes VS first: CO_DTYPE_OS
    // becomes CO_DTYPE_VS_CONST.
    if (sub.implementation == 1) {
        if (macro == QLatin1String("CO_DTYPE_OS"))
            macro = QStringLiteral("CO_DTYPE_VS");
        macro += QLatin1String("_CONST");
    } else {
        // The order of precedence is: a service-specific suffix, then _SRDO for a static SRDO
        // variable, then _VAR or _PTR by implementation. A DOMAIN type, or any other
        // implementation value, gets no suffix.
        if (const char *suffix = serviceSuffix(index, subIndex)) {
            macro += QLatin1String(suffix);
        } else if (isStaticSrdoVariable(lineNumber, index, subIndex)) {
            macro += QLatin1String("_SRDO");
        } else if (sub.datatype != CAN::DT_DOMAIN) {
            if (sub.implementation == 0)
                macro += QLatin1String("_VAR");
            else if (sub.implementation == 2)
                macro += QLatin1String("_PTR");
        }
    }
    // Short macros are padded to 18 characters so the columns line up: CO_DTYPE_VS_CONST (17
    // characters) gets one trailing space, and longer macros are left as they are.
    if (macro.size() < 18)
        macro = macro.leftJustified(18, QLatin1Char(' '));
    return macro;
}

QString ObjDictGenerator::pdoEntryType(quint8 lineNumber, quint16 index, quint8 subIndex, bool transmit)
{
    // Receive entries are always CO_TRUE; only transmit entries depend on the data type.
    if (!transmit)
        return QStringLiteral("CO_TRUE");
    // A transmit entry is CO_TRUE only for type codes up to DT_REAL32 or for DT_INTEGER24; every
    // other code gives CO_FALSE.
    const quint16 type = dataBase->getSubIndexDataType(lineNumber, index, subIndex);
    // the codes up to REAL32, and INTEGER24, as the stack tells them apart
    return (type <= CAN::DT_REAL32 || type == CAN::DT_INTEGER24) ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE");
}

