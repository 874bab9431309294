/*
 * Exercises J1939SettingsForm against projects made by newLineProject. Each test stores J1939 and
 * general settings, gives the page the database with setDatabase and picks a line with lineHandle,
 * in that order. It then works the child widgets, found by object name, and calls saveData or
 * updateData. Results are read back from the database and from ValueRanges::storedRefusals, and
 * message boxes are counted and read through a DialogAnswerer. Many tests compare the whole
 * settings list before and after a save to prove that values the page only shows are not written.
 */
#include "dialoganswerer.h"
#include "j1939settingsform.h"
#include "linefixture.h"

#include "database/valueranges.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

// Every J1939 setting as item=value.
QStringList j1939Settings(ObjectDataBase &db)
{
    // Keeps the order getJ1939SettingItems gives, so comparing two of these lists catches a
    // changed value, an added item or a removed one.
    QStringList items;
    for (const QString &item : db.getJ1939SettingItems())
        items.append(item + '=' + db.getJ1939Setting(item));
    return items;
}

} // namespace

// No init or cleanup: each slot builds its own project and page, so nothing carries over from one
// data row to the next.
class TestJ1939SettingsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newProjectShowsDefaultsWritesNothing();
    void bamCycleTime_data();
    void bamCycleTime();
    void identityPerLine();
    void lineTypeEnablesPage_data();
    void lineTypeEnablesPage();
    void fdWidgetsFollowCanFD();
    void nmeaEnablesGroupIndication();
    void diagnosticTabs();
    void textsWithSeparatorsStayInTheirItem();
    void refusedValuesNamed_data();
    void refusedValuesNamed();
    void unshownCountKept_data();
    void unshownCountKept();
    void fieldWidths_data();
    void fieldWidths();
    void spinBoxNamesRefusedInput_data();
    void spinBoxNamesRefusedInput();

private:
    // Reads column 0 of the named table at row dm - 1, so message numbers count from 1 (DM1 is row
    // 0). The table and the item are used without a null check, so both must exist.
    static bool supported(J1939SettingsForm &page, const char *table, int dm)
    {
        return page.findChild<QTableWidget *>(table)->item(dm - 1, 0)->checkState() == Qt::Checked;
    }
    // Column 0 of "tableWidget" at the given row. The tests reach startaddress through row 0,
    // identitynumber through row 1 and manufacturercode through row 2.
    static QTableWidgetItem *identity(J1939SettingsForm &page, int row)
    {
        return page.findChild<QTableWidget *>("tableWidget")->item(row, 0);
    }
};

void TestJ1939SettingsForm::newProjectShowsDefaultsWritesNothing()
{
    auto db = newLineProject();
    // Both snapshots are taken before the page exists, so a write by setDatabase, lineHandle or
    // either save shows up in the comparisons below.
    const QStringList before = j1939Settings(*db);
    const QString canIndications = db->getGeneralSetting("canindication_cnt");
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    // With nothing stored, the page shows an empty identity cell, an unchecked BAM box and spin
    // box values of 50, 1, 0 and 0.
    QCOMPARE(identity(page, 0)->text(), QString());
    QVERIFY(!page.findChild<QCheckBox *>("cbBam")->isChecked());
    QCOMPARE(page.findChild<QSpinBox *>("spBamCycleTime")->value(), 50);
    QCOMPARE(page.findChild<QSpinBox *>("spRecAddrCnt")->value(), 1);
    QCOMPARE(page.findChild<QSpinBox *>("spTxInd")->value(), 0);
    QCOMPARE(page.findChild<QSpinBox *>("spCanInd")->value(), 0);
    // Created before the first save, so any box that saveData raises is counted; zero means an
    // untouched page refuses nothing.
    DialogAnswerer answerer;
    page.saveData();
    QCOMPARE(answerer.count(), 0);
    // What the page shows on its own is not written.
    QCOMPARE(j1939Settings(*db), before);
    QCOMPARE(db->getGeneralSetting("canindication_cnt"), canIndications);
    // A changed field is.
    page.findChild<QSpinBox *>("spTxInd")->setValue(3);
    page.saveData();
    QCOMPARE(db->getJ1939Setting("txindication_cnt"), QStringLiteral("3"));
    QCOMPARE(ValueRanges::storedRefusals(db.get()), QStringList());
}

