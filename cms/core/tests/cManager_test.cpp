// cManager_test.cpp - the manager's core (session state, server name, month names), its page record
// and its design file lookups over the test installation.
#include <gtest/gtest.h>

#include <unistd.h>

#include "cms/core/cManager.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/com/ComError.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Dates.h"

using namespace vorpix;
using platform::com::Variant;

// Checks the manager against the rows of a test installation. Each test gets its managers from the
// fixture's helper, which builds one over the current context and connects it, since the lookups
// need the connection. A test changes session values, the request or table rows, calls the manager
// and compares what it answers with the installation's data. getPage fills one record that the pg
// members then read, so a later getPage on the same manager has to replace all that the earlier
// one left.
class ManagerTest : public testsupport::InstallationTest {
protected:
    std::unique_ptr<cManager> manager() {
        auto m = std::make_unique<cManager>(context());
        m->connect(connVar());
        return m;
    }
};

// The session is read when a manager is made, so the first manager stands for a visitor without a
// login and the second, made after logIn, for user 2. The load level is put in as the text "2" and
// must come back as the number 2.
TEST_P(ManagerTest, SessionStateAtCreation) {
    auto nobody = manager();
    EXPECT_EQ(nobody->loginId(), 0);
    EXPECT_EQ(nobody->username(), "");
    EXPECT_EQ(nobody->sitemapLoadLevel(), 0);
    logIn(2);
    session().SetValue("vorpix_sitemap_loadLevel", Variant("2"));
    auto ann = manager();
    EXPECT_EQ(ann->loginId(), 2);
    EXPECT_EQ(ann->username(), "ann");
    EXPECT_EQ(ann->Fullname(), "Ann Editor");
    EXPECT_EQ(ann->sitemapLoadLevel(), 2);
    // The constructor itself converts the login id: "two" is no number, so error 13 (type
    // mismatch) is due before any connect. FAIL() records a failure and returns without throwing,
    // so the catch cannot hide a constructor that succeeds.
    session().SetValue("vorpix_loginId", Variant("two"));
    try {
        cManager broken(context());
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 13);
    }
}

TEST_P(ManagerTest, ServerNameAndMonths) {
    auto m = manager();
    // The zeroed buffer and the byte held back keep the name terminated even when gethostname cuts
    // it short.
    char host[64] = {};
    gethostname(host, sizeof host - 1);
    // The expected name is cut to 31 characters, so the test also holds on a host with a longer
    // name.
    EXPECT_EQ(m->getServerName(), std::string(host).substr(0, 31));
    EXPECT_EQ(m->getServerName(), m->getServerName());

    // The language is set after the manager was made, so getMonth has to look it up later than the
    // construction.
    session().SetValue("vorpix_current_interface", Variant("de"));
    EXPECT_EQ(m->getMonth(2), "Februar");
    EXPECT_EQ(m->getMonth(1), "January");  // no German text: the English one
    EXPECT_EQ(m->getMonth(13), "");        // label 2813 exists in no language
    // With month 13 at label 2813, month 30000 would be label 32800, above the signed 16-bit limit
    // of 32767. An error is expected here, not an empty name.
    EXPECT_THROW(m->getMonth(30000), platform::com::ComError);
}

TEST_P(ManagerTest, PageRecordOfTheDesignCopy) {
    auto m = manager();
    // The copy letter is accepted in either case: "d" here and "D" further down both read the
    // design copy.
    m->getPage("3", "d");
    EXPECT_TRUE(m->pgExists());
    EXPECT_EQ(m->pgPageId(), 3);
    EXPECT_EQ(m->pgNodeId(), "01.en.01.01");
    EXPECT_EQ(m->pgOrderId(), 1);
    EXPECT_EQ(m->pgType(), "P");
    EXPECT_EQ(m->pgTitle(), "Team");
    EXPECT_EQ(m->pgNavigation(), "A");
    EXPECT_EQ(m->pgUp(), 2);         // automatic navigation: the parent page
    EXPECT_EQ(m->pgPrevious(), -1);  // first of its level
    EXPECT_EQ(m->pgNext(), 4);
    // The design copy answers -1 for the online state; 1 and 0 appear in the live copy's test.
    EXPECT_EQ(m->pgOnline(), -1);
    EXPECT_EQ(m->pgEditStatus(), "P");
    EXPECT_EQ(m->pgLockStatus(), 1);
    EXPECT_EQ(m->pgEditor(), "Bob Author");
    EXPECT_EQ(m->pgLockedBy(), "Bob Author");
    EXPECT_EQ(m->pgApprovedBy(), "");
    EXPECT_EQ(m->pgEditingDate(), kNoDate);
    EXPECT_EQ(m->pgGroups(), "Board, Staff");
    EXPECT_EQ(m->pgLoginPage(), 4);
    EXPECT_EQ(m->pgTemplateId(), 0);  // inherited: no file or name here
    EXPECT_EQ(m->pgTemplateFile(), "");
    EXPECT_EQ(m->pgAppId(), -1);
    EXPECT_EQ(m->pgBreadcrumb(), "0");
    EXPECT_EQ(m->pgDynMenu(), "1");
    EXPECT_EQ(m->pgTotalHits(), 0);

    // A page can be named by its node id as well as by its number, in any letter case. The same
    // manager is used again, so groups and login page must change from "Board, Staff" and 4 to
    // "everybody" and -1.
    m->getPage("01.EN", "D");
    EXPECT_EQ(m->pgTemplateFile(), "page.html");
    EXPECT_EQ(m->pgTemplateName(), "Page");
    EXPECT_EQ(m->pgStylesheetFile(), "site.css");
    EXPECT_EQ(m->pgBaseTemplateName(), "Base");
    EXPECT_EQ(m->pgGroups(), "everybody");
    EXPECT_EQ(m->pgLoginPage(), -1);

    m->getPage("4", "D");  // manual navigation keeps the stored targets
    EXPECT_EQ(m->pgPrevious(), 3);
    EXPECT_EQ(m->pgNext(), -1);
    EXPECT_EQ(m->pgUp(), 2);
    EXPECT_EQ(m->pgGroups(), "");
    EXPECT_EQ(m->pgLoginPage(), -1);
}

