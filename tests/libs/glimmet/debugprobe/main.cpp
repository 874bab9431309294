// Constructs the application object with the given arguments, switches function tracing on and
// off, writes a debug message "x" and a warning "w", and ends. With "--probe-threads" four
// threads then write 200 messages each at the same time.
#include "vorlinbaseapplication.h"

#include <QDebug>
#include <QThread>

#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    VorlinBaseApplication app(argc, argv, QStringLiteral("J1939 Zymoplan"), QStringLiteral("4.2.0"));
    // Function tracing is not available in this program: no trace file may appear.
    app.onInstrumentFunctionChanged(true);
    app.onInstrumentFunctionChanged(false);
    qDebug("x");
    qWarning("w");
    if (QCoreApplication::arguments().contains(QLatin1String("--probe-threads"))) {
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(QThread::create([t] {
                for (int m = 0; m < 200; ++m)
                    qDebug("thread %d message %d with some text to make the line long enough to be split", t, m);
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            thread->wait();
    }
    return 0;
}
