// Generation from the window and the start options, driven without a window: which code a
// run started with "-g" ends with, and where an unattended start stops.
#include "recordingreporter.h"
#include "refusedwrites.h"
#include "windowgeneration.h"

#include "database/objectdatabase.h"
#include "generation/runexitcode.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

class RecordingGenerationView : public GenerationView
{
public:
    void flushPage() override {}
    void showBusy(const QString &) override {}
    void hideBusy() override {}
    void clearOutput() override {}
    void appendOutput(const QString &html) override { output.append(html); }
    bool askToTrust(const QString &, const QString &) override { return false; }
    void showWindow() override {}
    void showCorrections() override {}
    ProjectFile projectFile() const override { return {}; }
    void markUnsaved() override { ++marks; }
    bool saveProject() override
    {
        ++saves;
        return saveWorks;
    }
    void enterCompanionMode(bool, const QString &title) override { companionTitle = title; }
    bool projectUnsaved() const override { return unsaved; }
    void projectTakenBack(bool wasUnsaved) override
    {
        ++takenBack;
        unsaved = wasUnsaved;
    }
    void catchUpPages() override { ++caughtUp; }

    QStringList output;
    int marks = 0;
    int saves = 0;
    bool saveWorks = true;
    QString companionTitle;
    bool unsaved = false;
    int takenBack = 0;
    int caughtUp = 0;
};

} // namespace

class TestWindowGeneration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void startExitCode_data();
    void startExitCode();
    void startOptions_data();
    void startOptions();
    void pgnCopyRefusedHalfway_data();
    void pgnCopyRefusedHalfway();
    void importFailureTakenBack_data();
    void importFailureTakenBack();
    void optionWritesCaughtUpOnce();
    void nothingToGenerateWith();

private:
    std::unique_ptr<WindowGeneration> make(const QStringList &arguments)
    {
        auto generation = std::make_unique<WindowGeneration>(&view, &reporter, nullptr, arguments);
        generation->setProjectDatabase(project.get());
        return generation;
    }

    QTemporaryDir dir;
    std::unique_ptr<ObjectDataBase> project;
    RecordingGenerationView view;
    RecordingReporter reporter;
};

void TestWindowGeneration::init()
{
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    // CANopen and J1939: line 0 takes the objects and PGNs the options bring.
    QVERIFY(project->setGeneralSetting("line0type", "5"));
    view = RecordingGenerationView();
    reporter = RecordingReporter();
}

// The first noted failure decides; a failure noted as "no error" still fails; without a
// finished run there is no success to report.
void TestWindowGeneration::startExitCode_data()
{
    QTest::addColumn<QList<int>>("failures");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no run") << QList<int>{} << int(RunExitCode::GenerationFailed);
    QTest::newRow("first failure") << QList<int>{RunExitCode::PgnCopyFailed, RunExitCode::SaveFailed}
                                   << int(RunExitCode::PgnCopyFailed);
    QTest::newRow("failure noted without code") << QList<int>{RunExitCode::NoError}
                                                << int(RunExitCode::GenerationFailed);
}

void TestWindowGeneration::startExitCode()
{
    QFETCH(QList<int>, failures);
    QFETCH(int, exitCode);
    auto generation = make({"qzw", "-g"});
    for (int failure : failures)
        generation->noteStartFailure(failure, QStringLiteral("step <failed>"));
    QCOMPARE(generation->startExitCode(), exitCode);
    QCOMPARE(view.output.size(), failures.size());
    for (const QString &line : std::as_const(view.output))
        QCOMPARE(line, QStringLiteral("<b>Error - step &lt;failed&gt;</b>"));
}

