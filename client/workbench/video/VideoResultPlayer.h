#pragma once

#include <QImage>
#include <QMediaPlayer>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QThread;
class VideoPlayerWorker;

// The player behind VideoResultView: a media player for one video link and
// the item that draws its current frame (aspect fit, centred, on black).
//
// The player is made when a link that may be played arrives (an http or https
// link with a host) and is kept while the same link is given again; another
// such link replaces it, anything else leaves it as it is. It lives only while
// the item is shown: when the item (or a parent) is hidden or leaves its
// window, the player is released with what it was playing, and shown again
// the item starts anew without one and makes a fresh player for its link. It
// never starts, pauses or seeks by itself: only play(), pause() and seek() do,
// which the view's own controls call.
//
// The media player lives in a thread of its own: opening a link waits for
// the network there, never on the main thread. Frames come back as pictures
// and are drawn in software on a black backing, so the video shows
// on every Qt Quick backend.
class VideoResultPlayer : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString urlString READ urlString WRITE setUrlString NOTIFY urlStringChanged)
    Q_PROPERTY(bool hasPlayer READ hasPlayer NOTIFY playerChanged)
    Q_PROPERTY(QUrl playerUrl READ playerUrl NOTIFY playerChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    // Corner radius of the black backing and the picture.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit VideoResultPlayer(QQuickItem *parent = nullptr);
    ~VideoResultPlayer() override;

    const QString &urlString() const { return m_urlString; }
    void setUrlString(const QString &text);
    bool hasPlayer() const { return m_player != nullptr; }
    QUrl playerUrl() const { return m_playerUrl; }
    bool playing() const { return m_playing; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    bool hasFrame() const { return !m_frame.isNull(); }
    bool failed() const { return m_failed; }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    // The number of players made so far; a player kept for the same link is not counted again.
    int playersMade() const { return m_playersMade; }
    // The media players of all items that exist now, counting those released
    // whose thread has not finished yet.
    static int playersAlive();
    // The players' threads not deleted yet: one that outlived its item's
    // short wait ends and is deleted later on the main thread.
    static int playerThreadsAlive();
    // How far the player has got with its link, as its media player last
    // told; NoMedia without a player.
    QMediaPlayer::MediaStatus mediaStatus() const { return m_mediaStatus; }

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void seek(qint64 ms);

    // The link a player may be made for: an http or https link with a host,
    // parsed strictly; an empty URL for anything else.
    static QUrl playableUrl(const QString &text);

    void paint(QPainter *painter) override;

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;

signals:
    void urlStringChanged();
    void playerChanged();
    void playingChanged();
    void positionChanged();
    void durationChanged();
    void frameChanged();
    void failedChanged();
    void radiusChanged();

private:
    // Makes a player for the link while the item is shown (in `window`), or
    // releases the one it has when it is not.
    void followShowing(const QQuickWindow *window);
    void makePlayer(const QUrl &url);
    void dropPlayer();
    void clearShown();
    // Back to no player: what was playing, its frame and times go.
    void releasePlayer();
    void takeFrame(const QImage &frame);
    void setPlaying(bool playing);
    void setFailed(bool failed);

    QString m_urlString;
    QUrl m_playerUrl;
    QThread *m_thread = nullptr;
    VideoPlayerWorker *m_player = nullptr;
    QImage m_frame;
    bool m_playing = false;
    bool m_failed = false;
    qreal m_radius = 0;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    QMediaPlayer::MediaStatus m_mediaStatus = QMediaPlayer::NoMedia;
    int m_playersMade = 0;
};
