// DayTime.h - the day and time texts that the database stores, built from a clock.
//
// Days are stored and compared as "yyyymmdd" text and times as "hh:mm:ss", built from the
// clock's year, month, day, hour, minute and second (never from a formatted date), each part
// zero-padded. The clock is injected so that tests can fix the moment.
#pragma once

#include <string>

namespace vorpix {

// A moment of the server's local time.
struct LocalTime {
    int year = 1900;
    int month = 1;   // 1 to 12
    int day = 1;     // 1 to 31
    int hour = 0;    // 0 to 23
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

// The server's clock, in its local time zone.
class SystemClock final : public Clock {
public:
    LocalTime now() const override;
};

// A clock that stands still at the moment it was given.
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalTime at) : at_(at) {}
    void set(LocalTime at) { at_ = at; }
    LocalTime now() const override { return at_; }

private:
    LocalTime at_;
};

// "yyyymmdd", e.g. "20240307".
std::string dayText(const LocalTime& t);
// "hh:mm:ss", e.g. "09:05:03".
std::string timeText(const LocalTime& t);

inline std::string today(const Clock& clock) { return dayText(clock.now()); }
inline std::string timeNow(const Clock& clock) { return timeText(clock.now()); }

}  // namespace vorpix
