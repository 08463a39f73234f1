// MarkupText.h - byte searches over UTF-8 markup for the cleaning code.
//
// The markers the clean commands look for ("<body", "</style>", "<o:") are ASCII, and an ASCII
// byte never occurs inside a multi-byte UTF-8 character, so the searches run on bytes and the
// offsets they answer cut the text between characters. Letters compare without regard to case
// where the name says so (ASCII letters only, as tag names are written).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scrivane::markup {

// The offset of the first `lowerNeedle` at or after `from`, letters of the text compared in
// lower case; npos when absent. The needle must be written in lower case.
std::size_t FindNoCase(std::string_view text, std::string_view lowerNeedle, std::size_t from = 0);
// True when `at` holds "<" + name (any case) followed by ">", "/>", a blank, CR, LF, TAB or the
// end of the text: the tag token there is the name.
bool IsTagNamed(std::string_view text, std::size_t at, std::string_view lowerName);

// Replaces every `lowerNeedle` (letters of the text in any case) by `replacement`, each search
// going on after the replacement; answers how many.
long ReplaceNoCase(std::string& text, std::string_view lowerNeedle, std::string_view replacement);

}  // namespace scrivane::markup
