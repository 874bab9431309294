/*
 * Qt Test cases for the gen_define.h generators, run on both stacks: the classic CoDefineGenerator
 * and the V4 GenDefineGenerator, picked by one bool. Each data row builds a project through a
 * ProjectSetup closure over an ObjectDataBase. The generate helper runs the generator into a
 * temporary folder and returns the header text, which the test functions search for exact lines,
 * whole blocks or forbidden line starts. Other cases feed prepared previous files to check how the
 * user-specific section and the generation counter are carried over, and query COB counts and
 * per-line settings directly. Further cases compare the setting refusals of ValueRanges with the
 * written defines and, when gcc is found, compile probe sources that include the header.
 */
#include "../fixtures/generatorfixtures.h"

#include "generation/generatorfactory.h"
#include "generators/define/codefinegenerator.h"
#include "generators/define/commongeneratorhelper.h"
#include "generators/define/commongeneratorhelperv4.h"
#include "generators/define/gendefinegenerator.h"

#include "database/valueranges.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace GeneratorFixtures;

using ProjectSetup = std::function<bool(ObjectDataBase &)>;
// Registering the std::function alias as a metatype lets QTest data columns hold a whole project
// recipe; addColumn<ProjectSetup> and QFETCH of that type depend on it.
Q_DECLARE_METATYPE(ProjectSetup)

namespace {

// Chooses the stack under test from one flag: true builds the V4 GenDefineGenerator, false the
// classic CoDefineGenerator. Both are returned through DefineGeneratorBase, so every data row runs
// the same assertions on either stack, and the caller owns the generator through the unique_ptr.
std::unique_ptr<DefineGeneratorBase> makeGenerator(bool v4)
{
    if (v4)
        return std::make_unique<GenDefineGenerator>();
    return std::make_unique<CoDefineGenerator>();
}

// Chains general settings onto a setup. The && short-circuits, so settings are stored only after
// the base succeeded, and a failure in either step makes the combined setup return false. Base and
// map are captured by value, so the closure can be stored in a data row after the arguments are
// gone; calls nest, as in withSettings(withJ1939(...), ...).
ProjectSetup withSettings(const ProjectSetup &base, const QMap<QString, QString> &settings)
{
    return [base, settings](ObjectDataBase &db) { return base(db) && setGeneralSettings(db, settings); };
}

ProjectSetup lines(int count)
{
    return [count](ObjectDataBase &db) { return canOpenProject(db, count); };
}

// CANopen devices on the given line numbers only (a new project starts with line 0).
ProjectSetup linesAt(const QList<quint8> &numbers)
{
    return [numbers](ObjectDataBase &db) {
        if (!db.createNewDataBase())
            return false;
        if (!numbers.contains(0) && !db.removeNode(0))
            return false;
        // Every listed line gets type 1 and a CANopen device; the loop returns false at the first
        // refused step, so a half-built project never reaches a generator.
        for (quint8 l : numbers) {
            if (!addLine(db, l, 1) || !addCANopenDevice(db, l))
                return false;
        }
        return true;
    };
}

// Two CANopen lines using many services, with per-line lists in the settings.
bool richProject(ObjectDataBase &db)
{
    if (!canOpenProject(db, 2))
        return false;
    Sub stored = sub(Unsigned32, QStringLiteral("rw"), QStringLiteral("0"));
    stored.nvstorage = true;
    const Subs storeSubs = {{0, sub(Unsigned8, QStringLiteral("const"), QStringLiteral("2"))},
                            {1, stored},
                            {2, sub(Unsigned32, QStringLiteral("rw"), QStringLiteral("1"))}};
    // Traced per line of the two: "10, 8" gives 10u, 8u; "5,,4" gives 5u, 5u, because the empty
    // second element takes the default 5 and the third has no line; "1," gives node-IDs 1, 0 and
    // "getNodeIdA," gives getNodeIdA, NULL, the empty elements falling back to 0 and NULL. The
    // "many services" rows of generatedLines check these values.
    const QMap<QString, QString> settings = {
        {QStringLiteral("receivebuffersize"), QStringLiteral("10, 8")},
        {QStringLiteral("transmitbuffersize"), QStringLiteral("5,,4")},
        {QStringLiteral("co_node_id"), QStringLiteral("1,")},
        {QStringLiteral("co_node_id_fct"), QStringLiteral("getNodeIdA,")},
        {QStringLiteral("co_network_id"), QStringLiteral("2")},
        {QStringLiteral("canfd_supported"), QStringLiteral("1")},
        {QStringLiteral("usdo_server_enabled"), QStringLiteral("1,0")},
        {QStringLiteral("usdo_server_cnt"), QStringLiteral("4")},
        {QStringLiteral("usdo_client_enabled"), QStringLiteral("1")},
        {QStringLiteral("usdo_client_cnt"), QStringLiteral("2,1")},
        {QStringLiteral("lss_supported"), QStringLiteral("1")},
        {QStringLiteral("nmtmaster"), QStringLiteral("1,0")},
        {QStringLiteral("bootup_manager"), QStringLiteral("1")},
        {QStringLiteral("sdo_blocktransfer_supported"), QStringLiteral("1")},
    };
    return setGeneralSettings(db, settings)
           && addList(db, 0, 0x1016, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")})
           && addObject(db, 0, 0x1010, ObjectArray, storeSubs)
           && addList(db, 0, 0x1003, {QStringLiteral("0"), QStringLiteral("0")}, Unsigned32, ObjectArray)
           && addList(db, 1, 0x1F2C, {QStringLiteral("0")})
           && addList(db, 0, 0x1301, {QStringLiteral("1"), QStringLiteral("0x101")})
           && addList(db, 1, 0x1F81, {QStringLiteral("0"), QStringLiteral("0")}, Unsigned32, ObjectArray)
           && addList(db, 1, 0x1028, {QStringLiteral("0x81")}, Unsigned32, ObjectArray);
}

// Stores EnergyBusSettings items.
ProjectSetup withEnergyBus(const ProjectSetup &base, const QMap<QString, QString> &settings)
{
    // Runs the base first, then stores each pair through setEnergyBusSetting in the QMap's key
    // order. The first refused pair ends the setup with false, so a row never runs on a project
    // holding only part of its settings.
    return [base, settings](ObjectDataBase &db) {
        if (!base(db))
            return false;
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            if (!db.setEnergyBusSetting(it.key(), it.value()))
                return false;
        }
        return true;
    };
}

// Object 0x2100 of a line: a managed UNSIGNED8 count and three virtual UNSIGNED16 entries.
bool addVirtualObject(ObjectDataBase &db, quint8 line, quint16 index)
{
    // Sub 0 holds 3, the number of entries the loop adds at sub-indices 1 to 3. sections_data
    // expects one such object back as CO_VIRTUAL_U16_CNT 3u and CO_VOBJ_DESC_CNT 3u.
    Subs subs{{0, sub(Unsigned8, QStringLiteral("ro"), QStringLiteral("3"))}};
    for (quint8 s = 1; s <= 3; ++s)
        subs.insert(s, sub(Unsigned16, QStringLiteral("rw"), QStringLiteral("0"), 3));
    return addObject(db, line, index, ObjectRecord, subs);
}

// Line 0 with two virtual objects (one beyond 0xBFFF), line 1 without, line 2 with a single
// (virtual) object.
bool virtualObjectLines(ObjectDataBase &db)
{
    return canOpenProject(db, 2) && addVirtualObject(db, 0, 0x2100) && addVirtualObject(db, 0, 0xC000)
           && addLine(db, 2, 1) && addVirtualObject(db, 2, 0x2200);
}

// Splits on LF alone. A file ending in a newline gives a last empty element, and a CR before an LF
// stays in the line, so the exact-line comparisons below only match LF-ended output.
QStringList fileLines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

} // namespace

// Holds every gen_define.h check. The helpers in the private section are ordinary methods, and
// each slot ending in _data fills the table QTest feeds to the slot of the same name without the
// suffix.
class tst_DefineGenerator : public QObject
{
    Q_OBJECT

private:
    // Shared body of sections and countSections: an optional edition switch, one generation, then
    // each expected block as a substring and each forbidden text as a line start.
    void checkSections(bool v4, const ProjectSetup &setup, bool hasJ1939, bool multiProtocol, const QString &edition,
                       const QStringList &blocks, const QStringList &absent);

    // Generates gen_define.h for the project into dir; the file's text.
    QString generate(bool v4, const ProjectSetup &setup, const QString &dir, bool hasJ1939 = false,
                     bool multiProtocol = false, QStringList *warnings = nullptr,
                     QByteArray *section = nullptr)
    {
        // A fresh database per call keeps rows independent: nothing from an earlier row's project
        // carries over.
        ObjectDataBase db;
        // A failed setup returns empty text instead of failing here; callers turn empty text into
        // a failed QVERIFY, and the qWarning tells which step broke.
        if (!setup(db)) {
            qWarning("project setup failed");
            return QString();
        }
        auto generator = makeGenerator(v4);
        // The driver normally sets these two flags; here the lambda sets them on the generator
        // before the run. They decide whether J1939 sections appear and whether the COB counts get
        // a section of their own.
        const bool ran = runGenerator(*generator, db, dir, [&](AbstractGenerator &g) {
            g.hasJ1939 = hasJ1939;
            g.multiProtocol = multiProtocol;
        });
        // Both a run that could not be carried out and an error recorded by the generator, such as
        // a user section that cannot be carried over, end in empty text, with the error text
        // printed.
        if (!ran || generator->hasError()) {
            qWarning() << "run failed" << generator->getErrorText();
            return QString();
        }
        // The warnings that name the user's text, which reach a script as errors do.
        if (warnings)
            *warnings = generator->getUserTextWarnings();
        // The user section is read back through GeneratorFactory::userSection with the kind that
        // matches the stack, so the checks see what the factory passes on rather than a generator
        // member.
        if (section)
            *section = GeneratorFactory::userSection(v4 ? GeneratorFactory::GenDefine : GeneratorFactory::CoDefine,
                                                     generator.get());
        // The header is read from disk, so dir must be the folder given to runGenerator;
        // generateBytes reads the same file again as bytes.
        return readText(dir + QStringLiteral("/gen_define.h"));
    }

    // The bytes of gen_define.h generated over what dir holds, with the generation counter on;
    // empty when the run failed.
    QByteArray generateBytes(bool v4, const QString &dir, QStringList *warnings, QByteArray *section)
    {
        // Fixed project: one CANopen line with the generation counter on. Every output then holds
        // GEN_GENERATION_COUNT, so userSectionBytes can compare whole files and follow the counter
        // from one run to the next.
        const ProjectSetup setup = withSettings(lines(1), {{"generate_generation_counter", "1"}});
        // The text result only signals success; the file is read again as raw bytes, so the
        // comparison works on exact bytes, line ends and non-UTF-8 bytes included.
        if (generate(v4, setup, dir, false, false, warnings, section).isEmpty())
            return QByteArray();
        return readBytes(dir + QStringLiteral("/gen_define.h"));
    }
    // What generateBytes writes over a previous file of counter 41 alone, per stack.
    QMap<bool, QByteArray> counterOnlyFiles;

private Q_SLOTS:
    // Sets the default application edition before any test. Rows that switch to another edition
    // call initApplication() again once their file is written, so later rows see the default.
    void initTestCase() { initApplication(); }

    void generatedLines_data();
    void generatedLines();
    void previousFile_data();
    void previousFile();
    void userSectionBytes_data();
    void userSectionBytes();
    void sectionNotCarried_data();
    void sectionNotCarried();
    void outputFailures();
    void progressAndFactory();
    void cobCounts_data();
    void cobCounts();
    void j1939CobCounts_data();
    void j1939CobCounts();
    void perLineSettingAndNvs();
    void sections_data();
    void sections();
    void countSections_data();
    void countSections();
    void compilesWithGcc_data();
    void compilesWithGcc();
    void projectNameIsEscaped_data();
    void projectNameIsEscaped();
    void settingDefines_data();
    void settingDefines();
    void perLineVerdict_data();
    void perLineVerdict();
    void nameSettings_data();
    void nameSettings();
};

