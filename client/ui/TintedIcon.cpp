/*
 * Renders the symbol once into an image, tints it there and reuses that image for later paints. A
 * new source, colour or pixel size leads to a new rendering.
 */
#include "ui/TintedIcon.h"

#include <QPainter>
#include <QQuickWindow>

TintedIcon::TintedIcon(QQuickItem *parent) : SymbolIcon(parent)
{
    // setSource() emits this before it calls update(), so the old picture is gone by the next
    // paint.
    connect(this, &SymbolIcon::sourceChanged, this, [this] { m_cache = QImage(); });
}

void TintedIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_cache = QImage();
    emit colorChanged();
    update();
}

void TintedIcon::paint(QPainter *painter)
{
    if (!renderer().isValid() || width() <= 0 || height() <= 0)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    // A cleared cache has size 0×0, so it is rebuilt here as well.
    if (m_cache.size() != pixels) {
        m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_cache.fill(Qt::transparent);
        QPainter shape(&m_cache);
        shape.setRenderHint(QPainter::Antialiasing);
        renderer().render(&shape, fittedBox(QSizeF(pixels)));
        // SourceIn keeps the drawn alpha and replaces the colour, so smooth edges stay smooth.
        shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shape.fillRect(m_cache.rect(), m_color);
    }
    painter->drawImage(QRectF(QPointF(0, 0), size()), m_cache);
}
