/*
 * A local HTTP server on a free loopback port that records every request and replies with the
 * prepared answer bytes. The constructor starts listening and hooks each accepted socket to serve,
 * which buffers that socket's data in pending until the headers and the announced body have
 * arrived. setVersion rebuilds answer from the whole versions map each time it is called.
 */
#include "updateservicestandin.h"

#include <QDataStream>
#include <QTcpSocket>

UpdateServiceStandIn::UpdateServiceStandIn()
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    listen(QHostAddress::LocalHost);
}

QUrl UpdateServiceStandIn::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort()));
}

void UpdateServiceStandIn::setVersion(const QString &productKey, const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    // Missing or non-numeric parts count as 0, so "2.1" encodes as 2001000.
    versions.insert(productKey, encoded(parts.value(0).toUInt(), parts.value(1).toUInt(), parts.value(2).toUInt()));
    answer = serviceAnswer(productQuery, 1, versions);
}

QString UpdateServiceStandIn::encoded(uint major, uint minor, uint patch)
{
    return QString::number(major * 1000000 + minor * 1000 + patch);
}

QByteArray UpdateServiceStandIn::serviceAnswer(qint16 command, qint8 status, const QMap<QString, QString> &versions)
{
    QByteArray map;
    {
        QDataStream stream(&map, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_1);
        stream << versions;
    }
    // Twelve filler bytes come first; Append makes the stream write after them instead of over
    // them.
    QByteArray answer(12, 'x');
    QDataStream stream(&answer, QIODevice::WriteOnly | QIODevice::Append);
    stream.setVersion(QDataStream::Qt_5_1);
    // The frame length counts the status byte, the four-byte map size and the map itself.
    stream << command << quint32(1 + 4 + map.size()) << status << quint32(map.size());
    stream.writeRawData(map.constData(), int(map.size()));
    return answer;
}

void UpdateServiceStandIn::serve(QTcpSocket *socket)
{
    QByteArray &buffer = pending[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> headerLines = buffer.left(headerEnd).split('\n');
    qsizetype length = 0;
    QByteArray contentType;
    for (const QByteArray &line : headerLines) {
        const QByteArray lower = line.trimmed().toLower();
        if (lower.startsWith("content-length:"))
            length = lower.mid(15).trimmed().toLongLong();
        if (lower.startsWith("content-type:"))
            contentType = line.trimmed().mid(13).trimmed();
    }
    // A body still shorter than Content-Length waits for the next readyRead; without that header
    // the length is 0 and the request is served once the headers end.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    // The path is the second word of the request line: "POST /query HTTP/1.1" records "/query".
    paths.append(QString::fromLatin1(headerLines.first().split(' ').value(1)));
    bodies.append(buffer.mid(headerEnd + 4, length));
    contentTypes.append(contentType);
    pending.remove(socket);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                  + QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
    socket->disconnectFromHost();
}
