/*
 * Tests the ISO-TP and UDS tabs of GeneralSettingsForm3 against a new ObjectDataBase with a single
 * node. Each test first writes general settings into the project, then opens the page through
 * open(). open() binds the project and sends a ProjectReplaced change, as a first load does. The
 * test then changes table items, group boxes or the address format combo box and calls saveData()
 * to compare what reached the project. Per-line settings are comma-separated lists, one element
 * per line, read back with getGeneralSettingForLine. lineHandle selects which line's elements the
 * line tables show and which element a save writes.
 */
#include "generalsettingsform3.h"
#include "udsservicesform.h"
#include "udsservicesmodel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// Builds a change notice with only a type and a line set, as updateData takes it. The line
// defaults to 0, the first line.
ObjectDataBase::ChangeSet change(qint32 type, quint8 line = 0)
{
    ObjectDataBase::ChangeSet set;
    set.type = type;
    set.line = line;
    return set;
}

} // namespace

// The tabs "ISO-TP && UDS" and "UDS Server Services" of the common settings page.
class TestGeneralSettingsUds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void isoTpOffEmptiesCounts();
    void addressFormatRows_data();
    void addressFormatRows();
    void unknownAddressFormatKept();
    void serverApiVersion();
    void clientCount_data();
    void clientCount();
    void uncheckedBoxesAndClient();
    void serverGroupEnablesServicesTab();
    void typedTextStaysInItsElement();
    void servicesFollowLine();

private:
    std::unique_ptr<GeneralSettingsForm3> open();
    QTableWidget *table(const char *name) { return page->findChild<QTableWidget *>(name); }
    // The tables this test reads keep their values in column 0, so a row alone picks the cell.
    QTableWidgetItem *item(const char *name, int row) { return table(name)->item(row, 0); }
    QGroupBox *group(const char *name) { return page->findChild<QGroupBox *>(name); }
    // The address format is a combo box placed as a cell widget in row 4 of tblUDSline, not a text
    // item. qobject_cast gives null if that cell holds another kind of widget.
    QComboBox *formatBox() { return qobject_cast<QComboBox *>(table("tblUDSline")->cellWidget(4, 0)); }
    // Reads one line's element of a per-line setting straight from the project, not from the page.
    QString forLine(const char *key, quint8 line) { return project->getGeneralSettingForLine(key, line); }

    // page is declared after project, so default destruction drops the page first. cleanup resets
    // them in that same order.
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<GeneralSettingsForm3> page;
};

void TestGeneralSettingsUds::init()
{
    project.reset(new ObjectDataBase);
    // Each test starts from a new, empty project holding node 1, so settings written by one test
    // never reach the next.
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
}

void TestGeneralSettingsUds::cleanup()
{
    // The page was handed project.get() in open(), so it is destroyed before the project.
    page.reset();
    project.reset();
}

// A page on the project after its first load, as the main window gives it.
std::unique_ptr<GeneralSettingsForm3> TestGeneralSettingsUds::open()
{
    auto opened = std::make_unique<GeneralSettingsForm3>(0);
    opened->setDatabase(project.get());
    // Sending ProjectReplaced right after setDatabase mirrors the first load, so the tables show
    // the values set before open() was called.
    opened->updateData(change(ObjectDataBase::ProjectReplaced));
    return opened;
}

void TestGeneralSettingsUds::isoTpOffEmptiesCounts()
{
    QVERIFY(project->setGeneralSetting("isotp_supported", "1"));
    QVERIFY(project->setGeneralSetting("isotp_client_con", "2,3"));
    QVERIFY(project->setGeneralSetting("isotp_server_con", "4,5"));
    QVERIFY(project->setGeneralSetting("isotp_dyn_split_ind", "7"));
    page = open();
    QVERIFY(group("gbISOTP")->isChecked());
    QCOMPARE(item("tblISOTPLine", 0)->text(), QStringLiteral("2"));
    QCOMPARE(item("tblISOTP", 3)->text(), QStringLiteral("7"));

    page->lineHandle(1);
    group("gbISOTP")->setChecked(false);
    page->saveData();
    QCOMPARE(project->getGeneralSetting("isotp_supported"), QStringLiteral("0"));
    QCOMPARE(project->getGeneralSetting("isotp_client_con"), QStringLiteral("2,"));
    QCOMPARE(project->getGeneralSetting("isotp_server_con"), QStringLiteral("4,"));
    // All four dynamic counts must be empty after the save, although only the split count held a
    // value.
    for (const char *key : {"isotp_dyn_server_ind", "isotp_dyn_client_ind", "isotp_dyn_client_txack_ind",
                            "isotp_dyn_split_ind"})
        QVERIFY2(project->getGeneralSetting(key).isEmpty(), key);
}

