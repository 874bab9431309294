// Runs the real console program on small projects and checks output and exit codes.
#include "climainapp.h"
#include "clioutputhandler.h"
#include "generation/abstractgenerator.h"
#include "corpuspath.h"
#include "generation/generatorfactory.h"
#include "database/objectdatabase.h"

#include "../generators/fixtures/generatorfixtures.h"
#include "../generators/fixtures/srdofixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

const QString examplePath = QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt");

// A small device description: one manufacturer object, and one object below the range that
// the console import takes (0x1000 to 0xFFFF).
const char importedDevice[] = R"([FileInfo]
FileVersion=1

[DeviceInfo]
VendorName=Import Vendor
ProductName=Import Device
NrOfRxPDO=0
NrOfTxPDO=0

[OptionalObjects]
SupportedObjects=1
1=0x0800

[ManufacturerObjects]
SupportedObjects=1
1=0x2345

[2345]
ParameterName=Imported value
ObjectType=0x7
DataType=0x0005
AccessType=rw
DefaultValue=7
PDOMapping=0

[0800]
ParameterName=Outside the range
ObjectType=0x7
DataType=0x0005
AccessType=rw
DefaultValue=1
PDOMapping=0
)";

// The same two objects as an object list.
const char importedList[] = "index,sub,objectcode,datatype,edsname,access,value\n"
                            "0x2345,0x00,VARIABLE,UNSIGNED8,Imported value,rw,7\n"
                            "0x0800,0x00,VARIABLE,UNSIGNED8,Outside the range,rw,1\n";

// Writes content over path in one call and returns true only when the file opened and every byte
// went out, so a short write fails. Empty content gives an empty file and true.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// SHA-256 of the whole file, used to tell whether a run changed a project. A file that cannot be
// opened gives an empty array, so two missing files compare equal and a missing file differs from
// any readable one.
QByteArray checksum(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Last non-empty line of a run's output. The trailing newline leaves an empty part that
// SkipEmptyParts drops, so "a\nb\n" gives "b". Empty output gives an empty string.
QString lastLine(const QString &out)
{
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

// True when every folder above path can be passed by other users.
bool reachableByOthers(const QString &path)
{
    // Starts at the folder that holds path, not at path itself: for "/tmp/t/x" it checks /tmp/t,
    // then /tmp, then /.
    QDir folder = QFileInfo(path).absoluteDir();
    while (true) {
        // Others need the execute right on a folder to pass through it, so one folder without it
        // ends the walk with false.
        if (!(QFileInfo(folder.absolutePath()).permissions() & QFileDevice::ExeOther))
            return false;
        // The root folder is checked before the walk stops, so a root without the right also gives
        // false.
        if (folder.isRoot())
            return true;
        folder.cdUp();
    }
}

} // namespace

// QtTest class whose private slots are test functions, run in declaration order. A slot ending in
// _data fills the rows that the slot of the same name without the suffix reads with QFETCH. Most
// tests start the built console program as a child process on a project copied below dir.
// runCopiesNoProjectState drives CLIMainApp inside this process.
class tst_QzwCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test. A failed check in it stops the whole test run.
    void initTestCase();
    void failures_data();
    void failures();
    void helpListsOptionsInOrder();
    void saveAfterFailedCheck_data();
    void saveAfterFailedCheck();
    void failedModifierStopsRun();
    void failingNameExpressionFailsTheCheck();
    void storedSignalFieldsFailTheCheck();
    void exampleGenerates();
    void virtualObjectGivesVobjDict();
    void settingsTheCheckRefuses_data();
    void settingsTheCheckRefuses();
    void settingsReachCompilingC_data();
    void settingsReachCompilingC();
    void unwritableOutputFolder();
    void importIntoExample();
    void exampleEdsIntoProjectWithoutObjects();
    void importOfGarbageFails_data();
    void importOfGarbageFails();
    void openFailureReasons_data();
    void openFailureReasons();
    void importBySuffix_data();
    void importBySuffix();
    void deviceFileOfRefusedObjectsFails_data();
    void deviceFileOfRefusedObjectsFails();
    void importDocText_data();
    void importDocText();
    void importRefusedByLine_data();
    void importRefusedByLine();
    void importIntoCarryingLine_data();
    void importIntoCarryingLine();
    void checkNamesContentOfAnotherProtocol();
    void csvCopyAndDeleteLines_data();
    void csvCopyAndDeleteLines();
    void optionGivenTwice_data();
    void optionGivenTwice();
    void stackPath_data();
    void stackPath();
    void srdoTemplate_data();
    void srdoTemplate();
    void noQtDiagnostics();
    void unconfirmedPostGenCommand();
    void failedSave();
    void modifierApplied();
    void modifierSettingInRange_data();
    void modifierSettingInRange();
    void hostileProjectIsData();
    void endedRunLeavesNoWorkingCopy_data();
    void endedRunLeavesNoWorkingCopy();
    void signalAtAnyMoment_data();
    void signalAtAnyMoment();
    void linksAreReplaced_data();
    void linksAreReplaced();
    void blankNameSavesAndReopens();
    void runCopiesNoProjectState();

private:
    // Outcome of one child run. exitCode stays -1 when the process did not finish within
    // runCommand's limit, or when it crashed or was ended by a signal. out and err hold standard
    // output and standard error, kept apart.
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs the program with the environment of the test process. An empty workDir means dir's
    // path, so relative paths in arguments resolve there.
    Result run(const QStringList &arguments, const QString &workDir = QString());
    // A folder below the test's folder named after prefix and the current data row.
    QString dataTagFolder(const QString &prefix) const;
    // A J1939 project without its J1939 configuration: the model check reports errors.
    QString makeUncheckedJ1939Project(const QString &folder);
    // A project file (text form) of line 0 only, of the type given ("" for none), empty of
    // content; J1939 settings stored as given.
    QString makeLineProject(const QString &folder, const QString &type, const QMap<QString, QString> &j1939 = {});
    // A copy of the bundled example in a folder of its own; empty when it cannot be made.
    QString copyExample(const QString &folder);
    // As copyExample, with settings stored (a "lineN" key adds line N with the value as its
    // type, "" for none).
    QString copyExampleWith(const QString &folder, const QMap<QString, QString> &settings);
    // As copyExample, with names whose expressions keep the run busy for its whole name budget.
    QString copySlowExample(const QString &folder);
    // gcc over text (a generated file of folder) with the run's gen_define.h and
    // gen_indication.h against the V4 stack stand-in.
    void compileGenerated(const QString &folder, const QString &file, const QString &text);
    // Shared starter behind run. It takes the executable explicitly so unwritableOutputFolder can
    // put setpriv or runuser in front of the program, and it takes the environment so tests can
    // redirect folders or Qt logging.
    Result runCommand(const QString &executable, const QStringList &arguments,
                      const QProcessEnvironment &environment, const QString &workDir);

    // Absolute path of the console program, set by initTestCase; every child run starts it.
    QString program;
    // Root folder for every test's files. QTemporaryDir deletes it, with everything below, when
    // the test object is destroyed. Tests share it, so each one works in a subfolder named after
    // the test or its data row.
    QTemporaryDir dir;
};

void tst_QzwCli::initTestCase()
{
    // The application and organization names decide QStandardPaths::AppLocalDataLocation, where
    // endedRunLeavesNoWorkingCopy and signalAtAnyMoment look for working copies. Name and version
    // also make up the first help line compared in helpListsOptionsInOrder.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));
    // QZW_BIN_DIR comes from the build, so the test runs the program built along with it.
    program = QStringLiteral(QZW_BIN_DIR "/qzw_cli");
    // Without an executable program every test would fail on its own; stopping here names the path
    // once.
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    QVERIFY(dir.isValid());
}

tst_QzwCli::Result tst_QzwCli::run(const QStringList &arguments, const QString &workDir)
{
    // Standard output and standard error are collected apart, so tests can check out without Qt's
    // messages mixed in.
    return runCommand(program, arguments, QProcessEnvironment::systemEnvironment(),
                      workDir.isEmpty() ? dir.path() : workDir);
}

QString tst_QzwCli::dataTagFolder(const QString &prefix) const
{
    // Row tags may hold blanks, hyphens and quotes, and each character outside A-Z, a-z and 0-9
    // becomes "_". With prefix "refused_" and the tag "node-ID function get-node" the folder is
    // dir/refused_node_ID_function_get_node.
    return dir.path() + QLatin1Char('/') + prefix
           + QString::fromLatin1(QTest::currentDataTag())
                 .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
}

QString tst_QzwCli::makeUncheckedJ1939Project(const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/j1939.zvqp");
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return QString();
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"));
    // Any failure returns an empty path, which callers reject with QVERIFY.
    if (!db.saveDatabase(path))
        return QString();
    return path;
}

QString tst_QzwCli::makeLineProject(const QString &folder, const QString &type, const QMap<QString, QString> &j1939)
{
    QDir().mkpath(folder);
    // The text form: opening a project database gives a line without a type one by its content.
    const QString path = folder + QStringLiteral("/line.zvqt");
    ObjectDataBase db;
    if (!db.createNewDataBase() || (!db.hasNode(0) && !db.addNode(0, ObjectDataBase::NODE_DATA_T())))
        return QString();
    // An empty type stores no line0type at all. importRefusedByLine expects such a line to be
    // reported as having no protocol.
    if (!type.isEmpty() && !db.setGeneralSetting(QStringLiteral("line0type"), type))
        return QString();
    // Each J1939 setting is stored as given, and the first one refused ends with an empty path.
    // importIntoCarryingLine passes cia510serversupport here.
    for (auto it = j1939.cbegin(); it != j1939.cend(); ++it) {
        if (!db.setJ1939Setting(it.key(), it.value()))
            return QString();
    }
    return db.saveDatabase(path) ? path : QString();
}

void tst_QzwCli::failures_data()
{
    // Columns: the program's arguments, the expected exit code, the expected last output line
    // (empty for a successful run) and a text that must appear somewhere in the output (empty to
    // skip that check).
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("alsoPrinted");

    // A relative path under dir that never exists. failures runs the program in dir, so the
    // message names the path as given.
    const QString missing = QStringLiteral("missing/none.zvqp");
    // Without any argument the run fails as a parameter error (4), and its usage text names
    // -project.
    QTest::newRow("no arguments") << QStringList() << 4 << "Error - Parameter error." << "-project";
    // -help decides the run even after a missing project: exit 0 and the option list, with no
    // attempt to open anything.
    QTest::newRow("help wins") << QStringList{"-project", missing, "-help"} << 0 << "" << "-stackpath";
    // -project as the last argument has no value, so the run reports no project (2) rather than an
    // open failure.
    QTest::newRow("project last") << QStringList{"-save", "-project"} << 2 << "Error - No project specified."
                                  << "Project not given.";
    QTest::newRow("project missing") << QStringList{"-project", missing} << 3 << "Error - Open project failed."
                                     << "The project file missing/none.zvqp does not exist.";
    // Options are matched with their case, so -Project is unknown and no project is given.
    QTest::newRow("project option is case-sensitive") << QStringList{"-Project", missing} << 2
                                                      << "Error - No project specified." << "";
    // The word after -project is taken as the path even when it looks like an option, so the file
    // "-save" is opened and the run fails with 3.
    QTest::newRow("-save taken as project path") << QStringList{"-project", "-save"} << 3
                                                 << "Error - Open project failed."
                                                 << "The project file -save does not exist.";
    QTest::newRow("help first") << QStringList{"-help", "-project", missing, "-save"} << 0 << "" << "-dbmod";
    QTest::newRow("help among unknown arguments") << QStringList{"--verbose", "-help", "x"} << 0 << "" << "-import";
    // Only a single leading dash makes an option here; --project is ignored like any unknown
    // argument.
    QTest::newRow("double-dash option not recognised") << QStringList{"--project", missing} << 2
                                                       << "Error - No project specified." << "Project not given.";
    // The open failure ends the run before -import or -stackpath are used, so the missing EDS file
    // is never reported.
    QTest::newRow("missing project with import and save")
        << QStringList{"-project", missing, "-import", "none.eds", "-stackpath", "stack", "-save"} << 3
        << "Error - Open project failed." << "The project file missing/none.zvqp does not exist.";
}

void tst_QzwCli::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, lastLine);
    QFETCH(QString, alsoPrinted);

    // Snapshot of dir before the run. The last check compares it again, to show that an early stop
    // writes nothing into the working folder.
    const QStringList before = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    const Result result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Rows that expect success allow no error line at the end, and they allow empty output.
    if (lastLine.isEmpty())
        QVERIFY(lines.isEmpty() || !lines.last().startsWith(QLatin1String("Error - ")));
    else
        QCOMPARE(lines.last(), lastLine);
    if (!alsoPrinted.isEmpty())
        QVERIFY2(result.out.contains(alsoPrinted), qPrintable(result.out));
    // Exactly one error line for a failure, none for success.
    QCOMPARE(result.out.count(QLatin1String("Error - ")), exitCode == 0 ? 0 : 1);
    // Exit 3 prints exactly two lines, e.g. "The project file missing/none.zvqp does not
    // exist.\nError - Open project failed.\n", so for these rows alsoPrinted must be the whole
    // reason line.
    if (exitCode == 3) // the reason, then the error line, nothing else
        QCOMPARE(result.out, alsoPrinted + QLatin1Char('\n') + lastLine + QLatin1Char('\n'));
    // Nothing is written when the run stops early.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
}

