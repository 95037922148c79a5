/*
 * Paints the held image over the item's whole bounds, with smoothing turned off on both the item
 * and the painter.
 */
#include "billing/PixelImage.h"

#include <QPainter>

PixelImage::PixelImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setMipmap(false);
    setSmooth(false);
}

void PixelImage::setImage(const QImage &image)
{
    // Compares picture contents, so setting an equal image neither signals nor repaints.
    if (image == m_image)
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void PixelImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawImage(boundingRect(), m_image);
}
