/*
 * Builds a settings page for CANopen stack options kept in the project's object database, and
 * keeps it in step with that database. The constructor fills three setting tables, an indications
 * table and the USDO tables in code, and records each stored cell as a Row or Cell with its
 * database key. load() copies stored values into the widgets. saveData() writes them back through
 * write(), which skips values editedSinceLoad reports unchanged and gathers refused keys into one
 * report. updateData() decides from each change notice whether to reload, and lineHandle() saves
 * the shown line before moving to another. Checkbox handlers lock or unlock the rows that depend
 * on SDO block transfer and the client queue.
 */
#include "settingstexts.h"
#include "canopenstacksettingsformv4.h"

#include "guihelper.h"
#include "helper.h"
#include "settingsimport.h"
#include "storedflag.h"

#include "database/valueranges.h"
#include "ui_canopenstacksettingsformv4.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QSet>

namespace {


// Turns a check state into the stored text of a flag; load() compares group box flags against
// SettingsTexts::flagOn, so both directions use the same two texts.
QString flagText(bool on)
{
    return on ? SettingsTexts::flagOn : SettingsTexts::flagOff;
}

// Rows of tblOptional whose rules the page applies.
constexpr int lssRow = 0;
// Each constant must equal the row given to its Spec in buildSettingRows; e.g. blockTransferRow 4
// is the "SDO Block Transfer supported" spec, and a mismatch would attach a rule to the wrong
// cell.
constexpr int sleepModeRow = 2;
constexpr int blockTransferRow = 4;
constexpr int blockSizeRow = 5;
constexpr int blockMinDataRow = 6;
constexpr int blockCrcRow = 7;
constexpr int clientQueueRow = 8;
constexpr int clientQueueSizeRow = 9;
constexpr int queueInternalAccessRow = 10;
constexpr int limitCheckRow = 11;
// Row 26 of tblOptional has no Spec: buildSettingRows fills it separately, and since it is in no
// Row it is never loaded or saved.
constexpr int isoTpRow = 26;

// Rows of tblIndications: the two LED rows edit the one item "event_led".
constexpr int ledRedRow = 26;
// Indices into the indication spec array: 26 is "LED Red Event" and 27 is "LED Green Event", and
// both carry the count key event_led.
constexpr int ledGreenRow = 27;

// The items "Import Settings" copies, with the values of every line.
const QStringList importedKeys = {
    "applicationheader", "co_node_id", "nmtmaster", "receivebuffersize", "transmitbuffersize",
    "event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write", "event_pdo", "event_nmt",
    "event_errctrl", "event_sync", "event_sync_finished", "event_finished", "event_led", "event_can",
    "event_sdo_client_read", "event_sdo_client_write", "event_emcy", "event_emcy_consumer", "event_time",
    "event_store", "event_lss", "event_manager", "event_mpdo", "event_pdo_update", "lss_supported",
    "canfd_supported", "init_static_variables", "compact_array_description", "generate_generation_counter",
    "generate_string_defaults", "user_defines", "hw_defines", "sleep_wait_time", "sleep_mode_selection",
    "sdo_blocktransfer_supported", "sdo_blocktransfer_crc_supported", "sdo_blocktransfer_min_data",
    "sdo_blocktransfer_block_size"};

// Makes a column-0 label cell; clearing only ItemIsEditable keeps the default selectable and
// enabled flags, so a read-only label can still be selected.
QTableWidgetItem *labelItem(const QString &text, const QString &toolTip, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    item->setToolTip(toolTip);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

// The quint8 argument is ignored. The tables must be built before the signal hookups below,
// because blockTransferBox and clientQueueBox are only created inside buildSettingRows.
CANopenStackSettingsFormV4::CANopenStackSettingsFormV4(quint8, QWidget *parent)
    : BaseMainForm(parent)
    , ui(new Ui::CANopenStackSettingsFormV4)
{
    ui->setupUi(this);
    ui->tabWidget->setCurrentIndex(0);
    buildSettingRows();
    buildIndicationRows();
    buildUsdoTab();

    // stateChanged delivers an int; it is cast to Qt::CheckState so load() can call the same
    // handlers with a box's checkState().
    connect(blockTransferBox, &QCheckBox::stateChanged, this,
            [this](int state) { handleSdoBlockTransfer(Qt::CheckState(state)); });
    connect(clientQueueBox, &QCheckBox::stateChanged, this,
            [this](int state) { handleSdoClientQueue(Qt::CheckState(state)); });
    clientQueueBox->setEnabled(true);
    clientQueueBox->setCheckable(true);
    // Every edit in the indications table passes through mirrorLedCount, which ignores all cells
    // except the two LED count cells.
    connect(ui->tblIndications, &QTableWidget::itemChanged, this, &CANopenStackSettingsFormV4::mirrorLedCount);

    // The ISO-TP count row and the two ISO-TP indication rows 36 and 37 are built but stay out of
    // sight.
    ui->tblOptional->hideRow(isoTpRow);
    ui->tblIndications->hideRow(36);
    ui->tblIndications->hideRow(37);
    // Rows are sized only after all labels and cell widgets exist, so long labels get their full
    // height.
    for (QTableWidget *table : findChildren<QTableWidget *>())
        table->resizeRowsToContents();
    showLine();
    // Domain row 1, the client domain indication size, has no stored key and stays hidden.
    ui->tblUsdoDomain->hideRow(1);

    updateData(lineChange(ObjectDataBase::ProjectReplaced, 0));
}

CANopenStackSettingsFormV4::~CANopenStackSettingsFormV4()
{
    // The Ui object is created with new in the constructor and owned by the form, so it is deleted
    // here.
    delete ui;
}

// ---- Building the tables -----------------------------------------------------------------------

void CANopenStackSettingsFormV4::buildSettingRows()
{
    // One stored setting: where its cells sit, the key that is read and written, the widget kind,
    // whether the value is per line, and when saving writes it.
    struct Spec
    {
        QTableWidget *table;
        int row;
        QString label;
        QString labelTip;
        QString valueTip;
        // Key under GeneralSettings; it supplies the default shown before loading and the range
        // used by checkRange.
        QString key;
        Kind kind;
        // perLine rows are read and written for currentLine; all other rows hold one project-wide
        // value.
        bool perLine;
        // Decides whether saveSettingRow writes the row at all, depending on the block transfer or
        // client queue box.
        Written written;
    };
    // Builds a tooltip from a define name and optional text; e.g. define("CO_SDO_BLOCK_SIZE",
    // "1..127") gives "CO_SDO_BLOCK_SIZE - 1..127", and an empty text gives the bare name.
    const auto define = [](const char *name, const QString &text = QString()) {
        return text.isEmpty() ? QString::fromLatin1(name) : QString::fromLatin1(name) + QStringLiteral(" - ") + text;
    };
    QTableWidget *line = ui->tblCANopenLine;
    QTableWidget *common = ui->tblCANopen;
    QTableWidget *opt = ui->tblOptional;
    const Written always = Written::Always;
    const QString srdoLabelTip = tr("SRDO for CANopen, SDG for J1939");
    // In save order; each names its table row.
    const QList<Spec> specs = {
        {line, 0, tr("CANopen NMT functionality"),
         tr("<html><head/><body><p>The device is an NMT slave or an NMT master (or either); the code of the "
            "chosen role is linked and initialised.</p></body></html>"),
         QString(), QStringLiteral("nmtmaster"), Kind::ByteCombo, true, always},
        {line, 1, tr("CANopen Default Node-ID"), define("CO_NODE_IDS", tr("default node-ID, 1-127 or 255")),
         tr("1-127 or 255. Comma-separated values for multi-line or multi-protocol devices. E.g. 10,4 or 111,0 if "
            "the 2nd lines e.g. uses J1939."),
         QStringLiteral("co_node_id"), Kind::Text, true, always},
        {line, 2, tr("CANopen Node-ID function"),
         define("CO_NODE_ID_FUNCTIONS", tr("function that gives the node-ID at start-up")),
         tr("Specify a function name without parantheses or a valid function pointer."),
         QStringLiteral("co_node_id_fct"), Kind::Text, true, always},
        {line, 3, tr("Overwrite pre-defined connection set"),
         tr("Generates a function that can be called in the load-indication function to overwrite the pre-defined "
            "connection set by user-defined COB-Ids as defined in the tool."),
         QString(), QStringLiteral("overwrite_predef"), Kind::ByteFlag, true, always},
        {common, 1, tr("Sorted COB List"),
         define("CORE_SORTED_COB_LIST", tr("faster with many COB-IDs, needs more RAM")), QString(),
         QStringLiteral("sorted_coblist"), Kind::Flag, false, always},
        {common, 2, tr("Only one COB for HB Consumer"),
         define("CO_ONE_HB_CONSUMER_COB", tr("one COB for all heartbeat consumers")), QString(),
         QStringLiteral("only_one_hb_buffer"), Kind::Flag, false, always},
        {common, 0, tr("application header file(s) "),
         tr("name of header files containing external declarations of application variables used in the object "
            "dictionary, space-separeted"),
         QString(), QStringLiteral("applicationheader"), Kind::Text, false, always},
        {opt, 0, tr("LSS (Layer Setting Services) supported"), define("CO_LSS_SUPPORTED"), define("CO_LSS_SUPPORTED"),
         QStringLiteral("lss_supported"), Kind::Flag, false, always},
        {opt, 1, tr("LSS (Layer Setting Services) Inquiry services supported"), define("CO_LSS_INQUIRY_SERVICES"),
         define("CO_LSS_INQUIRY_SERVICES"), QStringLiteral("lss_inquiry_supported"), Kind::Flag, false, always},
        {opt, 2, tr("Sleep Mode Support"), QString(), QString(), QStringLiteral("sleep_mode_selection"), Kind::Combo,
         false, always},
        {opt, 3, tr("Sleep Mode Waiting Time (ms)"), define("CO_SLEEP_WAITTIME"), define("CO_SLEEP_WAITTIME"),
         QStringLiteral("sleep_wait_time"), Kind::Text, false, always},
        {opt, 4, tr("SDO Block Transfer supported"), define("CO_SDO_BLOCK"), define("CO_SDO_BLOCK"),
         QStringLiteral("sdo_blocktransfer_supported"), Kind::Flag, false, always},
        {opt, 5, tr("SDO Block Transfer Block Size"), define("CO_SDO_BLOCK_SIZE"), define("CO_SDO_BLOCK_SIZE", "1..127"),
         QStringLiteral("sdo_blocktransfer_block_size"), Kind::Text, false, Written::WithBlockTransfer},
        {opt, 6, tr("SDO Block Transfer use for data  of [n] bytes or larger"), define("CO_SDO_BLOCK_MIN_SIZE"),
         define("CO_SDO_BLOCK_MIN_SIZE"), QStringLiteral("sdo_blocktransfer_min_data"), Kind::Text, false,
         Written::WithBlockTransfer},
        {opt, 7, tr("SDO Block Transfer CRC Support"), define("CO_SDO_BLOCK_CRC"), define("CO_SDO_BLOCK_CRC"),
         QStringLiteral("sdo_blocktransfer_crc_supported"), Kind::Flag, false, Written::WithBlockTransfer},
        {opt, 8, tr("SDO Client Queue Support"), define("CO_SDO_QUEUE"), define("CO_SDO_QUEUE"),
         QStringLiteral("sdo_client_queue_supported"), Kind::Flag, false, always},
        {opt, 9, tr("SDO Client Queue Length"), define("CO_SDO_QUEUE_LEN"), define("CO_SDO_QUEUE_LEN"),
         QStringLiteral("sdo_client_queue_size"), Kind::Text, false, Written::WithClientQueue},
        {opt, 10, tr("SDO Client Queue internal access supported"), define("CO_SDOQUEUE_INTERNAL_ACCESS"),
         define("CO_SDOQUEUE_INTERNAL_ACCESS"), QStringLiteral("sdo_client_queue_internal_access_supported"),
         Kind::Flag, false, always},
        {opt, 11, tr("SDO Limit Check (at SDO Server write access)"), define("CO_CONFIG_CHECK_LIMITS"),
         define("CO_CONFIG_LIMIT_CHECK"), QStringLiteral("limit_check"), Kind::Flag, false, always},
        {opt, 12, tr("SDO Domain Indication Size (at SDO server read/write access)"),
         define("CO_SSDO_DOMAIN_CNT", tr("number of messages; the size in bytes is 7 times it")),
         define("CO_SSDO_DOMAIN_CNT", tr("number of messages; the size in bytes is 7 times it")),
         QStringLiteral("event_ssdo_domain_counter"), Kind::Text, false, always},
        {opt, 13, tr("SDO Client Domain Write with special callback for partial data provision"),
         define("CO_EVENT_CSDO_DOMAIN_WRITE"), define("CO_EVENT_CSDO_DOMAIN_WRITE"),
         QStringLiteral("csdo_write_special"), Kind::Flag, false, always},
        {opt, 14, tr("Routing for Emergency supported (CiA 302-7)"), define("CO_EMCY_NETWORKING"),
         define("CO_EMCY_NETWORKING"), QStringLiteral("emcy_routing"), Kind::Flag, false, always},
        {opt, 15, tr("Routing for SDO supported (CiA 302-7)"), define("CO_SDO_NETWORKING"), define("CO_SDO_NETWORKING"),
         QStringLiteral("sdo_routing"), Kind::Flag, false, always},
        {opt, 16, tr("NMT Bootup Manager supported (CiA 302-2)"), define("CO_BOOTUP_MANAGER"),
         define("CO_BOOTUP_MANAGER"), QStringLiteral("bootup_manager"), Kind::Flag, false, always},
        {opt, 17, tr("Configuration Manager supported (CiA 302-2)"), define("CO_CFG_MANAGER"), define("CO_CFG_MANAGER"),
         QStringLiteral("config_manager"), Kind::Flag, false, always},
        {opt, 18, tr("SDO Split Indication supported"), define("CO_SDO_SPLIT_INDICATION"),
         define("CO_SDO_SPLIT_INDICATION"), QStringLiteral("sdo_split"), Kind::Flag, false, always},
        {opt, 19, tr("SRDO Loop Counter"), srdoLabelTip,
         define("SRDO_LOOP_COUNTER", tr("timer interrupts allowed until the main loop must have run")),
         QStringLiteral("srdo_loop_counter"), Kind::Text, false, always},
        {opt, 20, tr("SRDO  Timer Interval in µs"), srdoLabelTip, define("CO_SRDO_TIMER_INTERVAL"),
         QStringLiteral("co_srdo_interval"), Kind::Text, false, always},
        {opt, 21, tr("static declaration for objects mapped in SRDO"),
         tr("Objects mapped into SRDOs are generated static in gen_srdo.c."),
         tr("Objects mapped into SRDOs are generated static in gen_srdo.c."), QStringLiteral("static_srdo_data"),
         Kind::Flag, false, always},
        {opt, 22, tr("ignore SRDO rx data validation"), tr("The receive validation of SRDO data is switched off."),
         tr("The receive validation of SRDO data is switched off."), QStringLiteral("ignore_srdo_data_validation"),
         Kind::Flag, false, always},
        {opt, 23, tr("ask before each gen_srdo.c generation"), tr("The tool asks before each gen_srdo.c generation."),
         tr("The tool asks before each gen_srdo.c generation."), QStringLiteral("ask_gen_srdo"), Kind::Flag, false,
         always},
        {opt, 24, tr("Dynamic Object Dictionary supported"),
         define("CO_DYNAMIC_OBJDIC", tr("A dynamic object dictionary requires malloc() on the target system.")),
         define("CO_DYNAMIC_OBJDIC", tr("A dynamic object dictionary requires malloc() on the target system.")),
         QStringLiteral("dynod"), Kind::Flag, false, always},
        {opt, 25, tr("Bitwise PDO Mapping"), define("CO_PDO_BIT_MAPPING"), define("CO_PDO_BIT_MAPPING"),
         QStringLiteral("bitwise_mapping"), Kind::Flag, false, always},
        {opt, 27, tr("ID Negotiation supported"), define("CO_IDNEGO_SUPPORTED"), define("CO_IDNEGO_SUPPORTED"),
         QStringLiteral("idnego_supported"), Kind::Flag, false, always},
        {opt, 28, tr("0x1010 auto-store handled by application"),
         define("CO_AUTO_STORE_HANDLED_BY_APPLICATION",
                tr("object 0x1010 may be set to auto-store; the application implements it")),
         define("CO_AUTO_STORE_HANDLED_BY_APPLICATION",
                tr("object 0x1010 may be set to auto-store; the application implements it")),
         QStringLiteral("1010autostore_by_application"), Kind::Flag, false, always},
        {opt, 29, tr("Max. Slave Assignment Count"),
         tr("Smaller than the number of sub-indices of object 0x1F81; for the NMT bootup manager only."),
         tr("Smaller than the number of sub-indices of object 0x1F81; for the NMT bootup manager only."),
         QStringLiteral("max_slave_assignment"), Kind::Text, false, always},
        {opt, 30, tr("Flying Master supported"), QString(), QString(), QStringLiteral("flyma_supported"), Kind::Flag,
         false, always},
    };
    // Label items that stay editable, as the form has always had them.
    const QSet<int> editableOptionalLabels = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 20, 21, 22, 23, 27, 29, 30};
    // In tblCANopen only rows 1 and 2 keep editable labels; tblCANopenLine is in neither set, so
    // all its labels are read-only.
    const QSet<int> editableCommonLabels = {1, 2};

    // rows keeps the spec order, and load() and saveData() walk it, so each governing row (block
    // transfer 4, client queue 8) comes before the rows it gates.
    for (const Spec &spec : specs) {
        const bool labelEditable = (spec.table == opt && editableOptionalLabels.contains(spec.row))
                                   || (spec.table == common && editableCommonLabels.contains(spec.row));
        spec.table->setItem(spec.row, 0, labelItem(spec.label, spec.labelTip, labelEditable));
        // Each value item starts with the GeneralSettings default. On checkbox and combo rows it
        // lies under the cell widget, and only text rows read or write the item.
        auto *value = new QTableWidgetItem(ValueRanges::defaultValue(QStringLiteral("GeneralSettings"), spec.key));
        value->setToolTip(spec.valueTip);
        // A screen reader names the cell by its row; the cell's own name is its value.
        const QString name = spec.label.simplified();
        value->setData(Qt::AccessibleDescriptionRole, name);
        spec.table->setItem(spec.row, 1, value);
        if (spec.kind == Kind::Flag || spec.kind == Kind::ByteFlag) {
            auto *box = new QCheckBox;
            box->setToolTip(spec.valueTip);
            box->setAccessibleName(name);
            // StoredFlag::watch is paired with StoredFlag::show in loadSettingRow and
            // StoredFlag::kept in saveSettingRow; when kept() is true the row is not written.
            StoredFlag::watch(box);
            spec.table->setCellWidget(spec.row, 1, box);
            // The two boxes whose state gates other rows are remembered, both for the rule
            // handlers and for saveSettingRow's gating.
            if (spec.table == opt && spec.row == blockTransferRow)
                blockTransferBox = box;
            else if (spec.table == opt && spec.row == clientQueueRow)
                clientQueueBox = box;
        } else if (spec.kind == Kind::ByteCombo) {
            auto *box = new QComboBox;
            // Item index equals the stored number: 0 is slave, 1 master, 2 either. saveSettingRow
            // writes the index back as text.
            box->addItem(tr("NMT Slave"), 0);
            box->addItem(tr("NMT Master"), 1);
            box->addItem(tr("NMT Master or Slave"), 2);
            GuiHelper::setAccessibleLabel(box, name);
            spec.table->setCellWidget(spec.row, 1, box);
        } else if (spec.kind == Kind::Combo) {
            auto *box = new QComboBox;
            // Sleep mode is stored as the item index: 0 for No, 1 for CiA 447, 2 for CiA 454.
            box->addItems({QStringLiteral("No"), QStringLiteral("CiA 447"), QStringLiteral("CiA 454")});
            GuiHelper::setAccessibleLabel(box, name);
            spec.table->setCellWidget(spec.row, 1, box);
        }
        // Every spec row, whatever its kind, becomes a Row so that load and save can reach it.
        rows.append({spec.table, spec.row, spec.key, spec.kind, spec.perLine, spec.written});
        // Only text rows get a range check, since checkboxes and combos cannot hold a free value.
        if (spec.kind == Kind::Text)
            checkRange(spec.table, spec.row, spec.key);
    }
    // The ISO-TP row gets its cells directly and no Row entry, so nothing reads or writes its
    // value.
    opt->setItem(isoTpRow, 0, labelItem(tr("ISO-TP Connection Count"), define("ISOTP_CONNECTION_CNT"), false));
    opt->setItem(isoTpRow, 1, new QTableWidgetItem);
}

void CANopenStackSettingsFormV4::buildIndicationRows()
{
    // countKey/functionKey: the item of the cell; nullptr a disabled cell; "" an editable cell
    // that is not stored.
    struct Spec
    {
        // Text of the vertical header; it is passed through tr().
        const char *event;
        const char *countKey;
        const char *functionKey;
        // Tooltip of the count cell, or nullptr for none.
        const char *countTip;
    };
    // The index in this array is the table row; ledRedRow, ledGreenRow and the rows hidden
    // elsewhere (4, 12-14, 36, 37) refer to these positions.
    static const Spec specs[] = {
        {"CAN Event", "event_can", "fct_can", "CO_EVENT_DYNAMIC_CAN"},
        {"Communication Event", nullptr, "fct_comm", "(same values as above)"},
        {"SDO Server Read", "event_sdo_server_read", "fct_sdo_server_read", "CO_EVENT_DYNAMIC_SDO_SERVER_READ"},
        {"SDO Server Write ", "event_sdo_server_write", "fct_sdo_server_write", "CO_EVENT_DYNAMIC_SDO_SERVER_WRITE"},
        {"SDO Server Check Write", "event_sdo_server_check_write", "fct_sdo_server_check_write",
         "CO_EVENT_DYNAMIC_SDO_SERVER_CHECK_WRITE"},
        {"SDO Server Domain Write", "event_ssdo_domain_write", nullptr, "CO_EVENT_DYNAMIC_SSDO_DOMAIN_WRITE"},
        {"SDO Server Domain Read", "event_ssdo_domain_read", nullptr, "CO_EVENT_DYNAMIC_SSDO_DOMAIN_READ"},
        {"SDO Client Read ", "event_sdo_client_read", "fct_sdo_client_read", "CO_EVENT_DYNAMIC_SDO_CLIENT_READ"},
        {"SDO Client Write", "event_sdo_client_write", "fct_sdo_client_write", "CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE"},
        {"SDO Network Client Event", "event_sdorouter", nullptr, "CO_EVENT_DYNAMIC_NETWORK_SDOCLIENT_USER"},
        {"SDO Requesting Device (SRD) event", "event_srd", "", "CO_EVENT_DYNAMIC_SRD"},
        {"PDO Event", "event_pdo", "fct_pdo", "This setting here is valid for the 3 settings below. CO_EVENT_DYNAMIC_PDO"},
        {"PDO Event (asynchronous)", nullptr, "", nullptr},
        {"PDO Event (synchronous)", nullptr, "", nullptr},
        {"PDO RPDO Timeout Event", nullptr, "", nullptr},
        {"PDO Update Event", "event_pdo_update", "fct_pdo_update", "CO_EVENT_DYNAMIC_PDO_UPDATE"},
        {"MPDO Event", "event_mpdo", "fct_mpdo", "CO_EVENT_DYNAMIC_MPDO"},
        {"NMT Event", "event_nmt", "fct_nmt", "CO_EVENT_DYNAMIC_NMT"},
        {"NMT Error Control Event", "event_errctrl", "fct_errctrl", "CO_EVENT_DYNAMIC_ERRCTRL"},
        {"Store/Restore/LOAD Event", "event_store", nullptr, "CO_EVENT_DYNAMIC_STORE (value for all 3 events below)"},
        {"Load Event", nullptr, "fct_store", nullptr},
        {"Clear Event", nullptr, "fct_store_clear", nullptr},
        {"Save Event", nullptr, "fct_store_save", nullptr},
        {"GFC Event", "event_gfc", nullptr, "CO_EVENT_DYNAMIC_GFC"},
        {"SYNC Event", "event_sync", "fct_sync", "CO_EVENT_DYNAMIC_SYNC"},
        {"SYNC Event finished", "event_sync_finished", "fct_sync_finished", "CO_EVENT_DYNAMIC_SYNC_FINISHED"},
        {"LED Red Event", "event_led", "fct_led_red", "CO_EVENT_DYNAMIC_LED"},
        {"LED Green Event", "event_led", "fct_led_green", "CO_EVENT_DYNAMIC_LED"},
        {"Emergency Producer Event", "event_emcy", "fct_emcy", "CO_EVENT_DYNAMIC_EMCY"},
        {"Emergency Consumer Event", "event_emcy_consumer", "fct_emcy_consumer", "CO_EVENT_DYNAMIC_EMCY_CONSUMER"},
        {"Time Stamp Consumer Event", "event_time", "fct_time", "CO_EVENT_DYNAMIC_TIME"},
        {"LSS Event", "event_lss", "fct_lss", "CO_EVENT_DYNAMIC_LSS"},
        {"NMT Bootup Manager Event", "event_manager", "fct_manager", "CO_EVENT_DYNAMIC_MANAGER"},
        {"Configuration Manager Event", "event_cfg", "fct_cfgman", "CO_EVENT_DYNAMIC_CFG_MAN"},
        {"Flying Master Event", "event_flyma", "fct_flyma", "CO_EVENT_DYNAMIC_FLYMA"},
        {"Object Changed Event", "object_changed_event", nullptr, "CO_EVENT_DYNAMIC_OBJECT_CHANGED"},
        {"ISO-TP Server Event", "", nullptr, "ISOTP_EVENT_DYNAMIC_SERVER"},
        {"ISO-TP Client Event", "", nullptr, "ISOTP_EVENT_DYNAMIC_CLIENT"},
        {"ID Negotiation Event", "event_idnego", nullptr, "CO_EVENT_DYNAMIC_IDNEGO"},
    };
    // Compilation fails unless there are exactly 39 entries, so the fixed row numbers used
    // elsewhere keep their meaning.
    static_assert(std::size(specs) == 39);
    QTableWidget *table = ui->tblIndications;
    auto *countHeader = new QTableWidgetItem(tr("No of dynamic functions"));
    countHeader->setToolTip(tr("Number of indication functions that may be registered dynamically for this event"));
    table->setHorizontalHeaderItem(0, countHeader);
    auto *functionHeader = new QTableWidgetItem(tr("Static function name"));
    functionHeader->setToolTip(tr("Name of static indication function for this event"));
    table->setHorizontalHeaderItem(1, functionHeader);

    const QString domainTip =
        tr("Enable indication function(s)/callback(s) that are called after a part of a domain is transferred.");
    // Keyed by table row: only the three PDO sub-event rows 12-14 get a function tooltip, and
    // functionTips.value gives an empty tooltip for the rest.
    const QHash<int, QString> functionTips = {
        {12, tr("Function to be called with reception of asynchronous PDOs.")},
        {13, tr("Function to be called with reception of synchronous PDOs.")},
        {14, tr("Function to be called if RPDO monitoring expires.")},
    };
    // Function cells are gathered separately and appended after all count cells, so saveData
    // writes every count before any function name.
    QList<Cell> functionCells;
    for (int row = 0; row < int(std::size(specs)); ++row) {
        const Spec &spec = specs[row];
        auto *header = new QTableWidgetItem(tr(spec.event));
        // Rows 5 and 6 are the SDO server domain write and read events, which have no function
        // cell.
        if (row == 5 || row == 6)
            header->setToolTip(domainTip);
        table->setVerticalHeaderItem(row, header);
        const auto makeCell = [&](int column, const char *key, const QString &toolTip) {
            auto *item = new QTableWidgetItem;
            item->setToolTip(toolTip);
            // A null key gives a cell with no flags at all, so it cannot be selected, edited or
            // enabled.
            if (!key)
                item->setFlags(Qt::NoItemFlags);
            table->setItem(row, column, item);
            // An empty key leaves the cell editable but unrecorded, so its text is neither loaded
            // nor saved.
            if (key && *key)
                (column == 0 ? indicationCells : functionCells).append({table, row, column, QLatin1String(key)});
        };
        makeCell(0, spec.countKey, spec.countTip ? QString::fromLatin1(spec.countTip) : QString());
        // Only count cells with a real key get a range check; function names are free text.
        if (spec.countKey && *spec.countKey)
            checkRange(table, row, 0, QLatin1String(spec.countKey));
        makeCell(1, spec.functionKey, functionTips.value(row));
    }
    indicationCells.append(functionCells);

    struct UsdoSpec
    {
        const char *event;
        const char *countKey;
        const char *functionKey;
    };
    static const UsdoSpec usdo[] = {
        {"USDO Server Read", "usdo_server_ind_read_cnt", "usdo_server_read_ind_function"},
        {"USDO Server Write", "usdo_server_ind_write_cnt", "usdo_server_write_ind_function"},
        {"USDO Server Domain Read", "usdo_server_ind_domain_read_cnt", "usdo_server_domain_read_ind_function"},
        {"USDO Server Domain Write", "usdo_server_ind_domain_write_cnt", "usdo_server_domain_write_ind_function"},
        {"USDO Client Read", "usdo_client_ind_read_cnt", "usdo_client_read_ind_function"},
        {"USDO Client Write", "usdo_client_ind_write_cnt", "usdo_client_write_ind_function"},
        {"USDO Client Domain Read", "usdo_client_ind_domain_read_cnt", "usdo_client_domain_read_ind_function"},
        {"USDO Client Domain Write", "usdo_client_ind_domain_write_cnt", "usdo_client_domain_write_ind_function"},
    };
    QTableWidget *usdoTable = ui->tblUSDOIndications;
    usdoTable->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("No of dynamic indication functions")));
    usdoTable->setHorizontalHeaderItem(1, new QTableWidgetItem(tr("static indication function name")));
    // The loop runs column by column: usdoIndicationCells lists all eight count cells, then all
    // eight function cells, and the headers are set once, on the first column.
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < int(std::size(usdo)); ++row) {
            if (column == 0)
                usdoTable->setVerticalHeaderItem(row, new QTableWidgetItem(tr(usdo[row].event)));
            usdoTable->setItem(row, column, new QTableWidgetItem);
            usdoIndicationCells.append(
                {usdoTable, row, column, QLatin1String(column == 0 ? usdo[row].countKey : usdo[row].functionKey)});
            if (column == 0)
                checkRange(usdoTable, row, 0, QLatin1String(usdo[row].countKey));
        }
    }
}

