#include "dialoganswerer.h"
#include "emergenyservicemaskform.h"
#include "nmtmastermaskform.h"
#include "nodeguardingservicemaskform.h"
#include "projectfixture.h"
#include "sdoclientmaskform.h"
#include "servicetemplate.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The question asked before an existing object is replaced. The index is filled in as lowercase
// hexadecimal without a prefix, for example "100c".
const QString overwriteQuestion = QStringLiteral("The existing index 0x%1 must be overwritten. Proceed?");

// A service creator of type T on line 0 of a fresh project, made as the segment page makes it.
template <typename T>
struct Creator
{
    // Declared before form, so the form is destroyed first; the form keeps a pointer to project.db
    // and must not outlive it.
    ProjectFixture project;
    std::unique_ptr<T> form;

    // Short-circuits, so load is not attempted when the project fails to open.
    bool open() { return project.open() && load(); }

    // Replaces any earlier form with a new one. A reload therefore reads the database as it is
    // now, for example after addOld has added objects the form should propose around.
    bool load()
    {
        form = std::make_unique<T>();
        form->setDatabase(&project.db);
        form->setLine(0);
        form->setExpertFlag(true);
        form->setServiceMode(true);
        return form->loadData();
    }

    // The template keyword is needed because form's type depends on T. The result is null for an
    // unknown name, and setSpin dereferences it unchecked.
    template <typename W>
    W *child(const char *name) const { return form->template findChild<W *>(QString::fromLatin1(name)); }
    void setSpin(const char *name, int value) { child<QSpinBox>(name)->setValue(value); }

    // An object of the line as the user had it before the creator ran.
    bool addOld(quint16 index, const QString &value)
    {
        // The old object has only sub-index 0, named "Old", holding the given value. Both the add
        // and the write must succeed.
        return project.addObject(0, index, "Old", {0}) && project.setValue(0, index, 0, value);
    }

    QString value(quint16 index, quint8 sub) { return project.db.getSubIndexDefaultValue(0, index, sub); }
    QString name(quint16 index) { return project.db.getIndexName(0, index); }
    QList<quint16> objects() { return project.db.getIndexList(0); }
};

} // namespace

class TestCommServiceCreators : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test, so the empty template folder set by nmtMasterKeepsItsObject or
    // templateMissing does not carry over into the next test.
    void cleanup() { ServiceTemplate::setTemplateFolder(QString()); }
    void nodeGuarding_data();
    void nodeGuarding();
    void emergency_data();
    void emergency();
    void emergencyFieldsFollowTheRole();
    void emergencyDeclinedInhibitKeepsCobId();
    void nmtMaster();
    void nmtMasterKeepsItsObject();
    void sdoClient_data();
    void sdoClient();
    void sdoClientAsksBeforeReplacing();
    void templateMissing();
};

// Each row states which of 0x100C and 0x100D exist beforehand, the answers to the overwrite
// questions in the order they are asked, and whether saveData succeeds.
void TestCommServiceCreators::nodeGuarding_data()
{
    QTest::addColumn<bool>("guardExists");
    QTest::addColumn<bool>("lifeExists");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("created");
    using Answers = QList<QMessageBox::StandardButton>;
    QTest::newRow("fresh line") << false << false << Answers{} << true;
    QTest::newRow("guard time replaced after Ok") << true << false << Answers{QMessageBox::Ok} << true;
    QTest::newRow("guard time kept on Cancel") << true << false << Answers{QMessageBox::Cancel} << false;
    // With Ok for 0x100C but Cancel for 0x100D, 0x100C is still expected to be "Old", so this
    // creator asks every question before it writes anything.
    QTest::newRow("Cancel for 0x100D keeps 0x100C") << true << true << Answers{QMessageBox::Ok, QMessageBox::Cancel}
                                                   << false;
}

void TestCommServiceCreators::nodeGuarding()
{
    QFETCH(bool, guardExists);
    QFETCH(bool, lifeExists);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, created);
    Creator<NodeGuardingServiceMaskForm> c;
    QVERIFY(c.open());
    // The object is added only when the row asks for it; otherwise the left operand makes the
    // check pass.
    QVERIFY(!guardExists || c.addOld(0x100C, "500"));
    QVERIFY(!lifeExists || c.addOld(0x100D, "2"));
    c.setSpin("spGuardTime", 1000);
    c.setSpin("spLifeTime", 3);
    DialogAnswerer answerer;
    // Answers must be queued before saveData, because the questions come up inside it.
    for (QMessageBox::StandardButton answer : answers)
        answerer.pressStandardButton(answer);
    QCOMPARE(c.form->saveData(), created);
    QCOMPARE(answerer.count(), answers.size());
    if (guardExists)
        QCOMPARE(answerer.seen().first().text, overwriteQuestion.arg("100c"));
    if (created) {
        QCOMPARE(c.name(0x100C), QStringLiteral("Guard time"));
        QCOMPARE(c.value(0x100C, 0), QStringLiteral("1000"));
        QCOMPARE(c.name(0x100D), QStringLiteral("Life time factor"));
        QCOMPARE(c.value(0x100D, 0), QStringLiteral("3"));
        return;
    }
    // A refusal comes before any copy.
    QCOMPARE(c.name(0x100C), QStringLiteral("Old"));
    QCOMPARE(c.value(0x100C, 0), QStringLiteral("500"));
    // After a refusal, 0x100D exists only if the row put it there, so no object was created.
    QCOMPARE(c.project.db.hasIndex(0, 0x100D), lifeExists);
}

