/*
 * Tests the mask for object 0x1012 (the TIME COB-ID) both as an editor of an existing value and,
 * in service mode, as a creator of the object from a template. In editor mode loadData splits the
 * stored 32-bit value into three flag boxes and an identifier field. saveData writes a new value
 * only when something really changed, so the original text survives when nothing did. In creator
 * mode saveData asks before replacing an existing 0x1012, writes the template's name and value,
 * and fails with a message when the template folder lacks it. The factory test checks that
 * ObjectClassFactory hands out this mask for 0x1012.
 */
#include "dialoganswerer.h"
#include "objectclassfactory.h"
#include "projectfixture.h"
#include "servicetemplate.h"
#include "timecobidmaskform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The 0x1012 mask on line 0 as the index form or, in service mode, the segment page makes it.
struct Mask
{
    ProjectFixture project;
    std::unique_ptr<TimeCobIdMaskForm> form;

    // A line holding 0x1012 with the value text stored, or without it for an empty text.
    bool open(const QString &stored)
    {
        if (!project.open())
            return false;
        // A null string skips adding the object entirely. Any other text, even an empty one, adds
        // 0x1012 and stores that text.
        if (!stored.isNull()
            && !(project.addObject(0, 0x1012, "COB-ID TIME", {0}) && project.setValue(0, 0x1012, 0, stored)))
            return false;
        return true;
    }

    bool load(bool serviceMode = false)
    {
        form = std::make_unique<TimeCobIdMaskForm>();
        // Service mode uses index 0 plus the expert and service flags. This is how the creator
        // page is told apart from the editor of 0x1012.
        form->setIndex(serviceMode ? 0 : 0x1012);
        form->setLine(0);
        form->setDatabase(&project.db);
        if (serviceMode) {
            form->setExpertFlag(true);
            form->setServiceMode(true);
        }
        return form->loadData();
    }

    QCheckBox *box(const char *name) const { return form->findChild<QCheckBox *>(QString::fromLatin1(name)); }
    QLineEdit *identifier() const { return form->findChild<QLineEdit *>("edtCID"); }
    QString value() { return project.db.getSubIndexDefaultValue(0, 0x1012, 0); }
};

} // namespace

class TestTimeCobIdMaskForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ServiceTemplate::setTemplateFolder(QString()); }
    void factoryGivesTheMask();
    void viewingChangesNothing_data();
    void viewingChangesNothing();
    void editsWriteOnlyWhatChanged_data();
    void editsWriteOnlyWhatChanged();
    void identifierThatIsNoNumber();
    void creator_data();
    void creator();
    void creatorAsksBeforeReplacing();
    void creatorWithoutTemplate();
};

void TestTimeCobIdMaskForm::factoryGivesTheMask()
{
    QWidget parent;
    for (quint8 line : {0, 7}) {
        auto *mask = qobject_cast<TimeCobIdMaskForm *>(ObjectClassFactory::createMask(line, 0x1012, 401, &parent));
        QVERIFY(mask);
        QCOMPARE(mask->getIndex(), quint16(0x1012));
        // The parent takes ownership, so the masks are destroyed along with the parent at the end
        // of the scope.
        QCOMPARE(mask->parentWidget(), &parent);
    }
}

void TestTimeCobIdMaskForm::viewingChangesNothing_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("consumer");
    QTest::addColumn<bool>("producer");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("shown");
    // 0xC0000100 has bits 31 and 30 set, which check the consumer and producer boxes, and its low
    // bits give the identifier 0x100.
    QTest::newRow("consumer and producer") << "0xC0000100" << true << true << false << "0x100";
    // The identifier is padded to at least three hex digits, so 0x80 shows as 0x080.
    QTest::newRow("short identifier") << "0x80" << false << false << false << "0x080";
    QTest::newRow("decimal text") << "256" << false << false << false << "0x100";
    // What the mask cannot offer is shown whole and kept.
    QTest::newRow("29-bit COB-ID") << "0x20012345" << false << false << true << "0x12345";
    QTest::newRow("identifier above bit 10") << "0x40000900" << false << true << false << "0x900";
    // Text that does not parse as a number shows the identifier as 0x000 and checks no box, but it
    // is still kept on save.
    QTest::newRow("no number") << "$NODEID+0x100" << false << false << false << "0x000";
}

void TestTimeCobIdMaskForm::viewingChangesNothing()
{
    QFETCH(QString, stored);
    QFETCH(bool, consumer);
    QFETCH(bool, producer);
    QFETCH(bool, extended);
    QFETCH(QString, shown);
    Mask m;
    QVERIFY(m.open(stored));
    QVERIFY(m.load());
    QCOMPARE(m.box("cbConsumer")->isChecked(), consumer);
    QCOMPARE(m.box("cbProducer")->isChecked(), producer);
    QCOMPARE(m.box("cbProducer_2")->isChecked(), extended);
    // The 29-bit flag is only shown: its box is never enabled for editing.
    QVERIFY(!m.box("cbProducer_2")->isEnabled());
    QCOMPARE(m.identifier()->text(), shown);
    DialogAnswerer answerer;
    QVERIFY(m.form->saveData());
    QCOMPARE(answerer.count(), 0);
    // The comparison is on the exact stored text, so a decimal or placeholder text must not be
    // rewritten as hex.
    QCOMPARE(m.value(), stored);
}

