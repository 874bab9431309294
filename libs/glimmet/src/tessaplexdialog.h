#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class TessaplexDialog;
}

// Converts a value between binary, decimal and hexadecimal while it is typed; up to eight
// characters typed as ASCII become a number, the first character in the most significant byte.
// Text that is no number of a field's base changes nothing. Internal to the library.
class TessaplexDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TessaplexDialog(QWidget *parent);
    ~TessaplexDialog() override;

private Q_SLOTS:
    void on_edtbin_textChanged(QString text);
    void on_edtDec_textChanged(QString text);
    void on_edtHex_textChanged(QString text);
    void on_edtAscii_textChanged(QString text);

private:
    Ui::TessaplexDialog *ui;
};
