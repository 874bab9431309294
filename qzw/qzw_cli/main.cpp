#include "climainapp.h"
#include "clioutputhandler.h"
#include "odlane/cohelper.h"
#include "helper.h"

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
    qInstallMessageHandler(discardMessages);
    auto *application = new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));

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
    return exitCode;
}
