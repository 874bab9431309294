// The lines controller on a project database, without a window: what the line selection's
// commands write, what they tell the view and when they ask.
#include "linescontroller.h"
#include "recordingreporter.h"

#include "database/objectdatabase.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Records what the controller asks of the window.
class RecordingLinesView : public LinesView
{
public:
    // Each override only appends one text to calls, with the number in decimal, so a test can
    // compare the exact order and arguments of what the controller asked of the window; "reset 0"
    // means the selection was put back on entry 0.
    void retitlePages(uchar line) override { calls.append(QStringLiteral("retitle %1").arg(line)); }
    void showLinePages(uchar line) override { calls.append(QStringLiteral("pages %1").arg(line)); }
    void resetSelection(int index) override { calls.append(QStringLiteral("reset %1").arg(index)); }
    void refillSoon() override { calls.append(QStringLiteral("refill")); }
    // Logs the title it was shown and answers with protocol: the tests use 0 where the chooser is
    // cancelled, which leaves the type unchanged, and any other value comes back as the line's
    // type, e.g. 5 is written as "5" in addLine.
    int chooseProtocol(const QString &title) override
    {
        calls.append(QStringLiteral("protocol: ") + title);
        return protocol;
    }

    QStringList calls;
    int protocol = 0;
};

// Gives the line one object with a single sub-index 0; only a sub-index with sharedlines set goes
// to a new CANopen line, as 0x2100 does in addLine. A refused insert records a failure for the
// running test and leaves the helper early.
void addObject(ObjectDataBase &db, quint8 line, quint16 index, bool shared = false)
{
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db.addIndex(line, index, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.sharedlines = shared;
    QVERIFY(db.addSubIndex(line, index, 0, sub));
}

} // namespace

class TestLinesController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void addLine_data();
    void addLine();
    void refusedAddChangesNothing_data();
    void refusedAddChangesNothing();
    void copiedLineComesWhole_data();
    void copiedLineComesWhole();
    void retypeKeepsObjects();
    void deleteLastLine();
    void entriesPerEdition_data();
    void entriesPerEdition();

private:
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> profile;
    std::unique_ptr<RecordingLinesView> view;
    std::unique_ptr<RecordingReporter> reporter;
    std::unique_ptr<LinesController> lines;
};

void TestLinesController::init()
{
    // The edition is read from the application name, so a test that needs another one sets the
    // name again before it acts.
    QCoreApplication::setApplicationName("J1939 Zymoplan");
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->setGeneralSetting("line0type", "1"));
    profile.reset(new ObjectDataBase);
    QVERIFY(profile->createNewDataBase());
    view.reset(new RecordingLinesView);
    reporter.reset(new RecordingReporter);
    // The controller reaches the window only through the recording view and the user only through
    // the reporter, so nothing is drawn.
    lines.reset(new LinesController(view.get(), reporter.get()));
    lines->setProjectDatabase(project.get());
    lines->setProfileDatabase(profile.get());
}

// The new line's type follows the edition (the CAN edition asks); a CANopen line gets the
// identity objects and the objects line 0 shares, nothing else.
void TestLinesController::addLine_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<quint16>>("objects");
    const QList<quint16> canopen{0x1000, 0x1001, 0x1017, 0x1018, 0x1200, 0x2100};
    QTest::newRow("J1939 edition") << "J1939 Zymoplan" << 0 << "2" << QList<quint16>{};
    QTest::newRow("CANopen edition") << "CANopen Zymoplan" << 0 << "1" << canopen;
    QTest::newRow("CAN edition, both") << "CAN Zymoplan" << 5 << "5" << canopen;
    // A raw CAN line, type "4", gets no object, like the J1939 line.
    QTest::newRow("CAN edition, raw CAN") << "CAN Zymoplan" << 4 << "4" << QList<quint16>{};
}

