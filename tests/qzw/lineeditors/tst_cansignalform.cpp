/*
 * Tests the raw-CAN line editor page and its add-CAN-ID dialog against a new one-line RawCAN
 * project that init builds again for each test and cleanup tears down. Tests find widgets by
 * object name and call the page's private slots by name through QMetaObject::invokeMethod. A
 * DialogAnswerer answers message boxes and the dialog's exec, and the tests compare the titles and
 * texts it records. show() refills the CAN-ID tree and clicks one entry, so the element table is
 * loaded before a test edits it.
 */
#include "addcaniddialog.h"
#include "cansignalform.h"
#include "dialoganswerer.h"
#include "linefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>
#include <QSignalSpy>

class TestCANSignalForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dialogKeepsFieldsInStep_data();
    void dialogKeepsFieldsInStep();
    void dialogOkGivesExtendedTransmit();
    void dialogRange_data();
    void dialogRange();
    void emptyLineAndExtendedReceive();
    void addRefusesDuplicate();
    void cycleTimeAutomaticBase_data();
    void cycleTimeAutomaticBase();
    void editMenuIsNotSupported();
    void elementsBandsAndStatistics();
    void addSignal();
    void duplicatePositionRefills();
    void mvBoxStoresImplementation();
    void earlyCanIdChangeBuildsTree();
    void unlistedDataTypeSurvivesSave();
    void orderBeyondAByteIsKept();

private:
    QTreeWidgetItem *branchItem(int branch, quint32 id) const;
    void show(int branch, quint32 id);
    QTableWidget *elements() const { return page->findChild<QTableWidget *>("tableDataElement"); }
    QCheckBox *mv(int row) const { return elements()->cellWidget(row, 3)->findChild<QCheckBox *>(); }
    void addElements(quint32 id, quint8 direction, const QList<quint16> &types);

    std::unique_ptr<ObjectDataBase> db;
    std::unique_ptr<CANSignalForm> page;
};

void TestCANSignalForm::init()
{
    db = newLineProject(LineType::RawCAN);
    QVERIFY(db);
    page = std::make_unique<CANSignalForm>();
    page->setDatabase(db.get());
    page->lineHandle(0);
}

void TestCANSignalForm::cleanup()
{
    // The page goes first because it was given a raw pointer to the database in init.
    page.reset();
    db.reset();
}

QTreeWidgetItem *TestCANSignalForm::branchItem(int branch, quint32 id) const
{
    // Top-level item 0 is the transmit branch and 1 the receive branch. Children are matched by
    // the CAN-ID key stored in column 0's UserRole, and nullptr is returned when no child matches.
    QTreeWidgetItem *root = page->findChild<QTreeWidget *>("treeWidget")->topLevelItem(branch);
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->data(0, Qt::UserRole).toUInt() == id)
            return root->child(i);
    return nullptr;
}

