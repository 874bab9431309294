#include "dialoganswerer.h"
#include "guihelper.h"
#include "newupdatechecker.h"
#include "updatechecker.h"
#include "updateservicestandin.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

using StandInServer = UpdateServiceStandIn;

QByteArray serviceAnswer(qint16 command, qint8 status, const QMap<QString, QString> &versions)
{
    return UpdateServiceStandIn::serviceAnswer(command, status, versions);
}

QString encoded(uint major, uint minor, uint patch)
{
    return UpdateServiceStandIn::encoded(major, minor, patch);
}

} // namespace

class TestNewUpdateChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestBlock();
    void request_data();
    void request();
    void offeredVersion_data();
    void offeredVersion();
    void invalidAnswerIsDropped_data();
    void invalidAnswerIsDropped();
    void interactiveBox_data();
    void interactiveBox();
    void failedRequest();
    void nothingSentWithoutService();
    void serviceAddresses_data();
    void serviceAddresses();
    void oversizedAnswerIsDropped();
    void olderChecker_data();
    void olderChecker();
    void olderCheckerSendsNothingWithoutService();
    void olderCheckerFailedRequest();
    void olderCheckerKeepsTheProductInOneSegment();
};

void TestNewUpdateChecker::requestBlock()
{
    // Traced with the Qt 5.1 stream format: the qint64 size takes 8 bytes, the frame length 4, the
    // command 2 and the list length 4. The list takes a 4-byte count, a 4-byte string length and 8
    // bytes of UTF-16 for ABCD, 34 bytes in all.
    const QByteArray block = newUpdateChecker::requestBlock(8202, {"ABCD"});
    QCOMPARE(block.size(), 34);
    QDataStream stream(block);
    stream.setVersion(QDataStream::Qt_5_1);
    qint64 size = 0;
    quint32 frameLength = 0;
    qint16 command = 0;
    quint32 listLength = 0;
    QStringList list;
    stream >> size >> frameLength >> command >> listLength >> list;
    // Each length field counts what follows it: 34 − 8 gives 26, 26 − 4 gives 22, and the list
    // alone is 4 + 4 + 8 = 16.
    QCOMPARE(size, qint64(26));
    QCOMPARE(frameLength, quint32(22));
    QCOMPARE(command, qint16(8202));
    QCOMPARE(listLength, quint32(16));
    QCOMPARE(list, QStringList{"ABCD"});
}

void TestNewUpdateChecker::request_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("sent");
    QTest::newRow("four characters") << "ABCD" << "ABCD";
    // A code starting with 01 is sent without its leading zero, so 0123 goes out as 123, while
    // 0234 and other codes go out unchanged.
    QTest::newRow("leading 01") << "0123" << "123";
    QTest::newRow("leading 02") << "0234" << "0234";
}

void TestNewUpdateChecker::request()
{
    QFETCH(QString, code);
    QFETCH(QString, sent);
    StandInServer server;
    newUpdateChecker checker;
    checker.setServiceUrl(server.url());
    checker.checkForUpdates(code, "4.2.0", -1, false);
    QTRY_COMPARE(server.bodies.size(), 1);
    const QByteArray body = server.bodies.first();
    QVERIFY(body.startsWith("productid="));
    // "productid=" is ten bytes long, so the base64 text starts at index 10.
    const QByteArray base64 = body.mid(10);
    QCOMPARE(QByteArray::fromBase64(base64), newUpdateChecker::requestBlock(8202, {sent}));
    if (sent.size() == 4)
        QCOMPARE(base64.size(), 48);
    QCOMPARE(server.paths.first(), QStringLiteral("/versioninfo/versionstest.php"));
    QCOMPARE(server.contentTypes.first(), QByteArray("application/x-www-form-urlencoded"));
}

void TestNewUpdateChecker::offeredVersion_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("newer");
    QTest::newRow("patch above") << "4.2.0" << encoded(4, 2, 1) << true;
    QTest::newRow("same") << "4.2.0" << encoded(4, 2, 0) << false;
    QTest::newRow("minor below") << "4.1.9" << encoded(4, 1, 9) << false;
    QTest::newRow("older") << "4.2.0" << encoded(4, 1, 9) << false;
    QTest::newRow("major above") << "4.2.0" << encoded(5, 0, 0) << true;
    QTest::newRow("two parts completed") << "4.2" << encoded(4, 2, 1) << true;
    QTest::newRow("ten against nine") << "10.0.0" << encoded(9, 9, 9) << false;
}

