#include "workbench/video/VideoResultPlayer.h"

#include "core/DesktopServices.h"

#include <QAudioOutput>
#include <QDeadlineTimer>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <atomic>

namespace {

// Qt 6.4's GStreamer media backend on Debian 12 does not play the service's
// Motion-JPEG clips (the position stays at 0, no frame arrives) and crashes
// when the GStreamer base plugins are missing; its FFmpeg backend plays them.
// The backend is chosen once, before the first player, unless the user chose
// one with QT_MEDIA_BACKEND.
void chooseMediaBackend()
{
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        return true;
    }();
    (void)chosen;
}

std::atomic<int> playerThreads = 0;

} // namespace

// The media player, its audio output and video sink, living in the player's
// thread. Opening a source there may block on the network (the FFmpeg backend
// opens the stream before setSource returns); the main thread never waits for it.
class VideoPlayerWorker : public QObject
{
    Q_OBJECT

public:
    VideoPlayerWorker() { ++alive; }
    ~VideoPlayerWorker() override
    {
        // The decoder's thread hands frames to the sink, and through it to
        // this worker, until the player is gone: the player goes first, while
        // this is still whole (deleting it waits for its decoder), then what
        // it played into.
        delete m_player;
        delete m_sink;
        delete m_audio;
        --alive;
    }
    static inline std::atomic<int> alive = 0;

    Q_INVOKABLE void open(const QUrl &url)
    {
        m_sink = new QVideoSink(this);
        m_audio = new QAudioOutput(this);
        m_player = new QMediaPlayer(this);
        m_player->setAudioOutput(m_audio);
        m_player->setVideoSink(m_sink);
        // Frames arrive on the decoder's thread; they are turned into pictures there.
        connect(
            m_sink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &frame) { emit frameReady(frame.isValid() ? frame.toImage() : QImage()); },
            Qt::DirectConnection);
        connect(m_player, &QMediaPlayer::positionChanged, this, &VideoPlayerWorker::positionChanged);
        connect(m_player, &QMediaPlayer::durationChanged, this, &VideoPlayerWorker::durationChanged);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &VideoPlayerWorker::mediaStatusChanged);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            emit playingChanged(state == QMediaPlayer::PlayingState);
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error) { emit failedChanged(error != QMediaPlayer::NoError); });
        m_player->setSource(url);
    }
    Q_INVOKABLE void play()
    {
        if (m_player)
            m_player->play();
    }
    Q_INVOKABLE void pause()
    {
        if (m_player)
            m_player->pause();
    }
    Q_INVOKABLE void seek(qint64 ms)
    {
        if (m_player)
            m_player->setPosition(ms);
    }

signals:
    void frameReady(const QImage &frame);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void playingChanged(bool playing);
    void failedChanged(bool failed);

private:
    QVideoSink *m_sink = nullptr;
    QAudioOutput *m_audio = nullptr;
    QMediaPlayer *m_player = nullptr;
};

VideoResultPlayer::VideoResultPlayer(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

VideoResultPlayer::~VideoResultPlayer()
{
    QThread *thread = m_thread;
    dropPlayer();
    // Give the player's thread a moment to end; one still opening its link
    // ends on its own later and deletes itself.
    if (thread && thread->wait(QDeadlineTimer(2000)))
        delete thread;
}

QUrl VideoResultPlayer::playableUrl(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    return DesktopServices::isWebLink(url) ? url : QUrl();
}

int VideoResultPlayer::playersAlive()
{
    return VideoPlayerWorker::alive;
}

int VideoResultPlayer::playerThreadsAlive()
{
    return playerThreads;
}

void VideoResultPlayer::setUrlString(const QString &text)
{
    if (text == m_urlString)
        return;
    m_urlString = text;
    emit urlStringChanged();
    const QUrl url = playableUrl(text);
    // A link that may not be played leaves the present player (or its absence)
    // as it is; the same link again keeps the player and its position. An
    // item not shown makes its player once it is.
    if (url.isEmpty() || (m_player && url == m_playerUrl) || !isVisible() || !window())
        return;
    makePlayer(url);
}

void VideoResultPlayer::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged)
        followShowing(window());
    else if (change == ItemSceneChange)
        followShowing(data.window);
}

