/*
 * Tells whether a string can serve as a picture source, by parsing it as a link or decoding it as
 * a data URL. Both data checks go through checkedSize, where an invalid size stands for failure;
 * the coroutines run that decoding on PictureDecoder's pool.
 */
#include "workbench/pictures/PictureCheck.h"

#include "workbench/pictures/PictureDecoder.h"

#include <QCoroFuture>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

bool PictureCheck::isWebLink(const QString &source)
{
    if (!source.startsWith(QLatin1String("http")))
        return false;
    const QUrl url(source, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

namespace {

QSize checkedSize(const QString &source)
{
    // The views draw only data URLs of an image type.
    if (!source.startsWith(QLatin1String("data:image")))
        return {};
    const std::optional<QByteArray> bytes = PictureDecoder::dataUrlBytes(source);
    return bytes ? PictureDecoder::check(*bytes) : QSize();
}

}

bool PictureCheck::isPictureData(const QString &source, double maxTallness)
{
    const QSize size = checkedSize(source);
    // A failed check gives QSize(), -1 by -1, which counts as empty. With maxTallness 4, 1000 ×
    // 4000 passes, 1000 × 4001 does not.
    return !size.isEmpty() && !tallerThan(size, maxTallness);
}

bool PictureCheck::isUsable(const QString &source, double maxTallness)
{
    return isWebLink(source) || isPictureData(source, maxTallness);
}

QCoro::Task<bool> PictureCheck::usable(QString source, double maxTallness)
{
    // A link needs no decoding, so it is answered without suspending.
    if (!source.startsWith(QLatin1String("data:")))
        co_return isWebLink(source);
    const bool picture =
        co_await QtConcurrent::run(PictureDecoder::pool(), &PictureCheck::isPictureData, source, maxTallness);
    co_return picture;
}

QCoro::Task<QSize> PictureCheck::pictureSize(QString dataUrl)
{
    const QSize size = co_await QtConcurrent::run(PictureDecoder::pool(), &checkedSize, dataUrl);
    co_return size;
}
