// PageLookup_test.cpp - getPage's access states over the test tree, the page fields, navigation,
// application addresses and the small questions about live pages.
#include <gtest/gtest.h>

#include "cms/pageserver/tests/PageServerFixture.h"
#include "platform/com/ComError.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;

class PageLookup : public PageServerTest {};

TEST_P(PageLookup, AccessStatesOverTheTree) {
    struct Case {
        const char* ident;
        const char* user;
        const char* password;
        int access;
        double pageId;
        const char* nodeId;
    } cases[] = {
        {"1", "", "", 0, 1, "01.en"},                           // public: everybody
        {" 01.EN.01 ", "", "", 0, 2, "01.en.01"},               // inherits from the root
        {"3", "", "", -4, 3, "01.en.01.01"},                    // extranet page, nobody logged in
        {"3", "anna", "", -4, 3, "01.en.01.01"},                // a name without a password
        {"3", "anna", "wrong", -5, 3, "01.en.01.01"},           // wrong password
        {"3", "dora", "dora-pw", -5, 3, "01.en.01.01"},         // a visitor of no group of the page
        {"3", "carl", "carl-pw", -5, 3, "01.en.01.01"},         // window ended yesterday
        {"3", "anna", "ANNA-PW", 1, 3, "01.en.01.01"},          // granted (passwords ignore case)
        {"3", "bert", "bert-pw", 1, 3, "01.en.01.01"},          // an old plain row, in the other group
        {"6", "", "", -2, 6, "01.en.02.01"},                    // off line
        {"5", "", "", -2, 6, "01.en.02.01"},                    // a folder: its first child decides
        {"999", "", "", -1, -1, ""},                            // missing
        {"01.en.77", "", "", -1, -1, ""},                       // a path that names no page
        {"0", "", "", -1, -1, ""},
        {"4", "", "", -1, 4, "01.en.01.02"},                    // never published
        {"10", "", "", -3, 10, "01.en.99.01.01"},               // no group rows on the way
        {"7", "", "", 0, 7, "01.en.03"},                        // application page
    };
    for (const auto& c : cases) {
        auto s = server();
        s->getPage(c.ident, c.user, c.password);
        EXPECT_EQ(s->pgAccess(), c.access) << c.ident << " " << c.user;
        EXPECT_EQ(s->pgPageId(), c.pageId) << c.ident << " " << c.user;
        EXPECT_EQ(s->pgNodeId(), c.nodeId) << c.ident << " " << c.user;
    }
}

TEST_P(PageLookup, ExtranetOffMakesEveryLivePagePublic) {
    setApp("vorpix_extranet", Variant(false));
    auto s = server();
    for (const char* ident : {"3", "7"}) {
        s->getPage(ident);
        EXPECT_EQ(s->pgAccess(), 0) << ident;
    }
}

TEST_P(PageLookup, FieldsOfAServedPage) {
    auto s = server();
    s->getPage("2");
    ASSERT_EQ(s->pgAccess(), 0);
    EXPECT_EQ(s->pgTitle(), "About us");
    EXPECT_EQ(s->pgType(), "P");
    EXPECT_EQ(s->pgOrderId(), 1);
    EXPECT_EQ(s->pgOnline(), 1);
    EXPECT_EQ(s->pgTemplateFile(), "");  // inherited: the page's own column only
    EXPECT_EQ(s->pgBreadcrumb(), "0");
    EXPECT_EQ(s->pgDynMenu(), "1");
    EXPECT_EQ(s->pgUp(), 1);             // the root is no folder
    EXPECT_EQ(s->pgPrevious(), -1);
    EXPECT_EQ(s->pgNext(), 5);           // Products, on line
    s->getPage("1");
    EXPECT_EQ(s->pgTemplateFile(), "page.html");
    EXPECT_EQ(s->pgStylesheetFile(), "site.css");
    EXPECT_EQ(s->pgBaseTemplateFile(), "base.html");
    EXPECT_EQ(s->pgUp(), -1);
    // A second lookup starts from the reset state.
    s->getPage("999");
    EXPECT_EQ(s->pgTitle(), "");
    EXPECT_EQ(s->pgTemplateFile(), "");
    EXPECT_EQ(s->pgBreadcrumb(), "-1");
}

// A NULL in one of these columns of the page served reads as the field's reset value: the page
// is served rather than failing the whole lookup (and with it the visitor's page).
TEST_P(PageLookup, NullColumnsOfTheServedPageReadAsResetValues) {
    exec("update VORPIX_PAGES_LIVE set navigation = 'M', orderId = null, breadcrumb = null, dynMenu = null, "
         "previous = null, Next = null, up = null where pageId = 2");
    auto s = server();
    s->getPage("2");
    EXPECT_EQ(s->pgAccess(), 0);
    EXPECT_EQ(s->pgTitle(), "About us");
    EXPECT_EQ(s->pgOrderId(), -1);
    EXPECT_EQ(s->pgBreadcrumb(), "-1");
    EXPECT_EQ(s->pgDynMenu(), "-1");
    EXPECT_EQ(s->pgPrevious(), -1);
    EXPECT_EQ(s->pgNext(), -1);
    EXPECT_EQ(s->pgUp(), -1);
}

