#pragma once

#include "glimmet_global.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkReply;

// The older update check: a GET of "/versioninfo/<product>.info" from the update service,
// whose body reads "<product>:<version>". It sends nothing while no service is configured
// (see newUpdateChecker for the setting and the accepted addresses). A checker answers one
// query and then deletes itself, so it is created with new.
class GLIMMET_EXPORT UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // Bodies above this size are not read: the transfer is aborted and counts as failed.
    static constexpr qint64 maxReplySize = 4 * 1024;

    explicit UpdateChecker(QObject *parent = nullptr);

    // Silent: no box; a newer version is announced by newVersion instead.
    void queryForUpdates(QString product, QString version, bool silent);

    // Replaces the address read from the settings (the tests use a loopback server).
    void setServiceUrl(const QUrl &url) { serviceUrl = url; }

Q_SIGNALS:
    void newVersion(QString newVersion);

public Q_SLOTS:
    void replyFinished(QNetworkReply *reply);

private:
    void showResult(const QString &text, const QString &informativeText, bool warning);

    QNetworkAccessManager manager;
    QUrl serviceUrl;
    QString product;
    QString boxTitle;
    QString version;
    bool silent = false;
};
