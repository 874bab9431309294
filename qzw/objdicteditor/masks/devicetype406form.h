#pragma once

#include "valuemask.h"

class QComboBox;

// CiA 406 (encoders): the encoder type code.
class DeviceType406Form : public ValueMask
{
    Q_OBJECT

public:
    explicit DeviceType406Form(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;

private:
    QComboBox *comboBox = nullptr;
};
