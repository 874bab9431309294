/*
 * Shows one sub-object of the object dictionary as two one-column tables (attributes and
 * implementation) plus a description tab, and writes edits back to the ObjectDataBase. init stores
 * the line, index and sub-index key and wires menus and actions, and loadData must follow before
 * anything is shown. loadData rebuilds every cell from the stored record and then locks cells by
 * data type, expert mode, stack management and the shared flag. saveData starts from the loaded
 * record, takes each changed cell, checks the result with the database and writes it. An edit of
 * the name cell saves at once, while edits of the data type and limit check cells only change
 * which cells are locked.
 */
#include "subindexform.h"

#include "choicedelegate.h"
#include "metadataform.h"
#include "odlane/cohelper.h"
#include "guihelper.h"
#include "helper.h"

#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Row order must match the labels given to tblAttributes in buildWidgets. AttributeRows is the row
// count that non-expert mode uses to lock every attribute cell.
enum AttributeRow {
    NameRow,
    DataTypeRow,
    AccessRow,
    LowLimitRow,
    HighLimitRow,
    ValueRow,
    PdoRow,
    DefaultRow,
    LimitCheckRow,
    RefuseReadRow,
    RefuseWriteRow,
    DefaultInEdsRow,
    AttributeRows
};
// Row order must match the labels given to tblImplementation in buildWidgets.
enum ImplementationRow { ImplementationTypeRow, VariableRow, SizeRow, SharedRow, NvStorageRow, ImplementationRows };

constexpr quint16 dtVisibleString = 9;
constexpr quint16 dtOctetString = 10;
constexpr quint16 dtDomain = 15;
constexpr quint16 dtUtf8String = 124;

// These four type codes get a size in bytes and never get limits or a limit check.
bool isStringType(quint16 type)
{
    return type == dtVisibleString || type == dtOctetString || type == dtDomain || type == dtUtf8String;
}

// Choice cells get editableFlags, which leaves out selection. Text cells get fullyEditableFlags. A
// cell with lockedFlags can be neither edited nor selected.
const Qt::ItemFlags editableFlags = Qt::ItemIsEditable | Qt::ItemIsEnabled;
const Qt::ItemFlags fullyEditableFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
const Qt::ItemFlags lockedFlags = Qt::NoItemFlags;

// The values are bools, so choiceValue(...).toBool() reads the choice back.
QList<QPair<QString, QVariant>> noYes()
{
    return {{SubIndexForm::tr("no"), false}, {SubIndexForm::tr("yes"), true}};
}

// One column, one row per label. Any trigger opens the editor, and the cells are drawn through a
// ChoiceDelegate.
QTableWidget *verticalTable(QWidget *parent, const QString &name, const QStringList &rows)
{
    auto *table = new QTableWidget(rows.size(), 1, parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels({SubIndexForm::tr("Value")});
    table->setVerticalHeaderLabels(rows);
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    // Choices are cell data, so the cells read as what they hold.
    table->setItemDelegate(new ChoiceDelegate(table));
    return table;
}

// Gives the table's maximum height as the header plus every row, plus one pixel per grid line
// between rows and 2 for the frame. Example: header 23 and 5 rows of 30 give 23+150+4+2 = 179.
void fitHeight(QTableWidget *table)
{
    table->resizeRowsToContents();
    int height = table->horizontalHeader()->height();
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    table->setMaximumHeight(height + qMax(0, table->rowCount() - 1) + 2);
}

} // namespace

// fitHeight runs after buildWidgets and so replaces the fixed maximum heights set there.
// connectSlotsByName relies on the object names given in buildWidgets, which is how
// on_btnResetChanges_clicked and on_tblAttributes_itemChanged are connected.
SubIndexForm::SubIndexForm(QWidget *parent)
    : BaseTreeForm(parent)
{
    buildWidgets();
    fitHeight(tblAttributes);
    fitHeight(tblImplementation);
    QMetaObject::connectSlotsByName(this);
}

SubIndexForm::~SubIndexForm() = default;

