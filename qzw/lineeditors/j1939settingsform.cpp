/*
 * Edits the J1939 settings of the project in one tabbed page: per-line identity values, service
 * flags and counts, and the supported diagnostic messages for device and tool. updateData fills
 * the widgets from the database and then takes what is shown as the loaded state. saveData writes
 * back only values edited since then, mostly through write, and gathers refused or failed items
 * into one report at the end. lineHandle saves the shown line before switching and refills the
 * page for the new one. The stateChanged slots, connected by object name, enable the fields that
 * belong to each checked option.
 */
#include "j1939settingsform.h"

#include "database/perlinelist.h"
#include "database/valueranges.h"
#include "helper.h"
#include "rangecheckdelegate.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Setting keys of the identity rows. A row's index is its key's index, so this order must match
// the vertical header labels set in buildForm; the row count is taken from this array's size.
const char *const identityItems[] = {"startaddress",     "identitynumber", "manufacturercode",
                                     "ecuinstance",      "functioninstance", "function",
                                     "vehiclesystem",    "vehicleinstance", "industrygroup"};

// Names of DM1 to DM57 at index dm − 1. The device table shows all 57 rows and the tool table the
// first 32, so the array must hold at least deviceMessages entries.
const char *const dmNames[] = {
    "Active Diagnostic Trouble Codes",
    "Previously Active Diagnostic Trouble Codes",
    "Diagnostic Data Clear/Reset of Previously Active DTCs",
    "Freeze Frame Parameters",
    "Diagnostic Readiness 1",
    "Emission-Related Pending Diagnostic Trouble Codes",
    "Command Non-Continously Monitored Test",
    "Test Results for Non-Continously Monitored Systems",
    "Oxygen Sensor Test Results",
    "Non-Continously Monitored Systems Test Identifiers Support",
    "Diagnostic Data Clear/Reset for Active DTCs",
    "Emission-Related MIL-On Diagnostic Trouble Codes",
    "Stop Start Broadcast",
    "Memory Access Request",
    "Memory Access Response",
    "Binary Data Transfer",
    "Boot Load Data",
    "Data Security",
    "Calibration Information",
    "Monitor Performance Ratio",
    "Diagnostic Readiness 2",
    "Invidiual Clear/Reset of Active and Previously Active DTC",
    "Emission-Related Previously MIL-On Diagnostic Trouble Codes",
    "SPN Support",
    "Expanded Freeze Frame",
    "Diagnostic Readiness 3",
    "All Pending DTCs",
    "Emission-Related Permanent Diagnostic Trouble Codes",
    "DTC Counts",
    "Scaled Test Results",
    "DTC to Lamp Association",
    "Regulated Exhaus Emission Level Exeedance",
    "Emission Increasing Auxiliary Emission Control Device Active Time",
    "NTE Status ",
    "Immediate Fault Status ",
    "Harmonized Roadworthiness - Vehicle (HRWV)",
    "Harmonized Roadworthiness - System (HRWS)",
    "Harmonized Global Regulation Description (HGRD)",
    "Harmonized Cumulative Continuous Malfunction Indicator - System (HCMI)",
    "Harmonized B1 Failure Counts (HB1C)",
    "DTCs- A, Pending",
    "DTCs- A Confirmed and Active",
    "DTCs- A, Previously Active",
    "DTCs- B1, Pending",
    "DTCs- B1, Confirmed and Active",
    "DTCs- B1, Previously Active",
    "DTCs- B2, Pending",
    "DTCs- B2, Confirmed and Active",
    " DTCs- B2, Previously Active",
    " DTCs- C, Pending",
    "DTCs- C, Confirmed and Active",
    "DTCs- C, Previously Active",
    "Active Service Only DTCs",
    "Previously Active Service Only DTCs",
    "Diagnostic Data Clear/Reset for All Service Only DTCs",
    "Model Year and Certification Engine Family",
    "OBD Information",
};
// Row counts of the device and tool tables. loadDiagnostics and saveDiagnostics walk the same
// ranges, keying the settings diagsupport_dm1 to diagsupport_dm57 and diagsupport_dmtool1 to
// diagsupport_dmtool32.
constexpr int deviceMessages = 57;
constexpr int toolMessages = 32;
// DM9's device row is hidden and gets no items, so supportedItem returns null for row 8 and DM9 is
// neither loaded nor saved.
constexpr int unusedDeviceMessage = 9;

// Flags are stored as the text "1" or "0"; updateData reads them back as numbers compared with 0.
QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

J1939SettingsForm::J1939SettingsForm(QWidget *parent)
    : BaseMainForm(parent)
{
    // buildForm must run first. The loops below use the tables and widgets it creates, and
    // connectSlotsByName at the end finds the on_… slots only through the object names buildForm
    // sets.
    buildForm();
    // Each identity cell gets an editable item whose input is checked against that setting's
    // range. The range check asks for currentLine when it runs, so it follows line switches rather
    // than keeping the line current at construction.
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEditable | Qt::ItemIsEnabled);
        tableWidget->setItem(row, 0, item);
        refuseOutOfRange(tableWidget, row, 0, ValueRanges::j1939Setting(QLatin1String(identityItems[row])),
                         [this] { return currentLine; });
    }
    // Fits the table to its rows plus two spare row heights, the header and 20 pixels; with 9 rows
    // that is 11 row heights.
    tableWidget->setMaximumHeight((tableWidget->rowCount() + 2) * tableWidget->rowHeight(0)
                                  + tableWidget->horizontalHeader()->height() + 20);
    tabWidget->setCurrentIndex(0);
    // The diagnostic tables and buffer fields start disabled. on_cbDiag_stateChanged and
    // on_cbDiagTool_stateChanged enable them when the matching box becomes checked.
    for (QWidget *widget : {static_cast<QWidget *>(tblDiagnostic), static_cast<QWidget *>(leReceiveSize),
                            static_cast<QWidget *>(leTransmitSize), static_cast<QWidget *>(tblDiagnosticTool),
                            static_cast<QWidget *>(leReceiveSizeTool), static_cast<QWidget *>(leTransmitSizeTool)})
        widget->setEnabled(false);
    // Bitwise mapping stays hidden, and updateData hides it again on every call. Its flag is still
    // loaded and saved like the others.
    cbBitwiseMapping->hide();
    QMetaObject::connectSlotsByName(this);
}

