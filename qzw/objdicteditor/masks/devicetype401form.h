#pragma once

#include "valuemask.h"

class QGroupBox;
class QSpinBox;

// CiA 401 (generic I/O modules): kinds of I/O, device-specific PDO mapping and a
// manufacturer-specific byte.
class DeviceType401Form : public ValueMask
{
    Q_OBJECT

public:
    explicit DeviceType401Form(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;

private:
    QGroupBox *groupBox = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QSpinBox *spMSB = nullptr;
};
