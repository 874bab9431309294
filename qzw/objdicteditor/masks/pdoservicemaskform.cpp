/*
 * Provides the service creator form that makes the communication and mapping objects of one or
 * more receive or transmit PDOs or MPDOs. loadData fills the transmission types, offering the
 * synchronous ones only when the line has object 0x1005. The type, check box and timer slots keep
 * the fields' enabled states consistent through updateEnabling. For each requested PDO, saveData
 * copies the template pair inside the ServiceTemplate's own database and adjusts it there with
 * preparePdoObjects. It then copies both objects into the project line and writes the transmission
 * type there directly.
 */
#include "pdoservicemaskform.h"

#include "servicetemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The mapping object of a PDO sits mappingOffset above its communication object, so 0x1400 pairs
// with 0x1600 and 0x1800 with 0x1A00; any index below tpdoCommunication counts as receive.
constexpr quint16 rpdoCommunication = 0x1400;
constexpr quint16 tpdoCommunication = 0x1800;
constexpr quint16 mappingOffset = 0x200;
// Upper bound accepted by the validator of edtSyncCounter.
constexpr int syncStartMax = 240;
// Milliseconds that labelMapping and cbMapping stay disabled after the PDO type changes.
constexpr int mappingLockMs = 100;

// The mapping kinds as item data of cbMapping; its captions are translated.
const QString staticMapping = QStringLiteral("static");
const QString dynamicMapping = QStringLiteral("dynamic");
const QString damMapping = QStringLiteral("DAM");
const QString samMapping = QStringLiteral("SAM");

// Transmission types: value 0..240 synchronous, 253..255 RTR and event driven.
QString transmissionTypeText(int value)
{
    // Values 4..240 take the default branch, which builds the caption from the number itself.
    switch (value) {
    case 0:
        return QStringLiteral("0 - synchronous (acyclic)");
    case 1:
        return QStringLiteral("1 - synchronous (cyclic every SYNC)");
    case 2:
        return QStringLiteral("2 - synchronous (cyclic every 2nd SYNC)");
    case 3:
        return QStringLiteral("3 - synchronous (cyclic every 3rd SYNC)");
    case 253:
        return QStringLiteral("253 - RTR-only (event-driven)");
    case 254:
        return QStringLiteral("254 - event-driven (manufacturer-specific)");
    case 255:
        return QStringLiteral("255 - event-driven (profile specific)");
    default:
        return PDOServiceMaskForm::tr("%1 - synchronous (cyclic every %1th SYNC)").arg(value);
    }
}

} // namespace

PDOServiceMaskForm::PDOServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
{
    buildWidgets();
    QMetaObject::connectSlotsByName(this);
}

PDOServiceMaskForm::~PDOServiceMaskForm() = default;

