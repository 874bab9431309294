#include "dialoganswerer.h"
#include "generalsettingsform3.h"
#include "targetsettingsform.h"

#include "database/valueranges.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The line defaults to 0, the line the pages in these tests are built for.
ObjectDataBase::ChangeSet change(qint32 type, quint8 line = 0)
{
    ObjectDataBase::ChangeSet set;
    set.type = type;
    set.line = line;
    return set;
}

// Column 1 holds the value and column 0 the row's label.
QString cell(GeneralSettingsForm3 &page, const char *table, int row)
{
    return page.findChild<QTableWidget *>(table)->item(row, 1)->text();
}

// Writing the item text directly counts as a user edit that saveData() or a line switch picks up.
void setCell(GeneralSettingsForm3 &page, const char *table, int row, const QString &text)
{
    page.findChild<QTableWidget *>(table)->item(row, 1)->setText(text);
}

QCheckBox *box(GeneralSettingsForm3 &page, const char *table, int row)
{
    // Returns null when the value cell holds no checkbox.
    return qobject_cast<QCheckBox *>(page.findChild<QTableWidget *>(table)->cellWidget(row, 1));
}

QTabWidget *targets(GeneralSettingsForm3 &page)
{
    // The target tabs live in this tab widget, with one TargetSettingsForm per tab.
    return page.findChild<QTabWidget *>("tabWidget_2");
}

} // namespace

class TestGeneralSettingsForm3 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void buffersDefaultPerLine();
    void flags_data();
    void flags();
    void isoTpEventsKeptOnOpen();
    void targetFilterKept_data();
    void targetFilterKept();
    void hiddenRowsKeptAsStored();
    void byteOrder_data();
    void byteOrder();
    void refusedWritesShownOnce();
    void definesKeepApostrophes();
    void loadsWriteNothing();
    void targetsWithoutItems();
    void activeTargetFromItsItem_data();
    void activeTargetFromItsItem();
    void targetsStored();
    void removedTargetLeavesItems();
    void resetReloadsLineOnScreen();
    void settingsOfLineZeroRefreshOtherLine();
    void lineDeletion();
    void importSettings();
    void importRefusesUnreadableFile();
    void valuesReadableOnTheBus();

private:
    std::unique_ptr<GeneralSettingsForm3> open();

    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<DialogAnswerer> answerer;
};

void TestGeneralSettingsForm3::init()
{
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    answerer.reset(new DialogAnswerer);
}

void TestGeneralSettingsForm3::cleanup()
{
    // The answerer is dropped before the project, in the reverse order of init().
    answerer.reset();
    project.reset();
}

// A page on the project after its first load, as the main window gives it.
std::unique_ptr<GeneralSettingsForm3> TestGeneralSettingsForm3::open()
{
    auto page = std::make_unique<GeneralSettingsForm3>(0);
    page->setDatabase(project.get());
    // The page only loads on this announcement; until then its tables are not filled.
    page->updateData(change(ObjectDataBase::ProjectReplaced));
    return page;
}

void TestGeneralSettingsForm3::buffersDefaultPerLine()
{
    // A new project holds the item; its lines read the database's value.
    const QString stored = project->getGeneralSettingForLine("receivebuffersize", 0);
    auto page = open();
    QCOMPARE(cell(*page, "tblCommonLine", 0), stored);
    QCOMPARE(project->getGeneralSettingForLine("receivebuffersize", 0), stored);
    page->lineHandle(1);
    setCell(*page, "tblCommonLine", 0, "9");
    page->lineHandle(0);
    QCOMPARE(project->getGeneralSettingForLine("receivebuffersize", 1), QStringLiteral("9"));
    QCOMPARE(project->getGeneralSettingForLine("receivebuffersize", 0), stored);
    QCOMPARE(cell(*page, "tblCommonLine", 0), stored);
}

