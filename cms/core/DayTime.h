// DayTime.h - the day and time texts that the database stores, built from the server clock.
//
// Days are stored and compared as "yyyymmdd" text and times as "hh:mm:ss", built from the date's
// year, month, day, hour, minute and second (never from a formatted date), each part zero-padded.
// The clock is the runtime's (platform/vb/Clock.h): tests fix it with ScopedClock.
#pragma once

#include <string>

#include "platform/com/Variant.h"

namespace vorpix {

// "yyyymmdd", e.g. "20240307".
std::string dayText(platform::com::DateValue date);
// "hh:mm:ss", e.g. "09:05:03" (to the second).
std::string timeText(platform::com::DateValue date);

// A date and time as an SQL literal both engines store: 'yyyy-mm-dd hh:mm:ss'.
std::string sqlDateTime(platform::com::DateValue date);

// The same of the server clock's present moment.
std::string today();
std::string timeNow();

}  // namespace vorpix