void J1939SettingsForm::buildForm()
{
    // Tabs are added in the order identity, services, device diagnostics and tool diagnostics; the
    // constructor then selects the first.
    resize(884, 782);
    auto *layout = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(tabWidget);

    auto *identity = new QWidget;
    auto *identityLayout = new QVBoxLayout(identity);
    // The row count comes from identityItems, so adding a key adds a row, and a matching header
    // label must be added with it.
    tableWidget = new QTableWidget(int(std::size(identityItems)), 1, identity);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    // The tab title doubles the & so the tab does not take it as a mnemonic; the accessible name
    // turns && back into a single &.
    tableWidget->setAccessibleName(tr("Identity && Address (line-specific)").replace(QLatin1String("&&"), QLatin1String("&")));
    tableWidget->setHorizontalHeaderLabels({tr("Value")});
    tableWidget->setVerticalHeaderLabels({tr("Address (start address)"), tr("Identity Number"), tr("Manufacturer Code"),
                                          tr("ECU Instance"), tr("Function Instance"), tr("Function"),
                                          tr("Vehicle System"), tr("Vehicle Instance"), tr("Industry Group")});
    tableWidget->setToolTip(
        tr("<html><head/><body><p>In case of <span style=\" font-weight:700;\">MultiLine</span> or <span style=\" "
           "font-weight:700;\">MultiProtocol</span> projects, please specifiy various values separated by commas: e.g. "
           "<span style=\" font-style:italic;\">103,103 </span>or 0x44<span style=\" font-style:italic;\">,0 "
           "</span>if the 2nd line uses the CANopen protocol. </p><p>For 3 or more lines use e.g. 0x44, 22, 0 or "
           "similar.</p></body></html>"));
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    identityLayout->addWidget(tableWidget);
    identityLayout->addStretch();
    tabWidget->addTab(identity, tr("Identity && Address (line-specific)"));

    // The services tab sits in a resizable scroll area so its many rows can be scrolled when the
    // page is smaller than its content.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildServicesTab());
    tabWidget->addTab(scroll, tr("Services && Indications"));
    tabWidget->addTab(buildDiagnosticTab(false), tr("Diagnostic Messages (Device)"));
    tabWidget->addTab(buildDiagnosticTab(true), tr("Diagnostic Message (Tool)"));
}

