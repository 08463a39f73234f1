// Format.cpp - number and date patterns of the runtime's Format.
#include "platform/vb/Format.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"

namespace platform::vb {

using com::Variant;
using com::VarType;

namespace {

// Indexed by month - 1, so a month must lie in 1..12 before it is used here. The three-letter
// forms are cut from these names: "Sep" comes from "September".
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Index 0 is Sunday, which pairs with Weekday(d) - 1, where 1 is Sunday. WeekdayName rotates
// through the same array.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Two is a minimum width: 5 gives "05", while 123 comes out in full. The buffer has room for a
// 32-bit int with its sign.
std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// The day is padded to two digits and the year is not: "Friday, January 05, 2024".
std::string longDate(DateValue d) {
    CivilTime c = civilOf(d);
    return std::string(kDays[Weekday(d) - 1]) + ", " + kMonths[c.month - 1] + " " + twoDigits(c.day) + ", " +
           std::to_string(c.year);
}

// Unlike longDate, nothing is padded, so January 5 gives "1/5/2024".
std::string shortDate(DateValue d) {
    CivilTime c = civilOf(d);
    return std::to_string(c.month) + "/" + std::to_string(c.day) + "/" + std::to_string(c.year);
}

std::string longTime(DateValue d) {
    CivilTime c = civilOf(d);
    // Hours 0 and 12 both leave remainder 0 and must show as 12: 00:05 is "12:05:00 AM" and 13:05
    // is "1:05:00 PM". The AM/PM choice below needs the unreduced hour.
    int h12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
    return std::to_string(h12) + ":" + twoDigits(c.minute) + ":" + twoDigits(c.second) + (c.hour < 12 ? " AM" : " PM");
}

// Uses the 24-hour clock. Seconds are dropped, not rounded, so 14:05:59 gives "14:05".
std::string shortTime(DateValue d) {
    CivilTime c = civilOf(d);
    return twoDigits(c.hour) + ":" + twoDigits(c.minute);
}

// ---- patterns: literal text and sections ----

// Splits at ";" outside quotes and escapes.
std::vector<std::string> sectionsOf(std::string_view format) {
    // Starting with one empty section guarantees at least one element, so formatNumber can read
    // sections[0] without a check. "0;" gives "0" and an empty second section.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '"') quoted = !quoted;
        // Escapes and quotes stay in the section text because tokenizeNumber interprets them
        // later. Taking the escaped character along here keeps an escaped ";" from splitting and
        // an escaped quote from opening a quotation. Inside quotes a backslash is plain text.
        if (!quoted && c == '\\' && i + 1 < format.size()) {
            out.back() += c;
            out.back() += format[++i];
            continue;
        }
        if (!quoted && c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// Reads a literal at `i` ("\x" or "text"); true when there was one.
bool readLiteral(std::string_view f, std::size_t& i, std::string& out) {
    if (f[i] == '\\') {
        if (i + 1 < f.size()) {
            // The escaped character may be a multi-byte UTF-8 sequence.
            std::size_t j = i + 2;
            while (j < f.size() && (static_cast<unsigned char>(f[j]) & 0xC0) == 0x80) ++j;
            out.append(f.substr(i + 1, j - i - 1));
            i = j;
        } else {
            // A lone backslash at the end adds no text but still counts as a literal, so `i` moves
            // on and the tokenizer loops end.
            ++i;
        }
        return true;
    }
    if (f[i] == '"') {
        std::size_t end = f.find('"', i + 1);
        // An unclosed quote runs to the end of the pattern. `i` then becomes size + 1, so callers
        // must loop on i < size and not on inequality.
        if (end == std::string_view::npos) end = f.size();
        out.append(f.substr(i + 1, end - i - 1));
        i = end + 1;
        return true;
    }
    return false;
}

// Skips quoted text and escaped characters, as the tokenizers do, so a 0 inside quotes does not
// turn a date pattern into a number pattern.
bool hasDigitPlaceholder(std::string_view f) {
    bool quoted = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '"') quoted = !quoted;
        else if (!quoted && f[i] == '\\') ++i;
        else if (!quoted && (f[i] == '0' || f[i] == '#')) return true;
    }
    return false;
}

// The same scan as hasDigitPlaceholder, for the letters that tokenizeDate turns into parts. "a" is
// not in the set; "AM/PM" is noticed through its "m".
bool hasDateLetter(std::string_view f) {
    bool quoted = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '"') quoted = !quoted;
        else if (!quoted && f[i] == '\\') ++i;
        else if (!quoted && std::string_view("dmyhnswqctDMYHNSWQCT").find(f[i]) != std::string_view::npos) return true;
    }
    return false;
}

