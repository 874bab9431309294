/*
 * Loads, shows and saves the project's general settings for one CAN line: table rows built from a
 * spec list, the user and hardware define texts, a tab per build target, the ISO-TP and UDS
 * settings, and a hidden hardware form. updateData decides from each announced change whether to
 * reload, and a reload fills every widget from GeneralSettings and then calls takeShownAsLoaded.
 * saveData writes rows, texts and targets through write and writeForLine, which skip values
 * editedSinceLoad reports unchanged and collect refusals that are reported once when the pass
 * ends. lineHandle saves the old line before switching, and the active target is marked by
 * appending activeMark to its tab title.
 */
#include "generalsettingsform3.h"

#include "ansichighlighter.h"
#include "dynamichwsettingsform.h"
#include "guihelper.h"
#include "helper.h"

#include "database/valueranges.h"
#include "settingsimport.h"
#include "settingstexts.h"
#include "storedflag.h"
#include "targetsettingsform.h"
#include "udsservicesform.h"
#include "ui_generalsettingsform3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>

namespace {

// Appended directly to the active target's tab title; targetName strips it only from the active
// tab, so another tab whose title ends with it keeps it.
const QString activeMark = QStringLiteral("- active");

} // namespace

GeneralSettingsForm3::GeneralSettingsForm3(quint8 line, QWidget *parent)
    : BaseMainForm(parent)
    , ui(new Ui::GeneralSettingsForm3)
    , currentLine(line)
{
    ui->setupUi(this);
    ui->tabWidget->setCurrentIndex(0);
    // The rows are built here, before the tables are resized to their contents and before the
    // first load below.
    buildRows();
    ui->tabWidget_2->setContextMenuPolicy(Qt::CustomContextMenu);
    buildUdsRows();

    udsServicesForm = new UDSServicesForm(this);
    ui->tabUDS->layout()->addWidget(udsServicesForm);

    addTargetAction = new QAction(tr("Add new target"), this);
    removeTargetAction = new QAction(tr("Remove target"), this);
    renameTargetAction = new QAction(tr("Rename target"), this);
    setTargetAction = new QAction(tr("Set as active target"), this);
    unsetTargetAction = new QAction(tr("Unset active target"), this);
    connect(addTargetAction, &QAction::triggered, this, &GeneralSettingsForm3::handleAddTarget);
    connect(removeTargetAction, &QAction::triggered, this, &GeneralSettingsForm3::handleDelTarget);
    connect(renameTargetAction, &QAction::triggered, this, &GeneralSettingsForm3::handleRenameTarget);
    connect(setTargetAction, &QAction::triggered, this, &GeneralSettingsForm3::handleSetTarget);
    connect(unsetTargetAction, &QAction::triggered, this, &GeneralSettingsForm3::handleUnsetTarget);

    // Row numbers follow the spec order in buildRows: row 7 of the generation table is
    // generate_cpp_output, shown only when the enableinternalsettings setting is on.
    if (!GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("enableinternalsettings")).toBool())
        ui->tblGeneration->hideRow(7);
    // The initialization value is kept and saved, but not offered.
    ui->tblGeneration->hideRow(1);
    // Row 8 is use_core_headers, the generation format, which is never offered.
    ui->tblGeneration->hideRow(8);

    // Kept informed of database and line, never shown.
    hwForm = new DynamicHWSettingsForm;
    ui->frameHwMask->layout()->addWidget(hwForm);
    ui->frameHwMask->hide();

    for (QTableWidget *table : {ui->tblCommonLine, ui->tblCommon, ui->tblGeneration, ui->tblHardware,
                                ui->tblISOTPLine, ui->tblISOTP, ui->tblUDSline, ui->tblUDS, ui->tblUDSClientline,
                                ui->tblUDSClient})
        table->resizeRowsToContents();
    updateData(lineChange(ObjectDataBase::ProjectReplaced, 0));
    // Row 3 of the hardware table is drv_group_filter, the deprecated group filter.
    ui->tblHardware->hideRow(3);
}

