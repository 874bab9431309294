// Copies between databases and lines, the object clipboard and the EnergyBus merge.

#include "sqlhelper.h"
#include "storefixture.h"

#include "dravel/uds.h"

#include <functional>

using INDEX = ObjectDataBase::INDEX_DATA_T;
using SUB = ObjectDataBase::SUBINDEX_DATA_T;
using PGN = ObjectDataBase::PGN;
using SPN = ObjectDataBase::SPN;
using ChangeSet = ObjectDataBase::ChangeSet;
// A copy into the project from itself or from the other project, and what it must have made.
using Copy = std::function<bool(ObjectDataBase &project, ObjectDataBase &other)>;
using Check = std::function<bool(ObjectDataBase &project)>;
// Declaring the function types lets them be QTest data columns.
Q_DECLARE_METATYPE(Copy)
Q_DECLARE_METATYPE(Check)

namespace {

// The description is made from the name, so a copy that takes the source's description shows it.
SUB makeSub(const QString &name, const QString &value = QStringLiteral("0"))
{
    SUB sub;
    sub.name = name;
    sub.defaultvalue = value;
    sub.description = QStringLiteral("about ") + name;
    return sub;
}

// An object with sub-indices 0 .. subs-1 named "<name> sub <n>".
bool addObject(ObjectDataBase &db, quint8 line, quint16 index, const QString &name, int subs,
               const QString &deviceClass = QString(), quint16 wizardSource = 0)
{
    // The object's description is also made from its name, so a test can tell whose description
    // survived a merge.
    INDEX record;
    record.name = name;
    record.description = QStringLiteral("description of ") + name;
    record.device_class = deviceClass;
    if (!db.addIndex(line, index, record))
        return false;
    // Sub-index n gets the default value n, and every sub-index carries the same wizard source.
    for (int sub = 0; sub < subs; ++sub) {
        SUB data = makeSub(QStringLiteral("%1 sub %2").arg(name).arg(sub), QString::number(sub));
        data.wizardsource = wizardSource;
        if (!db.addSubIndex(line, index, quint8(sub), data))
            return false;
    }
    return true;
}

// An empty name when the object is absent.
QString indexName(ObjectDataBase &db, quint8 line, quint16 index)
{
    INDEX record;
    return db.getIndex(line, index, record) ? record.name : QString();
}

// Names in the order of getSubIndexList; a failed read adds an empty name.
QList<QString> subNames(ObjectDataBase &db, quint8 line, quint16 index)
{
    QList<QString> names;
    for (const quint8 sub : db.getSubIndexList(line, index)) {
        SUB data;
        db.getSubIndex(line, index, sub, data);
        names.append(data.name);
    }
    return names;
}

// The priority is fixed; only the name and direction vary.
PGN makePGN(quint8 direction, const QString &name)
{
    PGN pgn;
    pgn.name = name;
    pgn.direction = direction;
    pgn.priority = 6;
    return pgn;
}

// The name and the variable name are made from pos; implementation is the field the copy modes
// below change.
SPN makeSPN(quint8 pos, quint8 implementation)
{
    SPN spn;
    spn.pos = pos;
    spn.name = QStringLiteral("spn %1").arg(pos);
    spn.varname = QStringLiteral("spn%1").arg(pos);
    spn.datatype = 5;
    spn.implementation = implementation;
    return spn;
}

std::unique_ptr<ObjectDataBase> newProject(QList<quint8> lines)
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase())
        return nullptr;
    for (const quint8 line : lines) {
        if (!db->addNode(line, ObjectDataBase::NODE_DATA_T()))
            return nullptr;
    }
    return db;
}

} // namespace

