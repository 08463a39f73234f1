// DayTime.cpp - day and time texts from the parts of a date.
#include "cms/core/DayTime.h"

#include <limits>
#include <string>

#include "platform/vb/Clock.h"
#include "platform/vb/Dates.h"

namespace vorpix {

namespace {
// The part's last `width` digits, zero-padded; the public road asks for the day many times a
// request, so no formatting machinery is involved.
void putDigits(std::string& out, int value, int width) {
    const std::size_t at = out.size();
    out.append(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10) out[at + i] = static_cast<char>('0' + value % 10);
}
}  // namespace

std::string dayText(platform::com::DateValue date) {
    auto t = platform::vb::civilOf(date);
    std::string out;
    putDigits(out, t.year, 4);
    putDigits(out, t.month, 2);
    putDigits(out, t.day, 2);
    return out;
}

std::string timeText(platform::com::DateValue date) {
    auto t = platform::vb::civilOf(date);
    std::string out;
    putDigits(out, t.hour, 2);
    out += ':';
    putDigits(out, t.minute, 2);
    out += ':';
    putDigits(out, t.second, 2);
    return out;
}

std::string sqlDateTime(platform::com::DateValue date) {
    std::string out = "'";
    out += dayText(date);
    out.insert(5, "-");
    out.insert(8, "-");
    return out + " " + timeText(date) + "'";
}

std::string today() {
    // A view asks for the day several times within one second of the clock: the text of the
    // last moment asked is kept per thread and given again while the clock shows that moment.
    thread_local double keptSerial = std::numeric_limits<double>::quiet_NaN();  // equal to no moment
    thread_local std::string kept;
    const platform::com::DateValue now = platform::vb::Now();
    if (now.serial != keptSerial) {
        kept = dayText(now);
        keptSerial = now.serial;
    }
    return kept;
}
std::string timeNow() { return timeText(platform::vb::Now()); }

}  // namespace vorpix
