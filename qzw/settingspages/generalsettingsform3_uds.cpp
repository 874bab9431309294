// The tabs "ISO-TP && UDS" and "UDS Server Services" of the common settings page. The keys and
// stored texts are read by the generators of the UDS and ISO-TP tables.

#include "settingstexts.h"
#include "generalsettingsform3.h"

#include "guihelper.h"
#include "helper.h"

#include "database/valueranges.h"
#include "udsservicesform.h"
#include "ui_generalsettingsform3.h"

#include <QComboBox>
#include <QHeaderView>

namespace {

// Rows of tblUDSline.
enum UdsLineRow {
    // Each value is a row index in tblUDSline and must follow the order in which buildUdsRows
    // lists the tblUDSline specs, because rows are numbered there by their order in that list;
    // moving an entry in either place shifts every row after it.
    ServerActiveRow,
    PhysicalRequestIdRow,
    PhysicalResponseIdRow,
    FunctionalRequestIdRow,
    AddressFormatRow,
    PhysicalRequestAddressRow,
    PhysicalResponseAddressRow,
    FunctionalRequestAddressRow,
    PeriodicIdRow
};

// Rows of tblUDS.
enum UdsRow { SeedKeyRow, SessionTimeoutRow, SessionCheckRow, SecurityCheckRow, VersionRow, BootloaderRow };


// The server API version the page shows: the stored one, or the default every path reads for
// an absent one. The row cannot be edited, so the stored one stays.
QString serverApiVersion(ObjectDataBase *db)
{
    return ValueRanges::generalValue(db, QStringLiteral("udsserver_version"));
}

// True only when the text parses and its value is 1. The call runs before ok is read, because &&
// evaluates left to right, so a text that fails to parse gives false whatever number the call
// returns.
bool isDecimalOne(const QString &text)
{
    bool ok = false;
    return Helper::toDecimal(text, &ok) == 1 && ok;
}

// Column 0 holds each row's value, and the vertical header holds its label. The item is created by
// buildUdsRows, and every caller dereferences the result, so this helper must not run before
// buildUdsRows.
QTableWidgetItem *valueItem(QTableWidget *table, int row)
{
    return table->item(row, 0);
}

// A checked cell always gives flagOn. The caller chooses the unchecked text, either flagOff or an
// empty string, to match how its key is stored.
QString checkedText(QTableWidget *table, int row, const QString &unchecked)
{
    return valueItem(table, row)->checkState() == Qt::Checked ? SettingsTexts::flagOn : unchecked;
}

void setChecked(QTableWidget *table, int row, bool checked)
{
    valueItem(table, row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Text cells can be edited but not checked, and check cells can be toggled but not edited. Rows
// that must not be used get Qt::NoItemFlags instead, which disables them.
constexpr Qt::ItemFlags textFlags = Qt::ItemIsEnabled | Qt::ItemIsEditable;
constexpr Qt::ItemFlags checkFlags = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;

} // namespace

// Creates the label and value item for every row of the six tables, then the address format combo
// box, then the starting state of the group boxes. Loading and saving reach the items through
// valueItem, so this must run before them.
void GeneralSettingsForm3::buildUdsRows()
{
    // One row. check selects a check box cell over a text cell, and tip becomes the value cell's
    // tooltip.
    struct Spec
    {
        QTableWidget *table;
        QString label;
        QString key;
        bool check;
        QString tip;
    };
    const QString perLineTip = tr("Use comma-separated values like 2,0,1 for multiple CAN lines.");
    const QString bootloaderTip = tr("This is only relevant for the UDS bootloader and shall not be used otherwise.");
    const QList<Spec> specs = {
        {ui->tblISOTPLine, tr("No of ISO-TP Client Connections"), QStringLiteral("isotp_client_con"), false,
         tr("Number of ISO-TP clients (per CAN line). ") + perLineTip},
        {ui->tblISOTPLine, tr("No of ISO-TP Server Connections"), QStringLiteral("isotp_server_con"), false,
         tr("Number of ISO-TP server (per CAN line). ") + perLineTip},
        {ui->tblISOTP, tr("No of Dynamic Server Indications"), QStringLiteral("isotp_dyn_server_ind"), false,
         QString()},
        {ui->tblISOTP, tr("No of Dynamic Client Indications"), QStringLiteral("isotp_dyn_client_ind"), false,
         QString()},
        {ui->tblISOTP, tr("No of Dynamic Client TX Ack Indications"), QStringLiteral("isotp_dyn_client_txack_ind"),
         false, QString()},
        {ui->tblISOTP, tr("No of Dynamic Split Indications"), QStringLiteral("isotp_dyn_split_ind"), false,
         QString()},
        {ui->tblUDSline, tr("Server active"), QStringLiteral("uds_server_active"), true, QString()},
        {ui->tblUDSline, tr("Physical address request CAN-ID"), QStringLiteral("uds_physical_request_id"), false,
         tr("Specify the CAN-ID for physical address requests to the device (for each CAN line). Use "
            "comma-separated values (e.g. 0x7e0, 0x7e0) for multiple CAN lines")},
        {ui->tblUDSline, tr("Physical address response CAN-ID"), QStringLiteral("uds_physical_response_id"), false,
         tr("Specify the CAN-ID for physical address responses from the device (for each CAN line). Use "
            "comma-separated values (e.g. 0x7e8,, 0x7e8) for multiple CAN lines")},
        {ui->tblUDSline, tr("Functional address request CAN-ID"), QStringLiteral("uds_functional_request_id"), false,
         tr("Specify the CAN-ID for functional address requests to the device (for each CAN line). Use "
            "comma-separated values (e.g. 0x7df,, 0x7df) for multiple CAN lines")},
        {ui->tblUDSline, tr("ISO-TP address format"), QStringLiteral("uds_ext_addressing"), false,
         QString()},
        {ui->tblUDSline, tr("Physical address request: device address"), QStringLiteral("uds_physical_request_ext_addr"),
         false, QString()},
        {ui->tblUDSline, tr("Physical address response: tool address"), QStringLiteral("uds_physical_response_ext_addr"),
         false, QString()},
        {ui->tblUDSline, tr("Functional address request: device address"),
         QStringLiteral("uds_functional_request_ext_addr"), false, QString()},
        {ui->tblUDSline, tr("Read Data by Periodic Identifier CAN-ID"), QStringLiteral("uds_rdbip_canid"), false, QString()},
        {ui->tblUDS, tr("Security Seed/Key Length"), QStringLiteral("uds_seedkey_length"), false,
         QString()},
        {ui->tblUDS, tr("Session Timeout (ms)"), QStringLiteral("uds_session_timeout"), false,
         QString()},
        {ui->tblUDS, tr("Application Session Check only"), QStringLiteral("uds_only_appl_session_check"), true, QString()},
        {ui->tblUDS, tr("Application Security Level Check only"), QStringLiteral("uds_only_appl_security_check"), true, QString()},
        {ui->tblUDS, tr("UDS Server API Version"), QStringLiteral("udsserver_version"), false, QString()},
        {ui->tblUDS, tr("UDS Bootloader Config"), QStringLiteral("uds_bl_setting"), false, bootloaderTip},
        {ui->tblUDSClientline, tr("No of UDS Clients"), QStringLiteral("uds_client_cnt"), false, QString()},
        {ui->tblUDSClient, tr("partial Download Callback"), QStringLiteral("uds_client_partial_download"), true, QString()},
    };
    // Counts rows per table. operator[] starts a new table at 0, so each table's rows are numbered
    // 0, 1, 2 in spec order. For tblUDS the seed/key length gets 0 and the bootloader config gets
    // 5, which match SeedKeyRow and BootloaderRow.
    QHash<QTableWidget *, int> next;
    for (const Spec &spec : specs) {
        const int row = next[spec.table]++;
        auto *label = new QTableWidgetItem(spec.label);
        // The bootloader row repeats its warning on the label as well as on the value, so hovering
        // either one shows it.
        if (spec.table == ui->tblUDS && row == BootloaderRow)
            label->setToolTip(bootloaderTip);
        spec.table->setVerticalHeaderItem(row, label);
        // The row's header names the value for screen readers; the cell's own name is the
        // value it shows. Check boxes are checkable items, so assistive tools see their state.
        auto *value = new QTableWidgetItem(ValueRanges::defaultValue(QStringLiteral("GeneralSettings"), spec.key));
        value->setToolTip(spec.tip);
        value->setFlags(spec.check ? checkFlags : textFlags);
        if (spec.check)
            value->setCheckState(Qt::Unchecked);
        spec.table->setItem(row, 0, value);
        // Only text rows get a range check. The line is passed as a lambda rather than a value, so
        // the check uses the page's line at the time the value is checked, not at build time.
        if (!spec.check)
            refuseOutOfRange(spec.table, row, 0, ValueRanges::generalSetting(spec.key), [this] { return currentLine; });
    }
    for (QTableWidget *table : {ui->tblISOTPLine, ui->tblISOTP, ui->tblUDSline, ui->tblUDS, ui->tblUDSClientline,
                                ui->tblUDSClient})
        table->setHorizontalHeaderLabels({tr("Value")});

    // Combo index 0, 1 and 2 are also the stored values of uds_ext_addressing: the load turns the
    // stored number into the index, and the save writes the index back.
    auto *box = new QComboBox;
    box->addItems({tr("Normal Addressing"), tr("Normal Fixed Addressing"), tr("Extended Addressing")});
    GuiHelper::setAccessibleLabel(box, tr("ISO-TP address format"));
    box->setToolTip(tr("Normal addressing uses a set of CAN-IDs.\n") +
                    tr("Normal Fixed Addressing uses 29 bit CAN-IDs where the first 13 bits are prefined") +
                    tr("and the remain 16 bits contain device and tool address (source and desitination addresses).\n") +
                    tr("Extended Addressing uses a set of CAN-IDs and additional addresses in the 1st byte of the CAN "
                       "message."));
    // The item under the combo box stays in place so that valueItem never returns null for this
    // row. It loses ItemIsEditable, so only the combo box changes the value.
    valueItem(ui->tblUDSline, AddressFormatRow)->setFlags(Qt::ItemIsEnabled);
    ui->tblUDSline->setCellWidget(AddressFormatRow, 0, box);
    connect(box, &QComboBox::currentIndexChanged, this, &GeneralSettingsForm3::cbIsoFormatChanged);
    isoFormatBox = box;
    // addItems already set index 0 before the connect was made, so no signal will ever apply that
    // first state. Calling the handler here enables the ID rows and disables the address rows, as
    // normal addressing needs.
    cbIsoFormatChanged(0);

    // An assistive tool's toggle sets the box without a click; the tab follows that too.
    connect(ui->gbUDSServer, &QGroupBox::toggled, this, &GeneralSettingsForm3::on_gbUDSServer_clicked);
    // The toggled connection above already exists, so clearing gbUDSServer here also disables the
    // UDS tab until a load turns the server on.
    ui->gbISOTP->setChecked(false);
    ui->gbUDSServer->setChecked(false);
    ui->gbUDSClient->setChecked(true);
}

// Any index outside 0 to 2 changes nothing, -1 from an empty combo box included. For example,
// index 1 gives ids false and addresses true, so the three CAN-ID rows are disabled and the three
// address rows become editable. A disabled row keeps its text.
void GeneralSettingsForm3::cbIsoFormatChanged(int index)
{
    if (index < 0 || index > 2)
        return;
    // Normal addressing uses CAN-IDs only, fixed addressing addresses only, extended both.
    const bool ids = index != 1;
    const bool addresses = index != 0;
    for (int row : {PhysicalRequestIdRow, PhysicalResponseIdRow, FunctionalRequestIdRow})
        valueItem(ui->tblUDSline, row)->setFlags(ids ? textFlags : Qt::NoItemFlags);
    for (int row : {PhysicalRequestAddressRow, PhysicalResponseAddressRow, FunctionalRequestAddressRow})
        valueItem(ui->tblUDSline, row)->setFlags(addresses ? textFlags : Qt::NoItemFlags);
}

void GeneralSettingsForm3::on_gbUDSServer_clicked(bool checked)
{
    ui->tabWidget->setTabEnabled(ui->tabWidget->indexOf(ui->tabUDS), checked);
}

// Fills both tabs from the database. whole reads a project-wide key and perLine reads the element
// for currentLine. The row numbers used here must match those built by buildUdsRows.
void GeneralSettingsForm3::loadIsoTpUds()
{
    const auto whole = [this](const char *key) { return database->getGeneralSetting(QLatin1String(key)); };
    const auto perLine = [this](const char *key) {
        return database->getGeneralSettingForLine(QLatin1String(key), currentLine);
    };
    const auto show = [](QTableWidget *table, int row, const QString &text) { valueItem(table, row)->setText(text); };

    // A supported flag counts as on only when it parses as decimal 1.
    ui->gbISOTP->setChecked(isDecimalOne(whole("isotp_supported")));
    const bool server = isDecimalOne(whole("udsserver_supported"));
    ui->gbUDSServer->setChecked(server);
    // Setting the box to its current state emits no toggled signal, so the tab is enabled or
    // disabled directly as well.
    on_gbUDSServer_clicked(server);

    show(ui->tblISOTPLine, 0, perLine("isotp_client_con"));
    show(ui->tblISOTPLine, 1, perLine("isotp_server_con"));
    // tblISOTP rows follow the order of the four indication specs in buildUdsRows.
    int row = 0;
    for (const char *key : {"isotp_dyn_server_ind", "isotp_dyn_client_ind", "isotp_dyn_client_txack_ind",
                            "isotp_dyn_split_ind"})
        show(ui->tblISOTP, row++, whole(key));

    show(ui->tblUDS, SeedKeyRow, whole("uds_seedkey_length"));
    show(ui->tblUDS, SessionTimeoutRow, whole("uds_session_timeout"));
    show(ui->tblUDSline, PhysicalRequestIdRow, perLine("uds_physical_request_id"));
    show(ui->tblUDSline, PhysicalResponseIdRow, perLine("uds_physical_response_id"));
    show(ui->tblUDSline, FunctionalRequestIdRow, perLine("uds_functional_request_id"));

    // The QPointer is null once the combo box has been destroyed, and then the format rows keep
    // their current flags.
    if (isoFormatBox) {
        // An unknown format leaves the combo box and the rows as they are.
        bool ok = false;
        const qint64 format = Helper::toDecimal(perLine("uds_ext_addressing"), &ok);
        // If the stored text does not parse, the index is 0. For example, "" and any unparsable
        // text give 0, normal addressing, and "2" gives extended addressing. "5" parses but is out
        // of range, so it is skipped.
        const int index = ok ? int(format) : 0;
        if (index >= 0 && index <= 2) {
            // setCurrentIndex signals only on a change, so the rows are switched explicitly to
            // match a value that equals the current index.
            isoFormatBox->setCurrentIndex(index);
            cbIsoFormatChanged(index);
        }
    }

    show(ui->tblUDSline, PhysicalRequestAddressRow, perLine("uds_physical_request_ext_addr"));
    show(ui->tblUDSline, PhysicalResponseAddressRow, perLine("uds_physical_response_ext_addr"));
    show(ui->tblUDSline, FunctionalRequestAddressRow, perLine("uds_functional_request_ext_addr"));
    show(ui->tblUDSline, PeriodicIdRow, perLine("uds_rdbip_canid"));

    setChecked(ui->tblUDS, SessionCheckRow, isDecimalOne(whole("uds_only_appl_session_check")));
    setChecked(ui->tblUDS, SecurityCheckRow, isDecimalOne(whole("uds_only_appl_security_check")));

    show(ui->tblUDS, VersionRow, serverApiVersion(database));
    // The version row is disabled again on every load, so the stored text is shown but can never
    // be typed over.
    valueItem(ui->tblUDS, VersionRow)->setFlags(Qt::NoItemFlags);

    show(ui->tblUDS, BootloaderRow, whole("uds_bl_setting"));
    // The server is active only when the text is exactly flagOn. This matches the save, which
    // writes either flagOn or an empty element.
    setChecked(ui->tblUDSline, ServerActiveRow, perLine("uds_server_active") == SettingsTexts::flagOn);

    // The services table shows the line the page shows, also after a reload that another
    // line's deletion caused.
    if (udsServicesForm) {
        udsServicesForm->setDatabase(database);
        udsServicesForm->setLine(currentLine);
    }
}

void GeneralSettingsForm3::loadUdsClient()
{
    // When the client is unsupported, this returns early, and the count and partial download cells
    // keep whatever they showed before.
    if (!isDecimalOne(database->getGeneralSetting(QStringLiteral("udsclient_supported")))) {
        ui->gbUDSClient->setChecked(false);
        return;
    }
    ui->gbUDSClient->setChecked(true);
    valueItem(ui->tblUDSClientline, 0)
        ->setText(database->getGeneralSettingForLine(QStringLiteral("uds_client_cnt"), currentLine));
    setChecked(ui->tblUDSClient, 0,
               database->getGeneralSetting(QStringLiteral("uds_client_partial_download")) == SettingsTexts::flagOn);
}

// Writes the two tabs back through write and writeForLine. Afterwards it rereads the client
// support from the database, so the client box shows what was stored rather than what was clicked.
void GeneralSettingsForm3::saveIsoTpUds()
{
    const auto text = [](QTableWidget *table, int row) { return valueItem(table, row)->text(); };
    const QStringList indicationKeys = {QStringLiteral("isotp_dyn_server_ind"), QStringLiteral("isotp_dyn_client_ind"),
                                        QStringLiteral("isotp_dyn_client_txack_ind"),
                                        QStringLiteral("isotp_dyn_split_ind")};

    // Without ISO-TP the counts are emptied, so no table is generated for them.
    const bool isoTp = ui->gbISOTP->isChecked();
    // The ISO-TP flag is stored as flagOn or flagOff, while the counts under it follow the box.
    write(QStringLiteral("isotp_supported"), isoTp ? SettingsTexts::flagOn : SettingsTexts::flagOff);
    writeForLine(QStringLiteral("isotp_client_con"), isoTp ? text(ui->tblISOTPLine, 0) : QString());
    writeForLine(QStringLiteral("isotp_server_con"), isoTp ? text(ui->tblISOTPLine, 1) : QString());
    for (int row = 0; row < indicationKeys.size(); ++row)
        write(indicationKeys.at(row), isoTp ? text(ui->tblISOTP, row) : QString());

    // The server's values are kept while the server is off.
    write(QStringLiteral("udsserver_supported"), ui->gbUDSServer->isChecked() ? SettingsTexts::flagOn : SettingsTexts::flagOff);
    write(QStringLiteral("uds_seedkey_length"), text(ui->tblUDS, SeedKeyRow));
    write(QStringLiteral("uds_session_timeout"), text(ui->tblUDS, SessionTimeoutRow));
    writeForLine(QStringLiteral("uds_physical_request_id"), text(ui->tblUDSline, PhysicalRequestIdRow));
    writeForLine(QStringLiteral("uds_physical_response_id"), text(ui->tblUDSline, PhysicalResponseIdRow));
    writeForLine(QStringLiteral("uds_functional_request_id"), text(ui->tblUDSline, FunctionalRequestIdRow));
    // An index outside 0 to 2 leaves the stored format untouched instead of writing it.
    if (isoFormatBox && isoFormatBox->currentIndex() >= 0 && isoFormatBox->currentIndex() <= 2)
        writeForLine(QStringLiteral("uds_ext_addressing"), QString::number(isoFormatBox->currentIndex()));
    // An inactive server is an empty element, not "0".
    writeForLine(QStringLiteral("uds_server_active"), checkedText(ui->tblUDSline, ServerActiveRow, QString()));
    writeForLine(QStringLiteral("uds_physical_request_ext_addr"), text(ui->tblUDSline, PhysicalRequestAddressRow));
    writeForLine(QStringLiteral("uds_physical_response_ext_addr"), text(ui->tblUDSline, PhysicalResponseAddressRow));
    writeForLine(QStringLiteral("uds_functional_request_ext_addr"), text(ui->tblUDSline, FunctionalRequestAddressRow));
    writeForLine(QStringLiteral("uds_rdbip_canid"), text(ui->tblUDSline, PeriodicIdRow));
    // Both check rows store flagOff when unchecked, unlike the server active row, which stores an
    // empty text.
    write(QStringLiteral("uds_only_appl_session_check"), checkedText(ui->tblUDS, SessionCheckRow, SettingsTexts::flagOff));
    write(QStringLiteral("uds_only_appl_security_check"), checkedText(ui->tblUDS, SecurityCheckRow, SettingsTexts::flagOff));
    // The disabled version row still holds the text shown at load, so this writes back the value
    // that was read.
    write(QStringLiteral("udsserver_version"), text(ui->tblUDS, VersionRow));
    write(QStringLiteral("uds_bl_setting"), text(ui->tblUDS, BootloaderRow));

    // The client flag is written as flagOn or as an empty text, not as flagOff.
    if (ui->gbUDSClient->isChecked()) {
        write(QStringLiteral("udsclient_supported"), SettingsTexts::flagOn);
        // Stored in decimal; a count the stack cannot hold in its byte (only a stored one reaches
        // here, a typed one is refused) stays as it is for the model check to name.
        const QString typed = text(ui->tblUDSClientline, 0);
        bool ok = false;
        const quint32 clients = Helper::toUInt32(typed, &ok);
        writeForLine(QStringLiteral("uds_client_cnt"),
                     typed.trimmed().isEmpty() ? QStringLiteral("0") : ok && clients <= 0xFF ? QString::number(clients) : typed);
    } else {
        write(QStringLiteral("udsclient_supported"), QString());
    }
    // The database is read again after the writes above. If the flag was not stored, for instance
    // because it was not edited or was refused, the box goes back to the stored state. The partial
    // download flag is written only while the client is stored as supported.
    if (isDecimalOne(database->getGeneralSetting(QStringLiteral("udsclient_supported")))) {
        ui->gbUDSClient->setChecked(true);
        // The count cell now shows the stored text, so a typed "  7" turns into the stored "7".
        valueItem(ui->tblUDSClientline, 0)
            ->setText(database->getGeneralSettingForLine(QStringLiteral("uds_client_cnt"), currentLine));
        write(QStringLiteral("uds_client_partial_download"), checkedText(ui->tblUDSClient, 0, SettingsTexts::flagOff));
    } else {
        ui->gbUDSClient->setChecked(false);
    }
}
