// RequestTarget.h - the read phase's view of the request line: the decoded path and the raw
// query text, refused when either could mislead a later phase.
//
// The path must be absolute, decode to well-formed UTF-8 without NUL and hold no ".." segment
// ("\" counts as a separator, as the installation's Windows-born links may use it); the query
// text is kept undecoded (Request.QueryString answers it whole and decodes its values) but must
// be well-formed (UrlEncodedText.h). A target that fails is answered 400 before any handler
// sees it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webhost/UrlEncodedText.h"

namespace webhost {

struct RequestTarget {
    std::string path;       // decoded, as the client wrote it otherwise ("/vrx.asp")
    std::string query;  // raw text after "?", without the "?"
};

std::optional<RequestTarget> readRequestTarget(std::string_view target);

// The non-empty segments of a decoded path, "." dropped; "\" separates like "/".
std::vector<std::string> pathSegments(std::string_view path);

}  // namespace webhost
