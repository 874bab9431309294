#include "dialoganswerer.h"
#include "projectfixture.h"
#include "servicetemplate.h"
#include "srdoservicemaskform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An SRDO creator on line 0 of a fresh project, as the segment page makes it.
struct Creator
{
    ProjectFixture project;
    std::unique_ptr<SRDOServiceMaskForm> form;

    bool open()
    {
        // If the project cannot be opened, no form is built.
        return project.open() && load();
    }

    bool load()
    {
        // Each call builds a new form, so calling it again after the database changes makes the
        // form read the present state, as existingGfcLocksTheBox does. The expert flag and service
        // mode are set before loadData.
        form = std::make_unique<SRDOServiceMaskForm>();
        form->setDatabase(&project.db);
        form->setLine(0);
        form->setExpertFlag(true);
        form->setServiceMode(true);
        return form->loadData();
    }

    template <typename T>
    T *child(const char *name) const { return form->findChild<T *>(QString::fromLatin1(name)); }

    void set(const QString &type, const QString &number, int count, int sct = 0, int srvt = 0)
    {
        // The type is chosen by its visible text. A text missing from the combo gives findText -1,
        // which leaves no item selected.
        auto *box = child<QComboBox>("cbType");
        box->setCurrentIndex(box->findText(type));
        // The number goes in as text, so entries such as "08" or "ab" reach the form's own
        // parsing; sct and srvt default to 0.
        child<QLineEdit>("edtNumber")->setText(number);
        child<QSpinBox>("spCount")->setValue(count);
        child<QSpinBox>("spSct")->setValue(sct);
        child<QSpinBox>("spSrvt")->setValue(srvt);
    }

    QString value(quint16 index, quint8 sub) { return project.db.getSubIndexDefaultValue(0, index, sub); }
    QList<quint16> indices() { return project.db.getIndexList(0); }
};

// The overwrite question; %1 takes the index as four hex digits without a prefix, such as "1304".
const QString overwrite = QStringLiteral("The existing index 0x%1 must be overwritten. Proceed?");

} // namespace

class TestSRDOServiceMaskForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ServiceTemplate::setTemplateFolder(QString()); }
    void firstTransmitSrdo();
    void receiveSrdosGetSignatureEntries();
    void declinedOverwriteKeepsEarlierSrdos();
    void existingGfcLocksTheBox();
    void gfcCreatesTheGlobalFailsafeCommand();
    void refusedNumbers_data();
    void refusedNumbers();
    void templateMissing();
};

void TestSRDOServiceMaskForm::firstTransmitSrdo()
{
    Creator c;
    QVERIFY(c.open());
    c.set("Transmit SRDO", "1", 1, 25, 20);
    DialogAnswerer answerer;
    // Nothing exists yet, so no question is asked. SRDO 1 creates 0x1301, 0x1381, 0x13FE and
    // 0x13FF.
    QVERIFY(c.form->saveData());
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(c.indices(), (QList<quint16>{0x1301, 0x1381, 0x13FE, 0x13FF}));
    // Sub-index 1 is 1 for a transmit SRDO, 25 and 20 come from the timing boxes, and the COB-IDs
    // are node-relative formulas.
    const QStringList expected{"1", "25", "20", "254", "0xff + 2 * $NODEID", "0x100 + 2 * $NODEID"};
    for (quint8 sub = 1; sub <= 6; ++sub)
        QCOMPARE(c.value(0x1301, sub), expected.at(sub - 1));
    QCOMPARE(c.project.db.getIndexName(0, 0x1381), QStringLiteral("SRDO mapping parameter 1"));
    // After SRDO 1, 0x13FF holds only sub-indices 0 and 1.
    QCOMPARE(c.project.db.getSubIndexList(0, 0x13FF), (QList<quint8>{0, 1}));
    // With no 0x1300 in the project, the GFC box stays enabled.
    QVERIFY(c.child<QCheckBox>("chGFC")->isEnabled());
}

