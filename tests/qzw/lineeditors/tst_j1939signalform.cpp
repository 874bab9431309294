#include "dialoganswerer.h"
#include "j1939signalform.h"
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

class TestJ1939SignalForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void stackBranchFollowsSettings_data();
    void stackBranchFollowsSettings();
    void diagnosticMessageAloneIsStackHandled();
    void addRefusesExistingAndStackHandled_data();
    void addRefusesExistingAndStackHandled();
    void copyTakesTransmitAndPasteProposesFreeNumber();
    void pasteCancelWritesNothing();
    void rebuildKeepsShownPgnCurrentAndEmptyPasteDoesNothing();
    void cia510ItemsAreReadOnly();
    void renamedPgnWithQuotesRoundTrips();
    void burstOfCopiedPgnsEndsInFullTree();

private:
    // Returns the first top-level item whose column 0 text matches exactly, or null.
    QTreeWidgetItem *root(const QString &text) const;
    // Column 0 texts in tree order. An empty list comes back when the branch is absent, so
    // comparing with an empty list passes either way.
    QStringList children(const QString &rootText) const;
    // Makes the item of pgn in the branch current and shows it.
    void select(const QString &rootText, quint32 pgn);
    void reload();

    // The page is given db.get(), and cleanup resets the page before the database.
    std::unique_ptr<ObjectDataBase> db;
    std::unique_ptr<J1939SignalForm> page;
};

void TestJ1939SignalForm::init()
{
    // Runs before every test function, so each test starts from a new project.
    db = newLineProject();
    QVERIFY(db);
    page = std::make_unique<J1939SignalForm>();
    page->setDatabase(db.get());
    page->lineHandle(0);
}

void TestJ1939SignalForm::cleanup()
{
    page.reset();
    db.reset();
}

// A ProjectReplaced change set makes the page re-read the project; tests call it after writing
// PGNs straight to the database.
void TestJ1939SignalForm::reload()
{
    ObjectDataBase::ChangeSet change;
    change.type = ObjectDataBase::ProjectReplaced;
    page->updateData(change);
}

QTreeWidgetItem *TestJ1939SignalForm::root(const QString &text) const
{
    auto *tree = page->findChild<QTreeWidget *>("treeWidget");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == text)
            return tree->topLevelItem(i);
    return nullptr;
}

QStringList TestJ1939SignalForm::children(const QString &rootText) const
{
    QStringList texts;
    if (QTreeWidgetItem *branch = root(rootText))
        for (int i = 0; i < branch->childCount(); ++i)
            texts << branch->child(i)->text(0);
    return texts;
}

// Matches the item's UserRole data as an unsigned number. A failing QVERIFY or QFAIL here marks
// the test failed but returns only from this helper.
void TestJ1939SignalForm::select(const QString &rootText, quint32 pgn)
{
    QTreeWidgetItem *branch = root(rootText);
    QVERIFY(branch);
    for (int i = 0; i < branch->childCount(); ++i) {
        if (branch->child(i)->data(0, Qt::UserRole).toUInt() == pgn) {
            page->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(branch->child(i));
            // The slot is called by its name string, so renaming on_treeWidget_itemClicked breaks
            // this at run time, not at compile time. Column 0 is passed as a click on the first
            // column would pass it.
            QMetaObject::invokeMethod(page.get(), "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, branch->child(i)),
                                      Q_ARG(int, 0));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("PGN %1 not in %2").arg(pgn).arg(rootText)));
}

void TestJ1939SignalForm::stackBranchFollowsSettings_data()
{
    // Settings are flat key/value pairs. The stack branch always lists AC and ACKM; BAM adds
    // Commanded Address and both TP PGNs, while CMDT alone, set as the hex "0x1", adds only the TP
    // PGNs.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("stack");
    QTest::newRow("nothing set") << QStringList()
                                 << QStringList({"PGN 60928 (0xee00) - AC Address Claiming",
                                                 "PGN 59392 (0xe800) - ACKM Acknowledgement"});
    QTest::newRow("BAM without CMDT")
        << QStringList({"bamsupport", "1", "cmdtsupport", "0"})
        << QStringList({"PGN 60928 (0xee00) - AC Address Claiming", "PGN 59392 (0xe800) - ACKM Acknowledgement",
                        "PGN 65240 (0xfed8) - Commanded Address",
                        "PGN 60416 (0xec00) - TP.CM BAM/CMDT Connection Management",
                        "PGN 60160 (0xeb00) - TP.DT BAM/CDMT Data"});
    QTest::newRow("CMDT alone, hex flag")
        << QStringList({"cmdtsupport", "0x1"})
        << QStringList({"PGN 60928 (0xee00) - AC Address Claiming", "PGN 59392 (0xe800) - ACKM Acknowledgement",
                        "PGN 60416 (0xec00) - TP.CM BAM/CMDT Connection Management",
                        "PGN 60160 (0xeb00) - TP.DT BAM/CDMT Data"});
}

