/*
 * Edits one object of one line in the object database: init binds database, line and index,
 * loadData fills the tables, the description and an optional mask tab, and saveData writes edits
 * back. init must come first, as both return false without a database. loadedObject holds the
 * record as last read or written; saveData starts from it, so fields the page does not show keep
 * their values, and it skips the write when nothing differs. Only in expert editing does the
 * overview hold raw numbers that saveData parses back into sub-index records. A data type change
 * is carried on to sub-indices and to PDO mapping lengths.
 */
#include "indexform.h"

#include "basemainform.h"
#include "baseobjectmask.h"
#include "metadataform.h"
#include "objectclassfactory.h"

#include "odlane/cohelper.h"
#include "guihelper.h"
#include "helper.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Rows of the attributes table, in the order buildWidgets passes their labels to verticalTable.
enum AttributeRow { NameRow = 0, ObjectTypeRow = 1, DataTypeRow = 2 };
// Rows of the object class table; CategoryRow holds the category combo as a cell widget rather
// than an item.
enum ClassRow { ObjectClassRow = 0, FwSupportRow = 1, CategoryRow = 2 };
// Overview columns in the order of the header labels set in buildWidgets; OverviewColumns is their
// count (10), which sizes the table and the colour counters in fillOverview.
enum OverviewColumn {
    SubColumn,
    NameColumn,
    DataTypeColumn,
    DefaultColumn,
    AccessColumn,
    PdoColumn,
    ImplementationColumn,
    HasDefaultColumn,
    DefaultInEdsColumn,
    VariableColumn,
    OverviewColumns
};
// Tab positions in the order the tabs are added: three in buildWidgets, then the mask in loadData
// before addMetaDataTab runs, so MaskTab is the mask only when one was created.
enum Tab { AttributesTab = 0, DescriptionTab = 1, OverviewTab = 2, MaskTab = 3 };
// The add button refuses a next sub-index above this value, so sub-index 255 is never added from
// this page.
constexpr quint8 maxSubIndex = 254;
// Settings group that holds the focusoverview and focusmask flags.
const QString general = QStringLiteral("General");

// Builds a one-column table whose vertical header names the rows, used as a name/value grid; the
// single value column stretches to the full width.
QTableWidget *verticalTable(QWidget *parent, const QString &name, const QString &column, const QStringList &rows)
{
    auto *table = new QTableWidget(rows.size(), 1, parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels({column});
    table->setVerticalHeaderLabels(rows);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Caps the height at the header plus every row, plus rowCount-1 and 2 more pixels, so no empty
// area shows below the rows. Example: a 20-pixel header and three 25-pixel rows give 20+75+2+2 =
// 99.
void fitHeight(QTableWidget *table)
{
    table->resizeRowsToContents();
    int height = table->horizontalHeader()->height();
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    table->setMaximumHeight(height + qMax(0, table->rowCount() - 1) + 2);
}

// A value that does not convert to a number gives 0, so the flags compared with 1 then count as
// off.
int settingInt(const QString &key)
{
    return GuiHelper::restoreSetting(general, key).toInt();
}

// The given flags replace the defaults, so NoItemFlags or ItemIsEnabled alone leave the cell
// read-only.
QTableWidgetItem *cell(const QString &text, Qt::ItemFlags flags)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(flags);
    return item;
}

} // namespace

