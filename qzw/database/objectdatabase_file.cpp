#include "objectdatabase.h"

#include "atomicfile.h"
#include "helper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <atomic>
#include <set>

namespace {

// Connections of their own for checking copies of untrusted files.
std::atomic<int> checkConnectionCounter{0};

enum class ProjectFileCheck { Accepted, NotAProject, WrongTool };

bool execDirect(QSqlQuery &query, const QString &sql)
{
    const bool ok = query.exec(sql);
    if (!ok)
        qCDebug(lcDatabase) << "project file check:" << sql << query.lastError().text();
    return ok;
}

bool execDirect(QSqlDatabase &connection, const QString &sql)
{
    QSqlQuery query(connection);
    return execDirect(query, sql);
}

QString firstValue(QSqlDatabase &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(connection);
    if (!query.prepare(sql))
        return QString();
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

// Whether the running edition may open a file saved by another one: the CANopen edition
// cannot edit J1939 lines, the J1939 edition cannot edit CANopen lines.
bool editionAccepts(QSqlDatabase &copy, const QList<quint8> &nodes)
{
    const QString application = QCoreApplication::applicationName();
    const QString saveTool = firstValue(copy, QStringLiteral("select value from MiscSettings where item = ?"),
                                        {QStringLiteral("SaveToolType")});
    if (saveTool.isEmpty() || saveTool == application)
        return true;
    if (application == ObjectDataBase::tr("CAN Zymoplan"))
        return true;

    bool noJ1939Line = true;
    bool noCANopenLine = true;
    for (const quint8 line : nodes) {
        const quint32 type = Helper::toUInt32(firstValue(
            copy, QStringLiteral("select value from GeneralSettings where item = ?"),
            {QStringLiteral("line%1type").arg(line)}));
        if (type == 1 || type == 5)
            noCANopenLine = false;
        if (type == 2 || type == 5)
            noJ1939Line = false;
    }
    if (application == ObjectDataBase::tr("CANopen Zymoplan"))
        return noJ1939Line;
    if (application == ObjectDataBase::tr("J1939 Zymoplan"))
        return noCANopenLine;
    return true;
}

// A single number from a statement without outside values; -1 when it fails.
qlonglong countOf(QSqlDatabase &connection, const QString &sql)
{
    QSqlQuery query(connection);
    if (!execDirect(query, sql) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

bool isSound(QSqlDatabase &connection)
{
    QSqlQuery query(connection);
    return execDirect(query, QStringLiteral("PRAGMA quick_check")) && query.next()
           && query.value(0).toString() == QLatin1String("ok");
}

// The checks run on a copy that nothing else uses. Triggers and views are no part of the
// format; removed here, nothing in the file can act on the statements that follow.
ProjectFileCheck inspectCopy(QSqlDatabase &copy, const QString &copyPath)
{
    if (!execDirect(copy, QStringLiteral("PRAGMA trusted_schema = OFF")) || !isSound(copy)) {
        qCDebug(lcDatabase) << "project file check:" << copyPath << "is no sound SQLite database";
        return ProjectFileCheck::NotAProject;
    }
    if (countOf(copy, QStringLiteral("select count(*) from sqlite_master where type = 'table' "
                                     "and lower(sql) like 'create virtual%'")) != 0) {
        qCDebug(lcDatabase) << "project file check:" << copyPath << "holds virtual tables";
        return ProjectFileCheck::NotAProject;
    }
    const QString countActive =
        QStringLiteral("select count(*) from sqlite_master where type in ('trigger', 'view')");
    const qlonglong active = countOf(copy, countActive);
    if (active < 0)
        return ProjectFileCheck::NotAProject;
    if (active > 0) {
        qCDebug(lcDatabase) << "project file check: removing triggers and views from" << copyPath;
        // Views and triggers own no pages, so dropping their schema rows leaves the file sound.
        const bool removed =
            execDirect(copy, QStringLiteral("PRAGMA writable_schema = ON"))
            && execDirect(copy, QStringLiteral("delete from sqlite_master where type in ('trigger', 'view')"))
            && execDirect(copy, QStringLiteral("PRAGMA writable_schema = OFF"));
        // Reopening reloads the schema without them.
        copy.close();
        if (!removed || !copy.open() || !execDirect(copy, QStringLiteral("PRAGMA trusted_schema = OFF"))
            || countOf(copy, countActive) != 0 || !isSound(copy))
            return ProjectFileCheck::NotAProject;
    }

    // Line numbers become parts of table names and are bytes everywhere else.
    QList<quint8> nodes;
    QSqlQuery query(copy);
    if (!execDirect(query, QStringLiteral("select nodeId, typeof(nodeId) from Nodes order by nodeId")))
        return ProjectFileCheck::NotAProject;
    while (query.next()) {
        bool ok = false;
        const qlonglong line = query.value(0).toLongLong(&ok);
        if (!ok || query.value(1).toString() != QLatin1String("integer") || line < 0 || line > 255) {
            qCDebug(lcDatabase) << "project file check: invalid line number" << query.value(0);
            return ProjectFileCheck::NotAProject;
        }
        nodes.append(static_cast<quint8>(line));
    }
    if (nodes.isEmpty())
        return ProjectFileCheck::NotAProject;

    return editionAccepts(copy, nodes) ? ProjectFileCheck::Accepted : ProjectFileCheck::WrongTool;
}

ProjectFileCheck checkProjectCopy(const QString &copyPath)
{
    const QString name = QStringLiteral("projectcheck%1").arg(++checkConnectionCounter);
    ProjectFileCheck result = ProjectFileCheck::NotAProject;
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        copy.setDatabaseName(copyPath);
        if (copy.open())
            result = inspectCopy(copy, copyPath);
        else
            qCDebug(lcDatabase) << "project file check:" << copyPath << copy.lastError().text();
        copy.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Runs statements whose failure is expected (the column or table already exists).
void runIgnoringFailures(ObjectDataBase &database, SqlRows &query, const QStringList &statements)
{
    for (const QString &sql : statements)
        database.execQuery(query, sql);
}

QStringList addColumnStatements(const QString &table, const QStringList &columns)
{
    QStringList statements;
    for (const QString &column : columns) {
        const QString definition =
            column.contains(QLatin1Char(' ')) ? column : column + QLatin1String(" integer");
        statements.append(QStringLiteral("alter table %1 add %2").arg(table, definition));
    }
    return statements;
}

// Rebuilds table under its new definition (created by create) and copies the rows by column
// name: columns added by migrations sit at the end of old tables, so a copy by position would
// shift values between columns. When the copy fails the old table is put back as it was.
bool rebuildTable(ObjectDataBase &database, SqlRows &query, const QString &table,
                  const std::function<bool()> &create, bool keepLastDuplicate, bool logFailures)
{
    const QString old = table + QLatin1String("_old");
    database.execQuery(query, QStringLiteral("DROP TABLE %1").arg(old));
    if (!database.execQuery(query, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old))) {
        if (logFailures)
            qCDebug(lcDatabase) << "rebuild" << table << query.lastError().text() << QTime::currentTime();
        return false;
    }
    const auto restore = [&]() {
        database.execQuery(query, QStringLiteral("DROP TABLE %1").arg(table));
        if (!database.execQuery(query, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(old, table)))
            qCDebug(lcDatabase) << "rebuild" << table << "could not restore" << old << query.lastError().text();
    };
    if (!create()) {
        if (logFailures)
            qCDebug(lcDatabase) << "rebuild" << table << "create failed" << QTime::currentTime();
        restore();
        return false;
    }

    // The column names come from this system's own definition of the new table.
    const QStringList oldColumns = database.tableColumns(old);
    QStringList columns;
    for (const QString &column : database.tableColumns(table)) {
        if (oldColumns.contains(column, Qt::CaseInsensitive))
            columns.append(column);
    }
    const QString list = columns.join(QLatin1Char(','));
    QString copy;
    if (keepLastDuplicate) {
        SqlRows count;
        if (database.execQuery(count, QStringLiteral("select count(*) - count(distinct sid) from %1").arg(old))
            && count.next() && count.value(0).toInt() > 0)
            qCDebug(lcDatabase) << "rebuild" << table << ":" << count.value(0).toInt()
                     << "duplicate rows; the last row of each service is kept";
        copy = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                   .arg(table, list, old);
    } else {
        copy = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(table, list, old);
    }
    if (columns.isEmpty() || !database.execQuery(query, copy)) {
        qCDebug(lcDatabase) << "rebuild" << table << "copy failed, old table kept:" << query.lastError().text()
                 << QTime::currentTime();
        restore();
        return false;
    }
    const bool dropped = database.execQuery(query, QStringLiteral("DROP TABLE %1").arg(old));
    if (!dropped && logFailures)
        qCDebug(lcDatabase) << "rebuild" << table << query.lastError().text();
    return dropped;
}

bool copyInto(const QString &sourcePath, AtomicFile &target, QString &error)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString();
        return false;
    }
    constexpr qint64 chunkSize = 1 << 20;
    for (;;) {
        const QByteArray chunk = source.read(chunkSize);
        if (chunk.isEmpty()) {
            if (source.error() != QFileDevice::NoError) {
                error = source.errorString();
                return false;
            }
            return true;
        }
        if (!target.write(chunk)) {
            error = target.errorString();
            return false;
        }
    }
}

} // namespace

// ---- Opening ---------------------------------------------------------------------------------

bool ObjectDataBase::openDataBase(const QString &path, bool flag)
{
    Q_UNUSED(flag)
    clearLastError();
    setLastWarnings({});

    if (path.endsWith(QLatin1String("zvqt"))) {
        // The text reader starts from a new empty project; a file it cannot read must not
        // replace the open one.
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable() || info.size() == 0)
            return setLastError(tr("%1 cannot be read or is empty.").arg(QDir::toNativeSeparators(path)));
        return openTextDataBase(path);
    }
    if (path.isEmpty())
        return setLastError(tr("No project file given."));

