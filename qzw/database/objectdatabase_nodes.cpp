#include "objectdatabase.h"
#include "projectschema.h"

#include "helper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Services every line offers from the start, with session "1".
const UDS::SID defaultUDSServices[] = {UDS::DiagnosticSessionControl, UDS::ECUReset,
                                       UDS::TesterPresent, UDS::ReadDataByIdentifier,
                                       UDS::WriteDataByIdentifier};

// Turns a bool into the 0/1 integer stored in the Nodes flag columns: true gives 1, false gives 0.
int flag(bool value)
{
    return value ? 1 : 0;
}

} // namespace

bool ObjectDataBase::createNewDataBase()
{
    // Makes sure the application's local data folder exists before a working-copy name is chosen;
    // the result of mkpath is not checked here.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    const QString path = createTempFileName();
    if (path.isEmpty())
        return false; // createTempFileName said why
    // The path is recorded before the open is tried, so it stays tracked even when the open below
    // fails.
    tempFiles.append(path);

    // A worker may not be using the connection while it is switched to the new file.
    acquireStatementPath();
    // The prepared statements belong to the old file, so they are dropped before the connection is
    // pointed at the new one.
    dropPreparedStatements();
    if (db.isOpen())
        db.close();
    db.setDatabaseName(path);
    const bool opened = db.open();
    {
        // The string ids of the old file would name the wrong texts in the new one, so the caches
        // are emptied under cacheMutex, where other threads read them.
        CacheLock locker(cacheMutex);
        clearColumnCaches();
        stringIds.clear();
        stringTexts.clear();
        // The new file's Strings table is empty.
        stringCacheComplete = opened;
    }
    // The statement path is released before the sub-object caches are cleared; those calls take
    // only cacheMutex.
    releaseStatementPath();
    // Cached records of the previous project must not answer for the new one.
    clearAllSubCaches();
    clearSubIndexNameCache();
    clearSPNCache();
    // On failure the caches are already empty and nothing is announced; the error is returned
    // through setLastError, which is returned here as the failure result.
    if (!opened) {
        qCDebug(lcDatabase) << "error sqlDbFile.open()" << db.lastError().text();
        return setLastError(tr("The working copy %1 could not be opened: %2")
                                .arg(path, db.lastError().text()));
    }

    applyConnectionSettings(false);

    bool tablesCreated = true;
    // Only the project-wide tables are made here; addNode creates the per-line ones for each line.
    // The loop stops at the first statement that fails, so setLastError keeps that statement's
    // error text.
    for (const ProjectSchema::Table &table : ProjectSchema::tables()) {
        if (table.perLine)
            continue;
        SqlRows query;
        if (!execQuery(query, ProjectSchema::createStatement(table))) {
            qCDebug(lcDatabase) << Q_FUNC_INFO << table.name << query.lastError().text();
            setLastError(tr("The new project could not be created: %1").arg(query.lastError().text()));
            tablesCreated = false;
            break;
        }
    }

    bool ok = tablesCreated && addNode(0, NODE_DATA_T());

    // The connection is on the new file whatever happened, so the project was replaced.
    ChangeSet replaced;
    replaced.type = ProjectReplaced;
    announce(replaced);

    // The first failure names the cause (a full disk, say); the later steps would only add
    // that a table is missing.
    return ok && setMiscSetting(QStringLiteral("CreateToolVersion"), QCoreApplication::applicationVersion())
           && setMiscSetting(QStringLiteral("CreateToolName"), QCoreApplication::applicationName())
           && setMiscSetting(QStringLiteral("DatabaseVersion"), QString::number(DatabaseFormatVersion));
}

