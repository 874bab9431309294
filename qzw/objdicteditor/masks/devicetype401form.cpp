/*
 * Edits object 0x1000 for the CiA 401 profile. The I/O and mapping check boxes and a manufacturer
 * byte are packed together with the profile number 401 in the low bits. loadData spreads the
 * stored value over the widgets, and saveData rebuilds it from them.
 */
#include "devicetype401form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

DeviceType401Form::DeviceType401Form(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("DeviceType401Form"));
    resize(400, 502);
    auto *layout = new QVBoxLayout(this);

    groupBox = new QGroupBox(tr("I/O functionality"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(groupBox);
    grid->addWidget(checkBox(QStringLiteral("cbBit16"), tr("Digital Inputs (bit 16)"), groupBox), 0, 0);
    grid->addWidget(checkBox(QStringLiteral("cbBit17"), tr("Digital Outputs (bit 17)"), groupBox), 0, 1);
    grid->addWidget(checkBox(QStringLiteral("cbBit18"), tr("Analogue Inputs (bit 18)"), groupBox), 1, 0);
    grid->addWidget(checkBox(QStringLiteral("cbBit19"), tr("Analogue Outputs (bit19)"), groupBox), 1, 1);
    layout->addWidget(groupBox);

    groupBox_2 = new QGroupBox(tr("Mapping Information"), this);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto *mapping = new QVBoxLayout(groupBox_2);
    // The caption names bit 20, but bit 23 is the one read and written.
    mapping->addWidget(
        checkBox(QStringLiteral("cbBit23"), tr(" Device-specific PDO mapping is supported (bit 20)"), groupBox_2));
    layout->addWidget(groupBox_2);

    auto *groupBox_3 = new QGroupBox(tr("Specific functionality"), this);
    groupBox_3->setObjectName(QStringLiteral("groupBox_3"));
    auto *specific = new QHBoxLayout(groupBox_3);
    auto *label = new QLabel(tr("Value (MSB):"), groupBox_3);
    spMSB = new QSpinBox(groupBox_3);
    spMSB->setObjectName(QStringLiteral("spMSB"));
    // The range 0..255 matches the byte kept in bits 24..31.
    spMSB->setRange(0, 255);
    spMSB->setAccessibleName(tr("Value (MSB)"));
    label->setBuddy(spMSB);
    specific->addWidget(label);
    specific->addWidget(spMSB);
    layout->addWidget(groupBox_3);
    layout->addStretch();
}

bool DeviceType401Form::loadData()
{
    // Read from sub-index 0 of object 0x1000.
    const quint32 value = storedValue(0x1000, 0);
    // The shift leaves only the top byte, so the value always fits the spin box range.
    spMSB->setValue(int(value >> 24));
    checkBits(groupBox, value);
    checkBits(groupBox_2, value);
    return true;
}

bool DeviceType401Form::saveData()
{
    // Example: MSB 0x12 with no box checked gives 0x12000000 | 0x191 = 0x12000191. Bits not
    // covered by the boxes or the MSB are not kept.
    const quint32 value = 401 | checkedBits(groupBox) | checkedBits(groupBox_2) | (quint32(spMSB->value() & 0xFF) << 24);
    store(0x1000, 0, hexText(value));
    return true;
}
