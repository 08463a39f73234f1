// DemoInBrowser_test.cpp - the demo's pages as a visitor's browser draws them: headless Chromium
// takes a picture of each page the real vorpix-web serves, into the build folder's
// snapshots/demo/, for a reviewer to look at (layout, menu, clipped or missing text).
#include <gtest/gtest.h>

#include <filesystem>

#include "Chromium.h"
#include "DemoSuite.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace page = webhost::demo::page;

namespace {

class DemoInBrowser : public DemoSuite<DemoInBrowser> {
protected:
    // Chromium's picture of `target`, 1024 by 768 pixels; answers the file, or an empty path.
    static fs::path snapshot(const std::string& name, const std::string& target) {
        const fs::path folder = fs::path(VORPIX_BINARY_DIR) / "snapshots" / "demo";
        fs::create_directories(folder);
        const fs::path file = folder / (name + ".png");
        fs::remove(file);
        const bool ran = runChromium({"--hide-scrollbars", "--window-size=1024,768", "--screenshot=" + file.string(),
                                      "http://127.0.0.1:" + std::to_string(server->port()) + target});
        return ran && fs::exists(file) ? file : fs::path();
    }
};

}  // namespace

TEST_F(DemoInBrowser, EveryPageDrawn) {
    ASSERT_TRUE(fs::exists(kChromium)) << "Chromium is missing: scripts/install-deps installs it";
    const std::string vrx = "/vrx.asp?pageId=";
    const std::string search = "/vorpix_search/search.asp?pageId=" + std::to_string(page::search) + "&search_string=";
    const std::pair<const char*, std::string> pages[] = {
        {"home", vrx + std::to_string(page::home)},
        {"about", vrx + std::to_string(page::about)},
        {"news", vrx + std::to_string(page::news)},
        {"members-asks-for-a-login", vrx + std::to_string(page::members)},
        {"guest-book", vrx + std::to_string(page::guestbook)},
        {"search-results", search + "news"},
        {"search-hidden-hits", search + "group"},
        {"members-document-refused", "/myDocuments/01/001/members.txt"},
        {"coming-soon", vrx + std::to_string(page::comingSoon)},
        {"not-found", "/no/such/page.html"},
        {"administration-login", "/vorpix/login.asp"},
    };
    for (const auto& [name, target] : pages) {
        const fs::path file = snapshot(name, target);
        ASSERT_FALSE(file.empty()) << name << ": Chromium drew no picture of " << target;
        // A page drawn with its text and colours; a blank one compresses to a few hundred bytes.
        EXPECT_GT(fs::file_size(file), 10000u) << file;
    }
}
