/*
 * Tests an application class whose notify catches exceptions thrown by event handlers, on any
 * thread. For each one it shows an "Out of memory" box on the GUI thread, calls the stop function,
 * ends exec with 1 for bad_alloc, 2 for runtime_error and 3 for anything else, and releases an
 * emergency memory reserve only once. It also tests how the exact, case-sensitive command-line
 * switches choose a debug output type. A probe process checks the console log format and that
 * lines from several threads do not mix. Further tests check accessibility children of scroll
 * areas and tables, and that Tab leaves a table. main builds the application first, because every
 * test casts qApp to it.
 */
#include "dialoganswerer.h"
#include "emergencyreserve_p.h"
#include "vorlinbaseapplication.h"

#include <QDirIterator>
#include <QAccessible>
#include <QProcess>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <new>
#include <stdexcept>

namespace {

// Throws from its event handler what the test asks for.
class Thrower : public QObject
{
public:
    enum Kind { BadAlloc, RuntimeError, Int };
    explicit Thrower(Kind kind)
        : kind(kind)
    {
    }
    // Only User events throw; every other event goes to QObject, so the object still handles Qt's
    // own events such as deferred deletion.
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        switch (kind) {
        case BadAlloc:
            throw std::bad_alloc();
        case RuntimeError:
            throw std::runtime_error("broken");
        case Int:
            throw 42;
        }
        return true;
    }
    Kind kind;
};

// The box text must match this character for character, including its line breaks.
const char outOfMemoryText[] = "The application run out of memory.\n"
                               "This could occure when handling a large amount of data.\n"
                               "Please check the performance settings in the settings dialog.\n\n"
                               "The application will close now.";

} // namespace

class TestVorlinBaseApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoExceptionsReleaseReserveOnce();
    void switches_data();
    void switches();
    void debugOutput_data();
    void debugOutput();
    void linesOfThreadsDoNotInterleave();
    void escapedException_data();
    void escapedException();
    void exceptionOnWorkerThreadShowsBoxOnGuiThread();
    void scrollAreaChildrenAreBounded();
    void cellWidgetsAreChildrenOfTheirTable();
    void tabLeavesTables_data();
    void tabLeavesTables();
};

void TestVorlinBaseApplication::twoExceptionsReleaseReserveOnce()
{
    auto *app = static_cast<VorlinBaseApplication *>(qApp);
    int stops = 0;
    // The stop function counts its calls through a reference to a local variable, so it is cleared
    // again at the end of the test.
    app->setStopFunction([&stops] { ++stops; });
    QVERIFY(glimmet_private::emergencyReserveHeld());

    DialogAnswerer answerer;
    Thrower thrower(Thrower::RuntimeError);
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        // Each exception ends exec with 2 for runtime_error, and the loop can be started again for
        // the second round.
        QCOMPARE(app->exec(), 2);
    }
    QCOMPARE(answerer.count(), 2);
    QCOMPARE(stops, 2);
    // Both exceptions called the stop function, but the reserve was freed only once. A later
    // release reports false because nothing is left.
    QVERIFY(!glimmet_private::emergencyReserveHeld());
    QVERIFY(!glimmet_private::releaseEmergencyReserve());
    // Clearing the function keeps later exceptions from calling a lambda whose captured counter no
    // longer exists.
    app->setStopFunction({});
}