void TestCANSignalForm::show(int branch, quint32 id)
{
    // The refill is what picks up records that tests added straight to the database.
    page->fillCANIDTree();
    QTreeWidgetItem *item = branchItem(branch, id);
    QVERIFY(item);
    page->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(item);
    // invokeMethod with a name returns false instead of failing the test when no slot has that
    // name, so a renamed slot is not caught here.
    QMetaObject::invokeMethod(page.get(), "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, item), Q_ARG(int, 0));
}

void TestCANSignalForm::addElements(quint32 id, quint8 direction, const QList<quint16> &types)
{
    // Elements get order numbers 0, 1, 2… and bit positions eight apart: types {5, 102, 102, 6}
    // land at bits 0, 8, 16 and 24.
    quint16 position = 0;
    for (int i = 0; i < types.size(); ++i) {
        ObjectDataBase::SPN element = spnRecord(QStringLiteral("e%1").arg(i), types.at(i), 0);
        element.pos = quint8(i);
        element.slot_df = position;
        position += 8;
        QVERIFY(db->addDataElement(0, id, direction, quint32(i), element));
    }
}

void TestCANSignalForm::dialogKeepsFieldsInStep_data()
{
    // decimal is the spin box value after the hex is typed. It stays at the 5 set beforehand when
    // the text is out of range or not hex. shown is the line edit text afterwards: lower-cased
    // when the value was taken, left as typed otherwise.
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("decimal");
    QTest::addColumn<QString>("shown");
    QTest::newRow("7FF") << "7FF" << 2047 << "7ff";
    QTest::newRow("highest") << "1FFFFFFF" << 536870911 << "1fffffff";
    // Outside the range the identifier stays as it was; OK refuses the typed text by name.
    QTest::newRow("above 29 bits") << "20000000" << 5 << "20000000";
    QTest::newRow("beyond 32 bits") << "180000000" << 5 << "180000000";
    QTest::newRow("no hex") << "xyz" << 5 << "xyz";
}

void TestCANSignalForm::dialogKeepsFieldsInStep()
{
    QFETCH(QString, hex);
    QFETCH(int, decimal);
    QFETCH(QString, shown);
    AddCANIDDialog dialog;
    auto *spin = dialog.findChild<QSpinBox *>("spCANID");
    auto *edit = dialog.findChild<QLineEdit *>("leSPN");
    spin->setValue(5);
    edit->setText(hex);
    QCOMPARE(spin->value(), decimal);
    QCOMPARE(edit->text(), shown);
    // The spin box writes its value back as lower-case hex: 123 becomes "7b".
    spin->setValue(123);
    QCOMPARE(edit->text(), QStringLiteral("7b"));
}

void TestCANSignalForm::dialogOkGivesExtendedTransmit()
{
    // The answer has to be queued before exec, because exec blocks until the callback clicks OK.
    DialogAnswerer answerer;
    AddCANIDDialog dialog;
    dialog.setTransmit(false);
    answerer.answerWith([](QWidget *widget) {
        widget->findChild<QSpinBox *>("spCANID")->setValue(0x123);
        widget->findChild<QCheckBox *>("cbExtended")->setChecked(true);
        widget->findChild<QRadioButton *>("rbTx")->setChecked(true);
        widget->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    uchar direction = 0;
    // 0x123 with extended checked comes back as 0x20000000 | 0x123. The direction follows the
    // chosen rbTx, not the earlier setTransmit(false).
    QCOMPARE(dialog.getCANID(direction), quint32(0x20000123));
    QCOMPARE(direction, TX);
}

// OK refuses an identifier outside its range, naming it, and the dialog stays open: 29 bits,
// and 11 bits while "extended" is not checked.
void TestCANSignalForm::dialogRange_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<quint32>("identifier");
    QTest::addColumn<QString>("refusal");
    // A refusal reads as the range's name, the typed text in quotes (with 0x added when it parses
    // as hex: "0x1ffff", but "xyz" as typed) and the range sentence. Text above 29 bits or not hex
    // is judged against the extended range even with the box unchecked; within 29 bits the
    // checkbox picks the range.
    const QString standard = QStringLiteral("; the value must be a number from 0 to 0x7FF (0 to 2047).");
    const QString extended = QStringLiteral("; the value must be a number from 0 to 0x1FFFFFFF (0 to 536870911).");
    QTest::newRow("standard above 11 bits")
        << "1ffff" << false << 0u << QStringLiteral("Standard CAN-ID (11-bit): \"0x1ffff\" is refused") + standard;
    QTest::newRow("standard one above") << "800" << false << 0u
                                        << QStringLiteral("Standard CAN-ID (11-bit): \"0x800\" is refused") + standard;
    QTest::newRow("above 29 bits") << "20000000" << true << 0u
                                   << QStringLiteral("Extended CAN-ID (29-bit): \"0x20000000\" is refused") + extended;
    QTest::newRow("above 29 bits, not extended")
        << "20000000" << false << 0u << QStringLiteral("Extended CAN-ID (29-bit): \"0x20000000\" is refused") + extended;
    QTest::newRow("no hex") << "xyz" << false << 0u
                            << QStringLiteral("Extended CAN-ID (29-bit): \"xyz\" is refused") + extended;
    QTest::newRow("standard highest") << "7ff" << false << 0x7FFu << QString();
    // Accepted extended values carry extendedBit. The "0x10" row shows the field also takes a
    // typed 0x prefix.
    QTest::newRow("extended") << "1ffff" << true << (0x1FFFFu | AddCANIDDialog::extendedBit) << QString();
    QTest::newRow("extended highest") << "1FFFFFFF" << true << (0x1FFFFFFFu | AddCANIDDialog::extendedBit) << QString();
    QTest::newRow("small extended") << "0x10" << true << (0x10u | AddCANIDDialog::extendedBit) << QString();
}

void TestCANSignalForm::dialogRange()
{
    QFETCH(QString, hex);
    QFETCH(bool, extended);
    QFETCH(quint32, identifier);
    QFETCH(QString, refusal);
    AddCANIDDialog dialog;
    dialog.show();
    dialog.findChild<QLineEdit *>("leSPN")->setText(hex);
    dialog.findChild<QCheckBox *>("cbExtended")->setChecked(extended);
    // Created after the field is filled, so it only records what the OK click brings up.
    DialogAnswerer answerer;
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    uchar direction = 0;
    if (refusal.isEmpty()) {
        QCOMPARE(answerer.count(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.getCANID(direction), identifier);
        return;
    }
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().at(0).text, refusal);
    // A refusal leaves the dialog open for another try.
    QVERIFY(dialog.isVisible());
}

void TestCANSignalForm::emptyLineAndExtendedReceive()
{
    auto *tree = page->findChild<QTreeWidget *>("treeWidget");
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Transmit CAN-IDs"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Receive CAN-IDs"));
    // On an empty line the transmit branch has no children, and both branches start collapsed.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    QVERIFY(!tree->topLevelItem(0)->isExpanded());
    QVERIFY(!tree->topLevelItem(1)->isExpanded());

    ObjectDataBase::CANID record;
    record.name = QStringLiteral("Motor");
    record.direction = RX;
    // Key 0x3FFFFFFF is the 29-bit value 0x1FFFFFFF with the 0x20000000 flag set. The tree stores
    // the full key, while the texts show only the 536870911 part.
    QVERIFY(db->addCANID(0, 0x3FFFFFFF, record));
    show(1, 0x3FFFFFFF);
    QTreeWidgetItem *item = branchItem(1, 0x3FFFFFFF);
    QVERIFY(item->text(0).startsWith("ID ext 536870911 (0x1fffffff) - Motor"));
    QCOMPARE(item->foreground(0).color(), QColor(Qt::darkGreen));
    QCOMPARE(page->findChild<QLabel *>("lblCANIDNumber")->text(), QStringLiteral("536870911 / 0x1fffffff"));
    QVERIFY(page->findChild<QCheckBox *>("cbExt")->isChecked());
    // Index 1 of the direction combo is receive, matching the RX record.
    QCOMPARE(page->findChild<QComboBox *>("cbDirection")->currentIndex(), 1);
}

