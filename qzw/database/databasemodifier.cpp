#include "databasemodifier.h"

#include "objectdatabase.h"
#include "perlinelist.h"
#include "valueranges.h"

#include "eightbittext.h"
#include "odlane/edsinifile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <iterator>

namespace {

// The settings the program reads that hold no number with a range (names, switches, texts):
// with the items of the project and those with a range, the items a modifier file may set.
// "%1" stands for a number.
const char *const knownGeneralItems[] = {
    "additional_cob_count", "all_targets", "applicationheader", "ask_gen_srdo", "bitwise_mapping",
    "bootloader_support", "bootup_manager", "canfd_supported", "co_ml_ms", "co_network_id", "co_node_id",
    "co_node_id_fct", "co_srdo_interval", "co_timer_interval", "compact_array_description", "config_manager",
    "csdo_write_special", "drv_filter", "drv_group_filter", "emcy_routing", "enable_dynamic", "endian",
    "flyma_supported", "generate_cpp_output", "generate_generation_counter", "generate_string_defaults",
    "hw_defines", "idnego_supported", "ignore_srdo_data_validation", "init_default_value", "init_static_variables",
    "isotp_client_con", "isotp_client_event", "isotp_server_con", "isotp_server_event", "isotp_supported",
    "limit_check", "line%1type", "lss_inquiry_supported", "lss_supported", "manufacturer_functionality",
    "max_slave_assignment", "new_init_structure", "nmtmaster", "only_one_hb_buffer", "overwrite_predef",
    "receivebuffersize", "sdo_blocktransfer_crc_supported", "sdo_blocktransfer_supported",
    "sdo_client_queue_internal_access_supported", "sdo_client_queue_supported", "sdo_routing", "sdo_split",
    "sleep_mode_selection", "sorted_coblist", "special_virtual_objects", "static_memory_specifier",
    "static_srdo_data", "target_id", "targetsettings_%1_defines", "targetsettings_%1_endianess",
    "targetsettings_%1_fullcan", "targetsettings_%1_groupfilter", "targetsettings_%1_name",
    "targetsettings_%1_targetid", "targetsettings_active", "targetsettings_cnt", "transmitbuffersize",
    "uds_bl_setting", "uds_client_partial_download", "uds_only_appl_security_check", "uds_only_appl_session_check",
    "uds_server_active", "udsclient_supported", "udsserver_supported", "usdo_client_domain_read_ind_function",
    "usdo_client_domain_write_ind_function", "usdo_client_enabled", "usdo_client_read_ind_function",
    "usdo_client_write_ind_function", "usdo_server_domain_read_ind_function",
    "usdo_server_domain_write_ind_function", "usdo_server_enabled", "usdo_server_ind_check_write_function",
    "usdo_server_read_finished_ind_function", "usdo_server_read_ind_function", "usdo_server_write_ind_function",
    "usdo_split_indication_supported", "use_core_headers", "user_defines", "fct_can", "fct_cfgman", "fct_comm",
    "fct_emcy", "fct_emcy_consumer", "fct_errctrl", "fct_finished", "fct_flyma", "fct_led_green", "fct_led_red",
    "fct_lss", "fct_lss_master", "fct_manager", "fct_mpdo", "fct_nmt", "fct_pdo", "fct_pdo_receive",
    "fct_pdo_received", "fct_pdo_sync", "fct_pdo_update", "fct_sdo_client_read", "fct_sdo_client_write",
    "fct_sdo_server_check_write", "fct_sdo_server_read", "fct_sdo_server_write", "fct_srd", "fct_store",
    "fct_store_clear", "fct_store_save", "fct_sync", "fct_sync_finished", "fct_time"
};

const char *const knownJ1939Items[] = {
    "addresscapable", "bamsupport", "bitwisemapping", "cmdtsupport", "diagsupport", "diagsupport_dm%1",
    "diagsupport_dmtool%1", "diagtoolsupport", "dynsupport", "j1939fd_11bitmultipg", "nmea2000support",
    "propsupport", "recalladdrclaims", "requestsupport", "safetysupport", "spnchanged"
};

template <std::size_t N>
bool listed(const char *const (&items)[N], const QString &item)
{
    return std::any_of(std::begin(items), std::end(items), [&item](const char *pattern) { return ValueRanges::namesItem(pattern, item); });
}

} // namespace