// Maps each combo index to the tblUDSline rows it makes editable. Index 0 opens rows 1 to 3 (the
// CAN-IDs), index 1 opens rows 5 to 7 (the addresses), and index 2 opens both.
void TestGeneralSettingsUds::addressFormatRows_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("ids");
    QTest::addColumn<bool>("addresses");
    QTest::newRow("Normal Addressing") << 0 << true << false;
    QTest::newRow("Normal Fixed Addressing") << 1 << false << true;
    QTest::newRow("Extended Addressing") << 2 << true << true;
}

void TestGeneralSettingsUds::addressFormatRows()
{
    QFETCH(int, format);
    QFETCH(bool, ids);
    QFETCH(bool, addresses);
    // check() runs on the first page and on a freshly opened one, so the flags must follow the
    // format whether the user picked it or it was read from the project.
    const auto check = [&] {
        const Qt::ItemFlags on = Qt::ItemIsEnabled | Qt::ItemIsEditable;
        // Switched-off rows carry no flags at all, not merely a missing Editable flag. Row 8 stays
        // editable under every format.
        for (int row : {1, 2, 3})
            QCOMPARE(item("tblUDSline", row)->flags(), ids ? on : Qt::NoItemFlags);
        for (int row : {5, 6, 7})
            QCOMPARE(item("tblUDSline", row)->flags(), addresses ? on : Qt::NoItemFlags);
        QCOMPARE(item("tblUDSline", 8)->flags(), on);
    };
    page = open();
    // Moving to another index first makes the next setCurrentIndex a real change. QComboBox
    // signals nothing when the index stays the same. Format 0 steps from index 2, the others step
    // from index 0.
    formatBox()->setCurrentIndex(format == 0 ? 2 : 0);
    formatBox()->setCurrentIndex(format);
    check();
    page->lineHandle(1);
    // An empty item reads as Normal Addressing and is left so.
    QCOMPARE(forLine("uds_ext_addressing", 0).toInt(), format);

    // A fresh page reads the stored format back into the same states.
    page = open();
    // The box is moved off the stored format before the reload, so the comparison proves the
    // reload set it back.
    formatBox()->setCurrentIndex(format == 0 ? 2 : 0);
    page->updateData(change(ObjectDataBase::ProjectReplaced));
    QCOMPARE(formatBox()->currentIndex(), format);
    check();
}

// A stored format of 3 lies outside the box's three entries. It leaves the box where it was, at
// index 1, with that index's row states. Saving keeps 3 until the user picks a format.
void TestGeneralSettingsUds::unknownAddressFormatKept()
{
    page = open();
    // Index 1 switches the CAN-ID rows off, which is the state checked after the reload.
    formatBox()->setCurrentIndex(1);
    QVERIFY(project->setGeneralSettingForLine("uds_ext_addressing", "3", 0));
    page->updateData(change(ObjectDataBase::ProjectReplaced));
    QCOMPARE(formatBox()->currentIndex(), 1);
    QCOMPARE(item("tblUDSline", 1)->flags(), Qt::NoItemFlags);
    // The reload ended the edit: the stored format stays for the check to name.
    page->saveData();
    QCOMPARE(forLine("uds_ext_addressing", 0), QStringLiteral("3"));
    // Only a choice made after the reload replaces the stored 3.
    formatBox()->setCurrentIndex(2);
    page->saveData();
    QCOMPARE(forLine("uds_ext_addressing", 0), QStringLiteral("2"));
}

