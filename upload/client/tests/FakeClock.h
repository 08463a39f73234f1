// FakeClock.h - a wait clock whose sleeps pass at once, so that the callers' fixed pauses cost
// the tests nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "upload/client/TransferHost.h"

namespace scrivane::upload::tests {

class FakeClock : public WaitClock {
public:
    std::int64_t nowMs() override { return now_; }
    void sleepMs(int ms) override { now_ += ms; }

private:
    std::atomic<std::int64_t> now_{1000};
};

}  // namespace scrivane::upload::tests
