/*
 * Checks the dialogs that choose where an object or sub-object goes. IndexDestinationDialog takes
 * a typed index and a name for a paste, SelectSubindexDialog takes a sub-index, and
 * SubSelectDialog offers a line, object and sub-index for a move. Tests set widgets by object name
 * and press buttons through the dialog's "buttonBox". A DialogAnswerer records message boxes, or
 * answers a modal dialog started with exec.
 */
#include "dialoganswerer.h"
#include "indexdestinationdialog.h"
#include "odlane/canopentypes.h"
#include "projectfixture.h"
#include "selectsubindexdialog.h"
#include "subselectdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Returns an empty list when no combo has that name, so a missing combo compares as empty instead
// of crashing.
QStringList comboTexts(const QWidget *dialog, const char *name)
{
    QStringList texts;
    const auto *combo = dialog->findChild<QComboBox *>(QLatin1String(name));
    for (int i = 0; combo && i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

void press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    // There is no null check: a missing button box or button crashes the test.
    dialog->findChild<QDialogButtonBox *>("buttonBox")->button(which)->click();
}

} // namespace

class TestDestinationDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pasteDestination_data();
    void pasteDestination();
    void pasteDestinationRefused_data();
    void pasteDestinationRefused();
    void pasteDestinationCancelled();
    void pasteDestinationFromExec();
    void typedSubIndex_data();
    void typedSubIndex();
    void moveDestinations();
};

void TestDestinationDialogs::pasteDestination_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    // The typed text follows C prefixes: "0x" is hexadecimal, a leading 0 is octal ("010" is 8),
    // and anything else is decimal ("12288" is 0x3000).
    QTest::newRow("hexadecimal") << "0x3000" << 0x3000;
    QTest::newRow("decimal") << "12288" << 0x3000;
    QTest::newRow("octal") << "010" << 8;
}

void TestDestinationDialogs::pasteDestination()
{
    QFETCH(QString, typed);
    QFETCH(int, index);
    IndexDestinationDialog dialog("Copied", 0x300);
    // The source index is shown with four hexadecimal digits.
    QCOMPARE(dialog.findChild<QLineEdit *>("edtObject")->text(), QStringLiteral("0x0300"));
    QCOMPARE(dialog.findChild<QLineEdit *>("edtName")->text(), QStringLiteral("Copied"));
    // The index stays 0 until Ok is pressed.
    QCOMPARE(dialog.getDestinationIndex(), ushort(0));
    dialog.findChild<QLineEdit *>("edtObject")->setText(typed);
    dialog.findChild<QLineEdit *>("edtName")->setText("Pasted");
    dialog.show();
    press(&dialog, QDialogButtonBox::Ok);
    QCOMPARE(int(dialog.getDestinationIndex()), index);
    QCOMPARE(dialog.getObjectName(), QStringLiteral("Pasted"));
    QVERIFY(dialog.isHidden());
}

// What names no index is refused with the range, and the dialog stays open for a correction.
void TestDestinationDialogs::pasteDestinationRefused_data()
{
    QTest::addColumn<QString>("typed");
    // 0x12345 does not fit in 16 bits, and 0 and −1 lie outside 1 to 65535.
    QTest::newRow("beyond 16 bits") << "0x12345";
    QTest::newRow("text") << "text";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-1";
}

void TestDestinationDialogs::pasteDestinationRefused()
{
    QFETCH(QString, typed);
    IndexDestinationDialog dialog("Copied", 0x3000);
    dialog.findChild<QLineEdit *>("edtObject")->setText(typed);
    dialog.show();
    DialogAnswerer answerer;
    press(&dialog, QDialogButtonBox::Ok);
    QCOMPARE(answerer.count(), 1);
    // The message quotes the text exactly as typed.
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("The destination index %1 is refused.").arg(typed));
    QCOMPARE(answerer.seen().at(0).informativeText, QStringLiteral("An index is a number from 0x0001 to 0xFFFF (1 to 65535)."));
    QVERIFY(dialog.isVisible());
    // A refused entry leaves the index at 0.
    QCOMPARE(dialog.getDestinationIndex(), ushort(0));
}

void TestDestinationDialogs::pasteDestinationCancelled()
{
    IndexDestinationDialog cancelled("Copied", 0x3000);
    cancelled.show();
    press(&cancelled, QDialogButtonBox::Cancel);
    QCOMPARE(cancelled.getDestinationIndex(), ushort(0));
    QVERIFY(cancelled.isHidden());

    IndexDestinationDialog escaped("Copied", 0x3000);
    escaped.show();
    // Escape closes the dialog like Cancel does and leaves the index at 0.
    QTest::keyClick(&escaped, Qt::Key_Escape);
    QVERIFY(escaped.isHidden());
    QCOMPARE(escaped.getDestinationIndex(), ushort(0));
}

