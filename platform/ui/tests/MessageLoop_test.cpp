// MessageLoop_test.cpp - timers and waits on the test clock; a wait that processes messages
// lets other events run inside it.
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/ComError.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Timer.h"

using namespace platform::ui;

namespace {
struct Clocked : Form {
    using Form::Form;
    Timer& tmrStep = Add<Timer>("tmrStep");
    Timer& tmrOther = Add<Timer>("tmrOther");
};
}  // namespace

TEST(MessageLoop, TimersTickOnTheTestClockWhileTheFormIsLoaded) {
    TestMessageLoop loop;
    Clocked f(loop);
    std::vector<long> ticks;
    f.tmrStep.OnTimer.connect([&] { ticks.push_back(static_cast<long>(loop.Now().count())); });
    f.tmrStep.Interval(500);
    loop.Advance(Millis(2000));
    EXPECT_TRUE(ticks.empty());  // not loaded yet
    f.Load();
    loop.Advance(Millis(1200));
    EXPECT_EQ(ticks, (std::vector<long>{2500, 3000}));
    f.tmrStep.Enabled(false);
    loop.Advance(Millis(1000));
    f.tmrStep.Enabled(true);  // counts afresh
    loop.Advance(Millis(499));
    EXPECT_EQ(ticks.size(), 2u);
    loop.Advance(Millis(1));
    EXPECT_EQ(ticks.back(), 4700);
    f.Unload();
    loop.Advance(Millis(5000));
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_EQ(loop.TimerCount(), 0u);
}

TEST(MessageLoop, AStepThatWaitsLetsOtherEventsRunButNotItself) {
    TestMessageLoop loop;
    Clocked f(loop);
    std::vector<std::string> log;
    f.tmrStep.Interval(100);
    f.tmrOther.Interval(250);
    f.tmrStep.OnTimer.connect([&] {
        log.push_back("step " + std::to_string(loop.Now().count()));
        if (log.size() == 1) {
            loop.Post([&] { log.push_back("posted"); });
            loop.Wait(Millis(400));  // processes messages: the other timer and the post run inside
            log.push_back("step done " + std::to_string(loop.Now().count()));
        }
    });
    f.tmrOther.OnTimer.connect([&] { log.push_back("other " + std::to_string(loop.Now().count())); });
    f.Load();
    loop.Advance(Millis(600));
    // The step's own timer came due during the wait and ticks only once the step has returned.
    EXPECT_EQ(log, (std::vector<std::string>{"step 100", "posted", "other 250", "step done 500", "step 500",
                                             "other 500", "step 600"}));
}

TEST(MessageLoop, DoEventsStepEndsPollsAndAnIdleWaitFailsInsteadOfHanging) {
    TestMessageLoop loop;
    loop.DoEventsStep(Millis(1));
    int polls = 0;
    const Millis end = loop.Now() + Millis(50);
    while (loop.Now() < end) {
        loop.DoEvents();
        ++polls;
    }
    EXPECT_EQ(polls, 50);

    loop.IdleGuard(std::chrono::seconds(0));
    EXPECT_THROW(loop.RunUntil([] { return false; }), platform::com::ComError);

    // A message from another thread wakes a loop that has nothing else to do.
    loop.IdleGuard(std::chrono::seconds(30));
    bool arrived = false;
    std::thread worker([&] { loop.Post([&] { arrived = true; }); });
    EXPECT_TRUE(loop.RunUntil([&] { return arrived; }));
    worker.join();
}
