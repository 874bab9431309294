#include "ombrel.h"

#include "ebdeviceselectiondialog.h"
#include "guihelper.h"
#include "helper.h"
#include "projectdiffdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Entries store the class text the selection dialog offers, so these must equal those texts
// exactly; entryClass results are compared against them.
const QString batteryClass = QStringLiteral("Battery");
const QString mcuClass = QStringLiteral("Motor Controller Unit");
const QString ebcClass = QStringLiteral("EnergyBus Controller");
const QString securityClass = QStringLiteral("Security Device/Extension");
// Every edit on this page stores "1" here; only a successful takeOver stores "0".
const QString modifiedItem = QStringLiteral("modificationWithoutApply");
// Apply builds the dictionary of line 0.
constexpr quint8 line0 = 0;

// The EBC's network maxima, rows 1 to 9 of its virtual configuration.
const QList<QPair<QString, QString>> ebcMaxima{
    {QStringLiteral("Max. number of devices in network"), QStringLiteral("ebc_max_dev_number")},
    {QStringLiteral("Max. number of batteries in network"), QStringLiteral("ebc_max_bat_number")},
    {QStringLiteral("Max. number of motor controllers in network"), QStringLiteral("ebc_max_mcu_number")},
    {QStringLiteral("Max. number of displays in network"), QStringLiteral("ebc_max_hmi_number")},
    {QStringLiteral("Max. number of load monitoring devices in network"), QStringLiteral("ebc_max_lmd_number")},
    {QStringLiteral("Max. number of security devices in network"), QStringLiteral("ebc_max_sec_number")},
    {QStringLiteral("Max. number of voltage converters in network"), QStringLiteral("ebc_max_vc_number")},
    {QStringLiteral("Max. number of manufacturer specific devices (passive) in network"),
     QStringLiteral("ebc_max_manup_number")},
    {QStringLiteral("Max. number of manufacturer specific devices (active) in network"),
     QStringLiteral("ebc_max_manua_number")}};

// The item of a class with one yes/no (or kind) value per device, with its row label and texts.
struct ClassValue
{
    // Holds a %1 for the device number: "bat_%1_req_lim_support" for device 2 becomes
    // "bat_2_req_lim_support".
    QString item;
    QString label;
    QStringList texts;
};

// Only Battery, Motor Controller Unit and Security Device/Extension have a single value; the EBC
// is handled separately and every other class shows no values. The stored number is the index into
// texts, so "no"/"Extension" is 0 and "yes"/"Device" is 1.
bool classValue(const QString &deviceClass, ClassValue &value)
{
    const QStringList yesNo{QStringLiteral("no"), QStringLiteral("yes")};
    if (deviceClass == batteryClass)
        value = {QStringLiteral("bat_%1_req_lim_support"), QStringLiteral("Request Limiting Support"), yesNo};
    else if (deviceClass == mcuClass)
        value = {QStringLiteral("mcu_%1_lim_support"), QStringLiteral("Limiting Support"), yesNo};
    else if (deviceClass == securityClass)
        value = {QStringLiteral("sec_%1_kind"), QStringLiteral("Kind of security function"),
                 {QStringLiteral("Extension"), QStringLiteral("Device")}};
    else
        return false;
    return true;
}

// Enabled but neither selectable nor editable, so only the value column takes input.
QTableWidgetItem *labelItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The Ignored horizontal policy lets the splitter make a table narrower than its size hint.
void setupTable(QTableWidget *table)
{
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("Attribute "), QStringLiteral("Value")});
    table->horizontalHeader()->setDefaultSectionSize(249);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(26);
    table->setAlternatingRowColors(true);
    table->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
}

} // namespace

