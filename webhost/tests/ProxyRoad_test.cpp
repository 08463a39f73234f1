// ProxyRoad_test.cpp - the demo served by the real vorpix-web behind a real nginx that terminates
// TLS with the README's site, the host trusting that proxy alone: members log in over https and
// nothing of their login goes over plain http, the switch to https is made once, the login limit,
// the address filter and the log see each client behind the proxy, and the same headers sent to
// the host by anyone else change nothing; the logins over plain http take no password, and a
// member gets the page asked for after the login. Clients are other loopback addresses (127.0.0.2
// and on).
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "EngineDemo.h"
#include "NginxProxy.h"
#include "webhost/LoginGuard.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace page = webhost::demo::page;

namespace {

// A browser: its own loopback address, the session cookie kept as a browser keeps it (a Secure
// one goes over https only), redirects followed, every address it asked for kept.
class Browser {
public:
    Browser(std::string address, fs::path certificate) : address_(std::move(address)), ca_(std::move(certificate)) {}

    struct Visit {
        int status = 0;  // of the last answer; 0 when none came
        std::string body;
        std::string setCookie;             // of the first answer
        std::vector<std::string> trail;    // every address asked for, the first one included
    };
    Visit get(const std::string& url) { return follow(send(url, nullptr, ""), {{}, {}, {}, {url}}); }
    Visit post(const std::string& url, const httplib::Params& form, const std::string& referer) {
        return follow(send(url, &form, referer), {{}, {}, {}, {url}});
    }
    bool cookieSecure() const { return secure_; }

private:
    httplib::Result send(const std::string& url, const httplib::Params* form, const std::string& referer) {
        static const std::regex parts("^(https?://[^/]+)(/.*)$");
        std::smatch m;
        if (!std::regex_match(url, m, parts)) return httplib::Result(nullptr, httplib::Error::Unknown);
        httplib::Client c(m[1].str());
        c.set_interface(address_);
        c.set_ca_cert_path(ca_.c_str());
        c.enable_server_certificate_verification(true);
        c.set_read_timeout(60, 0);
        httplib::Headers headers;
        if (!cookie_.empty() && (!secure_ || url.rfind("https://", 0) == 0)) headers.emplace("Cookie", cookie_);
        if (!referer.empty()) headers.emplace("Referer", referer);
        return form ? c.Post(m[2].str().c_str(), headers, *form) : c.Get(m[2].str().c_str(), headers);
    }
    Visit follow(httplib::Result res, Visit visit) {
        if (res) visit.setCookie = res->get_header_value("Set-Cookie");
        for (int hops = 0; res && hops <= 10; ++hops) {
            const std::string set = res->get_header_value("Set-Cookie");
            if (set.rfind("vorpix_session=", 0) == 0) {
                cookie_ = set.substr(0, set.find(';'));
                secure_ = set.find("; Secure") != std::string::npos;
            }
            visit.status = res->status;
            visit.body = res->body;
            if (res->status < 300 || res->status >= 400) return visit;
            std::string location = res->get_header_value("Location");
            if (location.rfind("/", 0) == 0) {
                const std::string& from = visit.trail.back();
                location = from.substr(0, from.find('/', from.find("//") + 2)) + location;
            }
            visit.trail.push_back(location);
            res = send(location, nullptr, "");
        }
        if (!res) visit.status = 0;
        return visit;
    }

    std::string address_;
    fs::path ca_;
    std::string cookie_;
    bool secure_ = false;
};

class ProxyRoad : public EngineDemo {
protected:
    void SetUp() override {
        EngineDemo::SetUp();
        if (IsSkipped()) return;
        ASSERT_FALSE(NginxProxy::program().empty()) << "nginx is missing: scripts/install-deps installs it";
        // The host trusts the proxy on 127.0.0.1; administrators may log in from 127.0.0.2 only.
        prepare({{"vorpix_access_IP_filter", "127.0.0.2"}});
        connection().Execute("insert into VORPIX_SETUP (parameter, value, dataType, loginId) "
                             "values ('vrx_website_ssl', '1', 'B', 0)");
        // The proxy's ports are the site's: picked before the host starts, which names its https
        // address; a port some other program took meanwhile makes both start again on others.
        for (int attempt = 0; attempt < 3; ++attempt) {
            proxy_ = std::make_unique<NginxProxy>();
            start({"--trusted-proxy", "127.0.0.1", "--public-host", "127.0.0.1:" + std::to_string(proxy_->httpsPort())});
            if (proxy_->start(port())) return;
        }
        FAIL() << "nginx did not start:\n" << proxy_->log();
    }
    void TearDown() override {
        proxy_.reset();
        EngineDemo::TearDown();
    }

