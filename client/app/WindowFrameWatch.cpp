#include "app/WindowFrameWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <memory>

namespace {

// A reply (or error) of libxcb, freed with free().
template<typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
XcbReply<T> xcbReply(T *reply, xcb_generic_error_t *error)
{
    // An error (the window gone meanwhile) is answered here, not left to
    // Qt's event queue, which would print it.
    std::free(error);
    return XcbReply<T>(reply, &std::free);
}

// The X11 connection and the window's id on it; none on another platform or
// before the window has one.
struct X11Window
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t id = XCB_WINDOW_NONE;
    QWindow *handle = nullptr;
};

X11Window x11Window(const QWidget *window)
{
    X11Window x11;
    auto *application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!application || !window)
        return x11;
    x11.connection = application->connection();
    x11.id = xcb_window_t(window->internalWinId());
    x11.handle = window->windowHandle();
    return x11;
}

xcb_atom_t frameExtentsAtom(xcb_connection_t *connection)
{
    // Asked of the server once: an atom keeps its number while the server
    // runs. Not made where no window manager has named it yet: a window
    // cannot have the property then.
    static xcb_connection_t *askedOf = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (askedOf == connection && atom != XCB_ATOM_NONE)
        return atom;
    static const char name[] = "_NET_FRAME_EXTENTS";
    xcb_generic_error_t *error = nullptr;
    const auto reply = xcbReply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, sizeof name - 1, name), &error), error);
    askedOf = connection;
    atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    return atom;
}

} // namespace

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

QMargins WindowFrameWatch::frame(const QWidget *window)
{
    const X11Window x11 = x11Window(window);
    if (!x11.connection)
        return window && window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (x11.id == XCB_WINDOW_NONE || !x11.handle)
        return {};
    const xcb_atom_t atom = frameExtentsAtom(x11.connection);
    if (atom == XCB_ATOM_NONE)
        return {};
    xcb_generic_error_t *error = nullptr;
    const auto reply = xcbReply(
        xcb_get_property_reply(x11.connection,
                               xcb_get_property(x11.connection, false, x11.id, atom, XCB_ATOM_CARDINAL, 0, 4), &error),
        error);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != 4 * int(sizeof(uint32_t)))
        return {};
    // Left, right, top, bottom, in the server's pixels.
    const auto *extents = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    const qreal ratio = x11.handle->devicePixelRatio();
    const auto scaled = [ratio](uint32_t value) { return qRound(qreal(value) / ratio); };
    return QMargins(scaled(extents[0]), scaled(extents[2]), scaled(extents[1]), scaled(extents[3]));
}

std::optional<QRect> WindowFrameWatch::placeOnServer(const QWidget *window)
{
    const X11Window x11 = x11Window(window);
    if (!x11.connection || x11.id == XCB_WINDOW_NONE || !x11.handle)
        return std::nullopt;
    xcb_generic_error_t *error = nullptr;
    const auto geometry =
        xcbReply(xcb_get_geometry_reply(x11.connection, xcb_get_geometry(x11.connection, x11.id), &error), error);
    if (!geometry)
        return std::nullopt;
    // Its place on the screen, whether a window manager's frame holds it or
    // not.
    error = nullptr;
    const auto onRoot =
        xcbReply(xcb_translate_coordinates_reply(
                     x11.connection, xcb_translate_coordinates(x11.connection, x11.id, geometry->root, 0, 0), &error),
                 error);
    if (!onRoot)
        return std::nullopt;
    // Qt scales sizes, and places by their distance from their screen's
    // corner, which stands where it stands on the server.
    const qreal ratio = x11.handle->devicePixelRatio();
    const QPoint corner = x11.handle->screen() ? x11.handle->screen()->geometry().topLeft() : QPoint();
    const QPoint native(onRoot->dst_x, onRoot->dst_y);
    return QRect(corner + (native - corner) / ratio,
                 QSize(qRound(geometry->width / ratio), qRound(geometry->height / ratio)));
}