IndexForm::IndexForm(QWidget *parent)
    : BaseTreeForm(parent)
{
    buildWidgets();
    // Shown only by loadData, once its cells hold the object's values.
    tableWidget->hide();
    categoryCombo = new QComboBox(this);
    GuiHelper::setAccessibleLabel(categoryCombo, tr("Category"));
    // The item data is the stored category number: loadData finds the entry by it and saveData
    // writes it back.
    categoryCombo->addItem(tr("Mandatory"), 0);
    categoryCombo->addItem(tr("Optional"), 1);
    categoryCombo->addItem(tr("Conditional"), 2);
    tableWidget->setCellWidget(CategoryRow, 0, categoryCombo);
    // Shrinks both property tables to their rows, so the stretch below them takes the spare space.
    for (QTableWidget *table : {tblAttributes_2, tableWidget})
        fitHeight(table);
    // The overview reset is enabled only while expert editing is on; setExpertEditing switches it.
    btnReset->setEnabled(false);
    tblOverview->setContextMenuPolicy(Qt::CustomContextMenu);
    // The overview context menu offers this only when the first selection spans two or more rows.
    copyAction = new QAction(QStringLiteral("Copy values from 1st row to other rows"), this);
    connect(copyAction, &QAction::triggered, this, &IndexForm::copyValuesInOverview);
    // Links the on_<objectName>_<signal> slots to the widgets named in buildWidgets; it has to run
    // after buildWidgets, or those slots stay unconnected.
    QMetaObject::connectSlotsByName(this);
}

IndexForm::~IndexForm() = default;

void IndexForm::buildWidgets()
{
    setObjectName(QStringLiteral("IndexForm"));
    resize(1011, 867);
    setWindowTitle(tr("Form"));
    auto *mainLayout = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    mainLayout->addWidget(tabWidget);

    auto *attributes = new QWidget;
    attributes->setObjectName(QStringLiteral("tab_5"));
    auto *attributesLayout = new QVBoxLayout(attributes);
    tblAttributes_2 = verticalTable(attributes, QStringLiteral("tblAttributes_2"), tr("Value"),
                                    {tr("Name"), tr("Object Type"), tr("Data Type")});
    tblAttributes_2->setAccessibleName(tr("Attributes"));
    // Any edit of the Name row triggers an immediate save through on_tblAttributes_2_itemChanged.
    tblAttributes_2->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tblAttributes_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Placeholder item so the object type cell is never null: saveData reads its text without
    // checking.
    tblAttributes_2->setItem(ObjectTypeRow, 0, new QTableWidgetItem(tr("Variable")));
    tableWidget = verticalTable(attributes, QStringLiteral("tableWidget"), tr("Values"),
                                {tr("ObjectClass"), tr("FWSupport"), tr("Category")});
    tableWidget->setAccessibleName(tr("Object class"));
    attributesLayout->addWidget(tblAttributes_2);
    attributesLayout->addWidget(tableWidget);
    attributesLayout->addStretch();
    btnAddSubIndex = new QPushButton(tr("Add SubIndex"), attributes);
    btnAddSubIndex->setObjectName(QStringLiteral("btnAddSubIndex"));
    btnAddSubIndex->setMaximumWidth(108);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(btnAddSubIndex);
    addRow->addStretch();
    attributesLayout->addLayout(addRow);
    btnResetChanges_2 = new QPushButton(tr("Reset Changes"), attributes);
    btnResetChanges_2->setObjectName(QStringLiteral("btnResetChanges_2"));
    btnResetDefaults_2 = new QPushButton(tr("Reset Defaults"), attributes);
    btnResetDefaults_2->setObjectName(QStringLiteral("btnResetDefaults_2"));
    btnResetDefaults_2->setEnabled(false);
    auto *resetRow = new QHBoxLayout;
    resetRow->addWidget(btnResetChanges_2);
    resetRow->addStretch();
    resetRow->addWidget(btnResetDefaults_2);
    attributesLayout->addLayout(resetRow);
    tabWidget->addTab(attributes, tr("Attributes"));

    auto *description = new QWidget;
    description->setObjectName(QStringLiteral("tab"));
    auto *descriptionLayout = new QVBoxLayout(description);
    textEdit = new QTextEdit(description);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setAccessibleName(tr("Description"));
    textEdit->setTabChangesFocus(true);
    descriptionLayout->addWidget(textEdit);
    tabWidget->addTab(description, tr("Description"));

    auto *overview = new QWidget;
    overview->setObjectName(QStringLiteral("tabAct"));
    auto *overviewLayout = new QVBoxLayout(overview);
    cbFocusOverview = new QCheckBox(tr("Focus Overview Tab"), overview);
    cbFocusOverview->setObjectName(QStringLiteral("cbFocusOverview"));
    overviewLayout->addWidget(cbFocusOverview);
    // The 75 empty rows exist only until fillOverview resets the row count to 0 and rebuilds.
    tblOverview = new QTableWidget(75, OverviewColumns, overview);
    tblOverview->setObjectName(QStringLiteral("tblOverview"));
    tblOverview->setAccessibleName(tr("Overview"));
    tblOverview->setHorizontalHeaderLabels({tr("Sub"), tr("Name"), tr("DataType"), tr("Default"), tr("Access"),
                                            tr("PDO"), tr("Impl."), tr("Has Default"), tr("Default in EDS"),
                                            tr("Variable")});
    // One contiguous range is what the copy action reads as its first selected range.
    tblOverview->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tblOverview->setAlternatingRowColors(true);
    tblOverview->horizontalHeader()->setStretchLastSection(true);
    overviewLayout->addWidget(tblOverview);
    auto *line = new QFrame(overview);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    overviewLayout->addWidget(line);
    lblChanges = new QLabel(overview);
    lblChanges->setObjectName(QStringLiteral("lblChanges"));
    btnExpertEditing = new QPushButton(tr("Enable Expert In-Table Editing"), overview);
    btnExpertEditing->setObjectName(QStringLiteral("btnExpertEditing"));
    btnExpertEditing->setToolTip(tr("Enable the expert editing mode. "));
    btnReset = new QPushButton(tr("Reset Changes"), overview);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setToolTip(tr("Reset current changes"));
    auto *expertRow = new QHBoxLayout;
    expertRow->addWidget(lblChanges);
    expertRow->addStretch();
    expertRow->addWidget(btnExpertEditing);
    expertRow->addWidget(btnReset);
    overviewLayout->addLayout(expertRow);
    tabWidget->addTab(overview, tr("Overview"));
    // Only the starting tab; loadData picks the tab again from the settings and the mask.
    tabWidget->setCurrentIndex(OverviewTab);
}

