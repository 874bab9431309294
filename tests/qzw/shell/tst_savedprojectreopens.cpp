// What a command stores opens again: each command that adds, deletes or changes lines or
// settings runs on a small project in its edition, the window's Save As writes the project in
// either file form, and the console program's open and the window's open read it back with
// the content it was saved with.
#include "linescontroller.h"
#include "ombrel.h"
#include "projectdiffdialog.h"
#include "projectlifecycle.h"
#include "projecttransformer.h"
#include "recordingreporter.h"
#include "startoptions.h"

#include "database/objectdatabase.h"
#include "database/perlinelist.h"
#include "dialoganswerer.h"
#include "edition.h"
#include "filebytes.h"
#include "generation/generatormainhandler.h"
#include "logoutput.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The window as the line selection and the project lifecycle see it: the protocol chosen
// and the file named are the test's.
class WindowStandIn : public LinesView, public LifecycleView
{
public:
    void retitlePages(uchar) override {}
    void showLinePages(uchar) override {}
    void resetSelection(int) override {}
    void refillSoon() override {}
    // Every question about a protocol gets the row's protocol, which reopens sets before any
    // command runs.
    int chooseProtocol(const QString &) override { return protocol; }

    void flushPage() override {}
    void catchUpPages() override {}
    void selectFirstLine() override {}
    void refillLines() override {}
    void showFirstLinePages() override {}
    void applyLineType(LineType, bool) override {}
    // Any question about unsaved changes is answered with Discard, so new and open go ahead
    // without saving.
    SaveAnswer askToSave(const QString &, bool) override { return Discard; }
    // No project is picked through a dialog; reopens passes the path to openProject itself.
    QString chooseProjectToOpen(const QString &) override { return QString(); }
    // Save As writes to the row's file, whose suffix picks the file form.
    QString chooseSavePath(const QString &) override { return savePath; }
    void rememberCleanState() override {}
    int countDifferences(const QString &) override { return 0; }
    void showDifferences() override {}
    void showProject(const QString &, const QString &) override {}
    void showUnsaved(bool) override {}
    void beginFileActivity(const QString &) override {}
    void endFileActivity() override {}
    void setBusy(bool) override {}
    void recentProjectsChanged() override {}
    void clearOutput() override {}
    void setEnergyBusReminder(bool) override {}

    int protocol = 0;
    QString savePath;
};

namespace {

// What the project holds as the commands leave it: its lines with their types and objects,
// and the settings of the tables the commands write.
QStringList content(ObjectDataBase &db)
{
    QStringList held;
    for (const quint8 line : ProjectLines::fromNodes(db.getNodeList())) {
        QStringList objects;
        // Base 16 with no prefix or padding, so 0x2345 becomes "2345".
        for (const quint16 index : db.getIndexList(line))
            objects << QString::number(index, 16);
        held << QStringLiteral("line %1, type \"%2\", objects %3")
                    .arg(line)
                    .arg(db.getGeneralSetting(ProjectLines::lineTypeItem(line)), objects.join(QLatin1Char(' ')));
    }
    // Only the general and EnergyBus settings are listed, so two projects compare equal even if
    // they differ in any other table.
    for (const QString &item : db.getGeneralSettingItems())
        held << QStringLiteral("GeneralSettings %1=%2").arg(item, db.getGeneralSetting(item));
    for (const QString &item : db.getEnergyBusSettingItems())
        held << QStringLiteral("EnergyBusSettings %1=%2").arg(item, db.getEnergyBusSetting(item));
    return held;
}

// A device description of one manufacturer object.
const char device[] = "[FileInfo]\nFileVersion=1\n[DeviceInfo]\nVendorName=V\nProductName=P\n"
                      "[ManufacturerObjects]\nSupportedObjects=1\n1=0x2345\n"
                      "[2345]\nParameterName=Imported value\nObjectType=0x7\nDataType=0x0005\nAccessType=rw\n"
                      "DefaultValue=7\nPDOMapping=0\n";

} // namespace

// Each row runs one or more commands on a new project, saves it unless a command wrote its own
// file, and then compares what the console's open and the window's open read back.
class TestSavedProjectReopens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void reopens_data();
    void reopens();