GeneralSettingsForm3::~GeneralSettingsForm3()
{
    delete ui;
}

// Builds one label cell and one value cell per spec, where a spec's row is its position among the
// specs of the same table; reordering specs moves rows and changes which rows the constructor
// hides.
void GeneralSettingsForm3::buildRows()
{
    struct Spec
    {
        QTableWidget *table;
        QString label;
        QString labelTip;
        QString valueTip;
        QString key;
        Value value;
        bool perLine;
    };
    const QString groupFilterTip =
        QStringLiteral("<html><head/><body><p>CO_DRV_GROUP_FILTER</p><p><br/></p><p><br/></p></body></html>");
    const QList<Spec> specs = {
        {ui->tblCommonLine, tr("CAN receive buffer size"),
         tr("<html><head/><body><p>depth of receive buffer of CAN (FD) messages for this CAN line - "
            "CO_REC_BUFFER_COUNTS</p></body></html>"),
         QString(), QStringLiteral("receivebuffersize"), Value::Text, true},
        {ui->tblCommonLine, tr("CAN transmit buffer size"),
         tr("<html><head/><body><p>depth of transmit CAN (FD) message buffer for this line - "
            "CO_TR_BUFFER_COUNTS</p></body></html>"),
         QString(), QStringLiteral("transmitbuffersize"), Value::Text, true},
        {ui->tblCommon, tr("Additional COB objects"),
         tr("<html><head/><body><p>Number of additional COB objects. Only used for debugging purpose or or "
            "non-CANopen messages or to support e.g can_printf. </p><p><span style=\" font-weight:600;\">If the "
            "additonal user messages below are used, the numbers must be included here.</span></p></body></html>"),
         QString(), QStringLiteral("additional_cob_count"), Value::Text, false},
        {ui->tblCommon, tr("Additional user transmit messages"), tr("Number of user transmit messages. (see co_user.c)"),
         tr("<html><head/><body><p>Sets USER_TRANSMIT_MSG_CNT.</p></body></html>"), QStringLiteral("user_tx_cob"),
         Value::Text, false},
        {ui->tblCommon, tr("Additional user receive messages"), tr("Number of user receive messages. (see co_user.c)"),
         tr("<html><head/><body><p>Sets USER_RECEIVE_MSG_CNT.</p></body></html>"), QStringLiteral("user_rx_cob"),
         Value::Text, false},
        {ui->tblCommon, tr("CAN FD supported"), QString(), tr("Enable CAN FD for CANopen FD or J1939 FD"),
         QStringLiteral("canfd_supported"), Value::Flag, false},
        {ui->tblGeneration, tr("Initialization of managed variables"), QString(), QString(),
         QStringLiteral("init_static_variables"), Value::Flag, false},
        {ui->tblGeneration, tr("Initizalization value for managed variables"), QString(), QString(),
         QStringLiteral("init_default_value"), Value::Text, false},
        {ui->tblGeneration, tr("Use compact array definitions if applicable"),
         tr("Only for CANopen Zymoplan: Compact array definition for sub indices with the same structure"),
         tr("Enable compact array description. This may save FLASH memory, but generation time is much longer."),
         QStringLiteral("compact_array_description"), Value::Flag, false},
        {ui->tblGeneration, tr("Generate generation counter in gen_define.h"), QString(), QString(),
         QStringLiteral("generate_generation_counter"), Value::Flag, false},
        {ui->tblGeneration, tr("Memory specifier after static variables in gen_*.c"), QString(), QString(),
         QStringLiteral("static_memory_specifier"), Value::Text, false},
        {ui->tblGeneration, tr("Generate default values for variable strings"), QString(), QString(),
         QStringLiteral("generate_string_defaults"), Value::Flag, false},
        {ui->tblGeneration, tr("Special virtual object definition"), QString(), QString(),
         QStringLiteral("special_virtual_objects"), Value::Text, false},
        {ui->tblGeneration, tr("Generate cpp output file"),
         tr("Generate .cpp output files (e.g. to use C++ namespaces in variable names)"), QString(),
         QStringLiteral("generate_cpp_output"), Value::Flag, false},
        {ui->tblGeneration, tr("Generation Format (internally)"), QString(), QString(),
         QStringLiteral("use_core_headers"), Value::Text, false},
        {ui->tblHardware, tr("Interval of CPU timer in µs"), SettingsTexts::timerTip(), SettingsTexts::timerTip(),
         QStringLiteral("co_timer_interval"), Value::Text, false},
        {ui->tblHardware, tr("Endianess (Byte-Order)"), tr("Little or Big Endian"), tr("Little or Big Endian"),
         QStringLiteral("endian"), Value::Combo, false},
        {ui->tblHardware, tr("Enable CAN Filter (FullCAN)"), SettingsTexts::filterTip(true),
         SettingsTexts::filterTip(false), QStringLiteral("drv_filter"), Value::FlagBase0, false},
        {ui->tblHardware, tr("Enable CAN Group Filter  (deprecated)"), groupFilterTip, groupFilterTip,
         QStringLiteral("drv_group_filter"), Value::FlagBase0, false},
        {ui->tblHardware, tr("Target define  (only if multiple targets are used)"), QString(),
         tr("<html><head/><body><p>Unique ID of target. Without white spaces. Used to identify a target out of "
            "multiple ones. E.g.  <span style=\" font-weight:600;\">XMC_FREERTOS</span> or <span style=\" "
            "font-weight:600;\">DSPIC_DEBUG.</span></p></body></html>"),
         QStringLiteral("target_id"), Value::Text, false},
    };
    QHash<QTableWidget *, int> next;
    for (const Spec &spec : specs) {
        // The first tblHardware spec gets row 0 and the second gets row 1, however many specs of
        // other tables lie between them.
        const int row = next[spec.table]++;
        auto *label = new QTableWidgetItem(spec.label);
        label->setToolTip(spec.labelTip);
        // Labels are enabled only, so they are neither selectable nor editable.
        label->setFlags(Qt::ItemIsEnabled);
        spec.table->setItem(row, 0, label);
        // What the page shows before the project gives a value: the setting's one default.
        auto *value = new QTableWidgetItem(ValueRanges::defaultValue(QStringLiteral("GeneralSettings"), spec.key));
        value->setToolTip(spec.valueTip);
        spec.table->setItem(row, 1, value);
        // A screen reader names the cell by its row; the cell's own name is its value.
        const QString name = spec.label.simplified();
        value->setData(Qt::AccessibleDescriptionRole, name);
        // Flags and the combo put a widget over the value item; the item stays with its default
        // text, but loadRow and saveRow use only the widget for these rows.
        if (spec.value == Value::Flag || spec.value == Value::FlagBase0) {
            auto *box = new QCheckBox;
            box->setToolTip(spec.valueTip);
            box->setAccessibleName(name);
            StoredFlag::watch(box);
            spec.table->setCellWidget(row, 1, box);
            if (spec.key == QLatin1String("canfd_supported"))
                canFdBox = box;
        } else if (spec.value == Value::Combo) {
            auto *box = new QComboBox;
            // Index 0 is Little Endian and 1 is Big Endian; these indexes are what loadRow selects
            // by and saveRow stores.
            box->addItems({tr("Little Endian"), tr("Big Endian")});
            GuiHelper::setAccessibleLabel(box, name);
            spec.table->setCellWidget(row, 1, box);
        }
        rows.append({spec.table, row, spec.key, spec.value, spec.perLine});
        if (spec.value == Value::Text)
            refuseOutOfRange(spec.table, row, 1, ValueRanges::generalSetting(spec.key), [this] { return currentLine; });
    }
}

