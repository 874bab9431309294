/*
 * Builds and runs the dialog that asks for a new CAN identifier, its name and its direction. The
 * decimal spin box and the hexadecimal field mirror each other through the two slots bound by
 * object name. OK, however, takes its value from the hexadecimal field alone: accept checks that
 * value against the standard or extended range and stores it in identifier. The caller reads
 * getCANID and getName once exec returns Accepted, and getCANID adds the extended bit from the
 * check box as it stands at that moment.
 */
#include "addcaniddialog.h"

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
    // The spin box spans the full 29-bit extended range; the 11-bit standard limit is applied only
    // in accept.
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
    // Binds on_spCANID_valueChanged and on_leSPN_textChanged by the object names set above, so
    // those names must not change.
    QMetaObject::connectSlotsByName(this);
}

void AddCANIDDialog::setTransmit(bool transmit)
{
    (transmit ? rbTx : rbRx)->setChecked(true);
}

quint32 AddCANIDDialog::getCANID(uchar &direction) const
{
    direction = rbTx->isChecked() ? ObjectDataBase::DirectionTransmit : ObjectDataBase::DirectionReceive;
    // Example: hex field 18fef100 with the box checked gives 0x18FEF100 | 0x20000000 = 0x38FEF100.
    return cbExtended->isChecked() ? identifier | extendedBit : identifier;
}

QString AddCANIDDialog::getName() const
{
    return edtName->text();
}

void AddCANIDDialog::accept()
{
    bool ok = false;
    const quint64 typed = AddPGNDialog::readHexField(leSPN->text(), &ok);
    // Picks the range that names the refusal: extended when the box is checked, when the text is
    // no number, or when the number lies beyond the extended maximum; otherwise standard. With the
    // box unchecked, 0x800 selects standard and is refused with the hint to check the box, while
    // 0x20000000 selects extended and gets the plain not-added hint.
    const ValueRange &range = cbExtended->isChecked() || !ok || typed > ValueRanges::extendedCanId().maximum
                                  ? ValueRanges::extendedCanId()
                                  : ValueRanges::standardCanId();
    if (!ok || typed > range.maximum) {
        const QString shown = ok ? QStringLiteral("0x%1").arg(typed, 0, 16) : leSPN->text();
        const QString hint = &range == &ValueRanges::standardCanId()
                                 ? tr("An identifier above 0x7FF needs \"extended CAN-ID (29-bit)\" checked.")
                                 : tr("The CAN-ID has not been added.");
        GuiHelper::showMessageBox(this, windowTitle(), range.refusal(shown), hint, QMessageBox::Ok,
                                  QMessageBox::Warning);
        leSPN->setFocus();
        return;
    }
    // The hexadecimal field, not the spin box, is the source; an empty field reads as 0 and is
    // taken.
    identifier = quint32(typed);
    QDialog::accept();
}

void AddCANIDDialog::on_spCANID_valueChanged(int arg1)
{
    // Writes lowercase hex without a prefix. The text change sets the spin box to the value it
    // already holds, which emits nothing more, so the two slots do not loop.
    leSPN->setText(QString::number(arg1, 16));
}

void AddCANIDDialog::on_leSPN_textChanged(const QString &arg1)
{
    // A number outside the range leaves the identifier as it was: OK refuses it by name,
    // where a clamp would have made another identifier of it.
    bool ok = false;
    const quint64 typed = AddPGNDialog::readHexField(arg1, &ok);
    if (ok && typed <= ValueRanges::extendedCanId().maximum)
        spCANID->setValue(int(typed));
}
