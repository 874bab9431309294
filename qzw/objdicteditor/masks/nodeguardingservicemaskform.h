#pragma once

#include "servicecreatormask.h"

// Service creator "Node Guarding": the guard time 0x100C and the life time factor 0x100D.
class NodeGuardingServiceMaskForm : public ServiceCreatorMask
{
    Q_OBJECT

public:
    explicit NodeGuardingServiceMaskForm(QWidget *parent = nullptr);

    bool loadData() override { return true; }
    // Asks for both objects before copying either: a refusal of the second leaves the first as
    // it was. False for a refusal, an unreadable template or a refused write.
    bool saveData() override;

private:
    QSpinBox *spGuardTime = nullptr;
    QSpinBox *spLifeTime = nullptr;
};
