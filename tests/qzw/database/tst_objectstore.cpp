#include "sqlhelper.h"
#include "database/objectdatabase.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTest>

using SubData = ObjectDataBase::SUBINDEX_DATA_T;
using MetadataMap = ObjectDataBase::MetadataMap;
using MappingList = QList<QPair<quint16, quint8>>;

namespace {

// Packs an index and a sub-index into the key form that the list lookups return: the index in the
// low 16 bits and the sub-index in bits 16 to 23, so pair(0x2000, 1) is 0x00012000.
quint32 pair(quint16 index, quint8 subIndex)
{
    return quint32(index) | (quint32(subIndex) << 16);
}

// Every field, also those the record's operator== leaves out.
void compareAllFields(const SubData &a, const SubData &b)
{
    // A failed QVERIFY or QCOMPARE returns from this helper only; QTest still marks the calling
    // test as failed, but the caller runs on.
    QVERIFY(a == b);
    QCOMPARE(a.varname, b.varname);
    QCOMPARE(a.allowedaccesstypes, b.allowedaccesstypes);
    QCOMPARE(a.denotation, b.denotation);
    QCOMPARE(a.managedbyqyk, b.managedbyqyk);
    QCOMPARE(a.signalid, b.signalid);
}

SubData fullRecord()
{
    // Every field differs from the default record, and most texts hold a single quote, so one
    // round trip shows that no column is lost and that quoting in the statements survives.
    SubData d;
    d.name = QStringLiteral("Speed 'fast'");
    d.datatype = 7;
    d.accesstype = QStringLiteral("r'w");
    d.defaultvalue = QStringLiteral("0x1'2");
    d.currentvalue = QStringLiteral("cur'rent");
    d.pdomapping = PDOMapping(PDOMapping::TPDO);
    d.lowlimit = QStringLiteral("-1'");
    d.uplimit = QStringLiteral("100");
    d.size = 4;
    // Set to false, the opposite of its default, so a read that ignored this column would show.
    d.defaultineds = false;
    d.limitineds = true;
    d.refuseread = true;
    d.refusewrite = true;
    d.dcfcomponent = true;
    d.cyclicread = true;
    d.allowedaccesstypes = QStringLiteral("ro,'rw");
    d.implementation = 2;
    d.description = QStringLiteral("desc ' with quote");
    d.varname = QStringLiteral("v'ar");
    d.category = 3;
    d.writedefaulttoeds = 2;
    d.changedbyuser = true;
    d.wizardsource = 454;
    d.sharedlines = true;
    d.denotation = QStringLiteral("Shown");
    d.managedbyqyk = true;
    d.signalid = 0xDEADBEEF;
    d.nvstorage = true;
    // The keys are given in b, a order; since the map is ordered, they read back ascending, which
    // subIndexRoundTripKeepsEveryField checks.
    d.metadata = {{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")}};
    return d;
}

} // namespace

// Each private slot is one QTest test function; a slot ending in _data feeds rows to the function
// of the same name.
class tst_ObjectStore : public QObject
{
    Q_OBJECT

private:
    // The store under test, created in init() and deleted in cleanup() around every test function.
    ObjectDataBase *db = nullptr;

    // Runs a statement on the store's own connection and returns the first column of the first
    // row. It returns an invalid QVariant when the statement fails or yields no row, so a failed
    // query shows up as a mismatch against 0 or an empty string.
    QVariant column(const QString &sql)
    {
        SqlRows query;
        if (!db->execQuery(query, sql) || !query.next())
            return QVariant();
        return query.value(0);
    }
    void addObject(quint16 index, quint8 line = 0)
    {
        QVERIFY(db->addIndex(line, index, ObjectDataBase::INDEX_DATA_T()));
    }
    // Adds or replaces a sub-object; the tests also use this to create sub-objects whose object
    // has no row, which several lookups must skip.
    void addSub(quint16 index, quint8 subIndex, const SubData &data = SubData(), quint8 line = 0)
    {
        QVERIFY(db->addSubIndex(line, index, subIndex, data));
    }

private Q_SLOTS:
    // QTest calls init() before and cleanup() after every test function, and once per row for the
    // data-driven ones.
    void init();
    void cleanup();

    // Store
    void defaultSubIndexRecord();
    void subIndexRoundTripKeepsEveryField();
    void addIndexInsertUpdateAndMetadata();
    void addSubIndexReplacesMetadataWithZero();
    void visibleStringQuotes();
    void addSubIndicesBatch();
    void writersRefusedWhileBlocked();
    void listsAndExistence();
    void wholeLineReads();
    void deletesAndNotifications();

    // Caches
    void cacheAnswersWithoutStatement();
    void cacheStaysConsistent_data();
    void cacheStaysConsistent();
    void subIndexNames();
    void cachesReadTextsTheStoreHasNotSeen_data();
    void cachesReadTextsTheStoreHasNotSeen();
    void cachesDroppedWithTheirTables();

    // Metadata
    void metadataBlobFormat();
    void malformedMetadata_data();
    void malformedMetadata();
    void metadataLists();

    // Connections
    void connections();

    // Searches and lookups
    void subIndexListWhere_data();
    void subIndexListWhere();
    void indexListWhere();
    void mappableSubIndices();
    void pdoMappings_data();
    void pdoMappings();
    void nextFreeIndices();
    void columnSetters();
    void rowSetters();
};

void tst_ObjectStore::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
}

void tst_ObjectStore::cleanup()
{
    delete db;
    db = nullptr;
}

// Pins the defaults of both record types, then shows that a stored default record reads back equal
// in every field.
void tst_ObjectStore::defaultSubIndexRecord()
{
    const SubData d;
    QCOMPARE(d.name, QStringLiteral("unnamed subindex"));
    QCOMPARE(d.datatype, quint16(5));
    QCOMPARE(d.accesstype, QStringLiteral("ro"));
    QVERIFY(d.pdomapping.isEqualToType(PDOMapping::NoMapping));
    QCOMPARE(d.lowlimit, QStringLiteral("0"));
    QCOMPARE(d.uplimit, QStringLiteral("0"));
    QVERIFY(d.defaultineds);
    QVERIFY(!d.limitineds);
    QCOMPARE(d.allowedaccesstypes, QStringLiteral("const,ro,rw,wo,rww,rwr"));
    QCOMPARE(d.category, 1);
    QCOMPARE(d.writedefaulttoeds, quint8(1));
    QCOMPARE(d.implementation, quint8(0));
    QVERIFY(d.metadata.isEmpty());

    // The default objecttype 7 is what lets indexListWhere match all three objects with "7".
    const ObjectDataBase::INDEX_DATA_T o;
    QCOMPARE(o.name, QStringLiteral("unnamed object"));
    QCOMPARE(o.datatype, quint16(5));
    QCOMPARE(o.objecttype, 7);
    QCOMPARE(o.category, 1);
    QVERIFY(!o.fwsupported);

    addSub(0x2000, 0, d);
    // The read starts from fullRecord(), so every field must be overwritten for the comparison to
    // pass.
    SubData read = fullRecord();
    QVERIFY(db->getSubIndex(0, 0x2000, 0, read));
    // The stored 0 metadata decodes to an empty map, replacing the caller's one.
    compareAllFields(read, d);
}

void tst_ObjectStore::subIndexRoundTripKeepsEveryField()
{
    const SubData d = fullRecord();
    addSub(0x2000, 1, d);
    SubData read;
    QVERIFY(db->getSubIndex(0, 0x2000, 1, read));
    compareAllFields(read, d);
    // The keys come back ascending although fullRecord() gave b before a.
    QCOMPARE(read.metadata.keys(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));

    // Equality: varname compared simplified, allowedaccesstypes not at all, metadata is.
    SubData other = d;
    // Extra spaces around varname do not matter because varname is compared simplified;
    // allowedaccesstypes may differ freely.
    other.varname = QStringLiteral("  v'ar ");
    other.allowedaccesstypes = QStringLiteral("ro");
    QVERIFY(other == d);
    other.metadata.clear();
    QVERIFY(other != d);
    // Two default records compare equal, so operator== holds no state that differs between
    // instances.
    QVERIFY(SubData() == SubData());
}

void tst_ObjectStore::addIndexInsertUpdateAndMetadata()
{
    // Only addIndex is expected to emit here; the failing calls at the end must not.
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    ObjectDataBase::INDEX_DATA_T o;
    o.name = QStringLiteral("Obj'ect");
    o.description = QStringLiteral("d");
    o.device_class = QStringLiteral("act");
    o.objecttype = 9;
    o.category = 2;
    o.fwsupported = true;
    QVERIFY(db->addIndex(3 - 3, 0x2100, o));
    // 8448 is 0x2100 in decimal. An object written with an empty map stores the integer 0 in the
    // metadata column, neither a blob nor NULL.
    QCOMPARE(column("select metadata from Objects0 where objectindex = 8448").toInt(), 0);
    QCOMPARE(column("select typeof(metadata) from Objects0 where objectindex = 8448").toString(),
             QStringLiteral("integer"));
    QCOMPARE(spy.count(), 1);
    // A new object is announced with ChangeSet type 1 and its index.
    const auto change = spy.at(0).at(0).value<ObjectDataBase::ChangeSet>();
    QCOMPARE(change.type, 1);
    QCOMPARE(change.index, quint16(0x2100));

    ObjectDataBase::INDEX_DATA_T read;
    // The pre-filled map shows that getIndex replaces the caller's metadata with the decoded, here
    // empty, map.
    read.metadata = {{QStringLiteral("keep"), QStringLiteral("me")}};
    QVERIFY(db->getIndex(0, 0x2100, read));
    QCOMPARE(read.name, o.name);
    QCOMPARE(read.device_class, o.device_class);
    QCOMPARE(read.objecttype, 9);
    QCOMPARE(read.category, 2);
    QVERIFY(read.fwsupported);
    QVERIFY(read.metadata.isEmpty());

    // Metadata written, then kept by an update with an empty map.
    o.metadata = {{QStringLiteral("k"), QStringLiteral("v")}};
    QVERIFY(db->addIndex(0, 0x2100, o));
    o.metadata.clear();
    o.name = QStringLiteral("renamed");
    // Unlike addSubIndex (see addSubIndexReplacesMetadataWithZero), updating an object with an
    // empty map leaves the stored blob in place, so "k" survives the rename.
    QVERIFY(db->addIndex(0, 0x2100, o));
    QVERIFY(db->getIndex(0, 0x2100, read));
    QCOMPARE(read.name, QStringLiteral("renamed"));
    QCOMPARE(read.metadata, MetadataMap({{QStringLiteral("k"), QStringLiteral("v")}}));

    // A missing object leaves the record alone.
    ObjectDataBase::INDEX_DATA_T untouched;
    untouched.name = QStringLiteral("x");
    // For a missing object getIndex returns false and does not touch any field of the record.
    QVERIFY(!db->getIndex(0, 0x2101, untouched));
    QCOMPARE(untouched.name, QStringLiteral("x"));

    // A failing statement (no such line) changed nothing and announces nothing.
    spy.clear();
    QVERIFY(!db->addIndex(9, 0x2100, o));
    QVERIFY(!db->addSubIndex(9, 0x2100, 1, SubData()));
    QCOMPARE(spy.count(), 0);
}

// For sub-objects an empty map is written as the integer 0, which overwrites an earlier blob.
void tst_ObjectStore::addSubIndexReplacesMetadataWithZero()
{
    SubData d;
    d.metadata = {{QStringLiteral("k"), QStringLiteral("v")}};
    addSub(0x2000, 1, d);
    // After the first write the column holds a blob; after the second it holds an integer.
    QCOMPARE(column("select typeof(metadata) from SubObjects0").toString(), QStringLiteral("blob"));
    d.metadata.clear();
    addSub(0x2000, 1, d);
    QCOMPARE(column("select typeof(metadata) from SubObjects0").toString(),
             QStringLiteral("integer"));
    SubData read;
    // The read must clear this caller-filled map, because the stored 0 decodes to no entries.
    read.metadata = {{QStringLiteral("x"), QStringLiteral("y")}};
    QVERIFY(db->getSubIndex(0, 0x2000, 1, read));
    QVERIFY(read.metadata.isEmpty());
}

void tst_ObjectStore::visibleStringQuotes()
{
    SubData d;
    // Both writers are checked with datatype 9: a value with one quote inside, and a value made
    // only of two quotes.
    d.datatype = 9;
    d.defaultvalue = QStringLiteral("it's");
    d.currentvalue = QStringLiteral("''");
    addSub(0x2000, 1, d);
    // The batch writer must quote exactly as the single writer does, or the two reads in the loop
    // would differ.
    QVERIFY(db->addSubIndices({ObjectDataBase::SubEntry(0, 0x2000, 2, d)}));
    for (quint8 sub : {quint8(1), quint8(2)}) {
        SubData read;
        QVERIFY(db->getSubIndex(0, 0x2000, sub, read));
        QCOMPARE(read.defaultvalue, QStringLiteral("it's"));
        QCOMPARE(read.currentvalue, QStringLiteral("''"));
    }
}

void tst_ObjectStore::addSubIndicesBatch()
{
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    // An empty batch succeeds and emits nothing.
    QVERIFY(db->addSubIndices({}));
    QCOMPARE(spy.count(), 0);

    QList<ObjectDataBase::SubEntry> entries;
    for (int i = 0; i < 600; ++i) {
        SubData d;
        d.name = QStringLiteral("entry %1").arg(i);
        d.defaultvalue = QString::number(i);
        // 600 entries over three objects, 200 each: i / 200 picks 0x3000 to 0x3002 and i % 200 the
        // sub-index, so i = 599 lands on 0x3002 sub 199.
        entries.append(ObjectDataBase::SubEntry(0, quint16(0x3000 + i / 200), quint8(i % 200), d));
    }
    QVERIFY(db->addSubIndices(entries));
    // Batch writes emit no updateNotify at all, unlike addIndex and the deletes.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(column("select count(*) from SubObjects0").toInt(), 600);
    QCOMPARE(db->getSubIndexName(0, 0x3002, 199, false), QStringLiteral("entry 599"));

    // One entry for a line without tables fails the whole batch, wherever it stands, and
    // nothing of it stays.
    for (const int position : {10, 601}) {
        QList<ObjectDataBase::SubEntry> failing = entries;
        // Changing every entry means any row written before the failure would leave a 'changed'
        // value behind.
        for (ObjectDataBase::SubEntry &entry : failing)
            entry.data.defaultvalue = QStringLiteral("changed");
        failing.insert(position, ObjectDataBase::SubEntry(7, 0x3000, 1, SubData()));
        QVERIFY(!db->addSubIndices(failing));
        // A failed batch leaves a message for getLastError.
        QVERIFY(!db->getLastError().isEmpty());
        QCOMPARE(column("select count(*) from SubObjects0 where defaultvalue = 'changed'").toInt(), 0);
    }
    QCOMPARE(spy.count(), 0);
}

void tst_ObjectStore::writersRefusedWhileBlocked()
{
    addObject(0x2000);
    addSub(0x2000, 1);
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    // While updates are blocked, every writer below refuses or does nothing, and nothing is
    // announced.
    db->setBlockUpdates(true);
    QVERIFY(!db->addIndex(0, 0x2001, ObjectDataBase::INDEX_DATA_T()));
    QVERIFY(!db->addSubIndex(0, 0x2000, 2, SubData()));
    QVERIFY(!db->addSubIndices({ObjectDataBase::SubEntry(0, 0x2000, 3, SubData())}));
    QVERIFY(!db->deleteIndex(0, 0x2000));
    QVERIFY(!db->deleteSubIndex(0, 0x2000, 1));
    QVERIFY(!db->setSubIndexDefaultValue(0, 0x2000, 1, QStringLiteral("9")));
    // These two setters return nothing; the reads after unblocking show the names unchanged.
    db->setSubIndexName(0, 0x2000, 1, QStringLiteral("blocked"));
    db->setIndexName(0, 0x2000, QStringLiteral("blocked"));
    QVERIFY(!db->setObjectIndexSqlValue(QStringLiteral("Objects0"), QStringLiteral("0x2000"),
                                        QStringLiteral("datatype"), QStringLiteral("9")));
    // 0x2002 has no row, so refusal here does not depend on whether the row exists.
    QVERIFY(!db->setObjectIndexSqlValue(QStringLiteral("Objects0"), QStringLiteral("0x2002"),
                                        QStringLiteral("datatype"), QStringLiteral("9")));
    QVERIFY(!db->setSubindexSqlValue(QStringLiteral("SubObjects0"), QStringLiteral("0x2000"),
                                     QStringLiteral("1"), QStringLiteral("varname"), QStringLiteral("v")));
    // Sub-index 4 does not exist either; the blocked setter must not create it.
    QVERIFY(!db->setSubindexSqlValue(QStringLiteral("SubObjects0"), QStringLiteral("0x2000"),
                                     QStringLiteral("4"), QStringLiteral("varname"), QStringLiteral("v")));
    // Readers still answer; the metadata setters still write.
    QVERIFY(db->hasSubIndex(0, 0x2000, 1));
    // The metadata setter still writes while blocked; the read at the end finds its one entry.
    QVERIFY(db->setSubIndexMetadata(0, 0x2000, 1, {{QStringLiteral("k"), QStringLiteral("v")}}));
    db->setBlockUpdates(false);
    // Unblocking does not replay anything: no notification was queued.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(db->getIndexList(0), QList<quint16>({0x2000}));
    QCOMPARE(db->getSubIndexList(0, 0x2000), QList<quint8>({1}));
    // No default value was written, so the default stays empty.
    QCOMPARE(db->getSubIndexDefaultValue(0, 0x2000, 1), QString());
    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, false), QStringLiteral("unnamed subindex"));
    QCOMPARE(db->getIndexName(0, 0x2000), QStringLiteral("unnamed object"));
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db->getIndex(0, 0x2000, object));
    QCOMPARE(object.datatype, quint16(5));
    SubData read;
    QVERIFY(db->getSubIndex(0, 0x2000, 1, read));
    QVERIFY(read.varname.isEmpty());
    QCOMPARE(read.metadata.size(), 1);
}

