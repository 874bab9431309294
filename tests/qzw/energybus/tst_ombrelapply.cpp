/*
 * Exercises Apply on the Ombrel page. Apply builds a temporary result project from the EnergyBus
 * template through addCommonObjects, one addVDNObjects call per device and addEBCStackSettings. It
 * then shows a ProjectDiffDialog review and only on acceptance merges the objects and settings
 * into the open project. Fixture drives the whole Apply, with a DialogAnswerer that records the
 * review's tabs and shown general settings and presses the chosen buttons. Generation calls the
 * build steps directly on its own destination, with no review. Failures are provoked with
 * refuseWrites triggers on the project, on the result through the Page override, or with a
 * template lacking an object. snapshot then shows that no table changed.
 */
#include "dialoganswerer.h"
#include "ombrel.h"
#include "projectdiffdialog.h"
#include "refusedwrites.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTest>

namespace {

// A resource path; it can only be opened after initTestCase has registered the templates resource.
const QString templatePath = QStringLiteral(":/databases/data/p454_database.data");

// The page whose temporary project can be made to refuse writes.
class Page : public Ombrel
{
public:
    // Runs on the temporary result only after the base preparation succeeded, because &&
    // short-circuits. An empty function adds nothing, and returning false makes the preparation
    // fail as if the page itself had failed.
    std::function<bool(ObjectDataBase &)> breakResult;

protected:
    bool prepareResult(ObjectDataBase &dst) override
    {
        return Ombrel::prepareResult(dst) && (!breakResult || breakResult(dst));
    }
};

// The page on a project with its devices; the comparison of Apply and every box are answered.
struct Fixture
{
    // Declared before page, so the page is destroyed while the project it points to still exists.
    ObjectDataBase project;
    Page page;
    DialogAnswerer answerer;
    // Appended on every review and never cleared, so it grows across several Applies in one
    // fixture.
    QStringList comparisonTabs;
    // The general settings the review shows as changed, with the value the Apply brings.
    QMap<QString, QString> reviewedSettings;
    // Set by the answerer only when the review dialog appears; tests reset it when they need a
    // second Apply to prove it anew.
    bool comparisonShown = false;
    // Counts every updateNotify of the project; tests zero it just before the Apply they check.
    int changes = 0;

    Fixture()
    {
        QVERIFY(project.createNewDataBase());
        // Line 0 as New makes it in the EnergyBus edition.
        QVERIFY(project.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
        page.setDatabase(&project);
        // Every change the project announces marks it modified in the window.
        QObject::connect(&project, &ObjectDataBase::updateNotify, &page, [this] { ++changes; });
    }
    void set(const QString &item, const QString &value) { QVERIFY(project.setEnergyBusSetting(item, value)); }
    QString setting(const QString &item) { return project.getEnergyBusSetting(item); }
    // The device entries as the page stored them, shown in its tree.
    void devices(const QStringList &classes)
    {
        set(QStringLiteral("device_cnt"), QString::number(classes.size()));
        for (int i = 0; i < classes.size(); ++i)
            set(QStringLiteral("device_%1").arg(i + 1), QStringLiteral("%1 %2").arg(i + 1).arg(classes.at(i)));
        refresh();
    }
    void refresh()
    {
        ObjectDataBase::ChangeSet change;
        change.type = ObjectDataBase::EnergyBusSettingChanged;
        page.updateData(change);
    }
    // Apply, answering the comparison with the named button (btnAccept, btnReject, btnExpert).
    void apply(const QStringList &buttons = {QStringLiteral("btnAccept")})
    {
        answerer.answerWith([this, buttons](QWidget *widget) {
            auto *dialog = qobject_cast<ProjectDiffDialog *>(widget);
            // Any other window, such as a message box, is closed so that Apply can continue; its
            // text is still in the answerer's record, which messages() reads.
            if (!dialog) {
                widget->close();
                return;
            }
            comparisonShown = true;
            auto *tabs = dialog->findChild<QTabWidget *>();
            // tabs may be null, in which case no tab is recorded.
            for (int i = 0; tabs && i < tabs->count(); ++i)
                comparisonTabs.append(tabs->tabText(i));
            reviewedSettings.clear();
            // Column 0 carries the setting's key in its UserRole data and column 2 the value Apply
            // brings. Hidden rows are skipped, so only settings the review shows as changed are
            // kept.
            if (auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("tblGeneralSettings")))
                for (int row = 0; row < table->rowCount(); ++row)
                    if (!table->isRowHidden(row) && table->item(row, 0))
                        reviewedSettings.insert(table->item(row, 0)->data(Qt::UserRole).toString(),
                                                table->item(row, 2)->text());
            // Buttons are pressed in the given order, e.g. btnExpert and then pushButton in
            // expertModeClose.
            for (const QString &button : buttons) {
                // "close": the window's close button.
                if (button == QLatin1String("close"))
                    dialog->close();
                else
                    dialog->findChild<QPushButton *>(button)->click();
            }
        });
        page.on_btnApply_clicked();
    }
    // Reads the default value in the project, i.e. what the accepted Apply left there.
    QString value(quint16 index, quint8 subIndex) { return project.getSubIndexDefaultValue(0, index, subIndex); }
    // Only boxes with text are collected, which leaves out the review window itself, so an empty
    // list means no message was shown.
    QStringList messages()
    {
        QStringList texts;
        for (const DialogAnswerer::Seen &seen : answerer.seen())
            if (!seen.text.isEmpty())
                texts.append(seen.text);
        return texts;
    }
};

// The generation with the page's members, without the comparison.
struct Generation
{
    // The open project, which the build must leave untouched.
    ObjectDataBase project;
    // The template the objects are copied from.
    ObjectDataBase tpl;
    // The temporary result every build step writes into.
    ObjectDataBase dst;
    Ombrel page;

