// Image sources named by a collected product record.

#include "workbench/pictures/CollectedImages.h"

#include "workbench/pictures/PhotoCheck.h"
#include "workbench/pictures/PictureCheck.h"
#include "workbench/text/WorkbenchText.h"

#include <QJsonArray>
#include <QUrl>

namespace {

// Reduces the loosely shaped picture fields of a product record to ordered lists of source texts,
// then fetches such a list and sorts the outcome into kept photos and names of those left out.
// sourceFrom turns one JSON value into one text; gatherSources filters and caps these for both
// list builders. download works through its list in order, one source at a time, and falls back on
// photoName for each it drops. Nothing is kept between calls.
bool isUsableSource(const QString &source)
{
    return source.startsWith(QLatin1String("http")) || source.startsWith(QLatin1String("data:"));
}

// Adds each usable source once, in order, up to `limit`.
void gatherSources(QStringList &sources, const QJsonValue &candidate, qsizetype limit)
{
    // The callers keep looping once the list is full, so the cap has to hold here.
    if (sources.size() >= limit)
        return;
    const QString source = CollectedImages::sourceFrom(candidate);
    if (isUsableSource(source) && !sources.contains(source))
        sources << source;
}

}

QString CollectedImages::sourceFrom(const QJsonValue &value)
{
    // The order is the precedence: an object with both "thumb" and "url" gives its "url".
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
    // Trimming comes first, or a leading space would hide the "//" from the test below. A number,
    // null or array arrives here as an empty text, which gatherSources drops.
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
    // Order decides who gets the places left: a main photo and nine images leave two for the later
    // lists.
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
    // Chosen by type, not content: an empty "skuImages" array gives no pictures rather than
    // falling back.
    const QJsonValue candidates = skuImages.isArray() ? skuImages : product.value(QLatin1String("itemImages"));
    QStringList sources;
    for (const QJsonValue &item : candidates.toArray())
        gatherSources(sources, item, limit);
    return sources;
}

QString CollectedImages::photoName(const QString &source, qsizetype index)
{
    if (!source.startsWith(QLatin1String("data:"))) {
        // The name is the web page's, shown as every photo's name is.
        const QString name = PhotoCheck::shortName(QUrl(source).fileName(QUrl::FullyDecoded));
        if (!name.isEmpty())
            return name;
    }
    // Index 0 reads "第 1 张".
    return QStringLiteral("第 %1 张").arg(index + 1);
}

QString CollectedImages::Downloaded::leftOutNote() const
{
    const QString said = PhotoCheck::leftOutText(unreadable, tooLarge, QStringLiteral("未采用"), notDownloaded);
    return said.isEmpty() ? QString() : QStringLiteral("，") + said;
}

// The parameters are taken by value so that they live in the coroutine's frame across its
// suspensions.
QCoro::Task<CollectedImages::Downloaded> CollectedImages::download(ServiceTransport transport, QStringList sources,
                                                                   QDeadlineTimer due, QPointer<QObject> owner)
{
    Downloaded downloaded;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString source = sources.at(i);
        // Worked out anew each round: of 30 seconds, a first photo that took 12 leaves 18 for the
        // next.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due.remainingTimeAsDuration());
        const std::optional<QString> data = co_await transport.fetchImageDataURL(source, left);
        // The owner may be destroyed during any wait, so this test follows each co_await.
        if (!owner)
            co_return downloaded;
        if (!data) {
            // `i` counts the dropped sources too, so a numbered name keeps its place in the list
            // asked for.
            downloaded.notDownloaded.append(photoName(source, i));
            continue;
        }
        // Whole first (the verdict remembered), which tells a picture too
        // large from one broken or none at all.
        auto checking = PhotoCheck::aside(*data);
        const PhotoCheck::Verdict verdict = co_await std::move(checking);
        if (!owner)
            co_return downloaded;
        // Must precede the general test below, which would file it under unreadable.
        if (verdict == PhotoCheck::Verdict::TooLarge) {
            downloaded.tooLarge.append(photoName(source, i));
            continue;
        }
        if (verdict != PhotoCheck::Verdict::Whole) {
            downloaded.unreadable.append(photoName(source, i));
            continue;
        }
        // Then a picture within the bounds, as the workbench decodes it.
        auto usableCheck = PictureCheck::usable(*data);
        const bool picture = co_await std::move(usableCheck);
        if (!owner)
            co_return downloaded;
        if (!picture) {
            downloaded.unreadable.append(photoName(source, i));
            continue;
        }
        // Appended as a pair, so equal positions in both lists belong together.
        downloaded.photos.append(*data);
        downloaded.sources.append(source);
    }
    co_return downloaded;
}
