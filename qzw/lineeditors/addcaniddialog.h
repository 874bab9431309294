#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// Asks for a new raw CAN identifier (decimal or hexadecimal, both in step; standard or
// extended), its name and direction. An identifier outside its range is refused, never
// clamped or kept as another one. The dialog writes nothing to the project.
class AddCANIDDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr quint32 extendedBit = 0x20000000;

    explicit AddCANIDDialog(QWidget *parent = nullptr);

    void setTransmit(bool transmit);
    // The identifier taken on OK (bit 29 set for an extended one); direction gets 0x55/0x77.
    quint32 getCANID(uchar &direction) const;
    QString getName() const;

protected:
    // An identifier outside its range (29 bits, or 11 without "extended") is refused here
    // with the range named; the dialog stays open.
    void accept() override;

private Q_SLOTS:
    void on_spCANID_valueChanged(int arg1);
    void on_leSPN_textChanged(const QString &arg1);

private:
    QSpinBox *spCANID;
    QLineEdit *leSPN;
    QCheckBox *cbExtended;
    QLineEdit *edtName;
    QRadioButton *rbTx;
    QRadioButton *rbRx;
    quint32 identifier = 0;
};
