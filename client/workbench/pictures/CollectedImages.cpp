// Image sources named by a collected product record.

#include "workbench/pictures/CollectedImages.h"

#include "workbench/pictures/PhotoCheck.h"
#include "workbench/pictures/PictureCheck.h"
#include "workbench/text/WorkbenchText.h"

#include <QJsonArray>

namespace {

bool isUsableSource(const QString &source)
{
    return source.startsWith(QLatin1String("http")) || source.startsWith(QLatin1String("data:"));
}

// Adds each usable source once, in order, up to `limit`.
void gatherSources(QStringList &sources, const QJsonValue &candidate, qsizetype limit)
{
    if (sources.size() >= limit)
        return;
    const QString source = CollectedImages::sourceFrom(candidate);
    if (isUsableSource(source) && !sources.contains(source))
        sources << source;
}

}

QString CollectedImages::sourceFrom(const QJsonValue &value)
{
    static const char *const keys[] = {"dataUrl", "imageDataUrl", "url", "pic_url", "picUrl", "image_url",
                                       "image",   "img",          "src", "path",    "thumb",  "thumbnail"};
    QString source;
    if (value.isString()) {
        source = value.toString();
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (const char *key : keys) {
            const QJsonValue entry = object.value(QLatin1String(key));
            if (entry.isString() && !entry.toString().isEmpty()) {
                source = entry.toString();
                break;
            }
        }
    }
    source = WorkbenchText::trimSpaces(source);
    if (source.startsWith(QLatin1String("//")))
        source.prepend(QLatin1String("https:"));
    return source;
}

QStringList CollectedImages::photoSources(const QJsonObject &product)
{
    constexpr qsizetype limit = 12;
    QStringList sources;
    // The main photo: "imageDataUrl", or "imageUrl" when that names no usable source.
    const QString dataUrl = sourceFrom(product.value(QLatin1String("imageDataUrl")));
    gatherSources(sources, isUsableSource(dataUrl) ? QJsonValue(dataUrl) : product.value(QLatin1String("imageUrl")),
                  limit);
    for (const char *key : {"images", "detailImages", "itemImages"}) {
        for (const QJsonValue &item : product.value(QLatin1String(key)).toArray())
            gatherSources(sources, item, limit);
    }
    return sources;
}

QStringList CollectedImages::skuSources(const QJsonObject &product)
{
    constexpr qsizetype limit = 24;
    const QJsonValue skuImages = product.value(QLatin1String("skuImages"));
    const QJsonValue candidates = skuImages.isArray() ? skuImages : product.value(QLatin1String("itemImages"));
    QStringList sources;
    for (const QJsonValue &item : candidates.toArray())
        gatherSources(sources, item, limit);
    return sources;
}

QString CollectedImages::Downloaded::brokenNote() const
{
    if (broken == 0)
        return {};
    return QStringLiteral("，%1 张图片无法读取（文件不完整或已损坏），未采用").arg(broken);
}

QCoro::Task<CollectedImages::Downloaded> CollectedImages::download(ServiceTransport transport, QStringList sources,
                                                                   QDeadlineTimer due, QPointer<QObject> owner)
{
    Downloaded downloaded;
    for (const QString &source : std::as_const(sources)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due.remainingTimeAsDuration());
        const std::optional<QString> data = co_await transport.fetchImageDataURL(source, left);
        if (!owner)
            co_return downloaded;
        if (!data)
            continue;
        // A picture within the bounds, then whole (the verdict remembered).
        auto usableCheck = PictureCheck::usable(*data);
        const bool picture = co_await std::move(usableCheck);
        if (!owner)
            co_return downloaded;
        if (!picture)
            continue;
        auto checking = PhotoCheck::aside(*data);
        const PhotoCheck::Verdict verdict = co_await std::move(checking);
        if (!owner)
            co_return downloaded;
        if (verdict == PhotoCheck::Verdict::Broken) {
            ++downloaded.broken;
            continue;
        }
        // Past the bounds, as the check above already finds of any but a
        // JPEG: no picture the workbench uses.
        if (verdict != PhotoCheck::Verdict::Whole)
            continue;
        downloaded.photos.append(*data);
        downloaded.sources.append(source);
    }
    co_return downloaded;
}
