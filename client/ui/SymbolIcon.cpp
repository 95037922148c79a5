/*
 * Loads an SVG when the source changes and renders it into the box that fittedBox() computes,
 * which subclasses can use for areas of their own.
 */
#include "ui/SymbolIcon.h"

#include <QPainter>
#include <QtQml/qqmlfile.h>

SymbolIcon::SymbolIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SymbolIcon::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    const QString path = QQmlFile::urlToLocalFileOrQrc(source);
    // Empty data replaces the previous symbol, so valid() turns false and paint() draws nothing.
    if (path.isEmpty())
        m_renderer.load(QByteArray());
    else
        m_renderer.load(path);
    emit sourceChanged();
    update();
}

QRectF SymbolIcon::fittedBox(const QSizeF &area) const
{
    QSizeF shown = m_renderer.defaultSize();
    // A 48×24 symbol in a 100×100 area becomes 100×50, placed at (0, 25).
    shown.scale(area, Qt::KeepAspectRatio);
    return QRectF((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2, shown.width(),
                  shown.height());
}

void SymbolIcon::paint(QPainter *painter)
{
    if (!m_renderer.isValid())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    m_renderer.render(painter, fittedBox(size()));
}
