#include "dialoganswerer.h"
#include "projectfixture.h"
#include "servicetemplate.h"
#include "syncintervalmaskform.h"
#include "syncservicemaskform.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A mask on line 0 of a fresh project, set up as its creator sets it up.
template <typename Mask>
struct MaskOn
{
    ProjectFixture project;
    std::unique_ptr<Mask> mask;

    // Returns false as soon as the project cannot open or loadData fails. The mask is built only
    // after the database exists, because setDatabase receives a pointer into the fixture.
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
        return mask->loadData();
    }

    // The template keyword is needed because mask has a dependent type here. The lookup returns
    // null if no child has that name.
    template <typename T>
    T *child(const char *name) const { return mask->template findChild<T *>(QString::fromLatin1(name)); }

    QString value(quint16 index) { return project.db.getSubIndexDefaultValue(0, index, 0); }
};

using Creator = MaskOn<SyncServiceMaskForm>;

} // namespace

class TestSyncMasks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resets the template folder after each test, so the empty folder set by one test does not
    // reach the next.
    void cleanup() { ServiceTemplate::setTemplateFolder(QString()); }

    void intervalShowsAndKeeps_data();
    void intervalShowsAndKeeps();
    void intervalWritesAnEdit();

    void creatorObjects_data();
    void creatorObjects();
    void creatorDeclinedSecondQuestion();
    void creatorTemplateMissing();
    void creatorFieldsFollowTheChoice();
};

void TestSyncMasks::intervalShowsAndKeeps_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("noted");
    // 0x186A0 is 100000 in decimal, so the spin box shows the parsed number while saveData keeps
    // the hex text.
    QTest::newRow("hexadecimal") << "0x186A0" << 100000 << false;
    QTest::newRow("off") << "0" << 0 << false;
    QTest::newRow("field maximum") << "999999999" << 999999999 << false;
    // 4000000000 fits in 32 bits but is above the field maximum of 999999999. The box is clamped
    // to that maximum and the kept-value label appears.
    QTest::newRow("above the field") << "4000000000" << 999999999 << true;
    // 0x100000000 needs 33 bits, so the box falls back to 0 rather than clamping.
    QTest::newRow("above 32 bits") << "0x100000000" << 0 << true;
}

void TestSyncMasks::intervalShowsAndKeeps()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(bool, noted);
    MaskOn<SyncIntervalMaskForm> m;
    QVERIFY(m.project.open());
    QVERIFY(m.project.addObject(0, 0x1006, "Communication cycle period", {0}));
    QVERIFY(m.project.setValue(0, 0x1006, 0, stored));
    m.mask = std::make_unique<SyncIntervalMaskForm>();
    m.mask->setDatabase(&m.project.db);
    m.mask->setLine(0);
    QVERIFY(m.mask->loadData());
    QCOMPARE(m.child<QSpinBox>("spValue")->value(), shown);
    QCOMPARE(m.child<QSpinBox>("spValue")->suffix(), QStringLiteral(" µs"));
    // The label is visible exactly when the stored value could not be shown as it is.
    QCOMPARE(!m.child<QLabel>("lblKeptValue")->isHidden(), noted);
    // Saving without an edit must leave the stored text byte for byte, including hex spelling and
    // values the box could not hold.
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.value(0x1006), stored);
}

void TestSyncMasks::intervalWritesAnEdit()
{
    MaskOn<SyncIntervalMaskForm> m;
    QVERIFY(m.project.open());
    QVERIFY(m.project.addObject(0, 0x1006, "Communication cycle period", {0}));
    QVERIFY(m.project.setValue(0, 0x1006, 0, "4000000000"));
    m.mask = std::make_unique<SyncIntervalMaskForm>();
    m.mask->setDatabase(&m.project.db);
    m.mask->setLine(0);
    QVERIFY(m.mask->loadData());
    // Once the box is edited, the new number replaces the kept out-of-range value and is written
    // in decimal.
    m.child<QSpinBox>("spValue")->setValue(20000);
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.value(0x1006), QStringLiteral("20000"));
}

