#pragma once

#include <QSize>
#include <QString>
#include <QCoroTask>

// What counts as a picture or a video that the service or a product page gave
// the workbench. A result is stored, saved, counted and exported only when it
// passes; anything else is its action's failure.
class PictureCheck
{
public:
    // The tallest a detail module may be: its height over its width. A taller
    // one would make a long image of absurd height.
    static constexpr double maxDetailTallness = 4.0;

    // An http or https link with a host (a picture a view loads, a video a
    // player streams).
    static bool isWebLink(const QString &source);
    // A data URL of an image type ("data:image…") whose bytes decode as a
    // picture within PictureDecoder's bounds and, with `maxTallness` above 0,
    // no taller than that many widths.
    static bool isPictureData(const QString &source, double maxTallness = 0);
    // A usable picture source: picture data, or a web link. Decodes a data URL,
    // which takes a while for a large picture: `usable` runs it on a worker.
    static bool isUsable(const QString &source, double maxTallness = 0);
    // isUsable on the thread pool, awaited on the main thread.
    static QCoro::Task<bool> usable(QString source, double maxTallness = 0);
    // The size of the picture a data URL holds, checked as above on the
    // thread pool; an invalid size when it holds none.
    static QCoro::Task<QSize> pictureSize(QString dataUrl);
    static bool tallerThan(QSize size, double maxTallness)
    {
        return maxTallness > 0 && size.height() > maxTallness * size.width();
    }
};
