// EditorImages_test.cpp - the site's picture list for the editor, from the real vorpix-web over
// the demo: the session's administrator gets the site's registered pictures as a WDDX packet,
// only those whose files lie in the site's picture folder; everyone else is refused, and the
// upload route refuses the same sites.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Administration.h"
#include "ServerProcess.h"
#include "cms/rights/AdminPassword.h"
#include "platform/ado/Connection.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {

const std::string kList = "/scrivane3/scrvimages.asp";

// The demo, with a second site 02 that the editor eve (login 50, rights on website 01 only) may
// not work in, and rows that name files outside site 01's picture folder or none at all.
class EditorImages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new fs::path(fs::temp_directory_path() / ("vorpix-editor-images-" + std::to_string(::getpid())));
        fs::remove_all(*folder);
        webhost::demo::prepareDemoInstallation(*folder);
        const fs::path images = *folder / "wwwroot/images";
        fs::create_directories(images / "02");
        std::ofstream(images / "02/quay.png") << "PNG";
        std::ofstream(*folder / "outside.png") << "PNG";
        fs::create_symlink(*folder / "outside.png", images / "01/linked.png");
        platform::ado::Connection db;
        db.Open("sqlite:" + (*folder / "vorpix.db").string());
        addEditor(db);
        db.Execute("update VORPIX_LOGINS set password = N'" + vorpix::rights::adminPasswordHash("eve-pass") +
                   "' where loginId = 50");
        db.Execute("insert into VORPIX_SITES (site, name, description, lock) values ('02', N'Second', N'', '')");
        const char* rows[][3] = {
            {"01", "The start-up file", "../../global.asa"},
            {"01", "The database", "../../vorpix.db"},
            {"01", "From the root", "/etc/hostname"},
            {"01", "A link out", "linked.png"},
            {"01", "Gone", "gone.png"},
            {"01", "A folder", "001"},
            {"02", "Quay & <pier>\tat night", "quay.png"},
        };
        for (const auto& r : rows)
            db.Execute(std::string("insert into VORPIX_IMAGES (img_site, img_title, img_filename, img_size, img_width, "
                                   "img_height, img_fldId) values ('") +
                       r[0] + "', N'" + r[1] + "', N'" + r[2] + "', 3, 0, 0, '')");
        db.Close();
        server = new ServerProcess(*folder);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        fs::remove_all(*folder);
        delete folder;
        folder = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->started()) << server->log(); }

    static httplib::Client client() {
        httplib::Client c("127.0.0.1", server->port());
        c.set_read_timeout(10, 0);
        return c;
    }
    static httplib::Headers with(const std::string& cookie) {
        httplib::Headers h;
        if (!cookie.empty()) h.emplace("Cookie", cookie);
        return h;
    }
    // The session cookie of a login through the site's login page.
    static std::string login(const std::string& user, const std::string& password) {
        auto res = client().Post("/vorpix/login.asp", httplib::Params{{"username", user}, {"password", password}});
        if (!res || res->status != 303) return "";
        const std::string set = res->get_header_value("Set-Cookie");
        return set.substr(0, set.find(';'));
    }
    static httplib::Result list(const std::string& query, const std::string& cookie) {
        return client().Get((kList + query).c_str(), with(cookie));
    }
    static std::string packet(const std::string& titles, const std::string& locations, const std::string& widths,
                              const std::string& heights, int rows) {
        return "<wddxPacket version='1.0'><header/><data><recordset rowCount='" + std::to_string(rows) +
               "' fieldNames='IMAGE_TITLE,IMAGE_LOCATION,IMAGE_WIDTH,IMAGE_HEIGHT'><field name='IMAGE_TITLE'>" + titles +
               "</field><field name='IMAGE_LOCATION'>" + locations + "</field><field name='IMAGE_WIDTH'>" + widths +
               "</field><field name='IMAGE_HEIGHT'>" + heights + "</field></recordset></data></wddxPacket>";
    }

    static inline fs::path* folder = nullptr;
    static inline ServerProcess* server = nullptr;
};

}  // namespace