void PDOServiceMaskForm::buildWidgets()
{
    setObjectName(QStringLiteral("PDOServiceMaskForm"));
    resize(499, 643);
    setWindowTitle(tr("Form"));
    // The grid has five equally stretched columns; each labelled call puts the caption at the
    // given column and the field one column to its right.
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int column = 0; column < 5; ++column)
        grid->setColumnStretch(column, 1);
    auto labelled = [this, grid](int row, int column, const QString &caption, const QString &labelName,
                                 QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setObjectName(labelName);
        label->setBuddy(field);
        // The caption minus surrounding blanks and colons becomes the field's accessible name,
        // e.g. "PDO Type:" gives "PDO Type".
        field->setAccessibleName(caption.trimmed().remove(QLatin1Char(':')));
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
        return label;
    };

    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->addItems({tr("Receive PDO"), tr("Transmit PDO"), tr("Receive MPDO"), tr("Transmit MPDO")});
    labelled(0, 0, tr("PDO Type:"), QStringLiteral("label"), cbType);

    edtNumber = new QLineEdit(QStringLiteral("1"), this);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    edtNumber->setToolTip(tr("PDO Number"));
    edtNumber->setInputMethodHints(Qt::ImhDigitsOnly);
    labelled(1, 0, tr("PDO number:"), QStringLiteral("label_2"), edtNumber);
    spCount = new QSpinBox(this);
    spCount->setObjectName(QStringLiteral("spCount"));
    spCount->setRange(1, maxPdoNumber);
    spCount->setToolTip(tr("Number of PDOs to be created at once."));
    labelled(1, 2, tr("PDO count:"), QStringLiteral("label_3"), spCount);

    cbMapping = new QComboBox(this);
    cbMapping->setObjectName(QStringLiteral("cbMapping"));
    cbMapping->addItem(tr("static"), staticMapping);
    cbMapping->addItem(tr("dynamic"), dynamicMapping);
    labelMapping = labelled(3, 0, tr("Mapping: "), QStringLiteral("labelMapping"), cbMapping);

    cbTranstype = new QComboBox(this);
    cbTranstype->setObjectName(QStringLiteral("cbTranstype"));
    labelled(4, 0, tr("Transmission Type:"), QStringLiteral("label_5"), cbTranstype);

    // Puts a check box in column 0 and its field in column 1, both named after the caption; the
    // slots and updateEnabling tie the field to the box.
    auto checked = [this, grid](int row, const QString &caption, const QString &boxName, QWidget *field) {
        auto *box = new QCheckBox(caption, this);
        box->setObjectName(boxName);
        box->setAccessibleName(caption);
        field->setAccessibleName(caption);
        grid->addWidget(box, row, 0);
        grid->addWidget(field, row, 1);
        return box;
    };
    // A 16-bit range in milliseconds; preparePdoObjects stores the inhibit time tenfold.
    spInhits = new QSpinBox(this);
    spInhits->setObjectName(QStringLiteral("spInhits"));
    spInhits->setRange(0, 65535);
    spInhits->setSuffix(tr(" ms"));
    cbInhibit = checked(5, tr("Inhibit Time"), QStringLiteral("cbInhibit"), spInhits);
    spEvent = new QSpinBox(this);
    spEvent->setObjectName(QStringLiteral("spEvent"));
    spEvent->setRange(0, 65535);
    spEvent->setSuffix(tr(" ms"));
    cbEvent = checked(6, tr("Event Timer"), QStringLiteral("cbEvent"), spEvent);
    edtSyncCounter = new QLineEdit(QStringLiteral("0"), this);
    edtSyncCounter->setObjectName(QStringLiteral("edtSyncCounter"));
    edtSyncCounter->setValidator(new QIntValidator(0, syncStartMax, edtSyncCounter));
    // Both sync controls start disabled; only on_cbType_activated enables the check box, and only
    // for a transmit type.
    edtSyncCounter->setEnabled(false);
    chSyncCounter = checked(7, tr("Sync Counter"), QStringLiteral("chSyncCounter"), edtSyncCounter);
    chSyncCounter->setEnabled(false);
    // Replaces the accessible name that checked gave, so the field is not announced with the box's
    // caption.
    edtSyncCounter->setAccessibleName(tr("SYNC start value"));

    layout->addLayout(grid);
    layout->addStretch();
}

bool PDOServiceMaskForm::isEnergyBusEdition()
{
    // Compares against one fixed application name; that edition fixes the transmission type at 255
    // and locks the optional fields unless expertFlag is set.
    return QCoreApplication::applicationName() == QLatin1String("EnergyBus Ombrel");
}

bool PDOServiceMaskForm::isReceive() const
{
    return cbType->currentIndex() == ReceivePDO || cbType->currentIndex() == ReceiveMPDO;
}

bool PDOServiceMaskForm::loadData()
{
    // Cleared first so that a repeated loadData does not append the types twice.
    cbTranstype->clear();
    // The synchronous types need the SYNC of the line.
    if (database && database->hasIndex(line, 0x1005))
        for (int value = 0; value <= 240; ++value)
            cbTranstype->addItem(transmissionTypeText(value), value);
    for (int value : {253, 254, 255})
        cbTranstype->addItem(transmissionTypeText(value), value);
    // Selects 254, the second-to-last item: with SYNC there are 241 + 3 items and index 242 is
    // 254; without SYNC, index 1 of three is 254.
    cbTranstype->setCurrentIndex(cbTranstype->count() - 2);

    if (isEnergyBusEdition()) {
        cbTranstype->setCurrentIndex(cbTranstype->count() - 1);
        if (!expertFlag) {
            cbInhibit->setChecked(false);
            cbEvent->setChecked(false);
            chSyncCounter->setChecked(false);
        }
        for (QWidget *field : {static_cast<QWidget *>(cbTranstype), static_cast<QWidget *>(cbInhibit),
                               static_cast<QWidget *>(cbEvent), static_cast<QWidget *>(chSyncCounter)})
            field->setEnabled(expertFlag);
    }
    // Runs after the possible disabling, so a time field whose check box was disabled is disabled
    // too.
    updateEnabling();
    return true;
}

