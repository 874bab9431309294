// A number typed into a J1939 or raw-CAN page outside its field's range is refused where it is
// typed: the cell keeps its value, a message names field and range, and a save stores nothing
// new. Values inside are taken and saved. A PGN whose SPN lies outside the range is not pasted.

#include "cansignalform.h"
#include "dialoganswerer.h"
#include "j1939settingsform.h"
#include "j1939signalform.h"
#include "linefixture.h"

#include <QAbstractItemDelegate>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>

namespace {

// Picks which page open() builds and which stored values stored() reads back; CanIds needs a
// raw-CAN project, the other two a J1939 one.
enum class Page { J1939Configuration, J1939Signals, CanIds };

// Commits text into a cell the way a finished edit would: the cell's delegate gets a detached
// QLineEdit holding the text and writes it into the model. Whatever check the delegate makes on
// commit therefore runs without an editor on screen.
void type(QTableWidget *table, int row, int column, const QString &text)
{
    const QModelIndex index = table->model()->index(row, column);
    QLineEdit editor;
    editor.setText(text);
    table->itemDelegateForIndex(index)->setModelData(&editor, table->model(), index);
}

// The PGN and CAN ID that open() adds and selects, and that stored() reads back.
constexpr quint32 shownPgn = 0xF004;
constexpr quint32 shownCanId = 0x123;

} // namespace

// Needed so that Page can be used as a QTest data column in typed_data().
Q_DECLARE_METATYPE(Page)

class TestSignalRanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void typed_data();
    void typed();
    void pasteRefusesSpnOutOfRange_data();
    void pasteRefusesSpnOutOfRange();

private:
    QTableWidget *open(Page page, const QString &tableName);
    // What the project holds of the fields the rows type into.
    QString stored(Page page);
    void showFirstChild(QTreeWidget *tree, int branch);

    // open() replaces both for each data row, and cleanup() releases them after it.
    std::unique_ptr<ObjectDataBase> db;
    std::unique_ptr<BaseMainForm> page;
};

void TestSignalRanges::cleanup()
{
    // The page goes first because open() handed it a raw pointer to the database.
    page.reset();
    db.reset();
}

