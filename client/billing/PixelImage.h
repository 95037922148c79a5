#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An image stretched to the item's size without smoothing, so hard edges stay
// hard at any scale (a QR code's modules remain sharp squares).
class PixelImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY imageChanged)

public:
    explicit PixelImage(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    bool empty() const { return m_image.isNull(); }

    void paint(QPainter *painter) override;

signals:
    void imageChanged();

private:
    QImage m_image;
};
