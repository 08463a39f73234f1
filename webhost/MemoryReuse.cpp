// MemoryReuse.cpp - the host's memory kept for reuse between requests, and given back after.
#include "webhost/MemoryReuse.h"

#include <dlfcn.h>
#include <malloc.h>

#include <sys/types.h>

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
    // jemalloc keeps what each worker thread freed in that thread's own arena for ten seconds,
    // and gives it back only when the same thread allocates again: a burst of large requests (a
    // feed's documents) on one worker after another left the idle host holding each worker's
    // share for good. Freed pages now go back a second after their last use (still reused within
    // a burst), by jemalloc's own background threads, whatever the workers do.
    if (auto mallctl = reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"))) {
        ssize_t dirty = 1000, muzzy = 0;
        for (const char* name : {"arenas.dirty_decay_ms", "arena.0.dirty_decay_ms"})
            mallctl(name, nullptr, nullptr, &dirty, sizeof dirty);
        for (const char* name : {"arenas.muzzy_decay_ms", "arena.0.muzzy_decay_ms"})
            mallctl(name, nullptr, nullptr, &muzzy, sizeof muzzy);
        bool on = true;
        mallctl("background_thread", nullptr, nullptr, &on, sizeof on);
    }
}

}  // namespace webhost
