// CAN identifiers and data elements of raw CAN lines.

#include "storefixture.h"

#include <QSqlQuery>

using CANID = ObjectDataBase::CANID;
using SPN = ObjectDataBase::SPN;
using ChangeSet = ObjectDataBase::ChangeSet;

namespace {

// Builds a CANID with fixed timings and a mapping count, and a description made from the name; id
// is left alone because addCANID takes the identifier from its argument.
CANID makeCANID(quint8 direction, const QString &name = QStringLiteral("Status"))
{
    CANID canid;
    canid.name = name;
    canid.desc = QStringLiteral("desc of ") + name;
    canid.cycletime_ms = 100;
    canid.inhibittime_ms = 10;
    canid.mappingcount = 2;
    canid.direction = direction;
    return canid;
}

// The bitpos argument goes into slot_df, which is the field the store keeps as the element's bit
// position; recalculatePositions reads positions back from it. The bitposition field is never set
// here.
SPN makeElement(quint16 datatype, quint16 bitsize = 0, quint16 bitpos = 0, quint8 pos = 0)
{
    SPN element;
    element.name = QStringLiteral("element");
    element.datatype = datatype;
    element.bitsize = bitsize;
    element.slot_df = bitpos;
    element.pos = pos;
    return element;
}

ChangeSet change(qint32 type, quint32 canId, quint32 element, quint8 direction)
{
    ChangeSet c;
    c.type = type;
    c.line = 1;
    c.canId = canId;
    c.dataElement = element;
    c.direction = direction;
    return c;
}

} // namespace

// init and cleanup give every test function its own new store and spy, so announcements and rows
// never carry over from one test to the next.
class TestCanIdStore : public QObject, protected StoreFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void canIdRoundTripAndUpdate();
    void canIdDirections();
    void missingCanId();
    void deleteCanIdTakesItsElementsOnly();

    void elementInsertAndUpdate();
    void deleteElement();
    void failedWritesSendNothing();
    void blockedWritesRefused();

    void recalculatePositions_data();
    void recalculatePositions();
};

void TestCanIdStore::initTestCase()
{
    // The ChangeSet type must be registered before any spy exists, so that QSignalSpy can record
    // the signal's argument and changes() can convert it back.
    registerChangeSet();
}

void TestCanIdStore::init()
{
    openStore();
}

void TestCanIdStore::cleanup()
{
    // The spy is dropped before the database it watches.
    closeStore();
}

void TestCanIdStore::canIdRoundTripAndUpdate()
{
    // The apostrophe in the name checks that quoting in the stored text survives a write and a
    // read.
    CANID in = makeCANID(TX, QStringLiteral("It's a frame"));
    in.id = 5; // not read by addCANID
    QVERIFY(db->addCANID(1, 0x18FF0001, in));
    // One announcement only: CANIDChanged with data element 0 and the direction of the written
    // entry.
    QCOMPARE(changes(), QList<ChangeSet>{change(ObjectDataBase::CANIDChanged, 0x18FF0001, 0, TX)});

    CANID out;
    QVERIFY(db->getCANID(1, 0x18FF0001, TX, out));
    // The id comes from the lookup key, 0x18FF0001, not from the 5 stored in the input.
    QCOMPARE(out.id, 0x18FF0001u);
    QCOMPARE(out.name, in.name);
    QCOMPARE(out.desc, in.desc);
    QCOMPARE(out.cycletime_ms, in.cycletime_ms);
    QCOMPARE(out.inhibittime_ms, in.inhibittime_ms);
    QCOMPARE(out.mappingcount, in.mappingcount);
    QCOMPARE(out.direction, TX);
    QCOMPARE(db->getCANIDName(1, 0x18FF0001, TX), in.name);

    CANID changed = makeCANID(TX, QStringLiteral("renamed"));
    changed.cycletime_ms = 500;
    changed.inhibittime_ms = 0;
    changed.mappingcount = 7;
    // Writing the same identifier and direction again updates the entry in place, so the list
    // below still holds one identifier.
    QVERIFY(db->addCANID(1, 0x18FF0001, changed));
    QVERIFY(db->getCANID(1, 0x18FF0001, TX, out));
    QCOMPARE(out.name, changed.name);
    QCOMPARE(out.cycletime_ms, quint16(500));
    QCOMPARE(out.inhibittime_ms, quint16(0));
    QCOMPARE(out.mappingcount, quint16(7));
    QCOMPARE(db->getCANIDList(1, TX), QList<quint32>{0x18FF0001});
}

