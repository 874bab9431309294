#pragma once

#include <QHash>
#include <QLoggingCategory>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>


#include "sqlrows.h"

#include "dravel/uds.h"
#include "perlinelist.h"
#include "odlane/canopentypes.h"
#include "odlane/pdomapping.h"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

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
        // A UDS service row of the line; only the unsaved-changes marker listens.
        UDSSettingChanged = 22,
    };

    // Directions of PGNs, SPNs, CAN-IDs and data elements.
    static constexpr quint8 DirectionTransmit = 0x55;
    static constexpr quint8 DirectionReceive = 0x77;
    // Lines below this are project lines; 254 is the object clipboard, 255 profiles/staging.
    static constexpr quint8 MaxProjectLines = ProjectLines::MaxLines;
    static constexpr quint8 ClipboardLine = 254;
    static constexpr quint8 StagingLine = 255;
    static constexpr quint32 InvalidId = 0xFFFFFFFFu;
    // The object indices the outputs carry: gen_objdict.c, the EDS and XDD files write objects
    // from 0x1000 up (below it CiA 301 keeps data type definitions, never device objects).
    // Every path that places an object refuses a destination outside, and the model check names
    // a stored one.
    static constexpr quint16 FirstCarriedIndex = 0x1000;
    static constexpr quint16 LastCarriedIndex = 0xFFFF;
    static constexpr bool isCarriedIndex(quint32 index)
    {
        return index >= FirstCarriedIndex && index <= LastCarriedIndex;
    }
    static constexpr int DatabaseFormatVersion = 106;

    explicit ObjectDataBase(QObject *parent = nullptr);
    ~ObjectDataBase() override;

    // ---- Statement path, locks, error text ----------------------------------------------

    // The statement path: every prepare, bind, execution, row step, value read and
    // finalisation happens in here under the statement lock, after waiting while another
    // thread holds the thread lock. The rows come back as values in result. Only for the
    // database's own code (and its tests); everything else uses the record functions.
    bool execQuery(SqlRows &result, const QString &sql);
    // Prepares sql, binds values to its '?' placeholders in order and runs it, on the same path.
    bool execBound(SqlRows &result, const QString &sql, const QVariantList &values);

    // Runs one statement a user typed (the debug console) on this project, on the statement
    // path. Statements that would reach another file or code outside SQLite (ATTACH, DETACH,
    // VACUUM INTO, load_extension) and more than one statement are refused. lines gets one
    // line per row (up to the first ten valid column values, each followed by a blank) or
    // the error text.
    bool runConsoleStatement(const QString &statement, QStringList &lines);

    static void escapeQuotes(QString &text);

    void setBlockUpdates(bool block);
    bool isBlockUpdates() const { return blockUpdates.load(); }
    void setThreadLock(bool lock);
    bool isThreadLocked() const;
    // The line the description settings address when no line is given. Code that may run on a
    // worker thread passes its line to the line-taking forms and leaves this alone.
    void setCurrentLine(quint8 line) { currentLine = line; }
    quint8 getCurrentLine() const { return currentLine.load(); }
    // The reason of the calling thread's last failure (each thread sees its own).
    QString getLastError() const;
    // Remarks of the last text-form read or write that did not stop it (for example a table
    // that is no part of a project and was left out).
    QStringList getLastWarnings() const;
    QString getProjectPath() const { return projectPath; }

    // Runs fn as one transaction on the statement path (commit on true, roll back on false).
    bool runInTransaction(const std::function<bool()> &fn);
    // Inside the calling thread's transaction: how many objects, sub-objects, PGNs, SPNs,
    // CAN-IDs and data elements it has written so far (deletions and settings not counted);
    // 0 outside one. An import compares two counts to tell whether it yielded anything.
    qsizetype contentWritesInTransaction() const;
    // Whether another thread is inside a transaction of this database (a run that started a
    // reader of its own in a further thread, and waits for it).
    bool inOtherThreadsTransaction() const;

    // True when column is a real column of table (checked against the schema, cached).
    bool isColumnOf(const QString &table, const QString &column);
    QStringList tableColumns(const QString &table);

    // Runs the connection settings right after db was opened on a working copy; existingFile
    // selects the larger page cache used for opened project files.
    bool applyConnectionSettings(bool existingFile);

    // ---- Schema and string table ----------------------------------------------------------

    // A new, empty, claimed working copy; empty (with the reason as last error) when none can be made.
    QString createTempFileName();
    // Removes the working copies and temporary folders of runs that were killed; running
    // instances keep theirs. For the start of a program.
    static void sweepLeftovers();
    bool createSubObjectsTable(int line, SqlRows &query);
    bool createUDSSettingsTable(int line, SqlRows &query);
    QString getString(quint32 id);
    quint32 getStringId(const QString &text);
    void cacheAllStrings();
    // Whether the string cache holds every text of the table (cacheAllStrings would read
    // nothing new).
    bool hasAllStrings() const;

    // ---- Settings tables -------------------------------------------------------------------
    // (project settings tables)

    QString getGeneralSetting(const QString &item);
    // Applies the line's "_n" suffix (none for line 0); without a line, the current line's.
    QString getDescriptionSetting(const QString &item);
    QString getDescriptionSetting(const QString &item, quint8 line);
    QString getEnergyBusSetting(const QString &item);
    QString getJ1939Setting(const QString &item);
    QString getMiscSetting(const QString &item);
    // A setting holding one element per project line (see PerLineList).
    PerLineList getGeneralSettingList(const QString &item);
    PerLineList getJ1939SettingList(const QString &item);
    // One line's element of a per-line list (see PerLineList for the rules).
    QString getGeneralSettingForLine(const QString &item, quint8 line);
    QString getJ1939SettingForLine(const QString &item, quint8 line);
    // Setters answer true without writing or announcing when the value is already stored;
    // a failed write announces nothing.
    [[nodiscard]] bool setGeneralSetting(const QString &item, const QString &value);
    [[nodiscard]] bool setDescriptionSetting(const QString &item, const QString &value);
    [[nodiscard]] bool setDescriptionSetting(const QString &item, const QString &value, quint8 line);
    [[nodiscard]] bool setEnergyBusSetting(const QString &item, const QString &value);
    [[nodiscard]] bool setMiscSetting(const QString &item, const QString &value);   // refused while blocked
    [[nodiscard]] bool setJ1939Setting(const QString &item, const QString &value);  // refused while blocked
    [[nodiscard]] bool setGeneralSettingForLine(const QString &item, const QString &value, quint8 line);
    [[nodiscard]] bool setJ1939SettingForLine(const QString &item, const QString &value, quint8 line);
    QStringList getGeneralSettingItems();
    QStringList getDescriptionSettingItems();
    QStringList getEnergyBusSettingItems();
    QStringList getJ1939SettingItems();
    bool hasGeneralSetting(const QString &item);
    bool hasDescriptionSetting(const QString &item);
    bool hasDescriptionSetting(const QString &item, quint8 line);
    bool hasEnergyBusSetting(const QString &item);
    [[nodiscard]] bool removeEnergyBusSetting(const QString &item);
    static QStringList getLineDependentSettingItems();
    // Leaves the current line as it is.
    [[nodiscard]] bool initDescriptionSettings(quint8 line);
    [[nodiscard]] bool addDescriptionSettingDefault(const QString &item, const QString &value);
    [[nodiscard]] bool addDescriptionSettingDefault(const QString &item, const QString &value, quint8 line);
    [[nodiscard]] bool rebuildSettingsTables(ObjectDataBase *source);
    void removeLineDescriptionSettings(quint8 line);
    void removeLineGeneralSettings(quint8 line);
    void removeLineJ1939Settings(quint8 line);

    // ---- Nodes (lines) and new projects -----------------------------------------------------
    // (nodes)

    // One line: a row of the Nodes table.
    struct NODE_DATA_T
    {
        QString name;
        QString iconpath;
        QString edspath;
        QString dcfpath;
        QString xddpath;
        quint16 tpdocnt = 0;
        quint16 rpdocnt = 0;
        QString prefix = QStringLiteral("_");
        QString outputpath = QStringLiteral("C:/");
        bool ismaster = false;
        bool issyncproducer = false;
        bool issyncconsumer = false;
        bool ishbconsumer = false;
        bool isemergencyproducer = false;
        bool isemergencyconsumer = false;
        bool ismpdosupported = false;
        bool iscanopengateway = false;
        bool allpdosstatic = false;
        bool excludegeneration = false;
        bool generatedcf = true;
        bool isbootupmanager = false;
        bool isconfigmanager = false;
        bool excludepdolinking = false;
        quint32 multilinedata = 0;
        bool lssslave = false;
    };

    // Replaces the database by a new empty project with line 0.
    [[nodiscard]] bool createNewDataBase();
    [[nodiscard]] bool addNode(quint8 line, ObjectDataBase::NODE_DATA_T data);
    [[nodiscard]] bool removeNode(quint8 line);
    bool getNodeData(quint8 line, ObjectDataBase::NODE_DATA_T &data);
    // Every node, ascending, the clipboard (254) and staging (255) nodes included.
    QList<quint8> getNodeList();
    // The project lines only: nodes below MaxProjectLines, ascending.
    QList<quint8> getLineList();
    // The line's "line<n>type" setting.
    LineType getLineType(quint8 line);
    // Empty when line takes content (ProjectLines::takes, with the project's CiA 510 SDO server
    // setting); otherwise why not, naming the line, its protocol and the one the content needs.
    // Every import asks it before it writes, and the model check for what a line holds.
    QString contentRefusal(quint8 line, LineContent content);
    bool hasNode(quint8 line);
    // Column must be a Nodes column; an empty (after simplifying) value changes nothing.
    void setNodeSqlValue(const QString &nodeId, const QString &column, const QString &value);
    // Relative EDS paths of the lines are taken relative to baseFolder (the project file's).
    void makeNodePathsAbsolute(const QString &baseFolder);
    void trimLineSetting(const QString &item, quint8 line);
    void trimLineSettings();

    // ---- UDS service settings ---------------------------------------------------------------
    // (uds)

    // UDSSettings<line>: one row per service; a service without a row is inactive.
    [[nodiscard]] bool setUDSServiceActive(quint8 line, UDS::SID sid, bool active);
    [[nodiscard]] bool setUDSServiceSessions(quint8 line, UDS::SID sid, const QString &sessions);
    [[nodiscard]] bool setUDSServiceUserLevels(quint8 line, UDS::SID sid, const QString &levels);
    bool isUDSServiceActive(quint8 line, UDS::SID sid);
    QString getUDSServiceSessions(quint8 line, UDS::SID sid);
    QString getUDSServiceUserLevels(quint8 line, UDS::SID sid);
    quint8 getActiveUDSServiceCount(quint8 line);

    // ---- Objects, sub-objects, metadata, connections, searches ------------------------------
    // (objects)

    using MetadataMap = QMap<QString, QString>;

    // One object. Index and line are arguments of every operation, not fields.
    struct INDEX_DATA_T
    {
        QString name = QStringLiteral("unnamed object");
        quint16 datatype = CAN::DT_UNSIGNED8;
        qint32 objecttype = CANopen::OC_VAR;
        QString description;
        qint32 category = CANopen::Optional;
        QString device_class;
        bool fwsupported = false;
        MetadataMap metadata;
    };

    // One sub-object: one field per column of SubObjects<n> except the two key columns.
    struct SUBINDEX_DATA_T
    {
        QString name = QStringLiteral("unnamed subindex");
        quint16 datatype = CAN::DT_UNSIGNED8;
        QString accesstype = QStringLiteral("ro");
        QString defaultvalue;
        QString currentvalue;
        PDOMapping pdomapping = PDOMapping(PDOMapping::NoMapping);
        QString lowlimit = QStringLiteral("0");
        QString uplimit = QStringLiteral("0");
        quint32 size = 0;
        bool defaultineds = true;
        bool limitineds = false;
        bool refuseread = false;
        bool refusewrite = false;
        bool dcfcomponent = false;
        bool cyclicread = false;
        QString allowedaccesstypes = QStringLiteral("const,ro,rw,wo,rww,rwr");
        quint8 implementation = 0; // 0 managed var, 1 managed const, 2 application var, 3 virtual
        QString description;
        QString varname;
        qint32 category = 1;
        quint8 writedefaulttoeds = 1;
        bool changedbyuser = false;
        quint16 wizardsource = 0;
        bool sharedlines = false;
        QString denotation;
        bool managedbyqyk = false;
        quint32 signalid = 0;
        bool nvstorage = false;
        MetadataMap metadata;

        // Equal in every field the object editor shows (not allowedaccesstypes, denotation,
        // managedbyqyk, signalid); varname compared simplified.
        bool operator==(const SUBINDEX_DATA_T &other) const;
        bool operator!=(const SUBINDEX_DATA_T &other) const { return !(*this == other); }
        // Equality of the project comparison (defined with the comparison primitives).
        bool isEqualForComparison(const SUBINDEX_DATA_T &other) const;
    };

    // One sub-object of a batch write (addSubIndices).
    struct SubEntry
    {
        SubEntry(quint8 line, quint16 index, quint8 subIndex, const SUBINDEX_DATA_T &data)
            : line(line), index(index), subIndex(subIndex), data(data)
        {
        }
        quint8 line;
        quint16 index;
        quint8 subIndex;
        SUBINDEX_DATA_T data;
    };

    struct SubIndexMetadataEntry
    {
        quint16 index = 0;
        quint8 subIndex = 0;
        MetadataMap metadata;
    };

    // Objects and sub-objects. Writers are refused (false) while updates are blocked.
    [[nodiscard]] bool addIndex(quint8 line, quint16 index, INDEX_DATA_T data);
    [[nodiscard]] bool addSubIndex(quint8 line, quint16 index, quint8 subIndex, SUBINDEX_DATA_T data);
    // All entries in one transaction, no notifications; the result of the last entry.
    [[nodiscard]] bool addSubIndices(const QList<SubEntry> &entries);
    bool getIndex(quint8 line, quint16 index, INDEX_DATA_T &data);
    bool getSubIndex(quint8 line, quint16 index, quint8 subIndex, SUBINDEX_DATA_T &data);
    bool hasIndex(quint8 line, quint16 index);
    bool hasSubIndex(quint8 line, quint16 index, quint8 subIndex);
    QList<quint16> getIndexList(quint8 line, quint16 from = 0, quint16 to = 0xFFFF);
    QList<quint8> getSubIndexList(quint8 line, quint16 index, quint8 from = 0);
    // Every object of the line as getIndex reads it, and every object's sub-indices as
    // getSubIndexList(line, index) lists them, each in one statement for passes over the whole
    // line; false (the map left as it was) when the table cannot be read.
    bool getAllIndices(quint8 line, QHash<quint16, INDEX_DATA_T> &objects);
    bool getAllSubIndexLists(quint8 line, QHash<quint16, QList<quint8>> &lists);
    [[nodiscard]] bool deleteIndex(quint8 line, quint16 index, bool keepConnections = false);
    [[nodiscard]] bool deleteSubIndex(quint8 line, quint16 index, quint8 subIndex, bool keepConnections = false);

    // Read caches for read-only passes; index 0 caches the whole line. Every write of this
    // section keeps cached entries equal to the stored rows.
    // withNames also fills the name cache from the same rows, as cacheSubIndexNames would.
    void cacheAllSubs(quint8 line, quint16 index, bool withNames = false);
    void clearSubCache(quint8 line);
    void clearAllSubCaches();
    void cacheSubIndexNames(quint8 line, quint16 index);
    void clearSubIndexNameCache();
    // The cached text when present (whatever useDenotation says), else from the table.
    QString getSubIndexName(quint8 line, quint16 index, quint8 subIndex, bool useDenotation);

    // Metadata: blob of a QDataStream (version 17) holding a QMap<QString, QString>.
    [[nodiscard]] bool setIndexMetadata(quint8 line, quint16 index, const MetadataMap &metadata);
    [[nodiscard]] bool setSubIndexMetadata(quint8 line, quint16 index, quint8 subIndex,
                             const MetadataMap &metadata);
    // Distinct non-empty metadata maps of the objects from 0x1000 up; appends to list.
    bool getIndexMetadata(quint8 line, QList<MetadataMap> &list);
    // Every sub-object whose metadata column is not NULL; appends to list.
    bool getSubIndexMetadataList(quint8 line, QList<SubIndexMetadataEntry> &list);
    void setMetaDataClipboard(const QString &key, const QString &value);
    QPair<QString, QString> getMetaDataClipboard() const;
    static QByteArray encodeMetadata(const MetadataMap &metadata);
    // Metadata key of an object or sub-object whose name is an imported file's text holding
    // "$" or "{": that name is never a template of the name substitution.
    static QString literalNameKey() { return QStringLiteral("literal_name"); }
    // The name as every generator writes it: through the name substitution, unless the
    // metadata marks it literal. failure: as Helper::substituteVariables gives it.
    static QString outputName(const QString &name, const MetadataMap &metadata, quint16 index,
                              quint8 subIndex, quint8 line, QString *failure = nullptr);
    // The bytes a string's default value stands for: a text starting with "|x" is hexadecimal
    // byte pairs, any other text its UTF-8 bytes.
    static QByteArray defaultValueBytes(const QString &text);
    // False (and an empty map) for a truncated or malformed blob.
    static bool decodeMetadata(const QByteArray &blob, MetadataMap &metadata);

    // Links between sub-objects (table Connections).
    [[nodiscard]] bool removeIndexConnections(quint8 line, quint16 index);
    [[nodiscard]] bool removeConsumerConnection(quint8 line, quint16 index, quint8 subIndex);

    // Searches. Pairs of sub-objects are packed as index | subIndex << 16. The column must
    // be a real column of the table (or a number, as in the condition 1 = 1).
    QList<quint16> getIndexListWhere(quint8 line, const QString &column, const QString &value);
    QList<quint32> getSubIndexListWhere(quint8 line, const QString &column, const QString &value);
    QList<quint32> getMappableSubIndices(quint8 line, quint16 minimumIndex);
    // PDO mapping entries (mapping object, sub-index) of the line that map index:subIndex.
    QList<QPair<quint16, quint8>> getPDOMappingsOf(quint8 line, quint16 index, quint8 subIndex);
    bool isMappedInPDO(quint8 line, quint16 index, quint8 subIndex);
    // A PDO or SRDO mapping entry and the sub-object it maps.
    struct MappingEntryRef
    {
        quint16 mapIndex;
        quint8 mapSubIndex;
        quint16 index;
        quint8 subIndex;
    };
    // PDO and SRDO mapping entries of the line that map a sub-object of one of indices that
    // does not exist (left by a removal or move).
    QList<MappingEntryRef> getDanglingMappingEntries(quint8 line, const QList<quint16> &indices);
    // Removes the entries at subIndices from the mapping object mapIndex: later entries move
    // up, the freed ones at the end map nothing, and the entry count drops by the removed
    // entries it counted. An SRDO entry goes with its inverted partner. False on a failed write.
    [[nodiscard]] bool removeMappingEntries(quint8 line, quint16 mapIndex, QList<quint8> subIndices);
    // Node-id that "$NODEID" values of the line stand for: the line's node-id, or 127 (the
    // largest) when it is set at run time (LSS, a function).
    quint8 valueNodeId(quint8 line);
    // Why index:subIndex of the line may not hold record, in the words of the model check: a
    // default, current or limit value its data type does not hold or whose node-ID term the
    // generators do not compute, a lower limit above the upper one, or an access type that a
    // PDO mapping the sub-object does not fit. Empty when it may.
    QString subIndexEntryProblem(quint8 line, quint16 index, quint8 subIndex, const SUBINDEX_DATA_T &record);
    quint16 getNextFreeIndex(quint8 line, quint16 startIndex);
    quint8 getNextFreeSubIndex(quint8 line, quint16 index, quint8 startSubIndex);

    // Single values.
    QString getIndexName(quint8 line, quint16 index);
    quint16 getSubIndexDataType(quint8 line, quint16 index, quint8 subIndex);
    QString getSubIndexDefaultValue(quint8 line, quint16 index, quint8 subIndex);
    void setIndexName(quint8 line, quint16 index, const QString &name);
    void setSubIndexName(quint8 line, quint16 index, quint8 subIndex, const QString &name);
    [[nodiscard]] bool setSubIndexDefaultValue(quint8 line, quint16 index, quint8 subIndex, const QString &value);
    // One column of a row given by table name (Objects<n> / SubObjects<n>) and index texts
    // ("0x" hexadecimal or decimal); used when reading the text form of a project.
    // True when the value is stored (or there is nothing to store); false when refused or failed.
    [[nodiscard]] bool setObjectIndexSqlValue(const QString &table, const QString &index, const QString &column,
                                const QVariant &value);
    // The columns of one object row at once, each stored as setObjectIndexSqlValue stores it,
    // except that the columns in exact keep their text as given; one statement for the row.
    [[nodiscard]] bool setObjectIndexSqlValues(const QString &table, const QString &index, const QStringList &columns,
                                               const QVariantList &values, const QStringList &exact);
    [[nodiscard]] bool setSubindexSqlValue(const QString &table, const QString &index, const QString &subIndex,
                             const QString &column, const QVariant &value);
    // The columns of one sub-object row at once, each stored as setSubindexSqlValue stores it,
    // except that the columns in exact keep their text as given; one statement for the row.
    [[nodiscard]] bool setSubindexSqlValues(const QString &table, const QString &index, const QString &subIndex,
                                            const QStringList &columns, const QVariantList &values,
                                            const QStringList &exact);

    // ---- PGNs and SPNs ----------------------------------------------------------------------
    // (pgn)

    // A J1939 parameter group. addPGN takes the number as its own argument.
    struct PGN
    {
        QString name;
        QString desc;
        quint32 number = 0;
        quint8 edp_dp_key = 0;
        quint8 priority = 0;
        quint16 cycletime_ms = 0;
        quint16 inhibittime_ms = 0;
        quint16 mappingcount = 0;
        quint8 direction = 0;
        quint16 srvt_ms = 0;
        bool issafe = false;
        quint8 FD_TrailerFormat = 0;
        quint8 FD_AssuranceType = 0;
        quint8 FD_AssuranceDataSize = 0;
        quint8 multisourceaddress = 0;
        quint8 safetytype = 0;
        quint32 FD_DataID = 0;
    };

    // An SPN of a PGN; raw CAN data elements travel in the same record (pgnnumber = CAN-ID,
    // spnnumber = element number, slot_df = bit position). The add operations take the key
    // from their arguments, never from pgnnumber/spnnumber/direction.
    struct SPN
    {
        quint16 pos = 0; // order of the signals; a transport-protocol group holds more than 256
        QString name;
        QString desc;
        QString defaultvalue = QStringLiteral("0");
        quint16 datatype = 0;
        quint32 pgnnumber = 0;
        quint8 direction = 0;
        quint32 spnnumber = 0;
        quint8 implementation = 2;
        QString varname;
        quint16 bitsize = 0;
        quint16 slot_df = 0;
        quint16 bitposition = 0;
    };

    [[nodiscard]] bool addPGN(quint8 line, quint32 number, const PGN &pgn);
    bool getPGN(quint8 line, quint32 number, quint8 direction, PGN &pgn);
    quint8 getPGNMappingCount(quint8 line, quint32 number, quint8 direction);
    QString getPGNName(quint8 line, quint32 number, quint8 direction);
    // Ascending; direction 0 lists both directions (a number in both is listed twice).
    QList<quint32> getPGNList(quint8 line, quint8 direction, bool leaveOutSafe = false);
    bool hasPGN(quint8 line, quint32 number, quint8 direction);
    [[nodiscard]] bool deletePGN(quint8 line, quint32 number, quint8 direction);
    [[nodiscard]] bool addSPN(quint8 line, quint32 pgnNumber, quint8 direction, quint32 spnNumber,
                const SPN &spn);
    bool getSPN(quint8 line, quint32 pgnNumber, quint8 direction, quint32 spnNumber, SPN &spn);
    int getSPNDataType(quint8 line, quint32 pgnNumber, quint32 spnNumber, quint8 direction);
    bool getSPNName(quint8 line, quint32 pgnNumber, quint8 direction, quint32 spnNumber,
                    QString &name);
    // Ordered by pos.
    QList<quint32> getSPNList(quint8 line, quint32 pgnNumber, quint8 direction);
    bool hasSPN(quint8 line, quint32 pgnNumber, quint32 spnNumber, quint8 direction);
    [[nodiscard]] bool deleteSPN(quint8 line, quint32 pgnNumber, quint8 direction, quint32 spnNumber);
    // Read caches for a read-only pass over one line: while filled, getSPN and getSPNList
    // answer from them (also after later writes) until clearSPNCache.
    bool cacheAllSPNs(quint8 line);
    void clearSPNCache();
    void recalculateSPNPositions(quint8 line, quint8 direction, quint32 pgnNumber, bool force);
    // Where a J1939 stack puts the SPNs of a PGN. The classic stack's mapping table has no
    // position field: it sends the SPNs one after another from bit 0, each as wide as its
    // entry. The V4 table gives every SPN its stored position.
    enum class SpnLayout { Packed, Positioned };
    // Whether the project is generated for the V4 stack (GeneralSettings "use_core_headers"
    // "V4"), else for the classic one.
    bool generatesForV4();
    // The layout of the stack the project is generated for.
    SpnLayout j1939SpnLayout();
    // Start bit of each of a PGN's SPNs, given in position order, as the stack of layout sends
    // them and as gen_pgn.c and the DBC file place them. Packed: one after another from bit
    // 0. Positioned: the stored bitposition; while the PGN's positions were never set (more
    // than one SPN, the first two both at bit 0, which recalculateSPNPositions lays out
    // anew), the SPNs one after another, SPN 0 keeping its own.
    static QList<quint16> spnStartBits(const QList<SPN> &spns, SpnLayout layout);
    // The SPNs of a PGN in position order with their numbers filled in, as spnStartBits takes
    // them; an SPN that cannot be read is left out.
    QList<SPN> getSPNRecords(quint8 line, quint32 pgnNumber, quint8 direction);
    // Bits an SPN or data element takes in its group's data, and the length of its mapping
    // entry: the type's width, or its bitsize for the types that have no width of their own
    // (strings of every kind, octet strings, domains, no type).
    static quint16 packedLengthBits(quint16 datatype, quint16 bitsize);
    void updatePGNMappingCounts();
    bool hasPGNWithSafetyType(quint8 safetyType);
    // Moves PGNs with a data-page key to their full number, each in one transaction; false
    // when one could not be moved (it then stays as it was).
    [[nodiscard]] bool fixEdpDpPGNNumbers();
    void fixSafePGNSafetyTypes();
    void checkPGNColumns(quint8 line);
    void addMissingPGNColumns(quint8 line);
    // Every row of one of the line's signal tables ("PGNs", "SPNs", "CANIDs", "DataElements")
    // with its columns as stored: the records above narrow the numbers to their fields (a
    // priority of 263 reads as 7), the model check needs what the file holds. Empty for another
    // table name or a line without the table.
    QList<QVariantMap> getStoredSignalRows(quint8 line, const QString &table);

    // ---- CAN-IDs and data elements ----------------------------------------------------------
    // (canid)

    // A raw CAN identifier. addCANID takes the identifier as its own argument.
    struct CANID
    {
        quint32 id = 0;
        QString name;
        QString desc;
        quint16 cycletime_ms = 0;
        quint16 inhibittime_ms = 0;
        quint16 mappingcount = 0;
        quint8 direction = 0;
    };

    [[nodiscard]] bool addCANID(quint8 line, quint32 canId, const CANID &canid);
    bool getCANID(quint8 line, quint32 canId, quint8 direction, CANID &canid);
    QString getCANIDName(quint8 line, quint32 canId, quint8 direction);
    // Ascending; direction 0 lists both directions (an identifier in both is listed twice).
    QList<quint32> getCANIDList(quint8 line, quint8 direction);
    bool hasCANID(quint8 line, quint32 canId, quint8 direction);
    [[nodiscard]] bool deleteCANID(quint8 line, quint32 canId, quint8 direction);
    // An update keeps the stored pos and bitsize; only an insert writes them.
    [[nodiscard]] bool addDataElement(quint8 line, quint32 canId, quint8 direction, quint32 number,
                        const SPN &element);
    bool getDataElement(quint8 line, quint32 canId, quint8 direction, quint32 number,
                        SPN &element);
    bool getDataElementName(quint8 line, quint32 canId, quint8 direction, quint32 number,
                            QString &name);
    // Element numbers ascending.
    QList<quint32> getDataElementList(quint8 line, quint32 canId, quint8 direction);
    [[nodiscard]] bool deleteDataElement(quint8 line, quint32 canId, quint8 direction, quint32 number);
    void recalculateDataElementPositions(quint8 line, quint8 direction, quint32 canId);

    // ---- Copies between databases and lines, object clipboard, comparison --------------------
    // (copy, compare)

    // Operations named ...From copy out of source (another database or this one); a null
    // source gives false. Every copy reads its source completely before it changes the
    // destination, so copying an item onto itself keeps it, and writes in one transaction:
    // a source that cannot be read or a write that fails leaves the destination as it was and
    // answers false, with the reason in getLastError(). While updates are blocked every copy
    // answers false and changes nothing.

    // Replaces dstLine:dstIndex by the object with its sub-objects (an object without any is
    // copied as well); the sub-object writes announce nothing, then one SubIndexChanged per
    // copied sub-object follows. Onto itself true.
    bool copyIndex(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex);
    // Replaces the destination object; withSubs copies the sub-objects, else it has none.
    // keepConnections keeps the connections the replaced object takes part in.
    bool copyIndexFrom(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex, quint8 dstLine,
                       quint16 dstIndex, bool withSubs, bool keepConnections = false);
    // EnergyBus merge of one object: the destination keeps its description, and sub-objects
    // the user changed keep their default value and description; sub-indices the source
    // lacks are deleted.
    bool mergeIndexFrom(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex, quint8 dstLine,
                        quint16 dstIndex);
    bool copySubIndex(quint8 line, quint16 index, quint8 srcSub, quint8 dstSub);
    bool copySubIndexFrom(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex, quint8 srcSub,
                          quint8 dstLine, quint16 dstIndex, quint8 dstSub);
    // Objects firstIndex..lastIndex (keeping their indices and the destination's connections),
    // every PGN of both directions and the UDS service settings of the line.
    bool copyLineFrom(ObjectDataBase *source, quint8 srcLine, quint8 dstLine, quint16 firstIndex,
                      quint16 lastIndex);
    // mode 0 or 2 gives every copied SPN (data element) that implementation; others keep it.
    // written, when given, receives the SPNs (data elements) as they were written, so that a
    // caller checking them need not read them back.
    bool copyPGNFrom(ObjectDataBase *source, quint8 srcLine, quint8 dstLine, quint32 number,
                     quint8 srcDirection, quint8 dstDirection, quint8 mode, QList<SPN> *written = nullptr);
    // The PGNs first..last of one direction with their SPNs unchanged; false also when the
    // source line has no PGN in that direction.
    bool copyPGNsFrom(ObjectDataBase *source, quint8 srcLine, quint8 dstLine, quint32 first,
                      quint32 last, quint8 direction);
    bool copyCANIDFrom(ObjectDataBase *source, quint8 srcLine, quint8 dstLine, quint32 canId,
                       quint8 srcDirection, quint8 dstDirection, quint8 mode, QList<SPN> *written = nullptr);
    // The clipboard is object 0xF000 of line 254; copying recreates the line. A copy that
    // fails keeps the clipboard as it was, a paste that fails the destination.
    bool copyIndexToClipboard(quint8 line, quint16 index);
    bool pasteIndexFromClipboard(quint8 line, quint16 index);
    bool getClipboardIndex(INDEX_DATA_T &data);
    // Applies the object dictionary the EnergyBus wizard built in source to the same line.
    bool mergeEnergyBusObjects(ObjectDataBase *source, quint8 line);

    // Project comparison: this database's item against other's. A missing item counts as the
    // default record. isIndexEqual compares everything the editor shows (operator==); the two
    // wizard modes only data type, object type, name and the comparison fields of the
    // sub-objects (isEqualForComparison).
    bool isIndexEqual(ObjectDataBase *other, quint8 line, quint8 otherLine, quint16 index,
                      quint16 otherIndex);
    bool isIndexEqualWithOption(ObjectDataBase *other, quint8 line, quint8 otherLine,
                                quint16 index, quint16 otherIndex);
    bool isIndexEqualWithBothOptions(ObjectDataBase *other, quint8 line, quint8 otherLine,
                                     quint16 index, quint16 otherIndex);
    bool isPGNEqual(ObjectDataBase *other, quint8 line, quint8 otherLine, quint32 number,
                    quint32 otherNumber, quint8 direction);
    bool isCANIDEqual(ObjectDataBase *other, quint8 line, quint8 otherLine, quint32 canId,
                      quint32 otherCanId, quint8 direction);

    // ---- Opening and saving project files ---------------------------------------------------
    // (files)

    // Opens a project file into a new working copy and brings it to the current format; a path
    // ending in "zvqt" is read as the text form. The file is untrusted: it is checked on a copy
    // before anything switches, so on false the project open before stays as it was.
    // getLastError() then holds "File was not created with this tool." when the file belongs
    // to another edition (wrongTool() is emitted), and is empty otherwise. flag has no effect.
    bool openDataBase(const QString &path, bool flag = false);
    // Makes this database a copy of source as it is now, in a working copy of its own (the
    // project as it was at a point in time, to compare with later). On false it is unchanged.
    bool openCopyOf(ObjectDataBase *source);
    // How many copies openCopyOf made in this process.
    static int copiesMade();
    // Saves to path (empty: the project's path); "zvqt" goes to the text form.
    [[nodiscard]] bool saveDatabase(const QString &path = QString());
    // The file is replaced only by a complete new one; its previous content is kept as
    // path + ".bak". On false the file at path is untouched.
    [[nodiscard]] bool saveDatabaseAsSql(const QString &path);
    // Rebuild one line's table with its uniqueness constraint; on a failed copy the old table
    // is put back unchanged.
    bool addUniqueColumnsToSubDatabase(int line, SqlRows &query);
    bool addUniqueColumnsToUDSSettings(int line, SqlRows &query);
    // Deletes the Strings rows that no id column references.
    void removeUnusedStrings();
    // One-time corrections of older files. fixSPNDirections corrects all SPNs of the line or
    // none, and answers false (with the reason) when it cannot.
    bool fixSPNDirections(quint8 line);
    void fixDataElementPositions();
    void fixSPNPositions();

    // Text form (.zvqt). Replaces the project by the one in the file; on failure the project
    // open before comes back (else a new empty one without a path), and
    // getLastError() says why.
    bool openTextDataBase(const QString &path);
    // Writes the text form; the file is replaced only by a complete new one. On failure the
    // old file is untouched and getLastError() says why.
    [[nodiscard]] bool saveDatabaseAsText(const QString &path);