void tst_QzwCli::helpListsOptionsInOrder()
{
    const Result result = run({QStringLiteral("-help")});
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line is the application name and version set in initTestCase, followed by a blank.
    QCOMPARE(lines.value(0), QStringLiteral("J1939 Zymoplan 4.2.0 "));
    QStringList options;
    // For each later line, the text between its first and second tab is taken as the option name.
    // A line of another layout adds a wrong entry and fails the comparison.
    for (const QString &line : lines.mid(1))
        options << line.section(QLatin1Char('\t'), 1, 1);
    // The six options in alphabetical order, with -s before -save.
    QCOMPARE(options, (QStringList{"-dbmod", "-import", "-project", "-s", "-save", "-stackpath"}));
    // -help is not printed anywhere, not even inside another option's text.
    QVERIFY(!result.out.contains(QLatin1String("-help")));
}

void tst_QzwCli::saveAfterFailedCheck_data()
{
    QTest::addColumn<QStringList>("saveOptions");
    // Each way of asking for a save: both spellings together, each alone, or none. With both
    // spellings the project must still be saved only once.
    QTest::newRow("-save and -s") << QStringList{"-save", "-s"};
    QTest::newRow("-save") << QStringList{"-save"};
    QTest::newRow("-s") << QStringList{"-s"};
    QTest::newRow("no save") << QStringList();
}

void tst_QzwCli::saveAfterFailedCheck()
{
    QFETCH(QStringList, saveOptions);
    const QString folder = dataTagFolder(QStringLiteral("checkfails_"));
    // The folder starts empty, so the backup checks below see only this run's files.
    QDir(folder).removeRecursively();
    const QString project = makeUncheckedJ1939Project(folder);
    QVERIFY(!project.isEmpty());
    QVERIFY(!QFile::exists(project + QStringLiteral(".bak")));
    // Checksum before the run; after a save, the backup must equal it.
    const QByteArray original = checksum(project);

    const Result result = run(QStringList{QStringLiteral("-project"), project} + saveOptions);
    // The check fails with exit 7 whether or not a save was asked for.
    QCOMPARE(result.exitCode, 7);
    // Single findings are printed with "Error: ", apart from the final "Error - " line.
    QVERIFY2(result.out.contains(QLatin1String("Error: ")), qPrintable(result.out));
    // Output is plain text, without HTML tags from the check's messages.
    QVERIFY(!result.out.contains(QLatin1String("<strong>")));
    QCOMPARE(lastLine(result.out), QStringLiteral("Error - Check of model consistency returns error."));
    // The failed check writes its error log beside the project.
    QVERIFY(QFile::exists(folder + QStringLiteral("/__zvqerrorlog.txt")));
    // Without a save option the project stays byte for byte and no backup appears.
    if (saveOptions.isEmpty()) {
        QVERIFY(!QFile::exists(project + QStringLiteral(".bak")));
        QCOMPARE(checksum(project), original);
        return;
    }
    // Saved once: the backup holds the file as it was before the run (a second save would
    // have backed up the first save's file, which holds the run's corrections).
    QCOMPARE(checksum(project + QStringLiteral(".bak")), original);
    // The saved project differs from the original.
    QVERIFY(checksum(project) != original);
}

void tst_QzwCli::failingNameExpressionFailsTheCheck()
{
    // The engine's error text is never a name in the files: the check names the object and
    // the run writes nothing.
    const QString folder = dir.path() + QStringLiteral("/failingname");
    // Removed first, so the listing at the end sees only this run's files.
    QDir(folder).removeRecursively();
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(project));
        ObjectDataBase::INDEX_DATA_T object;
        QVERIFY(db.getIndex(0, 0x2200, object));
        // The braces make part of the name an expression. undefinedVar is not defined anywhere, so
        // evaluating it fails.
        object.name = QStringLiteral("X{undefinedVar}");
        // Stores the changed record under the index it was read from.
        QVERIFY(db.addIndex(0, 0x2200, object));
        QVERIFY(db.saveDatabase(project));
    }
    const Result result = run({QStringLiteral("-project"), project});
    QCOMPARE(result.exitCode, 7);
    // The check message quotes the name, then the braced expression with the engine's error for
    // it.
    QVERIFY2(result.out.contains(QLatin1String("Error: Object 0x2200: The expression of the name \"X{undefinedVar}\" fails: "
                                               "{undefinedVar}: ReferenceError: undefinedVar is not defined")),
             qPrintable(result.out));
    QCOMPARE(lastLine(result.out), QStringLiteral("Error - Check of model consistency returns error."));
    // No EDS and no gen_ file is written when the check fails.
    QVERIFY(QDir(folder).entryList({QStringLiteral("*.eds"), QStringLiteral("gen_*")}, QDir::Files).isEmpty());
}

void tst_QzwCli::storedSignalFieldsFailTheCheck()
{
    // A project file whose PGN priority and SPN no page would take is not opened, and nothing
    // is generated (the DBC export wrote the priority 9 & 7 = 1).
    const QString folder = dir.path() + QStringLiteral("/storedsignals");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString project = folder + QStringLiteral("/j1939.zvqt");
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2")));
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("Speed");
        pgn.direction = ObjectDataBase::DirectionTransmit;
        // The PGN starts with a valid priority, so addPGN takes it; the raw update below replaces
        // it.
        pgn.priority = 6;
        QVERIFY(db.addPGN(0, 0xFF00, pgn));
        ObjectDataBase::SPN spn;
        spn.name = QStringLiteral("Speed");
        spn.datatype = 7;
        spn.varname = QStringLiteral("speed");
        // SPN 1000 of PGN 0xFF00 in the transmit direction.
        QVERIFY(db.addSPN(0, 0xFF00, ObjectDataBase::DirectionTransmit, 1000, spn));
        // As a text form edited by hand holds them.
        SqlRows rows;
        QVERIFY(db.execBound(rows, QStringLiteral("update PGNs0 set priority = ?"), {9}));
        QVERIFY(db.execBound(rows, QStringLiteral("update SPNs0 set spnnumber = ?"), {0x80000}));
        // Saved in text form, so the out-of-range values become lines of the file.
        QVERIFY(db.saveDatabase(project));
    }
    const Result result = run({QStringLiteral("-project"), project});
    // The file is refused as it is read, naming the line of the first value out of range.
    QCOMPARE(result.exitCode, 3);
    // 0xFF00 is 65280, the number in "[PGNs0/65280]". The test requires only that some line number
    // of the file is named, not which one.
    QVERIFY2(QRegularExpression(QStringLiteral("j1939\\.zvqt, line \\d+: Value 9 of priority in \\[PGNs0/65280\\] is outside 0 to 7"))
                 .match(result.out).hasMatch(),
             qPrintable(result.out));
    // Neither a DBC export nor any generated file is written.
    QVERIFY(QDir(folder).entryList({QStringLiteral("*.dbc"), QStringLiteral("gen_*")}, QDir::Files).isEmpty());
}

void tst_QzwCli::failedModifierStopsRun()
{
    const QString folder = dir.path() + QStringLiteral("/dbmod");
    // The unchecked J1939 project: a run that got as far as the check would fail there and write
    // an error log.
    const QString project = makeUncheckedJ1939Project(folder);
    QVERIFY(!project.isEmpty());
    const QString small = folder + QStringLiteral("/mod.txt");
    QVERIFY(writeFile(small, "0123456789")); // ten bytes: refused

    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-dbmod"), small,
                               QStringLiteral("-save")});
    // Exit 11 is the modifier failure, which comes ahead of the 7 the check would give for this
    // project.
    QCOMPARE(result.exitCode, 11);
    QCOMPARE(lastLine(result.out), QStringLiteral("Error - Database modification failed."));
    QVERIFY2(result.out.contains(QLatin1String("not larger than 10 bytes")), qPrintable(result.out));
    // No error log, so the run stopped before the model check.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/__zvqerrorlog.txt")));
    // No backup, so -save was never acted on.
    QVERIFY(!QFile::exists(project + QStringLiteral(".bak")));
}

QString tst_QzwCli::copyExample(const QString &folder)
{
    // mkpath also returns true for a folder that already exists.
    if (!QDir().mkpath(folder))
        return QString();
    const QString path = folder + QStringLiteral("/iodevice.zvqt");
    // QFile::copy does not overwrite an existing file, so an old copy is removed first and each
    // call yields a fresh example.
    QFile::remove(path);
    // Empty when the example is missing or the copy fails; callers check for it.
    return QFile::copy(examplePath, path) ? path : QString();
}