QWidget *J1939SettingsForm::buildServicesTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    // The helper lambdas below create widgets parented to the tab and set the object names that
    // connectSlotsByName relies on. row and separator also add to the tab's layout, so the call
    // order here is the top-to-bottom order on screen.
    const auto check = [tab](const char *name, const QString &text, const QString &toolTip = QString()) {
        auto *box = new QCheckBox(text, tab);
        box->setObjectName(QLatin1String(name));
        box->setToolTip(toolTip);
        return box;
    };
    // A spin box's range is its only guard. The label, trimmed and without its colon, names a
    // refused input, e.g. "Max CMDT packets".
    const auto spin = [tab](const char *name, int minimum, int maximum, const QString &label) {
        auto *box = new QSpinBox(tab);
        box->setObjectName(QLatin1String(name));
        box->setRange(minimum, maximum);
        box->setAccessibleName(label.trimmed());
        RangeCheckDelegate::nameRefusedInput(box, label.trimmed().remove(QLatin1Char(':')));
        return box;
    };
    // The item's range guards the field: a value beyond it or its width is refused and named,
    // never cut, and the field keeps the value it had.
    const auto line = [tab](const char *name, const char *item, const QString &label) {
        auto *edit = new QLineEdit(tab);
        edit->setObjectName(QLatin1String(name));
        // The result of j1939Setting is dereferenced, so item must name a setting that ValueRanges
        // has a range for.
        RangeCheckDelegate::fitField(edit, *ValueRanges::j1939Setting(QLatin1String(item)));
        edit->setAccessibleName(label.trimmed());
        return edit;
    };
    const auto separator = [tab, layout]() {
        auto *frame = new QFrame(tab);
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
        layout->addWidget(frame);
    };
    const auto row = [layout](const QList<QWidget *> &widgets, bool stretch = true) {
        auto *rowLayout = new QHBoxLayout;
        for (QWidget *widget : widgets)
            rowLayout->addWidget(widget);
        if (stretch)
            rowLayout->addStretch();
        layout->addLayout(rowLayout);
    };
    const auto labelled = [tab](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, tab);
        label->setBuddy(buddy);
        return label;
    };

    // Object names passed to check match the on_… slot names, e.g. cbNmea2000 for
    // on_cbNmea2000_stateChanged; renaming one breaks that connection.
    cbAddressClaiming = check("cbAddressClaiming", tr("Address Claiming supported"),
                              tr("Enable to support dynamic address claiming."));
    cbAddressClaiming->setMinimumWidth(300);
    layout->addWidget(cbAddressClaiming);
    cbBam = check("cbBam", tr("BAM Support"), tr("Enable support for Broadcast Announce Messages"));
    // BAM cycle time runs from 10 to 200 ms in steps of 10 and shows 50 until updateData loads a
    // stored value.
    spBamCycleTime = spin("spBamCycleTime", 10, 200, tr("BAM Cycle time (ms):"));
    spBamCycleTime->setSingleStep(10);
    spBamCycleTime->setValue(50);
    row({cbBam, labelled(tr("BAM Cycle time (ms):"), spBamCycleTime), spBamCycleTime});
    cbCMDT = check("cbCMDT", tr("CMDT Support"), tr("Enable support for Connection Mode Data Transfer"));
    layout->addWidget(cbCMDT);
    spCMDTMax = spin("spCMDTMax", 0, 255, tr("Max CMDT packets:"));
    row({labelled(tr("Max CMDT packets:"), spCMDTMax), spCMDTMax});
    cbNmea2000 = check("cbNmea2000", tr("NMEA2000 Support"));
    layout->addWidget(cbNmea2000);
    cbJ1939Safety = check("cbJ1939Safety", tr("SDG Support"), tr("Enable transmission and reception of SHM."));
    // The SDG loop counter and timer are range-fitted text fields keyed by their settings; the
    // receive address count is a spin box from 1 to 254.
    edtSDGLoopCounter = line("edtSDGLoopCounter", "sdm_loop_counter", tr("SDG Loop Counter:"));
    edtSDGTimer = line("edtSDGTimer", "sdm_timer_interval", tr("SDG Timer Interval (µs):"));
    spRecAddrCnt = spin("spRecAddrCnt", 1, 254, tr("Rx Addr Cnt:"));
    row({cbJ1939Safety, labelled(tr("SDG Loop Counter:"), edtSDGLoopCounter), edtSDGLoopCounter,
         labelled(tr("SDG Timer Interval (µs):"), edtSDGTimer), edtSDGTimer, labelled(tr("Rx Addr Cnt:"), spRecAddrCnt),
         spRecAddrCnt});
    separator();
    cbFD11bitMulti = check("cbFD11bitMulti", tr("J1939 FD 11 bit Multi-PG"),
                           tr("Enable J1939 FD (J1939-22) Multi-PG with 11 bit  CAN-ID for broadcast."));
    edtMPGBuffer = line("edtMPGBuffer", "j1939fd_multipgbuffer",
                        tr("Number of J1939 FD destination specific Multi-PG buffer:"));
    // 3 is shown until a CAN FD project loads the stored buffer count. Without CAN FD, updateData
    // leaves this text as it is and disables the field.
    edtMPGBuffer->setText(QStringLiteral("3"));
    edtMPGBuffer->setToolTip(
        tr("<html><head/><body><p>Specify the number of different J1939 FD Multi-PG buffers. Use comma-separated values "
           "for multiple CAN lines (e.g. 5,5). </p><p><br/></p><p>A larger number allows a more efficient usage of "
           "destination specific Multi-PGs, but requires more RAM.</p></body></html>"));
    lblFD = labelled(tr("Number of J1939 FD destination specific Multi-PG buffer:"), edtMPGBuffer);
    lblFD->setObjectName(QStringLiteral("lblFD"));
    row({cbFD11bitMulti, lblFD, edtMPGBuffer});
    separator();
    cbCiA510Server = check("cbCiA510Server", tr("CiA 510 (CAM11/CAM21) Server"),
                           tr("<html><head/><body><p>Enable support of CANopen SDO server via PGNs CAM11/CAM21 as "
                              "defined in CiA 510.</p><p>(CAM11/CAM21 Server Extension required)</p></body></html>"));
    cbCiA510Client = check("cbCiA510Client", tr("CiA 510 (CAM11/CAM21) Client"),
                           tr("<html><head/><body><p>Enable support of CANopen SDO client  via PGNs CAM11/CAM21 as "
                              "defined in CiA 510.</p><p>(CAM11/CAM21 Client Extension required)</p><p><br/></p>"
                              "</body></html>"));
    row({cbCiA510Server, cbCiA510Client});
    separator();
    cbRequest = check("cbRequest", tr("Request PGN Support"), tr("Enable request of PGNs"));
    cbProp = check("cbProp", tr("Proprietary Support"));
    cbDyn = check("cbDyn", tr("Dynamic PGN Support"),
                  tr("<html><head/><body><p>Activate support for dynamic PGN/SPN configuration at run-time. It "
                     "requires malloc()/free() on the target.</p><p><br/>(It can be used for example for modular "
                     "devices that send specific PGNs depending on connected modules.)</p><p>(Specify additional COBs "
                     "the maximum number of dynamic PGNs.)</p></body></html>"));
    cbBitwiseMapping = check("cbBitwiseMapping", tr("Support for bitwise mapping"),
                             tr("<html><head/><body><p>Activate support for so called bitwise mapping. </p><p>It is "
                                "required if an SPN starts at an uneven bit position and spreads over a byte boundary. "
                                "E.g. if an SPN start at Bit 6 of a byte and has a length of 4 bytes. "
                                "</p></body></html>"));
    cbRecAllAddrClaims = check("cbRecAllAddrClaims", tr("Indication of all address claimings supported"),
                               tr("<html><head/><body><p>By defining J1939_REC_ALL_CLAIM_SUPPORT an indication "
                                  "function (callback) can be registered that informs the application about all "
                                  "address claiming messages in the network.</p></body></html>"));
    cbSPNChanged = check("cbSPNChanged", tr("Indication for SPN changed event supported"),
                         tr("<html><head/><body><p>By definging J1939_EVENT_SPN_CHANGED a callback can be registered "
                            "that informs the application about changes in received SPNs.</p><p><br/></p>"
                            "</body></html>"));
    for (QCheckBox *box : {cbRequest, cbProp, cbDyn, cbBitwiseMapping, cbRecAllAddrClaims, cbSPNChanged})
        layout->addWidget(box);
    separator();
    // countRow lays out a label and a box at stretch 1 to 3. labelOut hands back the label when
    // another method must reach it, as for the NMEA2000 group count, whose label
    // on_cbNmea2000_stateChanged enables.
    const auto countRow = [&](QSpinBox *box, const QString &text, QLabel **labelOut = nullptr) {
        QLabel *label = labelled(text, box);
        if (labelOut)
            *labelOut = label;
        auto *rowLayout = new QHBoxLayout;
        rowLayout->addWidget(label, 1);
        rowLayout->addWidget(box, 3);
        layout->addLayout(rowLayout);
    };
    // The indication counts all range from 0 to 5. Transmit, receive and CAN start at 1; request,
    // acknowledge and NMEA2000 group start at 0, until updateData loads stored counts.
    spTxInd = spin("spTxInd", 0, 5, tr("No of Transmit indications:"));
    spTxInd->setValue(1);
    spTxInd->setToolTip(
        tr("<html><head/><body><p>Number of transmit indication functions (callbacks) that can be registered using "
           "j1939_eventRegister_TRANSMIT_PGN().</p><p><br/></p><p><span style=\" font-weight:700;\">0</span> is fine "
           "if the application shall not be informed about a cyclic transmission of a PGN.</p><p><span style=\" "
           "font-weight:700;\">1</span> allows the registration of <span style=\" font-weight:700;\">1 </span>callback "
           "function that is called whenever a cyclic PGN shall be sent.</p><p><br/></p><p><span style=\" "
           "font-style:italic;\">Values &gt;1 are only required if you need multiple indication functions, maybe for "
           "separeted modules of the application.</span></p></body></html>"));
    countRow(spTxInd, tr("No of Transmit indications:"));
    spRxInd = spin("spRxInd", 0, 5, tr("No of Receive indications:"));
    spRxInd->setValue(1);
    spRxInd->setToolTip(
        tr("<html><head/><body><p>Number of receive indication functions (callbacks) that can be registered using "
           "j1939_eventRegister_RECEIVE_PGN().</p><p><span style=\" font-weight:700;\">0</span> is fine if the "
           "application shall not be informed about a reception of a PGN.</p><p><span style=\" "
           "font-weight:700;\">1</span> allows the registration of <span style=\" font-weight:700;\">1 </span>callback "
           "function that is called whenever a PGN is received.</p><p><span style=\" font-style:italic;\">Values &gt;1 "
           "are only required if you need multiple indication functions, maybe for separated modules of the "
           "application.</span></p></body></html>"));
    countRow(spRxInd, tr("No of Receive indications:"));
    spReqInd = spin("spReqInd", 0, 5, tr("No of Request indications: "));
    spReqInd->setToolTip(tr("Number of callback that can be registered to update data after an external request but "
                            "before a transmission."));
    countRow(spReqInd, tr("No of Request indications: "));
    spAckInd = spin("spAckInd", 0, 5, tr("No of Acknowledge indications: "));
    spAckInd->setToolTip(tr("<html><head/><body><p>Number of callback that can be registered to react on an ACK or NACK "
                            "message.</p></body></html>"));
    countRow(spAckInd, tr("No of Acknowledge indications: "));
    spCanInd = spin("spCanInd", 0, 5, tr("No of CAN indications: "));
    spCanInd->setValue(1);
    spCanInd->setToolTip(
        tr("<html><head/><body><p>Number of CAN or Communication event indication functions (callbacks) that can be "
           "registered using coreEventRegister_CAN_STATE() or coreEventRegister_COMM_EVENT.</p><p><span style=\" "
           "font-weight:700;\">0</span> is fine if the application shall not be informed about such events. (Not "
           "recommended)</p><p><span style=\" font-weight:700;\">1</span> allows the registration of <span style=\" "
           "font-weight:700;\">1 </span>callback function that is called whenever such an event has happend.</p><p>"
           "<span style=\" font-style:italic;\">Values &gt;1 are only required if you need multiple indication "
           "functions, maybe for separated modules of the application.</span></p></body></html>"));
    countRow(spCanInd, tr("No of CAN indications: "));
    spNmeaGroupInd = spin("spNmeaGroupInd", 0, 5, tr("No of NMEA2000 Group indications:"));
    countRow(spNmeaGroupInd, tr("No of NMEA2000 Group indications:"), &lblNmeaGroupInd);
    lblNmeaGroupInd->setObjectName(QStringLiteral("lblNmeaGroupInd"));
    layout->addStretch();
    // Every check box on the tab is named for screen readers by its own text.
    for (QCheckBox *box : tab->findChildren<QCheckBox *>())
        box->setAccessibleName(box->text());
    return tab;
}

