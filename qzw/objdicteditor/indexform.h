#pragma once

#include "basetreeform.h"

class BaseObjectMask;

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;

// Editor of one object: its attributes, description, an overview of its sub-objects (editable
// in the table in expert in-table editing) and, where the object has one, its mask.
class IndexForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit IndexForm(QWidget *parent = nullptr);
    ~IndexForm() override;

    // False, storing nothing, without a project database.
    bool init(quint8 line, quint16 index, ObjectDataBase *db, bool expert, ObjectDataBase *profileDb);
    bool saveData() override;
    bool loadData() override;

    QString currentTabText() const;
    // Skipped while the mask tab was chosen by the "focusmask" setting.
    void selectTabByText(const QString &text);

    // Rows of the overview: the numbers of the PDO column in expert in-table editing.
    static int pdoMappingNumber(const PDOMapping &mapping) { return mapping.toUInt(); }
    static PDOMapping pdoMappingFromNumber(int number);

public Q_SLOTS:
    void on_btnAddSubIndex_clicked();
    void on_btnResetChanges_2_clicked();
    void on_btnExpertEditing_clicked();
    void on_btnReset_clicked();
    void on_cbFocusOverview_clicked(bool checked);
    void on_tblOverview_cellChanged(int row, int column);
    void on_tblOverview_customContextMenuRequested(const QPoint &pos);
    void copyValuesInOverview();
    void on_tblAttributes_2_itemChanged(QTableWidgetItem *item);

private:
    void buildWidgets();
    void fillOverview();
    void setExpertEditing(bool on);

    quint16 index = 0;
    QTabWidget *tabWidget = nullptr;
    QTableWidget *tblAttributes_2 = nullptr;
    QTableWidget *tableWidget = nullptr;
    QPushButton *btnAddSubIndex = nullptr;
    QPushButton *btnResetChanges_2 = nullptr;
    QPushButton *btnResetDefaults_2 = nullptr;
    QTextEdit *textEdit = nullptr;
    QCheckBox *cbFocusOverview = nullptr;
    QTableWidget *tblOverview = nullptr;
    QLabel *lblChanges = nullptr;
    QPushButton *btnExpertEditing = nullptr;
    QPushButton *btnReset = nullptr;
    QPointer<QComboBox> dataTypeCombo;
    QPointer<QComboBox> categoryCombo;
    QPointer<QAction> copyAction;
    // The mask of the object, made by the first load; null when the object has none.
    QPointer<BaseObjectMask> mask;
    ObjectDataBase::INDEX_DATA_T loadedObject;
    bool expertEditing = false;
    bool overviewModified = false;
    bool tabFixedBySetting = false;
    bool maskAsked = false;
};
