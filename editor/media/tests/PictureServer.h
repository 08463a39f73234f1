// PictureServer.h - pictures served over HTTP from a folder on a loopback port of the test's own
// (the web server a media record's web reference names).
#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>
#include <thread>

namespace scrivane::testing {

class PictureServer {
public:
    explicit PictureServer(const std::filesystem::path& folder) {
        http_.set_mount_point("/", folder.string());
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
    }
    ~PictureServer() {
        http_.stop();
        thread_.join();
    }
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace scrivane::testing
