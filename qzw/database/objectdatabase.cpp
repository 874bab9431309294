#include "objectdatabase.h"
#include "workingcopies.h"
#include "projectschema.h"
#include "databasetextconverter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <chrono>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QStringMatcher>
#include <QThread>
#include <algorithm>

#include <cstdlib>
#include <limits>
#include <optional>

Q_LOGGING_CATEGORY(lcDatabase, "qzw.database")

namespace {

// Connection names are "db1", "db2", ... in the order the instances are created.
quint16 connectionCounter = 0;

// A statement that changes the schema makes the cached column lists stale.
bool changesSchema(const QString &sql)
{
    QStringView head(sql);
    while (!head.isEmpty() && head.front().isSpace())
        head = head.sliced(1);
    return head.startsWith(QLatin1String("create"), Qt::CaseInsensitive)
           || head.startsWith(QLatin1String("alter"), Qt::CaseInsensitive)
           || head.startsWith(QLatin1String("drop"), Qt::CaseInsensitive);
}

// Whether the statement names the Strings table (or anything spelled like it).
bool mentionsStrings(const QString &sql)
{
    static const QStringMatcher strings(QStringLiteral("strings"), Qt::CaseInsensitive);
    return strings.indexIn(sql) >= 0;
}

} // namespace

ObjectDataBase::ObjectDataBase(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");

    ++connectionCounter;
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                   QStringLiteral("db%1").arg(connectionCounter));
    if (db.lastError().isValid()) {
        qCDebug(lcDatabase) << "Db drivers: " << QSqlDatabase::drivers();
        qCDebug(lcDatabase) << "Db last error: " << db.lastError().text();
    }
}

ObjectDataBase::~ObjectDataBase()
{
    const QString connection = db.connectionName();
    dropPreparedStatements();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
    for (const QString &file : std::as_const(tempFiles))
        WorkingCopies::release(file);
}

// ---- Thread lock and statement path ---------------------------------------------------------

bool ObjectDataBase::holdsThreadLockLocked() const
{
    return lockThreads.contains(QThread::currentThreadId());
}

void ObjectDataBase::waitForThreadLock()
{
    // Only the owning thread runs an event loop the user is looking at; workers just sleep
    // on the condition until the holder lets go.
    const bool handleEvents = QThread::currentThread() == thread() && QCoreApplication::instance();
    CacheLock locker(lockMutex);
    while (threadLock && !holdsThreadLockLocked()) {
        if (handleEvents) {
            locker.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            locker.lock();
            if (!threadLock || holdsThreadLockLocked())
                break;
            lockReleased.wait_for(locker, std::chrono::milliseconds(10));
        } else {
            lockReleased.wait(locker);
        }
    }
}

void ObjectDataBase::acquireStatementPath()
{
    const bool handleEvents = QThread::currentThread() == thread() && QCoreApplication::instance();
    for (;;) {
        waitForThreadLock();
        if (handleEvents) {
            // Handles events between tries; sleeps until a statement ends (bounded, in case the
            // wake-up came between the try and the wait).
            while (!statementMutex.try_lock()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                CacheLock locker(lockMutex);
                statementReleased.wait_for(locker, std::chrono::milliseconds(10));
            }
        } else {
            statementMutex.lock();
        }
        // The lock may have been taken between the wait and the mutex; taking the lock needs
        // statementMutex, so once checked here it stays free for this statement.
        {
            CacheLock locker(lockMutex);
            if (!threadLock || holdsThreadLockLocked())
                return;
        }
        statementMutex.unlock();
    }
}

void ObjectDataBase::releaseStatementPath()
{
    statementMutex.unlock();
    statementReleased.notify_all();
}

void ObjectDataBase::setThreadLock(bool lock)
{
    if (lock) {
        // Waits for another holder and for a statement or transaction in progress.
        acquireStatementPath();
        {
            CacheLock locker(lockMutex);
            if (!holdsThreadLockLocked())
                lockThreads.append(QThread::currentThreadId());
            threadLock = true;
        }
        releaseStatementPath();
    } else {
        CacheLock locker(lockMutex);
        if (!lockThreads.removeOne(QThread::currentThreadId())) {
            // Only a holder may release; anything else would let statements run under a worker.
            if (threadLock)
                qCWarning(lcDatabase) << Q_FUNC_INFO << "thread lock not held by the calling thread, ignored";
            return;
        }
        threadLock = !lockThreads.isEmpty();
        lockReleased.notify_all();
    }
    Q_EMIT blockStateChanged(lock);
}

