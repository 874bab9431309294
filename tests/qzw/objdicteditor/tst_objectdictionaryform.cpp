/*
 * Qt Test cases for the object dictionary page. Each builds a Page fixture with project objects,
 * shows a line with lineHandle and checks tree items, the open form and the current index against
 * changes in the database. Changes reach the page either directly through updateData with a
 * ChangeSet made by change(), or through deliverChanges after writes to the project database,
 * which the tests call before they look at the tree. The cases cover segment grouping, name
 * substitution, colouring by device class, the filter box, the expert-mode gate on edits, the goto
 * helpers, form switching on activation and the saving of pending edits.
 */
#include "emtytreeform.h"
#include "indexform.h"
#include "manufacturersegmentform.h"
#include "objectdictionaryform.h"
#include "objectdictionarypage.h"
#include "subindexform.h"
#include "vorlintreewidget.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QSignalSpy>

namespace {

ObjectDataBase::ChangeSet change(qint32 type, quint16 index, quint8 subIndex = 0, quint8 line = 0)
{
    ObjectDataBase::ChangeSet set;
    set.type = type;
    set.index = index;
    set.subIndex = subIndex;
    set.line = line;
    return set;
}

// Top-level captions a shown line starts with; an object in the network variable range adds a
// fourth.
const QStringList threeSegments = {"Communication Segment", "Manufacturer Segment", "Device Profile Segment"};

} // namespace

class TestObjectDictionaryForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function; QSettings built without arguments takes the application
    // name, so settings read by the page stay under this name.
    void init() { QCoreApplication::setApplicationName("CANopen Zymoplan"); }
    void treeOfLine();
    void networkVariableObjectRebuildsTree();
    void deviceClassColours();
    void newSubObjectKeepsOrder();
    void deletedObjectDiscardsForm();
    void otherLineChangesNothing();
    void namesWithBrokenExpressions();
    void filterRemembersExpansion();
    void editGate_data();
    void editGate();
    void deleteKeyReachesEditAction();
    void gotoItems();
    void activationOpensForms();
    void lineChangeSavesOpenForm();
    void changeNotificationKeepsPendingEdit();
};

void TestObjectDictionaryForm::treeOfLine()
{
    Page p;
    QVERIFY(p.open({0, 1}));
    QVERIFY(p.project.addObject(1, 0x1018, "Identity", {0, 1, 2}, 9));
    QVERIFY(p.project.addObject(1, 0x2000, "Speed $I", {0}));
    // An object added with no sub-objects still gives the profile segment one child item.
    QVERIFY(p.project.addObject(1, 0x6000, "Profile", {}));
    QVERIFY(p.project.addObject(0, 0x2001, "Line zero only"));
    p.page.lineHandle(1);
    QCOMPARE(p.topLevelTexts(), threeSegments);
    QCOMPARE(p.page.tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("0x1018 - Identity"));
    QCOMPARE(p.childTexts("0x1018"), (QStringList{"0 - Sub 0", "1 - Sub 1", "2 - Sub 2"}));
    QCOMPARE(p.page.tree()->topLevelItem(1)->child(0)->text(0), QStringLiteral("0x2000 - Speed 2000"));
    QVERIFY(!p.item("0x2001"));
    QCOMPARE(p.page.tree()->topLevelItem(2)->childCount(), 1);
}

void TestObjectDictionaryForm::networkVariableObjectRebuildsTree()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Manufacturer", {0}));
    p.page.lineHandle(0);
    QCOMPARE(p.topLevelTexts(), threeSegments);
    p.page.tree()->setCurrentItem(p.item("0x2000"));
    p.page.on_treeWidget_itemActivated(p.item("0x2000"), 0);
    QCOMPARE(p.page.getCurrentIndex(), quint16(0x2000));

    QVERIFY(p.project.addObject(0, 0xA000, "Network variable $i"));
    // QTRY_COMPARE spins the event loop until the fourth segment caption appears or its timeout
    // runs out.
    QTRY_COMPARE(p.topLevelTexts(), threeSegments + QStringList{"Network Variable Segment"});
    // A full rebuild shows the names of the variable segments as stored.
    QVERIFY(p.item("0xa000 - Network variable $i"));
    // The rebuild closes the open form: the page shows the empty form and the current index drops
    // to 0.
    QVERIFY(qobject_cast<EmtyTreeForm *>(p.page.treeForm()));
    QCOMPARE(p.page.getCurrentIndex(), quint16(0));
    // A change of the object substitutes.
    p.page.updateData(change(ObjectDataBase::IndexChanged, 0xA000));
    // After the IndexChanged update, $i is replaced by the decimal index: 0xA000 becomes 40960.
    QVERIFY(p.item("0xa000 - Network variable 40960"));
    // A second object of the segment touches its item only.
    QVERIFY(p.project.addObject(0, 0xA001, "Second"));
    // The first item keeps its substituted text after the second add, showing the segment was not
    // rebuilt from the stored names.
    deliverChanges(400);
    QVERIFY(p.item("0xa000 - Network variable 40960"));
    QCOMPARE(p.childTexts("Network Variable Segment"),
             (QStringList{"0xa000 - Network variable 40960", "0xa001 - Second"}));
}

