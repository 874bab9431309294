#pragma once

#include "servicecreatormask.h"

// Service creator "SDO Client": copies of the template's SDO client parameter object 0x1280 at
// positions start .. start + count - 1 of 0x1280 to 0x12FF (position 1 is 0x1280).
class SDOClientMaskForm : public ServiceCreatorMask
{
    Q_OBJECT

public:
    static constexpr quint16 firstClientIndex = 0x1280;
    static constexpr int clientPositions = 128;

    explicit SDOClientMaskForm(QWidget *parent = nullptr);

    // Proposes the position after the line's SDO clients.
    bool loadData() override;
    // Refuses clients beyond 0x12FF; asks before it replaces an SDO client of the line. False
    // for a refusal, an unreadable template or a refused copy.
    bool saveData() override;

private:
    QSpinBox *spStartPos = nullptr;
    QSpinBox *spNumber = nullptr;
};
