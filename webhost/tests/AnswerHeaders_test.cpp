// AnswerHeaders_test.cpp - what the real vorpix-web's answers tell the browser and the caches on
// the way about themselves: which answers depend on a login, who may frame them; and the Host
// every HTTP/1.1 request must name.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "DemoSuite.h"
#include "Visitor.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace page = webhost::demo::page;

namespace {
class AnswerHeaders : public DemoSuite<AnswerHeaders> {
protected:
    static std::string vrx(int id) { return "/vrx.asp?pageId=" + std::to_string(id); }
    static std::string self() { return "http://127.0.0.1:" + std::to_string(server->port()); }
    static std::string cacheControl(const Visitor::Visit& v) {
        auto found = v.headers.find("Cache-Control");
        return found == v.headers.end() ? std::string("(none)") : found->second;
    }
};
}  // namespace

// What a login decides is never kept by a shared cache, which would hand it to the next visitor:
// a member's pages and documents, and the administrators' login.
TEST_F(AnswerHeaders, AnswersThatDependOnALoginAreForThatVisitorOnly) {
    Visitor ann(server->port());
    ASSERT_EQ(ann.get(vrx(page::login)).status, 200);
    auto login = ann.post("/vrxLogin.asp",
                          {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"},
                           {"vorpix_loginTarget", "current"}},
                          self() + vrx(page::login));
    ASSERT_EQ(login.status, 200);
    Visitor sa(server->port());
    ASSERT_EQ(sa.post("/vorpix/login.asp", {{"username", "sa"}, {"password", "demo"}}, self() + "/vorpix/login.asp").status, 200);
    Visitor stranger(server->port());
    struct Case {
        Visitor& who;
        std::string target;
        int status;
        const char* cacheControl;
    } cases[] = {
        {ann, vrx(page::members), 200, "private"},
        {ann, vrx(page::home), 200, "private"},
        {ann, "/myDocuments/01/001/members.txt", 200, "private"},
        {ann, "/myDocuments/01/welcome.txt", 200, "private"},
        {ann, "/stylesheets/01/en/demo.css", 200, "(none)"},  // the same for everyone
        {sa, vrx(page::home), 200, "private"},
        {sa, "/vorpix/login.asp", 200, "no-store"},
        {stranger, "/vorpix/login.asp", 200, "no-store"},
        {stranger, "/myDocuments/01/welcome.txt", 200, "private, no-store"},  // it starts the stranger's session
        {stranger, "/myDocuments/01/001/members.txt", 403, "(none)"},
    };
    for (const auto& c : cases) {
        auto got = c.who.get(c.target);
        EXPECT_EQ(got.status, c.status) << c.target;
        EXPECT_EQ(cacheControl(got), c.cacheControl) << c.target;
    }
}

// An answer that starts a visitor's session, an anonymous page's too, is kept by no cache: it
// carries that visitor's cookie.
TEST_F(AnswerHeaders, AnAnswerThatSetsTheSessionCookieIsKeptByNoCache) {
    httplib::Client fresh("127.0.0.1", server->port());
    for (const std::string& target : {vrx(page::home), vrx(page::login), std::string("/myDocuments/01/welcome.txt")}) {
        auto first = fresh.Get(target);
        ASSERT_TRUE(first) << target;
        EXPECT_EQ(first->status, 200) << target;
        EXPECT_FALSE(first->get_header_value("Set-Cookie").empty()) << target;
        EXPECT_EQ(first->get_header_value("Cache-Control"), "private, no-store") << target;
    }
}

// Every answer may be framed by the site's own pages only (its frame set), never by another
// site's: pages, the administrators' login, error pages, the HTTP layer's own refusals.
TEST_F(AnswerHeaders, EveryAnswerMayBeFramedOnlyByTheSitesOwnPages) {
    const std::string get = " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const std::string requests[] = {
        "GET " + vrx(page::home) + get,
        "GET /frameset.asp?pageId=1" + get,
        "GET /vorpix/login.asp" + get,
        "GET /no/such/page.html" + get,
        "GET /myDocuments/01/welcome.txt" + get,
        "DELETE /vrx.asp" + get,
        "GET /vrx.asp?pageId=1 HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(40000, 'v') + "\r\n\r\n",  // 431
    };
    for (const auto& request : requests) {
        const std::string reply = rawExchange(server->port(), request);
        const std::string head = reply.substr(0, reply.find("\r\n\r\n") + 2);
        const std::string what = request.substr(0, request.find("\r\n"));
        EXPECT_NE(head.find("\r\nX-Frame-Options: SAMEORIGIN\r\n"), std::string::npos) << what << "\n" << head;
        EXPECT_NE(head.find("\r\nContent-Security-Policy: frame-ancestors 'self'\r\n"), std::string::npos) << what << "\n"
                                                                                                        << head;
        EXPECT_NE(head.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos) << what << "\n" << head;
    }
}

