/*
 * Tests the database object apart from lines: connection naming, the schema of a new project
 * against reference CREATE statements and the ProjectSchema description, index use by signal
 * lookups, working-copy files, the SqlRows result holder, the string cache, transactions, the
 * cross-thread lock and update block, and queued ChangeSet delivery. Most tests build their own
 * ObjectDataBase and call createNewDataBase first, because statements fail while no project is
 * open. initTestCase sets the application name, version and organisation. New projects record the
 * name and version in MiscSettings, and all three decide the AppLocalDataLocation folder that
 * holds working copies.
 */
#include "sqlhelper.h"
#include "database/objectdatabase.h"
#include "database/projectschema.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>

// The database object itself: connection, statement path, thread lock, schema of a new
// project, string table and the handling of quotes.
class TestObjectDatabase : public QObject
{
    Q_OBJECT

private:
    // Sorted so that the comparison does not depend on sqlite_master order. A failed read gives an
    // empty list.
    static QStringList tableNames(ObjectDataBase &db)
    {
        SqlRows query;
        QStringList names;
        if (db.execQuery(query, QStringLiteral("select name from sqlite_master where type = 'table'"))) {
            while (query.next())
                names.append(query.value(0).toString());
        }
        names.sort();
        return names;
    }

    // Unique indexes of Strings over the text column alone.
    static constexpr const char *uniqueStringIndexCount =
        "select count(*) from pragma_index_list('Strings') as l where l.\"unique\" = 1 "
        "and (select group_concat(name) from pragma_index_info(l.name)) = 'string'";