void SubIndexForm::buildWidgets()
{
    setObjectName(QStringLiteral("SubIndexForm"));
    resize(492, 707);
    auto *layout = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(tabWidget);

    auto *attributes = new QWidget;
    attributes->setObjectName(QStringLiteral("tab"));
    auto *attributesLayout = new QVBoxLayout(attributes);
    tblAttributes = verticalTable(attributes, QStringLiteral("tblAttributes"),
                                  {tr("Name"), tr("Data Type"), tr("Access Type"), tr("Lower Limit"), tr("Upper Limit"),
                                   tr("Value"), tr("PDO Mapping"), tr("Defaultvalue"), tr("Limit Check"),
                                   tr("Refuse read on Scan"), tr("Refuse write on Download"), tr("Defaultvalue in EDS")});
    tblAttributes->setAccessibleName(tr("Attributes"));
    tblAttributes->verticalHeader()->setMinimumSectionSize(21);
    tblAttributes->setMaximumHeight(391);
    tblImplementation = verticalTable(attributes, QStringLiteral("tblImplementation"),
                                      {tr("Implementation Type          "), tr("Variable Name"), tr("Size in Bytes"),
                                       tr("Shared in all lines"), tr("Non-volatile storage")});
    tblImplementation->setAccessibleName(tr("Implementation"));
    tblImplementation->setMaximumHeight(149);
    tblImplementation->horizontalHeader()->setMinimumSectionSize(120);
    tblImplementation->horizontalHeader()->setDefaultSectionSize(120);
    tblImplementation->verticalHeaderItem(NvStorageRow)
        ->setToolTip(tr("<html><head/><body><p><span style=\" font-weight:600;\">Set flag for non-volatile storage of an "
                        "sub-index. </span></p><p><br/></p><p>(The implementation of the store and restore mechanisms "
                        "are application specific not not handled by the CANopen stack.)</p></body></html>"));
    attributesLayout->addWidget(tblAttributes, 2);
    attributesLayout->addWidget(tblImplementation, 1);
    lblHint = new QLabel(attributes);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    attributesLayout->addWidget(lblHint);
    attributesLayout->addStretch();
    btnResetChanges = new QPushButton(tr("Reset Changes"), attributes);
    btnResetChanges->setObjectName(QStringLiteral("btnResetChanges"));
    btnResetDefaults = new QPushButton(tr("Reset Defaults"), attributes);
    btnResetDefaults->setObjectName(QStringLiteral("btnResetDefaults"));
    btnResetDefaults->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnResetChanges);
    buttons->addStretch();
    buttons->addWidget(btnResetDefaults);
    attributesLayout->addLayout(buttons);
    tabWidget->addTab(attributes, tr("Attributes"));

    auto *description = new QWidget;
    description->setObjectName(QStringLiteral("tab_3"));
    auto *descriptionLayout = new QVBoxLayout(description);
    txtDescription = new QTextEdit(description);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setAccessibleName(tr("Description"));
    txtDescription->setTabChangesFocus(true);
    descriptionLayout->addWidget(txtDescription);
    tabWidget->addTab(description, tr("Description"));
}

// Always returns true and loads nothing. With Qt::UniqueConnection, a repeated init does not
// connect the context menus twice.
bool SubIndexForm::init(quint8 formLine, quint16 objectIndex, quint8 sub, ObjectDataBase *db, bool expert)
{
    line = formLine;
    index = objectIndex;
    subIndex = sub;
    database = db;
    expertFlag = expert;
    tblAttributes->setContextMenuPolicy(Qt::CustomContextMenu);
    tblImplementation->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tblImplementation, &QWidget::customContextMenuRequested, this,
            &SubIndexForm::displayContextMenuImplementation, Qt::UniqueConnection);
    connect(tblAttributes, &QWidget::customContextMenuRequested, this, &SubIndexForm::displayContextMenuAttributes,
            Qt::UniqueConnection);
    // Only the first init creates the two actions and the itemChanged hook, so later calls do not
    // add another connection.
    if (!sizeAction) {
        connect(tblImplementation, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
            // Only the Implementation Type row changes which cells may be edited in this table.
            if (item && item->row() == ImplementationTypeRow)
                implementationChanged();
        });
        sizeAction = new QAction(tr("Set size for current string"), this);
        connect(sizeAction, &QAction::triggered, this, &SubIndexForm::adjustSize);
        convertAction = new QAction(tr("Convert hex <-> dec"), this);
        connect(convertAction, &QAction::triggered, this, &SubIndexForm::convertHexDec);
    }
    if (metaDataEditor)
        metaDataEditor->setDatabase(db);
    return true;
}

