#pragma once

#include "database/objectdatabase.h"

#include <QDialog>
#include <QPointer>

class QMenu;
class QTableWidget;
class QTreeWidgetItem;
namespace Ui {
class ProjectDiffDialog;
}

// Sets the open project beside another one (a project file, or what the EnergyBus wizard
// built) and shows object by object, PGN by PGN, CAN-ID by CAN-ID and setting by setting what
// differs. The difference count decides whether the main window asks about unsaved changes.
class ProjectDiffDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectDiffDialog(QWidget *parent = nullptr);
    ~ProjectDiffDialog() override;

    bool setDatabase(ObjectDataBase *db);
    bool setOtherDatabase(ObjectDataBase *db);
    void setMultiLine(bool multiLine);
    // Loads the file (database or text form) into the other database and counts the
    // differences of every line either project has. False (and a count of 0) when the file cannot be loaded or a database is
    // missing; "/newproject.zvqp" changes nothing and gives false.
    bool compareWithProject(const QString &path);
    // The same count against the other database as it is (the caller filled it); path names
    // the project it stands for.
    bool compareWithLoaded(const QString &path);
    void removeRawCanTab();
    void removeCanopenTab();
    void removeJ1939Tabs();
    // Puts the object, the two J1939 and the raw CAN tabs in or takes them out, in their
    // first order. A tab left out is not there at all (a hidden tab still reaches screen
    // readers); tabs removed by the remove functions stay removed.
    void setTabsShown(bool canopenObjects, bool j1939, bool rawCan);
    void setWizardMode(bool wizardMode);
    void setTpdoFilter(bool filter) { mTpdoFilter = filter; }
    bool isExpertMode() const { return mExpertMode; }
    int getDifferenceCount() const { return mDifferenceCount; }

    void updateObjectTree();
    bool isObjectEqual(ushort index);
    void updatePgnTree();
    void fillPgnBranch(QTreeWidgetItem *group, uchar direction);
    void updateCanIdTree();
    void fillCanIdBranch(QTreeWidgetItem *group, uchar direction);
    void updateGeneralSettingsTable();
    void updateJ1939SettingsTable();

    // One property row: label, the two shown values and whether the stored values differ.
    struct Property
    {
        QString label;
        QString current;
        QString other;
        bool differs = false;
    };
    // Property tables: the item as it stands in both projects, every differing label marked.
    void showIndexProperties(uchar line, ushort index);
    void showSubIndexProperties(uchar line, ushort index, uchar subIndex);
    void showPGNProperties(uchar line, int pgn, uchar direction);
    void showSPNProperties(uchar line, int pgn, int spn, uchar direction);
    void showCANIDProperties(uchar line, int canId, uchar direction);
    void showDataElementProperties(uchar line, int canId, int element, uchar direction);

public Q_SLOTS:
    void on_treeWidget_customContextMenuRequested(const QPoint &position);
    void on_tblGeneralSettings_customContextMenuRequested(const QPoint &position);
    void importItem();
    void importItemDefault();
    void deleteItem();
    void takeOverSetting();

private Q_SLOTS:
    void on_btnCompare_clicked();
    void on_btnFileSelection_clicked();
    void on_cbLines_currentIndexChanged(int index);
    void on_cbInternal_clicked(bool checked);
    void on_btnSettings_clicked();
    void on_btnExpert_clicked();
    void on_btnAccept_clicked();
    void on_pushButton_clicked();
    void on_btnReject_clicked();
    void on_treeWidget_itemActivated(QTreeWidgetItem *item, int column);
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_treePGN_itemActivated(QTreeWidgetItem *item, int column);
    void on_treePGN_itemClicked(QTreeWidgetItem *item, int column);
    void on_treeCANID_itemActivated(QTreeWidgetItem *item, int column);
    void on_treeCANID_itemClicked(QTreeWidgetItem *item, int column);

private:
    enum class State { Equal, OnlyCurrent, OnlyOther, Different };
    // Removes the tab at index for good (setTabsShown never brings it back).
    void removeTabAt(int index);
    // Counts the object differences of one line without building rows.
    void countObjects(uchar line);
    void fillSettingsTable(QTableWidget *table, const QStringList &items,
                           const std::function<QString(ObjectDataBase *, const QString &)> &read,
                           bool &anyDifferent);
    bool showObjectInWizard(quint16 index);
    QString objectSuffix(State state) const;
    void fillPropertyTable(QTableWidget *table, const QList<Property> &rows, bool hasCurrent, bool hasOther,
                           int softRow = -1);
    void importSelected(bool keepLocalFields);
    void runMenu(QMenu *menu, QWidget *viewport, const QPoint &position);
    bool loadOther(const QString &path);
    // A change the project refused: said, with the database's reason.
    void reportFailure(const QString &text);

    Ui::ProjectDiffDialog *ui;
    // The tab pages setTabsShown may take out and put back, with their titles, in order.
    QList<QPair<QWidget *, QString>> mOptionalTabs;
    QList<QWidget *> mRemovedTabs;
    QPointer<ObjectDataBase> mDatabase;
    QPointer<ObjectDataBase> mOtherDatabase;
    uchar mLine = 0;
    bool mShowInternalProperties = false;
    QAction *mActionImport = nullptr;
    QAction *mActionImportComplete = nullptr;
    QAction *mActionDelete = nullptr;
    QAction *mActionTakeOver = nullptr;
    bool mWizardMode = false;
    bool mExpertMode = false;
    bool mMultiLine = false;
    bool mTpdoFilter = false;
    int mDifferenceCount = 0;
    // Set while only counting: the trees are not touched.
    bool mCountOnly = false;
    // Set while a comparison runs: a second one is refused.
    bool mComparing = false;
};
