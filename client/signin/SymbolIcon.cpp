#include "signin/SymbolIcon.h"

#include <QPainter>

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
    if (source.scheme() == QLatin1String("qrc"))
        m_renderer.load(QLatin1Char(':') + source.path());
    else if (source.isLocalFile())
        m_renderer.load(source.toLocalFile());
    else
        m_renderer.load(QByteArray());
    emit sourceChanged();
    update();
}

void SymbolIcon::paint(QPainter *painter)
{
    if (!m_renderer.isValid())
        return;
    QSizeF shown = m_renderer.defaultSize();
    shown.scale(size(), Qt::KeepAspectRatio);
    const QRectF box((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter->setRenderHint(QPainter::Antialiasing);
    m_renderer.render(painter, box);
}