// A run nobody watches (unattended, hidden) stops at the first failed option; a user's run
// goes through every option. What an option changed is marked, never saved unless "-s" asks.
void TestWindowGeneration::startOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("ranThrough");
    QTest::addColumn<int>("failureCode");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("saves");
    // The options run in their fixed order, "-j" before "-dbmod", whatever the command line's.
    QTest::newRow("user, two failures") << QStringList{"-dbmod", "<dir>/gone.txt", "-j", "<dir>/gone.zvqp"} << true
                                        << int(RunExitCode::PgnCopyFailed) << 2 << 0;
    QTest::newRow("unattended, stops at the first")
        << QStringList{"-g", "-dbmod", "<dir>/gone.txt", "-j", "<dir>/gone.zvqp"} << false
        << int(RunExitCode::PgnCopyFailed) << 1 << 0;
    QTest::newRow("hidden, stops at the first, no save")
        << QStringList{"-hidden", "-dbmod", "<dir>/gone.txt", "-j", "<dir>/gone.zvqp", "-s"} << false
        << int(RunExitCode::PgnCopyFailed) << 1 << 0;
    QTest::newRow("save asked and refused") << QStringList{"-s"} << true << int(RunExitCode::SaveFailed) << 1 << 1;
    QTest::newRow("hidden, save asked and refused")
        << QStringList{"-s", "-hidden"} << false << int(RunExitCode::SaveFailed) << 1 << 1;
}

void TestWindowGeneration::startOptions()
{
    QFETCH(QStringList, options);
    QFETCH(bool, ranThrough);
    QFETCH(int, failureCode);
    QFETCH(int, failures);
    QFETCH(int, saves);
    options.replaceInStrings("<dir>", dir.path());
    view.saveWorks = false;
    auto generation = make(QStringList{"qzw"} + options);
    QCOMPARE(generation->applyStartOptions(), ranThrough);
    QCOMPARE(generation->startFailureExitCode(), failureCode);
    QCOMPARE(view.output.size(), failures);
    QCOMPARE(view.marks, 0);
    QCOMPARE(view.saves, saves);
}

// "-j" is all or nothing with and without "-g": a write refused at the second of three PGNs
// leaves the project without any of them, so a user's "-s" saves it as it was; a run nobody
// watches stops before it. The message names the PGN and the database's reason.
void TestWindowGeneration::pgnCopyRefusedHalfway_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("saves");
    QTest::newRow("window") << QStringList{"-s"} << 1;
    QTest::newRow("hidden") << QStringList{"-s", "-hidden"} << 0;
    QTest::newRow("with -g") << QStringList{"-s", "-g", "-hidden"} << 0;
}

void TestWindowGeneration::pgnCopyRefusedHalfway()
{
    QFETCH(QStringList, options);
    QFETCH(int, saves);
    const QString other = dir.filePath("other.zvqp");
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));
        ObjectDataBase::PGN group;
        group.name = QStringLiteral("group");
        group.direction = ObjectDataBase::DirectionTransmit;
        group.priority = 6;
        for (const quint32 number : {0xFF01u, 0xFF02u, 0xFF03u})
            QVERIFY(db.addPGN(0, number, group));
        QVERIFY(db.saveDatabase(other));
    }
    QVERIFY(refuseWrites(*project, "PGNs0", {"insert"}, "new.number = 65282"));

    auto generation = make(QStringList{"qzw", "-j", other} + options);
    generation->applyStartOptions();
    QCOMPARE(generation->startFailureExitCode(), int(RunExitCode::PgnCopyFailed));
    QCOMPARE(project->getPGNList(0, ObjectDataBase::DirectionTransmit), QList<quint32>());
    QCOMPARE(view.saves, saves);
    QCOMPARE(view.marks, 0);
    QCOMPARE(view.output.size(), 1);
    const QString message = view.output.first();
    QVERIFY2(message.contains(other) && message.contains("PGN 65282 ") && message.contains("refused"),
             qPrintable(message));
}

