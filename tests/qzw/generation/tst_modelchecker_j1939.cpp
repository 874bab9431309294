// J1939 line checks (stack settings, NAME fields, special PGNs, safety PGNs, transport, SPNs)
// and raw-CAN line checks.

#include "modelcheckerfixture.h"

using namespace fixture;

// A stored field as a file, an import or a modifier leaves it: "table.column" and the value
// the column holds afterwards (the records would narrow it, a priority of 263 reads as 7).
using Stored = QList<QPair<QString, QVariant>>;
// Registers the Stored list with Qt's meta-type system so that storedSignals_data can add it as a
// column with QTest::addColumn and storedSignals can read it back with QFETCH.
Q_DECLARE_METATYPE(Stored)

namespace {

// Short names for the two direction values. The same byte is passed to addPGN, addSPN, addCANID
// and addDataElement, so a PGN and its SPNs must carry the same direction to be found together.
constexpr quint8 rx = ObjectDataBase::DirectionReceive;
constexpr quint8 tx = ObjectDataBase::DirectionTransmit;

// The PGNs handed to checkJ1939Line as the ones the stack handles itself. In the "special PGNs"
// row, 0xEA00, 0x0E00 and 0xEE00 are reported only because they appear in this list.
const QList<quint32> specialPgns{0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500};

// A J1939 line with every NAME field and the address filled in.
[[nodiscard]] bool addJ1939Line(ObjectDataBase &db)
{
    // The stack every generation run writes for; rows of the classic stack say so.
    if (!db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"))
        || !db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")))
        return false;
    // Every one of these nine settings is set to "1", so the baseline line draws no NAME or
    // address message and the "clean" row can expect none. j1939() calls this before a row's
    // setup, so a row such as "NAME fields missing" can overwrite the values with blanks.
    for (const char *item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                             "vehiclesystem", "vehicleinstance", "industrygroup", "startaddress"}) {
        // The loop stops at the first write that fails and returns false. Settings written before
        // it stay in the project.
        if (!db.setJ1939Setting(QLatin1String(item), QStringLiteral("1")))
            return false;
    }
    return true;
}

[[nodiscard]] bool addPgn(ObjectDataBase &db, quint32 number, quint8 direction, const QList<ObjectDataBase::SPN> &spns,
            bool safe = false, quint8 safetyType = 0, const QString &name = QStringLiteral("PG"))
{
    ObjectDataBase::PGN pgn;
    pgn.name = name;
    pgn.direction = direction;
    pgn.issafe = safe;
    pgn.safetytype = safetyType;
    if (!db.addPGN(0, number, pgn))
        return false;
    // The base for the SPN numbers that every expected message relies on: the first SPN is 1000,
    // the second 1001, and so on.
    quint32 spnNumber = 1000;
    quint8 pos = 0;
    // The SPN is taken by value, so setting pos changes the copy that is stored and not the
    // caller's list. Each position is the SPN's index in the list: 0, 1, 2 and so on.
    for (ObjectDataBase::SPN spn : spns) {
        // The position is the SPN's order inside the PGN. The "names, variable names and
        // positions" row relies on it being the list order, since its bit positions 0, 16, 8 go
        // out of ascending order at the third SPN.
        spn.pos = pos++;
        if (!db.addSPN(0, number, direction, spnNumber++, spn))
            return false;
    }
    return true;
}

// Builds an SPN record with a fixed variable name "speed". The implementation default of 2 is what
// the rows call an application variable, 0 a managed one and 1 a constant. The expected messages
// tie the datatype numbers to names: 9 is VISIBLE_STRING, 15 is DOMAIN and 8 is REAL32.
ObjectDataBase::SPN spn(quint16 datatype, quint16 bitposition, quint8 implementation = 2,
                        const QString &name = QStringLiteral("Speed"))
{
    ObjectDataBase::SPN record;
    record.name = name;
    record.datatype = datatype;
    record.bitposition = bitposition;
    record.implementation = implementation;
    // A non-blank variable name, so an application SPN draws no "needs a variable name" error
    // unless a row blanks it.
    record.varname = QStringLiteral("speed");
    return record;
}

} // namespace

class TestModelCheckerJ1939 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test function, to set up the application that the project and checker
    // code depend on.
    void initTestCase() { initApplication(); }

    void j1939_data();
    void j1939();
    void rawCan_data();
    void rawCan();
    void storedSignals_data();
    void storedSignals();
    void signalProblems_data();
    void signalProblems();
};

