// PGNs and SPNs of J1939 lines: storage, reads, caches, positions and load-time corrections.

#include "storefixture.h"

#include <QSqlQuery>

using PGN = ObjectDataBase::PGN;
using SPN = ObjectDataBase::SPN;
using ChangeSet = ObjectDataBase::ChangeSet;

namespace {

// Fills nearly every stored field with a non-zero value, and derives desc from the name, so
// comparePGN notices a column that a write or read drops or confuses. Only the direction and the
// name change between calls.
PGN makePGN(quint8 direction, const QString &name = QStringLiteral("Engine temp"))
{
    PGN pgn;
    pgn.name = name;
    pgn.desc = QStringLiteral("desc of ") + name;
    pgn.edp_dp_key = 0;
    pgn.priority = 6;
    pgn.cycletime_ms = 1000;
    pgn.inhibittime_ms = 50;
    pgn.mappingcount = 2;
    pgn.direction = direction;
    pgn.srvt_ms = 300;
    pgn.issafe = false;
    pgn.FD_TrailerFormat = 1;
    pgn.FD_AssuranceType = 2;
    pgn.FD_AssuranceDataSize = 4;
    pgn.multisourceaddress = 3;
    pgn.safetytype = 0;
    pgn.FD_DataID = 0x12345678;
    return pgn;
}

// The name is built from pos, so SPNs at different positions carry different names. bitsize and
// bitposition default to 0; the recalculateSPNPositions rows treat 0 as no own bit size and no
// stored position.
SPN makeSPN(quint8 pos, quint16 datatype, quint16 bitsize = 0, quint16 bitposition = 0)
{
    SPN spn;
    spn.pos = pos;
    spn.name = QStringLiteral("spn at %1").arg(pos);
    spn.datatype = datatype;
    spn.bitsize = bitsize;
    spn.bitposition = bitposition;
    return spn;
}

// Compares every field but number, which the store takes from the key arguments and which is
// checked on its own. A failing QCOMPARE returns from this helper only, so the calling slot runs
// on, already marked failed.
void comparePGN(const PGN &a, const PGN &b)
{
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.desc, b.desc);
    QCOMPARE(a.edp_dp_key, b.edp_dp_key);
    QCOMPARE(a.priority, b.priority);
    QCOMPARE(a.cycletime_ms, b.cycletime_ms);
    QCOMPARE(a.inhibittime_ms, b.inhibittime_ms);
    QCOMPARE(a.mappingcount, b.mappingcount);
    QCOMPARE(a.direction, b.direction);
    QCOMPARE(a.srvt_ms, b.srvt_ms);
    QCOMPARE(a.issafe, b.issafe);
    QCOMPARE(a.FD_TrailerFormat, b.FD_TrailerFormat);
    QCOMPARE(a.FD_AssuranceType, b.FD_AssuranceType);
    QCOMPARE(a.FD_AssuranceDataSize, b.FD_AssuranceDataSize);
    QCOMPARE(a.multisourceaddress, b.multisourceaddress);
    QCOMPARE(a.safetytype, b.safetytype);
    QCOMPARE(a.FD_DataID, b.FD_DataID);
}

} // namespace

// Every slot, and every data row, starts on a store opened by init and closed by cleanup, so no
// row or cached SPN outlives it. db is the store under test; spy records its change notifications,
// which changes() hands back as ChangeSet values.
class TestPgnStore : public QObject, protected StoreFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pgnRoundTrip();
    void pgnUpdateAndDirections();
    void pgnListLeavesOutSafe();
    void missingPGN();
    void storedRowsKeepWhatIsStored();
    // A slot with a _data partner runs once per row the partner adds, and init and cleanup wrap
    // each row.
    void oldPGNTableGainsColumns_data();
    void oldPGNTableGainsColumns();
    void deletePGNTakesItsSPNsOnly();

    void spnRoundTripUnderArgumentKey();
    void spnUpdateAndListOrder();
    void deleteSPN();
    void failedWritesSendNothing();
    void blockedWritesRefused();

    void cacheAnswersUntilCleared();

    void recalculateSPNPositions_data();
    void recalculateSPNPositions();

    void updatePGNMappingCounts();
    void fixEdpDpPGNNumbers();
    void fixEdpDpKeepsPGNWhenMoveFails();
    void fixSafePGNSafetyTypes();

private:
    // Positions of the SPNs of one PGN, in list order.
    QList<quint16> positions(quint8 line, quint32 pgn, quint8 direction)
    {
        // Collects bitposition, not pos, in the order getSPNList gives. That order follows pos
        // (see spnUpdateAndListOrder), so the result is the layout front to back.
        QList<quint16> result;
        for (const quint32 number : db->getSPNList(line, pgn, direction)) {
            SPN spn;
            db->getSPN(line, pgn, direction, number, spn);
            result.append(spn.bitposition);
        }
        return result;
    }
};

