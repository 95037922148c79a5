#include "workbench/panelkit/ShotPicture.h"

#include "service/ServiceTransport.h"
#include "workbench/pictures/PictureCheck.h"
#include "workbench/pictures/PictureDecoder.h"

#include <QGuiApplication>
#include <QCache>
#include <QMutex>
#include <QSet>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>
#include <qcoronetworkreply.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

using ReplyPtr = std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater>;

// Decoded pictures by their data URL, costed in kilobytes: the open product's
// results and photos as the canvas draws them, with room for the product
// before. What falls out is decoded again on a worker when it is shown. The
// decoding workers look in it and fill it, hence the lock.
struct PictureCache
{
    QMutex lock;
    QCache<ShotPicture::SourceKey, PictureDecoder::Picture> pictures{64 * 1024};
};

PictureCache &pictureCache()
{
    static PictureCache cache;
    return cache;
}

// Whether a picture kept at `kept` is enough to draw at `drawn`.
bool sharpEnough(QSize kept, QSize natural, QSize drawn)
{
    return kept.width() + 1 >= PictureDecoder::keptSize(natural, drawn).width();
}

std::optional<PictureDecoder::Picture> cached(const ShotPicture::SourceKey &key)
{
    PictureCache &cache = pictureCache();
    const QMutexLocker locker(&cache.lock);
    if (const PictureDecoder::Picture *picture = cache.pictures.object(key))
        return *picture;
    return std::nullopt;
}

// Keeps a decoded picture unless a larger one of the same source is kept.
void keep(const ShotPicture::SourceKey &key, const PictureDecoder::Picture &picture)
{
    if (picture.image.isNull())
        return;
    PictureCache &cache = pictureCache();
    const QMutexLocker locker(&cache.lock);
    if (const PictureDecoder::Picture *old = cache.pictures.object(key);
        old && old->image.width() >= picture.image.width())
        return;
    cache.pictures.insert(key, new PictureDecoder::Picture(picture),
                          std::max<qsizetype>(1, picture.image.sizeInBytes() / 1024));
}

// What a worker gives back for a data URL: the key of its text and its
// picture, kept or decoded for the size it is drawn at.
struct Found
{
    ShotPicture::SourceKey key;
    PictureDecoder::Picture picture;
};

// On a worker: the key of the text (unless known), the picture kept for it
// when that is sharp enough for `drawn`, else the picture decoded and kept.
Found findOrDecode(const QString &dataUrl, std::optional<ShotPicture::SourceKey> known, QSize drawn)
{
    Found found{known ? *known : ShotPicture::SourceKey(dataUrl), {}};
    if (auto picture = cached(found.key); picture && sharpEnough(picture->image.size(), picture->natural, drawn)) {
        found.picture = *picture;
        return found;
    }
    const std::optional<QByteArray> bytes = PictureDecoder::dataUrlBytes(dataUrl);
    found.picture = bytes ? PictureDecoder::decode(*bytes, drawn) : PictureDecoder::Picture();
    keep(found.key, found.picture);
    return found;
}

// The pictures on the page, for a key another one has already found.
QSet<ShotPicture *> &livePictures()
{
    static QSet<ShotPicture *> pictures;
    return pictures;
}

// The very same text: the same characters in the same place.
bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}

// Lets go of a picture on a worker: where this was its last holder, the
// megabytes are freed there, not on the main thread, which a busy machine
// would hold up freeing them. Small pictures go at once.
void letGoAside(QImage picture)
{
    if (picture.isNull())
        return;
    if (picture.sizeInBytes() < 256 * 1024)
        return;
    // At the application's end (its children being deleted) there is nothing
    // left to hold up: freed here.
    if (!QCoreApplication::instance())
        return;
    // Held where the worker empties it, whichever thread drops the task last.
    auto held = std::make_shared<QImage>(std::move(picture));
    PictureDecoder::pool()->start([held] { *held = QImage(); });
}

// The picture as drawn, on a worker: scaled to `pixels` and, with a radius,
// cut to the item's rounded frame (`frame`: the item in the picture's pixels).
QImage framedPicture(const QImage &picture, QSize pixels, QRectF frame, qreal radius)
{
    const QImage scaled =
        picture.size() == pixels ? picture : picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (radius <= 0)
        return scaled;
    QImage framed(pixels, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    QPainterPath shape;
    shape.addRect(QRectF(QPointF(0, 0), QSizeF(pixels)));
    QPainterPath rounded;
    rounded.addRoundedRect(frame, radius, radius);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape.intersected(rounded), QBrush(scaled));
    painter.end();
    return framed;
}

// What the picture is drawn at now: its pixels, its corner radius in pixels,
// and the item in those pixels.
struct Drawing
{
    QSize pixels;
    qreal radius = 0;
    QRectF frame;
};

} // namespace

ShotPicture::SourceKey::SourceKey(QStringView text)
    : size(text.size())
    , first(qHash(text, size_t(0x9e3779b97f4a7c15ull)))
    , second(qHash(text, size_t(0xc2b2ae3d27d4eb4full)))
{
}