void TestJ1939SettingsForm::bamCycleTime_data()
{
    // Maps the stored text of bamcycletime to what the spin box shows. "0" and "" fall back to 50,
    // and hex text is parsed, so "0x14" shows 20.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("zero") << "0" << 50;
    QTest::newRow("empty") << "" << 50;
    QTest::newRow("hex") << "0x14" << 20;
}

void TestJ1939SettingsForm::bamCycleTime()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    auto db = newLineProject();
    // Stored before the page is attached, so lineHandle loads it.
    QVERIFY(db->setJ1939Setting("bamcycletime", stored));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    QCOMPARE(page.findChild<QSpinBox *>("spBamCycleTime")->value(), shown);
}

void TestJ1939SettingsForm::identityPerLine()
{
    // Four lines, but only two comma-separated elements in each identity setting.
    auto db = newLineProject(LineType::J1939, 4);
    QVERIFY(db->setJ1939Setting("startaddress", "128,129"));
    QVERIFY(db->setJ1939Setting("identitynumber", "10,11"));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    QCOMPARE(identity(page, 0)->text(), QStringLiteral("128"));
    page.lineHandle(1);
    QCOMPARE(identity(page, 0)->text(), QStringLiteral("129"));
    page.lineHandle(3);
    QCOMPARE(identity(page, 0)->text(), QStringLiteral("129"));

    // Switching line saves the old line first; a typed list fills the following elements.
    auto two = newLineProject(LineType::J1939, 2);
    QVERIFY(two->setJ1939Setting("identitynumber", "10,11"));
    J1939SettingsForm second;
    second.setDatabase(two.get());
    second.lineHandle(0);
    identity(second, 1)->setText("128,129");
    second.lineHandle(1);
    QCOMPARE(two->getJ1939Setting("identitynumber"), QStringLiteral("128,129,11"));

    auto three = newLineProject(LineType::J1939, 3);
    QVERIFY(three->setJ1939Setting("startaddress", "128"));
    J1939SettingsForm other;
    other.setDatabase(three.get());
    other.lineHandle(2);
    identity(other, 0)->setText("130");
    other.saveData();
    QCOMPARE(three->getJ1939Setting("startaddress"), QStringLiteral("128,128,130"));
}

void TestJ1939SettingsForm::lineTypeEnablesPage_data()
{
    // Line type numbers paired with the enabled state expected on load; only 2 and 5 expect an
    // enabled page.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("CANopen") << 1 << false;
    QTest::newRow("J1939") << 2 << true;
    QTest::newRow("raw CAN") << 4 << false;
    QTest::newRow("both") << 5 << true;
}

void TestJ1939SettingsForm::lineTypeEnablesPage()
{
    QFETCH(int, type);
    QFETCH(bool, enabled);
    auto db = newLineProject(LineType(type));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    QCOMPARE(page.isEnabled(), enabled);
    // line0type is a general setting, yet the page re-reads it on a J1939SettingChanged change
    // set. After the switch, "2" enables the page and "1" disables it.
    QVERIFY(db->setGeneralSetting("line0type", type == 2 ? "1" : "2"));
    // Only the type of the change set is filled in.
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::J1939SettingChanged;
    page.updateData(change);
    QCOMPARE(page.isEnabled(), type != 2);
}

