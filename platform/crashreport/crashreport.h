#pragma once

#include "crashreport_global.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// The crash-report client of the GUI programs. One client per process, started by init() and
// ended by close(). Reports (events with the tags and breadcrumbs gathered so far) are kept as
// JSON files below the database folder; the client has no transport, so nothing ever leaves
// the machine. Without the user's consent nothing is recorded at all.
// Every function may be called from any thread.
namespace crashreport {

enum class Level { Debug = -1, Info = 0, Warning = 1, Error = 2, Fatal = 3 };
enum class Consent { Unknown = -1, Revoked = 0, Given = 1 };

// Sees every event before it is stored and returns the event to store.
using BeforeSendHook = std::function<QJsonObject(QJsonObject event)>;
// Receives the client's own diagnostics (only with Options::debug).
using Logger = std::function<void(Level level, const QString &text)>;

struct Options
{
    QString release;
    // Address of a crash-report service. Kept with the options only: this client never sends.
    QString serviceAddress;
    QString databasePath;
    bool requireUserConsent = true;
    bool debug = false;
    BeforeSendHook beforeSend;
    Logger logger;
};

// Starts the client; false when the database folder cannot be used (the client then records
// nothing). A running client is closed first.
CRASHREPORT_EXPORT bool init(const Options &options);
// Ends the client; tags and breadcrumbs are dropped.
CRASHREPORT_EXPORT void close();
CRASHREPORT_EXPORT bool isRunning();

CRASHREPORT_EXPORT void setTag(const QString &key, const QString &value);
CRASHREPORT_EXPORT QJsonObject tags();

// Builds a breadcrumb object of the given type; message may be empty.
CRASHREPORT_EXPORT QJsonObject newBreadcrumb(const QString &type, const QString &message);
// Keeps the breadcrumb (the newest maxBreadcrumbs) for the next event.
CRASHREPORT_EXPORT void addBreadcrumb(const QJsonObject &breadcrumb);
CRASHREPORT_EXPORT QList<QJsonObject> breadcrumbs();
constexpr int maxBreadcrumbs = 100;

// Adds release, tags and breadcrumbs, passes the event through the before-send hook and stores
// it. Gives the stored file's path, or an empty string when nothing was recorded.
CRASHREPORT_EXPORT QString captureEvent(QJsonObject event);

// Consent is kept in the database folder, so it holds across runs.
CRASHREPORT_EXPORT void userConsentGive();
CRASHREPORT_EXPORT void userConsentRevoke();
CRASHREPORT_EXPORT Consent userConsent();

// Folder of the stored reports of the running client.
CRASHREPORT_EXPORT QString reportFolder();

} // namespace crashreport
