#pragma once

#include "basetreeform.h"

// What the object dictionary page shows at the right while no tree item is open.
class EmtyTreeForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit EmtyTreeForm(QWidget *parent = nullptr);

    bool saveData() override { return true; }
    bool loadData() override { return true; }
};