// Creates or updates one line: its Nodes row, its per-line tables, its line settings and its
// default UDS services, all inside one transaction. Returns false while blockUpdates is set or
// when any step fails. After a failure the later steps still run, so each of them can log its own
// error before the transaction sees false.
bool ObjectDataBase::addNode(quint8 line, ObjectDataBase::NODE_DATA_T data)
{
    if (blockUpdates)
        return false;

    // The row, the line's tables, settings and services come together or not at all; the
    // change is announced after the commit.
    return runInTransaction([&]() {
        bool rowWritten = false;
        SqlRows query;
        // Whether a row already exists decides between update and insert. A failed lookup leaves
        // rowWritten false and skips both.
        if (execBound(query, QStringLiteral("select * from Nodes where nodeId = ?"), {line})) {
            const bool exists = query.next();
            SqlRows write;
            // So re-adding an existing line, as makeNodePathsAbsolute does with a full record,
            // cannot change isbootupmanager through lssslave. setNodeSqlValue is the route that
            // writes any single column.
            if (exists) {
                // The five later columns keep their stored values.
                rowWritten = execBound(
                    write,
                    QStringLiteral(
                        "update Nodes set name = ?, edspath = ?, xddpath = ?, dcfpath = ?, tpdocnt = "
                        "?, rpdocnt = ?, ismaster = ?, issyncproducer = ?, issyncconsumer = ?, "
                        "ishbconsumer = ?, isemergencyproducer = ?, isemergencyconsumer = ?, "
                        "ismpdosupported = ?, iscanopengateway = ?, allpdosstatic = ?, "
                        "excludegeneration = ?, generatedcf = ?, prefix = ?, outputpath = ?, "
                        "iconpath = ? where nodeId = ?"),
                    {data.name, data.edspath, data.xddpath, data.dcfpath, data.tpdocnt, data.rpdocnt,
                     flag(data.ismaster), flag(data.issyncproducer), flag(data.issyncconsumer),
                     flag(data.ishbconsumer), flag(data.isemergencyproducer),
                     flag(data.isemergencyconsumer), flag(data.ismpdosupported),
                     flag(data.iscanopengateway), flag(data.allpdosstatic),
                     flag(data.excludegeneration), flag(data.generatedcf), data.prefix,
                     data.outputpath, data.iconpath, line});
            } else {
                // A new row gets all 26 columns, including the five that the update leaves alone.
                rowWritten = execBound(
                    write,
                    QStringLiteral("insert into Nodes (nodeId, name, edspath, xddpath, dcfpath, tpdocnt, "
                                   "rpdocnt, ismaster, issyncproducer, issyncconsumer, ishbconsumer, "
                                   "isemergencyproducer, isemergencyconsumer, ismpdosupported, "
                                   "iscanopengateway, allpdosstatic, excludegeneration, generatedcf, "
                                   "prefix, outputpath, iconpath, isbootupmanager, isconfigmanager, "
                                   "excludepdolinking, multilinedata, lssslave) "
                                   "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {line, data.name, data.edspath, data.xddpath, data.dcfpath, data.tpdocnt,
                     data.rpdocnt, flag(data.ismaster), flag(data.issyncproducer),
                     flag(data.issyncconsumer), flag(data.ishbconsumer),
                     flag(data.isemergencyproducer), flag(data.isemergencyconsumer),
                     flag(data.ismpdosupported), flag(data.iscanopengateway),
                     flag(data.allpdosstatic), flag(data.excludegeneration), flag(data.generatedcf),
                     data.prefix, data.outputpath, data.iconpath, flag(data.isbootupmanager),
                     flag(data.isconfigmanager), flag(data.excludepdolinking), data.multilinedata,
                     flag(data.lssslave)});
            }
            if (!rowWritten)
                setLastError(tr("The Nodes row of line %1 could not be written: %2")
                                 .arg(line)
                                 .arg(write.lastError().text()));
        } else {
            setLastError(tr("The Nodes table could not be read: %1").arg(query.lastError().text()));
        }
        // The later steps are combined as "step && ok", so each one runs even after an earlier
        // failure.
        bool ok = rowWritten;

        // The line's tables, UDSSettings among them (filled below with its default services).
        SqlRows create;
        for (const ProjectSchema::Table &table : ProjectSchema::tables()) {
            if (!table.perLine)
                continue;
            // A table may need several statements for one line. A failing statement is logged and
            // marks the line as failed, but the loop goes on.
            for (const QString &statement : ProjectSchema::createStatements(table, line)) {
                if (!execQuery(create, statement)) {
                    qCDebug(lcDatabase) << "create table" << table.nameFor(line) << create.lastError().text();
                    ok = false;
                }
            }
        }

        // Clipboard and staging nodes are no project lines: no list elements, no description.
        if (line < MaxProjectLines) {
            // Each line-dependent setting gets an element for this line through addLineElement.
            const QStringList items = getLineDependentSettingItems();
            for (const QString &item : items)
                ok = addLineElement(item, line) && ok;
            ok = initDescriptionSettings(line) && ok;
        }

        // The UDSSettings table is created through the same query object used for the per-line
        // tables.
        ok = createUDSSettingsTable(line, create) && ok;
        const bool active = true;
        const QString session = QStringLiteral("1");
        // Writes one UDSSettings row for each default service, marked active with session "1".
        for (UDS::SID sid : defaultUDSServices)
            ok = writeUDSRow(line, sid, &active, &session, nullptr, Q_FUNC_INFO) && ok;

        // When rowWritten is false, setLastError already holds the Nodes error; otherwise a
        // general message replaces whatever the later steps left.
        if (!ok) {
            // Without the row its own reason stands.
            if (rowWritten)
                setLastError(tr("Line %1 could not be created completely.").arg(line));
            return false;
        }
        notifyChange(NodeChanged, line);
        return true;
    });
}

