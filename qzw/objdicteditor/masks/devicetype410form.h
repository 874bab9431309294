#pragma once

#include "valuemask.h"

class QComboBox;
class QLineEdit;

// CiA 410 (inclinometers): class, PDO and SRDO mapping codes, edited on a held value that the
// read-only line edit shows and saveData stores.
class DeviceType410Form : public ValueMask
{
    Q_OBJECT

public:
    explicit DeviceType410Form(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;

    quint32 heldValue() const { return value; }

public Q_SLOTS:
    void on_cbClass_currentIndexChanged(int index);
    void on_cbPDO_currentIndexChanged(int index);
    void on_cbSRDO_currentIndexChanged(int index);
    void updateObjectValue();

private:
    void setField(int shift, quint32 mask, int position);

    quint32 value = 410;
    QComboBox *cbClass = nullptr;
    QComboBox *cbPDO = nullptr;
    QComboBox *cbSRDO = nullptr;
    QLineEdit *edtObjValue = nullptr;
};
