#pragma once

#include <QString>

#include <mutex>

class QJSEngine;

// Runs every script evaluation of the library in one thread of its own, one at a time, each
// bounded in time. A QJSEngine belongs to the thread that created it, so the shared engine is
// created and driven only there, whichever thread asks; an expression that runs too long is
// interrupted and yields the engine's error text.
class ScriptRunner
{
public:
    struct Result
    {
        QString text;        // the value as the engine converts it to text (error text on error)
        quint32 number = 0;  // the value as the engine converts it to an unsigned 32-bit number
        bool isError = false;
        bool interrupted = false; // stopped at the time limit: the error says nothing of the program
        qint64 elapsedMs = 0;  // time the evaluation itself took, waiting for the runner not counted
    };

    static ScriptRunner &instance();

    // A new engine without extensions and without the built-ins that let a short expression
    // allocate gigabytes (ArrayBuffer, typed arrays, String.prototype.repeat and the like),
    // living in the script thread.
    QJSEngine *createEngine();
    // Deletes an engine of createEngine in the thread it lives in.
    void destroyEngine(QJSEngine *engine);
    // Evaluates program (empty file name, line 1) in engine, or in a throw-away engine when
    // engine is null, interrupting it after limitMs (at most timeoutMs).
    Result evaluate(QJSEngine *engine, const QString &program, int limitMs = timeoutMs);

    // Guards the pointer to the shared engine of the name substitution.
    static std::mutex &sharedEngineMutex();

    // Longest time one evaluation may run before it is interrupted.
    static constexpr int timeoutMs = 1000;

private:
    ScriptRunner();
    class Thread;
    Thread *thread;
};