void TestJ1939SettingsForm::fdWidgetsFollowCanFD()
{
    auto db = newLineProject();
    // With CAN FD off, both FD widgets are disabled, and saving writes nothing for them.
    QVERIFY(db->setGeneralSetting("canfd_supported", "0"));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    QVERIFY(!page.findChild<QLineEdit *>("edtMPGBuffer")->isEnabled());
    QVERIFY(!page.findChild<QCheckBox *>("cbFD11bitMulti")->isEnabled());
    const QStringList before = j1939Settings(*db);
    page.saveData();
    QCOMPARE(j1939Settings(*db), before);
    QVERIFY(db->setGeneralSetting("canfd_supported", "1"));
    // The comma list is shown whole in the edit.
    QVERIFY(db->setJ1939Setting("j1939fd_multipgbuffer", "5,5"));
    QVERIFY(db->setJ1939Setting("j1939fd_11bitmultipg", "1"));
    ObjectDataBase::ChangeSet reload;
    reload.type = ObjectDataBase::ProjectReplaced;
    // ProjectReplaced re-reads canfd_supported and the FD values without another lineHandle call.
    page.updateData(reload);
    QVERIFY(page.findChild<QLineEdit *>("edtMPGBuffer")->isEnabled());
    QCOMPARE(page.findChild<QLineEdit *>("edtMPGBuffer")->text(), QStringLiteral("5,5"));
    QVERIFY(page.findChild<QCheckBox *>("cbFD11bitMulti")->isChecked());
}

void TestJ1939SettingsForm::nmeaEnablesGroupIndication()
{
    auto db = newLineProject();
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    // The group indication box follows the cbNmea2000 check at once; no save is needed.
    auto *group = page.findChild<QSpinBox *>("spNmeaGroupInd");
    QVERIFY(!group->isEnabled());
    page.findChild<QCheckBox *>("cbNmea2000")->setChecked(true);
    QVERIFY(group->isEnabled());
    page.findChild<QCheckBox *>("cbNmea2000")->setChecked(false);
    QVERIFY(!group->isEnabled());
}

