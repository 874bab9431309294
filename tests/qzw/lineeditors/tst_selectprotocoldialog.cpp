/*
 * Checks that the protocol dialog returns the line type of the button that was clicked, and that
 * the CANopen and J1939 buttons carry both a picture and a label. Each data row gives a button's
 * object name and the protocol it should yield. A DialogAnswerer drives the modal dialog from
 * outside while exec() blocks.
 */
#include "database/perlinelist.h"
#include "dialoganswerer.h"
#include "selectprotocoldialog.h"

#include <QPushButton>
#include <QTest>

class TestSelectProtocolDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void protocolButtonsShowPictures();
};

void TestSelectProtocolDialog::choice_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("protocol");
    QTest::newRow("CANopen") << "btnCANopen" << int(LineType::CANopen);
    QTest::newRow("J1939") << "btnJ1939" << int(LineType::J1939);
    QTest::newRow("raw CAN") << "btnCAN" << int(LineType::RawCAN);
    QTest::newRow("both") << "btnCANopenJ1939" << int(LineType::CANopenJ1939);
    // An empty button name means the dialog is left with Escape instead; the expected protocol is
    // then 0, and exec() is still compared to Accepted.
    QTest::newRow("escape") << "" << 0;
}

void TestSelectProtocolDialog::choice()
{
    QFETCH(QString, button);
    QFETCH(int, protocol);
    DialogAnswerer answerer;
    SelectProtocolDialog dialog;
    dialog.setTitle("Select CAN protocol for line 2:");
    // The answer is registered before exec(), which blocks until the dialog closes; the callback
    // gets the dialog widget and finds the button by its object name.
    answerer.answerWith([button](QWidget *widget) {
        if (button.isEmpty())
            QTest::keyClick(widget, Qt::Key_Escape);
        else
            widget->findChild<QPushButton *>(button)->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(int(dialog.getProtocol()), protocol);
    // QList::value(0) yields an empty entry rather than failing if nothing was seen, so a missing
    // dialog shows up as a title mismatch.
    QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Select CAN protocol for line 2:"));
}

void TestSelectProtocolDialog::protocolButtonsShowPictures()
{
    SelectProtocolDialog dialog;
    for (const char *name : {"btnCANopen", "btnJ1939"}) {
        auto *button = dialog.findChild<QPushButton *>(name);
        // A pixmap taken from an icon with no image is null, so this checks that a picture is
        // actually set.
        QVERIFY2(!button->icon().pixmap(48, 48).isNull(), name);
        QVERIFY2(!button->text().isEmpty(), name);
    }
}

QTEST_MAIN(TestSelectProtocolDialog)
#include "tst_selectprotocoldialog.moc"
