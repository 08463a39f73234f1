// HostPages_test.cpp - the host's own pages over HTTP: the error page, the frame-set redirect,
// the frame set, and the session cookie they bring.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "ServerProcess.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {
// The tests of this fixture share one installation and one server process, which live from before
// the first test to after the last. A test here must therefore leave the installation's files as
// they are; one that needs other settings makes its own installation and server, as the FramedSite
// test does.
class HostPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The installation comes first because the server process is started on its path; the
        // teardown deletes them the other way round, so the folder outlives the process that
        // serves it.
        install = new TempInstall(fs::path(VORPIX_TEST_DATA) / "site");
        server = new ServerProcess(install->path());
    }
    static void TearDownTestSuite() {
        delete server;
        delete install;
    }
    // A fatal failure here keeps the test body from running, so a server that did not start shows
    // up as its own log instead of as a row of failed requests.
    void SetUp() override { ASSERT_TRUE(server->started()) << server->log(); }
    // Each call makes a new client, so no connection or header is carried from one request to the
    // next; a test that wants to continue a session has to send the cookie itself.
    static httplib::Client client() { return httplib::Client("127.0.0.1", server->port()); }

    static TempInstall* install;
    static ServerProcess* server;
};
TempInstall* HostPages::install = nullptr;
ServerProcess* HostPages::server = nullptr;
}  // namespace

// What a reader of the page sees: the text without comments and tags.
static std::string visibleText(std::string html) {
    // Comments go before tags because a comment may hold a ">" of its own. In "<!--a>b-->c" the
    // end mark is found at 7, so 7 + 3 - 0 = 10 characters are erased and "c" is left; the tag
    // loop alone would stop at the first ">" and leave "b-->c".
    for (std::size_t at; (at = html.find("<!--")) != std::string::npos;) html.erase(at, html.find("-->", at) + 3 - at);
    for (std::size_t at; (at = html.find('<')) != std::string::npos;) html.erase(at, html.find('>', at) + 1 - at);
    return html;
}

TEST_F(HostPages, ErrorPageCarriesTheWordAndItsStatus) {
    // The text must stand somewhere in the body, markup and comments included. Texts with an
    // underscore are error words, which the loop also requires to be absent from the visible text;
    // the date, the encoded tag and "Bad Request" have none and are only looked for.
    struct Case {
        const char* query;
        int status;
        const char* text;
    } cases[] = {
        {"pageId=-1&error=page_not_found", 404, "page_not_found"},
        {"pageId=7&error=page_offline&onlineFrom=20991231", 404, "2099-12-31"},
        {"pageId=7&error=page_offline", 404, "page_offline"},
        {"pageId=7&error=no_login", 403, "no_login"},
        {"pageId=7&error=no_template", 500, "no_template"},
        {"pageId=7&error=no_base_template", 500, "no_base_template"},
        {"pageId=7&error=no_application", 500, "no_application"},
        {"pageId=7&error=%3Cscript%3Ealert(1)%3C/script%3E", 400, "&lt;script&gt;"},
        {"", 400, "Bad Request"},
    };
    for (const auto& c : cases) {
        auto res = client().Get(std::string("/error.asp?") + c.query);
        ASSERT_TRUE(res) << c.query;
        EXPECT_EQ(res->status, c.status) << c.query;
        EXPECT_NE(res->body.find(c.text), std::string::npos) << c.query << "\n" << res->body;
        EXPECT_EQ(res->body.find("<script>"), std::string::npos) << c.query;
        // The word is for programs; a visitor reads what it means.
        if (std::string(c.text).find('_') != std::string::npos) {
            // Together with the search of the whole body above, this means the word may stand only
            // inside a comment or a tag.
            EXPECT_EQ(visibleText(res->body).find(c.text), std::string::npos) << c.query << "\n" << res->body;
        }
    }
    auto refused = client().Get("/error.asp?pageId=7&error=no_login");
    ASSERT_TRUE(refused);
    EXPECT_NE(visibleText(refused->body).find("You may not see this page."), std::string::npos) << refused->body;
}

