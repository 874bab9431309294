/*
 * Checks how CANopenStackSettingsFormV4 loads, shows and saves GeneralSettings items of an
 * ObjectDataBase, and how it imports them from another project file. Every test starts from a new
 * project built by init(). It then opens a page with setDatabase followed by an updateData call,
 * edits table cells and widgets found by object name, and calls saveData, lineHandle or
 * updateData. Each test ends by comparing stored items or shown texts. The project and a
 * DialogAnswerer are shared by all slots and replaced around each test. The answerer answers file
 * dialogs and records the message boxes the import shows.
 */
#include "canopenstacksettingsformv4.h"
#include "dialoganswerer.h"
#include "guihelper.h"
#include "database/valueranges.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

ObjectDataBase::ChangeSet change(qint32 type, quint8 line = 0)
{
    ObjectDataBase::ChangeSet set;
    set.type = type;
    set.line = line;
    return set;
}

// Looks the table up by object name; the helpers below use the result without a null check, so the
// name must match a table on the page.
QTableWidget *table(CANopenStackSettingsFormV4 &page, const char *name)
{
    return page.findChild<QTableWidget *>(name);
}

// Column 1 is the value column of most tables used here; tests pass 0 for cells that hold their
// value in the first column, such as the indication counts.
QString text(CANopenStackSettingsFormV4 &page, const char *name, int row, int column = 1)
{
    return table(page, name)->item(row, column)->text();
}

// Changes the item as a user edit would, without storing anything; only a later saveData or line
// switch can write it.
void setText(CANopenStackSettingsFormV4 &page, const char *name, int row, const QString &value, int column = 1)
{
    table(page, name)->item(row, column)->setText(value);
}

template<typename Widget = QCheckBox>
Widget *cellWidget(CANopenStackSettingsFormV4 &page, const char *name, int row, int column = 1)
{
    // qobject_cast yields null when the cell holds no widget or one of another type, which
    // storedValuesShown uses to tell a combo box from a check box.
    return qobject_cast<Widget *>(table(page, name)->cellWidget(row, column));
}

// Every GeneralSettings item with its value.
QMap<QString, QString> settings(ObjectDataBase &db)
{
    // The snapshot is compared with QMap equality, so any added, removed or changed item makes a
    // comparison fail.
    QMap<QString, QString> all;
    for (const QString &item : db.getGeneralSettingItems())
        all.insert(item, db.getGeneralSetting(item));
    return all;
}

QGroupBox *group(CANopenStackSettingsFormV4 &page, const char *name)
{
    // Same lookup by object name as table(), for the USDO group boxes.
    return page.findChild<QGroupBox *>(name);
}

// Rows of the tables the tests touch.
constexpr int nmtRow = 0;
// nmtRow, nodeIdRow and overwriteRow index tblCANopenLine, and sortedRow indexes tblCANopen, so
// nodeIdRow and sortedRow share a number but name different cells.
constexpr int nodeIdRow = 1;
constexpr int overwriteRow = 3;
constexpr int sortedRow = 1;
// sleepRow, blockRow and queueRow index tblOptional.
constexpr int sleepRow = 2;
constexpr int blockRow = 4;
constexpr int queueRow = 8;
// checkWriteRow, ledRedRow and ledGreenRow index tblIndications; checkWriteRow equals blockRow
// only by number.
constexpr int checkWriteRow = 4;
constexpr int ledRedRow = 26;
constexpr int ledGreenRow = 27;

} // namespace

// QtTest runs init before and cleanup after each private slot, and feeds each slot with a _data
// companion once per row that companion adds.
class TestCANopenStackSettingsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadsWriteNothing();
    void firstChangeWithoutLoadSavesNothing();
    void changesOfOtherLinesIgnored_data();
    void changesOfOtherLinesIgnored();
    void settingsOfLineZeroReloadOtherLine();
    void deletedLineMovesToLineZero();
    void lineDeletedDuringSave();
    void enabledByLineType_data();
    void enabledByLineType();
    void expertModeSelectsCiA454();
    void storedValuesShown_data();
    void storedValuesShown();
    void blockTransferRule();
    void clientQueueLengthWrittenOnlyWithQueue();
    void nodeIdListTypedIntoCell();
    void isoTpRowUntouched();
    void dynamicIndication_data();
    void dynamicIndication();
    void ledRowsShareOneItem();
    void hiddenCheckWriteRowKept();
    void usdoPerLine();
    void importSettings();
    void importRefusesOutOfRange_data();
    void importRefusesOutOfRange();
    void importReloadsOtherLine();
    void importRefusesUnreadableFile();
    void importCancelled();

