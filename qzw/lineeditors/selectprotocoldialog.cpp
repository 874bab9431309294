#include "selectprotocoldialog.h"

#include "database/perlinelist.h"
#include "ui_selectprotocoldialog.h"

SelectProtocolDialog::SelectProtocolDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SelectProtocolDialog)
{
    ui->setupUi(this);
}

SelectProtocolDialog::~SelectProtocolDialog()
{
    delete ui;
}

void SelectProtocolDialog::setTitle(const QString &title)
{
    setWindowTitle(title);
}

void SelectProtocolDialog::choose(uchar code)
{
    protocol = code;
    accept();
}

void SelectProtocolDialog::on_SelectProtocolDialog_accepted() {}

void SelectProtocolDialog::on_btnCANopen_clicked()
{
    choose(uchar(LineType::CANopen));
}

void SelectProtocolDialog::on_btnJ1939_clicked()
{
    choose(uchar(LineType::J1939));
}

void SelectProtocolDialog::on_SelectProtocolDialog_rejected()
{
    // Closing without a choice still ends exec() with Accepted; the protocol tells.
    protocol = 0;
    accept();
}

void SelectProtocolDialog::on_btnCAN_clicked()
{
    choose(4);
}

void SelectProtocolDialog::on_btnCANopenJ1939_clicked()
{
    choose(5);
}
