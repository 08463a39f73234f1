// Rights_test.cpp - function rights, login names and ids, the setting update and the login page of
// a page, over the test installation.
#include <gtest/gtest.h>

#include "cms/core/cManager.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

using namespace vorpix;
using platform::com::ComError;
using platform::com::Variant;

class RightsTest : public testsupport::InstallationTest {
protected:
    std::unique_ptr<cManager> managerOf(std::int16_t loginId) {
        if (loginId > 0) logIn(loginId);
        auto m = std::make_unique<cManager>(context());
        m->connect(connVar());
        return m;
    }
};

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
    try {
        nobody->updateParam(0, "vorpix_feeds", "1", "B");
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.description(), "Error in function updateParam !\r\nNo administrator is logged in.");
    }
    EXPECT_EQ(application().Value("vorpix_feeds"), Variant(false));

    auto m = managerOf(2);
    m->updateParam(0, " vorpix_feeds ", "1", "b");
    EXPECT_EQ(application().Value("vorpix_feeds"), Variant(true));
    EXPECT_EQ(scalar("select value from VORPIX_SETUP where parameter = 'vorpix_feeds' and loginId = 0"), Variant("1"));
    m->updateParam(5, "vorpix_editor_width", " 700 ", "n");
    EXPECT_EQ(session().Value("vorpix_editor_width"), Variant(std::int16_t(700)));
    EXPECT_EQ(scalar("select dataType from VORPIX_SETUP where parameter = 'vorpix_editor_width' and loginId = 5"),
              Variant("N"));
    m->updateParam(0, "vorpix_email_from", std::string(2100, 'x'));
    EXPECT_EQ(platform::vb::TextOf(application().Value("vorpix_email_from")), std::string(2000, 'x'));
    m->updateParam(0, "vorpix_editor_height", "300", "C");  // an existing row keeps its data type
    EXPECT_EQ(scalar("select dataType from VORPIX_SETUP where parameter = 'vorpix_editor_height' and loginId = 0"),
              Variant("N"));

    EXPECT_THROW(m->updateParam(0, "vorpix_Heraldon", "70000", "N"), ComError);  // not 16-bit: nothing changes
    EXPECT_EQ(application().Value("vorpix_Heraldon"), Variant(std::int16_t(1)));

    const std::string odbc = platform::vb::TextOf(application().Value("vorpix_odbc"));
    for (const char* key : {"vorpix_odbc", "VORPIX_ODBC_PASSWORD", "vorpix_odbc_user", "vorpix_access_IP_filter",
                            "vorpix_install_path", "vorpix_image_dir", "vorpix_contentTemplates_dir",
                            "vorpix_adminTemplates_dir", "vorpix_loginId", "vorpix_username", "vorpix_config_lock", ""}) {
        for (std::int16_t login : {0, 2}) {
            EXPECT_THROW(m->updateParam(login, key, "x"), ComError) << key;
            EXPECT_EQ(scalar(std::string("select count(*) from VORPIX_SETUP where parameter = '") + key + "'"),
                      Variant(std::int32_t(0)))
                << key;
        }
    }
    EXPECT_EQ(platform::vb::TextOf(application().Value("vorpix_odbc")), odbc);
    EXPECT_EQ(session().Value("vorpix_loginId"), Variant(std::int16_t(2)));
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
