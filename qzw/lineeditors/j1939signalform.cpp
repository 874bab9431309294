/*
 * Edits the J1939 PGN and SPN definitions of one line of the project. A tree lists the transmit
 * and receive PGNs with their SPNs, plus branches for the PGNs that the stack and its diagnostic
 * extension handle, which stay read-only. showCurrentItem fills the right side (name, settings
 * table, SPN table and FD trailer tab) for the current tree item. Edits stay in the widgets until
 * saveSPNs runs: before another PGN is shown, before copy, cut and paste, and from saveData. It
 * writes only the records that differ from the snapshot taken when the PGN was shown. Project
 * changes arrive through updateData, which rebuilds the tree at once or merges several rebuilds
 * into one on a zero-delay timer.
 */
#include "j1939signalform.h"

#include "addpgndialog.h"
#include "datatypecombo.h"
#include "guihelper.h"
#include "helper.h"
#include "odlane/cohelper.h"
#include "pgndestinationdialog.h"
#include "pgnimportdialog.h"
#include "vorlintreewidget.h"
#include "rangecheckdelegate.h"

#include "database/valueranges.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The bits of a PGN number that mark the data page and the extended data page, as AddPGNDialog
// defines them. The tree colours, the EDP/DP cells and the SPN table title test them.
constexpr quint32 dpBit = AddPGNDialog::dpBit;
constexpr quint32 edpBit = AddPGNDialog::edpBit;

// Data page PGNs are drawn in this blue on white, and safety PGNs in this yellow on black (see
// decoratePGNItem and the SHM items of the stack branch).
const QColor dataPageText(25, 25, 250);
const QColor safetyText(255, 200, 0);

// The stack handles these numbers whatever the settings, and fillPGNTree lists the same numbers in
// its stack branch. stackHandledPGNs starts as a copy and gains the diagnostic PGNs, but
// fillPGNTree never removes these, so they can never be added, renamed or saved from this page.
const QList<quint32> stackStartPGNs = {0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500, 0x4300,
                                       // The CiA 510 items of the stack branch: the stack handles
                                       // them like the others, so they are never edited or saved.
                                       0x0600, 0x0500};

// J1939-73 PGNs of DM1 to DM34; DM9 and DM35 to DM57 have none.
quint32 diagnosticPGN(int dm)
{
    // Indexed by DM number, so entry 0 is unused and pgns[dm] needs no offset; a zero entry means
    // there is no PGN.
    static const quint32 pgns[] = {0,      0xFECA, 0xFECB, 0xFECC, 0xFECD, 0xFECE, 0xFECF, 0xE300, 0xFED0,
                                   0,      0xFED2, 0xFED3, 0xFED4, 0xDF00, 0xD900, 0xD800, 0xD700, 0xD600,
                                   0xD400, 0xD300, 0xC200, 0xC100, 0xC300, 0xFDB5, 0xFDB6, 0xFDB7, 0xFDB8,
                                   0xFD82, 0xFD80, 0x9E00, 0xA400, 0xA300, 0xA200, 0xA100, 0xA000};
    // Any dm outside 1 to the last index returns 0, and so does every DM from 35 to 57 that
    // fillPGNTree asks for.
    return dm > 0 && dm < int(std::size(pgns)) ? pgns[dm] : 0;
}

// Builds the tree text of a PGN. hexDigits 0 gives the shortest hex form and 4 pads with zeros,
// e.g. 1280 with 4 digits gives "PGN 1280 (0x0500) - name". getSelectedPGN and showCurrentItem
// read the number back as the second space-separated word, so that word must stay the decimal
// number.
QString pgnItemText(quint32 pgn, const QString &name, int hexDigits = 0)
{
    return QStringLiteral("PGN %1 (0x%2) - %3").arg(pgn).arg(pgn, hexDigits, 16, QLatin1Char('0')).arg(name);
}

bool samePGN(const ObjectDataBase::PGN &a, const ObjectDataBase::PGN &b)
{
    // saveSPNs compares the edited record with the snapshot in shownPGN and writes the PGN only
    // when a field listed here differs. A field that is added to PGN and edited on this page must
    // also be added here, or its edits are never stored.
    return a.name == b.name && a.desc == b.desc && a.number == b.number && a.edp_dp_key == b.edp_dp_key
           && a.priority == b.priority && a.cycletime_ms == b.cycletime_ms && a.inhibittime_ms == b.inhibittime_ms
           && a.mappingcount == b.mappingcount && a.direction == b.direction && a.srvt_ms == b.srvt_ms
           && a.issafe == b.issafe && a.FD_TrailerFormat == b.FD_TrailerFormat
           && a.FD_AssuranceType == b.FD_AssuranceType && a.FD_AssuranceDataSize == b.FD_AssuranceDataSize
           && a.multisourceaddress == b.multisourceaddress && a.safetytype == b.safetytype
           && a.FD_DataID == b.FD_DataID;
}

// The fields addSPN writes.
bool sameSPN(const ObjectDataBase::SPN &a, const ObjectDataBase::SPN &b)
{
    // spnnumber is not compared, because saveSPNs looks the stored SPN up by that very number.
    return a.pos == b.pos && a.name == b.name && a.desc == b.desc && a.defaultvalue == b.defaultvalue
           && a.datatype == b.datatype && a.implementation == b.implementation && a.varname == b.varname
           && a.bitsize == b.bitsize && a.slot_df == b.slot_df && a.bitposition == b.bitposition;
}

// Reads a J1939 setting C-style ("0x" allowed); absent or no number reads as 0.
quint32 j1939Flag(ObjectDataBase *db, const QString &item)
{
    // fillPGNTree compares these on/off support flags with 1 or with 0, so a setting written as
    // "0x1" still counts as on.
    return Helper::toUInt32(db->getJ1939Setting(item));
}

quint32 decimalSetting(const QString &text)
{
    // Unlike j1939Flag, this reads the text as an unsigned decimal. It is used for the
    // canfd_supported general setting and for the per-DM diagnostic flags.
    return quint32(Helper::toUnsignedDecimal(text));
}

} // namespace

J1939SignalForm::J1939SignalForm(QWidget *parent)
    : SignalFormBase(parent)
{
    // buildForm must run first: every widget pointer used below is created there, and its
    // connectSlotsByName call wires up the on_... slots.
    buildForm();
    tableWidget->verticalHeader()->show();
    tableSPN->verticalHeader()->show();
    tableWidget->horizontalHeader()->show();

    // Each action is held through a QPointer, so its member reads as null once the action object
    // is destroyed.
    const auto action = [this](const QString &text, QObject *owner) {
        auto *created = new QAction(text, owner);
        return QPointer<QAction>(created);
    };
    addPGNAction = action(tr("Add PGN"), this);
    delPGNAction = action(tr("Remove PGN"), this);
    importPGNAction = action(tr("Import PGN"), this);
    addSPNAction = action(tr("Add SPN"), this);
    delSPNAction = action(tr("Remove SPN"), this);
    copyPGNAction = action(tr("Copy PGN"), this);
    cutPGNAction = action(tr("Cut PGN"), this);
    pastePGNAction = action(tr("Paste PGN"), this);
    // Owned by the page all the same, so they go with it.
    moveUpAction = action(tr("Move up"), this);
    moveUpAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    moveDownAction = action(tr("Move down"), this);
    moveDownAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    // Adding the two move actions to the page makes Ctrl+Up and Ctrl+Down work while the page's
    // window is active, not only while the SPN context menu shows them.
    addAction(moveDownAction);
    addAction(moveUpAction);

    connect(addPGNAction, &QAction::triggered, this, &J1939SignalForm::addPGNSlot);
    connect(delPGNAction, &QAction::triggered, this, &J1939SignalForm::delPGNSlot);
    connect(addSPNAction, &QAction::triggered, this, &J1939SignalForm::addSPNSlot);
    connect(delSPNAction, &QAction::triggered, this, &J1939SignalForm::delSPNSlot);
    connect(importPGNAction, &QAction::triggered, this, &J1939SignalForm::importPGNSlot);
    connect(copyPGNAction, &QAction::triggered, this, &J1939SignalForm::copyPGNSlot);
    connect(cutPGNAction, &QAction::triggered, this, &J1939SignalForm::cutPGNSlot);
    connect(pastePGNAction, &QAction::triggered, this, &J1939SignalForm::pastePGNSlot);
    connect(moveUpAction, &QAction::triggered, this, &J1939SignalForm::moveSpnUp);
    connect(moveDownAction, &QAction::triggered, this, &J1939SignalForm::moveSpnDown);

    setSignalTable(tableSPN);
    // The dialog is created without a parent, so the destructor deletes it. newDatabaseSlot hands
    // it each new database.
    pgnImportDialog = new PGNImportDialog;
    watchTree(treeWidget);
    // The stack PGNs start as the fixed list. fillPGNTree adds and removes the diagnostic PGNs as
    // their settings change.
    stackHandledPGNs = stackStartPGNs;

    // Caps the settings table at the header plus all its rows plus a two-pixel margin. The table
    // then never takes more height than its rows need, and the SPN table below gets the rest.
    tableWidget->resizeRowsToContents();
    int height = tableWidget->horizontalHeader()->height() + 2;
    for (int row = 0; row < SettingsRows; ++row)
        height += tableWidget->rowHeight(row);
    tableWidget->setMaximumHeight(height);
    treeWidget->addHeaderMenu();
    connect(this, &BaseMainForm::newDatabase, this, &J1939SignalForm::newDatabaseSlot);
    // Nothing is selected yet, so the right side starts disabled and empty.
    disableRightSide();
}

