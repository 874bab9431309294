/*
 * Keeps one process-wide crash-report state behind a mutex and stores events as JSON files in a
 * reports folder under the database path. init() closes any earlier state, creates the folder and
 * reads the stored consent. Recording calls check, under the lock, that the client runs and
 * consent allows it. captureEvent merges the client's tags and breadcrumbs into the event under
 * the lock, then runs the before-send hook and the file write without it, as storeConsent does
 * with its write. Tags are kept whenever the client runs, even before consent is given.
 */
#include "crashreport.h"

#include "atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUuid>

namespace crashreport {
namespace {

const char consentFileName[] = "user-consent";
const char reportFolderName[] = "reports";

// Shared state, read and written only while mutex is held.
struct Client
{
    QMutex mutex;
    bool running = false;
    Options options;
    Consent consent = Consent::Unknown;
    QJsonObject tags;
    QList<QJsonObject> breadcrumbs;
};

Client &client()
{
    // A function-local static, built once on first use even when several threads call at the same
    // moment.
    static Client instance;
    return instance;
}

// Callbacks run without the lock: a logger that writes a Qt message comes back here as a
// breadcrumb, and must not find the lock taken.
void log(const Logger &logger, bool debug, Level level, const QString &text)
{
    // Diagnostics appear only with the debug option set and a logger given.
    if (debug && logger)
        logger(level, text);
}

bool mayRecord(const Client &c)
{
    // Recording needs a running client and, when requireUserConsent is set, consent Given; Unknown
    // and Revoked both block it.
    return c.running && (!c.options.requireUserConsent || c.consent == Consent::Given);
}

Consent readConsent(const QString &databasePath)
{
    QFile file(QDir(databasePath).filePath(QLatin1String(consentFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return Consent::Unknown;
    // At most 8 bytes with whitespace trimmed, so the "1" and newline written by storeConsent read
    // as "1". Any other content counts as Unknown, as does a missing file.
    const QByteArray value = file.read(8).trimmed();
    if (value == "1")
        return Consent::Given;
    if (value == "0")
        return Consent::Revoked;
    return Consent::Unknown;
}

void storeConsent(Consent consent)
{
    Client &c = client();
    QString path;
    Logger logger;
    bool debug = false;
    {
        QMutexLocker lock(&c.mutex);
        if (!c.running)
            return;
        // The new consent applies in memory at once, whether or not the file write below succeeds.
        c.consent = consent;
        path = QDir(c.options.databasePath).filePath(QLatin1String(consentFileName));
        logger = c.options.logger;
        debug = c.options.debug;
    }
    QString error;
    if (!AtomicFile::writeFile(path, consent == Consent::Given ? "1\n" : "0\n", &error))
        log(logger, debug, Level::Warning, QStringLiteral("cannot store the consent in %1: %2").arg(path, error));
}

} // namespace

bool init(const Options &options)
{
    // Closing first means no recording call is accepted under the old options while the folder and
    // consent are read for the new ones.
    close();
    Client &c = client();
    // An empty path fails outright; otherwise the reports folder is created, with its parents, if
    // missing.
    const bool folderOk = !options.databasePath.isEmpty()
        && QDir().mkpath(QDir(options.databasePath).filePath(QLatin1String(reportFolderName)));
    const Consent consent = folderOk ? readConsent(options.databasePath) : Consent::Unknown;
    {
        QMutexLocker lock(&c.mutex);
        // Options are stored even when the folder fails, but running stays false, so every
        // recording call is refused.
        c.options = options;
        c.running = folderOk;
        c.consent = consent;
        c.tags = QJsonObject();
        c.breadcrumbs.clear();
    }
    if (!folderOk) {
        log(options.logger, options.debug, Level::Error,
            QStringLiteral("cannot use the database folder \"%1\"; nothing is recorded").arg(options.databasePath));
        return false;
    }
    return true;
}

void close()
{
    Client &c = client();
    QMutexLocker lock(&c.mutex);
    c.running = false;
    c.tags = QJsonObject();
    c.breadcrumbs.clear();
    c.options = Options();
    c.consent = Consent::Unknown;
}

bool isRunning()
{
    Client &c = client();
    QMutexLocker lock(&c.mutex);
    return c.running;
}

void setTag(const QString &key, const QString &value)
{
    Client &c = client();
    QMutexLocker lock(&c.mutex);
    if (c.running)
        c.tags.insert(key, value);
}

QJsonObject tags()
{
    Client &c = client();
    QMutexLocker lock(&c.mutex);
    return c.tags;
}

QJsonObject newBreadcrumb(const QString &type, const QString &message)
{
    QJsonObject crumb;
    crumb.insert(QStringLiteral("timestamp"),
                 QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    if (!type.isEmpty())
        crumb.insert(QStringLiteral("type"), type);
    if (!message.isEmpty())
        crumb.insert(QStringLiteral("message"), message);
    return crumb;
}

void addBreadcrumb(const QJsonObject &breadcrumb)
{
    Client &c = client();
    QMutexLocker lock(&c.mutex);
    if (!mayRecord(c))
        return;
    c.breadcrumbs.append(breadcrumb);
    // Oldest out first: the 101st breadcrumb removes the first, keeping maxBreadcrumbs.
    while (c.breadcrumbs.size() > maxBreadcrumbs)
        c.breadcrumbs.removeFirst();
}

QList<QJsonObject> breadcrumbs()
{
    Client &c = client();
    QMutexLocker lock(&c.mutex);
    return c.breadcrumbs;
}

QString captureEvent(QJsonObject event)
{
    Client &c = client();
    Options options;
    {
        QMutexLocker lock(&c.mutex);
        if (!mayRecord(c))
            return QString();
        options = c.options;
        // An event_id or timestamp the caller set is kept, while a non-empty release from the
        // options always overwrites the event's.
        if (!event.contains(QLatin1String("event_id")))
            event.insert(QStringLiteral("event_id"), QUuid::createUuid().toString(QUuid::Id128));
        if (!event.contains(QLatin1String("timestamp")))
            event.insert(QStringLiteral("timestamp"),
                         QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        if (!options.release.isEmpty())
            event.insert(QStringLiteral("release"), options.release);
        // Tags the event already carries win over client tags with the same key.
        QJsonObject tags = event.value(QLatin1String("tags")).toObject();
        for (auto it = c.tags.constBegin(); it != c.tags.constEnd(); ++it)
            if (!tags.contains(it.key()))
                tags.insert(it.key(), it.value());
        event.insert(QStringLiteral("tags"), tags);
        QJsonArray crumbs;
        for (const QJsonObject &crumb : qAsConst(c.breadcrumbs))
            crumbs.append(crumb);
        // The event's breadcrumbs are replaced by the client's current list.
        event.insert(QStringLiteral("breadcrumbs"), crumbs);
    }
    // The hook runs without the lock, on the options copied above, so it may call into this
    // client. An empty object from the hook drops the event.
    if (options.beforeSend)
        event = options.beforeSend(event);
    if (event.isEmpty())
        return QString();

    // The id names the file, so it must not carry a path of its own.
    QString id = event.value(QLatin1String("event_id")).toString();
    // Anything but letters, digits, underscore and hyphen is removed, so "../a.b" becomes "ab"; an
    // id left empty gets a fresh UUID.
    id.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z_-]")));
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::Id128);
    const QString path = QDir(options.databasePath)
                             .filePath(QStringLiteral("%1/%2.json").arg(QLatin1String(reportFolderName), id));
    QString error;
    // On a write failure the event is lost and the result is an empty path, as for a refused
    // event.
    if (!AtomicFile::writeFile(path, QJsonDocument(event).toJson(), &error)) {
        log(options.logger, options.debug, Level::Warning,
            QStringLiteral("cannot store the report %1: %2").arg(path, error));
        return QString();
    }
    return path;
}

void userConsentGive()
{
    storeConsent(Consent::Given);
}

void userConsentRevoke()
{
    storeConsent(Consent::Revoked);
}

Consent userConsent()
{
    Client &c = client();
    QMutexLocker lock(&c.mutex);
    return c.consent;
}

QString reportFolder()
{
    Client &c = client();
    QMutexLocker lock(&c.mutex);
    // Empty while no client runs.
    return c.running ? QDir(c.options.databasePath).filePath(QLatin1String(reportFolderName)) : QString();
}

} // namespace crashreport
