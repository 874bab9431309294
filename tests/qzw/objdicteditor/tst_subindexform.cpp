/*
 * Tests SubIndexForm, which shows one sub-index of an object in an attributes table and an
 * implementation table and writes edits back to the project database. The Form fixture opens a
 * sub-index through init and loadData with every row shown, edits cells by text or through
 * ChoiceDelegate, and reads the stored record back. The tests rely on fixed row positions. In the
 * attributes table, row 0 is the name, 1 the data type, 2 the access type, 3 and 4 the limits and
 * 5 the default value. In the implementation table, row 1 is the variable name, 2 the size and 3
 * the shared choice. Some edits are stored at once, others only by saveData. The init slot sets
 * the application and settings scope before each test.
 */
#include "choicedelegate.h"
#include "dialoganswerer.h"
#include "projectfixture.h"
#include "subindexform.h"
#include "odlane/cohelper.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QSettings>
#include <QTableWidget>
#include <QTextEdit>
#include <QTest>
#include <QSignalSpy>

namespace {

struct Form
{
    ProjectFixture project;
    SubIndexForm form;

    bool show(quint16 index, quint8 sub, bool expert = true, quint8 line = 0)
    {
        // If init fails, nothing is loaded and show returns false.
        if (!form.init(line, index, sub, &project.db, expert))
            return false;
        // Rarely used rows are shown before loadData, so every row exists and the fixed row
        // numbers the tests use hold; expert defaults to true.
        form.setHideRarelyUsed(false);
        return form.loadData();
    }

    QTableWidget *attributes() const { return form.findChild<QTableWidget *>("tblAttributes"); }
    QTableWidget *implementation() const { return form.findChild<QTableWidget *>("tblImplementation"); }
    // A user's choice of the entry with value in a cell of choices.
    static void choose(QTableWidget *table, int row, const QVariant &value)
    {
        QTableWidgetItem *item = table->item(row, 0);
        // indexOf gives -1 for a value the cell does not offer, and that -1 is passed to
        // ChoiceDelegate::choose as it stands.
        ChoiceDelegate::choose(item, int(item->data(ChoiceDelegate::ChoiceValuesRole).toList().indexOf(value)));
    }

    ObjectDataBase::SUBINDEX_DATA_T stored(quint16 index, quint8 sub, quint8 line = 0)
    {
        // The result of getSubIndex is ignored, so a missing sub-index yields a
        // default-constructed record.
        ObjectDataBase::SUBINDEX_DATA_T record;
        project.db.getSubIndex(line, index, sub, record);
        return record;
    }
};

void useProgramScope()
{
    // Sets the organization name and the "AppNameWithVersion" property, which together name the
    // QSettings scope that managedByNetworkTool writes into.
    QCoreApplication::setOrganizationName("vorlin");
    qApp->setProperty("AppNameWithVersion", "CANopenZymoplan_4.2.0");
}

} // namespace

class TestSubIndexForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QCoreApplication::setApplicationName("CANopen Zymoplan");
        useProgramScope();
    }
    void domainVariableName();
    void stringSizes_data();
    void stringSizes();
    void userSizeIsKept();
    void sharedBelow1F80IsNo();
    void managedByNetworkTool_data();
    void managedByNetworkTool();
    void untouchedFormWritesNothing();
    void sharedSubObjectReachesEveryLine();
    void richDescriptionWrittenAsPlainText();
    void boundTexts();
    void dataTypeChangeRewritesMapping();
    void entryRefusedWithCheckReason_data();
    void entryRefusedWithCheckReason();
    void outsideExpertModeOnlyValue();
    void managedByStack_data();
    void managedByStack();
    void convertHexDec_data();
    void convertHexDec();
    void cellsReadAsTheirEditors();
    void storedTypeNotOfferedIsShownAndKept();
    void cellEditorChangedByKeyboard();
};