    // Returns the first field of the first row as an int, or -1 when the statement fails or yields
    // no row. count(*) never gives -1, so a failure shows up as a distinct value.
    static int rowCount(ObjectDataBase &db, const QString &sql, const QVariantList &values = {})
    {
        SqlRows query;
        if (!db.execBound(query, sql, values) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // createNewDataBase writes the name and version as CreateToolName and CreateToolVersion,
        // which newProjectSchemaAndNotifications checks. The organisation and name also choose the
        // AppLocalDataLocation path.
        QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
        QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
        QCoreApplication::setOrganizationName(QStringLiteral("qzwtest"));
    }

    // Each instance registers its own named Qt SQL connection. Two instances add two names of the
    // form db<N>, and mid(2) strips "db" to compare the consecutive numbers. db1 is required only
    // when no connection existed before.
    void connectionNamesCountUp()
    {
        const QStringList before = QSqlDatabase::connectionNames();
        ObjectDataBase first;
        ObjectDataBase second;
        QStringList added = QSqlDatabase::connectionNames();
        for (const QString &name : before)
            added.removeAll(name);
        added.sort();
        QCOMPARE(added.size(), 2);
        const int a = added.at(0).mid(2).toInt();
        const int b = added.at(1).mid(2).toInt();
        QVERIFY(added.at(0).startsWith(QLatin1String("db")));
        QCOMPARE(qAbs(a - b), 1);
        if (before.isEmpty())
            QVERIFY(added.contains(QStringLiteral("db1")));
    }

    void newProjectSchemaAndNotifications()
    {
        ObjectDataBase db;
        QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
        // The spy is attached before creation, so it records every signal createNewDataBase emits.
        QVERIFY(db.createNewDataBase());

        QStringList expected = {"Strings", "Nodes", "GeneralSettings", "DescriptionSettings",
                                "EnergyBusSettings", "J1939Settings", "MiscSettings",
                                "Connections", "LockedMappings", "LockedPDOs", "VirtualNodes",
                                "SignalGroups", "Signals", "Groups", "Objects0", "SubObjects0",
                                "PGNs0", "SPNs0", "CANIDs0", "DataElements0", "UDSSettings0"};
        expected.sort();
        QCOMPARE(tableNames(db), expected);

        QCOMPARE(db.getMiscSetting("DatabaseVersion"), QStringLiteral("106"));
        QCOMPARE(db.getMiscSetting("CreateToolName"), QStringLiteral("J1939 Zymoplan"));
        QCOMPARE(db.getMiscSetting("CreateToolVersion"), QStringLiteral("4.2.0"));
        QCOMPARE(db.getNodeList(), QList<quint8>{0});

        ObjectDataBase::NODE_DATA_T node;
        // Prefix and generatedcf are set opposite to the expected stored values, so getNodeData
        // must overwrite them.
        node.prefix.clear();
        node.generatedcf = false;
        QVERIFY(db.getNodeData(0, node));
        QCOMPARE(node.prefix, QStringLiteral("_"));
        QCOMPARE(node.outputpath, QStringLiteral("C:/"));
        QVERIFY(node.generatedcf);
        QVERIFY(!node.ismaster && !node.lssslave && node.tpdocnt == 0 && node.multilinedata == 0);

        QCOMPARE(db.getActiveUDSServiceCount(0), quint8(5));
        for (UDS::SID sid : {UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent,
                             UDS::ReadDataByIdentifier, UDS::WriteDataByIdentifier}) {
            QVERIFY(db.isUDSServiceActive(0, sid));
            QCOMPARE(db.getUDSServiceSessions(0, sid), QStringLiteral("1"));
            QVERIFY(db.getUDSServiceUserLevels(0, sid).isEmpty());
        }
        QCOMPARE(db.getDescriptionSetting("OrderCode"), QStringLiteral("0815-BUY-ME"));

        // Eleven per-line general items, the node, the replacement, three bookkeeping items.
        QList<qint32> types;
        // std::as_const keeps the range-for from detaching the spy's list.
        for (const QList<QVariant> &args : std::as_const(spy))
            types.append(args.at(0).value<ObjectDataBase::ChangeSet>().type);
        QList<qint32> expectedTypes(11, ObjectDataBase::GeneralSettingChanged);
        expectedTypes << ObjectDataBase::NodeChanged << ObjectDataBase::ProjectReplaced
                      << ObjectDataBase::MiscSettingChanged << ObjectDataBase::MiscSettingChanged
                      << ObjectDataBase::MiscSettingChanged;
        QCOMPARE(types, expectedTypes);
        const auto nodeChange = spy.at(11).at(0).value<ObjectDataBase::ChangeSet>();
        QCOMPARE(nodeChange.line, quint8(0));
    }

    // Every table of a new project has exactly the columns (names, declared types, NOT NULL,
    // keys) and uniqueness of the project file format; compared with a reference database
    // built from the format's own statements.
    void newProjectColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statement");
        // Each row pairs a table with its reference CREATE. Nodes.lssslave has no declared type,
        // and SubObjects0 and UDSSettings0 carry table-level UNIQUE clauses; the comparison checks
        // all of these.
        const char *const rows[][2] = {
            {"Strings", "create table Strings (id integer primary key, string text unique)"},
            {"Nodes", "create table Nodes (nodeId integer primary key, name text, edspath text, xddpath text, dcfpath text, tpdocnt integer, rpdocnt integer, ismaster integer, issyncproducer integer, issyncconsumer integer, ishbconsumer integer, isemergencyproducer integer, isemergencyconsumer integer, ismpdosupported integer, iscanopengateway integer, allpdosstatic integer, excludegeneration integer, generatedcf integer, prefix text, outputpath text, iconpath text, isbootupmanager integer, isconfigmanager integer, excludepdolinking integer, multilinedata integer, lssslave)"},
            {"GeneralSettings", "create table GeneralSettings (item text unique, value text)"},
            {"DescriptionSettings", "create table DescriptionSettings (item text unique, value text)"},
            {"EnergyBusSettings", "create table EnergyBusSettings (item text unique, value text)"},
            {"J1939Settings", "create table J1939Settings (item text unique, value text)"},
            {"MiscSettings", "create table MiscSettings (item text unique, value text)"},
            {"Connections", "create table Connections (prodnode integer, prodindex integer, prodsub integer, connode integer, conindex integer, consub integer, priority integer)"},
            {"LockedMappings", "create table LockedMappings (node integer, pdoindex integer)"},
            {"LockedPDOs", "create table LockedPDOs (node integer, pdoindex integer)"},
            {"VirtualNodes", "create table VirtualNodes (virtualnodeid integer primary key, line integer, dbnodeid integer, name text)"},
            {"SignalGroups", "create table SignalGroups (sigid integer primary key, name text)"},
            {"Signals", "create table Signals (sigid integer primary key, nodeid integer, name integer, datatype integer not null, accesstype text not null, defaultvalue text, signalgroup integer, ref integer, transmittype integer, transmittrigger integer, eventtimer integer, syncvalue integer, syncstartvalue integer, routing integer)"},
            {"Groups", "create table Groups (name text, nodeidlist text)"},
            {"Objects0", "create table Objects0 (objectindex integer primary key, name integer, datatype integer not null, objecttype integer not null, description integer, category integer, device_class integer, fwsupported integer, metadata blob)"},
            {"SubObjects0", "create table SubObjects0 (objectindex integer not null, subindex integer not null, name integer, datatype integer not null, accesstype text not null, defaultvalue text, currentvalue text, pdomapping integer,lowlimit text, uplimit text, size integer, defaultineds integer, limitineds integer, refuseread integer, refusewrite integer, allowedaccesstypes text, implementation integer not null, varname text, description integer, category integer, writedefaulttoeds integer, cyclicread integer, dcfcomponent integer, changedbyuser integer, wizardsource integer, denotation integer, sharedlines integer, managedbyqyk integer, signalid integer, nvstorage integer,metadata blob,UNIQUE(objectindex,subindex))"},
            {"PGNs0", "create table PGNs0 (number integer not null, edp_dp_key integer, priority integer, cycletime_ms integer, inhibittime_ms integer, mappingcount integer, direction integer, name integer, desc integer,issafe integer,srvt_ms integer, FD_TrailerFormat integer,FD_AssuranceType integer,FD_AssuranceDataSize integer,multisourceaddress integer,safetytype integer,FD_DataId integer)"},
            {"SPNs0", "create table SPNs0 (pgnnumber integer not null, spnnumber integer not null, datatype integer, implementation integer, varname text, defaultvalue text, name integer, desc integer, pos integer, bitsize integer, direction integer, slot_df integer, bitposition integer)"},
            {"CANIDs0", "create table CANIDs0 (id integer not null, cycletime_ms integer, inhibittime_ms integer, mappingcount integer, direction integer, name integer, desc integer)"},
            {"DataElements0", "create table DataElements0 (canid integer not null, number integer not null, datatype integer, implementation integer, varname text, defaultvalue text, name integer, desc integer, pos integer, bitsize integer, direction integer, bitpos integer)"},
            {"UDSSettings0", "create table UDSSettings0 (sid integer not null, active integer, sessions text, userlevels text, UNIQUE(sid))"},
        };
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }

    // The schema description is what creation uses: every table of it, for line 0, with its
    // columns in order (the rows above hold the format's own statements as the reference).
    void schemaDescriptionIsTheNewProject()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QSet<QString> described;
        // For each described table, the line-0 name must exist with its columns in the described
        // order. tableOf must map that name back to the same Table object, which is checked by
        // pointer.
        for (const ProjectSchema::Table &table : ProjectSchema::tables()) {
            const QString name = table.nameFor(0);
            described.insert(name);
            QCOMPARE(db.tableColumns(name), table.columnNames());
            QVERIFY(ProjectSchema::tableOf(name, nullptr) == &table);
        }
        // Reverse direction: no table may exist outside the description. Rows are trimmed before
        // the lookup.
        QStringList tables;
        QVERIFY(runSql(db, QStringLiteral("select name from sqlite_master where type = 'table'"), &tables));
        QVERIFY(!tables.isEmpty());
        for (const QString &row : std::as_const(tables))
            QVERIFY2(described.contains(row.trimmed()), qPrintable(row));
        // quoteIdentifier wraps the name in double quotes and doubles the inner ones, so an
        // injected name stays a single identifier.
        QCOMPARE(ProjectSchema::quoteIdentifier(QStringLiteral("name\" = 0 --")), QStringLiteral("\"name\"\" = 0 --\""));

