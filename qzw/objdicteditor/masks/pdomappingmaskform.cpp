/*
 * Edits one PDO or SRDO mapping object as two tables, with candidates that may be mapped on the
 * left and the current entries on the right. loadData reads the object's sub-indices into the
 * right table, settles static, dynamic or MPDO mode from sub-index 0, and then lists the
 * candidates, which depend on that mode and on kind. Double clicks, the Delete key and context
 * menus move rows between the tables and reorder them. Until saveData packs each row into a 32-bit
 * entry at sub-index row + 1, the tables alone hold the edit. loadData must run first, because it
 * sets maxBits, singleEntry and the type text that the other methods read.
 */
#include "pdomappingmaskform.h"

#include "basemainform.h"
#include "odlane/cohelper.h"
#include "guihelper.h"
#include "helper.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both tables and setRow's text list share this column order; saveData and the menus read cells
// back by these positions.
enum Column { IndexColumn, SubColumn, SizeColumn, NameColumn, Columns };
constexpr int rowHeight = 22;
// Sub-index 0 values above maxEntries that loadData treats as MPDO markers: 255 shows DAM, 254 SAM
// and 253 CSAM.
constexpr quint8 damMpdo = 255;
constexpr quint8 samMpdo = 254;
constexpr quint8 csamMpdo = 253;

// A dummy candidate offered to RPDOs. setting is the description setting that must read "1", index
// is the pseudo-object written into the entry, and bits is its size.
struct Dummy
{
    const char *setting;
    quint16 index;
    quint8 bits;
    const char *name;
};
const Dummy dummies[] = {
    {"Dummy0001", 0x0001, 1, "Dummy BOOLEAN"},   {"Dummy0002", 0x0002, 8, "Dummy INTEGER8"},
    {"Dummy0003", 0x0003, 16, "Dummy INTEGER16"}, {"Dummy0004", 0x0004, 32, "Dummy INTEGER32"},
    {"Dummy0005", 0x0005, 8, "Dummy UNSIGNED8"},  {"Dummy0006", 0x0006, 16, "Dummy UNSIGNED16"},
    {"Dummy0007", 0x0007, 32, "Dummy UNSIGNED32"},
};

// Formats a packed mapping entry as hex with at least four digits. For example, index 0x0005, sub
// 1 and 8 bits pack to 0x50108 and are written as "0x50108"; a full index such as 0x6000 gives all
// eight digits.
QString entryText(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Both tables come from here. Rows are selected whole and never edited in place, and the custom
// context menu policy is what makes customContextMenuRequested fire for the handlers connected in
// the constructor.
QTableWidget *mappingTable(QWidget *parent, const QString &name, const QString &accessible)
{
    auto *table = new QTableWidget(0, Columns, parent);
    table->setObjectName(name);
    table->setAccessibleName(accessible);
    table->setHorizontalHeaderLabels({PdoMappingMaskForm::tr("Index"), PdoMappingMaskForm::tr("Sub"),
                                      PdoMappingMaskForm::tr("Size"), PdoMappingMaskForm::tr("Name")});
    QFont font = table->font();
    font.setPointSize(8);
    table->setFont(font);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setMinimumSectionSize(30);
    table->horizontalHeader()->setDefaultSectionSize(70);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setColumnWidth(IndexColumn, 52);
    table->setColumnWidth(SubColumn, 33);
    table->setColumnWidth(SizeColumn, 35);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    return table;
}

} // namespace

PdoMappingMaskForm::PdoMappingMaskForm(int maskKind, QWidget *parent)
    : BaseObjectMask(parent)
    , kind(maskKind)
{
    // The widgets must exist before the connections and event filters below refer to them.
    buildWidgets();
    connect(tblMappedObjects, &QWidget::customContextMenuRequested, this,
            &PdoMappingMaskForm::displayMappedContextMenu);
    connect(tblMappableObjects, &QWidget::customContextMenuRequested, this,
            &PdoMappingMaskForm::displayMappableContextMenu);
    // Mouse events reach a table's viewport, not the table, so double clicks are filtered there.
    // Key presses go to the table itself, hence the extra filter for Delete on the mapped table.
    tblMappableObjects->viewport()->installEventFilter(this);
    tblMappedObjects->viewport()->installEventFilter(this);
    tblMappedObjects->installEventFilter(this);
    // These actions are added to the form itself so Ctrl+Up and Ctrl+Down work without opening a
    // menu; displayMappedContextMenu reuses the same actions.
    moveUpAction = new QAction(tr("Move up"), this);
    moveUpAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    moveDownAction = new QAction(tr("Move down"), this);
    moveDownAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    addAction(moveUpAction);
    addAction(moveDownAction);
    connect(moveUpAction, &QAction::triggered, this, &PdoMappingMaskForm::upMappedObject);
    connect(moveDownAction, &QAction::triggered, this, &PdoMappingMaskForm::downMappedObject);
    // Connects on_comboBox_currentIndexChanged to the child named "comboBox", which relies on the
    // object names set in buildWidgets.
    QMetaObject::connectSlotsByName(this);
}

