// QtMessageLoop.h - the message loop of a program with windows: Qt's event loop on real time,
// showing every form that is shown in a Qt window.
//
// Create it after the QApplication (QtRuntime does both). A form shown through this loop gets
// its window (FormView) on first Show; the window follows the form from then on and goes with
// the form object. Timers are QTimers; Post is safe from any thread. RunUntil runs the event
// loop (waiting for events, not spinning) until the condition holds or the deadline passes.
// This header names no Qt type, so programs include it freely.
#pragma once

#include <memory>

#include "platform/ui/MessageLoop.h"

namespace platform::ui::qt {

class FormView;

class QtMessageLoop : public MessageLoop {
public:
    QtMessageLoop();
    ~QtMessageLoop() override;

    Millis Now() const override;
    TimerId StartTimer(Millis interval, std::function<void()> tick) override;
    void StopTimer(TimerId id) override;
    void Post(std::function<void()> message) override;
    void DoEvents() override;
    bool RunUntil(const std::function<bool()>& done, std::optional<Millis> deadline = std::nullopt) override;
    void FormShown(Form& form, bool modal) override;
    void FormHidden(Form& form) override;
    void HoldKeys(bool on) override;

    // The window of the form, made (not shown) when it has none yet.
    FormView& ViewOf(Form& form);
    // True while some form of this loop is visible.
    bool AnyFormVisible() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ui::qt
