#include "FileSizeLimit.h"
#include "PermissionsHold.h"
#include "TestSupport.h"
#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>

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
    // temporary file behind, and says why in the seller's words: a disk that
    // fills up part way (here a file size limit: the write goes in short,
    // then fails) is the disk's want of space, not an English text of Qt's.
    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk fills up part way") << QStringLiteral("limit") << QStringLiteral("磁盘空间不足");
        QTest::newRow("disk fills up in a small write") << QStringLiteral("small") << QStringLiteral("磁盘空间不足");
        QTest::newRow("folder without write permission")
            << QStringLiteral("readonly") << QStringLiteral("没有写入权限");
        QTest::newRow("content gives up") << QStringLiteral("fill") << QStringLiteral("无法写入文件");
    }

    void failureKeepsTheOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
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
        } else if (failure == QLatin1String("readonly")) {
            // The folder's mode holds for the superuser too (CI runs the tests so).
            const PermissionsHold permissions;
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
            error = AtomicFile::write(path, fresh);
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            error = AtomicFile::writeWith(path, [](QIODevice &file) {
                file.write("half of it");
                return false;
            });
        }
        QVERIFY(error.has_value());
        QCOMPARE(*error, reason);
        QCOMPARE(contentOf(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("历史.json")});
    }

    // On a real disk that fills up (a tmpfs of 256 KiB of a child's own),
    // the disk's refusal says "磁盘空间不足" whether it comes part way
    // through the write or on the flush of a write Qt buffered, and the old
    // file stays with nothing left beside it; a read-only disk, which also
    // takes nothing, says it is not allowed, not that it is full.
    void realFullDiskSaysSo_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("reason"); // empty: written
        QTest::newRow("room") << QStringLiteral("room") << QString();
        QTest::newRow("fills up part way") << QStringLiteral("full") << QStringLiteral("磁盘空间不足");
        QTest::newRow("full before a small write") << QStringLiteral("small") << QStringLiteral("磁盘空间不足");
        QTest::newRow("read-only") << QStringLiteral("readonly") << QStringLiteral("没有写入权限");
    }
    void realFullDiskSaysSo()
    {
        QFETCH(QString, disk);
        QFETCH(QString, reason);
        QTemporaryDir mountPoint;
        QProcess child;
        child.start(QStringLiteral(FULLDISK_CHILD), {mountPoint.path(), disk});
        QVERIFY(child.waitForFinished(120'000));
        const QString said = QString::fromUtf8(child.readAllStandardError());
        if (child.exitCode() == 77)
            QSKIP(qPrintable(QStringLiteral("this system lets a test make no file system: ") + said));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(said));
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("reason=") + reason);
        QCOMPARE(lines.value(1), reason.isEmpty() ? QStringLiteral("old=new") : QStringLiteral("old=kept"));
        QCOMPARE(lines.value(2), QStringLiteral("files=历史.json"));
    }

    // The causes no test here can bring about for real (a quota, a broken
    // disk) read as the ones it can.
    void failureTextNamesTheCause_data()
    {
        QTest::addColumn<int>("systemError");
        QTest::addColumn<QString>("text");
        QTest::newRow("disk full") << ENOSPC << QStringLiteral("磁盘空间不足");
        QTest::newRow("quota used up") << EDQUOT << QStringLiteral("磁盘空间不足");
        QTest::newRow("read-only disk") << EROFS << QStringLiteral("没有写入权限");
        QTest::newRow("not allowed") << EPERM << QStringLiteral("没有写入权限");
        QTest::newRow("disk broken") << EIO << QStringLiteral("无法写入文件");
    }

    void failureTextNamesTheCause()
    {
        QFETCH(int, systemError);
        QFETCH(QString, text);
        QCOMPARE(AtomicFile::failureText(systemError), text);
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

        QCOMPARE(failure(AtomicFile::write(dir.filePath(QStringLiteral("no-such-folder/a.png")), "x")),
                 QStringLiteral("无法写入文件"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("no-such-folder"))));
        // A file where the folder should be.
        QCOMPARE(failure(AtomicFile::write(dir.filePath(QStringLiteral("a.png/b.png")), "x")),
                 QStringLiteral("无法写入文件"));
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
