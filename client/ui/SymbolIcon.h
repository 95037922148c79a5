#pragma once

#include <QQuickPaintedItem>
#include <QSvgRenderer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A small SVG symbol drawn straight from the resources at the item's size
// (aspect kept, centred). Unlike Image it keeps no copy in the shared pixmap
// cache, so a page's symbols go with the page.
class SymbolIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY sourceChanged)

public:
    explicit SymbolIcon(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool valid() const { return m_renderer.isValid(); }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();

protected:
    QSvgRenderer &renderer() { return m_renderer; }
    // Where the symbol stands in an area: its own aspect kept, centred.
    QRectF fittedBox(const QSizeF &area) const;

private:
    QUrl m_source;
    QSvgRenderer m_renderer;
};
