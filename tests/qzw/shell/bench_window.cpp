// Benchmark, not a test: the window's side of a large project, as main runs it. Times the
// window shown (before any project opens), opening the project with the pages of its first
// line filled, and File > Save; prints the process's peak memory, per object when the
// number of objects is given.
// Usage: bench_window PROJECT.zvqt [objects]
#include "database/objectdatabase.h"
#include "zvqmainwindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace {

qint64 peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch peak
        = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return peak.hasMatch() ? peak.captured(1).toLongLong() : -1;
}

// Lets the window take in what the step posted (page fills, the progress bar going away).
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_window PROJECT.zvqt [objects]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int objects = argc > 2 ? QByteArray(argv[2]).toInt() : 0;

    ObjectDataBase project;
    ObjectDataBase profile;
    if (!project.createNewDataBase() || !project.addNode(0, ObjectDataBase::NODE_DATA_T())
        || !profile.createNewDataBase() || !profile.addNode(0, ObjectDataBase::NODE_DATA_T()))
        return 1;
    ZvqMainWindow window({QCoreApplication::applicationFilePath()});
    window.setProjectDatabase(&project);
    window.setProfileDatabase(&profile);
    window.showPagesForLine(0, false);
    window.show();
    settle();
    const qint64 shown = sinceStart.elapsed();

    QElapsedTimer timer;
    timer.start();
    if (!window.openProject(path)) {
        std::fprintf(stderr, "%s not opened\n", argv[1]);
        return 1;
    }
    settle();
    const qint64 opened = timer.elapsed();

    auto *save = window.findChild<QAction *>(QStringLiteral("actionSave_Project"));
    if (!save)
        return 1;
    timer.restart();
    save->trigger();
    settle();
    const qint64 saved = timer.elapsed();

    const qint64 peak = peakKilobytes();
    std::printf("window: shown %lld ms after start, open %lld ms, File > Save %lld ms, peak %lld MB",
                static_cast<long long>(shown), static_cast<long long>(opened), static_cast<long long>(saved),
                static_cast<long long>(peak / 1024));
    if (objects > 0)
        std::printf(" (%.1f KB per object)", double(peak) / objects);
    std::printf("\n");
    return 0;
}