// values holds "index:sub=value" entries, with the index in hexadecimal and the sub-index in
// decimal.
void TestCommServiceCreators::emergency_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("inhibit");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<quint16>>("objects");
    QTest::addColumn<QStringList>("values"); // index:sub=value
    // With no role chosen, saveData still succeeds but writes no object.
    QTest::newRow("no role") << "" << true << 3 << QList<quint16>{} << QStringList{};
    QTest::newRow("3 consumers") << "rbConsumer" << false << 3 << QList<quint16>{0x1028}
                                 << QStringList{"1028:0=3", "1028:1=0x0081", "1028:2=0x0082", "1028:3=0x0083"};
    // Consumer sub n holds 0x80 + n. For example, sub 127 gives 0x80 + 127 = 0xff, and sub 126
    // gives 0xfe.
    QTest::newRow("127 consumers") << "rbConsumer" << false << 127 << QList<quint16>{0x1028}
                                   << QStringList{"1028:0=127", "1028:126=0x00fe", "1028:127=0x00ff"};
    // A count of 0 sets sub 0 to 0, but sub 1 keeps the value it got from the template.
    QTest::newRow("0 consumers keep the template entry") << "rbConsumer" << false << 0 << QList<quint16>{0x1028}
                                                         << QStringList{"1028:0=0", "1028:1=0x80000000"};
    // Without the inhibit box, only the COB-ID object 0x1014 is written, relative to the node-id.
    QTest::newRow("producer") << "rbProducer" << false << 3 << QList<quint16>{0x1014}
                              << QStringList{"1014:0=$NODEID+0x80"};
    // The 10 from the spin box is stored as 100 in 0x1015, ten times the entered value.
    QTest::newRow("producer, inhibit 10 ms") << "rbProducer" << true << 3 << QList<quint16>{0x1014, 0x1015}
                                             << QStringList{"1014:0=$NODEID+0x80", "1015:0=100"};
}

void TestCommServiceCreators::emergency()
{
    QFETCH(QString, role);
    QFETCH(bool, inhibit);
    QFETCH(int, count);
    QFETCH(QList<quint16>, objects);
    QFETCH(QStringList, values);
    Creator<EmergenyServiceMaskForm> c;
    QVERIFY(c.open());
    if (!role.isEmpty())
        c.child<QRadioButton>(qPrintable(role))->click();
    // The inhibit box and both spin boxes are set in every row, even for roles that disable them.
    // Whether they count is left to the creator.
    c.child<QCheckBox>("cbInhibit")->setChecked(inhibit);
    c.setSpin("spInhibit", 10);
    c.setSpin("spConCount", count);
    DialogAnswerer answerer;
    QVERIFY(c.form->saveData());
    // A fresh project has nothing to overwrite, so no question may appear.
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(c.objects(), objects);
    for (const QString &expected : values) {
        // Splitting on ':' or '=' gives three parts. For example, "1028:126=0x00fe" becomes
        // "1028", "126" and "0x00fe"; the first is read in base 16 and the second in base 10.
        const QStringList parts = expected.split(QRegularExpression("[:=]"));
        QCOMPARE(c.value(quint16(parts.at(0).toUInt(nullptr, 16)), quint8(parts.at(1).toUInt())), parts.at(2));
    }
}

