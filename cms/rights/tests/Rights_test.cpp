// Rights_test.cpp - function rights, login names and ids, the setting update and the login page of
// a page, over the test installation.
#include <gtest/gtest.h>

#include "cms/core/VariantTable.h"
#include "cms/rights/tests/RightsFixture.h"

using namespace vorpix;
using namespace vorpix::testing;
using platform::com::Variant;

class RightsTest : public RightsFixture {};

TEST_P(RightsTest, FunctionRightsByLevelAndFlag) {
    exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values "
         "(11, 2, '', 'en', 1, 0), (13, 2, '01', '', 0, 1)");
    struct Case {
        std::int16_t login;
        const char* flag;
        std::int16_t advId;
        const char* site;
        const char* lang;
        const char* user;
        bool want;
    } cases[] = {
        {1, "edit", 99, "", "", "", true},       // "sa" holds every right, even of a missing function
        {1, "view", 12, "", "", "bob", true},
        {2, "edit", 10, "", "", "", true},       // Webmasters: the configuration, view and edit
        {2, " VIEW ", 10, "", "", "", true},
        {2, "", 10, "", "", "", true},
        {2, "delete", 10, "", "", "", false},    // no such kind of access
        {2, "view", 12, "01", "en", "", false},
        {3, "view", 12, "01", " EN ", "", true},  // Editors: menus of 01.en, view only
        {3, "edit", 12, "01", "en", "", false},
        {3, "view", 12, "01", "de", "", false},
        {3, "view", 12, "02", "en", "", false},
        {3, "view", 11, "02", "", "", true},     // sites, for site 02
        {3, "view", 11, "03", "", "", false},    // a row naming a language never counts at level 1
        {3, "edit", 11, "02", "", "", false},    // the function has no edit right
        {3, "edit", 13, "01", "", "", false},    // a level 0 row naming a site does not count
        {3, "view", 99, "", "", "", false},
        {2, "view", 12, "01", "en", "bob", true},  // another login's rights by user name
        {2, "edit", 10, "", "", "nobody", false},  // a login that does not exist holds none
    };
    for (const auto& c : cases) {
        setRequest("");
        session().Remove("vorpix_username");
        auto m = managerOf(c.login);
        EXPECT_EQ(m->checkAdvRights(c.flag, c.advId, c.site, c.lang, c.user), c.want)
            << c.login << " " << c.flag << " " << c.advId << " " << c.site << c.lang << " " << c.user;
    }
}

TEST_P(RightsTest, LoginNamesAndIds) {
    auto m = managerOf(2);
    EXPECT_EQ(m->getLoginName(3), "Bob Author");
    EXPECT_EQ(m->getLoginName(99), "[unknown login]");
    exec("update VORPIX_LOGINS set Name = null where loginId = 3");
    session().SetValue("vorpix_current_interface", Variant("de"));
    EXPECT_EQ(m->getLoginName(3), "[unbekannte Anmeldung]");
    EXPECT_EQ(m->getLoginId("bob"), 3);
    EXPECT_EQ(m->getLoginId(), 2);
    EXPECT_EQ(m->getLoginId("o'brien"), -1);
}

