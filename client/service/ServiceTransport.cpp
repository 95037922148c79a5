#include "service/ServiceTransport.h"

#include "service/ServiceChannel.h"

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

    // Sent on the service requests' own thread: a body goes out as fast as
    // the connection takes it, whatever the main thread is drawing meanwhile,
    // and the reply is read and its deadline kept there too.
    const std::chrono::milliseconds deadline(qint64(timeoutSeconds * deadlineScale() * 1000));
    QFuture<ServiceChannel::Answer> sent =
        ServiceChannel::instance()->send(request, method.toUtf8(), std::move(body), deadline, replyLimitBytes);
    ServiceChannel::Answer answer = co_await sent;
    if (answer.failure)
        throw BackendError(QString::fromUtf8("网络请求失败：") + *answer.failure);

    const int status = answer.status;
    const QJsonObject object = co_await parseReply(std::exchange(answer.body, QByteArray()));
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
