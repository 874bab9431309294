/*
 * Asks an update service whether a newer release of a product exists and reports the answer by
 * signal or by message box. checkForUpdates stores the product, version and interactive flag.
 * sendList then packs a command and a string list with QDataStream, base64-encodes them into a
 * form field and has a worker on workerThread post it. The reply returns through resultReady to
 * handlePostResult, which reads the body; readData decodes it and checkNewerVersion compares it
 * with the state stored at the start. Only https addresses, or http to a loopback host, are ever
 * contacted.
 */
#include "newupdatechecker.h"

#include "guihelper.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QHostAddress>
#include <QMessageBox>
#include <QNetworkAccessManager>

namespace {

// Every stream written or read here uses this format, so changing it changes the bytes the service
// has to parse.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_5_1;
const char *const servicePath = "/versioninfo/versionstest.php";

} // namespace

// Runs in workerThread and is reached through the post signal. Both finished and errorOccurred end
// in resultReady, so a failing reply can arrive twice: first as a null reply carrying the error,
// then as the reply itself.
void NewUpdateCheckerWorker::doWork(QNetworkRequest request, QByteArray block)
{
    // The manager belongs to this worker; the checker deletes the worker once it has read the reply.
    auto *manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &NewUpdateCheckerWorker::replyFinished);
    QNetworkReply *reply = manager->post(request, block);
    limitSize(reply);
    connect(reply, &QNetworkReply::errorOccurred, this, &NewUpdateCheckerWorker::replyError);
}

void NewUpdateCheckerWorker::doGet(QNetworkRequest request)
{
    auto *manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &NewUpdateCheckerWorker::replyFinished);
    limitSize(manager->get(request));
}

void NewUpdateCheckerWorker::limitSize(QNetworkReply *reply)
{
    // The lambda's context object is the reply, so the connection ends when the reply is
    // destroyed. Aborting makes the reply fail, and replyFinished then ignores its body.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxReplySize)
            reply->abort();
    });
}

void NewUpdateCheckerWorker::replyFinished(QNetworkReply *reply)
{
    Q_EMIT resultReady(reply, QNetworkReply::NoError);
}

void NewUpdateCheckerWorker::replyError(QNetworkReply::NetworkError error)
{
    Q_EMIT resultReady(nullptr, error);
}

newUpdateChecker::newUpdateChecker(QObject *parent)
    : QObject(parent)
    , serviceUrl(configuredServiceUrl())
{
}

// Stopping the thread emits finished, which deletes any worker still alive; waiting keeps the
// thread object from being destroyed while it still runs.
newUpdateChecker::~newUpdateChecker()
{
    workerThread.quit();
    workerThread.wait();
}

QUrl newUpdateChecker::configuredServiceUrl()
{
    // A missing or refused setting yields an empty URL, which isAcceptableServiceUrl rejects
    // later, so no request is sent.
    const QUrl url(GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("UpdateServiceUrl")).toString());
    if (url.isEmpty())
        return QUrl();
    if (!isAcceptableServiceUrl(url)) {
        qWarning() << "update service address refused (https or a loopback address only):" << url.toString();
        return QUrl();
    }
    return url;
}

bool newUpdateChecker::isAcceptableServiceUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

void newUpdateChecker::checkForUpdates(QString productCode, QString currentVersion, signed char, bool interactive)
{
    // A code that starts with 01 loses its leading zero, so 0123 is sent as 123. The unnamed
    // signed char argument is ignored.
    if (productCode.startsWith(QLatin1String("01")))
        productCode.remove(0, 1);
    product = productCode;
    this->currentVersion = currentVersion;
    this->interactive = interactive;
    if (!isAcceptableServiceUrl(serviceUrl)) {
        // Nothing is sent anywhere without a configured service.
        if (interactive)
            GuiHelper::showMessageBox(nullptr, QString(), tr("Query for update has failed."),
                                      tr("No update service is configured."), QMessageBox::Ok,
                                      QMessageBox::Warning);
        return;
    }
    sendList({product}, productQuery);
}

// Builds three nested layers: the list on its own, then the command followed by the list bytes as
// a byte array, then that frame behind a 64-bit length. Each byte array carries a 32-bit length
// prefix. For the list {"x"}: list 4+6 = 10 bytes, frame 2+4+10 = 16, block 8+4+16 = 28, and the
// header holds 28-8 = 20.
QByteArray newUpdateChecker::requestBlock(quint16 command, const QStringList &list)
{
    QByteArray listBytes;
    {
        QDataStream stream(&listBytes, QIODevice::WriteOnly);
        stream.setVersion(streamVersion);
        stream << list;
    }
    QByteArray frame;
    {
        QDataStream stream(&frame, QIODevice::WriteOnly);
        stream.setVersion(streamVersion);
        stream << qint16(command) << listBytes;
    }
    QByteArray block;
    QBuffer buffer(&block);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(streamVersion);
    stream << qint64(0) << frame;
    // The length is known only after the frame is written, so a zero goes first and is then
    // overwritten in place.
    stream.device()->seek(0);
    stream << qint64(block.size() - int(sizeof(qint64)));
    return block;
}