TEST_P(RightsTest, UpdateParamStoresLiveAndInTheSetupTable) {
    auto nobody = managerOf(0);
    EXPECT_EQ(raised([&] { nobody->updateParam(0, "vorpix_feeds", "1", "B"); }),
              "Error in function updateParam !\r\nNo administrator is logged in.");
    EXPECT_EQ(application().Value("vorpix_feeds"), Variant(false));

    auto m = managerOf(2);  // ann: the configuration function, not the logins
    m->updateParam(0, " vorpix_feeds ", "1", "b");
    EXPECT_EQ(application().Value("vorpix_feeds"), Variant(true));
    EXPECT_EQ(scalar("select value from VORPIX_SETUP where parameter = 'vorpix_feeds' and loginId = 0"), Variant("1"));
    m->updateParam(2, "vorpix_editor_width", " 700 ", "n");  // her own setting goes live in her session
    EXPECT_EQ(session().Value("vorpix_editor_width"), Variant(std::int16_t(700)));
    EXPECT_EQ(scalar("select dataType from VORPIX_SETUP where parameter = 'vorpix_editor_width' and loginId = 2"),
              Variant("N"));
    m->updateParam(0, "vorpix_email_from", std::string(2100, 'x'));
    EXPECT_EQ(platform::vb::TextOf(application().Value("vorpix_email_from")), std::string(2000, 'x'));
    m->updateParam(0, "vorpix_editor_height", "300", "C");  // an existing row keeps its data type
    EXPECT_EQ(scalar("select dataType from VORPIX_SETUP where parameter = 'vorpix_editor_height' and loginId = 0"),
              Variant("N"));

    EXPECT_THROW(m->updateParam(0, "vorpix_Heraldon", "70000", "N"), platform::com::ComError);  // not 16-bit: nothing changes
    EXPECT_EQ(application().Value("vorpix_Heraldon"), Variant(std::int16_t(1)));

    // Another login's settings take the right over logins, and never go into this session; a login
    // that is not there gets none.
    exec("set identity_insert VORPIX_LOGINS on; insert into VORPIX_LOGINS (loginId, username, password, Name, job, "
         "email, Heraldon, validFrom, validTo, sessionId, ipAddress, time, currentSite, siteLock, lock) values "
         "(5, N'eve', N'', N'Eve', N'', N'', 0, '', '', '', '', '', '', '', ''); set identity_insert VORPIX_LOGINS off");
    EXPECT_EQ(raised([&] { m->updateParam(5, "vorpix_editor_width", "800", "N"); }),
              "Error in function updateParam !\r\nThe administrator may not change these settings.");
    EXPECT_EQ(count("select count(*) from VORPIX_SETUP where loginId = 5"), 0);
    grant(1, 20);
    managerOf(2)->updateParam(5, "vorpix_editor_width", "800", "N");
    EXPECT_EQ(scalar("select value from VORPIX_SETUP where parameter = 'vorpix_editor_width' and loginId = 5"),
              Variant("800"));
    managerOf(2)->updateParam(6, "vorpix_editor_width", "800", "N");
    EXPECT_EQ(count("select count(*) from VORPIX_SETUP where loginId = 6"), 0);
    EXPECT_EQ(session().Value("vorpix_editor_width"), Variant(std::int16_t(700)));
    // Site-wide settings take the right over the configuration: bob's Editors lack it.
    EXPECT_NE(raised([&] { managerOf(3)->updateParam(0, "vorpix_feeds", "0", "B"); }), "");
    EXPECT_EQ(application().Value("vorpix_feeds"), Variant(true));
    m = managerOf(2);

    const std::string odbc = platform::vb::TextOf(application().Value("vorpix_odbc"));
    for (const char* key : {"vorpix_odbc", "VORPIX_ODBC_PASSWORD", "vorpix_odbc_user", "vorpix_access_IP_filter",
                            "vorpix_install_path", "vorpix_image_dir", "vorpix_contentTemplates_dir",
                            "vorpix_adminTemplates_dir", "vorpix_loginId", "vorpix_username", "vorpix_config_lock", ""}) {
        for (std::int16_t login : {0, 2}) {
            EXPECT_THROW(m->updateParam(login, key, "x"), platform::com::ComError) << key;
            EXPECT_EQ(scalar(std::string("select count(*) from VORPIX_SETUP where parameter = '") + key + "'"),
                      Variant(std::int32_t(0)))
                << key;
        }
    }
    EXPECT_EQ(platform::vb::TextOf(application().Value("vorpix_odbc")), odbc);
    EXPECT_EQ(session().Value("vorpix_loginId"), Variant(std::int16_t(2)));
}

