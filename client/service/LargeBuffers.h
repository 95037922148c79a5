#pragma once

#include <QtGlobal>

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace LargeBuffers {

// Asks the kernel to back the whole 2 MiB pieces of a large buffer that is
// about to be written from one end to the other (a reply's body, a data URL's
// text) with huge pages, where transparent huge pages are offered on request
// ("madvise"). Each 4 KiB page of fresh memory costs a fault when first
// written: some 13,000 for the 53 MB text of a 20 MB photo, which under a
// virtual machine's memory management took longer than receiving the photo.
// Only a hint: nothing changes where the kernel declines it, or elsewhere.
inline void preferHugePages(void *data, qint64 bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = 2 * 1024 * 1024;
    if (bytes < qint64(4 * huge))
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (start + huge - 1) & ~(huge - 1);
    const std::uintptr_t to = (start + std::uintptr_t(bytes)) & ~(huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace LargeBuffers
