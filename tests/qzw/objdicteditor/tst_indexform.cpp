#include "indexform.h"
#include "projectfixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTest>
#include <QSignalSpy>

namespace {

// Holds the project database, an optional profile database and the form. The members are declared
// in this order so the project and profile are built before the form and destroyed after it; show
// hands the form pointers to both.
struct Form
{
    ProjectFixture project;
    ObjectDataBase profile;
    IndexForm form;

    bool open() { return project.open({0}); }

    // The && stops at a failed init, so loadData only runs after init succeeds. The profile
    // pointer is passed only when a test has filled the profile; otherwise it is nullptr.
    bool show(quint16 index, bool expert = true, bool withProfile = false)
    {
        return form.init(0, index, &project.db, expert, withProfile ? &profile : nullptr) && form.loadData();
    }

    QComboBox *dataType() const
    {
        // The data type editor is a combo box set as the cell widget at row 2, column 0 of the
        // attribute table, not a plain item.
        return qobject_cast<QComboBox *>(form.findChild<QTableWidget *>("tblAttributes_2")->cellWidget(2, 0));
    }

    QTableWidget *overview() const { return form.findChild<QTableWidget *>("tblOverview"); }

    // A simulated click does nothing on a disabled button, so this path respects the button's
    // state. Tests that call on_btnAddSubIndex_clicked directly bypass it.
    void addSubIndex() { QTest::mouseClick(form.findChild<QPushButton *>("btnAddSubIndex"), Qt::LeftButton); }
};

} // namespace

class TestIndexForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each form sees the same application name.
    void init() { QCoreApplication::setApplicationName("CANopen Zymoplan"); }
    void addSubIndexToArray();
    void addSubIndexToMappingObject();
    void addSubIndexAtTheEnd();
    void firstSubIndex_data();
    void firstSubIndex();
    void arrayDataTypeRewritesMapping();
    void disabledWidgets();
    void untouchedFormWritesNothing();
    void textsReachDatabaseUnchanged();
    void expertInTableEditing();
    void overviewRows();
    void maskTab();
};

void TestIndexForm::addSubIndexToArray()
{
    Form f;
    QVERIFY(f.open());
    ObjectDataBase::INDEX_DATA_T array;
    array.objecttype = CANopen::OC_ARRAY;
    array.datatype = 6;
    QVERIFY(f.project.db.addIndex(0, 0x2000, array));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = "Highest sub-index";
    sub.defaultvalue = "3";
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 0, sub));
    // Sub-indices 1 to 3 are named "Channel 1" to "Channel 3" with datatype 5, which differs from
    // the array's datatype 6.
    for (quint8 i = 1; i <= 3; ++i) {
        sub.name = QStringLiteral("Channel %1").arg(i);
        sub.datatype = 5;
        QVERIFY(f.project.db.addSubIndex(0, 0x2000, i, sub));
    }
    QVERIFY(f.show(0x2000));
    // The added entry takes the next number, 4, and continues the name pattern to "Channel 4". It
    // uses the array's datatype 6 rather than the last entry's 5, and it raises the count in
    // sub-index 0 from "3" to "4".
    f.addSubIndex();
    ObjectDataBase::SUBINDEX_DATA_T added;
    QVERIFY(f.project.db.getSubIndex(0, 0x2000, 4, added));
    QCOMPARE(added.name, QStringLiteral("Channel 4"));
    QCOMPARE(added.datatype, quint16(6));
    QCOMPARE(f.project.db.getSubIndexDefaultValue(0, 0x2000, 0), QStringLiteral("4"));
}

void TestIndexForm::addSubIndexToMappingObject()
{
    Form f;
    QVERIFY(f.open());
    QVERIFY(f.project.addObject(0, 0x1A00, "TPDO mapping", {0, 1}, CANopen::OC_RECORD));
    QVERIFY(f.project.setValue(0, 0x1A00, 0, "1"));
    QVERIFY(f.show(0x1A00));
    f.form.on_btnAddSubIndex_clicked();
    QVERIFY(f.project.db.hasSubIndex(0, 0x1A00, 2));
    // Unlike the array case, the count "1" in sub-index 0 of this mapping record is left as it was
    // when sub-index 2 is added.
    QCOMPARE(f.project.db.getSubIndexDefaultValue(0, 0x1A00, 0), QStringLiteral("1"));
}

