// CallerWait.cpp - the caller's wait loops.
#include "upload/client/CallerWait.h"

#include "upload/client/TransferEvents.h"

namespace scrivane::upload {

namespace {
// A host may leave the callback unset; the waits then go on without dispatching messages.
void pump(const TransferHost& host) {
    if (host.pumpMessages) host.pumpMessages();
}
}  // namespace

// Blocks until the run has ended and reports on the way. The closing pauses add up to 600 ms in
// either style, and to 400 ms when the thread could not start.
void waitForWorker(std::int32_t activity, WorkerThread& worker, WaitStyle style, const TransferHost& host) {
    auto clock = host.clock ? host.clock : systemWaitClock();
    auto& slot = PendingEventSlot::instance();
    const std::int64_t start = clock->nowMs();
    auto elapsed = [&] { return static_cast<std::int32_t>(clock->nowMs() - start); };
    slot.post(TransferEvent::processStatus(activity, 1, 0), true);

    // A worker that has no run may have done its job already (a quick one, on a busy machine):
    // only a thread that could not be made is "could not start".
    auto run = worker.run();
    if (!run && worker.startFailed()) {
        slot.post(TransferEvent::processStatus(activity, 4, 0), true);
    } else {
        std::int64_t period = start;
        // Posting holds on to the run fetched above, while Scanner asks the worker again each turn
        // and stops once it has none.
        auto current = [&] { return style == WaitStyle::Posting ? run : worker.run(); };
        for (auto r = current(); r && !r->waitEnded(std::chrono::milliseconds(10)); r = current()) {
            clock->sleepMs(10);
            pump(host);
            if (style == WaitStyle::Posting && slot.firePending()) pump(host);
            // With turns of 20 ms, the check at 500 does not pass and the one at 520 reports;
            // counting restarts there, so the next report comes at 1040.
            if (clock->nowMs() - period > 500) {
                slot.post(TransferEvent::processStatus(activity, 2, elapsed()), true);
                period = clock->nowMs();
            }
        }
        // An event parked as the worker ended would miss the loop, so it is delivered here, before
        // status 3.
        if (style == WaitStyle::Posting) {
            clock->sleepMs(100);
            if (slot.firePending()) pump(host);
        }
        clock->sleepMs(100);
        slot.post(TransferEvent::processStatus(activity, 3, elapsed()), true);
        if (style == WaitStyle::Scanner) clock->sleepMs(100);
    }
    clock->sleepMs(300);
    slot.post(TransferEvent::processStatus(activity, 0, elapsed()), true);
    clock->sleepMs(100);
}

// Returns at once if the worker has no run.
void waitUntilEnded(WorkerThread& worker, const TransferHost& host) {
    auto clock = host.clock ? host.clock : systemWaitClock();
    for (auto r = worker.run(); r && !r->waitEnded(std::chrono::milliseconds(10)); r = worker.run()) {
        clock->sleepMs(10);
        pump(host);
    }
}

}  // namespace scrivane::upload
