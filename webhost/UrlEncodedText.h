// UrlEncodedText.h - the read phase's checks of url-encoded text: query strings, posted forms
// and the request path.
//
// Query and form text is decoded later by the Request object, in the session's code page (so
// a site written in windows-1252 receives its visitors' bytes as they were sent); here it is
// only refused when it cannot be read at all: a "%" not followed by two hex digits, or an escape
// that stands for a NUL byte. The path names files and must decode to well-formed UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webhost {

using NameValues = std::vector<std::pair<std::string, std::string>>;

// True when every "%" of `text` starts a two-hex-digit escape and none stands for NUL.
bool isWellFormedUrlEncoded(std::string_view text);

// Decodes %XX escapes (and "+" as a blank when `plusIsBlank`); nothing when an escape is broken
// or the result is not well-formed UTF-8 or holds a NUL.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsBlank);

}  // namespace webhost
