// TransferEvents.cpp - parking and delivering transfer events.
#include "upload/client/TransferEvents.h"

#include <chrono>
#include <thread>

#include "upload/client/TransferHost.h"

namespace scrivane::upload {

namespace {
// Carries events from the threads that raise them to the handlers of the one registered transfer
// object, and supplies the default clock for waits. An event is built by one of the static makers,
// then parked or delivered at once by post; firePending drains what was parked. The makers and
// deliver must agree on what each position of n means. Queue, delivery and registration have
// separate locks, so a worker can park an event while a handler runs.
class SteadyWaitClock : public WaitClock {
public:
    std::int64_t nowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
}  // namespace

// One clock, made on the first call, serves every caller. It is steady, so changes to the system
// time do not disturb a wait; its readings are useful only as differences.
std::shared_ptr<WaitClock> systemWaitClock() {
    static auto clock = std::make_shared<SteadyWaitClock>();
    return clock;
}

TransferEvent TransferEvent::connectionStatus(std::int32_t status) {
    TransferEvent e;
    e.kind = EventKind::ConnectionStatusChange;
    e.n[0] = status;
    return e;
}

TransferEvent TransferEvent::connectionError(std::int32_t error, std::string description) {
    TransferEvent e;
    e.kind = EventKind::ConnectionError;
    e.n[0] = error;
    e.description = std::move(description);
    return e;
}

TransferEvent TransferEvent::fileStatus(std::string file, std::int32_t percent) {
    TransferEvent e;
    e.kind = EventKind::FileTransferStatus;
    e.text = std::move(file);
    e.n[0] = 1;  // Index and OutOf: one file per posting
    e.n[1] = 1;
    e.n[2] = percent;
    e.n[3] = 0;  // Direction: upload
    return e;
}

TransferEvent TransferEvent::fileError(std::string file, std::int32_t error, std::string description) {
    TransferEvent e;
    e.kind = EventKind::FileTransferError;
    e.text = std::move(file);
    e.n[0] = 1;
    e.n[1] = 1;
    e.n[2] = error;
    e.description = std::move(description);
    return e;
}

// The last two numbers stay 0, so handlers receive MsExpected and Percent as 0.
TransferEvent TransferEvent::processStatus(std::int32_t activity, std::int32_t status, std::int32_t msInto) {
    TransferEvent e;
    e.kind = EventKind::ProcessStatus;
    e.n[0] = activity;
    e.n[1] = status;
    e.n[2] = msInto;
    return e;
}

PendingEventSlot& PendingEventSlot::instance() {
    static PendingEventSlot slot;
    return slot;
}

void PendingEventSlot::post(TransferEvent event, bool fireNow) {
    if (!fireNow) {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(event));
        return;
    }
    // Holding the delivery lock across both steps keeps another thread from delivering between the
    // parked events and this one. firePending locks it again on the same thread, which is why the
    // mutex is recursive.
    std::lock_guard delivering(deliverMutex_);
    firePending();
    deliver(event);
}

bool PendingEventSlot::firePending() {
    std::lock_guard delivering(deliverMutex_);
    bool any = false;
    for (;;) {
        TransferEvent event;
        {
            // The queue lock covers only the removal and is released before the handler runs, so
            // events can be parked meanwhile and this loop picks them up too. With A and B parked,
            // a handler of A that raises an event at once delivers B first, inside A's handler;
            // the outer loop then finds the queue empty.
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) break;
            event = std::move(queue_.front());
            queue_.pop_front();
        }
        any = true;
        deliver(event);
    }
    return any;
}

void PendingEventSlot::registerTransfer(std::shared_ptr<TransferEvents> events) {
    std::lock_guard lock(registeredMutex_);
    registered_ = std::move(events);
}

void PendingEventSlot::unregisterTransfer(const TransferEvents* events) {
    std::lock_guard lock(registeredMutex_);
    // The comparison protects a newer object: with A made before B, destroying A leaves B
    // registered. Destroying B leaves none, as A is not put back.
    if (registered_.get() == events) registered_.reset();
}

void PendingEventSlot::deliver(const TransferEvent& e) {
    std::shared_ptr<TransferEvents> target;
    {
        // The lock is held only to copy the pointer. A handler may thus create or destroy a
        // transfer object, which takes this same non-recursive lock, and the copy keeps the event
        // sources alive until the call ends.
        std::lock_guard lock(registeredMutex_);
        target = registered_;
    }
    // No transfer object is listening: the event is dropped.
    if (!target) return;
    switch (e.kind) {
    case EventKind::ConnectionStatusChange: target->ConnectionStatusChange.raise(e.n[0]); break;
    case EventKind::ConnectionError: target->ConnectionError.raise(e.n[0], e.description); break;
    case EventKind::FileTransferStatus: target->FileTransferStatus.raise(e.text, e.n[0], e.n[1], e.n[2], e.n[3]); break;
    case EventKind::FileTransferError:
        target->FileTransferError.raise(e.text, e.n[0], e.n[1], e.n[2], e.description);
        break;
    case EventKind::ProcessStatus: target->ProcessStatus.raise(e.n[0], e.n[1], e.n[2], e.n[3], e.n[4]); break;
    }
}

}  // namespace scrivane::upload