void tst_ObjectStore::listsAndExistence()
{
    for (quint16 index : {quint16(0x1000), quint16(0x2000), quint16(0x6000)})
        addObject(index);
    for (quint8 sub : {quint8(3), quint8(0), quint8(7)})
        addSub(0x2000, sub);
    // The range is inclusive at both ends on these numbers: 0x1001 to 0x6000 yields 0x2000 and
    // 0x6000, ascending.
    QCOMPARE(db->getIndexList(0, 0x1001, 0x6000), QList<quint16>({0x2000, 0x6000}));
    QCOMPARE(db->getIndexList(0), QList<quint16>({0x1000, 0x2000, 0x6000}));
    // Sub-indices were added as 3, 0, 7; starting at 3 gives 3 and 7 in ascending order.
    QCOMPARE(db->getSubIndexList(0, 0x2000, 3), QList<quint8>({3, 7}));
    QVERIFY(db->hasIndex(0, 0x6000));
    QVERIFY(!db->hasIndex(0, 0x6001));
    QVERIFY(db->hasSubIndex(0, 0x2000, 7));
    QVERIFY(!db->hasSubIndex(0, 0x2000, 1));
    // A line without tables gives empty answers.
    QVERIFY(db->getIndexList(9).isEmpty());
    QVERIFY(!db->hasIndex(9, 0x1000));
}

