/*
 * Checks GuiHelper's static helpers: saving widget state to an INI group keyed by object name and
 * restoring it, application-scope settings, picking a combo entry by its data, bold labels,
 * centred and non-blocking message boxes, a reusable context menu, accessible names and tooltips
 * for cut-off tree text. Form holds one widget of each handled kind plus ones that must be
 * skipped: an ExcludeSaving property, read-only, no object name, and a non-checkable group box.
 * roundTrip saves one Form, checks which keys reach the file, then restores into a fresh Form and
 * compares the values. DialogAnswerer answers the modal message box so that the blocking call can
 * return inside the test.
 */
#include "dialoganswerer.h"
#include "guihelper.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QTest>
#include <QSignalSpy>

// Stands in for the hex editor of the QHexEdit library: same class name, same property.
class QHexEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QByteArray data READ data WRITE setData)

public:
    using QWidget::QWidget;
    QByteArray data() const { return bytes; }
    void setData(const QByteArray &data) { bytes = data; }

private:
    QByteArray bytes;
};

namespace {

// A form with one widget of every kind the helper handles, and some it must leave alone.
struct Form
{
    // Declared first so it exists when the following initialisers create children with it as
    // parent; those children are deleted along with it.
    QWidget widget;
    QLineEdit *name = new QLineEdit(&widget);
    QLineEdit *excluded = new QLineEdit(&widget);
    QLineEdit *readOnly = new QLineEdit(&widget);
    QLineEdit *unnamed = new QLineEdit(&widget);
    QCheckBox *check = new QCheckBox(&widget);
    QSpinBox *spin = new QSpinBox(&widget);
    QComboBox *withData = new QComboBox(&widget);
    QComboBox *withText = new QComboBox(&widget);
    QHexEdit *hex = new QHexEdit(&widget);
    QPlainTextEdit *plain = new QPlainTextEdit(&widget);
    QGroupBox *checkable = new QGroupBox(&widget);
    QGroupBox *plainGroup = new QGroupBox(&widget);
    QTableWidget *table = new QTableWidget(2, 3, &widget);

    Form()
    {
        name->setObjectName("edtName");
        excluded->setObjectName("edtExcluded");
        // Set to false, the field is still left out of the file (see roundTrip), so in this case
        // having the property is enough to skip it.
        excluded->setProperty("ExcludeSaving", false);
        readOnly->setObjectName("edtReadOnly");
        readOnly->setReadOnly(true);
        check->setObjectName("chkOption");
        spin->setObjectName("spinCount");
        spin->setRange(0, 1000);
        withData->setObjectName("cbData");
        withData->addItem("one", 10);
        withData->addItem("two", 20);
        withData->addItem("three", 30);
        withText->setObjectName("cbText");
        withText->addItems({"a", "b", "c"});
        hex->setObjectName("hexData");
        plain->setObjectName("txtNotes");
        checkable->setObjectName("grpCheckable");
        checkable->setCheckable(true);
        plainGroup->setObjectName("grpPlain");
        table->setObjectName("tblValues");
        // The table is saved only because of this property; cells hold items in column 0, a line
        // edit at (0,1) and a combo at (0,2).
        table->setProperty("SaveTable", true);
        for (int row = 0; row < 2; ++row)
            table->setItem(row, 0, new QTableWidgetItem(QString("item%1").arg(row)));
        table->setCellWidget(0, 1, new QLineEdit("edit0"));
        auto *cellCombo = new QComboBox;
        cellCombo->addItems({"x", "y"});
        table->setCellWidget(0, 2, cellCombo);
    }
};

} // namespace

class TestGuiHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void roundTrip();
    void missingGroupChangesNothing();
    void comboDataWinsAndUnknownDataClears();
    void groupBoxRestoreEmitsClicked();
    void tableWithFewerRows();
    void applicationScope();
    void setComboboxValue_data();
    void setComboboxValue();
    void makeLabelBold();
    void showMessageBoxCentres();
    void nonBlockingMessageBox();
    void reusableMenuKeepsOwnersActionsOnTheBus();
    void accessibleLabelOfCombo();
    void clearButtonIsNamed();
    void cutTextShowsAsToolTip_data();
    void cutTextShowsAsToolTip();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString file() const { return dir->filePath("state.ini"); }
};

void TestGuiHelper::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

void TestGuiHelper::roundTrip()
{
    {
        Form form;
        form.name->setText("motor");
        form.excluded->setText("not kept");
        form.readOnly->setText("not kept");
        form.unnamed->setText("not kept");
        form.check->setCheckState(Qt::Checked);
        form.spin->setValue(42);
        form.withData->setCurrentIndex(1);
        form.withText->setCurrentIndex(2);
        form.hex->setData(QByteArray::fromHex("00ff10"));
        form.plain->setPlainText("line 1\nline 2");
        form.checkable->setChecked(false);
        form.table->item(1, 0)->setText("changed");
        // Saved inside this block so the saving form is gone before the file is read back and
        // restored.
        GuiHelper::saveSettings(&form.widget, "Dialog", file());
    }
    QSettings stored(file(), QSettings::IniFormat);
    const QStringList keys = stored.allKeys();
    // A combo with item data is stored under its name plus "_data" instead of its plain name; the
    // checkable group box is stored but the plain one is not; table cells are stored as
    // group/table/row/column with Type and Value, and the combo cell is not stored.
    for (const char *key : {"Dialog/edtName", "Dialog/chkOption", "Dialog/spinCount", "Dialog/cbData_data",
                            "Dialog/cbText", "Dialog/hexData", "Dialog/txtNotes", "Dialog/grpCheckable",
                            "Dialog/tblValues/0/0/Type", "Dialog/tblValues/0/1/Value", "Dialog/tblValues/1/0/Value"})
        QVERIFY2(keys.contains(key), key);
    for (const char *key : {"Dialog/edtExcluded", "Dialog/edtReadOnly", "Dialog/cbData", "Dialog/grpPlain",
                            "Dialog/tblValues/0/2/Type", "Dialog/tblValues/1/1/Type"})
        QVERIFY2(!keys.contains(key), key);
    // Type 1 marks the line-edit cell and type 0 an item cell.
    QCOMPARE(stored.value("Dialog/tblValues/0/1/Type").toInt(), 1);
    QCOMPARE(stored.value("Dialog/tblValues/1/0/Type").toInt(), 0);

    // The fresh form starts with its own values; skipped fields keep them ("stays") or stay empty.
    Form form;
    form.excluded->setText("stays");
    QVERIFY(GuiHelper::restoreSettings(&form.widget, "Dialog", file()));
    QCOMPARE(form.name->text(), QStringLiteral("motor"));
    QCOMPARE(form.excluded->text(), QStringLiteral("stays"));
    QCOMPARE(form.readOnly->text(), QString());
    QCOMPARE(form.unnamed->text(), QString());
    QCOMPARE(form.check->checkState(), Qt::Checked);
    QCOMPARE(form.spin->value(), 42);
    QCOMPARE(form.withData->currentIndex(), 1);
    QCOMPARE(form.withText->currentText(), QStringLiteral("c"));
    QCOMPARE(form.hex->data(), QByteArray::fromHex("00ff10"));
    QCOMPARE(form.plain->toPlainText(), QStringLiteral("line 1\nline 2"));
    QCOMPARE(form.checkable->isChecked(), false);
    QCOMPARE(form.table->item(1, 0)->text(), QStringLiteral("changed"));
    QCOMPARE(qobject_cast<QLineEdit *>(form.table->cellWidget(0, 1))->text(), QStringLiteral("edit0"));
}

