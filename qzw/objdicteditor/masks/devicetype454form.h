#pragma once

#include "valuemask.h"

class QGroupBox;

// CiA 454 (energy management systems, formerly EnergyBus): the profile-specific flags.
class DeviceType454Form : public ValueMask
{
    Q_OBJECT

public:
    explicit DeviceType454Form(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;

private:
    QGroupBox *groupBox = nullptr;
};
