#pragma once

#include "basemainform.h"

#include <QColor>
#include <QList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// What the two signal pages of a line share, the raw-CAN "CAN ID Database" and the "J1939
// Signal Definition": a tree of the line's definitions by direction whose current item the
// right-hand side shows, and a table of that definition's signals, each row with a data-type
// box, a managed-variable box and the variable name in the columns the pages have alike.
// Each page keeps its own definitions, records and dialogs.
class SignalFormBase : public BaseMainForm
{
    Q_OBJECT

public:
    quint8 line() const { return currentLine; }

public Q_SLOTS:
    // Saves what the page shows, then shows the line from the project.
    void lineHandle(quint8 line);

protected Q_SLOTS:
    // Connected by name to the page's tree "treeWidget"; both show its current item.
    void on_treeWidget_itemActivated(QTreeWidgetItem *item, int column);
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    // A managed-variable box of the signal table was clicked (the sender).
    virtual void handleMVChanged(bool isChecked) = 0;

protected:
    explicit SignalFormBase(QWidget *parent = nullptr);

    static constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;
    static constexpr quint8 receive = ObjectDataBase::DirectionReceive;
    static constexpr quint32 none = ObjectDataBase::InvalidId;
    // The columns both signal tables have.
    enum SignalColumn { ColType = 2, ColMV = 3, ColVariable = 4 };
    // The two colours that group the rows of a signal table by bytes.
    static inline const QColor greenBand{220, 254, 220};
    static inline const QColor blueBand{220, 220, 254};

    // Pieces of the form: the frame "frmPgn" of the right-hand side, the direction box (with
    // its label) of the shown definition, the signal table (headers hidden, the last column
    // stretching, a context menu of its own, the managed-variable column described for the
    // stack named) and the description tab with its text edit.
    static QFrame *createDefinitionFrame(QWidget *parent);
    static QComboBox *createDirectionBox(QLabel *label, QWidget *parent);
    static QTableWidget *createSignalTable(const QString &objectName, const QString &accessibleName,
                                           const QStringList &headers, const QString &stack, QWidget *parent);
    static QTextEdit *addDescriptionTab(QTabWidget *tabs, QWidget *tab, const QString &objectName);

    // Shows the tree's current item on the right, after saving what is shown there.
    virtual void showCurrentItem() = 0;
    // The page watches the tree (a right click shows the item under it) and the combo boxes
    // of the signal table (the wheel never changes them).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void watchTree(QTreeWidget *tree);
    // Whether the shown line is still one of the project; nothing is saved otherwise.
    bool hasShownLine() const;
    // Reports a refused write with the database's reason; gives ok.
    bool reportFailure(bool ok, const QString &what);

    // A top-level item of the tree in the tree's font at normal weight.
    QTreeWidgetItem *createRootItem(const QString &text) const;
    // The child of branch whose user-role data is number; nullptr when there is none.
    static QTreeWidgetItem *childWithNumber(const QTreeWidgetItem *branch, quint32 number);

    // The table of signals; single selection of whole rows.
    void setSignalTable(QTableWidget *table);
    static QString cellText(const QTableWidget *table, int row, int column);
    // The signal row holding a cell widget (or a widget inside it), -1 for none.
    int rowOfWidget(const QWidget *widget, int column) const;
    QCheckBox *mvBox(int row) const;
    // The cell widget with a centred managed-variable box (click focus, wheel filtered)
    // whose clicks reach handleMVChanged; name: the box's object name.
    QWidget *createMVWidget(bool checked, const QString &toolTip, const QString &name = QString());
    // A data-type box offering codes, entry currentIndex current.
    QComboBox *createDataTypeBox(const QList<quint16> &codes, int currentIndex);
    // Inserts a row of empty items at row.
    void insertSignalRow(int row);
    // The variable name of a managed variable is the stack's: shown white and not editable.
    static void setVariableManaged(QTableWidgetItem *variable, bool managed);
    // The context menu of the signal table holding add and, on a current row (then
    // remembered), remove.
    QMenu &signalTableMenu(const QString &name, QAction *add, QAction *remove, int &rememberedRow);
    // Removes the remembered row and saves; nothing without one.
    void removeSignalRow(int &rememberedRow);
    // format filled with the count, bits and bytes and the application and managed variables
    // among the first count rows.
    QString statisticsText(const QString &format, int count, int bits, int bytes) const;

    quint8 currentLine = 0;
    quint8 currentDirection = 0;
    bool transmitSelected = false;
    QTreeWidgetItem *transmitRoot = nullptr;
    QTreeWidgetItem *receiveRoot = nullptr;

private:
    QTreeWidget *definitionTree = nullptr;
    QTableWidget *signalTable = nullptr;
};