QWidget *J1939SettingsForm::buildDiagnosticTab(bool tool)
{
    auto *tab = new QWidget;
    // tool selects one of two sets of names, row counts and setting keys; the tab is otherwise
    // built the same way for both.
    tab->setObjectName(tool ? QStringLiteral("tab_4") : QStringLiteral("tab_2"));
    auto *layout = new QVBoxLayout(tab);
    auto *support = new QCheckBox(tool ? tr("Diagnostic Tool supported (Usage of J1939 Diagnostic Extension)")
                                       : tr("Diagnostic Messages supported (DM) (Usage of J1939 Diagnostic Extension)"),
                                  tab);
    support->setObjectName(tool ? QStringLiteral("cbDiagTool") : QStringLiteral("cbDiag"));
    support->setAccessibleName(support->text());
    support->setToolTip(tool ? tr("Enable Diagnostic Messages support.")
                             : tr("<html><head/><body><p>Enable Diagnostic Messages support. This is a separate, "
                                  "optional extension to the vorlin J1939 stack which handles J1939 diagnostic "
                                  "messages in a specific way. Anyway, the PGNs for DMs may be added to the PGN tree "
                                  "as 'normal' PGNs and handled by the application.</p></body></html>"));
    layout->addWidget(support);
    // sizeRow adds a labelled, range-fitted field to the layout at once. As a result the buffer
    // rows appear between the support box and the table, which is added last.
    const auto sizeRow = [tab, layout](const char *name, const char *item, const QString &text) {
        auto *rowLayout = new QHBoxLayout;
        auto *label = new QLabel(text, tab);
        label->setMinimumWidth(250);
        auto *edit = new QLineEdit(tab);
        edit->setObjectName(QLatin1String(name));
        RangeCheckDelegate::fitField(edit, *ValueRanges::j1939Setting(QLatin1String(item)));
        edit->setMinimumWidth(120);
        edit->setAccessibleName(text);
        label->setBuddy(edit);
        rowLayout->addWidget(label);
        rowLayout->addWidget(edit);
        rowLayout->addStretch();
        layout->addLayout(rowLayout);
        return edit;
    };
    // 57 rows for the device and 32 for the tool. Each row holds the supported item, the DM label
    // and the name, and only the first column is checkable.
    auto *table = new QTableWidget(tool ? toolMessages : deviceMessages, 3, tab);
    table->setObjectName(tool ? QStringLiteral("tblDiagnosticTool") : QStringLiteral("tblDiagnostic"));
    table->setAccessibleName(tool ? tr("Diagnostic Message (Tool)") : tr("Diagnostic Messages (Device)"));
    table->setHorizontalHeaderLabels({tr("Supported"), tr("DM"), tr("Name")});
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 70);
    table->setColumnWidth(1, 50);
    for (int row = 0; row < table->rowCount(); ++row) {
        // Row r shows DM r+1; e.g. row 0 is DM1, named by dmNames[0].
        const int dm = row + 1;
        // Device DM9 is hidden and left without items. The null checks in loadDiagnostics and
        // saveDiagnostics rely on that empty cell.
        if (!tool && dm == unusedDeviceMessage) {
            table->hideRow(row);
            continue;
        }
        auto *dmItem = new QTableWidgetItem(QStringLiteral("DM%1").arg(dm));
        auto *nameItem = new QTableWidgetItem(tr(dmNames[row]));
        dmItem->setFlags(Qt::ItemIsEnabled);
        nameItem->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 1, dmItem);
        table->setItem(row, 2, nameItem);
        // A checkable item rather than a check box in the cell: screen readers and the
        // keyboard (Space) reach items, not widgets placed into cells.
        auto *supported = new QTableWidgetItem;
        supported->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        supported->setCheckState(Qt::Unchecked);
        // The accessible text gives the check cell its DM label, e.g. "DM12", since the cell has
        // no text of its own.
        supported->setData(Qt::AccessibleTextRole, QStringLiteral("DM%1").arg(dm));
        table->setItem(row, 0, supported);
    }
    // The created widgets are stored in the members of the chosen set; the enable slots and the
    // load and save methods reach them only through these members.
    if (tool) {
        cbDiagTool = support;
        leTransmitSizeTool = sizeRow("leTransmitSizeTool", "dmtool_transmitsize",
                                     tr("Diagnostic Tool Transmit Buffer Size (bytes):"));
        leReceiveSizeTool = sizeRow("leReceiveSizeTool", "dmtool_receivesize",
                                    tr("Diagnostic Tool  Receive Buffer Size (bytes):"));
        tblDiagnosticTool = table;
    } else {
        cbDiag = support;
        leTransmitSize = sizeRow("leTransmitSize", "dm_transmitsize", tr("Diagnostic Transmit Buffer Size (bytes):"));
        leReceiveSize = sizeRow("leReceiveSize", "dm_receivesize", tr("Diagnostic Receive Buffer Size (bytes):"));
        tblDiagnostic = table;
    }
    layout->addWidget(table, 1);
    return tab;
}

