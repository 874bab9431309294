// CANopen line checks apart from objects and PDOs: default values, stack settings of the line,
// mandatory, identity, storage and consumer objects, indication functions, EMCY routing,
// the pre-defined connection set, and the installed-stack version check.

#include "modelcheckerfixture.h"

#include "generation/versionreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace fixture;

namespace {

// Exact text of the info note the checker emits when it has no usable stack path. Every lineChecks
// row expects it, and the stackVersion rows with an empty or unresolvable path expect it too, so
// any change of wording in the checker must be mirrored here.
const QString stackFolderInfo = QStringLiteral(
    "Info: Path to protocol stack not specified. Cannot check if generated code fits to installed stack/framework.");
// Hint that follows stackFolderInfo. Both notes are plain messages, and the tests verify that
// neither adds to the error count.
const QString stackFolderHint = QStringLiteral("Specify path to protocol stack at Options -> Settings.");

// Returns true only when the file opens and every byte is written. A short write counts as
// failure, so the caller's QVERIFY stops the test instead of letting the checker read a truncated
// fixture.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // The && skips the write when open fails. QFile closes and flushes in its destructor, so the
    // content is on disk before the checker reads it.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Builds a minimal feature-info document with the version inserted verbatim. For example,
// featureInfo("4.2") yields <required_tool_version>4.2</required_tool_version>; blanks and
// newlines are kept, which lets a row test that the reader trims them.
QByteArray featureInfo(const QByteArray &version)
{
    return "<?xml version=\"1.0\"?>\n<featureinfo><stack>canopen</stack><required_tool_version>" + version
           + "</required_tool_version></featureinfo>\n";
}

} // namespace

// QtTest runs each private slot as a test, and feeds every slot X that has an X_data partner once
// per row of that table.
class TestModelCheckerCanopen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test slot. Auto-correction is left enabled, yet lineChecks still
    // asserts that no row reports a correction, so none of the findings below may be
    // auto-corrected silently.
    void initTestCase()
    {
        initApplication();
        setAutoCorrectionDisabled(false);
    }

    void lineChecks_data();
    void lineChecks();
    // Checks that the EMCY routing error is reported by one checker at most once across lines, and
    // that a consumer on another line satisfies it.
    void emcyRoutingReportedOnce();
    void stackVersion_data();
    void stackVersion();
    void versionReader();
};