// Columns: the stack, the project recipe, the two driver flags, whole lines that must appear, and
// line starts that no line may have.
void tst_DefineGenerator::generatedLines_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<bool>("hasJ1939");
    QTest::addColumn<bool>("multiProtocol");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Baseline on the classic stack with one line. The per-line CO_COB_COUNTS 8u equals the total
    // CO_COB_CNT 8u, and node-IDs and functions take their defaults 0 and NULL. The forbidden
    // prefixes keep out multi-line, V4, UDS, J1939 and counter defines, none of which this project
    // asks for.
    QTest::newRow("classic single line")
        << false << lines(1) << false << false
        << QStringList{"/*", "#ifndef GEN_DEFINE_H", "#define GEN_DEFINE_H 1",
                       "#define GEN_TOOL_NAME\tJ1939_ZYMOPLAN", "#define GEN_TOOL_VERSION\t0x040200ul",
                       "/* init struct versions */", "#define GEN_COMMON_INIT_STRUCT_VERSION \t1u",
                       "#define GEN_CANOPEN_INIT_STRUCT_VERSION \t5u", "/* Line Settings */",
                       "#define CANOPEN_SUPPORTED\t1u", "#define CO_REC_BUFFER_COUNTS\t5u",
                       "#define CO_TR_BUFFER_COUNTS\t5u", "#define CO_OBJECTS_LINE_0_CNT\t11u",
                       "#define CO_OBJECT_COUNTS\t11u", "#define CO_COB_COUNTS\t8u",
                       "#define CO_TXPDO_COUNTS\t2u", "#define CO_RXPDO_COUNTS\t1u",
                       "#define CO_SSDO_COUNTS\t1u", "#define CO_CSDO_COUNTS\t0u",
                       "#define CO_GUARDING_COUNTS\tCO_MAX_ASSIGN_COUNTS", "#define CO_NODE_IDS\t0",
                       "#define CO_NODE_ID_FUNCTIONS NULL",
                       "/* Definition of numbers of CANopen services */", "#define CO_PROFILE_401\t1u",
                       "#define CO_SDO_SERVER_CNT\t1u",
                       "#define CO_PDO_TRANSMIT_CNT\t2u", "#define CO_PDO_RECEIVE_CNT\t1u",
                       "#define CO_MAX_MAP_ENTRIES\t1u", "#define CO_EMCY_PRODUCER\t1u",
                       "/* number of used COB objects */", "#define CO_COB_CNT\t8u"}
        << QStringList{"#define CO_MULTI_LINE", "#define GEN_UDS_INIT_STRUCT_VERSION",
                       "#define GEN_J1939_INIT_STRUCT_VERSION", "#define J1939_TIMER_INTERVAL",
                       "#define GEN_GENERATION_COUNT", "#define CO_NETWORK_ID", "#define CO_STORE",
                       "#define CO_SDO_CLIENT_CNT", "#define CO_NMT_MASTER", "#define CORE_",
                       "#define CO_EVENT_PROFILE_STORE", "#define CO_INHIBIT_SUPPORTED"};
    // lss_supported raises the single line's COB count from 8 to 10. V4 writes the buffer and COB
    // defines with the CORE_ prefix, while the CANopen service defines keep CO_.
    QTest::newRow("V4 single line")
        << true << withSettings(lines(1), {{"lss_supported", "1"}}) << false << false
        << QStringList{"#define GEN_TOOL_VERSION\t0x040200ul", "#define GEN_CANOPEN_INIT_STRUCT_VERSION \t5u",
                       "#define CORE_REC_BUFFER_COUNTS\t5u", "#define CORE_TR_BUFFER_COUNTS\t5u",
                       "#define CORE_COB_COUNTS\t10u", "#define CORE_COB_CNT\t10u",
                       "#define CO_PROFILE_401\t1u", "#define CO_SSDO_COUNTS\t1u"}
        << QStringList{"#define CO_REC_BUFFER_COUNTS", "#define CO_COB_COUNTS", "#define CO_COB_CNT",
                       "#define CAN_MULTI_LINE"};
    QTest::newRow("classic two lines, clipboard and staging")
        << false << ProjectSetup([](ObjectDataBase &db) { return canOpenProject(db, 2) && addClipboardAndStaging(db); })
        << false << false
        << QStringList{"#define CO_MULTI_LINE\t1u", "#define CO_MULTI_LINE_CNT\t2u",
                       "#define CO_OBJECTS_LINE_1_CNT\t11u", "#define CO_OBJECT_COUNTS\t11u, 11u",
                       "#define CO_COB_COUNTS\t8u, 8u", "#define CO_ERR_CTRL_COUNTS\t0u, 0u",
                       "#define CO_NODE_ID_FUNCTIONS NULL, NULL", "#define CO_SDO_SERVER_CNT\t2u",
                       "#define CO_COB_CNT\t16u"}
        << QStringList{"#define CO_OBJECTS_LINE_2_CNT", "#define CO_HB_CONSUMER_CNT",
                       "#define CO_STORE_SUPPORTED", "#define CO_STORE_CNT_MAX"};
    // V4 spells its multi-line defines CAN_MULTI_LINE, so no line may start with the classic
    // CO_MULTI_LINE.
    QTest::newRow("V4 two lines")
        << true << lines(2) << false << false
        << QStringList{"#define CAN_MULTI_LINE\t1u", "#define CAN_MULTI_LINE_CNT\t2u",
                       "#define CORE_COB_COUNTS\t8u, 8u", "#define CORE_COB_CNT\t16u"}
        << QStringList{"#define CO_MULTI_LINE"};
    // With a single real line, the clipboard and staging nodes must not switch the classic file to
    // multi-line form.
    QTest::newRow("one line, clipboard and staging")
        << false << ProjectSetup([](ObjectDataBase &db) { return canOpenProject(db, 1) && addClipboardAndStaging(db); })
        << false << false
        << QStringList{"#define CO_OBJECT_COUNTS\t11u", "#define CO_COB_COUNTS\t8u", "#define CO_COB_CNT\t8u",
                       "#define CO_NODE_ID_FUNCTIONS NULL"}
        << QStringList{"#define CO_MULTI_LINE", "#define CO_HB_CONSUMER_CNT", "#define CO_STORE_SUPPORTED"};
    // The generateML misc setting forces the multi-line defines for one line, giving
    // CO_MULTI_LINE_CNT 1u.
    QTest::newRow("one line generated as multi-line")
        << false
        << ProjectSetup([](ObjectDataBase &db) {
               return canOpenProject(db, 1) && db.setMiscSetting(QStringLiteral("generateML"), QStringLiteral("true"));
           })
        << false << false << QStringList{"#define CO_MULTI_LINE\t1u", "#define CO_MULTI_LINE_CNT\t1u"}
        << QStringList{};

    // Per-line lists from the settings: one entry per line; a missing element takes the last,
    // an empty one the default (10 and 5 buffers, 0 node-id, no function). An element the check
    // refuses ("12u" is no number) is written as the 0 it counts as in the buffer total.
    struct ListCase { const char *name; bool v4; int lines; const char *setting; const char *value; const char *line; };
    // Traced rows: "2,,3" on three lines gives 2u, 5u, 3u, the empty element taking the receive
    // default 5; "2,4" on three lines gives 2u, 4u, 4u, the last element repeated; "10,8" on one
    // line writes 10u alone. V4 "2,,3u" gives 2u, 5u, 0u, as "3u" is refused and written as 0.
    // Node-ID gaps become 0, and a single value such as "0x7F" is copied to every line in its own
    // spelling.
    const ListCase listCases[] = {
        {"receive buffers 12", false, 1, "receivebuffersize", "12", "#define CO_REC_BUFFER_COUNTS\t12u"},
        {"receive buffers 12u", false, 1, "receivebuffersize", "12u", "#define CO_REC_BUFFER_COUNTS\t0u"},
        {"receive buffers 12u V4", true, 1, "receivebuffersize", "12u", "#define CORE_REC_BUFFER_COUNTS\t0u"},
        {"receive buffers list", false, 2, "receivebuffersize", "10, 8", "#define CO_REC_BUFFER_COUNTS\t10u, 8u"},
        {"receive buffers list V4", true, 2, "receivebuffersize", "10, 8", "#define CORE_REC_BUFFER_COUNTS\t10u, 8u"},
        {"receive buffers longer than the lines", false, 1, "receivebuffersize", "10,8", "#define CO_REC_BUFFER_COUNTS\t10u"},
        {"receive buffers trailing comma", false, 2, "receivebuffersize", "12,", "#define CO_REC_BUFFER_COUNTS\t12u, 5u"},
        {"receive buffers gap", false, 3, "receivebuffersize", "2,,3", "#define CO_REC_BUFFER_COUNTS\t2u, 5u, 3u"},
        {"receive buffers gap V4", true, 3, "receivebuffersize", "2,,3u", "#define CORE_REC_BUFFER_COUNTS\t2u, 5u, 0u"},
        {"receive buffers missing element", false, 3, "receivebuffersize", "2,4", "#define CO_REC_BUFFER_COUNTS\t2u, 4u, 4u"},
        {"transmit buffers trailing comma", false, 2, "transmitbuffersize", "4,", "#define CO_TR_BUFFER_COUNTS\t4u, 5u"},
        {"transmit buffers empty", true, 1, "transmitbuffersize", "", "#define CORE_TR_BUFFER_COUNTS\t5u"},
        {"transmit buffers without values", false, 2, "transmitbuffersize", " , ", "#define CO_TR_BUFFER_COUNTS\t5u, 5u"},
        {"node ids empty", false, 1, "co_node_id", "", "#define CO_NODE_IDS\t0"},
        {"node ids only commas", false, 3, "co_node_id", ",,", "#define CO_NODE_IDS\t0, 0, 0"},
        {"node ids leading comma", false, 2, "co_node_id", ",5", "#define CO_NODE_IDS\t0, 5"},
        {"node ids trailing comma", false, 2, "co_node_id", "5,", "#define CO_NODE_IDS\t5, 0"},
        {"node ids gap", false, 3, "co_node_id", "1,,3", "#define CO_NODE_IDS\t1, 0, 3"},
        {"node ids long gap", true, 4, "co_node_id", "1,,,3", "#define CO_NODE_IDS\t1, 0, 0, 3"},
        {"node ids plain", false, 2, "co_node_id", " 1,2 ", "#define CO_NODE_IDS\t1, 2"},
        {"node ids one for all", false, 3, "co_node_id", "0x7F", "#define CO_NODE_IDS\t0x7F, 0x7F, 0x7F"},
        {"max slave assignment", false, 1, "max_slave_assignment", " 5 ", "#define CO_MAX_ASSIGN_COUNTS\t5u"},
        {"max slave assignment zero", false, 1, "max_slave_assignment", "0", "#define CO_MAX_ASSIGN_COUNTS\t0u"},
        {"network id", false, 1, "co_network_id", "7", "#define CO_NETWORK_ID\t7"},
    };
    // Each case stores one general setting on a project of the given line count and expects one
    // exact line; no case forbids a prefix.
    for (const ListCase &c : listCases)
        QTest::newRow(c.name) << c.v4 << withSettings(lines(c.lines), {{c.setting, c.value}}) << false << false
                              << QStringList{QString::fromUtf8(c.line)} << QStringList{};

    // Function names go into the list as written, one per line, after a tab.
    QTest::newRow("node-id functions named")
        << false << withSettings(lines(2), {{"co_node_id_fct", "fctA,fctB"}}) << false << false
        << QStringList{"#define CO_NODE_ID_FUNCTIONS\tfctA, fctB"} << QStringList{};
    // An empty element becomes NULL for its line, so "fctA," on two lines gives fctA, NULL.
    QTest::newRow("node-id functions, one named")
        << false << withSettings(lines(2), {{"co_node_id_fct", "fctA,"}}) << false << false
        << QStringList{"#define CO_NODE_ID_FUNCTIONS\tfctA, NULL"} << QStringList{};
    // A list with no name at all is written like the default, with a blank rather than a tab
    // before NULL, NULL.
    QTest::newRow("node-id functions, lone comma")
        << false << withSettings(lines(2), {{"co_node_id_fct", ","}}) << false << false
        << QStringList{"#define CO_NODE_ID_FUNCTIONS NULL, NULL"} << QStringList{};
    // A list written by line number for lines 0 and 2 holds a gap for the missing line 1.
    QTest::newRow("lines 0 and 2")
        << false << withSettings(linesAt({0, 2}), {{"receivebuffersize", "11,22"}, {"co_node_id", "5,7"}}) << false << false
        << QStringList{"#define CO_MULTI_LINE_CNT\t2u", "#define CO_REC_BUFFER_COUNTS\t11u, 22u", "#define CO_NODE_IDS\t5, 7"}
        << QStringList{};

    // The third argument of canOpenProject sets the device type, and the profile define follows
    // its low 16 bits read in decimal: 0x1C6 is 454, and 0xFFFF0191 in the next row still gives
    // CO_PROFILE_401. Profile 454 also brings CO_EVENT_PROFILE_STORE.
    QTest::newRow("profile 454")
        << false << ProjectSetup([](ObjectDataBase &db) { return canOpenProject(db, 1, QStringLiteral("0x1C6")); })
        << false << false << QStringList{"#define CO_PROFILE_454\t1u", "#define CO_EVENT_PROFILE_STORE\t1u"}
        << QStringList{"#define CO_PROFILE_401"};
    QTest::newRow("profile with upper device type bits")
        << false << ProjectSetup([](ObjectDataBase &db) { return canOpenProject(db, 1, QStringLiteral("0xFFFF0191")); })
        << false << false << QStringList{"#define CO_PROFILE_401\t1u"} << QStringList{};
    // Device type 0 yields no profile define, hence the forbidden prefix CO_PROFILE_.
    QTest::newRow("no profile")
        << false << ProjectSetup([](ObjectDataBase &db) { return canOpenProject(db, 1, QStringLiteral("0")); })
        << false << false << QStringList{} << QStringList{"#define CO_PROFILE_"};

    auto mixed = [](ObjectDataBase &db) { return canOpenProject(db, 1) && addJ1939Line(db, 1, {0xFEF1}); };
    QTest::newRow("classic CANopen and J1939")
        << false << ProjectSetup(mixed) << true << true
        << QStringList{"#define GEN_J1939_INIT_STRUCT_VERSION \t5u", "#define CO_SSDO_COUNTS\t1u, 0u",
                       "#define CO_MULTI_LINE\t1u", "#define J1939_TIMER_INTERVAL\tCO_TIMER_INTERVAL",
                       "#define CO_COB_COUNTS 8, 5", "#define CO_COB_CNT \t13"}
        << QStringList{"/* number of used COB objects */"};
    // V4 writes the COB counts in the same form under CORE_ names but writes no
    // J1939_TIMER_INTERVAL.
    QTest::newRow("V4 CANopen and J1939")
        << true << ProjectSetup(mixed) << true << true
        << QStringList{"#define GEN_J1939_INIT_STRUCT_VERSION \t5u", "#define CAN_MULTI_LINE\t1u",
                       "#define CORE_COB_COUNTS 8, 5", "#define CORE_COB_CNT \t13"}
        << QStringList{"#define J1939_TIMER_INTERVAL"};
    // A J1939-only project: the CANopen sections and the CANopen init struct version disappear,
    // while the J1939 timer define still refers to CO_TIMER_INTERVAL.
    QTest::newRow("J1939 only")
        << false
        << ProjectSetup([](ObjectDataBase &db) { return db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}); })
        << true << false << QStringList{"#define J1939_TIMER_INTERVAL\tCO_TIMER_INTERVAL"}
        << QStringList{"/* Line Settings */", "/* Definition of numbers of CANopen services */",
                       "#define GEN_CANOPEN_INIT_STRUCT_VERSION"};
    // The setup switches the application edition before building the project; generatedLines calls
    // initApplication() right after generate, so the edition does not reach later rows. Type 4 is
    // the line type addRawCanLine uses for raw CAN.
    QTest::newRow("CAN edition without CANopen line")
        << false
        << ProjectSetup([](ObjectDataBase &db) {
               initApplication(QStringLiteral("CAN Zymoplan"));
               return db.createNewDataBase() && addLine(db, 0, 4);
           })
        << false << true << QStringList{"#define GEN_TOOL_NAME\tCAN_ZYMOPLAN", "#define GEN_RAWCAN_INIT_STRUCT_VERSION \t4u"}
        << QStringList{"/* Line Settings */", "/* Definition of numbers of CANopen services */"};

    // user_defines is copied verbatim between the two application-specific comment lines.
    QTest::newRow("application defines")
        << false << withSettings(lines(1), {{"user_defines", "#define MY_A 1"}}) << false << false
        << QStringList{"/* application-specific defines as defined in Zymoplan */", "#define MY_A 1",
                       "/* end of application-specific defines */"}
        << QStringList{};
    // A one-character user_defines value writes no application-specific block at all.
    QTest::newRow("one-character application defines")
        << false << withSettings(lines(1), {{"user_defines", "x"}}) << false << false << QStringList{}
        << QStringList{"/* application-specific defines"};
    // Without a previous file the counter starts at 1ul. GEN_OVERWRITE_PREDEF_CONN_SET comes from
    // overwrite_predef on V4; the next row shows that the classic stack writes nothing for it.
    QTest::newRow("first generation counter")
        << true << withSettings(lines(1), {{"generate_generation_counter", "1"}, {"overwrite_predef", "1"}})
        << false << false
        << QStringList{"#define GEN_GENERATION_COUNT\t1ul", "#define GEN_OVERWRITE_PREDEF_CONN_SET\t1u"}
        << QStringList{};
    QTest::newRow("classic ignores predefined overwrite")
        << false << withSettings(lines(1), {{"overwrite_predef", "1"}}) << false << false << QStringList{}
        << QStringList{"#define GEN_OVERWRITE_PREDEF_CONN_SET"};
    // udsserver_version "0x103" gives struct version 3u, and the UDS server raises the single
    // line's classic COB count from 8 to 14.
    QTest::newRow("UDS version")
        << false << withSettings(lines(1), {{"udsserver_supported", "1"}, {"udsserver_version", "0x103"}})
        << false << false << QStringList{"#define GEN_UDS_INIT_STRUCT_VERSION \t3u", "#define CO_COB_COUNTS\t14u"}
        << QStringList{};
    // richProject on the classic stack, checking the traced lists of its settings. The USDO
    // connection counts and the SDO client count must be absent here.
    QTest::newRow("classic many services")
        << false << ProjectSetup(richProject) << false << false
        << QStringList{"#define CO_REC_BUFFER_COUNTS\t10u, 8u", "#define CO_TR_BUFFER_COUNTS\t5u, 5u",
                       "#define CO_NODE_IDS\t1, 0", "#define CO_NODE_ID_FUNCTIONS\tgetNodeIdA, NULL",
                       "#define CO_ERR_CTRL_COUNTS\t3u, 0u", "#define CO_STORE_CNT_MAX\t2u",
                       "#define CO_NMT_MASTER\t1u", "#define CO_LSS_MASTER_SUPPORTED\t1u",
                       "#define CO_LSS_SUPPORTED\t1u", "#define CO_NETWORK_ROUTING_COUNTS\t0u, 1u",
                       "#define CO_NETWORK_ROUTING_CNT\t1u", "#define CO_USDO_SUPPORTED\t1u",
                       "#define CO_USDO_CLIENT_SUPPORTED\t1u", "#define CO_SRDO_COUNTS\t1u, 0u",
                       "#define CO_HB_CONSUMER_CNT 3u", "#define CO_STORE_SUPPORTED\t1u",
                       "#define CO_STORE_NVS_CNT\t1u, 0u", "#define CO_EMCY_CONSUMER_CNT 1u",
                       "#define CO_EMCY_ERROR_HISTORY 2u", "#define CO_SLAVE_ASSIGNMENT_CNT\t2u",
                       "#define CO_GUARDING_CNT CO_MAX_SLAVE_ASSIGNMENT_CNT", "#define CO_SDO_BLOCK_SIZE\t32u"}
        << QStringList{"#define CO_USDO_SERVER_MAX_CON", "#define CO_SDO_CLIENT_CNT"};
    // The same project on V4: usdo_server_cnt "4" with usdo_server_enabled "1,0" gives 4u,0u, and
    // usdo_client_cnt "2,1" gives 2u,1u with a total of 3u. These lists are written without a
    // blank after the comma.
    QTest::newRow("V4 many services")
        << true << ProjectSetup(richProject) << false << false
        << QStringList{"#define CORE_REC_BUFFER_COUNTS\t10u, 8u", "#define CORE_TR_BUFFER_COUNTS\t5u, 5u",
                       "#define CO_USDO_SERVER_MAX_CONN_CNT\t4u", "#define CO_USDO_SERVER_MAX_CONN_COUNTS\t4u,0u",
                       "#define CO_USDO_CLIENT_MAX_CONN_CNT\t3u", "#define CO_USDO_CLIENT_MAX_CONN_COUNTS\t2u,1u"}
        << QStringList{};
}

void tst_DefineGenerator::generatedLines()
{
    QFETCH(bool, v4);
    QFETCH(ProjectSetup, setup);
    QFETCH(bool, hasJ1939);
    QFETCH(bool, multiProtocol);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    QTemporaryDir dir;
    // initApplication() follows generate at once, so an edition set by a row's setup is reset
    // before any check can fail and end the row.
    const QString text = generate(v4, setup, dir.path(), hasJ1939, multiProtocol);
    initApplication();
    QVERIFY(!text.isEmpty());
    const QStringList written = fileLines(text);
    // Each expected line must equal a whole line of the file, tabs and suffixes included; the
    // failure message carries the whole file.
    for (const QString &line : present)
        QVERIFY2(written.contains(line), qPrintable(QStringLiteral("missing: ") + line + "\n" + text));
    // A prefix test on every line, so one entry such as "#define CORE_" forbids a whole family.
    for (const QString &start : absent) {
        for (const QString &line : written)
            QVERIFY2(!line.startsWith(start), qPrintable(QStringLiteral("unexpected: ") + line));
    }
    // Every define of the file stands once and the file ends with its guard.
    QStringList names;
    // The name is the text after "#define " up to the first blank or tab, so "#define CO_COB_CNT
    // \t13" yields CO_COB_CNT. CO_CFG_MANAGER is exempt from the duplicate check.
    for (const QString &line : written) {
        if (!line.startsWith(QLatin1String("#define ")))
            continue;
        const QString name = line.mid(8).section(QRegularExpression(QStringLiteral("[ \t]")), 0, 0);
        if (name != QLatin1String("CO_CFG_MANAGER"))
            QVERIFY2(!names.contains(name), qPrintable(QStringLiteral("twice: ") + name));
        names << name;
    }
    // Every row's file must end with the user section's end marker, a blank line and the include
    // guard, whatever sections came before.
    QVERIFY(text.endsWith(QStringLiteral("/* user-specific section: end */\n\n#endif /* GEN_DEFINE_H */\n")));
}

void tst_DefineGenerator::previousFile_data()
{
    // previous is the old gen_define.h; section is the text expected to be carried over; a
    // non-empty counterLine switches the counter on and names the expected counter line; warned
    // says whether user-text warnings are expected.
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("counterLine");
    QTest::addColumn<bool>("warned");

    const QString head = QStringLiteral("/* old file */\n#ifndef GEN_DEFINE_H\n#define GEN_DEFINE_H 1\n");
    const QString tail = QStringLiteral("\n#endif /* GEN_DEFINE_H */\n");
    QTest::newRow("counter 41") << false << head + "#define GEN_GENERATION_COUNT\t41ul\n" + tail << QString()
                                << QStringLiteral("#define GEN_GENERATION_COUNT\t42ul") << false;
    QTest::newRow("counter 41 V4") << true << head + "#define GEN_GENERATION_COUNT\t41ul\n" + tail << QString()
                                   << QStringLiteral("#define GEN_GENERATION_COUNT\t42ul") << false;
    // The old counter is read as hexadecimal 0x10, sixteen, and the next one is written in decimal
    // as 17ul.
    QTest::newRow("hexadecimal counter") << false << head + "#define GEN_GENERATION_COUNT\t0x10ul\n" + tail
                                         << QString() << QStringLiteral("#define GEN_GENERATION_COUNT\t17ul") << false;
    // A previous file without a counter line restarts the count at 1ul.
    QTest::newRow("no counter line") << false << head + tail << QString()
                                     << QStringLiteral("#define GEN_GENERATION_COUNT\t1ul") << false;
    // The section lines a and b are kept, each with its newline.
    QTest::newRow("two lines kept")
        << false
        << head + "/* user-specific section: start */\na\nb\n/* user-specific section: end */\n" + tail
        << QStringLiteral("a\nb\n") << QStringLiteral("#define GEN_GENERATION_COUNT\t1ul") << false;
    // Markers are recognised without regard to letter case.
    QTest::newRow("markers in another case")
        << true << head + "/* USER-SPECIFIC SECTION: Start */\n#define MINE 1\n/* User-Specific Section: END */\n" + tail
        << QStringLiteral("#define MINE 1\n") << QString() << false;
    // An editor's blanks around a marker line leave it the marker.
    QTest::newRow("markers with blanks around")
        << false << head + "/* user-specific section: start */ \nkept\n\t/* user-specific section: end */  \n" + tail
        << QStringLiteral("kept\n") << QString() << false;
    // A tab before the start marker still lets it be found.
    QTest::newRow("start marker after a tab")
        << true << head + "\t/* user-specific section: start */\n#define KEEP_ME 1\n/* user-specific section: end */\n" + tail
        << QStringLiteral("#define KEEP_ME 1\n") << QString() << false;
    // Nothing can stand between the generated comment and the end marker: an empty section.
    QTest::newRow("start marker gone, section empty")
        << false
        << head + "/* do not modify comments starting with 'user-specific section:' */\n\n"
                  "/* user-specific section: end */\n" + tail
        << QString() << QString() << false;
    // Lines after the end marker are generated anew: the user's there are named.
    QTest::newRow("text after the end marker")
        << true
        << head + "/* user-specific section: start */\na\n/* user-specific section: end */\n#define LATE 1\n\n"
                  "/* user-specific section: start */\nb\n/* user-specific section: end */\n" + tail
        << QStringLiteral("a\nb\n") << QString() << true;
    // A second end marker with no start marker before it opens nothing: only a is kept, and no
    // warning is raised.
    QTest::newRow("end marker twice")
        << false
        << head + "/* user-specific section: start */\na\n/* user-specific section: end */\n\n"
                  "/* user-specific section: end */\n" + tail
        << QStringLiteral("a\n") << QString() << false;
    // Both sections are joined into one, "a\n" followed by "\nb\n" with its blank line kept. The x
    // between them lies after an end marker and is therefore named in a warning.
    QTest::newRow("two sections")
        << false
        << head + "/* user-specific section: start */\na\n/* user-specific section: end */\nx\n"
               "/* user-specific section: start */\n\nb\n/* user-specific section: end */\n" + tail
        << QStringLiteral("a\n\nb\n") << QString() << true; // x between them is named
    // Without an end marker the section runs up to the guard line, so both defines and the blank
    // line between them are kept, and a warning names the missing marker.
    QTest::newRow("end marker missing")
        << false
        << head + "/* user-specific section: start */\n#define MINE 1\n\n#define MORE 2\n" + tail
        << QStringLiteral("#define MINE 1\n\n#define MORE 2\n") << QString() << true;
    QTest::newRow("end marker missing V4")
        << true << head + "/* user-specific section: start */\nkept\n" + tail << QStringLiteral("kept\n")
        << QString() << true;
}