// Null for a cell without an item, which is the case only for the hidden DM9 device row.
QTableWidgetItem *J1939SettingsForm::supportedItem(QTableWidget *table, int row)
{
    return table->item(row, 0);
}

void J1939SettingsForm::updateData(ObjectDataBase::ChangeSet modification)
{
    // Without a database nothing is shown or changed, not even the enabled state.
    if (!database)
        return;
    // A J1939SettingChanged change skips the refill, so edits not yet saved stay in the widgets.
    // The other change types, including the one lineHandle sends, reload the page from the
    // database.
    if (modification.type != ObjectDataBase::J1939SettingChanged) {
        // Each identity row shows the stored element of its per-line list that belongs to
        // currentLine.
        for (int row = 0; row < tableWidget->rowCount(); ++row)
            tableWidget->item(row, 0)->setText(
                database->getJ1939SettingList(QLatin1String(identityItems[row])).storedElement(currentLine));
        // flag reads an unsigned value and number a signed one; either way a nonzero value checks
        // the box.
        const auto flag = [this](const char *item) {
            return Helper::toUInt32(database->getJ1939Setting(QLatin1String(item))) != 0;
        };
        const auto number = [this](const char *item) {
            return Helper::toInt32(database->getJ1939Setting(QLatin1String(item)));
        };
        // A count the box cannot show (beyond its limits, no number) stays stored as it is
        // until the box is changed (the page writes edited fields only); the model check names it.
        const auto showCount = [](const char *, QSpinBox *box, const QString &, bool, qint64 value) {
            // Clamps into the box's range; e.g. a stored 9 for a 0-to-5 count shows 5, and a
            // stored 300 cycle time shows 200.
            box->setValue(int(qBound(qint64(box->minimum()), value, qint64(box->maximum()))));
        };
        // showJ1939Count reads the setting with getJ1939Setting and parses it as a signed 32-bit
        // number before clamping.
        const auto showJ1939Count = [this, &showCount](const char *item, QSpinBox *box) {
            const QString stored = database->getJ1939Setting(QLatin1String(item));
            bool ok = false;
            const qint64 value = Helper::toInt32(stored, &ok);
            showCount(item, box, stored, ok, value);
        };
        cbAddressClaiming->setChecked(number("addresscapable") != 0);
        cbBam->setChecked(flag("bamsupport"));
        {
            // No cycle time yet, or 0, shows the setting's default (the stack's 50 ms).
            const QString item = QStringLiteral("bamcycletime");
            const QString stored = ValueRanges::j1939Value(database, item);
            bool ok = false;
            // A stored "120" shows 120; a parsed 0 takes the default path and is then clamped like
            // any other count.
            const quint32 cycle = Helper::toUInt32(stored, &ok);
            showCount("bamcycletime", spBamCycleTime, stored, ok,
                      cycle == 0 ? Helper::toUInt32(ValueRanges::defaultValue(QStringLiteral("J1939Settings"), item))
                                 : qint64(cycle));
        }
        cbCMDT->setChecked(flag("cmdtsupport"));
        showJ1939Count("cmdtpackets", spCMDTMax);
        cbJ1939Safety->setChecked(flag("safetysupport"));
        cbNmea2000->setChecked(flag("nmea2000support"));
        cbDiag->setChecked(flag("diagsupport"));
        cbDiagTool->setChecked(flag("diagtoolsupport"));
        cbRequest->setChecked(flag("requestsupport"));
        cbProp->setChecked(flag("propsupport"));
        cbCiA510Server->setChecked(flag("cia510serversupport"));
        cbCiA510Client->setChecked(flag("cia510clientsupport"));
        cbDyn->setChecked(flag("dynsupport"));
        cbBitwiseMapping->setChecked(flag("bitwisemapping"));
        cbRecAllAddrClaims->setChecked(flag("recalladdrclaims"));
        cbSPNChanged->setChecked(flag("spnchanged"));
        showJ1939Count("txindication_cnt", spTxInd);
        showJ1939Count("rxindication_cnt", spRxInd);
        {
            // The CAN indication count is read from the general settings, not the J1939 ones, and
            // saveData writes it back there.
            const QString stored = database->getGeneralSetting(QStringLiteral("canindication_cnt"));
            bool ok = false;
            const qint64 value = Helper::toInt32(stored, &ok);
            showCount("canindication_cnt", spCanInd, stored, ok, value);
        }
        showJ1939Count("requestindication_cnt", spReqInd);
        showJ1939Count("acknowledgeindication_cnt", spAckInd);
        showJ1939Count("nmea2000groupindication_cnt", spNmeaGroupInd);
        // Only disabling is done here. When the box stays unchecked no stateChanged signal fires,
        // so the group count would otherwise stay enabled. A change to checked enables it through
        // on_cbNmea2000_stateChanged.
        if (!cbNmea2000->isChecked()) {
            lblNmeaGroupInd->setEnabled(false);
            spNmeaGroupInd->setEnabled(false);
        }
        RangeCheckDelegate::showStored(edtSDGLoopCounter, database->getJ1939Setting(QStringLiteral("sdm_loop_counter")));
        RangeCheckDelegate::showStored(edtSDGTimer, database->getJ1939Setting(QStringLiteral("sdm_timer_interval")));
        {
            const QString stored = ValueRanges::j1939Value(database, QStringLiteral("sdm_rec_addr_cnt"));
            bool ok = false;
            const qint64 value = Helper::toUInt32(stored, &ok);
            showCount("sdm_rec_addr_cnt", spRecAddrCnt, stored, ok, value);
        }
        // loaded is set only after a refill, and saveData does nothing before it. A page that was
        // never filled therefore cannot overwrite the database with its initial widget values.
        loadDiagnostics();
        loaded = true;
        // The FD widgets are enabled only when canfd_supported parses to 1. Their stored values
        // are shown only then; otherwise the widgets keep what they showed before.
        const bool canFD = Helper::toDecimal(database->getGeneralSetting(QStringLiteral("canfd_supported"))) == 1;
        cbFD11bitMulti->setEnabled(canFD);
        lblFD->setEnabled(canFD);
        edtMPGBuffer->setEnabled(canFD);
        if (canFD) {
            RangeCheckDelegate::showStored(edtMPGBuffer, database->getJ1939Setting(QStringLiteral("j1939fd_multipgbuffer")));
            cbFD11bitMulti->setChecked(
                Helper::toDecimal(database->getJ1939Setting(QStringLiteral("j1939fd_11bitmultipg"))) == 1);
        }
        // This runs after all fields are filled, so saveData's editedSinceLoad treats the refilled
        // values as unedited.
        takeShownAsLoaded();
    }
    // Runs for every change type, including J1939SettingChanged.
    cbBitwiseMapping->hide();
    // The whole page is enabled only for J1939 or CANopen J1939 lines; the line type comes from
    // the general setting for currentLine.
    const LineType type = ProjectLines::lineType(database->getGeneralSetting(ProjectLines::lineTypeItem(currentLine)));
    setEnabled(type == LineType::J1939 || type == LineType::CANopenJ1939);
}

