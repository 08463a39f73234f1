// HttpMessage.h - one HTTP request as the HTTP layer read it, and the response its phases build.
//
// Plain values with no tie to the HTTP layer (HttpServer.h), so handlers and tests never see
// it. Header names match without regard to case. A response header whose name or value holds a
// CR, LF or NUL is dropped when it is set, so no value a page writes (a redirect address, a
// cookie) can start a header or a response of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace webhost {

struct HeaderField {
    std::string name;
    std::string value;
};

struct HttpRequest {
    std::string method;   // "GET", as received
    std::string target;   // raw path and query, as received
    std::vector<HeaderField> headers;  // in the order received
    std::string body;
    std::string remoteAddress;  // "127.0.0.1", "::1"

    // The value of the index-th header of that name; "" when there is none.
    std::string header(std::string_view name, std::size_t index = 0) const;
    std::size_t headerCount(std::string_view name) const;
};

// The text without the spaces and tabs around it, as the parts of a header's value are read.
std::string_view trimBlanks(std::string_view text);

// An open file sent as a response body piece by piece; closed when the last holder lets go.
class FileBody {
public:
    // Opens the file for reading; throws std::runtime_error naming only the file's name.
    explicit FileBody(const std::string& path);
    ~FileBody();
    FileBody(const FileBody&) = delete;
    FileBody& operator=(const FileBody&) = delete;
    std::uint64_t size() const { return size_; }
    // Reads up to `length` bytes at `offset`; answers the count read, 0 at the end or on failure.
    std::size_t read(std::uint64_t offset, char* into, std::size_t length) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

struct HttpResponse {
    int status = -1;  // -1 until a handler sets one
    std::vector<HeaderField> headers;
    std::string body;
    std::shared_ptr<FileBody> file;  // when set, the body is the file's content and `body` is unused

    // Adds a header (Set-Cookie may come more than once).
    void addHeader(std::string_view name, std::string_view value);
    // Replaces every header of that name by this one.
    void setHeader(std::string_view name, std::string_view value);
    void removeHeader(std::string_view name);
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // The body's size in bytes, whichever form it has.
    std::uint64_t bodySize() const { return file ? file->size() : body.size(); }
    // Drops whatever a handler began: body, file, content headers and the redirect address.
    void clearContent();
};

}  // namespace webhost
