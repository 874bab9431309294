/*
 * Qt Test cases for ObjectClassFactory::createMask and the masks it builds. Data-driven rows pair
 * an object index and a profile number with the expected mask kind or class name. Each row runs
 * for several lines, which shows the line does not change the choice. Further cases check a
 * PdoMappingMaskForm's defaults, its overwrite question answered through a DialogAnswerer, that
 * setDatabase with null keeps the earlier database, and BaseObjectMask::selectComboItemByValue on
 * a hit, a miss and a null box.
 */
#include "devicetypemaskform.h"
#include "dialoganswerer.h"
#include "objectclassfactory.h"
#include "pdomappingmaskform.h"
#include "projectfixture.h"

#include <QComboBox>
#include <QTest>

class TestObjectClassFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createMask_data();
    void createMask();
    void deviceTypeMask();
    void objectMasks_data();
    void objectMasks();
    void maskDefaults();
    void confirmOverwrite();
    void setDatabaseKeepsPrevious();
    void selectComboItemByValue();
};

void TestObjectClassFactory::createMask_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("kind"); // -1: no mask
    // Rows sit on both ends of each range that yields a mapping mask (0x1600 to 0x17FF receive,
    // 0x1A00 to 0x1BFF transmit, 0x1381 to 0x13C0 SRDO) and just outside them, so a shifted bound
    // fails a row.
    QTest::newRow("0x1600 receive") << 0x1600 << 0 << int(PdoMappingMaskForm::RPDO);
    QTest::newRow("0x17ff receive") << 0x17FF << 401 << int(PdoMappingMaskForm::RPDO);
    QTest::newRow("0x1a00 transmit") << 0x1A00 << 0 << int(PdoMappingMaskForm::TPDO);
    QTest::newRow("0x1bff transmit") << 0x1BFF << 0 << int(PdoMappingMaskForm::TPDO);
    QTest::newRow("0x1381 SRDO") << 0x1381 << 0 << int(PdoMappingMaskForm::SRDO);
    QTest::newRow("0x13c0 SRDO") << 0x13C0 << 0 << int(PdoMappingMaskForm::SRDO);
    QTest::newRow("0x1380") << 0x1380 << 0 << -1;
    QTest::newRow("0x13c1") << 0x13C1 << 0 << -1;
    QTest::newRow("0x1800") << 0x1800 << 0 << -1;
    QTest::newRow("0x2000") << 0x2000 << 0 << -1;
    // Index 0x6000 gives no mask for profiles 401, 447 or none, while objectMasks expects one for
    // profile 454, so the profile takes part in the choice.
    QTest::newRow("0x6000 with 401") << 0x6000 << 401 << -1;
    QTest::newRow("0x6000 with 447") << 0x6000 << 447 << -1;
    QTest::newRow("0x6000 without profile") << 0x6000 << 0 << -1;
}

void TestObjectClassFactory::createMask()
{
    QFETCH(int, index);
    QFETCH(int, profile);
    QFETCH(int, kind);
    QWidget parent;
    for (quint8 line : {0, 5, 31}) {
        BaseObjectMask *mask = ObjectClassFactory::createMask(line, quint16(index), quint16(profile), &parent);
        // Where no mask is expected, any non-null pointer fails the row; otherwise the loop checks
        // the mask and goes on to the next line.
        if (kind < 0) {
            QVERIFY(!mask);
            continue;
        }
        // qobject_cast yields null for any other class, so the QVERIFY below also checks the class
        // of the created mask.
        auto *mapping = qobject_cast<PdoMappingMaskForm *>(mask);
        QVERIFY(mapping);
        QCOMPARE(mapping->getKind(), kind);
        QCOMPARE(mapping->getIndex(), quint16(index));
        QCOMPARE(mapping->parentWidget(), &parent);
    }
}

void TestObjectClassFactory::deviceTypeMask()
{
    QWidget parent;
    // Index 0x1000 gives a DeviceTypeMaskForm for every profile tried, 0 included.
    for (quint16 profile : {0, 401, 454}) {
        auto *mask = qobject_cast<DeviceTypeMaskForm *>(ObjectClassFactory::createMask(3, 0x1000, profile, &parent));
        QVERIFY(mask);
        QCOMPARE(mask->getIndex(), quint16(0x1000));
        QCOMPARE(mask->parentWidget(), &parent);
    }
}