void J1939SettingsForm::loadDiagnostics()
{
    // A DM counts as supported when its setting parses to a nonzero decimal.
    const auto decimal = [this](const QString &item) { return Helper::toDecimal(database->getJ1939Setting(item)) != 0; };
    // Row dm − 1 of each table is DM dm; the null check skips the empty device DM9 row.
    for (int dm = 1; dm <= deviceMessages; ++dm)
        if (QTableWidgetItem *item = supportedItem(tblDiagnostic, dm - 1))
            item->setCheckState(decimal(QStringLiteral("diagsupport_dm%1").arg(dm)) ? Qt::Checked : Qt::Unchecked);
    for (int dm = 1; dm <= toolMessages; ++dm)
        if (QTableWidgetItem *item = supportedItem(tblDiagnosticTool, dm - 1))
            item->setCheckState(decimal(QStringLiteral("diagsupport_dmtool%1").arg(dm)) ? Qt::Checked : Qt::Unchecked);
    // The four buffer sizes are read through ValueRanges::j1939Value and shown through showStored,
    // like the SDG fields.
    const auto size = [this](const char *item) { return ValueRanges::j1939Value(database, QLatin1String(item)); };
    RangeCheckDelegate::showStored(leReceiveSize, size("dm_receivesize"));
    RangeCheckDelegate::showStored(leTransmitSize, size("dm_transmitsize"));
    RangeCheckDelegate::showStored(leReceiveSizeTool, size("dmtool_receivesize"));
    RangeCheckDelegate::showStored(leTransmitSizeTool, size("dmtool_transmitsize"));
}

