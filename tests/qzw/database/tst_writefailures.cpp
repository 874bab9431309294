// Every writer of the project database under an injected failure: triggers make SQLite refuse
// the writes to the named tables. Each writer must answer false, announce nothing and leave
// the stored data as it was. The copies are also given a source they cannot read.

#include "refusedwrites.h"
#include "sqlhelper.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using Writer = std::function<bool(ObjectDataBase &)>;
// A copy into the project from itself or from the other project.
using Copy = std::function<bool(ObjectDataBase &project, ObjectDataBase &other)>;
// Every PGN, SPN, CAN-ID and data element here uses this direction, so the lookups by direction
// below match the rows the builders made.
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;

// A sub-object whose only set field is its default value.
ObjectDataBase::SUBINDEX_DATA_T sub(const QString &value)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.defaultvalue = value;
    return data;
}

// Every SPN and data element built here shares one datatype; only the name tells them apart.
ObjectDataBase::SPN element(const QString &name)
{
    ObjectDataBase::SPN spn;
    spn.name = name;
    spn.datatype = 5;
    return spn;
}

// A project with something of every kind on line 1.
bool buildProject(ObjectDataBase &db)
{
    // The && chain stops at the first step that fails and returns false, so a true result means
    // every row below was stored.
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("object");
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("pgn");
    pgn.direction = TX;
    ObjectDataBase::CANID canId;
    canId.name = QStringLiteral("frame");
    canId.direction = TX;
    SqlRows rows;
    // Object 0x2000 has sub-indices 0 and 1, and sub-index 1 holds "7", which refusedWrites reads
    // back at the end. The Connections row's 8192 is 0x2000 in decimal, the object the
    // connection-refused rows delete from or disconnect. UDS ECUReset is set active so the writers
    // that switch it off have a change to make.
    return db.createNewDataBase() && db.addNode(1, ObjectDataBase::NODE_DATA_T())
           && db.addIndex(1, 0x2000, object) && db.addSubIndex(1, 0x2000, 0, sub(QStringLiteral("1")))
           && db.addSubIndex(1, 0x2000, 1, sub(QStringLiteral("7")))
           // An object without sub-objects.
           && db.addIndex(1, 0x2002, object)
           && db.addPGN(1, 0x100, pgn) && db.addSPN(1, 0x100, TX, 1, element(QStringLiteral("spn")))
           && db.addCANID(1, 0x200, canId)
           && db.addDataElement(1, 0x200, TX, 1, element(QStringLiteral("element")))
           && db.setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("1,0"))
           && db.setEnergyBusSetting(QStringLiteral("device_cnt"), QStringLiteral("1"))
           && db.setJ1939Setting(QStringLiteral("j"), QStringLiteral("1"))
           && db.setUDSServiceActive(1, UDS::ECUReset, true)
           && db.execQuery(rows, QStringLiteral("insert into Connections values (1, 8192, 1, 1, 8192, 0, 0)"));
}

// What copies come from: line 1 with an object of sub-index 0 only, a PGN and a CAN-ID on the
// numbers the project uses, and an ECU reset service the project's line does not have.
bool buildSource(ObjectDataBase &other)
{
    // The source's only object is 0x3000 with sub-index 0 alone. That is the object copyIndexFrom
    // and mergeIndexFrom read, and it has fewer sub-indices than the project's 0x2000.
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("theirs");
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("their pgn");
    pgn.direction = TX;
    ObjectDataBase::CANID canId;
    canId.name = QStringLiteral("their frame");
    canId.direction = TX;
    // PGN 0x100 and CAN-ID 0x200 reuse the project's numbers, so copies of them land on rows that
    // already exist. ECUReset is stored inactive, which differs from the project's line.
    return other.createNewDataBase() && other.addNode(1, ObjectDataBase::NODE_DATA_T())
           && other.addIndex(1, 0x3000, object) && other.addSubIndex(1, 0x3000, 0, sub(QStringLiteral("2")))
           && other.addPGN(1, 0x100, pgn) && other.addSPN(1, 0x100, TX, 1, element(QStringLiteral("their spn")))
           && other.addCANID(1, 0x200, canId)
           && other.addDataElement(1, 0x200, TX, 1, element(QStringLiteral("their element")))
           && other.setUDSServiceActive(1, UDS::ECUReset, false);
}