// Selects the first child of a top-level branch and calls the page's click slot, so the page fills
// its tables as if the user had clicked. A failing QVERIFY leaves only this helper; the test is
// still marked failed.
void TestSignalRanges::showFirstChild(QTreeWidget *tree, int branch)
{
    QTreeWidgetItem *item = tree->topLevelItem(branch)->child(0);
    QVERIFY(item);
    tree->setCurrentItem(item);
    // The slot is found through the meta-object by its name, so the string must match the slot's
    // name exactly.
    QMetaObject::invokeMethod(page.get(), "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, item), Q_ARG(int, 0));
}

QTableWidget *TestSignalRanges::open(Page kind, const QString &tableName)
{
    db = newLineProject(kind == Page::CanIds ? LineType::RawCAN : LineType::J1939);
    if (!db)
        return nullptr;
    switch (kind) {
    case Page::J1939Configuration: {
        auto *form = new J1939SettingsForm(nullptr);
        page.reset(form);
        form->setDatabase(db.get());
        form->lineHandle(0);
        break;
    }
    case Page::J1939Signals: {
        // One PGN with one SPN gives tableSPN a row 0 to type into, and gives stored() an SPN to
        // report.
        if (!db->addPGN(0, shownPgn, pgnRecord(QStringLiteral("EEC1"), TX))
            || !db->addSPN(0, shownPgn, TX, 190, spnRecord(QStringLiteral("speed"), 6, 0)))
            return nullptr;
        auto *form = new J1939SignalForm;
        page.reset(form);
        form->setDatabase(db.get());
        form->lineHandle(0);
        // The tree is filled before showFirstChild picks the first child of branch 0; that child
        // is the only PGN on the line, the one added above.
        form->fillPGNTree();
        showFirstChild(form->findChild<QTreeWidget *>(QStringLiteral("treeWidget")), 0);
        break;
    }
    case Page::CanIds: {
        ObjectDataBase::CANID record;
        record.id = shownCanId;
        record.name = QStringLiteral("motor");
        record.direction = TX;
        if (!db->addCANID(0, shownCanId, record))
            return nullptr;
        // A single data element at index 0 gives tableDataElement a row 0 for the position cases.
        ObjectDataBase::SPN element = spnRecord(QStringLiteral("e0"), 5, 0);
        if (!db->addDataElement(0, shownCanId, TX, 0, element))
            return nullptr;
        auto *form = new CANSignalForm;
        page.reset(form);
        form->setDatabase(db.get());
        form->lineHandle(0);
        showFirstChild(form->findChild<QTreeWidget *>(QStringLiteral("treeWidget")), 0);
        break;
    }
    }
    // findChild returns nullptr for an unknown table name, and typed() catches that with
    // QVERIFY(cells).
    return page->findChild<QTableWidget *>(tableName);
}

// Reads the database rather than the page, so only what saveData() wrote shows up. For the J1939
// signals page the result has the form cycle;priority;sources, followed by one
// number@position+size/slot part for each SPN.
QString TestSignalRanges::stored(Page kind)
{
    QStringList parts;
    switch (kind) {
    case Page::J1939Configuration:
        // Only element 0 of each setting is read, the element that the project's single line uses.
        for (const char *item : {"startaddress", "identitynumber", "manufacturercode", "industrygroup"})
            parts << db->getJ1939SettingList(QLatin1String(item)).storedElement(0);
        break;
    case Page::J1939Signals: {
        ObjectDataBase::PGN pgn;
        db->getPGN(0, shownPgn, TX, pgn);
        parts << QString::number(pgn.cycletime_ms) << QString::number(pgn.priority)
              << QString::number(pgn.multisourceaddress);
        // The SPN number itself goes into each part, so a changed SPN number also changes the
        // string.
        for (const quint32 number : db->getSPNList(0, shownPgn, TX)) {
            ObjectDataBase::SPN spn;
            db->getSPN(0, shownPgn, TX, number, spn);
            parts << QStringLiteral("%1@%2+%3/%4").arg(number).arg(spn.bitposition).arg(spn.bitsize).arg(spn.slot_df);
        }
        break;
    }
    case Page::CanIds: {
        ObjectDataBase::CANID record;
        db->getCANID(0, shownCanId, TX, record);
        parts << QString::number(record.cycletime_ms) << QString::number(record.inhibittime_ms);
        ObjectDataBase::SPN element;
        db->getDataElement(0, shownCanId, TX, 0, element);
        parts << QString::number(element.slot_df);
        break;
    }
    }
    return parts.join(QLatin1Char(';'));
}

void TestSignalRanges::typed_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: taken and saved

    const Page config = Page::J1939Configuration;
    const Page spns = Page::J1939Signals;
    const Page can = Page::CanIds;
    // Each refusal text names the field, quotes the typed text as it was entered and gives the
    // range; wide ranges show the hex bound with its decimal value, while small ones such as 0 to
    // 7 show decimal only.
    QTest::newRow("address 300") << config << "tableWidget" << 0 << 0 << "300"
                                 << "Address (start address): \"300\" is refused; the value must be a number from 0 "
                                    "to 0xFD (0 to 253).";
    QTest::newRow("address 254, the null address") << config << "tableWidget" << 0 << 0 << "254"
                                                   << "Address (start address): \"254\" is refused; the value must be "
                                                      "a number from 0 to 0xFD (0 to 253).";
    QTest::newRow("identity number beyond 21 bits")
        << config << "tableWidget" << 1 << 0 << "0x200000"
        << "Identity Number: \"0x200000\" is refused; the value must be a number from 0 to 0x1FFFFF (0 to 2097151).";
    QTest::newRow("manufacturer code beyond 11 bits")
        << config << "tableWidget" << 2 << 0 << "2048"
        << "Manufacturer Code: \"2048\" is refused; the value must be a number from 0 to 0x7FF (0 to 2047).";
    QTest::newRow("industry group 8") << config << "tableWidget" << 8 << 0 << "8"
                                      << "Industry Group: \"8\" is refused; the value must be a number from 0 to 7.";
    // In a comma-separated list the message quotes only the element that is out of range, here
    // 300, not the whole text.
    QTest::newRow("address list, first line out of range")
        << config << "tableWidget" << 0 << 0 << "300,128"
        << "Address (start address): \"300\" is refused; the value must be a number from 0 to 0xFD (0 to 253).";
    // The project has one line: no line reads the second element, so it is not judged; a line
    // added later reads it, and the check judges it there.
    QTest::newRow("address list, element beyond the lines") << config << "tableWidget" << 0 << 0 << "128,300"
                                                           << QString();
    QTest::newRow("address 253") << config << "tableWidget" << 0 << 0 << "253" << QString();
    // Hex input counts as a number: 0x80 is 128, which lies inside 0 to 253.
    QTest::newRow("address in hex") << config << "tableWidget" << 0 << 0 << "0x80" << QString();
    QTest::newRow("identity number, 21 bits") << config << "tableWidget" << 1 << 0 << "0x1FFFFF" << QString();
    QTest::newRow("industry group 7") << config << "tableWidget" << 8 << 0 << "7" << QString();

    // 999999 exceeds 524287 (0x7FFFF), the largest value that fits in 19 bits.
    QTest::newRow("SPN beyond 19 bits") << spns << "tableSPN" << 0 << 1 << "999999"
                                        << "SPN: \"999999\" is refused; the value must be a number from 0 to 0x7FFFF "
                                           "(0 to 524287).";
    // Text that is not a number gets the same range message as a number out of range.
    QTest::newRow("SPN no number") << spns << "tableSPN" << 0 << 1 << "12a"
                                   << "SPN: \"12a\" is refused; the value must be a number from 0 to 0x7FFFF (0 to "
                                      "524287).";
    // In tableSPN, column 0 holds the position and column 1 the SPN number.
    QTest::newRow("position beyond 16 bits") << spns << "tableSPN" << 0 << 0 << "65536"
                                             << "Pos: \"65536\" is refused; the value must be a number from 0 to "
                                                "65535.";
    // On the J1939 signals page, tableWidget rows 0, 2 and 3 hold cycle time, priority and source
    // count.
    QTest::newRow("priority 8") << spns << "tableWidget" << 2 << 0 << "8"
                                << "Priority: \"8\" is refused; the value must be a number from 0 to 7.";
    QTest::newRow("cycle time beyond 16 bits") << spns << "tableWidget" << 0 << 0 << "70000"
                                               << "Cycle Time (ms): \"70000\" is refused; the value must be a number "
                                                  "from 0 to 65535.";
    QTest::newRow("source count 256") << spns << "tableWidget" << 3 << 0 << "256"
                                      << "Multiple Source Address Reception: \"256\" is refused; the value must be a "
                                         "number from 0 to 255.";
    QTest::newRow("SPN highest") << spns << "tableSPN" << 0 << 1 << "524287" << QString();
    QTest::newRow("SPN in hex") << spns << "tableSPN" << 0 << 1 << "0x7FFFF" << QString();
    QTest::newRow("priority 7") << spns << "tableWidget" << 2 << 0 << "7" << QString();
    QTest::newRow("cycle time") << spns << "tableWidget" << 0 << 0 << "65535" << QString();

    // 65536 is 0xFFFF + 1, the first value that no longer fits in 16 bits.
    QTest::newRow("CAN cycle time beyond 16 bits") << can << "tableWidget" << 0 << 0 << "65536"
                                                   << "Cycle Time (ms): \"65536\" is refused; the value must be a "
                                                      "number from 0 to 65535.";
    QTest::newRow("element position beyond 16 bits")
        << can << "tableDataElement" << 0 << 0 << "65536"
        << "Position: \"65536\" is refused; the value must be a number from 0 to 65535.";
    QTest::newRow("CAN inhibit time") << can << "tableWidget" << 1 << 0 << "100" << QString();
    QTest::newRow("element position") << can << "tableDataElement" << 0 << 0 << "8" << QString();
}