ShotPicture::ShotPicture(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    livePictures().insert(this);
}

ShotPicture::~ShotPicture()
{
    livePictures().remove(this);
    ++m_run;
    letGoAside(std::move(m_picture));
    letGoAside(std::move(m_framed));
    if (m_reply)
        m_reply->abort();
}

QImage ShotPicture::decode(const QString &dataUrl)
{
    return findOrDecode(dataUrl, std::nullopt, {}).picture.image;
}

QUrl ShotPicture::linkOf(const QString &src)
{
    return PictureCheck::isWebLink(src) ? QUrl(src, QUrl::StrictMode) : QUrl();
}

void ShotPicture::clearCache()
{
    PictureCache &cache = pictureCache();
    const QMutexLocker locker(&cache.lock);
    cache.pictures.clear();
}

QSize ShotPicture::drawnPixels() const
{
    if (width() <= 0 || height() <= 0)
        return {};
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    return (size() * ratio).toSize().expandedTo(QSize(1, 1));
}

void ShotPicture::setSrc(const QString &src)
{
    if (src == m_src)
        return;
    m_src = src;
    m_key.reset();
    ++m_run;
    m_decoding = false;
    m_decodedFor = QSize();
    if (m_reply)
        m_reply->abort();
    emit srcChanged();

    if (src.startsWith(QLatin1String("data:image"))) {
        // The key of a text is found by hashing all of it, which takes long
        // for a picture of megabytes: a worker finds it, unless another
        // picture of the page shows this very text and has found it.
        for (const ShotPicture *other : std::as_const(livePictures())) {
            if (other != this && other->m_key && sameText(other->m_src, src)) {
                m_key = other->m_key;
                break;
            }
        }
        const std::optional<PictureDecoder::Picture> picture = m_key ? cached(*m_key) : std::nullopt;
        if (picture)
            showPicture(picture->image, picture->natural, false);
        else
            showPicture({}, {}, false);
        decodeIfNeeded();
    } else if (const QUrl link = linkOf(src); link.isValid()) {
        showPicture({}, {}, true);
        load(link, m_run);
    } else {
        showPicture({}, {}, false);
    }
}

void ShotPicture::decodeIfNeeded()
{
    if (m_decoding || m_failed || !m_src.startsWith(QLatin1String("data:image")))
        return;
    // Decoded once the item knows the size it draws at: kept no larger than that.
    const QSize drawn = drawnPixels();
    if (!drawn.isValid() || drawn == m_decodedFor)
        return;
    if (!m_picture.isNull() && sharpEnough(m_picture.size(), m_natural, drawn))
        return;
    if (auto picture = m_key ? cached(*m_key) : std::nullopt;
        picture && sharpEnough(picture->image.size(), picture->natural, drawn)) {
        showPicture(picture->image, picture->natural, false);
        return;
    }
    m_decoding = true;
    decodeInBackground(m_src, drawn, m_run);
}

void ShotPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    m_framedRadius = -1;
    m_framedFor = QSize();
    letGoAside(std::exchange(m_framed, QImage()));
    update();
}

QCoro::Task<> ShotPicture::decodeInBackground(QString dataUrl, QSize drawn, quint64 run)
{
    // One worker per text and size, however many views ask for it meanwhile.
    // A text is known by where its characters are: the same text shared by
    // the views. The running work holds the text, so no other takes its place.
    struct Running
    {
        QString text;
        QFuture<Found> future;
        QSize drawn;
        quint64 id = 0;
    };
    static QHash<const QChar *, Running> running;
    static quint64 lastId = 0;
    QPointer<ShotPicture> self(this);
    Running mine;
    if (auto found = running.constFind(dataUrl.constData());
        found != running.constEnd() && sameText(found->text, dataUrl) && found->drawn.boundedTo(drawn) == drawn) {
        mine = *found;
    } else {
        mine = {dataUrl, QtConcurrent::run(PictureDecoder::pool(), &findOrDecode, dataUrl, m_key, drawn), drawn,
                ++lastId};
        running.insert(dataUrl.constData(), mine);
    }
    const Found found = co_await mine.future;
    if (auto still = running.find(dataUrl.constData()); still != running.end() && still->id == mine.id)
        running.erase(still);
    if (!self || self->m_run != run)
        co_return;
    self->m_key = found.key;
    self->m_decoding = false;
    self->m_decodedFor = drawn;
    const PictureDecoder::Picture &picture = found.picture;
    if (!picture.image.isNull() && (self->m_picture.isNull() || picture.image.width() > self->m_picture.width())) {
        self->showPicture(picture.image, picture.natural, false);
    } else if (picture.image.isNull() && self->m_picture.isNull()) {
        // The text holds no picture: said once, not tried again at every size.
        self->showPicture({}, {}, false, true);
        co_return;
    }
    // Grown meanwhile (a view sized by the picture's aspect): decode for the new size.
    self->decodeIfNeeded();
}

