/*
 * Draws an SVG's shape in a single colour. The setters drop the cached image and ask for a
 * repaint; paint then renders the shape, tints it and keeps the result at device-pixel size. Later
 * paints only copy that image until the source, colour, item size or screen scale changes.
 */
#include "workbench/view/TintedIcon.h"

#include <QPainter>
#include <QQuickWindow>
#include <QtQml/qqmlfile.h>

TintedIcon::TintedIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TintedIcon::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    const QString path = QQmlFile::urlToLocalFileOrQrc(source);
    // Loading empty data leaves the renderer invalid, so paint draws nothing for a URL that is
    // neither a local file nor a resource.
    if (path.isEmpty())
        m_renderer.load(QByteArray());
    else
        m_renderer.load(path);
    m_cache = QImage();
    emit sourceChanged();
    update();
}

void TintedIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_cache = QImage();
    emit colorChanged();
    update();
}

void TintedIcon::paint(QPainter *painter)
{
    if (!m_renderer.isValid() || width() <= 0 || height() <= 0)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    if (m_cache.size() != pixels) {
        m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_cache.fill(Qt::transparent);
        QPainter shape(&m_cache);
        shape.setRenderHint(QPainter::Antialiasing);
        QSizeF shown = m_renderer.defaultSize();
        shown.scale(QSizeF(pixels), Qt::KeepAspectRatio);
        m_renderer.render(&shape, QRectF((pixels.width() - shown.width()) / 2, (pixels.height() - shown.height()) / 2,
                                         shown.width(), shown.height()));
        // SourceIn keeps the alpha already drawn and replaces the colour, so smooth edges survive
        // and the background stays clear.
        shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shape.fillRect(m_cache.rect(), m_color);
    }
    painter->drawImage(QRectF(QPointF(0, 0), size()), m_cache);
}
