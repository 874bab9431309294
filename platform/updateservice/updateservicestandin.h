#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// The update service on 127.0.0.1 (a free port): records each request's path, content type and
// body, and answers every one with the same body, by default the answer to a product query
// that offers the versions set with setVersion.
class UpdateServiceStandIn : public QTcpServer
{
public:
    // The service's command for "newest versions of these products".
    static constexpr qint16 productQuery = 8202;

    UpdateServiceStandIn();

    QUrl url() const;

    // The offered version of a product key ("<product>-10"), as "major.minor.patch".
    void setVersion(const QString &productKey, const QString &version);
    // Replaces the answer by these bytes (malformed and oversized answers).
    void setRawAnswer(const QByteArray &bytes) { answer = bytes; }

    // A reply of the service: 12 bytes of framing, then command, answer frame and version map.
    static QByteArray serviceAnswer(qint16 command, qint8 status, const QMap<QString, QString> &versions);
    // "major.minor.patch" as the service writes it: major * 1000000 + minor * 1000 + patch.
    static QString encoded(uint major, uint minor, uint patch);

    QByteArray answer;
    QList<QByteArray> bodies;
    QStringList paths;
    QList<QByteArray> contentTypes;
    int connections = 0;

private:
    void serve(QTcpSocket *socket);

    QMap<QString, QString> versions;
    QHash<QTcpSocket *, QByteArray> pending;
};