Ombrel::Ombrel(QWidget *parent)
    : BaseMainForm(parent)
{
    setObjectName(QStringLiteral("Ombrel"));
    resize(672, 591);
    setWindowTitle(QStringLiteral("0"));
    // Every class key starts at zero for deviceCount, which Apply reads to decide which objects
    // and device-type bits to add.
    for (const char *key : {"bat", "ebc", "vc", "lmd", "sec", "mcu", "hmi", "manup", "manua", "tool"})
        mDeviceCount.insert(QLatin1String(key), 0);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    mTree = new QTreeWidget(this);
    mTree->setObjectName(QStringLiteral("trDevices"));
    mTree->setColumnCount(1);
    mTree->setHeaderLabels({tr("Virtual devices")});
    mTree->setAccessibleName(tr("Virtual devices"));
    GuiHelper::showCutTextAsToolTip(mTree);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    top->addWidget(mTree);
    top->addWidget(splitter, 1);
    layout->addLayout(top);

    auto *upper = new QWidget(splitter);
    upper->setObjectName(QStringLiteral("widget"));
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(tr("Physical device configuration"), upper);
    label->setObjectName(QStringLiteral("label"));
    mConfig = new QTableWidget(upper);
    mConfig->setObjectName(QStringLiteral("tblConfig"));
    mConfig->setAccessibleName(label->text());
    setupTable(mConfig);
    upperLayout->addWidget(label);
    upperLayout->addWidget(mConfig);
    // Row order matters: updateData fills rows 0 to 2 from user_changeable,
    // manufacturer_functionality and bootloader_support, and isPhysicalAttributeSet(0..2) reads
    // them in that order.
    for (const QString &row : {tr("Device changeable by end-user"), tr("Manufacturer-specific functionality"),
                               tr("Support for Firmware Update via EnergyBus")})
        addComboRow(mConfig, row, {QStringLiteral("no"), QStringLiteral("yes")}, 0);

    auto *lower = new QWidget(splitter);
    lower->setObjectName(QStringLiteral("widget1"));
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto *label2 = new QLabel(tr("Virtual device configuration"), lower);
    label2->setObjectName(QStringLiteral("label_2"));
    mVirtualConfig = new QTableWidget(lower);
    mVirtualConfig->setObjectName(QStringLiteral("tbVirtualConfig"));
    mVirtualConfig->setAccessibleName(label2->text());
    setupTable(mVirtualConfig);
    lowerLayout->addWidget(label2);
    lowerLayout->addWidget(mVirtualConfig);

    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Add "), this);
    add->setObjectName(QStringLiteral("btnAdd"));
    add->setAccessibleName(tr("Add"));
    auto *remove = new QPushButton(tr("Delete"), this);
    remove->setObjectName(QStringLiteral("btnDelete"));
    mApply = new QPushButton(tr("Apply"), this);
    mApply->setObjectName(QStringLiteral("btnApply"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(mApply);
    layout->addLayout(buttons);

    mConfig->setColumnWidth(1, 50);
    mVirtualConfig->setColumnWidth(1, 50);
    mBlinkTimer.setParent(this);
    mBlinkTimer.setInterval(500);
    connect(&mBlinkTimer, &QTimer::timeout, this, &Ombrel::timerBlinkTimeout);
    // Binds the on_<objectName>_<signal> slots through the object names btnAdd, btnDelete,
    // btnApply and trDevices; renaming any of them silently disconnects its slot.
    QMetaObject::connectSlotsByName(this);
}

// Classes missing from the map, such as the manufacturer-specific ones, get an empty icon.
QIcon Ombrel::getDeviceIcon(const QString &deviceClass)
{
    static const QMap<QString, QString> icons{
        {QStringLiteral("Battery"), QStringLiteral(":/icon/icon/battery32.png")},
        {QStringLiteral("Motor Controller Unit"), QStringLiteral(":/icon/icon/motor32.png")},
        {QStringLiteral("EnergyBus Controller"), QStringLiteral(":/icon/icon/ebc32.png")},
        {QStringLiteral("Display"), QStringLiteral(":/icon/icon/display32.png")},
        {QStringLiteral("Load Monitoring Device"), QStringLiteral(":/icon/icon/lmd_32.png")},
        {QStringLiteral("Security Device/Extension"), QStringLiteral(":/icon/icon/lock_32.png")},
        {QStringLiteral("Voltage Converter"), QStringLiteral(":/icon/icon/charger32.png")},
        {QStringLiteral("Charger"), QStringLiteral(":/icon/icon/charger32.png")}};
    const auto found = icons.constFind(deviceClass);
    return found == icons.cend() ? QIcon() : QIcon(found.value());
}

// Reads the text before the first blank: "3 Battery" gives 3, and non-numeric text gives 0.
int Ombrel::entryNumber(const QString &entry)
{
    return entry.section(QLatin1Char(' '), 0, 0).toInt();
}

// "3 Motor Controller Unit" gives "Motor Controller Unit"; an entry without a blank gives an empty
// class.
QString Ombrel::entryClass(const QString &entry)
{
    const int blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : entry.mid(blank + 1).trimmed();
}

// Compares the lowercased first word of the class, with "energybus" placed ahead of all others: "2
// Battery" sorts after "1 EnergyBus Controller". Two EBC entries compare as equal, so stable_sort
// keeps their order.
bool Ombrel::deviceEntryLessThan(const QString &a, const QString &b)
{
    const QString keyA = a.section(QLatin1Char(' '), 1, 1).toLower();
    const QString keyB = b.section(QLatin1Char(' '), 1, 1).toLower();
    const QString ebc = QStringLiteral("energybus");
    if (keyA == ebc || keyB == ebc)
        return keyA == ebc && keyB != ebc;
    return keyA < keyB;
}

// Puts the instance into the variable name: "x[1]" with instance 2 becomes "x[2]". A null db gives
// false, while a missing sub-index gives true because there is nothing to change.
bool Ombrel::setVarNameInstance(ObjectDataBase *db, uchar line, ushort index, uchar subIndex, uchar instance)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    if (!db)
        return false;
    if (!db->getSubIndex(line, index, subIndex, data))
        return true;
    const QString element = QStringLiteral("[%1]").arg(instance);
    data.varname.replace(QLatin1String("[1]"), element).replace(QLatin1String("[0]"), element);
    return db->addSubIndex(line, index, subIndex, data);
}

// Counts by exact class text, so the number prefix does not matter.
uchar Ombrel::countDevicesOfKind(const QString &deviceClass) const
{
    uchar count = 0;
    for (int i = 0; i < mTree->topLevelItemCount(); ++i)
        if (entryClass(mTree->topLevelItem(i)->text(0)) == deviceClass)
            ++count;
    return count;
}

// Without a project, every item reads as empty, and storedNumber turns that into 0.
QString Ombrel::setting(const QString &item) const
{
    return database ? database->getEnergyBusSetting(item) : QString();
}

// Refused item names collect in mRefused, so writeDevices can name them in its message.
bool Ombrel::store(const QString &item, const QString &value)
{
    if (database && database->setEnergyBusSetting(item, value))
        return true;
    mRefused.append(item);
    return false;
}

bool Ombrel::remove(const QString &item)
{
    if (database && database->removeEnergyBusSetting(item))
        return true;
    mRefused.append(item);
    return false;
}

// mRefused is cleared first, so the message names only this run's refusals. Without a project,
// nothing is written and nothing is reported.
bool Ombrel::writeDevices(const std::function<bool()> &writes)
{
    if (!database)
        return false;
    mRefused.clear();
    if (database->runInTransaction(writes))
        return true;
    const QString what = mRefused.isEmpty()
                             ? tr("The EnergyBus device settings have not been stored.")
                             : tr("The settings %1 have not been stored.").arg(mRefused.join(QLatin1String(", ")));
    reportRefusedWrite(this, what, database->getLastError());
    showStored();
    return false;
}

// After a refused write the tree and the values show what the project holds.
void Ombrel::showStored()
{
    // renumber leaves mTreeUpdateEnabled false when a store is refused, and updateData would not
    // rebuild the tree without this.
    mTreeUpdateEnabled = true;
    updateData(BaseMainForm::lineChange(ObjectDataBase::EnergyBusSettingChanged, 0));
    loadVirtualConf(mSelectedDevice, mSelectedDeviceClass);
}

// Returns ok unchanged so calls can be chained. Each failure is kept in mFailures, with the
// database's reason when it gives one, for stoppedByFailures to report.
bool Ombrel::written(bool ok, ObjectDataBase *db, const QString &what)
{
    if (!ok) {
        const QString reason = db ? db->getLastError() : QString();
        mFailures.append(reason.isEmpty() ? what : tr("%1: %2").arg(what, reason));
    }
    return ok;
}

QString Ombrel::objectText(quint16 index)
{
    // Lowercase hex padded to four digits: 0x1F51 gives "object 0x1f51", and subObjectText(0x1000,
    // 0) gives "object 0x1000 sub-index 0".
    return tr("object 0x%1").arg(index, 4, 16, QLatin1Char('0'));
}

QString Ombrel::subObjectText(quint16 index, quint8 subIndex)
{
    return tr("object 0x%1 sub-index %2").arg(index, 4, 16, QLatin1Char('0')).arg(subIndex);
}

bool Ombrel::prepareResult(ObjectDataBase &dst)
{
    // The result must be an empty, newly created database; false stops Apply before anything is
    // built.
    return dst.createNewDataBase();
}

int Ombrel::storedNumber(const QString &item) const
{
    // A missing or non-numeric item reads as 0, so an absent yes/no value shows "no".
    return setting(item).toInt();
}

void Ombrel::warn(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void Ombrel::addComboRow(QTableWidget *table, const QString &label, const QStringList &texts, int index)
{
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, labelItem(label));
    auto *combo = new QComboBox(table);
    combo->addItems(texts);
    // Clamps the index to the texts: a stored 5 with two texts selects 1, and a negative value
    // selects 0.
    combo->setCurrentIndex(qBound(0, index, int(texts.size()) - 1));
    GuiHelper::setAccessibleLabel(combo, label);
    table->setCellWidget(row, 1, combo);
}

void Ombrel::addTextRow(const QString &label, const QString &value)
{
    const int row = mVirtualConfig->rowCount();
    mVirtualConfig->insertRow(row);
    mVirtualConfig->setItem(row, 0, labelItem(label));
    mVirtualConfig->setItem(row, 1, new QTableWidgetItem(value));
}

bool Ombrel::renumber(bool adding)
{
    QStringList entries;
    for (int i = 0; i < mTree->topLevelItemCount(); ++i)
        entries.append(mTree->topLevelItem(i)->text(0));
    // Sorting is followed by numbering from 1. For example, "1 Battery" and "2 EnergyBus
    // Controller" become "1 EnergyBus Controller" and "2 Battery".
    std::stable_sort(entries.begin(), entries.end(), &Ombrel::deviceEntryLessThan);
    mTree->clear();
    // While false, updateData leaves the tree alone, so the stores below do not rebuild it from
    // half-written settings; a refused store returns with it still false, and showStored restores
    // it.
    mTreeUpdateEnabled = false;
    // Moving kinds upwards must not overwrite one that has not moved yet: read them all first.
    QMap<int, QString> kinds;
    for (const QString &entry : std::as_const(entries))
        if (entry.contains(QLatin1String("security"), Qt::CaseInsensitive))
            kinds.insert(entryNumber(entry), setting(QStringLiteral("sec_%1_kind").arg(entryNumber(entry))));
    int number = 1;
    // A security entry takes its kind along to its new number: adding a Display ahead of it moves
    // sec_3_kind to sec_4_kind. The old key is removed only when adding.
    for (const QString &entry : std::as_const(entries)) {
        const QString deviceClass = entryClass(entry);
        auto *item = new QTreeWidgetItem(QStringList{QStringLiteral("%1 %2").arg(number).arg(deviceClass)});
        item->setIcon(0, getDeviceIcon(deviceClass));
        mTree->addTopLevelItem(item);
        if (entry.contains(QLatin1String("security"), Qt::CaseInsensitive)) {
            const int old = entryNumber(entry);
            if (!store(QStringLiteral("sec_%1_kind").arg(number), kinds.value(old))
                || (adding && old != number && !remove(QStringLiteral("sec_%1_kind").arg(old))))
                return false;
        }
        ++number;
    }
    // Only device_1 to device_<count> are written; on_btnDelete removes the one left beyond them.
    if (!store(QStringLiteral("device_cnt"), QString::number(mTree->topLevelItemCount())))
        return false;
    for (int i = 0; i < mTree->topLevelItemCount(); ++i)
        if (!store(QStringLiteral("device_%1").arg(i + 1), mTree->topLevelItem(i)->text(0)))
            return false;
    mTreeUpdateEnabled = true;
    return true;
}

void Ombrel::on_btnAdd_clicked()
{
    // Refuses when 16 entries are present, so at most 16 devices exist.
    if (mTree->topLevelItemCount() > 15) {
        warn(tr("The number of supported devices is exceeded."));
        return;
    }
    QString deviceClass;
    {
        // Scoped so the dialog is gone before the tree and settings change. An empty class from
        // Cancel adds nothing.
        EBDeviceSelectionDialog dialog;
        dialog.setModal(true);
        dialog.exec();
        deviceClass = dialog.getSelectedDevice();
    }
    if (deviceClass.isEmpty())
        return;
    const uchar present = countDevicesOfKind(deviceClass);
    const bool manufacturer = deviceClass.startsWith(QLatin1String("Manufacturer specific device"));
    // At most one EBC, security device or voltage converter, and at most two of battery, MCU,
    // display or load monitoring device. Each manufacturer-specific class is checked on its own
    // below.
    if ((deviceClass == ebcClass || deviceClass == securityClass || deviceClass == QLatin1String("Voltage Converter"))
        && present >= 1) {
        warn(tr("Only one instance of %1 is supported. A 2nd one cannot be added.").arg(deviceClass));
        return;
    }
    if ((deviceClass == batteryClass || deviceClass == mcuClass || deviceClass == QLatin1String("Display")
         || deviceClass == QLatin1String("Load Monitoring Device"))
        && present >= 2) {
        warn(tr("Only up to 2 instances of %1 are supported. A 3rd one cannot be added.").arg(deviceClass));
        return;
    }
    if (manufacturer && present >= 1) {
        warn(tr("Only up to 1 instances of %1 are supported. A 2nd one cannot be added.").arg(deviceClass));
        return;
    }
    // A manufacturer-specific device also turns on manufacturer_functionality. The new entry is
    // numbered count + 1 and then moved into sorted order by renumber.
    writeDevices([&] {
        if (manufacturer && !store(QStringLiteral("manufacturer_functionality"), QStringLiteral("1")))
            return false;
        if (!store(modifiedItem, QStringLiteral("1")))
            return false;
        auto *item = new QTreeWidgetItem(
            QStringList{QStringLiteral("%1 %2").arg(mTree->topLevelItemCount() + 1).arg(deviceClass)});
        item->setIcon(0, getDeviceIcon(deviceClass));
        mTree->addTopLevelItem(item);
        return renumber(true);
    });
}

void Ombrel::on_btnDelete_clicked()
{
    QTreeWidgetItem *item = mTree->currentItem();
    if (!item)
        return;
    // The item leaves the tree first, so renumber writes only the remaining entries. With three
    // devices, device_1, device_2 and device_cnt = 2 are written, and device_3 is removed.
    delete item;
    writeDevices([this] {
        return store(modifiedItem, QStringLiteral("1")) && renumber(false)
               && remove(QStringLiteral("device_%1").arg(mTree->topLevelItemCount() + 1));
    });
}

bool Ombrel::saveSelectedVirtualConf()
{
    // With mSelectedDevice at 255, there is nothing to save.
    if (mSelectedDevice == 255)
        return true;
    // Only while the entry still has the class it was shown with: values of one class never
    // land in another class's items.
    for (int i = 0; i < mTree->topLevelItemCount(); ++i) {
        const QString entry = mTree->topLevelItem(i)->text(0);
        if (entryNumber(entry) == mSelectedDevice && entryClass(entry) == mSelectedDeviceClass)
            return saveVirtualConf(mSelectedDevice, mSelectedDeviceClass);
    }
    return true;
}

void Ombrel::on_trDevices_itemClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    // A refused save rebuilds the tree, and the item with it.
    const QString entry = item->text(0);
    // The previous device's values are saved before the clicked one is loaded. The class is
    // remembered so the next save can check the entry still has it.
    saveSelectedVirtualConf();
    mSelectedDevice = uchar(entryNumber(entry));
    loadVirtualConf(mSelectedDevice, entryClass(entry));
    mSelectedDeviceClass = entryClass(entry);
}