private:
    // Runs the command on the project; written gets the path of a file it wrote itself.
    void runCommand(const QString &command, const QString &suffix, QString &written);
    void applyEnergyBus();

    // The reporter collects the messages of the lifecycle and lines code, and their texts become
    // the failure messages.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> profile;
    WindowStandIn window;
    RecordingReporter reporter;
};

void TestSavedProjectReopens::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    project.reset(new ObjectDataBase);
    profile.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(profile->createNewDataBase());
    // Resets the protocol and save path left by the previous row.
    window = WindowStandIn();
    reporter.said.clear();
}

void TestSavedProjectReopens::cleanup()
{
    project.reset();
    profile.reset();
}

// Every row is added once for each suffix, so the 16 rows become 32. Each tag is "name, suffix",
// and reopens reads the suffix back from it.
void TestSavedProjectReopens::reopens_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("lineZero"); // the type of line 0 before the command
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("protocol");     // the user's choice where the command asks
    QTest::addColumn<QStringList>("types"); // the line types the project is saved with

    // An empty types list makes reopens skip the check of the stored line types.
    struct Row
    {
        const char *name;
        const char *edition;
        const char *lineZero;
        const char *command;
        int protocol;
        QStringList types;
    };
    const QList<Row> rows{
        // The EnergyBus edition adds a line without a protocol: it has no command to choose one.
        {"Add Line, EnergyBus", "EnergyBus Ombrel", "1", "add", 0, {"1", "0"}},
        {"Add Line twice, EnergyBus", "EnergyBus Ombrel", "1", "add add", 0, {"1", "0", "0"}},
        {"Add Line, J1939", "J1939 Zymoplan", "2", "add", 0, {"2", "2"}},
        {"Add Line, CANopen", "CANopen Zymoplan", "1", "add", 0, {"1", "1"}},
        {"Add Line, CAN raw CAN", "CAN Zymoplan", "1", "add", 4, {"1", "4"}},
        {"Duplicate last line, EnergyBus", "EnergyBus Ombrel", "1", "add duplicate", 0, {"1", "0", "0"}},
        {"Delete last line, EnergyBus", "EnergyBus Ombrel", "1", "add add delete", 0, {"1", "0"}},
        {"Change Line Type, CAN", "CAN Zymoplan", "1", "retype", 5, {"5"}},
        {"New, EnergyBus", "EnergyBus Ombrel", "1", "new", 0, {}},
        {"New, CAN", "CAN Zymoplan", "1", "new", 4, {"4"}},
        {"New, J1939", "J1939 Zymoplan", "2", "new", 0, {"2"}},
        {"EnergyBus Apply", "EnergyBus Ombrel", "1", "energybus", 0, {"1"}},
        {"EnergyBus Apply beside an added line", "EnergyBus Ombrel", "1", "add energybus", 0, {"1", "0"}},
        {"Import File EDS", "CANopen Zymoplan", "1", "import", 0, {"1"}},
        {"modifier file, line without protocol", "J1939 Zymoplan", "2", "modifier", 0, {"0"}},
        {"transformer", "J1939 Zymoplan", "2", "transform", 0, {}},
    };
    for (const char *suffix : {"zvqp", "zvqt"})
        for (const Row &row : rows)
            QTest::addRow("%s, %s", row.name, suffix)
                << row.edition << row.lineZero << row.command << row.protocol << row.types;
}