QWidget *GeneralSettingsForm3::valueWidget(const Row &row) const
{
    return row.table->cellWidget(row.row, 1);
}

// Reads the stored text, for the current line or globally, and shows it in the row's widget;
// nothing is written here.
void GeneralSettingsForm3::loadRow(const Row &row)
{
    const QString stored = row.perLine ? database->getGeneralSettingForLine(row.key, currentLine)
                                       : database->getGeneralSetting(row.key);
    switch (row.value) {
    case Value::Text:
        // An absent or blank item shows the default every path reads for it (a line's element
        // has it already); it is written only once the user edits it.
        row.table->item(row.row, 1)->setText(row.perLine ? stored : ValueRanges::generalValue(database, row.key));
        return;
    case Value::Flag:
        if (auto *box = qobject_cast<QCheckBox *>(valueWidget(row))) {
            bool ok = false;
            // Checked only for text that parses and equals 1: "1" checks the box, while "2" or
            // text that does not parse clears it.
            const bool checked = Helper::toDecimal(stored, &ok) == 1 && ok;
            StoredFlag::show(box, checked, database, row.key, stored);
        }
        return;
    case Value::FlagBase0:
        if (auto *box = qobject_cast<QCheckBox *>(valueWidget(row))) {
            bool ok = false;
            // The same test as for Flag, but the text is parsed by Helper::toUInt32 rather than
            // Helper::toDecimal.
            const bool checked = Helper::toUInt32(stored, &ok) == 1 && ok;
            StoredFlag::show(box, checked, database, row.key, stored);
        }
        return;
    case Value::Combo:
        // A value the box has no entry for selects none; it stays stored until one is chosen.
        if (auto *box = qobject_cast<QComboBox *>(valueWidget(row))) {
            bool ok = false;
            const quint32 index = Helper::toUInt32(stored, &ok);
            // The condition groups as (blank || (parsed && in range)) ? index : -1; with two
            // entries, "1" selects Big Endian, while "5" or "x" select none.
            box->setCurrentIndex(stored.trimmed().isEmpty() || (ok && index < quint32(box->count())) ? int(index) : -1);
        }
        return;
    }
}

