#include "dialoganswerer.h"
#include "baseobjectmask.h"
#include "manufacturersegmentform.h"
#include "heartbeatservicemaskform.h"
#include "pdoservicemaskform.h"
#include "syncservicemaskform.h"
#include "projectfixture.h"

#include "odlane/canopentypes.h"

#include <QComboBox>
#include <QCommandLinkButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace {

// The refusal text expected whenever an action needs expert mode.
const QString expertOnly = QStringLiteral("The action is only supported in the expert mode.");
// The refusal expected for any manual add in the communication segment, in or out of expert mode.
const QString communicationRefused = QStringLiteral(
    "It is not allowed to add an index in the communication segment manually. Please use 'add service' or import an object.");

// A segment page on line 0 of a project, with a profile database whose line 255 holds the
// objects offered for import.
struct Segment
{
    ProjectFixture project;
    ProjectFixture profile;
    // Held by pointer so load can swap in a fresh form partway through a test. The two fixtures
    // are declared first, so they outlive it.
    std::unique_ptr<ManufacturerSegmentForm> form;

    bool open() { return project.open() && profile.open({255}); }

    bool load(bool expert, quint16 start = 0x2000, bool profileLoaded = true)
    {
        // Replacing the pointer destroys any previous form. The profile flag and segment start are
        // set before init and loadData so both see them.
        form = std::make_unique<ManufacturerSegmentForm>();
        form->setProfileLoaded(profileLoaded);
        form->setSegmentStart(start);
        return form->init(0, &project.db, &profile.db, expert) && form->loadData();
    }

    template <typename T>
    T *child(const char *name) const { return form->findChild<T *>(QString::fromLatin1(name)); }

    // A profile object with sub-index 0 holding count and the sub-indices given.
    bool addProfileObject(quint16 index, quint8 objectType, const QString &count, std::initializer_list<quint8> subs)
    {
        // The name carries the index in hex, so 0x1018 gives "Profile 1018", which the import list
        // shows.
        if (!profile.addObject(255, index, QStringLiteral("Profile %1").arg(index, 0, 16), subs, objectType))
            return false;
        // Sub-index 0 holds the profile's own count, which an import may rewrite.
        return profile.setValue(255, index, 0, count);
    }

    void addNew(const QString &index, const QString &type)
    {
        // Types the index, picks the object type by its visible text and presses the create
        // button.
        child<QLineEdit>("lineEdit")->setText(index);
        auto *types = child<QComboBox>("comboBox");
        types->setCurrentIndex(types->findText(type));
        child<QCommandLinkButton>("commandLinkButton")->click();
    }

    void import(quint16 index)
    {
        auto *list = child<QComboBox>("cbObjectList");
        // Import list items carry the index as int data, so the lookup goes by data, not by text.
        list->setCurrentIndex(list->findData(int(index)));
        child<QPushButton>("btnAdd")->click();
    }

    void chooseService(const QString &service)
    {
        auto *services = child<QComboBox>("cbCoService");
        services->setCurrentIndex(services->findText(service));
        // setCurrentIndex does not emit textActivated, which Qt sends only for user choices, so
        // the slot is called by hand.
        form->on_cbCoService_textActivated(service);
    }
};

} // namespace

class TestManufacturerSegmentForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void proposesNextIndex_data();
    void proposesNextIndex();
    void addNewObject_data();
    void addNewObject();
    void arrayAndVariable();
    void importedObjects_data();
    void importedObjects();
    void importListWaitsForProfile();
    void services();
    void serviceAddOnlyInExpertMode();
    void serviceCreators_data();
    void serviceCreators();
};