void TestObjectDictionaryForm::deviceClassColours()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x1010, "Comm man", {}, 7, "man"));
    QVERIFY(p.project.addObject(0, 0x1011, "Comm bat", {}, 7, "bat"));
    QVERIFY(p.project.addObject(0, 0x2000, "Manufacturer ebc", {}, 7, "ebc"));
    QVERIFY(p.project.addObject(0, 0x6001, "Profile man", {}, 7, "man"));
    QVERIFY(p.project.addObject(0, 0x6002, "Profile manup", {}, 7, "manup"));
    p.page.lineHandle(0);
    // Foreground colour of a fresh QTreeWidgetItem, the value of an item left uncoloured.
    const QColor none = QTreeWidgetItem().foreground(0).color();
    // The last argument of addObject is a device class: on the first build "man" colours 0x1010 in
    // the communication segment but not 0x6001 in the profile segment, "ebc" leaves 0x2000
    // uncoloured and "manup" colours 0x6002.
    QCOMPARE(p.item("0x1010")->foreground(0).color(), QColor(199, 21, 133));
    QCOMPARE(p.item("0x1011")->foreground(0).color(), QColor(0, 0, 255));
    QCOMPARE(p.item("0x2000")->foreground(0).color(), none);
    QCOMPARE(p.item("0x6001")->foreground(0).color(), none);
    QCOMPARE(p.item("0x6002")->foreground(0).color(), QColor(209, 21, 133));
    // A refresh colours in any segment, but never by "man".
    p.page.updateData(change(ObjectDataBase::IndexChanged, 0x2000));
    p.page.updateData(change(ObjectDataBase::IndexChanged, 0x6001));
    QCOMPARE(p.item("0x2000")->foreground(0).color(), QColor(255, 0, 0));
    QCOMPARE(p.item("0x6001")->foreground(0).color(), none);
}

void TestObjectDictionaryForm::newSubObjectKeepsOrder()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Record", {0, 1, 2, 7}, 9));
    QVERIFY(p.project.addObject(0, 0x2001, "Other", {0}));
    p.page.lineHandle(0);
    ObjectDataBase::SUBINDEX_DATA_T record;
    record.name = "Five";
    // Sub-index 5 lands between 2 and 7, so the tree must insert the new item in numeric order,
    // not append it.
    QVERIFY(p.project.db.addSubIndex(0, 0x2000, 5, record));
    deliverChanges();
    QCOMPARE(p.childTexts("0x2000"), (QStringList{"0 - Sub 0", "1 - Sub 1", "2 - Sub 2", "5 - Five", "7 - Sub 7"}));
    record.name = "Renamed";
    // Writing an existing sub-index replaces its name; with the deletion of 1, one deliverChanges
    // round carries both changes.
    QVERIFY(p.project.db.addSubIndex(0, 0x2000, 7, record));
    QVERIFY(p.project.db.deleteSubIndex(0, 0x2000, 1));
    deliverChanges();
    QCOMPARE(p.childTexts("0x2000"), (QStringList{"0 - Sub 0", "2 - Sub 2", "5 - Five", "7 - Renamed"}));
    // The sibling object is not touched by changes to 0x2000.
    QCOMPARE(p.childTexts("0x2001"), QStringList{"0 - Sub 0"});
}

