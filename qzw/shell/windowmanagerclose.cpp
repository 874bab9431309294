/*
 * Catches the window manager's close request (WM_DELETE_WINDOW on X11) for one widget's native
 * window and runs a handler for it from the event loop. The constructor looks up both atoms
 * through Qt's X11 connection and installs the filter only when both exist. The destructor removes
 * the filter only if it was installed. Builds without XCB never match a message.
 */
#include "windowmanagerclose.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(QZW_HAVE_XCB) && QT_CONFIG(xcb)
#define QZW_CATCH_XCB_CLOSE 1
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Asks the server only for atoms that exist: Qt has made both before any window is shown.
xcb_atom_t existingAtom(xcb_connection_t *connection, const char *name)
{
    // The only-if-exists flag of 1 makes the server answer XCB_ATOM_NONE rather than create a
    // missing atom.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace
#endif

WindowManagerClose::WindowManagerClose(QWidget *window, std::function<void()> handler)
    : window(window)
    , handler(std::move(handler))
{
#ifdef QZW_CATCH_XCB_CLOSE
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    protocolsAtom = existingAtom(x11->connection(), "WM_PROTOCOLS");
    deleteAtom = existingAtom(x11->connection(), "WM_DELETE_WINDOW");
    if (protocolsAtom == XCB_ATOM_NONE || deleteAtom == XCB_ATOM_NONE)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    installed = true;
#endif
}

WindowManagerClose::~WindowManagerClose()
{
    // The application object may already be gone when this runs.
    if (installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowManagerClose::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#ifdef QZW_CATCH_XCB_CLOSE
    if (eventType != "xcb_generic_event_t" || !window)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events that another client sent, as the window manager sends this one, so
    // it is masked off before the type is compared.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
    if (client->format != 32 || client->type != protocolsAtom || client->data.data32[0] != deleteAtom)
        return false;
    // The window's own native window only; its dialogs close as Qt closes them.
    const QWindow *handle = window->windowHandle();
    if (!handle || client->window != xcb_window_t(handle->winId()))
        return false;
    // Queued, so the handler runs after the filter returns. Returning true keeps Qt from turning
    // this message into a close event.
    QMetaObject::invokeMethod(window, handler, Qt::QueuedConnection);
    return true;
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    return false;
#endif
}
