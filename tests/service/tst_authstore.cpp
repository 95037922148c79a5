/*
 * Checks how AuthStore keeps the session in its one file: what a write leaves on disk, and what
 * reads back from a file that is absent, odd or broken. The tests share that file through
 * sessionPath(), and init() removes it before each test and data row, so none depends on another.
 */
#include "TestSupport.h"
#include "service/AuthStore.h"

#include <QFile>
#include <QJsonDocument>

#include <sys/stat.h>

class TestAuthStore : public QObject
{
    Q_OBJECT

    static QString sessionPath() { return *AuthStore::sessionFilePath(); }

    // Puts bytes in the session file without going through AuthStore::write, for contents that its
    // three arguments could not produce.
    static void writeRaw(const QByteArray &bytes)
    {
        QFile file(sessionPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void init() { QFile::remove(sessionPath()); }

    void noFileMeansSignedOut()
    {
        const AuthStore store;
        QCOMPARE(store.read(), std::nullopt);
        QCOMPARE(store.token(), QString());
        store.clear(); // nothing to remove, nothing reported
        QVERIFY(!QFile::exists(sessionPath()));
    }

    void writeStoresThreeMembersOwnerOnly()
    {
        const AuthStore store;
        store.write("first", "2027-01-01T00:00:00Z", QJsonObject{{"points", 3}});
        // The second write replaces the first whole: the longer "first" session must leave nothing
        // behind, and an undefined user is stored as null.
        store.write("T", "", QJsonValue());

        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(sessionPath()).constData(), &info), 0);
        // Only the permission bits are compared: read and write for the owner, nothing for group
        // or others.
        QCOMPARE(info.st_mode & 0777, 0600u);
        QFile file(sessionPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(QJsonDocument::fromJson(bytes).object(),
                 (QJsonObject{{"expiresAt", ""}, {"token", "T"}, {"user", QJsonValue::Null}}));
        // Pretty-printed, keys in ascending order.
        QVERIFY(bytes.indexOf("\"expiresAt\"") < bytes.indexOf("\"token\""));
        QVERIFY(bytes.indexOf("\"token\"") < bytes.indexOf("\"user\""));
        // Indented, three members take five line ends; compact JSON would have none.
        QVERIFY(bytes.count('\n') >= 4);
        QCOMPARE(store.token(), "T");

        // Another value sees the same session, and clearing ends it.
        AuthStore().clear();
        QCOMPARE(store.token(), QString());
        QVERIFY(!QFile::exists(sessionPath()));
    }

    void unusableFilesReadAsSignedOut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        // The file is a JSON object, so read() has a value, but a token that is no string counts
        // as no token. The other two rows fail already in read().
        QTest::newRow("numeric token") << QByteArray(R"({"token": 12, "user": null})") << true;
        QTest::newRow("array") << QByteArray(R"([{"token": "T"}])") << false;
        QTest::newRow("not json") << QByteArray("token=T") << false;
    }

    void unusableFilesReadAsSignedOut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        writeRaw(bytes);
        const AuthStore store;
        QCOMPARE(store.read().has_value(), readable);
        QCOMPARE(store.token(), QString());
    }

    void readerAcceptsAnyOrderAndExtraMembers()
    {
        writeRaw(R"({"user": {"tier": "pro"}, "extra": 1, "token": "abc", "expiresAt": 17})");
        QCOMPARE(AuthStore().token(), "abc");
    }
};

MAVELO_TEST_MAIN(TestAuthStore)
#include "tst_authstore.moc"