void Ombrel::loadVirtualConf(uchar deviceNumber, const QString &deviceClass)
{
    // Row layout read back by saveVirtualConf: row 0 is the combo box; for the EBC, rows 1 to 9
    // are the maxima and row 10 is the tool checkbox. The other classes leave the table empty.
    mVirtualConfig->clearContents();
    mVirtualConfig->setRowCount(0);
    ClassValue value;
    if (classValue(deviceClass, value)) {
        addComboRow(mVirtualConfig, value.label, value.texts, storedNumber(value.item.arg(deviceNumber)));
        return;
    }
    if (deviceClass != ebcClass)
        return;
    addComboRow(mVirtualConfig, QStringLiteral("EBC used in Charger"), {QStringLiteral("no"), QStringLiteral("yes")},
                storedNumber(QStringLiteral("ebc_in_charger")));
    for (const auto &[label, item] : ebcMaxima)
        addTextRow(label, setting(item));
    const int row = mVirtualConfig->rowCount();
    mVirtualConfig->insertRow(row);
    mVirtualConfig->setItem(row, 0, labelItem(QStringLiteral("Service/Diagnostic tool (125) supported")));
    auto *tool = new QCheckBox(mVirtualConfig);
    tool->setAccessibleName(QStringLiteral("Service/Diagnostic tool (125) supported"));
    tool->setChecked(storedNumber(QStringLiteral("ebc_tool_supported")) == 1);
    mVirtualConfig->setCellWidget(row, 1, tool);
}