    // The user's file is read once, into a copy; everything else works on that copy.
    const QString copyPath = createTempFileName();
    QFile source(path);
    if (!source.copy(copyPath)) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << "Error detected: " << "\nCopy " << path << " to " << copyPath
                 << source.errorString();
        QFile::remove(copyPath);
        return setLastError(tr("%1 could not be read: %2")
                                .arg(QDir::toNativeSeparators(path), source.errorString()));
    }
    // A read-only project opens editable.
    QFile::setPermissions(copyPath, QFile::permissions(copyPath) | QFileDevice::WriteOwner
                                        | QFileDevice::WriteUser);

    const ProjectFileCheck check = checkProjectCopy(copyPath);
    if (check != ProjectFileCheck::Accepted) {
        QFile::remove(copyPath);
        if (check == ProjectFileCheck::WrongTool) {
            setLastError(tr("File was not created with this tool."));
            Q_EMIT wrongTool();
        } else {
            setLastError(tr("%1 is no project file.").arg(QDir::toNativeSeparators(path)));
        }
        return false;
    }
    const QString previousCopy = db.isOpen() ? db.databaseName() : QString();
    if (!switchWorkingCopy(copyPath)) {
        QFile::remove(copyPath);
        return setLastError(tr("%1 could not be opened.").arg(QDir::toNativeSeparators(path)));
    }
    tempFiles.append(copyPath);
    const QString previousPath = projectPath;
    projectPath = path;

    if (!migrateOpenedProject()) {
        // A project short of the current format is not opened: the one before comes back.
        const QString reason = getLastError();
        projectPath = previousPath;
        if (!previousCopy.isEmpty() && switchWorkingCopy(previousCopy)) {
            cacheAllStrings();
            tempFiles.removeAll(copyPath);
            QFile::remove(copyPath);
        }
        return setLastError(reason);
    }

    ChangeSet change;
    change.type = ProjectReplaced;
    announce(change);
    return true;
}