private:
    std::unique_ptr<CANopenStackSettingsFormV4> open();
    // Queues an answer for the next dialog that checks it is the import file dialog and then picks
    // the given path.
    void chooseFile(const QString &path);

    // Recreated for every test by init, so no setting leaks from one test into the next.
    std::unique_ptr<ObjectDataBase> project;
    // Also recreated per test; its count() and seen() hold only the dialogs of the running test.
    std::unique_ptr<DialogAnswerer> answerer;
};

void TestCANopenStackSettingsForm::init()
{
    project.reset(new ObjectDataBase);
    // Every later setting needs the new database to exist first.
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    // According to enabledByLineType_data, "1" is a CANopen line and "5" a CANopen and J1939 line,
    // so the page is enabled on both lines by default.
    QVERIFY(project->setGeneralSetting("line0type", "1"));
    QVERIFY(project->setGeneralSetting("line1type", "5"));
    answerer.reset(new DialogAnswerer);
}

void TestCANopenStackSettingsForm::cleanup()
{
    // The answerer goes first, and the project it may have served goes last.
    answerer.reset();
    project.reset();
}

// A page on the project after its first load, as the main window gives it.
std::unique_ptr<CANopenStackSettingsFormV4> TestCANopenStackSettingsForm::open()
{
    auto page = std::make_unique<CANopenStackSettingsFormV4>(3);
    // The database must be set before the first updateData, which reads from it.
    page->setDatabase(project.get());
    page->updateData(change(ObjectDataBase::ProjectReplaced));
    return page;
}

void TestCANopenStackSettingsForm::chooseFile(const QString &path)
{
    // The lambda runs when the dialog appears; a failed QVERIFY returns from the lambda and
    // records the failure for the test.
    answerer->answerWith([path](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select project file"));
        DialogAnswerer::chooseFile(dialog, path);
    });
}

void TestCANopenStackSettingsForm::loadsWriteNothing()
{
    QVERIFY(project->setGeneralSetting("co_node_id", "5,6"));
    const auto before = settings(*project);
    auto page = open();
    QCOMPARE(page->line(), quint8(0));
    QCOMPARE(text(*page, "tblCANopenLine", nodeIdRow), QStringLiteral("5"));
    page->saveData();
    page->lineHandle(1);
    page->lineHandle(0);
    QCOMPARE(settings(*project), before);

    // A reload drops an edit not saved yet.
    QVERIFY(project->setGeneralSetting("co_node_id", "7,6"));
    setText(*page, "tblCANopenLine", nodeIdRow, "9");
    page->updateData(change(ObjectDataBase::GeneralSettingChanged));
    QCOMPARE(text(*page, "tblCANopenLine", nodeIdRow), QStringLiteral("7"));
    QCOMPARE(project->getGeneralSetting("co_node_id"), QStringLiteral("7,6"));
}

void TestCANopenStackSettingsForm::firstChangeWithoutLoadSavesNothing()
{
    // Built by hand without open(), so the page never receives the ProjectReplaced load.
    CANopenStackSettingsFormV4 page(0);
    page.setDatabase(project.get());
    const QStringList before = project->getGeneralSettingItems();
    // An object change loads nothing: neither it nor a save may store the form's texts.
    page.updateData(change(ObjectDataBase::IndexChanged));
    page.saveData();
    // The item list must keep exactly the keys it had, so no default text of the page is added.
    QCOMPARE(project->getGeneralSettingItems(), before);
    // sleep_wait_time is edited in tblOptional row 3 (see importSettings), and it must still be
    // absent.
    QVERIFY(!project->hasGeneralSetting("sleep_wait_time"));
    // A settings change followed by a save still adds no item.
    page.updateData(change(ObjectDataBase::GeneralSettingChanged));
    page.saveData();
    QCOMPARE(project->getGeneralSettingItems(), before);
}

void TestCANopenStackSettingsForm::changesOfOtherLinesIgnored_data()
{
    // shown is the line the page displays, and type and line describe the announced change.
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("line");
    QTest::newRow("settings of line 1, on line 0") << 0 << int(ObjectDataBase::GeneralSettingChanged) << 1;
    QTest::newRow("project of line 1, on line 0") << 0 << int(ObjectDataBase::ProjectReplaced) << 1;
    QTest::newRow("settings of line 2, on line 1") << 1 << int(ObjectDataBase::GeneralSettingChanged) << 2;
    // An object change for the line on display must not reload settings either.
    QTest::newRow("object of line 1") << 1 << int(ObjectDataBase::IndexChanged) << 1;
}

void TestCANopenStackSettingsForm::changesOfOtherLinesIgnored()
{
    QFETCH(int, shown);
    QFETCH(int, type);
    QFETCH(int, line);
    auto page = open();
    page->lineHandle(quint8(shown));
    // Row 0 of tblCANopen shows applicationheader, which the next line changes in the database.
    const QString before = text(*page, "tblCANopen", 0);
    QVERIFY(project->setGeneralSetting("applicationheader", "changed.h"));
    page->updateData(change(type, quint8(line)));
    // An unchanged cell proves the announced change caused no reload.
    QCOMPARE(text(*page, "tblCANopen", 0), before);
}