// Each row is a setup applied to a J1939 line that addJ1939Line has already made valid, followed
// by the full message list in order, warnings included, and the number of errors. Warnings appear
// in the list but are not counted.
void TestModelCheckerJ1939::j1939_data()
{
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<quint32>("errors");

    // One transmit PGN holding a single UNSIGNED32 at bit 0, which ends at bit 32. Together with
    // the baseline line, this must draw no message at all.
    QTest::newRow("clean") << ProjectSetup([](ObjectDataBase &db) { QVERIFY(addPgn(db, 0xFF00, tx, {spn(7, 0)})); })
                           << QStringList() << 0u;

    // Three messages but only two errors: the group-filter line is a warning. The additional COB
    // count is only blanks, which is refused because dynamic PGN support is switched on.
    QTest::newRow("stack settings")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(db.setGeneralSetting(QStringLiteral("sorted_coblist"), QStringLiteral("1")));
               QVERIFY(db.setGeneralSetting(QStringLiteral("drv_group_filter"), QStringLiteral("0x1")));
               QVERIFY(db.setJ1939Setting(QStringLiteral("dynsupport"), QStringLiteral("1")));
               QVERIFY(db.setGeneralSetting(QStringLiteral("additional_cob_count"), QStringLiteral("  ")));
           })
        << QStringList{errorPrefix + QStringLiteral("Sorted COB list may not used with J1939 projects."),
                       QStringLiteral("<strong>Warning: </strong>Group filter is only useful for CANopen or mixed projects."),
                       errorPrefix + QStringLiteral("Additional COBs need to be specific with dynamic PGN support.")}
        << 2u;

    // Each setting is overwritten with a single blank. A blank must count as not defined, giving
    // nine errors in the same order as the settings.
    QTest::newRow("NAME fields missing")
        << ProjectSetup([](ObjectDataBase &db) {
               for (const char *item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                                        "vehiclesystem", "vehicleinstance", "industrygroup", "startaddress"})
                   QVERIFY(db.setJ1939Setting(QLatin1String(item), QStringLiteral(" ")));
           })
        << QStringList{errorPrefix + QStringLiteral("Identity number not defined in J1939 configuration tab for line 0."),
                       errorPrefix + QStringLiteral("Manufacturer code not defined in J1939 configuration tab for line 0."),
                       errorPrefix + QStringLiteral("ECU instance not defined in J1939 configuration tab for line 0."),
                       errorPrefix + QStringLiteral("Function instance not defined in J1939 configuration tab for line 0"),
                       errorPrefix + QStringLiteral("Function not defined in J1939 configuration tab for line 0."),
                       errorPrefix + QStringLiteral("Vehicle system not defined in J1939 configuration tab for line 0."),
                       errorPrefix + QStringLiteral("Vehicle instance not defined in J1939 configuration tab for line 0."),
                       errorPrefix + QStringLiteral("Industry Group not defined in J1939 configuration tab for line 0."),
                       errorPrefix + QStringLiteral("An address needs to defined in the J1939 configuration for line 0.")}
        << 9u;

    // The checker's own manufacturer code is accepted but draws a warning, so the error count
    // stays 0.
    QTest::newRow("maker's manufacturer code")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(db.setJ1939Setting(QStringLiteral("manufacturercode"), QString::number(ModelChecker::OwnJ1939ManufacturerCode)));
           })
        << QStringList{QStringLiteral("<strong>Warning: The manufacturer code %1 (Vorlin) may not be used for production. </strong>")
                           .arg(ModelChecker::OwnJ1939ManufacturerCode)}
        << 0u;

    // The PGNs are added in the order 0xEA00, 0x0E00, 0xEE00, but the messages come out as 0xea00,
    // 0xee00, 0x0e00. That is the order of specialPgns, so the check walks that list and not the
    // order in which the PGNs were stored.
    QTest::newRow("special PGNs")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addPgn(db, 0xEA00, rx, {spn(7, 0)}));
               QVERIFY(addPgn(db, 0x0E00, tx, {spn(7, 0)}));
               QVERIFY(addPgn(db, 0xEE00, tx, {spn(7, 0)}));
           })
        << QStringList{errorPrefix + QStringLiteral("Special PGN 59904/0xea00 is handled by the J1939 stack directly and may not be included in the signal definitions.\n"),
                       errorPrefix + QStringLiteral("Special PGN 60928/0xee00 is handled by the J1939 stack directly and may not be included in the signal definitions.\n"),
                       errorPrefix + QStringLiteral("Special PGN 3584/0x0e00 is handled by the J1939 stack directly and may not be included in the signal definitions.\n")}
        << 3u;

    // 0x40000 is 262144, one past the 18-bit limit of 0x3FFFF (262143).
    QTest::newRow("PGN beyond 18 bits")
        << ProjectSetup([](ObjectDataBase &db) { QVERIFY(addPgn(db, 0x40000, tx, {spn(7, 0)})); })
        << QStringList{errorPrefix + QStringLiteral("PG (262144/0x40000) is outside the PGN range 0 to 0x3FFFF (0 to 262143).")}
        << 1u;

    // On 0xFF01, the UNSIGNED32 SPNs at bits 0, 32 and 64 end at bits 32, 64 and 96. Only the
    // third, SPN 1002, passes bit 64 and is named. 0xFF02 ends at bit 32 and draws nothing, so
    // only one error is reported.
    QTest::newRow("long PGN without transport")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addPgn(db, 0xFF01, rx, {spn(7, 0), spn(7, 32), spn(7, 64)}));
               QVERIFY(addPgn(db, 0xFF02, rx, {spn(7, 0)}));
           })
        << QStringList{errorPrefix + QStringLiteral("Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined. Past bit 64: PG (65281/0xff01) from SPN 1002 on.")} << 1u;

    // The same PGNs as the previous row, but with BAM switched on the over-long PGN is allowed and
    // no message appears.
    QTest::newRow("long PGN with BAM")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(db.setJ1939Setting(QStringLiteral("bamsupport"), QStringLiteral("1")));
               QVERIFY(addPgn(db, 0xFF01, rx, {spn(7, 0), spn(7, 32), spn(7, 64)}));
               QVERIFY(addPgn(db, 0xFF02, rx, {spn(7, 0)}));
           })
        << QStringList() << 0u;

    // A PGN is as long as gen_pgn.c and the DBC file place its SPNs: where its data end.
    QTest::newRow("gap takes the PGN past 64 bits")
        << ProjectSetup([](ObjectDataBase &db) { QVERIFY(addPgn(db, 0xFF01, tx, {spn(5, 0), spn(5, 8), spn(6, 60)})); })
        << QStringList{errorPrefix + QStringLiteral("Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined. Past bit 64: PG (65281/0xff01) from SPN 1002 on.")} << 1u;
    // All three UNSIGNED32 SPNs are stored at bit 0, so they are laid out one after another at
    // bits 0, 32 and 64. The third ends at bit 96, which makes SPN 1002 the one past bit 64.
    QTest::newRow("positions never set, laid out one after another")
        << ProjectSetup([](ObjectDataBase &db) { QVERIFY(addPgn(db, 0xFF01, tx, {spn(7, 0), spn(7, 0), spn(7, 0)})); })
        << QStringList{errorPrefix + QStringLiteral("Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined. Past bit 64: PG (65281/0xff01) from SPN 1002 on.")} << 1u;
    // UNSIGNED8 at 0–8, UNSIGNED16 at 8–24, UNSIGNED32 at 24–56 and UNSIGNED8 at 56–64 end exactly
    // at bit 64. Reaching bit 64 is still allowed.
    QTest::newRow("contiguous SPNs filling the frame")
        << ProjectSetup([](ObjectDataBase &db) { QVERIFY(addPgn(db, 0xFF01, tx, {spn(5, 0), spn(6, 8), spn(7, 24), spn(5, 56)})); })
        << QStringList() << 0u;
    // The SPNs at bits 0 and 16 overlap, but their first two positions differ, so the stored
    // positions are kept. The last one ends at bit 64, and overlapping itself draws no message.
    QTest::newRow("overlapping SPNs within the frame")
        << ProjectSetup([](ObjectDataBase &db) { QVERIFY(addPgn(db, 0xFF01, tx, {spn(7, 0), spn(7, 16), spn(7, 32)})); })
        << QStringList() << 0u;

    // A VISIBLE_STRING has no width of its own, so its bitsize of 72 sets its length. Starting at
    // bit 0 it ends at bit 72, which makes SPN 1000 the one past bit 64.
    QTest::newRow("bit size of types without width")
        << ProjectSetup([](ObjectDataBase &db) {
               ObjectDataBase::SPN text = spn(9, 0);
               text.bitsize = 72;
               QVERIFY(addPgn(db, 0xFF01, tx, {text}));
           })
        << QStringList{errorPrefix + QStringLiteral("Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined. Past bit 64: PG (65281/0xff01) from SPN 1000 on.")} << 1u;

    // A stored position the stack does not follow is named: the sent bits differ from it.
    // gen_pgn.c and the DBC file follow the stack, so the run may go on.
    const auto classic = [](ObjectDataBase &db) {
        QVERIFY(db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("classic")));
    };
    const QString classicWhy = QStringLiteral("the classic stack's mapping table has no positions and sends the SPNs one after another.");
    // UNSIGNED8 at 0, then UNSIGNED16 stored at 16. Laid out one after another, the second starts
    // at bit 8. That mismatch is only a warning, so the count is 0.
    QTest::newRow("classic stack, gap")
        << ProjectSetup([classic](ObjectDataBase &db) {
               classic(db);
               QVERIFY(addPgn(db, 0xFF14, tx, {spn(5, 0), spn(6, 16)}));
           })
        << QStringList{QStringLiteral("<strong>Warning: </strong>The SPN 1001 in PG (65300/0xff14) is stored at bit 16 but is sent and written to the DBC file at bit 8: ")
                       + classicWhy}
        << 0u;
    // On the classic stack the second U16 at 56 is sent at 16: no transport is needed.
    QTest::newRow("classic stack, position past 64 bits")
        << ProjectSetup([classic](ObjectDataBase &db) {
               // The two UNSIGNED16 SPNs are sent at bits 0 and 16, so the PGN ends at bit 32. The
               // stored 56 would end at 72, but no transport error appears because the classic
               // layout is what counts.
               classic(db);
               QVERIFY(addPgn(db, 0xFF14, tx, {spn(6, 0), spn(6, 56)}));
           })
        << QStringList{QStringLiteral("<strong>Warning: </strong>The SPN 1001 in PG (65300/0xff14) is stored at bit 56 but is sent and written to the DBC file at bit 16: ")
                       + classicWhy}
        << 0u;
    // On the V4 stack the stored position is used: an UNSIGNED16 at 56 ends at 72, so SPN 1001
    // needs a transport protocol.
    QTest::newRow("V4 stack, position past 64 bits")
        << ProjectSetup([](ObjectDataBase &db) { QVERIFY(addPgn(db, 0xFF14, tx, {spn(6, 0), spn(6, 56)})); })
        << QStringList{errorPrefix + QStringLiteral("Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined. Past bit 64: PG (65300/0xff14) from SPN 1001 on.")} << 1u;
    // The first two UNSIGNED8 SPNs both start at bit 0, so the whole PGN is laid out one after
    // another at 0, 8 and 16. The third SPN's stored 40 differs from the 16 it is sent at, which
    // gives a warning only.
    QTest::newRow("V4 stack, repacked group")
        << ProjectSetup([](ObjectDataBase &db) { QVERIFY(addPgn(db, 0xFF14, tx, {spn(5, 0), spn(5, 0), spn(5, 40)})); })
        << QStringList{QStringLiteral("<strong>Warning: </strong>The SPN 1002 in PG (65300/0xff14) is stored at bit 40 but is sent and written to the DBC file at bit 16: "
                                      "the first two SPNs of the PGN both start at bit 0, so its SPNs are laid out one after another (realign the positions to keep them).")}
        << 0u;
    QTest::newRow("classic stack, contiguous")
        << ProjectSetup([classic](ObjectDataBase &db) {
               classic(db);
               // The positions 0, 8 and 24 for UNSIGNED8, UNSIGNED16 and UNSIGNED8 already equal
               // the one-after-another layout, so no warning appears.
               QVERIFY(addPgn(db, 0xFF14, tx, {spn(5, 0), spn(6, 8), spn(5, 24)}));
           })
        << QStringList() << 0u;
    QTest::newRow("classic stack, positions never set")
        << ProjectSetup([classic](ObjectDataBase &db) {
               classic(db);
               // Every position is 0. Although the layout then sends the SPNs at 0, 8 and 24, the
               // row expects no warning for positions that were never set.
               QVERIFY(addPgn(db, 0xFF14, tx, {spn(5, 0), spn(6, 0), spn(5, 0)}));
           })
        << QStringList() << 0u;
    // The V4 stack keeps gaps: SPNs at 0, 16 and 40 end at bit 48, below 64, with nothing
    // reported.
    QTest::newRow("V4 stack, gap")
        << ProjectSetup([](ObjectDataBase &db) { QVERIFY(addPgn(db, 0xFF14, tx, {spn(5, 0), spn(6, 16), spn(5, 40)})); })
        << QStringList() << 0u;
    // A string takes its bit size in the layout; one of no bits would take none.
    QTest::newRow("strings with and without bit size")
        << ProjectSetup([](ObjectDataBase &db) {
               // UNSIGNED8 at 0–8, then the 24-bit string at 8–32. The unsized string at 32 is SPN
               // 1002 and is the only error. The UNSIGNED8 after it also starts at 32, and no
               // ordering error follows, since the zero-bit string takes no room.
               ObjectDataBase::SPN sized = spn(9, 8);
               sized.bitsize = 24;
               QVERIFY(addPgn(db, 0xFF14, tx, {spn(5, 0), sized, spn(9, 32), spn(5, 32)}));
           })
        << QStringList{errorPrefix + QStringLiteral("The SPN 1002 in PGN 65300 of type VISIBLE_STRING has a bit size of 0: it would take no bits of the PGN and send nothing.")}
        << 1u;

    QTest::newRow("CMDT without packets")
        << ProjectSetup([](ObjectDataBase &db) {
               // The stored count is 256, and the row expects the message for a packet count of 0.
               QVERIFY(db.setJ1939Setting(QStringLiteral("cmdtsupport"), QStringLiteral("1")));
               QVERIFY(db.setJ1939Setting(QStringLiteral("cmdtpackets"), QStringLiteral("256")));
           })
        << QStringList{errorPrefix + QStringLiteral("CMDT packet count should not be 0 in J1939 configuration.")} << 1u;
    // Read as the generator writes it into J1939_CMDT_MAX_PACKETS: 0x10 is 16 packets.
    QTest::newRow("CMDT packets in hexadecimal, with a blank")
        << ProjectSetup([](ObjectDataBase &db) {
               // The text "0x10 " has a trailing blank and is read in hexadecimal as 16 packets,
               // so it is accepted.
               QVERIFY(db.setJ1939Setting(QStringLiteral("cmdtsupport"), QStringLiteral("1")));
               QVERIFY(db.setJ1939Setting(QStringLiteral("cmdtpackets"), QStringLiteral("0x10 ")));
           })
        << QStringList() << 0u;

    QTest::newRow("safe PGN without SHM support")
        << ProjectSetup([](ObjectDataBase &db) {
               // 0xFF10 is 65296. Its second SPN is a managed string with no bit size, which draws
               // two errors: the zero bit size and no managed array for strings. The SHM notice is
               // only a warning, so the count is 2.
               QVERIFY(addPgn(db, 0xFF10, tx, {spn(7, 0, 0), spn(9, 32, 0)}, true, 1));
           })
        << QStringList{errorPrefix + QStringLiteral("The SPN 1001 in PGN 65296 of type VISIBLE_STRING has a bit size of 0: it would take no bits of the PGN and send nothing."),
                       QStringLiteral("<strong>Warning: </strong>PG (65296/0xff10) shall be transmitted as SDM but SHM support is not activated."),
                       errorPrefix + QStringLiteral("The SPN 1001 in PGN 65296 of type VISIBLE_STRING cannot be a managed variable: the J1939 stack keeps no managed variables of this type.")}
        << 2u;

    // 0xFF10's UNSIGNED32 at bit 40 ends at bit 72, as gen_pgn.c places it.
    QTest::newRow("safe PGN contents with SHM support")
        << ProjectSetup([](ObjectDataBase &db) {
               // SHM is switched on so that the SDM content rules are checked. BAM is switched on
               // so that the 72-bit PGNs draw no transport error.
               QVERIFY(db.setJ1939Setting(QStringLiteral("safetysupport"), QStringLiteral("1")));
               QVERIFY(db.setJ1939Setting(QStringLiteral("bamsupport"), QStringLiteral("1")));
               // For 0xFF10: a managed UNSIGNED32 at 0, a zero-bit DOMAIN at 32 and an UNSIGNED32
               // at 40 that ends at 72. This gives the zero-bit, managed-variable,
               // unsupported-type, over-64-bit and no-C-type errors.
               QVERIFY(addPgn(db, 0xFF10, tx, {spn(7, 0, 0), spn(15, 32), spn(7, 40)}, true, 1));
               // For 0xFF11: UNSIGNED32 at 0 and 32, then UNSIGNED8 at 64, ending at 72. The only
               // problem is the SDM length, and its last SPN is application-owned, so no managed
               // message appears.
               QVERIFY(addPgn(db, 0xFF11, tx, {spn(7, 0), spn(7, 32), spn(5, 64)}, true, 2));
           })
        << QStringList{errorPrefix + QStringLiteral("The SPN 1001 in PGN 65296 of type DOMAIN has a bit size of 0: it would take no bits of the PGN and send nothing."),
                       errorPrefix + QStringLiteral("PG (65296/0xff10) transmitted as SDM may not contain managed variables."),
                       errorPrefix + QStringLiteral("PG (65296/0xff10) contains unsuppported data types."),
                       errorPrefix + QStringLiteral("PG (65296/0xff10) transmitted as SDM may not exceed 64 bit."),
                       errorPrefix + QStringLiteral("PG (65297/0xff11) transmitted as SDM may not exceed 64 bit."),
                       errorPrefix + QStringLiteral("The SPN 1001 in PGN 65296 of type DOMAIN cannot be an application variable: the J1939 stack has no C type for it.")}
        << 6u;

    // Managed signals without an array of the stack, application variables without a C type
    // of the stack, and FD trailer values beyond the stack's tables.
    QTest::newRow("signal types and FD values the stack has nothing for")
        << ProjectSetup([](ObjectDataBase &db) {
               // BAM is on, so the expected list holds only the type and FD messages and no
               // transport error.
               QVERIFY(db.setJ1939Setting(QStringLiteral("bamsupport"), QStringLiteral("1")));
               // On 0xFF40, the managed REAL32 (SPN 1000) and managed INTEGER8 (SPN 1001) are
               // refused. The managed UNSIGNED8 at 40 and the application INTEGER8 at 48 are
               // accepted.
               QVERIFY(addPgn(db, 0xFF40, rx, {spn(8, 0, 0), spn(2, 32, 0), spn(5, 40, 0), spn(2, 48)}));
               // On 0xFF42, TIME_OF_DAY is refused as an application variable and TIME_DIFFERENCE
               // as a managed one.
               QVERIFY(addPgn(db, 0xFF42, rx, {spn(12, 0), spn(13, 48, 0)}));
               ObjectDataBase::PGN fd;
               fd.name = QStringLiteral("FD");
               fd.direction = tx;
               fd.FD_TrailerFormat = 6;
               fd.FD_AssuranceType = 4;
               // The FD PGNs get no SPNs, so only their trailer and assurance values can draw
               // messages.
               QVERIFY(db.addPGN(0, 0xFF41, fd));
               // 0xFF43 reuses the same record with trailer format 5 and assurance type 3. No
               // message names it, so these values are accepted where 6 and 4 are not.
               fd.FD_TrailerFormat = 5;
               fd.FD_AssuranceType = 3;
               QVERIFY(db.addPGN(0, 0xFF43, fd));
           })
        << QStringList{errorPrefix + QStringLiteral("PG (65345/0xff41) has the unknown FD trailer format 6."),
                       errorPrefix + QStringLiteral("PG (65345/0xff41) has the unknown FD assurance data type 4."),
                       errorPrefix + QStringLiteral("The SPN 1000 in PGN 65344 of type REAL32 cannot be a managed variable: the J1939 stack keeps no managed variables of this type."),
                       errorPrefix + QStringLiteral("The SPN 1001 in PGN 65344 of type INTEGER8 cannot be a managed variable: the J1939 stack keeps no managed variables of this type."),
                       errorPrefix + QStringLiteral("The SPN 1000 in PGN 65346 of type TIME_OF_DAY cannot be an application variable: the J1939 stack has no C type for it."),
                       errorPrefix + QStringLiteral("The SPN 1001 in PGN 65346 of type TIME_DIFFERENCE cannot be a managed variable: the J1939 stack keeps no managed variables of this type.")}
        << 6u;

    QTest::newRow("safety types")
        << ProjectSetup([](ObjectDataBase &db) {
               // These safe PGNs have no SPNs, so only the safety type is judged. Type 0 means
               // none has been assigned.
               QVERIFY(addPgn(db, 0xFF20, rx, {}, true, 0));
               QVERIFY(addPgn(db, 0xFF21, rx, {}, true, 3));
           })
        << QStringList{errorPrefix + QStringLiteral("PG (65312/0xff20) A safety type needs to be assigned to this PGN."),
                       errorPrefix + QStringLiteral("PG (65313/0xff21) This safety type is not supported with classical CAN.")}
        << 2u;

    QTest::newRow("safety type 3 with CAN FD")
        << ProjectSetup([](ObjectDataBase &db) {
               // The same type 3 that is refused on classical CAN in the previous row is accepted
               // once CAN FD is on.
               QVERIFY(db.setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
               QVERIFY(addPgn(db, 0xFF21, rx, {}, true, 3));
           })
        << QStringList() << 0u;

    QTest::newRow("names, variable names and positions")
        << ProjectSetup([](ObjectDataBase &db) {
               ObjectDataBase::SPN noVar = spn(5, 16);
               noVar.varname = QStringLiteral("  ");
               // The leading blank in " 2ndGear" must not hide the digit, so the
               // name-starts-with-a-number warning still appears. The empty variable name is
               // allowed because implementation 0 is managed.
               ObjectDataBase::SPN managed = spn(5, 8, 0, QStringLiteral(" 2ndGear"));
               managed.varname.clear();
               // 0xFF30 (65328) has an empty name, which is a warning. Its bit positions are 0,
               // 16, 8, so SPN 1002 breaks the ascending order. Only the missing variable name and
               // the order are errors, so the count is 2.
               QVERIFY(addPgn(db, 0xFF30, rx, {spn(5, 0), noVar, managed}, false, 0, QString()));
               // An SPN with an empty name draws only a warning.
               QVERIFY(addPgn(db, 0xFF31, rx, {spn(5, 0, 2, QString())}));
           })
        << QStringList{QStringLiteral("<strong>Warning: </strong>The PGN 65328 des not have a name."),
                       errorPrefix + QStringLiteral("The SPN 1001 in PGN 65328 needs a variable name."),
                       QStringLiteral("<strong>Warning: </strong>The name of SPN 1002 in PGN 65328 should not start with a number."),
                       errorPrefix + QStringLiteral("The SPN 1002 in PGN 65328: position not in ascending order."),
                       QStringLiteral("<strong>Warning: </strong>The SPN 1000 in PGN 65329 needs a name.")}
        << 2u;
}

