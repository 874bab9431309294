// A number typed into a settings cell outside the setting's range is refused where it is
// typed: the cell keeps its value, a message names the field and the range, and the save
// stores the old value. Values inside, and cells without a range, are taken as typed.

#include "canopenstacksettingsformv4.h"
#include "dialoganswerer.h"
#include "generalsettingsform3.h"
#include "targetsettingsform.h"

#include "database/valueranges.h"
#include "rangecheckdelegate.h"

#include <QAbstractItemDelegate>
#include <QSet>
#include <QLineEdit>
#include <QTableWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <memory>

namespace {

// Chooses the form a case opens: the CANopen stack page, the common settings page or the target
// settings form.
enum class Page { Stack, Common, Target };

// Change notice that carries only a type. It is used with ProjectReplaced to give a page its first
// load.
ObjectDataBase::ChangeSet change(qint32 type)
{
    ObjectDataBase::ChangeSet set;
    set.type = type;
    return set;
}

// What the view does when an edit of the cell ends: the cell's delegate writes the editor.
void type(QTableWidget *table, int row, int column, const QString &text)
{
    const QModelIndex index = table->model()->index(row, column);
    // A bare QLineEdit stands in for the view's editor, so only the delegate's check on commit is
    // tested here, apart from any limit an editor of its own would set.
    QLineEdit editor;
    editor.setText(text);
    // itemDelegateForIndex gives the delegate set for the cell, its row or column, or else the
    // view's default one.
    table->itemDelegateForIndex(index)->setModelData(&editor, table->model(), index);
}

// Shared tail of every node-ID refusal message. 255 is taken besides 1 to 127.
const QString nodeIdRange = QStringLiteral("; the value must be a number from 1 to 127 or 255.");

// Every field of the settings pages with a range: its cell, its key (empty where the page has
// no store to check), the field's name and range as the box names them, its maximum and the
// number after it.
struct Field
{
    Page page;
    // Object name of the item view that holds the cell.
    const char *view;
    int row;
    int column;
    const char *key;
    const char *label;
    // Largest value the cell takes, written in the notation the test types. 0xff and 0x1FFFFFFF
    // stay hex.
    const char *maximum;
    // One past maximum in the same notation: 0xff goes with 0x100 and 65535 with 65536.
    const char *beyond;
    // Range as the refusal message words it. fieldWidths looks for this exact text inside the
    // message.
    const char *range;
};

// The UDS services are one row per service; their two ranged columns stand for every row. The
// ISO-TP address format is chosen in a box, not typed.
const QList<Field> &fields()
{
    // Built once on first use and shared by fieldWidths_data and everyRangedFieldInTable. Each
    // entry must name one ranged cell, and each ranged cell must have an entry, or the set
    // comparison in everyRangedFieldInTable fails.
    static const QList<Field> all = {
        {Page::Stack, "tblServer", 0, 1, "usdo_server_cnt",
         "USDO Server Connection count", "65535", "65536", "0 to 65535"},
        {Page::Stack, "tblClient", 0, 1, "usdo_client_cnt",
         "USDO Client Connection Count", "65535", "65536", "0 to 65535"},
        {Page::Stack, "tblUsdoDomain", 0, 0, "usdo_server_domain_write_ind_size",
         "USDO Domain Indication size in multiple of 60 bytes", "4294967295", "4294967296", "0 to 4294967295"},
        {Page::Stack, "tblUSDOIndications", 0, 0, "usdo_server_ind_read_cnt",
         "USDO Server Read", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblUSDOIndications", 1, 0, "usdo_server_ind_write_cnt",
         "USDO Server Write", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblUSDOIndications", 2, 0, "usdo_server_ind_domain_read_cnt",
         "USDO Server Domain Read", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblUSDOIndications", 3, 0, "usdo_server_ind_domain_write_cnt",
         "USDO Server Domain Write", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblUSDOIndications", 4, 0, "usdo_client_ind_read_cnt",
         "USDO Client Read", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblUSDOIndications", 5, 0, "usdo_client_ind_write_cnt",
         "USDO Client Write", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblUSDOIndications", 6, 0, "usdo_client_ind_domain_read_cnt",
         "USDO Client Domain Read", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblUSDOIndications", 7, 0, "usdo_client_ind_domain_write_cnt",
         "USDO Client Domain Write", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 0, 0, "event_can", "CAN Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 2, 0, "event_sdo_server_read",
         "SDO Server Read", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 3, 0, "event_sdo_server_write",
         "SDO Server Write", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 4, 0, "event_sdo_server_check_write",
         "SDO Server Check Write", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 5, 0, "event_ssdo_domain_write",
         "SDO Server Domain Write", "65535", "65536", "0 to 65535"},
        {Page::Stack, "tblIndications", 6, 0, "event_ssdo_domain_read",
         "SDO Server Domain Read", "65535", "65536", "0 to 65535"},
        {Page::Stack, "tblIndications", 7, 0, "event_sdo_client_read",
         "SDO Client Read", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 8, 0, "event_sdo_client_write",
         "SDO Client Write", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 9, 0, "event_sdorouter",
         "SDO Network Client Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 10, 0, "event_srd",
         "SDO Requesting Device (SRD) event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 11, 0, "event_pdo", "PDO Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 15, 0, "event_pdo_update",
         "PDO Update Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 16, 0, "event_mpdo",
         "MPDO Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 17, 0, "event_nmt", "NMT Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 18, 0, "event_errctrl",
         "NMT Error Control Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 19, 0, "event_store",
         "Store/Restore/LOAD Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 23, 0, "event_gfc", "GFC Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 24, 0, "event_sync",
         "SYNC Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 25, 0, "event_sync_finished",
         "SYNC Event finished", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 26, 0, "event_led", "LED Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 27, 0, "event_led", "LED Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 28, 0, "event_emcy",
         "Emergency Producer Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 29, 0, "event_emcy_consumer",
         "Emergency Consumer Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 30, 0, "event_time",
         "Time Stamp Consumer Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 31, 0, "event_lss", "LSS Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 32, 0, "event_manager",
         "NMT Bootup Manager Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 33, 0, "event_cfg",
         "Configuration Manager Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 34, 0, "event_flyma",
         "Flying Master Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 35, 0, "object_changed_event",
         "Object Changed Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblIndications", 38, 0, "event_idnego",
         "ID Negotiation Event", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblOptional", 3, 1, "sleep_wait_time",
         "Sleep Mode Waiting Time (ms)", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblOptional", 5, 1, "sdo_blocktransfer_block_size",
         "SDO Block Transfer Block Size", "127", "128", "1 to 127"},
        {Page::Stack, "tblOptional", 6, 1, "sdo_blocktransfer_min_data",
         "SDO Block Transfer use for data of [n] bytes or larger", "65535", "65536", "0 to 65535"},
        {Page::Stack, "tblOptional", 9, 1, "sdo_client_queue_size",
         "SDO Client Queue Length", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Stack, "tblOptional", 12, 1, "event_ssdo_domain_counter",
         "SDO Domain Indication Size (at SDO server read/write access)", "65535", "65536", "0 to 65535"},
        {Page::Stack, "tblOptional", 19, 1, "srdo_loop_counter",
         "SRDO Loop Counter", "4294967295", "4294967296", "0 to 4294967295"},
        {Page::Stack, "tblOptional", 20, 1, "co_srdo_interval",
         "SRDO Timer Interval in µs", "4294967295", "4294967296", "1 to 4294967295"},
        {Page::Stack, "tblOptional", 29, 1, "max_slave_assignment",
         "Max. Slave Assignment Count", "127", "128", "0 to 127"},
        {Page::Stack, "tblCANopenLine", 1, 1, "co_node_id", "CANopen Default Node-ID", "255", "256", "1 to 127 or 255"},
        {Page::Common, "tvUDSServices", 0, 7, "", "Manufacturer Sessions", "0xff", "0x100", "0x40 to 0xFF (64 to 255)"},
        {Page::Common, "tvUDSServices", 0, 8, "", "Security Levels", "0xff", "0x100", "0 to 0xFF (0 to 255)"},
        {Page::Common, "tblISOTPLine", 0, 0, "isotp_client_con",
         "No of ISO-TP Client Connections", "255", "256", "0 to 255"},
        {Page::Common, "tblISOTPLine", 1, 0, "isotp_server_con",
         "No of ISO-TP Server Connections", "255", "256", "0 to 255"},
        {Page::Common, "tblISOTP", 0, 0, "isotp_dyn_server_ind",
         "ISO-TP dynamic server indications", "255", "256", "0 to 255"},
        {Page::Common, "tblISOTP", 1, 0, "isotp_dyn_client_ind",
         "ISO-TP dynamic client indications", "255", "256", "0 to 255"},
        {Page::Common, "tblISOTP", 2, 0, "isotp_dyn_client_txack_ind",
         "ISO-TP dynamic client transmit acknowledge indications", "255", "256", "0 to 255"},
        {Page::Common, "tblISOTP", 3, 0, "isotp_dyn_split_ind",
         "ISO-TP dynamic split indications", "255", "256", "0 to 255"},
        {Page::Common, "tblUDSline", 1, 0, "uds_physical_request_id",
         "Physical address request CAN-ID", "0x1FFFFFFF", "0x20000000", "0 to 0x1FFFFFFF (0 to 536870911)"},
        {Page::Common, "tblUDSline", 2, 0, "uds_physical_response_id",
         "Physical address response CAN-ID", "0x1FFFFFFF", "0x20000000", "0 to 0x1FFFFFFF (0 to 536870911)"},
        {Page::Common, "tblUDSline", 3, 0, "uds_functional_request_id",
         "Functional address request CAN-ID", "0x1FFFFFFF", "0x20000000", "0 to 0x1FFFFFFF (0 to 536870911)"},
        {Page::Common, "tblUDSline", 5, 0, "uds_physical_request_ext_addr",
         "Physical address request: device address", "0xFF", "0x100", "0 to 0xFF (0 to 255)"},
        {Page::Common, "tblUDSline", 6, 0, "uds_physical_response_ext_addr",
         "Physical address response: tool address", "0xFF", "0x100", "0 to 0xFF (0 to 255)"},
        {Page::Common, "tblUDSline", 7, 0, "uds_functional_request_ext_addr",
         "Functional address request: device address", "0xFF", "0x100", "0 to 0xFF (0 to 255)"},
        {Page::Common, "tblUDSline", 8, 0, "uds_rdbip_canid", "Read Data by Periodic Identifier CAN-ID",
         "0x1FFFFFFF", "0x20000000", "0 to 0x1FFFFFFF (0 to 536870911) or 1073741823"},
        {Page::Common, "tblUDS", 0, 0, "uds_seedkey_length",
         "Security Seed/Key Length", "4294967295", "4294967296", "0 to 4294967295"},
        {Page::Common, "tblUDS", 1, 0, "uds_session_timeout",
         "Session Timeout (ms)", "4294967295", "4294967296", "0 to 4294967295"},
        {Page::Common, "tblUDS", 4, 0, "udsserver_version", "UDS Server API Version", "255", "256", "0 to 255"},
        {Page::Common, "tblUDSClientline", 0, 0, "uds_client_cnt", "No of UDS Clients", "255", "256", "0 to 255"},
        {Page::Common, "tblHardware", 0, 1, "co_timer_interval",
         "Interval of CPU timer in µs", "4294967295", "4294967296", "1 to 4294967295"},
        {Page::Common, "tblGeneration", 6, 1, "special_virtual_objects",
         "Special virtual object definition", "255", "256", "0 to 255"},
        {Page::Common, "tblCommonLine", 0, 1, "receivebuffersize",
         "CAN receive buffer size", "65535", "65536", "1 to 65535"},
        {Page::Common, "tblCommonLine", 1, 1, "transmitbuffersize",
         "CAN transmit buffer size", "65535", "65536", "1 to 65535"},
        {Page::Common, "tblCommon", 0, 1, "additional_cob_count", "Additional COB objects", "255", "256", "0 to 255"},
        {Page::Common, "tblCommon", 1, 1, "user_tx_cob",
         "Additional user transmit messages", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Common, "tblCommon", 2, 1, "user_rx_cob",
         "Additional user receive messages", "2147483647", "2147483648", "0 to 2147483647"},
        {Page::Target, "tblTarget", 0, 1, "",
         "Timer interval of a target in µs", "4294967295", "4294967296", "1 to 4294967295"},
    };
    return all;
}

QString cellName(Page page, const QString &view, int row, int column)
{
    // Joins page number, view name, row and column into one key, so cells from the table and from
    // the live widgets compare as sets. For example, Common's tblUDS row 4 column 0 gives "1
    // tblUDS 4 0".
    return QStringLiteral("%1 %2 %3 %4").arg(int(page)).arg(view).arg(row).arg(column);
}

// What a user does in the cell: opens its editor, types text over the value, ends the edit.
// Answers what the editor held when the edit ended. The editor stands alone, so that a cell
// the page has switched off takes typing too.
// How a cell's editor is given text: typed, pasted, or set as text (as the accessibility bus
// sets it, through QLineEdit::setText).
enum class Entry { Typed, Pasted, SetAsText };

// Gives the cell's editor text as entry does and commits it; what the editor held.
QString typeInto(QAbstractItemView *view, const QModelIndex &index, const QString &text, Entry entry = Entry::Typed)
{
    // The view's own delegate for the cell is used, so the delegate installed on that cell is the
    // one that refuses.
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
    const QStyleOptionViewItem option;
    // The editor has no parent and is owned here, so it is deleted when typeInto returns and never
    // shown. This is why a cell the page has switched off still takes typing.
    const std::unique_ptr<QWidget> editor(delegate->createEditor(nullptr, option, index));
    auto *edit = qobject_cast<QLineEdit *>(editor.get());
    // A cell whose delegate builds no line edit answers an empty string, so the callers'
    // comparison with the given text fails.
    if (!edit)
        return QString();
    // Loading the cell's value and selecting all lets the new text replace it, as when a user
    // types over a cell.
    delegate->setEditorData(edit, index);
    edit->selectAll();
    // Each way reaches the editor by a different route: key events, the clipboard or setText. A
    // limit that acts on only one of them therefore shows up in fieldWidths.
    if (entry == Entry::Typed) {
        QTest::keyClicks(edit, text);
    } else if (entry == Entry::Pasted) {
        // The system clipboard is overwritten with the text before pasting.
        QGuiApplication::clipboard()->setText(text);
        edit->paste();
    } else {
        edit->setText(text);
    }
    // The commit through the delegate is where out-of-range text is refused. The editor text
    // returned afterwards shows whether the editor cut it.
    delegate->setModelData(edit, view->model(), index);
    return edit->text();
}

} // namespace

