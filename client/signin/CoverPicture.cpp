#include "signin/CoverPicture.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtQml/qqmlfile.h>

CoverPicture::CoverPicture(QQuickItem *parent) : DrawnPicture(parent) { }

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
    redraw();
}

void CoverPicture::setFallbackColor(const QColor &color)
{
    if (color != m_fallbackColor) {
        m_fallbackColor = color;
        emit lookChanged();
        redraw();
    }
}

void CoverPicture::setLeftRadius(qreal radius)
{
    if (radius != m_leftRadius) {
        m_leftRadius = radius;
        emit lookChanged();
        redraw();
    }
}

void CoverPicture::setRightRadius(qreal radius)
{
    if (radius != m_rightRadius) {
        m_rightRadius = radius;
        emit lookChanged();
        redraw();
    }
}

QImage CoverPicture::draw(QSize pixels, qreal ratio)
{
    // The clip shape in device pixels: a rectangle whose left and right
    // corners may be rounded.
    const QRectF box(QPointF(0, 0), QSizeF(pixels));
    const qreal l = std::min({m_leftRadius * ratio, box.width() / 2, box.height() / 2});
    const qreal r = std::min({m_rightRadius * ratio, box.width() / 2, box.height() / 2});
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

    // Scaled to cover the box with the excess cut evenly on both sides; a
    // filled path keeps the rounded edges smooth.
    if (hasPicture() && m_scaled.size() != pixels)
        m_scaled = decodeCovering(pixels);
    if (l <= 0 && r <= 0 && !m_scaled.isNull())
        return m_scaled;
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_scaled.isNull())
        painter.fillPath(clip, m_fallbackColor);
    else
        painter.fillPath(clip, QBrush(m_scaled));
    return picture;
}

QImage CoverPicture::decodeCovering(QSize pixels) const
{
    // The reader decodes only the visible part and scales it while decoding
    // (a JPEG is scaled down in its own transform), so a large picture never
    // exists in memory at full size.
    const QSizeF picture = m_pictureSize;
    const qreal scale = std::max(pixels.width() / picture.width(), pixels.height() / picture.height());
    const QSizeF shown(pixels.width() / scale, pixels.height() / scale);
    const QRect sourceRect(
        QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2).toPoint(),
        shown.toSize());
    QImageReader reader(m_path);
    reader.setClipRect(sourceRect);
    reader.setScaledSize(pixels);
    QImage image = reader.read();
    if (!image.isNull() && image.size() != pixels)
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