bool Ombrel::saveVirtualConf(uchar deviceNumber, const QString &deviceClass)
{
    qDebug() << "saveVirtualConf" << deviceNumber << deviceClass;
    // A table without a combo box in row 0 means no values are shown, and nothing is saved.
    auto *combo = qobject_cast<QComboBox *>(mVirtualConfig->cellWidget(0, 1));
    ClassValue value;
    if (classValue(deviceClass, value)) {
        if (!combo)
            return true;
        const QString item = value.item.arg(deviceNumber);
        const int shown = combo->currentIndex();
        // What the page shows as stored is no change: an item read as its default stays unwritten.
        if (shown == storedNumber(item))
            return true;
        return writeDevices(
            [&] { return store(modifiedItem, QStringLiteral("1")) && store(item, QString::number(shown)); });
    }
    if (deviceClass != ebcClass || !combo)
        return true;
    QStringList maxima;
    // A missing cell counts as an empty text.
    for (int row = 1; row <= ebcMaxima.size(); ++row)
        maxima.append(mVirtualConfig->item(row, 1) ? mVirtualConfig->item(row, 1)->text() : QString());
    auto *tool = qobject_cast<QCheckBox *>(mVirtualConfig->cellWidget(int(ebcMaxima.size()) + 1, 1));
    const int toolValue = tool && tool->isChecked() ? 1 : 0;
    // Writes only when a shown value differs from the stored one. A tool box read as 0 from an
    // absent item and left unticked causes no write.
    bool changed = combo->currentIndex() != storedNumber(QStringLiteral("ebc_in_charger"))
                   || toolValue != storedNumber(QStringLiteral("ebc_tool_supported"));
    for (int i = 0; i < ebcMaxima.size(); ++i)
        changed = changed || maxima.at(i) != setting(ebcMaxima.at(i).second);
    if (!changed)
        return true;
    const int inCharger = combo->currentIndex();
    return writeDevices([&] {
        if (!store(modifiedItem, QStringLiteral("1"))
            || !store(QStringLiteral("ebc_in_charger"), QString::number(inCharger)))
            return false;
        for (int i = 0; i < ebcMaxima.size(); ++i)
            if (!store(ebcMaxima.at(i).second, maxima.at(i)))
                return false;
        return store(QStringLiteral("ebc_tool_supported"), QString::number(toolValue));
    });
}

