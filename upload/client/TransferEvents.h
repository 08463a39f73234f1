// TransferEvents.h - the events of a transfer object, and the one process-wide slot through
// which every transfer object's events reach the most recently created transfer object.
//
// Workers never call handlers: they park their events in the slot, and the thread that waits
// for them (the caller of SendFile and the like) delivers them, in the order they were raised,
// each time its wait loop turns. Members that run on the caller's thread deliver at once,
// after any events still parked. Handlers therefore always run on the caller's thread. Parked
// events are kept in order and none is dropped.
//
// Delivery holds no lock that a worker needs, so a handler may call any member of a transfer
// object, even one that starts and waits for another worker, without any thread waiting for
// itself.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/com/EventSource.h"

namespace scrivane::upload {

struct TransferEvents {
    platform::com::EventSource<std::int32_t> ConnectionStatusChange;
    platform::com::EventSource<std::int32_t, const std::string&> ConnectionError;
    // FileName, Index, OutOf, PercentDone, Direction
    platform::com::EventSource<const std::string&, std::int32_t, std::int32_t, std::int32_t, std::int32_t> FileTransferStatus;
    // FileName, Index, OutOf, Error, Description
    platform::com::EventSource<const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string&> FileTransferError;
    // Activity, Status, MsInto, MsExpected, Percent
    platform::com::EventSource<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t> ProcessStatus;
};

enum class EventKind { ConnectionStatusChange = 1, ConnectionError, FileTransferStatus, FileTransferError, ProcessStatus };

struct TransferEvent {
    EventKind kind = EventKind::ProcessStatus;
    std::string text;            // FileName or Description
    std::string description;     // Description of FileTransferError
    std::int32_t n[5] = {0, 0, 0, 0, 0};

    static TransferEvent connectionStatus(std::int32_t status);
    static TransferEvent connectionError(std::int32_t error, std::string description);
    static TransferEvent fileStatus(std::string file, std::int32_t percent);
    static TransferEvent fileError(std::string file, std::int32_t error, std::string description);
    static TransferEvent processStatus(std::int32_t activity, std::int32_t status, std::int32_t msInto);
};

class PendingEventSlot {
public:
    static PendingEventSlot& instance();

    // Parks the event; with fireNow (only from the waiting caller's thread) delivers every
    // parked event and then this one before returning.
    void post(TransferEvent event, bool fireNow);
    // Delivers every parked event in order; true when there was one.
    bool firePending();

    // The transfer object whose handlers receive every event; the newest one registers.
    void registerTransfer(std::shared_ptr<TransferEvents> events);
    // Forgets it, when it is still the registered one.
    void unregisterTransfer(const TransferEvents* events);

private:
    void deliver(const TransferEvent& event);

    std::mutex queueMutex_;
    std::deque<TransferEvent> queue_;
    std::recursive_mutex deliverMutex_;
    std::mutex registeredMutex_;
    std::shared_ptr<TransferEvents> registered_;
};

}  // namespace scrivane::upload
