/*
 * Tests two PGN entry dialogs: AddPGNDialog, whose decimal spin box, hexadecimal field and DP/EDP
 * check boxes show one PGN, and PgnDestinationDialog, which takes a destination PGN, a name and a
 * direction. Each test sets one view and reads the others, or presses OK, Cancel or Escape, then
 * reads the getters. A DialogAnswerer is made before a click or exec. Its callback from answerWith
 * presses buttons in the modal dialog, and its count() and seen() give the message boxes opened.
 * The getters are read after the dialog has closed or refused.
 */
#include "addpgndialog.h"
#include "dialoganswerer.h"
#include "linefixture.h"
#include "pgndestinationdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

class TestPgnDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addDialogKeepsViewsInStep();
    void addDialogReturnsOnlyAfterOk();
    void addDialogRange_data();
    void addDialogRange();
    void pasteDestination_data();
    void pasteDestination();
    void pasteDestinationRefused_data();
    void pasteDestinationRefused();
    void pasteDestinationEscape();
};

// Worked numbers: 0xfeca is 65226; DP adds bit 16 (0x10000 = 65536), giving 0x1feca = 130762; EDP
// is bit 17 (0x20000 = 131072).
void TestPgnDialogs::addDialogKeepsViewsInStep()
{
    AddPGNDialog dialog;
    auto *decimal = dialog.findChild<QSpinBox *>("spPGN");
    auto *hex = dialog.findChild<QLineEdit *>("leSPN");
    auto *dp = dialog.findChild<QCheckBox *>("cbDP");
    auto *edp = dialog.findChild<QCheckBox *>("cbEDP");

    // Mixed-case hex is read and written back in lower case.
    hex->setText("fecA");
    QCOMPARE(decimal->value(), 65226);
    QCOMPARE(hex->text(), QStringLiteral("feca"));
    dp->setChecked(true);
    QCOMPARE(decimal->value(), 130762);
    QCOMPARE(hex->text(), QStringLiteral("1feca"));
    dp->setChecked(false);
    QCOMPARE(decimal->value(), 65226);

    // Above the range: the PGN stays as it was (OK refuses the typed text by name).
    hex->setText("40000");
    QCOMPARE(decimal->value(), 65226);
    QCOMPARE(hex->text(), QStringLiteral("40000"));
    QVERIFY(!dp->isChecked());
    QVERIFY(!edp->isChecked());

    // 262143 is 0x3ffff, so bits 16 and 17 are both set and both boxes follow the spin box.
    decimal->setValue(262143);
    QCOMPARE(hex->text(), QStringLiteral("3ffff"));
    QVERIFY(dp->isChecked());
    QVERIFY(edp->isChecked());
    // Clearing EDP takes 131072 away: 262143 - 131072 = 131071, which is 0x1ffff.
    edp->setChecked(false);
    QCOMPARE(decimal->value(), 131071);

    // Text that is no hex leaves the number as it was, while empty text counts as zero.
    hex->setText("xyz");
    QCOMPARE(decimal->value(), 131071);
    QCOMPARE(hex->text(), QStringLiteral("xyz"));
    hex->setText("");
    QCOMPARE(decimal->value(), 0);
}

// The hexadecimal field refuses on OK what lies outside the PGN range, naming the range, and
// the dialog stays open; what lies inside is taken as typed.
void TestPgnDialogs::addDialogRange_data()
{
    // pgn is only read on rows with no refusal; -1 marks the refused rows. The expected texts
    // quote a value that parses as "0x" plus lower-case hex, and quote unparsable or over-64-bit
    // text as typed.
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("pgn");
    QTest::addColumn<QString>("refusal");
    const QString range = QStringLiteral("; the value must be a number from 0 to 0x3FFFF (0 to 262143).");
    QTest::newRow("one above") << "40000" << -1 << QStringLiteral("PGN: \"0x40000\" is refused") + range;
    QTest::newRow("with prefix") << "0x7FFFF" << -1 << QStringLiteral("PGN: \"0x7ffff\" is refused") + range;
    QTest::newRow("beyond 64 bits") << "1ffffffffffffffff" << -1
                                    << QStringLiteral("PGN: \"1ffffffffffffffff\" is refused") + range;
    QTest::newRow("no hex") << "xyz" << -1 << QStringLiteral("PGN: \"xyz\" is refused") + range;
    QTest::newRow("highest") << "3ffff" << 0x3FFFF << QString();
    QTest::newRow("with prefix, in range") << "0x1FECA" << 0x1FECA << QString();
    QTest::newRow("zero") << "0" << 0 << QString();
    QTest::newRow("empty is zero") << "" << 0 << QString();
}

void TestPgnDialogs::addDialogRange()
{
    QFETCH(QString, hex);
    QFETCH(int, pgn);
    QFETCH(QString, refusal);
    AddPGNDialog dialog;
    dialog.show();
    // The spin box is set first, so a refused row shows that this earlier value is not returned
    // either.
    dialog.findChild<QSpinBox *>("spPGN")->setValue(0xFECA);
    dialog.findChild<QLineEdit *>("leSPN")->setText(hex);
    // Made after show and before the click, so it records the box that OK opens.
    DialogAnswerer answerer;
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    // Out-parameter of getPgn; this test does not check it.
    uchar direction = 0;
    if (refusal.isEmpty()) {
        QCOMPARE(answerer.count(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.getPgn(direction), pgn);
        return;
    }
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().at(0).text, refusal);
    QVERIFY(dialog.isVisible());
    // A refused OK leaves getPgn at 0 even though the spin box holds 0xFECA.
    QCOMPARE(dialog.getPgn(direction), 0);
}

