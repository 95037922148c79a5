#include "TestSupport.h"
#include "service/BackendClient.h"

#include "FakeService.h"
#include "RunToEnd.h"
#include "StandInService.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

// The stand-in's own service, as the client sees it, and the executable alone.
class TestStandInService : public QObject
{
    Q_OBJECT

    StandInService service;
    // Builds a new client without a token on each call. The temporary lives to the end of the full
    // expression, which is why a call is run to its end in the expression that makes it.
    BackendClient api() const { return BackendClient(ServiceTransport(service.root())); }

    // Signs in by SMS code and gives the token, or an empty string when the reply is an error. The
    // tests that use it share one account, so orders and points add up on it.
    QString signIn()
    {
        const auto reply = run(api().loginSms("13900000001", FakeService::smsCode));
        return reply.value ? reply.value->value("token").toString() : QString();
    }

    // Decodes a PNG data URL. Another prefix, broken base64 or bytes that are no PNG end in a null
    // image, so callers need to check only the image or its size.
    static QImage imageOf(const QString &dataUrl)
    {
        const QString prefix = "data:image/png;base64,";
        if (!dataUrl.startsWith(prefix))
            return {};
        return QImage::fromData(QByteArray::fromBase64(dataUrl.mid(prefix.size()).toLatin1()), "PNG");
    }

private slots:
    // A failure here makes Qt Test skip the test functions, so none of them runs against a service
    // that did not start.
    void initTestCase() { QVERIFY(service.start()); }

    void signInAndRegistration()
    {
        const auto sent = run(api().smsSend("13900000001"));
        QCOMPARE(sent.value->value("devCode").toString(), FakeService::smsCode);
        // Ten digits beginning with 2: the number itself is refused, with 400.
        QCOMPARE(run(api().smsSend("2390000000")).error->statusCode, std::optional(400));
        // Here the number is well formed and the code is wrong, which is 401 and not 400.
        QCOMPARE(run(api().loginSms("13900000001", "000000")).error->statusCode, std::optional(401));

        QVERIFY(!signIn().isEmpty());
        // Must come before the registration below: the same number and password are refused now
        // and accepted once the account exists.
        QCOMPARE(run(api().loginPassword("13900000002", "secret1")).error->message, "手机号或密码错误");
        const auto registered = run(api().registerAccount("13900000002", FakeService::smsCode, "secret1"));
        QVERIFY(!registered.value->value("token").toString().isEmpty());
        QVERIFY(registered.value->value("expiresAt").isString());
        // The password given at registration now signs in, which shows that the account was kept
        // and not just answered for.
        const auto signedIn = run(api().loginPassword("13900000002", "secret1"));
        const QString token = signedIn.value->value("token").toString();
        QVERIFY(!token.isEmpty());

        const auto me = run(api().withToken(token).me());
        // The type is checked, not the number, because a missing member would also read as 0.
        QVERIFY(me.value->value("user")["points"].isDouble());
        QCOMPARE(me.value->value("user")["tier"].toString(), "starter");
        // A token the service never gave out is refused, so the success above rests on the token
        // and not merely on having one.
        QCOMPARE(run(api().withToken("forged").me()).error->statusCode, std::optional(401));
    }

