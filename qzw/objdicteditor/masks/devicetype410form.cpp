/*
 * Edits the CiA 410 device type value of object 0x1000 sub-index 0 through three combo boxes, one
 * per field of the high word. The held value is the single source of truth: each combo change
 * writes its position into the value's bits through setField. updateObjectValue then sets every
 * combo from those bits and shows the value as hex in the read-only line edit. saveData stores
 * that line edit's text, so it saves whatever updateObjectValue last showed.
 */
#include "devicetype410form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

DeviceType410Form::DeviceType410Form(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("DeviceType410Form"));
    resize(564, 402);
    auto *layout = new QVBoxLayout(this);
    // Builds one labelled combo row. The accessible name is the caption without its trailing
    // colon. The object name must match an on_<name>_currentIndexChanged slot for
    // connectSlotsByName to connect it.
    auto addRow = [this, layout](const QString &caption, const QString &name, const QStringList &items) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(caption, this);
        label->setMinimumWidth(110);
        auto *box = new QComboBox(this);
        box->setObjectName(name);
        box->setAccessibleName(caption.chopped(1));
        box->addItems(items);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
        row->addStretch();
        layout->addLayout(row);
        return box;
    };
    cbClass = addRow(tr("Incliometer Class:"), QStringLiteral("cbClass"),
                     {tr("0x00 reserved"), tr("0x01 Class 1"), tr("0x02 Class 2"), tr("0x03 Class 3"),
                      tr("0x04 Class 4"), tr("0x05 reserved"), tr("0x06 reserved"), tr("0xFF reserved")});
    cbPDO = addRow(tr("PDO Mapping:"), QStringLiteral("cbPDO"),
                   {tr("0 Default PDO mapping"), tr("1 Special 1 PDO mapping"), tr("2 Special 2 PDO mapping"),
                    tr("3 reserved"), tr("4 reserved"), tr("5 reserved"), tr("6 reserved"),
                    tr("7 Manufacturer specific PDO mapping")});
    cbSRDO = addRow(tr("SRDO Mapping:"), QStringLiteral("cbSRDO"),
                    {tr("0 CANopen Safety is not supported (SRDO mapping not supported)"), tr("1 reserved"),
                     tr("2 reserved"), tr("3 reserved"), tr("4 reserved"), tr("5 reserved"),
                     tr("6 CANopen Safety is supported (Default SRDO mapping)"),
                     tr("7 CANopen Safety is supported (Manufacturer-specific SRDO mapping)")});
    layout->addStretch();
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("Object Value:"), this);
    edtObjValue = new QLineEdit(this);
    edtObjValue->setObjectName(QStringLiteral("edtObjValue"));
    edtObjValue->setAccessibleName(tr("Object Value"));
    edtObjValue->setEnabled(false);
    label->setBuddy(edtObjValue);
    row->addWidget(label);
    row->addWidget(edtObjValue);
    layout->addLayout(row);
    // Runs only after all items are added, so filling the combo boxes fires no slot.
    QMetaObject::connectSlotsByName(this);
}

bool DeviceType410Form::loadData()
{
    // The low 16 bits must be 410. For example, a stored 0x00000191 (profile 401) is replaced by
    // plain 410, that is 0x0000019A, which drops every field bit.
    value = storedValue(0x1000, 0);
    // Another profile's bits mean nothing here.
    if ((value & 0xFFFF) != 410)
        value = 410;
    updateObjectValue();
    return true;
}

bool DeviceType410Form::saveData()
{
    store(0x1000, 0, edtObjValue->text());
    return true;
}

void DeviceType410Form::setField(int shift, quint32 mask, int position)
{
    // Clears the field, then writes the position cut to the mask. Class 2, PDO 1 and SRDO 6 on 410
    // give 0x3102019A.
    value = (value & ~(mask << shift)) | ((quint32(position) & mask) << shift);
    updateObjectValue();
}

void DeviceType410Form::on_cbClass_currentIndexChanged(int index)
{
    // The eighth item stands for class 0xFF but is stored as 7.
    setField(16, 0xFF, index);
}

void DeviceType410Form::on_cbPDO_currentIndexChanged(int index)
{
    setField(24, 0x7, index);
}

void DeviceType410Form::on_cbSRDO_currentIndexChanged(int index)
{
    setField(27, 0x7, index);
}

void DeviceType410Form::updateObjectValue()
{
    // A position that changes runs its slot again, which leaves the value consistent.
    cbClass->setCurrentIndex(int((value >> 16) & 0xFF & 7));
    // PDO mapping sits in bits 24-26 and SRDO mapping in bits 27-29, so 0x3102019A reads back as
    // positions 1 and 6.
    cbPDO->setCurrentIndex(int((value >> 24) & 0x7));
    cbSRDO->setCurrentIndex(int((value >> 27) & 0x7));
    edtObjValue->setEnabled(true);
    // Zero-padded to eight lowercase hex digits, e.g. 0x0000019a for a bare 410.
    edtObjValue->setText(QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')));
    edtObjValue->setEnabled(false);
}