// A switch shows 0 and 1. Any other stored value is kept on open, unchecked, and named by the
// check until the user clicks the box.
void TestGeneralSettingsForm3::flags_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("named");
    // Columns: item key, stored text, table, row, expected check state, text expected after a
    // plain save, and whether the check names the value. For example, canfd "0x1" shows unchecked
    // but stays stored and is named, while drv_filter reads "0x1" as on.
    QTest::newRow("CAN FD decimal 01") << "canfd_supported" << "01" << "tblCommon" << 3 << true << "01" << false;
    QTest::newRow("CAN FD 1") << "canfd_supported" << "1" << "tblCommon" << 3 << true << "1" << false;
    QTest::newRow("CAN FD 0") << "canfd_supported" << "0" << "tblCommon" << 3 << false << "0" << false;
    QTest::newRow("CAN FD empty") << "canfd_supported" << "" << "tblCommon" << 3 << false << "" << false;
    QTest::newRow("CAN FD hex kept") << "canfd_supported" << "0x1" << "tblCommon" << 3 << false << "0x1" << true;
    QTest::newRow("CAN FD 2 kept") << "canfd_supported" << "2" << "tblCommon" << 3 << false << "2" << true;
    QTest::newRow("filter hex") << "drv_filter" << "0x1" << "tblHardware" << 2 << true << "0x1" << false;
    QTest::newRow("filter text kept") << "drv_filter" << "on" << "tblHardware" << 2 << false << "on" << true;
    QTest::newRow("string defaults") << "generate_string_defaults" << "1" << "tblGeneration" << 5 << true << "1"
                                     << false;
}

void TestGeneralSettingsForm3::flags()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(bool, checked);
    QFETCH(QString, saved);
    QFETCH(bool, named);
    QVERIFY(project->setGeneralSetting(key, stored));
    auto page = open();
    QCheckBox *shown = box(*page, qPrintable(table), row);
    QCOMPARE(shown->isChecked(), checked);
    QCOMPARE(project->getGeneralSetting(key), saved);
    // A save without a click writes back the stored text unchanged, even when it was shown as
    // unchecked.
    page->saveData();
    QCOMPARE(project->getGeneralSetting(key), saved);
    bool found = false;
    for (const QString &refusal : ValueRanges::storedRefusals(project.get()))
        found |= refusal.contains(QStringLiteral(", %1:").arg(key));
    QCOMPARE(found, named);
    // The user's click writes the box's 0 or 1.
    shown->click();
    page->saveData();
    // The click toggles the box from its shown state, and the save writes the opposite as a plain
    // 0 or 1.
    QCOMPARE(project->getGeneralSetting(key), checked ? QStringLiteral("0") : QStringLiteral("1"));
    // The written 0 or 1 passes the range check.
    QVERIFY(ValueRanges::storedRefusal(project.get(), "GeneralSettings", key, project->getGeneralSetting(key)).isEmpty());
}

// The ISO-TP event counts have no row; opening and saving the page leaves them as stored.
void TestGeneralSettingsForm3::isoTpEventsKeptOnOpen()
{
    // The value 300 is named by the check (found below), yet open and save keep it.
    QVERIFY(project->setGeneralSetting("isotp_server_event", "300"));
    auto page = open();
    page->saveData();
    QCOMPARE(project->getGeneralSetting("isotp_server_event"), QStringLiteral("300"));
    bool found = false;
    for (const QString &refusal : ValueRanges::storedRefusals(project.get()))
        found |= refusal.contains(QLatin1String("isotp_server_event"));
    QVERIFY(found);
}

// A further target's filter switch: the generator compares its byte with 1, so "2" is off and
// "257" on; the page keeps either until the box is clicked, and the check names it.
void TestGeneralSettingsForm3::targetFilterKept_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("named");
    QTest::newRow("2 kept") << "2" << false << "2" << true;
    QTest::newRow("257 kept") << "257" << false << "257" << true;
    QTest::newRow("1") << "1" << true << "1" << false;
    QTest::newRow("0") << "0" << false << "0" << false;
    QTest::newRow("empty") << "" << false << "" << false;
}

