#pragma once

#include <QImage>
#include <QNetworkReply>
#include <QPointer>
#include <QQuickItem>
#include <QHashFunctions>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

class QIODevice;

// Draws one image source of the workbench, fitted inside the item with its
// aspect kept and centred; the rest of the item stays clear.
//
// - "data:image…": the Base64 text after the first comma, decoded once per
//   source text on a worker thread and kept in a shared cache, so a
//   multi-megabyte data URL neither holds up a frame nor is decoded again when
//   another view shows it or the page is rebuilt.
// - "http…" that is a whole http or https link: a plain GET without any token
//   or extra header, through the client's one manager of plain GETs
//   (ServiceTransport::networkManager()), decoded on a worker thread; `loading`
//   is true until the picture is shown or the load has failed.
// - Anything else (the empty text included): nothing.
//
// A link that fails (an error status, a dropped connection, the deadline, a
// body too large) or whose bytes hold no picture, and a data URL that does
// not decode, end `failed`: not loading, nothing drawn, which the view shows.
// Nothing of a failure is kept: the same source given to a new item (a page
// rebuilt, a draft opened) is tried again, and another source starts anew.
//
// Decoding keeps PictureDecoder's bounds. A picture is kept at the size it is
// drawn at (the item's size times the screen's device pixel ratio, never
// larger than the picture), so a thumbnail costs what a thumbnail shows and a
// long image stays sharp; an item that grows past what was kept decodes the
// picture again at the size it needs. A data URL waits for the item to have a
// size before it is decoded.
class ShotPicture : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString src READ src WRITE setSrc NOTIFY srcChanged)
    // Corner radius of the rounded rectangle (the item's own frame) that clips the picture.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY pictureChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY pictureChanged)
    // The source was tried and gave no picture.
    Q_PROPERTY(bool failed READ failed NOTIFY pictureChanged)
    // The picture's own size in pixels (an empty size without a picture): what
    // a view that sizes itself by the picture's aspect reads.
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY pictureChanged)
    // Where the picture is drawn, in item coordinates (empty without a picture).
    Q_PROPERTY(QRectF paintedRect READ paintedRect NOTIFY paintedRectChanged)

public:
    static constexpr qint64 kMaxDownloadBytes = 64 * 1024 * 1024;

    // A data URL as the picture cache knows it: its length and two hashes of
    // its text. The cache must not hold the text itself: a result's data URL
    // is megabytes, and the pictures outlive the texts the workbench has moved
    // on from. Hashing megabytes takes a while: workers do it.
    struct SourceKey
    {
        qsizetype size = 0;
        size_t first = 0;
        size_t second = 0;

        explicit SourceKey(QStringView text);
        friend bool operator==(const SourceKey &, const SourceKey &) = default;
        friend size_t qHash(const SourceKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.size, key.first, key.second);
        }
    };

    explicit ShotPicture(QQuickItem *parent = nullptr);
    ~ShotPicture() override;

    const QString &src() const { return m_src; }
    void setSrc(const QString &src);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool loading() const { return m_loading; }
    bool hasPicture() const { return !m_picture.isNull(); }
    bool failed() const { return m_failed; }
    QSize sourceSize() const { return m_picture.isNull() ? QSize() : m_natural; }
    QRectF paintedRect() const;

    // The picture of a data URL as kept in the shared cache (decoded now, with
    // the bounds above, when it is not there); a null image when the text is
    // no picture.
    static QImage decode(const QString &dataUrl);
    // The link a source loads from, or an empty URL when it is not an http(s) link with a host.
    static QUrl linkOf(const QString &src);
    // Empties the decoded-picture cache (tests and benchmarks).
    static void clearCache();

signals:
    void srcChanged();
    void radiusChanged();
    void pictureChanged();
    void paintedRectChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;

private:
    QCoro::Task<> load(QUrl link, quint64 run);
    QCoro::Task<> decodeInBackground(QString dataUrl, QSize drawn, quint64 run);
    void showPicture(QImage picture, QSize natural, bool loading, bool failed = false);
    // Has the picture as drawn made on a worker unless it is there, on its
    // way, or the kept picture is it.
    void frameIfNeeded();
    QCoro::Task<> frameInBackground(QSize pixels, qreal radius, QRectF frame);
    // The device pixels the item offers a picture of `natural` size.
    QSize drawnPixels() const;
    // Decodes the data URL for the size the item draws at, unless what it
    // shows (or the cache holds) is large enough for it.
    void decodeIfNeeded();

    QString m_src;
    qreal m_radius = 0;
    bool m_loading = false;
    bool m_failed = false;
    QImage m_picture;
    QSize m_natural;
    // The picture as drawn (scaled to the painted pixels, corners rounded),
    // made on a worker for m_framedFor; the texture's picture.
    QImage m_framed;
    QSize m_framedFor;
    qreal m_framedRadius = -1;
    quint64 m_framing = 0; // the worker making the picture as drawn, 0 when none
    QSize m_framingFor;
    qreal m_framingRadius = -1;
    QImage m_shown; // the picture of the node's texture
    quint64 m_run = 0;
    bool m_decoding = false;
    QSize m_decodedFor; // the drawn size of the last decoding of m_src
    std::optional<SourceKey> m_key; // m_src's, once a worker (or another picture) has found it
    QPointer<QNetworkReply> m_reply;
};
