// MemoryReuse.cpp - the host's memory kept for reuse between requests, and given back after.
#include "webhost/MemoryReuse.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cstddef>

namespace webhost {

namespace {

// The program's allocator, when it is jemalloc (vorpix-web links it; a test program does not).
using Mallctl = int (*)(const char*, void*, std::size_t*, void*, std::size_t);

}  // namespace

void keepFreedMemoryForReuse() {
    // Larger blocks (an upload, a big file) are still mapped apart and given back when freed.
    constexpr int kMappedFrom = 8 << 20;
    // Freed memory beyond this at the top of a heap goes back to the system.
    constexpr int kKeptUpTo = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    mallopt(M_TRIM_THRESHOLD, kKeptUpTo);
    // jemalloc gives freed pages back some seconds after they were last used, but only when the
    // thread that freed them allocates again: a burst of large requests (a feed's documents) left
    // its memory with an idle host for good. Its own background threads give it back on time.
    if (auto mallctl = reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"))) {
        bool on = true;
        mallctl("background_thread", nullptr, nullptr, &on, sizeof on);
    }
}

}  // namespace webhost