// Replaces whatever item is in the cell. The accessible description is the row label with its
// spaces simplified, so the padded "Implementation Type" label loses its trailing blanks.
QTableWidgetItem *SubIndexForm::placeChoice(QTableWidget *table, int row,
                                            const QList<QPair<QString, QVariant>> &choices, const QVariant &value,
                                            const QString &otherText)
{
    auto *item = new QTableWidgetItem;
    ChoiceDelegate::setChoices(item, choices, value, otherText);
    item->setData(Qt::AccessibleDescriptionRole, table->verticalHeaderItem(row)->text().simplified());
    item->setFlags(editableFlags);
    table->setItem(row, 0, item);
    return item;
}

// If the cell has no choices, or it still holds the value that the last loadData recorded, this
// returns the stored value. A stored value that the choices do not offer (shown by its other text)
// therefore survives a save.
QVariant SubIndexForm::choiceValue(QTableWidget *table, int row, const QVariant &stored) const
{
    const QTableWidgetItem *item = table->item(row, 0);
    if (!ChoiceDelegate::hasChoices(item) || loadedChoices.value(item) == ChoiceDelegate::value(item))
        return stored;
    return ChoiceDelegate::value(item);
}

// A cell without an item reads as empty text.
QString SubIndexForm::cellText(QTableWidget *table, int row) const
{
    const QTableWidgetItem *item = table->item(row, 0);
    return item ? item->text() : QString();
}

// Creates an empty item when the cell has none, so flags can be set before any content.
void SubIndexForm::setCellFlags(QTableWidget *table, int row, Qt::ItemFlags flags)
{
    QTableWidgetItem *item = table->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, 0, item);
    }
    item->setFlags(flags);
}

// The type chosen in the cell. It can differ from the stored type while an edit is pending.
quint16 SubIndexForm::shownDataType() const
{
    return quint16(ChoiceDelegate::value(tblAttributes->item(DataTypeRow, 0)).toUInt());
}