void TestObjectClassFactory::objectMasks_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("mask");
    QTest::newRow("0x1006") << 0x1006 << 401 << "SyncIntervalMaskForm";
    QTest::newRow("0x1016") << 0x1016 << 401 << "HeartbeatConsumerMaskForm";
    QTest::newRow("0x1017") << 0x1017 << 401 << "HeartbeatProducerMaskForm";
    QTest::newRow("0x1030") << 0x1030 << 0 << "VersionInformationMaskForm";
    QTest::newRow("0x13ff") << 0x13FF << 401 << "SafetyConfigurationSignatureForm";
    QTest::newRow("0x1f80") << 0x1F80 << 401 << "NMT_1F80_MaskForm";
    QTest::newRow("0x1f81") << 0x1F81 << 0 << "NMT_1F81_MaskForm";
    QTest::newRow("0x6000 with 454") << 0x6000 << 454 << "EB_6000_MaskForm";
    // Both ends of each scanner and dispatcher block are tested: 0x1FA0 and 0x1FCF give the
    // scanner form, 0x1FD0 and 0x1FFF the dispatcher form.
    QTest::newRow("0x1fa0") << 0x1FA0 << 0 << "MPDO_ScannerMaskForm";
    QTest::newRow("0x1fcf") << 0x1FCF << 454 << "MPDO_ScannerMaskForm";
    QTest::newRow("0x1fd0") << 0x1FD0 << 0 << "MPDO_DispachterForm";
    QTest::newRow("0x1fff") << 0x1FFF << 0 << "MPDO_DispachterForm";
}

void TestObjectClassFactory::objectMasks()
{
    QFETCH(int, index);
    QFETCH(int, profile);
    QFETCH(QString, mask);
    QWidget parent;
    for (quint8 line : {0, 31}) {
        BaseObjectMask *created = ObjectClassFactory::createMask(line, quint16(index), quint16(profile), &parent);
        QVERIFY(created);
        // The class is compared through its meta-object name, so each expected form needs Q_OBJECT
        // for className to report its own name.
        QCOMPARE(QString::fromLatin1(created->metaObject()->className()), mask);
        QCOMPARE(created->getIndex(), quint16(index));
        QCOMPARE(created->parentWidget(), &parent);
    }
}

void TestObjectClassFactory::maskDefaults()
{
    PdoMappingMaskForm mask(PdoMappingMaskForm::TPDO);
    QCOMPARE(mask.getLine(), quint8(240));
    QVERIFY(!mask.isExpert());
    QVERIFY(!mask.isServiceMode());
    QCOMPARE(mask.bitLimit(), quint16(512));
}

void TestObjectClassFactory::confirmOverwrite()
{
    ProjectFixture p;
    QVERIFY(p.open());
    QVERIFY(p.addObject(0, 0x1a00, "Existing"));
    PdoMappingMaskForm mask(PdoMappingMaskForm::TPDO);
    QVERIFY(mask.setDatabase(&p.db));
    DialogAnswerer answerer;
    QVERIFY(mask.confirmOverwrite(0, 0x1A01));
    QCOMPARE(answerer.count(), 0);
    // Escape closes the question box, which confirmOverwrite takes as a refusal for the existing
    // 0x1A00.
    answerer.answerWith([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QVERIFY(!mask.confirmOverwrite(0, 0x1A00));
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("The existing index 0x1a00 must be overwritten. Proceed?"));
    // With OK pressed, the same overwrite is accepted.
    answerer.pressStandardButton(QMessageBox::Ok);
    QVERIFY(mask.confirmOverwrite(0, 0x1A00));
}

void TestObjectClassFactory::setDatabaseKeepsPrevious()
{
    ProjectFixture p;
    QVERIFY(p.open());
    PdoMappingMaskForm mask(PdoMappingMaskForm::RPDO);
    QVERIFY(mask.setDatabase(&p.db));
    // Passing null returns false and leaves the database set before in place.
    QVERIFY(!mask.setDatabase(nullptr));
    QCOMPARE(mask.getDatabase(), &p.db);
}

void TestObjectClassFactory::selectComboItemByValue()
{
    QComboBox box;
    box.addItem("a", 1);
    box.addItem("b", 2);
    box.setCurrentIndex(1);
    int row = -1;
    // A value no item carries returns false, sets row to the item count 2 and leaves the current
    // index at 1.
    QVERIFY(!BaseObjectMask::selectComboItemByValue(&box, 9, &row));
    QCOMPARE(row, 2);
    QCOMPARE(box.currentIndex(), 1);
    // A found value returns true, sets row to its position 0 and makes that item current.
    QVERIFY(BaseObjectMask::selectComboItemByValue(&box, 1, &row));
    QCOMPARE(row, 0);
    QCOMPARE(box.currentIndex(), 0);
    // A null box returns false and leaves row at the 0 from the call before.
    QVERIFY(!BaseObjectMask::selectComboItemByValue(nullptr, 1, &row));
    QCOMPARE(row, 0);
}

QTEST_MAIN(TestObjectClassFactory)
#include "tst_objectclassfactory.moc"