TEST_P(ManagerTest, PageRecordOfTheLiveCopy) {
    // Online windows are compared with the current date, so the clock is held at 15 March 2024 to
    // keep the results from changing with the day of the run.
    platform::vb::ScopedClock clock(platform::vb::DateSerial(2024, 3, 15));
    auto m = manager();
    // Without a second argument the live copy is read: its title is "TEAM" where the design copy
    // has "Team".
    m->getPage("3");
    EXPECT_TRUE(m->pgExists());
    EXPECT_EQ(m->pgTitle(), "TEAM");
    EXPECT_EQ(m->pgOnline(), 1);
    EXPECT_EQ(m->pgAuthor(), "Bob Author");
    EXPECT_EQ(m->pgPublisher(), "Ann Editor");
    // Editing and lock states are not filled from the live copy, so they show their empty values
    // "" and -1.
    EXPECT_EQ(m->pgEditStatus(), "");
    EXPECT_EQ(m->pgLockStatus(), -1);
    EXPECT_EQ(m->pgDeleteStatus(), 0);  // from the design row
    EXPECT_EQ(m->pgNext(), -1);         // History was never published

    m->getPage("01.en.01");
    EXPECT_EQ(m->pgTotalHits(), 14);

    m->getPage("6", "L");
    EXPECT_EQ(m->pgOnline(), 0);  // its window ended in 2000
    EXPECT_EQ(m->pgUp(), 1);      // the parent is a folder: passed over

    // Blank limits on both sides leave the window open, so the online flag alone decides.
    exec("update VORPIX_PAGES_LIVE set online = 1, onlineFrom = '', onlineTo = '' where pageId = 6");
    m->getPage("6", "L");
    EXPECT_EQ(m->pgOnline(), 1);

    // These miss in different ways: page 4 has a design row but no live one, 0 and -1 are no page
    // numbers, and the last two name nothing. The manager still holds page 6 when the loop starts,
    // so the checks also prove that a miss clears the record.
    for (const char* missing : {"4", "0", "-1", "01.en.77", "999"}) {
        m->getPage(missing, "L");
        EXPECT_FALSE(m->pgExists()) << missing;
        EXPECT_EQ(m->pgPageId(), -1) << missing;
        EXPECT_EQ(m->pgAuthoringDate(), kNoDate) << missing;
        EXPECT_EQ(m->pgBreadcrumb(), "-1") << missing;
    }
}

// The addresses are put together from the page number, the request's query and the page's own
// parameters, whose commas become "&". With the query "mode=x" the page number is added in front,
// giving "pageId=7&mode=x&a=1&b=2"; "PageID=7&y=1" already has it, in whatever case, and gets no
// second one. An empty query still leaves its separator, hence "pageId=7&&a=1".
TEST_P(ManagerTest, ApplicationAddresses) {
    struct Case {
        const char* query;
        const char* adminParams;
        const char* publicUrl;
        const char* adminUrl;
    } cases[] = {
        {"mode=x", "mode=edit", "app/shop.asp?pageId=7&mode=x&a=1&b=2",
         "app/shopAdmin.asp?view=list&pageId=7&mode=x&mode=edit"},
        {"PageID=7&y=1", "mode=edit", "app/shop.asp?PageID=7&y=1&a=1&b=2",
         "app/shopAdmin.asp?view=list&PageID=7&y=1&mode=edit"},
        {"", "", "app/shop.asp?pageId=7&&a=1&b=2", "app/shopAdmin.asp?view=list&pageId=7&"},
    };
    for (const auto& c : cases) {
        exec(std::string("update VORPIX_PAGES_DESIGN set app_param_admin = '") + c.adminParams + "' where pageId = 7");
        setRequest(c.query);
        auto m = manager();
        m->getPage("7", "D");
        EXPECT_EQ(m->pgAppURLpublic(), c.publicUrl) << c.query;
        EXPECT_EQ(m->pgAppURLadmin(), c.adminUrl) << c.query;
        // The parameter member keeps the stored comma form; only the address turns it into "&".
        EXPECT_EQ(m->pgAppParamPublic(), "a=1,b=2");
        EXPECT_EQ(m->pgAppId(), 1);
        EXPECT_EQ(m->pgAppName(), "Shop");
        EXPECT_EQ(m->pgAppDesc(), "The widget shop");
        EXPECT_EQ(m->pgAppSystemFolder(), 9);
    }
}