// ---- numbers ----

// The decimal digits of |x| rounded half away from zero at `decimals` places, from the number's
// 15 significant digits as the runtime sees it: integer digits (no leading zeros) and fraction.
void roundedDigits(double x, int decimals, std::string& intDigits, std::string& fracDigits) {
    // Example: 1234.565 at 2 places prints as 1.23456500000000e+03, so digits is
    // "123456500000000", point is 4 and keep is 6. digits[6] is '5', so "123456" becomes "123457",
    // and the results are "1234" and "57".
    intDigits.clear();
    // fracDigits has exactly `decimals` characters on every way out of this function.
    // formatNumberSection relies on that when it indexes the string by placeholder.
    fracDigits.assign(static_cast<std::size_t>(decimals), '0');
    x = std::fabs(x);
    if (x == 0 || !std::isfinite(x)) return;
    char buf[64];
    // Rounding works on this text and not on the binary value. 1.005 is stored slightly below
    // 1.005, yet its 15 digits read 1.00500000000000, so two places give 1.01.
    std::snprintf(buf, sizeof buf, "%.14e", x);
    std::string digits;
    digits += buf[0];
    // The text is one digit, a separator, 14 digits, 'e' and the exponent, so the other digits
    // start at offset 2 and the exponent's sign is at 17.
    digits.append(buf + 2, 14);
    int exp10 = std::atoi(buf + 17);  // value = 0.digits * 10^(exp10 + 1)
    int point = exp10 + 1;            // digits before the decimal point
    int keep = point + decimals;
    // Here the first significant digit lies too far right to affect the last kept place, as with
    // 0.004 at 1 place. A keep of 0 must go on: 0.06 at 1 place has point -1 and keep 0, and still
    // rounds up to 0.1.
    if (keep < 0) return;
    if (keep < static_cast<int>(digits.size())) {
        bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int k = keep - 1;
            while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9') digits[static_cast<std::size_t>(k--)] = '0';
            if (k >= 0) {
                ++digits[static_cast<std::size_t>(k)];
            } else {
                // A carry out of the top digit adds a place: 999.5 at 0 places goes from "999"
                // through "000" to "1000", and point moves from 3 to 4. The same branch serves
                // keep 0, where no digit is left to raise.
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }
    if (point > 0) {
        std::string all = digits;
        // Zeros fill the places beyond the 15 significant digits and keep both substr calls in
        // range.
        if (static_cast<int>(all.size()) < point + decimals) all.append(static_cast<std::size_t>(point + decimals) - all.size(), '0');
        intDigits = all.substr(0, static_cast<std::size_t>(point));
        fracDigits = all.substr(static_cast<std::size_t>(point), static_cast<std::size_t>(decimals));
    } else {
        // A value below 1 has -point zeros between the decimal point and its first digit: 0.05 has
        // point -1 and gives "05" at 2 places.
        std::string all = std::string(static_cast<std::size_t>(-point), '0') + digits;
        if (static_cast<int>(all.size()) < decimals) all.append(static_cast<std::size_t>(decimals) - all.size(), '0');
        fracDigits = all.substr(0, static_cast<std::size_t>(decimals));
    }
    std::size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
}

// One element of a number section. formatNumberSection makes several passes over a vector of
// these, counting first and printing last, because the place value of a digit depends on how many
// placeholders follow it.
struct NumToken {
    enum Kind { Digit, Point, Comma, Percent, Exponent, Literal } kind;
    char ch = 0;          // '0' or '#' for digits; 'E'/'e' for the exponent
    char sign = 0;        // '+' or '-' for the exponent
    std::string text;     // literal text
};

std::vector<NumToken> tokenizeNumber(std::string_view f) {
    std::vector<NumToken> tokens;
    // The first "." separates integer from fraction; a later one reaches the last branch and
    // prints as text.
    bool point = false;
    for (std::size_t i = 0; i < f.size();) {
        std::string lit;
        if (readLiteral(f, i, lit)) {
            tokens.push_back({NumToken::Literal, 0, 0, lit});
            continue;
        }
        char c = f[i];
        if (c == '0' || c == '#') {
            tokens.push_back({NumToken::Digit, c, 0, ""});
        } else if (c == '.' && !point) {
            point = true;
            tokens.push_back({NumToken::Point, c, 0, ""});
        } else if (c == ',') {
            tokens.push_back({NumToken::Comma, c, 0, ""});
        } else if (c == '%') {
            tokens.push_back({NumToken::Percent, c, 0, ""});
        } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
            // The sign belongs to the exponent token, hence the extra step past it. An E with no
            // sign after it is plain text.
            tokens.push_back({NumToken::Exponent, c, f[i + 1], ""});
            ++i;
        } else {
            // A multi-byte UTF-8 character arrives here one byte at a time. Literals are printed
            // in pattern order, so its bytes join up again.
            tokens.push_back({NumToken::Literal, 0, 0, std::string(1, c)});
        }
        ++i;
    }
    return tokens;
}