void ObjectDataBase::setBlockUpdates(bool block)
{
    if (block) {
        // The lock first: while waiting for it, the current holder's writes must not be refused.
        setThreadLock(true);
        blockUpdates = true;
        return;
    }
    bool holder = false;
    {
        CacheLock locker(lockMutex);
        holder = holdsThreadLockLocked();
        if (threadLock && !holder) {
            qCWarning(lcDatabase) << Q_FUNC_INFO << "update block held by another thread, ignored";
            return;
        }
    }
    blockUpdates = false;
    if (holder)
        setThreadLock(false);
    else
        Q_EMIT blockStateChanged(false);
}

bool ObjectDataBase::isThreadLocked() const
{
    CacheLock locker(lockMutex);
    return threadLock;
}

QSqlRecord SqlRows::record() const
{
    QSqlRecord record;
    const QVariantList row = position >= 0 && position < rowList.size() ? rowList.at(position)
                                                                         : QVariantList();
    for (int column = 0; column < names.size(); ++column) {
        const QVariant value = row.value(column);
        record.append(QSqlField(names.at(column), value.metaType()));
        record.setValue(column, value);
    }
    return record;
}

bool ObjectDataBase::runStatement(SqlRows &result, const QString &sql, const QVariantList *values,
                                  const RowSink *eachRow)
{
    result = SqlRows();
    acquireStatementPath();
    bool ok = false;
    bool schema = false;
    bool strings = false;
    {
        // The query lives and dies inside the lock: SQLite's connection does no locking of its
        // own, so no step, read or finalisation may happen outside. A statement whose rows go
        // to eachRow is not a kept one: the statements eachRow runs may add to or clear the
        // kept ones while this one still steps.
        PreparedStatement *cached = values && !eachRow ? preparedStatement(sql, values->size()) : nullptr;
        std::optional<QSqlQuery> uncached;
        if (!cached) {
            uncached.emplace(db);
            uncached->setForwardOnly(true);
        }
        QSqlQuery *prepared = cached ? &cached->query : nullptr;
        QSqlQuery &query = prepared ? *prepared : *uncached;
        schema = cached ? cached->changesSchema : changesSchema(sql);
        strings = cached ? cached->mentionsStrings : mentionsStrings(sql);
        if (prepared) {
            for (int i = 0; i < values->size(); ++i)
                query.bindValue(placeholderName(i), values->at(i));
            ok = query.exec();
        } else if (values) {
            ok = query.prepare(sql);
            if (ok) {
                for (const QVariant &value : *values)
                    query.addBindValue(value);
                ok = query.exec();
            }
        } else {
            ok = query.exec(sql);
        }
        if (ok && query.isSelect()) {
            // The columns of a kept statement stay what they were (a schema change drops it).
            if (cached && cached->columnsKnown) {
                result.names = cached->columnNames;
            } else {
                const QSqlRecord record = query.record();
                result.names.reserve(record.count());
                for (int column = 0; column < record.count(); ++column)
                    result.names.append(record.fieldName(column));
                if (cached) {
                    cached->columnNames = result.names;
                    cached->columnsKnown = true;
                }
            }
            const int columns = int(result.names.size());
            if (eachRow) {
                // One row held and overwritten in place: no list per row, nothing kept.
                result.rowList.resize(1);
                result.rowList.first().resize(columns);
                while (query.next()) {
                    QVariantList &row = result.rowList.first();
                    for (int column = 0; column < columns; ++column)
                        row[column] = query.value(column);
                    result.position = 0;
                    (*eachRow)(result);
                }
                result.rowList.clear();
                result.position = -1;
            } else {
                while (query.next()) {
                    QVariantList row;
                    row.reserve(columns);
                    for (int column = 0; column < columns; ++column)
                        row.append(query.value(column));
                    result.rowList.append(std::move(row));
                }
            }
            // A step that failed half-way (a damaged page) is a failure, not a shorter answer.
            if (query.lastError().isValid())
                ok = false;
        }
        if (ok) {
            result.affected = query.numRowsAffected();
            result.insertId = query.lastInsertId();
        }
        else
            result.error = query.lastError();
        if (!ok) {
            CacheLock locker(errorMutex);
            statementFailures.insert(QThread::currentThreadId(), result.error.text());
        }
        query.finish();
        // A failed statement is prepared anew the next time.
        if (prepared && !ok)
            preparedStatements.remove(sql);
    }
    if (ok && schema) {
        preparedStatements.clear();
        CacheLock locker(cacheMutex);
        clearColumnCaches();
    }
    // A write to Strings past getStringId may add texts the cache does not know.
    if (ok && result.names.isEmpty() && &sql != &stringInsert() && !schema && strings) {
        CacheLock locker(cacheMutex);
        stringCacheComplete = false;
    }
    releaseStatementPath();
    return ok;
}

