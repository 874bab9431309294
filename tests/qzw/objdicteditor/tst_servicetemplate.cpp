/*
 * Tests ServiceTemplate, which opens a template object database, copies its objects into a project
 * database, and offers helpers that write entries and format values. The template folder is set
 * through the static setTemplateFolder. The cleanup slot resets it to an empty string after every
 * test, so a test that points it at an empty folder does not affect the next one. open() reports
 * failure through errorText(), and with an argument, even nullptr, also through a message box.
 * Copies made without an open template write nothing.
 */
#include "dialoganswerer.h"
#include "projectfixture.h"
#include "servicetemplate.h"

#include "dravel/uds.h"

#include <QTemporaryDir>
#include <QTest>

// The template database of the service creators and the steps every creator shares.
class TestServiceTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ServiceTemplate::setTemplateFolder(QString()); }
    void holdsServiceObjects_data();
    void holdsServiceObjects();
    void templateValues_data();
    void templateValues();
    void opensUnderEveryEdition_data();
    void opensUnderEveryEdition();
    void missingTemplateIsReported();
    void copiesReplaceOneObjectOnly();
    void writeEntries();
    void valueTexts();
};

// Each row names an index and the exact sub-index list the template must hold for it. The loop
// adds objects holding only sub-index 0, named by their hex index such as "0x1005".
void TestServiceTemplate::holdsServiceObjects_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("subs");
    const QList<int> var{0};
    for (int index : {0x1005, 0x1006, 0x1007, 0x1019, 0x100C, 0x100D, 0x1012, 0x1014, 0x1015, 0x102A, 0x1300, 0x13FE})
        QTest::addRow("0x%04x", index) << index << var;
    QTest::newRow("EMCY consumers") << 0x1028 << QList<int>{0, 1};
    QTest::newRow("heartbeat consumers") << 0x1016 << QList<int>{0, 1};
    // For communication and mapping ranges the template holds the first object of each: 0x1280,
    // 0x1400, 0x1600, 0x1800, 0x1A00, 0x1301 and 0x1381.
    QTest::newRow("SDO client") << 0x1280 << QList<int>{0, 1, 2, 3};
    QTest::newRow("RPDO communication") << 0x1400 << QList<int>{0, 1, 2, 3, 5};
    QTest::newRow("RPDO mapping") << 0x1600 << QList<int>{0, 1};
    QTest::newRow("TPDO communication") << 0x1800 << QList<int>{0, 1, 2, 3, 5, 6};
    QTest::newRow("TPDO mapping") << 0x1A00 << QList<int>{0, 1};
    QTest::newRow("SRDO communication") << 0x1301 << QList<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("SRDO mapping") << 0x1381 << QList<int>{0};
    QTest::newRow("signatures") << 0x13FF << QList<int>{0, 1};
}

void TestServiceTemplate::holdsServiceObjects()
{
    QFETCH(int, index);
    QFETCH(QList<int>, subs);
    ServiceTemplate objects;
    QVERIFY2(objects.open(), qPrintable(objects.errorText()));
    ObjectDataBase *db = objects.database();
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db->getIndex(0, quint16(index), object));
    QVERIFY(!object.name.isEmpty());
    QList<int> present;
    // Sub-indices are widened to int so the list compares with the data row's QList<int>.
    for (quint8 sub : db->getSubIndexList(0, quint16(index)))
        present << sub;
    QCOMPARE(present, subs);
    // Arrays and records count their entries in sub-index 0, as a constant.
    if (object.objecttype != 7 && index != 0x1600 && index != 0x1A00 && index != 0x1381) {
        // Skipped for object type 7 and for 0x1600, 0x1A00 and 0x1381. For every other object,
        // sub-index 0 must be a constant of data type 5 with implementation 1.
        ObjectDataBase::SUBINDEX_DATA_T count;
        QVERIFY(db->getSubIndex(0, quint16(index), 0, count));
        QCOMPARE(count.accesstype, QStringLiteral("const"));
        QCOMPARE(count.implementation, quint8(1));
        QCOMPARE(count.datatype, quint16(5));
    }
}

