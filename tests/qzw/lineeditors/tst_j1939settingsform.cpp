#include "dialoganswerer.h"
#include "j1939settingsform.h"
#include "linefixture.h"

#include "database/valueranges.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

// Every J1939 setting as item=value.
QStringList j1939Settings(ObjectDataBase &db)
{
    QStringList items;
    for (const QString &item : db.getJ1939SettingItems())
        items.append(item + '=' + db.getJ1939Setting(item));
    return items;
}

} // namespace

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
    static bool supported(J1939SettingsForm &page, const char *table, int dm)
    {
        return page.findChild<QTableWidget *>(table)->item(dm - 1, 0)->checkState() == Qt::Checked;
    }
    static QTableWidgetItem *identity(J1939SettingsForm &page, int row)
    {
        return page.findChild<QTableWidget *>("tableWidget")->item(row, 0);
    }
};

void TestJ1939SettingsForm::newProjectShowsDefaultsWritesNothing()
{
    auto db = newLineProject();
    const QStringList before = j1939Settings(*db);
    const QString canIndications = db->getGeneralSetting("canindication_cnt");
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    QCOMPARE(identity(page, 0)->text(), QString());
    QVERIFY(!page.findChild<QCheckBox *>("cbBam")->isChecked());
    QCOMPARE(page.findChild<QSpinBox *>("spBamCycleTime")->value(), 50);
    QCOMPARE(page.findChild<QSpinBox *>("spRecAddrCnt")->value(), 1);
    QCOMPARE(page.findChild<QSpinBox *>("spTxInd")->value(), 0);
    QCOMPARE(page.findChild<QSpinBox *>("spCanInd")->value(), 0);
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
    QVERIFY(db->setJ1939Setting("bamcycletime", stored));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    QCOMPARE(page.findChild<QSpinBox *>("spBamCycleTime")->value(), shown);
}

void TestJ1939SettingsForm::identityPerLine()
{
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
    QVERIFY(db->setGeneralSetting("line0type", type == 2 ? "1" : "2"));
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::J1939SettingChanged;
    page.updateData(change);
    QCOMPARE(page.isEnabled(), type != 2);
}

void TestJ1939SettingsForm::fdWidgetsFollowCanFD()
{
    auto db = newLineProject();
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
    QVERIFY(db->setJ1939Setting("j1939fd_multipgbuffer", "5,5"));
    QVERIFY(db->setJ1939Setting("j1939fd_11bitmultipg", "1"));
    ObjectDataBase::ChangeSet reload;
    reload.type = ObjectDataBase::ProjectReplaced;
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
    QVERIFY(db->setJ1939Setting("diagsupport_dm3", "1"));
    QVERIFY(db->setJ1939Setting("diagsupport_dm9", "7"));
    QVERIFY(db->setJ1939Setting("dmtool_receivesize", "BUF_SIZE"));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    QVERIFY(!page.findChild<QCheckBox *>("cbDiag")->isChecked());
    QVERIFY(!page.findChild<QTableWidget *>("tblDiagnostic")->isEnabled());
    QVERIFY(!page.findChild<QLineEdit *>("leTransmitSize")->isEnabled());
    QCOMPARE(page.findChild<QLineEdit *>("leTransmitSize")->text(), QStringLiteral("200"));
    QVERIFY(supported(page, "tblDiagnostic", 3));
    QVERIFY(!supported(page, "tblDiagnostic", 1));
    QVERIFY(page.findChild<QTableWidget *>("tblDiagnostic")->isRowHidden(8));
    QCOMPARE(page.findChild<QLineEdit *>("leReceiveSizeTool")->text(), QStringLiteral("BUF_SIZE"));
    // Shown is not written: the messages, the sizes the page fills in and the 7 stay as stored.
    const QStringList before = j1939Settings(*db);
    page.saveData();
    QCOMPARE(j1939Settings(*db), before);
    QVERIFY(!db->getJ1939SettingItems().contains("diagsupport_dmtool33"));
    page.findChild<QCheckBox *>("cbDiag")->setChecked(true);
    auto *table = page.findChild<QTableWidget *>("tblDiagnostic");
    QVERIFY(table->isEnabled());
    // A message row's "Supported" cell is an item (screen readers reach it) that Space toggles.
    QCOMPARE(table->item(0, 0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("DM1"));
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
    // A ranged field refuses the text and names it; the identity cell was set past its check.
    page.findChild<QLineEdit *>("edtSDGTimer")->setText("1'0;\"");
    identity(page, 2)->setText("it's;\"x\"");
    DialogAnswerer answerer;
    page.saveData();
    QTRY_COMPARE(answerer.count(), 1);
    QVERIFY(answerer.seen().at(0).informativeText.contains(QLatin1String("\"1'0;\"\" is refused")));
    QCOMPARE(db->getJ1939Setting("sdm_timer_interval"), QString());
    QCOMPARE(db->getJ1939Setting("manufacturercode"), QStringLiteral("it's;\"x\""));
    QCOMPARE(db->getJ1939Setting("startaddress"), QString());
}

// A value out of range typed into a field is not stored: the save names the settings and why.
void TestJ1939SettingsForm::refusedValuesNamed_data()
{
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
    QVERIFY(db->setGeneralSetting("canfd_supported", "1"));
    QVERIFY(db->setJ1939Setting(item, "7"));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    page.findChild<QLineEdit *>(field)->setText(typed);
    DialogAnswerer answerer;
    page.saveData();
    QTRY_COMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("The settings %1 have not been stored.").arg(item));
    QVERIFY2(answerer.seen().at(0).informativeText.contains(reason), qPrintable(answerer.seen().at(0).informativeText));
    QCOMPARE(db->getJ1939Setting(item), QStringLiteral("7"));
    // The field keeps the refused value; the next save names it again.
    QCOMPARE(page.findChild<QLineEdit *>(field)->text(), typed);
    page.saveData();
    QTRY_COMPARE(answerer.count(), 2);
    QCOMPARE(db->getJ1939Setting(item), QStringLiteral("7"));
}

