#include "core/ClientLog.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QStandardPaths>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>

std::optional<QString> maveloSupportDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return std::nullopt;
    const QString folder = base + QStringLiteral("/映岚AI");
    QDir().mkpath(folder);
    return folder;
}

std::optional<QString> maveloLogFilePath()
{
    const auto folder = maveloSupportDirectory();
    if (!folder)
        return std::nullopt;
    const QString logs = *folder + QStringLiteral("/logs");
    QDir().mkpath(logs);
    return logs + QStringLiteral("/mavelo-client.log");
}

void maveloAppendLog(const QString &event)
{
    const auto path = maveloLogFilePath();
    if (!path)
        return;
    const QByteArray line =
        '[' + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + "] " + event.toUtf8() + '\n';

    // One write(2) on an O_APPEND descriptor lands whole at the end of the file,
    // also against other processes; the mutex keeps this process's threads from
    // splitting a line should the kernel ever write it in parts.
    // A QBasicMutex needs no destructor, so appends from a dying process (the
    // uncaught-exception record) still find it usable.
    Q_CONSTINIT static QBasicMutex mutex;
    const QMutexLocker locker(&mutex);
    const int fd = ::open(QFile::encodeName(*path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const char *data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        data += written;
        left -= written;
    }
    ::close(fd);
}

QString maveloLogText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

QString machineHardwareName()
{
    struct utsname info
    { };
    if (::uname(&info) != 0)
        return {};
    QString name;
    for (char c : info.machine) {
        if (c != '\0')
            name += QLatin1Char(c);
    }
    return name;
}

QString maveloSystemVersion()
{
    return QSysInfo::prettyProductName();
}