// Each row gives an index and sub-index together with the name, data type, access type and default
// value the template stores there. Defaults may be node-relative formulas such as "$NODEID+0x80".
void TestServiceTemplate::templateValues_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("datatype");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("value");
    QTest::newRow("COB-ID SYNC") << 0x1005 << 0 << "COB-ID SYNC" << 7 << "rw" << "0x00000080";
    QTest::newRow("COB-ID TIME") << 0x1012 << 0 << "COB-ID time stamp object" << 7 << "rw" << "0x00000100";
    QTest::newRow("COB-ID EMCY") << 0x1014 << 0 << "COB-ID EMCY" << 7 << "rw" << "$NODEID+0x80";
    QTest::newRow("guard time") << 0x100C << 0 << "Guard time" << 6 << "rw" << "0";
    QTest::newRow("life time factor") << 0x100D << 0 << "Life time factor" << 5 << "rw" << "0";
    QTest::newRow("RPDO COB-ID") << 0x1400 << 1 << "COB-ID used by RPDO" << 7 << "rw" << "$NODEID+0x200";
    QTest::newRow("TPDO COB-ID") << 0x1800 << 1 << "COB-ID used by TPDO" << 7 << "rw" << "$NODEID+0x180";
    QTest::newRow("TPDO transmission type") << 0x1800 << 2 << "Transmission type" << 5 << "rw" << "255";
    // The SRDO COB-ID defaults are the same node-ID formula the signature tests treat as not
    // calculable.
    QTest::newRow("SRDO first COB-ID") << 0x1301 << 5 << "COB-ID 1" << 7 << "rw" << "0xff + 2 * $NODEID";
    QTest::newRow("SRDO transmission type") << 0x1301 << 4 << "Transmission type" << 5 << "const" << "254";
    QTest::newRow("signature") << 0x13FF << 1 << "SRDO1 Signature" << 6 << "rw" << "0";
}

void TestServiceTemplate::templateValues()
{
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(QString, name);
    QFETCH(int, datatype);
    QFETCH(QString, access);
    QFETCH(QString, value);
    ServiceTemplate objects;
    QVERIFY(objects.open());
    ObjectDataBase::SUBINDEX_DATA_T record;
    // Reads the one sub-index record and checks all four fields against the row.
    QVERIFY(objects.database()->getSubIndex(0, quint16(index), quint8(sub), record));
    QCOMPARE(record.name, name);
    QCOMPARE(int(record.datatype), datatype);
    QCOMPARE(record.accesstype, access);
    QCOMPARE(record.defaultvalue, value);
}

void TestServiceTemplate::opensUnderEveryEdition_data()
{
    QTest::addColumn<QString>("edition");
    // Each row names an edition through the application name, which ServiceTemplate is opened
    // under.
    for (const char *edition : {"CANopen Zymoplan", "J1939 Zymoplan", "CAN Zymoplan", "EnergyBus Ombrel"})
        QTest::newRow(edition) << QString::fromLatin1(edition);
}

void TestServiceTemplate::opensUnderEveryEdition()
{
    QFETCH(QString, edition);
    // The previous application name is restored before the verdict. QVERIFY2 returns early on
    // failure, so checking last keeps a failed open from leaving the name changed for later tests.
    const QString previous = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(edition);
    ServiceTemplate objects;
    const bool opened = objects.open();
    QCoreApplication::setApplicationName(previous);
    QVERIFY2(opened, qPrintable(objects.errorText()));
}

void TestServiceTemplate::missingTemplateIsReported()
{
    QTemporaryDir empty;
    ServiceTemplate::setTemplateFolder(empty.path());
    // The template file is "objects.data" directly inside the configured folder.
    QCOMPARE(ServiceTemplate::objectsPath(), empty.path() + "/objects.data");
    ServiceTemplate objects;
    QVERIFY(!objects.open());
    QVERIFY(!objects.errorText().isEmpty());
    // After a failed open, database() returns null.
    QVERIFY(!objects.database());
    DialogAnswerer answerer;
    // With an argument the failure also shows exactly one box, and its text names the template
    // file.
    QVERIFY(!objects.open(nullptr));
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.seen().first().text.contains(QStringLiteral("objects.data")));
    // Copies without an open template write nothing.
    ProjectFixture project;
    QVERIFY(project.open());
    QVERIFY(!objects.copyObject(&project.db, 0, 0x1005));
    QVERIFY(!project.db.hasIndex(0, 0x1005));
}

