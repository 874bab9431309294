/*
 * Tests how the Ombrel page builds a result object dictionary from a template database and a list
 * of configured device classes. Each test makes a Fixture, which opens the template, creates an
 * empty project and an empty result, and binds the page to the project. Fixture::generate adds the
 * common objects first, then each device class at VDN 1, 2 and so on, in list order. The tests
 * then read objects, subindices and EnergyBus settings back from the result and compare them with
 * fixed expectations or with the template.
 */
#include "dialoganswerer.h"
#include "ombrel.h"

#include <QTest>

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

namespace {

// Resource path of the template; it resolves only after initTestCase has registered the resource.
const QString templatePath = QStringLiteral(":/databases/data/p454_database.data");

// The page on a project, the built template and an empty result project.
struct Fixture
{
    // Database the page is bound to; templateAndProjectUntouched checks that generation leaves it
    // unchanged.
    ObjectDataBase project;
    // Template read by every add call; it too must stay equal to a freshly opened copy.
    ObjectDataBase tpl;
    // Result database that all generated objects are written into and that the checks read from.
    ObjectDataBase dst;
    Ombrel page;

    // A failed QVERIFY here is recorded against the running test and leaves the constructor early.
    Fixture()
    {
        QVERIFY(project.createNewDataBase());
        QVERIFY(tpl.openDataBase(templatePath));
        QVERIFY(dst.createNewDataBase());
        page.setDatabase(&project);
    }
    // The configured classes in order, VDN 1, 2, ... as Apply gives them.
    void generate(const QStringList &classes)
    {
        page.addCommonObjects(&dst, &tpl);
        // VDNs start at 1; with {"Battery", "Display", "Battery"} the second battery gets VDN 3.
        uchar vdn = 1;
        for (const QString &deviceClass : classes)
            page.addVDNObjects(&dst, &tpl, deviceClass, vdn++);
    }
    // Fetches one subindex of the result, returning a default-built record apart from the name.
    Sub sub(quint16 index, quint8 subIndex)
    {
        Sub data;
        // A subindex that is not found reads back with this marker as its name, which
        // externalDevices checks for at 0x6100 subindex 0x81.
        data.name = QStringLiteral("<absent>");
        dst.getSubIndex(0, index, subIndex, data);
        return data;
    }
    // Default value of a result subindex, the string most checks compare against.
    QString value(quint16 index, quint8 subIndex) { return sub(index, subIndex).defaultvalue; }
    QList<quint8> subs(quint16 index) { return dst.getSubIndexList(0, index); }
    // Lists the template indices whose device_class column equals the string id that the template
    // gives key.
    QList<quint16> templateClass(const QString &key)
    {
        return tpl.getIndexListWhere(0, QStringLiteral("device_class"), QString::number(tpl.getStringId(key)));
    }
};

// Inclusive list of subindices from first to last, e.g. range(0, 4) gives {0, 1, 2, 3, 4}; it is
// empty when first is greater than last.
QList<quint8> range(int first, int last)
{
    QList<quint8> list;
    for (int i = first; i <= last; ++i)
        list.append(quint8(i));
    return list;
}

} // namespace

// Each private slot runs as a separate test, and a slot with a _data partner runs once per row
// that the partner adds.
class TestOmbrelGeneration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oneBattery();
    void ebcThenBattery();
    void twoMotorControllers();
    void substitutedCopies_data();
    void substitutedCopies();
    void secondBatteryPdos();
    void securityExtension_data();
    void securityExtension();
    void noExternalDevices();
    void externalDevices();
    void everyExternalMotorController();
    void namesAndConverter();
    void templateAndProjectUntouched();
};

// Runs once before all tests, registering the templates resource so templatePath can be opened.
void TestOmbrelGeneration::initTestCase()
{
    Q_INIT_RESOURCE(templates);
    QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Ombrel"));
}

