#pragma once

#include "database/objectdatabase.h"

#include <QPointer>
#include <QWidget>

class MetaDataInputDialog;
class QMenu;
class QPushButton;
class QTableWidget;

// Editor of the metadata map of one object or sub-object, embedded by the index and sub-index
// forms. The table is the map's working copy: rows may hold equal keys while the user edits and
// collapse only in getMetaData, where the later row wins. The form writes nothing to the
// project; it uses the database's one-entry metadata clipboard and offers the metadata of line
// 0's objects for re-use.
class MetaDataForm : public QWidget
{
    Q_OBJECT

public:
    explicit MetaDataForm(QWidget *parent = nullptr);
    ~MetaDataForm() override;

    void setDatabase(ObjectDataBase *db);
    void setMetaData(const ObjectDataBase::MetadataMap &metadata);
    ObjectDataBase::MetadataMap getMetaData() const;
    // Every way of adding an entry ends here: one row at the end.
    void addMetaDataRow(const QString &key, const QString &value);
    // The distinct non-empty maps of line 0's objects; empty without a database.
    QList<ObjectDataBase::MetadataMap> getExistingMetaData();
    // The context menu as a request builds it anew.
    void fillContextMenu(QMenu &menu);
    MetaDataInputDialog *inputDialog() const;

public Q_SLOTS:
    void on_btnAddNewMetaData_clicked();
    void inputTextChanged(const QString &key);
    void tblMetaDataContextMenuRequest(const QPoint &pos);
    void removeMetaDataRow();
    void insertExistingMetaData();
    void pasteEntry();
    void copyEntry();
    void addEDSDefine();
    void addObjDefine();
    void addSubDefine();
    void addEdsData();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    bool hasKey(const QString &key) const;
    QString cellText(int row, int column) const;

    QTableWidget *tblMetaData = nullptr;
    QPushButton *btnAddNewMetaData = nullptr;
    QPointer<MetaDataInputDialog> dialog;
    QPointer<ObjectDataBase> database;
};
