#include "dialoganswerer.h"
#include "pdoservicemaskform.h"
#include "projectfixture.h"
#include "servicetemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A PDO creator on line 0 of a fresh project, in expert and service mode as the segment page
// makes it.
struct Creator
{
    ProjectFixture project;
    // Replaced by each load, so a reload sees database changes such as the 0x1005 added in
    // transmissionTypes.
    std::unique_ptr<PDOServiceMaskForm> form;

    bool open()
    {
        if (!project.open())
            return false;
        return load();
    }

    bool load()
    {
        // The database and line are set, then the mode flags, and loadData runs last.
        form = std::make_unique<PDOServiceMaskForm>();
        form->setDatabase(&project.db);
        form->setLine(0);
        form->setExpertFlag(true);
        form->setServiceMode(true);
        return form->loadData();
    }

    template <typename T>
    T *child(const char *name) const { return form->findChild<T *>(QString::fromLatin1(name)); }

    // Chooses a type as the user does: the choice also runs the activation.
    void setType(const QString &type)
    {
        auto *box = child<QComboBox>("cbType");
        box->setCurrentIndex(box->findText(type));
        // QComboBox emits activated only on user interaction, so setCurrentIndex alone would not
        // run the form's type handlers. The signal is invoked by name instead.
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, box->currentIndex()));
    }

    void set(const QString &type, const QString &number, int count, const QString &mapping = "static")
    {
        // The type is chosen first because it changes the mapping box's items (MPDOs offer DAM and
        // SAM). findText returns -1 for an unknown text, which leaves no item current.
        setType(type);
        child<QLineEdit>("edtNumber")->setText(number);
        child<QSpinBox>("spCount")->setValue(count);
        auto *box = child<QComboBox>("cbMapping");
        box->setCurrentIndex(box->findText(mapping));
    }

    QString value(quint16 index, quint8 sub) { return project.db.getSubIndexDefaultValue(0, index, sub); }
    QList<quint8> subs(quint16 index) { return project.db.getSubIndexList(0, index); }
};

// Returns an empty array when the file cannot be opened, so templateFileUnchanged fails on a
// missing template.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestPDOServiceMaskForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test so a template folder set by one test does not carry over to the next.
    void cleanup() { ServiceTemplate::setTemplateFolder(QString()); }
    void transmitStatic();
    void receiveBeyondPredefined();
    void timers_data();
    void timers();
    void mappingKinds_data();
    void mappingKinds();
    void transmissionTypes();
    void fieldsFollowTheirChoices();
    void numbersOutsideTheRanges_data();
    void numbersOutsideTheRanges();
    void lastNumbersStayInRange();
    void declinedOverwriteStops();
    void addTwiceAsksTheSecondTime();
    void templateMissing();
    void templateFileUnchanged();
};

// Transmit PDOs 1 to 4 become communication objects 0x1800 to 0x1803 and mapping objects 0x1A00 to
// 0x1A03. COB-IDs step by 0x100 from $NODEID+0x180, and no dialog is raised on an empty line.
void TestPDOServiceMaskForm::transmitStatic()
{
    Creator c;
    QVERIFY(c.open());
    QVERIFY(c.project.addObject(0, 0x2000, "Speed", {0}));
    c.set("Transmit PDO", "1", 4);
    DialogAnswerer answerer;
    QVERIFY(c.form->saveData());
    QCOMPARE(answerer.count(), 0);
    const QStringList cobIds{"$NODEID+0x180", "$NODEID+0x280", "$NODEID+0x380", "$NODEID+0x480"};
    for (quint16 k = 0; k < 4; ++k) {
        const quint16 communication = 0x1800 + k;
        const quint16 mapping = 0x1A00 + k;
        QCOMPARE(c.subs(communication), (QList<quint8>{0, 1, 2}));
        QCOMPARE(c.value(communication, 0), QStringLiteral("2"));
        QCOMPARE(c.value(communication, 1), cobIds.at(k));
        QCOMPARE(c.value(communication, 2), QStringLiteral("254"));
        QCOMPARE(c.subs(mapping), QList<quint8>{0});
        ObjectDataBase::SUBINDEX_DATA_T count;
        QVERIFY(c.project.db.getSubIndex(0, mapping, 0, count));
        QCOMPARE(count.defaultvalue, QStringLiteral("0"));
        QCOMPARE(count.accesstype, QStringLiteral("const"));
        // A static mapping is saved as an empty const count with implementation 1.
        QCOMPARE(count.implementation, quint8(1));
    }
    // Nothing else of the line changes.
    QCOMPARE(c.project.db.getIndexList(0),
             (QList<quint16>{0x1800, 0x1801, 0x1802, 0x1803, 0x1A00, 0x1A01, 0x1A02, 0x1A03, 0x2000}));
    QCOMPARE(c.project.db.getIndexName(0, 0x2000), QStringLiteral("Speed"));
}

