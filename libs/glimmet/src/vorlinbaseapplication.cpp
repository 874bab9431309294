/*
 * Application base class that catches exceptions escaping any event handler. It shows an
 * out-of-memory box and ends the event loop with an exit code for the kind of exception.
 * Command-line switches choose how the DebugCrashHandler created in the constructor writes debug
 * output, and accessibility and table tab-navigation helpers are installed at start. Event timing
 * can be switched on to log events that take over 10 milliseconds. A stop function set by the
 * program runs before the box appears.
 */
#include "vorlinbaseapplication.h"

#include "cellwidgetaccessible_p.h"
#include "emergencyreserve_p.h"
#include "helper.h"
#include "parentconsole_p.h"
#include "scrollareaaccessible_p.h"
#include "tablefocus_p.h"

#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <exception>
#include <new>

VorlinBaseApplication::VorlinBaseApplication(int &argc, char **argv, QString applicationName,
                                             QString applicationVersion)
    : QApplication(argc, argv)
{
    glimmet_private::attachParentConsole();
    // Crash reporting and the debug files take their folder and release from these.
    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setApplicationVersion(applicationVersion);
    // The handler is parented to the application but is finished and deleted explicitly in the
    // destructor.
    mDebugHandler = new DebugCrashHandler(this);
    mDebugHandler->setDebugHandlingType(debugHandlingTypeForArguments(QCoreApplication::arguments()));
    glimmet_private::installScrollAreaAccessibility();
    glimmet_private::installCellWidgetAccessibility();
    glimmet_private::installTableTabNavigation();
}

VorlinBaseApplication::~VorlinBaseApplication()
{
    mDebugHandler->finish();
    qDebug() << Q_FUNC_INFO << "Line:" << __LINE__;
    delete mDebugHandler;
    mDebugHandler = nullptr;
}

// The last table entry whose switch is present wins, not the last switch on the command line.
// --debug-log together with --with-debug gives ConsoleOutput; no switch gives NoOutput.
DebugCrashHandler::DebugHandlingType VorlinBaseApplication::debugHandlingTypeForArguments(const QStringList &arguments)
{
    static const struct {
        const char *option;
        DebugCrashHandler::DebugHandlingType type;
    } switches[] = {
        {"--debug-log", DebugCrashHandler::LogFileOutput},
        {"--with-debug", DebugCrashHandler::ConsoleOutput},
        {"--debug-detailed", DebugCrashHandler::StandardDebug},
        {"--debug-standard", DebugCrashHandler::StandardDebug},
        {"--instrument-functions", DebugCrashHandler::InstrumentFunctions},
    };
    DebugCrashHandler::DebugHandlingType type = DebugCrashHandler::NoOutput;
    for (const auto &entry : switches)
        if (arguments.contains(QLatin1String(entry.option), Qt::CaseSensitive))
            type = entry.type;
    return type;
}

bool VorlinBaseApplication::notify(QObject *receiver, QEvent *event)
{
    // Exit codes are 1 for bad_alloc, 2 for other standard exceptions and 3 for anything else.
    try {
        // The timer runs only while timing is on and is restarted for each dispatch that passes
        // here.
        if (mProcessingTime)
            mEventTimer.start();
        const bool result = QApplication::notify(receiver, event);
        if (mProcessingTime && mEventTimer.elapsed() > 10)
            qDebug("processing event type %d for object %s took %dms", int(event->type()),
                   receiver ? receiver->objectName().toLocal8Bit().constData() : "",
                   int(mEventTimer.elapsed()));
        return result;
    } catch (const std::bad_alloc &e) {
        qWarning() << "bad_alloc exception: " << e.what();
        handleEscapedException(1);
    } catch (const std::exception &e) {
        qWarning() << "exception: " << e.what();
        handleEscapedException(2);
    } catch (...) {
        qWarning() << "exception";
        handleEscapedException(3);
    }
    // After an exception the event counts as handled.
    return true;
}

void VorlinBaseApplication::handleEscapedException(int exitCode)
{
    // The reserve is freed and the stop function run before the box is built.
    releaseEmergencyMemory();
    // The box is a widget: an exception caught on a worker thread is shown by the GUI thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this,
            [this, exitCode] {
                showMessageBox();
                QCoreApplication::exit(exitCode);
            },
            Qt::QueuedConnection);
        return;
    }
    showMessageBox();
    QCoreApplication::exit(exitCode);
}

void VorlinBaseApplication::initSettings(quint8 versionDepth)
{
    Helper::initSettings(versionDepth);
}

void VorlinBaseApplication::onInstrumentFunctionChanged(bool enable)
{
    // The handler pointer is null once the destructor has finished and deleted the handler.
    if (mDebugHandler)
        mDebugHandler->setInstrumentFunctions(enable);
}

void VorlinBaseApplication::setProcessingTime(bool enabled)
{
    mProcessingTime = enabled;
}

void VorlinBaseApplication::setStopFunction(const std::function<void()> &stopFunction)
{
    mStopFunction = stopFunction;
}

void VorlinBaseApplication::releaseEmergencyMemory()
{
    glimmet_private::releaseEmergencyReserve();
    if (mStopFunction)
        mStopFunction();
}

void VorlinBaseApplication::showMessageBox()
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("VorlinBaseApplication", "Out of memory"),
                    QStringLiteral("The application run out of memory.\n"
                                   "This could occure when handling a large amount of data.\n"
                                   "Please check the performance settings in the settings dialog.\n\n"
                                   "The application will close now."),
                    QMessageBox::NoButton, nullptr);
    // The box is built without standard buttons and gets one OK button in the reject role; exec
    // blocks until the box is closed.
    box.addButton(QCoreApplication::translate("VorlinBaseApplication", "OK"), QMessageBox::RejectRole);
    box.exec();
}