void PDOServiceMaskForm::updateEnabling()
{
    // A field needs its box both checked and enabled, so disabling a box disables its field even
    // when the box stays checked.
    spInhits->setEnabled(cbInhibit->isChecked() && cbInhibit->isEnabled());
    spEvent->setEnabled(cbEvent->isChecked() && cbEvent->isEnabled());
    edtSyncCounter->setEnabled(chSyncCounter->isChecked() && chSyncCounter->isEnabled());
}

void PDOServiceMaskForm::on_cbInhibit_toggled(bool)
{
    updateEnabling();
}

void PDOServiceMaskForm::on_cbEvent_toggled(bool)
{
    updateEnabling();
}

void PDOServiceMaskForm::on_chSyncCounter_toggled(bool)
{
    updateEnabling();
}

void PDOServiceMaskForm::on_cbMapping_activated(int)
{
}

void PDOServiceMaskForm::on_cbType_activated(int)
{
    // Runs only on a user's choice, unlike on_cbType_currentIndexChanged, which also fires when
    // the index is set by code.
    typeChosen = true;
    // Receive PDOs have no SYNC start value.
    if (isReceive()) {
        // Unchecked before disabling, so updateEnabling also disables edtSyncCounter; saveData
        // ignores the sync box for receive types anyway.
        chSyncCounter->setChecked(false);
        chSyncCounter->setEnabled(false);
        if (isEnergyBusEdition() && !expertFlag) {
            cbTranstype->setCurrentIndex(cbTranstype->count() - 1);
            for (QCheckBox *box : {cbInhibit, cbEvent})
                box->setChecked(false);
            for (QWidget *field : {static_cast<QWidget *>(cbTranstype), static_cast<QWidget *>(cbInhibit),
                                   static_cast<QWidget *>(cbEvent)})
                field->setEnabled(false);
        }
    } else {
        // Transmit types may carry a SYNC start value; the box is enabled but left unchecked.
        chSyncCounter->setEnabled(true);
        if (isEnergyBusEdition())
            for (QWidget *field : {static_cast<QWidget *>(cbTranstype), static_cast<QWidget *>(cbInhibit),
                                   static_cast<QWidget *>(cbEvent)})
                field->setEnabled(true);
    }
    updateEnabling();
}

void PDOServiceMaskForm::on_cbType_currentIndexChanged(int index)
{
    // The two cbMapping items keep their positions but change text and data, so saveData's
    // currentData yields DAM or SAM for an MPDO type and static or dynamic otherwise.
    const bool mpdo = index == ReceiveMPDO || index == TransmitMPDO;
    labelMapping->setText(mpdo ? tr("MPDO Mode:") : tr("Mapping:"));
    cbMapping->setItemText(0, mpdo ? tr("DAM") : tr("static"));
    cbMapping->setItemData(0, mpdo ? damMapping : staticMapping);
    cbMapping->setItemText(1, mpdo ? tr("SAM") : tr("dynamic"));
    cbMapping->setItemData(1, mpdo ? samMapping : dynamicMapping);
    // A short lock shows the user that the mapping choice changed its meaning; a timer, not a
    // local event loop, so nothing re-enters meanwhile.
    labelMapping->setEnabled(false);
    cbMapping->setEnabled(false);
    // With this as context, the timer does not call the lambda once the form is destroyed.
    QTimer::singleShot(mappingLockMs, this, [this]() {
        labelMapping->setEnabled(true);
        cbMapping->setEnabled(true);
    });
}

