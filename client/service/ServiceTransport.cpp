#include "service/ServiceTransport.h"

#include "service/LargeBuffers.h"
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

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard Base64 of whole groups of three bytes, `size` a multiple of three,
// written as UTF-16 at `out`: four characters per group, one 8-byte store of
// two table entries of 12 input bits each.
void encodeBase64Groups(const uchar *in, qsizetype size, char16_t *out)
{
    static const std::array<quint32, 4096> pairs = [] {
        std::array<quint32, 4096> table{};
        for (uint i = 0; i < 4096; ++i) {
            const char16_t two[2] = {char16_t(base64Alphabet[i >> 6]), char16_t(base64Alphabet[i & 63])};
            std::memcpy(&table[i], two, sizeof two);
        }
        return table;
    }();
    for (qsizetype i = 0; i < size; i += 3) {
        const uint group = uint(in[i]) << 16 | uint(in[i + 1]) << 8 | in[i + 2];
        const quint64 four = quint64(pairs[group >> 12]) | quint64(pairs[group & 4095]) << 32;
        std::memcpy(out, &four, sizeof four);
        out += 4;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with AVX2, 24 bytes at a time: each 128-bit lane takes twelve bytes
// (loaded four bytes early, so the two lanes line up), splits every three into
// four 6-bit values, maps them onto the alphabet by their range, and widens
// the 32 characters to UTF-16. Returns how many bytes it encoded (a multiple
// of 24, reading from in - 4 to four bytes past them); the caller encodes the
// rest. `in` must have four readable bytes before it.
__attribute__((target("avx2"))) qsizetype encodeBase64Avx2(const uchar *in, qsizetype size, char16_t *out)
{
    const __m256i shuffle = _mm256_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1, //
                                            14, 15, 13, 14, 11, 12, 10, 11, 8, 9, 7, 8, 5, 6, 4, 5);
    // The offset from a 6-bit value to its character, by range: A-Z, a-z,
    // 0-9, '+', '/'.
    const __m256i offsets = _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0, //
                                             65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
    qsizetype done = 0;
    for (; done + 28 <= size; done += 24) {
        const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + done - 4));
        const __m256i bytes = _mm256_shuffle_epi8(loaded, shuffle);
        const __m256i high =
            _mm256_mulhi_epu16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
        const __m256i low =
            _mm256_mullo_epi16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
        const __m256i values = _mm256_or_si256(high, low);
        __m256i ranges = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
        ranges = _mm256_sub_epi8(ranges, _mm256_cmpgt_epi8(values, _mm256_set1_epi8(25)));
        const __m256i text = _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, ranges));
        auto *to = reinterpret_cast<__m256i *>(out + done / 3 * 4);
        _mm256_storeu_si256(to, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(text)));
        _mm256_storeu_si256(to + 1, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(text, 1)));
    }
    return done;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Standard Base64 of `size` bytes at `in`, padded, written as UTF-16 at `out`
// ((size + 2) / 3 * 4 characters).
void encodeBase64(const uchar *in, qsizetype size, char16_t *out)
{
    qsizetype done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    // The vector loop reads four bytes before the ones it encodes: the first
    // two groups go the plain way.
    if (hasAvx2() && size >= 6 + 28) {
        encodeBase64Groups(in, 6, out);
        done = 6 + encodeBase64Avx2(in + 6, size - 6, out + 8);
    }
#endif
    const qsizetype whole = size - size % 3;
    encodeBase64Groups(in + done, whole - done, out + done / 3 * 4);
    out += whole / 3 * 4;
    if (whole < size) {
        const uint group = uint(in[whole]) << 16 | (whole + 1 < size ? uint(in[whole + 1]) << 8 : 0);
        *out++ = char16_t(base64Alphabet[group >> 18]);
        *out++ = char16_t(base64Alphabet[group >> 12 & 63]);
        *out++ = whole + 1 < size ? char16_t(base64Alphabet[group >> 6 & 63]) : u'=';
        *out++ = u'=';
    }
}

// Builds the data URL of an image reply while its body arrives: each piece is
// read into one buffer of a piece's size, encoded straight into the text and
// dropped, so the body is never held whole beside its Base64 text, and
// encoding overlaps the transfer.
class DataUrlWriter
{
public:
    static constexpr qint64 pieceBytes = 3 * 128 * 1024;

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
            // Bounded pieces into the one buffer, after the bytes (at most
            // two) of a group the last piece left open.
            const qint64 got = m_reply->read(m_piece.data() + m_carried, pieceBytes);
            if (got <= 0)
                break;
            m_received += got;
            const qsizetype held = m_carried + got;
            const qsizetype whole = held - held % 3;
            append(m_piece.constData(), whole);
            m_carried = held - whole;
            std::memmove(m_piece.data(), m_piece.constData() + whole, size_t(m_carried));
        }
    }

    // The data URL once the reply has finished, or nothing.
    std::optional<QString> finish()
    {
        take();
        if (m_refused || m_reply->error() != QNetworkReply::NoError)
            return std::nullopt;
        append(m_piece.constData(), m_carried);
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
        m_piece.resize(pieceBytes + 2);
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
        LargeBuffers::preferHugePages(m_text.data(), m_text.capacity() * qint64(sizeof(char16_t)));
        m_text.append(prefix);
        return true;
    }

    void refuse()
    {
        m_refused = true;
        m_text = QString();
        m_piece = QByteArray();
        m_reply->abort();
    }

    // Base64 of `size` bytes; only the last call may pass a size that is not
    // a multiple of three.
    void append(const char *data, qsizetype size)
    {
        const qsizetype at = m_text.size();
        m_text.resize(at + (size + 2) / 3 * 4);
        encodeBase64(reinterpret_cast<const uchar *>(data), size, reinterpret_cast<char16_t *>(m_text.data()) + at);
    }

    QNetworkReply *m_reply;
    QString m_text;
    // The piece being encoded, and the bytes of an open group before it.
    QByteArray m_piece;
    qsizetype m_carried = 0;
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
