#include "climainapp.h"
#include "clioutputhandler.h"
#include "odlane/cohelper.h"
#include "helper.h"

#include "database/objectdatabase.h"
#include "database/workingcopies.h"
#include "signalending.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// The shared code writes diagnostics to Qt's log; the console program prints only its own
// and the run's messages.
void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}
} // namespace

int main(int argc, char *argv[])
{
    // Before anything else: no moment of the run is left to the signals' default action.
    SignalEnding::endAtOnce(WorkingCopies::releaseAll);
    qInstallMessageHandler(discardMessages);
    auto *application = new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));

    // What killed runs left goes now, not only when a later run happens to reach that code.
    ObjectDataBase::sweepLeftovers();

    Helper helper(3);
    COHelper coHelper;
    Q_UNUSED(coHelper)

    auto *outputHandler = new CLIOutputHandler(nullptr);
    auto *app = new CLIMainApp(QCoreApplication::arguments(), outputHandler, nullptr);
    QObject::connect(app, &CLIMainApp::finished, application, &QCoreApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(10, app, &CLIMainApp::start);
    QCoreApplication::exec();

    const int exitCode = app->getExitCode();
    delete app;
    delete outputHandler;
    delete application;
    return SignalEnding::finish(exitCode);
}
