#include "signin/CoverPicture.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QtQml/qqmlfile.h>

CoverPicture::CoverPicture(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CoverPicture::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // Only the header is read here; the picture is decoded when it is first
    // painted, at the size it is shown (see paint).
    m_path = QQmlFile::urlToLocalFileOrQrc(source);
    m_pictureSize = {};
    if (!m_path.isEmpty()) {
        QImageReader reader(m_path);
        if (reader.canRead())
            m_pictureSize = reader.size();
    }
    m_scaled = {};
    emit sourceChanged();
    update();
}

void CoverPicture::setFallbackColor(const QColor &color)
{
    if (color != m_fallbackColor) {
        m_fallbackColor = color;
        emit lookChanged();
        update();
    }
}

void CoverPicture::setLeftRadius(qreal radius)
{
    if (radius != m_leftRadius) {
        m_leftRadius = radius;
        emit lookChanged();
        update();
    }
}

void CoverPicture::setRightRadius(qreal radius)
{
    if (radius != m_rightRadius) {
        m_rightRadius = radius;
        emit lookChanged();
        update();
    }
}

void CoverPicture::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    if (box.isEmpty())
        return;
    const qreal l = std::min({m_leftRadius, box.width() / 2, box.height() / 2});
    const qreal r = std::min({m_rightRadius, box.width() / 2, box.height() / 2});
    QPainterPath clip;
    clip.moveTo(box.left() + l, box.top());
    clip.lineTo(box.right() - r, box.top());
    clip.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    clip.lineTo(box.right(), box.bottom() - r);
    clip.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    clip.lineTo(box.left() + l, box.bottom());
    clip.arcTo(QRectF(box.left(), box.bottom() - 2 * l, 2 * l, 2 * l), 270, -90);
    clip.lineTo(box.left(), box.top() + l);
    clip.arcTo(QRectF(box.left(), box.top(), 2 * l, 2 * l), 180, -90);
    clip.closeSubpath();

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Scale to cover the box, cut the excess evenly on both sides, and fill
    // the clip shape with the result (a filled path keeps its edges smooth).
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (box.size() * ratio).toSize();
    if (hasPicture() && !pixels.isEmpty() && m_scaled.size() != pixels)
        m_scaled = decodeCovering(pixels);
    if (m_scaled.isNull()) {
        painter->fillPath(clip, m_fallbackColor);
        return;
    }
    QBrush brush(m_scaled);
    brush.setTransform(QTransform::fromTranslate(box.left(), box.top()).scale(1 / ratio, 1 / ratio));
    painter->fillPath(clip, brush);
}

QImage CoverPicture::decodeCovering(QSize pixels) const
{
    // The reader decodes only the visible part and scales it while decoding
    // (a JPEG is scaled down in its own transform), so a large picture never
    // exists in memory at full size.
    const QSizeF picture = m_pictureSize;
    const qreal scale = std::max(pixels.width() / picture.width(), pixels.height() / picture.height());
    const QSizeF shown(pixels.width() / scale, pixels.height() / scale);
    const QRect sourceRect(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2).toPoint(),
                           shown.toSize());
    QImageReader reader(m_path);
    reader.setClipRect(sourceRect);
    reader.setScaledSize(pixels);
    QImage image = reader.read();
    if (!image.isNull() && image.size() != pixels)
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
