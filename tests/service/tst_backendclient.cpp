/*
 * Drives ServiceTransport and BackendClient over real loopback connections and checks both what
 * they send and how they report what comes back. Most tests script a reply on the shared
 * StandInService, run the call to its end with run(), then compare the Outcome and the recorded
 * requests. Tests about timing or a connection cut in mid-body bring a server of their own
 * instead. Failures come in two kinds throughout: one with an HTTP status, and one without, for
 * transport failures and for replies that lack what the endpoint needs.
 */
#include "TestSupport.h"
#include "service/BackendClient.h"

#include "RunToEnd.h"
#include "StandInService.h"
#include "BuildInfo.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <chrono>
#include <thread>

using Reply = StandInService::Reply;
using Call = std::function<QCoro::Task<QJsonObject>()>;

// What a seller reads of a refusal for size and of a dropped connection.
static const QString tooLargeText = QStringLiteral("服务器拒绝了请求（HTTP 413：内容过大），请换一张较小的图片再试");
static const QString droppedText = QStringLiteral("网络请求失败：服务器断开了连接，未返回结果，请稍后再试");

// A QJsonObject holds its keys sorted, so equal objects give equal bytes whatever order their
// members were written in.
static QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Sets the environment setting `name` to `value` (unset when `value` is
// null) until the returned guard goes, which puts back what was there.
[[nodiscard]] static auto settingFor(const char *name, const QByteArray &value)
{
    // Asked separately because qgetenv gives an empty array both for an unset variable and for one
    // set to nothing; the guard has to tell them apart when it puts things back.
    const bool wasSet = qEnvironmentVariableIsSet(name);
    const QByteArray was = qgetenv(name);
    // Null and empty differ here: QByteArray() unsets the variable, while QByteArray("") would set
    // it to an empty value.
    value.isNull() ? qunsetenv(name) : qputenv(name, value);
    // The old value is captured by copy, but `name` only as a pointer, so it must outlive the
    // guard; string literals do.
    return qScopeGuard([name, wasSet, was] { wasSet ? qputenv(name, was) : qunsetenv(name); });
}

// A service of one reply on a thread of its own: it takes requests and answers
// while the test's thread is busy. It takes one request with its whole body
// (as long as its Content-Length says), tells that it has it, waits to be let
// go, then writes its whole reply and closes.
class AnswerOnItsOwnThread
{
public:
    explicit AnswerOnItsOwnThread(QByteArray body) : m_thread([this, body = std::move(body)] { serve(body); })
    {
        // The thread is already running; waiting here until it listens means root() has its port
        // as soon as the constructor returns.
        m_listening.acquire();
    }
    ~AnswerOnItsOwnThread()
    {
        // Lets serve() go on when a test returns early without answering; otherwise join() would
        // wait for ever on m_go. After letAnswer() this is merely one permit too many. With no
        // connection at all, the join lasts until the 120 s wait in serve() ends.
        m_go.release();
        m_thread.join();
    }
    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port.load()); }
    bool hasRequest() const { return m_hasRequest; }
    // Blocks the calling thread, handling no event, until the request is in
    // whole; false when it is not in after `timeoutMs`.
    bool waitForRequest(int timeoutMs)
    {
        // The permit is taken to learn that the request is in and then handed back, so a second
        // call succeeds too instead of running into its timeout.
        if (!m_received.tryAcquire(1, timeoutMs))
            return false;
        m_received.release();
        return true;
    }
    // The request's body as it came.
    QByteArray body() const
    {
        // Before the flag is set the server thread may still be writing m_body, so callers first
        // wait for the request or for the finished call.
        Q_ASSERT(m_hasRequest);
        return m_body;
    }
    // Lets it answer.
    void letAnswer() { m_go.release(); }
    // Lets it answer and returns once the reply is written and the connection
    // closed.
    void answer()
    {
        // To be called once at most: serve() releases m_answered a single time, so a second call
        // would block for ever. The calling thread handles no event while it waits.
        letAnswer();
        m_answered.acquire();
    }

private:
    // The thread's whole life: listen, take one request, wait for m_go, answer, close. Server and
    // socket are created here because Qt ties them to the thread that made them, and the blocking
    // waitFor calls take the place of an event loop, which this thread does not run.
    void serve(const QByteArray &body)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_listening.release();
        std::unique_ptr<QTcpSocket> socket;
        if (server.waitForNewConnection(120000))
            socket.reset(server.nextPendingConnection());
        QByteArray request;
        // Reads until the blank line that ends the head. Part of the body may come in with the
        // same read, so all of it is kept in `request`.
        while (socket && !request.contains("\r\n\r\n") && socket->waitForReadyRead(120000))
            request += socket->readAll();
        // Offset of the first body byte. The cut keeps the blank line, so a Content-Length that is
        // the last header still has the line end the pattern asks for.
        const qsizetype headEnd = request.indexOf("\r\n\r\n") + 4;
        const QRegularExpressionMatch length = QRegularExpression(QStringLiteral("\r\ncontent-length: *(\\d+)\r\n"),
                                                                  QRegularExpression::CaseInsensitiveOption)
                                                   .match(QString::fromLatin1(request.left(headEnd)));
        // A request without the header, such as a plain GET, counts as having no body, and the
        // loop below ends at once.
        const qsizetype bodyBytes = length.hasMatch() ? length.captured(1).toLongLong() : 0;
        // Counts body bytes only: with a head of 150 bytes and a length of 1000 it reads until
        // `request` holds 1150.
        while (socket && request.size() - headEnd < bodyBytes && socket->waitForReadyRead(120000))
            request += socket->readAll();
        // The order matters: the body is complete before the atomic flag turns true and is not
        // written again, so a thread that has seen the flag can read it without a lock.
        m_body = request.mid(headEnd);
        m_hasRequest = true;
        m_received.release();
        m_go.acquire();
        if (socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                          "Content-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Without an event loop, write() only fills the socket's buffer; this loop is what
            // pushes the bytes out before the close.
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(120000)) { }
            socket->disconnectFromHost();
            // With nothing left to write the socket may be closed already, and Qt does not allow
            // waitForDisconnected on an unconnected socket.
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(120000);
        }
        // Released also when no connection came, so that answer() returns in that case too.
        m_answered.release();
    }

    std::atomic<quint16> m_port = 0;
    std::atomic<bool> m_hasRequest = false;
    QByteArray m_body; // set before m_hasRequest
    QSemaphore m_listening, m_received, m_go, m_answered;
    // Declared last on purpose of order: members are built from top to bottom, and the thread uses
    // the semaphores and atomics above from its first moment.
    std::thread m_thread;
};

