// RequestTarget.h - the read phase's view of the request line: the decoded, normalised path and
// the raw query text, refused when either could mislead a later phase.
//
// The path must be absolute, decode to well-formed UTF-8 without NUL and hold no ".." segment
// ("\" counts as a separator, as the installation's Windows-born links may use it). It is then
// written in one form only: segments joined by one "/", empty and "." segments dropped, a final
// separator kept as "/". Every phase and handler reads that one form, so "//a", "/./a", "/%2e/a"
// and "/a%5cb" can never be told apart from "/a" and "/a/b" by one check and not by another.
// The query text is kept undecoded (Request.QueryString answers it whole and decodes its values)
// but must be well-formed (UrlEncodedText.h). A target that fails is answered 400 before any
// handler sees it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webhost/UrlEncodedText.h"

namespace webhost {

struct RequestTarget {
    std::string path;   // decoded and normalised ("/vrx.asp", "/news/")
    std::string query;  // raw text after "?", without the "?"
};

std::optional<RequestTarget> readRequestTarget(std::string_view target);

// `segments` as an absolute path: "/" before each, and a final "/" when `folder`.
std::string joinedPath(const std::vector<std::string>& segments, bool folder);

// A normalised path (as RequestTarget holds it) written for a Location header: every byte
// outside the unreserved characters and "/" escaped, so the address names this host's path and
// nothing else.
std::string encodedPath(std::string_view path);

// The non-empty segments of a decoded path, "." dropped; "\" separates like "/".
std::vector<std::string> pathSegments(std::string_view path);

}  // namespace webhost