void TestPgnStore::initTestCase()
{
    registerChangeSet();
}

void TestPgnStore::init()
{
    openStore();
}

void TestPgnStore::cleanup()
{
    closeStore();
}

void TestPgnStore::pgnRoundTrip()
{
    // The name's quotes must pass through the write and come back unchanged in comparePGN.
    PGN in = makePGN(TX, QStringLiteral("It's \"quoted\""));
    // 0x1234 does not fit in a byte. getPGN returns all of it, while getPGNMappingCount below
    // answers only 0x34.
    in.mappingcount = 0x1234;
    in.number = 42; // not read by addPGN
    QVERIFY(db->addPGN(1, 0xFECA, in));

    // One addPGN gives exactly one notification, of type PGNChanged, carrying line, number and
    // direction. ChangeSet fields not set here must keep their defaults for the comparison to
    // hold.
    QCOMPARE(changes().size(), 1);
    ChangeSet expected;
    expected.type = ObjectDataBase::PGNChanged;
    expected.line = 1;
    expected.pgn = 0xFECA;
    expected.direction = TX;
    QCOMPARE(changes().at(0), expected);

    PGN out;
    QVERIFY(db->getPGN(1, 0xFECA, TX, out));
    // The number read back is the key 0xFECA given to addPGN, not the 42 in the record.
    QCOMPARE(out.number, 0xFECAu);
    comparePGN(out, in);
    QVERIFY(db->hasPGN(1, 0xFECA, TX));
    QVERIFY(!db->hasPGN(1, 0xFECA, RX));
    QCOMPARE(db->getPGNName(1, 0xFECA, TX), in.name);
    QCOMPARE(db->getPGNMappingCount(1, 0xFECA, TX), quint8(0x34)); // low byte only
    QVERIFY(!db->hasPGN(0, 0xFECA, TX));
}

void TestPgnStore::pgnUpdateAndDirections()
{
    // A second addPGN on the same line, number and direction replaces the row instead of adding
    // one, so TX still lists 0xF004 once. Every field is changed, so a column the update leaves
    // out would show.
    QVERIFY(db->addPGN(1, 0xF004, makePGN(TX, QStringLiteral("first"))));
    PGN changed = makePGN(TX, QStringLiteral("second"));
    changed.edp_dp_key = 1;
    changed.priority = 3;
    changed.cycletime_ms = 20;
    changed.inhibittime_ms = 7;
    changed.mappingcount = 9;
    changed.srvt_ms = 11;
    changed.issafe = true;
    changed.FD_TrailerFormat = 5;
    changed.FD_AssuranceType = 6;
    changed.FD_AssuranceDataSize = 7;
    changed.multisourceaddress = 8;
    changed.safetytype = 2;
    changed.FD_DataID = 99;
    QVERIFY(db->addPGN(1, 0xF004, changed));

    PGN out;
    QVERIFY(db->getPGN(1, 0xF004, TX, out));
    comparePGN(out, changed);
    QCOMPARE(db->getPGNList(1, TX), QList<quint32>{0xF004});

    // The same number in RX is a row of its own. Each list is sorted by number, and direction 0
    // joins both directions, so 0xF004 appears once per direction.
    QVERIFY(db->addPGN(1, 0xF004, makePGN(RX, QStringLiteral("rx"))));
    QVERIFY(db->addPGN(1, 0xE000, makePGN(RX)));
    QCOMPARE(db->getPGNList(1, TX), QList<quint32>{0xF004});
    QCOMPARE(db->getPGNList(1, RX), (QList<quint32>{0xE000, 0xF004}));
    QCOMPARE(db->getPGNList(1, 0), (QList<quint32>{0xE000, 0xF004, 0xF004}));
    QCOMPARE(db->getPGNName(1, 0xF004, RX), QStringLiteral("rx"));
    QCOMPARE(db->getPGNName(1, 0xF004, TX), QStringLiteral("second"));
}