    Generation()
    {
        QVERIFY(project.createNewDataBase());
        QVERIFY(tpl.openDataBase(templatePath));
        QVERIFY(dst.createNewDataBase());
        // The page is tied to the open project; stackSettings and stackEventsAndQueue check that
        // the build changes none of its rows.
        page.setDatabase(&project);
    }
    // dst as Apply seeds it: the project's general and description settings.
    void seed() { QVERIFY(dst.rebuildSettingsTables(&project)); }
    // Order matters: common objects first, then each device with numbers 1, 2, … in list order,
    // and the controller's stack settings last, once every device is present.
    void generate(const QStringList &classes)
    {
        page.addCommonObjects(&dst, &tpl);
        uchar vdn = 1;
        for (const QString &deviceClass : classes)
            page.addVDNObjects(&dst, &tpl, deviceClass, vdn++);
        page.addEBCStackSettings(&dst, &tpl);
    }
    QStringList values(quint16 index)
    {
        QStringList list;
        for (const quint8 subIndex : dst.getSubIndexList(0, index, 1))
            list.append(dst.getSubIndexDefaultValue(0, index, subIndex));
        return list;
    }
};

// Every row of every table of the project, to tell whether anything at all was written.
QMap<QString, QStringList> snapshot(ObjectDataBase &db)
{
    SqlRows tables;
    QMap<QString, QStringList> rows;
    if (!db.execQuery(tables, QStringLiteral("select name from sqlite_master where type = 'table'")))
        return {{QStringLiteral("unreadable"), {}}};
    for (const QVariantList &table : tables.rows())
        rows.insert(table.value(0).toString(), tableRows(db, table.value(0).toString()));
    return rows;
}

// Working files of the template copy and the result project. AppLocalDataLocation includes the
// application name, which initTestCase sets.
QStringList workingCopies()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .entryList({QStringLiteral("vwkdatatemp_*")}, QDir::Files);
}

} // namespace

class TestOmbrelApply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stackSettings_data();
    void stackSettings();
    void stackEventsAndQueue();
    void noDevices_data();
    void noDevices();
    void ebcAndBattery();
    void securityCheck();
    void securityDevice();
    void securityExtension();
    void subIndexZero();
    void rejected_data();
    void rejected();
    void accepted();
    void lineWithoutCANopen_data();
    void lineWithoutCANopen();
    void failedWrite_data();
    void failedWrite();
    void refusedMerge();
    void expertModeClose();
    void templateMissing();
    void oneApplyAtATime();
};

void TestOmbrelApply::initTestCase()
{
    // Registers the compiled-in templates resource that templatePath points to.
    Q_INIT_RESOURCE(templates);
    QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Ombrel"));
}