// Every table but Strings (a pool of texts that may gain unused rows) as row texts.
QMap<QString, QStringList> dump(ObjectDataBase &db)
{
    // Maps each table name to the text of its rows, so one QCOMPARE covers the whole file before
    // and after a write.
    QMap<QString, QStringList> tables;
    QStringList names;
    runSql(db, QStringLiteral("select name from sqlite_master where type = 'table' and name <> 'Strings'"), &names);
    for (QString name : std::as_const(names)) {
        // Names are trimmed before they serve as map keys and as arguments to tableRows.
        name = name.trimmed();
        tables.insert(name, tableRows(db, name));
    }
    return tables;
}

// Each entry a table, all of whose writes are refused, or "table:event" for one kind of write.
bool refuseWrites(ObjectDataBase &db, const QStringList &tables)
{
    // "Objects1" refuses every write to Objects1. "Objects1:delete" has a non-empty part after the
    // colon, so only deletes are refused, passed as a one-event list.
    for (const QString &entry : tables) {
        const QString only = entry.section(QLatin1Char(':'), 1);
        const bool made = only.isEmpty() ? ::refuseWrites(db, entry.section(QLatin1Char(':'), 0, 0))
                                         : ::refuseWrites(db, entry.section(QLatin1Char(':'), 0, 0), {only});
        // The first refusal that cannot be set up ends the loop with false; refusals set up for
        // earlier entries stay in place.
        if (!made)
            return false;
    }
    return true;
}

} // namespace

// Lets the std::function aliases be stored in QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Copy)

class tst_WriteFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedWrites_data();
    void refusedWrites();
    void failedCopies_data();
    void failedCopies();
};

