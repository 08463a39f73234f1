// CallerWait_test.cpp - the caller's wait reports a worker's run by what happened to it: started
// and finished however quickly the job ends, "could not start" only for a thread never made.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "upload/client/CallerWait.h"
#include "upload/client/TransferEvents.h"
#include "upload/client/tests/FakeClock.h"

namespace {

using namespace scrivane::upload;

TEST(CallerWait, AJobThatEndedBeforeTheWaitIsReportedFinished) {
    for (WaitStyle style : {WaitStyle::Posting, WaitStyle::Scanner}) {
        SCOPED_TRACE(style == WaitStyle::Posting ? "posting" : "scanner");
        auto events = std::make_shared<TransferEvents>();
        PendingEventSlot::instance().registerTransfer(events);
        std::vector<std::int32_t> statuses;
        events->ProcessStatus.connect(
            [&](std::int32_t, std::int32_t status, std::int32_t, std::int32_t, std::int32_t) { statuses.push_back(status); });

        WorkerThread worker;
        ASSERT_TRUE(worker.Start());
        worker.Signal([] {});
        // The job is done and the worker has let its run go before the caller begins to wait.
        for (int i = 0; i < 3000 && worker.run(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(worker.run());

        TransferHost host;
        host.clock = std::make_shared<tests::FakeClock>();
        waitForWorker(1, worker, style, host);
        EXPECT_EQ(statuses, (std::vector<std::int32_t>{1, 3, 0}));
        PendingEventSlot::instance().unregisterTransfer(events.get());
    }
}

}  // namespace
