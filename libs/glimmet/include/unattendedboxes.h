#pragma once

#include "glimmet_global.h"

#include <QMessageBox>
#include <QObject>
#include <QString>

class QAbstractButton;
class QDialog;

// A run nobody watches (a hidden window, a run started to generate) has nobody to answer a
// box, and a box it showed would wait for ever. While an object of this class lives, every
// box and modal dialog of the program is told on standard error instead and gets the answer
// its Escape key gives (Cancel, No, Ok; a file or input dialog is cancelled):
// GuiHelper's boxes are never made, and any other modal dialog that is shown is kept off the
// screen and closed so as soon as its own event loop runs.
class GLIMMET_EXPORT UnattendedBoxes : public QObject
{
public:
    UnattendedBoxes();
    ~UnattendedBoxes() override;

    static bool active();
    // The line for a box with these texts and buttons, and the button the run answers with.
    static int answer(const QString &title, const QString &text, const QString &informativeText,
                      QMessageBox::StandardButtons buttons, QMessageBox::Icon icon);
    // The button Escape gives in a box of these buttons.
    static QMessageBox::StandardButton escapeAnswer(QMessageBox::StandardButtons buttons);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void writeLine(const QString &line);
    static void dismiss(QDialog *dialog);
    // The button Escape presses; a message box of its own buttons may have none.
    static QAbstractButton *escapeOf(QMessageBox *box);

    bool nativeDialogsWereOff = false;
};