void tst_ObjectStore::deletesAndNotifications()
{
    addObject(0x2000);
    addSub(0x2000, 0);
    addSub(0x2000, 1);
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);

    // Deleting a missing sub-object succeeds and emits nothing.
    QVERIFY(db->deleteSubIndex(0, 0x2000, 5));
    QCOMPARE(spy.count(), 0);
    QVERIFY(db->deleteSubIndex(0, 0x2000, 1));
    QCOMPARE(spy.count(), 1);
    auto change = spy.takeFirst().at(0).value<ObjectDataBase::ChangeSet>();
    // A sub-object delete is announced as type 4 with its sub-index; the object delete below is
    // type 3 with its index.
    QCOMPARE(change.type, 4);
    QCOMPARE(change.subIndex, quint8(1));

    QVERIFY(db->deleteIndex(0, 0x2000));
    QCOMPARE(spy.count(), 1);
    change = spy.takeFirst().at(0).value<ObjectDataBase::ChangeSet>();
    QCOMPARE(change.type, 3);
    QCOMPARE(change.index, quint16(0x2000));
    // Deleting the object also removes its remaining sub-object 0.
    QVERIFY(!db->hasSubIndex(0, 0x2000, 0));
    QVERIFY(!db->hasIndex(0, 0x2000));
}

void tst_ObjectStore::cacheAnswersWithoutStatement()
{
    addObject(0x2000);
    addObject(0x2001);
    addSub(0x2000, 1);
    addSub(0x2001, 1);
    // A second argument of 0 caches all sub-objects of the line.
    db->cacheAllSubs(0, 0);
    // A change behind the store's back shows that reads come from the cache.
    QVERIFY(runSql(*db, QStringLiteral("update SubObjects0 set defaultvalue = 'raw'")));
    SubData read;
    QVERIFY(db->getSubIndex(0, 0x2000, 1, read));
    // The cached empty default wins over the table's 'raw'.
    QCOMPARE(read.defaultvalue, QString());

    // Caching one object replaces the line entry: the other object comes from the table.
    db->cacheAllSubs(0, 0x2000);
    // After caching only 0x2000, the line's entry no longer holds 0x2001, so its read reaches the
    // table.
    QVERIFY(db->getSubIndex(0, 0x2001, 1, read));
    QCOMPARE(read.defaultvalue, QStringLiteral("raw"));

    // A sub-object written while not cached is not added.
    addSub(0x2001, 2);
    QVERIFY(runSql(*db, QStringLiteral("update SubObjects0 set defaultvalue = 'later'")));
    // The update had no where clause, so every row now says 'later'; the new sub-object reads it
    // from the table.
    QVERIFY(db->getSubIndex(0, 0x2001, 2, read));
    QCOMPARE(read.defaultvalue, QStringLiteral("later"));

    // With the caches cleared, 0x2000:1 also reads 'later' from the table.
    db->clearAllSubCaches();
    QVERIFY(db->getSubIndex(0, 0x2000, 1, read));
    QCOMPARE(read.defaultvalue, QStringLiteral("later"));
}

// The whole-line reads answer as the per-object reads do, also for rows those never find.
void tst_ObjectStore::wholeLineReads()
{
    // Every text field is set, so the comparison with the single read covers each of them.
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Speed");
    object.objecttype = 8;
    object.description = QStringLiteral("desc");
    object.device_class = QStringLiteral("drive");
    object.fwsupported = true;
    object.metadata = {{QStringLiteral("k"), QStringLiteral("v")}};
    QVERIFY(db->addIndex(0, 0x2000, object));
    addObject(0x2001);
    addObject(0x1000);
    addSub(0x2000, 3);
    addSub(0x2000, 0);
    addSub(0x2000, 1);
    addSub(0x3000, 0); // sub-objects without their object
    // Neither an index as text nor a sub-index beyond a byte is listed.
    QVERIFY(runSql(*db, QStringLiteral("insert into SubObjects0 (objectindex, subindex, name, datatype, "
                                       "accesstype, implementation) "
                                       "values('x2000', 4, 0, 7, 'rw', 0), (8192, 300, 0, 7, 'rw', 0)")));

    // The whole-line read fills a hash keyed by index with exactly the three object rows.
    QHash<quint16, ObjectDataBase::INDEX_DATA_T> objects;
    QVERIFY(db->getAllIndices(0, objects));
    QCOMPARE(objects.size(), 3);
    for (const quint16 index : {0x1000, 0x2000, 0x2001}) {
        ObjectDataBase::INDEX_DATA_T single;
        QVERIFY(db->getIndex(0, index, single));
        const ObjectDataBase::INDEX_DATA_T &whole = objects.value(index);
        QCOMPARE(whole.name, single.name);
        QCOMPARE(whole.objecttype, single.objecttype);
        QCOMPARE(whole.description, single.description);
        QCOMPARE(whole.device_class, single.device_class);
        QCOMPARE(whole.fwsupported, single.fwsupported);
        QCOMPARE(whole.metadata, single.metadata);
    }
    // Checks that the values came from 0x2000's own row, not only that both reads agree.
    QCOMPARE(objects.value(0x2000).name, QStringLiteral("Speed"));

    QHash<quint16, QList<quint8>> lists;
    // The sub-index lists include 0x3000, which has no object row, but leave out the 'x2000' text
    // index and sub-index 300, so 0x2000 lists 0, 1, 3 ascending.
    QVERIFY(db->getAllSubIndexLists(0, lists));
    for (const quint16 index : {0x1000, 0x2000, 0x2001, 0x3000})
        QCOMPARE(lists.value(index), db->getSubIndexList(0, index));
    QCOMPARE(lists.value(0x2000), (QList<quint8>{0, 1, 3}));

    // A table that cannot be read leaves the maps as they were.
    QVERIFY(!db->getAllIndices(7, objects));
    QVERIFY(!db->getAllSubIndexLists(7, lists));
    QCOMPARE(objects.size(), 3);
    QCOMPARE(lists.value(0x2000), (QList<quint8>{0, 1, 3}));
}