bool SubIndexForm::loadData()
{
    if (!database)
        return false;
    // Without these blockers, filling the name cell would call saveData and filling the type cell
    // would call dataTypeChanged while the load is still running. Both blockers end on return.
    const QSignalBlocker blocker(tblAttributes);
    const QSignalBlocker implementationBlocker(tblImplementation);
    ObjectDataBase::SUBINDEX_DATA_T record;
    database->getSubIndex(line, index, subIndex, record);
    ObjectDataBase::INDEX_DATA_T object;
    database->getIndex(line, index, object);
    // The snapshot that saveData copies and compares against.
    loaded = record;
    objectType = object.objecttype;
    const bool isArray = objectType == CANopen::OC_ARRAY;
    const bool isRecord = objectType == CANopen::OC_RECORD;

    // Every cell is made anew; an editor still open goes with its cell.
    for (QTableWidget *table : {tblAttributes, tblImplementation})
        for (int row = 0; row < table->rowCount(); ++row)
            table->setItem(row, 0, new QTableWidgetItem);
    // Undoes what an earlier load may have set: the hidden implementation table for a domain and
    // the disabled tables or form.
    tblImplementation->show();
    tblImplementation->setEnabled(true);
    tblAttributes->setEnabled(true);
    setEnabled(true);

    // A stored type the cell does not offer (UTF8_STRING) is shown by its name and kept.
    placeChoice(tblAttributes, DataTypeRow, dataTypeChoices(), int(record.datatype),
                COHelper::stringDataTypeIndexMap().value(record.datatype, QString::number(record.datatype)));
    // These setText calls rely on the fresh items made just above.
    tblAttributes->item(NameRow, 0)->setText(record.name);
    tblAttributes->item(ValueRow, 0)->setText(record.defaultvalue);
    tblAttributes->item(LowLimitRow, 0)->setText(record.lowlimit);
    tblAttributes->item(HighLimitRow, 0)->setText(record.uplimit);

    placeChoice(tblAttributes, AccessRow,
               {{tr("Constant"), QStringLiteral("const")},
                {tr("Read Only"), QStringLiteral("ro")},
                {tr("Write Only"), QStringLiteral("wo")},
                {tr("Read Write"), QStringLiteral("rw")},
                {tr("Read Write Read"), QStringLiteral("rwr")},
                {tr("Read Write Write"), QStringLiteral("rww")}},
               record.accesstype);
    // The type cannot be changed below index 0x2000, for any array sub-object, or for sub-index 0
    // of a record. For example, 0x2100 as a record allows a type change at sub 1 but not at sub 0.
    if (index < 0x2000 || isArray || (isRecord && subIndex == 0))
        setCellFlags(tblAttributes, DataTypeRow, lockedFlags);
    txtDescription->setEnabled(!(subIndex == 0 && objectType == CANopen::OC_VAR));

    placeChoice(tblAttributes, PdoRow,
               {{tr("Forbidden"), 0}, {tr("Allowed"), 1}, {tr("Default"), 2}, {tr("RPDO"), 3}, {tr("TPDO"), 4}},
               int(record.pdomapping.toUInt()));
    placeChoice(tblAttributes, DefaultRow, noYes(), record.defaultineds);
    QTableWidgetItem *limitCheck = placeChoice(tblAttributes, LimitCheckRow, noYes(), record.limitineds);
    placeChoice(tblAttributes, RefuseReadRow, noYes(), record.refuseread);
    placeChoice(tblAttributes, RefuseWriteRow, noYes(), record.refusewrite);
    placeChoice(tblAttributes, DefaultInEdsRow, {{tr("no"), 0}, {tr("as defaultvalue"), 1}, {tr("yes"), 2}},
                int(record.writedefaulttoeds));
    // The limits start editable only when the stored limit check is on. The string branch below
    // may lock them again.
    const Qt::ItemFlags limitFlags = record.limitineds ? editableFlags : lockedFlags;
    setCellFlags(tblAttributes, LowLimitRow, limitFlags);
    setCellFlags(tblAttributes, HighLimitRow, limitFlags);

    placeChoice(tblImplementation, ImplementationTypeRow,
                {{tr("Managed Variable"), 0}, {tr("Managed Const"), 1}, {tr("Variable"), 2}, {tr("Virtual Object"), 3}},
                int(record.implementation));
    tblImplementation->item(VariableRow, 0)->setText(record.varname);
    tblImplementation->item(SizeRow, 0)->setText(QString::number(record.size));
    placeChoice(tblImplementation, SharedRow, {{tr("no"), 0}, {tr("yes"), 1}}, record.sharedlines ? 1 : 0);
    tblImplementation->showRow(SharedRow);
    // A shared sub-object is shown read-only on any line other than 0.
    if (record.sharedlines && line != 0)
        tblAttributes->setEnabled(false);

    // For string types the last known size starts as the value length, and the limit check is
    // forced to "no". loadedChoices is filled only at the end, so this forced "no" counts as
    // loaded, and saveData keeps the stored limitineds.
    if (isStringType(record.datatype)) {
        lastStringSize = quint16(record.defaultvalue.size());
        setCellFlags(tblAttributes, LowLimitRow, lockedFlags);
        setCellFlags(tblAttributes, HighLimitRow, lockedFlags);
        ChoiceDelegate::choose(limitCheck, 0);
        limitCheck->setFlags(lockedFlags);
        if (record.datatype == dtDomain)
            tblImplementation->hide();
    } else {
        // The size of a non-string type is shown empty. saveData reads an empty size cell as
        // "unchanged".
        tblImplementation->item(SizeRow, 0)->setText(QString());
        if (record.datatype > 20) {
            ChoiceDelegate::choose(limitCheck, 0);
            limitCheck->setFlags(lockedFlags);
        }
    }
    txtDescription->setText(record.description);
    addMetaDataTab(tabWidget);

    // Non-expert mode locks every attribute cell and then reopens Value, except for sub-index 0 of
    // an array or record.
    if (!expertFlag) {
        tblImplementation->setEnabled(false);
        for (int row = 0; row < AttributeRows; ++row)
            setCellFlags(tblAttributes, row, lockedFlags);
        if (!((isArray || isRecord) && subIndex == 0))
            setCellFlags(tblAttributes, ValueRow, editableFlags);
    }
    // The non-volatile cell is placed after the expert locking, and the stack loop below stops at
    // SharedRow, so this cell is never locked by those rules.
    placeChoice(tblImplementation, NvStorageRow, noYes(), record.nvstorage)
        ->setToolTip(tr("Set non-volatile storage flag for subindex"));
    // The type as stored. saveData compares against it to decide whether a PDO mapping length must
    // follow.
    dataType = record.datatype;

    // A record of the network-design tool disables the whole form unless the ignoreqyk setting is
    // on. saveData refuses to write it either way.
    if (record.managedbyqyk
        && !GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("ignoreqyk")).toBool())
        setEnabled(false);

    // Stack-managed cells are locked and greyed. Otherwise choice cells get editableFlags and text
    // cells get fullyEditableFlags. This also makes the Variable Name cell editable whatever the
    // implementation type.
    const bool byStack = isManagedByStack(index, subIndex);
    for (int row = ImplementationTypeRow; row <= SharedRow; ++row) {
        const bool choice = ChoiceDelegate::hasChoices(tblImplementation->item(row, 0));
        setCellFlags(tblImplementation, row, byStack ? lockedFlags : choice ? editableFlags : fullyEditableFlags);
        tblImplementation->item(row, 0)->setToolTip(byStack ? tr("Not editable - managed by stack") : QString());
        tblImplementation->verticalHeaderItem(row)->setForeground(byStack ? QColor(Qt::lightGray) : QColor(Qt::black));
    }

    for (int row : {RefuseReadRow, RefuseWriteRow})
        tblAttributes->setRowHidden(row, hideRarelyUsed);
    for (int row : {SharedRow, NvStorageRow})
        tblImplementation->setRowHidden(row, hideRarelyUsed);
    // The hint appears only above index 0x2000, and only while the extra rows are hidden.
    if (hideRarelyUsed && index >= 0x2000) {
        lblHint->setText(tr("Additional attributes may be enabled in the settings dialog."));
        lblHint->setToolTip(
            tr("These are CiA 306 ObjFlags, a non-volatile storage flag and a flag for shared objects."));
    } else {
        lblHint->clear();
        lblHint->setToolTip(QString());
    }

    if (metaDataEditor)
        metaDataEditor->setMetaData(record.metadata);

    // Recorded last, after every forced choice, and keyed by the item pointers made in this load.
    // choiceValue compares against these values.
    loadedChoices.clear();
    for (QTableWidget *table : {tblAttributes, tblImplementation})
        for (int row = 0; row < table->rowCount(); ++row)
            if (const QTableWidgetItem *item = table->item(row, 0); ChoiceDelegate::hasChoices(item))
                loadedChoices.insert(item, ChoiceDelegate::value(item));
    return true;
}