// Each row names the tables whose writes are refused and a writer that must then fail without
// changing anything.
void tst_WriteFailures::refusedWrites_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<Writer>("writer");

    const QStringList objects{QStringLiteral("Objects1")};
    const QStringList subObjects{QStringLiteral("SubObjects1")};
    const QStringList connections{QStringLiteral("Connections")};
    // The object is named "changed" so that rewriting the existing 0x2000 would show in the dump
    // if the write went through.
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("changed");
    // Adds one row of tables and writer under the given name.
    const auto row = [](const char *name, const QStringList &tables, const Writer &writer) {
        QTest::newRow(name) << tables << writer;
    };

    // 0x2001 is a new object; 0x2000 on the next row already exists.
    row("addIndex new", objects, [object](ObjectDataBase &db) { return db.addIndex(1, 0x2001, object); });
    row("addIndex existing", objects, [object](ObjectDataBase &db) { return db.addIndex(1, 0x2000, object); });
    row("addSubIndex", subObjects, [](ObjectDataBase &db) { return db.addSubIndex(1, 0x2000, 2, sub("x")); });
    // One batch with an existing sub-index (1) and a new one (2). A refused batch must leave
    // neither of them changed.
    row("addSubIndices", subObjects, [](ObjectDataBase &db) {
        return db.addSubIndices({ObjectDataBase::SubEntry(1, 0x2000, 1, sub("x")),
                                 ObjectDataBase::SubEntry(1, 0x2000, 2, sub("y"))});
    });
    // deleteIndex is tried with each table it touches refused in turn: sub-objects, the object
    // itself and the connection to 0x2000.
    row("deleteIndex, sub-objects refused", subObjects, [](ObjectDataBase &db) { return db.deleteIndex(1, 0x2000); });
    row("deleteIndex, object refused", objects, [](ObjectDataBase &db) { return db.deleteIndex(1, 0x2000); });
    row("deleteIndex, connections refused", connections, [](ObjectDataBase &db) { return db.deleteIndex(1, 0x2000); });
    row("deleteSubIndex", subObjects, [](ObjectDataBase &db) { return db.deleteSubIndex(1, 0x2000, 1); });
    row("deleteSubIndex, connections refused", connections,
        [](ObjectDataBase &db) { return db.deleteSubIndex(1, 0x2000, 1); });
    row("removeIndexConnections", connections, [](ObjectDataBase &db) { return db.removeIndexConnections(1, 0x2000); });
    row("removeConsumerConnection", connections,
        [](ObjectDataBase &db) { return db.removeConsumerConnection(1, 0x2000, 0); });
    row("setIndexMetadata", objects, [](ObjectDataBase &db) {
        return db.setIndexMetadata(1, 0x2000, {{QStringLiteral("k"), QStringLiteral("v")}});
    });
    row("setSubIndexMetadata", subObjects, [](ObjectDataBase &db) {
        return db.setSubIndexMetadata(1, 0x2000, 1, {{QStringLiteral("k"), QStringLiteral("v")}});
    });
    row("setSubIndexDefaultValue", subObjects,
        [](ObjectDataBase &db) { return db.setSubIndexDefaultValue(1, 0x2000, 1, QStringLiteral("9")); });
    row("setObjectIndexSqlValue", objects, [](ObjectDataBase &db) {
        return db.setObjectIndexSqlValue(QStringLiteral("Objects1"), QStringLiteral("0x2000"),
                                         QStringLiteral("category"), 3);
    });
    row("setObjectIndexSqlValues", objects, [](ObjectDataBase &db) {
        return db.setObjectIndexSqlValues(QStringLiteral("Objects1"), QStringLiteral("0x2000"),
                                          {QStringLiteral("category"), QStringLiteral("name")}, {3, QStringLiteral("n")}, {});
    });
    row("setSubindexSqlValue", subObjects, [](ObjectDataBase &db) {
        return db.setSubindexSqlValue(QStringLiteral("SubObjects1"), QStringLiteral("0x2000"),
                                      QStringLiteral("1"), QStringLiteral("defaultvalue"), QStringLiteral("9"));
    });
    // addNode is tried with each of the three tables it writes refused: the node row, the per-line
    // general settings and the description settings.
    row("addNode, row refused", {QStringLiteral("Nodes")},
        [](ObjectDataBase &db) { return db.addNode(2, ObjectDataBase::NODE_DATA_T()); });
    row("addNode, line list refused", {QStringLiteral("GeneralSettings")},
        [](ObjectDataBase &db) { return db.addNode(2, ObjectDataBase::NODE_DATA_T()); });
    row("addNode, description refused", {QStringLiteral("DescriptionSettings")},
        [](ObjectDataBase &db) { return db.addNode(2, ObjectDataBase::NODE_DATA_T()); });
    row("removeNode, row refused", {QStringLiteral("Nodes")}, [](ObjectDataBase &db) { return db.removeNode(1); });
    row("removeNode, connections refused", connections, [](ObjectDataBase &db) { return db.removeNode(1); });
    row("setGeneralSetting", {QStringLiteral("GeneralSettings")},
        [](ObjectDataBase &db) { return db.setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("0")); });
    row("setGeneralSettingForLine", {QStringLiteral("GeneralSettings")},
        [](ObjectDataBase &db) { return db.setGeneralSettingForLine(QStringLiteral("nmtmaster"), QStringLiteral("1"), 1); });
    row("setDescriptionSetting", {QStringLiteral("DescriptionSettings")},
        [](ObjectDataBase &db) { return db.setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("v"), 1); });
    row("setEnergyBusSetting", {QStringLiteral("EnergyBusSettings")},
        [](ObjectDataBase &db) { return db.setEnergyBusSetting(QStringLiteral("device_cnt"), QStringLiteral("2")); });
    row("removeEnergyBusSetting", {QStringLiteral("EnergyBusSettings")},
        [](ObjectDataBase &db) { return db.removeEnergyBusSetting(QStringLiteral("device_cnt")); });
    row("setMiscSetting", {QStringLiteral("MiscSettings")},
        [](ObjectDataBase &db) { return db.setMiscSetting(QStringLiteral("m"), QStringLiteral("1")); });
    row("setJ1939Setting", {QStringLiteral("J1939Settings")},
        [](ObjectDataBase &db) { return db.setJ1939Setting(QStringLiteral("j"), QStringLiteral("2")); });
    row("setJ1939SettingForLine", {QStringLiteral("J1939Settings")},
        [](ObjectDataBase &db) { return db.setJ1939SettingForLine(QStringLiteral("j"), QStringLiteral("2"), 1); });
    // The project has ECUReset active, so writing false is a real change.
    row("setUDSServiceActive", {QStringLiteral("UDSSettings1")},
        [](ObjectDataBase &db) { return db.setUDSServiceActive(1, UDS::ECUReset, false); });
    row("setUDSServiceSessions", {QStringLiteral("UDSSettings1")},
        [](ObjectDataBase &db) { return db.setUDSServiceSessions(1, UDS::ECUReset, QStringLiteral("2")); });
    row("setUDSServiceUserLevels", {QStringLiteral("UDSSettings1")},
        [](ObjectDataBase &db) { return db.setUDSServiceUserLevels(1, UDS::ECUReset, QStringLiteral("2")); });
    // PGN 0x101 does not exist yet; the next two rows delete the existing 0x100 with either its
    // SPNs or the PGN row refused.
    row("addPGN", {QStringLiteral("PGNs1")}, [](ObjectDataBase &db) {
        ObjectDataBase::PGN pgn;
        pgn.direction = TX;
        return db.addPGN(1, 0x101, pgn);
    });
    row("deletePGN, SPNs refused", {QStringLiteral("SPNs1")}, [](ObjectDataBase &db) { return db.deletePGN(1, 0x100, TX); });
    row("deletePGN, PGN refused", {QStringLiteral("PGNs1")}, [](ObjectDataBase &db) { return db.deletePGN(1, 0x100, TX); });
    row("addSPN", {QStringLiteral("SPNs1")},
        [](ObjectDataBase &db) { return db.addSPN(1, 0x100, TX, 2, element(QStringLiteral("new"))); });
    row("deleteSPN", {QStringLiteral("SPNs1")}, [](ObjectDataBase &db) { return db.deleteSPN(1, 0x100, TX, 1); });
    // CAN-ID 0x201 is new; 0x200 is deleted below with either its data elements or the identifier
    // refused.
    row("addCANID", {QStringLiteral("CANIDs1")}, [](ObjectDataBase &db) {
        ObjectDataBase::CANID canId;
        canId.direction = TX;
        return db.addCANID(1, 0x201, canId);
    });
    row("deleteCANID, elements refused", {QStringLiteral("DataElements1")},
        [](ObjectDataBase &db) { return db.deleteCANID(1, 0x200, TX); });
    row("deleteCANID, identifier refused", {QStringLiteral("CANIDs1")},
        [](ObjectDataBase &db) { return db.deleteCANID(1, 0x200, TX); });
    row("addDataElement", {QStringLiteral("DataElements1")},
        [](ObjectDataBase &db) { return db.addDataElement(1, 0x200, TX, 2, element(QStringLiteral("new"))); });
    row("deleteDataElement", {QStringLiteral("DataElements1")},
        [](ObjectDataBase &db) { return db.deleteDataElement(1, 0x200, TX, 1); });
}