// Turns the row's widget into the stored text and writes it, per line or globally; a row whose
// widget is missing or kept writes nothing.
void GeneralSettingsForm3::saveRow(const Row &row)
{
    QString value;
    switch (row.value) {
    case Value::Text:
        value = row.table->item(row.row, 1)->text();
        break;
    case Value::Flag:
    case Value::FlagBase0: {
        auto *box = qobject_cast<QCheckBox *>(valueWidget(row));
        // A box that StoredFlag reports as kept is left out, so its stored value is not replaced
        // by 1 or 0.
        if (!box || StoredFlag::kept(box))
            return;
        value = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    }
    case Value::Combo: {
        auto *box = qobject_cast<QComboBox *>(valueWidget(row));
        if (!box)
            return;
        // Nothing chosen: the stored value the box cannot show is kept as it is.
        if (box->currentIndex() < 0)
            return;
        // Stored as the decimal index, the same number loadRow selects by.
        value = QString::number(box->currentIndex());
        break;
    }
    }
    if (row.perLine)
        writeForLine(row.key, value);
    else
        write(row.key, value);
}

// Writes a global setting only when editedSinceLoad reports it changed; a success is recorded by
// takeAsLoaded, and a refusal is noted under the key.
void GeneralSettingsForm3::write(const QString &key, const QString &value)
{
    if (!editedSinceLoad(key, value))
        return;
    if (database->setGeneralSetting(key, value))
        takeAsLoaded(key, value);
    else
        noteRefused(key);
}

