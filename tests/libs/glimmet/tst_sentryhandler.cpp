/*
 * Tests SentryHandler together with the crashreport layer beneath it: consent, the report folder,
 * breadcrumbs made from Qt log messages, the rewriting done to events before they are stored, and
 * shutdown. init() clears the database folder and creates a fresh handler whose next handler is
 * collect(), so each message that passes through is also appended to the shared forwarded list.
 * cleanup() destroys that handler. Stored events are checked by reading back the JSON file whose
 * path captureEvent returns. main sets the application name and version first, because the folder,
 * tag and release checks depend on them.
 */
#include "crashreport.h"
#include "sentryhandler.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// One message as it reached the next handler after the sentry handler.
struct Forwarded
{
    QtMsgType type;
    QString message;
};

// This list is shared by all tests and cleared in init(), so counts start from zero for each test
// function and each data row.
QList<Forwarded> forwarded;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    forwarded.append({type, message});
}

// It returns an empty object when the file cannot be opened, for example for the empty path
// captureEvent returns when it records nothing, and also when the JSON is not an object. Callers
// can therefore test isEmpty() for both cases.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestSentryHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void folderReleaseAndTag();
    void breadcrumbs_data();
    void breadcrumbs();
    void everyMessageReachesNextHandler();
    void withoutConsentNothingIsRecorded();
    void consentIsKeptAcrossRuns();
    void beforeSend_data();
    void beforeSend();
    void afterDestructionQtHandlesMessages();
    void clientKeepsNewestBreadcrumbs();
    void unusableFolderRecordsNothing();

private:
    std::unique_ptr<SentryHandler> handler;
};

void TestSentryHandler::init()
{
    forwarded.clear();
    // Each test starts with no earlier reports left under the database path.
    QDir(SentryHandler::databasePath()).removeRecursively();
    // cleanup() has already emptied the pointer, so only one handler exists at a time.
    handler.reset(new SentryHandler(collect));
}

void TestSentryHandler::cleanup()
{
    handler.reset();
}

void TestSentryHandler::folderReleaseAndTag()
{
    QVERIFY(SentryHandler::databasePath().endsWith("/vorlin/J1939Zymoplan/sentry"));
    QVERIFY(SentryHandler::databasePath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    QVERIFY(QDir(SentryHandler::databasePath()).exists());
    QCOMPARE(crashreport::tags().value("App").toString(), QStringLiteral("J1939Zymoplan"));

    // Consent is needed before captureEvent writes anything.
    SentryHandler::userConsentGive();
    const QString path = crashreport::captureEvent(QJsonObject{{"level", "error"}});
    QVERIFY(path.startsWith(SentryHandler::databasePath() + "/"));
    const QJsonObject stored = readJson(path);
    // The release is the tag value followed by "@" and the version set in main. The tag is the
    // application name with its space removed.
    QCOMPARE(stored.value("release").toString(), QStringLiteral("J1939Zymoplan@4.2.0"));
    QCOMPARE(stored.value("tags").toObject().value("App").toString(), QStringLiteral("J1939Zymoplan"));
}

void TestSentryHandler::breadcrumbs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("level");       // empty: no breadcrumb
    QTest::addColumn<QJsonObject>("data");     // empty: no data member

    // Debug and info messages make no breadcrumb, but they are still forwarded.
    QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("a.cpp") << 12 << QString() << QJsonObject();
    QTest::newRow("info") << int(QtInfoMsg) << QByteArray("a.cpp") << 12 << QString() << QJsonObject();
    QTest::newRow("warning with line") << int(QtWarningMsg) << QByteArray("a.cpp") << 12 << "warning"
                                       << QJsonObject{{"file", "a.cpp"}, {"line", 12}};
    QTest::newRow("warning line 0") << int(QtWarningMsg) << QByteArray("a.cpp") << 0 << "warning"
                                    << QJsonObject{{"file", "a.cpp"}};
    QTest::newRow("warning no file") << int(QtWarningMsg) << QByteArray() << 12 << "warning" << QJsonObject();
    // Critical messages are recorded with the level "error".
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("b.cpp") << 3 << "error"
                              << QJsonObject{{"file", "b.cpp"}, {"line", 3}};
}

