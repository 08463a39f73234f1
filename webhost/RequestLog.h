// RequestLog.h - the log phase: one line per request on stderr.
//
// A line reads: the time (UTC, to the second), client address, the request line
// ("GET /vrx.asp?pageId=3"), status, body bytes sent and milliseconds taken. Bytes outside
// printable ASCII are written as \xNN, so a request cannot forge lines; values of query items
// whose name mentions a password are masked, as is every secret: no password reaches the log.
// The host's own lines (notes) may quote what a client sent (a library error naming a posted
// value): their control characters are written as \xNN too. Lines of concurrent requests never
// interleave.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace webhost {

struct LoggedRequest {
    std::chrono::system_clock::time_point at{};  // when the response went out
    std::string_view remoteAddr;
    std::string_view method;
    std::string_view target;  // raw path and query as received
    int status = 0;
    std::size_t bytes = 0;
    std::chrono::microseconds took{};
};

// The line for one request, without its line end.
std::string formatLogLine(const LoggedRequest& request);
// A note's text as it is written: control characters and backslashes as \xNN.
std::string noteText(std::string_view text);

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