void TestVorlinBaseApplication::switches_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("type");

    // "qzw" stands in the program-name position and is never read as a switch.
    QTest::newRow("none") << QStringList{"qzw"} << int(DebugCrashHandler::NoOutput);
    // Console output wins over the log file in either order.
    QTest::newRow("log then console") << QStringList{"qzw", "--debug-log", "--with-debug"}
                                      << int(DebugCrashHandler::ConsoleOutput);
    QTest::newRow("console then log") << QStringList{"qzw", "--with-debug", "--debug-log"}
                                      << int(DebugCrashHandler::ConsoleOutput);
    QTest::newRow("log") << QStringList{"qzw", "--debug-log"} << int(DebugCrashHandler::LogFileOutput);
    // --debug-standard outranks --with-debug.
    QTest::newRow("console and standard") << QStringList{"qzw", "--debug-standard", "--with-debug"}
                                          << int(DebugCrashHandler::StandardDebug);
    QTest::newRow("detailed") << QStringList{"qzw", "--debug-detailed"} << int(DebugCrashHandler::StandardDebug);
    // --instrument-functions outranks the other switches.
    QTest::newRow("instrument wins") << QStringList{"qzw", "--instrument-functions", "--with-debug"}
                                     << int(DebugCrashHandler::InstrumentFunctions);
    // Switches must match exactly: other letter case, a value suffix or a path that contains the
    // switch text all count as no switch.
    QTest::newRow("other case") << QStringList{"qzw", "--With-Debug", "--DEBUG-LOG"} << int(DebugCrashHandler::NoOutput);
    QTest::newRow("with value") << QStringList{"qzw", "--with-debug=1"} << int(DebugCrashHandler::NoOutput);
    QTest::newRow("project path only") << QStringList{"qzw", "/tmp/--with-debug"} << int(DebugCrashHandler::NoOutput);
}

void TestVorlinBaseApplication::switches()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, type);
    QCOMPARE(int(VorlinBaseApplication::debugHandlingTypeForArguments(arguments)), type);
}

void TestVorlinBaseApplication::debugOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("console");

    // These lists hold only switches, because QProcess passes the program separately.
    QTest::newRow("default") << QStringList{} << false;
    QTest::newRow("with-debug") << QStringList{"--with-debug"} << true;
    QTest::newRow("log and console") << QStringList{"--with-debug", "--debug-log"} << true;
    QTest::newRow("console and standard") << QStringList{"--with-debug", "--debug-standard"} << false;
    QTest::newRow("log only") << QStringList{"--debug-log"} << false;
    QTest::newRow("other case") << QStringList{"--WITH-DEBUG"} << false;
    QTest::newRow("instrument functions") << QStringList{"--instrument-functions"} << false;
}

// The probe writes debug message x and warning w; with console output each is one line
// "Time: hh:mm:ss.zzz: " and the text, otherwise nothing is written anywhere.
void TestVorlinBaseApplication::debugOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, console);

    // A fresh home and fresh XDG directories keep the probe's files in this temporary folder. The
    // file check below then sees only what this run wrote.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    env.insert("XDG_DOCUMENTS_DIR", home.filePath("Documents"));
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(QZW_BIN_DIR "/glimmet_debugprobe"), arguments);
    QVERIFY(probe.waitForFinished(60000));
    QCOMPARE(probe.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(probe.readAllStandardError());
    // No row may write anything to standard output.
    QCOMPARE(probe.readAllStandardOutput(), QByteArray());

    if (console) {
        // SkipEmptyParts drops the empty piece after the final newline.
        const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 2, qPrintable(err));
        const QRegularExpression line("^Time: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: (.*)$");
        for (const QString &l : lines)
            QVERIFY2(line.match(l).hasMatch(), qPrintable(l));
        QCOMPARE(line.match(lines.at(0)).captured(1), QStringLiteral("x"));
        QCOMPARE(line.match(lines.at(1)).captured(1), QStringLiteral("w"));
    } else {
        QCOMPARE(err, QString());
        // Only the crash-report folder exists, and without consent it stays empty.
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        QStringList found;
        while (files.hasNext())
            found << files.next();
        QCOMPARE(found, QStringList());
    }
}

void TestVorlinBaseApplication::linesOfThreadsDoNotInterleave()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(QZW_BIN_DIR "/glimmet_debugprobe"), {"--with-debug", "--probe-threads"});
    QVERIFY(probe.waitForFinished(60000));
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    // A line is accepted only as a whole: a thread message, x, w, or text ending in "Line: N".
    // Output from two threads mixed into one line would fail the anchored pattern.
    const QRegularExpression line("^Time: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: (thread \\d message \\d+ with some text.*|x|w|.*Line: \\d+)$");
    int threadLines = 0;
    for (const QString &l : lines) {
        QVERIFY2(line.match(l).hasMatch(), qPrintable(l));
        threadLines += l.contains("thread ");
    }
    // Exactly 800 thread lines must arrive, none lost or split.
    QCOMPARE(threadLines, 800);
}

