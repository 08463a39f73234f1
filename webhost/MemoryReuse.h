// MemoryReuse.h - the host's memory kept for reuse between requests.
#pragma once

namespace webhost {

// A request builds its page in texts of up to a few megabytes and frees them at its end. By
// default the C library maps each large block freshly and returns the top of its heap to the
// system as soon as it is free, so every request touched new memory page by page (a kernel trap
// each), a cost that grew with the page. Called once at start: blocks up to a few megabytes come
// from the heap, and freed memory stays for the next request up to a bound. Under jemalloc, what
// a burst of requests freed goes back to the system within seconds, even on a host gone idle.
void keepFreedMemoryForReuse();

}  // namespace webhost
