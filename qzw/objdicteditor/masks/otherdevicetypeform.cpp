/*
 * Shows sub-index 0 of object 0x1000 as raw text in a single line edit: loadData copies the stored
 * text in, and saveData writes the edit's text back.
 */
#include "otherdevicetypeform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

OtherDeviceTypeForm::OtherDeviceTypeForm(QWidget *parent)
    : ValueMask(parent)
{
    setObjectName(QStringLiteral("OtherDeviceTypeForm"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("Value:"), this);
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setToolTip(tr("Device Type including additional information bits"));
    lineEdit->setAccessibleName(tr("Value"));
    label->setBuddy(lineEdit);
    row->addWidget(label);
    row->addWidget(lineEdit);
    layout->addLayout(row);
    layout->addStretch();
}

bool OtherDeviceTypeForm::loadData()
{
    // No parsing or formatting is applied, so an unedited value goes back exactly as it was read.
    lineEdit->setText(storedText(0x1000, 0));
    return true;
}

bool OtherDeviceTypeForm::saveData()
{
    // Whatever the user typed is kept: the profile is not ours to check.
    store(0x1000, 0, lineEdit->text());
    return true;
}
