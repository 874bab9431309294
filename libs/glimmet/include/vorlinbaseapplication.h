#pragma once

#include "debugcrashhandler.h"
#include "glimmet_global.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>

// Application object of the GUI programs: sets name and version, installs the message chain
// with crash reporting, picks the debug output from the command line and guards event
// dispatch: an exception escaping an event handler ends the program in order, after a box.
class GLIMMET_EXPORT VorlinBaseApplication : public QApplication
{
public:
    VorlinBaseApplication(int &argc, char **argv, QString applicationName, QString applicationVersion);
    ~VorlinBaseApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    void initSettings(quint8 versionDepth);
    void onInstrumentFunctionChanged(bool enable);
    void setProcessingTime(bool enabled);
    void setStopFunction(const std::function<void()> &stopFunction);

    // Debug handling type chosen by the switches in the arguments (exact, case-sensitive
    // whole arguments; the last switch of the fixed order wins).
    static DebugCrashHandler::DebugHandlingType debugHandlingTypeForArguments(const QStringList &arguments);

private:
    void handleEscapedException(int exitCode);
    void releaseEmergencyMemory();
    void showMessageBox();

    DebugCrashHandler *mDebugHandler = nullptr;
    QElapsedTimer mEventTimer;
    bool mProcessingTime = false;
    std::function<void()> mStopFunction;
};
