/*
 * Draws the color list into an image, and asks for a redraw only when the list differs.
 */
#include "signin/DiagonalGradient.h"

#include <QLinearGradient>
#include <QPainter>

DiagonalGradient::DiagonalGradient(QQuickItem *parent) : DrawnPicture(parent) { }

void DiagonalGradient::setColors(const QList<QColor> &colors)
{
    if (colors != m_colors) {
        m_colors = colors;
        emit colorsChanged();
        redraw();
    }
}

QImage DiagonalGradient::draw(QSize pixels, qreal)
{
    if (m_colors.isEmpty())
        return {};
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    QLinearGradient gradient(QPointF(0, 0), QPointF(pixels.width(), pixels.height()));
    const qsizetype last = m_colors.size() - 1;
    // Three colors land at 0, 0.5 and 1; a lone one goes to 0, without dividing by zero.
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(last > 0 ? qreal(i) / last : 0, m_colors[i]);
    QPainter painter(&picture);
    // The new image's pixels are uninitialized: Source overwrites them, where blending would mix
    // them into translucent colors.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(picture.rect(), gradient);
    return picture;
}