tst_QzwCli::Result tst_QzwCli::runCommand(const QString &executable, const QStringList &arguments,
                                          const QProcessEnvironment &environment, const QString &workDir)
{
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    process.start();
    Result result;
    // Two minutes per run. On timeout the child is killed and waited for, and the default Result
    // goes back with exitCode -1 and no output.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A run that crashed or was ended by a signal gives -1, so it can never match an expected exit
    // code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both channels are read after the process has ended and decoded as UTF-8; QProcess buffers
    // them separately by default.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void tst_QzwCli::exampleGenerates()
{
    const QString folder = dir.path() + QStringLiteral("/example");
    const QString project = copyExample(folder);
    QVERIFY2(!project.isEmpty(), qPrintable(examplePath));
    const QByteArray before = checksum(project);
    // A stale gen_vobjdict.c from an earlier generation. The example has no virtual objects, so
    // the run must delete it.
    QVERIFY(writeFile(folder + QStringLiteral("/gen_vobjdict.c"), "old\n"));

    const Result result = run({QStringLiteral("-project"), project});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
    QVERIFY(!result.out.contains(QLatin1String("Error")));
    // No markup in the output.
    QVERIFY(!result.out.contains(QLatin1Char('<')));

    const QString define = folder + QStringLiteral("/gen_define.h");
    const QString eds = folder + QStringLiteral("/iodevice.eds");
    // Both files exist and are not empty.
    QVERIFY2(QFileInfo(define).size() > 0, qPrintable(result.out));
    QVERIFY2(QFileInfo(eds).size() > 0, qPrintable(result.out));
    QFile edsFile(eds);
    QVERIFY(edsFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString edsText = QString::fromUtf8(edsFile.readAll());
    // The EDS carries the example's vendor, two receive and two transmit PDOs, and its
    // manufacturer object 0x2200.
    QVERIFY(edsText.contains(QLatin1String("VendorName=Example Automation")));
    QVERIFY(edsText.contains(QLatin1String("NrOfRxPDO=2")));
    QVERIFY(edsText.contains(QLatin1String("NrOfTxPDO=2")));
    QVERIFY(edsText.contains(QLatin1String("[2200]")));

    // Without -save the project file stays as it was.
    QCOMPARE(checksum(project), before);

    // The console program generates for the V4 stack: gen_objdict.c compiles with the
    // gen_define.h and gen_indication.h of the same run against the stack stand-in, and its
    // tables hold as many entries as the head counts.
    const QString objdict = folder + QStringLiteral("/gen_objdict.c");
    QVERIFY2(QFile::exists(objdict), qPrintable(result.out));
    QVERIFY2(QFile::exists(folder + QStringLiteral("/gen_indication.h")), qPrintable(result.out));
    // No virtual objects: an old gen_vobjdict.c is gone.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/gen_vobjdict.c")));
    // The generated tables, with count checks added, are compiled together with this run's
    // headers.
    compileGenerated(folder, objdict, GeneratorFixtures::withCountChecks(GeneratorFixtures::readText(objdict)));
}

void tst_QzwCli::compileGenerated(const QString &folder, const QString &file, const QString &text)
{
    // Without gcc the test is reported as skipped, not failed.
    if (GeneratorFixtures::gccPath().isEmpty())
        QSKIP("gcc is not installed");
    // The example's files compile as generated: no application header helps them.
    QString log;
    // Compiles against the run's folder and the stack stub folder. The compiler log and the file
    // name go into the failure message.
    QVERIFY2(GeneratorFixtures::compileGenerated(folder, text, QStringLiteral(QZW_TEST_SOURCE_DIR "/../generators/stackstub"), &log),
             qPrintable(log + QStringLiteral("\n") + file));
}

QString tst_QzwCli::copyExampleWith(const QString &folder, const QMap<QString, QString> &settings)
{
    // Starts from a fresh copy of the example.
    const QString project = copyExample(folder);
    ObjectDataBase db;
    if (project.isEmpty() || !db.openDataBase(project))
        return QString();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // A key of the form "line<number>" adds a line. {"line1", "1"} adds node 1 and stores
        // line1type "1", and {"line1", ""} adds it with an empty type.
        static const QRegularExpression line(QStringLiteral("^line(\\d+)$"));
        const auto match = line.match(it.key());
        if (match.hasMatch()) {
            const quint8 node = quint8(match.captured(1).toUInt());
            if (!db.addNode(node, ObjectDataBase::NODE_DATA_T())
                || !db.setGeneralSetting(QStringLiteral("line%1type").arg(node), it.value()))
                return QString();
        } else if (!db.setGeneralSetting(it.key(), it.value())) {
            return QString();
        }
    }
    // QMap visits keys in sorted order, so the settings are stored in that order; one save writes
    // them all.
    return db.saveDatabase(project) ? project : QString();
}

using StoredSettings = QMap<QString, QString>;

// Settings that generated C takes as names or that would reach it as another value than the
// one stored: the check refuses them by item and line, and the run writes no source.
void tst_QzwCli::settingsTheCheckRefuses_data()
{
    QTest::addColumn<StoredSettings>("settings");
    QTest::addColumn<QString>("refusal");

    // None of these is a C identifier: a hyphen, a blank, a leading digit, a semicolon,
    // parentheses or a non-ASCII letter.
    for (const char *name : {"get-node", "get Node", "1abc", "a;b", "readDip()", "fct\u00e9"}) {
        // co_node_id 0 leaves the node-ID to the function, so the function's name reaches the
        // check.
        QTest::newRow(qPrintable(QStringLiteral("node-ID function %1").arg(QString::fromUtf8(name))))
            << StoredSettings{{"co_node_id", "0"}, {"co_node_id_fct", QString::fromUtf8(name)}}
            << QStringLiteral("CANopen Stack Settings, co_node_id_fct of line 0: \"%1\" is refused; the generated C takes it "
                              "as a name").arg(QString::fromUtf8(name));
    }
    QTest::newRow("second node-ID function")
        << StoredSettings{{"line1", "1"}, {"co_node_id", "32,0"}, {"co_node_id_fct", ",2nd"}}
        << QStringLiteral("co_node_id_fct of line 1: \"2nd\" is refused");
    // Indication function names are refused the same way.
    QTest::newRow("indication function") << StoredSettings{{"fct_nmt", "nmt-ind"}}
                                         << QStringLiteral("CANopen Stack Settings, fct_nmt: \"nmt-ind\" is refused");
    // With all targets written, the target identifier becomes a preprocessor name, which cannot
    // hold a blank.
    QTest::newRow("target identifier with a blank")
        << StoredSettings{{"all_targets", "1"}, {"target_id", "MY TARGET"}}
        << QStringLiteral("Common Settings, target_id: \"MY TARGET\" is refused");
    QTest::newRow("further target identifier with a blank")
        << StoredSettings{{"all_targets", "1"}, {"targetsettings_cnt", "2"}, {"targetsettings_1_targetid", "T 1"},
                          {"targetsettings_1_timer", "500"}}
        << QStringLiteral("Common Settings, targetsettings_1_targetid: \"T 1\" is refused");
    // A further target without an identifier of its own is named TARGET_<n>, as TARGET_2 in
    // settingsReachCompilingC_data shows. Target 1 therefore gets TARGET_1, which is also
    // target_id here.
    QTest::newRow("two targets with one identifier")
        << StoredSettings{{"all_targets", "1"}, {"targetsettings_cnt", "2"}, {"target_id", "TARGET_1"},
                          {"targetsettings_1_timer", "500"}}
        << QStringLiteral("targetsettings_1_targetid: the target identifier \"TARGET_1\" is target_id too");
    // A further target's empty timer is refused when all targets are written.
    QTest::newRow("empty timer of a further target, all targets")
        << StoredSettings{{"all_targets", "1"}, {"targetsettings_cnt", "2"}, {"targetsettings_1_timer", ""}}
        << QStringLiteral("targetsettings_1_timer: the timer interval of target 1 is not set");
    // A blank timer of the active target is refused even without all_targets.
    QTest::newRow("empty timer of the active target")
        << StoredSettings{{"targetsettings_cnt", "2"}, {"targetsettings_active", "1"}, {"targetsettings_1_timer", " "}}
        << QStringLiteral("targetsettings_1_timer: the timer interval of target 1 is not set");
    // A timer made only of blanks counts as not set.
    QTest::newRow("timer of blanks") << StoredSettings{{"co_timer_interval", " "}}
                                     << QStringLiteral("Timer interval not set in Common Settings -> Hardware/Target.");
    // The target count must fit in a byte, and 258 is past 255.
    QTest::newRow("target count beyond a byte")
        << StoredSettings{{"all_targets", "1"}, {"targetsettings_cnt", "258"}}
        << QStringLiteral("targetsettings_cnt: Number of targets: \"258\" is refused; the value must be a number from 0 to 255.");
    // No output writes the line, yet the stack would count it with the CANopen line.
    QTest::newRow("untyped line beside the CANopen line")
        << StoredSettings{{"line1", ""}, {"co_node_id", "32,300"}, {"co_node_id_fct", ",get-node"}}
        << QStringLiteral("Line 1 has no protocol, beside lines that have one: no output writes it, yet the stack "
                          "counts it among the lines. Set its protocol, or delete the line.");
    // The line the EnergyBus edition adds (type 0) opens; the check, not the open, refuses it.
    QTest::newRow("line of type 0 beside the CANopen line")
        << StoredSettings{{"line1", "0"}}
        << QStringLiteral("Line 1 has no protocol, beside lines that have one: no output writes it, yet the stack "
                          "counts it among the lines. Set its protocol, or delete the line.");
    // The USDO server switch does not take the value 2.
    QTest::newRow("USDO server switch 2")
        << StoredSettings{{"usdo_server_enabled", "2"}}
        << QStringLiteral("usdo_server_enabled of line 0: USDO Server: \"2\" is refused");
}

void tst_QzwCli::settingsTheCheckRefuses()
{
    QFETCH(StoredSettings, settings);
    QFETCH(QString, refusal);
    const QString folder = dataTagFolder(QStringLiteral("refused_"));
    QDir(folder).removeRecursively();
    const QString project = copyExampleWith(folder, settings);
    QVERIFY(!project.isEmpty());
    const Result result = run({QStringLiteral("-project"), project});
    QCOMPARE(result.exitCode, 7);
    QVERIFY2(result.out.contains(refusal), qPrintable(result.out));
    QCOMPARE(lastLine(result.out), QStringLiteral("Error - Check of model consistency returns error."));
    // No generated file: the check refuses the project before any generator writes.
    QVERIFY(QDir(folder).entryList({QStringLiteral("gen_*")}, QDir::Files).isEmpty());
}

// The plain paths of the same settings: the run ends 0, gen_define.h holds each define once
// with the value stored, and every define of it and gen_objdict.c compile -Werror against the
// stack stand-in.
void tst_QzwCli::settingsReachCompilingC_data()
{
    QTest::addColumn<StoredSettings>("settings");
    // Lines of gen_define.h, or (not beginning with "#") of the run's output.
    QTest::addColumn<QStringList>("defines");

    // The example as shipped: node-ID 32 in gen_define.h.
    QTest::newRow("bundled example") << StoredSettings() << QStringList{"#define CO_NODE_IDS\t32\n"};
    // Blanks around the function name are trimmed, so " _getNode2 " reaches C as _getNode2.
    QTest::newRow("node-ID function with blanks around it")
        << StoredSettings{{"co_node_id", "0"}, {"co_node_id_fct", " _getNode2 "}}
        << QStringList{"#define CO_NODE_IDS\t0\n", "#define CO_NODE_ID_FUNCTIONS\t_getNode2\n"};
    // Values with blanks are taken trimmed. Target 1 gets its own identifier _t1, defined as 1u;
    // target 2 has none and becomes TARGET_2. "0x10" is written as 16u, and fullcan " 1" as
    // CORE_DRV_FILTER 1u.
    QTest::newRow("all targets with identifiers")
        << StoredSettings{{"all_targets", " 1"}, {"targetsettings_cnt", "3"}, {"targetsettings_active", "1"},
                          {"target_id", " EVAL_BOARD "}, {"targetsettings_1_targetid", "_t1"},
                          {"targetsettings_1_timer", "500"}, {"targetsettings_2_timer", "0x10"},
                          {"targetsettings_2_fullcan", " 1"}}
        << QStringList{"#ifdef EVAL_BOARD\n", "#define _t1 1u\n#ifdef _t1\n", "#ifdef TARGET_2\n",
                       "#define CORE_TIMER_INTERVAL\t16u\n#define CORE_DRV_FILTER\t1u\n"};
    // With all_targets 0 only one target is written, so the identifier with a blank never becomes
    // a name and is not refused. The interval written is 1000u.
    QTest::newRow("identifier with a blank, one target written")
        << StoredSettings{{"all_targets", "0"}, {"target_id", "MY TARGET"}}
        << QStringList{"#define CORE_TIMER_INTERVAL\t1000u\n"};
    // The timer of the active further target, 250, is the one written.
    QTest::newRow("active further target")
        << StoredSettings{{"targetsettings_cnt", "2"}, {"targetsettings_active", "1"}, {"targetsettings_1_timer", "250"}}
        << QStringList{"#define CORE_TIMER_INTERVAL\t250u\n"};
    // Events given in hex or decimal come out decimal with a u suffix, so "0x3" gives 3u.
    QTest::newRow("ISO-TP events")
        << StoredSettings{{"isotp_supported", "1"}, {"isotp_client_event", "2"}, {"isotp_server_event", "0x3"}}
        << QStringList{"#define ISOTP_EVENT_DYNAMIC_CLIENT\t2u\n", "#define ISOTP_EVENT_DYNAMIC_SERVER\t3u\n"};
    // The client event 2 and the client indication 4 add up to 6u. A blank split count is taken as
    // none, and the server event is 0u.
    QTest::newRow("ISO-TP events and indications, blank split count")
        << StoredSettings{{"isotp_supported", "1"}, {"isotp_client_event", "2"}, {"isotp_dyn_client_ind", "4"},
                          {"isotp_dyn_split_ind", " "}}
        << QStringList{"#define ISOTP_EVENT_DYNAMIC_CLIENT\t6u\n", "#define ISOTP_EVENT_DYNAMIC_SERVER\t0u\n"};
    // The define is written even without isotp_supported.
    QTest::newRow("ISO-TP events without ISO-TP")
        << StoredSettings{{"isotp_client_event", "2"}} << QStringList{"#define ISOTP_EVENT_DYNAMIC_CLIENT\t2u\n"};
}

void tst_QzwCli::settingsReachCompilingC()
{
    QFETCH(StoredSettings, settings);
    QFETCH(QStringList, defines);
    const QString folder = dataTagFolder(QStringLiteral("compiles_"));
    QDir(folder).removeRecursively();
    const QString project = copyExampleWith(folder, settings);
    QVERIFY(!project.isEmpty());
    const Result result = run({QStringLiteral("-project"), project});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
    const QString header = GeneratorFixtures::readText(folder + QStringLiteral("/gen_define.h"));
    for (const QString &define : defines) {
        // A row entry without a leading "#" is looked for in the program's output instead of the
        // header.
        if (!define.startsWith(QLatin1Char('#'))) {
            QVERIFY2(result.out.contains(define), qPrintable(result.out));
            continue;
        }
        // Each expected define appears exactly once, with its stored value.
        QVERIFY2(header.count(define) == 1, qPrintable(define + QStringLiteral("\n") + header));
        const QString name = define.section(QLatin1Char('\t'), 0, 0);
        // For ISO-TP defines the name followed by its tab also occurs only once, so no second
        // definition with another value exists; e.g. "#define ISOTP_EVENT_DYNAMIC_CLIENT\t"
        // appears once.
        if (name.startsWith(QLatin1String("#define ISOTP")))
            QCOMPARE(header.count(name + QLatin1Char('\t')), 1);
    }
    // defineProbe builds a source from the header's defines that includes gen_define.h and then
    // co_canopen.h, compiled against the stack stub.
    compileGenerated(folder, QStringLiteral("gen_define.h"),
                     GeneratorFixtures::defineProbe(header, QStringLiteral("#include \"gen_define.h\"\n#include \"co_canopen.h\"\n")));
    // The node-ID functions are the application's, declared as its header would (UNSIGNED8 is
    // unsigned char; the stack headers come after the generated head).
    QString declarations;
    // Captures the rest of the CO_NODE_ID_FUNCTIONS line, e.g. "_getNode2".
    static const QRegularExpression functions(QStringLiteral("^#define CO_NODE_ID_FUNCTIONS\\s+(.*)$"),
                                              QRegularExpression::MultilineOption);
    // One declaration per comma-separated entry, so "_getNode2" gives "unsigned char
    // _getNode2(void);". NULL entries name no function and need no declaration.
    for (const QString &function : functions.match(header).captured(1).split(QLatin1Char(','))) {
        if (function.trimmed() != QLatin1String("NULL"))
            declarations += QStringLiteral("unsigned char %1(void);\n").arg(function.trimmed());
    }
    const QString objdict = folder + QStringLiteral("/gen_objdict.c");
    // The declarations go in front of gen_objdict.c, ahead of the count checks, and the whole is
    // compiled.
    compileGenerated(folder, objdict, declarations + GeneratorFixtures::withCountChecks(GeneratorFixtures::readText(objdict)));
}

// A virtual sub-object added to the example: the run writes gen_vobjdict.c, which compiles
// with the run's gen_define.h.
void tst_QzwCli::virtualObjectGivesVobjDict()
{
    const QString folder = dir.path() + QStringLiteral("/virtual");
    const QString project = copyExample(folder);
    QVERIFY2(!project.isEmpty(), qPrintable(examplePath));
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(project));
        ObjectDataBase::INDEX_DATA_T object;
        object.objecttype = 7;
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.datatype = 7;
        sub.accesstype = QStringLiteral("rw");
        sub.defaultvalue = QStringLiteral("0");
        sub.implementation = 3;
        QVERIFY(db.addIndex(0, 0x2F00, object) && db.addSubIndex(0, 0x2F00, 0, sub));
        QVERIFY(db.saveDatabase(project));
    }
    const Result result = run({QStringLiteral("-project"), project});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
    const QString vobjdict = folder + QStringLiteral("/gen_vobjdict.c");
    const QString text = GeneratorFixtures::readText(vobjdict);
    // The table line written for 0x2F00, with lower-case hex digits.
    QVERIFY2(text.contains(QStringLiteral("\t{ 0x2f00u, 1u, 0u, CO_ODTYPE_VAR, 0u },\n")), qPrintable(result.out + text));
    // Compiled with this run's own headers.
    compileGenerated(folder, vobjdict, text);
}