void TestPgnStore::pgnListLeavesOutSafe()
{
    PGN safe = makePGN(TX);
    safe.issafe = true;
    QVERIFY(db->addPGN(1, 0x100, safe));
    QVERIFY(db->addPGN(1, 0x200, makePGN(TX)));
    // A row written before issafe existed holds NULL there and counts as not safe.
    SqlRows query;
    // Writes only number and direction, the shape of a row from an older file; every other column
    // stays NULL.
    QVERIFY(db->execBound(query, QStringLiteral("insert into PGNs1 (number, direction) values(?, ?)"),
                          {0x300, TX}));

    // With true the list leaves out rows with issafe set, here 0x100, for one direction and for
    // direction 0 alike. With false all three are listed.
    QCOMPARE(db->getPGNList(1, TX, true), (QList<quint32>{0x200, 0x300}));
    QCOMPARE(db->getPGNList(1, 0, true), (QList<quint32>{0x200, 0x300}));
    QCOMPARE(db->getPGNList(1, TX, false), (QList<quint32>{0x100, 0x200, 0x300}));

    PGN nulls;
    // NULL columns read as zero values: FD_DataID 0 and issafe false.
    QVERIFY(db->getPGN(1, 0x300, TX, nulls));
    QCOMPARE(nulls.FD_DataID, 0u);
    QCOMPARE(nulls.issafe, false);
}

void TestPgnStore::missingPGN()
{
    PGN out = makePGN(RX, QStringLiteral("untouched"));
    // A failed getPGN returns false and leaves the record it was given untouched, so callers must
    // test the result rather than the fields.
    QVERIFY(!db->getPGN(1, 0x1234, TX, out));
    QCOMPARE(out.name, QStringLiteral("untouched"));
    // getPGNName answers "-" when the query runs but finds no row, and "--" when the query itself
    // fails. getPGNMappingCount answers 0 for a missing PGN.
    QCOMPARE(db->getPGNName(1, 0x1234, TX), QStringLiteral("-"));
    QCOMPARE(db->getPGNMappingCount(1, 0x1234, TX), quint8(0));
    // Line 7 has no tables: the query fails.
    QCOMPARE(db->getPGNName(7, 0x1234, TX), QStringLiteral("--"));
    // A failing list query yields an empty list, the same as a line without PGNs.
    QVERIFY(db->getPGNList(7, 0).isEmpty());
}

// The rows as stored, for the model check: what the records narrow stays as the file holds it.
void TestPgnStore::storedRowsKeepWhatIsStored()
{
    QVERIFY(db->addPGN(1, 0xFECA, makePGN(TX)));
    QVERIFY(db->addSPN(1, 0xFECA, TX, 190, makeSPN(0, 7)));
    SqlRows rows;
    // Priority 263 is written straight into the table, past addPGN. getPGN narrows it to quint8,
    // so 263 - 256 = 7.
    QVERIFY(db->execBound(rows, QStringLiteral("update PGNs1 set priority = ?"), {263}));
    PGN read;
    QVERIFY(db->getPGN(1, 0xFECA, TX, read));
    QCOMPARE(read.priority, quint8(7));

    // Each row comes back as a map from column name to the value as stored. The same priority
    // reads 263 here, and number keeps its full value 0xFECA.
    const QList<QVariantMap> pgns = db->getStoredSignalRows(1, QStringLiteral("PGNs"));
    QCOMPARE(pgns.size(), 1);
    QCOMPARE(pgns.at(0).value(QStringLiteral("priority")).toLongLong(), 263);
    QCOMPARE(pgns.at(0).value(QStringLiteral("number")).toLongLong(), 0xFECA);
    const QList<QVariantMap> spns = db->getStoredSignalRows(1, QStringLiteral("SPNs"));
    QCOMPARE(spns.size(), 1);
    QCOMPARE(spns.at(0).value(QStringLiteral("spnnumber")).toLongLong(), 190);
    // Only the four signal tables, only lines that have them.
    QVERIFY(db->getStoredSignalRows(1, QStringLiteral("Objects")).isEmpty());
    // A name with further statement text appended is not taken as a table name, and the answer is
    // empty.
    QVERIFY(db->getStoredSignalRows(1, QStringLiteral("PGNs; drop table PGNs1")).isEmpty());
    QVERIFY(db->getStoredSignalRows(7, QStringLiteral("PGNs")).isEmpty());
    // No CAN-ID was written in this slot, so that table answers empty too.
    QVERIFY(db->getStoredSignalRows(1, QStringLiteral("CANIDs")).isEmpty());
}

void TestPgnStore::oldPGNTableGainsColumns_data()
{
    QTest::addColumn<QString>("columns");
    // The nine columns of the oldest layout. name and desc are integers because they hold ids into
    // the string table.
    const QString nine = QStringLiteral("number integer not null, edp_dp_key integer, priority "
                                        "integer, cycletime_ms integer, inhibittime_ms integer, "
                                        "mappingcount integer, direction integer, name integer, "
                                        "desc integer");
    QTest::newRow("nine columns") << nine;
    // Six of the eight later columns; safetytype and FD_DataId are still missing.
    QTest::newRow("with FD columns, no safety type")
        << nine
               + QStringLiteral(", issafe integer, srvt_ms integer, FD_TrailerFormat integer, "
                                "FD_AssuranceType integer, FD_AssuranceDataSize integer, "
                                "multisourceaddress integer");
    QTest::newRow("all but FD_DataId")
        << nine
               + QStringLiteral(", issafe integer, srvt_ms integer, FD_TrailerFormat integer, "
                                "FD_AssuranceType integer, FD_AssuranceDataSize integer, "
                                "multisourceaddress integer, safetytype integer");
}

