// HostOptions.cpp - command-line parsing of vorpix-web.
#include "webhost/HostOptions.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace webhost {

namespace {
// Turns the command line into a HostOptions, checking values before they are stored.
// parseHostOptions reads the arguments as pairs of name and value and stops at the first error or
// at --help, so the options may be only partly filled: look at help and error before using them.
// Numbers go through one strict reader that also enforces each option's range.
bool readNumber(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    // from_chars takes no leading space or plus sign and stops at the first character it cannot
    // use, so the end test below turns away "80a". out may already be written when the range test
    // fails; use it only after true.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= min && out <= max;
}

// Colon and brackets are let through for a port and for IPv6 literals, as in "[::1]:8080"; one
// space or slash anywhere refuses the whole name.
bool validHostName(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}
}  // namespace

std::string hostUsage() {
    return "usage: vorpix-web --install <folder> [--listen 127.0.0.1:8080] [--session-timeout MINUTES]\n"
           "                  [--threads N] [--public-host NAME[:PORT]] [--max-sessions N]\n"
           "                  [--secure-cookie on|off] [--trusted-proxy ADDRESS[/BITS][,...]]\n"
           "                  [--proxy-headers x-forwarded|forwarded] [--request-timeout SECONDS]\n"
           "                  [--write-timeout SECONDS]\n";
}

std::string hostAndPort(const std::string& address, int port) {
    // A colon marks an IPv6 address, which needs brackets so that its own colons are not confused
    // with the one before the port.
    bool ipv6 = address.find(':') != std::string::npos;
    return (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

std::size_t defaultRequestThreads(bool databaseServer) {
    // hardware_concurrency() may answer 0 when the number is unknown, hence the floor of 1. With
    // 16 processors the result is 16, or 32 over a database server; 4 processors give 8 either
    // way, and 40 over a database server are cut from 80 to 64.
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(databaseServer ? 2 * processors : processors, 8, 64);
}

ParsedOptions parseHostOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    HostOptions& o = parsed.options;
    bool haveInstall = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            parsed.help = true;
            return parsed;
        }
        // Names are tested before the value is fetched, so a mistyped last argument is reported as
        // unknown and not as lacking a value. A new option must be added both here and to the
        // chain below.
        bool known = a == "--install" || a == "--listen" || a == "--session-timeout" || a == "--threads" ||
                     a == "--public-host" || a == "--max-sessions" || a == "--secure-cookie" || a == "--trusted-proxy" ||
                     a == "--proxy-headers" || a == "--request-timeout" || a == "--write-timeout";
        if (!known) {
            parsed.error = "unknown argument: " + a;
            return parsed;
        }
        if (i + 1 >= args.size()) {
            parsed.error = a + " needs a value";
            return parsed;
        }
        // The next argument is taken as the value whatever it looks like: in "--install --help"
        // the folder is "--help".
        const std::string& v = args[++i];
        long n = 0;
        if (a == "--install") {
            if (v.empty()) {
                parsed.error = "--install needs a folder";
                return parsed;
            }
            o.install = v;
            haveInstall = true;
        } else if (a == "--listen") {
            // The last colon splits address from port: "[::1]:8080" gives "[::1]" and 8080. The
            // brackets are then stripped and "::1" is stored, the bare form that hostAndPort
            // expects.
            std::size_t colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0 || !readNumber(v.substr(colon + 1), 0, 65535, n)) {
                parsed.error = "--listen needs ADDRESS:PORT, as 127.0.0.1:8080";
                return parsed;
            }
            o.listenAddress = v.substr(0, colon);
            if (o.listenAddress.size() > 2 && o.listenAddress.front() == '[' && o.listenAddress.back() == ']')
                o.listenAddress = o.listenAddress.substr(1, o.listenAddress.size() - 2);
            o.listenPort = static_cast<int>(n);
        } else if (a == "--session-timeout") {
            if (!readNumber(v, 1, 24 * 60, n)) {
                parsed.error = "--session-timeout needs a number of minutes from 1 to 1440";
                return parsed;
            }
            o.sessionTimeout = std::chrono::minutes(n);
        } else if (a == "--threads") {
            if (!readNumber(v, 1, 1024, n)) {
                parsed.error = "--threads needs a number from 1 to 1024";
                return parsed;
            }
            o.threads = static_cast<std::size_t>(n);
            o.threadsGiven = true;
        } else if (a == "--public-host") {
            if (!validHostName(v)) {
                parsed.error = "--public-host needs a host name, optionally with :PORT";
                return parsed;
            }
            o.publicHost = v;
        } else if (a == "--max-sessions") {
            if (!readNumber(v, 1, 10000000, n)) {
                parsed.error = "--max-sessions needs a number from 1 to 10000000";
                return parsed;
            }
            o.maxSessions = o.maxLoginSessions = static_cast<std::size_t>(n);
        } else if (a == "--secure-cookie") {
            if (v != "on" && v != "off") {
                parsed.error = "--secure-cookie needs on or off";
                return parsed;
            }
            o.secureCookie = v == "on";
        } else if (a == "--trusted-proxy") {
            if (!o.trustedProxies.add(v)) {
                parsed.error = "--trusted-proxy needs addresses or networks, as 127.0.0.1,10.0.0.0/8";
                return parsed;
            }
        } else if (a == "--proxy-headers") {
            if (v != "x-forwarded" && v != "forwarded") {
                parsed.error = "--proxy-headers needs x-forwarded or forwarded";
                return parsed;
            }
            o.proxyHeaders = v == "forwarded" ? ProxyHeaders::Forwarded : ProxyHeaders::XForwarded;
        } else if (a == "--request-timeout" || a == "--write-timeout") {
            if (!readNumber(v, 1, 3600, n)) {
                parsed.error = a + " needs a number of seconds from 1 to 3600";
                return parsed;
            }
            (a == "--request-timeout" ? o.requestTimeout : o.writeTimeout) = std::chrono::seconds(n);
        }
    }
    // Earlier errors have already returned, so this overwrites no message, and --help returned
    // too, so it needs no --install.
    if (!haveInstall) parsed.error = "--install <folder> is required";
    return parsed;
}

}  // namespace webhost
