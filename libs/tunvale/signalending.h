#pragma once

#include "tunvale_global.h"

#include <functional>

class QObject;

// SIGTERM and SIGINT end a program with the code 128 + n (n the signal), its working copies and
// other temporaries removed, a save in progress completing first. The handlers are installed
// first thing in main, so that no moment of the run is left to the default action; the last
// step of main is finish(). A program takes one of the two ways.
namespace SignalEnding {

// The console's way: a thread of its own answers, so that the run ends at once however busy
// the main thread is. It lets the work that must complete end (RunInterruption), calls
// removeTemporaries, and ends the process without running destructors.
TUNVALE_EXPORT void endAtOnce(std::function<void()> removeTemporaries);

// The window's way, whose own shutdown removes what it made: catchSignals() holds every signal
// from the start; once the program can end its run, endRun(n) is called on context's thread
// from its event loop (at once for a signal that came before). A signal that comes after the
// loop has ended is left to finish().
TUNVALE_EXPORT void catchSignals();
TUNVALE_EXPORT void answerInEventLoop(QObject *context, std::function<void(int signal)> endRun);

// The signal ending the run (SIGTERM, SIGINT), 0 while none came. It is known here as the signal
// arrives, before the event loop reads it: work done in steps asks it before each.
TUNVALE_EXPORT int caught();

// The last step of main: 128 + n when signal n is ending the run, else code. With endAtOnce, a
// run that a signal is ending waits here for its thread to end the process.
TUNVALE_EXPORT int finish(int code);

} // namespace SignalEnding
