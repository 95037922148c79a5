#pragma once

// A service whose one answer is a reply with no length (chunked) that does
// not end, on a raw socket of its own, and the count of what the client
// process held of it when it stopped taking more.

#include <QFile>
#include <QSemaphore>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/sockios.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

// Bytes of the TCP connection from 127.0.0.1:`localPort` to 127.0.0.1:`remotePort`
// that have arrived at its socket and not been read by its owner, or -1.
inline qint64 unreadAt(quint16 localPort, quint16 remotePort)
{
    QFile table(QStringLiteral("/proc/self/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = QByteArray::number(localPort, 16).toUpper().rightJustified(4, '0');
    const QByteArray remote = QByteArray::number(remotePort, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local rem st tx_queue:rx_queue ...
        if (fields.size() > 4 && fields.at(1).endsWith(':' + local) && fields.at(2).endsWith(':' + remote))
            return fields.at(4).split(':').value(1).toLongLong(nullptr, 16);
    }
    return -1;
}

// A service whose one answer is a reply with no length (chunked) that does
// not end: on a thread of its own, it writes pieces as fast as the client
// takes them until the client closes the connection. Once the client takes
// no more (no room to write for a while) or `cap` bytes are out, it counts
// what the client process has read off the connection and not given back to
// the kernel (what Qt holds of the reply) and calls `stopped`; at the cap it
// also ends the reply, which is then a whole reply of `cap` bytes and more.
class EndlessReply
{
public:
    EndlessReply(qint64 cap, std::function<void()> stopped)
        : m_cap(cap)
        , m_stopped(std::move(stopped))
        , m_thread([this] { serve(); })
    {
        m_listening.acquire();
    }
    ~EndlessReply()
    {
        m_go.release();
        m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Blocks until the request's head is in, up to `ms` (false when none came).
    bool waitForRequest(int ms = 60000) { return m_requestIn.tryAcquire(1, ms); }
    // Lets the reply go out.
    void go() { m_go.release(); }
    // Blocks until the client has closed the connection or the reply ended.
    void waitForEnd() { m_ended.acquire(); }

    qint64 written() const { return m_written; }
    // What the client process held of the reply, read off the connection,
    // when the writing stopped: -1 when it never stopped before the client
    // closed the connection.
    qint64 heldWhenStopped() const { return m_held; }
    bool closedByClient() const { return m_closedByClient; }

private:
    // Waits for room to write; false when none came within `ms`.
    bool room(int fd, int ms)
    {
        pollfd out{fd, POLLOUT, 0};
        return ::poll(&out, 1, ms) > 0;
    }

    void stop(int fd, quint16 clientPort)
    {
        if (std::exchange(m_hasStopped, true))
            return;
        int queued = 0;
        ::ioctl(fd, SIOCOUTQ, &queued);
        const qint64 unread = unreadAt(clientPort, m_port);
        m_held = unread < 0 ? m_written.load() : m_written - queued - unread;
        m_stopped();
    }

    void serve()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_listening.release();

        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const int fd = ::accept(m_listener, reinterpret_cast<sockaddr *>(&peer), &peerLength);
        QByteArray head;
        char buffer[4096];
        while (fd >= 0 && !head.contains("\r\n\r\n")) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            head.append(buffer, got);
        }
        m_requestIn.release();
        m_go.acquire();
        if (fd < 0) {
            m_ended.release();
            return;
        }
        // A small send buffer of its own: what the kernel keeps of the reply
        // on this side stays small beside what the client holds.
        const int sendBuffer = 64 * 1024;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        const quint16 clientPort = ntohs(peer.sin_port);

        const QByteArray piece(64 * 1024, 'x');
        QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                         "Connection: close\r\n\r\n";
        qsizetype at = 0;
        bool ending = false;
        for (;;) {
            if (at == out.size()) {
                if (ending)
                    break;
                if (m_written >= m_cap) {
                    stop(fd, clientPort);
                    out = "0\r\n\r\n";
                    ending = true;
                } else {
                    out = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
                }
                at = 0;
            }
            // Half a second without room: the client reads no more.
            if (!room(fd, m_hasStopped ? 60000 : 500)) {
                if (m_hasStopped)
                    break;
                stop(fd, clientPort);
                continue;
            }
            const ssize_t sent = ::send(fd, out.constData() + at, size_t(out.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (sent <= 0) {
                m_closedByClient = true;
                break;
            }
            at += sent;
            m_written += sent;
        }
        // The rest, once the client has taken the reply's end.
        while (!m_closedByClient && ::read(fd, buffer, sizeof buffer) > 0) { }
        ::close(fd);
        m_ended.release();
    }

    const qint64 m_cap;
    const std::function<void()> m_stopped;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_written = 0;
    std::atomic<qint64> m_held = -1;
    std::atomic<bool> m_closedByClient = false;
    bool m_hasStopped = false;
    QSemaphore m_listening, m_requestIn, m_go, m_ended;
    std::thread m_thread;
};
