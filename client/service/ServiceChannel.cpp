#include "service/ServiceChannel.h"

#include "service/LargeBuffers.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QIODevice>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <utility>

namespace {

// The error Qt gives a reply that arrived whole with this HTTP status.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    if (status < 400)
        return QNetworkReply::NoError;
    switch (status) {
    case 400:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// A reply that brought no usable HTTP answer: no status at all, or any error
// besides the one its status stands for, even after a status line (a reset,
// a timeout, a redirect it may not follow, a body that does not decompress, a
// request that would have had to be sent again).
bool isTransportFailure(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return !status.isValid() || reply.error() != errorOfStatus(status.toInt());
}

// The body of a service request, readable once. Qt's HTTP channel sends a
// request again by itself when the connection drops after the request went
// out, but only when it can rewind the body: this one cannot be rewound, so
// such a request fails instead of reaching the service twice. Qt reads it on
// the thread of the manager that sent it, a piece at a time as the socket
// takes them: the channel's thread, never busy.
class SendOnceBody : public QIODevice
{
public:
    explicit SendOnceBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        if (m_read == m_data.size())
            return -1;
        const qint64 count = qMin(max, qint64(m_data.size()) - m_read);
        std::memcpy(out, m_data.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_data;
    qint64 m_read = 0;
};

// What a request has read of its reply, and why it stopped early: the body is
// taken out of the reply into one buffer as it arrives, and reading stops at
// the endpoint's bound.
struct ReplyReading
{
    explicit ReplyReading(qint64 limit) : limit(limit) { }

    // How much of a reply Qt's network thread may hold before this thread has
    // taken it. Without a read buffer size that thread reads as fast as the
    // service sends: a reply with no length (chunked) piles up there, far past
    // the bound, before its pieces reach the check below, and the more so the
    // longer this thread takes to come to them. With it, what the reply holds
    // stays within about this much beside the body taken, and the transfer
    // waits meanwhile.
    static constexpr qint64 readBufferBytes = 1024 * 1024;

    // Refuses a reply whose announced length is over the bound at once.
    void checkLength(QNetworkReply *reply)
    {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > limit)
            refuse(reply);
        else if (length > body.capacity()) {
            body.reserve(length);
            LargeBuffers::preferHugePages(body.data(), body.capacity());
        }
    }

    // Takes over what has arrived.
    void take(QNetworkReply *reply)
    {
        const qint64 available = reply->bytesAvailable();
        if (tooLarge || timedOut || available <= 0)
            return;
        if (body.size() + available > limit) {
            refuse(reply);
            return;
        }
        const qsizetype at = body.size();
        body.resize(at + available);
        const qint64 got = reply->read(body.data() + at, available);
        body.resize(at + qMax<qint64>(got, 0));
    }

    void refuse(QNetworkReply *reply)
    {
        tooLarge = true;
        body = QByteArray();
        reply->abort();
    }

    const qint64 limit;
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
    // Aborted by the channel's end.
    bool ended = false;
};

// The failure of a request the channel's end cut short.
const QString cancelledText = QStringLiteral("请求已取消");

QString transportText(const QNetworkReply &reply, const ReplyReading &reading)
{
    if (reading.ended)
        return cancelledText;
    if (reading.timedOut)
        return QStringLiteral("请求超时");
    if (reading.tooLarge)
        return QStringLiteral("服务返回的数据过大（超过 %1 MB）").arg(reading.limit / (1024 * 1024));
    switch (reply.error()) {
    // A connection the service closed or reset without an answer (a reset
    // while the body was still going out among them, and one lost after the
    // request went out, which is never sent again). Qt's words for these,
    // "Connection closed" or "Unknown error", tell a seller nothing.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("服务器断开了连接，未返回结果，请稍后再试");
    // A compressed body that does not inflate (Qt's words for it,
    // "Decompression failed: ", tell a seller nothing).
    case QNetworkReply::UnknownContentError:
        if (!reply.rawHeader("Content-Encoding").isEmpty())
            return QStringLiteral("服务返回的数据已损坏，无法读取，请稍后再试");
        return reply.errorString();
    default:
        return reply.errorString();
    }
}

using Answer = ServiceChannel::Answer;

// The answer of one request, given once: by the request's end, or else when
// the last holder lets go of it (a request the channel's end cut short before
// it went out), so the caller's future never waits for ever.
class Delivery
{
public:
    Delivery() { m_promise.start(); }
    ~Delivery()
    {
        Answer ended;
        ended.failure = cancelledText;
        ended.error = QNetworkReply::OperationCanceledError;
        give(std::move(ended));
    }
    Delivery(const Delivery &) = delete;
    Delivery &operator=(const Delivery &) = delete;

    QFuture<Answer> future() { return m_promise.future(); }
    void give(Answer answer)
    {
        if (std::exchange(m_given, true))
            return;
        m_promise.addResult(std::move(answer));
        m_promise.finish();
    }

private:
    QPromise<Answer> m_promise;
    bool m_given = false;
};

} // namespace

// Whether the channel's thread still takes requests. Its side there closes
// the gate as it ends, however the thread came to stop; a request handed over
// before that is answered there (or by its Delivery, dropped unsent with the
// side's queued events), one handed over after it at once.
struct ServiceChannel::Gate
{
    QMutex mutex;
    bool open = true;
};

namespace {

// The channel's side on its thread: the manager, made there on first use,
// and the requests it sends.
class ChannelHome : public QObject
{
public:
    explicit ChannelHome(std::shared_ptr<ServiceChannel::Gate> gate) : m_gate(std::move(gate)) { }