void tst_QzwCli::unwritableOutputFolder()
{
    // The folder is only unwritable for a user without override rights: as root the run
    // goes through an unprivileged user.
    QStringList prefix;
    // Effective user id 0 is root, whose rights ignore missing write permissions.
    const bool root = ::geteuid() == 0;
    if (root) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        // setpriv is preferred: real and effective ids become 65534, with no supplementary groups.
        // runuser with the user nobody is the fallback, and with neither tool the test is skipped.
        if (!setpriv.isEmpty())
            prefix = QStringList{setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                 QStringLiteral("--clear-groups")};
        else if (!runuser.isEmpty())
            prefix = QStringList{runuser, QStringLiteral("-m"), QStringLiteral("-u"), QStringLiteral("nobody"),
                                 QStringLiteral("--")};
        else
            QSKIP("Running as root without setpriv or runuser: no unprivileged user to run as.");
    }

    QTemporaryDir base;
    QVERIFY(base.isValid());
    // Others may pass through the base folder but not write into it.
    QVERIFY(QFile::setPermissions(base.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                   | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                   | QFileDevice::ExeOther));
    // The unprivileged user must be able to pass every folder above the base folder and above the
    // program. Otherwise the run would fail for another reason than the unwritable folder.
    if (root && (!reachableByOthers(base.path() + QStringLiteral("/x")) || !reachableByOthers(program)))
        QSKIP("The temporary folder or the program cannot be reached by an unprivileged user.");

    // Settings and temporary files of the run go to a folder everybody may write.
    const QString home = base.path() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home));
    // In Qt's permission flags 0x7777 is every right for owner, user, group and others, so the
    // unprivileged user can write here.
    QVERIFY(QFile::setPermissions(home, QFileDevice::Permissions(0x7777)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home, the XDG folders and TMPDIR all point at that folder, so the run's settings, data,
    // cache and temporary files land where it may write.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "TMPDIR"})
        environment.insert(QString::fromLatin1(name), home);
    // Without XDG_RUNTIME_DIR the run does not use the runtime folder named in the starting user's
    // environment.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));

    const QString folder = base.path() + QStringLiteral("/readonly");
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    // Read and pass for everyone, write for no one.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The project file itself stays writable by its owner and readable by all.
    QVERIFY(QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther));
    // As root the program runs as another user, so root keeps write on the folder and the run is
    // refused all the same. Otherwise the owner loses write too.
    QVERIFY(QFile::setPermissions(folder, root ? readOnly | QFileDevice::WriteOwner : readOnly));
    // Put the owner's write right back, whatever the outcome, so the folder can be removed.
    const auto restore = qScopeGuard([folder] { QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)); });
    // Entries before the run; nothing may be added or removed.
    const QStringList entriesBefore = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

    const QStringList arguments{QStringLiteral("-project"), project};
    // With a prefix, its first word is the executable and the rest, the program and its arguments
    // follow, e.g. setpriv --reuid=65534 --regid=65534 --clear-groups <program> -project <path>.
    const QString executable = prefix.isEmpty() ? program : prefix.first();
    const QStringList fullArguments = prefix.isEmpty() ? arguments : prefix.mid(1) + QStringList{program} + arguments;
    // Started in the base folder, not in the read-only one.
    const Result result = runCommand(executable, fullArguments, environment, base.path());

    // Exit 8 is the unwritable output folder; a failure message shows the actual code and output.
    QVERIFY2(result.exitCode == 8, qPrintable(QStringLiteral("exit %1:\n%2").arg(result.exitCode).arg(result.out)));
    QCOMPARE(lastLine(result.out), QStringLiteral("Error - The output folder is not writeable"));
    QVERIFY2(result.out.contains(QLatin1String("is not writeable")), qPrintable(result.out));
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entriesBefore);
}

void tst_QzwCli::importIntoExample()
{
    // Without the corpus of EDS files the test is skipped.
    const QString eds = qzwCorpusPath("/eds/DS301_profile.eds");
    if (!QFile::exists(eds))
        QSKIP("The corpus of EDS files is not available.");
    const QString folder = dir.path() + QStringLiteral("/import");
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    ObjectDataBase example;
    QVERIFY(example.openDataBase(project));
    // 0x1005 can only come from the EDS.
    QVERIFY(!example.hasIndex(0, 0x1005));

    // Import and save in one run.
    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-import"), eds,
                               QStringLiteral("-save")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
    QVERIFY(QFile::exists(folder + QStringLiteral("/gen_define.h")));

    // The imported objects joined the example's own ones and were saved with it.
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(project));
    // After the save the project holds the imported 0x1005 next to the example's 0x2200 and
    // 0x1A01.
    QVERIFY(saved.hasIndex(0, 0x1005));
    QVERIFY(saved.hasIndex(0, 0x2200));
    QVERIFY(saved.hasIndex(0, 0x1A01));
}

// The EDS the tool writes for its own example reads back: imported into the example's settings
// without any object, it passes the check and generates again; its read-only strings are
// managed constants whose lengths are their values' byte counts.
void tst_QzwCli::exampleEdsIntoProjectWithoutObjects()
{
    const QString source = dir.path() + QStringLiteral("/edsSource");
    const QString example = copyExample(source);
    QVERIFY(!example.isEmpty());
    // The first run writes the example's EDS into the source folder.
    const Result first = run({QStringLiteral("-project"), example});
    QVERIFY2(first.exitCode == 0, qPrintable(first.out));
    const QString eds = source + QStringLiteral("/iodevice.eds");
    QVERIFY(QFile::exists(eds));

    // The example's settings and lines, without its object dictionary.
    const QString folder = dir.path() + QStringLiteral("/edsTarget");
    QVERIFY(QDir().mkpath(folder));
    QFile original(examplePath);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray bare;
    bool objects = false;
    // A section header switches objects on for the four sections that hold the object dictionary
    // and its PDO links, and off for any other. Lines are kept only while it is off, headers
    // included, so "[Objects0]" and its lines are dropped up to the next header of another
    // section.
    for (const QByteArray &line : original.readAll().split('\n')) {
        if (line.startsWith('['))
            objects = line == "[Objects0]" || line == "[SubObjects0]" || line == "[Connections]"
                      || line == "[LockedPDOs]";
        if (!objects)
            bare += line + '\n';
    }
    const QString project = folder + QStringLiteral("/device.zvqt");
    QVERIFY(writeFile(project, bare));

    // No -save: the run imports into its working state and generates from it.
    const Result again = run({QStringLiteral("-project"), project, QStringLiteral("-import"), eds});
    QVERIFY2(again.exitCode == 0, qPrintable(again.out));
    QVERIFY2(!again.out.contains(QLatin1String("Error")), qPrintable(again.out));

    const QString objdict = folder + QStringLiteral("/gen_objdict.c");
    const QString text = GeneratorFixtures::readText(objdict);
    // Returns the trimmed comma-separated initializers of "array[N] = {...}" in gen_objdict.c, or
    // an empty list when none is found. The pattern needs "[" right after the name, so the name
    // od_const_vis_string does not match od_const_vis_string_len.
    const auto elements = [&text](const QString &array) {
        // escape makes the array name literal, and [^}]* stops at the first closing brace.
        const QRegularExpression head(QRegularExpression::escape(array) + QStringLiteral("\\[\\d+\\] = \\{([^}]*)\\}"));
        const QRegularExpressionMatch match = head.match(text);
        QStringList list;
        for (const QString &element : match.captured(1).split(QStringLiteral(",\n")))
            list << element.trimmed();
        return match.hasMatch() ? list : QStringList();
    };
    const QStringList strings = elements(QStringLiteral("od_const_vis_string"));
    const QStringList lengths = elements(QStringLiteral("od_const_vis_string_len"));
    // The EDS string "IO-1622" arrives as a constant.
    QVERIFY2(strings.contains(QStringLiteral("\"IO-1622\"")), qPrintable(text));
    QCOMPARE(lengths.size(), strings.size());
    for (qsizetype i = 0; i < strings.size(); ++i)
        QCOMPARE(lengths.at(i), QString::number(strings.at(i).size() - 2));
    compileGenerated(folder, objdict, GeneratorFixtures::withCountChecks(text));
}

void tst_QzwCli::importOfGarbageFails_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // "<project>": the example saved as a project file

    // 2048 bytes from a fixed formula, the same on every run.
    QByteArray binary;
    for (int i = 0; i < 2048; ++i)
        binary.append(char((i * 131 + 7) % 256));
    QTest::newRow("binary") << "broken.eds" << binary;
    // Text without any section header.
    QTest::newRow("text without sections") << "broken.eds" << QByteArray("this is not\nan [EDS file\n");
    QTest::newRow("empty") << "broken.eds" << QByteArray();
    // A file that yields nothing is refused as the EDS reader refuses one.
    QTest::newRow("empty object list") << "empty.icsv" << QByteArray();
    // Comment lines and a header only, with no object row.
    QTest::newRow("object list of columns only")
        << "head.icsv" << QByteArray("#\n# This is an importable ICSV file for the x project.\n#\n"
                                     "index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,"
                                     "defaultineds,value,size,implementation,haslimit,lowlimit,uplimit,nvstorage\n");
    // A project database file under an object list's suffix, then under a CSV list's: the importer
    // must refuse it rather than read it as a project.
    QTest::newRow("project file as object list") << "project.icsv" << QByteArray("<project>");
    QTest::newRow("project file as csv") << "project.csv" << QByteArray("<project>");
}

void tst_QzwCli::importOfGarbageFails()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString folder = dataTagFolder(QStringLiteral("garbage_"));
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    const QString eds = folder + QLatin1Char('/') + fileName;
    if (content == "<project>") {
        // The project's database file (SQLite) under the list's name.
        ObjectDataBase db;
        QVERIFY(db.openDataBase(project));
        // Saved first as .zvqp, the database form, then copied under the row's file name.
        QVERIFY(db.saveDatabase(folder + QStringLiteral("/saved.zvqp")));
        QVERIFY(QFile::copy(folder + QStringLiteral("/saved.zvqp"), eds));
    } else
        QVERIFY(writeFile(eds, content));
    // The project's checksum before the run.
    const QByteArray before = checksum(project);

    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-import"), eds,
                               QStringLiteral("-save")});
    // Exit 5 is the import failure.
    QCOMPARE(result.exitCode, 5);
    QCOMPARE(lastLine(result.out), QStringLiteral("Error - Import error."));
    // "Import failed." comes before the final error line.
    QVERIFY(result.out.contains(QLatin1String("Import failed.")));
    // The importer's reason comes before the verdict.
    QVERIFY2(result.out.count(QLatin1Char('\n')) > 2, qPrintable(result.out));
    // Nothing generated, nothing saved.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/gen_define.h")));
    // No backup and no change, although -save was given.
    QVERIFY(!QFile::exists(project + QStringLiteral(".bak")));
    QCOMPARE(checksum(project), before);
}

void tst_QzwCli::openFailureReasons_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    // SQL statements separated by ";" that build the file; when given, content is not used.
    QTest::addColumn<QString>("sqlFixture");
    QTest::addColumn<QString>("reason");

    // A text form whose section [Bogus] is not a table of a project.
    QTest::newRow("malformed text form")
        << "bogus.zvqt" << QByteArray("[Nodes]\n[Nodes/0]\nname=x\n[Bogus]\nx=1\n") << QString()
        << "[Bogus] is no table of a project.";
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37 + 11) % 256));
    // 4096 bytes from a fixed formula under the database suffix.
    QTest::newRow("garbage project file") << "garbage.zvqp" << garbage << QString()
                                          << "is no project file";
    // The file's own schema objects no longer reach the working copy, so an index cannot
    // make the migration fail; a line outside the project's range is refused instead.
    QTest::newRow("line out of range")
        << "line40.zvqp" << QByteArray()
        << "create table Nodes (nodeId integer primary key, name text);"
           "insert into Nodes values (40, 'x')"
        << "line number 40";
    QTest::newRow("unknown line type")
        << "line99.zvqp" << QByteArray()
        << "create table Nodes (nodeId integer primary key, name text);"
           "insert into Nodes values (0, 'x');"
           "create table GeneralSettings (item text unique, value text);"
           "insert into GeneralSettings values ('line0type', '99')"
        << "Line 0 has the type \"99\" (GeneralSettings line0type)";
}