// HTTP/1.1 asks every request for its host: one without is refused; HTTP/1.0 needs none.
TEST_F(AnswerHeaders, AnHttp11RequestWithoutAHostIs400) {
    struct Case {
        std::string request;
        const char* status;
    } cases[] = {
        {"GET /vrx.asp?pageId=1 HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 400"},
        {"POST /vrxLogin.asp HTTP/1.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 400"},
        {"GET /vrx.asp?pageId=1 HTTP/1.0\r\n\r\n", "HTTP/1.1 200"},
        {"GET /vrx.asp?pageId=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200"},
    };
    for (const auto& c : cases) {
        const std::string reply = rawExchange(server->port(), c.request);
        EXPECT_EQ(reply.rfind(c.status, 0), 0u) << c.request << "answered: " << reply.substr(0, 100);
    }
}

namespace {
// How often a header line ("\r\nName: ") stands in an answer's head.
std::size_t countOf(const std::string& head, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = head.find(line); at != std::string::npos; at = head.find(line, at + 1)) ++n;
    return n;
}
}  // namespace

// Every answer's head names its status and reason, one date, the body's length (a HEAD's too, with
// no body after it) and, where the connection ends or an HTTP/1.0 client asked to keep it, which.
TEST_F(AnswerHeaders, EveryAnswersHeadIsWrittenWhole) {
    const std::string page = rawExchange(server->port(), "GET /vrx.asp?pageId=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::size_t pageHead = page.find("\r\n\r\n");
    ASSERT_NE(pageHead, std::string::npos) << page;
    const std::string pageLength = std::to_string(page.size() - pageHead - 4);
    struct Case {
        std::string request;
        const char* statusLine;
        std::string length;      // of the body, "" for none named
        const char* connection;  // the Connection line, "" for none
        bool bodySent;
    } cases[] = {
        {"GET /vrx.asp?pageId=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", pageLength, "close", true},
        {"HEAD /vrx.asp?pageId=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", pageLength, "close", false},
        {"GET /vrx.asp?pageId=1 HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", pageLength, "close", true},
        {"GET /vrx.asp?pageId=1 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "HTTP/1.1 200 OK", pageLength, "keep-alive", true},
        {"GET /vrx.asp?pageId=1 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", pageLength, "", true},
        {"GET /no-such-file.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 404 Not Found", "?", "close", true},
        {"GET /vrx.asp?pageId=1 HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 400 Bad Request", "?", "close", true},
    };
    for (const auto& c : cases) {
        const std::string reply = rawExchange(server->port(), c.request);
        const std::size_t end = reply.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << c.request << reply;
        const std::string head = reply.substr(0, end + 2);
        EXPECT_EQ(head.rfind(std::string(c.statusLine) + "\r\n", 0), 0u) << c.request << head;
        EXPECT_EQ(countOf(head, "\r\nDate: "), 1u) << c.request << head;
        EXPECT_EQ(countOf(head, "\r\nContent-Length: "), 1u) << c.request << head;
        const std::string sent = std::to_string(reply.size() - end - 4);
        const std::string length = c.length == "?" ? sent : c.length;
        EXPECT_NE(head.find("\r\nContent-Length: " + length + "\r\n"), std::string::npos) << c.request << head;
        EXPECT_EQ(sent, c.bodySent ? length : "0") << c.request << head;
        EXPECT_EQ(countOf(head, "\r\nConnection: "), *c.connection ? 1u : 0u) << c.request << head;
        if (*c.connection) EXPECT_NE(head.find(std::string("\r\nConnection: ") + c.connection + "\r\n"), std::string::npos) << head;
    }
}

namespace {
// A site served wholly over https, its host started without --public-host.
class HttpsSiteWithoutItsHost : public DemoSuite<HttpsSiteWithoutItsHost> {
public:
    static void prepareInstallation(const std::filesystem::path& install) {
        executeOnDemo(install, "insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vrx_website_ssl', '1', 'B', 0)");
    }
};
}  // namespace

// Plain http on such a site is sent to https only on the site's own host: without one configured,
// the host cannot tell it from a host the request named, and refuses instead of redirecting there.
TEST_F(HttpsSiteWithoutItsHost, PlainHttpIsRefusedRatherThanSentToAHostTheRequestNamed) {
    httplib::Client client("127.0.0.1", server->port());
    const httplib::Headers spoofed{{"Host", "evil.example"}};
    for (const char* target : {"/vrx.asp?pageId=1", "/vrx.asp?pageId=6", "/vorpix/login.asp"}) {
        auto res = client.Get(target, spoofed);
        ASSERT_TRUE(res) << target;
        EXPECT_EQ(res->status, 403) << target;
        EXPECT_EQ(res->get_header_value("Location"), "") << target;
    }
    auto post = client.Post("/vorpix/login.asp", spoofed, "username=sa&password=demo", "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 403);
}