void CANopenStackSettingsFormV4::buildUsdoTab()
{
    // Labels are selectable and enabled but never editable; the value cell carries the label as
    // its accessible description.
    const auto fill = [](QTableWidget *table, int row, const QString &label, const QString &toolTip,
                         const QString &initial) {
        auto *item = new QTableWidgetItem(label);
        item->setToolTip(toolTip);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, 0, item);
        auto *value = new QTableWidgetItem(initial);
        value->setData(Qt::AccessibleDescriptionRole, label);
        table->setItem(row, 1, value);
    };
    fill(ui->tblServer, 0, tr("USDO Server Connection count"), QStringLiteral("CO_USDO_SERVER_MAX_CON"),
         ValueRanges::defaultValue(QStringLiteral("GeneralSettings"), QStringLiteral("usdo_server_cnt")));
    // Server row 1 has no stored key, and load() hides it each time.
    fill(ui->tblServer, 1, tr("USDO Server Domain Indication Size in CAN FD messages (60 bytes)"), QString(), QString());
    fill(ui->tblClient, 0, tr("USDO Client Connection Count"), QStringLiteral("CO_USDO_CLIENT_MAX_CON"), QString());
    // Both USDO tables keep their value in column 1, which is the column the three-argument
    // checkRange uses.
    checkRange(ui->tblServer, 0, QStringLiteral("usdo_server_cnt"));
    checkRange(ui->tblClient, 0, QStringLiteral("usdo_client_cnt"));

    QTableWidget *domain = ui->tblUsdoDomain;
    domain->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("value")));
    const QStringList headers = {tr("USDO Domain Indication size in multiple of 60 bytes"),
                                 tr("USDO Client Domain Indication size in multiple of 60 bytes"),
                                 tr("USDO Server Split Indication support")};
    for (int row = 0; row < headers.size(); ++row) {
        domain->setVerticalHeaderItem(row, new QTableWidgetItem(headers.at(row)));
        auto *item = new QTableWidgetItem;
        item->setData(Qt::AccessibleDescriptionRole, headers.at(row));
        domain->setItem(row, 0, item);
    }
    // Only the server domain size in row 0 is range-checked; row 1 has no key and is hidden, and
    // row 2 holds a checkbox.
    checkRange(domain, 0, 0, QStringLiteral("usdo_server_domain_write_ind_size"));
    // The split checkbox sits over row 2's item; load and save touch only the checkbox.
    auto *split = new QCheckBox;
    split->setAccessibleName(headers.at(2));
    domain->setCellWidget(2, 0, split);
}