// Row 4 of tblUDS shows the server API version read-only. The page shows the stored value, or 5
// when the key is absent, and saving never writes the key.
void TestGeneralSettingsUds::serverApiVersion()
{
    QVERIFY(project->setGeneralSetting("udsserver_version", "3"));
    QVERIFY(project->setGeneralSetting("udsserver_supported", "1"));
    // Three empty elements mean no line has its server switched on. The save must not switch one
    // on.
    QVERIFY(project->setGeneralSetting("uds_server_active", ",,"));
    page = open();
    // The row shows the version the generators write: the stored one.
    QCOMPARE(item("tblUDS", 4)->text(), QStringLiteral("3"));
    QCOMPARE(item("tblUDS", 4)->flags(), Qt::NoItemFlags);
    // Opening and saving write neither the version shown nor a server switched on.
    page->saveData();
    QCOMPARE(project->getGeneralSetting("uds_server_active"), QStringLiteral(",,"));
    QCOMPARE(item("tblUDSline", 0)->checkState(), Qt::Unchecked);
    QCOMPARE(project->getGeneralSetting("udsserver_version"), QStringLiteral("3"));
    // Absent, it is the default every path reads, and stays absent.
    page.reset();
    // init() builds a new project in place of the first. The page was reset just before because it
    // was bound to the old project.
    init();
    QVERIFY(!project->hasGeneralSetting("udsserver_version"));
    QVERIFY(project->setGeneralSetting("udsserver_supported", "1"));
    page = open();
    // 5 is shown for the absent key, yet the following save does not create it.
    QCOMPARE(item("tblUDS", 4)->text(), QStringLiteral("5"));
    page->saveData();
    QVERIFY(!project->hasGeneralSetting("udsserver_version"));
}

// typed is put in the client-count cell as plain item text. stored is what both the project and
// the cell hold after the save. Hex becomes decimal and an empty cell becomes 0.
void TestGeneralSettingsUds::clientCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("hex") << "0x10" << "16";
    QTest::newRow("cleared") << "" << "0";
    // Typed, these are refused in the cell; one that reaches a save all the same (read from
    // a project) is kept for the model check to name, never cut to another count.
    QTest::newRow("beyond a byte") << "300" << "300";
    QTest::newRow("no number") << "two" << "two";
}

void TestGeneralSettingsUds::clientCount()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QVERIFY(project->setGeneralSetting("udsclient_supported", "1"));
    QVERIFY(project->setGeneralSetting("uds_client_cnt", "0,5"));
    page = open();
    page->lineHandle(1);
    QVERIFY(group("gbUDSClient")->isChecked());
    // setText on the item bypasses the cell's editor and its range check, so out-of-range text
    // reaches the save.
    item("tblUDSClientline", 0)->setText(typed);
    page->saveData();
    QCOMPARE(forLine("uds_client_cnt", 1), stored);
    // The cell is refilled from what was stored, so a typed 0x10 reads back as 16.
    QCOMPARE(item("tblUDSClientline", 0)->text(), stored);
}

// Unchecking a box stores its off state explicitly: an empty element for the line's server switch
// and "0" for the session check. Checking partial download stores "1". Switching the client group
// off then stores an empty udsclient_supported. It leaves the client count and partial download as
// they were, even though the count cell was changed to 9.
void TestGeneralSettingsUds::uncheckedBoxesAndClient()
{
    QVERIFY(project->setGeneralSetting("uds_server_active", "1,1"));
    QVERIFY(project->setGeneralSetting("udsclient_supported", "1"));
    QVERIFY(project->setGeneralSetting("uds_client_cnt", "3"));
    QVERIFY(project->setGeneralSetting("uds_only_appl_session_check", "1"));
    page = open();
    QCOMPARE(item("tblUDSline", 0)->checkState(), Qt::Checked);
    QCOMPARE(item("tblUDS", 2)->checkState(), Qt::Checked);
    item("tblUDSline", 0)->setCheckState(Qt::Unchecked);
    item("tblUDS", 2)->setCheckState(Qt::Unchecked);
    item("tblUDSClient", 0)->setCheckState(Qt::Checked);
    page->saveData();
    QCOMPARE(project->getGeneralSetting("uds_server_active"), QStringLiteral(",1"));
    QCOMPARE(project->getGeneralSetting("uds_only_appl_session_check"), QStringLiteral("0"));
    QCOMPARE(project->getGeneralSetting("uds_client_partial_download"), QStringLiteral("1"));

    // A marker value shows whether the second save touches this key at all.
    QVERIFY(project->setGeneralSetting("uds_client_partial_download", "untouched"));
    group("gbUDSClient")->setChecked(false);
    item("tblUDSClientline", 0)->setText("9");
    page->saveData();
    QVERIFY(project->hasGeneralSetting("udsclient_supported"));
    QVERIFY(project->getGeneralSetting("udsclient_supported").isEmpty());
    QCOMPARE(project->getGeneralSetting("uds_client_cnt"), QStringLiteral("3"));
    QCOMPARE(project->getGeneralSetting("uds_client_partial_download"), QStringLiteral("untouched"));
}