void TestModelCheckerCanopen::lineChecks_data()
{
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<quint8>("line");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<quint32>("errors");

    // Shorthand for a read-write entry of type 7, which the expected messages report as
    // UNSIGNED32.
    const auto u32 = [](const QString &value) { return sub(7, QStringLiteral("rw"), value); };
    // Wraps one general-setting write as a row setup. The QVERIFY inside only records a failure,
    // so lineChecks checks currentTestFailed right after running the setup.
    const auto setting = [](const QString &item, const QString &value) {
        return ProjectSetup([item, value](ObjectDataBase &db) { QVERIFY(db.setGeneralSetting(item, value)); });
    };

    QTest::newRow("clean line 0") << ProjectSetup([](ObjectDataBase &) {}) << quint8(0) << QStringList() << 0u;

    // Of eleven entries only two fail: "0x1G" is no hex number and "abc" is no REAL32. An empty
    // value, 1.5 as REAL32, a lowercase $nodeid, 4294967295 as the UNSIGNED32 maximum and the
    // leading-zero "010" all pass.
    QTest::newRow("default values")
        << ProjectSetup([u32](ObjectDataBase &db) {
               QVERIFY(addObject(db, 0, 0x2000, 9,
                                 {{0, countEntry(QStringLiteral("11"))},
                          {1, u32(QStringLiteral("$NODEID+0x180"))},
                          {2, u32(QStringLiteral("0x1G"))},
                          {3, sub(4, QStringLiteral("rw"), QStringLiteral("0xFFFFFFFF"))},
                          {4, sub(4, QStringLiteral("rw"), QStringLiteral("-5"))},
                          {5, u32(QString())},
                          {6, sub(8, QStringLiteral("rw"), QStringLiteral("1.5"))},
                          {7, sub(8, QStringLiteral("rw"), QStringLiteral("abc"))},
                          {8, sub(9, QStringLiteral("ro"), QStringLiteral("text"), 1)},
                          {9, u32(QStringLiteral("$nodeid+1"))},
                          {10, sub(5, QStringLiteral("rw"), QStringLiteral("010"))},
                          {11, u32(QStringLiteral("4294967295"))}}));
           })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Value conversion failed with Object 0x2000-0x2. The value \"0x1G\" is no number of the data type UNSIGNED32."),
                       errorPrefix + QStringLiteral("Value conversion failed with Object 0x2000-0x7. The value \"abc\" is no number of the data type REAL32.")}
        << 2u;

    // The node-id terms gen_objdict.c, userOverwriteCobIdSettings and the EDS give as the sum
    // they are pass; every other is refused by name, also as a limit or current value.
    QTest::newRow("node-id terms")
        << ProjectSetup([u32](ObjectDataBase &db) {
               // A current value is checked separately from the default. Its finding says "current
               // value:" instead of "Value conversion failed".
               Sub current = u32(QStringLiteral("0x100"));
               current.currentvalue = QStringLiteral("$NODEID * 2");
               // Accepted terms are a constant plus $NODEID in either order, $NODEID alone, and
               // any letter case. Rejected are multiplication, subtraction and a sum of three
               // terms, even though that sum uses only additions.
               QVERIFY(addObject(db, 0, 0x2000, 9,
                                 {{0, countEntry(QStringLiteral("7"))},
                                  {1, u32(QStringLiteral("0x180 + $NODEID"))},
                                  {2, u32(QStringLiteral("$nodeid+0x600"))},
                                  {3, u32(QStringLiteral("$NODEID"))},
                                  {4, u32(QStringLiteral("0x100 + 2 * $NODEID"))},
                                  {5, u32(QStringLiteral("0x200 - $NODEID"))},
                                  {6, current},
                                  {7, u32(QStringLiteral("0x100 + 0x80 + $NODEID"))}}));
           })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Value conversion failed with Object 0x2000-0x4. The value \"0x100 + 2 * $NODEID\" is no node-ID term the generated sources compute; write $NODEID+offset."),
                       errorPrefix + QStringLiteral("Value conversion failed with Object 0x2000-0x5. The value \"0x200 - $NODEID\" is no node-ID term the generated sources compute; write $NODEID+offset."),
                       errorPrefix + QStringLiteral("Object 0x2000-0x6: current value: The value \"$NODEID * 2\" is no node-ID term the generated sources compute; write $NODEID+offset."),
                       errorPrefix + QStringLiteral("Value conversion failed with Object 0x2000-0x7. The value \"0x100 + 0x80 + $NODEID\" is no node-ID term the generated sources compute; write $NODEID+offset.")}
        << 4u;

    // Each value the outputs carry must fit its type; limits count only while their check is on.
    // Line 0 has the node-id 1.
    QTest::newRow("values beyond their data type")
        << ProjectSetup([](ObjectDataBase &db) {
               // 0x10000 is 65536, one above the UNSIGNED16 maximum, so only the current value
               // fails; the default 1 fits.
               Sub current = sub(6, QStringLiteral("rw"), QStringLiteral("1"));
               current.currentvalue = QStringLiteral("0x10000");
               // Limits of -1 and 256 lie outside UNSIGNED8, but limitineds stays false and
               // limit_check is off, so no finding appears. The next row turns both on to contrast
               // this.
               Sub limitsOff = sub(5, QStringLiteral("rw"), QStringLiteral("1"));
               limitsOff.lowlimit = QStringLiteral("-1");
               limitsOff.uplimit = QStringLiteral("256");
               // With node-id 1, $NODEID+0xFF gives 256, one past the UNSIGNED8 range, and fails;
               // $NODEID+0xFE gives 255 and fits. The range check therefore runs on the value
               // after the node-id is added.
               QVERIFY(addObject(db, 0, 0x2000, 9,
                                 {{0, countEntry(QStringLiteral("7"))},
                                  {1, sub(5, QStringLiteral("rw"), QStringLiteral("300"))},
                                  {2, sub(2, QStringLiteral("rw"), QStringLiteral("-200"))},
                                  {3, sub(7, QStringLiteral("rw"), QStringLiteral("0x123456789"))},
                                  {4, sub(5, QStringLiteral("rw"), QStringLiteral("$NODEID+0xFF"))},
                                  {5, sub(5, QStringLiteral("rw"), QStringLiteral("$NODEID+0xFE"))},
                                  {6, current},
                                  {7, limitsOff}}));
               // 64-bit and boolean values have no array of the stack, yet must fit too.
               QVERIFY(addVar(db, 0, 0x2001, sub(21, QStringLiteral("rw"), QStringLiteral("9223372036854775808"))));
               // BOOLEAN allows 0 to 1, so 2 fails. 0x2001 holds 2^63, one above the INTEGER64
               // maximum, and also draws the unsupported-type error, which the list expects last,
               // after all value findings.
               QVERIFY(addVar(db, 0, 0x2002, sub(1, QStringLiteral("rw"), QStringLiteral("2"))));
           })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Value conversion failed with Object 0x2000-0x1. The value 300 does not fit the data type UNSIGNED8 (0 to 255)."),
                       errorPrefix + QStringLiteral("Value conversion failed with Object 0x2000-0x2. The value -200 does not fit the data type INTEGER8 (-128 to 127)."),
                       errorPrefix + QStringLiteral("Value conversion failed with Object 0x2000-0x3. The value 0x123456789 does not fit the data type UNSIGNED32 (0 to 4294967295)."),
                       errorPrefix + QStringLiteral("Value conversion failed with Object 0x2000-0x4. The value $NODEID+0xFF does not fit the data type UNSIGNED8 (0 to 255)."),
                       errorPrefix + QStringLiteral("Object 0x2000-0x6: current value: The value 0x10000 does not fit the data type UNSIGNED16 (0 to 65535)."),
                       errorPrefix + QStringLiteral("Value conversion failed with Object 0x2001-0x0. The value 9223372036854775808 does not fit the data type INTEGER64 (-9223372036854775808 to 9223372036854775807)."),
                       errorPrefix + QStringLiteral("Value conversion failed with Object 0x2002-0x0. The value 2 does not fit the data type BOOLEAN (0 to 1)."),
                       errorPrefix + QStringLiteral("Object 0x2001-0x00: The data type INTEGER64 is not supported by the stack.")}
        << 8u;

    // With limit_check on and limitineds set, both limits are checked against INTEGER8: -129 and
    // 128 each lie one step outside -128..127, while the default 0 passes.
    QTest::newRow("limits beyond their data type")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(db.setGeneralSetting(QStringLiteral("limit_check"), QStringLiteral("1")));
               Sub limited = sub(2, QStringLiteral("rw"), QStringLiteral("0"));
               limited.limitineds = true;
               limited.lowlimit = QStringLiteral("-129");
               limited.uplimit = QStringLiteral("128");
               QVERIFY(addVar(db, 0, 0x2000, limited));
           })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Object 0x2000-0x0: lower limit: The value -129 does not fit the data type INTEGER8 (-128 to 127)."),
                       errorPrefix + QStringLiteral("Object 0x2000-0x0: upper limit: The value 128 does not fit the data type INTEGER8 (-128 to 127).")}
        << 2u;

    QTest::newRow("node-id missing on line 1")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addCleanCanopenLine(db, 1));
               // line 1's element is empty (a single value would serve every line)
               QVERIFY(db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1,")));
               QVERIFY(db.setGeneralSetting(QStringLiteral("co_node_id_fct"), QString()));
           })
        << quint8(1)
        << QStringList{errorPrefix + QStringLiteral("CANopen basic Stack Settings: No Node-Id specified for line 1: Specify a number between 1 and 127, or 255 for LSS or a function name like e.g. readDipSwitch in the line below.")}
        << 1u;

    // Each bracket character yields its own error, so "readDipSwitch()" gives two.
    QTest::newRow("node-id function with brackets")
        << setting(QStringLiteral("co_node_id_fct"), QStringLiteral("readDipSwitch()")) << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("CANopen basic Stack Settings: The name of the NodeId function may not include a (."),
                       errorPrefix + QStringLiteral("CANopen basic Stack Settings: The name of the NodeId function may not include a ).")}
        << 2u;

    QTest::newRow("buffer sizes per line")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addCleanCanopenLine(db, 2));
               // lines 0 and 2: line 2 owns the second element; only text that is no decimal
               // number is wrong (a missing element takes the last, an empty one the default)
               QVERIFY(db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("64,0x40,5")));
               QVERIFY(db.setGeneralSetting(QStringLiteral("transmitbuffersize"), QStringLiteral("64,abc")));
           })
        << quint8(2)
        << QStringList{errorPrefix + QStringLiteral("Common Settings: CAN receive buffer size must be specified individually for each line."),
                       errorPrefix + QStringLiteral("Common Settings: CAN transmit buffer size must be specified individually for each line.")}
        << 2u;

    // With nmtmaster set to 2 on a project of two lines, a single co_ml_ms value is refused; the
    // message asks for one value per line, as in "0,1".
    QTest::newRow("ML master/slave settings")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addCleanCanopenLine(db, 1));
               QVERIFY(db.setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("2")));
               QVERIFY(db.setGeneralSetting(QStringLiteral("co_ml_ms"), QStringLiteral("0")));
           })
        << quint8(1)
        << QStringList{errorPrefix + QStringLiteral("General Settings: The ML master/slave settings size must be specified individually for each line. (e.g 0,1)")}
        << 1u;

    // Without canfd_supported, 0x1000 given as an object with one entry is refused, because the
    // plain CANopen rule asks for a variable.
    QTest::newRow("device type as array without CAN FD")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addObject(db, 0, 0x1000, 8, {{0, countEntry(QStringLiteral("1"))}, {1, sub(7, QStringLiteral("ro"), QStringLiteral("0"))}}));
           })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Object 0x1000 (Device Type) must be a VARIABLE according to the CANopen specification.")}
        << 1u;

    // With CAN FD on, the deleted 0x1000 yields both the ARRAY finding and the missing-object
    // finding, so the type check runs even when the object is absent. The heartbeat finding shows
    // that the clean line has no 0x100C either.
    QTest::newRow("mandatory objects missing with CAN FD")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(db.setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
               QVERIFY(db.deleteIndex(0, 0x1000));
               QVERIFY(db.deleteIndex(0, 0x1001));
               QVERIFY(db.deleteIndex(0, 0x1017));
           })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Object 0x1000 (Device Type) must be an ARRAY according to the CANopen FD specification."),
                       errorPrefix + QStringLiteral("Object 0x1000 (Device Type) does not exist, but it is mandatory according to CANopen specification."),
                       errorPrefix + QStringLiteral("Object 0x1001 (Error Register) does not exist, but it is mandatory according to CANopen specification."),
                       errorPrefix + QStringLiteral("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory.")}
        << 4u;

    // " 3 " is read as 3 despite the blanks and exceeds the two entries of 0x1F81. 0x1016 claims
    // four entries but lacks subindex 3, which is reported as a gap.
    QTest::newRow("slave assignment and gaps")
        << ProjectSetup([u32](ObjectDataBase &db) {
               QVERIFY(db.setGeneralSetting(QStringLiteral("max_slave_assignment"), QStringLiteral(" 3 ")));
               QVERIFY(addObject(db, 0, 0x1F81, 8, {{0, countEntry(QStringLiteral("2"))}, {1, u32(QStringLiteral("0"))}, {2, u32(QStringLiteral("0"))}}));
               QVERIFY(addObject(db, 0, 0x1016, 8,
                                 {{0, countEntry(QStringLiteral("4"))}, {1, u32(QStringLiteral("0"))}, {2, u32(QStringLiteral("0"))}, {4, u32(QStringLiteral("0"))}}));
           })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Object 0x1f81: Value of 'max slave Assigment count' may not exceed number of subindices of object 0x1f81."),
                       errorPrefix + QStringLiteral("Object 0x1016 may not have gaps.")}
        << 2u;

    // The 0x1005 value sets the SYNC producer bit named in the message, and the clean line has no
    // 0x1006, so one error results.
    QTest::newRow("SYNC producer without cycle period")
        << ProjectSetup([u32](ObjectDataBase &db) { QVERIFY(addVar(db, 0, 0x1005, u32(QStringLiteral("0x40000080")))); })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Object 0x1006 must be present, if SYNC producer bit is set in object 0x1005.")}
        << 1u;

    // CAN FD needs 0x1000 as an array, so the row supplies one first; this keeps the USDO finding
    // the only error. "0x0" is read as hex zero.
    QTest::newRow("USDO server without connections")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(db.setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
               QVERIFY(addObject(db, 0, 0x1000, 8, {{0, countEntry(QStringLiteral("1"))}, {1, sub(7, QStringLiteral("ro"), QStringLiteral("0"))}}));
               QVERIFY(db.setGeneralSetting(QStringLiteral("usdo_server_enabled"), QStringLiteral("1")));
               QVERIFY(db.setGeneralSetting(QStringLiteral("usdo_server_cnt"), QStringLiteral("0x0")));
           })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Number of USDO server connections must be at least 1.")}
        << 1u;

    // Shared setup for the two store rows, which differ only in who handles auto-store. Subentries
    // 1 to 3 hold 2, 4 and an empty value; the empty value is never reported.
    const auto storeObjects = [u32](const QString &byApplication) {
        return ProjectSetup([u32, byApplication](ObjectDataBase &db) {
            QVERIFY(db.setGeneralSetting(QStringLiteral("1010autostore_by_application"), byApplication));
            QVERIFY(addObject(db, 0, 0x1010, 8,
                              {{0, countEntry(QStringLiteral("3"))}, {1, u32(QStringLiteral("2"))}, {2, u32(QStringLiteral("4"))}, {3, u32(QString())}}));
        });
    };
    // When the stack handles storing, only 0 and 1 are allowed, so both 2 and 4 fail.
    QTest::newRow("store values handled by the stack")
        << storeObjects(QStringLiteral("0")) << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Object 0x1010:1 only default values between 0 and 1 are supported. Enable CO_AUTO_STORE_HANDLED_BY_APPLICATION to support other values"),
                       errorPrefix + QStringLiteral("Object 0x1010:2 only default values between 0 and 1 are supported. Enable CO_AUTO_STORE_HANDLED_BY_APPLICATION to support other values")}
        << 2u;
    // When the application handles storing, the range widens to 0..3, so only 4 fails.
    QTest::newRow("store values handled by the application")
        << storeObjects(QStringLiteral("1")) << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Object 0x1010:2 only default values between 0 and 3 are supported.")}
        << 1u;

    // A master without 0x102A draws only a warning. The expected list holds it while the error
    // count stays 0, so warnings never add to the count.
    QTest::newRow("NMT master without inhibit time") << setting(QStringLiteral("nmtmaster"), QStringLiteral("1")) << quint8(0)
        << QStringList{QStringLiteral("Warning: Object 0x102a: The object 0x102A (NMT inhibit time) is highly recommended for masters. It may be added via 'Add Communication Service'.")}
        << 0u;

    // Vendor-ID equal to ModelChecker::OwnVendorId, written in lowercase hex, draws a production
    // warning. Empty product code and revision are errors, and a const serial number is a warning,
    // giving two errors among four findings.
    QTest::newRow("identity object")
        << ProjectSetup([](ObjectDataBase &db) {
               Sub serial = sub(7, QStringLiteral("const"), QStringLiteral("1"), 1);
               QVERIFY(addObject(db, 0, 0x1018, 9,
                                 {{0, countEntry(QStringLiteral("4"))},
                          {1, sub(7, QStringLiteral("ro"), QStringLiteral("0x%1").arg(ModelChecker::OwnVendorId, 0, 16))},
                          {2, sub(7, QStringLiteral("ro"), QString())},
                          {3, sub(7, QStringLiteral("ro"), QString())},
                          {4, serial}}));
           })
        << quint8(0)
        << QStringList{QStringLiteral("<strong>Warning: Object 0x1018-0x01: The vendor-ID 0x%1 (Vorlin) may not be used for production. </strong>")
                           .arg(ModelChecker::OwnVendorId, 0, 16),
                       errorPrefix + QStringLiteral("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
                       errorPrefix + QStringLiteral("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty."),
                       QStringLiteral("<strong>Warning</strong>: Object 0x1018: The implementation type of subindex 4 (serial number) is 'Managed Const'. This is not useful in most cases.")}
        << 2u;

    // Deleting 0x1018 entirely is reported only as an empty vendor-ID, not as empty product code
    // or revision.
    QTest::newRow("identity object without vendor-ID")
        << ProjectSetup([](ObjectDataBase &db) { QVERIFY(db.deleteIndex(0, 0x1018)); }) << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Object 0x1018-0x01: The value of subindex 1 (vendor-ID) is empty.")}
        << 1u;

    // 0x1003 without 0x1014 on the line is refused.
    QTest::newRow("error field without EMCY producer")
        << ProjectSetup([u32](ObjectDataBase &db) { QVERIFY(addObject(db, 0, 0x1003, 8, {{0, countEntry(QStringLiteral("1"))}, {1, u32(QStringLiteral("0"))}})); })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Object 0x1003: This object can only be used, if object 0x1014 exists as well.")}
        << 1u;

    // 0x81 passes, while both 0 and the empty value are refused with the same message, so an empty
    // entry is treated as zero.
    QTest::newRow("emergency consumer entries")
        << ProjectSetup([u32](ObjectDataBase &db) {
               QVERIFY(addObject(db, 0, 0x1028, 8,
                                 {{0, countEntry(QStringLiteral("3"))}, {1, u32(QStringLiteral("0x81"))}, {2, u32(QStringLiteral("0"))}, {3, u32(QString())}}));
           })
        << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Object 0x1028-2: The value of this sub index may not be 0x00000000."),
                       errorPrefix + QStringLiteral("Object 0x1028-3: The value of this sub index may not be 0x00000000.")}
        << 2u;

    // Setting only the PDO indication function is refused, because both event indication functions
    // must be present together.
    QTest::newRow("one indication function") << setting(QStringLiteral("fct_pdo"), QStringLiteral("pdoInd")) << quint8(0)
        << QStringList{errorPrefix + QStringLiteral("Both static RPDO and TPDO event indication functions have to be defined.")}
        << 1u;
    // The same single function passes with V4 core headers, so the pairing rule is waived there.
    QTest::newRow("one indication function with V4 headers")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(db.setGeneralSetting(QStringLiteral("fct_pdo"), QStringLiteral("pdoInd")));
               QVERIFY(db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
           })
        << quint8(0) << QStringList() << 0u;

    // Builds three PDO communication objects and their mapping objects at index +0x200. Only
    // 0x1800 with $NODEID+0x180 follows the pre-defined set. The fixed 0x280 and the offset 0x381
    // each draw a warning, followed by one closing note, and all findings are warnings.
    QTest::newRow("pre-defined connection set")
        << ProjectSetup([u32](ObjectDataBase &db) {
               const QMap<quint16, QString> cobIds{{0x1800, QStringLiteral("$NODEID+0x180")},
                                                   {0x1801, QStringLiteral("0x280")},
                                                   {0x1802, QStringLiteral("$NODEID+0x381")}};
               for (auto it = cobIds.cbegin(); it != cobIds.cend(); ++it) {
                   QVERIFY(addObject(db, 0, it.key(), 9,
                                     {{0, countEntry(QStringLiteral("2"))}, {1, u32(it.value())}, {2, sub(5, QStringLiteral("rw"), QStringLiteral("255"))}}));
                   QVERIFY(addObject(db, 0, it.key() + 0x200, 9,
                                     {{0, countEntry(QStringLiteral("1"))}, {1, sub(7, QStringLiteral("const"), QStringLiteral("0x00050008"), 1)}}));
               }
           })
        << quint8(0)
        << QStringList{QStringLiteral("Warning: Object 0x1801-0x01: The COB-ID for this PDO does not follow the pre-defined connection set."),
                       QStringLiteral("Warning: Object 0x1802-0x01: The COB-ID for this PDO does not follow the pre-defined connection set."),
                       QStringLiteral("Enable CANopen Stack Settings -> Overwrite pre-defined connection set and call userOverwriteCobIdSettings() to use these COB-ID settings.\n\n")}
        << 0u;
}