void TestObjectDictionaryForm::deletedObjectDiscardsForm()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Gone", {0, 1}));
    QVERIFY(p.project.addObject(0, 0x2001, "Stays", {0}));
    p.page.lineHandle(0);
    p.page.gotoIndex(0x2000);
    QCOMPARE(p.page.getCurrentIndex(), quint16(0x2000));
    // Deleting the object whose form is open must remove its item and leave the page with the
    // empty form and index 0.
    QVERIFY(p.project.db.deleteIndex(0, 0x2000));
    deliverChanges();
    QVERIFY(!p.item("0x2000"));
    QVERIFY(p.item("0x2001"));
    QCOMPARE(p.page.getCurrentIndex(), quint16(0));
    QVERIFY(qobject_cast<EmtyTreeForm *>(p.page.treeForm()));
}

void TestObjectDictionaryForm::otherLineChangesNothing()
{
    Page p;
    QVERIFY(p.open({0, 1}));
    QVERIFY(p.project.addObject(0, 0x2000, "Shown", {0}));
    QVERIFY(p.project.addObject(1, 0x2000, "Other line", {0}));
    p.page.lineHandle(0);
    p.page.gotoIndex(0x2000);
    BaseTreeForm *form = p.page.treeForm();
    QVERIFY(p.project.addObject(1, 0x2100, "New in line 1", {0, 1}));
    QVERIFY(p.project.db.deleteIndex(1, 0x2000));
    deliverChanges();
    QCOMPARE(p.childTexts("Manufacturer Segment"), QStringList{"0x2000 - Shown"});
    QCOMPARE(p.page.treeForm(), form);
    QCOMPARE(p.page.getCurrentIndex(), quint16(0x2000));
}

void TestObjectDictionaryForm::namesWithBrokenExpressions()
{
    Page p;
    QVERIFY(p.open());
    // Names with brace expressions that cannot be evaluated: one incomplete, and one whose body
    // loops forever if run.
    QVERIFY(p.project.addObject(0, 0x2000, "Value {1+}", {0}));
    QVERIFY(p.project.addObject(0, 0x2001, "Loop {while(true){}}", {0}));
    QElapsedTimer timer;
    timer.start();
    p.page.lineHandle(0);
    QVERIFY(p.item("0x2000"));
    QVERIFY(p.item("0x2001"));
    // The raw expression text must not reach the item caption.
    QVERIFY(!p.item("0x2000")->text(0).contains("{1+}"));
    // The 20 s bound checks that building the tree returns even with the looping expression in
    // 0x2001's name.
    QVERIFY(timer.elapsed() < 20000);
}

void TestObjectDictionaryForm::filterRemembersExpansion()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x1018, "Identity", {0, 1}));
    QVERIFY(p.project.addObject(0, 0x2000, "Speed", {0, 1}));
    QVERIFY(p.project.addObject(0, 0x2001, "Torque", {0}));
    p.page.lineHandle(0);
    // Expanded before filtering, so the check after clearing can show the earlier state comes
    // back.
    p.item("Manufacturer Segment")->setExpanded(true);
    auto *filter = p.page.findChild<QLineEdit *>("leFilter");
    QVERIFY(filter);
    QCOMPARE(filter->accessibleName(), QStringLiteral("Filter"));
    // "p" matches "Speed"; the communication segment, with no matching child, is hidden along with
    // "Identity".
    QTest::keyClicks(filter, "p");
    QVERIFY(!p.item("0x2000")->isHidden());
    QVERIFY(p.item("0x1018")->isHidden());
    QVERIFY(p.item("Communication Segment")->isHidden());
    QTest::keyClicks(filter, "e");
    QVERIFY(p.item("0x2001")->isHidden());
    // A matching object is expanded while the filter is active.
    QVERIFY(p.item("0x2000")->isExpanded());
    filter->clear();
    QVERIFY(!p.item("0x1018")->isHidden());
    // Clearing restores the expansion from before typing: the manufacturer segment open, 0x2000
    // and the communication segment closed.
    QVERIFY(p.item("Manufacturer Segment")->isExpanded());
    QVERIFY(!p.item("0x2000")->isExpanded());
    QVERIFY(!p.item("Communication Segment")->isExpanded());
}