void TestModelCheckerJ1939::j1939()
{
    QFETCH(ProjectSetup, setup);
    QFETCH(QStringList, expected);
    QFETCH(quint32, errors);

    // Each row starts from a new project, so no setting or PGN carries over from another row.
    auto db = newProject();
    QVERIFY(db);
    QVERIFY(addJ1939Line(*db));
    // A QVERIFY inside the setup lambda returns only from the lambda. The check below stops this
    // function before the checker runs on a half-built project.
    setup(*db); // a row's setup verifies its own writes
    if (QTest::currentTestFailed())
        return;

    ModelChecker checker;
    Messages messages(checker);
    const quint32 count = checker.checkJ1939Line(0, db.get(), specialPgns);
    // On a mismatch, the actual messages are printed one per line, so the difference from the
    // expected list can be read in the test log.
    if (messages.list != expected)
        qDebug().noquote() << messages.list.join(QLatin1Char('\n'));
    QCOMPARE(count, errors);
    QCOMPARE(messages.list, expected);
    // errors() must hold only the error lines. Its size equals the returned count, which keeps
    // warnings out of the total.
    QCOMPARE(messages.errors().size(), int(errors));

    // The SPN cache is dropped: a changed SPN is read from the project again.
    const QList<quint32> pgns = db->getPGNList(0, rx);
    // This step runs only for rows with a receive PGN that has SPNs. Rows made only of transmit
    // PGNs skip it.
    if (!pgns.isEmpty()) {
        const QList<quint32> spns = db->getSPNList(0, pgns.first(), rx);
        if (!spns.isEmpty()) {
            ObjectDataBase::SPN record;
            QVERIFY(db->getSPN(0, pgns.first(), rx, spns.first(), record));
            record.varname = QStringLiteral("changed");
            // addSPN with an existing PGN, direction and SPN number writes over the record. The
            // read back then has to show the new variable name rather than a copy kept from the
            // check.
            QVERIFY(db->addSPN(0, pgns.first(), rx, spns.first(), record));
            ObjectDataBase::SPN reread;
            QVERIFY(db->getSPN(0, pgns.first(), rx, spns.first(), reread));
            QCOMPARE(reread.varname, QStringLiteral("changed"));
        }
    }
}