// Checks a single battery at VDN 1, in the common objects and the battery class alike.
void TestOmbrelGeneration::oneBattery()
{
    Fixture f;
    f.generate({QStringLiteral("Battery")});

    // Every template object of the class that templateClass(QString()) selects must appear in the
    // result, and those from 0x5FFF up, except 0x6000, must match the template exactly.
    for (const quint16 index : f.templateClass(QString())) {
        QVERIFY2(f.dst.hasIndex(0, index), qPrintable(QString::number(index, 16)));
        if (index >= 0x5FFF && index != 0x6000)
            QVERIFY2(f.dst.isIndexEqual(&f.tpl, 0, 0, index, index), qPrintable(QString::number(index, 16)));
    }
    // Subindex 1 of 0x6000 keeps its template name with the placeholder, while its value is set
    // for the battery.
    QCOMPARE(f.sub(0x6000, 1).name, QStringLiteral("VDN $s"));
    for (const quint16 index : f.templateClass(QStringLiteral("bat"))) {
        QVERIFY(f.dst.hasIndex(0, index));
        ObjectDataBase::INDEX_DATA_T record;
        QVERIFY(f.tpl.getIndex(0, index, record));
        // Only objects the template marks firmware-supported are trimmed to subindices 0 and 1,
        // renamed for pack 1 and pointed at ebBatData[0].
        if (record.fwsupported) {
            QCOMPARE(f.subs(index), (QList<quint8>{0, 1}));
            QVERIFY2(f.sub(index, 1).name.startsWith(QLatin1String("Battery pack 1"), Qt::CaseInsensitive), qPrintable(f.sub(index, 1).name));
            QVERIFY(f.sub(index, 1).varname.startsWith(QLatin1String("ebBatData[0].")));
        }
    }
    QCOMPARE(f.sub(0x6100, 1).varname, QStringLiteral("ebBatData[0].type"));
    for (const quint16 index : {0x6020, 0x6022, 0x6023, 0x6024, 0x6025, 0x6026, 0x6027, 0x603E, 0x6040})
        QCOMPARE(f.sub(index, 1).name, QStringLiteral("VDN 1"));
    // These three objects must be absent from the result when the only device is a battery.
    for (const quint16 index : {0x6046, 0x604A, 0x604B})
        QVERIFY(!f.dst.hasIndex(0, index));
    QCOMPARE(f.value(0x6000, 1), QStringLiteral("0x01000106"));
    // The battery offset setting records the VDN of the first battery, here 1.
    QCOMPARE(f.dst.getEnergyBusSetting(QStringLiteral("int_offset_bat")), QStringLiteral("1"));
    QCOMPARE(f.page.deviceCount(QStringLiteral("bat")), uchar(1));
    // The first device's PDOs keep their template numbers and mapping.
    QVERIFY(f.dst.isIndexEqual(&f.tpl, 0, 0, 0x1A11, 0x1A11));
}

// Adds a battery after a controller by calling addVDNObjects directly, checking how the second
// call reshapes objects the first one created.
void TestOmbrelGeneration::ebcThenBattery()
{
    Fixture f;
    f.generate({QStringLiteral("EnergyBus Controller")});
    // With only the controller, each of these objects holds subindices 0 and 1.
    for (const quint16 index : {0x6046, 0x604A, 0x604B})
        QCOMPARE(f.subs(index), (QList<quint8>{0, 1}));
    QCOMPARE(f.value(0x6000, 1), QStringLiteral("0x01000104"));
    // Adding the battery at VDN 2 removes all three objects from the result entirely.
    f.page.addVDNObjects(&f.dst, &f.tpl, QStringLiteral("Battery"), 2);
    for (const quint16 index : {0x6046, 0x604A, 0x604B})
        QVERIFY(!f.dst.hasIndex(0, index));
    QCOMPARE(f.value(0x6000, 2), QStringLiteral("0x01000106"));
    // The battery's array entries sit at its VDN, named after its instance.
    QCOMPARE(f.sub(0x6100, 2).name, QStringLiteral("Battery pack 1"));
    // Entries sit at the device's VDN, so a battery at VDN 2 leaves 0x6100 with subindices 0 and 2
    // only.
    QCOMPARE(f.subs(0x6100), (QList<quint8>{0, 2}));
    // Its first PDO stays at the template number, mapping its own array entries.
    QCOMPARE(f.value(0x1811, 1), QStringLiteral("0x40000192"));
    // The mapping entry refers to 0x6002 subindex 2, the battery's own VDN.
    QCOMPARE(f.value(0x1A11, 1), QStringLiteral("0x60020210"));
}