void CANopenStackSettingsFormV4::checkRange(QTableWidget *table, int row, const QString &key)
{
    // Setting tables keep their values in column 1.
    checkRange(table, row, 1, key);
}

void CANopenStackSettingsFormV4::checkRange(QTableWidget *table, int row, int column, const QString &key)
{
    // The lambda fetches currentLine each time a check runs, so the check uses the line shown at
    // edit time, not the line at build time.
    refuseOutOfRange(table, row, column, ValueRanges::generalSetting(key), [this] { return currentLine; });
}

// ---- Loading and saving ------------------------------------------------------------------------

QString CANopenStackSettingsFormV4::read(const QString &key, bool perLine)
{
    // Per-line keys are read for currentLine; all others are single project-wide values.
    return perLine ? database->getGeneralSettingForLine(key, currentLine) : database->getGeneralSetting(key);
}

bool CANopenStackSettingsFormV4::write(const QString &key, const QString &value, bool perLine)
{
    // Edits of per-line keys are tracked under a line-qualified name, so the same key on two lines
    // counts as two fields.
    const QString field = perLine ? lineKey(key, currentLine) : key;
    // An unchanged value is not written and counts as success.
    if (!editedSinceLoad(field, value))
        return true;
    const bool ok = perLine ? database->setGeneralSettingForLine(key, value, currentLine)
                            : database->setGeneralSetting(key, value);
    if (ok) {
        // The stored value becomes the new baseline, so a second save with no edit writes nothing.
        takeAsLoaded(field, value);
    } else {
        // During saveData, refused keys pile up for one report at the end. A write outside a save
        // reports at once and clears the list.
        refusedItems.append(key);
        if (!saveInProgress) {
            reportRefusedWrite(this, tr("The settings %1 have not been stored.").arg(refusedItems.join(QLatin1String(", "))),
                               database->getLastError());
            refusedItems.clear();
        }
    }
    return ok;
}