void TestGeneralSettingsForm3::targetFilterKept()
{
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    QFETCH(QString, saved);
    QFETCH(bool, named);
    // A count of 2 gives a second tab. Target keys count from 0, so targetsettings_1 belongs to
    // tab 1.
    QVERIFY(project->setGeneralSetting("targetsettings_cnt", "2"));
    QVERIFY(project->setGeneralSetting("targetsettings_1_fullcan", stored));
    auto page = open();
    auto *form = qobject_cast<TargetSettingsForm *>(targets(*page)->widget(1));
    QVERIFY(form);
    // Row 2 of the target table holds the filter box.
    auto *box = qobject_cast<QCheckBox *>(form->findChild<QTableWidget *>("tblTarget")->cellWidget(2, 1));
    QVERIFY(box);
    QCOMPARE(box->isChecked(), checked);
    page->saveData();
    QCOMPARE(project->getGeneralSetting("targetsettings_1_fullcan"), saved);
    bool found = false;
    for (const QString &refusal : ValueRanges::storedRefusals(project.get()))
        found |= refusal.contains(QLatin1String("targetsettings_1_fullcan"));
    QCOMPARE(found, named);
    box->click();
    page->saveData();
    QCOMPARE(project->getGeneralSetting("targetsettings_1_fullcan"), checked ? QStringLiteral("0") : QStringLiteral("1"));
}

// The generation format and the init structure are generation's to write; the page only
// shows them, and a save after an edit elsewhere leaves them and the hidden rows as stored.
void TestGeneralSettingsForm3::hiddenRowsKeptAsStored()
{
    QVERIFY(project->setGeneralSetting("use_core_headers", "classic"));
    QVERIFY(project->setGeneralSetting("new_init_structure", "0"));
    QVERIFY(project->setGeneralSetting("init_default_value", "0x55"));
    // Whether a new project holds drv_group_filter is recorded, so the save can be shown to
    // neither add nor drop it.
    const bool groupFilter = project->hasGeneralSetting("drv_group_filter");
    auto page = open();
    QCOMPARE(cell(*page, "tblGeneration", 8), QStringLiteral("classic"));
    // The initialization value and the generation format are kept, but not offered.
    auto *generation = page->findChild<QTableWidget *>("tblGeneration");
    QVERIFY(generation->isRowHidden(1));
    QVERIFY(generation->isRowHidden(8));
    QVERIFY(!generation->isRowHidden(0));
    // Row 0 of tblCommon is additional_cob_count, which the save below confirms. The edit forces a
    // real write pass.
    setCell(*page, "tblCommon", 0, "3");
    page->saveData();
    QCOMPARE(project->getGeneralSetting("additional_cob_count"), QStringLiteral("3"));
    QCOMPARE(project->getGeneralSetting("use_core_headers"), QStringLiteral("classic"));
    QCOMPARE(project->getGeneralSetting("new_init_structure"), QStringLiteral("0"));
    QCOMPARE(project->getGeneralSetting("init_default_value"), QStringLiteral("0x55"));
    QCOMPARE(project->hasGeneralSetting("drv_group_filter"), groupFilter);
}

// The byte order box: a stored value it has no entry for shows no entry and stays stored
// (the check names it) until an entry is chosen; an empty item is the first entry.
void TestGeneralSettingsForm3::byteOrder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("named");
    QTest::newRow("big endian") << "1" << 1 << "1" << false;
    QTest::newRow("empty") << "" << 0 << "" << false;
    QTest::newRow("2 on two entries") << "2" << -1 << "2" << true;
    QTest::newRow("no number") << "big" << -1 << "big" << true;
}

void TestGeneralSettingsForm3::byteOrder()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(QString, saved);
    QFETCH(bool, named);
    QVERIFY(project->setGeneralSetting("endian", stored));
    auto page = open();
    // Row 1 of tblHardware is the byte order box. An index of -1 means no entry is shown.
    auto *box = qobject_cast<QComboBox *>(page->findChild<QTableWidget *>("tblHardware")->cellWidget(1, 1));
    QVERIFY(box);
    QCOMPARE(box->currentIndex(), shown);
    page->saveData();
    QCOMPARE(project->getGeneralSetting("endian"), saved);
    bool found = false;
    for (const QString &refusal : ValueRanges::storedRefusals(project.get()))
        found |= refusal.contains(QLatin1String("endian"));
    QCOMPARE(found, named);
    // Choosing the entry shown is no edit; another one is written.
    box->setCurrentIndex(0);
    page->saveData();
    // If entry 0 was already shown, choosing it is no change and the stored text stays. Otherwise
    // entry 0 writes "0": for example, stored "2" shown as -1 becomes "0".
    QCOMPARE(project->getGeneralSetting("endian"), shown == 0 ? saved : QStringLiteral("0"));
}