void TestLinesController::addLine()
{
    QFETCH(QString, edition);
    QFETCH(int, protocol);
    QFETCH(QString, type);
    QFETCH(QList<quint16>, objects);
    QCoreApplication::setApplicationName(edition);
    for (quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200, 0x1800, 0x2200})
        addObject(*project, 0, index);
    addObject(*project, 0, 0x2100, true);
    // Only the CAN edition rows use the chooser's answer; the others set 0 and are never asked.
    view->protocol = protocol;
    QSignalSpy changed(lines.get(), &LinesController::lineChanged);

    lines->choose(LinesController::AddLine);
    QCOMPARE(reporter->texts(), QStringList{"Do you want to add a new line?"});
    QCOMPARE(project->getGeneralSetting("line1type"), type);
    QCOMPARE(project->getIndexList(1), objects);
    // The new line becomes the current one, and lineChanged fires once for it.
    QCOMPARE(lines->currentLine(), uchar(1));
    QCOMPARE(changed.count(), 1);
    // The chooser is asked only when the row gives an answer: once in the CAN edition, never in
    // the J1939 and CANopen ones.
    QCOMPARE(view->calls.filter("protocol").size(), protocol ? 1 : 0);
    QCOMPARE(view->calls.mid(view->calls.size() - 3), (QStringList{"retitle 1", "pages 1", "refill"}));
}

void TestLinesController::refusedAddChangesNothing_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("highest");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("answered No") << "J1939 Zymoplan" << false << 0
                                 << QStringList{"Do you want to add a new line?"} << QStringList{"reset 0"};
    QTest::newRow("protocol cancelled") << "CAN Zymoplan" << true << 0 << QStringList{"Do you want to add a new line?"}
                                        << QStringList{"protocol: Select CAN protocol for line 1:"};
    QTest::newRow("beyond the limit")
        << "J1939 Zymoplan" << true << 31
        << QStringList{"Do you want to add a new line?", "No further line can be added."} << QStringList{"reset 0"};
}

void TestLinesController::refusedAddChangesNothing()
{
    QFETCH(QString, edition);
    QFETCH(bool, answer);
    QFETCH(int, highest);
    QFETCH(QStringList, said);
    QFETCH(QStringList, calls);
    QCoreApplication::setApplicationName(edition);
    if (highest)
        QVERIFY(project->addNode(quint8(highest), ObjectDataBase::NODE_DATA_T()));
    const QList<quint8> nodes = project->getNodeList();
    // The first question the reporter gets is answered with this.
    reporter->answers = {answer};
    QSignalSpy changed(lines.get(), &LinesController::lineChanged);

    lines->choose(LinesController::AddLine);
    QCOMPARE(reporter->texts(), said);
    QCOMPARE(view->calls, calls);
    QCOMPARE(project->getNodeList(), nodes);
    // The refused line leaves no type setting behind.
    QVERIFY(project->getGeneralSetting(QStringLiteral("line%1type").arg(highest + 1)).isEmpty());
    QCOMPARE(lines->currentLine(), uchar(0));
    QCOMPARE(changed.count(), 0);
}

// A new line gets its objects copied from line 0: when that copy fails, the user is told and
// no half-made line is left; when it works, the line is there with its objects.
void TestLinesController::copiedLineComesWhole_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QList<quint16>>("objects");
    const QList<quint16> common{0x1000, 0x1001, 0x1018, 0x2100};
    QTest::newRow("add, line 0 unreadable") << int(LinesController::AddLine) << true << QList<quint16>{};
    QTest::newRow("duplicate, line 0 unreadable") << int(LinesController::DuplicateLine) << true << QList<quint16>{};
    QTest::newRow("add") << int(LinesController::AddLine) << false << common;
    QTest::newRow("duplicate") << int(LinesController::DuplicateLine) << false << common + QList<quint16>{0x2200};
}

