#pragma once

#include "valuemask.h"

class QComboBox;

// CiA 447 (car add-on devices): the profile version, stored as the whole device type, and the
// virtual devices the device implements, stored as two bit fields in 0x6000 sub-indices 1 and 2.
class DeviceType447Form : public ValueMask
{
    Q_OBJECT

public:
    explicit DeviceType447Form(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;

private:
    QComboBox *cbVersion = nullptr;
};
