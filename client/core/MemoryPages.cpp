#include "core/MemoryPages.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdint>
#include <limits>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace MemoryPages {

void populate(void *data, std::size_t size)
{
    constexpr std::size_t worthFrom = std::size_t(1) << 20;
    if (!data || size < worthFrom)
        return;
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end <= begin)
        return;
    // A failure (an old kernel, memory short right now) only means the pages
    // come one fault at a time, as they would have anyway.
    static std::atomic<bool> supported = true;
    // A piece at a time: the kernel holds the process's memory map while it
    // fills a range, and every other thread's mapping or unmapping (the main
    // thread freeing a picture it drew) waits for it; two megabytes take it
    // for a moment, a photo of thirty for as long as the whole is filled.
    constexpr std::uintptr_t piece = std::uintptr_t(2) << 20;
    for (std::uintptr_t at = begin; at < end && supported.load(std::memory_order_relaxed); at += piece) {
        const std::uintptr_t length = std::min(piece, end - at);
        if (::madvise(reinterpret_cast<void *>(at), length, MADV_POPULATE_WRITE) != 0) {
            if (errno == EINVAL)
                supported.store(false, std::memory_order_relaxed);
            return;
        }
    }
}

void limitAllocatorRetention()
{
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    ::mallopt(M_ARENA_MAX, 2);
    // Each growth or trim of a heap waits for the process's memory map, which
    // a worker holds while it maps, fills or unmaps megabytes of pictures: the
    // main thread's heap grows eight megabytes at a time and keeps up to 32
    // free at its top, instead of going to the kernel every 128 KiB.
    ::mallopt(M_TOP_PAD, 8 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

namespace {

constexpr char jitThreshold[] = "QV4_JIT_CALL_THRESHOLD";

// A number of runs never reached.
QByteArray neverCompiled()
{
    return QByteArray::number(std::numeric_limits<int>::max());
}

}

void interpretScripts()
{
    if (!qEnvironmentVariableIsSet(jitThreshold))
        qputenv(jitThreshold, neverCompiled());
}

QProcessEnvironment environmentForOtherPrograms()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.value(QString::fromLatin1(jitThreshold)).toLatin1() == neverCompiled())
        environment.remove(QString::fromLatin1(jitThreshold));
    return environment;
}

}