// Formats x with one section: locate point and exponent, count placeholders, apply percent and
// thousands scaling, normalise for an exponent, round to the number of fraction placeholders, then
// print in token order. With withMinus false the section supplies its own sign, as "(0.00)" does.
std::string formatNumberSection(double x, std::string_view section, bool withMinus) {
    auto tokens = tokenizeNumber(section);
    // tokens.size() stands for "absent", which keeps the range loops below valid. Without a point,
    // mantissaEnd equals fracEnd and the fraction range is empty.
    std::size_t pointAt = tokens.size(), expAt = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == NumToken::Point && pointAt == tokens.size()) pointAt = i;
        if (tokens[i].kind == NumToken::Exponent && expAt == tokens.size()) expAt = i;
    }
    std::size_t mantissaEnd = std::min(pointAt, expAt);
    std::size_t fracEnd = expAt;
    int intCount = 0, fracCount = 0, expDigits = 0;
    bool grouping = false;
    int scale = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto& t = tokens[i];
        if (t.kind == NumToken::Digit) {
            if (i < mantissaEnd) ++intCount;
            else if (i < fracEnd) ++fracCount;
            else if (t.ch == '0') ++expDigits;
        }
        // Must happen before rounding: 0.256 with "0.0%" becomes 25.6 and prints "25.6%". Two
        // percent signs multiply twice.
        if (t.kind == NumToken::Percent) x *= 100;
    }
    // A comma between digit placeholders groups thousands; commas right before the point scale.
    for (std::size_t i = 0; i < mantissaEnd; ++i) {
        if (tokens[i].kind != NumToken::Comma) continue;
        bool digitBefore = false, digitAfter = false;
        for (std::size_t j = 0; j < i; ++j) digitBefore = digitBefore || tokens[j].kind == NumToken::Digit;
        for (std::size_t j = i + 1; j < mantissaEnd; ++j) digitAfter = digitAfter || tokens[j].kind == NumToken::Digit;
        // "#,##0" has digits on both sides of the comma, so grouping is on. In "0,," neither comma
        // has a digit after it, so scale is 2 and 5000000 prints as "5". A comma before the first
        // placeholder has no effect.
        if (digitBefore && digitAfter) grouping = true;
        else if (digitBefore) ++scale;
    }
    for (int i = 0; i < scale; ++i) x /= 1000;

    int exponent = 0;
    if (expAt < tokens.size() && x != 0) {
        int lead = intCount > 0 ? intCount : 1;
        // Picks the power of ten that leaves `lead` integer digits. With "0.00E+00", 12345 has a
        // log10 of about 4.09, so the exponent is 4 and the mantissa 1.2345. Zero is kept out
        // because its logarithm is not finite.
        exponent = static_cast<int>(std::floor(std::log10(std::fabs(x)))) - (lead - 1);
        double mant = x / std::pow(10.0, exponent);
        std::string i, f;
        roundedDigits(mant, fracCount, i, f);
        // The trial rounding catches a carry: 99999 has mantissa 9.9999, which becomes "10" at two
        // places. Raising the exponent to 5 makes x 0.99999, printed as 1.00E+05 and not
        // 10.00E+04.
        if (static_cast<int>(i.size()) > lead) ++exponent;  // 9.99 rounded up to 10.0
        x /= std::pow(10.0, exponent);
    }
    std::string intDigits, fracDigits;
    roundedDigits(x, fracCount, intDigits, fracDigits);
    // The sign depends on the rounded digits, so -0.001 with "0.00" prints "0.00" and not "-0.00".
    bool negative = withMinus && x < 0 && (!intDigits.empty() || fracDigits.find_first_not_of('0') != std::string::npos);

    std::string out;
    if (negative) out += '-';
    // Integer placeholders take digits from the right; extra digits go before the first one.
    int placeholder = 0;
    const int n = static_cast<int>(intDigits.size());
    // `position` counts from the units digit, which is 0, so a separator follows the digits at 3,
    // 6, 9 and so on, wherever the comma stood in the pattern.
    auto emitAt = [&](int position, char ch) {
        out += ch;
        if (grouping && position > 0 && position % 3 == 0) out += ',';
    };
    for (std::size_t i = 0; i < mantissaEnd; ++i) {
        const auto& t = tokens[i];
        if (t.kind == NumToken::Digit) {
            // Example: 1234567 with "#,##0" has n 7 and intCount 4. The first placeholder has
            // position 3, so the digits at 6, 5 and 4 go ahead of it as "1,23", and the
            // placeholders then add "4,567".
            int position = intCount - 1 - placeholder;
            if (placeholder == 0)
                for (int p = n - 1; p > position; --p) emitAt(p, intDigits[static_cast<std::size_t>(n - 1 - p)]);
            // Beyond the number's own digits "0" prints a zero and "#" prints nothing: 7 gives
            // "007" with "000" and "7" with "##0".
            if (position < n)
                emitAt(position, intDigits[static_cast<std::size_t>(n - 1 - position)]);
            else if (t.ch == '0')
                emitAt(position, '0');
            ++placeholder;
        } else if (t.kind == NumToken::Literal) {
            out += t.text;
        } else if (t.kind == NumToken::Percent) {
            out += '%';
        }
    }
    // Without an integer placeholder the loop above prints no whole part, so it is added here:
    // 12.5 with ".00" gives "12.50".
    if (intCount == 0 && !intDigits.empty()) out += intDigits;
    // Fraction: "0" always shows, "#" only up to the last significant digit.
    int lastShown = -1, idx = 0;
    for (std::size_t i = mantissaEnd; i < fracEnd; ++i) {
        if (tokens[i].kind != NumToken::Digit) continue;
        // idx counts fraction placeholders in step with fracDigits. With "0.0##", 1.25 has "250":
        // the 5 sets lastShown to 1, the final 0 does not move it, and the output is "1.25".
        if (tokens[i].ch == '0' || fracDigits[static_cast<std::size_t>(idx)] != '0') lastShown = idx;
        ++idx;
    }
    idx = 0;
    for (std::size_t i = mantissaEnd; i < fracEnd; ++i) {
        const auto& t = tokens[i];
        // The point prints even when no fraction digit follows: 5 with "#.##" gives "5.".
        if (t.kind == NumToken::Point) out += '.';
        else if (t.kind == NumToken::Digit) {
            if (idx <= lastShown) out += fracDigits[static_cast<std::size_t>(idx)];
            ++idx;
        } else if (t.kind == NumToken::Literal) out += t.text;
        else if (t.kind == NumToken::Percent) out += '%';
    }
    if (expAt < tokens.size()) {
        const auto& e = tokens[expAt];
        out += e.ch;
        // A negative exponent shows its minus with either form. "E+" also marks zero and positive
        // exponents, while "E-" leaves them bare.
        if (exponent < 0) out += '-';
        else if (e.sign == '+') out += '+';
        std::string digits = std::to_string(std::abs(exponent));
        // The "0" placeholders after the E set a minimum width: exponent 4 with "E+00" gives
        // "E+04". A longer exponent is printed in full.
        if (static_cast<int>(digits.size()) < expDigits) digits.insert(0, static_cast<std::size_t>(expDigits) - digits.size(), '0');
        out += digits;
        for (std::size_t i = expAt + 1; i < tokens.size(); ++i) {
            if (tokens[i].kind == NumToken::Literal) out += tokens[i].text;
            else if (tokens[i].kind == NumToken::Percent) out += '%';
        }
    }
    return out;
}