J1939SignalForm::~J1939SignalForm()
{
    // Created without a parent so it is not a child window of the page.
    delete pgnImportDialog;
}

void J1939SignalForm::buildForm()
{
    resize(946, 672);
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    pageLayout->addWidget(splitter);

    auto *left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("layoutWidget"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leFilter = new QLineEdit(left);
    leFilter->setObjectName(QStringLiteral("leFilter"));
    leFilter->setPlaceholderText(tr("Type here to filter"));
    GuiHelper::enableClearButton(leFilter, tr("Clear filter"));
    leFilter->setAccessibleName(tr("Filter"));
    leFilter->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,75);"));
    leftLayout->addWidget(leFilter);
    treeWidget = new VorlinTreeWidget(left);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setAccessibleName(tr("Definitions"));
    treeWidget->setHeaderLabel(tr("Definitions"));
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // These are placeholder roots only: fillPGNTree clears the tree and creates its own roots
    // before any data is shown.
    treeWidget->addTopLevelItem(new QTreeWidgetItem({tr("Transmit PGNs")}));
    treeWidget->addTopLevelItem(new QTreeWidgetItem({tr("Receive PGNs")}));
    leftLayout->addWidget(treeWidget);

    frmPgn = createDefinitionFrame(splitter);
    auto *right = new QVBoxLayout(frmPgn);
    auto *firstRow = new QHBoxLayout;
    // fillPGNSettings later sets this label to the number in decimal and hex, with a destination
    // or broadcast note.
    lblPGNNumber = new QLabel(tr("<PGN> - "), frmPgn);
    lblPGNNumber->setObjectName(QStringLiteral("lblPGNNumber"));
    auto *nameLabel = new QLabel(tr("Name:"), frmPgn);
    edtPgnName = new QLineEdit(frmPgn);
    edtPgnName->setObjectName(QStringLiteral("edtPgnName"));
    edtPgnName->setAccessibleName(tr("Name:"));
    nameLabel->setBuddy(edtPgnName);
    firstRow->addWidget(lblPGNNumber);
    firstRow->addWidget(nameLabel);
    firstRow->addWidget(edtPgnName);
    right->addLayout(firstRow);

    auto *secondRow = new QHBoxLayout;
    cbSDM = new QCheckBox(tr("SDM"), frmPgn);
    cbSDM->setObjectName(QStringLiteral("cbSDM"));
    cbSDM->setToolTip(tr("Send PG as Safety Data Message (SDM)."));
    lblSafety = new QLabel(tr("Safety Type:"), frmPgn);
    cbSafety = new QComboBox(frmPgn);
    cbSafety->setObjectName(QStringLiteral("cbSafety"));
    // The combo index is the stored safetytype value, so the items must keep this order.
    cbSafety->addItems({tr("(none)"), tr("SHM1 (deprecated)"), tr("SHM2 "), tr("FD FuSa Profile 1")});
    cbSafety->setAccessibleName(tr("Safety Type:"));
    lblSafety->setBuddy(cbSafety);
    auto *directionLabel = new QLabel(tr("Direction:"), frmPgn);
    cbDirection = createDirectionBox(directionLabel, frmPgn);
    secondRow->addWidget(cbSDM);
    secondRow->addWidget(lblSafety);
    secondRow->addWidget(cbSafety, 1);
    secondRow->addWidget(directionLabel);
    secondRow->addWidget(cbDirection, 1);
    right->addLayout(secondRow);

    tabWidget = new QTabWidget(frmPgn);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    right->addWidget(tabWidget);
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto *definition = new QVBoxLayout(tab);
    definition->addWidget(new QLabel(tr("PGN Settings"), tab));
    // Rows are addressed through the Row... constants, so the header labels below must stay in the
    // same order as those constants.
    tableWidget = new QTableWidget(SettingsRows, 1, tab);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setAccessibleName(tr("PGN Settings"));
    tableWidget->setHorizontalHeaderLabels({tr("Values")});
    tableWidget->setVerticalHeaderLabels({tr("Cycle Time (ms)"), tr("Inhibit Time (ms)"), tr("Priority"),
                                          tr("Multiple Source Address Reception"), tr("EDP"), tr("DP")});
    tableWidget->verticalHeaderItem(RowInhibit)
        ->setToolTip(tr("<html><head/><body><p>This inhibit time prevents an application-triggered transmission if the "
                        "last transmission occurred <span style=\" font-style:italic;\">too recently</span> (i.e., "
                        "before the inhibit time has fully elapsed). Consequently, transmissions <span style=\" "
                        "font-weight:700;\">cannot happen faster than</span> this specified "
                        "duration.</p></body></html>"));
    tableWidget->verticalHeaderItem(RowMultiSource)
        ->setToolTip(tr("<html><head/><body><p>For Receive PGNs only: </p><p>a value of <span style=\" "
                        "font-weight:700;\">0</span> means that the SPNs are overwritten with each reception from "
                        "different Source Addresses. </p><p><br/></p><p>a value <span style=\" "
                        "font-weight:700;\">greater than 1</span> means that the SPN values can be kept for multiple "
                        "different source addresses.</p></body></html>"));
    tableWidget->setAlternatingRowColors(true);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->verticalHeader()->setDefaultSectionSize(24);
    tableWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    tableWidget->verticalHeader()->hide();
    tableWidget->horizontalHeader()->hide();
    // Every row starts at "0". Rows before RowEDP are editable; EDP and DP are read-only because
    // fillPGNSettings derives them from the PGN number.
    for (int row = 0; row < SettingsRows; ++row)
        setSettingsCell(row, QStringLiteral("0"), row < RowEDP);
    // Range delegates check the text typed into each settings row and each SPN column. saveSPNs
    // itself reads the cells as they stand.
    RangeCheckDelegate::forField(tableWidget, RowCycle, 0, ValueRanges::cycleTime());
    RangeCheckDelegate::forField(tableWidget, RowInhibit, 0, ValueRanges::inhibitTime());
    RangeCheckDelegate::forField(tableWidget, RowPriority, 0, ValueRanges::priority());
    RangeCheckDelegate::forField(tableWidget, RowMultiSource, 0, ValueRanges::sourceAddressCount());
    definition->addWidget(tableWidget);
    lblSPNTableTitle = new QLabel(tr("SPN Implementations"), tab);
    lblSPNTableTitle->setObjectName(QStringLiteral("lblSPNTableTitle"));
    definition->addWidget(lblSPNTableTitle);
    tableSPN = createSignalTable(QStringLiteral("tableSPN"), tr("SPN Implementations"),
                                 {tr("Pos"), tr("SPN"), tr("Datatype"), tr("M V"), tr("Variable"), tr("Bits"),
                                  tr("Name"), tr("Slot/Data Format")},
                                 QStringLiteral("J1939"), tab);
    tableSPN->setAlternatingRowColors(true);
    RangeCheckDelegate::forField(tableSPN, -1, ColPos, ValueRanges::bitPosition());
    RangeCheckDelegate::forField(tableSPN, -1, ColSpn, ValueRanges::spnNumber());
    RangeCheckDelegate::forField(tableSPN, -1, ColBits, ValueRanges::bitCount());
    RangeCheckDelegate::forField(tableSPN, -1, ColSlot, ValueRanges::slot());
    definition->addWidget(tableSPN, 1);
    auto *framePos = new QFrame(tab);
    framePos->setObjectName(QStringLiteral("framePos"));
    framePos->setFrameShape(QFrame::StyledPanel);
    framePos->setFrameShadow(QFrame::Raised);
    auto *posLayout = new QHBoxLayout(framePos);
    cbEditablePositions = new QCheckBox(tr("Editable Positions"), framePos);
    cbEditablePositions->setObjectName(QStringLiteral("cbEditablePositions"));
    btnGapWeg = new QPushButton(tr("Reallign positions and remove gaps"), framePos);
    btnGapWeg->setObjectName(QStringLiteral("btnGapWeg"));
    posLayout->addWidget(cbEditablePositions);
    posLayout->addWidget(btnGapWeg);
    posLayout->addStretch();
    definition->addWidget(framePos);
    lblTotalLength = new QLabel(frmPgn);
    lblTotalLength->setObjectName(QStringLiteral("lblTotalLength"));
    definition->addWidget(lblTotalLength);
    tabWidget->addTab(tab, tr("Definition"));

    auto *tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("tab_2"));
    txtPGNDescription = addDescriptionTab(tabWidget, tab2, QStringLiteral("txtPGNDescription"));

    // tab3 is kept as a member because fillPGNSettings removes and re-adds it according to the
    // canfd_supported setting.
    tab3 = new QWidget;
    tab3->setObjectName(QStringLiteral("tab_3"));
    auto *fdLayout = new QVBoxLayout(tab3);
    auto *fdGrid = new QGridLayout;
    // fdRow puts a buddy label and its field on one grid row, and gives the field the label's text
    // as its accessible name.
    const auto fdRow = [this, fdGrid](int row, const QString &text, QWidget *field) {
        auto *label = new QLabel(text, tab3);
        label->setBuddy(field);
        field->setAccessibleName(text);
        fdGrid->addWidget(label, row, 0);
        fdGrid->addWidget(field, row, 1);
    };
    cbFDTrailerFormat = new QComboBox(tab3);
    cbFDTrailerFormat->setObjectName(QStringLiteral("cbFDTrailerFormat"));
    cbFDTrailerFormat->setMinimumWidth(270);
    // The index of this combo is stored as FD_TrailerFormat, and cbFDADT's index as
    // FD_AssuranceType, so the item order of both matters.
    cbFDTrailerFormat->addItems({tr("SAE J1939 without assurance data"),
                                 tr("manu. cybersecurity with 32 bit assurance data"),
                                 tr("manu. cybersecurity with 64 bit assurance data"),
                                 tr("manu. functional safety with 32 bit assurance data"),
                                 tr("manu. functional safety with 64 bit assurance data"),
                                 tr("manu. cybersecurity and func. safety with 32 bit assurance data")});
    fdRow(0, tr("Traifer Format"), cbFDTrailerFormat);
    cbFDADT = new QComboBox(tab3);
    cbFDADT->setObjectName(QStringLiteral("cbFDADT"));
    cbFDADT->addItems({tr("no assurance data"), tr("manu. cybersecurity assurance data"),
                       tr("manu. functional safety assurance data"),
                       tr("manu. cybersecurity and functional safety assurance data")});
    fdRow(1, tr("Assurance Data Type"), cbFDADT);
    spAssuranceDS = new QSpinBox(tab3);
    spAssuranceDS->setObjectName(QStringLiteral("spAssuranceDS"));
    // The range 0 to 254 bounds the value that saveSPNs narrows to quint8 as FD_AssuranceDataSize.
    spAssuranceDS->setRange(0, 254);
    fdRow(2, tr("Assurance Data Size"), spAssuranceDS);
    fdLayout->addLayout(fdGrid);
    fdLayout->addStretch();
    tabWidget->addTab(tab3, tr("FD Trailer"));
    tabWidget->setCurrentIndex(0);

    // These three widgets get their accessible names from their own "text" property.
    for (QWidget *box : {static_cast<QWidget *>(cbSDM), static_cast<QWidget *>(cbEditablePositions),
                         static_cast<QWidget *>(btnGapWeg)})
        box->setAccessibleName(box->property("text").toString());
    // Connects every on_<objectName>_<signal> slot of this class to the child with that
    // objectName. Renaming an object set above silently drops its slot.
    QMetaObject::connectSlotsByName(this);
}

