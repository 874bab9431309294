#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>

class ObjectDataBase;
class QThread;

// Base of every importer: reads one outside file into one line of a project database in a
// worker thread of its own.
//
// Callers: set line, database, index range and file; connect progress and importError; call
// start(); then wait (wait(), polling isFinished(), or progress 100, which is always the last
// signal of a run); afterwards lastImportSucceeded() tells whether the run went through.
// Importers never show dialogs: problems reach the caller only through importError.
//
// A concrete doImport() calls beginImport() first and finishImport() on every way out; a
// problem that makes the import fail goes through failImport(), a mere remark may be emitted
// through importError directly.
//
// Rules of every run, kept here rather than in each reader: a file of 8-bit text that is in
// fact UTF-16 or UTF-32 (marked or not) is refused naming the encoding before the reader sees
// it (EightBitText, whose rule each reader follows as it decodes the bytes); the run writes in one transaction, so a run that fails leaves the database as it was;
// and a run that writes no object, sub-object, PGN, SPN, CAN-ID or data element from a file
// that is not empty fails, its settings (comment, device information) taken back too, unless
// it named what it left out for lying outside the caller's range or the reader says it yielded
// without writing (yieldWithoutWrites).
class BaseDataImporter : public QObject
{
    Q_OBJECT

public:
    BaseDataImporter();
    ~BaseDataImporter() override;

    bool setLine(uchar line);
    bool setDataBase(ObjectDataBase *database);
    // False (and the stored path cleared) when the file does not exist or is not readable.
    bool setFile(const QString &path);
    bool setIndexRange(int first, int last);

    // False when busy.
    bool start();
    bool isFinished() const;
    // Blocks until the worker thread has ended; at once when no run was ever started.
    void wait();
    // True when the last run ended without a failure; false before the first run has ended.
    bool lastImportSucceeded() const { return succeeded; }

    static ushort getDataTypeForBitSize(ushort bits, bool isSigned);
    static ushort getDataTypeAndRest(ushort &bits, bool isSigned);
    // C identifier from a signal name: the name in lower case without what an identifier
    // cannot hold ("Driver's Demand - Percent" gives "driversdemandpercent"), "v" before one
    // that would start with a digit or be empty; a name given before gets "_" and number in
    // hexadecimal, and a further "_2", "_3" ... when that too is taken.
    QString makeVariableName(uint number, const QString &text);
    // C identifier from a signal name: its capitals, digits and other non-letters in lower
    // case ("EngineSpeed_2" gives "es2"); what an identifier cannot hold is dropped, and a
    // name that would start with a digit or be empty gets the prefix "v".
    static QString makeAbbreviation(const QString &text);
    // The first items of a remark, one a line, and how many more there are.
    static QString listed(const QStringList &items);
    // The remark on what a line cannot keep of the signals of file (scaling, range, unit,
    // value texts): parts name each loss with its count, items (listed) where they are.
    static QString rawValuesRemark(const QString &file, const QStringList &parts,
                                   const QStringList &items = QStringList());
    // Reports what the run left out for lying outside its index range (places are "line N:
    // ..." items of importFile): outsideRange, then importError with the same remark, so a
    // listener that takes the range as the user's own choice can tell the remark apart.
    void reportOutsideRange(const QStringList &places);

    // Read only by the project importer.
    uchar sourceLine = 0;
    uchar pgnDirection = 0;

Q_SIGNALS:
    void progress(uchar progress);
    void importError(const QString &errorString);
    void importError(uint line, ushort index, uchar sub);
    void outsideRange(const QString &remark);

public Q_SLOTS:
    virtual void doImport() = 0;

protected:
    // Whether the reader takes its file as 8-bit text (EightBitText), which the run checks
    // for a wide encoding first. Readers of binary or XML files, which carry their own
    // encoding, and readers that name a wide encoding in their own words answer false.
    virtual bool readsEightBitText() const { return true; }
    // Start of every doImport: busy, no failure yet.
    void beginImport();
    // End of every doImport: clears busy and emits progress 100 as the last signal.
    void finishImport();
    // Reports a problem that makes this run fail (emits importError).
    void failImport(const QString &message);
    bool importFailed() const { return failed; }
    // What this run yields reaches no table here: the caller takes it (the messages a DBC
    // reader hands to its importer, the copy and delete lines of an object list), it is the
    // file's device information, or it is nothing by the file's own format (a profile database
    // of comments only). The run is then not failed for writing no object.
    void yieldWithoutWrites() { yieldedElsewhere = true; }
    // Whether an object lies in the range the caller set: the only objects a run may write.
    bool inIndexRange(quint32 index) const { return index >= quint32(firstIndex) && index <= quint32(lastIndex); }

    QPointer<ObjectDataBase> dataBase;
    QPointer<QThread> workerThread;
    uchar line = 0;
    std::atomic<bool> busy{false};
    QString importFile;
    QSet<QString> variableNames;
    // Until a caller chooses: the objects the outputs carry.
    int firstIndex;
    int lastIndex;

private:
    // The run in the worker thread: the rules above around doImport.
    void runImport();
    // The reason the file is refused before it is read (a wide encoding); empty when it is not.
    QString encodingRefusal() const;

    // Set while runImport holds the run's transaction: the content writes counted at its start.
    ObjectDataBase *runDataBase = nullptr;
    qsizetype writesAtStart = 0;
    // Whether the run named what it left out for lying outside the caller's range: a file
    // whose every object lies there yielded, only not into this run.
    bool leftOutside = false;
    bool yieldedElsewhere = false;
    std::atomic<bool> failed{false};
    std::atomic<bool> succeeded{false};
};
