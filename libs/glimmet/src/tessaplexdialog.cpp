/*
 * A dialog that converts one 64-bit value between binary, decimal, hexadecimal and up to eight
 * Latin-1 characters. Each field's slot parses its own text and rewrites the others; text that
 * fails to parse leaves them as they are.
 */
#include "tessaplexdialog.h"

#include "ui_tessaplexdialog.h"

#include <QPushButton>

namespace {

// Eight bytes fill the 64-bit value.
constexpr int maxAsciiCharacters = 8;

} // namespace

TessaplexDialog::TessaplexDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TessaplexDialog)
{
    ui->setupUi(this);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

TessaplexDialog::~TessaplexDialog()
{
    delete ui;
}

// Writing a field runs its own slot when the text changes, so one edit ripples until every
// numeric field shows the value's canonical text.
void TessaplexDialog::on_edtbin_textChanged(QString text)
{
    bool ok = false;
    // Binary "101" gives 5, so the decimal field shows "5" and the hex field shows "5".
    const quint64 value = text.toULongLong(&ok, 2);
    if (!ok)
        return;
    ui->edtDec->setText(QString::number(value, 10));
    ui->edtHex->setText(QString::number(value, 16));
}

void TessaplexDialog::on_edtDec_textChanged(QString text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    if (!ok)
        return;
    ui->edtHex->setText(QString::number(value, 16));
    ui->edtbin->setText(QString::number(value, 2));
}

void TessaplexDialog::on_edtHex_textChanged(QString text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 16);
    if (!ok)
        return;
    ui->edtDec->setText(QString::number(value, 10));
    ui->edtbin->setText(QString::number(value, 2));
}

void TessaplexDialog::on_edtAscii_textChanged(QString text)
{
    // Empty text, or text longer than eight characters, changes nothing.
    if (text.isEmpty() || text.size() > maxAsciiCharacters)
        return;
    quint64 value = 0;
    for (const QChar character : std::as_const(text)) {
        if (character.unicode() > 0xFF)
            return;
        // Each character shifts the value up one byte: "AB" gives 0x41 << 8 | 0x42 = 0x4142, which
        // is 16706.
        value = (value << 8) | character.unicode();
    }
    ui->edtHex->setText(QString::number(value, 16));
    ui->edtDec->setText(QString::number(value, 10));
    ui->edtbin->setText(QString::number(value, 2));
}
