/*
 * Tests BaseTreeForm's static helpers for the data-type combo, combo selection by item data and
 * the index mask, and its database edits for mapping length and copying a sub-index across lines.
 * A small subclass sets the database, line and data type directly. Write-refusal cases check that
 * a failed copy leaves every line's rows as they were and raises exactly one message.
 */
#include "dialoganswerer.h"
#include "emtytreeform.h"
#include "odlane/cohelper.h"
#include "projectfixture.h"
#include "refusedwrites.h"

#include <QComboBox>
#include <QTest>
#include <QSignalSpy>

namespace {

// A form whose line and shown data type the test sets.
class Form : public EmtyTreeForm
{
public:
    // Sets the base's database, line and data type fields directly, with no page setup or
    // loadData.
    Form(ObjectDataBase *db, quint8 formLine, quint16 type)
    {
        database = db;
        line = formLine;
        dataType = type;
    }
};

// The item data of each entry in order, so the offered codes can be checked as numbers.
QList<int> codes(const QComboBox &box)
{
    QList<int> list;
    for (int i = 0; i < box.count(); ++i)
        list << box.itemData(i).toInt();
    return list;
}

} // namespace

class TestBaseTreeForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dataTypeCombo_data();
    void dataTypeCombo();
    void selectByData();
    void hasIndexMask_data();
    void hasIndexMask();
    void updateMappingLength();
    void copySubIndexToOtherLines();
    void refusedCopyChangesNoLine_data();
    void refusedCopyChangesNoLine();
    void emptyFormTouchesNothing();
};

void TestBaseTreeForm::dataTypeCombo_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<bool>("etherCat");
    QTest::newRow("CANopen") << "CANopen Zymoplan" << false;
    QTest::newRow("EtherCAT") << "EtherCAT Zymoplan" << true;
    // The match is case-sensitive: "ethercat" behaves like CANopen.
    QTest::newRow("lower case") << "ethercat Zymoplan" << false;
}

void TestBaseTreeForm::dataTypeCombo()
{
    QFETCH(QString, application);
    QFETCH(bool, etherCat);
    QCoreApplication::setApplicationName(application);
    QComboBox box;
    // An item added beforehand must survive the fill, so the fill appends to the box instead of
    // clearing it.
    box.addItem("kept", 99);
    BaseTreeForm::fillDataTypeComboBox(&box);
    const QList<int> offered = codes(box);
    QCOMPARE(offered.mid(0, 2), (QList<int>{99, 0}));
    QCOMPARE(box.itemText(1), QStringLiteral("-"));
    for (int never : {21, 52, 100, 106, 112, 117, 121, 124, 129})
        QVERIFY2(!offered.contains(never), qPrintable(QString::number(never)));
    for (int code : {1, 5, 7, 9, 15})
        QVERIFY(offered.contains(code));
    // Codes 50, 51 and 53 are checked only where COHelper knows them, and must then be offered
    // exactly when the name marks EtherCAT.
    for (int code : {50, 51, 53})
        if (COHelper::isKnownDataType(code))
            QCOMPARE(offered.contains(code), etherCat);
}

void TestBaseTreeForm::selectByData()
{
    QComboBox box;
    box.addItems({"a", "b", "c"});
    box.setItemData(1, 7);
    box.setItemData(2, 7);
    // With duplicate data the first matching item, index 1, is chosen; an absent value such as 8
    // leaves the current index unchanged.
    BaseTreeForm::selectComboItemByData(&box, 7);
    QCOMPARE(box.currentIndex(), 1);
    BaseTreeForm::selectComboItemByData(&box, 8);
    QCOMPARE(box.currentIndex(), 1);
}

void TestBaseTreeForm::hasIndexMask_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("mask");
    for (int index : {0x1000, 0x1006, 0x1012, 0x1016, 0x1017, 0x1030, 0x1381, 0x13C0, 0x13FF, 0x1600, 0x17FF, 0x1A00,
                      0x1BFF, 0x1F80, 0x1F81, 0x1FA0, 0x1FCF, 0x1FD0, 0x1FFF, 0x6000})
        QTest::addRow("0x%04x", index) << index << true;
    for (int index : {0x1001, 0x1380, 0x13C1, 0x1800, 0x1F82, 0x2000, 0x6001})
        QTest::addRow("0x%04x", index) << index << false;
}

void TestBaseTreeForm::hasIndexMask()
{
    QFETCH(int, index);
    QFETCH(bool, mask);
    QCOMPARE(BaseTreeForm::hasIndexMask(quint16(index)), mask);
}

// The low byte of a mapping entry holds the bit length, so setting 0x2000 sub-index 1 to 16 bits
// turns 0x20000108 into 0x20000110 in both mapping objects.
void TestBaseTreeForm::updateMappingLength()
{
    ProjectFixture p;
    QVERIFY(p.open());
    QVERIFY(p.addObject(0, 0x2000, "Mapped", {0, 1, 2}, 9));
    QVERIFY(p.addObject(0, 0x1A00, "TPDO mapping", {0, 1, 2}, 9));
    QVERIFY(p.addObject(0, 0x1600, "RPDO mapping", {0, 1}, 9));
    QVERIFY(p.setValue(0, 0x1A00, 1, "0x20000108"));
    QVERIFY(p.setValue(0, 0x1A00, 2, "0x20000208"));
    QVERIFY(p.setValue(0, 0x1600, 1, "536871176")); // 0x20000108 in decimal
    Form form(&p.db, 0, 5);
    QVERIFY(form.updateMappingLength(0x2000, 1, 16));
    QCOMPARE(p.db.getSubIndexDefaultValue(0, 0x1A00, 1), QStringLiteral("0x20000110"));
    // The decimal entry in 0x1600 is matched by its value and written back in hex.
    QCOMPARE(p.db.getSubIndexDefaultValue(0, 0x1600, 1), QStringLiteral("0x20000110"));
    // Sub-index 2 is a different mapped entry and keeps its length.
    QCOMPARE(p.db.getSubIndexDefaultValue(0, 0x1A00, 2), QStringLiteral("0x20000208"));
    // Nothing maps sub-index 3: nothing changes.
    QVERIFY(form.updateMappingLength(0x2000, 3, 32));
    QCOMPARE(p.db.getSubIndexDefaultValue(0, 0x1A00, 2), QStringLiteral("0x20000208"));
}