void TestSubIndexForm::domainVariableName()
{
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2001, "Record", {0, 3}, CANopen::OC_RECORD));
    QVERIFY(f.show(0x2001, 3));
    // Data type 15 is chosen for sub-index 3 of 0x2001, and a variable name is typed.
    f.choose(f.attributes(), 1, 15);
    f.implementation()->item(1, 0)->setText("whatever");
    QVERIFY(f.form.saveData());
    const auto record = f.stored(0x2001, 3);
    QCOMPARE(record.datatype, quint16(15));
    QCOMPARE(int(record.implementation), 2);
    // The typed text is not kept. The stored name matches index 0x2001 in decimal, 8193, followed
    // by sub-index 3. Implementation becomes 2, and changedbyuser is set.
    QCOMPARE(record.varname, QStringLiteral("v_81933"));
    QVERIFY(record.changedbyuser);
}

void TestSubIndexForm::stringSizes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("size");
    QTest::newRow("visible string") << 9 << "hello" << "5";
    // Sizes count bytes. "|x0a0b0c" gives three bytes, and the one UTF-8 character below gives 2.
    QTest::newRow("hex bytes") << 9 << "|x0a0b0c" << "3";
    QTest::newRow("octet string") << 10 << "abc" << "3";
    QTest::newRow("UTF-8, two bytes") << 124 << QString::fromUtf8("\xc3\xa4") << "2";
}

void TestSubIndexForm::stringSizes()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, size);
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Text", {0}, CANopen::OC_VAR));
    ObjectDataBase::SUBINDEX_DATA_T record = f.stored(0x2000, 0);
    // The data type is rewritten first, so the form loads a string type.
    record.datatype = quint16(type);
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 0, record));
    QVERIFY(f.show(0x2000, 0));
    // The size shows 0 before any edit and then follows the value as it is typed.
    QCOMPARE(f.implementation()->item(2, 0)->text(), QStringLiteral("0"));
    f.attributes()->item(5, 0)->setText(value);
    QCOMPARE(f.implementation()->item(2, 0)->text(), size);
    QVERIFY(f.form.saveData());
    QCOMPARE(f.stored(0x2000, 0).size, size.toUInt());
    // A type the combo does not offer stays as stored.
    QCOMPARE(int(f.stored(0x2000, 0).datatype), type);
}

void TestSubIndexForm::userSizeIsKept()
{
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Text", {0}, CANopen::OC_VAR));
    ObjectDataBase::SUBINDEX_DATA_T record = f.stored(0x2000, 0);
    record.datatype = 9;
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 0, record));
    QVERIFY(f.show(0x2000, 0));
    f.attributes()->item(5, 0)->setText("abc");
    // Once the size is typed by hand as "20", a later, longer value no longer changes it.
    f.implementation()->item(2, 0)->setText("20");
    f.attributes()->item(5, 0)->setText("abcdef");
    QCOMPARE(f.implementation()->item(2, 0)->text(), QStringLiteral("20"));
}

void TestSubIndexForm::sharedBelow1F80IsNo()
{
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x1018, "Identity", {0, 1}, CANopen::OC_RECORD));
    QVERIFY(f.show(0x1018, 1));
    // Shared (value 1 in implementation row 3) is chosen on 0x1018. The name typed afterwards is
    // stored without saveData, yet sharedlines stays false in the stored record.
    f.choose(f.implementation(), 3, 1);
    f.attributes()->item(0, 0)->setText("Vendor");
    QVERIFY(!f.stored(0x1018, 1).sharedlines);
    QCOMPARE(f.stored(0x1018, 1).name, QStringLiteral("Vendor"));
}

void TestSubIndexForm::managedByNetworkTool_data()
{
    QTest::addColumn<bool>("ignore");
    QTest::newRow("locked") << false;
    QTest::newRow("ignoreqyk") << true;
}

