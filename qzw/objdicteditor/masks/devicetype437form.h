#pragma once

#include "valuemask.h"

class QGroupBox;

// CiA 437 (grid-based photovoltaic systems): one bit per kind of virtual device.
class DeviceType437Form : public ValueMask
{
    Q_OBJECT

public:
    explicit DeviceType437Form(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;

private:
    QGroupBox *groupBox = nullptr;
};
