/*
 * Builds a modal chooser: a labelled combo box listing nine device classes with their icons, plus
 * OK and Cancel. On OK, the combo box's current text is copied into mSelectedDevice. On Cancel it
 * stays empty.
 */
#include "ebdeviceselectiondialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EBDeviceSelectionDialog::EBDeviceSelectionDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EBDeviceSelectionDialog"));
    resize(433, 66);
    setWindowTitle(tr("Select EnergyBus device"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("EnergyBus device:"), this);
    label->setObjectName(QStringLiteral("label"));
    mComboBox = new QComboBox(this);
    mComboBox->setObjectName(QStringLiteral("comboBox"));
    // Screen readers announce the combo box with the label's text, and setBuddy ties the label to
    // it for focus.
    mComboBox->setAccessibleName(label->text());
    label->setBuddy(mComboBox);
    // The chosen text becomes the class part of a stored device entry, so these texts must equal
    // the class names that Ombrel compares against.
    const QList<QPair<QString, QString>> classes{
        {QStringLiteral("Battery"), QStringLiteral(":/icon/icon/battery32.png")},
        {QStringLiteral("Display"), QStringLiteral(":/icon/icon/display32.png")},
        {QStringLiteral("Voltage Converter"), QStringLiteral(":/icon/icon/charger32.png")},
        {QStringLiteral("Motor Controller Unit"), QStringLiteral(":/icon/icon/motor32.png")},
        {QStringLiteral("EnergyBus Controller"), QStringLiteral(":/icon/icon/ebc32.png")},
        {QStringLiteral("Load Monitoring Device"), QStringLiteral(":/icon/icon/lmd_32.png")},
        {QStringLiteral("Security Device/Extension"), QStringLiteral(":/icon/icon/lock_32.png")},
        {QStringLiteral("Manufacturer specific device (passive)"), QString()},
        {QStringLiteral("Manufacturer specific device (active)"), QString()}};
    // The two manufacturer-specific classes have no icon path and get an empty QIcon.
    for (const auto &[name, icon] : classes)
        mComboBox->addItem(icon.isEmpty() ? QIcon() : QIcon(icon), name);
    row->addWidget(label);
    row->addWidget(mComboBox, 1);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    // connectSlotsByName finds on_buttonBox_accepted through this object name; renaming it would
    // leave the choice unstored.
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    // The choice is stored before the dialog closes.
    QMetaObject::connectSlotsByName(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Runs only on OK, and the combo box always has a current item, so OK always yields one of the
// listed classes. After Cancel, mSelectedDevice stays empty.
void EBDeviceSelectionDialog::on_buttonBox_accepted()
{
    mSelectedDevice = mComboBox->currentText();
}