// Returns false for a null database and leaves the earlier bindings as they were.
bool IndexForm::init(quint8 formLine, quint16 objectIndex, ObjectDataBase *db, bool expert, ObjectDataBase *profileDb)
{
    if (!db)
        return false;
    database = db;
    expertFlag = expert;
    index = objectIndex;
    line = formLine;
    // Only an editor that already exists is given the database here.
    if (metaDataEditor)
        metaDataEditor->setDatabase(db);
    profileDatabase = profileDb;
    return true;
}

// Turns the overview's PDO number back into a mapping: only the four listed values keep their
// type, and any other number, such as 7, gives a default-constructed PDOMapping.
PDOMapping IndexForm::pdoMappingFromNumber(int number)
{
    switch (number) {
    case PDOMapping::Optional:
    case PDOMapping::Default:
    case PDOMapping::RPDO:
    case PDOMapping::TPDO:
        return PDOMapping(PDOMapping::PDOMappingType(number));
    default:
        return PDOMapping();
    }
}

QString IndexForm::currentTabText() const
{
    return tabWidget->tabText(tabWidget->currentIndex());
}

// Does nothing while focusmask has pinned the tab in loadData; a text that names no tab leaves the
// current tab as it is.
void IndexForm::selectTabByText(const QString &text)
{
    if (tabFixedBySetting)
        return;
    for (int i = 0; i < tabWidget->count(); ++i) {
        if (tabWidget->tabText(i) == text) {
            tabWidget->setCurrentIndex(i);
            return;
        }
    }
}

