#include "runinterruption.h"

#include <condition_variable>
#include <mutex>

namespace {

// Plain standard primitives: the thread sanitizer sees them (it cannot see Qt's).
struct State
{
    std::mutex mutex;
    std::condition_variable changed;
    int open = 0;
    bool ending = false;
};

State &state()
{
    // Never destroyed: a signal may end the run while static objects are being destroyed.
    static State *instance = new State;
    return *instance;
}

thread_local int depth = 0;

} // namespace

RunInterruption::Scope::Scope()
{
    if (depth++ > 0)
        return;
    State &s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    // The process ends while this thread waits; nothing of this work may begin.
    s.changed.wait(lock, [&s] { return !s.ending; });
    ++s.open;
}

RunInterruption::Scope::~Scope()
{
    if (--depth > 0)
        return;
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    --s.open;
    s.changed.notify_all();
}

void RunInterruption::beginEnding()
{
    State &s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.ending = true;
    s.changed.wait(lock, [&s] { return s.open == 0; });
}
