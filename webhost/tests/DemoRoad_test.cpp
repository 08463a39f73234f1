// DemoRoad_test.cpp - the public road end to end: the real vorpix-web serving the demo
// installation, spoken to over HTTP by visitors with their own sessions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <vector>

#include "DemoSuite.h"
#include "ServerProcess.h"
#include "Visitor.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace page = webhost::demo::page;

namespace {
class DemoRoad : public DemoSuite<DemoRoad> {
protected:
    static std::string vrx(int id) { return "/vrx.asp?pageId=" + std::to_string(id); }

    // hits and uniqueHits of a node's row of today, read from the database of the installation.
    static std::pair<long, long> hitsOf(const fs::path& install, const std::string& nodeId) {
        auto c = std::make_shared<platform::ado::Connection>();
        c->Open("sqlite:" + (install / "vorpix.db").string());
        platform::ado::Recordset rs;
        rs.Open("select hits, uniqueHits from VORPIX_LOGGING where nodeId = '" + nodeId + "'", c);
        std::pair<long, long> out{0, 0};
        if (!rs.Eof()) out = {platform::vb::CLng(rs["hits"].Value()), platform::vb::CLng(rs["uniqueHits"].Value())};
        rs.Close();
        c->Close();
        return out;
    }

};
}  // namespace

TEST_F(DemoRoad, APublicPageComesBackAssembled) {
    Visitor ann(server->port());
    auto v = ann.get(vrx(page::home));
    ASSERT_EQ(v.status, 200) << v.body;
    EXPECT_TRUE(has(v.contentType, "text/html")) << v.contentType;
    for (const char* part : {
             "<title>Home - Vorpix demo</title>",                     // base template, the page's title
             "<body class=\"demo\">",                                 // body tag of the content template
             "Welcome to the Vorpix demo",                            // body 1
             "Pages of this demo",                                    // body 2
             "The Vorpix demo site",                                  // metadata
             "/stylesheets/01/en/demo.css",                           // style sheet link
             "href=\"/vrx.asp?pageId=2\"",                            // page(01.en.01) rewritten
             "Served by vorpix-web",                                  // base template footer
             "<div class=\"trail\"><span class=\"breadcrumbActive\">Home</span></div>",  // every span closed
         })
        EXPECT_TRUE(has(v.body, part)) << part << "\n" << v.body;
    EXPECT_FALSE(has(v.body, "page(01.en")) << v.body;
    EXPECT_FALSE(has(v.body, "Shown to administrators only")) << v.body;
    // Every tag is filled; the markers of the blocks kept (HTML comments) stay, as the library writes them.
    for (const char* tag : {"<!--!vorpix_head!-->", "<!--!vorpix_bodyTag!-->", "<!--!vorpix_content!-->",
                            "<!--!vorpix_body_1!-->", "<!--!vorpix_breadcrumb!-->", "<!--!vorpix_loginURL!-->"})
        EXPECT_FALSE(has(v.body, tag)) << tag;

    auto about = ann.get(vrx(page::about));
    ASSERT_EQ(about.status, 200);
    EXPECT_TRUE(has(about.body, "<h1>About this site</h1>"));
    EXPECT_TRUE(has(about.body, "<title>About - Vorpix demo</title>")) << about.body;
    EXPECT_TRUE(has(about.body, "Home")) << "breadcrumb back to the root";

    auto folderPage = ann.get(vrx(page::news));
    ASSERT_EQ(folderPage.status, 200);
    EXPECT_TRUE(has(folderPage.body, "The news folder shows its first page.")) << folderPage.body;
}

TEST_F(DemoRoad, MissingAndOfflinePagesReachTheErrorPage) {
    struct Case {
        std::string target;
        const char* word;
    } cases[] = {
        {vrx(page::draft), "error=page_not_found"},
        {vrx(9999), "error=page_not_found"},
        {vrx(page::comingSoon), "error=page_offline&onlineFrom=20991231"},
        {vrx(page::switchedOff), "error=page_offline"},
    };
    for (const auto& c : cases) {
        Visitor v(server->port());
        auto visit = v.get(c.target);
        ASSERT_GE(visit.trail.size(), 2u) << c.target;
        EXPECT_EQ(visit.trail[1].rfind("/error.asp?pageId=", 0), 0u) << visit.trail[1];
        EXPECT_TRUE(has(visit.trail[1], c.word)) << visit.trail[1];
        EXPECT_EQ(visit.status, 404) << c.target;
        // Inside the site's own frame: its masthead and menu around the sentence.
        EXPECT_TRUE(has(visit.body, "<div class=\"masthead\">")) << visit.body;
        EXPECT_TRUE(has(visit.body, "<h1>Page ")) << visit.body;
    }
    // The host's own refusals wear the frame too.
    Visitor v(server->port());
    auto missing = v.get("/no/such/file.html");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(has(missing.body, "<div class=\"masthead\">")) << missing.body;
    EXPECT_FALSE(has(missing.body, "host_content")) << missing.body;
}

