// PDO and SRDO checks of a CANopen line: mapping entries, PDO sizes, communication objects,
// TPDO timing, the disabling of empty dynamic TPDOs, SRDOs and the mapping-flag verdicts.

#include "modelcheckerfixture.h"

using namespace fixture;

namespace {

// Mappable application objects: 0x6000 two UNSIGNED8 (rw), 0x6001 UNSIGNED16 (rw, wo),
// 0x6002 UNSIGNED32 (rwr), 0x6003 UNSIGNED8 that may not be mapped, 0x6004 an application
// variable.
[[nodiscard]] bool addMappedObjects(ObjectDataBase &db)
{
    // Every sub-index built by this lambda has the default value "0" and passes through
    // mappable(), and impl defaults to 0. Only 0x6003 is built with sub() directly, which the
    // "unmappable object" row relies on. Only 0x6004 gets impl 2, and that is its one difference
    // from 0x6000. It is also the one difference between the accepted and the refused
    // application-variable entries in the SRDO row.
    const auto entry = [](quint16 type, const QString &access, quint8 impl = 0) {
        return mappable(sub(type, access, QStringLiteral("0"), impl));
    };
    // The && chain stops at the first failing addObject, so on false the later objects are absent;
    // callers wrap the call in QVERIFY so the row fails at once. Each sub-index 0 count matches
    // the entries given, e.g. "2" for the two sub-indices of 0x6000.
    return addObject(db, 0, 0x6000, 8,
              {{0, countEntry(QStringLiteral("2"))}, {1, entry(5, QStringLiteral("rw"))}, {2, entry(5, QStringLiteral("rw"))}})
        && addObject(db, 0, 0x6001, 8,
              {{0, countEntry(QStringLiteral("2"))}, {1, entry(6, QStringLiteral("rw"))}, {2, entry(6, QStringLiteral("wo"))}})
        && addObject(db, 0, 0x6002, 8, {{0, countEntry(QStringLiteral("1"))}, {1, entry(7, QStringLiteral("rwr"))}})
        && addObject(db, 0, 0x6003, 8,
              {{0, countEntry(QStringLiteral("1"))}, {1, sub(5, QStringLiteral("rw"), QStringLiteral("0"))}})
        && addObject(db, 0, 0x6004, 8, {{0, countEntry(QStringLiteral("1"))}, {1, entry(5, QStringLiteral("rw"), 2)}});
}

// Builds a PDO communication object with the COB-ID text in sub-index 1 and the fixed value 255 in
// sub-index 2, then merges any extra sub-indices. The COB-ID is stored as text, so "$NODEID+0x200"
// reaches the checker exactly as written.
[[nodiscard]] bool addPdoComm(ObjectDataBase &db, quint16 index, const QString &cobId, const QMap<quint8, Sub> &extra = {})
{
    QMap<quint8, Sub> subs{{0, countEntry(QStringLiteral("2"))},
                           {1, sub(7, QStringLiteral("rw"), cobId)},
                           {2, sub(5, QStringLiteral("rw"), QStringLiteral("255"))}};
    // QMap::insert replaces an existing key, so extra can override sub-indices 1 and 2 as well as
    // add new ones; the "communication defaults" row passes an empty COB-ID and replaces both.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        subs.insert(it.key(), it.value());
    // Sub-index 0 becomes the highest key, not the number of entries: the timing rows add
    // sub-indices 3 and 5, so sub-index 0 reads "5" although sub-index 4 is absent. subs always
    // holds keys 0 to 2, so lastKey() never runs on an empty map.
    subs[0] = countEntry(QString::number(subs.lastKey()));
    return addObject(db, 0, index, 9, subs);
}

// A mapping object; "const" access makes it static, "rw" dynamic.
[[nodiscard]] bool addPdoMap(ObjectDataBase &db, quint16 index, const QString &count, const QStringList &entries,
               const QString &access = QStringLiteral("const"))
{
    // Static (const) mapping gets impl 1 on every sub-index and any other access gets impl 0. All
    // sub-indices share one access and impl, so a mixed mapping must be made by overwriting one
    // afterwards, as the "mixed access types" row does.
    const quint8 impl = access == QLatin1String("const") ? 1 : 0;
    // Sub-index 0 takes the count text as given, not entries.size(). Rows can therefore declare
    // more entries than listed (4 for 3), fewer (2 for 3) or 0xFE.
    QMap<quint8, Sub> subs{{0, sub(5, access, count, impl)}};
    // Entries fill sub-indices 1 upwards in list order; an empty list leaves only sub-index 0.
    for (int i = 0; i < entries.size(); ++i)
        subs.insert(quint8(i + 1), sub(7, access, entries.at(i), impl));
    return addObject(db, 0, index, 9, subs);
}

// Returns times copies of entry; a count of zero or less gives an empty list.
QStringList repeat(const QString &entry, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list << entry;
    return list;
}

// Expected as a finding of its own right after the pre-defined connection set warning. It ends in
// two line breaks, which must match exactly because QCOMPARE compares the whole findings list.
const QString predefinedNote = QStringLiteral(
    "Enable CANopen Stack Settings -> Overwrite pre-defined connection set and call userOverwriteCobIdSettings() to use these COB-ID settings.\n\n");

} // namespace

