#pragma once

#include "database/objectdatabase.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

struct ModelCheckerLineState;
struct ValueRange;

// A PDO communication object of the pre-defined connection set and the sub-index 1 texts
// (lower case) that still follow it.
struct PredefinedCobIdEntry
{
    quint16 index = 0;
    bool active = true;
    QStringList cobIds;
};

// Checks a project before generation so that nothing is generated from a model the embedded
// stack cannot run. Every finding goes out as one message through newError; its prefix tells
// its kind (Error, Warning, Corrected, Hint, Info) and only Error messages are counted.
// A few findings are corrected in the project itself unless the user switched that off.
//
// One checker serves one generation run: checkCommon first (it keeps the project folder),
// then one line check per line.
class ModelChecker : public QObject
{
    Q_OBJECT

public:
    // The maker's own identifiers, which customers must not ship with.
    static constexpr quint32 OwnVendorId = 0x000003B7u;
    static constexpr quint16 OwnJ1939ManufacturerCode = 1139;

    explicit ModelChecker(QObject *parent = nullptr);

    // PGNs the J1939 stack handles itself; a line may not define them.
    static const QList<quint32> &stackHandledPgns();

    // What keeps the generators from writing a signal (an SPN, or a data element of a raw-CAN
    // line) with its implementation: an application variable without variable name, a managed
    // variable of a type the stack keeps no array for, and (J1939 only) an application
    // variable of a type the J1939 stack has no C type for.
    enum class SignalProblem : quint8 {
        VariableNameMissing = 0x1,
        NoManagedArray = 0x2,
        NoApplicationCType = 0x4,
    };
    Q_DECLARE_FLAGS(SignalProblems, SignalProblem)
    static SignalProblems signalProblems(const ObjectDataBase::SPN &signal, bool j1939);

    // Project-wide checks; keeps database and folder for the line checks.
    quint32 checkCommon(ObjectDataBase *db, const QString &folder);
    // Every stored setting that has a range lies in it (part of checkCommon); the number of
    // errors reported.
    quint32 checkSettingRanges(ObjectDataBase *db);
    // One error for each line holding content that no output of its protocol writes: objects,
    // PGNs or CAN-IDs in a line that does not take them (part of checkCommon); the number of
    // errors reported.
    quint32 checkLineContents(ObjectDataBase *db);
    // One error for each line the generated sources cannot carry (part of checkCommon): a line
    // without protocol beside lines with one, and, while CiA 510 SDO server support is on but
    // no line carrying J1939 holds an object, each J1939 line. The number of errors reported.
    quint32 checkLineLayout(ObjectDataBase *db);
    // Sets *corrected to true when the project was changed, never to false.
    quint32 checkCANopenLine(quint8 lineNumber, ObjectDataBase *db, bool *corrected);
    quint32 checkJ1939Line(quint8 lineNumber, ObjectDataBase *db, QList<quint32> specialPgns);
    quint32 checkRawCanLine(quint8 lineNumber, ObjectDataBase *db);

    // Services of the CANopen line check.
    quint32 checkDefaultValues();
    void checkPredefinedCobId(quint8 lineNumber, ObjectDataBase *db);
    // "$NODEID+0x180" -> "$NODEID+0x80000180"; text without a hexadecimal number stays.
    QString disableCobId(const QString &cobId);
    void checkInstalledStackVersion(QString stackFolder);

    // Object checks (on line and database of the running line check).
    void checkArrays(quint16 index, bool *corrected);
    void checkObjects(quint16 index, quint8 subIndex, qint32 objectType);
    // Names and variable names of an object and its sub-objects whose expression fails in
    // the name substitution: the generators would write the engine's error text.
    void checkNameExpressions(quint16 index);
    bool hasFixedSubIndexCount(quint8 lineNumber, quint16 index);
    bool isDynamicMapping(quint8 lineNumber, quint16 index);

Q_SIGNALS:
    void newError(QString errorText);

private:
    // PDO and SRDO checks of a CANopen line, and their mapping-flag verdicts.
    void checkPdos(ModelCheckerLineState &state, bool *corrected);
    void checkPdoMappingObject(quint16 mapIndex, QString &mappingAccess, ModelCheckerLineState &state,
                               bool *corrected);
    void checkPdoCommunicationObjects();
    void checkSrdos();
    void checkMappingFlags(const ModelCheckerLineState &state);

