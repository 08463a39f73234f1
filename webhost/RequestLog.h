// RequestLog.h - the log phase: one line per request on stderr.
//
// A line reads: client address, the request line ("GET /vrx.asp?pageId=3"), status, body bytes
// and milliseconds taken. Bytes outside printable ASCII are written as \xNN, so a request cannot
// forge lines; values of query items whose name mentions a password are masked, as is every
// secret: no password reaches the log. Lines of concurrent requests never interleave.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace webhost {

struct LoggedRequest {
    std::string_view remoteAddr;
    std::string_view method;
    std::string_view target;  // raw path and query as received
    int status = 0;
    std::size_t bytes = 0;
    std::chrono::microseconds took{};
};

// The line for one request, without its line end.
std::string formatLogLine(const LoggedRequest& request);

class RequestLog {
public:
    explicit RequestLog(std::FILE* sink = stderr) : sink_(sink) {}
    void write(const LoggedRequest& request);
    // A line of the host's own (start, stop, start-up failure), prefixed "vorpix-web: ".
    void note(std::string_view text);

private:
    std::FILE* sink_;
    std::mutex mutex_;
};

}  // namespace webhost
