#include "startsequence.h"

#include "signalending.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

const QEvent::Type hopEventType = QEvent::Type(QEvent::registerEventType());

class HopEvent : public QEvent
{
public:
    explicit HopEvent(int hop) : QEvent(hopEventType), hop(hop) {}
    const int hop;
};

} // namespace

StartSequence::StartSequence(std::function<bool()> mayGoOn, QObject *parent)
    : QObject(parent)
    , mayGoOn(std::move(mayGoOn))
{
}

void StartSequence::addStep(Step step)
{
    steps.append(std::move(step));
}

void StartSequence::addSteps(const QVector<Step> &more)
{
    steps += more;
}

void StartSequence::start()
{
    if (running || next > 0)
        return;
    running = true;
    postHop(1);
}

void StartSequence::postHop(int hop)
{
    // Low priority: a call the close of the window posts (WindowManagerClose) comes before it
    // even when posted later.
    QCoreApplication::postEvent(this, new HopEvent(hop), Qt::LowEventPriority);
}

bool StartSequence::event(QEvent *event)
{
    if (event->type() != hopEventType)
        return QObject::event(event);
    // Two hops from one step to the next: a posted event is not sent in the same pass as the
    // events posted while it ran, so between the hops the loop polls its sockets (the signal
    // pipe, the X connection) and queues what they bring before the next step begins.
    if (static_cast<HopEvent *>(event)->hop == 1)
        postHop(2);
    else
        runNext();
    return true;
}

void StartSequence::runNext()
{
    if (!running)
        return;
    if (SignalEnding::caught() != 0 || (mayGoOn && !mayGoOn())) {
        finish(false);
        return;
    }
    if (next >= steps.size()) {
        finish(true);
        return;
    }
    const Step step = steps.at(next++);
    if (!step()) {
        finish(false);
        return;
    }
    postHop(1);
}

void StartSequence::finish(bool ranThrough)
{
    running = false;
    Q_EMIT ended(ranThrough);
}
