/*
 * Checks GenericViewSearch, which finds rows of a QTreeView by the model's search role, takes its
 * text from a line edit and reports the result through a button's style sheet. SearchModel builds
 * rows from compact strings and counts every read of the search role, so tests can prove how often
 * each row is compared and whether cached results are reused; path and fromPath convert between
 * indexes and "row" or "row/child" strings. Fixture wires one model, view, line edit and button to
 * a search object; tests select a row, run single or all searches, then compare the sorted
 * selected paths and the button's style sheet. Further tests cover empty text, the timed colour
 * reset, the menu actions and the progress dialog of a long scan.
 */
#include "genericviewsearch.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace {

// Rows answer the search role with their text; "abc>def|x" is a row abc with the children def
// and x. Every read of the search role is counted per row, and a hook sees each top-level read.
class SearchModel : public QStandardItemModel
{
public:
    // Only parts.at(1) is read, so children nest one level deep and anything after a second '>' is
    // ignored; display text and search role carry the same string.
    explicit SearchModel(const QStringList &rows)
    {
        for (const QString &row : rows) {
            const QStringList parts = row.split('>');
            auto *item = new QStandardItem(parts.first());
            item->setData(parts.first(), GenericViewSearch::searchRole);
            if (parts.size() > 1) {
                for (const QString &childText : parts.at(1).split('|')) {
                    auto *child = new QStandardItem(childText);
                    child->setData(childText, GenericViewSearch::searchRole);
                    item->appendRow(child);
                }
            }
            appendRow(item);
        }
    }
    // The read is counted before the base class answers, so reads includes children while
    // topLevelReads and the hook see top-level rows only; the hook runs inside the scan and lets a
    // test act in the middle of a search.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == GenericViewSearch::searchRole) {
            ++reads;
            if (!index.parent().isValid()) {
                ++topLevelReads[index.row()];
                if (onTopLevelRead)
                    onTopLevelRead(index.row());
            }
        }
        return QStandardItemModel::data(index, role);
    }
    // Mutable because data() is const.
    mutable int reads = 0;
    mutable QHash<int, int> topLevelReads;
    std::function<void(int)> onTopLevelRead;
};

// "2" for top-level row 2, "1/0" for child 0 of row 1.
QString path(const QModelIndex &index)
{
    if (!index.isValid())
        return QString();
    // Handles only the two levels SearchModel builds; a grandchild would be reported as its
    // parent's path.
    return index.parent().isValid() ? QStringLiteral("%1/%2").arg(index.parent().row()).arg(index.row())
                                    : QString::number(index.row());
}

QModelIndex fromPath(const QAbstractItemModel &model, const QString &text)
{
    // toInt on an empty or non-numeric part yields 0, so such a path points at row 0.
    const QStringList parts = text.split('/');
    const QModelIndex top = model.index(parts.first().toInt(), 0);
    return parts.size() > 1 ? model.index(parts.at(1).toInt(), 0, top) : top;
}

struct Fixture
{
    explicit Fixture(const QStringList &rows)
        : model(rows)
    {
        view.setModel(&model);
        // Whole-row, extended selection lets a search-all select several rows at once; expandAll
        // makes the children visible.
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.expandAll();
    }
    QStringList selectedRows() const
    {
        QStringList rows;
        // selectedRows lists the column-0 index of each fully selected row; sorting makes the
        // comparisons independent of selection order.
        const QModelIndexList selected = view.selectionModel()->selectedRows();
        for (const QModelIndex &index : selected)
            rows << path(index);
        rows.sort();
        return rows;
    }
    void select(const QString &where)
    {
        // ClearAndSelect with Rows replaces any earlier selection with exactly this row.
        view.selectionModel()->select(fromPath(model, where),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    SearchModel model;
    QTreeView view;
    QLineEdit edit;
    QPushButton button;
    // Members are built in declaration order, so the search object is constructed after the view,
    // edit and button it is given and destroyed before them.
    GenericViewSearch search{&view, &edit, &button};
};

// The button shows red for a search that found nothing and blue when a step through search-all
// results wraps back to the first match.
const QString red = QStringLiteral("QPushButton {background-color: red}");
const QString blue = QStringLiteral("QPushButton {background-color: blue}");

} // namespace

class TestGenericViewSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void singleSearch_data();
    void singleSearch();
    void eachRowIsComparedOnce_data();
    void eachRowIsComparedOnce();
    void searchAll();
    void singleSearchStepsThroughSearchAll();
    void emptyText();
    void colourIsResetAfterASecond();
    void menuActionsAndKeys();
    void longScanShowsBusyNoteAndTakesNoEvents();
};