void TestVorlinBaseApplication::escapedException_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("bad_alloc") << int(Thrower::BadAlloc) << 1;
    QTest::newRow("runtime_error") << int(Thrower::RuntimeError) << 2;
    QTest::newRow("int") << int(Thrower::Int) << 3;
}

void TestVorlinBaseApplication::escapedException()
{
    QFETCH(int, kind);
    QFETCH(int, exitCode);

    auto *app = static_cast<VorlinBaseApplication *>(qApp);
    DialogAnswerer answerer;
    Thrower thrower{Thrower::Kind(kind)};
    bool notified = false;
    // notify is called from inside the running loop, so the handler can end exec. It must still
    // return true after catching.
    QTimer::singleShot(0, app, [&] {
        QEvent event(QEvent::User);
        notified = app->notify(&thrower, &event);
    });
    QCOMPARE(app->exec(), exitCode);
    QVERIFY(notified);
    QCOMPARE(answerer.count(), 1);
    // All three kinds of exception show the same out-of-memory box with a single OK button.
    const DialogAnswerer::Seen &box = answerer.seen().first();
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.title, QStringLiteral("Out of memory"));
    QCOMPARE(box.text, QString::fromLatin1(outOfMemoryText));
    QCOMPARE(box.buttons, QStringList{"OK"});
    QCOMPARE(box.pressed, QStringLiteral("OK"));
}

void TestVorlinBaseApplication::exceptionOnWorkerThreadShowsBoxOnGuiThread()
{
    auto *app = static_cast<VorlinBaseApplication *>(qApp);
    DialogAnswerer answerer;
    QThread worker;
    auto *thrower = new Thrower(Thrower::BadAlloc);
    thrower->moveToThread(&worker);
    connect(&worker, &QThread::finished, thrower, &QObject::deleteLater);
    worker.start();
    // The event is delivered on the worker thread, yet the box is counted and exec ends with 1 on
    // the GUI thread.
    QCoreApplication::postEvent(thrower, new QEvent(QEvent::User));
    QCOMPARE(app->exec(), 1);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Out of memory"));
    // The thread is stopped and joined before the QThread object goes out of scope, because
    // destroying a running QThread aborts the program.
    worker.quit();
    QVERIFY(worker.wait(60000));
}

void TestVorlinBaseApplication::scrollAreaChildrenAreBounded()
{
    QScrollArea area;
    auto *contents = new QWidget;
    // Contents larger than the 100 x 100 area make the scroll area show scroll bars.
    contents->setMinimumSize(400, 400);
    area.setWidget(contents);
    area.resize(100, 100);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&area);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Client);
    const int count = accessible->childCount();
    QVERIFY(count >= 1);
    // A client that asks again after a scroll bar went must get nothing, not a stray object.
    QCOMPARE(accessible->child(count), nullptr);
    QCOMPARE(accessible->child(-1), nullptr);
    QVERIFY(accessible->child(0));
    // child and indexOfChild must agree for a valid index.
    QCOMPARE(accessible->indexOfChild(accessible->child(0)), 0);
}