PdoMappingMaskForm::~PdoMappingMaskForm() = default;

void PdoMappingMaskForm::buildWidgets()
{
    setObjectName(QStringLiteral("PdoMappingMaskForm"));
    resize(676, 517);
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(tr("Mapping Configuration"), this);
    title->setObjectName(QStringLiteral("label"));
    QFont titleFont = title->font();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    titleFont.setUnderline(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto *fields = new QHBoxLayout;
    // Adds a label with its buddy field and gives the field an accessible name without the colon,
    // so "Index:" becomes "Index". The label is returned so a caller can keep it.
    auto addLabelled = [this, fields](const QString &caption, const QString &labelName, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setObjectName(labelName);
        label->setBuddy(field);
        field->setAccessibleName(caption.trimmed().remove(QLatin1Char(':')));
        fields->addWidget(label);
        fields->addWidget(field);
        return label;
    };
    edtIndex = new QLineEdit(this);
    edtIndex->setObjectName(QStringLiteral("edtIndex"));
    edtIndex->setReadOnly(true);
    addLabelled(tr("Index:"), QStringLiteral("label_2"), edtIndex);
    cbPdoType = new QComboBox(this);
    cbPdoType->setObjectName(QStringLiteral("cbPdoType"));
    addLabelled(tr("Type:"), QStringLiteral("label_3"), cbPdoType);
    edtPdoNum = new QLineEdit(this);
    edtPdoNum->setObjectName(QStringLiteral("edtPdoNum"));
    edtPdoNum->setReadOnly(true);
    // The caption "# " would leave only "#" as the accessible name, so the label and the field
    // both get "Number" instead.
    addLabelled(tr("# "), QStringLiteral("label_4"), edtPdoNum)->setAccessibleName(tr("Number"));
    edtPdoNum->setAccessibleName(tr("Number"));
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    // Kept as a member because loadData switches its text between "Mapping:" and "MPDO Mode:".
    label_7 = addLabelled(tr("Mapping:"), QStringLiteral("label_7"), comboBox);
    layout->addLayout(fields);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *label5 = new QLabel(tr("Mappable Objects "), left);
    label5->setObjectName(QStringLiteral("label_5"));
    leftLayout->addWidget(label5);
    tblMappableObjects = mappingTable(left, QStringLiteral("tblMappableObjects"), tr("Mappable Objects"));
    tblMappableObjects->verticalHeader()->hide();
    leftLayout->addWidget(tblMappableObjects);
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *label6 = new QLabel(tr("Objects mapped into PDO"), right);
    label6->setObjectName(QStringLiteral("label_6"));
    rightLayout->addWidget(label6);
    tblMappedObjects = mappingTable(right, QStringLiteral("tblMappedObjects"), tr("Objects mapped into PDO"));
    rightLayout->addWidget(tblMappedObjects);
    layout->addWidget(splitter, 1);

    auto *countRow = new QHBoxLayout;
    countRow->addStretch();
    lblMappingCnt = new QLabel(tr("Number of active entries:"), this);
    lblMappingCnt->setObjectName(QStringLiteral("lblMappingCnt"));
    lblMappingCnt->setEnabled(false);
    spActiveMapping = new QSpinBox(this);
    spActiveMapping->setObjectName(QStringLiteral("spActiveMapping"));
    spActiveMapping->setAccessibleName(tr("Number of active entries"));
    spActiveMapping->setRange(0, maxEntries);
    // Enabled only in dynamic mode. While it is disabled, addMappableObject and deleteMappedObject
    // keep its value equal to the mapped row count.
    spActiveMapping->setEnabled(false);
    lblMappingCnt->setBuddy(spActiveMapping);
    countRow->addWidget(lblMappingCnt);
    countRow->addWidget(spActiveMapping);
    layout->addLayout(countRow);
}

// Gives the bit size of a data type code, used as a mapping entry's length. The listed codes get
// fixed widths (0x0007 gives 32), and every other code is left to COHelper::getDataLengthBits.
quint8 PdoMappingMaskForm::mappingBits(quint16 dataType)
{
    switch (dataType) {
    case 0x0001:
        return 1;
    case 0x0002:
    case 0x0005:
        return 8;
    case 0x0003:
    case 0x0006:
        return 16;
    case 0x0004:
    case 0x0007:
    case 0x0008:
        return 32;
    case 0x0010:
    case 0x0016:
        return 24;
    case 0x0018:
        return 40;
    case 0x0019:
        return 48;
    case 0x001A:
        return 56;
    case 0x001B:
        return 64;
    default:
        return COHelper::getDataLengthBits(dataType);
    }
}

bool PdoMappingMaskForm::isDynamic() const
{
    // Item 1 is "dynamic" as loadData adds it; renaming item 0 for MPDO modes does not move it.
    return comboBox->currentIndex() == 1;
}

bool PdoMappingMaskForm::loadData()
{
    if (!database)
        return false;
    // The size limit that addMappableObject enforces: 512 bits when the general setting
    // canfd_supported reads 1, otherwise 64.
    maxBits = Helper::toDecimal(database->getGeneralSetting(QStringLiteral("canfd_supported"))) == 1 ? 512 : 64;
    edtIndex->setText(QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0')));
    cbPdoType->clear();
    // The combo holds a single fixed entry; fillMappableTable reads its text to decide whether
    // dummy rows are offered.
    const char *typeName = kind == TPDO ? "TPDO" : kind == SRDO ? "SRDO" : "RPDO";
    cbPdoType->addItem(QLatin1String(typeName));
    // The PDO number is the index minus base: TPDO 0x1A00 - 0x19FF = 1, RPDO 0x1600 - 0x15FF = 1,
    // SRDO 0x1381 - 0x1380 = 1.
    const int base = kind == TPDO ? 0x19FF : kind == SRDO ? 0x1380 : 0x15FF;
    edtPdoNum->setText(QString::number(int(index) - base));
    // The mapped entries do not depend on the mode, so they are read before the mode is settled.
    fillMappedTable();

    // The mode is settled first; the candidates, which depend on it, are listed once at the end.
    const QSignalBlocker blocker(comboBox);
    // The blocker above stays in force until loadData returns. This keeps clear, addItems and
    // setCurrentIndex from reaching on_comboBox_currentIndexChanged, which would refill the
    // candidate table each time.
    comboBox->clear();
    comboBox->addItems({QStringLiteral("static"), QStringLiteral("dynamic")});
    comboBox->setCurrentIndex(0);
    comboBox->setEnabled(true);
    label_7->setText(tr("Mapping:"));
    // Reset on every load, since only the MPDO branch below sets these again.
    singleEntry = false;
    tblMappableObjects->setEnabled(true);
    tblMappedObjects->setEnabled(true);
    ObjectDataBase::SUBINDEX_DATA_T count;
    // A writable sub-index 0 means the entry count can change at run time, which is shown as
    // dynamic mode.
    const bool hasCount = database->getSubIndex(line, index, 0, count);
    if (hasCount && count.accesstype == QLatin1String("rw"))
        comboBox->setCurrentIndex(1);
    // Only the low byte counts, so a stored 0x1FE gives 0xFE = 254. When sub-index 0 is missing,
    // this value is never used.
    const quint8 entries = quint8(Helper::toUInt32(count.defaultvalue) & 0xFF);
    spActiveMapping->setValue(hasCount ? entries : 0);
    const bool dynamic = isDynamic();
    spActiveMapping->setEnabled(dynamic);
    lblMappingCnt->setEnabled(dynamic);
    // SRDOs are always shown static with every mode control disabled, whatever sub-index 0 allows.
    if (kind == SRDO) {
        comboBox->setCurrentIndex(0);
        spActiveMapping->setEnabled(false);
        lblMappingCnt->setEnabled(false);
        comboBox->setEnabled(false);
    }
    // Counts above maxEntries are MPDO markers. DAM allows one mapped entry, SAM and CSAM lock
    // both tables, and any other such value only locks the mode combo.
    if (hasCount && entries > maxEntries) {
        if (entries == damMpdo) {
            comboBox->setItemText(0, QStringLiteral("DAM"));
            singleEntry = true;
        } else if (entries == samMpdo || entries == csamMpdo) {
            comboBox->setItemText(0, entries == samMpdo ? QStringLiteral("SAM") : QStringLiteral("CSAM"));
            tblMappableObjects->setEnabled(false);
            tblMappedObjects->setEnabled(false);
        }
        label_7->setText(QStringLiteral("MPDO Mode:"));
        comboBox->setEnabled(false);
    }
    // Runs last, with the mode and the type settled and the signal blocker still in force.
    fillMappableTable();
    return true;
}

// The index is shown as four-digit hex, sub and size in decimal. Items are selectable but not
// editable, and these texts are what later code parses back.
void PdoMappingMaskForm::setRow(QTableWidget *table, int row, quint16 mappedIndex, quint8 mappedSub, quint8 bits,
                                const QString &name)
{
    const QStringList texts = {QStringLiteral("0x%1").arg(mappedIndex, 4, 16, QLatin1Char('0')),
                               QString::number(mappedSub), QString::number(bits), name};
    for (int column = 0; column < Columns; ++column) {
        auto *item = new QTableWidgetItem(texts[column]);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, column, item);
    }
}

void PdoMappingMaskForm::fillMappedTable()
{
    // Rebuilt from scratch each time, so a second call does not append duplicates.
    tblMappedObjects->setRowCount(0);
    // Started before this pass's substituteVariables calls, as fillMappableTable also does.
    Helper::beginSubstitutionRun();
    for (const quint8 sub : database->getSubIndexList(line, index, 1)) {
        // An entry packs the index in bits 31..16, the sub in bits 15..8 and the length in bits
        // 7..0, so 0x60000108 is 0x6000:1 with 8 bits.
        const quint32 value = Helper::toUInt32(database->getSubIndexDefaultValue(line, index, sub));
        const quint16 mappedIndex = quint16(value >> 16);
        const quint8 mappedSub = quint8(value >> 8);
        const quint8 bits = quint8(value);
        QString name = database->getSubIndexName(line, mappedIndex, mappedSub, true);
        // Entries without a known sub-index name are labelled by index: 0 as empty, 1 to 7 as
        // dummies, anything else as not found.
        if (name.isEmpty()) {
            name = mappedIndex == 0   ? QStringLiteral("Empty Mapping Entry")
                   : mappedIndex <= 7 ? QStringLiteral("Dummy Mapping")
                                      : QStringLiteral("Object NOT found");
        } else {
            name = Helper::substituteVariables(name, mappedIndex, mappedSub, 0);
        }
        // A non-zero sub-index is shown as the object name, a colon, then the sub-index name.
        if (mappedSub != 0)
            name = database->getIndexName(line, mappedIndex) + QLatin1Char(':') + name;
        const int row = tblMappedObjects->rowCount();
        tblMappedObjects->insertRow(row);
        setRow(tblMappedObjects, row, mappedIndex, mappedSub, bits, name);
    }
}

// Inserts at row and prefixes the object name for non-zero sub-indices, the same display rule
// fillMappedTable uses, so a row keeps its name when moved to the mapped table.
void PdoMappingMaskForm::addMappableRow(quint16 mappedIndex, quint8 mappedSub, quint8 bits, const QString &name,
                                        int row)
{
    tblMappableObjects->insertRow(row);
    const QString shown =
        mappedSub != 0 ? database->getIndexName(line, mappedIndex) + QLatin1Char(':') + name : name;
    setRow(tblMappableObjects, row, mappedIndex, mappedSub, bits, shown);
}

void PdoMappingMaskForm::fillMappableTable()
{
    qDebug() << Q_FUNC_INFO;
    // Cleared before the database check, so without a database the table is left empty.
    tblMappableObjects->setRowCount(0);
    if (!database)
        return;
    Helper::beginSubstitutionRun();
    // The packing here differs from a mapping entry: the index is in the low 16 bits and the
    // sub-index in bits 23..16, so 0x00016000 is 0x6000:1.
    for (const quint32 entry : database->getMappableSubIndices(line, 0x1000)) {
        const quint16 mappedIndex = quint16(entry & 0xFFFF);
        const quint8 mappedSub = quint8(entry >> 16);
        ObjectDataBase::SUBINDEX_DATA_T record;
        database->getSubIndex(line, mappedIndex, mappedSub, record);
        const PDOMapping &mapping = record.pdomapping;
        // Optional and Default objects fit every kind, TPDO-only and RPDO-only objects fit their
        // own kind, and an SRDO accepts anything isMappable reports.
        const bool qualifies = mapping.isEqualToType(PDOMapping::Optional) || mapping.isEqualToType(PDOMapping::Default)
                               || (mapping.isEqualToType(PDOMapping::TPDO) && kind == TPDO)
                               || (mapping.isEqualToType(PDOMapping::RPDO) && kind == RPDO)
                               || (mapping.isMappable() && kind == SRDO);
        if (!qualifies)
            continue;
        const QString &access = record.accesstype;
        // Constant objects are never offered. For PDOs the access type must also suit the
        // direction chosen by kind.
        if (access == QLatin1String("const"))
            continue;
        if (kind != SRDO && !COHelper::accessFitsPdo(access, kind == TPDO))
            continue;
        // Generation takes only application variables into an SRDO.
        if (kind == SRDO && record.implementation != 2)
            continue;
        // The size column comes from the data type through mappingBits, not from the mapping
        // object.
        addMappableRow(mappedIndex, mappedSub, mappingBits(record.datatype),
                       Helper::substituteVariables(record.name, mappedIndex, mappedSub, 0),
                       tblMappableObjects->rowCount());
    }
    // Dummy candidates are for RPDOs only, and each appears only when its description setting
    // reads "1".
    if (cbPdoType->itemText(0) == QLatin1String("RPDO")) {
        // getDescriptionSetting takes no line, so the current line is set first.
        database->setCurrentLine(line);
        for (const Dummy &dummy : dummies)
            if (database->getDescriptionSetting(QLatin1String(dummy.setting)) == QLatin1String("1"))
                addMappableRow(dummy.index, 0, dummy.bits, QLatin1String(dummy.name), tblMappableObjects->rowCount());
    }
    ObjectDataBase::SUBINDEX_DATA_T count;
    // The empty entry is offered when sub-index 0 is writable or when the count label is enabled,
    // as loadData and on_comboBox_currentIndexChanged do for dynamic mode.
    if ((database->getSubIndex(line, index, 0, count) && count.accesstype == QLatin1String("rw"))
        || lblMappingCnt->isEnabled())
        addMappableRow(0, 0, 0, QStringLiteral("Empty Mapping Entry"), tblMappableObjects->rowCount());
}

// Returns the rows of the selected items, each once, in the order selectedItems gives them and not
// sorted; callers sort or take min and max when order matters.
QList<int> PdoMappingMaskForm::selectedRows(QTableWidget *table) const
{
    QList<int> rows;
    for (const QTableWidgetItem *item : table->selectedItems())
        if (!rows.contains(item->row()))
            rows.append(item->row());
    return rows;
}

void PdoMappingMaskForm::addMappableObject()
{
    const QString title = QStringLiteral("PDO Mapping");
    const QString tooMany = tr("Number of mapped objects exceeds limit.");
    // A DAM MPDO carries one entry; every other mapping up to 64.
    const int limit = singleEntry ? 1 : maxEntries;
    auto refuseCount = [&]() {
        GuiHelper::showMessageBox(this, title, tooMany,
                                  singleEntry ? tr("Only 1 mapped objects is supported by an MPDO.") : QString(),
                                  QMessageBox::Ok, QMessageBox::Warning);
    };
    // Checked before and inside the loop. A full table refuses at once, and a partial add stops at
    // the limit while keeping the rows already added.
    if (tblMappedObjects->rowCount() >= limit) {
        refuseCount();
        return;
    }
    // The bits already mapped, summed from the Size column text.
    int total = 0;
    for (int row = 0; row < tblMappedObjects->rowCount(); ++row)
        if (const QTableWidgetItem *item = tblMappedObjects->item(row, SizeColumn))
            total += int(Helper::toUInt32(item->text()));
    for (const int row : selectedRows(tblMappableObjects)) {
        if (tblMappedObjects->rowCount() >= limit) {
            refuseCount();
            return;
        }
        const quint16 mappedIndex = quint16(Helper::toUInt32(tblMappableObjects->item(row, IndexColumn)->text()));
        const quint8 mappedSub = quint8(Helper::toUInt32(tblMappableObjects->item(row, SubColumn)->text()));
        const quint8 bits = quint8(Helper::toUInt32(tblMappableObjects->item(row, SizeColumn)->text()));
        const QString name = tblMappableObjects->item(row, NameColumn)->text();
        // SRDOs have no bit limit here. With maxBits 64 and 56 bits mapped, a 16-bit object would
        // make 72 and is refused, but earlier rows of the same selection stay added.
        if (kind != SRDO && total + bits > maxBits) {
            GuiHelper::showMessageBox(this, title, tr("Size of mapped objects exceeds limit."),
                                      tr("Only %1 bits are allowed for a PDO.").arg(maxBits), QMessageBox::Ok,
                                      QMessageBox::Warning);
            return;
        }
        const int target = tblMappedObjects->rowCount();
        tblMappedObjects->insertRow(target);
        setRow(tblMappedObjects, target, mappedIndex, mappedSub, bits, name);
        total += bits;
        // In static mode the count follows the rows; in dynamic mode the user sets it.
        if (!spActiveMapping->isEnabled())
            spActiveMapping->setValue(spActiveMapping->value() + 1);
    }
}

void PdoMappingMaskForm::deleteMappedObject()
{
    QList<int> rows = selectedRows(tblMappedObjects);
    // Removing from the bottom up keeps the remaining row numbers valid. With rows 1 and 3
    // selected, removing 1 first would shift old row 3 to 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows) {
        tblMappedObjects->removeRow(row);
        if (!spActiveMapping->isEnabled())
            spActiveMapping->setValue(spActiveMapping->value() - 1);
    }
}