void TestGenericViewSearch::singleSearch_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("children");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // empty: NotFound

    // A search starts after the selected row and wraps, but never counts the selected row itself,
    // so a lone match in the selected row is NotFound; with the children option the selected row's
    // children come before the next row.
    QTest::newRow("no selection finds row 0") << QStringList{"abc", "x", "abc"} << "" << false << "abc" << "0";
    QTest::newRow("starts below the selection") << QStringList{"abc", "x", "abc"} << "0" << false << "abc" << "2";
    QTest::newRow("wraps to the top") << QStringList{"x", "abc", "y", "z"} << "2" << false << "abc" << "1";
    QTest::newRow("selected row is the only match") << QStringList{"x", "abc", "y"} << "1" << false << "abc" << "";
    QTest::newRow("children of the selected row first")
        << QStringList{"x", "abc>y|abc", "abc"} << "1" << true << "abc" << "1/1";
    QTest::newRow("children only with the option") << QStringList{"x>abc", "y"} << "" << false << "abc" << "";
    QTest::newRow("child found with the option") << QStringList{"x>abc", "y"} << "" << true << "abc" << "0/0";
    QTest::newRow("selected child goes on with its sibling")
        << QStringList{"x>abc|y|abc", "abc"} << "0/0" << true << "abc" << "0/2";
    QTest::newRow("selected child goes on with the next row")
        << QStringList{"x>abc|y", "abc"} << "0/0" << true << "abc" << "1";
    QTest::newRow("case ignored, anywhere in the text") << QStringList{"x", "xABCx"} << "" << false << "abc" << "1";
}

void TestGenericViewSearch::singleSearch()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, selected);
    QFETCH(bool, children);
    QFETCH(QString, text);
    QFETCH(QString, found);
    Fixture f(rows);
    if (!selected.isEmpty())
        f.select(selected);
    f.search.setSearchTVChildren(children);
    // stopAutoscroll fires exactly once per single search, whether it hits or misses.
    QSignalSpy stop(&f.search, &GenericViewSearch::stopAutoscroll);
    f.search.searchSingleOccurrence(text);
    if (found.isEmpty()) {
        // A miss also clears an existing selection.
        QCOMPARE(f.selectedRows(), QStringList());
        QCOMPARE(f.button.styleSheet(), red);
    } else {
        QCOMPARE(f.selectedRows(), QStringList{found});
        QCOMPARE(f.button.styleSheet(), QString());
    }
    QCOMPARE(stop.size(), 1);
}

void TestGenericViewSearch::eachRowIsComparedOnce_data()
{
    QTest::addColumn<QString>("selected");
    QTest::newRow("from the top") << "";
    QTest::newRow("from the middle") << "3";
    QTest::newRow("from the last row") << "5";
}

void TestGenericViewSearch::eachRowIsComparedOnce()
{
    QFETCH(QString, selected);
    Fixture f({"a", "b", "c", "d", "e", "f"});
    if (!selected.isEmpty())
        f.select(selected);
    f.search.searchSingleOccurrence("nothing");
    // With a selection the scan wraps and stops just before it: every other top-level row is read
    // exactly once, and the selected one not at all (for "5", rows 0 to 4).
    for (int row = 0; row < 6; ++row)
        QCOMPARE(f.model.topLevelReads.value(row), QString::number(row) == selected ? 0 : 1);
    QCOMPARE(f.button.styleSheet(), red);
}

