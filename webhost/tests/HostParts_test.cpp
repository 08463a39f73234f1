// HostParts_test.cpp - command line, route lookup, log lines and error pages of the host.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "webhost/ErrorPages.h"
#include "webhost/HandlerTable.h"
#include "webhost/HostOptions.h"
#include "webhost/RequestLog.h"
#include "webhost/handlers/VisitorLogin.h"

using namespace webhost;

// An empty error means the command line was accepted; only then do the options count. The test
// goes from a full command line to the defaults, then to refused lines and finally to the proxy
// options.
TEST(HostOptions, ReadsTheCommandLine) {
    auto p = parseHostOptions({"--install", "/srv/site", "--listen", "127.0.0.1:0", "--session-timeout", "5",
                               "--public-host", "www.example.org"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.install, "/srv/site");
    EXPECT_EQ(p.options.listenAddress, "127.0.0.1");
    // Port 0 is accepted as it stands, while 70000, beyond the 16 bits of a port, is among the
    // refused values below.
    EXPECT_EQ(p.options.listenPort, 0);
    EXPECT_EQ(p.options.sessionTimeout, std::chrono::minutes(5));
    EXPECT_EQ(p.options.publicHost, "www.example.org");

    // Only --install is required, so this parse shows the default of every other option checked on
    // it, down to the proxy options at the end of the test.
    auto d = parseHostOptions({"--install", "x"});
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.options.listenPort, 8080);
    EXPECT_EQ(d.options.sessionTimeout, std::chrono::minutes(20));
    // Sized to the machine, within bounds; --threads overrides.
    EXPECT_EQ(d.options.threads, defaultRequestThreads());
    // The flag tells a chosen thread count from the default one, even where both numbers are the
    // same.
    EXPECT_FALSE(d.options.threadsGiven);
    for (bool server : {false, true}) {
        EXPECT_GE(defaultRequestThreads(server), 8u);
        EXPECT_LE(defaultRequestThreads(server), 64u);
    }
    EXPECT_GE(defaultRequestThreads(true), defaultRequestThreads(false));
    auto given = parseHostOptions({"--install", "x", "--threads", "3"}).options;
    EXPECT_EQ(given.threads, 3u);
    EXPECT_TRUE(given.threadsGiven);
    EXPECT_EQ(d.options.requestTimeout, std::chrono::seconds(10));
    EXPECT_EQ(d.options.writeTimeout, std::chrono::seconds(10));
    auto deadlines = parseHostOptions({"--install", "x", "--request-timeout", "3", "--write-timeout", "600"}).options;
    EXPECT_EQ(deadlines.requestTimeout, std::chrono::seconds(3));
    EXPECT_EQ(deadlines.writeTimeout, std::chrono::seconds(600));

    // Each row breaks one rule: a missing --install, an option without its value, an address
    // without a port, a port out of range, a time of zero or with a fraction, a line break in the
    // host name, a proxy given by name, a prefix longer than the 32 bits of an IPv4 address, an
    // empty entry after a comma, and an unknown header scheme or option.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {},
             {"--listen", "127.0.0.1:8080"},
             {"--install"},
             {"--install", "x", "--listen", "127.0.0.1"},
             {"--install", "x", "--listen", "127.0.0.1:70000"},
             {"--install", "x", "--session-timeout", "0"},
             {"--install", "x", "--write-timeout", "0"},
             {"--install", "x", "--request-timeout", "1.5"},
             {"--install", "x", "--public-host", "evil.org/\r\nX: y"},
             {"--install", "x", "--trusted-proxy", "proxy.example.org"},
             {"--install", "x", "--trusted-proxy", "10.0.0.0/33"},
             {"--install", "x", "--trusted-proxy", "127.0.0.1,"},
             {"--install", "x", "--proxy-headers", "x-real-ip"},
             {"--install", "x", "--bogus", "1"}})
        EXPECT_NE(parseHostOptions(bad).error, "");
    EXPECT_TRUE(parseHostOptions({"--help"}).help);

    auto proxied = parseHostOptions({"--install", "x", "--trusted-proxy", "127.0.0.1, 10.0.0.0/8", "--trusted-proxy",
                                     "fd00::/8", "--proxy-headers", "forwarded"});
    ASSERT_EQ(proxied.error, "");
    for (const char* trusted : {"127.0.0.1", "10.200.3.4", "fd12::1"})
        EXPECT_TRUE(proxied.options.trustedProxies.contains(trusted)) << trusted;
    EXPECT_FALSE(proxied.options.trustedProxies.contains("127.0.0.2"));
    EXPECT_EQ(proxied.options.trustedProxies.text(), "127.0.0.1, 10.0.0.0/8, fd00::/8");
    EXPECT_EQ(proxied.options.proxyHeaders, ProxyHeaders::Forwarded);
    EXPECT_TRUE(d.options.trustedProxies.empty());
    EXPECT_EQ(d.options.proxyHeaders, ProxyHeaders::XForwarded);
}