void tst_QzwCli::openFailureReasons()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, sqlFixture);
    QFETCH(QString, reason);
    const QString folder = dataTagFolder(QStringLiteral("open_"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + fileName;
    // Without SQL the row's bytes are written as they are.
    if (sqlFixture.isEmpty()) {
        QVERIFY(writeFile(path, content));
    } else {
        // QSqlDatabase connection names are global, so each row uses a name of its own and never
        // reuses another row's connection.
        const QString connection = QStringLiteral("fixture_%1").arg(QTest::currentDataTag());
        {
            QSqlDatabase fixture = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            fixture.setDatabaseName(path);
            QVERIFY(fixture.open());
            // Statements are split on ";", so none of them may contain one.
            for (const QString &statement : sqlFixture.split(QLatin1Char(';'))) {
                QSqlQuery query(fixture);
                QVERIFY2(query.exec(statement), qPrintable(statement));
            }
            fixture.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    const Result result = run({QStringLiteral("-project"), path});
    QCOMPARE(result.exitCode, 3);
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly two lines: the reason, then the error line.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().contains(reason), qPrintable(result.out));
    QCOMPARE(lines.last(), QStringLiteral("Error - Open project failed."));
}

void tst_QzwCli::importBySuffix_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("content"); // empty: the device or the list, by suffix

    // Suffixes are matched without regard to case.
    QTest::newRow("upper-case EDS") << "PROJECT.EDS" << true << QByteArray();
    QTest::newRow("eds") << "device.eds" << true << QByteArray();
    // .dcf files are read as device descriptions.
    QTest::newRow("dcf") << "node5.dcf" << true << QByteArray();
    QTest::newRow("icsv") << "objects.icsv" << true << QByteArray();
    QTest::newRow("upper-case ICSV") << "OBJECTS.ICSV" << true << QByteArray();
    // The device text under a .txt name is refused.
    QTest::newRow("notes.txt refused") << "notes.txt" << false << QByteArray();
    // A name without a suffix is refused.
    QTest::newRow("no suffix refused") << "device" << false << QByteArray();
    QTest::newRow("csv") << "objects.csv" << true << QByteArray();
    QTest::newRow("upper-case CSV") << "OBJECTS.CSV" << true << QByteArray();
    // A CSV with another column layout, with capitalised names in another order, is refused even
    // though its suffix is accepted.
    QTest::newRow("documentation csv refused")
        << "dev.csv" << false
        << QByteArray("Index,Sub,EDSname,Datatype,Access,Value,varname,LowLimit,UpLimit,hasDefault,hasLimit,"
                      "refuseRead,refuseWrite,defaultInEDS,implementation,Size,ObjectCode,mapable\n"
                      "0x2345,0x00,Imported value,UNSIGNED8,rw,7,NONE,0,255,yes,no,no,no,1,ManagedVariable,1,,no\n");
    // An empty name writes no file, and the import then points at absent.eds.
    QTest::newRow("file missing") << "" << false << QByteArray();
}

// A device file whose every object is refused ends as a failed import and leaves the project
// as it was, comment and device information included; one with an object goes through.
void tst_QzwCli::deviceFileOfRefusedObjectsFails_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("objects");
    QTest::addColumn<bool>("accepted");
    // "0xZZ" is not a number, so the object has no data type.
    QTest::newRow("data type that is none")
        << "nothing.eds"
        << QByteArray("[OptionalObjects]\nSupportedObjects=1\n1=0x3060\n[3060]\nParameterName=Bad type\n"
                      "ObjectType=0x7\nDataType=0xZZ\nAccessType=rw\nDefaultValue=5\n")
        << false;
    // 0x0800 lies below the range the import takes.
    QTest::newRow("object below the range")
        << "low.dcf" << QByteArray("[0800]\nParameterName=Low\nDataType=0x5\nAccessType=rw\n") << false;
    // Listed in OptionalObjects but without a section of its own.
    QTest::newRow("listed object without a section")
        << "listed.eds" << QByteArray("[OptionalObjects]\nSupportedObjects=1\n1=0x3060\n") << false;
    // One object the importer takes, so the import succeeds and the device information arrives.
    QTest::newRow("one object") << "one.eds"
                                << QByteArray("[3060]\nParameterName=Good\nDataType=0x5\nAccessType=rw\n") << true;
}

void tst_QzwCli::deviceFileOfRefusedObjectsFails()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, objects);
    QFETCH(bool, accepted);
    const QString folder = dataTagFolder(QStringLiteral("refused_"));
    QDir(folder).removeRecursively();
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    const QString device = folder + QLatin1Char('/') + fileName;
    // Every row shares this head of device information and a comment, then adds its own objects.
    QVERIFY(writeFile(device, "[FileInfo]\nFileName=nothing.eds\n[DeviceInfo]\nVendorName=Other vendor\n"
                              "ProductName=Other product\n[Comments]\nLines=1\nLine1=A comment that must not arrive\n"
                                  + objects));
    const QByteArray before = checksum(project);
    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-import"), device,
                               QStringLiteral("-save")});
    ObjectDataBase saved;
    if (accepted) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.out));
        QVERIFY(saved.openDataBase(project));
        // The accepted file's vendor replaces the example's description.
        QCOMPARE(saved.getDescriptionSetting(QStringLiteral("VendorName")), QStringLiteral("Other vendor"));
        return;
    }
    QVERIFY2(result.exitCode == 5, qPrintable(result.out));
    // The failure names the file.
    QVERIFY2(result.out.contains(QStringLiteral("No object of %1 could be imported").arg(device)), qPrintable(result.out));
    // Unchanged, device information and comment included.
    QCOMPARE(checksum(project), before);
}

void tst_QzwCli::importBySuffix()
{
    QFETCH(QString, fileName);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, content);
    const QString folder = dataTagFolder(QStringLiteral("suffix_"));
    QDir(folder).removeRecursively();
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    // Used when the row names no file; this path does not exist.
    QString importPath = folder + QStringLiteral("/absent.eds");
    if (!fileName.isEmpty()) {
        importPath = folder + QLatin1Char('/') + fileName;
        // A suffix ending in "csv", in any case, marks an object list: ".icsv", ".CSV" and ".ICSV"
        // all qualify.
        const bool list = QFileInfo(fileName).suffix().endsWith(QLatin1String("csv"), Qt::CaseInsensitive);
        // Rows without content get the object list or the device text; a row's own content is
        // written as given.
        if (content.isEmpty())
            content = list ? importedList : importedDevice;
        QVERIFY(writeFile(importPath, content));
    }
    const QByteArray before = checksum(project);

    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-import"), importPath,
                               QStringLiteral("-save")});
    if (!accepted) {
        QCOMPARE(result.exitCode, 5);
        // The reason comes first.
        QVERIFY2(result.out.endsWith(QStringLiteral("\nImport failed.\nError - Import error.\n")),
                 qPrintable(result.out));
        // Three lines in all: the importer's reason, "Import failed." and the error line.
        QCOMPARE(result.out.count(QLatin1Char('\n')), 3);
        QVERIFY(!QFile::exists(folder + QStringLiteral("/gen_define.h")));
        QCOMPARE(checksum(project), before);
        return;
    }
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
    QVERIFY(QFile::exists(folder + QStringLiteral("/gen_define.h")));
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(project));
    // 0x2345 arrives with its name. 0x0800, below the range, is left out while the rest goes
    // through.
    QCOMPARE(saved.getIndexName(0, 0x2345), QStringLiteral("Imported value"));
    QVERIFY(!saved.hasIndex(0, 0x0800));
    QVERIFY(saved.hasIndex(0, 0x2200)); // the example's own objects stay
}

// The copy and delete lines of a CSV object list apply as in File Import; one that fails is
// named, and the run ends as a failed import without saving.
void tst_QzwCli::csvCopyAndDeleteLines_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("failed"); // empty: every line applied
    // "c,<to>,<from>" copies an object and "d,<index>" deletes one: 0x2345 is copied to 0x3041 and
    // 0x2346 is deleted, as the checks after the run show.
    QTest::newRow("applied") << "lines.csv" << QByteArray("c,0x3041,0x2345\nd,0x2346\n") << QString();
    // The source 0x2999 is neither in the list nor in the project.
    QTest::newRow("copy of a missing object") << "lines.csv" << QByteArray("c,0x3041,0x2999\nd,0x2346\n")
                                              << "c,0x3041,0x2999";
    // A sub-object copy with four fields that refers to a sub-object the list does not hold.
    QTest::newRow("copy of a missing sub-object") << "lines.csv" << QByteArray("c,0x2345,5,9\n") << "c,0x2345,5,9";
    // A list line the importer could not take is a copy or deletion not applied too.
    QTest::newRow("copy line without a source") << "lines.csv" << QByteArray("c,0x3041\nd,0x2346\n")
                                                << "c,0x3041 (line 4: ";
    QTest::newRow("delete line that is no index") << "lines.csv" << QByteArray("c,0x3041,0x2345\nd,x\n")
                                                  << "d,x (line 5: ";
    // A copy into 0x0800, below the range of the import.
    QTest::newRow("copy line outside the index range")
        << "lines.csv" << QByteArray("c,0x0800,0x2345\n") << "c,0x0800,0x2345 (line 4: ";
    // The last suffix tells a CSV object list, whatever dots or capitals the name holds.
    for (const char *name : {"x.v2.csv", "X.CSV", "x.eds.csv"}) {
        // addRow formats the row name, e.g. "x.v2.csv applied".
        QTest::addRow("%s applied", name) << name << QByteArray("c,0x3041,0x2345\nd,0x2346\n") << QString();
        QTest::addRow("%s malformed copy line", name) << name << QByteArray("c,0x3041,0x2345\nc,0x3042\n")
                                                      << "c,0x3042 (line 5: ";
    }
}

void tst_QzwCli::csvCopyAndDeleteLines()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, lines);
    QFETCH(QString, failed);
    const QString folder = dataTagFolder(QStringLiteral("csvlines_"));
    QDir(folder).removeRecursively();
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    const QString list = folder + QLatin1Char('/') + fileName;
    QVERIFY(writeFile(list, "index,sub,objectcode,datatype,edsname,access,value\n"
                            "0x2345,0x00,VARIABLE,UNSIGNED8,Imported value,rw,7\n"
                            "0x2346,0x00,VARIABLE,UNSIGNED8,Doomed,rw,1\n"
                                + lines));
    const QByteArray before = checksum(project);
    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-import"), list,
                               QStringLiteral("-save")});
    // A named failing line fails the import as a whole, and nothing is saved.
    if (!failed.isEmpty()) {
        QCOMPARE(result.exitCode, 5);
        QVERIFY2(result.out.contains(failed), qPrintable(result.out));
        QVERIFY2(result.out.contains(QStringLiteral("Import failed.")), qPrintable(result.out));
        QCOMPARE(checksum(project), before);
        return;
    }
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(project));
    // 0x3041 carries the copied name, 0x2345 stays and 0x2346 is gone.
    QCOMPARE(saved.getIndexName(0, 0x3041), QStringLiteral("Imported value"));
    QVERIFY(saved.hasIndex(0, 0x2345));
    QVERIFY(!saved.hasIndex(0, 0x2346));
}

void tst_QzwCli::importDocText_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    // One PGN, 0xff10 (65296), transmitted every 100 ms with priority 6, holding SPN 520192 of
    // type UNSIGNED8.
    const QByteArray text = "PGN/SPN Documenation for other - generated by qzw 1.0 Sun Dec 13 10:00:00 2026\n"
                            "\nPGN:\t0xff10/65296\tName:\tImported PGN\tDirection:\tTX\tCycle Time (ms):\t100\t"
                            "Priority:\t6\n"
                            "\tSPN:\t520192\tName:\tImported SPN\tData type:\tUNSIGNED8\tSize:\t8\t\n";
    // Any .txt name is taken; the name need not follow a pattern.
    QTest::newRow("mydoc.txt") << "mydoc.txt" << text << 0;
    QTest::newRow("doc_j1939.txt") << "doc_j1939.txt" << text << 0;
    // A file that yields nothing is refused, as a description file without a section.
    QTest::newRow("empty") << "doc_j1939.txt" << QByteArray() << 5;
}

void tst_QzwCli::importDocText()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    const QString folder = dataTagFolder(QStringLiteral("doctext_"));
    QDir(folder).removeRecursively();
    // PGNs need a line with J1939: the example's line carries both protocols here, with the
    // NAME and address its J1939 check asks for.
    const QString project = copyExampleWith(folder, {{QStringLiteral("line0type"), QStringLiteral("5")}});
    QVERIFY(!project.isEmpty());
    {
        ObjectDataBase both;
        QVERIFY(both.openDataBase(project));
        // Every NAME field is set to 1, and the start address to 0x80.
        for (const char *item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                                 "vehiclesystem", "vehicleinstance", "industrygroup"})
            QVERIFY(both.setJ1939Setting(QLatin1String(item), QStringLiteral("1")));
        QVERIFY(both.setJ1939Setting(QStringLiteral("startaddress"), QStringLiteral("0x80")));
        QVERIFY(both.saveDatabase(project));
    }
    const QString text = folder + QLatin1Char('/') + fileName;
    QVERIFY(writeFile(text, content));

    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-import"), text,
                               QStringLiteral("-save")});
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.out));
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(project));
    QVERIFY(saved.hasIndex(0, 0x2200)); // the example's own objects stay
    if (exitCode != 0) {
        QVERIFY2(result.out.contains(QStringLiteral("The file %1 holds no PGN that can be read").arg(text)),
                 qPrintable(result.out));
        // No PGN arrived.
        QVERIFY(!saved.hasPGN(0, 65296, ObjectDataBase::DirectionTransmit));
        return;
    }
    QCOMPARE(saved.getPGNName(0, 65296, ObjectDataBase::DirectionTransmit), QStringLiteral("Imported PGN"));
    // The PGN holds exactly SPN 520192.
    QCOMPARE(saved.getSPNList(0, 65296, ObjectDataBase::DirectionTransmit), QList<quint32>{520192});
}

