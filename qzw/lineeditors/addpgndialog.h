#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// Asks for the number and direction of a new PGN. The number is typed in decimal or
// hexadecimal, or its DP and EDP bits are set by their boxes; the three views stay in step.
// A hexadecimal number outside the PGN range is refused, never clamped to another PGN. The
// dialog writes nothing: the page checks and stores what getPgn returns.
class AddPGNDialog : public QDialog
{
    Q_OBJECT

public:
    // The highest PGN and its data page bits (DP, EDP), for every page and dialog of PGNs.
    static constexpr quint32 pgnMaximum = 0x3FFFF;
    static constexpr quint32 dpBit = 0x10000;
    static constexpr quint32 edpBit = 0x20000;

    explicit AddPGNDialog(QWidget *parent = nullptr);

    // The number a hexadecimal field holds ("7ff", "0x7FF", empty is 0); ok false for text
    // that is no such number.
    static quint64 readHexField(const QString &text, bool *ok);

    void setTransmit(bool transmit);
    // The PGN taken when OK was pressed (0 before); direction gets 0x55 or 0x77.
    int getPgn(uchar &direction) const;

protected:
    // A number typed into the hexadecimal field outside the PGN range is refused here, with
    // the range named; the dialog stays open.
    void accept() override;

private Q_SLOTS:
    void on_spPGN_valueChanged(int arg1);
    void on_leSPN_textChanged(const QString &arg1);
    void on_cbEDP_stateChanged(int arg1);
    void on_cbDP_stateChanged(int arg1);

private:
    QSpinBox *spPGN;
    QLineEdit *leSPN;
    QCheckBox *cbEDP;
    QCheckBox *cbDP;
    QRadioButton *rbTx;
    QRadioButton *rbRx;
    QDialogButtonBox *buttonBox;
    int pgn = 0;
};
