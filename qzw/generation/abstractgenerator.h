#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class AtomicFile;
class ObjectDataBase;
class QTextStream;
class QThread;

// Status of the setters and of starting or aborting a run.
typedef quint8 GeneratorStatus;

// Base of every file generator.
//
// Run protocol: the driver configures the generator in its own thread, calls
// startGeneration() and then waitForFinished(). The generator moves into a worker thread of
// its own, where the base blocks database updates, calls doJob() and afterwards releases the
// block, moves the generator back to the driver's thread and ends the worker thread. Only
// when that thread has ended does the base emit progress(100), in the driver's thread; at
// that moment the output file is closed, the database is free and the generator may be
// deleted.
//
// A concrete doJob() writes its files through openOutputFile()/commitOutputFile() (or
// writeOutputFile()), so that a failed or aborted run never replaces a good file, emits
// intermediate progress values below 100 as it likes, sets error/errorText on a failure the
// user must learn of, and simply returns. It neither emits progress(100) nor ends the thread.
class AbstractGenerator : public QObject
{
    Q_OBJECT

public:
    enum : GeneratorStatus {
        StatusOk = 0,
        OutputDirNotFound = 1,
        OutputDirNotReadable = 2,
        NoDataBase = 3,
        LineNotFound = 4,
        GeneratorBusy = 5,
        NotRunning = 6,
    };

    AbstractGenerator();
    ~AbstractGenerator() override;

    GeneratorStatus setOutputDir(const QString &dir);
    GeneratorStatus setDataBase(ObjectDataBase *db);
    GeneratorStatus setProjectName(const QString &name);
    GeneratorStatus setLine(quint8 lineNumber);
    void setFileSuffix(const QString &suffix);
    // Files the run has read its input from (an imported file): a generated file never
    // replaces one of them; openOutputFile() refuses such a path.
    void setProtectedFiles(const QStringList &paths) { protectedFiles = paths; }

    // True unless the generator's output file exists and is not writable. The default checks
    // outputPath(); a generator of several files overrides it.
    virtual bool isOutputWritable();
    // Refuses a second start while busy, resets per-run state (prepareRun()), names the object
    // after the generator (its display name, by default outputFileName()) and calls
    // startWorker(), returning its status.
    virtual GeneratorStatus startGeneration();
    // Asks a running doJob() to stop at its next check of abortRequested.
    virtual GeneratorStatus abortGeneration();
    virtual QString getTemplateFile() { return QString(); }

    // Waits, handling the calling thread's events, until the run has ended completely (worker
    // thread stopped, progress 100 delivered). Returns at once when no run was started.
    void waitForFinished();
    // The last run has ended completely (see waitForFinished).
    bool isRunComplete() const { return runComplete; }

    bool hasError() const { return error; }
    QString getErrorText() const { return errorText; }
    // After a failed run (not an aborted one): removes the file of the generator that an
    // earlier run left, so that it cannot pass for this run's. Files imported in the run,
    // links and a file the run kept on purpose (keepEarlierOutput) stay. True when a file was
    // removed.
    bool removeStaleOutput();
    // Problems of the last run that did not stop it; the driver prints them.
    QStringList getWarnings() const { return warnings; }
    // Those of them that name text of the user's the run did not keep as it stood (a
    // hand-edited section or counter dropped, lines left out, text converted): a script that
    // runs the program learns of them as of an error.
    QStringList getUserTextWarnings() const { return userTextWarnings; }
    // Paths of the files the last run has written (committed), in the order it wrote them.
    QStringList getWrittenFiles() const { return writtenFiles; }

    // Set directly by the driver before the start.
    bool multiLine = false;
    bool hasJ1939 = false;
    bool multiProtocol = false;

Q_SIGNALS:
    void progress(quint8 progress);

public Q_SLOTS:
    // The whole run, in the worker thread.
    virtual void doJob() = 0;

protected:
    // The shared part of startGeneration(): busy test, new worker thread, queued run.
    GeneratorStatus startWorker();
    // Per-run state a generator resets before each start, in the driver's thread.
    virtual void prepareRun() {}

    // A generator of one file names it here ("gen_define.h"); outputPath() is that file in the
    // output folder. Empty: the generator names its files itself.
    virtual QString outputFileName() const { return QString(); }
    QString outputPath() const;
    // The file being written (openOutputFile()) and its stream; out() only while it is open.
    std::unique_ptr<AtomicFile> outputFile;
    QTextStream &out();

    // A GeneralSettings item read as decimal text; not a number: 0.
    int decimalSetting(const QString &item);

    void readGenerateMLSetting();
    QString formatValueMacro(quint32 dataType, quint64 unsignedValue, qint64 signedValue) const;

    // file exists ? writable : true
    static bool isFileWritable(const QString &path);

    // Output files. Content goes to a temporary file beside the target, which replaces the
    // target only in commitOutputFile(). Every failure sets error and errorText; a file that
    // is never committed (failure, abort, early return) leaves the target as it was.
    std::unique_ptr<AtomicFile> openOutputFile(const QString &path);
    // A value that becomes part of a file name (project name, variant, line name) must be
    // plain: no path separator, no "..", no control character. Otherwise sets error and
    // errorText naming setting and returns false.
    bool checkFileNamePart(const QString &setting, const QString &value);
    // whenAborted: the caller has finished the file despite an abort request (a generator
    // whose abort only shortens the content); otherwise an abort request drops the file.
    bool commitOutputFile(AtomicFile &file, bool whenAborted = false);
    // One-shot form: the whole text, UTF-8.
    bool writeOutputFile(const QString &path, const QString &content);

    quint8 line = 0;
    std::atomic<bool> abortRequested{false};
    std::atomic<bool> busy{false};
    QString projectName;
    QString outputDir;
    QPointer<ObjectDataBase> dataBase;
    QPointer<QThread> workerThread;
    QString appVersion;
    bool generateML = false;
    bool error = false;
    QString errorText;
    QStringList warnings;
    QStringList userTextWarnings;
    // A run that stops before it writes, because the earlier file holds text of the user's it
    // could not carry over, sets this: removeStaleOutput then leaves that file as it is.
    bool keepEarlierOutput = false;
    QString fileSuffix;
    QStringList protectedFiles;

private:
    void runJob();
    void workerFinished();

    bool runComplete = false;
    QStringList writtenFiles;
};