void TestOmbrelApply::stackSettings_data()
{
    QTest::addColumn<QString>("inCharger");
    QTest::addColumn<QString>("maxDevices");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QString>("sync");
    QTest::addColumn<QStringList>("heartbeat");
    QTest::addColumn<QStringList>("consumers");
    QTest::addColumn<int>("sdoClients");
    const QStringList ebcAndBattery{QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")};
    const QStringList producer{"0x7c012c", "0x7f012c", "0x0"};
    QTest::newRow("not set") << "" << "" << ebcAndBattery << "0x40000080" << producer << QStringList{"0xfc"} << 1;
    QTest::newRow("0") << "" << "0" << ebcAndBattery << "0x40000080" << producer << QStringList{"0xfc"} << 1;
    QTest::newRow("256") << "" << "256" << ebcAndBattery << "0x40000080" << producer << QStringList{"0xfc"} << 1;
    QTest::newRow("below the local count")
        << "" << "1" << ebcAndBattery << "0x40000080" << producer << QStringList{"0xfc"} << 1;
    QTest::newRow("in charger, two external")
        << "1" << "5"
        << QStringList{QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery"),
                       QStringLiteral("Motor Controller Unit")}
        << "0x00000080" << QStringList{"0x1012c", "0x7c012c", "0x0", "0x0"}
        << QStringList{"0x81", "0xfc", "0x80000000"} << 2;
}

void TestOmbrelApply::stackSettings()
{
    QFETCH(QString, inCharger);
    QFETCH(QString, maxDevices);
    QFETCH(QStringList, classes);
    QFETCH(QString, sync);
    QFETCH(QStringList, heartbeat);
    QFETCH(QStringList, consumers);
    QFETCH(int, sdoClients);
    Generation g;
    g.seed();
    // Taken after seeding, so only what the build does afterwards is compared.
    const QMap<QString, QStringList> before = snapshot(g.project);
    // The controller settings are written into the result, which the build reads after seeding,
    // not into the open project.
    QVERIFY(g.dst.setEnergyBusSetting(QStringLiteral("ebc_in_charger"), inCharger));
    QVERIFY(g.dst.setEnergyBusSetting(QStringLiteral("ebc_max_dev_number"), maxDevices));
    g.generate(classes);

    QCOMPARE(g.dst.getSubIndexDefaultValue(0, 0x1005, 0), sync);
    QCOMPARE(g.dst.getSubIndexDefaultValue(0, 0x1006, 0), QStringLiteral("100000"));
    // Everything went into the temporary project; the open one is as it was.
    QCOMPARE(snapshot(g.project), before);
    QCOMPARE(g.values(0x1016), heartbeat);
    QCOMPARE(g.values(0x1028), consumers);
    // Counts the SDO client objects the build created in the range 0x1280 to 0x12FF.
    QCOMPARE(g.dst.getIndexList(0, 0x1280, 0x12FF).size(), sdoClients);
    // An empty list means no build step reported a failure.
    QCOMPARE(g.page.generationFailures(), QStringList());
    // The local devices' mapping objects become the master's to configure.
    ObjectDataBase::SUBINDEX_DATA_T mapping;
    QVERIFY(g.dst.getSubIndex(0, 0x1A11, 0, mapping));
    QCOMPARE(mapping.accesstype, QStringLiteral("rw"));
    QCOMPARE(mapping.implementation, quint8(0));
    QCOMPARE(g.dst.getDescriptionSetting(QStringLiteral("Granularity"), 0), QStringLiteral("8"));
    QCOMPARE(g.dst.getDescriptionSetting(QStringLiteral("LSS_Supported"), 0), QStringLiteral("1"));
}

void TestOmbrelApply::stackEventsAndQueue()
{
    // The project's own values, as Apply copies them into the temporary project.
    Generation g;
    // The project's own stack values; seed copies them into the result before the build.
    QVERIFY(g.project.setGeneralSetting(QStringLiteral("event_pdo"), QStringLiteral("0x01")));
    QVERIFY(g.project.setGeneralSetting(QStringLiteral("event_nmt"), QStringLiteral("0x100")));
    QVERIFY(g.project.setGeneralSetting(QStringLiteral("sdo_client_queue_supported"), QStringLiteral("1")));
    QVERIFY(g.project.setGeneralSetting(QStringLiteral("sdo_client_queue_size"), QStringLiteral("7")));
    g.seed();
    const QMap<QString, QStringList> before = snapshot(g.project);
    g.generate({QStringLiteral("EnergyBus Controller")});
    QCOMPARE(g.dst.getGeneralSetting(QStringLiteral("event_sync")), QStringLiteral("1"));
    QCOMPARE(g.dst.getGeneralSetting(QStringLiteral("event_lss")), QStringLiteral("1"));
    QCOMPARE(g.dst.getGeneralSetting(QStringLiteral("event_pdo")), QStringLiteral("0x01"));
    // Only the low byte counts.
    QCOMPARE(g.dst.getGeneralSetting(QStringLiteral("event_nmt")), QStringLiteral("1"));
    QCOMPARE(g.dst.getGeneralSetting(QStringLiteral("sdo_client_queue_size")), QStringLiteral("7"));
    // With the queue already configured by the project, the build adds no internal access setting.
    QVERIFY(!g.dst.hasGeneralSetting(QStringLiteral("sdo_client_queue_internal_access_supported")));
    QCOMPARE(snapshot(g.project), before);

    // A project without these values gets the build's defaults: queue supported, size 20, internal
    // access on.
    Generation fresh;
    fresh.seed();
    fresh.generate({QStringLiteral("EnergyBus Controller")});
    QCOMPARE(fresh.dst.getGeneralSetting(QStringLiteral("sdo_client_queue_supported")), QStringLiteral("1"));
    QCOMPARE(fresh.dst.getGeneralSetting(QStringLiteral("sdo_client_queue_size")), QStringLiteral("20"));
    QCOMPARE(fresh.dst.getGeneralSetting(QStringLiteral("sdo_client_queue_internal_access_supported")),
             QStringLiteral("1"));
}

void TestOmbrelApply::noDevices_data()
{
    QTest::addColumn<bool>("firmwareUpdate");
    QTest::addColumn<QString>("nodeId");
    QTest::addColumn<QString>("nodeIdAfter");
    QTest::newRow("no firmware update, no node id") << false << "" << "255";
    QTest::newRow("firmware update, node id set") << true << "5" << "5";
}

void TestOmbrelApply::noDevices()
{
    QFETCH(bool, firmwareUpdate);
    QFETCH(QString, nodeId);
    QFETCH(QString, nodeIdAfter);
    Fixture f;
    if (!nodeId.isEmpty())
        QVERIFY(f.project.setGeneralSetting(QStringLiteral("co_node_id"), nodeId));
    f.set(QStringLiteral("bootloader_support"), firmwareUpdate ? QStringLiteral("1") : QStringLiteral("0"));
    f.refresh();
    // Taken before Apply, so any working file Apply left behind would show in the comparison at
    // the end.
    const QStringList filesBefore = workingCopies();
    f.apply();

    QVERIFY(f.comparisonShown);
    // With no devices the review has only these two tabs.
    QCOMPARE(f.comparisonTabs, (QStringList{QStringLiteral("CANopen Objects"), QStringLiteral("General Settings")}));
    const QList<quint16> objects = f.project.getIndexList(0);
    QVERIFY(objects.contains(0x1018));
    // Only communication objects below 0x2000 are built when there are no devices.
    QVERIFY(objects.last() < 0x2000);
    QCOMPARE(objects.contains(0x1F51), firmwareUpdate);
    QCOMPARE(f.value(0x1000, 0), QStringLiteral("0x000001c6"));
    QCOMPARE(f.project.getGeneralSetting(QStringLiteral("co_node_id")), nodeIdAfter);
    QCOMPARE(f.project.getGeneralSetting(QStringLiteral("lss_supported")), QStringLiteral("1"));
    QCOMPARE(f.project.getDescriptionSetting(QStringLiteral("LSS_Supported"), 0), QStringLiteral("1"));
    QCOMPARE(f.setting(QStringLiteral("modificationWithoutApply")), QStringLiteral("0"));
    QCOMPARE(f.setting(QStringLiteral("bootloader_support")), firmwareUpdate ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(f.messages(), QStringList());
    // The template copy and the result project went with their working files.
    QCOMPARE(workingCopies(), filesBefore);
}

void TestOmbrelApply::ebcAndBattery()
{
    Fixture f;
    // The offsets checked below follow the device positions: the controller is 1 and the battery
    // 2.
    f.devices({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")});
    f.set(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
    f.apply();

    QVERIFY(f.comparisonShown);
    QCOMPARE(f.value(0x1000, 0), QStringLiteral("0x010101c6"));
    QCOMPARE(f.project.getGeneralSetting(QStringLiteral("nmtmaster")), QStringLiteral("1"));
    QCOMPARE(f.setting(QStringLiteral("modificationWithoutApply")), QStringLiteral("0"));
    QCOMPARE(f.setting(QStringLiteral("int_offset_ebc")), QStringLiteral("1"));
    QCOMPARE(f.setting(QStringLiteral("int_offset_bat")), QStringLiteral("2"));
    // Each device's entry in the shared arrays is named after its class; names are expanded.
    QCOMPARE(f.project.getSubIndexName(0, 0x6000, 1, false), QStringLiteral("EnergyBus Controller"));
    QCOMPARE(f.project.getSubIndexName(0, 0x6000, 2, false), QStringLiteral("Battery"));
    QCOMPARE(f.project.getSubIndexName(0, 0x1016, 3, false), QStringLiteral("Consumer Heartbeat Time 3"));
    ObjectDataBase::SUBINDEX_DATA_T entry;
    QVERIFY(f.project.getSubIndex(0, 0x6000, 2, entry));
    QCOMPARE(entry.varname, QStringLiteral("ebData[1].virtualDevice"));
    QCOMPARE(entry.defaultvalue, QStringLiteral("0x01000106"));
    // Sub-index 0 of the shared array holds its entry count, two here.
    QCOMPARE(f.value(0x6000, 0), QStringLiteral("2"));
    QVERIFY(f.project.hasIndex(0, 0x6100));
    QVERIFY(!f.project.hasIndex(0, 0x6046));
    QCOMPARE(f.messages(), QStringList());

    // Applied again over its own objects, with a second battery, it still says nothing.
    f.devices({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery"), QStringLiteral("Battery")});
    f.apply();
    QCOMPARE(f.messages(), QStringList());
    QCOMPARE(f.project.getSubIndexName(0, 0x6000, 3, false), QStringLiteral("Battery"));
    QCOMPARE(f.setting(QStringLiteral("modificationWithoutApply")), QStringLiteral("0"));
}

void TestOmbrelApply::securityCheck()
{
    Fixture f;
    f.devices({QStringLiteral("EnergyBus Controller")});
    // The controller is told to expect a security device while the list has no security extension,
    // so Apply is refused before the review.
    f.set(QStringLiteral("ebc_max_sec_number"), QStringLiteral("1"));
    f.set(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
    f.apply();

    QVERIFY(!f.comparisonShown);
    QCOMPARE(f.messages(), QStringList{QStringLiteral("Cannot apply configuration. Add a security extension to the EBC "
                                                      "in order to use security devices in the network.")});
    // The refusal leaves the dictionary empty, keeps the reminder flag at 1 and writes no device
    // offset.
    QVERIFY(f.project.getIndexList(0).isEmpty());
    QCOMPARE(f.setting(QStringLiteral("modificationWithoutApply")), QStringLiteral("1"));
    QVERIFY(f.setting(QStringLiteral("int_offset_ebc")).isEmpty());
    // The device list follows the project again.
    f.devices({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")});
    QCOMPARE(f.page.findChild<QTreeWidget *>(QStringLiteral("trDevices"))->topLevelItemCount(), 2);
}

void TestOmbrelApply::securityDevice()
{
    Fixture f;
    f.devices({QStringLiteral("EnergyBus Controller"), QStringLiteral("Security Device/Extension")});
    // Kind 1 makes the entry a security device, not an extension, so it takes sub-index 2 of the
    // shared array and of 0x6310.
    f.set(QStringLiteral("sec_2_kind"), QStringLiteral("1"));
    f.set(QStringLiteral("ebc_max_sec_number"), QStringLiteral("1"));
    f.apply();

    QVERIFY(f.comparisonShown);
    // As a device it has no extension position to report.
    QCOMPARE(f.page.securityExtensionPosition(), uchar(255));
    QCOMPARE(f.project.getSubIndexList(0, 0x6310), (QList<quint8>{0, 1, 2}));
    QCOMPARE(f.project.getSubIndexName(0, 0x6310, 2, false), QStringLiteral("Security Device/Extension"));
    QCOMPARE(f.value(0x6000, 2), QStringLiteral("0x0000010a"));
    QCOMPARE(f.messages(), QStringList());
}

void TestOmbrelApply::securityExtension()
{
    // As an extension it has no virtual device number of its own.
    Fixture f;
    // With its kind unset, the security entry at position 2 is an extension. Only the battery and
    // the voltage converter take entries in 0x6000, so the converter moves up to sub-index 2 and
    // gets offset 2.
    f.devices({QStringLiteral("Battery"), QStringLiteral("Security Device/Extension"),
               QStringLiteral("Voltage Converter")});
    f.apply();
    QVERIFY(f.comparisonShown);
    QCOMPARE(f.page.securityExtensionPosition(), uchar(2));
    QCOMPARE(f.project.getSubIndexList(0, 0x6000), (QList<quint8>{0, 1, 2}));
    QCOMPARE(f.value(0x6000, 2), QStringLiteral("0x01000105"));
    QCOMPARE(f.setting(QStringLiteral("int_offset_vc")), QStringLiteral("2"));
    QCOMPARE(f.project.getSubIndexList(0, 0x6310), (QList<quint8>{0, 1, 2}));
}

void TestOmbrelApply::subIndexZero()
{
    // A template whose identity record has sub-indices 0, 1, 2 and 5 and whose error history
    // holds two entries.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p454.zvqp"));
    {
        ObjectDataBase tpl;
        QVERIFY(tpl.openDataBase(templatePath));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        QVERIFY(tpl.getSubIndex(0, 0x1018, 4, sub));
        QVERIFY(tpl.deleteSubIndex(0, 0x1018, 3));
        QVERIFY(tpl.deleteSubIndex(0, 0x1018, 4));
        QVERIFY(tpl.addSubIndex(0, 0x1018, 5, sub));
        QVERIFY(tpl.copySubIndex(0, 0x1003, 1, 2));
        QVERIFY(tpl.saveDatabase(path));
    }
    Fixture f;
    // The page builds from the edited template instead of the built-in one.
    f.page.setTemplatePath(path);
    f.devices({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")});
    f.set(QStringLiteral("ebc_max_dev_number"), QStringLiteral("4"));
    f.set(QStringLiteral("ebc_max_bat_number"), QStringLiteral("2"));
    f.set(QStringLiteral("ebc_max_vc_number"), QStringLiteral("1"));
    f.apply();

    QVERIFY(f.comparisonShown);
    // Sub-index 0 of the identity object is its highest sub-index, 5, not its count of
    // sub-indices, which is 4.
    QCOMPARE(f.value(0x1018, 0), QStringLiteral("5"));
    // The heartbeat consumer object gets one entry per device allowed by ebc_max_dev_number, here
    // 4.
    QCOMPARE(f.value(0x1016, 0), QStringLiteral("4"));
    // Sub-index 0 of the shared array matches ext_start_pos_vc, the last external start position
    // set below.
    QCOMPARE(f.value(0x6000, 0), QStringLiteral("129"));
    // The error history starts empty even though the template held two entries.
    QCOMPARE(f.value(0x1003, 0), QStringLiteral("0"));
    QCOMPARE(f.project.getSubIndexList(0, 0x1611).size(), 5);
    QCOMPARE(f.value(0x1611, 0), QStringLiteral("0"));
    QCOMPARE(f.setting(QStringLiteral("ext_start_pos_bat")), QStringLiteral("128"));
    QCOMPARE(f.setting(QStringLiteral("ext_start_pos_vc")), QStringLiteral("129"));
    QCOMPARE(f.messages(), QStringList());
}

void TestOmbrelApply::rejected_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("shown");
    QTest::newRow("Reject all Changes, controller shown") << "btnReject" << 0;
    QTest::newRow("window closed, battery shown") << "close" << 1;
}

// A review that is not accepted leaves every row of the project as it was, and the project
// announces no change, so the window does not mark it modified.
void TestOmbrelApply::rejected()
{
    QFETCH(QString, answer);
    QFETCH(int, shown);
    Fixture f;
    f.devices({QStringLiteral("Battery")});
    f.apply();
    QVERIFY(f.project.hasIndex(0, 0x6100));
    f.devices({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery"), QStringLiteral("Battery")});
    f.set(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
    // Stale offsets and start positions for every class are stored, so a rejected Apply that
    // rewrote them would show in the snapshot.
    for (const char *key : {"mcu", "ebc", "lmd", "hmi", "sec", "vc", "manup", "manua", "bat"}) {
        f.set(QStringLiteral("int_offset_") + QLatin1String(key), QStringLiteral("3"));
        f.set(QStringLiteral("ext_start_pos_") + QLatin1String(key), QStringLiteral("130"));
    }
    // A device shown with its stored values, some of them never set: Apply saves what the
    // page shows, which is no change.
    auto *tree = f.page.findChild<QTreeWidget *>(QStringLiteral("trDevices"));
    f.page.on_trDevices_itemClicked(tree->topLevelItem(shown), 0);
    const QMap<QString, QStringList> before = snapshot(f.project);
    const QStringList filesBefore = workingCopies();
    // Zeroed after the setup, whose own writes are announced and counted.
    f.changes = 0;
    f.apply({answer});

    QVERIFY(f.comparisonShown);
    // The review showed the controller's settings, which the project did not take.
    QCOMPARE(f.reviewedSettings.value(QStringLiteral("event_sync")), QStringLiteral("1"));
    QCOMPARE(f.reviewedSettings.value(QStringLiteral("nmtmaster")), QStringLiteral("1"));
    QCOMPARE(snapshot(f.project), before);
    QCOMPARE(f.changes, 0);
    QCOMPARE(f.messages(), QStringList());
    QCOMPARE(workingCopies(), filesBefore);
}

// An accepted review brings the objects and every setting the Apply made in one transaction:
// the first change the project announces finds all of them there.
void TestOmbrelApply::accepted()
{
    Fixture f;
    // Set to 0 beforehand, so the "1" seen at the first change can only come from the Apply.
    QVERIFY(f.project.setGeneralSetting(QStringLiteral("event_pdo"), QStringLiteral("0")));
    f.devices({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")});
    f.set(QStringLiteral("int_offset_mcu"), QStringLiteral("2"));
    QStringList atFirstChange;
    // The first announcement already has to see the new objects, the stack event, the NMT master,
    // the granularity, the new controller offset and the stale motor controller offset removed;
    // later announcements are ignored.
    const QMetaObject::Connection first = QObject::connect(&f.project, &ObjectDataBase::updateNotify, &f.page, [&] {
        if (!atFirstChange.isEmpty())
            return;
        atFirstChange = QStringList{f.project.hasIndex(0, 0x6000) ? QStringLiteral("objects") : QStringLiteral("-"),
                                    f.project.getGeneralSetting(QStringLiteral("event_pdo")),
                                    f.project.getGeneralSetting(QStringLiteral("nmtmaster")),
                                    f.project.getDescriptionSetting(QStringLiteral("Granularity"), 0),
                                    f.setting(QStringLiteral("int_offset_ebc")),
                                    f.setting(QStringLiteral("int_offset_mcu"))};
    });
    f.apply();
    // Disconnected before the captured locals go out of scope.
    QObject::disconnect(first);

    QVERIFY(f.comparisonShown);
    QCOMPARE(f.messages(), QStringList());
    QCOMPARE(f.reviewedSettings.value(QStringLiteral("event_pdo")), QStringLiteral("1"));
    QCOMPARE(f.reviewedSettings.value(QStringLiteral("sdo_client_queue_internal_access_supported")),
             QStringLiteral("1"));
    // The stale int_offset_mcu reads empty at the first change, so its removal is part of the same
    // transaction.
    QCOMPARE(atFirstChange, (QStringList{"objects", "1", "1", "8", "1", ""}));
    QCOMPARE(f.project.getGeneralSetting(QStringLiteral("lss_supported")), QStringLiteral("1"));
    QCOMPARE(f.project.getDescriptionSetting(QStringLiteral("LSS_Supported"), 0), QStringLiteral("1"));
    QCOMPARE(f.project.getGeneralSetting(QStringLiteral("sdo_client_queue_size")), QStringLiteral("20"));
    for (const char *event : {"event_sdo_server_read", "event_sync", "event_lss", "event_store"})
        QCOMPARE(f.project.getGeneralSetting(QLatin1String(event)), QStringLiteral("1"));
    // The stale offset is removed from the project, not only emptied.
    QVERIFY(!f.project.hasEnergyBusSetting(QStringLiteral("int_offset_mcu")));
}

void TestOmbrelApply::lineWithoutCANopen_data()
{
    // Each row sets line0type and expects the exact refusal; an empty refusal means Apply goes
    // through.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("refusal");
    const QString need = QStringLiteral("Cannot apply configuration. Line 0 carries %1 without the protocol CANopen, "
                                        "which the EnergyBus objects need.");
    QTest::newRow("no type") << ""
                             << "Cannot apply configuration. Line 0 has no protocol set; the EnergyBus objects need a "
                                "line with the protocol CANopen.";
    QTest::newRow("type 0") << "0"
                            << "Cannot apply configuration. Line 0 has no protocol set; the EnergyBus objects need a "
                               "line with the protocol CANopen.";
    QTest::newRow("J1939") << "2" << need.arg(QStringLiteral("J1939"));
    QTest::newRow("raw CAN") << "4" << need.arg(QStringLiteral("raw CAN"));
    // Lines that take the objects.
    QTest::newRow("CANopen") << "1" << "";
    QTest::newRow("CANopen and J1939") << "5" << "";
}

// Apply on a line that carries no CANopen is refused before anything is built or written.
void TestOmbrelApply::lineWithoutCANopen()
{
    QFETCH(QString, type);
    QFETCH(QString, refusal);
    Fixture f;
    QVERIFY(f.project.setGeneralSetting(QStringLiteral("line0type"), type));
    f.devices({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")});
    f.set(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
    auto *tree = f.page.findChild<QTreeWidget *>(QStringLiteral("trDevices"));
    // A device is shown, so Apply would otherwise store its values; the snapshot proves that did
    // not happen either.
    f.page.on_trDevices_itemClicked(tree->topLevelItem(1), 0);
    const QMap<QString, QStringList> before = snapshot(f.project);
    f.changes = 0;
    f.apply();

    if (refusal.isEmpty()) {
        QVERIFY(f.comparisonShown);
        QCOMPARE(f.messages(), QStringList());
        QVERIFY(f.project.hasIndex(0, 0x6000));
        return;
    }
    QVERIFY(!f.comparisonShown);
    QCOMPARE(f.messages(), QStringList{refusal});
    QCOMPARE(snapshot(f.project), before);
    QCOMPARE(f.changes, 0);
    // A refused Apply does not stay marked as running, so the next one can start.
    QVERIFY(!f.page.isApplyRunning());
}

void TestOmbrelApply::failedWrite_data()
{
    // where selects the failing place (result, template or project); table, events and when define
    // the refusing trigger; named is a part the message must contain.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("comparisonShown");
    QTest::addColumn<QString>("named");
    const QStringList writes{"insert", "update"};
    const QStringList all{"insert", "update", "delete"};
    const auto row = [](const char *name, const char *where, const char *table, const QStringList &events,
                        const char *when, bool comparison, const char *named) {
        QTest::newRow(name) << where << table << events << when << comparison << named;
    };
    // The temporary project, stage by stage of the generation.
    row("settings copied into the result", "result", "EnergyBusSettings", writes, "", false, "EnergyBus setting ");
    // Conditions use decimal indices: 4120 is 0x1018, 24576 is 0x6000, 24832 is 0x6100, 4101 is
    // 0x1005, 4096 is 0x1000 and 8017 is 0x1F51, matching the names in the expected messages.
    row("common object", "result", "Objects0", writes, "new.objectindex = 4120", false, "object 0x1018");
    row("device array of the first device", "result", "Objects0", writes, "new.objectindex = 24576", false,
        "object 0x6000");
    row("entry of the second device", "result", "SubObjects0", writes, "new.objectindex = 24576 and new.subindex = 2",
        false, "object 0x6000 sub-index 2");
    row("class object of a battery", "result", "Objects0", writes, "new.objectindex = 24832", false, "object 0x6100");
    row("device offset", "result", "EnergyBusSettings", writes, "new.item = 'int_offset_bat'", false,
        "EnergyBus setting int_offset_bat");
    row("controller's SYNC", "result", "SubObjects0", {"update"},
        "new.objectindex = 4101 and new.defaultvalue = '0x40000080'", false, "object 0x1005 sub-index 0");
    row("device type", "result", "SubObjects0", writes, "new.objectindex = 4096 and new.defaultvalue = '0x010101c6'",
        false, "object 0x1000 sub-index 0");
    row("program control dropped", "result", "Objects0", {"delete"}, "old.objectindex = 8017", false,
        "object 0x1f51");
    row("highest sub-index", "result", "SubObjects0", {"update"},
        "new.objectindex = 24576 and new.subindex = 0 and new.defaultvalue = '3'", false, "object 0x6000 sub-index 0");
    // A template that lacks what the configuration asks for is a failed read.
    row("template lacks program control", "template", "", {}, "8017", false,
        "object 0x1f51: the EnergyBus template lacks it");
    // The project, once the review is accepted: each is the last or an early step of the one
    // transaction, which then leaves nothing behind.
    row("stale offset not removed", "project", "EnergyBusSettings", {"delete"}, "old.item = 'int_offset_mcu'", true,
        "The setting int_offset_mcu could not be stored");
    row("controller's stack event", "project", "GeneralSettings", writes, "new.item = 'event_pdo'", true,
        "The setting event_pdo could not be stored");
    row("controller's granularity", "project", "DescriptionSettings", writes, "new.item = 'Granularity'", true,
        "The setting Granularity could not be stored");
    row("merge", "project", "SubObjects0", all, "", true, "The objects could not be merged into the project: ");
    row("LSS support", "project", "GeneralSettings", writes, "new.item = 'lss_supported'", true,
        "The setting lss_supported could not be stored");
    row("NMT master", "project", "GeneralSettings", writes, "new.item = 'nmtmaster'", true,
        "The setting nmtmaster could not be stored");
}

// A write of Apply that fails stops it: the user is told which and why, the project keeps the
// objects of the last Apply, and the reminder to apply stays.
void TestOmbrelApply::failedWrite()
{
    QFETCH(QString, where);
    QFETCH(QString, table);
    QFETCH(QStringList, events);
    QFETCH(QString, when);
    QFETCH(bool, comparisonShown);
    QFETCH(QString, named);
    Fixture f;
    f.devices({QStringLiteral("Battery")});
    f.apply();
    // The first Apply puts objects in the project that a failing second Apply must keep.
    QVERIFY(f.project.hasIndex(0, 0x6100));
    // Cleared, so a failed Apply that still wrote them would show.
    QVERIFY(f.project.setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("0")));
    QVERIFY(f.project.setGeneralSetting(QStringLiteral("lss_supported"), QStringLiteral("0")));
    f.devices({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery"), QStringLiteral("Battery")});
    f.set(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
    // A stale offset the accepted Apply would remove, which the "stale offset not removed" row
    // refuses.
    f.set(QStringLiteral("int_offset_mcu"), QStringLiteral("2"));
    f.comparisonShown = false;
    QTemporaryDir folder;
    if (where == QLatin1String("template")) {
        // The template without the object named by when, and a configuration that needs it.
        const QString path = folder.filePath(QStringLiteral("p454.zvqp"));
        ObjectDataBase tpl;
        QVERIFY(tpl.openDataBase(templatePath));
        QVERIFY(tpl.deleteIndex(0, quint16(when.toUInt())));
        QVERIFY(tpl.saveDatabase(path));
        f.page.setTemplatePath(path);
        // Firmware update makes the configuration need 0x1F51, which the edited template lacks.
        f.set(QStringLiteral("bootloader_support"), QStringLiteral("1"));
        f.refresh();
    }
    // Taken before the project's triggers are installed and before Apply, as the state it must
    // return to.
    const QMap<QString, QStringList> before = snapshot(f.project);
    if (where == QLatin1String("project"))
        QVERIFY(refuseWrites(f.project, table, events, when));
    else if (where == QLatin1String("result"))
        f.page.breakResult = [&](ObjectDataBase &dst) { return refuseWrites(dst, table, events, when); };
    const int seenBefore = f.answerer.count();
    f.apply();

    QCOMPARE(f.comparisonShown, comparisonShown);
    QStringList told;
    for (int i = seenBefore; i < f.answerer.count(); ++i)
        if (!f.answerer.seen().at(i).text.isEmpty())
            told.append(f.answerer.seen().at(i).text);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.constFirst().startsWith(QLatin1String("Cannot apply configuration.")), qPrintable(told.constFirst()));
    QVERIFY2(told.constFirst().contains(named), qPrintable(told.constFirst()));
    // A missing template object is a failed read, so only write failures are expected to say
    // "refused".
    if (where != QLatin1String("template"))
        QVERIFY2(told.constFirst().contains(QLatin1String("refused")), qPrintable(told.constFirst()));
    QCOMPARE(snapshot(f.project), before);
    QCOMPARE(f.setting(QStringLiteral("modificationWithoutApply")), QStringLiteral("1"));
    // Neither setting the Apply would set to 1 reached the project.
    QCOMPARE(f.project.getGeneralSetting(QStringLiteral("nmtmaster")), QStringLiteral("0"));
    QCOMPARE(f.project.getGeneralSetting(QStringLiteral("lss_supported")), QStringLiteral("0"));
    // The page follows the project again.
    f.devices({QStringLiteral("Battery")});
    QCOMPARE(f.page.findChild<QTreeWidget *>(QStringLiteral("trDevices"))->topLevelItemCount(), 1);
}

// A merge the project refuses leaves the configuration unapplied, so the reminder stays, and
// says why.
void TestOmbrelApply::refusedMerge()
{
    Fixture f;
    f.devices({QStringLiteral("Battery")});
    f.set(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
    const QStringList general = f.project.getGeneralSettingItems();
    f.answerer.answerWith([&f](QWidget *widget) {
        f.comparisonShown = qobject_cast<ProjectDiffDialog *>(widget) != nullptr;
        // Updates are blocked while the review is answered, so the merge that follows acceptance
        // fails and its message can be checked.
        f.project.setBlockUpdates(true);
        widget->findChild<QPushButton *>(QStringLiteral("btnAccept"))->click();
    });
    f.page.on_btnApply_clicked();
    // Unblocked after Apply returns, so the checks below read the project normally.
    f.project.setBlockUpdates(false);

    QVERIFY(f.comparisonShown);
    QCOMPARE(f.messages().size(), 1);
    QVERIFY2(f.messages().constFirst().startsWith(
                 QLatin1String("Cannot apply configuration. The objects could not be merged into the project: ")),
             qPrintable(f.messages().constFirst()));
    QVERIFY(f.project.getIndexList(0).isEmpty());
    QCOMPARE(f.setting(QStringLiteral("modificationWithoutApply")), QStringLiteral("1"));
    QCOMPARE(f.project.getGeneralSettingItems(), general);
}

void TestOmbrelApply::expertModeClose()
{
    Fixture f;
    f.devices({QStringLiteral("Battery")});
    f.set(QStringLiteral("modificationWithoutApply"), QStringLiteral("1"));
    // btnExpert opens the expert mode and pushButton then closes it without taking over any item.
    f.apply({QStringLiteral("btnExpert"), QStringLiteral("pushButton")});

    QVERIFY(f.comparisonShown);
    // The engineer took over nothing item by item: the dictionary stays, the settings follow.
    QVERIFY(f.project.getIndexList(0).isEmpty());
    QCOMPARE(f.setting(QStringLiteral("modificationWithoutApply")), QStringLiteral("0"));
    QCOMPARE(f.project.getGeneralSetting(QStringLiteral("lss_supported")), QStringLiteral("1"));
    QCOMPARE(f.project.getGeneralSetting(QStringLiteral("co_node_id")), QStringLiteral("255"));
}

void TestOmbrelApply::templateMissing()
{
    Fixture f;
    f.devices({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")});
    f.set(QStringLiteral("int_offset_mcu"), QStringLiteral("2"));
    // A resource path that does not exist makes reading the template fail before any review.
    f.page.setTemplatePath(QStringLiteral(":/databases/data/no_such_template.data"));
    const QStringList items = f.project.getEnergyBusSettingItems();
    const QStringList general = f.project.getGeneralSettingItems();
    f.apply();

    QVERIFY(!f.comparisonShown);
    QCOMPARE(f.messages().size(), 1);
    QVERIFY2(f.messages().constFirst().startsWith(QLatin1String("Cannot apply configuration.")),
             qPrintable(f.messages().constFirst()));
    QVERIFY(f.project.getIndexList(0).isEmpty());
    // The stale int_offset_mcu and every other setting item stay as they were.
    QCOMPARE(f.project.getEnergyBusSettingItems(), items);
    QCOMPARE(f.project.getGeneralSettingItems(), general);
    // The page follows the project again afterwards.
    f.devices({QStringLiteral("Battery")});
    QCOMPARE(f.page.findChild<QTreeWidget *>(QStringLiteral("trDevices"))->topLevelItemCount(), 1);
}

// Apply is one run from its first step to the end of its review: a second press while the
// review is open is refused with a word and opens no second review, and the owner's check can
// refuse Apply before anything is built.
void TestOmbrelApply::oneApplyAtATime()
{
    Fixture f;
    // Counts review windows; a second one would mean two Applies ran at once.
    int reviews = 0;
    bool runningDuringReview = false;
    f.answerer.answerWith([&](QWidget *widget) {
        ++reviews;
        runningDuringReview = f.page.isApplyRunning();
        // From the review's own event loop, where the answerer answers the box it brings.
        QTimer::singleShot(0, widget, [&f, widget] {
            // The second press happens while the first review is open; it is refused with a
            // message, and the reject that follows ends the first Apply.
            f.page.on_btnApply_clicked();
            widget->findChild<QPushButton *>(QStringLiteral("btnReject"))->click();
        });
    });
    f.page.on_btnApply_clicked();
    QCOMPARE(reviews, 1);
    QVERIFY(runningDuringReview);
    // Once the review is rejected, Apply no longer counts as running.
    QVERIFY(!f.page.isApplyRunning());
    QCOMPARE(f.messages(),
             QStringList{QStringLiteral("Apply cannot run now: the review of the Apply before is still open.")});

    // Refused by the owner: no review, and the next Apply runs again.
    int asked = 0;
    // The check refuses on its first call and allows every later one.
    f.page.setApplyCheck([&] {
        ++asked;
        return asked > 1;
    });
    f.page.on_btnApply_clicked();
    QCOMPARE(asked, 1);
    QCOMPARE(reviews, 1);
    // f.apply installs the Fixture's answerer, so the earlier counter of reviews no longer
    // changes; comparisonShown proves that the second attempt reached its review.
    f.apply({QStringLiteral("btnReject")});
    QCOMPARE(asked, 2);
    QVERIFY(f.comparisonShown);
}

QTEST_MAIN(TestOmbrelApply)
#include "tst_ombrelapply.moc"