    ~ChannelHome() override
    {
        {
            const QMutexLocker locked(&m_gate->mutex);
            m_gate->open = false;
        }
        // What is still under way ends now, each giving its answer, before
        // the manager (this object's child) deletes its replies.
        m_ending = true;
        if (m_manager) {
            const auto replies = m_manager->findChildren<QNetworkReply *>();
            for (QNetworkReply *reply : replies)
                reply->abort();
        }
    }

    void start(QNetworkRequest request, const QByteArray &verb, std::optional<QByteArray> body,
               std::chrono::milliseconds deadline, qint64 replyLimitBytes, const std::shared_ptr<Delivery> &delivery)
    {
        if (!m_manager)
            m_manager = new QNetworkAccessManager(this);
        // A compressed reply is held to the endpoint's bound as it inflates
        // (ReplyReading counts what it inflates to), never to Qt's guess at a
        // decompression bomb: past 10 MB inflated more than 40 times, Qt
        // would end the reply as a failure in its own words ("Decompression
        // failed"), one within the bound as well as one past it.
        request.setDecompressedSafetyCheckThreshold(-1);
        QNetworkReply *reply = nullptr;
        if (body) {
            auto *data = new SendOnceBody(std::move(*body));
            request.setHeader(QNetworkRequest::ContentLengthHeader, data->bytesAvailable());
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            reply = m_manager->sendCustomRequest(request, verb, data);
            data->setParent(reply);
        } else {
            reply = m_manager->sendCustomRequest(request, verb);
        }

        auto reading = std::make_shared<ReplyReading>(replyLimitBytes);
        reply->setReadBufferSize(ReplyReading::readBufferBytes);
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reading, reply] { reading->checkLength(reply); });
        connect(reply, &QNetworkReply::readyRead, reply, [reading, reply] { reading->take(reply); });
        // A deadline for the whole request, however the reply trickles in (a
        // transfer timeout would start again at every byte).
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, reply, [reading, reply] {
            reading->timedOut = true;
            reply->abort();
        });
        connect(reply, &QNetworkReply::finished, reply, [this, reading, reply, timer, delivery] {
            timer->stop();
            reading->ended = m_ending;
            reading->take(reply);
            Answer answer;
            answer.error = reply->error();
            if (reading->timedOut || reading->tooLarge || isTransportFailure(*reply)) {
                answer.failure = transportText(*reply, *reading);
            } else {
                answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                answer.body = std::exchange(reading->body, QByteArray());
            }
            delivery->give(std::move(answer));
            reply->deleteLater();
        });
        timer->start(deadline);
    }

private:
    const std::shared_ptr<ServiceChannel::Gate> m_gate;
    QNetworkAccessManager *m_manager = nullptr;
    bool m_ending = false;
};

} // namespace

ServiceChannel::ServiceChannel(QObject *parent)
    : QObject(parent)
    , m_gate(std::make_shared<Gate>())
    , m_thread(new QThread(this))
    , m_home(new ChannelHome(m_gate))
{
    m_thread->setObjectName(QStringLiteral("service requests"));
    m_home->moveToThread(m_thread);
    // Deleted on its own thread as the thread finishes, its manager with it.
    connect(m_thread, &QThread::finished, m_home, &QObject::deleteLater);
    m_thread->start();
}

ServiceChannel::~ServiceChannel()
{
    m_thread->quit();
    m_thread->wait();
}

bool ServiceChannel::isOpen() const
{
    const QMutexLocker locked(&m_gate->mutex);
    return m_gate->open;
}

ServiceChannel *ServiceChannel::instance()
{
    static QPointer<ServiceChannel> channel;
    // A channel whose thread has stopped takes no more requests: the next use
    // makes a new one.
    if (channel && !channel->isOpen())
        channel->deleteLater();
    if (!channel || !channel->isOpen())
        channel = new ServiceChannel(QCoreApplication::instance());
    return channel;
}

QFuture<ServiceChannel::Answer> ServiceChannel::send(const QNetworkRequest &request, const QByteArray &verb,
                                                     std::optional<QByteArray> body, std::chrono::milliseconds deadline,
                                                     qint64 replyLimitBytes)
{
    auto delivery = std::make_shared<Delivery>();
    QFuture<Answer> future = delivery->future();

    const quint64 id = ++m_lastId;
    ++m_underWay;
    emit made(id, request.url());
    auto *watcher = new QFutureWatcher<Answer>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
        --m_underWay;
        const QNetworkReply::NetworkError error = watcher->future().resultCount() > 0
            ? watcher->future().result().error
            : QNetworkReply::OperationCanceledError;
        watcher->deleteLater();
        emit cameBack(id, error);
    });
    watcher->setFuture(future);

    // Handed over only while the channel's side still stands: it closes the
    // gate before it goes, so the event posted here is either taken or dropped
    // with it (the Delivery then answers), never posted to a side gone.
    const QMutexLocker locked(&m_gate->mutex);
    if (!m_gate->open)
        return future; // `delivery` answers as it goes
    auto *home = static_cast<ChannelHome *>(m_home);
    QMetaObject::invokeMethod(
        home,
        [home, request, verb, body = std::move(body), deadline, replyLimitBytes, delivery]() mutable {
            home->start(request, verb, std::move(body), deadline, replyLimitBytes, delivery);
        },
        Qt::QueuedConnection);
    return future;
}
