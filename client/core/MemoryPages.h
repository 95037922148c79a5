#pragma once

#include <cstddef>

// Fresh memory that is about to be filled in one go (a large string being
// decoded, a buffer being read into): asking the kernel for all its pages at
// once costs far less than taking one page fault per 4 KiB page as the writes
// reach them, most of all in a virtual machine.
namespace MemoryPages {

// Backs the whole pages inside [data, data + size) with writable memory now.
// Only worth it for buffers of a megabyte or more that will be written
// completely; smaller ranges, and kernels without the call (before Linux 5.14),
// are left to fault as usual. The contents are unchanged.
void populate(void *data, std::size_t size);

}
