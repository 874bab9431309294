#pragma once

#include "periodmask.h"

// Mask of 0x1006, the communication cycle period (the SYNC interval) in µs.
class SyncIntervalMaskForm : public PeriodMask
{
    Q_OBJECT

public:
    explicit SyncIntervalMaskForm(QWidget *parent = nullptr);
};