void tst_ObjectStore::cacheStaysConsistent_data()
{
    // Each row selects one writer in the switch below by its number.
    QTest::addColumn<int>("operation");
    QTest::newRow("addSubIndex") << 0;
    QTest::newRow("addSubIndices") << 1;
    QTest::newRow("setSubIndexDefaultValue") << 2;
    QTest::newRow("setSubIndexName") << 3;
    QTest::newRow("setSubIndexMetadata") << 4;
    QTest::newRow("setSubindexSqlValue") << 5;
    QTest::newRow("deleteSubIndex") << 6;
    QTest::newRow("deleteIndex") << 7;
}

void tst_ObjectStore::cacheStaysConsistent()
{
    QFETCH(int, operation);
    addObject(0x2000);
    addSub(0x2000, 1);
    // Both caches are filled before the change, so each writer must update or drop its cached
    // entry for the check to pass.
    db->cacheAllSubs(0, 0);
    db->cacheSubIndexNames(0, 0);

    SubData changed;
    changed.name = QStringLiteral("new name");
    changed.defaultvalue = QStringLiteral("42");
    const MetadataMap metadata = {{QStringLiteral("k"), QStringLiteral("v")}};
    switch (operation) {
    case 0:
        addSub(0x2000, 1, changed);
        break;
    case 1:
        QVERIFY(db->addSubIndices({ObjectDataBase::SubEntry(0, 0x2000, 1, changed)}));
        break;
    case 2:
        QVERIFY(db->setSubIndexDefaultValue(0, 0x2000, 1, QStringLiteral("42")));
        break;
    case 3:
        db->setSubIndexName(0, 0x2000, 1, QStringLiteral("new name"));
        break;
    case 4:
        QVERIFY(db->setSubIndexMetadata(0, 0x2000, 1, metadata));
        break;
    case 5:
        QVERIFY(db->setSubindexSqlValue(QStringLiteral("SubObjects0"), QStringLiteral("0x2000"),
                                        QStringLiteral("1"), QStringLiteral("defaultvalue"),
                                        QStringLiteral("42")));
        break;
    case 6:
        QVERIFY(db->deleteSubIndex(0, 0x2000, 1));
        break;
    case 7:
        QVERIFY(db->deleteIndex(0, 0x2000));
        break;
    }

    // The cached answers equal what a fresh read of the table gives.
    SubData cached;
    // The cached answers are taken first; clearing both caches then makes the same reads go to the
    // table.
    const bool cachedFound = db->getSubIndex(0, 0x2000, 1, cached);
    const QString cachedName = db->getSubIndexName(0, 0x2000, 1, true);
    db->clearAllSubCaches();
    db->clearSubIndexNameCache();
    SubData stored;
    const bool storedFound = db->getSubIndex(0, 0x2000, 1, stored);
    QCOMPARE(cachedFound, storedFound);
    QCOMPARE(cachedName, db->getSubIndexName(0, 0x2000, 1, true));
    if (storedFound) {
        compareAllFields(cached, stored);
        // A found row must differ from the default record, so the comparison cannot pass by two
        // default records matching.
        QVERIFY(stored != SubData());
    }
}

// The caches are filled while the rows are stepped; texts the store has not cached yet are
// read in between, on the same connection. The names come alike from their own read and from
// the records' read.
void tst_ObjectStore::cachesReadTextsTheStoreHasNotSeen_data()
{
    // The two rows fill the name cache either in its own pass or together with the records.
    QTest::addColumn<bool>("namesWithRecords");
    QTest::newRow("names read on their own") << false;
    QTest::newRow("names read with the records") << true;
}

void tst_ObjectStore::cachesReadTextsTheStoreHasNotSeen()
{
    QFETCH(bool, namesWithRecords);
    SubData early;
    early.name = QStringLiteral("early");
    // These 40 rows carry the text "early", which the store itself wrote.
    for (int sub = 0; sub < 40; ++sub)
        addSub(0x2000, quint8(sub), early);
    // The texts are put straight into Strings; the name and denotation columns hold ids into that
    // table, as the subselects show.
    QVERIFY(runSql(*db, QStringLiteral("insert into Strings (string) values('late name'), ('late denotation')")));
    // Only the odd sub-indices point to the new texts, so half of the rows need texts the store
    // has never handled.
    QVERIFY(runSql(*db, QStringLiteral("update SubObjects0 set name = (select id from Strings where string = 'late name'), "
                                       "denotation = (select id from Strings where string = 'late denotation') "
                                       "where subindex % 2 = 1")));
    if (namesWithRecords) {
        // A third argument of true fills the name cache while the records are read.
        db->cacheAllSubs(0, 0, true);
    } else {
        db->cacheAllSubs(0, 0);
        db->cacheSubIndexNames(0, 0);
    }
    // The table changed behind the store's back: reads from here on come from the caches.
    QVERIFY(runSql(*db, QStringLiteral("delete from SubObjects0")));
    for (int sub = 0; sub < 40; ++sub) {
        SubData read;
        QVERIFY(db->getSubIndex(0, 0x2000, quint8(sub), read));
        // The odd rows carry the late name and the late denotation; the even rows keep "early" and
        // no denotation.
        QCOMPARE(read.name, sub % 2 ? QStringLiteral("late name") : QStringLiteral("early"));
        QCOMPARE(read.denotation, sub % 2 ? QStringLiteral("late denotation") : QString());
        // With useDenotation true, a row with a denotation answers with it, and one without
        // answers with its name.
        QCOMPARE(db->getSubIndexName(0, 0x2000, quint8(sub), true),
                 sub % 2 ? QStringLiteral("late denotation") : QStringLiteral("early"));
    }
}

// Caches never answer for tables that are gone: a removed line added again, or a new project.
void tst_ObjectStore::cachesDroppedWithTheirTables()
{
    QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
    SubData d;
    d.name = QStringLiteral("old");
    addSub(0x2000, 1, d, 2);
    addSub(0x2000, 1, d, 0);
    db->cacheAllSubs(2, 0);
    db->cacheAllSubs(0, 0);
    db->cacheSubIndexNames(2, 0);
    db->cacheSubIndexNames(0, 0);

    QVERIFY(db->removeNode(2));
    QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
    SubData read;
    QVERIFY(!db->getSubIndex(2, 0x2000, 1, read));
    QCOMPARE(db->getSubIndexName(2, 0x2000, 1, false), QString());
    // Other lines keep their cached entries.
    QVERIFY(runSql(*db, QStringLiteral("delete from SubObjects0")));
    QVERIFY(db->getSubIndex(0, 0x2000, 1, read));
    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, false), QStringLiteral("old"));

    QVERIFY(db->createNewDataBase());
    QVERIFY(!db->getSubIndex(0, 0x2000, 1, read));
    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, false), QString());
}

void tst_ObjectStore::subIndexNames()
{
    SubData d;
    d.name = QStringLiteral("plain");
    addSub(0x2000, 1, d);
    d.denotation = QStringLiteral("shown");
    addSub(0x2000, 2, d);
    // The denotation is used when it is asked for and present; a plain name is used otherwise, and
    // a missing sub-object yields an empty string.
    QCOMPARE(db->getSubIndexName(0, 0x2000, 2, true), QStringLiteral("shown"));
    QCOMPARE(db->getSubIndexName(0, 0x2000, 2, false), QStringLiteral("plain"));
    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, true), QStringLiteral("plain"));
    QCOMPARE(db->getSubIndexName(0, 0x2000, 3, true), QString());

    // Cached names answer whatever useDenotation says; earlier entries stay.
    db->cacheSubIndexNames(0, 0x2000);
    // Caching 0x2001 next adds to the name cache rather than replacing it, as both objects answer
    // from it below.
    addSub(0x2001, 1, d);
    db->cacheSubIndexNames(0, 0x2001);
    // The cached name is the denotation even though useDenotation is false.
    QCOMPARE(db->getSubIndexName(0, 0x2000, 2, false), QStringLiteral("shown"));
    QCOMPARE(db->getSubIndexName(0, 0x2001, 1, false), QStringLiteral("shown"));
    db->clearSubIndexNameCache();
    // After clearing, the table answers again and false gives the plain name.
    QCOMPARE(db->getSubIndexName(0, 0x2001, 1, false), QStringLiteral("plain"));
}