bool ObjectDataBase::switchWorkingCopy(const QString &copyPath)
{
    acquireStatementPath();
    const QString previous = db.databaseName();
    const bool wasOpen = db.isOpen();
    db.close();
    db.setDatabaseName(QDir::toNativeSeparators(copyPath));
    bool ok = db.open();
    if (!ok) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << copyPath << db.lastError().text();
        db.setDatabaseName(previous);
        if (wasOpen && !db.open())
            qCDebug(lcDatabase) << Q_FUNC_INFO << "cannot reopen" << previous << db.lastError().text();
    }
    {
        CacheLock locker(cacheMutex);
        columnCache.clear();
        if (ok) {
            // Texts of the previous project must not answer for this one (reloaded after the
            // migration).
            stringIds.clear();
            stringTexts.clear();
            stringCacheComplete = false;
        }
    }
    releaseStatementPath();

    if (!ok) {
        if (wasOpen)
            applyConnectionSettings(true);
        return false;
    }
    // Caches of the previous project must not answer for this one.
    clearAllSubCaches();
    clearSubIndexNameCache();
    clearSPNCache();

    applyConnectionSettings(true);
    SqlRows query;
    if (!execQuery(query, QStringLiteral("PRAGMA trusted_schema = OFF")))
        qCDebug(lcDatabase) << Q_FUNC_INFO << "trusted_schema" << query.lastError().text();
    return true;
}

