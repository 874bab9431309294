/*
 * Routes the program's Qt warnings, errors and fatal messages into breadcrumbs of a crash report
 * client, with user folder names scrubbed, and then hands every message on to the handler given at
 * construction. init sets the client up with a local database under the documents folder, required
 * user consent, a logger and a hook that scrubs event messages and blanks the user's IP before
 * storing. The next handler is kept in a static, so a second instance replaces the first one's.
 */
#include "sentryhandler.h"

#include "crashreport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

// Static because qInstallMessageHandler accepts only a plain function, which has no object to
// reach.
SentryHandler::MessageHandler SentryHandler::mStaticMsgHandler;

namespace {

QString appNameWithoutBlanks()
{
    return QCoreApplication::applicationName().remove(QLatin1Char(' '));
}

void clientLogger(crashreport::Level level, const QString &text)
{
    switch (level) {
    case crashreport::Level::Debug:
        qDebug() << "[Sentry-Internal-Debug]" << text;
        break;
    case crashreport::Level::Info:
        qInfo() << "[Sentry-Internal-Info]" << text;
        break;
    default:
        qWarning() << "[Sentry-Internal-Warn/Error]" << text;
        break;
    }
}

// Runs on every event before it is stored; never drops one.
QJsonObject beforeSend(QJsonObject event)
{
    QJsonObject message = event.value(QLatin1String("message")).toObject();
    const QJsonValue formatted = message.value(QLatin1String("formatted"));
    if (formatted.isString()) {
        const QString text = formatted.toString();
        const QString scrubbed = SentryHandler::scrubUserPaths(text);
        if (scrubbed != text) {
            message.insert(QStringLiteral("formatted"), scrubbed);
            event.insert(QStringLiteral("message"), message);
        }
    }
    QJsonObject user = event.value(QLatin1String("user")).toObject();
    user.insert(QStringLiteral("ip_address"), QStringLiteral("0.0.0.0"));
    event.insert(QStringLiteral("user"), user);
    return event;
}

} // namespace

// The parent argument is ignored and the object has no parent, so its owner has to delete it. The
// next handler is stored before installation, so the first routed message already reaches it.
SentryHandler::SentryHandler(MessageHandler nextHandler, QObject *parent)
    : QObject(nullptr)
{
    Q_UNUSED(parent)
    mStaticMsgHandler = std::move(nextHandler);
    init();
    qInstallMessageHandler(sentryQtMessageHandler);
}

// Passing null to qInstallMessageHandler restores Qt's default handler, not the one given at
// construction.
SentryHandler::~SentryHandler()
{
    crashreport::close();
    qInstallMessageHandler(nullptr);
}

QString SentryHandler::databasePath()
{
    // For an application named "My App" this is the documents folder plus /vorlin/MyApp/sentry.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/vorlin/%1/sentry").arg(appNameWithoutBlanks());
}

QString SentryHandler::scrubUserPaths(const QString &text)
{
    // Redacts the first folder after any Users or home: C:\Users\someone\x.txt becomes
    // C:\Users/[REDACTED]\x.txt, and /home/someone/src becomes /home/[REDACTED]/src.
    static const QRegularExpression userPath(QStringLiteral("(Users|home)[\\\\/][^\\\\/]+"));
    QString result = text;
    return result.replace(userPath, QStringLiteral("\\1/[REDACTED]"));
}

void SentryHandler::init()
{
    const QString name = appNameWithoutBlanks();
    const QString folder = databasePath();
    QDir().mkpath(folder);

    crashreport::Options options;
    options.release = name + QLatin1Char('@') + QCoreApplication::applicationVersion();
    // No service is built in; a site may name one in the settings, and this client never sends.
    options.serviceAddress = QSettings().value(QStringLiteral("CrashReport/ServiceAddress")).toString();
    options.databasePath = folder;
    options.requireUserConsent = true;
    options.debug = true;
    options.beforeSend = beforeSend;
    options.logger = clientLogger;
    crashreport::init(options);
    crashreport::setTag(QStringLiteral("App"), name);
}

void SentryHandler::sentryQtMessageHandler(QtMsgType type, const QMessageLogContext &context,
                                           const QString &message)
{
    // Debug and info messages get no breadcrumb but are still passed on.
    const char *level = nullptr;
    switch (type) {
    case QtWarningMsg:
        level = "warning";
        break;
    case QtCriticalMsg:
        level = "error";
        break;
    case QtFatalMsg:
        level = "fatal";
        break;
    default:
        break;
    }
    if (level) {
        QJsonObject crumb = crashreport::newBreadcrumb(QStringLiteral("default"), QString());
        crumb.insert(QStringLiteral("category"), QStringLiteral("qt.log"));
        crumb.insert(QStringLiteral("message"), scrubUserPaths(message));
        crumb.insert(QStringLiteral("level"), QLatin1String(level));
        // Qt fills file and line only in some builds, so both may be missing.
        if (context.file && *context.file) {
            QJsonObject data;
            data.insert(QStringLiteral("file"), scrubUserPaths(QString::fromUtf8(context.file)));
            if (context.line > 0)
                data.insert(QStringLiteral("line"), qint32(context.line));
            crumb.insert(QStringLiteral("data"), data);
        }
        crashreport::addBreadcrumb(crumb);
    }
    if (mStaticMsgHandler)
        mStaticMsgHandler(type, context, message);
}

void SentryHandler::addSentryBreadcrumb(const QString &category, const QString &message, const QString &level)
{
    QJsonObject crumb = crashreport::newBreadcrumb(QStringLiteral("default"), QString());
    // Empty arguments leave their keys out of the breadcrumb.
    if (!category.isEmpty())
        crumb.insert(QStringLiteral("category"), category);
    if (!message.isEmpty())
        crumb.insert(QStringLiteral("message"), scrubUserPaths(message));
    if (!level.isEmpty())
        crumb.insert(QStringLiteral("level"), level);
    crashreport::addBreadcrumb(crumb);
}

void SentryHandler::userConsentGive()
{
    crashreport::userConsentGive();
}

void SentryHandler::userConsentRevoke()
{
    crashreport::userConsentRevoke();
}