void TestModelCheckerJ1939::rawCan_data()
{
    // Each identifier gets a receive frame with one data element; the variable name,
    // implementation and datatype are shared by all of them.
    QTest::addColumn<QList<quint32>>("identifiers");
    QTest::addColumn<QString>("varname");
    QTest::addColumn<quint8>("implementation");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<quint16>("datatype");

    // Raw-CAN messages carry this prefix written out, with a space after it in each expected text,
    // rather than errorPrefix.
    const QString red = QStringLiteral("<strong><font color='red'>Error: </font></strong>");
    // 0x7FF is the largest 11-bit identifier. 0x20000800 sets bit 29, the extended flag, on 0x800,
    // so both are accepted.
    QTest::newRow("11-bit and 29-bit identifiers") << QList<quint32>{0x7FF, 0x20000800} << QStringLiteral("signal")
                                                   << quint8(2) << QStringList() << quint16(5);
    // 0x800 is one past 0x7FF, and without bit 29 it is refused.
    QTest::newRow("0x800 without extended flag")
        << QList<quint32>{0x800} << QStringLiteral("signal") << quint8(2)
        << QStringList{red + QStringLiteral(" CAN-ID 0x800 is higher then 0x7ff, but extended flag is not set.")} << quint16(5);
    // The message shows CAN-ID 0x123 without the flag bit, and the signal is numbered from 1.
    QTest::newRow("variable name missing")
        << QList<quint32>{0x20000123} << QStringLiteral("  ") << quint8(2)
        << QStringList{red + QStringLiteral(" Variable name missing for signal # 1 in CAN-ID 0x123")} << quint16(5);
    // Implementation 0 is managed, so an empty variable name is accepted.
    QTest::newRow("managed signal needs no variable name") << QList<quint32>{0x123} << QString() << quint8(0) << QStringList() << quint16(5);
    // Signed values up to 32 bits have managed arrays; wider ones and reals do not.
    QTest::newRow("managed INTEGER32") << QList<quint32>{0x123} << QString() << quint8(0) << QStringList() << quint16(4);
    QTest::newRow("managed INTEGER64")
        << QList<quint32>{0x123} << QString() << quint8(0)
        << QStringList{red + QStringLiteral(" Signal # 1 in CAN-ID 0x123 of type INTEGER64 cannot be a managed variable: the stack keeps no managed variables of this type.")}
        << quint16(21);
    QTest::newRow("managed REAL64")
        << QList<quint32>{0x123} << QString() << quint8(0)
        << QStringList{red + QStringLiteral(" Signal # 1 in CAN-ID 0x123 of type REAL64 cannot be a managed variable: the stack keeps no managed variables of this type.")}
        << quint16(17);
}

