#include "dialoganswerer.h"
#include "heartbeatconsumermaskform.h"
#include "heartbeatproducermaskform.h"
#include "heartbeatservicemaskform.h"
#include "projectfixture.h"
#include "servicetemplate.h"

#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Entries = QList<QPair<int, int>>;

// A mask on line 0 of a fresh project, set up as its creator sets it up.
template <typename Mask>
struct MaskOn
{
    ProjectFixture project;
    std::unique_ptr<Mask> mask;

    // The creator tests pass index 0 and service true, since their object only comes into being on
    // save; service sets both the expert flag and service mode.
    bool open(quint16 index, bool service = false)
    {
        if (!project.open())
            return false;
        mask = std::make_unique<Mask>();
        mask->setIndex(index);
        mask->setDatabase(&project.db);
        mask->setLine(0);
        mask->setExpertFlag(service);
        mask->setServiceMode(service);
        return true;
    }

    // An object with the given value texts from sub-index 0 on (an empty text leaves a gap).
    bool addObject(quint16 index, const QStringList &values)
    {
        if (!project.addObject(0, index, QStringLiteral("Heartbeat"), {}, values.size() > 1 ? 8 : 7))
            return false;
        // isNull, not isEmpty: QString() skips the sub-index, while "" is stored as an empty text,
        // as the producer's empty row needs.
        for (int sub = 0; sub < values.size(); ++sub)
            if (!values.at(sub).isNull() && !project.setValue(0, index, quint8(sub), values.at(sub)))
                return false;
        return true;
    }

    // The template keyword is needed because findChild is called through the dependent type Mask.
    template <typename T>
    T *child(const char *name) const { return mask->template findChild<T *>(QString::fromLatin1(name)); }

    QString value(quint16 index, quint8 sub) { return project.db.getSubIndexDefaultValue(0, index, sub); }
    QList<quint8> subs(quint16 index) { return project.db.getSubIndexList(0, index); }
};

} // namespace

class TestHeartbeatMasks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Undoes the folder set by creatorTemplateMissing after each test, so later tests don't look
    // in the removed temporary folder.
    void cleanup() { ServiceTemplate::setTemplateFolder(QString()); }

    void producerShowsAndKeeps_data();
    void producerShowsAndKeeps();
    void producerWritesAnEdit();

    void consumerLoadsAndKeeps();
    void consumerRewritesAnEditedTable();
    void consumerRenumbersGaps();
    void consumerAddAndDelete();
    void consumerRefusesTheEntryAfter127();
    void consumerIgnoresTheWheel();
    void consumerContextMenu();

    void creatorConsumers_data();
    void creatorConsumers();
    void creatorProducer();
    void creatorAsksBeforeReplacing();
    void creatorWithoutChoice();
    void creatorTemplateMissing_data();
    void creatorTemplateMissing();
    void creatorFieldsFollowTheChoice();
};

void TestHeartbeatMasks::producerShowsAndKeeps_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("noted");
    // Hex and decimal texts are both shown. The low 16 bits of 0x12345 (0x2345) and the 0 shown
    // for "fast" come with the kept-value note, while the empty text shows 0 without it.
    QTest::newRow("hexadecimal") << "0x3E8" << 1000 << false;
    QTest::newRow("decimal") << "250" << 250 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("beyond 16 bits") << "0x12345" << 0x2345 << true;
    QTest::newRow("no number") << "fast" << 0 << true;
}

void TestHeartbeatMasks::producerShowsAndKeeps()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(bool, noted);
    MaskOn<HeartbeatProducerMaskForm> m;
    QVERIFY(m.open(0x1017));
    QVERIFY(m.addObject(0x1017, {stored}));
    QVERIFY(m.mask->loadData());
    QCOMPARE(m.child<QSpinBox>("spValue")->value(), shown);
    QCOMPARE(m.child<QSpinBox>("spValue")->maximum(), 65535);
    QCOMPARE(!m.child<QLabel>("lblKeptValue")->isHidden(), noted);
    // Looking at the value never changes it.
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.value(0x1017, 0), stored);
}

