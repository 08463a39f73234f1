// SiteFolders_test.cpp - a new site's folders on every server of a load-balanced installation:
// with the process killed at every step of addSite, and with a file in the way of a folder, here
// or on another server's share, the site ends whole on each folder once its due work is taken up
// (or, killed before its commit, absent from all).
#include <gtest/gtest.h>

#include <thread>

#include "cms/sites/tests/SitesFixture.h"
#include "cms/testsupport/KilledRun.h"
#include "platform/ado/Recordset.h"

using namespace vorpix;
using platform::com::Variant;
namespace fs = std::filesystem;

namespace {

class SiteFoldersTest : public testsupport::SitesFixture {
protected:
    void SetUp() override {
        SitesFixture::SetUp();
        if (IsSkipped()) return;
        // Two other servers, each reached as a folder beside this installation's, with the roots
        // an installation comes with.
        shares_ = install_.string() + "-shares";
        for (const char* server : {"web1", "web2"})
            for (const char* root : {"baseTemplates", "contentTemplates", "wwwroot/images", "wwwroot/stylesheets",
                                     "wwwroot/docs", "search/html"})
                fs::create_directories(fs::path(shares_) / server / root);
        application().SetValue("vorpix_loadBalancing_shareName", Variant("site"));
        application().SetValue("vorpix_loadBalancing_shareRoot", Variant(shares_ + "/{server}/"));
        exec("insert into VORPIX_SERVERS (serverName, serverDescription, serverIP, lock) values "
             "(N'web1', N'', '', ''), (N'web2', N'', '', '')");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(shares_, ec);
        SitesFixture::TearDown();
    }

    // The folder of each server: this installation's and the two shares.
    std::vector<fs::path> servers() const { return {install_, fs::path(shares_) / "web1", fs::path(shares_) / "web2"}; }

    // What of site 03 stands on one server's folder: each of its folders, and the copies of its
    // website, one line each.
    static std::string siteOn(const fs::path& root) {
        std::string out;
        for (const char* folder : {"baseTemplates/03/en", "contentTemplates/03/en", "wwwroot/docs/03", "wwwroot/images/03",
                                   "wwwroot/stylesheets/03/en"})
            if (fs::is_directory(root / folder)) out += std::string(folder) + "\n";
        for (const char* copy : {"wwwroot/stylesheets/03/en/admin.css", "wwwroot/stylesheets/03/en/config.xml"})
            if (fs::is_regular_file(root / copy)) out += std::string(copy) + "\n";
        return out;
    }
    static std::string whole() {
        return "baseTemplates/03/en\ncontentTemplates/03/en\nwwwroot/docs/03\nwwwroot/images/03\nwwwroot/stylesheets/03/en\n"
               "wwwroot/stylesheets/03/en/admin.css\nwwwroot/stylesheets/03/en/config.xml\n";
    }
    std::int64_t siteRows() { return count("select count(*) from VORPIX_SITES where site = '03'"); }
    std::string dueItems() {
        std::string out;
        platform::ado::Recordset rs;
        rs.Open("select serverName, kind, subject from VORPIX_DUE_WORK order by dueId", connVar());
        for (; !rs.Eof(); rs.MoveNext())
            out += platform::vb::CStr(rs["serverName"].Value()) + " " + platform::vb::CStr(rs["kind"].Value()) + " " +
                   platform::vb::CStr(rs["subject"].Value()) + "\n";
        return out;
    }

    std::string shares_;
};

}  // namespace

TEST_P(SiteFoldersTest, ASiteAddedByAProcessKilledAnywhereIsWholeOnEveryServerOrAbsent) {
    const auto change = managerChange([](cManager& m) { return m.addSite("03", "Third", "", 11); });
    const auto events = testsupport::eventsOf(change);
    ASSERT_FALSE(events.empty());
    for (const auto& root : servers()) EXPECT_EQ(siteOn(root), whole()) << root;
    auto undo = [&] {
        if (siteRows()) {
            ASSERT_EQ(manager()->deleteSite("03"), "");
        }
        for (const auto& root : servers()) ASSERT_EQ(siteOn(root), "") << root;
        ASSERT_EQ(dueItems(), "");
        exec("delete from VORPIX_AUDIT_TRAIL");
        exec("delete from VORPIX_AUDIT_DUE");
    };
    for (int point : testsupport::killPoints(events)) {
        SCOPED_TRACE("killed before event " + std::to_string(point));
        undo();
        testsupport::runKilledAt(point, change);
        manager()->followDueWork();
        const bool added = siteRows() == 1;
        for (const auto& root : servers()) EXPECT_EQ(siteOn(root), added ? whole() : "") << root;
        EXPECT_EQ(count("select count(*) from VORPIX_METADATA where metaData_site = '03'"), added ? 6 : 0);
        EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where description = 'New site \"Third\"'") +
                      count("select count(*) from VORPIX_AUDIT_DUE where description = 'New site \"Third\"'"),
                  added ? 1 : 0);
        EXPECT_EQ(dueItems(), "");
    }
}