void TestSRDOServiceMaskForm::receiveSrdosGetSignatureEntries()
{
    Creator c;
    QVERIFY(c.open());
    c.set("Receive SRDO", "3", 2, 30, 10);
    QVERIFY(c.form->saveData());
    // Number 3 with count 2 creates SRDOs 3 and 4: communication 0x1303 and 0x1304, mapping 0x1383
    // and 0x1384.
    QCOMPARE(c.indices(), (QList<quint16>{0x1303, 0x1304, 0x1383, 0x1384, 0x13FE, 0x13FF}));
    for (quint16 communication : {0x1303, 0x1304}) {
        QCOMPARE(c.value(communication, 1), QStringLiteral("2"));
        QCOMPARE(c.value(communication, 2), QStringLiteral("30"));
        QCOMPARE(c.value(communication, 3), QStringLiteral("10"));
        // Receive SRDOs get 2 in sub-index 1 and both COB-IDs set to 0x80000000.
        QCOMPARE(c.value(communication, 5), QStringLiteral("0x80000000"));
        QCOMPARE(c.value(communication, 6), QStringLiteral("0x80000000"));
    }
    // The first signature entry is copied for SRDOs 3 and 4, and the entry count follows.
    QCOMPARE(c.project.db.getSubIndexList(0, 0x13FF), (QList<quint8>{0, 1, 3, 4}));
    // The copy keeps the name of sub-index 1 unchanged.
    QCOMPARE(c.project.db.getSubIndexName(0, 0x13FF, 4, false), QStringLiteral("SRDO1 Signature"));
    // Sub-index 0 becomes 4, the highest sub-index, although only three entries exist.
    QCOMPARE(c.value(0x13FF, 0), QStringLiteral("4"));
}

void TestSRDOServiceMaskForm::declinedOverwriteKeepsEarlierSrdos()
{
    Creator c;
    QVERIFY(c.open());
    QVERIFY(c.project.addObject(0, 0x1304, "Old", {0}));
    c.set("Receive SRDO", "3", 2);
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Cancel);
    // 0x1304 already exists, so the form asks before overwriting it. Cancel stops there, after
    // 0x1303 and 0x1383 were already written, and saveData returns false.
    QVERIFY(!c.form->saveData());
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, overwrite.arg("1304"));
    QCOMPARE(c.project.db.getIndexName(0, 0x1304), QStringLiteral("Old"));
    // What was written before the refusal stays, and 0x1384 is never created.
    QCOMPARE(c.indices(), (QList<quint16>{0x1303, 0x1304, 0x1383, 0x13FE, 0x13FF}));
    QCOMPARE(c.value(0x1303, 1), QStringLiteral("2"));

    // Pressing "Add" again asks for the SRDO now present, and replaces it after Ok.
    answerer.pressStandardButton(QMessageBox::Ok);
    // Three Ok answers are queued for the three indices that now exist, 0x1303, 0x1383 and 0x1304.
    // 0x1384 does not exist, so it brings no fourth question.
    answerer.pressStandardButton(QMessageBox::Ok);
    answerer.pressStandardButton(QMessageBox::Ok);
    c.set("Transmit SRDO", "3", 2);
    QVERIFY(c.form->saveData());
    QCOMPARE(answerer.count(), 4);
    QCOMPARE(answerer.seen().at(1).text, overwrite.arg("1303"));
    QCOMPARE(answerer.seen().at(2).text, overwrite.arg("1383"));
    QCOMPARE(answerer.seen().at(3).text, overwrite.arg("1304"));
    // Sub-index 1 of 0x1304 is now 1, since SRDO 4 was replaced by a transmit SRDO.
    QCOMPARE(c.value(0x1304, 1), QStringLiteral("1"));
}

void TestSRDOServiceMaskForm::existingGfcLocksTheBox()
{
    Creator c;
    QVERIFY(c.open());
    QVERIFY(c.project.addObject(0, 0x1300, "Own GFC", {0}));
    QVERIFY(c.project.setValue(0, 0x1300, 0, "1"));
    QVERIFY(c.load());
    auto *gfc = c.child<QCheckBox>("chGFC");
    // An existing 0x1300 with sub-index 0 set to 1 shows the box checked and disabled after the
    // reload.
    QVERIFY(gfc->isChecked());
    QVERIFY(!gfc->isEnabled());
    c.set("Transmit SRDO", "2", 1);
    DialogAnswerer answerer;
    QVERIFY(c.form->saveData());
    QCOMPARE(answerer.count(), 0);
    // Saving leaves the existing GFC object untouched and asks nothing.
    QCOMPARE(c.project.db.getIndexName(0, 0x1300), QStringLiteral("Own GFC"));
    QCOMPARE(c.value(0x1300, 0), QStringLiteral("1"));
}