void TestServiceTemplate::copiesReplaceOneObjectOnly()
{
    ProjectFixture project;
    QVERIFY(project.open());
    // Beforehand the project objects hold extra sub-indices, and two UDS settings are changed.
    // Each copy must replace just its own object.
    QVERIFY(project.addObject(0, 0x1005, "Old SYNC", {0, 1, 2}));
    QVERIFY(project.addObject(0, 0x1006, "Old period", {0}));
    QVERIFY(project.db.setUDSServiceActive(0, UDS::ECUReset, false));
    QVERIFY(project.db.setUDSServiceSessions(0, UDS::TesterPresent, QStringLiteral("1")));
    ServiceTemplate objects;
    QVERIFY(objects.open());
    QVERIFY(objects.copyLineObject(&project.db, 0, 0x1005));
    QVERIFY(objects.copyObject(&project.db, 0, 0x1006));
    for (quint16 index : {quint16(0x1005), quint16(0x1006)}) {
        // Both objects end up with sub-index 0 only and the template's name, so sub-indices 1 and
        // 2 of 0x1005 are gone.
        QCOMPARE(project.db.getSubIndexList(0, index), QList<quint8>{0});
        QCOMPARE(project.db.getIndexName(0, index), objects.database()->getIndexName(0, index));
    }
    QCOMPARE(project.db.getSubIndexDefaultValue(0, 0x1005, 0), QStringLiteral("0x00000080"));
    // The rest of the line stays as it was: no further objects, the UDS settings unchanged.
    QCOMPARE(project.db.getIndexList(0), (QList<quint16>{0x1005, 0x1006}));
    QVERIFY(!project.db.isUDSServiceActive(0, UDS::ECUReset));
    QCOMPARE(project.db.getUDSServiceSessions(0, UDS::TesterPresent), QStringLiteral("1"));
}

void TestServiceTemplate::writeEntries()
{
    ProjectFixture project;
    QVERIFY(project.open());
    ServiceTemplate objects;
    QVERIFY(objects.open());
    QVERIFY(objects.copyObject(&project.db, 0, 0x1016));
    // An entry above the count the project had before the copy is gone with the copy; one the
    // object has afterwards stays.
    QVERIFY(project.db.copySubIndex(0, 0x1016, 1, 5));
    // The two values go into sub-indices 1 and 2, and sub-index 0 becomes the count "2". Sub-index
    // 5 remains, and the new sub-index 2 takes the name of sub-index 1.
    QVERIFY(ServiceTemplate::writeEntries(&project.db, 0, 0x1016, {"0x000503e8", "0x000607d0"}));
    QCOMPARE(project.db.getSubIndexList(0, 0x1016), (QList<quint8>{0, 1, 2, 5}));
    QCOMPARE(project.db.getSubIndexDefaultValue(0, 0x1016, 0), QStringLiteral("2"));
    QCOMPARE(project.db.getSubIndexDefaultValue(0, 0x1016, 1), QStringLiteral("0x000503e8"));
    QCOMPARE(project.db.getSubIndexDefaultValue(0, 0x1016, 2), QStringLiteral("0x000607d0"));
    QCOMPARE(project.db.getSubIndexName(0, 0x1016, 2, false), project.db.getSubIndexName(0, 0x1016, 1, false));
    // A null database makes writeEntries return false.
    QVERIFY(!ServiceTemplate::writeEntries(nullptr, 0, 0x1016, {}));
}

void TestServiceTemplate::valueTexts()
{
    // decimalText writes plain decimal.
    QCOMPARE(ServiceTemplate::decimalText(1000), QStringLiteral("1000"));
    // hexText pads to four lower-case digits by default, so 0x81 becomes "0x0081". A wider value
    // such as 0x12345 is not cut. The second argument sets the width, here eight digits.
    QCOMPARE(ServiceTemplate::hexText(0x81), QStringLiteral("0x0081"));
    QCOMPARE(ServiceTemplate::hexText(0x12345), QStringLiteral("0x12345"));
    QCOMPARE(ServiceTemplate::hexText(0xAB, 8), QStringLiteral("0x000000ab"));
}

QTEST_MAIN(TestServiceTemplate)
#include "tst_servicetemplate.moc"