// A stored count its box cannot show is shown at the box's limit and kept as stored until
// the box is changed; the check names it.
void TestJ1939SettingsForm::unshownCountKept_data()
{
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
    QVERIFY(db->setJ1939Setting(item, stored));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    DialogAnswerer answerer;
    page.saveData();
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(db->getJ1939Setting(item), stored);
    bool found = false;
    for (const QString &refusal : ValueRanges::storedRefusals(db.get()))
        found |= refusal.contains(item);
    QCOMPARE(found, named);
    // A change of the box is stored.
    auto *spin = page.findChild<QSpinBox *>(box);
    spin->setValue(spin->value() == spin->minimum() ? spin->minimum() + 1 : spin->minimum());
    page.saveData();
    QCOMPARE(db->getJ1939Setting(item), QString::number(spin->value()));
}


// The fields take what their item's range takes, however long, and refuse what it refuses by
// the field's name and range, never cut to a value it takes ("1000 " became 100).
void TestJ1939SettingsForm::fieldWidths_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("beyond");
    QTest::addColumn<QString>("longer");  // longer than the width the field had
    QTest::addColumn<bool>("longerTaken");
    const QString far = QStringLiteral("1234567890123456789012345");
    QTest::newRow("SDG loop counter, 1000 past the 3 characters it had")
        << "edtSDGLoopCounter" << "sdm_loop_counter" << "SDG Loop Counter" << "0 to 4294967295" << "4294967295"
        << "4294967296" << "1000 " << true;
    QTest::newRow("SDG loop counter, far beyond") << "edtSDGLoopCounter" << "sdm_loop_counter" << "SDG Loop Counter"
                                                  << "0 to 4294967295" << "4294967295" << "0x100000000" << far << false;
    QTest::newRow("SDG timer, 1000000 past the 6 characters it had")
        << "edtSDGTimer" << "sdm_timer_interval" << QString::fromUtf8("SDG Timer Interval (µs)") << "0 to 2147483647"
        << "2147483647" << "2147483648" << "1000000" << true;
    QTest::newRow("SDG timer, far beyond") << "edtSDGTimer" << "sdm_timer_interval"
                                           << QString::fromUtf8("SDG Timer Interval (µs)") << "0 to 2147483647"
                                           << "0x7FFFFFFF" << "0x80000000" << far << false;
    QTest::newRow("multi-PG buffers, two lines past the 3 characters it had")
        << "edtMPGBuffer" << "j1939fd_multipgbuffer" << "J1939 FD multi-PG buffers" << "0 to 255" << "255" << "256"
        << "255,255" << true;
    QTest::newRow("multi-PG buffers, far beyond") << "edtMPGBuffer" << "j1939fd_multipgbuffer"
                                                  << "J1939 FD multi-PG buffers" << "0 to 255" << "0xFF" << "0x100"
                                                  << far << false;
    QTest::newRow("diagnostic receive buffer") << "leReceiveSize" << "dm_receivesize" << "DM receive buffer size"
                                               << "0 to 65535" << "65535" << "65536" << far << false;
    QTest::newRow("diagnostic transmit buffer") << "leTransmitSize" << "dm_transmitsize" << "DM transmit buffer size"
                                                << "0 to 65535" << "65535" << "65536" << far << false;
    QTest::newRow("tool receive buffer") << "leReceiveSizeTool" << "dmtool_receivesize"
                                         << "DM tool receive buffer size" << "0 to 65535" << "0xFFFF" << "0x10000"
                                         << far << false;
    QTest::newRow("tool transmit buffer") << "leTransmitSizeTool" << "dmtool_transmitsize"
                                          << "DM tool transmit buffer size" << "0 to 65535" << "65535" << "65536"
                                          << far << false;
}