// ---- Tree ------------------------------------------------------------------------------------

void J1939SignalForm::decoratePGNItem(QTreeWidgetItem *item, quint32 pgn, const ObjectDataBase::PGN &record) const
{
    // Safety PGNs get yellow on black whatever their data page; otherwise data page PGNs are blue.
    // The background is set in both cases because updatePGNItem redecorates existing items whose
    // safety flag may have flipped.
    item->setText(0, pgnItemText(pgn, record.name));
    if (record.issafe) {
        item->setForeground(0, safetyText);
        item->setBackground(0, QColor(Qt::black));
    } else {
        item->setForeground(0, (pgn & dpBit) ? dataPageText : QColor(Qt::black));
        item->setBackground(0, QColor(Qt::white));
    }
}

void J1939SignalForm::fillPGNTree()
{
    if (!database)
        return;
    Helper::beginSubstitutionRun();
    // Remember the expansion of the two direction branches.
    bool transmitExpanded = false;
    bool receiveExpanded = false;
    QList<quint32> expanded;
    // Expanded PGN items are remembered by number from both branches together. A number that was
    // open in one direction therefore opens in the other as well after the rebuild.
    const auto remember = [&expanded](QTreeWidgetItem *root, bool &open) {
        if (!root)
            return;
        open = root->isExpanded();
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->isExpanded())
                expanded.append(root->child(i)->data(0, Qt::UserRole).toUInt());
    };
    remember(transmitRoot, transmitExpanded);
    remember(receiveRoot, receiveExpanded);

    // clear deletes all items, including the old roots whose pointers are replaced right below.
    treeWidget->clear();
    transmitRoot = createRootItem(tr("Transmit PGNs"));
    stackRoot = createRootItem(tr("J1939 PGNs handled by protocol stack"));
    diagRoot = createRootItem(tr("J1939 Diagnostic Messages handled by protocol stack extension"));
    receiveRoot = createRootItem(tr("Receive PGNs"));
    // The diagnostic branch appears when either the device flag or the tool diagnostics flag is
    // non-zero.
    quint32 diagnostics = j1939Flag(database, QStringLiteral("diagsupport"));
    if (diagnostics == 0)
        diagnostics = j1939Flag(database, QStringLiteral("diagtoolsupport"));
    treeWidget->addTopLevelItem(transmitRoot);
    treeWidget->addTopLevelItem(receiveRoot);
    treeWidget->addTopLevelItem(stackRoot);
    const bool showDiagnostics = diagnostics != 0;
    if (showDiagnostics)
        treeWidget->addTopLevelItem(diagRoot);

    // The SPN cache for the current line is filled before the many getSPN calls below and is
    // cleared once the tree is built.
    database->cacheAllSPNs(currentLine);
    // The address-claim PGN is listed among the receive PGNs only when the application name equals
    // this one. The transmit branch never lists it.
    const bool rawCanEdition = QCoreApplication::applicationName() == QLatin1String("CAN Zymoplan");
    // fillBranch builds every PGN item with its SPN children off the tree and adds them all in one
    // addChildren call. Expansion is restored only afterwards, because an item can be expanded
    // only once it belongs to the tree.
    const auto fillBranch = [&](QTreeWidgetItem *branch, quint8 direction, bool listAddressClaim) {
        const QList<quint32> numbers = database->getPGNList(currentLine, direction, false);
        QList<QTreeWidgetItem *> items;
        items.reserve(numbers.size());
        for (const quint32 pgn : numbers) {
            if (pgn == 0xEE00 && !listAddressClaim)
                continue;
            auto *item = new QTreeWidgetItem;
            item->setData(0, Qt::UserRole, pgn);
            ObjectDataBase::PGN record;
            database->getPGN(currentLine, pgn, direction, record);
            decoratePGNItem(item, pgn, record);
            for (const quint32 spnNumber : database->getSPNList(currentLine, pgn, direction)) {
                ObjectDataBase::SPN spn;
                database->getSPN(currentLine, pgn, direction, spnNumber, spn);
                auto *child = new QTreeWidgetItem({QStringLiteral("%1 - %2").arg(spnNumber).arg(spn.name)});
                child->setData(0, Qt::UserRole, spnNumber);
                item->addChild(child);
            }
            items.append(item);
        }
        branch->addChildren(items);
        for (QTreeWidgetItem *item : std::as_const(items))
            if (expanded.contains(item->data(0, Qt::UserRole).toUInt()))
                item->setExpanded(true);
    };
    fillBranch(transmitRoot, transmit, false);
    fillBranch(receiveRoot, receive, rawCanEdition);

    struct StackItem
    {
        quint32 pgn;
        const char *name;
        bool shown;
    };
    // These flags are compared with exactly 1, so any other value hides their stack items. Address
    // claiming and acknowledgement are always listed.
    const bool bam = j1939Flag(database, QStringLiteral("bamsupport")) == 1;
    const bool cmdt = j1939Flag(database, QStringLiteral("cmdtsupport")) == 1;
    const bool cia510 = j1939Flag(database, QStringLiteral("cia510serversupport")) == 1;
    const bool safety = j1939Flag(database, QStringLiteral("safetysupport")) == 1;
    const StackItem stackItems[] = {
        {0xEE00, "AC Address Claiming", true},
        {0xE800, "ACKM Acknowledgement", true},
        {0xFED8, "Commanded Address", bam},
        {0xEA00, "RQST Request PGN", j1939Flag(database, QStringLiteral("requestsupport")) == 1},
        {0x2500, "J1939 FD Multi PG", decimalSetting(database->getGeneralSetting(QStringLiteral("canfd_supported"))) == 1},
        {0x0600, "CAM21 CiA 510 Request PGN", cia510},
        {0x0500, "CAM11 CiA 510 Response PGN", cia510},
        {0xEC00, "TP.CM BAM/CMDT Connection Management", bam || cmdt},
        {0xEB00, "TP.DT BAM/CDMT Data", bam || cmdt},
        {0x0E00, "SHM Safety Header Message 1 (deprecated)", safety},
        {0x4300, "SHM Safety Header Message 2", safety},
    };
    for (const StackItem &stack : stackItems) {
        if (!stack.shown)
            continue;
        auto *item = new QTreeWidgetItem({pgnItemText(stack.pgn, QLatin1String(stack.name))});
        item->setData(0, Qt::UserRole, stack.pgn);
        // The two safety header messages get the safety colours.
        if (stack.pgn == 0x0E00 || stack.pgn == 0x4300) {
            item->setForeground(0, safetyText);
            item->setBackground(0, QColor(Qt::black));
        }
        stackRoot->addChild(item);
    }

    // Checks every DM from 1 to 57. A DM with its device or tool flag set gets an item under
    // diagRoot and joins stackHandledPGNs, so its number can no longer be added as an own PGN. A
    // DM with neither flag leaves that list again, unless its number is one of the fixed stack
    // numbers. A DM for which diagnosticPGN returns 0 is listed with PGN 0.
    for (int dm = 1; dm <= 57; ++dm) {
        const quint32 pgn = diagnosticPGN(dm);
        const bool device = decimalSetting(database->getJ1939Setting(QStringLiteral("diagsupport_dm%1").arg(dm))) != 0;
        const bool tool = decimalSetting(database->getJ1939Setting(QStringLiteral("diagsupport_dmtool%1").arg(dm))) != 0;
        if (device || tool) {
            auto *item = new QTreeWidgetItem({pgnItemText(pgn, tr("Diagnostic Message %1 DM%1").arg(dm))});
            item->setData(0, Qt::UserRole, pgn);
            diagRoot->addChild(item);
            if (!stackHandledPGNs.contains(pgn))
                stackHandledPGNs.append(pgn);
        } else if (!stackStartPGNs.contains(pgn)) {
            stackHandledPGNs.removeAll(pgn);
        }
    }
    // diagRoot is created on every run but joins the tree only when it is shown. A root that was
    // never added has no owner, so it is deleted here together with its children, and the pointer
    // is cleared.
    if (!showDiagnostics)
        delete diagRoot, diagRoot = nullptr;
    database->clearSPNCache();
    transmitRoot->setExpanded(transmitExpanded);
    receiveRoot->setExpanded(receiveExpanded);
    // The PGN shown at the right stays the tree's current item, so the Edit menu and the
    // context menu still act on it after the rebuild.
    QTreeWidgetItem *shownBranch = currentDirection == receive ? receiveRoot : transmitRoot;
    // The tree's signals are blocked so that restoring the current item emits nothing. If the
    // number is no longer in its branch, the tree is left without a current item.
    if (QTreeWidgetItem *shown = currentPGN != none ? childWithNumber(shownBranch, currentPGN) : nullptr) {
        const QSignalBlocker blocker(treeWidget);
        treeWidget->setCurrentItem(shown);
    }
}

