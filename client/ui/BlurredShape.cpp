#include "ui/BlurredShape.h"

#include "ui/SoftBlur.h"

#include <QCache>
#include <QHashFunctions>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QRgba64>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Everything a blurred shape's picture is made of. Items given the same look
// at sizes that stretch alike share one picture.
struct ShapeKey
{
    QRgba64 color;
    qreal cornerRadius = 0;
    qreal blurRadius = 0;
    qreal offsetX = 0;
    qreal offsetY = 0;
    qreal extent = 0;
    qreal scale = 1;
    // The image's size, and the item units it stands for.
    QSize pixels;
    QSizeF units;

    auto tied() const
    {
        return std::tuple(quint64(color), cornerRadius, blurRadius, offsetX, offsetY, extent, scale, pixels.width(),
                          pixels.height(), units.width(), units.height());
    }
    bool operator==(const ShapeKey &other) const { return tied() == other.tied(); }
};

size_t qHash(const ShapeKey &key, size_t seed = 0)
{
    return qHashMulti(seed, quint64(key.color), key.cornerRadius, key.blurRadius, key.offsetX, key.offsetY, key.extent,
                      key.scale, key.pixels.width(), key.pixels.height(), key.units.width(), key.units.height());
}

QImage drawShape(const ShapeKey &key)
{
    QImage picture(key.pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    picture.fill(Qt::transparent);
    const qreal e = key.extent;
    const QRectF shape =
        QRectF(e, e, key.units.width() - 2 * e, key.units.height() - 2 * e).translated(key.offsetX, key.offsetY);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(key.scale, key.scale);
        QPainterPath path;
        const qreal r = std::min({key.cornerRadius, shape.width() / 2, shape.height() / 2});
        path.addRoundedRect(shape, r, r);
        p.fillPath(path, QColor::fromRgba64(key.color));
    }
    softBlur(picture, key.blurRadius / 2 * key.scale);
    return picture;
}

// The pictures drawn, kept for the items that show them again: every card of
// a page casts the same shadow, and a card that changes size mostly keeps its
// picture. A stretched picture is small whatever its item's size, and only a
// shape short both ways is drawn whole, so the pictures kept are small too.
QImage shapePicture(const ShapeKey &key)
{
    static QMutex mutex;
    static QCache<ShapeKey, QImage> kept(4 * 1024 * 1024);
    QMutexLocker lock(&mutex);
    if (const QImage *picture = kept.object(key))
        return *picture;
    QImage picture = drawShape(key);
    kept.insert(key, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes()));
    return picture;
}

}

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

qreal BlurredShape::extent() const
{
    // Three standard deviations hold all of the visible blur.
    return std::ceil(1.5 * m_blurRadius + std::max(std::abs(m_offsetX), std::abs(m_offsetY)));
}

DrawnPicture::Picture BlurredShape::draw(QSize pixels, qreal ratio)
{
    // A wide blur hides detail anyway: work at half resolution and let the
    // scene graph scale the result up, which is four times less work.
    const qreal sigma = m_blurRadius / 2 * ratio;
    const qreal scale = sigma >= 4 ? ratio / 2 : ratio;
    const qreal e = extent();
    const QSizeF units = size();
    const QSizeF drawnPixels = QSizeF(pixels) / ratio * scale;
    const QRectF shape = QRectF(e, e, units.width() - 2 * e, units.height() - 2 * e).translated(m_offsetX, m_offsetY);
    const qreal r = std::max<qreal>(0, std::min({m_cornerRadius, shape.width() / 2, shape.height() / 2}));
    // Along a straight side, past the corners and the blur's reach, every
    // column (row) is the same: the shape is drawn at a small size whose one
    // middle column (row) is stretched to the item's. The blur reaches three
    // box radii (softBlur's three passes); a pixel more for the edge's
    // antialiasing and two for the neighbours a smooth scaling reads.
    const qreal reach = (3 * softBlurRadius(m_blurRadius / 2 * scale) + 3) / scale;
    const auto way = [&](qreal itemUnits, qreal itemPixels, qreal offset, int &imagePixels, qreal &drawnUnits,
                         int &stretch) {
        const qreal before = e + offset + r + reach;
        const qreal after = e - offset + r + reach;
        const int fixedPixels = int(std::ceil((before + after) * scale));
        // Too short to gain from a stretch: drawn whole, as wide as the item.
        if ((fixedPixels + 8) / scale >= itemUnits) {
            imagePixels = qRound(itemPixels);
            drawnUnits = itemUnits;
            stretch = -1;
            return;
        }
        imagePixels = fixedPixels + 4;
        drawnUnits = imagePixels / scale;
        stretch = int(std::ceil(before * scale)) + 1;
    };
    ShapeKey key;
    key.color = m_color.rgba64();
    key.cornerRadius = r;
    key.blurRadius = m_blurRadius;
    key.offsetX = m_offsetX;
    key.offsetY = m_offsetY;
    key.extent = e;
    key.scale = scale;
    Picture picture;
    way(units.width(), drawnPixels.width(), m_offsetX, key.pixels.rwidth(), key.units.rwidth(), picture.stretchColumn);
    way(units.height(), drawnPixels.height(), m_offsetY, key.pixels.rheight(), key.units.rheight(), picture.stretchRow);
    if (key.pixels.isEmpty())
        return {};
    picture.image = shapePicture(key);
    picture.units = key.units;
    return picture;
}