void TestCanIdStore::canIdDirections()
{
    QVERIFY(db->addCANID(1, 0x200, makeCANID(TX)));
    // The same identifier in the other direction is a separate entry, with its own name.
    QVERIFY(db->addCANID(1, 0x200, makeCANID(RX, QStringLiteral("rx"))));
    QVERIFY(db->addCANID(1, 0x100, makeCANID(RX)));

    QVERIFY(db->hasCANID(1, 0x200, TX));
    QVERIFY(db->hasCANID(1, 0x200, RX));
    QVERIFY(!db->hasCANID(1, 0x100, TX));
    QCOMPARE(db->getCANIDList(1, TX), QList<quint32>{0x200});
    // Lists are sorted by identifier: 0x100 comes first although it was added last.
    QCOMPARE(db->getCANIDList(1, RX), (QList<quint32>{0x100, 0x200}));
    // Direction 0 lists every direction, so 0x200 appears once for TX and once for RX.
    QCOMPARE(db->getCANIDList(1, 0), (QList<quint32>{0x100, 0x200, 0x200}));
    QCOMPARE(db->getCANIDName(1, 0x200, RX), QStringLiteral("rx"));
}

void TestCanIdStore::missingCanId()
{
    CANID out = makeCANID(RX, QStringLiteral("untouched"));
    // A failed read leaves the output exactly as it was.
    QVERIFY(!db->getCANID(1, 0x123, TX, out));
    QCOMPARE(out.name, QStringLiteral("untouched"));
    // "-" means the line has tables but no such entry; the next check shows "--" for a failed
    // query.
    QCOMPARE(db->getCANIDName(1, 0x123, TX), QStringLiteral("-"));
    // Line 7 has no tables: the query fails.
    QCOMPARE(db->getCANIDName(7, 0x123, TX), QStringLiteral("--"));
    // A line without tables gives false or empty lists, not an error.
    QVERIFY(!db->hasCANID(7, 0x123, TX));
    QVERIFY(db->getCANIDList(7, 0).isEmpty());
    QVERIFY(db->getDataElementList(7, 0x123, TX).isEmpty());
}

// Deleting one direction of an identifier takes that direction's data elements with it and leaves
// the other direction and its elements in place.
void TestCanIdStore::deleteCanIdTakesItsElementsOnly()
{
    QVERIFY(db->addCANID(1, 0x200, makeCANID(TX)));
    QVERIFY(db->addCANID(1, 0x200, makeCANID(RX)));
    QVERIFY(db->addDataElement(1, 0x200, TX, 1, makeElement(5)));
    QVERIFY(db->addDataElement(1, 0x200, RX, 1, makeElement(5)));
    // Clearing the spy leaves only the delete's announcement to compare.
    spy->clear();

    QVERIFY(db->deleteCANID(1, 0x200, TX));
    QCOMPARE(changes(), QList<ChangeSet>{change(ObjectDataBase::CANIDDeleted, 0x200, 0, TX)});
    QVERIFY(!db->hasCANID(1, 0x200, TX));
    QVERIFY(db->getDataElementList(1, 0x200, TX).isEmpty());
    QVERIFY(db->hasCANID(1, 0x200, RX));
    QCOMPARE(db->getDataElementList(1, 0x200, RX), QList<quint32>{1});
}

