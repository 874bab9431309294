/*
 * Drives the J1939 signal form's PGN and SPN editing through its own slots, then checks the
 * widgets and the records it writes back. Each test gets a fresh line project from init and stores
 * PGN and SPN records straight into the database. Only then does it call show, which rebuilds the
 * PGN tree and selects the PGN as a click would, so the form loads what was stored. Widgets are
 * found by object name. Results are read from the table and labels, or from the database again
 * after saveData or a slot that writes.
 */
#include "dialoganswerer.h"
#include "j1939signalform.h"
#include "linefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>
#include <QSignalSpy>

// The right-hand side of the J1939 signal page: PGN definition, SPN table and saving.
class TestJ1939SpnTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void statistics_data();
    void statistics();
    void bandsAndDataPageTitle();
    void newRowStartsAfterThePrevious_data();
    void newRowStartsAfterThePrevious();
    void moveSwapsPositionsAndRealignRecomputes();
    void storedType9SavesAs121();
    void labelsAndRows_data();
    void labelsAndRows();
    void sdmOnLongPgnWarns();
    void fdTabHiddenButSaved();
    void viewingChangesNothing();
    void mvBoxActsOnItsOwnRow();
    void newRowsKeepEachOther();
    void pgnFieldsKeepSpnPositions();

private:
    // Rebuilds the PGN tree and picks the PGN under the transmit root (top-level item 0) or, for
    // any other direction, under item 1, matching children by the PGN number kept in their
    // Qt::UserRole data. The click slot is invoked by name with column 0, as the tree's signal
    // would call it. Records added after show are not seen until show runs again.
    void show(quint32 pgn, quint8 direction);
    // SPN table columns as these tests use them: 0 bit position, 2 type combo box, 3 a cell widget
    // holding the MV check box, 4 a cell whose foreground follows that box, 5 bits, 6 name.
    QTableWidget *spnTable() const { return page->findChild<QTableWidget *>("tableSPN"); }
    QString statisticsText() const { return page->findChild<QLabel *>("lblTotalLength")->text(); }
    QComboBox *typeBox(int row) const { return qobject_cast<QComboBox *>(spnTable()->cellWidget(row, 2)); }
    // The check box sits inside the widget placed in column 3, so it is found as that widget's
    // child rather than taken as the cell widget itself.
    QCheckBox *mv(int row) const { return spnTable()->cellWidget(row, 3)->findChild<QCheckBox *>(); }

    // Recreated by init for every test, so records of one test never reach the next.
    std::unique_ptr<ObjectDataBase> db;
    std::unique_ptr<J1939SignalForm> page;
};

void TestJ1939SpnTable::init()
{
    // newLineProject comes from the line fixture; a null result fails init here, so the test
    // function is not run.
    db = newLineProject();
    QVERIFY(db);
    page = std::make_unique<J1939SignalForm>();
    page->setDatabase(db.get());
    page->lineHandle(0);
}

void TestJ1939SpnTable::cleanup()
{
    // The form goes before the database it was given db.get() of, so it never holds a pointer to a
    // freed database.
    page.reset();
    db.reset();
}

void TestJ1939SpnTable::show(quint32 pgn, quint8 direction)
{
    page->fillPGNTree();
    auto *tree = page->findChild<QTreeWidget *>("treeWidget");
    QTreeWidgetItem *branch = tree->topLevelItem(direction == TX ? 0 : 1);
    for (int i = 0; i < branch->childCount(); ++i) {
        if (branch->child(i)->data(0, Qt::UserRole).toUInt() == pgn) {
            tree->setCurrentItem(branch->child(i));
            QMetaObject::invokeMethod(page.get(), "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, branch->child(i)),
                                      Q_ARG(int, 0));
            return;
        }
    }
    QFAIL("PGN not in the tree");
}

void TestJ1939SpnTable::statistics_data()
{
    // types holds one SPN datatype per record; the rows show that type 1 counts as 1 bit and type
    // 5 as 8 bits.
    QTest::addColumn<QList<quint16>>("types");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no SPNs") << QList<quint16>() << "0 SPNs, 0 bits, 0 bytes, 0 application variables, 0 managed variables";
    QTest::newRow("one bit") << QList<quint16>({1}) << "1 SPNs, 1 bits, 1 bytes, 1 application variables, 0 managed variables";
    QTest::newRow("eight bits") << QList<quint16>({5}) << "1 SPNs, 8 bits, 1 bytes, 1 application variables, 0 managed variables";
    // Worked case: 8 + 1 = 9 bits, rounded up to 2 bytes. Each record built by spnRecord counts as
    // an application variable here, none as managed.
    QTest::newRow("nine bits") << QList<quint16>({5, 1}) << "2 SPNs, 9 bits, 2 bytes, 2 application variables, 0 managed variables";
}

