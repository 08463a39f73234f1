// EditorImages_test.cpp - the site's picture list for the editor, from the real vorpix-web over
// the demo: the session's administrator gets the site's registered pictures as a WDDX packet,
// only those whose files lie in the site's picture folder; everyone else is refused, and every
// route that writes a site's files (the receive page, the raw media posting) refuses the same.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "SitePictures.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {

const std::string kList = "/scrivane3/scrvimages.asp";

class EditorImages : public SitePictures {
protected:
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
    const std::string sa = login("sa", "demo"), eve = login("eve", "eve-pass"), nobody = login("nobody", "nobody-pass");
    ASSERT_FALSE(sa.empty());
    ASSERT_FALSE(eve.empty());
    ASSERT_FALSE(nobody.empty());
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
        {"a login without any role in the demo's site", nobody, "01", 403},
        {"a login without any role in another site", nobody, "02", 403},
        {"a login without any role and no such site", nobody, "07", 404},
        {"a site that does not exist", sa, "07", 404},
        {"no site code", sa, "", 404},
        {"a code that is no site code", sa, "..", 404},
    };
    for (const auto& c : cases) {
        auto res = list(c.site.empty() ? "" : "?site=" + c.site, c.cookie);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        EXPECT_EQ(res->body.find("wddxPacket"), std::string::npos) << c.what;
        // The routes that write a site's files refuse the same sessions and sites, before they
        // read the posting.
        if (c.site.empty()) continue;
        auto post = client().Post(("/scrivane3/scrvreceive.asp?site=" + c.site).c_str(), with(c.cookie), "",
                                  "multipart/form-data; boundary=x");
        ASSERT_TRUE(post) << c.what;
        EXPECT_EQ(post->status, c.status) << c.what;
        // A step up in a path is refused before any route sees it.
        const int rawStatus = c.site == ".." ? 400 : c.status;
        for (const char* name : {"harbour.png", "quay.png", "new.gif"}) {
            auto raw = client().Post(("/scrivane3/upload/" + c.site + "/" + name).c_str(), with(c.cookie), "GIF89a", "");
            ASSERT_TRUE(raw) << c.what;
            EXPECT_EQ(raw->status, rawStatus) << c.what << " " << name;
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(images() / "02"), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(images() / "07"));
    EXPECT_FALSE(fs::exists(images() / "01/new.gif"));
    std::ifstream harbour(images() / "01/harbour.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(harbour), {}).substr(1, 3), "PNG");
}
