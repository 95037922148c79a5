/*
 * Paints a blurred, shifted rounded rectangle from a cached image. A setter given a new value
 * drops the cache through changed(); the next paint draws the shape, blurs it and keeps the result
 * while the item's pixel size stays the same. The shape is inset by extent(), so the blur fits
 * inside the item.
 */
#include "signin/BlurredShape.h"

#include "signin/SoftBlur.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>

BlurredShape::BlurredShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void BlurredShape::changed()
{
    // An invalid size equals no size that paint compares, so the cache is redrawn.
    m_cacheSize = {};
    emit shapeChanged();
    update();
}

void BlurredShape::setColor(const QColor &color)
{
    if (color != m_color) {
        m_color = color;
        changed();
    }
}

void BlurredShape::setCornerRadius(qreal radius)
{
    if (radius != m_cornerRadius) {
        m_cornerRadius = radius;
        changed();
    }
}

void BlurredShape::setBlurRadius(qreal radius)
{
    if (radius != m_blurRadius) {
        m_blurRadius = radius;
        changed();
    }
}

void BlurredShape::setOffsetX(qreal offset)
{
    if (offset != m_offsetX) {
        m_offsetX = offset;
        changed();
    }
}

void BlurredShape::setOffsetY(qreal offset)
{
    if (offset != m_offsetY) {
        m_offsetY = offset;
        changed();
    }
}

// The larger offset widens all four sides alike: blur radius 20 with offsets 0 and 8 gives 30 + 8
// = 38.
qreal BlurredShape::extent() const
{
    // Three standard deviations hold all of the visible blur.
    return std::ceil(1.5 * m_blurRadius + std::max(std::abs(m_offsetX), std::abs(m_offsetY)));
}

void BlurredShape::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    if (m_cacheSize != pixels) {
        // A wide blur hides detail anyway: work at half resolution and let
        // the painter scale the result up, which is four times less work.
        const qreal sigma = m_blurRadius / 2 * ratio;
        // At ratio 1, blur radius 20 gives sigma 10 and scale 0.5; radius 6 gives sigma 3 and
        // keeps scale 1.
        const qreal scale = sigma >= 4 ? ratio / 2 : ratio;
        m_cache = QImage((size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_cache.fill(Qt::transparent);
        const qreal e = extent();
        const QRectF shape = QRectF(e, e, width() - 2 * e, height() - 2 * e).translated(m_offsetX, m_offsetY);
        {
            // The inner block ends this painter before softBlur changes its image.
            QPainter p(&m_cache);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            QPainterPath path;
            const qreal r = std::min({m_cornerRadius, shape.width() / 2, shape.height() / 2});
            path.addRoundedRect(shape, r, r);
            p.fillPath(path, m_color);
        }
        softBlur(m_cache, m_blurRadius / 2 * scale);
        // Holds the item's device pixels, not the size of m_cache, which may be half that.
        m_cacheSize = pixels;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), m_cache);
}
