#include "indexdestinationdialog.h"

#include "helper.h"
#include "ui_indexdestinationdialog.h"

IndexDestinationDialog::IndexDestinationDialog(const QString &name, ushort index, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::IndexDestinationDialog)
{
    ui->setupUi(this);
    ui->edtName->setText(name);
    ui->edtObject->setText(QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0')));
}

IndexDestinationDialog::~IndexDestinationDialog()
{
    delete ui;
}

void IndexDestinationDialog::on_buttonBox_accepted()
{
    objectName = ui->edtName->text();
    // Hexadecimal, octal or decimal as typed; a longer number keeps its lower 16 bits.
    destinationIndex = ushort(Helper::toUInt32(ui->edtObject->text()) & 0xFFFF);
    hide();
}

void IndexDestinationDialog::on_buttonBox_rejected()
{
    destinationIndex = 0;
    hide();
}
