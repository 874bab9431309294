#pragma once

#include "glimmet_global.h"

#include <QObject>
#include <QPointer>

class QFile;
class QTextStream;
class SentryHandler;

// Last link of the Qt message chain: writes each message to standard error or to the debug
// log file according to the debug handling type, or drops it. Owns the crash-report handler,
// which it puts in front of itself.
class GLIMMET_EXPORT DebugCrashHandler : public QObject
{
    Q_OBJECT

public:
    enum DebugHandlingType {
        ConsoleOutput = 1,
        NoOutput = 2,
        StandardDebug = 4,
        LogFileOutput = 8,
        InstrumentFunctions = 16,
        DetailedConsoleOutput = 32
    };

    explicit DebugCrashHandler(QObject *parent = nullptr);
    ~DebugCrashHandler() override;

    void handleDebugOut(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void setDebugHandlingType(DebugHandlingType type);
    void updateLogType(DebugHandlingType type);
    DebugHandlingType debugHandlingType() const;
    void setInstrumentFunctions(bool enable);
    // End of run: the log file is kept only with LogFileOutput; the trace file is closed.
    void finish();

private:
    static void forwardMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

    void initDebugLogfile();
    void closeDebugLogfile();
    void removeDebugLogfile();
    void logDebugOutput(QtMsgType type, const QString &message);
    void printDebugOutput(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void printDebugOutputDetailed(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void initFunctionTrace();
    void deInitFunctiontrace();

    QFile *mLogFile = nullptr;
    QTextStream *mLogStream = nullptr;
    DebugHandlingType mType = NoOutput;
    QPointer<SentryHandler> mSentryHandler;
};