void TestJ1939SettingsForm::diagnosticTabs()
{
    auto db = newLineProject();
    // "7" is stored for DM9, a value that is neither "0" nor "1"; the save below must leave it as
    // stored.
    QVERIFY(db->setJ1939Setting("diagsupport_dm3", "1"));
    QVERIFY(db->setJ1939Setting("diagsupport_dm9", "7"));
    QVERIFY(db->setJ1939Setting("dmtool_receivesize", "BUF_SIZE"));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    // diagsupport is not set, so cbDiag is unchecked and the table and transmit size are disabled,
    // though they are still filled.
    QVERIFY(!page.findChild<QCheckBox *>("cbDiag")->isChecked());
    QVERIFY(!page.findChild<QTableWidget *>("tblDiagnostic")->isEnabled());
    QVERIFY(!page.findChild<QLineEdit *>("leTransmitSize")->isEnabled());
    // "200" is shown although this test stores no transmit size.
    QCOMPARE(page.findChild<QLineEdit *>("leTransmitSize")->text(), QStringLiteral("200"));
    QVERIFY(supported(page, "tblDiagnostic", 3));
    QVERIFY(!supported(page, "tblDiagnostic", 1));
    // Through the helper's dm - 1 mapping, row 8 is DM9, the one stored as "7".
    QVERIFY(page.findChild<QTableWidget *>("tblDiagnostic")->isRowHidden(8));
    // Non-numeric stored text is shown as it is.
    QCOMPARE(page.findChild<QLineEdit *>("leReceiveSizeTool")->text(), QStringLiteral("BUF_SIZE"));
    // Shown is not written: the messages, the sizes the page fills in and the 7 stay as stored.
    const QStringList before = j1939Settings(*db);
    page.saveData();
    QCOMPARE(j1939Settings(*db), before);
    // Saving did not add an item the project did not have.
    QVERIFY(!db->getJ1939SettingItems().contains("diagsupport_dmtool33"));
    // Checking cbDiag enables the table straight away, before any save.
    page.findChild<QCheckBox *>("cbDiag")->setChecked(true);
    auto *table = page.findChild<QTableWidget *>("tblDiagnostic");
    QVERIFY(table->isEnabled());
    // A message row's "Supported" cell is an item (screen readers reach it) that Space toggles.
    QCOMPARE(table->item(0, 0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("DM1"));
    // Space on the current cell toggles the item's check state; the next save writes the toggled
    // DM1 as "1".
    table->setCurrentCell(0, 0);
    QTest::keyClick(table->viewport(), Qt::Key_Space);
    QVERIFY(supported(page, "tblDiagnostic", 1));
    page.saveData();
    QCOMPARE(db->getJ1939Setting("diagsupport_dm1"), QStringLiteral("1"));
}

void TestJ1939SettingsForm::textsWithSeparatorsStayInTheirItem()
{
    auto db = newLineProject();
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    // A ranged field refuses the text typed (the edit not yet ended) and names it; the identity
    // cell was set past its check.
    QTest::keyClicks(page.findChild<QLineEdit *>("edtSDGTimer"), "1'0;\"");
    // Row 2 is the manufacturercode item.
    identity(page, 2)->setText("it's;\"x\"");
    DialogAnswerer answerer;
    page.saveData();
    // QTRY_ waits, since the box may come after saveData returns.
    QTRY_COMPARE(answerer.count(), 1);
    // The typed text is quoted as is, its own quotes and semicolon included.
    QVERIFY(answerer.seen().at(0).informativeText.contains(QLatin1String("\"1'0;\"\" is refused")));
    QCOMPARE(db->getJ1939Setting("sdm_timer_interval"), QString());
    // Apostrophe, semicolon and quotes are stored verbatim in one item, not split into elements.
    QCOMPARE(db->getJ1939Setting("manufacturercode"), QStringLiteral("it's;\"x\""));
    // Setting row 2 leaves row 0's startaddress empty.
    QCOMPARE(db->getJ1939Setting("startaddress"), QString());
}

// A value out of range typed into a field, the edit not yet ended (Save pressed from the
// keyboard), is not stored: the save names the settings and why.
void TestJ1939SettingsForm::refusedValuesNamed_data()
{
    // Columns: the edit's object name, the setting key, the text typed and a substring the
    // informative text must contain. The tool buffer row matches only the quoted value.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("SDG loop counter abc") << "edtSDGLoopCounter" << "sdm_loop_counter" << "abc"
                                          << "SDG Loop Counter: \"abc\" is refused";
    QTest::newRow("SDG timer -1") << "edtSDGTimer" << "sdm_timer_interval" << "-1"
                                  << "SDG Timer Interval (µs): \"-1\" is refused";
    QTest::newRow("diagnostic buffer -1") << "leReceiveSize" << "dm_receivesize" << "-1"
                                          << "DM receive buffer size: \"-1\" is refused";
    QTest::newRow("tool buffer beyond 16 bits") << "leTransmitSizeTool" << "dmtool_transmitsize" << "70000"
                                                << "\"70000\" is refused";
    QTest::newRow("multi-PG buffers 256") << "edtMPGBuffer" << "j1939fd_multipgbuffer" << "256"
                                          << "J1939 FD multi-PG buffers: \"256\" is refused";
}

void TestJ1939SettingsForm::refusedValuesNamed()
{
    QFETCH(QString, field);
    QFETCH(QString, item);
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    auto db = newLineProject();
    // CAN FD on, so edtMPGBuffer is enabled.
    QVERIFY(db->setGeneralSetting("canfd_supported", "1"));
    // The diagnostic fields take keys once their messages are supported.
    for (const char *on : {"diagsupport", "diagtoolsupport"})
        QVERIFY(db->setJ1939Setting(on, "1"));
    // The stored "7" is what each refusal must leave in place.
    QVERIFY(db->setJ1939Setting(item, "7"));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    auto *edit = page.findChild<QLineEdit *>(field);
    QVERIFY(edit->isEnabled());
    // selectAll and keyClicks replace the whole text without Return, so the value is still pending
    // when saveData runs.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    DialogAnswerer answerer;
    page.saveData();
    QTRY_COMPARE(answerer.count(), 1);
    // The main text names the setting key; the label and reason are in the informative text.
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("The settings %1 have not been stored.").arg(item));
    QVERIFY2(answerer.seen().at(0).informativeText.contains(reason), qPrintable(answerer.seen().at(0).informativeText));
    QCOMPARE(db->getJ1939Setting(item), QStringLiteral("7"));
    // The field keeps the refused value; the next save names it again.
    QCOMPARE(page.findChild<QLineEdit *>(field)->text(), typed);
    page.saveData();
    // The second save raises a second box, and the stored value is still "7".
    QTRY_COMPARE(answerer.count(), 2);
    QCOMPARE(db->getJ1939Setting(item), QStringLiteral("7"));
}