bool IndexForm::loadData()
{
    if (!database)
        return false;
    // Setting the name cell would otherwise fire itemChanged and start saveData in the middle of
    // the load.
    const QSignalBlocker blocker(tblAttributes_2);
    // The profile number is the low 16 bits of the default of 0x1000 sub 0; for example 0x00020191
    // gives 0x0191.
    const quint16 deviceProfile = quint16(Helper::toUInt32(database->getSubIndexDefaultValue(line, 0x1000, 0)));
    // maskAsked makes the factory run at most once per form, even when that first call returned no
    // mask.
    if (!mask && !maskAsked) {
        maskAsked = true;
        // With CAN FD support set to 1 or more, object 0x1000 gets no mask.
        const bool fdWithoutMask = Helper::toDecimal(database->getGeneralSetting(QStringLiteral("canfd_supported"))) >= 1
                                   && index == 0x1000;
        if (!fdWithoutMask)
            mask = ObjectClassFactory::createMask(line, index, deviceProfile, this);
        if (mask)
            tabWidget->addTab(mask, tr("Mask"));
    }
    const bool focusOverview = settingInt(QStringLiteral("focusoverview")) == 1;
    if (mask) {
        mask->setLine(line);
        mask->setDatabase(database);
        mask->loadData();
        // Tab precedence: the overview if focusoverview is set, otherwise the mask if focusmask is
        // set, otherwise the attributes tab.
        tabWidget->setCurrentIndex(AttributesTab);
        tabFixedBySetting = settingInt(QStringLiteral("focusmask")) == 1;
        if (tabFixedBySetting)
            tabWidget->setCurrentIndex(MaskTab);
    }
    if (focusOverview) {
        tabWidget->setCurrentIndex(OverviewTab);
        cbFocusOverview->setChecked(true);
    } else if (!mask) {
        tabWidget->setCurrentIndex(AttributesTab);
    }

    // loadedObject keeps the record as read: saveData compares against it and builds the new
    // record from it.
    ObjectDataBase::INDEX_DATA_T object;
    database->getIndex(line, index, object);
    loadedObject = object;

    // A new combo is made on every load; setCellWidget deletes the one it replaces, so
    // dataTypeCombo always points at the live combo.
    auto *combo = new QComboBox;
    GuiHelper::setAccessibleLabel(combo, tr("Data Type"));
    fillDataTypeComboBox(combo);
    tblAttributes_2->setItem(NameRow, 0, new QTableWidgetItem(object.name));
    tblAttributes_2->setItem(ObjectTypeRow, 0,
                             cell(COHelper::objectCode2String(object.objecttype), Qt::NoItemFlags));
    textEdit->setText(object.description);
    selectComboItemByData(combo, int(object.datatype));
    // dataType remembers the loaded type, so saveData can detect a type change that needs
    // sub-index and mapping updates.
    dataType = object.datatype;
    // Objects below 0x2000 keep their data type: the combo is disabled there.
    combo->setEnabled(index >= 0x2000);
    tblAttributes_2->setCellWidget(DataTypeRow, 0, combo);
    dataTypeCombo = combo;

    // Simple variables and objects with a mask get no Add SubIndex.
    if (object.objecttype == CANopen::OC_VAR || mask)
        btnAddSubIndex->setEnabled(false);
    // Outside expert mode the whole page is disabled, so nothing on it can be edited.
    if (!expertFlag)
        setEnabled(false);

    tableWidget->show();
    tableWidget->setItem(ObjectClassRow, 0, new QTableWidgetItem(object.device_class));
    // Shown as 1 or 0; saveData reads any non-zero number as supported.
    tableWidget->setItem(FwSupportRow, 0, new QTableWidgetItem(QString::number(object.fwsupported ? 1 : 0)));
    // A stored category outside 0..2 gives -1 and leaves the combo empty; saveData then keeps the
    // stored value.
    const int category = categoryCombo->findData(int(object.category));
    categoryCombo->setCurrentIndex(category);
    addMetaDataTab(tabWidget);

    fillOverview();
    // The rebuild runs with signals blocked, so the page starts the load unmodified.
    overviewModified = false;
    lblChanges->clear();
    if (metaDataEditor)
        metaDataEditor->setMetaData(object.metadata);
    return true;
}