// Two controllers of the same class: the second gets copies of the class objects at the next
// index, e.g. 0x62E8 to 0x62E9, renamed "MCU 2" and redirected to ebMcuData[1].
void TestOmbrelGeneration::twoMotorControllers()
{
    Fixture f;
    f.generate({QStringLiteral("Motor Controller Unit"), QStringLiteral("Motor Controller Unit")});
    const QList<QPair<quint16, QString>> copies{{0x62E9, QStringLiteral("MCU 2 actual motor values")},
                                               {0x62FA, QStringLiteral("MCU 2 set motor configuration")},
                                               {0x62FE, QStringLiteral("MCU 2 set motor encoder configuration")}};
    for (const auto &[index, name] : copies) {
        QCOMPARE(f.dst.getIndexName(0, index), name);
        for (const quint8 subIndex : f.dst.getSubIndexList(0, index, 1)) {
            // No copied subindex may keep a name that contains the first instance number.
            QVERIFY(!f.sub(index, subIndex).name.contains(QLatin1String(" 1 ")));
            QVERIFY2(f.sub(index, subIndex).varname.startsWith(QLatin1String("ebMcuData[1].")),
                     qPrintable(f.sub(index, subIndex).varname));
        }
    }
    QCOMPARE(f.sub(0x62E9, 1).name, QStringLiteral("MCU 2 actual motor current"));
    QCOMPARE(f.sub(0x62E8, 1).varname, QStringLiteral("ebMcuData[0].actMotorCurrent"));
    // The second motor's transmit PDO parameters at 0x180A, 0x1889 and 0x1908 must hold these
    // values.
    QCOMPARE(f.value(0x180A, 1), QStringLiteral("0x4000018b"));
    QCOMPARE(f.value(0x1889, 1), QStringLiteral("0x4000028b"));
    QCOMPARE(f.value(0x1908, 1), QStringLiteral("0x4000038b"));
    // The second motor's mapping at 0x1B08 is rewritten to the copied object 0x62E9, while entry 4
    // still maps the shared array 0x6042.
    QCOMPARE(f.value(0x1B08, 1), QStringLiteral("0x62e90210"));
    QCOMPARE(f.value(0x1B08, 2), QStringLiteral("0x62e90410"));
    QCOMPARE(f.value(0x1B08, 3), QStringLiteral("0x62e90510"));
    QCOMPARE(f.value(0x1B08, 4), QStringLiteral("0x60420210"));
    // The first motor's PDOs are left as they were.
    QCOMPARE(f.value(0x1B07, 1), QStringLiteral("0x62e80210"));
    // The controller at VDN 2 gets its own value in the 0x6000 array.
    QCOMPARE(f.value(0x6000, 2), QStringLiteral("0x01000107"));
    // A motor controller may not be told a maximum voltage.
    QVERIFY(!f.dst.hasIndex(0, 0x6046));
    // With two controllers, 0x604A keeps subindices 1 and 2, one for each VDN.
    QCOMPARE(f.subs(0x604A), (QList<quint8>{0, 1, 2}));
}

// Each row gives an array index and the name and variable that its subindex 2 must carry once the
// second device is added.
void TestOmbrelGeneration::substitutedCopies_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("varname");
    QTest::newRow("0x6000") << 0x6000 << "VDN 2" << "ebData[1].virtualDevice";
    QTest::newRow("0x6002") << 0x6002 << "VDN 2" << "ebData[1].state";
    QTest::newRow("0x6042") << 0x6042 << "VDN 2" << "ebData[1].electronicTemperature";
    // Some rows keep text around the VDN, e.g. "Input Current VDN 2", so the VDN must be
    // substituted inside the name.
    QTest::newRow("0x6064") << 0x6064 << "Input Current VDN 2" << "ebData[1].maxAuxInpCurrent";
    QTest::newRow("0x6067") << 0x6067 << "Voltage VDN 2" << "ebData[1].minAuxVoltage";
    // Row 0x6026 covers an array that is active for the battery at VDN 1 but still gains an entry
    // for VDN 2.
    QTest::newRow("active 0x6026") << 0x6026 << "VDN 2" << "ebData[1].maxVoltage";
}

