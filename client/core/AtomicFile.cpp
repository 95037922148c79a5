#include "core/AtomicFile.h"

#include <QSaveFile>

std::optional<QString> AtomicFile::write(const QString &path, const QByteArray &bytes,
                                         std::optional<QFileDevice::Permissions> permissions)
{
    return writeWith(
        path, [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); }, permissions);
}

std::optional<QString> AtomicFile::writeWith(const QString &path, const Fill &fill,
                                             std::optional<QFileDevice::Permissions> permissions)
{
    // QSaveFile writes a temporary file in the same folder and renames it over
    // the file on commit(); until then, and after cancelWriting(), the file is
    // untouched. A failed write is remembered and makes commit() fail.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const auto giveUp = [&file](QString reason) {
        file.cancelWriting();
        return std::optional<QString>(std::move(reason));
    };
    if (permissions && !file.setPermissions(*permissions))
        return giveUp(file.errorString());
    if (!fill(file))
        return giveUp(file.error() != QFileDevice::NoError ? file.errorString()
                                                           : QStringLiteral("the content was not written"));
    // A small write only fills QFileDevice's buffer; the disk sees it on
    // flush. commit() flushes too but takes a flush cut short by the disk
    // for success and puts the short file in place, so flush first and look.
    if (!file.flush())
        return giveUp(file.errorString().isEmpty() ? QStringLiteral("the content was not written whole")
                                                   : file.errorString());
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
