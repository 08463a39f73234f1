// RequestLog.h - the log phase: one line per request on stderr.
//
// A line reads: the time (UTC, to the second), client address, the request line
// ("GET /vrx.asp?pageId=3"), status, body bytes sent and milliseconds taken. Bytes outside
// printable ASCII are written as \xNN, so a request cannot forge lines; values of query items
// whose name mentions a password are masked, as is every secret: no password reaches the log.
// The host's own lines (notes) may quote what a client sent (a library error naming a posted
// value): their control characters are written as \xNN too. Lines of concurrent requests never
// interleave.
//
// A request's line is not written on its own: the lines of the requests of a moment (at most
// kMoment) go out together in one write, by a thread of the log's own, or by the request whose
// line makes kGathered bytes wait; a host that crashes loses at most that moment's lines. A note
// goes out at once, after every line taken before it, and the log's end writes what still waits,
// so a clean stop loses nothing.
//
// A log that cannot be written (its file on a full disk) loses nothing it can keep: the lines it
// refused, up to kKeptUnwritten bytes, wait in memory and go out first, in their order, as soon as
// it takes a line again, and the host's first lines with them; lines beyond that are counted, and
// the count is written when the log takes lines again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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
    static constexpr std::size_t kKeptUnwritten = 256 * 1024;
    static constexpr std::size_t kGathered = 64 * 1024;
    static constexpr std::chrono::milliseconds kMoment{50};

    explicit RequestLog(std::FILE* sink = stderr);
    // Writes what still waits.
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void write(const LoggedRequest& request);
    // A line of the host's own (start, stop, start-up failure), prefixed "vorpix-web: ".
    void note(std::string_view text);
    // Writes every line taken so far now.
    void flush();

private:
    // The lines gathered, then `line`, handed to the sink, in order.
    void writeOut(std::string line = {});
    // Writes `lines` (each ended by its line break) after what waits; under mutex_.
    void put(std::string lines);
    // What waits, written as far as the sink takes it; true when nothing waits any more.
    bool flushWaiting();
    void writeInMoments();  // the writer thread

    std::FILE* sink_;
    // The sink's, held across a write so that lines leave in the order they were taken.
    std::mutex mutex_;
    std::string waiting_;     // lines the sink refused, in order, the first perhaps in part
    std::size_t lost_ = 0;    // lines dropped for want of room to keep them
    int lastError_ = 0;       // why the sink refused them

    std::mutex gatherMutex_;  // taken after mutex_ where both are held
    std::condition_variable wake_;
    std::string gathered_;     // requests' lines not yet handed to the sink
    bool writerIdle_ = false;  // the writer sleeps until a line comes
    bool ending_ = false;
    std::thread writer_;  // last: it uses all of the above
};

}  // namespace webhost
