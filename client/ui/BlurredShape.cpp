/*
 * Paints a rounded rectangle into an image on the CPU and blurs it there. A setter that receives a
 * new value goes through changed(), which notifies bindings and marks the picture stale, so the
 * base class asks draw() for a new one. draw() insets the shape by extent(), the margin the item's
 * layout has to add on each side.
 */
#include "ui/BlurredShape.h"

#include "ui/SoftBlur.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

BlurredShape::BlurredShape(QQuickItem *parent) : DrawnPicture(parent) { }

void BlurredShape::changed()
{
    emit shapeChanged();
    redraw();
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

// With blurRadius 20 and offsets 0 and 4 this is 30 + 4 = 34. The larger offset counts for all
// four sides, which keeps the margin even.
qreal BlurredShape::extent() const
{
    // Three standard deviations hold all of the visible blur.
    return std::ceil(1.5 * m_blurRadius + std::max(std::abs(m_offsetX), std::abs(m_offsetY)));
}

QImage BlurredShape::draw(QSize pixels, qreal ratio)
{
    // A wide blur hides detail anyway: work at half resolution and let the
    // scene graph scale the result up, which is four times less work.
    const qreal sigma = m_blurRadius / 2 * ratio;
    // With blurRadius 20 at ratio 2, sigma is 20, so scale is 1: half the device pixels each way.
    const qreal scale = sigma >= 4 ? ratio / 2 : ratio;
    QImage picture((QSizeF(pixels) / ratio * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    picture.fill(Qt::transparent);
    const qreal e = extent();
    const QRectF shape = QRectF(e, e, width() - 2 * e, height() - 2 * e).translated(m_offsetX, m_offsetY);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        QPainterPath path;
        // Capped at half the shorter side, so a large radius turns a square into a circle.
        const qreal r = std::min({m_cornerRadius, shape.width() / 2, shape.height() / 2});
        path.addRoundedRect(shape, r, r);
        p.fillPath(path, m_color);
    }
    // The block above ends the painter before the pixels are changed directly. Sigma is in the
    // picture's own pixels, hence scale and not ratio.
    softBlur(picture, m_blurRadius / 2 * scale);
    return picture;
}