bool J1939SettingsForm::write(const QString &item, const QString &value)
{
    // An unedited value is skipped and counts as success, so untouched fields are never written
    // and never reported.
    if (!editedSinceLoad(item, value))
        return true;
    // A value outside its range is refused and named; a refused write (updates blocked while
    // generating) leaves the stored value. The widget keeps the edit until the next refill.
    const QString refusal = ValueRanges::storedRefusal(database, QStringLiteral("J1939Settings"), item, value);
    // The item is listed and its reason kept for the report, but the database is not touched.
    if (!refusal.isEmpty()) {
        refusals.append(refusal);
        refusedItems.append(item);
        return false;
    }
    // On success the written value becomes the new baseline, so saving again without edits writes
    // nothing.
    if (database->setJ1939Setting(item, value)) {
        takeAsLoaded(item, value);
        return true;
    }
    // A database failure adds no reason of its own; reportRefusals appends the database's last
    // error once when writeFailed is set.
    refusedItems.append(item);
    writeFailed = true;
    return false;
}

// A count is written as the decimal text of the box's value, e.g. 3 becomes "3", and goes through
// the same edit check and range refusal as any other setting.
bool J1939SettingsForm::writeCount(const QString &item, const QSpinBox *box)
{
    return write(item, QString::number(box->value()));
}

bool J1939SettingsForm::reportRefusals()
{
    // Returns true when nothing was refused since the last report.
    if (refusedItems.isEmpty())
        return true;
    QStringList reasons = refusals;
    if (writeFailed)
        reasons.append(database->getLastError());
    const QString items = refusedItems.join(QLatin1String(", "));
    // The lists and the flag are cleared before reporting, so the next save starts a fresh report.
    // E.g. an out-of-range bamcycletime and a failed cmdtpackets write give "The settings
    // bamcycletime, cmdtpackets have not been stored.", followed by the range reason and then the
    // last error.
    refusedItems.clear();
    refusals.clear();
    writeFailed = false;
    reportRefusedWrite(this, tr("The settings %1 have not been stored.").arg(items), reasons.join(QLatin1Char('\n')));
    return false;
}