    std::string https(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(proxy_->httpsPort()) + path;
    }
    std::string http(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(proxy_->httpPort()) + path; }
    static std::string vrx(int id) { return "/vrx.asp?pageId=" + std::to_string(id); }
    Browser browser(const std::string& address) const { return Browser(address, proxy_->certificate()); }
    // The visitors' login form of the demo's login page, posted as the form says.
    Browser::Visit memberLogin(Browser& b, const std::string& password) {
        return b.post(https("/vrxLogin.asp"),
                      {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", password},
                       {"vorpix_loginTarget", "current"}},
                      https(vrx(page::login)));
    }
    bool readsTheMembersPage(Browser& b) {
        auto members = b.get(https(vrx(page::members)));
        return members.status == 200 && members.body.find("Only members of the group Members see this page.") != std::string::npos;
    }

    // Waits until nginx has written the line (it writes it once the answer is sent).
    bool proxyLogged(const std::string& text) const {
        for (int i = 0; i < 10000; ++i) {
            if (proxy_->accessLog().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::unique_ptr<NginxProxy> proxy_;
};

bool allHttps(const std::vector<std::string>& trail) {
    for (const auto& url : trail)
        if (url.rfind("https://", 0) != 0) return false;
    return true;
}
}  // namespace

TEST_P(ProxyRoad, AMemberLogsInOverHttpsAndNothingOfTheLoginGoesOverHttp) {
    Browser ann = browser("127.0.0.2");
    auto form = ann.get(https(vrx(page::login)));
    ASSERT_EQ(form.status, 200);
    EXPECT_EQ(form.trail.size(), 1u);  // served, not sent round to itself
    EXPECT_NE(form.body.find("action=\"" + https("/vrxLogin.asp") + "\""), std::string::npos) << form.body;
    EXPECT_TRUE(ann.cookieSecure()) << form.setCookie;

    auto login = memberLogin(ann, "demo");
    EXPECT_EQ(login.status, 200);
    EXPECT_TRUE(allHttps(login.trail)) << login.trail.back();
    EXPECT_TRUE(ann.cookieSecure());
    EXPECT_TRUE(readsTheMembersPage(ann));
    EXPECT_EQ(ann.get(https("/myDocuments/01/001/members.txt")).status, 200);

    // The plain listener saw nothing of it; the host's log names the member's address.
    EXPECT_EQ(("\n" + proxy_->accessLog()).find("\n" + std::to_string(proxy_->httpPort()) + " "), std::string::npos)
        << proxy_->accessLog();
    EXPECT_TRUE(proxyLogged(std::to_string(proxy_->httpsPort()) + " 127.0.0.2 \"POST /vrxLogin.asp")) << proxy_->accessLog();
    EXPECT_TRUE(server().waitForLog(" 127.0.0.2 \"POST /vrxLogin.asp\" 302 ")) << server().log();
}

TEST_P(ProxyRoad, ThePlainAddressIsSentToHttpsOnceAndThenServed) {
    Browser visitor = browser("127.0.0.2");
    auto home = visitor.get(http(vrx(page::home)));
    EXPECT_EQ(home.status, 200);
    ASSERT_EQ(home.trail.size(), 2u);
    EXPECT_EQ(home.trail[1], https(vrx(page::home)));
    EXPECT_NE(home.body.find("Welcome to the Vorpix demo"), std::string::npos);
}

// Two clients behind the one proxy: the one guessing waits, the other logs in.
TEST_P(ProxyRoad, TheLoginLimitAndTheAddressFilterSeeEachClientBehindTheProxy) {
    for (int i = 0; i < webhost::LoginGuard::freeFailures; ++i) {
        Browser guesser = browser("127.0.0.3");  // a session of its own for each guess, as guessers do
        ASSERT_EQ(memberLogin(guesser, "guess").status, 200) << i;
    }
    Browser guesser = browser("127.0.0.3");
    EXPECT_EQ(memberLogin(guesser, "demo").status, 429);
    EXPECT_FALSE(readsTheMembersPage(guesser));
    Browser ann = browser("127.0.0.2");
    EXPECT_EQ(memberLogin(ann, "demo").status, 200);
    EXPECT_TRUE(readsTheMembersPage(ann));
    EXPECT_TRUE(server().waitForLog(" 127.0.0.3 \"POST /vrxLogin.asp\" 429 ")) << server().log();

    // The administrators' filter admits 127.0.0.2 alone: it reads the visitor's REMOTE_ADDR.
    for (const auto& [address, admitted] : {std::pair{"127.0.0.2", true}, std::pair{"127.0.0.4", false}}) {
        Browser admin = browser(address);
        auto res = admin.post(https("/vorpix/login.asp"), {{"username", "sa"}, {"password", "demo"}},
                              https("/vorpix/login.asp"));
        EXPECT_EQ(res.status, admitted ? 200 : 403) << address;
        EXPECT_EQ(res.trail.size(), admitted ? 2u : 1u) << address << res.body;
        EXPECT_EQ(res.body.find("not allowed from your address") == std::string::npos, admitted) << address;
    }
}

// On the https site, the logins over the proxy's plain http never take a password: the pages are
// sent to https, a post is refused before any check (wrong ones make nobody wait, the right one
// logs nobody in), and a post over https from a plain-http page of the site is another origin's.
TEST_P(ProxyRoad, TheLoginsOverPlainHttpAreSentToHttpsAndTheirPostsRefused) {
    struct Login {
        const char* path;
        httplib::Params form;
    } logins[] = {
        {"/vorpix/login.asp", {{"username", "sa"}, {"password", "demo"}}},
        {"/vrxLogin.asp",
         {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"}, {"vorpix_loginTarget", "current"}}},
    };
    for (const auto& login : logins) {
        SCOPED_TRACE(login.path);
        Browser visitor = browser("127.0.0.5");
        auto shown = visitor.get(http(std::string(login.path) + "?from=menu"));
        ASSERT_GE(shown.trail.size(), 2u);
        EXPECT_EQ(shown.trail[1], https(std::string(login.path) + "?from=menu"));
        EXPECT_TRUE(allHttps({shown.trail.begin() + 1, shown.trail.end()}));

        httplib::Params wrong = login.form;
        for (auto& [name, value] : wrong)
            if (name.find("password") != std::string::npos) value = "guess";
        for (int i = 0; i <= webhost::LoginGuard::freeFailures; ++i) {
            Browser guesser = browser("127.0.0.2");  // admitted by the administrators' filter
            auto res = guesser.post(http(login.path), wrong, http(login.path));
            EXPECT_EQ(res.status, 403) << i;
            EXPECT_EQ(res.trail.size(), 1u);
        }
        Browser owner = browser("127.0.0.2");
        auto plain = owner.post(http(login.path), login.form, http(login.path));
        EXPECT_EQ(plain.status, 403);
        EXPECT_EQ(plain.setCookie, "");
        EXPECT_FALSE(readsTheMembersPage(owner));
        // No guess was checked: the address has no wait to serve over https.
        auto secure = owner.post(https(login.path), login.form, https(login.path));
        EXPECT_EQ(secure.status, 200);
        EXPECT_TRUE(allHttps(secure.trail)) << secure.trail.back();
    }

    // The scheme is part of the origin: a form on http://host:PORT is not the site's.
    httplib::SSLClient tls("127.0.0.1", proxy_->httpsPort());
    tls.set_interface("127.0.0.2");
    tls.set_ca_cert_path(proxy_->certificate().c_str());
    tls.enable_server_certificate_verification(true);
    for (const auto& [origin, status] : {std::pair{"http://127.0.0.1:" + std::to_string(proxy_->httpsPort()), 403},
                                         std::pair{"https://127.0.0.1:" + std::to_string(proxy_->httpsPort()), 303}}) {
        auto res = tls.Post("/vorpix/login.asp", httplib::Headers{{"Origin", origin}}, "username=sa&password=demo",
                            "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << origin;
        EXPECT_EQ(res->status, status) << origin;
    }
}

// What a proxy would say, sent straight to the host by a client it does not trust.
TEST_P(ProxyRoad, TheSameHeadersFromAnyoneElseChangeNothing) {
    httplib::Client direct("127.0.0.1", port());
    direct.set_interface("127.0.0.4");
    direct.set_read_timeout(60, 0);
    const httplib::Headers forged = {{"X-Forwarded-For", "127.0.0.9"}, {"X-Forwarded-Proto", "https"},
                                     {"X-Forwarded-Host", "evil.example"},
                                     {"Forwarded", "for=127.0.0.9;proto=https;host=evil.example"}};
    auto plain = direct.Get(vrx(page::home).c_str());
    auto dressed = direct.Get(vrx(page::home).c_str(), forged);
    ASSERT_TRUE(plain && dressed);
    EXPECT_EQ(dressed->status, 302);  // still plain http to the host, so sent to https
    EXPECT_EQ(dressed->status, plain->status);
    EXPECT_EQ(dressed->get_header_value("Location"), plain->get_header_value("Location"));
    EXPECT_EQ(dressed->get_header_value("Location"), https(vrx(page::home)));
    EXPECT_EQ(dressed->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);

    // Still plain http to the host, whatever address and scheme they name: the https site's login
    // refuses them before any check.
    for (int i = 0; i <= webhost::LoginGuard::freeFailures; ++i) {
        httplib::Headers h = forged;
        h.erase("X-Forwarded-For");
        h.emplace("X-Forwarded-For", "127.0.1." + std::to_string(i));
        h.emplace("Referer", https(vrx(page::login)));
        auto res = direct.Post("/vrxLogin.asp", h,
                               httplib::Params{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"},
                                               {"vorpix_password", "guess"}, {"vorpix_loginTarget", "current"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403) << i;
    }
    EXPECT_TRUE(server().waitForLog(" 127.0.0.4 \"POST /vrxLogin.asp\" 403 ")) << server().log();
    // The host says once that an address it does not trust forwards https: a proxy left off
    // --trusted-proxy would send its visitors round to https for ever. Its first lines name the
    // proxies it trusts.
    const std::string log = server().log();
    const std::string told = "a request from 127.0.0.4 says it was forwarded from https";
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_EQ(log.find(told), log.rfind(told)) << log;
    EXPECT_NE(log.find("trusted proxies: 127.0.0.1 (their X-Forwarded-For"), std::string::npos) << log;
    EXPECT_EQ(server().log().find("127.0.0.9"), std::string::npos);
    EXPECT_EQ(server().log().find("127.0.1."), std::string::npos);
}

// A member who asks for the members' page, over https or first over plain http, is sent to the
// login page and, once logged in, to the page asked for; its menu offers no login any more.
TEST_P(ProxyRoad, AfterTheLoginTheMemberGetsThePageAskedFor) {
    for (bool plainFirst : {false, true}) {
        SCOPED_TRACE(plainFirst ? "asked over http" : "asked over https");
        Browser ann = browser("127.0.0.2");
        auto asked = ann.get(plainFirst ? http(vrx(page::members)) : https(vrx(page::members)));
        ASSERT_EQ(asked.status, 200);
        EXPECT_EQ(asked.trail.back(), https(vrx(page::login)));
        EXPECT_NE(asked.body.find(">Members log in</a>"), std::string::npos);
        auto login = memberLogin(ann, "demo");
        EXPECT_EQ(login.status, 200);
        EXPECT_EQ(login.trail.back(), https(vrx(page::members)));
        EXPECT_NE(login.body.find("Only members of the group Members see this page."), std::string::npos) << login.body;
        EXPECT_EQ(login.body.find(">Log in</a>"), std::string::npos) << login.body;
        EXPECT_EQ(login.body.find(">Members log in</a>"), std::string::npos) << login.body;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ProxyRoad, ::testing::Values(::platform::ado::Engine::SQLite),
                         ::vorpix::testsupport::engineParamName);
