/*
 * Checks the SQL console dialog by driving its widgets: a statement goes into the input box, the
 * run button is clicked, and the text added to the log box is compared. The helper run takes a
 * snapshot of the log before the click and returns only what was added, so each case sees just its
 * own output even when the dialog opened with a restored log. One database, built once with node 1
 * added, serves every test. init removes the log file first, so each test starts with no saved
 * log.
 */
#include "debugconsoledialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The widgets are found by the object names of the dialog's form: plainTextEdit is the log,
// plainTextEdit_2 the statement input, pushButton runs the statement and pushButton_2 is the
// script command button.
QString log(DebugConsoleDialog &dialog)
{
    return dialog.findChild<QPlainTextEdit *>("plainTextEdit")->toPlainText();
}

QString run(DebugConsoleDialog &dialog, const QString &statement)
{
    const QString before = log(dialog);
    dialog.findChild<QPlainTextEdit *>("plainTextEdit_2")->setPlainText(statement);
    dialog.findChild<QPushButton *>("pushButton")->click();
    // The log only grows, so cutting off the first before.size() characters leaves just the lines
    // this click wrote.
    return log(dialog).mid(before.size());
}

} // namespace

class TestDebugConsoleDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void statements_data();
    void statements();
    void refusedStatements_data();
    void refusedStatements();
    void logSurvives();
    void scriptCommandAndDatabaseLine();

private:
    // Shared by all rows and tests, so a refused statement that reached the database would show up
    // in later checks.
    ObjectDataBase database;
};

void TestDebugConsoleDialog::initTestCase()
{
    QVERIFY(database.createNewDataBase());
    QVERIFY(database.addNode(1, ObjectDataBase::NODE_DATA_T()));
}

void TestDebugConsoleDialog::init()
{
    QFile::remove(DebugConsoleDialog::logFilePath());
}

void TestDebugConsoleDialog::statements_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    // A log entry is the statement, a space and 1 on success, then one line per row with each
    // value followed by a space; nodes 0 and 1 come back here.
    QTest::newRow("node list") << "select nodeId from nodes"
                               << "select nodeId from nodes 1\n0 \n1 \n";
    // Only ten values of a row are logged: the twelve selected columns print as 1 to 10.
    QTest::newRow("twelve columns, ten shown") << "select 1,2,3,4,5,6,7,8,9,10,11,12"
                                               << "select 1,2,3,4,5,6,7,8,9,10,11,12 1\n1 2 3 4 5 6 7 8 9 10 \n";
    QTest::newRow("no rows") << "select nodeId from nodes where nodeId = 99"
                             << "select nodeId from nodes where nodeId = 99 1\n";
}

void TestDebugConsoleDialog::statements()
{
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    DebugConsoleDialog dialog;
    dialog.setDatabase(&database);
    QCOMPARE(run(dialog, statement), expected);
}

void TestDebugConsoleDialog::refusedStatements_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("error");
    QTest::newRow("wrong statement") << "selec nodeId from nodes" << "syntax error";
    QTest::newRow("attach") << "ATTACH DATABASE '/tmp/other.db' AS other" << "ATTACH";
    QTest::newRow("vacuum into") << "vacuum into '/tmp/copy.db'" << "VACUUM INTO";
    QTest::newRow("extension") << "select load_extension('/tmp/x.so')" << "LOAD_EXTENSION";
    QTest::newRow("second statement") << "select 1; drop table nodes" << "one statement";
}

void TestDebugConsoleDialog::refusedStatements()
{
    QFETCH(QString, statement);
    QFETCH(QString, error);
    DebugConsoleDialog dialog;
    dialog.setDatabase(&database);
    // SkipEmptyParts drops the empty piece after the final newline, so a refusal must give exactly
    // the header ending in 0 and one error line.
    const QStringList lines = run(dialog, statement).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), statement + " 0");
    QVERIFY2(lines.at(1).contains(error), qPrintable(lines.at(1)));
    // Node 1 still being there shows that the drop table after the semicolon did not run.
    QVERIFY(database.hasNode(1));
}

void TestDebugConsoleDialog::logSurvives()
{
    {
        DebugConsoleDialog dialog;
        QVERIFY(log(dialog).isEmpty());
        dialog.setDatabase(&database);
        run(dialog, "select nodeId from nodes");
    }
    // The file is checked once the first dialog's scope has ended; the second dialog then shows
    // its text, including the new DB set line that setDatabase wrote.
    QFile file(DebugConsoleDialog::logFilePath());
    QVERIFY(file.exists());
    QVERIFY(DebugConsoleDialog::logFilePath().endsWith("/zvqdebug.txt"));
    DebugConsoleDialog again;
    QCOMPARE(log(again), QStringLiteral("new DB set\nselect nodeId from nodes 1\n0 \n1 \n"));
    // Words inside texts are not taken for keywords.
    again.setDatabase(&database);
    QCOMPARE(run(again, "select 'attach; detach'"), QStringLiteral("select 'attach; detach' 1\nattach; detach \n"));
}

void TestDebugConsoleDialog::scriptCommandAndDatabaseLine()
{
    DebugConsoleDialog dialog;
    dialog.setDatabase(&database);
    // Each setDatabase call logs a line, even when the same database is set twice.
    dialog.setDatabase(&database);
    dialog.findChild<QPushButton *>("pushButton_2")->click();
    QCOMPARE(log(dialog), QStringLiteral("new DB set\nnew DB set\nexecute scriptCmd5: - remove limit\n"));
}

QTEST_MAIN(TestDebugConsoleDialog)
#include "tst_debugconsoledialog.moc"
