// RequestLog.cpp - log line formatting and writing.
#include "webhost/RequestLog.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/com/NoCase.h"

namespace webhost {

namespace {
// Two digits, high half first: a line feed, 0x0A, becomes \x0a.
void appendHex(std::string& out, unsigned char u) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\x";
    out.push_back(hex[u >> 4]);
    out.push_back(hex[u & 15]);
}

// A space is escaped too, as \x20, because spaces separate the fields of a line. Quote and
// backslash are escaped so that text cannot close the quoted request or pass for an escape.
void appendSafe(std::string& out, std::string_view text) {
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u > 0x20 && u < 0x7F && u != '\\' && u != '"')
            out.push_back(c);
        else
            appendHex(out, u);
    }
}

// The time to the second; the text of a second is made once by each thread that writes lines.
void appendTime(std::string& out, std::chrono::system_clock::time_point at) {
    // A time left at its default means "now".
    if (at == std::chrono::system_clock::time_point{}) at = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    // One copy per thread, so the cached text needs no lock. Its closing blank separates it from
    // the address.
    thread_local std::time_t made = -1;
    thread_local char text[32] = {};
    if (t != made) {
        std::tm tm{};
        gmtime_r(&t, &tm);
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ ", &tm);
        made = t;
    }
    out += text;
}