// Registers Page with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Page)

class TestSettingRanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refused_data();
    void refused();
    void taken_data();
    void taken();
    void pagesOfNewProjectPassCheck();
    void fieldWidths_data();
    void fieldWidths();
    void storedValueShownWhole();
    void everyRangedFieldInTable();

private:
    void addColumns();
    // Returns the named QTableWidget of a freshly opened form, or null when it has none.
    QTableWidget *open(Page page, const QString &tableName);
    QAbstractItemView *openView(Page page, const QString &viewName);

    std::unique_ptr<ObjectDataBase> project;
    // page holds either the stack or the common page through their shared base. The target form
    // has its own member and is opened without a project.
    std::unique_ptr<BaseMainForm> page;
    std::unique_ptr<TargetSettingsForm> target;
    // Collects the message boxes shown during a test; the tests read their count and texts from
    // it.
    std::unique_ptr<DialogAnswerer> answerer;
};

void TestSettingRanges::init()
{
    // Line 0 CANopen, line 1 J1939, line 2 CANopen and J1939.
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->addNode(2, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->setGeneralSetting("line0type", "1"));
    QVERIFY(project->setGeneralSetting("line1type", "2"));
    QVERIFY(project->setGeneralSetting("line2type", "5"));
    // These switches are set before any page opens, so each page's first load reads them from the
    // project.
    QVERIFY(project->setGeneralSetting("isotp_supported", "1"));
    QVERIFY(project->setGeneralSetting("udsclient_supported", "1"));
    QVERIFY(project->setGeneralSetting("sdo_blocktransfer_supported", "1"));
    QVERIFY(project->setGeneralSetting("sdo_client_queue_supported", "1"));
    // A new answerer for each test, so its count starts at 0.
    answerer.reset(new DialogAnswerer);
}