void TestCommServiceCreators::emergencyFieldsFollowTheRole()
{
    Creator<EmergenyServiceMaskForm> c;
    QVERIFY(c.open());
    auto *inhibitBox = c.child<QCheckBox>("cbInhibit");
    auto *inhibit = c.child<QSpinBox>("spInhibit");
    auto *count = c.child<QSpinBox>("spConCount");
    // Before a role is chosen, all three fields are enabled and the consumer count starts at 1.
    QVERIFY(inhibitBox->isEnabled() && inhibit->isEnabled() && count->isEnabled());
    QCOMPARE(count->value(), 1);
    c.child<QRadioButton>("rbConsumer")->click();
    // Consumer disables both inhibit fields; producer enables them and disables the count.
    QVERIFY(!inhibitBox->isEnabled() && !inhibit->isEnabled() && count->isEnabled());
    c.child<QRadioButton>("rbProducer")->click();
    QVERIFY(inhibitBox->isEnabled() && inhibit->isEnabled() && !count->isEnabled());
    // The time follows the role, not its box.
    inhibitBox->click();
    // The second click restores the box's state, and the spin box stays enabled throughout.
    inhibitBox->click();
    QVERIFY(inhibit->isEnabled());
}

void TestCommServiceCreators::emergencyDeclinedInhibitKeepsCobId()
{
    Creator<EmergenyServiceMaskForm> c;
    QVERIFY(c.open());
    // Both producer objects already exist, so two questions are expected: first 0x1014, then
    // 0x1015.
    QVERIFY(c.addOld(0x1014, "0x81"));
    QVERIFY(c.addOld(0x1015, "7"));
    c.child<QRadioButton>("rbProducer")->click();
    c.child<QCheckBox>("cbInhibit")->setChecked(true);
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Ok);
    answerer.pressStandardButton(QMessageBox::Cancel);
    // Cancel on the second question fails the save. Even so, the first object has already been
    // replaced: this creator writes as it confirms.
    QVERIFY(!c.form->saveData());
    QCOMPARE(answerer.count(), 2);
    QCOMPARE(answerer.seen().at(1).text, overwriteQuestion.arg("1015"));
    QCOMPARE(c.value(0x1014, 0), QStringLiteral("$NODEID+0x80"));
    QCOMPARE(c.name(0x1015), QStringLiteral("Old"));
    QCOMPARE(c.value(0x1015, 0), QStringLiteral("7"));
}

void TestCommServiceCreators::nmtMaster()
{
    Creator<NMTMasterMaskForm> c;
    QVERIFY(c.open());
    // A fresh line has no 0x102A, so the form proposes 0.
    QCOMPARE(c.child<QSpinBox>("spNmtInhibit")->value(), 0);
    c.setSpin("spNmtInhibit", 1050);
    DialogAnswerer answerer;
    QVERIFY(c.form->saveData());
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(c.name(0x102A), QStringLiteral("NMT inhibit time"));
    // 1050 is stored as 1050 / 100 = 10, and the remainder of 50 is dropped.
    QCOMPARE(c.value(0x102A, 0), QStringLiteral("10"));
    QVERIFY(c.load());
    // Reloading multiplies the stored 10 back by 100, giving 1000 rather than the 1050 that was
    // entered.
    QCOMPARE(c.child<QSpinBox>("spNmtInhibit")->value(), 1000);
}

void TestCommServiceCreators::nmtMasterKeepsItsObject()
{
    // An existing object is not replaced, so no question; without a template its value is
    // still written.
    QTemporaryDir empty;
    ServiceTemplate::setTemplateFolder(empty.path());
    Creator<NMTMasterMaskForm> c;
    QVERIFY(c.open());
    QVERIFY(c.addOld(0x102A, "0x20"));
    QVERIFY(c.load());
    // The stored "0x20" is 32, which the form shows as 32 × 100 = 3200.
    QCOMPARE(c.child<QSpinBox>("spNmtInhibit")->value(), 3200);
    // 6500000 / 100 = 65000, which still fits in 16 bits.
    c.setSpin("spNmtInhibit", 6500000);
    DialogAnswerer answerer;
    QVERIFY(c.form->saveData());
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(c.name(0x102A), QStringLiteral("Old"));
    // The name is kept and the new value is written in decimal.
    QCOMPARE(c.value(0x102A, 0), QStringLiteral("65000"));
}

// Clients are created at 0x1280 + start − 1 for count objects, and the form proposes present + 1
// as the start. For example, start 4 with count 2 gives 0x1283 and 0x1284.
void TestCommServiceCreators::sdoClient_data()
{
    QTest::addColumn<int>("present"); // SDO clients from 0x1280 on
    QTest::addColumn<int>("proposed");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QList<quint16>>("created");
    QTest::newRow("after three clients") << 3 << 4 << 4 << 2 << true << QList<quint16>{0x1283, 0x1284};
    QTest::newRow("count 0") << 0 << 1 << 1 << 0 << true << QList<quint16>{};
    // Start 127 with count 2 ends exactly at 0x1280 + 128 − 1 = 0x12FF.
    QTest::newRow("up to 0x12ff") << 0 << 1 << 127 << 2 << true << QList<quint16>{0x12FE, 0x12FF};
    // Count 3 would reach 0x1300. The save is refused with one message and nothing is created.
    QTest::newRow("beyond 0x12ff refused") << 0 << 1 << 127 << 3 << false << QList<quint16>{};
    // 100 + 127 − 1 = 226 would end at 0x1361, far beyond 0x12FF.
    QTest::newRow("far beyond refused") << 0 << 1 << 100 << 127 << false << QList<quint16>{};
}

