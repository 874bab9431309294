/*
 * Edits object 0x1000 for the CiA 402 profile: the drive kind in bits 16..19, the mapping flag in
 * bit 22 and a manufacturer byte in bits 24..31, on top of 402 in the low bits. loadData unpacks
 * the stored value into the combo, check box and spin box, and saveData packs them back.
 */
#include "devicetype402form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

DeviceType402Form::DeviceType402Form(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("DeviceType402Form"));
    resize(400, 468);
    auto *layout = new QVBoxLayout(this);

    auto *groupBox_4 = new QGroupBox(tr("Device selection"), this);
    groupBox_4->setObjectName(QStringLiteral("groupBox_4"));
    auto *selection = new QHBoxLayout(groupBox_4);
    auto *label = new QLabel(tr("Device:"), groupBox_4);
    comboBox = new QComboBox(groupBox_4);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setAccessibleName(tr("Device"));
    label->setBuddy(comboBox);
    // Device codes of CiA 402; 3 is not assigned.
    comboBox->addItem(QStringLiteral("-"), 0);
    comboBox->addItem(QStringLiteral("Frequency Converter"), 1);
    comboBox->addItem(QStringLiteral("Servo Drives"), 2);
    comboBox->addItem(QStringLiteral("Stepper Motor"), 4);
    selection->addWidget(label);
    selection->addWidget(comboBox, 1);
    layout->addWidget(groupBox_4);

    auto *groupBox_2 = new QGroupBox(tr("Mapping Information"), this);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto *mapping = new QVBoxLayout(groupBox_2);
    cbBit22 = checkBox(QStringLiteral("cbBit22"), tr(" Device-type-specific PDO mapping is supported (bit 22)"),
                       groupBox_2);
    mapping->addWidget(cbBit22);
    layout->addWidget(groupBox_2);

    auto *groupBox_3 = new QGroupBox(tr("Specific functionality"), this);
    groupBox_3->setObjectName(QStringLiteral("groupBox_3"));
    auto *specific = new QHBoxLayout(groupBox_3);
    auto *msbLabel = new QLabel(tr("<html><head/><body><p>manufacturer-specific data(MSB):</p></body></html>"),
                                groupBox_3);
    spMSB = new QSpinBox(groupBox_3);
    spMSB->setObjectName(QStringLiteral("spMSB"));
    spMSB->setRange(0, 255);
    spMSB->setAccessibleName(tr("manufacturer-specific data (MSB)"));
    msbLabel->setBuddy(spMSB);
    specific->addWidget(msbLabel);
    specific->addWidget(spMSB);
    layout->addWidget(groupBox_3);
    layout->addStretch();
}

bool DeviceType402Form::loadData()
{
    const quint32 value = storedValue(0x1000, 0);
    // Only four bits are read. A code without an item, such as 3, falls back to "-".
    if (!selectComboItemByValue(comboBox, int((value >> 16) & 0xF), nullptr))
        comboBox->setCurrentIndex(0);
    // Bit 22 alone decides the check box; other bits are ignored.
    cbBit22->setChecked(value & (1u << 22));
    spMSB->setValue(int(value >> 24));
    return true;
}

bool DeviceType402Form::saveData()
{
    // Example: Servo Drives (2), bit 22 checked, MSB 5 gives 0x192 | 0x20000 | 0x400000 |
    // 0x5000000 = 0x05420192.
    quint32 value = 402;
    // The item data is masked to one byte before the shift.
    value |= (comboBox->currentData().toUInt() & 0xFF) << 16;
    value |= cbBit22->isChecked() ? 1u << 22 : 0;
    value |= quint32(spMSB->value() & 0xFF) << 24;
    store(0x1000, 0, hexText(value));
    return true;
}
