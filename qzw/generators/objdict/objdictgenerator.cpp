#include "objdictgenerator.h"

#include "atomicfile.h"
#include "helper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

struct IndicationRow
{
    const char *item;
    const char *type;
    const char *variable;
};

const IndicationRow indicationRows[] = {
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

const IndicationRow usdoServerRows[] = {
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

const IndicationRow usdoClientRows[] = {
    {"usdo_client_read_ind_function", "CO_EVENT_USDO_CLIENT_READ_T", "coEventUsdoClientReadInd"},
    {"usdo_client_write_ind_function", "CO_EVENT_USDO_CLIENT_WRITE_T", "coEventUsdoClientWriteInd"},
    {"usdo_client_domain_read_ind_function", "CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T",
     "coEventUsdoClientDomainReadInd"},
    {"usdo_client_domain_write_ind_function", "CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T",
     "coEventUsdoClientDomainWriteInd"},
};

} // namespace

ObjDictGenerator::ObjDictGenerator(bool compactArrayDescription)
    : ObjDictGeneratorBase(compactArrayDescription)
{
}

ObjDictGenerator::~ObjDictGenerator() = default;

void ObjDictGenerator::writeRetValCheck(QTextStream &stream, quint8 indent)
{
    const QString blanks(indent, QLatin1Char(' '));
    stream << blanks << "    if (retVal != RET_OK) {\n";
    stream << blanks << "        return(retVal);\n";
    stream << blanks << "    }\n";
    stream << blanks << "    CO_HANDLE_WATCHDOG\n";
}

// ---- the run -------------------------------------------------------------------------------

void ObjDictGenerator::doJob()
{
    busy = true;
    readGenerateMLSetting();
    decideLineMode();
    collectSrdoVariables(true);
    if (decimalSetting(QStringLiteral("canfd_supported")) > 0)
        canFdSupported = true;

    if (!prepareOutputFile()) {
        outputFile.reset();
        return;
    }
    writeManagedVariables();
    writeConstants();
    if (decimalSetting(QStringLiteral("generate_string_defaults")) > 0)
        writeStringDefaultValues();
    writeApplicationVariables();
    Q_EMIT progress(25);
    writeObjectDescriptions();
    Q_EMIT progress(50);
    writeOdAssignTable();
    Q_EMIT progress(75);
    if (!camSdoServerMode)
        writePdoMappingTables();
    writeOdDataVariables();
    if (camSdoServerMode)
        writeJ1939OdInit();
    else if (isMultiLineOutput())
        writeStackInitMultiLine();
    else
        writeStackInitSingleLine();
    if (!camSdoServerMode)
        writeUserOverwriteCobIdSettings();
    if (decimalSetting(QStringLiteral("generate_string_defaults")) > 0 && !camSdoServerMode)
        writeUserOverwriteStringDefaults();

    commitOutputFile(*outputFile);
    outputFile.reset();
}

// ---- file head -------------------------------------------------------------------------------

bool ObjDictGenerator::prepareOutputFile()
{
    const bool noStdlib = QFile::exists(QStringLiteral("%1/no_stdlib_include.txt").arg(outputDir));
    outputFile = openOutputFile(outputPath());
    if (!outputFile)
        return false;
    QTextStream &s = out();

    s << "/*\n";
    s << commentText(QStringLiteral(" * object dictionary for %1 - generated by %2 %3")
                         .arg(projectName, QCoreApplication::applicationName(), appVersion))
      << "\n";
    s << " * " << QDateTime::currentDateTime().toString(Qt::TextDate) << "\n";
    s << " */\n";

    if (!noStdlib)
        s << "#include <stdlib.h>\n\n";
    s << "#include <gen_define.h>\n";

    const bool uds = decimalSetting(QStringLiteral("udsserver_supported")) == 1
                     || decimalSetting(QStringLiteral("udsclient_supported")) == 1;
    if (camSdoServerMode) {
        if (dataBase->getGeneralSetting(QStringLiteral("use_core_headers")) == QLatin1String("1"))
            s << "#include <core_datatype.h>\n";
        else
            s << "#include <co_datatype.h>\n";
        s << "#include <co_odaccess.h>\n";
        s << "#include <j1939_cam11_cam21.h>\n";
        if (uds)
            s << "#include <iso_tp.h>\n" << "#include <uds_uds.h>\n";
    } else {
        s << "#include <co_canopen.h>\n";
        if (uds)
            s << "#include <iso_tp.h>\n" << "#include <uds_uds.h>\n";
        s << "#include <gen_indication.h>\n";
    }

    // gen_user.h carries the prototypes of the user functions of this file.
    int overwrite = decimalSetting(QStringLiteral("overwrite_predef"));
    if (overwrite == 0) {
        for (quint8 l = 0; l < ObjectDataBase::MaxProjectLines; ++l)
            overwrite += dataBase->getGeneralSettingForLine(QStringLiteral("overwrite_predef"), l).toInt();
    }
    const QString userHeaderPath = QStringLiteral("%1/gen_user.h").arg(outputDir);
    if (overwrite + decimalSetting(QStringLiteral("generate_string_defaults")) < 1) {
        // An absent file is fine; a stale one is no longer included.
        QFile::remove(userHeaderPath);
    } else {
        s << "#include <gen_user.h>\n";
        if (!writeUserHeader())
            return false;
    }
    s << "\n";

    if (isMultiLineOutput() && !camSdoServerMode) {
        s << "/* these functions may be used by the application to initialize only a sub set of all lines.*/\n";
        if (canFdSupported)
            s << "RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction, BOOL_T *pModes);\n";
        else
            s << "RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction);\n";
        for (quint8 l : lineList) {
            if (canFdSupported)
                s << QStringLiteral("RET_T coCanOpenStackInit_line%1(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions, BOOL_T *pModes);").arg(l);
            else
                s << QStringLiteral("RET_T coCanOpenStackInit_line%1(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions);").arg(l);
            s << "\n";
        }
        s << "RET_T coCanOpenStackInit_finish(void);\n";
        if (canFdSupported)
            s << "RET_T coCanOpenStackInit_line(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions, BOOL_T *pModes);";
        else
            s << "RET_T coCanOpenStackInit_line(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions);";
        s << "\n\n";
    }

    if (QCoreApplication::applicationName() == QLatin1String("EnergyBus Ombrel"))
        s << "/* EnergyBus header files */\n" << "#include <eb_energybus.h>\n" << "\n";

    if (dataBase->hasGeneralSetting(QStringLiteral("applicationheader"))) {
        const QString value = dataBase->getGeneralSetting(QStringLiteral("applicationheader")).trimmed();
        if (!value.isEmpty()) {
            s << "/* application header file(s) */\n";
            for (const QString &name : value.split(QLatin1Char(' '))) {
                // An empty part (two blanks) names no file; a quote or line break would end
                // the header name early.
                if (name.isEmpty() || name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('\n'))
                    || name.contains(QLatin1Char('\r')))
                    continue;
                s << "#include \"" << name << "\"\n";
            }
            s << "\n";
        }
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
      << "#endif\n\n"
      << "/* definition of watchdog handle during initialization */\n"
      << "#ifndef CO_HANDLE_WATCHDOG\n"
      << "#define CO_HANDLE_WATCHDOG\n"
      << "#endif /* CO_HANDLE_WATCHDOG */\n\n"
      << "\n";

    writeIndicationPointers(s);

    quint32 assignCount = 0;
    quint32 descriptionCount = 0;
    countTableEntries(assignCount, descriptionCount);
    s << "\n/* number of objects */\n";
    s << "#define CO_OD_ASSIGN_CNT " << assignCount << "u\n";
    s << "#define CO_OBJ_DESC_CNT " << descriptionCount << "u\n";
    return true;
}

bool ObjDictGenerator::writeUserHeader()
{
    QString text;
    QTextStream s(&text);
    s << "/*\n";
    s << commentText(QStringLiteral(" * gen_user.h for %1 - generated by %2 %3")
                         .arg(projectName, QCoreApplication::applicationName(), appVersion))
      << "\n";
    s << " */\n\n";
    s << "/* protect against multiple inclusion of the file */\n";
    s << "#ifndef GEN_USER_H\n";
    s << "#define GEN_USER_H 1\n\n";
    s << "#include <gen_define.h>\n";
    s << "#include <co_canopen.h>\n";
    s << "\n";
    s << "/* prototype for function to overwrite predefined connection set */\n";
    s << "RET_T userOverwriteCobIdSettings(void);\n";
    if (isMultiLineOutput())
        s << "RET_T userOverwriteCobIdSettingsLine(UNSIGNED8 canLine);\n";
    s << "\n";
    s << "/* prototype for function to set default values of strings */\n";
    s << "RET_T userOverwriteStringDefaultvalues(void);\n";
    s << "\n#endif /* GEN_USER */\n";
    s.flush();
    return writeOutputFile(QStringLiteral("%1/gen_user.h").arg(outputDir), text);
}

void ObjDictGenerator::writeIndicationPointers(QTextStream &stream)
{
    auto writeRows = [&](const IndicationRow *rows, int count) {
        for (int i = 0; i < count; ++i) {
            const QString value = dataBase->getGeneralSetting(QLatin1String(rows[i].item)).trimmed();
            if (value.isEmpty())
                continue;
            stream << "CO_CONST " << rows[i].type << " " << rows[i].variable << " = " << value << ";\n";
        }
    };
    stream << "/* definition of static indication function pointers */\n";
    writeRows(indicationRows, int(std::size(indicationRows)));
    if (dataBase->getGeneralSetting(QStringLiteral("usdo_server_enabled")).toUInt() != 0)
        writeRows(usdoServerRows, int(std::size(usdoServerRows)));
    if (dataBase->getGeneralSetting(QStringLiteral("usdo_client_enabled")).toUInt() != 0)
        writeRows(usdoClientRows, int(std::size(usdoClientRows)));
}

// ---- sections of a later stage ---------------------------------------------------------------

bool ObjDictGenerator::writeStringDefaultValues()
{
    return true;
}

bool ObjDictGenerator::writeUserOverwriteStringDefaults()
{
    return true;
}

bool ObjDictGenerator::writeStackInitMultiLine()
{
    return true;
}

bool ObjDictGenerator::writeUserOverwriteCobIdSettings()
{
    return true;
}
