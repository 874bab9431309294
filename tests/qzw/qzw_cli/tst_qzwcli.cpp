// Runs the real console program on small projects and checks output and exit codes.
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class tst_QzwCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void failures_data();
    void failures();
    void helpListsOptionsInOrder();
    void saveAfterFailedCheck();
    void failedModifierStopsRun();

private:
    struct Result
    {
        int exitCode = -1;
        QString out;
    };
    Result run(const QStringList &arguments, const QString &workDir = QString());
    // A J1939 project without its J1939 configuration: the model check reports errors.
    QString makeUncheckedJ1939Project(const QString &folder);

    QString program;
    QTemporaryDir dir;
};

void tst_QzwCli::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));
    program = QStringLiteral(QZW_BIN_DIR "/qzw_cli");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    QVERIFY(dir.isValid());
}

tst_QzwCli::Result tst_QzwCli::run(const QStringList &arguments, const QString &workDir)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workDir.isEmpty() ? dir.path() : workDir);
    process.start();
    Result result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

QString tst_QzwCli::makeUncheckedJ1939Project(const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/j1939.zvqp");
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return QString();
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"));
    if (!db.saveDatabase(path))
        return QString();
    return path;
}

void tst_QzwCli::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("alsoPrinted");

    const QString missing = QStringLiteral("missing/none.zvqp");
    QTest::newRow("no arguments") << QStringList() << 4 << "Error - Parameter error." << "-project";
    QTest::newRow("help wins") << QStringList{"-project", missing, "-help"} << 0 << "" << "-stackpath";
    QTest::newRow("project last") << QStringList{"-save", "-project"} << 2 << "Error - No project specified."
                                  << "Project not given.";
    QTest::newRow("project missing") << QStringList{"-project", missing} << 3 << "Error - Open project failed." << "";
    QTest::newRow("project option is case-sensitive") << QStringList{"-Project", missing} << 2
                                                      << "Error - No project specified." << "";
    QTest::newRow("-save taken as project path") << QStringList{"-project", "-save"} << 3
                                                 << "Error - Open project failed." << "";
}

void tst_QzwCli::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, lastLine);
    QFETCH(QString, alsoPrinted);

    const QStringList before = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    const Result result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lastLine.isEmpty())
        QVERIFY(lines.isEmpty() || !lines.last().startsWith(QLatin1String("Error - ")));
    else
        QCOMPARE(lines.last(), lastLine);
    if (!alsoPrinted.isEmpty())
        QVERIFY2(result.out.contains(alsoPrinted), qPrintable(result.out));
    // Nothing is written when the run stops early.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
}

void tst_QzwCli::helpListsOptionsInOrder()
{
    const Result result = run({QStringLiteral("-help")});
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("J1939 Zymoplan 4.2.0 "));
    QStringList options;
    for (const QString &line : lines.mid(1))
        options << line.section(QLatin1Char('\t'), 1, 1);
    QCOMPARE(options, (QStringList{"-dbmod", "-import", "-project", "-s", "-save", "-stackpath"}));
    QVERIFY(!result.out.contains(QLatin1String("-help")));
}

void tst_QzwCli::saveAfterFailedCheck()
{
    const QString folder = dir.path() + QStringLiteral("/checkfails");
    const QString project = makeUncheckedJ1939Project(folder);
    QVERIFY(!project.isEmpty());
    QVERIFY(!QFile::exists(project + QStringLiteral(".bak")));

    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-save"), QStringLiteral("-s")});
    QCOMPARE(result.exitCode, 7);
    QVERIFY2(result.out.contains(QLatin1String("Error: ")), qPrintable(result.out));
    QVERIFY(!result.out.contains(QLatin1String("<strong>")));
    QCOMPARE(result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last(),
             QStringLiteral("Error - Check of model consistency returns error."));
    // Saved once: the backup holds the file as it was before.
    QVERIFY(QFile::exists(project + QStringLiteral(".bak")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/__zvqerrorlog.txt")));
}

void tst_QzwCli::failedModifierStopsRun()
{
    const QString folder = dir.path() + QStringLiteral("/dbmod");
    const QString project = makeUncheckedJ1939Project(folder);
    QVERIFY(!project.isEmpty());
    QFile small(folder + QStringLiteral("/mod.txt"));
    QVERIFY(small.open(QIODevice::WriteOnly));
    small.write("0123456789"); // ten bytes: refused
    small.close();

    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-dbmod"), small.fileName(),
                               QStringLiteral("-save")});
    QCOMPARE(result.exitCode, 11);
    QCOMPARE(result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last(),
             QStringLiteral("Error - Database modification failed."));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/__zvqerrorlog.txt")));
    QVERIFY(!QFile::exists(project + QStringLiteral(".bak")));
}

QTEST_GUILESS_MAIN(tst_QzwCli)
#include "tst_qzwcli.moc"
