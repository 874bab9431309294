#include "scriptrunner.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QJSValue>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Executes one job at a time; jobs come from runJob(), which is serialised by its own mutex.
// The waits use the standard primitives, which the thread sanitizer sees (Qt's it cannot).
class ScriptRunner::Thread : public QThread
{
public:
    void run() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            jobReady.wait(lock, [this] { return bool(job); });
            std::function<void()> current = std::move(job);
            job = nullptr;
            jobStarted = true;
            jobFinished.notify_all();
            lock.unlock();
            current();
            lock.lock();
            jobDone = true;
            jobFinished.notify_all();
        }
    }

    // Runs work in this thread and waits for it. Once the work has run for the time limit,
    // the engine that it has registered as running is interrupted, and the wait goes on until
    // it returns. The limit counts from the start of the work, so a thread that is slow to
    // wake on a busy machine does not cut a short evaluation off.
    void runJob(std::function<void()> work, int limitMs = timeoutMs)
    {
        std::lock_guard<std::mutex> serial(callMutex);
        std::unique_lock<std::mutex> lock(mutex);
        job = std::move(work);
        jobStarted = false;
        jobDone = false;
        interruptRequested = false;
        jobReady.notify_one();
        jobFinished.wait(lock, [this] { return jobStarted || jobDone; });
        const auto deadline = std::chrono::steady_clock::now()
                              + std::chrono::milliseconds(qBound(0, limitMs, timeoutMs));
        if (!jobFinished.wait_until(lock, deadline, [this] { return jobDone; })) {
            interruptRequested = true;
            if (running)
                running->setInterrupted(true);
            jobFinished.wait(lock, [this] { return jobDone; });
        }
    }

    // Called by a job around an evaluation, so the watchdog knows what to interrupt.
    void beginEvaluation(QJSEngine *engine)
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = engine;
        if (interruptRequested)
            engine->setInterrupted(true);
    }
    void endEvaluation(QJSEngine *engine)
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = nullptr;
        // A late interrupt must not carry over into the next evaluation of a shared engine.
        engine->setInterrupted(false);
    }

private:
    std::mutex callMutex;
    std::mutex mutex;
    std::condition_variable jobReady;
    std::condition_variable jobFinished;
    std::function<void()> job;
    bool jobStarted = false;
    bool jobDone = false;
    bool interruptRequested = false;
    QJSEngine *running = nullptr;
};

namespace {

// Names never need these; each lets a short expression take gigabytes at once.
const char *const hardening = R"(
(function (g) {
    ['ArrayBuffer', 'SharedArrayBuffer', 'DataView', 'Atomics', 'WebAssembly', 'Int8Array',
     'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array', 'Uint32Array',
     'Float32Array', 'Float64Array', 'BigInt64Array', 'BigUint64Array'].forEach(function (n) {
        delete g[n];
    });
    delete String.prototype.repeat;
    delete String.prototype.padStart;
    delete String.prototype.padEnd;
    delete Array.prototype.fill;
})(this)
)";

QJSEngine *newHardenedEngine()
{
    auto *engine = new QJSEngine;
    engine->evaluate(QString::fromLatin1(hardening));
    return engine;
}

} // namespace

ScriptRunner::ScriptRunner() : thread(new Thread)
{
    thread->setObjectName(QStringLiteral("TunvaleScript"));
    thread->start();
}

ScriptRunner &ScriptRunner::instance()
{
    // Never destroyed: the engines it owns live until the process ends.
    static ScriptRunner *runner = new ScriptRunner;
    return *runner;
}

std::mutex &ScriptRunner::sharedEngineMutex()
{
    static std::mutex mutex;
    return mutex;
}

QJSEngine *ScriptRunner::createEngine()
{
    QJSEngine *engine = nullptr;
    thread->runJob([&engine] { engine = newHardenedEngine(); });
    return engine;
}

void ScriptRunner::destroyEngine(QJSEngine *engine)
{
    thread->runJob([engine] { delete engine; });
}

ScriptRunner::Result ScriptRunner::evaluate(QJSEngine *engine, const QString &program, int limitMs)
{
    Result result;
    Thread *worker = thread;
    thread->runJob([&result, engine, &program, worker] {
        QJSEngine *used = engine ? engine : newHardenedEngine();
        worker->beginEvaluation(used);
        QElapsedTimer clock;
        clock.start();
        {
            const QJSValue value = used->evaluate(program, QString(), 1);
            result.isError = value.isError();
            result.interrupted = result.isError && used->isInterrupted();
            result.text = value.toString();
            result.number = value.toUInt();
        }
        result.elapsedMs = clock.elapsed();
        worker->endEvaluation(used);
        if (!engine)
            delete used;
    }, limitMs);
    return result;
}