void TestModelCheckerCanopen::lineChecks()
{
    QFETCH(ProjectSetup, setup);
    QFETCH(quint8, line);
    QFETCH(QStringList, expected);
    QFETCH(quint32, errors);

    auto db = newProject();
    QVERIFY(db);
    QVERIFY(addCleanCanopenLine(*db, 0));
    setup(*db); // a row's setup verifies its own writes
    // A failed setup write would leave a half-built project, so the check is skipped to avoid
    // misleading mismatches on top of the real failure.
    if (QTest::currentTestFailed())
        return;

    // The checker reads the line's own description and leaves the current line alone.
    db->setCurrentLine(31);
    // A fresh checker per row keeps once-only reports from earlier rows from hiding findings here.
    ModelChecker checker;
    // Messages collects what the checker emits and must exist before the check runs.
    Messages messages(checker);
    bool corrected = false;
    const quint32 count = checker.checkCANopenLine(line, db.get(), &corrected);
    // Expected lists omit the two stack-path notes, which are verified on their own below.
    compareFindings(messages, count, expected, errors);
    if (QTest::currentTestFailed())
        return;
    // No row's findings may be auto-corrected, even though initTestCase enabled correction.
    QVERIFY(!corrected);
    // Both notes about the missing stack path come, and they are not errors.
    QVERIFY(messages.list.contains(stackFolderInfo));
    QVERIFY(messages.list.contains(stackFolderHint));
    // The checker must leave the project's current line untouched, even when it checks a different
    // line.
    QCOMPARE(db->getCurrentLine(), quint8(31));
}

