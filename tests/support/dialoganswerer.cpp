/*
 * Answers modal widgets from a timer that keeps polling while the object exists. Each tick finds
 * the active modal widget, skips it if it was already answered or is left alone, and passes it to
 * answer. answer records what the widget showed and which button got clicked. It then runs the
 * oldest queued answer, or falls back to a default answer.
 */
#include "dialoganswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

DialogAnswerer::DialogAnswerer(QObject *parent)
    : QObject(parent)
{
    // The timer starts in the constructor, so answering begins as soon as the object exists.
    mTimer.setInterval(10);
    connect(&mTimer, &QTimer::timeout, this, &DialogAnswerer::poll);
    mTimer.start();
}

DialogAnswerer::~DialogAnswerer() = default;

void DialogAnswerer::pressStandardButton(QMessageBox::StandardButton button)
{
    // A widget that is no message box, or lacks the button, is rejected when it is a dialog, so it
    // is not left open.
    mAnswers.append([button](QWidget *widget) {
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            if (QAbstractButton *b = box->button(button)) {
                b->click();
                return;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
    });
}

void DialogAnswerer::pressButton(const QString &text)
{
    mAnswers.append([text](QWidget *widget) {
        const QList<QAbstractButton *> buttons = widget->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : buttons) {
            if (b->text() == text) {
                b->click();
                return;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
    });
}

void DialogAnswerer::answerWith(Action action)
{
    mAnswers.append(std::move(action));
}

void DialogAnswerer::chooseFile(QWidget *widget, const QString &path)
{
    auto *files = qobject_cast<QFileDialog *>(widget);
    if (!files) {
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
        return;
    }
    // The folder is set first so the dialog lists the file's own folder before the path goes in.
    files->setDirectory(QFileInfo(path).absolutePath());
    // Typed as a whole path, not selectFile: that selects the file in the folder's listing,
    // which a dialog with the focus may not have loaded yet, and then accepts nothing.
    if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(QFileInfo(path).absoluteFilePath());
    else
        files->selectFile(path);
    // If the dialog is still visible after accept, the choice was refused, so it is rejected
    // rather than left waiting.
    QMetaObject::invokeMethod(files, "accept");
    if (files->isVisible())
        files->reject();
}

void DialogAnswerer::leaveAlone(QWidget *widget)
{
    mLeftAlone.append(widget);
}

void DialogAnswerer::poll()
{
    // Walks backward so removeAt does not shift entries still to be checked. It drops destroyed or
    // hidden widgets, so a widget shown again gets a new answer.
    for (int i = mAnswered.size() - 1; i >= 0; --i)
        if (!mAnswered.at(i) || !mAnswered.at(i)->isVisible())
            mAnswered.removeAt(i);
    QWidget *widget = QApplication::activeModalWidget();
    if (!widget || !widget->isVisible())
        return;
    for (const QPointer<QWidget> &done : qAsConst(mAnswered))
        if (done == widget)
            return;
    for (const QPointer<QWidget> &kept : qAsConst(mLeftAlone))
        if (kept == widget)
            return;
    // Recorded before answering, so later ticks skip it while it stays visible, even if it does
    // not close.
    mAnswered.append(widget);
    answer(widget);
}

void DialogAnswerer::answer(QWidget *widget)
{
    Seen seen;
    seen.className = QString::fromLatin1(widget->metaObject()->className());
    seen.title = widget->windowTitle();
    auto *box = qobject_cast<QMessageBox *>(widget);
    if (box) {
        seen.text = box->text();
        seen.informativeText = box->informativeText();
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *b : buttons)
            seen.buttons.append(b->text());
    }
    // The index is taken before the append so the click lambdas can later fill in pressed on this
    // record.
    const int index = mSeen.size();
    mSeen.append(seen);
    const QPointer<QWidget> guard(widget);
    // Record the pressed button whichever way the answer goes.
    QList<QMetaObject::Connection> connections;
    const QList<QAbstractButton *> buttons = widget->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons)
        connections.append(connect(b, &QAbstractButton::clicked, this,
                                   [this, index, b] { mSeen[index].pressed = b->text(); }));

    // Queued answers are used first in, first out, one per modal widget.
    if (!mAnswers.isEmpty()) {
        mAnswers.takeFirst()(widget);
    } else if (box) {
        QAbstractButton *escape = box->escapeButton();
        // Without an escape button, the first button with the reject or no role is used, then the
        // last button, and only then reject.
        if (!escape) {
            for (QAbstractButton *b : box->buttons()) {
                const QMessageBox::ButtonRole role = box->buttonRole(b);
                if (role == QMessageBox::RejectRole || role == QMessageBox::NoRole) {
                    escape = b;
                    break;
                }
            }
        }
        if (!escape && !box->buttons().isEmpty())
            escape = box->buttons().constLast();
        if (escape)
            escape->click();
        else
            box->reject();
    } else if (auto *dialog = qobject_cast<QDialog *>(widget)) {
        dialog->reject();
    } else {
        widget->close();
    }
    // Disconnecting stops later clicks, such as a later showing of the same widget, from
    // overwriting this record's pressed text.
    for (const QMetaObject::Connection &c : connections)
        disconnect(c);
    Q_UNUSED(guard)
}
