// VisitorOrigin.cpp - the forwarded headers of trusted proxies.
#include "webhost/VisitorOrigin.h"

#include <charconv>
#include <vector>

#include "platform/com/NoCase.h"

namespace webhost {

namespace {
// Every value of the header, as one list in the order received.
std::string joined(const HttpRequest& r, std::string_view name) {
    std::string out;
    for (std::size_t i = 0, n = r.headerCount(name); i < n; ++i) {
        if (!out.empty()) out += ',';
        out += r.header(name, i);
    }
    return out;
}

// Splits at `separator` where it stands outside a quoted string.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        else if (text[i] == '\\' && quoted) ++i;
        else if (text[i] == separator && !quoted) parts.push_back(text.substr(start, i - start)), start = i + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string unquoted(std::string_view v) {
    v = trimmedOws(v);
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::string(v);
    std::string out;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        if (v[i] == '\\' && i + 2 < v.size()) ++i;
        out.push_back(v[i]);
    }
    return out;
}

// The address of a node as a forwarding header writes it: "192.0.2.1", "192.0.2.1:4711",
// "[2001:db8::1]:4711", "2001:db8::1"; "" for anything else ("unknown", an obfuscated name).
std::string nodeAddress(std::string_view node) {
    node = trimmedOws(node);
    if (!node.empty() && node.front() == '[') {
        std::size_t close = node.find(']');
        return close == std::string_view::npos ? "" : canonicalAddress(node.substr(1, close - 1));
    }
    std::size_t colon = node.find(':');
    if (colon != std::string_view::npos && node.find(':', colon + 1) == std::string_view::npos) node = node.substr(0, colon);
    return canonicalAddress(node);
}

// The client a hop that names no address stands for: its text, bounded and printable.
std::string unnamedClient(std::string_view hop) {
    std::string out = "hop ";
    for (char c : trimmedOws(hop))
        if (c > ' ' && c < 0x7f && out.size() < 68) out += c;
    return out;
}

std::string_view lastOf(const std::string& list) {
    auto parts = split(list, ',');
    return trimmedOws(parts.back());
}

void takeScheme(VisitorOrigin& v, std::string_view scheme, bool& forwarded) {
    std::string s = platform::com::asciiLowerCopy(trimmedOws(scheme));
    if (s != "https" && s != "http") return;
    v.https = s == "https";
    forwarded = true;
}

void takeHost(VisitorOrigin& v, std::string_view host, bool& forwarded) {
    host = trimmedOws(host);
    if (host.empty() || !validHostHeader(host)) return;
    v.host = std::string(host);
    forwarded = true;
}

// The port a host names ("www.example.org:8443", "[::1]:8443"); 0 when it names none.
int portOf(std::string_view host) {
    std::size_t colon = host.rfind(':');
    if (colon == std::string_view::npos || host.find(']', colon) != std::string_view::npos) return 0;
    if (host.front() != '[' && host.find(':') != colon) return 0;  // a bare IPv6 address
    int port = 0;
    std::string_view digits = host.substr(colon + 1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return ec == std::errc() && end == digits.data() + digits.size() && port > 0 && port < 65536 ? port : 0;
}
}  // namespace

bool saysForwardedHttps(const HttpRequest& request) {
    // Asked of every request: one that names no proxy's headers says nothing, at once.
    if (request.headerCount("X-Forwarded-Proto") == 0 && request.headerCount("Forwarded") == 0) return false;
    const std::string proto = joined(request, "X-Forwarded-Proto"), forwarded = joined(request, "Forwarded");
    for (std::string_view part : split(proto, ','))
        if (platform::com::iequals(trimmedOws(part), "https")) return true;
    for (std::string_view element : split(forwarded, ','))
        for (std::string_view pair : split(element, ';')) {
            std::size_t eq = pair.find('=');
            if (eq != std::string_view::npos && platform::com::iequals(trimmedOws(pair.substr(0, eq)), "proto") &&
                platform::com::iequals(unquoted(pair.substr(eq + 1)), "https"))
                return true;
        }
    return false;
}

bool validHostHeader(std::string_view host) {
    if (host.size() > 255) return false;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

VisitorOrigin visitorOrigin(const HttpRequest& request, const TrustedProxies& trusted, ProxyHeaders headers) {
    VisitorOrigin v;
    // The peer as every other address is written, so one client is one text wherever it is named.
    // A thread serves the same few clients over and over (every request is asked it twice, by
    // its phases and by its log line): the last peer's text is kept.
    thread_local std::string lastPeer, lastCanonical;
    if (request.remoteAddress != lastPeer) {
        lastCanonical = canonicalAddress(request.remoteAddress);
        lastPeer = request.remoteAddress;
    }
    v.address = v.client = lastCanonical.empty() ? request.remoteAddress : lastCanonical;
    if (trusted.empty() || !trusted.contains(request.remoteAddress)) return v;
    v.client.clear();

    bool forwarded = false;
    if (headers == ProxyHeaders::XForwarded) {
        const std::string chain = joined(request, "X-Forwarded-For");
        if (!chain.empty()) {
            auto hops = split(chain, ',');
            for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
                std::string address = nodeAddress(*hop);
                if (address.empty()) {
                    v.client = unnamedClient(*hop);
                    break;
                }
                v.address = address;
                if (!trusted.contains(address)) break;
            }
        }
        if (std::string proto = joined(request, "X-Forwarded-Proto"); !proto.empty()) takeScheme(v, lastOf(proto), forwarded);
        if (std::string host = joined(request, "X-Forwarded-Host"); !host.empty()) takeHost(v, lastOf(host), forwarded);
    } else {
        const std::string list = joined(request, "Forwarded");
        if (!list.empty()) {
            auto elements = split(list, ',');
            std::string_view scheme, host;
            for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
                std::string address;
                std::string_view named;
                scheme = host = {};
                for (std::string_view pair : split(*element, ';')) {
                    std::size_t eq = pair.find('=');
                    if (eq == std::string_view::npos) continue;
                    std::string name = platform::com::asciiLowerCopy(trimmedOws(pair.substr(0, eq)));
                    if (name == "for") named = pair.substr(eq + 1), address = nodeAddress(unquoted(named));
                    else if (name == "proto") scheme = pair.substr(eq + 1);
                    else if (name == "host") host = pair.substr(eq + 1);
                }
                if (address.empty()) {
                    v.client = unnamedClient(unquoted(named));
                    break;
                }
                v.address = address;
                if (!trusted.contains(address)) break;
            }
            if (!scheme.empty()) takeScheme(v, unquoted(scheme), forwarded);
            if (!host.empty()) takeHost(v, unquoted(host), forwarded);
        }
    }
    if (v.client.empty()) v.client = v.address;
    if (forwarded) {
        int port = portOf(v.host.empty() ? request.header("Host") : v.host);
        v.port = port ? port : v.https ? 443 : 80;
    }
    return v;
}

}  // namespace webhost
