/*
 * Shows the given name and index, and on OK checks the typed index and stores both before hiding.
 * Cancel stores index 0, which callers read as no paste.
 */
#include "indexdestinationdialog.h"

#include "guihelper.h"
#include "helper.h"
#include "ui_indexdestinationdialog.h"

IndexDestinationDialog::IndexDestinationDialog(const QString &name, ushort index, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::IndexDestinationDialog)
{
    ui->setupUi(this);
    ui->edtName->setText(name);
    // Index 0x1A shows as 0x001A: the number is padded with zeros to width 4 in base 16.
    ui->edtObject->setText(QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0')));
}

IndexDestinationDialog::~IndexDestinationDialog()
{
    delete ui;
}

void IndexDestinationDialog::on_buttonBox_accepted()
{
    // Hexadecimal, octal or decimal as typed. A number outside the index range is refused
    // here: cut to 16 bits it would name, and replace, another object.
    bool ok = false;
    const quint64 typed = Helper::toUnsignedAtMost(ui->edtObject->text(), 0xFFFF, &ok);
    if (!ok || typed == 0) {
        GuiHelper::showMessageBox(this, windowTitle(),
                                  tr("The destination index %1 is refused.").arg(ui->edtObject->text().trimmed()),
                                  tr("An index is a number from 0x0001 to 0xFFFF (1 to 65535)."), QMessageBox::Ok,
                                  QMessageBox::Warning);
        ui->edtObject->setFocus();
        return;
    }
    objectName = ui->edtName->text();
    destinationIndex = ushort(typed);
    hide();
}

void IndexDestinationDialog::on_buttonBox_rejected()
{
    // Zero marks a cancelled paste, so a value from an earlier OK on the same dialog does not
    // survive.
    destinationIndex = 0;
    hide();
}
