// Timer.cpp - scheduling the timer on its form's loop.
#include "platform/ui/Timer.h"

#include "platform/com/Verify.h"
#include "platform/ui/Form.h"

namespace platform::ui {

// Changes of interval, enabled state or form loading all end in reschedule, which cancels the old
// timer before testing whether to start another. The callback captures this, so destruction has to
// stop it too.
Timer::~Timer() { stop(); }

void Timer::Interval(std::int32_t ms) {
    interval_ = ms < 0 ? 0 : ms;
    reschedule();
}

void Timer::Enabled(bool on) {
    Control::Enabled(on);
    reschedule();
}

void Timer::formLoaded(bool loaded) {
    loaded_ = loaded;
    reschedule();
}

void Timer::stop() {
    if (id_ != 0 && loop_) loop_->StopTimer(id_);
    id_ = 0;
}

void Timer::reschedule() {
    stop();
    if (!loaded_ || !Enabled() || interval_ == 0 || !Parent()) return;
    loop_ = Parent()->Loop();
    VERIFY(loop_ != nullptr);
    id_ = loop_->StartTimer(Millis(interval_), [this] {
        // A handler that processes messages can re-enter here; the nested tick is dropped, not
        // queued.
        if (inTick_) return;
        inTick_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{inTick_};
        OnTimer.raise();
    });
}

}  // namespace platform::ui