void TestLinesController::copiedLineComesWhole()
{
    QFETCH(int, command);
    QFETCH(bool, unreadable);
    QFETCH(QList<quint16>, objects);
    QCoreApplication::setApplicationName("CANopen Zymoplan");
    // Line 0 lacks 0x1017 and 0x1200: what it does not have is not copied, and no failure.
    for (quint16 index : {0x1000, 0x1001, 0x1018, 0x2200})
        addObject(*project, 0, index);
    addObject(*project, 0, 0x2100, true);
    if (unreadable) {
        SqlRows rows;
        QVERIFY(project->execQuery(rows, "alter table SubObjects0 drop column metadata"));
    }
    const QList<quint8> nodes = project->getNodeList();
    QSignalSpy changed(lines.get(), &LinesController::lineChanged);

    lines->choose(command);
    QCOMPARE(project->getIndexList(1), objects);
    if (unreadable) {
        QCOMPARE(reporter->said.last().text, QStringLiteral("Line 1 could not be written to the project."));
        QVERIFY(reporter->said.last().informativeText.contains("0x1000"));
        QCOMPARE(project->getNodeList(), nodes);
        QVERIFY(project->getGeneralSetting("line1type").isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(lines->currentLine(), uchar(0));
    } else {
        // After a working copy, the reporter's last message is the add's question, not an error.
        QCOMPARE(reporter->said.last().kind, QStringLiteral("ask"));
        QCOMPARE(project->getGeneralSetting("line1type"), QStringLiteral("1"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(lines->currentLine(), uchar(1));
    }
}

void TestLinesController::retypeKeepsObjects()
{
    QCoreApplication::setApplicationName("CAN Zymoplan");
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(project->setGeneralSetting("line1type", "1"));
    addObject(*project, 1, 0x2000);
    lines->choose(1);
    QCOMPARE(lines->currentLine(), uchar(1));
    // Cleared so that only what the two retypes ask of the view is compared.
    view->calls.clear();

    // 0 cancels the chooser, so the type stays "1".
    view->protocol = 0;
    lines->choose(LinesController::ChangeLineType);
    QCOMPARE(project->getGeneralSetting("line1type"), QStringLiteral("1"));
    view->protocol = int(LineType::RawCAN);
    lines->choose(LinesController::ChangeLineType);
    QCOMPARE(reporter->texts().last(), QStringLiteral("Do you want to add change the type of line 1?"));
    QCOMPARE(project->getGeneralSetting("line1type"), QStringLiteral("4"));
    QCOMPARE(project->getIndexList(1), QList<quint16>{0x2000});
    // Only the retype that changed the type shows the line's pages again.
    QCOMPARE(view->calls.filter("pages"), QStringList{"pages 1"});
}

void TestLinesController::deleteLastLine()
{
    // Only line 0: nothing to delete, nothing asked.
    lines->choose(LinesController::DeleteLine);
    QVERIFY(reporter->said.isEmpty());
    // Even with nothing to delete, the selection is put back on entry 0.
    QCOMPARE(view->calls, QStringList{"reset 0"});

    for (quint8 line : {1, 2})
        QVERIFY(project->addNode(line, ObjectDataBase::NODE_DATA_T()));
    QSignalSpy changed(lines.get(), &LinesController::lineChanged);
    reporter->answers = {false, true};
    lines->choose(LinesController::DeleteLine);
    QVERIFY(project->hasNode(2));
    lines->choose(LinesController::DeleteLine);
    QVERIFY(!project->hasNode(2));
    QVERIFY(project->hasNode(1));
    QCOMPARE(lines->currentLine(), uchar(1));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<uchar>(), uchar(1));
}

void TestLinesController::entriesPerEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QStringList>("texts");
    // The three commands follow the line entries in every edition; only the CAN edition adds
    // Change Line Type.
    const QStringList commands{"Add empty line", "Duplicate last line", "Delete last line"};
    QTest::newRow("J1939") << "J1939 Zymoplan" << QStringList{"Line 0 - CANopen", "Line 1 - "} + commands;
    QTest::newRow("CAN") << "CAN Zymoplan" << QStringList{"Line 0 - CANopen", "Line 1 - "} + commands
                                                   + QStringList{"Change Line Type"};
    QTest::newRow("EnergyBus") << "EnergyBus Ombrel" << QStringList{"Line 0 - CANopen", "Line 1 - "} + commands;
}

// A line is labelled with its own type in every edition; a line without one names none.
void TestLinesController::entriesPerEdition()
{
    QFETCH(QString, edition);
    QFETCH(QStringList, texts);
    QCoreApplication::setApplicationName(edition);
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    // The clipboard and the profile line are no lines of the project.
    QVERIFY(project->addNode(254, ObjectDataBase::NODE_DATA_T()));
    // Collects the texts in the order entries returns them.
    QStringList shown;
    for (const LinesController::Entry &entry : lines->entries())
        shown.append(entry.text);
    QCOMPARE(shown, texts);
}

QTEST_MAIN(TestLinesController)
#include "tst_linescontroller.moc"
