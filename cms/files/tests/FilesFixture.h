// FilesFixture.h - the test installation with a temporary installation folder and the shares of
// two other servers, "web2" and "web3", as temporary folders.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cms/testsupport/TestInstallation.h"
#include "platform/com/Variant.h"

namespace vorpix::testsupport {

// Each test gets a folder tree of its own, and the application settings point into it, so file
// operations of the tested code stay within root_.
class FilesTest : public InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it must be asked for here
        // before folders and settings are made.
        if (IsSkipped()) return;
        namespace fs = std::filesystem;
        // The process id and the object's address keep tests that run at the same time apart. A
        // folder left under the same name is removed first.
        root_ = fs::temp_directory_path() / ("vorpix-files-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::remove_all(root_);
        // web3 is made under mounts because its name under shares is needed for the link, which
        // can only be created once the shares folder exists.
        for (const char* dir : {"site/wwwroot/images", "site/wwwroot/docs", "shares/web2", "mounts/web3"})
            fs::create_directories(root_ / dir);
        fs::create_directory_symlink(root_ / "mounts/web3", root_ / "shares/web3");  // a share mounted by a link
        using platform::com::Variant;
        // The folder settings end in a slash because paths are appended to them as plain text.
        application().SetValue("vorpix_install_path", Variant(install()));
        application().SetValue("vorpix_image_dir", Variant(install() + "wwwroot/images/"));
        application().SetValue("vorpix_doc_dir", Variant(install() + "wwwroot/docs/"));
        application().SetValue("vorpix_loadBalancing_shareName", Variant("sitefiles"));
        application().SetValue("vorpix_loadBalancing_shareRoot", Variant((root_ / "shares").string() + "/{server}/"));
    }
    void TearDown() override {
        // The error code version does not throw, so the base TearDown runs even if the removal
        // fails. After a skipped SetUp root_ is empty and nothing is removed.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        InstallationTest::TearDown();
    }
    // The names go into the SQL as they are, so they must not contain a quote.
    void addServers(std::initializer_list<const char*> names) {
        for (const char* name : names)
            exec(std::string("insert into VORPIX_SERVERS (serverName, serverDescription, serverIP, lock) values (N'") +
                 name + "', N'', '', '')");
    }
    std::string install() const { return (root_ / "site").string() + "/"; }
    // The relative path must not start with a slash, or the path operator would drop the root; the
    // same holds for share.
    std::filesystem::path local(const std::string& relative) const { return root_ / "site" / relative; }
    std::filesystem::path share(const std::string& server, const std::string& relative = "") const {
        return root_ / "shares" / server / relative;
    }
    // Creates missing parent folders and replaces an existing file. Binary mode keeps the bytes as
    // given.
    static void write(const std::filesystem::path& file, const std::string& text = "x") {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // A missing file reads as an empty text, so a test has to check separately that it exists.
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path root_;
};

}  // namespace vorpix::testsupport
