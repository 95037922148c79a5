#pragma once

#include "ui/SymbolIcon.h"

#include <QColor>
#include <QImage>
#include <QtQml/qqmlregistration.h>

// A one-colour symbol: the shape of an SVG from the resources, filled with
// `color`, drawn at the item's size (aspect kept, centred). The workbench's
// symbols are plain black shapes tinted where they are used.
class TintedIcon : public SymbolIcon
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit TintedIcon(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void colorChanged();

private:
    QColor m_color = Qt::black;
    QImage m_cache;
};