    void generationAndCollection()
    {
        const QString token = signIn();
        // The ratio 3:4 decides the size of the picture: 600 wide gives 600 / 3 * 4 = 800 high.
        const auto image = run(api().withToken(token).generateImage({{"prompt", "红色草帽 白底"},
                                                                     {"ratio", "3:4"},
                                                                     {"outputType", "poster"},
                                                                     {"batchIndex", 1},
                                                                     {"batchTotal", 1},
                                                                     {"productName", "草帽"}}));
        const QImage poster = imageOf(image.value->value("dataUrl").toString());
        // An undecodable answer is a null image of size 0 by 0, so this one comparison covers the
        // decoding too.
        QCOMPARE(poster.size(), QSize(600, 800));

        // The prompt carries the JSON shape it wants back. The last value() throws if the call
        // ended in an error, so the test cannot go on with an empty plan.
        const QString plan =
            run(api().withToken(token).aiText(R"(只返回 JSON：{"subject":"主体","modules":{"detailHero":"首屏"}})"))
                .value.value();
        const QJsonObject planned = QJsonDocument::fromJson(plan.toUtf8()).object();
        // Only the presence of text under the requested key matters here, not its wording.
        QVERIFY(!planned["modules"]["detailHero"].toString().isEmpty());

        const auto product = run(api().withToken(token).collectProductLink("https://detail.1688.com/offer/6543.html"));
        const QJsonArray photos = product.value->value("images").toArray();
        QVERIFY(!photos.isEmpty());
        // The photo link is fetched as the client would fetch it. A failed fetch becomes an empty
        // string, which imageOf turns into a null image, so the next line catches both cases.
        const auto photo = QCoro::waitFor(api().transport().fetchImageDataURL(photos.first().toString()));
        QVERIFY(!imageOf(photo.value_or(QString())).isNull());
        QVERIFY(product.value->value("sourceVideo").toString().startsWith("http"));
        // Without videos of their own, a video batch makes every row's video.
        service.fake().setSourceVideos(false);
        const auto plain = run(api().withToken(token).collectProductLink("https://detail.1688.com/offer/6543.html"));
        // Set back before the check, since a failing QVERIFY returns at once and would leave the
        // shared service without source videos.
        service.fake().setSourceVideos(true);
        QVERIFY(!plain.value->contains("sourceVideo"));

        // The reply names the task by three values, and the status calls below hand back all
        // three.
        const auto task = run(api().withToken(token).submitVideo(
            {{"prompt", "p"}, {"image", "data:image/png;base64,AA=="}, {"aspectRatio", "9:16"}}));
        // The first status request answers running and the second, otherwise identical, answers
        // succeeded. The order of the two calls is therefore part of the test, and no waiting is
        // needed between them.
        QCOMPARE(
            run(api().withToken(token).videoStatus(task.value->taskId, task.value->reqKey, task.value->generationId))
                .value->status,
            "running");
        const auto done =
            run(api().withToken(token).videoStatus(task.value->taskId, task.value->reqKey, task.value->generationId));
        QCOMPARE(done.value->status, "succeeded");
        // The finished task's link must lead to real bytes, so it is fetched as well.
        const auto clip = QCoro::waitFor(api().transport().fetchImageDataURL(done.value->videoUrl));
        // Takes what follows the first comma of the data URL, decodes it and looks for the RIFF
        // signature at the start. A failed fetch is caught by the first operand before clip is
        // dereferenced.
        QVERIFY(clip && QByteArray::fromBase64(clip->section(',', 1).toLatin1()).startsWith("RIFF"));
    }

    void ordersGoThroughThePaymentStates()
    {
        const QString token = signIn();
        // The balance is taken first and compared relatively later, because the account is shared
        // and its points need not start at a fixed number.
        const qint64 before = run(api().withToken(token).me()).value->value("user")["points"].toInteger();
        const auto created = run(api().withToken(token).createOrder("package", "pkg-600"));
        const QString id = created.value->value("order")["id"].toString();
        QVERIFY(!created.value->value("payment")["qrText"].toString().isEmpty());
        // An unknown package is refused. It must leave no order behind either, or the count of two
        // further down would be wrong.
        QCOMPARE(run(api().withToken(token).createOrder("package", "pkg-9")).error->statusCode, std::optional(400));

        // The states of the three polls are collected and compared together, so a failure shows
        // the whole sequence and not just the first wrong step.
        QStringList states;
        for (int poll = 0; poll < 3; ++poll) {
            // Asking for the status is what the test does to move the payment on: not paid, then
            // paying, then paid at the third request.
            const auto status = run(api().withToken(token).orderStatus(id));
            states << status.value->value("payment")["tradeState"].toString() + "/"
                    + status.value->value("order")["status"].toString();
        }
        QCOMPARE(states, (QStringList{"NOTPAY/pending", "USERPAYING/pending", "SUCCESS/paid"}));
        // The paid order adds 300 points. With a balance of 1000 before, for example, 1300 is
        // expected now.
        QCOMPARE(run(api().withToken(token).me()).value->value("user")["points"].toInteger(), before + 300);
        // An order that is already paid cannot be paid again; the answer is the conflict status
        // 409.
        QCOMPARE(run(api().withToken(token).payOrder(id)).error->statusCode, std::optional(409));

        // This order is never polled, so it is still open when it is cancelled.
        const auto other = run(api().withToken(token).createOrder("tier", "pro"));
        const QString otherId = other.value->value("order")["id"].toString();
        QCOMPARE(run(api().withToken(token).cancelOrder(otherId)).value->value("order")["status"].toString(),
                 "cancelled");

        const auto summary = run(api().withToken(token).billingSummary());
        const QJsonArray orders = summary.value->value("orders").toArray();
        // Two orders in total, the refused package not among them. Another test that orders from
        // this account before this one would break the count.
        QCOMPARE(orders.size(), 2);
        // The newest order comes first: the cancelled one at 0, the paid one at 1.
        QCOMPARE(orders.at(0)["id"].toString(), otherId);
        QCOMPARE(orders.at(1)["status"].toString(), "paid");
        // The first ledger entry is the credit of the paid package; the cancelled order put
        // nothing before it.
        QCOMPARE(summary.value->value("ledger").toArray().first()["change"].toInteger(), 300);
        QCOMPARE(run(api().withToken("forged").orderStatus(id)).error->statusCode, std::optional(401));
    }