void TestIndexForm::addSubIndexAtTheEnd()
{
    Form f;
    QVERIFY(f.open());
    // Sub-index 254 is already in use.
    QVERIFY(f.project.addObject(0, 0x2000, "Full", {0, 254}, CANopen::OC_RECORD));
    QVERIFY(f.show(0x2000));
    f.form.on_btnAddSubIndex_clicked();
    // Adding after sub-index 254 creates nothing, so the list stays {0, 254}.
    QCOMPARE(f.project.db.getSubIndexList(0, 0x2000, 0), (QList<quint8>{0, 254}));
}

void TestIndexForm::firstSubIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    // The first sub-index takes its name from the profile only when the profile holds that index.
    // The manufacturer index and 0x1019 fall back to the default name.
    QTest::newRow("manufacturer") << 0x2000 << "unnamed subindex";
    QTest::newRow("communication, from the profile") << 0x1017 << "Producer heartbeat time";
    QTest::newRow("communication, not in the profile") << 0x1019 << "unnamed subindex";
}

void TestIndexForm::firstSubIndex()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    Form f;
    QVERIFY(f.open());
    // The profile is a fresh database whose StagingLine holds 0x1017, with sub-index 0 named as
    // the row expects.
    QVERIFY(f.profile.createNewDataBase());
    QVERIFY(f.profile.addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(f.profile.addIndex(ObjectDataBase::StagingLine, 0x1017, ObjectDataBase::INDEX_DATA_T()));
    ObjectDataBase::SUBINDEX_DATA_T profileSub;
    profileSub.name = "Producer heartbeat time";
    profileSub.datatype = 6;
    QVERIFY(f.profile.addSubIndex(ObjectDataBase::StagingLine, 0x1017, 0, profileSub));
    // The object has an empty sub-index list, so the add button creates sub-index 0.
    QVERIFY(f.project.addObject(0, quint16(index), "Empty", {}, CANopen::OC_RECORD));
    QVERIFY(f.show(quint16(index), true, true));
    f.form.on_btnAddSubIndex_clicked();
    ObjectDataBase::SUBINDEX_DATA_T added;
    QVERIFY(f.project.db.getSubIndex(0, quint16(index), 0, added));
    QCOMPARE(added.name, name);
}

void TestIndexForm::arrayDataTypeRewritesMapping()
{
    Form f;
    QVERIFY(f.open());
    ObjectDataBase::INDEX_DATA_T array;
    array.objecttype = CANopen::OC_ARRAY;
    array.datatype = 5;
    QVERIFY(f.project.db.addIndex(0, 0x2000, array));
    for (quint8 i = 0; i <= 2; ++i)
        QVERIFY(f.project.db.addSubIndex(0, 0x2000, i, ObjectDataBase::SUBINDEX_DATA_T()));
    QVERIFY(f.project.addObject(0, 0x1A00, "TPDO mapping", {0, 1, 2}, CANopen::OC_RECORD));
    QVERIFY(f.project.setValue(0, 0x1A00, 1, "0x20000108"));
    QVERIFY(f.project.setValue(0, 0x1A00, 2, "0x20000208"));
    QVERIFY(f.show(0x2000));
    // In the mapping value 0x20000108, 0x2000 is the index, 0x01 the sub-index and 0x08 the length
    // in bits. The new type's upper limit of 65535 fits 16 bits, so after saveData the length byte
    // becomes 0x10, giving 0x20000110.
    BaseTreeForm::selectComboItemByData(f.dataType(), 6);
    QVERIFY(f.form.saveData());
    QCOMPARE(f.project.db.getSubIndexDefaultValue(0, 0x1A00, 1), QStringLiteral("0x20000110"));
    QCOMPARE(f.project.db.getSubIndexDefaultValue(0, 0x1A00, 2), QStringLiteral("0x20000210"));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(f.project.db.getSubIndex(0, 0x2000, 2, sub));
    QCOMPARE(sub.datatype, quint16(6));
    QCOMPARE(sub.uplimit, QStringLiteral("65535"));
    // Sub-index 0 keeps its datatype 5; only the entries from sub-index 1 up follow the array's
    // new type.
    QVERIFY(f.project.db.getSubIndex(0, 0x2000, 0, sub));
    QCOMPARE(sub.datatype, quint16(5));
}