Q_SIGNALS:
    void updateNotify(ObjectDataBase::ChangeSet modification);
    void wrongTool();
    void blockStateChanged(bool blockupdates);
    // How far the reading or writing of a project file has come, 0 to 100, sent from the
    // thread that reads or writes it.
    void fileProgress(int percent);

private:
    // Standard mutexes rather than Qt's: a ThreadSanitizer build sees every one of their
    // operations, so it checks the locking here without a sanitized Qt.
    using CacheLock = std::unique_lock<std::mutex>;
    // Waits (handling events) while another thread holds the thread lock.
    void waitForThreadLock();
    // Takes statementMutex once no other thread holds the thread lock (the owning thread
    // handles its events while it waits); releaseStatementPath() gives it back.
    void acquireStatementPath();
    void releaseStatementPath();
    bool holdsThreadLockLocked() const;
    // The one body of execQuery/execBound; values null for a statement without values.
    // With eachRow, the rows are not collected: eachRow sees each in turn as result's only
    // row while the statement runs (it may run statements of its own), and result ends
    // without rows.
    using RowSink = std::function<void(const SqlRows &)>;
    bool runStatement(SqlRows &result, const QString &sql, const QVariantList *values,
                      const RowSink *eachRow = nullptr);
    // Runs "select <columns> from SubObjects<line>" (of one object when index is not 0) with
    // each row to eachRow; false, logged, when it fails.
    bool forEachSubObjectRow(quint8 line, quint16 index, const QString &columns,
                             const RowSink &eachRow, const char *caller);
    // The prepared statement of sql for valueCount values, kept for the next run of the same
    // text; null when it cannot be prepared or kept. Called and used under the statement path.
    struct PreparedStatement;
    PreparedStatement *preparedStatement(const QString &sql, qsizetype valueCount);
    // Before the connection closes or changes its file.
    void dropPreparedStatements();
    // Keeps reason as the calling thread's last error; answers false for "return fail(...)".
    bool setLastError(const QString &reason);
    void clearLastError();
    void setLastWarnings(const QStringList &warnings);
    QStringList lastWarnings;

    // Failure reasons by thread; see getLastError.
    QHash<Qt::HANDLE, QString> lastError;
    // The database's own text of the calling thread's last statement that failed, for the
    // operations that name it (a write refused half-way through a copy).
    QString lastStatementFailure() const;
    QHash<Qt::HANDLE, QString> statementFailures;
    mutable std::mutex errorMutex;
    QSqlDatabase db;
    std::atomic<bool> blockUpdates{false};
    QString projectPath;
    std::atomic<quint8> currentLine{0};
    QStringList tempFiles;

    // Thread lock: the holders and the condition that wakes waiting statements.
    mutable std::mutex lockMutex;
    std::condition_variable lockReleased;
    QList<Qt::HANDLE> lockThreads;
    bool threadLock = false;
    // Serialises every statement of every thread on the one connection.
    std::recursive_mutex statementMutex;
    // Woken at the end of every statement, for the owning thread waiting with its events.
    std::condition_variable statementReleased;

    struct PreparedStatement
    {
        QSqlQuery query;
        int placeholders = 0;
        bool changesSchema = false;
        bool mentionsStrings = false;
        // Of a SELECT, after its first run.
        QStringList columnNames;
        bool columnsKnown = false;
    };
    static constexpr qsizetype MaxPreparedStatements = 256;
    // Values a cached statement takes at most; statements with more run uncached.
    static constexpr int MaxPlaceholders = 128;
    static const QString &placeholderName(int position);
    // Under statementMutex only.
    QHash<QString, PreparedStatement> preparedStatements;

    QHash<QString, quint32> stringIds;
    QHash<quint32, QString> stringTexts;
    QHash<QString, QStringList> columnCache;
    // Per table and list of columns of the text form's rows: the SQL name of each column that is
    // one of the table's (empty for the others), and the statement text of each set of columns
    // written; cleared with columnCache.
    struct RowShape
    {
        QString table;
        QStringList columns;
        QStringList sqlNames;
        // Every column but metadata has a known SQL name, and no two the same.
        bool distinct = false;
    };
    QList<RowShape> rowShapes;
    QHash<std::pair<QString, QStringList>, QString> upsertStatements;
    QStringList knownColumnSql(const QString &table, const QStringList &columns, bool &distinct);
    QString rowUpsertSql(const QString &table, const QStringList &sqlNames, const std::function<QString()> &make);
    void clearColumnCaches()
    {
        columnCache.clear();
        rowShapes.clear();
        upsertStatements.clear();
    }
    // The string caches hold every row of Strings (after a full load, kept by getStringId).
    bool stringCacheComplete = false;
    static const QString &stringInsert();
    // Guards every cache (strings, columns, sub-objects, sub-index names, SPNs), which every
    // thread reads; readers get copies. Never held while a statement runs: refills read first
    // and swap in afterwards, and writers that keep cached rows equal to stored ones do so while
    // they hold the statement path, so a refill cannot interleave with them.
    mutable std::mutex cacheMutex;
    int transactionDepth = 0;
    // The thread inside runInTransaction (null outside), and the changes it made there, which
    // are announced after the commit.
    std::atomic<Qt::HANDLE> transactionThread{nullptr};
    QList<ChangeSet> pendingChanges;
    // Sends change now, or after the commit when the calling thread is inside a transaction.
    void announce(const ChangeSet &change);

    // ---- private state of the sections (each adds its own below its marker) -----------------
    // (private: settings)

    QString readSetting(const QString &table, const QString &item);
    bool hasSetting(const QString &table, const QString &item);
    bool writeSetting(const QString &table, const QString &item, const QString &value,
                      ChangeType type, quint8 line);
    QStringList settingItems(const QString &table);
    // Every (item, value) row of table, in one statement.
    QList<QPair<QString, QString>> settingRows(const QString &table);
    static QString descriptionItem(const QString &item, quint8 line);
    // Gives a new line its own element of a general per-line list (a copy of the element it
    // used so far).
    bool addLineElement(const QString &item, quint8 line);
    void removeLineListSettings(const QString &table, quint8 line);
    // (private: nodes)

    // Writes one service row: the fields given, the others as stored (inactive and empty
    // without a row). With announceChange, a row that changed is announced.
    bool writeUDSRow(quint8 line, UDS::SID sid, const bool *active, const QString *sessions,
                     const QString *levels, const char *caller, bool announceChange = false);
    // (private: objects)
    // The first column of the first row; an invalid variant without a row or on failure.
    QVariant readValue(const QString &select, const QVariantList &key);
    // Sends one change of a line, object or sub-object (unused fields 0).
    void notifyChange(ChangeType type, quint8 line, quint16 index = 0, quint8 subIndex = 0);
    // Reads one sub-object row, bypassing the sub-object cache.
    bool readSubIndexRow(quint8 line, quint16 index, quint8 subIndex, SUBINDEX_DATA_T &data);
    // Fills data from a row of the sub-object column list, which starts at column 0.
    void subIndexFromQuery(const SqlRows &query, SUBINDEX_DATA_T &data);
    void indexFromQuery(const SqlRows &query, INDEX_DATA_T &data);
    // Writes one sub-object row (insert or replace) and its metadata; the statement's result.
    bool writeSubIndexRow(quint8 line, quint16 index, quint8 subIndex, const SUBINDEX_DATA_T &data,
                          const char *caller);
    // After a write of one stored row: cached entries are re-read (or dropped when gone).
    void refreshCachedSub(quint8 line, quint16 index, quint8 subIndex);
    void dropCachedSubs(quint8 line, quint16 index, int subIndex);
    void setCachedSubName(quint8 line, quint16 index, quint8 subIndex, const SUBINDEX_DATA_T &data);
    // "1" and other plain numbers stand for themselves; names must be columns of table.
    bool isSearchColumn(const QString &table, const QString &column);
    QMap<quint8, QHash<quint32, SUBINDEX_DATA_T>> subCache;
    QHash<quint32, QString> subIndexNameCache;
    QPair<QString, QString> metaDataClipboard;
    // (private: pgn)
    // Shared by the PGN/SPN and the CAN-ID/data-element stores (same record, same key shape).
    // The first column of every row as numbers; empty when the statement fails.
    QList<quint32> readNumberList(const QString &sql, const QVariantList &values);
    // True when the select gives a row; a failure is written to the debug log when caller is set.
    bool hasRow(const QString &select, const QVariantList &key, const char *caller = nullptr);
    // The Strings text of the name column of the row: "-" without a row, "--" on failure.
    QString readNameOrDash(const QString &select, const QVariantList &key);
    // Sets name from the name column of the row; false without a row or on failure.
    bool readName(const QString &select, const QVariantList &key, QString &name);
    // Updates the row the select finds, otherwise inserts one. False when the select, update or
    // insert fails; a failed update or insert goes to the debug log with caller. trace also
    // logs the statements before they run.
    bool writeKeyedRow(const QString &select, const QVariantList &key, const QString &update,
                       const QVariantList &updateValues, const QString &insert,
                       const QVariantList &insertValues, const char *caller, bool trace = false);
    // Deletes the child rows, then the parent row, in one transaction.
    bool deleteWithChildren(const QString &children, const QString &parent,
                            const QVariantList &key);
    // datatype, implementation, varname, defaultvalue, name, desc, pos, bitsize from the
    // columns first .. first + 7 of the current row.
    void elementFromQuery(const SqlRows &query, int first, SPN &element);
    // addSPN; fresh says the row cannot exist yet (its PGN was just deleted in the same
    // transaction), so it is inserted without looking for it first.
    bool writeSPN(quint8 line, quint32 pgnNumber, quint8 direction, quint32 spnNumber, const SPN &spn,
                  bool fresh);
    // The SPN of the current row of a query over all columns of an SPNs table, in file order.
    SPN spnFromRow(const SqlRows &query);
    // Lays the elements of numbers one after another from bit 0 into position and writes each
    // back; element 0 keeps its hand-set position, its length still counts.
    void packElementPositions(const QList<quint32> &numbers, quint16 SPN::*position,
                              const std::function<void(quint32, SPN &)> &read,
                              const std::function<void(quint32, const SPN &)> &write);
    // Calls visit (line, direction, PGN number) for every PGN of every node, receive direction
    // first, until it answers false; false then. With cacheSPNs each line's SPNs are read
    // through the SPN cache, which is empty again afterwards.
    bool visitPGNs(bool cacheSPNs, const std::function<bool(quint8, quint8, quint32)> &visit);
    struct SPNCacheKey
    {
        quint8 line = 0;
        quint32 pgn = 0;
        quint32 spn = 0;
        quint8 direction = 0;
        bool operator<(const SPNCacheKey &o) const
        {
            if (line != o.line)
                return line < o.line;
            if (pgn != o.pgn)
                return pgn < o.pgn;
            if (spn != o.spn)
                return spn < o.spn;
            return direction < o.direction;
        }
    };
    // Filled only by cacheAllSPNs (one line at a time); no write touches them.
    QMap<SPNCacheKey, SPN> spnCache;
    QMap<quint8, QMap<QPair<quint32, quint8>, QList<quint32>>> spnListCache;
    // (private: canid)
    // (private: copy, compare)
    // The sub-objects of srcLine:srcIndex as entries addressed to dstLine:dstIndex; false when
    // they cannot be listed or one of them cannot be read.
    bool readSubEntries(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex,
                        QList<SubEntry> &entries);
    // Sets the reason of a failed copy, what failed followed by the reason its step gave, and
    // answers false.
    bool copyFailed(const QString &what);
    bool compareIndex(ObjectDataBase *other, quint8 line, quint8 otherLine, quint16 index,
                      quint16 otherIndex, bool fullCompare);
    // (private: files)
    // Points the connection at another working copy, with the settings of an opened file;
    // on failure it is back on the old one.
    bool switchWorkingCopy(const QString &copyPath);
    // False (with the reason) when a value is larger than the project reader takes.
    bool checkValueSizes();
    // Writes which tool and format version save the project (refused while updates are blocked).
    bool stampSavingTool();
    // Brings a freshly opened working copy up to the current format; false (with the reason in
    // getLastError) when a step that the format needs failed.
    bool migrateOpenedProject();
    // Why the open project cannot be taken: a line whose stored type is none this system
    // writes, which every page and generator would read as another; empty when there is none.
    QString unknownLineType();
};

Q_DECLARE_METATYPE(ObjectDataBase::ChangeSet)