void TestSubIndexForm::managedByNetworkTool()
{
    QFETCH(bool, ignore);
    // The setting General/ignoreqyk is written into the scope set by init. Each row stores one of
    // its two values.
    QSettings(QCoreApplication::organizationName(), qApp->property("AppNameWithVersion").toString())
        .setValue("General/ignoreqyk", ignore);
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Managed", {0}, CANopen::OC_VAR));
    ObjectDataBase::SUBINDEX_DATA_T record = f.stored(0x2000, 0);
    record.managedbyqyk = true;
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 0, record));
    QVERIFY(f.show(0x2000, 0));
    // With the setting false the form is disabled; with it true the form is enabled.
    QCOMPARE(f.form.isEnabled(), ignore);
    f.attributes()->item(5, 0)->setText("12");
    // In both cases saveData refuses a sub-index marked managedbyqyk, and the default value stays
    // empty.
    QVERIFY(!f.form.saveData());
    QCOMPARE(f.stored(0x2000, 0).defaultvalue, QString());
}

void TestSubIndexForm::untouchedFormWritesNothing()
{
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Record", {0, 1}, CANopen::OC_RECORD));
    // The record carries fields the form does not show, plus values it does not offer.
    ObjectDataBase::SUBINDEX_DATA_T record = f.stored(0x2000, 1);
    record.currentvalue = "7";
    record.category = 0;
    record.denotation = "Kept denotation";
    record.dcfcomponent = true;
    record.cyclicread = true;
    record.signalid = 12;
    record.allowedaccesstypes = "ro";
    record.datatype = 21;          // not offered by the combo
    record.accesstype = "special"; // none of the six
    record.size = 3;               // emptied by the load for a number type
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 1, record));
    const ObjectDataBase::SUBINDEX_DATA_T before = f.stored(0x2000, 1);
    QVERIFY(f.show(0x2000, 1));
    // The spy is connected after loadData, so only signals from saveData are counted. A save
    // without edits must emit none.
    QSignalSpy changes(&f.project.db, &ObjectDataBase::updateNotify);
    QVERIFY(f.form.saveData());
    QCOMPARE(changes.count(), 0);
    // An edit of another field keeps what the form does not show or offer.
    f.attributes()->item(5, 0)->setText("0x10");
    QVERIFY(f.form.saveData());
    const ObjectDataBase::SUBINDEX_DATA_T after = f.stored(0x2000, 1);
    QCOMPARE(after.defaultvalue, QStringLiteral("0x10"));
    QCOMPARE(after.currentvalue, before.currentvalue);
    QCOMPARE(after.category, before.category);
    QCOMPARE(after.denotation, before.denotation);
    QCOMPARE(after.dcfcomponent, true);
    QCOMPARE(after.cyclicread, true);
    QCOMPARE(after.signalid, before.signalid);
    QCOMPARE(after.allowedaccesstypes, before.allowedaccesstypes);
    QCOMPARE(after.datatype, quint16(21));
    QCOMPARE(after.accesstype, QStringLiteral("special"));
    QCOMPARE(after.size, quint32(3));
}

void TestSubIndexForm::sharedSubObjectReachesEveryLine()
{
    Form f;
    QVERIFY(f.project.open({0, 1, 2}));
    for (quint8 line : {0, 1, 2})
        QVERIFY(f.project.addObject(line, 0x2000, "Shared", {0, 1}, CANopen::OC_RECORD));
    ObjectDataBase::SUBINDEX_DATA_T record = f.stored(0x2000, 1);
    record.sharedlines = true;
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 1, record));
    QVERIFY(f.show(0x2000, 1));
    f.attributes()->item(5, 0)->setText("42");
    QVERIFY(f.form.saveData());
    for (quint8 line : {1, 2})
        QCOMPARE(f.stored(0x2000, 1, line).defaultvalue, QStringLiteral("42"));
}

