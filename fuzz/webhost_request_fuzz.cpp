// webhost_request_fuzz.cpp - libFuzzer target: requests sent over a socket to the host's HTTP layer,
// whose handler runs the request path's own readers (target, cookies, forwarded headers, byte
// range, url-encoded and multipart forms) on what it got.
//
// An input is either sent as it is (the first byte even: raw bytes, possibly several requests, that
// must be answered or closed, never crash), or read as the description of one well-formed request
// (the first byte odd) that is written out with one framing (none, a length, chunks with extensions
// and trailers) and must come back whole: every header, the body, each cookie, the forwarded
// address, the query and form values read back equal the ones sent, a byte range is the part of the
// file asked for, and a framing the layer does not read is refused with 400 before any handler.
#include <arpa/inet.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/asp/Request.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "upload/formparser/Upload.h"
#include "webhost/ByteRange.h"
#include "webhost/ClientIdentity.h"
#include "webhost/CookieHeader.h"
#include "webhost/HttpServer.h"
#include "webhost/RequestTarget.h"
#include "webhost/TrustedProxies.h"
#include "webhost/VisitorOrigin.h"

namespace {

using webhost::HttpRequest;
using webhost::HttpResponse;

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "webhost_request_fuzz: %s\n%s\n", what, detail.c_str());
    __builtin_trap();
}
void check(bool holds, const char* what, const std::string& detail = "") {
    if (!holds) fail(what, detail);
}

constexpr std::size_t kFileSize = 1000;

// What the handler read of the last request, for the sender to compare with what it sent.
struct Seen {
    bool handled = false;
    HttpRequest request;
    std::optional<webhost::RequestTarget> target;
    std::optional<webhost::NameValues> cookies;
    webhost::VisitorOrigin origin;
    std::string clientKey;
    webhost::ByteRange range;
    std::vector<std::pair<std::string, std::string>> queryValues, formValues, multipartValues;
    bool multipartRead = false;
};
std::mutex seenMutex;
Seen seen;

const std::filesystem::path& countedFile() {
    static const std::filesystem::path file = [] {
        auto f = std::filesystem::temp_directory_path() / ("vorpix-request-fuzz-" + std::to_string(::getpid()) + ".txt");
        std::ofstream out(f, std::ios::binary);
        for (std::size_t at = 0; at < kFileSize; ++at) out.put(static_cast<char>('a' + at % 26));
        return f;
    }();
    return file;
}

const webhost::TrustedProxies& proxies() {
    static const webhost::TrustedProxies trusted = [] {
        webhost::TrustedProxies t;
        t.add("127.0.0.1");
        return t;
    }();
    return trusted;
}

// The request path's readers, as the host runs them, on what the layer handed over.
void handle(const HttpRequest& request, HttpResponse& response) {
    Seen s;
    s.handled = true;
    s.request = request;
    s.target = webhost::readRequestTarget(request.target);
    std::string cookieHeader;
    for (std::size_t i = 0, n = request.headerCount("Cookie"); i < n; ++i) {
        if (!cookieHeader.empty()) cookieHeader += "; ";
        cookieHeader += request.header("Cookie", i);
    }
    s.cookies = webhost::readCookies(cookieHeader);
    s.origin = webhost::visitorOrigin(request, proxies(), webhost::ProxyHeaders::XForwarded);
    s.clientKey = webhost::clientKey(s.origin.client);
    s.range = webhost::byteRangeOf(request.header("Range"), kFileSize);

    platform::asp::RequestData data;
    data.method = request.method;
    if (s.target) data.path = s.target->path, data.query = s.target->query;
    for (const auto& h : request.headers) data.headers.emplace_back(h.name, h.value);
    data.body = request.body;
    platform::asp::MemoryRequest asp(std::move(data));
    for (const auto& key : asp.QueryStringKeys())
        s.queryValues.emplace_back(key, platform::vb::TextOf(asp.QueryString(key)));
    for (const auto& key : asp.FormKeys()) s.formValues.emplace_back(key, platform::vb::TextOf(asp.Form(key)));
    if (platform::com::asciiLowerCopy(request.header("Content-Type")).rfind("multipart/form-data", 0) == 0) {
        vorpix::upl::Upload upload;
        try {
            upload.parse(request.body);
            s.multipartRead = true;
        } catch (const platform::com::ComError&) {
            // A malformed form is refused; what the sender built is well-formed and compared below.
        }
        for (const auto& item : upload.form().items()) s.multipartValues.emplace_back(item->Name(), item->Data());
    }

    response.status = 200;
    if (s.target && s.target->path == "/file") {
        response.file = webhost::FileBody::open(countedFile().string());
        if (!webhost::serveByteRange(request, response)) response.status = 416, response.file.reset();
    } else {
        response.body = "ok";
    }
    std::lock_guard lock(seenMutex);
    seen = std::move(s);
}

