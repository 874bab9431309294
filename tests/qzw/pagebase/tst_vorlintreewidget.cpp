/*
 * Tests the tree widget's filter, header menu and keyboard navigation. filterTree matches column-0
 * text regardless of case. It shows each match with its ancestors expanded and its direct
 * children, and hides the rest. The expand state is saved when the filter goes from empty to one
 * character and restored when it goes back to empty. The header menu's keyboard-navigation choice
 * is stored in QSettings under the tree's object name, so init clears both settings scopes before
 * each test; with navigation on, moving the current item also activates it.
 */
#include "vorlintreewidget.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QSignalSpy>

namespace {

// root
//   Motor (expanded)
//     Speed
//       xyz limit
//     Torque
//   Battery (collapsed)
//     Voltage
struct Tree
{
    VorlinTreeWidget tree;
    // Owned by the tree, which deletes them with itself.
    QTreeWidgetItem *root, *motor, *speed, *limit, *torque, *battery, *voltage;

    Tree()
    {
        // The stored keyboard choice is keyed by this name, so every Tree shares it.
        tree.setObjectName("treeWidget");
        root = new QTreeWidgetItem(&tree, {"root"});
        motor = new QTreeWidgetItem(root, {"Motor"});
        speed = new QTreeWidgetItem(motor, {"Speed"});
        // The second column gives a test text that filtering must ignore.
        limit = new QTreeWidgetItem(speed, {"xyz limit", "second column"});
        torque = new QTreeWidgetItem(motor, {"Torque"});
        battery = new QTreeWidgetItem(root, {"Battery"});
        voltage = new QTreeWidgetItem(battery, {"Voltage"});
        root->setExpanded(true);
        motor->setExpanded(true);
    }
};

// Sets the names behind the default QSettings scope so they match the explicit scope the tests
// read.
void useProgramScope()
{
    QCoreApplication::setOrganizationName("vorlin");
    qApp->setProperty("AppNameWithVersion", "J1939Zymoplan_4.2.0");
}

QAction *keyboardAction(VorlinTreeWidget &tree)
{
    // The header's push button carries the menu; its third action is the keyboard toggle, and null
    // comes back when the button or menu is missing.
    auto *button = tree.header()->findChild<QPushButton *>();
    return button && button->menu() ? button->menu()->actions().value(2) : nullptr;
}

} // namespace

class TestVorlinTreeWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void filterKeepsStatesOfFirstCharacter();
    void twoCharactersAtOnceSaveNothing();
    void deepMatchShowsAncestors();
    void headerMenuAndStoredChoice();
    void keyboardNavigationActivates();
};

void TestVorlinTreeWidget::init()
{
    useProgramScope();
    // Both scopes are cleared so no stored choice carries over between tests.
    QSettings().clear();
    QSettings("vorlin", "J1939Zymoplan_4.2.0").clear();
}

void TestVorlinTreeWidget::filterKeepsStatesOfFirstCharacter()
{
    Tree t;
    // Only xyz limit contains x, so speed is expanded and the state from before is saved.
    t.tree.filterTree("x");
    // The state of "x" is kept; typing on does not overwrite it with the filtered state.
    t.tree.filterTree("xy");
    QVERIFY(!t.limit->isHidden() && t.speed->isExpanded());
    QVERIFY(t.battery->isHidden());
    // Clearing restores the saved state: root and motor as built, speed closed again although the
    // filter opened it.
    t.tree.filterTree("");
    QVERIFY(t.root->isExpanded());
    QVERIFY(t.motor->isExpanded());
    QVERIFY(!t.speed->isExpanded());
    QVERIFY(!t.battery->isExpanded());
    for (QTreeWidgetItem *item : {t.root, t.motor, t.speed, t.limit, t.torque, t.battery, t.voltage})
        QVERIFY(!item->isHidden());
}

void TestVorlinTreeWidget::twoCharactersAtOnceSaveNothing()
{
    Tree t;
    // No one-character step, so no state was saved.
    t.tree.filterTree("xy");
    t.tree.filterTree("");
    // Clearing then leaves these closed, even root and motor, which were expanded when built.
    for (QTreeWidgetItem *item : {t.root, t.motor, t.speed, t.battery})
        QVERIFY(!item->isExpanded());
    QVERIFY(!t.voltage->isHidden());
}

void TestVorlinTreeWidget::deepMatchShowsAncestors()
{
    Tree t;
    // Upper case still matches "xyz limit".
    t.tree.filterTree("LIMIT");
    for (QTreeWidgetItem *item : {t.root, t.motor, t.speed, t.limit})
        QVERIFY(!item->isHidden() && item->isExpanded());
    QVERIFY(t.torque->isHidden());
    QVERIFY(t.battery->isHidden());
    // Column 0 only.
    t.tree.filterTree("second");
    QVERIFY(t.limit->isHidden());
    // A match shows its direct children whatever they hold.
    t.tree.filterTree("Battery");
    QVERIFY(!t.voltage->isHidden());
    // Motor has no match below it, so it is hidden.
    QVERIFY(t.motor->isHidden());
}

void TestVorlinTreeWidget::headerMenuAndStoredChoice()
{
    {
        Tree t;
        t.tree.addHeaderMenu();
        QAction *keyboard = keyboardAction(t.tree);
        QVERIFY(keyboard);
        QCOMPARE(keyboard->text(), QStringLiteral("Keyboard navigation"));
        QVERIFY(keyboard->isCheckable());
        // Off by default, with the settings cleared.
        QVERIFY(!keyboard->isChecked());
        QVERIFY(!t.tree.keyboardNavigationEnabled());
        keyboard->setChecked(true);
        QVERIFY(t.tree.keyboardNavigationEnabled());
    }
    // The first tree is gone here; its choice outlives it in the settings.
    QSettings settings("vorlin", "J1939Zymoplan_4.2.0");
    QCOMPARE(settings.value("Env/treeWidget_KeyboardNav").toBool(), true);

    // Another tree of the same name starts with it on.
    Tree other;
    other.tree.addHeaderMenu();
    QVERIFY(other.tree.keyboardNavigationEnabled());
    QVERIFY(keyboardAction(other.tree)->isChecked());

    other.motor->setExpanded(false);
    // Expands every item, motor included after it was collapsed.
    other.tree.expandTree(false);
    QVERIFY(other.motor->isExpanded() && other.battery->isExpanded());
    other.tree.collapseTree(false);
    // Collapsing reaches the top-level root.
    QVERIFY(!other.root->isExpanded());
}

void TestVorlinTreeWidget::keyboardNavigationActivates()
{
    Tree t;
    t.tree.show();
    // Key events need a shown, exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(&t.tree));
    t.tree.setCurrentItem(t.root);
    QSignalSpy activated(&t.tree, &QTreeWidget::itemActivated);
    t.tree.setFocus();
    // Down moves from root to its first child, motor.
    QTest::keyClick(&t.tree, Qt::Key_Down);
    QCOMPARE(t.tree.currentItem(), t.motor);
    // Without keyboard navigation, moving does not activate.
    QCOMPARE(activated.count(), 0);

    t.tree.setKeyboardNavigation(true);
    QTest::keyClick(&t.tree, Qt::Key_Down);
    QCOMPARE(activated.count(), 1);
    // The activated item is the new current one, speed, in column 0.
    QCOMPARE(activated.first().at(0).value<QTreeWidgetItem *>(), t.speed);
    QCOMPARE(activated.first().at(1).toInt(), 0);
}

QTEST_MAIN(TestVorlinTreeWidget)
#include "tst_vorlintreewidget.moc"