std::string formatNumber(double x, std::string_view format) {
    auto sections = sectionsOf(format);
    // The second section gets the absolute value and no minus, so "0;(0)" prints -5 as "(5)". If
    // that section is empty, the first one is used and adds the minus itself.
    if (x < 0 && sections.size() >= 2 && !sections[1].empty()) return formatNumberSection(-x, sections[1], false);
    if (x == 0 && sections.size() >= 3 && !sections[2].empty()) return formatNumberSection(0, sections[2], false);
    return formatNumberSection(x, sections[0], true);
}

// ---- dates ----

struct DateToken {
    enum Kind { Literal, Part } kind;
    char letter = 0;  // lower-case letter of the part; 'a' for AM/PM forms
    int count = 0;
    std::string text;  // literal, or the AM/PM form as written
    // Filled in by the second pass of tokenizeDate, since it depends on the neighbouring parts.
    bool minute = false;
};

std::vector<DateToken> tokenizeDate(std::string_view f) {
    std::vector<DateToken> tokens;
    for (std::size_t i = 0; i < f.size();) {
        std::string lit;
        if (readLiteral(f, i, lit)) {
            tokens.push_back({DateToken::Literal, 0, 0, lit});
            continue;
        }
        // substr stops at the end of the pattern, so a short remainder is no range error. The
        // AM/PM checks must come before the letter lookup, or the "m" in "am/pm" would be read as
        // a month.
        auto startsHere = [&](std::string_view s) { return com::iequals(f.substr(i, s.size()), s); };
        if (startsHere("am/pm") || startsHere("a/p")) {
            std::size_t n = startsHere("am/pm") ? 5 : 3;
            tokens.push_back({DateToken::Part, 'a', 0, std::string(f.substr(i, n))});
            i += n;
            continue;
        }
        if (startsHere("ampm")) {
            tokens.push_back({DateToken::Part, 'a', 0, "AMPM"});
            i += 4;
            continue;
        }
        char c = com::asciiLower(f[i]);
        static const std::string_view letters = "dmyhnswqct";
        if (letters.find(c) == std::string_view::npos) {
            tokens.push_back({DateToken::Literal, 0, 0, std::string(1, f[i])});
            ++i;
            continue;
        }
        // The longest run that forms one part. A longer run starts another token, so "mmmmm" reads
        // as "mmmm" and then "m".
        int max = c == 'd' ? 6 : c == 'm' ? 4 : c == 'y' ? 4 : c == 't' ? 5 : (c == 'c' || c == 'q') ? 1 : 2;
        int run = 0;
        while (i < f.size() && com::asciiLower(f[i]) == c && run < max) ++run, ++i;
        if (c == 'y' && run == 3) run = 2, --i;  // "yyy" reads as "yy" then "y"
        // Fewer than five t form no part and are copied as written.
        if (c == 't' && run < 5) {
            tokens.push_back({DateToken::Literal, 0, 0, std::string(f.substr(i - run, run))});
            continue;
        }
        tokens.push_back({DateToken::Part, c, run, ""});
    }
    // "m" and "mm" are minutes right after an hour or right before seconds.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        auto& t = tokens[i];
        // Looks at the nearest part on either side and skips literals. In "mm/dd hh:mm:ss" the
        // first "mm" has no part before it and "dd" after it, so it stays a month; the second
        // follows "hh" and becomes minutes.
        if (t.kind != DateToken::Part || t.letter != 'm' || t.count > 2) continue;
        for (std::size_t j = i; j-- > 0;) {
            if (tokens[j].kind != DateToken::Part) continue;
            t.minute = tokens[j].letter == 'h';
            break;
        }
        for (std::size_t j = i + 1; !t.minute && j < tokens.size(); ++j) {
            if (tokens[j].kind != DateToken::Part) continue;
            t.minute = tokens[j].letter == 's';
            break;
        }
    }
    return tokens;
}