QCoro::Task<> ShotPicture::load(QUrl link, quint64 run)
{
    QPointer<ShotPicture> self(this);
    ReplyPtr reply(ServiceTransport::getImage(link, ServiceTransport::imageDeadline()));
    m_reply = reply.get();
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [r = reply.get()](qint64 received, qint64) {
                         if (received > kMaxDownloadBytes)
                             r->abort();
                     });
    co_await reply.get();
    if (!self || self->m_run != run)
        co_return;
    self->m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        self->showPicture({}, {}, false, true);
        co_return;
    }
    // Decoding a large picture takes long enough to stall the page: a worker does it.
    const QSize drawn = self->drawnPixels();
    const PictureDecoder::Picture picture =
        co_await QtConcurrent::run(PictureDecoder::pool(), &PictureDecoder::decode, reply->readAll(), drawn);
    if (!self || self->m_run != run)
        co_return;
    self->showPicture(picture.image, picture.natural, false, picture.image.isNull());
}

void ShotPicture::showPicture(QImage picture, QSize natural, bool loading, bool failed)
{
    const QRectF before = paintedRect();
    letGoAside(std::exchange(m_picture, std::move(picture)));
    m_natural = m_picture.isNull() ? QSize() : natural;
    // The picture as drawn is made again for the new one.
    m_framing = 0;
    m_framedFor = QSize();
    letGoAside(std::exchange(m_framed, QImage()));
    m_loading = loading;
    m_failed = failed;
    emit pictureChanged();
    if (paintedRect() != before)
        emit paintedRectChanged();
    update();
}

QRectF ShotPicture::paintedRect() const
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF shown = QSizeF(m_natural.isValid() ? m_natural : m_picture.size()).scaled(size(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void ShotPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        if (!m_picture.isNull()) {
            emit paintedRectChanged();
            update();
        }
        decodeIfNeeded();
    }
}

void ShotPicture::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        decodeIfNeeded();
}

QSGNode *ShotPicture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const QRectF target = paintedRect();
    QQuickWindow *const shownIn = window();
    if (target.isEmpty() || m_picture.isNull() || !shownIn) {
        delete node;
        letGoAside(std::exchange(m_shown, QImage()));
        return nullptr;
    }
    const qreal ratio = shownIn->effectiveDevicePixelRatio();
    const QSize pixels = (target.size() * ratio).toSize().expandedTo(QSize(1, 1));
    const qreal radius = m_radius > 0 ? std::min({m_radius, width() / 2, height() / 2}) * ratio : 0;
    const bool framedFits = !m_framed.isNull() && m_framedFor == pixels && m_framedRadius == radius;
    const bool pictureFits = radius <= 0 && m_picture.size() == pixels;
    // The kept picture, scaled by the scene graph, until the picture as drawn is made.
    const QImage &wanted = framedFits ? m_framed : m_picture;
    if (!framedFits && !pictureFits)
        QMetaObject::invokeMethod(
            this, [this] { frameIfNeeded(); }, Qt::QueuedConnection);
    if (!node) {
        node = shownIn->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    if (!node->texture() || wanted.cacheKey() != m_shown.cacheKey()) {
        // A texture of the QImage itself: the software renderer draws it as it is.
        const QImage before = std::exchange(m_shown, wanted);
        node->setTexture(shownIn->createTextureFromImage(m_shown));
        letGoAside(before);
    }
    node->setRect(target);
    node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(m_shown.size())));
    return node;
}

void ShotPicture::frameIfNeeded()
{
    const QRectF target = paintedRect();
    if (target.isEmpty() || m_picture.isNull() || !window())
        return;
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QSize pixels = (target.size() * ratio).toSize().expandedTo(QSize(1, 1));
    const qreal radius = m_radius > 0 ? std::min({m_radius, width() / 2, height() / 2}) * ratio : 0;
    if ((radius <= 0 && m_picture.size() == pixels)
        || (!m_framed.isNull() && m_framedFor == pixels && m_framedRadius == radius))
        return;
    if (m_framing != 0 && m_framingFor == pixels && m_framingRadius == radius)
        return; // on its way
    const QRectF frame(-target.left() * ratio, -target.top() * ratio, width() * ratio, height() * ratio);
    frameInBackground(pixels, radius, frame);
}

QCoro::Task<> ShotPicture::frameInBackground(QSize pixels, qreal radius, QRectF frame)
{
    static quint64 lastFraming = 0;
    const quint64 framing = ++lastFraming;
    m_framing = framing;
    m_framingFor = pixels;
    m_framingRadius = radius;
    QPointer<ShotPicture> self(this);
    QImage framed =
        co_await QtConcurrent::run(PictureDecoder::pool(), &framedPicture, m_picture, pixels, frame, radius);
    if (!self || self->m_framing != framing) {
        letGoAside(std::move(framed));
        co_return;
    }
    self->m_framing = 0;
    letGoAside(std::exchange(self->m_framed, std::move(framed)));
    self->m_framedFor = pixels;
    self->m_framedRadius = radius;
    self->update();
}
