/*
 * Edits a line's device description settings: bit rates, dummy mapping types, LSS and self start,
 * text fields, granularity, comment and additional sections. checkBoxes and lineEdits tie each
 * widget to its setting name and fix the order of loading and writing. updateData follows which
 * line the page shows in pageLine, and calls loadLine only on a removal, a description setting
 * change or a replaced project, never during a save. loadLine fills every widget and sets shown.
 * saveData writes only fields for which editedSinceLoad holds and reports all failures in one
 * message. The shown flag keeps saveData from writing widgets that hold another line's or
 * placeholder values.
 */
#include "devicedescriptionform.h"

#include "guihelper.h"
#include "helper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Setting names of the widgets that are in neither list and are read and written one by one.
const QString granularityItem = QStringLiteral("Granularity");
const QString commentItem = QStringLiteral("Comment");
const QString additionalItem = QStringLiteral("AdditionalSections");

QString flag(bool checked)
{
    // Check boxes are stored as "1" or "0". loadLine treats only an exact "1" as checked.
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}

// Only the low byte of the stored number counts: 0 static, 1 bit-wise, anything else byte-wise.
int granularityComboIndex(const QString &stored)
{
    // A stored number 257 keeps 1 after the mask and selects index 1 ("1"). Any low byte other
    // than 0 or 1 selects "8".
    const quint64 value = Helper::toUInt64(stored) & 0xFF;
    return value == 0 ? 0 : value == 1 ? 1 : 2;
}

} // namespace

DeviceDescriptionForm::DeviceDescriptionForm(QWidget *parent)
    : BaseMainForm(parent)
{
    buildWidgets();
    // Runs after buildWidgets, so btnResetChanges already carries its object name and
    // on_btnResetChanges_clicked gets connected.
    QMetaObject::connectSlotsByName(this);
}

DeviceDescriptionForm::~DeviceDescriptionForm() = default;

QCheckBox *DeviceDescriptionForm::addCheckBox(const QString &item, const QString &objectName, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(objectName);
    // Append order is the order loadLine fills and saveData writes these settings.
    checkBoxes.append({item, box});
    return box;
}

QLineEdit *DeviceDescriptionForm::addLineEdit(const QString &item, const QString &objectName)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    lineEdits.append({item, edit});
    return edit;
}

