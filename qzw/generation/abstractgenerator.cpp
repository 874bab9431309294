#include "abstractgenerator.h"

#include "odlane/cohelper.h"
#include "threadhandoff.h"
#include "helper.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include <algorithm>

#include "atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

AbstractGenerator::AbstractGenerator() : QObject(nullptr)
{
    appVersion = QCoreApplication::applicationVersion();
}

AbstractGenerator::~AbstractGenerator()
{
    // The driver deletes a generator only after its run has ended; this is the safety net
    // for anyone else, so that no thread outlives its generator.
    if (workerThread) {
        if (workerThread->isRunning()) {
            abortRequested = true;
            workerThread->wait();
        }
        delete workerThread.data();
    }
}

GeneratorStatus AbstractGenerator::setOutputDir(const QString &dir)
{
    if (busy)
        return GeneratorBusy;
    outputDir = dir;
    const QFileInfo info(dir);
    if (!info.exists() || !info.isDir())
        return OutputDirNotFound;
    if (!info.isReadable())
        return OutputDirNotReadable;
    return StatusOk;
}

GeneratorStatus AbstractGenerator::setDataBase(ObjectDataBase *db)
{
    if (busy)
        return GeneratorBusy;
    if (!db)
        return NoDataBase;
    dataBase = db;
    if (db->getNodeList().isEmpty())
        return NoDataBase;
    return StatusOk;
}

GeneratorStatus AbstractGenerator::setProjectName(const QString &name)
{
    if (busy)
        return GeneratorBusy;
    projectName = name;
    return StatusOk;
}

GeneratorStatus AbstractGenerator::setLine(quint8 lineNumber)
{
    if (busy)
        return GeneratorBusy;
    line = lineNumber;
    if (dataBase && !dataBase->hasNode(lineNumber))
        return LineNotFound;
    return StatusOk;
}

void AbstractGenerator::setFileSuffix(const QString &suffix)
{
    fileSuffix = suffix;
}

GeneratorStatus AbstractGenerator::abortGeneration()
{
    if (!busy)
        return NotRunning;
    abortRequested = true;
    return StatusOk;
}

GeneratorStatus AbstractGenerator::startWorker()
{
    if (busy)
        return GeneratorBusy;
    runComplete = false;
    abortRequested = false;
    keepEarlierOutput = false;
    writtenFiles.clear();
    if (workerThread) // the thread of an earlier run, which has ended
        delete workerThread.data();

    // The job runs as the thread's function, not as an event of the thread: the generator
    // object stays in the owner's thread, and the thread object's finished() reaches the owner
    // after the worker has really stopped.
    auto *thread = QThread::create([this] { runJob(); });
    workerThread = thread;
    connect(thread, &QThread::finished, this, [this] { workerFinished(); }, Qt::QueuedConnection);
    busy = true;
    thread->start(QThread::InheritPriority);
    return StatusOk;
}

void AbstractGenerator::runJob()
{
    // Worker thread. The project cannot change underneath the generator, and other
    // threads' statements wait, until the block is released below.
    busy = true;
    if (dataBase)
        dataBase->setBlockUpdates(true);
    doJob();
    if (dataBase)
        dataBase->setBlockUpdates(false);
    threadHandOff(this);
}

void AbstractGenerator::workerFinished()
{
    // Owner's thread: finished() is emitted just before the thread function returns.
    if (workerThread) {
        workerThread->wait();
        threadTakeOver(this);
    }
    busy = false;
    runComplete = true;
    Q_EMIT progress(100);
}

