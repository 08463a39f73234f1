// CoreText.cpp - comparisons with the core's case rules.
#include "cleaner/engine/CoreText.h"

namespace scrivane::cleaner {

void FailCoreRun(const std::string& text) { throw CoreFailure(text); }

std::optional<std::string> TextDupN(const std::optional<std::string_view>& text, int n) {
    if (!text || n < 0) return std::nullopt;
    // substr stops at the end of the text, so an n beyond its length copies the whole of it.
    return std::string(text->substr(0, static_cast<std::size_t>(n)));
}

namespace {

// Walks both texts together for n characters or up to their shared end. With n as npos only a
// difference or the end stops it; an n of 0 compares as equal.
int compareBy(std::string_view a, std::string_view b, std::size_t n, bool noCase) {
    std::size_t i = 0;
    for (; i < n; ++i) {
        // A missing character stands for the terminator, which sorts before every other.
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        bool same = noCase ? ToLowerAscii(static_cast<char>(x)) == ToLowerAscii(static_cast<char>(y)) : x == y;
        // The sign uses the unfolded bytes even when case is ignored: "a" against "B" gives 1,
        // since 97 is above 66, although folded letters would sort the other way.
        if (!same) return x < y ? -1 : 1;
        // Both characters are zero here, so the texts end together. A zero byte inside both texts
        // ends the comparison too, and what follows it is not read.
        if (x == 0) return 0;
    }
    return 0;
}

}  // namespace

int TextCompare(std::string_view a, std::string_view b) { return compareBy(a, b, std::string_view::npos, false); }
int TextCompareNoCase(std::string_view a, std::string_view b) { return compareBy(a, b, std::string_view::npos, true); }
int TextCompareN(std::string_view a, std::string_view b, std::size_t n) { return compareBy(a, b, n, false); }
int TextCompareNNoCase(std::string_view a, std::string_view b, std::size_t n) { return compareBy(a, b, n, true); }

bool TextEqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}

bool TextStartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && TextEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool TextContainsNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    // A text of 5 characters and a part of 3 give the starts 0 to 2.
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (TextEqualsNoCase(text.substr(i, part.size()), part)) return true;
    return false;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = ToLowerAscii(c);
    return out;
}

}  // namespace scrivane::cleaner
