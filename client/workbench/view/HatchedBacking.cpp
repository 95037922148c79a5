/*
 * Paints a white rounded panel filled with diagonal hatching and edged with a dashed outline, and
 * repaints whenever lookChanged is emitted.
 */
#include "workbench/view/HatchedBacking.h"

#include <QPainter>
#include <QPainterPath>

HatchedBacking::HatchedBacking(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &HatchedBacking::lookChanged, this, [this] { update(); });
}

void HatchedBacking::paint(QPainter *painter)
{
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0)
        return;
    const qreal r = std::min({m_radius, w / 2, h / 2});
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, w, h), r, r);

    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(frame, Qt::white);

    painter->save();
    painter->setClipPath(frame);
    painter->setPen(QPen(m_lineColor, 1));
    // A step of at least 1 keeps the loop finite. Starting at -h covers the lower left corner: at
    // height 40 the first line runs from (-40, 0) to (0, 40).
    const qreal step = std::max<qreal>(1, m_spacing);
    for (qreal x = -h; x < w; x += step)
        painter->drawLine(QPointF(x, 0), QPointF(x + h, h));
    painter->restore();

    QPen outline(m_outlineColor, 1);
    outline.setDashPattern({5, 4});
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    // The half-unit inset keeps the whole 1-wide stroke inside the item.
    painter->drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), std::max<qreal>(0, r - 0.5), std::max<qreal>(0, r - 0.5));
}