void AbstractGenerator::waitForFinished()
{
    if (!workerThread)
        return;
    // The run's end posts an event that wakes the wait; the timer only bounds each sleep.
    QTimer wakeUp;
    wakeUp.start(100);
    while (workerThread && !runComplete)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void AbstractGenerator::readGenerateMLSetting()
{
    if (dataBase && dataBase->getMiscSetting(QStringLiteral("generateML")) == QLatin1String("true"))
        generateML = true;
}

QString AbstractGenerator::formatValueMacro(quint32 dataType, quint64 unsignedValue,
                                            qint64 signedValue) const
{
    return COHelper::valueMacro(quint16(dataType), unsignedValue, signedValue);
}

bool AbstractGenerator::isOutputWritable()
{
    return outputFileName().isEmpty() || isFileWritable(outputPath());
}

GeneratorStatus AbstractGenerator::startGeneration()
{
    if (busy)
        return GeneratorBusy;
    prepareRun();
    if (!outputFileName().isEmpty())
        setObjectName(outputFileName());
    return startWorker();
}

QString AbstractGenerator::outputPath() const
{
    return outputDir + QLatin1Char('/') + outputFileName();
}

QTextStream &AbstractGenerator::out()
{
    return outputFile->stream();
}

int AbstractGenerator::decimalSetting(const QString &item)
{
    // A switch is 1 when on, else 0, however the caller compares it; an absent setting reads
    // its default.
    const QString table = QStringLiteral("GeneralSettings");
    if (ValueRanges::isSwitch(table, item))
        return ValueRanges::switchOn(dataBase, table, item) ? 1 : 0;
    return int(Helper::toDecimal(ValueRanges::generalValue(dataBase, item)));
}

bool AbstractGenerator::isFileWritable(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.isWritable() : true;
}

bool AbstractGenerator::checkFileNamePart(const QString &setting, const QString &value)
{
    const bool plain = !value.contains(QLatin1Char('/')) && !value.contains(QLatin1Char('\\'))
                       && !value.contains(QLatin1String(".."))
                       && std::none_of(value.cbegin(), value.cend(),
                                       [](QChar c) { return c.category() == QChar::Other_Control; });
    if (plain)
        return true;
    error = true;
    errorText = tr("%1 \"%2\" cannot be part of a file name: it may not hold path separators, "
                   "\"..\" or control characters.")
                    .arg(setting, value.toHtmlEscaped());
    return false;
}

std::unique_ptr<AtomicFile> AbstractGenerator::openOutputFile(const QString &path)
{
    // Whatever a project holds, a run writes only inside its output folder.
    const QString folder = QDir::cleanPath(QDir(outputDir).absolutePath());
    const QString target = QDir::cleanPath(QDir(outputDir).absoluteFilePath(path));
    if (!outputDir.isEmpty()
        && (!target.startsWith(folder + QLatin1Char('/'))
            || QDir::fromNativeSeparators(path).split(QLatin1Char('/')).contains(QLatin1String("..")))) {
        error = true;
        errorText = tr("The file %1 lies outside of the output folder %2 and was not written.")
                        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(outputDir));
        return nullptr;
    }
    // A file imported in this run is never replaced by what the run generates.
    const QString existing = QFileInfo(path).canonicalFilePath();
    for (const QString &input : std::as_const(protectedFiles)) {
        if (!existing.isEmpty() && QFileInfo(input).canonicalFilePath() == existing) {
            error = true;
            errorText = tr("The file %1 was imported in this run and is not replaced by a generated file.")
                            .arg(QDir::toNativeSeparators(path));
            return nullptr;
        }
    }
    auto file = std::make_unique<AtomicFile>(path);
    if (!file->open()) {
        error = true;
        errorText = tr("The file %1 could not be opened for writing: %2")
                        .arg(QDir::toNativeSeparators(path), file->errorString());
        return nullptr;
    }
    return file;
}

bool AbstractGenerator::commitOutputFile(AtomicFile &file, bool whenAborted)
{
    if (abortRequested && !whenAborted) {
        file.cancel();
        error = true;
        errorText = tr("Generation aborted.");
        return false;
    }
    if (!file.commit()) {
        error = true;
        errorText = tr("The file %1 could not be written: %2")
                        .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        return false;
    }
    writtenFiles.append(file.fileName());
    return true;
}

bool AbstractGenerator::removeStaleOutput()
{
    if (!error || abortRequested || keepEarlierOutput || outputFileName().isEmpty() || outputDir.isEmpty())
        return false;
    const QFileInfo info(outputPath());
    if (!info.isFile() || info.isSymLink())
        return false;
    const QString existing = info.canonicalFilePath();
    for (const QString &input : std::as_const(protectedFiles)) {
        if (QFileInfo(input).canonicalFilePath() == existing)
            return false;
    }
    return QFile::remove(info.filePath());
}

bool AbstractGenerator::writeOutputFile(const QString &path, const QString &content)
{
    std::unique_ptr<AtomicFile> file = openOutputFile(path);
    if (!file)
        return false;
    file->stream() << content;
    return commitOutputFile(*file);
}
