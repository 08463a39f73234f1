// SameOrigin_test.cpp - posts sent from another origin change nothing, over HTTP against the real
// vorpix-web on the demo: every route that changes data answers them 403, whatever the body's type.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>

#include "DemoSuite.h"
#include "Visitor.h"
#include "webhost/handlers/SameOrigin.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {
class SameOrigin : public DemoSuite<SameOrigin> {
protected:
    static std::string own() { return "http://127.0.0.1:" + std::to_string(server->port()); }
    static std::string sessionOf(const httplib::Result& res) {
        const std::string set = res ? res->get_header_value("Set-Cookie") : std::string();
        return set.substr(0, set.find(';'));
    }
    static std::string harbour() {
        std::ifstream in(*folder / "wwwroot/images/01/harbour.png", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
}  // namespace

TEST(SameOriginCheck, OnlyThisHostsOwnAddressesAreItsOrigin) {
    struct Case {
        const char* address;
        bool https;  // the visitor reached the site over https
        bool own;
    } cases[] = {
        {"http://site.example:8080", false, true},
        {"HTTP://SITE.example:8080", false, true},
        {"https://SITE.example:8080", true, true},
        {"http://site.example:8080/vrx.asp?pageId=6", false, true},
        {"https://site.example:8080/vrx.asp?pageId=6", true, true},
        // The scheme is part of the origin: a plain page of an https site is another's.
        {"http://site.example:8080", true, false},
        {"http://site.example:8080/vrx.asp?pageId=6", true, false},
        {"https://site.example:8080", false, false},
        {"http://site.example:8081", false, false},
        {"http://site.example:80801", false, false},
        {"http://site.example:8080.evil.example", false, false},
        {"http://site.example:8080@evil.example/", false, false},
        {"http://evil.example", false, false},
        {"null", false, false},
        {"", false, false},
        {"//site.example:8080/", false, false},
        {"ftp://site.example:8080/", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webhost::isOwnOrigin(c.address, c.https, "site.example:8080"), c.own) << c.address << " " << c.https;
}

TEST_F(SameOrigin, APostFromAnotherOriginChangesNoData) {
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(30, 0);
    const std::string admin = sessionOf(c.Post("/vorpix/login.asp", {{"Origin", own()}}, "username=sa&password=demo",
                                               "application/x-www-form-urlencoded"));
    ASSERT_FALSE(admin.empty());
    const std::string before = harbour();
    const std::string otherPort = "http://127.0.0.1:" + std::to_string(server->port() + 1);
    struct Sender {
        const char* what;
        httplib::Headers headers;
    } senders[] = {
        {"another host", {{"Origin", "http://evil.example"}}},
        {"another port of this host", {{"Origin", otherPort}}},
        {"a sandboxed page", {{"Origin", "null"}}},
        {"this host over the other scheme", {{"Origin", "https://127.0.0.1:" + std::to_string(server->port())}}},
        {"a referring page elsewhere", {{"Referer", otherPort + "/attack.html"}}},
    };
    struct Route {
        const char* target;
        const char* body;
        const char* type;
    } routes[] = {
        {"/scrivane3/upload/01/harbour.png", "not a picture", "text/plain"},
        {"/scrivane3/scrvreceive.asp", "--x\r\n\r\n--x--\r\n", "multipart/form-data; boundary=x"},
        {"/vorpix/login.asp", "logout=1", "application/x-www-form-urlencoded"},
        {"/vorpix/login.asp", "username=sa&password=demo", "text/plain"},
        {"/vrxLogin.asp", "vorpix_pageId=6&vorpix_username=ann&vorpix_password=demo&vorpix_loginTarget=current",
         "application/x-www-form-urlencoded"},
    };
    for (const auto& s : senders)
        for (const auto& r : routes) {
            SCOPED_TRACE(std::string(s.what) + " " + r.target);
            httplib::Headers headers = s.headers;
            headers.emplace("Cookie", admin);
            auto res = c.Post(r.target, headers, r.body, r.type);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 403);
            EXPECT_TRUE(res->get_header_value("Set-Cookie").empty());
        }
    EXPECT_EQ(harbour(), before);
    // The administrator is still logged in: the forged logouts did nothing.
    auto shown = c.Get("/vorpix/login.asp", {{"Cookie", admin}});
    ASSERT_TRUE(shown);
    EXPECT_TRUE(has(shown->body, "Logged in as")) << shown->body;

    // The site's own pages post as before, with or without the headers.
    for (const httplib::Headers& headers : {httplib::Headers{{"Origin", own()}},
                                            httplib::Headers{{"Referer", own() + "/scrivane3/editor.html"}},
                                            httplib::Headers{}}) {
        httplib::Headers h = headers;
        h.emplace("Cookie", admin);
        auto res = c.Post("/scrivane3/upload/01/posted.png", h, "PNG", "text/plain");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << res->body;
    }
    fs::remove(*folder / "wwwroot/images/01/posted.png");
}