void TestGuiHelper::missingGroupChangesNothing()
{
    Form saved;
    saved.name->setText("motor");
    GuiHelper::saveSettings(&saved.widget, "Dialog", file());

    Form form;
    form.name->setText("mine");
    // The group name is case-sensitive: "dialog" does not find "Dialog", so the call returns false
    // and changes nothing.
    QVERIFY(!GuiHelper::restoreSettings(&form.widget, "dialog", file()));
    QCOMPARE(form.name->text(), QStringLiteral("mine"));
}

void TestGuiHelper::comboDataWinsAndUnknownDataClears()
{
    QSettings settings(file(), QSettings::IniFormat);
    // With both keys present the data key wins (30 selects "three" over "one"); a "_data" value
    // that no entry carries clears the combo to index -1.
    settings.setValue("G/cbData_data", 30);
    settings.setValue("G/cbData", "one");
    settings.setValue("G/cbText_data", "nothing carries this");
    settings.sync();

    Form form;
    // An empty file name with an explicit QSettings object reads from that object.
    QVERIFY(GuiHelper::restoreSettings(&form.widget, "G", QString(), &settings));
    QCOMPARE(form.withData->currentText(), QStringLiteral("three"));
    QCOMPARE(form.withText->currentIndex(), -1);
}

void TestGuiHelper::groupBoxRestoreEmitsClicked()
{
    QSettings settings(file(), QSettings::IniFormat);
    // Restoring a checkable group emits clicked with the restored state, so connected slots
    // follow; the plain group ignores its key and is not made checkable.
    settings.setValue("G/grpCheckable", false);
    settings.setValue("G/grpPlain", true);
    Form form;
    form.checkable->setChecked(true);
    QSignalSpy clicked(form.checkable, &QGroupBox::clicked);
    QSignalSpy plainClicked(form.plainGroup, &QGroupBox::clicked);
    GuiHelper::restoreSettings(&form.widget, "G", QString(), &settings);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toBool(), false);
    QCOMPARE(plainClicked.count(), 0);
    QVERIFY(!form.plainGroup->isCheckable());
}

void TestGuiHelper::tableWithFewerRows()
{
    {
        Form form;
        form.table->setRowCount(3);
        form.table->setItem(2, 0, new QTableWidgetItem("third"));
        form.table->item(0, 0)->setText("first");
        GuiHelper::saveSettings(&form.widget, "G", file());
    }
    Form form;
    // Saved with 3 rows, restored into 1: the table is not grown and only row 0 is filled.
    form.table->setRowCount(1);
    GuiHelper::restoreSettings(&form.widget, "G", file());
    QCOMPARE(form.table->rowCount(), 1);
    QCOMPARE(form.table->item(0, 0)->text(), QStringLiteral("first"));

    QSettings settings(file(), QSettings::IniFormat);
    // With row 1's keys removed, restore leaves row 1's existing item untouched.
    settings.remove("G/tblValues/1");
    settings.sync();
    Form more;
    more.table->item(1, 0)->setText("kept");
    GuiHelper::restoreSettings(&more.widget, "G", file());
    QCOMPARE(more.table->item(1, 0)->text(), QStringLiteral("kept"));
}

void TestGuiHelper::applicationScope()
{
    // The organization name and the application's "AppNameWithVersion" property select the
    // settings scope, which the direct QSettings read below confirms; a missing key yields an
    // invalid QVariant.
    QCoreApplication::setOrganizationName("vorlin");
    qApp->setProperty("AppNameWithVersion", "J1939Zymoplan_4.2.0");
    GuiHelper::saveSetting("Geometry", "width", 640);
    QCOMPARE(GuiHelper::restoreSetting("Geometry", "width").toInt(), 640);
    QCOMPARE(QSettings("vorlin", "J1939Zymoplan_4.2.0").value("Geometry/width").toInt(), 640);
    QVERIFY(!GuiHelper::restoreSetting("Geometry", "height").isValid());
}

