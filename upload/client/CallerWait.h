// CallerWait.h - how the calling thread waits for a worker: in 10 ms slices, dispatching its
// messages, delivering the parked events and reporting ProcessStatus (activity 1 posting,
// 3 scan, 4 rewrite; status 1 started, 2 running about every 500 ms, 3 finished, 4 the worker
// could not start, 0 idle again). After the worker ends, fixed pauses (about 600 ms in all) let
// late messages settle, as the editor's progress display expects.
#pragma once

#include <cstdint>

#include "upload/client/TransferHost.h"
#include "upload/client/WorkerThread.h"

namespace scrivane::upload {

enum class WaitStyle { Posting, Scanner };

void waitForWorker(std::int32_t activity, WorkerThread& worker, WaitStyle style, const TransferHost& host);

// Waits until the worker's thread has ended, dispatching messages; no events.
void waitUntilEnded(WorkerThread& worker, const TransferHost& host);

}  // namespace scrivane::upload
