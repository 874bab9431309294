#include "objectdatabase.h"
#include "workingcopies.h"

#include "atomicfile.h"
#include "helper.h"
#include "projectfilereader.h"
#include "projectschema.h"
#include "runinterruption.h"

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
// Copies openCopyOf made in this process.
std::atomic<int> copiesMadeCount{0};

enum class ProjectFileCheck { Accepted, NotAProject, WrongTool };

bool execDirect(QSqlQuery &query, const QString &sql)
{
    const bool ok = query.exec(sql);
    if (!ok)
        qCDebug(lcDatabase) << "project file check:" << sql << query.lastError().text();
    return ok;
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
        // Read C-style here, as older tools did.
        const quint32 stored = Helper::toUInt32(firstValue(
            copy, QStringLiteral("select value from GeneralSettings where item = ?"),
            {ProjectLines::lineTypeItem(line)}));
        const LineType type = ProjectLines::lineType(QString::number(stored));
        if (ProjectLines::carriesCANopen(type))
            noCANopenLine = false;
        if (ProjectLines::carriesJ1939(type))
            noJ1939Line = false;
    }
    if (application == ObjectDataBase::tr("CANopen Zymoplan"))
        return noJ1939Line;
    if (application == ObjectDataBase::tr("J1939 Zymoplan"))
        return noCANopenLine;
    return true;
}

// The copy was built from the schema by ProjectFileReader; left to decide are the lines and
// the edition.
ProjectFileCheck inspectCopy(QSqlDatabase &copy, const QString &copyPath)
{
    Q_UNUSED(copyPath)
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

    // The file is data: its rows are read into a working copy built from this system's own
    // schema, so nothing the file brings along (triggers, views, constraints, extra columns)
    // can act on the project.
    const QString copyPath = createTempFileName();
    if (copyPath.isEmpty())
        return false; // createTempFileName said why
    ProjectFileReader reader;
    if (!reader.build(path, copyPath)) {
        WorkingCopies::release(copyPath);
        qCDebug(lcDatabase) << Q_FUNC_INFO << reader.errorString();
        return setLastError(reader.errorString());
    }
    setLastWarnings(reader.warnings());

    const ProjectFileCheck check = checkProjectCopy(copyPath);
    if (check != ProjectFileCheck::Accepted) {
        WorkingCopies::release(copyPath);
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
        WorkingCopies::release(copyPath);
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
            WorkingCopies::release(copyPath);
        }
        return setLastError(reason);
    }

    ChangeSet change;
    change.type = ProjectReplaced;
    announce(change);
    return true;
}

bool ObjectDataBase::openCopyOf(ObjectDataBase *source)
{
    clearLastError();
    if (!source || source == this || !source->db.isOpen())
        return setLastError(tr("No project to copy."));
    const QString copyPath = createTempFileName();
    if (copyPath.isEmpty())
        return false; // createTempFileName said why
    // SQLite writes the copy from one consistent read of the source, under the source's
    // statement path; the working copy's own settings (no sync) hold for it, as it is a
    // temporary like the working copy itself.
    SqlRows query;
    const bool copied = source->execBound(query, QStringLiteral("VACUUM INTO ?"), {copyPath});
    const QString previousCopy = db.isOpen() ? db.databaseName() : QString();
    if (!copied || !switchWorkingCopy(copyPath)) {
        WorkingCopies::release(copyPath);
        return setLastError(tr("The project could not be copied: %1").arg(query.lastError().text()));
    }
    copiesMadeCount.fetch_add(1);
    tempFiles.append(copyPath);
    projectPath = source->projectPath;
    // Its texts are read when asked for: a copy to compare with is read far less than it is made.

    // The copy it replaces was this database's own; a file it opened is not touched.
    if (tempFiles.removeAll(QDir::fromNativeSeparators(previousCopy)) > 0)
        WorkingCopies::release(QDir::fromNativeSeparators(previousCopy));
    return true;
}

