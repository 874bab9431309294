#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QTableWidget;
class QTableWidgetItem;
namespace Ui {
class SearchSettingDialog;
}

// "Search configuration": steps through every label, check box, push button, group box and
// table of a window that mentions a text, bringing each hit's tab and tool-box page to the
// front and highlighting it.
class SearchSettingDialog : public QDialog
{
    Q_OBJECT

public:
    SearchSettingDialog(QObject *searchRoot, QWidget *parent = nullptr);
    ~SearchSettingDialog() override;

    // Searches the text afresh and shows its first (or next) hit.
    void setSearchText(const QString &text);

private Q_SLOTS:
    void on_btnSearchNext_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void collectHits(const QString &text);
    void dropUnreachableHits();
    void showNextHit();
    bool revealHit(QWidget *widget);
    void colourTable(QTableWidget *table);
    void clearTableColours();
    void clearHighlights();

    Ui::SearchSettingDialog *ui;
    QList<QTableWidgetItem *> highlightedItems;
    QString lastSearchText;
    // Hits may live in forms that their pages rebuild.
    QList<QPointer<QWidget>> foundWidgets;
    QObject *searchRoot;
    quint16 position = 0;
    QPointer<QTableWidget> currentTable;
};
