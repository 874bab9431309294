#pragma once

#include "valuemask.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// CiA 402 (drives and motion control): the kind of drive, device-type-specific PDO mapping and a
// manufacturer-specific byte.
class DeviceType402Form : public ValueMask
{
    Q_OBJECT

public:
    explicit DeviceType402Form(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;

private:
    QComboBox *comboBox = nullptr;
    QCheckBox *cbBit22 = nullptr;
    QSpinBox *spMSB = nullptr;
};
