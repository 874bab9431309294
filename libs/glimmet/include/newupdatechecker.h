#pragma once

#include "glimmet_global.h"

#include <QByteArray>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

// Sends one request from the update checker's worker thread and hands the reply back.
class GLIMMET_EXPORT NewUpdateCheckerWorker : public QObject
{
    Q_OBJECT

public:
    // Bodies above this size are not read: the transfer is aborted and counts as failed.
    static constexpr qint64 maxReplySize = 64 * 1024;

Q_SIGNALS:
    void resultReady(QNetworkReply *reply, QNetworkReply::NetworkError error);

public Q_SLOTS:
    void doWork(QNetworkRequest request, QByteArray block);
    void doGet(QNetworkRequest request);
    void replyFinished(QNetworkReply *reply);
    void replyError(QNetworkReply::NetworkError error);

private:
    void limitSize(QNetworkReply *reply);
};

// Asks the update service whether a newer version of a product exists. The service address
// is the application setting "General/UpdateServiceUrl" (empty: no service, nothing is sent);
// only https, or plain http to a loopback address, is accepted. One checker per query.
class GLIMMET_EXPORT newUpdateChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr qint16 productQuery = 8202;

    explicit newUpdateChecker(QObject *parent = nullptr);
    // Waits for the worker thread to end.
    ~newUpdateChecker() override;

    // The signed char is unused; the programs pass -1.
    void checkForUpdates(QString productCode, QString currentVersion, signed char, bool interactive);
    void isx86(signed char) {}

    // Replaces the address read from the settings (the tests use a loopback server).
    void setServiceUrl(const QUrl &url) { serviceUrl = url; }
    // The configured service address when it is acceptable, else an empty URL.
    static QUrl configuredServiceUrl();
    static bool isAcceptableServiceUrl(const QUrl &url);

    // The request's binary block: qint64 size, then the command frame with the list.
    static QByteArray requestBlock(quint16 command, const QStringList &list);
    // Part by part: major, then minor, then patch. Both need three parts.
    static bool isNewer(const QStringList &offered, const QStringList &current);

Q_SIGNALS:
    void versionAvailable(QString newVersionString, QString productCode, bool newerVersion);
    void networkReplyError(QNetworkReply::NetworkError error);
    void post(QNetworkRequest request, QByteArray data);
    void post(QNetworkRequest request);

public Q_SLOTS:
    void replyFinished(QNetworkReply *reply);
    void replyError(QNetworkReply::NetworkError error);
    void readData(QByteArray receivedData);
    void checkNewerVersion(QMap<QString, QString> versionList);
    void noConnection(QNetworkReply *reply);
    void handlePostResult(QNetworkReply *reply, QNetworkReply::NetworkError error);

private:
    void sendList(const QStringList &list, quint16 command);

    QThread workerThread;
    QUrl serviceUrl;
    QString currentVersion;
    QString product;
    bool interactive = false;
};
