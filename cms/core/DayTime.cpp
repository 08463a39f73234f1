// DayTime.cpp - day and time texts from the parts of a date.
#include "cms/core/DayTime.h"

#include <cstdio>

#include "platform/vb/Clock.h"
#include "platform/vb/Dates.h"

namespace vorpix {

std::string dayText(platform::com::DateValue date) {
    auto t = platform::vb::civilOf(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
    return buf;
}

std::string timeText(platform::com::DateValue date) {
    auto t = platform::vb::civilOf(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

std::string today() { return dayText(platform::vb::Now()); }
std::string timeNow() { return timeText(platform::vb::Now()); }

}  // namespace vorpix
