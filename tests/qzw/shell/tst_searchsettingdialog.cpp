/*
 * Tests the search dialog that looks through a parent window's widgets for a text, matching
 * without regard to case. It reports "Showing widget n of m", colours the current hit, switches
 * tool-box pages and tabs to reveal it, and clears the colour of the previous hit. The Window
 * struct builds the same widget tree for every test, with hits on a label, a push button, a group
 * box tooltip and table cells, plus a check box hidden on purpose. Tests drive the dialog through
 * setSearchText and the btnSearchNext button, and read its lblInfo label.
 */
#include "searchsettingdialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QVBoxLayout>
#include <QTest>

namespace {

// A window with two tool-box pages, a tab widget on the first, a table on the second, and
// widgets that must not be found.
struct Window
{
    // root owns every other widget through the layouts. The pointer members only reach into that
    // tree.
    QWidget root;
    QToolBox *toolBox;
    QTabWidget *tabs;
    QLabel *onFirstTab;
    QPushButton *onSecondTab;
    QGroupBox *onSecondPage;
    QTableWidget *table;

    Window()
    {
        auto *layout = new QVBoxLayout(&root);
        toolBox = new QToolBox;
        layout->addWidget(toolBox);

        auto *firstPage = new QWidget;
        auto *firstLayout = new QVBoxLayout(firstPage);
        tabs = new QTabWidget;
        firstLayout->addWidget(tabs);
        auto *tab1 = new QWidget;
        auto *tab1Layout = new QVBoxLayout(tab1);
        onFirstTab = new QLabel("Node ID");
        tab1Layout->addWidget(onFirstTab);
        // Hidden on purpose; the "hidden check box only" row expects its text never to be found,
        // while widgets on pages that are not current are still hits.
        auto *hidden = new QCheckBox("Secret switch");
        tab1Layout->addWidget(hidden);
        hidden->hide();
        auto *tab2 = new QWidget;
        auto *tab2Layout = new QVBoxLayout(tab2);
        onSecondTab = new QPushButton("Set node");
        tab2Layout->addWidget(onSecondTab);
        tabs->addTab(tab1, "first");
        tabs->addTab(tab2, "second");
        toolBox->addItem(firstPage, "Page one");

        auto *secondPage = new QWidget;
        auto *secondLayout = new QVBoxLayout(secondPage);
        onSecondPage = new QGroupBox("Other");
        // Only the tooltip contains "NODE", so finding the group box shows that tooltips are
        // searched, without regard to case.
        onSecondPage->setToolTip("the NODE group");
        secondLayout->addWidget(onSecondPage);
        table = new QTableWidget(2, 2);
        table->setItem(0, 0, new QTableWidgetItem("Baud rate"));
        table->setItem(0, 1, new QTableWidgetItem("250"));
        // The cell has no text, only a tooltip, which the search "CYCLE TIME" must still match.
        auto *tipOnly = new QTableWidgetItem;
        tipOnly->setToolTip("cycle time in ms");
        table->setItem(1, 1, tipOnly);
        table->setItem(1, 0, new QTableWidgetItem("Cycle"));
        secondLayout->addWidget(table);
        toolBox->addItem(secondPage, "Page two");
        root.resize(400, 500);
        root.show();
    }
};

// Reads the dialog's lblInfo label; the tests rely on that object name existing.
QString info(SearchSettingDialog &dialog)
{
    return dialog.findChild<QLabel *>("lblInfo")->text();
}

void next(SearchSettingDialog &dialog)
{
    dialog.findChild<QPushButton *>("btnSearchNext")->click();
}

} // namespace

class TestSearchSettingDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsThroughHitsAndRevealsPages();
    void nothingToSearchAndNothingFound_data();
    void nothingToSearchAndNothingFound();
    void tableTooltipHitIsColouredAndCleared();
    void closeKeepsPlace();
    void newTextContinuesPosition();
    void rebuiltFormsAreDropped();
};

