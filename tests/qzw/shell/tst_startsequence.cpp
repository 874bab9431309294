// The start's steps, each begun from the event loop: what a step's time brought in (a call
// posted as the window manager's close posts it, a socket's data as the signal pipe brings it,
// a signal itself) is heard before the next step, which then does not begin.
#include "signalending.h"
#include "startsequence.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>

#include <csignal>
#include <unistd.h>

class TestStartSequence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsRunInOrder();
    void stopDuringStepHeardBeforeNext_data();
    void stopDuringStepHeardBeforeNext();
    // Last: the test process keeps the caught signal.
    void signalStopsBeforeNextStep();
};

// Each step begins from the loop: a call a step posts has come before the next step.
void TestStartSequence::stepsRunInOrder()
{
    QStringList ran;
    StartSequence sequence([] { return true; });
    for (const QString &name : {QStringLiteral("open"), QStringLiteral("-i"), QStringLiteral("-s")})
        sequence.addStep([&ran, &sequence, name] {
            ran << name;
            QMetaObject::invokeMethod(&sequence, [&ran] { ran << "posted"; }, Qt::QueuedConnection);
            return true;
        });
    QSignalSpy ended(&sequence, &StartSequence::ended);
    sequence.start();
    QVERIFY(ran.isEmpty());
    QVERIFY(sequence.isRunning());
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.first().first().toBool(), true);
    QCOMPARE(ran, (QStringList{"open", "posted", "-i", "posted", "-s", "posted"}));
    QVERIFY(!sequence.isRunning());
}

void TestStartSequence::stopDuringStepHeardBeforeNext_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("call posted during the step") << "posted";
    QTest::newRow("call posted by a worker the step waits for") << "worker";
    QTest::newRow("socket notifier") << "socket";
    // As the window manager's close comes: read from the X connection, its handler posts Quit.
    QTest::newRow("call posted by a socket notifier") << "socket, posted";
    QTest::newRow("step refuses to go on") << "refused";
}

void TestStartSequence::stopDuringStepHeardBeforeNext()
{
    QFETCH(QString, how);
    bool stop = false;
    int pipeEnds[2] = {-1, -1};
    QVERIFY(::pipe(pipeEnds) == 0);
    QSocketNotifier notifier(pipeEnds[0], QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, this, [&] {
        char byte = 0;
        QCOMPARE(::read(pipeEnds[0], &byte, 1), ssize_t(1));
        if (how == "socket, posted")
            QMetaObject::invokeMethod(this, [&stop] { stop = true; }, Qt::QueuedConnection);
        else
            stop = true;
    });
    QStringList ran;
    StartSequence sequence([&stop] { return !stop; });
    sequence.addStep([&] {
        ran << "first";
        if (how == "posted") {
            QMetaObject::invokeMethod(this, [&stop] { stop = true; }, Qt::QueuedConnection);
        } else if (how == "worker") {
            QThread *worker = QThread::create([this, &stop] {
                QMetaObject::invokeMethod(this, [&stop] { stop = true; }, Qt::QueuedConnection);
            });
            worker->start();
            worker->wait();
            delete worker;
        } else if (how.startsWith("socket")) {
            const char byte = 15;
            if (::write(pipeEnds[1], &byte, 1) != 1)
                qWarning() << "pipe not written";
        }
        return how != "refused";
    });
    sequence.addStep([&ran] {
        ran << "second";
        return true;
    });
    QSignalSpy ended(&sequence, &StartSequence::ended);
    sequence.start();
    QTRY_COMPARE(ended.count(), 1);
    QTest::qWait(20);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().first().toBool(), false);
    QCOMPARE(ran, QStringList{"first"});
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// A signal is known from its handler on: the next step does not begin even before the event
// loop has read the signal's pipe.
void TestStartSequence::signalStopsBeforeNextStep()
{
    SignalEnding::catchSignals();
    QStringList ran;
    StartSequence sequence([] { return true; });
    sequence.addStep([&ran] {
        ran << "first";
        ::raise(SIGTERM);
        return true;
    });
    sequence.addStep([&ran] {
        ran << "second";
        return true;
    });
    QSignalSpy ended(&sequence, &StartSequence::ended);
    sequence.start();
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.first().first().toBool(), false);
    QCOMPARE(ran, QStringList{"first"});
    QCOMPARE(SignalEnding::caught(), int(SIGTERM));
}

QTEST_GUILESS_MAIN(TestStartSequence)
#include "tst_startsequence.moc"
