/*
 * Exercises the Ombrel page's device list on a fresh project, with a DialogAnswerer standing in
 * for the user at every dialog and message box the page opens. Devices are added through the
 * selection dialog. The page is then sent an EnergyBusSettingChanged update so that its tree and
 * tables re-read what was stored. Each check compares both the widgets and the EnergyBus settings
 * themselves: device_cnt, the device_N entries and per-device items such as sec_N_kind. Refused
 * writes are simulated with refuseWrites triggers on the settings table, and the answerer's record
 * of seen boxes supplies the texts and titles the tests compare.
 */
#include "dialoganswerer.h"
#include "ebdeviceselectiondialog.h"
#include "ombrel.h"
#include "refusedwrites.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>

namespace {

// A page on a fresh project, with the dialog answerer for its boxes and the selection dialog.
struct Fixture
{
    // Declared before page, so the page is destroyed first and its pointer to this database never
    // outlives it.
    ObjectDataBase db;
    Ombrel page;
    DialogAnswerer answerer;

    Fixture()
    {
        QVERIFY(db.createNewDataBase());
        // Line 0 as New makes it in the EnergyBus edition.
        QVERIFY(db.setGeneralSetting("line0type", "1"));
        // The page reads and writes only through this database, so every later setting() call sees
        // exactly what the page stored.
        page.setDatabase(&db);
        // The page fills its tree and tables only on an update; emptyProject reads the config
        // combos straight after construction and relies on this first refresh.
        refresh();
    }
    QTreeWidget *tree() { return page.findChild<QTreeWidget *>("trDevices"); }
    QTableWidget *virtualConfig() { return page.findChild<QTableWidget *>("tbVirtualConfig"); }
    QTableWidget *config() { return page.findChild<QTableWidget *>("tblConfig"); }
    // Reads the stored value rather than a widget, so the checks see what reached the database and
    // not only what the page shows.
    QString setting(const QString &item) { return db.getEnergyBusSetting(item); }
    void refresh()
    {
        // Stands in for the database's own change notification; the page re-reads its settings
        // only when updateData receives one.
        ObjectDataBase::ChangeSet change;
        change.type = ObjectDataBase::EnergyBusSettingChanged;
        page.updateData(change);
    }
    // Adds a device of the class through the selection dialog.
    void add(const QString &deviceClass)
    {
        // The callback is installed before the slot runs because the selection dialog is modal and
        // is answered from inside on_btnAdd_clicked. A class name that is not in the combo makes
        // findText return -1, which leaves the combo with no current item.
        answerer.answerWith([deviceClass](QWidget *widget) {
            auto *combo = widget->findChild<QComboBox *>("comboBox");
            combo->setCurrentIndex(combo->findText(deviceClass));
            widget->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        // The slot is called directly rather than clicking btnAdd, so no event loop or visible
        // window is needed.
        page.on_btnAdd_clicked();
        // Without this refresh the tree would not show the entry the page just stored, and
        // entries() would still report the old list.
        refresh();
    }
    // Top-level item texts in tree order, each of the form "number class", e.g. "2 Battery".
    QStringList entries()
    {
        QStringList list;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            list.append(tree()->topLevelItem(i)->text(0));
        return list;
    }
    // setCurrentItem does not emit itemClicked, so the slot is called by hand as well. The page
    // needs both the current item and the click, which is when it stores the values of the device
    // shown before.
    void select(int row)
    {
        QTreeWidgetItem *item = tree()->topLevelItem(row);
        tree()->setCurrentItem(item);
        page.on_trDevices_itemClicked(item, 0);
    }
    // Column 1 of a value row holds a combo for yes/no values; rows holding plain text cells, such
    // as the EBC's device count, give a null pointer here.
    QComboBox *valueCombo(QTableWidget *table, int row) { return qobject_cast<QComboBox *>(table->cellWidget(row, 1)); }
};

} // namespace

class TestOmbrel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The application name becomes the title of the page's message boxes, which classLimits
    // compares.
    void initTestCase() { QCoreApplication::setApplicationName("EnergyBus Ombrel"); }
    void selectionDialog();
    void emptyProject();
    void renumbering_data();
    void renumbering();
    void classLimits_data();
    void classLimits();
    void seventeenthDevice();
    void manufacturerDevice();
    void twoDigitNumbers();
    void deleteOnlyEntry();
    void modificationOnSelection();
    void ebcValues();
    void projectReplacedEmptiesTable();
    void refusedDeviceWrite_data();
    void refusedDeviceWrite();
    void blinking();
};

void TestOmbrel::selectionDialog()
{
    DialogAnswerer answerer;
    {
        // Scoped so that the accepted dialog is destroyed before the next two are created and
        // answered.
        EBDeviceSelectionDialog dialog;
        answerer.answerWith([](QWidget *w) {
            w->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        dialog.exec();
        // Ok is pressed with the combo untouched, so the result is the default first selection.
        QCOMPARE(dialog.getSelectedDevice(), QStringLiteral("Battery"));
    }
    EBDeviceSelectionDialog cancelled;
    cancelled.exec(); // the answerer rejects it
    QVERIFY(cancelled.getSelectedDevice().isEmpty());
    // Closed through the window rather than rejected; the selection stays empty in this case too.
    EBDeviceSelectionDialog closed;
    closed.show();
    closed.close();
    QVERIFY(closed.getSelectedDevice().isEmpty());
}

void TestOmbrel::emptyProject()
{
    // With no devices the three general config rows default to "no" and, as nothing is selected,
    // the per-device table has no rows.
    Fixture f;
    QCOMPARE(f.tree()->topLevelItemCount(), 0);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(f.valueCombo(f.config(), row)->currentText(), QStringLiteral("no"));
    QCOMPARE(f.virtualConfig()->rowCount(), 0);
}

void TestOmbrel::renumbering_data()
{
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("securityNumber");
    QTest::newRow("voltage converter") << "Voltage Converter"
                                       << QStringList{"1 Battery", "2 Security Device/Extension", "3 Voltage Converter"}
                                       << 2;
    QTest::newRow("display") << "Display"
                             << QStringList{"1 Battery", "2 Display", "3 Security Device/Extension"} << 3;
    QTest::newRow("EBC") << "EnergyBus Controller"
                         << QStringList{"1 EnergyBus Controller", "2 Battery", "3 Security Device/Extension"} << 3;
}

void TestOmbrel::renumbering()
{
    QFETCH(QString, added);
    QFETCH(QStringList, entries);
    QFETCH(int, securityNumber);
    Fixture f;
    f.add("Battery");
    f.add("Security Device/Extension");
    // Written directly, so the security device has a per-number setting that has to follow it when
    // it is renumbered.
    QVERIFY(f.db.setEnergyBusSetting("sec_2_kind", "1"));
    f.add(added);
    QCOMPARE(f.entries(), entries);
    QCOMPARE(f.setting("device_cnt"), QStringLiteral("3"));
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(f.setting(QStringLiteral("device_%1").arg(i + 1)), entries.at(i));
    // The setting must be found under the device's new number after renumbering.
    QCOMPARE(f.setting(QStringLiteral("sec_%1_kind").arg(securityNumber)), QStringLiteral("1"));
    if (securityNumber != 2)
        QVERIFY(!f.db.getEnergyBusSettingItems().contains("sec_2_kind"));
    // Any successful add marks the configuration as changed but not yet applied.
    QCOMPARE(f.setting("modificationWithoutApply"), QStringLiteral("1"));
}

void TestOmbrel::classLimits_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("message");
    const QString one = "Only one instance of %1 is supported. A 2nd one cannot be added.";
    QTest::newRow("third battery") << QStringList{"Battery", "Battery"}
                                   << "Only up to 2 instances of Battery are supported. A 3rd one cannot be added.";
    for (const char *deviceClass : {"EnergyBus Controller", "Security Device/Extension", "Voltage Converter"})
        QTest::newRow(deviceClass) << QStringList{deviceClass} << one.arg(deviceClass);
    for (const char *deviceClass : {"Manufacturer specific device (passive)", "Manufacturer specific device (active)"})
        QTest::newRow(deviceClass) << QStringList{deviceClass}
                                   << QStringLiteral("Only up to 1 instances of %1 are supported. A 2nd one cannot be added.")
                                          .arg(deviceClass);
}

void TestOmbrel::classLimits()
{
    QFETCH(QStringList, present);
    QFETCH(QString, message);
    Fixture f;
    for (const QString &deviceClass : present)
        f.add(deviceClass);
    // Both the tree and the full list of setting items are captured, so the refused add is shown
    // to have stored nothing at all.
    const QStringList before = f.entries();
    const QStringList items = f.db.getEnergyBusSettingItems();
    // Adding one more of the first class goes past its limit; the answerer's last seen box is the
    // refusal.
    f.add(present.first());
    QCOMPARE(f.answerer.seen().last().text, message);
    QCOMPARE(f.answerer.seen().last().title, QStringLiteral("EnergyBus Ombrel"));
    QCOMPARE(f.entries(), before);
    QCOMPARE(f.db.getEnergyBusSettingItems(), items);
}

void TestOmbrel::seventeenthDevice()
{
    Fixture f;
    // Sixteen entries are written directly, without the dialog, to reach the device limit.
    QVERIFY(f.db.setEnergyBusSetting("device_cnt", "16"));
    for (int i = 1; i <= 16; ++i)
        QVERIFY(f.db.setEnergyBusSetting(QStringLiteral("device_%1").arg(i), QStringLiteral("%1 Display").arg(i)));
    f.refresh();
    f.page.on_btnAdd_clicked();
    // Exactly one box was seen, the message box, which proves the selection dialog never opened
    // once the limit was reached.
    QCOMPARE(f.answerer.count(), 1);
    QCOMPARE(f.answerer.seen().first().text, QStringLiteral("The number of supported devices is exceeded."));
    QCOMPARE(f.answerer.seen().first().className, QStringLiteral("QMessageBox"));
}

void TestOmbrel::manufacturerDevice()
{
    // Adding a passive manufacturer device also switches on the manufacturer functionality, both
    // as a setting and in config row 1.
    Fixture f;
    f.add("Manufacturer specific device (passive)");
    QCOMPARE(f.setting("manufacturer_functionality"), QStringLiteral("1"));
    QCOMPARE(f.valueCombo(f.config(), 1)->currentText(), QStringLiteral("yes"));
}

void TestOmbrel::twoDigitNumbers()
{
    Fixture f;
    // Nine displays and a battery numbered 10. Any reading of the entry that took only its first
    // digit would look up bat_1_ items and treat the tenth entry as number 1.
    QVERIFY(f.db.setEnergyBusSetting("device_cnt", "10"));
    for (int i = 1; i <= 9; ++i)
        QVERIFY(f.db.setEnergyBusSetting(QStringLiteral("device_%1").arg(i), QStringLiteral("%1 Display").arg(i)));
    QVERIFY(f.db.setEnergyBusSetting("device_10", "10 Battery"));
    QVERIFY(f.db.setEnergyBusSetting("bat_10_req_lim_support", "1"));
    f.refresh();
    // Only "10 Battery" counts as a battery; none of the nine displays is counted as one.
    QCOMPARE(f.page.countDevicesOfKind("Battery"), uchar(1));
    QVERIFY(!f.tree()->topLevelItem(9)->icon(0).isNull());
    f.select(9);
    // The battery's request-limiting value is found under bat_10_req_lim_support and shown as yes.
    QCOMPARE(f.virtualConfig()->item(0, 0)->text(), QStringLiteral("Request Limiting Support"));
    QCOMPARE(f.valueCombo(f.virtualConfig(), 0)->currentText(), QStringLiteral("yes"));
}

void TestOmbrel::deleteOnlyEntry()
{
    Fixture f;
    f.add("Battery");
    f.select(0);
    // Deleting the only entry brings the count to 0 and removes the device_1 key instead of
    // leaving it blank.
    f.page.on_btnDelete_clicked();
    QCOMPARE(f.setting("device_cnt"), QStringLiteral("0"));
    QVERIFY(!f.db.getEnergyBusSettingItems().contains("device_1"));
}

void TestOmbrel::modificationOnSelection()
{
    Fixture f;
    f.add("Battery");
    f.add("Motor Controller Unit");
    // Cleared directly, so the test can tell whether a selection alone marks a modification.
    QVERIFY(f.db.setEnergyBusSetting("modificationWithoutApply", "0"));
    f.select(0);
    f.select(1); // no change
    QCOMPARE(f.setting("modificationWithoutApply"), QStringLiteral("0"));
    // Index 1 of the motor controller's first value combo is "yes"; it is stored only when another
    // device is selected.
    f.valueCombo(f.virtualConfig(), 0)->setCurrentIndex(1);
    f.select(0);
    // The value is stored under the motor controller's number 2 as "1".
    QCOMPARE(f.setting("mcu_2_lim_support"), QStringLiteral("1"));
    QCOMPARE(f.setting("modificationWithoutApply"), QStringLiteral("1"));
}

void TestOmbrel::ebcValues()
{
    // The controller's value table has 11 rows. Row 1 is a text cell, not a combo, and its text is
    // stored when the selection moves away; untouched values are stored as "0".
    Fixture f;
    f.add("EnergyBus Controller");
    f.add("Battery");
    f.select(0);
    QCOMPARE(f.virtualConfig()->rowCount(), 11);
    f.virtualConfig()->item(1, 1)->setText("4");
    f.select(1);
    QCOMPARE(f.setting("ebc_max_dev_number"), QStringLiteral("4"));
    QCOMPARE(f.setting("ebc_tool_supported"), QStringLiteral("0"));
    QCOMPARE(f.setting("ebc_in_charger"), QStringLiteral("0"));
}

void TestOmbrel::projectReplacedEmptiesTable()
{
    Fixture f;
    f.add("Battery");
    f.select(0);
    QCOMPARE(f.virtualConfig()->rowCount(), 1);
    // Replacing the project must drop the device's values from the table, not keep them from the
    // old project.
    ObjectDataBase::ChangeSet replaced;
    replaced.type = ObjectDataBase::ProjectReplaced;
    f.page.updateData(replaced);
    QCOMPARE(f.virtualConfig()->rowCount(), 0);
}

void TestOmbrel::refusedDeviceWrite_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("refused");
    const QStringList writes{"insert", "update"};
    QTest::newRow("add, count refused") << "add" << writes << "new.item = 'device_cnt'" << "device_cnt";
    QTest::newRow("add, everything refused") << "add" << QStringList{"insert", "update", "delete"} << ""
                                             << "modificationWithoutApply";
    QTest::newRow("delete, last entry not removed") << "delete" << QStringList{"delete"} << "old.item = 'device_2'"
                                                    << "device_2";
    QTest::newRow("battery value") << "battery value" << writes << "new.item = 'bat_2_req_lim_support'"
                                   << "bat_2_req_lim_support";
    QTest::newRow("controller values") << "controller values" << writes << "new.item = 'ebc_tool_supported'"
                                       << "ebc_tool_supported";
    QTest::newRow("battery value at Apply") << "apply" << writes << "new.item = 'bat_2_req_lim_support'"
                                            << "bat_2_req_lim_support";
}

// A change of the device list or values the project refuses is kept nowhere: the user is told
// which item and why, and the page shows the stored configuration again.
void TestOmbrel::refusedDeviceWrite()
{
    QFETCH(QString, action);
    QFETCH(QStringList, events);
    QFETCH(QString, when);
    QFETCH(QString, refused);
    Fixture f;
    f.add("EnergyBus Controller");
    f.add("Battery");
    // Cleared, so that any refused attempt that still marked a modification would show in the
    // stored rows compared below.
    QVERIFY(f.db.setEnergyBusSetting("modificationWithoutApply", "0"));
    const QStringList entries = f.entries();
    // Captured before the triggers are installed, as the stored configuration the page has to
    // return to.
    const QStringList stored = tableRows(f.db, "EnergyBusSettings");
    QVERIFY(refuseWrites(f.db, "EnergyBusSettings", events, when));
    // Boxes seen earlier, such as the selection dialogs of the adds, are ignored.
    const int seenBefore = f.answerer.count();

    if (action == "add") {
        f.add("Battery");
    } else if (action == "delete") {
        f.select(1);
        f.page.on_btnDelete_clicked();
    } else if (action == "battery value" || action == "apply") {
        f.select(1);
        // Index 1 is "yes" for the battery's first value; the refusal must bring it back to "no".
        f.valueCombo(f.virtualConfig(), 0)->setCurrentIndex(1);
        if (action == "apply")
            f.page.on_btnApply_clicked();
        else
            f.select(0);
    } else {
        // The "controller values" case: the controller's device count is edited and stored when
        // the selection moves to the battery.
        f.select(0);
        f.virtualConfig()->item(1, 1)->setText("4");
        f.select(1);
    }

    // Only boxes with text count; a dialog such as the selection dialog of an add has none, so
    // exactly one message is expected.
    QList<DialogAnswerer::Seen> told;
    for (int i = seenBefore; i < f.answerer.count(); ++i)
        if (!f.answerer.seen().at(i).text.isEmpty())
            told.append(f.answerer.seen().at(i));
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().text, QStringLiteral("The settings %1 have not been stored.").arg(refused));
    QVERIFY2(told.first().informativeText.contains("refused"), qPrintable(told.first().informativeText));
    QCOMPARE(tableRows(f.db, "EnergyBusSettings"), stored);
    // After refreshing from the database, the tree, the battery value and the empty controller
    // count must all match what was stored before the action.
    f.refresh();
    QCOMPARE(f.entries(), entries);
    f.select(1);
    QCOMPARE(f.valueCombo(f.virtualConfig(), 0)->currentText(), QStringLiteral("no"));
    f.select(0);
    QCOMPARE(f.virtualConfig()->item(1, 1)->text(), QString());
}

void TestOmbrel::blinking()
{
    // A page without a database is enough, since only the Apply button's style changes.
    Ombrel page;
    auto *apply = page.findChild<QPushButton *>("btnApply");
    page.startBlinking();
    page.timerBlinkTimeout();
    // Each timeout toggles the button: the first one turns it orange, the second clears it.
    QCOMPARE(apply->styleSheet(), QStringLiteral("background-color: orange"));
    page.timerBlinkTimeout();
    QVERIFY(apply->styleSheet().isEmpty());
    page.timerBlinkTimeout();
    // stopBlinking must clear the style whatever phase the third timeout left the button in.
    page.stopBlinking();
    QVERIFY(apply->styleSheet().isEmpty());
}

QTEST_MAIN(TestOmbrel)
#include "tst_ombrel.moc"
