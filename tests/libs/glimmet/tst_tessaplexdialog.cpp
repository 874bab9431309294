/*
 * Tests a converter dialog with four linked line edits: binary, decimal, hex and ASCII. Setting
 * text in any one of them rewrites the other three from one unsigned value of up to 64 bits, and
 * text the dialog refuses leaves the other three as they were. Fields finds the edits by object
 * name. The data-driven tests feed each row through setText. typingRipples goes through simulated
 * keystrokes instead, and form checks the title, size, accessible names and the Close button.
 */
#include "tessaplexdialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct Fields
{
    // findChild returns null when no child has the given object name, so a renamed edit in the
    // form would make the tests dereference a null pointer.
    explicit Fields(TessaplexDialog &dialog)
        : bin(dialog.findChild<QLineEdit *>("edtbin"))
        , dec(dialog.findChild<QLineEdit *>("edtDec"))
        , hex(dialog.findChild<QLineEdit *>("edtHex"))
        , ascii(dialog.findChild<QLineEdit *>("edtAscii"))
    {
    }
    QLineEdit *field(const QString &name) const
    {
        // Any name other than bin, dec or hex selects the ASCII edit, so the "ascii" rows reach it
        // through the last branch.
        return name == "bin" ? bin : name == "dec" ? dec : name == "hex" ? hex : ascii;
    }
    // The order bin, dec, hex, ascii is the order of every expected list and of the name list used
    // with indexOf below.
    QStringList texts() const { return {bin->text(), dec->text(), hex->text(), ascii->text()}; }
    QLineEdit *bin;
    QLineEdit *dec;
    QLineEdit *hex;
    QLineEdit *ascii;
};

} // namespace

class TestTessaplexDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void converts_data();
    void converts();
    void refusedTextChangesNothing_data();
    void refusedTextChangesNothing();
    void typingRipples();
    void form();
};

void TestTessaplexDialog::converts_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("hex");

    // The edited field is rewritten too: hex input is shown again in lower case.
    QTest::newRow("hex ff") << "hex" << "ff" << "11111111" << "255" << "ff";
    QTest::newRow("hex FF") << "hex" << "FF" << "11111111" << "255" << "ff";
    // 18446744073709551615 is 2^64 - 1, which is 64 one bits and 16 hex f digits; one more is
    // refused in the other test.
    QTest::newRow("largest") << "dec" << "18446744073709551615" << QString(64, '1') << "18446744073709551615"
                             << QString(16, 'f');
    // The leading zero does not make the input octal: "010" is ten, and the decimal field itself
    // is rewritten as "10".
    QTest::newRow("decimal 010") << "dec" << "010" << "1010" << "10" << "a";
    QTest::newRow("binary") << "bin" << "101" << "101" << "5" << "5";
    QTest::newRow("zero") << "dec" << "0" << "0" << "0" << "0";
    // The first character lands in the most significant byte.
    QTest::newRow("ascii A") << "ascii" << "A" << "1000001" << "65" << "41";
    // Each character is one byte, first one highest: 'A' (65) times 256 plus 'B' (66) gives 16706,
    // or 0x4142.
    QTest::newRow("ascii AB") << "ascii" << "AB" << "100000101000010" << "16706" << "4142";
    // Eight characters fill all 64 bits; the binary text has 63 digits because the top bit of 'A'
    // is zero.
    QTest::newRow("ascii eight") << "ascii" << "ABCDEFGH" << "100000101000010010000110100010001000101010001100100011101001000"
                                 << "4702394921427289928" << "4142434445464748";
    // A character up to 0xFF counts as one Latin-1 byte, here 255.
    QTest::newRow("ascii Latin-1") << "ascii" << QString(QChar(0xFF)) << "11111111" << "255" << "ff";
}

void TestTessaplexDialog::converts()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, bin);
    QFETCH(QString, dec);
    QFETCH(QString, hex);
    TessaplexDialog dialog(nullptr);
    Fields fields(dialog);
    fields.field(field)->setText(text);
    // After numeric input the ASCII field keeps its previous text, which is empty on a new dialog.
    QCOMPARE(fields.texts(), (QStringList{bin, dec, hex, field == "ascii" ? text : QString()}));
}

void TestTessaplexDialog::refusedTextChangesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("2 in binary") << "bin" << "2";
    QTest::newRow("letters in decimal") << "dec" << "12a";
    QTest::newRow("one above the largest") << "dec" << "18446744073709551616";
    QTest::newRow("cleared hex") << "hex" << "";
    QTest::newRow("cleared decimal") << "dec" << "";
    QTest::newRow("negative") << "dec" << "-1";
    QTest::newRow("nine ascii characters") << "ascii" << "ABCDEFGHI";
    QTest::newRow("beyond Latin-1") << "ascii" << QStringLiteral("A\u20ac");
}

void TestTessaplexDialog::refusedTextChangesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    TessaplexDialog dialog(nullptr);
    Fields fields(dialog);
    // '*' is character 42, so both edits describe the same value. The ASCII text set first
    // survives the decimal edit, because numeric input does not write the ASCII field.
    fields.ascii->setText("*");
    fields.dec->setText("42");
    const QStringList before = fields.texts();
    QCOMPARE(before, (QStringList{"101010", "42", "2a", "*"}));
    fields.field(field)->setText(text);
    QStringList expected = before;
    // Only the edited field shows the refused text; the three others must still equal the seeded
    // values.
    expected[QStringList{"bin", "dec", "hex", "ascii"}.indexOf(field)] = text;
    QCOMPARE(fields.texts(), expected);
}

void TestTessaplexDialog::typingRipples()
{
    TessaplexDialog dialog(nullptr);
    Fields fields(dialog);
    // keyClicks types one character at a time, so "1" converts before "1F"; the final value is 31
    // and is shown in hex as "1f".
    QTest::keyClicks(fields.hex, "1F");
    QCOMPARE(fields.texts(), (QStringList{"11111", "31", "1f", ""}));
    // An empty decimal field is refused, so the other fields keep the values of 31 until "256" is
    // typed.
    fields.dec->clear();
    QTest::keyClicks(fields.dec, "256");
    QCOMPARE(fields.texts(), (QStringList{"100000000", "256", "100", ""}));
    QTest::keyClicks(fields.ascii, "a");
    QCOMPARE(fields.texts(), (QStringList{"1100001", "97", "61", "a"}));
}

void TestTessaplexDialog::form()
{
    QWidget parent;
    // The parent widget owns the dialog and deletes it, so the dialog is created with new and not
    // deleted here.
    auto *dialog = new TessaplexDialog(&parent);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Value Converter"));
    QCOMPARE(dialog->size(), QSize(400, 195));
    Fields fields(*dialog);
    for (QLineEdit *edit : {fields.bin, fields.dec, fields.hex, fields.ascii})
        QVERIFY(!edit->accessibleName().isEmpty());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *close = dialog->findChild<QPushButton *>("btnClose");
    QCOMPARE(close->text(), QStringLiteral("Close"));
    // Clicking Close must hide the dialog.
    close->click();
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestTessaplexDialog)
#include "tst_tessaplexdialog.moc"
