#include "TestSupport.h"
#include "service/ServiceChannel.h"
#include "service/ServiceTransport.h"

#include "EndlessReply.h"
#include "RunToEnd.h"
#include "StandInService.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <zlib.h>
#include <memory>

using Reply = StandInService::Reply;

namespace {

constexpr qint64 mib = 1024 * 1024;

// Keeps the service channel's thread busy, as a burst of other work there
// would, until released. With `stopping` set the thread is also told to stop,
// so that what is queued for it after this is never taken.
class ChannelHold
{
public:
    explicit ChannelHold(bool stopping = false)
        : m_stopping(stopping)
        , m_thread(ServiceChannel::instance()->findChild<QThread *>())
        , m_onThread(new QObject)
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
    std::shared_ptr<std::optional<Outcome<QJsonObject>>> outcome =
        std::make_shared<std::optional<Outcome<QJsonObject>>>();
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

// `data` compressed as gzip, as a service compresses its replies.
QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    // 16 + the window's bits: a gzip header and trailer around the stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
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

    // A compressed reply is held to its bound as it inflates, not to Qt's
    // own guess at a bomb: one that inflates past the bound is refused in the
    // words of every bound, and one within it is read whole however far it
    // inflates (a reply of repeated text, a thousand times its compressed
    // size). One that does not inflate is told in a seller's words.
    void aCompressedReplyIsHeldToItsBound_data()
    {
        QTest::addColumn<qint64>("inflated");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("failure"); // empty: read whole
        QTest::addColumn<bool>("corrupt"); // its data past the gzip header not deflate's
        const QString tooLarge = QStringLiteral("网络请求失败：服务返回的数据过大（超过 1 MB）");
        QTest::newRow("past its bound") << 2 * mib << mib << tooLarge << false;
        QTest::newRow("far past its bound") << 64 * mib << mib << tooLarge << false;
        QTest::newRow("within its bound") << 16 * mib << 32 * mib << QString() << false;
        QTest::newRow("corrupt") << mib << 32 * mib
                                 << QStringLiteral("网络请求失败：服务返回的数据已损坏，无法读取，请稍后再试") << true;
    }
    void aCompressedReplyIsHeldToItsBound()
    {
        QFETCH(qint64, inflated);
        QFETCH(qint64, limit);
        QFETCH(QString, failure);
        QFETCH(bool, corrupt);
        const QByteArray json = "{\"text\":\"" + QByteArray(inflated - 11, 'x') + "\"}";
        // A gzip header, then blocks of a kind deflate does not have.
        const QByteArray body =
            corrupt ? QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + QByteArray(64, '\xff') : gzip(json);
        Reply reply = Reply::raw(200, body, "application/json");
        reply.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        service.scriptApi("/inflating", reply);
        const auto outcome = run(ServiceTransport().request("/inflating", "GET", std::nullopt, {}, 120, limit));
        if (!failure.isEmpty()) {
            QVERIFY(outcome.error);
            QCOMPARE(outcome.error->message, failure);
            return;
        }
        QVERIFY2(outcome.value, outcome.error ? qPrintable(outcome.error->message) : "");
        QCOMPARE(outcome.value->value(QStringLiteral("text")).toString().size(), inflated - 11);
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

    // A channel whose thread has stopped answers a request sent to it at
    // once, never handing it to its side that is gone.
    void aClosedChannelAnswersAtOnce()
    {
        ServiceChannel *channel = ServiceChannel::instance();
        channel->findChild<QThread *>()->quit();
        QTRY_VERIFY(!channel->isOpen());
        const QFuture<ServiceChannel::Answer> answer =
            channel->send(QNetworkRequest(QUrl(service.url(QStringLiteral("/probe")))), "GET", std::nullopt,
                          std::chrono::seconds(30), mib);
        QTRY_VERIFY(answer.isFinished());
        QCOMPARE(answer.result().failure, "请求已取消");
    }
};

MAVELO_TEST_MAIN(TestServiceChannel)
#include "tst_servicechannel.moc"