void TestCANSignalForm::addRefusesDuplicate()
{
    ObjectDataBase::CANID record;
    record.direction = RX;
    QVERIFY(db->addCANID(0, 0x100, record));
    DialogAnswerer answerer;
    // Each add answers the dialog with ID 0x100, transmit, and a name with quotes and a semicolon,
    // which must be stored exactly as typed.
    const auto add = [&]() {
        answerer.answerWith([](QWidget *widget) {
            widget->findChild<QLineEdit *>("leSPN")->setText("100");
            widget->findChild<QLineEdit *>("edtName")->setText("it's \"x\"; y");
            widget->findChild<QRadioButton *>("rbTx")->setChecked(true);
            widget->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        QMetaObject::invokeMethod(page.get(), "addCANIDSlot");
    };
    add();
    QVERIFY(db->hasCANID(0, 0x100, TX));
    QCOMPARE(db->getCANIDName(0, 0x100, TX), QStringLiteral("it's \"x\"; y"));
    add();
    // Three boxes in all: the first add's dialog, the second add's dialog, then the duplicate
    // refusal. QTRY_ waits for the last one, which may appear from the event loop.
    QTRY_COMPARE(answerer.count(), 3);
    QCOMPARE(answerer.seen().at(2).title, QStringLiteral("This CAN-ID already exists in the project."));
    QCOMPARE(answerer.seen().at(2).text, QStringLiteral("The CAN-ID has not been added."));
}

void TestCANSignalForm::cycleTimeAutomaticBase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    // The cycle-time cell is read with automatic base: "0x10" is hex 16, a leading zero makes
    // "010" octal 8, and text that is not a number stores 0.
    QTest::newRow("hex") << "0x10" << 16;
    QTest::newRow("octal") << "010" << 8;
    QTest::newRow("no number") << "fast" << 0;
}

void TestCANSignalForm::cycleTimeAutomaticBase()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    ObjectDataBase::CANID record;
    record.direction = TX;
    record.cycletime_ms = 100;
    QVERIFY(db->addCANID(0, 0x123, record));
    show(0, 0x123);
    page->findChild<QTableWidget *>("tableWidget")->item(0, 0)->setText(typed);
    page->saveData();
    QVERIFY(db->getCANID(0, 0x123, TX, record));
    QCOMPARE(int(record.cycletime_ms), stored);
    // Leaving the page again, with nothing changed since, writes the CAN-ID no second time.
    QSignalSpy changes(db.get(), &ObjectDataBase::updateNotify);
    page->saveData();
    for (const QList<QVariant> &arguments : std::as_const(changes))
        QVERIFY(arguments.first().value<ObjectDataBase::ChangeSet>().type != ObjectDataBase::CANIDChanged);
}