void J1939SignalForm::updatePGNItem(quint8 direction, quint32 pgn)
{
    // Stack PGNs are skipped, and so is a tree that has not been built yet; the next fillPGNTree
    // shows them.
    if (stackHandledPGNs.contains(pgn) || !database || !transmitRoot)
        return;
    QTreeWidgetItem *branch = direction == receive ? receiveRoot : transmitRoot;
    ObjectDataBase::PGN record;
    database->getPGN(currentLine, pgn, direction, record);
    // The name comes from getPGNName and replaces whatever getPGN put into the record.
    record.name = database->getPGNName(currentLine, pgn, direction);
    // An existing item is only redecorated and keeps its SPN children. A new number is appended at
    // the end of its branch with no children until the next full rebuild.
    if (QTreeWidgetItem *shown = childWithNumber(branch, pgn)) {
        decoratePGNItem(shown, pgn, record);
        return;
    }
    auto *item = new QTreeWidgetItem;
    item->setData(0, Qt::UserRole, pgn);
    decoratePGNItem(item, pgn, record);
    branch->addChild(item);
}

int J1939SignalForm::getSelectedDirection() const
{
    // Answers 1 for the transmit branch, 2 for receive and 0 otherwise, judged by the first letter
    // of the parent's text, or of the item's own text for a root. For an SPN item the parent is a
    // PGN item whose text begins with "PGN", so the answer is 0. Stack and diagnostic items also
    // give 0, because their root texts begin with "J".
    const QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return 0;
    const QString text = item->parent() ? item->parent()->text(0) : item->text(0);
    if (text.startsWith(QLatin1Char('T')))
        return 1;
    if (text.startsWith(QLatin1Char('R')))
        return 2;
    return 0;
}

// Answers 1 for the transmit root and 2 for the receive root. A child whose text begins with 'P'
// gives 3; these are PGN items, stack and diagnostic ones included. Any other child, that is an
// SPN item, gives 4, and the stack and diagnostic roots give 0.
int J1939SignalForm::getSelectedItemType() const
{
    const QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return 0;
    const QString text = item->text(0);
    if (item->parent())
        return text.startsWith(QLatin1Char('P')) ? 3 : 4;
    if (text.startsWith(QLatin1Char('T')))
        return 1;
    if (text.startsWith(QLatin1Char('R')))
        return 2;
    return 0;
}

// Also sets transmitSelected and currentDirection from the selection, and anything outside the
// transmit branch counts as receive. Returns none unless a PGN item is current; otherwise it reads
// the number from the text, e.g. "PGN 61444 (0xf004) - ..." gives 61444.
quint32 J1939SignalForm::getSelectedPGN()
{
    const int direction = getSelectedDirection();
    transmitSelected = direction == 1;
    currentDirection = direction == 1 ? transmit : receive;
    if (getSelectedItemType() != 3)
        return none;
    return Helper::toUInt32(treeWidget->currentItem()->text(0).split(QLatin1Char(' ')).value(1));
}

void J1939SignalForm::showCurrentItem()
{
    const QSignalBlocker blocker(tableSPN);
    // Saving comes first, while currentPGN and currentDirection still describe the PGN being left;
    // getSelectedPGN below overwrites currentDirection.
    saveSPNs();
    quint32 pgn = getSelectedPGN();
    QTreeWidgetItem *item = treeWidget->currentItem();
    // For an SPN item the PGN number comes from its parent's text and the direction from the
    // grandparent root. getSelectedPGN has just set receive, because it could not read the
    // direction through the PGN parent.
    if (pgn == none && getSelectedItemType() == 4 && item && item->parent()) {
        QTreeWidgetItem *parent = item->parent();
        pgn = Helper::toUInt32(parent->text(0).split(QLatin1Char(' ')).value(1));
        if (!parent->parent() || parent->parent() == transmitRoot)
            currentDirection = transmit;
        else if (parent->parent() == receiveRoot)
            currentDirection = receive;
    }
    currentPGN = pgn;
    fillPGNSettings();
}

void J1939SignalForm::on_treeWidget_customContextMenuRequested(const QPoint &pos)
{
    // Items whose direction cannot be read get no menu; this covers SPN items and everything in
    // the stack and diagnostic branches.
    const int direction = getSelectedDirection();
    if (direction == 1) {
        currentDirection = transmit;
        transmitSelected = true;
    } else if (direction == 2) {
        currentDirection = receive;
        transmitSelected = false;
    } else {
        return;
    }
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("pgnTreeMenu"));
    const int type = getSelectedItemType();
    if (type == 1 || type == 2) {
        menu.addActions({addPGNAction, importPGNAction});
        menu.addSeparator();
        menu.addAction(pastePGNAction);
    } else if (type == 3) {
        menu.addActions({addPGNAction, importPGNAction});
        menu.addSeparator();
        menu.addActions({copyPGNAction, cutPGNAction, pastePGNAction});
        menu.addSeparator();
        menu.addAction(delPGNAction);
    } else {
        return;
    }
    menu.exec(treeWidget->viewport()->mapToGlobal(pos));
}

void J1939SignalForm::addPGNSlot()
{
    if (!hasProjectFor(tr("Add PGN")))
        return;
    AddPGNDialog dialog;
    dialog.setTransmit(transmitSelected);
    if (dialog.exec() != QDialog::Accepted)
        return;
    quint8 direction = transmit;
    const quint32 pgn = quint32(dialog.getPgn(direction));
    // A number already present in the chosen direction is refused with a message, and so is a
    // number the stack handles. A new record gets only its number, its direction and a placeholder
    // name.
    if (database->hasPGN(currentLine, pgn, direction)) {
        QMessageBox::warning(this, tr("The PGN has not been added."), tr("This PGN already exists in the project."),
                             QMessageBox::Ok);
        return;
    }
    if (stackHandledPGNs.contains(pgn)) {
        QMessageBox::warning(this, tr("The PGN has not been added."),
                             tr("This PGN is handled directly by the stack or a stack extension."));
        return;
    }
    ObjectDataBase::PGN record;
    record.number = pgn;
    record.direction = direction;
    record.name = tr("unnamed PGN");
    reportFailure(database->addPGN(currentLine, pgn, record), tr("The PGN has not been added."));
}

void J1939SignalForm::importPGNSlot()
{
    if (!pgnImportDialog)
        return;
    // The dialog works on the current line and preselects the direction of the branch last used.
    // The tree is rebuilt afterwards, whatever the dialog did.
    pgnImportDialog->line = currentLine;
    pgnImportDialog->setTransmit(transmitSelected);
    pgnImportDialog->setModal(true);
    pgnImportDialog->exec();
    fillPGNTree();
}