void GeneralSettingsForm3::writeForLine(const QString &key, const QString &value)
{
    // Edits are tracked under lineKey's per-line name, so the same key on two lines is tracked
    // separately; the database gets the plain key and the line, and a refusal is noted under the
    // plain key.
    const QString field = lineKey(key, currentLine);
    if (!editedSinceLoad(field, value))
        return;
    if (database->setGeneralSettingForLine(key, value, currentLine))
        takeAsLoaded(field, value);
    else
        noteRefused(key);
}

// Outside a save pass a refusal is reported at once; during one it waits for reportRefused at the
// end of the pass.
void GeneralSettingsForm3::noteRefused(const QString &key)
{
    refusedItems.append(key);
    if (!saving)
        reportRefused();
}

void GeneralSettingsForm3::reportRefused()
{
    if (refusedItems.isEmpty())
        return;
    const QString items = refusedItems.join(QLatin1String(", "));
    // The list is cleared before the report, so each refusal is shown only once.
    refusedItems.clear();
    BaseMainForm::reportRefusedWrite(this, tr("The settings %1 have not been stored.").arg(items),
                                     database->getLastError());
}

void GeneralSettingsForm3::updateData(ObjectDataBase::ChangeSet modification)
{
    if (modification.type == ObjectDataBase::NodeRemoved && modification.line == currentLine) {
        currentLine = 0;
        return;
    }
    // Settings are announced for line 0; they change what every line shows, so a page on
    // another line reloads too and never saves stale values over them.
    const bool settingsOfAllLines = modification.type == ObjectDataBase::GeneralSettingChanged && modification.line == 0;
    if (modification.type != ObjectDataBase::NodeRemoved && modification.line != currentLine && !settingsOfAllLines)
        return;
    if (!database)
        return;
    // The hidden hardware form is told the database and line even during a save pass.
    if (hwForm)
        hwForm->setDatabase(database, currentLine);
    // During a save pass nothing is reloaded, so the widgets still hold the values not yet
    // written.
    if (saving)
        return;
    const bool reload = modification.type == ObjectDataBase::NodeRemoved
                        || modification.type == ObjectDataBase::GeneralSettingChanged
                        || modification.type == ObjectDataBase::ProjectReplaced;
    if (reload) {
        for (const Row &row : std::as_const(rows))
            loadRow(row);
        ui->plainTextEdit->setPlainText(database->getGeneralSetting(QStringLiteral("user_defines")));
        ui->textHDefines->setPlainText(database->getGeneralSetting(QStringLiteral("hw_defines")));
        loadTargets();
        // One highlighter per editor: a reload replaces the earlier one.
        for (QPlainTextEdit *editor : {ui->plainTextEdit, ui->textHDefines}) {
            qDeleteAll(editor->document()->findChildren<AnsiCHighlighter *>(QString(), Qt::FindDirectChildrenOnly));
            new AnsiCHighlighter(editor->document());
        }
        loadIsoTpUds();
    }
    // The UDS client part is reloaded for every change that passes the filter, not only for the
    // reload types.
    loadUdsClient();
    // takeShownAsLoaded runs only after a full reload, not when only the UDS client part was
    // reloaded.
    if (reload)
        takeShownAsLoaded();
}

