#include "workbench/panelkit/HatchedBacking.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

HatchedBacking::HatchedBacking(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &HatchedBacking::lookChanged, this, [this] { update(); });
}

namespace {

// The hatch as a texture of device pixels, for a painter that scales by
// `scale`: the lines x - y = offset (mod step) over a square of `periods`
// steps. The lines repeat with it, so the texture fills any area seamlessly.
QImage hatchTile(qreal step, qreal offset, qreal scale, int periods, const QColor &color)
{
    const qreal span = step * periods;
    const int pixels = int(std::lround(span * scale));
    QImage tile(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setPen(QPen(color, 1));
    // Lines from beyond one edge to beyond the other, so none ends in the tile.
    for (qreal x = std::fmod(offset, step) - 2 * span - step; x < 2 * span; x += step)
        painter.drawLine(QPointF(x - 1, -1), QPointF(x + span + 1, span + 1));
    return tile;
}

// The number of steps after which the hatch repeats on whole device pixels
// (none within eight: 0).
int wholePixelPeriods(qreal step, qreal scale)
{
    for (int periods = 1; periods <= 8; ++periods) {
        const qreal pixels = periods * step * scale;
        if (std::abs(pixels - std::round(pixels)) < 1e-6)
            return periods;
    }
    return 0;
}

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

    // The lines run through (x, 0) and (x + h, h) for x = -h, -h + step, …:
    // x - y = -h (mod step). Drawn line by line inside the rounded frame, a
    // large card takes tens of milliseconds (more on a screen that scales);
    // a texture of one repeat of them fills the frame in one go.
    const qreal step = std::max<qreal>(1, m_spacing);
    const QTransform device = painter->deviceTransform();
    const bool uniform =
        device.type() <= QTransform::TxScale && device.m11() > 0 && qFuzzyCompare(device.m11(), device.m22());
    const qreal scale = uniform ? device.m11() : 0;
    const int periods = uniform ? wholePixelPeriods(step, scale) : 0;
    if (periods > 0) {
        if (m_tile.isNull() || m_tileKey != std::tuple(step, std::fmod(-h, step), scale, m_lineColor.rgba())) {
            m_tileKey = std::tuple(step, std::fmod(-h, step), scale, m_lineColor.rgba());
            m_tile = hatchTile(step, -h, scale, periods, m_lineColor);
        }
        QBrush hatch(m_tile);
        hatch.setTransform(QTransform::fromScale(1 / scale, 1 / scale));
        painter->fillPath(frame, hatch);
    } else {
        painter->save();
        painter->setClipPath(frame);
        painter->setPen(QPen(m_lineColor, 1));
        for (qreal x = -h; x < w; x += step)
            painter->drawLine(QPointF(x, 0), QPointF(x + h, h));
        painter->restore();
    }

    QPen outline(m_outlineColor, 1);
    outline.setDashPattern({5, 4});
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), std::max<qreal>(0, r - 0.5), std::max<qreal>(0, r - 0.5));
}
