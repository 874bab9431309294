#pragma once

#include "database/objectdatabase.h"

#include <QPointer>
#include <QWidget>

// The UDS services of one line, hosted by the common settings page. It keeps the database and
// the line it is told; the services table itself is not built yet.
class UDSServicesForm : public QWidget
{
    Q_OBJECT

public:
    explicit UDSServicesForm(QWidget *parent = nullptr);

    void setDatabase(ObjectDataBase *db);
    void setLine(uchar line);

private:
    QPointer<ObjectDataBase> database;
    uchar line = 0;
};
