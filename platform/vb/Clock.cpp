// Clock.cpp - the process-wide clock and the system clock's local time.
#include "platform/vb/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/vb/Dates.h"

namespace platform::vb {

namespace {

std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}

ClockSource& installed() {
    static ClockSource source;
    return source;
}

// Whether a clock other than the system's is installed: the system clock is asked without the
// lock (a request asks the time dozens of times, on many threads at once).
std::atomic<bool>& anyInstalled() {
    static std::atomic<bool> any{false};
    return any;
}

DateValue systemNow() {
    // The local time of one second, kept per thread: the library's conversion takes a
    // process-wide lock at every call.
    thread_local std::time_t keptSecond = -1;
    thread_local DateValue kept{};
    std::time_t t = std::time(nullptr);
    if (t == keptSecond) return kept;
    std::tm local{};
    localtime_r(&t, &local);
    DateValue day = DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    kept = DateValue{day.serial + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0};
    keptSecond = t;
    return kept;
}

ClockSource current() {
    if (!anyInstalled().load(std::memory_order_acquire)) return {};
    std::lock_guard lock(clockMutex());
    return installed();
}

}  // namespace

void setClock(ClockSource source) {
    std::lock_guard lock(clockMutex());
    installed() = std::move(source);
    anyInstalled().store(static_cast<bool>(installed()), std::memory_order_release);
}

DateValue Now() {
    ClockSource source = current();
    return source ? source() : systemNow();
}

DateValue Date() { return DateValueOf(Now()); }
DateValue Time() { return TimeValueOf(Now()); }

double Timer() {
    CivilTime c = civilOf(Now());
    return c.hour * 3600.0 + c.minute * 60.0 + c.second;
}

ScopedClock::ScopedClock(DateValue fixed)
    : now_(std::make_shared<std::atomic<double>>(fixed.serial)), previous_(current()) {
    auto now = now_;
    setClock([now] { return DateValue{now->load()}; });
}

ScopedClock::~ScopedClock() { setClock(std::move(previous_)); }

void ScopedClock::set(DateValue now) { now_->store(now.serial); }

void ScopedClock::advanceSeconds(double seconds) {
    now_->store(DateAdd("s", seconds, DateValue{now_->load()}).serial);
}

}  // namespace platform::vb