bool ObjectDataBase::migrateOpenedProject()
{
    const QList<quint8> nodes = getNodeList();
    SqlRows query;
    // Statements whose failure leaves the project short of the current format.
    QStringList failures;
    QStringList warnings;

    // Global tables that older formats lack, first group.
    if (!execQuery(query, QStringLiteral("create table if not exists GeneralSettings (item text unique, value text)"))) {
        qCDebug(lcDatabase) << "in open" << query.lastError().text();
        qCDebug(lcDatabase) << "Create VirtualNodes" << false;
        failures << query.lastError().text();
    } else if (!execQuery(query, QStringLiteral("create table if not exists DescriptionSettings (item text unique, value text)"))
               || !execQuery(query, QStringLiteral("create table if not exists VirtualNodes (virtualnodeid integer primary key, line integer, dbnodeid integer, name text)"))) {
        qCDebug(lcDatabase) << "Create VirtualNodes" << false;
        failures << query.lastError().text();
    }
    if (!execQuery(query, QStringLiteral("create table if not exists SignalGroups (sigid integer primary key, name text)")))
    {
        qCDebug(lcDatabase) << "Create SignalGroups" << false;
        failures << query.lastError().text();
    }
    if (!execQuery(query, QStringLiteral(
            "create table if not exists Signals (sigid integer primary key, nodeid integer, name integer, "
            "datatype integer not null, accesstype text not null, defaultvalue text, signalgroup integer, "
            "ref integer ,transmittype integer, transmittrigger integer, eventtimer integer, syncvalue "
            "integer, syncstartvalue integer, routing integer)")))
    {
        qCDebug(lcDatabase) << "Create Signals" << false;
        failures << query.lastError().text();
    }
    if (!execQuery(query, QStringLiteral("create table if not exists Groups (groupid integer primary key, name text, nodeidlist text)")))
    {
        qCDebug(lcDatabase) << "Create Groups" << false;
        failures << query.lastError().text();
    }
    if (!execQuery(query, QStringLiteral("create table if not exists EnergyBusSettings (item text unique, value text)"))
        || !execQuery(query, QStringLiteral("create table if not exists J1939Settings (item text unique, value text)")))
        failures << query.lastError().text();
    const bool miscOk = execQuery(query, QStringLiteral("create table if not exists MiscSettings (item text unique, value text)"));

    // Missing columns of global and line-0 tables.
    const QStringList spnColumns = {QStringLiteral("pos"), QStringLiteral("bitsize"),
                                    QStringLiteral("direction"), QStringLiteral("slot_df"),
                                    QStringLiteral("bitposition")};
    runIgnoringFailures(*this, query, addColumnStatements(QStringLiteral("SubObjects0"), {QStringLiteral("writedefaulttoeds")}));
    for (int line = 0; line <= 3; ++line)
        runIgnoringFailures(*this, query, addColumnStatements(QStringLiteral("SPNs%1").arg(line), spnColumns));
    runIgnoringFailures(*this, query, addColumnStatements(QStringLiteral("SubObjects0"), {
        QStringLiteral("cyclicread"), QStringLiteral("dcfcomponent"), QStringLiteral("changedbyuser"),
        QStringLiteral("wizardsource"), QStringLiteral("sharedlines"), QStringLiteral("managedbyqyk"),
        QStringLiteral("signalid"), QStringLiteral("nvstorage"), QStringLiteral("metadata blob")}));
    runIgnoringFailures(*this, query, addColumnStatements(QStringLiteral("Nodes"), {
        QStringLiteral("dcfpath text"), QStringLiteral("tpdocnt"), QStringLiteral("rpdocnt"),
        QStringLiteral("ismaster"), QStringLiteral("issyncproducer"), QStringLiteral("issyncconsumer"),
        QStringLiteral("ishbconsumer"), QStringLiteral("isemergencyproducer"),
        QStringLiteral("isemergencyconsumer"), QStringLiteral("ismpdosupported"),
        QStringLiteral("iscanopengateway"), QStringLiteral("allpdosstatic"),
        QStringLiteral("excludegeneration"), QStringLiteral("generatedcf"), QStringLiteral("prefix text"),
        QStringLiteral("outputpath text"), QStringLiteral("iconpath text"),
        QStringLiteral("isbootupmanager"), QStringLiteral("isconfigmanager"),
        QStringLiteral("excludepdolinking"), QStringLiteral("multilinedata"), QStringLiteral("lssslave")}));
    runIgnoringFailures(*this, query, addColumnStatements(QStringLiteral("Signals"), {
        QStringLiteral("transmittype"), QStringLiteral("transmittrigger"), QStringLiteral("eventtimer"),
        QStringLiteral("syncvalue"), QStringLiteral("syncstartvalue"), QStringLiteral("routing")}));

    // Per-line migrations. Opening never writes the version, so it is read once.
    bool versionOk = false;
    quint32 formatVersion = getMiscSetting(QStringLiteral("DatabaseVersion")).toUInt(&versionOk, 10);
    if (!versionOk)
        formatVersion = 0;
    for (const quint8 line : nodes) {
        const QString objects = QStringLiteral("Objects%1").arg(line);
        const QString subObjects = QStringLiteral("SubObjects%1").arg(line);
        const QString pgns = QStringLiteral("PGNs%1").arg(line);
        runIgnoringFailures(*this, query, addColumnStatements(objects, {
            QStringLiteral("fwsupported"), QStringLiteral("device_class"), QStringLiteral("metadata blob")}));
        runIgnoringFailures(*this, query, addColumnStatements(subObjects, {
            QStringLiteral("writedefaulttoeds"), QStringLiteral("cyclicread"), QStringLiteral("dcfcomponent"),
            QStringLiteral("changedbyuser"), QStringLiteral("wizardsource"), QStringLiteral("denotation"),
            QStringLiteral("sharedlines"), QStringLiteral("nvstorage"), QStringLiteral("metadata blob"),
            QStringLiteral("managedbyqyk"), QStringLiteral("signalid")}));
        // A rebuild that fails puts the old table back: the project works as before, only
        // without the uniqueness of its keys.
        if (formatVersion < 101 && !tableColumns(QStringLiteral("SubObjects%1").arg(line)).isEmpty()
            && !addUniqueColumnsToSubDatabase(line, query))
            warnings << tr("SubObjects%1 keeps its old form: its keys are not unique.").arg(line);
        if (formatVersion < 105)
            execQuery(query, QStringLiteral("alter table DataElements%1 add bitpos integer").arg(line));
        // Files without the table get a new one below.
        if (formatVersion < 103 && !tableColumns(QStringLiteral("UDSSettings%1").arg(line)).isEmpty()
            && !addUniqueColumnsToUDSSettings(line, query))
            warnings << tr("UDSSettings%1 keeps its old form.").arg(line);
        runIgnoringFailures(*this, query, addColumnStatements(pgns, {
            QStringLiteral("issafe"), QStringLiteral("srvt_ms"), QStringLiteral("FD_TrailerFormat"),
            QStringLiteral("FD_AssuranceType"), QStringLiteral("FD_AssuranceDataSize"),
            QStringLiteral("multisourceaddress")}));
        if (formatVersion < 106)
            runIgnoringFailures(*this, query, addColumnStatements(pgns, {
                QStringLiteral("safetytype"), QStringLiteral("FD_DataID")}));
    }

    // Global tables, second group, and the line-0 tables of J1939 and raw CAN.
    execQuery(query, QStringLiteral("alter table Connections add priority integer"));
    const bool secondGroupOk = miscOk
        && execQuery(query, QStringLiteral("create table if not exists Connections (prodnode integer, prodindex integer, prodsub integer, connode integer, conindex integer, consub integer, priority integer)"))
        && execQuery(query, QStringLiteral("create table if not exists LockedMappings (node integer, pdoindex integer)"))
        && execQuery(query, QStringLiteral("create table if not exists LockedPDOs (node integer, pdoindex integer)"));
    if (secondGroupOk) {
        if (!execQuery(query, QStringLiteral(
                "create table if not exists PGNs0 (number integer not null, edp_dp_key integer, priority "
                "integer, cycletime_ms integer, inhibittime_ms integer, mappingcount integer, direction "
                "integer, name integer, desc integer,issafe integer,srvt_ms integer, FD_TrailerFormat "
                "integer,FD_AssuranceType integer,FD_AssuranceDataSize integer,multisourceaddress "
                "integer,safetytype integer,FD_DataId integer)"))) {
            qCDebug(lcDatabase) << "create table PGNs0" << query.lastError().text();
            qCDebug(lcDatabase) << "create table SPNs0" << query.lastError().text();
            failures << query.lastError().text();
        } else if (!execQuery(query, QStringLiteral(
                       "create table if not exists SPNs0 (pgnnumber integer not null, spnnumber integer "
                       "not null, datatype integer, implementation integer, varname text, defaultvalue "
                       "text, name integer, desc integer, pos integer, bitsize integer, direction "
                       "integer, slot_df integer, bitposition integer)"))) {
            qCDebug(lcDatabase) << "create table SPNs0" << query.lastError().text();
            failures << query.lastError().text();
        }
    } else {
        qCDebug(lcDatabase) << "in open" << query.lastError().text();
        qCDebug(lcDatabase) << "create table PGNs0" << query.lastError().text();
        qCDebug(lcDatabase) << "create table SPNs0" << query.lastError().text();
        failures << query.lastError().text();
    }
    if (!execQuery(query, QStringLiteral(
            "create table if not exists CANIDs0 (id integer not null, cycletime_ms integer, "
            "inhibittime_ms integer, mappingcount integer, direction integer, name integer, desc integer)")))
    {
        qCDebug(lcDatabase) << "create table CANIDs0" << query.lastError().text();
        failures << query.lastError().text();
    }
    if (!execQuery(query, QStringLiteral(
            "create table if not exists DataElements0 (canid integer not null, number integer not "
            "null, datatype integer, implementation integer, varname text, defaultvalue text, name "
            "integer, desc integer, pos integer, bitsize integer, direction integer, bitpos integer)")))
    {
        qCDebug(lcDatabase) << "create table DataElements0" << query.lastError().text();
        failures << query.lastError().text();
    }

    // Line types of older files, and the default UDS services of lines that offer none.
    const UDS::SID fullSessionServices[] = {
        UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent, UDS::ReadDataByIdentifier,
        UDS::WriteDataByIdentifier, UDS::ReadMemoryByAddress, UDS::WriteMemoryByAddress,
        UDS::ClearDiagnosticInformation, UDS::ReadDTCInformation, UDS::RoutineControl};
    const UDS::SID extendedSessionServices[] = {
        UDS::SecurityAccess, UDS::CommunicationControl, UDS::InputOutputControlByIdentifier,
        UDS::RequestDownload, UDS::RequestUpload, UDS::TransferData, UDS::RequestTransferExit};
    for (const quint8 line : nodes) {
        const QString typeItem = QStringLiteral("line%1type").arg(line);
        if (getGeneralSetting(typeItem).isEmpty()) {
            // The version item, as older tools wrote the edition name there.
            const QString createTool = getMiscSetting(QStringLiteral("CreateToolVersion"));
            QString type;
            if (createTool == QLatin1String("CANopen Zymoplan"))
                type = QStringLiteral("1");
            else if (createTool == QLatin1String("J1939 Zymoplan"))
                type = QStringLiteral("2");
            else
                type = getIndexList(line, 0x1000, 0xFFFF).size() > getPGNList(line, 0).size()
                           ? QStringLiteral("1")
                           : QStringLiteral("2");
            if (!setGeneralSetting(typeItem, type))
                failures << tr("The type of line %1 could not be stored.").arg(line);
        }
        if (!createUDSSettingsTable(line, query))
            failures << query.lastError().text();
        if (getActiveUDSServiceCount(line) == 0) {
            bool written = true;
            for (const UDS::SID sid : fullSessionServices)
                written = setUDSServiceActive(line, sid, true) && written;
            for (const UDS::SID sid : extendedSessionServices)
                written = setUDSServiceActive(line, sid, true) && written;
            for (const UDS::SID sid : fullSessionServices)
                written = setUDSServiceSessions(line, sid, QStringLiteral("1,2,3,4")) && written;
            for (const UDS::SID sid : extendedSessionServices)
                written = setUDSServiceSessions(line, sid, QStringLiteral("2,3,4")) && written;
            if (!written)
                failures << tr("The UDS services of line %1 could not be stored.").arg(line);
        }
    }

    if (formatVersion < 100) {
        for (const quint8 line : nodes) {
            if (getGeneralSetting(QStringLiteral("line%1type").arg(line)) == QLatin1String("2"))
                fixSPNDirections(line);
        }
    }

    if (projectPath.endsWith(QLatin1String("vwkp"))) {
        QDir::setCurrent(QFileInfo(projectPath).absolutePath());
        makeNodePathsAbsolute();
    }

    for (const quint8 line : nodes)
        if (!initDescriptionSettings(line))
            failures << tr("The description of line %1 could not be completed.").arg(line);

    cacheAllStrings();

    if (formatVersion < 105) {
        fixDataElementPositions();
        fixSPNPositions();
    }

    updatePGNMappingCounts();
    trimLineSettings();

    if (!execQuery(query, QStringLiteral("VACUUM")))
        qCDebug(lcDatabase) << Q_FUNC_INFO << "VACUUM" << query.lastError().text();

    setLastWarnings(warnings);
    if (!failures.isEmpty())
        return setLastError(tr("The project could not be brought to the current format: %1")
                                .arg(failures.first()));
    return true;
}