namespace {
// The menu of a page, one entry per item: its title and the address it leads to, or "(shown)"
// for the page being shown.
std::vector<std::string> menuOf(const std::string& html) {
    std::vector<std::string> items;
    const auto from = html.find("<ul class=\"menu\">");
    if (from == std::string::npos) return items;
    const std::string menu = html.substr(from, html.find("</ul>", from) - from);
    static const std::regex item(R"re(<li(?: class="on")?>(?:<a href="([^"]*)"[^>]*>)?([^<]*)(?:</a>)?</li>)re");
    for (auto it = std::sregex_iterator(menu.begin(), menu.end(), item); it != std::sregex_iterator(); ++it)
        items.push_back((*it)[2].str() + " " + ((*it)[1].matched ? (*it)[1].str() : "(shown)"));
    return items;
}
}  // namespace

// Logged out and as a member: the pages the library assembles and those it does not (the guest
// book, the search, the host's own pages) show the same masthead and menu for the visitor's state.
TEST_F(DemoRoad, EveryPageHasTheOneMenuItsOwnTitleAndALoginLinkWhereALoginIsAsked) {
    for (const bool member : {false, true}) {
        SCOPED_TRACE(member ? "as the member ann" : "logged out");
        // The login page is in no menu: the masthead offers it to a visitor who is not logged in.
        std::vector<std::string> menu = {"About /vrx.asp?pageId=2", "News /vrx.asp?pageId=3",
                                         "Guest book /vrx.asp?pageId=8", "Search /vrx.asp?pageId=11"};
        if (member) menu.insert(menu.begin() + 2, "Members /vrx.asp?pageId=5");
        struct Case {
            std::string target;
            int status;
            const char* title;
            const char* shown;  // the menu's item for the page, when it has one
            bool asksLogin;
        };
        std::vector<Case> cases = {
            {vrx(page::home), 200, "Home", nullptr, false},
            {vrx(page::about), 200, "About", "About", false},
            {vrx(page::news), 200, "First news", "News", false},  // the folder, shown as its first page
            member ? Case{vrx(page::members), 200, "Members", "Members", false}
                   : Case{vrx(page::members), 200, "Log in", nullptr, false},  // sent to the login page
            {vrx(page::guestbook), 200, "Guest book", "Guest book", false},
            {vrx(page::search), 200, "Search", "Search", false},
            {"/vorpix_search/search.asp?pageId=11&search_string=news", 200, "Search", "Search", false},
            {"/no/such/page.html", 404, "Not Found", nullptr, false},
            {vrx(page::draft), 404, "Page not found", nullptr, false},
            {"/vorpix/login.asp", 200, "Administration login", nullptr, false},
            {"/error.asp?pageId=5&error=no_login", 403, "Access refused", nullptr, true},
        };
        if (!member) cases.push_back({"/myDocuments/01/001/members.txt", 403, "Forbidden", nullptr, true});
        Visitor visitor(server->port());
        if (member) {
            auto in = visitor.post("/vrxLogin.asp", {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"},
                                                     {"vorpix_loginTarget", "current"}},
                                     "http://127.0.0.1:" + std::to_string(server->port()) + vrx(page::login));
            ASSERT_TRUE(has(in.body, "You are logged in.")) << in.body;
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.target);
            auto visit = visitor.get(c.target);
            EXPECT_EQ(visit.status, c.status);
            EXPECT_TRUE(has(visit.body, std::string("<title>") + c.title + " - Vorpix demo</title>")) << visit.body;
            std::vector<std::string> expected = menu;
            for (auto& entry : expected)
                if (c.shown && entry.rfind(std::string(c.shown) + " /", 0) == 0) entry = std::string(c.shown) + " (shown)";
            EXPECT_EQ(menuOf(visit.body), expected) << visit.body;
            EXPECT_EQ(has(visit.body, ">Members log in</a>"), !member) << visit.body;
            EXPECT_EQ(has(visit.body, "You are logged in.") && has(visit.body, "value=\"Log out\""), member) << visit.body;
            EXPECT_TRUE(has(visit.body, "href=\"/stylesheets/01/en/demo.css\"")) << visit.body;
            EXPECT_TRUE(has(visit.body, "Served by vorpix-web")) << visit.body;
            EXPECT_EQ(has(visit.body, "<a href=\"/vrx.asp?pageId=6\">log in here</a>"), c.asksLogin) << visit.body;
        }
    }
}

