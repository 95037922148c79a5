#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;
class FakeService;

// A small HTTP/1.1 server on 127.0.0.1 that stands in for the cloud service.
//
// In tests it runs in-process on the test's thread (the event loop must run
// while the client waits, as QCoro::waitFor and QTRY_* do):
//
//     StandInService service;
//     QVERIFY(service.startAsServiceRoot()); // a free loopback port, MAVELO_SERVICE_ROOT = service.root()
//     service.scriptApi("/me", StandInService::Reply::json(401, {{"error", "x"}}));
//     ... run the client ...
//     QCOMPARE(service.requests().last().header("authorization"), "Bearer T");
//
// A request is answered by, in order: the next reply queued with scriptOnce for
// its path, the reply set with script for its path, else the fake service (a
// plausible service with accounts, images, videos and orders, see
// FakeService.h) unless setFakeServiceEnabled(false), else 404. Paths are
// matched exactly as they arrive, percent escapes included, without the query.
//
// Every request is recorded whole (method, path, query, headers, body).
class StandInService : public QObject
{
    Q_OBJECT

public:
    // One scripted answer.
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json"; // empty: no Content-Type header
        QList<std::pair<QByteArray, QByteArray>> headers; // further headers
        int delayMs = 0; // wait this long before answering
        bool hang = false; // never answer; keep the connection open
        bool held = false; // answer only once releaseHeld() is called
        bool reset = false; // drop the connection with a TCP reset instead of answering
        bool close = false; // close the connection without answering
        // Answer and keep the connection open, unless the request asked to
        // close it; another request on it is dropped unanswered (a kept-alive
        // connection gone stale).
        bool keepAlive = false;
        // Send the head at once, then the body a byte at a time, one every
        // trickleMs (a service that answers, but ever so slowly).
        int trickleMs = 0;

        static Reply json(int status, const QJsonObject &object);
        static Reply raw(int status, QByteArray body, QByteArray contentType);
        static Reply file(QByteArray bytes, QByteArray contentType);
        static Reply redirect(const QString &location, int status = 302);
        static Reply hanging();
        static Reply resetting();
        static Reply closing();
    };

    // One request as the service received it.
    struct Request
    {
        QByteArray method;
        QByteArray path; // as sent, percent escapes kept, without the query
        QByteArray query; // after "?", empty when none
        QList<std::pair<QByteArray, QByteArray>> headers; // as sent, in order
        QByteArray body;

        // The first header of that name (any case), empty when absent.
        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
        // The body as a JSON object; empty when it is none.
        QJsonObject json() const;
        // A query item, decoded.
        QString queryItem(const QString &key) const;
    };

    explicit StandInService(QObject *parent = nullptr);
    ~StandInService() override;

    // Listens on 127.0.0.1 at `port` (0: a free port). With `tls` set, speaks
    // HTTPS with that configuration (certificate and key).
    bool start(quint16 port = 0, const std::optional<QSslConfiguration> &tls = std::nullopt);
    // Closes the listener and every open connection.
    void stop();

    quint16 port() const;
    QString origin() const; // "http://127.0.0.1:<port>" (https with TLS)
    QString root() const; // origin() + "/mavelo-api", the client's service root
    QString url(const QString &path) const; // origin() + path
    // Points the client at this service (MAVELO_SERVICE_ROOT = root()).
    void useAsServiceRoot() const;
    // start() on a free port, then useAsServiceRoot(): how a test starts it.
    bool startAsServiceRoot();

    void script(const QString &path, const Reply &reply);
    void scriptApi(const QString &apiPath, const Reply &reply); // "/mavelo-api" + apiPath
    void scriptOnce(const QString &path, const Reply &reply);
    void clearScripts();
    // Answers the requests held back by a reply with `held` set, in the order
    // they came: all of them, or only the first `count` (those whose
    // connection is gone are skipped). A test that needs one answer before
    // another releases them one at a time.
    void releaseHeld(qsizetype count = -1);
    // How many requests are held back and not yet released.
    qsizetype heldCount() const { return m_held.size(); }
    void setFakeServiceEnabled(bool enabled);

    // The largest request body read. The largest the client sends is a
    // video's first frame: an RGB PNG of at most 40 megapixels (some 120 MB
    // even of noise), about 160 MB as Base64 in its JSON; a photo too large
    // for a frame goes as it is. A request announcing more is answered 413
    // with a web server's error page as soon as its head is in, without
    // reading the body; what the client still sends of the body is read and
    // dropped before the connection closes, so that the answer is not lost
    // to a reset.
    static constexpr qint64 defaultMaxBodyBytes = qint64(256) * 1024 * 1024;
    void setMaxBodyBytes(qint64 bytes);

    // Whether requests() keeps every request (the default, for the tests).
    // The program keeps none: a seller's session sends hundreds of megabytes
    // of photos, and requestReceived tells each as it comes.
    void setKeepRequests(bool keep);

    QList<Request> requests() const;
    QList<Request> requestsTo(const QByteArray &path) const;
    void clearRequests();

    // The fake service behind unscripted paths (never null).
    FakeService &fake();

signals:
    void requestReceived(const StandInService::Request &request);

private:
    // What has arrived on one connection of the request it carries.
    struct Connection
    {
        QByteArray buffer; // the request's head while it comes
        // Set once the request's head is in.
        std::optional<Request> request;
        qint64 bodyBytes = 0; // announced
        qint64 received = 0; // of them, read into the request's body
        // Bytes of a refused body still to come, read and dropped.
        qint64 dropping = 0;
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    // Answers 413 unread; `coming` bytes of the body are yet to arrive.
    void refuse(QTcpSocket *socket, Connection &connection, qint64 coming);
    void handle(QTcpSocket *socket, Request request);
    void send(QTcpSocket *socket, const Reply &reply);

    QTcpServer *m_server = nullptr;
    std::optional<QSslConfiguration> m_tls;
    QHash<QTcpSocket *, Connection> m_connections;
    QHash<QString, Reply> m_scripts;
    QHash<QString, QQueue<Reply>> m_onceScripts;
    QList<Request> m_requests;
    QList<std::pair<QPointer<QTcpSocket>, Reply>> m_held;
    bool m_fakeEnabled = true;
    bool m_keepRequests = true;
    qint64 m_maxBodyBytes = defaultMaxBodyBytes;
    std::unique_ptr<FakeService> m_fake;
};