// Receive PDO 5 maps to 0x1404 and 0x1604. Unlike PDOs 1 to 4, its COB-ID is 0x80000000 rather
// than a $NODEID expression.
void TestPDOServiceMaskForm::receiveBeyondPredefined()
{
    Creator c;
    QVERIFY(c.open());
    c.set("Receive PDO", "5", 1);
    QVERIFY(c.form->saveData());
    QCOMPARE(c.value(0x1404, 1), QStringLiteral("0x80000000"));
    QVERIFY(c.project.db.hasIndex(0, 0x1604));
    QCOMPARE(c.project.db.getIndexList(0), (QList<quint16>{0x1404, 0x1604}));
}

// subs lists the sub-indexes expected in the communication object. Sub-index 0 must equal the
// highest one present, as checked at the end.
void TestPDOServiceMaskForm::timers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("inhibit");
    QTest::addColumn<bool>("event");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QList<quint8>>("subs");
    QTest::newRow("inhibit and event") << "Transmit PDO" << true << true << false << QList<quint8>{0, 1, 2, 3, 5};
    QTest::newRow("event only") << "Transmit PDO" << false << true << false << QList<quint8>{0, 1, 2, 5};
    QTest::newRow("inhibit only") << "Transmit PDO" << true << false << false << QList<quint8>{0, 1, 2, 3};
    QTest::newRow("SYNC start value") << "Transmit PDO" << false << false << true << QList<quint8>{0, 1, 2, 6};
    // Receive PDOs have no SYNC start value: the box is cleared and off.
    QTest::newRow("receive, SYNC asked") << "Receive PDO" << false << true << true << QList<quint8>{0, 1, 2, 5};
}

void TestPDOServiceMaskForm::timers()
{
    QFETCH(QString, type);
    QFETCH(bool, inhibit);
    QFETCH(bool, event);
    QFETCH(bool, sync);
    QFETCH(QList<quint8>, subs);
    Creator c;
    QVERIFY(c.open());
    c.set(type, "1", 1);
    c.child<QCheckBox>("cbInhibit")->setChecked(inhibit);
    // The value 5 here is expected back as "50" in sub-index 3, while the event value 100 is
    // stored as "100".
    c.child<QSpinBox>("spInhits")->setValue(5);
    c.child<QCheckBox>("cbEvent")->setChecked(event);
    c.child<QSpinBox>("spEvent")->setValue(100);
    c.child<QCheckBox>("chSyncCounter")->setChecked(sync);
    c.child<QLineEdit>("edtSyncCounter")->setText("7");
    QVERIFY(c.form->saveData());
    const quint16 communication = type.startsWith("Receive") ? 0x1400 : 0x1800;
    QCOMPARE(c.subs(communication), subs);
    QCOMPARE(c.value(communication, 0), QString::number(subs.last()));
    if (inhibit)
        QCOMPARE(c.value(communication, 3), QStringLiteral("50"));
    if (event)
        QCOMPARE(c.value(communication, 5), QStringLiteral("100"));
    // Sub-index 6 exists only for the transmit SYNC row, so the start value is checked there only.
    if (subs.contains(6))
        QCOMPARE(c.value(communication, 6), QStringLiteral("7"));
}

// Dynamic RPDO mapping gives count 0 as rw with implementation 0. MPDO mapping gives count 0xff
// for DAM and 0xfe for SAM as const; only transmit DAM adds sub-index 1.
void TestPDOServiceMaskForm::mappingKinds_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("mapping");
    QTest::addColumn<int>("mappingIndex");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("access");
    QTest::addColumn<int>("implementation");
    QTest::addColumn<QList<quint8>>("subs");
    QTest::newRow("receive, dynamic") << "Receive PDO" << "dynamic" << 0x1600 << "0" << "rw" << 0 << QList<quint8>{0};
    QTest::newRow("transmit MPDO, DAM") << "Transmit MPDO" << "DAM" << 0x1A00 << "0xff" << "const" << 1
                                        << QList<quint8>{0, 1};
    QTest::newRow("receive MPDO, DAM") << "Receive MPDO" << "DAM" << 0x1600 << "0xff" << "const" << 1
                                       << QList<quint8>{0};
    QTest::newRow("transmit MPDO, SAM") << "Transmit MPDO" << "SAM" << 0x1A00 << "0xfe" << "const" << 1
                                        << QList<quint8>{0};
}