void TestJ1939SpnTable::statistics()
{
    QFETCH(QList<quint16>, types);
    QFETCH(QString, expected);
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    for (int i = 0; i < types.size(); ++i) {
        // SPN i starts at bit 8*i, gets list position i and SPN number 100+i, so the byte-aligned
        // records never overlap.
        ObjectDataBase::SPN spn = spnRecord(QStringLiteral("s%1").arg(i), types.at(i), quint16(8 * i));
        spn.pos = quint8(i);
        QVERIFY(db->addSPN(0, 0xF004, TX, quint32(100 + i), spn));
    }
    show(0xF004, TX);
    QCOMPARE(statisticsText(), expected);
}

void TestJ1939SpnTable::bandsAndDataPageTitle()
{
    // 0x1F004 needs 17 bits, the case the test name calls a data page; for it the table is titled
    // Field Implementations and column 1 is headed Field #.
    const quint32 pgn = 0x1F004;
    QVERIFY(db->addPGN(0, pgn, pgnRecord("dp", TX)));
    const quint16 positions[] = {0, 8, 12};
    for (int i = 0; i < 3; ++i) {
        // The first row is type 5 at bit 0, the other two type 102 at bits 8 and 12; the first
        // row's band is green, the others blue, including column 1 of the last row.
        ObjectDataBase::SPN spn = spnRecord("s", i == 0 ? 5 : 102, positions[i]);
        spn.pos = quint8(i);
        QVERIFY(db->addSPN(0, pgn, TX, quint32(i + 1), spn));
    }
    show(pgn, TX);
    const QColor green(220, 254, 220), blue(220, 220, 254);
    QCOMPARE(spnTable()->item(0, 0)->background().color(), green);
    QCOMPARE(spnTable()->item(1, 0)->background().color(), blue);
    QCOMPARE(spnTable()->item(2, 1)->background().color(), blue);
    QCOMPARE(page->findChild<QLabel *>("lblSPNTableTitle")->text(), QStringLiteral("Field Implementations"));
    QCOMPARE(spnTable()->horizontalHeaderItem(1)->text(), QStringLiteral("Field #"));
    auto *settings = page->findChild<QTableWidget *>("tableWidget");
    // Row 5 of the PGN settings table shows 1 for this PGN, drawn in the given blue foreground.
    QCOMPARE(settings->item(5, 0)->text(), QStringLiteral("1"));
    QCOMPARE(settings->item(5, 0)->foreground().color(), QColor(25, 25, 250));
}

void TestJ1939SpnTable::newRowStartsAfterThePrevious_data()
{
    QTest::addColumn<quint16>("type");
    QTest::addColumn<quint16>("position");
    QTest::addColumn<quint16>("bits");
    QTest::addColumn<int>("expected");
    // With bits 0 the length comes from the type: type 6 at bit 16 ends at 32. The string row
    // brings its own 24 bits, so the next row starts at 0 + 24.
    QTest::newRow("16-bit type at 16") << quint16(6) << quint16(16) << quint16(0) << 32;
    QTest::newRow("string of 24 bits at 0") << quint16(120) << quint16(0) << quint16(24) << 24;
}

