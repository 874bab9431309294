#include "climainapp.h"
#include "clioutputhandler.h"
#include "odlane/cohelper.h"
#include "helper.h"

#include "database/objectdatabase.h"
#include "database/workingcopies.h"
#include "runinterruption.h"

#include <QCoreApplication>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};
// The signal that asked the run to end, and whether main has done its cleanup and is
// returning: each side writes its own flag before reading the other's, so that at least one of
// them sees the signal and the code is always 128 + n, never the run's own.
std::atomic<int> pendingSignal{0};
std::atomic<bool> runOver{false};

void onSignal(int signal)
{
    // Only async-signal-safe work here; the watcher thread does the rest.
    pendingSignal.store(signal);
    if (runOver.load())
        ::_exit(128 + signal); // nothing is left to clean up
    const char number = char(signal);
    const ssize_t written = ::write(signalPipe[1], &number, 1);
    Q_UNUSED(written)
}

// The last step of main: a run that a signal is ending waits here for the watcher to end the
// process with the signal's code, instead of returning its own.
void endRun()
{
    runOver.store(true);
    while (pendingSignal.load() != 0)
        ::pause();
}

// SIGTERM and SIGINT end the program with its working copies and temporaries removed. A thread
// of its own answers, so that the run ends at once however busy the main thread is; a save in
// progress completes first. Installed before anything else, so that no moment of the run is
// left to the default action.
void endCleanlyOnSignals()
{
    if (::pipe(signalPipe) != 0)
        return;
    std::thread([] {
        char number = 0;
        for (;;) {
            const ssize_t read = ::read(signalPipe[0], &number, 1);
            if (read == 1)
                break;
            if (read < 0 && errno == EINTR)
                continue;
            return;
        }
        RunInterruption::beginEnding();
        WorkingCopies::releaseAll();
        std::fputs("Interrupted: the run was ended and its temporary files removed.\n", stderr);
        std::fflush(stderr);
        // Other threads may still run; the process ends without running destructors.
        ::_exit(128 + number);
    }).detach();
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#endif

// The shared code writes diagnostics to Qt's log; the console program prints only its own
// and the run's messages.
void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}
} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_UNIX
    endCleanlyOnSignals();
#endif
    qInstallMessageHandler(discardMessages);
    auto *application = new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));

    // What killed runs left goes now, not only when a later run happens to reach that code.
    ObjectDataBase::sweepLeftovers();

    Helper helper(3);
    COHelper coHelper;
    Q_UNUSED(coHelper)

    auto *outputHandler = new CLIOutputHandler(nullptr);
    auto *app = new CLIMainApp(QCoreApplication::arguments(), outputHandler, nullptr);
    QObject::connect(app, &CLIMainApp::finished, application, &QCoreApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(10, app, &CLIMainApp::start);
    QCoreApplication::exec();

    const int exitCode = app->getExitCode();
    delete app;
    delete outputHandler;
    delete application;
#ifdef Q_OS_UNIX
    endRun();
#endif
    return exitCode;
}