// Builds the project, sets the refusals, fills the sub-object cache and takes a snapshot. Then it
// checks that the writer fails, sends no updateNotify and leaves both the file and the cache
// unchanged.
void tst_WriteFailures::refusedWrites()
{
    QFETCH(QStringList, tables);
    QFETCH(Writer, writer);

    ObjectDataBase db;
    QVERIFY(buildProject(db));
    // Triggers are installed only after the project is built, so building itself is never refused.
    for (const QString &table : std::as_const(tables))
        QVERIFY(refuseWrites(db, table));
    // Cached records must not outlive a refused write either.
    db.cacheAllSubs(1, 0);
    // A non-empty snapshot keeps the later comparison from passing on two empty reads.
    const QMap<QString, QStringList> before = dump(db);
    QVERIFY(!before.isEmpty());
    // The spy starts before the writer runs, so any announcement made during the failed write is
    // counted.
    QSignalSpy changes(&db, &ObjectDataBase::updateNotify);

    QVERIFY(!writer(db));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(dump(db), before);
    ObjectDataBase::SUBINDEX_DATA_T cached;
    // The cached sub-index 1 must still read the "7" stored by buildProject; a writer such as
    // setSubIndexDefaultValue with 9 must not leave 9 in the cache.
    QVERIFY(db.getSubIndex(1, 0x2000, 1, cached));
    QCOMPARE(cached.defaultvalue, QStringLiteral("7"));
}