void TestCANSignalForm::editMenuIsNotSupported()
{
    DialogAnswerer answerer;
    // Copy is one of the edit actions; the page answers it with a single message box and does
    // nothing else.
    page->handleEditAction(BaseMainForm::Copy);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("This action is not supported in this form."));
}

void TestCANSignalForm::elementsBandsAndStatistics()
{
    ObjectDataBase::CANID record;
    record.direction = TX;
    QVERIFY(db->addCANID(0, 0x200, record));
    addElements(0x200, TX, {5, 102, 102, 6});
    show(0, 0x200);
    // Rows 0 and 3 (types 5 and 6) get the green band and rows 1 and 2 (type 102) the blue one;
    // the label then sums all four elements.
    const QColor green(220, 254, 220), blue(220, 220, 254);
    QCOMPARE(elements()->item(0, 0)->background().color(), green);
    QCOMPARE(elements()->item(1, 0)->background().color(), blue);
    QCOMPARE(elements()->item(2, 0)->background().color(), blue);
    QCOMPARE(elements()->item(3, 0)->background().color(), green);
    QVERIFY(page->findChild<QLabel *>("lblTotalLength")->text().startsWith("4 signals, 32 bits, 4 bytes"));
}

void TestCANSignalForm::addSignal()
{
    ObjectDataBase::CANID record;
    record.direction = TX;
    QVERIFY(db->addCANID(0, 0x200, record));
    show(0, 0x200);
    // A new element on an empty CAN-ID gets type 5, bit 0 and implementation 2, and is stored
    // under order 0.
    QMetaObject::invokeMethod(page.get(), "addDataElementSlot");
    ObjectDataBase::SPN element;
    QVERIFY(db->getDataElement(0, 0x200, TX, 0, element));
    QCOMPARE(element.datatype, quint16(5));
    QCOMPARE(element.slot_df, quint16(0));
    QCOMPARE(element.implementation, quint8(2));

    QVERIFY(db->addCANID(0, 0x201, record));
    // With 64 elements already there, the add slot stores nothing, so 64 is the most this page
    // adds to one CAN-ID.
    addElements(0x201, TX, QList<quint16>(64, 5));
    show(0, 0x201);
    QMetaObject::invokeMethod(page.get(), "addDataElementSlot");
    QCOMPARE(db->getDataElementList(0, 0x201, TX).size(), 64);
}

void TestCANSignalForm::duplicatePositionRefills()
{
    ObjectDataBase::CANID record;
    record.direction = TX;
    QVERIFY(db->addCANID(0, 0x200, record));
    addElements(0x200, TX, {5, 5, 5});
    show(0, 0x200);
    QSignalSpy changes(db.get(), &ObjectDataBase::updateNotify);
    // Bit 0 in row 2 clashes with row 0's element, so the page puts the stored 16 back in the cell
    // and writes nothing to the database.
    elements()->item(2, 0)->setText(QStringLiteral("0"));
    QCOMPARE(elements()->item(2, 0)->text(), QStringLiteral("16"));
    QCOMPARE(changes.count(), 0);
}