// Drops the line's tables, deletes its Nodes row, removes its line settings (project lines only)
// and every connection where it produces or consumes, all in one transaction. After the commit it
// evicts the line from the caches and announces NodeRemoved.
bool ObjectDataBase::removeNode(quint8 line)
{
    if (blockUpdates)
        return false;

    // The line's tables, its row, settings and connections go together or not at all.
    const bool removed = runInTransaction([&]() {
        SqlRows query;
        for (const ProjectSchema::Table &table : ProjectSchema::tables()) {
            // Table names cannot be bound as parameters, so they are quoted with quoteIdentifier.
            // "if exists" means a missing table is not an error, so a line that was only partly
            // created can still be removed.
            if (table.perLine
                && !execQuery(query, QStringLiteral("drop table if exists %1")
                                         .arg(ProjectSchema::quoteIdentifier(table.nameFor(line)))))
                return setLastError(query.lastError().text());
        }
        if (!execBound(query, QStringLiteral("delete from Nodes where nodeId = ?"), {line}))
            return setLastError(tr("Line %1 could not be removed: %2")
                                    .arg(line)
                                    .arg(query.lastError().text()));
        // The results of the three settings removals are not checked, so a failure there does not
        // undo the removal.
        if (line < MaxProjectLines) {
            removeLineDescriptionSettings(line);
            removeLineGeneralSettings(line);
            removeLineJ1939Settings(line);
        }
        // Connections where the line is producer or consumer are both deleted, so no connection
        // refers to the removed line.
        if (!execBound(query,
                       QStringLiteral("delete from Connections where prodnode = ? OR connode = ?"),
                       {line, line}))
            return setLastError(query.lastError().text());
        return true;
    });
    if (!removed)
        return false;
    // The line's tables are gone: its cached sub-objects and names must not outlive them (a
    // line added again under the same number would otherwise read the old records).
    {
        CacheLock locker(cacheMutex);
        subCache.remove(line);
        for (auto it = subIndexNameCache.begin(); it != subIndexNameCache.end();) {
            if (((it.key() >> 8) & 0xFF) == line)
                it = subIndexNameCache.erase(it);
            else
                ++it;
        }
    }

    if (removed)
        notifyChange(NodeRemoved, line);
    return removed;
}