        // Insert texts are kept once built: each stays that of its own table, line and verb.
        const QString columns = ProjectSchema::table(QStringLiteral("PGNs"))->columnNames().join(QLatin1Char(','));
        // The second round reads kept texts and must give the same text for each table, line and
        // verb as the first.
        for (int round = 0; round < 2; ++round) {
            // Columns follow the schema order and are followed by the placeholders.
            QVERIFY(ProjectSchema::insertStatement("PGNs", 1).startsWith("insert into PGNs1 (" + columns + ") values(?,"));
            QVERIFY(ProjectSchema::insertStatement("PGNs", 2).startsWith("insert into PGNs2 ("));
            QVERIFY(ProjectSchema::insertStatement("PGNs", 2, "insert or replace").startsWith("insert or replace into PGNs2 ("));
            QVERIFY(ProjectSchema::insertStatement("Strings", 5).startsWith("insert into Strings (id,string)"));
        }
    }

    // A PGN, CAN-ID or signal is found through an index, in a new project and in one read from
    // the text form: a scan of the whole table per lookup makes imports and copies quadratic.
    void signalLookupsUseAnIndex_data()
    {
        QTest::addColumn<QString>("lookup");
        QTest::newRow("PGN") << QStringLiteral("select name from PGNs%1 where number = 1 and direction = 0");
        QTest::newRow("SPNs of a PGN")
            << QStringLiteral("select spnnumber from SPNs%1 where pgnnumber = 1 and direction = 0 order by pos");
        QTest::newRow("SPN")
            << QStringLiteral("select name from SPNs%1 where pgnnumber = 1 and spnnumber = 2 and direction = 0");
        QTest::newRow("CAN-ID") << QStringLiteral("select name from CANIDs%1 where id = 1 and direction = 0");
        QTest::newRow("data element")
            << QStringLiteral("select name from DataElements%1 where canid = 1 and number = 2 and direction = 0");
    }

    // Runs each lookup through EXPLAIN QUERY PLAN on a new project and on one saved and reopened
    // with openTextDataBase. SQLite reports index-driven access as "USING INDEX", so a full scan
    // fails the check.
    void signalLookupsUseAnIndex()
    {
        QFETCH(QString, lookup);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.addNode(5, ObjectDataBase::NODE_DATA_T()));
        QTemporaryDir dir;
        const QString text = dir.filePath(QStringLiteral("lines.zvqt"));
        QVERIFY2(db.saveDatabase(text), qPrintable(db.getLastError()));
        ObjectDataBase reopened;
        // getLastError is printed on failure, so a save or read problem shows its cause.
        QVERIFY2(reopened.openTextDataBase(text), qPrintable(reopened.getLastError()));
        for (ObjectDataBase *project : {&db, &reopened}) {
            for (const int line : {0, 5}) {
                QStringList plan;
                QVERIFY(runSql(*project, QStringLiteral("explain query plan ") + lookup.arg(line), &plan));
                QVERIFY2(plan.join(QLatin1Char('\n')).contains(QLatin1String("USING INDEX")), qPrintable(plan.join(QLatin1Char('\n'))));
            }
        }
    }

    void newProjectColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, statement);
        // describe reads from the reference connection and describeActual reads through execBound
        // on the project. Both join each row's fields with "|", and both return the error text as
        // a single row on failure, so QCOMPARE shows the error instead of a bare mismatch.
        const auto describe = [&table](QSqlQuery &query) {
            QStringList parts;
            query.addBindValue(table);
            if (!query.exec())
                return QStringList{query.lastError().text()};
            while (query.next()) {
                QStringList fields;
                for (int i = 0; i < query.record().count(); ++i)
                    fields.append(query.value(i).toString());
                parts.append(fields.join(QLatin1Char('|')));
            }
            return parts;
        };
        const auto describeActual = [&table](ObjectDataBase &db, const QString &sql) {
            SqlRows rows;
            if (!db.execBound(rows, sql, {table}))
                return QStringList{rows.lastError().text()};
            QStringList parts;
            for (const QVariantList &row : rows.rows()) {
                QStringList fields;
                for (const QVariant &value : row)
                    fields.append(value.toString());
                parts.append(fields.join(QLatin1Char('|')));
            }
            return parts;
        };
        // cid, name, type, notnull, default and pk together cover order, declared type, NOT NULL
        // and primary keys.
        const QString columnsSql = QStringLiteral(
            "select cid, name, type, \"notnull\", dflt_value, pk from pragma_table_info(?)");
        // Only the unique flag and the joined column list of each unique index are kept, sorted by
        // the list, so index names and their order do not matter.
        const QString uniqueSql = QStringLiteral(
            "select il.\"unique\", group_concat(ii.name) from pragma_index_list(?) il, "
            "pragma_index_info(il.name) ii where il.\"unique\" group by il.name order by 2");

        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());

        // Each data row gets its own connection name, so rows never share or collide on a
        // connection.
        const QString name = QStringLiteral("reference_%1").arg(table);
        {
            // A private in-memory SQLite database runs only the reference statement, so it holds
            // exactly the format's table.
            QSqlDatabase reference = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            reference.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(reference.open());
            QSqlQuery create(reference);
            QVERIFY2(create.exec(statement), qPrintable(create.lastError().text()));
            QSqlQuery expectedColumns(reference);
            QVERIFY(expectedColumns.prepare(columnsSql));
            QSqlQuery expectedUnique(reference);
            QVERIFY(expectedUnique.prepare(uniqueSql));
            const QStringList expected = describe(expectedColumns);
            QVERIFY(!expected.isEmpty());
            QCOMPARE(describeActual(db, columnsSql), expected);
            QCOMPARE(describeActual(db, uniqueSql), describe(expectedUnique));
        }
        // Called after the block closes, once the QSqlDatabase and QSqlQuery handles are gone;
        // otherwise Qt warns that the connection is still in use.
        QSqlDatabase::removeDatabase(name);
    }

    void workingCopiesLiveWithTheInstance()
    {
        // Working copies are files named vwkdatatemp_* in AppLocalDataLocation.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        auto files = [&folder] {
            return QDir(folder).entryList({"vwkdatatemp_*"}, QDir::Files);
        };
        const QStringList before = files();
        {
            ObjectDataBase first;
            ObjectDataBase second;
            QVERIFY(first.createNewDataBase());
            QVERIFY(second.createNewDataBase());
            QVERIFY(first.createNewDataBase());
            // Three, not two: first's earlier working copy stays on disk beside its new one until
            // first is destroyed.
            QCOMPARE(files().size(), before.size() + 3);
            // The new project replaced the old one in the same instance.
            QCOMPARE(first.getNodeList(), QList<quint8>{0});
        }
        // Compared as a list of names, so exactly the earlier files remain and no copy is left
        // behind.
        QCOMPARE(files(), before);
    }

    // One window opens project after project, each beside a database made and dropped (as
    // the console's reading of the same file): every new project starts empty, never in a
    // working copy the instance still holds.
    void newProjectNeverReusesAHeldCopy()
    {
        ObjectDataBase window;
        // 150 rounds, each with a throwaway instance beside the long-lived one. The long-lived
        // one's new project must not contain the bitwise_mapping value written in the round
        // before.
        for (int project = 0; project < 150; ++project) {
            ObjectDataBase other;
            QVERIFY(other.createNewDataBase());
            QVERIFY(window.createNewDataBase());
            QVERIFY2(window.getGeneralSetting(QStringLiteral("bitwise_mapping")).isEmpty(),
                     qPrintable(QStringLiteral("project %1 holds the last one's setting").arg(project)));
            // Written after the check, so the next round catches any reuse of this working copy.
            QVERIFY(window.setGeneralSetting(QStringLiteral("bitwise_mapping"), QStringLiteral("0")));
        }
    }

    void statementRowsAreValues()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        SqlRows rows;
        QVERIFY(db.execQuery(rows, "select 1, 'a' union all select 2, 'b'"));
        QCOMPARE(rows.size(), 2);
        // value() before the first next() gives an invalid QVariant; next() stays false once the
        // rows are exhausted.
        QCOMPARE(rows.value(0), QVariant());   // before the first row
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 1);
        QCOMPARE(rows.value(1).toString(), QStringLiteral("a"));
        QVERIFY(rows.next());
        QCOMPARE(rows.record().value(1).toString(), QStringLiteral("b"));
        QVERIFY(!rows.next());
        QVERIFY(!rows.next());
        // A statement without a result succeeds and leaves no rows.
        QVERIFY(db.execBound(rows, "create table Scratch (x integer)", {}));
        QVERIFY(rows.isEmpty());
        QVERIFY(db.execBound(rows, "insert into Scratch values(?), (?)", {1, 2}));
        // Both rows of the multi-row VALUES count as affected.
        QCOMPARE(rows.numRowsAffected(), 2);
        // A failing statement returns false, drops the rows from the previous call and keeps an
        // error in lastError.
        QVERIFY(!db.execQuery(rows, "select nothing from nowhere"));
        QVERIFY(rows.isEmpty());
        QVERIFY(rows.lastError().isValid());
    }

    void statementsFailBeforeAProjectIsOpen()
    {
        ObjectDataBase db;
        // No createNewDataBase was called, so no project is open: getters answer InvalidId, empty
        // text or an empty list, and setters return false.
        QCOMPARE(db.getStringId("x"), ObjectDataBase::InvalidId);
        QVERIFY(db.getGeneralSetting("nmtmaster").isEmpty());
        QVERIFY(!db.setGeneralSetting("nmtmaster", "1"));
        QVERIFY(db.getNodeList().isEmpty());
    }

    void escapeQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each single quote is doubled in place, so three quotes become six; text without quotes,
        // even with a semicolon, is unchanged.
        QTest::newRow("three quotes") << "'''" << "''''''";
        QTest::newRow("no quotes") << "abc; drop" << "abc; drop";
        QTest::newRow("inner") << "it's" << "it''s";
    }

    void escapeQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ObjectDataBase::escapeQuotes(text);
        QCOMPARE(text, expected);
    }

    // Texts reach the database only as bound values: whatever they hold is stored as it is
    // and touches nothing else.
    void quotingRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "it's";
        QTest::newRow("doubled") << "''";
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("sql") << "x'); drop table Nodes; --";
        QTest::newRow("update") << "' where 1=1; update GeneralSettings set value='owned'; --";
    }

    void quotingRoundTrip()
    {
        QFETCH(QString, text);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        // guard must still hold "kept" at the end, so no payload may rewrite any other row.
        QVERIFY(db.setGeneralSetting("guard", "kept"));

        QVERIFY(db.setGeneralSetting(text, text));
        QCOMPARE(db.getGeneralSetting(text), text);
        QVERIFY(db.setDescriptionSetting("VendorName", text));
        QCOMPARE(db.getDescriptionSetting("VendorName"), text);
        QVERIFY(db.setEnergyBusSetting(text, text));
        QCOMPARE(db.getEnergyBusSetting(text), text);
        QVERIFY(db.setJ1939Setting("j", text));
        QCOMPARE(db.getJ1939Setting("j"), text);
        QVERIFY(db.setMiscSetting("m", text));
        QCOMPARE(db.getMiscSetting("m"), text);

        ObjectDataBase::NODE_DATA_T node;
        node.name = text;
        node.edspath = text;
        QVERIFY(db.addNode(1, node));
        ObjectDataBase::NODE_DATA_T back;
        QVERIFY(db.getNodeData(1, back));
        QCOMPARE(back.name, text);
        QCOMPARE(back.edspath, text);

        // setNodeSqlValue stores the value simplified, with whitespace runs collapsed and the ends
        // trimmed, hence the compare with text.simplified().
        db.setNodeSqlValue("1", "prefix", text);
        QVERIFY(db.getNodeData(1, back));
        QCOMPARE(back.prefix, text.simplified());

        // getStringId adds the text. cacheAllStrings then reloads, so getString reads the stored
        // row back through the full cache.
        const quint32 id = db.getStringId(text);
        QVERIFY(id != ObjectDataBase::InvalidId);
        db.cacheAllStrings();
        QCOMPARE(db.getString(id), text);

        QVERIFY(db.setUDSServiceUserLevels(0, UDS::SecurityAccess, text));
        QCOMPARE(db.getUDSServiceUserLevels(0, UDS::SecurityAccess), text);

        QCOMPARE(db.getGeneralSetting("guard"), QStringLiteral("kept"));
        QCOMPARE(db.getNodeList(), (QList<quint8>{0, 1}));
        // The "update" payload must not have set any value to "owned".
        QCOMPARE(rowCount(db, "select count(*) from GeneralSettings where value = ?", {"owned"}), 0);
    }

    void stringTable()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        const QString text = QStringLiteral("Vendor's name");
        // The first call inserts the text; the second returns the same id, and exactly one row
        // exists.
        const quint32 id = db.getStringId(text);
        QVERIFY(id != ObjectDataBase::InvalidId);
        QCOMPARE(db.getStringId(text), id);
        QCOMPARE(rowCount(db, "select count(*) from Strings where string = ?", {text}), 1);
        QCOMPARE(db.getString(id), text);
        // Texts added through getStringId keep the cache whole; others do not.
        QVERIFY(db.hasAllStrings());

        // Present in the table but not in the cache: that row answers, no second one is made.
        SqlRows query;
        // A raw insert bypasses the cache, so hasAllStrings turns false and getStringId must fall
        // back to the table.
        QVERIFY(db.execBound(query, "insert into Strings values(NULL, ?)", {"outside"}));
        QVERIFY(!db.hasAllStrings());
        const quint32 outside = query.lastInsertId().toUInt();
        QCOMPARE(db.getStringId("outside"), outside);
        QCOMPARE(rowCount(db, "select count(*) from Strings where string = ?", {"outside"}), 1);
        // One row per text: the table refuses a repeat.
        QVERIFY(!db.execBound(query, "insert into Strings values(NULL, ?)", {"outside"}));
        QCOMPARE(db.getStringId("outside"), outside);

        // An unknown id gives empty text. After a row with that id is inserted directly, getString
        // finds it, so the earlier miss does not stick.
        QVERIFY(db.getString(999999).isEmpty());
        QVERIFY(db.execBound(query, "insert into Strings values(999999, ?)", {"late"}));
        QCOMPARE(db.getString(999999), QStringLiteral("late"));

        // A full reload answers with the same ids.
        db.cacheAllStrings();
        QVERIFY(db.hasAllStrings());
        QCOMPARE(db.getStringId("outside"), outside);
        QCOMPARE(db.getStringId(text), id);
        QCOMPARE(db.getStringId("late"), quint32(999999));
    }

    void emptyAndNullStringShareOneRow()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        // A null and an empty QString resolve to the same id, even after a raw insert makes the
        // cache incomplete.
        const quint32 id = db.getStringId(QString());
        QVERIFY(id != ObjectDataBase::InvalidId);
        QCOMPARE(db.getStringId(QStringLiteral("")), id);
        QCOMPARE(db.getStringId(QString()), id);
        // A write past getStringId leaves the cache incomplete: the table is asked then.
        SqlRows query;
        QVERIFY(db.execBound(query, "insert into Strings values(NULL, ?)", {"outside"}));
        QCOMPARE(db.getStringId(QString()), id);
        db.cacheAllStrings();
        QCOMPARE(db.getStringId(QStringLiteral("")), id);
        // Stored as the empty text, not NULL, which no "string = ?" would find.
        QCOMPARE(rowCount(db, "select count(*) from Strings where string = '' or string is null"), 1);
        QCOMPARE(rowCount(db, "select count(*) from Strings where string = ?", {QStringLiteral("")}), 1);
        QVERIFY(db.getString(id).isEmpty());
        // Exactly one unique index covers the string column alone.
        QCOMPARE(rowCount(db, uniqueStringIndexCount), 1);
    }

    void columnCheck()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        // True only for an existing column of an existing table. Injection text, an empty name and
        // an unknown table give false.
        QVERIFY(db.isColumnOf("Nodes", "name"));
        QVERIFY(db.isColumnOf("SubObjects0", "metadata"));
        QVERIFY(!db.isColumnOf("Nodes", "name = 'x'; drop table Nodes; --"));
        QVERIFY(!db.isColumnOf("Nodes", ""));
        QVERIFY(!db.isColumnOf("NoSuchTable", "name"));
        QVERIFY(!db.isColumnOf("PGNs0", "extra"));
        SqlRows query;
        // A column added later with ALTER TABLE is reported at once, so the answer is not fixed
        // when the project is created.
        QVERIFY(db.execQuery(query, "alter table PGNs0 add column extra integer"));
        QVERIFY(db.isColumnOf("PGNs0", "extra"));

        // A column that is not a Nodes column is refused; nothing is written.
        db.setNodeSqlValue("0", "name = 'x' where 1=1; --", "y");
        // A whitespace-only value simplifies to empty, so the name stays empty; "  line   zero "
        // becomes "line zero".
        db.setNodeSqlValue("0", "name", "   ");
        ObjectDataBase::NODE_DATA_T node;
        QVERIFY(db.getNodeData(0, node));
        QVERIFY(node.name.isEmpty());
        db.setNodeSqlValue("0", "name", "  line   zero ");
        QVERIFY(db.getNodeData(0, node));
        QCOMPARE(node.name, QStringLiteral("line zero"));
    }

    void transactions()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        SqlRows query;
        auto insert = [&](const QString &item) {
            return db.execBound(query, "insert into MiscSettings values(?, 'v')", {item});
        };
        // runInTransaction commits when the callable returns true and rolls back when it returns
        // false.
        QVERIFY(!db.runInTransaction([&] { return insert("rolledBack") && false; }));
        QVERIFY(db.runInTransaction([&] { return insert("kept"); }));
        // An inner failure rolls back only the inner part.
        QVERIFY(db.runInTransaction([&] {
            // In the nested call the inner false undoes only "inner", and the outer block still
            // commits "outer".
            return insert("outer") && !db.runInTransaction([&] { return insert("inner") && false; });
        }));
        // A failing statement fails the transaction and leaves nothing behind.
        QVERIFY(!db.runInTransaction([&] { return insert("twice") && insert("twice"); }));
        QCOMPARE(db.getMiscSetting("rolledBack"), QString());
        QCOMPARE(db.getMiscSetting("kept"), QStringLiteral("v"));
        QCOMPARE(db.getMiscSetting("outer"), QStringLiteral("v"));
        QCOMPARE(db.getMiscSetting("inner"), QString());
        QCOMPARE(db.getMiscSetting("twice"), QString());
    }

    // A worker holds the lock: the main thread's statement waits until it is released, the
    // main thread's timer keeps firing meanwhile, and the worker's own statements run at once.
    void workerHoldsThreadLock()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());

        // locked tells the main thread that the worker holds the lock and has run its own
        // statement. released is set just before unlocking, so the main thread can tell whether
        // its statement finished afterwards.
        QSemaphore locked;
        QAtomicInt released(0);
        QAtomicInt workerStatementOk(0);
        // Standard threads: their join is visible to the ThreadSanitizer build.
        const auto holderJob = [&] {
            db.setThreadLock(true);
            SqlRows query;
            workerStatementOk = db.execQuery(query, "select count(*) from Nodes") ? 1 : 0;
            locked.release();
            // The 400 ms hold gives the 20 ms timer many chances to tick while the main thread
            // waits.
            QThread::msleep(400);
            released = 1;
            db.setThreadLock(false);
        };

        // A second worker's statement waits as well (no event loop there, it just sleeps).
        QAtomicInt otherSawRelease(-1);
        // The second worker reads released right after its statement returns; 1 means the
        // statement waited for the release.
        const auto otherJob = [&] {
            SqlRows query;
            db.execQuery(query, "select 1");
            otherSawRelease = released.loadRelaxed();
        };

        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();

        std::thread holder(holderJob);
        // The five-second limit keeps a broken lock from hanging the test.
        QVERIFY(locked.tryAcquire(1, 5000));
        QVERIFY(db.isThreadLocked());
        QCOMPARE(workerStatementOk.loadRelaxed(), 1);
        std::thread other(otherJob);

        // The statement returns only after the release, and the timer ticked while it waited.
        SqlRows query;
        // Returns only after the release, yet ticks grows meanwhile, so the waiting main thread
        // still runs its event loop.
        QVERIFY(db.execQuery(query, "select count(*) from Nodes"));
        QCOMPARE(released.loadRelaxed(), 1);
        QVERIFY2(ticks > 0, qPrintable(QString::number(ticks)));

        holder.join();
        other.join();
        // Both threads are joined before their results are read, so the atomics hold final values.
        QCOMPARE(otherSawRelease.loadRelaxed(), 1);
        QVERIFY(!db.isThreadLocked());
    }

    void onlyTheHolderReleases()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QSemaphore locked;
        QSemaphore mayRelease;
        std::thread holder([&] {
            // setBlockUpdates(true) also takes the thread lock, as isThreadLocked shows below.
            db.setBlockUpdates(true);
            locked.release();
            mayRelease.acquire();
            db.setBlockUpdates(false);
        });
        QVERIFY(locked.tryAcquire(1, 5000));

        // Release calls from a thread that does not hold the lock are ignored, for both the lock
        // and the update block.
        db.setThreadLock(false);
        QVERIFY(db.isThreadLocked());
        db.setBlockUpdates(false);
        QVERIFY(db.isBlockUpdates());
        QVERIFY(db.isThreadLocked());

        mayRelease.release();
        holder.join();
        // Only the holder's setBlockUpdates(false) clears both the block and the thread lock.
        QVERIFY(!db.isThreadLocked());
        QVERIFY(!db.isBlockUpdates());
    }

    void lockTwiceReleaseOnce()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QSignalSpy spy(&db, &ObjectDataBase::blockStateChanged);
        // Two locks from the same thread are undone by one release, so the lock does not count
        // acquisitions.
        db.setThreadLock(true);
        db.setThreadLock(true);
        QVERIFY(db.isThreadLocked());
        // The holder's own statements never wait.
        QVERIFY(db.setGeneralSetting("x", "1"));
        db.setThreadLock(false);
        QVERIFY(!db.isThreadLocked());
        // blockStateChanged fires on each of the three calls, and the last one carries false.
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(2).at(0).toBool(), false);
    }

    // While a worker blocks updates the writers it lists refuse; the others still write.
    void updateBlockRefusesItsList()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setJ1939Setting("j", "old"));
        QVERIFY(db.setMiscSetting("m", "old"));
        // Creates the RoutineControl row inactive, so it can be seen later that no blocked setter
        // changed it.
        QVERIFY(db.setUDSServiceActive(0, UDS::RoutineControl, false));

        QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
        db.setBlockUpdates(true);
        QVERIFY(db.isBlockUpdates());
        // Each listed writer returns false and emits nothing while the block holds.
        QVERIFY(!db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(!db.removeNode(0));
        QVERIFY(!db.setMiscSetting("m", "new"));
        QVERIFY(!db.setJ1939Setting("j", "new"));
        QVERIFY(!db.setJ1939SettingForLine("j", "new", 1));
        QVERIFY(!db.setUDSServiceActive(0, UDS::RoutineControl, true));
        QVERIFY(!db.setUDSServiceSessions(0, UDS::RoutineControl, "2"));
        QVERIFY(!db.setUDSServiceUserLevels(0, UDS::RoutineControl, "3"));
        QVERIFY(spy.isEmpty());

        QVERIFY(db.setGeneralSetting("g", "new"));
        QVERIFY(db.setDescriptionSetting("VendorName", "new"));
        QVERIFY(db.setEnergyBusSetting("e", "new"));
        db.setNodeSqlValue("0", "name", "blocked");
        // Four writes went through but only three signals arrived, so setNodeSqlValue emits no
        // updateNotify here.
        QCOMPARE(spy.size(), 3);
        db.setBlockUpdates(false);
        QVERIFY(!db.isBlockUpdates());

        QCOMPARE(db.getMiscSetting("m"), QStringLiteral("old"));
        QCOMPARE(db.getJ1939Setting("j"), QStringLiteral("old"));
        QVERIFY(!db.isUDSServiceActive(0, UDS::RoutineControl));
        QVERIFY(db.getUDSServiceSessions(0, UDS::RoutineControl).isEmpty());
        QCOMPARE(db.getNodeList(), QList<quint8>{0});
        QCOMPARE(db.getGeneralSetting("g"), QStringLiteral("new"));
        ObjectDataBase::NODE_DATA_T node;
        QVERIFY(db.getNodeData(0, node));
        QCOMPARE(node.name, QStringLiteral("blocked"));
    }

    void changeSetTravelsQueued()
    {
        // Queued delivery copies the argument through the meta-type system, so ChangeSet must be
        // registered under this name.
        QVERIFY(QMetaType::fromName("ObjectDataBase::ChangeSet").isValid());
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QList<ObjectDataBase::ChangeSet> received;
        QObject receiver;
        connect(&db, &ObjectDataBase::updateNotify, &receiver,
                [&received](ObjectDataBase::ChangeSet change) { received.append(change); },
                Qt::QueuedConnection);
        db.setCurrentLine(3);
        QVERIFY(db.setDescriptionSetting("VendorName", "v"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).type, qint32(ObjectDataBase::DescriptionSettingChanged));
        QCOMPARE(received.at(0).line, quint8(3));
    }
};

// QTEST_GUILESS_MAIN provides the QCoreApplication that the timers, queued connections and spies
// need.
QTEST_GUILESS_MAIN(TestObjectDatabase)
#include "tst_objectdatabase.moc"
