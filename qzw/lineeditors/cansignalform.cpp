/*
 * Runs the page for one line's CAN identifiers. A settings tab holds four indication counts kept
 * as general settings. A second tab holds a tree of transmit and receive identifiers beside an
 * editor for the selected one's name, description, cycle and inhibit times and signal table.
 * Selecting a tree item calls showCurrentItem, which first writes back the identifier shown so far
 * and then loads the new one. currentCANID and currentDirection name what is shown (none when
 * nothing is), and shownCANID holds its record as last loaded or written, so unchanged fields are
 * not written again; updateData rebuilds the tree, or one item, when a change set arrives.
 */
#include "cansignalform.h"

#include "addcaniddialog.h"
#include "datatypecombo.h"
#include "guihelper.h"
#include "helper.h"
#include "rangecheckdelegate.h"

#include "database/valueranges.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr quint32 extendedBit = AddCANIDDialog::extendedBit;
// Upper bound on the rows addDataElementSlot lets the signal table reach.
constexpr int maxElements = 64;

// The indication counts: row, GeneralSettings item. The transmit row holds the receive item
// and the other way round, as the generators read them.
const char *const indicationItems[] = {"rxindication_cnt", "txindication_cnt", "changedindication_cnt", "event_can"};

// Compares every field saveDataElements fills, so an identifier left unchanged is not written
// again.
bool sameCANID(const ObjectDataBase::CANID &a, const ObjectDataBase::CANID &b)
{
    return a.id == b.id && a.cycletime_ms == b.cycletime_ms && a.inhibittime_ms == b.inhibittime_ms
           && a.mappingcount == b.mappingcount && a.direction == b.direction && a.name == b.name && a.desc == b.desc;
}

// The fields addDataElement rewrites on an existing element.
bool sameElement(const ObjectDataBase::SPN &a, const ObjectDataBase::SPN &b)
{
    return a.name == b.name && a.desc == b.desc && a.defaultvalue == b.defaultvalue && a.datatype == b.datatype
           && a.implementation == b.implementation && a.varname == b.varname && a.slot_df == b.slot_df;
}

} // namespace

CANSignalForm::CANSignalForm(QWidget *parent)
    : SignalFormBase(parent)
{
    // The widgets must exist before the actions, the signal table and the tree are handed on
    // below.
    buildForm();
    tableWidget->verticalHeader()->show();
    tableWidget->horizontalHeader()->show();
    tableDataElement->verticalHeader()->show();

    const auto action = [this](const QString &text) { return QPointer<QAction>(new QAction(text, this)); };
    addCANIDAction = action(tr("Add CAN-ID"));
    delCANIDAction = action(tr("Remove CAN-ID"));
    addSignalAction = action(tr("Add Signal"));
    delSignalAction = action(tr("Remove Signal"));
    copyCANIDAction = action(tr("Copy CAN-ID"));
    cutCANIDAction = action(tr("Cut CAN-ID"));
    pasteCANIDAction = action(tr("Paste CAN-ID"));
    // Copy, cut and paste start disabled, though the tree menu still lists them.
    for (QAction *disabled : {copyCANIDAction.data(), cutCANIDAction.data(), pasteCANIDAction.data()})
        disabled->setEnabled(false);
    connect(addCANIDAction, &QAction::triggered, this, &CANSignalForm::addCANIDSlot);
    connect(delCANIDAction, &QAction::triggered, this, &CANSignalForm::delCANIDSlot);
    connect(addSignalAction, &QAction::triggered, this, &CANSignalForm::addDataElementSlot);
    connect(delSignalAction, &QAction::triggered, this, &CANSignalForm::delDataElementSlot);
    connect(copyCANIDAction, &QAction::triggered, this, &CANSignalForm::copyCANIDSlot);
    connect(cutCANIDAction, &QAction::triggered, this, &CANSignalForm::cutCANIDSlot);
    connect(pasteCANIDAction, &QAction::triggered, this, &CANSignalForm::pasteCANIDSlot);
    setSignalTable(tableDataElement);
    watchTree(treeWidget);
    // Opens on the CAN-IDs tab, the second one.
    tabMain->setCurrentIndex(1);
}