void TestJ1939SignalForm::stackBranchFollowsSettings()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, stack);
    // Reads pairs; an odd trailing element is ignored.
    for (int i = 0; i + 1 < settings.size(); i += 2)
        QVERIFY(db->setJ1939Setting(settings.at(i), settings.at(i + 1)));
    // A transmit address claim in the project is never listed.
    QVERIFY(db->addPGN(0, 0xEE00, pgnRecord("claim", TX)));
    QVERIFY(db->addPGN(0, 0xEE00, pgnRecord("claim in", RX)));
    page->fillPGNTree();
    auto *tree = page->findChild<QTreeWidget *>("treeWidget");
    // Exactly three branches, with Transmit and Receive first.
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Transmit PGNs"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Receive PGNs"));
    QCOMPARE(children("Transmit PGNs"), QStringList());
    QCOMPARE(children("Receive PGNs"), QStringList());
    QCOMPARE(children("J1939 PGNs handled by protocol stack"), stack);
}

void TestJ1939SignalForm::diagnosticMessageAloneIsStackHandled()
{
    QVERIFY(db->setJ1939Setting("diagsupport_dm1", "1"));
    page->fillPGNTree();
    QVERIFY(!root("J1939 Diagnostic Messages handled by protocol stack extension"));
    // DM1 alone makes 0xFECA stack-handled, though its branch only appears once diagtoolsupport is
    // set.
    QVERIFY(page->isStackHandled(0xFECA));
    QVERIFY(db->setJ1939Setting("diagtoolsupport", "1"));
    page->fillPGNTree();
    QCOMPARE(children("J1939 Diagnostic Messages handled by protocol stack extension"),
             QStringList({"PGN 65226 (0xfeca) - Diagnostic Message 1 DM1"}));
    QVERIFY(db->setJ1939Setting("diagsupport_dm1", "0"));
    page->fillPGNTree();
    QVERIFY(!page->isStackHandled(0xFECA));
}

void TestJ1939SignalForm::addRefusesExistingAndStackHandled_data()
{
    // hex is typed into leSPN. "f004" is added first by the test itself, and "1f004" keeps the bit
    // above 0xFFFF.
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("added");
    QTest::newRow("existing") << "f004" << "This PGN already exists in the project." << false;
    QTest::newRow("stack handled") << "ea00" << "This PGN is handled directly by the stack or a stack extension." << false;
    QTest::newRow("new, DP kept") << "1f004" << "" << true;
}

