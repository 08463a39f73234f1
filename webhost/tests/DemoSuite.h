// DemoSuite.h - a test suite over one demo installation served by the real vorpix-web: made and
// started once before the suite's first test, stopped and removed after its last.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "webhost/demo/DemoInstallation.h"

namespace webhost::testing {

// Derive the suite's fixture from DemoSuite<Fixture>: each fixture gets an installation of its own.
// A fixture that declares `static std::vector<std::string> hostArguments()` starts the host with
// those arguments besides the installation and the address.
template <typename Fixture>
class DemoSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
        folder = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("vorpix-" + suite + "-" + std::to_string(::getpid())));
        std::filesystem::remove_all(*folder);
        webhost::demo::prepareDemoInstallation(*folder);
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
    static std::vector<std::string> hostArguments() { return {}; }

    static inline std::filesystem::path* folder = nullptr;
    static inline ServerProcess* server = nullptr;
};

}  // namespace webhost::testing
