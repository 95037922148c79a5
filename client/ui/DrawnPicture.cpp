/*
 * Turns the image a subclass draws into a scene-graph texture node. Size, pixel ratio and redraw()
 * requests only schedule an update; updatePaintNode() then decides whether the picture must be
 * drawn again or the old node can stay.
 */
#include "ui/DrawnPicture.h"

#include <QQuickWindow>
#include <QSGImageNode>

DrawnPicture::DrawnPicture(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void DrawnPicture::redraw()
{
    m_stale = true;
    update();
}

void DrawnPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void DrawnPicture::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Another ratio changes the pixel size while the item's geometry stays the same.
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

QSGNode *DrawnPicture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QSize pixels = (size() * ratio).toSize();
    if (pixels.isEmpty()) {
        delete node;
        m_drawnFor = {};
        return nullptr;
    }
    // A null picture leaves no node, so the next update calls draw() again.
    if (!node || m_stale || m_drawnFor != pixels) {
        // Each node owns the one texture it was made with: a new picture
        // gets a new node.
        delete node;
        node = nullptr;
        m_stale = false;
        m_drawnFor = pixels;
        const QImage picture = draw(pixels, ratio);
        if (picture.isNull())
            return nullptr;
        node = window()->createImageNode();
        // Deleting the node then frees its texture too.
        node->setOwnsTexture(true);
        node->setTexture(window()->createTextureFromImage(picture));
        node->setFiltering(QSGTexture::Linear);
    }
    // Also needed for a kept picture: going from 100.1 to 100.2 wide at ratio 1 still gives 100
    // pixels.
    node->setRect(boundingRect());
    return node;
}
