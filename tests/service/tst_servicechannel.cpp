#include "TestSupport.h"
#include "service/ServiceChannel.h"
#include "service/ServiceTransport.h"

#include "RunToEnd.h"
#include "StandInService.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/sockios.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

using Reply = StandInService::Reply;

namespace {

constexpr qint64 mib = 1024 * 1024;

// Bytes of the TCP connection from 127.0.0.1:`localPort` to 127.0.0.1:`remotePort`
// that have arrived at its socket and not been read by its owner, or -1.
qint64 unreadAt(quint16 localPort, quint16 remotePort)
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
        : m_cap(cap), m_stopped(std::move(stopped)), m_thread([this] { serve(); })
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
    // Blocks until the request's head is in (false when none came).
    bool waitForRequest() { return m_requestIn.tryAcquire(1, 60000); }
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
            const ssize_t sent =
                ::send(fd, out.constData() + at, size_t(out.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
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

// Keeps the service channel's thread busy, as a burst of other work there
// would, until released. With `stopping` set the thread is also told to stop,
// so that what is queued for it after this is never taken.
class ChannelHold
{
public:
    explicit ChannelHold(bool stopping = false)
        : m_stopping(stopping), m_thread(ServiceChannel::instance()->findChild<QThread *>()), m_onThread(new QObject)
    {
        Q_ASSERT(m_thread);
        m_onThread->moveToThread(m_thread);
        QMetaObject::invokeMethod(
            m_onThread,
            [this, stopping] {
                if (stopping)
                    QThread::currentThread()->quit();
                m_held.release();
                m_release.acquire();
            },
            Qt::QueuedConnection);
        m_holding = m_held.tryAcquire(1, 60000);
    }
    // Whether the channel's thread took the hold (a thread that has stopped
    // takes nothing).
    bool holding() const { return m_holding; }
    ~ChannelHold()
    {
        release();
        if (!m_stopping) {
            m_onThread->deleteLater();
            return;
        }
        // Its thread has no event loop left to delete it.
        if (m_thread)
            m_thread->wait();
        delete m_onThread;
    }
    // From any thread.
    void release()
    {
        if (!m_released.exchange(true))
            m_release.release();
    }

private:
    const bool m_stopping;
    const QPointer<QThread> m_thread;
    QObject *const m_onThread;
    QSemaphore m_held, m_release;
    std::atomic<bool> m_released = false;
    bool m_holding = false;
};

// A call awaited in the background: its outcome once it has one.
struct Pending
{
    std::shared_ptr<std::optional<Outcome<QJsonObject>>> outcome = std::make_shared<std::optional<Outcome<QJsonObject>>>();
};

QCoro::Task<> keep(QCoro::Task<QJsonObject> call, std::shared_ptr<std::optional<Outcome<QJsonObject>>> into)
{
    *into = co_await settle(std::move(call));
}

Pending start(QCoro::Task<QJsonObject> call)
{
    Pending pending;
    keep(std::move(call), pending.outcome);
    return pending;
}

} // namespace

class TestServiceChannel : public QObject
{
    Q_OBJECT

    StandInService service;

private slots:
    void initTestCase() { QVERIFY(service.startAsServiceRoot()); }

    void init() { service.clearScripts(); }

    // A reply with no length that runs over the bound is refused, and what
    // Qt has read of it stays within a small multiple of the bound however
    // long the channel's thread takes to come to it.
    void aReplyWithNoLengthIsRefusedWithinItsBound_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::newRow("channel free") << false;
        QTest::newRow("channel busy") << true;
    }

    void aReplyWithNoLengthIsRefusedWithinItsBound()
    {
        QFETCH(bool, busy);
        const qint64 limit = mib;
        std::unique_ptr<ChannelHold> hold;
        // Far past what the client may hold: a client that never refuses ends
        // up with a whole reply of this much.
        const qint64 cap = 64 * mib;
        EndlessReply endless(cap, [&hold] {
            if (hold)
                hold->release();
        });
        const ServiceTransport transport(endless.root());
        Pending pending = start(transport.request("/probe", "GET", std::nullopt, {}, 120, limit));
        QVERIFY(endless.waitForRequest());
        if (busy) {
            hold = std::make_unique<ChannelHold>();
            QVERIFY(hold->holding());
        }
        endless.go();
        QTRY_VERIFY_WITH_TIMEOUT(pending.outcome->has_value(), 120000);
        endless.waitForEnd();

        const Outcome<QJsonObject> &outcome = **pending.outcome;
        QVERIFY2(outcome.error, qPrintable(QStringLiteral("read whole: %1 bytes").arg(endless.written())));
        QCOMPARE(outcome.error->message, "网络请求失败：服务返回的数据过大（超过 1 MB）");
        if (busy) {
            QVERIFY2(endless.heldWhenStopped() >= 0 && endless.heldWhenStopped() <= 3 * limit,
                     qPrintable(QStringLiteral("Qt held %1 bytes of the reply while the channel was busy")
                                    .arg(endless.heldWhenStopped())));
        }
        QVERIFY(endless.closedByClient());
    }

    // A request still out when the channel ends, or before its thread took
    // it, is answered as cancelled instead of leaving its caller waiting; the
    // next request goes out on a new channel.
    void aRequestOutWhenTheChannelEndsIsAnswered_data()
    {
        QTest::addColumn<bool>("taken"); // the channel's thread has sent it
        QTest::addColumn<bool>("deleted"); // the channel deleted, else its thread stopped
        QTest::newRow("under way, channel deleted") << true << true;
        QTest::newRow("under way, thread stopped") << true << false;
        QTest::newRow("not taken, thread stopped") << false << false;
    }

    void aRequestOutWhenTheChannelEndsIsAnswered()
    {
        QFETCH(bool, taken);
        QFETCH(bool, deleted);
        service.scriptApi("/probe", Reply::hanging());
        service.scriptApi("/after", Reply::json(200, {{"ok", true}}));
        service.clearRequests();
        ServiceChannel *channel = ServiceChannel::instance();
        std::unique_ptr<ChannelHold> stopping;
        if (!taken) {
            stopping = std::make_unique<ChannelHold>(true);
            QVERIFY(stopping->holding());
        }
        Pending pending = start(ServiceTransport().request("/probe", "GET", std::nullopt, {}, 120));
        if (taken) {
            QTRY_VERIFY(!service.requestsTo("/mavelo-api/probe").isEmpty());
            if (deleted)
                delete channel;
            else
                channel->findChild<QThread *>()->quit();
        } else {
            stopping->release();
        }
        QTRY_VERIFY_WITH_TIMEOUT(pending.outcome->has_value(), 30000);
        const Outcome<QJsonObject> &outcome = **pending.outcome;
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->message, "网络请求失败：请求已取消");
        QCOMPARE(outcome.error->statusCode, std::nullopt);
        if (!taken)
            QVERIFY(service.requestsTo("/mavelo-api/probe").isEmpty());

        const auto after = run(ServiceTransport().request("/after", "GET", std::nullopt, {}, 60));
        QVERIFY2(after.value, after.error ? qPrintable(after.error->message) : "");
        QCOMPARE(*after.value, (QJsonObject{{"ok", true}}));
    }
};

MAVELO_TEST_MAIN(TestServiceChannel)
#include "tst_servicechannel.moc"
