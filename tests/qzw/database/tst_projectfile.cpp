#include "database/objectdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a small SQL script (statements separated by ";\n") on a new file.
bool writeFixture(const QString &path, const QString &script)
{
    static int counter = 0;
    const QString name = QStringLiteral("fixture%1").arg(++counter);
    bool ok = true;
    {
        QSqlDatabase fixture = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        fixture.setDatabaseName(path);
        ok = fixture.open();
        for (const QString &statement : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            if (!ok || statement.trimmed().isEmpty())
                continue;
            QSqlQuery query(fixture);
            if (!query.exec(statement)) {
                qWarning() << statement << query.lastError().text();
                ok = false;
            }
        }
        fixture.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A project as written before "DatabaseVersion" existed: no unique sub-object and UDS keys,
// short PGN/SPN/data-element tables, SubObjects with columns added in the order older versions
// added them (denotation missing), SPNs without directions.
const char *const unversionedProject = R"(
create table Strings (id integer primary key, string text);
create table Nodes (nodeId integer primary key, name text, edspath text, xddpath text);
create table GeneralSettings (item text unique, value text);
create table MiscSettings (item text unique, value text);
create table Objects0 (objectindex integer primary key, name integer, datatype integer not null, objecttype integer not null, description integer, category integer);
create table SubObjects0 (objectindex integer not null, subindex integer not null, name integer, datatype integer not null, accesstype text not null, defaultvalue text, currentvalue text, pdomapping integer,lowlimit text, uplimit text, size integer, defaultineds integer, limitineds integer, refuseread integer, refusewrite integer, allowedaccesstypes text, implementation integer not null, varname text, description integer, category integer, writedefaulttoeds integer, cyclicread integer, dcfcomponent integer, changedbyuser integer, wizardsource integer, sharedlines integer, managedbyqyk integer, signalid integer, nvstorage integer, metadata blob);
create table PGNs0 (number integer not null, edp_dp_key integer, priority integer, cycletime_ms integer, inhibittime_ms integer, mappingcount integer, direction integer, name integer, desc integer);
create table SPNs0 (pgnnumber integer not null, spnnumber integer not null, datatype integer, implementation integer, varname text, defaultvalue text, name integer, desc integer);
create table CANIDs0 (id integer not null, cycletime_ms integer, inhibittime_ms integer, mappingcount integer, direction integer, name integer, desc integer);
create table DataElements0 (canid integer not null, number integer not null, datatype integer, implementation integer, varname text, defaultvalue text, name integer, desc integer, pos integer, bitsize integer, direction integer);
create table UDSSettings0 (sid integer not null, active integer, sessions text, userlevels text);
insert into Strings values (1, 'Device type');
insert into Strings values (2, 'Engine speed');
insert into Strings values (3, 'left over');
insert into Nodes values (0, 'Line 0', 'dev.eds', '');
insert into GeneralSettings values ('line0type', '2');
insert into MiscSettings values ('CreateToolName', 'J1939 Zymoplan');
insert into Objects0 values (4096, 1, 7, 7, 0, 1);
insert into SubObjects0 values (4096, 0, 1, 7, 'ro', '0x191', '', 0, '0', '0', 4, 1, 0, 0, 0, 'ro', 0, 'devType', 0, 1, 1, 0, 0, 1, 7, 1, 0, 0, 1, NULL);
insert into PGNs0 values (65280, 0, 6, 100, 0, 0, 85, 2, 0);
insert into SPNs0 values (65280, 190, 6, 2, 'speed', '0', 2, 0);
insert into SPNs0 values (65280, 191, 5, 2, 'load', '0', 2, 0);
insert into UDSSettings0 values (34, 0, '1', '');
insert into UDSSettings0 values (34, 0, '1,2', '')
)";

QStringList workingCopies()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .entryList({QStringLiteral("vwkdatatemp_*")}, QDir::Files);
}

QStringList sqlColumn(ObjectDataBase &db, const QString &sql)
{
    QStringList values;
    SqlRows query;
    if (!db.execQuery(query, sql))
        return {QStringLiteral("<failed: %1>").arg(query.lastError().text())};
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

} // namespace