void TestSettingRanges::cleanup()
{
    // The answerer goes first and the project last, after both forms that might refer to it.
    answerer.reset();
    page.reset();
    target.reset();
    project.reset();
}

// Opens a form and finds any item view by name, since the UDS services view is a QTableView, not a
// QTableWidget.
QAbstractItemView *TestSettingRanges::openView(Page kind, const QString &viewName)
{
    // The table open() returns is not used here; only the form it opens is wanted.
    open(kind, QString());
    // The cast gives both branches of the conditional the common type QWidget *.
    QWidget *widget = kind == Page::Target ? static_cast<QWidget *>(target.get()) : page.get();
    return widget->findChild<QAbstractItemView *>(viewName);
}

// Creates a new form of the given kind and destroys the earlier one held in that member. It then
// returns the named table. The stack and common pages get the project and a ProjectReplaced first
// load; the target form gets neither.
QTableWidget *TestSettingRanges::open(Page kind, const QString &tableName)
{
    QWidget *widget = nullptr;
    if (kind == Page::Target) {
        target = std::make_unique<TargetSettingsForm>();
        widget = target.get();
    } else {
        if (kind == Page::Stack)
            page = std::make_unique<CANopenStackSettingsFormV4>(0);
        else
            page = std::make_unique<GeneralSettingsForm3>(0);
        page->setDatabase(project.get());
        page->updateData(change(ObjectDataBase::ProjectReplaced));
        widget = page.get();
    }
    // An empty name matches the first QTableWidget found. Callers passing one ignore the result.
    return widget->findChild<QTableWidget *>(tableName);
}

