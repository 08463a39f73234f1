// ReadAhead_test.cpp - the public road as the web host walks it, in a read snapshot that keeps its
// reads (on PostgreSQL sending them ahead, together), answers exactly what the road answers when
// every member reads on its own: for every kind of page, a page changed a moment before, and a
// read that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/tests/PageServerFixture.h"
#include "platform/ado/StatementObserver.h"
#include "platform/com/ComError.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;

class ReadAhead : public PageServerTest {
protected:
    // What a request of the page answers: its access state, the security check's address, the
    // page with its links rewritten, or the error raised.
    std::string road(const std::string& pageId, bool keep) {
        get("pageId=" + pageId);
        if (keep) current_->keepReads();
        auto conn = db().connect();
        std::string out;
        try {
            platform::ado::ReadSnapshot snapshot(*conn);
            if (!keep) snapshot.end();
            cServer s(current_);
            s.connect(Variant(conn));
            s.setCodePage();
            s.getPage(pageId, sessionText("vrx_username"), sessionText("vrx_password"));
            out = "access " + std::to_string(s.pgAccess()) + ", page " + pageserver::idText(s.pgPageId()) + " " +
                  s.pgNodeId() + " '" + s.pgTitle() + "' up " + pageserver::idText(s.pgUp()) + " previous " +
                  pageserver::idText(s.pgPrevious()) + " next " + pageserver::idText(s.pgNext()) + "\n";
            const std::string next = s.securityCheck();
            if (!next.empty()) return out + "redirect " + next;
            out += s.buildLinks(s.vorpix_preparePage(), "01");
        } catch (const platform::com::ComError& e) {
            out += "error " + e.description();
        }
        return out;
    }
    // Both ways, checked alike; the answer.
    std::string same(const std::string& pageId) {
        const std::string plain = road(pageId, false);
        EXPECT_EQ(road(pageId, true), plain) << "page " << pageId;
        return plain;
    }
    // Pages below the Products folder, in both copies, open as their parent, in the breadcrumb and
    // naming the root's templates themselves: 12 Parts (01.en.02.02) with 13 Bolt (inheriting its
    // templates), 14 Nuts (a folder, served as its page 15 Nut) and 16 Washer (linking its
    // neighbours itself) below it.
    void addPartsPages() {
        struct Page {
            int id;
            const char* path;
            const char* parent;
            int order;
            const char* type;
            const char* title;
            const char* navigation;
            int previous, next, up;
            const char* templates;
        } pages[] = {
            {12, "01.en.02.02", "01.en.02", 2, "P", "Parts", "A", -1, -1, -1, "1, 1, 1"},
            {13, "01.en.02.02.01", "01.en.02.02", 1, "P", "Bolt", "A", -1, -1, -1, "0, 0, 0"},
            {14, "01.en.02.02.02", "01.en.02.02", 2, "F", "Nuts", "A", -1, -1, -1, "1, 1, 1"},
            {15, "01.en.02.02.02.01", "01.en.02.02.02", 1, "P", "Nut", "A", -1, -1, -1, "1, 1, 1"},
            {16, "01.en.02.02.03", "01.en.02.02", 3, "P", "Washer", "M", 13, 2, 12, "1, 1, 1"},
        };
        exec("set identity_insert VORPIX_PAGES_DESIGN on");
        for (const auto& p : pages) {
            const std::string common = std::to_string(p.id) + ", '01', 'en', '" + p.path + "', '" + p.parent + "', " +
                                       std::to_string(p.order) + ", '" + p.type + "', N'" + p.title + "', " +
                                       p.templates + ", -1, '', '', -1, '" + p.navigation + "', " + std::to_string(p.previous) +
                                       ", " + std::to_string(p.next) + ", " + std::to_string(p.up);
            exec("insert into VORPIX_PAGES_DESIGN (pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, "
                 "template, stylesheet, application, app_param_public, app_param_admin, app_system_folder, navigation, "
                 "previous, Next, up, onlineFrom, onlineTo, editStatus, lockStatus, deleteStatus, approveStatus, editor, "
                 "breadcrumb, dynMenu, loginPage, Heraldon) values (" + common + ", '', '', 'P', 0, 0, 0, 2, 1, 1, -1, 0)");
            exec("insert into VORPIX_PAGES_LIVE (pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, "
                 "template, stylesheet, application, app_param_public, app_param_admin, app_system_folder, navigation, "
                 "previous, Next, up, online, onlineFrom, onlineTo, author, publisher, breadcrumb, dynMenu, loginPage) "
                 "values (" + common + ", 1, '', '', 2, 2, 1, 1, -1)");
            exec("insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (" + std::to_string(p.id) + ", 0)");
        }
        exec("set identity_insert VORPIX_PAGES_DESIGN off");
    }
    void logInAnna() {
        post("vorpix_pageId=3&vorpix_username=anna&vorpix_password=anna-pw", "http://www.example.com/vrx.asp?pageId=3");
        ASSERT_EQ(server()->getLoginURL(), "/vrx.asp?pageId=3");
    }
};

