#pragma once

#include "service/BackendError.h"

#include <QJsonObject>
#include <QString>
#include <QCoroTask>
#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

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

// The client's one road to the cloud service: a plain value holding the service
// root. Copy it freely; every operation is independent of the others.
//
// Every operation is a QCoro task to be awaited on the main thread. The tasks
// copy what they need before their first suspension, so a client value (or the
// model holding it) may be destroyed while a request is in flight. Requests go
// through long-lived QNetworkAccessManagers owned by the application object:
// serviceManager() for the service's endpoints, networkManager() for images.
//
// Failures: every service and transport failure is thrown as BackendError (see
// `request`); fetchImageDataURL never throws. Nothing here writes to the client
// log: no request, reply, token or failure.
class BackendClient
{
public:
    // Uses defaultBase().
    BackendClient();
    // A client for another root (tests, benchmarks).
    explicit BackendClient(QString base);

    // The service root: "https://" + the build's service host + "/mavelo-api".
    // The environment setting MAVELO_SERVICE_ROOT (an http or https URL, e.g.
    // "http://127.0.0.1:8080/mavelo-api") replaces it only when its host is a
    // loopback address (127.0.0.0/8, ::1, "localhost"); any other value is
    // ignored. A trailing "/" of the setting is dropped. Read on every call.
    static QString defaultBase();

    QString base() const { return m_base; }

    // Largest reply body of each endpoint; no reply the service means to send
    // comes near. An image reply carries the picture as a data URL or two (a
    // few MB each; a picture the client fetches itself may have up to 30 MiB,
    // 40 MiB as a data URL); a collected product may name its up to 12 photos
    // and 24 SKU pictures as data URLs; every other reply is a small record or
    // a list of orders.
    static constexpr qint64 maxImageReplyBytes = qint64(64) * 1024 * 1024;
    static constexpr qint64 maxProductReplyBytes = qint64(64) * 1024 * 1024;
    static constexpr qint64 maxReplyBytes = qint64(8) * 1024 * 1024;
    // A reply body longer than this is parsed on a worker thread.
    static constexpr qsizetype mainThreadParseBytes = 1024 * 1024;

    // One JSON request: POST (or `method`) to base + `path`, with
    // "Content-Type: application/json" always and "Authorization: Bearer <token>"
    // when `token` is not empty. `body`, when given, is sent as compact JSON;
    // without it the request has no body. `timeoutSeconds` is a deadline for
    // the whole request, however slowly its reply arrives. The reply body is
    // read up to `replyLimitBytes`; reading stops there. A body over
    // mainThreadParseBytes is parsed on a worker thread. A redirect is followed
    // only within the service's origin. A request is sent at most once: when
    // the connection is lost after it went out, it fails and is not sent again.
    //
    // Returns the reply's JSON object for a status 200-299 (an empty object when
    // the reply is not a JSON object). Throws BackendError:
    //  - "无效的服务地址", no status: base + path is no valid URL (nothing sent);
    //  - "网络请求失败：" + the transport's text, no status: no HTTP reply
    //    (unreachable, TLS failure, reset), the deadline passed ("请求超时"), a
    //    body over the bound, a redirect to another origin, or a reply whose
    //    body cannot be decoded;
    //  - status outside 200-299: the reply's "error" text, else its "message"
    //    text, else "服务请求失败(<status>)", with statusCode = status. A member
    //    that is not a text counts as absent; an empty text counts.
    QCoro::Task<QJsonObject> request(QString path, QString method, std::optional<QJsonObject> body,
                                     QString token, double timeoutSeconds = 30,
                                     qint64 replyLimitBytes = maxReplyBytes) const;

    // Sign-in and registration: no token, 30 s; the reply object unchanged.
    QCoro::Task<QJsonObject> smsSend(QString phone) const;                          // POST /auth/sms/send
    QCoro::Task<QJsonObject> loginPassword(QString phone, QString password) const;  // POST /auth/login/password
    QCoro::Task<QJsonObject> loginSms(QString phone, QString code) const;           // POST /auth/login/sms
    // `register` is a C++ keyword, hence the longer name.
    QCoro::Task<QJsonObject> registerAccount(QString phone, QString code, QString password) const; // POST /auth/register