// Columns shared by refused and taken, each of which adds its own last column. An empty key means
// there is no stored setting to compare.
void TestSettingRanges::addColumns()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
}

void TestSettingRanges::refused_data()
{
    addColumns();
    QTest::addColumn<QString>("message");

    QTest::newRow("node-ID 200") << Page::Stack << "tblCANopenLine" << 1 << 1 << "200" << "co_node_id"
                                 << "CANopen Default Node-ID: \"200\" is refused" + nodeIdRange;
    QTest::newRow("node-ID 128") << Page::Stack << "tblCANopenLine" << 1 << 1 << "128" << "co_node_id"
                                 << "CANopen Default Node-ID: \"128\" is refused" + nodeIdRange;
    // 0x80 is 128, so hex notation is checked against the same range as decimal.
    QTest::newRow("node-ID 0x80") << Page::Stack << "tblCANopenLine" << 1 << 1 << "0x80" << "co_node_id"
                                  << "CANopen Default Node-ID: \"0x80\" is refused" + nodeIdRange;
    QTest::newRow("node-ID no number") << Page::Stack << "tblCANopenLine" << 1 << 1 << "ten" << "co_node_id"
                                       << "CANopen Default Node-ID: \"ten\" is refused" + nodeIdRange;
    // In a list each element is one line's node-ID. The message quotes only the element that is
    // refused, here the third.
    QTest::newRow("node-ID list, the third line's out of range")
        << Page::Stack << "tblCANopenLine" << 1 << 1 << "111,0,128" << "co_node_id"
        << "CANopen Default Node-ID: \"128\" is refused" + nodeIdRange;
    QTest::newRow("block size 128") << Page::Stack << "tblOptional" << 5 << 1 << "128"
                                    << "sdo_blocktransfer_block_size"
                                    << "SDO Block Transfer Block Size: \"128\" is refused; the value must be a number "
                                       "from 1 to 127.";
    QTest::newRow("max slave assignment 128") << Page::Stack << "tblOptional" << 29 << 1 << "128"
                                              << "max_slave_assignment"
                                              << "Max. Slave Assignment Count: \"128\" is refused; the value must be "
                                                 "a number from 0 to 127.";
    QTest::newRow("USDO server connections") << Page::Stack << "tblServer" << 0 << 1 << "65536" << "usdo_server_cnt"
                                             << "USDO Server Connection count: \"65536\" is refused; the value must "
                                                "be a number from 0 to 65535.";
    // The receive buffer starts at 1, so 0 is refused, while counts such as the USDO connections
    // above take 0.
    QTest::newRow("receive buffer 0") << Page::Common << "tblCommonLine" << 0 << 1 << "0" << "receivebuffersize"
                                      << "CAN receive buffer size: \"0\" is refused; the value must be a number from "
                                         "1 to 65535.";
    QTest::newRow("transmit buffer in hex, which the stack reads as decimal")
        << Page::Common << "tblCommonLine" << 1 << 1 << "0x10" << "transmitbuffersize"
        << "CAN transmit buffer size: \"0x10\" is refused; the value must be a number from 1 to 65535.";
    QTest::newRow("timer interval 0") << Page::Common << "tblHardware" << 0 << 1 << "0" << "co_timer_interval"
                                      << "Interval of CPU timer in µs: \"0\" is refused; the value must be a number "
                                         "from 1 to 4294967295 or a macro name.";
    QTest::newRow("timer interval, no number and no macro name")
        << Page::Common << "tblHardware" << 0 << 1 << "10 ms" << "co_timer_interval"
        << "Interval of CPU timer in µs: \"10 ms\" is refused; the value must be a number from 1 to 4294967295 or a "
           "macro name.";
    // The values that reached gen_define.h changed or wrapped.
    QTest::newRow("node-ID 0 of a CANopen line without node-ID function")
        << Page::Stack << "tblCANopenLine" << 1 << 1 << "0,0,5" << "co_node_id"
        << "CANopen Default Node-ID: \"0\" is refused" + nodeIdRange;
    QTest::newRow("sleep time that is no number") << Page::Stack << "tblOptional" << 3 << 1 << "abc" << "sleep_wait_time"
                                                  << "Sleep Mode Waiting Time (ms): \"abc\" is refused; the value must "
                                                     "be a number from 0 to 2147483647.";
    QTest::newRow("block transfer minimum -5") << Page::Stack << "tblOptional" << 6 << 1 << "-5"
                                               << "sdo_blocktransfer_min_data"
                                               << "SDO Block Transfer use for data of [n] bytes or larger: \"-5\" is "
                                                  "refused; the value must be a number from 0 to 65535.";
    // Twenty digits exceed even an unsigned 64-bit integer, so no conversion can wrap this into
    // range.
    QTest::newRow("client queue length beyond 64 bits")
        << Page::Stack << "tblOptional" << 9 << 1 << "99999999999999999999" << "sdo_client_queue_size"
        << "SDO Client Queue Length: \"99999999999999999999\" is refused; the value must be a number from 0 to "
           "2147483647.";
    QTest::newRow("SRDO interval -1") << Page::Stack << "tblOptional" << 20 << 1 << "-1" << "co_srdo_interval"
                                      << "SRDO Timer Interval in µs: \"-1\" is refused; the value must be a number "
                                         "from 1 to 4294967295 or a macro name.";
    QTest::newRow("SRDO loop counter that is no number")
        << Page::Stack << "tblOptional" << 19 << 1 << "abc" << "srdo_loop_counter"
        << "SRDO Loop Counter: \"abc\" is refused; the value must be a number from 0 to 4294967295.";
    // 0x10000 is 65536, one past the 16-bit limit.
    QTest::newRow("domain indication size beyond 16 bits")
        << Page::Stack << "tblOptional" << 12 << 1 << "0x10000" << "event_ssdo_domain_counter"
        << "SDO Domain Indication Size (at SDO server read/write access): \"0x10000\" is refused; the value must be "
           "a number from 0 to 65535.";
    QTest::newRow("dynamic CAN event count -1") << Page::Stack << "tblIndications" << 0 << 0 << "-1" << "event_can"
                                                << "CAN Event: \"-1\" is refused; the value must be a number from 0 "
                                                   "to 2147483647.";
    QTest::newRow("USDO client read count abc") << Page::Stack << "tblUSDOIndications" << 4 << 0 << "abc"
                                                << "usdo_client_ind_read_cnt"
                                                << "USDO Client Read: \"abc\" is refused; the value must be a number "
                                                   "from 0 to 2147483647.";
    QTest::newRow("USDO domain size -1") << Page::Stack << "tblUsdoDomain" << 0 << 0 << "-1"
                                         << "usdo_server_domain_write_ind_size"
                                         << "USDO Domain Indication size in multiple of 60 bytes: \"-1\" is refused; "
                                            "the value must be a number from 0 to 4294967295.";
    QTest::newRow("additional COBs 256") << Page::Common << "tblCommon" << 0 << 1 << "256" << "additional_cob_count"
                                         << "Additional COB objects: \"256\" is refused; the value must be a number "
                                            "from 0 to 255.";
    QTest::newRow("user transmit messages -1") << Page::Common << "tblCommon" << 1 << 1 << "-1" << "user_tx_cob"
                                               << "Additional user transmit messages: \"-1\" is refused; the value "
                                                  "must be a number from 0 to 2147483647.";
    QTest::newRow("user receive messages abc") << Page::Common << "tblCommon" << 2 << 1 << "abc" << "user_rx_cob"
                                               << "Additional user receive messages: \"abc\" is refused; the value "
                                                  "must be a number from 0 to 2147483647.";
    QTest::newRow("ISO-TP clients 256") << Page::Common << "tblISOTPLine" << 0 << 0 << "256" << "isotp_client_con"
                                        << "No of ISO-TP Client Connections: \"256\" is refused; the value must be a "
                                           "number from 0 to 255.";
    // 0x20000000 is one past 0x1FFFFFFF, the largest 29-bit CAN-ID.
    QTest::newRow("UDS request CAN-ID beyond 29 bits")
        << Page::Common << "tblUDSline" << 1 << 0 << "0x20000000" << "uds_physical_request_id"
        << "Physical address request CAN-ID: \"0x20000000\" is refused; the value must be a number from 0 to "
           "0x1FFFFFFF (0 to 536870911).";
    QTest::newRow("UDS device address beyond a byte")
        << Page::Common << "tblUDSline" << 5 << 0 << "0x100" << "uds_physical_request_ext_addr"
        << "Physical address request: device address: \"0x100\" is refused; the value must be a number from 0 to "
           "0xFF (0 to 255).";
    QTest::newRow("UDS clients 300, once stored as 44")
        << Page::Common << "tblUDSClientline" << 0 << 0 << "300" << "uds_client_cnt"
        << "No of UDS Clients: \"300\" is refused; the value must be a number from 0 to 255.";
    // Target cases have no key. this->page stays null, since cleanup reset it and open sets only
    // target, so refused makes no save.
    QTest::newRow("target timer 0") << Page::Target << "tblTarget" << 0 << 1 << "0" << QString()
                                    << "Timer interval of a target in µs: \"0\" is refused; the value must be a "
                                       "number from 1 to 4294967295.";
    // A target's timer is stored as a number: a macro name would be generated as 0.
    QTest::newRow("target timer macro") << Page::Target << "tblTarget" << 0 << 1 << "TIMER_US" << QString()
                                        << "Timer interval of a target in µs: \"TIMER_US\" is refused; the value "
                                           "must be a number from 1 to 4294967295.";
}

