#include "app/WindowFrameWatch.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xproto.h>

WindowFrameWatch::WindowFrameWatch(QWidget *window) : QObject(window), m_window(window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowFrameWatch::~WindowFrameWatch()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool WindowFrameWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_pending || !m_window || eventType != QByteArrayLiteral("xcb_generic_event_t"))
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    xcb_window_t about = XCB_WINDOW_NONE;
    // The top bit marks an event another client sent (the window manager's
    // word on where the window stands).
    switch (event->response_type & ~0x80) {
    case XCB_PROPERTY_NOTIFY:
        about = reinterpret_cast<const xcb_property_notify_event_t *>(event)->window;
        break;
    case XCB_REPARENT_NOTIFY:
        about = reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window;
        break;
    case XCB_CONFIGURE_NOTIFY:
        about = reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window;
        break;
    default:
        return false;
    }
    // The window's own id, without creating one: the window may be made anew
    // (its surface changed) while it is watched.
    if (about == XCB_WINDOW_NONE || about != xcb_window_t(m_window->internalWinId()))
        return false;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            emit frameMayHaveChanged();
        },
        Qt::QueuedConnection);
    return false;
}