void TestSubIndexForm::richDescriptionWrittenAsPlainText()
{
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Record", {0, 1}, CANopen::OC_RECORD));
    ObjectDataBase::SUBINDEX_DATA_T record = f.stored(0x2000, 1);
    // The markup is dropped, leaving plain text. Saving without edits then stores it and counts as
    // a user change.
    record.description = "<b>bold</b> text";
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 1, record));
    QVERIFY(f.show(0x2000, 1));
    QVERIFY(f.form.saveData());
    QCOMPARE(f.stored(0x2000, 1).description, QStringLiteral("bold text"));
    QVERIFY(f.stored(0x2000, 1).changedbyuser);
}

void TestSubIndexForm::boundTexts()
{
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Record", {0, 1}, CANopen::OC_RECORD));
    ObjectDataBase::SUBINDEX_DATA_T text = f.stored(0x2000, 1);
    text.datatype = 9; // a text, so that the value is one its type holds
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 1, text));
    QVERIFY(f.show(0x2000, 1));
    // The value holds quotes, a parenthesis, semicolons and a comment marker. It and the quoted
    // description must be stored character for character, and sub-index 0 must still exist
    // afterwards.
    const QString value = "'); delete from SubObjects0; --";
    f.attributes()->item(5, 0)->setText(value);
    f.form.findChild<QTextEdit *>("txtDescription")->setPlainText("It's \"fine\";");
    QVERIFY(f.form.saveData());
    QCOMPARE(f.stored(0x2000, 1).defaultvalue, value);
    QCOMPARE(f.stored(0x2000, 1).description, QStringLiteral("It's \"fine\";"));
    QVERIFY(f.project.db.hasSubIndex(0, 0x2000, 0));
}

void TestSubIndexForm::dataTypeChangeRewritesMapping()
{
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Record", {0, 1}, CANopen::OC_RECORD));
    QVERIFY(f.project.addObject(0, 0x1A00, "TPDO mapping", {0, 1}, CANopen::OC_RECORD));
    // 0x1A00 sub-index 1 maps 0x2000 sub-index 1 with the entry "0x20000108".
    QVERIFY(f.project.setValue(0, 0x1A00, 1, "0x20000108"));
    QVERIFY(f.show(0x2000, 1));
    // Choosing data type 7 raises the upper-limit row to 4294967295.
    f.choose(f.attributes(), 1, 7);
    QCOMPARE(f.attributes()->item(4, 0)->text(), QStringLiteral("4294967295"));
    QVERIFY(f.form.saveData());
    // After saving, the mapping entry's last two hex digits change from 08 to 20 while the rest
    // stays.
    QCOMPARE(f.project.db.getSubIndexDefaultValue(0, 0x1A00, 1), QStringLiteral("0x20000120"));
}

void TestSubIndexForm::entryRefusedWithCheckReason_data()
{
    QTest::addColumn<int>("row");         // attribute row edited: 2 access, 3/4 limits, 5 value
    QTest::addColumn<QString>("entered"); // text, or the access type's data
    QTest::addColumn<QString>("reason");  // empty: written

    // The sub-index below is UNSIGNED8 with limits 0 to 100, default 5 and optional PDO mapping.
    // Node-ID values pass only as $NODEID plus an offset, in either order and in either case.
    QTest::newRow("word for a number") << 5 << "hello"
                                       << "Object 0x2000-0x1: default value: The value \"hello\" is no number of the data type UNSIGNED8.";
    QTest::newRow("beyond the type") << 5 << "256"
                                     << "Object 0x2000-0x1: default value: The value 256 does not fit the data type UNSIGNED8 (0 to 255).";
    QTest::newRow("at the type's bound") << 5 << "0xFF" << "";
    QTest::newRow("node-id value") << 5 << "$NODEID+0x10" << "";
    QTest::newRow("node-id value, offset first") << 5 << "0x10 + $nodeid" << "";
    // The stack would add the node-id once to the number the generators write.
    QTest::newRow("twice the node-id") << 5 << "2 * $NODEID"
                                       << "Object 0x2000-0x1: default value: The value \"2 * $NODEID\" is no node-ID term the generated sources compute; write $NODEID+offset.";
    QTest::newRow("node-id subtracted") << 5 << "0x80 - $NODEID"
                                        << "Object 0x2000-0x1: default value: The value \"0x80 - $NODEID\" is no node-ID term the generated sources compute; write $NODEID+offset.";
    // 200 fits UNSIGNED8 but lies above the stored upper limit of 100.
    QTest::newRow("lower limit above upper") << 3 << "200"
                                             << "Object 0x2000-0x1: The lower limit 200 is above the upper limit 100.";
    QTest::newRow("upper limit beyond the type") << 4 << "300"
                                                 << "Object 0x2000-0x1: upper limit: The value 300 does not fit the data type UNSIGNED8 (0 to 255).";
    // The sub-index is mapped in 0x1A00, so write-only access is refused while read-only passes.
    QTest::newRow("access a TPDO cannot read") << 2 << "wo"
                                               << "Object 0x1a00: The access right of the mapped object 0x2000:01 does not fit for a TPDO.";
    QTest::newRow("access a TPDO can read") << 2 << "ro" << "";
}

