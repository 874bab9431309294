#include "scriptrunner.h"

#include <QDeadlineTimer>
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
            lock.unlock();
            current();
            lock.relock();
            jobDone = true;
            jobFinished.wakeAll();
        }
    }

    // Runs work in this thread and waits for it. After the time limit the engine that the
    // work has registered as running is interrupted, and the wait goes on until it returns.
    void runJob(std::function<void()> work)
    {
        QMutexLocker serial(&callMutex);
        QMutexLocker lock(&mutex);
        job = std::move(work);
        jobDone = false;
        interruptRequested = false;
        jobReady.wakeOne();
        QDeadlineTimer deadline(timeoutMs);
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
    bool jobDone = false;
    bool interruptRequested = false;
    QJSEngine *running = nullptr;
};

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
    thread->runJob([&engine] { engine = new QJSEngine; });
    return engine;
}

ScriptRunner::Result ScriptRunner::evaluate(QJSEngine *engine, const QString &program)
{
    Result result;
    Thread *worker = thread;
    thread->runJob([&result, engine, &program, worker] {
        QJSEngine *used = engine ? engine : new QJSEngine;
        worker->beginEvaluation(used);
        {
            const QJSValue value = used->evaluate(program, QString(), 1);
            result.isError = value.isError();
            result.text = value.toString();
            result.number = value.toUInt();
        }
        worker->endEvaluation(used);
        if (!engine)
            delete used;
    });
    return result;
}
