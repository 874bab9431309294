#pragma once

#include "valuemask.h"

class QLineEdit;

// Device type page of a profile the mask does not know: the stored text as it is.
class OtherDeviceTypeForm : public ValueMask
{
    Q_OBJECT

public:
    explicit OtherDeviceTypeForm(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;

private:
    QLineEdit *lineEdit = nullptr;
};
