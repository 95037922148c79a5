/*
 * Checks how AuthStore keeps the remembered phone and password in the desktop's Secret Service,
 * and that the password ends up in no file. Tests save and read through AuthStore, then look past
 * it: over D-Bus at the items stored, and on disk for the password's bytes. The program runs in
 * two modes chosen by an environment variable. Normally it needs a Secret Service on the session
 * bus; the last test starts the program again in the other mode, without one.
 */
#include "TestSupport.h"
#include "service/AuthStore.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDirIterator>
#include <QJsonDocument>
#include <QProcess>
#include <qt6keychain/keychain.h>

namespace {

// Writes the remembered-sign-in item directly, as a damaged or foreign client would.
QCoro::Task<> writeRawItem(QByteArray data)
{
    // No delete is needed: a QtKeychain job deletes itself once it has finished.
    auto *job = new QKeychain::WritePasswordJob(QString::fromLatin1(AuthStore::keychainService));
    job->setKey(QString::fromLatin1(AuthStore::keychainAccount));
    job->setBinaryData(data);
    // The wait is set up before start(), so the signal cannot come before anyone listens for it.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

// Paths of the Secret Service items of the remembered sign-in (QtKeychain
// keeps the service under "server" and the account under "user").
QList<QDBusObjectPath> secretItems()
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "SearchItems");
    // Sent as a{ss}, the type SearchItems takes. QtDBus can marshal this map only after
    // initTestCase() has registered it.
    QMap<QString, QString> attributes;
    attributes.insert("server", QString::fromLatin1(AuthStore::keychainService));
    attributes.insert("user", QString::fromLatin1(AuthStore::keychainAccount));
    call << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    QList<QDBusObjectPath> items;
    // The reply holds two lists, the unlocked items and the locked ones. Joining them counts an
    // item whatever its state.
    for (const QVariant &list : reply.arguments())
        items += qdbus_cast<QList<QDBusObjectPath>>(list);
    return items;
}

// Every file below `root` whose bytes contain `needle`.
QStringList filesHolding(const QString &root, const QByteArray &needle)
{
    QStringList found;
    // Without Hidden, dot files and all that lies in dot directories would be missed, and programs
    // keep much of their data there.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

bool expectNoSecretService()
{
    // Only the variable's presence counts; an empty value switches the mode too.
    return qEnvironmentVariableIsSet("MAVELO_EXPECT_NO_SECRET_SERVICE");
}

} // namespace

class TestRememberedLogin : public QObject
{
    Q_OBJECT

    const AuthStore store;

    std::optional<RememberedLogin> readBack() { return QCoro::waitFor(store.readRemembered()); }

private slots:
    void initTestCase()
    {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        if (expectNoSecretService())
            return;
        // interface() is null when there is no session bus, so it is tested before use. Only a
        // service already running counts, not one the bus could start on demand.
        if (!QDBusConnection::sessionBus().interface()
            || !QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.secrets"))
            QFAIL("no Secret Service on the session bus: run the tests through tools/with-secret-service.sh");
    }

    void init()
    {
        // QtTest calls this before each function and each data row, with the coming function's
        // name already set; a skip here skips that function's body.
        if (expectNoSecretService() && QString(QTest::currentTestFunction()) != "withoutSecretService")
            QSKIP("this run has no Secret Service");
        // Items outlive a test, and even the program, so each one starts by removing what is
        // there.
        QCoro::waitFor(store.clearRemembered());
    }

    void savingTwiceKeepsOneItemWithTheSecondPair()
    {
        QCoro::waitFor(store.saveRemembered("13800000001", "first-secret"));
        QCoro::waitFor(store.saveRemembered("13800000002", "second-secret"));
        const auto remembered = readBack();
        QVERIFY(remembered);
        QCOMPARE(remembered->phone, "13800000002");
        QCOMPARE(remembered->password, "second-secret");
        // readBack() shows one pair however many items there are; only the count tells an item
        // replaced from a second one added.
        QCOMPARE(secretItems().size(), 1);
    }

    void clearingRemovesTheItemAndMayRepeat()
    {
        QCoro::waitFor(store.saveRemembered("13800000001", "secret"));
        QCoro::waitFor(store.clearRemembered());
        // Nothing is left to remove this time, and the call must still finish normally.
        QCoro::waitFor(store.clearRemembered());
        QCOMPARE(readBack(), std::nullopt);
        QCOMPARE(secretItems().size(), 0);
    }

    void damagedItemsReadAsNothing_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty password") << QByteArray(R"({"phone":"13800000001","password":""})");
        // A number is not turned into text: the phone must be a JSON string.
        QTest::newRow("numeric phone") << QByteArray(R"({"phone":13800000001,"password":"pw"})");
        QTest::newRow("missing phone") << QByteArray(R"({"password":"pw"})");
        QTest::newRow("array") << QByteArray(R"(["13800000001","pw"])");
        QTest::newRow("not json") << QByteArray("13800000001:pw");
    }