TEST_F(EditorImages, TheSessionsAdministratorGetsTheSitesOwnPicturesAsAPacket) {
    struct Case {
        const char* what;
        std::string user, password, site, body;
    } cases[] = {
        // The demo's two pictures, by folder and title; the rows naming other files are left out.
        {"sa in site 01", "sa", "demo", "01",
         packet("<string>Harbour</string><string>Lighthouse</string>",
                "<string>/images/01/harbour.png</string><string>/images/01/001/lighthouse.png</string>",
                "<number>64</number><number>40</number>", "<number>40</number><number>64</number>", 2)},
        {"eve in her site", "eve", "eve-pass", "01",
         packet("<string>Harbour</string><string>Lighthouse</string>",
                "<string>/images/01/harbour.png</string><string>/images/01/001/lighthouse.png</string>",
                "<number>64</number><number>40</number>", "<number>40</number><number>64</number>", 2)},
        // A title's markup and control characters can never end an item early.
        {"sa in site 02", "sa", "demo", "02",
         packet("<string>Quay &amp; &lt;pier&gt; at night</string>", "<string>/images/02/quay.png</string>",
                "<number>0</number>", "<number>0</number>", 1)},
    };
    for (const auto& c : cases) {
        const std::string cookie = login(c.user, c.password);
        ASSERT_FALSE(cookie.empty()) << c.what;
        auto res = list("?site=" + c.site, cookie);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 200) << c.what;
        EXPECT_EQ(res->body, c.body) << c.what;
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/xml; charset=utf-8") << c.what;
        EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store") << c.what;
    }
}

TEST_F(EditorImages, OnlyTheSessionsOwnSitesAreListedOrFilled) {
    const std::string sa = login("sa", "demo"), eve = login("eve", "eve-pass");
    ASSERT_FALSE(sa.empty());
    ASSERT_FALSE(eve.empty());
    // A session that was an administrator's and ended, as one that expired or outlived a restart.
    const std::string ended = login("sa", "demo");
    auto out = client().Post("/vorpix/login.asp", with(ended), httplib::Params{{"logout", "1"}});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->status, 303);
    // A visitor's session, which holds no login.
    auto visit = client().Get("/vrx.asp?pageId=1");
    ASSERT_TRUE(visit);
    const std::string visitor = visit->get_header_value("Set-Cookie").substr(0, visit->get_header_value("Set-Cookie").find(';'));
    ASSERT_FALSE(visitor.empty());
    struct Case {
        const char* what;
        std::string cookie, site;
        int status;
    } cases[] = {
        {"no session", "", "01", 403},
        {"a session that ended", ended, "01", 403},
        {"a session the site never gave", "vorpix_session=0123456789abcdef0123456789abcdef", "01", 403},
        {"a visitor's session", visitor, "01", 403},
        {"a site that is not the session's", eve, "02", 403},
        {"a site that does not exist", sa, "07", 404},
        {"no site code", sa, "", 404},
        {"a code that is no site code", sa, "..", 404},
    };
    for (const auto& c : cases) {
        auto res = list(c.site.empty() ? "" : "?site=" + c.site, c.cookie);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        EXPECT_EQ(res->body.find("wddxPacket"), std::string::npos) << c.what;
        // The upload route refuses the same sessions and sites, before it reads the posting.
        if (c.site.empty()) continue;
        auto post = client().Post(("/scrivane3/scrvreceive.asp?site=" + c.site).c_str(), with(c.cookie), "",
                                  "multipart/form-data; boundary=x");
        ASSERT_TRUE(post) << c.what;
        EXPECT_EQ(post->status, c.status) << c.what;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(*folder / "wwwroot/images/02"), fs::directory_iterator()), 1);
}