void IndexForm::fillOverview()
{
    const QSignalBlocker blocker(tblOverview);
    // Rows are rebuilt from scratch on every call, including the placeholder rows from
    // buildWidgets.
    tblOverview->setRowCount(0);
    // Widths for the first nine columns; the last column stretches.
    const int widths[] = {30, 170, 90, 80, 70, 110, 130, 80, 80};
    for (int column = 0; column < 9; ++column)
        tblOverview->setColumnWidth(column, widths[column]);
    Helper::beginSubstitutionRun();
    // Sub-indices are cached for the loop below; the cache is dropped again at the end of the
    // rebuild.
    database->cacheAllSubs(line, index);
    const QList<quint8> subs = database->getSubIndexList(line, index, 0);
    const QList<QColor> palette = {Qt::black, Qt::darkGreen, Qt::darkBlue, Qt::darkYellow, Qt::darkRed, Qt::darkMagenta};
    int counters[OverviewColumns] = {};
    ObjectDataBase::SUBINDEX_DATA_T previous;
    const Qt::ItemFlags shown = Qt::ItemIsEnabled;
    // In expert editing, name and variable cells are editable; the other value cells are also
    // selectable, so only they can form the range that the copy action fills.
    const Qt::ItemFlags editable = expertEditing ? (Qt::ItemIsEnabled | Qt::ItemIsEditable) : shown;
    const Qt::ItemFlags selectable = expertEditing ? (editable | Qt::ItemIsSelectable) : shown;
    for (int row = 0; row < subs.size(); ++row) {
        const quint8 sub = subs[row];
        ObjectDataBase::SUBINDEX_DATA_T record;
        database->getSubIndex(line, index, sub, record);
        tblOverview->insertRow(row);
        auto put = [&](int column, const QString &text, Qt::ItemFlags flags, const QString &tip = QString()) {
            QTableWidgetItem *item = cell(text, flags);
            if (!tip.isEmpty())
                item->setToolTip(tip);
            tblOverview->setItem(row, column, item);
        };
        put(SubColumn, QString::number(sub), shown);
        // The expert view shows raw numbers that saveData parses back. The normal view shows
        // readable names, which are never written because saveData reads the table only in expert
        // editing.
        if (expertEditing) {
            put(NameColumn, record.name, editable);
            put(DataTypeColumn, QString::number(record.datatype), selectable,
                QStringLiteral("2 .. INTEGER8\n5 .. UNSIGNED8\n7 .. UNSIGNED32\n(object index of datatype)\n"));
            put(PdoColumn, QString::number(pdoMappingNumber(record.pdomapping)), selectable,
                QStringLiteral("0 .. no\n1 .. optional\n2 .. default\n3 .. RPDO only\n4 .. TPDO only\n"));
            put(ImplementationColumn, QString::number(record.implementation), selectable,
                QStringLiteral("0 .. Managed Variable\n1 .. Managed Const\n2 .. Application Variable\n"
                               "3 .. Virtual Object\n"));
            put(VariableColumn, record.varname, editable);
        } else {
            put(NameColumn, Helper::substituteVariables(record.name, index, sub, 0), shown);
            put(DataTypeColumn, COHelper::index2DataTypeString(record.datatype), shown);
            put(PdoColumn, COHelper::pdoMapping2String(record.pdomapping), shown);
            put(ImplementationColumn, COHelper::implementation2String(record.implementation), shown);
            put(VariableColumn, Helper::substituteVariables(record.varname, index, sub, line), shown);
        }
        // These four columns show the same text in both views.
        put(DefaultColumn, record.defaultvalue, selectable);
        put(AccessColumn, record.accesstype, selectable);
        put(HasDefaultColumn, QString::number(record.defaultineds ? 1 : 0), selectable);
        put(DefaultInEdsColumn, QString::number(record.writedefaulttoeds), selectable);

        // The text colour steps where a value differs from the row above.
        if (row >= 2) {
            counters[DataTypeColumn] += record.datatype != previous.datatype;
            counters[AccessColumn] += record.accesstype != previous.accesstype;
            counters[PdoColumn] += record.pdomapping.toUInt() != previous.pdomapping.toUInt();
            counters[ImplementationColumn] += record.implementation != previous.implementation;
            counters[HasDefaultColumn] += record.defaultineds != previous.defaultineds;
            counters[DefaultInEdsColumn] += record.writedefaulttoeds != previous.writedefaulttoeds;
        }
        // The sub, name, default and variable columns keep the standard text colour.
        for (int column : {DataTypeColumn, AccessColumn, PdoColumn, ImplementationColumn, HasDefaultColumn,
                           DefaultInEdsColumn})
            tblOverview->item(row, column)->setForeground(palette[counters[column] % palette.size()]);
        previous = record;
    }
    // For objects other than simple variables, the first row gets a light cyan background to set
    // it apart from the rest.
    if (loadedObject.objecttype != CANopen::OC_VAR && !subs.isEmpty())
        for (int column = 0; column < OverviewColumns; ++column)
            tblOverview->item(0, column)->setBackground(QColor(240, 255, 255));
    database->clearSubCache(line);
}