int serverPort() {
    static const int port = [] {
        webhost::HttpLimits limits;
        limits.threads = 2;
        limits.maxBodyBytes = 64 * 1024;
        limits.idleTimeout = std::chrono::milliseconds(3000);
        limits.requestTimeout = std::chrono::milliseconds(3000);
        limits.writeTimeout = std::chrono::milliseconds(3000);
        limits.lingerTime = std::chrono::milliseconds(3000);
        // Serving until the process ends: never destroyed under the loop that runs it.
        static auto* server = new webhost::HttpServer(
            limits, handle, [](int status, HttpResponse& r) { r.body = "refused " + std::to_string(status); },
            [](const webhost::Exchanged&) {});
        std::string error;
        const int bound = server->bind("127.0.0.1", 0, error);
        if (bound <= 0) fail("cannot listen", error);
        std::thread([] { server->serve(); }).detach();
        return bound;
    }();
    return port;
}

// Sends the bytes on a connection of its own, ends the sending side and answers everything the
// host sent until it closed.
std::string exchange(const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(serverPort()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // libFuzzer's timer interrupts calls now and then: an interrupted connect goes on by itself.
    if (fd < 0) fail("cannot open a socket", std::strerror(errno));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        pollfd p{fd, POLLOUT, 0};
        int error = errno, length = sizeof error;
        while (error == EINTR && ::poll(&p, 1, 30000) < 0 && errno == EINTR) {
        }
        if (error == EINTR) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, reinterpret_cast<socklen_t*>(&length));
        if (error != 0) fail("cannot connect", std::strerror(error));
    }
    std::size_t sent = 0;
    if (bytes.empty()) ::shutdown(fd, SHUT_WR);
    std::string answer;
    char piece[65536];
    bool reading = true;
    while (reading) {
        pollfd p{fd, static_cast<short>(POLLIN | (sent < bytes.size() ? POLLOUT : 0)), 0};
        const int ready = ::poll(&p, 1, 30000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) fail("the host neither answered nor closed", bytes.substr(0, 512));
        if ((p.revents & POLLOUT) && sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN && errno != EINTR) sent = bytes.size();  // the host closed: what it answered is read
            if (sent == bytes.size()) ::shutdown(fd, SHUT_WR);
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(fd, piece, sizeof piece, MSG_DONTWAIT);
            if (n > 0) answer.append(piece, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR)) reading = false;
        }
    }
    // Ended with a reset: a run of many thousand connections leaves no closed ones waiting behind
    // it for their ports.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    return answer;
}

struct Answer {
    int status = 0;
    std::string head, body;
};