void TestCanIdStore::elementInsertAndUpdate()
{
    // Datatype 6, bitsize 16, slot_df 8 and pos 3; these are the values the first read must
    // return.
    SPN in = makeElement(6, 16, 8, 3);
    in.name = QStringLiteral("Speed");
    in.desc = QStringLiteral("km/h");
    // The quotes in the variable name and default value check quoting on write and read.
    in.varname = QStringLiteral("o'speed");
    in.defaultvalue = QStringLiteral("'7'");
    in.implementation = 1;
    in.bitposition = 99; // no column for data elements
    // The key comes from the arguments.
    in.pgnnumber = 1;
    in.spnnumber = 2;
    in.direction = RX;
    // The element is written although no CANID 0x300 exists, so the store does not require its
    // identifier first.
    QVERIFY(db->addDataElement(1, 0x300, TX, 4, in));
    // The expected announcement carries direction 0, not TX, and the element number 4.
    QCOMPARE(changes(),
             QList<ChangeSet>{change(ObjectDataBase::DataElementChanged, 0x300, 4, 0)});

    SPN out;
    // Set before the read to prove that getDataElement leaves bitposition untouched.
    out.bitposition = 55;
    QVERIFY(db->getDataElement(1, 0x300, TX, 4, out));
    // pgnnumber receives the CAN identifier and spnnumber the element number, both from the key
    // arguments, not from the 1 and 2 set above.
    QCOMPARE(out.pgnnumber, 0x300u);
    QCOMPARE(out.spnnumber, 4u);
    QCOMPARE(out.direction, TX);
    QCOMPARE(out.name, in.name);
    QCOMPARE(out.desc, in.desc);
    QCOMPARE(out.varname, in.varname);
    QCOMPARE(out.defaultvalue, in.defaultvalue);
    QCOMPARE(out.datatype, quint16(6));
    QCOMPARE(out.implementation, quint8(1));
    QCOMPARE(out.pos, quint8(3));
    QCOMPARE(out.bitsize, quint16(16));
    QCOMPARE(out.slot_df, quint16(8));
    QCOMPARE(out.bitposition, quint16(55)); // left as it was
    QString name;
    QVERIFY(db->getDataElementName(1, 0x300, TX, 4, name));
    QCOMPARE(name, in.name);
    // The direction is part of the key: the same element looked up for RX is not found.
    QVERIFY(!db->getDataElementName(1, 0x300, RX, 4, name));
    QVERIFY(!db->getDataElement(1, 0x300, RX, 4, out));

    // An update moves the element but keeps the pos and bitsize it was created with.
    SPN changed = makeElement(7, 32, 24, 9);
    changed.name = QStringLiteral("Speed2");
    changed.varname = QStringLiteral("v");
    // datatype 7 and slot_df 24 replace the old values, while pos stays 3 and bitsize stays 16
    // from the first write.
    QVERIFY(db->addDataElement(1, 0x300, TX, 4, changed));
    QVERIFY(db->getDataElement(1, 0x300, TX, 4, out));
    QCOMPARE(out.name, changed.name);
    QCOMPARE(out.varname, changed.varname);
    QCOMPARE(out.datatype, quint16(7));
    QCOMPARE(out.slot_df, quint16(24));
    QCOMPARE(out.pos, quint8(3));
    QCOMPARE(out.bitsize, quint16(16));

    QVERIFY(db->addDataElement(1, 0x300, TX, 2, makeElement(5)));
    QVERIFY(db->addDataElement(1, 0x300, TX, 10, makeElement(5)));
    // Element numbers come back in ascending order, whatever the order of insertion.
    QCOMPARE(db->getDataElementList(1, 0x300, TX), (QList<quint32>{2, 4, 10}));
}

void TestCanIdStore::deleteElement()
{
    QVERIFY(db->addDataElement(1, 0x300, RX, 4, makeElement(5)));
    QVERIFY(db->addDataElement(1, 0x300, RX, 5, makeElement(5)));
    spy->clear();
    // Only element 4 goes; element 5 of the same identifier stays.
    QVERIFY(db->deleteDataElement(1, 0x300, RX, 4));
    // Deleting a data element uses the same announcement type as deleting an SPN.
    QCOMPARE(changes(), QList<ChangeSet>{change(ObjectDataBase::SPNOrDataElementDeleted, 0x300,
                                                4, RX)});
    QCOMPARE(db->getDataElementList(1, 0x300, RX), QList<quint32>{5});
}

void TestCanIdStore::failedWritesSendNothing()
{
    // Line 7 has no tables, so every statement fails.
    QVERIFY(!db->addCANID(7, 0x100, makeCANID(TX)));
    QVERIFY(!db->addDataElement(7, 0x100, TX, 1, makeElement(5)));
    QVERIFY(!db->deleteDataElement(7, 0x100, TX, 1));
    QVERIFY(!db->deleteCANID(7, 0x100, TX));
    // No failed write sends an announcement.
    QCOMPARE(spy->size(), 0);

    // The existence test succeeds but the insert fails.
    SqlRows query;
    QVERIFY(db->execQuery(query, QStringLiteral("create trigger refuse before insert on "
                                                "DataElements1 begin select raise(abort, "
                                                "'refused'); end")));
    QVERIFY(!db->addDataElement(1, 0x100, TX, 1, makeElement(5)));
    // Still zero, so the announcement follows only a successful write.
    QCOMPARE(spy->size(), 0);
}

void TestCanIdStore::blockedWritesRefused()
{
    QVERIFY(db->addCANID(1, 0x100, makeCANID(TX)));
    QVERIFY(db->addDataElement(1, 0x100, TX, 1, makeElement(5)));
    spy->clear();

    // While updates are blocked every write returns false, yet reads such as hasCANID below keep
    // working.
    db->setBlockUpdates(true);
    QVERIFY(!db->addCANID(1, 0x200, makeCANID(TX)));
    QVERIFY(!db->addDataElement(1, 0x100, TX, 2, makeElement(5)));
    QVERIFY(!db->deleteDataElement(1, 0x100, TX, 1));
    QVERIFY(!db->deleteCANID(1, 0x100, TX));
    QVERIFY(db->hasCANID(1, 0x100, TX));
    db->setBlockUpdates(false);

    // Unblocking does not replay the refused writes: no announcement, no CANID 0x200, and data
    // element 1 still present.
    QCOMPARE(spy->size(), 0);
    QVERIFY(!db->hasCANID(1, 0x200, TX));
    QCOMPARE(db->getDataElementList(1, 0x100, TX), QList<quint32>{1});
}