void TestModelCheckerJ1939::rawCan()
{
    QFETCH(QList<quint32>, identifiers);
    QFETCH(QString, varname);
    QFETCH(quint8, implementation);
    QFETCH(QStringList, expected);
    QFETCH(quint16, datatype);

    auto db = newProject();
    QVERIFY(db);
    // Line type 4 is the raw-CAN line that checkRawCanLine examines.
    QVERIFY(db->setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4")));
    for (const quint32 id : identifiers) {
        ObjectDataBase::CANID canId;
        canId.name = QStringLiteral("frame");
        canId.direction = rx;
        QVERIFY(db->addCANID(0, id, canId));
        ObjectDataBase::SPN element;
        element.name = QStringLiteral("signal");
        element.varname = varname;
        element.implementation = implementation;
        element.datatype = datatype;
        // A bit size of 8 keeps the size rules out of these rows, so only the identifier, name and
        // type rules can report.
        element.bitsize = 8;
        QVERIFY(db->addDataElement(0, id, rx, 1, element));
    }

    ModelChecker checker;
    Messages messages(checker);
    // Every expected message in these rows is an error, so the returned count equals the list
    // size.
    QCOMPARE(checker.checkRawCanLine(0, db.get()), quint32(expected.size()));
    QCOMPARE(messages.list, expected);
}

void TestModelCheckerJ1939::storedSignals_data()
{
    // rawCan picks which line is built and checked, and canFd switches on CAN FD before anything
    // is added.
    QTest::addColumn<bool>("rawCan");
    QTest::addColumn<bool>("canFd");
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<QStringList>("expected");

    // Line 0 holds PGN 0xFF00 (transmit) with SPN 1000, an UNSIGNED32 at bit 0, or CAN-ID 0x123
    // (transmit) with data element 1, an UNSIGNED8 at bit 0.
    const QString pg = errorPrefix + QStringLiteral("Line 0, PGN 65280/0xff00 (transmit)");
    // A single SPN 1000 exists, so the prefix for messages about the signal is fixed here. The
    // "SPN 0x80000" row writes its own, because changing the number changes the name in the
    // message.
    const QString spn = pg + QStringLiteral(", SPN 1000");
    const QString noTransport = errorPrefix + QStringLiteral("Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit "
                                                             "defined. Past bit 64: PG (65280/0xff00) from SPN 1000 on.");
    const QString frame = errorPrefix + QStringLiteral("Line 0, CAN-ID 0x123 (transmit)");
    const QString element = frame + QStringLiteral(", data element 1");
    // Builds the common tail of a refused-value message from the field's label, the value as
    // stored and the allowed range.
    const auto refused = [](const QString &field, const QString &value, const QString &range) {
        // As HTML: the message goes into the generation log.
        return QStringLiteral(": %1: &quot;%2&quot; is refused; the value must be a number from %3.").arg(field, value, range);
    };
    // Adds one row. canFd comes last and defaults to false, so only the FD rows need to pass it.
    const auto row = [](const char *name, bool rawCan, const Stored &stored, const QStringList &expected,
                        bool canFd = false) {
        QTest::newRow(name) << rawCan << canFd << stored << expected;
    };

    // Refused, each naming the signal.
    row("priority 9", false, {{"PGNs.priority", 9}}, {pg + refused("Priority", "9", "0 to 7")});
    // 263 is refused even though the records would narrow it to 7. The check reads the stored
    // value itself.
    row("priority 263 reads as 7", false, {{"PGNs.priority", 263}}, {pg + refused("Priority", "263", "0 to 7")});
    row("priority no number", false, {{"PGNs.priority", "abc"}}, {pg + refused("Priority", "abc", "0 to 7")});
    // Unlike the CMDT packet count, a priority given as hexadecimal text is refused.
    row("priority hexadecimal text", false, {{"PGNs.priority", "0x7"}}, {pg + refused("Priority", "0x7", "0 to 7")});
    row("priority negative", false, {{"PGNs.priority", -1}}, {pg + refused("Priority", "-1", "0 to 7")});
    row("cycle time", false, {{"PGNs.cycletime_ms", 65536}}, {pg + refused("Cycle Time (ms)", "65536", "0 to 65535")});
    row("inhibit time", false, {{"PGNs.inhibittime_ms", 70000}}, {pg + refused("Inhibit Time (ms)", "70000", "0 to 65535")});
    row("multi-source count", false, {{"PGNs.multisourceaddress", 256}},
        {pg + refused("Multiple Source Address Reception", "256", "0 to 255")});
    // 0x80000 is 524288, one past 0x7FFFF (524287). The message names the SPN by the refused
    // number.
    row("SPN 0x80000", false, {{"SPNs.spnnumber", 0x80000}},
        {errorPrefix + QStringLiteral("Line 0, PGN 65280/0xff00 (transmit), SPN 524288")
         + refused("SPN", "524288", "0 to 0x7FFFF (0 to 524287)")});
    row("SPN position", false, {{"SPNs.bitposition", 65536}}, {spn + refused("Pos", "65536", "0 to 65535")});
    row("SPN bit length", false, {{"SPNs.bitsize", 65536}}, {spn + refused("Bits", "65536", "0 to 65535")});
    row("SPN slot", false, {{"SPNs.slot_df", 70000}}, {spn + refused("Slot/Data Format", "70000", "0 to 65535")});
    // The UNSIGNED32 at 14249 ends at bit 14281, one past the 14280 bits of a 1785-byte PG. As it
    // also passes bit 64 with no transport protocol, the second error follows.
    row("SPN beyond the PG", false, {{"SPNs.bitposition", 14249}},
        {spn + QStringLiteral(": the signal ends at bit 14281, beyond the 14280 bits a PG carries."), noTransport});
    // A string's bit size is its length, so 14281 bits starting at 0 end at bit 14281, just as in
    // the previous row.
    row("string beyond the PG", false, {{"SPNs.datatype", 9}, {"SPNs.bitsize", 14281}},
        {spn + QStringLiteral(": the signal ends at bit 14281, beyond the 14280 bits a PG carries."), noTransport});
    // With CAN FD a PG may carry 65536 bits. The UNSIGNED32 at 65535 ends at 65567.
    row("SPN beyond an FD PG", false, {{"SPNs.bitposition", 65535}},
        {spn + QStringLiteral(": the signal ends at bit 65567, beyond the 65536 bits a PG carries."), noTransport}, true);
    // 0x40000123 sets bit 30. Anything above the 29 identifier bits and the bit-29 flag is
    // refused.
    row("CAN-ID bits 30 and 31", true, {{"CANIDs.id", 0x40000123}},
        {errorPrefix + QStringLiteral("Line 0, CAN-ID 0x40000123 (transmit): the stored CAN-ID holds more than the "
                                      "29-bit identifier and the extended flag (bit 29).")});
    row("CAN-ID cycle time", true, {{"CANIDs.cycletime_ms", 65536}}, {frame + refused("Cycle Time (ms)", "65536", "0 to 65535")});
    row("CAN-ID inhibit time", true, {{"CANIDs.inhibittime_ms", "x"}}, {frame + refused("Inhibit Time (ms)", "x", "0 to 65535")});
    row("element position", true, {{"DataElements.bitpos", 65536}}, {element + refused("Position", "65536", "0 to 65535")});
    row("element bit length", true, {{"DataElements.bitsize", 1.5}}, {element + refused("Bits", "1.5", "0 to 65535")});
    // The UNSIGNED8 element at 57 ends at bit 65, one past the 64 bits of a classical frame.
    row("element beyond the frame", true, {{"DataElements.bitpos", 57}},
        {element + QStringLiteral(": the signal ends at bit 65, beyond the 64 bits of the frame.")});
    // An FD frame holds 512 bits. An element at 505 ends at 513, while one at 504 ends at exactly
    // 512 and is accepted by "raw CAN FD frame".
    row("element beyond an FD frame", true, {{"DataElements.bitpos", 505}},
        {element + QStringLiteral(": the signal ends at bit 513, beyond the 512 bits of the frame.")}, true);
    // The number of a signal in a message counts on past 256.
    row("signal number past 256", true, {{"DataElements.pos", 300}, {"DataElements.varname", ""}},
        {QStringLiteral("<strong><font color='red'>Error: </font></strong> Variable name missing for signal # 301 in CAN-ID 0x123")});

    // Taken: the limits themselves, fields an older file leaves empty, and what the program
    // writes (the PGN generator's own group has priority 6 and inhibit time 250). A PGN whose
    // SPN stands past bit 64 still needs a transport protocol.
    row("J1939 limits", false,
        {{"PGNs.priority", 7}, {"PGNs.cycletime_ms", 65535}, {"PGNs.inhibittime_ms", 65535},
         {"PGNs.multisourceaddress", 255}, {"SPNs.spnnumber", 0x7FFFF}, {"SPNs.bitposition", 14248},
         {"SPNs.slot_df", 65535}},
        {QString(noTransport).replace(QStringLiteral("SPN 1000"), QStringLiteral("SPN 524287"))});
    row("J1939 program values", false, {{"PGNs.priority", 6}, {"PGNs.inhibittime_ms", 250}}, {});
    // An empty (null) value counts as not set and is accepted.
    row("J1939 fields left empty", false,
        {{"PGNs.priority", QVariant()}, {"PGNs.multisourceaddress", QVariant()}, {"SPNs.slot_df", QVariant()}}, {});
    row("J1939 text digits", false, {{"PGNs.priority", "3"}}, {});
    // The SPN at 20000 ends at 20032. That is past the 14280 bits of a classical PG but within the
    // 65536 of an FD one, so only the transport error remains.
    row("FD PG past 1785 bytes", false, {{"SPNs.bitposition", 20000}}, {noTransport}, true);
    // 0x3FFFFFFF fills the 29 identifier bits plus bit 29 and is accepted. The data element's
    // canid is updated to the same value so that it stays attached to its frame.
    row("raw CAN limits", true,
        {{"CANIDs.id", 0x3FFFFFFF}, {"DataElements.canid", 0x3FFFFFFF}, {"CANIDs.cycletime_ms", 65535},
         {"DataElements.bitpos", 56}},
        {});
    row("raw CAN FD frame", true, {{"DataElements.bitpos", 504}}, {}, true);
}

void TestModelCheckerJ1939::storedSignals()
{
    QFETCH(bool, rawCan);
    QFETCH(bool, canFd);
    QFETCH(Stored, stored);
    QFETCH(QStringList, expected);

    auto db = newProject();
    QVERIFY(db);
    if (canFd)
        QVERIFY(db->setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    if (rawCan) {
        QVERIFY(db->setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4")));
        ObjectDataBase::CANID canId;
        canId.name = QStringLiteral("frame");
        canId.direction = tx;
        QVERIFY(db->addCANID(0, 0x123, canId));
        // An UNSIGNED8 at bit 0 as the element, matching the "frame" and "element" prefixes above.
        ObjectDataBase::SPN element = spn(5, 0);
        QVERIFY(db->addDataElement(0, 0x123, tx, 1, element));
    } else {
        QVERIFY(addJ1939Line(*db));
        QVERIFY(addPgn(*db, 0xFF00, tx, {spn(7, 0)}));
    }
    // What opening a file stores, past the records.
    for (const auto &field : stored) {
        const QStringList parts = field.first.split(QLatin1Char('.'));
        SqlRows rows;
        // The table name is the stored name with the line number 0 appended, for example "update
        // PGNs0 set priority = ?". Without a where clause, every row of the table changes, and
        // each setup holds one.
        QVERIFY(db->execBound(rows, QStringLiteral("update %1%2 set %3 = ?").arg(parts.at(0)).arg(0).arg(parts.at(1)),
                              {field.second}));
    }

    ModelChecker checker;
    Messages messages(checker);
    // The line type chosen for the row decides which check runs. Both return the number of errors.
    const quint32 count = rawCan ? checker.checkRawCanLine(0, db.get()) : checker.checkJ1939Line(0, db.get(), specialPgns);
    if (messages.errors() != expected)
        qDebug().noquote() << messages.list.join(QLatin1Char('\n'));
    // Only error lines are compared, so any warning the stored value causes does not fail the row.
    QCOMPARE(messages.errors(), expected);
    QCOMPARE(count, quint32(expected.size()));
}

// The rules both line checks and the line import apply to one signal; a J1939 signal asks
// more of the stack than a raw-CAN one.
void TestModelCheckerJ1939::signalProblems_data()
{
    // The last two columns are SignalProblem flags stored as int: the first for a J1939 signal,
    // the second for a raw-CAN one.
    QTest::addColumn<quint16>("datatype");
    QTest::addColumn<quint8>("implementation");
    QTest::addColumn<QString>("varname");
    QTest::addColumn<int>("j1939Problems");
    QTest::addColumn<int>("rawCanProblems");

    using P = ModelChecker::SignalProblem;
    QTest::newRow("application UNSIGNED8") << quint16(5) << quint8(2) << "speed" << 0 << 0;
    // A managed INTEGER8 is a problem only on J1939. The raw-CAN rows accept managed signed values
    // up to 32 bits.
    QTest::newRow("managed INTEGER8") << quint16(2) << quint8(0) << QString() << int(P::NoManagedArray) << 0;
    QTest::newRow("managed REAL64") << quint16(17) << quint8(0) << QString() << int(P::NoManagedArray)
                                    << int(P::NoManagedArray);
    QTest::newRow("application TIME_OF_DAY") << quint16(12) << quint8(2) << "time" << int(P::NoApplicationCType) << 0;
    // A blank name counts as missing for both line types. J1939 also adds the missing C type, so
    // the flags are combined with |.
    QTest::newRow("application DOMAIN, blank name")
        << quint16(15) << quint8(2) << "  " << int(P::VariableNameMissing | P::NoApplicationCType)
        << int(P::VariableNameMissing);
    // Implementation 1 needs neither a variable name nor a C type, so even DOMAIN has no problem
    // on either line.
    QTest::newRow("constant DOMAIN") << quint16(15) << quint8(1) << QString() << 0 << 0;
}

void TestModelCheckerJ1939::signalProblems()
{
    QFETCH(quint16, datatype);
    QFETCH(quint8, implementation);
    QFETCH(QString, varname);
    QFETCH(int, j1939Problems);
    QFETCH(int, rawCanProblems);

    ObjectDataBase::SPN signal;
    signal.datatype = datatype;
    signal.implementation = implementation;
    signal.varname = varname;
    // A fixed bit size of 8 keeps a zero-bit size from taking part in the result.
    signal.bitsize = 8;
    // The second argument selects the J1939 rules when true and the raw-CAN rules when false. The
    // returned flags are compared as int.
    QCOMPARE(int(ModelChecker::signalProblems(signal, true)), j1939Problems);
    QCOMPARE(int(ModelChecker::signalProblems(signal, false)), rawCanProblems);
}

// Runs the tests without a GUI application object. The moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestModelCheckerJ1939)
#include "tst_modelchecker_j1939.moc"