void newUpdateChecker::sendList(const QStringList &list, quint16 command)
{
    QUrl url = serviceUrl;
    url.setPath(QString::fromLatin1(servicePath));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = QByteArrayLiteral("productid=") + requestBlock(command, list).toBase64();

    // Each request gets a fresh worker, deleted after its reply is handled or when the thread
    // stops.
    auto *worker = new NewUpdateCheckerWorker;
    worker->moveToThread(&workerThread);
    connect(&workerThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, qOverload<QNetworkRequest, QByteArray>(&newUpdateChecker::post), worker,
            &NewUpdateCheckerWorker::doWork, Qt::UniqueConnection);
    connect(worker, &NewUpdateCheckerWorker::resultReady, this, &newUpdateChecker::handlePostResult);
    workerThread.start(QThread::InheritPriority);
    Q_EMIT post(request, body);
}

void newUpdateChecker::handlePostResult(QNetworkReply *reply, QNetworkReply::NetworkError error)
{
    // A null reply means errorOccurred fired; the same reply still comes through finished
    // afterwards.
    if (!reply) {
        Q_EMIT networkReplyError(error);
        return;
    }
    replyFinished(reply);
    // The worker owns the manager, which owns the reply: all three go once the body is read.
    if (QObject *worker = sender())
        worker->deleteLater();
}

// Reads one byte more than the limit so that an oversize body can be told from one of exactly the
// limit, then drops it. An empty body counts as a failed connection, which is shown only when
// interactive.
void newUpdateChecker::replyFinished(QNetworkReply *reply)
{
    QByteArray body;
    // A failed or cut-off transfer has no usable body.
    if (reply->error() == QNetworkReply::NoError)
        body = reply->read(NewUpdateCheckerWorker::maxReplySize + 1);
    if (body.size() > NewUpdateCheckerWorker::maxReplySize)
        body.clear();
    if (!body.isEmpty())
        readData(body);
    else if (interactive)
        noConnection(reply);
}

void newUpdateChecker::replyError(QNetworkReply::NetworkError error)
{
    Q_EMIT networkReplyError(error);
}

void newUpdateChecker::readData(QByteArray receivedData)
{
    // The first 12 bytes of the body are skipped. The version map is read only when bit 0x2000 of
    // the command is set, and versions are checked only for a status of 1 on a product query;
    // anything else is silently ignored.
    QDataStream stream(receivedData.mid(12));
    stream.setVersion(streamVersion);
    qint16 command = 0;
    quint32 frameLength = 0;
    qint8 status = 0;
    quint32 mapLength = 0;
    QMap<QString, QString> versionList;
    stream >> command >> frameLength >> status >> mapLength;
    if (command & 0x2000)
        stream >> versionList;
    if (status == 1 && command == productQuery)
        checkNewerVersion(versionList);
}

// Compares the first three parts numerically, most significant first. Both lists need at least
// three entries, and equal versions do not count as newer.
bool newUpdateChecker::isNewer(const QStringList &offered, const QStringList &current)
{
    for (int part = 0; part < 3; ++part) {
        const uint offeredPart = offered.at(part).toUInt();
        const uint currentPart = current.at(part).toUInt();
        if (offeredPart != currentPart)
            return offeredPart > currentPart;
    }
    return false;
}

void newUpdateChecker::checkNewerVersion(QMap<QString, QString> versionList)
{
    product += QLatin1String("-10");
    // Pads a two-part version: "2.1" keeps "21" from its first five characters, which is under
    // three digits, so it becomes "2.1.0".
    if (currentVersion.left(5).remove(QLatin1Char('.')).size() < 3)
        currentVersion += QLatin1String(".0");
    const QStringList currentParts = currentVersion.split(QLatin1Char('.'));
    const uint value = versionList.value(product).toUInt();
    // The map value is looked up under the product with -10 appended, and it packs three parts in
    // thousands: 2001005 becomes 2.1.5. A product missing from the map gives 0.0.0.
    const QString offered = QString::asprintf("%u.%u.%u", value / 1000000, (value / 1000) % 1000, value % 1000);
    const QStringList offeredParts = offered.split(QLatin1Char('.'));
    if (currentParts.size() < 3 || offeredParts.size() < 3)
        return;
    const bool newer = isNewer(offeredParts, currentParts);
    if (!interactive) {
        Q_EMIT versionAvailable(offered, product, newer);
        return;
    }
    // The box judges like the signal (not by a shortened number), so 10.0.0 is newer than 9.9.9.
    if (newer)
        GuiHelper::showMessageBox(nullptr, QString(), tr("Query for update successful."),
                                  QStringLiteral("New version ") + offered + QStringLiteral(" is available."),
                                  QMessageBox::Ok, QMessageBox::Information);
    else
        GuiHelper::showMessageBox(nullptr, QString(), tr("Query for update successful."),
                                  QStringLiteral("No new version available. Version ") + currentVersion
                                      + QStringLiteral(" is current version."),
                                  QMessageBox::Ok, QMessageBox::Warning);
}

void newUpdateChecker::noConnection(QNetworkReply *reply)
{
    GuiHelper::showMessageBox(nullptr, QString(), tr("Query for update has failed."),
                              QStringLiteral("No connection to ") + reply->url().toString(), QMessageBox::Ok,
                              QMessageBox::Warning);
}
