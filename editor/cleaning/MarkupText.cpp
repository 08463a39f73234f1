// MarkupText.cpp - the byte searches.
#include "editor/cleaning/MarkupText.h"

#include <algorithm>

#include "platform/com/NoCase.h"

namespace scrivane::markup {

using platform::com::asciiLower;

// Finds and replaces markup in byte strings without regard to case. Only the text is folded to
// lower case, so needles and names must be passed in lower case or they do not match.
// ReplaceNoCase walks the text with FindNoCase, and IsTagNamed checks whether a "<" found this way
// starts exactly the named tag.
std::size_t FindNoCase(std::string_view text, std::string_view lowerNeedle, std::size_t from) {
    if (lowerNeedle.empty()) return from <= text.size() ? from : std::string_view::npos;
    // The length is compared first, because the unsigned subtraction would wrap for a needle
    // longer than the text.
    if (text.size() < lowerNeedle.size() || from > text.size() - lowerNeedle.size()) return std::string_view::npos;
    const char first = lowerNeedle.front();
    const char firstUpper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
    const std::size_t last = text.size() - lowerNeedle.size();
    // The next place of the first letter in each case, each found by a byte search and kept
    // until the scan passes it.
    std::size_t lower = text.find(first, from), upper = first == firstUpper ? lower : text.find(firstUpper, from);
    for (;;) {
        const std::size_t i = std::min(lower, upper);
        if (i == std::string_view::npos || i > last) return std::string_view::npos;
        std::size_t k = 1;
        while (k < lowerNeedle.size() && asciiLower(text[i + k]) == lowerNeedle[k]) ++k;
        if (k == lowerNeedle.size()) return i;
        // Only the position just tried moves on. For "body" in "Bob body" the tries are at 0, 2
        // and 4, where it matches.
        if (lower == i) lower = text.find(first, i + 1);
        if (upper == i) upper = first == firstUpper ? lower : text.find(firstUpper, i + 1);
    }
}

bool IsTagNamed(std::string_view text, std::size_t at, std::string_view lowerName) {
    if (at >= text.size() || text[at] != '<') return false;
    if (text.size() - at - 1 < lowerName.size()) return false;
    for (std::size_t k = 0; k < lowerName.size(); ++k)
        if (asciiLower(text[at + 1 + k]) != lowerName[k]) return false;
    const std::size_t after = at + 1 + lowerName.size();
    if (after == text.size()) return true;
    const char c = text[after];
    // A slash ends the name only as part of "/>", so "<br/>" is a br tag and "<br/x" is not.
    if (c == '/') return after + 1 < text.size() && text[after + 1] == '>';
    return c == '>' || c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

long ReplaceNoCase(std::string& text, std::string_view lowerNeedle, std::string_view replacement) {
    if (lowerNeedle.empty()) return 0;
    std::size_t at = FindNoCase(text, lowerNeedle);
    if (at == std::string::npos) return 0;
    long count = 0;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (; at != std::string::npos; at = FindNoCase(text, lowerNeedle, from)) {
        out.append(text, from, at - from).append(replacement);
        // The search goes on behind the match in the source text, so a replacement that contains
        // the needle is not replaced again.
        from = at + lowerNeedle.size();
        ++count;
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
    return count;
}

}  // namespace scrivane::markup