// takeItem leaves the cell empty and hands the items to the caller, so they survive being moved to
// another row.
QList<QTableWidgetItem *> PdoMappingMaskForm::takeRow(int row)
{
    QList<QTableWidgetItem *> items;
    for (int column = 0; column < Columns; ++column)
        items.append(tblMappedObjects->takeItem(row, column));
    return items;
}

void PdoMappingMaskForm::putRow(int row, const QList<QTableWidgetItem *> &items)
{
    for (int column = 0; column < items.size(); ++column)
        tblMappedObjects->setItem(row, column, items[column]);
}

// Both rows are taken out before either is put back, because setItem on a still-occupied cell
// would replace the item there. Swapping a row with itself returns early, since the second take
// would find only empty cells.
void PdoMappingMaskForm::swapRows(int first, int second)
{
    if (first == second)
        return;
    const QList<QTableWidgetItem *> a = takeRow(first);
    const QList<QTableWidgetItem *> b = takeRow(second);
    putRow(first, b);
    putRow(second, a);
}

// Moves the row of the first selected item up one place and selects it there, so repeating Ctrl+Up
// keeps moving the same entry; a row already at the top stays.
void PdoMappingMaskForm::upMappedObject()
{
    const QList<int> rows = selectedRows(tblMappedObjects);
    if (rows.isEmpty() || rows.first() == 0)
        return;
    const int row = rows.first();
    swapRows(row, row - 1);
    tblMappedObjects->clearSelection();
    tblMappedObjects->selectRow(row - 1);
}

