#pragma once

#include "servicecreatormask.h"

// Service creator "NMT master inhibit time": object 0x102A, copied from the template only when
// the line lacks it, holding the time in units of 100 µs.
class NMTMasterMaskForm : public ServiceCreatorMask
{
    Q_OBJECT

public:
    explicit NMTMasterMaskForm(QWidget *parent = nullptr);

    // Shows the line's inhibit time in µs.
    bool loadData() override;
    // Writes the time, cut to whole 100 µs; false for an unreadable template or a refused write.
    bool saveData() override;

private:
    QSpinBox *spNmtInhibit = nullptr;
};