TEST_P(RightsTest, TheFunctionTreeWithARolesRights) {
    exec("delete from VORPIX_ADVANCED where advId >= 20");
    exec("update VORPIX_ADVANCED set advReference = '01.01', advIcon = N' cog.gif ' where advId = 13");
    exec("insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1, lang_vocab3) values "
         "(101, 3001, N'Configuration', N'Konfiguration'), (102, 3003, N'Menus', N'')");
    exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values "
         "(12, 1, '01', '', 0, 1), (13, 2, '', '', 1, 1)");
    auto m = managerOf(0);
    session().SetValue("vorpix_current_interface", Variant("de"));
    EXPECT_EQ(m->getAdvTitle(10), "Konfiguration");
    EXPECT_EQ(m->getAdvTitle(12), "Menus");  // falls back to English
    EXPECT_EQ(m->getAdvTitle(11), "");       // no text
    EXPECT_EQ(m->getAdvTitle(99), "");

    Variant list = m->getAdvList();
    ASSERT_EQ(tableRows(list), 4u);
    EXPECT_EQ(tableColumns(list), 9u);
    EXPECT_EQ(platform::vb::CInt(tableAt(list, 0, 0)), 12);  // level 2 first
    EXPECT_EQ(tableAt(list, 3, 0), Variant("Menus"));
    EXPECT_EQ(tableAt(list, 5, 0), Variant("menus.asp"));
    EXPECT_EQ(platform::vb::CInt(tableAt(list, 0, 3)), 13);
    EXPECT_EQ(tableAt(list, 2, 3), Variant("01.01"));
    EXPECT_EQ(tableAt(list, 4, 3), Variant("cog.gif"));
    EXPECT_EQ(platform::vb::CInt(tableAt(list, 6, 3)), 1);  // advEdit before advView
    EXPECT_EQ(platform::vb::CInt(tableAt(list, 7, 3)), 0);
    EXPECT_EQ(platform::vb::CInt(tableAt(list, 8, 3)), 1);

    // Webmasters (1) on website 01.en: rows 10 view+edit, 12 edit (level 2, for site 01, any language).
    Variant rights = m->getRoleAdvancedRights(1, " 01 ", " EN ");
    ASSERT_EQ(tableRows(rights), 4u);
    struct Row {
        int advId, hasChildren, view, edit;
    } want[] = {{10, 1, 1, 1}, {13, 0, -1, 0}, {11, 0, 0, -1}, {12, 0, 0, 1}};
    for (std::size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(platform::vb::CInt(tableAt(rights, 0, r)), want[r].advId) << r;
        EXPECT_EQ(platform::vb::CInt(tableAt(rights, 6, r)), want[r].hasChildren) << r;
        EXPECT_EQ(platform::vb::CInt(tableAt(rights, 7, r)), want[r].view) << r;
        EXPECT_EQ(platform::vb::CInt(tableAt(rights, 8, r)), want[r].edit) << r;
    }
    EXPECT_EQ(platform::vb::CInt(tableAt(m->getRoleAdvancedRights(2, "01", "en", 1), 0, 0)), 12);
    EXPECT_EQ(platform::vb::CInt(tableAt(m->getRoleAdvancedRights(2, "01", "en"), 7, 1)), -1);  // 13 has no view
    EXPECT_EQ(platform::vb::CInt(tableAt(m->getRoleAdvancedRights(2, "01", "en"), 8, 1)), 1);

    exec("delete from VORPIX_ADVANCED");
    EXPECT_EQ(m->getAdvList(), Variant(""));
    EXPECT_EQ(m->getRoleAdvancedRights(1, "01", "en"), Variant(""));
}

TEST_P(RightsTest, TheLoginPageThatGuardsAPage) {
    auto m = managerOf(0);
    struct Case {
        const char* ident;
        const char* mode;
        double want;
    } cases[] = {
        {"3", "L", 4},         // its own groups
        {"1", "L", -1},        // everybody
        {"4", "D", -1},        // no group at all
        {"6", "L", -1},        // inherits up to everybody
        {"0", "L", -1},
        {"01.e", "L", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(m->getLoginPage(c.ident, c.mode), c.want) << c.ident;

    exec("update VORPIX_PAGES_GROUPS_DESIGN set groupId = 2 where pageId = 1");
    exec("update VORPIX_PAGES_DESIGN set loginPage = 3 where pageId = 1");
    EXPECT_EQ(m->getLoginPage("6", "D"), 3);  // inherited through a folder from the root
    EXPECT_EQ(m->getLoginPage("6", " D"), -1);  // not trimmed: the live copy, still everybody
    exec("update VORPIX_PAGES_GROUPS_DESIGN set groupId = 0 where pageId = 1");
    EXPECT_EQ(m->getLoginPage("6", "D"), -1);   // a root that inherits

    exec("insert into VORPIX_USERGROUPS (groupId, name, description, entryPage, exitPage, lock) values "
         "(4, N'everybody club', N'', -1, -1, '')");
    exec("insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values (4, 4)");
    exec("update VORPIX_PAGES_DESIGN set loginPage = 2 where pageId = 4");
    EXPECT_EQ(m->getLoginPage("4", "D"), 2);  // only the reserved name counts
}

VORPIX_DATABASE_TEST_SUITE(RightsTest);
