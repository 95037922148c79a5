// Every benchmark runs with the allocator and the script engines set up as the
// client's main() sets them, before anything is allocated on another thread.
#include "core/MemoryPages.h"

namespace {

const bool allocatorSetUp = [] {
    MemoryPages::limitAllocatorRetention();
    MemoryPages::interpretScripts();
    return true;
}();

}
