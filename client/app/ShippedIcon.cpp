#include "app/ShippedIcon.h"

#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <optional>

namespace {

// Stands for the icon read from the files, which it reads on first use.
class ShippedIconEngine : public QIconEngine
{
public:
    ShippedIconEngine(const QString &pathPattern, const QList<int> &sizes) : m_pathPattern(pathPattern), m_sizes(sizes)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    // QIcon asks for a pixmap here at a scale of 1 and through scaledPixmap
    // at any other, `size` in device pixels then; the files' icon is asked
    // at that scale, never at the application's (the largest screen's),
    // which would scale it a second time.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size / scale, scale, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    // The sizes are known without reading: the files' pixmaps are the
    // icon's normal, unchecked ones, as QIcon::addPixmap makes them.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (m_icon)
            return m_icon->availableSizes(mode, state);
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const int size : m_sizes)
                sizes.append(QSize(size, size));
        }
        return sizes;
    }

    bool isNull() override { return m_sizes.isEmpty(); }

    QString key() const override { return QStringLiteral("ShippedIconEngine"); }

    QIconEngine *clone() const override { return new ShippedIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!m_icon) {
            // The files are PNG, which Qt reads itself: with the format named
            // and detection off, Qt does not first ask every image-format
            // plugin about each file.
            QIcon icon;
            for (const int size : m_sizes) {
                QImageReader reader(m_pathPattern.arg(size), "png");
                reader.setAutoDetectImageFormat(false);
                const QImage image = reader.read();
                if (!image.isNull())
                    icon.addPixmap(QPixmap::fromImage(image));
            }
            m_icon = icon;
        }
        return *m_icon;
    }

    QString m_pathPattern;
    QList<int> m_sizes;
    std::optional<QIcon> m_icon;
};

}

QIcon ShippedIcon::fromPngFiles(const QString &pathPattern, const QList<int> &sizes)
{
    return QIcon(new ShippedIconEngine(pathPattern, sizes));
}