void tst_ObjectStore::metadataBlobFormat()
{
    // One value is empty and one is null; the blob keeps them apart.
    const MetadataMap map = {{QStringLiteral("b"), QStringLiteral("")},
                             {QStringLiteral("a"), QString()}};
    const QByteArray blob = ObjectDataBase::encodeMetadata(map);
    // Count, then ascending keys as big-endian UTF-16 with byte lengths; null text 0xFFFFFFFF.
    const QByteArray expected = QByteArray::fromHex("00000002"
                                                    "00000002"
                                                    "0061"
                                                    "ffffffff"
                                                    "00000002"
                                                    "0062"
                                                    "00000000");
    // Comparing in hex makes a mismatch readable byte by byte.
    QCOMPARE(blob.toHex(), expected.toHex());
    MetadataMap decoded;
    QVERIFY(ObjectDataBase::decodeMetadata(blob, decoded));
    QCOMPARE(decoded, map);

    // What Qt itself streams for the map reads back the same.
    QByteArray qtBlob;
    QDataStream out(&qtBlob, QIODevice::WriteOnly);
    // Stream version 17 is set so that Qt's own QMap streaming is compared under a fixed format.
    out.setVersion(17);
    out << map;
    // Decoding Qt's stream gives the same map, so the store's blob and Qt's stream agree in
    // format.
    QVERIFY(ObjectDataBase::decodeMetadata(qtBlob, decoded));
    QCOMPARE(decoded, map);

    // Round trip through the store, keys ascending.
    addObject(0x2000);
    addSub(0x2000, 1);
    const MetadataMap two = {{QStringLiteral("zeta"), QStringLiteral("1")},
                             {QStringLiteral("alpha"), QStringLiteral("it's")}};
    // The value "it's" also checks quoting on the metadata path.
    QVERIFY(db->setSubIndexMetadata(0, 0x2000, 1, two));
    SubData read;
    QVERIFY(db->getSubIndex(0, 0x2000, 1, read));
    QCOMPARE(read.metadata, two);
    // The map read back starts with "alpha", though "zeta" was given first.
    QCOMPARE(read.metadata.firstKey(), QStringLiteral("alpha"));
    // Writers are not refused while blocked; a missing row is no error.
    db->setBlockUpdates(true);
    // Metadata setters write while updates are blocked, and a missing object (0x2FFF) still
    // returns true.
    QVERIFY(db->setIndexMetadata(0, 0x2000, two));
    QVERIFY(db->setIndexMetadata(0, 0x2FFF, two));
    db->setBlockUpdates(false);
}

void tst_ObjectStore::malformedMetadata_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("entries");

    // A valid blob of two entries, also the base for the truncated and miscounted rows.
    const QByteArray good = ObjectDataBase::encodeMetadata(
        {{QStringLiteral("key"), QStringLiteral("value")}, {QStringLiteral("k2"), QStringLiteral("v2")}});
    QTest::newRow("valid") << good << true << 2;
    // A count of 0 with nothing after it is a valid empty map.
    QTest::newRow("count only") << QByteArray::fromHex("00000000") << true << 0;
    // A count of 0xFFFFFFFF decodes as an empty map and succeeds.
    QTest::newRow("null count") << QByteArray::fromHex("ffffffff") << true << 0;
    // An empty blob fails.
    QTest::newRow("empty") << QByteArray() << false << 0;
    // The one-byte text "0", as an integer column read as bytes would give, fails.
    QTest::newRow("integer column 0") << QByteArray("0") << false << 0;
    // Cutting 3 bytes off the end leaves a partial text, which fails.
    QTest::newRow("truncated") << good.left(good.size() - 3) << false << 0;
    // The count says three, but only two entries follow.
    QTest::newRow("count beyond content") << QByteArray::fromHex("00000003") + good.mid(4) << false
                                          << 0;
    // A huge count with too few bytes behind it fails.
    QTest::newRow("huge count") << QByteArray::fromHex("7fffffff0000000000000000") << false << 0;
    // A text length of 0xFFFFFFF0 runs past the data and fails.
    QTest::newRow("huge text length") << QByteArray::fromHex("00000001fffffff0") << false << 0;
    // A byte length of 3 cannot hold UTF-16 text, so the blob fails.
    QTest::newRow("odd text length") << QByteArray::fromHex("000000010000000300610062ffffffff")
                                     << false << 0;
}

void tst_ObjectStore::malformedMetadata()
{
    QFETCH(QByteArray, blob);
    QFETCH(bool, ok);
    QFETCH(int, entries);
    // Every failing row expects 0 entries, so decodeMetadata clears this entry even when it
    // returns false.
    MetadataMap map = {{QStringLiteral("old"), QStringLiteral("entry")}};
    QCOMPARE(ObjectDataBase::decodeMetadata(blob, map), ok);
    QCOMPARE(map.size(), entries);

    // The same blob in a project's column: readers give an empty map, never fail. (An empty
    // byte array binds as NULL, which is not listed at all.)
    if (blob.isEmpty())
        return;
    addObject(0x2000);
    addSub(0x2000, 1);
    SqlRows query;
    // The blob is bound as a parameter and written into every row's metadata column.
    QVERIFY(db->execBound(query, QStringLiteral("update SubObjects0 set metadata = ?"), {blob}));
    QList<ObjectDataBase::SubIndexMetadataEntry> list;
    // The reader succeeds whatever the blob holds; a blob that does not decode gives an empty map.
    QVERIFY(db->getSubIndexMetadataList(0, list));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).metadata.size(), entries);
}

void tst_ObjectStore::metadataLists()
{
    const MetadataMap shared = {{QStringLiteral("k"), QStringLiteral("v")}};
    for (quint16 index : {quint16(0x0FFF), quint16(0x2000), quint16(0x2001), quint16(0x2002),
                          quint16(0x2003)})
        addObject(index);
    QVERIFY(db->setIndexMetadata(0, 0x0FFF, {{QStringLiteral("low"), QStringLiteral("1")}}));
    QVERIFY(db->setIndexMetadata(0, 0x2000, shared));
    QVERIFY(db->setIndexMetadata(0, 0x2001, shared));
    QVERIFY(db->setIndexMetadata(0, 0x2002, {{QStringLiteral("k"), QStringLiteral("w")}}));
    QList<MetadataMap> maps = {shared};
    // The result holds the pre-filled shared map and only {k: w}. The map of 0x0FFF, the empty map
    // of 0x2003 and a second copy of shared are not added.
    QVERIFY(db->getIndexMetadata(0, maps));
    // Appended to the passed list, which already holds the shared map.
    QCOMPARE(maps.size(), 2);
    QCOMPARE(maps.at(0), shared);
    QCOMPARE(maps.at(1).value(QStringLiteral("k")), QStringLiteral("w"));

    addSub(0x2000, 1); // metadata column 0
    addSub(0x2000, 2, fullRecord());
    // This creates sub-index 3 with a NULL metadata column.
    QVERIFY(db->setSubindexSqlValue(QStringLiteral("SubObjects0"), QStringLiteral("0x2000"),
                                    QStringLiteral("3"), QStringLiteral("varname"), QStringLiteral("v")));
    QList<ObjectDataBase::SubIndexMetadataEntry> list;
    QVERIFY(db->getSubIndexMetadataList(0, list));
    QCOMPARE(list.size(), 2); // the NULL row of sub-index 3 is left out
    for (const auto &entry : list)
        QCOMPARE(entry.metadata.size(), entry.subIndex == 2 ? 2 : 0);
    QVERIFY(!db->getSubIndexMetadataList(9, list));

    // The clipboard starts as a pair of empty strings and then holds the last key and value set.
    QCOMPARE(db->getMetaDataClipboard(), qMakePair(QString(), QString()));
    db->setMetaDataClipboard(QStringLiteral("key"), QStringLiteral("value"));
    QCOMPARE(db->getMetaDataClipboard(), qMakePair(QStringLiteral("key"), QStringLiteral("value")));
}

