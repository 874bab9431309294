/*
 * Shows five CiA 454 flags of object 0x1000 sub-index 0 as check boxes. loadData checks them from
 * the stored value, and saveData writes the checked bits back joined with 454.
 */
#include "devicetype454form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

DeviceType454Form::DeviceType454Form(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("DeviceType454Form"));
    resize(445, 691);
    auto *layout = new QVBoxLayout(this);
    groupBox = new QGroupBox(tr("Profile-specific settings"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *boxes = new QVBoxLayout(groupBox);
    // The object names carry the bit number: bit 16 and bits 24 to 27. No box stands for bits 17
    // to 23.
    boxes->addWidget(checkBox(QStringLiteral("cbBit16"), tr("EnergyBus controller supported"), groupBox));
    boxes->addWidget(checkBox(QStringLiteral("cbBit24"), tr("Active device"), groupBox));
    boxes->addWidget(checkBox(QStringLiteral("cbBit25"), tr("Device changeable by end-user"), groupBox));
    boxes->addWidget(checkBox(QStringLiteral("cbBit26"), tr("Manufacturer-specific functionality supported"), groupBox));
    boxes->addWidget(checkBox(QStringLiteral("cbBit27"), tr("Masterless mode supported"), groupBox));
    layout->addWidget(groupBox);
    layout->addStretch();
}

bool DeviceType454Form::loadData()
{
    checkBits(groupBox, storedValue(0x1000, 0));
    return true;
}

bool DeviceType454Form::saveData()
{
    // 454 is ORed into the saved value whatever profile number was loaded.
    store(0x1000, 0, hexText(454 | checkedBits(groupBox)));
    return true;
}
