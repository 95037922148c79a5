/*
 * Turns each service operation into one request on the transport and, where the caller needs less
 * than the whole reply, picks out the wanted part. Operations that give the reply back as it came
 * pass on a task they are handed; the others are coroutines that await the reply and may throw a
 * BackendError about its content. Calls on an existing order go through orderRequest, which checks
 * and encodes the id before it becomes part of a path. The transport and token are used before the
 * first suspension, and code after a co_await touches no member; keep it so, since the client may
 * be gone by then.
 */
#include "service/BackendClient.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// The member `key` when it is a text, else nothing.
std::optional<QString> textMember(const QJsonObject &object, QLatin1String key)
{
    // A missing key reads as undefined, so absent, null and number members all end as nothing. An
    // empty text is still a text: a caller's value_or() keeps it and does not put its default
    // there.
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// `text` without the characters at either end for which `strip` holds.
template<typename Predicate>
QString trimEnds(const QString &text, Predicate strip)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    // The bound is the new begin, so a text made of strippable characters alone ends with begin ==
    // end and gives an empty result.
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Strips each end on its own, in any mix and without pairing: 「"好"」 has 5 characters, begin stops
// at 2 and end at 3, which leaves 好. A lone quote at one end goes too.
QString trimQuotes(const QString &text)
{
    return trimEnds(text, [](QChar c) { return c == u'"' || c == u'\'' || c == u'「' || c == u'」'; });
}

} // namespace

BackendClient::BackendClient() : m_transport() { }

BackendClient::BackendClient(ServiceTransport transport, QString token)
    : m_transport(std::move(transport))
    , m_token(std::move(token))
{
}

BackendClient BackendClient::withToken(QString token) const
{
    // This client keeps its own token; only the returned copy carries the new one.
    return BackendClient(m_transport, std::move(token));
}

QCoro::Task<QJsonObject> BackendClient::smsSend(QString phone) const
{
    // The empty last argument stands where other endpoints pass m_token, so even a bound client
    // signs in without its token.
    return m_transport.request(QString::fromUtf8("/auth/sms/send"), QString::fromUtf8("POST"),
                               QJsonObject{{QLatin1String("phone"), phone}}, {});
}

QCoro::Task<QJsonObject> BackendClient::loginPassword(QString phone, QString password) const
{
    return m_transport.request(QString::fromUtf8("/auth/login/password"), QString::fromUtf8("POST"),
                               QJsonObject{{QLatin1String("phone"), phone}, {QLatin1String("password"), password}}, {});
}

QCoro::Task<QJsonObject> BackendClient::loginSms(QString phone, QString code) const
{
    return m_transport.request(QString::fromUtf8("/auth/login/sms"), QString::fromUtf8("POST"),
                               QJsonObject{{QLatin1String("phone"), phone}, {QLatin1String("code"), code}}, {});
}

QCoro::Task<QJsonObject> BackendClient::registerAccount(QString phone, QString code, QString password) const
{
    return m_transport.request(QString::fromUtf8("/auth/register"), QString::fromUtf8("POST"),
                               QJsonObject{{QLatin1String("phone"), phone},
                                           {QLatin1String("code"), code},
                                           {QLatin1String("password"), password}},
                               {});
}

QCoro::Task<QJsonObject> BackendClient::me() const
{
    return m_transport.request(QString::fromUtf8("/me"), QString::fromUtf8("GET"), std::nullopt, m_token);
}

QCoro::Task<QJsonObject> BackendClient::generateImage(QJsonObject payload, double timeoutSeconds) const
{
    return m_transport.request(QString::fromUtf8("/ai/image"), QString::fromUtf8("POST"), payload, m_token,
                               timeoutSeconds, maxImageReplyBytes);
}

QCoro::Task<QJsonObject> BackendClient::generateImage(QByteArray payloadJson, double timeoutSeconds) const
{
    // The bytes go through send(), not request(), as they are JSON already; moving them avoids
    // holding a second copy of a large body here.
    return m_transport.send(QString::fromUtf8("/ai/image"), QString::fromUtf8("POST"), std::move(payloadJson), m_token,
                            timeoutSeconds, maxImageReplyBytes);
}

QCoro::Task<QJsonObject> BackendClient::collectProductLink(QString url) const
{
    auto pending = m_transport.request(QString::fromUtf8("/collect/product-link"), QString::fromUtf8("POST"),
                                       QJsonObject{{QLatin1String("url"), url}}, m_token, 90, maxProductReplyBytes);
    const QJsonObject reply = co_await std::move(pending);
    const QJsonValue product = reply.value(QLatin1String("product"));
    // A missing, null or array "product" fails here, while an empty object passes and is returned.
    if (!product.isObject())
        throw BackendError(QString::fromUtf8("采集未返回商品数据"));
    co_return product.toObject();
}

QCoro::Task<QString> BackendClient::aiText(QString prompt) const
{
    auto pending = m_transport.request(QString::fromUtf8("/ai/text"), QString::fromUtf8("POST"),
                                       QJsonObject{{QLatin1String("prompt"), prompt}}, m_token, 60);
    const QJsonObject reply = co_await std::move(pending);
    const QString text = textMember(reply, QLatin1String("text")).value_or(QString());
    // White space goes first, since a line break after the closing quote would otherwise shield it
    // from trimQuotes. Spaces inside the quotes stay.
    co_return trimQuotes(text.trimmed());
}

