#pragma once

#include "periodmask.h"

// Mask of 0x1017, the producer heartbeat time in ms (16 bits, 0 switches it off).
class HeartbeatProducerMaskForm : public PeriodMask
{
    Q_OBJECT

public:
    explicit HeartbeatProducerMaskForm(QWidget *parent = nullptr);
};