CANSignalForm::~CANSignalForm() = default;

void CANSignalForm::buildForm()
{
    resize(1068, 734);
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    tabMain = new QTabWidget(this);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    pageLayout->addWidget(tabMain);

    auto *settingsTab = new QWidget;
    auto *settingsLayout = new QVBoxLayout(settingsTab);
    auto *groupBox = new QGroupBox(settingsTab);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *groupLayout = new QVBoxLayout(groupBox);
    tblCanIDSettings = new QTableWidget(4, 1, groupBox);
    tblCanIDSettings->setObjectName(QStringLiteral("tblCanIDSettings"));
    tblCanIDSettings->setAccessibleName(tr("Number of dynamic Indication functions"));
    tblCanIDSettings->setHorizontalHeaderLabels({tr("Number of dynamic Indication functions")});
    tblCanIDSettings->setVerticalHeaderLabels({tr("No of CAN-ID Transmit Indications"),
                                               tr("No of CAN-ID Receive Indications"), tr("No of Change Indications"),
                                               tr("No of CAN state Indications")});
    // These counts show until fillIndicationSettings replaces them with the stored ones.
    const char *const formValues[] = {"1", "1", "0", "0"};
    for (int row = 0; row < 4; ++row)
        tblCanIDSettings->setItem(row, 0, new QTableWidgetItem(QLatin1String(formValues[row])));
    tblCanIDSettings->setAlternatingRowColors(true);
    tblCanIDSettings->horizontalHeader()->setStretchLastSection(true);
    groupLayout->addWidget(tblCanIDSettings);
    settingsLayout->addWidget(groupBox);
    tabMain->addTab(settingsTab, tr("Settings"));

    auto *idsTab = new QWidget;
    auto *idsLayout = new QHBoxLayout(idsTab);
    auto *splitter = new QSplitter(Qt::Horizontal, idsTab);
    splitter->setObjectName(QStringLiteral("splitter"));
    idsLayout->addWidget(splitter);
    treeWidget = new QTreeWidget(splitter);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setAccessibleName(tr("Definitions"));
    treeWidget->setHeaderLabel(tr("Definitions"));
    GuiHelper::showCutTextAsToolTip(treeWidget);
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Placeholder roots; fillCANIDTree clears the tree and makes new ones.
    treeWidget->addTopLevelItem(new QTreeWidgetItem({tr("Transmit CAN-IDs")}));
    treeWidget->addTopLevelItem(new QTreeWidgetItem({tr("Receive CAN-IDs")}));
    auto *frmPgn = createDefinitionFrame(splitter);
    auto *right = new QVBoxLayout(frmPgn);
    auto *firstRow = new QHBoxLayout;
    lblCANIDNumber = new QLabel(tr("<CAN-ID> -"), frmPgn);
    lblCANIDNumber->setObjectName(QStringLiteral("lblCANIDNumber"));
    cbExt = new QCheckBox(tr("ext."), frmPgn);
    cbExt->setObjectName(QStringLiteral("cbExt"));
    cbExt->setEnabled(false);
    auto *nameLabel = new QLabel(tr("- Name:"), frmPgn);
    edtCANIDName = new QLineEdit(frmPgn);
    edtCANIDName->setObjectName(QStringLiteral("edtCANIDName"));
    edtCANIDName->setAccessibleName(tr("Name:"));
    nameLabel->setBuddy(edtCANIDName);
    firstRow->addWidget(lblCANIDNumber);
    firstRow->addWidget(cbExt);
    firstRow->addWidget(nameLabel);
    firstRow->addWidget(edtCANIDName);
    right->addLayout(firstRow);
    auto *secondRow = new QHBoxLayout;
    auto *directionLabel = new QLabel(tr("Direction:"), frmPgn);
    cbDirection = createDirectionBox(directionLabel, frmPgn);
    cbDirection->setEnabled(false);
    secondRow->addWidget(directionLabel);
    secondRow->addWidget(cbDirection, 1);
    right->addLayout(secondRow);
    tabWidget = new QTabWidget(frmPgn);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    right->addWidget(tabWidget);
    auto *definitionTab = new QWidget;
    auto *definition = new QVBoxLayout(definitionTab);
    definition->addWidget(new QLabel(tr(" Settings"), definitionTab));
    // Row 0 holds the cycle time and row 1 the inhibit time; saveDataElements and
    // fillCANIDSettings address them by these positions.
    tableWidget = new QTableWidget(2, 1, definitionTab);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setAccessibleName(tr("Settings"));
    tableWidget->setHorizontalHeaderLabels({tr("Values")});
    tableWidget->setVerticalHeaderLabels({tr("Cycle Time (ms)"), tr("Inhibit Time (ms)")});
    tableWidget->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0")));
    tableWidget->setItem(1, 0, new QTableWidgetItem(QStringLiteral("0")));
    RangeCheckDelegate::forField(tableWidget, 0, 0, ValueRanges::cycleTime());
    RangeCheckDelegate::forField(tableWidget, 1, 0, ValueRanges::inhibitTime());
    tableWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tableWidget->setMaximumHeight(95);
    tableWidget->verticalHeader()->setDefaultSectionSize(24);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->verticalHeader()->hide();
    tableWidget->horizontalHeader()->hide();
    definition->addWidget(tableWidget);
    auto *line = new QFrame(definitionTab);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    definition->addWidget(line);
    lblSPNTableTitle = new QLabel(tr("Signal Implementations"), definitionTab);
    lblSPNTableTitle->setObjectName(QStringLiteral("lblSPNTableTitle"));
    definition->addWidget(lblSPNTableTitle);
    tableDataElement = createSignalTable(
        QStringLiteral("tableDataElement"), tr("Signal Implementations"),
        {tr("Position"), tr("Name"), tr("Datatype"), tr("M V"), tr("Variable Name"), tr("Defaultvalue")},
        QStringLiteral("CAN"), definitionTab);
    RangeCheckDelegate::forField(tableDataElement, -1, ColPosition, ValueRanges::elementPosition());
    definition->addWidget(tableDataElement, 1);
    lblTotalLength = new QLabel(definitionTab);
    lblTotalLength->setObjectName(QStringLiteral("lblTotalLength"));
    definition->addWidget(lblTotalLength);
    tabWidget->addTab(definitionTab, tr("Definition"));
    txtCANIDDescription = addDescriptionTab(tabWidget, new QWidget, QStringLiteral("txtCANIDDescription"));
    tabMain->addTab(idsTab, tr("CAN-IDs"));
    // Binds the on_<object name>_<signal> slots for treeWidget, edtCANIDName and tableDataElement,
    // so their object names must be set before this line.
    QMetaObject::connectSlotsByName(this);
}

