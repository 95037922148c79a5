// Resident memory of the benchmark process, read from /proc/self.
#pragma once

#include <QByteArray>
#include <QFile>

namespace BenchMemory {

// A figure of /proc/self/status ("VmRSS:", "VmHWM:") in bytes, or -1.
inline qint64 statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Starts a new peak: VmHWM is reset to the resident memory now.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace BenchMemory