void TestModelCheckerCanopen::emcyRoutingReportedOnce()
{
    auto db = newProject();
    QVERIFY(db);
    QVERIFY(addCleanCanopenLine(*db, 0));
    QVERIFY(addCleanCanopenLine(*db, 1));
    QVERIFY(db->setGeneralSetting(QStringLiteral("emcy_routing"), QStringLiteral("1")));
    QVERIFY(addVar(*db, 0, 0x1014, sub(7, QStringLiteral("ro"), QStringLiteral("$NODEID+0x80"))));

    const QString routing = errorPrefix + QStringLiteral("Both EMCY producer objects and EMCY consumer objects must be present to use EMCY routing.");
    ModelChecker checker;
    Messages messages(checker);
    // The first check reports the routing error once and counts it.
    QCOMPARE(checker.checkCANopenLine(0, db.get(), nullptr), 1u);
    QCOMPARE(checker.checkCANopenLine(1, db.get(), nullptr), 0u);
    QCOMPARE(messages.list.count(routing), 1);

    // With a consumer on some line the routing is complete.
    QVERIFY(addObject(*db, 1, 0x1028, 8, {{0, countEntry(QStringLiteral("1"))}, {1, sub(7, QStringLiteral("rw"), QStringLiteral("0x81"))}}));
    ModelChecker second;
    QCOMPARE(second.checkCANopenLine(0, db.get(), nullptr), 0u);
}