void TestObjectDictionaryForm::editGate_data()
{
    QTest::addColumn<bool>("expert");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("acts");
    // acts tells whether Delete removes the item: outside expert mode only the manufacturer object
    // goes, in expert mode the communication object and sub-index 1 too, never sub-index 0 or a
    // segment.
    QTest::newRow("expert, communication object") << true << "0x1018" << true;
    QTest::newRow("expert, sub-index 1") << true << "1 - " << true;
    QTest::newRow("expert, sub-index 0") << true << "0 - " << false;
    QTest::newRow("expert, segment") << true << "Communication Segment" << false;
    QTest::newRow("manufacturer object") << false << "0x2000" << true;
    QTest::newRow("communication object") << false << "0x1018" << false;
    QTest::newRow("profile object") << false << "0x6000" << false;
    QTest::newRow("sub-object") << false << "1 - " << false;
}

void TestObjectDictionaryForm::editGate()
{
    QFETCH(bool, expert);
    QFETCH(QString, item);
    QFETCH(bool, acts);
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x1018, "Identity", {0, 1}));
    QVERIFY(p.project.addObject(0, 0x2000, "Speed", {}));
    QVERIFY(p.project.addObject(0, 0x6000, "Profile", {}));
    p.page.lineHandle(0);
    p.page.handleExpertMode(expert);
    p.page.tree()->setCurrentItem(p.item(item));
    // Unknown actions do nothing.
    p.page.handleEditAction(7);
    deliverChanges();
    QVERIFY(p.item(item));
    // deliverChanges after each action lets the tree catch up before the item is looked up.
    p.page.handleEditAction(BaseMainForm::Delete);
    deliverChanges();
    QCOMPARE(!p.item(item), acts);
}

void TestObjectDictionaryForm::deleteKeyReachesEditAction()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Speed", {0}));
    QVERIFY(p.project.addObject(0, 0x2001, "Torque", {0, 1}, CANopen::OC_RECORD));
    p.page.lineHandle(0);
    p.page.handleExpertMode(false);
    p.select({p.item("0x2000")});
    // The Delete key on the tree reaches the same delete command as the Delete edit action.
    QTest::keyClick(p.page.tree(), Qt::Key_Delete);
    QVERIFY(!p.project.db.hasIndex(0, 0x2000));
    // Outside expert mode the edit actions leave sub-objects alone.
    deliverChanges();
    p.select({p.subItem("0x2001", 1)});
    QTest::keyClick(p.page.tree(), Qt::Key_Delete);
    QVERIFY(p.project.db.hasSubIndex(0, 0x2001, 1));
}

void TestObjectDictionaryForm::gotoItems()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Speed", {0, 1, 2}));
    QVERIFY(p.project.addObject(0, 0x200, "Below the segments", {0}));
    p.page.lineHandle(0);
    // gotoSubIndex expands the parent object, selects the sub-item and sets both the current index
    // and sub-index.
    p.page.gotoSubIndex(0x2000, 2);
    QCOMPARE(p.page.tree()->currentItem()->text(0), QStringLiteral("2 - Sub 2"));
    QVERIFY(p.item("0x2000")->isExpanded());
    QCOMPARE(p.page.getCurrentIndex(), quint16(0x2000));
    QCOMPARE(p.page.getCurrentSubIndex(), quint8(2));
    p.page.gotoIndex(0x2000);
    QCOMPARE(p.page.tree()->currentItem()->text(0), QStringLiteral("0x2000 - Speed"));
    // After gotoIndex the current sub-index reads 255, as it does for a segment further below.
    QCOMPARE(p.page.getCurrentSubIndex(), quint8(255));
    // An index whose digits begin a shown one finds nothing.
    p.page.gotoIndex(0x200);
    // The current index stays at 0x2000, so nothing was selected for 0x200.
    QCOMPARE(p.page.getCurrentIndex(), quint16(0x2000));
}

