/*
 * Routes the application's log messages to standard error and to a log file in the user's
 * documents folder. A SentryHandler receives the static forwardMessage, which hands each message
 * it gets to the most recently constructed handler, if that one still exists. handleDebugOut then
 * writes the message once for every output flag that is set. initDebugLogfile must run before file
 * output records anything, and finish closes the file and deletes it unless file output was
 * chosen.
 */
#include "debugcrashhandler.h"

#include "sentryhandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTextStream>

#include <atomic>
#include <cstdio>

namespace {

// Holds the last constructed handler; it is read from whichever thread logs, hence atomic.
std::atomic<DebugCrashHandler *> registeredInstance{nullptr};
// Construction time stamp, used in the log file name.
QString startTime;
// Function trace: offered for instrumented builds; nothing in the program makes it available.
FILE *traceFile = nullptr;
// Numbers successive trace files: functionsLog_0.efl, then functionsLog_1.efl, and so on.
int traceFileCounter = 0;
bool traceAvailable = false;
// Messages arrive on any thread; one lock keeps each line whole.
QMutex outputMutex;

QString debugFolder()
{
    // Spaces are stripped from the application name, so "My App" gives the folder
    // ".../vorlin/MyApp/".
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/vorlin/%1/").arg(QCoreApplication::applicationName().remove(QLatin1Char(' ')));
}

void writeToStandardError(const QByteArray &line)
{
    QMutexLocker lock(&outputMutex);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    // Flushed at once so the line does not wait in a buffer.
    std::fflush(stderr);
}

QByteArray timePrefix()
{
    return "Time: " + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1() + ": ";
}

} // namespace

DebugCrashHandler::DebugCrashHandler(QObject *parent)
    : QObject(parent)
{
    mSentryHandler = new SentryHandler(&DebugCrashHandler::forwardMessage);
    registeredInstance.store(this);
    mType = NoOutput;
    startTime = QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd_hhmmss"));
}

DebugCrashHandler::~DebugCrashHandler()
{
    delete mSentryHandler.data();
    DebugCrashHandler *self = this;
    // Clears the registration only if it still points here, so a handler constructed later stays
    // registered.
    registeredInstance.compare_exchange_strong(self, nullptr);
}

void DebugCrashHandler::forwardMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (DebugCrashHandler *instance = registeredInstance.load())
        instance->handleDebugOut(type, context, message);
}

void DebugCrashHandler::handleDebugOut(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The flags are independent: with both console flags set, each message is printed twice, once
    // short and once with its source position.
    if (mType & LogFileOutput)
        logDebugOutput(type, message);
    if (mType & ConsoleOutput)
        printDebugOutput(type, context, message);
    if (mType & DetailedConsoleOutput)
        printDebugOutputDetailed(type, context, message);
}

void DebugCrashHandler::setDebugHandlingType(DebugHandlingType type)
{
    mType = type;
}

void DebugCrashHandler::updateLogType(DebugHandlingType type)
{
    // Adds flags to the current ones, whereas setDebugHandlingType replaces them.
    mType = DebugHandlingType(mType | type);
}

DebugCrashHandler::DebugHandlingType DebugCrashHandler::debugHandlingType() const
{
    return mType;
}

void DebugCrashHandler::printDebugOutput(QtMsgType, const QMessageLogContext &, const QString &message)
{
    writeToStandardError(timePrefix() + message.toLocal8Bit() + '\n');
}

void DebugCrashHandler::printDebugOutputDetailed(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Context fields may be null, so fixed words stand in for them.
    const QByteArray file = context.file ? QByteArray(context.file) : QByteArray("unknown file");
    const QByteArray function = context.function ? QByteArray(context.function) : QByteArray("unknown function");
    writeToStandardError(timePrefix() + "QtDebugMsg: " + message.toLocal8Bit() + " (" + file + ':'
                         + QByteArray::number(uint(context.line)) + ", " + function + ")\n");
}

void DebugCrashHandler::logDebugOutput(QtMsgType, const QString &message)
{
    QMutexLocker lock(&outputMutex);
    if (!mLogFile || !mLogFile->isOpen())
        return;
    // A new stream is made on each call, and its destructor flushes, so every line reaches the
    // file right away.
    QTextStream line(mLogFile);
    line << QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd\thh:mm:ss:zzz"))
         << "\t\t" << message << "\n";
}

void DebugCrashHandler::initDebugLogfile()
{
    const QString folder = debugFolder();
    // The folder is created outside the lock; only the file setup is guarded.
    QDir().mkpath(folder);
    QMutexLocker lock(&outputMutex);
    mLogFile = new QFile(folder + QStringLiteral("%1_DebugLog.dbo").arg(startTime), this);
    mLogFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    mLogStream = new QTextStream(mLogFile);
}

void DebugCrashHandler::closeDebugLogfile()
{
    QMutexLocker lock(&outputMutex);
    if (mLogFile)
        mLogFile->close();
}

void DebugCrashHandler::removeDebugLogfile()
{
    QMutexLocker lock(&outputMutex);
    // QFile::remove closes the file and deletes it from disk.
    if (mLogFile)
        mLogFile->remove();
    delete mLogStream;
    mLogStream = nullptr;
}

void DebugCrashHandler::setInstrumentFunctions(bool enable)
{
    if (!traceAvailable)
        return;
    if (enable)
        initFunctionTrace();
    else
        deInitFunctiontrace();
}

void DebugCrashHandler::initFunctionTrace()
{
    const QString folder = debugFolder();
    QDir().mkpath(folder);
    // Closes any open trace file first, so each enable starts a new numbered file.
    deInitFunctiontrace();
    const QString path = folder + QStringLiteral("functionsLog_%1.efl").arg(traceFileCounter++);
    traceFile = std::fopen(QFile::encodeName(path).constData(), "w");
}

void DebugCrashHandler::deInitFunctiontrace()
{
    if (traceFile) {
        std::fflush(traceFile);
        std::fclose(traceFile);
        traceFile = nullptr;
    }
}

void DebugCrashHandler::finish()
{
    closeDebugLogfile();
    // The file is kept only when file output is among the flags; otherwise it is deleted.
    if (!(mType & LogFileOutput))
        removeDebugLogfile();
    deInitFunctiontrace();
    // If this message reaches handleDebugOut, the log file is already closed, so logDebugOutput
    // drops it.
    qDebug() << Q_FUNC_INFO << "Line:" << __LINE__;
}
