// SitesFixture.h - the shared test installation with an installation folder of the test's own:
// the roots of the site folders, the two files every website receives, the language-neutral
// administration templates, and the system administrator logged in.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "cms/core/cManager.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"

namespace vorpix::testsupport {

namespace fs = std::filesystem;

// Gives a test a folder tree of its own under the system's temporary directory and points the
// application's path values at it, so that sites and languages the test adds or deletes change
// real folders there. Set-up runs the base installation first, then makes the folders and files,
// then sets the paths and logs in; a derived fixture calls it before its own steps. The managers
// handed out share the test's context and connection value, while the file helpers take paths
// relative to the folder. Tear-down removes the whole tree.
class SitesFixture : public InstallationTest {
protected:
    static constexpr std::int16_t kSa = 1, kAnn = 2, kBob = 3;

    void SetUp() override {
        InstallationTest::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be asked for
        // again here and in each derived SetUp.
        if (IsSkipped()) return;
        static std::atomic<int> n{0};
        // Process id and counter keep names apart between parallel processes and between tests of
        // one process; remove_all clears what an earlier process with the same id may have left.
        install_ = fs::temp_directory_path() / ("vorpix-sites-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(install_);
        for (const char* folder : {"baseTemplates", "contentTemplates", "wwwroot/images", "wwwroot/stylesheets",
                                   "wwwroot/docs", "search/html/en/01", "vorpix/templates/gen/sub/deeper"})
            fs::create_directories(install_ / folder);
        write("wwwroot/admin.css", "body { margin: 0 }");
        write("wwwroot/config.xml", "<config/>");
        const std::string root = install_.string() + "/";
        application().SetValue("vorpix_install_path", platform::com::Variant(root));
        application().SetValue("vorpix_doc_dir", platform::com::Variant(root + "wwwroot/docs/"));
        application().SetValue("vorpix_image_dir", platform::com::Variant(root + "wwwroot/images/"));
        application().SetValue("vorpix_contentTemplates_dir", platform::com::Variant(root + "contentTemplates/"));
        application().SetValue("vorpix_baseTemplates_dir", platform::com::Variant(root + "baseTemplates/"));
        application().SetValue("vorpix_stylesheets_dir", platform::com::Variant(root + "wwwroot/stylesheets/"));
        logIn(kSa);
    }
    void TearDown() override {
        InstallationTest::TearDown();
        // The error_code overload keeps a failed removal from throwing out of the tear-down.
        std::error_code ignored;
        fs::remove_all(install_, ignored);
    }

    std::unique_ptr<cManager> manager() {
        auto m = std::make_unique<cManager>(context());
        m->connect(connVar());
        return m;
    }

    fs::path path(const std::string& relative) const { return install_ / relative; }
    bool exists(const std::string& relative) const { return fs::exists(path(relative)); }
    void write(const std::string& relative, const std::string& bytes) {
        fs::create_directories(path(relative).parent_path());
        std::ofstream(path(relative), std::ios::binary) << bytes;
    }
    // A file that is missing reads as "", so a comparison with expected bytes fails instead of
    // throwing.
    std::string read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::int64_t count(const std::string& sql) {
        platform::com::Variant v = scalar(sql);
        // An Empty or Null result counts as 0; others go through text, so the numeric type an
        // engine returns for count(*) does not matter.
        return v.isEmpty() || v.isNull() ? 0 : static_cast<std::int64_t>(std::stod(platform::vb::CStr(v)));
    }
    // Another administrator logged in through a web session of its own, working in `currentSite`.
    void otherAdministratorIn(std::int16_t loginId, const std::string& currentSite) {
        exec("update VORPIX_LOGINS set sessionId = 'OTHER-" + std::to_string(loginId) + "', currentSite = '" +
             currentSite + "' where loginId = " + std::to_string(loginId));
    }

    fs::path install_;
};

}  // namespace vorpix::testsupport
