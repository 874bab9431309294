#pragma once

#include "servicecreatormask.h"

class QCheckBox;
class QRadioButton;

// Service creator "Emergency": as producer the COB-ID EMCY 0x1014 and, with an inhibit time,
// 0x1015; as consumer 0x1028 with one entry per EMCY producer node 1..n.
class EmergenyServiceMaskForm : public ServiceCreatorMask
{
    Q_OBJECT

public:
    explicit EmergenyServiceMaskForm(QWidget *parent = nullptr);

    bool loadData() override { return true; }
    // True without a choice of producer or consumer; false for a refused overwrite (objects made
    // before it stay), an unreadable template or a refused write.
    bool saveData() override;

public Q_SLOTS:
    void on_rbConsumer_clicked();
    void on_rbProducer_clicked();
    void on_cbInhibit_clicked(bool checked);

private:
    QRadioButton *rbProducer = nullptr;
    QRadioButton *rbConsumer = nullptr;
    QCheckBox *cbInhibit = nullptr;
    QSpinBox *spInhibit = nullptr;
    QSpinBox *spConCount = nullptr;
};