void Ombrel::updateData(ObjectDataBase::ChangeSet modification)
{
    // Only EnergyBus setting changes and a replaced project concern this page.
    if (modification.type != ObjectDataBase::EnergyBusSettingChanged
        && modification.type != ObjectDataBase::ProjectReplaced)
        return;
    if (mTreeUpdateEnabled) {
        mTree->clear();
        const int count = storedNumber(QStringLiteral("device_cnt"));
        for (int i = 1; i <= count; ++i) {
            const QString entry = setting(QStringLiteral("device_%1").arg(i));
            // Empty device_<i> items are skipped, so device_cnt may exceed the number of entries
            // shown.
            if (entry.isEmpty())
                continue;
            auto *item = new QTreeWidgetItem(QStringList{entry});
            item->setIcon(0, getDeviceIcon(entryClass(entry)));
            mTree->addTopLevelItem(item);
        }
        const QStringList physical{QStringLiteral("user_changeable"), QStringLiteral("manufacturer_functionality"),
                                   QStringLiteral("bootloader_support")};
        for (int row = 0; row < physical.size(); ++row)
            if (auto *combo = qobject_cast<QComboBox *>(mConfig->cellWidget(row, 1)))
                combo->setCurrentIndex(storedNumber(physical.at(row)) == 1 ? 1 : 0);
    }
    // A new project empties the virtual table, since an empty class shows no rows.
    if (modification.type == ObjectDataBase::ProjectReplaced)
        loadVirtualConf(0, QString());
}

void Ombrel::saveData()
{
    // Refreshes the tree and the physical values from the stored settings, as an EnergyBus change
    // would.
    const ObjectDataBase::ChangeSet change = BaseMainForm::lineChange(ObjectDataBase::EnergyBusSettingChanged, 0);
    updateData(change);
}

bool Ombrel::isPhysicalAttributeSet(int row) const
{
    const auto *combo = qobject_cast<QComboBox *>(mConfig->cellWidget(row, 1));
    // A missing combo box counts as not set.
    return combo && combo->currentIndex() == 1;
}

namespace {

// A list of failures for a box: the first ten, then how many more.
QString listed(const QStringList &items)
{
    constexpr int shownItems = 10;
    QStringList shown = items.mid(0, shownItems);
    if (items.size() > shownItems)
        shown << Ombrel::tr("(%n more)", nullptr, int(items.size() - shownItems));
    return shown.join(QLatin1Char('\n'));
}

} // namespace