void TestOmbrelGeneration::substitutedCopies()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, varname);
    Fixture f;
    // Battery at VDN 1, load monitoring device at VDN 2; every row reads subindex 2.
    f.generate({QStringLiteral("Battery"), QStringLiteral("Load Monitoring Device")});
    QCOMPARE(f.sub(quint16(index), 2).name, name);
    QCOMPARE(f.sub(quint16(index), 2).varname, varname);
    QCOMPARE(f.value(0x6000, 2), QStringLiteral("0x01000108"));
    // The load monitoring offset records 2, the VDN of that device.
    QCOMPARE(f.dst.getEnergyBusSetting(QStringLiteral("int_offset_lmd")), QStringLiteral("2"));
}

// A display between two batteries shows that battery numbering counts batteries and not VDNs: VDN
// 3 becomes pack 2 and ebBatData[1].
void TestOmbrelGeneration::secondBatteryPdos()
{
    Fixture f;
    f.generate({QStringLiteral("Battery"), QStringLiteral("Display"), QStringLiteral("Battery")});
    QCOMPARE(f.sub(0x6100, 3).name, QStringLiteral("Battery pack 2"));
    QCOMPARE(f.sub(0x6100, 3).varname, QStringLiteral("ebBatData[1].type"));
    QCOMPARE(f.value(0x1812, 1), QStringLiteral("0x40000193"));
    QCOMPARE(f.value(0x1891, 1), QStringLiteral("0x40000293"));
    QCOMPARE(f.value(0x1910, 1), QStringLiteral("0x40000393"));
    // The second battery's mappings are rewritten to its own VDN 3, as in 0x60020310.
    QCOMPARE(f.value(0x1A12, 1), QStringLiteral("0x60020310"));
    QCOMPARE(f.value(0x1B10, 1), QStringLiteral("0x61600320"));
    // With two batteries, the battery offset becomes 3, the VDN of the later one.
    QCOMPARE(f.dst.getEnergyBusSetting(QStringLiteral("int_offset_bat")), QStringLiteral("3"));
    // The display at VDN 2 gets its own value in the 0x6000 array.
    QCOMPARE(f.value(0x6000, 2), QStringLiteral("0x00000109"));
}

// Rows pair the count given to addSecExtension with the subindex list that each supported security
// object must end with.
void TestOmbrelGeneration::securityExtension_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<quint8>>("subs");
    QTest::newRow("2") << 2 << QList<quint8>{0, 1};
    QTest::newRow("4") << 4 << QList<quint8>{0, 1, 2, 3};
}

// Per row, count 2 leaves subindices {0, 1} and count 4 leaves {0, 1, 2, 3}, so the last subindex
// is count minus 1.
void TestOmbrelGeneration::securityExtension()
{
    QFETCH(int, count);
    QFETCH(QList<quint8>, subs);
    Fixture f;
    f.generate({QStringLiteral("Battery")});
    f.page.addSecExtension(&f.dst, &f.tpl, uchar(count));
    for (const quint16 index : f.templateClass(QStringLiteral("sec"))) {
        // Objects below 0x5FFF are not checked for this extension.
        if (index < 0x5FFF)
            continue;
        QVERIFY(f.dst.hasIndex(0, index));
        ObjectDataBase::INDEX_DATA_T record;
        QVERIFY(f.tpl.getIndex(0, index, record));
        if (record.fwsupported) {
            QCOMPARE(f.subs(index), subs);
            // The added subindices are copies of subindex 1, so the last one compares equal to it
            // in every field.
            QCOMPARE(f.sub(index, subs.last()), f.sub(index, 1));
        }
    }
    // Object 0x1847 must not be in the result after the extension is added.
    QVERIFY(!f.dst.hasIndex(0, 0x1847));
}

