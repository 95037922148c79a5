#include "TestSupport.h"

#include "StandInService.h"
#include "signin/LoginModel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <qt6keychain/keychain.h>

namespace {

// A Secret Service that takes every call and answers none until released: a
// keyring that hangs (locked, waiting on a prompt, stuck).
class HungSecretService : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        held.append(message);
        return true;
    }

    // Answers every held call with a failure.
    void release(const QDBusConnection &bus)
    {
        for (const QDBusMessage &message : std::exchange(held, {}))
            bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                              QStringLiteral("released")));
    }

    QList<QDBusMessage> held;
};

}

// Signing in never waits on the Secret Service: on a private session bus
// whose Secret Service never answers, a password sign-in that remembers the
// pair still enters the workbench.
class TestSignInSlowKeychain : public QObject
{
    Q_OBJECT

    QProcess bus;
    QDBusConnection connection{QString()};
    HungSecretService secrets;
    StandInService service;

private slots:
    void initTestCase()
    {
        // Before anything in this process opens the session bus.
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        connection = QDBusConnection::connectToBus(address, QStringLiteral("hung-secrets"));
        QVERIFY(connection.isConnected());
        QVERIFY(connection.registerVirtualObject(QStringLiteral("/"), &secrets, QDBusConnection::SubPath));
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.secrets")));

        QVERIFY(service.startAsServiceRoot());
    }

    void passwordSignInDoesNotWaitForTheKeychain()
    {
        LoginModel model;
        model.setTab(LoginModel::Tab::Pwd);
        model.setPhone(QStringLiteral("13800138000"));
        model.setPassword(QStringLiteral("mavelo123"));
        model.setRememberPwd(true);
        int entered = 0;
        connect(&model, &LoginModel::signedIn, this, [&] { ++entered; });
        model.submit();
        QTRY_COMPARE(entered, 1);
        QCOMPARE(model.loading(), false);
        QCOMPARE(model.toast(), QStringLiteral("登录成功，正在进入工作台…"));
        // The keychain is asked all the same; it answers nothing meanwhile.
        QTRY_VERIFY(!secrets.held.isEmpty());
    }

    void cleanupTestCase()
    {
        // Let every keychain job end before the process does: each call it
        // still makes is answered, until no job is left (they run as children
        // of the application).
        QVERIFY(QTest::qWaitFor(
            [&] {
                secrets.release(connection);
                return QCoreApplication::instance()->findChildren<QKeychain::Job *>().isEmpty();
            },
            30000));
        QDBusConnection::disconnectFromBus(QStringLiteral("hung-secrets"));
        bus.terminate();
        bus.waitForFinished();
    }
};

MAVELO_TEST_MAIN(TestSignInSlowKeychain)
#include "tst_signinslowkeychain.moc"