void tst_DefineGenerator::previousFile()
{
    QFETCH(bool, v4);
    QFETCH(QString, previous);
    QFETCH(QString, section);
    QFETCH(QString, counterLine);
    QFETCH(bool, warned);

    QTemporaryDir dir;
    // The old file is placed before the run, so the generator reads it as the previous output.
    QVERIFY(writeText(dir.filePath(QStringLiteral("gen_define.h")), previous));
    QStringList warnings;
    QByteArray kept;
    // The counter is switched on only for rows that name a counter line, so the other rows show
    // the section is carried over without it.
    const ProjectSetup setup = counterLine.isEmpty()
                                   ? lines(1)
                                   : withSettings(lines(1), {{"generate_generation_counter", "1"}});
    const QString text = generate(v4, setup, dir.path(), false, false, &warnings, &kept);
    QVERIFY(!text.isEmpty());

    // kept comes from the factory; for rows without a section it must be empty.
    QCOMPARE(kept, section.toUtf8());
    // The expected end of the file: the fixed comment, the start marker, the section or a single
    // empty line when there is none, the end marker and the guard.
    const QString block = QStringLiteral("/* do not modify comments starting with 'user-specific section:' */\n"
                                         "/* user-specific section: start */\n")
                          + (section.isEmpty() ? QStringLiteral("\n") : section)
                          + QStringLiteral("/* user-specific section: end */\n\n#endif /* GEN_DEFINE_H */\n");
    QVERIFY2(text.endsWith(block), qPrintable(text));
    // The old guard line must not slip into the carried section: the guard appears exactly once.
    QCOMPARE(text.count(QStringLiteral("#endif /* GEN_DEFINE_H */")), 1);
    if (!counterLine.isEmpty())
        QVERIFY(fileLines(text).contains(counterLine));
    // warned compares only whether any user-text warning came, not how many.
    QCOMPARE(!warnings.isEmpty(), warned);

    // A second run carries the same section over again (an empty one is the empty line the
    // block was written with).
    QByteArray keptAgain;
    // The first run's output is now the previous file, and its section block is carried again
    // unchanged. An empty section was written as one empty line, so the factory now returns "\n"
    // instead of an empty array.
    const QString again = generate(v4, setup, dir.path(), false, false, nullptr, &keptAgain);
    QCOMPARE(keptAgain, section.isEmpty() ? QByteArray("\n") : section.toUtf8());
    QVERIFY(again.endsWith(block));
}

void tst_DefineGenerator::userSectionBytes_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("warning"); // part of the run's one warning; empty: none
    QTest::addColumn<int>("counter");     // the new file's generation counter

    // One define as editors save it.
    const QByteArray utf8 = QStringLiteral("#define MY_TEMP 25 /* 25 \u00B0C max, \u00E4u\u00DFen \u20AC */").toUtf8();
    // The same define as the UTF-8 line above, in single-byte Windows-1252 form. The literal is
    // split after \xB0 and \xDF because the C and the e that follow are hex digits and would
    // otherwise be read as part of the escape.
    const QByteArray cp1252 = "#define MY_TEMP 25 /* 25 \xB0" "C max, \xE4u\xDF" "en \x80 */";
    // One previous-file variant: its name, the line end used by the rest of the file, and the
    // section bytes expected back unchanged.
    struct Encoding
    {
        const char *name;
        QByteArray lineEnd; // of the rest of the file
        QByteArray section;
    };
    const QList<Encoding> encodings = {
        {"UTF-8", "\n", utf8 + "\n"},
        {"Windows-1252", "\n", cp1252 + "\n"},
        // Both, line ends of every kind, a blank line of blanks, and bytes neither encoding maps
        // (0x81, a UTF-8 lead byte without its continuation).
        {"mixed", "\n", utf8 + "\r\n" + cp1252 + "\n  \r/* \x81\xC3( */\n"},
        {"Windows-1252 CR LF", "\r\n", cp1252 + "\r\n\r\n#define MORE 2\r\n"},
        {"Windows-1252 CR", "\r", cp1252 + "\r\r#define MORE 2\r"},
    };
    const QByteArray start = "/* user-specific section: start */";
    const QByteArray end = "/* user-specific section: end */";
    const QByteArray counter = "#define GEN_GENERATION_COUNT\t41ul";
    const QByteArray guard = "#endif /* GEN_DEFINE_H */";
    // Every encoding is tried on both stacks in four shapes, 2 × 5 × 4 = 40 rows; the head holds
    // counter 41, so each row expects 42.
    for (const bool v4 : {false, true}) {
        for (const Encoding &e : encodings) {
            const QByteArray &le = e.lineEnd;
            // The head and tail use the encoding's own line end, so the file's line ends agree
            // with its section, apart from the mixed variant.
            const QByteArray head = "/* old file */" + le + "#ifndef GEN_DEFINE_H" + le + counter + le;
            const QByteArray tail = le + guard + le;
            // Names the rows "<encoding>, <stack>, <shape>" through addRow and returns the row, so
            // the columns can be streamed onto it.
            const auto row = [&](const char *shape) -> QTestData & {
                return QTest::addRow("%s, %s, %s", e.name, v4 ? "V4" : "classic", shape);
            };
            // Plain markers on lines of their own; the section comes back byte for byte, without a
            // warning.
            row("section") << v4 << head + start + le + e.section + end + le + tail << e.section << QString() << 42;
            // A tab before the start marker and blanks or a tab after either marker must not stop
            // the markers from being recognised.
            row("marker lines with blanks around")
                << v4 << head + "\t" + start + " " + le + e.section + "  " + end + "\t" + le + tail << e.section
                << QString() << 42;
            // The define stands outside any section: the file is generated anew.
            row("no section") << v4 << head + e.section + tail << QByteArray() << QString() << 42;
            // No end marker: the section runs to the guard line, and the single warning names the
            // guard text it stopped at.
            row("no end marker") << v4 << head + start + le + e.section + tail << e.section
                                 << QStringLiteral("has no end marker; it is carried over up to \"%1\" in line ")
                                        .arg(QLatin1String(guard))
                                 << 42;
        }
    }
    QTest::newRow("no end marker, text after the closing line")
        << false << counter + "\n" + start + "\n" + utf8 + "\n\n" + guard + "\n\n#define AFTER 1\n" << utf8 + "\n"
        << QStringLiteral("\"%1\" in line 5. Lines 6 to 7 after it are not carried over.").arg(QLatin1String(guard))
        << 42;
    // The file ends in the define, with no newline and no guard. The section runs to the end of
    // the file and comes back with a "\n" added.
    QTest::newRow("no end marker, no closing line")
        << true << counter + "\n" + start + "\n" + cp1252 << cp1252 + "\n"
        << QStringLiteral("it is carried over up to the end of the file") << 42;
    QTest::newRow("text after the end marker")
        << false << counter + "\n" + start + "\n" + utf8 + "\n" + end + "\n#define LATE 1\n\n/* late */\n" + guard + "\n"
        << utf8 + "\n" << QStringLiteral("the text in lines 5 to 7 after the end marker") << 42;
    // A UTF-8 byte-order mark at the start is no part of the section and raises no warning.
    QTest::newRow("UTF-8 mark") << false << "\xEF\xBB\xBF" + start + "\n" + utf8 + "\n" + end + "\n" + counter + "\n"
                                << utf8 + "\n" << QString() << 42;
    // Wide text is read by its mark, or by its markers' spelling; the section comes as UTF-8.
    const QString wideText = QString::fromUtf8(counter + "\r\n" + start + "\r\n" + utf8 + "\r\n" + end + "\r\n");
    // Encodes the text with QStringEncoder in the given width and byte order; WriteBom adds the
    // byte-order mark when mark is true.
    const auto wide = [&](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encoder(encoding, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(encoder(wideText));
    };
    // With a mark, the encoding is named by it, and the warning says the section was converted to
    // UTF-8.
    QTest::newRow("UTF-16 with a mark")
        << true << wide(QStringConverter::Utf16LE, true) << utf8 + "\r\n"
        << QStringLiteral("is UTF-16 little-endian text (by its byte-order mark); its user-specific section is "
                          "carried over converted to UTF-8.")
        << 42;
    // Without a mark, the encoding is found from how the section markers are spelt, and the
    // warning says so.
    QTest::newRow("UTF-16 big-endian without a mark")
        << false << wide(QStringConverter::Utf16BE, false) << utf8 + "\r\n"
        << QStringLiteral("is UTF-16 big-endian text without a byte-order mark (by its section markers); its")
        << 42;
    QTest::newRow("UTF-16 little-endian without a mark")
        << true << wide(QStringConverter::Utf16LE, false) << utf8 + "\r\n"
        << QStringLiteral("is UTF-16 little-endian text without a byte-order mark (by its section markers)") << 42;
    // A UTF-32 big-endian file with its mark is read as well.
    QTest::newRow("UTF-32 with a mark") << false << wide(QStringConverter::Utf32BE, true) << utf8 + "\r\n"
                                        << QStringLiteral("is UTF-32 big-endian text (by its byte-order mark)") << 42;
}

// The section comes back as the bytes the previous file holds, whatever its encoding and line
// ends; the rest of the file is the generated one; the counter is read from any such file.
void tst_DefineGenerator::userSectionBytes()
{
    QFETCH(bool, v4);
    QFETCH(QByteArray, previous);
    QFETCH(QByteArray, section);
    QFETCH(QString, warning);
    QFETCH(int, counter);

    // The block the generator writes for an empty section: one empty line between the markers.
    const QByteArray emptyBlock = "/* user-specific section: start */\n\n/* user-specific section: end */\n";
    // The reference output is built once per stack and cached in counterOnlyFiles. Its previous
    // file holds the counter line alone, so the output has the empty block and counter 42. Each
    // row then swaps in its own block and counter and compares whole files.
    if (!counterOnlyFiles.contains(v4)) {
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("gen_define.h")), "#define GEN_GENERATION_COUNT\t41ul\n"));
        const QByteArray plain = generateBytes(v4, dir.path(), nullptr, nullptr);
        QVERIFY(plain.contains(emptyBlock) && plain.contains("#define GEN_GENERATION_COUNT\t42ul\n"));
        counterOnlyFiles.insert(v4, plain);
    }
    // The date line aside, which may have moved on by a second.
    const auto undated = [](const QByteArray &file) {
        QList<QByteArray> lines = file.split('\n');
        lines.removeAt(2);
        return lines.join('\n');
    };

    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("gen_define.h")), previous));
    QStringList warnings;
    QByteArray kept;
    const QByteArray written = generateBytes(v4, dir.path(), &warnings, &kept);
    QVERIFY(!written.isEmpty());
    // kept holds the section as bytes: unchanged for the single-byte and UTF-8 files, converted to
    // UTF-8 for the wide ones.
    QCOMPARE(kept, section);
    if (warning.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    } else {
        // A row with a warning expects exactly one, and only a fragment of it is compared.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(warning), qPrintable(warnings.first()));
    }
    const QByteArray block = "/* user-specific section: start */\n" + (section.isEmpty() ? QByteArray("\n") : section)
                             + "/* user-specific section: end */\n";
    // expected is the reference with this row's block in place of the empty one and its counter in
    // place of 42, so any other difference in the generated part fails the compare.
    QByteArray expected = counterOnlyFiles.value(v4);
    expected.replace(emptyBlock, block).replace("COUNT\t42ul", "COUNT\t" + QByteArray::number(counter) + "ul");
    QCOMPARE(undated(written), undated(expected));

    // Every later run carries the same bytes over again.
    const QByteArray again = generateBytes(v4, dir.path(), &warnings, &kept);
    QCOMPARE(kept, section.isEmpty() ? QByteArray("\n") : section);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    QVERIFY(again.contains(block));
    QVERIFY(again.contains("COUNT\t" + QByteArray::number(counter + 1) + "ul\n"));
}

void tst_DefineGenerator::sectionNotCarried_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<QString>("reason"); // part of the run's error

    const QByteArray head = "/* old file */\n#ifndef GEN_DEFINE_H\n#define GEN_GENERATION_COUNT\t41ul\n";
    const QByteArray comment = "/* do not modify comments starting with 'user-specific section:' */\n";
    const QByteArray end = "/* user-specific section: end */\n";
    const QByteArray tail = "\n#endif /* GEN_DEFINE_H */\n";
    QTest::newRow("start marker gone") << false << head + comment + "#define KEEP_ME 1\n" + end + tail
                                       << QStringLiteral("has no start marker above its end marker in line 6: line 5 "
                                                         "above it cannot be told apart from generated lines");
    QTest::newRow("start marker and comment gone")
        << true << head + "\n#define KEEP_ME 1\n#define MORE 2\n\n" + end + tail
        << QStringLiteral("in line 8: lines 1 to 6 above it");
    QTest::newRow("second start marker misspelt")
        << false
        << head + comment + "/* user-specific section: start */\na\n" + end
               + "/* user-specific section:start */\nb\n" + end + tail
        << QStringLiteral("in line 10: lines 8 to 9 above it");
    // UTF-16 without a mark and without markers is recognised by its NUL bytes, but no section can
    // be located in it.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    QTest::newRow("UTF-16 without a mark or a marker")
        << false << QByteArray(toUtf16(QStringLiteral("#define GEN_GENERATION_COUNT\t41ul\n#define MINE 1\n")))
        << QStringLiteral("is UTF-16 little-endian text without a byte-order mark (by its NUL bytes) and shows no "
                          "section marker in that encoding");
    // A lone surrogate: no UTF-16 text, whatever its mark says.
    QTest::newRow("UTF-16 with a mark, broken")
        << true << QByteArray("\xFF\xFE/\0*\0 \0\x00\xD8x\0", 12)
        << QStringLiteral("is UTF-16 little-endian text (by its byte-order mark) but holds bytes that are no such text");
    // An empty previous makes the test put a folder where the file belongs, so reading the old
    // file fails.
    QTest::newRow("no file but a folder") << false << QByteArray() << QStringLiteral("could not be read");
}

// A section that cannot be carried over stops the run before it writes: the previous file stays
// as it is, the error names it and the lines, and the driver's clean-up leaves it.
void tst_DefineGenerator::sectionNotCarried()
{
    QFETCH(bool, v4);
    QFETCH(QByteArray, previous);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gen_define.h"));
    // A folder named gen_define.h cannot be read as a file, which gives the "could not be read"
    // row.
    if (previous.isEmpty())
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gen_define.h")));
    else
        QVERIFY(writeBytes(path, previous));
    ObjectDataBase db;
    QVERIFY(canOpenProject(db, 1));
    auto generator = makeGenerator(v4);
    // runGenerator itself succeeds; the refusal shows only as the generator's error.
    QVERIFY(runGenerator(*generator, db, dir.path()));
    QVERIFY(generator->hasError());
    const QString error = generator->getErrorText();
    // The error must carry the path with native separators and the row's reason.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(reason), qPrintable(error));
    // removeStaleOutput returns false here, and the checks after it show the old file or folder
    // untouched.
    QVERIFY(!generator->removeStaleOutput());
    if (previous.isEmpty())
        QVERIFY(QFileInfo(path).isDir());
    else
        QCOMPARE(readBytes(path), previous);
    // The folder holds only the one old entry, so the stopped run left no new or temporary file
    // beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"gen_define.h"});
    // A run that ended in an error reports no warnings of either kind and hands the factory no
    // section.
    QVERIFY(generator->getWarnings().isEmpty() && generator->getUserTextWarnings().isEmpty());
    QVERIFY(GeneratorFactory::userSection(v4 ? GeneratorFactory::GenDefine : GeneratorFactory::CoDefine,
                                          generator.get())
                .isEmpty());
}

void tst_DefineGenerator::outputFailures()
{
    // The output folder is gone when the run starts.
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        ObjectDataBase db;
        QVERIFY(canOpenProject(db, 1));
        GenDefineGenerator generator;
        // A first complete run attaches the database and the output folder; the second run below
        // reuses that set-up through startGeneration alone.
        QVERIFY(runGenerator(generator, db, out, [&](AbstractGenerator &) {}));
        QVERIFY(!generator.hasError());
        // The folder is removed between the runs, so the second run finds no place to write.
        QVERIFY(QDir(out).removeRecursively());
        // startGeneration still reports StatusOk. The missing folder shows up after
        // waitForFinished, as an error, and no header appears.
        QVERIFY(generator.startGeneration() == AbstractGenerator::StatusOk);
        generator.waitForFinished();
        QVERIFY(generator.hasError());
        QVERIFY(!QFile::exists(out + QStringLiteral("/gen_define.h")));
    }
}

void tst_DefineGenerator::progressAndFactory()
{
    QTemporaryDir dir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1}));
    // The factory returns an AbstractGenerator; the cast confirms that the CoDefine kind builds
    // the classic class, and the generator is checked writable before any run.
    std::unique_ptr<AbstractGenerator> generator(GeneratorFactory::create(GeneratorFactory::CoDefine, {}));
    QVERIFY(generator);
    QVERIFY(dynamic_cast<CoDefineGenerator *>(generator.get()));
    QVERIFY(generator->isOutputWritable());
    QList<int> values;
    // Collects each progress value emitted during the run, in order.
    connect(generator.get(), &AbstractGenerator::progress, this, [&](quint8 p) { values << p; });
    QVERIFY(runGenerator(*generator, db, dir.path(), [](AbstractGenerator &g) { g.hasJ1939 = true; }));
    // The generator names itself after the file it writes.
    QCOMPARE(generator->objectName(), QStringLiteral("gen_define.h"));
    // A J1939-only project skips the line settings: from 25 straight to 100.
    QCOMPARE(values, (QList<int>{25, 100}));

    std::unique_ptr<AbstractGenerator> v4(GeneratorFactory::create(GeneratorFactory::GenDefine, {}));
    QVERIFY(dynamic_cast<GenDefineGenerator *>(v4.get()));
    values.clear();
    connect(v4.get(), &AbstractGenerator::progress, this, [&](quint8 p) { values << p; });
    // A CANopen project is set up on the same database object for the V4 run, whose progress
    // passes 25, 50, 75 and 100.
    QVERIFY(canOpenProject(db, 1));
    QVERIFY(runGenerator(*v4, db, dir.path()));
    QCOMPARE(values, (QList<int>{25, 50, 75, 100}));
}

