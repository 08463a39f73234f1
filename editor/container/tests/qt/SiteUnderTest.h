// SiteUnderTest.h - the project's own vorpix-web over a fresh demo installation, for the window
// tests that edit a page of a served site; with the pictures they lay into it, and a restart that
// loses every session.
#pragma once

#include <QColor>
#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "webhost/demo/DemoInstallation.h"
#include "webhost/tests/ServerProcess.h"

namespace scrivane::container::testing {

class SiteUnderTest {
public:
    explicit SiteUnderTest(const std::string& name)
        : folder_(std::filesystem::path(VORPIX_BINARY_DIR) / "test-scratch" / "editor_container_qt" / name) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        webhost::demo::prepareDemoInstallation(folder_ / "install");
        server_ = std::make_unique<webhost::testing::ServerProcess>(folder_ / "install");
    }
    bool started() const { return server_->started(); }
    // The host stopped and started again on the same address: every session it held is gone.
    bool restart() {
        const std::string listen = "127.0.0.1:" + std::to_string(server_->port());
        server_.reset();
        server_ = std::make_unique<webhost::testing::ServerProcess>(folder_ / "install", std::vector<std::string>{"--listen", listen});
        return server_->started() && "127.0.0.1:" + std::to_string(server_->port()) == listen;
    }
    std::string log() const { return server_->log(); }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path webRoot() const { return folder_ / "install" / "wwwroot"; }
    // A square PNG of one colour.
    static void picture(const std::filesystem::path& file, QColor colour, int side = 40) {
        std::filesystem::create_directories(file.parent_path());
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(colour);
        image.save(QString::fromStdString(file.string()), "PNG");
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<webhost::testing::ServerProcess> server_;
};

}  // namespace scrivane::container::testing
