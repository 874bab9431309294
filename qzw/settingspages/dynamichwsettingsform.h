#pragma once

#include "database/objectdatabase.h"

#include <QPointer>
#include <QWidget>

// The hardware settings that a UI-definition file describes; the common settings page keeps it
// hidden and tells it the database and line. Without a definition file it holds nothing.
class DynamicHWSettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit DynamicHWSettingsForm(QWidget *parent = nullptr);

    void setDatabase(ObjectDataBase *db, uchar line);

private:
    QPointer<ObjectDataBase> database;
    uchar line = 0;
};
