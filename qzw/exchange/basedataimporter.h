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
    // Start of every doImport: busy, no failure yet.
    void beginImport();
    // End of every doImport: clears busy and emits progress 100 as the last signal.
    void finishImport();
    // Reports a problem that makes this run fail (emits importError).
    void failImport(const QString &message);
    bool importFailed() const { return failed; }
    // Whether an object lies in the range the caller set: the only objects a run may write.
    bool inIndexRange(quint32 index) const { return index >= quint32(firstIndex) && index <= quint32(lastIndex); }

    QPointer<ObjectDataBase> dataBase;
    QPointer<QThread> workerThread;
    uchar line = 0;
    std::atomic<bool> busy{false};
    QString importFile;
    QSet<QString> variableNames;
    int firstIndex = 0x1000;
    int lastIndex = 0xBFFF;

private:
    std::atomic<bool> failed{false};
    std::atomic<bool> succeeded{false};
};
