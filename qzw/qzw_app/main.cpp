#include "database/objectdatabase.h"
#include "signalending.h"
#include "startoptions.h"
#include "vorlinbaseapplication.h"
#include "zvqmainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <utility>

// Each edition is a program of its own, built from this entry with its product name.
#ifndef QZW_PRODUCT_NAME
#define QZW_PRODUCT_NAME "J1939 Zymoplan"
#endif

namespace {

// Calls back once, when the window first becomes visible on screen (it has been painted then).
class FirstExposure : public QObject
{
public:
    FirstExposure(QWindow *window, std::function<void()> exposed) : window(window), exposed(std::move(exposed))
    {
        if (window)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Expose && window->isExposed() && exposed) {
            window->removeEventFilter(this);
            std::exchange(exposed, nullptr)();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWindow> window;
    std::function<void()> exposed;
};

} // namespace

// The run from the application object to the window's end; everything it made is gone when it
// returns.
int run(int argc, char *argv[])
{
    VorlinBaseApplication app(argc, argv, QStringLiteral(QZW_PRODUCT_NAME), QStringLiteral("4.2.0"));
    QCoreApplication::setApplicationName(QStringLiteral(QZW_PRODUCT_NAME));
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vorlin.example"));
    app.initSettings(3);
    QApplication::setStartDragTime(100);
    QApplication::setStartDragDistance(10);
    // What killed runs left (working copies, temporary folders) goes at start.
    ObjectDataBase::sweepLeftovers();

    // The empty project stands until the first open or New replaces it.
    ObjectDataBase projectDatabase;
    const ObjectDataBase::NODE_DATA_T nodeRecord;
    if (!projectDatabase.createNewDataBase() || !projectDatabase.addNode(0, nodeRecord))
        qWarning() << "empty project not created:" << projectDatabase.getLastError();
    if (const int type = StartOptions::emptyProjectLineType(QCoreApplication::applicationName());
        type != 0 && !projectDatabase.setGeneralSetting(ProjectLines::lineTypeItem(0), QString::number(type)))
        qWarning() << "line type of the empty project not set:" << projectDatabase.getLastError();

    ObjectDataBase profileDatabase;
    if (!profileDatabase.createNewDataBase() || !profileDatabase.addNode(0, nodeRecord))
        qWarning() << "profile database not created:" << profileDatabase.getLastError();
    profileDatabase.removeUnusedStrings();

    int result = 0;
    {
        ZvqMainWindow window(QCoreApplication::arguments());
        window.setProjectDatabase(&projectDatabase);
        window.setProfileDatabase(&profileDatabase);
        window.showPagesForLine(0, false);
        if (!QCoreApplication::arguments().contains(QStringLiteral("-hidden")))
            window.show();

        const QStringList arguments = QCoreApplication::arguments();
        const QString projectPath = StartOptions::projectPathArgument(arguments);
        qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
        // The window is on screen before the project opens: a large project takes a while,
        // and the window shows meanwhile what it opens and how far it has come.
        bool started = false;
        const auto startWork = [&window, &started, projectPath] {
            if (!std::exchange(started, true))
                window.runStart(projectPath);
        };
        FirstExposure exposure(window.isVisible() ? window.windowHandle() : nullptr,
                               [startWork] { QTimer::singleShot(0, startWork); });
        // Without a window on screen (hidden runs) or should the display never show it.
        QTimer::singleShot(window.isVisible() ? 2000 : 0, &window, startWork);
        QObject::connect(&window, &ZvqMainWindow::sigInstrumentFunctions, &app,
                         &VorlinBaseApplication::onInstrumentFunctionChanged, Qt::DirectConnection);
        // A signal ends the run as Quit would, without asking; the shutdown below removes the
        // working copies.
        SignalEnding::answerInEventLoop(&window, [&window](int signal) { window.endRun(128 + signal); });
        result = QApplication::exec();
    }
    // The window goes first, then the databases (each deletes its working file).
    return result;
}

int main(int argc, char *argv[])
{
    // Before anything else: no moment of the run is left to the signals' default action.
    SignalEnding::catchSignals();
    return SignalEnding::finish(run(argc, argv));
}