void J1939SignalForm::delPGNSlot()
{
    if (!hasProjectFor(tr("Remove PGN")))
        return;
    const quint32 pgn = getSelectedPGN();
    if (pgn == none)
        return;
    // After the removal the page reloads as if the project were replaced: the tree is rebuilt, and
    // with currentPGN already none the right side is emptied.
    reportFailure(database->deletePGN(currentLine, pgn, currentDirection), tr("The PGN has not been removed."));
    currentPGN = none;
    const ObjectDataBase::ChangeSet reload = BaseMainForm::lineChange(ObjectDataBase::ProjectReplaced, currentLine);
    updateData(reload);
}

void J1939SignalForm::copyPGNSlot()
{
    handleEditAction(Copy);
}

void J1939SignalForm::cutPGNSlot()
{
    handleEditAction(Cut);
}

void J1939SignalForm::pastePGNSlot()
{
    handleEditAction(Paste);
}

void J1939SignalForm::handleEditAction(int action)
{
    // The commands act on the PGN as the page shows it, edits not yet left included.
    saveSPNs();
    const quint32 pgn = getSelectedPGN();
    // With a root item selected there is no PGN, yet a paste still goes ahead, and pastePGN then
    // proposes the copied number.
    if (pgn == none) {
        if (action == Paste)
            pastePGN(pgn);
        return;
    }
    switch (action) {
    case Copy:
        copyPGN(pgn);
        break;
    // Cut copies first, so the copy is kept even when the removal fails.
    case Cut:
        copyPGN(pgn);
        delPGNSlot();
        break;
    case Paste:
        pastePGN(pgn);
        break;
    case Delete:
        delPGNSlot();
        break;
    case Duplicate:
        QMessageBox::warning(this, tr("Not supported."), tr("This action is not supported."));
        break;
    default:
        break;
    }
}

void J1939SignalForm::copyPGN(quint32 pgn)
{
    // Copies the PGN record and all its SPNs into copiedPGN and copiedSPNs. A number present in
    // neither direction leaves an earlier copy untouched.
    if (!hasProjectFor(tr("Copy PGN")))
        return;
    // The transmit version wins when the number exists in both directions.
    for (const quint8 direction : {receive, transmit}) {
        if (!database->hasPGN(currentLine, pgn, direction))
            continue;
        ObjectDataBase::PGN record;
        database->getPGN(currentLine, pgn, direction, record);
        copiedPGN = record;
        copiedSPNs.clear();
        for (const quint32 spnNumber : database->getSPNList(currentLine, pgn, direction)) {
            ObjectDataBase::SPN spn;
            database->getSPN(currentLine, pgn, direction, spnNumber, spn);
            copiedSPNs.append(spn);
        }
    }
}

void J1939SignalForm::pastePGN(quint32)
{
    // Nothing copied yet (every stored PGN has a direction): nothing to paste.
    if (!database || copiedPGN.direction == 0)
        return;
    // A signal number the stack cannot hold (from a project written elsewhere) is not copied
    // on as another one: the paste is refused, naming it.
    QStringList refusals;
    for (const ObjectDataBase::SPN &spn : std::as_const(copiedSPNs)) {
        const QString number = QString::number(spn.spnnumber);
        if (!ValueRanges::spnNumber().accepts(number))
            refusals.append(ValueRanges::spnNumber().refusal(number));
    }
    if (!refusals.isEmpty()) {
        QMessageBox::warning(this, tr("The PGN has not been pasted."), refusals.join(QLatin1Char('\n')),
                             QMessageBox::Ok);
        return;
    }
    // The proposal starts at the selected PGN and steps up to the first number that is free in the
    // current direction. For example, with 65280 selected and 65280 and 65281 both present, it
    // proposes 65282. With no PGN selected the proposal is the copied number itself.
    const quint32 start = getSelectedPGN();
    quint32 proposal = copiedPGN.number;
    if (start != none) {
        proposal = start;
        while (database->hasPGN(currentLine, proposal, currentDirection))
            ++proposal;
    }
    PgnDestinationDialog dialog(copiedPGN.name, int(proposal), this);
    dialog.setTransmit(currentDirection == transmit);
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The chosen name and direction are written into copiedPGN itself, so a later paste starts
    // from them.
    copiedPGN.name = dialog.getName();
    copiedPGN.direction = dialog.transmit ? transmit : receive;
    const quint32 pgn = quint32(dialog.getDestinationPGN());
    // A paste never replaces a PGN the line has in the chosen direction.
    if (database->hasPGN(currentLine, pgn, copiedPGN.direction)) {
        QMessageBox::warning(this, tr("The PGN has not been pasted."), tr("This PGN already exists in the project."),
                             QMessageBox::Ok);
        return;
    }
    // The PGN is added first and then each SPN. The first failure ends the paste and leaves the
    // PGN and the SPNs added so far in the project.
    if (!reportFailure(database->addPGN(currentLine, pgn, copiedPGN), tr("The PGN has not been pasted.")))
        return;
    for (const ObjectDataBase::SPN &spn : std::as_const(copiedSPNs))
        if (!reportFailure(database->addSPN(currentLine, pgn, copiedPGN.direction, spn.spnnumber, spn),
                           tr("The SPNs have not been pasted.")))
            return;
}

void J1939SignalForm::on_edtPgnName_textChanged(const QString &arg1)
{
    // A stack PGN shows a fixed text in the name field, and that text must not reach the tree.
    if (stackHandledPGNs.contains(currentPGN))
        return;
    QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item)
        return;
    // The tree text follows the typing. A current PGN item is retitled directly; with an SPN item
    // current, its parent PGN item is retitled. The hex part is padded to four digits here, unlike
    // the texts fillPGNTree writes.
    if (getSelectedItemType() == 3)
        item->setText(0, pgnItemText(currentPGN, arg1, 4));
    else if (item->parent() && item->parent()->text(0).startsWith(QLatin1Char('P')))
        item->parent()->setText(0, pgnItemText(currentPGN, arg1, 4));
}

void J1939SignalForm::on_leFilter_textChanged(const QString &arg1)
{
    treeWidget->filterTree(arg1);
}

void J1939SignalForm::newDatabaseSlot()
{
    // The import dialog keeps its own database pointer, so each new database must be passed on to
    // it.
    if (pgnImportDialog)
        pgnImportDialog->setDatabase(database);
}

void J1939SignalForm::updateData(ObjectDataBase::ChangeSet modification)
{
    if (!database)
        return;
    // J1939 setting changes and PGN deletions only schedule a rebuild. A replaced project rebuilds
    // at once, cancels any pending rebuild and empties the right side. A changed PGN updates just
    // its own tree item.
    switch (modification.type) {
    case ObjectDataBase::J1939SettingChanged:
    case ObjectDataBase::PGNDeleted:
        fillPGNTreeSoon();
        break;
    case ObjectDataBase::ProjectReplaced:
        pgnTreeFillPending = false;
        fillPGNTree();
        currentPGN = none;
        fillPGNSettings();
        tableSPN->setRowCount(0);
        break;
    case ObjectDataBase::PGNChanged: {
        // The rebuild already waiting shows the change: an import would otherwise read every
        // PGN it wrote twice more, one change at a time.
        if (pgnTreeFillPending)
            break;
        ObjectDataBase::PGN record;
        database->getPGN(currentLine, modification.pgn, modification.direction, record);
        // A record left with direction 0 is not a stored PGN, so nothing is shown for it.
        if (record.direction != 0)
            updatePGNItem(record.direction, modification.pgn);
        break;
    }
    default:
        break;
    }
}

void J1939SignalForm::fillPGNTreeSoon()
{
    if (pgnTreeFillPending)
        return;
    // The flag makes every call that comes before the timer fires share one rebuild.
    pgnTreeFillPending = true;
    // After the changes already waiting: they are delivered before the timer runs.
    QTimer::singleShot(0, this, [this] {
        // exchange clears the flag and reports whether the rebuild is still wanted. A
        // ProjectReplaced update in between has already rebuilt the tree and cleared the flag, so
        // the queued call then does nothing.
        if (std::exchange(pgnTreeFillPending, false))
            fillPGNTree();
    });
}

void J1939SignalForm::saveData()
{
    // Nothing shown belongs to a line the project no longer has.
    if (!hasShownLine())
        return;
    // The tree is rebuilt after saving, so its names and SPN lists match what was just stored.
    saveSPNs();
    fillPGNTree();
}

// ---- PGN definition --------------------------------------------------------------------------

void J1939SignalForm::setSettingsCell(int row, const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    // Read-only cells stay selectable and editable ones are not. Replacing the item drops any text
    // the cell held before.
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    tableWidget->setItem(row, 0, item);
}

quint32 J1939SignalForm::settingsValue(int row) const
{
    // The cell text is read C-style, so "0x10" gives 16; saveSPNs narrows the result to each
    // field's type.
    return Helper::toUInt32(cellText(tableWidget, row, 0));
}