void GeneralSettingsForm3::saveData()
{
    // A line the project no longer has (removed, or a new project replaced it) has nothing to
    // save: writing the shown values would put the old line's settings into this project.
    if (!database || !database->hasNode(currentLine))
        return;
    // While saving is set, refusal reports are deferred and updateData reloads nothing.
    saving = true;
    // Generation stores the format and the init structure it writes; the page only shows them.
    for (const Row &row : std::as_const(rows))
        saveRow(row);
    write(QStringLiteral("all_targets"), ui->cbAllTargets->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The setter binds its value: apostrophes are stored as typed.
    write(QStringLiteral("user_defines"), ui->plainTextEdit->toPlainText());
    write(QStringLiteral("hw_defines"), ui->textHDefines->toPlainText());
    saveTargets();
    saveIsoTpUds();
    saving = false;
    // All refusals of the pass are reported together here.
    reportRefused();
}

void GeneralSettingsForm3::loadTargets()
{
    // Any stored number other than 0 checks the box.
    ui->cbAllTargets->setChecked(Helper::toUInt32(database->getGeneralSetting(QStringLiteral("all_targets"))) != 0);
    // Every tab but the first is removed and deleted, because removeTab does not delete its page;
    // tab 0 always stays.
    for (int tab = ui->tabWidget_2->count() - 1; tab > 0; --tab) {
        QWidget *page = ui->tabWidget_2->widget(tab);
        ui->tabWidget_2->removeTab(tab);
        delete page;
    }
    // Only the low byte of the count is used: a stored 3 adds tabs 1 and 2, titled "Target 2" and
    // "Target 3", while 0 or 1 leaves only tab 0.
    const int count = int(Helper::toUInt32(database->getGeneralSetting(QStringLiteral("targetsettings_cnt"))) & 0xFF);
    for (int tab = 1; tab < count; ++tab)
        ui->tabWidget_2->addTab(new TargetSettingsForm(this), tr("Target %1").arg(ui->tabWidget_2->count() + 1));
    // activeTarget still holds the earlier index here, so tab 0's mark is stripped only if tab 0
    // was active; the active index is then cleared until the end of the load.
    ui->tabWidget_2->setTabText(0, targetName(0));
    activeTarget = -1;
    for (int tab = 1; tab < count; ++tab) {
        // Target N's items are named targetsettings_N_<suffix>; tab 0 reads none of these.
        const auto item = [this, tab](const char *suffix) {
            return database->getGeneralSetting(QStringLiteral("targetsettings_%1_%2").arg(tab).arg(QLatin1String(suffix)));
        };
        auto *form = qobject_cast<TargetSettingsForm *>(ui->tabWidget_2->widget(tab));
        if (!form)
            continue;
        ui->tabWidget_2->setTabText(tab, item("name"));
        // A filter flag counts as set when the low byte of the stored number is not 0.
        form->setSettings(Helper::toUInt32(item("timer")), quint8(Helper::toUInt32(item("endianess"))),
                          (Helper::toUInt32(item("fullcan")) & 0xFF) != 0,
                          (Helper::toUInt32(item("groupfilter")) & 0xFF) != 0, item("defines"), item("targetid"));
        // The timer as stored: an empty one stays empty.
        form->showTimer(item("timer"));
        const auto refused = [this, tab, &item](const char *suffix) {
            return StoredFlag::refused(database, QStringLiteral("targetsettings_%1_%2").arg(tab).arg(QLatin1String(suffix)),
                                       item(suffix));
        };
        form->keepStoredFilters(refused("fullcan"), refused("groupfilter"));
    }
    // The active target is the stored index, read as the generator reads it (no number is
    // target 0), and marked once every title is set.
    setActiveTarget(Helper::toInt32(database->getGeneralSetting(QStringLiteral("targetsettings_active"))));
}

void GeneralSettingsForm3::saveTargets()
{
    // This is the low byte of the tab count, which loadTargets also masks; tab 0 always exists, so
    // for up to 255 tabs the value is at least 1.
    const int count = ui->tabWidget_2->count() & 0xFF;
    write(QStringLiteral("targetsettings_cnt"), QString::number(count));
    write(QStringLiteral("targetsettings_active"), QString::number(getActiveTargetIndex()));
    for (int tab = 1; tab < count; ++tab) {
        auto *form = qobject_cast<TargetSettingsForm *>(ui->tabWidget_2->widget(tab));
        if (!form)
            continue;
        quint32 shownTimer = 0;
        quint8 endianness = 0;
        bool filter = false;
        bool groupFilter = false;
        QString defines;
        QString targetId;
        // shownTimer is filled but never written; the timer is taken from the typed text below.
        form->getSettings(shownTimer, endianness, filter, groupFilter, defines, targetId);
        const auto key = [tab](const char *suffix) {
            return QStringLiteral("targetsettings_%1_%2").arg(tab).arg(QLatin1String(suffix));
        };
        write(key("name"), targetName(tab));
        write(key("defines"), defines);
        // A number in decimal; an empty timer stays empty.
        const QString typedTimer = form->timerText();
        bool timerOk = false;
        const quint32 timer = Helper::toUInt32(typedTimer, &timerOk);
        // Any text that does not parse is stored as typed, not only an empty one.
        write(key("timer"), timerOk ? QString::number(timer) : typedTimer);
        write(key("endianess"), QString::number(endianness));
        bool filterKept = false;
        bool groupFilterKept = false;
        form->keptFilters(filterKept, groupFilterKept);
        // A filter that the form reports as kept is not written, so its stored value stays as it
        // is.
        if (!filterKept)
            write(key("fullcan"), filter ? QStringLiteral("1") : QStringLiteral("0"));
        if (!groupFilterKept)
            write(key("groupfilter"), groupFilter ? QStringLiteral("1") : QStringLiteral("0"));
        write(key("targetid"), targetId);
    }
}

int GeneralSettingsForm3::getActiveTargetIndex() const
{
    return activeTarget;
}

// Returns the tab's title without the active mark; the mark is stripped only on the active tab,
// and only from the end of the title.
QString GeneralSettingsForm3::targetName(int tab) const
{
    QString title = ui->tabWidget_2->tabText(tab);
    if (tab == activeTarget && title.endsWith(activeMark))
        title.chop(activeMark.size());
    return title;
}

void GeneralSettingsForm3::setActiveTarget(int index)
{
    // -1 is allowed and means no active target; any other index outside the tabs is ignored and
    // changes nothing.
    if (index < -1 || index >= ui->tabWidget_2->count())
        return;
    // The old tab is unmarked before activeTarget changes, because targetName strips the mark only
    // from the tab that activeTarget names.
    if (activeTarget >= 0 && activeTarget < ui->tabWidget_2->count())
        ui->tabWidget_2->setTabText(activeTarget, targetName(activeTarget));
    activeTarget = index;
    if (index >= 0)
        ui->tabWidget_2->setTabText(index, ui->tabWidget_2->tabText(index) + activeMark);
}

void GeneralSettingsForm3::handleExpertMode(bool exportModeActive)
{
    // The import button can be used only in expert mode.
    ui->btnImportSettings->setEnabled(exportModeActive);
}

void GeneralSettingsForm3::on_btnResetChanges_clicked()
{
    // Drops the unsaved edits of the line on screen, whichever it is.
    updateData(lineChange(ObjectDataBase::ProjectReplaced, currentLine));
}

void GeneralSettingsForm3::on_btnImportSettings_clicked()
{
    if (!database)
        return;
    SettingsImport::copyGeneralSettings(
        this, database, {"applicationheader", "generate_generation_counter", "generate_string_defaults"});
}

void GeneralSettingsForm3::handleAddTarget()
{
    // Numbered from the tab count before the tab is added, so with 2 tabs the new one is "Target
    // 3"; nothing is written until a save.
    ui->tabWidget_2->addTab(new TargetSettingsForm(this), tr("Target %1").arg(ui->tabWidget_2->count() + 1));
}

void GeneralSettingsForm3::handleDelTarget()
{
    const int tab = ui->tabWidget_2->currentIndex();
    // Tab 0 cannot be removed, and -1 means there is no tab.
    if (tab <= 0)
        return;
    QWidget *page = ui->tabWidget_2->widget(tab);
    ui->tabWidget_2->removeTab(tab);
    delete page;
    // The later targets move into the removed one's items: each of them is written.
    forgetLoaded(QStringLiteral("targetsettings_"));
    // Removing the active tab leaves no target active; removing one before it shifts the index
    // down, so active 3 becomes 2 when tab 1 goes.
    if (tab == activeTarget)
        activeTarget = -1;
    else if (tab < activeTarget)
        --activeTarget;
}

void GeneralSettingsForm3::handleSetTarget()
{
    // currentIndex is -1 only when there are no tabs.
    if (ui->tabWidget_2->currentIndex() >= 0)
        setActiveTarget(ui->tabWidget_2->currentIndex());
}

void GeneralSettingsForm3::handleUnsetTarget()
{
    setActiveTarget(-1);
}

void GeneralSettingsForm3::handleRenameTarget()
{
    const int tab = ui->tabWidget_2->currentIndex();
    if (tab < 0)
        return;
    // Remembered so that handleEditingFinished can put the mark back on the renamed tab.
    renameActiveIndex = getActiveTargetIndex();
    QString title = ui->tabWidget_2->tabText(tab);
    if (tab == renameActiveIndex)
        title.remove(activeMark);
    auto *edit = new QLineEdit(title);
    edit->setAccessibleName(tr("Target name"));
    // The title is emptied so that only the line edit, placed as the tab's left button, shows.
    ui->tabWidget_2->setTabText(tab, QString());
    ui->tabWidget_2->tabBar()->setTabButton(tab, QTabBar::LeftSide, edit);
    connect(edit, &QLineEdit::editingFinished, this, &GeneralSettingsForm3::handleEditingFinished);
    edit->setFocus();
}

void GeneralSettingsForm3::handleEditingFinished()
{
    auto *edit = qobject_cast<QLineEdit *>(sender());
    // The tab that is current when editing finishes is the one that gets the new title.
    const int tab = ui->tabWidget_2->currentIndex();
    if (!edit || tab < 0)
        return;
    ui->tabWidget_2->setTabText(tab, edit->text());
    ui->tabWidget_2->tabBar()->setTabButton(tab, QTabBar::LeftSide, nullptr);
    // deleteLater is used because the edit is the sender of the signal being handled.
    edit->deleteLater();
    if (tab == renameActiveIndex)
        setActiveTarget(tab);
}

void GeneralSettingsForm3::on_tabWidget_2_customContextMenuRequested(QPoint pos)
{
    QTabBar *bar = ui->tabWidget_2->tabBar();
    const int tab = bar->tabAt(bar->mapFrom(ui->tabWidget_2, pos));
    // The menu opens only over the current tab; a click anywhere else or on another tab does
    // nothing.
    if (tab != ui->tabWidget_2->currentIndex())
        return;
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("targetMenu"));
    menu.addAction(setTargetAction);
    menu.addAction(unsetTargetAction);
    menu.addAction(renameTargetAction);
    menu.addSeparator();
    menu.addAction(addTargetAction);
    menu.addAction(removeTargetAction);
    // Unset is offered only on the active tab.
    unsetTargetAction->setEnabled(tab == getActiveTargetIndex());
    menu.exec(ui->tabWidget_2->mapToGlobal(pos));
}

// The box is read only at save time; a click does nothing by itself.
void GeneralSettingsForm3::on_cbAllTargets_clicked(bool) {}

void GeneralSettingsForm3::lineHandle(uchar line)
{
    // A shown line the project no longer has (a New replaced it) saves nothing.
    saveData();
    currentLine = line;
    ui->lblLineIndicator->setText(tr("line %1").arg(line));
    for (QLabel *label : {ui->lblISOTPline, ui->lblUDSline, ui->lblUDSClient})
        label->setText(QString::number(line));
    // Announced as a settings change on the new line, which passes updateData's filter and reloads
    // every row.
    updateData(lineChange(ObjectDataBase::GeneralSettingChanged, line));
    // The UDS services form follows the new line after the page has reloaded.
    if (udsServicesForm)
        udsServicesForm->setLine(line);
}