void tst_DefineGenerator::cobCounts_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<bool>("multiProtocol");
    QTest::addColumn<QList<int>>("lineNumbers");
    QTest::addColumn<QList<int>>("counts");

    const QList<int> firstLine{0};
    QTest::newRow("device") << false << lines(1) << false << firstLine << QList<int>{8};
    QTest::newRow("device V4") << true << lines(1) << false << firstLine << QList<int>{8};
    // Deleting the SDO server object named by the row leaves the count at 8.
    QTest::newRow("device without SDO server object")
        << false
        << ProjectSetup([](ObjectDataBase &db) { return canOpenProject(db, 1) && db.deleteIndex(0, 0x1200); })
        << false << firstLine << QList<int>{8};
    QTest::newRow("lines 0 and 2 with a device")
        << false
        << ProjectSetup([](ObjectDataBase &db) {
               return canOpenProject(db, 1) && addLine(db, 1, 1) && addLine(db, 2, 1) && addCANopenDevice(db, 2)
                      && db.setGeneralSetting(QStringLiteral("lss_supported"), QStringLiteral("1"));
           })
        << false << QList<int>{0, 1, 2, 255} << QList<int>{10, 2, 10, 20};
    QTest::newRow("UDS and ISO-TP")
        << false
        << withSettings(lines(1), {{"udsserver_supported", "1"}, {"udsclient_supported", "1"},
                                   {"uds_client_cnt", "2,5"}, {"isotp_supported", "1"},
                                   {"isotp_client_con", "1,3"}, {"isotp_server_con", "2"}})
        << false << firstLine << QList<int>{8 + 6 + 6 + 2 + 4};
    // A UDS server alone adds 7 on V4.
    QTest::newRow("UDS V4") << true << withSettings(lines(1), {{"udsserver_supported", "1"}}) << false
                            << firstLine << QList<int>{8 + 7};
    // In a multi-protocol project the UDS server adds nothing to this count, which stays 8.
    QTest::newRow("UDS in a multi-protocol project")
        << false << withSettings(lines(1), {{"udsserver_supported", "1"}}) << true << firstLine << QList<int>{8};
    // additional_cob_count is added as it is: 8 + 3.
    QTest::newRow("additional count") << false << withSettings(lines(1), {{"additional_cob_count", "3"}})
                                      << false << firstLine << QList<int>{11};
    QTest::newRow("additional count per line")
        << false << withSettings(lines(2), {{"additional_cob_count", "1, 4"}}) << false << QList<int>{0, 1, 255}
        << QList<int>{9, 12, 21};
    // tested and added with the same reading
    QTest::newRow("additional count in hexadecimal") << false << withSettings(lines(1), {{"additional_cob_count", "0x10"}})
                                                     << false << firstLine << QList<int>{8 + 16};
    // ISO-TP connections as the check reads them ("010" is ten), counted wide: 2 * 200 + 2 * 200
    // is no byte.
    QTest::newRow("ISO-TP connections in decimal")
        << false << withSettings(lines(1), {{"isotp_supported", "1"}, {"isotp_client_con", "010"}, {"isotp_server_con", "0"}})
        << false << firstLine << QList<int>{8 + 20};
    // 8 + 2 × 200 + 2 × 200 = 808; the sum passes a byte's range and must come out whole.
    QTest::newRow("ISO-TP connections beyond a byte")
        << false
        << withSettings(lines(1), {{"isotp_supported", "1"}, {"isotp_client_con", "200"}, {"isotp_server_con", "200"}})
        << false << firstLine << QList<int>{8 + 800};
    // Each list adds its entry count: 8 + 3 + 2 + 2 = 15.
    QTest::newRow("heartbeat consumers and slaves")
        << false
        << ProjectSetup([](ObjectDataBase &db) {
               return canOpenProject(db, 1) && addList(db, 0, 0x1016, {"0", "0", "0"})
                      && addList(db, 0, 0x1F81, {"0", "0"}) && addList(db, 0, 0x1028, {"0", "0"});
           })
        << false << firstLine << QList<int>{8 + 3 + 2 + 2};
    // Expected 14 = 8 + 1 + 5: one for the single heartbeat buffer and five following
    // max_slave_assignment.
    QTest::newRow("one heartbeat buffer, configured slaves")
        << false
        << ProjectSetup([](ObjectDataBase &db) {
               return canOpenProject(db, 1) && addList(db, 0, 0x1016, {"0", "0", "0"})
                      && addList(db, 0, 0x1F81, {"0", "0"})
                      && db.setGeneralSetting(QStringLiteral("only_one_hb_buffer"), QStringLiteral("1"))
                      && db.setGeneralSetting(QStringLiteral("max_slave_assignment"), QStringLiteral("5"));
           })
        << false << firstLine << QList<int>{8 + 1 + 5};
    // The same object gives 18 on V4, while the classic row below stays at 8; per its name, the
    // classic stack needs a setting as well.
    QTest::newRow("flying master V4")
        << true << ProjectSetup([](ObjectDataBase &db) {
               return canOpenProject(db, 1) && addVar(db, 0, 0x1F80, sub(Unsigned32, "rw", "0x20"));
           })
        << false << firstLine << QList<int>{18};
    QTest::newRow("flying master classic needs the setting")
        << false << ProjectSetup([](ObjectDataBase &db) {
               return canOpenProject(db, 1) && addVar(db, 0, 0x1F80, sub(Unsigned32, "rw", "0x20"));
           })
        << false << firstLine << QList<int>{8};
}

void tst_DefineGenerator::cobCounts()
{
    QFETCH(bool, v4);
    QFETCH(ProjectSetup, setup);
    QFETCH(bool, multiProtocol);
    QFETCH(QList<int>, lineNumbers);
    QFETCH(QList<int>, counts);

    ObjectDataBase db;
    QVERIFY(setup(db));
    auto generator = makeGenerator(v4);
    // multiProtocol is set before setDataBase, and nothing is run: getCANopenCobCount is asked
    // directly, per line number.
    generator->multiProtocol = multiProtocol;
    QCOMPARE(generator->setDataBase(&db), AbstractGenerator::StatusOk);
    // lineNumbers and counts are parallel lists, compared pair by pair.
    for (int i = 0; i < lineNumbers.size(); ++i)
        QCOMPARE(int(generator->getCANopenCobCount(quint8(lineNumbers.at(i)))), counts.at(i));
}

void tst_DefineGenerator::j1939CobCounts_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<int>("count");

    // A J1939 line with three transmit groups gives 6 on the classic stack.
    const ProjectSetup threeTransmit = [](ObjectDataBase &db) {
        return db.createNewDataBase() && addJ1939Line(db, 0, {0xEE00, 0xFEF1, 0xFEF2});
    };
    const ProjectSetup none = [](ObjectDataBase &db) {
        return db.createNewDataBase() && addJ1939Line(db, 0, {})
               && db.setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1"));
    };
    QTest::newRow("three transmit groups") << false << threeTransmit << 6;
    // No groups but CAN FD on gives 6 on the classic stack and 7 on V4.
    QTest::newRow("no group, CAN FD") << false << none << 6;
    QTest::newRow("no group, CAN FD V4") << true << none << 7;
    // Two receive groups with diagnostics, DM57 and BAM on; expected 3 + 1 + 1 + 3 + 6 = 14.
    QTest::newRow("receive and diagnostics")
        << false
        << ProjectSetup([](ObjectDataBase &db) {
               return db.createNewDataBase() && addJ1939Line(db, 0, {}, {0xFEF1, 0xFEF2})
                      && db.setJ1939Setting(QStringLiteral("diagsupport"), QStringLiteral("1"))
                      && db.setJ1939Setting(QStringLiteral("diagsupport_dm57"), QStringLiteral("1"))
                      && db.setJ1939Setting(QStringLiteral("bamsupport"), QStringLiteral("1"));
           })
        << 3 + 1 + 1 + 3 + 6;
}

void tst_DefineGenerator::j1939CobCounts()
{
    QFETCH(bool, v4);
    QFETCH(ProjectSetup, setup);
    QFETCH(int, count);

    ObjectDataBase db;
    QVERIFY(setup(db));
    auto generator = makeGenerator(v4);
    QCOMPARE(generator->setDataBase(&db), AbstractGenerator::StatusOk);
    QCOMPARE(int(generator->getJ1939CobCount(0)), count);
}

