// MediaPosting_test.cpp - single media files posted raw to "/scrivane3/upload/NN/...", on the real
// vorpix-web: an administrator of the site stores the file whole where its path says in the
// site's picture folder and gets its address back; a path that leaves the folder, a name the file
// system refuses or an extension not allowed store nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "SitePictures.h"
#include "platform/net/tests/PathSpellings.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {

class MediaPosting : public SitePictures {
protected:
    static httplib::Result postRaw(const std::string& path, const std::string& cookie, const std::string& body) {
        return client().Post(path.c_str(), with(cookie), body, "");
    }
    static std::string readFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

TEST_F(MediaPosting, AnAdministratorsPostingIsStoredWholeWhereItsPathSays) {
    for (const char* user : {"sa", "eve"}) {
        const std::string cookie = login(user, user == std::string("sa") ? "demo" : "eve-pass");
        ASSERT_FALSE(cookie.empty()) << user;
        for (std::size_t size : {0u, 1024u, 1025u, 5000000u}) {
            std::string content(size, '\0');
            for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7 + size) & 0xFF);
            auto res = postRaw("/scrivane3/upload/01/news/2024/a%20b.gif", cookie, content);
            ASSERT_TRUE(res) << size;
            EXPECT_EQ(res->status, 200) << user << " " << size;
            EXPECT_EQ(res->body, "/images/01/news/2024/a%20b.gif");
            EXPECT_TRUE(readFile(images() / "01/news/2024/a b.gif") == content) << user << " " << size;
        }
    }
    // The longest name a file may have.
    const std::string longest = std::string(251, 'x') + ".gif";
    auto res = postRaw("/scrivane3/upload/01/" + longest, login("sa", "demo"), "GIF89a");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "/images/01/" + longest);
    fs::remove_all(images() / "01/news");
    fs::remove(images() / "01" / longest);
}

TEST_F(MediaPosting, PostingsOutsideTheRulesAreRefusedAndStoreNothing) {
    const std::string admin = login("sa", "demo");
    ASSERT_FALSE(admin.empty());
    fs::create_directories(*folder / "elsewhere");
    fs::create_symlink(*folder / "elsewhere", images() / "01/link");
    fs::create_directories(*folder / "wwwroot/site03");
    fs::create_symlink(*folder / "wwwroot/site03", images() / "03");
    const auto before = [] {
        std::vector<std::string> all;
        for (auto& e : fs::recursive_directory_iterator(images())) all.push_back(e.path().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto was = before();
    struct Case {
        const char* what;
        std::string path;
        int status;
    } cases[] = {
        {"no site and no file name", "/scrivane3/upload/", 400},
        {"a file at the top of the image folder", "/scrivane3/upload/a.gif", 404},
        {"a folder that is no site", "/scrivane3/upload/news/a.gif", 404},
        {"the site without a file", "/scrivane3/upload/01", 400},
        {"a hidden name", "/scrivane3/upload/01/.a.gif", 400},
        {"a step up", "/scrivane3/upload/01/%2e%2e/a.gif", 400},
        {"a step up as the site", "/scrivane3/upload/%2e%2e/01/a.gif", 400},
        {"a folder that is a link", "/scrivane3/upload/01/link/a.gif", 400},
        {"a site whose folder is missing", "/scrivane3/upload/04/a.gif", 404},
        {"a site folder that is a link", "/scrivane3/upload/03/a.gif", 404},
        {"an extension not allowed", "/scrivane3/upload/01/a.exe", 415},
        {"an extension that only begins like one", "/scrivane3/upload/01/a.gifs", 415},
        {"no extension", "/scrivane3/upload/01/gif", 415},
        // Longer than the file system takes a name (255 bytes): refused, and no folder is left.
        {"a file name too long", "/scrivane3/upload/01/" + std::string(296, 'n') + ".gif", 400},
        {"a folder name too long", "/scrivane3/upload/01/new/" + std::string(300, 'n') + "/a.gif", 400},
        {"a path too long", "/scrivane3/upload/01/new" + [] {
             std::string deep;
             for (int i = 0; i < 20; ++i) deep += "/" + std::string(250, 'd');
             return deep;
         }() + "/a.gif", 400},
    };
    for (auto& c : cases) {
        auto res = postRaw(c.path, admin, "GIF89a");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
    }
    EXPECT_EQ(before(), was);
    EXPECT_TRUE(fs::is_empty(*folder / "elsewhere"));
    EXPECT_TRUE(fs::is_empty(*folder / "wwwroot/site03"));
    fs::remove(images() / "01/link");
    fs::remove(images() / "03");
}

// The spellings of a way out of a folder, posted below the site's folder: each either stores below
// it or nothing at all, and nothing lands beside the folder.
TEST_F(MediaPosting, EverySpellingOfAWayOutOfTheSiteFolderStoresBelowItOrNothing) {
    const std::string admin = login("sa", "demo");
    ASSERT_FALSE(admin.empty());
    for (const auto& spelling : platform::net::testing::kPathSpellings) {
        std::string path = spelling.path;
        if (path.rfind("/feeds/", 0) != 0) continue;  // names beside the folder, which here is the site's
        path = "/scrivane3/upload/01/" + path.substr(7);
        for (std::size_t at; (at = path.find(".xml")) != std::string::npos;) path.replace(at, 4, ".gif");
        auto res = postRaw(path, admin, "GIF89a");
        ASSERT_TRUE(res) << path;
        EXPECT_FALSE(fs::exists(images() / "secret.gif")) << path;
        EXPECT_FALSE(fs::exists(images().parent_path() / "secret.gif")) << path;
        if (res->status == 200) {
            EXPECT_EQ(res->body.rfind("/images/01/", 0), 0u) << path << ": " << res->body;
        } else {
            EXPECT_TRUE(res->status == 400 || res->status == 404) << path << ": " << res->status;
        }
    }
    std::error_code ec;
    fs::remove_all(images() / "01/sub", ec);
    fs::remove(images() / "01/a.gif", ec);
}
