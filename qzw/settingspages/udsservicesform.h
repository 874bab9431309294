#pragma once

#include "database/objectdatabase.h"

#include <QPointer>
#include <QWidget>

class UDSServicesModel;

namespace Ui {
class UDSServicesForm;
}

// The table of the UDS services of one line, hosted by the common settings page: which
// services the server offers, in which sessions and with which security levels.
class UDSServicesForm : public QWidget
{
    Q_OBJECT

public:
    explicit UDSServicesForm(QWidget *parent = nullptr);
    ~UDSServicesForm() override;

    // Shows the project's line 0; a caller that wants another line calls setLine afterwards.
    void setDatabase(ObjectDataBase *db);
    void setLine(quint8 line);

private:
    Ui::UDSServicesForm *ui;
    QPointer<UDSServicesModel> model;
};
