/*
 * Loads an SVG when the source changes and draws it centred at each paint, aspect kept.
 */
#include "signin/SymbolIcon.h"

#include <QPainter>
#include <QtQml/qqmlfile.h>

SymbolIcon::SymbolIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SymbolIcon::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    const QString path = QQmlFile::urlToLocalFileOrQrc(source);
    // Without a local or resource path, empty data is loaded in place of the previous symbol, so
    // paint() draws nothing.
    if (path.isEmpty())
        m_renderer.load(QByteArray());
    else
        m_renderer.load(path);
    emit sourceChanged();
    update();
}

void SymbolIcon::paint(QPainter *painter)
{
    if (!m_renderer.isValid())
        return;
    QSizeF shown = m_renderer.defaultSize();
    // A 24×24 symbol in a 100×40 item becomes 40×40, starting at x = 30.
    shown.scale(size(), Qt::KeepAspectRatio);
    const QRectF box((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter->setRenderHint(QPainter::Antialiasing);
    m_renderer.render(painter, box);
}
