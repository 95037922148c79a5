#pragma once

#include <QImage>
#include <QQuickItem>
#include <QSizeF>

// An item that shows one picture drawn on the CPU: drawn once for its size in
// device pixels and handed to the scene graph as the texture itself. Unlike a
// painted item it keeps no second, full-size buffer that is cleared and painted
// into (a picture smaller than the item, like a blur made at half size, is
// scaled up by the scene graph). The picture is drawn anew only when the
// item's pixel size or look changes (call redraw()).
//
// A picture whose middle is the same column (or row) over and over, like a
// blurred rounded rectangle, can be drawn once for a small size and stretched:
// its one stretch column stands for every column the item is wider by, and the
// columns either side of it keep their size (the scene graph shows it in up to
// nine pieces of one texture). Its drawing then costs the same whatever the
// item's size, and one size's picture serves all others.
class DrawnPicture : public QQuickItem
{
    Q_OBJECT

public:
    explicit DrawnPicture(QQuickItem *parent = nullptr);

    // What draw() gives: the image and, for a stretched one, where it stretches.
    struct Picture
    {
        Picture() = default;
        Picture(QImage image) : image(std::move(image)) { }
        QImage image;
        // The item units the image stands for, before any stretch; empty: the
        // item's own size (a picture without a stretch is scaled to the item).
        QSizeF units;
        // The image's column (row) stretched to the item's width (height); -1
        // for none, the image then fills the item that way.
        int stretchColumn = -1;
        int stretchRow = -1;
    };

protected:
    // The picture for `pixels` device pixels at `ratio` device pixels per
    // item unit. It may be smaller than `pixels` (it is scaled up smoothly to
    // the item's size) or stretched (above); a null image shows nothing. A
    // picture that is the same image as the one shown (QImage::cacheKey) keeps
    // its texture.
    virtual Picture draw(QSize pixels, qreal ratio) = 0;
    void redraw();

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool m_stale = true;
    QSize m_drawnFor;
};
