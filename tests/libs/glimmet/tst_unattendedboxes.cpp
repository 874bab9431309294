// A run nobody answers shows no box: while UnattendedBoxes lives, GuiHelper's boxes and any
// other modal dialog end by themselves with their Escape answer, and nothing waits. Without it
// boxes are shown as before.

#include "dialoganswerer.h"
#include "guihelper.h"
#include "unattendedboxes.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

class TestUnattendedBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helperBoxAnswersEscape_data();
    void helperBoxAnswersEscape();
    void anyModalDialogEnds_data();
    void anyModalDialogEnds();
    void boxesShownWithoutIt();
};

void TestUnattendedBoxes::helperBoxAnswersEscape_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    QTest::newRow("Ok") << int(QMessageBox::Ok) << int(QMessageBox::Ok);
    QTest::newRow("Yes or No") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No);
    QTest::newRow("Save, Discard or Cancel") << int(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)
                                             << int(QMessageBox::Cancel);
    QTest::newRow("Retry or Abort") << int(QMessageBox::Retry | QMessageBox::Abort) << int(QMessageBox::Abort);
}

void TestUnattendedBoxes::helperBoxAnswersEscape()
{
    QFETCH(int, buttons);
    QFETCH(int, answer);
    DialogAnswerer answerer;
    UnattendedBoxes unattended;
    QVERIFY(UnattendedBoxes::active());
    QCOMPARE(GuiHelper::showMessageBox(nullptr, "title", "text", "more", QMessageBox::StandardButtons(buttons),
                                       QMessageBox::Question),
             answer);
    QCOMPARE(GuiHelper::showNonBlockingMessageBox(nullptr, "title", "text", "more", QMessageBox::Ok,
                                                  QMessageBox::Warning),
             -1);
    // Never made, so nothing was there to answer.
    QCOMPARE(answerer.count(), 0);
}

void TestUnattendedBoxes::anyModalDialogEnds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("message box of its own buttons") << "box";
    QTest::newRow("static warning") << "warning";
    QTest::newRow("file dialog") << "file";
    QTest::newRow("input dialog") << "input";
    QTest::newRow("plain dialog") << "dialog";
}

// Dialogs built by their callers, past GuiHelper: the show is caught, the dialog stays off the
// screen and ends with its Escape answer once its own loop runs.
void TestUnattendedBoxes::anyModalDialogEnds()
{
    QFETCH(QString, kind);
    // A dialog still open after seconds would have waited for someone: closed, and the row fails.
    bool waited = false;
    QTimer failSafe;
    failSafe.setSingleShot(true);
    connect(&failSafe, &QTimer::timeout, this, [&waited] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            waited = true;
            dialog->reject();
        }
    });
    failSafe.start(5000);
    UnattendedBoxes unattended;
    bool exposed = false;
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, this, [&exposed] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->windowHandle()
                                                                  && modal->windowHandle()->isVisible())
            exposed = true;
    });
    watch.start();
    if (kind == "box") {
        QMessageBox box;
        box.setText("Save the changes?");
        box.addButton("Keep", QMessageBox::AcceptRole);
        QPushButton *drop = box.addButton("Drop", QMessageBox::RejectRole);
        box.exec();
        QCOMPARE(box.clickedButton(), drop);
    } else if (kind == "warning") {
        QCOMPARE(QMessageBox::warning(nullptr, "t", "Overwrite?", QMessageBox::Yes | QMessageBox::No), QMessageBox::No);
    } else if (kind == "file") {
        QCOMPARE(QFileDialog::getOpenFileName(nullptr, "Open Project", QDir::tempPath()), QString());
    } else if (kind == "input") {
        bool ok = true;
        QInputDialog::getText(nullptr, "Name", "The name:", QLineEdit::Normal, "x", &ok);
        QVERIFY(!ok);
    } else {
        QDialog dialog;
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    watch.stop();
    QVERIFY(!waited);
    QVERIFY(!exposed);
}

void TestUnattendedBoxes::boxesShownWithoutIt()
{
    {
        UnattendedBoxes unattended;
    }
    QVERIFY(!UnattendedBoxes::active());
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Yes);
    QCOMPARE(GuiHelper::showMessageBox(nullptr, "title", "Go on?", QString(), QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::Question),
             int(QMessageBox::Yes));
    QCOMPARE(answerer.count(), 1);
}

QTEST_MAIN(TestUnattendedBoxes)
#include "tst_unattendedboxes.moc"
