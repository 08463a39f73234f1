// PictureServer.h - pictures served over HTTP from a folder on a loopback port of the test's own
// (the web server a media record's web reference names), with the paths it was asked for.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scrivane::testing {

class PictureServer {
public:
    explicit PictureServer(const std::filesystem::path& folder) {
        http_.set_mount_point("/", folder.string());
        http_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            asked_.push_back(req.path);
        });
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
    // Every path asked for so far, found or not, in the order asked.
    std::vector<std::string> asked() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    httplib::Server http_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> asked_;
    std::thread thread_;
};

}  // namespace scrivane::testing