void DeviceDescriptionForm::buildWidgets()
{
    setWindowTitle(tr("Form"));
    // Created in the order they are written.
    QCheckBox *cb_10 = addCheckBox(QStringLiteral("BaudRate_10"), QStringLiteral("cb_10"), tr("10 kbit/s"));
    QCheckBox *cb_20 = addCheckBox(QStringLiteral("BaudRate_20"), QStringLiteral("cb_20"), tr("20 kbit/s"));
    QCheckBox *cb_50 = addCheckBox(QStringLiteral("BaudRate_50"), QStringLiteral("cb_50"), tr("50 kbit/s"));
    QCheckBox *cb_125 = addCheckBox(QStringLiteral("BaudRate_125"), QStringLiteral("cb_125"), tr("125 kbit/s"));
    QCheckBox *cb_250 = addCheckBox(QStringLiteral("BaudRate_250"), QStringLiteral("cb_250"), tr("250 kbit/s"));
    QCheckBox *cb_500 = addCheckBox(QStringLiteral("BaudRate_500"), QStringLiteral("cb_500"), tr("500 kbit/s"));
    QCheckBox *cb_800 = addCheckBox(QStringLiteral("BaudRate_800"), QStringLiteral("cb_800"), tr("800 kbit/s"));
    QCheckBox *cb_1000 = addCheckBox(QStringLiteral("BaudRate_1000"), QStringLiteral("cb_1000"), tr("1000 kbit/s"));
    QCheckBox *cbbool = addCheckBox(QStringLiteral("Dummy0001"), QStringLiteral("cbbool"), tr("BOOLEAN"));
    QCheckBox *cbi8 = addCheckBox(QStringLiteral("Dummy0002"), QStringLiteral("cbi8"), tr("INTEGER8"));
    QCheckBox *cbi16 = addCheckBox(QStringLiteral("Dummy0003"), QStringLiteral("cbi16"), tr("INTEGER16"));
    QCheckBox *cbi32 = addCheckBox(QStringLiteral("Dummy0004"), QStringLiteral("cbi32"), tr("INTEGER32"));
    QCheckBox *cbu8 = addCheckBox(QStringLiteral("Dummy0005"), QStringLiteral("cbu8"), tr("UNSIGNED8"));
    QCheckBox *cbu16 = addCheckBox(QStringLiteral("Dummy0006"), QStringLiteral("cbu16"), tr("UNSIGNED16"));
    QCheckBox *cbu32 = addCheckBox(QStringLiteral("Dummy0007"), QStringLiteral("cbu32"), tr("UNSIGNED32"));
    QCheckBox *cb_lss = addCheckBox(QStringLiteral("LSS_Supported"), QStringLiteral("cb_lss"), tr("LSS"));
    QCheckBox *cb_selfstart =
        addCheckBox(QStringLiteral("SelfStarting"), QStringLiteral("cb_selfstart"), tr("Self Starting"));
    // Placeholders until the first load replaces them.
    cb_125->setChecked(true);

    auto *bitRates = new QGroupBox(tr("Bit rates"), this);
    auto *bitRateGrid = new QGridLayout(bitRates);
    // Each inner list is one grid row, so the first column reads 10, 20, 50 from top to bottom.
    const QList<QList<QCheckBox *>> bitRateRows = {{cb_10, cb_125, cb_800}, {cb_20, cb_250, cb_1000}, {cb_50, cb_500}};
    for (int row = 0; row < bitRateRows.size(); ++row)
        for (int column = 0; column < bitRateRows[row].size(); ++column)
            bitRateGrid->addWidget(bitRateRows[row][column], row, column);

    auto *misc = new QGroupBox(tr("Misc"), this);
    auto *miscGrid = new QGridLayout(misc);
    miscGrid->addWidget(cb_lss, 0, 0, 1, 2);
    miscGrid->addWidget(cb_selfstart, 1, 0, 1, 2);
    label_3 = new QLabel(tr("XDD language:"), misc);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setEnabled(false);
    // A disabled single-entry box that neither loadLine nor saveData touches.
    comboBox = new QComboBox(misc);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->addItem(QStringLiteral("en"));
    comboBox->setAccessibleName(tr("XDD language"));
    comboBox->setEnabled(false);
    miscGrid->addWidget(label_3, 2, 0);
    miscGrid->addWidget(comboBox, 2, 1);
    const struct
    {
        QString item, objectName, label, name;
    } texts[] = {
        {QStringLiteral("VendorName"), QStringLiteral("edtVendor"), tr("Vendor Name:"), tr("Vendor Name")},
        {QStringLiteral("ProductName"), QStringLiteral("edtProduct"), tr("Product Name:"), tr("Product Name")},
        {QStringLiteral("OrderCode"), QStringLiteral("edtOrderCode"), tr("OrderCode"), tr("OrderCode")},
        {QStringLiteral("FileVersion"), QStringLiteral("edtFileVersion"), tr("FileVersion"), tr("FileVersion")},
        {QStringLiteral("FileRevision"), QStringLiteral("edtFileRevision"), tr("FileRevision"), tr("FileRevision")},
        {QStringLiteral("CreatedBy"), QStringLiteral("edtCreatedBy"), tr("CreatedBy"), tr("CreatedBy")},
        {QStringLiteral("ModifiedBy"), QStringLiteral("edtModifiedBy"), tr("ModifiedBy"), tr("ModifiedBy")},
    };
    // Rows 0 to 2 hold LSS, self start and the language. Afterwards row is the first free row,
    // used for granularity.
    int row = 3;
    for (const auto &text : texts) {
        auto *label = new QLabel(text.label, misc);
        QLineEdit *edit = addLineEdit(text.item, text.objectName);
        edit->setAccessibleName(text.name);
        label->setBuddy(edit);
        miscGrid->addWidget(label, row, 0);
        miscGrid->addWidget(edit, row, 1);
        ++row;
    }
    // Written in this order; shown in the order above.
    const QStringList writeOrder = {QStringLiteral("VendorName"),  QStringLiteral("ProductName"),
                                    QStringLiteral("CreatedBy"),   QStringLiteral("ModifiedBy"),
                                    QStringLiteral("FileVersion"), QStringLiteral("FileRevision"),
                                    QStringLiteral("OrderCode")};
    // Reorders only the list. The widgets keep their grid positions. Every item appears in
    // writeOrder with a distinct index, so the unstable sort still gives one fixed order.
    std::sort(lineEdits.begin(), lineEdits.end(), [&writeOrder](const auto &a, const auto &b) {
        return writeOrder.indexOf(a.first) < writeOrder.indexOf(b.first);
    });
    auto *granularityLabel = new QLabel(tr("Granularity"), misc);
    cbGranularity = new QComboBox(misc);
    cbGranularity->setObjectName(QStringLiteral("cbGranularity"));
    // The three entries line up with granularityComboIndex's 0, 1 and 2. saveData writes
    // currentText, so the written value is always one of these texts.
    cbGranularity->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("8")});
    cbGranularity->setAccessibleName(tr("Granularity"));
    granularityLabel->setBuddy(cbGranularity);
    const QString granularityTip = tr("<html><body><p>0 .. static mapping</p>"
                                      "<p><i>1 .. dynamic mapping(bit wise)</i></p>"
                                      "<p>8 .. dynamic mapping (byte wise)</p></body></html>");
    granularityLabel->setToolTip(granularityTip);
    cbGranularity->setToolTip(granularityTip);
    miscGrid->addWidget(granularityLabel, row, 0);
    miscGrid->addWidget(cbGranularity, row, 1);
    // Stretch below the last used row keeps the fields packed at the top.
    miscGrid->setRowStretch(row + 1, 1);

    auto *additional = new QGroupBox(tr("Additional"), this);
    auto *additionalLayout = new QVBoxLayout(additional);
    auto *tabs = new QTabWidget(additional);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    plainTextEdit = new QPlainTextEdit(tabs);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setAccessibleName(tr("Comment"));
    plainTextEdit->setTabChangesFocus(true);
    // Placeholder text that loadLine overwrites with the stored comment.
    plainTextEdit->setPlainText(QStringLiteral("powered by vorlin' Stack"));
    teAdditional = new QPlainTextEdit(tabs);
    teAdditional->setObjectName(QStringLiteral("teAdditional"));
    teAdditional->setAccessibleName(tr("Additional Sections"));
    teAdditional->setTabChangesFocus(true);
    teAdditional->setToolTip(tr("This text entry can be used to specific additional sections that are located at "
                                "the bottom of the EDS file. E.g. ModuleInfo or similar"));
    tabs->addTab(plainTextEdit, tr("Comment"));
    tabs->addTab(teAdditional, tr("Additional Sections"));
    tabs->setCurrentIndex(0);
    additionalLayout->addWidget(tabs);

    auto *dummies = new QGroupBox(tr("Dummy Mapping"), this);
    auto *dummyGrid = new QGridLayout(dummies);
    const QList<QList<QCheckBox *>> dummyRows = {{cbu8, cbi8, cbbool}, {cbu16, cbi16}, {cbu32, cbi32}};
    for (int r = 0; r < dummyRows.size(); ++r)
        for (int column = 0; column < dummyRows[r].size(); ++column)
            dummyGrid->addWidget(dummyRows[r][column], r, column);

    btnResetChanges = new QPushButton(tr("Reset Changes"), this);
    btnResetChanges->setObjectName(QStringLiteral("btnResetChanges"));

    auto *left = new QVBoxLayout;
    left->addWidget(bitRates, 1);
    left->addWidget(misc, 2);
    auto *resetRow = new QHBoxLayout;
    resetRow->addWidget(btnResetChanges);
    resetRow->addStretch();
    left->addLayout(resetRow);
    auto *right = new QVBoxLayout;
    right->addWidget(additional, 2);
    right->addWidget(dummies, 1);
    auto *grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
}