void TestModelCheckerCanopen::stackVersion_data()
{
    QTest::addColumn<QString>("stackPath"); // relative to the project folder; "<abs>" = the stack folder
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<quint32>("errors");

    // Message expected when no version can be read from the file; both the malformed document and
    // the one without the element lead here.
    const QString older = QStringLiteral(
        "<strong><font color='red'>Error: </font></strong>Version of installed stack does not fit. It requires an older version of the tool. Cannot generate files.");

    // The tool's own version is 4.2, as the mismatch message below states, so 4.2 matches.
    QTest::newRow("matching") << QStringLiteral("stack") << QList<QByteArray>{featureInfo("4.2")} << QStringList() << 0u;
    // The absolute stack path works like the relative one, and the blanks around the version are
    // trimmed before comparing.
    QTest::newRow("matching with blanks") << QStringLiteral("<abs>")
                                          << QList<QByteArray>{featureInfo(" \n 4.2\n ")} << QStringList() << 0u;
    // Two files that both require 4.1 still give one error, not one per file.
    QTest::newRow("other version, reported once")
        << QStringLiteral("stack") << QList<QByteArray>{featureInfo("4.1"), featureInfo("4.1")}
        << QStringList{QStringLiteral("<strong><font color='red'>Error: </font></strong>Version of installed stack does not fit. It requires tool version 4.1. Cannot generate files. This is version 4.2.")}
        << 1u;
    // The closing tag of required_tool_version is absent, so the document is not well-formed.
    QTest::newRow("not well-formed") << QStringLiteral("stack") << QList<QByteArray>{QByteArray("<featureinfo><required_tool_version>4.2</featureinfo>")}
                                     << QStringList{older} << 1u;
    QTest::newRow("without the element") << QStringLiteral("stack") << QList<QByteArray>{QByteArray("<featureinfo/>")}
                                         << QStringList{older} << 1u;
    // Only readme.xml is left, which does not match the *_featureinfo_* pattern. The result is an
    // info note, not an error, with <abs> replaced by the real path.
    QTest::newRow("no feature-info file") << QStringLiteral("stack") << QList<QByteArray>()
                                          << QStringList{QStringLiteral("Info: No *_featureinfo_*.xml file found in protocol stack folder <abs>. Cannot check if generated code fits to installed stack/framework.")}
                                          << 0u;
    // An empty path never reaches the files and gives only the two stack-path notes.
    QTest::newRow("empty path") << QString() << QList<QByteArray>{featureInfo("4.1")}
                                << QStringList{stackFolderInfo, stackFolderHint} << 0u;
    // A relative path is resolved against the project folder; "missing" names no folder, so the
    // result matches the empty-path row.
    QTest::newRow("relative path to nowhere") << QStringLiteral("missing") << QList<QByteArray>{featureInfo("4.1")}
                                              << QStringList{stackFolderInfo, stackFolderHint} << 0u;
}