bool ObjectDataBase::addUniqueColumnsToSubDatabase(int line, SqlRows &query)
{
    return rebuildTable(*this, query, QStringLiteral("SubObjects%1").arg(line),
                        [&]() { return createSubObjectsTable(line, query); }, false, true);
}

bool ObjectDataBase::addUniqueColumnsToUDSSettings(int line, SqlRows &query)
{
    return rebuildTable(*this, query, QStringLiteral("UDSSettings%1").arg(line),
                        [&]() { return createUDSSettingsTable(line, query); }, true, false);
}

bool ObjectDataBase::fixSPNDirections(quint8 line)
{
    // Direction of every PGN number that exists in one direction only.
    QMap<quint32, quint8> directions;
    QSet<quint32> inBothDirections;
    SqlRows query;
    if (execQuery(query, QStringLiteral("select number, direction from PGNs%1").arg(line))) {
        while (query.next()) {
            const quint32 number = query.value(0).toUInt();
            if (inBothDirections.contains(number))
                continue;
            if (directions.contains(number)) {
                directions.remove(number);
                inBothDirections.insert(number);
            } else {
                directions.insert(number, static_cast<quint8>(query.value(1).toUInt()));
            }
        }
    }

    std::set<quint32> wrong;
    if (execQuery(query, QStringLiteral("select pgnnumber,direction from SPNs%1").arg(line))) {
        while (query.next()) {
            const quint32 number = query.value(0).toUInt();
            const auto it = directions.constFind(number);
            if (it != directions.constEnd() && static_cast<quint8>(query.value(1).toUInt()) != it.value())
                wrong.insert(number);
        }
    }
    if (wrong.empty())
        return true;

    runInTransaction([&]() {
        SqlRows update;
        const QString sql = QStringLiteral("update SPNs%1 SET direction = ? where pgnnumber = ?").arg(line);
        for (const quint32 number : wrong) {
            if (!execBound(update, sql, {directions.value(number), number}))
                qCDebug(lcDatabase) << Q_FUNC_INFO << update.lastError().text();
        }
        return true;
    });
    return true;
}

