/*
 * Gives both signal pages of a line their shared plumbing: building the common widgets, watching
 * the definition tree and the signal table's combo boxes, and reading and editing signal table
 * rows. A page must call watchTree and setSignalTable before the row helpers run. rowOfWidget,
 * mvBox, signalTableMenu, removeSignalRow and statisticsText all dereference signalTable, and
 * createRootItem reads the tree's font. A line switch runs saveData, then sets currentLine, then
 * calls updateData with a project-replaced change set. Clicks, activation and right clicks on the
 * tree all end in the page's showCurrentItem.
 */
#include "signalformbase.h"

#include "datatypecombo.h"
#include "guihelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

SignalFormBase::SignalFormBase(QWidget *parent)
    : BaseMainForm(parent)
{
}

// saveData runs before currentLine changes, so anything it reads through currentLine still names
// the line being left. The line is switched before updateData so the reload sees the new one.
void SignalFormBase::lineHandle(quint8 line)
{
    saveData();
    currentLine = line;
    const ObjectDataBase::ChangeSet reload = BaseMainForm::lineChange(ObjectDataBase::ProjectReplaced, line);
    updateData(reload);
}

void SignalFormBase::on_treeWidget_itemActivated(QTreeWidgetItem *, int)
{
    showCurrentItem();
}

void SignalFormBase::on_treeWidget_itemClicked(QTreeWidgetItem *, int)
{
    showCurrentItem();
}

bool SignalFormBase::eventFilter(QObject *watched, QEvent *event)
{
    // The right-button release returns false, so the tree still handles the release normally after
    // the current item has been shown.
    if (definitionTree && watched == definitionTree->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        showCurrentItem();
        return false;
    }
    // Returning true stops delivery to any watched combo box, so scrolling over the table never
    // changes a data type. For other watched widgets, such as the managed-variable check boxes,
    // the qobject_cast fails and their events fall through to the base filter.
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox *>(watched)) {
        event->ignore();
        return true;
    }
    return BaseMainForm::eventFilter(watched, event);
}

void SignalFormBase::watchTree(QTreeWidget *tree)
{
    definitionTree = tree;
    // The filter goes on the viewport because an item view receives its mouse events there;
    // eventFilter compares against definitionTree->viewport() for the same reason.
    tree->viewport()->installEventFilter(this);
}

bool SignalFormBase::hasShownLine() const
{
    // False when no database is set, as well as when the project no longer has the line.
    return database && database->hasNode(currentLine);
}

bool SignalFormBase::reportFailure(bool ok, const QString &what)
{
    // With no database nothing is reported and only ok is passed back. This lets a caller wrap a
    // write call directly.
    if (!ok && database)
        reportRefusedWrite(this, what, database->getLastError());
    return ok;
}

// ---- form ------------------------------------------------------------------------------------

QFrame *SignalFormBase::createDefinitionFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("frmPgn"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QComboBox *SignalFormBase::createDirectionBox(QLabel *label, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cbDirection"));
    box->addItems({tr("Transmit"), tr("Receive")});
    box->setAccessibleName(tr("Direction:"));
    label->setBuddy(box);
    return box;
}

QTableWidget *SignalFormBase::createSignalTable(const QString &objectName, const QString &accessibleName,
                                                const QStringList &headers, const QString &stack, QWidget *parent)
{
    // headers must hold more than ColMV (3) entries, because the header item of that column is
    // dereferenced right below.
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(objectName);
    table->setAccessibleName(accessibleName);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeaderItem(ColMV)->setToolTip(
        tr("This column defines if an SPN will be handled by the %1 stack and can only be accessed via API functions "
           "from the application.")
            .arg(stack));
    table->horizontalHeaderItem(ColMV)->setWhatsThis(
        tr("This row defines if an SPN will be handled by the %1 stack and can only be accessed via API functions "
           "from the application.")
            .arg(stack));
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->horizontalHeader()->hide();
    return table;
}

QTextEdit *SignalFormBase::addDescriptionTab(QTabWidget *tabs, QWidget *tab, const QString &objectName)
{
    // The layout and the edit belong to tab. addTab then places tab into tabs under the
    // "Description" title.
    auto *layout = new QVBoxLayout(tab);
    auto *edit = new QTextEdit(tab);
    edit->setObjectName(objectName);
    edit->setAccessibleName(tr("Description"));
    edit->setTabChangesFocus(true);
    layout->addWidget(edit);
    tabs->addTab(tab, tr("Description"));
    return edit;
}

// ---- tree ------------------------------------------------------------------------------------

QTreeWidgetItem *SignalFormBase::createRootItem(const QString &text) const
{
    auto *item = new QTreeWidgetItem({text});
    // Needs watchTree to have run first, since definitionTree is dereferenced here.
    QFont font = definitionTree->font();
    font.setWeight(QFont::Normal);
    item->setFont(0, font);
    return item;
}

QTreeWidgetItem *SignalFormBase::childWithNumber(const QTreeWidgetItem *branch, quint32 number)
{
    // A linear scan where the first match wins. Data that is not a number converts to 0, so number
    // 0 also matches such a child.
    for (int i = 0; i < branch->childCount(); ++i) {
        if (branch->child(i)->data(0, Qt::UserRole).toUInt() == number)
            return branch->child(i);
    }
    return nullptr;
}

// ---- signal table ----------------------------------------------------------------------------

void SignalFormBase::setSignalTable(QTableWidget *table)
{
    signalTable = table;
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
}

QString SignalFormBase::cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    // A cell that never got an item yields an empty string instead of a null dereference.
    return item ? item->text() : QString();
}

