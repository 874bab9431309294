/*
 * While at least one UnattendedBoxes object lives, modal dialogs are answered without a user. An
 * application-wide event filter catches each modal dialog as it is shown and keeps it off screen.
 * It writes a one-line description with the answer to stderr, then closes the dialog through its
 * escape button or reject. Native dialogs are switched off meanwhile, so dialogs are widgets the
 * filter can see. The static answer method serves callers that ask before building a box, choosing
 * a button by the priority escapeAnswer uses.
 */
#include "unattendedboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QTextDocumentFragment>
#include <QTimer>

#include <cstdio>

namespace {

// Counts the living instances; the native-dialog attribute is put back only when the count drops
// to zero.
int activeCount = 0;

QString plain(const QString &text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

QString kindOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical:
        return QCoreApplication::translate("UnattendedBoxes", "Error");
    case QMessageBox::Warning:
        return QCoreApplication::translate("UnattendedBoxes", "Warning");
    case QMessageBox::Question:
        return QCoreApplication::translate("UnattendedBoxes", "Question");
    default:
        return QCoreApplication::translate("UnattendedBoxes", "Note");
    }
}

QString buttonName(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return QStringLiteral("Cancel");
    case QMessageBox::No:
        return QStringLiteral("No");
    case QMessageBox::Abort:
        return QStringLiteral("Abort");
    case QMessageBox::Close:
        return QStringLiteral("Close");
    case QMessageBox::Ignore:
        return QStringLiteral("Ignore");
    default:
        return QString();
    }
}

// "<Kind>: text informative", with the answer the run gives to a question.
QString boxLine(QMessageBox::Icon icon, const QString &title, const QString &text, const QString &informativeText,
                const QString &answer)
{
    // The title stands in when the text is empty. Rich text is reduced to plain text, and
    // whitespace is collapsed before the answer is added.
    QString line = kindOf(icon) + QStringLiteral(": ") + plain(text.isEmpty() ? title : text);
    if (!informativeText.isEmpty())
        line += QLatin1Char(' ') + plain(informativeText);
    line = line.simplified();
    if (!answer.isEmpty())
        line += QLatin1Char(' ')
                + QCoreApplication::translate("UnattendedBoxes", "(answered %1: nobody can answer in this run)")
                      .arg(answer);
    return line;
}

} // namespace

UnattendedBoxes::UnattendedBoxes()
{
    // A native dialog is no widget of this program: it would neither be seen nor closed here.
    nativeDialogsWereOff = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
    ++activeCount;
}

UnattendedBoxes::~UnattendedBoxes()
{
    // The value restored is the one recorded by the instance destroyed last, at its own
    // construction.
    --activeCount;
    if (activeCount == 0)
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, nativeDialogsWereOff);
}

bool UnattendedBoxes::active()
{
    return activeCount > 0;
}

// Prefers Cancel, No, Abort, Close, Ignore, then Ok. Yes|No gives No; Yes|Save gives Save, the
// lowest bit set; an empty set gives Ok.
QMessageBox::StandardButton UnattendedBoxes::escapeAnswer(QMessageBox::StandardButtons buttons)
{
    for (const QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort,
                                                     QMessageBox::Close, QMessageBox::Ignore, QMessageBox::Ok})
        if (buttons.testFlag(button))
            return button;
    // The lowest button of an unusual set; Ok for none (a box without buttons closes so).
    for (uint bit = QMessageBox::FirstButton; bit <= uint(QMessageBox::LastButton); bit <<= 1)
        if (buttons.testFlag(QMessageBox::StandardButton(bit)))
            return QMessageBox::StandardButton(bit);
    return QMessageBox::Ok;
}

int UnattendedBoxes::answer(const QString &title, const QString &text, const QString &informativeText,
                            QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    const QMessageBox::StandardButton answer = escapeAnswer(buttons);
    // A lone Ok, or no button at all, is no choice, so the line then carries no answer. Yes|No
    // with a Question icon writes "Question: text (answered No: …)".
    const bool choice = buttons != QMessageBox::Ok && buttons != QMessageBox::NoButton;
    writeLine(boxLine(icon, title, text, informativeText, choice ? buttonName(answer) : QString()));
    return answer;
}

void UnattendedBoxes::writeLine(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool UnattendedBoxes::eventFilter(QObject *watched, QEvent *event)
{
    // The show event comes before the window is put on screen: it is kept off it.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    // Only modal top-level dialogs are answered; modeless windows and progress dialogs are shown
    // as usual.
    auto *dialog = qobject_cast<QDialog *>(watched);
    // A busy note waits for nobody; it goes when its work ends.
    if (!dialog || !dialog->isWindow() || !dialog->isModal() || qobject_cast<QProgressDialog *>(dialog))
        return false;
    dialog->setAttribute(Qt::WA_DontShowOnScreen);
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        // The escape button's label, with its & shortcut marks removed, is named only when there
        // was more than one button to choose from.
        const QAbstractButton *escape = escapeOf(box);
        const QString answer =
            box->buttons().size() > 1 && escape ? escape->text().remove(QLatin1Char('&')) : QString();
        writeLine(boxLine(box->icon(), box->windowTitle(), box->text(), box->informativeText(), answer));
    } else if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
        writeLine(boxLine(QMessageBox::Question, input->windowTitle(), input->labelText(), QString(),
                          QCoreApplication::translate("UnattendedBoxes", "Cancel")));
    } else {
        // A general dialog is described by its window title and reported as cancelled.
        writeLine(boxLine(QMessageBox::Question, QString(), dialog->windowTitle(),
                          qobject_cast<QFileDialog *>(dialog)
                              ? QCoreApplication::translate("UnattendedBoxes", "No file is chosen.")
                              : QString(),
                          QCoreApplication::translate("UnattendedBoxes", "Cancel")));
    }
    // Closed once its own loop runs: closing it from within show would leave exec waiting.
    QTimer::singleShot(0, dialog, [dialog = QPointer<QDialog>(dialog)] {
        // The guarded pointer turns null if the dialog is deleted before the timer fires. A dialog
        // already hidden by its own code is left alone.
        if (dialog && dialog->isVisible())
            dismiss(dialog);
    });
    // Returning false lets the show go on, so exec starts its loop with the window kept off
    // screen.
    return false;
}

void UnattendedBoxes::dismiss(QDialog *dialog)
{
    // Clicking the escape button makes exec return that button, as a user's click would. Dialogs
    // without one are rejected.
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        if (QAbstractButton *escape = escapeOf(box)) {
            escape->click();
            return;
        }
    }
    dialog->reject();
}

// Looks first for the box's own escape button, then the standard button escapeAnswer picks, then
// the first button with the reject or no role, then the only button. Returns null when several
// buttons all have other roles.
QAbstractButton *UnattendedBoxes::escapeOf(QMessageBox *box)
{
    if (QAbstractButton *escape = box->escapeButton())
        return escape;
    if (box->standardButtons() != QMessageBox::NoButton)
        if (QAbstractButton *escape = box->button(escapeAnswer(box->standardButtons())))
            return escape;
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        const QMessageBox::ButtonRole role = box->buttonRole(button);
        if (role == QMessageBox::RejectRole || role == QMessageBox::NoRole)
            return button;
    }
    return buttons.size() == 1 ? buttons.constFirst() : nullptr;
}