TEST_P(ManagerTest, PageRecordEdgeCases) {
    auto m = manager();
    // A title of nothing but blanks counts as missing and gets the placeholder.
    exec("update VORPIX_PAGES_DESIGN set Title = N'  ' where pageId = 5");
    m->getPage("5", "D");
    EXPECT_EQ(m->pgTitle(), "[no title]");

    exec("update VORPIX_PAGES_DESIGN set navigation = 'A' where pageId = 10");
    m->getPage("10", "D");
    EXPECT_EQ(m->pgUp(), -1);  // inside the system branch
    EXPECT_EQ(m->pgNext(), -1);

    // The root names a group of its own with a login page; About inherits it.
    exec("update VORPIX_PAGES_GROUPS_DESIGN set groupId = 2 where pageId = 1");
    exec("update VORPIX_PAGES_DESIGN set loginPage = 3 where pageId = 1");
    m->getPage("2", "D");
    // The groups member only says that they are inherited, while the login page is followed up to
    // the root's value, 3.
    EXPECT_EQ(m->pgGroups(), "inherited");
    EXPECT_EQ(m->pgLoginPage(), 3);

    // A NULL where a value is expected fails the member; what was filled stays.
    exec("update VORPIX_PAGES_DESIGN set breadcrumb = null where pageId = 2");
    try {
        m->getPage("2", "D");
        FAIL();
    } catch (const platform::com::ComError& e) {
        // rfind with position 0 can match only at the very start, so the result 0 means that the
        // description begins with this heading; the text after it is left open.
        EXPECT_EQ(e.description().rfind("Error in function getPage !\r\n", 0), 0u);
    }
    EXPECT_TRUE(m->pgExists());

    m->setPgBreadcrumb("1");
    EXPECT_EQ(m->pgBreadcrumb(), "1");
    // A refused value must leave the earlier one in place, which the next line checks.
    EXPECT_THROW(m->setPgBreadcrumb("yes"), platform::com::ComError);
    EXPECT_EQ(m->pgBreadcrumb(), "1");
    // Halves go to the even neighbour, as in VB's integer conversion, so 4.5 gives 4 and not 5.
    // The 40000 below is refused because a signed 16-bit number ends at 32767.
    m->setPgOrderId(4.5);
    EXPECT_EQ(m->pgOrderId(), 4);
    EXPECT_THROW(m->setPgOrderId(40000), platform::com::ComError);
}

TEST_P(ManagerTest, DesignFileLookups) {
    auto m = manager();
    // Each case wraps its call in a function, so lookups of different kinds, with and without a
    // copy letter, can share one loop.
    struct Case {
        std::function<std::string(cManager&)> ask;
        const char* want;
    } cases[] = {
        {[](cManager& x) { return x.getTemplateFile("3"); }, "page.html"},  // inherited from the root
        {[](cManager& x) { return x.getTemplateFile("4", "d"); }, ""},      // -1: none
        {[](cManager& x) { return x.getTemplateFile("4", "L"); }, ""},      // no live row
        {[](cManager& x) { return x.getTemplateName("10"); }, "Detail"},
        {[](cManager& x) { return x.getTemplateFile("01.en.77"); }, ""},
        {[](cManager& x) { return x.getTemplateFile("0"); }, ""},
        {[](cManager& x) { return x.getTemplateFile("999"); }, ""},
        {[](cManager& x) { return x.getStylesheetFile("01.en.02.01", "D"); }, "site.css"},
        {[](cManager& x) { return x.getStylesheetName("2"); }, "Site"},
        {[](cManager& x) { return x.getBaseTemplateFile("11"); }, "base.html"},
        {[](cManager& x) { return x.getBaseTemplateName("4", "D"); }, "Base"},
    };
    // The index is printed on a failure because the wrapped call has no readable form.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].ask(*m), cases[i].want) << i;
    // Page 3 takes its template from the root, so changing page 1 alone is enough to change the
    // answer for page 3.
    exec("update VORPIX_PAGES_DESIGN set template = 7 where pageId = 1");
    EXPECT_EQ(m->getTemplateFile("3", "D"), "");  // an id without a registry row
    EXPECT_TRUE(m->isTemplate(2));
    EXPECT_FALSE(m->isTemplate(9));
    EXPECT_TRUE(m->isApplication(1));
    EXPECT_TRUE(m->isStylesheet(1));
    EXPECT_FALSE(m->isBaseTemplate(2));
    // The same manager said yes to template 2 a moment ago, so the answer has to come from the
    // table again and not from memory.
    exec("delete from VORPIX_TEMPLATES where tpl_id = 2");
    EXPECT_FALSE(m->isTemplate(2));
}

// TEST_P only defines tests; they run once their suite is instantiated with parameters.
VORPIX_DATABASE_TEST_SUITE(ManagerTest);