void TestTimeCobIdMaskForm::editsWriteOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("consumer"); // -1: left alone
    QTest::addColumn<int>("producer");
    QTest::addColumn<QString>("identifier"); // empty: left alone
    QTest::addColumn<QString>("written");
    // Clearing bit 31 of 0xC0000100 gives 0x40000100. Rewritten values are always spelled as eight
    // lowercase hex digits.
    QTest::newRow("consumer off") << "0xC0000100" << 0 << -1 << "" << "0x40000100";
    QTest::newRow("producer on, new identifier") << "0x100" << -1 << 1 << "0x1a0" << "0x400001a0";
    // Setting bit 31 on 0x20012345 gives 0xa0012345. The 29-bit flag and identifier are carried
    // over even though the mask cannot edit them.
    QTest::newRow("consumer on keeps the 29-bit identifier") << "0x20012345" << 1 << -1 << "" << "0xa0012345";
    QTest::newRow("identifier edited keeps the flags") << "0xE0000100" << -1 << -1 << "0x101" << "0xe0000101";
    // 74565 is 0x12345, which matches the loaded identifier, so nothing changed and the stored
    // text is kept.
    QTest::newRow("same identifier typed in decimal") << "0x20012345" << -1 << -1 << "74565" << "0x20012345";
    // Bit 31 is already set in 0x80000100, so checking the consumer box changes nothing and no
    // rewrite happens.
    QTest::newRow("box changed and changed back") << "0x80000100" << 1 << -1 << "" << "0x80000100";
}

void TestTimeCobIdMaskForm::editsWriteOnlyWhatChanged()
{
    QFETCH(QString, stored);
    QFETCH(int, consumer);
    QFETCH(int, producer);
    QFETCH(QString, identifier);
    QFETCH(QString, written);
    Mask m;
    QVERIFY(m.open(stored));
    QVERIFY(m.load());
    if (consumer >= 0)
        m.box("cbConsumer")->setChecked(consumer);
    if (producer >= 0)
        m.box("cbProducer")->setChecked(producer);
    if (!identifier.isEmpty())
        m.identifier()->setText(identifier);
    QVERIFY(m.form->saveData());
    QCOMPARE(m.value(), written);
}

void TestTimeCobIdMaskForm::identifierThatIsNoNumber()
{
    Mask m;
    QVERIFY(m.open("0x100"));
    QVERIFY(m.load());
    m.identifier()->setText("0x1g0");
    m.box("cbProducer")->setChecked(true);
    DialogAnswerer answerer;
    // A bad identifier blocks the whole save, including the producer change, and raises one
    // message naming the text.
    QVERIFY(!m.form->saveData());
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.seen().first().text.startsWith("11-bit CAN-ID: \"0x1g0\""));
    QCOMPARE(m.value(), QStringLiteral("0x100"));
}

void TestTimeCobIdMaskForm::creator_data()
{
    QTest::addColumn<bool>("consumer");
    QTest::addColumn<bool>("producer");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("written");
    // Leaving the fields as they are writes 0x0100, a different spelling from what any edit
    // produces.
    QTest::newRow("initial fields") << false << false << "" << "0x0100";
    QTest::newRow("producer") << false << true << "" << "0x40000100";
    QTest::newRow("consumer, identifier 0x80") << true << false << "0x80" << "0x80000080";
}

void TestTimeCobIdMaskForm::creator()
{
    QFETCH(bool, consumer);
    QFETCH(bool, producer);
    QFETCH(QString, identifier);
    QFETCH(QString, written);
    Mask m;
    QVERIFY(m.open(QString()));
    QVERIFY(m.load(true));
    // In creator mode the label is hidden and the identifier starts at 0x100, whatever the project
    // holds.
    QVERIFY(m.form->findChild<QLabel *>("label")->isHidden());
    QCOMPARE(m.identifier()->text(), QStringLiteral("0x100"));
    m.box("cbConsumer")->setChecked(consumer);
    m.box("cbProducer")->setChecked(producer);
    if (!identifier.isEmpty())
        m.identifier()->setText(identifier);
    DialogAnswerer answerer;
    QVERIFY(m.form->saveData());
    QCOMPARE(answerer.count(), 0);
    // The creator also replaces the object's name, not only its value.
    QCOMPARE(m.project.db.getIndexName(0, 0x1012), QStringLiteral("COB-ID time stamp object"));
    QCOMPARE(m.value(), written);
}

void TestTimeCobIdMaskForm::creatorAsksBeforeReplacing()
{
    Mask m;
    QVERIFY(m.open("0x20012345"));
    QVERIFY(m.load(true));
    DialogAnswerer answerer;
    // Declining the only question makes saveData return false and leaves both name and value as
    // they were.
    answerer.pressStandardButton(QMessageBox::Cancel);
    QVERIFY(!m.form->saveData());
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("The existing index 0x1012 must be overwritten. Proceed?"));
    QCOMPARE(m.value(), QStringLiteral("0x20012345"));
    QCOMPARE(m.project.db.getIndexName(0, 0x1012), QStringLiteral("COB-ID TIME"));
    answerer.pressStandardButton(QMessageBox::Ok);
    QVERIFY(m.form->saveData());
    QCOMPARE(answerer.count(), 2);
    // On acceptance the old 29-bit value is not merged: the creator writes its own initial value.
    QCOMPARE(m.value(), QStringLiteral("0x0100"));
    QCOMPARE(m.project.db.getIndexName(0, 0x1012), QStringLiteral("COB-ID time stamp object"));
}

void TestTimeCobIdMaskForm::creatorWithoutTemplate()
{
    QTemporaryDir empty;
    ServiceTemplate::setTemplateFolder(empty.path());
    Mask m;
    QVERIFY(m.open(QString()));
    QVERIFY(m.load(true));
    DialogAnswerer answerer;
    // The missing template raises one message, and saveData fails without adding 0x1012.
    QVERIFY(!m.form->saveData());
    QCOMPARE(answerer.count(), 1);
    QVERIFY(!m.project.db.hasIndex(0, 0x1012));
}

QTEST_MAIN(TestTimeCobIdMaskForm)
#include "tst_timecobidmaskform.moc"
