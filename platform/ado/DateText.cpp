// DateText.cpp - civil dates to serial numbers (days since 1899-12-30) and back.
#include "platform/ado/DateText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace platform::ado::detail {

namespace {
// Turns date serials into ISO text and back, with no state between calls. dateToText splits a
// serial into whole days and milliseconds and gets the calendar date from civilFromDays;
// textToDate reads the fields, checks their ranges and joins daysFromCivil's count with the time
// as a fraction of a day. Both shift between the two day counts by this constant, so 1970-01-01 is
// serial 25569.
constexpr std::int64_t kSerialEpoch = -25569;  // 1899-12-30 counted from 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down and keep
    // yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: April gives (153 * 1 + 2) / 5 = 31, the length of March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01, era 4 and doe 135080 make 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. Day 1460, the leap day ending the fourth
    // year, gives 1459 / 365 = 3 and so stays in that year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    // Checked before any character is read; on failure out keeps its old value.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}
}  // namespace

std::string dateToText(com::DateValue date) {
    // The serial's whole part counts days, its fraction is the time of day even for dates before
    // 1899-12-30 (where the whole part is negative), as the runtime reads it.
    double whole = std::trunc(date.serial);
    // Serial -1.25 splits into day -1 and 0.25, which is 1899-12-29 06:00:00.
    double frac = std::fabs(date.serial - whole);
    auto ms = static_cast<std::int64_t>(std::llround(frac * 86'400'000.0));
    auto days = static_cast<std::int64_t>(whole);
    // Rounding can reach a full day, as for 23:59:59.9996; the carry avoids printing hour 24.
    if (ms >= 86'400'000) {
        ms -= 86'400'000;
        days += 1;
    }
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days + kSerialEpoch, y, m, d);
    int hh = static_cast<int>(ms / 3'600'000), mi = static_cast<int>(ms / 60'000 % 60),
        ss = static_cast<int>(ms / 1000 % 60), fff = static_cast<int>(ms % 1000);
    char buf[48];
    if (fff)
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d.%03d", static_cast<long long>(y), m, d, hh, mi,
                      ss, fff);
    else
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(y), m, d, hh, mi, ss);
    return buf;
}

std::optional<com::DateValue> textToDate(std::string_view s) {
    // The form both engines store, read without the general walk: "yyyy-mm-dd hh:mm:ss".
    if (s.size() == 19 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' && s[16] == ':') {
        auto two = [&](std::size_t i) {
            // A character below '0' wraps to a large unsigned value, so one comparison rejects
            // both sides.
            unsigned a = static_cast<unsigned char>(s[i]) - '0', b = static_cast<unsigned char>(s[i + 1]) - '0';
            return a < 10 && b < 10 ? static_cast<int>(a * 10 + b) : -1;
        };
        int c = two(0), yy = two(2), mo = two(5), d = two(8), h = two(11), mi = two(14), sec = two(17);
        if (c >= 0 && yy >= 0 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h <= 23 && mi >= 0 && mi <= 59 &&
            sec >= 0 && sec <= 60) {
            double days = static_cast<double>(
                daysFromCivil(c * 100 + yy, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kSerialEpoch);
            double time = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
            // For 1899-12-29 06:00:00, day -1 and time 0.25 give -1.25; adding would give -0.75,
            // another day and hour.
            return com::DateValue{days < 0 ? days - time : days + time};
        }
        return std::nullopt;
    }
    int y, mo, d, h = 0, mi = 0, sec = 0;
    // The order matters: the length is known to be at least 10 before s[4] and s[7] are read.
    if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
    double fraction = 0;
    std::size_t pos = 10;
    if (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) {
        // An hour must come with its minutes; the seconds are optional.
        if (!digits(s, pos + 1, 2, h) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(s, pos + 4, 2, mi))
            return std::nullopt;
        pos += 6;
        if (pos < s.size() && s[pos] == ':') {
            if (!digits(s, pos + 1, 2, sec)) return std::nullopt;
            pos += 3;
            if (pos < s.size() && s[pos] == '.') {
                // Each digit weighs a tenth of the one before: ".25" adds 0.2 and 0.05.
                double scale = 0.1;
                for (++pos; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, scale /= 10)
                    fraction += (s[pos] - '0') * scale;
            }
        }
        if (h > 23 || mi > 59 || sec > 60) return std::nullopt;
    }
    // Whatever follows (a time-zone offset) does not change the wall-clock value.
    if (pos < s.size() && s[pos] != '+' && s[pos] != '-' && s[pos] != 'Z') return std::nullopt;
    double days = static_cast<double>(daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kSerialEpoch);
    double time = (h * 3600.0 + mi * 60.0 + sec + fraction) / 86400.0;
    // Before the epoch the time still counts forward from midnight, so it moves away from zero.
    return com::DateValue{days < 0 ? days - time : days + time};
}

}  // namespace platform::ado::detail