void TestSubIndexForm::entryRefusedWithCheckReason()
{
    QFETCH(int, row);
    QFETCH(QString, entered);
    QFETCH(QString, reason);
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Record", {0, 1}, CANopen::OC_RECORD));
    ObjectDataBase::SUBINDEX_DATA_T limited = f.stored(0x2000, 1);
    limited.accesstype = QStringLiteral("rw");
    limited.defaultvalue = QStringLiteral("5");
    limited.limitineds = true;
    limited.lowlimit = QStringLiteral("0");
    limited.uplimit = QStringLiteral("100");
    limited.pdomapping = PDOMapping(PDOMapping::Optional);
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 1, limited));
    QVERIFY(f.project.addObject(0, 0x1A00, "TPDO mapping", {0, 1}, CANopen::OC_RECORD));
    QVERIFY(f.project.setValue(0, 0x1A00, 1, "0x20000108"));
    QVERIFY(f.show(0x2000, 1));

    // The access row is a choice and is set through ChoiceDelegate by value; the other rows are
    // set by text.
    if (row == 2)
        f.choose(f.attributes(), row, entered);
    else
        f.attributes()->item(row, 0)->setText(entered);
    DialogAnswerer answerer;
    QCOMPARE(f.form.saveData(), reason.isEmpty());
    if (reason.isEmpty()) {
        QCOMPARE(answerer.count(), 0);
        return;
    }
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("Not written: ") + reason);
    // Nothing was written, and the form shows what is stored again.
    QVERIFY(f.stored(0x2000, 1) == limited);
    if (row == 2) {
        QTRY_COMPARE(ChoiceDelegate::value(f.attributes()->item(row, 0)).toString(), QStringLiteral("rw"));
    } else {
        const QString stored = row == 3 ? limited.lowlimit : row == 4 ? limited.uplimit : limited.defaultvalue;
        QTRY_COMPARE(f.attributes()->item(row, 0)->text(), stored);
    }
}