void J1939SignalForm::disableRightSide()
{
    // Also used for stack-handled PGNs, which keep their number label and fixed name text while
    // everything else is locked. Unchecking SDM here runs on_cbSDM_stateChanged, which puts back
    // the plain row titles.
    edtPgnName->setEnabled(false);
    txtPGNDescription->setEnabled(false);
    tableWidget->setEnabled(false);
    cbDirection->setEnabled(false);
    tableSPN->setRowCount(0);
    tableSPN->setEnabled(false);
    lblTotalLength->hide();
    cbSDM->setChecked(false);
}

void J1939SignalForm::fillPGNSettings()
{
    // With nothing selected, the labels and texts are cleared and the settings cells are reset to
    // "0" before the side is locked.
    if (currentPGN == none || !database) {
        lblPGNNumber->clear();
        edtPgnName->clear();
        txtPGNDescription->clear();
        for (int row = 0; row < SettingsRows; ++row)
            tableWidget->item(row, 0)->setText(QStringLiteral("0"));
        disableRightSide();
        return;
    }
    totalBytes = 0;
    QString label = tr("%1 / 0x%2").arg(currentPGN).arg(currentPGN, 0, 16);
    // Splits the PGN into PF and PS. With PF below 240 (PDU1) the low byte is a destination
    // address and is shown when it is non-zero, e.g. 59909 gives "59909 / 0xea05 (5)". A PF of 240
    // or more marks a broadcast PGN.
    const quint32 format = (currentPGN >> 8) & 0xFF;
    const quint32 specific = currentPGN & 0xFF;
    if (format < 240) {
        if (specific != 0)
            label += QStringLiteral(" (%1)").arg(specific);
    } else {
        label += tr(" (broadcast)");
    }
    lblPGNNumber->setText(label);
    if (stackHandledPGNs.contains(currentPGN)) {
        edtPgnName->setText(tr("PGN handled by J1939 stack automatically"));
        disableRightSide();
        return;
    }
    edtPgnName->setEnabled(true);
    txtPGNDescription->setEnabled(true);
    tableWidget->setEnabled(true);
    cbDirection->setEnabled(true);
    tableSPN->setEnabled(true);
    lblTotalLength->show();
    // The SDM box is visible only when safety support is switched on in the J1939 settings.
    cbSDM->setVisible(j1939Flag(database, QStringLiteral("safetysupport")) != 0);

    ObjectDataBase::PGN record;
    database->getPGN(currentLine, currentPGN, currentDirection, record);
    {
        // Showing the name must not rename the current tree item's text format.
        const QSignalBlocker nameBlocker(edtPgnName);
        edtPgnName->setText(record.name);
    }
    txtPGNDescription->setPlainText(record.desc);
    tableWidget->item(RowCycle, 0)->setText(QString::number(record.cycletime_ms));
    tableWidget->item(RowInhibit, 0)->setText(QString::number(record.inhibittime_ms));
    tableWidget->item(RowPriority, 0)->setText(QString::number(record.priority));
    {
        const QSignalBlocker sdmBlocker(cbSDM);
        cbSDM->setChecked(record.issafe);
    }
    // The row titles depend on the case. Safety PGNs show SCT, and SRVT for receive. Transmit PGNs
    // show cycle and inhibit time. Receive PGNs show a monitoring time and the multiple-source
    // count in place of the inhibit row.
    QTableWidgetItem *cycleHeader = tableWidget->verticalHeaderItem(RowCycle);
    QTableWidgetItem *inhibitHeader = tableWidget->verticalHeaderItem(RowInhibit);
    if (record.issafe) {
        cycleHeader->setText(tr("SCT (ms)"));
        inhibitHeader->setText(currentDirection == receive ? tr("SRVT (ms)") : tr("Inhibit Time (ms)"));
        cbDirection->setCurrentIndex(record.direction == transmit ? 0 : 1);
        tableWidget->item(RowMultiSource, 0)->setText(QString::number(record.multisourceaddress));
        lblSafety->setEnabled(true);
        cbSafety->setEnabled(true);
        cbSafety->setCurrentIndex(record.safetytype);
    } else if (record.direction == transmit) {
        cbDirection->setCurrentIndex(0);
        cycleHeader->setText(tr("Cycle Time (ms)"));
        cycleHeader->setToolTip(tr("This is the cycle time in ms for a cyclic transmission of this PGN."));
        inhibitHeader->setText(tr("Inhibit Time (ms)"));
        tableWidget->showRow(RowInhibit);
        tableWidget->hideRow(RowMultiSource);
    } else {
        cbDirection->setCurrentIndex(1);
        cycleHeader->setText(tr("Monitoring Time (ms)"));
        cycleHeader->setToolTip(tr("This is timeout time to monitor a cyclic transmission of this PGN. If the "
                                   "monitoring time is exceed, the application will be notified."));
        tableWidget->hideRow(RowInhibit);
        tableWidget->showRow(RowMultiSource);
        tableWidget->item(RowMultiSource, 0)->setText(QString::number(record.multisourceaddress));
    }
    if (!record.issafe) {
        lblSafety->setEnabled(false);
        cbSafety->setEnabled(false);
    }
    // These cells are recreated as editable, and the multiple-source row keeps the text the branch
    // above left in it. EDP and DP are derived from the PGN number and stay read-only.
    setSettingsCell(RowPriority, QString::number(record.priority), true);
    setSettingsCell(RowMultiSource, cellText(tableWidget, RowMultiSource, 0), true);
    setSettingsCell(RowEDP, (currentPGN & edpBit) ? QStringLiteral("1") : QStringLiteral("0"), false);
    setSettingsCell(RowDP, (currentPGN & dpBit) ? QStringLiteral("1") : QStringLiteral("0"), false);
    tableWidget->item(RowDP, 0)->setForeground((currentPGN & dpBit) ? dataPageText : QColor(Qt::black));
    // The direction box is only a display here; saveSPNs always stores the PGN and its SPNs under
    // currentDirection.
    cbDirection->setEnabled(false);

    // The snapshot that samePGN compares against in saveSPNs. Its number is set from currentPGN so
    // that an unedited page compares equal.
    shownPGN = record;
    shownPGN.number = currentPGN;
    tabWidget->setCurrentIndex(0);
    // The FD tab is removed and appended again so it stays after the description tab. Without FD
    // support it is removed altogether.
    if (decimalSetting(database->getGeneralSetting(QStringLiteral("canfd_supported"))) != 0) {
        tab3->show();
        if (tabWidget->indexOf(tab3) >= 0)
            tabWidget->removeTab(tabWidget->indexOf(tab3));
        tabWidget->addTab(tab3, tr("FD Trailer"));
    } else if (tabWidget->indexOf(tab3) >= 0) {
        tabWidget->removeTab(tabWidget->indexOf(tab3));
    }
    // The FD fields are filled even while the tab is hidden, so saving the PGN keeps its stored FD
    // values.
    cbFDTrailerFormat->setCurrentIndex(record.FD_TrailerFormat);
    cbFDADT->setCurrentIndex(record.FD_AssuranceType);
    spAssuranceDS->setValue(record.FD_AssuranceDataSize);
    fillSPNTable();
}