int SignalFormBase::rowOfWidget(const QWidget *widget, int column) const
{
    for (int row = 0; row < signalTable->rowCount(); ++row) {
        const QWidget *cell = signalTable->cellWidget(row, column);
        // Also matching descendants lets the check box inside a createMVWidget cell resolve to its
        // row. The box itself is not the cell widget but a child of the wrapper, so
        // cell->isAncestorOf(box) is what finds it.
        if (cell && (cell == widget || cell->isAncestorOf(widget)))
            return row;
    }
    return -1;
}

QCheckBox *SignalFormBase::mvBox(int row) const
{
    QWidget *cell = signalTable->cellWidget(row, ColMV);
    // The box sits inside a wrapper widget that centres it, so findChild digs it out. A row
    // without a cell widget gives nullptr.
    return cell ? cell->findChild<QCheckBox *>() : nullptr;
}

QWidget *SignalFormBase::createMVWidget(bool checked, const QString &toolTip, const QString &name)
{
    // Created without a parent. It gets one only when it is placed into a table cell.
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(cell);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::ClickFocus);
    box->installEventFilter(this);
    box->setToolTip(toolTip);
    box->setAccessibleName(tr("M V"));
    box->setChecked(checked);
    layout->addWidget(box, 0, Qt::AlignCenter);
    // clicked, unlike toggled, is not emitted by setChecked. Rows built or reloaded with a checked
    // state therefore never call handleMVChanged.
    connect(box, &QCheckBox::clicked, this, &SignalFormBase::handleMVChanged);
    return cell;
}

QComboBox *SignalFormBase::createDataTypeBox(const QList<quint16> &codes, int currentIndex)
{
    QComboBox *box = DataTypeCombo::create(codes, this);
    box->installEventFilter(this);
    GuiHelper::setAccessibleLabel(box, tr("Datatype"));
    // currentIndex is a position in the box's list, not a data-type code.
    box->setCurrentIndex(currentIndex);
    return box;
}

void SignalFormBase::insertSignalRow(int row)
{
    signalTable->insertRow(row);
    // Every column gets an item, so later item(row, column) calls such as setVariableManaged or
    // colouring have an object to work on.
    for (int column = 0; column < signalTable->columnCount(); ++column)
        signalTable->setItem(row, column, new QTableWidgetItem);
}

void SignalFormBase::setVariableManaged(QTableWidgetItem *variable, bool managed)
{
    if (managed) {
        // Dropping ItemIsEditable blocks in-place editing of a managed name; the else branch
        // restores it together with black text.
        variable->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        variable->setForeground(QColor(255, 255, 255));
    } else {
        variable->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        variable->setForeground(QColor(0, 0, 0));
    }
}

QMenu &SignalFormBase::signalTableMenu(const QString &name, QAction *add, QAction *remove, int &rememberedRow)
{
    const int row = signalTable->currentRow();
    QMenu &menu = *GuiHelper::reusableMenu(this, name);
    menu.addAction(add);
    // With no current row, currentRow() is -1: only add is offered and rememberedRow keeps its old
    // value. Remembering the row makes removal act on the row the menu opened for, even if the
    // selection moves afterwards.
    if (row >= 0) {
        rememberedRow = row;
        menu.addAction(remove);
    }
    return menu;
}

void SignalFormBase::removeSignalRow(int &rememberedRow)
{
    // Guards a stale or -1 value. Resetting to -1 afterwards makes a repeated remove do nothing
    // until the menu remembers a row again.
    if (rememberedRow < 0 || rememberedRow >= signalTable->rowCount())
        return;
    signalTable->removeRow(rememberedRow);
    rememberedRow = -1;
    saveData();
}

QString SignalFormBase::statisticsText(const QString &format, int count, int bits, int bytes) const
{
    int application = 0;
    int managed = 0;
    // Only rows below both count and rowCount are counted, and rows without a box are counted in
    // neither total. Example: count 3 with boxes checked, unchecked, checked gives application 1
    // and managed 2, filling %4 and %5 after count, bits and bytes.
    for (int row = 0; row < count && row < signalTable->rowCount(); ++row) {
        if (QCheckBox *mv = mvBox(row))
            ++(mv->isChecked() ? managed : application);
    }
    return format.arg(count).arg(bits).arg(bytes).arg(application).arg(managed);
}
