// SearchInternal.cpp - text helpers of the search.
#include "cms/search/SearchInternal.h"

#include <cctype>

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::search {

namespace vb = platform::vb;

// Prepares and checks text before the search builds on it, with functions that keep no state. Some
// normalize or compare text without regard to case, two read 16-bit numbers, and the last three
// test a whole string against a fixed shape. The shape tests change nothing and only answer yes or
// no, so a caller must drop a refused value itself.
std::string judged(const platform::com::Variant& value) {
    std::string out;
    // Only spaces and tabs go: "On Off" becomes "onoff", but a line break stays.
    for (char c : vb::LCase(vb::TextOf(value)))
        if (c != ' ' && c != '\t') out += c;
    return out;
}

std::string replaceNoCase(std::string_view text, std::string_view find, std::string_view with) {
    return vb::Replace(text, find, with, 1, -1, vb::CompareMode::Text);
}

bool containsNoCase(std::string_view text, std::string_view find) {
    // InStr counts positions from 1 and gives 0 for no match.
    return vb::InStr(text, find, vb::CompareMode::Text) > 0;
}

bool asNumber(std::string_view text, std::int16_t& value) {
    // Text that is empty or not numeric leaves the value untouched.
    if (text.empty() || !vb::IsNumeric(platform::com::Variant(std::string(text)))) return false;
    value = vb::CInt(platform::com::Variant(vb::CDbl(platform::com::Variant(std::string(text)))));
    return true;
}

// Turns "40000", which is numeric but above 32767, into OutOfRange. Errors other than overflow
// still reach the caller.
NumberText readNumber(std::string_view text, std::int16_t& value) {
    try {
        return asNumber(text, value) ? NumberText::Number : NumberText::NotANumber;
    } catch (const platform::com::ComError& e) {
        if (e.number() == platform::com::err::Overflow) return NumberText::OutOfRange;
        throw;
    }
}

bool isTreePath(std::string_view t) {
    // The length must be 5 plus a multiple of 3, which also keeps the index i + 2 below inside the
    // text. "01.en.03" passes with 8 characters, "01.en.3" fails with 7.
    if (t.size() < 5 || (t.size() - 5) % 3 != 0) return false;
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    if (!digit(t[0]) || !digit(t[1]) || t[2] != '.' || !letter(t[3]) || !letter(t[4])) return false;
    for (std::size_t i = 5; i < t.size(); i += 3)
        if (t[i] != '.' || !digit(t[i + 1]) || !digit(t[i + 2])) return false;
    return true;
}

bool isFolderScope(std::string_view t) {
    if (t.size() < 4 || !std::isalnum(static_cast<unsigned char>(t[0])) || !std::isalnum(static_cast<unsigned char>(t[1])) ||
        t[2] != '/')
        return false;
    // Tells whether the current folder id has a digit yet. It makes "01//2" fail at the second
    // slash and "01/001/" fail at the end.
    bool digitSeen = false;
    for (std::size_t i = 3; i < t.size(); ++i) {
        if (t[i] == '/') {
            if (!digitSeen) return false;
            digitSeen = false;
        } else if (std::isdigit(static_cast<unsigned char>(t[i]))) {
            digitSeen = true;
        } else {
            return false;
        }
    }
    return digitSeen;
}

bool isPlainName(std::string_view t) {
    if (t.empty()) return false;
    // Bytes from 0x80 up are accepted, so UTF-8 letters outside ASCII pass, while blanks, quotes
    // and slashes do not. The unsigned type keeps isalnum within its allowed range.
    for (unsigned char c : t)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80)) return false;
    return true;
}

}  // namespace vorpix::search