void Ombrel::on_btnApply_clicked()
{
    // The project may be deleted while the review dialog runs; the QPointer lets the check before
    // takeOver see that.
    QPointer<ObjectDataBase> project = database;
    // Without row 0 of the physical table, the page is not built and there is nothing to apply.
    if (!project || !qobject_cast<QComboBox *>(mConfig->cellWidget(0, 1)))
        return;
    // The owner knows its own reasons, and this one too (isApplyRunning).
    if (mApplyCheck && !mApplyCheck())
        return;
    // Its review waits for an answer in an event loop that lets a second press through.
    if (mApplyRunning) {
        warn(tr("Apply cannot run now: the review of the Apply before is still open."));
        return;
    }
    // The objects are CANopen objects of line 0: a line that carries no CANopen would keep
    // them where no generator writes them.
    if (const QString refusal = lineRefusal(project); !refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    mApplyRunning = true;
    // Clears mApplyRunning on every return below.
    const auto ended = qScopeGuard([this] { mApplyRunning = false; });
    mTreeUpdateEnabled = false;
    // Values the project refused would be built as the old ones; the user has been told.
    if (!saveSelectedVirtualConf())
        return;
    resetDeviceCount();
    mFailures.clear();

    // Without the template or a place to build in, the comparison would offer an empty
    // dictionary, and accepting it would delete the project's objects.
    ObjectDataBase tpl;
    ObjectDataBase dst;
    QString failure;
    if (!tpl.openDataBase(mTemplatePath))
        failure = tr("Cannot apply configuration. The EnergyBus template database %1 cannot be opened.")
                      .arg(mTemplatePath);
    else if (!prepareResult(dst))
        failure = tr("Cannot apply configuration. The temporary project cannot be created: %1")
                      .arg(dst.getLastError());
    // The settings the Apply makes are made in dst, beside the project's own, so the review
    // shows them and nothing reaches the project before it is accepted.
    else if (!dst.rebuildSettingsTables(project))
        failure = tr("Cannot apply configuration. The project's settings cannot be copied into the temporary "
                     "project: %1")
                      .arg(dst.getLastError());
    if (!failure.isEmpty()) {
        mTreeUpdateEnabled = true;
        warn(failure);
        return;
    }
    // The same holds for a dictionary that lacks what a failed write should have put there:
    // Apply stops before the comparison, so nothing is merged or deleted and the reminder to
    // apply stays.
    const auto stoppedByFailures = [this]() {
        if (mFailures.isEmpty())
            return false;
        unsetCursor();
        mTreeUpdateEnabled = true;
        warn(tr("Cannot apply configuration. The EnergyBus objects could not be built, so nothing was taken "
                "into the project:\n%1")
                 .arg(listed(mFailures)));
        return true;
    };
    const auto storeIn = [this](ObjectDataBase *db, const QString &item, const QString &value) {
        return written(db->setEnergyBusSetting(item, value), db, tr("EnergyBus setting %1").arg(item));
    };

    // dst starts with the project's EnergyBus items, then takes the device list and the physical
    // values as the page shows them, including choices never saved.
    for (const QString &item : project->getEnergyBusSettingItems())
        storeIn(&dst, item, project->getEnergyBusSetting(item));
    QStringList entries;
    for (int i = 0; i < mTree->topLevelItemCount(); ++i)
        entries.append(mTree->topLevelItem(i)->text(0));
    storeIn(&dst, QStringLiteral("device_cnt"), QString::number(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        storeIn(&dst, QStringLiteral("device_%1").arg(i + 1), entries.at(i));
    const bool userChangeable = isPhysicalAttributeSet(0);
    const bool manufacturerFunctionality = isPhysicalAttributeSet(1);
    const bool firmwareUpdate = isPhysicalAttributeSet(2);
    const auto yesNo = [](bool yes) { return yes ? QStringLiteral("1") : QStringLiteral("0"); };
    storeIn(&dst, QStringLiteral("user_changeable"), yesNo(userChangeable));
    storeIn(&dst, QStringLiteral("manufacturer_functionality"), yesNo(manufacturerFunctionality));
    storeIn(&dst, QStringLiteral("bootloader_support"), yesNo(firmwareUpdate));

    setCursor(Qt::WaitCursor);
    // Repaints with the wait cursor while ignoring clicks and keys.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Helper::beginSubstitutionRun();
    addCommonObjects(&dst, &tpl);

    // Uses the last entry whose text contains "security dev", numbered by tree position. With none
    // present it stays 0, and sec_0_kind is read; securityIsExtension then has no effect because
    // no entry has securityClass.
    int securityEntry = 0;
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).contains(QLatin1String("security dev"), Qt::CaseInsensitive))
            securityEntry = i + 1;
    QStringList sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), &Ombrel::deviceEntryLessThan);
    mSecurityExtensionPosition = 255;
    // Kind 0 is "Extension", the first text of the security combo box.
    const bool securityIsExtension =
        (Helper::toUnsignedDecimal(project->getEnergyBusSetting(QStringLiteral("sec_%1_kind").arg(securityEntry)))
         & 0xFF)
        == 0;
    // The position is counted in sorted order from 1. With "EnergyBus Controller", "Battery" and
    // "Security Device/Extension" of kind 0, it is 3.
    for (int i = 0; i < sorted.size(); ++i)
        if (entryClass(sorted.at(i)) == securityClass && securityIsExtension)
            mSecurityExtensionPosition = uchar(i + 1);

    // The generation writes these anew; stale ones of removed classes must not stay behind
    // (the accepted merge drops from the project what dst no longer holds).
    for (const char *key : {"mcu", "ebc", "lmd", "hmi", "sec", "vc", "manup", "manua"}) {
        for (const QString &item : {QStringLiteral("int_offset_") + QLatin1String(key),
                                    QStringLiteral("ext_start_pos_") + QLatin1String(key)})
            written(dst.removeEnergyBusSetting(item), &dst, tr("EnergyBus setting %1").arg(item));
    }

    // Indexed by VDN, so slot 0 stays unused.
    mVirtualDevices.resize(entries.size() + 1);
    uchar vdn = 1;
    // A security extension gets no VDN of its own. In the example above, the EBC gets VDN 1 and
    // the battery VDN 2.
    for (int i = 0; i < sorted.size(); ++i) {
        if (i + 1 == mSecurityExtensionPosition) {
            qDebug() << "skip security extension at pos" << vdn;
            qDebug() << "mSecurityExtensionPosition == " << mSecurityExtensionPosition;
            continue;
        }
        addVDNObjects(&dst, &tpl, entryClass(sorted.at(i)), vdn);
        qDebug() << "addVDNObjects(, .," << entryClass(sorted.at(i)) << "at " << vdn;
        mVirtualDevices[vdn] = sorted.at(i);
        ++vdn;
    }
    const bool securityDevice = deviceCount(QStringLiteral("sec")) != 0;
    if (mSecurityExtensionPosition != 255 || securityDevice) {
        addSecExtension(&dst, &tpl, uchar(entries.size() + (securityDevice ? 1 : 0)));
        qDebug() << "addSecExtension";
    }
    const bool ebc = deviceCount(QStringLiteral("ebc")) != 0;
    if (ebc)
        addEBCStackSettings(&dst, &tpl);

    // Substitutes variables in every name and variable name from index 0x1000 on, and writes back
    // only sub-objects that changed.
    for (const quint16 index : dst.getIndexList(0, 0x1000)) {
        for (const quint8 subIndex : dst.getSubIndexList(0, index)) {
            ObjectDataBase::SUBINDEX_DATA_T sub;
            if (!dst.getSubIndex(0, index, subIndex, sub))
                continue;
            const QString name = Helper::substituteVariables(sub.name, index, subIndex, 0);
            const QString varname = Helper::substituteVariables(sub.varname, index, subIndex, 0);
            if (name == sub.name && varname == sub.varname)
                continue;
            sub.name = name;
            sub.varname = varname;
            written(dst.addSubIndex(0, index, subIndex, sub), &dst, subObjectText(index, subIndex));
        }
    }
    // Failures are checked before the EBC check, so broken objects are reported first.
    if (stoppedByFailures())
        return;

    // An EBC that allows security devices (low byte of ebc_max_sec_number not 0) needs a security
    // device or extension.
    if (ebc && !securityDevice && mSecurityExtensionPosition == 255
        && (Helper::toUnsignedDecimal(dst.getEnergyBusSetting(QStringLiteral("ebc_max_sec_number"))) & 0xFF) != 0) {
        unsetCursor();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        warn(tr("Cannot apply configuration. Add a security extension to the EBC in order to use security devices "
                "in the network."));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        mTreeUpdateEnabled = true;
        return;
    }

    // Each device's entry in the shared arrays carries its class name.
    QList<quint16> named;
    // Collects the template indices whose device_class is the string id of "", "act" or "sec".
    for (const char *key : {"", "act", "sec"})
        for (const quint16 index : tpl.getIndexListWhere(0, QStringLiteral("device_class"),
                                                         QString::number(tpl.getStringId(QLatin1String(key)))))
            named.append(index);
    for (const quint16 index : std::as_const(named)) {
        ObjectDataBase::INDEX_DATA_T record;
        // Only indices from 0x5FFF up that dst holds with fwsupported set are renamed.
        if (index < 0x5FFF || !dst.getIndex(0, index, record) || !record.fwsupported)
            continue;
        // Sub-index i takes the class of VDN i, at most up to 0xFF.
        for (int i = 1; i < mVirtualDevices.size() && i <= 0xFF; ++i) {
            ObjectDataBase::SUBINDEX_DATA_T sub;
            if (!dst.getSubIndex(0, index, quint8(i), sub))
                continue;
            sub.name = entryClass(mVirtualDevices.at(i));
            written(dst.addSubIndex(0, index, quint8(i), sub), &dst, subObjectText(index, quint8(i)));
        }
    }

    // Bits are added to 454: an EBC with user-changeable set gives 454 | 0x10000 | 0x1000000 |
    // 0x2000000, written as "0x030101c6".
    quint32 deviceType = 454;
    if (ebc)
        deviceType |= 0x10000;
    if (ebc || deviceCount(QStringLiteral("bat")) || deviceCount(QStringLiteral("mcu"))
        || deviceCount(QStringLiteral("manua")))
        deviceType |= 0x1000000;
    if (userChangeable)
        deviceType |= 0x2000000;
    if (manufacturerFunctionality)
        deviceType |= 0x4000000;
    // Absent, the device type starts from an empty sub-object.
    ObjectDataBase::SUBINDEX_DATA_T type;
    if (!dst.getSubIndex(0, 0x1000, 0, type))
        type = ObjectDataBase::SUBINDEX_DATA_T();
    type.defaultvalue = QStringLiteral("0x%1").arg(deviceType, 8, 16, QLatin1Char('0'));
    written(dst.addSubIndex(0, 0x1000, 0, type), &dst, subObjectText(0x1000, 0));

    // A missing 0x1F51 in the template is a failure, so the update object is not silently dropped
    // when requested.
    if (firmwareUpdate && !tpl.hasIndex(0, 0x1F51))
        mFailures.append(tr("%1: the EnergyBus template lacks it").arg(objectText(0x1F51)));
    else if (firmwareUpdate)
        written(dst.copyIndexFrom(&tpl, 0, 0x1F51, 0, 0x1F51, true), &dst, objectText(0x1F51));
    else
        written(dst.deleteIndex(0, 0x1F51), &dst, objectText(0x1F51));
    // Re-enabled before the review, so updates during and after it refresh the tree again.
    mTreeUpdateEnabled = true;

    // Sub-index 0 of arrays and records names the highest sub-index; the error history and
    // the receive mappings count their entries instead.
    for (const quint16 index : dst.getIndexList(0, 0x1000)) {
        if (index == 0x1003 || (index >= 0x1600 && index <= 0x17FF))
            continue;
        ObjectDataBase::INDEX_DATA_T record;
        const QList<quint8> subs = dst.getSubIndexList(0, index);
        if (subs.isEmpty() || !dst.getIndex(0, index, record)
            || (record.objecttype != CANopen::OC_ARRAY && record.objecttype != CANopen::OC_RECORD))
            continue;
        // Sub-index 0 takes the last listed sub-index: a list of 0, 1, 2 and 5 sets it to "5".
        written(dst.setSubIndexDefaultValue(0, index, 0, QString::number(subs.last())), &dst,
                subObjectText(index, 0));
    }
    // Settings are staged before the last failure check, so their failures stop Apply too.
    stageAcceptedSettings(&dst, ebc);
    if (stoppedByFailures())
        return;

    ProjectDiffDialog dialog;
    dialog.setDatabase(project);
    dialog.setOtherDatabase(&dst);
    dialog.setWizardMode(true);
    dialog.removeJ1939Tabs();
    dialog.removeRawCanTab();
    // The TPDO filter is turned on only when a manufacturer-specific device is present.
    if (deviceCount(QStringLiteral("manup")) || deviceCount(QStringLiteral("manua")))
        dialog.setTpdoFilter(true);
    dialog.updateObjectTree();
    // The settings the Apply brings are reviewed with its objects.
    dialog.updateGeneralSettingsTable();
    unsetCursor();
    // Takes over only if accepted and the project still exists.
    if (dialog.exec() == QDialog::Accepted && project)
        takeOver(project, &dst, dialog.isExpertMode());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString Ombrel::lineRefusal(ObjectDataBase *project)
{
    // A line carrying CANopen returns no refusal; otherwise the text names the line and what it
    // carries instead, for example "raw CAN".
    const LineType type = project->getLineType(line0);
    if (ProjectLines::carriesCANopen(type))
        return QString();
    if (type == LineType::Unknown)
        return tr("Cannot apply configuration. Line %1 has no protocol set; the EnergyBus objects need a line with "
                  "the protocol CANopen.")
            .arg(line0);
    const QString protocol = type == LineType::J1939 ? tr("J1939") : tr("raw CAN");
    return tr("Cannot apply configuration. Line %1 carries %2 without the protocol CANopen, which the EnergyBus "
              "objects need.")
        .arg(line0)
        .arg(protocol);
}