void TestPgnStore::oldPGNTableGainsColumns()
{
    QFETCH(QString, columns);
    SqlRows query;
    QVERIFY(db->execQuery(query, QStringLiteral("drop table PGNs1")));
    QVERIFY(db->execQuery(query, QStringLiteral("create table PGNs1 (%1)").arg(columns)));

    const PGN in = makePGN(RX);
    QVERIFY(db->addPGN(1, 0xFEF1, in));
    // Whichever layout it started from, the table holds 17 columns once addPGN returns. These are
    // the nine oldest plus issafe, srvt_ms, FD_TrailerFormat, FD_AssuranceType,
    // FD_AssuranceDataSize, multisourceaddress, safetytype and FD_DataId.
    QCOMPARE(db->tableColumns(QStringLiteral("PGNs1")).size(), 17);
    PGN out;
    QVERIFY(db->getPGN(1, 0xFEF1, RX, out));
    // The round trip shows the added columns are written and read in their right places.
    comparePGN(out, in);
}

void TestPgnStore::deletePGNTakesItsSPNsOnly()
{
    // PGN 0xF004 and SPN 190 exist in both directions, so the delete has to pick by direction.
    QVERIFY(db->addPGN(1, 0xF004, makePGN(TX)));
    QVERIFY(db->addPGN(1, 0xF004, makePGN(RX)));
    QVERIFY(db->addSPN(1, 0xF004, TX, 190, makeSPN(0, 6)));
    QVERIFY(db->addSPN(1, 0xF004, RX, 190, makeSPN(0, 6)));
    // Drops the four add notifications, so only the delete's is compared.
    spy->clear();

    // The TX PGN goes together with its TX SPNs, while the RX PGN and RX SPN with the same numbers
    // stay.
    QVERIFY(db->deletePGN(1, 0xF004, TX));
    QVERIFY(!db->hasPGN(1, 0xF004, TX));
    QVERIFY(!db->hasSPN(1, 0xF004, 190, TX));
    QVERIFY(db->hasPGN(1, 0xF004, RX));
    QVERIFY(db->hasSPN(1, 0xF004, 190, RX));

    ChangeSet expected;
    expected.type = ObjectDataBase::PGNDeleted;
    expected.line = 1;
    expected.pgn = 0xF004;
    expected.direction = TX;
    QCOMPARE(changes(), QList<ChangeSet>{expected});

    // Deleting on a line without tables fails and says nothing.
    spy->clear();
    QVERIFY(!db->deletePGN(7, 0xF004, TX));
    QCOMPARE(spy->size(), 0);
}

