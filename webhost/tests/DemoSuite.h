// DemoSuite.h - a test suite over one demo installation served by the real vorpix-web: made and
// started once before the suite's first test, stopped and removed after its last.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "platform/ado/Connection.h"
#include "webhost/demo/DemoInstallation.h"

namespace webhost::testing {

// Runs one statement on a demo installation's database, as an administrator's own tool would.
inline void executeOnDemo(const std::filesystem::path& install, const std::string& sql) {
    auto c = std::make_shared<platform::ado::Connection>();
    c->Open("sqlite:" + (install / "vorpix.db").string());
    c->Execute(sql);
    c->Close();
}

// Derive the suite's fixture from DemoSuite<Fixture>: each fixture gets an installation of its own.
// A fixture that declares `static void prepareInstallation(const std::filesystem::path&)` changes
// the installation there before the host starts on it (settings the host reads once); one that
// declares `static std::vector<std::string> hostArguments()` starts the host with those arguments
// besides the installation and the address.
template <typename Fixture>
class DemoSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
        folder = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("vorpix-" + suite + "-" + std::to_string(::getpid())));
        std::filesystem::remove_all(*folder);
        webhost::demo::prepareDemoInstallation(*folder);
        Fixture::prepareInstallation(*folder);
        server = new ServerProcess(*folder, Fixture::hostArguments());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        std::filesystem::remove_all(*folder);
        delete folder;
        folder = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->started()) << server->log(); }
    static void prepareInstallation(const std::filesystem::path&) {}
    static std::vector<std::string> hostArguments() { return {}; }

    static inline std::filesystem::path* folder = nullptr;
    static inline ServerProcess* server = nullptr;
};

}  // namespace webhost::testing
