#include "dynamichwsettingsform.h"

DynamicHWSettingsForm::DynamicHWSettingsForm(QWidget *parent)
    : QWidget(parent)
{
}

void DynamicHWSettingsForm::setDatabase(ObjectDataBase *db, uchar newLine)
{
    database = db;
    if (database)
        line = newLine;
}