// "-i" keeps one rule with and without "-g": a CSV list whose copy line fails leaves the
// project without the file's rows, and says why where the run's user sees it (a box on screen,
// standard error in a hidden window, the echoed output in an unattended run). A user's "-s"
// then saves the project as it was; a hidden or unattended run stops before it.
void TestWindowGeneration::importFailureTakenBack_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("toldBy"); // the reporter's kind; empty: the output only
    QTest::addColumn<int>("saves");
    QTest::newRow("window, without -g") << QStringList{"-s"} << "report" << 1;
    QTest::newRow("hidden, without -g") << QStringList{"-s", "-hidden"} << "stderr" << 0;
    QTest::newRow("window, with -g") << QStringList{"-s", "-g"} << QString() << 0;
    QTest::newRow("hidden, with -g") << QStringList{"-s", "-g", "-hidden"} << QString() << 0;
}

void TestWindowGeneration::importFailureTakenBack()
{
    QFETCH(QStringList, options);
    QFETCH(QString, toldBy);
    QFETCH(int, saves);
    const QString path = dir.filePath(QStringLiteral("objects.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("index,sub,objectcode,datatype,edsname,access,value\n"
               "0x2345,0x00,VARIABLE,UNSIGNED8,Imported value,rw,7\n"
               "c,0x3041,0x2999\n");
    file.close();
    ObjectDataBase::INDEX_DATA_T kept;
    kept.name = QStringLiteral("Kept");
    QVERIFY(project->addIndex(0, 0x2000, kept));

    auto generation = make(QStringList{"qzw", "-i", path} + options);
    generation->applyStartOptions();
    QCOMPARE(generation->startFailureExitCode(), int(RunExitCode::ImportFailed));
    QCOMPARE(project->getIndexList(0), QList<quint16>{0x2000});
    QCOMPARE(view.takenBack, 1);
    QCOMPARE(view.marks, 0);
    QCOMPARE(view.saves, saves);
    QCOMPARE(view.output.size(), 1);
    QVERIFY2(view.output.first().startsWith("<b>Error - ") && view.output.first().contains("c,0x3041,0x2999"),
             qPrintable(view.output.first()));
    QCOMPARE(reporter.said.size(), int(!toldBy.isEmpty()));
    if (!toldBy.isEmpty()) {
        QCOMPARE(reporter.said.first().kind, toldBy);
        QVERIFY2(reporter.said.first().text.contains(path), qPrintable(reporter.said.first().text));
    }
}

// An option that writes many rows tells the pages nothing row by row (each change would have
// every page search its tree, minutes for a large import); they catch up once it has ended.
void TestWindowGeneration::optionWritesCaughtUpOnce()
{
    const QString csv = dir.filePath(QStringLiteral("many.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("index,sub,objectcode,datatype,edsname,access,value\n");
    for (int i = 0; i < 50; ++i)
        file.write(QStringLiteral("0x%1,0x00,VARIABLE,UNSIGNED8,Value %2,rw,7\n").arg(0x2100 + i, 4, 16).arg(i).toLatin1());
    file.close();
    const QString modifier = dir.filePath(QStringLiteral("m.txt"));
    QFile modifierFile(modifier);
    QVERIFY(modifierFile.open(QIODevice::WriteOnly));
    modifierFile.write("GeneralSettings:co_node_id:42\n");
    modifierFile.close();

    QSignalSpy notices(project.get(), &ObjectDataBase::updateNotify);
    auto generation = make({"qzw", "-i", csv, "-dbmod", modifier});
    QVERIFY(generation->applyStartOptions());
    QCOMPARE(project->getIndexList(0).size(), 50);
    QCOMPARE(project->getGeneralSetting("co_node_id"), QStringLiteral("42"));
    QCOMPARE(notices.count(), 0);
    QCOMPARE(view.caughtUp, 2);
    QCOMPARE(view.marks, 2);
}

void TestWindowGeneration::nothingToGenerateWith()
{
    auto generation = make({"qzw"});
    QSignalSpy instrument(generation.get(), &WindowGeneration::instrumentFunctions);
    generation->generate();
    QCOMPARE(instrument.count(), 2);
    QCOMPARE(instrument.at(1).at(0).toBool(), false);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(generation->startExitCode(), int(RunExitCode::GenerationFailed));
}

QTEST_MAIN(TestWindowGeneration)
#include "tst_windowgeneration.moc"