// A save pass the project refuses says so once, naming the items and the database's reason.
void TestGeneralSettingsForm3::refusedWritesShownOnce()
{
    auto page = open();
    const QString stored = project->getGeneralSetting("additional_cob_count");
    SqlRows rows;
    // The triggers abort every update and insert on GeneralSettings with the reason "refused", so
    // each item write fails whether the row exists or not.
    for (const char *when : {"update", "insert"})
        QVERIFY(project->execQuery(rows, QStringLiteral("create trigger refuse_%1 before %1 on GeneralSettings "
                                                        "begin select raise(abort, 'refused'); end")
                                             .arg(QLatin1String(when))));
    // Rows 0 and 1 are additional_cob_count and user_tx_cob, the two names the message lists.
    setCell(*page, "tblCommon", 0, "7");
    setCell(*page, "tblCommon", 1, "3");
    const int before = answerer->count();
    page->saveData();
    // Two refused items produce one message, not one per item.
    QCOMPARE(answerer->count() - before, 1);
    QCOMPARE(answerer->seen().last().text,
             QStringLiteral("The settings additional_cob_count, user_tx_cob have not been stored."));
    QVERIFY(answerer->seen().last().informativeText.contains("refused"));
    QCOMPARE(project->getGeneralSetting("additional_cob_count"), stored);
}

void TestGeneralSettingsForm3::definesKeepApostrophes()
{
    auto page = open();
    // Single and double quotes must reach the database as typed.
    const QString defines = "#define NAME 'a'\n#define Q \"it's\"";
    page->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText(defines);
    page->findChild<QPlainTextEdit *>("textHDefines")->setPlainText("#define HW '1'");
    page->saveData();
    QCOMPARE(project->getGeneralSetting("user_defines"), defines);
    QCOMPARE(project->getGeneralSetting("hw_defines"), QStringLiteral("#define HW '1'"));
    page->findChild<QPlainTextEdit *>("plainTextEdit")->clear();
    // The reset reloads the stored text into the editor that was cleared.
    page->on_btnResetChanges_clicked();
    QCOMPARE(page->findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText(), defines);
}

void TestGeneralSettingsForm3::loadsWriteNothing()
{
    // The page is built without open(), so the load happens step by step below.
    GeneralSettingsForm3 page(0);
    page.setDatabase(project.get());
    QVERIFY(!project->hasGeneralSetting("targetsettings_cnt"));
    page.updateData(change(ObjectDataBase::ProjectReplaced, 1));  // another line: ignored
    page.updateData(change(ObjectDataBase::ProjectReplaced));
    page.saveData();
    // Loading and then saving with no edits does not create target items.
    QVERIFY(!project->hasGeneralSetting("targetsettings_cnt"));
    const QString rxCob = project->getGeneralSetting("user_rx_cob");
    // A reload drops an edit not saved yet and writes nothing.
    setCell(page, "tblCommon", 2, "4");
    QVERIFY(project->setGeneralSetting("user_tx_cob", "3"));
    page.updateData(change(ObjectDataBase::GeneralSettingChanged));
    // The announcement reloads the table: the other item's new value shows and the pending edit is
    // gone.
    QCOMPARE(cell(page, "tblCommon", 1), QStringLiteral("3"));
    QCOMPARE(project->getGeneralSetting("user_rx_cob"), rxCob);
}