bool IndexForm::saveData()
{
    if (!database)
        return false;
    // Overview cells are written back only in expert editing and only after a cell changed.
    if (expertEditing && overviewModified) {
        for (int row = tblOverview->rowCount() - 1; row >= 0; --row) {
            auto text = [&](int column) {
                const QTableWidgetItem *item = tblOverview->item(row, column);
                return item ? item->text() : QString();
            };
            // The sub number comes from the read-only first column. A row whose sub-index is no
            // longer stored is skipped, so the overview never creates sub-indices.
            const quint8 sub = quint8(text(SubColumn).toUInt());
            ObjectDataBase::SUBINDEX_DATA_T record;
            if (!database->getSubIndex(line, index, sub, record))
                continue;
            record.name = text(NameColumn);
            // Text that is not a number parses to 0: "abc" in the data type column writes data
            // type 0.
            record.datatype = quint16(text(DataTypeColumn).toUInt());
            record.defaultvalue = text(DefaultColumn);
            record.accesstype = text(AccessColumn);
            record.pdomapping = pdoMappingFromNumber(text(PdoColumn).toInt());
            record.implementation = quint8(text(ImplementationColumn).toUInt());
            record.defaultineds = text(HasDefaultColumn).toInt() != 0;
            record.writedefaulttoeds = quint8(text(DefaultInEdsColumn).toUInt());
            record.varname = text(VariableColumn);
            // A refused row is reported, and the remaining rows and the object save still go
            // ahead.
            if (!database->addSubIndex(line, index, sub, record))
                BaseMainForm::reportRefusedWrite(
                    this,
                    tr("Sub-index %1 of object 0x%2 has not been written.").arg(sub).arg(index, 4, 16, QLatin1Char('0')),
                    database->getLastError());
        }
        // Cleared even when some rows were refused; those rows are then lost unless edited again.
        overviewModified = false;
    }

    // Starting from loadedObject keeps the stored values of fields this page does not show.
    ObjectDataBase::INDEX_DATA_T object = loadedObject;
    object.name = tblAttributes_2->item(NameRow, 0) ? tblAttributes_2->item(NameRow, 0)->text() : QString();
    object.description = textEdit->toPlainText();
    object.objecttype = COHelper::string2objectCode(tblAttributes_2->item(ObjectTypeRow, 0)->text());
    // Null only before the first loadData, when the stored type stays.
    if (dataTypeCombo)
        object.datatype = quint16(dataTypeCombo->currentData().toUInt());
    object.device_class = tableWidget->item(ObjectClassRow, 0) ? tableWidget->item(ObjectClassRow, 0)->text() : QString();
    object.fwsupported = tableWidget->item(FwSupportRow, 0) && tableWidget->item(FwSupportRow, 0)->text().toInt() != 0;
    // A stored category the combo does not offer stays.
    if (categoryCombo->currentIndex() >= 0)
        object.category = qint32(categoryCombo->currentData().toUInt());
    object.metadata = editedMetaData(loadedObject.metadata);

    // The mask saves before the change check, so its edits are written even when the object record
    // itself is unchanged.
    if (mask)
        mask->saveData();

    // Nothing differs from the loaded record: no write, no sub-index updates, and the save counts
    // as done.
    if (object.category == loadedObject.category && object.datatype == loadedObject.datatype
        && object.objecttype == loadedObject.objecttype && object.name == loadedObject.name
        && object.description == loadedObject.description && object.device_class == loadedObject.device_class
        && object.fwsupported == loadedObject.fwsupported && object.metadata == loadedObject.metadata)
        return true;

    const bool typeChanged = object.datatype != dataType;
    const quint8 bits = COHelper::getDataLengthBits(object.datatype);
    // Before the record is written, PDO mapping entries that reference this object get the new
    // type's bit length: only sub 0 for a variable, and every mapped sub from 1 up for an array.
    if (typeChanged) {
        if (object.objecttype == CANopen::OC_VAR && database->isMappedInPDO(line, index, 0))
            updateMappingLength(index, 0, bits);
        if (object.objecttype == CANopen::OC_ARRAY)
            for (const quint8 sub : database->getSubIndexList(line, index, 1))
                if (database->isMappedInPDO(line, index, sub))
                    updateMappingLength(index, sub, bits);
    }
    // A refused object write returns before any sub-index is touched and keeps the old
    // loadedObject.
    if (!database->addIndex(line, index, object))
        return false;
    // An update with an empty map keeps the stored one: the last entry removed is written here.
    if (object.metadata.isEmpty() && !loadedObject.metadata.isEmpty()
        && !database->setIndexMetadata(line, index, object.metadata))
        return false;
    // From here the written record is the new baseline, even if a sub-index write below fails.
    loadedObject = object;

    QString low, high;
    COHelper::getDefaultLimits(object.datatype, low, high);
    // Sub 0 of a variable mirrors the object's name and type; its limits are reset to the type's
    // defaults only when the type changed.
    if (object.objecttype == CANopen::OC_VAR) {
        ObjectDataBase::SUBINDEX_DATA_T sub0;
        if (database->getSubIndex(line, index, 0, sub0)) {
            sub0.name = object.name;
            sub0.datatype = object.datatype;
            if (typeChanged) {
                sub0.lowlimit = low;
                sub0.uplimit = high;
            }
            sub0.changedbyuser = true;
            if (!database->addSubIndex(line, index, 0, sub0))
                return false;
        }
    } else if (object.objecttype == CANopen::OC_ARRAY && typeChanged) {
        for (const quint8 sub : database->getSubIndexList(line, index, 1)) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            if (!database->getSubIndex(line, index, sub, record))
                continue;
            record.datatype = object.datatype;
            record.lowlimit = low;
            record.uplimit = high;
            record.changedbyuser = true;
            if (!database->addSubIndex(line, index, sub, record))
                BaseMainForm::reportRefusedWrite(
                    this,
                    tr("Sub-index %1 of object 0x%2 has not been written.").arg(sub).arg(index, 4, 16, QLatin1Char('0')),
                    database->getLastError());
        }
    }
    // dataType moves on only after every step above has succeeded.
    dataType = object.datatype;
    return true;
}