TEST_F(DemoRoad, TheApplicationPageSendsVisitorsToItsApplication) {
    Visitor v(server->port());
    auto visit = v.get(vrx(page::guestbook));
    ASSERT_GE(visit.trail.size(), 2u);
    EXPECT_EQ(visit.trail[1].rfind("/apps/guestbook.html?pageId=8", 0), 0u) << visit.trail[1];
    EXPECT_TRUE(has(visit.trail[1], "view=all")) << visit.trail[1];
    EXPECT_EQ(visit.status, 200);
    EXPECT_TRUE(has(visit.body, "Guest book"));
}

TEST_F(DemoRoad, ASecuredPageAsksForALoginRefusesAWrongPasswordAndShowsTheRightOne) {
    Visitor ann(server->port());
    std::string self = "http://127.0.0.1:" + std::to_string(server->port());
    auto anonymous = ann.get(vrx(page::members));
    ASSERT_GE(anonymous.trail.size(), 2u);
    EXPECT_EQ(anonymous.trail[1], vrx(page::login));
    EXPECT_EQ(anonymous.status, 200);
    EXPECT_TRUE(has(anonymous.body, "name=\"vorpix_username\""));
    EXPECT_FALSE(has(anonymous.body, "Only members"));

    httplib::Params wrong{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "wrong"},
                          {"vorpix_loginTarget", "current"}};
    // Refused: the visitor is back on the login page, which says so once.
    auto refused = ann.post("/vrxLogin.asp", wrong, self + vrx(page::login));
    EXPECT_FALSE(has(refused.body, "Only members")) << refused.body;
    ASSERT_FALSE(refused.trail.empty());
    EXPECT_EQ(refused.trail.back(), vrx(page::login));
    EXPECT_TRUE(has(refused.body, "The name or the password was not right.")) << refused.body;
    EXPECT_FALSE(has(ann.get(vrx(page::login)).body, "The name or the password was not right."));

    // The right password shows the page asked for, in the same session.
    ann.get(vrx(page::members));
    httplib::Params right = wrong;
    right.find("vorpix_password")->second = "demo";
    auto granted = ann.post("/vrxLogin.asp", right, self + vrx(page::login));
    EXPECT_EQ(granted.status, 200);
    EXPECT_TRUE(has(granted.body, "Only members of the group Members see this page.")) << granted.body;
    auto later = ann.get(vrx(page::members));
    EXPECT_TRUE(has(later.body, "Only members")) << later.body;

    // Another visitor, without the session, is still sent to the login page.
    Visitor stranger(server->port());
    auto refusedAgain = stranger.get(vrx(page::members));
    EXPECT_FALSE(has(refusedAgain.body, "Only members"));

    // Logging out ends it.
    auto out = ann.post("/vrxLogin.asp", {{"vorpix_pageId", "1"}, {"vorpix_logoutTarget", "current"}}, self + vrx(page::home));
    EXPECT_EQ(out.status, 200);
    EXPECT_FALSE(has(ann.get(vrx(page::members)).body, "Only members"));
}

TEST_F(DemoRoad, FiveWrongPasswordsLockTheSessionOut) {
    Visitor mallory(server->port());
    std::string self = "http://127.0.0.1:" + std::to_string(server->port());
    mallory.get(vrx(page::login));
    httplib::Params wrong{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "guess"},
                          {"vorpix_loginTarget", "current"}};
    Visitor::Visit last;
    for (int i = 0; i < 5; ++i) last = mallory.post("/vrxLogin.asp", wrong, self + vrx(page::login));
    ASSERT_GE(last.trail.size(), 2u);
    EXPECT_TRUE(has(last.trail[1], "error=no_login")) << last.trail[1];
    EXPECT_EQ(last.status, 403);
    // Even the right password is no longer tried in this session.
    httplib::Params right = wrong;
    right.find("vorpix_password")->second = "demo";
    auto locked = mallory.post("/vrxLogin.asp", right, self + vrx(page::login));
    EXPECT_FALSE(has(mallory.get(vrx(page::members)).body, "Only members"));
    (void)locked;
}