// Types one value and checks the cell and any message right away. It then saves and compares what
// the project holds, so a refused value must reach neither the cell nor the database.
void TestSignalRanges::typed()
{
    QFETCH(Page, page);
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);

    // Created before the page is opened, so any message box raised while opening or typing is
    // caught and counted.
    DialogAnswerer answerer;
    QTableWidget *cells = open(page, table);
    QVERIFY(cells);
    QVERIFY(cells->item(row, column));
    // Cell text and stored values are taken before typing, so both checks have a baseline to
    // compare with.
    const QString before = cells->item(row, column)->text();
    const QString storedBefore = stored(page);
    type(cells, row, column, typed);
    if (refusal.isEmpty()) {
        QCOMPARE(cells->item(row, column)->text(), typed);
        // Lets any queued message box appear first, so a count of 0 means none was raised, not
        // merely none yet.
        QCoreApplication::processEvents();
        QCOMPARE(answerer.count(), 0);
    } else {
        QCOMPARE(cells->item(row, column)->text(), before);
        // QTRY_COMPARE waits, since the message may be shown after setModelData has returned.
        QTRY_COMPARE(answerer.count(), 1);
        QCOMPARE(answerer.seen().at(0).text, refusal);
    }
    // Saving runs in both cases: an accepted value must reach the database, and a refused one must
    // leave it as it was.
    this->page->saveData();
    // An accepted value need only change the stored string; if it does not, the failure prints the
    // new string.
    if (refusal.isEmpty())
        QVERIFY2(stored(page) != storedBefore, qPrintable(stored(page)));
    else
        QCOMPARE(stored(page), storedBefore);
}

