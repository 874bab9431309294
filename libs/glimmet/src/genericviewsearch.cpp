/*
 * Searches the first column of a view's model for text and selects what it finds. A single search
 * steps to the next match, while a search-all selects every match at once. The text comes from the
 * line edit's textChanged, and return or the menu actions start the searches. searchThroughRows
 * fills foundIndices, and handleFoundIndex or handleFoundIndices turn that list into a selection.
 * foundIndices and lastSearchText persist between calls, so a single search with the text of the
 * last search-all steps through its matches instead of scanning again.
 */
#include "genericviewsearch.h"

#include <QAction>
#include <QElapsedTimer>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace {

// How long the find button stays red or blue.
constexpr int flashMs = 1000;
// A scan that has run this long shows the busy note.
constexpr int progressDelayMs = 200;
// The time the scan has taken is looked at on every row number that is a multiple of this.
constexpr int rowsBetweenLooks = 1000;

const char *const redButton = "QPushButton {background-color: red}";
const char *const blueButton = "QPushButton {background-color: blue}";

bool matches(const QVariant &value, const QString &text)
{
    // Case-insensitive substring test on the value as text; an empty text matches every value.
    return value.toString().contains(text, Qt::CaseInsensitive);
}

} // namespace

GenericViewSearch::GenericViewSearch(QAbstractItemView *view, QLineEdit *lineEdit, QPushButton *findButton,
                                     QObject *parent)
    : QObject(parent)
    , lineEdit(lineEdit)
    , findButton(findButton)
    , view(view)
{
    createAndAddProgressDialog();
    if (lineEdit) {
        // Read at once, so a search before any typing uses the text already present.
        currentText = lineEdit->text();
        connect(lineEdit, &QLineEdit::textChanged, this, &GenericViewSearch::onSearchTextChanged);
        connect(lineEdit, &QLineEdit::returnPressed, this, &GenericViewSearch::onSearchNext);
    }
}

GenericViewSearch::~GenericViewSearch()
{
    // Without a view the dialog has no parent that would delete it.
    if (progressDialog && !progressDialog->parent())
        delete progressDialog;
}

void GenericViewSearch::createAndAddProgressDialog()
{
    // Parented to the view, which may be null.
    progressDialog = new QProgressDialog(view, Qt::WindowFlags());
    auto *bar = new QProgressBar(progressDialog);
    bar->setFormat(tr("Searching data...  %p%"));
    bar->setAlignment(Qt::AlignCenter);
    progressDialog->setBar(bar);
    // There is no cancel button and mouse events pass through, so the note only informs.
    progressDialog->setCancelButton(nullptr);
    progressDialog->setWindowFlags(progressDialog->windowFlags() | Qt::FramelessWindowHint);
    progressDialog->setWindowModality(Qt::WindowModal);
    progressDialog->setAttribute(Qt::WA_NoSystemBackground);
    progressDialog->setAttribute(Qt::WA_TranslucentBackground);
    progressDialog->setAttribute(Qt::WA_TransparentForMouseEvents);
    progressDialog->adjustSize();
    QFont font = progressDialog->font();
    font.setWeight(QFont::Bold);
    progressDialog->setFont(font);
    // Closing also stops the dialog's own timer that would show it after a while.
    progressDialog->close();
}

QAction *GenericViewSearch::getMenuAction(ActionType type)
{
    // Every call builds a new action owned by this object.
    QAction *action = nullptr;
    switch (type) {
    case SearchNext:
        action = new QAction(tr("Search next"), this);
        action->setShortcut(QKeySequence::FindNext);
        connect(action, &QAction::triggered, this, &GenericViewSearch::onSearchNext);
        break;
    case SearchSubElements:
        action = new QAction(tr("Search sub elements"), this);
        action->setCheckable(true);
        // The check mark starts from the current child-search setting, and triggering the action
        // toggles that setting.
        action->setChecked(searchChildren);
        connect(action, &QAction::triggered, this, &GenericViewSearch::setSearchTVChildren);
        break;
    case SearchAll:
        action = new QAction(tr("Search all"), this);
        action->setShortcut(QKeySequence(Qt::Key_F4));
        connect(action, &QAction::triggered, this, &GenericViewSearch::onSearchAll);
        break;
    }
    return action;
}

void GenericViewSearch::searchSingleOccurrence(QString text)
{
    if (running || !view)
        return;
    if (text.isEmpty() && lastSearchText.isEmpty()) {
        searchResult(NotFound);
        return;
    }
    QModelIndex start;
    // The search starts at the first selected index. With nothing selected, the start is an
    // invalid index whose row of -1 makes the scan begin at row 0.
    if (QItemSelectionModel *selection = view->selectionModel()) {
        const QModelIndexList selected = selection->selectedIndexes();
        if (!selected.isEmpty())
            start = selected.first();
    }
    // Within the matches of a search-all, a single search steps to the next one.
    if (text == lastSearchText && !foundIndices.isEmpty() && jumpToNextIndex())
        return;
    // A fresh single search forgets the search-all results, so the next call with the same text
    // scans again.
    referenceRow = 0;
    foundIndices.clear();
    showProgress = false;
    lastSearchText.clear();
    // With step 1 and searchAll false, the scan stops at the first match after the start.
    searchThroughRows(text, 1, start, false);
    handleFoundIndex();
}

