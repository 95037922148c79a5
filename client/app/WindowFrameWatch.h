#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QWidget;

// Tells when the window manager may have put a new frame around a top-level
// window. On X11 it states the frame's extents in a property of the window
// (_NET_FRAME_EXTENTS), reparents the window into its frame and tells it where
// it stands; Qt then reads the frame again, but sends the widget no event
// when the window neither moves nor changes its size, as when the window
// manager frames it around the place where it stands. The signal comes on a
// later turn of the event loop, once Qt has handled the window system's
// event itself.
class WindowFrameWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Watches `window` (a top-level widget) for as long as both live.
    explicit WindowFrameWatch(QWidget *window);
    ~WindowFrameWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // The decorations the window manager states around `window` now. On X11
    // they are read from the window's _NET_FRAME_EXTENTS on the server (none
    // while it states none, as without a window manager): Qt's own reading
    // makes a frame up where no window manager states one, from the server's
    // size of the window against the size Qt last heard of, so that a window
    // resized by someone else seems framed until Qt has handled the resize.
    // Elsewhere Qt's reading.
    static QMargins frame(const QWidget *window);
    // Where `window` stands on the X server now (inside its decorations), in
    // Qt's coordinates: what a move or resize not yet handled has made of it.
    // Nothing where the platform is not X11 or the server cannot tell.
    static std::optional<QRect> placeOnServer(const QWidget *window);

signals:
    void frameMayHaveChanged();

private:
    QPointer<QWidget> m_window;
    bool m_pending = false;
};