// Each row: tables or "table:event" entries to refuse, SQL run on the project and on the source
// before the copy, and a copy that must fail.
void tst_WriteFailures::failedCopies_data()
{
    QTest::addColumn<QStringList>("refused");
    // Run on the project and on the source before the copy: a column its reads need is dropped.
    QTest::addColumn<QString>("projectSql");
    QTest::addColumn<QString>("otherSql");
    QTest::addColumn<Copy>("copy");

    const QStringList subObjects{QStringLiteral("SubObjects1")};
    // Dropping metadata from SubObjects1 or Objects1 makes a read that needs that column fail,
    // either in the project or in the source.
    const QString noSubColumn = QStringLiteral("alter table SubObjects1 drop column metadata");
    const QString noObjectColumn = QStringLiteral("alter table Objects1 drop column metadata");
    const auto row = [](const char *name, const QStringList &refused, const QString &projectSql,
                        const QString &otherSql, const Copy &copy) {
        QTest::newRow(name) << refused << projectSql << otherSql << copy;
    };
    // Copies 0x2000 to the free number 0x2001; the next copy targets 0x2002, which exists without
    // sub-objects.
    const Copy copyIndex = [](ObjectDataBase &db, ObjectDataBase &) { return db.copyIndex(1, 0x2000, 1, 0x2001); };
    const Copy ontoObject = [](ObjectDataBase &db, ObjectDataBase &) { return db.copyIndex(1, 0x2000, 1, 0x2002); };
    // Copies the source's 0x3000 onto the project's 0x2002; the "deletion refused" row refuses
    // only deletes on Objects1.
    const Copy copyFrom = [](ObjectDataBase &db, ObjectDataBase &other) {
        return db.copyIndexFrom(&other, 1, 0x3000, 1, 0x2002, true);
    };
    // Merges the source's 0x3000, which has only sub-index 0, into the project's 0x2000, which has
    // sub-indices 0 and 1.
    const Copy merge = [](ObjectDataBase &db, ObjectDataBase &other) {
        return db.mergeIndexFrom(&other, 1, 0x3000, 1, 0x2000);
    };
    const Copy line = [](ObjectDataBase &db, ObjectDataBase &other) {
        return db.copyLineFrom(&other, 1, 1, 0x1000, 0xFFFF);
    };
    // PGN numbers 0 to 0x1FFFF in the transmit direction, which takes in the shared PGN 0x100.
    const Copy pgns = [](ObjectDataBase &db, ObjectDataBase &other) {
        return db.copyPGNsFrom(&other, 1, 1, 0, 0x1FFFF, TX);
    };

    row("copyIndex, sub-objects refused", subObjects, {}, {}, copyIndex);
    row("copyIndex onto an object, sub-objects refused", subObjects, {}, {}, ontoObject);
    // 0x2002 has no sub-objects, so only the Objects1 refusal can make this copy fail.
    row("copyIndex without sub-objects, object refused", {QStringLiteral("Objects1")}, {}, {},
        [](ObjectDataBase &db, ObjectDataBase &) { return db.copyIndex(1, 0x2002, 1, 0x2003); });
    // Here the column is dropped in the project itself, so the copy's read of its own sub-objects
    // fails.
    row("copyIndex, sub-objects unreadable", {}, noSubColumn, {}, copyIndex);
    row("copyIndexFrom, deletion refused", {QStringLiteral("Objects1:delete")}, {}, {}, copyFrom);
    row("copyIndexFrom, sub-objects unreadable", {}, {}, noSubColumn, copyFrom);
    row("mergeIndexFrom, object refused", {QStringLiteral("Objects1")}, {}, {}, merge);
    row("mergeIndexFrom, sub-objects refused", subObjects, {}, {}, merge);
    row("mergeIndexFrom, removal of a sub-object refused", {QStringLiteral("SubObjects1:delete")}, {}, {}, merge);
    row("mergeIndexFrom, object unreadable", {}, {}, noObjectColumn, merge);
    row("mergeIndexFrom, sub-objects unreadable", {}, {}, noSubColumn, merge);
    row("copyLineFrom, sub-objects refused", subObjects, {}, {}, line);
    row("copyLineFrom, PGNs refused", {QStringLiteral("PGNs1")}, {}, {}, line);
    row("copyLineFrom, SPNs refused", {QStringLiteral("SPNs1")}, {}, {}, line);
    row("copyLineFrom, UDS services refused", {QStringLiteral("UDSSettings1")}, {}, {}, line);
    row("copyLineFrom, sub-objects unreadable", {}, {}, noSubColumn, line);
    row("copyLineFrom, PGNs unreadable", {}, {}, QStringLiteral("alter table PGNs1 drop column FD_DataID"), line);
    row("copyPGNsFrom, PGNs refused", {QStringLiteral("PGNs1")}, {}, {}, pgns);
    // Only deletes on SPNs1 are refused: the copy onto the existing PGN 0x100 must fail when the
    // old SPNs cannot be removed, and keep them.
    row("copyPGNsFrom, old SPNs kept", {QStringLiteral("SPNs1:delete")}, {}, {}, pgns);
    row("copyPGNsFrom, SPNs unreadable", {}, {}, QStringLiteral("alter table SPNs1 drop column slot_df"), pgns);
    row("copyPGNFrom, old SPNs kept", {QStringLiteral("SPNs1:delete")}, {}, {},
        [](ObjectDataBase &db, ObjectDataBase &other) { return db.copyPGNFrom(&other, 1, 1, 0x100, TX, TX, 1); });
    row("copyCANIDFrom, old elements kept", {QStringLiteral("DataElements1:delete")}, {}, {},
        [](ObjectDataBase &db, ObjectDataBase &other) { return db.copyCANIDFrom(&other, 1, 1, 0x200, TX, TX, 1); });
    // With only Nodes refused, copying to the clipboard is still expected to fail and to leave the
    // project unchanged.
    row("copyIndexToClipboard, line refused", {QStringLiteral("Nodes")}, {}, {},
        [](ObjectDataBase &db, ObjectDataBase &) { return db.copyIndexToClipboard(1, 0x2002); });
    row("pasteIndexFromClipboard, sub-objects refused", subObjects, {}, {},
        [](ObjectDataBase &db, ObjectDataBase &) { return db.pasteIndexFromClipboard(1, 0x2002); });
    // The correction of SPN directions on opening an older project is all or nothing as well.
    row("fixSPNDirections, SPNs refused", {QStringLiteral("SPNs1")},
        QStringLiteral("update SPNs1 set direction = 119"), {},
        [](ObjectDataBase &db, ObjectDataBase &) { return db.fixSPNDirections(1); });
}