QString PDOServiceMaskForm::cobIdText(quint16 communicationIndex)
{
    // For example 0x1402 gives "$NODEID+0x400", 0x1801 gives "$NODEID+0x280", and 0x1404 or 0x1804
    // gives "0x80000000".
    switch (communicationIndex) {
    case 0x1400:
        return QStringLiteral("$NODEID+0x200");
    case 0x1401:
        return QStringLiteral("$NODEID+0x300");
    case 0x1402:
        return QStringLiteral("$NODEID+0x400");
    case 0x1403:
        return QStringLiteral("$NODEID+0x500");
    case 0x1800:
        return QStringLiteral("$NODEID+0x180");
    case 0x1801:
        return QStringLiteral("$NODEID+0x280");
    case 0x1802:
        return QStringLiteral("$NODEID+0x380");
    case 0x1803:
        return QStringLiteral("$NODEID+0x480");
    default:
        return QStringLiteral("0x80000000");
    }
}

void PDOServiceMaskForm::preparePdoObjects(ObjectDataBase *templateDb, quint16 communicationIndex,
                                           const QString &mapping, int entries, bool inhibit, bool event,
                                           bool sync)
{
    constexpr quint8 tl = ServiceTemplate::templateLine;
    // For example 0x1803 gives mapping index 0x1A03.
    const quint16 mappingIndex = communicationIndex + mappingOffset;
    const bool receive = communicationIndex < tpdoCommunication;

    // Values go into sub-objects the template object has; a missing one is skipped.
    auto setValue = [templateDb](quint16 index, quint8 sub, const QString &value) {
        if (templateDb->hasSubIndex(tl, index, sub))
            (void)templateDb->setSubIndexDefaultValue(tl, index, sub, value);
    };
    auto dropSub = [templateDb](quint16 index, quint8 sub) {
        if (templateDb->hasSubIndex(tl, index, sub))
            (void)templateDb->deleteSubIndex(tl, index, sub);
    };

    // Defaults are those of static mapping: entry count 0, read-only constant count,
    // implementation 1.
    QString count = QStringLiteral("0");
    QString access = QStringLiteral("const");
    quint8 implementation = 1;
    bool keepFirstEntry = false;
    // Dynamic mapping makes the count writable; saveData passes entries 0, so the count text is
    // "0".
    if (mapping == dynamicMapping) {
        count = ServiceTemplate::decimalText(quint64(entries));
        access = QStringLiteral("rw");
        implementation = 0;
    } else if (mapping == damMapping) {
        count = QStringLiteral("0xff");
        keepFirstEntry = !receive;
    } else if (mapping == samMapping) {
        count = QStringLiteral("0xfe");
    }
    if (!keepFirstEntry)
        dropSub(mappingIndex, 1);
    // Sub-index 0 is read, changed in three fields and stored back whole with addSubIndex; a
    // template without it stays unchanged.
    ObjectDataBase::SUBINDEX_DATA_T countRecord;
    if (templateDb->getSubIndex(tl, mappingIndex, 0, countRecord)) {
        countRecord.defaultvalue = count;
        countRecord.accesstype = access;
        countRecord.implementation = implementation;
        (void)templateDb->addSubIndex(tl, mappingIndex, 0, countRecord);
    }

    setValue(communicationIndex, 1, cobIdText(communicationIndex));
    // The spin box holds milliseconds, the stored value is ten times that, e.g. 5 ms becomes "50".
    if (inhibit)
        setValue(communicationIndex, 3, ServiceTemplate::decimalText(quint64(spInhits->value()) * 10));
    else
        dropSub(communicationIndex, 3);
    if (event)
        setValue(communicationIndex, 5, ServiceTemplate::decimalText(quint64(spEvent->value())));
    else
        dropSub(communicationIndex, 5);
    if (sync) {
        const QString start = edtSyncCounter->text().trimmed();
        // An empty start field is stored as "0".
        setValue(communicationIndex, 6, start.isEmpty() ? QStringLiteral("0") : start);
    } else {
        dropSub(communicationIndex, 6);
    }
    // Sub-index 0 names the highest sub-index kept, e.g. inhibit and event without sync gives 5,
    // nothing optional gives 2.
    const int highest = sync ? 6 : event ? 5 : inhibit ? 3 : 2;
    setValue(communicationIndex, 0, ServiceTemplate::decimalText(quint64(highest)));
}