void TestHeartbeatMasks::producerWritesAnEdit()
{
    MaskOn<HeartbeatProducerMaskForm> m;
    QVERIFY(m.open(0x1017));
    QVERIFY(m.addObject(0x1017, {"0x12345"}));
    QVERIFY(m.mask->loadData());
    m.child<QSpinBox>("spValue")->setValue(300);
    // An edit replaces the text with the decimal value and hides the note.
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.value(0x1017, 0), QStringLiteral("300"));
    QVERIFY(m.child<QLabel>("lblKeptValue")->isHidden());
}

void TestHeartbeatMasks::consumerLoadsAndKeeps()
{
    MaskOn<HeartbeatConsumerMaskForm> m;
    QVERIFY(m.open(0x1016));
    // Sub-index 0 disagreeing with the entries, bits 24-31 set: viewing changes none of it.
    const QStringList stored{"1", "0x0005012C", "65636", "0xff0207d0"};
    QVERIFY(m.addObject(0x1016, stored));
    QVERIFY(m.mask->loadData());
    // All three entries load although sub-index 0 says 1. 0x0005012C gives 5 and 0x12C = 300;
    // 65636 = 0x10064 gives 1 and 100; bits 24-31 of 0xff0207d0 are ignored.
    QCOMPARE(m.mask->entries(), (Entries{{5, 300}, {1, 100}, {2, 2000}}));
    QVERIFY(m.mask->saveData());
    for (int sub = 0; sub < stored.size(); ++sub)
        QCOMPARE(m.value(0x1016, quint8(sub)), stored.at(sub));
    // Loading again starts from the object, not from the rows shown before.
    QVERIFY(m.mask->loadData());
    // Three rows, not six: the rows of the first load are dropped.
    QCOMPARE(m.mask->entries().size(), 3);
}

void TestHeartbeatMasks::consumerRewritesAnEditedTable()
{
    MaskOn<HeartbeatConsumerMaskForm> m;
    QVERIFY(m.open(0x1016));
    QVERIFY(m.addObject(0x1016, {"5", "0x0005012C", "65636", "0x000307d0", "0x00040064", "0x00060064"}));
    QVERIFY(m.mask->loadData());
    auto *table = m.child<QTableWidget>("tblConsumer");
    // Deletes from the bottom, so row 3 still names the same entry after row 4 is gone;
    // deleteEntry works on the current cell's row.
    for (int row : {4, 3}) {
        table->setCurrentCell(row, 0);
        m.mask->deleteEntry();
    }
    // The edited table is written whole: sub-indices 1 to 3 are renumbered, sub-indices 4 and 5
    // removed, and every entry rewritten as lowercase hex without leading zeros, the decimal 65636
    // included.
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.subs(0x1016), (QList<quint8>{0, 1, 2, 3}));
    QCOMPARE(m.value(0x1016, 0), QStringLiteral("3"));
    QCOMPARE(m.value(0x1016, 1), QStringLiteral("0x5012c"));
    QCOMPARE(m.value(0x1016, 2), QStringLiteral("0x10064"));
    QCOMPARE(m.value(0x1016, 3), QStringLiteral("0x307d0"));
}

void TestHeartbeatMasks::consumerRenumbersGaps()
{
    MaskOn<HeartbeatConsumerMaskForm> m;
    QVERIFY(m.open(0x1016));
    // Entries at sub-indices 2 and 4 only.
    QVERIFY(m.addObject(0x1016, {"4", QString(), "0x00010064", QString(), "0x000200c8"}));
    QVERIFY(m.mask->loadData());
    // Entries are taken in sub-index order, with the gaps left out.
    QCOMPARE(m.mask->entries(), (Entries{{1, 100}, {2, 200}}));
    // Cell (1, 1) holds the time spin box of the second entry; a time of 300 packs it to 0x2012c.
    qobject_cast<QSpinBox *>(m.child<QTableWidget>("tblConsumer")->cellWidget(1, 1))->setValue(300);
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.subs(0x1016), (QList<quint8>{0, 1, 2}));
    QCOMPARE(m.value(0x1016, 0), QStringLiteral("2"));
    QCOMPARE(m.value(0x1016, 1), QStringLiteral("0x10064"));
    QCOMPARE(m.value(0x1016, 2), QStringLiteral("0x2012c"));
    // The renumbered sub-index 1 gets the same name as sub-index 2.
    QCOMPARE(m.project.db.getSubIndexName(0, 0x1016, 1, false), m.project.db.getSubIndexName(0, 0x1016, 2, false));
}