void tst_ObjectStore::connections()
{
    const auto rows = [this]() {
        // Counts every connection row in the table, whatever its line.
        return column(QStringLiteral("select count(*) from Connections")).toInt();
    };
    // (prod line, index, sub) -> (con line, index, sub)
    QVERIFY(runSql(*db, QStringLiteral(
        "insert into Connections values (0, 8192, 1, 1, 24576, 3, 0), (2, 28672, 1, 0, 8192, 2, 0), "
        "(1, 12288, 1, 0, 8193, 3, 0), (1, 12288, 1, 0, 8193, 4, 0), (0, 8193, 3, 1, 1, 1, 0)")));
    // While blocked, both connection removers refuse, and all five rows stay.
    db->setBlockUpdates(true);
    QVERIFY(!db->removeIndexConnections(0, 0x2000));
    QVERIFY(!db->removeConsumerConnection(0, 0x2001, 3));
    db->setBlockUpdates(false);
    QCOMPARE(rows(), 5);

    QVERIFY(db->removeIndexConnections(0, 0x2000)); // produces one, consumes one
    QCOMPARE(rows(), 3);
    // An index with no connections still returns true.
    QVERIFY(db->removeIndexConnections(0, 0x5555));
    // 8193 is 0x2001: only the row consumed at 0x2001:3 goes, because sub-index and role must both
    // match.
    QVERIFY(db->removeConsumerConnection(0, 0x2001, 3)); // keeps sub 4 and the produced row
    QCOMPARE(rows(), 2);

    // Deleting a sub-object removes what it produces and consumes, unless asked to keep them.
    addObject(0x2001);
    addSub(0x2001, 4);
    // Passing true keeps the connections, so the count stays at 2.
    QVERIFY(db->deleteSubIndex(0, 0x2001, 4, true));
    QCOMPARE(rows(), 2);
    addSub(0x2001, 4);
    // Without the flag, the row consumed at 0x2001:4 is removed.
    QVERIFY(db->deleteSubIndex(0, 0x2001, 4));
    QCOMPARE(rows(), 1);
    addSub(0x2001, 3);
    // Deleting the object removes the remaining row, the one produced by 0x2001:3.
    QVERIFY(db->deleteIndex(0, 0x2001));
    QCOMPARE(rows(), 0);
}

void tst_ObjectStore::subIndexListWhere_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<quint32>>("expected");

    // Two sub-objects have datatype 7, and each pair appears once.
    QTest::newRow("datatype 7 once each")
        << "datatype" << "7" << QList<quint32>{pair(0x2000, 1), pair(0x2001, 0)};
    QTest::newRow("text value") << "varname" << "speed" << QList<quint32>{pair(0x2000, 1)};
    // Against varname, the value 7 matches only the text cell "7".
    QTest::newRow("numeric first, then text cells")
        << "varname" << "7" << QList<quint32>{pair(0x2001, 0)};
    // The hex literal 0x7 matches datatype 7 as a number.
    QTest::newRow("hex literal") << "datatype" << "0x7" << QList<quint32>{pair(0x2000, 1), pair(0x2001, 0)};
    // Column and value both "1" make a condition that holds for every sub-object with an object
    // row, listed by index and then sub-index.
    QTest::newRow("condition 1 = 1")
        << "1" << "1" << QList<quint32>{pair(0x2000, 0), pair(0x2000, 1), pair(0x2001, 0)};
    // Column names match regardless of case.
    QTest::newRow("column case") << "VarName" << "speed" << QList<quint32>{pair(0x2000, 1)};
    // An unknown column, an expression in place of a column, or quotes meant to end the value all
    // give an empty list.
    QTest::newRow("unknown column") << "nosuch" << "1" << QList<quint32>{};
    QTest::newRow("statement in column")
        << "datatype = 7 or 1" << "1" << QList<quint32>{};
    QTest::newRow("quote in value") << "varname" << "x' or '1'='1" << QList<quint32>{};
    // A value containing a quote matches the stored text literally.
    QTest::newRow("value with quote") << "varname" << "o'k" << QList<quint32>{pair(0x2000, 0)};
}

void tst_ObjectStore::subIndexListWhere()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QList<quint32>, expected);
    addObject(0x2000);
    addObject(0x2001);
    SubData d;
    d.varname = QStringLiteral("o'k");
    addSub(0x2000, 0, d);
    d.datatype = 7;
    d.varname = QStringLiteral("speed");
    addSub(0x2000, 1, d);
    d.varname = QStringLiteral("7");
    addSub(0x2001, 0, d);
    // Matches datatype 7 and varname "7" but has no object row, so no row of the data expects it.
    addSub(0x3000, 1, d); // no object row: never listed

    QCOMPARE(db->getSubIndexListWhere(0, column, value), expected);
    // Whatever the column and value were, the object table still holds 0x2000 afterwards.
    QVERIFY(db->hasIndex(0, 0x2000));
}

void tst_ObjectStore::indexListWhere()
{
    ObjectDataBase::INDEX_DATA_T o;
    o.device_class = QStringLiteral("act");
    QVERIFY(db->addIndex(0, 0x2001, o));
    QVERIFY(db->addIndex(0, 0x2000, o));
    addObject(0x2002);
    // device_class is stored as a string id, so the query uses the id that getStringId gives for
    // "act".
    const QString id = QString::number(db->getStringId(QStringLiteral("act")));
    QCOMPARE(db->getIndexListWhere(0, QStringLiteral("device_class"), id).size(), 2);
    // The default objecttype 7 matches all three objects.
    QCOMPARE(db->getIndexListWhere(0, QStringLiteral("objecttype"), QStringLiteral("7")).size(), 3);
    // A non-numeric value, a column with a trailing semicolon, or a line without tables gives an
    // empty list.
    QVERIFY(db->getIndexListWhere(0, QStringLiteral("objecttype"), QStringLiteral("abc")).isEmpty());
    QVERIFY(db->getIndexListWhere(0, QStringLiteral("objecttype;"), QStringLiteral("7")).isEmpty());
    QVERIFY(db->getIndexListWhere(7, QStringLiteral("objecttype"), QStringLiteral("7")).isEmpty());
}

void tst_ObjectStore::mappableSubIndices()
{
    addObject(0x1000);
    addObject(0x2000);
    SubData mappable;
    mappable.pdomapping = PDOMapping(PDOMapping::Optional);
    addSub(0x1000, 1, mappable);
    addSub(0x2000, 2, mappable);
    addSub(0x2000, 1, SubData());
    addSub(0x2000, 3, mappable);
    addSub(0x3000, 1, mappable); // no object row
    // The list starts at the given index, ascending; 0x2000:1 without mapping and the orphan
    // 0x3000:1 are left out.
    QCOMPARE(db->getMappableSubIndices(0, 0x1000),
             QList<quint32>({pair(0x1000, 1), pair(0x2000, 2), pair(0x2000, 3)}));
    // Starting at 0x1001 drops 0x1000:1.
    QCOMPARE(db->getMappableSubIndices(0, 0x1001),
             QList<quint32>({pair(0x2000, 2), pair(0x2000, 3)}));
}

void tst_ObjectStore::pdoMappings_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<MappingList>("expected");
    QTest::addColumn<bool>("mapped");
    using L = MappingList;

    // 0x60000108 in 0x1A00:1: the top 16 bits give index 0x6000, the next byte gives sub-index 1.
    QTest::newRow("0x6000:1 in 0x1A00:1") << 0x6000 << 1 << L{{0x1A00, 1}} << true;
    // With bit 31 set, 0x80000220 still reads as 0x8000:2. It appears in 0x1600:2 and, written
    // with 0X, in 0x1A00:2, listed in that order.
    QTest::newRow("bit 31 set") << 0x8000 << 2 << L{{0x1600, 2}, {0x1A00, 2}} << true;
    // 0x1600:3 holds the decimal text of 0x20000310, which reads as 0x2000:3.
    QTest::newRow("decimal entry") << 0x2000 << 3 << L{{0x1600, 3}} << true;
    // 0x1600:1 holds octal text worth 0x20010008, which reads as 0x2001:0.
    QTest::newRow("octal entry") << 0x2001 << 0 << L{{0x1600, 1}} << true;
    QTest::newRow("not mapped") << 0x6000 << 2 << L{} << false;
    // 0x1A00:3 holds 0x10000020, so 0x1000:0 is listed, yet isMappedInPDO answers false for it.
    QTest::newRow("below 0x2000") << 0x1000 << 0 << L{{0x1A00, 3}} << false;
    // Only 0x1A01 maps 0x7000:1, and 0x1A01 has no object row, so nothing is found.
    QTest::newRow("object row missing") << 0x7000 << 1 << L{} << false;
    // 0x1600:0 holds 0x61000108, but sub-index 0 is read as the count, not as an entry.
    QTest::newRow("sub-index 0 not an entry") << 0x6100 << 1 << L{} << false;
}