// Fills data from the line's Nodes row. Returns false, leaving data untouched, when the query
// fails or the line has no row. Columns are read by position, so their order must match the select
// list.
bool ObjectDataBase::getNodeData(quint8 line, ObjectDataBase::NODE_DATA_T &data)
{
    SqlRows query;
    if (!execBound(query,
                   QStringLiteral(
                       "select name,edspath,xddpath,dcfpath,tpdocnt,rpdocnt,ismaster, "
                       "issyncproducer, issyncconsumer, ishbconsumer, isemergencyproducer, "
                       "isemergencyconsumer, ismpdosupported, iscanopengateway, allpdosstatic, "
                       "excludegeneration, generatedcf, prefix, outputpath, iconpath, "
                       "isbootupmanager, isconfigmanager, excludepdolinking, multilinedata, "
                       "lssslave from Nodes where nodeId = ?"),
                   {line})
        || !query.next())
        return false;

    const auto text = [&query](int column) { return query.value(column).toString(); };
    // Any nonzero integer counts as set, not just 1.
    const auto isSet = [&query](int column) { return query.value(column).toLongLong() != 0; };
    data.name = text(0);
    data.edspath = text(1);
    data.xddpath = text(2);
    data.dcfpath = text(3);
    // The counts are cut to 16 bits, so a stored 70000 is read as 4464.
    data.tpdocnt = quint16(query.value(4).toUInt());
    data.rpdocnt = quint16(query.value(5).toUInt());
    data.ismaster = isSet(6);
    data.issyncproducer = isSet(7);
    data.issyncconsumer = isSet(8);
    data.ishbconsumer = isSet(9);
    data.isemergencyproducer = isSet(10);
    data.isemergencyconsumer = isSet(11);
    data.ismpdosupported = isSet(12);
    data.iscanopengateway = isSet(13);
    data.allpdosstatic = isSet(14);
    data.excludegeneration = isSet(15);
    data.generatedcf = isSet(16);
    data.prefix = text(17);
    data.outputpath = text(18);
    data.iconpath = text(19);
    data.isbootupmanager = isSet(20);
    data.isconfigmanager = isSet(21);
    data.excludepdolinking = isSet(22);
    data.multilinedata = query.value(23).toUInt();
    data.lssslave = query.value(24).toUInt() != 0;
    return true;
}

QList<quint8> ObjectDataBase::getNodeList()
{
    QList<quint8> nodes;
    SqlRows query;
    // A failed query gives an empty list, the same as a project with no lines.
    if (!execQuery(query, QStringLiteral("select nodeId from Nodes order by nodeId")))
        return nodes;
    while (query.next())
        nodes.append(quint8(query.value(0).toUInt()));
    return nodes;
}

QList<quint8> ObjectDataBase::getLineList()
{
    // The line list is derived from the Nodes ids through ProjectLines::fromNodes.
    return ProjectLines::fromNodes(getNodeList());
}

LineType ObjectDataBase::getLineType(quint8 line)
{
    // The line type is stored as a general setting under an item name that ProjectLines builds for
    // each line.
    return ProjectLines::lineType(getGeneralSetting(ProjectLines::lineTypeItem(line)));
}

// Returns an empty string when the line's protocol takes this kind of content. Otherwise it
// returns a message naming the protocol that the content needs, with a separate wording for a line
// that has no protocol.
QString ObjectDataBase::contentRefusal(quint8 line, LineContent content)
{
    const LineType type = getLineType(line);
    // Read C-style, as the generators read it.
    const bool cia510Server = Helper::toUInt32(getJ1939Setting(QStringLiteral("cia510serversupport"))) == 1;
    if (ProjectLines::takes(type, content, cia510Server))
        return QString();
    QString needed;
    switch (content) {
    case LineContent::Objects:
        needed = tr("objects need a line with the protocol CANopen (or J1939 with CiA 510 SDO server support)");
        break;
    case LineContent::Pgns:
        needed = tr("PGNs need a line with the protocol J1939");
        break;
    case LineContent::CanIds:
        needed = tr("CAN-IDs need a line with the protocol raw CAN");
        break;
    }
    // A line with no protocol gets its own message, because it has no protocol name to quote.
    if (type == LineType::Unknown)
        return tr("Line %1 has no protocol: %2.").arg(line).arg(needed);
    return tr("Line %1 carries %2: %3.").arg(line).arg(ProjectLines::protocolName(type), needed);
}

