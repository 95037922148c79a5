// Resident memory of the benchmark process, read from /proc/self.
#pragma once

#include <QByteArray>
#include <QFile>

#include <malloc.h>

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

// Where the allocator's memory is, in bytes: blocks in use in its arenas (the
// heaps of the main thread and of the other threads), blocks free there
// (resident until the allocator trims them or they are handed back, which
// only a trim of the whole heap does for pages inside it), and blocks of a
// megabyte or more, each mapped apart and returned to the system when freed.
// Resident memory that moves from run to run with "mapped apart" is pictures
// and replies alive at that moment; with "free", memory the allocator keeps.
struct Allocator
{
    qint64 inUse = 0;
    qint64 free = 0;
    qint64 mappedApart = 0;
};
inline Allocator allocator()
{
    const struct mallinfo2 info = ::mallinfo2();
    return {qint64(info.uordblks), qint64(info.fordblks), qint64(info.hblkhd)};
}

} // namespace BenchMemory