// ---- Tree ------------------------------------------------------------------------------------

void CANSignalForm::decorateItem(QTreeWidgetItem *item, quint32 id, const QString &name) const
{
    // Example: 0x20000123 is extended with plain value 0x123, so it is labelled "ID ext 291
    // (0x123) - name" in dark green. getSelectedCANID reads the id back from the second and third
    // words, so this format and its spacing must stay.
    const bool extended = id & extendedBit;
    const quint32 plain = id & ~extendedBit & 0x1FFFFFFF;
    item->setText(0, QStringLiteral("ID %1 %2 (0x%3) - %4")
                         .arg(extended ? QStringLiteral("ext") : QStringLiteral("std"))
                         .arg(plain)
                         .arg(plain, 0, 16)
                         .arg(name));
    // The full id, extended bit included, stays in the item's user data.
    item->setData(0, Qt::UserRole, id);
    item->setForeground(0, extended ? QColor(Qt::darkGreen) : QColor(Qt::black));
}

void CANSignalForm::fillCANIDTree()
{
    if (!database)
        return;
    // clear deletes the old roots, so their expansion is read first and given to the new ones.
    const bool transmitExpanded = transmitRoot && transmitRoot->isExpanded();
    const bool receiveExpanded = receiveRoot && receiveRoot->isExpanded();
    treeWidget->clear();
    transmitRoot = createRootItem(tr("Transmit CAN-IDs"));
    receiveRoot = createRootItem(tr("Receive CAN-IDs"));
    treeWidget->insertTopLevelItem(0, transmitRoot);
    treeWidget->insertTopLevelItem(1, receiveRoot);
    // Children are built in a list per branch and added in one call.
    for (const auto &[branch, direction] : {std::pair{transmitRoot, transmit}, std::pair{receiveRoot, receive}}) {
        QList<QTreeWidgetItem *> items;
        for (const quint32 id : database->getCANIDList(currentLine, direction)) {
            auto *item = new QTreeWidgetItem;
            decorateItem(item, id, database->getCANIDName(currentLine, id, direction));
            items.append(item);
        }
        branch->addChildren(items);
    }
    transmitRoot->setExpanded(transmitExpanded);
    receiveRoot->setExpanded(receiveExpanded);
}

