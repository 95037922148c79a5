#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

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

signals:
    void frameMayHaveChanged();

private:
    QPointer<QWidget> m_window;
    bool m_pending = false;
};