void TestNewUpdateChecker::offeredVersion()
{
    QFETCH(QString, current);
    QFETCH(QString, offered);
    QFETCH(bool, newer);
    StandInServer server;
    // The answer offers two products; only the entry matching the requested code, QZW1-10, must be
    // reported, not the higher OTHER-10.
    server.answer = serviceAnswer(8202, 1, {{"QZW1-10", offered}, {"OTHER-10", encoded(99, 0, 0)}});
    newUpdateChecker checker;
    checker.setServiceUrl(server.url());
    QSignalSpy spy(&checker, &newUpdateChecker::versionAvailable);
    checker.checkForUpdates("QZW1", current, -1, false);
    QTRY_COMPARE(spy.size(), 1);
    // For 4.2.1 the number reads back as 4002001: 4002001 / 1000000 is 4, / 1000 % 1000 is 2 and %
    // 1000 is 1.
    const uint value = offered.toUInt();
    QCOMPARE(spy.first().at(0).toString(),
             QStringLiteral("%1.%2.%3").arg(value / 1000000).arg(value / 1000 % 1000).arg(value % 1000));
    QCOMPARE(spy.first().at(1).toString(), QStringLiteral("QZW1-10"));
    // The third argument says whether the offer is newer; "4.2" is completed with a zero patch,
    // and 10.0.0 beats 9.9.9 part by part.
    QCOMPARE(spy.first().at(2).toBool(), newer);
}

void TestNewUpdateChecker::invalidAnswerIsDropped_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("current");
    QTest::newRow("status 0") << serviceAnswer(8202, 0, {{"QZW1-10", encoded(5, 0, 0)}}) << "4.2.0";
    QTest::newRow("other command") << serviceAnswer(8203, 1, {{"QZW1-10", encoded(5, 0, 0)}}) << "4.2.0";
    // Even a valid answer is expected to give nothing when the current version is "10.2".
    QTest::newRow("current 10.2 stays short") << serviceAnswer(8202, 1, {{"QZW1-10", encoded(5, 0, 0)}}) << "10.2";
}

void TestNewUpdateChecker::invalidAnswerIsDropped()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, current);
    // Both modes are run: a dropped answer must neither emit a version nor open a box.
    for (bool interactive : {false, true}) {
        StandInServer server;
        server.answer = answer;
        DialogAnswerer answerer;
        {
            newUpdateChecker checker;
            checker.setServiceUrl(server.url());
            QSignalSpy spy(&checker, &newUpdateChecker::versionAvailable);
            checker.checkForUpdates("QZW1", current, -1, interactive);
            QTRY_COMPARE(server.bodies.size(), 1);
            // Let the answer travel back and be evaluated before looking.
            QTest::qWait(300);
            QCOMPARE(spy.size(), 0);
        }
        QCOMPARE(answerer.count(), 0);
    }
}

void TestNewUpdateChecker::interactiveBox_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<int>("icon");
    QTest::newRow("newer") << "4.2.0" << encoded(4, 2, 1) << "New version 4.2.1 is available."
                           << int(QMessageBox::Information);
    QTest::newRow("same") << "4.2.0" << encoded(4, 2, 0) << "No new version available. Version 4.2.0 is current version."
                          << int(QMessageBox::Warning);
    // Judged part by part, not by a shortened number.
    QTest::newRow("ten against nine") << "10.0.0" << encoded(9, 9, 9)
                                      << "No new version available. Version 10.0.0 is current version."
                                      << int(QMessageBox::Warning);
}

void TestNewUpdateChecker::interactiveBox()
{
    QFETCH(QString, current);
    QFETCH(QString, offered);
    QFETCH(QString, informative);
    QFETCH(int, icon);
    StandInServer server;
    server.answer = serviceAnswer(8202, 1, {{"QZW1-10", offered}});
    DialogAnswerer answerer;
    int seenIcon = -1;
    // Records the box's icon, or -1 for any other widget, and accepts the box so its modal loop
    // ends and the test goes on.
    answerer.answerWith([&seenIcon](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        seenIcon = box ? int(box->icon()) : -1;
        if (box)
            box->accept();
    });
    newUpdateChecker checker;
    checker.setServiceUrl(server.url());
    QSignalSpy spy(&checker, &newUpdateChecker::versionAvailable);
    checker.checkForUpdates("QZW1", current, -1, true);
    QTRY_COMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Query for update successful."));
    QCOMPARE(answerer.seen().first().informativeText, informative);
    QCOMPARE(seenIcon, icon);
    // In interactive mode the result goes only to the box, and versionAvailable is not emitted.
    QCOMPARE(spy.size(), 0);
}