bool SubIndexForm::saveData()
{
    if (!database)
        return false;
    // Records of the network-design tool are never written from here.
    if (loaded.managedbyqyk)
        return false;
    // Fields the form does not show come from the loaded record unchanged.
    ObjectDataBase::SUBINDEX_DATA_T record = loaded;
    record.sharedlines = choiceValue(tblImplementation, SharedRow, loaded.sharedlines ? 1 : 0).toInt() != 0;
    // Below index 0x1F80 the shared flag is always cleared, whatever the cell says.
    if (index < 0x1F80)
        record.sharedlines = false;
    record.name = cellText(tblAttributes, NameRow);
    record.datatype = quint16(choiceValue(tblAttributes, DataTypeRow, int(loaded.datatype)).toUInt());
    record.defaultvalue = cellText(tblAttributes, ValueRow);
    record.lowlimit = cellText(tblAttributes, LowLimitRow);
    record.uplimit = cellText(tblAttributes, HighLimitRow);
    record.defaultineds = choiceValue(tblAttributes, DefaultRow, loaded.defaultineds).toBool();
    record.limitineds = choiceValue(tblAttributes, LimitCheckRow, loaded.limitineds).toBool();
    record.refuseread = choiceValue(tblAttributes, RefuseReadRow, loaded.refuseread).toBool();
    record.refusewrite = choiceValue(tblAttributes, RefuseWriteRow, loaded.refusewrite).toBool();
    record.accesstype = choiceValue(tblAttributes, AccessRow, loaded.accesstype).toString();
    const int mapping = choiceValue(tblAttributes, PdoRow, int(loaded.pdomapping.toUInt())).toInt();
    // The mapping object is replaced only when the number changed, so an untouched cell leaves the
    // loaded value as it is.
    if (mapping != int(loaded.pdomapping.toUInt()))
        record.pdomapping.setValue(PDOMapping::PDOMappingType(mapping));
    record.implementation =
        quint8(choiceValue(tblImplementation, ImplementationTypeRow, int(loaded.implementation)).toUInt());
    record.varname = cellText(tblImplementation, VariableRow);
    record.description = txtDescription->toPlainText();
    // The load empties the size of non-string types; an untouched cell keeps the stored size.
    const QString sizeText = cellText(tblImplementation, SizeRow);
    // For a string type stored with size 10, the text "10" keeps the stored size and "12" writes
    // 12. For any other type, an empty cell keeps the stored size and any text is parsed.
    const bool sizeAsLoaded = isStringType(loaded.datatype) ? sizeText == QString::number(loaded.size)
                                                            : sizeText.isEmpty();
    if (!sizeAsLoaded)
        record.size = Helper::toUInt32(sizeText);
    record.writedefaulttoeds =
        quint8(choiceValue(tblAttributes, DefaultInEdsRow, int(loaded.writedefaulttoeds)).toUInt());

    // A domain always gets implementation 2 and a variable name built from decimal index and
    // sub-index. Index 0x2001, sub 3 gives "v_81933". If sub 0 of a record has implementation 3,
    // the domain takes 3.
    if (record.datatype == dtDomain) {
        record.implementation = 2;
        record.varname = QStringLiteral("v_%1%2").arg(index).arg(subIndex);
        ObjectDataBase::SUBINDEX_DATA_T first;
        if (objectType == CANopen::OC_RECORD && database->getSubIndex(line, index, 0, first)
            && first.implementation == 3)
            record.implementation = 3;
    }
    record.nvstorage = choiceValue(tblImplementation, NvStorageRow, loaded.nvstorage).toBool();
    record.metadata = editedMetaData(loaded.metadata);

    // Nothing is written when nothing changed, which makes the save on every name edit cheap.
    if (record == loaded)
        return true;

    // What generation would refuse is refused here, in the same words; the fields go back to
    // what is stored (after the edit that called this has finished).
    const QString problem = database->subIndexEntryProblem(line, index, subIndex, record);
    if (!problem.isEmpty()) {
        GuiHelper::showMessageBox(this, tr("Sub-index"), tr("Not written: %1").arg(problem), QString(),
                                  QMessageBox::Ok, QMessageBox::Warning);
        QTimer::singleShot(0, this, [this] { loadData(); });
        return false;
    }

    // Set after the comparison, so this flag alone never counts as a change.
    record.changedbyuser = true;
    // The PDO mapping length follows a type change before the record is written.
    if (record.datatype != dataType && database->isMappedInPDO(line, index, subIndex))
        updateMappingLength(index, subIndex, COHelper::getDataLengthBits(record.datatype));
    if (!database->addSubIndex(line, index, subIndex, record))
        return false;
    // Later saves compare against what was just written.
    loaded = record;
    dataType = record.datatype;
    // For a VAR object, sub-index 0 also carries the object's name and data type, so both are
    // copied to the object.
    if (subIndex == 0) {
        ObjectDataBase::INDEX_DATA_T object;
        if (database->getIndex(line, index, object) && object.objecttype == CANopen::OC_VAR) {
            object.name = record.name;
            object.datatype = record.datatype;
            if (!database->addIndex(line, index, object))
                return false;
        }
    }
    // A shared record is copied to the other lines only after its own write succeeded.
    if (record.sharedlines)
        copySubIndexToOtherLines(line, index, subIndex);
    return true;
}

