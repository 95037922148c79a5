#include "app/LazyIconEngine.h"

void LazyIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

// QIcon asks for a pixmap here at a scale of 1 (a window on the plain screen
// beside a dense one) and through scaledPixmap at any other, `size` in device
// pixels then; the made icon is asked at that scale, never at the
// application's (the densest screen's), which would scale it a second time.
QPixmap LazyIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, 1.0, mode, state);
}

QPixmap LazyIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    return icon().pixmap(size / scale, scale, mode, state);
}

QSize LazyIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QList<QSize> LazyIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return icon().availableSizes(mode, state);
}

const QIcon &LazyIconEngine::icon()
{
    if (!m_icon)
        m_icon = make();
    return *m_icon;
}