void TestCANopenStackSettingsForm::settingsOfLineZeroReloadOtherLine()
{
    auto page = open();
    page->lineHandle(1);
    setText(*page, "tblCANopen", 0, "typed.h");
    // Another page stored the item; the settings change is announced for line 0.
    QVERIFY(project->setGeneralSetting("applicationheader", "other page.h"));
    // QTRY_COMPARE lets the event loop run until the timeout, because the reload follows the
    // database's own notification rather than a direct updateData call.
    QTRY_COMPARE(text(*page, "tblCANopen", 0), QStringLiteral("other page.h"));
    page->saveData();
    // The typed "typed.h" was discarded by the reload, so the save must not write it back.
    QCOMPARE(project->getGeneralSetting("applicationheader"), QStringLiteral("other page.h"));

    // Reset Changes drops unsaved edits on any line.
    setText(*page, "tblCANopen", 0, "typed.h");
    page->findChild<QPushButton *>("btnResetChanges")->click();
    QCOMPARE(text(*page, "tblCANopen", 0), QStringLiteral("other page.h"));
}

void TestCANopenStackSettingsForm::deletedLineMovesToLineZero()
{
    QVERIFY(project->setGeneralSetting("co_node_id", "5,6"));
    auto page = open();
    page->lineHandle(1);
    QCOMPARE(text(*page, "tblCANopenLine", nodeIdRow), QStringLiteral("6"));
    QCOMPARE(page->findChild<QLabel *>("lblLineIndicator")->text(), QStringLiteral("line 1"));
    QCOMPARE(group(*page, "gbServer")->title(), QStringLiteral("USDO Server (line 1)"));
    QVERIFY(project->removeNode(1));
    page->updateData(change(ObjectDataBase::NodeRemoved, 1));
    QCOMPARE(page->line(), quint8(0));
    QCOMPARE(text(*page, "tblCANopenLine", nodeIdRow), QStringLiteral("5"));
    QCOMPARE(page->findChild<QLabel *>("lblLineIndicator")->text(), QStringLiteral("line 0"));
    QCOMPARE(group(*page, "gbClient")->title(), QStringLiteral("USDO Client (line 0)"));
}

void TestCANopenStackSettingsForm::lineDeletedDuringSave()
{
    QVERIFY(project->setGeneralSetting("co_node_id", "5,6"));
    auto page = open();
    page->lineHandle(1);
    setText(*page, "tblCANopenLine", nodeIdRow, "66");
    cellWidget<QComboBox>(*page, "tblCANopenLine", nmtRow)->setCurrentIndex(2);
    // The deletion of line 1 arrives while the save's first write waits for the database.
    bool delivered = false;
    // DirectConnection runs the lambda inside the database's notification, so the removal reaches
    // the page while saveData is still running. The flag makes it fire once, on the first write.
    connect(project.get(), &ObjectDataBase::updateNotify, page.get(), [&](ObjectDataBase::ChangeSet) {
        if (!delivered) {
            delivered = true;
            page->updateData(change(ObjectDataBase::NodeRemoved, 1));
        }
    }, Qt::DirectConnection);
    page->saveData();
    QVERIFY(delivered);
    QCOMPARE(page->line(), quint8(0));
    // Line 1's values never reach line 0, which the page shows afterwards.
    QCOMPARE(project->getGeneralSettingForLine("co_node_id", 0), QStringLiteral("5"));
    QCOMPARE(text(*page, "tblCANopenLine", nodeIdRow), QStringLiteral("5"));
}

void TestCANopenStackSettingsForm::enabledByLineType_data()
{
    // type is the raw text stored as line1type; the empty string stands for no type.
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("CANopen") << "1" << true;
    QTest::newRow("CANopen and J1939") << "5" << true;
    QTest::newRow("J1939") << "2" << false;
    QTest::newRow("raw CAN") << "4" << false;
    QTest::newRow("none") << "" << false;
}

void TestCANopenStackSettingsForm::enabledByLineType()
{
    QFETCH(QString, type);
    QFETCH(bool, enabled);
    QVERIFY(project->setGeneralSetting("line1type", type));
    auto page = open();
    page->lineHandle(1);
    QCOMPARE(page->isEnabled(), enabled);
    // The Reset Changes button follows the same rule as the whole page.
    QCOMPARE(page->findChild<QPushButton *>("btnResetChanges")->isEnabled(), enabled);
    // The line's values are still saved when it is left.
    setText(*page, "tblCANopenLine", nodeIdRow, "44");
    page->lineHandle(0);
    // Leaving a disabled line still writes its edited node-ID, here element 1 of co_node_id.
    QCOMPARE(project->getGeneralSettingForLine("co_node_id", 1), QStringLiteral("44"));
    QVERIFY(page->isEnabled());
}