void DeviceDescriptionForm::updateData(ObjectDataBase::ChangeSet modification)
{
    const quint8 lineBefore = pageLine;
    switch (modification.type) {
    case ObjectDataBase::NodeRemoved:
        if (modification.line == pageLine)
            pageLine = 0;
        break;
    case ObjectDataBase::ProjectReplaced:
        // A new project is shown from its first line: the old line may not exist in it, and
        // what the page holds belongs to the old project.
        pageLine = modification.line;
        break;
    default:
        // Changes of other lines are ignored entirely, including the shown check.
        if (modification.line != pageLine)
            return;
        break;
    }
    // On a line switch shown is cleared first, so nothing can be saved from the old line's widgets
    // before loadLine has run.
    if (pageLine != lineBefore)
        shown = false;
    // Mid-save reloads are skipped because the page's own writes can announce changes. Reloading
    // then would replace widget values that still have to be written.
    if (!database || saving)
        return;
    // Other changes of the shown line leave the widgets and any unsaved edits alone.
    if (modification.type != ObjectDataBase::NodeRemoved && modification.type != ObjectDataBase::DescriptionSettingChanged
        && modification.type != ObjectDataBase::ProjectReplaced)
        return;
    loadLine();
}

void DeviceDescriptionForm::loadLine()
{
    database->setCurrentLine(pageLine);
    const auto read = [this](const QString &item) { return database->getDescriptionSetting(item, pageLine); };
    // The exact string "1" is required, so an empty or missing setting shows as unchecked.
    for (const auto &[item, box] : std::as_const(checkBoxes))
        box->setChecked(read(item) == QLatin1String("1"));
    cbGranularity->setCurrentIndex(granularityComboIndex(read(granularityItem)));
    for (const auto &[item, edit] : std::as_const(lineEdits))
        edit->setText(read(item));
    plainTextEdit->setPlainText(read(commentItem));
    teAdditional->setPlainText(read(additionalItem));
    // Only now may saveData write, because every widget holds this line's values.
    shown = true;
    takeShownAsLoaded();
}