bool PDOServiceMaskForm::saveData()
{
    if (!database)
        return false;
    const bool receive = isReceive();
    const QString mapping = cbMapping->currentData().toString();
    const QString numberText = edtNumber->text().trimmed();
    bool numberOk = false;
    // "0x1A" parses as hex to 26 and "12" as decimal to 12; "1A" fails the decimal parse and is
    // refused below.
    const uint number = numberText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                            ? numberText.mid(2).toUInt(&numberOk, 16)
                            : numberText.toUInt(&numberOk, 10);
    const int transmissionType = cbTranstype->currentData().toInt();
    const bool inhibit = cbInhibit->isChecked();
    const bool event = cbEvent->isChecked();
    // A SYNC start value is written only for transmit PDOs, whatever the hidden check box state.
    const bool sync = chSyncCounter->isChecked() && !receive;
    const int count = spCount->value();

    // Every PDO must stay inside the communication and mapping ranges of its direction.
    if (!numberOk || number < 1 || number > uint(maxPdoNumber)) {
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("PDO number: %1 is not a number from 1 to %2.").arg(numberText).arg(maxPdoNumber));
        return false;
    }
    // For example number 510 with count 5 ends at 514 > 512; the message then reports that at most
    // 3 can be created from 510.
    if (number + uint(count) - 1 > uint(maxPdoNumber)) {
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("PDO count: PDOs %1 to %2 reach beyond PDO %3; at most %4 can be created from PDO %1.")
                                 .arg(number)
                                 .arg(number + uint(count) - 1)
                                 .arg(maxPdoNumber)
                                 .arg(uint(maxPdoNumber) - number + 1));
        return false;
    }

    // One template is opened for the whole batch; every PDO's objects are prepared inside its
    // database before being copied into the project.
    ServiceTemplate objects;
    if (!objects.open(this))
        return false;
    ObjectDataBase *templateDb = objects.database();
    const quint16 templateCommunication = receive ? rpdoCommunication : tpdoCommunication;
    constexpr quint8 tl = ServiceTemplate::templateLine;

    for (int k = 0; k < count; ++k) {
        // For receive number 3 the iterations give 0x1402, 0x1403, ... with mapping objects
        // 0x1602, 0x1603, ...
        const auto communicationIndex = quint16(templateCommunication + number + uint(k) - 1);
        const auto mappingIndex = quint16(communicationIndex + mappingOffset);
        // Asked per PDO before anything is written for it, so a refusal keeps the PDOs of earlier
        // iterations.
        if (!confirmOverwrite(line, communicationIndex))
            return false;
        // Prepared inside the template's working copy: without the preparation the project
        // would get the template's own objects.
        if (!templateDb->copyIndex(tl, templateCommunication, tl, communicationIndex)
            || !templateDb->copyIndex(tl, templateCommunication + mappingOffset, tl, mappingIndex)) {
            QMessageBox::warning(this, QCoreApplication::applicationName(),
                                 tr("PDO %1 could not be written completely: %2")
                                     .arg(number + uint(k))
                                     .arg(templateDb->getLastError()));
            return false;
        }
        // The copies are prepared, not the template's own 0x1400/0x1800 objects, which stay as
        // they are for the next iteration's copy.
        preparePdoObjects(templateDb, communicationIndex, mapping, 0, inhibit, event, sync);
        // Each write call is on the left of &&, so every step runs even after an earlier one
        // failed; written ends false if any failed.
        bool written = objects.copyLineObject(database, line, communicationIndex);
        written = objects.copyLineObject(database, line, mappingIndex) && written;
        // The transmission type goes into sub-index 2 of the project copy directly, not through
        // the template.
        written = database->setSubIndexDefaultValue(line, communicationIndex, 2,
                                                    ServiceTemplate::decimalText(quint64(transmissionType)))
                  && written;
        // Receive PDOs have no SYNC start value, so sub-index 6 is removed from the project copy
        // if it came along.
        if (receive && database->hasSubIndex(line, communicationIndex, 6))
            written = database->deleteSubIndex(line, communicationIndex, 6) && written;
        if (!written) {
            QMessageBox::warning(this, QCoreApplication::applicationName(),
                                 tr("PDO %1 could not be written completely: %2")
                                     .arg(number + uint(k))
                                     .arg(database->getLastError()));
            return false;
        }
    }
    return true;
}