    void updateEndpointComparesVersions()
    {
        // Sets the release that the requests below are compared with: version 0.2.0, build 7.
        service.fake().setLatestRelease("0.2.0", "7");
        // The caller's build 9 is higher than the offered 7, yet its version 0.1.0 is lower than
        // 0.2.0. An update is offered, so the version decides before the build does.
        const auto older = run(
            api().transport().request("/client/update?platform=linux&version=0.1.0&build=9", "GET", std::nullopt, {}));
        QCOMPARE(older.value->value("updateAvailable").toBool(), true);
        QCOMPARE(older.value->value("latestBuild").toString(), "7");
        QCOMPARE(older.value->value("required").toBool(), false);
        // Equal version and equal build: nothing to offer.
        const auto same = run(
            api().transport().request("/client/update?platform=linux&version=0.2.0&build=7", "GET", std::nullopt, {}));
        QCOMPARE(same.value->value("updateAvailable").toBool(), false);

        // The reverse of the first case: build 0 is below the caller's 7, but 0.3.0 is above
        // 0.2.0. The third argument marks the release as required.
        service.fake().setLatestRelease("0.3.0", "0", true);
        const auto required = run(
            api().transport().request("/client/update?platform=linux&version=0.2.0&build=7", "GET", std::nullopt, {}));
        QCOMPARE(required.value->value("required").toBool(), true);

        // The download link it names is served.
        std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> download(ServiceTransport::networkManager()->get(
            QNetworkRequest(QUrl(required.value->value("downloadUrl").toString()))));
        // The wait runs the event loop, without which the reply would never finish.
        QTRY_VERIFY(download->isFinished());
        QCOMPARE(download->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // The file served belongs to the release just set, not to the earlier 0.2.0.
        QVERIFY(QString::fromUtf8(download->readAll()).contains("0.3.0"));
    }

    // A request announcing a body over the limit is answered 413 as soon as
    // its head is in, unread; the connection closes once the body has gone
    // by, so that the client reads the answer instead of a reset.
    void requestBodiesAreBounded()
    {
        // A small limit lets a body of a few bytes over 1 KiB do for the test.
        service.setMaxBodyBytes(1024);
        // The guard restores the limit on every way out, including the early return of a failed
        // check.
        const auto cleanup = qScopeGuard([&] { service.setMaxBodyBytes(StandInService::defaultMaxBodyBytes); });
        // Empties the record, so that the check for no requests below speaks of this test alone.
        service.clearRequests();
        // Writes the request head by hand, because the length it announces has to differ from what
        // is sent, or be no length at all.
        const auto head = [](const QByteArray &length) {
            return "POST /mavelo-api/auth/sms/send HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + length
                + "\r\n\r\n";
        };
        {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, service.port());
            QVERIFY(socket.waitForConnected(5000));
            // One byte over the limit of 1024, and none of the body yet.
            socket.write(head("1025"));
            QByteArray answer;
            // The expression is evaluated again on each try, so the pieces add up in answer until
            // the end of the error page is in.
            QTRY_VERIFY((answer += socket.readAll()).contains("</html>"));
            QVERIFY2(answer.startsWith("HTTP/1.1 413 "), answer.constData());
            // The service still waits for the 1025 announced bytes, so the connection must be open
            // at this point.
            QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
            // Exactly the announced length: with its last byte the body has gone by and the close
            // is due.
            socket.write(QByteArray(1025, 'x'));
            QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        }
        // A length that is none: answered and closed at once.
        for (const QByteArray &length : {QByteArray("-1"), QByteArray("99999999999999999999")}) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, service.port());
            QVERIFY(socket.waitForConnected(5000));
            // No body follows. The second value has twenty digits and does not fit 64 bits, so
            // there is no length that the service could count down.
            socket.write(head(length));
            QByteArray answer;
            // The comma operator reads first and tests the state second, so that the answer is
            // collected while the close is awaited.
            QTRY_VERIFY((answer += socket.readAll(), socket.state() == QAbstractSocket::UnconnectedState));
            answer += socket.readAll();
            QVERIFY2(answer.startsWith("HTTP/1.1 413 "), answer.constData());
        }
        // The client, sending megabytes over the limit, reads the refusal.
        const auto refused = run(api().transport().request("/auth/sms/send", "POST",
                                                           QJsonObject{{"phone", QString(4 * 1024 * 1024, u'1')}}, {}));
        QVERIFY(refused.error);
        QCOMPARE(refused.error->statusCode, std::optional<int>(413));
        // None of the refused requests was recorded, neither those from the sockets nor the one
        // from the client.
        QVERIFY(service.requests().isEmpty());

        // At the limit the request is read and answered.
        const QByteArray body = R"({"phone":"13800000000"})" + QByteArray(1024 - 23, ' ');
        QCOMPARE(body.size(), 1024);
        const auto sent =
            run(api().transport().request("/auth/sms/send", "POST", QJsonDocument::fromJson(body).object(), {}));
        QVERIFY(sent.value);
    }

    // A body that comes in many pieces is read whole, a client that asks
    // first is told to go on; a service that keeps no requests still tells
    // each as it comes.
    void bodyInPiecesIsReadWhole()
    {
        // A service of its own, since the setting not to keep requests would disturb the tests
        // that look at the shared one's record.
        StandInService quiet;
        quiet.setKeepRequests(false);
        QVERIFY(quiet.start());
        // Holds copies of what the signal delivers, the only place to look when the service keeps
        // nothing itself.
        QList<StandInService::Request> told;
        connect(&quiet, &StandInService::requestReceived, this,
                [&told](const StandInService::Request &request) { told.append(request); });
        // The different last three bytes, in a body of 300003, make a lost or misplaced tail
        // visible.
        QByteArray body(300 * 1000, 'b');
        body.append("end");
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quiet.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST /files/none HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n");
        // Asked first, the service says to go on before any of the body.
        QByteArray answer;
        // Compared whole and not by its beginning, so a final answer sent too early would fail
        // here.
        QTRY_COMPARE(answer += socket.readAll(), QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
        // After these ten bytes 299993 remain: 42 pieces of 7000 and a last one of 5993, which
        // mid() cuts to what is left.
        socket.write(body.left(10));
        for (qsizetype at = 10; at < body.size(); at += 7000) {
            // Waits until the previous piece has left the socket's buffer; otherwise the pieces
            // would pile up there and could go out as one.
            QTRY_VERIFY(socket.bytesToWrite() == 0);
            socket.write(body.mid(at, 7000));
        }
        QTRY_COMPARE(told.size(), 1);
        // Sizes first, because a mismatch there is readable. The contents are compared with
        // QVERIFY, which does not print 300 KB.
        QCOMPARE(told.first().body.size(), body.size());
        QVERIFY(told.first().body == body);
        QVERIFY(quiet.requests().isEmpty());
    }

    // A held reply is sent only on release, after any answered meanwhile; a
    // release of one answers the first held.
    void heldRepliesWaitForRelease()
    {
        // An ordinary reply with the held flag set: the service takes the request in but keeps the
        // answer back.
        StandInService::Reply held = StandInService::Reply::json(200, {{"held", true}});
        held.held = true;
        service.script("/held", held);
        service.script("/plain", StandInService::Reply::json(200, {}));
        // The replies are deleted through deleteLater, the way Qt asks for network replies to be
        // deleted.
        const auto get = [&](const char *path) {
            return std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater>(
                ServiceTransport::networkManager()->get(QNetworkRequest(QUrl(service.url(path)))));
        };
        auto first = get("/held");
        auto second = get("/held");
        // Both held requests must have arrived before the plain one is sent; only then does its
        // answer show that it went past them.
        QTRY_COMPARE(service.requestsTo("/held").size(), 2);
        auto plain = get("/plain");
        QTRY_VERIFY(plain->isFinished());
        QVERIFY(!first->isFinished() && !second->isFinished());
        QCOMPARE(service.heldCount(), 2);

        // Releases one of two. The count drops at once, while the reply itself still has to
        // travel, hence the waiting check for it.
        service.releaseHeld(1);
        QCOMPARE(service.heldCount(), 1);
        QTRY_VERIFY(first->isFinished());
        QVERIFY(!second->isFinished());
        // Without a number it releases what is still held, here the second reply.
        service.releaseHeld();
        QCOMPARE(service.heldCount(), 0);
        QTRY_VERIFY(second->isFinished());
        for (QNetworkReply *reply : {first.get(), second.get()}) {
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            // Holding back changes neither the status nor the body of the scripted reply.
            QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object(), QJsonObject({{"held", true}}));
        }
        // The scripts belong to the shared service and would otherwise answer for these paths in
        // later tests.
        service.clearScripts();
    }

    void executableServesAlone()
    {
        // A separate program makes the request, so that neither end of the conversation runs in
        // this process.
        const QString curl = QStandardPaths::findExecutable("curl");
        QVERIFY2(!curl.isEmpty(), "curl is needed (tools/install-deps.sh installs it)");
        quint16 port = 0;
        {
            // Listening without a port number lets the system choose a free one. The block closes
            // the probe again before the executable is started on that port.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        QProcess standIn;
        standIn.start(STAND_IN_SERVICE_EXE, {"--port", QString::number(port)});
        QVERIFY(standIn.waitForStarted());
        QByteArray banner;
        // What is read is gone from the process's buffer, so it is added up. The request has to
        // wait for the banner, since the service may not listen before it.
        QTRY_VERIFY2_WITH_TIMEOUT((banner += standIn.readAllStandardOutput()).contains("MAVELO_SERVICE_ROOT="),
                                  standIn.readAllStandardError().constData(), 20000);

        QProcess request;
        request.start(curl,
                      {"-s", "-X", "POST", "-H", "Content-Type: application/json", "-d", R"({"phone":"13800000000"})",
                       QStringLiteral("http://127.0.0.1:%1/mavelo-api/auth/sms/send").arg(port)});
        QVERIFY(request.waitForFinished(20000));
        const QJsonObject reply = QJsonDocument::fromJson(request.readAllStandardOutput()).object();
        // Ended before the comparison, which may return early and leave a running process to the
        // destructor.
        standIn.kill();
        standIn.waitForFinished();
        QCOMPARE(reply.value("devCode").toString(), FakeService::smsCode);
    }

    // --record FILE appends each request as a line of JSON, its body last and
    // byte for byte as QJsonDocument writes the body read as UTF-8, whatever
    // bytes it holds; a body longer than --record-bodies-up-to BYTES is left
    // out, its length kept.
    void executableRecordsEachRequest()
    {
        // Declared before the process, so that the directory is removed only after the process has
        // been destroyed.
        const QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("requests.jsonl"));
        QProcess standIn;
        // Port 0 leaves the choice to the system; the real address is read from the banner.
        standIn.start(STAND_IN_SERVICE_EXE, {"--port", "0", "--record", record, "--record-bodies-up-to", "4096"});
        QVERIFY(standIn.waitForStarted());
        // Created after the process and the directory, so it runs first when the test is left,
        // even by a failed check, and the recording stops before its directory goes.
        const auto stop = qScopeGuard([&] {
            standIn.kill();
            standIn.waitForFinished();
        });
        QByteArray banner;
        QTRY_VERIFY2_WITH_TIMEOUT((banner += standIn.readAllStandardOutput()).contains("MAVELO_SERVICE_ROOT="),
                                  standIn.readAllStandardError().constData(), 20000);
        // The 20 is the length of the text searched for. What follows it is taken to the end, so
        // the root has to be the last thing in the banner; trimmed() drops the line break.
        const QString root = QString::fromUtf8(banner.mid(banner.indexOf("MAVELO_SERVICE_ROOT=") + 20)).trimmed();

        const struct
        {
            const char *name;
            // Literals end at their first zero byte when they become a QByteArray. One of them is
            // split before a "b" because a hex escape would take that letter in as a further
            // digit.
            QByteArray body;
        } cases[] = {
            {"empty", QByteArray()},
            {"quotes and backslashes", "{\"a\":\"b\\\"c\\\\d\"} \\u0041 \\"},
            {"every control character",
             [] {
                 // Built in a loop because the 32 characters start with zero, where a literal
                 // would already end. They include the line feed, which must not break the record
                 // into two lines.
                 QByteArray controls;
                 for (char c = 0; c < 0x20; ++c)
                     controls += c;
                 return controls;
             }()},
            {"DEL and C1 controls", "\x7f\xc2\x80\xc2\x9f"},
            {"line and paragraph separators",
             "a\xe2\x80\xa8"
             "b\xe2\x80\xa9"},
            {"outside the BMP, and CJK", "\xf0\x9f\x98\x80 \xe8\x8d\x89\xe5\xb8\xbd"},
            {"byte order mark at the start", "\xef\xbb\xbf{}"},
            {"byte order mark inside", "{\xef\xbb\xbf}"},
            {"a lone continuation byte", "ab\x80\"cd"},
            {"an encoded surrogate", "\xed\xa0\x80"},
            {"cut short", "ok \xe2\x82"},
            {"not UTF-8, byte order mark at the start", "\xef\xbb\xbf\xff"},
            {"as long as may be kept", QByteArray(4096, '"')},
            {"longer than may be kept", QByteArray(4097, 'x')},
        };
        QNetworkAccessManager network;
        // Each request is finished before the next is sent, so line i of the record belongs to
        // case i.
        for (const auto &each : cases) {
            QNetworkRequest request(QUrl(root + QStringLiteral("/record-check")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            // The reply's status is not looked at: what counts is that the request was recorded,
            // whatever the answer to the path.
            std::unique_ptr<QNetworkReply> reply(network.post(request, each.body));
            QTRY_VERIFY2(reply->isFinished(), each.name);
        }

        // Reads the file anew on each call. While it cannot be opened the list is empty, so the
        // waiting comparison simply tries again.
        const auto recorded = [&] {
            QFile file(record);
            return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
        };
        // One more than the cases, since splitting a text that ends in a line feed gives an empty
        // last piece: 14 cases make 15 pieces.
        QTRY_COMPARE(recorded().size(), qsizetype(std::size(cases)) + 1);
        const QList<QByteArray> lines = recorded();
        QCOMPARE(lines.last(), QByteArray());
        for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
            const auto &each = cases[i];
            QJsonParseError error;
            const QJsonObject line = QJsonDocument::fromJson(lines.at(i), &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(each.name + (": " + error.errorString())));
            QCOMPARE(line.value("method").toString(), QStringLiteral("POST"));
            QVERIFY2(line.value("path").toString().endsWith(QStringLiteral("/record-check")), each.name);
            // The limit counts the bytes received, not those written. The 4096 quotes are kept
            // although escaping doubles them to 8192; the body of 4097 bytes is left out.
            const bool leftOut = each.body.size() > 4096;
            // A JSON document needs an array or object at its top, so the text is wrapped in an
            // array of one and the brackets are cut off below. An empty body gives [""], of which
            // "" remains.
            const QByteArray written = QJsonDocument(QJsonArray{leftOut ? QString() : QString::fromUtf8(each.body)})
                                           .toJson(QJsonDocument::Compact);
            // Comparing the raw end of the line checks both that the body is the last member and
            // how it is escaped, which parsing would hide.
            QVERIFY2(lines.at(i).endsWith("\"body\":" + written.mid(1, written.size() - 2) + '}'), each.name);
            // The member is there only for a body left out, with its length, 4097; otherwise it
            // must be missing, not null or 0.
            QVERIFY2(line.value("bodyLeftOut")
                         == (leftOut ? QJsonValue(each.body.size()) : QJsonValue(QJsonValue::Undefined)),
                     each.name);
        }
    }

    void executableRefusesABadBodyLimit_data()
    {
        // The %1 in the rows stands for the record file, whose directory exists only once the test
        // itself runs.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("without --record") << QStringList{"--record-bodies-up-to", "10"};
        QTest::newRow("negative") << QStringList{"--record", "%1", "--record-bodies-up-to", "-1"};
        // Plain digits are required: 1e6 is refused although it can be read as a number.
        QTest::newRow("not a number") << QStringList{"--record", "%1", "--record-bodies-up-to", "1e6"};
        QTest::newRow("too large") << QStringList{"--record", "%1", "--record-bodies-up-to", "99999999999999999999"};
    }
    void executableRefusesABadBodyLimit()
    {
        QFETCH(QStringList, arguments);
        const QTemporaryDir dir;
        // Changes the rows that contain %1; the row without --record passes through as it is.
        arguments.replaceInStrings(QStringLiteral("%1"), dir.filePath(QStringLiteral("requests.jsonl")));
        QProcess standIn;
        standIn.start(STAND_IN_SERVICE_EXE, QStringList{"--port", "0"} + arguments);
        // A process that accepted the limit would go on serving and run into this timeout, so the
        // refusal shows in the process ending by itself.
        QVERIFY(standIn.waitForFinished(20000));
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(standIn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(standIn.exitCode(), 2);
        // The message must name the option at fault, for the row without --record as well.
        QVERIFY(standIn.readAllStandardError().contains("--record-bodies-up-to"));
    }

    // --offer-update VERSION [--required] lets a person try the update alerts.
    void executableOffersAnUpdate_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("required");
        // Without --required the update is offered but not forced.
        QTest::newRow("new release") << QStringList{"--offer-update", "9.0.0"} << false;
        QTest::newRow("required release") << QStringList{"--offer-update", "9.0.0", "--required"} << true;
    }

    void executableOffersAnUpdate()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, required);
        QProcess standIn;
        // The rows give no port, so the address is known only from the banner.
        standIn.start(STAND_IN_SERVICE_EXE, arguments);
        QVERIFY(standIn.waitForStarted());
        QByteArray banner;
        QTRY_VERIFY2_WITH_TIMEOUT((banner += standIn.readAllStandardOutput()).contains("MAVELO_SERVICE_ROOT="),
                                  standIn.readAllStandardError().constData(), 20000);
        const QString root = QString::fromUtf8(banner.mid(banner.indexOf("MAVELO_SERVICE_ROOT=") + 20)).trimmed();
        // Asks as version 1.0.0, which is below the offered 9.0.0.
        const auto offer = run(ServiceTransport(root).request("/client/update?platform=linux&version=1.0.0&build=5",
                                                              "GET", std::nullopt, {}));
        standIn.kill();
        standIn.waitForFinished();
        // Checked first, because the lines below dereference the value.
        QVERIFY(offer.value);
        QCOMPARE(offer.value->value("updateAvailable").toBool(), true);
        QCOMPARE(offer.value->value("latestVersion").toString(), "9.0.0");
        QCOMPARE(offer.value->value("required").toBool(), required);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
MAVELO_TEST_MAIN(TestStandInService)
#include "tst_standinservice.moc"
