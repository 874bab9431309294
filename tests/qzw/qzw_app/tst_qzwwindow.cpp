#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Starts the real GUI program on a private X server, takes a picture of its main window and
// ends it by its process id. The picture stays in the build folder.
class TestQzwWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void mainWindowOnScreen();

private:
    QString runTool(const QString &program, const QStringList &arguments);
    // A private X server on a free number, in xServer and display; the reasons for the numbers
    // given up on go to refused.
    bool startServer(QStringList *refused);
    void stopServer();

    QProcess xServer;
    QString display;
};

QString TestQzwWindow::runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000))
        return QString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

bool TestQzwWindow::startServer(QStringList *refused)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    // A display number nobody uses, picked at random so that two tests starting together (of
    // this build or of another clone) seldom try the same one. The number is ours only once
    // its lock file names our server, and it is used only once the server answers a client.
    // A socket file alone may be the other server's, or ours before it listens: the program
    // then could not connect and ended at once. Otherwise another number is tried.
    display.clear();
    for (int tries = 0; tries < 8; ++tries) {
        QList<int> free;
        for (int n = 140; n < 240; ++n)
            if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                free << n;
        if (free.isEmpty())
            break;
        const int number = free.at(QRandomGenerator::global()->bounded(int(free.size())));
        const QString lockFile = QStringLiteral("/tmp/.X%1-lock").arg(number);
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        xServer.start(xvfb, {QStringLiteral(":%1").arg(number), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!xServer.waitForStarted(10000)) {
            *refused << QStringLiteral(":%1 did not start").arg(number);
            continue;
        }
        const auto owned = [&] {
            QFile lock(lockFile);
            if (!lock.open(QIODevice::ReadOnly) || lock.readAll().trimmed().toLongLong() != xServer.processId()
                || !QFile::exists(socket))
                return false;
            // xwininfo names the root window only when it could connect.
            return runTool("xwininfo", {"-display", QStringLiteral(":%1").arg(number), "-root"}).contains("Window id");
        };
        QDeadlineTimer deadline(20000);
        while (xServer.state() == QProcess::Running && !owned() && !deadline.hasExpired())
            QTest::qWait(50);
        if (xServer.state() == QProcess::Running && owned()) {
            display = QStringLiteral(":%1").arg(number);
            qInfo().noquote() << "X server" << xServer.processId() << "on" << display;
            return true;
        }
        *refused << QStringLiteral(":%1 was not ours or did not answer").arg(number);
        stopServer();
    }
    return false;
}

void TestQzwWindow::stopServer()
{
    if (xServer.state() == QProcess::NotRunning)
        return;
    xServer.terminate();
    if (!xServer.waitForFinished(10000)) {
        xServer.kill();
        xServer.waitForFinished(10000);
    }
}

void TestQzwWindow::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable("Xvfb").isEmpty(), "Xvfb is not installed (scripts/setup installs it)");
    QVERIFY2(!QStandardPaths::findExecutable("xwininfo").isEmpty(), "xwininfo is not installed");
    QVERIFY2(!QStandardPaths::findExecutable("import").isEmpty(), "ImageMagick is not installed");
    QStringList refused;
    QVERIFY2(startServer(&refused), qPrintable("test infrastructure: no X server of this test could be started: " + refused.join("; ")));
}

void TestQzwWindow::cleanupTestCase()
{
    stopServer();
}

