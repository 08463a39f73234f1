// MessageLoop.h - the window thread's message loop: timers, posted messages, DoEvents and the
// waits that keep processing messages.
//
// Everything of the user interface runs on one thread. Work reaches it as messages (Post, safe
// from any thread: a worker hands its events to the window thread this way) and as timer ticks.
// DoEvents processes what is pending now and returns; RunUntil keeps processing until a condition
// holds or a deadline passes - the modal Show and every wait of the editor are built on it, so a
// second event can run inside a wait (guard re-entry where that matters).
//
// Two loops implement it: TestMessageLoop below (time is a test clock that moves only when the
// loop has nothing else to do or a test advances it; nothing sleeps) and the Qt binding's loop,
// which runs on real time and shows forms in windows. A timer tick is never raised again while
// its own handler is still running.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace platform::ui {

class Form;
using Millis = std::chrono::milliseconds;

class MessageLoop {
public:
    using TimerId = std::uint64_t;
    virtual ~MessageLoop() = default;

    // Milliseconds on the loop's monotonic clock.
    virtual Millis Now() const = 0;
    // A periodic timer: `tick` runs every `interval` (at least 1 ms) until stopped.
    virtual TimerId StartTimer(Millis interval, std::function<void()> tick) = 0;
    virtual void StopTimer(TimerId id) = 0;
    // Runs `message` on the loop's thread at its next turn; callable from any thread.
    virtual void Post(std::function<void()> message) = 0;
    // Processes the messages and the timer ticks that are due now, then returns.
    virtual void DoEvents() = 0;
    // Processes messages until `done` answers true (true) or the deadline on Now() passes (false).
    virtual bool RunUntil(const std::function<bool()>& done, std::optional<Millis> deadline = std::nullopt) = 0;
    // A form became visible (a view shows a window for it) or hidden.
    virtual void FormShown(Form& /*form*/, bool /*modal*/) {}
    virtual void FormHidden(Form& /*form*/) {}
    // While held (calls nest), the keys the user types wait, in the order typed, for the command
    // the user chose and the program runs a little later (one chosen from a menu): once released
    // they go where the keys go then, to the view or dialog the command brought up.
    virtual void HoldKeys(bool /*on*/) {}

    // Pauses for `duration` while processing messages.
    void Wait(Millis duration) {
        const Millis end = Now() + duration;
        RunUntil([] { return false; }, end);
    }
};

// The loop of tests and headless runs. Time starts at 0 and moves:
//   - by Advance(d): every timer due on the way ticks at its own time, in order;
//   - inside RunUntil, when no message is pending: straight to the next timer tick or deadline;
//   - by the DoEvents step (0 unless set), so that a loop polling "until Now() passes a limit"
//     with DoEvents comes to an end.
// RunUntil with nothing left that could ever make `done` true (no message, no timer, no
// deadline) waits up to `IdleGuard` of real time for a message from another thread, then raises
// ComError 5 "the message loop has nothing left to wait for" instead of hanging a test.
class TestMessageLoop : public MessageLoop {
public:
    Millis Now() const override;
    TimerId StartTimer(Millis interval, std::function<void()> tick) override;
    void StopTimer(TimerId id) override;
    void Post(std::function<void()> message) override;
    void DoEvents() override;
    bool RunUntil(const std::function<bool()>& done, std::optional<Millis> deadline = std::nullopt) override;

    void Advance(Millis duration);
    void DoEventsStep(Millis step) { step_ = step; }
    void IdleGuard(std::chrono::seconds guard) { idleGuard_ = guard; }
    // The number of timers running now.
    std::size_t TimerCount() const { return timers_.size(); }

private:
    struct TimerEntry {
        Millis interval;
        Millis due;
        std::function<void()> tick;
        bool running = false;
    };
    bool runPosted();
    bool runDueTimers();
    std::optional<Millis> nextDue() const;

    Millis now_{0};
    Millis step_{0};
    std::chrono::seconds idleGuard_{10};
    TimerId lastId_ = 0;
    std::map<TimerId, TimerEntry> timers_;
    // The entry of the timer stopped last, kept for the next start: a timer that a tick stops and
    // starts again (the pace of a walk) takes no memory each time.
    std::map<TimerId, TimerEntry>::node_type stopped_;
    mutable std::mutex mutex_;  // guards posted_
    std::condition_variable posted_cv_;
    std::deque<std::function<void()>> posted_;
};

}  // namespace platform::ui