void ObjectDataBase::fixDataElementPositions()
{
    for (const quint8 line : getNodeList()) {
        if (line >= MaxProjectLines)
            continue;
        for (const quint8 direction : {DirectionReceive, DirectionTransmit}) {
            for (const quint32 canId : getCANIDList(line, direction))
                recalculateDataElementPositions(line, direction, canId);
        }
    }
}

void ObjectDataBase::fixSPNPositions()
{
    for (const quint8 line : getNodeList()) {
        if (line >= MaxProjectLines)
            continue;
        for (const quint8 direction : {DirectionReceive, DirectionTransmit}) {
            for (const quint32 pgn : getPGNList(line, direction, false))
                recalculateSPNPositions(line, direction, pgn, true);
        }
    }
}

// ---- Saving ----------------------------------------------------------------------------------

bool ObjectDataBase::saveDatabase(const QString &path)
{
    const QString target = path.isEmpty() ? projectPath : path;
    if (target.endsWith(QLatin1String("zvqt")))
        return saveDatabaseAsText(target);
    return saveDatabaseAsSql(target);
}

void ObjectDataBase::removeUnusedStrings()
{
    QList<qlonglong> ids;
    SqlRows query;
    if (execQuery(query, QStringLiteral("select id from Strings"))) {
        while (query.next())
            ids.append(query.value(0).toLongLong());
    }

    QSet<qlonglong> used;
    // A table the project does not have contributes nothing.
    const auto collect = [&](const QString &statement) {
        if (!execQuery(query, statement))
            return;
        while (query.next())
            used.insert(query.value(0).toLongLong());
    };
    const QList<quint8> lines = getNodeList();
    if (!lines.isEmpty())
        collect(QStringLiteral("select name from Signals"));
    const QStringList lineStatements = {
        QStringLiteral("select name from Objects%1"), QStringLiteral("select description from Objects%1"),
        QStringLiteral("select device_class from Objects%1"), QStringLiteral("select name from SubObjects%1"),
        QStringLiteral("select denotation from SubObjects%1"), QStringLiteral("select description from SubObjects%1"),
        QStringLiteral("select name from PGNs%1"),
        QStringLiteral("select desc from PGNs%1"), QStringLiteral("select name from CANIDs%1"),
        QStringLiteral("select desc from CANIDs%1"), QStringLiteral("select name from SPNs%1"),
        QStringLiteral("select desc from SPNs%1"), QStringLiteral("select name from DataElements%1"),
        QStringLiteral("select desc from DataElements%1")};
    for (const quint8 line : lines) {
        for (const QString &statement : lineStatements)
            collect(statement.arg(line));
    }

    QList<qlonglong> unused;
    for (const qlonglong id : std::as_const(ids)) {
        if (!used.contains(id))
            unused.append(id);
    }
    if (!unused.isEmpty()) {
        runInTransaction([&]() {
            SqlRows remove;
            for (const qlonglong id : std::as_const(unused)) {
                if (!execBound(remove, QStringLiteral("delete from Strings where id = ?"), {id}))
                    qCDebug(lcDatabase) << Q_FUNC_INFO << remove.lastError().text();
            }
            return true;
        });
    }
    cacheAllStrings();
}

