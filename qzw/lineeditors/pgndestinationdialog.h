#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;
class QRadioButton;

// Asks where a copied PGN is pasted: its name, the destination number (decimal, "0x" hex or
// leading-0 octal, DP and EDP bits included, 0 to 0x3FFFF) and the direction. Neither direction is
// preselected; OK without a choice means receive.
class PgnDestinationDialog : public QDialog
{
    Q_OBJECT

public:
    PgnDestinationDialog(const QString &name, int pgn, QWidget *parent = nullptr);

    // -1 until a button is pressed, 0 after Cancel; OK takes only a number in the PGN range.
    int getDestinationPGN() const { return destinationPGN; }
    QString getName() const { return name; }
    // Checks the direction the proposed number was found free in.
    void setTransmit(bool on);

    bool transmit = false;

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    QLineEdit *edtName;
    QLineEdit *edtObject;
    QRadioButton *rbTX;
    QRadioButton *rbRX;
    QDialogButtonBox *buttonBox;
    QString name;
    int destinationPGN = -1;
};