class TestBackendClient : public QObject
{
    Q_OBJECT

    StandInService service;

private slots:
    // From here on a ServiceTransport made without a root talks to `service`;
    // serviceRootOnlyMovesToLoopback compares its defaultBase() with service.root().
    void initTestCase() { QVERIFY(service.startAsServiceRoot()); }

    // Runs before each data row as well, so requests().last() and the request counts concern the
    // current row alone.
    void init()
    {
        service.clearScripts();
        service.clearRequests();
    }

    void replyStatusesAndBodies_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QJsonObject>("object");
        // Message and status are compared for failures only; the rows that succeed fill them with
        // "" and 0.
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");

        // A text `error` is taken even when it is empty and does not give way to `message`. The
        // next row is the counterpart: an `error` that is no text is passed over.
        QTest::newRow("empty error text wins")
            << Reply::json(400, {{"error", ""}, {"message", "m"}}) << false << QJsonObject() << "" << 400;
        QTest::newRow("numeric error skipped")
            << Reply::json(422, {{"error", 5}, {"message", "m"}}) << false << QJsonObject() << "m" << 422;
        // With no usable text in the reply, the message is a general one that carries the status,
        // here 500.
        QTest::newRow("html error page") << Reply::raw(500, "<html><body>oops</body></html>", "text/html") << false
                                         << QJsonObject() << "服务请求失败(500)" << 500;
        QTest::newRow("null members") << Reply::json(502, {{"error", QJsonValue::Null}, {"message", 3}}) << false
                                      << QJsonObject() << "服务请求失败(502)" << 502;
        QTest::newRow("401 like any status")
            << Reply::json(401, {{"message", "登录已过期"}}) << false << QJsonObject() << "登录已过期" << 401;
        // A success with no body, or with JSON that is no object, still succeeds and yields an
        // empty object; callers see missing members rather than an error.
        QTest::newRow("204 no body") << Reply::raw(204, {}, {}) << true << QJsonObject() << "" << 0;
        QTest::newRow("200 array") << Reply::raw(200, "[1,2]", "application/json") << true << QJsonObject() << "" << 0;
        // The status alone decides between success and failure: under 200 an `error` member is
        // plain data.
        QTest::newRow("200 with error member") << Reply::json(200, {{"error", "x"}, {"ok", true}}) << true
                                               << QJsonObject{{"error", "x"}, {"ok", true}} << "" << 0;
    }

    void replyStatusesAndBodies()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, succeeds);
        QFETCH(QJsonObject, object);
        QFETCH(QString, message);
        QFETCH(int, status);

        service.scriptApi("/probe", reply);
        const auto outcome = run(ServiceTransport().request("/probe", "POST", QJsonObject{{"a", 1}}, "T"));
        QCOMPARE(outcome.value.has_value(), succeeds);
        if (succeeds) {
            QCOMPARE(*outcome.value, object);
        } else {
            QCOMPARE(outcome.error->message, message);
            QCOMPARE(outcome.error->statusCode, std::optional<int>(status));
        }
    }

    void transportFailures_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("reset") << Reply::resetting();
        // This row is ended by the one-second timeout that the test passes as the last argument;
        // the reset row fails without waiting for it.
        QTest::newRow("timeout") << Reply::hanging();
    }

    void transportFailures()
    {
        QFETCH(Reply, reply);
        service.scriptApi("/probe", reply);
        const auto outcome = run(ServiceTransport().request("/probe", "GET", std::nullopt, {}, 1));
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->message.startsWith("网络请求失败："), qPrintable(outcome.error->message));
        // Something must follow the prefix, so the seller is told a reason and not just that the
        // request failed.
        QVERIFY(outcome.error->message.size() > QString("网络请求失败：").size());
        QCOMPARE(outcome.error->statusCode, std::nullopt);
    }

    // A reply the client cannot read is told in a seller's words, with its
    // status where it has one: a web server's refusal of a body over its
    // limit, a connection dropped without an answer.
    void unreadableRepliesAreWorded_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status"); // 0: none
        QTest::newRow("413, a web server's page")
            << Reply::raw(413, "<html><body><h1>413 Request Entity Too Large</h1></body></html>", "text/html")
            << tooLargeText << 413;
        // An orderly close and a reset reach the client as different socket events, yet both must
        // read the same to the seller and carry no status.
        QTest::newRow("closed without an answer") << Reply::closing() << droppedText << 0;
        QTest::newRow("reset") << Reply::resetting() << droppedText << 0;
    }

    void unreadableRepliesAreWorded()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, message);
        QFETCH(int, status);
        service.scriptApi("/probe", reply);
        const auto outcome = run(ServiceTransport().request("/probe", "POST", QJsonObject{{"a", 1}}, "T"));
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->message, message);
        QCOMPARE(outcome.error->statusCode, status ? std::optional<int>(status) : std::nullopt);
    }

    // A server that refuses a request as soon as it comes and closes at once
    // resets the connection while the body still goes out; the reset may come
    // before the refusal is read. Either way the seller reads words, not
    // "Unknown error".
    void refusalWhileTheBodyGoesOutIsWorded()
    {
        QTcpServer refusing;
        QVERIFY(refusing.listen(QHostAddress::LocalHost));
        connect(&refusing, &QTcpServer::newConnection, &refusing, [&refusing] {
            QTcpSocket *socket = refusing.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // More of the body can arrive after the refusal and fire readyRead again; by then
                // the socket is closing, so the refusal is written only once.
                if (socket->state() != QAbstractSocket::ConnectedState)
                    return;
                socket->write("HTTP/1.1 413 Content Too Large\r\nContent-Type: text/html\r\nContent-Length: 6\r\n"
                              "Connection: close\r\n\r\n<html>");
                // Closes while most of the body is still unread, which is what can make the system
                // reset the connection under the client's hands.
                socket->disconnectFromHost();
            });
        });
        const ServiceTransport transport(QStringLiteral("http://127.0.0.1:%1").arg(refusing.serverPort()));
        // The image text alone is 4 MiB, so the body is still on its way when the server answers
        // its first bytes.
        const auto outcome =
            run(transport.request("/ai/video", "POST", QJsonObject{{"image", QString(4 * 1024 * 1024, u'A')}}, "T"));
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->message == tooLargeText || outcome.error->message == droppedText,
                 qPrintable(outcome.error->message));
    }

    // The timeout is a deadline for the whole request: a reply that keeps
    // trickling in after it has passed fails all the same.
    void timeoutIsADeadlineForTheWholeRequest()
    {
        // Each piece of this reply arrives soon after the last, so a timeout that began anew with
        // each one would let it through. The test passes 1 s, and the wording must be that of a
        // timeout, not of a dropped connection.
        Reply trickling = Reply::json(200, {{"text", QString(40, u'x')}});
        trickling.trickleMs = 100;
        service.scriptApi("/probe", trickling);
        const auto outcome = run(ServiceTransport().request("/probe", "GET", std::nullopt, {}, 1));
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->message, "网络请求失败：请求超时");
        QCOMPARE(outcome.error->statusCode, std::nullopt);
    }

    // MAVELO_SERVICE_DEADLINE_SCALE stretches the deadlines of a loopback
    // service only: the seller's own service keeps them whatever is set.
    void deadlineScaleOnlyForALoopbackService_data()
    {
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<double>("scale");
        const QByteArray local = "http://127.0.0.1:8080/mavelo-api";
        QTest::newRow("loopback, 10") << local << QByteArray("10") << 10.0;
        QTest::newRow("loopback, 2.5") << local << QByteArray("2.5") << 2.5;
        QTest::newRow("loopback, unset") << local << QByteArray() << 1.0;
        // Deadlines can be stretched but not cut: a factor below 1 leaves the scale at 1.
        QTest::newRow("loopback, shorter") << local << QByteArray("0.1") << 1.0;
        // A factor over the limit is ignored altogether; it is not brought down to 100.
        QTest::newRow("loopback, over 100") << local << QByteArray("1e9") << 1.0;
        QTest::newRow("loopback, no number") << local << QByteArray("slow") << 1.0;
        // Without a root setting the built-in service is used, which is not on loopback, so the 10
        // has no effect; the remote root below ends the same way.
        QTest::newRow("no root set") << QByteArray() << QByteArray("10") << 1.0;
        QTest::newRow("remote root") << QByteArray("https://api.example.com/mavelo-api") << QByteArray("10") << 1.0;
    }

    void deadlineScaleOnlyForALoopbackService()
    {
        QFETCH(QByteArray, root);
        QFETCH(QByteArray, setting);
        QFETCH(double, scale);
        // Both guards live until the comparison is done, then put the settings back, the root set
        // by initTestCase among them.
        const auto movedRoot = settingFor("MAVELO_SERVICE_ROOT", root);
        const auto stretched = settingFor("MAVELO_SERVICE_DEADLINE_SCALE", setting);
        QCOMPARE(ServiceTransport::deadlineScale(), scale);
    }

    // The reply that outlasts a 1 s deadline above comes in whole within it
    // stretched a hundredfold; so does a picture the service serves (a
    // collected product's photo or SKU picture, fetched before a run sends
    // it): a test that holds the service holds the download too, however long
    // its steps take, and the run still waits for it.
    void aStretchedDeadlineLetsASlowReplyIn_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::newRow("service request") << false;
        QTest::newRow("picture download") << true;
    }

    void aStretchedDeadlineLetsASlowReplyIn()
    {
        QFETCH(bool, picture);
        const auto stretched = settingFor("MAVELO_SERVICE_DEADLINE_SCALE", "100");
        if (picture) {
            // One second times the scale of 100 allows 100 s. The deadline is set on the class,
            // not on one transport, so it would last into later tests; the guard below resets it
            // also when a check fails and returns early.
            ServiceTransport::setImageDeadline(std::chrono::seconds(1));
            const auto restore = qScopeGuard([] { ServiceTransport::setImageDeadline(std::chrono::milliseconds(0)); });
            // The eight bytes of the PNG signature and 32 filler bytes: no picture that could be
            // drawn, but the data URL has to hold exactly these 40 bytes in base64.
            const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, 'x');
            Reply trickling = Reply::file(png, "image/png");
            trickling.trickleMs = 100;
            service.script("/files/sku/slow.png", trickling);
            const std::optional<QString> data =
                QCoro::waitFor(ServiceTransport().fetchImageDataURL(service.url("/files/sku/slow.png")));
            QCOMPARE(data, std::optional<QString>("data:image/png;base64," + QString::fromLatin1(png.toBase64())));
            return;
        }
        Reply trickling = Reply::json(200, {{"text", QString(40, u'x')}});
        trickling.trickleMs = 100;
        service.scriptApi("/probe", trickling);
        // The same reply and the same one-second argument as in
        // timeoutIsADeadlineForTheWholeRequest; only the scale differs, and it turns the failure
        // into a success.
        const auto outcome = run(ServiceTransport().request("/probe", "GET", std::nullopt, {}, 1));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->value("text").toString(), QString(40, u'x'));
    }

    // A reply that came in before the deadline is taken, though the client's
    // thread was busy past the deadline (on a loaded machine a first frame's
    // shaders alone can take a minute): the deadline bounds the service, not
    // the client's own stalls.
    void replyInBeforeTheDeadlineIsTakenAfterABusySpell()
    {
        // The spell must begin before the deadline: on a machine too busy to
        // get the request out in half of it, again with a longer one.
        for (std::chrono::milliseconds deadline(300);; deadline *= 4) {
            // A new server for each round, since one instance serves a single request.
            AnswerOnItsOwnThread answering(R"({"ok": true})");
            // Taken before the request is made, so since() can only overstate the time the request
            // itself has had.
            const auto sent = std::chrono::steady_clock::now();
            const auto since = [sent] { return std::chrono::steady_clock::now() - sent; };
            // A QCoro task starts running when it is called, so the request is on its way before
            // anything awaits `pending`. The timeout is in seconds: 300 ms becomes 0.3.
            auto pending = ServiceTransport(answering.root())
                               .request("/probe", "GET", std::nullopt, {}, deadline.count() / 1000.0);
            // Handles events while it waits, so the client can send. The limit is generous: 6.2 s
            // for the first deadline of 300 ms.
            QTRY_VERIFY_WITH_TIMEOUT(answering.hasRequest(), 4 * deadline.count() + 5000);
            // Too late in this round for the busy spell to prove anything. The deadlines tried are
            // 300, 1200, 4800, 19200 and 76800 ms; the last is over a minute and is used however
            // late the request came.
            if (since() > deadline / 2 && deadline < std::chrono::minutes(1)) {
                answering.answer();
                // The abandoned round is still run to its end, whatever it yields, so that no
                // request is left hanging when its server goes.
                run(std::move(pending));
                continue;
            }
            // Busy until the reply is in and the deadline well past (a coarse
            // timer may fire up to 5% late): no event is handled meanwhile.
            answering.answer();
            // Measured from `sent`: a 300 ms deadline that began within the first 150 ms is due by
            // 450 ms, or 465 ms with a timer 5% late, and the thread stays busy until 600 ms.
            while (since() < 2 * deadline)
                std::this_thread::sleep_for(2 * deadline - since());
            // Only now does the client's thread handle events again, with the reply waiting and
            // the deadline past; the reply has to win.
            const auto outcome = run(std::move(pending));
            QVERIFY2(outcome.value, outcome.error ? qPrintable(outcome.error->message) : "");
            QCOMPARE(*outcome.value, (QJsonObject{{"ok", true}}));
            return;
        }
    }

    // A request's body goes out whatever the main thread is doing (in the
    // client it draws the window, for seconds on a slow machine): the
    // service has a large body whole while the main thread is still busy,
    // handling no event at all.
    void theBodyGoesOutWhileTheMainThreadIsBusy()
    {
        AnswerOnItsOwnThread answering(R"({"ok": true})");
        // 8 MiB of text, far more than a socket takes in one go, so sending it needs repeated work
        // by whichever thread does the writing.
        const QByteArray body = compact({{"image", QString(8 * 1024 * 1024, u'A')}});
        // The 600 s timeout is ten times the longest wait below, so the deadline plays no part in
        // the result.
        auto pending =
            ServiceTransport(answering.root()).send("/probe", "POST", body, "T", 600, ServiceTransport::maxReplyBytes);
        // Blocks this thread without handling events. The result is only noted here and checked
        // after the request has ended, so that a failure does not leave it half sent.
        const bool wholeWhileBusy = answering.waitForRequest(60000);
        // The rest with the event loop running, so that a client that does
        // wait on its main thread ends too.
        answering.letAnswer();
        const auto outcome = run(std::move(pending));
        QVERIFY2(wholeWhileBusy, "the body went out only once the main thread was free");
        QCOMPARE(answering.body(), body);
        QVERIFY2(outcome.value, outcome.error ? qPrintable(outcome.error->message) : "");
        QCOMPARE(*outcome.value, (QJsonObject{{"ok", true}}));
    }

    // A reply is read up to its endpoint's bound and no further; a longer one
    // is a transport failure that names the bound.
    void repliesAreBounded_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("succeeds");
        // Builds a valid JSON reply of exactly `size` bytes. The frame has 11 bytes and index 9
        // lies between the two quotes of the empty text, so the text gets size - 11 characters.
        const auto padded = [](int status, qsizetype size) {
            const QByteArray frame = "{\"text\":\"\"}";
            QByteArray body = frame;
            body.insert(9, QByteArray(size - frame.size(), 'x'));
            return Reply::raw(status, body, "application/json");
        };
        const qint64 mib = 1024 * 1024;
        // The bound is inclusive: 2097152 bytes pass, 2097153 do not.
        QTest::newRow("at the bound") << padded(200, 2 * mib) << 2 * mib << true;
        QTest::newRow("a byte over") << padded(200, 2 * mib + 1) << 2 * mib << false;
        // Once the reply is too long its status is dropped as well: the test expects the size
        // message and no status code, not a 500.
        QTest::newRow("error status over") << padded(500, 3 * mib) << 2 * mib << false;
        Reply announced = padded(200, 3 * mib);
        announced.trickleMs = 50; // refused by its length, not after minutes of reading
        QTest::newRow("announced length over") << announced << 2 * mib << false;
    }

    void repliesAreBounded()
    {
        QFETCH(Reply, reply);
        QFETCH(qint64, limit);
        QFETCH(bool, succeeds);
        service.scriptApi("/probe", reply);
        const auto outcome = run(ServiceTransport().request("/probe", "GET", std::nullopt, {}, 60, limit));
        if (succeeds) {
            QVERIFY(outcome.value);
            // The reply is as long as the limit and 11 bytes of it are the JSON around the text:
            // 2097152 - 11 = 2097141 characters.
            QCOMPARE(outcome.value->value("text").toString().size(), limit - 11);
        } else {
            QVERIFY(outcome.error);
            QCOMPARE(outcome.error->message, "网络请求失败：服务返回的数据过大（超过 2 MB）");
            QCOMPARE(outcome.error->statusCode, std::nullopt);
        }
    }

    // Endpoints read their replies up to their own bounds.
    void endpointsHaveTheirBounds()
    {
        // The text alone has maxReplyBytes characters, so the JSON around it puts the reply just
        // over the bound.
        const QByteArray big = "{\"user\":\"" + QByteArray(ServiceTransport::maxReplyBytes, 'x') + "\"}";
        service.scriptApi("/me", Reply::raw(200, big, "application/json"));
        const auto account = run(BackendClient().withToken("T").me());
        QVERIFY(account.error);
        QVERIFY2(account.error->message.contains("过大"), qPrintable(account.error->message));

        // Text of the same length as above, but here it must pass: the image endpoint reads
        // further than maxReplyBytes, which /me does not.
        service.scriptApi("/ai/image",
                          Reply::raw(200, "{\"dataUrl\":\"" + QByteArray(ServiceTransport::maxReplyBytes, 'x') + "\"}",
                                     "application/json"));
        const auto image = run(BackendClient().withToken("T").generateImage({{"prompt", "p"}}));
        QVERIFY2(image.value, image.error ? qPrintable(image.error->message) : "");
        QCOMPARE(image.value->value("dataUrl").toString().size(), ServiceTransport::maxReplyBytes);
    }

    // Large replies are read on a worker thread, with the same result.
    void largeRepliesParseLikeSmallOnes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        const QByteArray filler(2 * 1024 * 1024, 'y');
        QTest::newRow("object") << "{\"text\":\"" + filler + "\",\"n\":1}" << 200 << QString::fromLatin1(filler);
        // Under 200, a large body that is no JSON gives an empty object as a small one does, so
        // "text" reads as empty and no error is reported.
        QTest::newRow("not json") << "<html>" + filler << 200 << QString();
        // For this row the `text` column holds the expected error message, taken from the reply's
        // `error` member despite the padding after it.
        QTest::newRow("error") << "{\"error\":\"额度不足\",\"pad\":\"" + filler + "\"}" << 402 << "额度不足";
    }

    void largeRepliesParseLikeSmallOnes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, text);
        service.scriptApi("/probe", Reply::raw(status, body, "application/json"));
        const auto outcome = run(ServiceTransport().request("/probe", "GET", std::nullopt, {}));
        if (status == 200) {
            QVERIFY(outcome.value);
            QCOMPARE(outcome.value->value("text").toString(), text);
        } else {
            QVERIFY(outcome.error);
            QCOMPARE(outcome.error->message, text);
            QCOMPARE(outcome.error->statusCode, std::optional(status));
        }
    }

    void closedPortIsATransportFailure()
    {
        // Starting and stopping a service yields a port that was free a moment ago and on which
        // nothing listens any more.
        StandInService closed;
        QVERIFY(closed.start());
        const QString root = closed.root();
        closed.stop();
        const auto outcome = run(BackendClient(ServiceTransport(root)).withToken("T").me());
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->message.startsWith("网络请求失败："), qPrintable(outcome.error->message));
        QCOMPARE(outcome.error->statusCode, std::nullopt);
    }

    void headersFollowTheToken()
    {
        service.scriptApi("/me", Reply::json(200, {{"user", QJsonObject{{"points", 5}}}}));
        const auto signedIn = run(BackendClient().withToken("T").me());
        QCOMPARE(signedIn.value->value("user")["points"].toInt(), 5);
        const auto sent = service.requests().last();
        QCOMPARE(sent.method, "GET");
        QCOMPARE(sent.path, "/mavelo-api/me");
        QCOMPARE(sent.header("content-type"), "application/json");
        QCOMPARE(sent.header("authorization"), "Bearer T");
        QVERIFY(sent.body.isEmpty());

        // The result is of no interest here, only the headers: without a token the request still
        // goes out, with a content type but no authorization.
        run(BackendClient().me());
        const auto anonymous = service.requests().last();
        QCOMPARE(anonymous.header("content-type"), "application/json");
        QVERIFY(!anonymous.hasHeader("authorization"));
    }

    void signInEndpointsSendTheirMembersWithoutToken_data()
    {
        // Each row carries the call itself as a function. Rows are run after this function has
        // returned, so the lambdas capture the client by copy.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");
        // Even a client bound to a token sends none with them.
        const BackendClient client = BackendClient().withToken("T");
        QTest::newRow("sms send") << Call([client] { return client.smsSend("13800000000"); })
                                  << QByteArray("/mavelo-api/auth/sms/send") << QJsonObject{{"phone", "13800000000"}};
        QTest::newRow("password") << Call([client] { return client.loginPassword("1", "p w"); })
                                  << QByteArray("/mavelo-api/auth/login/password")
                                  << QJsonObject{{"phone", "1"}, {"password", "p w"}};
        QTest::newRow("sms login") << Call([client] { return client.loginSms("1", "123456"); })
                                   << QByteArray("/mavelo-api/auth/login/sms")
                                   << QJsonObject{{"phone", "1"}, {"code", "123456"}};
        QTest::newRow("register") << Call([client] { return client.registerAccount("1", "2", "3"); })
                                  << QByteArray("/mavelo-api/auth/register")
                                  << QJsonObject{{"phone", "1"}, {"code", "2"}, {"password", "3"}};
    }

    void signInEndpointsSendTheirMembersWithoutToken()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);
        // script() takes the full path with the /mavelo-api prefix, as the recorded requests show
        // it; scriptApi() takes the part after that.
        service.script(QString::fromLatin1(path), Reply::json(200, {{"token", "t"}}));
        const auto outcome = run(call());
        QCOMPARE(outcome.value, std::optional(QJsonObject{{"token", "t"}}));
        const auto sent = service.requests().last();
        QCOMPARE(sent.method, "POST");
        QCOMPARE(sent.path, path);
        QCOMPARE(sent.json(), body);
        QCOMPARE(sent.header("content-type"), "application/json");
        QVERIFY(!sent.hasHeader("authorization"));
    }
    void serviceRootOnlyMovesToLoopback_data()
    {
        const QString builtIn = QStringLiteral("https://") + BuildInfo::serviceHost + QStringLiteral("/mavelo-api");
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("root");
        QTest::newRow("unset") << QByteArray() << builtIn;
        QTest::newRow("127.0.0.1") << QByteArray("http://127.0.0.1:8080/mavelo-api")
                                   << "http://127.0.0.1:8080/mavelo-api";
        QTest::newRow("127/8 with slash")
            << QByteArray("http://127.8.9.10/mavelo-api/") << "http://127.8.9.10/mavelo-api";
        QTest::newRow("::1") << QByteArray("http://[::1]:9000/mavelo-api") << "http://[::1]:9000/mavelo-api";
        // The host is recognised whatever its case, but the setting is kept as written.
        QTest::newRow("localhost https") << QByteArray("https://LocalHost:9/mavelo-api")
                                         << "https://LocalHost:9/mavelo-api";
        QTest::newRow("remote host") << QByteArray("https://api.example.com/mavelo-api") << builtIn;
        // Begins like a loopback address but is an ordinary host name; comparing only the start of
        // the text would let it through.
        QTest::newRow("loopback-looking name") << QByteArray("http://127.0.0.1.example.com/x") << builtIn;
        // What stands before the @ is user info, so the host here is example.com and not
        // localhost.
        QTest::newRow("user info") << QByteArray("http://localhost@example.com/x") << builtIn;
        QTest::newRow("other scheme") << QByteArray("ftp://127.0.0.1/x") << builtIn;
        QTest::newRow("not a url") << QByteArray("127.0.0.1:8080") << builtIn;
    }

    void serviceRootOnlyMovesToLoopback()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QString, root);
        QString base;
        {
            // The guard goes at the end of this block, so the root is back to the shared service
            // before the comparisons. The last one then also shows that the setting is read anew
            // and not kept from the first use.
            const auto movedRoot = settingFor("MAVELO_SERVICE_ROOT", setting);
            base = ServiceTransport().base();
        }
        QCOMPARE(base, root);
        QCOMPARE(ServiceTransport::defaultBase(), service.root());
    }

    void orderIdsArePathEncoded_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("path");
        // The slash stays a separator while the space is encoded, so an id may span several path
        // segments.
        QTest::newRow("space and slash") << "a b/c" << QByteArray("/mavelo-api/orders/a%20b/c/status");
        // Left bare, ? and # would end the path and cut off "/status", and a bare % would read as
        // the start of an escape.
        QTest::newRow("query and fragment marks") << "x?y#z%" << QByteArray("/mavelo-api/orders/x%3Fy%23z%25/status");
        QTest::newRow("sub-delimiters stay")
            << "o-1_2.3~!$&'()*+,;=:@" << QByteArray("/mavelo-api/orders/o-1_2.3~!$&'()*+,;=:@/status");
        // Encoded byte by byte as UTF-8: two characters of three bytes each give six escapes.
        QTest::newRow("non-ascii") << "订单" << QByteArray("/mavelo-api/orders/%E8%AE%A2%E5%8D%95/status");
        // Dots matter only where they make up a whole segment; compare the ids in
        // unusableOrderIdsSendNothing_data.
        QTest::newRow("dots inside a segment") << "a..b" << QByteArray("/mavelo-api/orders/a..b/status");
    }

    void orderIdsArePathEncoded()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, path);
        service.script(QString::fromUtf8(path), Reply::json(200, {{"order", QJsonObject{{"status", "paid"}}}}));
        const auto outcome = run(BackendClient().withToken("T").orderStatus(id));
        QVERIFY(outcome.value);
        // The path is scripted in its encoded form, and the single recorded request must match it
        // to the byte.
        QCOMPARE(service.requests().size(), 1);
        QCOMPARE(service.requests().last().path, path);
        QCOMPARE(service.requests().last().method, "GET");
    }

    void unusableOrderIdsSendNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        // Resolved as a path, orders/a/../../me/status would leave /orders and become me/status,
        // with the seller's token on it.
        QTest::newRow("climbing") << "a/../../me";
        QTest::newRow("leading") << "./x";
    }

    void unusableOrderIdsSendNothing()
    {
        QFETCH(QString, id);
        const BackendClient client = BackendClient().withToken("T");
        // These three calls put the id into their path, so each has to refuse it. Capturing by
        // reference is enough, as each call ends within the loop.
        for (Call call : {Call([&] { return client.orderStatus(id); }), Call([&] { return client.cancelOrder(id); }),
                          Call([&] { return client.payOrder(id); })}) {
            const auto outcome = run(call());
            QVERIFY(outcome.error);
            QCOMPARE(outcome.error->message, "无效的服务地址");
            QCOMPARE(outcome.error->statusCode, std::nullopt);
        }
        // The refusal comes before any connection: the service has seen nothing from the three
        // calls.
        QVERIFY(service.requests().isEmpty());
    }

    void bearerEndpointsSendTheirBodies_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        const BackendClient client = BackendClient().withToken("T");
        const QJsonObject payload{{"prompt", "p"}, {"referenceImages", QJsonArray{"a"}}, {"withText", true}};
        QTest::newRow("image") << Call([=] { return client.generateImage(payload); }) << QByteArray("POST")
                               << QByteArray("/mavelo-api/ai/image") << compact(payload);
        // The same endpoint given finished bytes instead of an object; the request must carry the
        // same content.
        QTest::newRow("image, body made beforehand")
            << Call([=] { return client.generateImage(compact(payload)); }) << QByteArray("POST")
            << QByteArray("/mavelo-api/ai/image") << compact(payload);
        // The caller names only type and item; the client adds the payment provider, and does so
        // again when the order is paid.
        QTest::newRow("create order") << Call([=] { return client.createOrder("tier", "pro"); }) << QByteArray("POST")
                                      << QByteArray("/mavelo-api/orders")
                                      << compact({{"type", "tier"}, {"itemKey", "pro"}, {"paymentProvider", "wechat"}});
        // A cancel has nothing to say but still sends an empty JSON object, whereas the GET
        // further down has no body at all.
        QTest::newRow("cancel") << Call([=] { return client.cancelOrder("7"); }) << QByteArray("POST")
                                << QByteArray("/mavelo-api/orders/7/cancel") << QByteArray("{}");
        QTest::newRow("pay") << Call([=] { return client.payOrder("7"); }) << QByteArray("POST")
                             << QByteArray("/mavelo-api/orders/7/pay") << compact({{"paymentProvider", "wechat"}});
        QTest::newRow("billing") << Call([=] { return client.billingSummary(); }) << QByteArray("GET")
                                 << QByteArray("/mavelo-api/billing/summary") << QByteArray();
    }

    void bearerEndpointsSendTheirBodies()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        service.script(QString::fromLatin1(path), Reply::json(200, {{"ok", 1}}));
        QCOMPARE(run(call()).value, std::optional(QJsonObject{{"ok", 1}}));
        const auto sent = service.requests().last();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.path, path);
        // Compared as parsed JSON, so member order and spacing do not count.
        QCOMPARE(QJsonDocument::fromJson(sent.body), QJsonDocument::fromJson(body));
        // Needed beside the line above: an empty body and one that is not JSON both parse to a
        // null document and would compare equal.
        QCOMPARE(sent.body.isEmpty(), body.isEmpty());
        QCOMPARE(sent.header("content-type"), "application/json");
        QCOMPARE(sent.header("authorization"), "Bearer T");
    }

    void aiTextTrimsSpacesThenQuotes_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("text");
        // Spaces and line ends go first, then the brackets; the spaces that were inside the
        // brackets are not trimmed again.
        QTest::newRow("corner brackets") << QJsonObject{{"text", "  「 夏日草帽 」 \n"}} << " 夏日草帽 ";
        // Quote marks of different kinds are peeled off both ends one after another, while those
        // within the text stay.
        QTest::newRow("mixed quotes") << QJsonObject{{"text", "\"'标题 \"内\" 文'\""}} << "标题 \"内\" 文";
        QTest::newRow("quotes then spaces stay") << QJsonObject{{"text", "\" x \n\""}} << " x \n";
        // A reply without a `text` string gives an empty text, not an error, and its `message` is
        // not used in its place.
        QTest::newRow("no text") << QJsonObject{{"message", "m"}} << "";
        QTest::newRow("numeric text") << QJsonObject{{"text", 12}} << "";
    }

    void aiTextTrimsSpacesThenQuotes()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, text);
        service.scriptApi("/ai/text", Reply::json(200, reply));
        QCOMPARE(run(BackendClient().withToken("T").aiText("写标题")).value, std::optional(text));
        QCOMPARE(service.requests().last().json(), (QJsonObject{{"prompt", "写标题"}}));
    }

    void submitVideoNeedsATaskId_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("error");
        // A task id must be a text that is not empty; 42 is neither taken nor converted. The
        // service's own message is shown if it sent one, as in the next row.
        QTest::newRow("numeric task id") << QJsonObject{{"taskId", 42}} << "视频任务提交失败";
        QTest::newRow("empty task id with message")
            << QJsonObject{{"taskId", ""}, {"message", "额度不足"}} << "额度不足";
        QTest::newRow("empty reply") << QJsonObject() << "视频任务提交失败";
        // An empty `error` column marks the row that succeeds. The numeric reqKey reads as empty,
        // since only the task id is required.
        QTest::newRow("task only") << QJsonObject{{"taskId", "t1"}, {"reqKey", 3}} << "";
    }

    void submitVideoNeedsATaskId()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, error);
        service.scriptApi("/ai/video", Reply::json(200, reply));
        const QJsonObject payload{{"prompt", "p"}, {"image", "data:image/png;base64,AA=="}, {"aspectRatio", "9:16"}};
        const auto outcome = run(BackendClient().withToken("T").submitVideo(payload));
        QCOMPARE(service.requests().last().json(), payload);
        if (error.isEmpty()) {
            QCOMPARE(outcome.value->taskId, "t1");
            QCOMPARE(outcome.value->generationId, "");
            QCOMPARE(outcome.value->reqKey, "");
        } else {
            QCOMPARE(outcome.error->message, error);
            // The service answered 200, so the failure is the client's own finding and has no
            // status to report.
            QCOMPARE(outcome.error->statusCode, std::nullopt);
        }
    }

    // The body made beforehand goes out byte for byte.
    void submitVideoReturnsTheThreeIds()
    {
        service.scriptApi("/ai/video", Reply::json(200, {{"generationId", "g"}, {"taskId", "t"}, {"reqKey", "r"}}));
        const QByteArray body = R"({"aspectRatio":"9:16","image":"data:image/png;base64,AA==","prompt":"p"})";
        const auto outcome = run(BackendClient().withToken("T").submitVideo(body));
        // Compared as raw bytes, unlike the object tests: parsing the body and writing it again
        // could change it without any member differing.
        QCOMPARE(service.requests().last().body, body);
        QCOMPARE(service.requests().last().header("content-type"), "application/json");
        QCOMPARE(service.requests().last().header("authorization"), "Bearer T");
        QCOMPARE(outcome.value->generationId, "g");
        QCOMPARE(outcome.value->taskId, "t");
        QCOMPARE(outcome.value->reqKey, "r");
    }

    void videoStatusBodyAndDefaults_data()
    {
        QTest::addColumn<QString>("generationId");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("result");
        // An empty reqKey is still sent, while generationId is left out when empty. A reply that
        // says nothing about the status counts as running.
        QTest::newRow("two members, running by default")
            << "" << QJsonObject{{"taskId", "t"}, {"reqKey", ""}} << QJsonObject() << QStringList{"running", "", ""};
        // Members that are no text fall back to their defaults one by one: status 1 becomes
        // "running" and a null message "", while the valid videoUrl is kept.
        QTest::newRow("generation id, non-text members")
            << "g" << QJsonObject{{"taskId", "t"}, {"reqKey", ""}, {"generationId", "g"}}
            << QJsonObject{{"status", 1}, {"videoUrl", "u"}, {"message", QJsonValue::Null}}
            << QStringList{"running", "u", ""};
        QTest::newRow("succeeded") << "" << QJsonObject{{"taskId", "t"}, {"reqKey", ""}}
                                   << QJsonObject{{"status", "succeeded"},
                                                  {"videoUrl", "http://v/1.mp4"},
                                                  {"message", "ok"}}
                                   << QStringList{"succeeded", "http://v/1.mp4", "ok"};
    }

    void videoStatusBodyAndDefaults()
    {
        QFETCH(QString, generationId);
        QFETCH(QJsonObject, body);
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, result);
        service.scriptApi("/ai/video/status", Reply::json(200, reply));
        const auto outcome = run(BackendClient().withToken("T").videoStatus("t", "", generationId));
        QCOMPARE(service.requests().last().json(), body);
        QCOMPARE((QStringList{outcome.value->status, outcome.value->videoUrl, outcome.value->message}), result);
    }

    void collectProductLinkNeedsAProductObject_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("found");
        QTest::newRow("object") << QJsonObject{{"product", QJsonObject{{"title", "草帽"}}}} << true;
        // An array is refused even though it holds a product; only an object directly under
        // `product` is accepted.
        QTest::newRow("array") << QJsonObject{{"product", QJsonArray{QJsonObject{{"title", "草帽"}}}}} << false;
        QTest::newRow("null") << QJsonObject{{"product", QJsonValue::Null}} << false;
        QTest::newRow("empty reply") << QJsonObject() << false;
    }

    void collectProductLinkNeedsAProductObject()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, found);
        service.scriptApi("/collect/product-link", Reply::json(200, reply));
        const auto outcome =
            run(BackendClient().withToken("T").collectProductLink("https://detail.1688.com/offer/1.html"));
        QCOMPARE(service.requests().last().json(), (QJsonObject{{"url", "https://detail.1688.com/offer/1.html"}}));
        if (found) {
            // The caller gets the inner product object, without the reply around it.
            QCOMPARE(*outcome.value, (QJsonObject{{"title", "草帽"}}));
        } else {
            QCOMPARE(outcome.error->message, "采集未返回商品数据");
            QCOMPARE(outcome.error->statusCode, std::nullopt);
        }
    }

    void clientMayGoWhileItsRequestRuns()
    {
        Reply held = Reply::json(200, {{"product", QJsonObject{{"title", "t"}}}});
        held.held = true; // until the client is gone
        service.scriptApi("/collect/product-link", held);
        auto client = std::make_unique<BackendClient>(BackendClient().withToken("T"));
        auto pending = client->collectProductLink("u");
        // The request is already under way and its reply is held back, so all that is left to do
        // happens without the client; the coroutine must not reach into it after this line.
        client.reset();
        // Waits with events running until the request has arrived; releasing earlier could find
        // nothing held.
        QTRY_COMPARE(service.heldCount(), 1);
        service.releaseHeld();
        QCOMPARE(run(std::move(pending)).value, std::optional(QJsonObject{{"title", "t"}}));
    }

    void endpointFailuresPassThrough()
    {
        service.scriptApi("/collect/product-link", Reply::raw(404, {}, {}));
        const auto outcome = run(BackendClient().withToken("T").collectProductLink("u"));
        // The failure keeps its status and general wording: the missing product in this empty 404
        // must not turn it into the "no product data" error.
        QCOMPARE(outcome.error->message, "服务请求失败(404)");
        QCOMPARE(outcome.error->statusCode, std::optional(404));
    }

    // Sign-in bodies hold a password or a code, other requests the session
    // token: no request follows a redirect to another origin.
    void redirectsStayOnTheirOrigin_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        const BackendClient client;
        QTest::newRow("token, 302") << Call([=] { return client.withToken("T").me(); }) << "/me" << 302;
        // 307 and 308 tell a client to repeat the method and body, so following them would hand
        // the password or code to the other server.
        QTest::newRow("password sign-in, 307")
            << Call([=] { return client.loginPassword("13800138000", "secret-pass"); }) << "/auth/login/password"
            << 307;
        QTest::newRow("code sign-in, 308")
            << Call([=] { return client.loginSms("13800138000", "123456"); }) << "/auth/login/sms" << 308;
    }

    void redirectsStayOnTheirOrigin()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QFETCH(int, status);
        // Another port on the same host is already another origin, so a second local service is
        // enough for the test.
        StandInService other;
        QVERIFY(other.start());
        other.script("/steal", Reply::json(200, {{"token", "x"}}));
        // The target would answer with a valid sign-in reply, so following the redirect would show
        // as a success and not pass unnoticed.
        service.scriptApi(path, Reply::redirect(other.url("/steal"), status));

        const auto outcome = run(call());
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->message.startsWith("网络请求失败："), qPrintable(outcome.error->message));
        // The 302, 307 or 308 is not passed on as a status: the refused redirect counts as a
        // transport failure.
        QCOMPARE(outcome.error->statusCode, std::nullopt);
        QVERIFY(other.requests().isEmpty());
    }

    void sameOriginRedirectIsFollowed()
    {
        service.scriptApi("/me", Reply::redirect(service.url("/mavelo-api/me2")));
        service.scriptApi("/me2", Reply::json(200, {{"user", "me"}}));
        QCOMPARE(run(BackendClient().withToken("T").me()).value, std::optional(QJsonObject{{"user", "me"}}));
        // Within one origin the redirected request has to carry the token again, or the new
        // address would see an anonymous caller.
        QCOMPARE(service.requestsTo("/mavelo-api/me2").last().header("authorization"), "Bearer T");
    }

    // A connection lost after the request went out fails the request; it is
    // never sent a second time (a second image charged, a second order).
    void lostRequestsAreNotSentAgain_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Reply>("drop");
        const BackendClient client;
        const QList<std::tuple<const char *, Call, QString>> calls{
            {"image", Call([=] {
                 return client.withToken("T").generateImage({{"prompt", "p"}});
             }),
             "/ai/image"},
            {"order", Call([=] { return client.withToken("T").createOrder("points", "p100"); }), "/orders"},
            {"sms", Call([=] { return client.smsSend("13800138000"); }), "/auth/sms/send"},
            {"password sign-in", Call([=] { return client.loginPassword("13800138000", "secret-pass"); }),
             "/auth/login/password"},
            {"account", Call([=] { return client.withToken("T").me(); }), "/me"},
        };
        // Five calls with two ways of losing the connection each, ten rows in all. Some of them
        // are harmless to repeat, like the account request, but the rule is the same for them.
        for (const auto &[name, call, path] : calls) {
            QTest::addRow("%s, reset", name) << call << path << Reply::resetting();
            QTest::addRow("%s, closed", name) << call << path << Reply::closing();
        }
    }

    void lostRequestsAreNotSentAgain()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QFETCH(Reply, drop);
        // Only the first request is dropped. Any later one would meet the successful reply
        // scripted next, so a hidden second try would show both as a value and in the count below.
        service.scriptOnce("/mavelo-api" + path, drop);
        service.scriptApi(path, Reply::json(200, {{"token", "t"}}));
        const auto outcome = run(call());
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->message.startsWith("网络请求失败：") && !outcome.error->message.contains("Unknown"),
                 qPrintable(outcome.error->message));
        QCOMPARE(outcome.error->statusCode, std::nullopt);
        // One request in all, the lost one. The count is needed beside the error, since a second
        // try could fail as well.
        QCOMPARE(service.requestsTo(("/mavelo-api" + path).toUtf8()).size(), 1);
    }

    // A request never goes out on a kept-alive connection that the service
    // may have closed meanwhile: the first attempt reaches the service.
    void staleConnectionsAreNotUsed()
    {
        Reply kept = Reply::json(200, {{"user", "me"}});
        // Leaves the connection open after the reply, which gives the client something it could
        // reuse for the order that follows.
        kept.keepAlive = true;
        service.scriptApi("/me", kept);
        service.scriptApi("/orders", Reply::json(200, {{"order", "o"}}));
        QVERIFY(run(BackendClient().withToken("T").me()).value);
        const auto order = run(BackendClient().withToken("T").createOrder("points", "p100"));
        QVERIFY2(order.value, order.error ? qPrintable(order.error->message) : "");
        // Exactly one order must arrive: a first try lost on the old connection and then repeated
        // would not do, even if the call succeeded.
        QCOMPARE(service.requestsTo("/mavelo-api/orders").size(), 1);
    }

    // Qt's text for a body that does not decompress is no service message.
    void undecodableBodyIsATransportFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("500") << 500;
    }

    void undecodableBodyIsATransportFailure()
    {
        QFETCH(int, status);
        // The body is plain JSON under a header that claims gzip, so decompressing it fails. Its
        // `error` text must not be shown, not even with status 500, where a readable one would be.
        Reply broken = Reply::raw(status, "{\"error\": \"not compressed\"}", "application/json");
        broken.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
        service.scriptApi("/me", broken);
        const auto outcome = run(BackendClient().withToken("T").me());
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->message.startsWith("网络请求失败："), qPrintable(outcome.error->message));
        // The status line did arrive, but with an unreadable body it is dropped: both rows must
        // report no status.
        QCOMPARE(outcome.error->statusCode, std::nullopt);
    }
};

MAVELO_TEST_MAIN(TestBackendClient)
#include "tst_backendclient.moc"