void TestHeartbeatMasks::consumerAddAndDelete()
{
    MaskOn<HeartbeatConsumerMaskForm> m;
    QVERIFY(m.open(0x1016));
    QVERIFY(m.addObject(0x1016, {"0"}));
    QVERIFY(m.mask->loadData());
    auto *table = m.child<QTableWidget>("tblConsumer");
    // An empty table offers no row to add below.
    m.mask->addEntry();
    QCOMPARE(table->rowCount(), 0);

    QVERIFY(m.addObject(0x1016, {"2", "0x000103e8", "0x000203e8"}));
    QVERIFY(m.mask->loadData());
    table->setCurrentCell(0, 0);
    // A new row goes below the current one and takes its 1-based row number as its first value,
    // with time 1000: below row 0 it is {2, 1000}, below row 2 it is {4, 1000}.
    m.mask->addEntry();
    QCOMPARE(m.mask->entries(), (Entries{{1, 1000}, {2, 1000}, {2, 1000}}));
    table->setCurrentCell(2, 0);
    m.mask->addEntry();
    QCOMPARE(m.mask->entries().last(), (QPair<int, int>{4, 1000}));
    // The first row stays.
    table->setCurrentCell(0, 0);
    m.mask->deleteEntry();
    QCOMPARE(table->rowCount(), 4);
    table->setCurrentCell(1, 0);
    // Row 1 goes, so the entries 1, 2, 2, 4 become 1, 2, 4.
    m.mask->deleteEntry();
    QCOMPARE(m.mask->entries(), (Entries{{1, 1000}, {2, 1000}, {4, 1000}}));
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.value(0x1016, 0), QStringLiteral("3"));
    // 0x403e8 is entry 4 with 1000 ms (0x3e8).
    QCOMPARE(m.value(0x1016, 3), QStringLiteral("0x403e8"));
}

void TestHeartbeatMasks::consumerRefusesTheEntryAfter127()
{
    MaskOn<HeartbeatConsumerMaskForm> m;
    QVERIFY(m.open(0x1016));
    QVERIFY(m.addObject(0x1016, {"1", "0x000103e8"}));
    QVERIFY(m.mask->loadData());
    auto *table = m.child<QTableWidget>("tblConsumer");
    table->setCurrentCell(0, 0);
    DialogAnswerer answerer;
    // Always adds below the last row, so the new rows number 2 up to 127.
    while (table->rowCount() < HeartbeatConsumerMaskForm::maxEntries) {
        table->setCurrentCell(table->rowCount() - 1, 0);
        m.mask->addEntry();
    }
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(m.mask->entries().last(), (QPair<int, int>{127, 1000}));
    // The entry after 127 is refused with one message box and no new row.
    m.mask->addEntry();
    QCOMPARE(table->rowCount(), 127);
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.seen().first().text.contains("at most 127 entries"));
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.value(0x1016, 0), QStringLiteral("127"));
    // 0x7f03e8 is entry 127 (0x7f) with 1000 ms.
    QCOMPARE(m.value(0x1016, 127), QStringLiteral("0x7f03e8"));
}