void TestPgnStore::spnRoundTripUnderArgumentKey()
{
    // Position 3, datatype 7, bitsize 32 and bitposition 24 all differ, so two swapped columns
    // would show.
    SPN in = makeSPN(3, 7, 32, 24);
    in.name = QStringLiteral("Engine speed");
    in.desc = QStringLiteral("rpm");
    // Single quotes in defaultvalue and varname must be stored and read back as they are.
    in.defaultvalue = QStringLiteral("it's '0'");
    in.varname = QStringLiteral("o'Speed");
    in.implementation = 1;
    in.slot_df = 77;
    // The key comes from the arguments, not from the record.
    in.pgnnumber = 1;
    in.spnnumber = 2;
    in.direction = RX;
    QVERIFY(db->addSPN(1, 0xF004, TX, 190, in));

    ChangeSet expected;
    expected.type = ObjectDataBase::SPNChanged;
    expected.line = 1;
    expected.pgn = 0xF004;
    expected.spn = 190;
    // The SPNChanged notice carries line, PGN and SPN number. Unlike the notice in deleteSPN, its
    // direction field is not set.
    QCOMPARE(changes(), QList<ChangeSet>{expected});

    // hasSPN takes (line, pgn, spn, direction), while getSPN below takes (line, pgn, direction,
    // spn); the last two arguments swap places.
    QVERIFY(!db->hasSPN(1, 1, 2, RX));
    QVERIFY(db->hasSPN(1, 0xF004, 190, TX));
    SPN out;
    QVERIFY(db->getSPN(1, 0xF004, TX, 190, out));
    QCOMPARE(out.pgnnumber, 0xF004u);
    QCOMPARE(out.spnnumber, 190u);
    QCOMPARE(out.direction, TX);
    QCOMPARE(out.pos, in.pos);
    QCOMPARE(out.name, in.name);
    QCOMPARE(out.desc, in.desc);
    QCOMPARE(out.defaultvalue, in.defaultvalue);
    QCOMPARE(out.varname, in.varname);
    QCOMPARE(out.datatype, in.datatype);
    QCOMPARE(out.implementation, in.implementation);
    QCOMPARE(out.bitsize, in.bitsize);
    QCOMPARE(out.slot_df, in.slot_df);
    QCOMPARE(out.bitposition, in.bitposition);

    // getSPNDataType answers 0 for SPN 191, which does not exist.
    QCOMPARE(db->getSPNDataType(1, 0xF004, 190, TX), 7);
    QCOMPARE(db->getSPNDataType(1, 0xF004, 191, TX), 0);
    QString name;
    QVERIFY(db->getSPNName(1, 0xF004, TX, 190, name));
    QCOMPARE(name, in.name);
    name = QStringLiteral("kept");
    // A failed getSPNName returns false and leaves the string as it was; getSPN below does the
    // same with its record.
    QVERIFY(!db->getSPNName(1, 0xF004, RX, 190, name));
    QCOMPARE(name, QStringLiteral("kept"));

    SPN missing = makeSPN(9, 9);
    QVERIFY(!db->getSPN(1, 0xF004, RX, 190, missing));
    QCOMPARE(missing.pos, quint8(9));
}

void TestPgnStore::spnUpdateAndListOrder()
{
    // The SPNs are added in the order 30, 10, 20 with positions 0, 2, 1. The list follows pos, not
    // insertion order or SPN number, so it reads 30, 20, 10.
    QVERIFY(db->addSPN(1, 0x100, TX, 30, makeSPN(0, 5)));
    QVERIFY(db->addSPN(1, 0x100, TX, 10, makeSPN(2, 5)));
    QVERIFY(db->addSPN(1, 0x100, TX, 20, makeSPN(1, 5)));
    QCOMPARE(db->getSPNList(1, 0x100, TX), (QList<quint32>{30, 20, 10}));

    SPN moved = makeSPN(5, 6, 16, 40);
    moved.slot_df = 3;
    // Rewriting SPN 30 with pos 5 replaces its row, takes every field from the new record and
    // moves it behind the others.
    QVERIFY(db->addSPN(1, 0x100, TX, 30, moved));
    QCOMPARE(db->getSPNList(1, 0x100, TX), (QList<quint32>{20, 10, 30}));
    SPN out;
    QVERIFY(db->getSPN(1, 0x100, TX, 30, out));
    QCOMPARE(out.pos, quint8(5));
    QCOMPARE(out.datatype, quint16(6));
    QCOMPARE(out.bitsize, quint16(16));
    QCOMPARE(out.bitposition, quint16(40));
    QCOMPARE(out.slot_df, quint16(3));
    // SPNs are kept per direction, and none was written for RX.
    QVERIFY(db->getSPNList(1, 0x100, RX).isEmpty());
}

void TestPgnStore::deleteSPN()
{
    QVERIFY(db->addSPN(1, 0x100, RX, 30, makeSPN(0, 5)));
    spy->clear();
    // The delete notice names line, PGN, SPN and, unlike SPNChanged, the direction.
    QVERIFY(db->deleteSPN(1, 0x100, RX, 30));
    QVERIFY(!db->hasSPN(1, 0x100, 30, RX));

    ChangeSet expected;
    expected.type = ObjectDataBase::SPNOrDataElementDeleted;
    expected.line = 1;
    expected.pgn = 0x100;
    expected.spn = 30;
    expected.direction = RX;
    QCOMPARE(changes(), QList<ChangeSet>{expected});
}

void TestPgnStore::failedWritesSendNothing()
{
    // Line 7 has no tables, so every statement fails.
    QVERIFY(!db->addPGN(7, 0x100, makePGN(TX)));
    QVERIFY(!db->addSPN(7, 0x100, TX, 1, makeSPN(0, 5)));
    QVERIFY(!db->deleteSPN(7, 0x100, TX, 1));
    QCOMPARE(spy->size(), 0);

    // The row exists but the write itself fails.
    QVERIFY(db->addSPN(1, 0x100, TX, 1, makeSPN(0, 5)));
    SqlRows query;
    // The trigger aborts every update of SPNs1. The second addSPN on the existing key, which
    // updates the row, therefore fails.
    QVERIFY(db->execQuery(query, QStringLiteral("create trigger refuse before update on SPNs1 "
                                                "begin select raise(abort, 'refused'); end")));
    spy->clear();
    QVERIFY(!db->addSPN(1, 0x100, TX, 1, makeSPN(4, 6)));
    QCOMPARE(spy->size(), 0);
    SPN out;
    QVERIFY(db->getSPN(1, 0x100, TX, 1, out));
    // The failed write changed nothing: the row keeps pos 0, not the 4 of the refused record.
    QCOMPARE(out.pos, quint8(0));
}

