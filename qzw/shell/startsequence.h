#pragma once

#include <QObject>
#include <QVector>

#include <functional>

// The work of the start (the opening of the start project, then each start option) as steps,
// each begun by its own call from the event loop: a signal, a close of the window or a Quit
// that came during a step is heard before the next one, and no later step begins after it.
// The step in progress always ends; nothing cuts it short.
class StartSequence : public QObject
{
    Q_OBJECT

public:
    // A step's work; false when no step may run after it.
    using Step = std::function<bool()>;

    // mayGoOn is asked before each step and after the last; a signal caught (SignalEnding)
    // stops the sequence as well, whether or not its notifier has been read yet.
    explicit StartSequence(std::function<bool()> mayGoOn, QObject *parent = nullptr);

    void addStep(Step step);
    void addSteps(const QVector<Step> &more);
    // The first step begins from the event loop; start once.
    void start();
    bool isRunning() const { return running; }

Q_SIGNALS:
    // Once: ranThrough when every step ran and the last let the sequence go on.
    void ended(bool ranThrough);

protected:
    bool event(QEvent *event) override;

private:
    void postHop(int hop);
    void runNext();
    void finish(bool ranThrough);

    std::function<bool()> mayGoOn;
    QVector<Step> steps;
    int next = 0;
    bool running = false;
};
