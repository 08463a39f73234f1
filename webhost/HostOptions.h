// HostOptions.h - the command line of vorpix-web.
//
//   vorpix-web --install <folder> [--listen 127.0.0.1:8080] [--session-timeout MINUTES]
//              [--threads N] [--public-host NAME[:PORT]] [--max-sessions N] [--secure-cookie on|off]
//              [--trusted-proxy ADDRESS[/BITS][,...]] [--proxy-headers x-forwarded|forwarded]
//              [--request-timeout SECONDS] [--write-timeout SECONDS]
//
// --listen takes an address and a port; port 0 asks for any free port (the host then names the
// port it got on stderr, which is how the tests find it). --public-host is the configured host
// name: when set, the request's "HTTP_HOST" answers it instead of the client's Host header, so
// every absolute address the library builds (the protocol switch, the login and search
// addresses) names the configured site and never a host a client made up. --trusted-proxy names
// the proxies (TLS proxies in front of the host) whose forwarded headers, of the family
// --proxy-headers names, say the visitor's address, scheme and host (VisitorOrigin.h); it may be
// given more than once.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "webhost/TrustedProxies.h"
#include "webhost/VisitorOrigin.h"

namespace webhost {

// Requests served at once, at least 8 (a request may wait on a lock or a slow read) and at most 64:
// one per processor of the machine over SQLite, which works in the host's own threads; twice as
// many over a database server, whose round trips leave a request's thread waiting. More requests
// running than processors can carry only take turns, each hand-over and contended lock costing
// processor time of its own.
std::size_t defaultRequestThreads(bool databaseServer = false);

struct HostOptions {
    std::filesystem::path install;
    std::string listenAddress = "127.0.0.1";
    int listenPort = 8080;
    std::chrono::minutes sessionTimeout{20};
    std::size_t threads = defaultRequestThreads();
    bool threadsGiven = false;  // --threads: else sized again once the database's engine is known
    std::string publicHost;
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    // Sessions kept at once: without a login, and holding one (SessionStore.h); --max-sessions
    // sets both.
    std::size_t maxSessions = 20000;
    std::size_t maxLoginSessions = 20000;
    // --secure-cookie on: the site is reached over HTTPS (a TLS proxy in front of the host), so
    // the session cookie is marked Secure and never sent over plain HTTP.
    bool secureCookie = false;
    TrustedProxies trustedProxies;
    ProxyHeaders proxyHeaders = ProxyHeaders::XForwarded;
    // A started request must arrive whole within the request timeout (else 408); an answer's
    // client must take some of it within every write timeout (else it is dropped).
    std::chrono::milliseconds requestTimeout{10000};
    std::chrono::milliseconds writeTimeout{10000};
};

struct ParsedOptions {
    HostOptions options;
    std::string error;  // empty when the command line was understood
    bool help = false;
};

ParsedOptions parseHostOptions(const std::vector<std::string>& args);

// The usage text printed for --help and after a command-line error.
std::string hostUsage();

// "127.0.0.1:8080", "[::1]:8080": an address and port as a URL writes them.
std::string hostAndPort(const std::string& address, int port);

}  // namespace webhost
