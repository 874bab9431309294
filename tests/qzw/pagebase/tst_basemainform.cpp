/*
 * Tests the page base class. Notifications passed to updateDataSlot are held and reach updateData
 * later. An equal one is dropped, a different one first delivers the held one, and updateTimerSlot
 * delivers at once. Page records every delivery and its thread, while FieldPage models a save that
 * writes only the fields edited since load, using the base's bookkeeping of loaded values. Project
 * binds a Page to a new database with chosen lines, for the tests of copySubIndexToAllLines, which
 * copies one sub-object to every line holding the object and writes nothing when one write is
 * refused.
 */
#include "basemainform.h"
#include "dialoganswerer.h"
#include "refusedwrites.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTest>
#include <QSignalSpy>

namespace {

// Builds a change record; index, sub-index and line default to 0 when not given.
ObjectDataBase::ChangeSet change(qint32 type, quint16 index = 0, quint8 subIndex = 0, quint8 line = 0)
{
    ObjectDataBase::ChangeSet set;
    set.type = type;
    set.index = index;
    set.subIndex = subIndex;
    set.line = line;
    return set;
}

// A page that records what it is given.
class Page : public BaseMainForm
{
public:
    using BaseMainForm::BaseMainForm;
    void updateData(ObjectDataBase::ChangeSet modification) override
    {
        // Kept in order so tests can compare deliveries by value and sequence.
        received.append(modification);
        // Kept to check that deliveries run on the GUI thread even when the database notifies from
        // another.
        threads.append(QThread::currentThread());
    }
    void saveData() override {}
    void handleExpertMode(bool) override {}

    QList<ObjectDataBase::ChangeSet> received;
    QList<QThread *> threads;
};

// A page with two fields, one of them per line, whose save goes through the edit gate; a
// refused write is not taken.
class FieldPage : public BaseMainForm
{
public:
    void updateData(ObjectDataBase::ChangeSet) override
    {
        fields = {{"text", "loaded"}, {lineKey("count", 1), "5"}};
        // Takes the values just shown as the loaded baseline; it must follow the filling of
        // fields, or each of them would count as edited.
        takeShownAsLoaded();
    }
    void saveData() override
    {
        for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
            // editedSinceLoad compares with the baseline, so a field changed and then changed back
            // is not edited.
            if (!editedSinceLoad(field.key(), field.value()))
                continue;
            written.append(field.key() + '=' + field.value());
            // Only a taken write moves the baseline; a refused one stays different from it and is
            // tried again on the next save.
            if (!refuse)
                takeAsLoaded(field.key(), field.value());
        }
    }
    void handleExpertMode(bool) override {}
    using BaseMainForm::forgetLoaded;

    QMap<QString, QString> fields;
    QStringList written;
    bool refuse = false;
};

} // namespace

class TestBaseMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void equalChangesCollapse();
    void differentChangesPushOut();
    void directFlush();
    void deliveredInGuiThread();
    void setDatabase();
    void editActionNotSupported();
    void copySubIndexToAllLines();
    void copySubIndexZeroTakesLineZeroObject();
    void copyOfMissingSubObjectCopiesNothing();
    void refusedCopyWritesNoLine();
    void writesOnlyEditedFields();
};

void TestBaseMainForm::writesOnlyEditedFields()
{
    FieldPage page;
    page.updateData(change(ObjectDataBase::ProjectReplaced));
    // Straight after load nothing differs from the baseline.
    page.saveData();
    QCOMPARE(page.written, QStringList());
    // An edit back to the loaded value is none.
    page.fields["text"] = "typed";
    page.fields["text"] = "loaded";
    page.saveData();
    QCOMPARE(page.written, QStringList());
    page.fields["count@1"] = "6";
    page.saveData();
    // The first save moved the baseline to 6, so the second writes nothing more.
    page.saveData();
    QCOMPARE(page.written, QStringList{"count@1=6"});
    // A refused write stays an edit: the next save tries it again.
    page.written.clear();
    page.refuse = true;
    page.fields["text"] = "refused";
    page.saveData();
    page.saveData();
    QCOMPARE(page.written, (QStringList{"text=refused", "text=refused"}));
    // A reload takes what it shows; a forgotten field is written as shown.
    page.written.clear();
    page.refuse = false;
    // The reload puts back "loaded" and makes the shown values the baseline again, so the refused
    // edit is gone.
    page.updateData(change(ObjectDataBase::ProjectReplaced));
    page.saveData();
    QCOMPARE(page.written, QStringList());
    // Forgetting the plain name also drops the per-line key count@1, so its unchanged 5 counts as
    // edited.
    page.forgetLoaded("count");
    page.saveData();
    QCOMPARE(page.written, QStringList{"count@1=5"});
}