namespace {

// The same PGN text as in importDocText_data, for the tests that pick content by file name.
const QByteArray docText = "PGN/SPN Documenation for other - generated by qzw 1.0 Sun Dec 13 10:00:00 2026\n"
                           "\nPGN:\t0xff10/65296\tName:\tImported PGN\tDirection:\tTX\tCycle Time (ms):\t100\t"
                           "Priority:\t6\n"
                           "\tSPN:\t520192\tName:\tImported SPN\tData type:\tUNSIGNED8\tSize:\t8\t\n";

// The file's content by its name: a device description, an object list or a PGN text.
QByteArray importContent(const QString &fileName)
{
    // A ".txt" name gives PGN text. A name ending in lower-case "csv", so ".icsv" too, gives the
    // object list. Anything else, ".eds" and ".dcf" included, gives the device text.
    if (fileName.endsWith(QLatin1String(".txt")))
        return docText;
    if (fileName.endsWith(QLatin1String("csv")))
        return importedList;
    return importedDevice;
}

} // namespace

// Content goes only into a line that carries its protocol: an import into another line is
// refused before it reads, naming the line and its protocol, and the project stays as it was.
void tst_QzwCli::importRefusedByLine_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("lineType");
    QTest::addColumn<QString>("named");
    const QString objects = QStringLiteral("objects need a line with the protocol CANopen");
    const QString pgns = QStringLiteral("PGNs need a line with the protocol J1939");
    // Line types as the refusals name them: "2" J1939, "4" raw CAN, "1" CANopen, "" none. Objects
    // need CANopen and PGNs need J1939.
    QTest::newRow("EDS into J1939") << "device.eds" << "2" << "Line 0 carries J1939: " + objects;
    QTest::newRow("EDS into raw CAN") << "device.eds" << "4" << "Line 0 carries raw CAN: " + objects;
    QTest::newRow("EDS into no protocol") << "device.eds" << "" << "Line 0 has no protocol: " + objects;
    QTest::newRow("DCF into J1939") << "node.dcf" << "2" << "Line 0 carries J1939: " + objects;
    QTest::newRow("CSV into raw CAN") << "objects.csv" << "4" << "Line 0 carries raw CAN: " + objects;
    QTest::newRow("ICSV into J1939") << "objects.icsv" << "2" << "Line 0 carries J1939: " + objects;
    QTest::newRow("doc text into CANopen") << "x_doc.txt" << "1" << "Line 0 carries CANopen: " + pgns;
    QTest::newRow("doc text into raw CAN") << "x_doc.txt" << "4" << "Line 0 carries raw CAN: " + pgns;
    QTest::newRow("doc text into no protocol") << "x_doc.txt" << "" << "Line 0 has no protocol: " + pgns;
}

void tst_QzwCli::importRefusedByLine()
{
    QFETCH(QString, fileName);
    QFETCH(QString, lineType);
    QFETCH(QString, named);
    const QString folder = dataTagFolder(QStringLiteral("refusedline_"));
    QDir(folder).removeRecursively();
    const QString project = makeLineProject(folder, lineType);
    QVERIFY(!project.isEmpty());
    const QString file = folder + QLatin1Char('/') + fileName;
    QVERIFY(writeFile(file, importContent(fileName)));
    const QByteArray before = checksum(project);

    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-import"), file,
                               QStringLiteral("-save")});
    QCOMPARE(result.exitCode, 5);
    QVERIFY2(result.out.contains(QStringLiteral("Nothing of %1 was imported. %2").arg(file, named)),
             qPrintable(result.out));
    QVERIFY2(result.out.endsWith(QStringLiteral("\nImport failed.\nError - Import error.\n")), qPrintable(result.out));
    // Project unchanged, no backup, nothing generated.
    QCOMPARE(checksum(project), before);
    QVERIFY(!QFile::exists(project + QStringLiteral(".bak")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/gen_define.h")));
}

// Each kind into a line that carries it, the combined type and a J1939 line serving objects as
// CiA 510 SDO server included: the import arrives and is saved (the check of a bare line may
// still fail).
void tst_QzwCli::importIntoCarryingLine_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("lineType");
    QTest::addColumn<QString>("cia510Server");
    // Type "1" carries objects; type "5" carries objects and PGNs.
    QTest::newRow("EDS into CANopen") << "device.eds" << "1" << QString();
    QTest::newRow("EDS into CANopen and J1939") << "device.eds" << "5" << QString();
    QTest::newRow("DCF into CANopen") << "node.dcf" << "1" << QString();
    QTest::newRow("CSV into CANopen and J1939") << "objects.csv" << "5" << QString();
    QTest::newRow("ICSV into CANopen") << "objects.icsv" << "1" << QString();
    // A J1939 line (type 2) that serves as CiA 510 SDO server takes objects too.
    QTest::newRow("EDS into J1939 with CiA 510 server") << "device.eds" << "2" << "1";
    QTest::newRow("doc text into J1939") << "x_doc.txt" << "2" << QString();
    QTest::newRow("doc text into CANopen and J1939") << "x_doc.txt" << "5" << QString();
}

void tst_QzwCli::importIntoCarryingLine()
{
    QFETCH(QString, fileName);
    QFETCH(QString, lineType);
    QFETCH(QString, cia510Server);
    const QString folder = dataTagFolder(QStringLiteral("carryingline_"));
    QDir(folder).removeRecursively();
    QMap<QString, QString> j1939;
    // "1" stores cia510serversupport for the line; an empty value stores nothing.
    if (!cia510Server.isEmpty())
        j1939.insert(QStringLiteral("cia510serversupport"), cia510Server);
    const QString project = makeLineProject(folder, lineType, j1939);
    QVERIFY(!project.isEmpty());
    const QString file = folder + QLatin1Char('/') + fileName;
    QVERIFY(writeFile(file, importContent(fileName)));

    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-import"), file,
                               QStringLiteral("-save")});
    // The check of a bare line may still fail with 7, so only the import error 5 is excluded.
    QVERIFY2(result.exitCode != 5, qPrintable(result.out));
    // Neither the import refusal nor the check's message about objects that no output writes
    // appears.
    QVERIFY2(!result.out.contains(QLatin1String("was imported.")), qPrintable(result.out));
    QVERIFY2(!result.out.contains(QLatin1String("that no output writes")), qPrintable(result.out));
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(project));
    // The PGN file must leave its PGN in the saved project, and any other file its object 0x2345.
    if (fileName.endsWith(QLatin1String(".txt")))
        QCOMPARE(saved.getPGNName(0, 65296, ObjectDataBase::DirectionTransmit), QStringLiteral("Imported PGN"));
    else
        QCOMPARE(saved.getIndexName(0, 0x2345), QStringLiteral("Imported value"));
}

// The check names content a line does not take as an error, as it names objects below 0x1000:
// the example's objects in a J1939 line end the run with 7 and generate nothing.
void tst_QzwCli::checkNamesContentOfAnotherProtocol()
{
    const QString folder = dir.path() + QStringLiteral("/uncarried");
    QDir(folder).removeRecursively();
    // The example's objects, on a line switched to J1939.
    const QString project = copyExampleWith(folder, {{QStringLiteral("line0type"), QStringLiteral("2")}});
    QVERIFY(!project.isEmpty());
    ObjectDataBase example;
    QVERIFY(example.openDataBase(project));
    const qsizetype objects = example.getIndexList(0, 0, 0xFFFF).size();
    QVERIFY(objects > 1);

    const Result result = run({QStringLiteral("-project"), project});
    QCOMPARE(result.exitCode, 7);
    QVERIFY2(result.out.contains(QStringLiteral("Error: Line 0 holds %1 objects that no output writes. Line 0 carries "
                                                "J1939: objects need a line with the protocol CANopen")
                                     .arg(objects)),
             qPrintable(result.out));
    QCOMPARE(lastLine(result.out), QStringLiteral("Error - Check of model consistency returns error."));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/gen_define.h")));
}

void tst_QzwCli::optionGivenTwice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // GOOD: a copy of the example; MISSING: no such file; NOTES: a file no importer takes.
    QTest::newRow("-project: first one missing") << QStringList{"-project", "MISSING", "-project", "GOOD"} << 3;
    // The first -project is used, so the missing second one does not matter.
    QTest::newRow("-project: first one good") << QStringList{"-project", "GOOD", "-project", "MISSING"} << 0;
    // The first -import decides: its refusal ends the run with 5, even though the second file
    // would import.
    QTest::newRow("-import: first one refused")
        << QStringList{"-project", "GOOD", "-import", "NOTES", "-import", "GOOD"} << 5;
}

void tst_QzwCli::optionGivenTwice()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const QString folder = dataTagFolder(QStringLiteral("twice_"));
    QDir(folder).removeRecursively();
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    const QString notes = folder + QStringLiteral("/notes.txt");
    // notes.txt holds the device text, which an import by a .txt name refuses, as in
    // importBySuffix.
    QVERIFY(writeFile(notes, QByteArray(importedDevice)));
    arguments.replaceInStrings(QStringLiteral("GOOD"), project);
    arguments.replaceInStrings(QStringLiteral("MISSING"), folder + QStringLiteral("/missing.zvqt"));
    arguments.replaceInStrings(QStringLiteral("NOTES"), notes);

    const Result result = run(arguments);
    QVERIFY2(result.exitCode == exitCode, qPrintable(QStringLiteral("exit %1:\n%2").arg(result.exitCode).arg(result.out)));
    // gen_define.h exists exactly when the run succeeded.
    QCOMPARE(QFile::exists(folder + QStringLiteral("/gen_define.h")), exitCode == 0);
}

void tst_QzwCli::stackPath_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("without -save") << false;
    QTest::newRow("with -save") << true;
}

void tst_QzwCli::stackPath()
{
    QFETCH(bool, save);
    const QString folder = dir.path() + (save ? QStringLiteral("/stack_saved") : QStringLiteral("/stack_run"));
    QDir(folder).removeRecursively();
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    const QString stack = folder + QStringLiteral("/stack");
    QVERIFY(QDir().mkpath(stack));
    QString storedBefore;
    {
        ObjectDataBase before;
        QVERIFY(before.openDataBase(project));
        // The stack path stored in the example before the run.
        storedBefore = before.getMiscSetting(QStringLiteral("costackpath"));
    }
    // The new path must differ, or the comparison after the run would prove nothing.
    QVERIFY(storedBefore != stack);

    QStringList arguments{QStringLiteral("-project"), project, QStringLiteral("-stackpath"), stack};
    if (save)
        arguments << QStringLiteral("-save");
    const Result result = run(arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));

    ObjectDataBase after;
    QVERIFY(after.openDataBase(project));
    // -stackpath reaches the saved project only with -save; without it the stored path stays.
    QCOMPARE(after.getMiscSetting(QStringLiteral("costackpath")), save ? stack : storedBefore);
}

void tst_QzwCli::srdoTemplate_data()
{
    QTest::addColumn<bool>("withStack");
    QTest::newRow("no stack folder") << false;
    QTest::newRow("-stackpath with the template") << true;
}

void tst_QzwCli::srdoTemplate()
{
    QFETCH(bool, withStack);
    const QString folder = dataTagFolder(QStringLiteral("srdo_"));
    QDir(folder).removeRecursively();
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(project));
        QVERIFY(SrdoFixtures::addSrdo(db, 0, 1, QStringLiteral("1"), {{5, "srdoIn"}, {5, "srdoInInv"}}, 0x2F00));
        // No stored stack path, so the template can only come from -stackpath.
        QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), QString()));
        QVERIFY(db.saveDatabase(project));
    }
    QStringList arguments{QStringLiteral("-project"), project};
    if (withStack) {
        const QString stack = folder + QStringLiteral("/stack");
        // The fixture writes the SRDO template into the stack folder.
        QVERIFY(SrdoFixtures::writeTemplate(stack));
        arguments << QStringLiteral("-stackpath") << stack;
    }

    const Result result = run(arguments);
    const QString srdoFile = folder + QStringLiteral("/gen_srdo.c");
    if (withStack) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.out));
        QVERIFY2(QFileInfo(srdoFile).size() > 0, qPrintable(result.out));
        return;
    }
    // Exit 9 without the template, and gen_srdo.c is not written.
    QCOMPARE(result.exitCode, 9);
    QCOMPARE(lastLine(result.out), QStringLiteral("Error - SRDO template not found."));
    QVERIFY2(result.out.contains(QLatin1String("Template file not found.")), qPrintable(result.out));
    QVERIFY(!QFile::exists(srdoFile));
}

