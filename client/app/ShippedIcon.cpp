#include "app/ShippedIcon.h"

#include "app/LazyIconEngine.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace {

// Stands for the icon read from the files, which it reads on first use.
class ShippedIconEngine : public LazyIconEngine
{
public:
    ShippedIconEngine(const QString &pathPattern, const QList<int> &sizes) : m_pathPattern(pathPattern), m_sizes(sizes)
    {
    }

    // The sizes are known without reading: the files' pixmaps are the
    // icon's normal, unchecked ones, as QIcon::addPixmap makes them.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (isMade())
            return LazyIconEngine::availableSizes(mode, state);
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
    QIcon make() const override
    {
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
        return icon;
    }

    QString m_pathPattern;
    QList<int> m_sizes;
};

}

QIcon ShippedIcon::fromPngFiles(const QString &pathPattern, const QList<int> &sizes)
{
    return QIcon(new ShippedIconEngine(pathPattern, sizes));
}
