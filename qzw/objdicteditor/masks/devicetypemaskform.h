#pragma once

#include "valuemask.h"

#include <QPointer>

class QComboBox;
class QStackedWidget;

// Mask of object 0x1000: a combo box chooses the device profile and the page of that profile
// shows the additional-information bits. Choosing a profile, also the one shown, builds its page
// afresh from the database, so unsaved changes on the page before are dropped.
class DeviceTypeMaskForm : public ValueMask
{
    Q_OBJECT

public:
    // Item data of "other": any profile the combo box does not name.
    static constexpr int otherProfile = -1;

    explicit DeviceTypeMaskForm(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;

    // The page of the chosen profile; null for "0 - none".
    BaseObjectMask *currentPage() const { return page; }

public Q_SLOTS:
    void on_comboBox_activated(int index);

private:
    QComboBox *comboBox = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QPointer<BaseObjectMask> page;
};
