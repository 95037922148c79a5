#include "service/ServiceTransport.h"

#include "BuildInfo.h"
#include "core/TextRules.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopedPointer>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

namespace {

using ReplyPtr = std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater>;

const QString invalidAddress = QStringLiteral("无效的服务地址");

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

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
// such a request fails instead of reaching the service twice.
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

// A reply body is taken over from the reply in pieces, each a short slice of
// the main thread's time, so that the window draws between them however fast
// the body arrives and however much of it waits.
constexpr qint64 readPieceBytes = 256 * 1024;
constexpr qint64 readSliceMs = 8;

// What a service request has read of its reply, and why it stopped early. The
// body is taken out of the reply into one buffer, and reading stops at the
// endpoint's bound. While the reply runs, the pieces are taken from a timer of
// their own, not straight from readyRead: a fast service's data events follow
// each other without a break, and the window would not get to draw.
struct ReplyReading
{
    explicit ReplyReading(qint64 limit) : limit(limit) { }

    // Refuses a reply whose announced length is over the bound at once.
    void checkLength(QNetworkReply *reply)
    {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > limit)
            refuse(reply);
        else if (length > body.capacity())
            body.reserve(length);
    }

    // Takes the next slice soon, and the next after it while the reply runs;
    // `reading` is this object.
    static void schedule(const std::shared_ptr<ReplyReading> &reading, QNetworkReply *reply)
    {
        if (std::exchange(reading->scheduled, true))
            return;
        QTimer::singleShot(0, reply, [reading, reply] {
            reading->scheduled = false;
            reading->takeSlice(reply);
            if (reply->isRunning() && reply->bytesAvailable() > 0)
                schedule(reading, reply);
        });
    }

    // Takes over what has arrived, a piece at a time, for a slice of time.
    void takeSlice(QNetworkReply *reply)
    {
        QElapsedTimer slice;
        slice.start();
        while (!tooLarge && !timedOut && reply->bytesAvailable() > 0 && !slice.hasExpired(readSliceMs)) {
            const qint64 available = qMin(reply->bytesAvailable(), readPieceBytes);
            if (body.size() + reply->bytesAvailable() > limit) {
                refuse(reply);
                return;
            }
            const qsizetype at = body.size();
            body.resize(at + available);
            const qint64 got = reply->read(body.data() + at, available);
            body.resize(at + qMax<qint64>(got, 0));
            if (got <= 0)
                return;
        }
    }

    void refuse(QNetworkReply *reply)
    {
        tooLarge = true;
        body = QByteArray();
        reply->abort();
    }

    const qint64 limit;
    QByteArray body;
    bool scheduled = false;
    bool tooLarge = false;
    bool timedOut = false;
};

QString transportText(const QNetworkReply &reply, const ReplyReading &reading)
{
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
    default:
        return reply.errorString();
    }
}

// A status with no text of the service's own: a web server in front of the
// service refusing a body over its limit answers 413 with a page of its own.
// The only large bodies the client sends carry pictures.
QString statusText(int status)
{
    if (status == 413)
        return QStringLiteral("服务器拒绝了请求（HTTP 413：内容过大），请换一张较小的图片再试");
    return QString::fromUtf8("服务请求失败(%1)").arg(status);
}

// A reply body as a JSON object; an empty object when it is none.
QJsonObject replyObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

// Reads a reply body into its object; a large one on a worker thread, so that
// the window keeps drawing while it is parsed.
QCoro::Task<QJsonObject> parseReply(QByteArray body)
{
    if (body.size() <= ServiceTransport::mainThreadParseBytes)
        co_return replyObject(body);
    QFuture<QJsonObject> parsed = QtConcurrent::run([body = std::move(body)]() mutable {
        QJsonObject object = replyObject(body);
        body = QByteArray(); // freed here, not on the main thread
        return object;
    });
    co_return co_await parsed;
}

// Builds the data URL of an image reply while its body arrives: each piece is
// encoded straight into the text and dropped, so the body is never held whole
// beside its Base64 text, and encoding overlaps the transfer.
class DataUrlWriter
{
public:
    static constexpr qint64 pieceBytes = 3 * 64 * 1024;

    explicit DataUrlWriter(QNetworkReply *reply) : m_reply(reply) { }

    // Takes what has arrived; refuses (and aborts) a reply outside 2xx or one
    // growing over the cap.
    void take()
    {
        if (m_refused)
            return;
        if (!m_started && !start())
            return;
        while (m_reply->bytesAvailable() > 0) {
            if (m_received + m_reply->bytesAvailable() > ServiceTransport::maxImageBytes) {
                refuse();
                return;
            }
            // Bounded pieces: what waits in the reply is never copied whole.
            const QByteArray piece = m_reply->read(pieceBytes);
            m_received += piece.size();
            m_pending += piece;
            const qsizetype whole = m_pending.size() - m_pending.size() % 3;
            append(m_pending.constData(), whole);
            m_pending.remove(0, whole);
        }
    }