void PdoMappingMaskForm::downMappedObject()
{
    const QList<int> rows = selectedRows(tblMappedObjects);
    // Nothing moves when the row is already the last one.
    if (rows.isEmpty() || rows.first() + 1 >= tblMappedObjects->rowCount())
        return;
    const int row = rows.first();
    swapRows(row, row + 1);
    tblMappedObjects->clearSelection();
    tblMappedObjects->selectRow(row + 1);
}

void PdoMappingMaskForm::reverseMappedObjects()
{
    const QList<int> rows = selectedRows(tblMappedObjects);
    if (rows.isEmpty())
        return;
    // The selected block, whatever order the rows were selected in.
    int a = *std::min_element(rows.begin(), rows.end());
    int b = *std::max_element(rows.begin(), rows.end());
    // Swaps outer pairs moving inward, so every row between min and max is reversed, selected or
    // not. Rows 2 to 5 swap 2 with 5, then 3 with 4.
    for (; a < b; ++a, --b)
        swapRows(a, b);
}

void PdoMappingMaskForm::shuffleMappedObjects()
{
    const QList<int> rows = selectedRows(tblMappedObjects);
    if (rows.isEmpty())
        return;
    // The selected block, whatever order the rows were selected in.
    int a = *std::min_element(rows.begin(), rows.end());
    int b = *std::max_element(rows.begin(), rows.end());
    // Makes three random swaps of rows equally far from the ends of the block, with e below n,
    // which is half the span and at least 1. Rows 0 to 5 give n = 2, so each round swaps 0 with 5
    // or 1 with 4. A single-row block swaps a row with itself, which does nothing.
    int n = (b - a) / 2;
    if (n == 0)
        n = 1;
    for (int round = 0; round < 3; ++round) {
        QRandomGenerator generator = QRandomGenerator::securelySeeded();
        const int e = int(generator.generate() % quint32(n));
        swapRows(a + e, b - e);
    }
}