class TestCopy : public QObject, StoreFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerChangeSet(); }
    void init() { openStore(); }
    void cleanup() { closeStore(); }

    // The destination object had five sub-indices; after the copy only the source's three remain.
    void copyIndexReplacesObjectWithSubObjects()
    {
        QVERIFY(addObject(*db, 0, 0x2000, QStringLiteral("src"), 3));
        QVERIFY(addObject(*db, 1, 0x2100, QStringLiteral("old"), 5));
        // Clearing the spy leaves only the copy's announcements.
        spy->clear();

        QVERIFY(db->copyIndex(0, 0x2000, 1, 0x2100));
        QCOMPARE(indexName(*db, 1, 0x2100), QStringLiteral("src"));
        QCOMPARE(subNames(*db, 1, 0x2100),
                 (QList<QString>{QStringLiteral("src sub 0"), QStringLiteral("src sub 1"),
                                 QStringLiteral("src sub 2")}));
        // Exactly one sub-object change per copied sub-object, all after the writes.
        QList<quint8> announced;
        // Only sub-index changes are checked; other change types may be announced too.
        for (const ChangeSet &change : changes()) {
            if (change.type == ObjectDataBase::SubIndexChanged) {
                QCOMPARE(change.line, quint8(1));
                QCOMPARE(change.index, quint16(0x2100));
                announced.append(change.subIndex);
            }
        }
        QCOMPARE(announced, (QList<quint8>{0, 1, 2}));
        // The source keeps all three sub-indices.
        QCOMPARE(subNames(*db, 0, 0x2000).size(), 3);
    }

    void copyIndexEdgeCases()
    {
        QVERIFY(addObject(*db, 0, 0x2000, QStringLiteral("src"), 2));
        QVERIFY(addObject(*db, 0, 0x2001, QStringLiteral("empty"), 0));

        // Onto itself: true and unchanged.
        QVERIFY(db->copyIndex(0, 0x2000, 0, 0x2000));
        QCOMPARE(subNames(*db, 0, 0x2000).size(), 2);
        // Without sub-objects: copied.
        QVERIFY(db->copyIndex(0, 0x2001, 1, 0x2001));
        QCOMPARE(indexName(*db, 1, 0x2001), QStringLiteral("empty"));
        // A missing source, a line the project lacks.
        QVERIFY(!db->copyIndex(0, 0x2005, 1, 0x2005));
        QVERIFY(!db->hasIndex(1, 0x2005));
        QVERIFY(!db->copyIndex(0, 0x2000, 9, 0x2000));
        QVERIFY(!db->getLastError().isEmpty());
        // Blocked: false and nothing changes.
        db->setBlockUpdates(true);
        QVERIFY(!db->copyIndex(0, 0x2000, 1, 0x2000));
        // Copying sub-index 0 to 9 of the same object is also refused while blocked.
        QVERIFY(!db->copySubIndex(0, 0x2000, 0, 9));
        db->setBlockUpdates(false);
        QVERIFY(!db->hasIndex(1, 0x2000));
        QVERIFY(!db->hasSubIndex(0, 0x2000, 9));
    }

    // The plain paths of the copies, which their failure handling must leave working: objects
    // without sub-objects, merges, lines without PGNs.
    void plainCopiesSucceed_data()
    {
        QTest::addColumn<Copy>("copy");
        QTest::addColumn<Check>("check");
        // An absent object yields the single entry "missing", so an isEmpty check can tell an
        // empty object from an absent one.
        const auto subsOf = [](ObjectDataBase &db, quint8 line, quint16 index) {
            return db.hasIndex(line, index) ? subNames(db, line, index) : QList<QString>{QStringLiteral("missing")};
        };
        QTest::newRow("copyIndex without sub-objects")
            << Copy([](ObjectDataBase &db, ObjectDataBase &) { return db.copyIndex(1, 0x2001, 0, 0x2001); })
            << Check([=](ObjectDataBase &db) { return subsOf(db, 0, 0x2001).isEmpty(); });
        QTest::newRow("copyIndex onto an object without sub-objects")
            << Copy([](ObjectDataBase &db, ObjectDataBase &) { return db.copyIndex(1, 0x2000, 1, 0x2001); })
            << Check([=](ObjectDataBase &db) { return subsOf(db, 1, 0x2001).size() == 2; });
        // The bare source has no sub-indices, so db's object 0x2000 loses its two.
        QTest::newRow("copyIndexFrom without sub-objects")
            << Copy([](ObjectDataBase &db, ObjectDataBase &other) {
                   return db.copyIndexFrom(&other, 1, 0x3001, 1, 0x2000, true);
               })
            << Check([=](ObjectDataBase &db) { return subsOf(db, 1, 0x2000).isEmpty(); });
        QTest::newRow("mergeIndexFrom onto an object without sub-objects")
            << Copy([](ObjectDataBase &db, ObjectDataBase &other) {
                   return db.mergeIndexFrom(&other, 1, 0x3000, 1, 0x2001);
               })
            << Check([=](ObjectDataBase &db) { return subsOf(db, 1, 0x2001).size() == 3; });
        // Merging an object without sub-indices removes the destination's two and takes the
        // source's name.
        QTest::newRow("mergeIndexFrom of an object without sub-objects")
            << Copy([](ObjectDataBase &db, ObjectDataBase &other) {
                   return db.mergeIndexFrom(&other, 1, 0x3001, 1, 0x2000);
               })
            << Check([=](ObjectDataBase &db) {
                   return subsOf(db, 1, 0x2000).isEmpty() && indexName(db, 1, 0x2000) == QLatin1String("bare");
               });
        QTest::newRow("mergeIndexFrom of a new object")
            << Copy([](ObjectDataBase &db, ObjectDataBase &other) {
                   return db.mergeIndexFrom(&other, 1, 0x3000, 1, 0x3000);
               })
            << Check([=](ObjectDataBase &db) { return subsOf(db, 1, 0x3000).size() == 3; });
        // Objects 0x3000 and 0x3001 come in from the source, and 0x2000, which the source lacks,
        // keeps its two sub-indices.
        QTest::newRow("copyLineFrom of a line without PGNs")
            << Copy([](ObjectDataBase &db, ObjectDataBase &other) {
                   return db.copyLineFrom(&other, 1, 1, 0x1000, 0xFFFF);
               })
            << Check([=](ObjectDataBase &db) {
                   return subsOf(db, 1, 0x3000).size() == 3 && subsOf(db, 1, 0x3001).isEmpty()
                          && subsOf(db, 1, 0x2000).size() == 2;
               });
        // The source PGN and SPN are added in the copy step, and the range 0 to 0x1FFFF covers PGN
        // 0x100.
        QTest::newRow("copyPGNsFrom")
            << Copy([](ObjectDataBase &db, ObjectDataBase &other) {
                   return other.addPGN(1, 0x100, makePGN(RX, QStringLiteral("rx")))
                          && other.addSPN(1, 0x100, RX, 3, makeSPN(0, 1))
                          && db.copyPGNsFrom(&other, 1, 1, 0, 0x1FFFF, RX);
               })
            << Check([](ObjectDataBase &db) { return db.getSPNList(1, 0x100, RX) == QList<quint32>{3}; });
        QTest::newRow("clipboard, object without sub-objects")
            << Copy([](ObjectDataBase &db, ObjectDataBase &) {
                   return db.copyIndexToClipboard(1, 0x2001) && db.pasteIndexFromClipboard(0, 0x2005);
               })
            << Check([=](ObjectDataBase &db) {
                   return subsOf(db, 0, 0x2005).isEmpty() && indexName(db, 0, 0x2005) == QLatin1String("empty");
               });
        // Pasting over an existing object gives it the copied object's name and its two
        // sub-indices.
        QTest::newRow("clipboard, pasted onto an object")
            << Copy([](ObjectDataBase &db, ObjectDataBase &) {
                   return db.copyIndexToClipboard(1, 0x2000) && db.pasteIndexFromClipboard(1, 0x2001);
               })
            << Check([=](ObjectDataBase &db) {
                   return subsOf(db, 1, 0x2001).size() == 2 && indexName(db, 1, 0x2001) == QLatin1String("full");
               });
    }

    void plainCopiesSucceed()
    {
        QFETCH(Copy, copy);
        QFETCH(Check, check);
        // Every row starts from the same four objects: theirs with three sub-indices and bare with
        // none in the other project, full with two and empty with none in db.
        auto other = newProject({1});
        QVERIFY(addObject(*other, 1, 0x3000, QStringLiteral("theirs"), 3));
        QVERIFY(addObject(*other, 1, 0x3001, QStringLiteral("bare"), 0));
        QVERIFY(addObject(*db, 1, 0x2000, QStringLiteral("full"), 2));
        QVERIFY(addObject(*db, 1, 0x2001, QStringLiteral("empty"), 0));

        // On failure the message shows db's last error.
        QVERIFY2(copy(*db, *other), qPrintable(db->getLastError()));
        QVERIFY(check(*db));
    }

    // Below 0x1000 no output carries an object: every copy into a project line refuses such a
    // destination before it writes, naming the object; the clipboard and the staging line,
    // which hold what a source holds, and 0x1000 itself take it.
    void uncarriedDestinations_data()
    {
        QTest::addColumn<Copy>("copy");
        QTest::addColumn<QString>("named"); // empty: the copy is made
        // Each error must name the object as four lowercase hexadecimal digits together with its
        // line.
        QTest::newRow("copyIndex onto 0x0000")
            << Copy([](ObjectDataBase &db, ObjectDataBase &) { return db.copyIndex(1, 0x2000, 1, 0x0000); })
            << "object 0x0000 of line 1";
        QTest::newRow("copyIndex onto 0x0fff")
            << Copy([](ObjectDataBase &db, ObjectDataBase &) { return db.copyIndex(1, 0x2000, 0, 0x0FFF); })
            << "object 0x0fff of line 0";
        QTest::newRow("copyIndexFrom onto 0x0001")
            << Copy([](ObjectDataBase &db, ObjectDataBase &other) {
                   return db.copyIndexFrom(&other, 1, 0x3000, 1, 0x0001, true);
               })
            << "object 0x0001 of line 1";
        QTest::newRow("mergeIndexFrom onto 0x0800")
            << Copy([](ObjectDataBase &db, ObjectDataBase &other) {
                   return db.mergeIndexFrom(&other, 1, 0x3000, 1, 0x0800);
               })
            << "object 0x0800 of line 1";
        QTest::newRow("paste onto 0x0010")
            << Copy([](ObjectDataBase &db, ObjectDataBase &) {
                   return db.copyIndexToClipboard(1, 0x2000) && db.pasteIndexFromClipboard(1, 0x0010);
               })
            << "object 0x0010 of line 1";
        // One stray object in the source makes copyLineFrom refuse the whole line.
        QTest::newRow("copyLineFrom of a stray object")
            << Copy([](ObjectDataBase &db, ObjectDataBase &other) {
                   return addObject(other, 1, 0x0005, QStringLiteral("stray"), 1)
                          && db.copyLineFrom(&other, 1, 1, 0, 0xFFFF);
               })
            << "object 0x0005 of line 1";
        // 0x1000 and 0xffff are the ends of the accepted range, so these copies go through.
        QTest::newRow("copyIndex onto 0x1000")
            << Copy([](ObjectDataBase &db, ObjectDataBase &) { return db.copyIndex(1, 0x2000, 1, 0x1000); })
            << QString();
        QTest::newRow("copyIndex onto 0xffff")
            << Copy([](ObjectDataBase &db, ObjectDataBase &) { return db.copyIndex(1, 0x2000, 1, 0xFFFF); })
            << QString();
        // The staging line takes an object below 0x1000, and the row checks that the object is
        // really there.
        QTest::newRow("copyLineFrom into the staging line")
            << Copy([](ObjectDataBase &db, ObjectDataBase &other) {
                   return addObject(other, 1, 0x0005, QStringLiteral("stray"), 1)
                          && db.addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T())
                          && db.copyLineFrom(&other, 1, ObjectDataBase::StagingLine, 0, 0xFFFF)
                          && db.hasIndex(ObjectDataBase::StagingLine, 0x0005);
               })
            << QString();
    }

    void uncarriedDestinations()
    {
        QFETCH(Copy, copy);
        QFETCH(QString, named);
        auto other = newProject({1});
        QVERIFY(addObject(*other, 1, 0x3000, QStringLiteral("theirs"), 3));
        QVERIFY(addObject(*db, 1, 0x2000, QStringLiteral("mine"), 2));
        const bool copied = copy(*db, *other);
        // Rows that must succeed stop here, without the checks on what was written.
        if (named.isEmpty()) {
            QVERIFY2(copied, qPrintable(db->getLastError()));
            return;
        }
        QVERIFY(!copied);
        const QString error = db->getLastError();
        QVERIFY2(error.contains(named) && error.contains(QLatin1String("outside 0x1000 to 0xffff")), qPrintable(error));
        for (const quint8 line : {quint8(0), quint8(1)})
            QCOMPARE(db->getIndexList(line, 0, 0x0FFF), QList<quint16>());
        QCOMPARE(db->getIndexList(1, 0, 0xFFFF), QList<quint16>{0x2000});
    }

    void copySubIndex()
    {
        QVERIFY(addObject(*db, 0, 0x2000, QStringLiteral("o"), 2));
        // Copies sub-index 1 of the object to sub-index 7 of the same object.
        QVERIFY(db->copySubIndex(0, 0x2000, 1, 7));
        SUB data;
        QVERIFY(db->getSubIndex(0, 0x2000, 7, data));
        QCOMPARE(data.name, QStringLiteral("o sub 1"));
        // Sub-index 5 does not exist, so the copy fails.
        QVERIFY(!db->copySubIndex(0, 0x2000, 5, 8));

        auto other = newProject({});
        // Arguments are the source database, line, index and sub-index, then the destination line,
        // index and sub-index; sub-index 0 lands as sub-index 4 of 0x3000.
        QVERIFY(other->copySubIndexFrom(db.get(), 0, 0x2000, 0, 0, 0x3000, 4));
        QVERIFY(other->getSubIndex(0, 0x3000, 4, data));
        QCOMPARE(data.name, QStringLiteral("o sub 0"));
        QVERIFY(!other->copySubIndexFrom(nullptr, 0, 0x2000, 0, 0, 0x3000, 5));
        // A source object that does not exist fails the copy.
        QVERIFY(!other->copySubIndexFrom(db.get(), 0, 0x2999, 0, 0, 0x3000, 5));
    }

    void copyIndexFrom()
    {
        auto other = newProject({});
        QVERIFY(addObject(*other, 0, 0x2000, QStringLiteral("theirs"), 3));
        QVERIFY(addObject(*db, 1, 0x2000, QStringLiteral("ours"), 5));
        QVERIFY(addObject(*db, 1, 0x2001, QStringLiteral("neighbour"), 1));

        // With the flag false the record is copied and the destination's five sub-indices are
        // removed, none copied in their place.
        QVERIFY(db->copyIndexFrom(other.get(), 0, 0x2000, 1, 0x2000, false));
        QCOMPARE(indexName(*db, 1, 0x2000), QStringLiteral("theirs"));
        QVERIFY(db->getSubIndexList(1, 0x2000).isEmpty());

        QVERIFY(db->copyIndexFrom(other.get(), 0, 0x2000, 1, 0x2000, true));
        QCOMPARE(subNames(*db, 1, 0x2000), subNames(*other, 0, 0x2000));
        // The neighbouring object is untouched.
        QCOMPARE(indexName(*db, 1, 0x2001), QStringLiteral("neighbour"));

        QVERIFY(!db->copyIndexFrom(nullptr, 0, 0x2000, 1, 0x2000, true));
        QVERIFY(!db->copyIndexFrom(other.get(), 0, 0x2002, 1, 0x2002, true));
        // Onto itself: the sub-objects survive even without the flag.
        QVERIFY(db->copyIndexFrom(db.get(), 1, 0x2000, 1, 0x2000, false));
        QCOMPARE(subNames(*db, 1, 0x2000).size(), 3);
        // Blocked: false.
        db->setBlockUpdates(true);
        QVERIFY(!db->copyIndexFrom(other.get(), 0, 0x2000, 1, 0x2005, true));
        db->setBlockUpdates(false);
        // The refused copy created no object.
        QVERIFY(!db->hasIndex(1, 0x2005));
    }

    void clipboard()
    {
        INDEX record;
        // With an empty clipboard both reading it and pasting from it fail.
        QVERIFY(!db->getClipboardIndex(record));
        QVERIFY(!db->pasteIndexFromClipboard(1, 0x2000));

        QVERIFY(addObject(*db, 0, 0x2000, QStringLiteral("first"), 2));
        QVERIFY(addObject(*db, 0, 0x2001, QStringLiteral("second"), 3));
        // Copying an object that does not exist fails.
        QVERIFY(!db->copyIndexToClipboard(0, 0x2002));
        QVERIFY(db->copyIndexToClipboard(0, 0x2000));
        QVERIFY(db->copyIndexToClipboard(0, 0x2001));
        // The clipboard holds one object at 0xF000 whatever the source index, and the second copy
        // replaces the first.
        QCOMPARE(db->getIndexList(ObjectDataBase::ClipboardLine), (QList<quint16>{0xF000}));
        QVERIFY(db->getClipboardIndex(record));
        QCOMPARE(record.name, QStringLiteral("second"));

        QVERIFY(db->pasteIndexFromClipboard(1, 0x2100));
        QCOMPARE(indexName(*db, 1, 0x2100), QStringLiteral("second"));
        // Pasting brings the sub-indices as well as the record.
        QCOMPARE(subNames(*db, 1, 0x2100), subNames(*db, 0, 0x2001));
    }

    void copyPGNFrom_data()
    {
        // Each row gives the mode and the implementations expected for SPNs 110 and 175, whose
        // source values are 1 and 3.
        QTest::addColumn<quint8>("mode");
        QTest::addColumn<QList<quint8>>("implementations");
        QTest::newRow("mode 0") << quint8(0) << QList<quint8>{0, 0};
        QTest::newRow("mode 1 keeps") << quint8(1) << QList<quint8>{1, 3};
        QTest::newRow("mode 2") << quint8(2) << QList<quint8>{2, 2};
        // Mode 2 sets 2 except on an SPN without a variable name, which keeps its source value 3.
        QTest::newRow("mode 2 keeps what has no variable name") << quint8(2) << QList<quint8>{2, 3};
    }

    void copyPGNFrom()
    {
        QFETCH(quint8, mode);
        QFETCH(QList<quint8>, implementations);

        auto other = newProject({1});
        QVERIFY(other->addPGN(1, 0xFEEE, makePGN(RX, QStringLiteral("Engine"))));
        QVERIFY(other->addSPN(1, 0xFEEE, RX, 110, makeSPN(0, 1)));
        SPN unnamed = makeSPN(1, 3);
        // Only the row whose tag mentions the variable name clears it, and only for SPN 175.
        if (QByteArray(QTest::currentDataTag()).contains("variable name"))
            unnamed.varname.clear();
        QVERIFY(other->addSPN(1, 0xFEEE, RX, 175, unnamed));
        QVERIFY(db->addPGN(1, 0xFEEE, makePGN(TX, QStringLiteral("old"))));
        // db already has the PGN for TX with SPN 999; after the copy only 110 and 175 remain, so
        // the copy replaces the destination's SPNs.
        QVERIFY(db->addSPN(1, 0xFEEE, TX, 999, makeSPN(0, 2)));

        QList<SPN> written;
        QVERIFY(db->copyPGNFrom(other.get(), 1, 1, 0xFEEE, RX, TX, mode, &written));
        PGN pgn;
        QVERIFY(db->getPGN(1, 0xFEEE, TX, pgn));
        QCOMPARE(pgn.name, QStringLiteral("Engine"));
        // The copied PGN takes the destination direction, and every SPN in the loop does too.
        QCOMPARE(pgn.direction, TX);
        QCOMPARE(db->getSPNList(1, 0xFEEE, TX), (QList<quint32>{110, 175}));
        QList<quint8> stored;
        QCOMPARE(written.size(), 2);
        for (const quint32 number : db->getSPNList(1, 0xFEEE, TX)) {
            SPN spn;
            QVERIFY(db->getSPN(1, 0xFEEE, TX, number, spn));
            QCOMPARE(spn.direction, TX);
            stored.append(spn.implementation);
            // What the copy says it wrote is what a read finds.
            const SPN &same = written.at(stored.size() - 1);
            QCOMPARE(same.spnnumber, number);
            QCOMPARE(same.name, spn.name);
            QCOMPARE(same.varname, spn.varname);
            QCOMPARE(same.implementation, spn.implementation);
            QCOMPARE(same.pos, spn.pos);
            QCOMPARE(same.bitposition, spn.bitposition);
        }
        QCOMPARE(stored, implementations);
        // No RX copy of the PGN was made in db.
        QVERIFY(!db->hasPGN(1, 0xFEEE, RX));
    }

    void copyPGNsAndCANIDs()
    {
        auto other = newProject({1});
        QVERIFY(other->addPGN(1, 0x100, makePGN(RX, QStringLiteral("a"))));
        QVERIFY(other->addSPN(1, 0x100, RX, 1, makeSPN(0, 1)));
        QVERIFY(other->addPGN(1, 0x200, makePGN(RX, QStringLiteral("b"))));

        // No source number in the range: true, nothing changes.
        QVERIFY(db->copyPGNsFrom(other.get(), 1, 1, 0x300, 0x400, RX));
        // Direction 0 lists every direction, and the list is empty.
        QVERIFY(db->getPGNList(1, 0).isEmpty());
        // No source PGN in the direction: false.
        QVERIFY(!db->copyPGNsFrom(other.get(), 1, 1, 0, 0x1FFFF, TX));
        QVERIFY(!db->copyPGNsFrom(nullptr, 1, 1, 0, 0x1FFFF, RX));
        // A range of one number copies that PGN with its SPN.
        QVERIFY(db->copyPGNsFrom(other.get(), 1, 1, 0x100, 0x100, RX));
        QCOMPARE(db->getPGNList(1, RX), (QList<quint32>{0x100}));
        SPN spn;
        QVERIFY(db->getSPN(1, 0x100, RX, 1, spn));
        QCOMPARE(spn.implementation, quint8(1));

        // Onto itself everything stays.
        QVERIFY(db->copyPGNsFrom(db.get(), 1, 1, 0, 0x1FFFF, RX));
        // In the data test mode 0 sets implementation 0; here it stays 1, so a copy onto itself
        // leaves the PGN as it was.
        QVERIFY(db->copyPGNFrom(db.get(), 1, 1, 0x100, RX, RX, 0));
        QVERIFY(db->getSPN(1, 0x100, RX, 1, spn));
        QCOMPARE(spn.implementation, quint8(1));
        QVERIFY(!db->copyPGNFrom(other.get(), 1, 1, 0x999, RX, RX, 0));

        ObjectDataBase::CANID canid;
        canid.name = QStringLiteral("raw");
        canid.direction = RX;
        QVERIFY(other->addCANID(1, 0x181, canid));
        QVERIFY(other->addDataElement(1, 0x181, RX, 3, makeSPN(0, 3)));
        // The data element's implementation 3 becomes 2 under mode 2, as in copyPGNFrom, and the
        // CAN-ID moves from RX to TX.
        QVERIFY(db->copyCANIDFrom(other.get(), 1, 1, 0x181, RX, TX, 2));
        QVERIFY(db->getCANID(1, 0x181, TX, canid));
        QCOMPARE(canid.name, QStringLiteral("raw"));
        QVERIFY(db->getDataElement(1, 0x181, TX, 3, spn));
        QCOMPARE(spn.implementation, quint8(2));
        // Onto itself with mode 0 the implementation stays 2.
        QVERIFY(db->copyCANIDFrom(db.get(), 1, 1, 0x181, TX, TX, 0));
        QVERIFY(db->getDataElement(1, 0x181, TX, 3, spn));
        QCOMPARE(spn.implementation, quint8(2));
        QVERIFY(!db->copyCANIDFrom(nullptr, 1, 1, 0x181, RX, TX, 2));
        // A line the project lacks cannot take the copy, and says so.
        QVERIFY(!db->copyCANIDFrom(other.get(), 1, 9, 0x181, RX, TX, 2));
        QVERIFY(!db->copyPGNFrom(other.get(), 1, 9, 0x100, RX, RX, 0));

        // While blocked the PGN copy fails and creates nothing.
        db->setBlockUpdates(true);
        QVERIFY(!db->copyPGNFrom(other.get(), 1, 1, 0x200, RX, RX, 1));
        db->setBlockUpdates(false);
        QVERIFY(!db->hasPGN(1, 0x200, RX));

        // A source entry that is there but cannot be read is a failed copy, not a copied one.
        QVERIFY(other->addPGN(1, 0x300, makePGN(RX, QStringLiteral("unreadable"))));
        // After the columns are dropped the entries can still be found but not fully read; the
        // copies must then fail and write nothing.
        QVERIFY(runSql(*other, QStringLiteral("alter table PGNs1 drop column FD_DataID")));
        QVERIFY(runSql(*other, QStringLiteral("alter table CANIDs1 drop column inhibittime_ms")));
        QVERIFY(other->hasPGN(1, 0x300, RX));
        QVERIFY(other->hasCANID(1, 0x181, RX));
        QVERIFY(!db->copyPGNFrom(other.get(), 1, 1, 0x300, RX, RX, 0));
        QVERIFY(!db->hasPGN(1, 0x300, RX));
        QVERIFY(!db->copyCANIDFrom(other.get(), 1, 1, 0x181, RX, RX, 0));
        QVERIFY(!db->hasCANID(1, 0x181, RX));
    }

    void copyLineFrom()
    {
        auto other = newProject({1, 2});
        QVERIFY(addObject(*other, 1, 0x2000, QStringLiteral("wanted"), 2));
        QVERIFY(addObject(*other, 1, 0x2001, QStringLiteral("outside range"), 1));
        QVERIFY(other->addPGN(1, 0x100, makePGN(RX, QStringLiteral("rx"))));
        QVERIFY(other->addSPN(1, 0x100, RX, 7, makeSPN(0, 1)));
        QVERIFY(other->addPGN(1, 0x200, makePGN(TX, QStringLiteral("tx"))));
        QVERIFY(other->setUDSServiceActive(1, UDS::ECUReset, true));
        QVERIFY(other->setUDSServiceSessions(1, UDS::ECUReset, QStringLiteral("1,2")));
        QVERIFY(other->setUDSServiceActive(1, UDS::RoutineControl, false));
        QVERIFY(other->setUDSServiceActive(2, UDS::RoutineControl, true));
        QVERIFY(db->setUDSServiceActive(1, UDS::RoutineControl, true));
        QVERIFY(db->setUDSServiceActive(0, UDS::RoutineControl, true));

        QVERIFY(!db->copyLineFrom(nullptr, 1, 1, 0x2000, 0x2000));
        // The range 0x2000 to 0x2000 leaves out object 0x2001, yet PGNs 0x100 and 0x200 are copied
        // in both directions.
        QVERIFY(db->copyLineFrom(other.get(), 1, 1, 0x2000, 0x2000));
        QCOMPARE(db->getIndexList(1), (QList<quint16>{0x2000}));
        QCOMPARE(subNames(*db, 1, 0x2000), subNames(*other, 1, 0x2000));
        QCOMPARE(db->getPGNList(1, RX), (QList<quint32>{0x100}));
        QCOMPARE(db->getPGNList(1, TX), (QList<quint32>{0x200}));
        QCOMPARE(db->getSPNList(1, 0x100, RX), (QList<quint32>{7}));
        // The destination line ends with the source line's services, other lines keep theirs.
        QVERIFY(db->isUDSServiceActive(1, UDS::ECUReset));
        QCOMPARE(db->getUDSServiceSessions(1, UDS::ECUReset), QStringLiteral("1,2"));
        QVERIFY(!db->isUDSServiceActive(1, UDS::RoutineControl));
        QVERIFY(db->isUDSServiceActive(0, UDS::RoutineControl));

        // Onto itself everything stays.
        QVERIFY(db->copyLineFrom(db.get(), 1, 1, 0x1000, 0xFFFF));
        QCOMPARE(subNames(*db, 1, 0x2000).size(), 2);
        QCOMPARE(db->getSPNList(1, 0x100, RX), (QList<quint32>{7}));
        QVERIFY(db->isUDSServiceActive(1, UDS::ECUReset));
    }

    void mergeEnergyBusObjects()
    {
        auto wizard = newProject({1});
        // Project side.
        QVERIFY(addObject(*db, 1, 0x1000, QStringLiteral("device type"), 1));
        QVERIFY(addObject(*db, 1, 0x1001, QStringLiteral("gone 1001"), 1));
        QVERIFY(addObject(*db, 1, 0x1400, QStringLiteral("our rpdo"), 2, QStringLiteral("rpdo")));
        QVERIFY(addObject(*db, 1, 0x1401, QStringLiteral("keep RPDO"), 1, QStringLiteral("RPDO")));
        QVERIFY(addObject(*db, 1, 0x2100, QStringLiteral("manufacturer"), 1));
        // A nonzero wizard source on this object, against zero on 0x6001.
        QVERIFY(addObject(*db, 1, 0x6000, QStringLiteral("wizard 6000"), 1, QString(), 454));
        QVERIFY(addObject(*db, 1, 0x6001, QStringLiteral("user 6001"), 1));
        QVERIFY(addObject(*db, 1, 0x1018, QStringLiteral("identity"), 3));
        SUB changed;
        QVERIFY(db->getSubIndex(1, 0x1018, 1, changed));
        changed.defaultvalue = QStringLiteral("0x1234");
        changed.description = QStringLiteral("ours");
        // Marked as changed by the user, so the merge must keep its value and description.
        changed.changedbyuser = true;
        QVERIFY(db->addSubIndex(1, 0x1018, 1, changed));
        // Wizard side.
        QVERIFY(addObject(*wizard, 1, 0x1000, QStringLiteral("device type"), 1));
        QVERIFY(addObject(*wizard, 1, 0x1400, QStringLiteral("wizard rpdo"), 3, QStringLiteral("rpdo")));
        QVERIFY(addObject(*wizard, 1, 0x1018, QStringLiteral("identity (wizard)"), 2));
        QVERIFY(addObject(*wizard, 1, 0x6100, QStringLiteral("new profile object"), 1));
        QVERIFY(wizard->setEnergyBusSetting(QStringLiteral("ebwizarditem"), QStringLiteral("42")));

        // A null wizard project fails the merge.
        QVERIFY(!db->mergeEnergyBusObjects(nullptr, 1));
        QVERIFY(db->mergeEnergyBusObjects(wizard.get(), 1));

        // 0x1001 and 0x6000 are gone and 0x6100 came in; 0x1401, whose class is written in
        // capitals, 0x2100 and 0x6001 stay although the wizard lacks them.
        QCOMPARE(db->getIndexList(1), (QList<quint16>{0x1000, 0x1018, 0x1400, 0x1401, 0x2100,
                                                       0x6001, 0x6100}));
        // The rpdo object was deleted and came back from the wizard, with its description.
        INDEX record;
        QVERIFY(db->getIndex(1, 0x1400, record));
        QCOMPARE(record.name, QStringLiteral("wizard rpdo"));
        QCOMPARE(record.description, QStringLiteral("description of wizard rpdo"));
        QCOMPARE(db->getSubIndexList(1, 0x1400).size(), 3);
        // Merged: our description stays, the user's sub-object keeps its value and text, the
        // sub-index the wizard lacks is gone.
        QVERIFY(db->getIndex(1, 0x1018, record));
        QCOMPARE(record.name, QStringLiteral("identity (wizard)"));
        QCOMPARE(record.description, QStringLiteral("description of identity"));
        // Sub-index 2, which the wizard lacks, is gone.
        QCOMPARE(db->getSubIndexList(1, 0x1018), (QList<quint8>{0, 1}));
        SUB sub;
        QVERIFY(db->getSubIndex(1, 0x1018, 1, sub));
        // The name follows the wizard while the user's value and description stay.
        QCOMPARE(sub.name, QStringLiteral("identity (wizard) sub 1"));
        QCOMPARE(sub.defaultvalue, QStringLiteral("0x1234"));
        QCOMPARE(sub.description, QStringLiteral("ours"));
        QVERIFY(sub.changedbyuser);
        QVERIFY(db->getSubIndex(1, 0x1018, 0, sub));
        QCOMPARE(sub.description, QStringLiteral("about identity (wizard) sub 0"));
        // The EnergyBus setting is copied from the wizard project.
        QCOMPARE(db->getEnergyBusSetting(QStringLiteral("ebwizarditem")), QStringLiteral("42"));
    }
};

QTEST_GUILESS_MAIN(TestCopy)
#include "tst_copy.moc"
