/*
 * Asks an update service for the newest version of a product. The result goes to a message box,
 * or, when silent, a newer version is reported only through the newVersion signal. Each checker
 * serves one query: the early return in queryForUpdates and every reply end with deleteLater.
 * Replies larger than maxReplySize are cut off while downloading or rejected when they arrive.
 */
#include "updatechecker.h"

#include "guihelper.h"
#include "newupdatechecker.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

UpdateChecker::UpdateChecker(QObject *parent)
    : QObject(parent)
    , serviceUrl(newUpdateChecker::configuredServiceUrl())
{
    // Connected once: a second query on the same checker must not evaluate each reply twice.
    connect(&manager, &QNetworkAccessManager::finished, this, &UpdateChecker::replyFinished);
}

void UpdateChecker::queryForUpdates(QString product, QString version, bool silent)
{
    this->product = product;
    this->version = version;
    // A version of three characters gets a patch part, so "2.1" becomes "2.1.0".
    if (this->version.size() == 3)
        this->version += QLatin1String(".0");
    this->silent = silent;
    boxTitle = tr("Update Check");
    if (!newUpdateChecker::isAcceptableServiceUrl(serviceUrl)) {
        // Nothing is sent anywhere without a configured service.
        showResult(tr("Query for update has failed."), tr("No update service is configured."), true);
        deleteLater();
        return;
    }
    QUrl url = serviceUrl;
    // The product is one path segment, whatever characters it holds.
    url.setPath(QLatin1String("/versioninfo/") + QString::fromLatin1(QUrl::toPercentEncoding(product))
                    + QLatin1String(".info"),
                QUrl::StrictMode);
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    // An aborted reply still reaches replyFinished, where its error produces the failure box.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxReplySize)
            reply->abort();
    });
}

void UpdateChecker::replyFinished(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        showResult(tr("Query for update has failed."), QStringLiteral("No connection to ") + reply->url().toString(),
                   true);
    } else if (reply->bytesAvailable() > maxReplySize) {
        // Arrived whole before the transfer could be cut off.
        showResult(tr("Query for update has failed."), QStringLiteral("Invalid data received from update server:"),
                   true);
    } else {
        const QString body = QString::fromUtf8(reply->readAll());
        // The name is everything before the last colon on the first line that matches, so
        // "Tool:2.3.1" gives the name "Tool" and the version "2.3.1".
        static const QRegularExpression line(QStringLiteral("(.*):([0-9]*\\.*[0-9]*\\.*[*-9]*)"));
        const QRegularExpressionMatch match = line.match(body);
        const QString name = match.hasMatch() ? match.captured(1) : QString();
        const QString serverVersion = match.hasMatch() ? match.captured(2) : QString();
        // Versions are compared as text, character by character, ignoring case. "1.2.0" against
        // "1.3.0" first differs at '2' and '3', so the server's version counts as newer.
        if (name != product) {
            showResult(tr("Query for update has failed."), QStringLiteral("Invalid data received from update server:"),
                       true);
        } else if (QString::compare(version, serverVersion, Qt::CaseInsensitive) < 0) {
            const QString sentence = QStringLiteral("New version ") + serverVersion + QStringLiteral(" is available.");
            if (silent)
                Q_EMIT newVersion(sentence);
            showResult(tr("Query for update successful."), sentence, false);
        } else {
            showResult(tr("Query for update successful."),
                       QStringLiteral("No new version available. Version ") + serverVersion
                           + QStringLiteral(" is current version."),
                       true);
        }
    }
    // The reply and the checker are both deleted, so a checker does not serve a second query.
    reply->deleteLater();
    deleteLater();
}

void UpdateChecker::showResult(const QString &text, const QString &informativeText, bool warning)
{
    // Silent checks show no box at all, failures included.
    if (silent)
        return;
    GuiHelper::showMessageBox(nullptr, boxTitle, text, informativeText, QMessageBox::Ok,
                              warning ? QMessageBox::Warning : QMessageBox::Information);
}
