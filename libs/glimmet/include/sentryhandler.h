#pragma once

#include "glimmet_global.h"

#include <QObject>
#include <QString>

#include <functional>

// First link of the Qt message chain: starts the local crash-report client, turns warnings,
// critical and fatal messages into breadcrumbs and hands every message on to the next handler.
// Reports stay on this machine and are recorded only with the user's consent; the programs
// never ask for it, so as delivered nothing is recorded.
class GLIMMET_EXPORT SentryHandler : public QObject
{
    Q_OBJECT

public:
    using MessageHandler = std::function<void(QtMsgType, const QMessageLogContext &, const QString &)>;

    // The next handler of the chain; written only by the constructor.
    static MessageHandler mStaticMsgHandler;

    // The parent is not used: the handler is owned and deleted by the debug router.
    explicit SentryHandler(MessageHandler nextHandler, QObject *parent = nullptr);
    ~SentryHandler() override;

    void init();

    static void sentryQtMessageHandler(QtMsgType type, const QMessageLogContext &context,
                                       const QString &message);
    static void addSentryBreadcrumb(const QString &category, const QString &message, const QString &level);
    static void userConsentGive();
    static void userConsentRevoke();

    // Folder of the client's records: documents folder, "/vorlin/", application name without blanks, "/sentry".
    static QString databasePath();
    // Replaces the user name of home-folder paths (Users\name, /home/name) by [REDACTED].
    static QString scrubUserPaths(const QString &text);
};
