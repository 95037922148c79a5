/*
 * Listens on the loopback address and serves one HTTP request on each connection, with an answer
 * picked from scripts, the fake service or a 404. Data runs from onNewConnection to onReadyRead,
 * which gathers the head and then the body in the socket's Connection entry; handle records the
 * request and picks the Reply, and send writes it. Replies may also wait on a timer or in m_held
 * until releaseHeld passes them to send. All of it is driven by signals on the object's thread, so
 * an event loop has to run there. The entry in m_connections marks a live socket: onReadyRead
 * ignores a socket that has none.
 */
#include "StandInService.h"

#include "FakeService.h"

#include <QJsonDocument>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstring>

#include <sys/socket.h>

namespace {

// Checked while the blank line that ends the head has not yet been found; past this size the
// connection is aborted without an answer.
constexpr qsizetype maxHeaderBytes = 64 * 1024;

// A status not listed still gets a phrase, "Status", so a script may use any number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

StandInService::Reply StandInService::Reply::json(int status, const QJsonObject &object)
{
    return raw(status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json");
}

StandInService::Reply StandInService::Reply::raw(int status, QByteArray body, QByteArray contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

StandInService::Reply StandInService::Reply::file(QByteArray bytes, QByteArray contentType)
{
    return raw(200, std::move(bytes), std::move(contentType));
}

// The empty content type makes send leave out Content-Type, and the empty body gives
// "Content-Length: 0".
StandInService::Reply StandInService::Reply::redirect(const QString &location, int status)
{
    Reply reply = raw(status, {}, {});
    reply.headers.append({"Location", location.toUtf8()});
    return reply;
}

// handle returns on this reply without touching the socket, which then stays open until the client
// closes it or stop() aborts it.
StandInService::Reply StandInService::Reply::hanging()
{
    Reply reply;
    reply.hang = true;
    return reply;
}

StandInService::Reply StandInService::Reply::resetting()
{
    Reply reply;
    reply.reset = true;
    return reply;
}

StandInService::Reply StandInService::Reply::closing()
{
    Reply reply;
    reply.close = true;
    return reply;
}

// An empty result can mean a missing header or one with an empty value; hasHeader tells the two
// apart.
QByteArray StandInService::Request::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool StandInService::Request::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (QByteArrayView(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A body that does not parse, or whose top level is an array, also ends as an empty object, so
// callers cannot tell these from "{}".
QJsonObject StandInService::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// Percent escapes are decoded, so "a%2Fb" gives "a/b", but QUrlQuery leaves a "+" as it is and
// does not make it a space.
QString StandInService::Request::queryItem(const QString &key) const
{
    return QUrlQuery(QString::fromUtf8(query)).queryItemValue(key, QUrl::FullyDecoded);
}

// m_fake is the last member declared, so the others are already initialised when FakeService
// receives this pointer.
StandInService::StandInService(QObject *parent) : QObject(parent), m_fake(std::make_unique<FakeService>(this)) { }

// The sockets are aborted here, while m_connections still exists, because their disconnected
// handlers use it.
StandInService::~StandInService()
{
    stop();
}

// May be called again to restart: the old listener and its connections go first, while scripts and
// recorded requests stay. On failure no server is left, and port() gives 0.
bool StandInService::start(quint16 port, const std::optional<QSslConfiguration> &tls)
{
    stop();
    m_tls = tls;
    if (tls) {
        auto *server = new QSslServer(this);
        server->setSslConfiguration(*tls);
        m_server = server;
    } else {
        m_server = new QTcpServer(this);
    }
    // Both signals may announce the same connection. That does no harm, as onNewConnection takes
    // whatever is pending and a second call finds nothing. With TLS a connection becomes pending
    // only after its handshake.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &StandInService::onNewConnection);
    connect(m_server, &QTcpServer::newConnection, this, &StandInService::onNewConnection);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

// The map is emptied before any abort, because abort() can emit disconnected at once and its
// handler removes from the same map. deleteLater is used since stop() may be called from a slot
// that one of these sockets set off.
void StandInService::stop()
{
    const auto sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
    delete m_server;
    m_server = nullptr;
}

quint16 StandInService::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString StandInService::origin() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

QString StandInService::root() const
{
    return origin() + QStringLiteral("/mavelo-api");
}

QString StandInService::url(const QString &path) const
{
    return origin() + path;
}

// Call it after start(): the root holds the actual port, which is 0 before. The variable applies
// to the whole process and does not follow a later restart on another port.
void StandInService::useAsServiceRoot() const
{
    qputenv("MAVELO_SERVICE_ROOT", root().toUtf8());
}

bool StandInService::startAsServiceRoot()
{
    if (!start())
        return false;
    useAsServiceRoot();
    return true;
}

// A second script for the same path replaces the first, and it answers every request there until
// cleared, save those that a scriptOnce reply takes.
void StandInService::script(const QString &path, const Reply &reply)
{
    m_scripts.insert(path, reply);
}

void StandInService::scriptApi(const QString &apiPath, const Reply &reply)
{
    script(QStringLiteral("/mavelo-api") + apiPath, reply);
}

// Takes the full path, "/mavelo-api" included. Replies queued for one path are used in the order
// of the calls, each for one request.
void StandInService::scriptOnce(const QString &path, const Reply &reply)
{
    m_onceScripts[path].enqueue(reply);
}

void StandInService::clearScripts()
{
    m_scripts.clear();
    m_onceScripts.clear();
}

void StandInService::setFakeServiceEnabled(bool enabled)
{
    m_fakeEnabled = enabled;
}

// Turning it off also drops what was kept so far; requestReceived is emitted either way.
void StandInService::setKeepRequests(bool keep)
{
    m_keepRequests = keep;
    if (!keep)
        m_requests.clear();
}

// Compared when a request's head is complete, so a body already being read is not affected.
void StandInService::setMaxBodyBytes(qint64 bytes)
{
    m_maxBodyBytes = bytes;
}

QList<StandInService::Request> StandInService::requests() const
{
    return m_requests;
}

QList<StandInService::Request> StandInService::requestsTo(const QByteArray &path) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void StandInService::clearRequests()
{
    m_requests.clear();
}

FakeService &StandInService::fake()
{
    return *m_fake;
}

void StandInService::onNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        // The server is the socket's parent until here; with this object as parent the socket does
        // not die with the listener.
        socket->setParent(this);
        m_connections.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected would otherwise lie unread until more
        // arrived.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

// Called for each piece that arrives, and goes on from the state kept in the Connection: dropping
// a refused body, collecting the head, or filling the body. One call can pass from head to body to
// handle when everything came together.
void StandInService::onReadyRead(QTcpSocket *socket)
{
    auto connection = m_connections.find(socket);
    if (connection == m_connections.end())
        return;
    if (connection->dropping > 0) {
        connection->dropping -= socket->skip(socket->bytesAvailable());
        if (connection->dropping <= 0)
            socket->disconnectFromHost();
        return;
    }

    if (!connection->request) {
        // The search steps back three bytes because the four-byte end mark may be split between
        // reads: with 100 bytes held it starts at 97.
        QByteArray &head = connection->buffer;
        // Only what came since is searched for the head's end.
        const qsizetype searched = std::max<qsizetype>(0, head.size() - 3);
        head.append(socket->readAll());
        const qsizetype headerEnd = head.indexOf("\r\n\r\n", searched);
        if (headerEnd < 0) {
            if (head.size() > maxHeaderBytes)
                socket->abort();
            return;
        }
        // Splitting at "\n" leaves a "\r" on each line, which trimmed() takes off.
        const QList<QByteArray> lines = head.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3) {
            socket->abort();
            return;
        }

        Request request;
        request.method = requestLine.at(0);
        const QByteArray target = requestLine.at(1);
        // "/a?b=1" becomes path "/a" and query "b=1".
        const qsizetype queryStart = target.indexOf('?');
        request.path = queryStart < 0 ? target : target.left(queryStart);
        request.query = queryStart < 0 ? QByteArray() : target.mid(queryStart + 1);
        // Without a Content-Length header this stays 0, and the request is complete with its head.
        qint64 contentLength = 0;
        bool lengthOk = true;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong(&lengthOk);
        }
        const qsizetype headBytes = headerEnd + 4;
        // The body is held whole: a bounded one only.
        if (!lengthOk || contentLength < 0 || contentLength > m_maxBodyBytes) {
            // With 1000 bytes announced and 300 already behind the head, 700 are still to come. An
            // unreadable or negative length gives 0, and refuse then closes right after the page.
            const qint64 coming = lengthOk && contentLength > 0 ? contentLength - (head.size() - headBytes) : 0;
            refuse(socket, *connection, coming);
            return;
        }
        // The body is read into its own buffer, made once at the announced
        // length: a body of megabytes arrives in many pieces, and each goes
        // straight to its place, neither appended nor moved again.
        const qint64 came = std::min<qint64>(head.size() - headBytes, contentLength);
        // Left uninitialised because handle gets the body only once all the announced bytes have
        // been written into it.
        request.body = QByteArray(qsizetype(contentLength), Qt::Uninitialized);
        std::memcpy(request.body.data(), head.constData() + headBytes, size_t(came));
        head = QByteArray();
        // A client that asks first (curl does for a body over 1 MB) is told
        // to go on at once, as a web server does, instead of waiting a
        // second before sending the body anyway.
        if (came < contentLength && request.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
            socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        connection->request = std::move(request);
        connection->bodyBytes = contentLength;
        connection->received = came;
    }

    QByteArray &body = connection->request->body;
    // Also runs right after the head was parsed, and is passed over when the body is already
    // complete or empty.
    while (connection->received < connection->bodyBytes && socket->bytesAvailable() > 0) {
        const qint64 got =
            socket->read(body.data() + connection->received, connection->bodyBytes - connection->received);
        if (got <= 0)
            break;
        connection->received += got;
    }
    if (connection->received < connection->bodyBytes)
        return;
    // The readyRead handler has to go before handle runs: send may connect a new one for a
    // keep-alive reply, and a later disconnect would remove that too.
    Request request = *std::exchange(connection->request, std::nullopt);
    // Each connection carries one request ("Connection: close" in every answer).
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    handle(socket, std::move(request));
}

// The request never reaches handle, so it is neither recorded nor signalled.
void StandInService::refuse(QTcpSocket *socket, Connection &connection, qint64 coming)
{
    connection.buffer = QByteArray();
    // As a web server in front of a service refuses it: a page, not the
    // service's JSON.
    const QByteArray page = "<html><head><title>413 Request Entity Too Large</title></head>"
                            "<body><h1>413 Request Entity Too Large</h1></body></html>";
    socket->write("HTTP/1.1 413 " + reasonPhrase(413) + "\r\nContent-Type: text/html\r\nContent-Length: "
                  + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    // A socket closed while the body still comes in is reset, and a reset
    // can reach the client before the answer it follows has been read: the
    // rest of the body is read and dropped first.
    connection.dropping = coming;
    // disconnectFromHost still sends what was written before it closes; otherwise onReadyRead
    // closes once the count is used up.
    if (coming <= 0)
        socket->disconnectFromHost();
}

// The request is recorded and signalled before a reply is chosen, so a slot called directly by
// requestReceived can still script the answer to that very request.
void StandInService::handle(QTcpSocket *socket, Request request)
{
    if (m_keepRequests)
        m_requests.append(request);
    emit requestReceived(request);

    const QString path = QString::fromUtf8(request.path);
    std::optional<Reply> reply;
    auto once = m_onceScripts.find(path);
    // A queue used up stays in the hash, so finding the path is not enough.
    if (once != m_onceScripts.end() && !once->isEmpty()) {
        reply = once->dequeue();
    } else if (auto scripted = m_scripts.constFind(path); scripted != m_scripts.cend()) {
        reply = *scripted;
    } else if (m_fakeEnabled) {
        reply = m_fake->answer(request);
    }
    if (!reply)
        reply = Reply::json(404, {{"error", QStringLiteral("未找到接口 %1").arg(path)}});

    // Like a real server, the stand-in closes a connection the client asked
    // to close.
    if (reply->keepAlive && request.header("connection").toLower().contains("close"))
        reply->keepAlive = false;
    if (reply->hang)
        return;
    // releaseHeld sends directly, so a held reply's delayMs has no effect.
    if (reply->held) {
        m_held.append({socket, *reply});
        return;
    }
    if (reply->delayMs > 0) {
        // The socket is the timer's context: if it is deleted first, the answer is never sent.
        QTimer::singleShot(reply->delayMs, socket, [this, socket, answer = *reply] { send(socket, answer); });
        return;
    }
    send(socket, *reply);
}

// The entries leave m_held before the first is sent. With three held, a count of 2 answers the
// oldest two and leaves one; a count of 5 answers all three.
void StandInService::releaseHeld(qsizetype count)
{
    const qsizetype taken = count < 0 ? m_held.size() : std::min(count, m_held.size());
    const auto held = m_held.first(taken);
    m_held.remove(0, taken);
    for (const auto &[socket, reply] : held) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            send(socket, reply);
    }
}

void StandInService::send(QTcpSocket *socket, const Reply &reply)
{
    if (reply.close) {
        socket->disconnectFromHost();
        return;
    }
    // The option needs the open descriptor, so it is set before abort() closes the socket.
    if (reply.reset) {
        // A zero linger time makes close() send a TCP reset.
        const linger hard{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        m_connections.remove(socket);
        socket->abort();
        socket->deleteLater();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // Written for an empty body too, so that the client knows where the answer ends even if the
    // connection stays open.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // Comes before the trickle branch, so a reply with both settings is sent whole at once.
    if (reply.keepAlive) {
        socket->write(head + "\r\n");
        socket->write(reply.body);
        // The connection stays open; a request that comes on it later finds
        // it closed without an answer, as when a server drops an idle
        // connection just as the client writes to it.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            m_connections.remove(socket);
            socket->abort();
            socket->deleteLater();
        });
        return;
    }
    socket->write(head + "Connection: close\r\n\r\n");
    if (reply.trickleMs > 0) {
        // The timer belongs to the socket and ends with it. A 3-byte body at 200 ms sends its
        // bytes at about 200, 400 and 600 ms and closes on the last tick; an empty one closes on
        // the first.
        auto *trickle = new QTimer(socket);
        connect(trickle, &QTimer::timeout, socket, [socket, trickle, body = reply.body, sent = qsizetype(0)]() mutable {
            if (sent < body.size())
                socket->write(body.constData() + sent++, 1);
            if (sent == body.size()) {
                trickle->stop();
                socket->disconnectFromHost();
            }
        });
        trickle->start(reply.trickleMs);
        return;
    }
    socket->write(reply.body);
    socket->disconnectFromHost();
}
