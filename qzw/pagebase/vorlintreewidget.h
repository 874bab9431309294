#pragma once

#include <QMap>
#include <QTreeWidget>

// Object browser tree: a header menu (collapse, expand, keyboard navigation), activation of
// the current item on every selection change while keyboard navigation is on, and a text
// filter that gives back the expansion state the tree had before filtering.
class VorlinTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit VorlinTreeWidget(QWidget *parent = nullptr);

    void addHeaderMenu();
    void filterTree(const QString &text);
    // Stores the choice in the settings ("Env", "<object name>_KeyboardNav") and applies it.
    void setKeyboardNavigation(bool on);
    bool keyboardNavigationEnabled() const { return keyboardNavigation; }

public Q_SLOTS:
    void itemSelectionHasChanged();
    void enableKeyboardNav(bool enable);
    void collapseTree(bool);
    void expandTree(bool);

private:
    bool filterItem(QTreeWidgetItem *item, const QString &text, bool saveStates);
    void restoreItem(QTreeWidgetItem *item);
    QString settingsKey() const;

    QMap<QTreeWidgetItem *, bool> expansionState;
    bool keyboardNavigation = false;
};
