/*
 * Asks for a line's protocol with one button per choice. Each button stores its LineType code in
 * protocol and accepts. Closing without a choice stores 0 and also accepts, so callers read
 * protocol rather than the exec() result.
 */
#include "selectprotocoldialog.h"

#include "database/perlinelist.h"
#include "ui_selectprotocoldialog.h"

SelectProtocolDialog::SelectProtocolDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SelectProtocolDialog)
{
    // setupUi also connects the on_<name>_clicked slots by object name.
    ui->setupUi(this);
    // The two protocol buttons carry a picture and the protocol's name; the others say theirs.
    ui->btnCANopen->setIcon(QIcon(QStringLiteral(":/icon/icon/canopen.png")));
    ui->btnCANopen->setText(QStringLiteral("CANopen"));
    ui->btnJ1939->setIcon(QIcon(QStringLiteral(":/icon/icon/j1939.png")));
    ui->btnJ1939->setText(QStringLiteral("J1939"));
    for (QPushButton *button : {ui->btnCANopen, ui->btnJ1939})
        button->setIconSize(QSize(48, 48));
    ui->btnCAN->setAccessibleName(tr("CAN only"));
    ui->btnCANopenJ1939->setAccessibleName(tr("both CANopen/J1939"));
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
    // Stored before accept() so it is set when exec() returns.
    protocol = code;
    accept();
}

// Left empty; the accept() after a rejection emits accepted and arrives here with nothing to do.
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
    choose(uchar(LineType::RawCAN));
}

void SelectProtocolDialog::on_btnCANopenJ1939_clicked()
{
    choose(uchar(LineType::CANopenJ1939));
}
