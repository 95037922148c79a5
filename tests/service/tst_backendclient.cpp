#include "TestSupport.h"
#include "service/BackendClient.h"

#include "StandInService.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>

using Reply = StandInService::Reply;

namespace {

// The outcome of one awaited client call: its value or its BackendError.
template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::optional<BackendError> error;
};

template<typename T>
QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const BackendError &error) {
        outcome.error = error;
    }
    co_return outcome;
}

// QCoro 0.8's waitFor never returns when the task throws, so the error is
// caught inside a coroutine first.
template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class TestBackendClient : public QObject
{
    Q_OBJECT

    StandInService service;

private slots:
    void initTestCase()
    {
        QVERIFY(service.start());
        service.useAsServiceRoot();
    }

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
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");

        QTest::newRow("empty error text wins") << Reply::json(400, {{"error", ""}, {"message", "m"}}) << false
                                               << QJsonObject() << "" << 400;
        QTest::newRow("numeric error skipped") << Reply::json(422, {{"error", 5}, {"message", "m"}}) << false
                                               << QJsonObject() << "m" << 422;
        QTest::newRow("html error page") << Reply::raw(500, "<html><body>oops</body></html>", "text/html") << false
                                         << QJsonObject() << "服务请求失败(500)" << 500;
        QTest::newRow("null members") << Reply::json(502, {{"error", QJsonValue::Null}, {"message", 3}}) << false
                                       << QJsonObject() << "服务请求失败(502)" << 502;
        QTest::newRow("401 like any status") << Reply::json(401, {{"message", "登录已过期"}}) << false << QJsonObject()
                                             << "登录已过期" << 401;
        QTest::newRow("204 no body") << Reply::raw(204, {}, {}) << true << QJsonObject() << "" << 0;
        QTest::newRow("200 array") << Reply::raw(200, "[1,2]", "application/json") << true << QJsonObject() << ""
                                   << 0;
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
        const auto outcome = run(BackendClient().request("/probe", "POST", QJsonObject{{"a", 1}}, "T"));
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
        QTest::newRow("timeout") << Reply::hanging();
    }

    void transportFailures()
    {
        QFETCH(Reply, reply);
        service.scriptApi("/probe", reply);
        const auto outcome = run(BackendClient().request("/probe", "GET", std::nullopt, {}, 1));
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->message.startsWith("网络请求失败："), qPrintable(outcome.error->message));
        QVERIFY(outcome.error->message.size() > QString("网络请求失败：").size());
        QCOMPARE(outcome.error->statusCode, std::nullopt);
    }

    void closedPortIsATransportFailure()
    {
        StandInService closed;
        QVERIFY(closed.start());
        const QString root = closed.root();
        closed.stop();
        const auto outcome = run(BackendClient(root).me("T"));
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->message.startsWith("网络请求失败："), qPrintable(outcome.error->message));
        QCOMPARE(outcome.error->statusCode, std::nullopt);
    }

    void headersFollowTheToken()
    {
        service.scriptApi("/me", Reply::json(200, {{"user", QJsonObject{{"points", 5}}}}));
        const auto signedIn = run(BackendClient().me("T"));
        QCOMPARE(signedIn.value->value("user")["points"].toInt(), 5);
        const auto sent = service.requests().last();
        QCOMPARE(sent.method, "GET");
        QCOMPARE(sent.path, "/mavelo-api/me");
        QCOMPARE(sent.header("content-type"), "application/json");
        QCOMPARE(sent.header("authorization"), "Bearer T");
        QVERIFY(sent.body.isEmpty());

        run(BackendClient().me(""));
        const auto anonymous = service.requests().last();
        QCOMPARE(anonymous.header("content-type"), "application/json");
        QVERIFY(!anonymous.hasHeader("authorization"));
    }

    void signInEndpointsSendTheirMembersWithoutToken_data()
    {
        QTest::addColumn<std::function<QCoro::Task<QJsonObject>()>>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");
        const BackendClient client;
        QTest::newRow("sms send") << std::function([client] { return client.smsSend("13800000000"); })
                                  << QByteArray("/mavelo-api/auth/sms/send") << QJsonObject{{"phone", "13800000000"}};
        QTest::newRow("password") << std::function([client] { return client.loginPassword("1", "p w"); })
                                  << QByteArray("/mavelo-api/auth/login/password")
                                  << QJsonObject{{"phone", "1"}, {"password", "p w"}};
        QTest::newRow("sms login") << std::function([client] { return client.loginSms("1", "123456"); })
                                   << QByteArray("/mavelo-api/auth/login/sms")
                                   << QJsonObject{{"phone", "1"}, {"code", "123456"}};
        QTest::newRow("register") << std::function([client] { return client.registerAccount("1", "2", "3"); })
                                  << QByteArray("/mavelo-api/auth/register")
                                  << QJsonObject{{"phone", "1"}, {"code", "2"}, {"password", "3"}};
    }

    void signInEndpointsSendTheirMembersWithoutToken()
    {
        QFETCH(std::function<QCoro::Task<QJsonObject>()>, call);
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);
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
};

MAVELO_TEST_MAIN(TestBackendClient)
#include "tst_backendclient.moc"
