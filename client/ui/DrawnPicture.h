#pragma once

#include <QImage>
#include <QQuickItem>

// An item that shows one picture drawn on the CPU: drawn once for its size in
// device pixels and handed to the scene graph as the texture itself. Unlike a
// painted item it keeps no second, full-size buffer that is cleared and painted
// into (a picture smaller than the item, like a blur made at half size, is
// scaled up by the scene graph). The picture is drawn anew only when the
// item's pixel size or look changes (call redraw()).
class DrawnPicture : public QQuickItem
{
    Q_OBJECT

public:
    explicit DrawnPicture(QQuickItem *parent = nullptr);

protected:
    // The picture for `pixels` device pixels at `ratio` device pixels per
    // item unit. It may be smaller than `pixels` (it is scaled up smoothly to
    // the item's size); a null image shows nothing.
    virtual QImage draw(QSize pixels, qreal ratio) = 0;
    void redraw();

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool m_stale = true;
    QSize m_drawnFor;
};
