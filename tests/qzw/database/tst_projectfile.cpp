/*
 * Checks how ObjectDataBase opens and saves project files, in the SQLite form and the text form.
 * Fixtures are written with plain SQLite connections (writeFixture), then opened through
 * ObjectDataBase. An older layout is brought up to date in a working copy, while the user's file
 * keeps every byte. A value out of range, an unknown line type or a wrong edition refuses the
 * open, and the project already open stays. Triggers, views and other schema objects of a file
 * never run. Saves write only the schema's tables, keep a backup of the previous save, follow
 * links and refuse values the reader would refuse. initTestCase must run first, so that working
 * copies land in a data folder of this run only.
 */
#include "database/objectdatabase.h"
#include "database/projectfilereader.h"
#include "database/projectschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
    // Each call takes a new connection name, so a fixture never meets a connection still
    // registered from an earlier call.
    static int counter = 0;
    const QString name = QStringLiteral("fixture%1").arg(++counter);
    bool ok = true;
    {
        // The connection lives only in this block. When removeDatabase runs after it, no
        // QSqlDatabase object refers to the connection any more, as Qt requires for a clean
        // removal.
        QSqlDatabase fixture = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // An existing file at path is opened and changed, not replaced. hostileFile and
        // craftedColumnNameLeavesNamesIntact rely on this to alter a project saved earlier.
        fixture.setDatabaseName(path);
        ok = fixture.open();
        // The script is cut at ";\n" only, so a trigger body keeps its inner semicolons as long as
        // it stays on one text line. Once a statement fails, the rest are skipped and false comes
        // back.
        for (const QString &statement : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            if (!ok || statement.trimmed().isEmpty())
                continue;
            QSqlQuery query(fixture);
            if (!query.exec(statement)) {
                // The failing statement and SQLite's reason are printed, so a fixture this SQLite
                // cannot build can be told apart from a failed check.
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

// An unreadable path yields an empty array, which callers compare with the bytes read before, or
// test for emptiness.
QByteArray readAll(const QString &path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// type|name|sql of every schema entry of a file.
QStringList schemaOf(const QString &path)
{
    // Opens read-only and only selects from sqlite_master, so listing a saved file cannot change
    // it. The order by name keeps the list stable, and a file that does not open gives an empty
    // list.
    static int counter = 0;
    const QString name = QStringLiteral("schemaof%1").arg(++counter);
    QStringList entries;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        file.setDatabaseName(path);
        file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (file.open()) {
            QSqlQuery query(file);
            query.exec(QStringLiteral("select type, name, sql from sqlite_master order by name"));
            while (query.next())
                entries << QStringLiteral("%1|%2|%3").arg(query.value(0).toString(), query.value(1).toString(),
                                                          query.value(2).toString());
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(name);
    return entries;
}

// Rows of the marker table of a hostile fixture (read without running anything of the file).
int markerRows(const QString &path)
{
    static int counter = 0;
    const QString name = QStringLiteral("marker%1").arg(++counter);
    // -1 stands for a file or Marker table that could not be read, so a comparison with 0 fails
    // instead of passing.
    int rows = -1;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        file.setDatabaseName(path);
        file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (file.open()) {
            QSqlQuery query(file);
            // Reads past a schema that the fixture made malformed on purpose.
            query.exec(QStringLiteral("PRAGMA writable_schema = ON"));
            if (query.exec(QStringLiteral("select count(*) from Marker")) && query.next())
                rows = query.value(0).toInt();
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QStringList workingCopies()
{
    // Only files starting with vwkdatatemp_ count. Without QDir::Hidden, hidden lock files are not
    // listed.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .entryList({QStringLiteral("vwkdatatemp_*")}, QDir::Files);
}

QStringList sqlColumn(ObjectDataBase &db, const QString &sql)
{
    QStringList values;
    SqlRows query;
    // On failure the list holds one entry with SQLite's error text, so the QCOMPARE that uses it
    // shows why the query failed.
    if (!db.execQuery(query, sql))
        return {QStringLiteral("<failed: %1>").arg(query.lastError().text())};
    // Only the first column of each row is read, as text.
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

} // namespace

class tst_ProjectFile : public QObject
{
    Q_OBJECT

private:
    // Every file of the run lives here, and the folder goes when the test object is destroyed.
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }

    // A project saved by the given edition with line 0 of the given type.
    QString savedProject(const QString &name, const QString &edition, const QString &lineType)
    {
        // A save records the running application's name as the tool that saved the file (see
        // SaveToolType in unversionedFileIsMigrated). The name is switched to the wanted edition
        // for the save and put back before returning, whether or not the save worked.
        const QString previous = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(edition);
        ObjectDataBase db;
        const bool saved = db.createNewDataBase()
            && db.setGeneralSetting(QStringLiteral("line0type"), lineType)
            && db.saveDatabaseAsSql(file(name));
        QCoreApplication::setApplicationName(previous);
        // An empty result tells the caller that one of the three steps failed.
        return saved ? file(name) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Slots run as the CANopen edition unless they switch, and cleanup switches back after
        // each slot. editionCheck shows that the edition decides which line types an open accepts.
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Zymoplan"));
        QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
        QVERIFY(dir.isValid());
        // Working copies go to a folder of this run alone: the tests count them, and another
        // process sharing the data folder would make the count wander.
        const QString data = dir.filePath(QStringLiteral("appdata"));
        QVERIFY(QDir().mkpath(data));
        // QStandardPaths reads XDG_DATA_HOME on Unix-like systems. The check below stops the run
        // where the folder is not taken, because the working-copy counts of later slots would not
        // hold there.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).startsWith(data));
    }

    // editionCheck sets the application name without restoring it. Resetting after every slot,
    // failed ones included, keeps each following slot on the default edition.
    void cleanup() { QCoreApplication::setApplicationName(QStringLiteral("CANopen Zymoplan")); }

    void unversionedFileIsMigrated()
    {
        const QString path = file(QStringLiteral("old.zvqp"));
        QVERIFY(writeFixture(path, QString::fromUtf8(unversionedProject)));
        // The bytes of the fixture before the open, to show below that the migration works on a
        // copy.
        const QByteArray original = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        ObjectDataBase db;
        // The spy is in place before the open, so the notifications sent by the open itself are
        // caught.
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
        // The rebuilt table carries the unique key that the old one lacked.
        QVERIFY2(subSql.contains(QLatin1String("UNIQUE(objectindex,subindex)")), qPrintable(subSql));
        // The rebuild leaves no table whose name ends in _old.
        QVERIFY(sqlColumn(db, QStringLiteral("select name from sqlite_master where name like '%_old'")).isEmpty());
        ObjectDataBase::SUBINDEX_DATA_T sub;
        // 0x1000 is the fixture's objectindex 4096. The sub-object's name is string id 1, "Device
        // type".
        QVERIFY(db.getSubIndex(0, 0x1000, 0, sub));
        QCOMPARE(sub.name, QStringLiteral("Device type"));
        QCOMPARE(sub.varname, QStringLiteral("devType"));
        // After varname the fixture row holds description 0, category 1, writedefaulttoeds 1,
        // cyclicread 0, dcfcomponent 0, changedbyuser 1, wizardsource 7, sharedlines 1,
        // managedbyqyk 0, signalid 0, nvstorage 1. These checks hold only if each value is copied
        // by column name, not by position.
        QCOMPARE(sub.wizardsource, quint16(7));
        QVERIFY(sub.sharedlines);
        QVERIFY(!sub.managedbyqyk);
        QVERIFY(sub.nvstorage);
        // The old table has no denotation column, so it reads empty.
        QVERIFY(sub.denotation.isEmpty());

        // Full PGN columns, SPN and data-element columns.
        for (const char *column : {"issafe", "srvt_ms", "FD_TrailerFormat", "FD_AssuranceType",
                                   "FD_AssuranceDataSize", "multisourceaddress", "safetytype", "FD_DataId"})
            QVERIFY2(db.isColumnOf(QStringLiteral("PGNs0"), QLatin1String(column)), column);
        // Columns added to the short SPN, data-element and Nodes tables of the fixture.
        QVERIFY(db.isColumnOf(QStringLiteral("SPNs0"), QStringLiteral("bitposition")));
        QVERIFY(db.isColumnOf(QStringLiteral("DataElements0"), QStringLiteral("bitpos")));
        QVERIFY(db.isColumnOf(QStringLiteral("Nodes"), QStringLiteral("lssslave")));

        // SPN directions follow their PGN; mapping counts recounted.
        QCOMPARE(sqlColumn(db, QStringLiteral("select distinct direction from SPNs0")), QStringList{QStringLiteral("85")});
        // 0xFF00 is the fixture's PGN 65280. Its stored mappingcount 0 is recounted to 2, one for
        // each of its SPNs 190 and 191.
        QCOMPARE(db.getPGNMappingCount(0, 0xFF00, ObjectDataBase::DirectionTransmit), quint8(2));

        // UDS: one row per service, and the seventeen defaults since none was active.
        QCOMPARE(sqlColumn(db, QStringLiteral("select count(*) from UDSSettings0 where sid = 34")), QStringList{QStringLiteral("1")});
        // The UDS table is rebuilt with sid unique, so of the two rows for service 34 one is left.
        QVERIFY(sqlColumn(db, QStringLiteral("select sql from sqlite_master where name = 'UDSSettings0'"))
                    .value(0).contains(QLatin1String("UNIQUE(sid)")));
        // None of the fixture's UDS rows is active, so the defaults are written, and the two
        // session checks read them.
        QCOMPARE(db.getActiveUDSServiceCount(0), quint8(17));
        QCOMPARE(db.getUDSServiceSessions(0, UDS::RoutineControl), QStringLiteral("1,2,3,4"));
        QCOMPARE(db.getUDSServiceSessions(0, UDS::SecurityAccess), QStringLiteral("2,3,4"));

        // Global tables of later versions; opening never writes the version.
        for (const char *table : {"DescriptionSettings", "EnergyBusSettings", "J1939Settings", "Connections",
                                  "LockedMappings", "LockedPDOs", "VirtualNodes", "Signals", "Groups"})
            QVERIFY2(!db.tableColumns(QLatin1String(table)).isEmpty(), table);
        // The open leaves DatabaseVersion unset; only a save writes it.
        QVERIFY(db.getMiscSetting(QStringLiteral("DatabaseVersion")).isEmpty());
        // The added DescriptionSettings table comes with items in it, VendorName among them.
        QVERIFY(db.hasDescriptionSetting(QStringLiteral("VendorName")));

        // The save brings the version and drops the unused string.
        const QString saved = file(QStringLiteral("old-saved.zvqp"));
        // The save goes to a new name, so old.zvqp stays the untouched original.
        QVERIFY(db.saveDatabaseAsSql(saved));
        QCOMPARE(db.getMiscSetting(QStringLiteral("DatabaseVersion")), QStringLiteral("106"));
        // The save names the running application as the tool.
        QCOMPARE(db.getMiscSetting(QStringLiteral("SaveToolType")), QStringLiteral("CANopen Zymoplan"));
        // String id 3, "left over", is referenced by no row, so the save drops it.
        QVERIFY(!sqlColumn(db, QStringLiteral("select string from Strings")).contains(QStringLiteral("left over")));

        // The saved file opens again with the migrated values and the version item.
        ObjectDataBase again;
        QVERIFY(again.openDataBase(saved));
        QVERIFY(again.getSubIndex(0, 0x1000, 0, sub));
        QCOMPARE(sub.varname, QStringLiteral("devType"));
        QCOMPARE(again.getMiscSetting(QStringLiteral("DatabaseVersion")), QStringLiteral("106"));
    }

    void duplicateKeysKeepLastRow()
    {
        // An older file without the unique constraint: the last row of a key wins, and the
        // open says so.
        const QString path = file(QStringLiteral("dupkeys.zvqp"));
        // Two rows for object 8192 (0x2000), sub-index 0, with varnames "first" and "second",
        // which only a table without the unique key can hold.
        QVERIFY(writeFixture(path, QStringLiteral(
            "create table Nodes (nodeId integer primary key, name text);\n"
            "create table SubObjects0 (objectindex integer not null, subindex integer not null, name integer, datatype integer not null, accesstype text not null, defaultvalue text, currentvalue text, pdomapping integer,lowlimit text, uplimit text, size integer, defaultineds integer, limitineds integer, refuseread integer, refusewrite integer, allowedaccesstypes text, implementation integer not null, varname text, description integer, category integer);\n"
            "insert into Nodes values (0, 'x');\n"
            "insert into SubObjects0 (objectindex, subindex, datatype, accesstype, implementation, varname) values (8192, 0, 5, 'ro', 0, 'first');\n"
            "insert into SubObjects0 (objectindex, subindex, datatype, accesstype, implementation, varname) values (8192, 0, 5, 'ro', 0, 'second')")));
        ObjectDataBase db;
        QVERIFY(db.openDataBase(path));
        // The merge is reported as exactly one warning.
        QCOMPARE(db.getLastWarnings().size(), 1);
        // Of the two rows only the later one, "second", is left.
        QCOMPARE(sqlColumn(db, QStringLiteral("select varname from SubObjects0 order by rowid")),
                 QStringList{QStringLiteral("second")});
        QVERIFY2(db.getLastWarnings().join('\n').contains(QStringLiteral("SubObjects0")),
                 qPrintable(db.getLastWarnings().join('\n')));
        // The rebuild that added the unique key left no _old table behind.
        QVERIFY(sqlColumn(db, QStringLiteral("select name from sqlite_master where name like '%_old'")).isEmpty());
    }

    // Rows whose keys are one once blank values take the normal form of the text form (a NULL
    // or blank item is the empty item, a NULL direction 0) would be one row of the text form:
    // the open keeps the last, as for any repeated key, and names table and key. The project
    // then saves in both forms.
    void blankKeysAreMergedAtOpen_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("remark");   // empty: none expected
        QTest::addColumn<QString>("rows");     // the table's rows after the open

        // The settings layout shared by the settings rows, with the table name filled in.
        const QString settings = QStringLiteral(
            "create table %1 (item text unique, value text);\n");
        // Two NULL items become one empty item, and the later row, "second", stays. VendorName is
        // a distinct item and stays as well.
        QTest::newRow("two NULL description items")
            << settings.arg(QStringLiteral("DescriptionSettings"))
                   + QStringLiteral("insert into DescriptionSettings values (NULL, 'first');\n"
                                    "insert into DescriptionSettings values (NULL, 'second');\n"
                                    "insert into DescriptionSettings values ('VendorName', 'Acme')")
            << QStringLiteral("DescriptionSettings") << QStringLiteral("item = \"\"")
            << QStringLiteral("|second");
        // NULL, a blank of a space and a tab, and the empty text all become the empty item. Of the
        // three rows the last one inserted, "c", is kept.
        QTest::newRow("NULL, empty and blank general items")
            << settings.arg(QStringLiteral("GeneralSettings"))
                   + QStringLiteral("insert into GeneralSettings values (NULL, 'a');\n"
                                    "insert into GeneralSettings values (' \t', 'b');\n"
                                    "insert into GeneralSettings values ('', 'c');\n"
                                    "insert into GeneralSettings values ('line0type', '1')")
            << QStringLiteral("GeneralSettings") << QStringLiteral("item = \"\"") << QStringLiteral("|c");
        // A blank of two spaces and NULL merge the same way, and "b" was inserted last.
        QTest::newRow("misc items")
            << settings.arg(QStringLiteral("MiscSettings"))
                   + QStringLiteral("insert into MiscSettings values ('  ', 'a');\n"
                                    "insert into MiscSettings values (NULL, 'b')")
            << QStringLiteral("MiscSettings") << QStringLiteral("item = \"\"") << QStringLiteral("|b");
        const QString pgns = QStringLiteral(
            "create table PGNs0 (number integer not null, priority integer, direction integer);\n");
        // A NULL direction counts as 0, so the two rows share number 65280 and direction 0. The
        // later row, priority 6, is kept.
        QTest::newRow("PGN with a NULL and a 0 direction")
            << pgns + QStringLiteral("insert into PGNs0 values (65280, 3, NULL);\n"
                                     "insert into PGNs0 values (65280, 6, 0)")
            << QStringLiteral("PGNs0") << QStringLiteral("number = 65280, direction = 0") << QStringLiteral("65280|6|0");
        // The same key written twice with no blank involved: a plain repeat, where the last row is
        // kept as well.
        QTest::newRow("PGN given twice in one direction")
            << pgns + QStringLiteral("insert into PGNs0 values (65280, 3, 85);\n"
                                     "insert into PGNs0 values (65280, 6, 85)")
            << QStringLiteral("PGNs0") << QStringLiteral("number = 65280, direction = 85") << QStringLiteral("65280|6|85");
        // Both '' and NULL directions become 0. The kept row is 'b', whose NULL direction shows
        // empty because the row check reads NULL as empty.
        QTest::newRow("SPN with a blank direction")
            << QStringLiteral("create table SPNs0 (pgnnumber integer not null, spnnumber integer not null, "
                              "varname text, direction integer);\n"
                              "insert into SPNs0 values (65280, 190, 'a', '');\n"
                              "insert into SPNs0 values (65280, 190, 'b', NULL)")
            << QStringLiteral("SPNs0") << QStringLiteral("pgnnumber = 65280, spnnumber = 190, direction = 0")
            << QStringLiteral("65280|190|b|");
        // CAN-ID 291, element 1, direction 119 given twice; 'b' stays.
        QTest::newRow("data elements given twice")
            << QStringLiteral("create table DataElements0 (canid integer not null, number integer not null, "
                              "varname text, direction integer);\n"
                              "insert into DataElements0 values (291, 1, 'a', 119);\n"
                              "insert into DataElements0 values (291, 1, 'b', 119)")
            << QStringLiteral("DataElements0") << QStringLiteral("canid = 291, number = 1, direction = 119")
            << QStringLiteral("291|1|b|119");

        // Keys that differ stay apart and are not named.
        QTest::newRow("distinct items")
            << settings.arg(QStringLiteral("MiscSettings"))
                   + QStringLiteral("insert into MiscSettings values ('a', '1');\n"
                                    "insert into MiscSettings values ('a ', '2');\n"
                                    "insert into MiscSettings values (NULL, '3')")
            << QStringLiteral("MiscSettings") << QString() << QStringLiteral("|3;a|1;a |2");
        // Different directions are different keys, so both rows stay and no warning is given.
        QTest::newRow("PGN in both directions")
            << pgns + QStringLiteral("insert into PGNs0 values (65280, 3, 85);\n"
                                     "insert into PGNs0 values (65280, 6, 119)")
            << QStringLiteral("PGNs0") << QString() << QStringLiteral("65280|3|85;65280|6|119");
        // The SPN number alone is no key: SPN 190 under two PGNs stays twice.
        QTest::newRow("one SPN in two PGNs")
            << QStringLiteral("create table SPNs0 (pgnnumber integer not null, spnnumber integer not null, "
                              "varname text, direction integer);\n"
                              "insert into SPNs0 values (65280, 190, 'a', 85);\n"
                              "insert into SPNs0 values (65281, 190, 'b', 85)")
            << QStringLiteral("SPNs0") << QString() << QStringLiteral("65280|190|a|85;65281|190|b|85");
    }

    void blankKeysAreMergedAtOpen()
    {
        QFETCH(QString, script);
        QFETCH(QString, table);
        QFETCH(QString, remark);
        QFETCH(QString, rows);

        const QString path = file(QStringLiteral("blankkeys.zvqp"));
        // Every row uses the same file name. The previous row's file is removed first, or
        // writeFixture would run this row's script on top of it.
        QFile::remove(path);
        QVERIFY(writeFixture(path, QStringLiteral("create table Nodes (nodeId integer primary key, name text);\n"
                                                  "insert into Nodes values (0, 'x');\n")
                                       + script));
        ObjectDataBase db;
        QVERIFY2(db.openDataBase(path), qPrintable(db.getLastError()));
        const QString warnings = db.getLastWarnings().join('\n');
        if (remark.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
        } else {
            // A merge gives one warning, naming the table with the file and then the merged key.
            QCOMPARE(db.getLastWarnings().size(), 1);
            QVERIFY2(warnings.contains(QStringLiteral("Table %1 of blankkeys.zvqp").arg(table))
                         && warnings.contains(remark),
                     qPrintable(warnings));
        }
        // The fixture's columns, in its order, as one text per row.
        const QString definition = script.section(QStringLiteral("create table %1 (").arg(table), 1, 1)
                                       .section(QLatin1Char(')'), 0, 0);
        // Each column of the fixture's definition becomes ifnull(column, ''), joined with '|', so
        // a PGNs0 row reads "65280|6|0". The definition is the text between "create table <name>
        // (" and the first ')', which works because the fixtures keep their column lists free of
        // parentheses.
        QStringList cells;
        for (const QString &column : definition.split(QLatin1Char(',')))
            cells.append(QStringLiteral("ifnull(%1, '')").arg(column.trimmed().section(QLatin1Char(' '), 0, 0)));
        const QString row = cells.join(QStringLiteral(" || '|' || "));
        // One text per stored row, NULLs shown as empty.
        QStringList stored = sqlColumn(db, QStringLiteral("select %1 from %2").arg(row, table));
        QStringList wanted = rows.split(QLatin1Char(';'));
        // The open completes the settings tables; only the fixture's items are compared.
        if (table.endsWith(QLatin1String("Settings"))) {
            // The open adds default items to settings tables. The stored rows are cut down to the
            // items the expected rows name, taken as the text before the first '|'.
            QStringList items;
            for (const QString &text : std::as_const(wanted))
                items.append(text.section(QLatin1Char('|'), 0, 0));
            stored.removeIf([&](const QString &text) { return !items.contains(text.section(QLatin1Char('|'), 0, 0)); });
        }
        // Both lists are sorted, since the order of rows is not part of the check.
        stored.sort();
        wanted.sort();
        QCOMPARE(stored, wanted);

        // Both forms save, and the text form opens again.
        QVERIFY2(db.saveDatabaseAsSql(file(QStringLiteral("blankkeys-saved.zvqp"))), qPrintable(db.getLastError()));
        const QString text = file(QStringLiteral("blankkeys.zvqt"));
        // The text form holds each normalized key once. Saving to it and opening it again shows
        // the merged rows fit that form.
        QVERIFY2(db.saveDatabaseAsText(text), qPrintable(db.getLastError()));
        ObjectDataBase reread;
        QVERIFY2(reread.openDataBase(text), qPrintable(reread.getLastError()));
    }

    // A value outside its column's range refuses the file, naming table, column and value, as
    // the text form refuses it naming the line; NULL and in-range values open as they are.
    void valueOutsideItsRangeIsRefused_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");   // empty: the file opens without remark

        // One sub-object row, with accesstype, pdomapping, limitineds and implementation filled
        // in, in that order, by each data row.
        const QString subObjects = QStringLiteral(
            "create table SubObjects0 (objectindex integer not null, subindex integer not null, datatype integer not null, "
            "accesstype text not null, pdomapping integer, limitineds integer, implementation integer not null);\n"
            "insert into SubObjects0 values (8192, 0, 7, %1, %2, %3, %4)");
        // 257 is outside 0 to 4. The message names table, column, value and the allowed range.
        QTest::newRow("PDO mapping beyond a byte") << subObjects.arg("'ro'", "257", "0", "0")
                                                    << "table SubObjects0 holds pdomapping = 257, outside 0 to 4";
        QTest::newRow("implementation") << subObjects.arg("'ro'", "1", "0", "7")
                                        << "table SubObjects0 holds implementation = 7, outside 0 to 3";
        QTest::newRow("limits switch") << subObjects.arg("'ro'", "1", "256", "0")
                                       << "table SubObjects0 holds limitineds = 256, outside 0 to 1";
        // Access types are matched as written: upper-case "RO" is not "ro".
        QTest::newRow("access type") << subObjects.arg("'RO'", "1", "0", "0")
                                     << "table SubObjects0 holds accesstype = \"RO\", not one of ro, wo, rw, rwr, rww or const";
        QTest::newRow("object code")
            << QStringLiteral("create table Objects0 (objectindex integer primary key, datatype integer not null, objecttype integer not null);\n"
                              "insert into Objects0 values (8192, 7, 263)")
            << "table Objects0 holds objecttype = 263, not one of 0, 2, 5, 6, 7, 8 or 9";
        // A PGN row with number, priority and direction filled in, in that order, by each data
        // row.
        const QString pgns = QStringLiteral("create table PGNs0 (number integer not null, priority integer, direction integer);\n"
                                            "insert into PGNs0 values (%1, %2, %3)");
        // 262144 is 2^18, one past the largest accepted number 262143.
        QTest::newRow("PGN number") << pgns.arg("262144", "6", "85") << "table PGNs0 holds number = 262144, outside 0 to 262143";
        QTest::newRow("PGN priority") << pgns.arg("65280", "8", "85") << "table PGNs0 holds priority = 8, outside 0 to 7";
        QTest::newRow("PGN direction") << pgns.arg("65280", "6", "1") << "table PGNs0 holds direction = 1, not one of 0, 85 or 119";
        // 524288 is 2^19, one past 524287.
        QTest::newRow("SPN number")
            << QStringLiteral("create table SPNs0 (pgnnumber integer not null, spnnumber integer not null, direction integer);\n"
                              "insert into SPNs0 values (65280, 524288, 85)")
            << "table SPNs0 holds spnnumber = 524288, outside 0 to 524287";
        // 2147483939 is 2^31 + 291. With bit 31 set it lies above 1073741823 (2^30 - 1), the
        // largest CAN-ID taken.
        QTest::newRow("CAN-ID with bit 31")
            << QStringLiteral("create table CANIDs0 (id integer not null, direction integer);\n"
                              "insert into CANIDs0 values (2147483939, 85)")
            << "table CANIDs0 holds id = 2147483939, outside 0 to 1073741823";
        QTest::newRow("UDS switch")
            << QStringLiteral("create table UDSSettings0 (sid integer not null, active integer, sessions text, userlevels text);\n"
                              "insert into UDSSettings0 values (16, 2, '1', '')")
            << "table UDSSettings0 holds active = 2, outside 0 to 1";
        // 4294967296 is 2^32, one past the largest 32-bit string id.
        QTest::newRow("string id beyond 32 bits")
            << QStringLiteral("create table Objects0 (objectindex integer primary key, name integer, datatype integer not null, objecttype integer not null);\n"
                              "insert into Objects0 values (8192, 4294967296, 7, 7)")
            << "table Objects0 holds name = 4294967296, outside 0 to 4294967295";

        // Plain paths: every range's own values, NULLs, and the extended flag of a CAN-ID.
        QTest::newRow("sub-object in range") << subObjects.arg("'rww'", "4", "1", "3") << QString();
        // NULL pdomapping and limitineds pass, because a missing value is not out of range.
        QTest::newRow("sub-object NULLs") << subObjects.arg("'const'", "NULL", "NULL", "0") << QString();
        // The top of each PGN range: number 262143, priority 7, direction 119.
        QTest::newRow("PGN in range") << pgns.arg("262143", "7", "119") << QString();
        QTest::newRow("PGN without direction") << pgns.arg("65280", "NULL", "NULL") << QString();
        // 1073741823 is the top of the CAN-ID range and is still accepted.
        QTest::newRow("extended CAN-ID")
            << QStringLiteral("create table CANIDs0 (id integer not null, direction integer);\n"
                              "insert into CANIDs0 values (1073741823, 85)")
            << QString();
    }

    void valueOutsideItsRangeIsRefused()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);

        // Each row writes its own file, named after the data tag with spaces replaced by
        // underscores.
        const QString path = file(QStringLiteral("range-%1.zvqp").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(writeFixture(path, QStringLiteral("create table Nodes (nodeId integer primary key, name text);\n"
                                                  "insert into Nodes values (0, 'x');\n")
                                       + script));
        ObjectDataBase db;
        const bool opened = db.openDataBase(path);
        if (message.isEmpty()) {
            // An accepted file opens with no warning either.
            QVERIFY2(opened, qPrintable(db.getLastError()));
            QVERIFY2(db.getLastWarnings().isEmpty(), qPrintable(db.getLastWarnings().join('\n')));
            return;
        }
        QVERIFY(!opened);
        // The error starts with the file name and " is no valid project file: ", followed by the
        // row's message.
        QVERIFY2(db.getLastError().contains(QFileInfo(path).fileName() + QLatin1String(" is no valid project file: ") + message),
                 qPrintable(db.getLastError()));
    }

    // The direction correction of older files gives each SPN its PGN's direction; an SPN that
    // would then stand twice keeps one row, and the open names the other.
    void spnDirectionsCorrectedWithoutDoubles()
    {
        const QString path = file(QStringLiteral("spndirections.zvqp"));
        // PGN 65280 has direction 85. SPN 190 has a NULL row and an 85 row, SPN 191 a NULL row and
        // a 119 row, and SPN 192 only a NULL row.
        QVERIFY(writeFixture(path, QStringLiteral(
            "create table Nodes (nodeId integer primary key, name text);\n"
            "create table GeneralSettings (item text unique, value text);\n"
            "create table PGNs0 (number integer not null, direction integer);\n"
            "create table SPNs0 (pgnnumber integer not null, spnnumber integer not null, varname text, direction integer);\n"
            "insert into Nodes values (0, 'x');\n"
            "insert into GeneralSettings values ('line0type', '2');\n"
            "insert into PGNs0 values (65280, 85);\n"
            "insert into SPNs0 values (65280, 190, 'a', NULL);\n"
            "insert into SPNs0 values (65280, 190, 'b', 85);\n"
            "insert into SPNs0 values (65280, 191, 'c', NULL);\n"
            "insert into SPNs0 values (65280, 191, 'd', 119);\n"
            "insert into SPNs0 values (65280, 192, 'e', NULL)")));
        ObjectDataBase db;
        QVERIFY2(db.openDataBase(path), qPrintable(db.getLastError()));
        // Once every SPN takes direction 85, SPNs 190 and 191 each stand twice. The later rows, b
        // and d, are kept, and SPN 192 just gains the direction.
        QCOMPARE(sqlColumn(db, QStringLiteral("select spnnumber || varname || direction from SPNs0 order by spnnumber")),
                 (QStringList{QStringLiteral("190b85"), QStringLiteral("191d85"), QStringLiteral("192e85")}));
        const QString warnings = db.getLastWarnings().join('\n');
        // There is one warning for each SPN that lost a row: 190 and 191, none for 192.
        QCOMPARE(db.getLastWarnings().size(), 2);
        QVERIFY2(warnings.contains(QStringLiteral("SPN 190 of PGN 65280 on line 0"))
                     && warnings.contains(QStringLiteral("SPN 191 of PGN 65280 on line 0")),
                 qPrintable(warnings));
        QVERIFY(db.saveDatabaseAsText(file(QStringLiteral("spndirections.zvqt"))));
        // After the save the warning list is empty, because the corrected project gives nothing
        // more to report.
        QVERIFY2(db.getLastWarnings().isEmpty(), qPrintable(db.getLastWarnings().join('\n')));
    }

    void repeatedStringsAreFolded()
    {
        // Older versions stored a text once per use, and the empty text also as NULL: every
        // string id column must still read the same text once the repeats share one row.
        const QString path = file(QStringLiteral("repeated.zvqp"));
        // Strings ids 1, 2 and 7 hold Speed, 5 and 11 hold Load, 3 and 9 are NULL, and 4 is the
        // empty text. Objects 8192 to 8194 name ids 2, 7 and 11 and describe with 3, 4 and 9, so
        // each text is reached through more than one id.
        QVERIFY(writeFixture(path, QStringLiteral(
            "create table Strings (id integer primary key, string text);\n"
            "create table Nodes (nodeId integer primary key, name text);\n"
            "create table Objects0 (objectindex integer primary key, name integer, datatype integer not null, objecttype integer not null, description integer);\n"
            "create table SubObjects0 (objectindex integer not null, subindex integer not null, name integer, datatype integer not null, accesstype text not null, implementation integer not null, description integer, denotation integer);\n"
            "create table PGNs0 (number integer not null, name integer, desc integer);\n"
            "insert into Strings values (1, 'Speed'), (2, 'Speed'), (3, NULL), (4, ''), (5, 'Load'), (7, 'Speed'), (9, NULL), (11, 'Load');\n"
            "insert into Nodes values (0, 'x');\n"
            "insert into Objects0 values (8192, 2, 7, 7, 3), (8193, 7, 7, 7, 4), (8194, 11, 7, 7, 9);\n"
            "insert into SubObjects0 values (8192, 0, 1, 7, 'ro', 0, 9, 7), (8194, 0, 11, 7, 'rw', 0, 5, 4);\n"
            "insert into PGNs0 values (65280, 7, 11)")));

        // Runs on the opened project and again on its saved copy. A QCOMPARE inside the lambda
        // returns from the lambda only, hence the check of currentTestFailed after the first call.
        const auto checkTexts = [this](ObjectDataBase &db) {
            QCOMPARE(db.getIndexName(0, 0x2000), QStringLiteral("Speed"));
            // 0x2001 (8193) names id 7, another Speed row.
            QCOMPARE(db.getIndexName(0, 0x2001), QStringLiteral("Speed"));
            QCOMPARE(db.getIndexName(0, 0x2002), QStringLiteral("Load"));
            ObjectDataBase::INDEX_DATA_T object;
            for (quint16 index : {0x2000, 0x2001, 0x2002}) {
                QVERIFY(db.getIndex(0, index, object));
                // Descriptions 3, 4 and 9 are NULL or empty, and all read empty.
                QVERIFY2(object.description.isEmpty(), qPrintable(object.description));
            }
            ObjectDataBase::SUBINDEX_DATA_T sub;
            QVERIFY(db.getSubIndex(0, 0x2000, 0, sub));
            QCOMPARE(sub.name, QStringLiteral("Speed"));
            QVERIFY(sub.description.isEmpty());
            // Denotation id 7 is Speed.
            QCOMPARE(sub.denotation, QStringLiteral("Speed"));
            QVERIFY(db.getSubIndex(0, 0x2002, 0, sub));
            QCOMPARE(sub.name, QStringLiteral("Load"));
            // The description of sub-object 0x2002 is id 5, Load; its denotation is id 4, the
            // empty text.
            QCOMPARE(sub.description, QStringLiteral("Load"));
            QVERIFY(sub.denotation.isEmpty());
            // The PGN's name id 7 and desc id 11 still read Speed and Load.
            QCOMPARE(sqlColumn(db, QStringLiteral("select s.string from PGNs0 p join Strings s on s.id = p.name "
                                                  "union all select s.string from PGNs0 p join Strings s on s.id = p.desc")),
                     (QStringList{QStringLiteral("Speed"), QStringLiteral("Load")}));
            // One row per text, no NULL text, and the index that keeps it so.
            QCOMPARE(sqlColumn(db, QStringLiteral("select string from Strings order by string")),
                     (QStringList{QString(), QStringLiteral("Load"), QStringLiteral("Speed")}));
            // NULL texts are folded into the empty one, so no NULL row remains.
            QCOMPARE(sqlColumn(db, QStringLiteral("select count(*) from Strings where string is null")),
                     QStringList{QStringLiteral("0")});
            // There must be one unique index whose only column is string. It keeps a repeated text
            // from getting a second row.
            QCOMPARE(sqlColumn(db, QStringLiteral(
                         "select count(*) from pragma_index_list('Strings') as l where l.\"unique\" = 1 "
                         "and (select group_concat(name) from pragma_index_info(l.name)) = 'string'")),
                     QStringList{QStringLiteral("1")});
            // Every id a column holds has its row.
            for (const char *reference : {"select name from Objects0", "select description from Objects0",
                                          "select name from SubObjects0", "select description from SubObjects0",
                                          "select denotation from SubObjects0"})
                QCOMPARE(sqlColumn(db, QStringLiteral("select count(*) from (%1) as r where r.%2 not in (select id from Strings)")
                                           .arg(QLatin1String(reference), QString::fromLatin1(reference).section(' ', 1, 1))),
                         QStringList{QStringLiteral("0")});
            // New texts and known ones find their one row.
            const quint32 speed = db.getStringId(QStringLiteral("Speed"));
            // getStringId on a known text returns the id of its one row, and that id reads back
            // the same text.
            QCOMPARE(db.getString(speed), QStringLiteral("Speed"));
            // Objects 8192 and 8193 started with ids 2 and 7 and now share one.
            QCOMPARE(sqlColumn(db, QStringLiteral("select count(distinct name) from Objects0 where objectindex in (8192, 8193)")),
                     QStringList{QStringLiteral("1")});
            // A null and an empty QString get the same id.
            QCOMPARE(db.getStringId(QString()), db.getStringId(QStringLiteral("")));
        };

        ObjectDataBase db;
        QVERIFY2(db.openDataBase(path), qPrintable(db.getLastError()));
        // Folding is no loss: nothing to warn about.
        QVERIFY2(db.getLastWarnings().isEmpty(), qPrintable(db.getLastWarnings().join('\n')));
        checkTexts(db);
        // Stops before the save, so one failure is not reported twice through the saved copy.
        if (QTest::currentTestFailed())
            return;

        const QString saved = file(QStringLiteral("repeated-saved.zvqp"));
        // After the save and a reopen, the same texts must pass the same checks.
        QVERIFY(db.saveDatabaseAsSql(saved));
        ObjectDataBase again;
        QVERIFY2(again.openDataBase(saved), qPrintable(again.getLastError()));
        checkTexts(again);
    }

    void missingLineTypeIsDerived_data()
    {
        QTest::addColumn<QString>("createToolVersion");
        QTest::addColumn<int>("objects");
        QTest::addColumn<int>("pgns");
        QTest::addColumn<QString>("expected");
        // With no line0type stored, more objects than PGNs give 1 (CANopen, as
        // unknownLineTypeRefused's message lists the types).
        QTest::newRow("more objects") << "4.0.1" << 2 << 1 << "1";
        // Otherwise the type is 2 (J1939), also when both counts are 0.
        QTest::newRow("more pgns") << "4.0.1" << 0 << 1 << "2";
        QTest::newRow("neither") << "4.0.1" << 0 << 0 << "2";
        // When CreateToolVersion holds the CANopen edition's application name instead of a
        // version, the type is 1, although the line has one PGN and no objects.
        QTest::newRow("edition in version item") << "CANopen Zymoplan" << 0 << 1 << "1";
    }

    void missingLineTypeIsDerived()
    {
        QFETCH(QString, createToolVersion);
        QFETCH(int, objects);
        QFETCH(int, pgns);
        QFETCH(QString, expected);
        // The fixture has DatabaseVersion but no GeneralSettings table at all, so the open has to
        // supply line0type.
        QString script = QStringLiteral(
            "create table Nodes (nodeId integer primary key, name text);\n"
            "create table Objects0 (objectindex integer primary key, name integer, datatype integer not null, objecttype integer not null, description integer, category integer);\n"
            "create table PGNs0 (number integer not null, edp_dp_key integer, priority integer, cycletime_ms integer, inhibittime_ms integer, mappingcount integer, direction integer, name integer, desc integer);\n"
            "create table MiscSettings (item text unique, value text);\n"
            "insert into Nodes values (0, 'x');\n"
            "insert into MiscSettings values ('DatabaseVersion', '106');\n"
            "insert into MiscSettings values ('CreateToolVersion', '%1');\n").arg(createToolVersion);
        // Objects from 0x2000 upwards and PGNs from 0xFF00 upwards with direction 85, one per
        // count.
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

    void unknownLineTypeRefused_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("opens");
        // Both file forms take the same list of values.
        for (const char *suffix : {"zvqp", "zvqt"}) {
            // Only the plain decimals 0, 1, 2, 4 and 5 are taken. Hex "0x1", "1.0", a negative
            // number and unassigned numbers are refused.
            for (const char *type : {"99", "-1", "3", "7", "x", "0x1", "1.0"})
                QTest::addRow("%s %s refused", suffix, type) << suffix << type << false;
            // 0 is the line whose protocol is not chosen yet, as the EnergyBus edition adds it.
            for (const char *type : {"0", "1", "2", "4", "5"})
                QTest::addRow("%s %s", suffix, type) << suffix << type << true;
        }
    }

    void unknownLineTypeRefused()
    {
        // A type no page or generator knows is no line to show or generate: the open is
        // refused, naming the line, and the open project stays.
        QFETCH(QString, suffix);
        QFETCH(QString, stored);
        QFETCH(bool, opens);
        // The data tag goes into the file name, with spaces replaced.
        const QString path = file(QStringLiteral("type-%1.%2").arg(QTest::currentDataTag(), suffix).replace(QLatin1Char(' '), QLatin1Char('_')));
        {
            // The source project lives in its own block, so it is gone before db opens the file.
            ObjectDataBase source;
            QVERIFY(source.createNewDataBase());
            QVERIFY(source.addNode(3, ObjectDataBase::NODE_DATA_T()));
            QVERIFY(source.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
            QVERIFY(source.setGeneralSetting(QStringLiteral("line3type"), stored));
            QVERIFY(suffix == QLatin1String("zvqt") ? source.saveDatabaseAsText(path) : source.saveDatabase(path));
        }
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
        // The text form is opened through openTextDataBase, the SQLite form through openDataBase.
        const bool opened = suffix == QLatin1String("zvqt") ? db.openTextDataBase(path) : db.openDataBase(path);
        QCOMPARE(opened, opens);
        if (opens) {
            // An accepted type reads back as stored.
            QCOMPARE(db.getGeneralSetting(QStringLiteral("line3type")), stored);
            return;
        }
        // The refusal names the line, the stored value and the setting's item, then lists every
        // accepted type.
        QCOMPARE(db.getLastError(), QStringLiteral("Line 3 has the type \"%1\" (GeneralSettings line3type), which is none of "
                                                   "0 (no protocol), 1 (CANopen), 2 (J1939), 4 (raw CAN) and 5 (CANopen and J1939).")
                                        .arg(stored));
        // The refused open kept the earlier project, object 0x2000 included.
        QVERIFY(db.hasIndex(0, 0x2000));
    }

    void editionCheck_data()
    {
        // The edition that saves, the line0type it saves, the edition that opens, and whether the
        // open is accepted.
        QTest::addColumn<QString>("savedBy");
        QTest::addColumn<QString>("lineType");
        QTest::addColumn<QString>("openedBy");
        QTest::addColumn<bool>("accepted");
        // The CANopen edition refuses a J1939 line and a mixed CANopen and J1939 line.
        QTest::newRow("J1939 line in CANopen edition") << "J1939 Zymoplan" << "2" << "CANopen Zymoplan" << false;
        QTest::newRow("mixed line in CANopen edition") << "J1939 Zymoplan" << "5" << "CANopen Zymoplan" << false;
        // A CANopen line is taken even from a file the J1939 edition saved.
        QTest::newRow("CANopen line from J1939 edition") << "J1939 Zymoplan" << "1" << "CANopen Zymoplan" << true;
        // With the J1939 edition, "0x1" ends in the wrong-tool refusal checked below.
        QTest::newRow("CANopen line in J1939 edition") << "CANopen Zymoplan" << "0x1" << "J1939 Zymoplan" << false;
        QTest::newRow("J1939 line in J1939 edition") << "CANopen Zymoplan" << "2" << "J1939 Zymoplan" << true;
        // The CAN edition takes every line type tried here.
        QTest::newRow("CAN edition takes all") << "J1939 Zymoplan" << "5" << "CAN Zymoplan" << true;
        QTest::newRow("same edition") << "CANopen Zymoplan" << "2" << "CANopen Zymoplan" << true;
    }

    void editionCheck()
    {
        QFETCH(QString, savedBy);
        QFETCH(QString, lineType);
        QFETCH(QString, openedBy);
        QFETCH(bool, accepted);
        // The file is saved under savedBy. The open below runs under openedBy, which cleanup
        // resets afterwards.
        const QString path = savedProject(QStringLiteral("edition.zvqp"), savedBy, lineType);
        QVERIFY(!path.isEmpty());

        QCoreApplication::setApplicationName(openedBy);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("kept")));
        // wrongTool fires once for a refused file and not at all for an accepted one.
        QSignalSpy wrongTool(&db, &ObjectDataBase::wrongTool);
        QCOMPARE(db.openDataBase(path), accepted);
        QCOMPARE(wrongTool.count(), accepted ? 0 : 1);
        // An accepted open leaves no error text.
        QCOMPARE(db.getLastError(), accepted ? QString() : QStringLiteral("File was not created with this tool."));
        // A refused file leaves the open project as it was.
        QCOMPARE(db.getGeneralSetting(QStringLiteral("marker")), accepted ? QString() : QStringLiteral("kept"));
    }

    void failedOpenKeepsProject_data()
    {
        // Each row gives a file name, bytes to write and an SQL script. A null byte array writes
        // no file.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("script");
        QTest::newRow("missing") << "missing.zvqp" << QByteArray() << QString();
        // An empty name means an empty path, not a file in the temporary folder.
        QTest::newRow("empty path") << "" << QByteArray() << QString();
        QTest::newRow("folder") << "afolder" << QByteArray() << QString();
        QTest::newRow("no database") << "text.zvqp" << QByteArray("just some text, no SQLite at all\n") << QString();
        QTest::newRow("empty file") << "empty.zvqp" << QByteArray("") << QString();
        QTest::newRow("no Nodes table") << "nonodes.zvqp" << QByteArray()
                                        << "create table Other (a integer);\ninsert into Other values (1)";
        QTest::newRow("no nodes") << "zeronodes.zvqp" << QByteArray()
                                  << "create table Nodes (nodeId integer primary key, name text)";
        // Nodes has no primary key here, so line number 300 can be stored.
        QTest::newRow("line number out of range") << "bignode.zvqp" << QByteArray()
                                                  << "create table Nodes (nodeId integer, name text);\ninsert into Nodes values (300, 'x')";
        // nodeId has no type, so text can be stored there. Text that looks like a statement must
        // be refused as no number, not run.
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
        // isNull tells the rows apart: QByteArray() writes nothing, while QByteArray("") creates
        // an empty file.
        if (!content.isNull()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        if (!script.isEmpty())
            QVERIFY(writeFixture(path, script));

        ObjectDataBase db;
        // The project is saved under a name of its own before the attempt, so its path is known
        // for the comparison below.
        const QString project = file(QStringLiteral("before-%1.zvqp").arg(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("kept")));
        QVERIFY(db.saveDatabaseAsSql(project));
        // The working copies present before the attempt. A failed open must leave exactly these.
        const QStringList copiesBefore = workingCopies();
        QSignalSpy changes(&db, &ObjectDataBase::updateNotify);

        QVERIFY(!db.openDataBase(path));
        // The reason reaches the caller; a refused project file is named in it.
        QVERIFY(!db.getLastError().isEmpty());
        // A named SQLite-form path must appear in the error. Empty paths and the text form are not
        // held to it.
        if (!name.isEmpty() && !name.endsWith(QLatin1String("zvqt")))
            QVERIFY2(db.getLastError().contains(QFileInfo(path).fileName()), qPrintable(db.getLastError()));
        // A refused open sends no change notice.
        QVERIFY(changes.isEmpty());
        QCOMPARE(db.getProjectPath(), project);
        QCOMPARE(workingCopies(), copiesBefore);
        // Still the same, usable project.
        QCOMPARE(db.getGeneralSetting(QStringLiteral("marker")), QStringLiteral("kept"));
        // The kept project still accepts writes.
        QVERIFY(db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("changed")));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("marker")), QStringLiteral("changed"));
        QCOMPARE(db.getNodeList(), QList<quint8>{0});
    }

    void corruptFileIsRefused()
    {
        const QString path = savedProject(QStringLiteral("corrupt.zvqp"), QStringLiteral("CANopen Zymoplan"), QStringLiteral("1"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The file must reach past the pages overwritten below, so the damage lands inside it.
        QVERIFY(f.size() > 3 * 4096);
        // Scribble over the b-tree pages after the schema page.
        f.seek(4096 + 16);
        // 8192 bytes are written from 16 bytes into the second 4096-byte page, covering the pages
        // that follow the first.
        f.write(QByteArray(2 * 4096, '\x5a'));
        f.close();

        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("marker"), QStringLiteral("kept")));
        // The damaged file is refused, and the project open before stays.
        QVERIFY(!db.openDataBase(path));
        QCOMPARE(db.getGeneralSetting(QStringLiteral("marker")), QStringLiteral("kept"));
    }

    // Files built to act when opened or saved. For each: the open succeeds or is refused with a
    // message, no statement of the file runs (the marker table stays empty), the file keeps
    // every byte, and a save writes only the schema's own tables.
    void hostileFile_data()
    {
        // The script that writeFixture runs on a saved project, and whether the open must succeed.
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("opens");

        // Marker starts empty. Any row in it afterwards means a statement of the file ran.
        const QString marker = QStringLiteral("create table Marker (x);\n");
        // The trigger would fire on inserts into GeneralSettings, which hostileFile makes after
        // the open. The open succeeds, and Marker must stay empty.
        QTest::newRow("trigger") << marker + "create trigger t1 after insert on GeneralSettings begin insert into Marker values (1); delete from SubObjects0; end" << true;
        // SQLite builds a trigger from its SQL whatever the type says; typed as a table the
        // schema is malformed and the file is refused.
        for (const char *type : {"Trigger", "TRIGGER", "tRiGgEr", "table"}) {
            // writable_schema lets the type column of sqlite_master be rewritten. Any casing of
            // "trigger" still builds a trigger and the open succeeds; "table" makes the schema
            // malformed and the open is refused.
            QTest::newRow(qPrintable(QStringLiteral("trigger typed %1").arg(QLatin1String(type))))
                << marker + "create trigger t2 after update on MiscSettings begin insert into Marker values (2); delete from SubObjects0; end;\n"
                            "PRAGMA writable_schema = ON;\n"
                            "update sqlite_master set type = '" + QLatin1String(type) + "' where name = 't2';\n"
                            "PRAGMA writable_schema = OFF"
                << (qstrcmp(type, "table") != 0);
        }
        // A trigger body that calls load_extension on a path that does not exist.
        QTest::newRow("trigger calling load_extension")
            << marker + "create trigger t3 after update on Nodes begin select load_extension('/nonexistent/evil'); insert into Marker values (3); end" << true;
        // A view takes the place of GeneralSettings and answers line0type 1 to reads.
        QTest::newRow("view shadowing a settings table")
            << marker + "drop table GeneralSettings;\ncreate view GeneralSettings as select 'line0type' as item, '1' as value" << true;
        // A view recorded as a table makes the schema malformed, and the open is refused.
        QTest::newRow("view typed as table")
            << marker + "create view Groups2 as select * from Nodes;\nPRAGMA writable_schema = ON;\n"
                        "update sqlite_master set type = 'table' where name = 'Groups2';\n"
                        "PRAGMA writable_schema = OFF"
            << false;
        // Connections is dropped and created again as an fts5 virtual table, with a comment in
        // place of the space between CREATE and VIRTUAL.
        QTest::newRow("virtual table with a comment")
            << marker + "drop table Connections;\nCREATE/**/VIRTUAL TABLE Connections USING fts5(prodnode, prodindex)" << true;
        // A virtual table next to the schema's tables, again with a comment after CREATE.
        QTest::newRow("virtual table of another name")
            << marker + "CREATE /* x */ VIRTUAL TABLE Extra USING rtree(id, a, b)" << true;
        // Groups is rebuilt with a CHECK constraint that calls load_extension.
        QTest::newRow("check constraint calling a function")
            << marker + "drop table Groups;\ncreate table Groups (name text check (load_extension('/nonexistent/evil') is null), nodeidlist text)" << true;
        // Groups is rebuilt with a generated column computed from another column, and a row is
        // inserted so the expression has a value to work on.
        QTest::newRow("generated column calling a function")
            << marker + "drop table Groups;\ncreate table Groups (nodeidlist text, name text generated always as (upper(nodeidlist)) virtual);\n"
                        "insert into Groups (nodeidlist) values ('1')"
            << true;
        // An index over expressions on Nodes.
        QTest::newRow("expression index")
            << marker + "create index evil on Nodes (abs(nodeId), substr(name, 1, 2))" << true;
        // Sub-index 300 does not fit in a byte.
        QTest::newRow("sub-index out of range")
            << marker + "insert into SubObjects0 (objectindex, subindex, datatype, accesstype, implementation) values (8192, 300, 5, 'ro', 0)" << false;
        // 70000 lies above 65535, the largest 16-bit object index.
        QTest::newRow("object index out of range")
            << marker + "insert into Objects0 (objectindex, name, datatype, objecttype) values (70000, 0, 7, 7)" << false;
        // Saves drop 254 and 255, so a project held there would be lost; lines end at 31.
        QTest::newRow("clipboard line") << marker + "insert into Nodes (nodeId, name) values (254, 'clip')" << false;
        QTest::newRow("line 32") << marker + "insert into Nodes (nodeId, name) values (32, 'far')" << false;
        QTest::newRow("line repeated 1000 times")
            << marker + "create table NodesCopy as select * from Nodes;\ndrop table Nodes;\n"
                        "alter table NodesCopy rename to Nodes;\n"
                        "with recursive c(i) as (select 1 union all select i + 1 from c where i < 999) "
                        "insert into Nodes select n.* from Nodes n, c where n.nodeId = 0"
            << false;
        // Each field of the records is as wide as the project keeps it: a wider number or a
        // fraction would be read as another value.
        QTest::newRow("data type beyond 16 bits")
            << marker + "insert into SubObjects0 (objectindex, subindex, datatype, accesstype, implementation) values (8192, 1, 65543, 'ro', 0)" << false;
        // The fraction 5.7 in the datatype field.
        QTest::newRow("fraction in a whole-number field")
            << marker + "insert into SubObjects0 (objectindex, subindex, datatype, accesstype, implementation) values (8192, 1, 5.7, 'ro', 0)" << false;
        // The text 'two' in the implementation field.
        QTest::newRow("text in a whole-number field")
            << marker + "insert into SubObjects0 (objectindex, subindex, datatype, accesstype, implementation) values (8192, 1, 7, 'ro', 'two')" << false;
        // hex(zeroblob(8500000)) gives 17,000,000 zero digits. Replacing each "00" with "ab" keeps
        // that length, 17,000,000 bytes, above 16 MiB (16,777,216 bytes).
        QTest::newRow("oversized text")
            << marker + "insert into GeneralSettings values ('big', replace(hex(zeroblob(8500000)), '00', 'ab'))" << false;
    }

    void hostileFile()
    {
        QFETCH(QString, script);
        QFETCH(bool, opens);
        // The base project is saved, then opened and saved again with object 0x2000 named "kept
        // object", so a file that opens can be checked for its own data.
        const QString path = savedProject(QStringLiteral("hostile-%1.zvqp").arg(QTest::currentDataTag()).replace(' ', '_'),
                                          QStringLiteral("CANopen Zymoplan"), QStringLiteral("1"));
        QVERIFY(!path.isEmpty());
        {
            ObjectDataBase setup;
            QVERIFY(setup.openDataBase(path));
            ObjectDataBase::INDEX_DATA_T object;
            object.name = QStringLiteral("kept object");
            QVERIFY(setup.addIndex(0, 0x2000, object));
            QVERIFY(setup.saveDatabaseAsSql(path));
        }
        // Skips the row where this SQLite build cannot create the fixture, for instance when it
        // lacks fts5, rtree or generated columns.
        if (!writeFixture(path, script))
            QSKIP("this SQLite cannot build the fixture");
        // The bytes after the fixture and before any open; the open must not change them.
        const QByteArray before = readAll(path);
        QVERIFY(!before.isEmpty());

        ObjectDataBase db;
        QElapsedTimer timer;
        timer.start();
        const bool opened = db.openDataBase(path);
        QCOMPARE(opened, opens);
        // The refusal time of the thousand-line row is printed for inspection only; nothing checks
        // it.
        if (!opened && QByteArray(QTest::currentDataTag()).startsWith("line repeated"))
            qInfo().noquote() << "refusal of repeated lines:" << timer.elapsed() << "ms";
        if (!opened) {
            // A refused file is named in the error.
            QVERIFY2(db.getLastError().contains(QFileInfo(path).fileName()), qPrintable(db.getLastError()));
            qInfo().noquote() << "refused:" << db.getLastError();
        } else {
            ObjectDataBase::INDEX_DATA_T object;
            QVERIFY(db.getIndex(0, 0x2000, object));
            QCOMPARE(object.name, QStringLiteral("kept object"));
            // What the file's SQL would do on a write: none of it may happen.
            QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
            // These writes and the save touch GeneralSettings, Nodes and MiscSettings, the tables
            // the fixtures' triggers watch.
            QVERIFY(db.setGeneralSetting(QStringLiteral("newitem"), QStringLiteral("x")));
            QVERIFY(db.addNode(3, ObjectDataBase::NODE_DATA_T()));
            const QString saved = file(QStringLiteral("saved-%1.zvqp").arg(QTest::currentDataTag()).replace(' ', '_'));
            QVERIFY(db.saveDatabaseAsSql(saved));
            // The object still reads after the save.
            QVERIFY(db.getIndex(0, 0x2000, object));

            // The saved file holds the schema's tables with the schema's definitions only.
            const QStringList entries = schemaOf(saved);
            // Each entry of the saved file must be a schema table or one of the schema's indexes.
            for (const QString &entry : entries) {
                const QString type = entry.section(QLatin1Char('|'), 0, 0);
                const QString name = entry.section(QLatin1Char('|'), 1, 1);
                const QString sql = entry.section(QLatin1Char('|'), 2);
                // Indexes SQLite makes for unique and primary keys have no SQL of their own and
                // are skipped.
                if (type == QLatin1String("index") && name.startsWith(QLatin1String("sqlite_autoindex_")))
                    continue;
                int line = -1;
                if (type == QLatin1String("index")) {
                    // The schema's own lookup index of a table, nothing else.
                    const ProjectSchema::Table *indexed = ProjectSchema::tableOf(name.section(QLatin1Char('_'), 0, 0), &line);
                    QVERIFY2(indexed, qPrintable(name));
                    // sqlite_master keeps a create statement with its opening keywords upper-cased
                    // and without "if not exists". The schema's statement is turned the same way
                    // before comparing, for tables below as well.
                    QCOMPARE(sql, ProjectSchema::indexStatement(*indexed, line).replace(QStringLiteral("create index if not exists"), QStringLiteral("CREATE INDEX")));
                    continue;
                }
                // Anything still here that is not a table, such as a view or a trigger, fails the
                // test.
                QCOMPARE(type, QStringLiteral("table"));
                const ProjectSchema::Table *table = ProjectSchema::tableOf(name, &line);
                QVERIFY2(table, qPrintable(name));
                QCOMPARE(sql, ProjectSchema::createStatement(*table, line).replace(QStringLiteral("create table if not exists"), QStringLiteral("CREATE TABLE")));
            }
        }
        // The opened file still holds its bytes, and Marker its zero rows. A -1 from markerRows
        // would mean Marker could not be read.
        QCOMPARE(readAll(path), before);
        QCOMPARE(markerRows(path), 0);
    }

    // A project file whose object table has a column named to end the quoting of a statement.
    void craftedColumnNameLeavesNamesIntact()
    {
        // A project with objects 0x2000 and 0x2001, named from the index in hex: "object 2000" and
        // "object 2001".
        const QString path = savedProject(QStringLiteral("crafted.zvqp"), QStringLiteral("CANopen Zymoplan"), QStringLiteral("1"));
        {
            ObjectDataBase setup;
            QVERIFY(setup.openDataBase(path));
            for (quint16 index : {0x2000, 0x2001}) {
                ObjectDataBase::INDEX_DATA_T object;
                object.name = QStringLiteral("object %1").arg(index, 0, 16);
                QVERIFY(setup.addIndex(0, index, object));
            }
            QVERIFY(setup.saveDatabaseAsSql(path));
        }
        // A column whose name holds a double quote, "= 0" and a comment marker is added to
        // Objects0.
        QVERIFY(writeFixture(path, QStringLiteral("alter table Objects0 add column \"name\"\" = 0 --\" integer")));

        ObjectDataBase db;
        QVERIFY(db.openDataBase(path));
        // The open warns about the column by its name.
        QVERIFY2(db.getLastWarnings().join('\n').contains(QStringLiteral("name\" = 0 --")), qPrintable(db.getLastWarnings().join('\n')));
        // The column is left out of the table.
        QVERIFY(!db.tableColumns(QStringLiteral("Objects0")).contains(QStringLiteral("name\" = 0 --")));
        // The result of getIndex is ignored, so a lost name shows in the comparison of the list
        // itself.
        const auto names = [&db]() {
            QStringList list;
            for (quint16 index : {0x2000, 0x2001}) {
                ObjectDataBase::INDEX_DATA_T object;
                db.getIndex(0, index, object);
                list << object.name;
            }
            return list;
        };
        const QStringList expected{QStringLiteral("object 2000"), QStringLiteral("object 2001")};
        QCOMPARE(names(), expected);
        const QString text = file(QStringLiteral("crafted.zvqt"));
        // Saved under the text suffix and then the SQLite one, the names must stay as they were,
        // and the text file must open again with them.
        QVERIFY(db.saveDatabase(text));
        QCOMPARE(names(), expected);
        QVERIFY(db.saveDatabase(file(QStringLiteral("crafted-saved.zvqp"))));
        QCOMPARE(names(), expected);

        ObjectDataBase fromText;
        QVERIFY(fromText.openDataBase(text));
        ObjectDataBase::INDEX_DATA_T object;
        QVERIFY(fromText.getIndex(0, 0x2001, object));
        QCOMPARE(object.name, QStringLiteral("object 2001"));
    }

    void saveKeepsBackupOfPreviousSave()
    {
        const QString path = file(QStringLiteral("twice.zvqp"));
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("state"), QStringLiteral("first")));
        // The first save has no earlier file, so there is no .bak yet.
        QVERIFY(db.saveDatabaseAsSql(path));
        QVERIFY(!QFile::exists(path + QLatin1String(".bak")));
        QVERIFY(db.setGeneralSetting(QStringLiteral("state"), QStringLiteral("second")));
        // The second save keeps the file as it was, state "first", at path + ".bak".
        QVERIFY(db.saveDatabase(QString())); // empty path: the project's own
        {
            ObjectDataBase backup;
            QVERIFY(backup.openDataBase(path + QLatin1String(".bak")));
            QCOMPARE(backup.getGeneralSetting(QStringLiteral("state")), QStringLiteral("first"));
        }
        QVERIFY(db.setGeneralSetting(QStringLiteral("state"), QStringLiteral("third")));
        // The third save replaces the backup, which now holds state "second".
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

    // A project kept behind a link is saved into the file the link points to, in both forms;
    // the link stays a link.
    void saveThroughLinkWritesTarget_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("sqlite") << QStringLiteral("zvqp");
        QTest::newRow("text") << QStringLiteral("zvqt");
    }

    void saveThroughLinkWritesTarget()
    {
        QFETCH(QString, suffix);
        // real holds the file, proj the link to it.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("real")) && QDir(dir.path()).mkpath(QStringLiteral("proj")));
        const QString real = file(QStringLiteral("real/p.") + suffix);
        const QString link = file(QStringLiteral("proj/p.") + suffix);
        {
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            QVERIFY(db.setGeneralSetting(QStringLiteral("state"), QStringLiteral("old")));
            QVERIFY(db.saveDatabase(real));
        }
        // The link target is relative to the link's own folder.
        QVERIFY(QFile::link(QStringLiteral("../real/p.") + suffix, link));
        ObjectDataBase db;
        QVERIFY(db.openDataBase(link));
        QVERIFY(db.setGeneralSetting(QStringLiteral("state"), QStringLiteral("new")));
        // Saving to the project's own path writes through the link. The link stays a link, the
        // project path is still the link's, and real holds the new state.
        QVERIFY2(db.saveDatabase(QString()), qPrintable(db.getLastError()));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(db.getProjectPath(), link);
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(real));
        QCOMPARE(saved.getGeneralSetting(QStringLiteral("state")), QStringLiteral("new"));
    }

    // One limit for values in both forms: neither saves what the other could not open.
    void oversizedValueRefusedInBothForms_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("sqlite") << QStringLiteral("zvqp");
        QTest::newRow("text") << QStringLiteral("zvqt");
    }

    void oversizedValueRefusedInBothForms()
    {
        QFETCH(QString, suffix);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        // One character past ProjectFileReader::MaxValueSize, the reader's limit.
        QVERIFY(db.setGeneralSetting(QStringLiteral("big"), QString(ProjectFileReader::MaxValueSize + 1, QLatin1Char('a'))));
        const QString path = file(QStringLiteral("big.") + suffix);
        // Refused in both forms: the error mentions MiB, and no file is created.
        QVERIFY(!db.saveDatabase(path));
        QVERIFY2(db.getLastError().contains(QLatin1String("MiB")), qPrintable(db.getLastError()));
        QVERIFY(!QFile::exists(path));
    }

    void failedSaveLeavesFileIntact_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("blocker");
        // The folder of the target does not exist.
        QTest::newRow("missing folder") << "nofolder/p.zvqp" << "";
        // A folder stands at the target path.
        QTest::newRow("target is a folder") << "isfolder.zvqp" << "isfolder.zvqp";
        // A folder stands at the backup path, next to a file saved earlier.
        QTest::newRow("backup is a folder") << "bakfolder.zvqp" << "bakfolder.zvqp.bak";
        QTest::newRow("no path") << "" << "";
    }

    void failedSaveLeavesFileIntact()
    {
        QFETCH(QString, target);
        QFETCH(QString, blocker);
        const QString path = target.isEmpty() ? QString() : file(target);
        QByteArray before;
        // For the backup row a save with state "old" exists, and its bytes must survive.
        if (target == QLatin1String("bakfolder.zvqp")) {
            ObjectDataBase first;
            QVERIFY(first.createNewDataBase());
            QVERIFY(first.setGeneralSetting(QStringLiteral("state"), QStringLiteral("old")));
            QVERIFY(first.saveDatabaseAsSql(path));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }
        if (!blocker.isEmpty())
            QVERIFY(QDir().mkpath(file(blocker)));

        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("state"), QStringLiteral("new")));
        // Every row fails both through saveDatabaseAsSql and through saveDatabase.
        QVERIFY(!db.saveDatabaseAsSql(path));
        QVERIFY(!db.saveDatabase(path));
        // The project never got a path, since no save succeeded.
        QVERIFY(db.getProjectPath().isEmpty());
        if (!before.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        // No half-written file left behind.
        if (target.isEmpty())
            return;
        // Hidden files are included to catch half-written temporary files. Folders are not listed,
        // so only the earlier save of the backup row may remain.
        const QStringList leftovers = QDir(dir.path()).entryList({QFileInfo(target).fileName() + QLatin1String("*")},
                                                                  QDir::Files | QDir::Hidden);
        QCOMPARE(leftovers, before.isEmpty() ? QStringList() : QStringList{QFileInfo(target).fileName()});
        // The working copy is still fine and saves elsewhere.
        QVERIFY(db.saveDatabaseAsSql(file(QStringLiteral("rescued-%1.zvqp").arg(QTest::currentDataTag()).replace(' ', '_'))));
    }

    // What a save writes, the reader takes: a value at the reader's limit saves and opens, one
    // byte more (UTF-8, so two-byte characters count twice) is refused at save with its reason.
    void valueSizeLimitIsTheReaders()
    {
        const QString path = file(QStringLiteral("large.zvqp"));
        // MaxValueSize characters of 'a', which are MaxValueSize bytes in UTF-8.
        const QString atLimit(ProjectFileReader::MaxValueSize, QLatin1Char('a'));
        {
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            QVERIFY(db.setGeneralSetting(QStringLiteral("large"), atLimit));
            QVERIFY2(db.saveDatabaseAsSql(path), qPrintable(db.getLastError()));
        }
        {
            ObjectDataBase db;
            QVERIFY2(db.openDataBase(path), qPrintable(db.getLastError()));
            QCOMPARE(db.getGeneralSetting(QStringLiteral("large")), atLimit);
        }
        // The bytes of the file saved at the limit, for the comparison at the end.
        const QByteArray before = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // First one 'a' past the limit. Then MaxValueSize / 2 times 'é', two UTF-8 bytes each,
        // plus one 'a': for an even limit that is one byte over, with only about half as many
        // characters.
        for (const QString &over : {atLimit + QLatin1Char('a'),
                                    QString(ProjectFileReader::MaxValueSize / 2, QChar(0x00E9)) + QLatin1Char('a')}) {
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            QVERIFY(db.setGeneralSetting(QStringLiteral("large"), over));
            // Each is refused at save, with a message that names the limit and the table.
            QVERIFY(!db.saveDatabaseAsSql(path));
            QVERIFY2(db.getLastError().contains(QLatin1String("larger than 16 MiB"))
                         && db.getLastError().contains(QLatin1String("GeneralSettings")),
                     qPrintable(db.getLastError()));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The refused saves left the earlier file as it was.
        QVERIFY(f.readAll() == before);
    }

    // Working copies hold the whole project: only their owner may read them, and a refused
    // file leaves neither copy nor lock behind.
    void workingCopiesArePrivate()
    {
        // The data folder of this run, set in initTestCase.
        const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
        const auto leftovers = [&data] {
            // The leading * also catches lock files whose names start with '.', which QDir::Hidden
            // lets through.
            return data.entryList({QStringLiteral("*vwkdatatemp_*")}, QDir::Files | QDir::Hidden);
        };
        const QStringList before = leftovers();
        {
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            // Only the entries the new project added.
            QStringList copies = leftovers();
            for (const QString &name : before)
                copies.removeAll(name);
            QVERIFY(!copies.isEmpty());
            for (const QString &name : std::as_const(copies)) {
                if (name.startsWith(QLatin1Char('.')))
                    continue; // its lock
                // Group and others may neither read nor write a working copy.
                const QFileDevice::Permissions permissions = QFileInfo(data.filePath(name)).permissions();
                QVERIFY2(!(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                          | QFileDevice::WriteOther)),
                         qPrintable(name));
            }
        }
        // Destroying db removes its working copy and lock.
        QCOMPARE(leftovers(), before);

        const QString garbage = file(QStringLiteral("garbage.zvqp"));
        QFile out(garbage);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x', which are no SQLite file.
        out.write(QByteArray(4096, 'x'));
        out.close();
        {
            ObjectDataBase db;
            QVERIFY(!db.openDataBase(garbage));
            // The refused open left no copy or lock.
            QCOMPARE(leftovers(), before);
        }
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
        // A quote in the name, which must not disturb the check for references.
        object.name = QStringLiteral("used 'name'");
        QVERIFY(db.addIndex(0, 0x2000, object));
        object.name = QStringLiteral("only on line 1");
        QVERIFY(db.addIndex(1, 0x2000, object));
        // A text created only through getStringId, referenced by no row.
        db.getStringId(QStringLiteral("orphan"));
        QVERIFY(db.removeNode(1));
        // removeUnusedStrings keeps only texts that some remaining row still references.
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
        // The .DATA suffix makes the save a template save.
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
        // The save changes the open project too. As a template, the sub-object loses changedbyuser
        // and gets wizardsource 454; as a project, it keeps its values.
        QVERIFY(db.saveDatabaseAsSql(file(name)));
        ObjectDataBase::SUBINDEX_DATA_T stored;
        QVERIFY(db.getSubIndex(0, 0x2000, 0, stored));
        QCOMPARE(stored.changedbyuser, !isTemplate);
        QCOMPARE(stored.wizardsource, quint16(isTemplate ? 454 : 3));
    }

    void quotesRoundTrip()
    {
        const QString path = file(QStringLiteral("quotes.zvqp"));
        // The value holds a quote and a comment marker and must come back unchanged.
        const QString value = QStringLiteral("a' where 1=1 --");
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("q"), value));
        ObjectDataBase::NODE_DATA_T node;
        // An apostrophe in the line name.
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