void TestPgnDialogs::addDialogReturnsOnlyAfterOk()
{
    DialogAnswerer answerer;
    AddPGNDialog dialog;
    // With transmit off, direction reads RX even on Cancel, while the PGN stays 0.
    dialog.setTransmit(false);
    dialog.findChild<QSpinBox *>("spPGN")->setValue(0x1FECA);
    // Answers the modal exec below by pressing Cancel in the shown dialog.
    answerer.answerWith([](QWidget *widget) {
        widget->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    uchar direction = 0;
    QCOMPARE(dialog.getPgn(direction), 0);
    QCOMPARE(direction, RX);

    // A dialog left at its default reports TX once accepted.
    AddPGNDialog accepted;
    accepted.findChild<QSpinBox *>("spPGN")->setValue(0x1FECA);
    answerer.answerWith([](QWidget *widget) {
        widget->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(accepted.exec(), int(QDialog::Accepted));
    QCOMPARE(accepted.getPgn(direction), 0x1FECA);
    QCOMPARE(direction, TX);
}

void TestPgnDialogs::pasteDestination_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("pgn");
    QTest::addColumn<QString>("name");
    // The name with quotes and a semicolon must come back unchanged, and the leading-zero row
    // reads 017 as octal, which is 15.
    QTest::newRow("hex with DP") << "0x1FECA" << true << 130762 << "moved \"DM1\"; copy";
    QTest::newRow("decimal") << "65226" << true << 65226 << "DM1";
    QTest::newRow("octal") << "017" << true << 15 << "DM1";
    QTest::newRow("highest") << "0x3FFFF" << true << 0x3FFFF << "DM1";
    // Cancel is expected to give PGN 0 and an empty name.
    QTest::newRow("cancel") << "65226" << false << 0 << "";
}

void TestPgnDialogs::pasteDestination()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(int, pgn);
    QFETCH(QString, name);
    DialogAnswerer answerer;
    PgnDestinationDialog dialog("DM1", 0x1FECA, nullptr);
    // The start PGN 0x1FECA is shown in decimal, with no direction chosen.
    QCOMPARE(dialog.findChild<QLineEdit *>("edtObject")->text(), QStringLiteral("130762"));
    QVERIFY(!dialog.findChild<QRadioButton *>("rbTX")->isChecked());
    QVERIFY(!dialog.findChild<QRadioButton *>("rbRX")->isChecked());
    answerer.answerWith([&](QWidget *widget) {
        widget->findChild<QLineEdit *>("edtObject")->setText(typed);
        // An empty name leaves edtName untouched, and the cancel row expects getName to stay
        // empty.
        if (!name.isEmpty())
            widget->findChild<QLineEdit *>("edtName")->setText(name);
        widget->findChild<QRadioButton *>("rbTX")->setChecked(true);
        widget->findChild<QDialogButtonBox *>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(dialog.exec(), int(ok ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(dialog.getDestinationPGN(), pgn);
    QCOMPARE(dialog.getName(), name);
    // transmit is true only when OK was pressed with TX chosen.
    QCOMPARE(dialog.transmit, ok);
}

// A PGN has 18 bits; -1 is the page's own "no PGN". What lies outside is refused with the
// range, and the dialog stays open for a correction.
void TestPgnDialogs::pasteDestinationRefused_data()
{
    QTest::addColumn<QString>("typed");
    // -1 is refused even though it parses as a number.
    QTest::newRow("no PGN") << "-1";
    QTest::newRow("beyond 18 bits") << "0x40000";
    QTest::newRow("decimal beyond") << "999999";
    QTest::newRow("31 bits") << "0x7fffffff";
    QTest::newRow("no number") << "abc";
}

void TestPgnDialogs::pasteDestinationRefused()
{
    QFETCH(QString, typed);
    PgnDestinationDialog dialog("DM1", 65226, nullptr);
    dialog.show();
    dialog.findChild<QLineEdit *>("edtObject")->setText(typed);
    DialogAnswerer answerer;
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(answerer.count(), 1);
    // The refusal quotes the text exactly as typed.
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("The destination PGN %1 is refused.").arg(typed));
    QCOMPARE(answerer.seen().at(0).informativeText, QStringLiteral("A PGN is a number from 0 to 0x3FFFF (0 to 262143)."));
    QVERIFY(dialog.isVisible());
    // After a refusal the destination PGN stays at -1 and the dialog stays open.
    QCOMPARE(dialog.getDestinationPGN(), -1);
}

void TestPgnDialogs::pasteDestinationEscape()
{
    DialogAnswerer answerer;
    PgnDestinationDialog dialog("DM1", 65226, nullptr);
    // Escape rejects like Cancel and leaves PGN -1, an empty name and transmit false.
    answerer.answerWith([](QWidget *widget) { QTest::keyClick(widget, Qt::Key_Escape); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(dialog.getDestinationPGN(), -1);
    QCOMPARE(dialog.getName(), QString());
    QVERIFY(!dialog.transmit);
}

QTEST_MAIN(TestPgnDialogs)
#include "tst_pgndialogs.moc"
