// TransferHost.h - what the transfer client needs of the program that hosts it: its message
// pump, a way to ask the user, and a clock for the waits.
//
// The editor fills these in; tests pass scripted ones. Every member may be left empty: no pump
// means nothing to dispatch, no clock means the steady clock, and no confirmation means no one
// can say OK, so SendFile refuses to upload.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace scrivane::upload {

// Milliseconds and sleeps of the caller's wait loops.
class WaitClock {
public:
    virtual ~WaitClock() = default;
    virtual std::int64_t nowMs() = 0;
    virtual void sleepMs(int ms) = 0;
};

// The steady clock of the process.
std::shared_ptr<WaitClock> systemWaitClock();

struct TransferHost {
    // Dispatches every window message waiting for the calling thread.
    std::function<void()> pumpMessages;
    // Asks before the first upload (OK and Cancel, Cancel the default); true for OK.
    std::function<bool(const std::string& question, const std::string& title)> confirmUpload;
    std::shared_ptr<WaitClock> clock;
};

}  // namespace scrivane::upload