void tst_DefineGenerator::perLineSettingAndNvs()
{
    ObjectDataBase db;
    QVERIFY(canOpenProject(db, 2));
    CoDefineGenerator generator;
    QCOMPARE(generator.setDataBase(&db), AbstractGenerator::StatusOk);

    QVERIFY(db.setGeneralSetting(QStringLiteral("isotp_client_con"), QStringLiteral("4, 5")));
    QCOMPARE(generator.getPerLineSetting(QStringLiteral("isotp_client_con"), 0), QStringLiteral("4"));
    QCOMPARE(generator.getPerLineSetting(QStringLiteral("isotp_client_con"), 1), QStringLiteral(" 5"));
    QCOMPARE(generator.getPerLineSetting(QStringLiteral("isotp_client_con"), 7), QStringLiteral(" 5"));
    QVERIFY(db.setGeneralSetting(QStringLiteral("isotp_client_con"), QStringLiteral("7")));
    QCOMPARE(generator.getPerLineSetting(QStringLiteral("isotp_client_con"), 3), QStringLiteral("7"));

    // Five stored entries on line 0, none on line 1; the clipboard's stored entries are no line's.
    Sub stored = sub(Unsigned8, QStringLiteral("rw"), QStringLiteral("0"));
    stored.nvstorage = true;
    Subs subs;
    for (quint8 s = 0; s < 5; ++s)
        subs.insert(s, stored);
    QVERIFY(addObject(db, 0, 0x2100, ObjectRecord, subs));
    // The clipboard node must exist before objects can be added to it.
    QVERIFY(db.addNode(ObjectDataBase::ClipboardLine, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(addObject(db, ObjectDataBase::ClipboardLine, 0x2100, ObjectRecord, subs));
    // getNVSDefine returns the whole line, newline included, with one entry per real line.
    QCOMPARE(generator.getNVSDefine(), QStringLiteral("#define CO_STORE_NVS_CNT\t5u, 0u\n"));
}

void tst_DefineGenerator::sections_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<bool>("multiProtocol");
    QTest::addColumn<QString>("edition"); // application name; empty: the default one
    QTest::addColumn<QStringList>("blocks"); // texts the file holds
    QTest::addColumn<QStringList>("absent"); // line starts the file does not hold

    // ---- UDS and ISO-TP
    const QString udsServer = QStringLiteral(
        "#define UDS_SERVER_SUPPORTED\t1u\n#define UDS_SECURITY_SEED_KEY_LEN\t0u\n#define UDS_SESSION_TIMEOUT\t0u\n");
    // Rows made for both stacks differ only in the lines V4 adds, such as
    // ISOTP_EVENT_DYNAMIC_SSPLIT.
    for (bool v4 : {false, true}) {
        const char *variant = v4 ? "V4" : "classic";
        // A UDS server alone switches ISO-TP on with one client and two server connections per
        // line: two lines give totals 2 and 4 with the lists 1u,1u and 2u,2u, and no UDS client
        // define is written.
        QTest::newRow(qPrintable(QStringLiteral("%1: two lines, UDS server").arg(QLatin1String(variant))))
            << v4 << withSettings(lines(2), {{"udsserver_supported", "1"}}) << false << QString()
            << QStringList{"\n/* ISO-TP Defines */\n#define ISOTP_SUPPORTED\t1u\n#define ISOTP_CLIENT_CONNECTION_CNT\t2u\n"
                           "#define ISOTP_SERVER_CONNECTION_CNT\t4u\n#define ISOTP_CLIENT_COUNTS\t1u,1u\n"
                           "#define ISOTP_SERVER_COUNTS\t2u,2u\n#define ISOTP_EVENT_DYNAMIC_SERVER\t1u\n"
                           "#define ISOTP_EVENT_DYNAMIC_CLIENT\t1u\n"
                           + QString(v4 ? "#define ISOTP_EVENT_DYNAMIC_SSPLIT\t1u\n" : "")
                           + "#define ISOTP_EVENT_DYNAMIC_CLIENT_TXACK\t1u\n" + udsServer}
            << QStringList{"#define UDS_CLIENT"};
        // isotp_client_con "2,0" and isotp_server_con "1,1" add to what the UDS server needs per
        // line. Clients 2+1 and 0+1 give 3u,1u with a total of 4; servers 1+2 on each line give
        // 3u,3u with a total of 6.
        QTest::newRow(qPrintable(QStringLiteral("%1: ISO-TP and UDS server lists").arg(QLatin1String(variant))))
            << v4
            << withSettings(lines(2), {{"udsserver_supported", "1"}, {"isotp_supported", "1"},
                                       {"isotp_client_con", "2,0"}, {"isotp_server_con", "1,1"},
                                       {"uds_only_appl_session_check", "1"}, {"uds_seedkey_length", "4"}})
            << false << QString()
            << QStringList{"#define ISOTP_CLIENT_CONNECTION_CNT\t4u\n#define ISOTP_SERVER_CONNECTION_CNT\t6u\n"
                           "#define ISOTP_CLIENT_COUNTS\t3u,1u\n#define ISOTP_SERVER_COUNTS\t3u,3u\n",
                           "#define UDS_SECURITY_SEED_KEY_LEN\t4u\n#define UDS_SESSION_TIMEOUT\t0u\n"
                           "#define UDS_ONLY_APPL_REQUIRED_SESSION_CHECK\t1u\n"}
            << QStringList{"#define UDS_ONLY_APPL_SECURITY_LEVEL_CHECK"};
        // Empty and broken elements count 0 and are written as 0; the list is as long as the
        // setting, whatever the number of lines.
        QTest::newRow(qPrintable(QStringLiteral("%1: ISO-TP alone, awkward lists").arg(QLatin1String(variant))))
            << v4 << withSettings(lines(1), {{"isotp_supported", "1"}, {"isotp_client_con", "2,,x"}}) << false
            << QString()
            << QStringList{"#define ISOTP_CLIENT_CONNECTION_CNT\t2u\n#define ISOTP_SERVER_CONNECTION_CNT\t0u\n"
                           "#define ISOTP_CLIENT_COUNTS\t2u\n#define ISOTP_SERVER_COUNTS\t0u\n"
                           + QString(v4 ? "#define ISOTP_EVENT_DYNAMIC_SERVER\t0u\n#define ISOTP_EVENT_DYNAMIC_CLIENT\t0u\n" : "")
                           + "/* Hardware settings */\n"}
            << QStringList{"#define ISOTP_EVENT_DYNAMIC_SSPLIT", "#define ISOTP_EVENT_DYNAMIC_CLIENT_TXACK",
                           "#define UDS_"};
        // With every dynamic indication set to 0, V4 writes its four ISO-TP event defines as 0u,
        // while classic writes only the TX-ack one.
        QTest::newRow(qPrintable(QStringLiteral("%1: dynamic indications set to 0").arg(QLatin1String(variant))))
            << v4
            << withSettings(lines(1), {{"isotp_supported", "1"}, {"isotp_dyn_server_ind", "0"},
                                       {"isotp_dyn_client_ind", "0"}, {"isotp_dyn_split_ind", "0"},
                                       {"isotp_dyn_client_txack_ind", "0"}})
            << false << QString()
            << QStringList{v4 ? "#define ISOTP_EVENT_DYNAMIC_SERVER\t0u\n#define ISOTP_EVENT_DYNAMIC_CLIENT\t0u\n"
                                "#define ISOTP_EVENT_DYNAMIC_SSPLIT\t0u\n#define ISOTP_EVENT_DYNAMIC_CLIENT_TXACK\t0u\n"
                              : "#define ISOTP_SERVER_COUNTS\t0u\n#define ISOTP_EVENT_DYNAMIC_CLIENT_TXACK\t0u\n"}
            << QStringList();
    }
    // uds_client_cnt "3" applies to both real lines: client lists 3u,3u and server lists 6u,6u,
    // with totals 6 and 12. UDS_CLIENT_CNT is the total 6 without a suffix, and the clipboard and
    // staging nodes add nothing.
    QTest::newRow("UDS client only, clipboard and staging nodes")
        << false
        << withSettings([](ObjectDataBase &db) { return canOpenProject(db, 2) && addClipboardAndStaging(db); },
                        {{"udsclient_supported", "1"}, {"uds_client_cnt", "3"}})
        << false << QString()
        << QStringList{"#define ISOTP_CLIENT_CONNECTION_CNT\t6u\n#define ISOTP_SERVER_CONNECTION_CNT\t12u\n"
                       "#define ISOTP_CLIENT_COUNTS\t3u,3u\n#define ISOTP_SERVER_COUNTS\t6u,6u\n",
                       "#define UDS_CLIENT_SUPPORTED\t1u\n#define UDS_CLIENT_CNT\t6\n"}
        << QStringList{"#define UDS_SERVER", "#define UDSCLIENT_EVENT_DYNAMIC_DATA_DOWNLOAD"};
    // The count as the check reads it: "0x2" is two clients, written as a number.
    QTest::newRow("UDS client count in hexadecimal")
        << false << withSettings(lines(1), {{"udsclient_supported", "1"}, {"uds_client_cnt", "0x2"}}) << false
        << QString()
        << QStringList{"#define ISOTP_CLIENT_CONNECTION_CNT\t2u\n#define ISOTP_SERVER_CONNECTION_CNT\t4u\n",
                       "#define UDS_CLIENT_SUPPORTED\t1u\n#define UDS_CLIENT_CNT\t2\n"}
        << QStringList();
    // Without uds_client_cnt the client count is written as 0; uds_client_partial_download adds
    // the data download event.
    QTest::newRow("V4 UDS client with partial download")
        << true << withSettings(lines(1), {{"udsclient_supported", "1"}, {"uds_client_partial_download", "1"}})
        << false << QString()
        << QStringList{"#define UDS_CLIENT_SUPPORTED\t1u\n#define UDS_CLIENT_CNT\t0\n"
                       "#define UDSCLIENT_EVENT_DYNAMIC_DATA_DOWNLOAD\t1u\n"}
        << QStringList();

    // ---- virtual objects
    const QString classicTypes = QStringLiteral(
        "\n#define CO_VIRTUAL_INDEX_CNT %1u\n/* number of virtual objects */\n#define CO_VIRTUAL_U8_CNT \t0u\n"
        "#define CO_VIRTUAL_U16_CNT\t%2u\n#define CO_VIRTUAL_U32_CNT\t0u\n#define CO_VIRTUAL_I8_CNT \t0u\n"
        "#define CO_VIRTUAL_I16_CNT\t0u\n#define CO_VIRTUAL_I32_CNT\t0u\n#define CO_VIRTUAL_R32_CNT\t0u\n"
        "#define CO_VIRTUAL_U24_CNT\t0u\n#define CO_VIRTUAL_OS_CNT \t0u\n#define CO_VIRTUAL_VS_CNT \t0u\n"
        "#define CO_VIRTUAL_DOMAIN_CNT\t0u\n\n");
    // V4 writes fewer virtual types than classic, with no OS, VS or DOMAIN counts, and a tab
    // without a blank. In both templates %1 is the index count and %2 the UNSIGNED16 count.
    const QString v4Types = QStringLiteral(
        "\n#define CO_VIRTUAL_INDEX_CNT %1u\n/* number of virtual objects */\n#define CO_VIRTUAL_U8_CNT\t0u\n"
        "#define CO_VIRTUAL_U16_CNT\t%2u\n#define CO_VIRTUAL_U32_CNT\t0u\n#define CO_VIRTUAL_I8_CNT\t0u\n"
        "#define CO_VIRTUAL_I16_CNT\t0u\n#define CO_VIRTUAL_I32_CNT\t0u\n#define CO_VIRTUAL_R32_CNT\t0u\n"
        "#define CO_VIRTUAL_U24_CNT\t0u\n\n");
    // A single line with one object of three entries, used by the next three rows.
    const ProjectSetup oneVirtual = [](ObjectDataBase &db) { return canOpenProject(db, 1) && addVirtualObject(db, 0, 0x2100); };
    QTest::newRow("classic: one virtual object")
        << false << oneVirtual << false << QString()
        << QStringList{classicTypes.arg(1).arg(3) + "#define CO_VOD_ASSIGN_CNT 1u\n#define CO_VOBJ_DESC_CNT 3u\n"}
        << QStringList{"#define CO_VIRTUAL_OBJECT_CNT"};
    QTest::newRow("V4: one virtual object")
        << true << oneVirtual << false << QString()
        << QStringList{v4Types.arg(1).arg(3) + "#define CO_VOD_ASSIGN_CNT 1u\n#define CO_VOBJ_DESC_CNT 3u\n"}
        << QStringList{"#define CO_VIRTUAL_OS_CNT"};
    // A multi-protocol V4 project writes only the assignment and description sizes.
    QTest::newRow("V4 multi-protocol: sizes only")
        << true << oneVirtual << true << QString()
        << QStringList{"\n#define CO_VOD_ASSIGN_CNT 1u\n#define CO_VOBJ_DESC_CNT 3u\n"}
        << QStringList{"#define CO_VIRTUAL_INDEX_CNT"};
    // 0xC000 counts for the sizes only, the single object of line 2 for the type counts only
    QTest::newRow("classic: lines with and without virtual objects")
        << false << ProjectSetup(virtualObjectLines) << false << QString()
        << QStringList{classicTypes.arg(2).arg(6)
                       + "#define CO_VOD_ASSIGN_CNT 2u\n#define CO_VOBJ_DESC_CNT 6u\n#define CO_VIRTUAL_OBJECT_CNT 2u, 0u, 0u\n"}
        << QStringList();
    // Lines 0 and 2 are the project's two lines: line 2 counts like gen_vobjdict.c has it.
    const ProjectSetup linesZeroAndTwo = [](ObjectDataBase &db) {
        return canOpenProject(db, 1) && addVirtualObject(db, 0, 0x2100) && addLine(db, 2, 1)
               && addCANopenDevice(db, 2, QStringLiteral("0x191")) && addVirtualObject(db, 2, 0x2200);
    };
    // Both lines count, 1u, 1u, and the totals are 2 objects with 6 UNSIGNED16 entries.
    QTest::newRow("classic: virtual objects of lines 0 and 2")
        << false << linesZeroAndTwo << false << QString()
        << QStringList{classicTypes.arg(2).arg(6)
                       + "#define CO_VOD_ASSIGN_CNT 2u\n#define CO_VOBJ_DESC_CNT 6u\n#define CO_VIRTUAL_OBJECT_CNT 1u, 1u\n"}
        << QStringList();
    // On V4 the type counts show one object with 3 entries, while the sizes still count 2 and 6,
    // and no per-line object list is written.
    QTest::newRow("V4: lines with and without virtual objects")
        << true << ProjectSetup(virtualObjectLines) << false << QString()
        << QStringList{v4Types.arg(1).arg(3) + "#define CO_VOD_ASSIGN_CNT 2u\n#define CO_VOBJ_DESC_CNT 6u\n"}
        << QStringList{"#define CO_VIRTUAL_OBJECT_CNT"};

    // ---- EnergyBus
    const QMap<QString, QString> energyBus{{"device_cnt", "4"},
                                           {"device_1", "1 EnergyBus Controller"},
                                           {"device_2", "2 Battery"},
                                           {"device_3", "12 Battery"},
                                           {"device_4", "3 Security Device/Extension"},
                                           {"sec_1_kind", "0"},
                                           {"int_offset_bat", "2"},
                                           {"ebc_max_dev_number", "0x10"},
                                           {"ebc_max_bat_number", "4"},
                                           {"ebc_max_hmi_number", "0x2"},
                                           {"ext_start_pos_bat", "5"}};
    // This row's edition turns the EB section on. ebc_max_dev_number "0x10" is written as 16u in
    // decimal, and the security device of kind 0 appears as a network count but not as a local
    // EB_SECURITY_CNT.
    QTest::newRow("EnergyBus controller with security extension")
        << false << withEnergyBus(lines(1), energyBus) << false << QStringLiteral("EnergyBus Ombrel")
        << QStringList{"/* EnergyBus Defines */\n#define EB_VIRTUAL_DEV_CNT\t3u\n#define EB_EBC_CNT\t1u\n"
                       "#define EB_BATTERY_CNT\t2u\n#define EB_LOCAL_BATTERY_SUBIDX_OFFS\t2u\n"
                       "#define EB_NETWORK_VIRTUAL_DEV_CNT\t16u\n#define EB_NETWORK_BATTERY_CNT\t4u\n"
                       "#define EB_NETWORK_SECURITY_CNT\t1u\n#define EB_NETWORK_BATTERY_SUBIDX_OFFS\t5u\n\n"}
        << QStringList{"#define EB_SECURITY_CNT", "#define EB_NETWORK_HMI"};
    // A copy of the map with the security device switched to kind 1 and a blank local offset,
    // which is written as 0u.
    QMap<QString, QString> securityDevice = energyBus;
    securityDevice.insert(QStringLiteral("sec_1_kind"), QStringLiteral("1"));
    securityDevice.insert(QStringLiteral("int_offset_sec"), QStringLiteral("   "));
    QTest::newRow("V4 EnergyBus with security device")
        << true << withEnergyBus(lines(1), securityDevice) << false << QStringLiteral("EnergyBus Ombrel")
        << QStringList{"#define EB_VIRTUAL_DEV_CNT\t4u\n#define EB_EBC_CNT\t1u\n#define EB_SECURITY_CNT\t1u\n"
                       "#define EB_LOCAL_SECURITY_SUBIDX_OFFS\t0u\n#define EB_BATTERY_CNT\t2u\n"}
        << QStringList();
    // An edition name spelt with two blanks is another edition, so the EB section is not written
    // at all.
    QTest::newRow("EnergyBus settings in another edition")
        << false << withEnergyBus(lines(1), energyBus) << false << QStringLiteral("EnergyBus  Ombrel")
        << QStringList{"/* Hardware settings */"} << QStringList{"/* EnergyBus Defines */", "#define EB_"};

    // ---- hardware targets
    QTest::newRow("classic: no hardware item")
        << false << lines(1) << false << QString() << QStringList{"/* Hardware settings */\n/*  */\n\n"}
        << QStringList{"#define CO_TIMER_INTERVAL", "#ifdef"};
    // Two targets in all-targets mode with target 1 active. Target 1's blank targetid falls back
    // to the name TARGET_1.
    const QMap<QString, QString> twoTargets{{"targetsettings_cnt", "2"},       {"targetsettings_active", "1"},
                                            {"all_targets", "1"},              {"targetsettings_0_name", "Eval"},
                                            {"co_timer_interval", "1000"},     {"targetsettings_1_name", "Board"},
                                            {"targetsettings_1_timer", "500"}, {"targetsettings_1_targetid", "  "}};
    // Each target is wrapped in #ifdef. Only the active target 1 gets "#define TARGET_1 1u",
    // target 0 none, and the timer define takes the stack's name, CO_ or CORE_.
    for (bool v4 : {false, true}) {
        const QString timer = v4 ? QStringLiteral("CORE_TIMER_INTERVAL") : QStringLiteral("CO_TIMER_INTERVAL");
        QTest::newRow(v4 ? "V4: all targets" : "classic: all targets")
            << v4 << withSettings(lines(1), twoTargets) << false << QString()
            << QStringList{QStringLiteral("/* Hardware settings */\n#ifdef TARGET_0\n/* EvalTARGET_0 */\n#define %1\t1000u\n"
                                          "#endif /* TARGET_0*/ \n\n#define TARGET_1 1u\n#ifdef TARGET_1\n"
                                          "/* Board TARGET_1 */\n#define %1\t500u\n#endif /* TARGET_1*/ \n\n\n")
                               .arg(timer)}
            << QStringList{"#define TARGET_0"};
    }
    // A line without a protocol has no node-ID: the check passes over its elements.
    QTest::newRow("classic: line without a protocol")
        << false
        << withSettings([](ObjectDataBase &db) { return canOpenProject(db, 1) && addLine(db, 1, 0); },
                        {{"co_node_id", "0x20,300"}, {"co_node_id_fct", "fctA,get-node"}})
        << false << QString() << QStringList{"#define CO_NODE_IDS\t0x20, 0\n#define CO_NODE_ID_FUNCTIONS\tfctA, NULL\n\n"}
        << QStringList{"300", "get-node"};
    // All targets: the identifiers trimmed, target 2 as written by the pages.
    QTest::newRow("classic: three targets, all written")
        << false
        << withSettings(lines(1), {{"all_targets", "1"}, {"targetsettings_cnt", "3"}, {"targetsettings_active", "2"},
                                   {"target_id", " EVAL "}, {"co_timer_interval", "1000"},
                                   {"targetsettings_1_timer", "500"}, {"targetsettings_2_targetid", "B2"},
                                   {"targetsettings_2_timer", "0x10"}, {"targetsettings_2_endianess", " 1"}})
        << false << QString()
        << QStringList{"#ifdef EVAL\n", "#endif /* EVAL*/ \n\n#ifdef TARGET_1\n",
                       "#define B2 1u\n#ifdef B2\n/*  B2 */\n#define CO_TIMER_INTERVAL\t16u\n#define CO_BIG_ENDIAN\t1u\n#endif"}
        << QStringList{"#define EVAL", "#define TARGET_1"};
    // targetsettings_active 2 with a count of 1: the first target's items apply. MY_TICK is kept
    // as a macro name, hw_defines is copied under the target-specific comment, and
    // co_srdo_interval "0x10" is written as 0x10u.
    QTest::newRow("classic: active target beyond the count")
        << false
        << withSettings(lines(1), {{"targetsettings_cnt", "1"}, {"targetsettings_active", "2"},
                                   {"co_timer_interval", "MY_TICK"}, {"targetsettings_2_timer", "7"},
                                   {"hw_defines", "#define MY_TICK 10u"}, {"co_srdo_interval", "0x10"},
                                   {"endian", "1"}})
        << false << QString()
        << QStringList{"/* Hardware settings */\n/*  */\n#define CO_TIMER_INTERVAL\tMY_TICK\n#define CO_BIG_ENDIAN\t1u\n"
                       "\n/* target-specific defines */\n#define MY_TICK 10u\n#define CO_SRDO_TIMER_INTERVAL\t0x10u\n\n"}
        << QStringList();
    // The switches of a further target read as those of the first: " 1" is on.
    QTest::newRow("classic: active further target")
        << false
        << withSettings(lines(1), {{"targetsettings_cnt", "2"}, {"targetsettings_active", "1"},
                                   {"targetsettings_1_name", "Board"}, {"targetsettings_1_fullcan", " 1"},
                                   {"targetsettings_1_timer", "0x19"},
                                   {"targetsettings_1_groupfilter", "1"}, {"targetsettings_1_defines", "#define X 1"}})
        << false << QString()
        << QStringList{"/* Hardware settings */\n/* Board  */\n#define CO_TIMER_INTERVAL\t25u\n#define CO_DRV_FILTER\t1u\n"
                       "#define CO_DRV_GROUP_FILTER\t1u\n\n/* target-specific defines */\n#define X 1\n\n"}
        << QStringList{"#ifdef"};
}

void tst_DefineGenerator::checkSections(bool v4, const ProjectSetup &setup, bool hasJ1939, bool multiProtocol,
                                        const QString &edition, const QStringList &blocks, const QStringList &absent)
{
    // The edition is switched only for rows that name one.
    if (!edition.isEmpty())
        initApplication(edition);
    QTemporaryDir dir;
    const QString text = generate(v4, setup, dir.path(), hasJ1939, multiProtocol);
    // Resets the edition right after generating, before any check can end the row.
    initApplication();
    QVERIFY(!text.isEmpty());
    for (const QString &block : blocks) {
        // A QVERIFY2 message is cut short for a long header, so the whole text is printed before
        // the failing check.
        if (!text.contains(block))
            qInfo().noquote() << text; // the failure message is cut short
        QVERIFY2(text.contains(block), qPrintable(QStringLiteral("missing:\n") + block));
    }
    for (const QString &start : absent) {
        for (const QString &line : fileLines(text))
            QVERIFY2(!line.startsWith(start), qPrintable(QStringLiteral("unexpected: ") + line));
    }
    // Several sections may define the dynamic CAN event count; it stands once.
    QVERIFY(text.count(QStringLiteral("EVENT_DYNAMIC_CAN\t")) <= 1);
}

void tst_DefineGenerator::sections()
{
    QFETCH(bool, v4);
    QFETCH(ProjectSetup, setup);
    QFETCH(bool, multiProtocol);
    QFETCH(QString, edition);
    QFETCH(QStringList, blocks);
    QFETCH(QStringList, absent);
    // The multiProtocol column is passed for hasJ1939 as well, so rows of this table set both
    // flags together.
    checkSections(v4, setup, multiProtocol, multiProtocol, edition, blocks, absent);
}

namespace {

// Like withEnergyBus, but through setJ1939Setting: base first, then the pairs in key order, with
// false at the first refusal.
ProjectSetup withJ1939(const ProjectSetup &base, const QMap<QString, QString> &settings)
{
    return [base, settings](ObjectDataBase &db) {
        if (!base(db))
            return false;
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            if (!db.setJ1939Setting(it.key(), it.value()))
                return false;
        }
        return true;
    };
}

// A raw CAN line, type 4, with receive + transmit CAN IDs from 0x100 upward, the first receive of
// them receiving: addRawCanLine(db, 1, 1, 3) gives receive ID 0x100 and transmit IDs 0x101 to
// 0x103.
bool addRawCanLine(ObjectDataBase &db, quint8 line, int receive, int transmit)
{
    if (!addLine(db, line, 4))
        return false;
    for (int i = 0; i < receive + transmit; ++i) {
        ObjectDataBase::CANID id;
        id.name = QStringLiteral("id%1").arg(i);
        id.direction = i < receive ? ObjectDataBase::DirectionReceive : ObjectDataBase::DirectionTransmit;
        if (!db.addCANID(line, quint32(0x100 + i), id))
            return false;
    }
    return true;
}

} // namespace