void SubIndexForm::setHideRarelyUsed(bool hide)
{
    // Reloads from the database, which drops unsaved cell edits.
    hideRarelyUsed = hide;
    loadData();
}

QString SubIndexForm::currentTabText() const
{
    return tabWidget->tabText(tabWidget->currentIndex());
}

// Selects the first tab with that text. Nothing happens when no tab matches.
void SubIndexForm::selectTabByText(const QString &text)
{
    for (int i = 0; i < tabWidget->count(); ++i) {
        if (tabWidget->tabText(i) == text) {
            tabWidget->setCurrentIndex(i);
            return;
        }
    }
}

// Examples: 0x1010 sub 2 gives true and sub 4 gives false. 0x1400 sub 0 gives false and sub 1
// gives true. Any sub-index of 0x1F81 gives true. Listed indices are decided in the switch before
// the range checks.
bool SubIndexForm::isManagedByStack(quint16 index, quint8 subIndex)
{
    auto in = [index](quint16 first, quint16 last) { return index >= first && index <= last; };
    switch (index) {
    case 0x1003:
    case 0x1005:
    case 0x1006:
    case 0x100C:
    case 0x100D:
    case 0x1014:
    case 0x1015:
    case 0x1017:
    case 0x1019:
    case 0x102A:
    case 0x1032:
        return true;
    case 0x1016:
    case 0x1028:
    case 0x1F2C:
    case 0x1F90:
        return subIndex != 0;
    case 0x1010:
    case 0x1011:
        return subIndex >= 1 && subIndex <= 3;
    case 0x1029:
        return subIndex == 1;
    default:
        break;
    }
    if (in(0x1301, 0x13FF) || COHelper::isPdoMappingIndex(index) || in(0x1F80, 0x1F82))
        return true;
    if (in(0x1200, 0x12FF) || in(0x1400, 0x15FF) || in(0x1800, 0x19FF))
        return subIndex != 0;
    return false;
}