void CANopenStackSettingsFormV4::loadSettingRow(const Row &row)
{
    const QString stored = read(row.key, row.perLine);
    QWidget *widget = row.table->cellWidget(row.row, 1);
    bool ok = false;
    // The stored text is parsed once up front; only the checkbox and combo cases use the number,
    // and ok stays false for text that is not a number.
    const qint64 number = Helper::toDecimal(stored, &ok);
    switch (row.kind) {
    case Kind::Text:
        // Text rows show the stored text as it is, empty or not.
        row.table->item(row.row, 1)->setText(stored);
        return;
    case Kind::Flag:
        if (auto *box = qobject_cast<QCheckBox *>(widget))
            StoredFlag::show(box, ok && number == 1, database, row.key, stored);
        return;
    case Kind::ByteFlag:
        if (auto *box = qobject_cast<QCheckBox *>(widget))
            box->setChecked(ok && quint8(number) != 0);
        return;
    case Kind::ByteCombo:
        // "257" is the master role like "1"; a number beyond the items selects none.
        if (auto *box = qobject_cast<QComboBox *>(widget))
            box->setCurrentIndex(quint8(number));
        return;
    case Kind::Combo:
        // Empty, or no number, is the first item.
        if (auto *box = qobject_cast<QComboBox *>(widget))
            box->setCurrentIndex(number >= 0 && number < box->count() ? int(number) : -1);
        return;
    }
}