void TestNewUpdateChecker::failedRequest()
{
    // A port nobody listens on: the connection is refused.
    quint16 closedPort = 0;
    {
        // The probe takes a free port and releases it when the block ends, so connecting to that
        // port is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    for (bool interactive : {false, true}) {
        DialogAnswerer answerer;
        newUpdateChecker checker;
        checker.setServiceUrl(url);
        QSignalSpy errors(&checker, &newUpdateChecker::networkReplyError);
        QSignalSpy versions(&checker, &newUpdateChecker::versionAvailable);
        checker.checkForUpdates("QZW1", "4.2.0", -1, interactive);
        QTRY_COMPARE(errors.size(), 1);
        // The reply error is passed on as the signal's first argument.
        QCOMPARE(errors.first().first().value<QNetworkReply::NetworkError>(), QNetworkReply::ConnectionRefusedError);
        if (interactive) {
            QTRY_COMPARE(answerer.count(), 1);
            QCOMPARE(answerer.seen().first().text, QStringLiteral("Query for update has failed."));
            QVERIFY(answerer.seen().first().informativeText.startsWith("No connection to http://127.0.0.1:"));
        } else {
            // Without interaction a failure opens no box; the wait gives a box time to appear
            // before the count is checked.
            QTest::qWait(300);
            QCOMPARE(answerer.count(), 0);
        }
        QCOMPARE(versions.size(), 0);
    }
}

void TestNewUpdateChecker::nothingSentWithoutService()
{
    StandInServer server;
    DialogAnswerer answerer;
    {
        // No address in the settings: the check at start sends nothing and says nothing.
        newUpdateChecker checker;
        checker.checkForUpdates("QZW1", "4.2.0", -1, false);
        QTest::qWait(300);
        QCOMPARE(answerer.count(), 0);
    }
    {
        // A check the user asked for says why nothing happens.
        newUpdateChecker checker;
        checker.checkForUpdates("QZW1", "4.2.0", -1, true);
        QTRY_COMPARE(answerer.count(), 1);
        QCOMPARE(answerer.seen().first().informativeText, QStringLiteral("No update service is configured."));
    }
    QCOMPARE(server.connections, 0);

    // The address comes from the application settings.
    GuiHelper::saveSetting("General", "UpdateServiceUrl", server.url().toString());
    QCOMPARE(newUpdateChecker::configuredServiceUrl(), server.url());
    newUpdateChecker configured;
    configured.checkForUpdates("QZW1", "4.2.0", -1, false);
    QTRY_COMPARE(server.bodies.size(), 1);
    GuiHelper::saveSetting("General", "UpdateServiceUrl", QString());
}

void TestNewUpdateChecker::serviceAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    // https is accepted for any host, but plain http only for loopback addresses or the name
    // localhost; other schemes and an https URL without a host are refused.
    QTest::newRow("https") << "https://updates.example.org" << true;
    QTest::newRow("plain http") << "http://updates.example.org" << false;
    QTest::newRow("loopback v4") << "http://127.0.0.1:8080" << true;
    QTest::newRow("loopback v6") << "http://[::1]:8080" << true;
    QTest::newRow("localhost") << "http://localhost:8080" << true;
    QTest::newRow("ftp") << "ftp://updates.example.org" << false;
    QTest::newRow("no host") << "https://" << false;
}

void TestNewUpdateChecker::serviceAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(newUpdateChecker::isAcceptableServiceUrl(QUrl(url)), accepted);
}

void TestNewUpdateChecker::oversizedAnswerIsDropped()
{
    StandInServer server;
    // The 40000-character padding entry pushes the answer past the worker's limit, as the next
    // line checks.
    server.answer = serviceAnswer(8202, 1, {{"QZW1-10", encoded(5, 0, 0)}, {"PAD", QString(40000, 'p')}});
    QVERIFY(server.answer.size() > NewUpdateCheckerWorker::maxReplySize);
    DialogAnswerer answerer;
    newUpdateChecker checker;
    checker.setServiceUrl(server.url());
    QSignalSpy versions(&checker, &newUpdateChecker::versionAvailable);
    checker.checkForUpdates("QZW1", "4.2.0", -1, true);
    // Treated like an answer that never came.
    QTRY_COMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Query for update has failed."));
    QCOMPARE(versions.size(), 0);
}

void TestNewUpdateChecker::olderChecker_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("newer");

    const QString success = QStringLiteral("Query for update successful.");
    const QString failed = QStringLiteral("Query for update has failed.");
    const QString invalid = QStringLiteral("Invalid data received from update server:");
    // The older service answers in plain "product:version" text, and a trailing newline is
    // tolerated.
    QTest::newRow("newer") << QByteArray("QZW1:4.2.1") << "4.2.0" << success << "New version 4.2.1 is available."
                           << int(QMessageBox::Information) << true;
    QTest::newRow("same") << QByteArray("QZW1:4.2.0\n") << "4.2.0" << success
                          << "No new version available. Version 4.2.0 is current version."
                          << int(QMessageBox::Warning) << false;
    // "4.2" is completed to "4.2.0" before the comparison.
    QTest::newRow("short version") << QByteArray("QZW1:4.2.0") << "4.2" << success
                                   << "No new version available. Version 4.2.0 is current version."
                                   << int(QMessageBox::Warning) << false;
    QTest::newRow("other product") << QByteArray("OTHER:9.9.9") << "4.2.0" << failed << invalid
                                   << int(QMessageBox::Warning) << false;
    QTest::newRow("no version line") << QByteArray("<html>not found</html>") << "4.2.0" << failed << invalid
                                     << int(QMessageBox::Warning) << false;
    // Padding with maxReplySize spaces makes the answer 10 bytes longer than the limit, so it is
    // refused even though it starts with a valid line.
    QTest::newRow("oversized") << "QZW1:9.9.9" + QByteArray(UpdateChecker::maxReplySize, ' ') << "4.2.0" << failed
                               << invalid << int(QMessageBox::Warning) << false;
}