void GenericViewSearch::searchAllOccurrence(QString text)
{
    if (running || !view)
        return;
    if (text.isEmpty()) {
        searchResult(NotFound);
        return;
    }
    // Stepping through the matches starts from the top after every search-all.
    referenceRow = 0;
    // The same text as the last search-all reuses its matches without scanning, so rows added
    // since then are not among them.
    if (text != lastSearchText) {
        lastSearchText = text;
        foundIndices.clear();
        showProgress = false;
        const QAbstractItemModel *model = view->model();
        // The scan starts at row 0, so search-all matches are stored top to bottom.
        searchThroughRows(text, 1, model ? model->index(0, 0) : QModelIndex(), true);
    }
    handleFoundIndices();
}

void GenericViewSearch::resetSearch()
{
    lastSearchText.clear();
    foundIndices.clear();
    referenceRow = 0;
    // Also clears running, which releases the entry guard of the searches.
    running = false;
}

void GenericViewSearch::setSearchTVChildren(bool enabled)
{
    searchChildren = enabled;
}

void GenericViewSearch::onSearchNext()
{
    searchSingleOccurrence(currentText);
}

void GenericViewSearch::onSearchAll()
{
    searchAllOccurrence(currentText);
}

void GenericViewSearch::onSearchTextChanged(QString newText)
{
    currentText = newText;
}

void GenericViewSearch::searchThroughRows(const QString &text, uchar step, const QModelIndex &start, bool searchAll)
{
    QPointer<QAbstractItemModel> model = view->model();
    if (!model)
        return;
    running = true;
    // Only top-level rows are counted; when searchChildren is set, children are checked one level
    // down.
    const int rowCount = model->rowCount();
    int startRow = start.row();
    int firstChildRow = 0;
    if (start.parent().isValid()) {
        // A selected child: go on with its next sibling.
        startRow = start.parent().row();
        firstChildRow = start.row() + 1;
    }
    if (startRow > rowCount)
        startRow = 0;

    // The scan handles no events, so nothing the user does meanwhile can change the model or
    // start another search; a long scan shows the busy note.
    QElapsedTimer clock;
    clock.start();
    bool progressShown = false;
    bool wrapped = false;
    // Example with 5 rows and row 3 selected: the scan visits rows 3, 4 and 5 (invalid, skipped),
    // wraps to 0, 1 and 2, and stops on reaching 3 again, so every row is visited once.
    for (int row = startRow;;) {
        // The clock is read only on every thousandth row, and the note is shown at most once per
        // scan.
        if (row % rowsBetweenLooks == 0 && !progressShown && clock.elapsed() >= progressDelayMs) {
            checkShowProgressBar();
            progressShown = true;
        }
        if (wrapped && row >= startRow)
            break;
        const QModelIndex index = model->index(row, 0);
        if (index.isValid()) {
            // A single search starts below the selected row: that row itself is not compared.
            if ((searchAll || row != startRow) && matches(model->data(index, searchRole), text)) {
                foundIndices.append(index);
                if (!searchAll)
                    break;
            }
            // In a single search the start row's children are searched as well, from firstChildRow
            // on. A matching top-level row ends a single search before its children are checked.
            if (searchChildren) {
                bool foundChild = false;
                const int childCount = model->rowCount(index);
                for (int childRow = firstChildRow; childRow < childCount; ++childRow) {
                    const QModelIndex child = model->index(childRow, 0, index);
                    const QVariant value = child.model() ? child.data(searchRole) : QVariant();
                    if (matches(value, text)) {
                        foundIndices.append(child);
                        if (!searchAll) {
                            foundChild = true;
                            break;
                        }
                    }
                }
                if (foundChild)
                    break;
            }
        }
        // Only the start row skips its earlier children; later rows search all of theirs.
        firstChildRow = 0;
        row += step;
        // Row rowCount itself gives an invalid index, and one past it wraps to 0.
        if (row > rowCount) {
            wrapped = true;
            row = 0;
        }
    }
    running = false;
}

