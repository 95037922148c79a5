#pragma once

#include <QColor>
#include <QImage>
#include "ui/DrawnPicture.h"
#include <QtQml/qqmlregistration.h>

// A rounded rectangle (or circle) of one colour, blurred: the drop shadow of
// a card or a soft glow. It paints without shader effects, so it looks the
// same on every scene-graph backend.
//
// The item is laid out `extent` larger than the shape on every side (anchor
// it to the casting item with margins of -extent); the shape itself is that
// inner rectangle moved by (offsetX, offsetY). `blurRadius` follows the usual
// design-tool meaning: a Gaussian blur of standard deviation blurRadius / 2.
class BlurredShape : public DrawnPicture
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY shapeChanged)
    Q_PROPERTY(qreal extent READ extent NOTIFY shapeChanged)

public:
    explicit BlurredShape(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    qreal blurRadius() const { return m_blurRadius; }
    void setBlurRadius(qreal radius);
    qreal offsetX() const { return m_offsetX; }
    void setOffsetX(qreal offset);
    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal offset);
    qreal extent() const;

signals:
    void shapeChanged();

protected:
    QImage draw(QSize pixels, qreal ratio) override;

private:
    void changed();

    QColor m_color = Qt::black;
    qreal m_cornerRadius = 0;
    qreal m_blurRadius = 0;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
};