void TestGenericViewSearch::searchAll()
{
    // Row 2 and its child both match, and "ABC" matches because case is ignored.
    Fixture f({"abc", "x", "xabc>abc", "y", "ABC"});
    f.search.setSearchTVChildren(true);
    f.search.searchAllOccurrence("abc");
    QCOMPARE(f.selectedRows(), (QStringList{"0", "2", "2/0", "4"}));
    QCOMPARE(f.button.styleSheet(), QString());

    // The same text again selects the earlier matches without a new scan.
    const int reads = f.model.reads;
    f.view.clearSelection();
    f.search.searchAllOccurrence("abc");
    // An unchanged read count shows that the cached result was used.
    QCOMPARE(f.model.reads, reads);
    QCOMPARE(f.selectedRows(), (QStringList{"0", "2", "2/0", "4"}));

    // Nothing found: an empty selection, and no colour.
    f.search.searchAllOccurrence("zzz");
    QCOMPARE(f.selectedRows(), QStringList());
    QCOMPARE(f.button.styleSheet(), QString());
}

void TestGenericViewSearch::singleSearchStepsThroughSearchAll()
{
    Fixture f({"abc", "x", "abc", "y", "abc"});
    f.search.searchAllOccurrence("abc");
    const int reads = f.model.reads;
    QStringList jumps;
    QStringList colours;
    // Selection and colour are cleared before each step, so the position comes from the search
    // object itself: from match 0 it goes to 2, 4, wraps to 0 (blue), then 2, all without reading
    // the model.
    for (int step = 0; step < 4; ++step) {
        f.view.clearSelection();
        f.button.setStyleSheet(QString());
        f.search.searchSingleOccurrence("abc");
        jumps << f.selectedRows();
        colours << f.button.styleSheet();
    }
    // Rows after the first match in turn, then back to the first with a blue flash.
    QCOMPARE(jumps, (QStringList{"2", "4", "0", "2"}));
    QCOMPARE(colours, (QStringList{"", "", blue, ""}));
    QCOMPARE(f.model.reads, reads);

    // After resetSearch the same text scans again from the selection.
    f.search.resetSearch();
    f.select("2");
    f.search.searchSingleOccurrence("abc");
    QCOMPARE(f.selectedRows(), QStringList{"4"});
    QVERIFY(f.model.reads > reads);
}

void TestGenericViewSearch::emptyText()
{
    Fixture f({"abc", "x"});
    f.select("1");
    // An empty text counts as NotFound for both kinds of search: red, selection cleared, and no
    // read of the model at all.
    f.search.searchAllOccurrence(QString());
    QCOMPARE(f.button.styleSheet(), red);
    QCOMPARE(f.selectedRows(), QStringList());
    f.select("1");
    f.button.setStyleSheet(QString());
    f.search.searchSingleOccurrence(QString());
    QCOMPARE(f.button.styleSheet(), red);
    QCOMPARE(f.selectedRows(), QStringList());
    QCOMPARE(f.model.reads, 0);

    // After a search-all an empty single search is a search like any other: it finds every row.
    f.search.searchAllOccurrence("abc");
    f.select("0");
    f.button.setStyleSheet(QString());
    f.search.searchSingleOccurrence(QString());
    // Starting from the selected row 0, the next row is row 1, and the button is not turned red.
    QCOMPARE(f.selectedRows(), QStringList{"1"});
    QCOMPARE(f.button.styleSheet(), QString());
}

void TestGenericViewSearch::colourIsResetAfterASecond()
{
    Fixture f({"x"});
    QElapsedTimer clock;
    clock.start();
    f.search.searchSingleOccurrence("abc");
    QCOMPARE(f.button.styleSheet(), red);
    // The 3 s timeout only bounds the wait; the elapsed check requires that the red lasted close
    // to a full second, with 50 ms of slack for the timer.
    QTRY_COMPARE_WITH_TIMEOUT(f.button.styleSheet(), QString(), 3000);
    QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
}

