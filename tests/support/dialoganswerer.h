#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

// Answers modal message boxes and dialogs from a test, so no test ever waits for a user.
// While it exists it looks for the active modal widget every few milliseconds and answers it
// with the next queued answer; without one, a message box gets its escape (or reject) button
// and any other dialog is rejected. Every widget answered is recorded for the test to check.
class DialogAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Seen
    {
        QString className;
        QString title;
        QString text;             // message box text; empty for other dialogs
        QString informativeText;  // message box informative text
        QStringList buttons;      // message box button texts
        QString pressed;          // text of the button pressed, if any
    };
    using Action = std::function<void(QWidget *)>;

    explicit DialogAnswerer(QObject *parent = nullptr);
    ~DialogAnswerer() override;

    // Queues an answer for the next modal widget.
    void pressStandardButton(QMessageBox::StandardButton button);
    void pressButton(const QString &text);
    void answerWith(Action action);
    // Chooses path in a file dialog, as an answer's action. The dialog first goes to the file's
    // own folder, so it never lists a shared folder that other tests change under it; a dialog
    // that refuses the choice (its not-found box answered) is rejected, never left waiting.
    static void chooseFile(QWidget *widget, const QString &path);
    // A modal widget the test lets stay open, such as a busy dialog; never answered.
    void leaveAlone(QWidget *widget);

    const QList<Seen> &seen() const { return mSeen; }
    int count() const { return mSeen.size(); }
    int pendingAnswers() const { return mAnswers.size(); }

private:
    void poll();
    void answer(QWidget *widget);

    QTimer mTimer;
    QList<Action> mAnswers;
    QList<Seen> mSeen;
    // Widgets answered and still visible: answered once per showing.
    QList<QPointer<QWidget>> mAnswered;
    QList<QPointer<QWidget>> mLeftAlone;
};