void SubIndexForm::on_btnResetChanges_clicked()
{
    // Throws away every unsaved edit by loading the stored record again.
    loadData();
}

void SubIndexForm::dataTypeChanged()
{
    // Always shows the implementation table first, which undoes an earlier domain hide.
    const quint16 type = shownDataType();
    QTableWidgetItem *limitCheck = tblAttributes->item(LimitCheckRow, 0);
    tblImplementation->show();
    if (isStringType(type)) {
        setCellFlags(tblAttributes, LowLimitRow, lockedFlags);
        setCellFlags(tblAttributes, HighLimitRow, lockedFlags);
        ChoiceDelegate::choose(limitCheck, 0);
        setCellFlags(tblAttributes, LimitCheckRow, lockedFlags);
        setCellFlags(tblImplementation, SizeRow, editableFlags);
        if (type == dtDomain)
            tblImplementation->hide();
    } else if (type == 16 || type == 22 || type == 24 || type == 25 || type == 27) {
        for (int row : {LowLimitRow, HighLimitRow}) {
            tblAttributes->item(row, 0)->setText(QString());
            setCellFlags(tblAttributes, row, lockedFlags);
        }
        ChoiceDelegate::choose(limitCheck, 0);
        setCellFlags(tblAttributes, LimitCheckRow, lockedFlags);
    } else {
        // For every other type the size is cleared and locked, and the limit check becomes
        // editable. The limits get the type's default text, but their flags stay until
        // limitCheckChanged runs.
        tblImplementation->item(SizeRow, 0)->setText(QString());
        setCellFlags(tblImplementation, SizeRow, lockedFlags);
        setCellFlags(tblAttributes, LimitCheckRow, editableFlags);
        QString low, high;
        COHelper::getDefaultLimits(type, low, high);
        tblAttributes->item(LowLimitRow, 0)->setText(low);
        tblAttributes->item(HighLimitRow, 0)->setText(high);
    }
}

void SubIndexForm::limitCheckChanged()
{
    const bool checked = ChoiceDelegate::value(tblAttributes->item(LimitCheckRow, 0)).toBool();
    const Qt::ItemFlags flags = checked ? editableFlags : lockedFlags;
    setCellFlags(tblAttributes, LowLimitRow, flags);
    setCellFlags(tblAttributes, HighLimitRow, flags);
}

