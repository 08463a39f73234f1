// SilentProxy.h - a TCP relay on 127.0.0.1 in front of a database server, which a test can make
// fall silent: while held, it forwards nothing either way and accepts no new connection (the
// kernel still completes the handshakes, as it does for a frozen server), so the sessions through
// it meet a server that says nothing, without anything being done to the server itself.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scratch {

class SilentProxy {
public:
    // Relays to `host`:`port`; port() is 0 when no listening socket could be made.
    SilentProxy(std::string host, int port);
    ~SilentProxy();
    SilentProxy(const SilentProxy&) = delete;
    SilentProxy& operator=(const SilentProxy&) = delete;

    int port() const { return port_; }
    void hold();
    void release();

private:
    void loop();
    void wake();

    std::string host_;
    int targetPort_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> held_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace scratch
