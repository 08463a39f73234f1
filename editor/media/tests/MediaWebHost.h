// MediaWebHost.h - the project's own vorpix-web over a fresh demo installation for the media
// tests (one per test suite), and an administrator's session from its login page.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>

#include "platform/net/tests/TransferTestFiles.h"
#include "webhost/demo/DemoInstallation.h"
#include "webhost/tests/ServerProcess.h"

namespace scrivane::testing {

class MediaWebHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new std::filesystem::path(
            platform::net::testing::scratchFolder("scrivane_media", ::testing::UnitTest::GetInstance()->current_test_suite()->name()));
        std::filesystem::remove_all(*folder);
        webhost::demo::prepareDemoInstallation(*folder);
        server = new webhost::testing::ServerProcess(*folder);
    }
    static void TearDownTestSuite() {
        delete server;
        std::filesystem::remove_all(*folder);
        delete folder;
    }
    void SetUp() override { ASSERT_TRUE(server->started()) << server->log(); }
    // "name=value" of the session cookie of an administrator logged in; "" when the login failed.
    static std::string login() {
        httplib::Client c("127.0.0.1", server->port());
        auto res = c.Post("/vorpix/login.asp", httplib::Params{{"username", "sa"}, {"password", "demo"}});
        if (!res) return "";
        std::string set = res->get_header_value("Set-Cookie");
        return set.substr(0, set.find(';'));
    }
    static std::string origin() { return "http://127.0.0.1:" + std::to_string(server->port()); }
    // The stored file of that name anywhere in the installation; empty when there is none.
    static std::filesystem::path stored(const std::string& name) {
        for (auto& e : std::filesystem::recursive_directory_iterator(*folder))
            if (e.path().filename() == name) return e.path();
        return {};
    }
    static inline std::filesystem::path* folder = nullptr;
    static inline webhost::testing::ServerProcess* server = nullptr;
};

}  // namespace scrivane::testing