QCoro::Task<VideoSubmission> BackendClient::submitVideo(QJsonObject payload) const
{
    // The temporary document and its text need not outlive this call: the other overload takes the
    // bytes by value.
    return submitVideo(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

QCoro::Task<VideoSubmission> BackendClient::submitVideo(QByteArray payloadJson) const
{
    auto pending = m_transport.send(QString::fromUtf8("/ai/video"), QString::fromUtf8("POST"), std::move(payloadJson),
                                    m_token, 60, ServiceTransport::maxReplyBytes);
    const QJsonObject reply = co_await std::move(pending);
    VideoSubmission submission;
    submission.taskId = textMember(reply, QLatin1String("taskId")).value_or(QString());
    // Only the task id is required; the two members read below may stay empty. A "message" that is
    // present but empty is thrown as it is, and BackendError::textFor then shows the action's own
    // text.
    if (submission.taskId.isEmpty())
        throw BackendError(textMember(reply, QLatin1String("message")).value_or(QString::fromUtf8("视频任务提交失败")));
    submission.generationId = textMember(reply, QLatin1String("generationId")).value_or(QString());
    submission.reqKey = textMember(reply, QLatin1String("reqKey")).value_or(QString());
    co_return submission;
}

QCoro::Task<VideoStatus> BackendClient::videoStatus(QString taskId, QString reqKey, QString generationId) const
{
    QJsonObject body{{QLatin1String("taskId"), taskId}, {QLatin1String("reqKey"), reqKey}};
    // An empty generationId is left out of the body, while taskId and reqKey are sent even when
    // empty.
    if (!generationId.isEmpty())
        body.insert(QLatin1String("generationId"), generationId);
    auto pending =
        m_transport.request(QString::fromUtf8("/ai/video/status"), QString::fromUtf8("POST"), body, m_token, 30);
    const QJsonObject reply = co_await std::move(pending);
    // The defaults cover only members that are absent or not texts: a reply with "status": ""
    // gives an empty status, not "running".
    co_return VideoStatus{
        textMember(reply, QLatin1String("status")).value_or(QString::fromUtf8("running")),
        textMember(reply, QLatin1String("videoUrl")).value_or(QString()),
        textMember(reply, QLatin1String("message")).value_or(QString()),
    };
}

QCoro::Task<QJsonObject> BackendClient::createOrder(QString type, QString itemKey) const
{
    return m_transport.request(QString::fromUtf8("/orders"), QString::fromUtf8("POST"),
                               QJsonObject{{QLatin1String("type"), type},
                                           {QLatin1String("itemKey"), itemKey},
                                           {QLatin1String("paymentProvider"), "wechat"}},
                               m_token, 30);
}

QCoro::Task<QJsonObject> BackendClient::orderStatus(QString id) const
{
    return orderRequest(id, QString::fromUtf8("/status"), QString::fromUtf8("GET"), std::nullopt, 20);
}

QCoro::Task<QJsonObject> BackendClient::cancelOrder(QString id) const
{
    // The body is an empty object, unlike the std::nullopt of orderStatus, which passes no body at
    // all.
    return orderRequest(id, QString::fromUtf8("/cancel"), QString::fromUtf8("POST"), QJsonObject(), 20);
}

QCoro::Task<QJsonObject> BackendClient::payOrder(QString id) const
{
    return orderRequest(id, QString::fromUtf8("/pay"), QString::fromUtf8("POST"),
                        QJsonObject{{QLatin1String("paymentProvider"), "wechat"}}, 30);
}

QCoro::Task<QJsonObject> BackendClient::billingSummary() const
{
    return m_transport.request(QString::fromUtf8("/billing/summary"), QString::fromUtf8("GET"), std::nullopt, m_token,
                               20);
}

QCoro::Task<QJsonObject> BackendClient::orderRequest(QString id, QString tail, QString method,
                                                     std::optional<QJsonObject> body, double timeoutSeconds) const
{
    // An id that is empty or walks the path ("." or "..") would address another
    // resource of the service than this order's.
    const QStringList segments = id.split(u'/');
    // Whole segments are compared: "a/../b" splits into "a", ".." and "b" and is refused, while
    // "a..b" is one ordinary segment and passes.
    const bool walks = std::any_of(segments.cbegin(), segments.cend(), [](const QString &segment) {
        return segment == QLatin1String(".") || segment == QLatin1String("..");
    });
    // Thrown inside a coroutine, so the caller meets it on awaiting the task, just like a failure
    // of the transport.
    if (id.isEmpty() || walks)
        throw BackendError(ServiceTransport::invalidAddressText());
    // "?", "#" and "%" are not in the kept set, so an id cannot begin a query or fragment, nor
    // pass for text already encoded: "A/1 2?x" becomes "A/1%202%3Fx". Dots are never encoded,
    // which is why the segment check above is needed.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(id, "!$&'()*+,;=:@/"));
    auto pending =
        m_transport.request(QString::fromUtf8("/orders/") + encoded + tail, method, body, m_token, timeoutSeconds);
    co_return co_await std::move(pending);
}