TEST_F(HostPages, RedirectPageOfASiteWithoutFramesShowsThePage) {
    auto res = client().Get("/redirect.asp?pageId=12");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"), "/vrx.asp?pageId=12");
    // The escaped slashes come back decoded, but behind the fixed path and "pageId=", so they
    // cannot be read as the start of another host.
    auto evil = client().Get("/redirect.asp?pageId=%2F%2Fevil.org");
    ASSERT_TRUE(evil);
    EXPECT_EQ(evil->get_header_value("Location"), "/vrx.asp?pageId=//evil.org");  // a query value: still this site
}

TEST(FramedSite, RedirectPageReplacesTheTopWindowWithTheFrameSet) {
    // This test edits the startup file, so it works on an installation of its own rather than the
    // fixture's.
    TempInstall install(fs::path(VORPIX_TEST_DATA) / "site");
    fs::path startup = install.path() / "global.asa";
    std::ifstream in(startup, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::size_t at = text.find("Application(\"vorpix_frames\") = \"false\"");
    ASSERT_NE(at, std::string::npos);
    // 38 is the length of the statement searched for, with its quotes and "false"; it must change
    // along with that text, or characters of the file are left over or lost.
    text.replace(at, 38, "Application(\"vorpix_frames\") = \"true\"");
    // The unnamed stream is closed at the end of this statement, so the whole text is in the file
    // before the server below starts and reads it.
    std::ofstream(startup, std::ios::binary | std::ios::trunc) << text;
    ServerProcess server(install.path());
    ASSERT_TRUE(server.started()) << server.log();
    httplib::Client client("127.0.0.1", server.port());

    auto res = client.Get("/redirect.asp?pageId=12");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("top.location.replace(\"/frameset.asp?pageId=12\")"), std::string::npos) << res->body;
    // Whatever the page id holds, the address stays on this site and inside the script string.
    auto evil = client.Get("/redirect.asp?pageId=%22%29%3Balert(1)%3B%2F%2Fhttp%3A%2F%2Fevil.org");
    ASSERT_TRUE(evil);
    // The parentheses of "(1)" were sent plain and return as %28 and %29: the value is decoded and
    // encoded afresh, not copied from the request. An encoded quote cannot end the script string.
    EXPECT_NE(evil->body.find("\"/frameset.asp?pageId=%22%29%3Balert%281%29%3B%2F%2Fhttp%3A%2F%2Fevil.org\""), std::string::npos)
        << evil->body;
}

TEST_F(HostPages, FrameSetOffersTheScriptContractAndStartsASession) {
    auto res = client().Get("/frameset.asp?pageId=12&x=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The whole query reaches the page's frame, not just pageId, and its "&" is written as "&amp;"
    // because it stands in an attribute.
    EXPECT_NE(res->body.find("src=\"/vrx.asp?pageId=12&amp;x=1\""), std::string::npos) << res->body;
    for (const char* part : {"function page(pageId, nodeId)", "function popup(site, file)", "var vorpix_empty"})
        EXPECT_NE(res->body.find(part), std::string::npos) << part;

    std::string cookie = res->get_header_value("Set-Cookie");
    ASSERT_EQ(cookie.rfind("vorpix_session=", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    // "vorpix_session=" is 15 characters long and the id after it 32 hexadecimal digits. A shorter
    // id would draw the cookie's next characters into this piece, and the check below would fail
    // on them.
    std::string id = cookie.substr(15, 32);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);

    // The same session goes on without a new cookie; an unknown or malformed id gets a new one.
    auto again = client().Get("/frameset.asp?pageId=12", {{"Cookie", "vorpix_session=" + id}});
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->has_header("Set-Cookie"));
    // The 32 zeros have the form of an id but name no session, while the other value lacks even
    // the form. Both must lead to a new id, never to the one given out above.
    for (std::string stale : {std::string(32, '0'), std::string("not-an-id")}) {
        auto fresh = client().Get("/frameset.asp?pageId=12", {{"Cookie", "vorpix_session=" + stale}});
        ASSERT_TRUE(fresh);
        std::string renewed = fresh->get_header_value("Set-Cookie");
        EXPECT_EQ(renewed.rfind("vorpix_session=", 0), 0u);
        EXPECT_NE(renewed.substr(15, 32), id);
    }
    // Static files need no session.
    auto file = client().Get("/index.html");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->has_header("Set-Cookie"));
}