// Builds both databases, fills the clipboard, applies the schema changes and then the refusals,
// takes a snapshot and runs the copy. The copy must fail, send nothing, change nothing and leave
// an error text.
void tst_WriteFailures::failedCopies()
{
    QFETCH(QStringList, refused);
    QFETCH(QString, projectSql);
    QFETCH(QString, otherSql);
    QFETCH(Copy, copy);

    ObjectDataBase db;
    QVERIFY(buildProject(db));
    ObjectDataBase other;
    QVERIFY(buildSource(other));
    // The clipboard holds object 0x2000.
    QVERIFY(db.copyIndexToClipboard(1, 0x2000));
    // Schema changes run before the triggers are installed, so the refusals cannot block them.
    if (!projectSql.isEmpty())
        QVERIFY(runSql(db, projectSql));
    if (!otherSql.isEmpty())
        QVERIFY(runSql(other, otherSql));
    // An empty list installs no trigger; those rows fail only through the dropped column.
    QVERIFY(refuseWrites(db, refused));
    // The snapshot is taken after the SQL and the triggers, so only the copy's own writes are
    // compared.
    const QMap<QString, QStringList> before = dump(db);
    QSignalSpy changes(&db, &ObjectDataBase::updateNotify);

    // The copy gets the source even when it only works within the project; such copies ignore it.
    QVERIFY(!copy(db, other));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(dump(db), before);
    // The caller has a reason to show.
    QVERIFY(!db.getLastError().isEmpty());
}

QTEST_MAIN(tst_WriteFailures)
#include "tst_writefailures.moc"