void TestJ1939SpnTable::newRowStartsAfterThePrevious()
{
    QFETCH(quint16, type);
    QFETCH(quint16, position);
    QFETCH(quint16, bits);
    QFETCH(int, expected);
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    QVERIFY(db->addSPN(0, 0xF004, TX, 190, spnRecord("speed", type, position, bits)));
    show(0xF004, TX);
    // Row 0 being the selected row makes addSPNSlot place the new row after it, so the new row
    // gets list position 1.
    page->selectedSPNRow = 0;
    QMetaObject::invokeMethod(page.get(), "addSPNSlot");
    ObjectDataBase::SPN added;
    // The new row is stored under SPN number 0 and defaults to type 5.
    QVERIFY(db->getSPN(0, 0xF004, TX, 0, added));
    QCOMPARE(int(added.bitposition), expected);
    QCOMPARE(added.datatype, quint16(5));
    QCOMPARE(added.pos, quint8(1));
    // Without "Editable Positions" the new row's position is no more editable than a filled
    // row's; nor are the bits of its UNSIGNED8.
    QVERIFY(!(spnTable()->item(1, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(!(spnTable()->item(1, 5)->flags() & Qt::ItemIsEditable));
}

void TestJ1939SpnTable::moveSwapsPositionsAndRealignRecomputes()
{
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    // first is type 6 at bit 0; second is type 5 at bit 16 with list position 1.
    ObjectDataBase::SPN first = spnRecord("first", 6, 0);
    ObjectDataBase::SPN second = spnRecord("second", 5, 16);
    second.pos = 1;
    QVERIFY(db->addSPN(0, 0xF004, TX, 1, first));
    QVERIFY(db->addSPN(0, 0xF004, TX, 2, second));
    show(0xF004, TX);
    spnTable()->selectRow(0);
    // Moving changes only the list order: SPN 1 still starts at bit 0 with its type 6 until the
    // rows are realigned.
    QMetaObject::invokeMethod(page.get(), "moveSpnDown");
    QCOMPARE(db->getSPNList(0, 0xF004, TX), QList<quint32>({2, 1}));
    ObjectDataBase::SPN moved;
    QVERIFY(db->getSPN(0, 0xF004, TX, 1, moved));
    QCOMPARE(moved.bitposition, quint16(0));
    QCOMPARE(moved.datatype, quint16(6));

    DialogAnswerer answerer;
    // The confirmation box that the realign button opens is answered Yes ahead of time.
    answerer.pressStandardButton(QMessageBox::Yes);
    QMetaObject::invokeMethod(page.get(), "on_btnGapWeg_clicked");
    // Realigning packs the rows in their new order: SPN 2 (8 bits) at 0, then SPN 1 at 0 + 8 = 8,
    // and row 1's position cell shows the same 8.
    QVERIFY(db->getSPN(0, 0xF004, TX, 2, moved));
    QCOMPARE(moved.bitposition, quint16(0));
    QVERIFY(db->getSPN(0, 0xF004, TX, 1, moved));
    QCOMPARE(moved.bitposition, quint16(8));
    QCOMPARE(spnTable()->item(1, 0)->text(), QStringLiteral("8"));
}

void TestJ1939SpnTable::storedType9SavesAs121()
{
    QVERIFY(db->addPGN(0, 0xFEEC, pgnRecord("VI", TX)));
    // Stored with type 9 and 136 bits: the type box shows the record as 121, and saving writes 121
    // while the bit size stays 136.
    QVERIFY(db->addSPN(0, 0xFEEC, TX, 237, spnRecord("VIN", 9, 0, 136)));
    show(0xFEEC, TX);
    QCOMPARE(typeBox(0)->currentData().toInt(), 121);
    page->saveData();
    ObjectDataBase::SPN spn;
    QVERIFY(db->getSPN(0, 0xFEEC, TX, 237, spn));
    QCOMPARE(spn.datatype, quint16(121));
    QCOMPARE(spn.bitsize, quint16(136));
}

void TestJ1939SpnTable::labelsAndRows_data()
{
    QTest::addColumn<quint32>("pgn");
    QTest::addColumn<quint8>("direction");
    QTest::addColumn<bool>("safe");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("row0");
    QTest::addColumn<QString>("row1");
    QTest::addColumn<bool>("inhibitShown");
    // The label is the decimal number, a slash and the hex number; 0xEA05 = 59909 also shows its
    // low byte 5 in parentheses, and both receive rows show broadcast.
    QTest::newRow("destination specific") << quint32(0xEF00) << TX << false << "61184 / 0xef00" << "Cycle Time (ms)"
                                          << "Inhibit Time (ms)" << true;
    QTest::newRow("with specific byte") << quint32(0xEA05) << TX << false << "59909 / 0xea05 (5)" << "Cycle Time (ms)"
                                        << "Inhibit Time (ms)" << true;
    QTest::newRow("broadcast receive") << quint32(0xFECA) << RX << false << "65226 / 0xfeca (broadcast)"
                                       << "Monitoring Time (ms)" << "Inhibit Time (ms)" << false;
    QTest::newRow("safety receive") << quint32(0xFF10) << RX << true << "65296 / 0xff10 (broadcast)" << "SCT (ms)"
                                    << "SRVT (ms)" << true;
}

void TestJ1939SpnTable::labelsAndRows()
{
    QFETCH(quint32, pgn);
    QFETCH(quint8, direction);
    QFETCH(bool, safe);
    QFETCH(QString, label);
    QFETCH(QString, row0);
    QFETCH(QString, row1);
    QFETCH(bool, inhibitShown);
    ObjectDataBase::PGN record = pgnRecord("p", direction);
    record.issafe = safe;
    QVERIFY(db->addPGN(0, pgn, record));
    show(pgn, direction);
    QCOMPARE(page->findChild<QLabel *>("lblPGNNumber")->text(), label);
    auto *settings = page->findChild<QTableWidget *>("tableWidget");
    // Transmit rows head settings rows 0 and 1 Cycle and Inhibit Time; a plain receive PGN shows
    // Monitoring Time with the inhibit row hidden, and a safe receive PGN shows SCT and SRVT with
    // row 1 visible.
    QCOMPARE(settings->verticalHeaderItem(0)->text(), row0);
    QCOMPARE(settings->verticalHeaderItem(1)->text(), row1);
    QCOMPARE(!settings->isRowHidden(1), inhibitShown);
}

void TestJ1939SpnTable::sdmOnLongPgnWarns()
{
    // With safety support on, SPN b starts at bit 64 and so lies past the first 8 bytes whatever
    // SPN a's type 27 adds.
    QVERIFY(db->setJ1939Setting("safetysupport", "1"));
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("long", TX)));
    QVERIFY(db->addSPN(0, 0xF004, TX, 1, spnRecord("a", 27, 0)));
    QVERIFY(db->addSPN(0, 0xF004, TX, 2, spnRecord("b", 5, 64)));
    show(0xF004, TX);
    DialogAnswerer answerer;
    auto *sdm = page->findChild<QCheckBox *>("cbSDM");
    sdm->setChecked(true);
    // QTRY_COMPARE waits for the warning box to be recorded by the answerer; after it the SDM box
    // is found unchecked again.
    QTRY_COMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Maximum size (8 bytes) exceeded."));
    QVERIFY(!sdm->isChecked());
}

void TestJ1939SpnTable::fdTabHiddenButSaved()
{
    // With CAN FD off only two tabs are shown, yet the trailer format combo box still exists and
    // its value is saved.
    QVERIFY(db->setGeneralSetting("canfd_supported", "0"));
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    show(0xF004, TX);
    auto *tabs = page->findChild<QTabWidget *>("tabWidget");
    QCOMPARE(tabs->count(), 2);
    page->findChild<QComboBox *>("cbFDTrailerFormat")->setCurrentIndex(3);
    page->saveData();
    ObjectDataBase::PGN stored;
    QVERIFY(db->getPGN(0, 0xF004, TX, stored));
    QCOMPARE(stored.FD_TrailerFormat, quint8(3));
    QVERIFY(db->setGeneralSetting("canfd_supported", "1"));
    // show reloads the same tab widget, which carries a third tab once CAN FD is on.
    show(0xF004, TX);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(2), QStringLiteral("FD Trailer"));
}

