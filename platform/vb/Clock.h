// Clock.h - the server clock behind Now, Date, Time and Timer, replaceable for tests.
//
// The clock is process-wide, as the server's clock is: by default it reads the system's local
// time. Tests install a fixed clock with ScopedClock (and move it by hand), so nothing depends
// on a clock that runs by itself. Reading the clock is safe from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/com/Variant.h"

namespace platform::vb {

using com::DateValue;

// A source of the current local date and time as a serial.
using ClockSource = std::function<DateValue()>;

// Installs a clock; an empty source restores the system clock.
void setClock(ClockSource source);

// The current date and time (whole seconds), the date alone, the time alone.
DateValue Now();
DateValue Date();
DateValue Time();
// Seconds since midnight.
double Timer();

// Installs a fixed clock for its lifetime and puts the previous one back afterwards.
class ScopedClock {
public:
    explicit ScopedClock(DateValue fixed);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    void set(DateValue now);
    void advanceSeconds(double seconds);

private:
    std::shared_ptr<std::atomic<double>> now_;
    ClockSource previous_;
};

}  // namespace platform::vb
