// Every benchmark runs with the allocator set up as the client's main() sets
// it, before anything is allocated on another thread.
#include "core/MemoryPages.h"

namespace {

const bool allocatorSetUp = [] {
    MemoryPages::limitAllocatorRetention();
    return true;
}();

}