void Ombrel::stageAcceptedSettings(ObjectDataBase *dst, bool ebc)
{
    // These go into dst; takeOver copies into the project only the values that differ from it.
    const auto general = [this, dst](const QString &item, const QString &value) {
        written(dst->setGeneralSetting(item, value), dst, tr("setting %1").arg(item));
    };
    general(QStringLiteral("lss_supported"), QStringLiteral("1"));
    written(dst->setDescriptionSetting(QStringLiteral("LSS_Supported"), QStringLiteral("1"), line0), dst,
            tr("description setting %1").arg(QStringLiteral("LSS_Supported")));
    // An EBC makes the device NMT master. Without one, co_node_id becomes 255 only when no node id
    // is set, so an existing id is kept.
    if (ebc)
        general(QStringLiteral("nmtmaster"), QStringLiteral("1"));
    else if (dst->getGeneralSetting(QStringLiteral("co_node_id")).isEmpty())
        general(QStringLiteral("co_node_id"), QStringLiteral("255"));
}

// The configuration counts as applied only once its objects and settings are all in: a refused
// write undoes the others, leaves the reminder to apply standing and says which and why.
void Ombrel::takeOver(ObjectDataBase *project, ObjectDataBase *dst, bool expertMode)
{
    QString refused;
    QString reason;
    bool merged = true;
    // Keeps only the first refusal, and only while the merge has not failed, so the message names
    // the step that stopped the run.
    const auto step = [&](bool ok, ObjectDataBase *db, const QString &what) {
        if (!ok && refused.isEmpty() && merged) {
            refused = what;
            reason = db->getLastError();
        }
        return ok;
    };
    // dst started as a copy of the project's settings: where it differs, the Apply set it.
    const auto takeSettings = [&] {
        for (const QString &item : dst->getGeneralSettingItems()) {
            const QString value = dst->getGeneralSetting(item);
            if ((!project->hasGeneralSetting(item) || project->getGeneralSetting(item) != value)
                && !step(project->setGeneralSetting(item, value), project, item))
                return false;
        }
        for (const QString &item : dst->getDescriptionSettingItems()) {
            const QString value = dst->getDescriptionSetting(item, line0);
            if ((!project->hasDescriptionSetting(item, line0) || project->getDescriptionSetting(item, line0) != value)
                && !step(project->setDescriptionSetting(item, value, line0), project, item))
                return false;
        }
        return true;
    };
    // The merge copies dst's EnergyBus items; those the Apply dropped go from the project too.
    const auto dropStaleItems = [&] {
        for (const QString &item : project->getEnergyBusSettingItems())
            if (!dst->hasEnergyBusSetting(item) && !step(project->removeEnergyBusSetting(item), project, item))
                return false;
        return true;
    };
    // modifiedItem is set to "0" in dst before the merge. Returning false inside runInTransaction
    // undoes every write already made in the project. In expert mode, neither the merge nor
    // dropStaleItems runs here.
    const bool applied =
        step(dst->setEnergyBusSetting(modifiedItem, QStringLiteral("0")), dst, modifiedItem)
        && project->runInTransaction([&] {
               if (!expertMode && !project->mergeEnergyBusObjects(dst, line0)) {
                   merged = false;
                   reason = project->getLastError();
                   return false;
               }
               return (expertMode || dropStaleItems())
                      && step(project->setEnergyBusSetting(modifiedItem, QStringLiteral("0")), project, modifiedItem)
                      && takeSettings();
           });
    if (applied)
        return;
    // The reason falls back to the project's last error and then to a generic text, so the message
    // never ends empty.
    if (reason.isEmpty() && refused.isEmpty())
        reason = project->getLastError();
    if (reason.isEmpty())
        reason = tr("the project accepts no changes at the moment.");
    if (!merged)
        warn(tr("Cannot apply configuration. The objects could not be merged into the project: %1").arg(reason));
    else if (!refused.isEmpty())
        warn(tr("Cannot apply configuration. The setting %1 could not be stored, so nothing was taken into the "
                "project: %2")
                 .arg(refused, reason));
    else
        warn(tr("Cannot apply configuration. The project could not take the changes: %1").arg(reason));
}

// startBlinking only starts the timer; timerBlinkTimeout does the toggling.
void Ombrel::startBlinking()
{
    mBlinkTimer.start();
}

void Ombrel::stopBlinking()
{
    mBlinkTimer.stop();
    // Clears the style, so the button does not stay orange when stopped mid-blink.
    mApply->setStyleSheet(QString());
}

void Ombrel::timerBlinkTimeout()
{
    // Toggles every 500 ms between orange and no style, one full blink per second; any other style
    // sheet on the button is replaced.
    mApply->setStyleSheet(mApply->styleSheet().isEmpty() ? QStringLiteral("background-color: orange") : QString());
}