void TestSentryHandler::breadcrumbs()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, level);
    QFETCH(QJsonObject, data);

    SentryHandler::userConsentGive();
    // An empty file column becomes a null pointer, because the context stores a raw const char*.
    const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), line, "f()", "default");
    // The handler is called directly so that the context carries exactly this row's file and line.
    SentryHandler::sentryQtMessageHandler(QtMsgType(type), context, QStringLiteral("seen in /home/someone/data"));

    const QList<QJsonObject> crumbs = crashreport::breadcrumbs();
    if (level.isEmpty()) {
        QVERIFY(crumbs.isEmpty());
    } else {
        QCOMPARE(crumbs.size(), 1);
        const QJsonObject crumb = crumbs.first();
        QCOMPARE(crumb.value("type").toString(), QStringLiteral("default"));
        QCOMPARE(crumb.value("category").toString(), QStringLiteral("qt.log"));
        QCOMPARE(crumb.value("level").toString(), level);
        // Breadcrumb texts lose user names like the event message does.
        QCOMPARE(crumb.value("message").toString(), QStringLiteral("seen in /home/[REDACTED]/data"));
        QCOMPARE(crumb.contains("data"), !data.isEmpty());
        QCOMPARE(crumb.value("data").toObject(), data);
    }
    // Each message is forwarded exactly once, whether or not it produced a breadcrumb.
    QCOMPARE(forwarded.size(), 1);
    QCOMPARE(int(forwarded.first().type), type);
}

void TestSentryHandler::everyMessageReachesNextHandler()
{
    // The constructor installed the handler for Qt messages, so these calls reach collect() in
    // order through it.
    qDebug("one");
    qInfo("two");
    qWarning("three");
    qCritical("four");
    QCOMPARE(forwarded.size(), 4);
    QCOMPARE(forwarded.at(0).message, QStringLiteral("one"));
    QCOMPARE(forwarded.at(3).type, QtCriticalMsg);
}

void TestSentryHandler::withoutConsentNothingIsRecorded()
{
    // After init() no consent exists yet. Messages and breadcrumbs are then dropped, and
    // captureEvent returns an empty path.
    QCOMPARE(crashreport::userConsent(), crashreport::Consent::Unknown);
    qWarning("not kept");
    SentryHandler::addSentryBreadcrumb("cat", "msg", "info");
    QVERIFY(crashreport::breadcrumbs().isEmpty());
    QCOMPARE(crashreport::captureEvent(QJsonObject{{"level", "fatal"}}), QString());

    SentryHandler::userConsentGive();
    // Revoking after giving consent leaves the state Revoked, not Unknown, and still nothing is
    // written to the report folder.
    SentryHandler::userConsentRevoke();
    QCOMPARE(crashreport::userConsent(), crashreport::Consent::Revoked);
    qWarning("not kept either");
    QVERIFY(crashreport::breadcrumbs().isEmpty());
    QCOMPARE(crashreport::captureEvent(QJsonObject{{"level", "fatal"}}), QString());
    QCOMPARE(QDir(crashreport::reportFolder()).entryList(QDir::Files), QStringList());
}

void TestSentryHandler::consentIsKeptAcrossRuns()
{
    SentryHandler::userConsentGive();
    QCOMPARE(crashreport::userConsent(), crashreport::Consent::Given);
    handler.reset(); // one client at a time: the old one ends before the new one starts
    handler.reset(new SentryHandler(collect));
    QCOMPARE(crashreport::userConsent(), crashreport::Consent::Given);
    // An empty message gives a breadcrumb with no "message" key at all.
    SentryHandler::addSentryBreadcrumb("cat", QString(), "info");
    QCOMPARE(crashreport::breadcrumbs().size(), 1);
    QVERIFY(!crashreport::breadcrumbs().first().contains("message"));

    // A revocation survives a restart of the handler, just as consent does.
    SentryHandler::userConsentRevoke();
    handler.reset();
    handler.reset(new SentryHandler(collect));
    QCOMPARE(crashreport::userConsent(), crashreport::Consent::Revoked);
}

