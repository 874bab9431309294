#include "helper.h"

#include "scriptrunner.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// A value may itself hold braces and is scanned again; these bounds keep a name from an
// imported file (say {s='{s}'}) from expanding without end.
constexpr int maxEvaluations = 1000;
constexpr int maxTextLength = 65536;
// One name may not hold up the run for long, however many slow expressions it has: once its
// expressions have taken this long, the remaining braces stay as they are. Only evaluation
// time counts, never the wait for other threads' evaluations, so a busy machine does not
// change the result.
constexpr qint64 maxNameMs = 2 * ScriptRunner::timeoutMs;

// Time all names of one run may spend in expressions, so that many slow names from a received
// project cannot hold up a run for minutes.
std::atomic<qint64> budgetLeftMs{Helper::substitutionBudgetMs};
std::atomic<bool> budgetSpentReported{false};

// Engine of the current run, created by its first expression; guarded by the mutex. A name
// holds its own reference, so a run that begins meanwhile in another thread does not delete
// the engine under it. Never destroyed, like the script thread: no engine is deleted while
// the process ends.
std::shared_ptr<QJSEngine> &runEngine()
{
    static auto *engine = new std::shared_ptr<QJSEngine>;
    return *engine;
}

std::shared_ptr<QJSEngine> currentRunEngine()
{
    std::lock_guard<std::mutex> lock(ScriptRunner::sharedEngineMutex());
    std::shared_ptr<QJSEngine> &engine = runEngine();
    if (!engine) {
        engine.reset(ScriptRunner::instance().createEngine(),
                     [](QJSEngine *ended) { ScriptRunner::instance().destroyEngine(ended); });
    }
    return engine;
}

} // namespace

void Helper::beginSubstitutionRun()
{
    std::shared_ptr<QJSEngine> previous;
    {
        std::lock_guard<std::mutex> lock(ScriptRunner::sharedEngineMutex());
        previous.swap(runEngine());
        budgetLeftMs = substitutionBudgetMs;
        budgetSpentReported = false;
    }
    // The previous engine goes with its last user, outside the lock.
}

bool Helper::substitutionBudgetSpent()
{
    return budgetLeftMs.load() <= 0;
}

QString Helper::substituteVariables(const QString &text, quint32 index, quint32 subIndex, quint8 line,
                                   QString *failure)
{
    const QString hex4 = QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
    const QString hex2Sub = QStringLiteral("%1").arg(subIndex, 2, 16, QLatin1Char('0'));
    const QString hex2Line = QStringLiteral("%1").arg(line, 2, 16, QLatin1Char('0'));

    QString result = text;
    result.replace(QLatin1String("$i"), QString::number(index), Qt::CaseSensitive);
    result.replace(QLatin1String("$I"), hex4, Qt::CaseSensitive);
    result.replace(QLatin1String("$s"), QString::number(subIndex), Qt::CaseSensitive);
    result.replace(QLatin1String("$S"), hex2Sub, Qt::CaseSensitive);
    result.replace(QLatin1String("$l"), QString::number(line), Qt::CaseSensitive);
    result.replace(QLatin1String("$L"), hex2Line, Qt::CaseSensitive);
    result.replace(QLatin1String("$z"), QString::number(qint64(subIndex) - 1), Qt::CaseSensitive);

    if (!result.contains(QLatin1Char('{')) || !result.contains(QLatin1Char('}')))
        return result;

    if (substitutionBudgetSpent()) {
        if (!budgetSpentReported.exchange(true))
            qWarning("Name substitution: the time budget of the run is spent; the expressions "
                     "of the remaining names stay as written.");
        return result;
    }

    ScriptRunner &runner = ScriptRunner::instance();
    const std::shared_ptr<QJSEngine> engine = currentRunEngine();

    qint64 spentMs = 0;
    for (int evaluations = 0;
         evaluations < maxEvaluations && result.size() <= maxTextLength && spentMs < maxNameMs;
         ++evaluations) {
        const qsizetype open = result.indexOf(QLatin1Char('{'));
        if (open < 0)
            break;
        // A "}" before the first "{" is plain text; pairing it would never end (a}b{c).
        const qsizetype close = result.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        const qint64 left = budgetLeftMs.load();
        if (left <= 0)
            break;
        const QString expression = result.mid(open + 1, close - open - 1);
        const ScriptRunner::Result value = runner.evaluate(
            engine.get(), expression, int(qMin<qint64>(left, ScriptRunner::timeoutMs)));
        budgetLeftMs -= value.elapsedMs;
        spentMs += value.elapsedMs;
        // One stopped at the time limit is bounded, as a spent budget is, not a fault of the name.
        if (value.isError && !value.interrupted && failure && failure->isEmpty())
            *failure = QStringLiteral("{%1}: %2").arg(expression, value.text);
        result.replace(open, close - open + 1, value.text);
    }
    return result;
}

quint32 Helper::evaluateCob(QString expression, quint8 nodeId)
{
    expression.replace(QLatin1String("$nodeid"), QString::number(nodeId), Qt::CaseInsensitive);
    // A throw-away engine per call: COB-ID expressions leave no state behind.
    const ScriptRunner::Result value = ScriptRunner::instance().evaluate(nullptr, expression);
    return value.isError ? 0 : value.number;
}