void TestDestinationDialogs::pasteDestinationFromExec()
{
    // OK hides the dialog without accepting it: the caller goes by the index alone.
    IndexDestinationDialog dialog("Copied", 0x2a0f);
    DialogAnswerer answerer;
    QString shown;
    // Runs while exec is showing the dialog: it reads the field and then presses Ok.
    answerer.answerWith([&shown](QWidget *widget) {
        shown = widget->findChild<QLineEdit *>("edtObject")->text();
        press(qobject_cast<QDialog *>(widget), QDialogButtonBox::Ok);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    // The field shows the index in lowercase hexadecimal with four digits.
    QCOMPARE(shown, QStringLiteral("0x2a0f"));
    QCOMPARE(dialog.getDestinationIndex(), ushort(0x2a0f));
    QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Select Paste destination ..."));
}

void TestDestinationDialogs::typedSubIndex_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("subIndex");
    QTest::newRow("listed") << "6" << 6;
    // Only the low 8 bits are kept: 300 − 256 = 44.
    QTest::newRow("lower 8 bits") << "300" << 44;
    QTest::newRow("text") << "abc" << 0;
    // The text is read as decimal only, so "0x10" yields 0, the same as plain text.
    QTest::newRow("hexadecimal is no decimal number") << "0x10" << 0;
}

void TestDestinationDialogs::typedSubIndex()
{
    QFETCH(QString, typed);
    QFETCH(int, subIndex);
    SelectSubindexDialog dialog;
    dialog.setSubIndexList({3, 4, 6, 128});
    auto *combo = dialog.findChild<QComboBox *>("cbSubs");
    QCOMPARE(comboTexts(&dialog, "cbSubs"), (QStringList{"3", "4", "6", "128"}));
    QVERIFY(combo->isEditable());
    combo->setEditText(typed);
    // The typed text is what counts, not the list's selection.
    QCOMPARE(int(dialog.getSelectedSubIndex()), subIndex);
}

void TestDestinationDialogs::moveDestinations()
{
    ProjectFixture project;
    QVERIFY(project.open({0, 1}));
    QVERIFY(project.addObject(0, 0x1018, "Identity", {0, 1}, CANopen::OC_RECORD));
    QVERIFY(project.addObject(0, 0x2000, "Record", {0, 1, 2, 4}, CANopen::OC_RECORD));
    QVERIFY(project.addObject(0, 0x2001, "Only zero", {0}, CANopen::OC_RECORD));
    QVERIFY(project.addObject(0, 0x2002, "Variable", {0}));
    QVERIFY(project.addObject(0, 0x2003, "Full", {0, 128, 255}, CANopen::OC_RECORD));
    // ARRAYs only of the moved sub-object's data type.
    ObjectDataBase::INDEX_DATA_T array;
    array.name = "Bytes";
    array.objecttype = CANopen::OC_ARRAY;
    array.datatype = 5;
    QVERIFY(project.db.addIndex(0, 0x2004, array));
    array.name = "Words";
    array.datatype = 6;
    QVERIFY(project.db.addIndex(0, 0x2005, array));
    // The copy buffer and the profile line are no lines to move to.
    QVERIFY(project.db.copyIndexToClipboard(0, 0x2000));
    QVERIFY(project.db.addNode(255, ObjectDataBase::NODE_DATA_T()));

    // The 5 matches the data type of the "Bytes" array, the only array the dialog lists.
    SubSelectDialog dialog(&project.db, 5);
    QCOMPARE(comboTexts(&dialog, "cbLine"), (QStringList{"0", "1"}));
    QCOMPARE(comboTexts(&dialog, "cbIndex"),
             (QStringList{"0x2000 Record", "0x2001 Only zero", "0x2003 Full", "0x2004 Bytes"}));
    QCOMPARE(comboTexts(&dialog, "cbSub"),
             (QStringList{"1 Sub 1", "2 Sub 2", "3 free sub", "4 Sub 4", "5 free sub", "128 free sub"}));
    // The first entry is an existing sub-index, hence the overwrite hint.
    QCOMPARE(dialog.findChild<QLabel *>("lblHint")->text(), QStringLiteral("SubIndex will be overwritten"));
    QCOMPARE(dialog.getSelectedIndex(), ushort(0x2000));
    auto *subs = dialog.findChild<QComboBox *>("cbSub");
    // Entry 2 is "3 free sub", so the selected sub-index is 3.
    subs->setCurrentIndex(2);
    QCOMPARE(dialog.getSelectedSubIndex(), uchar(3));

    dialog.fillSubCombo(0, 0x2001);
    // An object with only sub 0 offers nothing but sub-index 128.
    QCOMPARE(comboTexts(&dialog, "cbSub"), QStringList{"128 free sub"});
    // Sub-index 255 has no free place after it.
    dialog.fillSubCombo(0, 0x2003);
    QCOMPARE(comboTexts(&dialog, "cbSub"), (QStringList{"128 Sub 128", "129 free sub", "255 Sub 255"}));

    // Another line refills the objects only.
    dialog.findChild<QComboBox *>("cbLine")->setCurrentIndex(1);
    QCOMPARE(comboTexts(&dialog, "cbIndex"), QStringList());
    QCOMPARE(comboTexts(&dialog, "cbSub"), (QStringList{"128 Sub 128", "129 free sub", "255 Sub 255"}));
    QCOMPARE(dialog.getSelectedLine(), uchar(1));
    QCOMPARE(dialog.getSelectedIndex(), ushort(0));
}

QTEST_MAIN(TestDestinationDialogs)
#include "tst_destinationdialogs.moc"