void TestJ1939SignalForm::addRefusesExistingAndStackHandled()
{
    QFETCH(QString, hex);
    QFETCH(QString, warning);
    QFETCH(bool, added);
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    // getPGNList(0, 0) is the line's PGN list; its size shows whether the add went through.
    const int before = db->getPGNList(0, 0).size();
    DialogAnswerer answerer;
    answerer.answerWith([hex](QWidget *dialog) {
        dialog->findChild<QLineEdit *>("leSPN")->setText(hex);
        dialog->findChild<QRadioButton *>("rbTx")->setChecked(true);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    // A private slot, called by name like the tree click.
    QMetaObject::invokeMethod(page.get(), "addPGNSlot");
    if (!warning.isEmpty()) {
        // The add dialog is the first box and the warning the second, so a refused add counts 2.
        QTRY_COMPARE(answerer.count(), 2);
        QCOMPARE(answerer.seen().at(1).title, QStringLiteral("The PGN has not been added."));
        QCOMPARE(answerer.seen().at(1).text, warning);
    }
    QCOMPARE(db->getPGNList(0, 0).size(), before + (added ? 1 : 0));
    if (added) {
        // A new PGN gets the name "unnamed PGN" and is listed after EEC1 with its decimal and hex
        // number.
        QCOMPARE(db->getPGNName(0, 0x1F004, TX), QStringLiteral("unnamed PGN"));
        QTRY_COMPARE(children("Transmit PGNs").size(), 2);
        QCOMPARE(children("Transmit PGNs").at(1), QStringLiteral("PGN 126980 (0x1f004) - unnamed PGN"));
    }
}

void TestJ1939SignalForm::copyTakesTransmitAndPasteProposesFreeNumber()
{
    ObjectDataBase::PGN dp = pgnRecord("out", TX);
    QVERIFY(db->addPGN(0, 0x1FF00, dp));
    QVERIFY(db->addPGN(0, 0x1FF00, pgnRecord("in", RX)));
    QVERIFY(db->addSPN(0, 0x1FF00, TX, 7, spnRecord("tx signal", 5, 0)));
    QVERIFY(db->addSPN(0, 0x1FF00, RX, 9, spnRecord("rx signal", 5, 0)));
    QVERIFY(db->addPGN(0, 0x1FF01, pgnRecord("next", TX)));
    reload();
    select("Receive PGNs", 0x1FF00);
    // Copy on the receive item takes the transmit PGN of the same number: the paste proposes the
    // name "out" and brings SPN 7, the transmit signal.
    page->handleEditAction(BaseMainForm::Copy);

    select("Transmit PGNs", 0x1FF00);
    DialogAnswerer answerer;
    QString proposedName;
    QString proposedNumber;
    // Records what the paste dialog proposes, then chooses receive and confirms.
    answerer.answerWith([&](QWidget *dialog) {
        proposedName = dialog->findChild<QLineEdit *>("edtName")->text();
        proposedNumber = dialog->findChild<QLineEdit *>("edtObject")->text();
        dialog->findChild<QRadioButton *>("rbRX")->setChecked(true);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    page->handleEditAction(BaseMainForm::Paste);
    QCOMPARE(proposedName, QStringLiteral("out"));
    // 0x1FF00 and 0x1FF01 are taken in the transmit branch; the DP bit stays.
    QCOMPARE(proposedNumber, QString::number(0x1FF02));
    // The paste goes only to the receive direction and carries the copied SPN list.
    QVERIFY(db->hasPGN(0, 0x1FF02, RX));
    QCOMPARE(db->getSPNList(0, 0x1FF02, RX), QList<quint32>({7}));
    QVERIFY(!db->hasPGN(0, 0x1FF02, TX));
}

void TestJ1939SignalForm::pasteCancelWritesNothing()
{
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    reload();
    select("Transmit PGNs", 0xF004);
    page->handleEditAction(BaseMainForm::Copy);
    DialogAnswerer answerer;
    answerer.answerWith([](QWidget *dialog) {
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    page->handleEditAction(BaseMainForm::Paste);
    // Cancel closes the single paste dialog and writes nothing.
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(db->getPGNList(0, 0), QList<quint32>({0xF004}));
}

void TestJ1939SignalForm::rebuildKeepsShownPgnCurrentAndEmptyPasteDoesNothing()
{
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    reload();
    DialogAnswerer answerer;
    // Paste before any Copy: no dialog, no PGN 0.
    select("Transmit PGNs", 0xF004);
    // With nothing copied yet, Paste opens no dialog and writes nothing.
    page->handleEditAction(BaseMainForm::Paste);
    QCOMPARE(answerer.count(), 0);
    QCOMPARE(db->getPGNList(0, 0), QList<quint32>({0xF004}));
    // Leaving the page rebuilds the tree; the PGN shown stays the one the Edit menu acts on.
    page->saveData();
    auto *tree = page->findChild<QTreeWidget *>("treeWidget");
    QVERIFY(tree->currentItem());
    QCOMPARE(tree->currentItem()->data(0, Qt::UserRole).toUInt(), 0xF004u);
    // Copy takes the PGN as shown, a name typed but not yet left included.
    page->findChild<QLineEdit *>("edtPgnName")->setText("EEC1 typed");
    page->handleEditAction(BaseMainForm::Copy);
    answerer.answerWith([](QWidget *dialog) {
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    page->handleEditAction(BaseMainForm::Paste);
    QCOMPARE(answerer.count(), 1);
    // Accepting the proposal adds the next free number, 0xF005, carrying the typed but unsaved
    // name.
    QCOMPARE(db->getPGNList(0, 0), QList<quint32>({0xF004, 0xF005}));
    QCOMPARE(db->getPGNName(0, 0xF005, TX), QStringLiteral("EEC1 typed"));
    // The dialog offers the direction of the branch; a number the line has there is refused,
    // not overwritten.
    QVERIFY(db->addPGN(0, 0xF006, pgnRecord("kept", TX)));
    bool transmitOffered = false;
    answerer.answerWith([&transmitOffered](QWidget *dialog) {
        transmitOffered = dialog->findChild<QRadioButton *>("rbTX")->isChecked();
        dialog->findChild<QLineEdit *>("edtObject")->setText("0xF006");
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    page->handleEditAction(BaseMainForm::Paste);
    // The paste dialog and the refusal box bring the count from 1 to 3.
    QCOMPARE(answerer.count(), 3);
    QCOMPARE(answerer.seen().last().text, QStringLiteral("This PGN already exists in the project."));
    QVERIFY(transmitOffered);
    QCOMPARE(db->getPGNName(0, 0xF006, TX), QStringLiteral("kept"));
}

void TestJ1939SignalForm::cia510ItemsAreReadOnly()
{
    // The CiA 510 setting adds 0x0600 and 0x0500 to the stack branch.
    QVERIFY(db->setJ1939Setting("cia510serversupport", "1"));
    page->fillPGNTree();
    select("J1939 PGNs handled by protocol stack", 0x0600);
    QCOMPARE(page->findChild<QLineEdit *>("edtPgnName")->text(), QStringLiteral("PGN handled by J1939 stack automatically"));
    QVERIFY(!page->findChild<QLineEdit *>("edtPgnName")->isEnabled());
    page->saveData();
    select("J1939 PGNs handled by protocol stack", 0x0500);
    page->saveData();
    // Saving with either stack item shown adds nothing to the project.
    QVERIFY(db->getPGNList(0, 0).isEmpty());
}

void TestJ1939SignalForm::renamedPgnWithQuotesRoundTrips()
{
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    reload();
    select("Transmit PGNs", 0xF004);
    const QString name = QStringLiteral("it's \"EEC1\"; DROP TABLE PGNs0; --");
    page->findChild<QLineEdit *>("edtPgnName")->setText(name);
    // The tree label follows the edit as it is typed, before any save.
    QCOMPARE(children("Transmit PGNs").value(0), QStringLiteral("PGN 61444 (0xf004) - ") + name);
    page->saveData();
    QCOMPARE(db->getPGNName(0, 0xF004, TX), name);
}

// An import replaces PGN after PGN, each announced as a removal and an addition: the page
// rebuilds its tree once for the burst, after the last change, and then shows every PGN.
void TestJ1939SignalForm::burstOfCopiedPgnsEndsInFullTree()
{
    QVERIFY(db->addPGN(0, 0xF004, pgnRecord("EEC1", TX)));
    reload();
    auto source = newLineProject();
    QVERIFY(source);
    // Thirty-two PGNs, 0xFF00 through 0xFF1F, in a separate project.
    for (quint32 number = 0xFF00; number < 0xFF20; ++number)
        QVERIFY(source->addPGN(0, number, pgnRecord(QStringLiteral("copied %1").arg(number), TX)));
    for (quint32 number = 0xFF00; number < 0xFF20; ++number)
        QVERIFY(db->copyPGNFrom(source.get(), 0, 0, number, TX, TX, 0));
    // QTRY_ waits for the rebuild that follows the last change of the burst.
    QTRY_COMPARE(children("Transmit PGNs").filter("copied").size(), 32);
    // The PGN present before the burst is still listed.
    QVERIFY(children("Transmit PGNs").join(' ').contains("EEC1"));
}

QTEST_MAIN(TestJ1939SignalForm)
#include "tst_j1939signalform.moc"
