// Timer.h - the timer control: raises OnTimer every Interval milliseconds while Enabled, on the
// form's message loop.
//
// A timer runs only while its form is loaded, Enabled is on (the default) and Interval is above
// 0 (0 by default). Setting Interval, or enabling it again, starts the count afresh. A tick is
// not raised again while its handler still runs (a handler that waits, processing messages,
// sees other events but not its own timer). Steps that must not overlap disable the timer
// while they run.
#pragma once

#include <cstdint>

#include "platform/ui/Control.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

class Timer : public Control {
public:
    explicit Timer(std::string name = {}, int index = -1) : Control(ControlKind::Timer, std::move(name), index) {}
    ~Timer() override;

    std::int32_t Interval() const { return interval_; }
    void Interval(std::int32_t ms);
    void Enabled(bool on) override;
    bool Enabled() const { return Control::Enabled(); }
    // True while the timer is scheduled on the loop.
    bool Running() const { return id_ != 0; }

    Event<> OnTimer;

protected:
    void formLoaded(bool loaded) override;

private:
    void reschedule();
    void stop();

    std::int32_t interval_ = 0;
    bool loaded_ = false;
    bool inTick_ = false;
    MessageLoop::TimerId id_ = 0;
    MessageLoop* loop_ = nullptr;
};

}  // namespace platform::ui
