// IndexRepair_test.cpp - vorpix-index over the demo installation after publishes that stopped
// between their commit and the search refresh (their items in the database, or the marks an
// earlier version left as files): the search copies they left behind are written again from the
// live pages (or removed, for a page that left the live copy) before the catalog is rebuilt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/search/Query.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/Process.h"
#include "platform/win32/TempFiles.h"
#include "webhost/demo/DemoInstallation.h"

namespace fs = std::filesystem;

namespace {

// A mirror file (UTF-16 with a byte-order mark, as the library writes it) as text, for the ASCII of the test.
std::string mirrorText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), {});
    if (raw.rfind("\xFF\xFE", 0) != 0) return raw;
    std::string out;
    for (std::size_t i = 2; i + 1 < raw.size(); i += 2) out += raw[i];
    return out;
}

}  // namespace

TEST(IndexRepair, TheSearchCopiesPublishesLeftBehindFollowTheLivePages) {
    const fs::path site = fs::temp_directory_path() / ("vorpix-index-repair-" + platform::win32::randomHex(6));
    webhost::demo::prepareDemoInstallation(site);
    const std::string about = std::to_string(webhost::demo::page::about);
    const std::string home = std::to_string(webhost::demo::page::home);
    std::string nodeId;
    {
        auto connection = std::make_shared<platform::ado::Connection>();
        connection->Open("sqlite:" + (site / "vorpix.db").string());
        // A publish of a new title committed, and its process stopped before the search copy.
        connection->Execute("update VORPIX_PAGES_LIVE set Title = N'Freshly published' where pageId = " + about);
        // And one whose publish left its item in the database, as this version's publishes do.
        connection->Execute("update VORPIX_PAGES_LIVE set Title = N'Published at home' where pageId = " + home);
        connection->Execute("insert into VORPIX_DUE_WORK (token, serverName, kind, subject, pageId, made) values "
                            "('killed', N'', 'page', '01.en', " + home + ", '2024-03-05 10:00:00')");
        platform::ado::Recordset rs;
        rs.Open("select nodeId from VORPIX_PAGES_LIVE where pageId = " + about, connection);
        nodeId = platform::vb::TextOf(rs.Fields(0).Value());
        rs.Close();
        connection->Close();
    }
    const fs::path mirror = site / "search/html/en/01" / (nodeId + ".html");
    ASSERT_TRUE(fs::exists(mirror));
    ASSERT_EQ(mirrorText(mirror).find("Freshly published"), std::string::npos);
    std::ofstream(site / "search" / ("pending-" + about), std::ios::binary) << about << "\n" << nodeId << "\n";
    // And a removal whose search copy stayed: the page has no live row any more.
    const fs::path gone = site / "search/html/en/01/01.en.77.html";
    std::ofstream(gone, std::ios::binary) << "\xFF\xFE";
    std::ofstream(site / "search/pending-977", std::ios::binary) << "977\n01.en.77\n";

    const auto ran = platform::win32::runAndWait(
        {(fs::path(VORPIX_BINARY_DIR) / "bin" / "vorpix-index").string(), "--install", site.string()},
        std::chrono::minutes(2), site.string() + ".out");
    EXPECT_EQ(ran.exitCode, 0);
    std::ifstream said(site.string() + ".out");
    const std::string out((std::istreambuf_iterator<char>(said)), {});
    // Its three items, and the website's tree written anew.
    EXPECT_NE(out.find("written anew from the live pages (4 items of due work done)"), std::string::npos) << out;
    const std::string text = mirrorText(mirror);
    EXPECT_NE(text.find("<TITLE>Freshly published</TITLE>"), std::string::npos) << text.size() << ": " << text.substr(0, 200);
    EXPECT_NE(mirrorText(site / "search/html/en/01/01.en.html").find("<TITLE>Published at home</TITLE>"), std::string::npos);
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(site / ("search/pending-" + about)));
    EXPECT_FALSE(fs::exists(site / "search/pending-977"));
    std::error_code ec;
    if (::testing::Test::HasFailure()) return;
    fs::remove(site.string() + ".out", ec);
    fs::remove_all(site, ec);
}

// The README's way of changing a page by hand: its live body changed with the database's own
// tools shows at once; vorpix-index then makes the search find it as it now reads.
TEST(IndexRepair, APageChangedInTheDatabaseIsFoundAfterTheIndex) {
    const fs::path site = fs::temp_directory_path() / ("vorpix-index-by-hand-" + platform::win32::randomHex(6));
    webhost::demo::prepareDemoInstallation(site);
    const std::string about = std::to_string(webhost::demo::page::about);
    {
        auto connection = std::make_shared<platform::ado::Connection>();
        connection->Open("sqlite:" + (site / "vorpix.db").string());
        connection->Execute("update VORPIX_BODIES_LIVE set bodyText = '<p>Our cormorants fish at dawn.</p>' where pageId = " +
                            about + " and bodyId = 1");
        connection->Close();
    }
    auto found = [&](const std::string& word) {
        platform::search::Query q((site / "search/catalog").string(), site.string());
        q.Catalog = "web";
        q.Columns = "filename,path,doctitle,rank";
        q.QueryText = "(@all " + word + ")";
        return q.CreateRecordset("")->RecordCount();
    };
    ASSERT_EQ(found("cormorants"), 0u);
    const auto ran = platform::win32::runAndWait(
        {(fs::path(VORPIX_BINARY_DIR) / "bin" / "vorpix-index").string(), "--install", site.string()},
        std::chrono::minutes(2), site.string() + ".out");
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(found("cormorants"), 1u);
    std::error_code ec;
    if (::testing::Test::HasFailure()) return;
    fs::remove(site.string() + ".out", ec);
    fs::remove_all(site, ec);
}