void TestManufacturerSegmentForm::proposesNextIndex_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("objects");
    QTest::addColumn<QString>("proposal");
    // The proposal is the first free index from the segment start. 0x2000 and 0x2001 are taken, so
    // it is 0x2002, even though 0x2005 is also used.
    QTest::newRow("after 0x2000 and 0x2001") << 0x2000 << QList<int>{0x2000, 0x2001, 0x2005} << "0x2002";
    // Objects outside the segment are ignored, so an empty segment proposes its own start.
    QTest::newRow("empty manufacturer segment") << 0x2000 << QList<int>{0x1000} << "0x2000";
    QTest::newRow("device profile segment") << 0x6000 << QList<int>{0x6000} << "0x6001";
}

void TestManufacturerSegmentForm::proposesNextIndex()
{
    QFETCH(int, start);
    QFETCH(QList<int>, objects);
    QFETCH(QString, proposal);
    Segment s;
    QVERIFY(s.open());
    for (int index : objects)
        QVERIFY(s.project.addObject(0, quint16(index), "Object", {0}));
    QVERIFY(s.load(false, quint16(start)));
    QCOMPARE(s.child<QLineEdit>("lineEdit")->text(), proposal);
    // saveData succeeds on this page with nothing changed.
    QVERIFY(s.form->saveData());
}

void TestManufacturerSegmentForm::addNewObject_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<bool>("expert");
    QTest::addColumn<QString>("refusal");
    // Communication indices are refused even in expert mode. The device profile segment needs
    // expert mode, and the manufacturer segment needs neither.
    QTest::newRow("communication segment") << "0x1800" << false << communicationRefused;
    QTest::newRow("communication segment, expert") << "0x1800" << true << communicationRefused;
    QTest::newRow("no number") << "speed" << true
                               << "The index speed is refused: an index is a number from 0x0001 to 0xFFFF (1 to 65535).";
    // Cut to 16 bits it would land on 0x2102.
    QTest::newRow("beyond 16 bits") << "0x12102" << true
                                    << "The index 0x12102 is refused: an index is a number from 0x0001 to 0xFFFF (1 to 65535).";
    QTest::newRow("device profile segment") << "0x6000" << false << expertOnly;
    QTest::newRow("device profile segment, expert") << "0x6000" << true << QString();
    QTest::newRow("manufacturer segment") << "0x3000" << false << QString();
    // 12288 is decimal for 0x3000, so the decimal form is accepted as well.
    QTest::newRow("manufacturer segment, decimal") << "12288" << true << QString();
}

void TestManufacturerSegmentForm::addNewObject()
{
    QFETCH(QString, index);
    QFETCH(bool, expert);
    QFETCH(QString, refusal);
    Segment s;
    QVERIFY(s.open());
    QVERIFY(s.load(expert));
    DialogAnswerer answerer;
    s.addNew(index, "Variable");
    if (refusal.isEmpty()) {
        QCOMPARE(answerer.count(), 0);
        // Base 0 makes toUInt read "0x3000" as hex and "12288" as decimal; both give 0x3000.
        const quint16 added = quint16(index.toUInt(nullptr, 0));
        QCOMPARE(s.project.db.getIndexList(0), QList<quint16>{added});
        ObjectDataBase::INDEX_DATA_T object;
        QVERIFY(s.project.db.getIndex(0, added, object));
        QCOMPARE(object.objecttype, qint32(CANopen::OC_VAR));
    } else {
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(answerer.seen().first().text, refusal);
        QVERIFY(s.project.db.getIndexList(0).isEmpty());
    }
}