// Hits come in tree order: the label on tab 1, the button on tab 2, then the group box on tool-box
// page 2. Each step brings its page or tab to the front.
void TestSearchSettingDialog::stepsThroughHitsAndRevealsPages()
{
    Window window;
    SearchSettingDialog dialog(&window.root);
    // Label on tab 1, button on tab 2, group box on tool-box page 2 (by its tooltip).
    dialog.setSearchText("node");
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 1 of 3"));
    QCOMPARE(window.onFirstTab->styleSheet(), QStringLiteral("background-color: rgb(255, 222, 166);"));

    next(dialog);
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 2 of 3"));
    QCOMPARE(window.tabs->currentIndex(), 1);
    QVERIFY(window.onFirstTab->styleSheet().isEmpty());
    QVERIFY(!window.onSecondTab->styleSheet().isEmpty());

    next(dialog);
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 3 of 3"));
    QCOMPARE(window.toolBox->currentIndex(), 1);

    // After 3 of 3, next wraps round to the first hit and turns both the tool box and the tabs
    // back to index 0.
    next(dialog);
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 1 of 3"));
    QCOMPARE(window.toolBox->currentIndex(), 0);
    QCOMPARE(window.tabs->currentIndex(), 0);
}

void TestSearchSettingDialog::nothingToSearchAndNothingFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three blanks") << "   " << "Nothing to search for";
    QTest::newRow("empty") << "" << "Nothing to search for";
    // The only widget with "Secret" is hidden, so the expected result is "Nothing found", not
    // "Nothing to search for".
    QTest::newRow("hidden check box only") << "Secret" << "Nothing found";
    QTest::newRow("nowhere") << "xyzzy" << "Nothing found";
}

void TestSearchSettingDialog::nothingToSearchAndNothingFound()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Window window;
    SearchSettingDialog dialog(&window.root);
    dialog.setSearchText(text);
    QCOMPARE(info(dialog), expected);
}

void TestSearchSettingDialog::tableTooltipHitIsColouredAndCleared()
{
    Window window;
    SearchSettingDialog dialog(&window.root);
    dialog.setSearchText("CYCLE TIME");
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 1 of 1"));
    QCOMPARE(window.toolBox->currentIndex(), 1);
    // The cell has no text, so its background is coloured.
    QCOMPARE(window.table->item(1, 1)->background().color(), QColor(255, 140, 50, 50));
    // "Cycle" in row 1 does not contain "cycle time", so its cell keeps no foreground brush.
    QCOMPARE(window.table->item(1, 0)->foreground().style(), Qt::NoBrush);

    dialog.setSearchText("baud");
    // Moving to another hit clears the earlier background to alpha 0. The text cell of the new hit
    // gets its foreground coloured instead.
    QCOMPARE(window.table->item(1, 1)->background().color().alpha(), 0);
    QCOMPARE(window.table->item(0, 0)->foreground().color(), QColor(255, 140, 50));
    // Replaced items are left alone when the colours are cleared.
    window.table->setItem(0, 0, new QTableWidgetItem("Baud rate"));
    dialog.setSearchText("node");
    QCOMPARE(window.table->item(0, 0)->foreground().style(), Qt::NoBrush);
}

// close empties the text box and the label and removes the highlight, but keeps the hit list and
// the position in it.
void TestSearchSettingDialog::closeKeepsPlace()
{
    Window window;
    SearchSettingDialog dialog(&window.root);
    dialog.setSearchText("node");
    dialog.show();
    dialog.close();
    QVERIFY(dialog.findChild<QLineEdit *>("edtSearchText")->text().isEmpty());
    QVERIFY(info(dialog).isEmpty());
    QVERIFY(window.onFirstTab->styleSheet().isEmpty());
    // Typing the same text continues with the next hit of the old list.
    dialog.findChild<QLineEdit *>("edtSearchText")->setText("node");
    next(dialog);
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 2 of 3"));
}

// After next, the position is 2 of the three hits for "node".
void TestSearchSettingDialog::newTextContinuesPosition()
{
    Window window;
    SearchSettingDialog dialog(&window.root);
    dialog.setSearchText("node");
    next(dialog);
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 2 of 3"));
    // Four hits for "e" (label, button, group box, table): the position is kept, not reset.
    dialog.setSearchText("e");
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 3 of 4"));
    // Only one cell contains "baud", so the kept position 3 cannot hold and the hit is shown as 1
    // of 1.
    dialog.setSearchText("baud");
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 1 of 1"));
}

// Deleting the button leaves two of the three "node" hits. next from the label lands on the group
// box, shown as 2 of 2.
void TestSearchSettingDialog::rebuiltFormsAreDropped()
{
    Window window;
    SearchSettingDialog dialog(&window.root);
    dialog.setSearchText("node");
    delete window.onSecondTab;
    window.onSecondTab = nullptr;
    next(dialog);
    QCOMPARE(info(dialog), QStringLiteral("Showing widget 2 of 2"));
}

QTEST_MAIN(TestSearchSettingDialog)
#include "tst_searchsettingdialog.moc"