    void damagedItemsReadAsNothing()
    {
        QFETCH(QByteArray, data);
        // Written past AuthStore, since saveRemembered() takes a phone and a password and leaves
        // no way to store these shapes.
        QCoro::waitFor(writeRawItem(data));
        QCOMPARE(readBack(), std::nullopt);
    }

    void thePasswordReachesNoFile()
    {
        const QByteArray password = "Plain-Text-Marker-5Xq";
        QCoro::waitFor(store.saveRemembered("13800000003", QString::fromLatin1(password)));
        // Shows first that the password really was kept; with nothing stored, the search below
        // would find nothing either and prove little.
        const auto remembered = readBack();
        QVERIFY(remembered);
        QCOMPARE(remembered->password, password);
        QStringList roots{TestSupport::homePath()};
        // A keyring with a home of its own keeps its files outside the test's home, so that tree
        // is searched as well.
        if (qEnvironmentVariableIsSet("MAVELO_KEYRING_HOME"))
            roots << qEnvironmentVariable("MAVELO_KEYRING_HOME");
        for (const QString &root : roots)
            QCOMPARE(filesHolding(root, password), QStringList());
    }

    // With the session bus pointed nowhere nothing is kept, in no file. The
    // run beside the Secret Service runs this function again in a child
    // program whose session bus is nowhere, and that child checks it.
    void withoutSecretService()
    {
        if (!expectNoSecretService()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Tells the child which mode it is in. Without it the child would take this branch as
            // well and start a child of its own.
            environment.insert(QStringLiteral("MAVELO_EXPECT_NO_SECRET_SERVICE"), QStringLiteral("1"));
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               QStringLiteral("unix:path=/nonexistent/bus"));
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // Naming the function runs it alone, though initTestCase() and init() still run around
            // it.
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("withoutSecretService")});
            QVERIFY(child.waitForFinished(120000));
            const QString output = QString::fromUtf8(child.readAll());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
            // An exit code of 0 is not enough, as a skipped test gives it too. The text holds the
            // class and function names, so renaming either means changing it here.
            QVERIFY2(output.contains(QLatin1String("PASS   : TestRememberedLogin::withoutSecretService()")),
                     qPrintable(output));
            return;
        }
        // Differs from the marker of the test above, so a file found holding it points to this
        // test.
        const QByteArray password = "Plain-Text-Marker-7Zw";
        // With no service to reach, saving must still come to an end rather than leave the caller
        // waiting.
        QCoro::waitFor(store.saveRemembered("13800000004", QString::fromLatin1(password)));
        QCOMPARE(readBack(), std::nullopt);
        QCOMPARE(filesHolding(TestSupport::homePath(), password), QStringList());
    }
};

MAVELO_TEST_MAIN(TestRememberedLogin)
#include "tst_rememberedlogin.moc"