void TestCommServiceCreators::sdoClient()
{
    QFETCH(int, present);
    QFETCH(int, proposed);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(bool, done);
    QFETCH(QList<quint16>, created);
    Creator<SDOClientMaskForm> c;
    QVERIFY(c.open());
    QList<quint16> before;
    for (int k = 0; k < present; ++k) {
        QVERIFY(c.addOld(quint16(0x1280 + k), "3"));
        before << quint16(0x1280 + k);
    }
    // The form is reloaded so that the proposed start accounts for the clients just added.
    QVERIFY(c.load());
    QCOMPARE(c.child<QSpinBox>("spStartPos")->value(), proposed);
    c.setSpin("spStartPos", start);
    c.setSpin("spNumber", count);
    DialogAnswerer answerer;
    QCOMPARE(c.form->saveData(), done);
    // A refusal shows exactly one message; a successful save shows none.
    QCOMPARE(answerer.count(), done ? 0 : 1);
    // The index list is expected in ascending order, with the existing clients before the new
    // ones.
    QCOMPARE(c.objects(), before + created);
    for (quint16 index : created) {
        QCOMPARE(c.name(index), QStringLiteral("SDO client parameter"));
        // Each new client has sub-indices 0 to 3, and sub 1 comes from the template as 0x80000000.
        QCOMPARE(c.project.db.getSubIndexList(0, index), (QList<quint8>{0, 1, 2, 3}));
        QCOMPARE(c.value(index, 1), QStringLiteral("0x80000000"));
    }
}

void TestCommServiceCreators::sdoClientAsksBeforeReplacing()
{
    Creator<SDOClientMaskForm> c;
    QVERIFY(c.open());
    // Start 1 with count 3 covers 0x1280 to 0x1282, and only 0x1281 already exists.
    QVERIFY(c.addOld(0x1281, "3"));
    c.setSpin("spStartPos", 1);
    c.setSpin("spNumber", 3);
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Cancel);
    QVERIFY(!c.form->saveData());
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, overwriteQuestion.arg("1281"));
    // 0x1280 is written before the question on 0x1281, and Cancel stops the creator there, so
    // 0x1282 is never made.
    QCOMPARE(c.objects(), (QList<quint16>{0x1280, 0x1281}));
    QCOMPARE(c.name(0x1281), QStringLiteral("Old"));
    // The second run meets two existing objects, 0x1280 from the first run and 0x1281, so it needs
    // two Ok answers.
    answerer.pressStandardButton(QMessageBox::Ok);
    answerer.pressStandardButton(QMessageBox::Ok);
    QVERIFY(c.form->saveData());
    QCOMPARE(c.objects(), (QList<quint16>{0x1280, 0x1281, 0x1282}));
    QCOMPARE(c.name(0x1281), QStringLiteral("SDO client parameter"));
}

void TestCommServiceCreators::templateMissing()
{
    // Every creator reports the missing template and creates nothing.
    QTemporaryDir empty;
    ServiceTemplate::setTemplateFolder(empty.path());
    Creator<NodeGuardingServiceMaskForm> guarding;
    Creator<EmergenyServiceMaskForm> emergency;
    Creator<NMTMasterMaskForm> nmt;
    Creator<SDOClientMaskForm> sdo;
    // Every form loads even without a template; the failure only shows on save.
    QVERIFY(guarding.open() && emergency.open() && nmt.open() && sdo.open());
    // The emergency consumer role and an SDO count of 1 give each creator something to create.
    emergency.child<QRadioButton>("rbConsumer")->click();
    sdo.setSpin("spNumber", 1);
    DialogAnswerer answerer;
    QVERIFY(!guarding.form->saveData());
    QVERIFY(!emergency.form->saveData());
    QVERIFY(!nmt.form->saveData());
    QVERIFY(!sdo.form->saveData());
    // One message per creator; only the first message's text is checked below.
    QCOMPARE(answerer.count(), 4);
    QVERIFY(answerer.seen().first().text.startsWith("The service template "));
    QVERIFY(guarding.objects().isEmpty() && emergency.objects().isEmpty() && nmt.objects().isEmpty()
            && sdo.objects().isEmpty());
}

QTEST_MAIN(TestCommServiceCreators)
#include "tst_commservicecreators.moc"