void TestSettingRanges::refused()
{
    QFETCH(Page, page);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, message);

    QTableWidget *cells = open(page, table);
    QVERIFY(cells);
    // The cell text and the stored setting are read before typing, so the test can show that
    // neither changes.
    const QString before = cells->item(row, column)->text();
    const QString stored = key.isEmpty() ? QString() : project->getGeneralSetting(key);
    // type() commits through the delegate as the view does when an edit ends.
    type(cells, row, column, typed);
    QCOMPARE(cells->item(row, column)->text(), before);
    // QTRY_COMPARE keeps processing events until the box has been counted, so a box opened after
    // type() returns is seen too.
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().at(0).text, message);
    QCOMPARE(answerer->seen().at(0).informativeText, QStringLiteral("The field keeps its value."));
    // Only the stack and common cases have a page to save, and the stored value must be the one
    // read before typing.
    if (this->page) {
        this->page->saveData();
        QCOMPARE(project->getGeneralSetting(key), stored);
    }
}

void TestSettingRanges::taken_data()
{
    addColumns();
    QTest::addColumn<QString>("storedElement");

    QTest::newRow("node-ID 127") << Page::Stack << "tblCANopenLine" << 1 << 1 << "127" << "co_node_id" << "127";
    QTest::newRow("node-ID 255 for LSS") << Page::Stack << "tblCANopenLine" << 1 << 1 << "255" << "co_node_id"
                                         << "255";
    // The hex node-ID is stored as typed, unlike the UDS client count below, which is converted.
    QTest::newRow("node-ID in hex") << Page::Stack << "tblCANopenLine" << 1 << 1 << "0x7F" << "co_node_id" << "0x7F";
    QTest::newRow("node-ID emptied") << Page::Stack << "tblCANopenLine" << 1 << 1 << "" << "co_node_id" << "";
    // 0 is what the page shows and the generators write for a line without node-ID.
    // The unset element shows as 0: typing 0 is taken and changes nothing.
    QTest::newRow("node-ID 0, not set") << Page::Stack << "tblCANopenLine" << 1 << 1 << "0" << "co_node_id" << "";
    QTest::newRow("node-ID list, 0 of the J1939 line")
        << Page::Stack << "tblCANopenLine" << 1 << 1 << "111,0,5" << "co_node_id" << "111";
    QTest::newRow("block size 127") << Page::Stack << "tblOptional" << 5 << 1 << "127"
                                    << "sdo_blocktransfer_block_size" << "127";
    QTest::newRow("sleep time") << Page::Stack << "tblOptional" << 3 << 1 << "99999999" << "sleep_wait_time"
                                << "99999999";
    QTest::newRow("node-ID 0 of the J1939 line in a list")
        << Page::Stack << "tblCANopenLine" << 1 << 1 << "5,0,6" << "co_node_id" << "5";
    // The SRDO interval takes a macro name, like the CPU timer interval.
    QTest::newRow("SRDO interval as a macro name") << Page::Stack << "tblOptional" << 20 << 1 << "SRDO_TIMER_US"
                                                   << "co_srdo_interval" << "SRDO_TIMER_US";
    QTest::newRow("dynamic CAN event count") << Page::Stack << "tblIndications" << 0 << 0 << "4" << "event_can" << "4";
    // Column 1 of an indications row is the function name, which has no range even though column 0
    // of that row has one.
    QTest::newRow("static function name of a ranged count")
        << Page::Stack << "tblIndications" << 0 << 1 << "myCanInd" << "fct_can" << "myCanInd";
    // Column 0 of tblOptional is the row's label. It takes any text and has no key to save.
    QTest::newRow("editable label of a ranged row") << Page::Stack << "tblOptional" << 5 << 0 << "block size"
                                                    << QString() << QString();
    QTest::newRow("USDO server connections") << Page::Stack << "tblServer" << 0 << 1 << "65535" << "usdo_server_cnt"
                                             << "65535";
    QTest::newRow("receive buffer") << Page::Common << "tblCommonLine" << 0 << 1 << "65535" << "receivebuffersize"
                                    << "65535";
    QTest::newRow("additional COBs") << Page::Common << "tblCommon" << 0 << 1 << "255" << "additional_cob_count"
                                     << "255";
    QTest::newRow("timer interval") << Page::Common << "tblHardware" << 0 << 1 << "0x10" << "co_timer_interval"
                                    << "0x10";
    // gen_define.h takes a macro for the first target's timer.
    QTest::newRow("timer interval as a macro name") << Page::Common << "tblHardware" << 0 << 1 << "CPU_TIMER_US"
                                                    << "co_timer_interval" << "CPU_TIMER_US";
    QTest::newRow("ISO-TP clients") << Page::Common << "tblISOTPLine" << 0 << 0 << "255" << "isotp_client_con"
                                    << "255";
    QTest::newRow("UDS request CAN-ID as the page writes it")
        << Page::Common << "tblUDSline" << 1 << 0 << "0x7e0" << "uds_physical_request_id" << "0x7e0";
    QTest::newRow("UDS request CAN-ID, 29 bits")
        << Page::Common << "tblUDSline" << 1 << 0 << "0x1FFFFFFF" << "uds_physical_request_id" << "0x1FFFFFFF";
    // Typed as 0x10, the UDS client count is stored as decimal 16, while the CPU timer interval
    // keeps 0x10 as typed.
    QTest::newRow("UDS clients in hex, stored in decimal")
        << Page::Common << "tblUDSClientline" << 0 << 0 << "0x10" << "uds_client_cnt" << "16";
    // Hex is taken by the target timer too. There is no key, so nothing is saved.
    QTest::newRow("target timer in hex") << Page::Target << "tblTarget" << 0 << 1 << "0x10" << QString() << QString();
}

