// The generation history shows its images as small thumbnails, so that is
// what it keeps: a batch comes in holding the page's own image texts
// (implicitly shared, nothing copied), and a worker thread makes thumbnails of
// its pictures that then take their place. Without this every batch kept its
// whole results after the workbench had moved on from them.

#include "workbench/mainimages/MainImageTool.h"

#include "workbench/pictures/RawImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// A picture claiming more than this is not decoded whole for a thumbnail
// (JPEG, which scales while it decodes, is).
constexpr qint64 maxDecodedPixels = 40'000'000;

// The thumbnails of a batch; nothing when none was made.
std::optional<QStringList> thumbnailsOf(const QStringList &images)
{
    QStringList thumbnails;
    bool made = false;
    for (const QString &image : images) {
        QString thumbnail = MainImageTool::historyThumbnail(image);
        made = made || !thumbnail.isSharedWith(image);
        thumbnails << std::move(thumbnail);
    }
    return made ? std::optional(thumbnails) : std::nullopt;
}

} // namespace

QString MainImageTool::historyThumbnail(const QString &source)
{
    const std::optional<RawImage> raw = RawImage::fromSource(source);
    if (!raw)
        return source;
    QBuffer buffer;
    buffer.setData(raw->bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return source;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize claimed = reader.size();
    if (!claimed.isValid())
        return source;
    const QSize fitted = claimed.scaled(QSize(historyThumbnailSide, historyThumbnailSide), Qt::KeepAspectRatio);
    if (reader.format() == "jpeg")
        reader.setScaledSize(fitted.expandedTo(QSize(1, 1)));
    else if (qint64(claimed.width()) * claimed.height() > maxDecodedPixels)
        return source;
    QImage picture = reader.read();
    if (picture.isNull())
        return source;
    if (std::max(picture.width(), picture.height()) > historyThumbnailSide)
        picture = picture.scaled(QSize(historyThumbnailSide, historyThumbnailSide), Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    QByteArray png;
    QBuffer out(&png);
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG"))
        return source;
    QString thumbnail = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    return thumbnail.size() < source.size() ? thumbnail : source;
}

void MainImageTool::thumbnailHistoryBatch(const GenBatch &batch)
{
    auto *watcher = new QFutureWatcher<std::optional<QStringList>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id = batch.id] {
        watcher->deleteLater();
        std::optional<QStringList> thumbnails = watcher->result();
        if (!thumbnails)
            return;
        for (GenBatch &entry : m_genHistory) {
            if (entry.id == id) {
                entry.images = std::move(*thumbnails);
                emit genHistoryChanged();
                return;
            }
        }
    });
    watcher->setFuture(QtConcurrent::run(&thumbnailsOf, batch.images));
}