void TestModelCheckerCanopen::stackVersion()
{
    QFETCH(QString, stackPath);
    QFETCH(QList<QByteArray>, files);
    QFETCH(QStringList, expected);
    QFETCH(quint32, errors);

    QTemporaryDir project;
    QVERIFY(project.isValid());
    // The stack folder is created for every row, so rows whose path never resolves still have
    // files that the checker must not read.
    QVERIFY(QDir(project.path()).mkdir(QStringLiteral("stack")));
    // canonicalPath returns an empty string for a folder that does not exist, so it is called only
    // after mkdir. It resolves links in the temporary path so the text matches what the checker
    // reports.
    const QString stackFolder = QDir(project.path() + QStringLiteral("/stack")).canonicalPath();
    // Files are named canopen_featureinfo_0.xml, canopen_featureinfo_1.xml and so on, which
    // matches the pattern the checker searches for.
    for (int i = 0; i < files.size(); ++i)
        QVERIFY(writeFile(stackFolder + QStringLiteral("/canopen_featureinfo_%1.xml").arg(i), files.at(i)));
    // Decoy file requiring 1.0; if the checker read every XML file, each row would report a
    // mismatch.
    QVERIFY(writeFile(stackFolder + QStringLiteral("/readme.xml"), featureInfo("1.0")));
    // Replaces the "<abs>" marker with the absolute stack folder, both in the path and in the
    // expected texts.
    if (stackPath == QLatin1String("<abs>"))
        stackPath = stackFolder;
    for (QString &text : expected)
        text.replace(QLatin1String("<abs>"), stackFolder);

    ModelChecker checker;
    Messages messages(checker);
    // Gives the checker the project folder that relative stack paths resolve against. Its own
    // messages are then discarded, so only the version check's output is compared.
    checker.checkCommon(nullptr, project.path());
    messages.list.clear();
    checker.checkInstalledStackVersion(stackPath);
    // Compares the exact list, including order and the absence of any extra note.
    QCOMPARE(messages.list, expected);
    // Only error messages count, so the info rows expect 0 here even though they produce messages.
    QCOMPARE(messages.errors().size(), int(errors));
}