void CANopenStackSettingsFormV4::saveSettingRow(const Row &row)
{
    // A row gated on block transfer or the client queue is not written while its governing box is
    // unchecked or absent, so its stored value stays.
    if ((row.written == Written::WithBlockTransfer && !(blockTransferBox && blockTransferBox->isChecked()))
        || (row.written == Written::WithClientQueue && !(clientQueueBox && clientQueueBox->isChecked())))
        return;
    QWidget *widget = row.table->cellWidget(row.row, 1);
    QString value;
    if (row.kind == Kind::Text) {
        value = row.table->item(row.row, 1)->text();
    } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        // StoredFlag may ask to keep the stored text, and then the row is not written.
        if (StoredFlag::kept(box))
            return;
        value = flagText(box->isChecked());
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // Nothing chosen: the stored value the box cannot show is kept as it is.
        if (combo->currentIndex() < 0)
            return;
        // Both combo kinds store their index, matching how loadSettingRow reads it back.
        value = QString::number(combo->currentIndex());
    } else {
        // A flag or combo row whose widget is missing is skipped.
        return;
    }
    // write() handles the choice of line, skips unedited values and handles refusals.
    write(row.key, value, row.perLine);
}

void CANopenStackSettingsFormV4::load()
{
    for (const Row &row : std::as_const(rows)) {
        const bool clientQueue = row.table == ui->tblOptional && row.row == clientQueueRow;
        const bool internalAccess = row.table == ui->tblOptional && row.row == queueInternalAccessRow;
        if (clientQueue || internalAccess) {
            if (auto *box = qobject_cast<QCheckBox *>(row.table->cellWidget(row.row, 1))) {
                // These two boxes are enabled and made checkable again on every load, whatever
                // state other code left them in.
                box->setEnabled(true);
                box->setCheckable(true);
            }
        }
        loadSettingRow(row);
        // The rules run before the rows they govern are loaded, so a stored empty size stays
        // empty on the page.
        if (row.table == ui->tblOptional && row.row == blockTransferRow && blockTransferBox)
            handleSdoBlockTransfer(blockTransferBox->checkState());
        // clientQueue is true only for row 8, so the length row's lock follows the box that was
        // just loaded.
        if (clientQueue && clientQueueBox)
            handleSdoClientQueue(clientQueueBox->checkState());
    }

    // All indication cells are project-wide; both LED rows read event_led and so always load the
    // same count.
    for (const Cell &cell : std::as_const(indicationCells))
        cell.table->item(cell.row, cell.column)->setText(database->getGeneralSetting(cell.key));
    // Hidden on every load: row 4 (server check write) and the three PDO sub-event rows 12-14.
    for (int row : {4, 12, 13, 14})
        ui->tblIndications->hideRow(row);
    bool ok = false;
    const qint64 dynamic = Helper::toDecimal(database->getGeneralSetting(QStringLiteral("enable_dynamic")), &ok);
    // Dynamic indications default to on: only a stored number 0 clears the box, while "" or
    // non-numeric text leaves it checked.
    ui->cbDynamicIndication->setChecked(!(ok && dynamic == 0));

    // USDO enable flags and counts are per line, and any text other than flagOn means disabled.
    ui->gbServer->setChecked(read(QStringLiteral("usdo_server_enabled"), true) == SettingsTexts::flagOn);
    ui->tblServer->item(0, 1)->setText(read(QStringLiteral("usdo_server_cnt"), true));
    ui->tblServer->hideRow(1);
    ui->gbClient->setChecked(read(QStringLiteral("usdo_client_enabled"), true) == SettingsTexts::flagOn);
    ui->tblClient->item(0, 1)->setText(read(QStringLiteral("usdo_client_cnt"), true));

    // The domain size, the split flag and the USDO indication cells are project-wide.
    ui->tblUsdoDomain->item(0, 0)->setText(database->getGeneralSetting(QStringLiteral("usdo_server_domain_write_ind_size")));
    if (auto *split = qobject_cast<QCheckBox *>(ui->tblUsdoDomain->cellWidget(2, 0))) {
        const qint64 stored =
            Helper::toDecimal(database->getGeneralSetting(QStringLiteral("usdo_split_indication_supported")), &ok);
        // Split support shows as checked only for a stored 1.
        split->setChecked(ok && stored == 1);
    }
    for (const Cell &cell : std::as_const(usdoIndicationCells))
        cell.table->item(cell.row, cell.column)->setText(database->getGeneralSetting(cell.key));
    // loaded allows saveData to run. It is cleared whenever the shown line changes or is removed,
    // so nothing is written until the new line has been loaded.
    loaded = true;
}