void tst_DefineGenerator::countSections_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<bool>("hasJ1939");
    QTest::addColumn<bool>("multiProtocol");
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<QStringList>("absent");

    // ---- static indications
    for (bool v4 : {false, true}) {
        const QString variant = v4 ? QStringLiteral("V4: ") : QStringLiteral("classic: ");
        // (a device type without profile: the V4 stack then needs no CAN event functions)
        QTest::newRow(qPrintable(variant + "no indication item"))
            << v4 << ProjectSetup([](ObjectDataBase &db) { return canOpenProject(db, 1, QStringLiteral("0")); })
            << false << false << QString()
            << QStringList{"/* Definition of number of call-back functions for each service*/\n\n"}
            << QStringList{"#define CO_EVENT_STATIC", "#define CO_EVENT_DYNAMIC", "#define CO_SLEEP"};
        // fct_pdo_sync "x" and fct_pdo together give one CO_EVENT_STATIC_PDO, and the blank
        // fct_nmt writes no NMT define. With enable_dynamic "0", event_nmt is not written and the
        // block of call-back counts does not appear.
        QTest::newRow(qPrintable(variant + "static functions, sleep, dynamic part off"))
            << v4
            << withSettings(lines(1), {{"fct_pdo_sync", "x"}, {"fct_pdo", "onPdo"}, {"fct_led_red", "red"},
                                       {"fct_nmt", "   "}, {"fct_can", "can"}, {"sleep_mode_selection", "1"},
                                       {"sleep_wait_time", "5"}, {"enable_dynamic", "0"}, {"event_nmt", "3"}})
            << false << false << QString()
            << QStringList{QStringLiteral("#define CO_EVENT_STATIC_PDO\t1u\n#define CO_EVENT_STATIC_LED\t1u\n"
                                          "#define %1_EVENT_STATIC_CAN\t1u\n#define CO_EVENT_DYNAMIC_SLEEP\t1u\n"
                                          "#define CO_SLEEP_447\t1u\n%2#define CO_SLEEP_WAITTIME\t5u\n"
                                          "/* Definition of CAN queue sizes */\n")
                               .arg(v4 ? "CORE" : "CO", v4 ? "#define CORE_SLEEP_SUPPORTED\t1u\n" : "")}
            << QStringList{"#define CO_EVENT_STATIC_NMT", "/* Definition of number of call-back", "#define CO_EVENT_DYNAMIC_NMT"};
        // Each count is read in decimal, "007" as 7 and "010" as 10; "0x0A" for the ISO-TP server
        // event gives 10 as well. "-2", "abc", the "0x10" for the domain read and the 0 for the
        // client event write no define. Sleep mode 3 writes the dynamic sleep define with a wait
        // time of 0 but no CO_SLEEP_4 define.
        QTest::newRow(qPrintable(variant + "dynamic counts"))
            << v4
            << withSettings(lines(1), {{"event_nmt", "007"}, {"event_pdo", "-2"}, {"event_sync", "abc"},
                                       // one decimal reading switches and is the count: "010" is ten
                                       {"event_ssdo_domain_write", "010"}, {"event_ssdo_domain_read", "0x10"},
                                       {"isotp_server_event", "0x0A"}, {"isotp_client_event", "0"},
                                       {"event_can", "2"}, {"canfd_supported", "1"},
                                       {"usdo_server_ind_check_write_cnt", "3"}, {"usdo_client_ind_read_cnt", "2"},
                                       {"object_changed_event", "1"}, {"sleep_mode_selection", "3"}})
            << false << false << QString()
            << QStringList{"#define CO_EVENT_DYNAMIC_SLEEP\t1u\n" + QString(v4 ? "#define CORE_SLEEP_SUPPORTED\t1u\n" : "")
                               + "#define CO_SLEEP_WAITTIME\t0u\n",
                           "#define CO_EVENT_DYNAMIC_USDO_CLIENT_READ\t2u\n",
                           "#define CO_EVENT_DYNAMIC_NMT\t7u\n",
                           QString(v4 ? "#define CORE_EVENT_DYNAMIC_CAN\t2u\n" : "#define CO_EVENT_DYNAMIC_CAN\t2u\n"),
                           "#define CO_EVENT_DYNAMIC_OBJECT_CHANGED\t1u\n" + QString(v4 ? "#define CORE_OBJECT_CHANGED\t1u\n" : "")
                               + "#define CO_EVENT_DYNAMIC_SSDO_DOMAIN_WRITE\t10u\n#define ISOTP_EVENT_DYNAMIC_SERVER\t10u\n\n"}
            << (QStringList{"#define CO_EVENT_DYNAMIC_PDO", "#define CO_EVENT_DYNAMIC_SYNC", "#define CO_SLEEP_4",
                            "#define CO_EVENT_DYNAMIC_SSDO_DOMAIN_READ", "#define ISOTP_EVENT_DYNAMIC_CLIENT"}
                << (v4 ? QStringList{"#define CO_EVENT_DYNAMIC_USDO_SERVER_CHECK_WRITE"} : QStringList()));
    }
    // The classic stack writes the USDO check-write count that the V4 rows above leave out.
    QTest::newRow("classic: USDO check write count")
        << false << withSettings(lines(1), {{"canfd_supported", "1"}, {"usdo_server_ind_check_write_cnt", "3"}})
        << false << false << QString() << QStringList{"#define CO_EVENT_DYNAMIC_USDO_SERVER_CHECK_WRITE\t3u\n"}
        << QStringList();
    // Device type 0x20191 makes V4 write CORE_EVENT_DYNAMIC_CAN 4u without any event_can setting.
    QTest::newRow("V4: device profile raises the CAN events")
        << true << [] { return ProjectSetup([](ObjectDataBase &db) { return canOpenProject(db, 1, QStringLiteral("0x20191")); }); }()
        << false << false << QString() << QStringList{"#define CORE_EVENT_DYNAMIC_CAN\t4u\n"} << QStringList();

    // ---- buffers
    QTest::newRow("classic: default queue sizes")
        << false << lines(1) << false << false << QString()
        << QStringList{"/* Definition of CAN queue sizes */\n#define CO_CONFIG_REC_BUFFER_CNT\t5u\n"
                       "#define CO_CONFIG_TRANS_BUFFER_CNT\t5u\n\n"}
        << QStringList{"#define USER_", "#define CO_USER_EXTENSION_SUPPORTED", "#define CO_CANFD_SUPPORTED"};
    // receivebuffersize "10, 16" on one line writes 10u, and transmitbuffersize "12" writes 12u.
    // user_rx_cob, sorted_coblist and only_one_hb_buffer add their defines in front of the queue
    // sizes.
    QTest::newRow("V4: queue sizes from lists, user messages")
        << true
        << withSettings(lines(1), {{"receivebuffersize", "10, 16"}, {"transmitbuffersize", "12"},
                                   {"user_rx_cob", "3"}, {"sorted_coblist", "1"}, {"only_one_hb_buffer", "1"}})
        << false << false << QString()
        << QStringList{"#define USER_RECEIVE_MSG_CNT\t3u\n#define CORE_USER_EXTENSION_SUPPORTED\t1u\n"
                       "/* Use of sorted COB list*/\n#define CORE_COB_SORTED_LIST\t1u\n\n#define CO_ONE_HB_CONSUMER_COB\t1u\n"
                       "/* Definition of CAN queue sizes */\n#define CORE_CONFIG_REC_BUFFER_CNT\t10u\n"
                       "#define CORE_CONFIG_TRANS_BUFFER_CNT\t12u\n"}
        << QStringList{"#define USER_TRANSMIT_MSG_CNT"};
    // An empty receive item and a transmit item of blanks and a comma both fall back to 5.
    QTest::newRow("classic: empty queue size items")
        << false << withSettings(lines(1), {{"receivebuffersize", ""}, {"transmitbuffersize", " , "}})
        << false << false << QString()
        << QStringList{"#define CO_CONFIG_REC_BUFFER_CNT\t5u\n#define CO_CONFIG_TRANS_BUFFER_CNT\t5u\n"}
        << QStringList();

    // ---- raw CAN
    const ProjectSetup canOpenAndRaw = [](ObjectDataBase &db) { return canOpenProject(db, 1) && addRawCanLine(db, 1, 1, 3); };
    QTest::newRow("classic: CANopen and raw CAN lines")
        << false << canOpenAndRaw << false << true << QString()
        << QStringList{"\n/* CAN RAW Defines */\n#define RAWCAN_SUPPORTED\t1u\n#define RAWCAN_RECEIVE_CNT\t1u\n"
                       "#define RAWCAN_RECEIVE_COUNTS\t 0u, 1u\n#define RAWCAN_TRANSMIT_CNT\t3u\n"
                       "#define RAWCAN_TRANSMIT_COUNTS\t 0u, 3u\n"}
        << QStringList();
    // A raw CAN line with no receive ID writes no receive total. rxindication_cnt "x" writes
    // nothing, while changedindication_cnt brings CORE_OBJECT_CHANGED with it.
    QTest::newRow("V4: one raw CAN line, indications")
        << true
        << withSettings([](ObjectDataBase &db) { return db.createNewDataBase() && addRawCanLine(db, 0, 0, 2); },
                        {{"changedindication_cnt", "2"}, {"rxindication_cnt", "x"}, {"event_can", "1"}})
        << false << true << QString()
        << QStringList{"#define RAWCAN_RECEIVE_COUNTS\t0u\n#define RAWCAN_TRANSMIT_CNT\t2u\n#define RAWCAN_TRANSMIT_COUNTS\t2u\n"
                       "#define RAWCAN_CHANGED_INDICATION_CNT\t2u\n#define CORE_OBJECT_CHANGED\t1u\n"}
        << QStringList{"#define RAWCAN_RECEIVE_CNT", "#define RAWCAN_REC_INDICATION_CNT", "#define CAN_MULTI_LINE"};
    // Without a raw CAN line, the raw CAN section is left out.
    QTest::newRow("classic: no raw CAN line")
        << false << lines(2) << false << false << QString() << QStringList()
        << QStringList{"#define RAWCAN_", "/* CAN RAW Defines */"};

    // ---- COB counts of a multi-protocol project
    const ProjectSetup cobLines = [](ObjectDataBase &db) {
        // the CANopen services of line 0 need 10 message objects
        return canOpenProject(db, 1) && addVar(db, 0, 0x1012, sub(Unsigned32, QStringLiteral("rw"), QStringLiteral("0x100")))
               && addJ1939Line(db, 1, {});
    };
    QTest::newRow("classic: COB counts")
        << false
        << withSettings(cobLines, {{"isotp_supported", "1"}, {"isotp_client_con", "1,0"}, {"isotp_server_con", "1,0"},
                                   {"additional_cob_count", "2"}})
        << true << true << QString()
        << QStringList{"/* COB Definitions */\n#define CO_COB_COUNTS 18, 7\n#define CO_COB_CNT \t25\n"}
        << QStringList();
    QTest::newRow("V4: COB counts with UDS and a line of no type")
        << true
        << withSettings([cobLines](ObjectDataBase &db) { return cobLines(db) && addLine(db, 2, 3) && addLine(db, 3, 1); },
                        {{"udsserver_supported", "1"}, {"uds_server_active", "1,0"}})
        << true << true << QString()
        << QStringList{"/* COB Definitions */\n#define CORE_COB_COUNTS 17, 3, 0, 0\n#define CORE_COB_CNT \t20\n"}
        << QStringList();

    // ---- J1939
    const ProjectSetup twoJ1939 = [](ObjectDataBase &db) {
        return db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1, 0xFEF2}, {0xFEF3}) && addJ1939Line(db, 1, {});
    };
    // The per-line PGN lists follow the groups: 1u, 0u and 2u, 0u. canindication_cnt from the
    // J1939 settings becomes CO_EVENT_DYNAMIC_CAN 2u; "0x20" keeps its hex form with u, while
    // DM_SIZE is written bare. The buffer totals 10u are 5 + 5 over the two lines.
    QTest::newRow("classic: two J1939 lines")
        << false
        << withJ1939(twoJ1939, {{"bamsupport", "1"}, {"bamcycletime", "300"}, {"cmdtsupport", "1"},
                                {"diagsupport", "1"}, {"dm_receivesize", "0x20"}, {"dm_transmitsize", "DM_SIZE"},
                                {"diagsupport_dm64", "1"}, {"canindication_cnt", "2"}})
        << true << false << QString()
        << QStringList{"/* J1939 Defines */\n#define CO_MULTI_LINE\t1u\n#define CO_MULTI_LINE_CNT\t2u\n#define J1939_SUPPORTED\t1u\n"
                       "#define J1939_RECEIVE_PGN_CNT\t1u\n#define J1939_TRANSMIT_PGN_CNT\t2u\n"
                       "#define J1939_RECEIVE_PGN_COUNTS\t 1u, 0u\n#define J1939_TRANSMIT_PGN_COUNTS\t 2u, 0u\n"
                       "#define J1939_SSDO_COUNTS\t0u,0u\n#define J1939_CSDO_COUNTS\t0u,0u\n\n",
                       "#define CO_EVENT_DYNAMIC_CAN\t2u\n\n\n",
                       "#define J1939_BAM_SUPPORTED\t1u\n#define J1939_BAM_CYLE_TIME\t44u\n",
                       "#define J1939_CMDT_SUPPORTED\t1u\n#define J1939_CMDT_MAX_PACKETS\t0u\n",
                       "#define J1939_DIAG_REC_BUF_SIZE\t0x20u\n#define J1939_DIAG_TR_BUF_SIZE\tDM_SIZE\n"
                       "#define J1939_DIAGNOSTIC_DM64_SUPPORTED\t1u\n",
                       "/* COB definitions */\n#define CO_COB_CNT \t",
                       "\n/* Number of receive/transmit buffer entries per line */\n#define CO_REC_BUFFER_CNT\t10u\n"
                       "#define CO_TR_BUFFER_CNT\t10u\n#define CO_REC_BUFFER_COUNTS\t5u, 5u\n"
                       "#define CO_TR_BUFFER_COUNTS\t5u, 5u\n"}
        << QStringList{"/* Line Settings */"};
    // A canindication_cnt in the general settings overrides the one in the J1939 settings: 3 is
    // written, 2 is not.
    QTest::newRow("classic: the configuration page's CAN indication count wins")
        << false
        << withSettings(withJ1939(twoJ1939, {{"canindication_cnt", "2"}}), {{"canindication_cnt", "3"}})
        << true << false << QString()
        << QStringList{"#define CO_EVENT_DYNAMIC_CAN\t3u\n"}
        << QStringList{"#define CO_EVENT_DYNAMIC_CAN\t2u"};
    // cia510serversupport gives each of the two lines an SDO server, 1u,1u, together with the SDO
    // server read and write events.
    QTest::newRow("classic: SDO servers of a CANopen and a CAM line")
        << false
        << withJ1939([](ObjectDataBase &db) { return canOpenProject(db, 1) && addJ1939Line(db, 1, {0xFEF1}); },
                     {{"cia510serversupport", "1"}})
        << true << true << QString()
        << QStringList{"#define J1939_CAM11_CAM21_SUPPORTED\t1u\n",
                       "#define J1939_SSDO_COUNTS\t1u,1u\n#define J1939_CSDO_COUNTS\t0u,0u\n",
                       "#define CO_EVENT_DYNAMIC_SDO_SERVER_READ\t1u\n#define CO_EVENT_DYNAMIC_SDO_SERVER_WRITE\t1u\n"}
        << QStringList{"/* COB definitions */"};
    const ProjectSetup threeJ1939 = [twoJ1939](ObjectDataBase &db) { return twoJ1939(db) && addJ1939Line(db, 2, {}); };
    // j1939fd_multipgbuffer "4" repeats to 4u, 4u, 4u with a total of 12. receivebuffersize
    // "10,12" on three lines gives 10u, 12u, 12u, total 34; transmitbuffersize "6,,7" gives 6u,
    // 5u, 7u, total 18.
    QTest::newRow("V4: destination buffers per used line")
        << true
        << withSettings(withJ1939(threeJ1939, {{"j1939fd_multipgbuffer", "4"}}),
                        {{"canfd_supported", "1"}, {"receivebuffersize", "10,12"}, {"transmitbuffersize", "6,,7"}})
        << true << false << QString()
        << QStringList{"#define J1939_DEST_BUFFER_CNT\t12u\n#define J1939_DEST_BUFFER_COUNTS\t4u, 4u, 4u\n",
                       "#define J1939_RECEIVE_PGN_CFG_CNT\t1u\n#define J1939_RECEIVE_PGN_CNT\t1u\n",
                       "#define CORE_CONFIG_REC_BUFFER_CNT\t34u\n#define CORE_CONFIG_TRANS_BUFFER_CNT\t18u\n",
                       "#define CORE_REC_BUFFER_COUNTS\t10u, 12u, 12u\n#define CORE_TR_BUFFER_COUNTS\t6u, 5u, 7u\n"}
        << QStringList();
    // Each size is read as the check reads it, and the total is written as it is: no octal 8
    // from "010", no 16-bit wrap of two lines of 40000.
    QTest::newRow("classic: queue sizes read in decimal and added wide")
        << false << withSettings(lines(2), {{"receivebuffersize", "40000,40000"}, {"transmitbuffersize", "010,5"}})
        << false << false << QString()
        << QStringList{"#define CO_CONFIG_REC_BUFFER_CNT\t80000u\n#define CO_CONFIG_TRANS_BUFFER_CNT\t15u\n",
                       "#define CO_REC_BUFFER_COUNTS\t40000u, 40000u\n#define CO_TR_BUFFER_COUNTS\t10u, 5u\n"}
        << QStringList{"14464"};
    // "2,,3" on two lines gives 2u, 0u with a total of 2: in this list a hole counts 0, unlike the
    // buffer lists, whose holes take 5, and the third element has no line.
    QTest::newRow("classic: destination buffer list with a hole")
        << false << withSettings(withJ1939(twoJ1939, {{"j1939fd_multipgbuffer", "2,,3"}}), {{"canfd_supported", "1"}})
        << true << false << QString()
        << QStringList{"#define J1939_DEST_BUFFER_CNT\t2u\n#define J1939_DEST_BUFFER_COUNTS\t2u, 0u\n"}
        << QStringList();
    // one line of both protocols, safe parameter groups
    const ProjectSetup bothOnOneLine = [](ObjectDataBase &db) {
        if (!canOpenProject(db, 1) || !addLine(db, 0, 5) || !addJ1939Line(db, 1, {0xFEF1}))
            return false;
        ObjectDataBase::PGN safe;
        safe.name = QStringLiteral("safe");
        safe.direction = ObjectDataBase::DirectionTransmit;
        safe.issafe = true;
        safe.inhibittime_ms = 10;
        return db.addPGN(1, 0xFEF5, safe) && addLine(db, 0, 5);
    };
    // The flagged group transmits; the data expect the transmit lists 0u, 1u and no
    // J1939_SDG_REC_CNT.
    QTest::newRow("classic: CANopen and J1939 on one line, safety")
        << false << withSettings(withJ1939(bothOnOneLine, {{"safetysupport", "1"}, {"sdm_timer_interval", "0"}}),
                                 {{"additional_cob_count", "1"}})
        << true << true << QString()
        << QStringList{"#define J1939_SDG_SUPPORTED\t1u\n#define J1939_SDG_TIMER_INTERVAL\t0\n",
                       "#define J1939_TRANSMIT_PGN_COUNTS\t 0u, 1u\n",
                       "#define J1939_SDG_TRANS_CNT\t1u\n#define J1939_SDG_TRANS_COUNTS\t 0u, 1u\n"
                       "#define J1939_SDG_REC_COUNTS\t 0u, 0u\n",
                       "#define CO_INHIBIT_SUPPORTED\t1u\n",
                       // line 0: CANopen 8 + 1 and J1939 3 + 2 (safety) + 1, plus 1;
                       // line 1: J1939 3 + 3 (two transmit groups) + 2 + 1, plus 1
                       "#define CO_COB_COUNTS 16, 10\n#define CO_COB_CNT \t26\n"}
        << QStringList{"#define J1939_SDG_REC_CNT"};
    // The raw CAN project under the CAN edition writes no J1939 section.
    QTest::newRow("CAN edition without J1939 line")
        << false << canOpenAndRaw << false << true << QStringLiteral("CAN Zymoplan") << QStringList()
        << QStringList{"/* J1939 Defines */", "#define J1939_SUPPORTED"};
}

void tst_DefineGenerator::countSections()
{
    QFETCH(bool, v4);
    QFETCH(ProjectSetup, setup);
    QFETCH(bool, hasJ1939);
    QFETCH(bool, multiProtocol);
    QFETCH(QString, edition);
    QFETCH(QStringList, blocks);
    QFETCH(QStringList, absent);
    checkSections(v4, setup, hasJ1939, multiProtocol, edition, blocks, absent);
}