void TestModelCheckerCanopen::versionReader()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("a_featureinfo_1.xml"));
    // Holds two version elements; the first, 4.3, is the one read.
    QVERIFY(writeFile(good, "<f><required_tool_version>4.3</required_tool_version><required_tool_version>9.9</required_tool_version></f>"));

    VersionReader reader;
    // Before any file is set, the reader answers "0.0".
    QCOMPARE(reader.readRequiredToolVersion(), QStringLiteral("0.0"));
    QVERIFY(reader.setFile(good));
    QCOMPARE(reader.readRequiredToolVersion(), QStringLiteral("4.3"));
    // A missing file is refused and the previous one stays.
    QVERIFY(!reader.setFile(dir.filePath(QStringLiteral("missing.xml"))));
    QCOMPARE(reader.readRequiredToolVersion(), QStringLiteral("4.3"));

    const QString elementChild = dir.filePath(QStringLiteral("b_featureinfo_1.xml"));
    // An element holding a child element instead of text.
    QVERIFY(writeFile(elementChild, "<f><required_tool_version><v>4.2</v></required_tool_version></f>"));
    QVERIFY(reader.setFile(elementChild));
    // Only direct text counts, so the nested 4.2 is ignored and an empty string results.
    QCOMPARE(reader.readRequiredToolVersion(), QString());
}

QTEST_GUILESS_MAIN(TestModelCheckerCanopen)
#include "tst_modelchecker_canopen.moc"
