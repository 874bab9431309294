#pragma once

#include <QDialog>

namespace Ui {
class SelectProtocolDialog;
}

// Asks which protocol a CAN line runs: one button per line type. exec() always returns
// Accepted; getProtocol() is 0 when the dialog was closed without a choice.
class SelectProtocolDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectProtocolDialog(QWidget *parent = nullptr);
    ~SelectProtocolDialog() override;

    void setTitle(const QString &title);
    uchar getProtocol() const { return protocol; }

private Q_SLOTS:
    void on_SelectProtocolDialog_accepted();
    void on_btnCANopen_clicked();
    void on_btnJ1939_clicked();
    void on_SelectProtocolDialog_rejected();
    void on_btnCAN_clicked();
    void on_btnCANopenJ1939_clicked();

private:
    void choose(uchar code);

    Ui::SelectProtocolDialog *ui;
    uchar protocol = 0;
};