void TestIndexForm::disabledWidgets()
{
    Form f;
    QVERIFY(f.open());
    QVERIFY(f.project.addObject(0, 0x1018, "Identity", {0}, CANopen::OC_RECORD));
    QVERIFY(f.project.addObject(0, 0x2000, "Var", {0}, CANopen::OC_VAR));
    QVERIFY(f.show(0x1018));
    // For 0x1018 in expert mode, the data type combo is disabled while the form itself stays
    // enabled.
    QVERIFY(!f.dataType()->isEnabled());
    QVERIFY(f.form.isEnabled());
    IndexForm other;
    QVERIFY(other.init(0, 0x2000, &f.project.db, true, nullptr) && other.loadData());
    // A VAR object gets its add-sub-index button disabled.
    QVERIFY(!other.findChild<QPushButton *>("btnAddSubIndex")->isEnabled());
    IndexForm locked;
    QVERIFY(locked.init(0, 0x1018, &f.project.db, false, nullptr) && locked.loadData());
    // Outside expert mode the whole 0x1018 form is disabled.
    QVERIFY(!locked.isEnabled());
    IndexForm noDatabase;
    // With no database, init fails, and loadData and saveData both return false afterwards.
    QVERIFY(!noDatabase.init(0, 0x2000, nullptr, true, nullptr));
    QVERIFY(!noDatabase.loadData());
    QVERIFY(!noDatabase.saveData());
}

void TestIndexForm::untouchedFormWritesNothing()
{
    Form f;
    QVERIFY(f.open());
    ObjectDataBase::INDEX_DATA_T object;
    object.name = "Kept";
    object.category = 2;
    object.device_class = "bat";
    QVERIFY(f.project.db.addIndex(0, 0x2000, object));
    QVERIFY(f.show(0x2000));
    // The spy starts after loading, so it counts only writes made by saveData. With nothing edited
    // there must be none.
    QSignalSpy changes(&f.project.db, &ObjectDataBase::updateNotify);
    QVERIFY(f.form.saveData());
    QCOMPARE(changes.count(), 0);
}

