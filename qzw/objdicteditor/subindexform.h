#pragma once

#include "basetreeform.h"

#include <QHash>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;

// Editor of every attribute of one sub-object. It writes back only when the edited record
// differs from the loaded one, and builds that record from the loaded one, so fields it does not
// show and stored values its choice cells do not offer survive an edit of something else.
class SubIndexForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit SubIndexForm(QWidget *parent = nullptr);
    ~SubIndexForm() override;

    bool init(quint8 line, quint16 index, quint8 subIndex, ObjectDataBase *db, bool expert);
    // False without writing for a sub-object of the network-design tool, a record the model
    // check would refuse (said in a message box; the fields are reloaded), or a failed write.
    bool saveData() override;
    bool loadData() override;

    void setHideRarelyUsed(bool hide);
    QString currentTabText() const;
    void selectTabByText(const QString &text);

    // Sub-objects whose implementation the CANopen stack decides.
    static bool isManagedByStack(quint16 index, quint8 subIndex);

public Q_SLOTS:
    void on_btnResetChanges_clicked();
    // Follow a choice in the Data Type, Limit Check and Implementation Type cells.
    void dataTypeChanged();
    void limitCheckChanged();
    void displayContextMenuImplementation(const QPoint &point);
    void displayContextMenuAttributes(const QPoint &point);
    void adjustSize();
    void convertHexDec();
    void on_tblAttributes_itemChanged(QTableWidgetItem *item);
    void implementationChanged();

private:
    void buildWidgets();
    // A cell of choices (see ChoiceDelegate), named by its row for screen readers.
    QTableWidgetItem *placeChoice(QTableWidget *table, int row, const QList<QPair<QString, QVariant>> &choices,
                                  const QVariant &value, const QString &otherText = QString());
    // The cell's chosen value, or the loaded one while the user left the cell as loaded.
    QVariant choiceValue(QTableWidget *table, int row, const QVariant &loaded) const;
    QString cellText(QTableWidget *table, int row) const;
    void setCellFlags(QTableWidget *table, int row, Qt::ItemFlags flags);
    quint16 shownDataType() const;

    quint16 index = 0;
    quint8 subIndex = 0;
    ObjectDataBase::SUBINDEX_DATA_T loaded;
    qint32 objectType = 7;
    quint16 lastStringSize = 0;
    bool hideRarelyUsed = true;

    QTabWidget *tabWidget = nullptr;
    QTableWidget *tblAttributes = nullptr;
    QTableWidget *tblImplementation = nullptr;
    QLabel *lblHint = nullptr;
    QPushButton *btnResetChanges = nullptr;
    QPushButton *btnResetDefaults = nullptr;
    QTextEdit *txtDescription = nullptr;
    QPointer<QAction> sizeAction;
    QPointer<QAction> convertAction;
    // Value of each cell of choices as the last load left it.
    QHash<const QTableWidgetItem *, QVariant> loadedChoices;
};