void CANSignalForm::updateCANIDItem(quint8 direction, quint32 id)
{
    // With no roots yet the tree is built first; if they are still missing, there is nothing to
    // update.
    if (!transmitRoot || !receiveRoot)
        fillCANIDTree();
    if (!transmitRoot || !receiveRoot)
        return;
    QTreeWidgetItem *branch = direction == receive ? receiveRoot : transmitRoot;
    const QString name = database->getCANIDName(currentLine, id, direction);
    // An id already in the branch is relabelled in place; a new one is appended at the end.
    if (QTreeWidgetItem *shown = childWithNumber(branch, id)) {
        decorateItem(shown, id, name);
        return;
    }
    auto *item = new QTreeWidgetItem;
    decorateItem(item, id, name);
    branch->addChild(item);
}

// Classifies the current tree item: 0 for none, 1 for a root whose text starts with T (transmit),
// 2 for any other root, 3 for a child whose text starts with ID, and 4 for any other child.
// Example: the root "Receive CAN-IDs" gives 2.
int CANSignalForm::getSelectedItemType() const
{
    const QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return 0;
    if (!item->parent())
        return item->text(0).startsWith(QLatin1Char('T')) ? 1 : 2;
    return item->text(0).startsWith(QLatin1String("ID")) ? 3 : 4;
}

int CANSignalForm::getSelectedDirection() const
{
    const QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return 0;
    // Climbs to the root, so an identifier item takes its branch's direction: 1 for transmit, 2
    // for receive, 0 with nothing selected.
    while (item->parent())
        item = item->parent();
    return item->text(0).startsWith(QLatin1Char('T')) ? 1 : 2;
}

quint32 CANSignalForm::getSelectedCANID()
{
    // Set before the type check, so even a root selection presets the add dialog's direction.
    transmitSelected = getSelectedDirection() == 1;
    if (getSelectedItemType() != 3)
        return none;
    // Example: "ID ext 291 (0x123) - Speed" splits into words whose third, 291, is the id and
    // whose second, ext, restores bit 29, giving 0x20000123.
    const QStringList parts = treeWidget->currentItem()->text(0).split(QLatin1Char(' '));
    quint32 id = Helper::toUInt32(parts.value(2));
    if (parts.value(1) == QLatin1String("ext"))
        id |= extendedBit;
    return id;
}

void CANSignalForm::showCurrentItem()
{
    // Blocks itemChanged while the table is saved and refilled, since that signal would otherwise
    // call saveData again.
    const QSignalBlocker blocker(tableDataElement);
    // Must run before currentCANID changes, because it writes the widgets under the identifier
    // they were loaded for.
    saveDataElements();
    const quint32 id = getSelectedCANID();
    currentCANID = id;
    // With no identifier selected, currentDirection keeps its value and fillCANIDSettings returns
    // at once, leaving the widgets as they were.
    if (id != none)
        currentDirection = getSelectedDirection() == 1 ? transmit : receive;
    fillCANIDSettings();
}

