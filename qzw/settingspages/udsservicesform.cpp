#include "udsservicesform.h"

UDSServicesForm::UDSServicesForm(QWidget *parent)
    : QWidget(parent)
{
}

void UDSServicesForm::setDatabase(ObjectDataBase *db)
{
    database = db;
    line = 0;
}

void UDSServicesForm::setLine(uchar newLine)
{
    line = newLine;
}