void TestGeneralSettingsForm3::targetsWithoutItems()
{
    auto page = open();
    // Even with no target items the page shows one tab.
    QCOMPARE(targets(*page)->count(), 1);
    // No index stored reads as the first target, as the generator reads it; nothing is written.
    QCOMPARE(targets(*page)->tabText(0), QStringLiteral("Target 1- active"));
    page->saveData();
    QVERIFY(!project->hasGeneralSetting("targetsettings_cnt"));
    QVERIFY(!project->hasGeneralSetting("targetsettings_active"));
    // Clearing the mark is written as -1 on the next save.
    page->handleUnsetTarget();
    page->saveData();
    QCOMPARE(project->getGeneralSetting("targetsettings_active"), QStringLiteral("-1"));
    page->on_btnResetChanges_clicked();
    // The reset reads the stored -1 back as no active target.
    QCOMPARE(page->getActiveTargetIndex(), -1);
    // Tab 0 is never removed.
    page->handleDelTarget();
    QCOMPARE(targets(*page)->count(), 1);
}

// The active target is the stored index, whatever the tab titles; opening and saving keep it,
// and the target's empty timer, as stored.
void TestGeneralSettingsForm3::activeTargetFromItsItem_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<int>("index");
    QTest::newRow("second target") << "1" << 1;
    QTest::newRow("first target") << "0" << 0;
    QTest::newRow("none") << "-1" << -1;
    // An index past the last tab marks no target, while text that is not a number reads as the
    // first.
    QTest::newRow("beyond the tabs") << "5" << -1;
    QTest::newRow("no number reads as the first") << "get-node" << 0;
}

void TestGeneralSettingsForm3::activeTargetFromItsItem()
{
    QFETCH(QString, active);
    QFETCH(int, index);
    const QList<QPair<QString, QString>> stored = {
        {"all_targets", "0"}, {"targetsettings_cnt", "2"}, {"targetsettings_active", active},
        {"targetsettings_1_name", "Board"}, {"targetsettings_1_timer", ""}};
    // The stored items are written before open() so the page loads them.
    for (const auto &[key, value] : stored)
        QVERIFY(project->setGeneralSetting(key, value));
    auto page = open();
    QCOMPARE(page->getActiveTargetIndex(), index);
    // The active tab's title carries the "- active" suffix; the stored name does not.
    QCOMPARE(targets(*page)->tabText(1), index == 1 ? QStringLiteral("Board- active") : QStringLiteral("Board"));
    auto *form = qobject_cast<TargetSettingsForm *>(targets(*page)->widget(1));
    QCOMPARE(form->timerText(), QString());
    page->saveData();
    // The save, reset and save again must leave both the index and every stored item unchanged.
    page->on_btnResetChanges_clicked();
    page->saveData();
    QCOMPARE(page->getActiveTargetIndex(), index);
    for (const auto &[key, value] : stored)
        QCOMPARE(project->getGeneralSetting(key), value);
    // Moving the mark writes the index and leaves the names.
    targets(*page)->setCurrentIndex(1);
    // handleSetTarget() marks the current tab, here tab 1.
    page->handleSetTarget();
    page->saveData();
    QCOMPARE(project->getGeneralSetting("targetsettings_active"), QStringLiteral("1"));
    QCOMPARE(project->getGeneralSetting("targetsettings_1_name"), QStringLiteral("Board"));
    QCOMPARE(project->getGeneralSetting("targetsettings_1_timer"), QString());
}