void GenericViewSearch::handleFoundIndex()
{
    if (running || !view)
        return;
    // Setting the maximum to 0 puts the note back into its busy state before it is hidden.
    if (progressDialog) {
        progressDialog->setMaximum(0);
        progressDialog->hide();
    }
    Q_EMIT stopAutoscroll();
    // Sorted by position; the first hit at or after referenceRow is taken, or else the first hit
    // of all.
    std::sort(foundIndices.begin(), foundIndices.end());
    QModelIndex target;
    for (const QPersistentModelIndex &found : std::as_const(foundIndices)) {
        if (found.isValid() && found.row() >= referenceRow) {
            target = found;
            break;
        }
    }
    if (!target.isValid() && !foundIndices.isEmpty())
        target = foundIndices.first();
    // If another model was set in the meantime, the hit belongs to the old model and counts as not
    // found.
    if (!target.isValid() || target.model() != view->model()) {
        searchResult(NotFound);
        return;
    }
    view->scrollTo(target, QAbstractItemView::PositionAtBottom);
    // Replaces the selection with the whole row of the hit.
    view->selectionModel()->select(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GenericViewSearch::handleFoundIndices()
{
    Q_EMIT stopAutoscroll();
    if (progressDialog) {
        progressDialog->setMaximum(0);
        progressDialog->hide();
    }
    QItemSelectionModel *selectionModel = view->selectionModel();
    if (!selectionModel)
        return;
    // The old selection is dropped first, so only the matches remain selected.
    selectionModel->select(QModelIndex(), QItemSelectionModel::Clear);
    // One selection of all matches, applied once, instead of one select per match.
    QItemSelection gathered;
    for (const QPersistentModelIndex &found : std::as_const(foundIndices)) {
        if (found.isValid() && found.model() == view->model())
            gathered.select(found, found);
    }
    // Repaints are suspended while the selection changes, so the view repaints once.
    view->setUpdatesEnabled(false);
    selectionModel->select(gathered, QItemSelectionModel::Select | QItemSelectionModel::Current
                                         | QItemSelectionModel::Rows);
    view->setUpdatesEnabled(true);
    view->setFocus(Qt::OtherFocusReason);
}

bool GenericViewSearch::jumpToNextIndex()
{
    // Example with matches in rows 2, 7 and 9: successive calls select 2, then 7, then 9. After 9
    // the first match, row 2, comes round again with a blue flash.
    const QModelIndex next = foundIndexAfterRow(referenceRow);
    if (!next.isValid())
        return false;
    view->scrollTo(next, QAbstractItemView::PositionAtBottom);
    // Select adds to the selection, so the search-all selection stays and only the current row
    // moves.
    view->selectionModel()->select(next, QItemSelectionModel::Select | QItemSelectionModel::Current
                                             | QItemSelectionModel::Rows);
    referenceRow = next.row();
    return true;
}

QModelIndex GenericViewSearch::foundIndexAfterRow(int row)
{
    QModelIndex first;
    for (const QPersistentModelIndex &found : std::as_const(foundIndices)) {
        // Matches whose rows were removed since the search-all are skipped.
        if (!found.isValid() || found.model() != view->model())
            continue;
        // Matches are taken in stored order, which for a search-all runs top to bottom.
        if (found.row() > row)
            return found;
        if (!first.isValid())
            first = found;
    }
    if (first.isValid()) {
        // Starting again from the first match.
        if (findButton)
            findButton->setStyleSheet(QString::fromLatin1(blueButton));
        QTimer::singleShot(flashMs, this, &GenericViewSearch::resetBtnFindStyleSheet);
    }
    return first;
}

void GenericViewSearch::searchResult(SearchResult result)
{
    switch (result) {
    case NotFound:
        // A failed search also clears the view's selection.
        if (view && view->selectionModel())
            view->selectionModel()->select(QModelIndex(), QItemSelectionModel::Clear);
        if (findButton)
            findButton->setStyleSheet(QString::fromLatin1(redButton));
        break;
    case Wrapped:
        if (findButton)
            findButton->setStyleSheet(QString::fromLatin1(blueButton));
        break;
    }
    // In either case the button colour is cleared after flashMs.
    QTimer::singleShot(flashMs, this, &GenericViewSearch::resetBtnFindStyleSheet);
}

void GenericViewSearch::resetBtnFindStyleSheet()
{
    if (findButton)
        findButton->setStyleSheet(QString());
}

void GenericViewSearch::checkShowProgressBar()
{
    if (!running)
        return;
    showProgressBar(true, showProgress, -1);
    // Painted now: a modal progress dialog's setValue would handle events.
    if (progressDialog)
        progressDialog->repaint();
}

void GenericViewSearch::showProgressBar(bool show, bool showProgress, int maximum)
{
    if (!progressDialog)
        return;
    // A negative maximum keeps the present one; checkShowProgressBar passes -1.
    if (maximum >= 0)
        progressDialog->setMaximum(maximum);
    if (!show) {
        progressDialog->hide();
        return;
    }
    // Without progress, the busy text shows no percentage.
    const QString text = showProgress ? QStringLiteral("Searching data... %p%") : QStringLiteral("Searching...");
    if (auto *bar = progressDialog->findChild<QProgressBar *>())
        bar->setFormat(text);
    progressDialog->setLabelText(text);
    progressDialog->show();
    if (view) {
        // Centred over the view, in screen coordinates.
        const QPoint centre = view->mapToGlobal(view->rect().center());
        progressDialog->move(centre.x() - progressDialog->width() / 2, centre.y() - progressDialog->height() / 2);
    }
    progressDialog->raise();
}