void J1939SignalForm::saveSPNs()
{
    // Stack PGNs and an empty selection have nothing to save.
    if (!database || currentPGN == none || stackHandledPGNs.contains(currentPGN))
        return;
    // Fields the page neither shows nor edits keep what is stored.
    ObjectDataBase::PGN record = shownPGN;
    record.number = currentPGN;
    record.name = edtPgnName->text();
    record.desc = txtPGNDescription->toPlainText();
    record.cycletime_ms = quint16(settingsValue(RowCycle));
    record.inhibittime_ms = quint16(settingsValue(RowInhibit));
    record.priority = quint8(settingsValue(RowPriority));
    record.multisourceaddress = quint8(settingsValue(RowMultiSource));
    record.direction = cbDirection->currentIndex() == 0 ? transmit : receive;
    record.issafe = cbSDM->isChecked();
    record.FD_TrailerFormat = quint8(qMax(0, cbFDTrailerFormat->currentIndex()));
    record.FD_AssuranceType = quint8(qMax(0, cbFDADT->currentIndex()));
    record.FD_AssuranceDataSize = quint8(spAssuranceDS->value());
    record.safetytype = record.issafe ? quint8(qMax(0, cbSafety->currentIndex())) : 0;
    // mappingcount follows the table's row count, so adding or removing a row is on its own enough
    // to make the record differ from shownPGN.
    record.mappingcount = quint16(tableSPN->rowCount());

    const QList<quint32> stored = database->getSPNList(currentLine, currentPGN, currentDirection);
    QList<quint32> written;
    bool spnsWritten = false;
    bool ok = true;
    for (int row = 0; row < tableSPN->rowCount() && ok; ++row) {
        // Each row is keyed by the number in its SPN column, and its row index becomes pos.
        const quint32 spnNumber = Helper::toUInt32(cellText(tableSPN, row, ColSpn));
        ObjectDataBase::SPN storedSpn;
        const bool exists = database->getSPN(currentLine, currentPGN, currentDirection, spnNumber, storedSpn);
        // Description and default value are not shown: they keep what is stored.
        ObjectDataBase::SPN spn;
        if (exists) {
            spn.desc = storedSpn.desc;
            spn.defaultvalue = storedSpn.defaultvalue;
        }
        spn.pos = quint8(row);
        spn.pgnnumber = currentPGN;
        spn.direction = 0;
        spn.spnnumber = spnNumber;
        spn.bitposition = quint16(Helper::toUInt32(cellText(tableSPN, row, ColPos)));
        if (QComboBox *box = dataTypeBox(row))
            spn.datatype = DataTypeCombo::code(box);
        if (QCheckBox *mv = mvBox(row))
            spn.implementation = mv->isChecked() ? 0 : 2;
        spn.varname = cellText(tableSPN, row, ColVariable);
        spn.bitsize = quint16(Helper::toUnsignedDecimal(cellText(tableSPN, row, ColBits)));
        spn.name = cellText(tableSPN, row, ColName);
        spn.slot_df = quint16(Helper::toUnsignedDecimal(cellText(tableSPN, row, ColSlot)));
        written.append(spnNumber);
        // Only real changes are written, so looking at a PGN leaves the project untouched.
        if (!exists || !sameSPN(spn, storedSpn) || written.count(spnNumber) > 1) {
            spnsWritten = true;
            ok = reportFailure(database->addSPN(currentLine, currentPGN, currentDirection, spnNumber, spn),
                               tr("The SPN %1 of PGN %2 has not been saved.").arg(spnNumber).arg(currentPGN));
        }
    }
    // Stored SPNs that no table row names are deleted. After any failure nothing more is written.
    for (const quint32 spnNumber : stored) {
        if (!ok || written.contains(spnNumber))
            continue;
        spnsWritten = true;
        ok = reportFailure(database->deleteSPN(currentLine, currentPGN, currentDirection, spnNumber),
                           tr("The SPN %1 of PGN %2 has not been removed.").arg(spnNumber).arg(currentPGN));
    }
    if (record.direction != currentDirection)
        qDebug() << "wrong direction";
    // The PGN record is written only after every SPN write succeeded, and only when it differs
    // from the snapshot. Position recalculation happens inside that branch, so SPN edits that
    // leave every PGN field unchanged, row count included, are stored with the positions as typed.
    if (ok && !samePGN(record, shownPGN)) {
        if (reportFailure(database->addPGN(currentLine, currentPGN, record),
                          tr("The PGN %1 has not been saved.").arg(currentPGN))) {
            qDebug() << "add" << currentPGN << (record.direction == transmit ? "as TX" : "as Receive");
            // Positions are laid out only for SPNs the user changed: a PGN whose own fields
            // alone changed keeps the positions it was imported with.
            if (spnsWritten)
                database->recalculateSPNPositions(currentLine, record.direction, currentPGN, false);
            // What is stored now is what the next save compares with.
            shownPGN = record;
        }
    }
}

void J1939SignalForm::on_cbSDM_stateChanged(int arg1)
{
    QTableWidgetItem *cycleHeader = tableWidget->verticalHeaderItem(RowCycle);
    QTableWidgetItem *inhibitHeader = tableWidget->verticalHeaderItem(RowInhibit);
    if (arg1 == Qt::Checked) {
        // totalBytes comes from the last fillSPNTable; 70 bits, for example, make 9 bytes and
        // refuse SDM.
        if (totalBytes > 8) {
            QMessageBox::warning(this, tr("Maximum size (8 bytes) exceeded."),
                                 tr("This PG is too long and cannot be sent/received as SDM."));
            // Unchecking runs this slot again with the unchecked state, which restores the plain
            // row titles.
            cbSDM->setChecked(false);
            return;
        }
        cycleHeader->setText(tr("SCT (ms)"));
        inhibitHeader->setText(currentDirection == receive ? tr("SRVT (ms)") : tr("Inhibit Time (ms)"));
        // Checking SDM clears every row's MV box, so all its SPNs become application variables.
        for (int row = tableSPN->rowCount() - 1; row >= 0; --row)
            if (QCheckBox *mv = mvBox(row))
                mv->setChecked(false);
        lblSafety->setEnabled(true);
        cbSafety->setEnabled(true);
    } else {
        cycleHeader->setText(tr("Cycle Time (ms)"));
        inhibitHeader->setText(tr("Inhibit Time (ms)"));
        lblSafety->setEnabled(false);
        cbSafety->setEnabled(false);
    }
}

// ---- SPN table -------------------------------------------------------------------------------

QComboBox *J1939SignalForm::dataTypeBox(int row) const
{
    // The type column holds a combo box as a cell widget rather than an item; the cast yields null
    // for a row that has none.
    return qobject_cast<QComboBox *>(tableSPN->cellWidget(row, ColType));
}

QComboBox *J1939SignalForm::createSpnDataTypeBox(quint16 datatype)
{
    QComboBox *box = createDataTypeBox(DataTypeCombo::spnCodes(), 5);
    // A stored type 9 is shown as 121, as in fillSPNTable. Changes of the box go to
    // handleSPNDataTypeChanged.
    DataTypeCombo::select(box, datatype == 9 ? 121 : datatype);
    connect(box, &QComboBox::currentIndexChanged, this, &J1939SignalForm::handleSPNDataTypeChanged);
    return box;
}