// The services tab follows the server group box, both when the box is checked by code and when its
// click slot is called directly.
void TestGeneralSettingsUds::serverGroupEnablesServicesTab()
{
    page = open();
    auto *tabs = page->findChild<QTabWidget *>("tabWidget");
    const int services = tabs->indexOf(page->findChild<QWidget *>("tabUDS"));
    QVERIFY(services >= 0);
    QCOMPARE(tabs->tabText(services), QStringLiteral("UDS Server Services"));
    QVERIFY(page->findChild<UDSServicesForm *>());
    // The start state is read from the new project rather than assumed, and the test then toggles
    // away from it and back.
    const bool stored = project->getGeneralSetting("udsserver_supported") == QLatin1String("1");
    QCOMPARE(tabs->isTabEnabled(services), stored);
    group("gbUDSServer")->setChecked(!stored);
    QCOMPARE(tabs->isTabEnabled(services), !stored);
    // Calling the click slot with the original state enables or disables the tab back, so the slot
    // alone also controls it.
    page->on_gbUDSServer_clicked(stored);
    QCOMPARE(tabs->isTabEnabled(services), stored);
}

// Typed texts reach the project as bound values: quotes and SQL stay in their own element.
void TestGeneralSettingsUds::typedTextStaysInItsElement()
{
    QVERIFY(project->setGeneralSetting("uds_physical_request_id", "0x7e0,0x7e1"));
    page = open();
    const QString typed = QStringLiteral("0x7e2'; drop table GeneralSettings; --");
    item("tblUDSline", 1)->setText(typed);
    item("tblUDS", 5)->setText(QStringLiteral("it's \"quoted\""));
    page->saveData();
    QCOMPARE(forLine("uds_physical_request_id", 0), typed);
    QCOMPARE(forLine("uds_physical_request_id", 1), QStringLiteral("0x7e1"));
    QCOMPARE(project->getGeneralSetting("uds_bl_setting"), QStringLiteral("it's \"quoted\""));
    // A setting the page writes on its own is still present after the save, so the settings table
    // survived the typed statement.
    QVERIFY(project->hasGeneralSetting("receivebuffersize"));
}

void TestGeneralSettingsUds::servicesFollowLine()
{
    QVERIFY(project->setUDSServiceUserLevels(1, UDS::RoutineControl, "line one"));
    page = open();
    auto *view = page->findChild<UDSServicesForm *>()->findChild<QTableView *>("tvUDSServices");
    // RoutineControl's row is taken as its position among the keys of getSIDNames, the order the
    // services model is read in here.
    const int row = int(UDSSIDDefinitions::getSIDNames().keys().indexOf(UDS::RoutineControl));
    const auto levels = [&] { return view->model()->index(row, UDSServicesModel::SecurityLevelsColumn).data().toString(); };
    QVERIFY(levels().isEmpty());
    page->lineHandle(1);
    QCOMPARE(levels(), QStringLiteral("line one"));
    // Both line labels show the selected line number.
    QCOMPARE(page->findChild<QLabel *>("lblUDSline")->text(), QStringLiteral("1"));
    QCOMPARE(page->findChild<QLabel *>("lblISOTPline")->text(), QStringLiteral("1"));
    // A full reload keeps the table on the page's line.
    page->updateData(change(ObjectDataBase::ProjectReplaced, 1));
    QCOMPARE(levels(), QStringLiteral("line one"));
    page->lineHandle(0);
    QVERIFY(levels().isEmpty());
}

// QTEST_MAIN builds a full QApplication, which the widget pages need.
QTEST_MAIN(TestGeneralSettingsUds)
#include "tst_generalsettingsuds.moc"
