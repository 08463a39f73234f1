// MarkupText.cpp - the byte searches.
#include "editor/cleaning/MarkupText.h"

#include <algorithm>

#include "platform/com/NoCase.h"

namespace scrivane::markup {

using platform::com::asciiLower;

std::size_t FindNoCase(std::string_view text, std::string_view lowerNeedle, std::size_t from) {
    if (lowerNeedle.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (text.size() < lowerNeedle.size()) return std::string_view::npos;
    const char first = lowerNeedle.front();
    const char firstUpper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
    const std::size_t last = text.size() - lowerNeedle.size();
    for (std::size_t i = from; i <= last; ++i) {
        // The first letter is found by a plain byte search in either case.
        const char c = text[i];
        if (c != first && c != firstUpper) {
            const std::size_t a = text.find(first, i), b = first == firstUpper ? a : text.find(firstUpper, i);
            const std::size_t next = std::min(a, b);
            if (next == std::string_view::npos || next > last) return std::string_view::npos;
            i = next;
        }
        std::size_t k = 1;
        while (k < lowerNeedle.size() && asciiLower(text[i + k]) == lowerNeedle[k]) ++k;
        if (k == lowerNeedle.size()) return i;
    }
    return std::string_view::npos;
}

bool IsTagNamed(std::string_view text, std::size_t at, std::string_view lowerName) {
    if (at >= text.size() || text[at] != '<') return false;
    if (text.size() - at - 1 < lowerName.size()) return false;
    for (std::size_t k = 0; k < lowerName.size(); ++k)
        if (asciiLower(text[at + 1 + k]) != lowerName[k]) return false;
    const std::size_t after = at + 1 + lowerName.size();
    if (after == text.size()) return true;
    const char c = text[after];
    if (c == '/') return after + 1 < text.size() && text[after + 1] == '>';
    return c == '>' || c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

}  // namespace scrivane::markup
