#pragma once

#include <cstddef>

class QProcessEnvironment;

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

// Sets the allocator up for a process that handles pictures of megabytes on
// several threads; called first thing in main(). Blocks of a megabyte or more
// are mapped on their own and go back to the system when freed (glibc would
// otherwise raise that bound as large blocks are freed and keep them in its
// heaps), and two arenas serve every thread, so what a worker frees is not
// held in an arena of its own. Without this, resident memory grows by tens of
// megabytes with each run of large results and never comes back. A heap grows
// by 8 MiB at a time and keeps up to 32 MiB free at its top: every growth or
// trim waits while a worker maps or unmaps megabytes, and the main thread
// would wait there at every 128 KiB.
void limitAllocatorRetention();

// Runs the pages' scripts as compiled ahead of time or interpreted, never
// compiled to machine code while the seller waits; called first thing in
// main(), before any script engine is made or any other thread started. Qt's
// JIT compiles a binding the third time it runs, into fresh code pages whose
// protection it then changes: every such change waits for the process's
// memory map, which a worker holds while it maps, fills or unmaps megabytes
// of pictures. A page's bindings reach their third run together (the end of
// a collection announces a whole product) and the frame stalled for tens of
// milliseconds there, while the bindings themselves are short. Qt reads the
// setting once for the process: the prompt engine's scripts are interpreted
// too (a prompt takes some 0.05 ms longer to build). Regular expressions are
// still compiled to machine code, each once, where it is made (Qt has no
// setting for them): the prompt scripts' as they load at the launch, a few
// more at the first prompt; the pages hold none.
// A QV4_JIT_CALL_THRESHOLD already set is left as it is.
void interpretScripts();

// The environment for another program this client starts (a file manager,
// a browser): without the setting interpretScripts() made, so a program of
// Qt's compiles its scripts as it would anyway. A setting the seller made
// stays.
QProcessEnvironment environmentForOtherPrograms();

}