TEST_P(ReadAhead, EveryKindOfPageIsAnsweredAsEachMemberWouldReadIt) {
    struct Case {
        const char* what;
        const char* page;
        const char* has;
    } cases[] = {
        {"the home page, with its menu and newsflash", "1", "<li id=\"m01en01\"><a href=\"/vrx.asp?pageId=2\""},
        {"a page inheriting its templates, with its navigation", "2", "About us"},
        {"a page by its path", "01.en.01", "About us"},
        {"a secured page without a login", "3", "redirect /vrx.asp?pageId=4"},
        {"a folder served as its first page, off line", "5", "redirect /error.asp?pageId=6&error=page_offline"},
        {"an application page", "7", "access 0, page 7 01.en.03 'Shop'"},
        {"a page of the system branch", "11", "redirect /error.asp?pageId=11&error=page_not_found"},
        {"no page", "99", "redirect /error.asp?pageId=-1&error=page_not_found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(same(c.page).find(c.has), std::string::npos) << road(c.page, false);
    }
    // A visitor logged in sees the secured page and the blocks for visitors.
    logInAnna();
    const std::string team = same("3");
    EXPECT_NE(team.find("access 1, page 3 01.en.01.01 'TEAM'"), std::string::npos) << team;
    EXPECT_NE(team.find("<span>logged in</span>"), std::string::npos) << team;
}

// A page served after a change to the database (none where `change` is empty) holds `has`.
struct PageAfterChange {
    const char* what;
    const char* change;
    const char* page;
    const char* has;
};

TEST_P(ReadAhead, APageDeepInTheTreeShowsItsBreadcrumbAndNeighboursAsEachReadOnItsOwn) {
    addPartsPages();
    const PageAfterChange cases[] = {
        {"its levels, a folder among them, and the page after it, a folder", "", "13",
         "pageId=14\""},
        {"the same by its path", "", "01.en.02.02.01", "Products&nbsp;-&nbsp;"},
        {"a folder served as its page", "", "14", "Nuts&nbsp;-&nbsp;"},
        {"links of its own", "", "16", "pageId=13\""},
        {"a level off line", "update VORPIX_PAGES_LIVE set online = 0 where pageId = 12", "13",
         "<span class=\"breadcrumb\">Products&nbsp;-&nbsp;Parts&nbsp;&gt; </span>"},
        {"a level without a live row", "delete from VORPIX_PAGES_LIVE where pageId = 12", "16", "-&nbsp;Washer</span>"},
        {"a page after it off line", "update VORPIX_PAGES_LIVE set online = 0 where pageId = 15", "13", "Bolt"},
        {"a neighbour in the design copy only", "delete from VORPIX_PAGES_LIVE where pageId = 13", "16", "Washer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.change) exec(c.change);
        const std::string page = same(c.page);
        EXPECT_NE(page.find(c.has), std::string::npos) << page;
    }
}

TEST_P(ReadAhead, APageTakesTheGroupsMenuAndTemplatesOfItsLevelsAsEachLevelsOwnReadsFindThem) {
    // Bolt (13) has no group, menu or templates of its own: it takes them from Parts (12),
    // Products (5) or the root, whose rows one read of the levels answers for each.
    addPartsPages();
    struct Case {
        const char* what;
        const char* change;
        const char* undo;
        const char* has;
    } cases[] = {
        {"the root's group and menu", "", "", "<li id=\"m01en01\"><a href=\"/vrx.asp?pageId=2\""},
        // Its templates are Parts' too, read at once beside the levels' rows.
        {"a level's own template", "update VORPIX_PAGES_LIVE set template = 2 where pageId = 12", "",
         "<div class=\"detail\">"},
        {"and no row of its style sheet", "delete from VORPIX_STYLESHEETS where ss_id = 1",
         "update VORPIX_PAGES_LIVE set template = 1 where pageId = 12", "<div class=\"detail\">"},
        {"groups of its own, the smallest of them deciding",
         "delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 13; "
         "insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (13, 3); "
         "insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (13, 1)",
         "delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 13; "
         "insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (13, 0)",
         "access 0, page 13"},
        {"a level's groups, the smallest of them deciding",
         "delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 12; "
         "insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (12, 3); "
         "insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (12, 1)",
         "", "access 0, page 13"},
        {"a level for a group of visitors", "delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 12 and groupId = 1",
         "update VORPIX_PAGES_GROUPS_LIVE set groupId = 0 where pageId = 12", "error=no_login"},
        {"a level without groups", "delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 12",
         "insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (12, 0)", "redirect /error.asp"},
        {"a level's menu of its own",
         "insert into VORPIX_DYNMENU_LIVE (site, lang, pageId, minLevels, maxLevels, templateId, display, deleted, "
         "modified, extranet) values ('01', 'en', 12, 1, 1, 3, 1, 0, 0, 0)",
         "", "<li class=\"on\" id=\"m01en020201\">"},
        {"that menu on a template that is gone", "update VORPIX_DYNMENU_LIVE set templateId = 9 where pageId = 12",
         "delete from VORPIX_DYNMENU_LIVE where pageId = 12", "Bolt"},
        {"a level never published", "delete from VORPIX_PAGES_LIVE where pageId = 5", "", "Bolt"},
        // The walk up to the first group stops at a level it cannot find.
        {"a level without a design row", "delete from VORPIX_PAGES_DESIGN where pageId = 12", "", "error=no_login"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.change) exec(c.change);
        const std::string page = same("13");
        EXPECT_NE(page.find(c.has), std::string::npos) << page;
        if (*c.undo) exec(c.undo);
    }
}

TEST_P(ReadAhead, APagePublishedAMomentAgoIsServedAtOnce) {
    const PageAfterChange cases[] = {
        {"a new title", "update VORPIX_PAGES_LIVE set Title = N'Welcome' where pageId = 1", "1", "'Welcome'"},
        {"a new body", "update VORPIX_BODIES_LIVE set bodyText = N'<p>fresh</p>' where pageId = 2", "2", "<p>fresh</p>"},
        {"a page taken off line", "update VORPIX_PAGES_LIVE set online = 0 where pageId = 2", "2",
         "redirect /error.asp?pageId=2&error=page_offline"},
        {"its menu entries gone", "update VORPIX_PAGES_LIVE set dynMenu = 0 where Parent = '01.en'", "1",
         "<div class=\"menu\"></div>"},
    };
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (2, 1, 1, 0, N'<p>old</p>')");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        same(c.page);
        exec(c.change);
        EXPECT_NE(road(c.page, true).find(c.has), std::string::npos) << road(c.page, true);
        same(c.page);
    }
}

TEST_P(ReadAhead, MenuEntriesCheckedForAccessAreShownAsTheirOwnReadsJudgeThem) {
    // The menu checks each entry for the visitor: About inherits the root's open group, Shop has
    // it itself, Team is for Staff and Board, Products is a folder whose page is off line.
    exec("update VORPIX_DYNMENU_LIVE set extranet = 0 where pageId = 1");
    struct Case {
        const char* what;
        const char* change;
        const char* undo;
        const char* entry;
        bool shown;
    } cases[] = {
        {"as published", "", "", "m01en01\"", true},
        {"off line", "update VORPIX_PAGES_LIVE set online = 0 where pageId = 2",
         "update VORPIX_PAGES_LIVE set online = 1 where pageId = 2", "m01en01\"", false},
        {"not yet on line", "update VORPIX_PAGES_LIVE set onlineFrom = '20240306' where pageId = 2",
         "update VORPIX_PAGES_LIVE set onlineFrom = '' where pageId = 2", "m01en01\"", false},
        {"on line until today", "update VORPIX_PAGES_LIVE set onlineTo = '20240305' where pageId = 2",
         "update VORPIX_PAGES_LIVE set onlineTo = '' where pageId = 2", "m01en01\"", true},
        {"no group row", "delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 2",
         "insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (2, 0)", "m01en01\"", false},
        {"a group of visitors of its own", "update VORPIX_PAGES_GROUPS_LIVE set groupId = 2 where pageId = 2",
         "update VORPIX_PAGES_GROUPS_LIVE set groupId = 0 where pageId = 2", "m01en01\"", false},
        {"inheriting from a root without groups", "delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 1",
         "insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (1, 1)", "m01en01\"", false},
        {"open to everybody itself", "", "", "m01en03\"", true},
        {"a live row under another id than its design row", "update VORPIX_PAGES_LIVE set pageId = 70 where pageId = 7",
         "update VORPIX_PAGES_LIVE set pageId = 7 where pageId = 70", "m01en03\"", false},
        {"a path written in capitals", "update VORPIX_PAGES_LIVE set nodeId = '01.EN.03' where pageId = 7",
         "update VORPIX_PAGES_LIVE set nodeId = '01.en.03' where pageId = 7", "m01en03\"", false},
        // A database made before the pages' paths were a key, whose rows share a path.
        {"a path that another entry has as well",
         "drop index ux_VORPIX_PAGES_LIVE_nodeId; update VORPIX_PAGES_LIVE set nodeId = '01.en.01' where pageId = 7",
         "update VORPIX_PAGES_LIVE set nodeId = '01.en.03' where pageId = 7; "
         "create unique index ux_VORPIX_PAGES_LIVE_nodeId on VORPIX_PAGES_LIVE (nodeId)",
         "m01en01\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.change) exec(c.change);
        const std::string page = same("1");
        EXPECT_EQ(page.find(c.entry) != std::string::npos, c.shown) << page;
        if (*c.undo) exec(c.undo);
    }
    // Below About, Team (shown by its link) is shown only to a member of its groups.
    const std::string anonymous = same("2");
    EXPECT_NE(anonymous.find("m01en01\""), std::string::npos) << anonymous;
    EXPECT_EQ(anonymous.find("pageId=3\" "), std::string::npos) << anonymous;
    logInAnna();
    const std::string member = same("2");
    EXPECT_NE(member.find("pageId=3\" "), std::string::npos) << member;
}

TEST_P(ReadAhead, EachModuleFindsItsTemplateRowAsItsOwnReadWould) {
    // The home page's menu (template 3) and newsflash (template 4), one read of the module
    // templates answering both.
    struct Case {
        const char* what;
        const char* change;
        bool menu, news;
    } cases[] = {
        {"as published", "", true, true},
        {"the menu's template no module template", "update VORPIX_TEMPLATES set tpl_system = 0 where tpl_id = 3", false,
         true},
        {"the newsflash's template row gone", "delete from VORPIX_TEMPLATES where tpl_id = 4", false, false},
        {"both on the menu's template again", "update VORPIX_TEMPLATES set tpl_system = 1 where tpl_id = 3; "
                                              "update VORPIX_NEWSFLASH_LIVE set templateId = 3 where id = 1",
         true, false},
        {"the newsflash's template a page template", "update VORPIX_NEWSFLASH_LIVE set templateId = 1 where id = 1",
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.change) exec(c.change);
        const std::string page = same("1");
        EXPECT_EQ(page.find("<ul class=\"menu\">") != std::string::npos, c.menu) << page;
        EXPECT_EQ(page.find("<div class=\"news\">") != std::string::npos, c.news) << page;
    }
}

TEST_P(ReadAhead, AReadThatFailsFailsTheMemberThatAsksIt) {
    // Each read fails wherever it is sent: with the others ahead of time, or when its member asks.
    struct Case {
        const char* what;
        const char* read;
        const char* member;
    } cases[] = {
        {"the page's metadata", "VORPIX_PAGES_METADATA_LIVE", "Error in function getMetaDataHTML"},
        {"the page's bodies", "from VORPIX_BODIES_LIVE", "Error in function fillBodies"},
        {"the menu's settings", "VORPIX_DYNMENU_LIVE", "Error in function load (dynMenu)"},
        {"the newsflash definitions", "from VORPIX_NEWSFLASH_LIVE", "Error in function Load (newsflash)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ado::ScopedStatementObserver fail([&](const platform::ado::StatementEvent& e) {
            if (std::string(e.sql).find(c.read) != std::string::npos)
                throw platform::com::ComError(-1, "test", "forced failure");
        });
        const std::string answer = same("1");
        EXPECT_NE(answer.find(c.member), std::string::npos) << answer;
        EXPECT_NE(answer.find("forced failure"), std::string::npos) << answer;
    }
}

TEST_P(ReadAhead, APageRefusedSendsAheadNoReadsItsMembersWillNotAsk) {
    // Reads only a page served asks (its bodies, the newsflash definitions), sent or asked.
    auto sentAhead = [&](const std::string& page) {
        int seen = 0;
        platform::ado::ScopedStatementObserver count([&](const platform::ado::StatementEvent& e) {
            for (const char* read : {"from VORPIX_NEWSFLASH_LIVE", "from VORPIX_BODIES_LIVE"})
                if (std::string(e.sql).find(read) != std::string::npos) ++seen;
        });
        road(page, true);
        return seen;
    };
    EXPECT_EQ(sentAhead("5"), 0) << "a folder whose page is off line";
    EXPECT_EQ(sentAhead("3"), 0) << "a page for a group of visitors, nobody logged in";
    EXPECT_GT(sentAhead("1"), 0) << "the home page, served";
    exec("delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 2");
    EXPECT_EQ(sentAhead("2"), 0) << "a page without groups";
    logInAnna();
    EXPECT_GT(sentAhead("3"), 0) << "the page for a group, its member logged in";
}

TEST_P(ReadAhead, ARefusedViewSendsNoMoreStatementsThanItsMembersAskAndTheFirstTrip) {
    // Of a view refused by its group: the statements sent with reads ahead, beside those of the
    // same view whose members read on their own. Only the first trip, sent before the page's
    // group is known, may add to them.
    auto statements = [&](bool keep) {
        int sent = 0, trip = 0, firstTrip = 0;  // trip: the statements of the round trip open now
        platform::ado::ScopedStatementObserver count([&](const platform::ado::StatementEvent& e) {
            ++sent;
            if (!e.together) {
                if (trip > 1 && firstTrip == 0) firstTrip = trip;
                trip = 0;
            }
            ++trip;
        });
        const std::string answer = road("3", keep);
        EXPECT_NE(answer.find("redirect /vrx.asp?pageId=4"), std::string::npos) << answer;
        return std::pair{sent, firstTrip > 0 ? firstTrip : trip > 1 ? trip : 0};
    };
    const auto [alone, none] = statements(false);
    const auto [ahead, firstTrip] = statements(true);
    EXPECT_LE(ahead, alone + firstTrip) << "sent together first: " << firstTrip;
}

TEST_P(ReadAhead, TheReadsSentAheadOfAPageDeepInTheTreeAreSentTogether) {
    // Bolt (13) takes its templates, group and menu from its levels. On PostgreSQL, past the
    // first statement, every statement of those tables sent on its own is one a member sends
    // reading on its own too: a read sent ahead that the connection cannot keep would be sent
    // alone, late.
    if (db().engine() != platform::ado::Engine::PostgreSQL) GTEST_SKIP() << "reads are sent ahead on PostgreSQL";
    addPartsPages();
    auto sent = [&](bool keep, std::vector<std::pair<std::string, bool>>& statements) {
        platform::ado::ScopedStatementObserver count([&](const platform::ado::StatementEvent& e) {
            if (e.kind == platform::ado::StatementEvent::Kind::Statement) statements.emplace_back(e.sql, e.together);
        });
        return road("13", keep);
    };
    std::vector<std::pair<std::string, bool>> plain, kept;
    EXPECT_EQ(sent(true, kept), sent(false, plain));
    ASSERT_FALSE(kept.empty());
    auto levels = [](const std::string& sql) {
        for (const char* table : {"VORPIX_TEMPLATES", "VORPIX_STYLESHEETS", "VORPIX_BASETEMPLATES", "VORPIX_DYNMENU_LIVE",
                                  "VORPIX_PAGES_GROUPS_LIVE"})
            if (sql.find(table) != std::string::npos) return true;
        return false;
    };
    for (std::size_t i = 1; i < kept.size(); ++i)
        if (!kept[i].second && levels(kept[i].first))
            EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [&](const auto& p) { return p.first == kept[i].first; }))
                << "sent alone: " << kept[i].first;
}

VORPIX_DATABASE_TEST_SUITE(ReadAhead);

}  // namespace
}  // namespace vorpix::pageserver::tests
