#include "addpgndialog.h"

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

AddPGNDialog::AddPGNDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AddPGNDialog"));
    setWindowTitle(tr("Add PGN"));
    resize(230, 199);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(tr("Add PGN"), this);
    auto *grid = new QGridLayout(group);
    auto *decimalLabel = new QLabel(tr("decimal:"), group);
    spPGN = new QSpinBox(group);
    spPGN->setObjectName(QStringLiteral("spPGN"));
    spPGN->setMinimumWidth(90);
    spPGN->setRange(0, int(pgnMaximum));
    spPGN->setAccessibleName(tr("decimal:"));
    decimalLabel->setBuddy(spPGN);
    auto *hexLabel = new QLabel(tr("hex:"), group);
    leSPN = new QLineEdit(group);
    leSPN->setObjectName(QStringLiteral("leSPN"));
    leSPN->setAccessibleName(tr("hex:"));
    hexLabel->setBuddy(leSPN);
    cbEDP = new QCheckBox(tr("EDP"), group);
    cbEDP->setObjectName(QStringLiteral("cbEDP"));
    cbDP = new QCheckBox(tr("DP"), group);
    cbDP->setObjectName(QStringLiteral("cbDP"));
    grid->addWidget(decimalLabel, 0, 0);
    grid->addWidget(spPGN, 0, 1);
    grid->addWidget(hexLabel, 1, 0);
    grid->addWidget(leSPN, 1, 1);
    grid->addWidget(cbEDP, 2, 0);
    grid->addWidget(cbDP, 2, 1);
    layout->addWidget(group);
    auto *directions = new QHBoxLayout;
    rbTx = new QRadioButton(tr("Transmit PGN"), this);
    rbTx->setObjectName(QStringLiteral("rbTx"));
    rbTx->setChecked(true);
    rbRx = new QRadioButton(tr("ReceivePGN"), this);
    rbRx->setObjectName(QStringLiteral("rbRx"));
    directions->addWidget(rbTx);
    directions->addWidget(rbRx);
    layout->addLayout(directions);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    // accept() runs before the by-name slot, as the page expects.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

void AddPGNDialog::setTransmit(bool transmit)
{
    (transmit ? rbTx : rbRx)->setChecked(true);
}

int AddPGNDialog::getPgn(uchar &direction) const
{
    direction = rbTx->isChecked() ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
    return pgn;
}

void AddPGNDialog::on_buttonBox_accepted()
{
    pgn = spPGN->value();
}

void AddPGNDialog::on_spPGN_valueChanged(int arg1)
{
    leSPN->setText(QString::number(arg1, 16));
    cbDP->setChecked(arg1 & dpBit);
    cbEDP->setChecked(arg1 & edpBit);
}

void AddPGNDialog::on_leSPN_textChanged(const QString &arg1)
{
    bool ok = false;
    quint32 typed = arg1.toUInt(&ok, 16);
    if (!ok)
        typed = 0;
    spPGN->setValue(int(qMin<quint32>(typed, 0x7FFFFFFF)));
    // The boxes take the bits as typed, so a value above the range ends with both clear.
    cbDP->setChecked(typed & dpBit);
    cbEDP->setChecked(typed & edpBit);
}

void AddPGNDialog::on_cbEDP_stateChanged(int)
{
    const int value = spPGN->value();
    spPGN->setValue(cbEDP->isChecked() ? value | int(edpBit) : value & int(pgnMaximum & ~edpBit));
}

void AddPGNDialog::on_cbDP_stateChanged(int)
{
    const int value = spPGN->value();
    spPGN->setValue(cbDP->isChecked() ? value | int(dpBit) : value & int(pgnMaximum & ~dpBit));
}