void TestSubIndexForm::outsideExpertModeOnlyValue()
{
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x1018, "Identity", {0, 1}, CANopen::OC_RECORD));
    // Outside expert mode only the value row can be edited, and the implementation table is
    // disabled.
    QVERIFY(f.show(0x1018, 1, false));
    QVERIFY(f.attributes()->item(5, 0)->flags() & Qt::ItemIsEditable);
    QVERIFY(!(f.attributes()->item(0, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(!(f.attributes()->item(2, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(!f.implementation()->isEnabled());
    SubIndexForm zero;
    QVERIFY(zero.init(0, 0x1018, 0, &f.project.db, false) && zero.loadData());
    // For sub-index 0 of 0x1018, even the value row is locked outside expert mode.
    QVERIFY(!(zero.findChild<QTableWidget *>("tblAttributes")->item(5, 0)->flags() & Qt::ItemIsEditable));
}

void TestSubIndexForm::managedByStack_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("managed");
    // Rows pair an index and sub-index with the static isManagedByStack result; no form is needed.
    // For example, 0x1016 sub-index 0 is not managed but sub-index 1 is.
    QTest::newRow("0x1017 0") << 0x1017 << 0 << true;
    QTest::newRow("0x1016 0") << 0x1016 << 0 << false;
    QTest::newRow("0x1016 1") << 0x1016 << 1 << true;
    QTest::newRow("0x1010 3") << 0x1010 << 3 << true;
    QTest::newRow("0x1010 4") << 0x1010 << 4 << false;
    QTest::newRow("0x1029 1") << 0x1029 << 1 << true;
    QTest::newRow("0x1029 2") << 0x1029 << 2 << false;
    QTest::newRow("0x1400 0") << 0x1400 << 0 << false;
    QTest::newRow("0x1800 1") << 0x1800 << 1 << true;
    QTest::newRow("0x1A00 0") << 0x1A00 << 0 << true;
    QTest::newRow("0x1F81 5") << 0x1F81 << 5 << true;
    QTest::newRow("0x1018 1") << 0x1018 << 1 << false;
    QTest::newRow("0x2000 0") << 0x2000 << 0 << false;
}

void TestSubIndexForm::managedByStack()
{
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(bool, managed);
    QCOMPARE(SubIndexForm::isManagedByStack(quint16(index), quint8(sub)), managed);
}

void TestSubIndexForm::convertHexDec_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("converted");
    // A decimal value turns into unpadded lower-case hex and a hex value into decimal. A bare "0x"
    // stays as it is, and text that is no number becomes "0x0".
    QTest::newRow("decimal") << "255" << "0xff";
    QTest::newRow("hexadecimal") << "0x1f" << "31";
    QTest::newRow("bare prefix") << "0x" << "0x";
    QTest::newRow("no number") << "abc" << "0x0";
}

void TestSubIndexForm::convertHexDec()
{
    QFETCH(QString, value);
    QFETCH(QString, converted);
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Var", {0}, CANopen::OC_VAR));
    QVERIFY(f.show(0x2000, 0));
    f.attributes()->item(5, 0)->setText(value);
    f.form.convertHexDec();
    QCOMPARE(f.attributes()->item(5, 0)->text(), converted);
}

void TestSubIndexForm::cellsReadAsTheirEditors()
{
    // A screen reader walking the tables reads each cell of choices as its editor would be
    // read: the chosen entry as the cell's name, its row as its description; no editor waits
    // behind the cells, and an opened one is described by its row too.
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Record", {0, 1}, CANopen::OC_RECORD));
    QVERIFY(f.show(0x2000, 1));
    // The form is shown and exposed before its accessibility interfaces are queried.
    f.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    QStringList rows;
    for (QTableWidget *table : {f.attributes(), f.implementation()}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(table);
        QVERIFY(accessible && accessible->tableInterface());
        QCOMPARE(accessible->tableInterface()->rowCount(), table->rowCount());
        for (int row = 0; row < table->rowCount(); ++row) {
            QVERIFY(!table->cellWidget(row, 0));
            const QTableWidgetItem *item = table->item(row, 0);
            // Only cells with choices are checked and counted.
            if (!ChoiceDelegate::hasChoices(item))
                continue;
            const QString label = table->verticalHeaderItem(row)->text().simplified();
            rows << label;
            QAccessibleInterface *cell = accessible->tableInterface()->cellAt(row, 0);
            QVERIFY(cell);
            QVERIFY2(!cell->text(QAccessible::Name).isEmpty(), qPrintable(label));
            QCOMPARE(cell->text(QAccessible::Name), item->text());
            QCOMPARE(cell->text(QAccessible::Description), label);
        }
    }
    // The eleven rows with choices, in order across both tables.
    QCOMPARE(rows, (QStringList{"Data Type", "Access Type", "PDO Mapping", "Defaultvalue", "Limit Check",
                                "Refuse read on Scan", "Refuse write on Download", "Defaultvalue in EDS",
                                "Implementation Type", "Shared in all lines", "Non-volatile storage"}));
    QCOMPARE(f.attributes()->item(1, 0)->text(), QStringLiteral("UNSIGNED8"));
    // Row 7 reads "yes" or "no" after the stored defaultineds flag.
    QCOMPARE(f.attributes()->item(7, 0)->text(), f.stored(0x2000, 1).defaultineds ? QStringLiteral("yes") : QStringLiteral("no"));

    // editItem opens the combo editor inside the viewport. Its accessible description is the row
    // label, and it starts on the entry the cell shows.
    f.attributes()->editItem(f.attributes()->item(1, 0));
    auto *editor = f.attributes()->viewport()->findChild<QComboBox *>();
    QVERIFY(editor);
    QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Description), QStringLiteral("Data Type"));
    QCOMPARE(editor->currentText(), QStringLiteral("UNSIGNED8"));
}

void TestSubIndexForm::storedTypeNotOfferedIsShownAndKept()
{
    // A type the cell does not offer reads by its name and survives an edit of another field.
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Record", {0, 1}, CANopen::OC_RECORD));
    ObjectDataBase::SUBINDEX_DATA_T text = f.stored(0x2000, 1);
    text.datatype = CAN::DT_UTF8_STRING;
    text.defaultvalue = QStringLiteral("abc");
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 1, text));
    QVERIFY(f.show(0x2000, 1));
    // A UTF-8 string type, which the cell does not offer, is shown by its name from the COHelper
    // map.
    QCOMPARE(f.attributes()->item(1, 0)->text(), COHelper::stringDataTypeIndexMap().value(CAN::DT_UTF8_STRING));
    f.attributes()->item(0, 0)->setText(QStringLiteral("Renamed"));
    // The rename is stored at once without saveData and keeps the stored data type.
    QCOMPARE(f.stored(0x2000, 1).name, QStringLiteral("Renamed"));
    QCOMPARE(f.stored(0x2000, 1).datatype, quint16(CAN::DT_UTF8_STRING));
}