void TestQzwWindow::mainWindowOnScreen()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(folder).toLower());
        QVERIFY(QDir().mkpath(path));
        environment.insert(folder, path);
    }
    const QString runtime = home.filePath("runtime");
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // No session bus: without an address the program's accessibility bridge starts one through
    // dbus-launch, tied to this display. That daemon outlived the test with its output channels,
    // and ctest waited on them until its time-out.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));

    QProcess program;
    // Read here and shown at the end, so that nothing the program starts holds the test's own
    // output open.
    program.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    const auto showOutput = qScopeGuard([&program, &output] {
        output += program.readAll();
        if (!output.trimmed().isEmpty())
            qInfo().noquote() << "qzw:" << output.trimmed();
    });
    const QString title = QStringLiteral("\"vorlin - J1939 Zymoplan 4.2.0\"");
    bool shown = false;
    QStringList refused;
    // A program that cannot connect to the server ends at once: the display was lost to
    // another server (the test's infrastructure, not the program), so it starts on a new one.
    // Anything else the program does is not tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        environment.insert("DISPLAY", display);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QZW_BIN_DIR "/qzw"), {});
        QVERIFY(program.waitForStarted(30000));
        // A minute by the clock, not by tries (QTRY counts tries, and each asks the X server),
        // and no longer than the program runs.
        for (QDeadlineTimer deadline(60000); !shown && !deadline.hasExpired() && program.state() == QProcess::Running;) {
            shown = runTool("xwininfo", {"-display", display, "-root", "-tree"}).contains(title);
            if (!shown)
                QTest::qWait(200);
        }
        if (program.state() == QProcess::Running)
            break;
        program.waitForFinished(10000);
        const QByteArray said = program.readAll();
        output += said;
        if (!said.contains("could not connect to display"))
            break;
        refused << display + QStringLiteral(" refused the program");
        stopServer();
        QVERIFY2(startServer(&refused), qPrintable("test infrastructure: no X server of this test could be started: " + refused.join("; ")));
    }
    QVERIFY2(program.state() == QProcess::Running,
             qPrintable(QStringLiteral("qzw ended with exit code %1 before its window showed (%2)")
                            .arg(program.exitCode())
                            .arg(refused.isEmpty() ? QStringLiteral("first display") : refused.join("; "))));
    QVERIFY2(shown, "the main window did not show within a minute");
    const qint64 pid = program.processId();
    QVERIFY(pid > 0);

    const QString picture = QDir(QStringLiteral(QZW_BIN_DIR "/..")).absoluteFilePath("qzw_main_window.png");
    QFile::remove(picture);
    // Give the window its first paint before the picture is taken.
    QTest::qWait(1500);
    runTool("import", {"-display", display, "-window", "root", picture});
    QImage image(picture);
    QVERIFY2(!image.isNull(), qPrintable("no picture at " + picture));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    // Menus, page titles and their text give many colours; an empty screen gives one.
    QVERIFY2(colours.size() > 8, qPrintable(QString::number(colours.size()) + " colours only"));

    // The tool bar below the menu bar shows coloured icons; without them it holds grey text only.
    const QString info = runTool("xwininfo", {"-display", display, "-name", title.mid(1, title.size() - 2)});
    const auto field = [&info](const QString &name) {
        const QRegularExpressionMatch match = QRegularExpression(name + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    const QRect window(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    QVERIFY2(window.width() > 0, qPrintable("no geometry of the main window: " + info));
    const QRect toolBar = QRect(window.x(), window.y(), window.width(), 90).intersected(image.rect());
    int coloured = 0;
    for (int y = toolBar.top(); y <= toolBar.bottom(); ++y)
        for (int x = toolBar.left(); x <= toolBar.right(); ++x) {
            const QColor colour(image.pixel(x, y));
            const int spread = qMax(colour.red(), qMax(colour.green(), colour.blue()))
                               - qMin(colour.red(), qMin(colour.green(), colour.blue()));
            if (spread > 60)
                ++coloured;
        }
    QVERIFY2(coloured > 200, qPrintable(QString::number(coloured) + " coloured pixels in the tool bar area"));

    // Ended by its process id, as a script would.
    QVERIFY(QProcess::execute("kill", {"-TERM", QString::number(pid)}) == 0);
    QVERIFY(program.waitForFinished(30000));
}

QTEST_GUILESS_MAIN(TestQzwWindow)
#include "tst_qzwwindow.moc"