void CANSignalForm::on_treeWidget_customContextMenuRequested(const QPoint &pos)
{
    transmitSelected = getSelectedDirection() == 1;
    const int type = getSelectedItemType();
    // No menu appears when nothing is selected or for items below an identifier.
    if (type < 1 || type > 3)
        return;
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("canIdTreeMenu"));
    menu.addAction(addCANIDAction);
    if (type == 3) {
        menu.addSeparator();
        menu.addActions({copyCANIDAction, cutCANIDAction, pasteCANIDAction});
        menu.addSeparator();
        menu.addAction(delCANIDAction);
    }
    menu.exec(treeWidget->viewport()->mapToGlobal(pos));
}

void CANSignalForm::addCANIDSlot()
{
    if (!hasProjectFor(tr("Add CAN-ID")))
        return;
    AddCANIDDialog dialog;
    // The dialog opens on the direction of the branch last selected or right-clicked.
    dialog.setTransmit(transmitSelected);
    if (dialog.exec() != QDialog::Accepted)
        return;
    quint8 direction = transmit;
    const quint32 id = dialog.getCANID(direction);
    // The duplicate check is per direction, so one id can be both a transmit and a receive
    // identifier.
    if (database->hasCANID(currentLine, id, direction)) {
        QMessageBox::warning(this, tr("This CAN-ID already exists in the project."), tr("The CAN-ID has not been added."),
                             QMessageBox::Ok);
        return;
    }
    ObjectDataBase::CANID record;
    record.id = id;
    record.direction = direction;
    // An empty name is stored as "unnamed CAN-ID".
    record.name = dialog.getName().isEmpty() ? tr("unnamed CAN-ID") : dialog.getName();
    reportFailure(database->addCANID(currentLine, id, record), tr("The CAN-ID has not been added."));
}

void CANSignalForm::delCANIDSlot()
{
    if (!hasProjectFor(tr("Remove CAN-ID")))
        return;
    const quint32 id = getSelectedCANID();
    if (id == none)
        return;
    const quint8 direction = getSelectedDirection() == 1 ? transmit : receive;
    reportFailure(database->deleteCANID(currentLine, id, direction), tr("The CAN-ID has not been removed."));
    // Cleared before the reload so no later save writes the removed identifier back from the
    // widgets.
    currentCANID = none;
    // Reloads as if the project were replaced: the tree and the counts are rebuilt and the signal
    // table is emptied.
    const ObjectDataBase::ChangeSet reload = BaseMainForm::lineChange(ObjectDataBase::ProjectReplaced, 0);
    updateData(reload);
}

void CANSignalForm::copyCANIDSlot()
{
    getSelectedCANID();
}

void CANSignalForm::cutCANIDSlot()
{
    // Removes the identifier exactly as Remove CAN-ID does.
    delCANIDSlot();
}

void CANSignalForm::pasteCANIDSlot()
{
    getSelectedCANID();
}

void CANSignalForm::on_edtCANIDName_textChanged(const QString &arg1)
{
    // Relabels the tree item while the user types, before anything is saved; the name reaches the
    // database only through saveDataElements.
    if (currentCANID == none || getSelectedItemType() != 3)
        return;
    decorateItem(treeWidget->currentItem(), currentCANID, arg1);
}

// ---- Shown CAN-ID ----------------------------------------------------------------------------

void CANSignalForm::fillCANIDSettings()
{
    if (currentCANID == none || !database)
        return;
    // The label drops the extended bit, which the disabled ext. box shows instead.
    const quint32 plain = currentCANID & 0x1FFFFFFF;
    lblCANIDNumber->setText(tr("%1 / 0x%2").arg(plain).arg(plain, 0, 16));
    ObjectDataBase::CANID record;
    database->getCANID(currentLine, currentCANID, currentDirection, record);
    edtCANIDName->setText(record.name);
    txtCANIDDescription->setPlainText(record.desc);
    tableWidget->item(0, 0)->setText(QString::number(record.cycletime_ms));
    tableWidget->item(1, 0)->setText(QString::number(record.inhibittime_ms));
    cbExt->setChecked(currentCANID & extendedBit);
    // Index 0 is transmit and 1 is any other direction; saveDataElements maps them back the same
    // way.
    cbDirection->setCurrentIndex(record.direction != transmit ? 1 : 0);
    // Kept as loaded, so saveDataElements writes the identifier only once a field differs.
    shownCANID = record;
    fillDataElementTable();
}

