// Visitors_test.cpp - visitor identity, page access by name and by session, old plain passwords,
// and the folder checks of images and documents.
#include <gtest/gtest.h>

#include "cms/pageserver/tests/PageServerFixture.h"
#include "cms/rights/PasswordHash.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;

class Visitors : public PageServerTest {
protected:
    // What a successful login leaves in the session (a token, never the password).
    void loggedIn(const char* user) {
        session().SetValue("vrx_username", Variant(user));
        session().SetValue("vrx_password", Variant("token-of-this-login"));
    }
};

TEST_P(Visitors, IdentityOfVisitors) {
    auto s = server();
    EXPECT_TRUE(s->isUser(" ANNA ", "Anna-PW"));
    EXPECT_FALSE(s->isUser("anna", "bert-pw"));
    EXPECT_FALSE(s->isUser("anna", ""));
    EXPECT_FALSE(s->isUser("nobody", "x"));
    EXPECT_TRUE(s->isUser("carl", "carl-pw"));  // the window is not looked at here
    EXPECT_EQ(s->getUserId("anna", "anna-pw"), 1);
    EXPECT_EQ(s->getUserId("anna", "no"), 0);
    EXPECT_EQ(s->getUserId(), 0);  // nobody logged in
    loggedIn("anna");
    EXPECT_EQ(s->getUserId(), 1);
    EXPECT_EQ(s->getUserPassword("nobody"), "");
    EXPECT_TRUE(rights::isPasswordHash(s->getUserPassword()));  // the session's visitor
}

TEST_P(Visitors, AnOldPlainPasswordIsReplacedByAHashAtItsFirstUse) {
    EXPECT_EQ(platform::vb::TextOf(scalar("select password from VORPIX_USERS where userId = 2")), "bert-pw");
    auto s = server();
    EXPECT_FALSE(s->isUser("bert", "wrong"));
    EXPECT_EQ(platform::vb::TextOf(scalar("select password from VORPIX_USERS where userId = 2")), "bert-pw");
    s->getPage("3", "bert", "BERT-PW");
    EXPECT_EQ(s->pgAccess(), 1);
    std::string stored = platform::vb::TextOf(scalar("select password from VORPIX_USERS where userId = 2"));
    EXPECT_TRUE(rights::isPasswordHash(stored)) << stored;
    EXPECT_TRUE(s->isUser("bert", "bert-pw"));
    EXPECT_FALSE(s->isUser("bert", stored));  // the stored text is no password
}

TEST_P(Visitors, HasAccessByNameOnlyForTheSessionsVisitor) {
    auto s = server();
    EXPECT_TRUE(s->hasAccess("2"));
    EXPECT_FALSE(s->hasAccess("3"));          // nobody logged in
    EXPECT_FALSE(s->hasAccess("3", "anna"));  // a name alone is not a login
    EXPECT_FALSE(s->hasAccess("4"));          // never published
    loggedIn("anna");
    EXPECT_TRUE(s->hasAccess("3"));
    EXPECT_TRUE(s->hasAccess("3", " Anna "));
    EXPECT_FALSE(s->hasAccess("3", "bert"));  // not the session's visitor
    loggedIn("dora");
    EXPECT_FALSE(s->hasAccess("3"));          // in no group of the page
    loggedIn("carl");
    EXPECT_FALSE(s->hasAccess("3"));          // outside the window
    // Off line pages the visitor may see are answered true; folders by their first child.
    EXPECT_TRUE(s->hasAccess("6"));
    EXPECT_TRUE(s->hasAccess("5"));
    exec("delete from VORPIX_PAGES_LIVE where pageId = 6");
    EXPECT_FALSE(s->hasAccess("5"));
    setApp("vorpix_extranet", Variant(false));
    EXPECT_TRUE(s->hasAccess("10"));
}

TEST_P(Visitors, TheSessionsLoginIsRecognisedByGetPage) {
    loggedIn("anna");
    auto s = server();
    s->getPage("3", "anna", "token-of-this-login");
    EXPECT_EQ(s->pgAccess(), 1);
    s->getPage("3", "anna", "token-of-another-login");
    EXPECT_EQ(s->pgAccess(), -5);
    s->getPage("3", "bert", "token-of-this-login");
    EXPECT_EQ(s->pgAccess(), -5);
}

TEST_P(Visitors, FolderAccessCodes) {
    const std::string img = platform::vb::TextOf(application().Value("vorpix_image_dir"));
    const std::string doc = platform::vb::TextOf(application().Value("vorpix_doc_dir"));
    exec("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values "
         "('doc', '01', '', 5), ('doc', '01', '001', 0), ('doc', '01', '002', 1), ('img', '01', '', 2)");
    exec("set identity_insert VORPIX_USERGROUPS on");
    exec("insert into VORPIX_USERGROUPS (groupId, name, description, entryPage, exitPage, lock) values "
         "(5, N'Docs', N'', -1, -1, '')");
    exec("set identity_insert VORPIX_USERGROUPS off");
    exec("insert into VORPIX_GROUPS_USERS (groupId, userId) values (5, 1), (5, 3)");
    auto s = server();
    // Security off: free.
    EXPECT_EQ(s->checkFolderAccess(doc + "01/001/"), 0);
    setApp("vorpix_doc_security", Variant(true));
    setApp("vorpix_img_security", Variant(true));
    struct Case {
        std::string folder;
        const char* user;  // the session's visitor, "" for nobody
        int code;
    } cases[] = {
        {doc + "01/001/", "", -2},      // inherits the site's group 5: a login is needed
        {doc + "01/001/", "anna", 1},
        {doc + "01/001/", "carl", -2},  // window ended
        {doc + "01/001/", "dora", -2},  // not in the group
        {doc + "01/002/", "", 0},       // everybody
        {doc + "01/003/", "anna", -1},  // no group row
        {doc + "x", "", -99},           // no site code
        {img + "x", "", 100},
        {img + "01/", "", 100},         // an image refused
        {img + "01/", "anna", 1},
        {"/elsewhere/01/", "", 0},      // outside both folders
    };
    for (const auto& c : cases) {
        if (*c.user)
            loggedIn(c.user);
        else
            session().SetValue("vrx_username", Variant(""));
        EXPECT_EQ(s->checkFolderAccess(c.folder), c.code) << c.folder << " " << c.user;
    }
    session().SetValue("vorpix_username", Variant("sa"));  // an administrator
    EXPECT_EQ(s->checkFolderAccess(doc + "01/003/"), 0);
}

VORPIX_DATABASE_TEST_SUITE(Visitors);

}  // namespace
}  // namespace vorpix::pageserver::tests