void DeviceDescriptionForm::saveData()
{
    // Nothing shown belongs to a line the project no longer has.
    if (!database || !shown || !database->hasNode(pageLine))
        return;
    // No early return follows before saving is cleared again, so updateData can never stay blocked
    // after a save.
    saving = true;
    // Fixed for the whole save: a line removal announced while a write waits moves the page.
    const quint8 line = pageLine;
    database->setCurrentLine(line);
    QStringList failed;
    QString reason;
    // Only the fields the user edited since the line was loaded.
    const auto write = [&](const QString &item, const QString &value) {
        const QString field = lineKey(item, line);
        if (!editedSinceLoad(field, value))
            return;
        // On success the value becomes the loaded one for this field.
        if (database->setDescriptionSetting(item, value, line)) {
            takeAsLoaded(field, value);
        } else {
            // Writing continues after a failure, so every edited field is attempted. reason keeps
            // only the last failing write's error.
            failed.append(item);
            reason = database->getLastError();
        }
    };
    for (const auto &[item, box] : std::as_const(checkBoxes))
        write(item, flag(box->isChecked()));
    for (const auto &[item, edit] : std::as_const(lineEdits))
        write(item, edit->text());
    write(granularityItem, cbGranularity->currentText());
    write(commentItem, plainTextEdit->toPlainText());
    write(additionalItem, teAdditional->toPlainText());
    saving = false;
    // One message for all failures, shown after saving is cleared.
    if (!failed.isEmpty())
        reportFailedWrites(line, failed, reason);
}

void DeviceDescriptionForm::reportFailedWrites(quint8 line, const QStringList &items, const QString &reason)
{
    // The same line, items and reason also go to the warning log.
    qWarning() << Q_FUNC_INFO << line << items << reason;
    GuiHelper::showMessageBox(
        this, QCoreApplication::applicationName() + QStringLiteral("  ") + QCoreApplication::applicationVersion(),
        tr("The device description of line %1 could not be saved completely.").arg(line),
        tr("Not written: %1.\n%2").arg(items.join(QStringLiteral(", ")), reason), QMessageBox::Ok,
        QMessageBox::Warning);
}

void DeviceDescriptionForm::handleExpertMode(bool exportModeActive)
{
    // 250 kbit/s and LSS are what a user commonly sets; the rest only in expert mode.
    static const QStringList expertItems = {
        QStringLiteral("BaudRate_10"),  QStringLiteral("BaudRate_20"),  QStringLiteral("BaudRate_50"),
        QStringLiteral("BaudRate_125"), QStringLiteral("BaudRate_500"), QStringLiteral("BaudRate_800"),
        QStringLiteral("BaudRate_1000"), QStringLiteral("SelfStarting")};
    // Dummy mapping boxes, 250 kbit/s and LSS stay untouched. Disabling a box keeps its value,
    // which is still saved.
    for (const auto &[item, box] : std::as_const(checkBoxes))
        if (expertItems.contains(item))
            box->setEnabled(exportModeActive);
}

void DeviceDescriptionForm::lineHandle(uchar currentLine)
{
    // Saves the old line before pageLine moves. A differing line clears shown, and updateData then
    // reloads the new line when the change set names it and no save is running.
    saveData();
    if (pageLine != currentLine)
        shown = false;
    pageLine = currentLine;
    const ObjectDataBase::ChangeSet change = BaseMainForm::lineChange(ObjectDataBase::DescriptionSettingChanged, currentLine);
    updateData(change);
}

void DeviceDescriptionForm::on_btnResetChanges_clicked()
{
    // Discards unsaved edits by reloading through updateData, so the no-database and mid-save
    // guards still apply.
    const ObjectDataBase::ChangeSet change = BaseMainForm::lineChange(ObjectDataBase::DescriptionSettingChanged, pageLine);
    updateData(change);
}