void TestHeartbeatMasks::consumerIgnoresTheWheel()
{
    MaskOn<HeartbeatConsumerMaskForm> m;
    QVERIFY(m.open(0x1016));
    QVERIFY(m.addObject(0x1016, {"1", "0x000103e8"}));
    QVERIFY(m.mask->loadData());
    auto *time = qobject_cast<QSpinBox *>(m.child<QTableWidget>("tblConsumer")->cellWidget(0, 1));
    QVERIFY(time);
    // One wheel notch up (angle delta 120) over the time spin box.
    QWheelEvent wheel(QPointF(5, 5), time->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(time, &wheel);
    // The value stays 1000, so a wheel turn does not change a time.
    QCOMPARE(time->value(), 1000);
}

void TestHeartbeatMasks::consumerContextMenu()
{
    MaskOn<HeartbeatConsumerMaskForm> m;
    QVERIFY(m.open(0x1016));
    QVERIFY(m.addObject(0x1016, {"2", "0x000103e8", "0x000203e8"}));
    QVERIFY(m.mask->loadData());
    auto *table = m.child<QTableWidget>("tblConsumer");
    table->setCurrentCell(0, 0);
    // A request from a row's field first makes that row current.
    QVERIFY(QMetaObject::invokeMethod(table->cellWidget(1, 0), "customContextMenuRequested", Q_ARG(QPoint, QPoint(2, 2))));
    QCOMPARE(table->currentRow(), 1);
    auto *menu = m.mask->findChild<QMenu *>();
    QVERIFY(menu);
    QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QStringList captions;
    // Appending " (off)" to disabled actions lets one compare cover both the captions and the
    // enabled states.
    for (const QAction *action : menu->actions())
        captions << action->text() + (action->isEnabled() ? "" : " (off)");
    QCOMPARE(captions, (QStringList{"Add entry", "Delete entry"}));
    // Deletes row 1, the row the request made current.
    menu->actions().at(1)->trigger();
    QCOMPARE(m.mask->entries(), (Entries{{1, 1000}}));
    menu->hide();
    // On the first row deleting is offered off.
    QVERIFY(QMetaObject::invokeMethod(table, "customContextMenuRequested", Q_ARG(QPoint, QPoint(2, 2))));
    QCOMPARE(menu->actions().at(1)->isEnabled(), false);
    menu->hide();
}

void TestHeartbeatMasks::creatorConsumers_data()
{
    QTest::addColumn<int>("consumers");
    QTest::addColumn<int>("time");
    QTest::addColumn<QStringList>("values");
    // Each consumer gets its 1-based number as the first value and the time in the low 16 bits:
    // 0x101f4 is 1 with 500 ms (0x1f4).
    QTest::newRow("three at 500 ms") << 3 << 500 << QStringList{"3", "0x101f4", "0x201f4", "0x301f4"};
    // The template's own entry stays.
    QTest::newRow("none") << 0 << 500 << QStringList{"0", "0x00000000"};
    // With time 0 the entry is just 0x10000.
    QTest::newRow("one at 0 ms") << 1 << 0 << QStringList{"1", "0x10000"};
}

void TestHeartbeatMasks::creatorConsumers()
{
    QFETCH(int, consumers);
    QFETCH(int, time);
    QFETCH(QStringList, values);
    MaskOn<HeartbeatServiceMaskForm> m;
    QVERIFY(m.open(0, true));
    QVERIFY(m.mask->loadData());
    // click() emits clicked as well as toggled, as a user's click would.
    m.child<QRadioButton>("rbCon")->click();
    m.child<QSpinBox>("spCon")->setValue(consumers);
    m.child<QSpinBox>("spConTime")->setValue(time);
    DialogAnswerer answerer;
    QVERIFY(m.mask->saveData());
    QCOMPARE(answerer.count(), 0);
    // Only 0x1016 is created, and no question is asked because nothing is replaced.
    QCOMPARE(m.project.db.getIndexList(0), QList<quint16>{0x1016});
    QCOMPARE(m.subs(0x1016).size(), values.size());
    for (int sub = 0; sub < values.size(); ++sub)
        QCOMPARE(m.value(0x1016, quint8(sub)), values.at(sub));
}

void TestHeartbeatMasks::creatorProducer()
{
    MaskOn<HeartbeatServiceMaskForm> m;
    QVERIFY(m.open(0, true));
    QVERIFY(m.mask->loadData());
    m.child<QRadioButton>("rbProd")->click();
    // The creator's producer spin box stops at 65000, below the producer mask's 65535.
    QCOMPARE(m.child<QSpinBox>("spProd")->maximum(), 65000);
    m.child<QSpinBox>("spProd")->setValue(1500);
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.project.db.getIndexList(0), QList<quint16>{0x1017});
    QCOMPARE(m.project.db.getIndexName(0, 0x1017), QStringLiteral("Producer heartbeat time"));
    QCOMPARE(m.value(0x1017, 0), QStringLiteral("1500"));
}