// The final answers in `stream` (interim 1xx answers skipped); each head must read, and every
// answer carries the body its length names (one to a HEAD, `head`, none).
std::vector<Answer> answersIn(const std::string& stream, bool head) {
    std::vector<Answer> out;
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t end = stream.find("\r\n\r\n", at);
        check(end != std::string::npos && stream.compare(at, 9, "HTTP/1.1 ") == 0 && end - at >= 12,
              "an answer's head does not read", stream.substr(at, 200));
        Answer a;
        a.head = stream.substr(at, end + 2 - at);
        a.status = std::stoi(a.head.substr(9, 3));
        check(a.status >= 100 && a.status < 600, "an answer's status does not read", a.head);
        at = end + 4;
        if (a.status < 200) continue;
        std::size_t length = 0;
        if (auto cl = a.head.find("\r\nContent-Length: "); cl != std::string::npos)
            length = std::stoul(a.head.substr(cl + 18));
        // An answer to a HEAD has no body, unless the request was refused before its method was
        // read: the refusal is then the last thing on the connection.
        if (head && stream.size() - at != length) length = 0;
        check(at + length <= stream.size(), "an answer is cut", a.head);
        a.body = stream.substr(at, length);
        at += length;
        out.push_back(std::move(a));
    }
    return out;
}

// ----- the description of one well-formed request -----

const char* const kHeaderNames[] = {"Accept", "User-Agent", "Referer", "X-Note", "Accept-Language", "If-None-Match",
                                    "Origin", "X-Requested-With", "Cache-Control", "DNT"};

// A token: what a header name, a cookie name or a form key may be.
std::string token(FuzzedDataProvider& in, std::size_t most) {
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'*+-.^_`|~";
    std::string out;
    for (std::size_t n = 1 + in.ConsumeIntegralInRange<std::size_t>(0, most - 1); n > 0; --n)
        out += chars[in.ConsumeIntegralInRange<std::size_t>(0, sizeof chars - 2)];
    return out;
}

// A header value: visible ASCII and bytes beyond it, blanks only between them.
std::string fieldValue(FuzzedDataProvider& in, std::size_t most) {
    std::string raw = in.ConsumeRandomLengthString(most), out;
    for (char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if ((u > 0x20 && u != 0x7f) || ((u == ' ' || u == '\t') && !out.empty())) out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    return out;
}

// Text in UTF-8 (a few characters beyond ASCII), as a form value or a query value may be.
std::string utf8Text(FuzzedDataProvider& in, std::size_t most) {
    static const char* const wide[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9d\x84\x9e", "\xc3\x9f", "\xe2\x84\xaa"};
    std::string out;
    for (std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, most); n > 0 && in.remaining_bytes() > 0; --n) {
        const auto c = in.ConsumeIntegral<std::uint8_t>();
        if (c >= 0xf0) out += wide[c % 5];
        else if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
        else out += "%&=+ ;\r\n\t"[c % 9];
    }
    return out;
}

// A segment of a path: letters, digits and letters beyond ASCII, never "." or "..".
std::string segment(FuzzedDataProvider& in) {
    std::string out = "s";
    for (char c : utf8Text(in, 12))
        if (static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c))) out += c;
    return out;
}

std::string percentEncoded(const std::string& text, bool plusForBlank) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '.' || c == '_')
            out += c;
        else if (c == ' ' && plusForBlank)
            out += '+';
        else
            out += '%', out += hex[u >> 4], out += hex[u & 15];
    }
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keys that differ in more than letter case, so each reads back alone.
Pairs formPairs(FuzzedDataProvider& in, std::size_t most) {
    Pairs out;
    for (std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, most); n > 0; --n)
        out.emplace_back("k" + std::to_string(out.size()) + "_" + std::to_string(in.ConsumeIntegral<std::uint8_t>()),
                         utf8Text(in, 40));
    return out;
}

std::string encodedPairs(const Pairs& pairs, bool plus) {
    std::string out;
    for (const auto& [k, v] : pairs) out += (out.empty() ? "" : "&") + k + "=" + percentEncoded(v, plus);
    return out;
}

std::string ipv4(FuzzedDataProvider& in) {
    // Never 127/8, the trusted proxy's own network.
    auto first = in.ConsumeIntegralInRange<int>(1, 223);
    if (first == 127) first = 128;
    return std::to_string(first) + "." + std::to_string(in.ConsumeIntegral<std::uint8_t>()) + "." +
           std::to_string(in.ConsumeIntegral<std::uint8_t>()) + "." + std::to_string(in.ConsumeIntegral<std::uint8_t>());
}

