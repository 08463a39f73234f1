// VisitorOrigin_test.cpp - the visitor's address, scheme and host read from the forwarded
// headers of trusted proxies, and from nobody else's.
#include <gtest/gtest.h>

#include "webhost/VisitorOrigin.h"

using namespace webhost;

// Checks by tables of cases which proxies are trusted and what their headers then say of the
// visitor. The first test covers the lists TrustedProxies accepts and the addresses it matches.
// expectOrigins() then runs the rows of one header family twice, with two trusted proxies and with
// none, so that a row also shows its headers counting for nothing when nobody is trusted. The last
// test covers saysForwardedHttps(), which is given no list of proxies, and the spelling of the
// peer's address.
TEST(TrustedProxies, AddressesAndNetworks) {
    TrustedProxies t;
    ASSERT_TRUE(t.add("127.0.0.1,10.1.0.0/16, 192.168.7.0/25,2001:db8::/32,::1"));
    struct {
        const char* address;
        bool trusted;
    } cases[] = {
        {"127.0.0.1", true},        {"127.0.0.2", false},      {"10.1.255.9", true},      {"10.2.0.1", false},
        {"192.168.7.127", true},    {"192.168.7.128", false},  {"2001:DB8:1::5", true},   {"2001:db9::1", false},
        {"::1", true},              {"::ffff:127.0.0.1", true}, {"::ffff:10.1.0.1", true}, {"", false},
        {"localhost", false},       {"127.0.0.1:80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(t.contains(c.address), c.trusted) << c.address;
    TrustedProxies none;
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.contains("127.0.0.1"));
    // One bad entry makes add() refuse the list: an empty one, as after a closing comma, a prefix
    // that is missing, negative or longer than the address (33 of 32 bits, 129 of 128), a host
    // name, or a second slash.
    for (const char* bad : {"", "127.0.0.1,", "10.0.0.0/", "10.0.0.0/33", "::/129", "10.0.0.0/-1", "proxy.example.org",
                            "127.0.0.1/8/8"})
        EXPECT_FALSE(TrustedProxies().add(bad)) << bad;
    // A prefix of 0 takes in an unrelated IPv4 address but stays within its family, so the IPv6
    // address is not covered.
    TrustedProxies all;
    ASSERT_TRUE(all.add("0.0.0.0/0"));
    EXPECT_TRUE(all.contains("203.0.113.9"));
    EXPECT_FALSE(all.contains("2001:db8::1"));
}

namespace {
struct Case {
    const char* what;
    const char* peer;
    std::vector<HeaderField> headers;
    // Written in the order address, https, host, port and, only where it differs from the address,
    // client.
    VisitorOrigin expected;
};

void expectOrigins(ProxyHeaders family, const std::vector<Case>& cases) {
    TrustedProxies trusted;
    // Rows with one of these two as peer have their headers read; rows with another peer stand for
    // a client that connects straight.
    ASSERT_TRUE(trusted.add("10.0.0.1,10.0.0.2"));
    for (const auto& c : cases) {
        HttpRequest r;
        r.remoteAddress = c.peer;
        r.headers = c.headers;
        VisitorOrigin got = visitorOrigin(r, trusted, family);
        EXPECT_EQ(got.address, c.expected.address) << c.what;
        EXPECT_EQ(got.https, c.expected.https) << c.what;
        EXPECT_EQ(got.host, c.expected.host) << c.what;
        EXPECT_EQ(got.port, c.expected.port) << c.what;
        // A row that leaves client empty expects it to equal the address. The others are those
        // whose hop names no address: client is then "hop " and the hop's text, while address
        // stays that of a trusted proxy.
        EXPECT_EQ(got.client, c.expected.client.empty() ? c.expected.address : c.expected.client) << c.what;
        // Nobody trusted: the peer, whatever it sends.
        got = visitorOrigin(r, TrustedProxies(), family);
        EXPECT_EQ(got.address, c.peer) << c.what;
        EXPECT_FALSE(got.https) << c.what;
        EXPECT_EQ(got.host, "") << c.what;
        EXPECT_EQ(got.client, c.peer) << c.what;
    }
}
}  // namespace

TEST(VisitorOrigin, XForwardedHeadersAsNginxAndApacheSendThem) {
    const std::vector<HeaderField> nginx = {
        {"Host", "www.example.org"}, {"X-Forwarded-For", "203.0.113.7"}, {"X-Forwarded-Proto", "https"},
        {"X-Forwarded-Host", "www.example.org"}};
    // The port comes from the forwarded host (8443), from the Host header (9443) or from the
    // scheme's default (443 or 80). Rows with neither a port nor a usable scheme expect 0.
    expectOrigins(ProxyHeaders::XForwarded, {
        {"a client straight", "203.0.113.7", {}, {"203.0.113.7", false, "", 0}},
        {"the client's headers straight", "198.51.100.3", nginx, {"198.51.100.3", false, "", 0}},
        {"through the proxy", "10.0.0.1", nginx, {"203.0.113.7", true, "www.example.org", 443}},
        {"what a client wrote stands before what its proxy appended", "10.0.0.1",
         {{"X-Forwarded-For", "1.2.3.4, 203.0.113.7"}, {"X-Forwarded-Proto", "http"}},
         {"203.0.113.7", false, "", 80}},
        {"two proxies, both trusted; the list in two lines", "10.0.0.2",
         {{"X-Forwarded-For", "1.2.3.4, 203.0.113.7"}, {"X-Forwarded-For", "10.0.0.1"}},
         {"203.0.113.7", false, "", 0}},
        {"every hop trusted", "10.0.0.1", {{"X-Forwarded-For", "10.0.0.2"}}, {"10.0.0.2", false, "", 0}},
        {"an IPv6 client, and its port", "10.0.0.1",
         {{"X-Forwarded-For", "[2001:DB8::7]:4711"}, {"X-Forwarded-Host", "www.example.org:8443"},
          {"X-Forwarded-Proto", "HTTPS"}},
         {"2001:db8::7", true, "www.example.org:8443", 8443}},
        {"the port of the Host header", "10.0.0.1", {{"Host", "127.0.0.1:9443"}, {"X-Forwarded-Proto", "https"}},
         {"10.0.0.1", true, "", 9443}},
        {"no address, no scheme, no host", "10.0.0.1",
         {{"X-Forwarded-For", "unknown"}, {"X-Forwarded-Proto", "gopher"}, {"X-Forwarded-Host", "evil.org/\r\nX: y"}},
         {"10.0.0.1", false, "", 0, "hop unknown"}},
        // A hop that names no address is a client of its own, never the proxy that wrote it.
        {"a hop that reads as no address", "10.0.0.1", {{"X-Forwarded-For", "203.0.113.7, 127.2"}},
         {"10.0.0.1", false, "", 0, "hop 127.2"}},
        {"a hop in another base", "10.0.0.2", {{"X-Forwarded-For", "0x7f.0.0.2, 10.0.0.1"}},
         {"10.0.0.1", false, "", 0, "hop 0x7f.0.0.2"}},
        {"the last scheme and host are the proxy's", "10.0.0.1",
         {{"X-Forwarded-Proto", "https, http"}, {"X-Forwarded-Host", "evil.org, www.example.org"}},
         {"10.0.0.1", false, "www.example.org", 80}},
        {"the other family means nothing", "10.0.0.1", {{"Forwarded", "for=1.2.3.4;proto=https"}},
         {"10.0.0.1", false, "", 0}},
    });
}

TEST(VisitorOrigin, ForwardedHeader) {
    // Parameter names match in any letter case, and a ';' inside quotes does not end a value:
    // after host="a;b" the proto still counts, while that host is refused and comes back empty.
    expectOrigins(ProxyHeaders::Forwarded, {
        {"through the proxy", "10.0.0.1", {{"Forwarded", "for=203.0.113.7;proto=https;host=www.example.org"}},
         {"203.0.113.7", true, "www.example.org", 443}},
        {"the visitor's hop decides the scheme", "10.0.0.2",
         {{"Forwarded", "for=\"[2001:db8::7]:4711\";proto=https;host=\"www.example.org:8443\", "
                        "For=10.0.0.1;Proto=http;host=inner"}},
         {"2001:db8::7", true, "www.example.org:8443", 8443}},
        {"what a client wrote stands before its proxy's element", "10.0.0.1",
         {{"Forwarded", "for=1.2.3.4;proto=https"}, {"Forwarded", "for=203.0.113.7;proto=http"}},
         {"203.0.113.7", false, "", 80}},
        {"an obfuscated client", "10.0.0.1", {{"Forwarded", "for=_hidden;proto=https"}},
         {"10.0.0.1", true, "", 443, "hop _hidden"}},
        {"an unknown client behind two proxies", "10.0.0.2", {{"Forwarded", "for=unknown, for=10.0.0.1"}},
         {"10.0.0.1", false, "", 0, "hop unknown"}},
        {"a semicolon inside quotes", "10.0.0.1", {{"Forwarded", "for=203.0.113.7;host=\"a;b\";proto=https"}},
         {"203.0.113.7", true, "", 443}},
        {"the other family means nothing", "10.0.0.1",
         {{"X-Forwarded-For", "1.2.3.4"}, {"X-Forwarded-Proto", "https"}}, {"10.0.0.1", false, "", 0}},
    });
}

// Whether a request says it came over https through a proxy, in either family, whoever sent it;
// and the peer as the request names it, written as every address is.
TEST(VisitorOrigin, SaysForwardedHttpsAndNamesThePeerCanonically) {
    struct Says {
        std::vector<HeaderField> headers;
        bool https;
    } cases[] = {
        {{{"X-Forwarded-Proto", "https"}}, true},
        {{{"X-Forwarded-Proto", "http, HTTPS"}}, true},
        {{{"X-Forwarded-Proto", "http"}}, false},
        {{{"Forwarded", "for=1.2.3.4;proto=https"}}, true},
        {{{"Forwarded", "for=1.2.3.4;Proto=\"HTTPS\""}}, true},
        {{{"Forwarded", "for=1.2.3.4;proto=http"}}, false},
        {{{"X-Forwarded-For", "1.2.3.4"}}, false},
        {{}, false},
    };
    // No peer is set and no proxy trusted here: the answer rests on the headers alone.
    for (const auto& c : cases) {
        HttpRequest r;
        r.headers = c.headers;
        EXPECT_EQ(saysForwardedHttps(r), c.https) << (c.headers.empty() ? "" : c.headers[0].value);
    }
    // An untrusted peer's address is normalised too: the hex goes to lower case and the zero
    // groups fold into "::".
    HttpRequest r;
    r.remoteAddress = "2001:DB8:0:0::7";
    EXPECT_EQ(visitorOrigin(r, TrustedProxies(), ProxyHeaders::XForwarded).address, "2001:db8::7");
}
