// SearchRoad_test.cpp - the site search end to end: the real vorpix-web serving the demo, whose
// mirror and catalog the demo builder wrote as publishing does, searched by visitors over HTTP.
#include <gtest/gtest.h>

#include <filesystem>

#include "DemoSuite.h"
#include "ServerProcess.h"
#include "Visitor.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace page = webhost::demo::page;

namespace {

class SearchRoad : public DemoSuite<SearchRoad> {
protected:
    static std::string search(const std::string& words) {
        return "/vorpix_search/search.asp?pageId=" + std::to_string(page::search) + "&search_string=" + words;
    }
};

}  // namespace

TEST_F(SearchRoad, AVisitorFindsPublishedPagesOnly) {
    Visitor visitor(server->port());
    auto found = visitor.get(search("assembled"));
    EXPECT_EQ(found.status, 200);
    EXPECT_TRUE(has(found.body, "Results 1 to 1")) << found.body;
    EXPECT_TRUE(has(found.body, "href=\"/vrx.asp?pageId=1\"")) << found.body;
    EXPECT_TRUE(has(found.body, "value=\"assembled\""));

    // The draft holds its word only in the design copy: never published, never found.
    auto draft = visitor.get(search("zeppelin"));
    EXPECT_EQ(draft.status, 200);
    EXPECT_TRUE(has(draft.body, "No results !")) << draft.body;
    EXPECT_FALSE(has(draft.body, "pageId=" + std::to_string(page::draft) + "\""));

    // The members' page and document stay out of a stranger's results.
    auto members = visitor.get(search("members"));
    EXPECT_FALSE(has(members.body, "pageId=" + std::to_string(page::members) + "\"")) << members.body;
    EXPECT_FALSE(has(members.body, "members.txt"));
    // A word that stands only there finds nothing a stranger may see, and the page says so; a
    // member who logged in finds both.
    auto hidden = visitor.get(search("group"));
    EXPECT_TRUE(has(hidden.body, "<p class=\"error\">No results !</p>")) << hidden.body;
    Visitor ann(server->port());
    ann.get("/vrx.asp?pageId=" + std::to_string(page::members));
    ann.post("/vrxLogin.asp", {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"},
                               {"vorpix_loginTarget", "current"}});
    auto seen = ann.get(search("group"));
    EXPECT_TRUE(has(seen.body, "Results 1 to 2")) << seen.body;
    EXPECT_TRUE(has(seen.body, "pageId=" + std::to_string(page::members) + "\"")) << seen.body;
    EXPECT_TRUE(has(seen.body, "members.txt")) << seen.body;
    EXPECT_FALSE(has(seen.body, "class=\"error\"")) << seen.body;

    // The search page of the site's own address leads to the search, query and all.
    auto index = visitor.get("/vorpix_search/?search_string=assembled&pageId=" + std::to_string(page::search));
    EXPECT_EQ(index.status, 200);
    EXPECT_TRUE(has(index.body, "Results 1 to 1"));
}

TEST_F(SearchRoad, WordsAreFoundByTheirStem) {
    Visitor visitor(server->port());
    // The home page speaks of its "template" and its "templates" are found there all the same.
    for (const char* words : {"template", "templates", "Templates", "assembling"}) {
        auto found = visitor.get(search(words));
        EXPECT_TRUE(has(found.body, "Results 1 to 1")) << words << "\n" << found.body;
        EXPECT_TRUE(has(found.body, "href=\"/vrx.asp?pageId=1\"")) << words;
    }
}

TEST_F(SearchRoad, TheSearchPageGreetsAndItsDocumentHitsOpen) {
    Visitor visitor(server->port());
    // Before anything was searched the page asks, it does not refuse.
    auto greeting = visitor.get("/vorpix_search/search.asp?pageId=" + std::to_string(page::search));
    EXPECT_EQ(greeting.status, 200);
    EXPECT_FALSE(has(greeting.body, "class=\"error\"")) << greeting.body;
    EXPECT_TRUE(has(visitor.get(search("")).body, "Search string is empty !"));
    // A document hit opens through the page's own popup and is named by its file.
    auto found = visitor.get(search("welcome"));
    EXPECT_TRUE(has(found.body, "href=\"javascript:top.popup('01','welcome.txt')\"")) << found.body;
    EXPECT_TRUE(has(found.body, "function popup(site, file)")) << found.body;
    EXPECT_TRUE(has(found.body, ">welcome.txt<")) << found.body;
    EXPECT_FALSE(has(found.body, "(no title)")) << found.body;
}

TEST_F(SearchRoad, HostileSearchesGetAClearAnswer) {
    Visitor visitor(server->port());
    for (const std::string& words : std::vector<std::string>{"", "%22%28%28%28", "%40all%20OR%20%23filename%3D*",
                                                              std::string(3000, 'w'), "%C3%28"}) {
        auto answer = visitor.get(search(words));
        EXPECT_EQ(answer.status, 200) << words;
        EXPECT_TRUE(has(answer.body, "<p class=\"error\">")) << words << answer.body;
    }
    EXPECT_EQ(visitor.get(search("%00")).status, 400);  // the host refuses a NUL in the query
    EXPECT_EQ(visitor.get("/vorpix_search/search.asp?pageId=999&search_string=home").status, 200);
    auto page = visitor.get(search("home"));
    EXPECT_TRUE(has(page.body, "Results 1 to")) << page.body;
}
