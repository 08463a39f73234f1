// MessageLoop.cpp - the test message loop: a clock that moves only on purpose.
#include "platform/ui/MessageLoop.h"

#include <array>
#include <vector>

#include "platform/com/ComError.h"

namespace platform::ui {

Millis TestMessageLoop::Now() const { return now_; }

MessageLoop::TimerId TestMessageLoop::StartTimer(Millis interval, std::function<void()> tick) {
    if (interval < Millis(1)) interval = Millis(1);
    TimerId id = ++lastId_;
    if (stopped_.empty()) {
        timers_[id] = TimerEntry{interval, now_ + interval, std::move(tick)};
    } else {
        stopped_.key() = id;
        stopped_.mapped() = TimerEntry{interval, now_ + interval, std::move(tick)};
        timers_.insert(std::move(stopped_));
    }
    return id;
}

void TestMessageLoop::StopTimer(TimerId id) {
    auto entry = timers_.extract(id);
    if (entry.empty()) return;
    // (Its handler goes now, as an erased entry's would.)
    entry.mapped().tick = nullptr;
    stopped_ = std::move(entry);
}

void TestMessageLoop::Post(std::function<void()> message) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(message));
    }
    posted_cv_.notify_all();
}

bool TestMessageLoop::runPosted() {
    // Only what was pending on entry: a message that posts another does not starve the timers.
    std::unique_lock lock(mutex_);
    // (Nothing posted, no batch is made: even an empty deque takes memory.)
    if (posted_.empty()) return false;
    std::deque<std::function<void()>> batch;
    batch.swap(posted_);
    lock.unlock();
    for (auto& m : batch) m();
    return !batch.empty();
}

bool TestMessageLoop::runDueTimers() {
    bool ran = false;
    // Collect first: a tick may start or stop timers. (Room for a few on the stack: a walk's
    // timer ticks thousands of times.)
    std::array<TimerId, 8> few{};
    std::vector<TimerId> many;
    std::size_t count = 0;
    for (auto& [id, t] : timers_)
        if (!t.running && t.due <= now_) {
            if (count < few.size()) few[count] = id;
            else many.push_back(id);
            ++count;
        }
    for (std::size_t i = 0; i < count; ++i) {
        const TimerId id = i < few.size() ? few[i] : many[i - few.size()];
        auto it = timers_.find(id);
        if (it == timers_.end() || it->second.running) continue;
        it->second.due = now_ + it->second.interval;
        it->second.running = true;
        auto tick = it->second.tick;  // the handler may stop (erase) its own timer
        ran = true;
        try {
            tick();
        } catch (...) {
            if (auto again = timers_.find(id); again != timers_.end()) again->second.running = false;
            throw;
        }
        if (auto again = timers_.find(id); again != timers_.end()) again->second.running = false;
    }
    return ran;
}

std::optional<Millis> TestMessageLoop::nextDue() const {
    std::optional<Millis> next;
    for (auto& [id, t] : timers_)
        if (!t.running && (!next || t.due < *next)) next = t.due;
    return next;
}

void TestMessageLoop::DoEvents() {
    runPosted();
    runDueTimers();
    now_ += step_;
}

void TestMessageLoop::Advance(Millis duration) {
    const Millis end = now_ + duration;
    for (;;) {
        runPosted();
        auto next = nextDue();
        if (!next || *next > end) break;
        if (*next > now_) now_ = *next;
        runDueTimers();
    }
    now_ = end;
}

bool TestMessageLoop::RunUntil(const std::function<bool()>& done, std::optional<Millis> deadline) {
    for (;;) {
        if (done()) return true;
        if (deadline && now_ >= *deadline) return false;
        if (runPosted()) continue;
        if (runDueTimers()) continue;
        auto next = nextDue();
        if (deadline && (!next || *deadline < *next)) next = deadline;
        if (next) {
            if (*next > now_) now_ = *next;
            continue;
        }
        // Only another thread can still post something.
        std::unique_lock lock(mutex_);
        if (!posted_cv_.wait_for(lock, idleGuard_, [this] { return !posted_.empty(); }))
            throw com::ComError(com::err::InvalidProcedureCall, "MessageLoop",
                                "the message loop has nothing left to wait for");
    }
}

}  // namespace platform::ui