std::string formatDate(DateValue d, std::string_view format) {
    auto tokens = tokenizeDate(format);
    bool twelveHour = false;
    // An AM/PM marker anywhere switches hours to the 12-hour clock. This must be known before
    // printing starts, because in "h AM/PM" the hour comes first.
    for (auto& t : tokens) twelveHour = twelveHour || (t.kind == DateToken::Part && t.letter == 'a');
    CivilTime c = civilOf(d);
    std::string out;
    for (auto& t : tokens) {
        if (t.kind == DateToken::Literal) {
            out += t.text;
            continue;
        }
        auto num = [&](int v, int width) { out += width >= 2 ? twoDigits(v) : std::to_string(v); };
        switch (t.letter) {
        case 'c': out += generalDateText(d); break;
        case 'd':
            if (t.count <= 2) num(c.day, t.count);
            else if (t.count == 3) out += std::string(kDays[Weekday(d) - 1]).substr(0, 3);
            else if (t.count == 4) out += kDays[Weekday(d) - 1];
            else if (t.count == 5) out += shortDate(d);
            else out += longDate(d);
            break;
        // A single "w" is the weekday number with Sunday as 1, and "ww" takes the week from
        // DatePart. Neither is padded.
        case 'w':
            if (t.count == 1) num(Weekday(d), 1);
            else num(DatePart("ww", d), 1);
            break;
        case 'm':
            if (t.minute) num(c.minute, t.count);
            else if (t.count <= 2) num(c.month, t.count);
            else if (t.count == 3) out += std::string(kMonths[c.month - 1]).substr(0, 3);
            else out += kMonths[c.month - 1];
            break;
        // For May, (5 - 1) / 3 + 1 is 2; December gives 11 / 3 + 1, which is 4.
        case 'q': num((c.month - 1) / 3 + 1, 1); break;
        // A single "y" is the day of the year, not a short year. "yy" keeps the last two digits
        // with their zero, so 2005 gives "05".
        case 'y':
            if (t.count == 1) num(DatePart("y", d), 1);
            else if (t.count == 2) num(c.year % 100, 2);
            else out += std::to_string(c.year);
            break;
        case 'h': {
            int h = c.hour;
            if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
            num(h, t.count);
            break;
        }
        case 'n': num(c.minute, t.count); break;
        case 's': num(c.second, t.count); break;
        case 't': out += longTime(d); break;
        case 'a': {
            bool am = c.hour < 12;
            const std::string& form = t.text;
            // The marker keeps the case it was written in: "am/pm" is cut at offset 0 or 3, and
            // "A/P" gives one letter from offset 0 or 2. "AMPM" was stored in capitals by the
            // tokenizer, however it was typed.
            if (form == "AMPM") out += am ? "AM" : "PM";
            else if (form.size() == 5) out += am ? form.substr(0, 2) : form.substr(3, 2);
            else out += am ? form.substr(0, 1) : form.substr(2, 1);
            break;
        }
        }
    }
    return out;
}