void TestSavedProjectReopens::reopens()
{
    QFETCH(QString, edition);
    QFETCH(QString, lineZero);
    QFETCH(QString, command);
    QFETCH(int, protocol);
    QFETCH(QStringList, types);
    // Row names contain ", " themselves, so only the last section is taken: "Add Line, EnergyBus,
    // zvqt" gives "zvqt".
    const QString suffix = QString::fromLatin1(QTest::currentDataTag()).section(QStringLiteral(", "), -1);
    setEdition(edition, true);
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->setGeneralSetting(QStringLiteral("line0type"), lineZero));
    window.protocol = protocol;
    window.savePath = dir->filePath(QStringLiteral("saved.") + suffix);

    QString path;
    for (const QString &step : command.split(QLatin1Char(' '))) {
        runCommand(step, suffix, path);
        // A failed QVERIFY or QFAIL inside runCommand returns only from runCommand, so the row
        // stops here before saving.
        if (QTest::currentTestFailed())
            return;
    }
    QStringList saved;
    // path is still empty unless the transform command wrote its own file. saved is filled only
    // after Save As, from the project in memory.
    if (path.isEmpty()) {
        // Saved as the window saves: Save As into the file named.
        ProjectLifecycle lifecycle(&window, &reporter, true, false);
        lifecycle.setProjectDatabase(project.get());
        QVERIFY2(lifecycle.saveAs(), qPrintable(reporter.texts().join(QLatin1Char('\n'))));
        path = window.savePath;
        saved = content(*project);
    }
    // After Save As, the types are read from the project in memory. When a command wrote its own
    // file, they are read by opening that file.
    if (!types.isEmpty()) {
        QStringList stored;
        for (const quint8 line : ProjectLines::fromNodes(project->getNodeList()))
            stored << project->getGeneralSetting(ProjectLines::lineTypeItem(line));
        if (saved.isEmpty()) {
            ObjectDataBase written;
            QVERIFY2(written.openDataBase(path), qPrintable(written.getLastError()));
            stored.clear();
            for (const quint8 line : ProjectLines::fromNodes(written.getNodeList()))
                stored << written.getGeneralSetting(ProjectLines::lineTypeItem(line));
        }
        QCOMPARE(stored, types);
    }

    // The console program's open.
    LogOutput output;
    GeneratorMainHandler console(&output, nullptr);
    // The console's log becomes the failure message.
    QVERIFY2(console.openProject(path), qPrintable(output.getLogging()));
    const QStringList consoleRead = content(*console.getDataBase());

    // The window's open, into a project of its own.
    ObjectDataBase reopened;
    // A database of its own keeps the window's read apart from the project in memory that was
    // saved.
    QVERIFY(reopened.createNewDataBase());
    reporter.said.clear();
    ProjectLifecycle lifecycle(&window, &reporter, true, true);
    lifecycle.setProjectDatabase(&reopened);
    // The failure message is the informative text of the first message reported, or empty when
    // nothing was reported.
    QVERIFY2(lifecycle.openProject(path), qPrintable(reporter.said.isEmpty() ? QString() : reporter.said.first().informativeText));
    const QStringList windowRead = content(reopened);

    // The console's open stores the format and init structure of its run, as the window's
    // Generate does before its run; the rest is the file's.
    const auto withoutRunSettings = [](QStringList held) {
        held.removeIf([](const QString &one) {
            return one.startsWith(QLatin1String("GeneralSettings use_core_headers="))
                   || one.startsWith(QLatin1String("GeneralSettings new_init_structure="));
        });
        return held;
    };
    // Apart from those two settings, the console and the window must read the same lines, objects
    // and settings.
    QCOMPARE(withoutRunSettings(consoleRead), withoutRunSettings(windowRead));
    // The window's read is compared in full with the content right after Save As, so its open must
    // not add or drop anything.
    if (!saved.isEmpty())
        QCOMPARE(windowRead, saved);
}