void TestCANSignalForm::mvBoxStoresImplementation()
{
    ObjectDataBase::CANID record;
    record.direction = TX;
    QVERIFY(db->addCANID(0, 0x200, record));
    addElements(0x200, TX, {5, 5});
    show(0, 0x200);
    ObjectDataBase::SPN element;
    // The MV box in column 3 switches only its own row between implementation 2 and 0, and column
    // 4's text turns white while it is 0.
    mv(1)->click();
    QVERIFY(db->getDataElement(0, 0x200, TX, 1, element));
    QCOMPARE(element.implementation, quint8(0));
    QCOMPARE(elements()->item(1, 4)->foreground().color(), QColor(255, 255, 255));
    mv(1)->click();
    QVERIFY(db->getDataElement(0, 0x200, TX, 1, element));
    QCOMPARE(element.implementation, quint8(2));
    QVERIFY(db->getDataElement(0, 0x200, TX, 0, element));
    QCOMPARE(element.implementation, quint8(2));
}

void TestCANSignalForm::earlyCanIdChangeBuildsTree()
{
    // This page was never given a line, yet a CANIDChanged arriving first still builds the tree
    // with the new entry on the transmit branch.
    CANSignalForm fresh;
    fresh.setDatabase(db.get());
    ObjectDataBase::CANID record;
    record.direction = TX;
    record.name = QStringLiteral("early");
    QVERIFY(db->addCANID(0, 0x300, record));
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::CANIDChanged;
    change.canId = 0x300;
    change.direction = TX;
    fresh.updateData(change);
    QTreeWidgetItem *root = fresh.findChild<QTreeWidget *>("treeWidget")->topLevelItem(0);
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("ID std 768 (0x300) - early"));
}

void TestCANSignalForm::unlistedDataTypeSurvivesSave()
{
    ObjectDataBase::CANID record;
    record.direction = TX;
    QVERIFY(db->addCANID(0, 0x200, record));
    // Type 110 and the description are not shown for editing; renaming the row and saving must
    // keep both as they were stored.
    ObjectDataBase::SPN imported = spnRecord("thirteen bits", 110, 0);
    imported.desc = QStringLiteral("from the import");
    QVERIFY(db->addDataElement(0, 0x200, TX, 0, imported));
    show(0, 0x200);
    elements()->item(0, 1)->setText(QStringLiteral("renamed"));
    page->saveData();
    ObjectDataBase::SPN element;
    QVERIFY(db->getDataElement(0, 0x200, TX, 0, element));
    QCOMPARE(element.name, QStringLiteral("renamed"));
    QCOMPARE(element.datatype, quint16(110));
    QCOMPARE(element.desc, QStringLiteral("from the import"));
}

// An imported frame may hold more elements than a byte counts; their rows are saved with
// their own order, not wrapped to row mod 256.
void TestCANSignalForm::orderBeyondAByteIsKept()
{
    ObjectDataBase::CANID record;
    record.direction = TX;
    QVERIFY(db->addCANID(0, 0x200, record));
    // Numbered apart from their rows, so the save writes each row as a new element.
    for (quint32 i = 0; i < 300; ++i) {
        ObjectDataBase::SPN element = spnRecord(QStringLiteral("e%1").arg(i), 1, 0);
        element.slot_df = quint16(i);
        QVERIFY(db->addDataElement(0, 0x200, TX, 1000 + i, element));
    }
    show(0, 0x200);
    page->saveData();
    QCOMPARE(db->getDataElementList(0, 0x200, TX).size(), 300);
    // Rows 255 and 256 sit either side of the one-byte limit; each must keep its own order and
    // name.
    for (const quint32 row : {0u, 255u, 256u, 299u}) {
        ObjectDataBase::SPN element;
        QVERIFY(db->getDataElement(0, 0x200, TX, row, element));
        QCOMPARE(element.pos, quint16(row));
        QCOMPARE(element.name, QStringLiteral("e%1").arg(row));
    }
}

// QTEST_MAIN creates the application that the widgets need. The moc include is required because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestCANSignalForm)
#include "tst_cansignalform.moc"