void TestGenericViewSearch::menuActionsAndKeys()
{
    Fixture f({"x", "abc", "y", "abc>abc"});
    // Actions are fetched by type, are owned by the search object, and an unknown type such as 3
    // yields null.
    QAction *next = f.search.getMenuAction(GenericViewSearch::SearchNext);
    QAction *sub = f.search.getMenuAction(GenericViewSearch::SearchSubElements);
    QAction *all = f.search.getMenuAction(GenericViewSearch::SearchAll);
    QCOMPARE(next->text(), QStringLiteral("Search next"));
    QCOMPARE(next->shortcut(), QKeySequence(QKeySequence::FindNext));
    QCOMPARE(sub->text(), QStringLiteral("Search sub elements"));
    QVERIFY(sub->isCheckable());
    QVERIFY(!sub->isChecked());
    QVERIFY(sub->shortcut().isEmpty());
    QCOMPARE(all->text(), QStringLiteral("Search all"));
    QCOMPARE(all->shortcut(), QKeySequence(Qt::Key_F4));
    QCOMPARE(next->parent(), &f.search);
    QVERIFY(!f.search.getMenuAction(GenericViewSearch::ActionType(3)));

    // The actions and the return key search the line edit's text.
    f.edit.setText("abc");
    // Both the action and Return search the edit's text: first row 1, then from row 1 on to row 3.
    next->trigger();
    QCOMPARE(f.selectedRows(), QStringList{"1"});
    QTest::keyClick(&f.edit, Qt::Key_Return);
    QCOMPARE(f.selectedRows(), QStringList{"3"});
    // Checking the option makes the next Return go into row 3's child, and search-all now includes
    // that child.
    sub->trigger();
    QTest::keyClick(&f.edit, Qt::Key_Return);
    QCOMPARE(f.selectedRows(), QStringList{"3/0"});
    all->trigger();
    QCOMPARE(f.selectedRows(), (QStringList{"1", "3", "3/0"}));
}

// A long scan shows its busy note, and handles no event before it has ended: nothing that
// arrives meanwhile (another search, a change of the model) runs inside it.
void TestGenericViewSearch::longScanShowsBusyNoteAndTakesNoEvents()
{
    // 5000 rows of which only the last matches, so the scan must read every row.
    QStringList rows;
    for (int row = 0; row < 5000; ++row)
        rows << QStringLiteral("row %1").arg(row);
    Fixture f(rows);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    // The progress dialog exists as a hidden child of the view before any search runs.
    auto *progress = f.view.findChild<QProgressDialog *>();
    QVERIFY(progress);
    QVERIFY(!progress->isVisible());

    int readsWhenTimerFired = -1;
    bool progressShown = false;
    // Row 500 posts a zero-delay timer that would record a read count below 5000 if the scan let
    // events run; row 1500 stretches the scan past the note's delay; row 2500 records whether the
    // note is visible by then.
    f.model.onTopLevelRead = [&](int row) {
        if (row == 500)
            QTimer::singleShot(0, &f.view, [&] { readsWhenTimerFired = f.model.reads; });
        if (row == 1500)
            QThread::msleep(250); // the scan now lasts longer than the 200 ms before the note
        if (row == 2500)
            progressShown = progress->isVisible();
    };
    f.search.searchAllOccurrence("row 4999");
    // Exactly one read per row.
    QCOMPARE(f.model.reads, 5000);
    QVERIFY(progressShown);
    QVERIFY(!progress->isVisible());
    QCOMPARE(f.selectedRows(), QStringList{"4999"});
    // The timer has not fired when the search returns, and it fires once the event loop runs,
    // after all 5000 reads.
    QCOMPARE(readsWhenTimerFired, -1);
    QTRY_VERIFY(readsWhenTimerFired >= 5000);
}

QTEST_MAIN(TestGenericViewSearch)
#include "tst_genericviewsearch.moc"
