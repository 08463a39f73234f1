// LineBreaks.h - modLineBreaks: the line breaks a document file is written with.
//
// A saved file keeps the line breaks it had: CR LF or LF, as its first line break is. A new
// file, or one without a line break, gets LF. The editor's own text (its cleaned, published
// form) breaks its lines with CR LF; every line break of it, those the writer typed into a
// preformatted block among them, becomes the file's. A lone CR is no line break and stays.
#pragma once

#include <string>
#include <string_view>

namespace scrivane::modLineBreaks {

inline constexpr std::string_view kLF = "\n";
inline constexpr std::string_view kCRLF = "\r\n";

// The line break of a file's text: its first one's kind, LF when it has none.
std::string_view Of(std::string_view text);
// The text with every CR LF and every LF made `lineBreak` (one of the two above).
std::string Apply(std::string_view text, std::string_view lineBreak);

}  // namespace scrivane::modLineBreaks