void TestObjectDictionaryForm::activationOpensForms()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Speed", {0, 1}));
    p.page.lineHandle(0);
    p.page.on_treeWidget_itemActivated(p.item("0x2000"), 0);
    QCOMPARE(p.page.getCurrentIndex(), quint16(0x2000));
    BaseTreeForm *form = p.page.treeForm();
    QVERIFY(qobject_cast<IndexForm *>(form));
    // The open object again keeps its form.
    p.page.on_treeWidget_itemActivated(p.item("0x2000"), 0);
    QCOMPARE(p.page.treeForm(), form);
    // The sub-object form opens on the tab of the same caption.
    form->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(1);
    p.page.on_treeWidget_itemActivated(p.item("1 - "), 0);
    QCOMPARE(p.page.getCurrentSubIndex(), quint8(1));
    QVERIFY(qobject_cast<SubIndexForm *>(p.page.treeForm()));
    // Tab 1 of the index form is captioned Description, and the sub-index form opens on its tab of
    // that caption.
    QCOMPARE(static_cast<SubIndexForm *>(p.page.treeForm())->currentTabText(), QStringLiteral("Description"));
    p.page.on_treeWidget_itemActivated(p.item("Manufacturer Segment"), 0);
    QCOMPARE(p.page.getCurrentIndex(), quint16(0));
    QCOMPARE(p.page.getCurrentSubIndex(), quint8(255));
    auto *segment = qobject_cast<ManufacturerSegmentForm *>(p.page.treeForm());
    QVERIFY(segment);
    // The segment form starts at 0x2000 and proposes 0x2001, the next index after the existing
    // 0x2000.
    QCOMPARE(segment->getSegmentStart(), quint16(0x2000));
    QCOMPARE(segment->findChild<QLineEdit *>("lineEdit")->text(), QStringLiteral("0x2001"));
    // Leaving expert mode also closes the open form.
    p.page.handleExpertMode(false);
    QVERIFY(!p.page.isExpertMode());
    QVERIFY(qobject_cast<EmtyTreeForm *>(p.page.treeForm()));
}

void TestObjectDictionaryForm::lineChangeSavesOpenForm()
{
    Page p;
    QVERIFY(p.open({0, 1}));
    QVERIFY(p.project.addObject(0, 0x2000, "Speed", {0, 1}, CANopen::OC_RECORD));
    QVERIFY(p.project.addObject(1, 0x2100, "Other line", {0}));
    p.page.lineHandle(0);
    p.page.gotoSubIndex(0x2000, 1);
    auto *form = qobject_cast<SubIndexForm *>(p.page.treeForm());
    QVERIFY(form);
    // Row 5, column 0 of the attributes table holds the value that ends up as the sub-index
    // default value; the edit is not yet saved.
    form->findChild<QTableWidget *>("tblAttributes")->item(5, 0)->setText("17");
    // The spy counts database notifications from here on: the line switch must save the pending
    // edit with exactly one notification.
    QSignalSpy changes(&p.project.db, &ObjectDataBase::updateNotify);
    p.page.lineHandle(1);
    QCOMPARE(p.project.db.getSubIndexDefaultValue(0, 0x2000, 1), QStringLiteral("17"));
    QCOMPARE(changes.count(), 1);
    QVERIFY(qobject_cast<EmtyTreeForm *>(p.page.treeForm()));
    QCOMPARE(p.childTexts("Manufacturer Segment"), QStringList{"0x2100 - Other line"});
}

void TestObjectDictionaryForm::changeNotificationKeepsPendingEdit()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.project.addObject(0, 0x2000, "Speed", {0, 1}, CANopen::OC_RECORD));
    p.page.lineHandle(0);
    p.page.gotoSubIndex(0x2000, 1);
    auto *form = qobject_cast<SubIndexForm *>(p.page.treeForm());
    QVERIFY(form);
    auto *value = form->findChild<QTableWidget *>("tblAttributes")->item(5, 0);
    value->setText("17");
    // Another write on the object, e.g. the late notification of an Add SubIndex.
    p.project.db.setIndexName(0, 0x2000, "Velocity");
    // The update for the object arrives while the sub-index form holds an unsaved 17: the form
    // must stay and keep the text.
    p.page.updateData(change(ObjectDataBase::IndexChanged, 0x2000));
    QCOMPARE(p.page.treeForm(), form);
    QCOMPARE(form->findChild<QTableWidget *>("tblAttributes")->item(5, 0)->text(), QStringLiteral("17"));
    // The pending value reaches the database and the renamed object keeps its new name, so neither
    // write overwrote the other.
    QCOMPARE(p.project.db.getSubIndexDefaultValue(0, 0x2000, 1), QStringLiteral("17"));
    QCOMPARE(p.project.db.getIndexName(0, 0x2000), QStringLiteral("Velocity"));
}

QTEST_MAIN(TestObjectDictionaryForm)
#include "tst_objectdictionaryform.moc"