void TestPDOServiceMaskForm::mappingKinds()
{
    QFETCH(QString, type);
    QFETCH(QString, mapping);
    QFETCH(int, mappingIndex);
    QFETCH(QString, count);
    QFETCH(QString, access);
    QFETCH(int, implementation);
    QFETCH(QList<quint8>, subs);
    Creator c;
    QVERIFY(c.open());
    c.set(type, "1", 1, mapping);
    QCOMPARE(c.child<QComboBox>("cbMapping")->currentText(), mapping);
    QVERIFY(c.form->saveData());
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    QVERIFY(c.project.db.getSubIndex(0, quint16(mappingIndex), 0, sub0));
    QCOMPARE(sub0.defaultvalue, count);
    QCOMPARE(sub0.accesstype, access);
    QCOMPARE(int(sub0.implementation), implementation);
    QCOMPARE(c.subs(quint16(mappingIndex)), subs);
}

// Without 0x1005 only 253, 254 and 255 are offered, with 254 current. After adding 0x1005 and
// reloading, 244 types are listed, synchronous ones first, and 254 stays current.
void TestPDOServiceMaskForm::transmissionTypes()
{
    Creator c;
    QVERIFY(c.open());
    auto *types = c.child<QComboBox>("cbTranstype");
    QCOMPARE(types->count(), 3);
    QCOMPARE(types->itemData(0).toInt(), 253);
    QCOMPARE(types->currentData().toInt(), 254);
    QCOMPARE(types->itemText(2), QStringLiteral("255 - event-driven (profile specific)"));
    // With the SYNC of the line the synchronous types come first.
    QVERIFY(c.project.addObject(0, 0x1005, "COB-ID SYNC", {0}));
    QVERIFY(c.load());
    types = c.child<QComboBox>("cbTranstype");
    QCOMPARE(types->count(), 244);
    QCOMPARE(types->itemText(2), QStringLiteral("2 - synchronous (cyclic every 2nd SYNC)"));
    QCOMPARE(types->itemText(17), QStringLiteral("17 - synchronous (cyclic every 17th SYNC)"));
    QCOMPARE(types->currentData().toInt(), 254);
    types->setCurrentIndex(1);
    // The type is chosen after the transmission type, and the choice of index 1 still reaches
    // sub-index 2.
    c.setType("Transmit PDO");
    QVERIFY(c.form->saveData());
    QCOMPARE(c.value(0x1800, 2), QStringLiteral("1"));
}

// Checks enable states: the event box enables its spin box, and the SYNC box is enabled only for
// transmit types and is unchecked when a receive type is chosen.
void TestPDOServiceMaskForm::fieldsFollowTheirChoices()
{
    Creator c;
    QVERIFY(c.open());
    auto *event = c.child<QCheckBox>("cbEvent");
    QVERIFY(!c.child<QSpinBox>("spEvent")->isEnabled());
    event->setChecked(true);
    QVERIFY(c.child<QSpinBox>("spEvent")->isEnabled());
    event->setChecked(false);
    QVERIFY(!c.child<QSpinBox>("spEvent")->isEnabled());
    // The SYNC start value waits for a transmit type.
    auto *sync = c.child<QCheckBox>("chSyncCounter");
    QVERIFY(!sync->isEnabled());
    c.setType("Transmit MPDO");
    QVERIFY(sync->isEnabled());
    sync->setChecked(true);
    QVERIFY(c.child<QLineEdit>("edtSyncCounter")->isEnabled());
    c.setType("Receive PDO");
    QVERIFY(!sync->isEnabled());
    QVERIFY(!sync->isChecked());
    QVERIFY(!c.child<QLineEdit>("edtSyncCounter")->isEnabled());
    // MPDOs choose the address mode instead of the mapping kind; the choice is locked a moment.
    auto *mapping = c.child<QComboBox>("cbMapping");
    c.setType("Receive MPDO");
    QCOMPARE(c.child<QLabel>("labelMapping")->text(), QStringLiteral("MPDO Mode:"));
    QCOMPARE(mapping->itemText(1), QStringLiteral("SAM"));
    QVERIFY(!mapping->isEnabled());
    // The box is disabled right after the MPDO choice; QTRY_VERIFY polls until it is enabled
    // again.
    QTRY_VERIFY(mapping->isEnabled());
}

// Each row must be refused. The last two overflow through their count: 510 + 4 - 1 = 513 and 2 +
// 512 - 1 = 513, both beyond 512.
void TestPDOServiceMaskForm::numbersOutsideTheRanges_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("count");
    QTest::newRow("number 0") << "Transmit PDO" << "0" << 1;
    QTest::newRow("number 513") << "Receive PDO" << "513" << 1;
    // No width cuts a number to one in range ("5120" once made PDO 512).
    QTest::newRow("number 5120") << "Transmit PDO" << "5120" << 1;
    QTest::newRow("empty number") << "Receive PDO" << "" << 1;
    QTest::newRow("last receive PDO beyond 512") << "Receive PDO" << "510" << 4;
    QTest::newRow("last transmit PDO beyond 512") << "Transmit PDO" << "2" << 512;
}

