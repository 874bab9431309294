#pragma once

#include "glimmet_global.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>

class QAction;

// Text search over any item view. A model makes its rows searchable by answering searchRole
// with the text to search; column 0 of the top-level rows is searched and, with the sub-element
// option, of their direct children. The scan runs in the calling (GUI) thread and processes
// events every 1000 rows; requests that arrive meanwhile are ignored. The find button flashes
// red when nothing was found and blue when a jump starts again from the first match.
class GLIMMET_EXPORT GenericViewSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr int searchRole = 0x12345;

    enum ActionType { SearchNext = 0, SearchSubElements = 1, SearchAll = 2 };
    enum SearchResult { NotFound = 0, Wrapped = 1 };

    // The widgets are not owned; the line edit's return key searches the next match.
    GenericViewSearch(QAbstractItemView *view, QLineEdit *lineEdit, QPushButton *findButton,
                      QObject *parent = nullptr);
    ~GenericViewSearch() override;

    // A new action, child of this object, or null for an unknown type.
    QAction *getMenuAction(ActionType type);

    void searchSingleOccurrence(QString text);
    void searchAllOccurrence(QString text);
    void resetSearch();

Q_SIGNALS:
    // For owners that show their own progress; this class does not emit them.
    void sigShowProgressbar(bool show, bool showProgress, int maximum);
    void sigNewProgress(uchar progress);
    void sigSearchResult(GenericViewSearch::SearchResult searchResult);
    // Emitted before the view is scrolled to a match.
    void stopAutoscroll();

public Q_SLOTS:
    void setSearchTVChildren(bool enabled);
    void onSearchNext();
    void onSearchTextChanged(QString newText);

private Q_SLOTS:
    void checkShowProgressBar();
    void handleFoundIndex();
    void resetBtnFindStyleSheet();
    void onSearchAll();

private:
    void createAndAddProgressDialog();
    void searchThroughRows(const QString &text, uchar step, const QModelIndex &start, bool searchAll);
    void handleFoundIndices();
    bool jumpToNextIndex();
    QModelIndex foundIndexAfterRow(int row);
    void searchResult(SearchResult result);
    void showProgressBar(bool show, bool showProgress, int maximum);

    QPointer<QLineEdit> lineEdit;
    QPointer<QPushButton> findButton;
    QPointer<QProgressDialog> progressDialog;
    QPointer<QAbstractItemView> view;
    QString lastSearchText;
    QString currentText;
    bool running = false;
    // Persistent, so rows removed since a search-all are never selected.
    QList<QPersistentModelIndex> foundIndices;
    // The row after which the next jump within the found list continues.
    int referenceRow = 0;
    bool showProgress = false;
    bool searchChildren = false;
};