void TestHeartbeatMasks::creatorAsksBeforeReplacing()
{
    MaskOn<HeartbeatServiceMaskForm> m;
    QVERIFY(m.open(0, true));
    QVERIFY(m.addObject(0x1017, {"700"}));
    QVERIFY(m.mask->loadData());
    m.child<QRadioButton>("rbProd")->click();
    m.child<QSpinBox>("spProd")->setValue(200);
    DialogAnswerer answerer;
    // Cancel first: the save returns false and 0x1017 keeps its name and value. Ok then replaces
    // both.
    answerer.pressStandardButton(QMessageBox::Cancel);
    QVERIFY(!m.mask->saveData());
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("The existing index 0x1017 must be overwritten. Proceed?"));
    QCOMPARE(m.project.db.getIndexName(0, 0x1017), QStringLiteral("Heartbeat"));
    QCOMPARE(m.value(0x1017, 0), QStringLiteral("700"));
    answerer.pressStandardButton(QMessageBox::Ok);
    QVERIFY(m.mask->saveData());
    // The answerer counts over both saves, so the second question makes 2.
    QCOMPARE(answerer.count(), 2);
    QCOMPARE(m.project.db.getIndexName(0, 0x1017), QStringLiteral("Producer heartbeat time"));
    QCOMPARE(m.value(0x1017, 0), QStringLiteral("200"));
}

void TestHeartbeatMasks::creatorWithoutChoice()
{
    MaskOn<HeartbeatServiceMaskForm> m;
    QVERIFY(m.open(0, true));
    QVERIFY(m.mask->loadData());
    DialogAnswerer answerer;
    // With no radio button chosen, the save succeeds, asks nothing and creates nothing.
    QVERIFY(m.mask->saveData());
    QCOMPARE(answerer.count(), 0);
    QVERIFY(m.project.db.getIndexList(0).isEmpty());
}

void TestHeartbeatMasks::creatorTemplateMissing_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("producer") << "rbProd";
    QTest::newRow("consumer") << "rbCon";
}

void TestHeartbeatMasks::creatorTemplateMissing()
{
    QFETCH(QString, choice);
    QTemporaryDir empty;
    // An empty temporary folder holds no template to open.
    ServiceTemplate::setTemplateFolder(empty.path());
    MaskOn<HeartbeatServiceMaskForm> m;
    QVERIFY(m.open(0, true));
    QVERIFY(m.mask->loadData());
    m.mask->findChild<QRadioButton *>(choice)->click();
    DialogAnswerer answerer;
    // Either choice fails the save with one box and creates no object.
    QVERIFY(!m.mask->saveData());
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.seen().first().text.contains("could not be opened"));
    QVERIFY(m.project.db.getIndexList(0).isEmpty());
}

void TestHeartbeatMasks::creatorFieldsFollowTheChoice()
{
    MaskOn<HeartbeatServiceMaskForm> m;
    QVERIFY(m.open(0, true));
    QVERIFY(m.mask->loadData());
    const QStringList producerFields{"label", "spProd"};
    const QStringList consumerFields{"label_2", "spCon", "label_3", "spConTime"};
    // Before a choice every field is enabled, and the consumer count starts at 1.
    for (const QString &name : producerFields + consumerFields)
        QVERIFY2(m.mask->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    QCOMPARE(m.child<QSpinBox>("spCon")->value(), 1);
    // Each click enables its own group of fields and disables the other group.
    for (const char *choice : {"rbProd", "rbCon"}) {
        m.child<QRadioButton>(choice)->click();
        const bool producer = QByteArray(choice) == "rbProd";
        for (const QString &name : producerFields)
            QCOMPARE(m.mask->findChild<QWidget *>(name)->isEnabled(), producer);
        for (const QString &name : consumerFields)
            QCOMPARE(m.mask->findChild<QWidget *>(name)->isEnabled(), !producer);
    }
}

QTEST_MAIN(TestHeartbeatMasks)
#include "tst_heartbeatmasks.moc"
