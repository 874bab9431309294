/*
 * Shows the CiA 437 virtual-device flags of object 0x1000 sub-index 0 as sixteen check boxes in
 * one group box. loadData sets the boxes from the stored value, and saveData writes the checked
 * bits back joined with 437.
 */
#include "devicetype437form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

DeviceType437Form::DeviceType437Form(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("DeviceType437Form"));
    resize(533, 782);
    auto *layout = new QVBoxLayout(this);
    groupBox = new QGroupBox(tr("Virtual Devices"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *boxes = new QVBoxLayout(groupBox);
    const QStringList devices = {
        tr("Photovoltaic controller"),
        tr(" Photovoltaic inverter"),
        tr("Data logger"),
        tr("Data monitor"),
        tr("Wind speed sensor"),
        tr("Wind direction sensor"),
        tr("Temperatur sensor"),
        tr("Solar panel tracking"),
        tr("Generic digital input module"),
        tr("Generic digital output module"),
        tr("Generic analogue input module"),
        tr("Generic analogue output module"),
        tr("Energy sensor"),
        tr("Power sensor"),
        tr("Radiation sensor"),
        tr("Additional virtual devices"),
    };
    // Box i is named cbBit(16 + i), so the list order fixes the bit: the first device is bit 16
    // and the last is bit 31.
    for (int i = 0; i < devices.size(); ++i)
        boxes->addWidget(checkBox(QStringLiteral("cbBit%1").arg(16 + i), devices[i], groupBox));
    layout->addWidget(groupBox);
    layout->addStretch();
}

bool DeviceType437Form::loadData()
{
    checkBits(groupBox, storedValue(0x1000, 0));
    return true;
}

bool DeviceType437Form::saveData()
{
    // 437 is ORed into the saved value whatever profile number was loaded.
    store(0x1000, 0, hexText(437 | checkedBits(groupBox)));
    return true;
}