void J1939SettingsForm::saveData()
{
    // Nothing shown belongs to a line the project no longer has.
    if (!database || !loaded || !database->hasNode(currentLine))
        return;
    // Identity values are tracked per line under lineKey(item, currentLine), so an edit on one
    // line does not mark the same item on another. They are written with setJ1939SettingForLine,
    // bypassing write's range refusal, since their cells already refuse out-of-range input.
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        const QString item = QLatin1String(identityItems[row]);
        const QString value = tableWidget->item(row, 0)->text();
        const QString field = lineKey(item, currentLine);
        if (!editedSinceLoad(field, value))
            continue;
        if (database->setJ1939SettingForLine(item, value, currentLine)) {
            takeAsLoaded(field, value);
        } else {
            refusedItems.append(item);
            writeFailed = true;
        }
    }
    // These lambdas drop write's result; each refusal or failure is gathered in refusedItems and
    // reported once by reportRefusals at the end.
    const auto flag = [this](const char *item, const QCheckBox *box) { write(QLatin1String(item), flagText(box->isChecked())); };
    const auto count = [this](const char *item, const QSpinBox *box) { writeCount(QLatin1String(item), box); };
    flag("addresscapable", cbAddressClaiming);
    flag("bamsupport", cbBam);
    count("bamcycletime", spBamCycleTime);
    flag("cmdtsupport", cbCMDT);
    count("cmdtpackets", spCMDTMax);
    flag("safetysupport", cbJ1939Safety);
    write(QStringLiteral("sdm_loop_counter"), edtSDGLoopCounter->text());
    write(QStringLiteral("sdm_timer_interval"), edtSDGTimer->text());
    count("sdm_rec_addr_cnt", spRecAddrCnt);
    flag("nmea2000support", cbNmea2000);
    flag("diagsupport", cbDiag);
    flag("diagtoolsupport", cbDiagTool);
    flag("requestsupport", cbRequest);
    flag("cia510serversupport", cbCiA510Server);
    flag("cia510clientsupport", cbCiA510Client);
    flag("propsupport", cbProp);
    flag("dynsupport", cbDyn);
    flag("bitwisemapping", cbBitwiseMapping);
    flag("recalladdrclaims", cbRecAllAddrClaims);
    flag("spnchanged", cbSPNChanged);
    count("txindication_cnt", spTxInd);
    count("rxindication_cnt", spRxInd);
    // The CAN indication count is kept in GeneralSettings.
    const QString canIndications = QStringLiteral("canindication_cnt");
    // Follows write's pattern of edit check, store and baseline update, but through
    // setGeneralSetting and without a range refusal.
    const QString canCount = QString::number(spCanInd->value());
    if (editedSinceLoad(canIndications, canCount)) {
        if (database->setGeneralSetting(canIndications, canCount)) {
            takeAsLoaded(canIndications, canCount);
        } else {
            refusedItems.append(canIndications);
            writeFailed = true;
        }
    }
    count("requestindication_cnt", spReqInd);
    count("acknowledgeindication_cnt", spAckInd);
    count("nmea2000groupindication_cnt", spNmeaGroupInd);
    // Diagnostic flags and buffer sizes go through write as well, so they join the same report.
    saveDiagnostics();
    // The FD values are written whether or not the FD widgets are enabled; only a value edited
    // since load is stored.
    write(QStringLiteral("j1939fd_multipgbuffer"), edtMPGBuffer->text());
    write(QStringLiteral("j1939fd_11bitmultipg"), flagText(cbFD11bitMulti->isChecked()));
    // One report per save, made after every field has been tried.
    reportRefusals();
}

void J1939SettingsForm::saveDiagnostics()
{
    // Every DM with an item is written as "1" or "0"; the hidden DM9 device row has no item and is
    // skipped.
    for (int dm = 1; dm <= deviceMessages; ++dm)
        if (const QTableWidgetItem *item = supportedItem(tblDiagnostic, dm - 1))
            write(QStringLiteral("diagsupport_dm%1").arg(dm), flagText(item->checkState() == Qt::Checked));
    for (int dm = 1; dm <= toolMessages; ++dm)
        if (const QTableWidgetItem *item = supportedItem(tblDiagnosticTool, dm - 1))
            write(QStringLiteral("diagsupport_dmtool%1").arg(dm), flagText(item->checkState() == Qt::Checked));
    write(QStringLiteral("dm_receivesize"), leReceiveSize->text());
    write(QStringLiteral("dm_transmitsize"), leTransmitSize->text());
    write(QStringLiteral("dmtool_receivesize"), leReceiveSizeTool->text());
    write(QStringLiteral("dmtool_transmitsize"), leTransmitSizeTool->text());
}

void J1939SettingsForm::lineHandle(quint8 line)
{
    // Saves first, while currentLine still names the old line, so pending edits go to the line
    // they were made on.
    saveData();
    currentLine = line;
    // The reload change set is of type GeneralSettingChanged, not J1939SettingChanged, so
    // updateData refills the page for the new line.
    const ObjectDataBase::ChangeSet reload = BaseMainForm::lineChange(ObjectDataBase::GeneralSettingChanged, line);
    updateData(reload);
}

void J1939SettingsForm::on_cbDiag_stateChanged(int)
{
    // Both diagnostic slots are connected through connectSlotsByName by the object names cbDiag
    // and cbDiagTool set in buildDiagnosticTab. Each enables the table and both buffer fields of
    // its own tab.
    const bool on = cbDiag->isChecked();
    for (QWidget *widget : {static_cast<QWidget *>(tblDiagnostic), static_cast<QWidget *>(leReceiveSize),
                            static_cast<QWidget *>(leTransmitSize)})
        widget->setEnabled(on);
}

void J1939SettingsForm::on_cbDiagTool_stateChanged(int)
{
    const bool on = cbDiagTool->isChecked();
    for (QWidget *widget : {static_cast<QWidget *>(tblDiagnosticTool), static_cast<QWidget *>(leReceiveSizeTool),
                            static_cast<QWidget *>(leTransmitSizeTool)})
        widget->setEnabled(on);
}

void J1939SettingsForm::on_cbNmea2000_stateChanged(int)
{
    // Enables the NMEA2000 group count and its label only while NMEA2000 support is checked.
    lblNmeaGroupInd->setEnabled(cbNmea2000->isChecked());
    spNmeaGroupInd->setEnabled(cbNmea2000->isChecked());
}

void J1939SettingsForm::on_cbJ1939Safety_stateChanged(int)
{
    // Only the loop counter and the timer follow the SDG box; the receive address count stays
    // enabled.
    edtSDGLoopCounter->setEnabled(cbJ1939Safety->isChecked());
    edtSDGTimer->setEnabled(cbJ1939Safety->isChecked());
}

void J1939SettingsForm::on_cbCiA510Server_stateChanged(int)
{
}
