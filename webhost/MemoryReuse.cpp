// MemoryReuse.cpp - the host's memory kept for reuse between requests.
#include "webhost/MemoryReuse.h"

#include <malloc.h>

namespace webhost {

void keepFreedMemoryForReuse() {
    // Larger blocks (an upload, a big file) are still mapped apart and given back when freed.
    constexpr int kMappedFrom = 8 << 20;
    // Freed memory beyond this at the top of a heap goes back to the system.
    constexpr int kKeptUpTo = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    mallopt(M_TRIM_THRESHOLD, kKeptUpTo);
}

}  // namespace webhost
