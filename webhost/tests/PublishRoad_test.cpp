// PublishRoad_test.cpp - from the design copy to the public site end to end: an administrator
// publishes on the demo installation's database while the real vorpix-web serves it, and a
// visitor sees the published page at once, and no longer sees a page whose deletion was published.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "Administration.h"
#include "ServerProcess.h"
#include "Visitor.h"
#include "cms/core/cManager.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/ObjectContext.h"
#include "platform/vb/Conversions.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace asp = platform::asp;
namespace ado = platform::ado;
namespace page = webhost::demo::page;

namespace {

class PublishRoad : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("vorpix-publish-road-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        webhost::demo::prepareDemoInstallation(folder_);
        connection_ = std::make_shared<ado::Connection>();
        connection_->Open("sqlite:" + (folder_ / "vorpix.db").string());
        // An editor of the website, logged in to the administration's session, who may edit,
        // approve and publish everywhere in it.
        addEditor(*connection_);
        server_ = std::make_unique<ServerProcess>(folder_);
        ASSERT_TRUE(server_->started()) << server_->log();
    }
    void TearDown() override {
        server_.reset();
        scope_.reset();
        connection_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // The administration's manager object, as a request of the editor's session creates it.
    std::unique_ptr<vorpix::cManager> editor() {
        return editorManager(folder_, connection_, "PUBLISH-ROAD", "/vorpix/admin.asp", scope_);
    }
    std::string text(const std::string& sql) {
        ado::Recordset rs;
        rs.Open(sql, connection_);
        return rs.Eof() ? "<none>" : platform::vb::TextOf(rs.Fields(0).Value());
    }
    static std::string vrx(int id) { return "/vrx.asp?pageId=" + std::to_string(id); }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    fs::path folder_;
    std::shared_ptr<ado::Connection> connection_;
    std::unique_ptr<asp::ObjectContext::Scope> scope_;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace

TEST_F(PublishRoad, APublishedPageIsServedAtOnce) {
    Visitor visitor(server_->port());
    auto before = visitor.get(vrx(page::draft));
    ASSERT_GE(before.trail.size(), 2u);
    EXPECT_TRUE(has(before.trail[1], "error=page_not_found")) << before.trail[1];

    auto eve = editor();
    ASSERT_EQ(eve->checkOut("01.en.08"), "M100");
    ASSERT_EQ(eve->saveBody("10", 1, "<h1>Draft</h1><p>Published by Eve.</p>"), "0");
    ASSERT_EQ(eve->checkIn("10"), "M000");
    ASSERT_EQ(eve->approvePage("10", 1), "M001");
    EXPECT_EQ(eve->publishPage("10"), "1");
    EXPECT_EQ(text("select editStatus from VORPIX_PAGES_DESIGN where pageId = 10"), "P");

    auto after = visitor.get(vrx(page::draft));
    EXPECT_EQ(after.status, 200) << after.body;
    EXPECT_TRUE(has(after.body, "<p>Published by Eve.</p>")) << after.body;
    EXPECT_TRUE(has(after.body, "Served by vorpix-web")) << after.body;  // in the site's base template
    EXPECT_TRUE(fs::exists(folder_ / "search/html/en/01/01.en.08.html"));

    // Switched off line, it reaches the error page; switched on again, it is back.
    ASSERT_TRUE(eve->setOnOff("10", "off"));
    auto off = visitor.get(vrx(page::draft));
    ASSERT_GE(off.trail.size(), 2u);
    EXPECT_TRUE(has(off.trail[1], "error=page_offline")) << off.trail[1];
    ASSERT_TRUE(eve->setOnOff("10", "on"));
    EXPECT_EQ(visitor.get(vrx(page::draft)).status, 200);
}

TEST_F(PublishRoad, APublishedDeletionTakesThePageOffTheSiteWithEveryReferenceToIt) {
    for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"})
        connection_->Execute(std::string("update ") + copy +
                             " set previous = 2, Next = 2, up = 2, loginPage = 2 where pageId = 4");
    connection_->Execute("update VORPIX_USERGROUPS set entryPage = 2, exitPage = 2");
    Visitor visitor(server_->port());
    ASSERT_EQ(visitor.get(vrx(page::about)).status, 200);

    auto eve = editor();
    ASSERT_EQ(eve->deletePage("01.en.01", 1).substr(1), "010");
    ASSERT_EQ(eve->approvePage("2", 1).substr(1), "011");
    EXPECT_EQ(eve->publishPage("2"), "0");

    auto gone = visitor.get(vrx(page::about));
    ASSERT_GE(gone.trail.size(), 2u);
    EXPECT_TRUE(has(gone.trail[1], "error=page_not_found")) << gone.trail[1];
    EXPECT_EQ(gone.status, 404);
    for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"}) {
        const std::string w = std::string(" from ") + copy + " where pageId = 4";
        EXPECT_EQ(text("select previous" + w) + text("select Next" + w) + text("select up" + w) +
                      text("select loginPage" + w),
                  "-1-1-1-1")
            << copy;
        EXPECT_EQ(text(std::string("select count(*) from ") + copy + " where pageId = 2"), "0") << copy;
    }
    EXPECT_EQ(text("select count(*) from VORPIX_USERGROUPS where entryPage <> -1 or exitPage <> -1"), "0");
    // The rest of the site is served as before.
    EXPECT_EQ(visitor.get(vrx(page::home)).status, 200);
    EXPECT_EQ(visitor.get(vrx(page::firstNews)).status, 200);
}