DatabaseModifier::DatabaseModifier(ObjectDataBase *db)
    : QObject(nullptr)
    , database(db)
{
}

bool DatabaseModifier::setModifierFile(QString path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.size() <= 10)
        return false;
    modifierFile = path;
    return true;
}

bool DatabaseModifier::applyModifierFile()
{
    // J1939Settings writes are refused while the update block is set.
    if (database)
        database->setBlockUpdates(false);
    qCDebug(lcDatabase) << Q_FUNC_INFO << "Applying " << modifierFile;

    errorLine.clear();
    errorNumber = 0;
    malformed = false;
    refusal.clear();
    fileRefusals.clear();
    commitFailure.clear();
    encodingRefusal.clear();
    notes.clear();

    QFile file(modifierFile);
    if (!database || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        commitFailure = file.errorString();
        return false;
    }
    encodingRefusal = EightBitText::wideRefusal(modifierFile, data);
    if (!encodingRefusal.isEmpty())
        return false;
    EightBitText::Encoding encoding = EightBitText::Encoding::Utf8;
    const QStringList lines =
        EdsIniFile::unifyLineEnds(EightBitText::decode(data, &encoding)).split(QLatin1Char('\n'));
    if (encoding == EightBitText::Encoding::Windows1252)
        notes << EightBitText::windows1252Remark(modifierFile);

    struct Setting
    {
        int number;
        QString line;
        QStringList fields;
    };
    QList<Setting> settings;
    int number = 0;
    for (const QString &line : lines) {
        ++number;
        qCDebug(lcDatabase) << line;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        settings.append({number, line, line.split(QLatin1Char(':'))});
    }
    const auto failAt = [this](const Setting &setting, const QString &why) {
        errorLine = setting.line;
        errorNumber = setting.number;
        refusal = why;
        return false;
    };

    // Every line is checked before the first is written, so a refused file changes nothing.
    for (const Setting &setting : std::as_const(settings)) {
        bool noSettingLine = false;
        const QString reason = refusalOf(setting.fields, &noSettingLine);
        if (reason.isEmpty() && !noSettingLine)
            continue;
        malformed = noSettingLine;
        return failAt(setting, reason);
    }
    if (settings.isEmpty())
        return false;

    // The values are checked in the project as the whole file leaves it, so that the order of
    // the lines does not matter (a node-ID 0 and the node-ID function that allows it) and no
    // line passes that only the project before the file allowed. A refusal whose rule read an
    // item the file sets refuses the file though the project had it before: a total or a rule
    // names no value, so the file may have changed what it is made of under the same words.
    // Problems the project had before and the file leaves alone are the model check's to name.
    const QStringList before = ValueRanges::settingRefusals(database);
    const auto stored = [this](const QStringList &fields) {
        return fields.at(0) == QLatin1String("GeneralSettings") ? database->getGeneralSetting(fields.at(1))
                                                                : database->getJ1939Setting(fields.at(1));
    };
    bool writeFailed = false;
    const bool applied = database->runInTransaction([&]() {
        QHash<QString, qsizetype> lastLineOf;
        for (qsizetype i = 0; i < settings.size(); ++i) {
            const Setting &setting = settings.at(i);
            const QStringList &fields = setting.fields;
            lastLineOf.insert(fields.at(0) + QLatin1Char(':') + fields.at(1), i);
            const bool written = fields.at(0) == QLatin1String("GeneralSettings")
                                     ? database->setGeneralSetting(fields.at(1), fields.at(2))
                                     : database->setJ1939Setting(fields.at(1), fields.at(2));
            if (!written) {
                writeFailed = true;
                return failAt(setting, QString());
            }
        }
        // The value an item ends with is the line that set it last.
        const QList<quint8> lines = ProjectLines::fromNodes(database->getNodeList());
        for (qsizetype i = 0; i < settings.size(); ++i) {
            const QStringList &fields = settings.at(i).fields;
            if (lastLineOf.value(fields.at(0) + QLatin1Char(':') + fields.at(1)) != i)
                continue;
            // A line type the open refuses would leave a project that, once saved, opens no more.
            if (fields.at(0) == QLatin1String("GeneralSettings")) {
                for (const quint8 line : lines) {
                    if (fields.at(1) != ProjectLines::lineTypeItem(line))
                        continue;
                    if (const QString refusal = ProjectLines::typeRefusal(line, stored(fields)); !refusal.isEmpty())
                        return failAt(settings.at(i), refusal);
                }
            }
            const QString reason = ValueRanges::storedRefusal(database, fields.at(0), fields.at(1), stored(fields));
            if (!reason.isEmpty())
                return failAt(settings.at(i), reason);
        }
        // A refusal concerns the file when its rule read an item the file sets.
        const auto concernsFile = [&settings](const SettingRefusal &found) {
            return std::any_of(settings.cbegin(), settings.cend(), [&found](const Setting &setting) {
                return found.concerns(setting.fields.at(0), setting.fields.at(1));
            });
        };
        for (const SettingRefusal &found : ValueRanges::settingRules(database)) {
            if (!before.contains(found.text) || concernsFile(found))
                fileRefusals.append(found.text);
        }
        return fileRefusals.isEmpty();
    });
    if (!applied && !writeFailed && refusal.isEmpty() && fileRefusals.isEmpty()) {
        // The lines were written and passed, but could not be committed.
        commitFailure = database->getLastError();
        if (commitFailure.isEmpty())
            commitFailure = tr("The project did not take the changes.");
    }
    return applied;
}