namespace {
// Stands in for a real handler so that routing can be read off as a list of names. The name is a
// view into the handler's own string, so it holds only while the handler lives; names() copies it
// for that reason.
struct Named : Handler {
    explicit Named(std::string n) : n_(std::move(n)) {}
    std::string_view name() const override { return n_; }
    Answer handle(Exchange&) override { return Answer::declined(); }
    std::string n_;
};
std::vector<std::string> names(const Routing& r) {
    std::vector<std::string> out;
    for (auto* h : r.handlers) out.emplace_back(h->name());
    return out;
}
}  // namespace

TEST(HandlerTable, OrderOfRoutesAndMethods) {
    HandlerTable t;
    // The handlers are mounted roughly from the widest route to the narrowest, so the expected
    // order can't come from the order of mounting: an exact path goes first, then the longer
    // folder before the shorter, then the route for any path.
    t.mount(Route::any(), std::make_unique<Named>("static"));
    t.mount(Route::folder("/vorpix_search/"), std::make_unique<Named>("search"));
    t.mount(Route::folder("/vorpix_search/deep/"), std::make_unique<Named>("deep"));
    t.mount(Route::exact("/vrx.asp", getAndPost), std::make_unique<Named>("page"));
    t.mount(Route::exact("/vrxLogin.asp", static_cast<Methods>(Method::Post)), std::make_unique<Named>("login"));

    // Paths are matched without regard to case. The catch-all handler follows as the next
    // candidate, for when the one before it declines.
    EXPECT_EQ(names(t.route("/VRX.ASP", Method::Get)), (std::vector<std::string>{"page", "static"}));
    // "static" is gone from the list because its route was mounted without naming methods, and
    // such a route does not take POST.
    EXPECT_EQ(names(t.route("/vrx.asp", Method::Post)), (std::vector<std::string>{"page"}));
    EXPECT_EQ(names(t.route("/vorpix_search/deep/x", Method::Get)),
              (std::vector<std::string>{"deep", "search", "static"}));
    EXPECT_EQ(names(t.route("/style.css", Method::Get)), (std::vector<std::string>{"static"}));
    // The path has a route but not for this method. The empty list together with methodRefused
    // lets a caller tell this from a path that has no route.
    Routing refused = t.route("/style.css", Method::Post);
    EXPECT_TRUE(refused.handlers.empty());
    EXPECT_TRUE(refused.methodRefused);
}

TEST(RequestLog, OneSafeLineWithoutSecrets) {
    LoggedRequest r;
    r.remoteAddr = "127.0.0.1";
    r.method = "GET";
    // The target holds a password value and a line break. The value must be masked and the break
    // written as \x0d\x0a, so that one request stays one line and cannot pass off its own text as
    // another entry.
    r.target = "/vrxLogin.asp?vorpix_username=ann&vorpix_password=s3cret&x=\r\nforged";
    r.status = 302;
    r.bytes = 0;
    r.took = std::chrono::microseconds(1500);
    std::string line = formatLogLine(r);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find("s3cret"), std::string::npos);
    EXPECT_NE(line.find("vorpix_password=***"), std::string::npos);
    EXPECT_NE(line.find("\\x0d\\x0aforged"), std::string::npos);
    EXPECT_NE(line.find("\" 302 0 1.5ms"), std::string::npos);
}

// Times are rounded to the nearest tenth of a millisecond, halves upward: 49 microseconds give
// 0.0, 50 give 0.1, 1549 give 1.5 and 1550 give 1.6. A value is masked when its name contains
// "password" or "passwd" in any case. The name is compared as sent, so "pas%73word" is left alone,
// as are "pass", "word" and a "passwd" without "=".
TEST(RequestLog, TargetsAreMaskedAndTimesWrittenToATenth) {
    struct Case {
        const char* target;
        long long micros;
        const char* written;  // the line from the request's target on
    } cases[] = {
        {"/x", 0, "/x\" 200 7 0.0ms"},
        {"/x?", 49, "/x?\" 200 7 0.0ms"},
        {"/x?a=1&", 50, "/x?a=1&\" 200 7 0.1ms"},
        {"/x?UserPassWord=a&b=2", 1549, "/x?UserPassWord=***&b=2\" 200 7 1.5ms"},
        {"/x?b=2&my_PASSWD=\x01&&passwd", 1550, "/x?b=2&my_PASSWD=***&&passwd\" 200 7 1.6ms"},
        {"/x?pass=1&word=2&pas%73word=3", 12345678, "/x?pass=1&word=2&pas%73word=3\" 200 7 12345.7ms"},
        {"/caf\xC3\xA9?q=\"", 999999, "/caf\\xc3\\xa9?q=\\x22\" 200 7 1000.0ms"},
    };
    for (const auto& c : cases) {
        LoggedRequest r;
        r.remoteAddr = "127.0.0.1";
        r.method = "GET";
        r.target = c.target;
        r.status = 200;
        r.bytes = 7;
        r.took = std::chrono::microseconds(c.micros);
        const std::string line = formatLogLine(r);
        const std::size_t from = line.find("\"GET ");
        ASSERT_NE(from, std::string::npos) << line;
        // The 5 skips the opening quote, GET and the space, so the comparison starts at the target
        // and leaves out the time stamp and address.
        EXPECT_EQ(line.substr(from + 5), c.written) << c.target;
    }
}