void TestCANopenStackSettingsForm::expertModeSelectsCiA454()
{
    // The page shows the stored "1" as "CiA 447".
    QVERIFY(project->setGeneralSetting("sleep_mode_selection", "1"));
    auto page = open();
    auto *sleep = cellWidget<QComboBox>(*page, "tblOptional", sleepRow);
    auto *nmt = cellWidget<QComboBox>(*page, "tblCANopenLine", nmtRow);
    QCOMPARE(sleep->currentText(), QStringLiteral("CiA 447"));
    // Both modes force the combo to "CiA 454" even after it was reset to index 0. The loop runs
    // expert mode last, so the page stays in expert mode for the save.
    for (bool expert : {false, true}) {
        sleep->setCurrentIndex(0);
        page->handleExpertMode(expert);
        QCOMPARE(sleep->currentText(), QStringLiteral("CiA 454"));
        QCOMPARE(sleep->isEnabled(), expert);
        QCOMPARE(nmt->isEnabled(), expert);
        QCOMPARE(table(*page, "tblIndications")->isEnabled(), expert);
        QCOMPARE(page->findChild<QPushButton *>("btnImportSettings")->isEnabled(), expert);
        // The first tblOptional row stays enabled outside expert mode.
        QVERIFY(cellWidget(*page, "tblOptional", 0)->isEnabled());
    }
    page->saveData();
    // "CiA 454" is stored as "2".
    QCOMPARE(project->getGeneralSetting("sleep_mode_selection"), QStringLiteral("2"));
}

void TestCANopenStackSettingsForm::storedValuesShown_data()
{
    QTest::addColumn<QString>("key");
    // Each row gives the stored value, the table and row of its cell, the shown text, the value
    // after a save without an edit, and whether ValueRanges::storedRefusals names the key.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown"); // combo text, or "checked"/"unchecked"
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("named"); // by the model check
    QTest::newRow("NMT master") << "nmtmaster" << "1" << "tblCANopenLine" << nmtRow << "NMT Master" << "1" << false;
    // 257 shows the same entry as 1, yet the save keeps "257" as stored.
    QTest::newRow("NMT 257 is a byte 1") << "nmtmaster" << "257" << "tblCANopenLine" << nmtRow << "NMT Master" << "257"
                                         << false;
    // A value the box has no entry for is kept as stored.
    QTest::newRow("NMT 3 selects nothing") << "nmtmaster" << "3" << "tblCANopenLine" << nmtRow << "" << "3" << false;
    QTest::newRow("sleep empty") << "sleep_mode_selection" << "" << "tblOptional" << sleepRow << "No" << "" << false;
    QTest::newRow("sleep 5") << "sleep_mode_selection" << "5" << "tblOptional" << sleepRow << "" << "5" << true;
    // "2" shows checked while "256" shows unchecked; both are saved unchanged, and neither is
    // named.
    QTest::newRow("overwrite 2") << "overwrite_predef" << "2" << "tblCANopenLine" << overwriteRow << "checked" << "2"
                                 << false;
    QTest::newRow("overwrite 256") << "overwrite_predef" << "256" << "tblCANopenLine" << overwriteRow << "unchecked"
                                   << "256" << false;
    // A switch shows 0 and 1; any other stored value is kept until the box is clicked.
    QTest::newRow("sorted 2") << "sorted_coblist" << "2" << "tblCANopen" << sortedRow << "unchecked" << "2" << true;
    QTest::newRow("sorted true") << "sorted_coblist" << "true" << "tblCANopen" << sortedRow << "unchecked" << "true"
                                 << true;
    QTest::newRow("block transfer hex") << "sdo_blocktransfer_supported" << "0x1" << "tblOptional" << blockRow
                                        << "unchecked" << "0x1" << true;
    QTest::newRow("sorted 1") << "sorted_coblist" << "1" << "tblCANopen" << sortedRow << "checked" << "1" << false;
    QTest::newRow("sorted 0") << "sorted_coblist" << "0" << "tblCANopen" << sortedRow << "unchecked" << "0" << false;
    QTest::newRow("sorted empty") << "sorted_coblist" << "" << "tblCANopen" << sortedRow << "unchecked" << "" << false;
    QTest::newRow("sorted 01") << "sorted_coblist" << "01" << "tblCANopen" << sortedRow << "checked" << "01" << false;
}