void TestPDOServiceMaskForm::numbersOutsideTheRanges()
{
    QFETCH(QString, type);
    QFETCH(QString, number);
    QFETCH(int, count);
    Creator c;
    QVERIFY(c.open());
    c.set(type, number, count);
    DialogAnswerer answerer;
    QVERIFY(!c.form->saveData());
    QCOMPARE(answerer.count(), 1);
    QVERIFY(c.project.db.getIndexList(0).isEmpty());
}

// Receive PDOs 509 to 512 are the last in range: 0x1400 + 508 = 0x15FC up to 0x15FF, and the
// mapping objects 0x17FC to 0x17FF.
void TestPDOServiceMaskForm::lastNumbersStayInRange()
{
    Creator c;
    QVERIFY(c.open());
    c.set("Receive PDO", "509", 4);
    QVERIFY(c.form->saveData());
    QCOMPARE(c.project.db.getIndexList(0),
             (QList<quint16>{0x15FC, 0x15FD, 0x15FE, 0x15FF, 0x17FC, 0x17FD, 0x17FE, 0x17FF}));
}

// Five existing objects give one overwrite question per PDO. Answers Ok, Ok, Cancel let PDOs 1 and
// 2 be written, then stop at 0x1802 with saveData returning false.
void TestPDOServiceMaskForm::declinedOverwriteStops()
{
    Creator c;
    QVERIFY(c.open());
    for (quint16 index = 0x1800; index <= 0x1804; ++index)
        QVERIFY(c.project.addObject(0, index, "Old", {0}));
    c.set("Transmit PDO", "1", 5);
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Ok);
    answerer.pressStandardButton(QMessageBox::Ok);
    answerer.pressStandardButton(QMessageBox::Cancel);
    QVERIFY(!c.form->saveData());
    QCOMPARE(answerer.count(), 3);
    QCOMPARE(answerer.seen().at(2).text, QStringLiteral("The existing index 0x1802 must be overwritten. Proceed?"));
    QCOMPARE(c.project.db.getIndexName(0, 0x1800), QStringLiteral("TPDO communication parameter"));
    QCOMPARE(c.project.db.getIndexName(0, 0x1801), QStringLiteral("TPDO communication parameter"));
    for (quint16 index = 0x1802; index <= 0x1804; ++index)
        QCOMPARE(c.project.db.getIndexName(0, index), QStringLiteral("Old"));
    // Mapping objects are created only for the two accepted PDOs, so each PDO's pair is written
    // before the next question is asked.
    QCOMPARE(c.project.db.getIndexList(0, 0x1A00, 0x1BFF), (QList<quint16>{0x1A00, 0x1A01}));
}

// The first save asks nothing. The second finds 0x1401 present and asks once; Ok restores
// sub-index 2 from the edited "1" back to 254.
void TestPDOServiceMaskForm::addTwiceAsksTheSecondTime()
{
    Creator c;
    QVERIFY(c.open());
    c.set("Receive PDO", "2", 1);
    DialogAnswerer answerer;
    QVERIFY(c.form->saveData());
    QCOMPARE(answerer.count(), 0);
    QVERIFY(c.project.db.setSubIndexDefaultValue(0, 0x1401, 2, "1"));
    answerer.pressStandardButton(QMessageBox::Ok);
    QVERIFY(c.form->saveData());
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(c.value(0x1401, 2), QStringLiteral("254"));
    QCOMPARE(c.value(0x1401, 1), QStringLiteral("$NODEID+0x300"));
}

// An empty template folder makes saveData fail with one dialog and write no index.
void TestPDOServiceMaskForm::templateMissing()
{
    QTemporaryDir empty;
    ServiceTemplate::setTemplateFolder(empty.path());
    Creator c;
    QVERIFY(c.open());
    c.set("Transmit PDO", "1", 2);
    DialogAnswerer answerer;
    QVERIFY(!c.form->saveData());
    QCOMPARE(answerer.count(), 1);
    QVERIFY(c.project.db.getIndexList(0).isEmpty());
}

// Two saves of different kinds must leave the template objects file byte for byte unchanged.
void TestPDOServiceMaskForm::templateFileUnchanged()
{
    const QByteArray before = fileHash(ServiceTemplate::objectsPath());
    QVERIFY(!before.isEmpty());
    Creator c;
    QVERIFY(c.open());
    c.set("Transmit MPDO", "1", 3, "DAM");
    c.child<QCheckBox>("cbEvent")->setChecked(true);
    QVERIFY(c.form->saveData());
    c.set("Receive PDO", "1", 2, "dynamic");
    QVERIFY(c.form->saveData());
    QCOMPARE(fileHash(ServiceTemplate::objectsPath()), before);
}

QTEST_MAIN(TestPDOServiceMaskForm)
#include "tst_pdoservicemaskform.moc"