void TestGuiHelper::setComboboxValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("current");
    // For a missing value the index is 3, the item count here, and the current index stays at 2.
    QTest::newRow("found") << QVariant(20) << true << 1 << 1;
    QTest::newRow("unknown") << QVariant(99) << false << 3 << 2;
}

void TestGuiHelper::setComboboxValue()
{
    QFETCH(QVariant, value);
    QFETCH(bool, found);
    QFETCH(int, index);
    QFETCH(int, current);
    Form form;
    form.withData->setCurrentIndex(2);
    int result = -7;
    QCOMPARE(GuiHelper::setComboboxValue(form.withData, value, &result), found);
    QCOMPARE(result, index);
    QCOMPARE(form.withData->currentIndex(), current);
    result = -7;
    // A null combo returns false without touching the index.
    QVERIFY(!GuiHelper::setComboboxValue(nullptr, value, &result));
    QCOMPARE(result, -7);
}

void TestGuiHelper::makeLabelBold()
{
    QLabel label("x");
    GuiHelper::makeLabelBold(&label, true);
    QCOMPARE(label.font().weight(), QFont::Bold);
    GuiHelper::makeLabelBold(&label, false);
    QCOMPARE(label.font().weight(), QFont::Normal);
}

void TestGuiHelper::showMessageBoxCentres()
{
    QWidget parent;
    parent.setGeometry(100, 100, 800, 600);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // The answerer records the box and clicks No from inside its modal loop, so showMessageBox
    // returns No.
    DialogAnswerer answerer;
    QRect placed;
    answerer.answerWith([&placed](QWidget *box) {
        placed = QRect(box->pos(), box->size());
        static_cast<QMessageBox *>(box)->button(QMessageBox::No)->click();
    });
    const int result = GuiHelper::showMessageBox(&parent, "Title", "Text", "More", QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::Warning);
    QCOMPARE(result, int(QMessageBox::No));
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Title"));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Text"));
    QCOMPARE(answerer.seen().first().informativeText, QStringLiteral("More"));
    // The box is centred on the parent's 800x600 area, measured from the parent's position: half
    // width 400, half height 300, minus half the box size.
    QCOMPARE(placed.x(), parent.pos().x() + 400 - placed.width() / 2);
    QCOMPARE(placed.y(), parent.pos().y() + 300 - placed.height() / 2);
}

void TestGuiHelper::nonBlockingMessageBox()
{
    // With no parent the call returns -1 and leaves no message box visible; with a parent the box
    // becomes a visible, non-modal child centred like the modal one.
    QCOMPARE(GuiHelper::showNonBlockingMessageBox(nullptr, "T", "X", "", QMessageBox::Ok, QMessageBox::Information), -1);
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMessageBox *>(top) || !top->isVisible());

    QWidget parent;
    parent.setGeometry(100, 100, 800, 600);
    parent.show();
    QCOMPARE(GuiHelper::showNonBlockingMessageBox(&parent, "T", "X", "", QMessageBox::Ok, QMessageBox::Information), -1);
    auto *box = parent.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->x(), parent.pos().x() + 400 - box->width() / 2);
}