TEST_F(DemoRoad, TheLoginNeverLeadsOffTheSite) {
    Visitor v(server->port());
    v.get(vrx(page::login));
    auto visit = v.post("/vrxLogin.asp",
                        {{"vorpix_pageId", "6"}, {"vorpix_username", "nobody"}, {"vorpix_password", "x"}},
                        "http://evil.example.org/phish");
    for (const auto& step : visit.trail) EXPECT_FALSE(has(step, "evil.example.org")) << step;
}

TEST_F(DemoRoad, HitsAndUniqueHitsAreCountedPerSessionAndAllWrittenByACleanStop) {
    // A host of its own over an installation of its own: no other test's views come in, and the
    // views it still keeps when it stops are written by its stop.
    const fs::path own = fs::temp_directory_path() / ("vorpix-DemoRoad-hits-" + std::to_string(::getpid()));
    fs::remove_all(own);
    webhost::demo::prepareDemoInstallation(own);
    const auto before = hitsOf(own, "01.en.01");
    {
        ServerProcess host(own);
        ASSERT_TRUE(host.started()) << host.log();
        {
            Visitor first(host.port()), second(host.port());
            ASSERT_EQ(first.get(vrx(page::about)).status, 200);
            ASSERT_EQ(first.get(vrx(page::about)).status, 200);
            ASSERT_EQ(second.get(vrx(page::about)).status, 200);
        }
        EXPECT_EQ(host.stop(SIGTERM), 0) << host.log();
        EXPECT_EQ(host.log().find("not counted"), std::string::npos) << host.log();
    }
    const auto after = hitsOf(own, "01.en.01");
    EXPECT_EQ(after.first - before.first, 3);
    EXPECT_EQ(after.second - before.second, 2);
    fs::remove_all(own);
}