bool ObjectDataBase::stampSavingTool()
{
    if (!setMiscSetting(QStringLiteral("SaveToolType"), QCoreApplication::applicationName())
        || !setMiscSetting(QStringLiteral("SaveToolVersion"), QCoreApplication::applicationVersion())
        || !setMiscSetting(QStringLiteral("DatabaseVersion"), QString::number(DatabaseFormatVersion)))
        return setLastError(tr("The saving tool and format version could not be stored in the "
                               "project; it was not saved."));
    return true;
}

bool ObjectDataBase::saveDatabaseAsSql(const QString &path)
{
    const QString target = path.isEmpty() ? projectPath : path;
    clearLastError();
    setLastWarnings({});
    if (target.isEmpty())
        return setLastError(tr("The project has no file to be saved to."));

    if (!removeNode(ClipboardLine) || !removeNode(StagingLine))
        return setLastError(tr("The object clipboard could not be left out of the saved project: %1")
                                .arg(getLastError()));
    removeUnusedStrings();

    const QString workingCopy = db.databaseName();

    if (QFileInfo(target).completeSuffix().toLower() == QLatin1String("data")) {
        // A project template: its sub-objects count as coming from the template.
        SqlRows query;
        if (!execQuery(query, QStringLiteral("update SubObjects0 set changedbyuser=0 where changedbyuser = 1"))
            || !execQuery(query, QStringLiteral("update SubObjects0 set wizardsource=454 where changedbyuser = 0")))
            qCDebug(lcDatabase) << Q_FUNC_INFO << query.lastError().text();
    }

    if (!stampSavingTool())
        return false;

    // The new file is complete beside the target before anything is replaced, and the
    // previous file goes to the backup only as a complete copy, so a failure at any point
    // leaves the target as it was.
    const QString backup = target + QLatin1String(".bak");
    const bool hadFile = QFileInfo(target).isFile();
    QString error;
    bool ok = false;
    {
        // No statement of another thread may change the working copy while it is copied.
        acquireStatementPath();
        AtomicFile out(target);
        if (!out.open()) {
            error = out.errorString();
        } else if (copyInto(workingCopy, out, error)) {
            AtomicFile previous(backup);
            if (hadFile
                && !(previous.open() && copyInto(target, previous, error) && previous.commit())) {
                if (error.isEmpty())
                    error = previous.errorString();
                out.cancel();
            } else if (!out.commit()) {
                error = out.errorString();
            } else {
                ok = true;
            }
        }
        releaseStatementPath();
    }
    if (!ok) {
        qCWarning(lcDatabase) << "ERROR copy " << workingCopy << "to " << target << error;
        return setLastError(tr("The project could not be saved to %1: %2")
                                .arg(QDir::toNativeSeparators(target), error));
    }
    if (!hadFile)
        QFile::remove(backup); // a backup of an earlier file of that name is stale
    projectPath = target;
    return true;
}