void TestJ1939SettingsForm::fieldWidths()
{
    QFETCH(QString, field);
    QFETCH(QString, item);
    QFETCH(QString, label);
    QFETCH(QString, range);
    QFETCH(QString, maximum);
    QFETCH(QString, beyond);
    QFETCH(QString, longer);
    QFETCH(bool, longerTaken);
    auto db = newLineProject(LineType::J1939, 2);
    for (const char *on : {"safetysupport", "diagsupport", "diagtoolsupport"})
        QVERIFY(db->setJ1939Setting(on, "1"));
    QVERIFY(db->setGeneralSetting("canfd_supported", "1"));
    QVERIFY(db->setJ1939Setting(item, "7"));
    J1939SettingsForm page;
    page.setDatabase(db.get());
    page.lineHandle(0);
    auto *edit = page.findChild<QLineEdit *>(field);
    QVERIFY(edit && edit->isEnabled());
    DialogAnswerer answerer;
    const auto type = [edit](const QString &text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };

    int boxes = 0;
    for (const QString &typed : {beyond, longer}) {
        if (typed == longer && longerTaken)
            continue;
        type(typed);
        // Characters past the field's width are named as they are typed.
        if (edit->text() != typed) {
            QVERIFY(typed.startsWith(edit->text()));
            ++boxes;
            QTRY_COMPARE(answerer.count(), boxes);
            const QString message = answerer.seen().last().text;
            QVERIFY2(message.startsWith(label + QStringLiteral(": the field takes at most %1 characters")
                                                    .arg(edit->text().size()))
                         && message.contains(range),
                     qPrintable(message));
        }
        const QString held = edit->text();
        page.saveData();
        ++boxes;
        QTRY_COMPARE(answerer.count(), boxes);
        QCOMPARE(answerer.seen().last().text, QStringLiteral("The settings %1 have not been stored.").arg(item));
        const QString reason = answerer.seen().last().informativeText;
        QVERIFY2(reason.startsWith(label + QStringLiteral(": \"") + held.trimmed() + QStringLiteral("\" is refused"))
                     && reason.contains(range),
                 qPrintable(reason));
        QCOMPARE(db->getJ1939Setting(item), QStringLiteral("7"));
    }
    for (const QString &typed : {maximum, longer}) {
        if (typed == longer && !longerTaken)
            continue;
        type(typed);
        QCOMPARE(edit->text(), typed);
        page.saveData();
        QCoreApplication::processEvents();
        QCOMPARE(answerer.count(), boxes);
        QCOMPARE(db->getJ1939Setting(item), typed);
    }
}

// A spin box that refuses a digit names the field and its limits: "1000" typed into a box
// that ends at 254 no longer leaves 100 without a word.
void TestJ1939SettingsForm::spinBoxNamesRefusedInput_data()
{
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
    spin->selectAll();
    QTest::keyClicks(spin, typed);
    QTRY_COMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().at(0).text, message);
    QCOMPARE(answerer.seen().at(0).informativeText, QStringLiteral("The field keeps its value."));
    // A number the box takes gives no box.
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(spin->maximum()));
    QCoreApplication::processEvents();
    QCOMPARE(spin->value(), spin->maximum());
    QCOMPARE(answerer.count(), 1);
}

QTEST_MAIN(TestJ1939SettingsForm)
#include "tst_j1939settingsform.moc"
