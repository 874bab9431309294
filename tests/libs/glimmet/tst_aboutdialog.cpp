/*
 * Tests AboutDialog: its label text can be replaced, both read-only text panes show license text,
 * and the push button hides the dialog, which is deleted later.
 */
#include "aboutdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>

class TestAboutDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contents();
    void closeEndsTheDialog();
};

void TestAboutDialog::contents()
{
    QWidget parent;
    AboutDialog dialog(&parent);
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QStringLiteral("About ..."));
    dialog.setAboutText("<b>J1939 Zymoplan</b> 4.2.0");
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QStringLiteral("<b>J1939 Zymoplan</b> 4.2.0"));
    for (const char *name : {"mainText", "QtText"}) {
        auto *pane = dialog.findChild<QTextEdit *>(name);
        QVERIFY(pane->isReadOnly());
        QVERIFY(pane->toPlainText().contains("vorlin"));
    }
    QVERIFY(dialog.findChild<QTextEdit *>("QtText")->toPlainText().contains("LGPL) version 3"));
}

void TestAboutDialog::closeEndsTheDialog()
{
    QWidget parent;
    // The QPointer turns null once the dialog is deleted, so the test can see the deferred
    // deletion.
    QPointer<AboutDialog> dialog = new AboutDialog(&parent);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->findChild<QPushButton *>("pushButton")->click();
    // The dialog is still alive straight after the click, and QTRY_VERIFY then lets the event loop
    // run until the deletion happens.
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