void TestJ1939SpnTable::viewingChangesNothing()
{
    // Every field set here is compared after the round trip, so saveData and leaving the PGN must
    // carry them through unchanged.
    ObjectDataBase::PGN record = pgnRecord("EEC1", TX);
    record.srvt_ms = 250;
    record.FD_DataID = 0x12345678;
    record.edp_dp_key = 1;
    record.mappingcount = 2;
    QVERIFY(db->addPGN(0, 0xF004, record));
    ObjectDataBase::SPN unlisted = spnRecord("thirteen", 110, 0);
    // Quotes and a semicolon in the description check that the text comes back exactly as stored.
    unlisted.desc = QStringLiteral("kept \"desc\"; here");
    unlisted.defaultvalue = QStringLiteral("7");
    QVERIFY(db->addSPN(0, 0xF004, TX, 190, unlisted));
    ObjectDataBase::SPN other = spnRecord("unknown type", 119, 13);
    other.pos = 1;
    QVERIFY(db->addSPN(0, 0xF004, TX, 191, other));
    // The spy counts each change notification from the database; show, saveData and leaving the
    // PGN must raise none.
    QSignalSpy changes(db.get(), &ObjectDataBase::updateNotify);
    show(0xF004, TX);
    page->saveData();
    // Leave the PGN for an empty line root: it is saved on the way out.
    auto *tree = page->findChild<QTreeWidget *>("treeWidget");
    // Top-level item 1 is the receive root, which carries no PGN of its own.
    tree->setCurrentItem(tree->topLevelItem(1));
    QMetaObject::invokeMethod(page.get(), "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, tree->topLevelItem(1)),
                              Q_ARG(int, 0));
    QCOMPARE(changes.count(), 0);
    ObjectDataBase::PGN stored;
    QVERIFY(db->getPGN(0, 0xF004, TX, stored));
    QCOMPARE(stored.srvt_ms, quint16(250));
    QCOMPARE(stored.FD_DataID, quint32(0x12345678));
    ObjectDataBase::SPN spn;
    QVERIFY(db->getSPN(0, 0xF004, TX, 190, spn));
    QCOMPARE(spn.desc, unlisted.desc);
    QCOMPARE(spn.defaultvalue, QStringLiteral("7"));
    QCOMPARE(spn.datatype, quint16(110));
    QVERIFY(db->getSPN(0, 0xF004, TX, 191, spn));
    QCOMPARE(spn.datatype, quint16(119));

    // An edit is saved, and what is not shown still keeps its stored value.
    show(0xF004, TX);
    // Column 6 holds the SPN name; only that cell is edited before saving.
    spnTable()->item(0, 6)->setText(QStringLiteral("renamed"));
    page->saveData();
    QVERIFY(db->getSPN(0, 0xF004, TX, 190, spn));
    QCOMPARE(spn.name, QStringLiteral("renamed"));
    QCOMPARE(spn.desc, unlisted.desc);
    QCOMPARE(spn.datatype, quint16(110));
}

