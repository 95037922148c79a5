#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reason of a failed write, empty for a written file.
QString failure(const std::optional<QString> &error)
{
    return error.value_or(QString());
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

}

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    // Every way a write can fail leaves the old file byte for byte, and no
    // temporary file behind.
    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("disk fills up part way") << QStringLiteral("limit");
        QTest::newRow("disk fills up in a small write") << QStringLiteral("small");
        QTest::newRow("content gives up") << QStringLiteral("fill");
    }

    void failureKeepsTheOldFile()
    {
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("历史.json"));
        const QByteArray old("the seller's old file\n");
        put(path, old);
        const QByteArray fresh(256 * 1024, 'n');

        std::optional<QString> error;
        if (failure == QLatin1String("limit")) {
            FileSizeLimit limit(4096);
            error = AtomicFile::write(path, fresh);
        } else if (failure == QLatin1String("small")) {
            FileSizeLimit limit(32);
            error = AtomicFile::write(path, fresh.left(200));
        } else {
            error = AtomicFile::writeWith(path, [](QIODevice &file) {
                file.write("half of it");
                return false;
            });
        }
        QVERIFY(error.has_value());
        QVERIFY(!error->isEmpty());
        QCOMPARE(contentOf(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("历史.json")});
    }

    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.png"));
        QCOMPARE(failure(AtomicFile::write(path, "first")), QString());
        QCOMPARE(contentOf(path), QByteArray("first"));
        const auto inTwoPieces = [](QIODevice &file) { return file.write("sec") == 3 && file.write("ond") == 3; };
        QCOMPARE(failure(AtomicFile::writeWith(path, inTwoPieces)), QString());
        QCOMPARE(contentOf(path), QByteArray("second"));
        QCOMPARE(failure(AtomicFile::write(path, QByteArray())), QString());
        QCOMPARE(contentOf(path), QByteArray());

        QVERIFY(AtomicFile::write(dir.filePath(QStringLiteral("no-such-folder/a.png")), "x").has_value());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("no-such-folder"))));
    }

    // A secret file is the owner's alone, also when it replaces a file that
    // others could read.
    void ownerOnly()
    {
        QTemporaryDir dir;
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
            | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        const QString fresh = dir.filePath(QStringLiteral("fresh.json"));
        QCOMPARE(failure(AtomicFile::write(fresh, "{}", ownerOnly)), QString());
        QCOMPARE(QFile::permissions(fresh) & others, QFileDevice::Permissions());

        const QString shared = dir.filePath(QStringLiteral("shared.json"));
        put(shared, "{}");
        QVERIFY(QFile::setPermissions(shared, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QCOMPARE(failure(AtomicFile::write(shared, "{\"token\":1}", ownerOnly)), QString());
        QCOMPARE(QFile::permissions(shared) & others, QFileDevice::Permissions());
        QCOMPARE(contentOf(shared), QByteArray("{\"token\":1}"));
    }
};

MAVELO_TEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