TEST_P(PageLookup, AutomaticAndManualNavigation) {
    exec("update VORPIX_PAGES_LIVE set online = 1, onlineTo = '' where pageId = 6");
    auto s = server();
    s->getPage("5");  // Products: served as Widget, below a folder
    ASSERT_EQ(s->pgPageId(), 6);
    EXPECT_EQ(s->pgUp(), 1);  // the folder is passed over
    // Siblings of About under the root: Products (2), Shop (3); System (99) is left out.
    s->getPage("2");
    EXPECT_EQ(s->pgNext(), 5);
    s->getPage("7");
    EXPECT_EQ(s->pgPrevious(), 5);
    EXPECT_EQ(s->pgNext(), -1);
    exec("update VORPIX_PAGES_LIVE set navigation = 'm', previous = 11, Next = 12, up = 13 where pageId = 2");
    s->getPage("2");
    EXPECT_EQ(s->pgPrevious(), 11);
    EXPECT_EQ(s->pgNext(), 12);
    EXPECT_EQ(s->pgUp(), 13);
}

TEST_P(PageLookup, OnlineWindow) {
    auto s = server();
    exec("update VORPIX_PAGES_LIVE set onlineFrom = '20240306' where pageId = 2");
    s->getPage("2");
    EXPECT_EQ(s->pgAccess(), -2);
    EXPECT_EQ(s->pgOnlineFrom(), "20240306");
    exec("update VORPIX_PAGES_LIVE set onlineFrom = '20240305', onlineTo = '20240305' where pageId = 2");
    s->getPage("2");
    EXPECT_EQ(s->pgAccess(), 0);
    exec("update VORPIX_PAGES_LIVE set onlineFrom = null, onlineTo = null where pageId = 2");
    s->getPage("2");
    EXPECT_EQ(s->pgAccess(), 0);
    EXPECT_EQ(s->pgOnlineFrom(), "");
    exec("update VORPIX_PAGES_LIVE set online = 0 where pageId = 2");
    s->getPage("2");
    EXPECT_EQ(s->pgAccess(), -2);
    EXPECT_EQ(s->pgOnlineFrom(), "");
    // A secured page that is off line is off line.
    exec("update VORPIX_PAGES_LIVE set online = 0 where pageId = 3");
    s->getPage("3", "anna", "anna-pw");
    EXPECT_EQ(s->pgAccess(), -2);
}

TEST_P(PageLookup, ApplicationAddress) {
    struct Case {
        const char* query;
        const char* href;
        const char* params;
        const char* expected;
    } cases[] = {
        {"", "app/shop.asp", "a=1,b=2", "app/shop.asp?pageId=7&&a=1&b=2"},
        {"x=1", "/app/list.asp", "view=all,sort=date", "/app/list.asp?pageId=7&x=1&view=all&sort=date"},
        {"pageId=7&x=1", "/app/a.asp?mode=1", "", "/app/a.asp?mode=1&pageId=7&x=1"},
    };
    for (const auto& c : cases) {
        exec(std::string("update VORPIX_APPLICATIONS set app_href_public = '") + c.href + "' where app_id = 1");
        exec(std::string("update VORPIX_PAGES_LIVE set app_param_public = '") + c.params + "' where pageId = 7");
        get(c.query);
        auto s = server();
        s->getPage("7");
        EXPECT_EQ(s->pgAccess(), 0) << c.query;
        EXPECT_EQ(s->pgAppURLpublic(), c.expected) << c.query;
        EXPECT_EQ(s->pgAppURL(), c.href);
    }
    exec("update VORPIX_APPLICATIONS set app_href_public = '' where app_id = 1");
    auto s = server();
    s->getPage("7");
    EXPECT_EQ(s->pgAccess(), -7);
    EXPECT_EQ(s->pgAppURLpublic(), "");
    exec("update VORPIX_APPLICATIONS set app_href_public = 'x.asp' where app_id = 1");
    exec("update VORPIX_PAGES_LIVE set application = -1 where pageId = 7");
    s->getPage("7");
    EXPECT_EQ(s->pgAccess(), -7);
}

TEST_P(PageLookup, PageQuestions) {
    auto s = server();
    EXPECT_TRUE(s->isPage("2"));
    EXPECT_TRUE(s->isPage("01.en.01"));
    EXPECT_FALSE(s->isPage("6"));       // off line
    EXPECT_FALSE(s->isPage("5"));       // its first child is off line
    EXPECT_FALSE(s->isPage("4"));       // never published
    EXPECT_FALSE(s->isPage("01.en.77"));
    exec("update VORPIX_PAGES_LIVE set online = 0 where pageId = 5");
    exec("update VORPIX_PAGES_LIVE set online = 1, onlineTo = '' where pageId = 6");
    EXPECT_TRUE(s->isPage("5"));        // the folder itself is not tested

    EXPECT_FALSE(s->isSecuredPage("2"));
    EXPECT_TRUE(s->isSecuredPage("3"));
    EXPECT_TRUE(s->isSecuredPage("10"));  // no group rows
    setApp("vorpix_extranet", Variant(false));
    EXPECT_FALSE(s->isSecuredPage("3"));

    EXPECT_EQ(s->getPageTitle("2"), "About us");
    EXPECT_EQ(s->getPageTitle("4"), "");  // no live row
    exec("update VORPIX_PAGES_LIVE set Title = '' where pageId = 2");
    EXPECT_EQ(s->getPageTitle("2"), "[no title]");
}

TEST_P(PageLookup, FailuresCarryTheMembersText) {
    auto s = server();
    s->connect(Variant());
    try {
        s->getPage("2");
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 40000);
        EXPECT_EQ(e.description().rfind("Error in function getPage!\r\n", 0), 0u) << e.description();
    }
}

VORPIX_DATABASE_TEST_SUITE(PageLookup);

}  // namespace
}  // namespace vorpix::pageserver::tests
