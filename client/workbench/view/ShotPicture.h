#pragma once

#include <QImage>
#include <QNetworkReply>
#include <QPointer>
#include <QQuickPaintedItem>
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
//   (BackendClient::networkManager()); `loading`
//   stays true until the picture is shown (for good when the load fails).
// - Anything else (the empty text included): nothing.
//
// Decoding is bounded: a picture claiming more than kMaxSide pixels on a side
// or kMaxPixels in all is only decoded when its format can decode it scaled
// down (JPEG); otherwise it stays blank. Pictures are kept at most kKeptSide
// on their longer side.
class ShotPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString src READ src WRITE setSrc NOTIFY srcChanged)
    // Corner radius of the rounded rectangle (the item's own frame) that clips the picture.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY pictureChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY pictureChanged)
    // Where the picture is drawn, in item coordinates (empty without a picture).
    Q_PROPERTY(QRectF paintedRect READ paintedRect NOTIFY paintedRectChanged)

public:
    static constexpr int kMaxSide = 8192;
    static constexpr qint64 kMaxPixels = 40'000'000;
    static constexpr int kKeptSide = 2048;
    static constexpr qint64 kMaxDownloadBytes = 64 * 1024 * 1024;

    explicit ShotPicture(QQuickItem *parent = nullptr);
    ~ShotPicture() override;

    const QString &src() const { return m_src; }
    void setSrc(const QString &src);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool loading() const { return m_loading; }
    bool hasPicture() const { return !m_picture.isNull(); }
    QRectF paintedRect() const;

    void paint(QPainter *painter) override;

    // The picture of a data URL: the strict Base64 text after its first comma,
    // decoded with the bounds above; a null image when that fails. Cached by
    // the source text. (The item itself decodes on a worker thread and shows
    // the picture once it is ready.)
    static QImage decode(const QString &dataUrl);
    static QImage decodeUncached(const QString &dataUrl);
    // Bytes to picture with the bounds above; a null image when they are no
    // picture or too large to decode.
    static QImage decodeBytes(const QByteArray &bytes);
    // The link a source loads from, or an empty URL when it is not an http(s) link.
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

private:
    static std::optional<QImage> cached(const QString &dataUrl);
    static void keep(const QString &dataUrl, const QImage &picture);
    QCoro::Task<> load(QUrl link, quint64 run);
    QCoro::Task<> decodeInBackground(QString dataUrl, quint64 run);
    void showPicture(QImage picture, bool loading);

    QString m_src;
    qreal m_radius = 0;
    bool m_loading = false;
    QImage m_picture;
    QImage m_scaled; // m_picture at the pixel size last painted
    quint64 m_run = 0;
    QPointer<QNetworkReply> m_reply;
};
