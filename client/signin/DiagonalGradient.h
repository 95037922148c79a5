#pragma once

#include "ui/DrawnPicture.h"

#include <QColor>
#include <QList>
#include <QtQml/qqmlregistration.h>

// A rectangle filled with a linear gradient running from its top-left to its
// bottom-right corner through `colors`, spaced evenly.
class DiagonalGradient : public DrawnPicture
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY colorsChanged)

public:
    explicit DiagonalGradient(QQuickItem *parent = nullptr);

    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor> &colors);

signals:
    void colorsChanged();

protected:
    QImage draw(QSize pixels, qreal ratio) override;

private:
    QList<QColor> m_colors;
};
