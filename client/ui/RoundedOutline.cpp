/*
 * Strokes a rounded rectangle into an image at full device resolution. Setters that receive a new
 * value notify bindings and request a new picture through changed(). draw() works in device pixels
 * throughout, so line width and radius are multiplied by the ratio.
 */
#include "ui/RoundedOutline.h"

#include <QPainter>

RoundedOutline::RoundedOutline(QQuickItem *parent) : DrawnPicture(parent) { }

void RoundedOutline::changed()
{
    emit outlineChanged();
    redraw();
}

void RoundedOutline::setColor(const QColor &color)
{
    if (color != m_color) {
        m_color = color;
        changed();
    }
}

void RoundedOutline::setRadius(qreal radius)
{
    if (radius != m_radius) {
        m_radius = radius;
        changed();
    }
}

void RoundedOutline::setLineWidth(qreal width)
{
    if (width != m_lineWidth) {
        m_lineWidth = width;
        changed();
    }
}

QImage RoundedOutline::draw(QSize pixels, qreal ratio)
{
    // A null image makes the base class show nothing.
    if (m_lineWidth <= 0 || m_color.alpha() == 0)
        return {};
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal line = m_lineWidth * ratio;
    // The pen runs along the middle of the line, half a line inside the edge.
    const QRectF middle = QRectF(QPointF(0, 0), QSizeF(pixels)).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    // The pen's path needs a smaller radius than the outer edge: radius 10 with a line of 2 at
    // ratio 1 gives 9. It stops at 0 when half the line exceeds the radius.
    const qreal radius = qMax<qreal>(0, qMin(m_radius * ratio, qMin(pixels.width(), pixels.height()) / 2.0) - line / 2);
    painter.setPen(QPen(m_color, line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(middle, radius, radius);
    return picture;
}
