// QtMessageLoop.cpp - timers, posted messages and waits on Qt's event loop.
#include "platform/ui/qt/QtMessageLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <map>

#include "platform/com/Verify.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/KeysHome.h"

namespace platform::ui::qt {

// Runs timers, posted calls, waits and form windows on Qt's event loop. Ticks and posted calls run
// only while events are being processed, as DoEvents and RunUntil do. The context object is parent
// of the timers and receiver of the posted calls, so neither outlives it. A form's view is made
// when first asked for and dropped when the form terminates.
struct QtMessageLoop::Impl {
    QElapsedTimer clock;
    QObject context;  // owns the timers; the target of posted messages
    std::map<TimerId, QTimer*> timers;
    TimerId lastId = 0;
    std::map<Form*, std::unique_ptr<FormView>> views;
};

QtMessageLoop::QtMessageLoop() : impl_(std::make_unique<Impl>()) {
    VERIFY(QCoreApplication::instance() != nullptr);
    impl_->clock.start();
    KeysHome::Follow();
}

// Deleting a timer takes it off the context's children, so the context does not delete it again.
QtMessageLoop::~QtMessageLoop() {
    for (auto& [id, t] : impl_->timers) delete t;
}

Millis QtMessageLoop::Now() const { return Millis(impl_->clock.elapsed()); }

MessageLoop::TimerId QtMessageLoop::StartTimer(Millis interval, std::function<void()> tick) {
    auto* timer = new QTimer(&impl_->context);
    // Zero or a negative interval becomes 1 ms, since a zero QTimer fires on every pass of the
    // loop.
    timer->setInterval(static_cast<int>(std::max<long long>(1, interval.count())));
    QObject::connect(timer, &QTimer::timeout, &impl_->context, std::move(tick));
    timer->start();
    TimerId id = ++impl_->lastId;
    impl_->timers[id] = timer;
    return id;
}

// An unknown id is ignored, so stopping a timer twice does nothing.
void QtMessageLoop::StopTimer(TimerId id) {
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) return;
    it->second->stop();
    it->second->deleteLater();  // it may be the timer whose tick is running now
    impl_->timers.erase(it);
}

// Queued even on the same thread: the message never runs inside Post itself.
void QtMessageLoop::Post(std::function<void()> message) {
    QMetaObject::invokeMethod(&impl_->context, std::move(message), Qt::QueuedConnection);
}

void QtMessageLoop::DoEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The deadline is a time on Now()'s clock, not a duration: at 1200 with a deadline of 1500, wake
// is set to 300 ms. The condition is asked first, so one already met gives true even past the
// deadline.
bool QtMessageLoop::RunUntil(const std::function<bool()>& done, std::optional<Millis> deadline) {
    QTimer wake;  // ends the wait for events at the deadline
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, [] {});
    for (;;) {
        if (done()) return true;
        if (deadline) {
            const Millis left = *deadline - Now();
            if (left <= Millis(0)) return false;
            // Re-armed whenever it is not running: a timer may fire a little early.
            if (!wake.isActive()) wake.start(static_cast<int>(left.count()));
        }
        // Sleeps until an event comes; without a deadline, a condition that changes without one
        // goes unnoticed.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

FormView& QtMessageLoop::ViewOf(Form& form) {
    auto& view = impl_->views[&form];
    if (!view) {
        view = std::make_unique<FormView>(form);
        form.OnTerminate.connect([this, f = &form] {
            // The view must go before the form's controls do.
            auto it = impl_->views.find(f);
            if (it != impl_->views.end()) {
                // Detached first, because erasing destroys the view while its form is going away.
                it->second->detach();
                impl_->views.erase(it);
            }
        });
    }
    return *view;
}

void QtMessageLoop::FormShown(Form& form, bool modal) { ViewOf(form).show(modal); }

void QtMessageLoop::FormHidden(Form& form) {
    auto it = impl_->views.find(&form);
    // Hiding a form that has no view makes none.
    if (it != impl_->views.end()) it->second->hide();
}

void QtMessageLoop::HoldKeys(bool on) { KeysHome::HoldKeys(on); }

bool QtMessageLoop::AnyFormVisible() const {
    for (auto& [form, view] : impl_->views)
        if (form->Visible()) return true;
    return false;
}

}  // namespace platform::ui::qt
