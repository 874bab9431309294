// One project, one result on every path: qzw_cli, "qzw -g -hidden" and "qzw_ombrel -g -hidden"
// end with the same code and generate the same files (time stamps and program names aside),
// from the text form and from the SQLite form. A dozen projects stand for the others (every
// key is compared in-process by tst_crosspaths): plain ones, refused and absent values, and a
// modifier file that sets the settings every run stores, with the project saved.

#include "database/objectdatabase.h"
#include "edition.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using Settings = QMap<QString, QString>;

// Settings every J1939 project gets first; a row's own J1939 settings are set after them and so
// can override them.
const Settings j1939Base{{"startaddress", "128"}, {"identitynumber", "1"}, {"manufacturercode", "1"},
                         {"ecuinstance", "0"},    {"functioninstance", "0"}, {"function", "0"},
                         {"vehiclesystem", "0"},  {"vehicleinstance", "0"},  {"industrygroup", "0"}};

bool writeProject(const QString &path, bool j1939, const Settings &general, const Settings &j1939Settings)
{
    ObjectDataBase db;
    if (j1939) {
        if (!db.createNewDataBase() || !db.addNode(0, ObjectDataBase::NODE_DATA_T())
            || !db.setGeneralSetting("line0type", "2") || !db.setGeneralSetting("co_timer_interval", "1000"))
            return false;
        for (auto it = j1939Base.cbegin(); it != j1939Base.cend(); ++it)
            if (!db.setJ1939Setting(it.key(), it.value()))
                return false;
    } else if (!db.openDataBase(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"))) {
        return false;
    }
    for (auto it = general.cbegin(); it != general.cend(); ++it)
        if (!db.setGeneralSetting(it.key(), it.value()))
            return false;
    for (auto it = j1939Settings.cbegin(); it != j1939Settings.cend(); ++it)
        if (!db.setJ1939Setting(it.key(), it.value()))
            return false;
    // The caller's extension picks the text or the SQLite form, and each run gets its own copy.
    return db.saveDatabase(path);
}

// A file's text with time stamps and program names masked.
QString masked(QString text)
{
    // Matches stamps made of weekday, month name, day, time and four-digit year.
    static const QRegularExpression stamp(
        QStringLiteral("(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) +\\d+ "
                       "\\d\\d:\\d\\d:\\d\\d \\d{4}"));
    // The classic stack's header dates itself day first, in numbers.
    static const QRegularExpression classicStamp(QStringLiteral("\\d\\d \\d\\d \\d{4} \\d\\d:\\d\\d:\\d\\d"));
    static const QRegularExpression edsStamp(
        QStringLiteral("^(CreationDate|CreationTime|ModificationDate|ModificationTime)=.*$"),
        QRegularExpression::MultilineOption);
    // What the EnergyBus edition adds of its own (its header and defines) is the edition's,
    // not the path's.
    static const QRegularExpression energyBus(QStringLiteral("\n\n/\\* EnergyBus [^\n]*\\*/\n(?:[^\n]+\n)*"));
    static const QRegularExpression program(QStringLiteral("J1939 Zymoplan|EnergyBus Ombrel|J1939_ZYMOPLAN|ENERGYBUS_OMBREL"));
    // Both stamp forms become <time>, so runs that ended in different seconds still compare equal.
    text.replace(stamp, QStringLiteral("<time>"));
    text.replace(classicStamp, QStringLiteral("<time>"));
    // \1 keeps the key, so only the value after CreationDate and the like is masked.
    text.replace(edsStamp, QStringLiteral("\\1=<time>"));
    // Each path writes its own program name, so all of them become one placeholder.
    text.replace(program, QStringLiteral("<program>"));
    // The edition's block, with the blank line before it, shrinks to one newline, so files from
    // either edition line up.
    text.replace(energyBus, QStringLiteral("\n"));
    return text;
}

// The generated files of a folder, masked.
QMap<QString, QString> generated(const QString &folder, const QString &projectName)
{
    // Keyed by file name, so runs compare file by file.
    QMap<QString, QString> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        // The project itself, its backups, the run's logs.
        if (name.startsWith(projectName + QLatin1String(".zvq")) || name.startsWith(QLatin1String("__zvq"))
            || name.endsWith(QLatin1String(".bak")) || name.endsWith(QLatin1String(".txt.out")))
            continue;
        QFile file(dir.filePath(name));
        // A file that does not open is left out, and then shows as differing from a run that read
        // it.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        files.insert(name, masked(QString::fromUtf8(file.readAll())));
    }
    return files;
}

