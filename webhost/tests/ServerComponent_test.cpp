// ServerComponent_test.cpp - which server library file the host takes, and the files it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/com/ComError.h"
#include "webhost/ServerComponent.h"

namespace webhost {
namespace {

namespace fs = std::filesystem;

class ServerComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vorpix-component-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(ServerComponentTest, TheInstallationsOwnCopyElseTheBuildsBesideTheProgram) {
    const fs::path site = root_ / "sites" / "www";
    fs::create_directories(site);
    EXPECT_EQ(serverComponentFile(site, "/opt/build/bin"), fs::path("/opt/build/lib/libvorpix_3_1.so"));
    fs::create_directories(root_ / "sites" / "bin");
    std::ofstream(root_ / "sites" / "bin" / "libvorpix_3_1.so") << "library";
    EXPECT_EQ(serverComponentFile(site, "/opt/build/bin"), root_ / "sites" / "bin" / "libvorpix_3_1.so");
    EXPECT_EQ(serverComponentFile(site.string() + "/", "/opt/build/bin"), root_ / "sites" / "bin" / "libvorpix_3_1.so");
    // Another installation beside no bin folder of its own takes the build's.
    EXPECT_EQ(serverComponentFile(root_ / "elsewhere" / "www", "/opt/build/bin"), fs::path("/opt/build/lib/libvorpix_3_1.so"));
}

TEST_F(ServerComponentTest, FilesThatCannotServeAreRefusedWithTheirReason) {
    std::ofstream(root_ / "notalibrary.so") << "text";
    struct Case {
        fs::path file;
        const char* reason;
    } cases[] = {
        {"bin/libvorpix_3_1.so", "its path is not absolute"},
        {root_ / "missing.so", "there is no such file"},
        {root_ / "notalibrary.so", "notalibrary.so"},  // the loader's own words name the file
        {fs::path(VORPIX_BINARY_DIR) / "lib" / "libvorpix_UPL.so", "it has no entry point vorpix_3_1_registerClasses"},
    };
    for (const auto& c : cases) {
        try {
            loadServerComponent(c.file);
            ADD_FAILURE() << c.file << " was loaded";
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.number(), 429) << c.file;
            const std::string said = e.description();
            EXPECT_NE(said.find("the server library " + c.file.string() + " cannot be used: "), std::string::npos) << said;
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        }
    }
}

}  // namespace
}  // namespace webhost