void tst_ObjectStore::pdoMappings()
{
    QFETCH(int, index);
    QFETCH(int, subIndex);
    QFETCH(MappingList, expected);
    QFETCH(bool, mapped);

    // Writes a mapping entry as the default value of a datatype 7 sub-object.
    const auto entry = [this](quint16 mapIndex, quint8 sub, const QString &value) {
        SubData d;
        d.datatype = 7;
        d.defaultvalue = value;
        addSub(mapIndex, sub, d);
    };
    addObject(0x1600);
    addObject(0x1A00);
    entry(0x1600, 0, QStringLiteral("0x61000108")); // count, never an entry
    entry(0x1600, 1, QStringLiteral("04000200010")); // octal: 0x20010008
    entry(0x1600, 2, QStringLiteral("0x80000220"));
    entry(0x1600, 3, QString::number(0x20000310u));
    // A value that does not parse must not disturb the other entries of 0x1600.
    entry(0x1600, 4, QStringLiteral("garbage"));
    entry(0x1A00, 1, QStringLiteral("0x60000108"));
    entry(0x1A00, 2, QStringLiteral("0X80000220"));
    entry(0x1A00, 3, QStringLiteral("0x10000020"));
    entry(0x1A01, 1, QStringLiteral("0x70000108")); // mapping object without object row

    QCOMPARE(db->getPDOMappingsOf(0, quint16(index), quint8(subIndex)), expected);
    QCOMPARE(db->isMappedInPDO(0, quint16(index), quint8(subIndex)), mapped);
}

void tst_ObjectStore::nextFreeIndices()
{
    for (quint16 index : {quint16(0x2000), quint16(0x2001), quint16(0x2003)})
        addObject(index);
    // A free start index is returned as is; otherwise the next free index: 0x2000 gives 0x2002,
    // 0x2003 gives 0x2004.
    QCOMPARE(db->getNextFreeIndex(0, 0x1FFF), quint16(0x1FFF));
    QCOMPARE(db->getNextFreeIndex(0, 0x2000), quint16(0x2002));
    QCOMPARE(db->getNextFreeIndex(0, 0x2003), quint16(0x2004));
    addObject(0xFFFE);
    addObject(0xFFFF);
    // With 0xFFFE and 0xFFFF both taken, the answer is 0xFFFF.
    QCOMPARE(db->getNextFreeIndex(0, 0xFFFE), quint16(0xFFFF));

    // With no sub-objects at all the answer is 255.
    QCOMPARE(db->getNextFreeSubIndex(0, 0x2000, 1), quint8(255));
    for (quint8 sub : {quint8(0), quint8(1), quint8(2), quint8(5)})
        addSub(0x2000, sub);
    // With 0, 1, 2 and 5 used: starting at 1 gives 3, and starting at 3 gives 6, one past 5;
    // starting at 6 finds nothing used and gives 255.
    QCOMPARE(db->getNextFreeSubIndex(0, 0x2000, 1), quint8(3));
    QCOMPARE(db->getNextFreeSubIndex(0, 0x2000, 3), quint8(6));
    QCOMPARE(db->getNextFreeSubIndex(0, 0x2000, 6), quint8(255));
    addSub(0x2001, 0);
    // Only sub-index 0 is used, so starting at 1 gives 255.
    QCOMPARE(db->getNextFreeSubIndex(0, 0x2001, 1), quint8(255));
    addSub(0x2001, 255);
    // 255 is used and nothing lies beyond it, so the answer stays 255.
    QCOMPARE(db->getNextFreeSubIndex(0, 0x2001, 255), quint8(255));
}

// The whole-row setters of the text form: one statement that creates or updates the row.
void tst_ObjectStore::rowSetters()
{
    const QString objects = QStringLiteral("Objects0");
    const QString subs = QStringLiteral("SubObjects0");

    // New rows: the given columns, 0 in the other required ones.
    QVERIFY(db->setObjectIndexSqlValues(objects, QStringLiteral("0x3000"),
                                        {QStringLiteral("name"), QStringLiteral("category")},
                                        {QStringLiteral("Row"), 3}, {}));
    // Column names and values are parallel lists. The new object has name Row and category 3, and
    // the other required columns 0, as the concatenation 0/0/3 shows.
    QCOMPARE(db->getIndexName(0, 0x3000), QStringLiteral("Row"));
    QCOMPARE(column("select datatype || '/' || objecttype || '/' || category from Objects0 where objectindex = 12288")
                 .toString(), QStringLiteral("0/0/3"));
    // The last list names columns kept verbatim: defaultvalue keeps its spaces while lowlimit " 1
    // " is simplified to "1".
    QVERIFY(db->setSubindexSqlValues(subs, QStringLiteral("0x3000"), QStringLiteral("2"),
                                     {QStringLiteral("name"), QStringLiteral("defaultvalue"), QStringLiteral("lowlimit")},
                                     {QStringLiteral("Sub"), QStringLiteral("  a  b "), QStringLiteral(" 1 ")},
                                     {QStringLiteral("defaultvalue")}));
    SubData read;
    QVERIFY(db->getSubIndex(0, 0x3000, 2, read));
    QCOMPARE(read.name, QStringLiteral("Sub"));
    QCOMPARE(read.defaultvalue, QStringLiteral("  a  b "));
    QCOMPARE(read.lowlimit, QStringLiteral("1"));
    // The required columns that were not given are 0 in the new sub-object.
    QCOMPARE(column("select datatype || '/' || accesstype || '/' || implementation from SubObjects0 "
                    "where objectindex = 12288 and subindex = 2").toString(), QStringLiteral("0/0/0"));

    // Existing rows: only the given columns change.
    QVERIFY(db->setObjectIndexSqlValues(objects, QStringLiteral("0x3000"), {QStringLiteral("datatype")}, {7}, {}));
    // Only datatype changes; the name and category stay.
    QCOMPARE(db->getIndexName(0, 0x3000), QStringLiteral("Row"));
    QCOMPARE(column("select datatype || '/' || category from Objects0 where objectindex = 12288").toString(),
             QStringLiteral("7/3"));
    // Only uplimit and datatype change; the name and the spaced default stay.
    QVERIFY(db->setSubindexSqlValues(subs, QStringLiteral("0x3000"), QStringLiteral("2"),
                                     {QStringLiteral("uplimit"), QStringLiteral("datatype")}, {QStringLiteral("9"), 7}, {}));
    QVERIFY(db->getSubIndex(0, 0x3000, 2, read));
    QCOMPARE(read.name, QStringLiteral("Sub"));
    QCOMPARE(read.defaultvalue, QStringLiteral("  a  b "));
    QCOMPARE(read.uplimit, QStringLiteral("9"));
    QCOMPARE(read.datatype, quint16(7));

    // Refused rows write nothing: an unknown or repeated column, a row that names no line.
    QVERIFY(!db->setObjectIndexSqlValues(objects, QStringLiteral("0x3001"),
                                         {QStringLiteral("name"), QStringLiteral("name = 1 --")}, {QStringLiteral("x"), 1}, {}));
    // Column names that differ only in case count as the same column, so the row is refused.
    QVERIFY(!db->setObjectIndexSqlValues(objects, QStringLiteral("0x3001"),
                                         {QStringLiteral("category"), QStringLiteral("Category")}, {1, 2}, {}));
    // "Objects" names no line, so the row is refused and 0x3001 is not created.
    QVERIFY(!db->setObjectIndexSqlValues(QStringLiteral("Objects"), QStringLiteral("0x3001"),
                                         {QStringLiteral("category")}, {1}, {}));
    QVERIFY(!db->hasIndex(0, 0x3001));
    // The sub-object side refuses a repeated column in the same way and creates nothing.
    QVERIFY(!db->setSubindexSqlValues(subs, QStringLiteral("0x3000"), QStringLiteral("3"),
                                      {QStringLiteral("lowlimit"), QStringLiteral("LOWLIMIT")},
                                      {QStringLiteral("1"), QStringLiteral("2")}, {}));
    QVERIFY(!db->hasSubIndex(0, 0x3000, 3));

    // A set of columns seen before is checked as the first time, and the message names the row.
    for (int pass = 0; pass < 2; ++pass) {
        // The refusal repeats on the second pass, and the message names the column as given
        // together with the table, index and sub-index.
        QVERIFY(!db->setSubindexSqlValues(subs, QStringLiteral("0x3000"), QStringLiteral("3"),
                                          {QStringLiteral("lowlimit"), QStringLiteral("LOWLIMIT")},
                                          {QStringLiteral("1"), QStringLiteral("2")}, {}));
        QCOMPARE(db->getLastError(), QStringLiteral("LOWLIMIT is given twice for SubObjects0 0x3000 3."));
        QVERIFY(!db->setObjectIndexSqlValues(objects, QStringLiteral("0x3001"),
                                             {QStringLiteral("category"), QStringLiteral("Category")}, {1, 2}, {}));
        QCOMPARE(db->getLastError(), QStringLiteral("Category is given twice for Objects0 0x3001."));
    }
    QVERIFY(!db->hasSubIndex(0, 0x3000, 3));

    // Rows of the same columns that leave out different empty values each write their own.
    const QStringList limits = {QStringLiteral("lowlimit"), QStringLiteral("uplimit")};
    // An empty value leaves its column NULL (shown as '-'), so each of the three rows keeps its
    // own pattern.
    QVERIFY(db->setSubindexSqlValues(subs, QStringLiteral("0x3000"), QStringLiteral("4"), limits,
                                     {QStringLiteral("1"), QStringLiteral("")}, {}));
    QVERIFY(db->setSubindexSqlValues(subs, QStringLiteral("0x3000"), QStringLiteral("5"), limits,
                                     {QStringLiteral(""), QStringLiteral("2")}, {}));
    QVERIFY(db->setSubindexSqlValues(subs, QStringLiteral("0x3000"), QStringLiteral("6"), limits,
                                     {QStringLiteral("3"), QStringLiteral("4")}, {}));
    QCOMPARE(column("select group_concat(subindex || ':' || ifnull(lowlimit, '-') || '/' || ifnull(uplimit, '-'), ' ') "
                    "from SubObjects0 where objectindex = 12288 and subindex > 3")
                 .toString(),
             QStringLiteral("4:1/- 5:-/2 6:3/4"));
}