// The saved project in its text form, masked: the text form as the run wrote it, the SQLite
// form as the edition that saved it reads it. Empty when it does not open.
QString savedProject(const QString &path, const QString &edition, const QString &scratch)
{
    QString textPath = path;
    // Any path not ending in .zvqt is taken as the SQLite form and converted to text first.
    if (!path.endsWith(QLatin1String(".zvqt"))) {
        setEdition(edition);
        // Puts back the default edition on every return, so the next writeProject saves under the
        // name initTestCase set.
        const auto restored = qScopeGuard([] { setEdition(QStringLiteral("J1939 Zymoplan")); });
        ObjectDataBase db;
        if (!db.openDataBase(path) || !db.saveDatabaseAsText(scratch))
            return QString();
        textPath = scratch;
    }
    QFile file(textPath);
    return file.open(QIODevice::ReadOnly) ? masked(QString::fromUtf8(file.readAll())) : QString();
}

} // namespace

class TestCrossPathRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The projects are written as the programs write them, under their name.
    void initTestCase() { setEdition(QStringLiteral("J1939 Zymoplan")); }
    void samePathsSameResult_data();
    void samePathsSameResult();
    void userSectionOnEveryPath_data();
    void userSectionOnEveryPath();
};

void TestCrossPathRuns::samePathsSameResult_data()
{
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<Settings>("general");
    QTest::addColumn<Settings>("j1939Settings");
    // A modifier file's lines for "-dbmod" (none when empty), and "-s".
    QTest::addColumn<QString>("modifier");
    QTest::addColumn<bool>("save");
    QTest::newRow("J1939, no optional keys") << true << Settings() << Settings() << QString() << false;
    QTest::newRow("J1939, DM sizes and BAM cycle set")
        << true << Settings() << Settings{{"dm_receivesize", "200"}, {"dm_transmitsize", "200"}, {"bamcycletime", "50"}}
        << QString() << false;
    // 4294967296 is 2^32, one above the largest 32-bit value.
    QTest::newRow("J1939, SDG loop counter maximum + 1")
        << true << Settings() << Settings{{"sdm_loop_counter", "4294967296"}} << QString() << false;
    QTest::newRow("J1939, SDG loop counter get-node")
        << true << Settings() << Settings{{"sdm_loop_counter", "get-node"}} << QString() << false;
    QTest::newRow("J1939, DM receive size empty")
        << true << Settings() << Settings{{"dm_receivesize", ""}} << QString() << false;
    QTest::newRow("J1939, multi-PG buffers 256")
        << true << Settings() << Settings{{"j1939fd_multipgbuffer", "256"}} << QString() << false;
    // 258 targets with all_targets set.
    QTest::newRow("J1939, all targets with 258 targets")
        << true << Settings{{"all_targets", "1"}, {"targetsettings_cnt", "258"}} << Settings() << QString() << false;
    QTest::newRow("J1939, active target 1 of two")
        << true
        << Settings{{"all_targets", "0"},
                    {"targetsettings_cnt", "2"},
                    {"targetsettings_active", "1"},
                    {"targetsettings_0_timer", "1000"},
                    {"targetsettings_1_timer", "250"}}
        << Settings() << QString() << false;
    QTest::newRow("CANopen example") << false << Settings() << Settings() << QString() << false;
    // CANopen node IDs end at 127, so 128 is one above.
    QTest::newRow("CANopen, node-ID maximum + 1")
        << false << Settings{{"co_node_id", "128"}} << Settings() << QString() << false;
    QTest::newRow("CANopen, ISO-TP switch 257")
        << false << Settings{{"isotp_supported", "257"}} << Settings() << QString() << false;
    QTest::newRow("CANopen, UDS server on without its version")
        << false << Settings{{"udsserver_supported", "1"}, {"uds_server_active", "1"}} << Settings() << QString()
        << false;
    QTest::newRow("CANopen, sleep mode get-node")
        << false << Settings{{"sleep_mode_selection", "get-node"}} << Settings() << QString() << false;
    // A modifier that sets the run's settings has the last word on every path, in the files and
    // in the saved project.
    QTest::newRow("CANopen example, modifier empties use_core_headers")
        << false << Settings() << Settings() << "GeneralSettings:use_core_headers:\n" << false;
    QTest::newRow("CANopen example, modifier sets new_init_structure 0, saved")
        << false << Settings() << Settings() << "GeneralSettings:new_init_structure:0\n" << true;
}

