#pragma once

#include "servicecreatormask.h"

class QLabel;
class QRadioButton;
class QSpinBox;

// Service creator "Heartbeat": the producer heartbeat time 0x1017 from the new-project
// template, or the consumer heartbeat times 0x1016 with one entry per monitored node 1..n
// from the service templates.
class HeartbeatServiceMaskForm : public ServiceCreatorMask
{
    Q_OBJECT

public:
    explicit HeartbeatServiceMaskForm(QWidget *parent = nullptr);

    bool loadData() override;
    // False for a declined overwrite or a template that cannot be opened (reported).
    bool saveData() override;

public Q_SLOTS:
    void on_rbProd_clicked(bool checked);
    void on_rbCon_clicked(bool checked);

private:
    void enableFields(bool producer);

    QRadioButton *rbProd = nullptr;
    QRadioButton *rbCon = nullptr;
    QLabel *label = nullptr;
    QSpinBox *spProd = nullptr;
    QLabel *label_2 = nullptr;
    QSpinBox *spCon = nullptr;
    QLabel *label_3 = nullptr;
    QSpinBox *spConTime = nullptr;
};