bool ObjectDataBase::hasNode(quint8 line)
{
    return hasRow(QStringLiteral("select nodeId from Nodes where nodeId = ?"), {line});
}

// Writes one Nodes column of one line. The value is whitespace-simplified ("  Motor   A " becomes
// "Motor A"), and an empty result writes nothing. nodeId must be a decimal number up to 255, and
// the column must belong to Nodes, because its name is spliced into the SQL text. Rejections and
// failures are only logged.
void ObjectDataBase::setNodeSqlValue(const QString &nodeId, const QString &column,
                                     const QString &value)
{
    const QString simplified = value.simplified();
    if (simplified.isEmpty())
        return;
    bool numeric = false;
    const quint64 node = Helper::toUnsignedDecimal(nodeId, &numeric);
    if (!numeric || node > 0xFF || !isColumnOf(QStringLiteral("Nodes"), column)) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << "rejected node" << nodeId << "column" << column;
        return;
    }
    SqlRows query;
    const QString sql = QStringLiteral("update Nodes set %1 = ? where nodeId = ?").arg(column);
    if (!execBound(query, sql, {simplified, uint(node)}))
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
}

// Turns each line's relative EDS path into an absolute one under baseFolder. For example, base
// "/proj" with "eds/../dev.eds" becomes "/proj/dev.eds". Absolute and empty paths stay as they
// are. Each rewrite goes through addNode, so it announces NodeChanged, and under blockUpdates it
// only produces the warning.
void ObjectDataBase::makeNodePathsAbsolute(const QString &baseFolder)
{
    const QDir base(baseFolder);
    const QList<quint8> nodes = getNodeList();
    for (quint8 node : nodes) {
        NODE_DATA_T data;
        getNodeData(node, data);
        const QFileInfo eds(data.edspath);
        qCDebug(lcDatabase) << Q_FUNC_INFO << eds.filePath() << eds.canonicalFilePath();
        // An empty path names no file; turning it into the current folder would invent one.
        if (data.edspath.isEmpty() || !eds.isRelative())
            continue;
        data.edspath = QDir::cleanPath(base.absoluteFilePath(data.edspath));
        if (!addNode(node, data))
            qCWarning(lcDatabase) << "EDS path of line" << node << "kept as" << eds.filePath();
    }
}

void ObjectDataBase::trimLineSetting(const QString &item, quint8 line)
{
    // Keeps the elements of the lines up to and including line.
    QList<quint8> lines;
    for (quint8 l : getLineList()) {
        if (l <= line)
            lines.append(l);
    }
    const QString value = getGeneralSetting(item);
    const QString trimmed = PerLineList(value, lines, QString()).trimmed();
    // The setting is written only when trimming changed it.
    if (trimmed != value && !setGeneralSetting(item, trimmed))
        qCWarning(lcDatabase) << item << "keeps elements beyond line" << line;
}

// Rewrites every line-dependent setting so it keeps elements only for the lines that now exist.
void ObjectDataBase::trimLineSettings()
{
    const QList<quint8> lines = getLineList();
    // With no lines (including when Nodes cannot be read) nothing is trimmed, so the settings are
    // not emptied.
    if (lines.isEmpty())
        return;
    const QStringList items = getLineDependentSettingItems();
    for (const QString &item : items) {
        const QString value = getGeneralSetting(item);
        // Also keeps an absent item absent instead of storing an empty one.
        const QString trimmed = PerLineList(value, lines, QString()).trimmed();
        if (trimmed != value && !setGeneralSetting(item, trimmed))
            qCWarning(lcDatabase) << item << "keeps elements of lines that no longer exist";
    }
}
