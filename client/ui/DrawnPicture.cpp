#include "ui/DrawnPicture.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <array>
#include <memory>

namespace {

// The pieces of one texture that show a picture: one image node, or three or
// nine for a stretched picture. The texture is the node's, and goes with it.
class PictureNode : public QSGNode
{
public:
    std::unique_ptr<QSGTexture> texture;
    qint64 imageKey = 0;
    QSize imageSize;
    QSizeF units;
    int stretchColumn = -1;
    int stretchRow = -1;
};

// One way of a picture: the image's span [from, to) in its pixels shown over
// [at, at + length) of the item.
struct Span
{
    qreal from = 0;
    qreal to = 0;
    qreal at = 0;
    qreal length = 0;
};

// The spans of one way: the whole image over the whole item, or the part
// before the stretch at its own size, the stretch over what the item has more
// and the part after at its own size, ending at the item's end.
int spansOf(int imagePixels, qreal units, int stretch, qreal itemLength, std::array<Span, 3> &spans)
{
    if (stretch < 0) {
        spans[0] = {0, qreal(imagePixels), 0, itemLength};
        return 1;
    }
    const qreal unit = units / imagePixels;
    const qreal before = stretch * unit;
    const qreal after = (imagePixels - stretch - 1) * unit;
    spans[0] = {0, qreal(stretch), 0, before};
    spans[1] = {qreal(stretch), qreal(stretch + 1), before, itemLength - before - after};
    spans[2] = {qreal(stretch + 1), qreal(imagePixels), itemLength - after, after};
    return 3;
}

void layOut(PictureNode *node, QQuickWindow *window, QSizeF itemSize)
{
    std::array<Span, 3> columns;
    std::array<Span, 3> rows;
    const int columnCount =
        spansOf(node->imageSize.width(), node->units.width(), node->stretchColumn, itemSize.width(), columns);
    const int rowCount =
        spansOf(node->imageSize.height(), node->units.height(), node->stretchRow, itemSize.height(), rows);
    if (node->childCount() != columnCount * rowCount) {
        while (QSGNode *child = node->firstChild())
            delete child;
        for (int i = 0; i < columnCount * rowCount; ++i) {
            QSGImageNode *piece = window->createImageNode();
            piece->setOwnsTexture(false);
            piece->setFiltering(QSGTexture::Linear);
            node->appendChildNode(piece);
        }
    }
    auto *piece = static_cast<QSGImageNode *>(node->firstChild());
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            piece->setTexture(node->texture.get());
            piece->setSourceRect(
                QRectF(columns[c].from, rows[r].from, columns[c].to - columns[c].from, rows[r].to - rows[r].from));
            piece->setRect(
                QRectF(columns[c].at, rows[r].at, qMax<qreal>(0, columns[c].length), qMax<qreal>(0, rows[r].length)));
            piece = static_cast<QSGImageNode *>(piece->nextSibling());
        }
    }
}

}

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
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

QSGNode *DrawnPicture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(old);
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QSize pixels = (size() * ratio).toSize();
    if (pixels.isEmpty()) {
        delete node;
        m_drawnFor = {};
        return nullptr;
    }
    if (!node || m_stale || m_drawnFor != pixels) {
        m_stale = false;
        m_drawnFor = pixels;
        const Picture picture = draw(pixels, ratio);
        if (picture.image.isNull()) {
            delete node;
            return nullptr;
        }
        // A picture served again (a stretched one at another size, one from
        // a cache) keeps the texture made of it.
        if (!node || node->imageKey != picture.image.cacheKey()) {
            delete node;
            node = new PictureNode;
            node->texture.reset(window()->createTextureFromImage(picture.image));
            node->imageKey = picture.image.cacheKey();
            node->imageSize = picture.image.size();
        }
        node->units = picture.units;
        node->stretchColumn = picture.stretchColumn;
        node->stretchRow = picture.stretchRow;
    }
    layOut(node, window(), size());
    return node;
}