// A stored count its box cannot show is shown at the box's limit and kept as stored until
// the box is changed; the check names it.
void TestJ1939SettingsForm::unshownCountKept_data()
{
    // The named column says whether the stored-value check mentions the item. That check has its
    // own limits: a stored 0 receive addresses is not named, though the box starts at 1.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("named");
    QTest::newRow("BAM cycle time 250") << "bamcycletime" << "spBamCycleTime" << "250" << false;
    QTest::newRow("BAM cycle time 300") << "bamcycletime" << "spBamCycleTime" << "300" << true;
    QTest::newRow("CMDT packets 300") << "cmdtpackets" << "spCMDTMax" << "300" << true;
    QTest::newRow("receive indications abc") << "rxindication_cnt" << "spRxInd" << "abc" << true;
    QTest::newRow("receive addresses 0") << "sdm_rec_addr_cnt" << "spRecAddrCnt" << "0" << false;
}

void TestJ1939SettingsForm::unshownCountKept()
{
    QFETCH(QString, item);
    QFETCH(QString, box);
    QFETCH(QString, stored);
    QFETCH(bool, named);
    auto db = newLineProject();
    // Stored before lineHandle, so the box loads it; "abc" gives a box that cannot show it.
    QVERIFY(db->setJ1939Setting(item, stored));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    DialogAnswerer answerer;
    // A save of the untouched page shows no box and leaves the stored text, "abc" included.
    page.saveData();
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(db->getJ1939Setting(item), stored);
    bool found = false;
    // A refusal counts when its text contains the key anywhere.
    for (const QString &refusal : ValueRanges::storedRefusals(db.get()))
        found |= refusal.contains(item);
    QCOMPARE(found, named);
    // A change of the box is stored.
    auto *spin = page.findChild<QSpinBox *>(box);
    // The box moves to minimum + 1 if it sits at its minimum, and to the minimum otherwise, so the
    // value surely changes and must be written.
    spin->setValue(spin->value() == spin->minimum() ? spin->minimum() + 1 : spin->minimum());
    page.saveData();
    // The new value is written as plain decimal text.
    QCOMPARE(db->getJ1939Setting(item), QString::number(spin->value()));
}