void CANopenStackSettingsFormV4::saveData()
{
    // Nothing shown belongs to a line the project no longer has.
    if (!database || !loaded || !database->hasNode(currentLine))
        return;
    // saveInProgress batches refusals in write(), and it makes updateData ignore change notices
    // until the save ends.
    saveInProgress = true;
    // Remembered so that a line switch during the writes can be detected.
    const quint8 shownLine = currentLine;
    for (const Row &row : std::as_const(rows)) {
        // A deletion of the shown line, delivered while a write waited, ends the save: the
        // rest would land on another line.
        if (currentLine != shownLine)
            break;
        saveSettingRow(row);
    }
    // The LED rows share one item; it is written once.
    QSet<QString> written;
    // e.g. both LED rows carry event_led: the red row's cell comes first and writes it, and the
    // green row's cell is skipped.
    for (const Cell &cell : std::as_const(indicationCells)) {
        if (!written.contains(cell.key))
            write(cell.key, cell.table->item(cell.row, cell.column)->text(), false);
        written.insert(cell.key);
    }
    // The indication values and enable_dynamic are project-wide, so they are written even after a
    // line change.
    write(QStringLiteral("enable_dynamic"), flagText(ui->cbDynamicIndication->isChecked()), false);
    // Per-line USDO values are written only while the line is unchanged; otherwise they would be
    // stored under the new line.
    if (currentLine == shownLine) {
        write(QStringLiteral("usdo_server_enabled"), flagText(ui->gbServer->isChecked()), true);
        write(QStringLiteral("usdo_server_cnt"), ui->tblServer->item(0, 1)->text(), true);
        write(QStringLiteral("usdo_client_enabled"), flagText(ui->gbClient->isChecked()), true);
        write(QStringLiteral("usdo_client_cnt"), ui->tblClient->item(0, 1)->text(), true);
    }
    write(QStringLiteral("usdo_server_domain_write_ind_size"), ui->tblUsdoDomain->item(0, 0)->text(), false);
    auto *split = qobject_cast<QCheckBox *>(ui->tblUsdoDomain->cellWidget(2, 0));
    // A missing split box is saved as off.
    write(QStringLiteral("usdo_split_indication_supported"), flagText(split && split->isChecked()), false);
    for (const Cell &cell : std::as_const(usdoIndicationCells))
        write(cell.key, cell.table->item(cell.row, cell.column)->text(), false);
    saveInProgress = false;
    if (!refusedItems.isEmpty()) {
        const QString items = refusedItems.join(QLatin1String(", "));
        refusedItems.clear();
        // Refusals from the whole save appear in one message that lists every refused key.
        reportRefusedWrite(this, tr("The settings %1 have not been stored.").arg(items), database->getLastError());
    }
    // After a line switch during the save, the new line is reloaded: ProjectReplaced for
    // currentLine passes updateData's line test.
    if (currentLine != shownLine)
        updateData(lineChange(ObjectDataBase::ProjectReplaced, currentLine));
}

