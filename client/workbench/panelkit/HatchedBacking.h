#pragma once

#include <QColor>
#include <QImage>

#include <tuple>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The backing of an empty canvas card: a white rounded rectangle covered by
// lines at 45 degrees (top-left to bottom-right, `spacing` apart along the
// horizontal) and outlined by a dashed line, all inside the item's frame.
class HatchedBacking : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY lookChanged)
    Q_PROPERTY(qreal spacing MEMBER m_spacing NOTIFY lookChanged)
    Q_PROPERTY(QColor lineColor MEMBER m_lineColor NOTIFY lookChanged)
    Q_PROPERTY(QColor outlineColor MEMBER m_outlineColor NOTIFY lookChanged)

public:
    explicit HatchedBacking(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

signals:
    void lookChanged();

private:
    qreal m_radius = 10;
    qreal m_spacing = 15;
    QColor m_lineColor = Qt::lightGray;
    QColor m_outlineColor = Qt::lightGray;
    // One repeat of the hatch as drawn last, and what it was drawn for.
    QImage m_tile;
    std::tuple<qreal, qreal, qreal, QRgb> m_tileKey;
};
