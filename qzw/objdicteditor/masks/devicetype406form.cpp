/*
 * Edits object 0x1000 for the CiA 406 profile, where bits 16..23 carry the encoder type and the
 * low bits carry 406. Each combo item holds its encoder code as data; loadData selects the stored
 * code, and saveData writes the selection back with 406.
 */
#include "devicetype406form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DeviceType406Form::DeviceType406Form(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("DeviceType406Form"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("Encoder Type:"), this);
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setAccessibleName(tr("Encoder Type"));
    comboBox->setMaxVisibleItems(17);
    label->setBuddy(comboBox);
    const QStringList encoders = {
        tr("reserved"),
        tr("Single-turn absolute rotary encoder"),
        tr("Multi-turn absolute rotary encoder"),
        tr("Single-turn absolute rotary encoder with electronic turn-count"),
        tr("Incremental rotary encoder"),
        tr("Incremental rotary encoder with electronic counting"),
        tr("Incremental linear encoder"),
        tr("Incremental linear encoder with electronic counting"),
        tr("Absolute linear encoder"),
        tr("Absolute linear encoder with cyclic coding"),
        tr("Multi-sensor encoder interface"),
    };
    // The item position equals the encoder code, 0 to 10.
    for (int code = 0; code < encoders.size(); ++code)
        comboBox->addItem(encoders[code], code);
    row->addWidget(label);
    row->addWidget(comboBox, 1);
    layout->addLayout(row);
    layout->addStretch();
}

bool DeviceType406Form::loadData()
{
    const quint32 value = storedValue(0x1000, 0);
    // Codes 11 to 255 have no item and fall back to "reserved" (code 0).
    if (!selectComboItemByValue(comboBox, int((value >> 16) & 0xFF), nullptr))
        comboBox->setCurrentIndex(0);
    return true;
}

bool DeviceType406Form::saveData()
{
    // Example: Incremental rotary encoder (4) gives 0x40000 | 0x196 = 0x00040196. The stored top
    // byte is not kept.
    const quint32 value = 406 | ((comboBox->currentData().toUInt() & 0xFF) << 16);
    store(0x1000, 0, hexText(value));
    return true;
}