namespace {

// The statement with its '?' placeholders named ":p0", ":p1", ... in order, those inside quoted
// literals and names left alone; count is the number named. A value bound by name costs a
// fraction of one bound by position, which formats the position's name anew each time.
QString withNamedPlaceholders(const QString &sql, int &count)
{
    QString named;
    named.reserve(sql.size() + 64);
    QChar quote;
    count = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (c == QLatin1Char('?')) {
            named += QLatin1String(":p") + QString::number(count++);
            continue;
        }
        named += c;
    }
    return named;
}

} // namespace

const QString &ObjectDataBase::placeholderName(int position)
{
    static const QStringList names = [] {
        QStringList list;
        for (int i = 0; i < MaxPlaceholders; ++i)
            list.append(QLatin1String(":p") + QString::number(i));
        return list;
    }();
    return names.at(position);
}

ObjectDataBase::PreparedStatement *ObjectDataBase::preparedStatement(const QString &sql, qsizetype valueCount)
{
    // Preparing costs more than running most of these statements; the same texts come back
    // for every row an import, an open or a save writes. Held under the statement path only.
    auto found = preparedStatements.find(sql);
    if (found == preparedStatements.end()) {
        // A statement whose values do not fill its placeholders is left to fail as it would
        // uncached: no value of an earlier run may stay bound in it.
        int placeholders = 0;
        const QString named = withNamedPlaceholders(sql, placeholders);
        if (placeholders != valueCount || valueCount > MaxPlaceholders)
            return nullptr;
        if (preparedStatements.size() >= MaxPreparedStatements)
            preparedStatements.clear();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(named))
            return nullptr;
        found = preparedStatements.insert(sql, {query, int(valueCount), changesSchema(sql), mentionsStrings(sql)});
    } else if (found->placeholders != valueCount) {
        return nullptr;
    }
    return &*found;
}

void ObjectDataBase::dropPreparedStatements()
{
    preparedStatements.clear();
}

bool ObjectDataBase::execQuery(SqlRows &result, const QString &sql)
{
    return runStatement(result, sql, nullptr);
}

bool ObjectDataBase::execBound(SqlRows &result, const QString &sql, const QVariantList &values)
{
    return runStatement(result, sql, &values);
}

QString ObjectDataBase::getLastError() const
{
    CacheLock locker(errorMutex);
    return lastError.value(QThread::currentThreadId());
}

QString ObjectDataBase::lastStatementFailure() const
{
    CacheLock locker(errorMutex);
    return statementFailures.value(QThread::currentThreadId());
}

bool ObjectDataBase::setLastError(const QString &reason)
{
    CacheLock locker(errorMutex);
    lastError.insert(QThread::currentThreadId(), reason);
    return false;
}

QStringList ObjectDataBase::getLastWarnings() const
{
    CacheLock locker(errorMutex);
    return lastWarnings;
}

void ObjectDataBase::setLastWarnings(const QStringList &warnings)
{
    CacheLock locker(errorMutex);
    lastWarnings = warnings;
}

void ObjectDataBase::clearLastError()
{
    CacheLock locker(errorMutex);
    lastError.remove(QThread::currentThreadId());
}

void ObjectDataBase::escapeQuotes(QString &text)
{
    text.replace(QLatin1Char('\''), QLatin1String("''"));
}

bool ObjectDataBase::runInTransaction(const std::function<bool()> &fn)
{
    // statementMutex stays held for the whole transaction, so no other thread's statement
    // lands inside it and no worker can take the thread lock meanwhile.
    acquireStatementPath();
    const bool outermost = transactionDepth == 0;
    if (outermost)
        transactionThread = QThread::currentThreadId();
    const qsizetype pendingBefore = pendingChanges.size();
    const QString savepoint = QStringLiteral("odb_tx%1").arg(transactionDepth++);
    SqlRows query;
    // Bound without values, so that the few texts of these two statements stay prepared.
    bool ok = execBound(query, QStringLiteral("SAVEPOINT ") + savepoint, {});
    if (!ok) {
        qCWarning(lcDatabase) << "transaction could not start:" << query.lastError().text();
        setLastError(tr("A transaction could not be started: %1").arg(query.lastError().text()));
    } else {
        ok = fn();
        if (ok && !execBound(query, QStringLiteral("RELEASE ") + savepoint, {})) {
            qCWarning(lcDatabase) << "commit failed:" << query.lastError().text();
            setLastError(tr("The changes could not be committed: %1").arg(query.lastError().text()));
            ok = false;
        }
        if (!ok) {
            execQuery(query, QStringLiteral("ROLLBACK TO ") + savepoint);
            execQuery(query, QStringLiteral("RELEASE ") + savepoint);
            // What the rolled-back statements put into the caches is gone from the tables.
            pendingChanges.resize(pendingBefore);
            cacheAllStrings();
            clearAllSubCaches();
            clearSubIndexNameCache();
        }
    }
    --transactionDepth;
    QList<ChangeSet> committed;
    if (outermost) {
        transactionThread = nullptr;
        committed.swap(pendingChanges);
    }
    releaseStatementPath();
    // Changes are announced only once they are committed.
    for (const ChangeSet &change : std::as_const(committed))
        Q_EMIT updateNotify(change);
    return ok;
}

