#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Progress display of the post-generation stage. The base shows nothing and answers 0, so it
// serves as a silent handler.
class PostGenProgressHandler : public QObject
{
    Q_OBJECT

public:
    explicit PostGenProgressHandler(QObject *parent) : QObject(parent) {}

    virtual void show() {}
    virtual void setLabelText(QString text) { Q_UNUSED(text) }
    virtual void setCancelButtonText(QString text) { Q_UNUSED(text) }
    virtual void adjustSize() {}
    virtual void hide() {}
    // Modal message; answers the button pressed.
    virtual int showMessageBox(QWidget *parent, QString title, QString text, QString informativeText)
    {
        Q_UNUSED(parent) Q_UNUSED(title) Q_UNUSED(text) Q_UNUSED(informativeText)
        return 0;
    }

Q_SIGNALS:
    // The user wants the running post-generation command stopped.
    void cancelProcess();

public Q_SLOTS:
    void cancelProcessTriggered() { Q_EMIT cancelProcess(); }
};