// Two local devices with a maximum of two leave no slot for external ones, so the call must change
// nothing.
void TestOmbrelGeneration::noExternalDevices()
{
    Fixture f;
    f.generate({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")});
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_dev_number"), QStringLiteral("2")));
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_bat_number"), QStringLiteral("2")));
    // Index list and 0x6000 subindices are saved beforehand to show that addEBCExternalDevices
    // adds nothing.
    const QList<quint16> before = f.dst.getIndexList(0);
    const QList<quint8> arraySubs = f.subs(0x6000);
    f.page.addEBCExternalDevices(&f.dst, &f.tpl);
    QCOMPARE(f.dst.getIndexList(0), before);
    QCOMPARE(f.subs(0x6000), arraySubs);
    // With no external battery, no start-position setting is written for batteries.
    QVERIFY(!f.dst.getEnergyBusSettingItems().contains(QStringLiteral("ext_start_pos_bat")));
}

// Four devices at most, two of them local: one external battery takes subindex 0x80 and one
// external voltage converter 0x81.
void TestOmbrelGeneration::externalDevices()
{
    Fixture f;
    f.generate({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")});
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_dev_number"), QStringLiteral("4")));
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_bat_number"), QStringLiteral("2")));
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_vc_number"), QStringLiteral("1")));
    QCOMPARE(f.page.getExternalStartpos(&f.dst, QStringLiteral("bat")), uchar(0x80));
    QCOMPARE(f.page.getExternalStartpos(&f.dst, QStringLiteral("vc")), uchar(0x81));
    // Class "tool" has no maximum set in this test, and its start position is expected to be 250.
    QCOMPARE(f.page.getExternalStartpos(&f.dst, QStringLiteral("tool")), uchar(250));
    f.page.addEBCExternalDevices(&f.dst, &f.tpl);

    QCOMPARE(f.dst.getEnergyBusSetting(QStringLiteral("ext_start_pos_bat")), QStringLiteral("128"));
    QCOMPARE(f.dst.getEnergyBusSetting(QStringLiteral("ext_start_pos_vc")), QStringLiteral("129"));
    const QStringList fields{QStringLiteral("virtualDevice"), QStringLiteral("control"), QStringLiteral("state"),
                             QStringLiteral("capability")};
    for (int i = 0; i < 4; ++i) {
        const quint16 index = quint16(0x6000 + i);
        QCOMPARE(f.sub(index, 0x80).name, QStringLiteral("Battery Pack - external"));
        // Variables continue after the local devices, so the external battery uses ebData[2] and
        // the converter ebData[3].
        QCOMPARE(f.sub(index, 0x80).varname, QStringLiteral("ebData[2].") + fields.at(i));
        QCOMPARE(f.sub(index, 0x81).name, QStringLiteral("Voltage Controller - external"));
        QCOMPARE(f.sub(index, 0x81).varname, QStringLiteral("ebData[3].") + fields.at(i));
        QVERIFY(f.sub(index, 0x80).defaultvalue.isEmpty());
        // Only two external slots exist, so no array gains subindex 0x82.
        QVERIFY(!f.dst.hasSubIndex(0, index, 0x82));
    }
    QCOMPARE(f.sub(0x6001, 0x80).accesstype, QStringLiteral("ro"));
    // Process data of the external devices is received.
    QCOMPARE(f.sub(0x6002, 0x81).accesstype, QStringLiteral("rww"));
    // The external device's state entry must be writable and carry a PDO mapping value of 3.
    QCOMPARE(f.sub(0x6002, 0x81).pdomapping.toUInt(), quint8(3));
    // The battery arrays hold the external battery in its block, numbered after the local one.
    QCOMPARE(f.sub(0x6100, 0x80).name, QStringLiteral("Battery pack 1 - external"));
    // The external battery is the second battery in total, so it maps to ebBatData[1].
    QCOMPARE(f.sub(0x6100, 0x80).varname, QStringLiteral("ebBatData[1].type"));
    QCOMPARE(f.sub(0x6164, 0x80).accesstype, QStringLiteral("rww"));
    // 0x6100 holds only battery entries, so the converter's slot 0x81 stays absent.
    QCOMPARE(f.sub(0x6100, 0x81).name, QStringLiteral("<absent>"));
    // Not in a charger: the converter's view of batteries is not needed.
    QVERIFY(!f.dst.hasIndex(0, 0x60F1));
    // External entries never appear in these objects, whether the objects exist or not.
    for (const quint16 index : {0x6046, 0x604A, 0x604B})
        QVERIFY(!f.dst.hasIndex(0, index) || !f.dst.hasSubIndex(0, index, 0x80));

    // Each pair gives a receive PDO created for a template transmit PDO that lies 0x400 higher.
    const QList<QPair<quint16, quint16>> receive{
        {0x1411, 0x1811}, {0x1490, 0x1890}, {0x150F, 0x190F}, {0x1401, 0x1801}, {0x1480, 0x1880}};
    for (const auto &[rpdo, tpdo] : receive) {
        QVERIFY2(f.dst.hasIndex(0, rpdo), qPrintable(QString::number(rpdo, 16)));
        // Each receive parameter object is paired with its mapping object 0x200 higher, e.g.
        // 0x1411 with 0x1611.
        QVERIFY(f.dst.hasIndex(0, quint16(rpdo + 0x200)));
        const QString device = f.tpl.getIndexName(0, tpdo).section(QLatin1Char(':'), -1);
        // A receive PDO is named after template object 0x1400, joined with the device part of its
        // transmit PDO's name, the text after the last colon.
        QCOMPARE(f.dst.getIndexName(0, rpdo), f.tpl.getIndexName(0, 0x1400) + QLatin1Char(':') + device);
    }
    // Five receive PDOs, each with a parameter and a mapping object, give ten objects in this
    // range.
    QCOMPARE(f.dst.getIndexList(0, 0x1400, 0x17FF).size(), 10);
    // The new mapping has count 0 and four empty entries, so nothing is mapped yet.
    QCOMPARE(f.subs(0x1611), range(0, 4));
    QCOMPARE(f.value(0x1611, 0), QStringLiteral("0"));
    for (quint8 subIndex = 1; subIndex <= 4; ++subIndex)
        QCOMPARE(f.value(0x1611, subIndex), QStringLiteral("0x0000"));
    QCOMPARE(f.value(0x1411, 1), QStringLiteral("0x80000000"));
}

// Four controllers at most, one of them local, so three external ones follow the local controller
// at 0x62E8.
void TestOmbrelGeneration::everyExternalMotorController()
{
    Fixture f;
    f.generate({QStringLiteral("EnergyBus Controller"), QStringLiteral("Motor Controller Unit")});
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_dev_number"), QStringLiteral("5")));
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_mcu_number"), QStringLiteral("4")));
    f.page.addEBCExternalDevices(&f.dst, &f.tpl);

    QCOMPARE(f.dst.getEnergyBusSetting(QStringLiteral("ext_start_pos_mcu")), QStringLiteral("128"));
    QSet<QString> variables;
    for (int motor = 0; motor < 4; ++motor) {
        const quint16 index = quint16(0x62E8 + motor);
        QVERIFY2(f.dst.hasIndex(0, index), qPrintable(QString::number(index, 16)));
        // Each block points at its own ebMcuData element, numbered from 0 for the local
        // controller.
        QCOMPARE(f.sub(index, 1).varname, QStringLiteral("ebMcuData[%1].actMotorCurrent").arg(motor));
        for (const quint8 subIndex : f.dst.getSubIndexList(0, index, 1))
            variables.insert(f.sub(index, subIndex).varname);
        if (motor > 0)
            QVERIFY(f.sub(index, 1).name.endsWith(QLatin1String(" - external")));
    }
    // Four blocks of five subindices must give twenty distinct variable names, so no two blocks
    // share a variable.
    QCOMPARE(variables.size(), 4 * 5);
    QCOMPARE(f.dst.getIndexName(0, 0x62EA), QStringLiteral("MCU 2 actual motor values"));
    QCOMPARE(f.dst.getIndexName(0, 0x62EB), QStringLiteral("MCU 3 actual motor values"));
    // External blocks hold received data, so their entries are writable.
    QCOMPARE(f.sub(0x62E9, 2).accesstype, QStringLiteral("rww"));
    QCOMPARE(f.sub(0x62EB, 4).accesstype, QStringLiteral("rww"));
    QVERIFY(f.dst.hasIndex(0, 0x62FC) && f.dst.hasIndex(0, 0x6300));
    // Receive PDOs for the three external motors' transmit PDOs.
    for (const quint16 rpdo : {0x1409, 0x140A, 0x140B, 0x1488, 0x148A, 0x1507, 0x1509})
        QVERIFY2(f.dst.hasIndex(0, rpdo), qPrintable(QString::number(rpdo, 16)));
    // The name joins the template 0x1400 name, ": 3." and the device part of the 0x1809 name.
    QCOMPARE(f.dst.getIndexName(0, 0x140B), f.tpl.getIndexName(0, 0x1400) + QStringLiteral(": 3.")
                                                 + f.tpl.getIndexName(0, 0x1809).section(QLatin1Char(':'), -1));
}

// Three devices at most, with the local controller, one display at 0x80 and one security device at
// 0x81.
void TestOmbrelGeneration::namesAndConverter()
{
    Fixture f;
    f.generate({QStringLiteral("EnergyBus Controller")});
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_dev_number"), QStringLiteral("3")));
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_hmi_number"), QStringLiteral("1")));
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_sec_number"), QStringLiteral("1")));
    // Slots outside the configured external range, below 0x80 or past 0x81, are named "unknown -
    // external".
    QCOMPARE(f.page.getExternalDeviceName(&f.dst, 0x7F), QStringLiteral("unknown - external"));
    QCOMPARE(f.page.getExternalDeviceName(&f.dst, 0x80), QStringLiteral("Display - external"));
    QCOMPARE(f.page.getExternalDeviceName(&f.dst, 0x81), QStringLiteral("Security Device  - external"));
    QCOMPARE(f.page.getExternalDeviceName(&f.dst, 0x82), QStringLiteral("unknown - external"));
    // No voltage converter is configured, and the page reports 255 as its VDN.
    QCOMPARE(f.page.getVoltageConverterVDN(), 255);
}

// Runs a full build, with extension and external devices, and checks that project and template
// read the same afterwards.
void TestOmbrelGeneration::templateAndProjectUntouched()
{
    Fixture f;
    // Gives the project one setting so that its item list is not empty when compared later.
    QVERIFY(f.project.setEnergyBusSetting(QStringLiteral("device_cnt"), QStringLiteral("0")));
    const QStringList projectItems = f.project.getEnergyBusSettingItems();
    const QList<quint16> projectObjects = f.project.getIndexList(0);
    f.generate({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery"), QStringLiteral("Motor Controller Unit"),
                QStringLiteral("Motor Controller Unit"), QStringLiteral("Voltage Converter")});
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_dev_number"), QStringLiteral("8")));
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_bat_number"), QStringLiteral("2")));
    QVERIFY(f.dst.setEnergyBusSetting(QStringLiteral("ebc_max_vc_number"), QStringLiteral("2")));
    f.page.addSecExtension(&f.dst, &f.tpl, 6);
    f.page.addEBCExternalDevices(&f.dst, &f.tpl);

    QCOMPARE(f.project.getEnergyBusSettingItems(), projectItems);
    QCOMPARE(f.project.getIndexList(0), projectObjects);
    // A second copy opened from the resource is the baseline that shows any change made to the
    // shared template.
    ObjectDataBase fresh;
    QVERIFY(fresh.openDataBase(templatePath));
    const QList<quint16> objects = fresh.getIndexList(0);
    QCOMPARE(f.tpl.getIndexList(0), objects);
    for (const quint16 index : objects)
        QVERIFY2(f.tpl.isIndexEqual(&fresh, 0, 0, index, index), qPrintable(QString::number(index, 16)));
    // Template settings must also be left unchanged, not only its objects.
    QCOMPARE(f.tpl.getEnergyBusSettingItems(), fresh.getEnergyBusSettingItems());
}

QTEST_MAIN(TestOmbrelGeneration)
#include "tst_ombrelgeneration.moc"
