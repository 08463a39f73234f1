// Conversions.cpp - reading number texts and converting Variants with the runtime's rules.
#include "platform/vb/Conversions.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Dates.h"

namespace platform::vb {

namespace {

using com::VarType;

// Converts between texts, numbers, dates and Variants. numberOf is the common path from a Variant
// to a Double: the integer conversions round and range-check its result in wholeInRange, while
// CDbl, CBool and CDate use it unrounded. Texts go through parseNumber, which accepts a text only
// as a whole, whereas Val reads as much of the start as makes sense. Failures are raised by three
// helpers that do not return, so switch cases that call them need no break.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // A digit too large for the base is refused like any other character: "A" is 10 in base 16 and
    // -1 in base 8.
    return v < base ? v : -1;
}

// "&H1F", "&O17", "&17": 16-bit when the digits fit in 16 bits, else 32-bit, as literals are.
std::optional<double> radixNumber(std::string_view s, bool wholeText) {
    // The text starts with "&", so reading begins at 1. Without a letter the base stays 8: "&17"
    // is 15.
    int base = 8;
    std::size_t i = 1;
    if (i < s.size() && (s[i] == 'H' || s[i] == 'h'))
        base = 16, ++i;
    else if (i < s.size() && (s[i] == 'O' || s[i] == 'o'))
        ++i;
    std::uint64_t v = 0;
    std::size_t start = i;
    while (i < s.size() && digitValue(s[i], base) >= 0) {
        v = v * base + static_cast<unsigned>(digitValue(s[i], base));
        // Tested after every digit, so the 64-bit value cannot wrap however long the text is.
        if (v > 0xFFFFFFFFull) return std::nullopt;
        ++i;
    }
    // Val passes false and so accepts trailing characters, reading "&H1FZ" as 31.
    if (i == start || (wholeText && i != s.size())) return std::nullopt;
    // The top bit is the sign: "&HFFFF" is -1, while "&H10000" no longer fits and is 65536 below.
    if (v <= 0xFFFF) return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

// An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor is -3,
// gives -2.
double roundHalfEven(double x) {
    double r = std::floor(x);
    double diff = x - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    return r;
}

[[noreturn]] void typeMismatch() { com::raise(com::err::TypeMismatch); }
[[noreturn]] void overflow() { com::raise(com::err::Overflow); }
[[noreturn]] void invalidNull() { com::raise(com::err::InvalidUseOfNull); }

// A Variant as a Double on its way to a whole-number conversion.
double numberOf(const Variant& value) {
    switch (value.type()) {
    case VarType::Empty: return 0;
    case VarType::Null: invalidNull();
    case VarType::Boolean: return value.asBool() ? -1 : 0;
    case VarType::Integer: return value.asInteger();
    case VarType::Long: return value.asLong();
    case VarType::Double: return value.asDouble();
    case VarType::Date: return value.asDate().serial;
    case VarType::String: {
        auto n = parseNumber(value.asString());
        if (!n) typeMismatch();
        // A text such as "1e999" is a well-formed number that is too large, so it raises overflow
        // and not a type mismatch.
        if (!std::isfinite(*n)) overflow();
        return *n;
    }
    default: typeMismatch();
    }
}

double wholeInRange(const Variant& value, double lo, double hi) {
    double x = numberOf(value);
    // NaN compares false with both limits and would pass the range check.
    if (std::isnan(x)) overflow();
    // Rounding comes before the check: for CInt, 32767.4 becomes 32767 and is accepted, 32767.5
    // becomes 32768 and overflows.
    double r = roundHalfEven(x);
    if (r < lo || r > hi) overflow();
    return r;
}

}  // namespace

// Returns nullopt unless the whole trimmed text is a number. A value too large for a double comes
// back as infinity, so callers have to test for it.
std::optional<double> parseNumber(std::string_view text) {
    std::string_view s = trimBlanks(text);
    if (s.empty()) return std::nullopt;
    if (s[0] == '&') return radixNumber(s, true);
    {
        // A whole number of up to 15 digits (most numbers in texts, every id) is exact as a double
        // without the library's general parse, and is read without a copy.
        std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
        // May wrap on a very long run of digits; the limit of 15 digits below then discards it.
        std::uint64_t whole = 0;
        int digits = 0;
        for (; i < s.size(); ++i) {
            if (s[i] >= '0' && s[i] <= '9') {
                whole = whole * 10 + static_cast<std::uint64_t>(s[i] - '0');
                ++digits;
            } else if (s[i] != ',' || digits == 0) {  // a thousands separator is dropped
                break;
            }
        }
        // "1,234" ends here as 1234; "12.5" stopped at the point and is read again below.
        if (i == s.size() && digits > 0 && digits <= 15) {
            const double v = static_cast<double>(whole);
            return s[0] == '-' ? -v : v;
        }
    }
    // Collects a spelling strtod understands, without separators and with "e" for the exponent.
    std::string clean;
    clean.reserve(s.size());
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') clean.push_back(s[i++]);
    int digits = 0;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            clean.push_back(s[i]);
            ++digits;
        } else if (s[i] == ',' && digits > 0) {
            // thousands separator: dropped
        } else {
            break;
        }
    }
    if (i < s.size() && s[i] == '.') {
        clean.push_back(s[i++]);
        // Commas are not accepted after the point. These digits count too, so ".5" is a number and
        // "." is not.
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) clean.push_back(s[i]);
    }
    if (digits == 0) return std::nullopt;
    // "d" marks an exponent as well: "1D3" is 1000.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        clean.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
        std::size_t expStart = i;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) clean.push_back(s[i]);
        // "1e" is refused here, while Val ignores the incomplete exponent and returns 1.
        if (i == expStart) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double v = std::strtod(clean.c_str(), nullptr);
    return v;
}