void CANSignalForm::saveDataElements()
{
    if (currentCANID == none || !database)
        return;
    ObjectDataBase::CANID record;
    record.id = currentCANID;
    record.name = edtCANIDName->text();
    record.desc = txtCANIDDescription->toPlainText();
    // Cell text is narrowed to 16 bits for the record.
    record.cycletime_ms = quint16(Helper::toUInt64(cellText(tableWidget, 0, 0)));
    record.inhibittime_ms = quint16(Helper::toUInt64(cellText(tableWidget, 1, 0)));
    record.direction = cbDirection->currentIndex() == 1 ? receive : transmit;
    const QList<quint32> stored = database->getDataElementList(currentLine, currentCANID, currentDirection);
    // The mapping count is the number of table rows.
    record.mappingcount = quint16(tableDataElement->rowCount());
    QList<quint32> written;
    bool ok = true;
    // Each row is stored as the element numbered by its row index and is written only when new or
    // changed; the loop stops at the first failed write.
    for (int row = 0; row < tableDataElement->rowCount() && ok; ++row) {
        ObjectDataBase::SPN storedElement;
        const bool exists = database->getDataElement(currentLine, currentCANID, currentDirection, quint32(row),
                                                     storedElement);
        ObjectDataBase::SPN element;
        // As wide as the model keeps it: a byte would wrap past row 255.
        element.pos = quint16(row);
        element.spnnumber = quint32(row);
        element.pgnnumber = currentCANID;
        element.slot_df = quint16(Helper::toUnsignedDecimal(cellText(tableDataElement, row, ColPosition)));
        element.name = cellText(tableDataElement, row, ColName);
        element.varname = cellText(tableDataElement, row, ColVariable);
        element.defaultvalue = cellText(tableDataElement, row, ColDefault);
        // A checked MV box stores implementation 0 (managed) and an unchecked one stores 2;
        // without an MV box the field keeps its default.
        if (QCheckBox *mv = mvBox(row))
            element.implementation = mv->isChecked() ? 0 : 2;
        element.datatype = DataTypeCombo::code(qobject_cast<QComboBox *>(tableDataElement->cellWidget(row, ColType)));
        // The table does not show the description: it keeps what is stored.
        if (exists)
            element.desc = storedElement.desc;
        written.append(quint32(row));
        if (!exists || !sameElement(element, storedElement))
            ok = reportFailure(database->addDataElement(currentLine, currentCANID, currentDirection, quint32(row), element),
                               tr("The signal %1 has not been saved.").arg(row));
    }
    // Stored elements that no longer have a row are removed. Example: with stored elements 0, 1
    // and 2 and two rows left, 0 and 1 are written if changed and 2 is deleted.
    for (const quint32 number : stored)
        if (ok && !written.contains(number))
            ok = reportFailure(database->deleteDataElement(currentLine, currentCANID, currentDirection, number),
                               tr("The signal %1 has not been removed.").arg(number));
    // What was written is what the page shows now: leaving it again writes nothing.
    if (ok && !sameCANID(record, shownCANID)
        && reportFailure(database->addCANID(currentLine, currentCANID, record),
                         tr("The CAN-ID %1 has not been saved.").arg(currentCANID & 0x1FFFFFFF)))
        shownCANID = record;
}

void CANSignalForm::saveData()
{
    // Nothing shown belongs to a line the project no longer has.
    if (!hasShownLine())
        return;
    // Saves the elements first, then rebuilds the tree so it shows the saved names, then saves the
    // indication counts.
    saveDataElements();
    fillCANIDTree();
    saveIndicationSettings();
}

void CANSignalForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!database)
        return;
    switch (modification.type) {
    // A settings change or a new project resets the whole page: the tree, the shown identifier,
    // the counts and the signal table.
    case ObjectDataBase::GeneralSettingChanged:
    case ObjectDataBase::ProjectReplaced:
        fillCANIDTree();
        currentCANID = none;
        fillIndicationSettings();
        tableDataElement->setRowCount(0);
        break;
    case ObjectDataBase::CANIDChanged: {
        ObjectDataBase::CANID record;
        database->getCANID(currentLine, modification.canId, modification.direction, record);
        // A record whose direction reads 0 is not put in the tree.
        if (record.direction == 0)
            return;
        updateCANIDItem(record.direction, modification.canId);
        break;
    }
    case ObjectDataBase::CANIDDeleted:
        fillCANIDTree();
        break;
    default:
        break;
    }
}

// ---- Indication counts -----------------------------------------------------------------------

void CANSignalForm::fillIndicationSettings()
{
    for (int row = 0; row < 4; ++row) {
        const qint64 value = Helper::toDecimal(database->getGeneralSetting(QLatin1String(indicationItems[row])));
        // The stored value is shown as its low byte, e.g. a stored 300 shows as 44.
        tblCanIDSettings->item(row, 0)->setText(QString::number(quint8(value)));
        // Records the shown text as loaded, which saveIndicationSettings compares against.
        takeAsLoaded(QLatin1String(indicationItems[row]), cellText(tblCanIDSettings, row, 0));
    }
}

void CANSignalForm::saveIndicationSettings()
{
    // Only counts the user edited: a stored count the cell shows otherwise stays as stored.
    for (int row = 0; row < 4; ++row) {
        const QString item = QLatin1String(indicationItems[row]);
        const QString value = cellText(tblCanIDSettings, row, 0);
        if (!editedSinceLoad(item, value))
            continue;
        // Stops at the first failed write; that count and the later ones are not taken as loaded.
        if (!reportFailure(database->setGeneralSetting(item, value), tr("The indication count has not been saved.")))
            return;
        takeAsLoaded(item, value);
    }
}

// ---- Data-element table ----------------------------------------------------------------------

void CANSignalForm::fillDataElementTable()
{
    const QSignalBlocker blocker(tableDataElement);
    // Signals stay blocked while rows are rebuilt, so filling does not call saveData through
    // itemChanged.
    tableDataElement->setRowCount(0);
    tableDataElement->horizontalHeader()->show();
    const int widths[] = {60, 175, 110, 50, 125, 90};
    for (int column = 0; column < ElementColumns; ++column)
        tableDataElement->setColumnWidth(column, widths[column]);
    // Rows switch between the green and blue bands each time the running bit count reaches a byte
    // boundary.
    QColor band = greenBand;
    quint32 bits = 0;
    int row = 0;
    const QList<quint32> numbers = database ? database->getDataElementList(currentLine, currentCANID, currentDirection)
                                            : QList<quint32>();
    for (const quint32 number : numbers) {
        ObjectDataBase::SPN element;
        database->getDataElement(currentLine, currentCANID, currentDirection, number, element);
        insertSignalRow(row);
        QComboBox *box = createDataTypeBox(DataTypeCombo::dataElementCodes(), 0);
        tableDataElement->setCellWidget(row, ColType, box);
        DataTypeCombo::select(box, element.datatype);
        tableDataElement->setCellWidget(row, ColMV, createMVWidget(element.implementation == 0,
                                                                   tr("A managed variable is managed by the CAN stack "
                                                                      "and may only be accessed via API functions."),
                                                                   QString::number(row)));
        const auto text = [&](int column, const QString &value) {
            QTableWidgetItem *item = tableDataElement->item(row, column);
            item->setText(value);
            item->setBackground(band);
        };
        text(ColVariable, element.varname);
        text(ColDefault, element.defaultvalue);
        text(ColPosition, QString::number(element.slot_df));
        text(ColName, element.name);
        // A managed variable's name is neither selectable nor editable and is written in white.
        if (element.implementation == 0) {
            tableDataElement->item(row, ColVariable)->setFlags(Qt::NoItemFlags);
            tableDataElement->item(row, ColVariable)->setForeground(QColor(255, 255, 255));
        }
        bits += DataTypeCombo::lengthBits(element.datatype, element.bitsize);
        // Example: signals of 4, 4 and 8 bits bring the count to 4, 8 and 16 bits. The first two
        // share green, the band flips after the second, and the third is blue.
        if (quint16(bits) % 8 == 0)
            band = band == greenBand ? blueBand : greenBand;
        ++row;
    }
    elementCount = quint16(row);
    totalBits = quint16(bits);
    // Rounds up to whole bytes: 12 bits give 2.
    totalBytes = quint8(totalBits / 8 + (totalBits % 8 ? 1 : 0));
    updateStatistics();
}

