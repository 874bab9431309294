#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// One project: every line, object, PGN, CAN-ID, UDS setting and settings item lives in one
// SQLite working copy that one instance owns. Nothing else reads or writes project data.
//
// Threads: worker threads (generators, importers) use the same connection while the owning
// thread waits. Every statement of every thread runs through execQuery/execBound, which
// serialise on one mutex and, while another thread holds the thread lock, wait (the waiting
// thread keeps handling its events) until the lock is released.
//
// SQL: values always go in as bound parameters (execBound); table names are formed only from
// fixed names and line numbers; outside column names are checked with isColumnOf().
class ObjectDataBase : public QObject
{
    Q_OBJECT

public:
    // One change, sent with updateNotify. Unfilled fields are 0.
    struct ChangeSet
    {
        qint32 type = 0;
        quint16 index = 0;
        quint8 subIndex = 0;
        quint8 line = 0;
        quint32 pgn = 0;
        quint32 spn = 0;
        quint32 canId = 0;
        quint32 dataElement = 0;
        quint8 direction = 0;

        bool operator==(const ChangeSet &o) const
        {
            return type == o.type && index == o.index && subIndex == o.subIndex && line == o.line
                   && pgn == o.pgn && spn == o.spn && canId == o.canId
                   && dataElement == o.dataElement && direction == o.direction;
        }
        bool operator!=(const ChangeSet &o) const { return !(*this == o); }
    };

    // Change kinds of ChangeSet::type.
    enum ChangeType : qint32 {
        NoChange = 0,
        IndexChanged = 1,
        SubIndexChanged = 2,
        IndexDeleted = 3,
        SubIndexDeleted = 4,
        NodeChanged = 6,
        NodeRemoved = 7,
        GeneralSettingChanged = 9,
        DescriptionSettingChanged = 10,
        EnergyBusSettingChanged = 11,
        MiscSettingChanged = 12,
        J1939SettingChanged = 13,
        ProjectReplaced = 14,
        PGNChanged = 15,
        PGNDeleted = 16,
        CANIDChanged = 17,
        CANIDDeleted = 18,
        SPNChanged = 19,
        SPNOrDataElementDeleted = 20,
        DataElementChanged = 21,
    };

    // Directions of PGNs, SPNs, CAN-IDs and data elements.
    static constexpr quint8 DirectionTransmit = 0x55;
    static constexpr quint8 DirectionReceive = 0x77;
    // Lines below this are project lines; 254 is the object clipboard, 255 profiles/staging.
    static constexpr quint8 MaxProjectLines = 32;
    static constexpr quint8 ClipboardLine = 254;
    static constexpr quint8 StagingLine = 255;
    static constexpr quint32 InvalidId = 0xFFFFFFFFu;
    static constexpr int DatabaseFormatVersion = 106;

    explicit ObjectDataBase(QObject *parent = nullptr);
    ~ObjectDataBase() override;

    // ---- Statement path, locks, error text ----------------------------------------------

    // Runs sql on query (created with newQuery()). Waits while another thread holds the
    // thread lock. Only for statements without outside values.
    bool execQuery(QSqlQuery &query, const QString &sql);
    // Prepares sql, binds values to its '?' placeholders in order and runs it, on the same path.
    bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &values);
    // A query on this instance's connection; usable from any thread.
    QSqlQuery newQuery() const;
    // Runs one statement; its rows (up to 10 columns each, as text) end up in sqlResult.
    bool executeSql(const QString &sql);
    QStringList sqlResult;

    static void escapeQuotes(QString &text);

    void setBlockUpdates(bool block);
    bool isBlockUpdates() const { return blockUpdates.load(); }
    void setThreadLock(bool lock);
    bool isThreadLocked() const;
    void setCurrentLine(quint8 line) { currentLine = line; }
    quint8 getCurrentLine() const { return currentLine; }
    QString getLastError() const { return lastError; }
    QString getProjectPath() const { return projectPath; }

    // Runs fn as one transaction on the statement path (commit on true, roll back on false).
    bool runInTransaction(const std::function<bool()> &fn);

    // True when column is a real column of table (checked against the schema, cached).
    bool isColumnOf(const QString &table, const QString &column);
    QStringList tableColumns(const QString &table);

    // ---- Schema and string table ----------------------------------------------------------

    QString createTempFileName();
    bool createSubObjectsTable(int line, QSqlQuery &query);
    bool createUDSSettingsTable(int line, QSqlQuery &query);
    QString getString(quint32 id);
    quint32 getStringId(const QString &text);
    void cacheAllStrings();

    // ---- Settings tables -------------------------------------------------------------------
    // (project settings tables)

    // ---- Nodes (lines) and new projects -----------------------------------------------------
    // (nodes)

    // ---- UDS service settings ---------------------------------------------------------------
    // (uds)

    // ---- Objects, sub-objects, metadata, connections, searches ------------------------------
    // (objects)

    // ---- PGNs and SPNs ----------------------------------------------------------------------
    // (pgn)

    // ---- CAN-IDs and data elements ----------------------------------------------------------
    // (canid)

    // ---- Opening and saving project files ---------------------------------------------------
    // (files)

Q_SIGNALS:
    void updateNotify(ObjectDataBase::ChangeSet modification);
    void wrongTool();
    void blockStateChanged(bool blockupdates);

private:
    // Waits (handling events) while another thread holds the thread lock.
    void waitForThreadLock();

    QString lastError;
    QSqlDatabase db;
    std::atomic<bool> blockUpdates{false};
    QString projectPath;
    quint8 currentLine = 0;
    QStringList tempFiles;

    // Thread lock: the holders and the condition that wakes waiting statements.
    mutable QMutex lockMutex;
    QWaitCondition lockReleased;
    QList<Qt::HANDLE> lockThreads;
    bool threadLock = false;
    // Serialises every statement of every thread on the one connection.
    QRecursiveMutex statementMutex;

    QHash<QString, quint32> stringIds;
    QHash<quint32, QString> stringTexts;
    QHash<QString, QStringList> columnCache;

    // ---- private state of the sections (each adds its own below its marker) -----------------
    // (private: settings)
    // (private: nodes)
    // (private: objects)
    // (private: pgn)
    // (private: canid)
    // (private: files)
};

Q_DECLARE_METATYPE(ObjectDataBase::ChangeSet)