void TestCanIdStore::recalculatePositions_data()
{
    // Elements: number, datatype, bitsize, stored bit position.
    QTest::addColumn<QList<quint32>>("numbers");
    QTest::addColumn<QList<quint16>>("datatypes");
    QTest::addColumn<QList<quint16>>("bitsizes");
    QTest::addColumn<QList<quint16>>("stored");
    QTest::addColumn<QList<quint16>>("expected");

    // Elements 0 and 1 both read as position 0 (0 is missing), so all are laid out again.
    QTest::newRow("no element 0, positions 0/0/5")
        << QList<quint32>{1, 2, 3} << QList<quint16>{6, 5, 7} << QList<quint16>{0, 0, 0}
        << QList<quint16>{0, 0, 5} << QList<quint16>{0, 16, 24};
    // Element 0 stays at 0 and its 8 bits put element 1 at 8; element 1's 16 bits put element 2 at
    // 24, replacing the stored 3.
    QTest::newRow("element 0 keeps its position, its length counts")
        << QList<quint32>{0, 1, 2} << QList<quint16>{5, 6, 7} << QList<quint16>{0, 0, 0}
        << QList<quint16>{0, 0, 3} << QList<quint16>{0, 8, 24};
    // Element 1 already has a position other than 0, so none of the stored positions change, not
    // even element 2's 0.
    QTest::newRow("element 1 placed: unchanged")
        << QList<quint32>{0, 1, 2} << QList<quint16>{5, 6, 7} << QList<quint16>{0, 0, 0}
        << QList<quint16>{0, 4, 0} << QList<quint16>{0, 4, 0};
    // Element 0 sits at 2 rather than 0, so nothing is laid out again.
    QTest::newRow("element 0 placed: unchanged")
        << QList<quint32>{0, 1, 2} << QList<quint16>{5, 6, 7} << QList<quint16>{0, 0, 0}
        << QList<quint16>{2, 0, 0} << QList<quint16>{2, 0, 0};
    // For these datatypes the element's own bitsize sets the length: 0, then 0+3=3, then 3+5=8;
    // the stored 9 is replaced.
    QTest::newRow("own bit sizes")
        << QList<quint32>{1, 2, 3} << QList<quint16>{10, 120, 121} << QList<quint16>{3, 5, 9}
        << QList<quint16>{0, 0, 9} << QList<quint16>{0, 3, 8};
    // With one element nothing is laid out, so the stored 6 stays.
    QTest::newRow("single element never")
        << QList<quint32>{1} << QList<quint16>{5} << QList<quint16>{0} << QList<quint16>{6}
        << QList<quint16>{6};
    // Elements 0 and 1 decide, even when the list starts further up.
    QTest::newRow("numbers from 5 up")
        << QList<quint32>{5, 6} << QList<quint16>{5, 5} << QList<quint16>{0, 0}
        << QList<quint16>{3, 9} << QList<quint16>{0, 8};
}

void TestCanIdStore::recalculatePositions()
{
    QFETCH(QList<quint32>, numbers);
    QFETCH(QList<quint16>, datatypes);
    QFETCH(QList<quint16>, bitsizes);
    QFETCH(QList<quint16>, stored);
    QFETCH(QList<quint16>, expected);

    // The identifier exists here, but only its data elements are rewritten by the call below.
    QVERIFY(db->addCANID(1, 0x400, makeCANID(RX)));
    for (int i = 0; i < numbers.size(); ++i)
        QVERIFY(db->addDataElement(1, 0x400, RX, numbers.at(i),
                                   makeElement(datatypes.at(i), bitsizes.at(i), stored.at(i))));
    // The call returns nothing to check; the result is judged only by the slot_df values read
    // back.
    db->recalculateDataElementPositions(1, RX, 0x400);

    QList<quint16> positions;
    // The read order is the ascending element order, which is also the order of the data rows'
    // numbers and expected positions.
    for (const quint32 number : db->getDataElementList(1, 0x400, RX)) {
        SPN element;
        QVERIFY(db->getDataElement(1, 0x400, RX, number, element));
        positions.append(element.slot_df);
    }
    QCOMPARE(positions, expected);
}

QTEST_GUILESS_MAIN(TestCanIdStore)
#include "tst_canidstore.moc"