// Each command runs on project, and a failure stops only this call; the caller checks for it.
void TestSavedProjectReopens::runCommand(const QString &command, const QString &suffix, QString &written)
{
    if (command == QLatin1String("add") || command == QLatin1String("duplicate") || command == QLatin1String("delete")
        || command == QLatin1String("retype")) {
        LinesController lines(&window, &reporter);
        lines.setProjectDatabase(project.get());
        lines.setProfileDatabase(profile.get());
        lines.setCurrentLine(lines.highestLine());
        const int item = command == QLatin1String("add")         ? LinesController::AddLine
                         : command == QLatin1String("duplicate") ? LinesController::DuplicateLine
                         : command == QLatin1String("delete")    ? LinesController::DeleteLine
                                                                 : LinesController::ChangeLineType;
        lines.choose(item);
    } else if (command == QLatin1String("new")) {
        // newProject replaces the lines. The rows expect one line of the chosen protocol for CAN
        // and J1939, and list no types for EnergyBus, which skips the check.
        ProjectLifecycle lifecycle(&window, &reporter, true, false);
        lifecycle.setProjectDatabase(project.get());
        lifecycle.newProject();
    } else if (command == QLatin1String("energybus")) {
        applyEnergyBus();
    } else if (command == QLatin1String("import")) {
        const QString eds = dir->filePath(QStringLiteral("device.eds"));
        QVERIFY(writeFile(eds, device));
        QString error;
        QVERIFY2(StartOptions::importObjects(project.get(), eds, &error), qPrintable(error));
        QVERIFY(project->hasIndex(0, 0x2345));
    } else if (command == QLatin1String("modifier")) {
        const QString modifier = dir->filePath(QStringLiteral("mod.txt"));
        QVERIFY(writeFile(modifier, "GeneralSettings:line0type:0\nGeneralSettings:user_defines:#define A 1\n"));
        QString error;
        QVERIFY2(StartOptions::applyModifier(project.get(), modifier, &error), qPrintable(error));
    } else if (command == QLatin1String("transform")) {
        ObjectDataBase master;
        QVERIFY(master.createNewDataBase());
        QVERIFY(master.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
        ObjectDataBase::INDEX_DATA_T identity;
        identity.name = QStringLiteral("Identity");
        identity.metadata.insert(QStringLiteral("Group_obj"), QStringLiteral("Identity"));
        QVERIFY(master.addIndex(0, 0x1018, identity));
        QVERIFY(master.addSubIndex(0, 0x1018, 0, ObjectDataBase::SUBINDEX_DATA_T()));
        QVERIFY(master.saveDatabase(dir->filePath(QStringLiteral("master.zvqp"))));
        QVERIFY(writeFile(dir->filePath(QStringLiteral("objects.ini")), "[Identity]\n0x1018=x\n"));
        QVERIFY(writeFile(dir->filePath(QStringLiteral("config.ini")),
                          "[Project]\nmasterproject=master.zvqp\n[Includes]\na=objects.ini\n"));
        ProjectTransformer transformer;
        transformer.setConfigFile(dir->filePath(QStringLiteral("config.ini")));
        transformer.setOutputFile(dir->filePath(QStringLiteral("transformed.") + suffix));
        QCOMPARE(transformer.transform(), 0);
        // Setting written makes reopens use the transformer's file instead of Save As.
        written = dir->filePath(QStringLiteral("transformed.") + suffix);
    } else {
        // An unknown step fails the row, so a typo in a command list cannot pass silently.
        QFAIL(qPrintable(QStringLiteral("unknown command ") + command));
    }
}

// The EnergyBus page's Apply for a controller and a battery, its comparison accepted.
void TestSavedProjectReopens::applyEnergyBus()
{
    Ombrel page;
    page.setDatabase(project.get());
    // The two devices are written straight into the database, so the page is told through
    // updateData that the EnergyBus settings changed.
    QVERIFY(project->setEnergyBusSetting(QStringLiteral("device_cnt"), QStringLiteral("2")));
    QVERIFY(project->setEnergyBusSetting(QStringLiteral("device_1"), QStringLiteral("1 EnergyBus Controller")));
    QVERIFY(project->setEnergyBusSetting(QStringLiteral("device_2"), QStringLiteral("2 Battery")));
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::EnergyBusSettingChanged;
    page.updateData(change);
    DialogAnswerer answerer;
    bool accepted = false;
    // The comparison dialog is accepted through its btnAccept button, and any other widget shown
    // is closed. accepted proves the comparison actually appeared.
    answerer.answerWith([&accepted](QWidget *widget) {
        if (auto *dialog = qobject_cast<ProjectDiffDialog *>(widget)) {
            accepted = true;
            dialog->findChild<QPushButton *>(QStringLiteral("btnAccept"))->click();
        } else {
            widget->close();
        }
    });
    page.on_btnApply_clicked();
    QVERIFY(accepted);
    QVERIFY(project->hasIndex(0, 0x6000));
}

QTEST_MAIN(TestSavedProjectReopens)
#include "tst_savedprojectreopens.moc"