// A field never changes what it is given. Typed (the edit ended with Return), pasted, set as
// text (the accessibility bus sets text through QLineEdit::setText and its editable-text
// interface) or loaded: a value the item's range takes is held and stored as given; one longer
// than the field's width or outside the range is refused with the field's name and range, and
// the field and the project keep the value they had (never a part of what was given, as the
// width once left "    100000000" of "    1000000000000"). A stored value is shown whole and
// left as it is, even one longer than the width ("0x00000000000003E8", 1000).
void TestJ1939SettingsForm::fieldWidths_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("taken");
    // For each field: its label and range as the message prints them, a value at the maximum, one
    // just past it, and a zero-padded form of the one past it.
    struct Field
    {
        const char *field, *item, *label, *range, *maximum, *beyond;
        const char *zeros;  // zeros before maximum + 1 (a leading 0 alone reads octal)
    };
    const Field fields[] = {
        {"edtSDGLoopCounter", "sdm_loop_counter", "SDG Loop Counter", "0 to 4294967295", "4294967295", "4294967296",
         "0x0000000100000000"},
        {"edtSDGTimer", "sdm_timer_interval", "SDG Timer Interval (µs)", "0 to 2147483647", "2147483647", "2147483648",
         "0x0000000080000000"},
        // A comma list, one element per line: no width, the range judges each element.
        {"edtMPGBuffer", "j1939fd_multipgbuffer", "J1939 FD multi-PG buffers", "0 to 255", "255,255", "0x100",
         "0x00000000000000100"},
        {"leReceiveSize", "dm_receivesize", "DM receive buffer size", "0 to 65535", "0xFFFF", "65536",
         "0x00000000000010000"},
        {"leTransmitSizeTool", "dmtool_transmitsize", "DM tool transmit buffer size", "0 to 65535", "65535", "0x10000",
         "0x00000000000010000"},
    };
    // Per field: five paths times six values gives 30 rows, plus one extra loaded row, so 31 rows
    // per field and 155 in all.
    for (const Field &f : fields) {
        const QString beyond = QLatin1String(f.beyond);
        const QList<std::pair<const char *, QString>> values{
            {"maximum", QLatin1String(f.maximum)},
            {"maximum + 1", beyond},
            {"25 digits", QStringLiteral("1234567890123456789012345")},
            {"blanks before maximum + 1", QStringLiteral("    ") + beyond},
            {"blanks before 13 digits", QStringLiteral("    1000000000000")},
            {"zeros before maximum + 1", QLatin1String(f.zeros)},
        };
        for (const char *path : {"typed", "pasted", "set as text", "bus", "loaded"}) {
            for (const auto &[kind, given] : values) {
                // Taken is true only for the "maximum" value; every other value is expected to be
                // refused unless it is loaded.
                QTest::addRow("%s, %s, %s", f.field, path, kind)
                    << f.field << f.item << QString::fromUtf8(f.label) << f.range << path << given
                    << (QLatin1String(kind) == QLatin1String("maximum"));
            }
        }
        // A loaded, zero-padded value inside the range is expected to be shown and saved as
        // stored.
        QTest::addRow("%s, loaded, zeros before 255", f.field)
            << f.field << f.item << QString::fromUtf8(f.label) << f.range << "loaded"
            << "0x00000000000000FF" << true;
    }
}