void tst_ObjectStore::columnSetters()
{
    const QString subs = QStringLiteral("SubObjects0");
    addObject(0x2000);
    SubData d;
    d.lowlimit = QStringLiteral("5");
    addSub(0x2000, 1, d);

    // Empty value: nothing written.
    QVERIFY(db->setSubindexSqlValue(subs, QStringLiteral("0x2000"), QStringLiteral("1"),
                                    QStringLiteral("lowlimit"), QStringLiteral("  ")));
    // A value made only of spaces returns true but writes nothing, so lowlimit stays 5.
    SubData read;
    QVERIFY(db->getSubIndex(0, 0x2000, 1, read));
    QCOMPARE(read.lowlimit, QStringLiteral("5"));

    // Missing sub-object: created with 0 in the NOT NULL columns, the value simplified.
    QVERIFY(db->setSubindexSqlValue(subs, QStringLiteral("8192"), QStringLiteral("0x2"),
                                    QStringLiteral("varname"), QStringLiteral("  a   'b' ")));
    // The index may be decimal ("8192") and the sub-index hex ("0x2"); both name 0x2000:2.
    QVERIFY(db->hasSubIndex(0, 0x2000, 2));
    // Runs of spaces collapse to one and the quotes are kept.
    QCOMPARE(column("select varname from SubObjects0 where subindex = 2").toString(),
             QStringLiteral("a 'b'"));
    QCOMPARE(column("select datatype from SubObjects0 where subindex = 2").toInt(), 0);
    // A sub-object created by this setter has NULL metadata, unlike the 0 that addSubIndex writes.
    QVERIFY(column("select metadata from SubObjects0 where subindex = 2").isNull());
    QVERIFY(db->setSubindexSqlValue(subs, QStringLiteral("0x2000"), QStringLiteral("2"),
                                    QStringLiteral("name"), QStringLiteral("Named")));
    // The row created above accepts later column writes like any other.
    QCOMPARE(db->getSubIndexName(0, 0x2000, 2, false), QStringLiteral("Named"));

    // Unknown column, bad table or index: nothing happens.
    QVERIFY(!db->setSubindexSqlValue(subs, QStringLiteral("0x2000"), QStringLiteral("1"),
                                     QStringLiteral("lowlimit='0' --"), QStringLiteral("9")));
    // A table name with more text after it and an index with more text after it are both refused.
    QVERIFY(!db->setSubindexSqlValue(QStringLiteral("SubObjects0 where 1"), QStringLiteral("0x2000"),
                                     QStringLiteral("1"), QStringLiteral("lowlimit"), QStringLiteral("9")));
    QVERIFY(!db->setSubindexSqlValue(subs, QStringLiteral("0x2000 or 1"), QStringLiteral("1"),
                                     QStringLiteral("lowlimit"), QStringLiteral("9")));
    // None of the refused calls wrote anything: the default is still empty and lowlimit is still
    // 5.
    QCOMPARE(db->getSubIndexDefaultValue(0, 0x2000, 1), QString());
    QVERIFY(db->getSubIndex(0, 0x2000, 1, read));
    QCOMPARE(read.lowlimit, QStringLiteral("5"));

    // Objects: created with 0 in every other column; metadata goes to the table's own line.
    QVERIFY(db->setObjectIndexSqlValue(QStringLiteral("Objects0"), QStringLiteral("0x3000"),
                                       QStringLiteral("name"), QStringLiteral("From text")));
    QCOMPARE(db->getIndexName(0, 0x3000), QStringLiteral("From text"));
    // An object created by this setter gets the integer 0 as its metadata.
    QCOMPARE(column("select typeof(metadata) from Objects0 where objectindex = 12288").toString(),
             QStringLiteral("integer"));
    // A null value in a NOT NULL column is refused; the column keeps its 0.
    QVERIFY(!db->setObjectIndexSqlValue(QStringLiteral("Objects0"), QStringLiteral("0x3000"),
                                QStringLiteral("datatype"), QVariant()));
    // datatype keeps the 0 it got when the row was created.
    QCOMPARE(column("select datatype from Objects0 where objectindex = 12288").toInt(), 0);

    QVERIFY(db->addNode(12, ObjectDataBase::NODE_DATA_T()));
    addObject(0x2000, 12);
    const MetadataMap map = {{QStringLiteral("k"), QStringLiteral("v")}};
    QVERIFY(db->setObjectIndexSqlValue(QStringLiteral("Objects12"), QStringLiteral("0x2000"),
                                       QStringLiteral("metadata"), ObjectDataBase::encodeMetadata(map)));
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db->getIndex(12, 0x2000, object));
    QCOMPARE(object.metadata, map);
    QVERIFY(db->getIndex(0, 0x2000, object));
    // A table name without its line is refused.
    QVERIFY(!db->setObjectIndexSqlValue(QStringLiteral("Objects"), QStringLiteral("0x2000"),
                                QStringLiteral("metadata"), ObjectDataBase::encodeMetadata(map)));

    // Single-column setters with quotes.
    QVERIFY(db->setSubIndexDefaultValue(0, 0x2000, 1, QStringLiteral("it's")));
    // The single-column setter keeps the quote in the default value.
    QCOMPARE(db->getSubIndexDefaultValue(0, 0x2000, 1), QStringLiteral("it's"));
    // For a missing sub-object it returns true but creates nothing.
    QVERIFY(db->setSubIndexDefaultValue(0, 0x2000, 99, QStringLiteral("x")));
    QVERIFY(!db->hasSubIndex(0, 0x2000, 99));
    db->setIndexName(0, 0x2000, QStringLiteral("O'bject"));
    QCOMPARE(db->getIndexName(0, 0x2000), QStringLiteral("O'bject"));
    // Naming a missing object does not create it.
    db->setIndexName(0, 0x2222, QStringLiteral("none"));
    QVERIFY(!db->hasIndex(0, 0x2222));
    db->setSubIndexName(0, 0x2000, 1, QStringLiteral("S'ub"));
    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, true), QStringLiteral("S'ub"));
    // The default datatype 5 reads back, while a missing sub-object gives 0.
    QCOMPARE(db->getSubIndexDataType(0, 0x2000, 1), quint16(5));
    QCOMPARE(db->getSubIndexDataType(0, 0x2000, 77), quint16(0));
}

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(tst_ObjectStore)
#include "tst_objectstore.moc"