void TestManufacturerSegmentForm::arrayAndVariable()
{
    Segment s;
    QVERIFY(s.open());
    // The existing object has a gap between sub-indices 2 and 7.
    QVERIFY(s.project.addObject(0, 0x3000, "Old", {0, 1, 2, 7}));
    QVERIFY(s.load(false));
    // An object that is there is never replaced: its left-over sub-objects would stay.
    DialogAnswerer answerer;
    s.addNew("0x3000", "Array");
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("The object 0x3000 exists already. Choose a free index."));
    QCOMPARE(s.project.db.getIndexName(0, 0x3000), QStringLiteral("Old"));
    QCOMPARE(s.project.db.getSubIndexList(0, 0x3000), (QList<quint8>{0, 1, 2, 7}));

    // A new array gets sub-index 0 counting one entry, with default "1", limits 0 to 255 and
    // implementation 1. It also gets a single empty sub-index 1 with implementation 0.
    s.addNew("0x3002", "Array");
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(s.project.db.getIndex(0, 0x3002, object));
    QCOMPARE(object.objecttype, qint32(CANopen::OC_ARRAY));
    QCOMPARE(object.name, QStringLiteral("unnamed object"));
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    QVERIFY(s.project.db.getSubIndex(0, 0x3002, 0, sub0));
    QCOMPARE(sub0.name, QStringLiteral("Highest sub-index supported"));
    QCOMPARE(sub0.datatype, quint16(CAN::DT_UNSIGNED8));
    QCOMPARE(sub0.defaultvalue, QStringLiteral("1"));
    QCOMPARE(sub0.lowlimit, QStringLiteral("0"));
    QCOMPARE(sub0.uplimit, QStringLiteral("255"));
    QCOMPARE(sub0.implementation, quint8(1));
    ObjectDataBase::SUBINDEX_DATA_T sub1;
    QVERIFY(s.project.db.getSubIndex(0, 0x3002, 1, sub1));
    QCOMPARE(sub1.name, QStringLiteral("Subindex 1"));
    QVERIFY(sub1.defaultvalue.isEmpty());
    QCOMPARE(sub1.implementation, quint8(0));
    QCOMPARE(s.project.db.getSubIndexList(0, 0x3002), (QList<quint8>{0, 1}));

    // A new variable gets only sub-index 0, under the default name.
    s.addNew("0x3001", "Variable");
    QCOMPARE(s.project.db.getSubIndexList(0, 0x3001), QList<quint8>{0});
    QCOMPARE(s.project.db.getSubIndexName(0, 0x3001, 0, false), QStringLiteral("unnamed subindex"));
}

void TestManufacturerSegmentForm::importedObjects_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("expert");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("count");
    QTest::newRow("identity, outside expert mode") << 0x1018 << false << true << QString();
    // For 0x1018 and 0x2100 the count becomes the highest imported sub-index. 0x1018 has 1 to 4,
    // so "2" becomes "4"; 0x2100 has 1 and 3, so "1" becomes "3", not the entry count of 2. 0x1600
    // and 0x1003 keep the profile's "0".
    QTest::newRow("identity, expert") << 0x1018 << true << false << "4";
    QTest::newRow("PDO mapping keeps its count") << 0x1600 << true << false << "0";
    QTest::newRow("error field keeps its count") << 0x1003 << true << false << "0";
    QTest::newRow("manufacturer record") << 0x2100 << false << false << "3";
}