std::string doubleText(double value) {
    // Also true for negative zero, which would otherwise print as "-0" in the general format.
    if (value == 0) return "0";
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // A whole number of at most 15 digits (every id) is written by %.15G as its plain digits.
    if (std::fabs(value) < 1e15 && std::trunc(value) == value) return std::to_string(static_cast<long long>(value));
    char buf[40];
    // 15 significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3". From 1E+15 on, the
    // exponent form is used.
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return buf;
}

std::string CStr(const Variant& value) {
    switch (value.type()) {
    case VarType::Empty: return "";
    case VarType::Null: invalidNull();
    case VarType::Boolean: return value.asBool() ? "True" : "False";
    case VarType::Integer: return std::to_string(value.asInteger());
    case VarType::Long: return std::to_string(value.asLong());
    case VarType::Double: return doubleText(value.asDouble());
    case VarType::Date: return generalDateText(value.asDate());
    case VarType::String: return value.asString();
    default: typeMismatch();
    }
}

// For callers that want Null as an empty text; CStr raises an error for it.
std::string TextOf(const Variant& value) { return value.isNull() ? std::string() : CStr(value); }

std::int16_t CInt(const Variant& value) {
    // The value is already in range, so rounding and checking are skipped.
    if (value.type() == VarType::Integer) return value.asInteger();
    return static_cast<std::int16_t>(wholeInRange(value, -32768.0, 32767.0));
}

std::int32_t CLng(const Variant& value) {
    if (value.type() == VarType::Long) return value.asLong();
    return static_cast<std::int32_t>(wholeInRange(value, -2147483648.0, 2147483647.0));
}

std::uint8_t CByte(const Variant& value) { return static_cast<std::uint8_t>(wholeInRange(value, 0.0, 255.0)); }

double CDbl(const Variant& value) { return numberOf(value); }