void TestCANopenStackSettingsForm::storedValuesShown()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, tableName);
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    QFETCH(bool, named);
    QVERIFY(project->setGeneralSetting(key, stored));
    CANopenStackSettingsFormV4 page(0);
    page.setDatabase(project.get());
    page.updateData(change(ObjectDataBase::ProjectReplaced));
    // The byte array is kept in a variable so its constData stays valid for the calls below.
    const QByteArray name = tableName.toLatin1();
    if (auto *combo = cellWidget<QComboBox>(page, name.constData(), row)) {
        QCOMPARE(combo->currentText(), shown);
    } else {
        QCOMPARE(cellWidget(page, name.constData(), row)->isChecked(), shown == QLatin1String("checked"));
    }
    // A save without an edit keeps what is stored, whatever the page shows.
    page.saveData();
    QCOMPARE(project->getGeneralSetting(key), saved);
    bool found = false;
    // A refusal names a key through the text ", key", so a substring match is enough.
    for (const QString &refusal : ValueRanges::storedRefusals(project.get()))
        found |= refusal.contains(QStringLiteral(", %1").arg(key));
    QCOMPARE(found, named);
    // The user's click writes the box's 0 or 1.
    if (auto *box = qobject_cast<QCheckBox *>(cellWidget(page, name.constData(), row))) {
        const bool wasChecked = box->isChecked();
        box->click();
        page.saveData();
        QCOMPARE(project->getGeneralSettingForLine(key, 0), wasChecked ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

void TestCANopenStackSettingsForm::blockTransferRule()
{
    // Block transfer is off and both sizes are empty, while CRC support is on.
    QVERIFY(project->setGeneralSetting("sdo_blocktransfer_supported", "0"));
    QVERIFY(project->setGeneralSetting("sdo_blocktransfer_block_size", ""));
    QVERIFY(project->setGeneralSetting("sdo_blocktransfer_min_data", ""));
    QVERIFY(project->setGeneralSetting("sdo_blocktransfer_crc_supported", "1"));
    auto page = open();
    QTableWidget *optional = table(*page, "tblOptional");
    // Loaded after the rule: the stored empty sizes stay empty.
    QCOMPARE(text(*page, "tblOptional", 5), QString());
    // Row 5 is the block size and row 6 the minimum data; both are disabled items, and the CRC box
    // in row 7 is disabled too.
    QCOMPARE(optional->item(5, 1)->flags(), Qt::NoItemFlags);
    QVERIFY(!cellWidget(*page, "tblOptional", 7)->isEnabled());

    cellWidget(*page, "tblOptional", blockRow)->setChecked(true);
    // Checking the box fills the empty size cells with 32 and 64 and enables rows 5 to 7.
    QCOMPARE(text(*page, "tblOptional", 5), QStringLiteral("32"));
    QCOMPARE(text(*page, "tblOptional", 6), QStringLiteral("64"));
    QCOMPARE(optional->item(6, 1)->flags(), Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QVERIFY(cellWidget(*page, "tblOptional", 7)->isEnabled());
    page->saveData();
    QCOMPARE(project->getGeneralSetting("sdo_blocktransfer_block_size"), QStringLiteral("32"));

    // Unchecked, the three rows are disabled and their stored values stay.
    setText(*page, "tblOptional", 5, "99");
    cellWidget(*page, "tblOptional", 7)->setChecked(false);
    cellWidget(*page, "tblOptional", blockRow)->setChecked(false);
    QCOMPARE(optional->item(5, 1)->flags(), Qt::NoItemFlags);
    QCOMPARE(text(*page, "tblOptional", 5), QStringLiteral("99"));
    page->saveData();
    QCOMPARE(project->getGeneralSetting("sdo_blocktransfer_supported"), QStringLiteral("0"));
    QCOMPARE(project->getGeneralSetting("sdo_blocktransfer_block_size"), QStringLiteral("32"));
    QCOMPARE(project->getGeneralSetting("sdo_blocktransfer_crc_supported"), QStringLiteral("1"));
}

void TestCANopenStackSettingsForm::clientQueueLengthWrittenOnlyWithQueue()
{
    // With no queue support, row 9 (the queue length) is disabled while "8" is stored.
    QVERIFY(project->setGeneralSetting("sdo_client_queue_supported", "0"));
    QVERIFY(project->setGeneralSetting("sdo_client_queue_size", "8"));
    auto page = open();
    QCOMPARE(table(*page, "tblOptional")->item(9, 1)->flags(), Qt::NoItemFlags);
    setText(*page, "tblOptional", 9, "12");
    page->saveData();
    // The "12" typed into the disabled cell is not written.
    QCOMPARE(project->getGeneralSetting("sdo_client_queue_size"), QStringLiteral("8"));
    cellWidget(*page, "tblOptional", queueRow)->setChecked(true);
    QCOMPARE(table(*page, "tblOptional")->item(9, 1)->flags(), Qt::ItemIsEditable | Qt::ItemIsEnabled);
    page->saveData();
    // Once the queue box is checked, the same cell text is written.
    QCOMPARE(project->getGeneralSetting("sdo_client_queue_size"), QStringLiteral("12"));
}

void TestCANopenStackSettingsForm::nodeIdListTypedIntoCell()
{
    QVERIFY(project->setGeneralSetting("co_node_id", "16,17"));
    auto page = open();
    setText(*page, "tblCANopenLine", nodeIdRow, "10,4");
    page->saveData();
    QCOMPARE(project->getGeneralSetting("co_node_id"), QStringLiteral("10,4,17"));
    page->lineHandle(1);
    QCOMPARE(text(*page, "tblCANopenLine", nodeIdRow), QStringLiteral("4"));
}

void TestCANopenStackSettingsForm::isoTpRowUntouched()
{
    auto page = open();
    // Row 26 of tblOptional is hidden; the text typed into it must not reach any item.
    QVERIFY(table(*page, "tblOptional")->isRowHidden(26));
    const auto before = settings(*project);
    setText(*page, "tblOptional", 26, "3");
    page->saveData();
    QCOMPARE(settings(*project), before);
}

void TestCANopenStackSettingsForm::dynamicIndication_data()
{
    // present says whether enable_dynamic is stored at all.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    // An absent key shows checked; "0" and "00" show unchecked, while "abc" and "1" show checked.
    QTest::newRow("absent") << false << "" << true;
    QTest::newRow("0") << true << "0" << false;
    QTest::newRow("00") << true << "00" << false;
    QTest::newRow("abc") << true << "abc" << true;
    QTest::newRow("1") << true << "1" << true;
}

void TestCANopenStackSettingsForm::dynamicIndication()
{
    QFETCH(bool, present);
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    if (present)
        QVERIFY(project->setGeneralSetting("enable_dynamic", stored));
    auto page = open();
    auto *box = page->findChild<QCheckBox *>("cbDynamicIndication");
    QCOMPARE(box->isChecked(), checked);
    // Column 0 of tblIndications is shown only while the box is checked.
    QCOMPARE(table(*page, "tblIndications")->isColumnHidden(0), !checked);
    page->saveData();
    // A save without an edit keeps the stored text, even "abc".
    QCOMPARE(project->getGeneralSetting("enable_dynamic"), stored);
    box->click();
    // A click flips both the box and the column's visibility.
    QCOMPARE(table(*page, "tblIndications")->isColumnHidden(0), checked);
}

void TestCANopenStackSettingsForm::ledRowsShareOneItem()
{
    QVERIFY(project->setGeneralSetting("event_led", "2"));
    auto page = open();
    // event_led appears in column 0 of both LED rows.
    QCOMPARE(text(*page, "tblIndications", ledRedRow, 0), QStringLiteral("2"));
    QCOMPARE(text(*page, "tblIndications", ledGreenRow, 0), QStringLiteral("2"));
    // An edit in either row shows in both and is the one saved.
    for (int row : {ledRedRow, ledGreenRow}) {
        const QString count = QString::number(row);
        setText(*page, "tblIndications", row, count, 0);
        QCOMPARE(text(*page, "tblIndications", ledRedRow + ledGreenRow - row, 0), count);
        page->saveData();
        QCOMPARE(project->getGeneralSetting("event_led"), count);
    }
    // Column 1 holds a separate function name per LED row, stored as fct_led_red and
    // fct_led_green.
    setText(*page, "tblIndications", ledRedRow, "led_red", 1);
    setText(*page, "tblIndications", ledGreenRow, "led_green", 1);
    page->saveData();
    QCOMPARE(project->getGeneralSetting("fct_led_red"), QStringLiteral("led_red"));
    QCOMPARE(project->getGeneralSetting("fct_led_green"), QStringLiteral("led_green"));
}

void TestCANopenStackSettingsForm::hiddenCheckWriteRowKept()
{
    QVERIFY(project->setGeneralSetting("event_sdo_server_check_write", "3"));
    QVERIFY(project->setGeneralSetting("fct_sdo_server_check_write", "checkWrite"));
    auto page = open();
    // The check-write row is hidden, although the page loaded its two values.
    QVERIFY(table(*page, "tblIndications")->isRowHidden(checkWriteRow));
    // Values another tool wrote meanwhile are never saved over with the page's older ones.
    QVERIFY(project->setGeneralSetting("event_sdo_server_check_write", ""));
    QVERIFY(project->setGeneralSetting("fct_sdo_server_check_write", ""));
    // The save must leave the items as the database now holds them, empty.
    page->saveData();
    QCOMPARE(project->getGeneralSetting("event_sdo_server_check_write"), QString());
    QCOMPARE(project->getGeneralSetting("fct_sdo_server_check_write"), QString());

    // The SRD function cell is editable but never stored.
    QTableWidgetItem *srd = table(*page, "tblIndications")->item(10, 1);
    QVERIFY(srd->flags() & Qt::ItemIsEditable);
    srd->setText("srdFunction");
    page->saveData();
    // Every item is searched, so the text must not land under any key at all.
    for (const QString &item : project->getGeneralSettingItems())
        QVERIFY2(project->getGeneralSetting(item) != QLatin1String("srdFunction"), qPrintable(item));
}

void TestCANopenStackSettingsForm::usdoPerLine()
{
    // Each USDO list has one element per line; the server list's second element is blank.
    QVERIFY(project->setGeneralSetting("usdo_server_enabled", "1, "));
    QVERIFY(project->setGeneralSetting("usdo_server_cnt", "4,6"));
    QVERIFY(project->setGeneralSetting("usdo_client_enabled", "0,1"));
    QVERIFY(project->setGeneralSetting("usdo_client_cnt", "2,3"));
    QVERIFY(project->setGeneralSetting("usdo_server_domain_write_ind_size", "7"));
    QVERIFY(project->setGeneralSetting("usdo_server_read_ind_function", "serverRead"));
    auto page = open();
    QVERIFY(group(*page, "gbServer")->isChecked());
    QVERIFY(!group(*page, "gbClient")->isChecked());
    QCOMPARE(text(*page, "tblServer", 0), QStringLiteral("4"));

    page->lineHandle(1);
    // A single blank element shows unchecked and stays as stored until the box is changed.
    QVERIFY(!group(*page, "gbServer")->isChecked());
    QVERIFY(group(*page, "gbClient")->isChecked());
    QCOMPARE(text(*page, "tblServer", 0), QStringLiteral("6"));
    QCOMPARE(text(*page, "tblClient", 0), QStringLiteral("3"));
    QCOMPARE(group(*page, "gbServer")->title(), QStringLiteral("USDO Server (line 1)"));
    QCOMPARE(text(*page, "tblUsdoDomain", 0, 0), QStringLiteral("7"));
    QCOMPARE(text(*page, "tblUSDOIndications", 0, 1), QStringLiteral("serverRead"));
    page->saveData();
    // Saving without a change keeps "1, " with its blank element.
    QCOMPARE(project->getGeneralSetting("usdo_server_enabled"), QStringLiteral("1, "));

    group(*page, "gbServer")->setChecked(true);
    setText(*page, "tblServer", 0, "9");
    page->lineHandle(0);
    QCOMPARE(project->getGeneralSetting("usdo_server_enabled"), QStringLiteral("1,1"));
    QCOMPARE(project->getGeneralSetting("usdo_server_cnt"), QStringLiteral("4,9"));
    QCOMPARE(text(*page, "tblServer", 0), QStringLiteral("4"));
}

void TestCANopenStackSettingsForm::importSettings()
{
    QTemporaryDir folder;
    const QString other = folder.filePath("other.zvqp");
    {
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        QVERIFY(source.addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(source.setGeneralSetting("co_node_id", "33,34"));
        // Quotes, semicolons and SQL keywords must arrive exactly as text.
        QVERIFY(source.setGeneralSetting("applicationheader", "1'); DROP TABLE GeneralSettings; --"));
        QVERIFY(source.setGeneralSetting("sleep_wait_time", "250"));
        QVERIFY(source.setGeneralSetting("sorted_coblist", "1"));
        QVERIFY(source.saveDatabase(other));
    }
    // The target holds event_finished, which the source lacks.
    QVERIFY(project->setGeneralSetting("event_finished", "5"));
    auto page = open();
    // The import button is enabled only in expert mode, as expertModeSelectsCiA454 checks.
    page->handleExpertMode(true);
    chooseFile(other);
    page->findChild<QPushButton *>("btnImportSettings")->click();
    // A count of 1 means only the file dialog appeared, with no message box.
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(project->getGeneralSetting("co_node_id"), QStringLiteral("33,34"));
    QCOMPARE(project->getGeneralSetting("applicationheader"), QStringLiteral("1'); DROP TABLE GeneralSettings; --"));
    // A key the other project lacks is copied as empty; keys outside the list are not copied.
    QCOMPARE(project->getGeneralSetting("event_finished"), QString());
    QVERIFY(project->getGeneralSetting("sorted_coblist") != QLatin1String("1"));
    // Row 3 of tblOptional shows the imported "250", so the page reloaded after the import.
    QCOMPARE(text(*page, "tblOptional", 3), QStringLiteral("250"));
    // The chosen file is remembered as the General importpath setting.
    QCOMPARE(GuiHelper::restoreSetting("General", "importpath").toString(), other);
}

void TestCANopenStackSettingsForm::importRefusesOutOfRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // named is a text the refusal's informative text must contain.
    QTest::addColumn<QString>("named");
    QTest::newRow("node-ID 999") << "co_node_id" << "999" << "co_node_id: CANopen Default Node-ID: \"999\"";
    QTest::newRow("node-ID 0 of a CANopen line") << "co_node_id" << "0,5" << "\"0\" is refused";
    QTest::newRow("receive buffer 0 of the second line") << "receivebuffersize" << "10,0" << "\"0\" is refused";
    QTest::newRow("transmit buffer beyond 16 bits") << "transmitbuffersize" << "70000" << "transmitbuffersize";
    QTest::newRow("block size 200") << "sdo_blocktransfer_block_size" << "200" << "SDO Block Transfer Block Size";
    QTest::newRow("sleep time that is no number") << "sleep_wait_time" << "abc" << "\"abc\" is refused";
    QTest::newRow("minimum block data -5") << "sdo_blocktransfer_min_data" << "-5" << "\"-5\" is refused";
    QTest::newRow("event count no number") << "event_led" << "1'); DROP TABLE GeneralSettings; --" << "event_led";
}

// Values of the other project out of range import nothing and are named.
void TestCANopenStackSettingsForm::importRefusesOutOfRange()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, named);
    QTemporaryDir folder;
    const QString other = folder.filePath("other.zvqp");
    {
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        QVERIFY(source.addNode(1, ObjectDataBase::NODE_DATA_T()));
        // The source also carries a valid header, which must not be imported either.
        QVERIFY(source.setGeneralSetting("applicationheader", "other.h"));
        QVERIFY(source.setGeneralSetting(key, value));
        QVERIFY(source.saveDatabase(other));
    }
    QVERIFY(project->setGeneralSetting("applicationheader", "mine.h"));
    auto page = open();
    page->handleExpertMode(true);
    const auto before = settings(*project);
    chooseFile(other);
    page->findChild<QPushButton *>("btnImportSettings")->click();
    // Index 0 of seen() is the file dialog and index 1 the message box, which may appear only
    // after the click returns, hence the waiting comparison.
    QTRY_COMPARE(answerer->count(), 2);
    QCOMPARE(answerer->seen().at(1).text, QStringLiteral("The settings were not imported."));
    QVERIFY2(answerer->seen().at(1).informativeText.contains(named), qPrintable(answerer->seen().at(1).informativeText));
    // A single refused value blocks the whole import, so even applicationheader keeps "mine.h".
    QCOMPARE(settings(*project), before);
}

void TestCANopenStackSettingsForm::importReloadsOtherLine()
{
    QTemporaryDir folder;
    const QString other = folder.filePath("other.zvqp");
    {
        ObjectDataBase source;
        QVERIFY(source.createNewDataBase());
        // This source has no node and only one setting.
        QVERIFY(source.setGeneralSetting("applicationheader", "imported.h"));
        QVERIFY(source.saveDatabase(other));
    }
    auto page = open();
    page->lineHandle(1);
    page->handleExpertMode(true);
    chooseFile(other);
    page->findChild<QPushButton *>("btnImportSettings")->click();
    QCOMPARE(text(*page, "tblCANopen", 0), QStringLiteral("imported.h"));
    page->lineHandle(0);
    QCOMPARE(project->getGeneralSetting("applicationheader"), QStringLiteral("imported.h"));
}

void TestCANopenStackSettingsForm::importRefusesUnreadableFile()
{
    QTemporaryDir folder;
    const QString broken = folder.filePath("broken.zvqp");
    {
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds plain text rather than a project database.
        file.write("not a project");
    }
    QVERIFY(project->setGeneralSetting("applicationheader", "mine.h"));
    auto page = open();
    page->handleExpertMode(true);
    const auto before = settings(*project);
    chooseFile(broken);
    page->findChild<QPushButton *>("btnImportSettings")->click();
    QTRY_COMPARE(answerer->count(), 2);
    // An unreadable file gets another message than refused values, and its path is not remembered.
    QCOMPARE(answerer->seen().at(1).text, QStringLiteral("The settings could not be imported."));
    QCOMPARE(settings(*project), before);
    QVERIFY(GuiHelper::restoreSetting("General", "importpath").toString() != broken);
}

void TestCANopenStackSettingsForm::importCancelled()
{
    // The setting persists between tests, so the test sets a known path first.
    GuiHelper::saveSetting("General", "importpath", "/somewhere/else.zvqp");
    auto page = open();
    page->handleExpertMode(true);
    const auto before = settings(*project);
    // Calling the dialog's reject slot cancels it as a user would.
    answerer->answerWith([](QWidget *widget) { QMetaObject::invokeMethod(widget, "reject"); });
    page->findChild<QPushButton *>("btnImportSettings")->click();
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(settings(*project), before);
    // A cancelled dialog changes neither the project nor the remembered path.
    QCOMPARE(GuiHelper::restoreSetting("General", "importpath").toString(), QStringLiteral("/somewhere/else.zvqp"));
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCANopenStackSettingsForm)
#include "tst_canopenstacksettingsformv4.moc"
