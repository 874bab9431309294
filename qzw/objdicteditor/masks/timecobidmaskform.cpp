/*
 * Edits object 0x1012 of one database line, or in service mode creates it from the service
 * template. It offers consumer and producer check boxes, a disabled 29-bit indicator and a text
 * field for the identifier. loadData reads the stored value and keeps it, together with the check
 * states and identifier text it showed. saveData changes only the fields that differ from that
 * kept state, writes the result and makes it the new kept state. In service mode the value is
 * built from the fields alone, and the template object is copied first.
 */
#include "timecobidmaskform.h"

#include "helper.h"
#include "servicetemplate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

TimeCobIdMaskForm::TimeCobIdMaskForm(QWidget *parent)
    : ServiceCreatorMask(parent)
{
    setObjectName(QStringLiteral("TimeCobIdMaskForm"));
    auto *layout = new QVBoxLayout(this);
    titleLabel = new QLabel(tr("COB-ID Time Stamp Object"), this);
    titleLabel->setObjectName(QStringLiteral("label"));
    QFont font = titleLabel->font();
    font.setPointSize(12);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    titleLabel->setFont(font);
    layout->addWidget(titleLabel);

    cbConsumer = checkBox(QStringLiteral("cbConsumer"), tr("Device is TIME consumer"), this);
    cbProducer = checkBox(QStringLiteral("cbProducer"), tr("Device is TIME producer"), this);
    // Shows a 29-bit COB-ID; the mask offers 11-bit identifiers only.
    cbProducer_2 = checkBox(QStringLiteral("cbProducer_2"), tr("29-bit-ID (CAN extended frame)"), this);
    cbProducer_2->setEnabled(false);
    for (QCheckBox *box : {cbConsumer, cbProducer, cbProducer_2})
        layout->addWidget(box);

    auto *row = new QGridLayout;
    edtCID = new QLineEdit(QStringLiteral("0x100"), this);
    edtCID->setObjectName(QStringLiteral("edtCID"));
    row->addWidget(label(QStringLiteral("label_2"), tr("11-bit CAN-ID:"), edtCID), 0, 0);
    row->addWidget(edtCID, 0, 1);
    row->setColumnStretch(2, 1);
    layout->addLayout(row);
    layout->addStretch();
    // The baseline is the constructor's "0x100", so a save before any load treats the identifier
    // as unedited unless its text changed.
    loadedIdentifierText = edtCID->text();
}

// Keeps bits 0 to 28, so the flag bits 29 to 31 never reach the field. For example, 0xA0000123
// gives 0x123, and 0x12345 is returned whole.
quint32 TimeCobIdMaskForm::shownIdentifier(quint32 cobId)
{
    // An identifier beyond 11 bits is shown whole rather than cut.
    const quint32 identifier = cobId & identifierBits;
    return identifier > baseIdentifierBits ? identifier : identifier & baseIdentifierBits;
}

QString TimeCobIdMaskForm::identifierText(quint32 identifier)
{
    // Lower-case hex padded to at least three digits: 0x80 gives "0x080" and 0x12345 gives
    // "0x12345".
    return QStringLiteral("0x%1").arg(identifier, 3, 16, QLatin1Char('0'));
}

bool TimeCobIdMaskForm::loadData()
{
    if (!database)
        return false;
    // Service mode ignores the stored object. The fields keep the constructor's state, and a
    // loaded value of 0 leaves nothing to compare against.
    if (serviceMode) {
        // A new object: the fields keep their initial state and all of them count.
        loadedValue = 0;
        titleLabel->hide();
        return true;
    }
    loadedValue = storedValue(timeIndex, 0);
    loadedConsumer = loadedValue & consumerBit;
    loadedProducer = loadedValue & producerBit;
    cbConsumer->setChecked(loadedConsumer);
    cbProducer->setChecked(loadedProducer);
    cbProducer_2->setChecked(loadedValue & extendedBit);
    // This text is also the baseline that saveData compares the field against, so an untouched
    // field never rewrites the identifier.
    loadedIdentifierText = identifierText(shownIdentifier(loadedValue));
    edtCID->setText(loadedIdentifierText);
    return true;
}

bool TimeCobIdMaskForm::readIdentifier(quint32 *identifier)
{
    bool ok = false;
    *identifier = Helper::toUInt32(edtCID->text(), &ok);
    if (ok)
        return true;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    tr("11-bit CAN-ID: \"%1\" is no number from 0 to 0xFFFFFFFF; the COB-ID was not written.")
                        .arg(edtCID->text()),
                    QMessageBox::Ok, this);
    box.exec();
    return false;
}

bool TimeCobIdMaskForm::saveData()
{
    if (!database)
        return false;
    const bool consumer = cbConsumer->isChecked();
    const bool producer = cbProducer->isChecked();
    // The field is parsed only when it matters, so leaving unreadable stored text untouched cannot
    // block a save.
    const bool identifierEdited = serviceMode || edtCID->text() != loadedIdentifierText;
    quint32 identifier = 0;
    if (identifierEdited && !readIdentifier(&identifier))
        return false;

    quint32 value = 0;
    if (serviceMode) {
        // The identifier is not cut to 11 bits: a typed flag bit stays.
        value = identifier | (consumer ? consumerBit : 0) | (producer ? producerBit : 0);
        if (!confirmOverwrite(line, timeIndex))
            return false;
        ServiceTemplate objects;
        if (!objects.open(this))
            return false;
        if (!objects.copyObject(database, line, timeIndex) || !store(timeIndex, 0, hexText(value)))
            return reportIncomplete(tr("The service \"Time Stamp\""));
        return true;
    }

    // Only what the user changed goes into the value loaded.
    value = loadedValue;
    // The comparison is numeric, so retyping "0x100" as "0x0100" changes nothing. For a real
    // change, bits 0 to 28 are replaced: loaded 0x40000180 edited to 0x200 gives 0x40000200.
    if (identifierEdited && identifier != shownIdentifier(loadedValue))
        value = (value & ~identifierBits) | identifier;
    if (consumer != loadedConsumer)
        value = consumer ? value | consumerBit : value & ~consumerBit;
    if (producer != loadedProducer)
        value = producer ? value | producerBit : value & ~producerBit;
    // When nothing differs, no write is made and the database is left untouched.
    if (value == loadedValue)
        return true;
    if (!store(timeIndex, 0, hexText(value)))
        return reportIncomplete(tr("The COB-ID TIME 0x1012"));
    // Only after a successful write does the written state become the baseline for the next save.
    loadedValue = value;
    loadedConsumer = consumer;
    loadedProducer = producer;
    loadedIdentifierText = edtCID->text();
    return true;
}