std::string ipv6(FuzzedDataProvider& in) {
    char text[64];
    std::snprintf(text, sizeof text, "2001:db8:%x:%x::%x", in.ConsumeIntegral<std::uint16_t>(),
                  in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>());
    return text;
}

void describedRequest(FuzzedDataProvider& in) {
    static const char* const methods[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE"};
    const std::string method = methods[in.ConsumeIntegralInRange<int>(0, 5)];
    const bool wantsFile = in.ConsumeBool();
    std::string path = wantsFile ? "/file" : "/";
    if (!wantsFile)
        for (int n = in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n) path += percentEncoded(segment(in), false) + "/";
    const Pairs query = formPairs(in, 4);
    std::string target = path;
    if (!query.empty() || in.ConsumeBool()) target += "?" + encodedPairs(query, in.ConsumeBool());

    std::vector<webhost::HeaderField> headers{{"Host", "fuzz.example"}, {"Connection", "close"}};
    for (int n = in.ConsumeIntegralInRange<int>(0, 8); n > 0; --n) {
        std::string name = in.ConsumeBool() ? kHeaderNames[in.ConsumeIntegralInRange<int>(0, 9)] : "X-" + token(in, 20);
        headers.push_back({name, fieldValue(in, 200)});
    }
    // Cookies: tokens and cookie octets, over one header or two.
    Pairs cookies;
    for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) {
        std::string value;
        for (char c : fieldValue(in, 30))
            if (c != ';' && c != ',' && c != '"' && c != '\\' && c != ' ' && c != '\t' && static_cast<unsigned char>(c) < 0x7f) value += c;
        cookies.emplace_back(token(in, 12), value);
    }
    if (!cookies.empty()) {
        const std::size_t split = in.ConsumeIntegralInRange<std::size_t>(1, cookies.size());
        std::string first, second;
        for (std::size_t i = 0; i < cookies.size(); ++i)
            (i < split ? first : second) += ((i < split ? first : second).empty() ? "" : "; ") + cookies[i].first + "=" + cookies[i].second;
        headers.push_back({"Cookie", first});
        if (!second.empty()) headers.push_back({"Cookie", second});
    }
    // The forwarded chain: what the client wrote, then what the trusted proxy appended.
    std::string visitor;
    bool visitorUnparsable = false;
    if (in.ConsumeBool()) {
        std::string chain;
        for (int n = in.ConsumeIntegralInRange<int>(0, 2); n > 0; --n) chain += (in.ConsumeBool() ? ipv4(in) : token(in, 10)) + ", ";
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: visitor = ipv4(in); chain += visitor; break;
        case 1: visitor = ipv6(in); chain += visitor; break;
        case 2: visitor = ipv4(in); chain += visitor + ":" + std::to_string(in.ConsumeIntegralInRange<int>(1, 65535)); break;
        case 3: visitor = ipv6(in); chain += "[" + visitor + "]:" + std::to_string(in.ConsumeIntegralInRange<int>(1, 65535)); break;
        default: {
            static const char* const odd[] = {"unknown", "_hidden", "127.2", "0x7f.0.0.2", "::ffff:1.2.3", "[::1"};
            visitor = odd[in.ConsumeIntegralInRange<int>(0, 5)];
            visitorUnparsable = true;
            chain += visitor;
        }
        }
        headers.push_back({"X-Forwarded-For", chain});
    }
    // A byte range of the file.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> range;  // first, last (inclusive, may pass the end)
    if (in.ConsumeBool()) {
        const auto first = in.ConsumeIntegralInRange<std::uint64_t>(0, 1200);
        const auto last = first + in.ConsumeIntegralInRange<std::uint64_t>(0, 1200);
        range.emplace(first, last);
        headers.push_back({"Range", "bytes=" + std::to_string(first) + "-" + std::to_string(last)});
    } else if (in.ConsumeBool()) {
        headers.push_back({"Range", fieldValue(in, 40)});
    }

    // The body and its framing.
    Pairs form, multipart;
    std::string body;
    const int bodyKind = method == "POST" ? in.ConsumeIntegralInRange<int>(0, 3) : in.ConsumeIntegralInRange<int>(0, 1);
    if (bodyKind == 1) {
        body = in.ConsumeRandomLengthString(method == "POST" ? 20000 : 4000);
        headers.push_back({"Content-Type", "application/octet-stream"});
    } else if (bodyKind == 2) {
        form = formPairs(in, 6);
        body = encodedPairs(form, in.ConsumeBool());
        headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    } else if (bodyKind == 3) {
        const std::string boundary = "b" + std::to_string(in.ConsumeIntegral<std::uint32_t>()) + "x";
        for (int n = in.ConsumeIntegralInRange<int>(1, 4); n > 0; --n) {
            std::string value;
            for (char c : in.ConsumeRandomLengthString(300))
                if (c != '\r' && c != '\n' && c != '-') value += c;
            multipart.emplace_back("f" + std::to_string(multipart.size()), value);
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + multipart.back().first + "\"\r\n\r\n" +
                    value + "\r\n";
        }
        body += "--" + boundary + "--\r\n";
        headers.push_back({"Content-Type", "multipart/form-data; boundary=" + boundary});
    }
    enum class Framing { None, Length, Chunked, Refused } framing = Framing::None;
    std::string framed;
    const int framingKind = in.ConsumeIntegralInRange<int>(0, 3);
    if (framingKind == 0 && body.empty()) {
        framing = Framing::None;
    } else if (framingKind <= 1) {
        framing = Framing::Length;
        headers.push_back({"Content-Length", std::to_string(body.size())});
        framed = body;
    } else {
        static const char* const lone[] = {"chunked", "Chunked", "CHUNKED", "chunked,", ",chunked", "chunked ,  ,"};
        static const char* const refused[] = {"gzip, chunked", "chunked, chunked", "identity", "chunked, identity",
                                              "x-chunked-and-longer-than-sixteen", "compress,deflate,gzip,br,chunked"};
        if (framingKind == 2 || in.ConsumeBool()) {
            framing = Framing::Chunked;
            headers.push_back({"Transfer-Encoding", lone[in.ConsumeIntegralInRange<int>(0, 5)]});
        } else {
            framing = Framing::Refused;
            headers.push_back({"Transfer-Encoding", refused[in.ConsumeIntegralInRange<int>(0, 5)]});
            if (in.ConsumeBool()) headers.push_back({"Transfer-Encoding", "chunked"});
        }
        for (std::size_t at = 0; at < body.size();) {
            const std::size_t n = std::min(body.size() - at, 1 + in.ConsumeIntegralInRange<std::size_t>(0, 4096));
            char size[32];
            std::snprintf(size, sizeof size, in.ConsumeBool() ? "%zx" : "%zX", n);
            framed += std::string(size) + (in.ConsumeBool() ? ";ext=" + token(in, 8) : "") + "\r\n" + body.substr(at, n) + "\r\n";
            at += n;
        }
        framed += "0\r\n";
        if (in.ConsumeBool()) framed += "X-Trailer: " + fieldValue(in, 40) + "\r\n";
        framed += "\r\n";
    }
    const bool expectContinue = framing != Framing::None && in.ConsumeBool();
    if (expectContinue) headers.push_back({"Expect", "100-continue"});

    std::string wire = method + " " + target + " HTTP/1.1\r\n";
    for (const auto& h : headers) wire += h.name + ":" + (in.ConsumeBool() ? " " : "") + h.value + "\r\n";
    wire += "\r\n" + framed;

    {
        std::lock_guard lock(seenMutex);
        seen = Seen{};
    }
    const std::vector<Answer> answers = answersIn(exchange(wire), method == "HEAD");
    check(answers.size() == 1, "not one answer to one request", wire.substr(0, 1024));
    const Answer& answer = answers.front();
    std::lock_guard lock(seenMutex);
    if (framing == Framing::Refused) {
        check(answer.status == 400 && !seen.handled, "a framing the layer does not read was not refused", wire.substr(0, 512));
        return;
    }
    check(seen.handled, "a well-formed request was not handed over", answer.head + "\n" + wire.substr(0, 1024));
    const HttpRequest& got = seen.request;
    check(got.method == method && got.target == target, "the request line read back differs", got.method + " " + got.target);
    // Every header comes back, the values of one name in the order sent (the order among names is
    // not kept, nor need it be).
    auto byName = [](const std::vector<webhost::HeaderField>& fields) {
        std::vector<std::pair<std::string, std::vector<std::string>>> out;
        for (const auto& f : fields) {
            const std::string name = platform::com::asciiLowerCopy(f.name);
            auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == name; });
            if (it == out.end()) it = out.insert(out.end(), {name, {}});
            it->second.push_back(f.value);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    check(byName(got.headers) == byName(headers), "the headers read back differ", wire.substr(0, 1024));
    check(got.body == body, "the body read back differs", std::to_string(body.size()) + " sent, " + std::to_string(got.body.size()) + " read");

    check(seen.target && seen.target->query == (target.find('?') == std::string::npos ? "" : target.substr(target.find('?') + 1)),
          "the target does not read back", target);
    check(seen.queryValues == query, "a query value read back differs", target);
    check(seen.cookies && *seen.cookies == cookies, "a cookie read back differs", wire.substr(0, 1024));
    if (!visitor.empty() && !visitorUnparsable)
        check(seen.origin.address == webhost::canonicalAddress(visitor), "the forwarded address read back differs",
              visitor + " read " + seen.origin.address);
    if (visitorUnparsable)
        check(seen.clientKey != webhost::clientKey("127.0.0.1"), "a visitor behind the proxy counts as the proxy", visitor);
    if (bodyKind == 2) check(seen.formValues == form, "a form value read back differs", body.substr(0, 512));
    if (bodyKind == 3) {
        check(seen.multipartRead && seen.multipartValues == multipart, "a multipart field read back differs", body.substr(0, 512));
    }
    if (seen.range.kind == webhost::ByteRange::Kind::Part)
        check(seen.range.length >= 1 && seen.range.first + seen.range.length <= kFileSize, "a range passes the file");
    if (range) {
        const auto [first, last] = *range;
        if (first >= kFileSize)
            check(seen.range.kind == webhost::ByteRange::Kind::Unsatisfiable, "a range past the end is served");
        else
            check(seen.range.kind == webhost::ByteRange::Kind::Part && seen.range.first == first &&
                      seen.range.length == std::min<std::uint64_t>(last, kFileSize - 1) - first + 1,
                  "a range reads back other bytes");
    }
    if (wantsFile && method == "GET" && answer.status == 206) {
        check(answer.head.find("\r\nContent-Range: bytes " + std::to_string(seen.range.first) + "-") != std::string::npos,
              "the part sent is not the one named", answer.head);
        for (std::size_t i = 0; i < answer.body.size(); ++i)
            check(answer.body[i] == static_cast<char>('a' + (seen.range.first + i) % 26), "the part's bytes are not the file's");
    }
    check(answer.status == 200 || answer.status == 206 || answer.status == 416, "a well-formed request was refused", answer.head);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if ((data[0] & 1) == 0) {
        // Any bytes: whatever comes back reads as answers (those to a HEAD aside, whose length
        // is not sent), or nothing at all.
        const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
        if (bytes.find("HEAD") == std::string::npos) answersIn(exchange(bytes), false);
        else exchange(bytes);
        return 0;
    }
    FuzzedDataProvider in(data + 1, size - 1);
    describedRequest(in);
    return 0;
}