void TestSettingRanges::taken()
{
    QFETCH(Page, page);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, storedElement);

    QTableWidget *cells = open(page, table);
    QVERIFY(cells);
    type(cells, row, column, typed);
    // The cell holds the text exactly as typed, not a converted form.
    QCOMPARE(cells->item(row, column)->text(), typed);
    // Events are processed once, so any box the edit queued would be counted before the check.
    QCoreApplication::processEvents();
    QCOMPARE(answerer->count(), 0);
    if (this->page && !key.isEmpty()) {
        this->page->saveData();
        // Only the first stored element is compared; for the typed list 111,0,5 that is 111.
        QCOMPARE(project->getGeneralSettingList(key).storedElement(0), storedElement);
    }
}

// What the pages store on their own, on their first load of a new project, is in range.
void TestSettingRanges::pagesOfNewProjectPassCheck()
{
    for (Page kind : {Page::Stack, Page::Common}) {
        // Both pages get a first load and a save on the same project. The common page replaces the
        // stack page in the page member.
        open(kind, QString());
        QVERIFY(page);
        page->saveData();
    }
    QVERIFY(project->hasGeneralSetting(QStringLiteral("co_node_id")));
    QVERIFY(project->hasGeneralSetting(QStringLiteral("receivebuffersize")));
    QCOMPARE(ValueRanges::storedRefusals(project.get()), QStringList());
    QCOMPARE(answerer->count(), 0);
}

