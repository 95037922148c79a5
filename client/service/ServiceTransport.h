#pragma once

#include "service/BackendError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QCoroTask>
#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// How the client reaches the cloud service and the pictures it names, below
// any one endpoint: the service root (with its loopback-only override), a
// JSON request sent once and read up to a bound by a deadline, and a picture
// link fetched into a data URL. A plain value holding the service root: copy
// it freely; every operation is independent of the others. BackendClient's
// endpoints stand on it.
//
// Every operation is a QCoro task to be awaited on the main thread. The tasks
// copy what they need before their first suspension, so a transport value (or
// the object holding it) may be destroyed while a request is in flight.
// Service requests go out on the service channel (ServiceChannel): a network
// manager of their own on a thread of their own, so that a body goes to the
// socket, and a reply is read, whatever the main thread is doing. Images go
// through networkManager(), a long-lived manager owned by the application
// object.
//
// Failures: every service and transport failure is thrown as BackendError (see
// `request`); fetchImageDataURL never throws. Nothing here writes to the client
// log: no request, reply, token or failure.
class ServiceTransport
{
public:
    // Uses defaultBase().
    ServiceTransport();
    // A transport to another root (tests, benchmarks).
    explicit ServiceTransport(QString base);

    // The service root: "https://" + the build's service host + "/mavelo-api".
    // The environment setting MAVELO_SERVICE_ROOT (an http or https URL, e.g.
    // "http://127.0.0.1:8080/mavelo-api") replaces it only when its host is a
    // loopback address (127.0.0.0/8, ::1, "localhost"); any other value is
    // ignored. A trailing "/" of the setting is dropped. Read on every call.
    static QString defaultBase();

    // How many times longer every service deadline is (`request`'s
    // timeoutSeconds): the environment setting MAVELO_SERVICE_DEADLINE_SCALE,
    // a number from 1 to 100, taken only while MAVELO_SERVICE_ROOT moves the
    // root to a loopback service; 1 otherwise, and for any other value. A
    // local service on a machine under load (a test holding it) is slow for
    // reasons no seller's network has. Read on every call.
    static double deadlineScale();

    QString base() const { return m_base; }

    // Largest reply body of a request that names no bound of its own: every
    // reply but an image or a collected product is a small record or a list
    // of orders.
    static constexpr qint64 maxReplyBytes = qint64(8) * 1024 * 1024;
    // A reply body longer than this is parsed on a worker thread.
    static constexpr qsizetype mainThreadParseBytes = 1024 * 1024;

    // One JSON request: POST (or `method`) to base + `path`, with
    // "Content-Type: application/json" always and "Authorization: Bearer <token>"
    // when `token` is not empty. `body`, when given, is sent as compact JSON;
    // without it the request has no body. `timeoutSeconds` is a deadline for
    // the whole request, however slowly its reply arrives. The body goes out
    // and the reply body is read on the service channel's thread, never
    // waiting on the main thread; it is read up to `replyLimitBytes`, and
    // reading stops there. A body over mainThreadParseBytes is parsed on a
    // worker thread. Requests never share a connection: none is written to a
    // kept-alive connection the service may have closed. A redirect is followed
    // only within the service's origin. A request is sent at most once: when
    // the connection is lost after it went out, it fails and is not sent again.
    //
    // Returns the reply's JSON object for a status 200-299 (an empty object when
    // the reply is not a JSON object). Throws BackendError:
    //  - "无效的服务地址", no status: base + path is no valid URL (nothing sent);
    //  - "网络请求失败：" + the transport's text, no status: no HTTP reply
    //    (unreachable, TLS failure), the deadline passed ("请求超时"), a
    //    body over the bound, a redirect to another origin, or a reply whose
    //    body cannot be decoded; a connection closed or reset without an
    //    answer reads "服务器断开了连接，未返回结果，请稍后再试";
    //  - status outside 200-299: the reply's "error" text, else its "message"
    //    text, else "服务请求失败(<status>)", with statusCode = status; for
    //    413 (a body too large, refused by a web server's page) that text is
    //    "服务器拒绝了请求（HTTP 413：内容过大），请换一张较小的图片再试". A
    //    member that is not a text counts as absent; an empty text counts.
    QCoro::Task<QJsonObject> request(QString path, QString method, std::optional<QJsonObject> body, QString token,
                                     double timeoutSeconds = 30, qint64 replyLimitBytes = maxReplyBytes) const;
    // `request` with its body already compact JSON text (a body with pictures
    // of megabytes is made on a worker thread, not here).
    QCoro::Task<QJsonObject> send(QString path, QString method, std::optional<QByteArray> body, QString token,
                                  double timeoutSeconds, qint64 replyLimitBytes) const;

    // The text of a refused address ("无效的服务地址"), for an endpoint that
    // refuses a path itself before sending.
    static QString invalidAddressText();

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
    QCoro::Task<std::optional<QString>>
    fetchImageDataURL(QString source, std::optional<std::chrono::milliseconds> deadline = std::nullopt) const;

    // Largest image body fetchImageDataURL accepts.
    static constexpr qint64 maxImageBytes = 30 * 1024 * 1024;

    // A plain GET of a picture on networkManager(): no token and no headers of
    // the client's own. It ends (aborted, OperationCanceledError) when
    // `deadline` has passed since it was sent, however its body trickles in.
    static QNetworkReply *getImage(const QUrl &url, std::chrono::milliseconds deadline);
    // The deadline of a whole picture download (the fetch of a photo, a page
    // showing a picture link): 30 s, times deadlineScale(). Tests set a
    // shorter one (zero or less sets it back).
    static std::chrono::milliseconds imageDeadline();
    static void setImageDeadline(std::chrono::milliseconds deadline);
    static constexpr std::chrono::seconds defaultImageDeadline{30};

    // The application-wide network manager of plain GETs without a token:
    // image fetches, the pages' pictures (ShotPicture) and the update check
    // (created on first use as a child of the application object, on its thread).
    static QNetworkAccessManager *networkManager();

private:
    QString m_base;
};