TEST_F(DemoRoad, SecuredDocumentsGoOnlyToTheirGroup) {
    Visitor ann(server->port());
    auto open = ann.get("/myDocuments/01/welcome.txt");
    EXPECT_EQ(open.status, 200);
    EXPECT_TRUE(has(open.body, "a document everybody may fetch"));
    EXPECT_TRUE(has(open.contentType, "text/plain")) << open.contentType;
    EXPECT_EQ(open.contentDisposition, "inline; filename=\"welcome.txt\"");

    auto refused = ann.get("/myDocuments/01/001/members.txt");
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(has(refused.body, "Members only"));

    std::string self = "http://127.0.0.1:" + std::to_string(server->port());
    ann.get(vrx(page::login));
    ann.post("/vrxLogin.asp",
             {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"}, {"vorpix_loginTarget", "current"}},
             self + vrx(page::login));
    auto granted = ann.get("/myDocuments/01/001/members.txt");
    EXPECT_EQ(granted.status, 200);
    EXPECT_TRUE(has(granted.body, "Members only"));

    Visitor stranger(server->port());
    EXPECT_EQ(stranger.get("/myDocuments/01/001/members.txt").status, 403);
    EXPECT_EQ(stranger.get("/myDocuments/01/missing.txt").status, 404);
}

// A document a page links is looked for at every view: once the host knows it (it has stood
// unchanged for a while), the view after it went, became a folder or came back shows that.
TEST_F(DemoRoad, ADocumentsLinkFollowsTheFileAtTheNextView) {
    const fs::path doc = *folder / "wwwroot/myDocuments/01/welcome.txt", aside = *folder / "welcome.txt.aside";
    // Changed some seconds ago at least, so that the host keeps what it found.
    auto settled = [&] {
        struct stat st {};
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return ::stat(doc.c_str(), &st) == 0 && now.tv_sec - st.st_ctim.tv_sec >= 3 && now.tv_sec - st.st_mtim.tv_sec >= 3;
    };
    for (int i = 0; i < 1000 && !settled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(settled());
    const std::string link = "<a href=\"javascript:top.popup('01','welcome.txt')\"", dead = "<li>A public document</li>";
    Visitor ann(server->port());
    auto linked = [&](const char* when) {
        auto v = ann.get(vrx(page::home));
        EXPECT_EQ(v.status, 200) << when;
        EXPECT_FALSE(has(v.body, dead)) << when;
        return has(v.body, link);
    };
    auto unlinked = [&](const char* when) {
        auto v = ann.get(vrx(page::home));
        EXPECT_EQ(v.status, 200) << when;
        EXPECT_FALSE(has(v.body, link)) << when;
        return has(v.body, dead);
    };
    EXPECT_TRUE(linked("first"));
    EXPECT_TRUE(linked("known"));
    fs::rename(doc, aside);
    EXPECT_TRUE(unlinked("gone"));
    fs::create_directory(doc);
    EXPECT_TRUE(unlinked("a folder"));
    fs::remove(doc);
    fs::rename(aside, doc);
    EXPECT_TRUE(linked("back"));
    EXPECT_TRUE(linked("back again"));
}

// The rights follow the file that would be served, whatever spelling or link names it.
TEST_F(DemoRoad, ASecuredDocumentIsRefusedByEverySpellingAndEveryLink) {
    const fs::path root = *folder / "wwwroot";
    fs::create_directory_symlink("myDocuments/01/001", root / "shelf");
    fs::create_symlink("myDocuments/01/001/members.txt", root / "open.txt");
    { std::ofstream(root / "myDocuments/01/001/index.html") << "<p>Members only index</p>"; }
    const char* targets[] = {
        "/myDocuments/01/001/members.txt",
        "//myDocuments/01/001/members.txt",
        "/./myDocuments/01/001/members.txt",
        "/%2e/myDocuments/01/001/members.txt",
        "/%5cmyDocuments/01/001/members.txt",
        "/myDocuments%5c01%5c001%5cmembers.txt",
        "/MYDOCUMENTS/01/001/Members.TXT",
        "/myDocuments//01/./001//members.txt",
        "/shelf/members.txt",
        "/open.txt",
        "/myDocuments/01/001/",
        "/shelf/",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        std::string reply = rawExchange(server->port(), std::string("GET ") + target +
                                                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(reply.rfind("HTTP/1.1 403", 0), 0u) << reply;
        EXPECT_FALSE(has(reply, "Members only")) << reply;
    }
    // A folder asked for without its "/" is sent to this host's own path, never to "//host".
    std::string reply = rawExchange(server->port(), "GET //apps HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 302", 0), 0u) << reply;
    EXPECT_TRUE(has(reply, "\r\nLocation: /apps/\r\n")) << reply;
    fs::remove(root / "shelf");
    fs::remove(root / "open.txt");
    fs::remove(root / "myDocuments/01/001/index.html");
}

TEST_F(DemoRoad, BadInputGetsAClearAnswerAndTheRoadGoesOn) {
    const char* targets[] = {
        "/vrx.asp?pageId=abc",  "/vrx.asp?pageId=-5",        "/vrx.asp?pageId=99999999999999999999",
        "/vrx.asp?pageId=1.5",  "/vrx.asp?pageId=%27%20or%201=1--", "/vrx.asp?pageId=01.en.99",
        "/vrx.asp?pageId=",     "/vrx.asp?pageid=1&pageId=2",
    };
    for (const char* t : targets) {
        Visitor v(server->port());
        auto visit = v.get(t);
        EXPECT_TRUE(visit.status == 200 || visit.status == 404 || visit.status == 400) << t << " " << visit.status;
        Visitor check(server->port());
        EXPECT_EQ(check.get(vrx(page::home)).status, 200) << "after " << t;
    }
}

TEST_F(DemoRoad, AbsoluteAddressesNameTheConfiguredHostNotTheClientsHostHeader) {
    ServerProcess configured(*folder, {"--public-host", "www.example.org"});
    ASSERT_TRUE(configured.started()) << configured.log();
    httplib::Client client("127.0.0.1", configured.port());
    auto login = client.Get(vrx(page::login), {{"Host", "evil.example.net"}});
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    EXPECT_TRUE(has(login->body, "action=\"http://www.example.org/vrxLogin.asp\"")) << login->body;
    EXPECT_FALSE(has(login->body, "evil.example.net"));
    // Without the setting the page names the host it was asked for.
    auto plain = Visitor(server->port()).get(vrx(page::login));
    EXPECT_TRUE(has(plain.body, "action=\"http://127.0.0.1:" + std::to_string(server->port()) + "/vrxLogin.asp\"")) << plain.body;
}

TEST_F(DemoRoad, ThePagesOfferWhatTheLibrarysLinksCallAndSayHowALoginWent) {
    Visitor ann(server->port());
    auto home = ann.get(vrx(page::home));
    ASSERT_EQ(home.status, 200);
    for (const char* part : {"javascript:top.popup(", "function popup(site, file)", "function page(pageId, nodeId)",
                             "var vorpix_empty", "<div class=\"trail\"><span class=\"breadcrumbActive\">"})
        EXPECT_TRUE(has(home.body, part)) << part << "\n" << home.body;

    // Without a Referer a refused login goes home, which says so once.
    httplib::Params wrong{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "wrong"},
                          {"vorpix_loginTarget", "current"}};
    auto refused = ann.post("/vrxLogin.asp", wrong);
    EXPECT_TRUE(has(refused.body, "The name or the password was not right.")) << refused.body;

    // A login from the login page shows that it worked, there and in the masthead.
    httplib::Params right = wrong;
    right.find("vorpix_password")->second = "demo";
    std::string self = "http://127.0.0.1:" + std::to_string(server->port());
    auto granted = ann.post("/vrxLogin.asp", right, self + vrx(page::login));
    EXPECT_TRUE(has(granted.body, "You are logged in")) << granted.body;
    EXPECT_FALSE(has(granted.body, "name=\"vorpix_password\"")) << granted.body;
}

TEST(DemoWithRelativePaths, ACopyWhoseStartUpFileSaysDotServesItsOwnFilesWithTheirLinks) {
    fs::path original = fs::temp_directory_path() / ("vorpix-demo-dot-" + std::to_string(::getpid()));
    fs::remove_all(original);
    webhost::demo::prepareDemoInstallation(original);
    std::ifstream in(original / "global.asa", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::string absolute = fs::absolute(original).lexically_normal().generic_string() + "/";
    for (std::size_t at; (at = text.find(absolute)) != std::string::npos;) text.replace(at, absolute.size(), "");
    for (std::size_t at; (at = text.find("vorpix_install_path\") = \"\"")) != std::string::npos;)
        text.replace(at, 26, "vorpix_install_path\") = \".\"");
    std::ofstream(original / "global.asa", std::ios::binary | std::ios::trunc) << text;
    fs::path copy = original.string() + "-copy";
    fs::remove_all(copy);
    fs::copy(original, copy, fs::copy_options::recursive);
    fs::remove_all(original);  // the copy must not need it
    {
        ServerProcess server(copy);
        ASSERT_TRUE(server.started()) << server.log() << "\n" << text;
        EXPECT_NE(server.log().find("web root " + fs::canonical(copy / "wwwroot").string()), std::string::npos) << server.log();
        Visitor visitor(server.port());
        auto home = visitor.get("/vrx.asp?pageId=1");
        EXPECT_NE(home.body.find("javascript:top.popup('01','welcome.txt')"), std::string::npos) << home.body;
    }
    fs::remove_all(copy);
}

// Every file of the demo's web root, whether through the secured download (its images and
// documents) or as a plain file, is sent with the media type of its kind, so a browser shows a
// picture instead of offering to save it. A new kind of file in the demo needs its row here.
TEST_F(DemoRoad, EveryFileOfTheDemoIsSentWithTheMediaTypeOfItsKind) {
    const std::map<std::string, std::string> kinds = {
        {".png", "image/png"},
        {".gif", "image/gif"},
        {".ico", "image/vnd.microsoft.icon"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
    };
    Visitor ann(server->port());  // a member, who may fetch the members' document too
    const std::string self = "http://127.0.0.1:" + std::to_string(server->port());
    ann.get(vrx(page::login));
    ann.post("/vrxLogin.asp", {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"},
                               {"vorpix_loginTarget", "current"}},
             self + vrx(page::login));
    const fs::path root = *folder / "wwwroot";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string target = "/" + entry.path().lexically_relative(root).generic_string();
        SCOPED_TRACE(target);
        const auto kind = kinds.find(entry.path().extension().string());
        ASSERT_NE(kind, kinds.end()) << "a kind of file the table does not name";
        const auto answer = ann.get(target);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.contentType, kind->second);
        ++files;
    }
    EXPECT_GE(files, 10);
}