void SubIndexForm::implementationChanged()
{
    const int implementation = ChoiceDelegate::value(tblImplementation->item(ImplementationTypeRow, 0)).toInt();
    // Variable Name can be edited only for implementation values above 1, which are Variable and
    // Virtual Object in the load's choices.
    setCellFlags(tblImplementation, VariableRow, implementation > 1 ? fullyEditableFlags : lockedFlags);
}

void SubIndexForm::displayContextMenuAttributes(const QPoint &point)
{
    // The menu is offered only on the Value row, and only for types 5, 6, 7 and 27. For other
    // types the action is set up but no menu opens.
    if (tblAttributes->currentRow() != ValueRow)
        return;
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("attributesMenu"));
    menu.setToolTipsVisible(true);
    menu.addAction(convertAction);
    const bool masked = hasIndexMask(index);
    convertAction->setEnabled(!masked);
    convertAction->setToolTip(masked ? tr("Conversion cannot be used for indices with index masks.")
                                     : tr("Conversion from hex to dec or vice versa"));
    const quint16 type = shownDataType();
    if (type == 5 || type == 6 || type == 7 || type == 27)
        menu.exec(tblAttributes->viewport()->mapToGlobal(point));
}

void SubIndexForm::displayContextMenuImplementation(const QPoint &point)
{
    // Only on the Size row and only for the visible-string type.
    if (tblImplementation->currentRow() != SizeRow || shownDataType() != dtVisibleString)
        return;
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("implementationMenu"));
    menu.addAction(sizeAction);
    menu.exec(tblImplementation->viewport()->mapToGlobal(point));
}

void SubIndexForm::adjustSize()
{
    // The size becomes the character count of the value: "abc" gives 3.
    tblImplementation->item(SizeRow, 0)->setText(QString::number(cellText(tblAttributes, ValueRow).size()));
}

void SubIndexForm::convertHexDec()
{
    const QString value = cellText(tblAttributes, ValueRow);
    QString result;
    // "0x1F" becomes "31" and "31" becomes "0x1f". A lone "0x" leaves the cell as it is. Text that
    // does not parse gives "0" or "0x0", and so does a negative decimal.
    if (value.startsWith(QLatin1String("0x"))) {
        const QString digits = value.mid(2);
        if (digits.isEmpty())
            return;
        bool ok = false;
        const qint64 number = digits.toLongLong(&ok, 16);
        result = QString::number(ok ? number : 0);
    } else {
        bool ok = false;
        const quint64 number = value.toULongLong(&ok, 10);
        result = QStringLiteral("0x") + QString::number(ok ? number : 0, 16);
    }
    if (!result.isEmpty())
        tblAttributes->item(ValueRow, 0)->setText(result);
}

void SubIndexForm::on_tblAttributes_itemChanged(QTableWidgetItem *item)
{
    if (!item)
        return;
    // A name edit is saved at once. Data type and limit check edits only change which cells are
    // locked.
    if (item->row() == NameRow) {
        saveData();
        return;
    }
    if (item->row() == DataTypeRow) {
        dataTypeChanged();
        return;
    }
    if (item->row() == LimitCheckRow) {
        limitCheckChanged();
        return;
    }
    if (item->row() != ValueRow)
        return;
    // By the type in effect: a stored UTF8_STRING is kept although the cell does not offer it.
    const quint16 type = quint16(choiceValue(tblAttributes, DataTypeRow, int(loaded.datatype)).toUInt());
    const QString value = item->text();
    qint16 size = -1;
    if (type == dtVisibleString || type == dtOctetString)
        size = value.startsWith(QLatin1String("|x")) ? qint16(value.size() / 2 - 1) : qint16(value.size());
    else if (type == dtUtf8String)
        size = qint16(Helper::UTF8String2ByteArray(value).size());
    if (size < 0)
        return;
    const quint16 current = quint16(Helper::toUInt32(cellText(tblImplementation, SizeRow)));
    // The size follows the value only while it is 0 or still equals the last automatic size. With
    // a last size of 3, typing "abcd" sets 4, but a size the user set to 20 stays 20.
    if (current == 0 || current == lastStringSize) {
        tblImplementation->item(SizeRow, 0)->setText(QString::number(size));
        lastStringSize = quint16(size);
    }
}