void IndexForm::on_btnAddSubIndex_clicked()
{
    if (!database)
        return;
    const QList<quint8> subs = database->getSubIndexList(line, index, 0);
    // One past the last listed sub-index, so subs 0 to 3 give 4; an empty object starts at 0.
    const int next = subs.isEmpty() ? 0 : subs.last() + 1;
    // A next sub-index of 255 or more leaves the object as it is.
    if (next > maxSubIndex)
        return;
    const quint8 sub = quint8(next);
    ObjectDataBase::SUBINDEX_DATA_T record;
    // For objects below 0x2000, a matching sub-index in the profile database's staging line is
    // copied unchanged.
    if (index < 0x2000 && profileDatabase
        && profileDatabase->hasSubIndex(ObjectDataBase::StagingLine, index, sub)) {
        profileDatabase->getSubIndex(ObjectDataBase::StagingLine, index, sub, record);
    } else {
        // Otherwise the new entry copies the previous sub-index, or a default record for sub 0,
        // and an array forces the object's data type onto it.
        if (sub > 0)
            database->getSubIndex(line, index, sub - 1, record);
        ObjectDataBase::INDEX_DATA_T object;
        if (database->getIndex(line, index, object) && object.objecttype == CANopen::OC_ARRAY)
            record.datatype = object.datatype;
        // The last run of digits in the name is incremented: "Output 7" becomes "Output 8", and
        // "Pin 09" becomes "Pin 10" because the leading zero is dropped.
        static const QRegularExpression lastNumber(QStringLiteral("(\\d+)(?!.*\\d)"));
        const QRegularExpressionMatch match = lastNumber.match(record.name);
        if (match.hasMatch())
            record.name.replace(match.capturedStart(1), match.capturedLength(1),
                                QString::number(match.captured(1).toULongLong() + 1));
    }
    if (!database->addSubIndex(line, index, sub, record))
        return;
    // PDO mapping objects keep their sub 0. For other objects the default of sub 0 becomes the new
    // sub number, for example 4 after adding sub 4.
    if (COHelper::isPdoMappingIndex(index))
        return;
    ObjectDataBase::SUBINDEX_DATA_T count;
    if (database->getSubIndex(line, index, 0, count)) {
        count.defaultvalue = QString::number(sub);
        if (!database->addSubIndex(line, index, 0, count))
            BaseMainForm::reportRefusedWrite(
                this,
                tr("Sub-index %1 of object 0x%2 has not been written.").arg(0).arg(index, 4, 16, QLatin1Char('0')),
                database->getLastError());
    }
}

