// ModulesRoad_test.cpp - the content modules end to end: the real vorpix-web serving demo pages
// whose base template carries the dynamic menu and a newsflash.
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

class ModulesRoad : public DemoSuite<ModulesRoad> {};

}  // namespace

TEST_F(ModulesRoad, APageCarriesTheMenuAndTheNewsflash) {
    Visitor visitor(server->port());
    auto about = visitor.get("/vrx.asp?pageId=" + std::to_string(page::about));
    ASSERT_EQ(about.status, 200);
    const std::string& html = about.body;
    // The menu: the page itself is on, its siblings are links, pages a stranger may not open or
    // that are off line are left out.
    EXPECT_TRUE(has(html, "<div class=\"menu\"><!--!dynMenu_start!--><ul class=\"menu\">")) << html;
    EXPECT_TRUE(has(html, "<li class=\"on\">About</li>")) << html;
    EXPECT_TRUE(has(html, "<li><a href=\"/vrx.asp?pageId=3\"")) << html;
    EXPECT_TRUE(has(html, ">News</a></li>")) << html;
    EXPECT_TRUE(has(html, ">Guest book</a></li>")) << html;
    for (const char* hidden : {">Members</a>", ">Coming soon</a>", ">Switched off</a>", ">Draft</a>"})
        EXPECT_FALSE(has(html, hidden)) << hidden;
    // The newsflash with its item, and both modules' style rules in the head.
    EXPECT_TRUE(has(html, "<div class=\"newsflash\"><p>01.12.2026 <!--!nfTitle_start!--><b>Menus &amp; newsflash</b>"
                          "<!--!nfTitle_end!--> Every page shows the site's menu and this newsflash.&nbsp;</p></div>"))
        << html;
    const auto head = html.substr(0, html.find("</head>"));
    EXPECT_TRUE(has(head, "ul.menu li.on")) << head;
    EXPECT_TRUE(has(head, "div.newsflash p")) << head;

    // The menu's links lead to pages the host serves.
    auto home = visitor.get("/vrx.asp?pageId=" + std::to_string(page::home));
    EXPECT_EQ(home.status, 200);
    EXPECT_TRUE(has(home.body, "About</a></li>")) << home.body;
    EXPECT_FALSE(has(home.body, "<li class=\"on\">About</li>"));
}