QString DatabaseModifier::refusalOf(const QStringList &fields, bool *noSettingLine) const
{
    // Fields are used exactly as written; a value cannot hold ":". A line skipped would leave a
    // setting the caller asked for as it was.
    if (fields.size() != 3
        || (fields.at(0) != QLatin1String("GeneralSettings") && fields.at(0) != QLatin1String("J1939Settings"))) {
        *noSettingLine = true;
        return QString();
    }
    const QString &table = fields.at(0);
    const QString &item = fields.at(1);
    const bool general = table == QLatin1String("GeneralSettings");
    // An item the project does not hold and no page edits would be stored and read by nothing:
    // a misspelt name changes no setting.
    const bool known = ValueRanges::setting(table, item)
                       || (general ? listed(knownGeneralItems, item) || database->hasGeneralSetting(item)
                                   : listed(knownJ1939Items, item) || database->getJ1939SettingItems().contains(item));
    if (!known)
        return tr("The project has no setting %1 \"%2\".").arg(table, item);
    // The values are checked once the whole file is in (applyModifierFile).
    return QString();
}

QString DatabaseModifier::getErrorLine() const
{
    return errorLine;
}

QString DatabaseModifier::failureReason() const
{
    if (!encodingRefusal.isEmpty())
        return encodingRefusal;
    if (!fileRefusals.isEmpty())
        return tr("%1 is refused, nothing of it was applied: the project as its lines leave it fails the check: %2")
            .arg(modifierFile, fileRefusals.join(QLatin1Char(' ')));
    if (!commitFailure.isEmpty())
        return tr("%1 could not be applied, nothing of it was kept: %2").arg(modifierFile, commitFailure);
    if (errorNumber == 0)
        return tr("%1 holds no setting line that could be applied.").arg(modifierFile);
    if (!refusal.isEmpty())
        return tr("Line %1 of %2, \"%3\", is refused: %4").arg(errorNumber).arg(modifierFile, errorLine, refusal);
    if (malformed)
        return tr("Line %1 of %2, \"%3\", is no setting line \"GeneralSettings:item:value\" or "
                  "\"J1939Settings:item:value\".")
            .arg(errorNumber)
            .arg(modifierFile, errorLine);
    return tr("Line %1 of %2, \"%3\", could not be applied; nothing of the file was kept.")
        .arg(errorNumber)
        .arg(modifierFile, errorLine);
}