void tst_DefineGenerator::compilesWithGcc_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<QStringList>("lists");

    // Per-line lists written for every CANopen project; the probe puts each one into an array
    // initialiser.
    const QStringList common = {"CO_OBJECT_COUNTS", "CO_TXPDO_COUNTS", "CO_RXPDO_COUNTS", "CO_SSDO_COUNTS",
                                "CO_CSDO_COUNTS", "CO_ASSIGN_COUNTS", "CO_MAX_ASSIGN_COUNTS",
                                "CO_GUARDING_COUNTS", "CO_ERR_CTRL_COUNTS", "CO_ERR_HIST_COUNTS",
                                "CO_ACT_ERR_HIST_COUNTS", "CO_EMCY_CONS_COUNTS", "CO_NODE_IDS",
                                "CO_NODE_ID_FUNCTIONS"};
    // The stack-specific names of the buffer and COB lists complete the set for each stack.
    const QStringList classic = common + QStringList{"CO_REC_BUFFER_COUNTS", "CO_TR_BUFFER_COUNTS", "CO_COB_COUNTS"};
    const QStringList v4 = common + QStringList{"CORE_REC_BUFFER_COUNTS", "CORE_TR_BUFFER_COUNTS", "CORE_COB_COUNTS"};
    // Lists that richProject adds on top.
    const QStringList rich = {"CO_STORE_NVS_CNT", "CO_NETWORK_ROUTING_COUNTS", "CO_SRDO_COUNTS"};

    QTest::newRow("classic one line") << false << lines(1) << classic;
    QTest::newRow("V4 one line") << true << lines(1) << v4;
    QTest::newRow("classic two lines") << false << lines(2) << classic;
    // Lists with gaps, a refused "4u", trailing commas and a lone function name among empties, on
    // three lines.
    const ProjectSetup awkward = withSettings(lines(3), {{"receivebuffersize", "2,,3"}, {"transmitbuffersize", "4u,"},
                                                         {"co_node_id", "1,,,"}, {"co_node_id_fct", ",fctB,"}});
    QTest::newRow("classic awkward lists") << false << awkward << classic;
    QTest::newRow("V4 awkward lists") << true << awkward << v4;
    QTest::newRow("classic many services") << false << ProjectSetup(richProject) << classic + rich;
    QTest::newRow("V4 many services")
        << true << ProjectSetup(richProject)
        << v4 + rich + QStringList{"CO_USDO_SERVER_MAX_CONN_COUNTS", "CO_USDO_CLIENT_MAX_CONN_COUNTS"};
    // CANopen and J1939 lines: COB counts of their own section, the J1939 timer
    QStringList mixedLists = common + QStringList{"CO_REC_BUFFER_COUNTS", "CO_TR_BUFFER_COUNTS", "J1939_TIMER_INTERVAL"};
    // UDS and ISO-TP, virtual objects and hardware targets
    const ProjectSetup udsVirtualHardware = withSettings(
        virtualObjectLines, {{"udsserver_supported", "1"}, {"udsclient_supported", "1"}, {"uds_client_cnt", "1,2"},
                             {"isotp_supported", "1"}, {"isotp_client_con", "1,,x"}, {"isotp_server_con", "2"},
                             {"targetsettings_cnt", "2"}, {"all_targets", "1"}, {"co_timer_interval", "MY_TICK"},
                             {"hw_defines", "#define MY_TICK 10u"}, {"targetsettings_1_timer", "0x20"},
                             {"co_srdo_interval", "20"}});
    QTest::newRow("classic UDS, virtual objects, targets")
        << false << udsVirtualHardware << classic + QStringList{"ISOTP_CLIENT_COUNTS", "ISOTP_SERVER_COUNTS", "CO_VIRTUAL_OBJECT_CNT", "CO_VOD_ASSIGN_CNT"};
    QTest::newRow("V4 UDS, virtual objects, targets")
        << true << udsVirtualHardware << v4 + QStringList{"ISOTP_CLIENT_COUNTS", "ISOTP_SERVER_COUNTS", "CO_VOD_ASSIGN_CNT"};
    // Lines with gaps: every per-line list has one entry per line, whatever the stored lists hold.
    const QMap<QString, QString> ragged = {{"receivebuffersize", "11,0,22,33"}, {"transmitbuffersize", "12,"},
                                           {"co_node_id", "5,,7,8,9"}, {"co_node_id_fct", ",fctB"}};
    // The ragged lists are longer or shorter than the lines present. Whatever their length, each
    // written list must hold one entry per line, which the probe compile checks, as the lengthened
    // list at the end of compilesWithGcc shows.
    QTest::newRow("classic lines 0 and 2") << false << withSettings(linesAt({0, 2}), ragged) << classic;
    QTest::newRow("V4 lines 0 and 2") << true << withSettings(linesAt({0, 2}), ragged) << v4;
    QTest::newRow("classic lines 0, 1 and 3") << false << withSettings(linesAt({0, 1, 3}), ragged) << classic;
    QTest::newRow("V4 lines 0, 1 and 3") << true << withSettings(linesAt({0, 1, 3}), ragged) << v4;
    QTest::newRow("classic line 1 only") << false << withSettings(linesAt({1}), ragged) << classic;
    QTest::newRow("V4 line 1 only") << true << withSettings(linesAt({1}), ragged) << v4;
    // In a mixed project the COB counts have their own section, so the set expects the J1939 timer
    // instead of CO_COB_COUNTS.
    QTest::newRow("classic CANopen and J1939")
        << false
        << ProjectSetup([](ObjectDataBase &db) { return canOpenProject(db, 1) && addJ1939Line(db, 1, {0xFEF1}); })
        << mixedLists;
    // J1939 and raw CAN sections
    const ProjectSetup j1939Lines = withSettings(
        withJ1939([](ObjectDataBase &db) {
            return db.createNewDataBase() && addJ1939Line(db, 0, {0xFEF1, 0xFEF2}, {0xFEF3}) && addJ1939Line(db, 1, {});
        }, {{"safetysupport", "1"}, {"bamsupport", "1"}, {"bamcycletime", "100"}, {"j1939fd_multipgbuffer", "2,,3"},
            {"diagsupport", "1"}, {"dm_receivesize", "16"}, {"cmdtsupport", "1"}}),
        {{"canfd_supported", "1"}});
    // All per-line lists of the J1939 section, with multi-PG buffer holes and safety on.
    const QStringList j1939Names = {"J1939_RECEIVE_PGN_COUNTS", "J1939_TRANSMIT_PGN_COUNTS", "J1939_SSDO_COUNTS",
                                    "J1939_CSDO_COUNTS", "J1939_SDG_TRANS_COUNTS", "J1939_SDG_REC_COUNTS",
                                    "J1939_DEST_BUFFER_COUNTS"};
    QTest::newRow("classic J1939 lines")
        << false << j1939Lines << j1939Names + QStringList{"CO_COB_COUNTS", "CO_REC_BUFFER_COUNTS"};
    QTest::newRow("V4 J1939 lines")
        << true << j1939Lines
        << j1939Names + QStringList{"J1939_RECEIVE_PGN_CFG_COUNTS", "CORE_COB_COUNTS", "CORE_REC_BUFFER_COUNTS"};
    const ProjectSetup rawLines = withSettings(
        [](ObjectDataBase &db) { return canOpenProject(db, 1) && addRawCanLine(db, 1, 1, 3) && addLine(db, 2, 3); },
        {{"receivebuffersize", "10u, 0x10"}, {"event_can", "2"}, {"user_rx_cob", "1"}});
    // The ISO-TP events of the stack settings beside the ISO-TP section: each define once.
    for (const bool isV4 : {false, true}) {
        // ISO-TP events set in the stack settings beside the ISO-TP section; each define must
        // appear once in the header.
        const ProjectSetup isoTpEvents = withSettings(lines(1), {{"isotp_supported", "1"}, {"isotp_server_event", "2"},
                                                                 {"isotp_client_event", "0x3"}, {"isotp_dyn_split_ind", " "},
                                                                 {"udsserver_supported", "1"}, {"uds_server_active", " 1"}});
        QTest::newRow(isV4 ? "V4 ISO-TP events and UDS server" : "classic ISO-TP events and UDS server")
            << isV4 << isoTpEvents << (isV4 ? v4 : classic);
    }
    // Target identifiers as guards, with a line that carries no protocol beside a CANopen one.
    const ProjectSetup guardedTargets = withSettings(
        [](ObjectDataBase &db) { return canOpenProject(db, 1) && addLine(db, 1, 0); },
        {{"all_targets", "1"}, {"targetsettings_cnt", "3"}, {"targetsettings_active", "2"}, {"target_id", " EVAL_BOARD "},
         {"targetsettings_1_targetid", "_board1"}, {"targetsettings_1_timer", "500"}, {"targetsettings_2_timer", "0x10"},
         {"co_node_id", "5,300"}, {"co_node_id_fct", "fctA,get-node"}});
    // Target identifiers become #ifdef guards beside a line without a protocol, whose node-ID 300
    // and function name get-node are passed over.
    QTest::newRow("classic target guards and an untyped line") << false << guardedTargets << classic;
    QTest::newRow("V4 target guards and an untyped line") << true << guardedTargets << v4;
    // The classic file also writes J1939_RECEIVE_PGN_COUNTS here, although no line is J1939.
    QTest::newRow("classic CANopen, raw CAN and a line of no type")
        << false << rawLines << classic + QStringList{"RAWCAN_RECEIVE_COUNTS", "RAWCAN_TRANSMIT_COUNTS", "J1939_RECEIVE_PGN_COUNTS"};
    QTest::newRow("V4 CANopen, raw CAN and a line of no type")
        << true << rawLines << v4 + QStringList{"RAWCAN_RECEIVE_COUNTS", "RAWCAN_TRANSMIT_COUNTS"};
}

void tst_DefineGenerator::compilesWithGcc()
{
    QFETCH(bool, v4);
    QFETCH(ProjectSetup, setup);
    QFETCH(QStringList, lists);

    // Without gcc the whole test is skipped.
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");

    QTemporaryDir dir;
    ObjectDataBase db;
    QVERIFY(setup(db));
    auto generator = makeGenerator(v4);
    // the driver's flags, from the line types
    bool hasJ1939 = false;
    bool hasCANopen = false;
    bool hasRawCan = false;
    // The flags are set as the driver sets them: hasJ1939 for any line carrying J1939, and
    // multiProtocol for J1939 beside CANopen or for any raw CAN line.
    for (quint8 l : db.getLineList()) {
        const LineType type = db.getLineType(l);
        hasJ1939 |= ProjectLines::carriesJ1939(type);
        hasCANopen |= ProjectLines::carriesCANopen(type);
        hasRawCan |= type == LineType::RawCAN;
    }
    QVERIFY(runGenerator(*generator, db, dir.path(), [&](AbstractGenerator &g) {
        g.hasJ1939 = hasJ1939;
        g.multiProtocol = (hasJ1939 && hasCANopen) || hasRawCan;
    }));
    QVERIFY(!generator->hasError());
    const QString header = readText(dir.filePath(QStringLiteral("gen_define.h")));
    // Every macro the generator defines is in the set of names a setting may not take; the
    // user's own defines (copied from settings) and the targets' default guards aside.
    QString userText;
    // All general setting values are joined, so names the user typed can be told apart from
    // generated ones.
    for (const QString &item : db.getGeneralSettingItems())
        userText += db.getGeneralSetting(item) + QLatin1Char('\n');
    // Captures the name after each #define at the start of a line; the pattern is static, so it is
    // compiled once.
    static const QRegularExpression defined(QStringLiteral("^#define\\s+(\\w+)"), QRegularExpression::MultilineOption);
    for (auto it = defined.globalMatch(header); it.hasNext();) {
        const QString name = it.next().captured(1);
        // Names found in a setting value, such as those from user_defines or hw_defines, and
        // TARGET_ guards are not judged. Every other name must be one that ValueRanges reports as
        // generated.
        if (!userText.contains(name) && !name.startsWith(QLatin1String("TARGET_")))
            QVERIFY2(ValueRanges::nameClash(name) == ValueRanges::NameClash::Generated, qPrintable(name));
    }
    // The common init variables of the stack, used below when the header has COB counts.
    const QString initVars = v4 ? CommonGeneratorHelperV4(&db).getCommonInitVars()
                                : CommonGeneratorHelper(&db).getCommonInitVars();

    // Every define of the header in use: lists in array initialisers, the rest as values.
    QStringList used;
    // defineProbe writes a source that uses each define of the header and reports the names it
    // used in used.
    QString probe = defineProbe(header, QStringLiteral("#include \"gen_define.h\"\n#include \"stackstub.h\"\n\n"), &used);
    // Each list the row names must be among them, so a list that was never generated fails here.
    for (const QString &list : lists)
        QVERIFY2(used.contains(list), qPrintable(QStringLiteral("list not generated: ") + list));
    // The initialisation structure needs the COB counts, which a multi-protocol project gets
    // from a section of its own.
    if (used.contains(QStringLiteral("CO_COB_COUNTS")) || used.contains(QStringLiteral("CORE_COB_COUNTS")))
        probe += QStringLiteral("\nvoid probeInit(void)\n{\n") + initVars + QStringLiteral("\t(void)commonInitVars;\n}\n");
    QVERIFY(writeText(dir.filePath(QStringLiteral("probe.c")), probe));

    QString diagnostics;
    const bool compiled = gccSyntaxCheck(dir.path(), QStringLiteral("probe.c"),
                                         {QStringLiteral("-Wall"), QStringLiteral("-Wextra")}, &diagnostics);
    // On failure the folder is kept, so the header and the probe can be inspected.
    if (!compiled)
        dir.setAutoRemove(false);
    QVERIFY2(compiled, qPrintable(diagnostics + "\n" + header + "\n" + probe));

    // The length check itself: one entry too many in a list must stop the compile.
    // (A project without CANopen lines has no object counts; its first list stands in.)
    QString lengthened = QStringLiteral("CO_OBJECT_COUNTS");
    // Without CANopen lines there is no CO_OBJECT_COUNTS, so the first used name ending in _COUNTS
    // is lengthened instead.
    if (!used.contains(lengthened)) {
        const auto list = std::find_if(used.cbegin(), used.cend(),
                                       [](const QString &name) { return name.endsWith(QLatin1String("_COUNTS")); });
        QVERIFY(list != used.cend());
        lengthened = *list;
    }
    QString longer = header;
    // "0u, " goes in right after the name and its blanks: "#define CO_OBJECT_COUNTS\t11u" becomes
    // "\t0u, 11u", one entry more than there are lines.
    const auto listDefine = QRegularExpression(QStringLiteral("#define %1[ \\t]+").arg(lengthened)).match(header);
    if (listDefine.hasMatch())
        longer.insert(listDefine.capturedEnd(), QStringLiteral("0u, "));
    QVERIFY(longer != header);
    QVERIFY(writeText(dir.filePath(QStringLiteral("gen_define.h")), longer));
    // The longer list must stop the compile, and the diagnostic must name the list.
    QVERIFY(!gccSyntaxCheck(dir.path(), QStringLiteral("probe.c"), {QStringLiteral("-Wall")}, &diagnostics));
    QVERIFY2(diagnostics.contains(lengthened + QLatin1String(" needs one entry per line")), qPrintable(diagnostics));
}

void tst_DefineGenerator::projectNameIsEscaped_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inComment");

    const QString injected = QStringLiteral("dev */ #error injected /* x");
    QTest::newRow("injected directive") << false << injected << QStringLiteral("dev * / #error injected / * x");
    QTest::newRow("injected directive V4") << true << injected << QStringLiteral("dev * / #error injected / * x");
    QTest::newRow("comment end only") << false << QStringLiteral("a*/b*/*/") << QStringLiteral("a* /b* / * /");
    // Quotes and backslashes inside a comment pass unchanged.
    QTest::newRow("quote and backslash") << false << QStringLiteral("say \"hi\" \\ C:\\dir\\")
                                         << QStringLiteral("say \"hi\" \\ C:\\dir\\");
    // CR and LF each become a blank, so "\r\n" leaves two blanks and "#error" stays on the comment
    // line.
    QTest::newRow("line breaks") << true << QStringLiteral("one\ntwo\r\n#error three") << QStringLiteral("one two  #error three");
}

void tst_DefineGenerator::projectNameIsEscaped()
{
    QFETCH(bool, v4);
    QFETCH(QString, name);
    QFETCH(QString, inComment);
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");

    QTemporaryDir dir;
    ObjectDataBase db;
    QVERIFY(canOpenProject(db, 1));
    auto generator = makeGenerator(v4);
    // The fifth argument is the project name written into the header comment.
    QVERIFY(runGenerator(*generator, db, dir.path(), {}, name));
    const QString header = readText(dir.filePath(QStringLiteral("gen_define.h")));
    QVERIFY2(header.contains(QStringLiteral(" * Stack definitions for ") + inComment + QStringLiteral(" - generated by ")),
             qPrintable(header));
    // The probe includes the header and uses one of its lists, so a comment broken by the name
    // would show up as a compile error.
    QVERIFY(writeText(dir.filePath(QStringLiteral("probe.c")),
                      QStringLiteral("#include \"gen_define.h\"\n#include \"stackstub.h\"\n"
                                     "const unsigned long probe[] = { CO_OBJECT_COUNTS };\n")));
    QString diagnostics;
    QVERIFY2(gccSyntaxCheck(dir.path(), QStringLiteral("probe.c"), {QStringLiteral("-Wall")}, &diagnostics),
             qPrintable(diagnostics + header));
}

namespace {

// A J1939 line with safety, CMDT, diagnostics and CAN FD switched on, and J1939 settings.
ProjectSetup j1939With(const QMap<QString, QString> &settings, int lineCount = 1)
{
    // Safety, CMDT and diagnostics are on by default; the row's settings are inserted over them,
    // so a row can change any of them.
    QMap<QString, QString> all{{"safetysupport", "1"}, {"cmdtsupport", "1"}, {"diagsupport", "1"}};
    all.insert(settings);
    return withSettings(withJ1939([lineCount](ObjectDataBase &db) {
                                      if (!db.createNewDataBase())
                                          return false;
                                      // lineCount J1939 lines, each with one transmit group; CAN
                                      // FD is switched on in the general settings afterwards.
                                      for (int l = 0; l < lineCount; ++l) {
                                          if (!addJ1939Line(db, quint8(l), {0xFEF1}))
                                              return false;
                                      }
                                      return true;
                                  },
                                  all),
                        {{"canfd_supported", "1"}});
}

} // namespace