void TestNewUpdateChecker::olderChecker()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, version);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QFETCH(int, icon);
    QFETCH(bool, newer);
    // Each row runs twice: once with a box for the user, and once silently.
    for (bool silent : {false, true}) {
        StandInServer server;
        server.answer = answer;
        DialogAnswerer answerer;
        int seenIcon = -1;
        answerer.answerWith([&seenIcon](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            seenIcon = box ? int(box->icon()) : -1;
            if (box)
                box->accept();
        });
        // The checker deletes itself after the query, so a QPointer is used to watch it become
        // null instead of holding a dangling pointer.
        QPointer<UpdateChecker> checker = new UpdateChecker;
        checker->setServiceUrl(server.url());
        QSignalSpy spy(checker.data(), &UpdateChecker::newVersion);
        checker->queryForUpdates("QZW1", version, silent);
        // One query, then the checker is gone.
        QTRY_VERIFY(!checker);
        // The older checker asks for the product's own file, /versioninfo/QZW1.info.
        QCOMPARE(server.paths, QStringList{"/versioninfo/QZW1.info"});
        if (silent) {
            QCOMPARE(answerer.count(), 0);
            // In silent mode only a newer version is reported, through newVersion, with the same
            // text the box would show; failures go unseen.
            QCOMPARE(spy.size(), newer ? 1 : 0);
            if (newer)
                QCOMPARE(spy.first().first().toString(), informative);
        } else {
            QCOMPARE(answerer.count(), 1);
            QCOMPARE(answerer.seen().first().title, QStringLiteral("Update Check"));
            QCOMPARE(answerer.seen().first().text, text);
            QCOMPARE(answerer.seen().first().informativeText, informative);
            QCOMPARE(seenIcon, icon);
            QCOMPARE(spy.size(), 0);
        }
    }
}

void TestNewUpdateChecker::olderCheckerSendsNothingWithoutService()
{
    StandInServer server;
    DialogAnswerer answerer;
    // Of the two runs only the non-silent one says that no service is configured, hence a single
    // box.
    for (bool silent : {true, false}) {
        QPointer<UpdateChecker> checker = new UpdateChecker;
        checker->queryForUpdates("QZW1", "4.2.0", silent);
        QTRY_VERIFY(!checker);
    }
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().informativeText, QStringLiteral("No update service is configured."));
    QCOMPARE(server.connections, 0);

    GuiHelper::saveSetting("General", "UpdateServiceUrl", server.url().toString());
    // This query is silent, so the only sign of it is the request path the server records.
    UpdateChecker *configured = new UpdateChecker;
    configured->queryForUpdates("QZW1", "4.2.0", true);
    QTRY_COMPARE(server.paths.size(), 1);
    GuiHelper::saveSetting("General", "UpdateServiceUrl", QString());
}

void TestNewUpdateChecker::olderCheckerFailedRequest()
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    DialogAnswerer answerer;
    QPointer<UpdateChecker> checker = new UpdateChecker;
    checker->setServiceUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
    checker->queryForUpdates("QZW1", "4.2.0", false);
    QTRY_VERIFY(!checker);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Query for update has failed."));
    // The failure text names the full URL that was tried, including the port and the info file
    // path.
    QCOMPARE(answerer.seen().first().informativeText,
             QStringLiteral("No connection to http://127.0.0.1:%1/versioninfo/QZW1.info").arg(closedPort));
}

void TestNewUpdateChecker::olderCheckerKeepsTheProductInOneSegment()
{
    StandInServer server;
    server.answer = "x";
    QPointer<UpdateChecker> checker = new UpdateChecker;
    checker->setServiceUrl(server.url());
    checker->queryForUpdates("../a/b?c", "4.2.0", true);
    QTRY_VERIFY(!checker);
    // The product code is percent-encoded, "/" as %2F and "?" as %3F, so it stays one path segment
    // under /versioninfo.
    QCOMPARE(server.paths, QStringList{"/versioninfo/..%2Fa%2Fb%3Fc.info"});
}

QTEST_MAIN(TestNewUpdateChecker)
#include "tst_newupdatechecker.moc"
