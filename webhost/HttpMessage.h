// HttpMessage.h - one HTTP request as the HTTP layer read it, and the response its phases build.
//
// Plain values with no tie to the HTTP layer (HttpServer.h), so handlers and tests never see
// it. Header names match without regard to case. A response header whose name or value holds a
// CR, LF or NUL is dropped when it is set, so no value a page writes (a redirect address, a
// cookie) can start a header or a response of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asp/ResponseFile.h"
#include "webhost/RequestTarget.h"

namespace webhost {

struct HeaderField {
    std::string name;
    std::string value;
};

// `text` without the spaces and tabs HTTP allows around a value or a list element.
std::string_view trimmedOws(std::string_view text);

struct HttpRequest {
    std::string method;   // "GET", as received
    std::string target;   // raw path and query, as received
    std::vector<HeaderField> headers;  // in the order received
    std::string body;
    std::string remoteAddress;  // "127.0.0.1", "::1"
    // The target as the read phase reads it (RequestTarget.h), when it was read before the
    // phases (to tell the pool a request runs on): the phases then need not read it again.
    std::optional<RequestTarget> readTarget;

    // The value of the index-th header of that name; "" when there is none. The value is the
    // request's own: a view of it lives as long as the request, never shorter.
    const std::string& header(std::string_view name, std::size_t index = 0) const;
    std::size_t headerCount(std::string_view name) const;
};


// An open file sent as a response body piece by piece; closed when the last holder lets go.
using FileBody = platform::asp::ResponseFile;

struct HttpResponse {
    int status = -1;  // -1 until a handler sets one
    std::vector<HeaderField> headers;
    std::string body;
    std::shared_ptr<const FileBody> file;  // when set, the body is the file's content and `body` is unused
    // The part of `file` sent: `fileLength` bytes from `fileFrom`; the whole file when no length is set.
    std::uint64_t fileFrom = 0;
    std::optional<std::uint64_t> fileLength;

    // Adds a header (Set-Cookie may come more than once).
    void addHeader(std::string_view name, std::string_view value);
    // Replaces every header of that name by this one.
    void setHeader(std::string_view name, std::string_view value);
    void removeHeader(std::string_view name);
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // The body's size in bytes, whichever form it has.
    std::uint64_t bodySize() const { return file ? fileLength.value_or(file->size()) : body.size(); }
    // Drops whatever a handler began: body, file, content headers and the redirect address.
    void clearContent();
};

}  // namespace webhost