void TestJ1939SpnTable::mvBoxActsOnItsOwnRow()
{
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    for (quint32 i = 0; i < 2; ++i) {
        // Two type 5 rows at bits 0 and 8 with list positions 0 and 1 and SPN numbers 1 and 2.
        ObjectDataBase::SPN spn = spnRecord(QStringLiteral("s%1").arg(i), 5, quint16(8 * i));
        spn.pos = quint8(i);
        QVERIFY(db->addSPN(0, 0xF004, TX, i + 1, spn));
    }
    show(0xF004, TX);
    // A row inserted above moves the boxes down; a click still acts on the box's own row.
    page->selectedSPNRow = -1;
    QMetaObject::invokeMethod(page.get(), "addSPNSlot");
    QCOMPARE(spnTable()->rowCount(), 3);
    // Clicking row 2's box turns that row's column 4 text white and leaves row 1's as it was;
    // after saving SPN 2 holds implementation 0 while SPN 1 keeps 2.
    mv(2)->click();
    QCOMPARE(spnTable()->item(2, 4)->foreground().color(), QColor(255, 255, 255));
    QCOMPARE(spnTable()->item(1, 4)->foreground().color() == QColor(255, 255, 255), false);
    page->saveData();
    ObjectDataBase::SPN spn;
    QVERIFY(db->getSPN(0, 0xF004, TX, 2, spn));
    QCOMPARE(spn.implementation, quint8(0));
    QVERIFY(db->getSPN(0, 0xF004, TX, 1, spn));
    QCOMPARE(spn.implementation, quint8(2));
    // Choosing a string type in a row unchecks and disables that row's box only.
    typeBox(2)->setCurrentIndex(typeBox(2)->findData(120));
    QVERIFY(!mv(2)->isChecked());
    QVERIFY(!mv(2)->isEnabled());
    QVERIFY(mv(1)->isEnabled());
}

// Rows are stored by SPN number: a second new row must not replace the first.
void TestJ1939SpnTable::newRowsKeepEachOther()
{
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    show(0xF004, TX);
    QMetaObject::invokeMethod(page.get(), "addSPNSlot");
    QMetaObject::invokeMethod(page.get(), "addSPNSlot");
    // getSPNList returns numbers in list order, so sorting lets the check hold whichever way the
    // two new rows were placed.
    QList<quint32> stored = db->getSPNList(0, 0xF004, TX);
    std::sort(stored.begin(), stored.end());
    QCOMPARE(stored, (QList<quint32>{0, 1}));
    QCOMPARE(spnTable()->rowCount(), 2);
}

// A PGN whose own fields alone changed keeps the positions its SPNs were imported with.
void TestJ1939SpnTable::pgnFieldsKeepSpnPositions()
{
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    for (quint32 number : {190u, 191u}) {
        // Both SPNs are type 6 at bit 0, so they overlap; any repacking on save would show as SPN
        // 191 leaving bit 0.
        ObjectDataBase::SPN spn = spnRecord("overlaid", 6, 0);
        spn.pos = quint8(number - 190);
        QVERIFY(db->addSPN(0, 0xF004, TX, number, spn));
    }
    show(0xF004, TX);
    // Settings row 0 is the cycle time of a transmit PGN; only that cell is edited.
    page->findChild<QTableWidget *>("tableWidget")->item(0, 0)->setText(QStringLiteral("250"));
    page->saveData();
    ObjectDataBase::PGN stored;
    QVERIFY(db->getPGN(0, 0xF004, TX, stored));
    QCOMPARE(stored.cycletime_ms, quint16(250));
    ObjectDataBase::SPN spn;
    QVERIFY(db->getSPN(0, 0xF004, TX, 191, spn));
    QCOMPARE(spn.bitposition, quint16(0));
}

QTEST_MAIN(TestJ1939SpnTable)
#include "tst_j1939spntable.moc"