void tst_QzwCli::noQtDiagnostics()
{
    // Ask Qt for every category on standard error: the program's handler still drops it all.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // "*=true" turns on every logging category, debug included.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=true"));
    // Forces Qt's messages onto standard error.
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    // Every Qt message would start with "QTLOG" and carry its function name, so any one of them is
    // easy to find in either stream.
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("QTLOG %{function} %{message}"));

    const QString folder = dir.path() + QStringLiteral("/quiet");
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());

    // A project that does not exist gives the shortest run that ends in an error.
    Result result = runCommand(program, {QStringLiteral("-project"), folder + QStringLiteral("/none.zvqt")},
                               environment, folder);
    QCOMPARE(result.exitCode, 3);
    // Output is exactly the reason and the error line, with the folder inside the path.
    QCOMPARE(result.out, QStringLiteral("The project file %1/none.zvqt does not exist.\n"
                                        "Error - Open project failed.\n")
                             .arg(folder));
    // Nothing at all reaches standard error.
    QCOMPARE(result.err, QString());

    // A full generation under the same environment.
    result = runCommand(program, {QStringLiteral("-project"), project}, environment, folder);
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
    QCOMPARE(result.err, QString());
    QVERIFY2(!result.out.contains(QLatin1String("QTLOG")), qPrintable(result.out));
    // No function name of the generator's handler, which the pattern's %{function} would print.
    QVERIFY2(!result.out.contains(QLatin1String("GeneratorMainHandler::")), qPrintable(result.out));
}

void tst_QzwCli::unconfirmedPostGenCommand()
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    if (touch.isEmpty())
        QSKIP("No touch program to use as post generation command.");
    const QString folder = dir.path() + QStringLiteral("/postgen");
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    // touch would create this file if the command ran.
    const QString marker = folder + QStringLiteral("/command-ran");
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(project));
        // Post-generation command enabled: touch, with the marker as its argument.
        QVERIFY(db.setMiscSetting(QStringLiteral("postGenEnabled"), QStringLiteral("1")));
        QVERIFY(db.setMiscSetting(QStringLiteral("postgencmd"), touch));
        QVERIFY(db.setMiscSetting(QStringLiteral("postgencmdargs"), marker));
        QVERIFY(db.saveDatabase(project));
    }

    // The console program never asks: a command that was not confirmed on this computer is
    // skipped, and the run says so.
    const Result result = run({QStringLiteral("-project"), project});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
    // The output names the skipped command.
    QVERIFY2(result.out.contains(QLatin1String("was not run")), qPrintable(result.out));
    QVERIFY2(result.out.contains(touch), qPrintable(result.out));
    // Plain text, without markup.
    QVERIFY(!result.out.contains(QLatin1Char('<')));
    QVERIFY(!QFile::exists(marker));
}

void tst_QzwCli::failedSave()
{
    // An SQLite copy of the example whose backup cannot be written: a folder holds its name.
    const QString folder = dir.path() + QStringLiteral("/savefails");
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString project = folder + QStringLiteral("/iodevice.zvqp");
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(examplePath));
        // Saved as .zvqp, the SQLite form.
        QVERIFY(db.saveDatabase(project));
    }
    // A folder at the backup's path, so the backup cannot be written.
    QVERIFY(QDir().mkpath(project + QStringLiteral(".bak")));
    const QByteArray before = checksum(project);

    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-save")});
    // Exit 10 is the failed save.
    QCOMPARE(result.exitCode, 10);
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 2);
    // The line before the error line repeats the reason.
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("Saving the project failed."));
    QCOMPARE(lines.last(), QStringLiteral("Error - Saving the project failed."));
    // Generation ran before the save.
    QVERIFY(QFile::exists(folder + QStringLiteral("/gen_define.h")));
    // The project is unchanged, since the save did not replace it after the backup failed.
    QCOMPARE(checksum(project), before);
}

void tst_QzwCli::modifierApplied()
{
    const QString folder = dir.path() + QStringLiteral("/dbmod_ok");
    QDir(folder).removeRecursively();
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    const QString modifier = folder + QStringLiteral("/mod.txt");
    // A modifier file: "#" starts a comment line, and other lines read "<table>:<item>:<value>".
    // The value here holds blanks and is stored as written.
    QVERIFY(writeFile(modifier, "# build server settings\nGeneralSettings:user_defines:#define BUILD 42\n"));

    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-dbmod"), modifier,
                               QStringLiteral("-save")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(project));
    QCOMPARE(saved.getGeneralSetting(QStringLiteral("user_defines")), QStringLiteral("#define BUILD 42"));
}

void tst_QzwCli::modifierSettingInRange_data()
{
    // A line of the modifier file, the expected exit code, and a text expected in the output on
    // refusal or in gen_define.h on success.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");

    // Refused before anything is written: nothing generated, nothing saved.
    QTest::newRow("node-ID 999") << QByteArray("GeneralSettings:co_node_id:999") << 11
                                 << QStringLiteral("CANopen Default Node-ID: \"999\" is refused; "
                                                   "the value must be a number from 1 to 127 or 255.");
    // 0 is refused when no node-ID function is set.
    QTest::newRow("node-ID 0") << QByteArray("GeneralSettings:co_node_id:0") << 11 << QStringLiteral("\"0\" is refused");
    QTest::newRow("receive buffer 0") << QByteArray("GeneralSettings:receivebuffersize:0") << 11
                                      << QStringLiteral("CAN receive buffer size: \"0\" is refused");
    QTest::newRow("sleep time abc") << QByteArray("GeneralSettings:sleep_wait_time:abc") << 11
                                    << QStringLiteral("\"abc\" is refused");
    // A misspelt item is refused by name, not stored.
    QTest::newRow("unknown item") << QByteArray("GeneralSettings:stackpth:/x") << 11
                                  << QStringLiteral("The project has no setting GeneralSettings \"stackpth\".");
    // 100 is in range, so gen_define.h holds CO_NODE_IDS 100.
    QTest::newRow("node-ID 100") << QByteArray("GeneralSettings:co_node_id:100") << 0
                                 << QStringLiteral("#define CO_NODE_IDS\t100");
    // 255 leaves the node-ID to LSS, which the example does not enable.
    QTest::newRow("node-ID 255 without LSS") << QByteArray("GeneralSettings:co_node_id:255") << 11
                                             << QStringLiteral("Node-ID 255 leaves the node-ID to LSS");
    // The file is checked as a whole, whatever the order of its lines.
    QTest::newRow("node-ID 255, then LSS")
        << QByteArray("GeneralSettings:co_node_id:255\nGeneralSettings:lss_supported:1") << 0
        << QStringLiteral("#define CO_NODE_IDS\t255");
    // The node-ID function makes 0 valid, in either order of the lines.
    QTest::newRow("node-ID 0, then its function")
        << QByteArray("GeneralSettings:co_node_id:0\nGeneralSettings:co_node_id_fct:readDip") << 0
        << QStringLiteral("#define CO_NODE_IDS\t0");
    QTest::newRow("the function, then node-ID 0")
        << QByteArray("GeneralSettings:co_node_id_fct:readDip\nGeneralSettings:co_node_id:0") << 0
        << QStringLiteral("#define CO_NODE_IDS\t0");
    // The function is given and then emptied, so it is gone when the whole file is checked and
    // node-ID 0 is refused. The message quotes the offending line.
    QTest::newRow("node-ID 0, its function given and taken")
        << QByteArray("GeneralSettings:co_node_id_fct:readDip\nGeneralSettings:co_node_id:0\n"
                      "GeneralSettings:co_node_id_fct:")
        << 11 << QStringLiteral("\"GeneralSettings:co_node_id:0\", is refused: CANopen Default Node-ID: \"0\"");
    // The example has no J1939 line: its NAME settings are not used.
    QTest::newRow("J1939 address of a CANopen line") << QByteArray("J1939Settings:startaddress:300") << 0
                                                     << QStringLiteral("#define CO_NODE_IDS\t32");
}

void tst_QzwCli::modifierSettingInRange()
{
    QFETCH(QByteArray, line);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    const QString folder = dataTagFolder(QStringLiteral("dbmod_range_"));
    QDir(folder).removeRecursively();
    const QString project = copyExample(folder);
    QVERIFY(!project.isEmpty());
    const QString modifier = folder + QStringLiteral("/mod.txt");
    // A comment line, then the row's line.
    QVERIFY(writeFile(modifier, "# a setting typed on a build server\n" + line + "\n"));

    const QByteArray original = checksum(project);
    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-dbmod"), modifier,
                               QStringLiteral("-save")});
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.out));
    QFile define(folder + QStringLiteral("/gen_define.h"));
    // On refusal nothing is generated and the project is unchanged, though -save was given.
    if (exitCode != 0) {
        QVERIFY2(result.out.contains(output), qPrintable(result.out));
        QCOMPARE(lastLine(result.out), QStringLiteral("Error - Database modification failed."));
        QVERIFY(!define.exists());
        QCOMPARE(checksum(project), original);
        return;
    }
    QVERIFY(define.open(QIODevice::ReadOnly));
    QVERIFY2(QString::fromUtf8(define.readAll()).contains(output), qPrintable(result.out));
}

namespace {

// Runs statements on a file directly, as a crafted project would be made; the answers of the
// last statement as texts.
QStringList onFile(const QString &path, const QStringList &statements)
{
    // Each call gets a new connection name, clifixture1, clifixture2 and so on, since QSqlDatabase
    // connection names are global.
    static int counter = 0;
    const QString name = QStringLiteral("clifixture%1").arg(++counter);
    QStringList answers;
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        file.setDatabaseName(path);
        if (file.open()) {
            for (const QString &statement : statements) {
                QSqlQuery query(file);
                // Answers start over for every statement, so only the last statement's come back;
                // results of earlier ones, failures included, are dropped.
                answers.clear();
                // A failed statement gives one entry, "failed: " with SQLite's error text, so a
                // comparison with the expected rows fails visibly.
                if (!query.exec(statement))
                    answers << QStringLiteral("failed: ") + query.lastError().text();
                // Only the first column of each row is kept.
                while (query.next())
                    answers << query.value(0).toString();
            }
        }
        // If the file could not be opened, the list stays empty.
        file.close();
    }
    // After the scope no QSqlDatabase handle holds the connection, so it can be removed.
    QSqlDatabase::removeDatabase(name);
    return answers;
}

} // namespace

// A trigger typed "Trigger" that would empty SubObjects0 on the save, and an extra column
// named to break out of a quoted name: the run saves the project's data and nothing else.
void tst_QzwCli::hostileProjectIsData()
{
    const QString folder = dir.path() + QStringLiteral("/hostile");
    const QString project = makeUncheckedJ1939Project(folder);
    QVERIFY(!project.isEmpty());
    // Adds a sub-object row "keep" at 8192 (0x2000) and a table Marker. Then a trigger that would
    // delete every sub-object and fill Marker on an update of MiscSettings; its sqlite_master row
    // gets type "Trigger" through writable_schema. Last, a column in Objects0 named name" = 0 --,
    // where the doubled quote inside the quoted name stands for one quote.
    onFile(project, {
        QStringLiteral("insert into SubObjects0 (objectindex, subindex, datatype, accesstype, implementation, varname) values (8192, 0, 5, 'ro', 0, 'keep')"),
        QStringLiteral("create table Marker (x)"),
        QStringLiteral("create trigger wipe after update on MiscSettings begin delete from SubObjects0; insert into Marker values (1); end"),
        QStringLiteral("PRAGMA writable_schema = ON"),
        QStringLiteral("update sqlite_master set type = 'Trigger' where name = 'wipe'"),
        QStringLiteral("PRAGMA writable_schema = OFF"),
        QStringLiteral("alter table Objects0 add column \"name\"\" = 0 --\" integer"),
    });
    // Checksum of the prepared file before the run.
    const QByteArray original = checksum(project);

    // The unchecked J1939 project fails the check, but -save still saves.
    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-save")});
    // The odd column and the Marker table are both reported as warnings.
    QVERIFY2(result.out.contains(QLatin1String("Warning: Column name\" = 0 --")), qPrintable(result.out));
    QVERIFY2(result.out.contains(QLatin1String("Warning: Table Marker")), qPrintable(result.out));
    // The backup equals the prepared file.
    QCOMPARE(checksum(project + QStringLiteral(".bak")), original);
    // The sub-object survives the save, so the trigger did not run.
    QCOMPARE(onFile(project, {QStringLiteral("select varname from SubObjects0")}), QStringList{QStringLiteral("keep")});
    // Of what is no table only the lookup indexes of the line's own tables remain.
    QCOMPARE(onFile(project, {QStringLiteral("select count(*) from sqlite_master where type <> 'table' and name not like 'sqlite_autoindex%' and name not like '%0\\_lookup' escape '\\' or name = 'Marker'")}),
             QStringList{QStringLiteral("0")});
    QCOMPARE(onFile(project, {QStringLiteral("select group_concat(tbl_name) from (select tbl_name from sqlite_master where name like '%\\_lookup' escape '\\' order by 1)")}),
             QStringList{QStringLiteral("CANIDs0,DataElements0,PGNs0,SPNs0")});
    // Marker is empty in the backup, so the trigger never fired on the prepared file either.
    QCOMPARE(onFile(project + QStringLiteral(".bak"), {QStringLiteral("select count(*) from Marker")}), QStringList{QStringLiteral("0")});
}