void TestBaseMainForm::equalChangesCollapse()
{
    Page page;
    const auto a = change(ObjectDataBase::IndexChanged, 0x2000, 0, 1);
    page.updateDataSlot(a);
    // The second equal change arrives while the first is still held.
    QTest::qWait(10);
    page.updateDataSlot(a);
    // Nothing is delivered synchronously.
    QVERIFY(page.received.isEmpty());
    // QTRY keeps the event loop running until the timer delivers, once.
    QTRY_COMPARE(page.received.size(), 1);
    QCOMPARE(page.received.first(), a);
    // Waits past the timer to show that the dropped duplicate never arrives.
    QTest::qWait(100);
    QCOMPARE(page.received.size(), 1);
}

void TestBaseMainForm::differentChangesPushOut()
{
    Page page;
    const auto a = change(ObjectDataBase::IndexChanged, 0x2000);
    const auto b = change(ObjectDataBase::SubIndexChanged, 0x2000, 1);
    page.updateDataSlot(a);
    // Equal to the held one, so it is dropped.
    page.updateDataSlot(a);
    QVERIFY(page.received.isEmpty());
    // A different change delivers the held a at once and is held in its place.
    page.updateDataSlot(b);
    QCOMPARE(page.received, QList<ObjectDataBase::ChangeSet>{a});
    // a pushes b out in turn; the timer then delivers a, making three.
    page.updateDataSlot(a);
    QCOMPARE(page.received, (QList<ObjectDataBase::ChangeSet>{a, b}));
    QTRY_COMPARE(page.received.size(), 3);
    QCOMPARE(page.received.last(), a);
}

void TestBaseMainForm::directFlush()
{
    Page page;
    // With nothing held, flushing delivers nothing.
    page.updateTimerSlot();
    QVERIFY(page.received.isEmpty());
    const auto a = change(ObjectDataBase::GeneralSettingChanged);
    page.updateDataSlot(a);
    // Delivers the held change at once instead of waiting for the timer.
    page.updateTimerSlot();
    QCOMPARE(page.received.size(), 1);
    // The timer finds nothing left to deliver.
    QTest::qWait(100);
    QCOMPARE(page.received.size(), 1);
}

void TestBaseMainForm::deliveredInGuiThread()
{
    ObjectDataBase db;
    Page page;
    QVERIFY(page.setDatabase(&db));
    // Three notifications from the worker: the two equal ones collapse, and the third pushes the
    // first out.
    QThread *worker = QThread::create([&db] {
        Q_EMIT db.updateNotify(change(ObjectDataBase::IndexChanged, 0x1000));
        Q_EMIT db.updateNotify(change(ObjectDataBase::IndexChanged, 0x1000));
        Q_EMIT db.updateNotify(change(ObjectDataBase::PGNChanged));
    });
    worker->start();
    // Waits up to 60 s for the worker before deleting it.
    QVERIFY(worker->wait(60000));
    delete worker;
    // Delivery goes through the GUI thread's event loop, so QTRY lets it run.
    QTRY_COMPARE(page.received.size(), 2);
    QCOMPARE(page.received.at(0).index, quint16(0x1000));
    QCOMPARE(page.received.at(1).type, qint32(ObjectDataBase::PGNChanged));
    for (QThread *thread : page.threads)
        QCOMPARE(thread, QThread::currentThread());
}

void TestBaseMainForm::setDatabase()
{
    Page page;
    QSignalSpy newDatabase(&page, &BaseMainForm::newDatabase);
    // A null database is refused, and newDatabase is not emitted.
    QVERIFY(!page.setDatabase(nullptr));
    QCOMPARE(newDatabase.count(), 0);
    ObjectDataBase db;
    QVERIFY(page.setDatabase(&db));
    QCOMPARE(newDatabase.count(), 1);
}

void TestBaseMainForm::editActionNotSupported()
{
    Page page;
    DialogAnswerer answerer;
    // Duplicate is not handled by Page, so the base answers with the not-supported message.
    page.handleEditAction(BaseMainForm::Duplicate);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Not supported."));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("This action is not supported in this form."));
    QCOMPARE(answerer.seen().first().buttons, QStringList{"OK"});
}

namespace {

struct Project
{
    ObjectDataBase db;
    Page page;

    bool open(std::initializer_list<quint8> lines)
    {
        if (!db.createNewDataBase())
            return false;
        for (quint8 line : lines)
            if (!db.addNode(line, ObjectDataBase::NODE_DATA_T()))
                return false;
        return page.setDatabase(&db);
    }
};

} // namespace