void CANopenStackSettingsFormV4::updateData(ObjectDataBase::ChangeSet modification)
{
    const qint32 type = modification.type;
    if (type == ObjectDataBase::NodeRemoved) {
        if (modification.line == currentLine) {
            currentLine = 0;
            loaded = false;
            showLine();
        }
    } else if (modification.line != currentLine) {
        // Settings and whole projects are announced for line 0 and hold the values of every
        // line: a page on another line reloads too, so it never saves stale values over them.
        const bool allLines = modification.line == 0 && (type == ObjectDataBase::GeneralSettingChanged || type == ObjectDataBase::ProjectReplaced);
        if (!allLines)
            return;
    }
    // Change notices that arrive while saveData runs are ignored, so load() never overwrites
    // widgets whose values are still being written.
    if (!database || saveInProgress)
        return;
    const bool reload = type == ObjectDataBase::NodeRemoved || type == ObjectDataBase::GeneralSettingChanged
                        || type == ObjectDataBase::ProjectReplaced;
    if (reload)
        load();
    // The page is enabled only when the shown line's type carries CANopen.
    setEnabled(ProjectLines::carriesCANopen(database->getLineType(currentLine)));
    // The count column follows the dynamic indication box, which load() may just have changed.
    ui->tblIndications->setColumnHidden(0, !ui->cbDynamicIndication->isChecked());
    // Called only after a reload, once every widget holds freshly loaded values.
    if (reload)
        takeShownAsLoaded();
}

