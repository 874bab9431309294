#pragma once

#include "servicecreatormask.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

// Service creator "SYNC": the COB-ID SYNC 0x1005 (bit 30 set for a producer) and, as chosen,
// the cycle period 0x1006, the synchronous window length 0x1007 and the counter overflow value
// 0x1019, from the service templates. A producer always gets 0x1006.
class SyncServiceMaskForm : public ServiceCreatorMask
{
    Q_OBJECT

public:
    explicit SyncServiceMaskForm(QWidget *parent = nullptr);

    bool loadData() override;
    // False for a declined overwrite (objects made before it stay) or a template that cannot
    // be opened (reported).
    bool saveData() override;

public Q_SLOTS:
    void on_rbProd_clicked(bool checked);
    void on_rbCon_clicked(bool checked);
    void on_cbSyncWindow_clicked(bool checked);
    void on_cbSyncCounter_clicked(bool checked);
    void on_cbSyncInterval_clicked(bool checked);
    void on_cbSyncInterval_toggled(bool checked);

private:
    QRadioButton *rbProd = nullptr;
    QRadioButton *rbCon = nullptr;
    QCheckBox *cbSyncInterval = nullptr;
    QSpinBox *spCycle = nullptr;
    QCheckBox *cbSyncWindow = nullptr;
    QSpinBox *spWindowLength = nullptr;
    QCheckBox *cbSyncCounter = nullptr;
    QSpinBox *spSyncCounter = nullptr;
};
