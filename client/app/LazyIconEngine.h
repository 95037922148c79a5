#pragma once

#include <QIcon>
#include <QIconEngine>

#include <optional>

// Stands for an icon that is made only when it is first drawn or measured
// (read from files, asked of a style): every pixmap, size and painting is
// the made icon's, at the scale it is asked for.
class LazyIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;

protected:
    // The icon, made on first use.
    const QIcon &icon();
    bool isMade() const { return m_icon.has_value(); }

private:
    // Makes the icon; called once.
    virtual QIcon make() const = 0;

    std::optional<QIcon> m_icon;
};
