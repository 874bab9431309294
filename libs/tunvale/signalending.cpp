#include "signalending.h"

#include "runinterruption.h"

#include <QObject>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

int signalPipe[2] = {-1, -1};
// The signal that asked the run to end, and whether main has done its cleanup and is
// returning: each side writes its own flag before reading the other's, so that at least one of
// them sees the signal and the code is always 128 + n, never the run's own.
std::atomic<int> pendingSignal{0};
std::atomic<bool> runOver{false};
// The console's way: the thread answering ends the process itself.
std::atomic<bool> endingAtOnce{false};

void onSignal(int signal)
{
    // Only async-signal-safe work here; the thread or the event loop does the rest.
    int none = 0;
    pendingSignal.compare_exchange_strong(none, signal);
    if (runOver.load())
        ::_exit(128 + signal); // nothing is left to clean up
    const char number = char(signal);
    const ssize_t written = ::write(signalPipe[1], &number, 1);
    Q_UNUSED(written)
}

bool openPipe()
{
    return signalPipe[0] >= 0 || ::pipe(signalPipe) == 0;
}

void installHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The next signal's number from the pipe; 0 when the pipe fails.
int readSignal()
{
    char number = 0;
    for (;;) {
        const ssize_t read = ::read(signalPipe[0], &number, 1);
        if (read == 1)
            return number;
        if (read < 0 && errno == EINTR)
            continue;
        return 0;
    }
}

} // namespace
#endif

namespace SignalEnding {

void endAtOnce(std::function<void()> removeTemporaries)
{
#ifdef Q_OS_UNIX
    if (!openPipe())
        return;
    endingAtOnce.store(true);
    std::thread([removeTemporaries = std::move(removeTemporaries)] {
        const int number = readSignal();
        if (number == 0)
            return;
        RunInterruption::beginEnding();
        if (removeTemporaries)
            removeTemporaries();
        std::fputs("Interrupted: the run was ended and its temporary files removed.\n", stderr);
        std::fflush(stderr);
        // Other threads may still run; the process ends without running destructors.
        ::_exit(128 + number);
    }).detach();
    installHandlers();
#else
    Q_UNUSED(removeTemporaries)
#endif
}

void catchSignals()
{
#ifdef Q_OS_UNIX
    if (openPipe())
        installHandlers();
#endif
}

void answerInEventLoop(QObject *context, std::function<void(int signal)> endRun)
{
#ifdef Q_OS_UNIX
    if (signalPipe[0] < 0 || endingAtOnce.load() || !context)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [endRun = std::move(endRun)] {
        if (const int number = readSignal())
            endRun(number);
    });
#else
    Q_UNUSED(context)
    Q_UNUSED(endRun)
#endif
}

int caught()
{
#ifdef Q_OS_UNIX
    return pendingSignal.load();
#else
    return 0;
#endif
}

int finish(int code)
{
#ifdef Q_OS_UNIX
    runOver.store(true);
    if (endingAtOnce.load()) {
        // The thread answering the signal ends the process with its code.
        while (pendingSignal.load() != 0)
            ::pause();
    } else if (const int number = pendingSignal.load()) {
        return 128 + number;
    }
#endif
    return code;
}

} // namespace SignalEnding