void TestPgnStore::blockedWritesRefused()
{
    QVERIFY(db->addPGN(1, 0x100, makePGN(TX)));
    QVERIFY(db->addSPN(1, 0x100, TX, 1, makeSPN(0, 5)));
    spy->clear();

    // While updates are blocked, each write returns false without touching the tables.
    // setBlockUpdates(false) below lets writes through again.
    db->setBlockUpdates(true);
    QVERIFY(!db->addPGN(1, 0x200, makePGN(TX)));
    QVERIFY(!db->addSPN(1, 0x100, TX, 2, makeSPN(1, 5)));
    QVERIFY(!db->deletePGN(1, 0x100, TX));
    QVERIFY(!db->deleteSPN(1, 0x100, TX, 1));
    // Reads stay available.
    QVERIFY(db->hasPGN(1, 0x100, TX));
    db->setBlockUpdates(false);

    // No blocked write sent a notice, and the tables read as before the block: 0x200 and SPN 2 are
    // absent, SPN 1 is still there.
    QCOMPARE(spy->size(), 0);
    QVERIFY(!db->hasPGN(1, 0x200, TX));
    QVERIFY(!db->hasSPN(1, 0x100, 2, TX));
    QVERIFY(db->hasSPN(1, 0x100, 1, TX));
}

void TestPgnStore::cacheAnswersUntilCleared()
{
    QVERIFY(db->addSPN(1, 0x100, TX, 1, makeSPN(0, 5)));
    QVERIFY(db->addSPN(0, 0x100, TX, 1, makeSPN(0, 5)));
    QVERIFY(db->cacheAllSPNs(1));

    // Later writes to the cached line are not seen until the cache is cleared.
    SPN changed = makeSPN(0, 6);
    changed.name = QStringLiteral("changed");
    QVERIFY(db->addSPN(1, 0x100, TX, 1, changed));
    QVERIFY(db->addSPN(1, 0x100, TX, 2, makeSPN(1, 5)));
    SPN out;
    QVERIFY(db->getSPN(1, 0x100, TX, 1, out));
    // Datatype 5 and a list of SPN 1 alone are what the snapshot held, although the table now has
    // datatype 6 and SPN 2.
    QCOMPARE(out.datatype, quint16(5));
    QCOMPARE(db->getSPNList(1, 0x100, TX), QList<quint32>{1});
    // Missing from the cache: read from the table.
    QVERIFY(db->getSPN(1, 0x100, TX, 2, out));

    // Another line goes to its table.
    QVERIFY(db->addSPN(0, 0x100, TX, 2, makeSPN(1, 5)));
    QCOMPARE(db->getSPNList(0, 0x100, TX), (QList<quint32>{1, 2}));

    db->clearSPNCache();
    QVERIFY(db->getSPN(1, 0x100, TX, 1, out));
    QCOMPARE(out.datatype, quint16(6));
    QCOMPARE(out.name, QStringLiteral("changed"));
    QCOMPARE(db->getSPNList(1, 0x100, TX), (QList<quint32>{1, 2}));

    // A line without an SPN table is a failure with a reason, and leaves the caches empty.
    QVERIFY(!db->cacheAllSPNs(7));
    // The failure text names the line whose SPN table is missing.
    QVERIFY(db->getLastError().contains(QStringLiteral("line 7")));
    QCOMPARE(db->getSPNList(1, 0x100, TX), (QList<quint32>{1, 2}));
}