TEST(ErrorPages, StatusAndWordPagesAreEncoded) {
    EXPECT_EQ(reasonPhrase(404), "Not Found");
    EXPECT_EQ(reasonPhrase(303), "See Other");  // the administrators' login answers it
    // A site's frame receives title and text; without its content tag the host's own page stands.
    const std::string framed = errorPage(404, "", "", "<title><!--!host_title!--></title><nav>site</nav><!--!host_content!-->");
    EXPECT_EQ(framed.rfind("<title>Not Found</title><nav>site</nav><h1>Not Found</h1>", 0), 0u) << framed;
    EXPECT_NE(errorPage(404, "", "", "<nav>no tag</nav>").find("<body class=\"vorpix_host\">"), std::string::npos);
    EXPECT_NE(errorPage(400, "<bad>").find("&lt;bad&gt;"), std::string::npos);
    EXPECT_EQ(errorWord("page_not_found").status, 404);
    // Error words are matched without regard to case, and a word that is not known counts as a bad
    // request, 400, as the "<script>" line shows.
    EXPECT_EQ(errorWord("PAGE_OFFLINE").status, 404);
    EXPECT_EQ(errorWord("no_login").status, 403);
    EXPECT_EQ(errorWord("no_template").status, 500);
    EXPECT_EQ(errorWord("<script>").status, 400);
    std::string offline = errorWordPage("page_offline", "20300101");
    EXPECT_NE(offline.find("2030-01-01"), std::string::npos);
    EXPECT_NE(offline.find("page_offline"), std::string::npos);
    // Only a value in the form of a date is turned into one, as 20300101 into 2030-01-01; other
    // input must not reach the page as markup.
    EXPECT_EQ(errorWordPage("page_offline", "<b>").find("<b>"), std::string::npos);
    EXPECT_EQ(errorWordPage("<script>", "").find("<script>"), std::string::npos);
}

// An address stays when it is a path starting with a single slash, or http or https with exactly
// this host, in any case, followed by "/", "?" or nothing. Browsers read "//" and "/\" as the
// start of another host, and what precedes "@" as a user name, so those are refused. So are paths
// without a leading slash, the empty address and one with line breaks.
TEST(VisitorLogin, OnlyAddressesOfThisSiteAreFollowed) {
    struct Case {
        const char* address;
        bool stays;
    } cases[] = {
        {"/vrx.asp?pageId=3", true},
        {"/", true},
        {"http://www.site.org/vrx.asp?pageId=3", true},
        {"HTTPS://WWW.SITE.ORG", true},
        {"http://www.site.org?x=1", true},
        {"//evil.org/x", false},
        {"/\\evil.org/x", false},
        {"http://www.site.org.evil.org/", false},
        {"http://www.site.org@evil.org/", false},
        {"http://evil.org/?www.site.org", false},
        {"javascript:alert(1)", false},
        {"vrx.asp?pageId=3", false},
        {"", false},
        {"/a\r\nSet-Cookie: x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(staysOnSite(c.address, "www.site.org"), c.stays) << c.address;
}

TEST(RequestLog, LinesAreStampedAndNotesEscaped) {
    LoggedRequest r;
    r.at = std::chrono::system_clock::time_point(std::chrono::seconds(1797336000));  // 2026-12-15 12:00:00 UTC
    r.remoteAddr = "::1";
    r.method = "GET";
    r.target = "/";
    r.status = 200;
    r.bytes = 42;
    // The comparison ends after the byte count, because the duration is not set here and is not
    // what this test is about.
    EXPECT_EQ(formatLogLine(r).rfind("2026-12-15T12:00:00Z ::1 \"GET /\" 200 42 ", 0), 0u) << formatLogLine(r);
    // The backslash is escaped too, as \x5c, so an escape in the log can't be confused with the
    // same characters in the original text. Unlike request targets, notes keep their UTF-8 letters
    // as they are.
    EXPECT_EQ(noteText("login form refused: x\r\nvorpix-web: forged\\"), "login form refused: x\\x0d\\x0avorpix-web: forged\\x5c");
    EXPECT_EQ(noteText("caf\xC3\xA9"), "caf\xC3\xA9");
}

// An IPv6 address has colons of its own, so the brackets mark where it ends and the port begins.
// They belong to the written form only: parsing takes them off and hostAndPort puts them back.
TEST(HostOptions, AnIPv6AddressIsWrittenInBrackets) {
    EXPECT_EQ(hostAndPort("127.0.0.1", 8080), "127.0.0.1:8080");
    EXPECT_EQ(hostAndPort("::1", 8080), "[::1]:8080");
    auto p = parseHostOptions({"--install", "x", "--listen", "[::1]:9000"});
    EXPECT_EQ(p.options.listenAddress, "::1");
    EXPECT_EQ(p.options.listenPort, 9000);
}

namespace {
// What the sink holds now, from its start.
std::string sinkText(std::FILE* sink) {
    // Buffered output has to be flushed before the stream turns to reading. The seek to the end
    // afterwards does two things: it allows writing again after a read, and it makes later lines
    // follow the text instead of overwriting it.
    std::fflush(sink);
    std::string text;
    std::rewind(sink);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, sink)) > 0;) text.append(buf, n);
    std::fseek(sink, 0, SEEK_END);
    return text;
}