void TestBaseTreeForm::copySubIndexToOtherLines()
{
    ProjectFixture p;
    QVERIFY(p.open({0, 1, 2, 40}));
    for (quint8 line : {0, 1, 2, 40})
        QVERIFY(p.addObject(line, 0x2000, "Shared", {0, 1}));
    QVERIFY(p.addObject(0, 0x1A00, "TPDO mapping", {0, 1}, 9));
    QVERIFY(p.setValue(0, 0x1A00, 1, "0x20000108"));
    ObjectDataBase::SUBINDEX_DATA_T record;
    record.name = "Now 16 bits";
    record.datatype = 6;
    QVERIFY(p.db.addSubIndex(1, 0x2000, 1, record));
    ObjectDataBase::SUBINDEX_DATA_T lineOne;
    QVERIFY(p.db.getSubIndex(1, 0x2000, 1, lineOne));

    Form form(&p.db, 1, 5);
    form.copySubIndexToOtherLines(1, 0x2000, 1);
    for (quint8 line : {0, 2}) {
        ObjectDataBase::SUBINDEX_DATA_T copy;
        QVERIFY(p.db.getSubIndex(line, 0x2000, 1, copy));
        QCOMPARE(copy.name, QStringLiteral("Now 16 bits"));
    }
    ObjectDataBase::SUBINDEX_DATA_T untouched;
    QVERIFY(p.db.getSubIndex(40, 0x2000, 1, untouched));
    QCOMPARE(untouched.name, QStringLiteral("Sub 1"));
    QVERIFY(!p.db.hasNode(254) || !p.db.hasIndex(254, 0x2000));
    QCOMPARE(p.db.getSubIndexDefaultValue(0, 0x1A00, 1), QStringLiteral("0x20000110"));
    QCOMPARE(form.getLine(), quint8(1));
    ObjectDataBase::SUBINDEX_DATA_T source;
    QVERIFY(p.db.getSubIndex(1, 0x2000, 1, source));
    QVERIFY(source == lineOne);
}

void TestBaseTreeForm::refusedCopyChangesNoLine_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("when");
    // Line 0 (sub-object and mapping length) is written before line 2 is refused.
    QTest::newRow("last line refused") << "SubObjects2" << QString();
    // Refusing only those SubObjects0 writes that touch object 6656 (0x1A00) makes the
    // mapping-length update the step that fails.
    QTest::newRow("mapping length refused") << "SubObjects0" << "new.objectindex = 6656";
}

void TestBaseTreeForm::refusedCopyChangesNoLine()
{
    QFETCH(QString, table);
    QFETCH(QString, when);
    ProjectFixture p;
    QVERIFY(p.open({0, 1, 2}));
    for (quint8 line : {0, 1, 2})
        QVERIFY(p.addObject(line, 0x2000, "Shared", {0, 1}));
    QVERIFY(p.addObject(0, 0x1A00, "TPDO mapping", {0, 1}, 9));
    QVERIFY(p.setValue(0, 0x1A00, 1, "0x20000108"));
    ObjectDataBase::SUBINDEX_DATA_T record;
    record.name = "Now 16 bits";
    record.datatype = 6;
    QVERIFY(p.db.addSubIndex(1, 0x2000, 1, record));
    // Inserts and updates to the row's table are refused, limited by the when condition if one is
    // given.
    QVERIFY(refuseWrites(p.db, table, {"insert", "update"}, when));
    // Rows of both target tables are taken before the copy, so a partial write to either one shows
    // as a difference.
    const QStringList before = tableRows(p.db, "SubObjects0") + tableRows(p.db, "SubObjects2");

    Form form(&p.db, 1, 5);
    DialogAnswerer answerer;
    // The copy returns false when refused, and every target line must be unchanged, so writes made
    // before the refusal are not kept.
    QVERIFY(!form.copySubIndexToOtherLines(1, 0x2000, 1));
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text,
             QStringLiteral("Sub-index 1 of object 0x2000 has not been copied to the other lines."));
    QVERIFY(answerer.seen().first().informativeText.contains("refused"));
    QCOMPARE(tableRows(p.db, "SubObjects0") + tableRows(p.db, "SubObjects2"), before);
    QCOMPARE(p.db.getSubIndexName(2, 0x2000, 1, false), QStringLiteral("Sub 1"));
}

// A form with no database set loads and saves successfully without emitting updateNotify, and its
// objectName is the class name.
void TestBaseTreeForm::emptyFormTouchesNothing()
{
    ProjectFixture p;
    QVERIFY(p.open());
    EmtyTreeForm form;
    QSignalSpy changes(&p.db, &ObjectDataBase::updateNotify);
    QVERIFY(form.loadData());
    QVERIFY(form.saveData());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(form.objectName(), QStringLiteral("EmtyTreeForm"));
}

QTEST_MAIN(TestBaseTreeForm)
#include "tst_basetreeform.moc"
