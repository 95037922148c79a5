#include "signin/CoverPicture.h"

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
    const QString path = QQmlFile::urlToLocalFileOrQrc(source);
    m_picture = path.isEmpty() ? QImage() : QImage(path);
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
    if (m_picture.isNull()) {
        painter->fillPath(clip, m_fallbackColor);
        return;
    }
    // Scale to cover the box, cut the excess evenly on both sides, and fill
    // the clip shape with the result (a filled path keeps its edges smooth).
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (box.size() * ratio).toSize();
    if (m_scaled.size() != pixels) {
        const QSizeF picture = m_picture.size();
        const qreal scale = std::max(box.width() / picture.width(), box.height() / picture.height());
        const QSizeF shown(box.width() / scale, box.height() / scale);
        const QRect sourceRect(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2).toPoint(),
                               shown.toSize());
        m_scaled = m_picture.copy(sourceRect).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QBrush brush(m_scaled);
    brush.setTransform(QTransform::fromTranslate(box.left(), box.top()).scale(1 / ratio, 1 / ratio));
    painter->fillPath(clip, brush);
}