qsizetype ObjectDataBase::contentWritesInTransaction() const
{
    // Only the transaction's own thread appends to pendingChanges.
    if (transactionThread.load() != QThread::currentThreadId())
        return 0;
    return std::count_if(pendingChanges.cbegin(), pendingChanges.cend(), [](const ChangeSet &change) {
        switch (change.type) {
        case IndexChanged:
        case SubIndexChanged:
        case PGNChanged:
        case CANIDChanged:
        case SPNChanged:
        case DataElementChanged:
            return true;
        default:
            return false;
        }
    });
}

bool ObjectDataBase::inOtherThreadsTransaction() const
{
    const Qt::HANDLE holder = transactionThread.load();
    return holder && holder != QThread::currentThreadId();
}

void ObjectDataBase::announce(const ChangeSet &change)
{
    // Inside this thread's transaction the change is not real yet: it goes out after the
    // commit, or not at all.
    if (transactionThread.load() == QThread::currentThreadId()) {
        pendingChanges.append(change);
        return;
    }
    Q_EMIT updateNotify(change);
}

QStringList ObjectDataBase::tableColumns(const QString &table)
{
    {
        CacheLock locker(cacheMutex);
        const auto it = columnCache.constFind(table);
        if (it != columnCache.constEnd())
            return it.value();
    }
    QStringList columns;
    SqlRows query;
    if (!execBound(query, QStringLiteral("select name from pragma_table_info(?)"), {table})) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << table << query.lastError();
        return columns;
    }
    while (query.next())
        columns.append(query.value(0).toString());
    if (!columns.isEmpty()) {
        CacheLock locker(cacheMutex);
        columnCache.insert(table, columns);
    }
    return columns;
}

bool ObjectDataBase::isColumnOf(const QString &table, const QString &column)
{
    if (column.isEmpty())
        return false;
    // SQLite compares identifiers without regard to case (most callers spell them exactly).
    const QStringList columns = tableColumns(table);
    if (columns.contains(column) || columns.contains(column, Qt::CaseInsensitive))
        return true;
    // The cached list may predate a project opened since; ask the schema once more.
    {
        CacheLock locker(cacheMutex);
        columnCache.remove(table);
        rowShapes.clear();
        upsertStatements.clear();
    }
    return tableColumns(table).contains(column, Qt::CaseInsensitive);
}

bool ObjectDataBase::applyConnectionSettings(bool existingFile)
{
    // The working copy is disposable (the save keeps a backup), so durability is traded for
    // speed. The journal is kept in memory rather than switched off: without one SQLite leaves
    // a rollback undefined, and runInTransaction relies on rollbacks.
    const QStringList pragmas = {
        QStringLiteral("PRAGMA page_size = 4096"),
        existingFile ? QStringLiteral("PRAGMA cache_size = 64000")
                     : QStringLiteral("PRAGMA cache_size = 16384"),
        QStringLiteral("PRAGMA temp_store = MEMORY"),
        QStringLiteral("PRAGMA journal_mode = MEMORY"),
        QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"),
        QStringLiteral("PRAGMA synchronous  = OFF"),
    };
    bool ok = true;
    for (const QString &pragma : pragmas) {
        SqlRows query;
        if (!execQuery(query, pragma)) {
            qCDebug(lcDatabase) << Q_FUNC_INFO << pragma << query.lastError();
            ok = false;
        }
    }
    return ok;
}

// ---- Schema and string table ----------------------------------------------------------------

namespace {

const QString workingCopyPattern = QStringLiteral("vwkdatatemp_*");

QString workingCopyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

} // namespace

void ObjectDataBase::sweepLeftovers()
{
    WorkingCopies::sweep(workingCopyFolder(), workingCopyPattern);
    DatabaseTextConverter::sweepLeftovers();
}

