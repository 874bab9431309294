#pragma once

#include <QDialog>

class QComboBox;

// Picks the class of the virtual device the EnergyBus page adds; an empty answer means that
// nothing is to be added.
class EBDeviceSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EBDeviceSelectionDialog(QWidget *parent = nullptr);

    QString getSelectedDevice() const { return mSelectedDevice; }

private Q_SLOTS:
    void on_buttonBox_accepted();

private:
    QComboBox *mComboBox = nullptr;
    QString mSelectedDevice;
};
