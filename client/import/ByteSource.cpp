/*
 * Serves positioned reads from memory, clamped to what is left: offset 8 of 10 yields at most two
 * bytes.
 */
#include "import/ByteSource.h"

#include <algorithm>
#include <cstring>

qint64 MemorySource::read(qint64 offset, char *into, qint64 count)
{
    if (offset < 0 || offset >= bytes.size() || count <= 0)
        return 0;
    count = std::min(count, bytes.size() - offset);
    std::memcpy(into, bytes.data() + offset, size_t(count));
    return count;
}
