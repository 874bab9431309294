#include "scriptrunner.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QJSValue>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// Executes one job at a time; jobs come from run(), which is serialised by its own mutex.
class ScriptRunner::Thread : public QThread
{
public:
    void run() override
    {
        QMutexLocker lock(&mutex);
        for (;;) {
            while (!job)
                jobReady.wait(&mutex);
            std::function<void()> current = std::move(job);
            job = nullptr;
            jobStarted = true;
            jobFinished.wakeAll();
            lock.unlock();
            current();
            lock.relock();
            jobDone = true;
            jobFinished.wakeAll();
        }
    }

    // Runs work in this thread and waits for it. Once the work has run for the time limit,
    // the engine that it has registered as running is interrupted, and the wait goes on until
    // it returns. The limit counts from the start of the work, so a thread that is slow to
    // wake on a busy machine does not cut a short evaluation off.
    void runJob(std::function<void()> work, int limitMs = timeoutMs)
    {
        QMutexLocker serial(&callMutex);
        QMutexLocker lock(&mutex);
        job = std::move(work);
        jobStarted = false;
        jobDone = false;
        interruptRequested = false;
        jobReady.wakeOne();
        while (!jobStarted && !jobDone)
            jobFinished.wait(&mutex);
        QDeadlineTimer deadline(qBound(0, limitMs, timeoutMs));
        while (!jobDone) {
            if (!jobFinished.wait(&mutex, deadline) && !jobDone) {
                interruptRequested = true;
                if (running)
                    running->setInterrupted(true);
                while (!jobDone)
                    jobFinished.wait(&mutex);
            }
        }
    }

    // Called by a job around an evaluation, so the watchdog knows what to interrupt.
    void beginEvaluation(QJSEngine *engine)
    {
        QMutexLocker lock(&mutex);
        running = engine;
        if (interruptRequested)
            engine->setInterrupted(true);
    }
    void endEvaluation(QJSEngine *engine)
    {
        QMutexLocker lock(&mutex);
        running = nullptr;
        // A late interrupt must not carry over into the next evaluation of a shared engine.
        engine->setInterrupted(false);
    }

private:
    QMutex callMutex;
    QMutex mutex;
    QWaitCondition jobReady;
    QWaitCondition jobFinished;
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

QMutex &ScriptRunner::sharedEngineMutex()
{
    static QMutex mutex;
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