// Reached through connectSlotsByName, where index 0 is static. The candidates are refilled because
// the empty entry depends on the mode.
void PdoMappingMaskForm::on_comboBox_currentIndexChanged(int comboIndex)
{
    const bool dynamic = comboIndex != 0;
    spActiveMapping->setEnabled(dynamic);
    lblMappingCnt->setEnabled(dynamic);
    fillMappableTable();
}

bool PdoMappingMaskForm::saveData()
{
    if (!database)
        return false;
    // Sub-index 1's record, as it was before saving, is the template for any new entry sub-index.
    ObjectDataBase::SUBINDEX_DATA_T pattern;
    database->getSubIndex(line, index, 1, pattern);
    const bool dynamic = isDynamic();
    // Dynamic mode stores writable entries with implementation 0; static mode stores constant
    // entries with implementation 1.
    const QString access = dynamic ? QStringLiteral("rw") : QStringLiteral("const");
    const quint8 implementation = dynamic ? 0 : 1;
    bool written = true;
    const int rows = tblMappedObjects->rowCount();
    for (int row = 0; row < rows; ++row) {
        // A missing cell counts as 0.
        auto number = [&](int column) {
            const QTableWidgetItem *item = tblMappedObjects->item(row, column);
            return item ? Helper::toUInt32(item->text()) : 0u;
        };
        // Packs a row, so 0x6000, 1, 8 gives 0x60000108, stored as "0x60000108".
        const quint32 value = (number(IndexColumn) << 16) | ((number(SubColumn) & 0xFF) << 8) | (number(SizeColumn) & 0xFF);
        // Rows map to sub-indices 1 onward in table order, wherever an entry was read from.
        const quint8 sub = quint8(row + 1);
        if (database->hasSubIndex(line, index, sub)) {
            // written collects failures with &=, so every write is still attempted after one
            // fails.
            written &= database->setSubIndexDefaultValue(line, index, sub, entryText(value));
        } else {
            ObjectDataBase::SUBINDEX_DATA_T record = pattern;
            record.datatype = CAN::DT_UNSIGNED32;
            record.defaultvalue = entryText(value);
            record.defaultineds = true;
            record.limitineds = false;
            record.accesstype = access;
            record.implementation = implementation;
            record.name = QStringLiteral("Mapping Entry %1").arg(sub);
            written &= database->addSubIndex(line, index, sub, record);
        }
    }
    // highest is taken from the sub-index count before the surplus ones are deleted.
    const QList<quint8> subs = database->getSubIndexList(line, index, 0);
    const int highest = subs.size() - 1;
    if (database->hasSubIndex(line, index, 0)) {
        // The count is only overwritten while it is at most maxEntries, so MPDO markers such as
        // 254 stay. It becomes the spin box value in dynamic mode and the row count in static
        // mode.
        if (Helper::toUInt32(database->getSubIndexDefaultValue(line, index, 0)) <= quint32(maxEntries))
            written &= database->setSubIndexDefaultValue(line, index, 0,
                                                         QString::number(dynamic ? spActiveMapping->value() : rows));
        // Sub-indices beyond the last row are deleted, so 3 rows with highest 5 remove 4 and 5.
        for (int sub = rows + 1; sub <= highest; ++sub)
            if (database->hasSubIndex(line, index, quint8(sub)))
                written &= database->deleteSubIndex(line, index, quint8(sub));
    }
    // Every remaining sub-index, 0 included, gets the mode's access and implementation;
    // addSubIndex is called only for records that actually differ.
    for (const quint8 sub : database->getSubIndexList(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        if (!database->getSubIndex(line, index, sub, record))
            continue;
        ObjectDataBase::SUBINDEX_DATA_T stored = record;
        record.accesstype = access;
        record.implementation = implementation;
        if (!(record == stored))
            written &= database->addSubIndex(line, index, sub, record);
    }
    // One report covers all failed writes and carries the database's last error.
    if (!written)
        BaseMainForm::reportRefusedWrite(this, tr("The mapping 0x%1 has not been written completely.").arg(index, 4, 16, QLatin1Char('0')),
                           database->getLastError());
    return written;
}

void PdoMappingMaskForm::displayMappableContextMenu(const QPoint &point)
{
    const QList<int> rows = selectedRows(tblMappableObjects);
    if (rows.isEmpty())
        return;
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("mappableMenu"));
    // A menu appears only for a selection. A single row names its index and hex sub-index in the
    // action, while several rows share one action.
    if (rows.size() == 1) {
        const quint16 mappedIndex = quint16(Helper::toUInt32(tblMappableObjects->item(rows[0], IndexColumn)->text()));
        const quint8 mappedSub = quint8(Helper::toUInt32(tblMappableObjects->item(rows[0], SubColumn)->text()));
        menu.addAction(tr("Add mappable object (0x%1:%2)")
                           .arg(mappedIndex, 4, 16, QLatin1Char('0'))
                           .arg(mappedSub, 2, 16, QLatin1Char('0')),
                       this, &PdoMappingMaskForm::addMappableObject);
    } else {
        menu.addAction(tr("Add mappable objects"), this, &PdoMappingMaskForm::addMappableObject);
    }
    menu.exec(tblMappableObjects->viewport()->mapToGlobal(point));
}

