#pragma once

#include "service/ServiceTransport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QCoroTask>
#include <optional>

// What the service answers to a submitted video: each member is the reply's
// text of the same name, empty when the reply had none.
struct VideoSubmission
{
    QString generationId;
    QString taskId;
    QString reqKey;
};

// One answer of the video status endpoint: `status` is "running" when the reply
// named none; `videoUrl` and `message` are empty when absent.
struct VideoStatus
{
    QString status;
    QString videoUrl;
    QString message;
};

// The service's endpoints, one function each, standing on ServiceTransport:
// each says its path, method, body, deadline and reply bound, and reads its
// reply. A client may be bound to a seller's token, which every endpoint that
// needs the seller sends ("bearer" below); an unbound one sends none. The
// signed-in session hands out clients bound to its token
// (SignedInSession::client()); features never hold the token themselves.
//
// A plain value holding the transport and the token: copy it freely; every
// operation is independent of the others, and a coroutine that holds a client
// keeps using the token it was bound to, even after a sign-out. Every
// operation is a QCoro task to be awaited on the main thread; like the
// transport's, the tasks copy what they need before their first suspension,
// so a client value may be destroyed while its request is in flight.
// Failures are the transport's (a BackendError), and those an endpoint names
// about its reply. Nothing here writes to the client log.
class BackendClient
{
public:
    // On a transport to the service root as it is now (ServiceTransport()),
    // bound to no token.
    BackendClient();
    explicit BackendClient(ServiceTransport transport, QString token = QString());

    // The same transport bound to `token`.
    BackendClient withToken(QString token) const;

    const ServiceTransport &transport() const { return m_transport; }
    // The bound token's length: the one thing about it the client log may show.
    qsizetype tokenLength() const { return m_token.size(); }

    // Largest reply body of the image and product endpoints; no reply the
    // service means to send comes near. An image reply carries the picture as
    // a data URL or two (a few MB each; a picture the client fetches itself
    // may have up to 30 MiB, 40 MiB as a data URL); a collected product may
    // name its up to 12 photos and 24 SKU pictures as data URLs. Every other
    // reply is read up to ServiceTransport::maxReplyBytes.
    static constexpr qint64 maxImageReplyBytes = qint64(64) * 1024 * 1024;
    static constexpr qint64 maxProductReplyBytes = qint64(64) * 1024 * 1024;

    // Sign-in and registration: never a token, 30 s; the reply object unchanged.
    QCoro::Task<QJsonObject> smsSend(QString phone) const; // POST /auth/sms/send
    QCoro::Task<QJsonObject> loginPassword(QString phone, QString password) const; // POST /auth/login/password
    QCoro::Task<QJsonObject> loginSms(QString phone, QString code) const; // POST /auth/login/sms
    // POST /auth/register; `register` is a C++ keyword, hence the longer name.
    QCoro::Task<QJsonObject> registerAccount(QString phone, QString code, QString password) const;

    // GET /me, bearer, 30 s; the reply object.
    QCoro::Task<QJsonObject> me() const;
    // POST /ai/image with `payload` unchanged, bearer; the reply object, of up
    // to maxImageReplyBytes.
    QCoro::Task<QJsonObject> generateImage(QJsonObject payload, double timeoutSeconds = 300) const;
    // The same with the payload already made into compact JSON text (a body
    // with pictures of megabytes is made on a worker thread, not here).
    QCoro::Task<QJsonObject> generateImage(QByteArray payloadJson, double timeoutSeconds = 300) const;
    // POST /collect/product-link {"url"}, bearer, 90 s; the reply's "product"
    // object (a reply of up to maxProductReplyBytes). Throws "采集未返回商品数据"
    // when there is no "product" object.
    QCoro::Task<QJsonObject> collectProductLink(QString url) const;
    // POST /ai/text {"prompt"}, bearer, 60 s; the reply's "text" (empty when not
    // a text), trimmed of white space and line breaks, then of the quotes
    // " ' 「 」 at both ends.
    QCoro::Task<QString> aiText(QString prompt) const;
    // POST /ai/video with `payload` unchanged, bearer, 60 s. Throws the reply's
    // "message" text, else "视频任务提交失败" (no status) when the reply has no
    // non-empty "taskId" text.
    QCoro::Task<VideoSubmission> submitVideo(QJsonObject payload) const;
    // The same with the payload already made into compact JSON text (a body
    // holding the first frame, of tens of megabytes, is made on a worker thread).
    QCoro::Task<VideoSubmission> submitVideo(QByteArray payloadJson) const;
    // POST /ai/video/status {"taskId","reqKey"} plus "generationId" when not
    // empty, bearer, 30 s. The reply's content never fails it.
    QCoro::Task<VideoStatus> videoStatus(QString taskId, QString reqKey, QString generationId) const;

    // Orders and billing, bearer. An order id is percent-encoded for a URL path
    // ("/" stays); an empty id, or one that makes a "." or ".." path segment,
    // is refused with "无效的服务地址" and nothing is sent.
    QCoro::Task<QJsonObject> createOrder(QString type, QString itemKey) const; // POST /orders, 30 s
    QCoro::Task<QJsonObject> orderStatus(QString id) const; // GET /orders/<id>/status, 20 s
    QCoro::Task<QJsonObject> cancelOrder(QString id) const; // POST /orders/<id>/cancel {}, 20 s
    QCoro::Task<QJsonObject> payOrder(QString id) const; // POST /orders/<id>/pay, 30 s
    QCoro::Task<QJsonObject> billingSummary() const; // GET /billing/summary, 20 s

private:
    QCoro::Task<QJsonObject> orderRequest(QString id, QString tail, QString method, std::optional<QJsonObject> body,
                                          double timeoutSeconds) const;

    ServiceTransport m_transport;
    QString m_token;
};
