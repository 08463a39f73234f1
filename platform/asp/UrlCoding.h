// UrlCoding.h - the web server's URL and HTML encodings and the reading of query texts.
//
// These are the encoders behind Server.URLEncode and Server.HTMLEncode and the parser behind
// Request.QueryString and Request.Form, usable without a server object. Decoding never fails:
// a "%" not followed by two hexadecimal digits stays as it is, and bytes that do not form text
// in the request's code page become "?".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::asp {

// Letters, digits and "-", "_", ".", "~" stay; a space becomes "+"; every other byte of the
// UTF-8 text becomes "%" and two upper-case hexadecimal digits.
std::string urlEncode(std::string_view text);

// "+" becomes a space and "%XX" the byte XX; the bytes are then read in `codePage`.
std::string urlDecode(std::string_view text, int codePage = 65001);

// "&", "<", ">" and '"' become entities, and the characters U+00A0 to U+00FF numeric
// references ("&#233;"), as the web server encodes them; everything else is kept.
std::string htmlEncode(std::string_view text);

// The name=value pairs of a query text or a url-encoded form body, decoded, in order. Empty
// pieces ("a=1&&b=2") are skipped; a piece without "=" is a name with an empty value.
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view text, int codePage = 65001);

}  // namespace platform::asp