void TestPgnStore::recalculateSPNPositions_data()
{
    // SPNs in list order: number, datatype, bitsize, stored position.
    QTest::addColumn<QList<quint32>>("numbers");
    // makeSPN gives SPN i the pos i, so list order is the order of the columns' entries.
    QTest::addColumn<QList<quint16>>("datatypes");
    QTest::addColumn<QList<quint16>>("bitsizes");
    QTest::addColumn<QList<quint16>>("stored");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QList<quint16>>("expected");

    // With every position 0, each SPN starts where the one before ends. Datatype 5 takes 8 bits
    // and datatype 6 takes 16, so the positions are 0, 0 + 8 = 8 and 8 + 16 = 24.
    QTest::newRow("unset positions")
        << QList<quint32>{10, 11, 12} << QList<quint16>{5, 6, 7} << QList<quint16>{0, 0, 0}
        << QList<quint16>{0, 0, 0} << false << QList<quint16>{0, 8, 24};
    // Without force, positions that are already stored stay.
    QTest::newRow("set positions stay")
        << QList<quint32>{10, 11, 12} << QList<quint16>{5, 6, 7} << QList<quint16>{0, 0, 0}
        << QList<quint16>{0, 12, 40} << false << QList<quint16>{0, 12, 40};
    // Force recomputes them as if unset, giving the first row's 0, 8, 24.
    QTest::newRow("forced")
        << QList<quint32>{10, 11, 12} << QList<quint16>{5, 6, 7} << QList<quint16>{0, 0, 0}
        << QList<quint16>{0, 12, 40} << true << QList<quint16>{0, 8, 24};
    // Non-zero bit sizes replace the type's length: 0, then 0 + 3 = 3, then 3 + 5 = 8.
    QTest::newRow("own bit sizes")
        << QList<quint32>{10, 11, 12} << QList<quint16>{10, 120, 121} << QList<quint16>{3, 5, 9}
        << QList<quint16>{0, 0, 0} << false << QList<quint16>{0, 3, 8};
    // SPN number 0 keeps its stored 7 even when forced. The running offset still starts at 0 and
    // grows by its 16 bits, so the next SPNs land at 16 and 16 + 8 = 24.
    QTest::newRow("SPN 0 keeps its position, its length counts")
        << QList<quint32>{0, 11, 12} << QList<quint16>{6, 5, 5} << QList<quint16>{0, 0, 0}
        << QList<quint16>{7, 0, 0} << true << QList<quint16>{7, 16, 24};
    // A single SPN keeps a stored 9 when not forced; forced, it is set back to 0.
    QTest::newRow("single SPN unforced")
        << QList<quint32>{10} << QList<quint16>{5} << QList<quint16>{0} << QList<quint16>{9}
        << false << QList<quint16>{9};
    QTest::newRow("single SPN forced")
        << QList<quint32>{10} << QList<quint16>{5} << QList<quint16>{0} << QList<quint16>{9}
        << true << QList<quint16>{0};
}

void TestPgnStore::recalculateSPNPositions()
{
    QFETCH(QList<quint32>, numbers);
    QFETCH(QList<quint16>, datatypes);
    QFETCH(QList<quint16>, bitsizes);
    QFETCH(QList<quint16>, stored);
    QFETCH(bool, force);
    QFETCH(QList<quint16>, expected);

    for (int i = 0; i < numbers.size(); ++i)
        QVERIFY(db->addSPN(1, 0x200, RX, numbers.at(i),
                           makeSPN(quint8(i), datatypes.at(i), bitsizes.at(i), stored.at(i))));
    // The arguments run line, direction, PGN, force: the direction comes before the PGN, unlike in
    // addSPN and getSPN.
    db->recalculateSPNPositions(1, RX, 0x200, force);
    QCOMPARE(positions(1, 0x200, RX), expected);
}

void TestPgnStore::updatePGNMappingCounts()
{
    PGN pgn = makePGN(TX);
    pgn.mappingcount = 0;
    QVERIFY(db->addPGN(1, 0x300, pgn));
    for (quint32 spn = 1; spn <= 3; ++spn)
        QVERIFY(db->addSPN(1, 0x300, TX, spn, makeSPN(quint8(spn), 5)));
    pgn.mappingcount = 5;
    QVERIFY(db->addPGN(0, 0x300, pgn)); // no SPNs
    QVERIFY(db->addPGN(1, 0x300, [] {
        PGN rx = makePGN(RX);
        rx.mappingcount = 0;
        return rx;
    }()));
    QVERIFY(db->addSPN(1, 0x300, RX, 9, makeSPN(0, 5)));
    QVERIFY(db->cacheAllSPNs(1));
    spy->clear();

    db->updatePGNMappingCounts();
    QCOMPARE(spy->size(), 0);
    QCOMPARE(db->getPGNMappingCount(1, 0x300, TX), quint8(3));
    QCOMPARE(db->getPGNMappingCount(1, 0x300, RX), quint8(1));
    QCOMPARE(db->getPGNMappingCount(0, 0x300, TX), quint8(0));

    // The caches are empty afterwards.
    QVERIFY(db->addSPN(1, 0x300, TX, 4, makeSPN(4, 5)));
    // Four entries show the list came from the table. The snapshot taken before the recount held
    // three, so the recount also emptied the cache.
    QCOMPARE(db->getSPNList(1, 0x300, TX).size(), 4);
}