void TestSRDOServiceMaskForm::gfcCreatesTheGlobalFailsafeCommand()
{
    Creator c;
    QVERIFY(c.open());
    auto *gfc = c.child<QCheckBox>("chGFC");
    QVERIFY(!gfc->isChecked());
    gfc->setChecked(true);
    c.set("Transmit SRDO", "64", 1);
    QVERIFY(c.form->saveData());
    // SRDO 64 is the highest number accepted. Its objects are 0x1340 and 0x13C0, that is 0x1300 +
    // 64 and 0x1380 + 64, and the checked box adds 0x1300.
    QCOMPARE(c.indices(), (QList<quint16>{0x1300, 0x1340, 0x13C0, 0x13FE, 0x13FF}));
    QCOMPARE(c.project.db.getIndexName(0, 0x1300), QStringLiteral("GFC parameter"));
    // Reloaded after the creation: the box now stands for the existing object.
    QVERIFY(gfc->isChecked());
    QVERIFY(!gfc->isEnabled());
}

void TestSRDOServiceMaskForm::refusedNumbers_data()
{
    // Each row gives the number text, the count, whether GFC is checked, and how many boxes
    // saveData must show. Every row must end with no object in the project.
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("gfc");
    QTest::addColumn<int>("boxes");
    // Without "GFC" an invalid number does nothing, silently.
    QTest::newRow("0") << "0" << 1 << false << 0;
    QTest::newRow("08 is no octal number") << "08" << 1 << false << 0;
    QTest::newRow("65") << "65" << 1 << false << 0;
    QTest::newRow("text") << "ab" << 1 << false << 0;
    // Refused with a message: nothing may reach beyond SRDO 64.
    QTest::newRow("0 with GFC") << "0" << 1 << true << 1;
    QTest::newRow("65 with GFC") << "65" << 1 << true << 1;
    // No width cuts a number to one in range ("123" once made SRDO 12).
    QTest::newRow("123") << "123" << 1 << false << 0;
    QTest::newRow("123 with GFC") << "123" << 1 << true << 1;
    // Numbers 63 to 65 reach past SRDO 64, so this is refused with a box even without GFC.
    QTest::newRow("63 and 3") << "63" << 3 << false << 1;
    QTest::newRow("1 and 64 with GFC") << "2" << 64 << true << 1;
}

void TestSRDOServiceMaskForm::refusedNumbers()
{
    QFETCH(QString, number);
    QFETCH(int, count);
    QFETCH(bool, gfc);
    QFETCH(int, boxes);
    Creator c;
    QVERIFY(c.open());
    c.child<QCheckBox>("chGFC")->setChecked(gfc);
    c.set("Transmit SRDO", number, count);
    DialogAnswerer answerer;
    QVERIFY(!c.form->saveData());
    QCOMPARE(answerer.count(), boxes);
    if (boxes)
        QVERIFY(answerer.seen().first().text.startsWith(count > 1 ? "SRDO count: " : "SRDO number: "));
    QVERIFY(c.indices().isEmpty());
}

void TestSRDOServiceMaskForm::templateMissing()
{
    QTemporaryDir empty;
    ServiceTemplate::setTemplateFolder(empty.path());
    Creator c;
    QVERIFY(c.open());
    c.set("Transmit SRDO", "1", 2);
    DialogAnswerer answerer;
    // ignoreMessage must come before saveData. The test also fails if this debug line is never
    // printed.
    QTest::ignoreMessage(QtDebugMsg, "SRDO Database failed");
    QVERIFY(!c.form->saveData());
    // One box reports the failure, and no object reaches the project.
    QCOMPARE(answerer.count(), 1);
    QVERIFY(c.indices().isEmpty());
}

QTEST_MAIN(TestSRDOServiceMaskForm)
#include "tst_srdoservicemaskform.moc"