class tst_ProjectFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }

    // A project saved by the given edition with line 0 of the given type.
    QString savedProject(const QString &name, const QString &edition, const QString &lineType)
    {
        const QString previous = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(edition);
        ObjectDataBase db;
        db.createNewDataBase();
        db.setGeneralSetting(QStringLiteral("line0type"), lineType);
        const bool saved = db.saveDatabaseAsSql(file(name));
        QCoreApplication::setApplicationName(previous);
        return saved ? file(name) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Zymoplan"));
        QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
        QVERIFY(dir.isValid());
        // Working copies go to a folder of this run alone: the tests count them, and another
        // process sharing the data folder would make the count wander.
        const QString data = dir.filePath(QStringLiteral("appdata"));
        QVERIFY(QDir().mkpath(data));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).startsWith(data));
    }

    void cleanup() { QCoreApplication::setApplicationName(QStringLiteral("CANopen Zymoplan")); }

    void unversionedFileIsMigrated()
    {
        const QString path = file(QStringLiteral("old.zvqp"));
        QVERIFY(writeFixture(path, QString::fromUtf8(unversionedProject)));
        const QByteArray original = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        ObjectDataBase db;
        QSignalSpy changes(&db, &ObjectDataBase::updateNotify);
        QVERIFY(db.openDataBase(path));
        QCOMPARE(db.getProjectPath(), path);
        QVERIFY(!changes.isEmpty());
        QCOMPARE(changes.last().at(0).value<ObjectDataBase::ChangeSet>().type, 14);

        // The user's file is only read.
        QFile reread(path);
        QVERIFY(reread.open(QIODevice::ReadOnly));
        QCOMPARE(reread.readAll(), original);

        // Sub-objects: unique key, values kept in their own columns although the old table
        // had its columns in another order.
        const QString subSql = sqlColumn(db, QStringLiteral(
            "select sql from sqlite_master where name = 'SubObjects0'")).value(0);
        QVERIFY2(subSql.contains(QLatin1String("UNIQUE(objectindex,subindex)")), qPrintable(subSql));
        QVERIFY(sqlColumn(db, QStringLiteral("select name from sqlite_master where name like '%_old'")).isEmpty());
        ObjectDataBase::SUBINDEX_DATA_T sub;
        QVERIFY(db.getSubIndex(0, 0x1000, 0, sub));
        QCOMPARE(sub.name, QStringLiteral("Device type"));
        QCOMPARE(sub.varname, QStringLiteral("devType"));
        QCOMPARE(sub.wizardsource, quint16(7));
        QVERIFY(sub.sharedlines);
        QVERIFY(!sub.managedbyqyk);
        QVERIFY(sub.nvstorage);
        QVERIFY(sub.denotation.isEmpty());

        // Full PGN columns, SPN and data-element columns.
        for (const char *column : {"issafe", "srvt_ms", "FD_TrailerFormat", "FD_AssuranceType",
                                   "FD_AssuranceDataSize", "multisourceaddress", "safetytype", "FD_DataId"})
            QVERIFY2(db.isColumnOf(QStringLiteral("PGNs0"), QLatin1String(column)), column);
        QVERIFY(db.isColumnOf(QStringLiteral("SPNs0"), QStringLiteral("bitposition")));
        QVERIFY(db.isColumnOf(QStringLiteral("DataElements0"), QStringLiteral("bitpos")));
        QVERIFY(db.isColumnOf(QStringLiteral("Nodes"), QStringLiteral("lssslave")));

        // SPN directions follow their PGN; mapping counts recounted.
        QCOMPARE(sqlColumn(db, QStringLiteral("select distinct direction from SPNs0")), QStringList{QStringLiteral("85")});
        QCOMPARE(db.getPGNMappingCount(0, 0xFF00, ObjectDataBase::DirectionTransmit), quint8(2));

        // UDS: one row per service, and the seventeen defaults since none was active.
        QCOMPARE(sqlColumn(db, QStringLiteral("select count(*) from UDSSettings0 where sid = 34")), QStringList{QStringLiteral("1")});
        QVERIFY(sqlColumn(db, QStringLiteral("select sql from sqlite_master where name = 'UDSSettings0'"))
                    .value(0).contains(QLatin1String("UNIQUE(sid)")));
        QCOMPARE(db.getActiveUDSServiceCount(0), quint8(17));
        QCOMPARE(db.getUDSServiceSessions(0, UDS::RoutineControl), QStringLiteral("1,2,3,4"));
        QCOMPARE(db.getUDSServiceSessions(0, UDS::SecurityAccess), QStringLiteral("2,3,4"));

        // Global tables of later versions; opening never writes the version.
        for (const char *table : {"DescriptionSettings", "EnergyBusSettings", "J1939Settings", "Connections",
                                  "LockedMappings", "LockedPDOs", "VirtualNodes", "Signals", "Groups"})
            QVERIFY2(!db.tableColumns(QLatin1String(table)).isEmpty(), table);
        QVERIFY(db.getMiscSetting(QStringLiteral("DatabaseVersion")).isEmpty());
        QVERIFY(db.hasDescriptionSetting(QStringLiteral("VendorName")));

        // The save brings the version and drops the unused string.
        const QString saved = file(QStringLiteral("old-saved.zvqp"));
        QVERIFY(db.saveDatabaseAsSql(saved));
        QCOMPARE(db.getMiscSetting(QStringLiteral("DatabaseVersion")), QStringLiteral("106"));
        QCOMPARE(db.getMiscSetting(QStringLiteral("SaveToolType")), QStringLiteral("CANopen Zymoplan"));
        QVERIFY(!sqlColumn(db, QStringLiteral("select string from Strings")).contains(QStringLiteral("left over")));

        ObjectDataBase again;
        QVERIFY(again.openDataBase(saved));
        QVERIFY(again.getSubIndex(0, 0x1000, 0, sub));
        QCOMPARE(sub.varname, QStringLiteral("devType"));
        QCOMPARE(again.getMiscSetting(QStringLiteral("DatabaseVersion")), QStringLiteral("106"));
    }

    void failedRebuildKeepsRows()
    {
        // Two rows with one key cannot go into the rebuilt table; the old table stays in use.
        const QString path = file(QStringLiteral("dupkeys.zvqp"));
        QVERIFY(writeFixture(path, QStringLiteral(
            "create table Nodes (nodeId integer primary key, name text);\n"
            "create table SubObjects0 (objectindex integer not null, subindex integer not null, name integer, datatype integer not null, accesstype text not null, defaultvalue text, currentvalue text, pdomapping integer,lowlimit text, uplimit text, size integer, defaultineds integer, limitineds integer, refuseread integer, refusewrite integer, allowedaccesstypes text, implementation integer not null, varname text, description integer, category integer);\n"
            "insert into Nodes values (0, 'x');\n"
            "insert into SubObjects0 (objectindex, subindex, datatype, accesstype, implementation, varname) values (8192, 0, 5, 'ro', 0, 'first');\n"
            "insert into SubObjects0 (objectindex, subindex, datatype, accesstype, implementation, varname) values (8192, 0, 5, 'ro', 0, 'second')")));
        ObjectDataBase db;
        QVERIFY(db.openDataBase(path));
        QCOMPARE(db.getLastWarnings().size(), 1);
        QCOMPARE(sqlColumn(db, QStringLiteral("select varname from SubObjects0 order by rowid")),
                 (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        QVERIFY(sqlColumn(db, QStringLiteral("select name from sqlite_master where name like '%_old'")).isEmpty());
    }

    void missingLineTypeIsDerived_data()
    {
        QTest::addColumn<QString>("createToolVersion");
        QTest::addColumn<int>("objects");
        QTest::addColumn<int>("pgns");
        QTest::addColumn<QString>("expected");
        QTest::newRow("more objects") << "4.0.1" << 2 << 1 << "1";
        QTest::newRow("more pgns") << "4.0.1" << 0 << 1 << "2";
        QTest::newRow("neither") << "4.0.1" << 0 << 0 << "2";
        QTest::newRow("edition in version item") << "CANopen Zymoplan" << 0 << 1 << "1";
    }

    void missingLineTypeIsDerived()
    {
        QFETCH(QString, createToolVersion);
        QFETCH(int, objects);
        QFETCH(int, pgns);
        QFETCH(QString, expected);
        QString script = QStringLiteral(
            "create table Nodes (nodeId integer primary key, name text);\n"
            "create table Objects0 (objectindex integer primary key, name integer, datatype integer not null, objecttype integer not null, description integer, category integer);\n"
            "create table PGNs0 (number integer not null, edp_dp_key integer, priority integer, cycletime_ms integer, inhibittime_ms integer, mappingcount integer, direction integer, name integer, desc integer);\n"
            "create table MiscSettings (item text unique, value text);\n"
            "insert into Nodes values (0, 'x');\n"
            "insert into MiscSettings values ('DatabaseVersion', '106');\n"
            "insert into MiscSettings values ('CreateToolVersion', '%1');\n").arg(createToolVersion);
        for (int i = 0; i < objects; ++i)
            script += QStringLiteral("insert into Objects0 values (%1, 0, 7, 7, 0, 1);\n").arg(0x2000 + i);
        for (int i = 0; i < pgns; ++i)
            script += QStringLiteral("insert into PGNs0 values (%1, 0, 6, 0, 0, 0, 85, 0, 0);\n").arg(0xFF00 + i);
        const QString path = file(QStringLiteral("linetype-%1.zvqp").arg(QTest::currentDataTag()));
        QVERIFY(writeFixture(path, script));

        ObjectDataBase db;
        QVERIFY(db.openDataBase(path));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("line0type")), expected);
    }

    void editionCheck_data()
    {
        QTest::addColumn<QString>("savedBy");
        QTest::addColumn<QString>("lineType");
        QTest::addColumn<QString>("openedBy");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("J1939 line in CANopen edition") << "J1939 Zymoplan" << "2" << "CANopen Zymoplan" << false;
        QTest::newRow("mixed line in CANopen edition") << "J1939 Zymoplan" << "5" << "CANopen Zymoplan" << false;
        QTest::newRow("CANopen line from J1939 edition") << "J1939 Zymoplan" << "1" << "CANopen Zymoplan" << true;
        QTest::newRow("CANopen line in J1939 edition") << "CANopen Zymoplan" << "0x1" << "J1939 Zymoplan" << false;
        QTest::newRow("J1939 line in J1939 edition") << "CANopen Zymoplan" << "2" << "J1939 Zymoplan" << true;
        QTest::newRow("CAN edition takes all") << "J1939 Zymoplan" << "5" << "CAN Zymoplan" << true;
        QTest::newRow("same edition") << "CANopen Zymoplan" << "2" << "CANopen Zymoplan" << true;
    }

    void editionCheck()
    {
        QFETCH(QString, savedBy);
        QFETCH(QString, lineType);
        QFETCH(QString, openedBy);
        QFETCH(bool, accepted);
        const QString path = savedProject(QStringLiteral("edition.zvqp"), savedBy, lineType);
        QVERIFY(!path.isEmpty());

        QCoreApplication::setApplicationName(openedBy);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("kept"));
        QSignalSpy wrongTool(&db, &ObjectDataBase::wrongTool);
        QCOMPARE(db.openDataBase(path), accepted);
        QCOMPARE(wrongTool.count(), accepted ? 0 : 1);
        QCOMPARE(db.getLastError(), accepted ? QString() : QStringLiteral("File was not created with this tool."));
        // A refused file leaves the open project as it was.
        QCOMPARE(db.getGeneralSetting(QStringLiteral("marker")), accepted ? QString() : QStringLiteral("kept"));
    }

    void failedOpenKeepsProject_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("script");
        QTest::newRow("missing") << "missing.zvqp" << QByteArray() << QString();
        QTest::newRow("empty path") << "" << QByteArray() << QString();
        QTest::newRow("folder") << "afolder" << QByteArray() << QString();
        QTest::newRow("no database") << "text.zvqp" << QByteArray("just some text, no SQLite at all\n") << QString();
        QTest::newRow("empty file") << "empty.zvqp" << QByteArray("") << QString();
        QTest::newRow("no Nodes table") << "nonodes.zvqp" << QByteArray()
                                        << "create table Other (a integer);\ninsert into Other values (1)";
        QTest::newRow("no nodes") << "zeronodes.zvqp" << QByteArray()
                                  << "create table Nodes (nodeId integer primary key, name text)";
        QTest::newRow("line number out of range") << "bignode.zvqp" << QByteArray()
                                                  << "create table Nodes (nodeId integer, name text);\ninsert into Nodes values (300, 'x')";
        QTest::newRow("line number not a number") << "textnode.zvqp" << QByteArray()
                                                  << "create table Nodes (nodeId, name text);\ninsert into Nodes values ('0; drop table Nodes', 'x')";
        QTest::newRow("missing text form") << "missing.zvqt" << QByteArray() << QString();
    }

    void failedOpenKeepsProject()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, script);
        const QString path = name.isEmpty() ? QString() : file(name);
        if (name == QLatin1String("afolder"))
            QVERIFY(QDir().mkpath(path));
        if (!content.isNull()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        if (!script.isEmpty())
            QVERIFY(writeFixture(path, script));

        ObjectDataBase db;
        const QString project = file(QStringLiteral("before-%1.zvqp").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(db.createNewDataBase());
        db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("kept"));
        QVERIFY(db.saveDatabaseAsSql(project));
        const QStringList copiesBefore = workingCopies();
        QSignalSpy changes(&db, &ObjectDataBase::updateNotify);

        QVERIFY(!db.openDataBase(path));
        // The reason reaches the caller.
        QVERIFY(!db.getLastError().isEmpty());
        QVERIFY(changes.isEmpty());
        QCOMPARE(db.getProjectPath(), project);
        QCOMPARE(workingCopies(), copiesBefore);
        // Still the same, usable project.
        QCOMPARE(db.getGeneralSetting(QStringLiteral("marker")), QStringLiteral("kept"));
        QVERIFY(db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("changed")));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("marker")), QStringLiteral("changed"));
        QCOMPARE(db.getNodeList(), QList<quint8>{0});
    }

    void corruptFileIsRefused()
    {
        const QString path = savedProject(QStringLiteral("corrupt.zvqp"), QStringLiteral("CANopen Zymoplan"), QStringLiteral("1"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 3 * 4096);
        // Scribble over the b-tree pages after the schema page.
        f.seek(4096 + 16);
        f.write(QByteArray(2 * 4096, '\x5a'));
        f.close();

        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("kept"));
        QVERIFY(!db.openDataBase(path));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("marker")), QStringLiteral("kept"));
    }

    void triggersAndViewsCannotAct()
    {
        const QString path = savedProject(QStringLiteral("hostile.zvqp"), QStringLiteral("CANopen Zymoplan"), QStringLiteral("1"));
        QVERIFY(writeFixture(path, QStringLiteral(
            "create trigger wipe after update on GeneralSettings begin delete from Nodes; end;\n"
            "create trigger wipe2 after insert on GeneralSettings begin delete from Nodes; end;\n"
            "create trigger wipe3 after insert on MiscSettings begin delete from Nodes; end;\n"
            "create view Sneaky as select * from Nodes")));

        ObjectDataBase db;
        QVERIFY(db.openDataBase(path));
        QCOMPARE(sqlColumn(db, QStringLiteral("select count(*) from sqlite_master where type in ('trigger', 'view')")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(sqlColumn(db, QStringLiteral("PRAGMA trusted_schema")), QStringList{QStringLiteral("0")});
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")));
        QVERIFY(db.setGeneralSetting(QStringLiteral("newitem"), QStringLiteral("x")));
        QCOMPARE(db.getNodeList(), QList<quint8>{0});
        QVERIFY(db.saveDatabaseAsSql(path));
        QCOMPARE(db.getNodeList(), QList<quint8>{0});
    }

    void saveKeepsBackupOfPreviousSave()
    {
        const QString path = file(QStringLiteral("twice.zvqp"));
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.setGeneralSetting(QStringLiteral("state"), QStringLiteral("first"));
        QVERIFY(db.saveDatabaseAsSql(path));
        QVERIFY(!QFile::exists(path + QLatin1String(".bak")));
        db.setGeneralSetting(QStringLiteral("state"), QStringLiteral("second"));
        QVERIFY(db.saveDatabase(QString())); // empty path: the project's own
        {
            ObjectDataBase backup;
            QVERIFY(backup.openDataBase(path + QLatin1String(".bak")));
            QCOMPARE(backup.getGeneralSetting(QStringLiteral("state")), QStringLiteral("first"));
        }
        db.setGeneralSetting(QStringLiteral("state"), QStringLiteral("third"));
        QVERIFY(db.saveDatabase(path));

        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path));
        QCOMPARE(saved.getGeneralSetting(QStringLiteral("state")), QStringLiteral("third"));
        ObjectDataBase backup;
        QVERIFY(backup.openDataBase(path + QLatin1String(".bak")));
        QCOMPARE(backup.getGeneralSetting(QStringLiteral("state")), QStringLiteral("second"));
        // Nothing but the file and its backup beside it.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("twice*")}, QDir::Files),
                 (QStringList{QStringLiteral("twice.zvqp"), QStringLiteral("twice.zvqp.bak")}));
    }

    void failedSaveLeavesFileIntact_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("blocker");
        QTest::newRow("missing folder") << "nofolder/p.zvqp" << "";
        QTest::newRow("target is a folder") << "isfolder.zvqp" << "isfolder.zvqp";
        QTest::newRow("backup is a folder") << "bakfolder.zvqp" << "bakfolder.zvqp.bak";
        QTest::newRow("no path") << "" << "";
    }

    void failedSaveLeavesFileIntact()
    {
        QFETCH(QString, target);
        QFETCH(QString, blocker);
        const QString path = target.isEmpty() ? QString() : file(target);
        QByteArray before;
        if (target == QLatin1String("bakfolder.zvqp")) {
            ObjectDataBase first;
            QVERIFY(first.createNewDataBase());
            first.setGeneralSetting(QStringLiteral("state"), QStringLiteral("old"));
            QVERIFY(first.saveDatabaseAsSql(path));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }
        if (!blocker.isEmpty())
            QVERIFY(QDir().mkpath(file(blocker)));

        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.setGeneralSetting(QStringLiteral("state"), QStringLiteral("new"));
        QVERIFY(!db.saveDatabaseAsSql(path));
        QVERIFY(!db.saveDatabase(path));
        QVERIFY(db.getProjectPath().isEmpty());
        if (!before.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        // No half-written file left behind.
        if (target.isEmpty())
            return;
        const QStringList leftovers = QDir(dir.path()).entryList({QFileInfo(target).fileName() + QLatin1String("*")},
                                                                  QDir::Files | QDir::Hidden);
        QCOMPARE(leftovers, before.isEmpty() ? QStringList() : QStringList{QFileInfo(target).fileName()});
        // The working copy is still fine and saves elsewhere.
        QVERIFY(db.saveDatabaseAsSql(file(QStringLiteral("rescued-%1.zvqp").arg(QTest::currentDataTag()).replace(' ', '_'))));
    }

    void saveDropsClipboardAndStagingLines()
    {
        const QString path = file(QStringLiteral("lines.zvqp"));
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.addNode(254, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.addNode(255, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.saveDatabaseAsSql(path));
        QCOMPARE(db.getNodeList(), (QList<quint8>{0, 1}));
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path));
        QCOMPARE(saved.getNodeList(), (QList<quint8>{0, 1}));
        QVERIFY(saved.tableColumns(QStringLiteral("Objects254")).isEmpty());
    }

    void unusedStringsAreRemoved()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("used 'name'");
        QVERIFY(db.addIndex(0, 0x2000, object));
        object.name = QStringLiteral("only on line 1");
        QVERIFY(db.addIndex(1, 0x2000, object));
        db.getStringId(QStringLiteral("orphan"));
        QVERIFY(db.removeNode(1));
        db.removeUnusedStrings();
        const QStringList strings = sqlColumn(db, QStringLiteral("select string from Strings"));
        QVERIFY(strings.contains(QStringLiteral("used 'name'")));
        QVERIFY(!strings.contains(QStringLiteral("orphan")));
        QVERIFY(!strings.contains(QStringLiteral("only on line 1")));
        QCOMPARE(db.getIndexName(0, 0x2000), QStringLiteral("used 'name'"));
    }

    void templateSaveMarksSubObjects_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isTemplate");
        QTest::newRow("template") << "tmpl.DATA" << true;
        QTest::newRow("project") << "proj.zvqp" << false;
    }

    void templateSaveMarksSubObjects()
    {
        QFETCH(QString, name);
        QFETCH(bool, isTemplate);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.changedbyuser = true;
        sub.wizardsource = 3;
        QVERIFY(db.addSubIndex(0, 0x2000, 0, sub));
        QVERIFY(db.saveDatabaseAsSql(file(name)));
        ObjectDataBase::SUBINDEX_DATA_T stored;
        QVERIFY(db.getSubIndex(0, 0x2000, 0, stored));
        QCOMPARE(stored.changedbyuser, !isTemplate);
        QCOMPARE(stored.wizardsource, quint16(isTemplate ? 454 : 3));
    }

    void quotesRoundTrip()
    {
        const QString path = file(QStringLiteral("quotes.zvqp"));
        const QString value = QStringLiteral("a' where 1=1 --");
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.setGeneralSetting(QStringLiteral("q"), value);
        ObjectDataBase::NODE_DATA_T node;
        node.name = QStringLiteral("Bob's line");
        QVERIFY(db.addNode(0, node));
        QVERIFY(db.saveDatabaseAsSql(path));
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path));
        QCOMPARE(saved.getGeneralSetting(QStringLiteral("q")), value);
        ObjectDataBase::NODE_DATA_T read;
        QVERIFY(saved.getNodeData(0, read));
        QCOMPARE(read.name, node.name);
    }
};

QTEST_GUILESS_MAIN(tst_ProjectFile)
#include "tst_projectfile.moc"