void TestGeneralSettingsForm3::targetsStored()
{
    auto page = open();
    // Two additions give three tabs, named by position: "Target 2" and "Target 3".
    page->handleAddTarget();
    page->handleAddTarget();
    QCOMPARE(targets(*page)->tabText(2), QStringLiteral("Target 3"));
    targets(*page)->setCurrentIndex(1);
    page->handleSetTarget();
    auto *second = qobject_cast<TargetSettingsForm *>(targets(*page)->widget(1));
    // The timer passed here is replaced by the cell edit below. The endianness is stored as 1 and
    // the two switches as 1 and 0.
    second->setSettings(0, 1, true, false, "#define T2 'x'", "XMC_FREERTOS");
    // Row 0 is the timer. The hex text "0x10" is stored as decimal "16".
    second->findChild<QTableWidget *>("tblTarget")->item(0, 1)->setText("0x10");
    page->saveData();
    QCOMPARE(project->getGeneralSetting("targetsettings_cnt"), QStringLiteral("3"));
    QCOMPARE(project->getGeneralSetting("targetsettings_active"), QStringLiteral("1"));
    QCOMPARE(project->getGeneralSetting("targetsettings_1_name"), QStringLiteral("Target 2"));
    QCOMPARE(project->getGeneralSetting("targetsettings_1_timer"), QStringLiteral("16"));
    QCOMPARE(project->getGeneralSetting("targetsettings_1_endianess"), QStringLiteral("1"));
    QCOMPARE(project->getGeneralSetting("targetsettings_1_fullcan"), QStringLiteral("1"));
    QCOMPARE(project->getGeneralSetting("targetsettings_1_groupfilter"), QStringLiteral("0"));
    QCOMPARE(project->getGeneralSetting("targetsettings_1_defines"), QStringLiteral("#define T2 'x'"));
    QCOMPARE(project->getGeneralSetting("targetsettings_1_targetid"), QStringLiteral("XMC_FREERTOS"));

    // A reload builds the same tabs back.
    auto again = open();
    // A new page on the same project rebuilds the three tabs and the mark from the stored items.
    QCOMPARE(targets(*again)->count(), 3);
    QCOMPARE(again->getActiveTargetIndex(), 1);
    quint32 timer = 0;
    quint8 endianness = 0;
    bool filter = false, groupFilter = true;
    QString defines, targetId;
    qobject_cast<TargetSettingsForm *>(targets(*again)->widget(1))
        ->getSettings(timer, endianness, filter, groupFilter, defines, targetId);
    QCOMPARE(timer, 16u);
    QCOMPARE(defines, QStringLiteral("#define T2 'x'"));

    // Renaming the active target keeps its mark; the editor starts without it.
    targets(*again)->setCurrentIndex(1);
    again->handleRenameTarget();
    // Renaming opens a line edit on the tab bar. It starts with the bare name, and the suffix
    // returns once editing finishes.
    auto *edit = targets(*again)->tabBar()->findChild<QLineEdit *>();
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("Target 2"));
    edit->setText("Board");
    Q_EMIT edit->editingFinished();
    QCOMPARE(targets(*again)->tabText(1), QStringLiteral("Board- active"));
}

void TestGeneralSettingsForm3::removedTargetLeavesItems()
{
    auto page = open();
    page->handleAddTarget();
    page->handleAddTarget();
    page->saveData();
    QCOMPARE(project->getGeneralSetting("targetsettings_2_name"), QStringLiteral("Target 3"));
    targets(*page)->setCurrentIndex(2);
    page->handleDelTarget();
    page->saveData();
    // Deleting the third tab lowers the count, but its items stay in the database.
    QCOMPARE(project->getGeneralSetting("targetsettings_cnt"), QStringLiteral("2"));
    QCOMPARE(project->getGeneralSetting("targetsettings_2_name"), QStringLiteral("Target 3"));
}

void TestGeneralSettingsForm3::resetReloadsLineOnScreen()
{
    QVERIFY(project->setGeneralSetting("transmitbuffersize", "5,12"));
    auto page = open();
    page->lineHandle(1);
    QCOMPARE(cell(*page, "tblCommonLine", 1), QStringLiteral("12"));
    setCell(*page, "tblCommonLine", 1, "99");
    page->on_btnResetChanges_clicked();
    QCOMPARE(cell(*page, "tblCommonLine", 1), QStringLiteral("12"));
}

void TestGeneralSettingsForm3::settingsOfLineZeroRefreshOtherLine()
{
    auto page = open();
    page->lineHandle(1);
    // Another page or an import changes a setting; the announcement names line 0.
    QVERIFY(project->setGeneralSetting("user_tx_cob", "7"));
    // The page is polled because the change arrives through an announcement that is processed in
    // the event loop.
    QTRY_COMPARE(cell(*page, "tblCommon", 1), QStringLiteral("7"));
    page->saveData();
    QCOMPARE(project->getGeneralSetting("user_tx_cob"), QStringLiteral("7"));
}

void TestGeneralSettingsForm3::lineDeletion()
{
    auto page = open();
    page->lineHandle(1);
    page->updateData(change(ObjectDataBase::NodeRemoved, 1));
    QCOMPARE(page->getCurrentLine(), uchar(0));
}