void TestSignalRanges::pasteRefusesSpnOutOfRange_data()
{
    QTest::addColumn<quint32>("spn");
    QTest::addColumn<bool>("pasted");
    // addSPN stores 999999 without the editor's range check, so the copied PGN carries an SPN that
    // the paste has to judge.
    QTest::newRow("SPN beyond 19 bits, from a project written elsewhere") << 999999u << false;
    QTest::newRow("highest SPN") << 0x7FFFFu << true;
}

// Copies PGN 0xF005, which carries the row's SPN, and pastes it as 0xF006; the paste dialog is
// answered by entering the number, choosing transmit and pressing OK.
void TestSignalRanges::pasteRefusesSpnOutOfRange()
{
    QFETCH(quint32, spn);
    QFETCH(bool, pasted);

    QVERIFY(open(Page::J1939Signals, QStringLiteral("tableSPN")));
    QVERIFY(db->addPGN(0, 0xF005, pgnRecord(QStringLiteral("ETC2"), TX)));
    QVERIFY(db->addSPN(0, 0xF005, TX, spn, spnRecord(QStringLiteral("gear"), 5, 0)));
    // The cast holds because open(Page::J1939Signals) puts a J1939SignalForm into page.
    auto *form = static_cast<J1939SignalForm *>(page.get());
    form->fillPGNTree();
    auto *tree = form->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QTreeWidgetItem *branch = tree->topLevelItem(0);
    for (int i = 0; i < branch->childCount(); ++i) {
        // Children are matched by the PGN number held in their UserRole data rather than by
        // position, so the click lands on 0xF005 wherever the tree placed it.
        if (branch->child(i)->data(0, Qt::UserRole).toUInt() == 0xF005) {
            tree->setCurrentItem(branch->child(i));
            QMetaObject::invokeMethod(form, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, branch->child(i)),
                                      Q_ARG(int, 0));
        }
    }
    // Copy takes the current PGN, the one just clicked.
    form->handleEditAction(BaseMainForm::Copy);

    // Created only now, so the count below covers only dialogs raised by the paste.
    DialogAnswerer answerer;
    // Each lookup is guarded, so the callback does nothing to a dialog that lacks these widgets.
    answerer.answerWith([](QWidget *dialog) {
        if (auto *number = dialog->findChild<QLineEdit *>(QStringLiteral("edtObject")))
            number->setText(QStringLiteral("0xF006"));
        if (auto *transmit = dialog->findChild<QRadioButton *>(QStringLiteral("rbTX")))
            transmit->setChecked(true);
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
            buttons->button(QDialogButtonBox::Ok)->click();
    });
    form->handleEditAction(BaseMainForm::Paste);
    QCOMPARE(answerer.count(), 1);
    // A refused paste must add no PGN 0xF006 at all, not one with its SPN dropped.
    QCOMPARE(db->hasPGN(0, 0xF006, TX), pasted);
    if (pasted) {
        // When accepted, the pasted PGN holds exactly the copied SPN number, unchanged.
        QCOMPARE(db->getSPNList(0, 0xF006, TX), QList<quint32>({spn}));
        return;
    }
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("The PGN has not been pasted."));
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("SPN: \"999999\" is refused; the value must be a number from 0 "
                                                        "to 0x7FFFF (0 to 524287)."));
}

QTEST_MAIN(TestSignalRanges)
#include "tst_signalranges.moc"