    // The stored fields of the line's PGNs and SPNs (j1939) or CAN-IDs and data elements, read
    // as the file holds them, each in its range and every signal within its PG or frame.
    void checkStoredSignals(bool j1939);
    // One stored field in range; else one error naming signal, field, value and range.
    bool checkStoredField(const QString &signal, const ValueRange &range, const QVariant &value,
                          quint64 *number = nullptr);

    // CANopen line steps that are not checks of their own.
    void checkNodeId();
    void checkCanBuffers();
    void checkMandatoryObjects(bool canFd);
    void checkGapFreeObjects();
    void checkStoreRestore();
    void checkIdentity();
    void checkEmergencyConsumer();
    void checkEmcyRouting();
    // checkArrays and checkNameExpressions of every object from 0x1000 up, their corrections
    // in one transaction.
    void checkEveryObject(bool *corrected);
    // One error for each object stored below the indices the outputs carry.
    void checkUncarriedObjects();

    // Counted and uncounted messages.
    void error(const QString &text);
    void report(const QString &text);

    // Corrections go through the whole-record writer so that the read caches the generators
    // use afterwards see them too.
    bool writeSubIndexDefault(quint16 index, quint8 subIndex, const QString &value);

    // Null-safe reads on line and database of the running check.
    QString general(const QString &item) const;
    QString generalForLine(const QString &item) const;
    QString j1939(const QString &item) const;
    QString j1939ForLine(const QString &item) const;
    QString misc(const QString &item) const;
    bool hasIdx(quint16 index) const;
    QList<quint16> indexList(quint16 from, quint16 to) const;
    QList<quint8> subIndexList(quint16 index, quint8 from) const;
    QString subDefault(quint16 index, quint8 subIndex) const;
    // One read of a whole sub-object (from the cache when there is one); false when missing.
    bool readSub(quint16 index, quint8 subIndex, ObjectDataBase::SUBINDEX_DATA_T &record) const;
    // One object as getIndex reads it; false when missing.
    bool readIndex(quint16 index, ObjectDataBase::INDEX_DATA_T &object) const;

    // For a pass over every object of the line that adds and deletes neither objects nor
    // sub-objects: the objects (withObjects) and sub-index lists are read in one statement
    // each and answer readIndex and subIndexList until the scope ends. Where a table cannot
    // be read, the reads go to the database one by one as outside such a pass.
    class LineSnapshotScope
    {
    public:
        LineSnapshotScope(ModelChecker &checker, bool withObjects);
        ~LineSnapshotScope();
        LineSnapshotScope(const LineSnapshotScope &) = delete;
        LineSnapshotScope &operator=(const LineSnapshotScope &) = delete;

    private:
        ModelChecker &checker;
        bool ownsObjects = false;
        bool ownsLists = false;
    };
    std::optional<QHash<quint16, ObjectDataBase::INDEX_DATA_T>> snapshotObjects;
    std::optional<QHash<quint16, QList<quint8>>> snapshotSubIndexLists;
    // The objects corrected in the transaction of checkEveryObject, while it runs.
    QList<quint16> passCorrections;
    bool collectCorrections = false;

public:
    // Numbers are read with Helper's C-style and decimal readings.
    static QString hex4(quint32 value);
    static QString hex2(quint32 value);

private:
    quint8 line = 0;
    QPointer<ObjectDataBase> database;
    quint32 errorCount = 0;
    bool limitCheck = false;
    bool autoCorrectionDisabled = false;
    bool emcyRoutingReported = false;
    quint8 granularity = 8;
    QList<PredefinedCobIdEntry> predefinedCobIds;
    QString projectFolder;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ModelChecker::SignalProblems)