void TestSyncMasks::creatorObjects_data()
{
    QTest::addColumn<bool>("producer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QList<quint16>>("objects");
    QTest::addColumn<QStringList>("values");
    // Without box clicks the producer still gets 0x1006 with the default period of 100000.
    QTest::newRow("producer with defaults") << true << QStringList() << QList<quint16>{0x1005, 0x1006}
                                            << QStringList{"0x40000080", "100000"};
    QTest::newRow("consumer without boxes") << false << QStringList() << QList<quint16>{0x1005}
                                            << QStringList{"0x00000080"};
    QTest::newRow("consumer with every box")
        << false << QStringList{"cbSyncInterval", "cbSyncWindow", "cbSyncCounter"}
        << QList<quint16>{0x1005, 0x1006, 0x1007, 0x1019} << QStringList{"0x00000080", "20000", "500", "16"};
    // The producer row clicks only the counter box, yet 0x1006 appears. Choosing producer checks
    // the interval box itself.
    QTest::newRow("producer with counter") << true << QStringList{"cbSyncCounter"}
                                           << QList<quint16>{0x1005, 0x1006, 0x1019}
                                           << QStringList{"0x40000080", "20000", "16"};
}

void TestSyncMasks::creatorObjects()
{
    QFETCH(bool, producer);
    QFETCH(QStringList, boxes);
    QFETCH(QList<quint16>, objects);
    QFETCH(QStringList, values);
    Creator c;
    QVERIFY(c.open(0, true));
    c.child<QRadioButton>(producer ? "rbProd" : "rbCon")->click();
    for (const QString &box : boxes)
        c.mask->findChild<QCheckBox *>(box)->click();
    // Spin values are set only when a box was clicked, so the default rows write the fields'
    // initial values.
    if (!boxes.isEmpty()) {
        c.child<QSpinBox>("spCycle")->setValue(20000);
        c.child<QSpinBox>("spWindowLength")->setValue(500);
        c.child<QSpinBox>("spSyncCounter")->setValue(16);
    }
    DialogAnswerer answerer;
    QVERIFY(c.mask->saveData());
    // A fresh project has none of these objects, so saving must not ask anything.
    QCOMPARE(answerer.count(), 0);
    // The index list must match the expected order exactly, with no extra objects.
    QCOMPARE(c.project.db.getIndexList(0), objects);
    for (int k = 0; k < objects.size(); ++k)
        QCOMPARE(c.value(objects.at(k)), values.at(k));
}

void TestSyncMasks::creatorDeclinedSecondQuestion()
{
    Creator c;
    QVERIFY(c.open(0, true));
    // Both objects exist before saving, so the producer save asks one overwrite question for each.
    QVERIFY(c.project.addObject(0, 0x1005, "Old COB-ID", {0}));
    QVERIFY(c.project.addObject(0, 0x1006, "Old period", {0}));
    c.child<QRadioButton>("rbProd")->click();
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Ok);
    // The first question is accepted and the second declined. saveData then returns false, but
    // 0x1005 stays replaced: objects written before the refusal are not rolled back.
    answerer.pressStandardButton(QMessageBox::Cancel);
    QVERIFY(!c.mask->saveData());
    QCOMPARE(answerer.count(), 2);
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("The existing index 0x1006 must be overwritten. Proceed?"));
    QCOMPARE(c.project.db.getIndexName(0, 0x1005), QStringLiteral("COB-ID SYNC"));
    QCOMPARE(c.value(0x1005), QStringLiteral("0x40000080"));
    QCOMPARE(c.project.db.getIndexName(0, 0x1006), QStringLiteral("Old period"));
    // Pressing "Add" again asks both questions again.
    answerer.pressStandardButton(QMessageBox::Ok);
    // Both objects exist now, so both questions come back, making four in total.
    answerer.pressStandardButton(QMessageBox::Ok);
    QVERIFY(c.mask->saveData());
    QCOMPARE(answerer.count(), 4);
    QCOMPARE(c.value(0x1006), QStringLiteral("100000"));
}

void TestSyncMasks::creatorTemplateMissing()
{
    // The folder is empty, so the creator's template cannot be found.
    QTemporaryDir empty;
    ServiceTemplate::setTemplateFolder(empty.path());
    Creator c;
    QVERIFY(c.open(0, true));
    c.child<QRadioButton>("rbCon")->click();
    DialogAnswerer answerer;
    QVERIFY(!c.mask->saveData());
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.seen().first().text.contains("could not be opened"));
    QVERIFY(c.project.db.getIndexList(0).isEmpty());
    // Without a choice there is nothing to open.
    Creator none;
    QVERIFY(none.open(0, true));
    QVERIFY(none.mask->saveData());
    QCOMPARE(answerer.count(), 1);
}

void TestSyncMasks::creatorFieldsFollowTheChoice()
{
    Creator c;
    QVERIFY(c.open(0, true));
    auto *interval = c.child<QCheckBox>("cbSyncInterval");
    QVERIFY(c.child<QSpinBox>("spCycle")->isEnabled());
    // Before any choice the interval field is on with 100000, and window and counter stay off
    // until their boxes are checked.
    QCOMPARE(c.child<QSpinBox>("spCycle")->value(), 100000);
    QVERIFY(!c.child<QSpinBox>("spWindowLength")->isEnabled());
    QVERIFY(!c.child<QSpinBox>("spSyncCounter")->isEnabled());
    c.child<QCheckBox>("cbSyncWindow")->click();
    QVERIFY(c.child<QSpinBox>("spWindowLength")->isEnabled());
    c.child<QCheckBox>("cbSyncCounter")->click();
    QVERIFY(c.child<QSpinBox>("spSyncCounter")->isEnabled());
    c.child<QCheckBox>("cbSyncCounter")->click();
    QVERIFY(!c.child<QSpinBox>("spSyncCounter")->isEnabled());

    // The producer forces the interval on and locks its box, so the period cannot be left out.
    c.child<QRadioButton>("rbProd")->click();
    QVERIFY(interval->isChecked());
    QVERIFY(!interval->isEnabled());
    QVERIFY(c.child<QSpinBox>("spCycle")->isEnabled());
    // Switching back to consumer unlocks the box but leaves it checked. Only a click clears it and
    // disables the period field.
    c.child<QRadioButton>("rbCon")->click();
    QVERIFY(interval->isChecked());
    QVERIFY(interval->isEnabled());
    interval->click();
    QVERIFY(!c.child<QSpinBox>("spCycle")->isEnabled());
}

QTEST_MAIN(TestSyncMasks)
#include "tst_syncmasks.moc"
