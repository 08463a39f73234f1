// SitePictures.h - the real vorpix-web over the demo with a second site, for the tests of the
// editor's routes over a site's pictures (its picture list and its media postings).
//
// Site 02 (its picture folder holding quay.png) stands beside the demo's site 01, and sites 03 and
// 04 have no picture folder. The
// logins: "sa" ("demo") may work everywhere, "eve" ("eve-pass", login 50) edits website 01 only,
// and "nobody" ("nobody-pass", login 51) holds no role at all. VORPIX_IMAGES also holds rows that
// name files outside site 01's picture folder, or none. One installation and one server serve
// every test of a suite.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>

#include "ServerProcess.h"

namespace webhost::testing {

class SitePictures : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static httplib::Client client();
    static httplib::Headers with(const std::string& cookie);
    // The session cookie ("vorpix_session=...") of a login through the site's login page; empty
    // when it was refused.
    static std::string login(const std::string& user, const std::string& password);
    // The installation's image folder.
    static std::filesystem::path images();

    static inline std::filesystem::path* folder = nullptr;
    static inline ServerProcess* server = nullptr;
};

}  // namespace webhost::testing