void VideoResultPlayer::followShowing(const QQuickWindow *window)
{
    if (!isVisible() || !window) {
        releasePlayer();
        return;
    }
    const QUrl url = playableUrl(m_urlString);
    if (!m_player && !url.isEmpty())
        makePlayer(url);
}

void VideoResultPlayer::releasePlayer()
{
    if (!m_player)
        return;
    dropPlayer();
    m_playerUrl = QUrl();
    clearShown();
}

// What the view shows of a player: nothing yet, or nothing any more.
void VideoResultPlayer::clearShown()
{
    m_frame = QImage();
    m_position = 0;
    m_duration = 0;
    m_mediaStatus = QMediaPlayer::NoMedia;
    setPlaying(false);
    setFailed(false);
    emit playerChanged();
    emit positionChanged();
    emit durationChanged();
    emit frameChanged();
    update();
}

void VideoResultPlayer::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void VideoResultPlayer::dropPlayer()
{
    if (!m_player)
        return;
    disconnect(m_player, nullptr, this, nullptr);
    // The worker and its player go in their own thread, then the thread ends
    // and is deleted on the main thread.
    m_player->deleteLater();
    m_thread->quit();
    m_player = nullptr;
    m_thread = nullptr;
}

void VideoResultPlayer::makePlayer(const QUrl &url)
{
    chooseMediaBackend();
    dropPlayer();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("video player"));
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    ++playerThreads;
    connect(m_thread, &QObject::destroyed, [] { --playerThreads; });
    m_player = new VideoPlayerWorker;
    m_player->moveToThread(m_thread);
    connect(m_player, &VideoPlayerWorker::frameReady, this, &VideoResultPlayer::takeFrame);
    connect(m_player, &VideoPlayerWorker::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        emit positionChanged();
    });
    connect(m_player, &VideoPlayerWorker::durationChanged, this, [this](qint64 ms) {
        m_duration = ms;
        emit durationChanged();
    });
    connect(m_player, &VideoPlayerWorker::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { m_mediaStatus = status; });
    connect(m_player, &VideoPlayerWorker::playingChanged, this, &VideoResultPlayer::setPlaying);
    connect(m_player, &VideoPlayerWorker::failedChanged, this, &VideoResultPlayer::setFailed);
    m_thread->start();
    QMetaObject::invokeMethod(m_player, "open", Qt::QueuedConnection, Q_ARG(QUrl, url));

    ++m_playersMade;
    m_playerUrl = url;
    clearShown();
}

void VideoResultPlayer::play()
{
    if (m_player)
        QMetaObject::invokeMethod(m_player, "play", Qt::QueuedConnection);
}

void VideoResultPlayer::pause()
{
    if (m_player)
        QMetaObject::invokeMethod(m_player, "pause", Qt::QueuedConnection);
}

void VideoResultPlayer::togglePlayback()
{
    if (m_playing)
        pause();
    else
        play();
}

void VideoResultPlayer::seek(qint64 ms)
{
    if (m_player)
        QMetaObject::invokeMethod(m_player, "seek", Qt::QueuedConnection,
                                  Q_ARG(qint64, qBound<qint64>(0, ms, m_duration > 0 ? m_duration : ms)));
}

void VideoResultPlayer::takeFrame(const QImage &frame)
{
    const bool had = !m_frame.isNull();
    m_frame = frame;
    if (had != !m_frame.isNull())
        emit frameChanged();
    update();
}

void VideoResultPlayer::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged();
}

void VideoResultPlayer::setFailed(bool failed)
{
    if (failed == m_failed)
        return;
    m_failed = failed;
    emit failedChanged();
}

void VideoResultPlayer::paint(QPainter *painter)
{
    // Without a player the view's placeholder stands over the item.
    if (!m_player)
        return;
    QPainterPath backing;
    backing.addRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(backing, Qt::black);
    if (m_frame.isNull())
        return;
    QSizeF shown = m_frame.size();
    shown.scale(size(), Qt::KeepAspectRatio);
    const QRectF box((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter->setClipPath(backing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(box, m_frame);
}

#include "VideoResultPlayer.moc"