bool CBool(const Variant& value) {
    switch (value.type()) {
    case VarType::Boolean: return value.asBool();
    case VarType::String: {
        std::string_view s = trimBlanks(value.asString());
        if (com::iequals(s, "true")) return true;
        if (com::iequals(s, "false")) return false;
        // Other texts must be numbers: "0" is False, "2" is True, and "yes" raises a type
        // mismatch.
        return numberOf(value) != 0;
    }
    default: return numberOf(value) != 0;
    }
}

DateValue CDate(const Variant& value) {
    switch (value.type()) {
    case VarType::Date: return value.asDate();
    case VarType::Null: invalidNull();
    case VarType::String: {
        auto d = parseDate(value.asString());
        if (!d) typeMismatch();
        return *d;
    }
    default: {
        double x = numberOf(value);
        // Written as a negated test so that NaN fails it too. The + 1 admits the times of day on
        // the last date.
        if (!(x >= kMinDateSerial && x < kMaxDateSerial + 1)) overflow();
        return DateValue{x};
    }
    }
}

double Val(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    // Blanks are dropped inside the number too, so "1 2" reads as 12. A comma is kept and ends the
    // number: "1,234" gives 1.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
    if (!s.empty() && s[0] == '&') return radixNumber(s, false).value_or(0);
    std::string clean;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
    int digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) clean.push_back(s[i]);
    if (i < s.size() && s[i] == '.') {
        clean.push_back(s[i++]);
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) clean.push_back(s[i]);
    }
    if (digits == 0) return 0;
    // Requires a character after the letter, because s[j] is read below without another check.
    if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (s[j] == '+' || s[j] == '-') exp.push_back(s[j++]);
        std::size_t expStart = j;
        for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) exp.push_back(s[j]);
        // The exponent is added only if it has digits, so "1e+" is read as 1.
        if (j > expStart) clean += exp;
    }
    double v = std::strtod(clean.c_str(), nullptr);
    if (std::isinf(v)) overflow();
    return v;
}

bool IsNumeric(const Variant& value) {
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double: return true;
    case VarType::String: {
        auto n = parseNumber(value.asString());
        // Excludes texts that CDbl would reject with an overflow.
        return n && std::isfinite(*n);
    }
    // Dates are not numeric here, although numberOf converts them.
    default: return false;
    }
}

bool IsEmpty(const Variant& value) { return value.isEmpty(); }
bool IsNull(const Variant& value) { return value.isNull(); }

bool IsDate(const Variant& value) {
    if (value.type() == VarType::Date) return true;
    if (value.type() == VarType::String) return parseDate(value.asString()).has_value();
    return false;
}

double Round(double value, int digits) {
    if (digits < 0) com::raise(com::err::InvalidProcedureCall);
    if (!std::isfinite(value)) return value;
    // Halves go to the even neighbour at any precision: 0.125 to two digits is scaled to 12.5,
    // becomes 12 and returns 0.12.
    if (digits == 0) return roundHalfEven(value);
    double scale = std::pow(10.0, digits);
    double scaled = value * scale;
    // Scaling overflowed, so the value is returned unchanged instead of as infinity.
    if (!std::isfinite(scaled)) return value;
    return roundHalfEven(scaled) / scale;
}

// Int and Fix differ below zero: for -2.5 Int gives -3 and Fix gives -2.
double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

std::string Hex(const Variant& value) {
    char buf[16];
    switch (value.type()) {
    case VarType::Empty: return "0";
    case VarType::Null: invalidNull();
    case VarType::Boolean:
    case VarType::Integer: {
        // The unsigned type keeps a negative value at its own width: -1 as an Integer gives
        // "FFFF", as a Long "FFFFFFFF" below.
        auto v = static_cast<std::uint16_t>(CInt(value));
        std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
        return buf;
    }
    default: {
        // Doubles, dates and texts are rounded by CLng first: 255.5 becomes 256 and prints as
        // "100".
        auto v = static_cast<std::uint32_t>(CLng(value));
        std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
        return buf;
    }
    }
}

}  // namespace platform::vb