void TestPgnStore::fixEdpDpPGNNumbers()
{
    PGN pgn = makePGN(TX, QStringLiteral("data page 1"));
    pgn.edp_dp_key = 1;
    QVERIFY(db->addPGN(1, 0xFECA, pgn));
    // SPNs 1213 and 623 at positions 0 and 1; the move must keep this order and their fields.
    QVERIFY(db->addSPN(1, 0xFECA, TX, 1213, makeSPN(0, 102)));
    QVERIFY(db->addSPN(1, 0xFECA, TX, 623, makeSPN(1, 102)));
    // The same number in the other direction without a data page stays as it is.
    QVERIFY(db->addPGN(1, 0xFECA, makePGN(RX)));
    QVERIFY(db->addSPN(1, 0xFECA, RX, 1213, makeSPN(0, 5)));

    // A PGN with edp_dp_key 1 is renumbered with bit 16 set, so 0xFECA becomes 0x1FECA. Its key is
    // reset to 0, its SPNs move with it, and its other fields stay.
    QVERIFY(db->fixEdpDpPGNNumbers());

    QVERIFY(!db->hasPGN(1, 0xFECA, TX));
    QVERIFY(!db->hasSPN(1, 0xFECA, 1213, TX));
    PGN out;
    QVERIFY(db->getPGN(1, 0x1FECA, TX, out));
    QCOMPARE(out.edp_dp_key, quint8(0));
    QCOMPARE(out.name, pgn.name);
    QCOMPARE(out.priority, pgn.priority);
    QCOMPARE(db->getSPNList(1, 0x1FECA, TX), (QList<quint32>{1213, 623}));
    SPN spn;
    QVERIFY(db->getSPN(1, 0x1FECA, TX, 623, spn));
    QCOMPARE(spn.name, makeSPN(1, 102).name);
    QCOMPARE(spn.datatype, quint16(102));

    QVERIFY(db->hasPGN(1, 0xFECA, RX));
    QCOMPARE(db->getSPNList(1, 0xFECA, RX), QList<quint32>{1213});
    // The RX PGN without a data page keeps 0xFECA, so the line now lists both numbers.
    QCOMPARE(db->getPGNList(1, 0), (QList<quint32>{0xFECA, 0x1FECA}));
}

void TestPgnStore::fixEdpDpKeepsPGNWhenMoveFails()
{
    PGN pgn = makePGN(TX);
    pgn.edp_dp_key = 1;
    QVERIFY(db->addPGN(1, 0xFECA, pgn));
    QVERIFY(db->addSPN(1, 0xFECA, TX, 1213, makeSPN(0, 5)));
    SqlRows query;
    // The trigger refuses every insert into SPNs1, so the SPNs cannot be written under the new
    // number.
    QVERIFY(db->execQuery(query, QStringLiteral("create trigger refuse before insert on SPNs1 "
                                                "begin select raise(abort, 'refused'); end")));

    // The failed move returns false and leaves the PGN and its SPN under the old number.
    QVERIFY(!db->fixEdpDpPGNNumbers());

    QVERIFY(db->hasPGN(1, 0xFECA, TX));
    QVERIFY(db->hasSPN(1, 0xFECA, 1213, TX));
}

void TestPgnStore::fixSafePGNSafetyTypes()
{
    PGN safe = makePGN(RX);
    safe.issafe = true;
    // issafe is set while safetytype is still 0.
    QVERIFY(db->addPGN(1, 0x100, safe));
    safe.safetytype = 3;
    // A PGN with issafe set that already names safety type 3.
    QVERIFY(db->addPGN(1, 0x200, safe));
    QVERIFY(db->addPGN(0, 0x300, makePGN(TX)));

    QVERIFY(!db->hasPGNWithSafetyType(1));
    QVERIFY(db->hasPGNWithSafetyType(3));
    QVERIFY(db->hasPGNWithSafetyType(0)); // the unsafe PGN of line 0

    db->fixSafePGNSafetyTypes();

    PGN out;
    QVERIFY(db->getPGN(1, 0x100, RX, out));
    QCOMPARE(out.safetytype, quint8(1));
    QVERIFY(db->getPGN(1, 0x200, RX, out));
    QCOMPARE(out.safetytype, quint8(3));
    QVERIFY(db->getPGN(0, 0x300, TX, out));
    QCOMPARE(out.safetytype, quint8(0));
    QVERIFY(db->hasPGNWithSafetyType(1));
}

QTEST_GUILESS_MAIN(TestPgnStore)
#include "tst_pgnstore.moc"