void TestJ1939SettingsForm::fieldWidths()
{
    QFETCH(QString, field);
    QFETCH(QString, item);
    QFETCH(QString, label);
    QFETCH(QString, range);
    QFETCH(QString, path);
    QFETCH(QString, given);
    QFETCH(bool, taken);
    // Two lines, so "255,255" gives one element per line.
    auto db = newLineProject(LineType::J1939, 2);
    // These supports are switched on so every field under test is enabled.
    for (const char *on : {"safetysupport", "diagsupport", "diagtoolsupport"})
        QVERIFY(db->setJ1939Setting(on, "1"));
    QVERIFY(db->setGeneralSetting("canfd_supported", "1"));
    const bool loaded = path == QLatin1String("loaded");
    // A loaded row stores the given value before the page loads it; every other path starts the
    // field from "7".
    const QString before = loaded ? given : QStringLiteral("7");
    QVERIFY(db->setJ1939Setting(item, before));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    // Shown so the edit can take focus and keyboard input.
    page.show();
    auto *edit = page.findChild<QLineEdit *>(field);
    QVERIFY(edit && edit->isEnabled());
    // Shown whole, whatever its length.
    QCOMPARE(edit->text(), before);
    DialogAnswerer answerer;
    edit->setFocus();
    // Typed input ends with Return; pasted input replaces the selection through the clipboard and
    // then Return.
    if (path == QLatin1String("typed")) {
        edit->selectAll();
        QTest::keyClicks(edit, given);
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (path == QLatin1String("pasted")) {
        QGuiApplication::clipboard()->setText(given);
        edit->selectAll();
        edit->paste();
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (path == QLatin1String("set as text")) {
        edit->setText(given);
    } else if (path == QLatin1String("bus")) {
        // Replaces the whole current text through the accessible editable-text interface.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(accessible && accessible->editableTextInterface());
        accessible->editableTextInterface()->replaceText(0, int(edit->text().size()), given);
    }

    // The edit holds the given text verbatim, and a save stores it. The box count is only checked
    // for taken rows, so loaded out-of-range values may still raise a box.
    if (taken || loaded) {
        QCOMPARE(edit->text(), given);
        page.saveData();
        QCOMPARE(db->getJ1939Setting(item), given);
        if (taken) {
            // Lets any queued box appear before the count of zero is checked.
            QCoreApplication::processEvents();
            QCOMPARE(answerer.count(), 0);
        }
        return;
    }
    QTRY_COMPARE(answerer.count(), 1);
    const DialogAnswerer::Seen &box = answerer.seen().first();
    // Typed past the width, it is refused with the characters it had when it grew too long.
    const QString opening = label + QStringLiteral(": \"");
    // Cuts out the value the box quotes, between the label's opening quote and "\" is refused".
    const qsizetype end = box.text.indexOf(QStringLiteral("\" is refused"));
    QVERIFY2(box.text.startsWith(opening) && end > 0 && box.text.contains(range), qPrintable(box.text));
    const QString named = box.text.mid(opening.size(), end - opening.size());
    // Typed input can be refused at the key that made it too long, so the quoted value only needs
    // to be a prefix of the trimmed input; other paths quote the whole trimmed value.
    QVERIFY2(path == QLatin1String("typed") ? given.trimmed().startsWith(named) : named == given.trimmed(),
             qPrintable(box.text));
    QCOMPARE(box.informativeText, QStringLiteral("The field keeps its value."));
    // The edit is back at "7".
    QCOMPARE(edit->text(), before);
    // Nothing refused is left for the save to store or to name again.
    page.saveData();
    // Lets any late box appear; the count must stay 1.
    QCoreApplication::processEvents();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(db->getJ1939Setting(item), before);
}

// A spin box that refuses a digit names the field and its limits: "1000" typed into a box
// that ends at 254 no longer leaves 100 without a word.
void TestJ1939SettingsForm::spinBoxNamesRefusedInput_data()
{
    // Each row's digits end in one the box cannot take, and the message names the box and its
    // limits.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("Rx address count 1000") << "spRecAddrCnt" << "1000"
                                           << "Rx Addr Cnt: the field takes a number from 1 to 254.";
    QTest::newRow("CMDT packets 300") << "spCMDTMax" << "300"
                                      << "Max CMDT packets: the field takes a number from 0 to 255.";
    QTest::newRow("transmit indications 12") << "spTxInd" << "12"
                                             << "No of Transmit indications: the field takes a number from 0 to 5.";
}

void TestJ1939SettingsForm::spinBoxNamesRefusedInput()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    auto db = newLineProject();
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    auto *spin = page.findChild<QSpinBox *>(box);
    QVERIFY(spin);
    DialogAnswerer answerer;
    // No save is made: the refused key itself raises the box.
    spin->selectAll();
    QTest::keyClicks(spin, typed);
    QTRY_COMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().at(0).text, message);
    QCOMPARE(answerer.seen().at(0).informativeText, QStringLiteral("The field keeps its value."));
    // A number the box takes gives no box.
    spin->selectAll();
    // Typing the maximum is taken whole and adds no box.
    QTest::keyClicks(spin, QString::number(spin->maximum()));
    QCoreApplication::processEvents();
    QCOMPARE(spin->value(), spin->maximum());
    QCOMPARE(answerer.count(), 1);
}

QTEST_MAIN(TestJ1939SettingsForm)
#include "tst_j1939settingsform.moc"