void TestVorlinBaseApplication::cellWidgetsAreChildrenOfTheirTable()
{
    QTableWidget table(3, 2);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Data Type")));
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("UNSIGNED8"), QStringLiteral("UNSIGNED16")});
    combo->setAccessibleName(QStringLiteral("Data Type"));
    auto *spin = new QSpinBox;
    spin->setAccessibleName(QStringLiteral("Time"));
    auto *hidden = new QSpinBox;
    table.setCellWidget(0, 1, combo);
    table.setCellWidget(1, 1, spin);
    table.setCellWidget(2, 1, hidden);
    // The widget in this hidden row must not appear among the accessible children.
    table.setRowHidden(2, true);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&table);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Table);
    // Qt's cells stay as they were, the table interface included.
    QAccessibleTableInterface *cells = accessible->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), 3);
    QCOMPARE(cells->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Data Type"));

    // The widgets in shown rows follow the cells, top to bottom; the hidden row's does not.
    const int count = accessible->childCount();
    // The cell widgets come after the cells, so the shown ones are the last two children.
    QAccessibleInterface *first = accessible->child(count - 2);
    QAccessibleInterface *second = accessible->child(count - 1);
    QVERIFY(first && second);
    QCOMPARE(first->object(), static_cast<QObject *>(combo));
    QCOMPARE(first->text(QAccessible::Value), QStringLiteral("UNSIGNED8"));
    QCOMPARE(second->object(), static_cast<QObject *>(spin));
    QCOMPARE(second->text(QAccessible::Name), QStringLiteral("Time"));
    QCOMPARE(accessible->indexOfChild(first), count - 2);
    QCOMPARE(accessible->indexOfChild(second), count - 1);
    QCOMPARE(accessible->child(count), nullptr);
    // A point just inside the spin box must resolve to its child interface.
    QCOMPARE(accessible->childAt(spin->mapToGlobal(QPoint(2, 2)).x(), spin->mapToGlobal(QPoint(2, 2)).y()),
             second);

    // A cell widget that goes leaves no child behind.
    table.removeCellWidget(1, 1);
    // Removing the widget lowers the count by one, and the old last index becomes null.
    QCOMPARE(accessible->childCount(), count - 1);
    QCOMPARE(accessible->child(count - 1), nullptr);
}

void TestVorlinBaseApplication::tabLeavesTables_data()
{
    // Where the focus is in the table, the key, the control it must reach.
    QTest::addColumn<QString>("from");
    // true means Tab, false means Shift+Tab sent as Backtab.
    QTest::addColumn<bool>("forward");
    QTest::newRow("table, Tab") << "table" << true;
    QTest::newRow("table, Shift+Tab") << "table" << false;
    QTest::newRow("last cell, Tab") << "last cell" << true;
    QTest::newRow("open editor, Tab") << "editor" << true;
    QTest::newRow("open editor, Shift+Tab") << "editor" << false;
    QTest::newRow("check box in a cell, Tab") << "cell widget" << true;
}

void TestVorlinBaseApplication::tabLeavesTables()
{
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit;
    auto *table = new QTableWidget(2, 2);
    auto *after = new QPushButton(QStringLiteral("After"));
    layout->addWidget(before);
    layout->addWidget(table);
    layout->addWidget(after);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            table->setItem(row, column, new QTableWidgetItem(QStringLiteral("%1%2").arg(row).arg(column)));
    auto *box = new QCheckBox;
    table->setCellWidget(0, 1, box);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Tab key navigation is off, so Tab moves focus out of the table instead of to the next cell.
    QVERIFY(!table->tabKeyNavigation());

    table->setFocus();
    // The "last cell" row starts at (1, 1); every other row starts at (0, 0).
    table->setCurrentCell(from == QLatin1String("last cell") ? 1 : 0, from == QLatin1String("last cell") ? 1 : 0);
    QWidget *focused = table;
    if (from == QLatin1String("editor")) {
        // Opening the editor on (1, 0) moves focus to a line edit inside the table.
        table->editItem(table->item(1, 0));
        focused = QApplication::focusWidget();
        QVERIFY(focused && focused != table && table->isAncestorOf(focused));
        auto *edit = qobject_cast<QLineEdit *>(focused);
        QVERIFY(edit);
        edit->setText(QStringLiteral("typed"));
    } else if (from == QLatin1String("cell widget")) {
        box->setFocus();
        focused = box;
    }
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    QTest::keyClick(focused, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), forward ? static_cast<QWidget *>(after) : before);
    if (from == QLatin1String("editor"))
        QTRY_COMPARE(table->item(1, 0)->text(), QStringLiteral("typed"));

    // The arrow keys still walk the cells.
    table->setFocus();
    table->setCurrentCell(0, 0);
    // Down from (0, 0) must reach row 1 and keep focus on the table.
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(QApplication::focusWidget(), table);
}

int main(int argc, char **argv)
{
    // The application object must exist before qExec, because the tests cast qApp to this class.
    VorlinBaseApplication app(argc, argv, QStringLiteral("J1939 Zymoplan"), QStringLiteral("4.2.0"));
    TestVorlinBaseApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vorlinbaseapplication.moc"