void TestIndexForm::textsReachDatabaseUnchanged()
{
    Form f;
    QVERIFY(f.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Plain", {0}, CANopen::OC_VAR));
    QVERIFY(f.show(0x2000));
    // Quotes, a semicolon and a comment marker must be stored verbatim.
    const QString name = "O'Brien\"; drop table Objects0; --";
    f.form.findChild<QTextEdit *>("textEdit")->setPlainText("It's; \"quoted\"");
    // Editing the name writes at once.
    f.form.findChild<QTableWidget *>("tblAttributes_2")->item(0, 0)->setText(name);
    QCOMPARE(f.project.db.getIndexName(0, 0x2000), name);
    ObjectDataBase::INDEX_DATA_T object;
    // The description is read back without any saveData call, so the text edit's change has
    // already reached the database.
    QVERIFY(f.project.db.getIndex(0, 0x2000, object));
    QCOMPARE(object.description, QStringLiteral("It's; \"quoted\""));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    // For a VAR, the index name is also written to sub-index 0, which is then flagged
    // changedbyuser.
    QVERIFY(f.project.db.getSubIndex(0, 0x2000, 0, sub));
    QCOMPARE(sub.name, name);
    QVERIFY(sub.changedbyuser);
}

void TestIndexForm::expertInTableEditing()
{
    Form f;
    QVERIFY(f.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Record", {0, 1, 2, 3, 4}, CANopen::OC_RECORD));
    QVERIFY(f.show(0x2000));
    QTableWidget *table = f.overview();
    // Row 1, column 3 of the overview holds sub-index 1's default value. The cell is read-only
    // until expert editing is switched on.
    QVERIFY(!(table->item(1, 3)->flags() & Qt::ItemIsEditable));
    f.form.on_btnExpertEditing_clicked();
    QVERIFY(table->item(1, 3)->flags() & Qt::ItemIsEditable);
    // PDO column: 0 to 4 are the distinct mapping kinds.
    for (int row = 0; row <= 4; ++row)
        table->item(row, 5)->setText(QString::number(row));
    table->item(1, 3)->setText("0x7f");
    QVERIFY(f.form.saveData());
    // Row n of the overview is sub-index n, so each row's PDO cell value comes back as that
    // sub-index's pdomapping.
    for (quint8 sub = 0; sub <= 4; ++sub) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        QVERIFY(f.project.db.getSubIndex(0, 0x2000, sub, record));
        QCOMPARE(int(record.pdomapping.toUInt()), int(sub));
    }
    QCOMPARE(f.project.db.getSubIndexDefaultValue(0, 0x2000, 1), QStringLiteral("0x7f"));
    // Copying the first selected row's values down.
    table->setRangeSelected(QTableWidgetSelectionRange(1, 2, 3, 3), true);
    f.form.copyValuesInOverview();
    QCOMPARE(table->item(3, 3)->text(), QStringLiteral("0x7f"));
    // The copy was never saved, and sub-index 3 has no default in the database, so after reset the
    // cell is empty again.
    f.form.on_btnReset_clicked();
    QCOMPARE(table->item(3, 3)->text(), QString());
}

void TestIndexForm::overviewRows()
{
    Form f;
    QVERIFY(f.open());
    QVERIFY(f.project.addObject(0, 0x2000, "Record $I", {0, 1, 2}, CANopen::OC_RECORD));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = "Value $s";
    sub.datatype = 7;
    QVERIFY(f.project.db.addSubIndex(0, 0x2000, 2, sub));
    QVERIFY(f.show(0x2000));
    QTableWidget *table = f.overview();
    QCOMPARE(table->rowCount(), 3);
    // "$s" in a sub-index name shows as that sub-index's number, so sub-index 2 reads "Value 2".
    // Column 2 shows the type name for datatype 7.
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("Value 2"));
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("UNSIGNED32"));
    QCOMPARE(table->item(2, 2)->foreground().color(), QColor(Qt::darkGreen));
    QCOMPARE(table->item(1, 2)->foreground().color(), QColor(Qt::black));
    QCOMPARE(table->item(0, 0)->background().color(), QColor(240, 255, 255));
}

void TestIndexForm::maskTab()
{
    Form f;
    QVERIFY(f.open());
    QVERIFY(f.project.addObject(0, 0x1A00, "TPDO mapping", {0, 1}, CANopen::OC_RECORD));
    QVERIFY(f.project.setValue(0, 0x1A00, 0, "1"));
    QVERIFY(f.project.setValue(0, 0x1A00, 1, "0x20000108"));
    QVERIFY(f.show(0x1A00));
    // A second loadData after show must not add tabs again; exactly four captions remain.
    QVERIFY(f.form.loadData());
    auto *tabs = f.form.findChild<QTabWidget *>("tabWidget");
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    QCOMPARE(captions, (QStringList{"Attributes", "Description", "Overview", "Mask"}));
    // The mapping record's add button is disabled even in expert mode.
    QVERIFY(!f.form.findChild<QPushButton *>("btnAddSubIndex")->isEnabled());
    // Saving the form saves its mask: the static mapping's entries become constants.
    QVERIFY(f.form.saveData());
    ObjectDataBase::SUBINDEX_DATA_T entry;
    QVERIFY(f.project.db.getSubIndex(0, 0x1A00, 1, entry));
    QCOMPARE(entry.accesstype, QStringLiteral("const"));
    // An object without a mask gets no tab.
    QVERIFY(f.project.addObject(0, 0x2000, "Plain", {0}));
    IndexForm plain;
    QVERIFY(plain.init(0, 0x2000, &f.project.db, true, nullptr) && plain.loadData());
    // The object has no mask, so it gets only three tabs.
    QCOMPARE(plain.findChild<QTabWidget *>("tabWidget")->count(), 3);
}

// QTEST_MAIN creates the application and runs each private slot in declaration order, with init
// before each one.
QTEST_MAIN(TestIndexForm)
#include "tst_indexform.moc"