void appendNumber(std::string& out, std::uint64_t n) {
    // The largest 64-bit number has 20 digits, so the conversion cannot run out of room.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// True when a query item's name mentions a password ("password", "passwd"), in any case.
bool namesPassword(std::string_view name) {
    // Tries each position, so the word may stand anywhere in the name: "oldPassword2" matches at
    // 3. The second length test keeps an 8-letter comparison from being made with a shorter rest.
    for (std::size_t at = 0; at + 6 <= name.size(); ++at) {
        if (platform::com::iequals(name.substr(at, 6), "passwd")) return true;
        if (at + 8 <= name.size() && platform::com::iequals(name.substr(at, 8), "password")) return true;
    }
    return false;
}

// The target, bytes outside printable ASCII escaped, with the values of password-like query
// items replaced by "***".
void appendMaskedTarget(std::string& out, std::string_view target) {
    const std::size_t mark = target.find('?');
    appendSafe(out, target.substr(0, mark));
    if (mark == std::string_view::npos) return;
    out.push_back('?');
    std::string_view query = target.substr(mark + 1);
    // One item a round, each "&" put back before the next: "a=1&password=x&b=2" becomes
    // "a=1&password=***&b=2". An empty item stays empty, so the target keeps its shape.
    for (bool first = true;; first = false) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        if (!first) out.push_back('&');
        // The first "=" ends the name, so a value that contains another one is masked whole.
        const std::size_t eq = item.find('=');
        if (eq != std::string_view::npos && namesPassword(item.substr(0, eq))) {
            appendSafe(out, item.substr(0, eq + 1));
            out += "***";
        } else {
            appendSafe(out, item);
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
}
}  // namespace

// The fields keep a fixed order, ending like "GET /a" 200 512 1.3ms: quoted request, status,
// bytes, duration. The line end is left to the caller.
std::string formatLogLine(const LoggedRequest& r) {
    std::string line;
    line.reserve(96 + r.target.size());
    appendTime(line, r.at);
    appendSafe(line, r.remoteAddr.empty() ? std::string_view("-") : r.remoteAddr);
    line += " \"";
    appendSafe(line, r.method);
    line.push_back(' ');
    appendMaskedTarget(line, r.target);
    line += "\" ";
    if (r.status < 0) line.push_back('-');
    // Widened to 64 bits before the sign is turned, since the lowest int has no positive
    // counterpart in its own type.
    appendNumber(line, static_cast<std::uint64_t>(r.status < 0 ? -static_cast<std::int64_t>(r.status) : r.status));
    line.push_back(' ');
    appendNumber(line, r.bytes);
    line.push_back(' ');
    // Milliseconds to a tenth, the half rounded up.
    const auto tenths = static_cast<std::uint64_t>(std::max<std::int64_t>(r.took.count(), 0) + 50) / 100;
    // For example a count of 1250 gives (1250 + 50) / 100 = 13 tenths, written "1.3"; a negative
    // duration counts as zero.
    appendNumber(line, tenths / 10);
    line.push_back('.');
    line.push_back(static_cast<char>('0' + tenths % 10));
    line += "ms";
    return line;
}

// Returns true only with waiting_ empty, which put relies on. It is reached through writeOut,
// which holds mutex_.
bool RequestLog::flushWaiting() {
    while (!waiting_.empty()) {
        // The stream's error mark stays set until cleared, and errno keeps old values; both are
        // reset so that each try is judged by itself.
        std::clearerr(sink_);
        errno = 0;
        const std::size_t n = std::fwrite(waiting_.data(), 1, waiting_.size(), sink_);
        std::fflush(sink_);
        waiting_.erase(0, n);
        if (waiting_.empty()) break;
        // EIO stands in when the failure left no errno, so the note about lost lines has a reason
        // to give.
        lastError_ = errno ? errno : EIO;
        return false;
    }
    if (lost_ > 0) {
        const std::string note = "vorpix-web: " + std::to_string(lost_) + " lines of the log could not be written (" +
                                 std::strerror(lastError_) + ") and are lost\n";
        // Set to zero before the call below, so that call cannot make a second note and the
        // recursion ends after one step.
        lost_ = 0;
        waiting_ = note;
        return flushWaiting();
    }
    return true;
}

// Older unwritten lines go out first, which keeps the log in order; while they cannot, the new
// ones queue behind them.
void RequestLog::put(std::string lines) {
    if (!flushWaiting()) {
        // Kept line by line, as far as the room goes; the rest counted.
        std::size_t from = 0;
        while (from < lines.size()) {
            std::size_t end = lines.find('\n', from);
            end = end == std::string::npos ? lines.size() : end + 1;
            // A line is kept whole or not at all, and a shorter one may still fit after a longer
            // was dropped: with room for 10 bytes, lines of 15 and 8 lose the first and keep the
            // second.
            if (waiting_.size() + (end - from) <= kKeptUnwritten) waiting_.append(lines, from, end - from);
            else ++lost_;
            from = end;
        }
        return;
    }
    // waiting_ is empty here, so the assignment overwrites nothing. What this write leaves over
    // stays for the next call.
    waiting_ = std::move(lines);
    flushWaiting();
}

// The thread uses the other members as soon as it starts, so writer_ must be declared after them.
RequestLog::RequestLog(std::FILE* sink) : sink_(sink), writer_([this] { writeInMoments(); }) {}

RequestLog::~RequestLog() {
    {
        // Set under the lock, or the writer could miss the wake-up between testing ending_ and
        // falling asleep.
        std::lock_guard lock(gatherMutex_);
        ending_ = true;
    }
    wake_.notify_one();
    writer_.join();
    // After the join, so it takes the lines the writer left when it saw the end.
    writeOut();
}

// mutex_ is taken before gatherMutex_, and stays held from the swap through the write so that two
// batches cannot change places. gatherMutex_ is held for the swap alone, so requests go on
// gathering during a slow write.
void RequestLog::writeOut(std::string line) {
    std::lock_guard lock(mutex_);
    std::string lines;
    {
        std::lock_guard gathering(gatherMutex_);
        lines.swap(gathered_);
    }
    // The caller's own line goes behind the request lines gathered before it.
    lines += line;
    if (!lines.empty()) put(std::move(lines));
}

void RequestLog::flush() { writeOut(); }

void RequestLog::writeInMoments() {
    std::unique_lock lock(gatherMutex_);
    for (;;) {
        if (gathered_.empty() && !ending_) {
            writerIdle_ = true;
            wake_.wait(lock, [this] { return !gathered_.empty() || ending_; });
            writerIdle_ = false;
        }
        if (ending_) return;  // the log's end writes the rest
        // Lines of other requests join the first one for a moment; one that makes kGathered
        // bytes wait writes them itself meanwhile.
        wake_.wait_for(lock, kMoment, [this] { return ending_; });
        // writeOut takes gatherMutex_ itself, after mutex_; calling it with the lock held would
        // deadlock.
        lock.unlock();
        writeOut();
        lock.lock();
    }
}

void RequestLog::write(const LoggedRequest& request) {
    // Formatted before the lock is taken, so requests hold each other up only for the append.
    std::string line = formatLogLine(request);
    line.push_back('\n');
    bool wake = false, full = false;
    {
        std::lock_guard lock(gatherMutex_);
        gathered_ += line;
        // Only a sleeping writer is woken: one already gathering takes this line with the rest.
        wake = std::exchange(writerIdle_, false);
        full = gathered_.size() >= kGathered;
    }
    if (wake) wake_.notify_one();
    // Here the request's own thread does the writing, which bounds what gathers when lines come
    // faster than the writer's moments.
    if (full) writeOut();
}

// Unlike appendSafe this leaves blanks and quotes alone, as a note is a sentence. Control
// characters are escaped, so a note stays on one line whatever file name or error text it quotes.
std::string noteText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || u == '\\')
            appendHex(out, u);
        else
            out.push_back(c);  // UTF-8 stays readable
    }
    return out;
}

// Goes through writeOut at once instead of waiting for the writer's moment, taking the gathered
// request lines along ahead of it.
void RequestLog::note(std::string_view text) {
    std::string line = "vorpix-web: ";
    line += noteText(text);
    line.push_back('\n');
    writeOut(std::move(line));
}

}  // namespace webhost