// A setting reaches gen_define.h as the check reads it: trimmed, a number with its suffix (hex
// stays hex, a decimal reading in decimal), a macro name where the define takes one. A stored
// blank or tab never lands inside a define.
void tst_DefineGenerator::settingDefines_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<bool>("hasJ1939");
    QTest::addColumn<QStringList>("defines"); // the exact lines

    // One general setting on a CANopen project of lineCount lines.
    const auto general = [](const char *item, const char *value, int lineCount = 1) {
        return withSettings(lines(lineCount), {{item, value}});
    };
    for (bool v4 : {false, true}) {
        // The timer define is named by stack: CO_TIMER_INTERVAL or CORE_TIMER_INTERVAL.
        const QString timer = v4 ? QStringLiteral("#define CORE_TIMER_INTERVAL\t") : QStringLiteral("#define CO_TIMER_INTERVAL\t");
        const QString variant = v4 ? QStringLiteral("V4 ") : QStringLiteral("classic ");
        // Row names carry the stack, so each case shows up once per stack in the output.
        auto row = [&](const char *name) { return (variant + QLatin1String(name)).toUtf8(); };
        // Blanks and tabs around a value are trimmed before the suffix is added.
        QTest::newRow(row("timer interval, trailing blank").constData())
            << v4 << general("co_timer_interval", "1000 ") << false << QStringList{timer + "1000u"};
        QTest::newRow(row("timer interval, tabs around").constData())
            << v4 << general("co_timer_interval", "\t1000\t") << false << QStringList{timer + "1000u"};
        // A hexadecimal value keeps its spelling and gains the u suffix: " 0x3E8 " becomes 0x3E8u.
        QTest::newRow(row("timer interval, hexadecimal with blanks").constData())
            << v4 << general("co_timer_interval", " 0x3E8 ") << false << QStringList{timer + "0x3E8u"};
        // A macro name is written trimmed and without a suffix.
        QTest::newRow(row("timer interval, macro name with blanks").constData())
            << v4 << general("co_timer_interval", " CPU_TICK\t") << false << QStringList{timer + "CPU_TICK"};
        QTest::newRow(row("SRDO interval, trailing blank").constData())
            << v4 << general("co_srdo_interval", "500 ") << false << QStringList{"#define CO_SRDO_TIMER_INTERVAL\t500u"};
        QTest::newRow(row("SRDO interval, macro name with a tab").constData())
            << v4 << general("co_srdo_interval", "SRDO_TICK\t") << false
            << QStringList{"#define CO_SRDO_TIMER_INTERVAL\tSRDO_TICK"};
        QTest::newRow(row("SDG interval, trailing blank").constData())
            << v4 << j1939With({{"sdm_timer_interval", "50 "}}) << true
            << QStringList{"#define J1939_SDG_TIMER_INTERVAL\t50u"};
        QTest::newRow(row("SDG interval, hexadecimal with a tab").constData())
            << v4 << j1939With({{"sdm_timer_interval", "\t0x10"}}) << true
            << QStringList{"#define J1939_SDG_TIMER_INTERVAL\t0x10u"};
        QTest::newRow(row("SDG interval, macro name with blanks").constData())
            << v4 << j1939With({{"sdm_timer_interval", " SDG_TICK "}}) << true
            << QStringList{"#define J1939_SDG_TIMER_INTERVAL\tSDG_TICK"};
        QTest::newRow(row("diagnostic buffers, number and macro name with blanks").constData())
            << v4 << j1939With({{"dm_receivesize", "16 "}, {"dm_transmitsize", " DM_BUF "}}) << true
            << QStringList{"#define J1939_DIAG_REC_BUF_SIZE\t16u", "#define J1939_DIAG_TR_BUF_SIZE\tDM_BUF"};
        QTest::newRow(row("CMDT packets, hexadecimal with blanks").constData())
            << v4 << j1939With({{"cmdtpackets", " 0x10 "}}) << true << QStringList{"#define J1939_CMDT_MAX_PACKETS\t0x10u"};
        // " 2 ,\t0x3" on two lines gives 2u, 0x3u, each element in its own spelling, with a total
        // of 5u in decimal.
        QTest::newRow(row("multi-PG buffers, a list with blanks and a tab").constData())
            << v4 << j1939With({{"j1939fd_multipgbuffer", " 2 ,\t0x3"}}, 2) << true
            << QStringList{"#define J1939_DEST_BUFFER_CNT\t5u", "#define J1939_DEST_BUFFER_COUNTS\t2u, 0x3u"};
        // "010" is read as decimal ten and written as 10u.
        QTest::newRow(row("buffer sizes, decimal list with blanks").constData())
            << v4 << general("receivebuffersize", "010 ,\t8", 2) << false
            << QStringList{(v4 ? "#define CORE_REC_BUFFER_COUNTS\t" : "#define CO_REC_BUFFER_COUNTS\t") + QString("10u, 8u")};
    }
    // Values without the suffix, as they print without blanks.
    QTest::newRow("timer interval 0") << false << general("co_timer_interval", " 0 ") << false
                                      << QStringList{"#define CO_TIMER_INTERVAL\t0"};
    // A zero is written bare, without the u suffix.
    QTest::newRow("SDG interval 0") << false << j1939With({{"sdm_timer_interval", "0\t"}}) << true
                                    << QStringList{"#define J1939_SDG_TIMER_INTERVAL\t0"};
    // The network-ID is written trimmed, without a suffix.
    QTest::newRow("network-ID with blanks") << false << general("co_network_id", " 2 ") << false
                                            << QStringList{"#define CO_NETWORK_ID\t2"};
    // Node-IDs keep their spelling, hex included, and get no suffix.
    QTest::newRow("node-IDs with blanks and a tab") << false << general("co_node_id", " 0x20 ,\t5", 2) << false
                                                    << QStringList{"#define CO_NODE_IDS\t0x20, 5"};
    // A single target's timer is written as its decimal value, always.
    QTest::newRow("target timer with blanks")
        << false << withSettings(lines(1), {{"targetsettings_cnt", "2"}, {"targetsettings_active", "1"},
                                            {"targetsettings_1_timer", " 0x20 "}})
        << false << QStringList{"#define CO_TIMER_INTERVAL\t32u"};
}

void tst_DefineGenerator::settingDefines()
{
    QFETCH(bool, v4);
    QFETCH(ProjectSetup, setup);
    QFETCH(bool, hasJ1939);
    QFETCH(QStringList, defines);

    QTemporaryDir dir;
    const QString header = generate(v4, setup, dir.path(), hasJ1939);
    QVERIFY(!header.isEmpty());
    const QStringList headerLines = fileLines(header);
    // Values for the macro names the rows use are defined before the header is included, so
    // defines that expand to them compile.
    QString probe = QStringLiteral("#define CPU_TICK 10u\n#define SRDO_TICK 20u\n#define SDG_TICK 30u\n#define DM_BUF 40u\n"
                                   "#include \"gen_define.h\"\n#include \"stackstub.h\"\n");
    int n = 0;
    for (const QString &define : defines) {
        QVERIFY2(headerLines.contains(define), qPrintable(define + QStringLiteral("\n----\n") + header));
        // The define in use, as the stack uses it: a list in an array, a value in an expression.
        const QString name = define.section(QLatin1Char('\t'), 0, 0).mid(8);
        // The name is the text before the first tab, less "#define ". Lists go into an array
        // initialiser and single values into an expression; n numbers the probes so their names
        // stay distinct.
        probe += name.endsWith(QLatin1String("_COUNTS")) || name == QLatin1String("CO_NODE_IDS")
                     ? QStringLiteral("const unsigned long probe%1[] = { %2 };\n").arg(++n).arg(name)
                     : QStringLiteral("const unsigned long probe%1 = (%2) + 1u;\n").arg(++n).arg(name);
    }
    // The exact-line checks above run even without gcc; only the compile is skipped.
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    QVERIFY(writeText(dir.filePath(QStringLiteral("probe.c")), probe));
    QString diagnostics;
    QVERIFY2(gccSyntaxCheck(dir.path(), QStringLiteral("probe.c"), {}, &diagnostics),
             qPrintable(diagnostics + QStringLiteral("\n") + header + probe));
}

namespace {

// A project with lines 0, 1, ... of the given types (0 untyped, 1 CANopen, 2 J1939, 5 both)
// and the settings stored as they are.
bool typedLines(ObjectDataBase &db, const QList<int> &types, const QMap<QString, QString> &settings)
{
    // Starts from an empty database; the types list is taken position by position as line numbers
    // 0, 1, and so on.
    if (!db.createNewDataBase())
        return false;
    for (int l = 0; l < types.size(); ++l) {
        const quint8 line = quint8(l);
        // 1 uses addCanOpenLine, 2 uses addJ1939Line with one transmit group, and 5 uses
        // addMixedLine; any other value, 0 among them, is passed to addLine as the line type.
        const bool added = types.at(l) == 1   ? addCanOpenLine(db, line)
                           : types.at(l) == 2 ? addJ1939Line(db, line, {0xFEF1})
                           : types.at(l) == 5 ? addMixedLine(db, line)
                                              : addLine(db, line, types.at(l));
        if (!added)
            return false;
    }
    return setGeneralSettings(db, settings);
}

// Runs the generator with the driver's flags from the line types; the text of gen_define.h.
QString generateFor(ObjectDataBase &db, bool v4, const QString &dir)
{
    // The same flags the driver derives from the line types, but without the raw CAN rule of
    // compilesWithGcc: multiProtocol is set only for J1939 beside CANopen.
    bool hasJ1939 = false;
    bool hasCANopen = false;
    for (quint8 l : db.getLineList()) {
        hasJ1939 |= ProjectLines::carriesJ1939(db.getLineType(l));
        hasCANopen |= ProjectLines::carriesCANopen(db.getLineType(l));
    }
    auto generator = makeGenerator(v4);
    if (!runGenerator(*generator, db, dir, [&](AbstractGenerator &g) {
            g.hasJ1939 = hasJ1939;
            g.multiProtocol = hasJ1939 && hasCANopen;
        })
        || generator->hasError())
        return QString();
    return readText(dir + QStringLiteral("/gen_define.h"));
}

} // namespace

// A per-line list shorter than the lines: the check judges each line by the element
// gen_define.h writes for it (the last one for lines beyond the list), so its verdict and the
// define agree whatever the types of the lines.
void tst_DefineGenerator::perLineVerdict_data()
{
    using Settings = QMap<QString, QString>;
    // types are the line types by position; define names the list to read back; written is its
    // expected value; refusedLine is the line the refusal must name, or -1 for none.
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("define");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("refusedLine");  // -1: taken

    const QString nodeIds = QStringLiteral("CO_NODE_IDS");
    const QString receive = QStringLiteral("CO_REC_BUFFER_COUNTS");
    QTest::newRow("J1939, CANopen: node-ID 300") << QList<int>{2, 1} << Settings{{"co_node_id", "300"}} << nodeIds
                                                 << "0, 300" << 1;
    QTest::newRow("untyped, CANopen: node-ID 300") << QList<int>{0, 1} << Settings{{"co_node_id", "300"}} << nodeIds
                                                   << "0, 300" << 1;
    // A leading comma gives the J1939 line the empty element, which still writes 0, 300.
    QTest::newRow("J1939, CANopen: node-ID ,300") << QList<int>{2, 1} << Settings{{"co_node_id", ",300"}} << nodeIds
                                                  << "0, 300" << 1;
    QTest::newRow("CANopen, J1939: node-ID 300") << QList<int>{1, 2} << Settings{{"co_node_id", "300"}} << nodeIds
                                                 << "300, 0" << 0;
    // A line of type 5 carries CANopen too and is judged like a CANopen line.
    QTest::newRow("J1939, both: node-ID 300") << QList<int>{2, 5} << Settings{{"co_node_id", "300"}} << nodeIds
                                              << "0, 300" << 1;
    QTest::newRow("three CANopen: node-IDs 5,200") << QList<int>{1, 1, 1} << Settings{{"co_node_id", "5,200"}} << nodeIds
                                                   << "5, 200, 200" << 1;
    // 255 is refused without lss_supported and taken with it, as a later row shows.
    QTest::newRow("J1939, CANopen: node-ID 255 without LSS")
        << QList<int>{2, 1} << Settings{{"co_node_id", "255"}} << nodeIds << "0, 255" << 1;
    QTest::newRow("CANopen twice: node-ID 0, node-ID function of line 0 only")
        << QList<int>{1, 1} << Settings{{"co_node_id", "0"}, {"co_node_id_fct", "readId,"}} << nodeIds << "0, 0" << 1;
    QTest::newRow("untyped, CANopen: receive buffers 0") << QList<int>{0, 1} << Settings{{"receivebuffersize", "0"}}
                                                         << receive << "0u, 0u" << 0;
    QTest::newRow("CANopen twice: receive buffers 7,0") << QList<int>{1, 1} << Settings{{"receivebuffersize", "7,0"}}
                                                        << receive << "7u, 0u" << 1;

    QTest::newRow("J1939, CANopen: node-ID 5") << QList<int>{2, 1} << Settings{{"co_node_id", "5"}} << nodeIds << "0, 5"
                                               << -1;
    QTest::newRow("untyped, CANopen: node-ID 5") << QList<int>{0, 1} << Settings{{"co_node_id", "5"}} << nodeIds
                                                 << "0, 5" << -1;
    QTest::newRow("CANopen, J1939: node-ID 5") << QList<int>{1, 2} << Settings{{"co_node_id", "5"}} << nodeIds << "5, 0"
                                               << -1;
    QTest::newRow("CANopen, J1939: node-IDs 5,300") << QList<int>{1, 2} << Settings{{"co_node_id", "5,300"}} << nodeIds
                                                    << "5, 0" << -1;
    // "0x20" on three lines is copied to each and taken.
    QTest::newRow("three CANopen: node-ID 0x20") << QList<int>{1, 1, 1} << Settings{{"co_node_id", "0x20"}} << nodeIds
                                                 << "0x20, 0x20, 0x20" << -1;
    QTest::newRow("CANopen twice: node-ID 0 with one node-ID function")
        << QList<int>{1, 1} << Settings{{"co_node_id", "0"}, {"co_node_id_fct", "readId"}} << nodeIds << "0, 0" << -1;
    QTest::newRow("J1939, CANopen: node-ID 255 with LSS")
        << QList<int>{2, 1} << Settings{{"co_node_id", "255"}, {"lss_supported", "1"}} << nodeIds << "0, 255" << -1;
    QTest::newRow("CANopen twice: receive buffers 7") << QList<int>{1, 1} << Settings{{"receivebuffersize", "7"}}
                                                      << receive << "7u, 7u" << -1;
}

void tst_DefineGenerator::perLineVerdict()
{
    using Settings = QMap<QString, QString>;
    QFETCH(QList<int>, types);
    QFETCH(Settings, settings);
    QFETCH(QString, define);
    QFETCH(QString, written);
    QFETCH(int, refusedLine);

    ObjectDataBase db;
    QVERIFY(typedLines(db, types, settings));
    // ValueRanges judges the stored settings without any generator run.
    const QStringList refusals = ValueRanges::settingRefusals(&db);
    QStringList concerning;
    for (const QString &refusal : refusals) {
        // A refusal concerns a setting when the setting's key is followed by a blank or a colon,
        // so a refusal of co_node_id_fct does not count for co_node_id.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            if (refusal.contains(it.key() + QLatin1Char(' ')) || refusal.contains(it.key() + QLatin1Char(':')))
                concerning.append(refusal);
        }
    }
    if (refusedLine < 0) {
        QVERIFY2(concerning.isEmpty(), qPrintable(concerning.join(QLatin1Char('\n'))));
    } else {
        // The refusal must name the expected line as " of line N".
        const QString line = QStringLiteral(" of line %1").arg(refusedLine);
        QVERIFY2(std::any_of(concerning.cbegin(), concerning.cend(), [&](const QString &r) { return r.contains(line); }),
                 qPrintable(concerning.join(QLatin1Char('\n'))));
    }

    QTemporaryDir dir;
    // The written value is read from the classic header.
    const QString header = generateFor(db, false, dir.path());
    QVERIFY(!header.isEmpty());
    // Captures the rest of the define's line, which is trimmed before the compare.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^#define %1\\s+(.*)$").arg(define), QRegularExpression::MultilineOption)
            .match(header);
    QVERIFY2(match.hasMatch(), qPrintable(header));
    QCOMPARE(match.captured(1).trimmed(), written);
}

// A name the C takes from a setting that is a keyword, or a name the generated files define,
// is refused; the names taken give C that compiles with -Werror against the stack stand-in.
void tst_DefineGenerator::nameSettings_data()
{
    using Settings = QMap<QString, QString>;
    QTest::addColumn<bool>("v4");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("refusal");  // empty: taken

    // All-targets mode with two targets, so target identifiers become guards.
    const Settings targets{{"all_targets", "1"}, {"targetsettings_cnt", "2"}, {"targetsettings_1_timer", "1000"},
                           {"co_timer_interval", "1000"}};
    // Copies base and lays the extra settings over it.
    const auto with = [](Settings base, const Settings &more) {
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            base.insert(it.key(), it.value());
        return base;
    };
    const QString keyword = QStringLiteral("it is a keyword of C or C++");
    const QString generated = QStringLiteral("define that name themselves");
    // Refusal fragments name the setting, the value and the reason; a keyword and a name the
    // generated files define are the two reasons checked.
    QTest::newRow("target identifier CORE_TIMER_INTERVAL, V4")
        << true << with(targets, {{"target_id", "CORE_TIMER_INTERVAL"}})
        << "target_id: \"CORE_TIMER_INTERVAL\" is refused; the generated files";
    QTest::newRow("target identifier if") << false << with(targets, {{"targetsettings_1_targetid", "if"}}) << keyword;
    QTest::newRow("target identifier GEN_DEFINE_H") << false << with(targets, {{"target_id", "GEN_DEFINE_H"}})
                                                    << generated;
    QTest::newRow("target identifier UNSIGNED8") << true << with(targets, {{"target_id", "UNSIGNED8"}}) << generated;
    QTest::newRow("node-ID function int") << false << Settings{{"co_node_id_fct", "int"}}
                                          << "co_node_id_fct of line 0: \"int\" is refused; it is a keyword";
    QTest::newRow("node-ID function class") << true << Settings{{"co_node_id_fct", "class"}} << keyword;
    QTest::newRow("node-ID function CO_NODE_IDS") << false << Settings{{"co_node_id_fct", "CO_NODE_IDS"}} << generated;
    QTest::newRow("node-ID function NULL") << false << Settings{{"co_node_id_fct", "NULL"}} << generated;
    // In targets mode TARGET_1 is target 1's default identifier, so a node-ID function of that
    // name is refused.
    QTest::newRow("node-ID function TARGET_1 in the targets mode")
        << false << with(targets, {{"co_node_id_fct", "TARGET_1"}})
        << "it is the target identifier of targetsettings_1_targetid";
    // A function named like a target identifier the user chose is refused the same way.
    QTest::newRow("node-ID function named as the target identifier")
        << true << with(targets, {{"target_id", "BOARD"}, {"co_node_id_fct", "BOARD"}})
        << "it is the target identifier of target_id";
    QTest::newRow("indication function while") << false << Settings{{"fct_nmt", "while"}} << keyword;

    QTest::newRow("target identifiers of the user, V4")
        << true << with(targets, {{"target_id", "BOARD_A"}, {"targetsettings_1_targetid", "board_b"}}) << QString();
    // Names that differ from generated prefixes only in case, or that equal a prefix such as CORE,
    // are taken.
    QTest::newRow("target identifiers of the user")
        << false << with(targets, {{"target_id", "Co_board"}, {"targetsettings_1_targetid", "CORE"}}) << QString();
    QTest::newRow("node-ID function of the user") << false << Settings{{"co_node_id_fct", "readNodeId"}} << QString();
    QTest::newRow("node-ID function of the user, V4")
        << true << Settings{{"co_node_id_fct", "co_read_id"}, {"co_node_id", "0"}} << QString();
    // BOARD_ID beside a target named BOARD is a different name and is taken.
    QTest::newRow("node-ID function beside the targets")
        << true << with(targets, {{"target_id", "BOARD"}, {"co_node_id_fct", "BOARD_ID"}}) << QString();
}

void tst_DefineGenerator::nameSettings()
{
    using Settings = QMap<QString, QString>;
    QFETCH(bool, v4);
    QFETCH(Settings, settings);
    QFETCH(QString, refusal);

    ObjectDataBase db;
    QVERIFY(canOpenProject(db, 1) && setGeneralSettings(db, settings));
    const QStringList refusals = ValueRanges::settingRefusals(&db);
    // A row expecting a refusal stops once the refusal is found; no header is generated for it.
    if (!refusal.isEmpty()) {
        QVERIFY2(std::any_of(refusals.cbegin(), refusals.cend(), [&](const QString &r) { return r.contains(refusal); }),
                 qPrintable(refusals.join(QLatin1Char('\n'))));
        return;
    }
    // Otherwise no refusal may come, and the taken names must compile.
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(QLatin1Char('\n'))));
    if (gccPath().isEmpty())
        QSKIP("gcc is not installed");
    QTemporaryDir dir;
    const QString header = generateFor(db, v4, dir.path());
    QVERIFY(!header.isEmpty());
    // Every define in use, the node-ID functions declared as the application would.
    const QString probe = defineProbe(header, QStringLiteral("#include \"gen_define.h\"\n#include \"stackstub.h\"\n\n"));
    QVERIFY(writeText(dir.filePath(QStringLiteral("probe.c")), probe));
    QString diagnostics;
    // gcc, run with no extra flags, must accept the probe; the diagnostics, header and probe go
    // into the failure message.
    QVERIFY2(gccSyntaxCheck(dir.path(), QStringLiteral("probe.c"), {}, &diagnostics),
             qPrintable(diagnostics + "\n" + header + "\n" + probe));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the .moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_DefineGenerator)
#include "tst_definegenerator.moc"