void TestManufacturerSegmentForm::importedObjects()
{
    QFETCH(int, index);
    QFETCH(bool, expert);
    QFETCH(bool, refused);
    QFETCH(QString, count);
    Segment s;
    QVERIFY(s.open());
    QVERIFY(s.addProfileObject(0x1003, CANopen::OC_ARRAY, "0", {0, 1, 2}));
    QVERIFY(s.addProfileObject(0x1018, CANopen::OC_RECORD, "2", {0, 1, 2, 3, 4}));
    QVERIFY(s.addProfileObject(0x1600, CANopen::OC_RECORD, "0", {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    QVERIFY(s.addProfileObject(0x2100, CANopen::OC_RECORD, "1", {0, 1, 3}));
    QVERIFY(s.load(expert));
    // The second list entry is 0x1018, after 0x1003, shown as the index and its name.
    QCOMPARE(s.child<QComboBox>("cbObjectList")->itemText(1), QStringLiteral("0x1018 - Profile 1018"));
    DialogAnswerer answerer;
    s.import(quint16(index));
    if (refused) {
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(answerer.seen().first().text, expertOnly);
        QVERIFY(s.project.db.getIndexList(0).isEmpty());
        return;
    }
    QCOMPARE(answerer.count(), 0);
    // Each accepted import copies the profile's sub-index list unchanged.
    QCOMPARE(s.project.db.getSubIndexList(0, quint16(index)), s.profile.db.getSubIndexList(255, quint16(index)));
    QCOMPARE(s.project.db.getSubIndexDefaultValue(0, quint16(index), 0), count);
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    QVERIFY(s.project.db.getSubIndex(0, quint16(index), 0, sub0));
    // Sub-index 0 gets implementation 1 only where its count was rewritten.
    const bool counted = index == 0x1018 || index == 0x2100;
    QCOMPARE(sub0.implementation, quint8(counted ? 1 : 0));
}

void TestManufacturerSegmentForm::importListWaitsForProfile()
{
    Segment s;
    QVERIFY(s.open());
    QVERIFY(s.addProfileObject(0x1018, CANopen::OC_RECORD, "4", {0, 1}));
    QVERIFY(s.load(true, 0x1000, false));
    // With the profile not marked loaded, the list stays empty although the profile holds 0x1018,
    // and the import group stays enabled.
    QCOMPARE(s.child<QComboBox>("cbObjectList")->count(), 0);
    QVERIFY(s.child<QGroupBox>("groupBox_2")->isEnabled());
    // Loaded but empty: nothing to import, the group is off.
    Segment empty;
    QVERIFY(empty.open());
    QVERIFY(empty.load(true));
    QCOMPARE(empty.child<QComboBox>("cbObjectList")->count(), 0);
    QVERIFY(!empty.child<QGroupBox>("groupBox_2")->isEnabled());
}

void TestManufacturerSegmentForm::services()
{
    Segment s;
    QVERIFY(s.open());
    QVERIFY(s.load(false));
    auto *services = s.child<QComboBox>("cbCoService");
    QStringList names;
    for (int i = 0; i < services->count(); ++i)
        names << services->itemText(i);
    QCOMPARE(names, (QStringList{"-", "PDO", "Heartbeat", "SYNC", "SDO Client", "Node Guarding", "Time Stamp",
                                 "Emergency", "NMT master inhibit time", "SRDO"}));
    // Every listed service can be chosen and has its creator.
    for (const QString &name : ManufacturerSegmentForm::serviceNames().mid(1)) {
        // The returned mask is taken by unique_ptr, so it is deleted at the end of each pass.
        std::unique_ptr<BaseObjectMask> listed(ManufacturerSegmentForm::createServiceCreator(name, nullptr));
        QVERIFY2(listed, qPrintable(name));
    }
    // The list holds all ten names, so every combo item is expected to be enabled.
    const QStringList built{
        "-",
        "PDO",
        "Heartbeat",
        "SYNC",
        "SDO Client",
        "Node Guarding",
        "Time Stamp",
        "Emergency",
        "NMT master inhibit time",
        "SRDO",
    };
    // Enabled state lives on the items of QStandardItemModel, the combo's default model.
    auto *model = qobject_cast<QStandardItemModel *>(services->model());
    for (int row = 0; row < services->count(); ++row)
        QVERIFY2(model->item(row)->isEnabled() == built.contains(services->itemText(row)),
                 qPrintable(services->itemText(row)));
    auto *stack = s.child<QStackedWidget>("stackedWidget");
    s.chooseService("PDO");
    auto *creator = qobject_cast<PDOServiceMaskForm *>(s.form->serviceCreator());
    QVERIFY(creator);
    QCOMPARE(stack->currentWidget(), creator);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(creator->getDatabase(), &s.project.db);
    QCOMPARE(creator->getLine(), quint8(0));
    QVERIFY(creator->isServiceMode());
    QVERIFY(!creator->isExpert());
    // A second choice replaces the creator; "-" and a service without a creator show none.
    s.chooseService("PDO");
    // Choosing the same service again still builds a new creator.
    QVERIFY(s.form->serviceCreator() != creator);
    s.chooseService("Heartbeat");
    QVERIFY(qobject_cast<HeartbeatServiceMaskForm *>(s.form->serviceCreator()));
    s.chooseService("SYNC");
    QVERIFY(qobject_cast<SyncServiceMaskForm *>(s.form->serviceCreator()));
    QVERIFY(s.form->serviceCreator()->isServiceMode());
    s.chooseService("-");
    QCOMPARE(stack->count(), 0);
    QVERIFY(!s.form->serviceCreator());
    DialogAnswerer answerer;
    // With no creator chosen and outside expert mode, Add shows exactly one dialog.
    s.child<QPushButton>("btnAddService")->click();
    QCOMPARE(answerer.count(), 1);
}

void TestManufacturerSegmentForm::serviceAddOnlyInExpertMode()
{
    Segment s;
    QVERIFY(s.open());
    QVERIFY(s.load(false));
    s.chooseService("PDO");
    DialogAnswerer answerer;
    s.child<QPushButton>("btnAddService")->click();
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, expertOnly);
    QVERIFY(s.project.db.getIndexList(0).isEmpty());

    // load replaces the form with an expert one. The answerer still holds the earlier dialog, so a
    // count that stays at 1 means no new dialog appeared.
    QVERIFY(s.load(true));
    s.chooseService("PDO");
    QVERIFY(s.form->serviceCreator()->isExpert());
    s.child<QPushButton>("btnAddService")->click();
    QCOMPARE(answerer.count(), 1);
    // In expert mode, the PDO creator's initial fields add 0x1400 and 0x1600.
    QCOMPARE(s.project.db.getIndexList(0), (QList<quint16>{0x1400, 0x1600}));
    // Nothing for "-".
    s.chooseService("-");
    s.child<QPushButton>("btnAddService")->click();
    // In expert mode, "-" gives neither a dialog nor an add, unlike the non-expert case in
    // services.
    QCOMPARE(answerer.count(), 1);
}

void TestManufacturerSegmentForm::serviceCreators_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QList<quint16>>("created"); // by "Add" with the creator's initial fields
    // SDO Client and Emergency add nothing from their initial fields; the other services add the
    // listed indices.
    QTest::newRow("SDO Client") << "SDO Client" << "SDOClientMaskForm" << QList<quint16>{};
    QTest::newRow("Node Guarding") << "Node Guarding" << "NodeGuardingServiceMaskForm" << QList<quint16>{0x100C, 0x100D};
    QTest::newRow("Time Stamp") << "Time Stamp" << "TimeCobIdMaskForm" << QList<quint16>{0x1012};
    QTest::newRow("Emergency") << "Emergency" << "EmergenyServiceMaskForm" << QList<quint16>{};
    QTest::newRow("NMT master") << "NMT master inhibit time" << "NMTMasterMaskForm" << QList<quint16>{0x102A};
}

void TestManufacturerSegmentForm::serviceCreators()
{
    QFETCH(QString, service);
    QFETCH(QString, creator);
    QFETCH(QList<quint16>, created);
    Segment s;
    QVERIFY(s.open());
    QVERIFY(s.load(true, 0x1000));
    s.chooseService(service);
    BaseObjectMask *mask = s.form->serviceCreator();
    QVERIFY(mask);
    // The creator type is checked by its Qt meta-object class name.
    QCOMPARE(QString::fromLatin1(mask->metaObject()->className()), creator);
    QVERIFY(mask->isServiceMode());
    QVERIFY(mask->isExpert());
    QCOMPARE(mask->getIndex(), quint16(0));
    DialogAnswerer answerer;
    s.child<QPushButton>("btnAddService")->click();
    // Add shows no dialog, even for services that create nothing.
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(s.project.db.getIndexList(0), created);
}

// Runs every private slot in declaration order; data functions feed their rows to the matching
// tests.
QTEST_MAIN(TestManufacturerSegmentForm)
#include "tst_manufacturersegmentform.moc"
