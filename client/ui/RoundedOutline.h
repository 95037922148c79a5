#pragma once

#include "ui/DrawnPicture.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// The outline of a rounded rectangle `lineWidth` wide, inside the item's
// bounds, antialiased. A Rectangle's border rounds its width to whole pixels;
// this draws a width such as 1.2 or 1.5 as it is.
class RoundedOutline : public DrawnPicture
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY outlineChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY outlineChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY outlineChanged)

public:
    explicit RoundedOutline(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

signals:
    void outlineChanged();

protected:
    QImage draw(QSize pixels, qreal ratio) override;

private:
    void changed();

    QColor m_color = Qt::black;
    qreal m_radius = 0;
    qreal m_lineWidth = 1;
};
