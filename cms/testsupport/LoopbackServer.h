// LoopbackServer.h - an HTTP server on a free 127.0.0.1 port for the tests that fetch from one.
//
// The test sets its routes on `http`, then calls start(); the server answers on its own thread
// until the object goes. A class whose routes touch its own members holds the server as its last
// member, so the server stops before those members go. Tests linking it need httplib_header.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace vorpix::testsupport {

class LoopbackServer {
public:
    httplib::Server http;
    int port = 0;

    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        http.stop();
        if (thread_.joinable()) thread_.join();
    }

    // Binds a free port and returns once the server listens; without a free port nothing listens
    // and the test's fetches fail.
    void start() {
        port = http.bind_to_any_port("127.0.0.1");
        if (port <= 0) return;
        thread_ = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    std::thread thread_;
};

}  // namespace vorpix::testsupport