void TestSentryHandler::beforeSend_data()
{
    QTest::addColumn<QJsonObject>("event");
    QTest::addColumn<QJsonValue>("formatted");   // expected; Undefined: no message
    QTest::addColumn<QJsonObject>("user");

    const QJsonObject ip{{"ip_address", "0.0.0.0"}};
    // Only the user-name segment after Users is replaced, and the separator before it comes out as
    // '/'.
    QTest::newRow("windows path")
        << QJsonObject{{"message", QJsonObject{{"formatted", "C:\\Users\\someone\\x"}}}}
        << QJsonValue("C:\\Users/[REDACTED]\\x") << ip;
    QTest::newRow("home path") << QJsonObject{{"message", QJsonObject{{"formatted", "/home/someone/data"}}}}
                               << QJsonValue("/home/[REDACTED]/data") << ip;
    // Every occurrence of a user path is rewritten, not just the first.
    QTest::newRow("two paths")
        << QJsonObject{{"message", QJsonObject{{"formatted", "/home/a/x and /home/b/y"}}}}
        << QJsonValue("/home/[REDACTED]/x and /home/[REDACTED]/y") << ip;
    // A path with no user segment passes through unchanged.
    QTest::newRow("no user path") << QJsonObject{{"message", QJsonObject{{"formatted", "/opt/tool/x"}}}}
                                  << QJsonValue("/opt/tool/x") << ip;
    QTest::newRow("existing user")
        << QJsonObject{{"message", QJsonObject{{"formatted", "x"}}},
                       {"user", QJsonObject{{"id", "7"}, {"ip_address", "10.0.0.1"}}}}
        << QJsonValue("x") << QJsonObject{{"id", "7"}, {"ip_address", "0.0.0.0"}};
    // An event without a message stays without one: value() of a missing key is Undefined, which
    // is what the comparison expects.
    QTest::newRow("no message") << QJsonObject{{"level", "error"}} << QJsonValue(QJsonValue::Undefined) << ip;
}

void TestSentryHandler::beforeSend()
{
    QFETCH(QJsonObject, event);
    QFETCH(QJsonValue, formatted);
    QFETCH(QJsonObject, user);

    SentryHandler::userConsentGive();
    const QJsonObject stored = readJson(crashreport::captureEvent(event));
    QVERIFY(!stored.isEmpty());
    QCOMPARE(stored.value("message").toObject().value("formatted"), formatted);
    QCOMPARE(stored.value("user").toObject(), user);
}

void TestSentryHandler::afterDestructionQtHandlesMessages()
{
    handler.reset();
    // Installing nullptr restores Qt's default handler and returns the previous one, which must no
    // longer be the sentry handler once it has been destroyed.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    QVERIFY(current != &SentryHandler::sentryQtMessageHandler);
    QVERIFY(!crashreport::isRunning());
}

void TestSentryHandler::clientKeepsNewestBreadcrumbs()
{
    SentryHandler::userConsentGive();
    // Five more breadcrumbs than the limit are added, so messages 0 to 4 are dropped and the
    // oldest one kept is "5". A stored event carries the same capped number of breadcrumbs.
    for (int i = 0; i < crashreport::maxBreadcrumbs + 5; ++i)
        SentryHandler::addSentryBreadcrumb("test", QString::number(i), "info");
    const QList<QJsonObject> crumbs = crashreport::breadcrumbs();
    QCOMPARE(crumbs.size(), crashreport::maxBreadcrumbs);
    QCOMPARE(crumbs.first().value("message").toString(), QStringLiteral("5"));
    const QJsonObject stored = readJson(crashreport::captureEvent(QJsonObject{{"level", "error"}}));
    QCOMPARE(stored.value("breadcrumbs").toArray().size(), crashreport::maxBreadcrumbs);
}

void TestSentryHandler::unusableFolderRecordsNothing()
{
    // The handler is destroyed first, so crashreport can be initialised directly with custom
    // options.
    handler.reset();
    QTemporaryDir dir;
    // A plain file named "file" makes the folder "file/sentry" impossible to create.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QList<crashreport::Level> logged;
    crashreport::Options options;
    options.databasePath = dir.filePath("file/sentry");
    // Consent is switched off, so only the folder failure can stop recording. The logger must
    // report exactly one Error.
    options.requireUserConsent = false;
    options.debug = true;
    options.logger = [&logged](crashreport::Level level, const QString &) { logged.append(level); };
    QVERIFY(!crashreport::init(options));
    QCOMPARE(logged, QList<crashreport::Level>{crashreport::Level::Error});
    QVERIFY(!crashreport::isRunning());
    // After the failed init, breadcrumbs and events are discarded.
    crashreport::addBreadcrumb(crashreport::newBreadcrumb("default", "x"));
    QVERIFY(crashreport::breadcrumbs().isEmpty());
    QCOMPARE(crashreport::captureEvent(QJsonObject{{"level", "error"}}), QString());
    // close() follows the failed init; cleanup() then finds the pointer already empty.
    crashreport::close();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The name and version must be set before qExec, because the tests expect them in the folder,
    // the tag and the release.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    TestSentryHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sentryhandler.moc"