void TestBaseMainForm::copySubIndexToAllLines()
{
    Project p;
    QVERIFY(p.open({3, 40, 254}));
    ObjectDataBase::INDEX_DATA_T object;
    object.name = "Line zero object";
    QVERIFY(p.db.addIndex(0, 0x2000, object));
    object.name = "Line three object";
    QVERIFY(p.db.addIndex(3, 0x2000, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = "copied";
    QVERIFY(p.db.addSubIndex(3, 0x2000, 1, sub));

    p.page.copySubIndexToAllLines(3, 0x2000, 1);
    ObjectDataBase::SUBINDEX_DATA_T read;
    QVERIFY(p.db.getSubIndex(0, 0x2000, 1, read));
    QCOMPARE(read.name, QStringLiteral("copied"));
    // Lines without the object are skipped, not given one.
    QVERIFY(!p.db.hasIndex(40, 0x2000));
    QVERIFY(!p.db.hasIndex(254, 0x2000));
    ObjectDataBase::INDEX_DATA_T readObject;
    QVERIFY(p.db.getIndex(3, 0x2000, readObject));
    // The source line's own object is left as it was.
    QCOMPARE(readObject.name, QStringLiteral("Line three object"));
}

void TestBaseMainForm::copySubIndexZeroTakesLineZeroObject()
{
    Project p;
    QVERIFY(p.open({1, 2}));
    ObjectDataBase::INDEX_DATA_T object;
    object.name = "Line zero object";
    QVERIFY(p.db.addIndex(0, 0x2100, object));
    object.name = "Line one object";
    QVERIFY(p.db.addIndex(1, 0x2100, object));
    object.name = "Line two object";
    QVERIFY(p.db.addIndex(2, 0x2100, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = "count";
    QVERIFY(p.db.addSubIndex(1, 0x2100, 0, sub));

    p.page.copySubIndexToAllLines(1, 0x2100, 0);
    for (quint8 line : {quint8(0), quint8(2)}) {
        ObjectDataBase::INDEX_DATA_T read;
        QVERIFY(p.db.getIndex(line, 0x2100, read));
        QCOMPARE(read.name, QStringLiteral("Line zero object"));
        ObjectDataBase::SUBINDEX_DATA_T readSub;
        QVERIFY(p.db.getSubIndex(line, 0x2100, 0, readSub));
        QCOMPARE(readSub.name, QStringLiteral("count"));
    }
}

void TestBaseMainForm::copyOfMissingSubObjectCopiesNothing()
{
    Project p;
    QVERIFY(p.open({1, 2}));
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(p.db.addIndex(1, 0x2200, object));
    // No sub-object to copy: nothing is written anywhere.
    p.page.copySubIndexToAllLines(1, 0x2200, 5);
    QVERIFY(!p.db.hasIndex(0, 0x2200));
    QVERIFY(!p.db.hasIndex(2, 0x2200));

    // Line 2 lacks the object and so does line 0: line 2 is skipped.
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(p.db.addSubIndex(1, 0x2200, 1, sub));
    p.page.copySubIndexToAllLines(1, 0x2200, 1);
    ObjectDataBase::SUBINDEX_DATA_T read;
    QVERIFY(!p.db.getSubIndex(2, 0x2200, 1, read));
    QVERIFY(!p.db.hasIndex(2, 0x2200));
}

void TestBaseMainForm::refusedCopyWritesNoLine()
{
    Project p;
    QVERIFY(p.open({1, 2, 3}));
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(p.db.addIndex(0, 0x2300, object));
    QVERIFY(p.db.addIndex(1, 0x2300, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = "copied";
    QVERIFY(p.db.addSubIndex(1, 0x2300, 1, sub));
    // Lines 0 and 2 would be written before line 3 is refused.
    QVERIFY(refuseWrites(p.db, "SubObjects3", {"insert"}));

    // The copy reports the refusal.
    QVERIFY(!p.page.copySubIndexToAllLines(1, 0x2300, 1));
    QVERIFY(p.db.getLastError().contains("refused"));
    ObjectDataBase::SUBINDEX_DATA_T read;
    QVERIFY(!p.db.getSubIndex(0, 0x2300, 1, read));
    QVERIFY(!p.db.hasIndex(2, 0x2300));
    QVERIFY(!p.db.hasIndex(3, 0x2300));
    // Sub-index 5 does not exist, so no insert is tried and the refusal still in place does not
    // fail the call.
    QVERIFY(p.page.copySubIndexToAllLines(1, 0x2300, 5));
}

QTEST_MAIN(TestBaseMainForm)
#include "tst_basemainform.moc"