// ---- Lines, expert mode, rules -----------------------------------------------------------------

void CANopenStackSettingsFormV4::showLine()
{
    // Shows the current line in the indicator and in both USDO group titles; it must follow every
    // change of currentLine.
    ui->lblLineIndicator->setText(tr("line %1").arg(currentLine));
    ui->gbServer->setTitle(tr("USDO Server (line %1)").arg(currentLine));
    ui->gbClient->setTitle(tr("USDO Client (line %1)").arg(currentLine));
}

void CANopenStackSettingsFormV4::lineHandle(uchar line)
{
    // Saving comes first, while currentLine still names the line whose values are on screen.
    saveData();
    currentLine = line;
    // Cleared until updateData below has loaded the new line.
    loaded = false;
    showLine();
    // GeneralSettingChanged for the new line matches currentLine, so updateData reloads it.
    updateData(lineChange(ObjectDataBase::GeneralSettingChanged, line));
}

void CANopenStackSettingsFormV4::handleExpertMode(bool exportModeActive)
{
    // Only the NMT role combo and the sleep mode combo follow the mode; the LSS box is enabled in
    // either mode.
    if (QWidget *nmt = ui->tblCANopenLine->cellWidget(0, 1))
        nmt->setEnabled(exportModeActive);
    if (QWidget *lss = ui->tblOptional->cellWidget(lssRow, 1))
        lss->setEnabled(true);
    if (auto *sleep = qobject_cast<QComboBox *>(ui->tblOptional->cellWidget(sleepModeRow, 1))) {
        // Each call selects index 2 (CiA 454), which the next save writes unless the page is
        // reloaded first.
        sleep->setCurrentIndex(2);
        sleep->setEnabled(exportModeActive);
    }
    ui->tblIndications->setEnabled(exportModeActive);
    // Importing settings is possible only in expert mode.
    ui->btnImportSettings->setEnabled(exportModeActive);
}

void CANopenStackSettingsFormV4::on_btnResetChanges_clicked()
{
    updateData(lineChange(ObjectDataBase::ProjectReplaced, 0));
}

void CANopenStackSettingsFormV4::on_btnImportSettings_clicked()
{
    // Without a database there is nothing to import into.
    if (!database)
        return;
    // Reloaded at once, so the page never saves its older values over the imported ones.
    if (SettingsImport::copyGeneralSettings(this, database, importedKeys))
        updateData(lineChange(ObjectDataBase::GeneralSettingChanged, currentLine));
}

void CANopenStackSettingsFormV4::handleSdoBlockTransfer(Qt::CheckState state)
{
    QTableWidget *table = ui->tblOptional;
    const bool on = state == Qt::Checked;
    const Qt::ItemFlags editable = on ? Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    // Turning block transfer on fills an empty block size with 32 and an empty minimum data size
    // with 64. Turning it off locks both cells without clearing their text.
    for (const auto &[row, fill] : {std::pair{blockSizeRow, "32"}, std::pair{blockMinDataRow, "64"}}) {
        QTableWidgetItem *item = table->item(row, 1);
        item->setFlags(editable);
        if (on && item->text().isEmpty())
            item->setText(QLatin1String(fill));
    }
    // The CRC cell holds a checkbox, so the widget is enabled or disabled as well as the item
    // under it.
    table->item(blockCrcRow, 1)->setFlags(on ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    if (QWidget *crc = table->cellWidget(blockCrcRow, 1))
        crc->setEnabled(on);
}

void CANopenStackSettingsFormV4::handleSdoClientQueue(Qt::CheckState state)
{
    // Only the queue length row follows the box; the internal access row keeps its own state.
    ui->tblOptional->item(clientQueueSizeRow, 1)
        ->setFlags(state == Qt::Checked ? Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::NoItemFlags);
}

void CANopenStackSettingsFormV4::on_cbDynamicIndication_clicked(bool checked)
{
    // Shows or hides the count column at once; updateData applies the same rule after each reload.
    ui->tblIndications->setColumnHidden(0, !checked);
}

void CANopenStackSettingsFormV4::handleLimitCheck(int state)
{
    // Any state other than Qt::Checked clears the limit check box.
    if (auto *box = qobject_cast<QCheckBox *>(ui->tblOptional->cellWidget(limitCheckRow, 1)))
        box->setChecked(state == Qt::Checked);
}

void CANopenStackSettingsFormV4::mirrorLedCount(QTableWidgetItem *item)
{
    // Only edits in the count column of the two LED rows are mirrored.
    if (!item || item->column() != 0 || (item->row() != ledRedRow && item->row() != ledGreenRow))
        return;
    QTableWidgetItem *other = ui->tblIndications->item(item->row() == ledRedRow ? ledGreenRow : ledRedRow, 0);
    // setText emits itemChanged for the other cell, and the equality test ends that second round
    // without a third.
    if (other && other->text() != item->text())
        other->setText(item->text());
}

// The group boxes' checked state is read only by load() and saveData(), so clicks need no handling
// here.
void CANopenStackSettingsFormV4::on_gbServer_clicked(bool) {}

void CANopenStackSettingsFormV4::on_gbClient_clicked(bool) {}

// The count column's visibility is set by on_cbDynamicIndication_clicked and updateData, so this
// handler has nothing to do.
void CANopenStackSettingsFormV4::on_cbDynamicIndication_stateChanged(int) {}
