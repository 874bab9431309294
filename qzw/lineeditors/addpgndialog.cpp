/*
 * Builds the dialog that asks for a new PGN and its direction, and keeps three views of the number
 * in step: the decimal spin box, the hexadecimal field and the DP and EDP check boxes. Each view's
 * slot, bound by object name, writes the other views. A write that leaves a widget's value
 * unchanged emits nothing further, which ends the round. accept checks the hexadecimal field, then
 * stores the spin box value, which the field has already set, in pgn for getPgn.
 */
#include "addpgndialog.h"

#include "guihelper.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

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
    // accept() takes the PGN once it lies in its range.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Binds the on_spPGN_, on_leSPN_, on_cbEDP_ and on_cbDP_ slots by the object names set above.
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

quint64 AddPGNDialog::readHexField(const QString &text, bool *ok)
{
    // Example: " 0x7FF " is trimmed, loses its prefix and reads as 2047; "xyz" leaves ok false.
    QString digits = text.trimmed();
    // Empty text counts as the number 0, so clearing the field is not refused.
    if (digits.isEmpty()) {
        *ok = true;
        return 0;
    }
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    return digits.toULongLong(ok, 16);
}

void AddPGNDialog::accept()
{
    bool ok = false;
    const quint64 typed = readHexField(leSPN->text(), &ok);
    // Refused text is shown back as typed when it is unreadable, and otherwise in lowercase hex
    // with 0x, e.g. 0x40000.
    if (!ok || typed > pgnMaximum) {
        const QString shown = ok ? QStringLiteral("0x%1").arg(typed, 0, 16) : leSPN->text();
        GuiHelper::showMessageBox(this, windowTitle(), ValueRanges::pgnNumber().refusal(shown),
                                  tr("The PGN has not been added."), QMessageBox::Ok, QMessageBox::Warning);
        leSPN->setFocus();
        return;
    }
    // The spin box already holds the field's value, since on_leSPN_textChanged set it for any
    // number in range.
    pgn = spPGN->value();
    QDialog::accept();
}

void AddPGNDialog::on_spPGN_valueChanged(int arg1)
{
    leSPN->setText(QString::number(arg1, 16));
    // Example: 0x1FEF1 shows "1fef1", checks DP (0x10000) and unchecks EDP (0x20000).
    cbDP->setChecked(arg1 & dpBit);
    cbEDP->setChecked(arg1 & edpBit);
}

void AddPGNDialog::on_leSPN_textChanged(const QString &arg1)
{
    // A number outside the range leaves the PGN as it was: OK refuses it by name, where a
    // clamp would have made another PGN of it.
    bool ok = false;
    const quint64 typed = readHexField(arg1, &ok);
    if (!ok || typed > pgnMaximum)
        return;
    spPGN->setValue(int(typed));
    cbDP->setChecked(typed & dpBit);
    cbEDP->setChecked(typed & edpBit);
}

void AddPGNDialog::on_cbEDP_stateChanged(int)
{
    const int value = spPGN->value();
    // Example: 0x1F0 with EDP checked becomes 0x201F0; unchecking masks with 0x1FFFF and gives
    // back 0x1F0. The new value then reaches the hex field and the boxes through
    // on_spPGN_valueChanged.
    spPGN->setValue(cbEDP->isChecked() ? value | int(edpBit) : value & int(pgnMaximum & ~edpBit));
}

void AddPGNDialog::on_cbDP_stateChanged(int)
{
    const int value = spPGN->value();
    // Same for DP: 0x1F0 becomes 0x101F0 when checked and returns to 0x1F0 when unchecked.
    spPGN->setValue(cbDP->isChecked() ? value | int(dpBit) : value & int(pgnMaximum & ~dpBit));
}
