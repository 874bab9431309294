#include "addcaniddialog.h"

#include "database/objectdatabase.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

AddCANIDDialog::AddCANIDDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AddCANIDDialog"));
    setWindowTitle(tr("Add CANID"));
    resize(346, 248);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(tr("Add CAN-ID"), this);
    auto *grid = new QGridLayout(group);
    auto *decimalLabel = new QLabel(tr("decimal:"), group);
    spCANID = new QSpinBox(group);
    spCANID->setObjectName(QStringLiteral("spCANID"));
    spCANID->setRange(0, 0x1FFFFFFF);
    spCANID->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    spCANID->setMinimumWidth(90);
    spCANID->setAccessibleName(tr("decimal:"));
    decimalLabel->setBuddy(spCANID);
    auto *hexLabel = new QLabel(tr("hex:"), group);
    leSPN = new QLineEdit(group);
    leSPN->setObjectName(QStringLiteral("leSPN"));
    leSPN->setAccessibleName(tr("hex:"));
    hexLabel->setBuddy(leSPN);
    cbExtended = new QCheckBox(tr("extended CAN-ID (29-bit)"), group);
    cbExtended->setObjectName(QStringLiteral("cbExtended"));
    grid->addWidget(decimalLabel, 0, 0);
    grid->addWidget(spCANID, 0, 1);
    grid->addWidget(hexLabel, 1, 0);
    grid->addWidget(leSPN, 1, 1);
    grid->addWidget(cbExtended, 2, 0, 1, 2);
    layout->addWidget(group);
    auto *nameRow = new QHBoxLayout;
    auto *nameLabel = new QLabel(tr("Name:"), this);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setAccessibleName(tr("Name:"));
    nameLabel->setBuddy(edtName);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(edtName);
    layout->addLayout(nameRow);
    auto *directions = new QHBoxLayout;
    rbTx = new QRadioButton(tr("Transmit CAN-ID"), this);
    rbTx->setObjectName(QStringLiteral("rbTx"));
    rbTx->setChecked(true);
    rbRx = new QRadioButton(tr("Receive CAN-ID"), this);
    rbRx->setObjectName(QStringLiteral("rbRx"));
    directions->addWidget(rbTx);
    directions->addWidget(rbRx);
    layout->addLayout(directions);
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

void AddCANIDDialog::setTransmit(bool transmit)
{
    (transmit ? rbTx : rbRx)->setChecked(true);
}

quint32 AddCANIDDialog::getCANID(uchar &direction) const
{
    direction = rbTx->isChecked() ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
    return cbExtended->isChecked() ? identifier | extendedBit : identifier;
}

QString AddCANIDDialog::getName() const
{
    return edtName->text();
}

void AddCANIDDialog::on_buttonBox_accepted()
{
    identifier = quint32(spCANID->value());
    if (cbExtended->isChecked())
        identifier |= extendedBit;
}

void AddCANIDDialog::on_spCANID_valueChanged(int arg1)
{
    leSPN->setText(QString::number(arg1, 16));
}

void AddCANIDDialog::on_leSPN_textChanged(const QString &arg1)
{
    bool ok = false;
    const qulonglong typed = arg1.toULongLong(&ok, 16);
    // Taken as a signed 32-bit number: 0x80000000 and up are negative and clamp to 0, as
    // does anything longer than 32 bits or no hexadecimal number at all.
    const qint32 value = ok && typed <= 0xFFFFFFFFull ? qint32(quint32(typed)) : 0;
    spCANID->setValue(value);
}