void PdoMappingMaskForm::displayMappedContextMenu(const QPoint &point)
{
    const QList<int> rows = selectedRows(tblMappedObjects);
    if (rows.isEmpty())
        return;
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("mappedMenu"));
    if (rows.size() == 1) {
        const int row = rows[0];
        const QString entry =
            QStringLiteral("(0x%1:%2)")
                .arg(Helper::toUInt32(tblMappedObjects->item(row, IndexColumn)->text()), 4, 16, QLatin1Char('0'))
                .arg(Helper::toUInt32(tblMappedObjects->item(row, SubColumn)->text()), 2, 16, QLatin1Char('0'));
        menu.addAction(tr("Remove mapped object %1").arg(entry), this, &PdoMappingMaskForm::deleteMappedObject);
        // These are the shortcut actions from the constructor, so their new text stays after the
        // menu closes. Each is offered only when the row can move that way.
        moveUpAction->setText(tr("Move up object %1").arg(entry));
        moveDownAction->setText(tr("Move down object %1").arg(entry));
        if (row > 0)
            menu.addAction(moveUpAction);
        if (row + 1 < tblMappedObjects->rowCount())
            menu.addAction(moveDownAction);
    } else {
        // Reverse and shuffle are offered only for several rows, since they act on the block
        // between the first and last selected row.
        menu.addAction(tr("Remove selected objects"), this, &PdoMappingMaskForm::deleteMappedObject);
        menu.addSeparator();
        menu.addAction(tr("Reverse order of selected objects"), this, &PdoMappingMaskForm::reverseMappedObjects);
        menu.addAction(tr("Shuffle order of selected objects"), this, &PdoMappingMaskForm::shuffleMappedObjects);
    }
    menu.exec(tblMappedObjects->viewport()->mapToGlobal(point));
}

bool PdoMappingMaskForm::eventFilter(QObject *watched, QEvent *event)
{
    // The press before a double click has already selected the row under the cursor, so the add or
    // delete acts on it. Returning true keeps the table from handling the double click itself.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == tblMappableObjects->viewport()) {
            addMappableObject();
            return true;
        }
        if (watched == tblMappedObjects->viewport()) {
            deleteMappedObject();
            return true;
        }
    }
    // Delete removes the selected mapped rows; other keys and events go on to the base filter.
    if (watched == tblMappedObjects && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteMappedObject();
        return true;
    }
    return BaseObjectMask::eventFilter(watched, event);
}