// Every field takes its maximum and refuses the number after it, a number longer than any
// width it had and blanks before the number after it, typed, pasted or set as text, naming the
// field, the whole text and its range (hexadecimal and decimal where it reads both); the cell
// keeps its value, and nothing given is cut to a value the field takes.
void TestSettingRanges::fieldWidths_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("beyond");
    QTest::addColumn<QString>("range");
    for (const Field &field : fields()) {
        // A row name joins the view, the row and the key, or the label where the key is empty,
        // e.g. "tblUDS 4 udsserver_version". The two tvUDSServices rows share view and row and
        // differ only by label.
        QTest::addRow("%s %d %s", field.view, field.row, *field.key ? field.key : field.label)
            << field.page << field.view << field.row << field.column << field.key << QString::fromUtf8(field.label)
            << field.maximum << field.beyond << field.range;
    }
}

void TestSettingRanges::fieldWidths()
{
    QFETCH(Page, page);
    QFETCH(QString, view);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, key);
    QFETCH(QString, label);
    QFETCH(QString, maximum);
    QFETCH(QString, beyond);
    QFETCH(QString, range);

    QAbstractItemView *cells = openView(page, view);
    QVERIFY(cells);
    // The index comes from the view's model, so QTableWidget and QTableView cells are handled
    // alike.
    const QModelIndex index = cells->model()->index(row, column);
    // EditRole text before any typing; every refused entry must leave it unchanged.
    const QString before = index.data(Qt::EditRole).toString();
    const QString stored = key.isEmpty() ? QString() : project->getGeneralSetting(key);
    // Longer than a 32-bit number in any notation, and than the widths the fields had.
    const QString longer = QStringLiteral("1234567890123456789012345");
    // Counts the refusals so far. Each of the nine entries, three ways times three texts, must add
    // exactly one box.
    int boxes = 0;
    for (const Entry entry : {Entry::Typed, Entry::Pasted, Entry::SetAsText}) {
        // For udsserver_version, for example, the texts are 256, the 25-digit number, and four
        // blanks followed by 256.
        for (const QString &given : {beyond, longer, QStringLiteral("    ") + beyond}) {
            // The editor holds the whole text, never cut to its width.
            QCOMPARE(typeInto(cells, index, given, entry), given);
            QCOMPARE(index.data(Qt::EditRole).toString(), before);
            ++boxes;
            QTRY_COMPARE(answerer->count(), boxes);
            const QString message = answerer->seen().last().text;
            // The message quotes the given text with its blanks trimmed, so "    256" is reported
            // as "256".
            QVERIFY2(message.startsWith(label + QStringLiteral(": ")) && message.contains(range)
                         && message.contains(QLatin1Char('"') + given.trimmed() + QLatin1Char('"')),
                     qPrintable(message));
        }
    }
    // The project is compared once after all nine refusals, with no save in between.
    QCOMPARE(project->getGeneralSetting(key), stored);
    // Saved before any event runs: a refill the page still has pending from its first load
    // would show the stored value again.
    QCOMPARE(typeInto(cells, index, maximum), maximum);
    QCOMPARE(index.data(Qt::EditRole).toString(), maximum);
    // Only pages with a store and a key save. The UDS services and target cells stop at the cell
    // check.
    if (this->page && !key.isEmpty()) {
        this->page->saveData();
        QCOMPARE(project->getGeneralSettingList(key).storedElement(0), maximum);
    }
    // Processing events last shows that the maximum raised no box and that no box is still queued.
    QCoreApplication::processEvents();
    QCOMPARE(answerer->count(), boxes);
}

