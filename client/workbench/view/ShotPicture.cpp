/*
 * Shows a picture from a data URL or a web link, scaled to fit the item. setSrc decides the route:
 * a cached data URL is shown at once, another is decoded on a worker thread, and a link is
 * downloaded first. Both asynchronous routes carry the value of m_run they started with and show
 * their result only while it still matches, so a slow answer cannot replace a newer source.
 * Everything on show passes through showPicture, and paint keeps a copy scaled to device pixels
 * until the picture or its size changes.
 */
#include "workbench/view/ShotPicture.h"

#include "service/BackendClient.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>
#include <qcoronetworkreply.h>

#include <memory>

namespace {

using ReplyPtr = std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater>;

// Decoded pictures by their data URL, costed in kilobytes: about 48 full-size
// results or a few hundred thumbnails.
QCache<QString, QImage> &pictureCache()
{
    // The limit is 192 MiB in kilobytes. A 2048 x 2048 picture at 4 bytes a pixel costs 16384, so
    // twelve of them fill the cache.
    static QCache<QString, QImage> cache(192 * 1024);
    return cache;
}

QSize fittedWithin(QSize size, int side)
{
    // A very thin picture would round down to nothing: 10000 x 2 within 2048 gives 2048 x 0, which
    // is raised to 2048 x 1.
    return size.scaled(QSize(side, side), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage readBounded(QIODevice *device)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    // The size comes from the header before any pixels are decoded, so an oversized picture can be
    // refused without allocating it. The orientation may still swap width and height, which does
    // not matter because both sides have the same limit.
    const QSize claimed = reader.size();
    if (claimed.isValid()) {
        const bool oversized = claimed.width() > ShotPicture::kMaxSide || claimed.height() > ShotPicture::kMaxSide
                               || qint64(claimed.width()) * claimed.height() > ShotPicture::kMaxPixels;
        // Only JPEG scales while it decodes; other formats would first make the
        // whole picture in memory, so an oversized one of theirs is refused.
        const bool scalesWhileDecoding = reader.format() == "jpeg";
        if (oversized && !scalesWhileDecoding)
            return {};
        if (scalesWhileDecoding && std::max(claimed.width(), claimed.height()) > ShotPicture::kKeptSide)
            reader.setScaledSize(fittedWithin(claimed, ShotPicture::kKeptSide));
    }
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    // Catches what the reader did not scale: a 4000 x 3000 PNG is within the limits, is decoded
    // whole and then becomes 2048 x 1536.
    if (std::max(picture.width(), picture.height()) > ShotPicture::kKeptSide)
        picture = picture.scaled(fittedWithin(picture.size(), ShotPicture::kKeptSide), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

} // namespace

ShotPicture::ShotPicture(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

ShotPicture::~ShotPicture()
{
    // The counter goes up before the abort, because aborting finishes the reply and can resume
    // load, which must then see that its run is over.
    ++m_run;
    if (m_reply)
        m_reply->abort();
}

QImage ShotPicture::decodeBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return readBounded(&buffer);
}

QImage ShotPicture::decodeUncached(const QString &dataUrl)
{
    const qsizetype comma = dataUrl.indexOf(u',');
    if (comma < 0)
        return {};
    // Strict decoding: one invalid character makes the whole source fail instead of giving a
    // damaged picture.
    const auto decoded = QByteArray::fromBase64Encoding(QStringView(dataUrl).mid(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return decodeBytes(*decoded);
}

std::optional<QImage> ShotPicture::cached(const QString &dataUrl)
{
    // Returns a QImage sharing the cached pixels, so it stays valid after the cache drops its
    // entry.
    if (const QImage *picture = pictureCache().object(dataUrl))
        return *picture;
    return std::nullopt;
}

void ShotPicture::keep(const QString &dataUrl, const QImage &picture)
{
    // The cache owns the new QImage. Each picture costs at least 1, since a 10 x 10 one (400
    // bytes) would otherwise count as 0. Null pictures are not kept, so a failed source is decoded
    // again when next asked for.
    if (!picture.isNull())
        pictureCache().insert(dataUrl, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
}

QImage ShotPicture::decode(const QString &dataUrl)
{
    if (auto picture = cached(dataUrl))
        return *picture;
    QImage picture = decodeUncached(dataUrl);
    keep(dataUrl, picture);
    return picture;
}

QUrl ShotPicture::linkOf(const QString &src)
{
    if (!src.startsWith(QLatin1String("http")))
        return {};
    const QUrl url(src, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}

void ShotPicture::clearCache()
{
    pictureCache().clear();
}

void ShotPicture::setSrc(const QString &src)
{
    if (src == m_src)
        return;
    m_src = src;
    ++m_run;
    if (m_reply)
        m_reply->abort();
    emit srcChanged();

    if (src.startsWith(QLatin1String("data:image"))) {
        if (auto picture = cached(src))
            showPicture(*picture, false);
        else {
            // Clears the previous picture at once, so the old source is not shown while the new
            // one is decoded. The loading flag stays false on this route.
            showPicture({}, false);
            decodeInBackground(src, m_run);
        }
    } else if (const QUrl link = linkOf(src); link.isValid()) {
        showPicture({}, true);
        load(link, m_run);
    } else {
        showPicture({}, false);
    }
}

void ShotPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

// The text is taken by value because the coroutine outlives the call. The item may be destroyed
// during the await, so afterwards it is reached only through the QPointer; the result is cached
// even if the item is gone or has moved on.
QCoro::Task<> ShotPicture::decodeInBackground(QString dataUrl, quint64 run)
{
    // One decoding per source, however many views ask for it meanwhile.
    static QHash<QString, QFuture<QImage>> running;
    QPointer<ShotPicture> self(this);
    auto found = running.constFind(dataUrl);
    // The worker runs only decodeUncached, which touches neither this table nor the cache; neither
    // has a lock.
    QFuture<QImage> future = found != running.constEnd() ? *found : QtConcurrent::run(&ShotPicture::decodeUncached, dataUrl);
    running.insert(dataUrl, future);
    const QImage picture = co_await future;
    running.remove(dataUrl);
    keep(dataUrl, picture);
    if (self && self->m_run == run && !picture.isNull())
        self->showPicture(picture, false);
}

QCoro::Task<> ShotPicture::load(QUrl link, quint64 run)
{
    QPointer<ShotPicture> self(this);
    QNetworkRequest request(link);
    request.setTransferTimeout(30000);
    ReplyPtr reply(BackendClient::networkManager()->get(request));
    m_reply = reply.get();
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [r = reply.get()](qint64 received, qint64) {
        if (received > kMaxDownloadBytes)
            r->abort();
    });
    co_await reply.get();
    // A superseded run must leave before touching m_reply, which may already hold the newer run's
    // reply. An error leaves here too, with loading still true.
    if (!self || self->m_run != run || reply->error() != QNetworkReply::NoError)
        co_return;
    self->m_reply = nullptr;
    QImage picture = decodeBytes(reply->readAll());
    if (!picture.isNull())
        self->showPicture(std::move(picture), false);
}

void ShotPicture::showPicture(QImage picture, bool loading)
{
    const QRectF before = paintedRect();
    m_picture = std::move(picture);
    // paint compares only sizes, so without this reset a new picture of the same size would be
    // drawn from the old scaled copy.
    m_scaled = QImage();
    m_loading = loading;
    emit pictureChanged();
    if (paintedRect() != before)
        emit paintedRectChanged();
    update();
}

QRectF ShotPicture::paintedRect() const
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return {};
    // A square picture in a 300 x 200 item is drawn 200 x 200 at (50, 0).
    const QSizeF shown = QSizeF(m_picture.size()).scaled(size(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void ShotPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size() && !m_picture.isNull())
        emit paintedRectChanged();
}

void ShotPicture::paint(QPainter *painter)
{
    const QRectF target = paintedRect();
    if (target.isEmpty())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The picture is scaled to physical pixels and the brush shrinks it back: at ratio 1.5 a 200 x
    // 200 target uses a 300 x 300 copy drawn at 1/1.5, which keeps it sharp.
    const QSize pixels = (target.size() * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_scaled.size() != pixels)
        m_scaled = m_picture.size() == pixels
                       ? m_picture
                       : m_picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QPainterPath shape;
    shape.addRect(target);
    if (m_radius > 0) {
        // The rounding belongs to the item's frame, not the picture, so a picture with wide clear
        // margins keeps square corners.
        const qreal r = std::min({m_radius, width() / 2, height() / 2});
        QPainterPath frame;
        frame.addRoundedRect(boundingRect(), r, r);
        shape = shape.intersected(frame);
    }
    QBrush brush(m_scaled);
    brush.setTransform(QTransform::fromTranslate(target.left(), target.top()).scale(1 / ratio, 1 / ratio));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape, brush);
}