void TestCrossPathRuns::samePathsSameResult()
{
    QFETCH(bool, j1939);
    QFETCH(Settings, general);
    QFETCH(Settings, j1939Settings);
    QFETCH(QString, modifier);
    QFETCH(bool, save);
    // Each row works in its own directory, removed when the row ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList options;
    if (!modifier.isEmpty()) {
        QFile file(dir.filePath("modifier.txt"));
        // The whole modifier file is written before any run starts.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(modifier.toUtf8()) == modifier.toUtf8().size());
        options << "-dbmod" << file.fileName();
    }
    if (save)
        options << "-s";
    // Each run's process is held by a unique_ptr, so moving a Run into the vector keeps the
    // running process.
    struct Run
    {
        QString name;
        QString folder;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Run> runs;
    // Two forms times three programs: six runs started at once, each in its own folder.
    for (const QString &form : {QStringLiteral("zvqt"), QStringLiteral("zvqp")}) {
        for (const QString &program : {QStringLiteral("qzw_cli"), QStringLiteral("qzw"), QStringLiteral("qzw_ombrel")}) {
            Run run{program + QLatin1Char(' ') + form, dir.filePath(program + QLatin1Char('-') + form), nullptr};
            QVERIFY(QDir().mkpath(run.folder + "/tmp"));
            const QString project = run.folder + "/p." + form;
            QVERIFY(writeProject(project, j1939, general, j1939Settings));
            // The command-line program takes the project after -project; the window programs take
            // it as first argument and run hidden.
            const QStringList arguments = program == QLatin1String("qzw_cli")
                                              ? QStringList{"-project", project, "-g"} + options
                                              : QStringList{project, "-g", "-hidden"} + options;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Each run gets its own TMPDIR, so the runs working side by side share no temporary
            // files.
            environment.insert("TMPDIR", run.folder + "/tmp");
            run.process = std::make_unique<QProcess>();
            run.process->setProcessEnvironment(environment);
            run.process->setWorkingDirectory(run.folder);
            run.process->start(QStringLiteral(QZW_BIN_DIR "/") + program, arguments);
            runs.push_back(std::move(run));
        }
    }
    QStringList differences;
    int firstCode = -1;
    QMap<QString, QString> firstFiles;
    // The first run, the command-line one on the text form, is the baseline all the others are
    // compared with.
    for (Run &run : runs) {
        QVERIFY2(run.process->waitForStarted(30000), qPrintable(run.name));
        // A run gets 90 s; one that has not ended is killed before the test fails.
        const bool ended = run.process->waitForFinished(90000);
        if (!ended) {
            run.process->kill();
            run.process->waitForFinished(10000);
        }
        QVERIFY2(ended, qPrintable(run.name + ": the run waited for someone"));
        const int code = run.process->exitCode();
        // "p" is the project's base name, so the project files are skipped.
        QMap<QString, QString> files = generated(run.folder, QStringLiteral("p"));
        if (save) {
            // The form is the second word of the run's name.
            const QString form = run.name.section(QLatin1Char(' '), 1);
            // The other edition's window program saved the project under its own edition, so it is
            // read back under it.
            const QString edition = run.name.startsWith(QLatin1String("qzw_ombrel")) ? QStringLiteral("EnergyBus Ombrel")
                                                                                     : QStringLiteral("J1939 Zymoplan");
            const QString saved =
                savedProject(run.folder + "/p." + form, edition, dir.filePath(run.name + " saved.zvqt"));
            QVERIFY2(!saved.isEmpty(), qPrintable(run.name + ": the saved project does not open"));
            files.insert(QStringLiteral("saved project"), saved);
        }
        // The first run only sets the baseline.
        if (firstCode < 0) {
            firstCode = code;
            firstFiles = files;
            continue;
        }
        // With different exit codes the files are not compared; the report gives the two codes and
        // up to two of the run's lines containing Error.
        if (code != firstCode) {
            // The run's last words, which say why it ended so.
            const QString output = QString::fromLocal8Bit(run.process->readAllStandardOutput()
                                                          + run.process->readAllStandardError());
            QStringList said;
            for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (line.contains(QLatin1String("Error")))
                    said << line.trimmed();
            differences << QStringLiteral("%1 ends %2, %3 ends %4: %5")
                               .arg(run.name)
                               .arg(code)
                               .arg(runs.front().name)
                               .arg(firstCode)
                               .arg(said.mid(0, 2).join(QStringLiteral(" | ")));
            continue;
        }
        // Union of names: a file only one side made compares against an empty string and is
        // reported.
        const QStringList names = QStringList(files.keys()) + firstFiles.keys();
        for (const QString &name : QSet<QString>(names.begin(), names.end()))
            if (files.value(name) != firstFiles.value(name))
                differences << QStringLiteral("%1: %2 differs").arg(run.name, name);
    }
    // Sorted so the report does not depend on the order the set yields names in.
    differences.sort();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestCrossPathRuns::userSectionOnEveryPath_data()
{
    QTest::addColumn<QByteArray>("previous"); // gen_define.h before the run
    QTest::addColumn<bool>("carried");        // else the run stops and the file stays
    QTest::addColumn<QString>("said");        // part of what a script reads; empty: no warning

    const QByteArray head = "/* old */\n#ifndef GEN_DEFINE_H\n#define GEN_DEFINE_H 1\n\n"
                            "/* do not modify comments starting with 'user-specific section:' */\n";
    const QByteArray start = "/* user-specific section: start */";
    const QByteArray end = "/* user-specific section: end */";
    const QByteArray tail = "\n#endif /* GEN_DEFINE_H */\n";
    const QByteArray plain = head + start + "\n#define KEEP_ME 1\n" + end + "\n" + tail;
    // Encodes the same text as UTF-16 little-endian, with or without a byte-order mark.
    const auto utf16 = [&](bool mark) {
        QStringEncoder encoder(QStringEncoder::Utf16LE, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(encoder(QString::fromLatin1(plain)));
    };
    QTest::newRow("as written") << plain << true << QString();
    QTest::newRow("start marker with a trailing blank")
        << QByteArray(plain).replace(start, start + " ") << true << QString();
    QTest::newRow("start marker after a tab") << QByteArray(plain).replace(start, "\t" + start) << true << QString();
    QTest::newRow("start marker gone") << QByteArray(plain).replace(start + "\n", "") << false
                                       << QStringLiteral("has no start marker above its end marker in line 7: line 6 "
                                                         "above it cannot be told apart from generated lines");
    // A missing end marker only warns, and the section is still carried.
    QTest::newRow("end marker gone") << QByteArray(plain).replace(end + "\n", "") << true
                                     << QStringLiteral("WARNING - The user-specific section of %1 has no end marker");
    QTest::newRow("UTF-16 with a mark") << utf16(true) << true
                                        << QStringLiteral("WARNING - The previous file %1 is UTF-16 little-endian "
                                                          "text (by its byte-order mark)");
    QTest::newRow("UTF-16 without a mark") << utf16(false) << true
                                           << QStringLiteral("WARNING - The previous file %1 is UTF-16 little-endian "
                                                             "text without a byte-order mark (by its section markers)");
}

// A hand-edited section is carried over or the run stops with the file kept, the same on every
// path; what it says of the user's text reaches a script: on qzw_cli's output, and on standard
// error of an unattended window run, which shows no warning of the check there.
void TestCrossPathRuns::userSectionOnEveryPath()
{
    QFETCH(QByteArray, previous);
    QFETCH(bool, carried);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    struct Run
    {
        QString program;
        QString folder;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Run> runs;
    for (const QString &program : {QStringLiteral("qzw_cli"), QStringLiteral("qzw"), QStringLiteral("qzw_ombrel")}) {
        // All three runs use the J1939 project in text form, each next to its own previous
        // gen_define.h.
        Run run{program, dir.filePath(program), std::make_unique<QProcess>()};
        QVERIFY(QDir().mkpath(run.folder + "/tmp"));
        const QString project = run.folder + "/p.zvqt";
        QVERIFY(writeProject(project, true, Settings(), Settings()));
        QFile old(run.folder + "/gen_define.h");
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(previous) == previous.size());
        old.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", run.folder + "/tmp");
        run.process->setProcessEnvironment(environment);
        run.process->setWorkingDirectory(run.folder);
        run.process->start(QStringLiteral(QZW_BIN_DIR "/") + program,
                           program == QLatin1String("qzw_cli") ? QStringList{"-project", project}
                                                                : QStringList{project, "-g", "-hidden"});
        runs.push_back(std::move(run));
    }
    for (Run &run : runs) {
        QVERIFY2(run.process->waitForStarted(30000), qPrintable(run.program));
        const bool ended = run.process->waitForFinished(90000);
        if (!ended) {
            run.process->kill();
            run.process->waitForFinished(10000);
        }
        QVERIFY2(ended, qPrintable(run.program + ": the run waited for someone"));
        // The command-line program reports on standard output, and the hidden window runs on
        // standard error.
        const QString output = QString::fromLocal8Bit(run.program == QLatin1String("qzw_cli")
                                                          ? run.process->readAllStandardOutput()
                                                          : run.process->readAllStandardError());
        // Only the last 3000 characters go into a failure message.
        const QString context = run.program + QStringLiteral(":\n") + output.right(3000);
        QCOMPARE(run.process->exitStatus(), QProcess::NormalExit);
        // Exit code 0 when the section is carried, 1 when the run stops.
        QVERIFY2(run.process->exitCode() == (carried ? 0 : 1), qPrintable(context));
        QFile file(run.folder + "/gen_define.h");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        if (carried)
            QVERIFY2(written.contains("/* user-specific section: start */\n#define KEEP_ME 1\n"
                                      "/* user-specific section: end */\n\n#endif /* GEN_DEFINE_H */\n"),
                     written.constData());
        else
            QCOMPARE(written, previous);
        // Messages name the file with native separators.
        const QString path = QDir::toNativeSeparators(run.folder + "/gen_define.h");
        if (said.isEmpty())
            QVERIFY2(!output.contains(QLatin1String("WARNING")), qPrintable(context));
        else
            QVERIFY2(output.contains(said.contains(QLatin1String("%1")) ? said.arg(path) : said), qPrintable(context));
        if (!carried)
            QVERIFY2(output.contains(QStringLiteral("ERROR - Generation of gen_define.h failed. The user-specific "
                                                    "section of %1")
                                         .arg(path)),
                     qPrintable(context));
    }
}

// No GUI is needed in this process; the programs run as child processes.
QTEST_GUILESS_MAIN(TestCrossPathRuns)
#include "tst_crosspathruns.moc"