// A stored value longer than the cell's width (SRDO Loop Counter 1000 with zeros before it) is
// shown whole in the cell and its editor and kept as stored; the same value typed is refused
// for its width, by the field's name and range, and the cell keeps what it held.
void TestSettingRanges::storedValueShownWhole()
{
    // Eighteen characters, against the 13 the field takes when typed according to the message
    // below.
    const QString stored = QStringLiteral("0x00000000000003E8");
    QVERIFY(project->setGeneralSetting("srdo_loop_counter", stored));
    QAbstractItemView *cells = openView(Page::Stack, QStringLiteral("tblOptional"));
    QVERIFY(cells);
    const QModelIndex index = cells->model()->index(19, 1);
    QCOMPARE(index.data(Qt::EditRole).toString(), stored);
    // Committing the unchanged stored value raises no box, although the same text typed over 7
    // below is refused.
    QCOMPARE(typeInto(cells, index, stored, Entry::SetAsText), stored);
    page->saveData();
    QCOMPARE(project->getGeneralSetting("srdo_loop_counter"), stored);
    QCoreApplication::processEvents();
    QCOMPARE(answerer->count(), 0);

    // Reopening the stack page after storing 7 gives a cell whose value differs from the text
    // typed next.
    QVERIFY(project->setGeneralSetting("srdo_loop_counter", "7"));
    cells = openView(Page::Stack, QStringLiteral("tblOptional"));
    const QModelIndex cell = cells->model()->index(19, 1);
    // The 18 characters stay whole in the editor, but the commit is refused and the cell keeps 7.
    QCOMPARE(typeInto(cells, cell, stored), stored);
    QCOMPARE(cell.data(Qt::EditRole).toString(), QStringLiteral("7"));
    QTRY_COMPARE(answerer->count(), 1);
    QCOMPARE(answerer->seen().first().text,
             QStringLiteral("SRDO Loop Counter: \"0x00000000000003E8\" is refused; the field takes at most 13 characters "
                            "and the value must be a number from 0 to 4294967295."));
    // The save keeps 7, the value the cell held before the refused entry.
    page->saveData();
    QCOMPARE(project->getGeneralSetting("srdo_loop_counter"), QStringLiteral("7"));
}

// The table above holds every field of the pages that has a range.
void TestSettingRanges::everyRangedFieldInTable()
{
    // Both sets hold cellName keys, so the table and the live widgets compare regardless of order.
    QSet<QString> listed;
    for (const Field &field : fields())
        listed.insert(cellName(field.page, QLatin1String(field.view), field.row, field.column));
    QSet<QString> ranged;
    for (Page kind : {Page::Stack, Page::Common, Page::Target}) {
        // Each kind is opened in turn; open replaces the stack page with the common page in the
        // same member.
        open(kind, QString());
        QWidget *widget = kind == Page::Target ? static_cast<QWidget *>(target.get()) : page.get();
        // findChildren searches the whole widget tree, so nested views such as the services form's
        // table are scanned too.
        for (QAbstractItemView *view : widget->findChildren<QAbstractItemView *>()) {
            QAbstractItemModel *model = view->model();
            // Only row 0 of the services view is scanned. Its rows repeat the same columns for
            // each service, and the table lists row 0 for all of them.
            const bool services = view->objectName() == QLatin1String("tvUDSServices");
            // The model check skips a view without a model.
            for (int row = 0; model && row < (services ? 1 : model->rowCount()); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    const auto *delegate = qobject_cast<RangeCheckDelegate *>(view->itemDelegateForIndex(index));
                    // A cell counts as ranged when no widget sits in it, which excludes the
                    // address format box in row 4 of tblUDSline. Its delegate must also be a
                    // RangeCheckDelegate that gives a range for it.
                    if (!view->indexWidget(index) && delegate && delegate->rangeOf(index))
                        ranged.insert(cellName(kind, view->objectName(), row, column));
                }
            }
        }
    }
    // Both differences must be empty. A ranged cell missing from fields() shows up in the first,
    // and an entry naming no ranged cell shows up in the second.
    QCOMPARE(QSet<QString>(ranged).subtract(listed), QSet<QString>());
    QCOMPARE(QSet<QString>(listed).subtract(ranged), QSet<QString>());
}

// QTEST_MAIN builds a full QApplication, which the forms and the clipboard need.
QTEST_MAIN(TestSettingRanges)
#include "tst_settingranges.moc"