    // GET /me, bearer, 30 s; the reply object.
    QCoro::Task<QJsonObject> me(QString token) const;
    // POST /ai/image with `payload` unchanged, bearer; the reply object, of up
    // to maxImageReplyBytes.
    QCoro::Task<QJsonObject> generateImage(QJsonObject payload, QString token, double timeoutSeconds = 300) const;
    // The same with the payload already made into compact JSON text (a body
    // with pictures of megabytes is made on a worker thread, not here).
    QCoro::Task<QJsonObject> generateImage(QByteArray payloadJson, QString token, double timeoutSeconds = 300) const;
    // POST /collect/product-link {"url"}, bearer, 90 s; the reply's "product"
    // object (a reply of up to maxProductReplyBytes). Throws "采集未返回商品数据"
    // when there is no "product" object.
    QCoro::Task<QJsonObject> collectProductLink(QString url, QString token) const;
    // POST /ai/text {"prompt"}, bearer, 60 s; the reply's "text" (empty when not
    // a text), trimmed of white space and line breaks, then of the quotes
    // " ' 「 」 at both ends.
    QCoro::Task<QString> aiText(QString prompt, QString token) const;
    // POST /ai/video with `payload` unchanged, bearer, 60 s. Throws the reply's
    // "message" text, else "视频任务提交失败" (no status) when the reply has no
    // non-empty "taskId" text.
    QCoro::Task<VideoSubmission> submitVideo(QJsonObject payload, QString token) const;
    // POST /ai/video/status {"taskId","reqKey"} plus "generationId" when not
    // empty, bearer, 30 s. The reply's content never fails it.
    QCoro::Task<VideoStatus> videoStatus(QString taskId, QString reqKey, QString generationId,
                                         QString token) const;

    // Orders and billing, bearer. An order id is percent-encoded for a URL path
    // ("/" stays); an empty id, or one that makes a "." or ".." path segment,
    // is refused with "无效的服务地址" and nothing is sent.
    QCoro::Task<QJsonObject> createOrder(QString type, QString itemKey, QString token) const; // POST /orders, 30 s
    QCoro::Task<QJsonObject> orderStatus(QString id, QString token) const;  // GET /orders/<id>/status, 20 s
    QCoro::Task<QJsonObject> cancelOrder(QString id, QString token) const;  // POST /orders/<id>/cancel {}, 20 s
    QCoro::Task<QJsonObject> payOrder(QString id, QString token) const;     // POST /orders/<id>/pay, 30 s
    QCoro::Task<QJsonObject> billingSummary(QString token) const;           // GET /billing/summary, 20 s

    // An image source as a data URL. The source is trimmed of spaces and tabs
    // (not line breaks); a "data:" text comes back as it is without a request;
    // "//host/..." becomes "https://host/..."; anything else must begin with
    // "http" and parse as a URL. The link is fetched with a plain GET
    // (getImage) that ends at imageDeadline(), or at `deadline` when that is
    // sooner (none at all when it has passed). Gives nothing on every failure:
    // no reply, the deadline passed, a status outside 200-299, or a body over
    // 30 MiB. The media type is the reply's "Content-Type" up to its first ";"
    // when that begins with "image/", else "image/jpeg". Never throws, never
    // logs.
    QCoro::Task<std::optional<QString>> fetchImageDataURL(
        QString source, std::optional<std::chrono::milliseconds> deadline = std::nullopt) const;

    // Largest image body fetchImageDataURL accepts.
    static constexpr qint64 maxImageBytes = 30 * 1024 * 1024;

    // A plain GET of a picture on networkManager(): no token and no headers of
    // the client's own. It ends (aborted, OperationCanceledError) when
    // `deadline` has passed since it was sent, however its body trickles in.
    static QNetworkReply *getImage(const QUrl &url, std::chrono::milliseconds deadline);
    // The deadline of a whole picture download (the fetch of a photo, a page
    // showing a picture link): 30 s. Tests set a shorter one (zero or less
    // sets it back).
    static std::chrono::milliseconds imageDeadline();
    static void setImageDeadline(std::chrono::milliseconds deadline);
    static constexpr std::chrono::seconds defaultImageDeadline{30};

    // The application-wide network manager of plain GETs without a token:
    // image fetches, the pages' pictures (ShotPicture) and the update check
    // (created on first use as a child of the application object, on its thread).
    static QNetworkAccessManager *networkManager();
    // The manager of the service requests (`request`), made the same way. Its
    // requests never share a connection: it holds no kept-alive connection
    // another request could find closed.
    static QNetworkAccessManager *serviceManager();

private:
    // `request` with its body already JSON text.
    QCoro::Task<QJsonObject> send(QString path, QString method, std::optional<QByteArray> body, QString token,
                                  double timeoutSeconds, qint64 replyLimitBytes) const;
    QCoro::Task<QJsonObject> orderRequest(QString id, QString tail, QString method,
                                          std::optional<QJsonObject> body, QString token,
                                          double timeoutSeconds) const;

    QString m_base;
};