void TestSubIndexForm::cellEditorChangedByKeyboard()
{
    // The keyboard alone: to the row, F2 opens its choices, a letter chooses; Down walks on to
    // the next row and leaves the choice as made.
    Form f;
    QVERIFY(f.project.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Record", {0, 1}, CANopen::OC_RECORD));
    QVERIFY(f.show(0x2000, 1));
    f.form.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    QTableWidget *table = f.attributes();
    table->setFocus();
    // Row 2 is the access type.
    table->setCurrentCell(2, 0);
    QTest::keyClick(table, Qt::Key_F2);
    QComboBox *access = nullptr;
    QTRY_VERIFY((access = qobject_cast<QComboBox *>(QApplication::focusWidget())));
    // W picks "Write Only", and the cell takes the choice at once, both as text and as the value
    // "wo".
    QTest::keyClick(access, Qt::Key_W);
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("Write Only"));
    QCOMPARE(ChoiceDelegate::value(table->item(2, 0)).toString(), QStringLiteral("wo"));
    QTest::keyClick(access, Qt::Key_Down);
    // The limits are locked while Limit Check is off: the next row that takes the cursor.
    QTRY_COMPARE(table->currentRow(), 5);
    // Moving on keeps the choice, and saving stores "wo".
    QCOMPARE(ChoiceDelegate::value(table->item(2, 0)).toString(), QStringLiteral("wo"));
    QVERIFY(f.form.saveData());
    QCOMPARE(f.stored(0x2000, 1).accesstype, QStringLiteral("wo"));
}

QTEST_MAIN(TestSubIndexForm)
#include "tst_subindexform.moc"
