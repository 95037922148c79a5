#include "core/AtomicFile.h"

#include <QSaveFile>

#include <cerrno>

namespace {

// Why the step of `file` that just failed did, `systemError` being errno as
// that step left it. Qt marks a write the disk refused for want of space as a
// resource error whatever errno holds by then.
QString reasonOf(const QFileDevice &file, int systemError)
{
    return AtomicFile::failureText(file.error() == QFileDevice::ResourceError ? ENOSPC : systemError);
}

}

QString AtomicFile::failureText(int systemError)
{
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    // A file larger than the file system (or the process) takes: the disk
    // cannot hold it either.
    case EFBIG:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("没有写入权限");
    default:
        return QStringLiteral("无法写入文件");
    }
}

std::optional<QString> AtomicFile::write(const QString &path, const QByteArray &bytes,
                                         std::optional<QFileDevice::Permissions> permissions)
{
    return writeWith(
        path,
        [&bytes](QIODevice &file) {
            // A write the disk cuts short returns what went in and no error;
            // writing the rest fails with why.
            qsizetype done = 0;
            while (done < bytes.size()) {
                const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
                if (written <= 0)
                    return false;
                done += written;
            }
            return true;
        },
        permissions);
}

std::optional<QString> AtomicFile::writeWith(const QString &path, const Fill &fill,
                                             std::optional<QFileDevice::Permissions> permissions)
{
    // QSaveFile writes a temporary file in the same folder and renames it over
    // the file on commit(); until then, and after cancelWriting(), the file is
    // untouched. A failed write is remembered and makes commit() fail. errno
    // is read right after each step, before anything else can change it.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return reasonOf(file, errno);
    const auto giveUp = [&file](int systemError) {
        const QString reason = reasonOf(file, systemError);
        file.cancelWriting();
        return std::optional<QString>(reason);
    };
    errno = 0;
    if (permissions && !file.setPermissions(*permissions))
        return giveUp(errno);
    errno = 0;
    if (!fill(file))
        return giveUp(errno);
    // A small write only fills QFileDevice's buffer; the disk sees it on
    // flush. commit() flushes too but takes a flush cut short by the disk
    // for success and puts the short file in place, so flush first and look.
    errno = 0;
    if (!file.flush())
        return giveUp(errno);
    errno = 0;
    if (!file.commit())
        return reasonOf(file, errno);
    return std::nullopt;
}
