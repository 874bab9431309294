#pragma once

#include "baseobjectmask.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// Service creator "SRDO": makes the communication and mapping objects 0x1300 + n and
// 0x1380 + n of one or more safety-relevant data objects from the template objects
// 0x1301/0x1381, together with 0x13FE, 0x13FF and, with "GFC", 0x1300.
class SRDOServiceMaskForm : public BaseObjectMask
{
    Q_OBJECT

public:
    static constexpr int maxSrdoNumber = 64;

    explicit SRDOServiceMaskForm(QWidget *parent = nullptr);

    // "GFC" is checked and locked while the line holds 0x1300.
    bool loadData() override;
    // Creates the SRDOs; false for a refused number or count, an unreadable template, a
    // declined overwrite (the SRDOs made before it stay) or a refused write.
    bool saveData() override;

private:
    void buildWidgets();
    void warn(const QString &text);

    QComboBox *cbType = nullptr;
    QLineEdit *edtNumber = nullptr;
    QSpinBox *spCount = nullptr;
    QComboBox *cbMapping = nullptr;
    QComboBox *cbTranstype = nullptr;
    QSpinBox *spSct = nullptr;
    QSpinBox *spSrvt = nullptr;
    QCheckBox *chGFC = nullptr;
};