// The sink's lines, each without its line break.
std::vector<std::string> sinkLines(std::FILE* sink) {
    std::vector<std::string> lines;
    std::istringstream in(sinkText(sink));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Only the target differs between these requests. Size and duration stay at their defaults, which
// the pattern in the test below expects as "0 0.0ms".
LoggedRequest numbered(const std::string& target) {
    LoggedRequest r;
    r.remoteAddr = "127.0.0.1";
    r.method = "GET";
    r.target = target;
    r.status = 200;
    return r;
}
}  // namespace

// Lines of many threads at once arrive every one, whole and unmixed; a note goes out after every
// line taken before it, and the log's end writes the rest.
TEST(RequestLog, EveryLineArrivesWholeANoteAfterTheLinesBeforeItAndTheRestAtTheEnd) {
    // The sink is declared outside the log's scope because it must still be open when the log
    // writes its last lines, and readable after that.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(sink);
    constexpr int kThreads = 8, kEach = 2000;  // more than one gathering's bytes
    std::size_t before = 0;
    {
        RequestLog log(sink.get());
        auto writeLines = [&](const char* round) {
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    for (int i = 0; i < kEach; ++i)
                        log.write(numbered("/vrx.asp?" + std::string(round) + "=" + std::to_string(t) + "." + std::to_string(i)));
                });
            // The threads are joined before the note is written, so all 16000 lines of the round
            // have been handed to the log by then.
            for (auto& t : threads) t.join();
        };
        writeLines("first");
        log.note("between");
        // Read without any waiting: once note() returns, the lines before it and the note itself
        // must be in the sink, 16001 in all.
        before = sinkLines(sink.get()).size();
        writeLines("second");
    }
    const std::regex whole(R"re(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 "GET /vrx\.asp\?(first|second)=(\d+\.\d+)" 200 0 0\.0ms$)re");
    const std::vector<std::string> lines = sinkLines(sink.get());
    // The second round has no note after it, so its lines are complete only because the end of the
    // log's scope wrote them: 2 * 8 * 2000 lines and the one note make 32001, with the note at
    // index 16000.
    ASSERT_EQ(lines.size(), std::size_t(2 * kThreads * kEach + 1));
    EXPECT_EQ(before, std::size_t(kThreads * kEach + 1));
    EXPECT_EQ(lines[kThreads * kEach], "vorpix-web: between");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == std::size_t(kThreads * kEach)) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, whole)) << lines[i];
        // The order is checked between the rounds only; within a round the threads may interleave
        // freely. The set below refuses repeats, and with the exact count above that means no line
        // is missing.
        EXPECT_EQ(m[1] == "first", i < std::size_t(kThreads * kEach)) << lines[i];
        EXPECT_TRUE(seen.insert(m[1].str() + m[2].str()).second) << "twice: " << lines[i];
    }
}

// A line arrives by itself within moments, with no note or stop after it.
TEST(RequestLog, ALoneLineArrivesWithoutANoteAfterIt) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(sink);
    RequestLog log(sink.get());
    log.write(numbered("/alone"));
    // The 20 seconds are only a limit for a slow machine, since the loop ends as soon as the sink
    // holds any text. The log is still open at that point, so the line can't owe its arrival to
    // the log's end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string text;
    while ((text = sinkText(sink.get())).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(text.find("\"GET /alone\" 200 "), std::string::npos) << text;
}
