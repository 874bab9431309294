#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <functional>

class QWidget;

// The window manager's request to close a window (the title bar's button; WM_DELETE_WINDOW on
// X11), caught before Qt sees it. Qt drops a close request for a window that a modal box or a
// window-modal busy note blocks; caught here, it reaches the handler in every state, from the
// event loop. Where the platform has no such request to catch, nothing is installed and Qt's
// close event is all there is.
class WindowManagerClose : public QAbstractNativeEventFilter
{
public:
    WindowManagerClose(QWidget *window, std::function<void()> handler);
    ~WindowManagerClose() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> window;
    std::function<void()> handler;
    quint32 protocolsAtom = 0;
    quint32 deleteAtom = 0;
    bool installed = false;
};