// The numeric reading of a value, or nullopt when it has none, in which case Format falls back to
// TextOf. Empty counts as zero.
std::optional<double> numberFor(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty: return 0.0;
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Date: return CDbl(v);
    case VarType::String: {
        auto n = parseNumber(v.asString());
        // Infinity and NaN are turned down because they have no digits to lay out.
        if (n && std::isfinite(*n)) return n;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

std::optional<DateValue> dateFor(const Variant& v) {
    switch (v.type()) {
    case VarType::Date: return v.asDate();
    case VarType::String: {
        // A date reading takes precedence for strings; one that fails it may still be a number and
        // is tried as a serial below.
        if (auto d = parseDate(v.asString())) return d;
        break;
    }
    default: break;
    }
    auto n = numberFor(v);
    // The upper bound is exclusive and one day past kMaxDateSerial, so a time of day on that last
    // day still passes.
    if (n && *n >= kMinDateSerial && *n < kMaxDateSerial + 1) return DateValue{*n};
    return std::nullopt;
}

}  // namespace

// Tries in turn Null, unsupported types, the empty format, named formats, date patterns and
// finally number patterns. The order matters: each step relies on the earlier ones having returned
// or raised.
std::string Format(const Variant& expression, std::string_view format) {
    if (expression.isNull()) return "";
    if (expression.isArray() || expression.isObject() || expression.type() == VarType::Bytes)
        com::raise(com::err::TypeMismatch);
    if (format.empty()) return TextOf(expression);

    struct Named {
        const char* name;
        const char* pattern;  // a number or date pattern, or a marker for the special ones
    };
    // These patterns go through the same parser as a caller's own, except for the empty one and
    // the three word pairs, which are handled before the recursive call.
    static const Named named[] = {
        {"General Number", ""},           {"Currency", "$#,##0.00;($#,##0.00)"}, {"Fixed", "0.00"},
        {"Standard", "#,##0.00"},         {"Percent", "0.00%"},                   {"Scientific", "0.00E+00"},
        {"Yes/No", "Yes/No"},             {"True/False", "True/False"},           {"On/Off", "On/Off"},
        {"General Date", "c"},            {"Long Date", "dddddd"},                {"Medium Date", "dd-mmm-yy"},
        {"Short Date", "ddddd"},          {"Long Time", "ttttt"},                 {"Medium Time", "hh:nn AMPM"},
        {"Short Time", "hh:nn"},
    };
    for (auto& n : named) {
        if (!com::iequals(format, n.name)) continue;
        std::string_view pattern = n.pattern;
        // The empty pattern marks General Number, which converts to a number first. Passed on to
        // Format it would give the value's own text instead.
        if (pattern.empty()) {
            auto x = numberFor(expression);
            return x ? doubleText(*x) : TextOf(expression);
        }
        // Picks out the three word pairs. They must not reach the recursive call: the pattern
        // "Yes/No" equals its own name, so Format would call itself without end.
        if (pattern.find('/') != std::string_view::npos && pattern.size() <= 10 && pattern[0] != 'd') {
            auto x = numberFor(expression);
            if (!x) return TextOf(expression);
            std::string_view yes = pattern.substr(0, pattern.find('/')), no = pattern.substr(pattern.find('/') + 1);
            return std::string(*x != 0 ? yes : no);
        }
        return Format(expression, pattern);
    }

    // A digit placeholder outside quotes wins over date letters, so "0 days" formats a number
    // although it contains d, y and s.
    if (!hasDigitPlaceholder(format) && hasDateLetter(format)) {
        auto d = dateFor(expression);
        return d ? formatDate(*d, format) : TextOf(expression);
    }
    auto x = numberFor(expression);
    if (!x) return TextOf(expression);
    return formatNumber(*x, format);
}

std::string FormatDateTime(DateValue date, int namedFormat) {
    switch (namedFormat) {
    case 0: return generalDateText(date);
    case 1: return longDate(date);
    case 2: return shortDate(date);
    case 3: return longTime(date);
    case 4: return shortTime(date);
    default: com::raise(com::err::InvalidProcedureCall);
    }
}

std::string MonthName(int month, bool abbreviate) {
    // The check must precede the array access below, which has no bounds test of its own.
    if (month < 1 || month > 12) com::raise(com::err::InvalidProcedureCall);
    std::string name = kMonths[month - 1];
    return abbreviate ? name.substr(0, 3) : name;
}

std::string WeekdayName(int weekday, bool abbreviate, int firstDayOfWeek) {
    if (weekday < 1 || weekday > 7 || firstDayOfWeek < 0 || firstDayOfWeek > 7) com::raise(com::err::InvalidProcedureCall);
    // 0 is accepted and means the same as 1, a week starting on Sunday.
    if (firstDayOfWeek == 0) firstDayOfWeek = 1;
    // Both numbers are 1-based, hence the two subtractions. With firstDayOfWeek 2, weekday 1 gives
    // index 1, "Monday", and weekday 7 gives 7 % 7 = 0, "Sunday".
    std::string name = kDays[(weekday - 1 + firstDayOfWeek - 1) % 7];
    return abbreviate ? name.substr(0, 3) : name;
}

}  // namespace platform::vb
