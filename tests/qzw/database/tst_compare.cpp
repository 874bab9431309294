// Equality tests of the project comparison: objects in three modes, PGNs and CAN-IDs.

#include "storefixture.h"

#include <functional>

using INDEX = ObjectDataBase::INDEX_DATA_T;
using SUB = ObjectDataBase::SUBINDEX_DATA_T;
using SPN = ObjectDataBase::SPN;

namespace {

std::unique_ptr<ObjectDataBase> newProject()
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase() || !db->addNode(1, ObjectDataBase::NODE_DATA_T()))
        return nullptr;
    return db;
}

// The same object on both sides: sub-indices 0..2 with a few fields set.
bool addPair(ObjectDataBase &a, ObjectDataBase &b, QList<quint8> subsA = {0, 1, 2},
             QList<quint8> subsB = {0, 1, 2})
{
    // The same object record is written to both sides before any sub-index is added.
    INDEX record;
    record.name = QStringLiteral("object");
    record.description = QStringLiteral("text");
    if (!a.addIndex(1, 0x2000, record) || !b.addIndex(1, 0x2000, record))
        return false;
    // fill stops at the first failed add and returns false; with && the second database is not
    // filled once the first fails.
    const auto fill = [](ObjectDataBase &db, const QList<quint8> &subs) {
        for (const quint8 sub : subs) {
            SUB data;
            data.name = QStringLiteral("sub");
            data.defaultvalue = QStringLiteral("1");
            data.varname = QStringLiteral("my var");
            if (!db.addSubIndex(1, 0x2000, sub, data))
                return false;
        }
        return true;
    };
    return fill(a, subsA) && fill(b, subsB);
}

} // namespace

using RecordChange = std::function<void(INDEX &, SUB &)>;
// Declaring the std::function type lets it be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(RecordChange)

class TestCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row changes b's object 0x2000 or its sub-index 1 and gives the result expected from the
    // plain comparison and from the two wizard-option comparisons.
    void objectModes_data()
    {
        QTest::addColumn<RecordChange>("change");
        QTest::addColumn<bool>("equal");      // isIndexEqual
        QTest::addColumn<bool>("equalWizard"); // both wizard modes

        using Change = RecordChange;
        // The expected values show what each mode compares: denotation and signalid never count,
        // extra blanks in variable names never count, object and sub-index descriptions, current
        // values and metadata count only in the plain mode, and the object name and default value
        // count in all modes.
        QTest::newRow("nothing") << Change([](INDEX &, SUB &) {}) << true << true;
        QTest::newRow("object description")
            << Change([](INDEX &i, SUB &) { i.description = QStringLiteral("other"); }) << false
            << true;
        QTest::newRow("object name")
            << Change([](INDEX &i, SUB &) { i.name = QStringLiteral("other"); }) << false << false;
        QTest::newRow("varname blanks")
            << Change([](INDEX &, SUB &s) { s.varname = QStringLiteral("  my   var "); }) << true
            << true;
        QTest::newRow("currentvalue")
            << Change([](INDEX &, SUB &s) { s.currentvalue = QStringLiteral("5"); }) << false
            << true;
        QTest::newRow("denotation")
            << Change([](INDEX &, SUB &s) { s.denotation = QStringLiteral("d"); }) << true << true;
        QTest::newRow("signalid") << Change([](INDEX &, SUB &s) { s.signalid = 9; }) << true
                                  << true;
        QTest::newRow("sub description")
            << Change([](INDEX &, SUB &s) { s.description = QStringLiteral("x"); }) << false
            << true;
        QTest::newRow("default value")
            << Change([](INDEX &, SUB &s) { s.defaultvalue = QStringLiteral("2"); }) << false
            << false;
        QTest::newRow("sub metadata")
            << Change([](INDEX &, SUB &s) { s.metadata.insert(QStringLiteral("k"), QStringLiteral("v")); })
            << false << true;
    }

    // Reads b's object back, applies the row's change and writes it again over the same index and
    // sub-index; side a keeps the original.
    void objectModes()
    {
        QFETCH(RecordChange, change);
        QFETCH(bool, equal);
        QFETCH(bool, equalWizard);

        auto a = newProject();
        auto b = newProject();
        QVERIFY(addPair(*a, *b));
        INDEX record;
        SUB sub;
        QVERIFY(b->getIndex(1, 0x2000, record));
        QVERIFY(b->getSubIndex(1, 0x2000, 1, sub));
        change(record, sub);
        QVERIFY(b->addIndex(1, 0x2000, record));
        QVERIFY(b->addSubIndex(1, 0x2000, 1, sub));

        // Both wizard-option comparisons are checked against the same expectation, equalWizard.
        QCOMPARE(a->isIndexEqual(b.get(), 1, 1, 0x2000, 0x2000), equal);
        QCOMPARE(a->isIndexEqualWithOption(b.get(), 1, 1, 0x2000, 0x2000), equalWizard);
        QCOMPARE(a->isIndexEqualWithBothOptions(b.get(), 1, 1, 0x2000, 0x2000), equalWizard);
    }

    void objectPresence()
    {
        auto a = newProject();
        auto b = newProject();
        // In neither database: equal.
        QVERIFY(a->isIndexEqual(b.get(), 1, 1, 0x2000, 0x2000));
        QVERIFY(!a->isIndexEqual(nullptr, 1, 1, 0x2000, 0x2000));
        // Same records, sub-indices 0, 1, 2 against 0, 1, 3.
        QVERIFY(addPair(*a, *b, {0, 1, 2}, {0, 1, 3}));
        // Matching records with different sets of sub-indices are unequal in both the plain and
        // the option mode.
        QVERIFY(!a->isIndexEqual(b.get(), 1, 1, 0x2000, 0x2000));
        QVERIFY(!a->isIndexEqualWithOption(b.get(), 1, 1, 0x2000, 0x2000));
        // Another line and index on the other side.
        INDEX record;
        QVERIFY(a->getIndex(1, 0x2000, record));
        QVERIFY(b->addIndex(0, 0x2100, record));
        for (const quint8 s : a->getSubIndexList(1, 0x2000)) {
            SUB sub;
            QVERIFY(a->getSubIndex(1, 0x2000, s, sub));
            QVERIFY(b->addSubIndex(0, 0x2100, s, sub));
        }
        QVERIFY(a->isIndexEqual(b.get(), 1, 0, 0x2000, 0x2100));
    }

    void pgnsAndCanIds()
    {
        auto a = newProject();
        auto b = newProject();
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("p");
        pgn.direction = RX;
        QVERIFY(a->addPGN(1, 0x100, pgn));
        QVERIFY(b->addPGN(1, 0x100, pgn));
        SPN first;
        first.pos = 0;
        first.name = QStringLiteral("first");
        SPN second = first;
        second.pos = 1;
        second.name = QStringLiteral("second");
        QVERIFY(a->addSPN(1, 0x100, RX, 10, first));
        QVERIFY(a->addSPN(1, 0x100, RX, 20, second));
        QVERIFY(b->addSPN(1, 0x100, RX, 10, first));
        QVERIFY(b->addSPN(1, 0x100, RX, 20, second));
        // Same PGN, same SPNs with the same positions: equal.
        QVERIFY(a->isPGNEqual(b.get(), 1, 1, 0x100, 0x100, RX));
        // The same SPNs in another order.
        SPN swapped = first;
        swapped.pos = 2;
        // Adding SPN 10 again updates it in b, so its pos 2 now places it after SPN 20 at pos 1.
        QVERIFY(b->addSPN(1, 0x100, RX, 10, swapped));
        QVERIFY(!a->isPGNEqual(b.get(), 1, 1, 0x100, 0x100, RX));
        // A PGN absent from both databases counts as equal.
        QVERIFY(a->isPGNEqual(b.get(), 1, 1, 0x999, 0x999, RX));

        ObjectDataBase::CANID canid;
        canid.name = QStringLiteral("c");
        canid.direction = TX;
        QVERIFY(a->addCANID(1, 0x181, canid));
        QVERIFY(b->addCANID(1, 0x181, canid));
        SPN element;
        element.name = QStringLiteral("e");
        element.slot_df = 8;
        QVERIFY(a->addDataElement(1, 0x181, TX, 1, element));
        // bitposition is not compared, so this difference must not make the CAN-IDs unequal.
        element.bitposition = 3; // not compared
        QVERIFY(b->addDataElement(1, 0x181, TX, 1, element));
        QVERIFY(a->isCANIDEqual(b.get(), 1, 1, 0x181, 0x181, TX));
        element.name = QStringLiteral("renamed");
        // Renaming the data element in b makes the comparison fail.
        QVERIFY(b->addDataElement(1, 0x181, TX, 1, element));
        QVERIFY(!a->isCANIDEqual(b.get(), 1, 1, 0x181, 0x181, TX));
    }
};

QTEST_GUILESS_MAIN(TestCompare)
#include "tst_compare.moc"
