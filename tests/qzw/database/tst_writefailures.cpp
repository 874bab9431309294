// Every writer of the project database under an injected failure: triggers make SQLite refuse
// the writes to the named tables. Each writer must answer false, announce nothing and leave
// the stored data as it was.

#include "refusedwrites.h"
#include "sqlhelper.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using Writer = std::function<bool(ObjectDataBase &)>;
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;

ObjectDataBase::SUBINDEX_DATA_T sub(const QString &value)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.defaultvalue = value;
    return data;
}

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
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("object");
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("pgn");
    pgn.direction = TX;
    ObjectDataBase::CANID canId;
    canId.name = QStringLiteral("frame");
    canId.direction = TX;
    SqlRows rows;
    return db.createNewDataBase() && db.addNode(1, ObjectDataBase::NODE_DATA_T())
           && db.addIndex(1, 0x2000, object) && db.addSubIndex(1, 0x2000, 0, sub(QStringLiteral("1")))
           && db.addSubIndex(1, 0x2000, 1, sub(QStringLiteral("7")))
           && db.addPGN(1, 0x100, pgn) && db.addSPN(1, 0x100, TX, 1, element(QStringLiteral("spn")))
           && db.addCANID(1, 0x200, canId)
           && db.addDataElement(1, 0x200, TX, 1, element(QStringLiteral("element")))
           && db.setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("1,0"))
           && db.setEnergyBusSetting(QStringLiteral("device_cnt"), QStringLiteral("1"))
           && db.setJ1939Setting(QStringLiteral("j"), QStringLiteral("1"))
           && db.setUDSServiceActive(1, UDS::ECUReset, true)
           && db.execQuery(rows, QStringLiteral("insert into Connections values (1, 8192, 1, 1, 8192, 0, 0)"));
}

// Every table but Strings (a pool of texts that may gain unused rows) as row texts.
QMap<QString, QStringList> dump(ObjectDataBase &db)
{
    QMap<QString, QStringList> tables;
    QStringList names;
    runSql(db, QStringLiteral("select name from sqlite_master where type = 'table' and name <> 'Strings'"), &names);
    for (QString name : std::as_const(names)) {
        name = name.trimmed();
        tables.insert(name, tableRows(db, name));
    }
    return tables;
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class tst_WriteFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedWrites_data();
    void refusedWrites();
};

void tst_WriteFailures::refusedWrites_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<Writer>("writer");

    const QStringList objects{QStringLiteral("Objects1")};
    const QStringList subObjects{QStringLiteral("SubObjects1")};
    const QStringList connections{QStringLiteral("Connections")};
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("changed");
    const auto row = [](const char *name, const QStringList &tables, const Writer &writer) {
        QTest::newRow(name) << tables << writer;
    };

    row("addIndex new", objects, [object](ObjectDataBase &db) { return db.addIndex(1, 0x2001, object); });
    row("addIndex existing", objects, [object](ObjectDataBase &db) { return db.addIndex(1, 0x2000, object); });
    row("addSubIndex", subObjects, [](ObjectDataBase &db) { return db.addSubIndex(1, 0x2000, 2, sub("x")); });
    row("addSubIndices", subObjects, [](ObjectDataBase &db) {
        return db.addSubIndices({ObjectDataBase::SubEntry(1, 0x2000, 1, sub("x")),
                                 ObjectDataBase::SubEntry(1, 0x2000, 2, sub("y"))});
    });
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
    row("setUDSServiceActive", {QStringLiteral("UDSSettings1")},
        [](ObjectDataBase &db) { return db.setUDSServiceActive(1, UDS::ECUReset, false); });
    row("setUDSServiceSessions", {QStringLiteral("UDSSettings1")},
        [](ObjectDataBase &db) { return db.setUDSServiceSessions(1, UDS::ECUReset, QStringLiteral("2")); });
    row("setUDSServiceUserLevels", {QStringLiteral("UDSSettings1")},
        [](ObjectDataBase &db) { return db.setUDSServiceUserLevels(1, UDS::ECUReset, QStringLiteral("2")); });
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

void tst_WriteFailures::refusedWrites()
{
    QFETCH(QStringList, tables);
    QFETCH(Writer, writer);

    ObjectDataBase db;
    QVERIFY(buildProject(db));
    for (const QString &table : std::as_const(tables))
        QVERIFY(refuseWrites(db, table));
    // Cached records must not outlive a refused write either.
    db.cacheAllSubs(1, 0);
    const QMap<QString, QStringList> before = dump(db);
    QVERIFY(!before.isEmpty());
    QSignalSpy changes(&db, &ObjectDataBase::updateNotify);

    QVERIFY(!writer(db));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(dump(db), before);
    ObjectDataBase::SUBINDEX_DATA_T cached;
    QVERIFY(db.getSubIndex(1, 0x2000, 1, cached));
    QCOMPARE(cached.defaultvalue, QStringLiteral("7"));
}

QTEST_MAIN(tst_WriteFailures)
#include "tst_writefailures.moc"
