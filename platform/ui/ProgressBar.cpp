// ProgressBar.cpp - the range checks of the progress bar.
#include "platform/ui/ProgressBar.h"

#include "platform/com/ComError.h"

namespace platform::ui {

namespace {
// Keeps the minimum below the maximum and the value within both by checking before any member is
// written, so a refused call leaves the bar as it was.
[[noreturn]] void invalid(const std::string& name) { throw com::ComError(380, name, "Invalid property value"); }
}  // namespace

void ProgressBar::Min(double v) {
    if (v >= max_) invalid(Name());
    min_ = v;
    // The value follows a bound that passes it: with value 10, Min(20) makes it 20.
    if (value_ < min_) value_ = min_;
    changed(Prop::Value);
}

void ProgressBar::Max(double v) {
    if (v <= min_) invalid(Name());
    max_ = v;
    if (value_ > max_) value_ = max_;
    changed(Prop::Value);
}

void ProgressBar::Value(double v) {
    if (v < min_ || v > max_) invalid(Name());
    if (v == value_) return;
    value_ = v;
    changed(Prop::Value);
}

}  // namespace platform::ui
