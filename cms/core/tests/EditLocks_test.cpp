// EditLocks_test.cpp - taking and releasing the edit locks of every kind of object: free, held by
// the caller, by another administrator still logged in, by one who is not; the configuration lock
// and its right.
#include <gtest/gtest.h>

#include "cms/core/cManager.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/vb/Conversions.h"

using namespace vorpix;
using platform::com::Variant;

class EditLocksTest : public testsupport::InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        if (IsSkipped()) return;
        exec("insert into VORPIX_FEEDS_HTML (feedSite, feedLang, feedName, lock) values ('01', 'en', N'h', '')");
        exec("insert into VORPIX_FEEDS_XML (feedSite, feedLang, feedName, lock) values ('01', 'en', N'x', '')");
        exec("insert into VORPIX_METADATA (metaData_site, metaData_name, lock) values ('01', N'keywords', '')");
        exec("insert into VORPIX_SERVERS (serverName, lock) values (N'web2', '')");
        exec("insert into VORPIX_USERS (username, password, lock) values ('visitor', '', '')");
        logIn(2);  // Ann, in SESSION-A
    }
    std::string lockOf(const std::string& table, const std::string& where) {
        return platform::vb::TextOf(scalar("select lock from " + table + " where " + where));
    }
};

TEST_P(EditLocksTest, EveryKindFreeMineHeldOrAbandoned) {
    struct Kind {
        const char* word;
        const char* id;
        const char* table;
        const char* where;
    } kinds[] = {
        {"application", "1", "VORPIX_APPLICATIONS", "app_id = 1"},
        {"baseTemplate", "1", "VORPIX_BASETEMPLATES", "btpl_id = 1"},
        {"contentTemplate", "2", "VORPIX_TEMPLATES", "tpl_id = 2"},
        {"group", "2", "VORPIX_USERGROUPS", "groupId = 2"},
        {"HTMLfeed", "1", "VORPIX_FEEDS_HTML", "feedId = 1"},
        {"interface", "de", "VORPIX_INTERFACE_LANGUAGES", "lang_id = 'de'"},
        {"language", "en", "VORPIX_LANGUAGES", "lang = 'en'"},
        {"login", "3", "VORPIX_LOGINS", "loginId = 3"},
        {"metadata", "1", "VORPIX_METADATA", "metaData_id = 1"},
        {"ROLE", "1", "VORPIX_ROLES", "roleId = 1"},
        {"server", "1", "VORPIX_SERVERS", "serverId = 1"},
        {"site", " 01 ", "VORPIX_SITES", "site = '01'"},
        {"stylesheet", "1", "VORPIX_STYLESHEETS", "ss_id = 1"},
        {"user", "1", "VORPIX_USERS", "userId = 1"},
        {"XMLfeed", "1", "VORPIX_FEEDS_XML", "feedId = 1"},
    };
    exec("update VORPIX_LOGINS set sessionId = 'SESSION-B' where loginId = 3");  // Bob is logged in
    cManager m(context());
    m.connect(connVar());
    for (const auto& k : kinds) {
        const std::string table = k.table, where = k.where;
        SCOPED_TRACE(k.word);
        // free: taken, and taken again from the same session
        EXPECT_TRUE(m.lockItem(k.word, k.id));
        EXPECT_EQ(lockOf(table, where), "SESSION-A");
        EXPECT_TRUE(m.lockItem(k.word, k.id));
        // released, only by its holder
        m.unlockItem(k.word, k.id);
        EXPECT_EQ(lockOf(table, where), "");
        // held by another administrator who is logged in: refused, row unchanged, never released
        exec("update " + table + " set lock = 'SESSION-B' where " + where);
        EXPECT_FALSE(m.lockItem(k.word, k.id));
        EXPECT_EQ(lockOf(table, where), "SESSION-B");
        m.unlockItem(k.word, k.id);
        EXPECT_EQ(lockOf(table, where), "SESSION-B");
        // held by a session that is no longer logged in: taken over
        exec("update " + table + " set lock = 'SESSION-GONE' where " + where);
        EXPECT_TRUE(m.lockItem(k.word, k.id));
        EXPECT_EQ(lockOf(table, where), "SESSION-A");
        m.unlockItem(k.word, k.id);
    }
    EXPECT_FALSE(m.lockItem("application", "99"));   // no such row
    EXPECT_FALSE(m.lockItem("application", "one"));  // a number id that is no number
    EXPECT_FALSE(m.lockItem("page", "3"));           // no such kind
    m.unlockItem("page", "3");
    // Locks write no audit entry.
    EXPECT_EQ(scalar("select count(*) from VORPIX_AUDIT_TRAIL"), Variant(std::int32_t(0)));
}

TEST_P(EditLocksTest, AnotherSessionOfTheSameLoginDoesNotBind) {
    exec("update VORPIX_APPLICATIONS set lock = 'SESSION-A-OLD' where app_id = 1");
    exec("update VORPIX_LOGINS set sessionId = 'SESSION-A-OLD' where loginId = 2");
    cManager m(context());
    m.connect(connVar());
    EXPECT_TRUE(m.lockItem("application", "1"));
    EXPECT_EQ(lockOf("VORPIX_APPLICATIONS", "app_id = 1"), "SESSION-A");
}

TEST_P(EditLocksTest, TheLanguageLockIsReleasedWhereItWasTaken) {
    exec("update VORPIX_SITES_LANGUAGES set lock = 'SESSION-A'");
    cManager m(context());
    m.connect(connVar());
    ASSERT_TRUE(m.lockItem("language", "en"));
    m.unlockItem("language", "en");
    EXPECT_EQ(lockOf("VORPIX_LANGUAGES", "lang = 'en'"), "");
    EXPECT_EQ(lockOf("VORPIX_SITES_LANGUAGES", "site = '01'"), "SESSION-A");  // not another table's lock
}

TEST_P(EditLocksTest, TheConfigurationLockNeedsTheEditRight) {
    cManager ann(context());
    ann.connect(connVar());
    EXPECT_TRUE(ann.lockItem("config", "10"));  // Webmasters may edit function 10
    EXPECT_EQ(application().Value("vorpix_config_lock"), Variant("SESSION-A"));
    EXPECT_FALSE(ann.lockItem("config", "12"));  // no edit right there: refused, lock unchanged
    EXPECT_FALSE(ann.lockItem("config", "ten"));
    EXPECT_EQ(application().Value("vorpix_config_lock"), Variant("SESSION-A"));

    std::shared_ptr<platform::asp::MemorySession> bobSession;
    auto bobContext = otherVisitor("SESSION-B", &bobSession);
    logIn(3, *bobSession);
    cManager bob(bobContext);
    bob.connect(connVar());
    EXPECT_FALSE(bob.lockItem("config", "10"));  // Bob has no edit right on the configuration
    exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values "
         "(10, 2, '', '', 0, 1)");
    EXPECT_FALSE(bob.lockItem("config", "10"));  // now he has, but Ann holds it and is logged in
    bob.unlockItem("config", "10");
    EXPECT_EQ(application().Value("vorpix_config_lock"), Variant("SESSION-A"));
    exec("update VORPIX_LOGINS set sessionId = '' where loginId = 2");  // Ann is gone
    EXPECT_TRUE(bob.lockItem("config", "10"));
    EXPECT_EQ(application().Value("vorpix_config_lock"), Variant("SESSION-B"));
    bob.unlockItem("config", "10");
    EXPECT_EQ(application().Value("vorpix_config_lock"), Variant(""));
}

VORPIX_DATABASE_TEST_SUITE(EditLocksTest);