void J1939SignalForm::setManagedLook(int row, bool managed)
{
    QTableWidgetItem *variable = tableSPN->item(row, ColVariable);
    QTableWidgetItem *bits = tableSPN->item(row, ColBits);
    if (!variable || !bits)
        return;
    setVariableManaged(variable, managed);
    // The bits of a string are the user's unless the stack manages the value.
    if (managed) {
        bits->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        bits->setForeground(QColor(255, 255, 255));
    } else {
        // An unmanaged row can edit its bit count only when its type is a string; for other types
        // the length follows from the type.
        const bool string = DataTypeCombo::isStringType(DataTypeCombo::code(dataTypeBox(row)));
        bits->setFlags(string ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                              : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        bits->setForeground(QColor(Qt::black));
    }
}

void J1939SignalForm::fillSPNTable()
{
    qDebug() << Q_FUNC_INFO;
    tableSPN->setRowCount(0);
    tableSPN->horizontalHeader()->show();
    // Widths for the first six columns; the remaining columns keep their defaults.
    const int widths[] = {50, 54, 160, 40, 114, 50};
    for (int column = 0; column < int(std::size(widths)); ++column)
        tableSPN->setColumnWidth(column, widths[column]);
    // For data page PGNs the table lists fields, and the SPN column holds field numbers.
    const bool dataPage = currentPGN & dpBit;
    lblSPNTableTitle->setText(dataPage ? tr("Field Implementations") : tr("SPN Implementations"));
    tableSPN->horizontalHeaderItem(ColSpn)->setText(dataPage ? tr("Field #") : tr("SPN"));

    quint32 bits = 0;
    // The Pos and SPN backgrounds switch between blue and green at each SPN that starts on a byte
    // boundary. Positions 0, 4, 8, 12 and 16, for example, give green, green, blue, blue, green.
    QColor band = blueBand;
    const QList<quint32> spns = database ? database->getSPNList(currentLine, currentPGN, currentDirection)
                                         : QList<quint32>();
    for (int row = 0; row < spns.size(); ++row) {
        ObjectDataBase::SPN spn;
        database->getSPN(currentLine, currentPGN, currentDirection, spns.at(row), spn);
        if (spn.datatype == 9)
            spn.datatype = 121;
        insertSignalRow(row);
        // Bits are summed by data type, using the stored bit size for types that take one. The sum
        // feeds the statistics line and the SDM size check.
        bits += DataTypeCombo::lengthBits(spn.datatype, spn.bitsize);
        if (spn.bitposition % 8 == 0)
            band = band == blueBand ? greenBand : blueBand;
        QTableWidgetItem *pos = tableSPN->item(row, ColPos);
        pos->setText(QString::number(spn.bitposition));
        pos->setBackground(band);
        pos->setFlags(cbEditablePositions->isChecked() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled);
        tableSPN->setCellWidget(row, ColType, createSpnDataTypeBox(spn.datatype));
        tableSPN->setCellWidget(row, ColMV, createMVWidget(spn.implementation == 0,
                                                           tr("A managed variable is managed by the J1939 stack and may "
                                                              "only be accessed via API functions. (Not possible for "
                                                              "strings.)")));
        QTableWidgetItem *number = tableSPN->item(row, ColSpn);
        number->setText(QString::number(spn.spnnumber));
        number->setBackground(band);
        tableSPN->item(row, ColVariable)->setText(spn.varname);
        QTableWidgetItem *bitsItem = tableSPN->item(row, ColBits);
        // Only string rows show and edit their bit count; for any other type the cell stays empty
        // and read-only.
        if (DataTypeCombo::isStringType(spn.datatype)) {
            bitsItem->setText(QString::number(spn.bitsize));
            bitsItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
        } else {
            bitsItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        tableSPN->item(row, ColName)->setText(spn.name);
        tableSPN->item(row, ColSlot)->setText(QString::number(spn.slot_df));
        // The managed look is applied last, after the flags of the bits cell are set, so it is not
        // overwritten.
        if (spn.implementation == 0)
            setManagedLook(row, true);
    }
    spnCount = quint16(spns.size());
    totalBits = quint16(bits);
    // Bytes round up: 13 bits give 2 bytes, and 0 bits give 0 bytes.
    totalBytes = totalBits == 0 ? 0 : quint16((totalBits + 7) / 8);
    updateStatistics();
}

void J1939SignalForm::updateStatistics()
{
    lblTotalLength->setText(statisticsText(
        tr("%1 SPNs, %2 bits, %3 bytes, %4 application variables, %5 managed variables"), spnCount, totalBits,
        totalBytes));
}

void J1939SignalForm::addSPNSlot()
{
    // Stack PGNs, and a page with no PGN shown, take no new SPN.
    if (currentPGN == none || stackHandledPGNs.contains(currentPGN))
        return;
    // A remembered row of a PGN shown earlier may lie beyond this table: add at the end then.
    const int row = tableSPN->rowCount() == 0 ? 0 : qMin(selectedSPNRow + 1, tableSPN->rowCount());
    {
        // Signals stay blocked while the row is assembled, so half-filled cells trigger no item or
        // type change handling.
        const QSignalBlocker blocker(tableSPN);
        insertSignalRow(row);
        QComboBox *box = createSpnDataTypeBox(5);
        box->setCurrentIndex(4);
        DataTypeCombo::select(box, 5);
        tableSPN->setCellWidget(row, ColType, box);
        tableSPN->setCellWidget(row, ColMV, createMVWidget(false, tr("A Managed Variable is managed by the J1939 stack "
                                                                     "and may only be accessed via API functions.")));
        tableSPN->item(row, ColVariable)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        // As a filled row: the position only with "Editable Positions", the bits only for strings.
        tableSPN->item(row, ColPos)->setFlags(cbEditablePositions->isChecked() ? Qt::ItemIsEnabled | Qt::ItemIsEditable
                                                                               : Qt::ItemIsEnabled);
        tableSPN->item(row, ColBits)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The new row's position follows the previous row: that row's position plus its Bits cell,
        // or plus its data type's length when the cell is empty or 0. For example, position 8 with
        // empty Bits and a 16-bit type gives 24. The first row starts at 0.
        quint32 position = 0;
        if (row > 0) {
            const quint32 previous = Helper::toUInt32(cellText(tableSPN, row - 1, ColPos));
            const quint32 previousBits = Helper::toUInt32(cellText(tableSPN, row - 1, ColBits));
            position = previous
                       + (previousBits != 0 ? previousBits : COHelper::getDataLengthBits(DataTypeCombo::code(dataTypeBox(row - 1))));
        }
        tableSPN->item(row, ColPos)->setText(QString::number(position));
        // Rows are stored by SPN number: a new row takes the lowest number no other row has,
        // so a second new row never replaces the first.
        QSet<quint32> taken;
        for (int other = 0; other < tableSPN->rowCount(); ++other)
            if (other != row)
                taken.insert(Helper::toUInt32(cellText(tableSPN, other, ColSpn)));
        // For example, with numbers 0, 1 and 3 taken, the new row gets 2.
        quint32 number = 0;
        while (taken.contains(number))
            ++number;
        tableSPN->item(row, ColSpn)->setText(QString::number(number));
    }
    // The new row is stored at once and the tree is rebuilt, so it shows there as an SPN child.
    saveData();
}

void J1939SignalForm::delSPNSlot()
{
    // Acts on selectedSPNRow, the row handed to signalTableMenu when the menu opened.
    removeSignalRow(selectedSPNRow);
}

void J1939SignalForm::on_tableSPN_customContextMenuRequested(const QPoint &pos)
{
    if (currentPGN == none)
        return;
    const int row = tableSPN->currentRow();
    QMenu &menu = signalTableMenu(QStringLiteral("spnTableMenu"), addSPNAction, delSPNAction, selectedSPNRow);
    // Move up is offered only below the first row, and move down only above the last.
    if (row > 0)
        menu.addAction(moveUpAction);
    if (row >= 0 && row < tableSPN->rowCount() - 1)
        menu.addAction(moveDownAction);
    menu.exec(tableSPN->viewport()->mapToGlobal(pos));
}

QList<QTableWidgetItem *> J1939SignalForm::takeSPNRow(int row)
{
    QList<QTableWidgetItem *> items;
    // takeItem moves only the items, and the cell widgets stay in their row. The MV state and the
    // type code therefore travel in the items under UserRole+1 and UserRole+2 for putSPNRow to put
    // back. A cell without an item gets a fresh one, so every column index lines up.
    for (int column = 0; column < SpnColumns; ++column) {
        QTableWidgetItem *item = tableSPN->takeItem(row, column);
        if (!item)
            item = new QTableWidgetItem;
        if (column == ColMV)
            if (QCheckBox *mv = mvBox(row))
                item->setData(Qt::UserRole + 1, mv->isChecked());
        if (column == ColType)
            if (QComboBox *box = dataTypeBox(row))
                item->setData(Qt::UserRole + 2, box->currentData());
        items.append(item);
    }
    return items;
}

void J1939SignalForm::putSPNRow(int row, const QList<QTableWidgetItem *> &items)
{
    for (int column = 0; column < items.size(); ++column)
        tableSPN->setItem(row, column, items.at(column));
    if (QComboBox *box = dataTypeBox(row)) {
        // The row's own reaction is not wanted here: the cells moved with the row already.
        const QSignalBlocker blocker(box);
        // Applies to the box in the target row the type code that takeSPNRow saved with the moved
        // items.
        DataTypeCombo::select(box, quint16(items.value(ColType)->data(Qt::UserRole + 2).toUInt()));
    }
    if (QCheckBox *mv = mvBox(row))
        mv->setChecked(items.value(ColMV)->data(Qt::UserRole + 1).toBool());
}

void J1939SignalForm::moveSpn(int offset)
{
    const QList<QTableWidgetItem *> selected = tableSPN->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the row of the first selected item moves.
    const int row = selected.first()->row();
    const int other = row + offset;
    if (other < 0 || other >= tableSPN->rowCount())
        return;
    {
        const QSignalBlocker blocker(tableSPN);
        // Both rows are taken before either is put back, so setItem never overwrites and deletes
        // an item still in use.
        const QList<QTableWidgetItem *> first = takeSPNRow(row);
        const QList<QTableWidgetItem *> second = takeSPNRow(other);
        putSPNRow(other, first);
        putSPNRow(row, second);
    }
    tableSPN->selectRow(other);
    // Saving stores the new order, since each SPN's pos is its row index.
    saveData();
}

void J1939SignalForm::moveSpnDown()
{
    moveSpn(1);
}

void J1939SignalForm::moveSpnUp()
{
    moveSpn(-1);
}

void J1939SignalForm::handleSPNDataTypeChanged(int idx)
{
    auto *box = qobject_cast<QComboBox *>(sender());
    // The box's own row, whatever row is current.
    const int row = box ? rowOfWidget(box, ColType) : -1;
    if (row < 0 || idx < 0)
        return;
    // The type code is the item data of the chosen entry, not its index.
    const quint16 code = quint16(box->itemData(idx).toUInt());
    QTableWidgetItem *bits = tableSPN->item(row, ColBits);
    if (bits) {
        // A string type unlocks Bits and unchecks and disables MV, since strings cannot be managed
        // variables. Any other type empties and locks Bits, because its length then follows from
        // the type.
        if (DataTypeCombo::isStringType(code)) {
            bits->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        } else {
            bits->setText(QString());
            bits->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
    }
    if (QCheckBox *mv = mvBox(row)) {
        if (DataTypeCombo::isStringType(code)) {
            mv->setChecked(false);
            mv->setEnabled(false);
        } else {
            mv->setEnabled(true);
        }
    }
}

void J1939SignalForm::handleMVChanged(bool isChecked)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    const int row = box ? rowOfWidget(box, ColMV) : -1;
    if (row < 0)
        return;
    // Managed rows get the locked look, and the statistics line recounts application and managed
    // variables.
    setManagedLook(row, isChecked);
    updateStatistics();
}

void J1939SignalForm::on_tableSPN_itemChanged(QTableWidgetItem *)
{
}

void J1939SignalForm::on_cbEditablePositions_stateChanged(int arg1)
{
    // Positions are editable only while the box is checked; fillSPNTable and addSPNSlot apply the
    // same rule to the rows they create.
    for (int row = 0; row < tableSPN->rowCount(); ++row)
        if (QTableWidgetItem *item = tableSPN->item(row, ColPos))
            item->setFlags(arg1 == Qt::Checked ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled);
}

void J1939SignalForm::on_btnGapWeg_clicked()
{
    if (!database || currentPGN == none)
        return;
    if (QMessageBox::question(this, tr("Realling positions and remove gaps"),
                              tr("Do you want reallign positions of the SPNs?"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The database recomputes the positions of this PGN's SPNs, and the table is refilled to show
    // them and to recount the statistics.
    database->recalculateSPNPositions(currentLine, currentDirection, currentPGN, true);
    fillSPNTable();
}