void TestGuiHelper::reusableMenuKeepsOwnersActionsOnTheBus()
{
    QWidget owner;
    // The shared action is owned by the owner, so it outlives menu resets; the action the menu
    // creates itself is deleted on the next reusableMenu call, which the QPointer detects.
    auto *shared = new QAction(QStringLiteral("Add PGN"), &owner);
    QMenu *first = GuiHelper::reusableMenu(&owner, QStringLiteral("treeMenu"));
    first->addAction(shared);
    QPointer<QAction> own = first->addAction(QStringLiteral("Remove PGN 65296"));
    QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(first)->child(0);
    QVERIFY(entry);
    QCOMPARE(entry->text(QAccessible::Name), QStringLiteral("Add PGN"));

    // The next popup: the same menu, emptied of its own actions, the owner's kept.
    QMenu *second = GuiHelper::reusableMenu(&owner, QStringLiteral("treeMenu"));
    QCOMPARE(second, first);
    QVERIFY(second->actions().isEmpty());
    QVERIFY(!own);
    QCOMPARE(shared->parent(), &owner);
    second->addAction(shared);
    // The shared action's entry belongs to the menu on screen, so screen readers list it.
    QAccessibleInterface *again = QAccessible::queryAccessibleInterface(second)->child(0);
    QVERIFY(again && again->isValid());
    QCOMPARE(again->text(QAccessible::Name), QStringLiteral("Add PGN"));
    QVERIFY(again->parent());
    QCOMPARE(again->parent()->object(), second);
    // The menu is kept per owner: a different owner with the same name gets another menu.
    QCOMPARE(GuiHelper::reusableMenu(new QWidget(&owner), QStringLiteral("treeMenu")) == first, false);
}

void TestGuiHelper::accessibleLabelOfCombo()
{
    // A combo box names itself by its entry on Linux: its label must reach the bus elsewhere.
    QComboBox combo;
    combo.addItem(QStringLiteral("Read Only"));
    // For the combo the label goes to Description while Value keeps the entry text; the spin box
    // gets it as its Name.
    GuiHelper::setAccessibleLabel(&combo, QStringLiteral("Access Type"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&combo);
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Access Type"));
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("Read Only"));

    QSpinBox spin;
    GuiHelper::setAccessibleLabel(&spin, QStringLiteral("Node-Id"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&spin)->text(QAccessible::Name), QStringLiteral("Node-Id"));
}

void TestGuiHelper::clearButtonIsNamed()
{
    QLineEdit edit;
    GuiHelper::enableClearButton(&edit, QStringLiteral("Clear filter"));
    QVERIFY(edit.isClearButtonEnabled());
    const QList<QToolButton *> buttons = edit.findChildren<QToolButton *>();
    // The clear button is the edit's single QToolButton child, and the label becomes its
    // accessible name.
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(QAccessible::queryAccessibleInterface(buttons.first())->text(QAccessible::Name),
             QStringLiteral("Clear filter"));
}

void TestGuiHelper::cutTextShowsAsToolTip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("ownToolTip");
    QTest::addColumn<QString>("shown");
    const QString text = QStringLiteral("TP.CM BAM/CMDT Connection Management");
    // At width 60 the text is cut and its full form is shown as tooltip; at 600 it fits and no
    // tooltip appears; an item's own tooltip is shown instead of the full text.
    QTest::newRow("cut") << 60 << QString() << text;
    QTest::newRow("fits") << 600 << QString() << QString();
    QTest::newRow("own tooltip kept") << 60 << QStringLiteral("PGN 0xEC00") << QString();
}

void TestGuiHelper::cutTextShowsAsToolTip()
{
    QFETCH(int, width);
    QFETCH(QString, ownToolTip);
    QFETCH(QString, shown);
    QTreeWidget tree;
    tree.setColumnCount(1);
    auto *item = new QTreeWidgetItem(&tree, {QStringLiteral("TP.CM BAM/CMDT Connection Management")});
    item->setToolTip(0, ownToolTip);
    // Installed before sizing and showing, so the cut check uses the final column width.
    GuiHelper::showCutTextAsToolTip(&tree);
    tree.resize(width, 200);
    tree.setColumnWidth(0, width - 10);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // Hides any tooltip left over from an earlier data row.
    QToolTip::hideText();

    const QPoint at = tree.visualItemRect(item).center();
    // The help event goes to the viewport at the item's centre, where the view handles item
    // tooltips.
    QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree.viewport(), &help);
    // The view's own handling shows an item's own tooltip; the filter adds none then.
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), shown.isEmpty() ? ownToolTip : shown);
    QToolTip::hideText();
}

QTEST_MAIN(TestGuiHelper)
#include "tst_guihelper.moc"