TEST_P(SiteFoldersTest, AFolderThatCouldNotBeMadeFollowsOnceTheFileInItsWayIsGone) {
    // On web1 a file stands where the site's base template folder goes: the site stands, the other
    // servers have it whole, and web1 keeps an item of its own until the file is gone.
    const fs::path web1 = fs::path(shares_) / "web1";
    std::ofstream(web1 / "baseTemplates/03") << "in the way";
    auto m = manager();
    ASSERT_TRUE(m->addSite("03", "Third", "", 11));
    EXPECT_EQ(siteOn(install_), whole());
    EXPECT_EQ(siteOn(fs::path(shares_) / "web2"), whole());
    EXPECT_NE(siteOn(web1), whole());
    EXPECT_EQ(dueItems(), "web1 site 03\n");
    EXPECT_EQ(manager()->followDueWork(), 0u);
    EXPECT_EQ(dueItems(), "web1 site 03\n");
    fs::remove(web1 / "baseTemplates/03");
    EXPECT_EQ(manager()->followDueWork(), 1u);
    EXPECT_EQ(siteOn(web1), whole());
    EXPECT_EQ(dueItems(), "");
    ASSERT_EQ(m->deleteSite("03"), "");
    exec("delete from VORPIX_AUDIT_TRAIL");

    // Here: the site stands and says its folders follow; they do once the file is gone.
    std::ofstream(install_ / "wwwroot/stylesheets/03") << "in the way";
    try {
        m->addSite("03", "Third", "", 11);
        ADD_FAILURE() << "no failure told";
    } catch (const platform::com::ComError& e) {
        EXPECT_NE(e.description().find("they follow once they can"), std::string::npos) << e.description();
    }
    EXPECT_EQ(siteRows(), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where description = 'New site \"Third\"'"), 1);
    EXPECT_EQ(siteOn(fs::path(shares_) / "web2"), whole());
    EXPECT_NE(dueItems(), "");
    fs::remove(install_ / "wwwroot/stylesheets/03");
    manager()->followDueWork();
    for (const auto& root : servers()) EXPECT_EQ(siteOn(root), whole()) << root;
    EXPECT_EQ(dueItems(), "");
}

// A language and a site added at once make the new website's folders from both sides: whichever
// makes a folder first, both succeed and the website stands whole.
TEST_P(SiteFoldersTest, ALanguageAndASiteAddedAtOnceBothSucceed) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        bool site = false, language = false;
        std::string failure;
        // The site added in a request of its own, over a connection of its own.
        auto ctx = otherVisitor("OTHER-SA");
        logIn(kSa, *ctx->session());
        auto conn = db().connect();
        std::thread other([&, ctx, conn] {
            platform::asp::ObjectContext::Scope scope(ctx);
            cManager m(ctx);
            m.connect(Variant(conn));
            try {
                site = m.addSite("03", "Third", "");
            } catch (const platform::com::ComError& e) {
                failure = e.description();
            }
        });
        try {
            language = manager()->addLanguage("fr", "Français", 1);
        } catch (const platform::com::ComError& e) {
            ADD_FAILURE() << e.description();
        }
        other.join();
        EXPECT_TRUE(site) << failure;
        EXPECT_TRUE(language);
        for (const auto& root : servers())
            for (const char* folder : {"baseTemplates/03/fr", "contentTemplates/03/fr", "wwwroot/stylesheets/03/fr/admin.css"})
                EXPECT_TRUE(fs::exists(root / folder)) << root / folder;
        EXPECT_EQ(dueItems(), "");
        ASSERT_EQ(manager()->deleteSite("03"), "");
        ASSERT_EQ(manager()->deleteLanguage("fr"), "");
    }
}

VORPIX_DATABASE_TEST_SUITE(SiteFoldersTest);