int ObjectDataBase::copiesMade()
{
    return copiesMadeCount.load();
}

bool ObjectDataBase::switchWorkingCopy(const QString &copyPath)
{
    acquireStatementPath();
    const QString previous = db.databaseName();
    const bool wasOpen = db.isOpen();
    dropPreparedStatements();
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
        clearColumnCaches();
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

    // The working copy was created from the schema, so every table and column exists; what
    // older formats need beyond that are the data steps below.
    bool versionOk = false;
    quint32 formatVersion = quint32(Helper::toUnsignedDecimal(getMiscSetting(QStringLiteral("DatabaseVersion")), &versionOk));
    if (!versionOk)
        formatVersion = 0;

    // Line types of older files, and the default UDS services of lines that offer none.
    const UDS::SID fullSessionServices[] = {
        UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent, UDS::ReadDataByIdentifier,
        UDS::WriteDataByIdentifier, UDS::ReadMemoryByAddress, UDS::WriteMemoryByAddress,
        UDS::ClearDiagnosticInformation, UDS::ReadDTCInformation, UDS::RoutineControl};
    const UDS::SID extendedSessionServices[] = {
        UDS::SecurityAccess, UDS::CommunicationControl, UDS::InputOutputControlByIdentifier,
        UDS::RequestDownload, UDS::RequestUpload, UDS::TransferData, UDS::RequestTransferExit};
    for (const quint8 line : nodes) {
        const QString typeItem = ProjectLines::lineTypeItem(line);
        if (getGeneralSetting(typeItem).isEmpty()) {
            // The version item, as older tools wrote the edition name there.
            const QString createTool = getMiscSetting(QStringLiteral("CreateToolVersion"));
            QString type;
            if (createTool == QLatin1String("CANopen Zymoplan"))
                type = QString::number(int(LineType::CANopen));
            else if (createTool == QLatin1String("J1939 Zymoplan"))
                type = QString::number(int(LineType::J1939));
            else
                type = QString::number(int(getIndexList(line, 0x1000, 0xFFFF).size() > getPGNList(line, 0).size()
                                               ? LineType::CANopen
                                               : LineType::J1939));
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

    // Checked once the empty types are completed: a type no line can have is not guessed.
    if (failures.isEmpty()) {
        if (const QString unknown = unknownLineType(); !unknown.isEmpty())
            return setLastError(unknown);
    }

    if (formatVersion < 100) {
        for (const quint8 line : nodes) {
            // Only the exact text: older files may hold other spellings of the type.
            if (getGeneralSetting(ProjectLines::lineTypeItem(line)) == QString::number(int(LineType::J1939))
                && !fixSPNDirections(line))
                failures << getLastError();
        }
    }

    if (projectPath.endsWith(QLatin1String("vwkp"))) {
        makeNodePathsAbsolute(QFileInfo(projectPath).absolutePath());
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

    setLastWarnings(getLastWarnings() + warnings);
    if (!failures.isEmpty())
        return setLastError(tr("The project could not be brought to the current format: %1")
                                .arg(failures.first()));
    return true;
}

QString ObjectDataBase::unknownLineType()
{
    // A line without a protocol (0) is what the EnergyBus edition adds: it opens, and the
    // model check, not the open, refuses to generate it beside lines that have one.
    for (const quint8 line : ProjectLines::fromNodes(getNodeList())) {
        if (const QString refusal = ProjectLines::typeRefusal(line, getGeneralSetting(ProjectLines::lineTypeItem(line)));
            !refusal.isEmpty())
            return refusal;
    }
    return QString();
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
    if (!execQuery(query, QStringLiteral("select number, direction from PGNs%1").arg(line)))
        return setLastError(tr("The PGNs of line %1 could not be read: %2").arg(line).arg(query.lastError().text()));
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

    std::set<quint32> wrong;
    if (!execQuery(query, QStringLiteral("select pgnnumber,direction from SPNs%1").arg(line)))
        return setLastError(tr("The SPNs of line %1 could not be read: %2").arg(line).arg(query.lastError().text()));
    while (query.next()) {
        const quint32 number = query.value(0).toUInt();
        const auto it = directions.constFind(number);
        if (it != directions.constEnd() && static_cast<quint8>(query.value(1).toUInt()) != it.value())
            wrong.insert(number);
    }
    if (wrong.empty())
        return true;

    // All SPNs take their PGN's direction, or none does.
    QStringList removed;
    const bool fixed = runInTransaction([&]() {
        SqlRows update;
        const QString sql = QStringLiteral("update SPNs%1 SET direction = ? where pgnnumber = ?").arg(line);
        // A row of an SPN that the PGN's direction holds already would stand twice, which
        // neither form keeps apart: the row that had the direction stays.
        const QString twice = QStringLiteral(
            "select distinct spnnumber from SPNs%1 where pgnnumber = ? and ifnull(direction, 0) <> ? "
            "and spnnumber in (select spnnumber from SPNs%1 where pgnnumber = ? and direction = ?)").arg(line);
        const QString drop = QStringLiteral(
            "delete from SPNs%1 where pgnnumber = ? and spnnumber = ? and ifnull(direction, 0) <> ?").arg(line);
        for (const quint32 number : wrong) {
            const quint8 direction = directions.value(number);
            SqlRows repeated;
            if (!execBound(repeated, twice, {number, direction, number, direction}))
                return setLastError(tr("The SPNs of line %1 could not be read: %2").arg(line).arg(repeated.lastError().text()));
            while (repeated.next()) {
                const quint32 spn = repeated.value(0).toUInt();
                if (!execBound(update, drop, {number, spn, direction}))
                    return setLastError(tr("The SPN directions of line %1 could not be corrected: %2")
                                            .arg(line)
                                            .arg(update.lastError().text()));
                removed << tr("SPN %1 of PGN %2 on line %3 stood in the PGN's direction and without it; the row "
                              "without it was removed.")
                               .arg(spn)
                               .arg(number)
                               .arg(line);
            }
            // Of the rows of one SPN in other directions, which all take the PGN's, the last stays.
            const QString others = QStringLiteral(
                "select spnnumber, count(*) from SPNs%1 where pgnnumber = ? and ifnull(direction, 0) <> ? "
                "group by spnnumber having count(*) > 1").arg(line);
            const QString dropEarlier = QStringLiteral(
                "delete from SPNs%1 where pgnnumber = ? and spnnumber = ? and ifnull(direction, 0) <> ? and rowid <> "
                "(select max(rowid) from SPNs%1 where pgnnumber = ? and spnnumber = ? and ifnull(direction, 0) <> ?)").arg(line);
            if (!execBound(repeated, others, {number, direction}))
                return setLastError(tr("The SPNs of line %1 could not be read: %2").arg(line).arg(repeated.lastError().text()));
            while (repeated.next()) {
                const quint32 spn = repeated.value(0).toUInt();
                if (!execBound(update, dropEarlier, {number, spn, direction, number, spn, direction}))
                    return setLastError(tr("The SPN directions of line %1 could not be corrected: %2")
                                            .arg(line)
                                            .arg(update.lastError().text()));
                removed << tr("SPN %1 of PGN %2 on line %3 stood %4 times in other directions than the PGN's; "
                              "the last row was kept.")
                               .arg(spn)
                               .arg(number)
                               .arg(line)
                               .arg(repeated.value(1).toInt());
            }
            if (!execBound(update, sql, {directions.value(number), number})) {
                qCDebug(lcDatabase) << Q_FUNC_INFO << update.lastError().text();
                return setLastError(tr("The SPN directions of line %1 could not be corrected: %2")
                                        .arg(line)
                                        .arg(update.lastError().text()));
            }
        }
        return true;
    });
    // Named with the other remarks of the open.
    if (fixed && !removed.isEmpty())
        setLastWarnings(getLastWarnings() + removed);
    return fixed;
}

void ObjectDataBase::fixDataElementPositions()
{
    for (const quint8 line : getLineList()) {
        for (const quint8 direction : {DirectionReceive, DirectionTransmit}) {
            for (const quint32 canId : getCANIDList(line, direction))
                recalculateDataElementPositions(line, direction, canId);
        }
    }
}

void ObjectDataBase::fixSPNPositions()
{
    for (const quint8 line : getLineList()) {
        for (const quint8 direction : {DirectionReceive, DirectionTransmit}) {
            for (const quint32 pgn : getPGNList(line, direction, false))
                recalculateSPNPositions(line, direction, pgn, true);
        }
    }
}

// ---- Saving ----------------------------------------------------------------------------------

bool ObjectDataBase::saveDatabase(const QString &path)
{
    // A run ended meanwhile waits for the save: the file and its backup are then complete.
    RunInterruption::Scope whole;
    const QString given = path.isEmpty() ? projectPath : path;
    // A project kept behind a symbolic link is saved to the file the link points to; the link
    // stays, and stays the project's path.
    QString target = given;
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    const bool saved = given.endsWith(QLatin1String("zvqt")) ? saveDatabaseAsText(target)
                                                             : saveDatabaseAsSql(target);
    if (saved)
        projectPath = given;
    return saved;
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
    for (const ProjectSchema::Table &table : ProjectSchema::tables()) {
        const QList<int> names = table.perLine ? QList<int>(lines.cbegin(), lines.cend()) : QList<int>{-1};
        // Global string ids count only in a project with lines.
        if (lines.isEmpty())
            continue;
        for (const ProjectSchema::Column &column : table.columns) {
            if (!column.stringId)
                continue;
            for (int line : names)
                collect(QStringLiteral("select %1 from %2")
                            .arg(ProjectSchema::quoteIdentifier(QLatin1String(column.name)),
                                 ProjectSchema::quoteIdentifier(table.nameFor(line))));
        }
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

bool ObjectDataBase::checkValueSizes()
{
    // No value is larger than the whole database: a project of less than the limit needs no
    // look at its values.
    SqlRows size;
    if (execQuery(size, QStringLiteral("select page_count * page_size from pragma_page_count(), pragma_page_size()"))
        && size.next() && size.value(0).toLongLong() <= ProjectFileReader::MaxValueSize)
        return true;
    SqlRows tables;
    if (!execQuery(tables, QStringLiteral("select name from sqlite_master where type = 'table'")))
        return setLastError(tr("The project could not be checked before saving: %1")
                                .arg(tables.lastError().text()));
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    for (const QString &table : std::as_const(names)) {
        // One pass over the table; the column is named from the first row found.
        const QStringList columns = tableColumns(table);
        QStringList conditions;
        for (const QString &column : columns)
            conditions.append(ProjectFileReader::oversizeCondition(ProjectSchema::quoteIdentifier(column)));
        if (conditions.isEmpty())
            continue;
        SqlRows query;
        if (!execQuery(query, QStringLiteral("select %1 from %2 where %3 limit 1")
                                  .arg(conditions.join(QLatin1Char(',')), ProjectSchema::quoteIdentifier(table),
                                       conditions.join(QStringLiteral(" or ")))))
            return setLastError(tr("The project could not be checked before saving: %1")
                                    .arg(query.lastError().text()));
        if (!query.next())
            continue;
        QString column;
        for (int i = 0; i < columns.size() && column.isEmpty(); ++i) {
            if (query.value(i).toInt() != 0)
                column = columns.at(i);
        }
        return setLastError(tr("A value of column %1 in table %2 is larger than %3 MiB, more than a "
                               "project file may hold; the project was not saved.")
                                .arg(column, table)
                                .arg(ProjectFileReader::MaxValueSize / (1024 * 1024)));
    }
    return true;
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

    // What is saved must open again.
    if (!checkValueSizes() || !stampSavingTool())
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