    // The data URL once the reply has finished, or nothing.
    std::optional<QString> finish()
    {
        take();
        if (m_refused || m_reply->error() != QNetworkReply::NoError)
            return std::nullopt;
        append(m_pending.constData(), m_pending.size());
        return std::move(m_text);
    }

private:
    bool start()
    {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (status < 200 || status > 299 || length > ServiceTransport::maxImageBytes) {
            refuse();
            return false;
        }
        m_started = true;
        QString type;
        const QList<QByteArray> pieces = m_reply->rawHeader("Content-Type").split(';');
        for (const QByteArray &piece : pieces) {
            if (!piece.isEmpty()) {
                type = QString::fromLatin1(piece);
                break;
            }
        }
        if (!type.startsWith(QLatin1String("image/")))
            type = QStringLiteral("image/jpeg");
        const QString prefix = QStringLiteral("data:") + type + QStringLiteral(";base64,");
        m_text.reserve(prefix.size() + (qMax<qint64>(length, 0) + 2) / 3 * 4);
        m_text.append(prefix);
        return true;
    }

    void refuse()
    {
        m_refused = true;
        m_text = QString();
        m_pending = QByteArray();
        m_reply->abort();
    }

    // Standard Base64 of `size` bytes, padded; only the last call may pass a
    // size that is not a multiple of three.
    void append(const char *data, qsizetype size)
    {
        static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // Two output characters per 12 input bits.
        static const std::array<std::array<char16_t, 2>, 4096> pairs = [] {
            std::array<std::array<char16_t, 2>, 4096> table{};
            for (uint i = 0; i < 4096; ++i)
                table[i] = {char16_t(alphabet[i >> 6]), char16_t(alphabet[i & 63])};
            return table;
        }();
        const auto *in = reinterpret_cast<const uchar *>(data);
        const qsizetype at = m_text.size();
        m_text.resize(at + (size + 2) / 3 * 4);
        char16_t *out = reinterpret_cast<char16_t *>(m_text.data()) + at;
        qsizetype i = 0;
        for (; i + 3 <= size; i += 3) {
            const uint group = uint(in[i]) << 16 | uint(in[i + 1]) << 8 | in[i + 2];
            std::memcpy(out, pairs[group >> 12].data(), 4);
            std::memcpy(out + 2, pairs[group & 4095].data(), 4);
            out += 4;
        }
        if (i < size) {
            const uint group = uint(in[i]) << 16 | (i + 1 < size ? uint(in[i + 1]) << 8 : 0);
            *out++ = char16_t(alphabet[group >> 18]);
            *out++ = char16_t(alphabet[group >> 12 & 63]);
            *out++ = i + 1 < size ? char16_t(alphabet[group >> 6 & 63]) : u'=';
            *out++ = u'=';
        }
    }

    QNetworkReply *m_reply;
    QString m_text;
    QByteArray m_pending;
    qint64 m_received = 0;
    bool m_started = false;
    bool m_refused = false;
};

} // namespace

ServiceTransport::ServiceTransport() : m_base(defaultBase()) { }

ServiceTransport::ServiceTransport(QString base) : m_base(std::move(base)) { }

namespace {

// MAVELO_SERVICE_ROOT without its trailing "/" when it names a loopback
// service (see defaultBase); nothing when unset or refused.
std::optional<QString> loopbackRoot()
{
    const QString setting = qEnvironmentVariable("MAVELO_SERVICE_ROOT");
    if (setting.isEmpty())
        return std::nullopt;
    const QUrl url(setting, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || !isLoopbackHost(url.host()) || !url.query().isEmpty() || !url.fragment().isEmpty())
        return std::nullopt;
    QString root = setting;
    while (root.endsWith(u'/'))
        root.chop(1);
    return root;
}

} // namespace

QString ServiceTransport::defaultBase()
{
    if (auto root = loopbackRoot())
        return *std::move(root);
    return QString::fromUtf8("https://") + QLatin1String(BuildInfo::serviceHost) + QString::fromUtf8("/mavelo-api");
}

double ServiceTransport::deadlineScale()
{
    if (!loopbackRoot())
        return 1;
    bool number = false;
    const double scale = qEnvironmentVariable("MAVELO_SERVICE_DEADLINE_SCALE").toDouble(&number);
    return number && scale >= 1 && scale <= 100 ? scale : 1;
}

QString ServiceTransport::invalidAddressText()
{
    return invalidAddress;
}

QNetworkAccessManager *ServiceTransport::networkManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

QNetworkAccessManager *ServiceTransport::serviceManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

QCoro::Task<QJsonObject> ServiceTransport::request(QString path, QString method, std::optional<QJsonObject> body,
                                                   QString token, double timeoutSeconds, qint64 replyLimitBytes) const
{
    std::optional<QByteArray> json;
    if (body)
        json = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    auto sent =
        send(std::move(path), std::move(method), std::move(json), std::move(token), timeoutSeconds, replyLimitBytes);
    co_return co_await std::move(sent);
}

