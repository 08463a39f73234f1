// SitePictures.cpp - the demo with a second site, its logins and its picture rows, served.
#include <gtest/gtest.h>

#include "SitePictures.h"

#include <unistd.h>

#include <fstream>

#include "Administration.h"
#include "cms/rights/AdminPassword.h"
#include "platform/ado/Connection.h"
#include "webhost/demo/DemoInstallation.h"

namespace webhost::testing {

namespace fs = std::filesystem;

// Runs once per suite. Files and rows are all in place before the server starts, so every test
// meets the same installation.
void SitePictures::SetUpTestSuite() {
    // The process id keeps test processes running side by side out of each other's folder; a
    // leftover under the same id is cleared first.
    folder = new fs::path(fs::temp_directory_path() / ("vorpix-site-pictures-" + std::to_string(::getpid())));
    fs::remove_all(*folder);
    webhost::demo::prepareDemoInstallation(*folder);
    fs::create_directories(images() / "02");
    std::ofstream(images() / "02/quay.png") << "PNG";
    std::ofstream(*folder / "outside.png") << "PNG";
    // The link's own name lies inside site 01's folder while its target lies outside, so a check
    // of the name's text alone would not tell.
    fs::create_symlink(*folder / "outside.png", images() / "01/linked.png");
    platform::ado::Connection db;
    db.Open("sqlite:" + (*folder / "vorpix.db").string());
    addEditor(db);
    db.Execute("update VORPIX_LOGINS set password = N'" + vorpix::rights::adminPasswordHash("eve-pass") +
               "' where loginId = 50");
    // loginId is an identity column: an explicit 51 is accepted only while identity_insert is on.
    db.Execute("set identity_insert VORPIX_LOGINS on; insert into VORPIX_LOGINS (loginId, username, password, Name, "
               "job, email, Heraldon, validFrom, validTo, sessionId, ipAddress, time, currentSite, siteLock, lock) "
               "values (51, N'nobody', N'" + vorpix::rights::adminPasswordHash("nobody-pass") +
               "', N'No Body', N'', N'', 0, '', '', '', '', '', '', '', ''); set identity_insert VORPIX_LOGINS off");
    for (const char* site : {"02", "03", "04"})
        db.Execute(std::string("insert into VORPIX_SITES (site, name, description, lock) values ('") + site +
                   "', N'Site " + site + "', N'', '')");
    const char* rows[][3] = {
        {"01", "The start-up file", "../../global.asa"},
        {"01", "The database", "../../vorpix.db"},
        {"01", "From the root", "/etc/hostname"},
        {"01", "A link out", "linked.png"},
        {"01", "Gone", "gone.png"},
        {"01", "A folder", "001"},
        {"02", "Quay & <pier>\tat night", "quay.png"},
    };
    // The texts go into the statement unescaped, so no row may hold a single quote. The size 3
    // matches the three bytes of quay.png.
    for (const auto& r : rows)
        db.Execute(std::string("insert into VORPIX_IMAGES (img_site, img_title, img_filename, img_size, img_width, "
                               "img_height, img_fldId) values ('") +
                   r[0] + "', N'" + r[1] + "', N'" + r[2] + "', 3, 0, 0, '')");
    db.Close();
    server = new ServerProcess(*folder);
}

// The server goes before the folder it serves from.
void SitePictures::TearDownTestSuite() {
    delete server;
    server = nullptr;
    fs::remove_all(*folder);
    delete folder;
    folder = nullptr;
}

void SitePictures::SetUp() { ASSERT_TRUE(server->started()) << server->log(); }

httplib::Client SitePictures::client() {
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(10, 0);
    return c;
}

// An empty cookie, as login() returns on refusal, sends no Cookie header at all.
httplib::Headers SitePictures::with(const std::string& cookie) {
    httplib::Headers h;
    if (!cookie.empty()) h.emplace("Cookie", cookie);
    return h;
}

// Success is the 303 itself, which the client does not follow by default. The cookie's attributes
// are cut off: "vorpix_session=ab; Path=/" gives "vorpix_session=ab".
std::string SitePictures::login(const std::string& user, const std::string& password) {
    auto res = client().Post("/vorpix/login.asp", httplib::Params{{"username", user}, {"password", password}});
    if (!res || res->status != 303) return "";
    const std::string set = res->get_header_value("Set-Cookie");
    return set.substr(0, set.find(';'));
}

// Usable only between the suite's set-up and tear-down, while folder is set.
fs::path SitePictures::images() { return *folder / "wwwroot/images"; }

}  // namespace webhost::testing
