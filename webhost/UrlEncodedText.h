// UrlEncodedText.h - query strings and posted forms ("a=1&b=x+y") read into name/value pairs.
//
// The reader is strict about what would otherwise be guessed at: a "%" not followed by two hex
// digits, or a name or value that does not decode to well-formed UTF-8 without NUL characters, makes the whole
// text malformed, and the request is answered 400. Empty items ("a=1&&b=2") are skipped, an item
// without "=" is a name with the empty value, "+" stands for a blank. Pairs keep their order and
// repeated names stay separate; how repeats combine is the Request object's business.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webhost {

using NameValues = std::vector<std::pair<std::string, std::string>>;

// The pairs of `text`, or nothing when it is malformed.
std::optional<NameValues> readUrlEncoded(std::string_view text);

// Decodes %XX escapes (and "+" as a blank when `plusIsBlank`); nothing when an escape is broken
// or the result is not well-formed UTF-8 or holds a NUL.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsBlank);

}  // namespace webhost