QCoro::Task<QJsonObject> ServiceTransport::send(QString path, QString method, std::optional<QByteArray> body,
                                                QString token, double timeoutSeconds, qint64 replyLimitBytes) const
{
    const QUrl url(m_base + path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw BackendError(invalidAddress);

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // A sign-in body holds a password or an SMS code, a token header holds
    // the session: neither follows a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Each request on a connection of its own, closed after the answer: no
    // request is ever written to a kept-alive connection the service may have
    // closed meanwhile, which (as the body is sent once) would fail it unsent.
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkAccessManager *manager = serviceManager();
    const QByteArray verb = method.toUtf8();
    ReplyPtr reply;
    if (body) {
        auto *data = new SendOnceBody(std::move(*body));
        request.setHeader(QNetworkRequest::ContentLengthHeader, data->bytesAvailable());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        reply.reset(manager->sendCustomRequest(request, verb, data));
        data->setParent(reply.get());
    } else {
        reply.reset(manager->sendCustomRequest(request, verb));
    }

    // The timeout is a deadline for the whole request, however the reply
    // trickles in (a transfer timeout would start again at every byte).
    auto reading = std::make_shared<ReplyReading>(replyLimitBytes);
    QNetworkReply *const pending = reply.get();
    QObject::connect(pending, &QNetworkReply::metaDataChanged, pending,
                     [reading, pending] { reading->checkLength(pending); });
    QObject::connect(pending, &QNetworkReply::readyRead, pending,
                     [reading, pending] { ReplyReading::schedule(reading, pending); });
    auto *deadline = new QTimer(pending);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, pending, [reading, pending] {
        reading->timedOut = true;
        pending->abort();
    });
    deadline->start(std::chrono::milliseconds(qint64(timeoutSeconds * deadlineScale() * 1000)));
    co_await pending;
    deadline->stop();
    // What has arrived but not been taken yet.
    while (!reading->tooLarge && !reading->timedOut && pending->bytesAvailable() > 0) {
        reading->takeSlice(pending);
        if (pending->bytesAvailable() > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }

    if (reading->timedOut || reading->tooLarge || isTransportFailure(*reply))
        throw BackendError(QString::fromUtf8("网络请求失败：") + transportText(*reply, *reading));

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject object = co_await parseReply(std::exchange(reading->body, QByteArray()));
    if (status >= 200 && status <= 299)
        co_return object;

    // The first of these members that is a text, even an empty one.
    for (const QLatin1String key : {QLatin1String("error"), QLatin1String("message")}) {
        const QJsonValue text = object.value(key);
        if (text.isString())
            throw BackendError(text.toString(), status);
    }
    throw BackendError(statusText(status), status);
}

namespace {
std::chrono::milliseconds imageDeadlineSetting{0}; // 0: the default
}

std::chrono::milliseconds ServiceTransport::imageDeadline()
{
    const std::chrono::milliseconds deadline =
        imageDeadlineSetting > std::chrono::milliseconds(0) ? imageDeadlineSetting : defaultImageDeadline;
    // Stretched as the service's own deadlines are: a picture the local
    // service serves (a collected product's photo, its SKU pictures) is as
    // slow as that service under load, and a run that waits for it must
    // still be waiting while the service is.
    return std::chrono::milliseconds(qint64(double(deadline.count()) * deadlineScale()));
}

void ServiceTransport::setImageDeadline(std::chrono::milliseconds deadline)
{
    imageDeadlineSetting = deadline;
}

QNetworkReply *ServiceTransport::getImage(const QUrl &url, std::chrono::milliseconds deadline)
{
    QNetworkReply *reply = networkManager()->get(QNetworkRequest(url));
    // A deadline for the whole download: a transfer timeout would start again
    // at every byte of a body that trickles in. A precise timer never ends it
    // early.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(std::max(deadline, std::chrono::milliseconds(0)));
    return reply;
}

QCoro::Task<std::optional<QString>>
ServiceTransport::fetchImageDataURL(QString source, std::optional<std::chrono::milliseconds> deadline) const
{
    QString text = TextRules::trimSpaces(source);
    if (text.startsWith(QLatin1String("data:")))
        co_return text;
    if (text.startsWith(QLatin1String("//")))
        text.prepend(QLatin1String("https:"));
    if (!text.startsWith(QLatin1String("http")))
        co_return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return std::nullopt;

    const std::chrono::milliseconds limit = std::min(imageDeadline(), deadline.value_or(imageDeadline()));
    if (limit <= std::chrono::milliseconds(0))
        co_return std::nullopt;
    ReplyPtr reply(getImage(url, limit));
    // Flow control: the transfer waits while the encoder catches up, so a fast
    // link never piles the whole body up in memory.
    reply->setReadBufferSize(1024 * 1024);
    auto writer = std::make_shared<DataUrlWriter>(reply.get());
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [writer] { writer->take(); });
    co_await reply.get();
    co_return writer->finish();
}
