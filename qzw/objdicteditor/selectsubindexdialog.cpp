/*
 * A dialog that offers a list of sub-index numbers in an editable combo box and returns the chosen
 * or typed number.
 */
#include "selectsubindexdialog.h"

#include "helper.h"
#include "ui_selectsubindexdialog.h"

SelectSubindexDialog::SelectSubindexDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SelectSubindexDialog)
{
    ui->setupUi(this);
}

SelectSubindexDialog::~SelectSubindexDialog()
{
    delete ui;
}

void SelectSubindexDialog::setSubIndexList(const QList<uchar> &subIndices)
{
    // Each number is added as decimal text after any items already in the box, so a second call
    // adds to the list instead of replacing it.
    for (const uchar subIndex : subIndices)
        ui->cbSubs->addItem(QString::number(subIndex));
}

uchar SelectSubindexDialog::getSelectedSubIndex() const
{
    return uchar(Helper::toUnsignedDecimal(ui->cbSubs->currentText()) & 0xFF);
}

void SelectSubindexDialog::on_buttonBox_accepted()
{
    accept();
}

void SelectSubindexDialog::on_buttonBox_rejected()
{
    reject();
}