void TestGeneralSettingsForm3::importSettings()
{
    QTemporaryDir folder;
    const QString other = folder.filePath("other.zvqp");
    {
        // The source project is saved to a file and closed before the import reads it.
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        // A switch takes 0 or 1 only; a text takes the quote as typed.
        QVERIFY(source.setGeneralSetting("applicationheader", "app's.h'); DROP TABLE GeneralSettings; --"));
        QVERIFY(source.setGeneralSetting("generate_generation_counter", "1"));
        QVERIFY(source.setGeneralSetting("generate_string_defaults", "1"));
        QVERIFY(source.saveDatabase(other));
    }
    auto page = open();
    // The import button is pressed with expert mode on.
    page->handleExpertMode(true);
    // The callback receives the file dialog, checks its title and chooses the saved project.
    answerer->answerWith([other](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select project file"));
        DialogAnswerer::chooseFile(dialog, other);
    });
    page->findChild<QPushButton *>("btnImportSettings")->click();
    // Text items are copied exactly, quotes and all.
    QCOMPARE(project->getGeneralSetting("applicationheader"), QStringLiteral("app's.h'); DROP TABLE GeneralSettings; --"));
    QCOMPARE(project->getGeneralSetting("generate_generation_counter"), QStringLiteral("1"));
    QCOMPARE(project->getGeneralSetting("generate_string_defaults"), QStringLiteral("1"));
    // The box is polled because it shows the imported switch only after events are processed.
    QTRY_VERIFY(box(*page, "tblGeneration", 3)->isChecked());
}

void TestGeneralSettingsForm3::importRefusesUnreadableFile()
{
    QTemporaryDir folder;
    const QString bad = folder.filePath("bad.zvqp");
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a project");
    }
    QVERIFY(project->setGeneralSetting("applicationheader", "mine.h"));
    const QString counter = project->getGeneralSetting("generate_generation_counter");
    auto page = open();
    answerer->answerWith([bad](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        DialogAnswerer::chooseFile(dialog, bad);
    });
    page->on_btnImportSettings_clicked();
    // Two dialogs are recorded: the file dialog and then the error message.
    QCOMPARE(answerer->count(), 2);
    QCOMPARE(answerer->seen().at(1).text, QStringLiteral("The settings could not be imported."));
    QVERIFY(answerer->seen().at(1).informativeText.contains("bad.zvqp"));
    // A failed import leaves every item as it was.
    QCOMPARE(project->getGeneralSetting("applicationheader"), QStringLiteral("mine.h"));
    QCOMPARE(project->getGeneralSetting("generate_generation_counter"), counter);
}

void TestGeneralSettingsForm3::valuesReadableOnTheBus()
{
    auto page = open();
    // An unsaved edit must already be visible through the accessibility interface.
    setCell(*page, "tblCommonLine", 0, "77");
    // Every table is named; a value cell reads its value and names its row in its description.
    for (const char *name : {"tblCommonLine", "tblCommon", "tblGeneration", "tblHardware"}) {
        auto *table = page->findChild<QTableWidget *>(name);
        QVERIFY2(!table->accessibleName().isEmpty(), name);
        // Each table is read through the accessibility table interface rather than through its
        // items.
        QAccessibleTableInterface *cells = QAccessible::queryAccessibleInterface(table)->tableInterface();
        for (int row = 0; row < table->rowCount(); ++row) {
            QAccessibleInterface *value = cells->cellAt(row, 1);
            QCOMPARE(value->text(QAccessible::Name), table->item(row, 1)->text());
            // A value cell's description is its row label with whitespace collapsed.
            QCOMPARE(value->text(QAccessible::Description), table->item(row, 0)->text().simplified());
        }
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(page->findChild<QTableWidget *>("tblCommonLine"))
                 ->tableInterface()->cellAt(0, 1)->text(QAccessible::Name),
             QStringLiteral("77"));
}

QTEST_MAIN(TestGeneralSettingsForm3)
#include "tst_generalsettingsform3.moc"