void IndexForm::on_btnResetChanges_2_clicked()
{
    // Discards unsaved edits by reloading every widget from the database; nothing is written.
    loadData();
}

void IndexForm::setExpertEditing(bool on)
{
    expertEditing = on;
    // The reload rebuilds the overview with the cell flags and texts of the new mode. Turning the
    // mode off discards overview edits without saving them.
    loadData();
    overviewModified = false;
    lblChanges->clear();
    btnReset->setEnabled(on);
}

void IndexForm::on_btnExpertEditing_clicked()
{
    setExpertEditing(true);
}

void IndexForm::on_btnReset_clicked()
{
    setExpertEditing(false);
}

void IndexForm::on_cbFocusOverview_clicked(bool checked)
{
    // Only stores the choice; it takes effect at the next loadData.
    GuiHelper::saveSetting(general, QStringLiteral("focusoverview"), checked ? 1 : 0);
}

void IndexForm::on_tblOverview_cellChanged(int, int)
{
    // fillOverview blocks this signal, so only user edits and the copy action mark the overview as
    // modified.
    overviewModified = true;
    lblChanges->setText(QStringLiteral("modified"));
}

void IndexForm::on_tblOverview_customContextMenuRequested(const QPoint &pos)
{
    const QList<QTableWidgetSelectionRange> ranges = tblOverview->selectedRanges();
    // The menu appears only when the first selected range spans two or more rows, the case where
    // copying has something to do.
    if (ranges.isEmpty() || ranges.first().rowCount() <= 1)
        return;
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("overviewMenu"));
    menu.addAction(copyAction);
    menu.exec(tblOverview->viewport()->mapToGlobal(pos));
}

void IndexForm::copyValuesInOverview()
{
    // Copies each column's top cell down the first selected range and skips rows without an item.
    // Each setText fires cellChanged, so the overview is marked modified and saveData writes it in
    // expert editing.
    const QList<QTableWidgetSelectionRange> ranges = tblOverview->selectedRanges();
    if (ranges.isEmpty())
        return;
    const QTableWidgetSelectionRange range = ranges.first();
    for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
        const QTableWidgetItem *top = tblOverview->item(range.topRow(), column);
        const QString text = top ? top->text() : QString();
        for (int row = range.topRow() + 1; row <= range.bottomRow(); ++row)
            if (QTableWidgetItem *item = tblOverview->item(row, column))
                item->setText(text);
    }
}

void IndexForm::on_tblAttributes_2_itemChanged(QTableWidgetItem *item)
{
    // Renaming the object saves it at once; other rows wait for an explicit save. loadData blocks
    // this signal while it fills the table.
    if (item && item->row() == NameRow)
        saveData();
}
