#include "udsservicesform.h"

#include "rangecheckdelegate.h"
#include "udsservicesmodel.h"
#include "ui_udsservicesform.h"

#include "database/valueranges.h"

UDSServicesForm::UDSServicesForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UDSServicesForm)
{
    ui->setupUi(this);
    model = new UDSServicesModel(this);
    model->setLine(0);
    ui->tvUDSServices->setModel(model);
    const int widths[] = {25, 70, 230, 23, 23, 23, 23, 150, 150};
    for (int column = 0; column < UDSServicesModel::ColumnCount; ++column)
        ui->tvUDSServices->setColumnWidth(column, widths[column]);
    // A session outside a byte, or a standard one, would be cut or dropped from the list.
    RangeCheckDelegate::forField(ui->tvUDSServices, -1, UDSServicesModel::ManufacturerSessionsColumn,
                                 ValueRanges::manufacturerSession());
    // The levels are copied into the security level table as typed.
    RangeCheckDelegate::forField(ui->tvUDSServices, -1, UDSServicesModel::SecurityLevelsColumn,
                                 ValueRanges::securityLevel());
}

UDSServicesForm::~UDSServicesForm()
{
    delete ui;
}

void UDSServicesForm::setDatabase(ObjectDataBase *db)
{
    if (!model)
        return;
    model->setDatabase(db);
    model->setLine(0);
}

void UDSServicesForm::setLine(quint8 line)
{
    if (model)
        model->setLine(line);
}
