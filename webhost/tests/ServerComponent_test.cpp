// ServerComponent_test.cpp - which server library file the host takes, and the files it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cms/core/ComponentsRecord.h"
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

TEST_F(ServerComponentTest, TheInstallationsRecordedCopyElseTheBuildsBesideTheProgram) {
    const fs::path site = root_ / "sites" / "www";
    const fs::path build = "/opt/build/lib/libvorpix_3_1.so";
    fs::create_directories(site);
    EXPECT_EQ(serverComponentFile(site, "/opt/build/bin"), build);
    // A bin folder beside it that the installation does not name is a neighbour's.
    fs::create_directories(root_ / "sites" / "bin");
    std::ofstream(root_ / "sites" / "bin" / "libvorpix_3_1.so") << "library";
    EXPECT_EQ(serverComponentFile(site, "/opt/build/bin"), build);
    EXPECT_NE(chooseServerComponent(site, "/opt/build/bin").why.find("the build's"), std::string::npos);
    std::ofstream(site / vorpix::kComponentsRecord)
        << vorpix::componentsRecordText(root_ / "sites" / "bin" / "libvorpix_3_1.so", site);
    EXPECT_EQ(serverComponentFile(site, "/opt/build/bin"), root_ / "sites" / "bin" / "libvorpix_3_1.so");
    EXPECT_EQ(serverComponentFile(site.string() + "/", "/opt/build/bin"), root_ / "sites" / "bin" / "libvorpix_3_1.so");
    EXPECT_NE(chooseServerComponent(site, "/opt/build/bin").why.find("the installation's own"), std::string::npos);
    // A record that names nothing is an error, never quietly another copy.
    std::ofstream(site / vorpix::kComponentsRecord) << "\n";
    EXPECT_THROW(serverComponentFile(site, "/opt/build/bin"), platform::com::ComError);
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

// A copy built from other sources than the host (left in an installation's bin folder when the
// software was upgraded) is refused before it registers anything, and the refusal says what to do.
TEST_F(ServerComponentTest, ACopyOfAnotherBuildIsRefused) {
    const fs::path build = fs::path(VORPIX_BINARY_DIR) / "lib" / "libvorpix_3_1.so";
    try {
        loadServerComponent(build, "another revision");
        ADD_FAILURE() << build << " was loaded";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 429);
        const std::string said = e.description();
        EXPECT_NE(said.find("the server library " + build.string() + " cannot be used: it is of another build ("),
                  std::string::npos) << said;
        EXPECT_NE(said.find("this host another revision"), std::string::npos) << said;
        EXPECT_NE(said.find("copy the library of the host's own build"), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace webhost