// A run ended from outside: SIGTERM removes its own working copies at once; after SIGKILL the
// next start removes them.
void tst_QzwCli::endedRunLeavesNoWorkingCopy_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

void tst_QzwCli::endedRunLeavesNoWorkingCopy()
{
    QFETCH(int, signal);
    // One folder per signal row: endedSIGTERM, endedSIGINT, endedSIGKILL.
    const QString folder = dataTagFolder(QStringLiteral("ended"));
    const QString project = copyExample(folder);
    QVERIFY2(!project.isEmpty(), qPrintable(examplePath));
    {
        // Slow names keep the run busy for its whole name budget.
        ObjectDataBase db;
        QVERIFY(db.openDataBase(project));
        const quint32 slow = db.getStringId(QStringLiteral("n{for(;;);}"));
        SqlRows update;
        QVERIFY(db.execBound(update, QStringLiteral("UPDATE Objects0 SET name = ?"), {slow}));
        QVERIFY(db.saveDatabase(project));
    }
    // The test looks for vwkdatatemp_* working copies in its own application local data folder,
    // derived from the names set in initTestCase.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const auto copies = [&data]() {
        return QDir(data).entryList({QStringLiteral("vwkdatatemp_*")}, QDir::Files);
    };
    // Copies already present before the run are left out of the comparison.
    const QStringList before = copies();

    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("-project"), project});
    process.setWorkingDirectory(folder);
    process.start();
    QVERIFY(process.waitForStarted());
    QStringList ofRun;
    // Polls every 50 ms, up to 200 times (10 seconds), until a copy appears that was not there
    // before.
    for (int wait = 0; wait < 200 && ofRun.isEmpty(); ++wait) {
        QTest::qWait(50);
        ofRun = copies();
        for (const QString &name : before)
            ofRun.removeAll(name);
    }
    QVERIFY2(!ofRun.isEmpty(), "the run made no working copy");
    // Another instance starting meanwhile leaves the running one's copies alone.
    run({QStringLiteral("-project"), folder + QStringLiteral("/missing.zvqp")});
    for (const QString &name : std::as_const(ofRun))
        QVERIFY2(copies().contains(name), qPrintable(name));
    // The slow names still keep the first run busy.
    QVERIFY(process.state() == QProcess::Running);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(20000));
    if (signal != SIGKILL) {
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // The handler exits normally with 128 plus the signal number: 143 for SIGTERM, 130 for
        // SIGINT.
        QCOMPARE(process.exitCode(), 128 + signal);
    } else {
        // The next start, whatever it does, removes what the killed run left.
        run({QStringLiteral("-project"), folder + QStringLiteral("/missing.zvqp")});
    }
    const QStringList after = copies();
    // None of the run's copies remain.
    for (const QString &name : std::as_const(ofRun))
        QVERIFY2(!after.contains(name), qPrintable(name));
}

QString tst_QzwCli::copySlowExample(const QString &folder)
{
    const QString project = copyExample(folder);
    if (project.isEmpty())
        return QString();
    ObjectDataBase db;
    if (!db.openDataBase(project))
        return QString();
    // The same slow name on every object as in endedRunLeavesNoWorkingCopy.
    const quint32 slow = db.getStringId(QStringLiteral("n{for(;;);}"));
    SqlRows update;
    if (!db.execBound(update, QStringLiteral("UPDATE Objects0 SET name = ?"), {slow}) || !db.saveDatabase(project))
        return QString();
    // The save may leave a backup; removing it keeps that file out of the list the caller records.
    QFile::remove(project + QStringLiteral(".bak"));
    return project;
}

namespace {

// True once the process has its own handler for signal (the mask of /proc/<pid>/status).
bool catchesSignal(qint64 pid, int signal)
{
    // Linux status file of the process.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            // SigCgt is a hex mask of the signals the process catches, with bit n-1 for signal n:
            // SIGTERM (15) is bit 14, 0x4000.
            const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (quint64(1) << (signal - 1)));
        }
    }
    // No status file or no SigCgt line gives false.
    return false;
}

} // namespace

// SIGTERM at any moment of a run ends it with 143 within moments; a save in progress
// completes first, so the project is the old one or the saved one, and no temporary file,
// working copy or lock of the run is left.
void tst_QzwCli::signalAtAnyMoment_data()
{
    QTest::addColumn<int>("delayMs"); // after the handler is in place; -1: once generation has finished
    // Delays in ms, from at once to late in generation. The save row waits for generation to end,
    // so the signal meets the save.
    QTest::newRow("as soon as it can") << 0;
    QTest::newRow("while opening") << 30;
    QTest::newRow("while checking or generating") << 1500;
    QTest::newRow("late in generation") << 4000;
    QTest::newRow("while saving") << -1;
}

void tst_QzwCli::signalAtAnyMoment()
{
    // catchesSignal reads /proc.
    if (!QFile::exists(QStringLiteral("/proc/self/status")))
        QSKIP("needs /proc");
    QFETCH(int, delayMs);
    const QString folder = dataTagFolder(QStringLiteral("signal_"));
    const QString project = copySlowExample(folder);
    QVERIFY2(!project.isEmpty(), qPrintable(examplePath));
    // Files of the folder before the run, hidden ones included; any file added later must not look
    // like a temporary file.
    const QStringList projectFiles = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const auto copies = [&data]() {
        // The leading "*" also matches names with something in front, such as a leading dot.
        return QDir(data).entryList({QStringLiteral("*vwkdatatemp_*")}, QDir::Files | QDir::Hidden);
    };
    const QStringList before = copies();

    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("-project"), project, QStringLiteral("-save")});
    process.setWorkingDirectory(folder);
    process.start();
    QVERIFY(process.waitForStarted());
    const qint64 pid = process.processId();
    QElapsedTimer clock;
    clock.start();
    // Waits in 200 µs steps, for up to 10 s, until the program has its SIGTERM handler. A signal
    // sent earlier would end the process the default way and test nothing of the handler.
    while (!catchesSignal(pid, SIGTERM) && clock.elapsed() < 10000)
        QThread::usleep(200);
    QVERIFY(catchesSignal(pid, SIGTERM));
    if (delayMs >= 0) {
        QTest::qWait(delayMs);
    } else {
        QByteArray out;
        // Reads output in waits of up to 100 ms until "Generation finished." appears or the
        // process stops; the save follows that line.
        while (!out.contains("Generation finished.") && process.state() == QProcess::Running)
            if (process.waitForReadyRead(100))
                out += process.readAllStandardOutput();
        QVERIFY2(out.contains("Generation finished."), out.constData());
    }
    const bool running = process.state() == QProcess::Running;
    // Rows with a delay must find the program still running; the save row may already have ended.
    QVERIFY(running || delayMs < 0);
    ::kill(pid_t(pid), SIGTERM);
    clock.restart();
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    if (delayMs >= 0) {
        // 143 is 128 plus SIGTERM's 15.
        QCOMPARE(process.exitCode(), 143);
        // Ended within 3 seconds of the signal.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // The handler reports "Interrupted" on standard error.
        QVERIFY(process.readAllStandardError().contains("Interrupted"));
    } else {
        // The signal may come after the save, when the run ends anyway.
        QVERIFY2(process.exitCode() == 143 || process.exitCode() == 0, qPrintable(QString::number(process.exitCode())));
    }

    // Working copies are exactly as before the run.
    QCOMPARE(copies(), before);
    // No file or folder of this pid with qzwtext in its name is left in the system temp folder.
    QVERIFY(QDir::temp().entryList({QStringLiteral("*qzwtext-%1-*").arg(pid)}, QDir::AllEntries | QDir::Hidden).isEmpty());
    // Only the project and what the run completed: no temporary file of a save or a generator.
    static const QRegularExpression temporary(QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (!projectFiles.contains(name))
            QVERIFY2(!temporary.match(name).hasMatch(), qPrintable(name));
    }
    ObjectDataBase reopened;
    // The project opens, as either the old file or the newly saved one.
    QVERIFY2(reopened.openDataBase(project), qPrintable(reopened.getLastError()));
}

// Links in the project folder (one unpacked from an archive can carry them) are replaced by
// the files of the run; nothing outside the folder changes or appears.
void tst_QzwCli::linksAreReplaced_data()
{
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("save");
    // gen_objdict.c as a link to an existing file outside the folder; iodevice.eds as a link to a
    // file that does not exist; the backup as a link, with -save.
    QTest::newRow("generated source") << "gen_objdict.c" << false << false;
    QTest::newRow("dangling description") << "iodevice.eds" << true << false;
    QTest::newRow("backup of the saved project") << "iodevice.zvqt.bak" << false << true;
}

void tst_QzwCli::linksAreReplaced()
{
    QFETCH(QString, linkName);
    QFETCH(bool, dangling);
    QFETCH(bool, save);
    const QString folder = dataTagFolder(QStringLiteral("links_"));
    const QString project = copyExample(folder);
    QVERIFY2(!project.isEmpty(), qPrintable(examplePath));
    // A sibling folder "<folder>-outside", so the link's target lies outside the project folder.
    const QString outside = folder + QStringLiteral("-outside");
    QVERIFY(QDir().mkpath(outside));
    const QString victim = outside + QStringLiteral("/victim.txt");
    // For a dangling link the target file is never created.
    if (!dangling)
        QVERIFY(writeFile(victim, "not the run's\n"));
    const QString link = folder + QLatin1Char('/') + linkName;
    // The link in the project folder, under the row's name, points at victim.
    QVERIFY(QFile::link(victim, link));
    const QByteArray original = checksum(project);

    QStringList arguments{QStringLiteral("-project"), project};
    if (save)
        arguments << QStringLiteral("-save");
    const Result result = run(arguments, folder);
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));

    // The run's own file stands where the link was, and it is not empty.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(link).size() > 0);
    if (dangling) {
        // Writing through the dangling link would have created its target.
        QVERIFY(!QFileInfo::exists(victim));
    } else {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The target keeps its bytes.
        QCOMPARE(file.readAll(), QByteArray("not the run's\n"));
    }
    if (save)
        QCOMPARE(checksum(link), original);
    // The outside folder holds only the victim, or nothing at all.
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             dangling ? QStringList() : QStringList{QStringLiteral("victim.txt")});
}

// A blank name opens, and saves and reopens as it was.
void tst_QzwCli::blankNameSavesAndReopens()
{
    const QString folder = dir.path() + QStringLiteral("/blank");
    const QString project = copyExample(folder);
    QVERIFY2(!project.isEmpty(), qPrintable(examplePath));
    quint16 index = 0;
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(project));
        // First object in 0x2000 to 0x5FFF. value(0) gives 0 for an empty list, which fails the
        // next check.
        index = db.getIndexList(0, 0x2000, 0x5FFF).value(0);
        QVERIFY(index != 0);
        ObjectDataBase::SUBINDEX_DATA_T sub;
        QVERIFY(db.getSubIndex(0, index, 0, sub));
        // A name of one blank.
        sub.name = QStringLiteral(" ");
        QVERIFY(db.addSubIndex(0, index, 0, sub));
        QVERIFY(db.saveDatabase(project));
    }
    const Result result = run({QStringLiteral("-project"), project, QStringLiteral("-save")}, folder);
    // The save did not fail.
    QVERIFY2(result.exitCode != 10 && !result.out.contains(QLatin1String("Saving the project failed")),
             qPrintable(result.out));
    ObjectDataBase reopened;
    QVERIFY2(reopened.openDataBase(project), qPrintable(reopened.getLastError()));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(reopened.getSubIndex(0, index, 0, sub));
    // The blank comes back as it was, neither trimmed nor emptied.
    QCOMPARE(sub.name, QStringLiteral(" "));
}

// The console run asks nobody about changes: opening, checking and saving copy no state of
// the project to count them against.
void tst_QzwCli::runCopiesNoProjectState()
{
    const QString project = copyExample(dir.path() + QStringLiteral("/nocopy"));
    QVERIFY2(!project.isEmpty(), qPrintable(examplePath));
    // Static counter of database copies, read before the run.
    const int copies = ObjectDataBase::copiesMade();
    QBuffer output;
    QVERIFY(output.open(QIODevice::WriteOnly));
    // Output goes into the buffer, not to the console, and is shown on failure.
    CLIOutputHandler handler(&output, nullptr);
    // The first argument is the program's name, as in argv.
    CLIMainApp app({QStringLiteral("qzw_cli"), QStringLiteral("-project"), project, QStringLiteral("-save")}, &handler);
    QSignalSpy finished(&app, &CLIMainApp::finished);
    app.start();
    // finished may already have fired inside start(), so the count is checked before waiting up to
    // two minutes.
    QVERIFY(finished.count() > 0 || finished.wait(120000));
    QVERIFY2(app.getExitCode() == 0, output.data().constData());
    // Open, check, generation and save leave the counter unchanged.
    QCOMPARE(ObjectDataBase::copiesMade(), copies);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_QzwCli)
#include "tst_qzwcli.moc"