// QtTest runs checks once per row of checks_data and emptyDynamicTpdoDisabled once per row of its
// own table, calling init before each row.
class TestModelCheckerPdo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initApplication runs once, before the first row of either test function.
    void initTestCase() { initApplication(); }
    // Runs before every row, so a row that switched auto-correction off does not leave it off for
    // the rows after it.
    void init() { setAutoCorrectionDisabled(false); }

    void checks_data();
    void checks();
    void emptyDynamicTpdoDisabled_data();
    void emptyDynamicTpdoDisabled();
};

void TestModelCheckerPdo::checks_data()
{
    addLineCheckColumns();

    // Both directions pass. 0x1600 maps 0x6000:01 (8 bits) and 0x6001:01 (16 bits), 24 bits of rw
    // objects. 0x1A00 maps rwr 0x6002:01 (32 bits) and 0x6000:02 (8 bits), 40 bits. Each entry
    // reads index, sub-index and bit length: 0x60010110 is 0x6001, sub 0x01, 0x10 = 16 bits.
    QTest::newRow("static RPDO and TPDO pass")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("2"), {QStringLiteral("0x60000108"), QStringLiteral("0x60010110")}));
               QVERIFY(addPdoComm(db, 0x1800, QStringLiteral("$NODEID+0x180")));
               QVERIFY(addPdoMap(db, 0x1A00, QStringLiteral("2"), {QStringLiteral("0x60020120"), QStringLiteral("0x60000208")}));
           })
        << false << QStringList() << 0u;

    // Each PDO object needs its partner 0x200 away, 0x1400 for 0x1600 and 0x1A00 for 0x1800. A
    // missing partner is reported from either side, and the second message writes the index in
    // lower case.
    QTest::newRow("missing partner objects")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("1"), {QStringLiteral("0x60000108")}));
               QVERIFY(addPdoComm(db, 0x1800, QStringLiteral("$NODEID+0x180")));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x1600: The corresponding PDO communication parameter object 0x1400 does not exist."),
                       errorPrefix + QStringLiteral("Object 0x1800: The corresponding PDO mapping object 0x1a00 does not exist.")}
        << 2u;

    // 8 entries of 8 bits give 64 bits, exactly the 8 data bytes of a classical CAN frame.
    QTest::newRow("eight UNSIGNED8 entries fit classical CAN")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("8"), repeat(QStringLiteral("0x60000108"), 8)));
           })
        << false << QStringList() << 0u;

    // One more entry makes 72 bits; the expected message keeps its trailing blank.
    QTest::newRow("nine UNSIGNED8 entries exceed classical CAN")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("9"), repeat(QStringLiteral("0x60000108"), 9)));
           })
        << false << QStringList{errorPrefix + QStringLiteral("Object 0x1600: Size of PDO exceeds the limit. ")} << 1u;

    // The same 72 bits pass once canfd_supported is 1, since a CAN FD frame carries up to 64 data
    // bytes; this row also adds object 0x1000.
    QTest::newRow("nine UNSIGNED8 entries fit CAN FD")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(db.setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
               QVERIFY(addObject(db, 0, 0x1000, 8, {{0, countEntry(QStringLiteral("1"))}, {1, sub(7, QStringLiteral("ro"), QStringLiteral("0x191"))}}));
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("9"), repeat(QStringLiteral("0x60000108"), 9)));
           })
        << false << QStringList() << 0u;

    // Without the sub-index 0 correction only the first two entries count: 64 bits.
    QTest::newRow("entries above the count are not summed")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1800, QStringLiteral("$NODEID+0x180")));
               // Summing all three 32-bit entries would give 96 bits and a size error, and the row
               // expects none. The entry beyond sub-index 0 is therefore left out. It is a TPDO,
               // so the rwr object 0x6002:01 is accepted.
               QVERIFY(addPdoMap(db, 0x1A00, QStringLiteral("2"), repeat(QStringLiteral("0x60020120"), 3)));
           })
        << true << QStringList() << 0u;

    QTest::newRow("more entries declared than present")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               // Sub-index 0 claims 4 entries but only 3 exist; the expected text keeps its double
               // blank after the colon.
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("4"), repeat(QStringLiteral("0x60000108"), 3)));
           })
        << true << QStringList{errorPrefix + QStringLiteral("Object 0x1600:  Invalid number of mapping entries.")} << 1u;

    QTest::newRow("multiplexed PDO count is not checked")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               // With 0xFE in sub-index 0, neither a count mismatch nor a size error is reported,
               // although only three entries follow.
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("0xFE"), repeat(QStringLiteral("0x60000108"), 3)));
           })
        << false << QStringList() << 0u;

    QTest::newRow("mapping without entries")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("0"), {}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x1600 of line 0: The PDO mapping table does not contain any mapped object.")}
        << 1u;

    QTest::newRow("dummy entry counted, bitwise entry flagged")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               // 0x00050008 maps 8 bits of index 0x0005, with no 0x6000 sub-index behind it, and
               // raises no finding. 0x60000104 maps 4 bits of the 8-bit 0x6000:01. That gives a
               // too-small warning, a bitwise-mapping warning at granularity 8, and the row's one
               // error because bitwise mapping is off in the general settings.
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("2"), {QStringLiteral("0x00050008"), QStringLiteral("0x60000104")}));
           })
        << false
        << QStringList{QStringLiteral("Warning: Object 0x1600: The size of the mapped object 0x6000:01 is too small."),
                       QStringLiteral("<strong>Warning: </strong>Bitwise mapping cannot be used with a granularity of 8. Correct device description settings or PDO mapping."),
                       errorPrefix + QStringLiteral("Bitwise mapping not enabled in general settings. Correct general settings or PDO mapping.")}
        << 1u;

    QTest::newRow("bitwise mapping enabled with granularity 1")
        << ProjectSetup([](ObjectDataBase &db) {
               // With bitwise mapping on and Granularity 1, the same 4-bit entry leaves only the
               // size warning, so the count is 0.
               QVERIFY(db.setGeneralSetting(QStringLiteral("bitwise_mapping"), QStringLiteral("1")));
               QVERIFY(db.setDescriptionSetting(QStringLiteral("Granularity"), QStringLiteral("1")));
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("1"), {QStringLiteral("0x60000104")}));
           })
        << false << QStringList{QStringLiteral("Warning: Object 0x1600: The size of the mapped object 0x6000:01 is too small.")} << 0u;

    QTest::newRow("entry lengths against the data type")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               // 0x6001:01 is UNSIGNED16. A length of 0x08 is only a warning, while 0x20 (32 bits)
               // is an error, so the two entries for the same sub-index yield one of each.
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("2"), {QStringLiteral("0x60010108"), QStringLiteral("0x60010120")}));
           })
        << false
        << QStringList{QStringLiteral("Warning: Object 0x1600: The size of the mapped object 0x6001:01 is too small."),
                       errorPrefix + QStringLiteral("Object 0x1600: The size of the mapped object 0x6001:01 is too large.")}
        << 1u;

    QTest::newRow("access rights of mapped objects")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               // In the RPDO, rw 0x6000:01 passes and rwr 0x6002:01 is refused. The absent
               // 0x7000:01 gives two errors, one for existence and one for access. In the TPDO,
               // write-only 0x6001:02 is refused while rw 0x6000:01 passes, which makes four
               // errors in all.
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("3"),
                                 {QStringLiteral("0x60000108"), QStringLiteral("0x60020120"), QStringLiteral("0x70000108")}));
               QVERIFY(addPdoComm(db, 0x1800, QStringLiteral("$NODEID+0x180")));
               QVERIFY(addPdoMap(db, 0x1A00, QStringLiteral("2"), {QStringLiteral("0x60010210"), QStringLiteral("0x60000108")}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x1600: The access right of the mapped object 0x6002:01 does not fit for an RPDO."),
                       errorPrefix + QStringLiteral("Object 0x1600: The mapped object 0x7000:01 does not exist."),
                       errorPrefix + QStringLiteral("Object 0x1600: The access right of the mapped object 0x7000:01 does not fit for an RPDO."),
                       errorPrefix + QStringLiteral("Object 0x1a00: The access right of the mapped object 0x6001:02 does not fit for a TPDO.")}
        << 4u;

    QTest::newRow("unmappable object")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               // 0x6003 is the one object built without mappable(), so its entry is refused
               // although its type and access match the accepted 0x6000.
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("1"), {QStringLiteral("0x60030108")}));
           })
        << false << QStringList{errorPrefix + QStringLiteral("Object 0x1600: PDO mapping is not allowed for object 0x6003:01.")} << 1u;

    QTest::newRow("mixed access types in a mapping")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("2"), {QStringLiteral("0x60000108"), QStringLiteral("0x60000208")}));
               // addPdoMap wrote every sub-index as const. Overwriting sub-index 2 with ro access
               // puts const and ro side by side, which the single error reports.
               Sub entry = sub(7, QStringLiteral("ro"), QStringLiteral("0x60000208"));
               QVERIFY(db.addSubIndex(0, 0x1600, 2, entry));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x1600: All subindices of a PDO mapping object must have the same access type. (const for static mapping or rw for dynamic mapping")}
        << 1u;

    QTest::newRow("communication defaults not in the EDS")
        << ProjectSetup([](ObjectDataBase &db) {
               // writedefaulttoeds = 0 on the COB-ID and defaultineds = false on sub-index 2 each
               // produce one hint, and hints do not count, so 0 errors. The empty COB-ID passed to
               // addPdoComm is replaced by this sub-index before anything is stored.
               Sub cobId = sub(7, QStringLiteral("rw"), QStringLiteral("$NODEID+0x200"));
               cobId.writedefaulttoeds = 0;
               Sub type = sub(5, QStringLiteral("rw"), QStringLiteral("255"));
               type.defaultineds = false;
               QVERIFY(addPdoComm(db, 0x1400, QString(), {{1, cobId}, {2, type}}));
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("1"), {QStringLiteral("0x60000108")}));
           })
        << false
        << QStringList{QStringLiteral("<strong>Hint: </strong>Subindex 1 of 0x1400 should have its default value in the EDS file."),
                       QStringLiteral("<strong>Hint: </strong>Subindex 2 of 0x1400 should have its default value in the EDS file.")}
        << 0u;

    const auto timing = [](const QString &inhibit, const QString &event) {
        // Captures both strings by value, because the returned ProjectSetup is stored in the row
        // and run after this lambda has returned. The inhibit time goes to sub-index 3 and the
        // event timer to sub-index 5, both UNSIGNED16.
        return ProjectSetup([inhibit, event](ObjectDataBase &db) {
            QVERIFY(addMappedObjects(db));
            QVERIFY(addPdoComm(db, 0x1800, QStringLiteral("$NODEID+0x180"),
                               {{3, sub(6, QStringLiteral("rw"), inhibit)}, {5, sub(6, QStringLiteral("rw"), event)}}));
            QVERIFY(addPdoMap(db, 0x1A00, QStringLiteral("1"), {QStringLiteral("0x60000108")}));
        });
    };
    // Compared as plain numbers, 101 would still be below 1000, yet the warning stops between 100
    // and 101. The event timer therefore weighs ten times the inhibit value: 100 × 10 = 1000 is
    // not above 1000, while 101 × 10 = 1010 is. In CANopen units that is 1000 × 100 µs = 100 ms
    // against 100 ms.
    QTest::newRow("event timer not above inhibit time")
        << timing(QStringLiteral("1000"), QStringLiteral("100")) << false
        << QStringList{QStringLiteral("<strong>Warning: </strong>Subindex 3 and 5 of 0x1800: Event timer value should be greater than inhibit time value.")}
        << 0u;
    QTest::newRow("event timer above inhibit time") << timing(QStringLiteral("1000"), QStringLiteral("101")) << false << QStringList() << 0u;
    // An event timer of 0 raises no warning although it is below the inhibit time.
    QTest::newRow("event timer off") << timing(QStringLiteral("1000"), QStringLiteral("0")) << false << QStringList() << 0u;

    // 0x1301 and 0x1302 are SRDO communication objects and 0x1381 is the only mapping, so 0x1302
    // lacks 0x1382. Of the mapped objects only 0x6004 passes. 0x6000 is no application variable,
    // 0x6003 is neither an application variable nor mappable (two errors), and 0x7000 is absent.
    // The all-zero entries raise nothing.
    QTest::newRow("SRDOs")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addMappedObjects(db));
               QVERIFY(addObject(db, 0, 0x1301, 9, {{0, countEntry(QStringLiteral("1"))}, {1, sub(5, QStringLiteral("ro"), QStringLiteral("1"))}}));
               QVERIFY(addObject(db, 0, 0x1302, 9, {{0, countEntry(QStringLiteral("1"))}, {1, sub(5, QStringLiteral("ro"), QStringLiteral("1"))}}));
               QVERIFY(addObject(db, 0, 0x1381, 9,
                                 {{0, countEntry(QStringLiteral("6"))},
                          {1, sub(7, QStringLiteral("const"), QStringLiteral("0x60040108"), 1)},
                          {2, sub(7, QStringLiteral("const"), QStringLiteral("0x60000108"), 1)},
                          {3, sub(7, QStringLiteral("const"), QStringLiteral("0x60030108"), 1)},
                          {4, sub(7, QStringLiteral("const"), QStringLiteral("0x70000108"), 1)},
                          // Unused entries, as the SRDO creator leaves them: no mapping.
                          {5, sub(7, QStringLiteral("const"), QStringLiteral("0x00000000"), 1)},
                          {6, sub(7, QStringLiteral("const"), QStringLiteral("0"), 1)}}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x1302: The corresponding SRDO mapping object 0x1382 does not exist."),
                       errorPrefix + QStringLiteral("Object 0x1381: The object 0x6000:01 mapped into an SRDO must be an application variable."),
                       errorPrefix + QStringLiteral("Object 0x1381: The object 0x6003:01 mapped into an SRDO must be an application variable."),
                       errorPrefix + QStringLiteral("Object 0x1381: The PDO mapping must be enabled for object 0x6003:01 to use it in an SRDO."),
                       errorPrefix + QStringLiteral("Object 0x1381: The object 0x7000:01 mapped into an SRDO does not exist.")}
        << 5u;

    QTest::newRow("dynamic mapping with granularity 0")
        << ProjectSetup([](ObjectDataBase &db) {
               // Granularity 0 with a dynamic (rw) mapping gives one error about dynamic mapping,
               // although the single entry itself is valid.
               QVERIFY(db.setDescriptionSetting(QStringLiteral("Granularity"), QStringLiteral("0")));
               QVERIFY(addMappedObjects(db));
               QVERIFY(addPdoComm(db, 0x1400, QStringLiteral("$NODEID+0x200")));
               QVERIFY(addPdoMap(db, 0x1600, QStringLiteral("1"), {QStringLiteral("0x60000108")}, QStringLiteral("rw")));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Dynamic mapping cannot be used with a granularity of 0. Correct device description settings or PDO mapping.")}
        << 1u;
}

// runLineCheck is given db and corrected to fill for the current row. If it already failed,
// returning avoids a second, misleading failure. Otherwise no row of this table may end with
// corrected set.
void TestModelCheckerPdo::checks()
{
    // Owned here, so the project is freed when the row ends, whether or not it passed.
    std::unique_ptr<ObjectDataBase> db;
    bool corrected = false;
    runLineCheck(db, corrected);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!corrected);
}

void TestModelCheckerPdo::emptyDynamicTpdoDisabled_data()
{
    // The mapping object of commIndex is placed 0x200 above it, e.g. 0x1A01 for 0x1801.
    QTest::addColumn<quint16>("commIndex");
    QTest::addColumn<QString>("cobId");
    QTest::addColumn<bool>("autoCorrectionOff");
    QTest::addColumn<QString>("expectedCobId");
    QTest::addColumn<QStringList>("expected");

    // TPDO 2 has an rw mapping with no active entry, so bit 31 is added inside the offset:
    // $NODEID+0x280 becomes $NODEID+0x80000280, and corrected turns true.
    QTest::newRow("TPDO 2 disabled") << quint16(0x1801) << QStringLiteral("$NODEID+0x280") << false
                                     << QStringLiteral("$NODEID+0x80000280")
                                     << QStringList{QStringLiteral("<i>Corrected: Object 0x1801</i>: The COB-ID of this PDO has been disabled ($NODEID+0x80000280), because it does not contain active mapping entries.")};
    // The same project with auto-correction off: the COB-ID stays as stored and nothing is
    // reported.
    QTest::newRow("kept without auto-correction") << quint16(0x1801) << QStringLiteral("$NODEID+0x280") << true
                                                  << QStringLiteral("$NODEID+0x280") << QStringList();
    // A literal COB-ID that already has bit 31 set is not changed. Only the pre-defined connection
    // set warning and its note appear, and corrected stays false.
    QTest::newRow("already disabled") << quint16(0x1801) << QStringLiteral("0x80000280") << false
                                      << QStringLiteral("0x80000280")
                                      << QStringList{QStringLiteral("Warning: Object 0x1801-0x01: The COB-ID for this PDO does not follow the pre-defined connection set."),
                                                     predefinedNote};
    // TPDO 5 (0x1804 with mapping 0x1A04) is just as empty and dynamic, yet it is neither changed
    // nor reported.
    QTest::newRow("TPDO 5 is left alone") << quint16(0x1804) << QStringLiteral("$NODEID+0x280") << false
                                          << QStringLiteral("$NODEID+0x280") << QStringList();
}

void TestModelCheckerPdo::emptyDynamicTpdoDisabled()
{
    QFETCH(quint16, commIndex);
    QFETCH(QString, cobId);
    QFETCH(bool, autoCorrectionOff);
    QFETCH(QString, expectedCobId);
    QFETCH(QStringList, expected);

    auto db = newProject();
    QVERIFY(db);
    QVERIFY(addCleanCanopenLine(*db, 0));
    QVERIFY(addPdoComm(*db, commIndex, cobId));
    // Dynamic mapping (rw) with no active entry.
    QVERIFY(addPdoMap(*db, commIndex + 0x200, QStringLiteral("0"), {QStringLiteral("0")}, QStringLiteral("rw")));
    // Filling the cache before the check means the correction has to reach the cached sub-index as
    // well as the stored one; both are compared below.
    db->cacheAllSubs(0, 0);
    setAutoCorrectionDisabled(autoCorrectionOff);

    ModelChecker checker;
    Messages messages(checker);
    bool corrected = false;
    // Every row expects 0 errors, including the row that yields a warning.
    QCOMPARE(checker.checkCANopenLine(0, db.get(), &corrected), 0u);
    QCOMPARE(messages.findings(), expected);
    // corrected must be true exactly when the expected COB-ID differs from the stored one.
    QCOMPARE(corrected, cobId != expectedCobId);

    Sub cached;
    QVERIFY(db->getSubIndex(0, commIndex, 1, cached));
    QCOMPARE(cached.defaultvalue, expectedCobId);
    // With the cache cleared, the default value is read back from the database, so a correction
    // written only to the cache would fail here.
    db->clearAllSubCaches();
    QCOMPARE(db->getSubIndexDefaultValue(0, commIndex, 1), expectedCobId);
}

QTEST_GUILESS_MAIN(TestModelCheckerPdo)
#include "tst_modelchecker_pdo.moc"
