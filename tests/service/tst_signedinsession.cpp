#include "TestSupport.h"
#include "service/Outcome.h"
#include "service/SignedInSession.h"

#include "StandInService.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>

#include <stdexcept>

using Reply = StandInService::Reply;

Q_DECLARE_METATYPE(std::exception_ptr)

// The seller's session: read once from the session file when it is made, kept
// in step with the file by signing in and out, and the only source of the
// token its clients send. And the one rule for the text of a failed call.
class TestSignedInSession : public QObject
{
    Q_OBJECT

    StandInService service;

    static QString sessionPath() { return *AuthStore::sessionFilePath(); }
    // The bearer the stand-in saw on the last request.
    QByteArray lastBearer() const { return service.requests().last().header("authorization"); }

private slots:
    void initTestCase()
    {
        QVERIFY(service.startAsServiceRoot());
        service.scriptApi(QStringLiteral("/me"), Reply::json(200, {{"user", QJsonObject()}}));
    }
    void init()
    {
        QFile::remove(sessionPath());
        service.clearRequests();
    }

    void madeFromTheSessionFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("token") << QByteArray(R"({"token":"stored","expiresAt":"","user":null})") << true;
        QTest::newRow("empty token") << QByteArray(R"({"token":""})") << false;
        QTest::newRow("token not a text") << QByteArray(R"({"token":5})") << false;
        QTest::newRow("no file") << QByteArray() << false;
    }
    void madeFromTheSessionFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, signedIn);
        if (!file.isEmpty()) {
            QFile raw(sessionPath());
            QVERIFY(raw.open(QIODevice::WriteOnly | QIODevice::Truncate));
            raw.write(file);
        }
        const SignedInSession session;
        QCOMPARE(session.signedIn(), signedIn);
        QCOMPARE(session.client().has_value(), signedIn);
        if (signedIn) {
            QCoro::waitFor(session.client()->me());
            QCOMPARE(lastBearer(), QByteArray("Bearer stored"));
        }
    }

    // Read once: a file changed behind the running client's back changes
    // nothing; signing in and out changes both.
    void signInAndOutKeepTheFileInStep()
    {
        SignedInSession session;
        QSignalSpy changed(&session, &SignedInSession::signedInChanged);
        AuthStore().write(QStringLiteral("elsewhere"), QString());
        QVERIFY(!session.signedIn());

        session.signIn(QStringLiteral("tok-1"), QStringLiteral("2099-01-01T00:00:00Z"), QJsonObject{{"id", 7}});
        QVERIFY(session.signedIn());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(
            AuthStore().read(),
            (QJsonObject{{"token", "tok-1"}, {"expiresAt", "2099-01-01T00:00:00Z"}, {"user", QJsonObject{{"id", 7}}}}));
        const std::optional<BackendClient> client = session.client();
        QVERIFY(client);

        AuthStore().clear();
        QCoro::waitFor(session.client()->me());
        QCOMPARE(lastBearer(), QByteArray("Bearer tok-1"));

        session.signOut();
        QVERIFY(!session.signedIn());
        QVERIFY(!session.client());
        QCOMPARE(changed.size(), 2);
        QVERIFY(!QFile::exists(sessionPath()));
        // A client handed out before keeps the token it was bound to.
        QCoro::waitFor(client->me());
        QCOMPARE(lastBearer(), QByteArray("Bearer tok-1"));
    }

    void failureText_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("service message") << std::make_exception_ptr(BackendError("余额不足", 402)) << "余额不足";
        QTest::newRow("transport failure")
            << std::make_exception_ptr(BackendError("网络请求失败：timeout")) << "网络请求失败：timeout";
        QTest::newRow("empty service message")
            << std::make_exception_ptr(BackendError(QString(), 400)) << "取消订单失败";
        QTest::newRow("another failure") << std::make_exception_ptr(std::runtime_error("x")) << "取消订单失败";
    }
    void failureText()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, shown);
        const auto failing = [](std::exception_ptr failure) -> QCoro::Task<QJsonObject> {
            std::rethrow_exception(failure);
            co_return QJsonObject();
        };
        const Outcome<QJsonObject> outcome = QCoro::waitFor(settle(failing(failure)));
        QVERIFY(!outcome.value);
        QCOMPARE(outcome.failureText(QStringLiteral("取消订单失败")), shown);
    }
};

MAVELO_TEST_MAIN(TestSignedInSession)
#include "tst_signedinsession.moc"