QString ObjectDataBase::createTempFileName()
{
    const QString folder = workingCopyFolder();
    QDir().mkpath(folder);
    // Copies of runs that were killed go; those of running instances are locked.
    WorkingCopies::sweep(folder, workingCopyPattern);
    // Names from the system's entropy, drawn afresh by every call: a sequence seeded again
    // (per database, per process) repeats names this process still holds, and programs of the
    // same user share the folder. Bounded: in a folder that cannot be written every try fails.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = folder + QLatin1Char('/')
                             + QStringLiteral("vwkdatatemp_%1_%2")
                                   .arg(QRandomGenerator::system()->bounded(std::numeric_limits<qint32>::max()))
                                   .arg(QRandomGenerator::system()->bounded(std::numeric_limits<qint32>::max()));
        if (QFile::exists(path) || !WorkingCopies::claim(path))
            continue;
        // Created empty and private before SQLite fills it: the copy holds the whole project,
        // which other users of the machine have no business reading.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return path;
        WorkingCopies::release(path);
    }
    // Never a name already taken: opening it would show another project's content.
    setLastError(tr("No working copy could be created in %1.").arg(QDir::toNativeSeparators(folder)));
    return QString();
}

bool ObjectDataBase::createSubObjectsTable(int line, SqlRows &query)
{
    if (!execQuery(query, ProjectSchema::createStatement(*ProjectSchema::table(QStringLiteral("SubObjects")), line))) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    return true;
}

bool ObjectDataBase::createUDSSettingsTable(int line, SqlRows &query)
{
    if (!execQuery(query, ProjectSchema::createStatement(*ProjectSchema::table(QStringLiteral("UDSSettings")), line))) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    return true;
}

QString ObjectDataBase::getString(quint32 id)
{
    {
        CacheLock locker(cacheMutex);
        const auto it = stringTexts.constFind(id);
        if (it != stringTexts.constEnd())
            return it.value();
    }
    SqlRows query;
    if (execBound(query, QStringLiteral("select string from Strings where id = ?"), {id})
        && query.next()) {
        const QString text = query.value(0).toString();
        CacheLock locker(cacheMutex);
        stringTexts.insert(id, text);
        return text;
    }
    return QString();
}

quint32 ObjectDataBase::getStringId(const QString &text)
{
    bool complete = false;
    {
        CacheLock locker(cacheMutex);
        const auto it = stringIds.constFind(text);
        if (it != stringIds.constEnd())
            return it.value();
        complete = stringCacheComplete;
    }
    // Insert and look-up form one step, so that no other statement changes Strings between.
    acquireStatementPath();
    // A null text is the empty one: bound as is it would be SQL NULL, which "string = ?" never
    // finds again, and which the unique index would let in once per call.
    const QString stored = text.isNull() ? QStringLiteral("") : text;
    SqlRows insert;
    // Ignored when the text has its row already (the cache did not know it).
    const bool inserted = execBound(insert, stringInsert(), {stored}) && insert.numRowsAffected() == 1;
    quint32 id = InvalidId;
    if (inserted && complete) {
        // The cache holds every text of the table, so this row is the text's only one.
        id = insert.lastInsertId().toUInt();
    } else {
        SqlRows select;
        if (execBound(select, QStringLiteral("select id from Strings where string = ?"), {stored})
            && select.next())
            id = select.value(0).toUInt();
    }
    if (id != InvalidId) {
        CacheLock locker(cacheMutex);
        stringIds.insert(text, id);
        stringTexts.insert(id, stored);
    }
    releaseStatementPath();
    return id;
}

const QString &ObjectDataBase::stringInsert()
{
    static const QString sql = QStringLiteral("insert or ignore into Strings (string) values(?)");
    return sql;
}

bool ObjectDataBase::hasAllStrings() const
{
    CacheLock locker(cacheMutex);
    return stringCacheComplete;
}

void ObjectDataBase::cacheAllStrings()
{
    // Held until the caches are swapped: no new string may land between the read and the swap.
    acquireStatementPath();
    SqlRows query;
    QHash<QString, quint32> ids;
    QHash<quint32, QString> texts;
    const bool loaded = execQuery(query, QStringLiteral("select * from Strings"));
    if (loaded) {
        while (query.next()) {
            const quint32 id = query.value(0).toUInt();
            const QString text = query.value(1).toString();
            texts.insert(id, text);
            ids.insert(text, id);
        }
    } else {
        qCDebug(lcDatabase) << Q_FUNC_INFO << query.lastError().text();
    }
    {
        CacheLock locker(cacheMutex);
        stringIds = ids;
        stringTexts = texts;
        stringCacheComplete = loaded;
    }
    releaseStatementPath();
}