void CANSignalForm::updateStatistics()
{
    lblTotalLength->setText(statisticsText(
        tr("%1 signals, %2 bits, %3 bytes, %4 application variables, %5 managed variables"), elementCount,
        totalBits, totalBytes));
}

void CANSignalForm::on_tableDataElement_customContextMenuRequested(const QPoint &pos)
{
    signalTableMenu(QStringLiteral("dataElementMenu"), addSignalAction, delSignalAction, selectedElementRow)
        .exec(tableDataElement->viewport()->mapToGlobal(pos));
}

void CANSignalForm::addDataElementSlot()
{
    // Nothing is added without a shown identifier or once 64 rows exist.
    if (currentCANID == none || tableDataElement->rowCount() >= maxElements)
        return;
    // An empty table gets row 0; otherwise the new row goes after the selected one.
    const int row = tableDataElement->rowCount() == 0 ? 0 : selectedElementRow + 1;
    // A selection past the end inserts nothing, but the table is still saved.
    if (row <= tableDataElement->rowCount()) {
        const QSignalBlocker blocker(tableDataElement);
        insertSignalRow(row);
        QComboBox *box = createDataTypeBox(DataTypeCombo::dataElementCodes(), 0);
        // New rows start with data type code 5, an unchecked MV box and an editable variable name.
        DataTypeCombo::select(box, 5);
        tableDataElement->setCellWidget(row, ColType, box);
        tableDataElement->setCellWidget(row, ColMV, createMVWidget(false,
                                                                   tr("A Managed Variable is managed by the CAN stack "
                                                                      "and may only be accessed via API functions."),
                                                                   QString::number(row)));
        tableDataElement->item(row, ColVariable)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    }
    // Writes at once, so the new row is stored as an element under the shown identifier.
    saveData();
}

void CANSignalForm::delDataElementSlot()
{
    removeSignalRow(selectedElementRow);
}

void CANSignalForm::handleMVChanged(bool isChecked)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    // The row that holds the box now, not the one it was built for.
    const int row = box ? rowOfWidget(box, ColMV) : -1;
    if (QTableWidgetItem *variable = row >= 0 ? tableDataElement->item(row, ColVariable) : nullptr)
        setVariableManaged(variable, isChecked);
}

void CANSignalForm::on_tableDataElement_itemChanged(QTableWidgetItem *item)
{
    if (!item || item->tableWidget() != tableDataElement)
        return;
    qDebug() << Q_FUNC_INFO;
    if (item->column() == ColPosition) {
        qDebug() << Q_FUNC_INFO << item->row() << item->column();
        // A position already used by another row is refused by reloading the table from the
        // database, which drops the edit without saving. Example: with positions 0 and 8, changing
        // 8 to 0 matches row 0 and reloads the table.
        const quint16 position = quint16(Helper::toUnsignedDecimal(item->text()));
        for (int row = 0; row < tableDataElement->rowCount(); ++row) {
            if (row == item->row())
                continue;
            qDebug() << row;
            if (quint16(Helper::toUnsignedDecimal(cellText(tableDataElement, row, ColPosition))) == position) {
                qDebug() << "DataElement already exists in row " << row;
                fillDataElementTable();
                return;
            }
        }
    }
    // Any other edit is written at once.
    saveData();
}
